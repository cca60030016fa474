// The check report window offscreen: the rows a run shows, the caption line,
// expanded rows kept over a run, the two placements and the row heights.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "app/TCheckReport.h"
#include "app/TfrmReport.h"

namespace {

// Collects the title rows from top to bottom, so a comparison checks their order as well as their
// texts.
QStringList RootTexts(const QTreeWidget* Tree)
{
  QStringList texts;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    texts << Tree->topLevelItem(i)->text(0);
  return texts;
}

// Window works on the fixture's Report, so findings added later are seen by the next LoadResults.
// Report is declared first because Window is built from it and must be destroyed before it.
class ReportWindowTest : public ::testing::Test {
protected:
  TCheckReport Report;
  TfrmReport Window{Report};
};

TEST_F(ReportWindowTest, RunsWithoutFindingsWithWarningsAndWithErrors)
{
  // Findings stay in the catalogue, but a level-0 run shows the one row.
  Report.AddCheckFinding(1600, "x", nullptr);
  Window.LoadResults(0);
  EXPECT_EQ(RootTexts(Window.Tree()), QStringList{"Projede teknik bir hata bulunmamaktadır"});
  EXPECT_EQ(Window.Tree()->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(Window.Label1()->text().isEmpty());

  // Findings pile up until cleared; without this the 1600 entry would appear among the warnings
  // below.
  Report.ClearCheckReport();
  Report.AddCheckFinding(1810, "b", nullptr);
  Report.AddCheckFinding(1211, "a", nullptr);
  Window.LoadResults(1);
  // Catalogue order, not the order of reporting nor of the codes.
  EXPECT_EQ(RootTexts(Window.Tree()),
            (QStringList{"UYARI:Vaziyet Planı Uyarısı", "UYARI:Baca ve Havalandırma Uyarısı"}));
  // The caption line belongs to level 1 alone among the levels tried here: it is empty after the
  // level 0 run and again after level 2.
  EXPECT_EQ(Window.Label1()->text(), "Uyarılar projenizi göndermenize engel değildir, ancak projeniz reddedilebilir");
  EXPECT_EQ(Window.ReportLevel(), 1);

  // Findings with the same code share one title row and become its children in the order they were
  // reported. This row ends up last, behind that of 1810, although 1584 is the smaller number.
  Report.AddCheckFinding(1584, "3 nolu hat", nullptr);
  Report.AddCheckFinding(1584, "4 nolu hat", nullptr);
  // Reported last but shown first, again by catalogue order. Its empty text makes no child row.
  Report.AddCheckFinding(1200, "", nullptr);
  Window.LoadResults(2);
  EXPECT_EQ(RootTexts(Window.Tree()), (QStringList{"Proje Henüz Tamamlanmamış", "UYARI:Vaziyet Planı Uyarısı",
                                                   "UYARI:Baca ve Havalandırma Uyarısı", "Proje Tipi Hatası"}));
  EXPECT_TRUE(Window.Label1()->text().isEmpty());
  // One empty finding: the title row alone.
  EXPECT_EQ(Window.Tree()->topLevelItem(0)->childCount(), 0);
  QTreeWidgetItem* last = Window.Tree()->topLevelItem(3);
  ASSERT_EQ(last->childCount(), 2);
  EXPECT_EQ(last->child(0)->text(0), "3 nolu hat");
  EXPECT_EQ(last->child(1)->text(0), "4 nolu hat");
}

TEST_F(ReportWindowTest, ExpandedRowsSurviveARunWhileTheWindowIsShown)
{
  Report.AddCheckFinding(1211, "a", nullptr);
  Report.AddCheckFinding(1600, "b", nullptr);
  Report.AddCheckFinding(1810, "c", nullptr);
  Window.LoadResults(2);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(Window.Tree()->topLevelItem(i)->isExpanded());
  // Row 1 is remembered by its code and not by its position, which is what the next run puts to
  // the test.
  Window.Tree()->topLevelItem(1)->setExpanded(true);  // 1600

  // The next run: the 1211 finding is gone, so the 1600 row moves up.
  Window.CollectExpandedCodes();
  Report.ClearCheckReport();
  Report.AddCheckFinding(1600, "b", nullptr);
  Report.AddCheckFinding(1810, "c", nullptr);
  Window.LoadResults(2);
  // Code 1600 moved from row 1 to row 0 and is still open, while 1810, now in row 1, stays closed.
  // Kept positions would give the opposite result.
  EXPECT_TRUE(Window.Tree()->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(Window.Tree()->topLevelItem(1)->isExpanded());

  // A run started with the window hidden forgets them.
  Window.ForgetExpandedCodes();
  // The same findings are loaded again, so the row closes purely because the remembered codes were
  // dropped.
  Window.LoadResults(2);
  EXPECT_FALSE(Window.Tree()->topLevelItem(0)->isExpanded());
}

TEST_F(ReportWindowTest, PlacementsSizesAndFonts)
{
  const QRect screen = Window.screen()->geometry();
  EXPECT_EQ(Window.windowTitle(), "Kontrol Raporu");
  EXPECT_EQ(Window.Placement(), 1);
  EXPECT_EQ(Window.size(), QSize(480, 600));
  // Equal gaps on both sides mean the window is centred. QRect::right() and bottom() lie one pixel
  // inside the edge, but both terms share that offset and it cancels out.
  EXPECT_EQ(Window.geometry().left() - screen.left(), screen.right() - Window.geometry().right());
  EXPECT_EQ(Window.geometry().top() - screen.top(), screen.bottom() - Window.geometry().bottom());
  EXPECT_EQ(Window.Tree()->font().pointSize(), 9);

  Window.StateButton()->click();
  EXPECT_EQ(Window.Placement(), 2);
  // Docked to the right edge over the full screen height. The +1 makes up for QRect::right() being
  // left + width - 1: on a screen 800 wide starting at 0, 799 + 1 - 200 gives a left edge of 600.
  EXPECT_EQ(Window.geometry(), QRect(screen.right() + 1 - 200, screen.top(), 200, screen.height()));
  EXPECT_EQ(Window.Tree()->font().pointSize(), 8);

  Window.StateButton()->click();
  EXPECT_EQ(Window.Placement(), 1);
  EXPECT_EQ(Window.size(), QSize(480, 600));
  EXPECT_EQ(Window.Tree()->font().pointSize(), 9);
  // The docked width of 200 is below this minimum of 350, so the limits have to be lifted for
  // docking and set again on the way back.
  EXPECT_EQ(Window.maximumWidth(), 750);
  EXPECT_EQ(Window.minimumSize(), QSize(350, 400));
}

TEST_F(ReportWindowTest, RowsAreAsHighAsTheirWrappedTextAndTheColumnFollowsTheTree)
{
  Report.AddCheckFinding(1575, "kısa", nullptr);
  // 11 characters repeated 40 times make 440, far more than one line of the tree can hold.
  Report.AddCheckFinding(1575, QString("uzun metin ").repeated(40), nullptr);
  // Shown before loading, so that the tree already has its laid-out width when the row heights are
  // worked out from it.
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  Window.LoadResults(2);
  QTreeWidget* tree = Window.Tree();
  EXPECT_EQ(tree->columnWidth(0), tree->width() - 30);
  const QFontMetrics fm(tree->font());
  QTreeWidgetItem* row = tree->topLevelItem(0);
  // One line of text plus 6 pixels; the title row and the short finding both fit on a single line.
  EXPECT_EQ(row->sizeHint(0).height(), fm.height() + 6);
  EXPECT_EQ(row->child(0)->sizeHint(0).height(), fm.height() + 6);
  const int tall = row->child(1)->sizeHint(0).height();
  EXPECT_GT(tall, 3 * fm.height() + 6);
  // Docked, the column narrows and the long finding wraps onto more lines.
  Window.SetPlacement(2);
  // Lets the resize reach the tree, so that column width and row heights are computed anew before
  // they are measured.
  QApplication::processEvents();
  EXPECT_EQ(tree->columnWidth(0), tree->width() - 30);
  EXPECT_GT(row->child(1)->sizeHint(0).height(), tall);
}

TEST_F(ReportWindowTest, EscapeCloses)
{
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  // The key goes to the window itself, so closing does not depend on which child has the focus.
  QTest::keyClick(&Window, Qt::Key_Escape);
  EXPECT_FALSE(Window.isVisible());
}

}  // namespace
