#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "cad/foundation/VRCurves.h"

namespace {
constexpr double kTol = 1e-9;

// The arch (0,0), (0,3), (3,3), (3,0). Its power form works out to
// X(T) = 9T^2 - 6T^3 and Y(T) = 9T - 9T^2; at T = 0.5 the weights are
// 1/8, 3/8, 3/8, 1/8, so X = 3*3/8 + 3/8 = 1.5 and Y = 3*3/8 + 3*3/8 = 2.25, exactly.
const TDoublePoint A0{0, 0, 4}, A1{0, 3, 4}, A2{3, 3, 4}, A3{3, 0, 4};

// A straight piece along X with evenly spread handles: X(T) = 10T, Y = 0,
// so sample i of 500 lies at x = i / 50 (every 0.02).
const TDoublePoint L0{0, 0, 0}, L1{10.0 / 3, 0, 0}, L2{20.0 / 3, 0, 0}, L3{10, 0, 0};

void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = kTol)
{
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_EQ(p.Z, 0);
}
}  // namespace

// ---------------------------------------------------------------------------
// Evaluation and sampling
// ---------------------------------------------------------------------------

TEST(VRCurves, BezierPointInsideAndOutsideTheParameterRange)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double t, x, y;
  } cases[] = {
      {"start", 0, 0, 0},
      {"end", 1, 3, 0},
      {"middle", 0.5, 1.5, 2.25},
      // Weights 27/64, 27/64, 9/64, 1/64: X = 27/64 + 3/64 = 0.46875, Y = 81/64 + 27/64 = 1.6875.
      {"quarter", 0.25, 0.46875, 1.6875},
      {"just past the end gives the origin", 1.0000001, 0, 0},
      {"just before the start gives the origin", -1e-9, 0, 0},
      {"NaN gives the origin", nan, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoint(BezierPoint(A0, A1, A2, A3, c.t), c.x, c.y);
  }
  ExpectPoint(BezierPointAtStep(A0, A1, A2, A3, 4, 1), 0.46875, 1.6875);
  ExpectPoint(BezierPointAtStep(A0, A1, A2, A3, 0, 0), 0, 0);  // 0/0: no trap, the origin
}

TEST(VRCurves, PathToPolylineKeepsStraightEndsAndSamplesCurves)
{
  const TDoublePoint Q3{6, 0, 0};
  struct Case {
    const char* name;
    TDoublePointArr path;
    int n;
    std::vector<double> xs;
  } cases[] = {
      {"one straight piece: its two ends", {{0, 0, 2}, {0.01, 0, 0}, {10, 0, 0}, {10, 0.01, 2}}, 4, {0, 10}},
      // 2 x (N + 1) = 10 points, the joint (3, 0) twice: X(T) = 9T^2 - 6T^3 at T = 0, .25, .5, .75, 1.
      {"two curved pieces", {A0, A1, A2, A3, {3, -3, 0}, {6, -3, 0}, Q3}, 4,
       {0, 0.46875, 1.5, 2.53125, 3, 3, 3.46875, 4.5, 5.53125, 6}},
      {"curved then straight", {A0, A1, A2, A3, A3, Q3, Q3}, 2, {0, 1.5, 3, 6}},
      {"three points are no path", {A0, A1, A2}, 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePointArr out{{99, 99, 99}};
    BezierPathToPolyline(c.path, out, c.n);
    ASSERT_EQ(out.size(), c.xs.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].X, c.xs[i], kTol) << i;
      EXPECT_EQ(out[i].Z, 0) << i;
    }
  }
}

TEST(VRCurves, EvenPointsSpreadTheRemainderOverTheSteps)
{
  // On the straight piece the samples lie every 0.02, so a walk stops at the
  // first multiple of 0.02 that is at least Spacing past the last stop.
  struct Case {
    const char* name;
    double spacing;
    std::vector<double> xs;
  } cases[] = {
      // Stops 3.02, 6.04, 9.06, rest R = 0.94: n = 4 walks, R < 0.9 * 3.01 and < 3.01 / 2,
      // so spacing 3.01 + RoundHalfAway(0.94 / 3) = 3.01 and 3 steps, the last to the end.
      {"short rest joins the last step", 3.01, {0, 3.02, 6.04, 10}},
      // Stops 3.52, 7.04, rest 2.96: n = 3, 2.96 < 3.159 but >= 1.755, so spacing
      // (2.96 + 3.51 * 2) / 3 = 3.32667 and 3 steps: 3.34, 6.68 (3.34 + 3.34), end.
      {"longer rest evens the steps", 3.51, {0, 3.34, 6.68, 10}},
      // Stop 7.02, rest 2.98: n = 2, f = 1, 2.98 < 3.505, so spacing 7.01 + RoundHalfAway(2.98)
      // = 10.01 and one step, straight to the end.
      {"whole-unit rounding of the added rest", 7.01, {0, 10}},
      // Stops 3.34, 6.68, rest 3.32 >= 0.9 * 3.33: nothing is adjusted.
      {"rest close to a step stays", 3.33, {0, 3.34, 6.68, 10}},
      {"piece shorter than the spacing", 25, {0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePointArr out;
    BezierPieceToEvenPoints(L0, L1, L2, L3, true, c.spacing, out);
    ASSERT_EQ(out.size(), c.xs.size());
    for (size_t i = 0; i < out.size(); ++i) ExpectPoint(out[i], c.xs[i], 0, 1e-9);
  }
  // Without First the start is left out; the function appends.
  TDoublePointArr out{{-1, -1, 0}};
  BezierPieceToEvenPoints(A0, A1, A2, A3, false, 25, out);
  ASSERT_EQ(out.size(), 2u);
  ExpectPoint(out[1], 3, 0);
}

TEST(VRCurves, PathToEvenPointsAppendsAndTakesStraightEnds)
{
  // A straight piece (0,0)-(4,0) then the straight-handled curve (4,0)..(14,0).
  const TDoublePointArr path{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4 + 10.0 / 3, 0, 0},
                             {4 + 20.0 / 3, 0, 0}, {14, 0, 0}};
  TDoublePointArr out{{-1, 0, 0}};
  BezierPathToEvenPoints(path, out, 3.01);
  const std::vector<double> expected{-1, 0, 4, 7.02, 10.04, 14};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i].X, expected[i], 1e-9) << i;
}

TEST(VRCurves, StepFromRoundsStopsAndMeasuresTheEnd)
{
  TDoublePoint point{7, 7, 7};
  TDoublePoint ref;
  int32_t k = 0;
  // First sample at least 3.01 from x = 0 is x = 3.02 (index 151); the chord 3.02 rounds to 3.
  EXPECT_EQ(BezierStepFrom(L0, L1, L2, L3, 500, false, point, ref, k, 3.01), 3);
  EXPECT_EQ(k, 151);
  ExpectPoint(point, 3.02, 0);
  ExpectPoint(ref, 0, 0);
  // NoStop runs to the end: the last chord 10 - 3.02 unrounded.
  EXPECT_NEAR(BezierStepFrom(L0, L1, L2, L3, 500, true, point, ref, k, 3.01), 6.98, 1e-9);
  EXPECT_EQ(k, 500);
  ExpectPoint(point, 10, 0);
  // Already at the end: 0, the end point.
  EXPECT_EQ(BezierStepFrom(L0, L1, L2, L3, 500, false, point, ref, k, 3.01), 0);
  EXPECT_EQ(k, 500);
  ExpectPoint(point, 10, 0);
}

TEST(VRCurves, PointAtDistanceFromStartAndEnd)
{
  // N = 10: samples at x = 0, 1, ..., 10.
  TDoublePoint out;
  BezierPointAtDistanceFromStart(L0, L1, L2, L3, 2.5, 10, out);
  ExpectPoint(out, 3, 0);
  BezierPointAtDistanceFromEnd(L0, L1, L2, L3, 2.5, 10, out);
  ExpectPoint(out, 7, 0);
  // Nothing far enough: P0 itself, height and all.
  const TDoublePoint p0{0, 0, 5};
  BezierPointAtDistanceFromStart(p0, L1, L2, L3, 20, 10, out);
  EXPECT_EQ(out, p0);
  BezierPointAtDistanceFromEnd(p0, L1, L2, L3, 20, 10, out);
  EXPECT_EQ(out, p0);
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

TEST(VRCurves, SegmentAndPathBounds)
{
  double x0, y0, x1, y1;
  // The arch peaks at T = 0.5 (sample 250), Y = 2.25.
  BezierSegmentBounds(A0, A1, A2, A3, x0, y0, x1, y1);
  EXPECT_NEAR(x0, 0, kTol);
  EXPECT_NEAR(y0, 0, kTol);
  EXPECT_NEAR(x1, 3, kTol);
  EXPECT_DOUBLE_EQ(y1, 2.25);
  // Two pieces: the arch, then its mirror below from (3,0) to (6,0).
  BezierPathBounds({A0, A1, A2, A3, {3, -3, 0}, {6, -3, 0}, {6, 0, 0}}, x0, y0, x1, y1);
  EXPECT_NEAR(x0, 0, kTol);
  EXPECT_DOUBLE_EQ(y0, -2.25);
  EXPECT_NEAR(x1, 6, kTol);
  EXPECT_DOUBLE_EQ(y1, 2.25);
  // An empty path leaves the outputs alone.
  x0 = y0 = x1 = y1 = 42;
  BezierPathBounds({}, x0, y0, x1, y1);
  EXPECT_EQ(x0, 42);
  EXPECT_EQ(y1, 42);
}

TEST(VRCurves, EllipseArcBoundsFollowTheClosingStyle)
{
  const double q = std::numbers::pi / 4;
  const double s = std::sqrt(0.5);  // cos 45 = sin 45 = 0.70710678
  struct Case {
    const char* name;
    TArcStyle style;
    double rx, ry, start, end, rot;
    double minX, minY, maxX, maxY;
  } cases[] = {
      // Equal angles: the whole ellipse; its axis ends are piece ends, so the box is exact.
      {"full ellipse", asOpen, 2, 1, 0, 0, 0, 8, 19, 12, 21},
      // The ellipse turned a quarter: the radii swap axes.
      {"full ellipse turned", asOpen, 2, 1, 0, 0, std::numbers::pi / 2, 9, 18, 11, 22},
      // Circle from 45 to 135 degrees: the top of the arc is (0, 1) at 90 degrees.
      {"open arc", asOpen, 1, 1, q, 3 * q, 0, 10 - s, 20 + s, 10 + s, 21},
      {"pie reaches the centre", asPie, 1, 1, q, 3 * q, 0, 10 - s, 20, 10 + s, 21},
      {"chord closes at the ends", asChord, 1, 1, q, 3 * q, 0, 10 - s, 20 + s, 10 + s, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EllipseArcBounds({10, 20, 0}, c.style, c.rx, c.ry, c.start, c.end, c.rot, x0, y0, x1, y1);
    EXPECT_NEAR(x0, c.minX, 1e-6);
    EXPECT_NEAR(y0, c.minY, 1e-6);
    EXPECT_NEAR(x1, c.maxX, 1e-6);
    EXPECT_NEAR(y1, c.maxY, 1e-6);
  }
  // A sweep too small to build leaves the result as it was.
  double x0 = 42, y0 = 42, x1 = 42, y1 = 42;
  EllipseArcBounds({10, 20, 0}, asPie, 2, 1, 1, 1 + 1e-13, 0, x0, y0, x1, y1);
  EXPECT_EQ(x0, 42);
  EXPECT_EQ(y0, 42);
  EXPECT_EQ(x1, 42);
  EXPECT_EQ(y1, 42);
}

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

TEST(VRCurves, PointNearBezierIsInclusiveAtTheTolerance)
{
  struct Case {
    TDoublePoint p;
    bool hit;
  } cases[] = {
      {{5, 0.3, 0}, true},  {{5, 0.31, 0}, false}, {{10.25, -0.3, 0}, true},
      {{10.31, 0, 0}, false}, {{-0.3, 0, 0}, true},  {{5, -0.31, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << ", " << c.p.Y);
    EXPECT_EQ(PointNearBezier(L0, L1, L2, L3, c.p), c.hit);
    EXPECT_EQ(PointNearBezierPath({L0, L1, L2, L3}, c.p), c.hit);
  }
  // The second piece of a path is reached; fewer than four points never hit.
  EXPECT_TRUE(PointNearBezierPath({A0, A1, A2, A3, L1, L2, L3}, {10, 0, 0}));
  EXPECT_FALSE(PointNearBezierPath({L0, L1, L3}, {0, 0, 0}));
}

TEST(VRCurves, CircleAndEllipseBands)
{
  struct Case {
    const char* name;
    double px, py, r;
    bool on, in;
  } cases[] = {
      // 3^2 + 9^2 = 90, / 10^2 = 0.9 exactly: outside the open band.
      {"exactly 0.9", 3, 9, 10, false, true},
      {"just above 0.9", 3, 9.001, 10, true, true},
      // 1.0488088481701516^2 / 1 rounds to 1.1 exactly: outside the open band.
      {"exactly 1.1", 1.0488088481701516, 0, 1, false, false},
      {"just below 1.1", 1.0488, 0, 1, true, true},
      {"centre", 0, 0, 1, false, true},
      {"zero radius", 0, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointOnCircle(c.px + 5, c.py - 5, 5, -5, c.r), c.on);
    EXPECT_EQ(PointInCircle(c.px + 5, c.py - 5, 5, -5, c.r), c.in);
  }
  // Ellipse RX 4, RY 2 turned a quarter: (0, 4) turns back to (4, 0), u = 1;
  // (4, 0) turns back to (0, -4), u = (4/2)^2 = 4.
  const double quarter = std::numbers::pi / 2;
  EXPECT_TRUE(PointOnEllipse(0, 4, 0, 0, 4, 2, quarter));
  EXPECT_FALSE(PointOnEllipse(4, 0, 0, 0, 4, 2, quarter));
  EXPECT_TRUE(PointOnEllipse(4, 0, 0, 0, 4, 2, 0));
  EXPECT_FALSE(PointOnEllipse(4, 0, 0, 0, 4, 0, 0));
}

TEST(VRCurves, ArcHitTestsByStyle)
{
  const TDoublePoint centre{0, 0, 0};
  const double quarter = std::numbers::pi / 2;
  struct Case {
    const char* name;
    TArcStyle style;
    double start, end;
    TDoublePoint p;
    bool hit;
  } cases[] = {
      {"on the quarter arc", asOpen, 0, quarter, {7.0711, 7.0711, 0}, true},
      {"outside the quarter arc", asOpen, 0, quarter, {-10, 0, 0}, false},
      {"equal angles test the full circle", asOpen, 1, 1, {-10, 0, 0}, true},
      {"equal angles use the band", asOpen, 1, 1, {-10.6, 0, 0}, false},
      {"open arc misses the radius", asOpen, 0, quarter, {5, 0, 0}, false},
      {"pie is hit on its radius", asPie, 0, quarter, {5, 0, 0}, true},
      {"pie is hit on its other radius", asPie, 0, quarter, {0, 5, 0}, true},
      {"chord is hit on the chord", asChord, 0, quarter, {5, 5, 0}, true},
      {"chord misses the radius", asChord, 0, quarter, {5, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointOnArc(c.p, centre, c.style, 10, c.start, c.end), c.hit);
  }
  // Between two end points: with Swap from E1 to E2 (first quadrant), else the other three quarters.
  const TDoublePoint e1{10, 0, 0}, e2{0, 10, 0};
  EXPECT_TRUE(PointOnArcBetween({7.0711, 7.0711, 0}, centre, asOpen, 10, e1, e2, true));
  EXPECT_FALSE(PointOnArcBetween({-7.0711, -7.0711, 0}, centre, asOpen, 10, e1, e2, true));
  EXPECT_TRUE(PointOnArcBetween({-7.0711, -7.0711, 0}, centre, asOpen, 10, e1, e2, false));
  EXPECT_FALSE(PointOnArcBetween({7.0711, 7.0711, 0}, centre, asOpen, 10, e1, e2, false));
}

// ---------------------------------------------------------------------------
// Arcs and rings
// ---------------------------------------------------------------------------

TEST(VRCurves, ArcCenterFromChord)
{
  struct Case {
    const char* name;
    TDoublePoint a, b;
    double angle;
    double x, y;
  } cases[] = {
      // h = 1, tan(0.785398) = 0.99999967: the centre 1/0.99999967 = 1.00000033 right of the chord.
      {"quarter arc", {0, 0, 3}, {2, 0, 3}, 1.570796, 1, -1.00000032679495},
      // |3.1416 - 3.141592| = 8e-6 < 0.001: the midpoint.
      {"half circle", {0, 0, 3}, {2, 0, 3}, 3.1416, 1, 0},
      // tan 0 = 0: the midpoint.
      {"zero angle", {0, 0, 0}, {2, 0, 0}, 0, 1, 0},
      // tan(2.356194) = -1.00000098: the centre falls left, 0.99999902 above.
      {"beyond a half turn", {0, 0, 0}, {2, 0, 0}, 4.712388, 1, 0.9999990196157905},
      // A->B points up (direction 1.570796): right of it is +X.
      {"upward chord", {0, 0, 0}, {0, 2, 0}, 1.570796, 1.0000006535897394, 0.9999996732048899},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoint(ArcCenterFromChord(c.a, c.b, c.angle), c.x, c.y, 1e-12);
  }
  EXPECT_DOUBLE_EQ(CircleCircumference(2), 12.566368);  // 2 * 6.283184
  EXPECT_DOUBLE_EQ(CircleArea(2), 12.566368);           // 4 * 3.141592
}

TEST(VRCurves, RingSectorPathJoinsTheArcsByStraightPieces)
{
  // Two quarter arcs (one piece each, handle k = 0.55228475 of the radius).
  const double k = 0.5522847498307936;
  TDoublePointArr out{{1, 1, 1}};
  RingSectorBezierPath(out, 0, 0, 10, 5, 0, std::numbers::pi / 2, 0, std::numbers::pi / 2);
  const TDoublePoint expected[] = {
      {10, 0, 0}, {10, 10 * k, 0}, {10 * k, 10, 0}, {0, 10, 0},  // arc 1
      {0, 10, 0}, {0, 5, 0},                                     // to the end of arc 2
      {0, 5, 0},  {5 * k, 5, 0},   {5, 5 * k, 0},  {5, 0, 0},    // arc 2 backwards
      {5, 0, 0},  {10, 0, 0},      {10, 0, 0},                   // back to the start
  };
  ASSERT_EQ(out.size(), std::size(expected));
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(out[i], expected[i].X, expected[i].Y, 1e-9);
  }
  // An arc that gives no pieces leaves no sector.
  RingSectorBezierPath(out, 0, 0, 10, 5, 0, std::numbers::pi / 2, 1, 1 + 1e-13);
  EXPECT_TRUE(out.empty());
}

TEST(VRCurves, RingSectorOutlineStepsAboutThreeUnits)
{
  // Outer quarter, radius 10 (about 15.7 long): the chord walk stops five times
  // about 3 apart and leaves a rest of about 0.6 < 3/2, so the spacing becomes
  // 3 + RoundHalfAway(0.6 / 5) = 3 over five steps, the last one taking the rest
  // (about 3.6). Inner quarter, radius 5 (about 7.85): two stops and a rest of
  // about 1.7 >= 3/2, so three even steps of (1.7 + 3 * 2) / 3, about 2.59.
  TDoublePointArr out{{1, 1, 1}};
  RingSectorOutline(out, 0, 0, 10, 5, 0, std::numbers::pi / 2, 0, std::numbers::pi / 2);
  ASSERT_EQ(out.size(), 11u);  // start, 5 outer steps, the join, 3 inner steps, the closing join
  ExpectPoint(out[0], 10, 0, 1e-9);
  ExpectPoint(out[5], 0, 10, 1e-9);
  ExpectPoint(out[6], 0, 5, 1e-9);
  ExpectPoint(out[9], 5, 0, 1e-9);
  ExpectPoint(out[10], 10, 0, 1e-9);
  const auto step = [&out](size_t i) { return std::hypot(out[i].X - out[i - 1].X, out[i].Y - out[i - 1].Y); };
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_GE(step(i), 3) << i;
    EXPECT_LT(step(i), 3.05) << i;
  }
  EXPECT_NEAR(step(5), 3.6, 0.05);
  for (size_t i = 7; i <= 9; ++i) EXPECT_NEAR(step(i), 2.59, 0.01) << i;
}

// ---------------------------------------------------------------------------
// Smoothing, splitting, offsetting
// ---------------------------------------------------------------------------

TEST(VRCurves, SmoothVertexHandles)
{
  // Prev (-4,0), V origin, Next (4,4): a = 3.141592, b = arctan 1 = 0.78539816,
  // c = 2.35619384, e = (3.141592 - c)/2 = 0.39269908 (22.5 degrees). The quarter
  // points (-1,0) and (1,1) turn by +e and -e: (-0.92388, -0.38268) and
  // (sqrt2 cos 22.5, sqrt2 sin 22.5) = (1.30656, 0.54120), opposite each other.
  struct Case {
    const char* name;
    TDoublePoint prev, next;
    bool full;
    double px, py, nx, ny;
  } cases[] = {
      {"bend", {-4, 0, 0}, {4, 4, 0}, false, -0.9238795325112867, -0.3826834323650898, 1.3065629648763766,
       0.541196100146197},
      // Reversed: (a + e) - (b - e) = -1.570796 is not a half turn, so the turns swap.
      {"bend the other way round", {4, 4, 0}, {-4, 0, 0}, false, 1.3065629648763766, 0.541196100146197,
       -0.9238795325112867, -0.3826834323650898},
      // Full: both turn by 2e = 45 degrees: (-1,0) to 225 degrees, (1,1) down onto the X axis.
      {"full", {-4, 0, 0}, {4, 4, 0}, true, -std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(2.0), 0},
      // A straight run: c = pi, e = 0, the quarter points themselves.
      {"straight", {-4, 0, 0}, {4, 0, 0}, false, -1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint hp, hn;
    SmoothVertexHandles(c.prev, {0, 0, 0}, c.next, hp, hn, c.full);
    ExpectPoint(hp, c.px, c.py, 1e-6);
    ExpectPoint(hn, c.nx, c.ny, 1e-6);
  }
}

TEST(VRCurves, SplitAtAGivenParameterIgnoresTheLine)
{
  // de Casteljau at 0.5 on the arch: Q0 (0,1.5), Q1 (1.5,3), Q2 (3,1.5);
  // R0 (0.75,2.25), R1 (2.25,2.25); S (1.5,2.25).
  TDoublePoint q0, r0, s, r1, q2;
  ASSERT_TRUE(SplitBezierAtLine(A0, A1, A2, A3, 0.5, {100, 100, 0}, {200, 100, 0}, q0, r0, s, r1, q2));
  ExpectPoint(q0, 0, 1.5);
  ExpectPoint(r0, 0.75, 2.25);
  ExpectPoint(s, 1.5, 2.25);
  ExpectPoint(r1, 2.25, 2.25);
  ExpectPoint(q2, 3, 1.5);
  // T = 0.25: Q0 (0,0.75), Q1 (0.75,3), Q2 (3,2.25); R0 (0.1875,1.3125), R1 (1.3125,2.8125);
  // S (0.46875,1.6875) = BezierPoint(0.25).
  ASSERT_TRUE(SplitBezierAtPoint(A0, A1, A2, A3, 0.25, {}, q0, r0, s, r1, q2));
  ExpectPoint(r0, 0.1875, 1.3125);
  ExpectPoint(s, 0.46875, 1.6875);
  ExpectPoint(r1, 1.3125, 2.8125);
}

TEST(VRCurves, SplitWhereTheLineCrosses)
{
  struct Case {
    const char* name;
    TDoublePoint l1, l2;
    bool found;
    double t;
  } cases[] = {
      // The vertical line x = 1.5 crosses the symmetric arch at T = 0.5.
      {"vertical line through the top", {1.5, -10, 0}, {1.5, 10, 0}, true, 0.5},
      // y = 1 crosses where 9T - 9T^2 = 1: T = (1 - sqrt(5/9)) / 2 = 0.12732200.
      {"horizontal line", {-1, 1, 0}, {5, 1, 0}, true, 0.1273220037500713},
      // The infinite line crosses the arch at (1.5, 2.25), 7.75 short of the segment.
      {"segment ends before the curve", {1.5, 10, 0}, {1.5, 20, 0}, false, 0},
      {"line misses the piece", {-1, 5, 0}, {5, 5, 0}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double t = BezierLineParameter(A0, A1, A2, A3, c.l1, c.l2);
    const TDoublePoint before{9, 9, 9};
    TDoublePoint q0 = before, r0 = before, s = before, r1 = before, q2 = before;
    const bool split = SplitBezierAtLine(A0, A1, A2, A3, -1, c.l1, c.l2, q0, r0, s, r1, q2);
    EXPECT_EQ(split, c.found);
    if (c.found) {
      EXPECT_NEAR(t, c.t, 1e-5);
      const TDoublePoint on = BezierPoint(A0, A1, A2, A3, c.t);
      ExpectPoint(s, on.X, on.Y, 1e-4);
    } else {
      EXPECT_EQ(t, -1);
      EXPECT_EQ(s, before);  // outputs untouched
      EXPECT_EQ(q0, before);
    }
  }
}

TEST(VRCurves, PointParameterFindsPointsOnThePiece)
{
  // The top (1.5, 2.25) is sample 250 exactly: an exact hit.
  EXPECT_EQ(BezierPointParameter(A0, A1, A2, A3, {1.5, 2.25, 0}), 0.5);
  // Between samples both offsets change sign together where X and Y both rise.
  const TDoublePoint p = BezierPoint(A0, A1, A2, A3, 0.3001);
  EXPECT_NEAR(BezierPointParameter(A0, A1, A2, A3, p), 0.3001, 1e-6);
  // (1.5, 1): X passes 1.5 at T = 0.5 but Y passes 1 elsewhere: no point.
  EXPECT_EQ(BezierPointParameter(A0, A1, A2, A3, {1.5, 1, 0}), -1);
  TDoublePoint q0, r0, s, r1, q2;
  EXPECT_FALSE(SplitBezierAtPoint(A0, A1, A2, A3, 2, {1.5, 1, 0}, q0, r0, s, r1, q2));
  ASSERT_TRUE(SplitBezierAtPoint(A0, A1, A2, A3, 2, p, q0, r0, s, r1, q2));
  ExpectPoint(s, p.X, p.Y, 1e-5);
}

TEST(VRCurves, ScanBezierCrossingHitsAndBrackets)
{
  // Y(T) = -1 + 2T along x = 0.
  const TDoublePoint v0{0, -1, 0}, v1{0, -1.0 / 3, 0}, v2{0, 1.0 / 3, 0}, v3{0, 1, 0};
  struct Case {
    const char* name;
    TDoublePoint ref;
    TBezierScanKind kind;
    int32_t result;
    double lo, hi;
  } cases[] = {
      // ey = 0.001 - Y changes sign between T = 0.5 (Y = 0) and T = 0.502 (Y = 0.004).
      {"bracket", {0, 0.001, 0}, bskYOffset, 2, 0.5, 0.502},
      {"exact start with ex = 0 is a hit", {0, -1, 0}, bskYOffset, 1, 0, 1},
      // ey = 0 at the first sample but ex = 7: the first neighbour then brackets.
      {"first sample off in X only brackets", {7, -1, 0}, bskYOffset, 2, 0, 0.002},
      {"no crossing", {0, 5, 0}, bskYOffset, 0, 0, 1},
      // Both offsets: the first sample never hits; the end (0, 1) does at T = 1.
      {"both offsets hit away from the start", {0, 1, 0}, bskBothOffsets, 1, 1, 1},
      {"both offsets: ex never changes sign", {1, 0.001, 0}, bskBothOffsets, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double lo = 0, hi = 1;
    EXPECT_EQ(ScanBezierCrossing(v0, v1, v2, v3, c.ref, c.kind, lo, hi), c.result);
    EXPECT_NEAR(lo, c.lo, 1e-12);
    EXPECT_NEAR(hi, c.hi, 1e-12);
  }
}

TEST(VRCurves, OffsetBezier)
{
  // The straight piece moved 1 to its left: 501 points at y = 1, x = i / 50.
  TDoublePointArr out;
  OffsetBezier(L0, L1, L2, L3, 1, out);
  ASSERT_EQ(out.size(), 501u);
  for (size_t i = 0; i < out.size(); i += 50) ExpectPoint(out[i], i / 50.0, 1, 1e-9);

  // A counter-clockwise quarter circle of radius 10: left is inward, so the
  // offset by 1 follows radius 9 (the cubic itself strays from the circle by
  // at most 0.0027); the joints at the crossings keep the points on it.
  const double k = 0.5522847498307936 * 10;
  OffsetBezier({10, 0, 0}, {10, k, 0}, {k, 10, 0}, {0, 10, 0}, 1, out);
  ASSERT_EQ(out.size(), 501u);
  // The end points sit on the first and last chords, which lean off the end tangents.
  ExpectPoint(out.front(), 9, 0, 0.002);
  ExpectPoint(out.back(), 0, 9, 0.002);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(std::hypot(out[i].X, out[i].Y), 9, 0.003) << i;
}
