#include <gtest/gtest.h>

#include <cmath>

#include "cad/foundation/VRFaces3D.h"

namespace {
void ExpectPoint(const TDoublePoint& p, double x, double y, double z, double tol = 1e-9)
{
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
  EXPECT_NEAR(p.Z, z, tol);
}
}  // namespace

TEST(VRFaces3D, MakePointsKeepOrderAndHeights)
{
  const TDoublePoint a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12}, e{13, 14, 15};
  EXPECT_EQ(Make3DPoints2(a, b), (T3DPointArray{a, b}));
  EXPECT_EQ(Make3DPoints3(a, b, c), (T3DPointArray{a, b, c}));
  EXPECT_EQ(Make3DPoints4(a, b, c, d), (T3DPointArray{a, b, c, d}));
  EXPECT_EQ(Make3DPoints5(a, b, c, d, e), (T3DPointArray{a, b, c, d, e}));
}

TEST(VRFaces3D, InsetQuad)
{
  struct Case {
    const char* name;
    TDoublePoint p[4];
    double d;
    TDoublePoint expected[4];
  } cases[] = {
      // Level: first along the edges P0-P1 and P2-P3 ((1,0), (9,0), (9,10), (1,10)),
      // then across them ((1,1), (1,9), (9,1), (9,9)).
      {"level square", {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}}, 1,
       {{1, 1, 2}, {9, 1, 2}, {9, 9, 2}, {1, 9, 2}}},
      // Upright wall face, top P0-P1 at 3, bottom P2-P3 at 0: both edges shorten by
      // 1 at each end, the top comes down 1 and the bottom goes up 1.
      {"upright wall", {{0, 0, 3}, {10, 0, 3}, {10, 0, 0}, {0, 0, 0}}, 1,
       {{1, 0, 2}, {9, 0, 2}, {9, 0, 1}, {1, 0, 1}}},
      // One differing height is enough to count as upright; heights move by D each.
      {"upright by one corner", {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}, {0, 3, 4}}, 0.5,
       {{0.5, 0, 4.5}, {3.5, 0, 4.5}, {3.5, 3, 5.5}, {0.5, 3, 4.5}}},
      // Inset 0 gives the face itself.
      {"zero inset", {{0, 0, 3}, {10, 0, 3}, {10, 0, 0}, {0, 0, 0}}, 0,
       {{0, 0, 3}, {10, 0, 3}, {10, 0, 0}, {0, 0, 0}}},
      // A collapsed edge P0 = P1 does not move along itself (PointAlong of a point onto
      // itself is the point); P2 (8,5) -> (8,6), P3 (8,9) -> (8,8). The across moves then
      // run diagonally: P0 1 towards (8,8) = (5.70711, 5.70711), P3 back 1 = (7.29289, 7.29289);
      // P1 1 towards (8,6) along (3,1)/sqrt10 = (5.94868, 5.31623), P2 back 1 along the
      // remaining (-2.05132, -0.68377)/2.16228 = (7.05132, 5.68377).
      {"collapsed edge", {{5, 5, 1}, {5, 5, 1}, {8, 5, 1}, {8, 9, 1}}, 1,
       {{5.707106781186548, 5.707106781186548, 1},
        {5.948683298050514, 5.316227766016838, 1},
        {7.051316701949486, 5.683772233983162, 1},
        {7.292893218813452, 7.292893218813452, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const T3DPointArray out = InsetQuad3D(c.p[0], c.p[1], c.p[2], c.p[3], c.d);
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ExpectPoint(out[i], c.expected[i].X, c.expected[i].Y, c.expected[i].Z);
    }
  }
}

TEST(VRFaces3D, ShadeByDirectionBands)
{
  // Direction a from the midpoint to the origin; above 0.785398 it drops by
  // Trunc(a / 0.785398) * 0.785398; grey = 100 + RoundHalfAway(a / 0.785398 * 60).
  struct Case {
    const char* name;
    TDoublePoint a, b;
    int grey;
  } cases[] = {
      {"midpoint on the negative X axis: direction 0", {-6, 1, 0}, {-4, -1, 0}, 100},
      // 3.141592 / 0.785398 = 4 exactly: the remainder is 0.
      {"on the positive X axis: 3.141592", {5, 0, 0}, {5, 0, 9}, 100},
      // 4.712388 / 0.785398 = 5.9999999..., truncated to 5: the remainder is one band less a hair.
      {"on the positive Y axis: 4.712388", {0, 5, 0}, {0, 5, 0}, 160},
      // arctan 1 = 0.78539816 is just above 0.785398: the remainder 1.6e-7 gives 100.
      {"exactly 45 degrees", {-1, -1, 0}, {-1, -1, 0}, 100},
      // arctan 0.99 = 0.78037308: 0.78037308 / 0.785398 * 60 = 59.616, rounded 60.
      {"just under 45 degrees", {-2, -1, 0}, {0, -0.98, 0}, 160},
      // arctan(tan 22.5) = 0.39269908: * 60 / 0.785398 = 30.0000062, rounded 30.
      {"22.5 degrees", {-1, -0.41421356237309503, 0}, {-1, -0.41421356237309503, 0}, 130},
      {"midpoint at the origin", {-3, -3, 0}, {3, 3, 0}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShadeByDirection(c.a, c.b), GrayColor(c.grey));
  }
  EXPECT_EQ(GrayColor(100), 0x646464);
  EXPECT_EQ(GrayColor(0), 0);
  EXPECT_EQ(GrayColor(255), 0xFFFFFF);
}

TEST(VRFaces3D, ProjectionKinds)
{
  // P = (2, 1, 3), R = 10, theta = 0.5: d = R - P.Y = 9, cos 0.5 = 0.87758256, sin 0.5 = 0.47942554.
  const TDoublePoint p{2, 1, 3};
  struct Case {
    int kind;
    double x, y;
  } cases[] = {
      // 2 + 9 cos; 10 - (3 + 9 sin) = 7 - 4.31483
      {0, 9.898243057013355, 2.685170152562173},
      // (2 - 9) cos = -7 cos; 10 - (3 + 11 sin) = 7 - 5.27368
      {1, -6.143077933232609, 1.7263190753537678},
      // t = 1.570796 - 0.5: cos t = 0.47942583, sin t = 0.87758241;
      // 2 cos t - 9 cos 0.5 = 0.95885 - 7.89824; 10 - (3 + 2 sin t + 9 sin 0.5) = 7 - 1.75516 - 4.31483
      {2, -6.939391406225995, 0.9300053421291601},
      // (2, 9) turned by 0.5: (2 cos - 9 sin, 2 sin + 9 cos) = (-2.55966, 8.85709); 10 - (3 + 8.85709)
      {3, -2.5596647236570815, -1.8570941342217608},
      // P turned a quarter (1.570796): (-0.99999935, 2.00000033, 3); then kind 1 with d = 7.99999967:
      // (-0.99999935 - 7.99999967) cos; 10 - (3 + (-0.99999935 + 7.99999967) sin)
      {4, -7.898242196644894, 3.644021073096683},
      // P turned a quarter, then about X by -45: y1 = 0.70711 (2.0000003 + 3) = 3.53553,
      // z1 = 0.70711 (3 - 2.0000003) = 0.70711; about Y by 0.5 (degrees):
      // x2 = -0.99999935 cos 0.5deg - 0.70711 sin 0.5deg = -1.00613; about Z by 45:
      // x3 = 0.70711 (x2 - y1) = -3.21144, y3 = 0.70711 (x2 + y1) = 1.78856; 10 - (3 + 1.78856)
      {5, -3.2114428243074897, 5.211442497512699},
      // Unknown kinds pass the plan position through.
      {6, 2, 1},
      {-1, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ExpectPoint(ProjectPoint3D(p, c.kind, 10, 0.5), c.x, c.y, 0, 1e-9);
  }
  // Worked cases: d = 0 leaves X; theta = 1.570796 puts d straight up (cos = 3.3e-7).
  ExpectPoint(ProjectPoint3D({10, 0, 0}, 0, 0, 0), 10, 0, 0);
  ExpectPoint(ProjectPoint3D({0, -10, 5}, 0, 0, 1.570796), 0, -15, 0, 1e-5);
}

TEST(VRFaces3D, UnprojectInvertsTheObliqueViewWhateverTheKind)
{
  struct Case {
    TDoublePoint p;
    double r, theta;
    int kind;
  } cases[] = {
      {{2, 1, 3}, 10, 0.5, 0},
      {{-7.5, 120, 0}, 300, 0.785398, 3},  // the kind is ignored
      {{4, -6, -2}, 0, 2.5, 5},
      {{0, 0, 0}, 50, 1.570796, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theta);
    TDoublePoint screen = ProjectPoint3D(c.p, 0, c.r, c.theta);
    screen.Z = c.p.Z;
    ExpectPoint(UnprojectPoint3D(screen, c.kind, c.r, c.theta), c.p.X, c.p.Y, c.p.Z, 1e-9);
  }
  // Worked: screen (5, 4) at height 1, R = 10, theta = pi/2 (sin 1, cos 0):
  // y = 10 - ((10 - 4) - 1) / 1 = 5, x = 5 - 0 * 5 = 5.
  ExpectPoint(UnprojectPoint3D({5, 4, 1}, 0, 10, M_PI / 2), 5, 5, 1, 1e-12);
}

TEST(VRFaces3D, Rotate3DTurnsAboutXThenYThenZ)
{
  struct Case {
    const char* name;
    TDoublePoint p;
    double az, ax, ay;
    TDoublePoint expected;
  } cases[] = {
      {"about Z", {1, 0, 0}, 90, 0, 0, {0, 1, 0}},
      {"about X", {0, 1, 0}, 0, 90, 0, {0, 0, 1}},
      // x2 = x cos AY - z1 sin AY: a positive turn about Y takes +Z to -X.
      {"about Y", {0, 0, 1}, 0, 0, 90, {-1, 0, 0}},
      // X: y1 = 2*0 - 3*1 = -3, z1 = 2*1 + 3*0 = 2; Y: x2 = 1*0 - 2*1 = -2, z2 = 1*1 + 2*0 = 1;
      // Z: x3 = -2*0 - (-3)*1 = 3, y3 = -2*1 + (-3)*0 = -2.
      {"order X, Y, Z", {1, 2, 3}, 90, 90, 90, {3, -2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoint(Rotate3D(c.p, c.az, c.ax, c.ay), c.expected.X, c.expected.Y, c.expected.Z, 1e-12);
  }
}
