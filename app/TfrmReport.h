#pragma once
// The check report window: one row per check with findings, in catalogue
// order, one child row per finding.

#include <QList>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCheckReport;
class TOrnaError;

/// "Kontrol Raporu": shows the findings of the last check run as a tree.
class TfrmReport : public QWidget {
public:
  explicit TfrmReport(TCheckReport& Report, QWidget* Parent = nullptr);

  /// Fills the tree from the catalogue for a run whose result is Level.
  void LoadResults(int32_t Level);
  /// Remembers the codes of the expanded rows, to expand them again at the next load.
  void CollectExpandedCodes();
  /// Forgets the remembered codes (a run started while the window was hidden).
  void ForgetExpandedCodes() { FExpandedCodes.clear(); }
  /// The level of the shown run.
  int32_t ReportLevel() const { return FLevel; }

  /// 1: 480 x 600 centred on the screen, tree font size 9; 2: docked at the
  /// right edge of the screen, 200 wide and full height, tree font size 8.
  void SetPlacement(int32_t State);
  int32_t Placement() const { return FPlacement; }

  QTreeWidget* Tree() const { return FTree; }
  QLabel* Label1() const { return FLabel1; }
  QPushButton* StateButton() const { return FStBar; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  /// Fits the column to the tree and measures every row again.
  void MeasureRows();
  void MeasureRow(QTreeWidgetItem* Item, int Depth);

  TCheckReport& FReport;
  QTreeWidget* FTree = nullptr;
  QLabel* FLabel1 = nullptr;
  QPushButton* FStBar = nullptr;
  int32_t FLevel = 0;
  int32_t FPlacement = 1;
  std::vector<TOrnaError*> FShown;
  QList<int32_t> FExpandedCodes;
};
