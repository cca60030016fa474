#pragma once
// What the program's start decides before and while its windows come up:
// splash or not and the project to open (from the command line and the last
// autosave), the settings read at start and written at the end, the hint and
// frame-colour rules of the main window, and the two guards that keep a
// failing step or a refused start-up file from stopping the start.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Ui.h"

class QObject;
class TOxProjeView;

/// The program's per-user settings key and its firm sub-key.
inline const QString ProgramSettingsKey = QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\");
inline const QString FirmSettingsKey = QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\Firma\\");

/// What the start does, decided from the command line and the last autosave.
struct TStartupPlan {
  /// The splash shows only when the command line holds no argument at all.
  bool ShowSplash = false;
  /// The project file the command line named (empty when none).
  QString CommandLineFile;
  /// The file the start opens; empty when nothing is opened. A named file
  /// that does not exist opens nothing, not even the last autosave.
  QString FileToOpen;
  /// One message per refused switch value; shown once the window is up.
  QStringList Refused;
};

/// Arguments as QCoreApplication::arguments gives them (the program first);
/// LastSavedDoc the autosave candidate (ReadLastSavedDoc). The switches'
/// values go to the program settings as ParseCommandLine takes them.
TStartupPlan MakeStartupPlan(const QStringList& Arguments, const QString& LastSavedDoc,
                             const std::function<bool(const QString&)>& FileExists);

/// The autosave to reopen: of the files the SavedDocs values name, the most
/// recently written one that exists; empty when none does or the key is missing.
QString ReadLastSavedDoc();

/// The installer firm's name read at start (value "ad" of the firm key);
/// empty when it was never set.
QString& StartupFirmName();

/// The length scale (value "LengthScale" of the program key; 50 when missing
/// or not a positive number) and the default wall thickness, 20 cm at that scale.
void FillProgramSettings();
/// Value "ad" of the firm key into Name; a missing value leaves Name as it is.
void ReadFirmName(QString& Name);
/// Value "ShowProOnNew" into Value only when it exists.
void ReadShowProOnNew(bool& Value);
/// Writes "ShowProOnNew" (the key is made when missing).
void WriteShowProOnNew(bool Value);

/// How long the hint of Control stays, in ms: 30000 for the check box
/// "cbFax", otherwise Default.
int32_t HintHideTime(const QObject* Control, int32_t Default);

/// The frame's colours from the system's button face: the side caption strip
/// 20 lighter, the selected view tab and the storey tabs 20 darker.
struct TFrameColours {
  QColor Caption;
  QColor SelectedTab;
};
TFrameColours FrameColours(const QColor& ButtonFace);

/// Files dropped on the main window or on its drawing. Only a drop of one
/// file that exists counts: it opens through the view's OpenProject, which
/// asks about unsaved changes once (Cancel ends the drop) and refuses with
/// its message what it cannot read. DocumentView gives the document's view,
/// making the document window only when none exists; a drop that opens
/// nothing never asks for it. True when the project was opened.
bool OpenDroppedProject(const QStringList& Files, const std::function<TOxProjeView*()>& DocumentView);

/// Runs the start's steps one after another: a step that throws is noted
/// (its name and message) and the next step runs.
class TStartupSteps {
public:
  void Run(const char* Name, const std::function<void()>& Step);
  /// The messages of the steps that failed, in order.
  const QStringList& Failures() const { return fFailures; }

private:
  QStringList fFailures;
};

/// While installed, the plain messages (OK-only boxes and the message
/// dialog) are kept instead of shown and answered as OK; every other dialog
/// goes to the service it replaced. Replay shows the kept ones there.
class TDeferredMessagesUi : public TUi {
public:
  TDeferredMessagesUi();
  ~TDeferredMessagesUi() override;
  TDeferredMessagesUi(const TDeferredMessagesUi&) = delete;
  TDeferredMessagesUi& operator=(const TDeferredMessagesUi&) = delete;
  /// Puts the replaced service back (done by the destructor too).
  void Uninstall();
  /// Shows the kept messages through the current service and forgets them.
  void Replay();
  /// Adds a message of the product's message dialog to the kept ones.
  void Keep(const QString& Text, const QString& Caption, TUiIcon Icon = icError);
  bool HasMessages() const { return !fKept.empty(); }

  TUiAnswer MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons, TUiIcon Icon) override;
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
  bool PrintDialog(TPrinter& Printer) override;
  bool PrinterSetupDialog(TPrinter& Printer) override;
  bool SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                    int32_t& Index) override;

private:
  struct TKept {
    bool Dialog = false;
    QString Text, Caption;
    TUiIcon Icon = icNone;
  };
  TUi& Next() const { return *fNext; }
  TUi* fNext = nullptr;
  bool fInstalled = false;
  std::vector<TKept> fKept;
};
