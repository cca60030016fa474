/*
 * Checks plan and space geometry on points, angles, lines, segments and rectangles against results
 * worked by hand. Most tests walk a table of named cases, pass each one to the function and
 * compare the outcome, with SCOPED_TRACE naming the case that failed. Exact comparison is used
 * where a result must equal a constant or an input bit for bit, and a tolerance elsewhere. The
 * tests share only the constants and the point check below, so they can run in any order. Many
 * expectations also fix whether Z is kept, interpolated or set to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/foundation/VRGeometry.h"

namespace {
// Suits results that carry only rounding error. Where the truncated half turn 3.141592 enters a
// rotation or an offset, the tests pass 1e-6 or 1e-5 instead.
constexpr double kNear = 1e-9;
// NaN equals nothing, itself included, so results are tested with std::isnan rather than
// EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Z has to be spelled out in each call, so a function that starts keeping or dropping the height
// fails here even when its plan position is right.
void ExpectPoint(const TDoublePoint& p, double x, double y, double z, double tol = kNear)
{
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_NEAR(p.Z, z, tol);
}
}  // namespace

TEST(VRGeometry, ConstructorsAndSmallMovesKeepOrDropZAsDocumented)
{
  // The height 7 separates the two behaviours: ShiftX and ShiftY return Z 0, while OffsetPoint
  // carries the 7 over.
  const TDoublePoint p{1, 2, 7};
  EXPECT_EQ(DoublePoint(1, 2), (TDoublePoint{1, 2, 0}));
  EXPECT_EQ(DoublePoint3D(1, 2, 3), (TDoublePoint{1, 2, 3}));
  EXPECT_EQ(PointWithZ(p, -4), (TDoublePoint{1, 2, -4}));
  EXPECT_EQ(PointToDoublePoint(TPoint{-3, 4}), (TDoublePoint{-3, 4, 0}));
  EXPECT_EQ(ShiftX(p, 2), (TDoublePoint{3, 2, 0}));
  EXPECT_EQ(ShiftY(p, 2), (TDoublePoint{1, 4, 0}));
  EXPECT_EQ(OffsetPoint(p, 2, 3), (TDoublePoint{3, 5, 7}));
  // Midpoints average Z too; the quarter point is a quarter of the way from P1.
  EXPECT_EQ(MidPoint({0, 0, 0}, {4, 8, 2}), (TDoublePoint{2, 4, 1}));
  EXPECT_EQ(QuarterPoint({0, 0, 0}, {4, 8, 2}), (TDoublePoint{1, 2, 0.5}));
}

TEST(VRGeometry, HalveTowardsHalvesNTimes)
{
  const TDoublePoint p1{0, 0, 0};
  const TDoublePoint p2{8, -16, 32};
  EXPECT_EQ(HalveTowards(p1, p2, 0), p2);
  // A count of zero or less does no halving and returns P2 unchanged.
  EXPECT_EQ(HalveTowards(p1, p2, -3), p2);
  EXPECT_EQ(HalveTowards(p1, p2, 3), (TDoublePoint{1, -2, 4}));  // P1 + (P2 - P1) / 8
  // Halving 32 about 1080 times already underflows to zero in a double, so the remaining steps of
  // the two billion cannot change the result.
  ExpectPoint(HalveTowards(p1, p2, 2000000000), 0, 0, 0);      // ends at P1, and promptly
}

TEST(VRGeometry, OffsetPointTowardTakesTheSignsFromTheTarget)
{
  struct Case {
    const char* name;
    TDoublePoint target;
    double x, y;
  } cases[] = {
      {"up right", {15, 25}, 11, 22},
      {"same spot counts as up right", {10, 20}, 11, 22},
      {"left", {0, 25}, 9, 22},
      {"below", {15, 0}, 11, 18},
      {"left below", {0, 0}, 9, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // X moves by 1 and Y by 2 however far the target is; only the signs depend on it. For "below",
    // the target (15, 0) gives 10 + 1 = 11 and 20 - 2 = 18.
    ExpectPoint(OffsetPointToward({10, 20, 3}, c.target, 1, 2), c.x, c.y, 3);
  }
}

TEST(VRGeometry, PointDistanceInPlanAndInSpace)
{
  // Two tolerances are at work. Points 0.01 apart in plan count as one spot, so the space distance
  // is exactly 5 and not sqrt(25.0001). Heights that differ by less than 0.001 are ignored, so
  // 0.0009 still gives exactly 5, while 0.001 is counted.
  struct Case {
    const char* name;
    TDoublePoint a, b;
    bool inPlan;
    double expected;
  } cases[] = {
      {"same plan spot: exactly the height difference", {0, 0, 0}, {0.01, 0, 5}, false, 5},
      {"same plan spot in plan", {0, 0, 0}, {0.01, 0, 5}, true, 0},
      {"plan 3-4-5", {0, 0, 0}, {3, 4, 0}, true, 5},
      {"space 3-4-12", {0, 0, 0}, {3, 4, 12}, false, 13},
      {"nearly equal heights measure in plan", {0, 0, 0}, {3, 4, 0.0009}, false, 5},
      {"heights 0.001 apart measure in space", {0, 0, 0}, {3, 4, 0.001}, false, std::sqrt(25 + 0.001 * 0.001)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(PointDistance(c.a, c.b, c.inPlan), c.expected);
    // Both functions have to agree on every case, with the same tolerances.
    EXPECT_DOUBLE_EQ(DistanceBetween(c.a, c.b, c.inPlan), c.expected);
  }
}

TEST(VRGeometry, PointAtFraction)
{
  // The fraction is not clamped: 0.3 of (10, -20) is (3, -6), and -1 runs the full length
  // backwards. The result is flat although the inputs have heights 5 and 9.
  ExpectPoint(PointAtFraction({0, 0, 5}, {10, -20, 9}, 0.3), 3, -6, 0);
  ExpectPoint(PointAtFraction({0, 0, 5}, {10, -20, 9}, -1), -10, 20, 0);
  ExpectPoint(PointAtFraction({2, 3, 5}, {2, 3, 9}, 0.5), 2, 3, 0);  // no plan length: P1, flat
}

TEST(VRGeometry, DirectionAngleUsesTheTruncatedAxisValues)
{
  // The exact comparison below needs the same bits, so the expected angles are built from atan and
  // the truncated constants. The fourth quadrant gives 6.283184 - 0.785398 = 5.497786, slightly
  // less than with a full-precision turn.
  const double a = std::atan(1.0);
  struct Case {
    const char* name;
    TDoublePoint to;
    double expected;
  } cases[] = {
      {"coincident", {0, 0}, 0},
      {"+X", {5, 0}, 0},
      {"+Y", {0, 5}, 1.570796},
      {"-X", {-1, 0}, 3.141592},
      {"-Y", {0, -1}, 4.712388},
      {"first quadrant", {1, 1}, a},
      {"second quadrant", {-1, 1}, 3.141592 - a},
      {"third quadrant", {-1, -1}, a + 3.141592},
      {"fourth quadrant", {1, -1}, 6.283184 - a},  // about 5.4977858
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact: callers compare the axis directions with these constants.
    EXPECT_EQ(DirectionAngle({0, 0, 9}, c.to), c.expected);
  }
  EXPECT_NEAR(DirectionAngle({0, 0}, {1, -1}), 5.4977858, 1e-7);
}

TEST(VRGeometry, NormalizeAngleTurnsByTheTruncatedFullTurn)
{
  // Both ends of the range belong to it, so neither half turn is moved.
  EXPECT_EQ(NormalizeAngle(3.141592), 3.141592);
  EXPECT_EQ(NormalizeAngle(-3.141592), -3.141592);
  EXPECT_EQ(NormalizeAngle(3.2), 3.2 - 6.283184);
  EXPECT_EQ(NormalizeAngle(-3.2), -3.2 + 6.283184);
  // One turn leaves 3.716816, still above 3.141592, so a second one is taken and -2.566368
  // remains. The expected value subtracts twice as well, to round in the same way.
  EXPECT_EQ(NormalizeAngle(10), 10 - 6.283184 - 6.283184);
  // Degenerate angles finish: infinity has no direction, a huge angle is reduced.
  EXPECT_TRUE(std::isnan(NormalizeAngle(kInf)));
  EXPECT_TRUE(std::isnan(NormalizeAngle(kNaN)));
  // Taking 6.283184 from 1e300 does not change the double, so repeated subtraction would never
  // end. Only the range is checked, because so large a value holds no meaningful angle.
  const double huge = NormalizeAngle(1e300);
  EXPECT_GE(huge, -3.141592);
  EXPECT_LE(huge, 3.141592);
}

TEST(VRGeometry, AngleAtVertexAndPointsCollinear)
{
  // Straight through B: C->B runs along -X (3.141592), A->B along +X (0).
  EXPECT_EQ(AngleAtVertex({0, 0}, {1, 0}, {2, 0}), 3.141592);
  // Right angle: C->B points down (4.712388), A->B along +X.
  EXPECT_EQ(AngleAtVertex({0, 0}, {1, 0}, {1, 1}), 4.712388);
  // Any two points SamePoint: a half turn, whatever the third.
  EXPECT_EQ(AngleAtVertex({0, 0}, {0.01, 0}, {5, 7}), 3.141592);
  EXPECT_EQ(AngleAtVertex({5, 7}, {0, 0}, {0.01, 0.01}), 3.141592);

  // The tolerance is in degrees and applies around a half turn, around 0 and around a full turn,
  // so C may lie beyond B or fold back over A. In the last folded case the angle misses the full
  // turn by 0.015 radians, about 0.86 degrees, which is within 5.
  struct Case {
    const char* name;
    TDoublePoint a, b, c;
    double tolerance;
    bool expected;
  } cases[] = {
      {"straight", {0, 0}, {1, 0}, {2, 0}, 5, true},
      // C->B: dx -1, dy -0.05: atan(0.05) + 3.141592, off the half turn by 2.86 degrees.
      {"bent 2.9 degrees, 5 allowed", {0, 0}, {1, 0}, {2, 0.05}, 5, true},
      {"bent 2.9 degrees, 2 allowed", {0, 0}, {1, 0}, {2, 0.05}, 2, false},
      {"folded back: 0", {0, 0}, {2, 0}, {1, 0}, 5, true},
      // A->B about 0.01, C->B about 6.283184 - 0.005: near a full turn.
      {"folded back: near the full turn", {-1, -0.01}, {0, 0}, {-2, 0.01}, 5, true},
      {"right angle", {0, 0}, {1, 0}, {1, 1}, 5, false},
      {"coincident points count as straight", {0, 0}, {0, 0}, {5, 5}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointsCollinear(c.a, c.b, c.c, c.tolerance), c.expected);
  }
}

TEST(VRGeometry, OrientationFromPointSaysWhichEndLiesLeft)
{
  // From (5, 0) facing the line y = 10 (looking up), (0, 10) lies on the left.
  EXPECT_EQ(OrientationFromPoint({0, 10}, {10, 10}, {5, 0}), 1);
  // Swapping the ends swaps the answer: the result is the number of the argument that lies left, 1
  // or 2.
  EXPECT_EQ(OrientationFromPoint({10, 10}, {0, 10}, {5, 0}), 2);
  // From above, facing down, left is +X.
  EXPECT_EQ(OrientationFromPoint({10, 10}, {0, 10}, {5, 20}), 1);
  // From the right of a vertical line, facing -X, left is -Y.
  EXPECT_EQ(OrientationFromPoint({0, -5}, {0, 5}, {8, 0}), 1);
}

TEST(VRGeometry, RotateScaleAndMirror)
{
  // 1.570796 falls about 3.3e-7 short of a quarter turn, and X misses 0 by that much, hence the
  // wider tolerance. Z takes no part in the turn and is checked exactly on the next line.
  ExpectPoint(RotatePoint({0, 0}, {1, 0, 7}, 1.570796), 0, 1, 7, 1e-6);
  EXPECT_EQ(RotatePoint({0, 0}, {1, 0, 7}, 1.570796).Z, 7);
  ExpectPoint(RotatePointByRef({1, 1}, {2, 1, 3}, 3.141592), 0, 1, 3, 1e-6);

  // A factor of exactly 1 keeps the coordinate; Z always becomes 0.
  ExpectPoint(ScalePoint({3, 3}, {5, 7, 9}, 1, 2), 5, 11, 0);
  // Each axis scales about the centre (3, 3) on its own: 3 + 2 * -1 = 1 and 3 + 4 * 0.5 = 5.
  ExpectPoint(ScalePoint({3, 3}, {5, 7, 9}, -1, 0.5), 1, 5, 0);

  // A reflection can be checked in two steps. For "slope 2", the midpoint of (3, 2) and (-1, 4) is
  // (1, 3), which lies on the line, and the move (-4, 2) is perpendicular to its direction (1, 2).
  struct Case {
    const char* name;
    TDoublePoint p, a, b;
    double x, y;
  } cases[] = {
      {"vertical line", {1, 2, 5}, {0, 0}, {0, 5}, -1, 2},
      {"horizontal line", {1, 2, 5}, {0, 1}, {5, 1}, 1, 0},
      {"diagonal y = x", {1, 0, 5}, {0, 0}, {2, 2}, 0, 1},
      // Line y = 2x + 1 through (0, 1) and (1, 3); (3, 2) reflects to (-1, 4).
      {"slope 2", {3, 2, 5}, {0, 1}, {1, 3}, -1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoint(MirrorPoint(c.p, c.a, c.b), c.x, c.y, 0);
  }
}

TEST(VRGeometry, PerpendicularFootAndProjection)
{
  // A difference of 0.0005 between the ends counts as none, so the foot takes Y = 2 from the first
  // point. The true slanted line would give 2.0002, far outside the tolerance.
  ExpectPoint(PerpendicularFoot({0, 2}, {10, 2.0005}, {4, 9, 3}), 4, 2, 0);  // nearly horizontal
  ExpectPoint(PerpendicularFoot({2, 0}, {2.0005, 10}, {4, 9, 3}), 2, 9, 0);  // nearly vertical
  ExpectPoint(PerpendicularFoot({0, 0}, {10, 10}, {0, 4}), 2, 2, 0);
  // The point goes in and comes back through x and y, so they must be set again before each call.
  double x = 0, y = 4;
  ProjectOntoLine({0, 0}, {10, 10}, x, y);
  EXPECT_NEAR(x, 2, kNear);
  EXPECT_NEAR(y, 2, kNear);
  // A NaN X becomes 0.
  x = kNaN;
  y = 1;
  ProjectOntoLine({0, 0}, {10, 10}, x, y);
  EXPECT_EQ(x, 0);
}

TEST(VRGeometry, PointOnSegmentGrowsTheBoxByTheToleranceOnly)
{
  // A point must pass two tests: lie in the segment's box grown by the tolerance, and lie within r
  // = width + tolerance of the line. (5, 0.6) is within r = 1.5 but outside the box grown by 0.5.
  // A zero-length segment compares X and Y separately with r, so (6.5, 3.5) passes with 1.5 on
  // each axis although it is 2.12 away.
  struct Case {
    const char* name;
    TDoublePoint a, b, p;
    int width;
    double tolerance;
    bool expected;
  } cases[] = {
      {"beside the middle", {0, 0}, {10, 0}, {5, 0.4}, 1, 0.5, true},
      {"past the end within the tolerance", {0, 0}, {10, 0}, {10.4, 0}, 1, 0.5, true},
      {"past the end beyond the tolerance", {0, 0}, {10, 0}, {10.6, 0}, 1, 0.5, false},
      {"within width + tolerance of the line but outside the box", {0, 0}, {10, 0}, {5, 0.6}, 1, 0.5, false},
      {"diagonal, on the line", {0, 0}, {10, 10}, {3, 3}, 0, 0.1, true},
      // (3, 4) lies 0.707 from the line y = x, inside the box.
      {"diagonal, 0.707 off with r = 1.1", {0, 0}, {10, 10}, {3, 4}, 1, 0.1, true},
      {"diagonal, 0.707 off with r = 0.6", {0, 0}, {10, 10}, {3, 4}, 0, 0.6, false},
      {"zero length: inside r in X and Y", {5, 5}, {5, 5}, {6.5, 3.5}, 1, 0.5, true},
      {"zero length: outside r", {5, 5}, {5, 5}, {6.6, 5}, 1, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointOnSegment(c.a, c.b, c.p, c.width, c.tolerance), c.expected);
  }
  // The ends are sorted on each axis first: X 0..10 and Y 2..8, each then grown by 1.
  EXPECT_EQ(InflatedSegmentBox({10, 2}, {0, 8}, 1), DoubleRect(-1, 1, 11, 9));
}

TEST(VRGeometry, DistanceToSegment)
{
  EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 0}, {5, 3}), 3, kNear);
  // The foot (13, 0) lies beyond the end plus the tolerance of 2: nearer end (10, 0).
  EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 0}, {13, 4}), 5, kNear);
  // The foot (11.5, 0) still counts as on the segment (tolerance 2): 3, not the 3.35 to the end.
  EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 0}, {11.5, 3}), 3, kNear);
  // The foot of (0, 4) on y = x is (2, 2), so the distance is sqrt(4 + 4).
  EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 10}, {0, 4}), std::sqrt(8.0), kNear);
}

TEST(VRGeometry, OffsetsAreToTheLeftForPositiveDistances)
{
  // The offset starts at the second point and turns left of the direction from the first: heading
  // +X, (10, 0) moves up to (10, 2).
  ExpectPoint(OffsetPerpendicular({0, 0}, {10, 0, 5}, 2), 10, 2, 0);
  ExpectPoint(OffsetPerpendicular({0, 0}, {0, 10, 5}, 2), -2, 10, 0, 1e-5);

  struct Case {
    const char* name;
    TDoublePoint a, b;
    double d;
    TDoublePoint outA, outB;
  } cases[] = {
      {"+X, left", {0, 0, 4}, {10, 0, 4}, 1, {0, 1}, {10, 1}},
      {"+X, right", {0, 0}, {10, 0}, -1, {0, -1}, {10, -1}},
      {"+Y, left is -X", {0, 0}, {0, 10}, 1, {-1, 0}, {-1, 10}},
      {"-X, left is -Y", {10, 0}, {0, 0}, 1, {10, -1}, {0, -1}},
      {"diagonal", {0, 0}, {10, 10}, std::sqrt(2.0), {-1, 1}, {9, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint outA, outB;
    OffsetSegment(c.a, c.b, outA, outB, c.d);
    ExpectPoint(outA, c.outA.X, c.outA.Y, 0, 1e-5);
    ExpectPoint(outB, c.outB.X, c.outB.Y, 0, 1e-5);
  }
  // The outputs may be the inputs themselves.
  TDoublePoint a{0, 0}, b{10, 0};
  // If the first output were written before the second was worked out, the direction would run
  // from (0, 1) to (10, 0) and b would miss (10, 1).
  OffsetSegment(a, b, a, b, 1);
  ExpectPoint(a, 0, 1, 0);
  ExpectPoint(b, 10, 1, 0);
}

TEST(VRGeometry, MoveTowardsAndNearerPoint)
{
  // The unit direction is (0.6, 0.8), so 10 units reach (6, 8), past the target at 5. Nothing
  // clamps the distance, and a negative one moves away from the target.
  ExpectPoint(MoveTowards({0, 0, 5}, {3, 4, 9}, 10), 6, 8, 0);
  ExpectPoint(MoveTowards({0, 0}, {3, 4}, -5), -3, -4, 0);
  ExpectPoint(MoveTowards({2, 2, 5}, {2, 2, 9}, 3), 5, 2, 0);  // coincident: along +X
  EXPECT_EQ(NearerPoint({0, 0}, {1, 0, 1}, {0, 2, 2}), (TDoublePoint{1, 0, 1}));
  EXPECT_EQ(NearerPoint({0, 0}, {3, 0, 1}, {0, 2, 2}), (TDoublePoint{0, 2, 2}));
  // Both points are 2 away in plan. With heights counted, sqrt(5) would beat sqrt(8) and the first
  // would win, so the comparison ignores Z.
  EXPECT_EQ(NearerPoint({0, 0}, {2, 0, 1}, {0, -2, 2}), (TDoublePoint{0, -2, 2}));  // tie: the second
}

TEST(VRGeometry, PointAlongOnLevelSlopedAndVerticalRuns)
{
  const double root50 = std::sqrt(50.0);
  struct Case {
    const char* name;
    TDoublePoint p1, p2;
    // Decides whether d is measured in plan or along the slope. In plan, 5 units cover the whole
    // run to (3, 4, 10), so Z arrives at 10 as well. In space, a run whose ends share a plan spot
    // moves in Z alone: from height 1, 4 units towards (0.01, 0, 10) give (0, 0, 5).
    bool inPlan;
    double d;
    TDoublePoint expected;
  } cases[] = {
      {"level in plan", {0, 0, 0}, {10, 0, 0}, true, 4, {4, 0, 0}},
      {"backwards", {0, 0, 0}, {10, 0, 0}, true, -4, {-4, 0, 0}},
      {"in plan, Z interpolated by the plan fraction", {0, 0, 0}, {3, 4, 10}, true, 5, {3, 4, 10}},
      {"vertical up", {0, 0, 0}, {0, 0, 10}, false, 4, {0, 0, 4}},
      {"vertical down", {0, 0, 0}, {0, 0, -10}, false, 4, {0, 0, -4}},
      {"vertical within the same-point tolerance", {0, 0, 1}, {0.01, 0, 10}, false, 4, {0, 0, 5}},
      // Plan 5, rise 5: 45 degrees, so sqrt(50) is 5 in plan and 5 up.
      {"sloped up", {0, 0, 0}, {3, 4, 5}, false, root50, {3, 4, 5}},
      {"sloped down", {0, 0, 0}, {3, 4, -5}, false, root50, {3, 4, -5}},
      {"level run in space", {0, 0, 2}, {10, 0, 2}, false, 4, {4, 0, 2}},
      {"coincident in plan", {1, 1, 1}, {1.01, 1, 1}, true, 5, {1, 1, 1}},
      {"no plan length in space", {1, 1, 1}, {1.0005, 1, 1}, false, 5, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoint(PointAlong(c.p1, c.p2, c.inPlan, c.d), c.expected.X, c.expected.Y, c.expected.Z, 1e-9);
  }
}

TEST(VRGeometry, PointAlongClampedStopsAtTheEnd)
{
  struct Case {
    const char* name;
    TDoublePoint p1, p2;
    double d;
    TDoublePoint expected;
    // Set only when d goes past the end, so landing exactly on it leaves the flag false;
    // coincident points set it at once. Where the run has a plan length, d is measured in plan:
    // 2.5 of 5 is halfway, which puts Z at 5 of 10.
    bool reached;
  } cases[] = {
      {"inside", {0, 0, 0}, {10, 0, 0}, 4, {4, 0, 0}, false},
      {"exactly at the end", {0, 0, 0}, {10, 0, 0}, 10, {10, 0, 0}, false},
      {"past the end", {0, 0, 0}, {10, 0, 0}, 12, {10, 0, 0}, true},
      {"Z interpolated", {0, 0, 0}, {3, 4, 10}, 2.5, {1.5, 2, 5}, false},
      {"vertical up, space length", {0, 0, 0}, {0, 0, 10}, 4, {0, 0, 4}, false},
      {"vertical down", {0, 0, 10}, {0, 0, 0}, 4, {0, 0, 6}, false},
      {"vertical past the end", {0, 0, 10}, {0, 0, 0}, 11, {0, 0, 0}, true},
      {"same point", {2, 2, 2}, {2.01, 2, 2.0005}, 1, {2, 2, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails the
    // check.
    bool reached = !c.reached;
    ExpectPoint(PointAlongClamped(c.p1, c.p2, c.d, reached), c.expected.X, c.expected.Y, c.expected.Z);
    EXPECT_EQ(reached, c.reached);
  }
}

TEST(VRGeometry, ShortenAndExtendSegment)
{
  TDoublePoint a{0, 0}, b{10, 0};
  // Both ends move by the full distance, so the length changes by twice as much: 10 becomes 6 here
  // and 14 when extended.
  ShortenSegment(a, b, 2);
  ExpectPoint(a, 2, 0, 0);
  ExpectPoint(b, 8, 0, 0);
  // The call rewrote both points in place, so they are restored before extending.
  a = {0, 0};
  b = {10, 0};
  ExtendSegment(a, b, 2);
  ExpectPoint(a, -2, 0, 0);
  ExpectPoint(b, 12, 0, 0);
}

TEST(VRGeometry, StepAlongSegmentWalksDashes)
{
  // The odd starting values reveal a write when both ends coincide. The Z of 9 is used again below
  // to show that slanted steps leave the height alone.
  TDoublePoint next{-1, -1, 9};
  double travelled = 0;
  // P1 = P2: Next untouched.
  EXPECT_EQ(StepAlongSegment({1, 1}, {1, 1}, travelled, 2, {1, 1}, next), 2);
  EXPECT_EQ(next, (TDoublePoint{-1, -1, 9}));
  // Axis-parallel runs step from Current; Travelled does not change there.
  StepAlongSegment({0, 0}, {0, -10}, travelled, 2, {0, -3, 5}, next);
  EXPECT_EQ(next, (TDoublePoint{0, -5, 0}));
  StepAlongSegment({10, 0}, {0, 0}, travelled, 2, {7, 0}, next);
  EXPECT_EQ(next, (TDoublePoint{5, 0, 0}));
  EXPECT_EQ(travelled, 0);
  // Slanted 3-4-5 run: first from the whole run (kx = 5/3, ky = 5/4), then
  // from the point reached (kx = 1/0.6, ky = 1/0.8); Z stays untouched.
  next = {0, 0, 9};
  // With nothing travelled yet, the step is divided by the ratios of the whole run: 1 / (5/3) =
  // 0.6 and 1 / (5/4) = 0.8.
  EXPECT_EQ(StepAlongSegment({0, 0}, {3, 4}, travelled, 1, {0, 0}, next), 1);
  ExpectPoint(next, 0.6, 0.8, 9);
  EXPECT_EQ(travelled, 1);
  // Travelled now holds 1, so the total of 2 is divided by the ratios of the point reached: 2 *
  // 0.6 = 1.2 and 2 * 0.8 = 1.6. The variable must therefore carry over from one call to the next.
  // Current and Next are the same point here.
  StepAlongSegment({0, 0}, {3, 4}, travelled, 1, next, next);
  ExpectPoint(next, 1.2, 1.6, 9);
  EXPECT_EQ(travelled, 2);
}

TEST(VRGeometry, LineSlopeInterceptForms)
{
  // A vertical line and the horizontal line y = 0 both come back as (0, 0) with true, so the
  // result alone cannot tell them apart. Truncation to four decimals matters too: with the raw
  // values 1.00009 and 5.00009 the slope would be about 2.00027 instead of 2.
  struct Case {
    const char* name;
    TDoublePoint a, b;
    bool result;
    double m, c;
  } cases[] = {
      {"same point", {1, 1}, {1.01, 1}, false, 0, 0},
      {"horizontal", {1, 3}, {5, 3.0005}, true, 0, 3},
      {"vertical is (0, 0)", {2, 1}, {2.0005, 9}, true, 0, 0},
      {"horizontal y = 0 is (0, 0) too", {1, 0}, {5, 0}, true, 0, 0},
      {"y = 2x + 1", {1, 3}, {2, 5}, true, 2, 1},
      {"truncated to 4 decimals first", {1.00009, 3}, {2, 5.00009}, true, 2, 1},
      // An end on the Y axis: the same line, not NaN.
      {"y = 2x + 1 from the axis", {0, 1}, {2, 5}, true, 2, 1},
      {"y = x through the origin", {0, 0}, {10, 10}, true, 1, 0},
      {"y = -x + 4, axis end second", {2, 2}, {0, 4}, true, -1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start at 99 so that outputs left unwritten show up. Even the failing same-point case
    // has to set them to 0.
    double m = 99, k = 99;
    EXPECT_EQ(LineSlopeIntercept(c.a, c.b, m, k), c.result);
    EXPECT_NEAR(m, c.m, 1e-9);
    EXPECT_NEAR(k, c.c, 1e-9);
  }
}

TEST(VRGeometry, BisectorSnapsAndSlides)
{
  double m = 99, c = 99;
  EXPECT_FALSE(BisectorSlopeIntercept({1, 1}, {1, 1}, m, c));
  // On failure the outputs stay as they were, unlike LineSlopeIntercept, which sets them to 0.
  EXPECT_EQ(m, 99);
  // AB (2, 1)-(6, 3): slope 0.5 through the origin; the bisector through (4, 2) is y = -2x + 10.
  ASSERT_TRUE(BisectorSlopeIntercept({2, 1}, {6, 3}, m, c));
  EXPECT_NEAR(m, -2, kNear);
  EXPECT_NEAR(c, 10, kNear);
  ASSERT_TRUE(BisectorSlopeIntercept({0, 0}, {0, 4}, m, c));  // vertical AB: horizontal bisector y = 2
  EXPECT_EQ(m, 0);
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(BisectorSlopeIntercept({0, 3}, {4, 3}, m, c));  // horizontal AB: vertical bisector (0, 0)
  EXPECT_EQ(m, 0);
  EXPECT_EQ(c, 0);

  struct Case {
    const char* name;
    TDoublePoint a, b;
    double x, y;  // in
    // Snapping moves one coordinate and rounds it to a whole number, so its result may lie beside
    // the line: (5, 1) stands for the exact crossing (4.5, 1). Sliding moves parallel to AB
    // without rounding and lands on the bisector itself. With a horizontal AB both use the
    // vertical line X = 2, although its slope and intercept read (0, 0).
    double snapX, snapY, slideX, slideY;
  } cases[] = {
      // Snap: horizontal candidate X' = round((1 - 10) / -2) = 5 (3 away), vertical Y' = 6 (5 away).
      // Slide along slope 0.5 from (2, 1): 0.5(x - 2) + 1 = -2x + 10 gives x = 4, y = 2.
      {"horizontal move shorter", {2, 1}, {6, 3}, 2, 1, 5, 1, 4, 2},
      // Snap: X' = round(-0.5) = -1 (1 away), Y' = 10 (1 away): a tie takes the vertical move.
      // Slide from (0, 11): 0.5x + 11 = -2x + 10 gives x = -0.4, y = 10.8.
      {"tie takes the vertical move", {2, 1}, {6, 3}, 0, 11, 0, 10, -0.4, 10.8},
      {"vertical AB", {0, 0}, {0, 4}, 7, 9.6, 7, 2, 7, 2},
      {"horizontal AB", {0, 3}, {4, 3}, 7.3, 9, 2, 9, 2, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double x = c.x, y = c.y;
    SnapOntoBisector(c.a, c.b, x, y);
    EXPECT_NEAR(x, c.snapX, kNear);
    EXPECT_NEAR(y, c.snapY, kNear);
    // Snapping overwrote x and y, so sliding gets the original point again.
    x = c.x;
    y = c.y;
    SlideOntoBisector(c.a, c.b, x, y);
    EXPECT_NEAR(x, c.slideX, kNear);
    EXPECT_NEAR(y, c.slideY, kNear);
  }
  // A bisector that cannot be made leaves the point alone.
  double x = 3.3, y = 4.4;
  SnapOntoBisector({1, 1}, {1, 1}, x, y);
  EXPECT_EQ(x, 3.3);
  EXPECT_EQ(y, 4.4);
}

TEST(VRGeometry, RectangleOperations)
{
  TDoubleRect r = DoubleRect(10, 20, 0, 5);  // kept as passed
  EXPECT_EQ(r, (TDoubleRect{10, 20, 0, 5}));
  // The right edge is less than the left here, yet the width is positive: sizes are absolute
  // differences.
  EXPECT_EQ(DoubleRectWidth(r), 10);
  EXPECT_EQ(DoubleRectHeight(r), 15);
  r = DoubleRect(0, 0, 10, 20);
  // Each side moves in by 1, so both the width and the height lose 2.
  ShrinkDoubleRect(r, 1);
  EXPECT_EQ(r, DoubleRect(1, 1, 9, 19));
  OffsetDoubleRect(r, 2, -3);
  EXPECT_EQ(r, DoubleRect(3, -2, 11, 16));
  ExpectPoint(DoubleRectCenter(r), 7, 7, 0);
  // Sides up to about 0.001 long, of either sign, still count as a point: 0.0009 passes and 0.0011
  // does not.
  EXPECT_TRUE(DoubleRectIsPoint(DoubleRect(1, 1, 1.0009, 0.9991)));
  EXPECT_FALSE(DoubleRectIsPoint(DoubleRect(1, 1, 1.0011, 1)));
  EXPECT_TRUE(PtInDoubleRect({0, 20}, DoubleRect(0, 0, 10, 20)));  // edges included
  EXPECT_FALSE(PtInDoubleRect({5, 5}, DoubleRect(10, 0, 0, 20)));  // not normalised: nothing inside
}

TEST(VRGeometry, DoubleRectsIntersectOnClosedIntervals)
{
  // The "cross" case overlaps although neither rectangle holds a corner of the other, so testing
  // corners alone would miss it. Unlike PtInDoubleRect, reversed edges are sorted first: 10..0 and
  // 15..5 become 0..10 and 5..15, which overlap.
  struct Case {
    const char* name;
    TDoubleRect r1, r2;
    bool expected;
  } cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true},
      {"contained", {0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {"cross without corners inside", {0, 4, 10, 6}, {4, 0, 6, 10}, true},
      {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, true},
      {"touching corners", {0, 0, 10, 10}, {10, 10, 20, 20}, true},
      {"apart in X", {0, 0, 10, 10}, {10.01, 0, 20, 10}, false},
      {"apart in Y", {0, 0, 10, 10}, {0, -5, 10, -0.01}, false},
      {"each normalised first", {10, 10, 0, 0}, {15, 15, 5, 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DoubleRectsIntersect(c.r1, c.r2), c.expected);
    // The answer must not depend on which rectangle comes first.
    EXPECT_EQ(DoubleRectsIntersect(c.r2, c.r1), c.expected);
  }
}

TEST(VRGeometry, PointInRotatedRectNeedsCounterClockwiseCorners)
{
  // Half the diagonal of the square, 7.07, is also what a side of 10 covers in X and in Y at 45
  // degrees. The corners are therefore (0, 0), (s, s) and (0, 2s), and (0, 7) lies near the
  // centre.
  const double s = std::sqrt(50.0);  // a 10 x 10 square turned by 45 degrees
  struct Case {
    const char* name;
    TDoublePoint p, a, b, c;
    // The order of the corners decides as much as the position: (5, -5) is the centre of the
    // clockwise square, yet the answer is false.
    bool expected;
  } cases[] = {
      {"axis square, inside", {5, 5}, {0, 0}, {10, 0}, {10, 10}, true},
      {"axis square, on the edge", {10, 5}, {0, 0}, {10, 0}, {10, 10}, true},
      {"axis square, outside", {11, 5}, {0, 0}, {10, 0}, {10, 10}, false},
      {"turned square, inside", {0, 7}, {0, 0}, {s, s}, {0, 2 * s}, true},
      {"turned square, outside", {5, 0}, {0, 0}, {s, s}, {0, 2 * s}, false},
      {"clockwise corners, point inside", {5, -5}, {0, 0}, {10, 0}, {10, -10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is left empty, so the answer has to follow from the point and the three
    // corners a, b and c.
    EXPECT_EQ(PointInRotatedRect(c.p, c.a, c.b, c.c, {}), c.expected);
  }
}

TEST(VRGeometry, HalveTowardsFinishesOnNaN)
{
  // NaN is unequal even to itself, so an early exit that waits for two equal values would not fire
  // on X, and running all two billion steps would stall the test.
  const TDoublePoint p = HalveTowards({kNaN, 0, 0}, {1, 1, 1}, 2000000000);
  EXPECT_TRUE(std::isnan(p.X));
}
