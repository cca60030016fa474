#pragma once
// The pick-one dialog: a caption, a question and a drop-down list of entries.
// The program creates it once at start-up and installs it as the Qt service's
// option form, so model code asks through TUi::SelectOption.

#include <QDialog>
#include <QStringList>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmOptSelect : public QDialog {
public:
  explicit TfrmOptSelect(QWidget* Parent = nullptr);

  /// Shows Items with the entry at Index preselected (none when Index lies
  /// outside the list) and waits for the user. On "Tamam" true with Index the
  /// entry chosen (-1 when none is); on "İptal" or closing false, Index unchanged.
  bool SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items, int32_t& Index);

  /// Fills the form as SelectOption does, without showing it.
  void Prepare(const QString& Caption, const QString& Prompt, const QStringList& Items, int32_t Index);
  /// The entry selected in the list; -1 when none is.
  int32_t SelectedIndex() const;
  QComboBox* List() const { return fList; }
  QLabel* Label() const { return fLabel; }

private:
  QLabel* fLabel;
  QComboBox* fList;
  QPushButton* fOK;
  QPushButton* fCancel;
};
