// A text centred on a point, for every way the drawing counts its axes, and
// turning a figure about the centre of its bounds.
#include <gtest/gtest.h>

#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"
#include "tests/cad/figures/RecordBytes.h"
#include "tests/cad/figures/TestFigureClasses.h"

TEST(TTextCentered, TheBoxIsCentredOnThePointForEveryZeroCorner)
{
  RegisterTestFigureClasses();
  struct Case {
    TVertZero Vert;
    THorzZero Horz;
  };
  const Case cases[] = {{vzBottom, vzLeft}, {vzBottom, vzRight}, {vzTop, vzLeft}, {vzTop, vzRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Vert) << "/" << int(c.Horz));
    TVectrune drawing;
    drawing.SetVerticalZero(c.Vert);
    drawing.SetHorizontalZero(c.Horz);
    auto t = TText::CreateCentered(QStringLiteral("Kazan Dairesi"), QStringLiteral("Arial"), 50, 40, 5, 0, 162,
                                   clRed, drawing.GetLayer(0), 1, &drawing);
    ASSERT_TRUE(t);
    EXPECT_GT(t->TextWidth, 0);
    EXPECT_GT(t->TextBoxHeight, 0);
    const TDoublePoint c1 = t->GetPoint(1), c2 = t->GetPoint(2), c3 = t->GetPoint(3), c4 = t->GetPoint(4);
    ExpectPoint(DoublePoint((c1.X + c3.X) / 2, (c1.Y + c3.Y) / 2), 50, 40);
    EXPECT_NEAR(std::abs(c2.X - c1.X), t->TextWidth, 1e-9);
    EXPECT_NEAR(std::abs(c1.Y - c4.Y), t->TextBoxHeight, 1e-9);
    // The base line runs the way the drawing counts X; the top lies where it counts Y from.
    EXPECT_EQ(c2.X < c1.X, c.Horz == vzRight);
    EXPECT_EQ(c1.Y < c4.Y, c.Vert == vzTop);
    for (int i = 1; i <= 4; ++i)
      ExpectPoint(t->GetBasePoint(i), t->GetPoint(i).X, t->GetPoint(i).Y);
    EXPECT_EQ(t->Text, QStringLiteral("Kazan Dairesi"));
    EXPECT_EQ(t->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(t->Font.Color, clRed);
    EXPECT_EQ(t->PenColor, clRed);
    EXPECT_EQ(t->Font.Charset, 162);
    EXPECT_EQ(t->TextHeight, 5);
    EXPECT_EQ(drawing.FigureCount(), 0);
  }
  // Without a drawing nothing is measured: all four corners on the point.
  auto loose = TText::CreateCentered(QStringLiteral("x"), QStringLiteral("Arial"), 7, 8, 5, 0, 0, clBlack, nullptr,
                                     1, nullptr);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(loose->GetPoint(i), 7, 8);
}

TEST(TFigureRotateAboutCenter, KeepsTheCentreOfTheBounds)
{
  TRectangle r(1, 10, 20, 50, 30, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  r.RotateAboutCenter(std::numbers::pi / 2);
  const TDoublePoint c = r.GetCenter();
  ExpectPoint(c, 30, 25, 1e-6);
  // A quarter turn makes the 40 x 10 box 10 x 40.
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  r.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX - minX, 10, 1e-6);
  EXPECT_NEAR(maxY - minY, 40, 1e-6);
}
