// Region geometry and quantities on hand-built rooms: outlines, point tests,
// label points, inclusion, neighbours, areas, volumes, usable and built
// areas, duplex sums, the network's parts in a room.
//
// Walls are 4 thick; the fake project's length scale is 50, so one square
// drawing unit is 0.0025 m2 and one drawing unit of height 0.05 m.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetRegion.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// Four rooms 100 x 100 on a 2 x 2 grid (inner faces 96 x 96, 23.04 m2
/// each) and the unit around them (inner faces 196 x 196, 96.04 m2); the
/// storey is 100 units high (23.04 m2 x 5 m = 115.2 m3 per room).
struct GridTest : PlanFixture {
  TNetRegion* R00 = nullptr; // lower left
  TNetRegion* R10 = nullptr; // lower right
  TNetRegion* R01 = nullptr; // upper left
  TNetRegion* R11 = nullptr; // upper right
  TNetRegion* Unit = nullptr;
  FakePlanNetwork Net;
  GridTest()
  {
    Project.Net = &Net;
    Unit = Region({{0, 0}, {100, 0}, {200, 0}, {200, 100}, {200, 200}, {100, 200}, {0, 200}, {0, 100}}, rcUnit, 1);
    R00 = Region({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    R10 = Region({{100, 0}, {200, 0}, {200, 100}, {100, 100}});
    R01 = Region({{0, 100}, {100, 100}, {100, 200}, {0, 200}});
    R11 = Region({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    Plan->SetElevations(100, 0);
    Plan->Refresh();
  }
  TNetPath* Between(TNetRegion* A, TNetRegion* B) { return A->FindSharedPath(B); }
};

TEST_F(GridTest, AreasAndVolumesOfRoomsAndTheUnit)
{
  EXPECT_NEAR(R00->GetArea(), 23.04, 1e-9);
  EXPECT_NEAR(R11->GetArea(), 23.04, 1e-9);
  EXPECT_NEAR(Unit->GetArea(), 96.04, 1e-9);
  EXPECT_NEAR(R00->GetVolume(false, nullptr), 115.2, 1e-9);
  EXPECT_NEAR(R00->GetVolume(true, nullptr), 115.2, 1e-9); // nothing joined
}

TEST_F(GridTest, OpenWallsJoinEachRoomOnceEvenRoundARing)
{
  for (auto [a, b] : {std::pair{R00, R10}, std::pair{R10, R11}, std::pair{R11, R01}, std::pair{R01, R00}})
    Between(a, b)->WallType = wtOpen;
  Plan->Refresh();
  EXPECT_NEAR(R00->GetVolume(true, nullptr), 4 * 115.2, 1e-9);
  EXPECT_NEAR(R11->GetVolume(true, nullptr), 4 * 115.2, 1e-9);
  EXPECT_NEAR(R00->GetVolume(false, nullptr), 115.2, 1e-9);
}

TEST_F(GridTest, LowerUpperVents)
{
  // An inner one adds the neighbour's own volume.
  TNetPath* inner = Between(R00, R10);
  inner->VentPresent = 1;
  inner->VentLowerUpper = 1;
  bool open = false;
  EXPECT_NEAR(R00->GetVolume(true, nullptr, &open), 2 * 115.2, 1e-9);
  EXPECT_FALSE(open);
  // One in an exterior wall opens the room to the outside air.
  TNetPath* outer = R00->Paths[0];
  ASSERT_TRUE(outer->Exterior);
  outer->VentPresent = 1;
  outer->VentLowerUpper = 1;
  EXPECT_EQ(R00->GetVolume(true, nullptr, &open), 100000);
  EXPECT_TRUE(open);
  open = false;
  EXPECT_NEAR(R00->GetVolume(false, nullptr, &open), 115.2, 1e-9);
  EXPECT_FALSE(open);
  // Through an open wall the neighbour's open air is reported too.
  Between(R01, R00)->WallType = wtOpen;
  EXPECT_GE(R01->GetVolume(true, nullptr, &open), 100000);
  EXPECT_TRUE(open);
}

TEST_F(GridTest, UsableBuiltAndDuplexAreas)
{
  R00->Kind = rkBoilerRoom;   // not usable
  R10->Kind = rkLightWell;    // not usable
  R01->Kind = rkRoom;
  R11->Kind = rkSideBuilding; // not built
  EXPECT_EQ(R00->GetNetArea(), 0);
  EXPECT_NEAR(R01->GetNetArea(), 23.04, 1e-9);
  EXPECT_NEAR(R11->GetNetArea(), 0, 1e-9);
  EXPECT_NEAR(Unit->GetNetArea(), 96.04 - 23.04 - 23.04 - 23.04, 1e-9);
  EXPECT_EQ(R11->GetBuiltArea(), 0);
  EXPECT_NEAR(R00->GetBuiltArea(), 23.04, 1e-9);
  EXPECT_NEAR(Unit->GetBuiltArea(), 96.04 - 23.04, 1e-9);

  // A landing is usable only in a detached house.
  R01->Kind = rkLanding;
  EXPECT_EQ(R01->GetNetArea(), 0);
  Project.Detached = true;
  EXPECT_NEAR(R01->GetNetArea(), 23.04, 1e-9);

  // Duplex sums: the last pairing that holds the region.
  Project.Pairings = {{R00, R01}, {R00, R10, R11}};
  EXPECT_NEAR(R00->GetDublexArea(), 3 * 23.04, 1e-9);
  EXPECT_NEAR(R01->GetDublexArea(), 2 * 23.04, 1e-9);
  EXPECT_NEAR(R10->GetDublexVolume(), 3 * 115.2, 1e-9);
  EXPECT_NEAR(R10->GetDublexBuiltArea(), 2 * 23.04, 1e-9);
  EXPECT_NEAR(Unit->GetDublexNetArea(), Unit->GetNetArea(), 1e-9);
}

TEST_F(GridTest, NeighboursInTheFourDirections)
{
  EXPECT_EQ(R00->GetNeighbourXPlus(), R10);
  EXPECT_EQ(R00->GetNeighbourYPlus(), R01);
  EXPECT_EQ(R00->GetNeighbourXMinus(), nullptr);
  EXPECT_EQ(R00->GetNeighbourYMinus(), nullptr);
  EXPECT_EQ(R11->GetNeighbourXMinus(), R01);
  EXPECT_EQ(R11->GetNeighbourYMinus(), R10);
  TNetRegion loose(nullptr);
  EXPECT_EQ(loose.GetNeighbourXPlus(), nullptr);
}

TEST_F(GridTest, PointsRoomsAndInclusion)
{
  EXPECT_EQ(Plan->GetRoomAt(DoublePoint(150, 50)), R10);
  EXPECT_EQ(Plan->GetRoomAt(DoublePoint(100, 50)), nullptr); // inside the wall
  EXPECT_EQ(Plan->GetRoomAt(DoublePoint(300, 50)), nullptr);
  const std::vector<IPlanRegion*> units = Plan->PlanUnits();
  EXPECT_EQ(Plan->GetRegionAt(DoublePoint(150, 50), &units), Unit);
  EXPECT_EQ(Plan->GetRegionAt(DoublePoint(150, 150), nullptr), R11);
  EXPECT_TRUE(R00->IsInside(Unit));
  EXPECT_FALSE(Unit->IsInside(R00));
  EXPECT_FALSE(R00->IsInside(R10));
  std::vector<TNetRegion*> inside;
  Unit->CollectRoomsInside(inside);
  EXPECT_EQ(inside, (std::vector<TNetRegion*>{R00, R10, R01, R11}));
  EXPECT_TRUE(R00->TouchesSegment(DoublePoint(50, 50), DoublePoint(60, 60)));
  EXPECT_TRUE(R00->TouchesSegment(DoublePoint(150, 50), DoublePoint(50, 50)));
  EXPECT_FALSE(R00->TouchesSegment(DoublePoint(150, 50), DoublePoint(160, 50)));
  // Bounds are those of the room-side faces.
  const TDoubleRect b = R10->GetBoundsRect();
  EXPECT_NEAR(b.Left, 102, 1e-9);
  EXPECT_NEAR(b.Right, 198, 1e-9);
  ExpectPoint(R10->GetLabelPoint(), 150, 50);
  // The face across from face A: the room on the wall's face B side.
  TNetPath* w = Between(R00, R10); // drawn upwards along x = 100: face B at x 98
  EXPECT_TRUE(R00->IsInsideFacePath(w));
  EXPECT_TRUE(R10->IsOutsideFacePath(w));
}

TEST_F(GridTest, AppliancesValvesAndPipes)
{
  Net.Appliances = {{DoublePoint(50, 50), 10}, {DoublePoint(20, 20), 5}, {DoublePoint(150, 50), 30}};
  EXPECT_DOUBLE_EQ(R00->GetAppliancePower(), 15);
  // The vent between the two follows the larger room.
  EXPECT_DOUBLE_EQ(Between(R00, R10)->GetVentPower(), 30);
  EXPECT_DOUBLE_EQ(R01->GetAppliancePower(), 0);

  auto valve = [](uint8_t Kind, uint8_t UnitKind, bool Future, int32_t Units, int32_t Flats, int32_t Shops,
                  int32_t Extra) {
    TPlanValve v;
    v.Position = DoublePoint(50, 50);
    v.Kind = Kind;
    v.UnitKind = UnitKind;
    v.Future = Future;
    v.UnitCount = Units;
    v.FlatCount = Flats;
    v.ShopCount = Shops;
    v.AdditionalUnitCount = Extra;
    return v;
  };
  Net.Valves = {valve(pvConsumption, pvuFlat, false, 0, 0, 0, 0),         // 1 flat
                valve(pvConsumption, pvuBasementFlat, true, 0, 0, 0, 0),  // future: nothing
                valve(pvConsumption, pvuMultiFlat, false, 3, 0, 0, 0),    // 3 flats
                valve(pvConsumption, pvuMultiShop, false, 2, 0, 0, 0),    // 2 shops
                valve(pvConsumption, pvuShop2, false, 0, 0, 0, 0),        // 1 shop
                valve(pvDomestic, 0, false, 0, 2, 1, 0),                  // 2 flats, 1 shop
                valve(pvMainShutOff, 0, false, 0, 0, 0, 4),               // 4 shops
                valve(9, 0, false, 9, 9, 9, 9)};                          // nothing
  TPlanValve far = valve(pvConsumption, pvuFlat, false, 0, 0, 0, 0);
  far.Position = DoublePoint(150, 150);
  Net.Valves.push_back(far);
  EXPECT_EQ(R00->CountFlatValves(), 6);
  EXPECT_EQ(R00->CountShopValves(), 8);
  EXPECT_EQ(R11->CountFlatValves(), 1);

  Net.Segments = {{DoublePoint(150, 150), DoublePoint(160, 160), false, nullptr},
                  {DoublePoint(50, 150), DoublePoint(50, 250), true, &Net}};
  EXPECT_TRUE(R11->IsCrossedByPipe());
  EXPECT_TRUE(R01->IsCrossedByPipe());
  EXPECT_FALSE(R00->IsCrossedByPipe());
  // The project's checks ask through the plan's interface.
  EXPECT_TRUE(static_cast<IPlanRegion*>(R11)->HasPipeThrough());
  EXPECT_FALSE(static_cast<IPlanRegion*>(R00)->HasPipeThrough());
  EXPECT_FALSE(R01->FindCrossingPipe().has_value()); // after the meter
  ASSERT_TRUE(R11->FindCrossingPipe().has_value());
}

/// A room 0..100 x 0..50 with a hole 40..60 x 20..30 (the hole's inner faces
/// 16 x 6 = 0.24 m2; the room's 96 x 46 = 11.04 m2).
struct HoleTest : PlanFixture {
  TNetRegion* Room = nullptr;
  TNetRegion* Hole = nullptr;
  HoleTest()
  {
    Room = Region({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, rcRoom, 1);
    Hole = Region({{40, 20}, {60, 20}, {60, 30}, {40, 30}});
    Room->Holes = {Hole};
    Plan->Refresh();
  }
};

TEST_F(HoleTest, AreaSubtractsTheHoleAndPointsInTheHoleOrOnItsWallsAreOutside)
{
  EXPECT_NEAR(Hole->GetArea(), 0.24, 1e-9);
  EXPECT_NEAR(Room->GetArea(), 11.04 - 0.24, 1e-9);
  EXPECT_TRUE(Room->ContainsPoint(10, 10));
  EXPECT_FALSE(Room->ContainsPoint(50, 25)); // in the hole
  EXPECT_FALSE(Room->ContainsPoint(41, 25)); // on the hole's wall
  EXPECT_TRUE(Room->PointInOutline(41, 25)); // holes not excluded
  EXPECT_TRUE(Hole->IsInside(Room));
  // Without holes the walls region does not count.
  Room->Holes.clear();
  EXPECT_TRUE(Room->ContainsPoint(41, 25));
  // A hole nesting that loops still ends.
  Room->Holes = {Hole};
  Hole->Holes = {Room};
  EXPECT_TRUE(Room->ContainsPoint(10, 10));
  EXPECT_FALSE(Room->ContainsPoint(50, 25));
}

TEST_F(PlanFixture, TwoTouchingHolesAreMeasuredTogether)
{
  // Room 0..200 x 0..100 (196 x 96 = 47.04 m2); holes 40..80 and 80..120 x
  // 20..60 share the wall x = 80. Traced together their inner faces run
  // 42..118 x 22..58 (76 x 36 = 6.84 m2), the shared wall included once.
  TNetRegion* room = Region({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, rcRoom, 1);
  TNetRegion* a = Region({{40, 20}, {80, 20}, {80, 60}, {40, 60}});
  TNetRegion* b = Region({{80, 20}, {120, 20}, {120, 60}, {80, 60}});
  room->Holes = {a, b};
  Plan->Refresh();
  EXPECT_NEAR(a->GetArea(), 3.24, 1e-9);
  EXPECT_NEAR(room->GetArea(), 47.04 - 6.84, 1e-9);
  EXPECT_EQ(Plan->Rooms.size(), 3u); // the traced outline was temporary
}

TEST_F(PlanFixture, AnLShapedRoomLabelsBesideItsFirstWall)
{
  // Arms 10 wide: the box centre (50, 50) and the node mean (31.4, 31.4) are outside.
  TNetRegion* l = Region({{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}}, rcRoom, 1);
  Plan->Refresh();
  ExpectPoint(l->GetNodeBoundsCentre(), 50, 50);
  ExpectPoint(l->GetNodeMean(), 220.0 / 7, 220.0 / 7);
  ExpectPoint(l->GetLabelPoint(), 54, 12);
  // A label dragged out of the room comes back.
  l->LabelOffsetX = -40;
  l->LabelOffsetY = -6;
  l->ValidateLabelOffset(); // (14, 6): inside the lower arm
  EXPECT_EQ(l->LabelOffsetX, -40);
  l->LabelOffsetY = 30;
  l->ValidateLabelOffset(); // (14, 42): outside
  EXPECT_EQ(l->LabelOffsetX, 0);
  EXPECT_EQ(l->LabelOffsetY, 0);
  // A room without walls answers neutrally.
  TNetRegion empty(Plan.get());
  EXPECT_EQ(empty.GetArea(), 0);
  EXPECT_FALSE(empty.ContainsPoint(0, 0));
}

} // namespace
