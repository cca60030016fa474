#include <gtest/gtest.h>

#include <cmath>

#include "cad/foundation/TFaceRecord.h"

namespace {
void ExpectPoint(const TDoublePoint& p, double x, double y, double z)
{
  EXPECT_NEAR(p.X, x, 1e-12);
  EXPECT_NEAR(p.Y, y, 1e-12);
  EXPECT_NEAR(p.Z, z, 1e-12);
}

void ExpectPoints(const T3DPointArray& actual, const T3DPointArray& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(actual[i], expected[i].X, expected[i].Y, expected[i].Z);
  }
}
}  // namespace

TEST(TFaceRecord, CreateCopiesThePointsAndSetsTheDefaults)
{
  T3DPointArray pts{{1, 2, 3}, {4, 5, 6}};
  const TFaceRecord face(pts, clRed, 4, 0.25, true);
  pts[0].X = 99;  // the caller keeps its own array
  EXPECT_EQ(face.Points, (T3DPointArray{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(face.RefPoint, (TDoublePoint{0, 0, 1}));
  EXPECT_EQ(face.Colour, clRed);
  EXPECT_EQ(face.Kind, 4);
  EXPECT_EQ(face.Size, 0.25);
  EXPECT_FALSE(face.Transparent);
  EXPECT_TRUE(face.TransparentGroup);
  EXPECT_TRUE(face.Name.isEmpty());
}

TEST(TFaceRecord, AddBoxFacesOrderColoursAndReferencePoints)
{
  // Base (0,0)-(10,0)-(10,5)-(0,5) at height 0, 20 high, colours 1..6 so that
  // a swapped pair shows: C4 goes to side A-B and C3 to side C-D.
  const TDoublePoint a{0, 0, 0}, b{10, 0, 0}, c{10, 5, 0}, d{0, 5, 0};
  TFaceList list;
  list.push_back(std::make_unique<TFaceRecord>(T3DPointArray{}, 0, 1, 0, false));  // kept, appended after
  AddBoxFaces(a, b, c, d, 20, list, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(list.size(), 7u);
  struct Expected {
    const char* name;
    T3DPointArray points;
    TColor colour;
    TDoublePoint ref;
  } expected[] = {
      // Mid(A, C) = (5, 2.5): one unit above the top, at the base for the bottom.
      {"top", {{0, 0, 20}, {10, 0, 20}, {10, 5, 20}, {0, 5, 20}}, 1, {5, 2.5, 21}},
      {"bottom", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 2, {5, 2.5, 0}},
      // The sides' reference points: the middle of the opposite side at half height 10.
      {"side A-B", {{0, 0, 20}, {10, 0, 20}, {10, 0, 0}, {0, 0, 0}}, 4, {5, 5, 10}},
      {"side C-D", {{10, 5, 20}, {0, 5, 20}, {0, 5, 0}, {10, 5, 0}}, 3, {5, 0, 10}},
      {"side A-D", {{0, 0, 20}, {0, 5, 20}, {0, 5, 0}, {0, 0, 0}}, 5, {10, 2.5, 10}},
      {"side B-C", {{10, 0, 20}, {10, 5, 20}, {10, 5, 0}, {10, 0, 0}}, 6, {0, 2.5, 10}},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const TFaceRecord& face = *list[i + 1];
    SCOPED_TRACE(e.name);
    ExpectPoints(face.Points, e.points);
    EXPECT_EQ(face.Colour, e.colour);
    ExpectPoint(face.RefPoint, e.ref.X, e.ref.Y, e.ref.Z);
    EXPECT_EQ(face.Kind, 0);
    EXPECT_EQ(face.Size, 0.1);
    EXPECT_FALSE(face.Transparent);
    EXPECT_FALSE(face.TransparentGroup);
  }
}

TEST(TFaceRecord, AddBoxFacesOnUnevenCornersAndWithoutHeight)
{
  // Corners at heights 0, 1, 2, 3 and 4 high: each top corner is 4 above its own
  // base corner, while every reference height comes from A: top 0 + 4 + 1 = 5,
  // bottom 0, sides 0 + 4/2 = 2.
  const TDoublePoint a{0, 0, 0}, b{10, 0, 1}, c{10, 5, 2}, d{0, 5, 3};
  TFaceList list;
  AddBoxFaces(a, b, c, d, 4, list, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(list.size(), 6u);
  ExpectPoints(list[0]->Points, {{0, 0, 4}, {10, 0, 5}, {10, 5, 6}, {0, 5, 7}});
  ExpectPoint(list[0]->RefPoint, 5, 2.5, 5);
  ExpectPoint(list[1]->RefPoint, 5, 2.5, 0);
  ExpectPoints(list[2]->Points, {{0, 0, 4}, {10, 0, 5}, {10, 0, 1}, {0, 0, 0}});
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(list[i]->RefPoint.Z, 2) << i;

  // No height: still six records; each side collapses onto its base edge.
  list.clear();
  AddBoxFaces({0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, 0, list, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(list.size(), 6u);
  ExpectPoints(list[2]->Points, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}});
  ExpectPoint(list[0]->RefPoint, 5, 2.5, 1);
}

TEST(TFaceRecord, Close3DPointArray)
{
  T3DPointArray pts{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Close3DPointArray(pts);
  EXPECT_EQ(pts, (T3DPointArray{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 2, 3}}));
  T3DPointArray empty;
  Close3DPointArray(empty);
  EXPECT_EQ(empty, (T3DPointArray{{0, 0, 0}}));
}

TEST(TFaceRecord, MaxPointDistance)
{
  struct Case {
    const char* name;
    TDoublePointArr points;
    double expected;
  } cases[] = {
      {"same plan spot, heights 0 and 5", {{1, 1, 0}, {1, 1, 5}}, 5},
      // 0.0005 apart in height counts as level, and level points within 0.02 are 0 apart.
      {"same plan spot, heights nearly equal", {{1, 1, 0}, {1, 1, 0.0005}}, 0},
      // Pairs: 5, 3, and sqrt(6^2 + 4^2) = sqrt 52 = 7.2111.
      {"the widest pair wins", {{0, 0, 0}, {3, 4, 0}, {-3, 0, 0}}, std::sqrt(52.0)},
      // In space: sqrt(3^2 + 4^2 + 12^2) = 13.
      {"space distance", {{0, 0, 0}, {3, 4, 12}}, 13},
      {"one point", {{3, 4, 0}}, 0},
      {"no points", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(MaxPointDistance(c.points), c.expected, 1e-12);
  }
}
