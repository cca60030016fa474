#pragma once
// The service through which the model asks the user: message boxes,
// questions, text and PIN prompts, file dialogs and the product's message
// dialog. The program installs nothing and gets the Qt dialogs; tests
// install a TScriptedUi, queue its answers and read the calls it logged.
// Model code never creates widgets itself.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QLabel;
class QFrame;
class QPushButton;
class TPrinter;

/// The buttons of a message box.
enum TUiButtons : uint8_t { ubOK, ubOKCancel, ubYesNo, ubYesNoCancel, ubRetryCancel, ubAbortRetryIgnore };
/// The icon of a message box.
enum TUiIcon : uint8_t { icNone, icInformation, icWarning, icError, icQuestion };
/// The button chosen; the values are the platform's dialog answer codes.
enum TUiAnswer : uint8_t { uaNone = 0, uaOK = 1, uaCancel = 2, uaAbort = 3, uaRetry = 4, uaIgnore = 5, uaYes = 6, uaNo = 7 };

/// What closing a box with Esc or its close button answers: OK for a box
/// with only OK, No for Yes/No, Abort for Abort/Retry/Ignore, otherwise Cancel.
TUiAnswer CloseAnswer(TUiButtons Buttons);

/// The user-facing dialogs of the program.
class TUi {
public:
  virtual ~TUi() = default;

  /// A modal message box; the answer of the button chosen.
  virtual TUiAnswer MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                               TUiIcon Icon) = 0;
  /// The product's own message box for long texts (it sizes itself to the text).
  virtual void ShowMessageDialog(const QString& Text, const QString& Caption) = 0;
  /// A one-line text prompt; Masked shows "*" for each character (PINs).
  /// True and Value replaced on OK; false and Value unchanged otherwise.
  virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value,
                          bool Masked = false) = 0;
  /// The file chosen to open or to save as; empty when cancelled. Filter is
  /// "Description|*.ext;*.ext2|..." or the Qt form "Description (*.ext)".
  virtual QString OpenFileName(const QString& Caption, const QString& Filter,
                               const QString& InitialPath) = 0;
  virtual QString SaveFileName(const QString& Caption, const QString& Filter,
                               const QString& InitialPath) = 0;
  /// The library's input form for one value: a real number (shown with 3
  /// decimals, "," and "." both taken), an integer, or a text. At (screen
  /// pixels, or nullptr) turns the form into the small borderless edit there.
  /// True and Value replaced on OK; false and Value unchanged on Cancel or a
  /// blank entry. An entry that is not a number is never confirmed.
  virtual bool InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At) = 0;
  virtual bool InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value, const QPoint* At) = 0;
  virtual bool InputString(const QString& Caption, const QString& Prompt, QString& Value, const QPoint* At) = 0;
  /// The library's form for several lines of text (lines joined by CR LF).
  virtual bool InputMemo(const QString& Caption, const QString& Prompt, QString& Value) = 0;
  /// A save dialog that also answers which filter the user chose: FilterIndex
  /// is 1 for the first entry of Filter (it comes in as the one offered first).
  virtual QString SaveFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                        int32_t& FilterIndex) = 0;
  /// The open dialog's counterpart: FilterIndex answers the entry chosen.
  virtual QString OpenFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                        int32_t& FilterIndex) = 0;
  /// The print dialog for Printer (copies, range, print to file); true on OK.
  virtual bool PrintDialog(TPrinter& Printer) = 0;
  /// The printer-setup dialog (printer, paper, orientation); true on OK,
  /// with Printer set up as chosen.
  virtual bool PrinterSetupDialog(TPrinter& Printer) = 0;
  /// The pick-one dialog: Items in a drop-down list, the entry at Index
  /// preselected when it lies in the list. True on OK with Index the entry
  /// chosen (-1 when none is); false and Index unchanged otherwise.
  virtual bool SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                            int32_t& Index) = 0;

  /// The service in use: the installed one, else the Qt dialogs.
  static TUi& Current();
  /// Installs Ui (not owned; nullptr restores the Qt dialogs); returns the one it replaces.
  static TUi* Install(TUi* Ui);
};

/// The Qt dialogs.
class TQtUi : public TUi {
public:
  TUiAnswer MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                       TUiIcon Icon) override;
  void ShowMessageDialog(const QString& Text, const QString& Caption) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value, bool Masked) override;
  QString OpenFileName(const QString& Caption, const QString& Filter, const QString& InitialPath) override;
  QString SaveFileName(const QString& Caption, const QString& Filter, const QString& InitialPath) override;
  bool InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At) override;
  bool InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value, const QPoint* At) override;
  bool InputString(const QString& Caption, const QString& Prompt, QString& Value, const QPoint* At) override;
  bool InputMemo(const QString& Caption, const QString& Prompt, QString& Value) override;
  QString SaveFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                int32_t& FilterIndex) override;
  QString OpenFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                int32_t& FilterIndex) override;
  /// Both print dialogs work on a TQtPrinter; any other printer has nothing
  /// to choose and answers false.
  bool PrintDialog(TPrinter& Printer) override;
  bool PrinterSetupDialog(TPrinter& Printer) override;
  /// Shows the option form the application installed; without one it answers false.
  bool SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                    int32_t& Index) override;

  /// The form behind SelectOption (the application's option form, installed at start-up).
  using TSelectOptionForm = std::function<bool(const QString&, const QString&, const QStringList&, int32_t&)>;
  static void SetSelectOptionForm(TSelectOptionForm Form);
};

/// The test double: answers from queues filled by the test, every call logged.
/// An empty queue answers as closing the dialog would (CloseAnswer, false,
/// an empty file name) and marks the call as defaulted.
class TScriptedUi : public TUi {
public:
  enum TCallKind : uint8_t {
    ckMessageBox, ckMessageDialog, ckInputQuery, ckOpenFile, ckSaveFile,
    ckInputFloat, ckInputInteger, ckInputString, ckInputMemo, ckPrintDialog, ckPrinterSetup,
    ckSelectOption
  };
  struct TCall {
    TCallKind Kind = ckMessageBox;
    QString Caption;
    QString Text;         ///< message, prompt, or the filter of a file dialog
    TUiButtons Buttons = ubOK;
    TUiIcon Icon = icNone;
    bool Masked = false;
    QString InitialValue; ///< the prompt's text before editing, or the initial path
    bool Defaulted = false;
    bool HasAt = false;   ///< an "At" prompt, placed at At
    QPoint At;
    QStringList Items;    ///< the entries offered by SelectOption
    int32_t Index = -1;   ///< the entry SelectOption was asked to preselect
  };

  void QueueAnswer(TUiAnswer Answer) { fAnswers.push_back(Answer); }
  void QueueInput(bool Ok, const QString& Value = QString()) { fInputs.push_back({Ok, Value}); }
  void QueueFileName(const QString& Path) { fFiles.push_back(Path); }
  /// The filter the next Save/OpenFileNameAndFilter answers (without one: the one offered).
  void QueueFilterIndex(int32_t Index) { fFilterIndexes.push_back(Index); }
  /// What the next printer-setup dialog does to the printer when answered OK.
  void QueuePrinterSetup(std::function<void(TPrinter&)> Change) { fSetups.push_back(std::move(Change)); }
  /// The next SelectOption: confirmed (Ok) with the entry Index, or cancelled.
  /// An Index outside the entries offered confirms with no entry (-1).
  void QueueOption(bool Ok, int32_t Index = -1) { fOptions.push_back({Ok, Index}); }
  const std::vector<TCall>& Calls() const { return fCalls; }
  void ClearCalls() { fCalls.clear(); }
  /// Queued answers not yet used.
  size_t Pending() const
  {
    return fAnswers.size() + fInputs.size() + fFiles.size() + fFilterIndexes.size() + fSetups.size() +
           fOptions.size();
  }

  TUiAnswer MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                       TUiIcon Icon) override;
  void ShowMessageDialog(const QString& Text, const QString& Caption) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value, bool Masked) override;
  QString OpenFileName(const QString& Caption, const QString& Filter, const QString& InitialPath) override;
  QString SaveFileName(const QString& Caption, const QString& Filter, const QString& InitialPath) override;
  /// The prompts take the queued inputs as the text typed and confirm them
  /// as the form would: a blank entry, or one that is not a number where a
  /// number is asked, answers false and leaves Value as it was.
  bool InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At) override;
  bool InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value, const QPoint* At) override;
  bool InputString(const QString& Caption, const QString& Prompt, QString& Value, const QPoint* At) override;
  bool InputMemo(const QString& Caption, const QString& Prompt, QString& Value) override;
  QString SaveFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                int32_t& FilterIndex) override;
  QString OpenFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                int32_t& FilterIndex) override;
  /// The print dialogs answer the next queued answer (uaOK or uaCancel) and
  /// are logged with the printer's name as the caption.
  bool PrintDialog(TPrinter& Printer) override;
  bool PrinterSetupDialog(TPrinter& Printer) override;
  bool SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                    int32_t& Index) override;

private:
  /// Logs the prompt and answers the next queued input (Ok, text).
  std::pair<bool, QString> NextInput(TCallKind Kind, const QString& Caption, const QString& Prompt,
                                     const QString& Shown, const QPoint* At);

  QString NextFile(TCallKind Kind, const QString& Caption, const QString& Filter,
                   const QString& InitialPath);
  /// NextFile, and the next queued filter index when a file was answered.
  QString NextFileAndFilter(TCallKind Kind, const QString& Caption, const QString& Filter,
                            const QString& InitialPath, int32_t& FilterIndex);

  std::deque<TUiAnswer> fAnswers;
  std::deque<std::pair<bool, QString>> fInputs;
  /// The next queued answer of a print dialog: true for uaOK.
  bool NextDialogAnswer(TCallKind Kind, const TPrinter& Printer);

  std::deque<QString> fFiles;
  std::deque<int32_t> fFilterIndexes;
  std::deque<std::function<void(TPrinter&)>> fSetups;
  std::vector<TCall> fCalls;
  std::deque<std::pair<bool, int32_t>> fOptions;
};

/// Installs a service for the lifetime of the object and restores the previous one.
class TScopedUi {
public:
  explicit TScopedUi(TUi& Ui) : fPrevious(TUi::Install(&Ui)) {}
  ~TScopedUi() { TUi::Install(fPrevious); }
  TScopedUi(const TScopedUi&) = delete;
  TScopedUi& operator=(const TScopedUi&) = delete;

private:
  TUi* fPrevious;
};

/// "Description|*.a;*.b|..." as a Qt name filter list; a Qt filter passes unchanged.
QString QtFileFilter(const QString& Filter);

/// Client size of the message dialog for Text: as wide as its widest line
/// (at least the label's design width, at most the form's maximum), as high
/// as its wrapped lines (at least three). LineWidth measures a line in pixels.
QSize MessageDialogSize(const QString& Text, const std::function<int(const QString&)>& LineWidth,
                        int FontHeight);

/// The product's message dialog: an icon, a rule, the message and "Tamam".
/// Enter and Esc close it; Ctrl+C copies the message.
class TfrmMes : public QDialog {
public:
  static constexpr int DesignWidth = 428;
  static constexpr int DesignHeight = 114;
  static constexpr int LabelDesignWidth = 342;
  static constexpr int LabelDesignHeight = 53;
  static constexpr int MaxWidth = 800;

  TfrmMes();
  /// Sets the caption and the message and sizes the form to them.
  void Prepare(const QString& Text, const QString& Caption);
  /// The message as shown.
  QString MessageText() const;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  QLabel* fImage;
  QFrame* fBevel;
  QLabel* fMsg;
  QPushButton* fOK;
};
