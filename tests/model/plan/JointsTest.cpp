// Free walls, automatic offsets, face and outer-line joints and snap points.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using JointsTest = PlanFixture;

TEST_F(JointsTest, DeadEndsAndTheChainsLeadingOnlyToThemAreFree)
{
  // A triangle n0 n1 n2 with a chain n2 - n3 - n4 hanging off it, and a lone wall.
  TNetPoint* n[6];
  const double xy[6][2] = {{0, 0}, {100, 0}, {50, 80}, {50, 150}, {50, 220}, {300, 0}};
  for (int i = 0; i < 6; ++i)
    n[i] = Plan->AddNode(DoublePoint(xy[i][0], xy[i][1]));
  TNetPath* a = Plan->AddPath(n[0], n[1], 0);
  TNetPath* b = Plan->AddPath(n[1], n[2], 0);
  TNetPath* c = Plan->AddPath(n[2], n[0], 0);
  TNetPath* d = Plan->AddPath(n[2], n[3], 0);
  TNetPath* e = Plan->AddPath(n[4], n[3], 0);
  TNetPath* lone = Plan->AddPath(n[1], n[5], 0);
  d->Free = 0;
  a->Free = 1;
  std::vector<TNetPath*> all{a, b, c, d, e, lone};
  EXPECT_EQ(Plan->MarkFreeWalls(all), 0);
  for (TNetPath* w : {a, b, c})
    EXPECT_EQ(w->Free, 0);
  for (TNetPath* w : {d, e, lone})
    EXPECT_EQ(w->Free, 1);
  // Over a part of the walls only: the triangle's two walls are a dead chain.
  EXPECT_EQ(Plan->MarkFreeWalls({a, b}), 0);
  EXPECT_EQ(a->Free, 1);
  EXPECT_EQ(b->Free, 1);
  EXPECT_EQ(c->Free, 0); // not in the list: untouched
}

TEST_F(JointsTest, SnapPointsAreUniqueFiniteAndNeverInsideTheWalls)
{
  Wall(0, 0, 100, 0);
  Plan->Refresh(); // the walls' region: y from -2 to 2 (pixels -4 to 4)
  Plan->SnapPoints.clear();
  Plan->AddSnapPoint(DoublePoint(10, 10));
  Plan->AddSnapPoint(DoublePoint(10.01, 9.99)); // within 0.02
  Plan->AddSnapPoint(DoublePoint(50, 0));       // inside the wall
  Plan->AddSnapPoint(DoublePoint(NAN, 3));
  Plan->AddSnapPoint(DoublePoint(3, INFINITY));
  Plan->AddSnapPoint(DoublePoint(10.03, 10));
  ASSERT_EQ(Plan->SnapPoints.size(), 2u);
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(10.019, 10.019)));
  EXPECT_FALSE(Plan->HasSnapPoint(DoublePoint(50, 0)));
}

TEST_F(JointsTest, AnLCornerIsMitredOnBothSidesAndGivesFourCornerPoints)
{
  TNetPoint* o = Node(0, 0);
  TNetPath* a = Plan->AddPath(o, Node(100, 0), 0);
  TNetPath* b = Plan->AddPath(o, Node(0, 50), 0);
  Plan->Refresh();
  // Inside the corner face B of a meets face A of b; outside the other two.
  ExpectPoint(a->JoinedBStart, 2, 2);
  ExpectPoint(b->JoinedAStart, 2, 2);
  ExpectPoint(b->JoinedBStart, -2, -2);
  ExpectPoint(a->JoinedAStart, -2, -2);
  // The far ends are free and pass their nodes by half the thickness.
  EXPECT_EQ(a->EndFree, 1);
  EXPECT_EQ(b->EndFree, 1);
  EXPECT_EQ(a->StartFree, 0);
  ExpectPoint(a->JoinedAEnd, 102, -2);
  ExpectPoint(a->FaceBEnd, 102, 2);
  ExpectPoint(b->JoinedBEnd, -2, 52);
  // Outer lines meet 1 beyond the faces; each wall adds the feet across itself.
  ExpectPoint(a->OuterBStart, 3, 3);
  ExpectPoint(a->OuterAStart, -3, -3);
  ASSERT_EQ(Plan->SnapPoints.size(), 4u);
  ExpectPoint(Plan->SnapPoints[0], 3, 3);
  ExpectPoint(Plan->SnapPoints[1], -3, -3);
  ExpectPoint(Plan->SnapPoints[2], -3, 3);
  ExpectPoint(Plan->SnapPoints[3], 3, -3);
  // A second refresh starts again from the axes: nothing accumulates.
  Plan->Refresh();
  ExpectPoint(a->JoinedBStart, 2, 2);
  EXPECT_EQ(Plan->SnapPoints.size(), 4u);
  for (const TDoublePoint& p : Plan->SnapPoints)
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
}

TEST_F(JointsTest, ATeeMitresTwoSectorsAndStepsAcrossTheStraightSide)
{
  TNetPoint* o = Node(0, 0);
  TNetPath* left = Plan->AddPath(Node(-100, 0), o, 0);
  TNetPath* right = Plan->AddPath(o, Node(100, 0), 0);
  TNetPath* up = Plan->AddPath(o, Node(0, 50), 0);
  Plan->Refresh();
  ExpectPoint(right->JoinedBStart, 2, 2);
  ExpectPoint(up->JoinedAStart, 2, 2);
  ExpectPoint(up->JoinedBStart, -2, 2);
  ExpectPoint(left->JoinedBEnd, -2, 2);
  // Below, the two collinear faces are parallel: step points link them.
  EXPECT_EQ(left->StepPresent, (std::array<uint8_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(right->StepPresent, (std::array<uint8_t, 4>{1, 0, 0, 0}));
  ExpectPoint(left->StepPoints[1], 0, -2);
  ExpectPoint(right->StepPoints[0], 0, -2);
  ExpectPoint(left->JoinedAEnd, 0, -2);
}

TEST_F(JointsTest, UnequalWallsInOneLineAreSteppedNotIntersected)
{
  TNetPoint* o = Node(0, 0);
  TNetPath* thick = Plan->AddPath(Node(-100, 0), o, 0);
  thick->OwnThickness = 8;
  TNetPath* thin = Plan->AddPath(o, Node(100, 0), 0);
  Plan->Refresh();
  // Above: thin face B (y 2) and thick face B (y 4); below: y -2 and y -4.
  ExpectPoint(thin->StepPoints[2], 0, 4);
  ExpectPoint(thick->StepPoints[3], 0, 2);
  ExpectPoint(thick->StepPoints[1], 0, -2);
  ExpectPoint(thin->StepPoints[0], 0, -4);
  EXPECT_EQ(thin->StepPresent, (std::array<uint8_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(thick->StepPresent, (std::array<uint8_t, 4>{0, 1, 0, 1}));
  ExpectPoint(thin->JoinedBStart, 0, 2);
  ExpectPoint(thick->JoinedBEnd, 0, 4);
}

TEST_F(JointsTest, ACrossMitresAllFourSectors)
{
  TNetPoint* o = Node(0, 0);
  TNetPath* e = Plan->AddPath(o, Node(100, 0), 0);
  TNetPath* n = Plan->AddPath(o, Node(0, 100), 0);
  TNetPath* w = Plan->AddPath(o, Node(-100, 0), 0);
  TNetPath* s = Plan->AddPath(o, Node(0, -100), 0);
  Plan->Refresh();
  ExpectPoint(e->JoinedBStart, 2, 2);
  ExpectPoint(n->JoinedBStart, -2, 2);
  ExpectPoint(w->JoinedBStart, -2, -2);
  ExpectPoint(s->JoinedBStart, 2, -2);
  ExpectPoint(e->JoinedAStart, 2, -2);
  for (TNetPath* x : {e, n, w, s})
    EXPECT_EQ(x->StepPresent, (std::array<uint8_t, 4>{}));
}

TEST_F(JointsTest, GlassAndBalconyWallsJoinOnlyAmongThemselvesAndZeroLengthWallsTakeNoPart)
{
  {
    SCOPED_TRACE("glass on a normal wall");
    TNetPoint* o = Node(0, 0);
    TNetPath* a = Plan->AddPath(o, Node(100, 0), 0);
    TNetPath* g = Plan->AddPath(o, Node(0, 50), 0);
    g->WallType = wtGlass;
    Plan->Refresh();
    EXPECT_EQ(a->StartFree, 1); // alone at the node once the glass is left out
    ExpectPoint(g->JoinedAStart, g->FaceAStart.X, g->FaceAStart.Y);
    ExpectPoint(g->JoinedBStart, g->FaceBStart.X, g->FaceBStart.Y);
  }
  Plan = std::make_unique<TNet>(nullptr, nullptr, 1);
  Plan->Proje = &Project;
  Plan->Engine = &Bench.Engine;
  {
    SCOPED_TRACE("two glass partitions and a zero-length wall");
    TNetPoint* o = Node(0, 0);
    TNetPath* a = Plan->AddPath(o, Node(100, 0), 0);
    TNetPath* b = Plan->AddPath(o, Node(0, 50), 0);
    a->WallType = wtGlass;
    b->WallType = wtGlass;
    TNetPath* z = Plan->AddPath(o, Plan->AddNode(DoublePoint(0.01, 0)), 0);
    Plan->Refresh();
    ExpectPoint(a->JoinedBStart, 2, 2);
    ExpectPoint(b->JoinedAStart, 2, 2);
    EXPECT_EQ(z->StartFree + z->EndFree, 0);
  }
}

TEST_F(JointsTest, OffsetsKeepTheFaceTowardsTheFlatWhereADefaultWallWouldPutIt)
{
  // A flat 0..100 x 0..50 whose bottom wall is 8 thick (interior default 4).
  TNetRegion* flat = Region({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, rcUnit, 1);
  flat->UnitKind = ukFlat;
  TNetPath* bottom = flat->Paths[0];
  bottom->OwnThickness = 8;
  Plan->Refresh();
  Plan->Refresh(); // the offsets read the unit's outline of the first pass
  EXPECT_DOUBLE_EQ(bottom->AutoOffset, -2.0);
  EXPECT_NEAR(bottom->FaceBStart.Y, 2.0, 1e-9); // the inner face stays at 2
  EXPECT_NEAR(bottom->FaceAStart.Y, -6.0, 1e-9);
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(flat->Paths[i]->AutoOffset, 0.0);

  // With a common area on the other side the flat still decides; with two
  // flats nobody does.
  TNetRegion* below = Region({{0, 0}, {0, -50}, {100, -50}, {100, 0}}, rcUnit, 0);
  below->UnitKind = ukCommon;
  Plan->UpdateWallOffsets();
  EXPECT_DOUBLE_EQ(bottom->AutoOffset, -2.0);
  below->UnitKind = ukFlat;
  Plan->UpdateWallOffsets();
  EXPECT_EQ(bottom->AutoOffset, 0.0);
}

TEST_F(JointsTest, TheRoomSideOffsetMovesAThickWallAwayFromTheRoom)
{
  // A flat 0..100 x 0..50 with interior walls 4 thick: half of what a wall
  // is thicker, away from the flat; a thinner wall comes towards it.
  TNetRegion* flat = Region({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, rcUnit, 1);
  Plan->InteriorThickness = 4;
  Plan->Refresh();
  const struct {
    const char* Name;
    size_t Wall;
    double Thickness, Offset;
  } cases[] = {
      {"bottom: the flat on +Y", 0, 8, -2},  {"right: the flat on -X", 1, 8, 2},
      {"top: the flat on -Y", 2, 8, 2},      {"left: the flat on +X", 3, 10, -3},
      {"a thin bottom wall", 0, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = flat->Paths[c.Wall];
    w->OwnThickness = c.Thickness;
    EXPECT_DOUBLE_EQ(Plan->RoomSideOffset(*w, *flat), c.Offset);
  }
}

TEST_F(JointsTest, ADiagonalWallAtFortyFiveDegreesGetsNoOffset)
{
  TNetRegion* flat = Region({{0, 0}, {100, 100}, {0, 100}}, rcUnit, 1);
  flat->UnitKind = ukFlat;
  flat->Paths[0]->OwnThickness = 8;
  Plan->Refresh();
  Plan->Refresh();
  EXPECT_EQ(flat->Paths[0]->AutoOffset, 0.0);
}

} // namespace
