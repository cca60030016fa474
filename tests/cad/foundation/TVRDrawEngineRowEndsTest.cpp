// Row ends (arrow heads) of the render engine and the lines that carry them,
// in world and in device units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cad/foundation/TVRDrawEngine.h"
#include "platform/RecordingCanvas.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

using Bench = EngineBench;
using Pixel = EnginePixel;

/// Index of the first logged call starting with Name, or -1.
int FirstCall(const TRecordingCanvas& Canvas, const QString& Name)
{
  const auto& calls = Canvas.Calls();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].startsWith(Name))
      return static_cast<int>(i);
  return -1;
}

/// Index of the last logged call starting with Name, or -1.
int LastCall(const TRecordingCanvas& Canvas, const QString& Name)
{
  const auto& calls = Canvas.Calls();
  for (size_t i = calls.size(); i-- > 0;)
    if (calls[i].startsWith(Name))
      return static_cast<int>(i);
  return -1;
}

/// The points of the last logged call of a point-list kind ("Polygon 1 2 3 4").
std::vector<TPoint> LoggedPoints(const QString& Line)
{
  const QStringList parts = Line.split(' ');
  std::vector<TPoint> out;
  for (int i = 1; i + 1 < parts.size(); i += 2)
    out.push_back(TPoint{parts[i].toInt(), parts[i + 1].toInt()});
  return out;
}

}  // namespace

TEST(TVRDrawEngineRowEnds, HeadPointsByHand)
{
  TVRDrawEngine e;
  // (0, 0) -> (10, 0), L 3.5, W 1.2: base 3.5 behind the tip, 1.2 to either side.
  TDoublePoint b1, tip, b2;
  e.RowHeadPoints(b1, tip, b2, 0, 0, 10, 0, 3.5, 1.2);
  EXPECT_EQ(tip, (TDoublePoint{10, 0, 0}));
  EXPECT_EQ(b1, (TDoublePoint{6.5, 1.2, 0}));
  EXPECT_EQ(b2, (TDoublePoint{6.5, -1.2, 0}));

  // (0, 0) -> (3, 4): u = (0.6, 0.8), n = (-0.8, 0.6); L 5, W 1:
  // base centre (3, 4) - 5u = (0, 0); corners (0, 0) +- (-0.8, 0.6).
  e.RowHeadPoints(b1, tip, b2, 0, 0, 3, 4, 5, 1);
  EXPECT_NEAR(b1.X, -0.8, 1e-12);
  EXPECT_NEAR(b1.Y, 0.6, 1e-12);
  EXPECT_NEAR(b2.X, 0.8, 1e-12);
  EXPECT_NEAR(b2.Y, -0.6, 1e-12);

  // Length 0 leaves the outputs as they were.
  TDoublePoint k1{1, 2, 3}, kt{4, 5, 6}, k2{7, 8, 9};
  e.RowHeadPoints(k1, kt, k2, 5, 5, 5, 5, 3.5, 1.2);
  EXPECT_EQ(k1, (TDoublePoint{1, 2, 3}));
  EXPECT_EQ(kt, (TDoublePoint{4, 5, 6}));
  EXPECT_EQ(k2, (TDoublePoint{7, 8, 9}));
}

TEST(TVRDrawEngineRowEnds, HeadsOfEveryRowStyle)
{
  // Scale 10: the line (50, 100) -> (150, 100) with heads 35 pixels long and
  // 12 to either side; pen style 5 leaves the line out. A point on a side
  // of the head (halfway from base corner to tip) is set by open and filled
  // heads alike; a point inside the head only when filled.
  const Pixel startCorner{70, 93}, startInside{65, 101}, endCorner{130, 107}, endInside{135, 101};
  const struct {
    int RowStyle;
    bool Start, StartFilled, End, EndFilled;
  } cases[] = {
      {rsNone, false, false, false, false},        {rsRightSolid, false, false, true, true},
      {rsLeftSolid, true, true, false, false},     {rsBothSolid, true, true, true, true},
      {rsRightLight, false, false, true, false},    {rsLeftLight, true, false, false, false},
      {rsBothLight, true, false, true, false},     {rsLeftCircleRigthSolid, false, false, false, false},
      {rsLeftSolidRightCircle, false, false, false, false}, {rsLeftCircleRigthLight, false, false, false, false},
      {rsLeftLightRightCircle, false, false, false, false}, {rsRightCircle, false, false, false, false},
      {rsLeftCircle, false, false, false, false},  {13, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RowStyle);
    Bench b(10);
    b.Engine.DrawLineWithEnds({5, 10, 0}, {15, 10, 0}, clRed, 1, psClear, c.RowStyle, 3.5, 1.2, false);
    EXPECT_EQ(b.SetNear(startCorner.X, startCorner.Y), c.Start);
    EXPECT_EQ(b.Set(startInside.X, startInside.Y), c.StartFilled);
    EXPECT_EQ(b.SetNear(endCorner.X, endCorner.Y), c.End);
    EXPECT_EQ(b.Set(endInside.X, endInside.Y), c.EndFilled);
    EXPECT_FALSE(b.Set(100, 100));  // no line
    EXPECT_EQ(b.Canvas.Count("LineTo"), 0);
  }
}

TEST(TVRDrawEngineRowEnds, HeadsComeBeforeTheDashedLineOfStyleSeven)
{
  Bench b(10);
  b.Engine.DrawLineWithEnds({5, 10, 0}, {15, 10, 0}, clBlue, 1, 7, rsBothSolid, 3.5, 1.2, false);
  ASSERT_GE(LastCall(b.Canvas, "Polygon"), 0);
  EXPECT_LT(LastCall(b.Canvas, "Polygon"), FirstCall(b.Canvas, "LineTo"));
  // Dashes of 20 pixels and gaps of 7.5 from x = 50, in a solid pen:
  // 50-70, 77.5-97.5, 105-125, 132.5-150; the heads cover 50-85 and 115-150.
  EXPECT_EQ(b.Engine.GetPenStyle(), psSolid);
  EXPECT_EQ(b.At(90, 100), clBlue);
  EXPECT_FALSE(b.Set(100, 100));
  EXPECT_EQ(b.Canvas.Count("LineTo"), 4);
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsClear);
}

TEST(TVRDrawEngineRowEnds, WhiteHeadsAreWhiteInsideAndOutlinedInTheLineColour)
{
  Bench b(10);
  b.Engine.SetBrush(clSilver, bsSolid);
  b.Canvas.FillRect(TRect{0, 0, 200, 200});
  b.Engine.DrawLineWithEnds({5, 10, 0}, {15, 10, 0}, clRed, 1, psSolid, rsRightSolid, 3.5, 1.2, true);
  EXPECT_EQ(b.At(135, 104), clWhite);
  EXPECT_EQ(b.At(115, 88), clRed);
  EXPECT_EQ(b.At(100, 100), clRed);  // the line
  EXPECT_EQ(b.At(65, 101), clSilver);
}

TEST(TVRDrawEngineRowEnds, ZeroLengthSegmentsGetNoHead)
{
  Bench b(10);
  b.Engine.DrawRowEnds(clRed, rsBothSolid, 5, 5, 5, 5, 1, 3.5, 1.2, false);
  b.Engine.DrawRowEnds(clRed, rsBothSolid, 5, 5, std::nan(""), 5, 1, 3.5, 1.2, false);
  b.Engine.DrawDeviceRowEnds(50, 50, 50, 50, clRed, rsBothSolid, 1, 12, 35, false);
  b.Engine.DrawDeviceRowHead(10, 10, 40, 10, 0, 5, true);
  b.Engine.DrawDeviceRowHead(10, 10, 40, 10, 5, 0, true);
  EXPECT_EQ(b.Canvas.Count("Polygon"), 0);
  EXPECT_EQ(b.Canvas.Count("Polyline"), 0);
}

TEST(TVRDrawEngineRowEnds, SegmentRowHeadNeedsMoreThanOneWorldUnit)
{
  const struct {
    double Length;
    int Heads;
  } cases[] = {{0.5, 0}, {1.0, 0}, {1.5, 1}, {8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    Bench b(10);
    b.Engine.DrawSegmentRowHead({5, 10, 0}, {5 + c.Length, 10, 0}, true, 123, 3.5, 1.2);
    EXPECT_EQ(b.Canvas.Count("Polygon"), c.Heads);
  }
  // Converted and rounded: 35 pixels long, 12 to either side.
  Bench b(10);
  b.Engine.DrawSegmentRowHead({5, 10, 0}, {15, 10, 0}, false, 0, 3.5, 1.2);
  EXPECT_EQ(b.Canvas.Last("Polyline"), "Polyline 115 88 150 100 115 112");
}

TEST(TVRDrawEngineRowEnds, DeviceHeadsOfAxisParallelSegments)
{
  const struct {
    const char* Name;
    TPoint Tail, Tip;
    const char* Head;
  } cases[] = {
      {"right", {50, 100}, {150, 100}, "Polygon 115 88 150 100 115 112"},
      {"left", {150, 100}, {50, 100}, "Polygon 85 88 50 100 85 112"},
      {"down", {100, 50}, {100, 150}, "Polygon 88 115 100 150 112 115"},
      {"up", {100, 150}, {100, 50}, "Polygon 88 85 100 50 112 85"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b;
    b.Engine.DrawDeviceRowHead(c.Tail.X, c.Tail.Y, c.Tip.X, c.Tip.Y, 12, 35, true);
    EXPECT_EQ(b.Canvas.Last("Polygon"), c.Head);
  }
}

TEST(TVRDrawEngineRowEnds, DeviceHeadsOfSlopedSegmentsMatchTheWorldRule)
{
  // Tip (100, 100), tails along 3-4-5 directions in every quadrant; L 10, W 5:
  // the base centre lies 10 pixels back along the segment, the corners 5 to
  // either side, within a pixel of rounding.
  const TPoint tails[] = {{70, 60}, {130, 60}, {70, 140}, {130, 140}, {60, 70}, {140, 130}};
  for (const TPoint& tail : tails) {
    SCOPED_TRACE(tail.X * 1000 + tail.Y);
    Bench b;
    b.Engine.DrawDeviceRowHead(tail.X, tail.Y, 100, 100, 5, 10, true);
    const std::vector<TPoint> head = LoggedPoints(b.Canvas.Last("Polygon"));
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[1], (TPoint{100, 100}));
    const double len = std::hypot(100.0 - tail.X, 100.0 - tail.Y);
    const double ux = (100 - tail.X) / len, uy = (100 - tail.Y) / len;
    const double cx = 100 - 10 * ux, cy = 100 - 10 * uy;
    const double nx = -uy * 5, ny = ux * 5;
    const bool firstLeft = std::hypot(head[0].X - (cx + nx), head[0].Y - (cy + ny)) <
                           std::hypot(head[0].X - (cx - nx), head[0].Y - (cy - ny));
    const TPoint& plus = firstLeft ? head[0] : head[2];
    const TPoint& minus = firstLeft ? head[2] : head[0];
    EXPECT_NEAR(plus.X, cx + nx, 1.0);
    EXPECT_NEAR(plus.Y, cy + ny, 1.0);
    EXPECT_NEAR(minus.X, cx - nx, 1.0);
    EXPECT_NEAR(minus.Y, cy - ny, 1.0);
  }
}

TEST(TVRDrawEngineRowEnds, DeviceLineHeadsAreShallowAndWide)
{
  // Scale 10: half-width 3.5 world units = 35 pixels, length 1.2 = 12 pixels.
  Bench b(10);
  b.Engine.DrawDeviceLineWithEnds(50, 100, 150, 100, clGreen, 1, psSolid, rsRightSolid);
  EXPECT_EQ(b.Canvas.Last("Polygon"), "Polygon 138 65 150 100 138 135");
  EXPECT_EQ(b.At(100, 100), clGreen);
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsClear);

  b.Canvas.ClearCalls();
  b.Engine.DrawDeviceLineWithEndsReal(49.6, 100.4, 150.2, 99.5, clGreen, 1, psSolid, rsLeftLight);
  EXPECT_EQ(b.Canvas.Last("Polyline"), "Polyline 62 65 50 100 62 135");
  EXPECT_EQ(b.Canvas.Last("LineTo"), "LineTo 150 100");
}

TEST(TVRDrawEngineRowEnds, DeviceArrowLineKeepsThePenAndTheBrushColour)
{
  Bench b(10);
  b.Engine.SetPen(3, psDash, clRed);
  b.Engine.SetBrush(clBlue, bsClear);
  b.Engine.DrawDeviceArrowLine({50, 100}, {150, 100}, rsRightSolid);
  EXPECT_EQ(b.Engine.GetPenWidth(), 3);
  EXPECT_EQ(b.Engine.GetPenColor(), clRed);
  EXPECT_EQ(b.Engine.GetPenStyle(), psSolid);
  EXPECT_EQ(b.At(142, 100), clRed);  // the line runs through the head
  EXPECT_EQ(b.At(141, 90), clBlue);  // inside the head, off the line
  EXPECT_EQ(b.At(100, 100), clRed);
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsClear);
  EXPECT_EQ(b.Canvas.GetBrush().Color, clBlue);
}

TEST(TVRDrawEngineRowEnds, LineWithEndsXYDrawsTheLineBeforeTheHeads)
{
  Bench b(10);
  b.Engine.DrawLineWithEndsXY(clRed, 1, 5, 10, 15, 10, psSolid, rsRightSolid, 3.5, 1.2, false);
  ASSERT_GE(FirstCall(b.Canvas, "LineTo"), 0);
  EXPECT_LT(FirstCall(b.Canvas, "LineTo"), FirstCall(b.Canvas, "Polygon"));
  EXPECT_EQ(b.At(100, 100), clRed);
  EXPECT_EQ(b.At(135, 101), clRed);
}

TEST(TVRDrawEngineRowEnds, PolylineHeadsPointAlongTheFirstAndLastSegments)
{
  // Scale 10: (5, 5) -> (5, 15) -> (15, 15): the start head points up to
  // (50, 50), the end head right to (150, 150).
  Bench b(10);
  b.Engine.DrawPolylineWithEnds({{5, 5, 0}, {5, 15, 0}, {15, 15, 0}}, clRed, 1, psSolid, rsBothSolid, 3.5, 1.2);
  EXPECT_EQ(b.Canvas.Count("Polygon"), 2);
  EXPECT_TRUE(b.Set(54, 65));   // inside the start head
  EXPECT_TRUE(b.Set(135, 154)); // inside the end head
  EXPECT_TRUE(b.Set(50, 100));  // the polyline
  EXPECT_FALSE(b.Set(100, 100));

  // Style 7 dashes each segment: 20-pixel dashes from each vertex.
  Bench dashed(10);
  dashed.Engine.DrawPolylineWithEnds({{5, 5, 0}, {5, 15, 0}, {15, 15, 0}}, clRed, 1, 7, rsNone, 3.5, 1.2);
  EXPECT_TRUE(dashed.Set(50, 60));
  EXPECT_FALSE(dashed.Set(50, 72));  // gap 70-77.5
  EXPECT_TRUE(dashed.Set(60, 150));  // the second segment starts with a dash
  EXPECT_FALSE(dashed.Set(72, 150));
  EXPECT_EQ(dashed.Engine.GetPenStyle(), psSolid);

  Bench one(10);
  one.Engine.DrawPolylineWithEnds({{5, 5, 0}}, clRed, 1, psSolid, rsBothSolid, 3.5, 1.2);
  EXPECT_EQ(one.Canvas.Count("Polygon"), 0);
}

TEST(TVRDrawEngineRowEnds, CurveHeadsPointAlongTheCurveAndNeedFiveUnits)
{
  // A straight Bezier list (5, 10) -> (15, 10): both heads along it.
  Bench b(10);
  const TDoublePointArr line = {{5, 10, 0}, {5, 10, 0}, {15, 10, 0}, {15, 10, 0}};
  b.Engine.DrawCurveRowEnds(line, 4, clRed, 1, rsBothSolid, 3.5, 1.2);
  ASSERT_EQ(b.Canvas.Count("Polygon"), 2);
  EXPECT_EQ(b.Canvas.Last("Polygon"), "Polygon 115 112 150 100 115 88 115 112");
  EXPECT_TRUE(b.Set(65, 101));

  // The end piece is 3 units long: no head at the end, the start head stays.
  Bench s(10);
  const TDoublePointArr shortEnd = {{2, 10, 0}, {2, 10, 0}, {12, 10, 0}, {12, 10, 0},
                                    {12, 10, 0}, {15, 10, 0}, {15, 10, 0}};
  s.Engine.DrawCurveRowEnds(shortEnd, 7, clRed, 1, rsBothSolid, 3.5, 1.2);
  EXPECT_EQ(s.Canvas.Count("Polygon"), 1);
  EXPECT_TRUE(s.Set(35, 101));
  EXPECT_FALSE(s.Set(140, 101));
}

TEST(TVRDrawEngineRowEnds, OnlyFilledHeadsMakeARegion)
{
  Bench b(10);
  TRegionHandle filled;
  b.Engine.DrawRowHeadRgn(true, filled, 5, 10, 15, 10, 3.5, 1.2);
  ASSERT_TRUE(filled.HasRegion());
  EXPECT_TRUE(filled.Get()->Contains(140, 100));
  EXPECT_FALSE(filled.Get()->Contains(110, 100));

  TRegionHandle open;
  b.Engine.DrawRowHeadRgn(false, open, 5, 10, 15, 10, 3.5, 1.2);
  EXPECT_FALSE(open.HasRegion());
  EXPECT_TRUE(open.WantsRegion());
}

TEST(TVRDrawEngineRowEnds, DeviceHeadsBeyondThePixelRangeAreNotDrawn)
{
  Bench b;
  b.Engine.DrawDeviceRowHead(0, 0, 2000000000, 1, 12, 35, true);
  b.Engine.DrawDeviceRowHead(10, 10, 50, 10, 12, 2000000000, true);
  EXPECT_EQ(b.Canvas.Count("Polygon"), 0);
  b.Engine.DrawDeviceRowHead(10, 10, 50, 10, 5, 10, true);
  EXPECT_EQ(b.Canvas.Count("Polygon"), 1);
}
