// The pipe-diameter and medium-pressure tables and their shared row order,
// drawn from a network double on an offscreen component. Substitute fonts
// change text widths, so the checks look at texts, order and placement.

#include <gtest/gtest.h>

#include <algorithm>

#include "SheetFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TText.h"

namespace {

class SheetTablesTest : public SheetFixture {
protected:
  /// A low-pressure line of Family with a full calculation row.
  void AddLine(int32_t Line, int32_t Family, int32_t Display = 0)
  {
    Net->Families[Line] = Family;
    if (Display)
      Net->DisplayNumbers[Line] = Display;
    Net->Rows[Line] = {QString::number(Line), "1,5", "3,2", "DN25", "2,1", "0,12", "0,38", "2,5", "0,1", "3,0", "-0,2",
                       "0,28"};
    Net->MaxLine = std::max(Net->MaxLine, Line);
  }

  TText* FindText(const QString& S) const
  {
    for (TText* t : Texts())
      if (t->Text == S)
        return t;
    return nullptr;
  }
};

TEST_F(SheetTablesTest, RowOrderGoesByFamilyAndListsEachDisplayNumberOnce)
{
  AddLine(1, 2);
  AddLine(2, 1);
  AddLine(3, 3);
  AddLine(4, 1);
  AddLine(5, 4, 5);
  Net->Families[6] = 6;  // a medium-pressure line is never a row
  AddLine(7, 4, 5);      // shares display number 5 with line 5
  AddLine(8, 3);
  Net->SideLines = {8};
  AddLine(9, 3, 3);      // counts as line 3, which has no display number of its own
  struct TCase {
    uint8_t ShowSide;
    std::vector<int32_t> Order;
  };
  const TCase cases[] = {{0, {2, 4, 1, 3, 5}}, {1, {2, 4, 1, 3, 8, 5}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ShowSide);
    Doc->ShowSideBuildingLine = c.ShowSide;
    EXPECT_EQ(Doc->GetTableLineOrder(), c.Order);
  }
}

TEST_F(SheetTablesTest, PipeTableDrawsFamilyHeadingsRowsAndEndsTwentyAbovePageEdge)
{
  AddLine(1, 1);
  AddLine(2, 1, 12);
  AddLine(3, 2);
  Net->Critical = {"Kritik hat: 1-2-3", "Toplam kayıp 0,84 mbar < 1,0 mbar UYGUN"};
  const double right = Doc->BuildPipeDiameterTable(*D, 30, 290);
  EXPECT_EQ(right, 230);
  ASSERT_TRUE(Net->Log.contains("Recalculate forced"));
  const QStringList texts = TextStrings();
  const int title = texts.indexOf("BORU ÇAPI HESAPLARI (TS 301'E GÖRE)");
  const int building = texts.indexOf("BİNA BAĞLANTI HATTI");
  const int riser = texts.indexOf("KOLON HATTI");
  ASSERT_GE(title, 0);
  ASSERT_GT(building, title);
  ASSERT_GT(riser, building);
  // Row labels: the display number, else the line number; one row each.
  EXPECT_EQ(texts.count("1"), 1);
  EXPECT_EQ(texts.count("12"), 1);
  EXPECT_GT(texts.indexOf("3"), riser);
  // The headings: the symbol letters in "Symbol", the units below.
  for (const char* h : {"Q", "L", "DN", "v", "PR/L", "PR", "PF", "H", "PA", "P", "m³/h", "mbar/m", "//"})
    EXPECT_TRUE(texts.contains(h)) << h;
  for (const char* sym : {"D", "Sz", "SD"}) {
    TText* t = FindText(sym);
    ASSERT_TRUE(t) << sym;
    EXPECT_EQ(t->Font.Name, "Symbol");
  }
  // Both critical texts, the first small, the second bold below it.
  TText* first = FindText("Kritik hat: 1-2-3");
  TText* second = FindText("Toplam kayıp 0,84 mbar < 1,0 mbar UYGUN");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->TextHeight, 2.5);
  EXPECT_EQ(first->Font.Style & fsBold, 0);
  EXPECT_EQ(second->TextHeight, 3.5);
  EXPECT_NE(second->Font.Style & fsBold, 0);
  EXPECT_NEAR(Box(second).Top - Box(first).Top, 3.5, 1e-9);
  // Placed 10 right of X0, and moved down so that it ends 20 above the page edge.
  const TDoubleRect e = Extents();
  EXPECT_NEAR(e.Left, 40, 1e-6);
  EXPECT_NEAR(e.Bottom, 270, 1e-6);
  EXPECT_LE(e.Right, 40 + 190 + 1e-6);
}

TEST_F(SheetTablesTest, PipeTableBreaksBlocksAgainstThePageHeight)
{
  // 40 consumption lines: 50 + 6 + 8 n passes 270 at the 27th line, which stays in the first block.
  for (int32_t line = 1; line <= 40; ++line)
    AddLine(line, 3);
  EXPECT_EQ(Doc->BuildPipeDiameterTable(*D, 0, 290), 400);
  const QStringList texts = TextStrings();
  EXPECT_EQ(texts.count("TÜKETİM HATTI"), 2);
  EXPECT_EQ(texts.count("BORU ÇAPI HESAPLARI (TS 301'E GÖRE)"), 2);
  const double secondBlock = 10 + 200;
  EXPECT_LT(Box(FindText("27")).Left, secondBlock);
  EXPECT_GE(Box(FindText("28")).Left, secondBlock);
  EXPECT_GE(Box(FindText("40")).Left, secondBlock);
  // Nothing qualifies: nothing drawn.
  D->ClearLayerNoUndo(0);
  Net->Families.clear();
  EXPECT_EQ(Doc->BuildPipeDiameterTable(*D, 0, 290), 0);
  EXPECT_EQ(D->FigureCount(), 0);
}

TEST_F(SheetTablesTest, FailedRowsShowTheVelocityFlowErrorAndReplaceTheCriticalLine)
{
  AddLine(1, 1);
  AddLine(2, 3);
  Net->Rows[2] = {"2", "0", "4,0", "DN15", "9,9", "HATA", "", "", "", "", "", ""};
  Net->Critical = {"Kritik hat: 1-2"};
  Doc->BuildPipeDiameterTable(*D, 0, 290);
  const QStringList texts = TextStrings();
  ASSERT_EQ(texts.count("HIZ-DEBİ HATASI"), 1);
  EXPECT_TRUE(texts.contains("9,9"));  // values 0 to 3 stay
  EXPECT_FALSE(texts.contains("HATA"));
  EXPECT_TRUE(texts.contains("Kritik Hat | Yüksek hız yüzünden hesaplanmadı "));
  EXPECT_FALSE(texts.contains("Kritik hat: 1-2"));
  // The good row keeps all eleven values.
  for (const char* v : {"1,5", "0,12", "0,28"})
    EXPECT_TRUE(texts.contains(v)) << v;
}

TEST_F(SheetTablesTest, CriticalLineWithOnlyTheFirstTextIsBoldAndRowsAreClampedToTheLastLine)
{
  AddLine(1, 1);
  AddLine(2, 1);
  AddLine(3, 2);
  Net->Rows[2][1] = "2,2";
  Net->Critical = {"Kritik hat: 1-3", ""};
  // The network lost line 3 between the order and the drawing: its row shows line 2.
  Net->MaxLineLater = 2;  // the order asks first, then the drawing
  Doc->BuildPipeDiameterTable(*D, 0, 290);
  TText* critical = FindText("Kritik hat: 1-3");
  ASSERT_TRUE(critical);
  EXPECT_EQ(critical->TextHeight, 3.5);
  EXPECT_NE(critical->Font.Style & fsBold, 0);
  EXPECT_EQ(TextStrings().count("2,2"), 2);
}

TEST_F(SheetTablesTest, MediumPressureTableListsThreeHundredThenFiftyMillibarLinesInBlocks)
{
  struct TCase {
    const char* Name;
    std::vector<int32_t> Pressures;  // of lines 1, 2, ...
    double H;
    double Right;
    int LowTitleRow;                 // row index of the 50 mbar title, -1 none
  };
  const TCase cases[] = {{"both kinds", {300, 300, 50, 21}, 290, 117, 2},
                         {"only 50 mbar", {50, 50}, 290, 117, 0},
                         {"two blocks", {300, 300, 300, 300}, 100, 244, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    D->ClearLayerNoUndo(0);
    Net->Pressures.clear();
    Net->MediumRows.clear();
    Net->MaxLine = static_cast<int32_t>(c.Pressures.size());
    for (size_t i = 0; i < c.Pressures.size(); ++i) {
      const int32_t line = static_cast<int32_t>(i) + 1;
      Net->Pressures[line] = c.Pressures[i];
      Net->MediumRows[line] = {QString("H%1").arg(line), "26,9", "12", "4,2", "300", "290", "10", "3,5"};
    }
    EXPECT_EQ(Doc->BuildMediumPressureTable(*D, c.H), c.Right);
    const QStringList texts = TextStrings();
    EXPECT_TRUE(texts.contains("ORTA BASINÇ HESAPLARI (300 mbar)"));
    EXPECT_EQ(texts.contains("ORTA BASINÇ HESAPLARI (50 mbar)"), c.LowTitleRow >= 0);
    for (size_t i = 0; i < c.Pressures.size(); ++i)
      EXPECT_EQ(texts.contains(QString("H%1").arg(i + 1)), c.Pressures[i] >= 50) << i;
    for (size_t i = 0; i < c.Pressures.size(); ++i) {
      if (c.Pressures[i] < 50)
        continue;
      const QString velocity = c.Pressures[i] == 50 ? "3,5 < 6" : "3,5 < 15";
      EXPECT_TRUE(texts.contains(velocity)) << velocity.toStdString();
    }
    if (c.LowTitleRow >= 0) {
      // The 50 mbar title stands in the row above the first 50 mbar line.
      const TDoubleRect title = Box(FindText("ORTA BASINÇ HESAPLARI (50 mbar)"));
      EXPECT_NEAR((title.Top + title.Bottom) / 2, 45 + 15 * c.LowTitleRow + 7.5, 1e-6);
      const int firstLow = c.LowTitleRow;  // lines before it are 300 mbar lines
      const TDoubleRect name = Box(FindText(QString("H%1").arg(firstLow + 1)));
      EXPECT_NEAR((name.Top + name.Bottom) / 2, 45 + 15 * (c.LowTitleRow + 1) + 7.5, 1e-6);
    }
    if (c.Right > 117) {
      // The second block stands 127 to the right, without a heading row.
      EXPECT_GE(Box(FindText("H4")).Left, 127);
      EXPECT_EQ(texts.count("HAT NO"), 1);
    }
  }
  // The headings read upward: taller than wide.
  const TDoubleRect heading = Box(FindText("BASINÇ KAYBI"));
  EXPECT_GT(heading.Bottom - heading.Top, heading.Right - heading.Left);
  EXPECT_NEAR(heading.Bottom, 43, 1e-6);
}

}  // namespace
