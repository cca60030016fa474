// The project view's document commands: save refusals, save as, the
// question before a project is dropped, open and load, the autosave copy and
// its record, the approval reload and the check commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ProjectFixture.h"
#include "TestEnv.h"
#include "cad/control/TVectrune.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "project/ICheckReport.h"
#include "project/ISigner.h"
#include "project/OXException.h"
#include "project/OxProjectFile.h"
#include "project/OxRecentList.h"
#include "project/OxUtils.h"
#include "project/TOxProjeView.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// A file that cannot be opened reads as empty, so tests compare with a text that is not empty to
// prove the file is still there.
QByteArray ReadAll(const QString& Path)
{
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion ends this helper, not the test that called it. The file is closed on return, so
// its bytes can be read back at once.
void WriteAll(const QString& Path, const QByteArray& Bytes)
{
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Bytes);
}

/// The shell stand-in: the print component, the firm's certificate and a log of the hooks.
class DocShell : public IViewShell {
public:
  TVRDrawing* PrintComponent() override { return Print; }
  QString FirmCertificateChoice() override { return Certificate; }
  // The save switches to busy while it runs, so DuringSave lets a test act in the middle of it.
  void SetBusy(bool On) override
  {
    Log << (On ? "busy" : "idle");
    if (On && DuringSave)
      DuringSave();
  }
  void ClearReportWindow() override { Log << "clear window"; }
  void ShowCheckReport(int32_t Level) override { Log << QStringLiteral("report %1").arg(Level); }
  TVRDrawing* Print = nullptr;
  QString Certificate;
  std::function<void()> DuringSave;
  QStringList Log;
};

/// Counts the report's emptying; the checks raise the level themselves.
class CountingReport : public ICheckReport {
public:
  void ReportCheckLevel(int32_t, const QString&, int32_t&, void*) override {}
  void ClearCheckReport() override { ++Clears; }
  int Clears = 0;
};

// The signature is put together from the certificate choice and the holder, so a test can read
// from the file who signed with what. A text in Error makes every signing fail with it.
class SigningDouble : public ISigner {
public:
  TSignResult Sign(const QString&, const QString& Choice, const QString& Holder) override
  {
    // Failed attempts count too.
    ++Calls;
    if (!Error.isEmpty())
      return {QString(), Error};
    return {"SIG-" + Choice + "-" + Holder, QString()};
  }
  bool VerifySignature(const QString&, const QString& Signature, TStringArray&) override
  {
    return Signature.startsWith("SIG-");
  }
  QString Error;
  int Calls = 0;
};

// Each test gets a fresh view on its own drawing, print component, shell and scripted user
// interface. The callbacks collect in Status and Saved what the view reports.
class ViewDocumentTest : public DocumentFileTest {
protected:
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    // Records and copies of an earlier test would change the names and entries expected here, so
    // they go before the view is made.
    Settings::DeleteKey(TOxProjeView::SavedDocsKey);
    Settings::DeleteKey(RecentProjectsKey);
    QDir(BackupFolder(false)).removeRecursively();
    Dir = TestEnv::Root() + "/viewdoc";
    QDir(Dir).removeRecursively();
    QDir().mkpath(Dir);
    // The clock reads Time at each call, so a test moves it by assigning the member.
    OxClock::SetTime([this] { return Time; });
    Cad.resize(160, 120);
    Cad.SetAutoRepaint(false);
    Print.resize(160, 120);
    Print.SetAutoRepaint(false);
    Shell.Print = &Print;
    ICheckReport::Install(&Report);
    View = std::make_unique<TOxProjeView>(&Cad, &Shell);
    View->OnStatusText = [this](const QString& T) { Status << T; };
    View->OnSaved = [this] { ++Saved; };
  }
  void TearDown() override
  {
    // The view goes first, while the report it may use is still installed. A signer is a local of
    // its test, so the installed pointer has to be cleared before another test runs.
    View.reset();
    ICheckReport::Install(nullptr);
    ISigner::Install(nullptr);
    QDir(BackupFolder(false)).removeRecursively();
    DocumentFileTest::TearDown();
  }
  // Looks the project up anew each time. Opening, loading or starting a project puts another
  // object in the view, and a reference kept from before would point to the old one.
  TOxProje& P() { return *View->Proje; }
  QString SavedDoc(int32_t Id) const
  {
    return Settings::ReadString(TOxProjeView::SavedDocsKey, QString::number(Id)).value_or("<none>");
  }

  // The drawing, the shell and the user interface are declared before View, so they outlive it
  // even without the reset in TearDown.
  TVectrune Cad, Print;
  DocShell Shell;
  CountingReport Report;
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
  std::unique_ptr<TOxProjeView> View;
  QString Dir;
  // The start time gives the "1430" in the names of the autosave copies.
  QTime Time{14, 30};
  QStringList Status;
  int Saved = 0;
};

TEST_F(ViewDocumentTest, SaveRefusesProjectsUnderApprovalAndWritesNothing)
{
  const struct {
    int32_t Status;
    const char* Message;
  } cases[] = {{1, "Onay için gönderilen projede değişiklik yapılamaz"}, {2, "Onaylanmış projede değişiklik yapılamaz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    const QString file = Dir + "/onay.opt";
    WriteAll(file, "old bytes");
    P().FileName = file;
    P().SetStatus(c.Status);
    // An accepted save empties this signature, so finding it unchanged shows that the refusal came
    // before any change to the project.
    P().AuthorSignature = "A";
    try {
      View->SaveProject(false);
      // Returns from the test and throws nothing, so the catch below cannot swallow the failure.
      FAIL() << "no refusal";
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), U(c.Message));
    }
    EXPECT_EQ(ReadAll(file), "old bytes");
    EXPECT_EQ(P().AuthorSignature, "A");
    EXPECT_TRUE(Ui.Calls().empty());
    EXPECT_EQ(Saved, 0);
  }
}

TEST_F(ViewDocumentTest, SavingANewProjectAsksForANameAndLeavesItUnmodified)
{
  P().ProjeAdi = "Ev";
  P().AuthorSignature = "A";
  // No file name is queued, which the scripted user interface answers as a cancelled dialog.
  View->SaveProject(false);  // cancelled dialog
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckSaveFile);
  EXPECT_EQ(Ui.Calls()[0].Caption, "Kaydet");
  // Without a file name the dialog proposes the project's name.
  EXPECT_EQ(Ui.Calls()[0].InitialValue, "Ev");
  EXPECT_TRUE(P().FileName.isEmpty());
  EXPECT_TRUE(P().AuthorSignature.isEmpty());  // emptied before the dialog
  EXPECT_EQ(Saved, 0);

  // The name is given without an extension; the save adds ".opt".
  Ui.QueueFileName(Dir + "/ev");
  Shell.Log.clear();
  View->SaveProject(false);
  EXPECT_EQ(P().FileName, Dir + "/ev.opt");
  EXPECT_TRUE(QFileInfo::exists(Dir + "/ev.opt"));
  EXPECT_FALSE(P().IsModified());
  EXPECT_EQ(P().ProjeVersiyon, 1863);
  EXPECT_EQ(Saved, 1);
  // The sheets were laid out on the print component; the cursor came back.
  EXPECT_GT(Print.FigureCount(), 0);
  EXPECT_EQ(Shell.Log.first(), "busy");
  EXPECT_EQ(Shell.Log.last(), "idle");

  // A second project reads the file, so the checks concern what was written and not what is still
  // in memory.
  TOxProje back;
  ASSERT_TRUE(back.OpenFile(Dir + "/ev.opt"));
  EXPECT_EQ(back.ProjeAdi, "Ev");
  EXPECT_EQ(back.ReportRes(), 2);  // nothing laid yet: an error finding
}

TEST_F(ViewDocumentTest, SignedSaveStopsBeforeWritingUnlessTheFirmSigns)
{
  SigningDouble signer;
  ISigner::Install(&signer);
  // This name is the holder passed to the signer and ends up in the signature as
  // "SIG-firma-Mehmet".
  P().Yapan = "Mehmet";
  const QString file = Dir + "/imza.opt";
  // The old content makes any write by a refused save visible.
  WriteAll(file, "old bytes");
  P().FileName = file;

  // No certificate of the firm: refused without asking for a PIN.
  EXPECT_THROW(View->SaveProject(true), OXException);
  EXPECT_EQ(signer.Calls, 0);
  EXPECT_EQ(ReadAll(file), "old bytes");

  // The signer refuses: its text, nothing written.
  Shell.Certificate = "firma";
  signer.Error = "Sertifika geçersiz";
  try {
    View->SaveProject(true);
    FAIL();
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), "Sertifika geçersiz");
  }
  EXPECT_EQ(ReadAll(file), "old bytes");

  // Signed: one signing, and the file carries the author's signature.
  signer.Error.clear();
  // The refused attempt was counted as well; without the reset the signed save would show 2.
  signer.Calls = 0;
  View->SaveProject(true);
  EXPECT_EQ(signer.Calls, 1);
  TOxProje back;
  ASSERT_TRUE(back.OpenFile(file));
  EXPECT_EQ(back.AuthorSignature, "SIG-firma-Mehmet");
  EXPECT_EQ(back.AuthorSignatureValid, 1);
}

TEST_F(ViewDocumentTest, SaveAsWritesACopyThatStartsANewLife)
{
  // Differs from the project's 3400, so the 1600 read back at the end can only come from the
  // settings.
  OxSettings::Global().ProgramRegion = 1600;
  // With this status a plain save is refused, yet the copy may be written and starts again at 0.
  P().SetStatus(2);
  P().SetLokalId(777);
  P().SetOnayKod("OK-1");
  P().SetABYSNo("AB-2");
  P().SetOnayMuh("Onaylayan");
  P().SetOnayNot("Not");
  P().AuthorSignature = "A";
  P().ApprovalSignature = "B";
  P().ProjeTarihi = 40000;
  P().RegionCode = 3400;
  P().FileName = Dir + "/eski.opt";

  View->SaveProjectAs();  // cancelled: nothing changes
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Caption, U("Farklı Kaydet"));
  EXPECT_EQ(Ui.Calls()[0].InitialValue, Dir + "/eski.opt");
  EXPECT_EQ(P().Status(), 2);
  EXPECT_EQ(P().OnayKod(), "OK-1");
  EXPECT_EQ(P().AuthorSignature, "A");

  // The same proposal as before, now answered: approval data, both signatures and the old id are
  // dropped, and date and region are set anew.
  Ui.QueueFileName(Dir + "/kopya");
  View->SaveProjectAs();
  ASSERT_TRUE(QFileInfo::exists(Dir + "/kopya.opt"));
  EXPECT_EQ(P().FileName, Dir + "/kopya.opt");
  EXPECT_FALSE(P().IsModified());
  TOxProje back;
  ASSERT_TRUE(back.OpenFile(Dir + "/kopya.opt"));
  EXPECT_EQ(back.Status(), 0);
  EXPECT_NE(back.LokalId(), 777);
  // The open project goes on as the copy, so it must carry the same new id as the file.
  EXPECT_EQ(back.LokalId(), P().LokalId());
  EXPECT_EQ(back.OnayKod(), "");
  EXPECT_EQ(back.ABYSNo(), "");
  EXPECT_EQ(back.OnayMuh(), "");
  EXPECT_EQ(back.OnayNot(), "");
  EXPECT_EQ(back.AuthorSignature, "");
  EXPECT_EQ(back.ApprovalSignature, "");
  EXPECT_EQ(back.ProjeTarihi, FixtureToday);
  EXPECT_EQ(back.RegionCode, 1600);
}

TEST_F(ViewDocumentTest, AskSaveChangesAnswers)
{
  // GoOn is the return value: false stops the command that asked. Written tells whether the
  // project's file exists afterwards, Modified whether changes are still unsaved.
  const struct {
    TUiAnswer Answer;
    bool GoOn, Written, Modified;
  } cases[] = {{uaYes, true, true, false}, {uaNo, true, false, true}, {uaCancel, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    // The No row leaves the project modified. Marking it as saved keeps NewProject from asking its
    // own question.
    P().StoreSavedState();
    View->NewProject();
    const QString file = Dir + "/soru.opt";
    // The Yes row writes this file, and the rows after it must find none.
    QFile::remove(file);
    P().FileName = file;
    P().ProjeAdi = "Degisti";
    Time = QTime(9, 5);
    View->AutoSave();
    const QString copy = P().AutosaveName;
    ASSERT_TRUE(QFileInfo::exists(copy));
    // Leaves just the question under test in the list, so the count of one below holds.
    Ui.ClearCalls();
    Ui.QueueAnswer(c.Answer);
    EXPECT_EQ(View->AskSaveChanges(), c.GoOn);
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Text, U("Mevcut projenin son hali kaydedilmedi. Projeyi kaydedeyim mi?"));
    EXPECT_EQ(Ui.Calls()[0].Buttons, ubYesNoCancel);
    EXPECT_EQ(QFileInfo::exists(file), c.Written);
    EXPECT_EQ(P().IsModified(), c.Modified);
    // Saved or dropped, the copy goes; cancelled, it stays.
    EXPECT_EQ(QFileInfo::exists(copy), c.Answer == uaCancel);
    // Forgets the copy's name and record, so that a copy kept by the cancelled row plays no part
    // in what follows.
    P().AutosaveName.clear();
    Settings::DeleteKey(TOxProjeView::SavedDocsKey);
  }
  // Yes with the file dialog cancelled keeps the unsaved project.
  P().StoreSavedState();
  View->NewProject();
  TOxProje* unsaved = View->Proje.get();
  P().ProjeAdi = "Kaydedilmedi";
  // The project has no file name, so Yes leads to the file dialog. No name is queued for it, and
  // that cancels the whole command.
  Ui.QueueAnswer(uaYes);
  EXPECT_FALSE(View->NewProject());
  EXPECT_EQ(View->Proje.get(), unsaved);
  EXPECT_EQ(P().ProjeAdi, "Kaydedilmedi");

  // An unmodified project is not asked about.
  P().StoreSavedState();
  View->NewProject();
  Ui.ClearCalls();
  EXPECT_TRUE(View->AskSaveChanges());
  EXPECT_TRUE(Ui.Calls().empty());
}

TEST_F(ViewDocumentTest, OpenAndLoadReplaceTheProjectOnlyOnSuccess)
{
  // Two names tell the projects apart: "Kayitli" is in the file, "Mevcut" in the view.
  P().ProjeAdi = "Kayitli";
  const QString good = Dir + "/iyi.opt";
  P().SaveToFile(good, true);
  View->NewProject();
  P().ProjeAdi = "Mevcut";
  // Counts the new name as saved, so opening another file raises no question.
  P().StoreSavedState();
  TOxProje* current = View->Proje.get();
  const int32_t figures = Cad.FigureCount();

  const QString bad = Dir + "/bozuk.opt";
  QByteArray image = ReadAll(good);
  // Half an image stands for a damaged file. The open must fail without touching the project in
  // the view or the figures on the drawing.
  image.truncate(image.size() / 2);
  WriteAll(bad, image);
  EXPECT_FALSE(View->OpenProject(bad));
  EXPECT_EQ(View->Proje.get(), current);
  EXPECT_EQ(P().ProjeAdi, "Mevcut");
  EXPECT_EQ(Cad.FigureCount(), figures);
  ASSERT_FALSE(Ui.Calls().empty());
  EXPECT_EQ(Ui.Calls().back().Icon, icError);  // the file's message was shown
  EXPECT_EQ(Saved, 0);

  // A missing file is refused in the same way and also leaves the project in place.
  EXPECT_FALSE(View->LoadFile(Dir + "/yok.opt"));
  EXPECT_EQ(View->Proje.get(), current);

  int changed = 0;
  // Set only after the failed attempts, so the count of one belongs to the successful open.
  View->OnFileChanged = [&changed] { ++changed; };
  EXPECT_TRUE(View->OpenProject(good));
  EXPECT_EQ(P().ProjeAdi, "Kayitli");
  EXPECT_EQ(P().FileName, good);
  EXPECT_FALSE(P().IsModified());
  EXPECT_EQ(changed, 1);
  // OnSaved is also called after a successful open, though no save took place.
  EXPECT_EQ(Saved, 1);

  TMemoryStream stream;
  stream.LoadFromFile(good);
  P().ProjeAdi = "Degisti";
  // Without this the changed name would count as unsaved work.
  P().StoreSavedState();
  EXPECT_TRUE(View->LoadStream(stream));
  EXPECT_EQ(P().ProjeAdi, "Kayitli");
  EXPECT_FALSE(P().IsModified());
}

TEST_F(ViewDocumentTest, AutosaveKeepsOneCopyNamedAtItsFirstTime)
{
  View->AutoSave();
  // A project without a file name is called "Yeni Proje" in the backup folder, followed by hour
  // and minute: 14:30 gives "-1430".
  const QString copy = BackupFolder(false) + "Yeni Proje-1430.opt";
  EXPECT_EQ(P().AutosaveName, copy);
  EXPECT_TRUE(QFileInfo::exists(copy));
  // The copy must not become the project's own file; otherwise the next save would go to the
  // backup folder.
  EXPECT_TRUE(P().FileName.isEmpty());
  // The record is kept under the project's local id and holds the path of the copy.
  EXPECT_EQ(SavedDoc(P().LokalId()), copy);
  EXPECT_EQ(Status,
            QStringList({U("otomatik kayıt yapılıyor..."), U("14:30: otomatik kayıt yapıldı -> ") + copy}));

  // Later ticks overwrite the same copy.
  Time = QTime(15, 0);
  P().ProjeAdi = "Sonra";
  View->AutoSave();
  EXPECT_EQ(P().AutosaveName, copy);
  // The message tells the new time while the copy keeps the name with 1430.
  EXPECT_EQ(Status.last(), U("15:00: otomatik kayıt yapıldı -> ") + copy);
  TOxProje back;
  ASSERT_TRUE(back.OpenFile(copy));
  EXPECT_EQ(back.ProjeAdi, "Sonra");
  EXPECT_EQ(QDir(BackupFolder(false)).entryList(QDir::Files).size(), 1);

  // Removes all three traces together: the file, its record and the name in the project.
  View->DeleteAutoSave();
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(SavedDoc(P().LokalId()), "<none>");
  EXPECT_TRUE(P().AutosaveName.isEmpty());
}

TEST_F(ViewDocumentTest, AutosaveNeverOverwritesAnotherFile)
{
  P().FileName = Dir + "/Ev.opt";
  QDir().mkpath(BackupFolder(false));
  // Exactly the name the copy would get at 14:30 for a project stored as Ev.opt; since it is
  // taken, "-2" is added.
  const QString taken = BackupFolder(false) + "Ev-1430.opt";
  WriteAll(taken, "someone else's");
  View->AutoSave();
  EXPECT_EQ(P().AutosaveName, BackupFolder(false) + "Ev-1430-2.opt");
  EXPECT_EQ(ReadAll(taken), "someone else's");
  EXPECT_EQ(P().FileName, Dir + "/Ev.opt");
  // Autosave writes the backup copy alone and does not create the project's file.
  EXPECT_FALSE(QFileInfo::exists(Dir + "/Ev.opt"));
}

TEST_F(ViewDocumentTest, AutosaveFailsQuietlyAndSkipsWhereItMustNot)
{
  // The backup folder cannot be made: a file stands where it belongs.
  QDir(BackupFolder(false)).removeRecursively();
  // The folder name ends in a slash. Without cutting it, path() would return the folder itself
  // instead of its parent: "a/Yedek/" has to become "a/Yedek" to give "a".
  const QString parent = QFileInfo(BackupFolder(false).chopped(1)).path();
  QDir().mkpath(parent);
  WriteAll(parent + "/Yedek", "not a folder");
  EXPECT_NO_THROW(View->AutoSave());
  ASSERT_FALSE(Status.isEmpty());
  EXPECT_TRUE(Status.last().startsWith(U("14:30: otomatik kayıt başarısız -> "))) << Status.last().toStdString();
  // A record is made only for a copy that exists.
  EXPECT_TRUE(Settings::ValueNames(TOxProjeView::SavedDocsKey).isEmpty());
  // removeRecursively clears folders, not a plain file, so the obstacle must be deleted by hand
  // before folders can be made there again.
  QFile::remove(parent + "/Yedek");

  // Projects under approval are not copied.
  Status.clear();
  P().AutosaveName.clear();
  P().SetStatus(1);
  View->AutoSave();
  EXPECT_TRUE(Status.isEmpty());
  P().SetStatus(0);

  // A tick during a save does nothing.
  P().FileName = Dir + "/kayit.opt";
  // Runs through the shell's busy hook, so the autosave starts while SaveProject is still at work.
  // It must leave neither a message nor a copy.
  Shell.DuringSave = [this] { View->AutoSave(); };
  View->SaveProject(false);
  EXPECT_TRUE(Status.isEmpty());
  EXPECT_TRUE(P().AutosaveName.isEmpty());
}

TEST_F(ViewDocumentTest, CloseRemembersTheLastProject)
{
  P().FileName = Dir + "/son.opt";
  // The close asks nothing when the state counts as saved.
  P().StoreSavedState();
  EXPECT_TRUE(View->CloseProject());
  EXPECT_EQ(Settings::ReadString(RecentProjectsKey, "file").value_or(""), Dir + "/son.opt");
  P().ProjeAdi = "Degisti";
  Ui.QueueAnswer(uaCancel);
  // If the cancelled close still wrote its record, the entry would now change; the old path shows
  // that it did not.
  P().FileName.clear();
  EXPECT_FALSE(View->CloseProject());
  EXPECT_EQ(Settings::ReadString(RecentProjectsKey, "file").value_or(""), Dir + "/son.opt");
}

TEST_F(ViewDocumentTest, ApprovalWithoutResultReloadsNothing)
{
  P().FileName = Dir + "/onay.opt";
  P().SaveToFile(P().FileName, true);  // no approval section: nothing to sign
  TOxProje* current = View->Proje.get();
  // Starts with a text, so that the empty result is seen to come from the call.
  QString result = "x";
  // An empty certificate choice ends the command without a word to the user.
  View->ApplyApprovalSignature(QString(), result);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(Ui.Calls().empty());

  // A file without approval section signs nothing: the user is told, nothing is read again.
  SigningDouble signer;
  ISigner::Install(&signer);
  View->ApplyApprovalSignature("muhendis", result);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(View->Proje.get(), current);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Onay imzası atılamadı; proje yeniden yüklenmedi."));
}

/// The project's file image with an author's section and an empty approval section.
QByteArray ImageForApproval(TOxProje& P)
{
  // Takes the project as it is now, so the caller must set names and approval data before asking
  // for the image.
  TMemoryStream payload;
  P.WriteSections(payload);
  // Writes the name, the length and then the content. The content is built in a stream of its own
  // because its length has to stand before it.
  auto section = [&payload](const char* Name, const QString& Text) {
    TMemoryStream c;
    WriteStringZ(c, Text);
    WriteStringZ(c, QString());
    WriteStringZ(payload, Name);
    payload.WriteInt32(static_cast<int32_t>(c.Size()));
    payload.WriteBuffer(c.Bytes().constData(), c.Size());
  };
  section("OrnavexSignatureSection", "SIG-firma-" + P.Yapan);
  section("OrnavexOnaySignatureSection", QString());
  TMemoryStream image;
  // The mark stands in front unpacked. The payload behind it is scrambled first and compressed
  // after that.
  image.WriteDouble(ProjectFileMark);
  const QByteArray packed = CompressLevel9(ScramblePayload(payload.Bytes()));
  image.WriteBuffer(packed.constData(), packed.size());
  return image.Bytes();
}

TEST_F(ViewDocumentTest, ApprovalReadsTheSignedStoredImageAgain)
{
  SigningDouble signer;
  ISigner::Install(&signer);
  P().Yapan = "Mehmet";
  P().SetOnayMuh("Onaylayan");
  P().ProjeAdi = "Onaylanacak";
  P().FileName = Dir + "/onay.opt";
  // The image exists only in memory. FileName names a file that was not written, which the last
  // check relies on.
  P().StoredFile = std::make_unique<TMemoryStream>(ImageForApproval(P()));
  // Leaves the starting mode, so that the return to 0 after the reload can be seen.
  View->SetViewMode(1);
  TOxProje* before = View->Proje.get();

  QString result;
  View->ApplyApprovalSignature("kart", result);
  EXPECT_FALSE(result.isEmpty());
  EXPECT_NE(View->Proje.get(), before);
  EXPECT_EQ(P().ProjeAdi, "Onaylanacak");
  EXPECT_EQ(P().ApprovalSignature, "SIG-kart-Onaylayan");
  EXPECT_EQ(P().FileName, Dir + "/onay.opt");
  ASSERT_NE(P().StoredFile, nullptr);  // the image stays with the new project
  // The result is the signed image as upper-case hex digits, the same bytes that the new project
  // keeps.
  EXPECT_EQ(QString::fromLatin1(P().StoredFile->Bytes().toHex().toUpper()), result);
  EXPECT_EQ(View->ViewMode, 0);
  EXPECT_FALSE(P().IsModified());
  EXPECT_FALSE(QFileInfo::exists(Dir + "/onay.opt"));  // nothing written to the project's file
}

TEST_F(ViewDocumentTest, CheckCommands)
{
  FakeNetwork* net = dynamic_cast<FakeNetwork*>(P().PipeFigure());
  ASSERT_NE(net, nullptr);
  // Makes the fake network report loose segments, which leads to the question answered next.
  net->Loose = true;
  Ui.QueueAnswer(uaOK);  // delete the loose segments
  View->CheckProject();
  EXPECT_EQ(net->LooseDeletions, 1);
  EXPECT_EQ(Ui.Calls().at(0).Text, U("Tesisatınızda yükle sonlandırılmamış tek parça hat(lar) var.Bunları sileyim mi?"));
  EXPECT_EQ(P().ReportRes(), 2);
  // The old report window is cleared before the new one is shown.
  EXPECT_EQ(Shell.Log, QStringList({"clear window", "report 2"}));
  EXPECT_EQ(Report.Clears, 1);

  // Findings show the report even when not asked to.
  Shell.Log.clear();
  // The argument asks for no report, yet level 2 shows it.
  View->RunChecks(false);
  EXPECT_EQ(Shell.Log, QStringList({"clear window", "report 2"}));

  // Before printing: errors ask; No stops and shows the report.
  const struct {
    // The return value means stop, not go on: No gives true and Yes gives false.
    TUiAnswer Answer;
    bool Stop;
  } prints[] = {{uaNo, true}, {uaYes, false}};
  for (const auto& c : prints) {
    SCOPED_TRACE(c.Answer);
    Shell.Log.clear();
    Ui.ClearCalls();
    Ui.QueueAnswer(c.Answer);
    EXPECT_EQ(View->CheckBeforePrint(), c.Stop);
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Text, U("Projenizde hatalar var. Yine de devam etmek istiyor musunuz?"));
    EXPECT_EQ(P().ReportRes(), 2);
    // Neither answer clears the window here, unlike the check command; after Yes the shell is not
    // called at all.
    EXPECT_EQ(Shell.Log, c.Stop ? QStringList({"report 2"}) : QStringList());
  }
}
}  // namespace
