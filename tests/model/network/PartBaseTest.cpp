// The part base: plan and wall binding, placement against a wall, rooms and
// doors, label points and the readable text angle.
#include <gtest/gtest.h>

#include <numbers>

#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/plan/TNetDoor.h"
#include "NetworkFakes.h"

namespace {
/// The plan of the fixture: a 40 x 30 room (kind 1) inside four walls.
struct PartFixture : NetworkFixture {
  TNetPath* Bottom = Plan->Wall(0, 0, 40, 0);
  TNetPath* Right = Plan->Wall(40, 0, 40, 30);
  TNetPath* Top = Plan->Wall(40, 30, 0, 30);
  TNetPath* Left = Plan->Wall(0, 30, 0, 0);
  TNetRegion* Room = Plan->Room(1, TDoubleRect{0, 0, 40, 30}, {Bottom, Right, Top, Left});

  /// A filter on a new segment from (X1, Y1) to (X2, Y2) at elevation Z.
  TPipePart* Fitting(double X1, double Y1, double X2, double Y2, double Z = 10)
  {
    TPipePath* p = Segment({X1, Y1, Z}, {X2, Y2, Z});
    return Net->AddPart(std::make_unique<TFiltre>(Net.get(), p));
  }
  /// A door of Width whose start lies Position along Wall.
  void Door(TNetPath* Wall, double Position, double Width)
  {
    TNetDoor* d = Wall->AddOpening(false, Width);
    ASSERT_NE(d, nullptr);
    d->Position = Position;
    d->UpdateGeometry(Wall->StartPoint(), Wall->EndPoint(), Wall);
  }
};
} // namespace

TEST_F(PartFixture, NewPartBindsToThePlanOfItsElevationAndTheNearestWall)
{
  TPipePart* p = Fitting(10, 5, 20, 5);
  EXPECT_EQ(p->Net, Plan.get());
  EXPECT_EQ(p->Wall, Bottom);
  EXPECT_EQ(p->WallOffset, -100.0);
  EXPECT_EQ(p->StartKnot, Net->Paths[0]->Knot1);
  EXPECT_EQ(p->EndKnot, Net->Paths[0]->Knot2);
  ASSERT_EQ(p->Labels.size(), 1u);
  EXPECT_EQ(Net->Captions.back(), p->Labels[0].get());
  EXPECT_TRUE(p->Labels[0]->IsOwnerAlive());

  // Above every storey band: no plan, no wall, open area, no room.
  TPipePart* high = Fitting(10, 5, 20, 5, 500);
  EXPECT_EQ(high->Net, nullptr);
  EXPECT_EQ(high->Wall, nullptr);
  EXPECT_TRUE(high->IsInOpenArea());
  EXPECT_EQ(high->GetRoom(), nullptr);
}

TEST_F(PartFixture, PlaceAgainstWallTakesTheNearerFaceAndTheRunDirection)
{
  // The bottom wall's faces lie 2 units either side of y = 0.
  struct {
    const char* Name;
    double X1, Y1, X2, Y2;
    int Direction;
    double Distance;
    uint8_t Side;
    double Offset;
  } cases[] = {
      {"along the run", 10, 5, 20, 5, 1, 6, 1, 26},
      {"beyond the shortened face", 10, 5, 20, 5, 1, 20, 1, 16},
      {"run toward the first point", 20, 5, 30, 5, -1, 6, 1, 14},
      {"below the wall", 10, -5, 20, -5, 1, 6, 0, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePart* p = Fitting(c.X1, c.Y1, c.X2, c.Y2);
    p->Path->Direction = c.Direction;
    p->StartKnot = p->Path->GetStartKnot();
    p->EndKnot = p->Path->GetEndKnot();
    p->Wall = Bottom;
    p->PlaceAgainstWall(c.Distance);
    EXPECT_EQ(p->WallSide, c.Side);
    EXPECT_NEAR(p->WallOffset, c.Offset, 1e-6);
  }
}

TEST_F(PartFixture, InOrNearARoomByPositionDoorsAndLengthScale)
{
  Door(Bottom, 30, 8);  // door middle at (34, 0)
  TPipePart* inside = Fitting(10, 5, 20, 5);
  inside->Position = DoublePoint(20, 5);
  EXPECT_TRUE(inside->IsInOrNearRoom(Room));

  // Outside every room on the bottom wall, 14 units from the door's middle:
  // 0.7 m at scale 50 is near, 7 m at scale 500 is not.
  TPipePart* outside = Fitting(10, -5, 20, -5);
  outside->Position = DoublePoint(20, -6);
  outside->Wall = Bottom;
  EXPECT_TRUE(outside->IsInOrNearRoom(Room));
  Project.Scale = 500;
  EXPECT_FALSE(outside->IsInOrNearRoom(Room));
  Project.Scale = 50;

  // In a room of its own: near only when a door wall of the room is its own too.
  TNetRegion* hall = Plan->Room(2, TDoubleRect{-20, -20, 60, -1}, {Bottom});
  EXPECT_TRUE(outside->IsInOrNearRoom(Room));
  hall->Paths = {Left};
  EXPECT_FALSE(outside->IsInOrNearRoom(Room));
  EXPECT_EQ(outside->GetRoom(), hall);
  EXPECT_FALSE(outside->IsInOpenArea());
}

TEST_F(PartFixture, LabelPointsAndTheSideLabelPoint)
{
  TPipePart* fitting = Fitting(10, 5, 20, 5);
  TPipePart* p = Net->AddPart(std::make_unique<THatLabel>(Net.get(), fitting->Path));
  p->StartKnot->Z = 12;
  p->Position = DoublePoint3D(15, 5, 0);
  TDoublePoint at = DoublePoint3D(1, 2, 3);
  p->GetLabelPoint(0, 0, at);
  EXPECT_EQ(at, DoublePoint3D(15, 5, 12));
  at = DoublePoint3D(1, 2, 3);
  p->GetLabelPoint(1, 0, at);
  EXPECT_EQ(at, DoublePoint3D(1, 2, 12));

  // Start left of the end: the segment offset by +2 (to its left), then 4
  // back from the end.
  p->StartKnot->Z = 10;
  fitting->GetSideLabelPoint(at);
  ExpectNear(at, 16, 7);
  EXPECT_EQ(at.Z, 10);
  // The label of a small fitting sits there.
  ExpectNear(fitting->Labels[0]->GetAnchor(), 16, 7);
  // Start right of the end: offset by -2, which is to the same side here.
  TPipePart* back = Fitting(20, 5, 10, 5);
  back->GetSideLabelPoint(at);
  ExpectNear(at, 14, 7);
}

TEST_F(PartFixture, RebindToAPlanWithTooFewWallsClearsTheWall)
{
  TPipePart* p = Fitting(10, 25, 20, 25);
  p->Wall = Left;
  FakeNetPlan small;
  small.Wall(0, 0, 10, 0);
  Net->RebindParts(Plan.get(), &small);
  EXPECT_EQ(p->Net, &small);
  EXPECT_EQ(p->Wall, nullptr);
  FakeNetPlan same;
  for (int i = 0; i < 4; ++i)
    same.Wall(i, 0, i, 10);
  Net->RebindParts(&small, &same);
  EXPECT_EQ(p->Wall, nullptr);
  p->Net = Plan.get();
  p->Wall = Top;
  Net->RebindParts(Plan.get(), &same);
  EXPECT_EQ(p->Wall, same.Paths[2].get());
  Net->DetachPartsFromNet(&same);
  EXPECT_EQ(p->Net, nullptr);
  EXPECT_EQ(p->Wall, nullptr);
}

TEST(IsoText, AnglesAreBroughtIntoTheReadableRange)
{
  const double pi = std::numbers::pi;
  struct {
    double In, Out;
  } cases[] = {{0.5, 0.5}, {pi, 0}, {-pi + 0.0005, 0}, {pi + 0.5, 0.5}, {pi / 2 + 0.5, 3 * pi / 2 + 0.5},
               {pi / 2, pi / 2}, {-0.5, -0.5}, {1.5 * pi + 0.1, 1.5 * pi + 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_NEAR(ReadableTextAngle(c.In), c.Out, 1e-12);
  }
}

TEST_F(PartFixture, CreateCloneClearAndDestroyCyclesWithPartsAndCaptions)
{
  for (int round = 0; round < 3; ++round) {
    Net->Clear();
    TPipePart* f = Fitting(10, 5, 20, 5);
    TPipePath* p = f->Path;
    Net->AddPart(std::make_unique<TVane>(Net.get(), p, 1));
    Net->AddPart(std::make_unique<TCounter>(Net.get(), p, 2, false));
    Net->AddPart(std::make_unique<TRegulatorX>(Net.get(), p));
    Net->AddPart(std::make_unique<TSBox>(Net.get(), 1, Net->RootKnot));
    Net->SelectionKind = pskPart;
    Net->SelectionIndex = 4;
    EXPECT_EQ(Net->Captions.size(), 2u + 1 + 1 + 1 + 1 + 2);
    auto copy = Net->Clone();
    auto* net2 = static_cast<TPipe*>(copy.get());
    // Regulators are not copied with the network.
    EXPECT_EQ(net2->Parts.size(), 4u);
    EXPECT_NE(net2->ServiceBoxPart, nullptr);
    Net->DeletePart(Net->ServiceBoxPart);
    EXPECT_EQ(Net->ServiceBoxPart, nullptr);
    EXPECT_EQ(Net->SelectionIndex, -1);
    p->EndFitting = Net->Parts[0].get();
    p->Counter = Net->Parts[2].get();
    Net->DeletePart(Net->Parts[2].get());
    EXPECT_EQ(p->Counter, nullptr);
    EXPECT_EQ(p->EndFitting, Net->Parts[0].get());
    Net->DeletePath(p);
    EXPECT_TRUE(Net->Parts.empty());
    EXPECT_TRUE(Net->Captions.empty());
  }
}

TEST_F(PartFixture, ConstructorEffectsOfMetersRegulatorsAndValves)
{
  TPipePath* level = Segment({10, 5, 10}, {20, 5, 10});
  level->DiameterIndex = 5;
  TVane v(Net.get(), level, 0);
  EXPECT_EQ(v.DN, 5);
  EXPECT_DOUBLE_EQ(v.Size, 2.0);
  EXPECT_DOUBLE_EQ(v.Height, 1.8);
  // The symbol size is 100 mm in drawing units: 2.0 at scale 50, 0.5 at 200.
  Project.Scale = 200;
  EXPECT_DOUBLE_EQ(TVane(Net.get(), level, 1).Size, 0.5);
  Project.Scale = 50;
  TCounter m(Net.get(), level, 0, false);
  ASSERT_NE(m.OutputKnot, nullptr);
  EXPECT_TRUE(m.OutputKnot->Fixed);
  EXPECT_EQ(m.OutputKnot->Position(), DoublePoint3D(17, 5, 10));
  EXPECT_EQ(m.GetSizeName(), QStringLiteral("G4"));
  TRegulatorX r(Net.get(), level);
  ASSERT_NE(r.OutputKnot, nullptr);
  EXPECT_NEAR(r.OutputKnot->X, 29, 1e-9);
  TPipePath* down = Segment({30, 5, 50}, {30, 5, 20});
  TRegulatorX rd(Net.get(), down);
  EXPECT_EQ(rd.OutputKnot->Position(), DoublePoint3D(30, 5, 11));
  EXPECT_EQ(Net->FindCounterByOutKnot(m.OutputKnot), nullptr);  // not in the list
}
