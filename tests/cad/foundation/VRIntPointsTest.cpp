/*
 * Checks how double coordinates become integer points and rectangles, how integer points turn
 * about a centre, and which matrices the world transforms produce. The two rotation functions turn
 * in opposite senses: a positive angle in radians takes (10, 0) towards +Y, a positive number of
 * tenths of a degree takes it towards -Y. Table cases run under SCOPED_TRACE, so a failure names
 * its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/foundation/VRIntPoints.h"

TEST(VRIntPoints, RoundingHalvesAwayFromZero)
{
  EXPECT_EQ(DoublePointToPoint({2.5, -2.5, 9}), (TPoint{3, -3}));
  EXPECT_EQ(DoublePointToPoint({2.49999, -2.49999}), (TPoint{2, -2}));
  EXPECT_EQ(RoundPoint(0.49999, -0.5), (TPoint{0, -1}));
  // Each coordinate in the order given; nothing is normalised.
  EXPECT_EQ(RoundDoubleRect(1.5, -1.5, 0.4, 2.6), (TRect{2, -2, 0, 3}));
}

TEST(VRIntPoints, RotateIntPointRoundsTheTurnedOffsets)
{
  struct Case {
    const char* name;
    TPoint centre, p;
    double angle;
    TPoint expected;
  } cases[] = {
      {"no turn", {10, 10}, {20, 13}, 0, {20, 13}},
      {"quarter turn", {10, 10}, {20, 10}, VR_HALF_PI, {10, 20}},
      {"half turn", {10, 10}, {20, 10}, VR_PI, {0, 10}},
      // (10, 0) by 30 degrees: (8.66, 5) rounds to (9, 5).
      {"thirty degrees", {0, 0}, {10, 0}, 30 * VR_DEGREE, {9, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RotateIntPoint(c.centre, c.p, c.angle), c.expected);
  }
  // Far out on the device plane the result saturates instead of wrapping.
  const int32_t big = std::numeric_limits<int32_t>::max();
  // The offset from the centre is -4294967295; half a turn makes it positive, and adding the
  // centre gives 6442450942, far above the int32_t maximum.
  EXPECT_EQ(RotateIntPoint({big, 0}, {std::numeric_limits<int32_t>::min(), 0}, VR_PI).X, big);
}

TEST(VRIntPoints, RotateIntPointTenthsTurnsClockwise)
{
  struct Case {
    const char* name;
    int32_t tenths;
    TPoint p1, p2;
    TPoint expected;
  } cases[] = {
      {"90 degrees", 900, {0, 0}, {10, 0}, {0, -10}},
      {"-90 degrees", -900, {0, 0}, {10, 0}, {0, 10}},
      {"no turn", 0, {0, 0}, {10, 0}, {10, 0}},
      {"180 degrees about an offset centre", 1800, {5, 5}, {15, 5}, {-5, 5}},
      {"from straight up", 900, {5, 5}, {5, 15}, {15, 5}},
      // A straight drop starts at -pi/2; 45 more degrees clockwise: (-7.07, -7.07).
      {"from a straight drop", 450, {0, 0}, {0, -10}, {-7, -7}},
      {"0.1 degree on a long arm", 1, {0, 0}, {10000, 0}, {10000, -17}},
      {"P2 = P1", 900, {3, 4}, {3, 4}, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The long arm shows the rounding: 10000 * sin(0.1 degree) is 17.45, which gives Y = -17,
    // while X = 9999.98 rounds back to 10000.
    EXPECT_EQ(RotateIntPointTenths(c.tenths, c.p1, c.p2), c.expected);
  }
}

TEST(VRIntPoints, WorldTransformMatrices)
{
  // x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
  const auto apply = [](const TXForm& m, double x, double y) {
    return TDoublePoint{x * m.eM11 + y * m.eM21 + m.eDx, x * m.eM12 + y * m.eM22 + m.eDy, 0};
  };
  EXPECT_EQ(IdentityTransform(), (TXForm{1, 0, 0, 1, 0, 0}));

  // The second argument goes straight into the offset, so x' = 100 - x and the mirror axis lies at
  // half of it, x = 50.
  EXPECT_EQ(MirrorTransform(1, 100), (TXForm{-1, 0, 0, 1, 100, 0}));
  EXPECT_EQ(apply(MirrorTransform(1, 100), 30, 40), (TDoublePoint{70, 40, 0}));
  for (int32_t kind : {0, 2, -1}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(MirrorTransform(kind, 100), (TXForm{1, 0, 0, -1, 0, 100}));
  }
  EXPECT_EQ(apply(MirrorTransform(0, 100), 30, 40), (TDoublePoint{30, 60, 0}));

  const TXForm r = RotationTransform(0.5);
  EXPECT_EQ(r, (TXForm{std::cos(0.5), std::sin(0.5), -std::sin(0.5), std::cos(0.5), 0, 0}));
  const TDoublePoint turned = apply(RotationTransform(VR_HALF_PI), 1, 0);
  // A floating-point pi/2 is not exact, so its cosine is only close to zero and an exact
  // comparison would fail.
  EXPECT_NEAR(turned.X, 0, 1e-6);
  EXPECT_NEAR(turned.Y, 1, 1e-6);
}
