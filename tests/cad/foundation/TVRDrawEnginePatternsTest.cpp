// Line patterns laid along straight lines and Bezier paths, checked on the
// calls the engine makes and on the pixels of a real image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEnginePatterns.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

TDoublePoint XY(double X, double Y) { return TDoublePoint{X, Y, 0.0}; }

/// Zig-zag: strokes to (2, 2) and (4, 0), length 4, with the given gap.
std::unique_ptr<TPattern> ZigZag(double Length = 4, double Gap = 0)
{
  TVector v;
  v.AddLineTo(XY(2, 2));
  v.AddLineTo(XY(4, 0));
  return std::make_unique<TPattern>(&v, Length, Gap);
}

/// A straight run P0 -> P3 as a curved piece (controls at the thirds, so the
/// samples are evenly spaced but the piece is not taken for straight).
TDoublePointArr CurvedRun(const TDoublePoint& P0, const TDoublePoint& P3)
{
  const TDoublePoint d{(P3.X - P0.X) / 3, (P3.Y - P0.Y) / 3, 0};
  return {P0, XY(P0.X + d.X, P0.Y + d.Y), XY(P0.X + 2 * d.X, P0.Y + 2 * d.Y), P3};
}

}  // namespace

TEST(TVRDrawEnginePatterns, StraightFitting)
{
  const struct {
    double D, L, G;
    int64_t N;
    double Shape;
  } cases[] = {
      {10, 3, 1, 2, 4.5},          // n = Trunc(11 / 4) = 2; L' = 3 + (10 - 6 - 1) / 2 = 4.5
      {2, 3, 1, 0, 2},             // shorter than a repeat: one repeat squeezed to 2
      {12, 3, 1, 3, 10.0 / 3.0},   // n = Trunc(13 / 4) = 3; L' = 3 + (12 - 9 - 2) / 3
      {8, 4, 0, 2, 4},             // exact fit
      {9, 4, 0, 2, 4.5},           // n = 2; L' = 4 + (9 - 8) / 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.D << " " << c.L << " " << c.G);
    int64_t n = -1;
    double shape = -1;
    ASSERT_TRUE(FitPatternStraight(c.D, c.L, c.G, n, shape));
    EXPECT_EQ(n, c.N);
    EXPECT_NEAR(shape, c.Shape, 1e-12);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double D, L, G;
  } refused[] = {{10, 0, 1}, {10, -1, 0.5}, {10, 1, -1}, {nan, 1, 0}, {10, inf, 0}, {1e300, 1e-300, 0}};
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::Message() << c.D << " " << c.L << " " << c.G);
    int64_t n = -1;
    double shape = -1;
    EXPECT_FALSE(FitPatternStraight(c.D, c.L, c.G, n, shape));
    EXPECT_EQ(n, -1);
  }
}

TEST(TVRDrawEnginePatterns, StraightPieceIsFilledByWholeRepeats)
{
  EngineBench b;
  // 80 units with L = 4, G = 0: 20 repeats of two strokes, ending on the end.
  const TDoublePointArr line{XY(10, 100), XY(10, 100), XY(90, 100), XY(90, 100)};
  DrawPatternAlongPath(b.Engine, line, 4, *ZigZag(), 1, clBlack);
  EXPECT_EQ(b.Canvas.Count("MoveTo"), 1);
  EXPECT_EQ(b.Canvas.Last("MoveTo"), QStringLiteral("MoveTo 10 100"));
  EXPECT_EQ(b.Canvas.Count("LineTo"), 40);
  EXPECT_EQ(b.Canvas.Last("LineTo"), QStringLiteral("LineTo 90 100"));
  // The pen is solid, of the given width and colour.
  EXPECT_EQ(b.Engine.GetPenStyle(), psSolid);

  // With a gap, repeats start L' + G apart: 10 units with L = 3, G = 1 give
  // two repeats of 4.5 (starting at 0 and 5.5), stretched by 1.5.
  EngineBench g(10);
  const TDoublePointArr ten{XY(0, 5), XY(0, 5), XY(10, 5), XY(10, 5)};
  DrawPatternAlongPath(g.Engine, ten, 4, *ZigZag(3, 1), 1, clBlack);
  ASSERT_EQ(g.Canvas.Count("LineTo"), 4);
  std::vector<QString> lines;
  for (const QString& c : g.Canvas.Calls())
    if (c.startsWith("LineTo"))
      lines.push_back(c);
  // Repeat 1: (0 + 2 * 1.5, 5 + 2) = (3, 7), then (6, 5); repeat 2 from 5.5:
  // (8.5, 7), then (11.5, 5) (the shape's own length, past the gap point).
  EXPECT_EQ(lines[0], QStringLiteral("LineTo 30 70"));
  EXPECT_EQ(lines[1], QStringLiteral("LineTo 60 50"));
  EXPECT_EQ(lines[2], QStringLiteral("LineTo 85 70"));
}

TEST(TVRDrawEnginePatterns, CurvedPieceSharesOutThePartialStep)
{
  const struct {
    const char* Name;
    double Length;
    int Repeats;
  } cases[] = {
      // 12 / 4: steps end at samples 167 and 334, the last partial chord is
      // 3.984 >= 0.9 * 4: three repeats.
      {"partial step kept as a repeat", 12, 3},
      // 9.5 / 4: two full steps and a partial 1.5 < 2: c = 4 + Round(1.5 / 2) = 5,
      // two repeats (the second running to the end).
      {"short partial step shared out", 9.5, 2},
      // 10.2 / 4: steps end at samples 197 and 394, partial 2.1624 (not
      // below c / 2): c = (2.1624 + 2 * 4.0188) / 3 = 3.4, three repeats.
      {"long partial step spread", 10.2, 3},
      // Shorter than one repeat: one.
      {"one short repeat", 2.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EngineBench b(10);
    const TDoublePointArr run = CurvedRun(XY(1, 10), XY(1 + c.Length, 10));
    DrawPatternAlongPath(b.Engine, run, 4, *ZigZag(), 1, clBlack);
    EXPECT_EQ(b.Canvas.Count("LineTo"), 2 * c.Repeats);
    // The last stroke of the last repeat ends on the piece's end.
    const int endX = static_cast<int>(std::lround((1 + c.Length) * 10));
    EXPECT_EQ(b.Canvas.Last("LineTo"), QStringLiteral("LineTo %1 100").arg(endX));
  }
}

TEST(TVRDrawEnginePatterns, DegenerateAndAbsurdPatternsNeverLoop)
{
  const TDoublePointArr line{XY(0, 50), XY(0, 50), XY(190, 50), XY(190, 50)};
  const TDoublePointArr curve = CurvedRun(XY(0, 50), XY(190, 50));
  const struct {
    const char* Name;
    double Length, Gap;
    bool Plain;  // drawn as a plain piece (else nothing at all)
  } cases[] = {
      {"zero length", 0, 0, false},
      {"zero length with a gap", 0, 2, false},
      {"negative repeat", 1, -3, false},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, false},
      {"infinite gap", 1, std::numeric_limits<double>::infinity(), false},
      {"absurd repeat count", 1e-9, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EngineBench b;
    DrawPatternAlongPath(b.Engine, line, 4, *ZigZag(c.Length, c.Gap), 1, clBlack);
    EXPECT_EQ(b.Canvas.Count("PolyBezierTo"), c.Plain ? 1 : 0);
    EXPECT_LE(b.Canvas.Count("LineTo"), 1);
    EngineBench k;
    // A curved piece has at most one repeat per sample.
    DrawPatternAlongPath(k.Engine, curve, 4, *ZigZag(c.Length, c.Gap), 1, clBlack);
    EXPECT_LE(k.Canvas.Count("LineTo"), 2 * kPatternCurveSamples);
  }
  // Counts beyond the list, empty lists, no shape: nothing goes wrong.
  EngineBench b;
  DrawPatternAlongPath(b.Engine, line, 99, *ZigZag(), 1, clBlack);
  DrawPatternAlongPath(b.Engine, TDoublePointArr{}, 4, *ZigZag(), 1, clBlack);
  DrawPatternAlongPath(b.Engine, line, 4, TPattern(nullptr, 4, 0), 1, clBlack);
  // A piece of no length draws no repeat.
  b.Canvas.ClearCalls();
  const TDoublePointArr dot{XY(5, 5), XY(5, 5), XY(5, 5), XY(5, 5)};
  DrawPatternAlongPath(b.Engine, dot, 4, *ZigZag(), 1, clBlack);
  EXPECT_EQ(b.Canvas.Count("LineTo"), 0);
}

TEST(TVRDrawEnginePatterns, ObjectsPassFollowsTheStrokes)
{
  TVector v;
  v.AddLineTo(XY(3, 0));
  v.AddObject(TVectorObject::CreateCircle(XY(1.5, 0), 1.5));
  TPattern p(&v, 3, 0.5);
  EngineBench b;
  const TDoublePointArr line{XY(0, 50), XY(0, 50), XY(10.5, 50), XY(10.5, 50)};
  DrawPatternAlongPath(b.Engine, line, 4, p, 1, clBlack);
  // n = Trunc(11 / 3.5) = 3 repeats: three strokes, then three circles, the
  // pen moved to the start once for each pass.
  EXPECT_EQ(b.Canvas.Count("MoveTo"), 2);
  EXPECT_EQ(b.Canvas.Count("LineTo"), 3);
  EXPECT_EQ(b.Canvas.Count("Ellipse"), 3);
  int lastLine = -1, firstEllipse = -1;
  for (int i = 0; i < static_cast<int>(b.Canvas.Calls().size()); ++i) {
    if (b.Canvas.Calls()[i].startsWith("LineTo"))
      lastLine = i;
    if (firstEllipse < 0 && b.Canvas.Calls()[i].startsWith("Ellipse"))
      firstEllipse = i;
  }
  EXPECT_LT(lastLine, firstEllipse);
}

TEST(TVRDrawEnginePatterns, BezierPathDrawsThePatternInsteadOfTheStroke)
{
  // World (2, 10)-(18, 10) at scale 10: device (20, 100)-(180, 100). Zig-zag
  // repeats of 40 pixels peak 20 pixels to the side at x = 40, 80, 120, 160.
  const TDoublePointArr line{XY(2, 10), XY(2, 10), XY(18, 10), XY(18, 10)};
  auto zig = ZigZag();
  for (bool patterned : {false, true}) {
    SCOPED_TRACE(patterned ? "patterned" : "plain");
    EngineBench b(10);
    TRegionHandle region;
    b.Engine.DrawBezierPath(line, 4, clBlack, 1, psSolid, clNone, bsClear, false, true,
                            patterned ? zig.get() : nullptr, region, rsNone, 0, 0, nullptr);
    // Halfway up the first rise the zig-zag is 10 pixels off the line.
    EXPECT_EQ(b.SetNear(40, 120), patterned);
    EXPECT_EQ(b.SetNear(50, 110), patterned);
    EXPECT_EQ(b.SetNear(50, 100), !patterned);
    EXPECT_TRUE(b.SetNear(60, 100));  // a zero crossing of the zig-zag, or the line
    EXPECT_EQ(b.Canvas.Count("PolyBezier"), patterned ? 0 : 1);
  }
  // Closed: the pattern's strokes are what the path strokes.
  EngineBench c(10);
  TRegionHandle region;
  c.Engine.DrawBezierPath(line, 4, clBlack, 1, psSolid, clNone, bsClear, false, false, zig.get(), region, rsNone, 0,
                          0, nullptr);
  EXPECT_EQ(c.Canvas.Count("BeginPath"), 2);  // the outline, then the region
  EXPECT_EQ(c.Canvas.Count("StrokePath"), 1);
  EXPECT_TRUE(c.SetNear(40, 120));
}

TEST(TVRDrawEnginePatterns, PatternLineNeedsFourPixels)
{
  auto zig = ZigZag(0.25, 0);
  {
    // 3 pixels: a plain line in the given pen.
    EngineBench b;
    DrawPatternLine(b.Engine, XY(10, 10), XY(13, 10), clRed, 1, psSolid, zig.get());
    EXPECT_EQ(b.Canvas.Count("LineTo"), 1);
    EXPECT_EQ(b.Canvas.Last("LineTo"), QStringLiteral("LineTo 13 10"));
    EXPECT_EQ(b.At(11, 10), clRed);
  }
  {
    // 4 pixels: the pattern (16 repeats of two strokes).
    EngineBench b;
    DrawPatternLine(b.Engine, XY(10, 10), XY(14, 10), clRed, 1, psSolid, zig.get());
    EXPECT_EQ(b.Canvas.Count("LineTo"), 32);
  }
  {
    // No pattern: plain.
    EngineBench b;
    DrawPatternLine(b.Engine, XY(10, 10), XY(50, 10), clRed, 1, psSolid, nullptr);
    EXPECT_EQ(b.Canvas.Count("LineTo"), 1);
  }
}
