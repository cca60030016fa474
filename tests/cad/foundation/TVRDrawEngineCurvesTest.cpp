// Bezier paths, ellipses, arcs, curve regions and path-point drawing of the
// render engine, checked on the pixels of a real image and on the calls it makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRArcBezier.h"
#include "platform/RecordingCanvas.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

using Bench = EngineBench;
using Pixel = EnginePixel;

constexpr double kPi = std::numbers::pi;

/// A closed square (40, 40)-(160, 160) as a Bezier list of straight pieces.
TDoublePointArr Square()
{
  const TDoublePoint a{40, 40, 0}, b{160, 40, 0}, c{160, 160, 0}, d{40, 160, 0};
  return {a, a, b, b, b, c, c, c, d, d, d, a, a};
}

bool Near(const TDoublePoint& P, double X, double Y)
{
  return std::fabs(P.X - X) < 1e-9 && std::fabs(P.Y - Y) < 1e-9;
}

}  // namespace

TEST(TVRDrawEngineCurves, OpenAndClosedPathsByBrush)
{
  const struct {
    const char* Name;
    bool Open;
    int BrushStyle;
    bool Filled;
    bool MakesRegion;
  } cases[] = {
      {"open with a solid brush", true, bsSolid, false, false},
      {"closed, clear brush", false, bsClear, false, true},
      {"closed, solid brush", false, bsSolid, true, true},
      {"closed, hatched brush", false, bsCross, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b;
    const TDoublePointArr sq = Square();
    TRegionHandle region;
    b.Engine.DrawBezierPath(sq, static_cast<int32_t>(sq.size()), clBlack, 1, psSolid, clRed, c.BrushStyle, false,
                            c.Open, nullptr, region, rsNone, 3.5, 1.2, nullptr);
    EXPECT_EQ(b.At(40, 100), clBlack);  // the outline
    EXPECT_EQ(b.At(100, 40), clBlack);
    if (c.BrushStyle == bsSolid && c.Filled) {
      EXPECT_EQ(b.At(100, 100), clRed);
    }
    if (!c.Filled) {
      for (const Pixel& p : {Pixel{100, 100}, Pixel{61, 77}, Pixel{150, 143}})
        EXPECT_FALSE(b.Set(p.X, p.Y));
    } else {
      int set = 0;
      for (int x = 60; x < 140; ++x)
        set += b.Set(x, 100) ? 1 : 0;
      EXPECT_GT(set, 0);
    }
    EXPECT_EQ(region.HasRegion(), c.MakesRegion);
    if (region.HasRegion()) {
      EXPECT_TRUE(region.Get()->Contains(100, 100));
      EXPECT_TRUE(region.Get()->Contains(45, 155));
      EXPECT_FALSE(region.Get()->Contains(30, 100));
      EXPECT_FALSE(region.Get()->Contains(170, 170));
    }
    // The brush of the call stays set.
    EXPECT_EQ(b.Canvas.GetBrush().Style, c.Open ? bsClear : c.BrushStyle);
  }
}

TEST(TVRDrawEngineCurves, PatternBrushFillsOnlyWhileTheCallRuns)
{
  Bench b;
  QImage pattern(4, 4, QImage::Format_RGB32);
  pattern.fill(Qt::blue);
  const TDoublePointArr sq = Square();
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawBezierPath(sq, static_cast<int32_t>(sq.size()), clBlack, 1, psSolid, clRed, bsSolid, true, false,
                          nullptr, none, rsNone, 3.5, 1.2, &pattern);
  EXPECT_EQ(b.At(100, 100), clBlue);
  EXPECT_TRUE(b.Canvas.GetBrush().Pattern.isNull());
  EXPECT_EQ(b.Canvas.GetBrush().Color, clRed);
  EXPECT_EQ(none.Code(), 1);
}

TEST(TVRDrawEngineCurves, CountLimitsThePointsDrawn)
{
  // Only the first piece (points 0-3) of the square is drawn.
  Bench b;
  const TDoublePointArr sq = Square();
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawBezierPath(sq, 4, clBlack, 1, psSolid, clRed, bsSolid, false, true, nullptr, none, rsNone, 3.5, 1.2,
                          nullptr);
  EXPECT_EQ(b.Canvas.Last("PolyBezier"), "PolyBezier 40 40 40 40 160 40 160 40");
  EXPECT_TRUE(b.Set(100, 40));
  EXPECT_FALSE(b.Set(160, 100));
  // A count beyond the list is the list.
  b.Engine.DrawBezierPath(sq, 1000, clBlack, 1, psSolid, clRed, bsSolid, false, true, nullptr, none, rsNone, 3.5, 1.2,
                          nullptr);
  EXPECT_TRUE(b.Set(160, 100));
}

TEST(TVRDrawEngineCurves, PathHeadsAndTheFiveUnitReach)
{
  // Scale 10: a straight list from (5, 10) to (15, 10) gets both heads; one
  // whose first piece is 3 units long gets no start head.
  const struct {
    const char* Name;
    TDoublePointArr Points;
    int Heads;
  } cases[] = {
      {"long pieces", {{5, 10, 0}, {5, 10, 0}, {15, 10, 0}, {15, 10, 0}}, 2},
      {"short first piece",
       {{5, 10, 0}, {5, 10, 0}, {8, 10, 0}, {8, 10, 0}, {8, 10, 0}, {15, 10, 0}, {15, 10, 0}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b(10);
    TRegionHandle none = TRegionHandle::None();
    b.Engine.DrawBezierPath(c.Points, static_cast<int32_t>(c.Points.size()), clRed, 3, psSolid, clNone, bsClear,
                            false, true, nullptr, none, rsBothSolid, 3.5, 1.2, nullptr);
    EXPECT_EQ(b.Canvas.Count("Polygon"), c.Heads);
    EXPECT_TRUE(b.Set(135, 104));  // inside the end head
    EXPECT_EQ(b.Set(65, 104), c.Heads == 2);
    // The path itself is drawn in its own width after the one-pixel heads.
    EXPECT_EQ(b.Engine.GetPenWidth(), 3);
  }
}

TEST(TVRDrawEngineCurves, EllipseIsClosedAndItsRegionIsInside)
{
  Bench b;
  TRegionHandle region;
  b.Engine.DrawEllipse(clBlack, 1, 100, 100, 60, 30, 0, psSolid, clGreen, bsSolid, region, false);
  EXPECT_EQ(b.At(100, 100), clGreen);
  EXPECT_EQ(b.At(150, 100), clGreen);
  EXPECT_FALSE(b.Set(100, 140));
  ASSERT_TRUE(region.HasRegion());
  EXPECT_TRUE(region.Get()->Contains(155, 100));
  EXPECT_FALSE(region.Get()->Contains(100, 135));

  // Turned a quarter: tall instead of wide.
  Bench t;
  TRegionHandle tr;
  t.Engine.DrawEllipse(clBlack, 1, 100, 100, 60, 30, kPi / 2, psSolid, clGreen, bsSolid, tr, false);
  ASSERT_TRUE(tr.HasRegion());
  EXPECT_TRUE(tr.Get()->Contains(100, 155));
  EXPECT_FALSE(tr.Get()->Contains(155, 100));
}

TEST(TVRDrawEngineCurves, ArcStylesCloseThroughTheCentreOrAcrossTheChord)
{
  // The quarter arc about (100, 100) of radius 50 from angle 0 to pi/2 runs
  // from (150, 100) to (100, 150) on the image. (130, 130) lies inside the
  // chord's segment, (115, 115) only inside the pie.
  const struct {
    const char* Name;
    uint8_t Style;
    bool Open;
    bool AtSegment, AtPie;
    bool MakesRegion;
  } cases[] = {
      {"pie", asPie, false, true, true, true},
      {"chord", asChord, false, true, false, true},
      {"open", asOpen, true, false, false, false},
      {"open style on a closed path", asOpen, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b;
    TRegionHandle region;
    TDoublePoint s{-1, -1, -1}, e{-1, -1, -1};
    b.Engine.DrawArc(clBlack, 1, 100, 100, 50, 0, kPi / 2, psSolid, clRed, bsSolid, c.Style, region, s, e, c.Open,
                     rsNone, 3.5, 1.2);
    EXPECT_TRUE(Near(s, 150, 100)) << s.X << "," << s.Y;
    EXPECT_TRUE(Near(e, 100, 150)) << e.X << "," << e.Y;
    EXPECT_EQ(b.At(130, 130) == clRed, c.AtSegment);
    EXPECT_EQ(b.At(115, 115) == clRed, c.AtPie);
    EXPECT_EQ(region.HasRegion(), c.MakesRegion);
    EXPECT_TRUE(b.Set(135, 135));  // on the arc (radius 49.5)
  }
}

TEST(TVRDrawEngineCurves, EllipticArcOfAPieWithHeads)
{
  // Half the ellipse of radii 60 and 30, from (160, 100) through (100, 130)
  // to (40, 100) on the image; the pie closes back along y = 100 through the centre.
  Bench b;
  TRegionHandle region;
  TDoublePoint s, e;
  b.Engine.DrawEllipticArc(clBlack, 1, 100, 100, 60, 30, 0, kPi, 0, psSolid, clYellow, bsSolid, asPie, region, s, e,
                           false, rsNone);
  EXPECT_TRUE(Near(s, 160, 100)) << s.X << "," << s.Y;
  EXPECT_NEAR(e.X, 40, 1e-9);
  EXPECT_NEAR(e.Y, 100, 1e-9);
  EXPECT_EQ(b.At(100, 115), clYellow);
  EXPECT_FALSE(b.Set(100, 85));
  ASSERT_TRUE(region.HasRegion());
  EXPECT_TRUE(region.Get()->Contains(100, 120));
  EXPECT_FALSE(region.Get()->Contains(100, 80));

  // Heads on an open arc point along it at both ends.
  Bench h(10);
  TRegionHandle none = TRegionHandle::None();
  h.Engine.DrawEllipticArc(clBlack, 1, 10, 10, 8, 8, 0, kPi, 0, psSolid, clNone, bsClear, asOpen, none, s, e, true,
                           rsBothSolid);
  EXPECT_EQ(h.Canvas.Count("Polygon"), 2);
}

TEST(TVRDrawEngineCurves, CurvesOneAfterAnotherDrawAsOnFreshEngines)
{
  // Arcs and ellipses reuse their point lists from call to call: each call
  // of a run on one engine asks the canvas for what it asks on a fresh
  // engine and answers the same end points, bit for bit (a sweep too small
  // to build draws nothing, after any curve).
  enum TKind { kArc, kEllipticArc, kEllipse };
  const struct {
    const char* Name;
    TKind Kind;
    double RX, RY, Start, End;
    uint8_t Style;
    bool Open;
    int32_t RowStyle;
  } cases[] = {
      {"full circle", kArc, 7.3, 7.3, 0.4, 0.4, asOpen, true, rsNone},
      {"quarter, pie", kArc, 5.1, 5.1, 0, kPi / 2, asPie, false, rsNone},
      {"sweep too small", kArc, 6, 6, 1, 1 + 1e-13, asOpen, true, rsNone},
      {"three pieces, chord", kArc, 4.4, 4.4, -2.5, 1.9, asChord, false, rsNone},
      {"one piece with heads", kArc, 8.2, 8.2, 0.3, 1.2, asOpen, true, rsBothSolid},
      {"sweep too small again", kArc, 6, 6, -1, -1, asOpen, true, rsNone},
      {"elliptic half, pie", kEllipticArc, 6.5, 3.2, 0, kPi, asPie, false, rsNone},
      {"elliptic sweep too small", kEllipticArc, 6.5, 3.2, 2, 2 + 1e-13, asOpen, true, rsNone},
      {"ellipse", kEllipse, 7.7, 2.9, 0.6, 0, asOpen, false, rsNone},
      {"elliptic arc with heads", kEllipticArc, 5.5, 8.1, 1, 4, asOpen, true, rsBothSolid},
      {"open arc of four pieces", kArc, 3.9, 3.9, 2, 1.5, asOpen, true, rsNone},
  };
  auto draw = [](Bench& B, const auto& C, TDoublePoint& S, TDoublePoint& E) {
    TRegionHandle region;
    switch (C.Kind) {
    case kArc:
      B.Engine.DrawArc(clBlack, 1, 10, 10, C.RX, C.Start, C.End, psSolid, clRed, bsSolid, C.Style, region, S, E,
                       C.Open, C.RowStyle, 3.5, 1.2);
      break;
    case kEllipticArc:
      B.Engine.DrawEllipticArc(clBlack, 1, 10, 10, C.RX, C.RY, C.Start, C.End, 0.2, psSolid, clRed, bsSolid,
                               C.Style, region, S, E, C.Open, C.RowStyle);
      break;
    case kEllipse:
      B.Engine.DrawEllipse(clBlack, 1, 10, 10, C.RX, C.RY, C.Start, psSolid, clRed, bsSolid, region, C.Open);
      break;
    }
    return region.HasRegion();
  };
  auto same = [](const TDoublePoint& A, const TDoublePoint& B) { return std::memcmp(&A, &B, sizeof A) == 0; };
  // The points handed to the canvas (pens and brushes a fresh engine sets
  // again are left out).
  auto points = [](const TRecordingCanvas& C) {
    std::vector<QString> out;
    for (const QString& call : C.Calls())
      if (call.startsWith(QStringLiteral("Poly")))
        out.push_back(call);
    return out;
  };
  Bench run(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    run.Canvas.ClearCalls();
    TDoublePoint s{-1, -2, -3}, e{-4, -5, -6};
    const bool region = draw(run, c, s, e);
    Bench fresh(10);
    TDoublePoint fs{-1, -2, -3}, fe{-4, -5, -6};
    EXPECT_EQ(draw(fresh, c, fs, fe), region);
    EXPECT_FALSE(points(fresh.Canvas).empty() && c.Start != c.End && c.End - c.Start > 1e-9);
    EXPECT_EQ(points(run.Canvas), points(fresh.Canvas));
    EXPECT_TRUE(same(s, fs) && same(e, fe)) << s.X << "," << s.Y << " " << fs.X << "," << fs.Y;
  }
}

TEST(TVRDrawEngineCurves, AppendArcPointsEndsNearTheReferencePoint)
{
  TVRDrawEngine engine;
  const TDoublePoint centre{0, 0, 5};
  // Reference at the arc's end: appended as converted, ending at (0, 10).
  TDoublePointArr forward = {{99, 99, 0}};
  engine.AppendArcPoints(forward, centre, 10, 0, kPi / 2, {0, 10, 0});
  ASSERT_EQ(forward.size(), 5u);
  EXPECT_EQ(forward[0], (TDoublePoint{99, 99, 0}));
  EXPECT_TRUE(Near(forward[1], 10, 0));
  EXPECT_TRUE(Near(forward[4], 0, 10));
  EXPECT_EQ(forward[4].Z, 0);

  // Reference at the arc's start: appended reversed, ending at the start.
  TDoublePointArr reversed;
  engine.AppendArcPoints(reversed, centre, 10, 0, kPi / 2, {10, 0, 0});
  ASSERT_EQ(reversed.size(), 4u);
  EXPECT_TRUE(Near(reversed.front(), 0, 10));
  EXPECT_TRUE(Near(reversed.back(), 10, 0));
  EXPECT_TRUE(Near(reversed[1], forward[3].X, forward[3].Y));  // control points swap places
}

TEST(TVRDrawEngineCurves, CurveRegions)
{
  Bench b(10);
  // A circle of radius 5 about (10, 10): 50 pixels about (100, 100).
  T2DPointArray circle;
  CircleArcToBezier(circle, 10, 10, 5, 0, 2 * kPi);
  TDoublePointArr points;
  for (const T2DPoint& p : circle)
    points.push_back({p.X, p.Y, 0});
  const TRegion disc = b.Engine.CreateBezierRegion(points);
  EXPECT_TRUE(disc.Contains(100, 100));
  EXPECT_TRUE(disc.Contains(100, 145));
  EXPECT_FALSE(disc.Contains(140, 140));
  EXPECT_FALSE(disc.Contains(100, 155));

  // The ring between radii 3 and 6 over the first quarter.
  const TRegion ring = b.Engine.CreateRingSectorRegion(10, 10, 6, 3, 0, kPi / 2, 0, kPi / 2);
  EXPECT_TRUE(ring.Contains(131, 131));
  EXPECT_FALSE(ring.Contains(110, 110));  // the hole
  EXPECT_FALSE(ring.Contains(160, 160));  // beyond the outer arc
  EXPECT_FALSE(ring.Contains(80, 131));   // another quarter
  EXPECT_FALSE(b.Canvas.PathOpen());
}

TEST(TVRDrawEngineCurves, PathPointsDrawByTheirTypes)
{
  const struct {
    const char* Name;
    TPointArr Points;
    std::vector<uint8_t> Types;
    std::vector<QString> Calls;
  } cases[] = {
      {"lines and a closing line type",
       {{10, 10}, {50, 10}, {50, 50}, {10, 50}},
       {6, 2, 2, 3},
       {"MoveTo 10 10", "LineTo 50 10", "LineTo 50 50", "LineTo 10 50"}},
      {"a Bezier group, closed by its third point",
       {{10, 10}, {20, 0}, {40, 0}, {50, 10}},
       {6, 4, 4, 5},
       {"MoveTo 10 10", "PolyBezierTo 20 0 40 0 50 10"}},
      {"unknown types are skipped",
       {{10, 10}, {30, 30}, {50, 50}},
       {6, 9, 2},
       {"MoveTo 10 10", "LineTo 50 50"}},
      {"a closing Bezier point without its group",
       {{10, 10}, {20, 0}, {50, 10}, {60, 60}},
       {6, 4, 5, 2},
       {"MoveTo 10 10", "LineTo 60 60"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Bench b;
    b.Engine.PolyDrawDevice(c.Points, c.Types);
    EXPECT_EQ(b.Canvas.Calls(), c.Calls);
  }

  // The closing type draws no line back to the first point.
  Bench b;
  b.Engine.PolyDraw({{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}}, {6, 2, 2, 3}, 1, psSolid, clRed);
  EXPECT_EQ(b.At(30, 10), clRed);
  EXPECT_EQ(b.At(30, 50), clRed);
  EXPECT_FALSE(b.Set(10, 30));
  EXPECT_EQ(b.Canvas.GetBrush().Style, bsClear);
}

TEST(TVRDrawEngineCurves, SinglePiecesAndBezierTo)
{
  Bench b(10);
  b.Engine.DrawBezierSegment({1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0});
  EXPECT_EQ(b.Canvas.Last("PolyBezier"), "PolyBezier 10 10 20 10 30 10 40 10");
  b.Engine.MoveTo({1, 5, 0});
  b.Engine.BezierTo(2, 5, 3, 5, 4.04, 5);
  EXPECT_EQ(b.Canvas.Last("PolyBezierTo"), "PolyBezierTo 20 50 30 50 40 50");
  EXPECT_TRUE(b.Set(25, 50));
  EXPECT_TRUE(b.Set(25, 10));
}
