#pragma once
// The program's main window. Until the shell's document windows come, it
// shows one drawing component and a plain tool bar whose buttons run the
// component's GUI commands by number.

#include <QMainWindow>
#include <cstdint>
#include <map>

class QAction;
class QToolBar;
class TVectrune;

/// The program's main window.
class TfrmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmMain(QWidget* parent = nullptr);

  /// The drawing component the window shows.
  TVectrune* Drawing() const { return fDrawing; }
  /// The tool bar's button of a command number; nullptr when there is none.
  QAction* CommandAction(int32_t Id) const;

private:
  void AddCommand(int32_t Id, const QString& Caption);

  TVectrune* fDrawing = nullptr;
  QToolBar* fToolBar = nullptr;
  std::map<int32_t, QAction*> fActions;
};
