// The start's decisions: what opens and whether the splash shows, the last
// autosave, the settings read at start and written at the end, the hint
// rule, the frame colours, and the guards that keep a failing step or a
// start-up message from stopping the start.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <cmath>

#include "TestEnv.h"
#include "app/Startup.h"
#include "cad/control/TVectrune.h"
#include "platform/Settings.h"
#include "project/OXException.h"
#include "project/OxConstants.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {

// The program settings key, OxSettings and ProgramSettings are shared by the whole process, so
// they are reset on both sides of each test. Tests may change them freely, and neither a leftover
// value nor the order of the tests affects a result.
class StartupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Settings::DeleteKey(ProgramSettingsKey);
    OxSettings::Global().ResetToDefaults();
    ProgramSettings::Reset();
  }
  void TearDown() override
  {
    Settings::DeleteKey(ProgramSettingsKey);
    OxSettings::Global().ResetToDefaults();
    ProgramSettings::Reset();
  }
  // Writes a one-byte file whose modification time lies AgeSeconds in the past, so tests can order
  // files by age without waiting.
  QString WriteFile(const QString& Name, int32_t AgeSeconds)
  {
    const QString path = TestEnv::Root() + QStringLiteral("/") + Name;
    QFile file(path);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning QString cannot do.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the disk before the time is set; a later write of the buffer would move
    // the modification time back to now.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-AgeSeconds), QFileDevice::FileModificationTime);
    return path;
  }
};

}  // namespace

TEST_F(StartupTest, PlanFromTheCommandLineAndTheLastAutosave)
{
  const QSet<QString> existing = {QStringLiteral("/p/ev.opt"), QStringLiteral("/a/auto.opt")};
  // The plan asks this lookup and not the disk, so the paths need not exist.
  const auto exists = [&existing](const QString& Path) { return existing.contains(Path); };
  struct Case {
    const char* Name;
    QStringList Arguments;
    QString Autosave;
    bool Splash;
    QString Opens;
    int32_t Refused;
  };
  const QString autosave = QStringLiteral("/a/auto.opt");
  const QString approvalDefault = OxSettings::Global().OnayUrl;
  // The splash shows when there are no arguments at all; a single switch already suppresses it.
  // The autosave is a fallback for a start that names no file. A named file that is missing opens
  // nothing, and the autosave is not put in its place.
  const Case cases[] = {
      {"existing path", {"ornavex", "/p/ev.opt"}, autosave, false, "/p/ev.opt", 0},
      {"missing path, autosave left alone", {"ornavex", "/p/yok.opt"}, autosave, false, "", 0},
      {"only a switch", {"ornavex", "-MURL", "https://panel.example"}, autosave, false, autosave, 0},
      {"no arguments", {"ornavex"}, autosave, true, autosave, 0},
      {"no arguments, autosave gone", {"ornavex"}, "/a/gone.opt", true, "", 0},
      {"no arguments, no autosave", {"ornavex"}, "", true, "", 0},
      {"refused values", {"ornavex", "-OURL", "http://evil.example", "-APIN", "../x", "/p/ev.opt"}, "", false,
       "/p/ev.opt", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // An accepted switch changes the global settings, so each case starts again from the defaults.
    OxSettings::Global().ResetToDefaults();
    const TStartupPlan plan = MakeStartupPlan(c.Arguments, c.Autosave, exists);
    EXPECT_EQ(plan.ShowSplash, c.Splash);
    EXPECT_EQ(plan.FileToOpen, c.Opens);
    // Refused values are counted and do not end the parsing: in the last case two are refused and
    // the path after them still opens.
    EXPECT_EQ(plan.Refused.size(), c.Refused);
  }
  // A refused value leaves its setting; an accepted one takes it.
  EXPECT_EQ(OxSettings::Global().OnayUrl, approvalDefault);
  MakeStartupPlan({"ornavex", "-MURL", "https://panel.example"}, QString(), exists);
  EXPECT_EQ(OxSettings::Global().WebPanelUrl, QStringLiteral("https://panel.example"));
}

TEST_F(StartupTest, LastAutosaveIsTheNewestFileThatStillExists)
{
  // The fixture does not clear this key, so the test empties it before use and again at the end.
  const QString& key = TOxProjeView::SavedDocsKey;
  Settings::DeleteKey(key);
  EXPECT_TRUE(ReadLastSavedDoc().isEmpty());

  // Ages are 10 minutes, 1 minute and 100 minutes, so the expected order is newest, older, oldest.
  const QString older = WriteFile(QStringLiteral("older.opt"), 600);
  const QString newest = WriteFile(QStringLiteral("newest.opt"), 60);
  const QString oldest = WriteFile(QStringLiteral("oldest.opt"), 6000);
  const QString gone = TestEnv::Root() + QStringLiteral("/gone.opt");
  // The value names deliberately disagree with the ages: the newest file has the lowest number and
  // the missing one the highest. The result can therefore come from the file times alone. The
  // missing file and the empty path are passed over.
  Settings::WriteString(key, QStringLiteral("17"), older);
  Settings::WriteString(key, QStringLiteral("3"), newest);
  Settings::WriteString(key, QStringLiteral("99"), gone);
  Settings::WriteString(key, QStringLiteral("5"), oldest);
  Settings::WriteString(key, QStringLiteral("8"), QString());
  EXPECT_EQ(ReadLastSavedDoc(), newest);

  // With its file deleted the entry stays in the settings but no longer counts, so the
  // 10-minute-old file is next.
  QFile::remove(newest);
  EXPECT_EQ(ReadLastSavedDoc(), older);
  Settings::DeleteKey(key);
  for (const QString& f : {older, oldest})
    QFile::remove(f);
}

TEST_F(StartupTest, SettingsReadAtStartAndWrittenAtTheEnd)
{
  // ShowProOnNew is read only when present and written back.
  bool show = true;
  // Nothing is stored yet, so the caller's true has to survive the read.
  ReadShowProOnNew(show);
  EXPECT_TRUE(show);
  WriteShowProOnNew(false);
  ReadShowProOnNew(show);
  EXPECT_FALSE(show);
  WriteShowProOnNew(true);
  ReadShowProOnNew(show);
  EXPECT_TRUE(show);
  EXPECT_EQ(Settings::ReadInteger(ProgramSettingsKey, QStringLiteral("ShowProOnNew")), 1);

  // A missing firm name leaves the name as it was.
  QString firm;
  // The variable goes in empty and must come out empty; the stored name replaces it once there is
  // one.
  ReadFirmName(firm);
  EXPECT_TRUE(firm.isEmpty());
  Settings::WriteString(FirmSettingsKey, QStringLiteral("ad"), QStringLiteral("Işık Tesisat"));
  ReadFirmName(firm);
  EXPECT_EQ(firm, QStringLiteral("Işık Tesisat"));

  // The length scale and a default wall of 20 cm at that scale.
  struct Case {
    const char* Stored;
    double Scale;
    double Wall;
  };
  // The wall is 20 / (scale * 0.1): 50 gives 4, 100 gives 2, 12.5 gives 16. A decimal comma is
  // accepted. A missing, zero, negative or unreadable scale falls back to 50, which also keeps the
  // division away from zero.
  const Case cases[] = {{nullptr, 50.0, 4.0}, {"100", 100.0, 2.0}, {"12,5", 12.5, 16.0},
                        {"0", 50.0, 4.0},    {"-3", 50.0, 4.0},    {"abc", 50.0, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "missing");
    ProgramSettings::Reset();
    // A value that no case expects, so a fallback to 50 proves that the scale was written and not
    // just left alone.
    ProgramSettings::Global().LengthScale = 7.0;
    if (c.Stored)
      Settings::WriteString(ProgramSettingsKey, QStringLiteral("LengthScale"), QString::fromUtf8(c.Stored));
    else
      Settings::DeleteValue(ProgramSettingsKey, QStringLiteral("LengthScale"));
    FillProgramSettings();
    EXPECT_DOUBLE_EQ(ProgramSettings::Global().LengthScale, c.Scale);
    EXPECT_DOUBLE_EQ(ProgramSettings::Global().DefaultWallThickness, c.Wall);
    // The reverse calculation: 12.5 * 16 * 0.1 is 20 cm again. Rounding absorbs any floating-point
    // error.
    EXPECT_EQ(std::lround(c.Scale * ProgramSettings::Global().DefaultWallThickness * 0.1), 20);
  }
}

TEST(StartupRules, FaxHintStaysLongerOthersKeepTheDefault)
{
  QCheckBox fax;
  fax.setObjectName(QStringLiteral("cbFax"));
  QCheckBox other;
  other.setObjectName(QStringLiteral("cbMail"));
  // Has the fax box's name but is no check box, so the name alone must not earn the longer time.
  QLabel label;
  label.setObjectName(QStringLiteral("cbFax"));
  // 30000 ms, whatever default is passed in. The other widgets get their default back unchanged,
  // be it -1 or 2500.
  EXPECT_EQ(HintHideTime(&fax, -1), 30000);
  EXPECT_EQ(HintHideTime(&other, -1), -1);
  EXPECT_EQ(HintHideTime(&label, 2500), 2500);
  // A hint may come without a widget; null is accepted and keeps the default.
  EXPECT_EQ(HintHideTime(nullptr, 2500), 2500);
}

TEST(StartupRules, FrameColoursShiftEachChannelByTwentyWithinRange)
{
  struct Case {
    QColor Face, Caption, Tab;
  };
  // The caption is 20 lighter and the selected tab 20 darker, each channel on its own. The values
  // sit around the limits: 235 reaches 255 exactly and 236 is cut to it, while 20 reaches 0
  // exactly and 19 is cut to it.
  const Case cases[] = {
      {QColor(100, 150, 200), QColor(120, 170, 220), QColor(80, 130, 180)},
      {QColor(240, 236, 235), QColor(255, 255, 255), QColor(220, 216, 215)},
      {QColor(19, 20, 250), QColor(39, 40, 255), QColor(0, 0, 230)},
      {QColor(0, 255, 0), QColor(20, 255, 20), QColor(0, 235, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Face.name().toStdString());
    const TFrameColours colours = FrameColours(c.Face);
    EXPECT_EQ(colours.Caption, c.Caption);
    EXPECT_EQ(colours.SelectedTab, c.Tab);
  }
}

TEST(StartupRules, AFailingStepIsNotedAndTheNextRuns)
{
  TStartupSteps steps;
  QStringList ran;
  // Run carries out its step at once, so the order of the calls is the order of the start.
  steps.Run("first", [&] { ran << "first"; });
  steps.Run("product", [&] { throw OXException(QStringLiteral("Dosya okunamadı")); });
  steps.Run("library", [&] { throw std::runtime_error("bad_alloc"); });
  steps.Run("last", [&] { ran << "last"; });
  EXPECT_EQ(ran, QStringList({"first", "last"}));
  // Each note is the step's name, a colon and the exception's own text, for product exceptions and
  // standard ones alike.
  EXPECT_EQ(steps.Failures(), QStringList({"product: Dosya okunamadı", "library: bad_alloc"}));
}

TEST(StartupRules, MessagesDuringTheStartWaitQuestionsDoNot)
{
  TScriptedUi ui;
  // The UI that was installed before is kept and put back at the end, as this test installs its
  // own by hand.
  TUi* before = TUi::Install(&ui);
  {
    // Constructing it makes it the current UI and leaves ui behind it as the one that gets the
    // questions.
    TDeferredMessagesUi deferred;
    EXPECT_EQ(&TUi::Current(), &deferred);
    // A box with just an OK button has one possible answer, so it can be given at once and the
    // text kept for later.
    EXPECT_EQ(TUi::Current().MessageBox("Dosya bozuk", "Hata", ubOK, icError), uaOK);
    TUi::Current().ShowMessageDialog("-OURL reddedildi", "Hata Mesajı");
    // Queued for the question alone. Had the OK box above reached ui, there would be more than one
    // call in the count below.
    ui.QueueAnswer(uaNo);
    EXPECT_EQ(TUi::Current().MessageBox("Kaydedilsin mi?", "Soru", ubYesNoCancel, icQuestion), uaNo);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Kaydedilsin mi?"));

    // Uninstall comes before Replay, so that the kept messages go to the real UI, which is current
    // again by then.
    deferred.Uninstall();
    EXPECT_EQ(&TUi::Current(), &ui);
    deferred.Replay();
    // The question was shown first, during the start, so it is call 0. The two kept messages
    // follow in the order they were raised, each still as its own kind of dialog.
    ASSERT_EQ(ui.Calls().size(), 3u);
    EXPECT_EQ(ui.Calls()[1].Kind, TScriptedUi::ckMessageBox);
    EXPECT_EQ(ui.Calls()[1].Text, QStringLiteral("Dosya bozuk"));
    EXPECT_EQ(ui.Calls()[2].Kind, TScriptedUi::ckMessageDialog);
    EXPECT_EQ(ui.Calls()[2].Text, QStringLiteral("-OURL reddedildi"));
    // Replaying empties the store, so a second call shows nothing twice.
    deferred.Replay();
    EXPECT_EQ(ui.Calls().size(), 3u);
  }
  // Leaving the scope after an explicit Uninstall must not change the current UI again.
  EXPECT_EQ(&TUi::Current(), &ui);
  TUi::Install(before);
}

TEST(StartupDrops, OneExistingProjectFileOpensOtherDropsDoNothing)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  const QString dir = TestEnv::Root() + QStringLiteral("/drops");
  QDir().mkpath(dir);
  // Declared before the view, which is built on it, so that it is destroyed after the view.
  TVectrune cad;
  cad.SetAutoRepaint(false);
  TOxProjeView view(&cad);
  // This name goes into the file on disk; the project left open gets another one below. The name
  // therefore tells which of the two is loaded.
  view.Proje->ProjeAdi = QStringLiteral("Bırakılan");
  const QString project = dir + QStringLiteral("/birakilan.opt");
  view.Proje->SaveToFile(project, true);
  const QString text = dir + QStringLiteral("/not.txt");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bir proje değil");
  }
  ASSERT_TRUE(view.NewProject());
  view.Proje->ProjeAdi = QStringLiteral("Açık");
  // Makes the renamed project count as saved. Otherwise the drop of the text file would meet
  // unsaved changes and ask about them.
  view.Proje->StoreSavedState();

  int asked = 0;
  // The document is handed over as a function and fetched on demand; the counter shows whether a
  // drop got that far.
  const auto document = [&] {
    ++asked;
    return &view;
  };
  struct Case {
    const char* Name;
    QStringList Files;
    bool Opens;
    int Asked;
    size_t Messages;
  };
  // Wrong counts and missing files are turned away silently, before the document is asked for. The
  // text file does exist, so it gets as far as loading and fails there with one message.
  const Case refusals[] = {
      {"two files", {project, project}, false, 0, 0},
      {"missing file", {dir + QStringLiteral("/yok.opt")}, false, 0, 0},
      {"no file", {}, false, 0, 0},
      {"not a project", {text}, false, 1, 1},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.Name);
    asked = 0;
    ui.ClearCalls();
    TOxProje* before = view.Proje.get();
    EXPECT_EQ(OpenDroppedProject(c.Files, document), c.Opens);
    EXPECT_EQ(asked, c.Asked);
    EXPECT_EQ(ui.Calls().size(), c.Messages);
    // The same object, not just the same name: a failed load must leave the open project in place.
    EXPECT_EQ(view.Proje.get(), before);
    EXPECT_EQ(view.Proje->ProjeAdi, QStringLiteral("Açık"));
  }
  // Relies on the text file being the last case, as the calls are cleared at the start of each
  // one.
  EXPECT_EQ(ui.Calls().back().Icon, icError);

  // With unsaved changes: one question; Cancel ends the drop.
  view.Proje->ProjeAdi = QStringLiteral("Değişti");
  ASSERT_TRUE(view.Proje->IsModified());
  ui.ClearCalls();
  ui.QueueAnswer(uaCancel);
  // The question comes before loading, so Cancel leaves the changed project as it is, with the new
  // name still unsaved.
  EXPECT_FALSE(OpenDroppedProject({project}, document));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Buttons, ubYesNoCancel);
  EXPECT_EQ(view.Proje->ProjeAdi, QStringLiteral("Değişti"));

  ui.ClearCalls();
  ui.QueueAnswer(uaNo);
  // Answering No gives up the changes and goes on to open the file; no further dialog follows, so
  // the question stays the one call.
  EXPECT_TRUE(OpenDroppedProject({project}, document));
  EXPECT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(view.Proje->ProjeAdi, QStringLiteral("Bırakılan"));
  EXPECT_EQ(view.Proje->FileName, project);
}
