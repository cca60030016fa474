// Columns and beams: their rectangles, alignment from the walls, the wall
// cuts at their nodes, records, and placing them on the plan.

#include <gtest/gtest.h>

#include <cstring>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetStruct.h"
#include "platform/Stream.h"
#include "project/BeforeChangeHook.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using StructsTest = PlanFixture;

/// The corners as (min X, min Y, max X, max Y) of an unrotated rectangle,
/// checking that they run c1 (min, min), c2 (max, min), c3 (max, max), c4 (min, max).
void ExpectBox(const TStructCorners& C, double X1, double Y1, double X2, double Y2)
{
  ExpectPoint(C[0], X1, Y1);
  ExpectPoint(C[1], X2, Y1);
  ExpectPoint(C[2], X2, Y2);
  ExpectPoint(C[3], X1, Y2);
}

TEST_F(StructsTest, ColumnRectangleForEveryAlignmentAndTurned)
{
  // Node (100, 50), width 12, depth 8, interior thickness 4: an aligned
  // column moves by half its extent less half the thickness (4 in X, 2 in Y).
  TNetCol col(Plan.get(), Node(100, 50));
  col.Width = 12;
  col.Depth = 8;
  const struct {
    uint8_t Align;
    double X1, Y1, X2, Y2;
  } cases[] = {
      {0, 94, 46, 106, 54}, {1, 98, 48, 110, 56}, {2, 94, 48, 106, 56},
      {3, 90, 48, 102, 56}, {4, 90, 46, 102, 54}, {5, 90, 44, 102, 52},
      {6, 94, 44, 106, 52}, {7, 98, 44, 110, 52}, {8, 98, 46, 110, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Align));
    col.Align = c.Align;
    TStructCorners r;
    ASSERT_TRUE(col.GetCorners(r));
    ExpectBox(r, c.X1, c.Y1, c.X2, c.Y2);
    ASSERT_TRUE(col.GetOutlineCorners(r));
    ExpectBox(r, c.X1 - 1, c.Y1 - 1, c.X2 + 1, c.Y2 + 1);
  }
  // Alignment 8 turned a quarter about the node: (98, 46) goes to (104, 48).
  col.Align = 8;
  col.Angle = VR_HALF_PI;
  TStructCorners r;
  ASSERT_TRUE(col.GetCorners(r));
  ExpectPoint(r[0], 104, 48);
  ExpectPoint(r[1], 104, 60);
  ExpectPoint(r[2], 96, 60);
  ExpectPoint(r[3], 96, 48);

  TNetCol loose(Plan.get(), nullptr);
  EXPECT_FALSE(loose.GetCorners(r));
  EXPECT_FALSE(loose.CrossesSegment(DoublePoint(-50, 0), DoublePoint(50, 0)));
}

TEST_F(StructsTest, DefaultColumnIsASquareOnItsNodeAndTheLCornerOneSitsInTheCorner)
{
  TNetCol free(Plan.get(), Node(0, 0));
  free.FitToWalls();
  TStructCorners r;
  ASSERT_TRUE(free.GetCorners(r));
  ExpectBox(r, -6, -6, 6, 6);

  Plan->AddPath(Node(0, 0), Node(50, 0), 0);
  Plan->AddPath(Node(0, 0), Node(0, 50), 0);
  free.FitToWalls();
  EXPECT_EQ(free.Align, 1);
  ASSERT_TRUE(free.GetCorners(r));
  ExpectBox(r, -2, -2, 10, 10);
}

TEST_F(StructsTest, AlignmentFromTheWallsAtTheNode)
{
  // Far ends by direction: +X, +Y, -X, -Y and a diagonal.
  const std::pair<double, double> ends[] = {{50, 0}, {0, 50}, {-50, 0}, {0, -50}, {40, 40}};
  const struct {
    const char* Name;
    std::vector<int> Walls;
    uint8_t Before, After;
  } cases[] = {
      {"L +X +Y", {0, 1}, 0, 1},         {"L -X +Y", {2, 1}, 0, 3},       {"L -X -Y", {3, 2}, 0, 5},
      {"L +X -Y", {0, 3}, 0, 7},         {"T stem +Y", {0, 2, 1}, 0, 2},  {"T stem -Y", {3, 0, 2}, 0, 6},
      {"T stem +X", {1, 3, 0}, 0, 8},    {"T stem -X", {2, 1, 3}, 0, 4},  {"cross", {0, 1, 2, 3}, 5, 0},
      {"straight keeps", {0, 2}, 5, 5},  {"diagonal keeps", {0, 4}, 3, 3}, {"single wall", {1}, 7, 0},
      {"no wall", {}, 7, 0},             {"T with a diagonal keeps", {0, 2, 4}, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan();
    TNetCol col(Plan.get(), Node(0, 0));
    for (int i : c.Walls)
      Plan->AddPath(Node(0, 0), Node(ends[i].first, ends[i].second), 0);
    col.Align = c.Before;
    col.FitToWalls();
    EXPECT_EQ(col.Align, c.After);
  }
}

TEST_F(StructsTest, BeamSidesOutlineDistanceAndCrossingBelowTheUnderside)
{
  TNetRow row(Plan.get(), Node(0, 0), Node(100, 0));
  TStructCorners s;
  ASSERT_TRUE(row.GetSides(s));
  ExpectPoint(s[0], 0, -3);
  ExpectPoint(s[1], 100, -3);
  ExpectPoint(s[2], 100, 3);
  ExpectPoint(s[3], 0, 3);
  // Sides shortened by 4 / 2 + 1 at both ends, end lines lengthened by 1.
  row.UpdateOutline();
  ExpectBox(row.Outline, 3, -4, 97, 4);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  row.GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 100);
  EXPECT_EQ(minY, -3);

  // Perpendicular distances to the side lines, not to the segments.
  EXPECT_NEAR(row.DistanceTo(DoublePoint(50, 10)), 7, 1e-9);
  EXPECT_NEAR(row.DistanceTo(DoublePoint(200, -1)), 2, 1e-9);

  Plan->TopLevel = 100; // underside at 94
  const struct {
    double Z1, Z2, X;
    bool Crosses;
  } cases[] = {
      {95, 95, 50, true}, {94, 100, 50, true}, {93.9, 100, 50, false}, {90, 90, 50, false}, {95, 95, 150, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Z1);
    EXPECT_EQ(row.CrossesSegment(DoublePoint3D(c.X, -20, c.Z1), DoublePoint3D(c.X, 20, c.Z2)), c.Crosses);
  }
}

TEST_F(StructsTest, ColumnDistanceAndCrossing)
{
  TNetCol col(Plan.get(), Node(0, 0));
  // To the edge lines: x = 6 is 14 away, y = 6 is 3 away although the point
  // lies beyond that edge's end.
  EXPECT_NEAR(col.DistanceTo(DoublePoint(20, 3)), 3, 1e-9);
  EXPECT_TRUE(col.CrossesSegment(DoublePoint(-20, 0), DoublePoint(20, 0)));
  EXPECT_TRUE(col.CrossesSegment(DoublePoint(0, 0), DoublePoint(0, 20)));
  EXPECT_FALSE(col.CrossesSegment(DoublePoint(-20, 20), DoublePoint(20, 20)));
  EXPECT_FALSE(col.CrossesSegment(DoublePoint(-1, 0), DoublePoint(1, 0))); // inside
}

QByteArray Q(const std::vector<uint8_t>& B) { return QByteArray(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(B.size())); }

/// Bytes of a little-endian double.
std::vector<uint8_t> Le(double V)
{
  std::vector<uint8_t> b(8);
  std::memcpy(b.data(), &V, 8);
  return b;
}

TEST_F(StructsTest, RecordsByteForByteAndReadBack)
{
  Node(0, 0);
  Node(10, 0);
  TNetPoint* n2 = Node(20, 0);
  TNetCol col(Plan.get(), n2);
  col.Width = 12;
  col.Depth = 8;
  col.Angle = 0.5;
  col.Align = 3;
  TMemoryStream out;
  col.SaveToStream(out);
  const std::vector<uint8_t> colBytes = {0x01, 0x01, 0x02, 0, 0, 0,                                  // type, version, node
                                         0, 0, 0, 0, 0, 0, 0x28, 0x40,                              // 12.0
                                         0, 0, 0, 0, 0, 0, 0x20, 0x40,                              // 8.0
                                         0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                              // 0.5
                                         0x03};
  EXPECT_EQ(out.Bytes(), Q(colBytes));

  TNetRow row(Plan.get(), Plan->Nodes[0].get(), n2);
  row.Width = 6;
  row.Depth = 8;
  TMemoryStream beam;
  row.SaveToStream(beam);
  const std::vector<uint8_t> beamBytes = {0x02, 0x02, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x18, 0x40,
                                          0, 0, 0, 0, 0, 0, 0x20, 0x40};
  EXPECT_EQ(beam.Bytes(), Q(beamBytes));

  TMemoryStream in(Q(colBytes));
  auto readCol = TNetStruct::LoadFromStream(in, Plan.get());
  auto* c = dynamic_cast<TNetCol*>(readCol.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Node, n2);
  EXPECT_EQ(c->Width, 12);
  EXPECT_EQ(c->Depth, 8);
  EXPECT_EQ(c->Angle, 0.5);
  EXPECT_EQ(c->Align, 3);

  // A version 1 beam has no depth: the default 6.0.
  std::vector<uint8_t> v1 = {0x02, 0x01, 0x01, 0, 0, 0, 0x02, 0, 0, 0};
  const auto w = Le(7.5);
  v1.insert(v1.end(), w.begin(), w.end());
  TMemoryStream in1(Q(v1));
  auto readRow = TNetStruct::LoadFromStream(in1, Plan.get());
  auto* r = dynamic_cast<TNetRow*>(readRow.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->StartNode, Plan->Nodes[1].get());
  EXPECT_EQ(r->EndNode, n2);
  EXPECT_EQ(r->Width, 7.5);
  EXPECT_EQ(r->Depth, 6.0);
  EXPECT_EQ(in1.Remaining(), 0);
}

TEST_F(StructsTest, ElementListSkipsBadNodesStopsAtUnknownTypesAndRefusesShortData)
{
  Node(0, 0);
  Node(10, 0);
  auto record = [](std::vector<uint8_t> Head, int32_t NodeIndex) {
    std::vector<uint8_t> b = Head;
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(NodeIndex >> (8 * i)));
    for (double v : {12.0, 12.0, 0.0})
      for (uint8_t x : Le(v))
        b.push_back(x);
    b.push_back(0);
    return b;
  };
  auto list = [&](int32_t Count, std::vector<std::vector<uint8_t>> Records) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(Count), 0, 0, 0};
    for (const auto& r : Records)
      b.insert(b.end(), r.begin(), r.end());
    return b;
  };
  const auto good = record({1, 1}, 1);
  const auto badNode = record({1, 1}, 2);
  const auto negative = record({1, 1}, -1);
  auto unknown = record({9, 1}, 0);

  {
    SCOPED_TRACE("bad node indices are skipped, the next record reads right");
    TMemoryStream s(Q(list(3, {badNode, negative, good})));
    Plan->LoadStructs(s);
    ASSERT_EQ(Plan->Structs.size(), 1u);
    EXPECT_EQ(static_cast<TNetCol*>(Plan->Structs[0].get())->Node, Plan->Nodes[1].get());
    EXPECT_EQ(s.Remaining(), 0);
  }
  {
    SCOPED_TRACE("an unknown type ends the list");
    Plan->Structs.clear();
    TMemoryStream s(Q(list(3, {good, unknown, good})));
    Plan->LoadStructs(s);
    EXPECT_EQ(Plan->Structs.size(), 1u);
  }
  for (const auto& bytes : {list(3, {good}), list(1, {std::vector<uint8_t>(good.begin(), good.end() - 2)}),
                            std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}}) {
    SCOPED_TRACE(bytes.size());
    Plan->Structs.clear();
    TMemoryStream s(Q(bytes));
    EXPECT_THROW(Plan->LoadStructs(s), EStreamError);
  }

  // The list written reads back.
  Plan->Structs.clear();
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Plan->Nodes[0].get()));
  Plan->Structs.push_back(std::make_unique<TNetRow>(Plan.get(), Plan->Nodes[0].get(), Plan->Nodes[1].get()));
  TMemoryStream out;
  Plan->SaveStructs(out);
  out.SetPosition(0);
  Plan->Structs.clear();
  Plan->LoadStructs(out);
  ASSERT_EQ(Plan->Structs.size(), 2u);
  EXPECT_NE(dynamic_cast<TNetRow*>(Plan->Structs[1].get()), nullptr);
}

TEST_F(StructsTest, ColumnNodeCutsWallFacesAndOuterLinesInsteadOfTheOutlineMitre)
{
  // An L at the origin: +X wall and +Y wall, thickness 4.
  Plan->AddPath(Node(0, 0), Node(100, 0), 0);
  Plan->AddPath(Node(0, 0), Node(0, 100), 0);
  Plan->AddPath(Node(100, 0), Node(0, 100), 0);
  Plan->Refresh();
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(3, 3))); // the outline mitre inside the corner

  auto col = std::make_unique<TNetCol>(Plan.get(), Node(0, 0));
  col->FitToWalls();
  Plan->Structs.push_back(std::move(col));
  Plan->Refresh();
  // Rectangle x, y in [-2, 10], edges taken bottom, right, top, left; the
  // later crossing wins: the faces y = -2 and y = 2 of the +X wall meet the
  // right edge and then the left one, the faces x = 2 and x = -2 of the +Y
  // wall the bottom edge and then the top one.
  const TNetPath* x = Plan->Paths[0].get();
  const TNetPath* y = Plan->Paths[1].get();
  ExpectPoint(x->JoinedAStart, -2, -2);
  ExpectPoint(x->JoinedBStart, -2, 2);
  ExpectPoint(y->JoinedAStart, 2, 10);
  ExpectPoint(y->JoinedBStart, -2, 10);
  // Outer lines (y = -3 and 3) against the grown rectangle [-3, 11].
  ExpectPoint(x->OuterAStart, -3, -3);
  ExpectPoint(x->OuterBStart, -3, 3);
  for (const auto& p : {DoublePoint(11, -3), DoublePoint(11, 3), DoublePoint(-3, 11), DoublePoint(3, 11)})
    EXPECT_TRUE(Plan->HasSnapPoint(p)) << p.X << " " << p.Y;
  EXPECT_FALSE(Plan->HasSnapPoint(DoublePoint(3, 3)));
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(10, 10))); // the column's corner
}

TEST_F(StructsTest, BeamEndCutsTheOuterLinesOfTheWallsAtItsNode)
{
  // A straight wall through (0, 0) and a beam leaving it along +X.
  Plan->AddPath(Node(0, 0), Node(0, 100), 0);
  Plan->AddPath(Node(0, 0), Node(0, -100), 0);
  auto row = std::make_unique<TNetRow>(Plan.get(), Node(0, 0), Node(100, 0));
  Plan->Structs.push_back(std::move(row));
  Plan->Refresh();
  // Outline x in [3, 97], y in [-4, 4]: the outer lines on the beam's side
  // (x = 3) meet the edge y = -4 and then y = 4.
  ExpectPoint(Plan->Paths[0]->OuterAStart, 3, 4);
  ExpectPoint(Plan->Paths[1]->OuterBStart, 3, 4);
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(3, -4)));
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(97, 4)));
}

TEST_F(StructsTest, PlacingColumnsAndBeams)
{
  Plan->AddPath(Node(0, 0), Node(100, 0), 0);
  Plan->AddPath(Node(0, 0), Node(0, 100), 0);
  // At the corner: aligned into it.
  TNetCol* col = Plan->AddColumnAt(DoublePoint(0, 0));
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->Align, 1);
  // Within the interior thickness of a node, off it: nothing.
  EXPECT_EQ(Plan->AddColumnAt(DoublePoint(3, 0)), nullptr);
  EXPECT_EQ(Plan->Structs.size(), 1u);
  // On a wall: the wall is cut there and the column stands on a T-less node.
  TNetCol* mid = Plan->AddColumnAt(DoublePoint(50, 0));
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(Plan->Paths.size(), 3u);
  EXPECT_EQ(mid->Align, 0);

  TNetRow* beam = Plan->AddBeam(DoublePoint(0, 100), DoublePoint(100, 100));
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->StartNode->Y, 100);
  EXPECT_EQ(beam->EndNode->X, 100);
  ExpectPoint(beam->Outline[0], 3, 96);
  EXPECT_EQ(Plan->AddBeam(DoublePoint(0, 100), DoublePoint(0, 100)), nullptr);
  EXPECT_EQ(Plan->AddBeam(DoublePoint(0, 100), DoublePoint(52, 0)), nullptr); // near the column's node
  EXPECT_EQ(Plan->Structs.size(), 3u);

  // Every node without a column gets one; a beam's node counts as without.
  int hooks = 0;
  BeforeChangeHook::Set([&hooks] { ++hooks; });
  Plan->AddColumnsAtAllNodes();
  BeforeChangeHook::Reset();
  EXPECT_EQ(hooks, 1);
  for (const auto& n : Plan->Nodes)
    EXPECT_NE(Plan->FindColumnAtNode(n.get()), nullptr);
  EXPECT_EQ(Plan->Structs.size(), 3u + Plan->Nodes.size() - 2);

  // A wall's end columns: none where one stands already.
  const size_t before = Plan->Structs.size();
  Plan->Paths[0]->AddEndColumns();
  EXPECT_EQ(Plan->Structs.size(), before);
}

} // namespace
