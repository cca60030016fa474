#pragma once
// The library's prompt for several lines of text.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// Caption "frmMemo", a prompt, the memo (Arial), OK and Cancel.
class TfrmMemo : public QDialog {
public:
  TfrmMemo();
  /// Shows Value (lines broken by CR LF, LF or CR); on OK Value becomes the
  /// memo's lines joined by CR LF and the answer is true.
  bool Execute(const QString& Caption, const QString& Prompt, QString& Value);
  /// Sets caption, prompt and text without running the form.
  void Prepare(const QString& Caption, const QString& Prompt, const QString& Value);
  /// The memo's lines joined by CR LF.
  QString Text() const;
  void Button1Click();
  void Button2Click();

  QLabel* lbPrompt;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;
};
