// The project view's document commands: new, open and load, save and save
// as, the autosave copy with its settings record, closing, the reload after
// the approval signature and the check commands.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cad/control/TVectrune.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Settings.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/ICheckReport.h"
#include "project/IKeyEdits.h"
#include "project/INetwork.h"
#include "project/OXException.h"
#include "project/OxClock.h"
#include "project/OxConstants.h"
#include "project/OxRecentList.h"
#include "project/OxUtils.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

// Each value here is named by a project's local id in decimal and holds the path of its autosave
// copy. AutoSave writes the value and DropAutoSave deletes it, so both must build the name the
// same way.
const QString TOxProjeView::SavedDocsKey = QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\SavedDocs\\");

namespace {
QString U8(const char* S) { return QString::fromUtf8(S); }

const char* const ProjectFilter = "OrnaVex Projesi|*.opt";

/// Sets a flag for a scope and the hourglass cursor with it.
class TBusyScope {
public:
  // A null Shell sets the flag without the hourglass; AutoSave uses that form.
  TBusyScope(bool& Flag, IViewShell* Shell) : fFlag(Flag), fShell(Shell)
  {
    fFlag = true;
    if (fShell)
      fShell->SetBusy(true);
  }
  ~TBusyScope()
  {
    // This also runs when a save throws, so a failed save does not leave AutoSave blocked. The
    // flag becomes false rather than its earlier value, so two scopes on one flag must not nest.
    fFlag = false;
    if (fShell)
      fShell->SetBusy(false);
  }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

private:
  bool& fFlag;
  IViewShell* fShell;
};

/// The refusal of a project under approval.
void RefuseByStatus(const TOxProje& P)
{
  // Any status other than 1 and 2 passes without an exception.
  if (P.Status() == 1)
    throw OXException(U8("Onay için gönderilen projede değişiklik yapılamaz"));
  if (P.Status() == 2)
    throw OXException(U8("Onaylanmış projede değişiklik yapılamaz"));
}

/// Removes the autosave copy and its record (kept under the local id Id).
void DropAutoSave(TOxProje& P, int32_t Id)
{
  // With no copy on disk, neither the record nor AutosaveName is touched.
  if (P.AutosaveName.isEmpty() || !QFileInfo::exists(P.AutosaveName))
    return;
  QFile::remove(P.AutosaveName);
  // The name is forgotten only once the record is deleted. Until then the project still knows its
  // copy, and the next AutoSave writes to the same file.
  if (Settings::DeleteValue(TOxProjeView::SavedDocsKey, QString::number(Id)))
    P.AutosaveName.clear();
}

/// Folder + Stem + Stamp + ".opt", or with "-2", "-3", ... before ".opt"
/// when that names an existing file or the project's own file.
QString FreeAutosaveName(const QString& Folder, const QString& Stem, const QString& Stamp, const QString& ProjectFile)
{
  // Both sides are compared as absolute paths, so a different spelling of the same path still
  // matches. The project's own name counts as taken even when no such file is on disk.
  const QString own = ProjectFile.isEmpty() ? QString() : QFileInfo(ProjectFile).absoluteFilePath();
  for (int32_t n = 1;; ++n) {
    // If Ev-1430.opt is taken, n = 2 gives Ev-1430-2.opt, then Ev-1430-3.opt.
    const QString name =
        Folder + Stem + Stamp + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".opt");
    if (!QFileInfo::exists(name) && QFileInfo(name).absoluteFilePath() != own)
      return name;
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// New, open and load
// ---------------------------------------------------------------------------

bool TOxProjeView::AskSaveChanges()
{
  // True tells the caller that the current project may be replaced or closed. Cancel returns false
  // and leaves the autosave copy alone; a clean project or a "no" drops it. An exception from
  // SaveProject passes through to the caller.
  if (Proje->IsModified()) {
    const TUiAnswer answer =
        TUi::Current().MessageBox(U8("Mevcut projenin son hali kaydedilmedi. Projeyi kaydedeyim mi?"),
                                  QStringLiteral("Onay"), ubYesNoCancel, icQuestion);
    if (answer == uaCancel)
      return false;
    if (answer == uaYes) {
      SaveProject(false);
      // A save whose file dialog was cancelled saved nothing: the project stays.
      if (Proje->IsModified())
        return false;
    } else {
      DeleteAutoSave();
    }
  } else {
    DeleteAutoSave();
  }
  return true;
}

bool TOxProjeView::NewProject()
{
  if (!AskSaveChanges())
    return false;
  ClearDrawing();
  NewProjectObject();
  AttachProject();
  // The saved state is stored after attaching, so whatever attaching changes belongs to the
  // baseline that later modification checks use.
  Proje->StoreSavedState();
  if (OnFileChanged)
    OnFileChanged();
  return true;
}

bool TOxProjeView::OpenProject(const QString& File)
{
  if (!AskSaveChanges())
    return false;
  return LoadFile(File);
}

bool TOxProjeView::LoadFile(const QString& File)
{
  // Neither LoadFile nor LoadStream asks about unsaved changes; OpenProject does that first.
  // Capturing by reference works because LoadInto runs the reader before it returns.
  return LoadInto([&File](TOxProje& P) { return P.OpenFile(File); });
}

bool TOxProjeView::LoadStream(TStream& Stream)
{
  return LoadInto([&Stream](TOxProje& P) { return P.LoadFromStream(Stream); });
}

bool TOxProjeView::LoadInto(const std::function<bool(TOxProje&)>& Read)
{
  // The file is read into a separate project, so a failure halfway cannot damage the current one.
  // The drawing component and the firm data are set before Read, so the reader finds them in
  // place.
  auto fresh = std::make_unique<TOxProje>();
  fresh->Cad = Component;
  Shell().ApplyFirmToProje(fresh.get());
  bool ok = false;
  try {
    // A reader can fail by returning false or by throwing. Only an exception brings up a message
    // here.
    ok = Read(*fresh);
  } catch (const OXException& e) {
    TUi::Current().MessageBox(e.message(), QStringLiteral("Hata"), ubOK, icError);
  } catch (const std::exception& e) {
    TUi::Current().MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Hata"), ubOK, icError);
  }
  // A refused file leaves the current project and its drawing as they were.
  if (!ok)
    return false;
  // Ownership passes on here and fresh is empty afterwards, so the remaining steps must go through
  // Proje.
  ReplaceProject(std::move(fresh));
  AttachProject();
  Proje->StoreSavedState();
  if (OnFileChanged)
    OnFileChanged();
  // OnSaved fires after a load as well as after a save, so its handler cannot take it as proof
  // that a file was written.
  if (OnSaved)
    OnSaved();
  return true;
}

// ---------------------------------------------------------------------------
// Save, save as and the autosave copy
// ---------------------------------------------------------------------------

void TOxProjeView::PrepareForSave()
{
  // The network is recalculated first, so the summary texts and the merged sheet are made after
  // its values are up to date. A missing network or print sheet just skips its own step.
  if (INetwork* net = GetPipe())
    net->Recalculate(true, true);
  Proje->UpdateSummaryTexts(true);
  if (TVRDrawing* sheet = Shell().PrintComponent())
    Proje->BuildMergedSheet(*sheet, true);
}

void TOxProjeView::SaveProject(bool Sign)
{
  // This comes before the signatures are cleared, so a refused project keeps them.
  RefuseByStatus(*Proje);
  Proje->AuthorSignature.clear();
  Proje->ApprovalSignature.clear();
  // The firm signs inside the write, so a refused or cancelled signature
  // stops the save before anything is written and no PIN is asked in vain.
  const QString certificate = Sign ? Shell().FirmCertificateChoice() : QString();
  if (Sign && certificate.isEmpty())
    throw OXException(U8("Firmanın imza sertifikası seçilmemiş; proje kaydedilmedi."));
  QString target = Proje->FileName;
  if (target.isEmpty()) {
    const QString chosen =
        TUi::Current().SaveFileName(QStringLiteral("Kaydet"), QLatin1String(ProjectFilter), Proje->ProjeAdi);
    // A cancelled dialog ends the save without an exception. AskSaveChanges notices it because the
    // project is still modified.
    if (chosen.isEmpty())
      return;
    Proje->SetStatus(0);
    target = EnsureFileExt(chosen, QStringLiteral(".opt"));
  }
  // The scope starts after the dialog, so the hourglass does not cover the dialog; from here on
  // AutoSave ticks return at once.
  TBusyScope busy(fSaving, &Shell());
  if (Proje->FromFile == 0)
    AutoDesign();
  PrepareForSave();
  // The check result is stored before the write, so it is part of the project when SaveToFile
  // runs.
  Proje->SetReportRes(Proje->RunChecks());
  Proje->SaveToFile(target, true, certificate);
  Proje->ProjeVersiyon = OxSettings::Global().ProgramBuild;
  // The autosave copy goes only after SaveToFile has returned. If the write throws, the copy is
  // still there.
  DeleteAutoSave();
  if (OnFileChanged)
    OnFileChanged();
  if (OnSaved)
    OnSaved();
}

// Unlike SaveProject, this accepts a project under approval: the result is a new project with
// status 0, a new local id and empty approval fields and signatures.
void TOxProjeView::SaveProjectAs()
{
  const QString chosen =
      TUi::Current().SaveFileName(U8("Farklı Kaydet"), QLatin1String(ProjectFilter), Proje->FileName);
  if (chosen.isEmpty())
    return;
  TBusyScope busy(fSaving, &Shell());
  TOxProje& p = *Proje;
  // The id is kept before SetLokalId replaces it, because the autosave record is still filed under
  // it.
  const int32_t oldId = p.LokalId();
  p.SetStatus(0);
  p.SetOnayMuh(QString());
  p.SetOnayNot(QString());
  p.AuthorSignature.clear();
  p.ApprovalSignature.clear();
  INetwork* net = GetPipe();
  std::unique_ptr<INetworkKeyEdits> hold;
  if (INetworkKeyEdits* edits = NetworkKeyEdits(net, hold))
    edits->RemoveUnusedKnots();
  const QString target = EnsureFileExt(chosen, QStringLiteral(".opt"));
  p.SetLokalId(NewObjectId());
  p.SetOnayKod(QString());
  p.SetABYSNo(QString());
  Shell().ApplyFirmToProje(&p);
  p.RegionCode = OxSettings::Global().ProgramRegion;
  p.ProjeTarihi = OxClock::Today();
  p.UpdateSummaryTexts(true);
  if (p.FromFile == 0) {
    if (net) {
      net->ClearDesignLocks();
      net->AutoDesign();
    }
    // Setting FromFile to 1 marks the automatic design as done, so a later SaveProject does not
    // run it again.
    p.FromFile = 1;
  }
  if (TVRDrawing* sheet = Shell().PrintComponent())
    p.BuildMergedSheet(*sheet, true);
  p.RefreshProjeXml();
  p.SetReportRes(p.RunChecks());
  p.SaveToFile(target, true);
  p.ProjeVersiyon = OxSettings::Global().ProgramBuild;
  // The copy's record was kept under the id the project had before.
  DropAutoSave(p, oldId);
  if (OnFileChanged)
    OnFileChanged();
  if (OnSaved)
    OnSaved();
}

void TOxProjeView::AutoSave()
{
  // A tick while a save runs (or an autosave re-entered) does nothing.
  if (fSaving || !Proje)
    return;
  TOxProje& p = *Proje;
  // Projects that SaveProject would refuse get no autosave copy either.
  if (p.Status() == 1 || p.Status() == 2)
    return;
  TBusyScope saving(fSaving, nullptr);
  // SaveToFile works on the live project, so its file name and SavedFileHex are noted here and put
  // back on success and on failure alike.
  QString name = p.AutosaveName;
  const QString fileName = p.FileName;
  const QString savedHex = p.SavedFileHex;
  try {
    // The name is chosen once and then reused, so later ticks overwrite the same copy. At 14:30 a
    // project A.v2.opt gives A.v2-1430.opt, and an unnamed one gives Yeni Proje-1430.opt.
    if (name.isEmpty()) {
      QString base = QFileInfo(p.FileName).fileName().trimmed();
      if (base.isEmpty())
        base = QStringLiteral("Yeni Proje");
      const QString folder = BackupFolder(true);
      if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw OXException(U8("Yedek klasörü oluşturulamadı."));
      name = FreeAutosaveName(folder, QFileInfo(base).completeBaseName(), OxClock::Now().toString(QStringLiteral("-hhmm")), p.FileName);
      p.AutosaveName = name;
    }
    ShowStatusText(U8("otomatik kayıt yapılıyor..."));
    p.SaveToFile(name, false);
    // The copy is not the project's file: the project keeps its own name.
    p.FileName = fileName;
    p.SavedFileHex = savedHex;
    ShowStatusText(OxClock::Now().toString(QStringLiteral("hh:mm")) + U8(": otomatik kayıt yapıldı -> ") + name);
  } catch (const std::exception&) {
    // A failure goes to the status line instead of a dialog, and the return skips the record.
    p.FileName = fileName;
    p.SavedFileHex = savedHex;
    ShowStatusText(OxClock::Now().toString(QStringLiteral("hh:mm")) + U8(": otomatik kayıt başarısız -> ") + name);
    return;
  }
  // The record names the copy only while the copy exists.
  const QString id = QString::number(p.LokalId());
  // An unchanged name is not written again, so repeated ticks leave the settings alone.
  if (Settings::ReadString(SavedDocsKey, id).value_or(QString()) != name)
    Settings::WriteString(SavedDocsKey, id, name);
}

void TOxProjeView::DeleteAutoSave() { DropAutoSave(*Proje, Proje->LokalId()); }

bool TOxProjeView::CloseProject()
{
  if (!AskSaveChanges())
    return false;
  // This runs after the question, because saving may have just given an unnamed project its file
  // name.
  RememberLastProject();
  return true;
}

void TOxProjeView::RememberLastProject()
{
  Settings::WriteString(RecentProjectsKey, QStringLiteral("file"), Proje->FileName);
}

void TOxProjeView::ApplyApprovalSignature(const QString& Signature, QString& Result)
{
  Result.clear();
  if (Signature.isEmpty())
    return;
  // An empty Result is the sign of failure, which is why it is cleared on entry.
  Proje->SignStoredFile(Signature, Result);
  if (Result.isEmpty()) {
    // Nothing was signed: the project on screen stays as it is.
    TUi::Current().MessageBox(U8("Onay imzası atılamadı; proje yeniden yüklenmedi."), QStringLiteral("Uyarı"), ubOK,
                              icWarning);
    return;
  }
  // A copy is needed because a successful load replaces the project object that owns this string.
  const QString fileName = Proje->FileName;
  bool ok = false;
  if (Proje->StoredFile) {
    // The stream is moved out first, since LoadStream replaces the project that owns it while the
    // stream is being read. Afterwards it goes to whichever project is current: the new one on
    // success, the old one on failure.
    std::unique_ptr<TMemoryStream> stored = std::move(Proje->StoredFile);
    stored->SetPosition(0);
    ok = LoadStream(*stored);
    if (ok)
      Proje->FileName = fileName;
    Proje->StoredFile = std::move(stored);
  } else {
    ok = LoadFile(fileName);
  }
  if (!ok)
    return;
  // LoadInto stored its state before FileName was put back, so it is stored once more.
  Proje->StoreSavedState();
  SetViewMode(0);
  BuildKatView();
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

int32_t TOxProjeView::RunProjectChecks(bool ClearWindow)
{
  // Loose segments and the old report go before the checks run, so neither affects the new result.
  // CheckBeforePrint passes false for ClearWindow and so keeps the report window's contents.
  Proje->RemoveLooseSegments();
  ClearCheckReport();
  if (ClearWindow)
    Shell().ClearReportWindow();
  Proje->UpdateSummaryTexts(false);
  if (INetwork* net = GetPipe())
    net->Recalculate(true, true);
  const int32_t level = Proje->RunChecks();
  Proje->SetReportRes(level);
  return level;
}

void TOxProjeView::CheckProject() { RunChecks(true); }

void TOxProjeView::RunChecks(bool AlwaysShow)
{
  const int32_t level = RunProjectChecks(true);
  // Level 0 means there is nothing to report, yet CheckProject still shows the report because the
  // user asked for it.
  if (level > 0 || AlwaysShow)
    Shell().ShowCheckReport(level);
}

bool TOxProjeView::CheckBeforePrint()
{
  // True means that printing is to stop. Levels other than 2 pass without a question; at level 2 a
  // "yes" returns false, while any other answer shows the report and returns true.
  const int32_t level = RunProjectChecks(false);
  if (level != 2)
    return false;
  if (TUi::Current().MessageBox(U8("Projenizde hatalar var. Yine de devam etmek istiyor musunuz?"),
                                QStringLiteral("Onay"), ubYesNo, icQuestion) == uaYes)
    return false;
  Shell().ShowCheckReport(level);
  return true;
}
