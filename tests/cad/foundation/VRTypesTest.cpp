/*
 * Pins the edge behaviour of the small numeric helpers that geometry code builds on: tolerance
 * comparison, sign, rounding, snapping and the angle constants. Each test feeds literal values and
 * shares no state with the others. The inputs sit on or just beside a limit, so a changed
 * tolerance or tie rule shows up at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/foundation/VRTypes.h"

TEST(VRTypes, SamePointIsStrictPerAxisAndIgnoresZ)
{
  EXPECT_TRUE(SamePoint({0, 0, 0}, {0.0199, -0.0199, 100}));
  EXPECT_FALSE(SamePoint({0, 0, 5}, {0.021, 0, 5}));
  // A difference of exactly 0.02 already counts as apart, while 0.0199 above does not.
  EXPECT_FALSE(SamePoint({0, 0}, {0.02, 0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(SamePoint({nan, 0}, {nan, 0}));
}

TEST(VRTypes, NearlyEqualAndSignOf)
{
  EXPECT_FALSE(NearlyEqual(1, 1.002));
  EXPECT_TRUE(NearlyEqual(1, 1.0009));
  EXPECT_EQ(SignOf(3), 1);
  EXPECT_EQ(SignOf(0), 0);
  EXPECT_EQ(SignOf(-0.0), 0);
  EXPECT_EQ(SignOf(-2), -1);
  EXPECT_EQ(SignOf(std::numeric_limits<double>::quiet_NaN()), -1);
}

TEST(VRTypes, RoundingRules)
{
  // Ties separate the three rules: 2.5 gives 3 away from zero, 2 to even and 2 truncated.
  struct Case {
    double x;
    int away, even, trunc;
  } cases[] = {
      {2.5, 3, 2, 2},   {-2.5, -3, -2, -2}, {3.5, 4, 4, 3}, {-0.5, -1, 0, 0},
      {0.49999, 0, 0, 0}, {0, 0, 0, 0},     {1.4, 1, 1, 1}, {-1.6, -2, -2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundHalfAway(c.x), c.away);
    EXPECT_EQ(Round(c.x), c.even);
    EXPECT_EQ(Trunc(c.x), c.trunc);
  }
}

TEST(VRTypes, IsBetweenCeilDivSnapAndTruncPoint)
{
  EXPECT_TRUE(IsBetween(5, 10, 0));
  // The limits may come in either order, and both belong to the range.
  EXPECT_TRUE(IsBetween(10, 0, 10));
  EXPECT_FALSE(IsBetween(10.0001, 0, 10));
  EXPECT_EQ(CeilDiv(7, 2), 4);
  EXPECT_EQ(CeilDiv(8, 2), 4);
  // 9.95 lies 0.05 from 10, inside the 0.1 tolerance; 9.8 lies 0.2 away and stays.
  EXPECT_DOUBLE_EQ(SnapToMultiple(9.95, 5, 0.1), 10);
  EXPECT_DOUBLE_EQ(SnapToMultiple(9.8, 5, 0.1), 9.8);
  // Values no integer holds saturate instead of being undefined.
  EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundHalfAway(-1e300), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundHalfAway(1e300), std::numeric_limits<int32_t>::max());
  const TDoublePoint t = TruncPoint({1.23456, -1.23456, 7});
  EXPECT_DOUBLE_EQ(t.X, 1.2345);
  EXPECT_DOUBLE_EQ(t.Y, -1.2345);
  EXPECT_EQ(t.Z, 0);
}

TEST(VRTypes, ConstantsAreTheLibraryValues)
{
  // Compared exactly: pi is cut to six decimals, but the degree factor uses full M_PI.
  EXPECT_EQ(VR_PI, 3.141592);
  EXPECT_EQ(VR_TWO_PI, 6.283184);
  EXPECT_EQ(VR_HALF_PI, 1.570796);
  EXPECT_EQ(VR_THREE_HALF_PI, 4.712388);
  EXPECT_EQ(VR_DEGREE, M_PI / 180);
}
