// Region tracing and the rebuild on small plans worked by hand, the carry-over
// of the user's data, and bad geometry that must neither hang nor crash.

#include <gtest/gtest.h>

#include <random>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetRegion.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

struct RebuildTest : PlanFixture {
  FakePlanNetwork Net;
  RebuildTest() { Project.Net = &Net; }
  /// A wall between the nodes at the two places (made when missing).
  TNetPath* W(double X1, double Y1, double X2, double Y2) { return Plan->AddPath(Node(X1, Y1), Node(X2, Y2), 0); }
  void Rebuild(bool Infer = false)
  {
    Plan->Refresh();
    Plan->RebuildRegions(Plan->Engine, Infer);
  }
  static std::vector<TNetPath*> Firsts(const std::vector<std::unique_ptr<TNetRegion>>& List)
  {
    std::vector<TNetPath*> out;
    for (const auto& r : List)
      out.push_back(r->Paths.empty() ? nullptr : r->Paths[0]);
    return out;
  }
};

TEST_F(RebuildTest, ARectangleIsOneOutlineRoomUnitAndSecondOutline)
{
  TNetPath* b = W(0, 0, 100, 0);
  TNetPath* r = W(100, 0, 100, 50);
  TNetPath* t = W(100, 50, 0, 50);
  TNetPath* l = W(0, 50, 0, 0);
  Rebuild(true);
  const std::vector<TNetPath*> all{b, r, t, l};
  ASSERT_EQ(Plan->Outlines.size(), 1u);
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  ASSERT_EQ(Plan->Units.size(), 1u);
  ASSERT_EQ(Plan->Outlines2.size(), 1u);
  EXPECT_EQ(Plan->Outlines[0]->Paths, all);
  EXPECT_EQ(Plan->Rooms[0]->Paths, all);
  EXPECT_EQ(Plan->Units[0]->Paths, all);
  EXPECT_EQ(Plan->Outlines2[0]->Paths, all);
  EXPECT_EQ(Plan->Outlines[0]->RegionClass, rcOutline);
  EXPECT_EQ(Plan->Units[0]->RegionClass, rcUnit);
  EXPECT_EQ(Plan->Outlines2[0]->RegionClass, rcOutline2);
  for (TNetPath* w : all) {
    EXPECT_EQ(w->Exterior, 1);
    EXPECT_EQ(w->SecondOutline, 1);
    EXPECT_EQ(w->Free, 0);
  }
  // An undefined room makes its unit a common area; the room is labelled at its centre.
  EXPECT_EQ(Plan->Units[0]->UnitKind, ukCommon);
  EXPECT_EQ(Plan->Units[0]->Rooms, (std::vector<TNetRegion*>{Plan->Rooms[0].get()}));
  ExpectPoint(Plan->Rooms[0]->LabelPoint, 50, 25);
  EXPECT_EQ(Plan->Rooms[0]->LabelTextHeight, 4.0);
}

TEST_F(RebuildTest, AnInteriorWallMakesTwoRoomsAndWithInferenceTwoUnits)
{
  TNetPath* b1 = W(0, 0, 100, 0);
  TNetPath* b2 = W(100, 0, 200, 0);
  TNetPath* r = W(200, 0, 200, 100);
  TNetPath* t2 = W(200, 100, 100, 100);
  TNetPath* t1 = W(100, 100, 0, 100);
  TNetPath* l = W(0, 100, 0, 0);
  TNetPath* m = W(100, 0, 100, 100);
  Rebuild(false);
  EXPECT_EQ(Firsts(Plan->Outlines), (std::vector<TNetPath*>{b1}));
  EXPECT_EQ(Plan->Outlines[0]->Paths, (std::vector<TNetPath*>{b1, b2, r, t2, t1, l}));
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  EXPECT_EQ(Plan->Rooms[0]->Paths, (std::vector<TNetPath*>{b1, m, t1, l}));
  EXPECT_EQ(Plan->Rooms[1]->Paths, (std::vector<TNetPath*>{b2, r, t2, m}));
  EXPECT_EQ(m->Exterior, 0);
  EXPECT_EQ(Plan->Units.size(), 1u); // the inner wall is no unit boundary yet
  // Rooms that reach no door bound units of their own.
  Rebuild(true);
  EXPECT_EQ(m->UnitBoundary, 1);
  EXPECT_EQ(Firsts(Plan->Units), (std::vector<TNetPath*>{b1, b2}));
}

TEST_F(RebuildTest, DanglingWallsTwoBuildingsAndTwoWallFacesGiveNoExtraRegions)
{
  W(0, 0, 100, 0);
  W(100, 0, 100, 50);
  W(100, 50, 0, 50);
  W(0, 50, 0, 0);
  TNetPath* dangling = W(100, 50, 150, 80);
  TNetPath* far = W(300, 0, 400, 0);
  W(400, 0, 400, 50);
  W(400, 50, 300, 50);
  W(300, 50, 300, 0);
  // Two walls between the same two places: a face of two walls.
  TNetPoint* a = Node(500, 0);
  TNetPoint* b = Node(600, 0);
  Plan->AddPath(a, b, 0);
  Plan->Paths.push_back(std::make_unique<TNetPath>(a, b, 0, Plan.get()));
  Plan->Paths.back()->IsArc = 1;
  Rebuild(true);
  EXPECT_EQ(dangling->Free, 1);
  EXPECT_EQ(Plan->Outlines.size(), 2u);
  EXPECT_EQ(Plan->Rooms.size(), 2u);
  EXPECT_EQ(Plan->Rooms[1]->Paths[0], far);
  for (const auto& room : Plan->Rooms)
    EXPECT_EQ(room->IndexOfPath(dangling), -1);
  ExpectLiveWalls();
}

TEST_F(RebuildTest, RoomsAndUnitsKeepTheirDataAcrossAMovedWall)
{
  TNetPath* b1 = W(0, 0, 100, 0);
  W(100, 0, 200, 0);
  W(200, 0, 200, 100);
  W(200, 100, 100, 100);
  W(100, 100, 0, 100);
  W(0, 100, 0, 0);
  W(100, 0, 100, 100);
  Rebuild(true);
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  Plan->Rooms[0]->Kind = 6; // YATAK ODASI
  Plan->Rooms[0]->Name = QStringLiteral("YATAK ODASI");
  Plan->Rooms[0]->LabelOffsetX = 5;
  Plan->Rooms[1]->Kind = 23; // DÜKKAN
  Plan->Rooms[1]->Name = QStringLiteral("DÜKKAN");
  Plan->Units[0]->UnitNumberText = QStringLiteral("3");
  Plan->HitUnit = Plan->Units[0].get();
  // The inner wall moves to x = 120: its nodes move.
  for (const auto& n : Plan->Nodes)
    if (n->X == 100)
      n->X = 120;
  Rebuild(true);
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  EXPECT_EQ(Plan->Rooms[0]->Paths[0], b1);
  EXPECT_EQ(Plan->Rooms[0]->Kind, 6);
  EXPECT_EQ(Plan->Rooms[0]->Name, QStringLiteral("YATAK ODASI"));
  EXPECT_EQ(Plan->Rooms[0]->LabelOffsetX, 5);
  EXPECT_EQ(Plan->Rooms[1]->Kind, 23);
  ASSERT_EQ(Plan->Units.size(), 2u);
  EXPECT_EQ(Plan->Units[0]->UnitNumberText, QStringLiteral("3"));
  EXPECT_EQ(Plan->Units[0]->UnitKind, ukFlat);
  EXPECT_EQ(Plan->Units[1]->UnitKind, ukShop);
  EXPECT_EQ(Plan->HitUnit, Plan->Units[0].get());
  EXPECT_NEAR(Plan->Rooms[0]->GetArea(), 116 * 96 * 0.0025, 1e-9);
}

TEST_F(RebuildTest, ARoomWhoseFirstWallChangedKeepsItsDataByItsNodeMean)
{
  TNetPath* bottom = W(0, 0, 100, 0);
  W(100, 0, 100, 50);
  W(100, 50, 0, 50);
  W(0, 50, 0, 0);
  Rebuild();
  Plan->Rooms[0]->Kind = 5;
  Plan->Rooms[0]->Name = QStringLiteral("MUTFAK");
  Plan->HitOutline = Plan->Outlines[0].get();
  // The bottom wall gives way to two walls round a new lower-left corner:
  // the room's first wall is a new one, its node mean (30, 5.7) lies in the old room.
  W(0, 0, -20, -20);
  W(-20, -20, 50, -20);
  W(50, -20, 100, 0);
  Plan->FreeWall(bottom);
  Rebuild();
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  EXPECT_NE(Plan->Rooms[0]->Paths[0], Plan->Paths[0].get());
  EXPECT_EQ(Plan->Rooms[0]->Kind, 5);
  EXPECT_EQ(Plan->Rooms[0]->Name, QStringLiteral("MUTFAK"));
  EXPECT_EQ(Plan->HitOutline, nullptr); // its outline has no successor
  EXPECT_EQ(Net.Removed, (std::vector<const TNetPath*>{bottom}));
  ExpectLiveWalls();
}

TEST_F(RebuildTest, ZeroLengthWallsAndWallsOnOneNodeLeaveBeforeTracing)
{
  W(0, 0, 100, 0);
  W(100, 0, 100, 50);
  TNetPath* top = W(100, 50, 0, 50);
  W(0, 50, 0, 0);
  // A zero-length wall at (100, 50) to a twin node; the top wall hangs on the twin.
  TNetPoint* twin = Plan->AddNode(DoublePoint(100.01, 50));
  TNetPath* zero = Plan->AddPath(Node(100, 50), twin, 0);
  top->StartNode = twin;
  TNetPoint* lone = Node(50, 25);
  Plan->Paths.push_back(std::make_unique<TNetPath>(lone, lone, 0, Plan.get()));
  Plan->Rooms.push_back(std::make_unique<TNetRegion>(Plan.get()));
  Plan->Rooms.back()->Paths = {zero, top};
  const size_t nodes = Plan->Nodes.size();
  Rebuild();
  EXPECT_EQ(Plan->Paths.size(), 4u);
  EXPECT_EQ(Plan->Nodes.size(), nodes - 2);
  EXPECT_EQ(top->StartNode, Node(100, 50));
  EXPECT_EQ(Net.Removed.size(), 2u); // the network hears of both
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  EXPECT_EQ(Plan->Rooms[0]->Paths.size(), 4u);
}

TEST_F(RebuildTest, BadGeometryNeverHangsOrCrashes)
{
  struct Case {
    const char* Name;
    std::vector<std::array<double, 4>> Walls;
  };
  const double big = 1e12;
  const Case cases[] = {
      {"nodes within 0.02", {{0, 0, 100, 0}, {100.01, 0, 100, 50}, {100, 50.01, 0, 50}, {0, 50, 0.01, 0}}},
      {"crossing without a node", {{0, 0, 100, 100}, {0, 100, 100, 0}, {0, 0, 0, 100}, {100, 0, 100, 100}}},
      {"overlapping walls", {{0, 0, 100, 0}, {50, 0, 150, 0}, {150, 0, 150, 50}, {150, 50, 0, 50}, {0, 50, 0, 0}}},
      {"huge coordinates", {{-big, -big, big, -big}, {big, -big, big, big}, {big, big, -big, big}, {-big, big, -big, -big}}},
      {"tiny walls", {{0, 0, 1e-6, 0}, {1e-6, 0, 1e-6, 1e-6}, {1e-6, 1e-6, 0, 1e-6}, {0, 1e-6, 0, 0}}},
      {"a pinched boundary", {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 200, 100}, {200, 100, 200, 200},
                              {200, 200, 100, 200}, {100, 200, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Plan = std::make_unique<TNet>(nullptr, nullptr, 1);
    Plan->Proje = &Project;
    Plan->Engine = &Bench.Engine;
    for (const auto& w : c.Walls)
      Plan->AddPath(Plan->AddNode(DoublePoint(w[0], w[1])), Plan->AddNode(DoublePoint(w[2], w[3])), 0);
    // Nodes at one place are separate objects: join the exact ones.
    for (const auto& w : Plan->Paths)
      for (const auto& n : Plan->Nodes) {
        if (n->X == w->StartNode->X && n->Y == w->StartNode->Y)
          w->StartNode = n.get();
        if (n->X == w->EndNode->X && n->Y == w->EndNode->Y)
          w->EndNode = n.get();
      }
    Plan->DeleteOrphanNodes();
    Rebuild(true);
    Rebuild(true);
    ExpectLiveWalls();
  }
}

TEST_F(RebuildTest, RandomWallGraphsAlwaysEndWithLiveWallsOnly)
{
  std::mt19937 random(31);
  std::uniform_int_distribution<int> coord(0, 6);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Without an engine: no screen regions, the graph work alone.
    Plan = std::make_unique<TNet>(nullptr, nullptr, 1);
    Plan->Proje = &Project;
    const int walls = 3 + round % 12;
    for (int i = 0; i < walls; ++i) {
      const double x1 = coord(random) * 50, y1 = coord(random) * 50;
      const double x2 = coord(random) * 50, y2 = coord(random) * 50;
      TNetPath* w = W(x1, y1, x2, y2);
      if (round % 5 == 0 && i % 4 == 0)
        w->WallType = wtOpen;
    }
    Rebuild(true);
    ExpectLiveWalls();
    // Drop a wall and rebuild again.
    if (!Plan->Paths.empty()) {
      Plan->FreeWall(Plan->Paths[static_cast<size_t>(round) % Plan->Paths.size()].get());
      Plan->DeleteOrphanNodes();
      Rebuild(true);
      ExpectLiveWalls();
    }
  }
}

} // namespace
