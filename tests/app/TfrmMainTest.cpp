// The main window: the frame of actions, the document events, the command
// state in every document state, closing, and failing commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <stdexcept>

#include "TestEnv.h"
#include "app/MainActions.h"
#include "app/TCheckReport.h"
#include "app/TfrmReport.h"
#include "app/TfrmDocument.h"
#include "app/TfrmMain.h"
#include "cad/control/TVectrune.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "project/OxRecentList.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {

// Destroys the objects handed to deleteLater and then runs the other pending events. The explicit
// DeferredDelete call is needed because processEvents alone, outside an event loop, leaves those
// deletions waiting. Three rounds are made, since handling one event can post another deletion or
// event for the next round.
void DrainEvents()
{
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

/// A main window with its document, scripted dialogs.
struct TMainFixture : ::testing::Test {
  // Order matters: members are built from top to bottom and destroyed in reverse, so UseUi has put
  // the scripted dialogs in place before Main exists and keeps them there until Main is gone.
  TScriptedUi Ui;
  TScopedUi UseUi{Ui};
  TfrmMain Main;
  void SetUp() override
  {
    // The recent list lives outside the window and outlasts a test. Entries left by an earlier
    // test would upset the checks that expect exactly none or one recent action.
    RecentProjects().clear();
    Main.EnsureDocument();
    // Proje() dereferences the view without a check. A fatal failure in SetUp keeps the test body
    // from running, so no test starts with a null view.
    ASSERT_NE(Main.ActiveView(), nullptr);
  }
  // Looks the project up through the active view on each call, so after a new or reopened document
  // it gives that document's project. It must not be called once the document is closed.
  TOxProje& Proje() { return *Main.ActiveView()->Proje; }
  /// Closes the document window; Answer answers the unsaved-changes question.
  bool CloseDocument(TUiAnswer Answer)
  {
    // The changed name makes the project differ from its saved state, which is what brings up the
    // question. The answer must be queued before close(), because the question is asked while
    // close() is still running.
    Proje().ProjeAdi = QStringLiteral("değişti");
    Ui.QueueAnswer(Answer);
    const bool closed = Main.close();
    // Closing may leave the document's deletion to the event loop; draining lets the caller check
    // the cleared references right away.
    DrainEvents();
    return closed;
  }
};

/// Every action state a test compares: enabled, visible, checked.
std::map<QString, std::tuple<bool, bool, bool>> ActionStates(const TfrmMain& Main)
{
  std::map<QString, std::tuple<bool, bool, bool>> states;
  for (const TMainActionDef& def : MainActionTable()) {
    QAction* a = Main.Action(QString::fromUtf8(def.Name));
    states[a->objectName()] = {a->isEnabled(), a->isVisible(), a->isChecked()};
  }
  return states;
}

/// No placeholder may be enabled, whatever the state.
void ExpectNoPlaceholderEnabled(const TfrmMain& Main, const char* State)
{
  SCOPED_TRACE(State);
  for (const TMainActionDef& def : MainActionTable()) {
    const QString name = QString::fromUtf8(def.Name);
    // Wired actions change with the document and the view mode, so the tests check them
    // separately; only the others must stay disabled and carry the placeholder hint in every
    // state.
    if (Main.IsWired(name))
      continue;
    EXPECT_FALSE(Main.Action(name)->isEnabled()) << def.Name;
    EXPECT_EQ(Main.Action(name)->toolTip(), PlaceholderHint()) << def.Name;
  }
}

}  // namespace

TEST(TfrmMainTest, TheFrameHoldsEveryActionWithItsTexts)
{
  TfrmMain main;
  QStringList titles;
  for (QAction* menu : main.menuBar()->actions())
    titles << menu->text();
  EXPECT_EQ(titles, QStringList({"Dosya", "Proje", "Düzenle", "Araçlar", "Ekle", "Hesap", "Görünüm", "Ayarlar",
                                 "Yardım"}));
  for (const TMainActionDef& def : MainActionTable()) {
    SCOPED_TRACE(def.Name);
    QAction* a = main.Action(QString::fromUtf8(def.Name));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromUtf8(def.Caption));
    if (def.Shortcut) {
      EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(def.Shortcut)));
    }
    // Only an action with a menu that is not flagged mafMenuHidden must be found in that menu; a
    // flagged one is left unchecked.
    if (def.Menu && !(def.Flags & mafMenuHidden)) {
      EXPECT_TRUE(main.Menu(QString::fromUtf8(def.Menu))->actions().contains(a));
    }
    // A wired action's tooltip is its hint, or its caption when the table gives no hint. Unwired
    // actions show the placeholder hint instead, which ExpectNoPlaceholderEnabled compares.
    if (main.IsWired(a->objectName())) {
      EXPECT_EQ(a->toolTip(), QString::fromUtf8(def.Hint ? def.Hint : def.Caption));
    }
  }
  // Buttons stand in their strip's order.
  for (const char* bar : {"tbTop", "tbEditing"}) {
    QStringList names;
    for (QAction* a : main.ToolBar(QLatin1String(bar))->actions())
      names << a->objectName();
    QStringList layout;
    for (const QString& n : BarLayout(QLatin1String(bar)))
      layout << n;
    EXPECT_EQ(names, layout) << bar;
  }
  // Menu, hint and shortcut samples, typos as the program has them.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Shortcut;
  } samples[] = {{"tbCopy", "Kopyala", "Kopyele", "Ctrl+C"},
                 {"mnuSil", "Sil", nullptr, "Del"},
                 {"sbZoomOut", "-", "Uzakaş", nullptr},
                 {"mnuAnaliz", "Tesisatı Analiz Et", nullptr, "Ctrl+R"},
                 {"mnuHatIsoGizle", "Izometride Tümünü Gizle", nullptr, nullptr}};
  for (const auto& s : samples) {
    const TMainActionDef* def = FindMainAction(QLatin1String(s.Name));
    ASSERT_NE(def, nullptr) << s.Name;
    EXPECT_STREQ(def->Caption, s.Caption);
    // A null in a sample means that the field is not compared, not that the table leaves it empty.
    if (s.Hint) {
      EXPECT_STREQ(def->Hint, s.Hint);
    }
    if (s.Shortcut) {
      EXPECT_STREQ(def->Shortcut, s.Shortcut);
    }
  }
  QStringList tabs;
  for (int i = 0; i < main.ViewTabs()->count(); ++i)
    tabs << main.ViewTabs()->tabText(i);
  EXPECT_EQ(tabs, QStringList({"MİMARİ", "TESİSAT", "PROJE"}));
  // The approval strip and list are hidden; the hidden drawing exists.
  EXPECT_TRUE(main.findChild<QWidget*>(QStringLiteral("pnWeb"))->isHidden());
  // The window is never shown in this test, so isVisible() would be false for each child in it;
  // isHidden() tells a strip hidden on purpose from one that merely waits for its window.
  EXPECT_TRUE(main.findChild<QWidget*>(QStringLiteral("pnList"))->isHidden());
  ASSERT_NE(main.HiddenDrawing(), nullptr);
  EXPECT_TRUE(main.HiddenDrawing()->isHidden());
  ExpectNoPlaceholderEnabled(main, "no document");
}

TEST_F(TMainFixture, CommandStateFollowsTheDocumentAndTheViewMode)
{
  // The wired commands a document enables in the plan view.
  const char* const wired[] = {"tbNew",   "tbOpen",   "tbSave",        "mnuSaveAs",       "mnuKapat",
                               "tbUndo",  "mnuRedo",  "tbCopy",        "tbPaste",         "mnuSil",
                               "tbSil",   "tbKontrol", "mnuMimariPlan", "mnuTesisatPlani", "mnuProjeGorunum",
                               "mnuDetayPenceresi", "sbZoomIn", "sbZoomOut", "sbActualSize", "sbFitToWindow",
                               "stBar", "tbSelect", "tbMove", "tbZoom", "tbDZoom"};
  for (const char* name : wired)
    EXPECT_TRUE(Main.Action(QLatin1String(name))->isEnabled()) << name;
  EXPECT_TRUE(Main.ViewTabs()->isEnabled());
  ExpectNoPlaceholderEnabled(Main, "document, plan view");

  // Which tool buttons each view mode allows (when their tool exists).
  const struct {
    int Mode;
    // A button in neither list is simply not asserted for that mode: mode 1, for example, says
    // nothing about tbHat, whose state is fixed only for modes 0 and 2.
    std::vector<const char*> On, Off;
  } modes[] = {{0, {"tbSelect", "tbMove"}, {"tbHat", "tbHatMove"}},
               {1, {"tbHatMove"}, {"tbRoom", "tbWall", "tbRow", "tbMirror"}},
               {2, {"tbSelect"}, {"tbHat", "tbHatMove", "tbRoom", "tbWall", "tbRow", "tbMirror", "tbVertex", "tbLine"}}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.Mode);
    // Tab index and ViewMode use the same numbers. The first pass selects tab 0, which is already
    // current, so it sends no change signal and tests the starting state; passes 1 and 2 go
    // through the window's handler.
    Main.ViewTabs()->setCurrentIndex(m.Mode);
    ASSERT_EQ(Main.ActiveView()->ViewMode, m.Mode);
    for (const char* name : m.On)
      EXPECT_TRUE(Main.Action(QLatin1String(name))->isEnabled()) << name;
    for (const char* name : m.Off)
      EXPECT_FALSE(Main.Action(QLatin1String(name))->isEnabled()) << name;
    ExpectNoPlaceholderEnabled(Main, "document, view mode");
  }

  // A storey hidden in an addition project allows only the installation
  // view: the refused tab is not taken and the view keeps its mode.
  Main.ViewTabs()->setCurrentIndex(1);
  // Tab 1 was taken while the storey was still shown, so a refusal has an allowed tab to fall back
  // to. The loop above ended on tab 2, which is itself one of the refused ones.
  Proje().AdditionProject = 1;
  ASSERT_NE(Proje().ActiveKat, nullptr);
  Proje().ActiveKat->ShownInProject = 0;
  for (int refused : {0, 2}) {
    Main.ViewTabs()->setCurrentIndex(refused);
    EXPECT_EQ(Main.ViewTabs()->currentIndex(), 1) << refused;
    EXPECT_EQ(Main.ActiveView()->ViewMode, 1) << refused;
  }
}

TEST_F(TMainFixture, DocumentEvents)
{
  TfrmDocument* doc = Main.ActiveDoc();
  Main.SetSidePanelExpanded(true);
  const auto before = ActionStates(Main);
  const QString status = Main.StatusPanel(4);
  // Events the main window lets pass change nothing.
  for (uint32_t event : {15u, 19u, 22u, 2u, 99u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(event);
    const QString text = QStringLiteral("yok sayılır");
    Main.DocumentEvent(doc, event, &text);
    EXPECT_EQ(ActionStates(Main), before);
    EXPECT_EQ(Main.StatusPanel(4), status);
    EXPECT_EQ(Main.ViewTabs()->currentIndex(), 0);
    EXPECT_TRUE(Ui.Calls().empty());
  }

  // 20: the status text; 18: the tab follows the view without a rebuild.
  const QString text = QStringLiteral("Hat seçildi");
  Main.DocumentEvent(doc, deStatusText, &text);
  EXPECT_EQ(Main.StatusPanel(4), text);
  // The tab's change handler stays out: it would refuse this tab (a hidden
  // storey of an addition project) and rebuild the view.
  Proje().AdditionProject = 1;
  Proje().ActiveKat->ShownInProject = 0;
  // Set directly on the view, so the tab bar still stands at 0 and the event has to move it to 2.
  Main.ActiveView()->ViewMode = 2;
  Main.DocumentEvent(doc, deViewModeChanged, nullptr);
  EXPECT_EQ(Main.ViewTabs()->currentIndex(), 2);
  EXPECT_EQ(Main.ActiveView()->ViewMode, 2);
  EXPECT_FALSE(Main.Action(QStringLiteral("tbHat"))->isEnabled());

  // 17: a saved project with a file joins the recent items; without a file nothing.
  Main.DocumentEvent(doc, deSaved, nullptr);
  EXPECT_TRUE(Main.RecentActions().isEmpty());
  const QString file = QDir(TestEnv::Root()).filePath(QStringLiteral("kayit.opt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Proje().FileName = file;
  Main.DocumentEvent(doc, deSaved, nullptr);
  ASSERT_EQ(Main.RecentActions().size(), 1);
  EXPECT_EQ(Main.RecentActions()[0]->toolTip(), file);
  // 1: the open dialog (cancelled here).
  Main.DocumentEvent(doc, deOpenRequest, nullptr);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);
  EXPECT_EQ(Ui.Calls()[0].Caption, QStringLiteral("Proje Aç"));
}

// Walks through all four combinations of the two project flags. AdditionEnabled counts only in an
// addition project: 0/1 shows the same menus as 0/0, while 1/1 adds the live items and takes the
// two column commands away again.
TEST_F(TMainFixture, MenusByProjectType)
{
  const struct {
    uint8_t Addition, Live;
    bool LiveItems, Box, Column;
  } cases[] = {{0, 0, false, false, false}, {0, 1, false, false, false}, {1, 0, false, true, true},
               {1, 1, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Addition) << int(c.Live));
    Proje().AdditionProject = c.Addition;
    Proje().AdditionEnabled = c.Live;
    Main.DocumentEvent(Main.ActiveDoc(), deProjectChanged, nullptr);
    EXPECT_EQ(Main.Action(QStringLiteral("mnuCanliHatBaslat"))->isVisible(), c.LiveItems);
    // A menu is shown or hidden as an entry through its menuAction(); QMenu's own isVisible()
    // would only tell whether it is open.
    EXPECT_EQ(Main.Menu(QStringLiteral("Proje/Canlı Hat Servis Basıncı"))->menuAction()->isVisible(), c.LiveItems);
    EXPECT_EQ(Main.Action(QStringLiteral("mnuKutuEkle"))->isVisible(), c.Box);
    EXPECT_EQ(Main.Action(QStringLiteral("mnuKolonDikmesi"))->isVisible(), c.Column);
    EXPECT_EQ(Main.Action(QStringLiteral("mnuKolonSistemi"))->isVisible(), c.Column);
  }
}

// StatusBar() sets panel 4 to its text and refreshes panels 0 to 3 from the snap switch and the
// project. Of the heating types tried, only 1 reads MERKEZİ: 0 and 2 both give BİREYSEL.
TEST_F(TMainFixture, StatusBarPanels)
{
  const struct {
    bool Snap;
    uint8_t Addition, Heating, Detached;
    const char* Panels[4];
  } cases[] = {{true, 0, 0, 0, {"SNAP ON", "KOLON", "BİREYSEL", ""}},
               {false, 1, 1, 1, {"SNAP OFF", "İLAVE", "MERKEZİ", "MÜSTAKİL"}},
               {false, 0, 2, 0, {"SNAP OFF", "KOLON", "BİREYSEL", ""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Panels[0]);
    Main.ActiveCad()->SetSnapToNearPoint(c.Snap);
    Proje().AdditionProject = c.Addition;
    Proje().HeatingType = c.Heating;
    Proje().Mustakil = c.Detached;
    Main.StatusBar(QStringLiteral("metin"));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Main.StatusPanel(i), QString::fromUtf8(c.Panels[i])) << i;
    EXPECT_EQ(Main.StatusPanel(4), QStringLiteral("metin"));
  }
}

// The array position is the view's ToolKind. Kinds 12 and 13 have no button of their own and share
// those of 1 and 0; a number outside 0 to 13 presses tbSelect.
TEST_F(TMainFixture, SyncToolButtonPressesTheButtonOfTheViewsTool)
{
  const char* const buttons[14] = {"tbSelect", "tbHat",  "tbRoom",    "tbWall", "tbRow",   "tbMove", "tbMirror",
                                   "tbVertex", "tbLine", "tbHatMove", "tbZoom", "tbDZoom", "tbHat",  "tbSelect"};
  for (int32_t tool = 0; tool < 14; ++tool) {
    SCOPED_TRACE(tool);
    Main.ActiveView()->ToolKind = tool;
    Main.SyncToolButton();
    EXPECT_TRUE(Main.Action(QLatin1String(buttons[tool]))->isChecked());
  }
  for (int32_t tool : {-1, 14, 1000}) {
    Main.ActiveView()->ToolKind = tool;
    Main.SyncToolButton();
    EXPECT_TRUE(Main.Action(QStringLiteral("tbSelect"))->isChecked()) << tool;
  }
}

TEST_F(TMainFixture, ClosingRunsTheDocumentsCloseQuery)
{
  TOxProje* proje = &Proje();
  // Cancel keeps the window, its document and the project.
  EXPECT_FALSE(CloseDocument(uaCancel));
  ASSERT_NE(Main.Document(), nullptr);
  EXPECT_EQ(&Proje(), proje);
  EXPECT_EQ(Ui.Calls().back().Kind, TScriptedUi::ckMessageBox);
  // No: the document goes; references are cleared, the toolbars show the
  // state of no document.
  Main.SetSidePanelExpanded(true);
  EXPECT_TRUE(CloseDocument(uaNo));
  EXPECT_EQ(Main.Document(), nullptr);
  EXPECT_EQ(Main.ActiveDoc(), nullptr);
  EXPECT_EQ(Main.ActiveView(), nullptr);
  EXPECT_EQ(Main.ActiveCad(), nullptr);
  for (QAction* a : Main.ToolBar(QStringLiteral("tbTop"))->actions())
    EXPECT_EQ(a->isEnabled(), a->objectName() == "tbNew" || a->objectName() == "tbOpen") << a->objectName().toStdString();
  for (QAction* a : Main.ToolBar(QStringLiteral("tbEditing"))->actions())
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_FALSE(Main.ViewTabs()->isEnabled());
  // The panel was expanded just before closing, so this shows that the close collapsed it.
  EXPECT_FALSE(Main.SidePanelExpanded());
  ExpectNoPlaceholderEnabled(Main, "after close");
  // Commands and late events find no document and do nothing.
  Ui.ClearCalls();
  for (const char* name : {"tbSave", "tbUndo", "mnuRedo", "tbCopy", "tbPaste", "tbSil", "sbZoomIn", "tbKontrol"})
    Main.Action(QLatin1String(name))->trigger();
  const QString text = QStringLiteral("geç");
  for (uint32_t event : {0u, 14u, 17u, 18u, 20u})
    Main.DocumentEvent(nullptr, event, &text);
  Main.DocumentClosed();
  DrainEvents();
  EXPECT_TRUE(Ui.Calls().empty());
  // A new document brings the commands back.
  Main.Action(QStringLiteral("tbNew"))->trigger();
  ASSERT_NE(Main.ActiveView(), nullptr);
  EXPECT_TRUE(Main.Action(QStringLiteral("tbUndo"))->isEnabled());
}

// Makes the save dialog itself throw, so the exception starts in the middle of a running command,
// and expects the window to turn it into one message box while the project stays as it was.
TEST_F(TMainFixture, AFailingCommandShowsOneErrorAndCostsNothing)
{
  // The save dialog of a new project fails in three ways.
  class TFailingUi : public TScriptedUi {
  public:
    // Must be set before the dialog is asked for: calling an empty std::function would throw
    // std::bad_function_call and count as a standard error.
    std::function<void()> Fail;
    QString SaveFileName(const QString&, const QString&, const QString&) override
    {
      Fail();
      return {};
    }
  };
  const struct {
    const char* Name;
    std::function<void()> Fail;
    QString Message;
  } cases[] = {{"product", [] { throw OXException(QStringLiteral("Kayıt reddedildi.")); },
                QStringLiteral("Kayıt reddedildi.")},
               {"standard", [] { throw std::runtime_error("disk dolu"); }, QStringLiteral("disk dolu")},
               {"other", [] { throw 7; }, QStringLiteral("Beklenmeyen bir hata oluştu.")}};
  Proje().ProjeAdi = QStringLiteral("değişti");
  TOxProje* proje = &Proje();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFailingUi failing;
    failing.Fail = c.Fail;
    // Takes the place of the fixture's Ui for one pass; the end of the pass gives it back, which
    // the successful save below relies on.
    TScopedUi useFailing(failing);
    Main.Action(QStringLiteral("tbSave"))->trigger();
    ASSERT_EQ(failing.Calls().size(), 1u);
    EXPECT_EQ(failing.Calls()[0].Kind, TScriptedUi::ckMessageDialog);
    EXPECT_EQ(failing.Calls()[0].Caption, QStringLiteral("Hata Mesajı"));
    EXPECT_EQ(failing.Calls()[0].Text, c.Message);
    EXPECT_EQ(&Proje(), proje);
    EXPECT_TRUE(Proje().FileName.isEmpty());
    EXPECT_TRUE(Proje().IsModified());
  }
  // The next command works: the save, answered with a name, writes the file.
  const QString file = QDir(TestEnv::Root()).filePath(QStringLiteral("sonra.opt"));
  Ui.QueueFileName(file);
  Main.Action(QStringLiteral("tbSave"))->trigger();
  EXPECT_EQ(Proje().FileName, file);
  EXPECT_FALSE(Proje().IsModified());
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(TMainFixture, SidePanelAndCheckReport)
{
  // The caption strip toggles the panel; without a document it stays shut.
  EXPECT_FALSE(Main.SidePanelExpanded());
  Main.SidePanelCaptionClicked();
  EXPECT_TRUE(Main.SidePanelExpanded());
  EXPECT_EQ(Main.SidePanel()->width(), TfrmMain::SidePanelWidth);
  Main.Action(QStringLiteral("stBar"))->trigger();
  EXPECT_FALSE(Main.SidePanelExpanded());
  EXPECT_EQ(Main.SidePanel()->width(), 2);

  // "Kontrol" runs the checks and shows the report of their level.
  TCheckReport report;
  // The installed report is global, while report is a local. The previous one is put back right
  // after the command, before a failed assertion can leave the test with a pointer to a dead
  // object.
  ICheckReport* previous = ICheckReport::Current();
  ICheckReport::Install(&report);
  Main.Action(QStringLiteral("tbKontrol"))->trigger();
  ICheckReport::Install(previous);
  ASSERT_NE(Main.ReportWindow(), nullptr);
  EXPECT_TRUE(Main.ReportWindow()->isVisible());
  EXPECT_EQ(Main.ReportWindow()->ReportLevel(), report.CheckResultLevel());
  delete Main.ReportWindow();
}

TEST_F(TMainFixture, ASavedProjectReopensFromTheRecentItems)
{
  const QString file = QDir(TestEnv::Root()).filePath(QStringLiteral("son.opt"));
  QFile::remove(file);
  Proje().ProjeAdi = QStringLiteral("son proje");
  Ui.QueueFileName(file);
  Main.Action(QStringLiteral("tbSave"))->trigger();
  ASSERT_TRUE(QFile::exists(file));
  ASSERT_EQ(Main.RecentActions().size(), 1);
  EXPECT_EQ(Main.RecentActions()[0]->toolTip(), file);

  Main.Action(QStringLiteral("tbNew"))->trigger();
  EXPECT_TRUE(Proje().FileName.isEmpty());
  // Leaves tab 0 on purpose: the reopened project must bring both the tab and the view mode back
  // to 0, which would prove nothing from tab 0.
  Main.ViewTabs()->setCurrentIndex(1);
  Main.RecentActions()[0]->trigger();
  EXPECT_EQ(Proje().FileName, file);
  EXPECT_EQ(Proje().ProjeAdi, QStringLiteral("son proje"));
  EXPECT_FALSE(Proje().IsModified());
  EXPECT_EQ(Main.ViewTabs()->currentIndex(), 0);
  EXPECT_EQ(Main.ActiveView()->ViewMode, 0);
}

// Presses the key on the MDI area, not on the drawing, so its arrival shows that the window passes
// it on. Exactly one stroke is expected: a second would mean it was delivered twice.
TEST_F(TMainFixture, CtrlF5ReachesTheDrawingsKeyHandler)
{
  Main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
  Main.activateWindow();
  std::vector<std::pair<uint16_t, int32_t>> keys;
  Main.ActiveCad()->OnKeyStrokeVB = [&](TObject*, uint16_t Key, int32_t Shift, bool&) { keys.push_back({Key, Shift}); };
  QTest::keyClick(Main.MdiArea(), Qt::Key_F5, Qt::ControlModifier);
  // The handler refers to the local keys, so it is taken off before an assertion can leave the
  // test.
  Main.ActiveCad()->OnKeyStrokeVB = nullptr;
  ASSERT_EQ(keys.size(), 1u);
  // The handler gets the Windows virtual-key code, 0x74 for F5, not Qt's own key value.
  EXPECT_EQ(keys[0].first, 0x74);
  EXPECT_EQ(keys[0].second, 2);  // the library's Ctrl bit
}
