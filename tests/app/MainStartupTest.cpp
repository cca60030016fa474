// The main window's start run offscreen up to the message loop: the
// start-up project, the recent items and the caption; a damaged start-up
// file told after the window shows over a new project; drops on the window
// and on the drawing; the frame colours following the system's.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTest>

#include "TestEnv.h"
#include "app/Startup.h"
#include "app/TCoolTabSet.h"
#include "app/TfrmDocument.h"
#include "app/TfrmMain.h"
#include "cad/control/TVectrune.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "project/OxRecentList.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {

// Each test starts with the program settings key deleted, an empty recent list and a freshly saved
// project at Fixture. Dialogs go to Ui, which records them, so a test can tell whether a message
// came before or after the show.
class MainStartupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Settings::DeleteKey(ProgramSettingsKey);
    RecentProjects().clear();
    Dir = TestEnv::Root() + QStringLiteral("/start");
    QDir().mkpath(Dir);
    TOxProje project;
    project.ProjeAdi = QStringLiteral("Başlangıç");
    Fixture = Dir + QStringLiteral("/baslangic.opt");
    project.SaveToFile(Fixture, true);
  }
  void TearDown() override
  {
    Settings::DeleteKey(ProgramSettingsKey);
    RecentProjects().clear();
  }
  // Null when the window has no document, so tests assert on it before they reach into the
  // project.
  static TOxProjeView* View(const TfrmMain& W) { return W.Document() ? W.Document()->View() : nullptr; }
  /// Shows the window and lets the messages queued for after the show run.
  static void ShowAndSettle(TfrmMain& W)
  {
    W.show();
    // A failing ASSERT leaves this helper alone; the calling test carries on with its next line.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    // Messages held back during InitMainWindow are posted to run after the show. Without this pass
    // the call counts checked next would still be zero.
    QCoreApplication::processEvents();
  }

  // Ui has to be declared before Scoped: members are built in order and destroyed in reverse, so
  // the recorder outlives the scope that refers to it.
  TScriptedUi Ui;
  TScopedUi Scoped{Ui};
  QString Dir, Fixture;
};

}  // namespace

TEST_F(MainStartupTest, TheCommandLineProjectIsOpenWhenTheWindowShows)
{
  // Both settings must be stored before InitMainWindow runs, because the start reads them.
  Settings::WriteString(RecentProjectsKey, QStringLiteral("0"), Fixture);
  Settings::WriteInteger(ProgramSettingsKey, QStringLiteral("ShowProOnNew"), 1);
  TfrmMain window;
  // The project path and a refused switch value come together: the project still opens, and the
  // refusal turns up later as one message.
  window.InitMainWindow({"ornavex", Fixture, "-OURL", "http://acik.example"});
  EXPECT_EQ(window.StartupFile(), Fixture);
  ASSERT_NE(View(window), nullptr);
  EXPECT_EQ(View(window)->Proje->ProjeAdi, QStringLiteral("Başlangıç"));
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("OrnaVex Free")));
  // The fixture is both the stored recent item and the project being opened, yet it is listed
  // once.
  ASSERT_EQ(window.RecentActions().size(), 1);
  EXPECT_EQ(window.RecentActions()[0]->toolTip(), Fixture);
  EXPECT_TRUE(window.ShowProOnNew());
  EXPECT_FALSE(window.SidePanelExpanded());
  // The refused value waits for the window.
  EXPECT_TRUE(Ui.Calls().empty());
  ShowAndSettle(window);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckMessageDialog);
  EXPECT_TRUE(Ui.Calls()[0].Text.startsWith(QStringLiteral("-OURL")));

  // The stored value was 1, so reading 0 after FormDestroy proves that closing writes the current
  // state back.
  window.SetShowProOnNew(false);
  window.FormDestroy();
  EXPECT_EQ(Settings::ReadInteger(ProgramSettingsKey, QStringLiteral("ShowProOnNew")), 0);
}

TEST_F(MainStartupTest, ADamagedStartupFileIsToldAfterTheShowOverANewProject)
{
  QFile good(Fixture);
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  QByteArray image = good.readAll();
  // Half of a valid project file begins like a real one and then breaks off, so the load fails
  // part-way and not on a missing file.
  image.truncate(image.size() / 2);
  const QString bad = Dir + QStringLiteral("/bozuk.opt");
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(image);
  file.close();

  TfrmMain window;
  window.InitMainWindow({"ornavex", bad});
  // A file that failed to load is not kept as the start-up file; the window falls back to an
  // unnamed project.
  EXPECT_TRUE(window.StartupFile().isEmpty());
  ASSERT_NE(View(window), nullptr);
  EXPECT_TRUE(View(window)->Proje->FileName.isEmpty());
  EXPECT_TRUE(Ui.Calls().empty());
  ShowAndSettle(window);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckMessageBox);
  EXPECT_EQ(Ui.Calls()[0].Icon, icError);
  // Checked again after the message, since showing it must not attach the damaged file's name to
  // the new project.
  EXPECT_TRUE(View(window)->Proje->FileName.isEmpty());
}

TEST_F(MainStartupTest, DropsOnTheWindowAndOnTheDrawingAlike)
{
  TfrmMain window;
  window.InitMainWindow({"ornavex"});
  ShowAndSettle(window);
  TfrmDocument* doc = window.Document();
  ASSERT_NE(doc, nullptr);
  TVectrune* drawing = doc->Drawing();
  // Both entry points go through the same checks, so one difference in how they treat a drop fails
  // under the name of its route.
  const std::function<void(const QStringList&)> routes[] = {
      [&](const QStringList& Files) { window.DropFiles(Files); },
      [&](const QStringList& Files) { drawing->DropFiles(Files, TPoint{20, 20}); },
  };
  for (const auto& drop : routes) {
    SCOPED_TRACE(&drop == &routes[0] ? "window" : "drawing");
    // The first route leaves the fixture open. A new project clears FileName, so the second route
    // cannot pass on the first one's result.
    ASSERT_TRUE(View(window)->NewProject());
    // Two paths are refused even when they name the same file; a missing file is refused as well.
    // Neither changes the project.
    drop({Fixture, Fixture});
    drop({Dir + QStringLiteral("/yok.opt")});
    EXPECT_TRUE(View(window)->Proje->FileName.isEmpty());
    drop({Fixture});
    EXPECT_EQ(View(window)->Proje->FileName, Fixture);
    // A drop loads into the document already there and does not create another.
    EXPECT_EQ(window.Document(), doc);
  }
  // Nothing was modified between drops, so no save question appears, and the refused drops stay
  // silent too.
  EXPECT_TRUE(Ui.Calls().empty());
}

TEST_F(MainStartupTest, FrameColoursFollowTheSystemColours)
{
  TfrmMain window;
  window.InitMainWindow({"ornavex"});
  // The palette belongs to the whole application, so it is put back at the end for the tests that
  // follow.
  const QPalette before = QApplication::palette();
  QPalette palette = before;
  palette.setColor(QPalette::Button, QColor(250, 100, 10));
  QApplication::setPalette(palette);
  QWidget* caption = window.findChild<QWidget*>(QStringLiteral("pnPropsCaption"));
  ASSERT_NE(caption, nullptr);
  // Each channel of the button colour is raised by 20 and capped at 255: 250, 100, 10 gives 255,
  // 120, 30.
  EXPECT_EQ(caption->palette().color(QPalette::Window), QColor(255, 120, 30));
  // The selected tab goes 20 the other way with a floor of 0: 250, 100, 10 gives 230, 80, 0, which
  // is #e65000 in hex.
  EXPECT_TRUE(window.ViewTabs()->styleSheet().contains(QStringLiteral("#e65000")));
  ASSERT_NE(window.Document(), nullptr);
  EXPECT_EQ(window.Document()->KatTab()->SelColor(), QColor(230, 80, 0));
  QApplication::setPalette(before);
}
