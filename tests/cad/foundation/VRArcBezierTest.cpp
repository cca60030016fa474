#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "cad/foundation/VRArcBezier.h"

namespace {
constexpr double kPi = std::numbers::pi;
// The handle length of a quarter circle: for half-sweep h = pi/4,
// c = s = 0.70710678, k = 4(1 - c)/(3s) = 1.17157288 / 2.12132034 = 0.55228475.
constexpr double kKappa = 0.5522847498307936;
constexpr double kTol = 1e-9;

void ExpectPoint(const T2DPoint& p, double x, double y)
{
  EXPECT_NEAR(p.X, x, kTol);
  EXPECT_NEAR(p.Y, y, kTol);
}
}  // namespace

TEST(VRArcBezier, QuarterCircleHasTheClassicHandles)
{
  // One piece, h = pi/4: the unit piece (c, -s), (c + ks, -s + kc), (c + ks, s - kc), (c, s)
  // = (0.7071, -0.7071), (1.0976, -0.3166), (1.0976, 0.3166), (0.7071, 0.7071)
  // turned by a0 + h = pi/4 gives (1, 0), (1, 0.5523), (0.5523, 1), (0, 1);
  // then scaled by R = 2 and moved by (10, 20).
  T2DPointArray pts;
  CircleArcToBezier(pts, 10, 20, 2, 0, kPi / 2);
  ASSERT_EQ(pts.size(), 4u);
  ExpectPoint(pts[0], 12, 20);
  ExpectPoint(pts[1], 12, 20 + 2 * kKappa);
  ExpectPoint(pts[2], 10 + 2 * kKappa, 22);
  ExpectPoint(pts[3], 10, 22);
}

TEST(VRArcBezier, PieceCountAndEndsFollowTheCounterClockwiseSweep)
{
  struct Case {
    const char* name;
    double start, end;
    size_t points;       // 3n + 1
    double endX, endY;   // last point on the unit circle
    double jointX, jointY;  // point 3, the end of the first piece
  } cases[] = {
      // a0 = a1 = 0 -> a1 = 2pi, h = pi, n = ceil(4) = 4, h = pi/4: quarters.
      {"full circle 0..2pi", 0, 2 * kPi, 13, 1, 0, 0, 1},
      // a0 = pi/2, a1 = 0: h = -pi/4 + pi = 3pi/4, n = 3: 90, 180, 270, 360 degrees.
      {"three quarters from 90 to 0", kPi / 2, 0, 10, 1, 0, -1, 0},
      // h = 50 degrees, n = ceil(50/45) = 2, pieces of 50 degrees.
      {"100 degrees in two pieces", 0, 100 * kPi / 180, 7, std::cos(100 * kPi / 180), std::sin(100 * kPi / 180),
       std::cos(50 * kPi / 180), std::sin(50 * kPi / 180)},
      // 2.5pi and pi/2 normalise to the same angle: a full circle from 90 degrees.
      {"start = end + 2pi", kPi / 2 + 2 * kPi, kPi / 2, 13, 0, 1, -1, 0},
      // a0 = -pi/2, a1 = -pi: h = -pi/4 + pi, n = 3; ends at 180 degrees.
      {"clockwise order is the long way", 3 * kPi / 2, kPi, 10, -1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    T2DPointArray pts;
    CircleArcToBezier(pts, 0, 0, 1, c.start, c.end);
    ASSERT_EQ(pts.size(), c.points);
    ExpectPoint(pts[0], std::cos(c.start), std::sin(c.start));
    ExpectPoint(pts.back(), c.endX, c.endY);
    ExpectPoint(pts[3], c.jointX, c.jointY);
    // Every point of a circular arc piece's ends lies on the circle.
    for (size_t i = 0; i < pts.size(); i += 3) EXPECT_NEAR(std::hypot(pts[i].X, pts[i].Y), 1, kTol);
  }
}

TEST(VRArcBezier, TooSmallOrInvalidSweepLeavesTheArrayUntouched)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double start, end;
  } cases[] = {
      // h = 1e-12 / 2 < 1e-12: nothing is built.
      {"sweep below 2e-12", 1, 1 + 1e-12},
      {"NaN start", nan, 1},
      {"infinite end", 0, std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty array shows that it is neither rebuilt nor scaled or moved.
    T2DPointArray pts{{1, 2}};
    CircleArcToBezier(pts, 5, 5, 3, c.start, c.end);
    EXPECT_EQ(pts, (T2DPointArray{{1, 2}}));
    EllipseArcToBezier(pts, 5, 5, 3, 2, 0.5, c.start, c.end);
    EXPECT_EQ(pts, (T2DPointArray{{1, 2}}));
  }
}

TEST(VRArcBezier, EllipseEndsLieOnThePolarRays)
{
  // RX = 2, RY = 1 from 45 to 90 degrees. The start's parameter is
  // t = atan2(2 sin 45, 1 cos 45) = atan2(2, 1) = 1.10714872, so the start is
  // (2 cos t, sin t) = (0.89442719, 0.89442719): on the 45-degree ray, not at
  // the parameter-45 point (1.41421356, 0.70710678).
  T2DPointArray pts;
  EllipseArcToBezier(pts, 0, 0, 2, 1, 0, kPi / 4, kPi / 2);
  ASSERT_EQ(pts.size(), 4u);
  ExpectPoint(pts[0], 0.8944271909999159, 0.8944271909999159);
  ExpectPoint(pts[3], 0, 1);
}

TEST(VRArcBezier, EllipseIsScaledThenTurnedThenMoved)
{
  // Quarter from 0 to 90 degrees (parameters 0 and pi/2 since the rays are the axes):
  // unit piece (1,0), (1,k), (k,1), (0,1); scaled by (2, 1): (2,0), (2,k), (2k,1), (0,1);
  // turned by pi/2, (x, y) -> (-y, x): (0,2), (-k,2), (-1,2k), (-1,0); moved by (10, 20).
  T2DPointArray pts;
  EllipseArcToBezier(pts, 10, 20, 2, 1, kPi / 2, 0, kPi / 2);
  ASSERT_EQ(pts.size(), 4u);
  ExpectPoint(pts[0], 10, 22);
  ExpectPoint(pts[1], 10 - kKappa, 22);
  ExpectPoint(pts[2], 9, 20 + 2 * kKappa);
  ExpectPoint(pts[3], 9, 20);
}

TEST(VRArcBezier, ZeroRadiusCollapsesOntoTheCentre)
{
  T2DPointArray pts;
  CircleArcToBezier(pts, 3, 4, 0, 0, kPi);
  ASSERT_EQ(pts.size(), 7u);
  for (const auto& p : pts) ExpectPoint(p, 3, 4);
}

TEST(VRArcBezier, ArcEndsAreTheFirstAndLastPointsOfThePieces)
{
  // Bit for bit, over random arcs and the sweeps at the edges of the piece
  // count (quarter turns and a hair either side), equal, tiny and invalid
  // angles, and radii down to 0 and below.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-800, 800), coord(-5000, 5000), radius(-1, 300), unit(0, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<double, double>> sweeps = {{0, 0},       {1, 1},     {0, kPi / 2}, {0, kPi}, {-kPi, kPi},
                                                  {0, 1e-13},   {0, 3e-12}, {nan, 1},     {1, nan}, {inf, 0},
                                                  {1e300, -2},  {-0.0, 0.0}};
  for (int q = -8; q <= 8; ++q)
    for (const double hair : {-1e-9, 0.0, 1e-9}) {
      const double from = unit(rng) * 7;
      sweeps.emplace_back(from, from + q * kPi / 2 + hair);
    }
  for (int i = 0; i < 20000; ++i)
    sweeps.emplace_back(angle(rng), angle(rng));
  auto same = [](double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; };
  for (const auto& [a1, a2] : sweeps) {
    const double cx = coord(rng), cy = coord(rng), r = unit(rng) < 0.05 ? 0.0 : radius(rng);
    T2DPointArray pts;
    CircleArcToBezier(pts, cx, cy, r, a1, a2);
    T2DPoint first{-7, -7}, last{-7, -7};
    const bool built = CircleArcEnds(cx, cy, r, a1, a2, first, last);
    ASSERT_EQ(built, !pts.empty()) << a1 << " " << a2;
    if (!built) {
      EXPECT_TRUE(first == (T2DPoint{-7, -7}) && last == (T2DPoint{-7, -7}));
      continue;
    }
    EXPECT_TRUE(same(first.X, pts.front().X) && same(first.Y, pts.front().Y)) << a1 << " " << a2 << " " << r;
    EXPECT_TRUE(same(last.X, pts.back().X) && same(last.Y, pts.back().Y)) << a1 << " " << a2 << " " << r;
  }
}
