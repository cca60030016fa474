/*
 * Exercises plane and space intersection tests, polygon measures and the sorting helpers, mostly
 * through tables of named cases with hand-computed results. The intersection functions return a
 * bool and write points, and in several cases a count, through output parameters, so the tests
 * preload those with values that a correct result would replace. Besides positions, the tests fix
 * the order in which points come back, the treatment of shared ends and tolerances, and the order
 * of items with equal keys. A change that keeps the geometry right but swaps two results will
 * therefore fail here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"

namespace {
// Calls that leave out z still check it: Z must then be 0 within the tolerance, so a computed
// point with a stray height fails.
void ExpectPoint(const TDoublePoint& p, double x, double y, double z = 0, double tol = 1e-9)
{
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_NEAR(p.Z, z, tol);
}

// Reduces sorted items to their original positions. With equal keys the keys alone would not show
// how the sort moved the items, but the indexes do.
std::vector<int32_t> Indexes(const TSortItemArr& items)
{
  std::vector<int32_t> out;
  for (const TSortItem& item : items) out.push_back(item.Index);
  return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// Segments and lines
// ---------------------------------------------------------------------------

TEST(VRIntersect, SegmentsIntersectOnClosedSegments)
{
  struct Case {
    const char* name;
    TDoublePoint a, b, c, d;
    bool expected;
  } cases[] = {
      {"X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {"T: an end on the other segment", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
      {"shared end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true},
      {"boxes overlap, one side of the line", {0, 0}, {10, 10}, {6, 0}, {10, 3}, false},
      {"parallel apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
      {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
      {"collinear apart", {0, 0}, {5, 0}, {6, 0}, {10, 0}, false},
      {"zero length on the other", {5, 0}, {5, 0}, {0, 0}, {10, 0}, true},
      {"zero length beside the other", {5, 1}, {5, 1}, {0, 0}, {10, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the one-sided case the first segment runs along y = x, and both (6, 0) and (10, 3) lie
    // below it. The bounding boxes overlap, so a box test alone would wrongly report a crossing.
    EXPECT_EQ(SegmentsIntersect(c.a, c.b, c.c, c.d), c.expected);
    // The answer must not depend on which segment is passed first, so each case also runs with the
    // pairs exchanged.
    EXPECT_EQ(SegmentsIntersect(c.c, c.d, c.a, c.b), c.expected);
  }
}

// Two flags act together here. asLines lets the meeting point lie beyond the segments, and
// acceptEnds decides whether coinciding ends count. In these cases a shared end is reported only
// when both are set; with plain segments it is refused even if acceptEnds is true.
TEST(VRIntersect, SegmentIntersectionEndRules)
{
  struct Case {
    const char* name;
    TDoublePoint a, b, c, d;
    bool asLines, acceptEnds, expected;
    TDoublePoint ip;  // when expected
  } cases[] = {
      {"shared end, segments", {0, 0}, {10, 0}, {10, 0}, {10, 10}, false, true, false, {}},
      {"shared end, lines, accepted", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, true, true, {10, 0}},
      {"shared end, lines, refused", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, false, false, {}},
      {"shared end within the tolerance", {0, 0}, {10, 0}, {10.01, 0.01}, {10, 10}, true, true, true, {10, 0}},
      // A = D is tested before B = C: the same segment reversed gives A.
      {"reversed copy: A = D first", {0, 0}, {10, 0}, {10, 0}, {0, 0}, true, true, true, {0, 0}},
      {"B = C", {0, 0}, {10, 0}, {10, 0}, {20, 5}, true, true, true, {10, 0}},
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false, false, true, {5, 5}},
      {"T counts: only ends that coincide are refused", {0, 0}, {10, 0}, {5, 0}, {5, 5}, false, false, true, {5, 0}},
      {"lines meeting beyond the segments", {0, 0}, {1, 1}, {10, 0}, {9, 1}, true, true, true, {5, 5}},
      {"segments that do not reach", {0, 0}, {1, 1}, {10, 0}, {9, 1}, false, true, false, {}},
      {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, true, false, {}},
      {"collinear overlapping as lines", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true, true, false, {}},
      {"parallel slanted", {0, 0}, {10, 10}, {0, 1}, {10, 11}, true, true, false, {}},
      {"collinear slanted as lines", {0, 0}, {10, 10}, {20, 20}, {30, 30}, true, true, false, {}},
      {"both nearly vertical", {0, 0}, {0.0005, 10}, {5, 0}, {4.9995, 10}, true, true, false, {}},
      {"both nearly horizontal", {0, 0}, {10, 0.0005}, {0, 5}, {10, 4.9995}, true, true, false, {}},
      {"zero-length segment", {5, 5}, {5.01, 5}, {0, 0}, {10, 10}, false, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint ip{-1, -1, 7};
    // The nearly vertical pair is x = 0.00005 y and x = 5 - 0.00005 y, which would meet at y =
    // 50000. The expected refusal shows that such lines are treated as parallel instead of giving
    // a remote point. The nearly horizontal pair is the same with the axes exchanged.
    EXPECT_EQ(SegmentIntersection(c.a, c.b, c.c, c.d, ip, c.asLines, c.acceptEnds), c.expected);
    // The point is compared only on success, so this test promises nothing about the output after
    // a refusal.
    if (c.expected) {
      EXPECT_NEAR(ip.X, c.ip.X, 1e-9);
      EXPECT_NEAR(ip.Y, c.ip.Y, 1e-9);
    }
  }
}

TEST(VRIntersect, SegmentIntersectionKeepsTheCallersZOnlyForComputedPoints)
{
  TDoublePoint ip{0, 0, 7};
  // The inputs lie at heights 1 and 2, and neither may reach the result: the 7 already in ip has
  // to survive.
  ASSERT_TRUE(SegmentIntersection({0, 0, 1}, {10, 10, 1}, {0, 10, 2}, {10, 0, 2}, ip, false, false));
  ExpectPoint(ip, 5, 5, 7);
  // A shared end is returned whole, its Z included.
  ASSERT_TRUE(SegmentIntersection({0, 0, 3}, {10, 0, 3}, {5, 5, 4}, {0, 0, 4}, ip, true, true));
  ExpectPoint(ip, 0, 0, 3);
  // The output may be one of the inputs.
  TDoublePoint a{0, 0}, b{10, 10}, c{0, 10}, d{10, 0};
  // The variable a is both the first end and the output, so the function must finish reading its
  // inputs before it writes the result.
  ASSERT_TRUE(SegmentIntersection(a, b, c, d, a, false, false));
  ExpectPoint(a, 5, 5);
}

// Overlap means that both ends of one segment lie on the other, whichever of the two is the
// longer. An offset of 0.1 is still on the line and 0.3 is not. Sharing only a part, as (0,
// 0)-(10, 0) and (5, 0)-(15, 0) do, is not enough.
TEST(VRIntersect, OverlappingSegments)
{
  struct Case {
    const char* name;
    TDoublePoint a, b, c, d;
    bool expected;
  } cases[] = {
      {"part lies on the other", {0, 0}, {10, 0}, {2, 0.1}, {8, 0}, true},
      {"the other way round", {2, 0.1}, {8, 0}, {0, 0}, {10, 0}, true},
      {"parallel 0.3 apart", {0, 0}, {10, 0}, {2, 0.3}, {8, 0.3}, false},
      {"only one end on", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentsOverlap(c.a, c.b, c.c, c.d), c.expected);
  }

  struct PolyCase {
    const char* name;
    TDoublePointArr poly;
    bool expected;
  } polys[] = {
      {"two points", {{0, 0}, {10, 0}}, false},
      {"doubling back on the previous segment", {{0, 0}, {10, 0}, {5, 0}}, true},
      {"corner", {{0, 0}, {10, 0}, {10, 10}}, false},
      {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
      {"a later segment on the first", {{0, 0}, {10, 0}, {10, 5}, {3, 0.1}, {7, 0.1}}, true},
  };
  for (const auto& c : polys) {
    SCOPED_TRACE(c.name);
    // Neighbouring segments are compared too, since (10, 0)-(5, 0) folds back onto its
    // predecessor. An ordinary corner or the closing point of a square shares just one end and
    // must not count.
    EXPECT_EQ(HasOverlappingSegments(c.poly), c.expected);
  }
}

TEST(VRIntersect, InsertPointAt)
{
  TDoublePointArr arr{{1, 0}, {2, 0}};
  // Valid positions run from 0 to the size of the array. Both -1 and 3 fall outside that range for
  // two elements and must leave the array as it is.
  InsertPointAt(arr, -1, {9, 9});
  InsertPointAt(arr, 3, {9, 9});
  EXPECT_EQ(arr.size(), 2u);
  // A position equal to the size appends.
  InsertPointAt(arr, 2, {3, 0});
  InsertPointAt(arr, 0, {0, 0});
  // The array now holds x = 0, 1, 2, 3, so position 2 puts 1.5 in front of the 2.
  InsertPointAt(arr, 2, {1.5, 0});
  EXPECT_EQ(arr, (TDoublePointArr{{0, 0}, {1, 0}, {1.5, 0}, {2, 0}, {3, 0}}));
}

TEST(VRIntersect, InsertSelfIntersectionsSplitsBothSegmentsInScanOrder)
{
  // Segments 0 and 2 cross at (5, 5): inserted after vertex 2 and after vertex 0.
  TDoublePointArr z{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // Four vertices become six, because a crossing adds one vertex to each of the two segments. The
  // later segment's copy ends up at index 4, shifted by the one inserted before it.
  EXPECT_TRUE(InsertSelfIntersections(z));
  ASSERT_EQ(z.size(), 6u);
  ExpectPoint(z[1], 5, 5);
  ExpectPoint(z[4], 5, 5);
  EXPECT_EQ(z[2], (TDoublePoint{10, 10}));

  // Two crossings on the first segment, found one pass after the other:
  // (10, 10)-(5, -5) meets y = 0 at x = 20/3, then (5, -5)-(5, 20) at x = 5.
  TDoublePointArr poly{{0, 0}, {10, 0}, {10, 10}, {5, -5}, {5, 20}};
  EXPECT_TRUE(InsertSelfIntersections(poly));
  ASSERT_EQ(poly.size(), 9u);
  const double x = 20.0 / 3;
  // The base line must list its crossings by position, 5 before 20/3, although 20/3 is found
  // first. The second crossing splits the left piece (0, 0)-(20/3, 0), which gives that order
  // without sorting.
  const TDoublePoint expected[] = {{0, 0}, {5, 0}, {x, 0}, {10, 0}, {10, 10}, {x, 0}, {5, -5}, {5, 0}, {5, 20}};
  for (size_t i = 0; i < poly.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(poly[i], expected[i].X, expected[i].Y);
  }
}

TEST(VRIntersect, InsertSelfIntersectionsCountsEveryCrossingOnce)
{
  // A comb: a long base line and 19 teeth, each crossing the base once.
  TDoublePointArr comb{{0, 0}, {100, 0}};
  // The points step left by 4.5 and alternate between y = 10 and y = -10. The link from (100, 0)
  // to the first of them only touches the end of the base, which leaves 19 links between the 20
  // points, and these are the teeth.
  for (int k = 1; k <= 20; ++k) comb.push_back({100.0 - 4.5 * k, k % 2 ? 10.0 : -10.0});
  const size_t before = comb.size();
  EXPECT_TRUE(InsertSelfIntersections(comb));
  // Each crossing puts one vertex into the base and one into the tooth, hence two for each of the
  // 19 teeth.
  EXPECT_EQ(comb.size(), before + 2 * 19);
  // The result is true even when the polyline stays unchanged, so it cannot be read as a sign that
  // something was inserted. Running the function again must also add no vertices.
  EXPECT_TRUE(InsertSelfIntersections(comb));  // nothing left to insert
  EXPECT_EQ(comb.size(), before + 2 * 19);
}

TEST(VRIntersect, InsertSelfIntersectionsReusesAnExistingVertexAtACrossing)
{
  // The crossing (5, 5) of segments 0 and 2 lies within the same-point
  // tolerance of the last vertex (5, 5.01): that vertex goes into both
  // segments instead of a near-duplicate that later passes would keep crossing.
  const TDoublePoint v{5, 5.01};
  TDoublePointArr poly{{0, 0}, {10, 10}, {10, 0}, {0, 10}, v};
  EXPECT_TRUE(InsertSelfIntersections(poly));
  // The comparison is exact: both inserted vertices must be v itself, with Y = 5.01, and not the
  // computed crossing (5, 5).
  EXPECT_EQ(poly, (TDoublePointArr{{0, 0}, v, {10, 10}, {10, 0}, v, {0, 10}, v}));

  // Three segments through (5, 5): the first crossing makes the vertex; the
  // third segment, which only touches the ends of the pieces there, gets the
  // same vertex; and the polyline's end (10, 5) lying on the segment
  // (10, 10)-(10, 0) splits that segment only.
  TDoublePointArr star{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 5}, {10, 5}};
  EXPECT_TRUE(InsertSelfIntersections(star));
  const TDoublePointArr expected{{0, 0}, {5, 5},  {10, 10}, {10, 5}, {10, 0},
                                 {5, 5}, {0, 10}, {0, 5},   {5, 5},  {10, 5}};
  // Six vertices grow to ten: two from the first crossing, one for the third segment at (5, 5),
  // and one where (10, 5) splits the vertical side.
  ASSERT_EQ(star.size(), expected.size());
  for (size_t i = 0; i < star.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(star[i], expected[i].X, expected[i].Y);
    if (i > 0) {
      // Neighbours within the same-point tolerance would form a segment of practically no length,
      // so the insertion must not leave any behind.
      EXPECT_FALSE(SamePoint(star[i - 1], star[i]));
    }
  }

  TDoublePointArr empty;
  // An empty polyline is valid input and gives true as well.
  EXPECT_TRUE(InsertSelfIntersections(empty));
  EXPECT_TRUE(empty.empty());
}

// ---------------------------------------------------------------------------
// Circles and ellipses
// ---------------------------------------------------------------------------

TEST(VRIntersect, LineCircleIntersections)
{
  struct Case {
    const char* name;
    TDoublePoint p1, p2, centre;
    double radius;
    bool asLine, expected;
    int32_t count;
    TDoublePoint ip1, ip2;
  } cases[] = {
      // dy = 0, so s = 1 and IP1 takes +dx: (10, 0) first, off the segment.
      {"segment reaching into the circle", {-20, 0}, {0, 0}, {0, 0}, 10, false, true, 1, {-10, 0}, {}},
      {"same as a line", {-20, 0}, {0, 0}, {0, 0}, 10, true, true, 2, {10, 0}, {-10, 0}},
      {"segment through", {-20, 0}, {20, 0}, {0, 0}, 10, false, true, 2, {10, 0}, {-10, 0}},
      {"tangent line", {-20, 10}, {20, 10}, {0, 0}, 10, true, true, 1, {0, 10}, {}},
      {"missing line", {-20, 11}, {20, 11}, {0, 0}, 10, true, false, 0, {}, {}},
      {"end on the circle is no crossing", {10, 0}, {20, 0}, {0, 0}, 10, false, false, 0, {}, {}},
      // Vertical through an offset centre: IP1 takes the upper point in either direction.
      {"vertical, upwards", {5, -10}, {5, 20}, {5, 5}, 5, false, true, 2, {5, 10}, {5, 0}},
      {"vertical, downwards", {5, 20}, {5, -10}, {5, 5}, 5, false, true, 2, {5, 10}, {5, 0}},
      {"only the second point on the segment", {5, -10}, {5, 5}, {5, 5}, 5, false, true, 1, {5, 0}, {}},
      {"only the first point on the segment", {5, 5}, {5, 20}, {5, 5}, 5, false, true, 1, {5, 10}, {}},
      {"two equal points", {3, 3}, {3, 3}, {0, 0}, 10, true, false, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint ip1{99, 99, 99}, ip2{99, 99, 99};
    // Starting from -1 proves that the count is written on every path: a miss has to set it to 0
    // and not merely return false.
    int32_t count = -1;
    EXPECT_EQ(LineCircleIntersections(c.p1, c.p2, c.centre, c.radius, ip1, ip2, count, c.asLine), c.expected);
    EXPECT_EQ(count, c.count);
    // A single hit is always delivered in IP1, even when it is the second of the two points on the
    // full line. For the segment (5, -10)-(5, 5) the upper point (5, 10) is off the segment, so
    // (5, 0) moves up into IP1. IP2 is checked only when two points are expected.
    if (c.count >= 1) ExpectPoint(ip1, c.ip1.X, c.ip1.Y);
    if (c.count == 2) ExpectPoint(ip2, c.ip2.X, c.ip2.Y);
  }
}

TEST(VRIntersect, LineEllipseIntersections)
{
  struct Case {
    const char* name;
    TDoublePoint p1, p2, centre;
    double rx, ry, angle;
    bool asLine, expected;
    int32_t count;
    TDoublePoint ip1, ip2;
    double tol;
  } cases[] = {
      {"horizontal through the centre", {-20, 0}, {20, 0}, {0, 0}, 10, 5, 0, false, true, 2, {10, 0}, {-10, 0}, 1e-9},
      // x = 6: y = 5 * sqrt(1 - 0.36) = 4.
      {"vertical x = 6", {6, -10}, {6, 10}, {0, 0}, 10, 5, 0, false, true, 2, {6, 4}, {6, -4}, 1e-9},
      {"vertical tangent", {10, -10}, {10, 10}, {0, 0}, 10, 5, 0, false, true, 1, {10, 0}, {}, 1e-9},
      // Within the comparison tolerance past the tangent: one point, not NaN.
      {"just past the tangent", {10.0005, -10}, {10.0005, 10}, {0, 0}, 10, 5, 0, true, true, 1, {10.0005, 0}, {}, 1e-9},
      {"horizontal miss", {-20, 6}, {20, 6}, {0, 0}, 10, 5, 0, true, false, 0, {}, {}, 0},
      // y = x: x^2/100 + x^2/25 = 1 gives x = sqrt(20).
      {"diagonal through the centre", {-10, -10}, {10, 10}, {0, 0}, 10, 5, 0, false, true, 2,
       {std::sqrt(20.0), std::sqrt(20.0)}, {-std::sqrt(20.0), -std::sqrt(20.0)}, 1e-9},
      {"segment ends inside", {0, 0}, {10, 10}, {0, 0}, 10, 5, 0, false, true, 1,
       {std::sqrt(20.0), std::sqrt(20.0)}, {}, 1e-9},
      // Turned a quarter: the long axis runs along Y, so y = 0 meets it at x = -5 and 5.
      {"turned ellipse", {-20, 0}, {20, 0}, {0, 0}, 10, 5, VR_HALF_PI, false, true, 2, {-5, 0}, {5, 0}, 1e-4},
      {"offset centre", {-20, 7}, {20, 7}, {3, 7}, 10, 5, 0, false, true, 2, {13, 7}, {-7, 7}, 1e-9},
      {"coincident ends", {1, 1}, {1.01, 1}, {0, 0}, 10, 5, 0, true, false, 0, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint ip1{99, 99, 99}, ip2{99, 99, 99};
    int32_t count = -1;
    // The order of the two points follows the ellipse's own axes. For the quarter-turned ellipse
    // the line y = 0 is vertical in those axes, where the upper point (0, 5) comes first; turned
    // back by a quarter it becomes (-5, 0), so the negative x leads there.
    EXPECT_EQ(LineEllipseIntersections(c.p1, c.p2, c.centre, c.rx, c.ry, c.angle, ip1, ip2, count, c.asLine),
              c.expected);
    EXPECT_EQ(count, c.count);
    // The turned ellipse carries a wider tolerance than the others, because its points pass
    // through a rotation by an inexact angle.
    if (c.count >= 1) ExpectPoint(ip1, c.ip1.X, c.ip1.Y, 0, c.tol);
    if (c.count == 2) ExpectPoint(ip2, c.ip2.X, c.ip2.Y, 0, c.tol);
  }
}

TEST(VRIntersect, LineEllipseSlantedLineSolvesTheQuadratic)
{
  // y = x + 1 against x^2/100 + y^2/25 = 1: a = 0.05, b = 0.08, k = -0.96,
  // disc = 0.1984; the + root comes first.
  TDoublePoint ip1, ip2;
  int32_t count = 0;
  // Substituting y = x + 1 gives x^2/100 + (x + 1)^2/25 - 1 = 0. The line is neither horizontal,
  // vertical nor through the centre, so all three coefficients take part.
  ASSERT_TRUE(LineEllipseIntersections({-10, -9}, {10, 11}, {0, 0}, 10, 5, 0, ip1, ip2, count, true));
  ASSERT_EQ(count, 2);
  // The divisor 0.1 is 2a. The roots come to about 3.654 and -5.254, and y follows from the line
  // as x + 1.
  const double x1 = (std::sqrt(0.1984) - 0.08) / 0.1;
  const double x2 = (-std::sqrt(0.1984) - 0.08) / 0.1;
  ExpectPoint(ip1, x1, x1 + 1, 0, 1e-9);
  ExpectPoint(ip2, x2, x2 + 1, 0, 1e-9);
}

TEST(VRIntersect, CircleCircleIntersections)
{
  struct Case {
    const char* name;
    TDoublePoint c1, c2;
    double r1, r2;
    bool expected;
    TDoublePoint ip1, ip2;
  } cases[] = {
      // d = 8: e = 64, delta = 6400 - 4096 = 2304, g = 48 / 8 = 6, x = 4.
      {"crossing", {0, 0}, {8, 0}, 5, 5, true, {4, 3}, {4, -3}},
      {"reversed: IP1 still left of C1->C2", {8, 0}, {0, 0}, 5, 5, true, {4, -3}, {4, 3}},
      // d = 6 upwards: x = 3, g = 8; turned back by a quarter turn.
      {"upwards", {0, 0}, {0, 6}, 5, 5, true, {-4, 3}, {4, 3}},
      {"touching", {0, 0}, {10, 0}, 5, 5, false, {}, {}},
      {"concentric", {2, 2}, {2, 2}, 5, 5, false, {}, {}},
      {"apart", {0, 0}, {20, 0}, 5, 5, false, {}, {}},
      {"second inside the first", {0, 0}, {3, 0}, 10, 2, false, {}, {}},
      {"first inside the second", {0, 0}, {3, 0}, 2, 10, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePoint ip1, ip2;
    int32_t count = -1;
    // Mind the argument order: IP1 stands between the centres and the radii, while IP2 comes after
    // them. For the upward pair the half chord is g / 2 = 4, so the point is (3, 4) along the
    // centre line, and a quarter turn makes it (-4, 3).
    EXPECT_EQ(CircleCircleIntersections(c.c1, c.c2, ip1, c.r1, c.r2, ip2, count), c.expected);
    // Touching circles give no point at all, unlike a tangent line, which reports one. The count
    // in these cases is therefore 2 or 0.
    EXPECT_EQ(count, c.expected ? 2 : 0);
    if (c.expected) {
      ExpectPoint(ip1, c.ip1.X, c.ip1.Y, 0, 1e-5);
      ExpectPoint(ip2, c.ip2.X, c.ip2.Y, 0, 1e-5);
    }
  }
}

// ---------------------------------------------------------------------------
// Bezier pieces
// ---------------------------------------------------------------------------

TEST(VRIntersect, LineBezierIntersections)
{
  // The arch (0,0) (0,10) (10,10) (10,0): y(t) = 30 t (1 - t), x(t) = 30 t^2 - 20 t^3.
  // y = 5 at t = (1 -+ sqrt(1/3)) / 2, that is x = 1.1510 and 8.8490.
  const TDoublePoint p0{0, 0}, p1{0, 10}, p2{10, 10}, p3{10, 0};
  const double t1 = (1 - std::sqrt(1.0 / 3)) / 2;
  // With t1 about 0.2113 this is 1.3397 - 0.1887 = 1.1510.
  const double xa = 30 * t1 * t1 - 20 * t1 * t1 * t1;
  // The arch is symmetric about x = 5, so the second crossing mirrors the first and needs no
  // evaluation of its own.
  const double xb = 10 - xa;
  struct Case {
    const char* name;
    TDoublePoint l1, l2;
    bool asLine;
    std::vector<double> xs;
  } cases[] = {
      {"segment across both legs", {-5, 5}, {15, 5}, false, {xa, xb}},
      {"reversed segment: same order along the curve", {15, 5}, {-5, 5}, false, {xa, xb}},
      {"segment reaching one leg", {-5, 5}, {5, 5}, false, {xa}},
      {"short segment as a line", {-5, 5}, {0, 5}, true, {xa, xb}},
      {"above the arch", {-5, 20}, {15, 20}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoublePointArr points;
    int32_t count = -1;
    // Points come back in the order of the curve parameter, so reversing the line must not
    // exchange them. The segment ending at x = 5 stops before the right leg at 8.849 and keeps one
    // crossing, while asLine extends a short one to both.
    EXPECT_EQ(LineBezierIntersections(c.l1, c.l2, p0, p1, p2, p3, points, count, c.asLine), !c.xs.empty());
    ASSERT_EQ(count, static_cast<int32_t>(c.xs.size()));
    // The array may be longer than the number of crossings; only the first count entries are
    // results, which is why the size is not compared for equality.
    ASSERT_GE(points.size(), c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i) ExpectPoint(points[i], c.xs[i], 5, 0, 1e-4);
  }
}

TEST(VRIntersect, LineBezierIntersectionsTurnsWithTheLine)
{
  // The same arch and line turned by 30 degrees about (2, 3): the crossings turn with them.
  const TDoublePoint centre{2, 3};
  const double a = 30 * VR_DEGREE;
  const auto turn = [&](TDoublePoint p) { return RotatePoint(centre, p, a); };
  // Three stale points go in and two crossings are expected, so results appended after the old
  // entries would fail the checks on points[0] and points[1].
  TDoublePointArr points{{7, 7}, {7, 7}, {7, 7}};  // rewritten from the start
  int32_t count = 0;
  ASSERT_TRUE(LineBezierIntersections(turn({-5, 5}), turn({15, 5}), turn({0, 0}), turn({0, 10}), turn({10, 10}),
                                      turn({10, 0}), points, count, false));
  ASSERT_EQ(count, 2);
  const double t1 = (1 - std::sqrt(1.0 / 3)) / 2;
  const double xa = 30 * t1 * t1 - 20 * t1 * t1 * t1;
  // A rotation keeps positions along the curve, so turning the level case's two answers gives the
  // expected points in the same order.
  const TDoublePoint e1 = turn({xa, 5}), e2 = turn({10 - xa, 5});
  ExpectPoint(points[0], e1.X, e1.Y, 0, 1e-4);
  ExpectPoint(points[1], e2.X, e2.Y, 0, 1e-4);
}

// ---------------------------------------------------------------------------
// Space
// ---------------------------------------------------------------------------

TEST(VRIntersect, PointOnSegment3D)
{
  struct Case {
    const char* name;
    TDoublePoint a, b, p;
    bool expected;
  } cases[] = {
      {"level run", {0, 0, 2}, {10, 0, 2}, {5, 0.05, 2.0005}, true},
      {"level run, other height", {0, 0, 2}, {10, 0, 2}, {5, 0, 3}, false},
      {"vertical, inside", {1, 1, 0}, {1, 1, 10}, {1.01, 1, 5}, true},
      {"vertical, at the top end", {1, 1, 0}, {1, 1, 10}, {1, 1, 10}, false},
      {"vertical with the upper end first", {1, 1, 10}, {1, 1, 0}, {1, 1, 5}, false},
      {"sloped run contains nothing", {0, 0, 0}, {10, 0, 10}, {5, 0, 5}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The end order matters for a vertical run: z = 5 is found between 0 and 10 but not between 10
    // and 0. The upper end itself is outside. A sloped run contains nothing, even a point exactly
    // on it such as (5, 0, 5).
    EXPECT_EQ(PointOnSegment3D(c.a, c.b, c.p), c.expected);
  }
  // Height is compared more strictly than plan position: a plan offset of 0.01 passes, while a
  // height difference of 0.002 already separates the points.
  EXPECT_TRUE(SamePoint3D({0, 0, 1}, {0.01, -0.01, 1.0009}));
  EXPECT_FALSE(SamePoint3D({0, 0, 1}, {0, 0, 1.002}));
}

TEST(VRIntersect, SegmentsTouch3D)
{
  struct Case {
    const char* name;
    TDoublePoint a, b, c, d;
    bool expected;
  } cases[] = {
      {"level X at one height", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, true},
      {"level X at heights 0 and 1", {0, 0, 0}, {10, 10, 0}, {0, 10, 1}, {10, 0, 1}, false},
      {"vertical through a level run", {0, 5, 4}, {10, 5, 4}, {5, 5, 0}, {5, 5, 10}, true},
      {"level run through a vertical", {5, 5, 0}, {5, 5, 10}, {0, 5, 4}, {10, 5, 4}, true},
      {"level run at the vertical's top height", {0, 5, 10}, {10, 5, 10}, {5, 5, 0}, {5, 5, 10}, true},
      {"level run above the vertical", {0, 5, 12}, {10, 5, 12}, {5, 5, 0}, {5, 5, 10}, false},
      {"shared end only", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, false},
      {"T: end inside the other", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 10, 0}, true},
      {"same run reversed", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}, true},
      {"verticals overlapping", {1, 1, 0}, {1, 1, 5}, {1, 1, 3}, {1, 1, 8}, true},
      {"verticals overlapping, one downwards", {1, 1, 5}, {1, 1, 0}, {1, 1, 3}, {1, 1, 8}, true},
      {"verticals end to end", {1, 1, 0}, {1, 1, 5}, {1, 1, 5}, {1, 1, 8}, false},
      {"sloped runs", {0, 0, 0}, {10, 0, 5}, {5, -5, 0}, {5, 5, 5}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Plan crossing alone is not enough, as the level X at heights 0 and 1 shows. The sloped pair
    // does meet in space, at (5, 0, 2.5), yet the expected answer is false: touching is decided
    // for level and vertical runs. Ends that merely meet do not count, but an end inside the other
    // run does.
    EXPECT_EQ(SegmentsTouch3D(c.a, c.b, c.c, c.d), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

TEST(VRIntersect, PolygonAreaAndBounds)
{
  const TDoublePointArr lShape{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  struct Case {
    const char* name;
    TDoublePointArr poly;
    double area;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
      {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100},
      {"triangle 4 x 3", {{0, 0}, {4, 0}, {0, 3}}, 6},
      {"concave L", lShape, 75},
      {"repeated points add nothing", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}, 100},
      {"two points", {{0, 0}, {10, 10}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The area carries no sign, so both directions round the square give 100. The L is the full
    // square of 100 less its 5 by 5 notch. Fewer than three distinct corners enclose nothing.
    EXPECT_DOUBLE_EQ(PolygonArea(c.poly), c.area);
  }

  // The four distinct starting values, with each maximum below its minimum, could not come from
  // real bounds. An empty array must leave them as they were, so callers have to initialise the
  // variables themselves.
  double maxX = 1, maxY = 2, minX = 3, minY = 4;
  PointArrayBounds({}, maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 1);
  EXPECT_EQ(minY, 4);
  // Both maxima come before both minima in the argument list. All four variables are doubles, so
  // the compiler will not notice an exchange.
  PointArrayBounds({{3, -1}, {-2, 7}, {5, 0}}, maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 5);
  EXPECT_EQ(maxY, 7);
  EXPECT_EQ(minX, -2);
  EXPECT_EQ(minY, -1);
}

TEST(VRIntersect, PointInPolygon)
{
  const TDoublePointArr square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TDoublePointArr lShape{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  struct Case {
    const char* name;
    TDoublePointArr poly;
    TDoublePoint p;
    bool expected;
  } cases[] = {
      {"centre of a square", square, {5, 5}, true},
      {"right of the square", square, {11, 5}, false},
      {"square given by two points", {{0, 0}, {10, 10}}, {5, 5}, false},
      {"closed by repeating the first point", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {5, 5}, true},
      {"in the L", lShape, {2, 7}, true},
      {"in the L's notch", lShape, {7, 7}, false},
      // The ray runs through the vertices (5, 5) and (10, 5): counted once.
      {"ray through two vertices", lShape, {2, 5}, true},
      {"left edge counts as inside", square, {0, 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two points are not taken as the corners of a rectangle, so (5, 5) is outside that case.
    // Repeating the first point at the end adds an edge of zero length, which must not change the
    // parity of the crossings.
    EXPECT_EQ(PointInPolygon(c.poly, c.p), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

TEST(VRIntersect, SortItemArrayPlacesEqualKeysByItsPartition)
{
  // Hand-run: keys 1, 1, 1. The pivot is item 1; i and j stop at once, 0 and 2
  // swap, then 1 with itself: the equal items come out reversed.
  TSortItemArr three{{1, 0}, {1, 1}, {1, 2}};
  // The exact permutation is asserted, not just ascending keys, so replacing the algorithm with a
  // stable sort would fail even though its result is ordered.
  SortItemArray(three);
  EXPECT_EQ(Indexes(three), (std::vector<int32_t>{2, 1, 0}));

  // Keys 2, 1, 2, 1: pivot 1 (index 1); 0 and 3 swap, 1 with itself; then
  // the part 2..3 (keys 2, 2) swaps once: items 3, 1, 0, 2.
  TSortItemArr four{{2, 0}, {1, 1}, {2, 2}, {1, 3}};
  SortItemArray(four);
  EXPECT_EQ(Indexes(four), (std::vector<int32_t>{3, 1, 0, 2}));

  TSortItemArr none;
  // An empty array has no middle item to take as a pivot, so the sort must return before it looks
  // for one.
  SortItemArray(none);
  EXPECT_TRUE(none.empty());
}

TEST(VRIntersect, SortsAscendingOnLargeAndUnluckyInput)
{
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pick(-50, 50);  // many duplicates
  TDoubleArray values(5000);
  // Quarters are exact in binary, and 101 possible values spread over 5000 elements guarantee many
  // ties.
  for (double& v : values) v = pick(rng) / 4.0;
  TDoubleArray expected = values;
  std::sort(expected.begin(), expected.end());
  SortDoubleArray(values);
  EXPECT_EQ(values, expected);

  // All equal and already sorted inputs of some size finish and stay put.
  TDoubleArray same(200000, 3.5);
  SortDoubleArray(same);
  EXPECT_EQ(same, TDoubleArray(200000, 3.5));
  TSortItemArr sorted;
  for (int32_t i = 0; i < 200000; ++i) sorted.push_back({double(i), i});
  SortItemArray(sorted);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                             [](const TSortItem& x, const TSortItem& y) { return x.Key < y.Key; }));
}

TEST(VRIntersect, SortListByKey)
{
  std::vector<std::string> one{"only"};
  int calls = 0;
  // A list of one needs no comparison, so the key function is not called. Callers must not depend
  // on side effects in it.
  SortListByKey(one, [&](const std::string&, int32_t) {
    ++calls;
    return 0.0;
  });
  EXPECT_EQ(calls, 0);

  // The key function runs once per item in list order, with its index.
  std::vector<std::string> words{"ccc", "a", "bb", "dddd"};
  std::vector<int32_t> seen;
  SortListByKey(words, [&](const std::string& w, int32_t index) {
    seen.push_back(index);
    return double(w.size());
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(words, (std::vector<std::string>{"a", "bb", "ccc", "dddd"}));

  // Equal keys follow the quicksort's order (reversed for three equal items).
  std::vector<std::string> ties{"x", "y", "z"};
  // The order z, y, x matches the hand-run of three equal keys above, so the list sort is not
  // stable.
  SortListByKey(ties, [](const std::string&, int32_t) { return 1.0; });
  EXPECT_EQ(ties, (std::vector<std::string>{"z", "y", "x"}));

  // Lists that own their items sort by moving them.
  std::vector<std::unique_ptr<int>> owned;
  for (int v : {3, 1, 2}) owned.push_back(std::make_unique<int>(v));
  // The last argument is handed to the key function as its second parameter. With -1 the keys are
  // -3, -1 and -2, and ascending order puts the largest value first. A unique_ptr cannot be
  // copied, so a sort that copied its items would not compile here.
  SortListByKeyData(owned, [](const std::unique_ptr<int>& p, int sign) { return sign * *p; }, -1);
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(*owned[0], 3);
  EXPECT_EQ(*owned[1], 2);
  EXPECT_EQ(*owned[2], 1);
}

TEST(VRIntersect, SortPointsByDistanceNearestFirst)
{
  TDoublePointArr points{{10, 0, 1}, {0, 3, 2}, {-5, 0, 3}, {0.01, 0, 4}};
  // Distances are measured from the first point: 10, 3, 5 and 0.01. Heights travel with the points
  // but are not measured; counting them would put (0, 3, 2) at 3.61 ahead of (0.01, 0, 4) at about
  // 4.
  SortPointsByDistance({0, 0}, {100, 100}, points);
  EXPECT_EQ(points, (TDoublePointArr{{0.01, 0, 4}, {0, 3, 2}, {-5, 0, 3}, {10, 0, 1}}));
}

TEST(VRIntersect, SortingNaNKeysFinishesAndKeepsEveryItem)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TSortItemArr items{{nan, 0}, {2, 1}, {nan, 2}, {1, 3}, {nan, 4}};
  // Every comparison with NaN is false, so no ascending order exists. What has to hold is that the
  // partition loops end and that items are only exchanged, never lost or doubled.
  SortItemArray(items);
  std::vector<int32_t> indexes = Indexes(items);
  // The final order is left open, so the indexes are sorted before they are compared with the full
  // set.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  TDoubleArray values{nan, nan, nan};
  SortDoubleArray(values);
  // Only the size can be checked, because NaN is not equal to itself and comparing the arrays
  // would fail even if nothing had moved.
  EXPECT_EQ(values.size(), 3u);
}
