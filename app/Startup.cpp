/*
 * Decides what the program opens at start, reads and writes its stored settings, and keeps errors
 * of the start from ending it. ReadLastSavedDoc supplies the candidate that MakeStartupPlan weighs
 * against the command line. TStartupSteps collects failures as text, while TDeferredMessagesUi
 * sits in front of the current dialog service, storing plain messages until Replay and passing
 * every question on.
 */
#include "app/Startup.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <exception>

#include "app/TCoolTabSet.h"
#include "platform/Colors.h"
#include "platform/Settings.h"
#include "project/OXException.h"
#include "project/OxCommandLine.h"
#include "project/ProgramSettings.h"
#include "project/TOxProjeView.h"

TStartupPlan MakeStartupPlan(const QStringList& Arguments, const QString& LastSavedDoc,
                             const std::function<bool(const QString&)>& FileExists)
{
  TStartupPlan plan;
  plan.ShowSplash = Arguments.size() <= 1;
  plan.CommandLineFile = ParseCommandLine(Arguments, &plan.Refused);
  const QString candidate = plan.CommandLineFile.isEmpty() ? LastSavedDoc : plan.CommandLineFile;
  if (!candidate.isEmpty() && FileExists(candidate))
    plan.FileToOpen = candidate;
  return plan;
}

QString ReadLastSavedDoc()
{
  // The store keeps no order of its values: the newest existing file wins,
  // names of autosaves that are gone are passed over.
  QString best;
  QDateTime bestTime;
  for (const QString& name : Settings::ValueNames(TOxProjeView::SavedDocsKey)) {
    const QString path = Settings::ReadString(TOxProjeView::SavedDocsKey, name).value_or(QString());
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
      continue;
    const QDateTime time = info.lastModified();
    // Equal times are settled by the greater path, so the result does not depend on the order in
    // which the store lists its values: of a.x and b.x written at the same moment, b.x wins.
    if (best.isEmpty() || time > bestTime || (time == bestTime && path > best)) {
      best = path;
      bestTime = time;
    }
  }
  return best;
}

// Returned by reference so that the start can fill the name, for instance through ReadFirmName,
// and later readers see the same string.
QString& StartupFirmName()
{
  static QString name;
  return name;
}

void FillProgramSettings()
{
  ProgramSettings& settings = ProgramSettings::Global();
  double scale = 50.0;
  if (const auto text = Settings::ReadString(ProgramSettingsKey, QStringLiteral("LengthScale"))) {
    bool ok = false;
    const double value = QString(*text).replace(u',', u'.').trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0.0)
      scale = value;
  }
  settings.LengthScale = scale;
  // Comes after the scale is stored, because the 20 cm are converted at that scale.
  settings.DefaultWallThickness = ProgramSettings::CmToUnits(20.0);
}

void ReadFirmName(QString& Name)
{
  if (const auto name = Settings::ReadString(FirmSettingsKey, QStringLiteral("ad")))
    Name = *name;
}

void ReadShowProOnNew(bool& Value)
{
  if (const auto value = Settings::ReadInteger(ProgramSettingsKey, QStringLiteral("ShowProOnNew")))
    Value = *value != 0;
}

void WriteShowProOnNew(bool Value)
{
  Settings::WriteInteger(ProgramSettingsKey, QStringLiteral("ShowProOnNew"), Value ? 1 : 0);
}

int32_t HintHideTime(const QObject* Control, int32_t Default)
{
  if (qobject_cast<const QCheckBox*>(Control) && Control->objectName() == QLatin1String("cbFax"))
    return 30000;
  return Default;
}

TFrameColours FrameColours(const QColor& ButtonFace)
{
  const TColor face = FromQColor(ButtonFace);
  return {ToQColor(LighterColor(face, 20)), ToQColor(DarkerColor(face, 20))};
}

bool OpenDroppedProject(const QStringList& Files, const std::function<TOxProjeView*()>& DocumentView)
{
  // Tested before DocumentView is called, since that call may create a window; a folder or a drop
  // of two files ends here.
  if (Files.size() != 1 || !QFileInfo(Files.first()).isFile())
    return false;
  TOxProjeView* view = DocumentView ? DocumentView() : nullptr;
  return view && view->OpenProject(Files.first());
}

void TStartupSteps::Run(const char* Name, const std::function<void()>& Step)
{
  try {
    Step();
  } catch (const OXException& e) {
    // The two-argument arg fills both places in one pass, so a "%1" inside the message stays as it
    // is.
    fFailures << QStringLiteral("%1: %2").arg(QLatin1String(Name), e.message());
  } catch (const std::exception& e) {
    fFailures << QStringLiteral("%1: %2").arg(QLatin1String(Name), QString::fromUtf8(e.what()));
  } catch (...) {
    fFailures << QStringLiteral("%1: beklenmeyen hata").arg(QLatin1String(Name));
  }
}

// Takes the current service in the initializer, before Install replaces it; the other way round
// fNext would point to this object and forwarded calls would recurse forever. Only a pointer is
// kept, so the replaced service must stay alive while this one may still forward to it.
TDeferredMessagesUi::TDeferredMessagesUi() : fNext(&TUi::Current())
{
  TUi::Install(this);
  fInstalled = true;
}

TDeferredMessagesUi::~TDeferredMessagesUi() { Uninstall(); }

void TDeferredMessagesUi::Uninstall()
{
  if (!fInstalled)
    return;
  fInstalled = false;
  // Another service was installed on top in the meantime; it stays, and fNext is not put back.
  if (&TUi::Current() != this)
    return;
  // The Qt dialogs are installed as "none".
  TUi::Install(nullptr);
  // With nullptr installed, Current gives the default service; if that is the one that was
  // replaced, nothing more has to be set.
  if (fNext != &TUi::Current())
    TUi::Install(fNext);
}

void TDeferredMessagesUi::Replay()
{
  // Swapped out first: a message kept while these are shown lands in the emptied fKept and does
  // not disturb the loop.
  std::vector<TKept> kept;
  kept.swap(fKept);
  // While still installed, Replay must go past this object, or each message would be kept again
  // instead of shown.
  TUi& ui = &TUi::Current() == this ? Next() : TUi::Current();
  for (const TKept& k : kept) {
    if (k.Dialog)
      ui.ShowMessageDialog(k.Text, k.Caption);
    else
      ui.MessageBox(k.Text, k.Caption, ubOK, k.Icon);
  }
}

void TDeferredMessagesUi::Keep(const QString& Text, const QString& Caption, TUiIcon Icon)
{
  fKept.push_back({false, Text, Caption, Icon});
}

TUiAnswer TDeferredMessagesUi::MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                                          TUiIcon Icon)
{
  // A box with a choice needs the user's real answer, so only OK-only boxes are kept.
  if (Buttons != ubOK)
    return Next().MessageBox(Text, Caption, Buttons, Icon);
  fKept.push_back({false, Text, Caption, Icon});
  return uaOK;
}

void TDeferredMessagesUi::ShowMessageDialog(const QString& Text, const QString& Caption)
{
  fKept.push_back({true, Text, Caption, icNone});
}

bool TDeferredMessagesUi::InputQuery(const QString& Caption, const QString& Prompt, QString& Value, bool Masked)
{
  return Next().InputQuery(Caption, Prompt, Value, Masked);
}

QString TDeferredMessagesUi::OpenFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return Next().OpenFileName(Caption, Filter, InitialPath);
}

QString TDeferredMessagesUi::SaveFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return Next().SaveFileName(Caption, Filter, InitialPath);
}

bool TDeferredMessagesUi::InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At)
{
  return Next().InputFloat(Caption, Prompt, Value, At);
}

bool TDeferredMessagesUi::InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value,
                                       const QPoint* At)
{
  return Next().InputInteger(Caption, Prompt, Value, At);
}

bool TDeferredMessagesUi::InputString(const QString& Caption, const QString& Prompt, QString& Value,
                                      const QPoint* At)
{
  return Next().InputString(Caption, Prompt, Value, At);
}

bool TDeferredMessagesUi::InputMemo(const QString& Caption, const QString& Prompt, QString& Value)
{
  return Next().InputMemo(Caption, Prompt, Value);
}

QString TDeferredMessagesUi::SaveFileNameAndFilter(const QString& Caption, const QString& Filter,
                                                   const QString& InitialPath, int32_t& FilterIndex)
{
  return Next().SaveFileNameAndFilter(Caption, Filter, InitialPath, FilterIndex);
}

QString TDeferredMessagesUi::OpenFileNameAndFilter(const QString& Caption, const QString& Filter,
                                                   const QString& InitialPath, int32_t& FilterIndex)
{
  return Next().OpenFileNameAndFilter(Caption, Filter, InitialPath, FilterIndex);
}

bool TDeferredMessagesUi::PrintDialog(TPrinter& Printer) { return Next().PrintDialog(Printer); }

bool TDeferredMessagesUi::PrinterSetupDialog(TPrinter& Printer) { return Next().PrinterSetupDialog(Printer); }

bool TDeferredMessagesUi::SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                                       int32_t& Index)
{
  return Next().SelectOption(Caption, Prompt, Items, Index);
}
