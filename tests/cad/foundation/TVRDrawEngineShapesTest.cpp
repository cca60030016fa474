// Lines, polygons, rectangles, circles, markers and regions of the render
// engine, checked on the pixels of a real image and on the calls it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRMarkerRun.h"
#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRIntPoints.h"
#include "platform/RecordingCanvas.h"
#include "platform/Region.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

using Bench = EngineBench;
using Pixel = EnginePixel;

/// A view's map of 130 by 151 pixels at (35, Top) with the given zero
/// corner, scale and offset.
TSurfaceMap ViewMap(double Scale, bool FromLeft, bool FromTop, TDoublePoint Offset, int32_t Top)
{
  TSurfaceMap m;
  m.Scale = Scale;
  m.FromLeft = FromLeft;
  m.FromTop = FromTop;
  m.Left = 35;
  m.Top = Top;
  m.Width = 130;
  m.Height = 151;
  m.Offset = Offset;
  return m;
}

}  // namespace

TEST(TVRDrawEngineShapes, DevicePolygonIsClosedByItsFirstPointAndItsRegionCoversIt)
{
  Bench b;
  b.Engine.SetPen(1, psSolid, clBlack);
  b.Engine.SetBrush(clRed, bsSolid);
  TRegionHandle region;
  b.Engine.DrawDevicePolygon(TPointArr{{20, 20}, {80, 20}, {20, 80}}, region);
  EXPECT_EQ(b.Canvas.Last("Polygon"), "Polygon 20 20 80 20 20 80 20 20");
  ASSERT_TRUE(region.HasRegion());
  EXPECT_TRUE(region.Get()->Contains(30, 30));
  EXPECT_FALSE(region.Get()->Contains(70, 70));
  EXPECT_EQ(b.At(30, 30), clRed);
  EXPECT_EQ(b.At(20, 50), clBlack);  // the closing edge is outlined
  EXPECT_FALSE(b.Set(70, 70));
}

TEST(TVRDrawEngineShapes, RegionHandleRule)
{
  // 0 asks for a region, 1 wants none, a held region is left alone.
  Bench b;
  const TDoublePointArr tri = {{10, 10}, {60, 10}, {10, 60}};
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawPolygon(tri, none);
  EXPECT_EQ(none.Code(), 1);

  TRegionHandle held;
  held.Offer(TRegion::Rect(0, 0, 5, 5));
  b.Engine.DrawPolygon(tri, held);
  EXPECT_EQ(*held.Get(), TRegion::Rect(0, 0, 5, 5));

  TRegionHandle wanted;
  b.Engine.DrawPolygon(tri, wanted);
  ASSERT_TRUE(wanted.HasRegion());
  EXPECT_TRUE(wanted.Get()->Contains(20, 20));
}

TEST(TVRDrawEngineShapes, RectAtConvertsItsSizeAndItsRegionIsTheRectangle)
{
  // Width 1 and height 0.4 world units at scale 10: 10 x 4 pixels at (100, 50).
  Bench b(10);
  TRegionHandle region;
  b.Engine.DrawRectAt({10, 5, 0}, clBlack, 1, 0.4, 1, psSolid, clBlue, bsSolid, region);
  ASSERT_TRUE(region.HasRegion());
  EXPECT_EQ(region.Get()->Bounds(), (TRect{100, 50, 110, 54}));
  EXPECT_EQ(region.Get()->Area(), 40);
  EXPECT_TRUE(b.Set(100, 50));
  EXPECT_TRUE(b.Set(109, 53));
  EXPECT_FALSE(b.Set(110, 50));
  EXPECT_FALSE(b.Set(100, 54));
}

TEST(TVRDrawEngineShapes, QuadIsDrawnFromTheLastCornerBackwards)
{
  Bench b;
  TRegionHandle region;
  b.Engine.DrawQuad({10, 10, 0}, {50, 10, 0}, {50, 30, 0}, {10, 30, 0}, clBlack, 1, psSolid, clGreen, bsSolid, region);
  EXPECT_EQ(b.Canvas.Last("Polygon"), "Polygon 10 30 50 30 50 10 10 10 10 30");
  ASSERT_TRUE(region.HasRegion());
  EXPECT_EQ(region.Get()->Bounds(), (TRect{10, 10, 50, 30}));

  b.Canvas.ClearCalls();
  b.Engine.DrawRectXY(clBlack, 1, 60, 60, 90, 80, psSolid, clGreen, bsSolid);
  EXPECT_EQ(b.Canvas.Last("Polygon"), "Polygon 60 80 90 80 90 60 60 60 60 80");
  EXPECT_EQ(b.At(75, 70), clGreen);
}

TEST(TVRDrawEngineShapes, StyledPolygonUsesThePatternForThisCallOnly)
{
  Bench b;
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(Qt::red);
  TRegionHandle region;
  b.Engine.DrawStyledPolygon({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, clBlack, 1, psSolid, clBlue, bsSolid, region,
                             &pattern);
  EXPECT_EQ(b.At(30, 30), clRed);
  EXPECT_TRUE(b.Canvas.GetBrush().Pattern.isNull());
  EXPECT_EQ(b.Canvas.GetBrush().Color, clBlue);
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsSolid);
  EXPECT_TRUE(region.HasRegion());
}

TEST(TVRDrawEngineShapes, DashedLineOfFiveUnits)
{
  // Scale 10: dashes over [0, 20] and [27.5, 47.5] pixels, then the gap to 50.
  Bench b(10);
  b.Engine.SetPen(1, psSolid, clBlack);
  b.Engine.DrawDashedLine({0, 10, 0}, {5, 10, 0});
  const struct {
    int X;
    bool Set;
  } cases[] = {{0, true}, {19, true}, {20, false}, {25, false}, {27, false}, {28, true},
               {47, true}, {48, false}, {49, false}, {50, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(b.Set(c.X, 100), c.Set);
  }
  EXPECT_EQ(b.Canvas.Count("LineTo"), 2);
}

TEST(TVRDrawEngineShapes, DashedLineOfZeroLengthDrawsNothing)
{
  Bench b;
  b.Engine.DrawDashedLine({10, 10, 0}, {10, 10, 0});
  EXPECT_EQ(b.Canvas.Count("LineTo"), 0);
}

TEST(TVRDrawEngineShapes, Markers)
{
  // Markers about (100, 100); the boxes are the marker's own geometry.
  const struct {
    uint8_t Kind;
    double Size;
    std::vector<Pixel> SetPixels;
    std::vector<Pixel> ClearPixels;
  } cases[] = {
      {0, 3, {{97, 97}, {102, 102}, {100, 100}}, {{103, 103}, {96, 100}}},
      {1, 3, {{100, 100}, {97, 100}}, {{95, 100}, {104, 100}}},
      {2, 5, {{100, 95}, {100, 104}, {95, 100}, {104, 100}}, {{100, 105}, {105, 100}, {102, 102}}},
      {3, 5, {{95, 105}, {102, 102}, {98, 102}}, {{100, 95}, {95, 100}}},
      {4, 5, {{98, 105}, {98, 100}, {104, 98}}, {{102, 100}, {95, 100}}},
      {5, 3, {{100, 100}, {94, 100}, {97, 100}}, {{95, 100}, {93, 100}}},
      {6, 3, {{96, 100}}, {{100, 100}, {95, 100}}},
      {7, 5, {}, {{100, 100}, {100, 95}, {95, 100}}},
      {9, 5, {}, {{100, 100}, {100, 95}, {95, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    Bench b;
    b.Engine.DrawMarker(c.Kind, clRed, 100, 100, 0, c.Size, false);
    for (const Pixel& p : c.SetPixels)
      EXPECT_EQ(b.At(p.X, p.Y), clRed) << p.X << "," << p.Y;
    for (const Pixel& p : c.ClearPixels)
      EXPECT_FALSE(b.Set(p.X, p.Y)) << p.X << "," << p.Y;
    if (c.Kind == 7 || c.Kind == 9) {
      EXPECT_EQ(b.CountSet(), 0);
    }
  }
}

TEST(TVRDrawEngineShapes, CompositeMarkerIsAPlusAndAnOpenCircleOfHalfTheSize)
{
  Bench b;
  b.Engine.DrawMarker(8, clRed, 100, 100, 0, 6, false);
  const auto& calls = b.Canvas.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 100 106"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 106 100"), calls.end());
  EXPECT_EQ(b.Canvas.Last("Ellipse"), "Ellipse 96 96 104 104");
  EXPECT_EQ(b.Canvas.Count("Ellipse"), 1);
}

TEST(TVRDrawEngineShapes, XorMarkersDrawnTwiceLeaveNoTrace)
{
  for (uint8_t kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE(int(kind));
    Bench b;
    b.Engine.DrawMarker(kind, clBlue, 100, 100, 0, 5, true);
    if (kind != 7) {
      EXPECT_GT(b.CountSet(), 0);
    }
    b.Engine.DrawMarker(kind, clBlue, 100, 100, 0, 5, true);
    EXPECT_EQ(b.CountSet(), 0);
    EXPECT_EQ(b.Engine.GetPenMode(), pmXor);
  }
}

TEST(TVRDrawEngineShapes, MarkersOneAfterAnotherPaintAsIfEachMadeItsOwnSettings)
{
  // The recording canvas hears every setting each marker makes; a plain
  // painter canvas may be left with the one before's. Run side by side
  // through the same markers and the same changes between them, both
  // pictures must be the same pixels. The same again with the markers
  // drawn as a run (TMarkerRun, told of each change between them).
  enum Between { None, CanvasPen, CanvasMix, EngineBrush, WidthScale, LockDash, Unlock, EnginePen, EngineMode, Rebind };
  struct Step {
    uint8_t Kind;
    TColor Color;
    double X, Y, Size;
    bool Xor;
    Between Change;
  };
  const Step steps[] = {
      // One colour in a run, overlapping, then another colour over it.
      {0, clBlue, 20, 20, 4, false, None},       {0, clBlue, 26, 22, 4, false, None},
      {0, clBlue, 30, 24, 3, false, None},       {1, clRed, 28, 24, 4, false, None},
      {1, clRed, 40, 40, 4, false, None},        {0, clRed, 44, 40, 4, false, None},
      {2, clGreen, 60, 60, 5, false, None},      {3, clGreen, 64, 60, 5, false, None},
      {4, clGreen, 70, 60, 5, false, None},
      // XOR and back to copy.
      {0, clBlue, 80, 80, 4, true, None},        {0, clBlue, 82, 82, 4, true, None},
      {0, clBlue, 84, 84, 4, false, None},
      // Markers that leave the brush otherwise than they found it.
      {5, clNavy, 100, 150, 4, false, None},     {0, clNavy, 104, 150, 4, false, None},
      {6, clMaroon, 120, 150, 4, false, None},   {0, clMaroon, 122, 150, 4, false, None},
      {8, clPurple, 140, 150, 6, false, None},   {8, clPurple, 150, 150, 6, false, None},
      // Settings changed between markers of one colour.
      {0, clBlue, 20, 100, 4, false, CanvasPen}, {0, clBlue, 26, 100, 4, false, CanvasMix},
      {0, clBlue, 32, 100, 4, false, EngineBrush}, {0, clBlue, 38, 100, 4, false, WidthScale},
      {2, clBlue, 44, 100, 4, false, None},      {2, clBlue, 50, 100, 5, false, LockDash},
      {3, clBlue, 56, 100, 5, false, None},      {3, clBlue, 62, 100, 5, false, Unlock},
      {0, clBlue, 68, 100, 4, false, EnginePen}, {0, clBlue, 74, 100, 4, false, EngineMode},
      {0, clBlue, 80, 100, 4, false, Rebind},    {0, clBlue, 86, 100, 4, false, None},
  };
  auto run = [&](TVRDrawEngine& Engine, TCanvas& Canvas, bool AsRun) {
    TMarkerRun markers(Engine);
    for (const Step& s : steps) {
      if (s.Change != None)
        markers.Interrupt();
      switch (s.Change) {
      case CanvasPen: Canvas.SetPen(TCanvasPen{clRed, 3, psSolid, true}); break;
      case CanvasMix: Canvas.SetRop2(R2_NOT); break;
      case EngineBrush: Engine.SetBrush(clYellow, bsClear); break;
      case WidthScale: Engine.SetPenWidthScale(3); break;
      case LockDash: Engine.LockPenStyle(psDash); break;
      case Unlock: Engine.UnlockPenStyle(); break;
      case EnginePen: Engine.SetPen(3, psDot, clBlue); break;
      case EngineMode: Engine.SetPenMode(pmNot); break;
      case Rebind: Engine.SetCanvas(&Canvas); break;
      case None: break;
      }
      if (AsRun)
        markers.Draw(s.Kind, s.Color, s.X, s.Y, 0, s.Size, s.Xor);
      else
        Engine.DrawMarker(s.Kind, s.Color, s.X, s.Y, 0, s.Size, s.Xor);
    }
  };
  for (const bool asRun : {false, true}) {
    SCOPED_TRACE(asRun ? "as a run" : "one by one");
    Bench recorded;
    run(recorded.Engine, recorded.Canvas, asRun);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TPainterCanvas canvas(&image);
      TVRDrawEngine engine;
      engine.SetCanvas(&canvas);
      run(engine, canvas, asRun);
    }
    const QImage& expected = recorded.Canvas.Image();
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(recorded.CountSet(), 500);
    // Every marker set its pen on the recording canvas: one each, a second
    // for each composite marker, and the three changes that set a pen
    // themselves.
    EXPECT_EQ(recorded.Canvas.Count("SetPen"), int(std::size(steps)) + 2 + 3);
  }
}

TEST(TVRDrawEngineShapes, AMarkerRunSetsThePixelsOfItsMarkersDrawnOneByOne)
{
  // Boxes, crosses, round and spacing grips of a run inside what the canvas lets them set go
  // straight into its pixels; those over the image's or the clip's edges,
  // of other sizes or between other markers go through the canvas. Drawn
  // as a run on a plain painter canvas and one by one on the recording
  // canvas (which hears every call), with a line from the pen's place after
  // them, the pictures must be the same pixels.
  struct Marker {
    uint8_t Kind;
    TColor Color;
    double X, Y, Size;
    bool LineBefore = false;  // a dotted line through the engine first (the run paused)
  };
  const std::vector<Marker> alongEdges = {
      // Boxes inside, at and over each edge of the 200 x 200 image.
      {0, clBlue, 100, 100, 3}, {0, clBlue, 1, 50, 3},   {0, clBlue, 2, 60, 3},    {0, clBlue, 3, 70, 3},
      {0, clBlue, 197, 80, 3},  {0, clBlue, 198, 90, 3}, {0, clBlue, 60, 3, 3},    {0, clBlue, 70, 197, 3},
      {0, clBlue, 80, 198, 3},  {0, clBlue, -10, 40, 3}, {0, clBlue, 250, 40, 3},  {0, clBlue, 40, -2, 3},
      // Widths of two, four, eight and ten pixels; sizes a box is not set for.
      {0, clBlue, 120, 20, 1},  {0, clBlue, 130, 20, 2}, {0, clBlue, 140, 20, 4},  {0, clBlue, 155, 20, 5},
      {0, clBlue, 120, 40, 0.5}, {0, clBlue, 130, 40, 2.5}, {0, clBlue, 140, 40, -3}, {0, clBlue, 150, 40, 0},
      // Crosses likewise, among boxes, ellipses and slanted crosses.
      {2, clBlue, 100, 130, 4}, {2, clBlue, 0, 110, 4},  {2, clBlue, 4, 120, 4},   {2, clBlue, 196, 130, 4},
      {2, clBlue, 199, 140, 4}, {2, clBlue, 110, 0, 4},  {2, clBlue, 120, 196, 4}, {2, clBlue, 130, 199, 4},
      {1, clBlue, 60, 150, 3},  {0, clBlue, 66, 150, 3}, {3, clBlue, 72, 150, 3},  {2, clBlue, 78, 150, 3},
      {2, clBlue, 84, 150, 1},  {2, clBlue, 90, 150, 0.5}, {2, clBlue, 96, 150, -2}, {4, clBlue, 102, 150, 3},
      // Round grips of several sizes in one colour.
      {1, clBlue, 150, 100, 3}, {1, clBlue, 160, 100, 2}, {1, clBlue, 170, 100, 4}, {1, clBlue, 182, 100, 3},
      // Another colour, then back: each sets its pixels in its own.
      {0, clRed, 60, 170, 3},   {2, clRed, 66, 170, 3},  {0, clBlue, 72, 170, 3},  {2, clBlue, 78, 170, 3},
      // Markers that change the brush between boxes of one colour.
      {5, clBlue, 90, 170, 3},  {0, clBlue, 96, 170, 3}, {6, clBlue, 102, 170, 3}, {0, clBlue, 108, 170, 3},
      {8, clBlue, 114, 170, 4}, {2, clBlue, 120, 170, 3}, {0, clBlue, 126, 170, 3},
      // Text spacing grips inside and over the edge.
      {4, clBlue, 100, 60, 3},  {4, clBlue, 193, 70, 3}, {4, clBlue, 194, 80, 3},  {4, clBlue, 60, 197, 3},
      {4, clBlue, 100, 70, 1},  {4, clBlue, 110, 70, 2.5},
      // The last markers set straight in a colour the canvas does not hold:
      // the pen the line after them draws with is theirs.
      {0, clRed, 140, 185, 3},  {0, clBlue, 150, 185, 3}, {4, clBlue, 160, 182, 3},
  };
  // A polyline's grips: a dotted line to its active vertex drawn through the
  // engine among them.
  std::vector<Marker> withLines;
  for (int i = 0; i < 10; ++i) {
    withLines.push_back({1, clBlue, 20.0 + 15 * i, 30.0 + 3 * i, 2, false});
    withLines.push_back({1, i % 3 == 1 ? clRed : clBlue, 25.0 + 15 * i, 60.0, 2, i % 3 == 1});
    withLines.push_back({0, clBlue, 30.0 + 15 * i, 90.0, 3, i % 4 == 2});
    withLines.push_back({2, clGreen, 20.0 + 15 * i, 120.0, 3, false});
  }
  std::vector<Marker> acrossAClip;
  for (int i = 0; i < 12; ++i) {
    acrossAClip.push_back({0, clGreen, 26.0 + i, 20.0 + 8 * i, 3});
    acrossAClip.push_back({2, clGreen, 40.0 + 8 * i, 26.0 + i, 3});
    acrossAClip.push_back({0, clGreen, 166.0 + i, 40.0 + 8 * i, 3});
    acrossAClip.push_back({2, clGreen, 60.0 + 8 * i, 166.0 + i, 3});
  }
  TRegion rect = TRegion::Rect(30, 30, 170, 170);
  TRegion twoRects = TRegion::Rect(10, 10, 90, 90);
  twoRects.CombineWith(TRegion::Rect(110, 110, 190, 190), rcOr);
  const struct {
    const char* Name;
    const TRegion* Clip;
    const std::vector<Marker>* Markers;
  } cases[] = {
      {"along the image's edges", nullptr, &alongEdges},
      {"along a clip's edges", &rect, &acrossAClip},
      {"under a clip of two rectangles", &twoRects, &alongEdges},
      {"under a clip of two rectangles, across a clip", &twoRects, &acrossAClip},
      {"with lines among them", nullptr, &withLines},
  };
  auto draw = [](TVRDrawEngine& Engine, TCanvas& Canvas, const TRegion* Clip, const std::vector<Marker>& Markers,
                 bool AsRun) {
    if (Clip)
      Canvas.SelectClipRegion(Clip);
    {
      TMarkerRun run(Engine);
      for (const Marker& m : Markers) {
        if (m.LineBefore) {
          if (AsRun)
            run.Pause();
          Engine.DrawLineWithEndsXY(clRed, 1, m.X, m.Y, m.X + 40, m.Y + 9, psDot, rsNone, 0, 0, false);
        }
        if (AsRun)
          run.Draw(m.Kind, m.Color, m.X, m.Y, 0, m.Size, false);
        else
          Engine.DrawMarker(m.Kind, m.Color, m.X, m.Y, 0, m.Size, false);
      }
    }
    // The pen, where and as the last marker left it.
    Canvas.LineTo(150, 190);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench oneByOne;
    draw(oneByOne.Engine, oneByOne.Canvas, c.Clip, *c.Markers, false);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TPainterCanvas canvas(&image);
      TVRDrawEngine engine;
      engine.SetCanvas(&canvas);
      draw(engine, canvas, c.Clip, *c.Markers, true);
    }
    const QImage& expected = oneByOne.Canvas.Image();
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(oneByOne.CountSet(), 150);
  }
}

TEST(TVRDrawEngineShapes, AMarkerRunOnAPlainViewsMapPutsEachMarkerWhereTheEnginesFunctionDoes)
{
  // A run maps its points with the view's map itself; DrawMarker calls the
  // engine's function. Maps of every zero corner, with scales and offsets
  // that leave points on and near half pixels, must give the same calls.
  struct Case {
    const char* Name;
    TSurfaceMap Map;
  };
  auto map = [](double Scale, bool FromLeft, bool FromTop, TDoublePoint Offset) {
    return ViewMap(Scale, FromLeft, FromTop, Offset, 17);
  };
  const Case cases[] = {
      {"top left, whole", map(2, true, true, {})},
      {"top left, halves", map(0.5, true, true, {0.5, -0.5})},
      {"bottom right, odd scale", map(1.37, false, false, {0.25, 0.75})},
      {"bottom left, small scale", map(0.1, true, false, {-0.5, 0.5})},
      {"top left, negative halves", map(1, true, true, {-0.5, -0.5})},
  };
  // Besides points inside: points on negative half pixels (rounded away
  // from zero), on the device range's edge, far beyond it and not a number.
  constexpr double edge = kMaxDeviceCoord;
  const TDoublePoint points[] = {{0, 0},          {1, 3},       {7.3, 11.1},         {33, 41},
                                 {-5, 60.5},      {101, 99},    {0.7, 0.3},          {-40, -43},
                                 {-36, -18},      {edge - 35, -edge - 17},           {-edge - 35.25, edge - 16.75},
                                 {-1.0e12, 1.0e12}, {std::numeric_limits<double>::quiet_NaN(), 5}};
  // How often the view was asked for its map: once by a run that maps the
  // points itself.
  static int asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSurfaceMap now = c.Map;
    auto draw = [&](bool AsRun) {
      Bench b;
      b.Engine.OnWorldToDevice = TPlainWorldToDevice{&now, [](const void* V) {
                                                       ++asked;
                                                       return *static_cast<const TSurfaceMap*>(V);
                                                     }};
      TMarkerRun markers(b.Engine);
      uint8_t kind = 0;
      for (const TDoublePoint& p : points)
        for (const TColor color : {clBlue, clRed}) {
          if (AsRun)
            markers.Draw(kind, color, p.X, p.Y, 0, 4, false);
          else
            b.Engine.DrawMarker(kind, color, p.X, p.Y, 0, 4, false);
          kind = uint8_t((kind + 1) % 9);
        }
      return b.Canvas.Calls();
    };
    const std::vector<QString> oneByOne = draw(false);
    asked = 0;
    EXPECT_EQ(draw(true), oneByOne);
    EXPECT_EQ(asked, 1);
    EXPECT_GT(oneByOne.size(), std::size(points) * 2);
  }
}

TEST(TVRDrawEngineShapes, PointsMappedTogetherGoWhereTheEngineMapsEachAlone)
{
  // WorldToDevicePoints takes a plain view's map once for all the points;
  // each must land where WorldToDevicePoint puts it alone, under every zero
  // corner, scales and offsets that leave points on and near half pixels,
  // the device range's edge and beyond, and under a function that is not a
  // plain view's (each point through it).
  auto map = [](double Scale, bool FromLeft, bool FromTop, TDoublePoint Offset) {
    return ViewMap(Scale, FromLeft, FromTop, Offset, -17);
  };
  struct Case {
    const char* Name;
    TSurfaceMap Map;
    bool Plain;
  };
  const Case cases[] = {
      {"top left, whole", map(2, true, true, {}), true},
      {"top left, halves", map(0.5, true, true, {0.5, -0.5}), true},
      {"bottom right, odd scale", map(1.37, false, false, {0.25, 0.75}), true},
      {"top right, small scale", map(0.1, false, true, {-0.5, 0.5}), true},
      {"bottom left, through a function", map(3.1, true, false, {0.5, 0.5}), false},
  };
  constexpr double edge = kMaxDeviceCoord;
  const TDoublePoint points[] = {{0, 0},     {1, 3},         {7.3, 11.1},          {-5, 60.5},
                                 {0.7, 0.3}, {-40.25, -43},  {edge - 35, -edge + 17}, {-1.0e12, 1.0e12},
                                 {std::numeric_limits<double>::quiet_NaN(), 5}, {2.5, -2.5}};
  static int asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSurfaceMap now = c.Map;
    Bench b;
    if (c.Plain) {
      b.Engine.OnWorldToDevice = TPlainWorldToDevice{&now, [](const void* V) {
                                                       ++asked;
                                                       return *static_cast<const TSurfaceMap*>(V);
                                                     }};
    } else {
      b.Engine.OnWorldToDevice = [&now](double& X, double& Y, double&) {
        ++asked;
        now.Apply(X, Y);
      };
    }
    std::vector<TPoint> alone;
    for (const TDoublePoint& p : points)
      alone.push_back(b.Engine.WorldToDevicePoint(p));
    std::vector<TPoint> together(std::size(points));
    asked = 0;
    WorldToDevicePoints(b.Engine, points, std::size(points), together.data());
    EXPECT_EQ(asked, c.Plain ? 1 : int(std::size(points)));
    for (size_t i = 0; i < std::size(points); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(together[i].X, alone[i].X);
      EXPECT_EQ(together[i].Y, alone[i].Y);
    }
  }
}

TEST(TVRDrawEngineShapes, AMarkerRunInterruptedForAnotherMapMapsWithThatOne)
{
  // The engine bound to another view's map between two markers of a run
  // (which is interrupted for it): the second marker goes where the new map
  // puts it, as DrawMarker puts it.
  TSurfaceMap first, second;
  first.Scale = 2;
  first.Width = second.Width = 200;
  first.Height = second.Height = 200;
  second.Scale = 3;
  second.FromLeft = false;
  second.Left = 7;
  auto bind = [](Bench& B, const TSurfaceMap& Map) {
    B.Engine.OnWorldToDevice =
        TPlainWorldToDevice{&Map, [](const void* V) { return *static_cast<const TSurfaceMap*>(V); }};
  };
  Bench byRun, oneByOne;
  bind(byRun, first);
  bind(oneByOne, first);
  TMarkerRun markers(byRun.Engine);
  markers.Draw(0, clBlue, 10, 10, 0, 4, false);
  oneByOne.Engine.DrawMarker(0, clBlue, 10, 10, 0, 4, false);
  bind(byRun, second);
  bind(oneByOne, second);
  markers.Interrupt();
  markers.Draw(0, clBlue, 20, 30, 0, 4, false);
  oneByOne.Engine.DrawMarker(0, clBlue, 20, 30, 0, 4, false);
  EXPECT_EQ(byRun.Canvas.Calls(), oneByOne.Canvas.Calls());
}

TEST(TVRDrawEngineShapes, AGripWalksRunGoesToTheFigureItVouchedForOnItsEngineOnly)
{
  Bench a, b;
  const int first = 0, second = 0;  // two figures, by address
  EXPECT_EQ(TGripRun::For(&first, a.Engine), nullptr);
  {
    TGripRun walk(a.Engine);
    EXPECT_EQ(TGripRun::For(&first, a.Engine), nullptr);
    walk.Vouch(&first);
    TMarkerRun* run = TGripRun::For(&first, a.Engine);
    EXPECT_NE(run, nullptr);
    EXPECT_EQ(TGripRun::For(&second, a.Engine), nullptr);
    EXPECT_EQ(TGripRun::For(&first, b.Engine), nullptr);
    EXPECT_EQ(TGripRun::For(nullptr, a.Engine), nullptr);
    {
      // A walk within a walk (another drawing's grips) is the one asked.
      TGripRun inner(b.Engine);
      inner.Vouch(&second);
      EXPECT_EQ(TGripRun::For(&first, a.Engine), nullptr);
      EXPECT_NE(TGripRun::For(&second, b.Engine), nullptr);
    }
    EXPECT_EQ(TGripRun::For(&first, a.Engine), run);
    walk.Interrupt();
    EXPECT_EQ(TGripRun::For(&first, a.Engine), nullptr);
    walk.Vouch(&first);
  }
  EXPECT_EQ(TGripRun::For(&first, a.Engine), nullptr);
}

TEST(TVRDrawEngineShapes, CircleRegionIsTheEllipseOfItsBox)
{
  Bench b(10);
  TRegionHandle region;
  b.Engine.DrawCircleRgn({10, 10, 0}, clBlack, 3, 1, psSolid, clYellow, bsSolid, region, false);
  EXPECT_EQ(b.Canvas.Last("Ellipse"), "Ellipse 70 70 130 130");
  ASSERT_TRUE(region.HasRegion());
  EXPECT_EQ(*region.Get(), TRegion::Ellipse(70, 70, 130, 130));
  EXPECT_EQ(b.At(100, 100), clYellow);
  EXPECT_FALSE(b.Set(72, 72));

  // The device circle takes pixels and its region has the same box.
  Bench d;
  TRegionHandle dr;
  d.Engine.DrawDeviceCircle(50, 60, 10, clBlack, 1, psSolid, clRed, bsSolid, dr);
  EXPECT_EQ(d.Canvas.Last("Ellipse"), "Ellipse 40 50 60 70");
  ASSERT_TRUE(dr.HasRegion());
  EXPECT_EQ(*dr.Get(), TRegion::Ellipse(40, 50, 60, 70));
}

namespace {
// Runs of set pixels along one row across the circle (100, 100) r 80: the
// outline twice and one per hatch line crossed.
int HatchCrossings(const Bench& b, int Y)
{
  int crossings = 0;
  bool previous = false;
  for (int x = 15; x <= 185; ++x) {
    const bool set = b.Set(x, Y);
    if (set && !previous)
      ++crossings;
    previous = set;
  }
  return crossings;
}
}  // namespace

TEST(TVRDrawEngineShapes, HatchedCircleNeedsARealRegion)
{
  // Scale 10: radius 8 is 80 pixels, hatch lines 12 pixels apart.
  Bench hatched(10);
  TRegionHandle region;
  hatched.Engine.DrawCircleRgn({10, 10, 0}, clBlack, 8, 1, psSolid, clNone, bsClear, region, true);
  ASSERT_TRUE(region.HasRegion());
  EXPECT_GE(HatchCrossings(hatched, 100), 8);
  // Nothing outside the circle, even where a hatch line runs on.
  for (int i = 20; i <= 40; ++i)
    EXPECT_FALSE(hatched.Set(i, i)) << i;
  EXPECT_FALSE(hatched.Canvas.HasClip());

  Bench plain(10);
  TRegionHandle none = TRegionHandle::None();
  plain.Engine.DrawCircleRgn({10, 10, 0}, clBlack, 8, 1, psSolid, clNone, bsClear, none, true);
  EXPECT_EQ(none.Code(), 1);
  EXPECT_EQ(HatchCrossings(plain, 100), 2);  // the outline only

  // A region the caller already holds is left as it is and clips the hatch.
  Bench held(10);
  TRegionHandle own;
  own.Offer(TRegion::Rect(0, 0, 100, 200));
  held.Engine.DrawCircleRgn({10, 10, 0}, clBlack, 8, 1, psSolid, clNone, bsClear, own, true);
  EXPECT_EQ(*own.Get(), TRegion::Rect(0, 0, 100, 200));
  EXPECT_GE(HatchCrossings(held, 100), 4);
  for (int x = 101; x < 175; ++x)
    EXPECT_FALSE(held.Set(x, 100)) << x;
}

TEST(TVRDrawEngineShapes, HatchedCircleKeepsTheViewsClip)
{
  // The view clips to its left half (rulers, detail window): the hatch stays
  // inside it and the clip is still there afterwards.
  Bench b(10);
  const TRegion viewClip = TRegion::Rect(0, 0, 100, 200);
  b.Canvas.SelectClipRegion(&viewClip);
  TRegionHandle region;
  b.Engine.DrawCircleRgn({10, 10, 0}, clBlack, 8, 1, psSolid, clNone, bsClear, region, true);
  ASSERT_TRUE(b.Canvas.HasClip());
  EXPECT_EQ(b.Canvas.GetClipRegion(), viewClip);
  int setRight = 0;
  for (int y = 25; y < 175; ++y)
    for (int x = 100; x < 200; ++x)
      setRight += b.Set(x, y) ? 1 : 0;
  EXPECT_EQ(setRight, 0);
  EXPECT_GE(HatchCrossings(b, 100), 3);
}

TEST(TVRDrawEngineShapes, RotatedEllipseIsAClosedPolygonOf501Points)
{
  const struct {
    const char* Name;
    double Angle;
    Pixel OnOutline;
    Pixel Off;
  } cases[] = {
      {"unturned", 0, {70, 100}, {100, 70}},
      {"quarter turn", VR_HALF_PI, {100, 130}, {70, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b;
    b.Engine.SetPen(1, psSolid, clBlack);
    b.Engine.SetBrush(clNone, bsClear);
    b.Engine.DrawRotatedEllipse({100, 100, 0}, 30, 10, c.Angle);
    const QStringList parts = b.Canvas.Last("Polygon").split(' ');
    ASSERT_EQ(parts.size(), 1 + 2 * 501);
    EXPECT_EQ(parts[1], parts[1001]);
    EXPECT_EQ(parts[2], parts[1002]);
    EXPECT_TRUE(b.Set(c.OnOutline.X, c.OnOutline.Y));
    EXPECT_FALSE(b.Set(c.Off.X, c.Off.Y));
  }
}

TEST(TVRDrawEngineShapes, CrossStrokesAreStraightOrDiagonal)
{
  Bench straight(10);
  straight.Engine.DrawCross({10, 10, 0}, clRed, 1, psSolid, 2, false);
  EXPECT_EQ(straight.At(100, 85), clRed);
  EXPECT_EQ(straight.At(85, 100), clRed);
  EXPECT_FALSE(straight.Set(110, 110));

  Bench diagonal(10);
  diagonal.Engine.DrawCross({10, 10, 0}, clRed, 1, psSolid, 2, true);
  EXPECT_EQ(diagonal.At(110, 110), clRed);
  EXPECT_EQ(diagonal.At(90, 110), clRed);
  EXPECT_FALSE(diagonal.Set(100, 85));
}

TEST(TVRDrawEngineShapes, DotAndColoredDot)
{
  Bench b;
  b.Engine.DrawColoredDot({50, 50, 0}, clGreen);
  EXPECT_EQ(b.Canvas.Last("Ellipse"), "Ellipse 49 49 51 51");
  EXPECT_EQ(b.At(49, 49), clGreen);
  EXPECT_FALSE(b.Set(52, 50));
}

TEST(TVRDrawEngineShapes, SegmentRegions)
{
  Bench b;
  // Half-width 2: the band reaches 3 pixels to either side.
  const TRegion band = b.Engine.CreateSegmentRegion({10, 50, 0}, {90, 50, 0}, 2);
  const struct {
    Pixel P;
    bool Inside;
  } cases[] = {{{50, 50}, true}, {{50, 48}, true}, {{50, 52}, true}, {{50, 45}, false}, {{50, 55}, false},
               {{5, 50}, false}, {{95, 50}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.P.X * 1000 + c.P.Y);
    EXPECT_EQ(band.Contains(c.P.X, c.P.Y), c.Inside);
  }
  EXPECT_EQ(b.Engine.CreateSegmentRegion({30, 30, 0}, {30, 30, 0}, 2).Area(), 0);
}

TEST(TVRDrawEngineShapes, PolygonAndQuadRegionsAndAddedRectangles)
{
  Bench b(10);
  const TRegion quad = b.Engine.CreateQuadRegion({1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0});
  EXPECT_EQ(quad.Bounds(), (TRect{10, 10, 50, 30}));
  EXPECT_EQ(b.Engine.CreatePolygonRegion({{1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0}}), quad);
  EXPECT_EQ(b.Engine.CreateDeviceQuadRegion({10, 10}, {50, 10}, {50, 30}, {10, 30}), quad);

  TRegion r = TRegion::Rect(0, 0, 10, 10);
  b.Engine.AddRectToRegion(r, 20, 20, 30.4, 30);
  EXPECT_TRUE(r.Contains(5, 5));
  EXPECT_TRUE(r.Contains(29, 29));
  EXPECT_FALSE(r.Contains(30, 29));
  EXPECT_FALSE(r.Contains(15, 15));
}

TEST(TVRDrawEngineShapes, LineXYSetsThePenAndAClearBrush)
{
  Bench b;
  b.Engine.DrawLineXY(clRed, 3, 10, 20, 60, 20, psSolid);
  EXPECT_EQ(b.Engine.GetPenWidth(), 3);
  EXPECT_EQ(b.Engine.GetPenColor(), clRed);
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsClear);
  EXPECT_EQ(b.At(30, 20), clRed);
  EXPECT_EQ(b.At(30, 21), clRed);  // three pixels wide
  EXPECT_FALSE(b.Set(30, 23));
}
