// Ventilation and door reachability over hand-built rooms: outside vents
// with and without passing through, open walls, doors, room kinds, the vent
// commands, and walks that must end on damaged boundaries.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetRegion.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// Rooms are lists of walls; no geometry is needed for the walks.
struct ReachabilityTest : PlanFixture {
  TNetRegion* Room(uint8_t Kind, std::vector<TNetPath*> Walls)
  {
    auto r = std::make_unique<TNetRegion>(Plan.get());
    r->Kind = Kind;
    r->Paths = std::move(Walls);
    Plan->Rooms.push_back(std::move(r));
    return Plan->Rooms.back().get();
  }
  TNetPath* W(uint8_t Exterior = 0)
  {
    static double y = 0;
    y += 10;
    return Wall(0, y, 100, y, Exterior);
  }
  static void Vent(TNetPath* W, bool LowerUpper)
  {
    W->AddVent();
    W->VentLowerUpper = LowerUpper;
  }
  bool AllMarksAtRest() const
  {
    for (const auto& r : Plan->Rooms)
      if (r->ReachMark != 1)
        return false;
    return true;
  }
};

TEST_F(ReachabilityTest, OwnOutsideVent)
{
  TNetPath* outer = W(1);
  TNetRegion* kitchen = Room(5, {outer, W(), W()});
  Vent(outer, false);
  for (bool through : {false, true}) {
    int32_t count = 0;
    EXPECT_TRUE(kitchen->HasOutsideVent(through, count, nullptr));
    EXPECT_EQ(count, 1);
  }
}

TEST_F(ReachabilityTest, ThroughALowerUpperVentIntoTheNextRoom)
{
  TNetPath* outer = W(1);
  TNetPath* shared = W();
  TNetRegion* bath = Room(4, {shared, W()});
  Room(1, {outer, shared});
  Vent(outer, false);
  Vent(shared, true);
  int32_t count = 0;
  EXPECT_FALSE(bath->HasOutsideVent(false, count, nullptr));
  count = 0;
  EXPECT_TRUE(bath->HasOutsideVent(true, count, nullptr));
  EXPECT_EQ(count, 2);

  // Not across a unit boundary, unless it is a garden or light-well wall.
  shared->UnitBoundary = 1;
  count = 0;
  EXPECT_FALSE(bath->HasOutsideVent(true, count, nullptr));
  shared->LightWellWall = 1;
  count = 0;
  EXPECT_TRUE(bath->HasOutsideVent(true, count, nullptr));
}

TEST_F(ReachabilityTest, OpenWallsJoinRoomsIntoOneSpace)
{
  TNetPath* outer = W(1);
  TNetPath* open = W();
  open->WallType = wtOpen;
  TNetRegion* hall = Room(2, {open, W()});
  Room(9, {open, outer});
  Vent(outer, false);
  int32_t count = 7;
  EXPECT_TRUE(hall->HasOutsideVent(false, count, nullptr));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(AllMarksAtRest());
}

TEST_F(ReachabilityTest, AVentIntoABalconyRoom)
{
  TNetPath* shared = W();
  TNetPath* rail = W(1);
  rail->WallType = wtBalcony;
  TNetRegion* room = Room(7, {shared, W()});
  TNetRegion* balcony = Room(10, {shared, rail});
  EXPECT_TRUE(balcony->IsOpenAir());
  shared->OpenAir = 1; // as the wall marking leaves it
  Vent(shared, false);
  int32_t count = 0;
  EXPECT_TRUE(room->HasOutsideVent(false, count, nullptr));
  EXPECT_EQ(count, 1);
  shared->UnitBoundary = 1;
  count = 0;
  EXPECT_FALSE(room->HasOutsideVent(false, count, nullptr));
  shared->TerraceWall = 1;
  EXPECT_TRUE(room->HasOutsideVent(false, count, nullptr));
}

TEST_F(ReachabilityTest, WalksEndOnCyclesAndDamagedBoundaries)
{
  // Three rooms in a ring of open walls, no vent, no door.
  TNetPath* ab = W();
  TNetPath* bc = W();
  TNetPath* ca = W();
  for (TNetPath* w : {ab, bc, ca})
    w->WallType = wtOpen;
  TNetRegion* a = Room(1, {ab, ca, ab}); // a pinched boundary lists ab twice
  Room(2, {ab, bc, bc});
  Room(3, {bc, ca});
  int32_t count = 0;
  EXPECT_FALSE(a->HasOutsideVent(true, count, nullptr));
  EXPECT_TRUE(AllMarksAtRest());
  EXPECT_FALSE(a->ReachesDoor(nullptr));
  bool via = true;
  TNetRegion* reached = a;
  EXPECT_FALSE(a->ReachesRoomKind(TRoomKindSet().set(30), via, nullptr, reached));
  EXPECT_TRUE(via); // not written when nothing is reached
  EXPECT_EQ(reached, nullptr);
  EXPECT_FALSE(a->ReachesUndefinedRoom(via, nullptr));
  // A hole that holds its own region does not loop either.
  a->Holes.push_back(a);
  EXPECT_FALSE(a->HasDoor());
}

TEST_F(ReachabilityTest, DoorsThroughOpenWalls)
{
  TNetPath* open = W();
  open->WallType = wtOpen;
  TNetPath* withDoor = W();
  TNetRegion* a = Room(1, {open, W()});
  TNetRegion* b = Room(2, {open, withDoor});
  EXPECT_FALSE(a->ReachesDoor(nullptr));
  withDoor->AddOpening(true, 10);
  EXPECT_FALSE(a->ReachesDoor(nullptr)); // a window is no door
  withDoor->AddOpening(false, 10);
  std::vector<TNetPath*> walls;
  EXPECT_TRUE(a->ReachesDoor(&walls));
  EXPECT_EQ(walls, std::vector<TNetPath*>{open});
  EXPECT_TRUE(b->ReachesDoor(nullptr));
  // A door on a hole's wall counts for the room around it.
  TNetRegion* outer = Room(3, {W()});
  outer->Holes.push_back(b);
  EXPECT_TRUE(outer->HasDoor());
}

TEST_F(ReachabilityTest, RoomKindsNearAndFar)
{
  TNetPath* open1 = W();
  TNetPath* open2 = W();
  open1->WallType = wtOpen;
  open2->WallType = wtOpen;
  TNetRegion* a = Room(4, {open1});
  TNetRegion* b = Room(1, {open1, open2});
  TNetRegion* c = Room(22, {open2});
  const TRoomKindSet boiler = TRoomKindSet().set(22);
  bool via = true;
  TNetRegion* reached = a;
  EXPECT_TRUE(c->ReachesRoomKind(boiler, via, nullptr, reached));
  EXPECT_FALSE(via);
  EXPECT_EQ(reached, nullptr);
  EXPECT_TRUE(a->ReachesRoomKind(boiler, via, nullptr, reached));
  EXPECT_TRUE(via);
  EXPECT_EQ(reached, c);
  EXPECT_TRUE(b->ReachesRoomKind(boiler, via, nullptr, reached));
  EXPECT_EQ(reached, c);

  // A vent in an inner wall is crossed; a vent in an exterior wall never.
  open2->WallType = wtNormal;
  EXPECT_FALSE(a->ReachesRoomKind(boiler, via, nullptr, reached));
  Vent(open2, true);
  EXPECT_TRUE(a->ReachesRoomKind(boiler, via, nullptr, reached));
  open2->Exterior = 1;
  EXPECT_FALSE(a->ReachesRoomKind(boiler, via, nullptr, reached));
  c->Kind = rkUndefined;
  EXPECT_FALSE(a->ReachesUndefinedRoom(via, nullptr));
  // An exterior open wall: crossed by the kind walk, not by the undefined-room walk.
  open2->RemoveVent();
  open2->WallType = wtOpen;
  EXPECT_TRUE(a->ReachesRoomKind(TRoomKindSet().set(0), via, nullptr, reached));
  EXPECT_FALSE(a->ReachesUndefinedRoom(via, nullptr));
  open2->Exterior = 0;
  via = false;
  EXPECT_TRUE(a->ReachesUndefinedRoom(via, nullptr));
  EXPECT_TRUE(via);
}

TEST_F(ReachabilityTest, VentCommands)
{
  TNetPath* shared = W();
  TNetPath* outer = W(1);
  TNetRegion* inner = Room(4, {shared, W()});
  TNetRegion* next = Room(1, {shared, outer});
  EXPECT_EQ(inner->GetFirstBoundaryPath(), nullptr);
  EXPECT_EQ(next->GetFirstBoundaryPath(), outer);
  EXPECT_FALSE(inner->AddRoomVent(false));
  EXPECT_FALSE(shared->VentPresent);
  EXPECT_TRUE(inner->AddRoomVent(true));
  EXPECT_TRUE(shared->VentPresent);
  EXPECT_TRUE(shared->VentLowerUpper); // an inner wall's vent is a pair
  EXPECT_TRUE(outer->VentPresent);
  EXPECT_FALSE(outer->VentLowerUpper);
  int32_t count = 0;
  EXPECT_TRUE(inner->HasOutsideVent(true, count, nullptr));
  EXPECT_EQ(count, 2);

  EXPECT_FALSE(inner->AddBoilerRoomVent());
  EXPECT_FALSE(inner->HasOutsideLowerVent());
  EXPECT_TRUE(next->AddBoilerRoomVent());
  EXPECT_TRUE(outer->VentAdvanced);
  EXPECT_TRUE(next->HasOutsideLowerVent());
  EXPECT_TRUE(next->HasOutsideUpperVent()); // a lower-upper pair serves both
  outer->VentLowerUpper = 0;
  EXPECT_FALSE(next->HasOutsideUpperVent());
  outer->Exterior = 0;
  EXPECT_FALSE(next->HasOutsideLowerVent());
}

} // namespace
