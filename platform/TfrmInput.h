#pragma once
// The library's prompt for one value (an integer, a real number or a text)
// and its small borderless form placed next to the mouse. The Ui service
// shows it; the key filter and the checks of a confirmed entry are here so
// that the scripted service confirms entries exactly as the form does.

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

/// What confirming an entry gives.
enum TInputEntry : uint8_t {
  ieAccepted,    ///< confirmed
  ieBlank,       ///< empty or blanks only: the prompt ends as Cancel
  ieNotANumber,  ///< a number mode with text that is not one: refused, the prompt stays open
};

/// One-line prompt: caption "frmInput", a word-wrapped prompt, the edit, OK and Cancel.
class TfrmInput : public QDialog {
public:
  /// InputMode values.
  enum TMode : uint8_t { imInteger = 0, imFloat = 1, imString = 2 };
  /// The modal results of the two buttons.
  static constexpr int mrOK = 1;
  static constexpr int mrCancel = 2;

  TfrmInput();

  /// Real number: shown with 3 decimals; on OK the entry read with "," or "."
  /// as the decimal separator. True and Value replaced only on OK.
  bool ExecuteFloat(const QString& Caption, const QString& Prompt, double& Value);
  bool ExecuteInteger(const QString& Caption, const QString& Prompt, int32_t& Value);
  /// Text: on OK Value becomes the entry as typed (not trimmed).
  bool ExecuteString(const QString& Caption, const QString& Prompt, QString& Value);
  /// The small borderless red edit: left at X when 0 < X < screen width - 100,
  /// top at Y when 0 < Y < screen height - 100 (else the centred place stays);
  /// prompt and buttons hidden, the prompt shown as the edit's tooltip.
  void PlaceAt(int32_t X, int32_t Y);

  /// Sets mode, caption, prompt and the text shown, without running the form.
  void Prepare(TMode Mode, const QString& Caption, const QString& Prompt, const QString& Text);
  /// OK: ends with OK when the entry is accepted, with Cancel when it is
  /// blank; an entry that is not a number is refused with a message and the
  /// form stays open.
  void BitBtn1Click();
  /// Cancel.
  void BitBtn2Click();

  /// How confirming Text in Mode ends.
  static TInputEntry CheckEntry(uint8_t Mode, const QString& Text);
  /// Whether Text may stand in the edit of Mode: integers take digits and
  /// "-" (anywhere), real numbers also one "," or "." in all; text takes all.
  /// Typed, pasted and dropped text all pass this filter.
  static bool AllowedText(uint8_t Mode, const QString& Text);
  /// The entry shown for a real number: fixed, 3 decimals.
  static QString FloatText(double Value);
  /// The message of a refused entry.
  static QString NotANumberText();

  uint8_t InputMode = imString;
  QLabel* lbPrompt;
  QLineEdit* Edit1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  bool Run();
};
