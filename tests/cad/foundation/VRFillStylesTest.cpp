// Fill-style maps, gradient pictures and built-in patterns, and the engine's
// region, rectangle and path fills on a real image.
#include <gtest/gtest.h>

#include <array>

#include "cad/foundation/VRFillStyles.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

// Only red is read, which is enough on a black-to-white ramp where the channels are equal.
int Grey(const QImage& Img, int X, int Y) { return qRed(Img.pixel(X, Y)); }

}  // namespace

TEST(VRFillStyles, FourMapsOverEveryCode)
{
  // One expected answer from each of the four maps. Code 4, for example, has the row {2, 5, 0, 0}:
  // kind 2 with hatch 5 and neither gradient nor pattern.
  struct Row {
    uint8_t Kind, Hatch, Gradient, Pattern;
  };
  // Codes 0-23 by hand; every higher code selects nothing.
  const std::array<Row, 24> rows = {{{1, 0, 0, 0},  {0, 0, 0, 0},  {2, 1, 0, 0},  {2, 2, 0, 0},  {2, 5, 0, 0},
                                     {2, 4, 0, 0},  {2, 3, 0, 0},  {2, 6, 0, 0},  {0, 0, 0, 0},  {3, 0, 10, 0},
                                     {3, 0, 11, 0}, {3, 0, 1, 0},  {3, 0, 14, 0}, {3, 0, 15, 0}, {3, 0, 23, 0},
                                     {4, 0, 0, 1},  {4, 0, 0, 4},  {4, 0, 0, 6},  {4, 0, 0, 16}, {4, 0, 0, 18},
                                     {4, 0, 0, 24}, {2, 0, 0, 0},  {3, 0, 0, 0},  {4, 0, 0, 0}}};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // Starting from all zeros means codes 130 to 135 change the hatch alone: code 132 takes hatch
    // 5 from row 4, while its kind stays 0.
    Row want{0, 0, 0, 0};
    if (code < 24)
      want = rows[code];
    else if (code >= 130 && code <= 135)
      want.Hatch = rows[code - 128].Hatch;  // the hatch map reads only the low seven bits
    EXPECT_EQ(FillStyleToKind(uint8_t(code)), want.Kind);
    EXPECT_EQ(FillStyleToHatch(uint8_t(code)), want.Hatch);
    EXPECT_EQ(FillStyleToGradient(uint8_t(code)), want.Gradient);
    EXPECT_EQ(FillStyleToPattern(uint8_t(code)), want.Pattern);
  }
}

TEST(VRFillStyles, EveryGradientStyleHasItsSizeAndCharacteristicPixels)
{
  // Black to white: the grey level of a pixel is its colour-table index.
  struct Px {
    int X, Y, Index;
  };
  struct Case {
    int Style, W, H;
    std::vector<Px> Pixels;
  };
  // The samples sit at corners and at folds, where the ramp turns back. Style 12 falls from 255 to
  // 0 over rows 0 to 255 and climbs again from row 256, so rows 255 and 256 both hold 0. Style 16
  // follows the difference of the coordinates: (200, 50) gives 150.
  const std::vector<Case> cases = {
      {1, 362, 362, {{180, 180, 0}, {181, 180, 0}, {0, 180, 180}, {0, 0, 255}, {361, 0, 255}}},
      {2, 362, 181, {{180, 0, 0}, {0, 0, 180}, {180, 180, 180}}},
      {3, 362, 181, {{180, 180, 0}, {181, 0, 180}}},
      {4, 181, 362, {{0, 180, 0}, {0, 181, 0}, {180, 180, 180}}},
      {5, 181, 362, {{180, 180, 0}, {0, 180, 180}}},
      {6, 181, 181, {{0, 0, 0}, {180, 0, 180}, {180, 180, 255}}},
      {7, 181, 181, {{180, 0, 0}, {0, 0, 180}}},
      {8, 181, 181, {{0, 180, 0}, {0, 0, 180}}},
      {9, 181, 181, {{180, 180, 0}, {180, 0, 180}}},
      {10, 1, 256, {{0, 0, 0}, {0, 100, 100}, {0, 255, 255}}},
      {11, 256, 1, {{0, 0, 0}, {37, 0, 37}, {255, 0, 255}}},
      {12, 1, 512, {{0, 0, 255}, {0, 100, 155}, {0, 255, 0}, {0, 256, 0}, {0, 511, 255}}},
      {13, 512, 1, {{0, 0, 255}, {255, 0, 0}, {411, 0, 155}, {511, 0, 255}}},
      {14, 128, 129, {{0, 0, 127}, {127, 0, 0}, {0, 128, 255}}},
      {15, 128, 129, {{0, 0, 0}, {127, 128, 255}}},
      {16, 256, 256, {{0, 0, 0}, {0, 255, 255}, {200, 50, 150}}},
      {17, 256, 256, {{0, 0, 255}, {255, 0, 0}, {100, 100, 55}}},
      {18, 129, 256, {{0, 0, 255}, {128, 127, 0}, {0, 128, 128}, {128, 128, 0}, {0, 255, 255}}},
      {19, 129, 256, {{0, 0, 127}, {0, 127, 0}, {128, 0, 255}, {0, 128, 0}, {128, 255, 255}}},
      {20, 256, 129, {{0, 0, 255}, {127, 128, 0}, {128, 0, 128}, {255, 0, 255}, {128, 128, 0}}},
      {21, 256, 129, {{0, 0, 127}, {127, 0, 0}, {0, 128, 255}, {128, 0, 0}, {255, 128, 255}}},
      {22, 256, 256, {{0, 0, 255}, {128, 0, 128}, {255, 0, 255}, {0, 128, 128}, {0, 255, 255}, {128, 128, 1}}},
      {23, 256, 256, {{0, 0, 128}, {127, 0, 255}, {128, 0, 255}, {255, 127, 1}, {0, 128, 0}, {127, 255, 254},
                      {128, 255, 255}, {255, 128, 1}}},
  };
  // Stops the test if a style is dropped from the table, since the loop below would simply skip
  // it.
  ASSERT_EQ(cases.size(), 23u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Style);
    QImage bmp;
    MakeGradientBitmap(clBlack, clWhite, uint8_t(c.Style), bmp);
    ASSERT_EQ(bmp.width(), c.W);
    ASSERT_EQ(bmp.height(), c.H);
    EXPECT_EQ(bmp.format(), QImage::Format_BGR888);
    for (const Px& p : c.Pixels) {
      SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
      EXPECT_EQ(Grey(bmp, p.X, p.Y), p.Index);
      // Both end colours are grey, so blue has to match the same index as red.
      EXPECT_EQ(qBlue(bmp.pixel(p.X, p.Y)), p.Index);
    }
  }
}

TEST(VRFillStyles, GradientColourTableTruncatesTowardZeroPerChannel)
{
  // Red 0 -> 10 and blue 10 -> 0 along style 11 (pixel x is entry x).
  QImage bmp;
  // Red sits in the low byte of a TColor and blue in the third, so the ramp starts at blue 10 and
  // ends at red 10.
  MakeGradientBitmap(TColor(0x0A0000), TColor(0x00000A), 11, bmp);
  struct Case {
    int X, Red, Blue;
  };
  // The change is truncated, not the resulting level. At x = 25 it is 10 * 25 / 255 = 0.98, cut to
  // 0, so blue is still 10; flooring 10 - 0.98 would give 9. At x = 26 the change is 1.02, which
  // gives red 1 and blue 9.
  for (const Case& c : std::vector<Case>{{0, 0, 10}, {25, 0, 10}, {26, 1, 9}, {127, 4, 6}, {255, 10, 0}}) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(qRed(bmp.pixel(c.X, 0)), c.Red);
    EXPECT_EQ(qBlue(bmp.pixel(c.X, 0)), c.Blue);
    EXPECT_EQ(qGreen(bmp.pixel(c.X, 0)), 0);
  }
}

TEST(VRFillStyles, StylesOutsideOneToTwentyThreeLeaveTheBitmapAsItWas)
{
  for (int style : {0, 24, 255}) {
    SCOPED_TRACE(style);
    QImage empty;
    MakeGradientBitmap(clBlack, clWhite, uint8_t(style), empty);
    EXPECT_TRUE(empty.isNull());
    QImage red(5, 4, QImage::Format_BGR888);
    red.fill(Qt::red);
    // QImage shares its pixels until one copy is written to, so this copy keeps the red picture
    // even if the call paints on the other.
    const QImage before = red;
    MakeGradientBitmap(clBlack, clWhite, uint8_t(style), red);
    EXPECT_EQ(red, before);
  }
}

TEST(VRFillStyles, PatternBitmapAnswersOnlyTheTwentyFourBuiltInPatterns)
{
  // Starts null, so pattern 1 differs from it trivially. After that each pattern is compared with
  // the one before it, not with all the others.
  QImage previous;
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE(n);
    const QImage a = PatternBitmap(n);
    ASSERT_EQ(a.size(), QSize(128, 128));
    EXPECT_EQ(a, PatternBitmap(n));  // the same picture every time
    EXPECT_NE(a, previous);
    previous = a;
  }
  for (int n : {25, 0, -1, 26, 1000})
    EXPECT_TRUE(PatternBitmap(n).isNull()) << n;
}

TEST(TVRDrawEngineFills, FillRectTakesItsCornersInEitherOrderWithoutOutline)
{
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    // The bench argument 2 doubles the coordinates: 5..25 by 10..30 covers pixels 10..49 by
    // 20..59, with 50 and 60 just outside.
    EngineBench b(2);
    const TDoubleRect r = swapped ? TDoubleRect{25, 30, 5, 10} : TDoubleRect{5, 10, 25, 30};
    // With a black pen set, an outline would turn the corner pixels (10, 20) and (49, 59) black
    // and fail the clRed checks.
    b.Engine.SetPen(1, psSolid, clBlack);
    b.Engine.FillRect(r, clRed, bsSolid);
    EXPECT_EQ(b.At(10, 20), clRed);
    EXPECT_EQ(b.At(49, 59), clRed);
    EXPECT_FALSE(b.Set(9, 30));
    EXPECT_FALSE(b.Set(50, 30));
    EXPECT_FALSE(b.Set(30, 60));
    EXPECT_EQ(b.Canvas.GetBrush().Color, clRed);  // the brush stays set
  }
}

TEST(TVRDrawEngineFills, FillRegionFillsTheRegionAndReportsAnEmptyOne)
{
  EngineBench b;
  EXPECT_TRUE(b.Engine.FillRegion(TRegion::Rect(10, 10, 20, 20), clBlue, bsSolid));
  EXPECT_EQ(b.At(15, 15), clBlue);
  EXPECT_FALSE(b.Set(25, 15));
  EXPECT_FALSE(b.Engine.FillRegion(TRegion(), clBlue, bsSolid));
  // The right and bottom edges are exclusive, so 10 x 10 pixels are set. Counting after the second
  // call also shows that the empty region painted nothing.
  EXPECT_EQ(b.CountSet(), 100);
}

TEST(TVRDrawEngineFills, PathFillsAndStroke)
{
  const TDoublePointArr square = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  // Leaves a finished path on the bench for the caller to fill or stroke. Each block below uses
  // its own bench, so paint from one call cannot satisfy the checks of the next.
  auto path = [&](EngineBench& b) {
    b.Engine.BeginPath();
    TRegionHandle none = TRegionHandle::None();
    b.Engine.DrawPolygon(square, none);
    b.Engine.EndPath();
  };
  {
    EngineBench b;
    path(b);
    b.Engine.FillPath(bsSolid, clRed);
    EXPECT_EQ(b.At(50, 50), clRed);
    EXPECT_FALSE(b.Set(90, 50));
  }
  {
    EngineBench b;
    path(b);
    b.Engine.FillPathSolid(clGreen);
    EXPECT_EQ(b.At(50, 50), clGreen);
    EXPECT_EQ(b.Canvas.GetBrush().Style, bsSolid);
  }
  {
    EngineBench b;
    // A red brush is in place before the path is stroked, so an interior filled by mistake would
    // show at (50, 50).
    b.Engine.SetBrush(clRed, bsSolid);
    path(b);
    b.Engine.StrokePath(1, psSolid, clBlue);
    EXPECT_EQ(b.At(20, 50), clBlue);
    EXPECT_FALSE(b.Set(50, 50));  // the brush was cleared first
  }
}
