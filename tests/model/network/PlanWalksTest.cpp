// The pass's walks that ask the storey plan: building entry, unit entry,
// wall crossings and the exposed marks; the units' own elevations in the
// storey bands; the start of a new project at the service box.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "model/plan/TNetStruct.h"
#include "tests/model/network/CalcFixture.h"

namespace {

/// The fixture's plan with four walls round a 200 x 100 building (the
/// bottom wall on y = 0), one room and one flat over it; the root knot sits
/// 60 below the bottom wall.
struct PlanWalkTest : CalcTest {
  TNetPath* Bottom = nullptr;
  TNetRegion* Room = nullptr;
  TNetRegion* Unit = nullptr;

  PlanWalkTest()
  {
    Plan->SetElevations(100, 0);
    TNetPoint* a = Plan->AddNode(DoublePoint(0, 0));
    TNetPoint* b = Plan->AddNode(DoublePoint(200, 0));
    TNetPoint* c = Plan->AddNode(DoublePoint(200, 100));
    TNetPoint* d = Plan->AddNode(DoublePoint(0, 100));
    Bottom = Plan->AddPath(a, b, 0);
    TNetPath* right = Plan->AddPath(b, c, 0);
    TNetPath* top = Plan->AddPath(c, d, 0);
    TNetPath* left = Plan->AddPath(d, a, 0);
    Plan->Refresh();
    const TDoubleRect all{0, 0, 200, 100};
    Room = Plan->Room(1, all, {Bottom, right, top, left});
    auto unit = std::make_unique<TNetRegion>(Plan.get());
    unit->RegionClass = rcUnit;
    unit->UnitKind = ukFlat;
    Plan->Areas.push_back({unit.get(), all});
    Plan->Units.push_back(std::move(unit));
    Unit = Plan->Units.back().get();
    Root->X = 100;
    Root->Y = -60;
  }

  // A fresh network behind the exterior bottom wall: the root, 20 down to a
  // meter at (100, -40), and its line from the output knot (97, -40) 10 on
  // to (97, -30), where the unit-entry tests branch. Its meter in Made.
  TPipePath* MeteredLineToTheBranch(TCounter*& Made)
  {
    Reset();
    Bottom->Exterior = 1;
    TPipePath* s0 = To(Root, 100, -40);
    Made = Meter(s0);
    return To(Made->OutputKnot, 97, -30);
  }
};

TEST_F(PlanWalkTest, TheBuildingEntryIsTheFirstSegmentThroughAnExteriorOrGardenWall)
{
  // Root (100, -60) -> (100, -40) -> (100, 50) crosses the bottom wall 40
  // from its start -> (150, 50) inside.
  TPipePath* s1 = To(Root, 100, -40);
  TPipePath* s2 = To(s1->Knot2, 100, 50);
  TPipePath* s3 = To(s2->Knot2, 150, 50);
  struct Case {
    const char* Name;
    uint8_t Exterior, Garden;
    bool Buried, Entry;
  };
  for (const Case& c : {Case{"exterior", 1, 0, false, true}, Case{"garden", 0, 1, false, true},
                        Case{"both", 1, 1, false, false}, Case{"neither", 0, 0, false, false},
                        Case{"buried", 1, 0, true, false}}) {
    SCOPED_TRACE(c.Name);
    Bottom->Exterior = c.Exterior;
    Bottom->GardenWall = c.Garden;
    s2->Buried = c.Buried;
    Net->Recalculate(false, false);
    EXPECT_FALSE(s1->BuildingEntry);
    EXPECT_EQ(s2->BuildingEntry, c.Entry);
    EXPECT_FALSE(s2->InsideBuilding);
    EXPECT_EQ(s3->InsideBuilding, c.Entry);
    EXPECT_FALSE(s3->BuildingEntry);
    if (c.Entry) {
      EXPECT_DOUBLE_EQ(s2->EntryDistance, 40);
      EXPECT_EQ(s2->EntryRoom, Room); // the room whose wall it crosses
    }
  }
}

TEST_F(PlanWalkTest, AnOutsideWallWinsOverTheLastWallCrossed)
{
  // An inner wall at y = 50 is crossed too; the exterior bottom wall is the
  // entry even though the inner wall comes later.
  Plan->Wall(0, 50, 200, 50);
  Bottom->Exterior = 1;
  TPipePath* s = To(Root, 100, 80);
  Net->Recalculate(false, false);
  EXPECT_TRUE(s->BuildingEntry);
  EXPECT_DOUBLE_EQ(s->EntryDistance, 60);
  // Without an outside wall the last wall crossed decides: an inner wall is
  // no entry.
  Bottom->Exterior = 0;
  Net->Recalculate(false, false);
  EXPECT_FALSE(s->BuildingEntry);
}

TEST_F(PlanWalkTest, AMetersLineEntersItsUnitWhereItCrossesTheUnitsWall)
{
  // Meter at (100, -40), its output knot at (97, -40); the line runs 10 to
  // (97, -30), then through the bottom wall (30 on) to (97, 40).
  Bottom->Exterior = 1;
  TPipePath* s0 = To(Root, 100, -40);
  TCounter* meter = Meter(s0);
  TPipePath* s1 = To(meter->OutputKnot, 97, -30);
  TPipePath* s2 = To(s1->Knot2, 97, 40);
  struct Case {
    const char* Name;
    uint8_t UnitKind;
    bool Entry;
  };
  for (const Case& c : {Case{"flat", ukFlat, true}, Case{"shop", ukShop, true}, Case{"common area", ukCommon, false}}) {
    SCOPED_TRACE(c.Name);
    Unit->UnitKind = c.UnitKind;
    Net->Recalculate(false, false);
    EXPECT_TRUE(s1->UnitEntryVisited);
    EXPECT_FALSE(s1->UnitEntry);
    EXPECT_EQ(s2->UnitEntry, c.Entry);
    EXPECT_EQ(Net->MeterUnitRegion(meter), c.Entry ? Unit : nullptr);
    if (c.Entry) {
      EXPECT_EQ(s2->UnitRegion, Unit);
      EXPECT_DOUBLE_EQ(s2->UnitEntryDistance, (10 + 30) * 3456.0);
      EXPECT_DOUBLE_EQ(s2->UnitRemainder, (70 - 30) * 3456.0);
    }
  }
  // A free wall (on no closed loop of walls) is no unit wall.
  Unit->UnitKind = ukFlat;
  Bottom->Free = 1;
  Net->Recalculate(false, false);
  EXPECT_FALSE(s2->UnitEntry);
}

TEST_F(PlanWalkTest, AMetersWalkGoesDownEachBranchInTurnUpToTheUnitEntry)
{
  // Meter at (100, -40), its output knot at (97, -40); the line runs 10 to
  // (97, -30) and branches there: a dead end of two segments (37 left, then
  // 20 down) and a run of 43 to the right that turns through the bottom
  // wall (30 on) to (140, 40). The walk takes the branches in the order they
  // were drawn and stops at the entry: the entry's distance counts only the
  // segments on its own way from the meter.
  struct Case {
    const char* Name;
    bool EntryFirst;
  };
  for (const Case& c : {Case{"dead end first", false}, Case{"entry first", true}}) {
    SCOPED_TRACE(c.Name);
    TCounter* meter = nullptr;
    TPipePath* s1 = MeteredLineToTheBranch(meter);
    TPipePath* dead[2]{};
    TPipePath* run[2]{};
    auto deadEnd = [&] {
      dead[0] = To(s1->Knot2, 60, -30);
      dead[1] = To(dead[0]->Knot2, 60, -50);
    };
    auto entry = [&] {
      run[0] = To(s1->Knot2, 140, -30);
      run[1] = To(run[0]->Knot2, 140, 40);
    };
    if (c.EntryFirst) {
      entry();
      deadEnd();
    } else {
      deadEnd();
      entry();
    }
    Net->Recalculate(false, false);
    EXPECT_EQ(Net->MeterUnitRegion(meter), Unit);
    EXPECT_TRUE(run[1]->UnitEntry);
    EXPECT_EQ(run[1]->UnitRegion, Unit);
    EXPECT_DOUBLE_EQ(run[1]->UnitEntryDistance, (10 + 43 + 30) * 3456.0);
    EXPECT_DOUBLE_EQ(run[1]->UnitRemainder, (70 - 30) * 3456.0);
    for (const TPipePath* s : {s1, run[0], dead[0], dead[1]})
      EXPECT_FALSE(s->UnitEntry);
    for (const TPipePath* s : {s1, run[0], run[1]})
      EXPECT_TRUE(s->UnitEntryVisited);
    for (const TPipePath* s : dead)
      EXPECT_EQ(s->UnitEntryVisited, !c.EntryFirst);
  }
}

// Without a unit on the plan a meter's walk finds no entry and visits every
// segment below the meter: each branch to its end, the run through the wall
// and on, up the riser at its end; with a flat it stops at the entry.
TEST_F(PlanWalkTest, WithoutAUnitAMetersWalkVisitsItsWholeLine)
{
  struct Case {
    const char* Name;
    bool Unit;
  };
  for (const Case& c : {Case{"a flat on the plan", true}, Case{"no unit", false}}) {
    SCOPED_TRACE(c.Name);
    if (!c.Unit) {
      std::erase_if(Plan->Areas, [&](const auto& a) { return a.first == Unit; });
      Plan->Units.clear();
    }
    TCounter* meter = nullptr;
    TPipePath* s1 = MeteredLineToTheBranch(meter);
    TPipePath* above = Net->Paths.front().get(); // the root's segment to the meter
    TPipePath* dead = To(s1->Knot2, 60, -30);
    TPipePath* run = To(s1->Knot2, 140, -30);
    TPipePath* entry = To(run->Knot2, 140, 40);
    TPipePath* inside = To(entry->Knot2, 140, 60);
    TPipePath* riser = To(inside->Knot2, 140, 60, 150);
    Net->Recalculate(false, false);
    EXPECT_EQ(entry->UnitEntry, c.Unit);
    EXPECT_EQ(Net->MeterUnitRegion(meter), c.Unit ? Unit : nullptr);
    for (const TPipePath* s : {s1, dead, run, entry})
      EXPECT_TRUE(s->UnitEntryVisited);
    for (const TPipePath* s : {inside, riser})
      EXPECT_EQ(s->UnitEntryVisited, !c.Unit);
    for (const TPipePath* s : {s1, dead, run, inside, riser})
      EXPECT_FALSE(s->UnitEntry);
    EXPECT_FALSE(above->UnitEntryVisited);
  }
}

// The entry's distance sums each segment's length as the network gives it:
// the larger of its own length and the drawn one, on the branch whose
// continuations the walk takes in turn and on the run after it.
TEST_F(PlanWalkTest, TheUnitEntryDistanceTakesEachSegmentsOwnLengthWhereItIsLonger)
{
  struct Case {
    const char* Name;
    double Branch; // the own length of the segment that branches, in drawn units
    double Run; // the same of the segment before the entry
  };
  const Case cases[] = {
      {"drawn lengths", 0, 0},
      {"the branch longer", 25, 0},
      {"the branch shorter than drawn", 4, 0},
      {"the run longer", 0, 60},
      {"both longer", 25, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCounter* meter = nullptr;
    TPipePath* s1 = MeteredLineToTheBranch(meter);
    TPipePath* dead = To(s1->Knot2, 60, -30);
    TPipePath* run = To(s1->Knot2, 140, -30);
    TPipePath* entry = To(run->Knot2, 140, 40);
    s1->UserLength = c.Branch * 3456.0;
    run->UserLength = c.Run * 3456.0;
    Net->Recalculate(false, false);
    ASSERT_TRUE(entry->UnitEntry);
    EXPECT_FALSE(dead->UnitEntry);
    EXPECT_DOUBLE_EQ(entry->UnitEntryDistance, (std::max(10.0, c.Branch) + std::max(43.0, c.Run) + 30) * 3456.0);
    EXPECT_DOUBLE_EQ(entry->UnitEntryDistance, s1->GetLength() + run->GetLength() + 30 * 3456.0);
  }
}

TEST_F(PlanWalkTest, WallCrossingsAreCollectedForTheLineAnalysisOnly)
{
  Plan->Wall(0, 50, 200, 50);
  Plan->Paths.back()->WallType = wtOpen;
  Plan->Wall(0, 70, 200, 70);
  TPipePath* s = To(Root, 100, 80);
  Net->Recalculate(false, false);
  EXPECT_TRUE(s->WallCrossings.empty());
  Net->Recalculate(true, false);
  ASSERT_EQ(s->WallCrossings.size(), 2u); // the open wall at y = 50 left out
  ExpectAnchor(s->WallCrossings[0], 100, 0);
  ExpectAnchor(s->WallCrossings[1], 100, 70);
}

TEST_F(PlanWalkTest, EntryValuesGoWithTheNextRecalculationOnceTheirCauseGoes)
{
  // The pass clears a segment's entry values only where a walk wrote them.
  // The meter's line crosses the bottom wall; each case lets one walk write
  // its values (the others find no cause), takes the cause away, and the
  // next recalculation must leave nothing of them.
  TPipePath* s0 = To(Root, 100, -40);
  TCounter* meter = Meter(s0);
  TPipePath* s1 = To(meter->OutputKnot, 97, -30);
  TPipePath* s = To(s1->Knot2, 97, 80);
  struct Case {
    const char* Name;
    uint8_t Exterior;
    uint8_t UnitKind;
    bool Analyse;
    std::function<void()> TakeAway;
    std::function<void()> ExpectSet;
    std::function<void()> ExpectGone;
  };
  const Case cases[] = {
      {"building entry", 1, ukCommon, false, [&] { Bottom->Exterior = 0; },
       [&] {
         ASSERT_TRUE(s->BuildingEntry);
         ASSERT_NE(s->EntryDistance, 0);
         ASSERT_NE(s->EntryRoom, nullptr);
       },
       [&] {
         EXPECT_EQ(s->EntryDistance, 0);
         EXPECT_EQ(s->EntryRoom, nullptr);
       }},
      {"unit entry", 0, ukFlat, false, [&] { Unit->UnitKind = ukCommon; },
       [&] {
         ASSERT_TRUE(s->UnitEntry);
         ASSERT_NE(s->UnitRegion, nullptr);
       },
       [&] {
         EXPECT_EQ(s->UnitRegion, nullptr);
         EXPECT_EQ(s->UnitEntryDistance, 0);
         EXPECT_EQ(s->UnitRemainder, 0);
       }},
      {"wall crossings", 0, ukCommon, true, [] {}, [&] { ASSERT_FALSE(s->WallCrossings.empty()); },
       [&] { EXPECT_TRUE(s->WallCrossings.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bottom->Exterior = c.Exterior;
    Unit->UnitKind = c.UnitKind;
    Net->Recalculate(c.Analyse, false);
    c.ExpectSet();
    EXPECT_EQ(s->BuildingEntry, c.Exterior != 0);
    EXPECT_EQ(s->UnitEntry, c.UnitKind != ukCommon);
    EXPECT_EQ(s->WallCrossings.empty(), !c.Analyse);
    c.TakeAway();
    Net->Recalculate(false, false);
    c.ExpectGone();
  }
}

TEST_F(PlanWalkTest, EachSegmentsCrossingsAreItsOwnAmongNeighboursThatCrossNone)
{
  // In list order the segments alternate: none, the bottom wall, none, the
  // top wall, none. The entry walks find which cross no wall; the line
  // analysis then asks only the others.
  Bottom->Exterior = 0;
  Bottom->GardenWall = 0;
  TPipePath* s1 = To(Root, 100, -40);
  TPipePath* s2 = To(s1->Knot2, 100, 50);
  TPipePath* s3 = To(s2->Knot2, 150, 50);
  TPipePath* s4 = To(s3->Knot2, 150, 150);
  TPipePath* s5 = To(s4->Knot2, 180, 150);
  Net->Recalculate(true, false);
  const std::vector<size_t> expected{0, 1, 0, 1, 0};
  std::vector<size_t> got;
  for (const TPipePath* s : {s1, s2, s3, s4, s5})
    got.push_back(s->WallCrossings.size());
  ASSERT_EQ(got, expected);
  ExpectAnchor(s2->WallCrossings[0], 100, 0);
  ExpectAnchor(s4->WallCrossings[0], 150, 100);
}

TEST_F(PlanWalkTest, AWallLongerThanTheGridsCellsIsStillCrossed)
{
  // Twelve short walls make the wall grid's cells small; the long diagonal
  // spans far more cells than there are walls and must still be found.
  for (int i = 0; i < 12; ++i)
    Plan->Wall(i * 16, 90, i * 16 + 5, 90);
  Plan->Wall(-100, -100, 300, 200);
  TPipePath* s = To(Root, 100, 80);
  Net->Recalculate(true, false);
  ASSERT_EQ(s->WallCrossings.size(), 2u);
  ExpectAnchor(s->WallCrossings[0], 100, 0);
  ExpectAnchor(s->WallCrossings[1], 100, 50);
}

TEST_F(PlanWalkTest, TheWallsARecalculationAsksAreThoseOfThePlansTheSegmentShowsOn)
{
  // A segment through the bottom wall, its middle inside the flat: it
  // crosses that wall exactly when the plan (band 0-100) is one of its plans.
  struct Case {
    const char* Name;
    double Z;
    double Kot;
    bool Buried, OnBoxStorey;
    bool OnPlan;
  };
  for (const Case& c : {Case{"in the band", 50, 0, false, false, true},
                        Case{"above the band", 120, 0, false, false, false},
                        Case{"above, in a flat raised 30", 120, 30, false, false, true},
                        Case{"buried above", 120, 0, true, false, false},
                        Case{"buried, shown on the service box's storey", 120, 0, true, true, true}}) {
    SCOPED_TRACE(c.Name);
    Reset();
    Unit->Kot = c.Kot;
    TPipePath* s = To(Knot(100, -30, c.Z), 100, 60, c.Z);
    s->Buried = c.Buried;
    s->ShowOnServiceBoxFloor = c.OnBoxStorey;
    Net->Recalculate(true, false);
    EXPECT_EQ(s->WallCrossings.size(), c.OnPlan ? 1u : 0u);
    EXPECT_EQ(Net->PlansOfPath(s).size(), c.OnPlan ? 1u : 0u);
  }
}

TEST_F(PlanWalkTest, ASegmentIsExposedUnlessItRunsAlongWallsOrLiesBuriedOutside)
{
  // Offsets from the bottom wall's inner face.
  const double face = Bottom->GetThickness() / 2;
  struct Case {
    const char* Name;
    double Y1, Y2;
    bool Buried, Exposed;
  };
  for (const Case& c : {Case{"5 from the face", face + 5, face + 5, false, false},
                        Case{"6 from the face", face + 6, face + 6, false, true},
                        Case{"moving away", face + 5, 30, false, true},
                        Case{"buried outside", -40, -40, true, false}, Case{"outside", -40, -40, false, true}}) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 20;
    Root->Y = c.Y1;
    TPipePath* s = To(Root, 180, c.Y2);
    s->Buried = c.Buried;
    Net->Recalculate(false, false);
    EXPECT_EQ(s->Exposed, c.Exposed);
  }
}

TEST_F(PlanWalkTest, AColumnNearTheRunCountsAsAWall)
{
  // A run 20 inside the building is far from every wall; a column at its
  // middle covers only the samples near it.
  Root->X = 100;
  Root->Y = 20;
  TPipePath* s = To(Root, 100, 30);
  Net->Recalculate(false, false);
  EXPECT_TRUE(s->Exposed);
  TNetPoint* at = Plan->AddNode(DoublePoint(100, 25));
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), at));
  Net->Recalculate(false, false);
  EXPECT_FALSE(s->Exposed);
  // The column moved far off (its sides' lines count as well): the answer
  // is asked again.
  at->X = at->Y = 300;
  Net->Recalculate(false, false);
  EXPECT_TRUE(s->Exposed);
}

TEST_F(PlanWalkTest, AColumnOnARisersSecondPlanCountsAsAWallWhereverItMoves)
{
  // A riser 5 from the bottom wall's face rises into a second storey whose
  // only straight wall is far off; there a column beside it is its wall.
  FakeNetPlan upper;
  upper.SetElevations(200, 100);
  upper.Wall(0, 300, 200, 300);
  Project.Storeys.push_back({&upper, 100, 200});
  const double face = Bottom->GetThickness() / 2;
  TNetPoint* at = upper.AddNode(DoublePoint(100, face + 10));
  upper.Structs.push_back(std::make_unique<TNetCol>(&upper, at));
  Root->X = 100;
  Root->Y = face + 5;
  Root->Z = 50;
  TPipePath* riser = To(Root, 100, face + 5, 150);
  Net->Recalculate(false, false);
  EXPECT_FALSE(riser->Exposed);
  // The column moved far off: the answer that read it is asked again.
  at->X = at->Y = 300;
  Net->Recalculate(false, false);
  EXPECT_TRUE(riser->Exposed);
  Project.Storeys.pop_back();
}

TEST_F(PlanWalkTest, WallAnswersNearWallEndsDoNotDependOnTheWallsElsewhere)
{
  // A thin inner wall from (0, 50) to (100, 50): the distance to a wall
  // counts a point up to 2 beyond its end as beside it. The plan first has
  // few walls, then twenty more far off (other cells, another grid).
  TNetPath* thin = Plan->Wall(0, 50, 100, 50);
  thin->SetThickness(1);
  const double face = Bottom->GetThickness() / 2;
  struct Case {
    const char* Name;
    double X1, Y1, X2, Y2;
    bool Exposed;
    size_t Crossings;
  };
  const Case cases[] = {
      {"5.4 from the thin wall, 2 beyond its end", 101, 55.4, 102, 55.4, false, 0},
      {"5.4 from the thin wall, 2.5 beyond its end", 101, 55.4, 102.5, 55.4, true, 0},
      {"along the bottom wall", 20, face + 5, 180, face + 5, false, 0},
      {"through the bottom wall", 150, -30, 150, 30, true, 1},
      {"ending on the thin wall", 50, 40, 50, 50, true, 1},
      {"touching the thin wall's end", 100, 40, 100, 60, true, 1},
      {"passing its end", 100.5, 40, 100.5, 60, true, 0},
  };
  for (const int extra : {0, 20}) {
    for (int i = 0; i < extra; ++i)
      Plan->Wall(1000 + i * 30, 500, 1010 + i * 30, 520);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << ", " << extra << " walls more");
      Reset();
      Root->X = c.X1;
      Root->Y = c.Y1;
      TPipePath* s = To(Root, c.X2, c.Y2);
      Net->Recalculate(true, false);
      EXPECT_EQ(s->Exposed, c.Exposed);
      EXPECT_EQ(s->WallCrossings.size(), c.Crossings);
    }
  }
}

TEST_F(PlanWalkTest, AnswersKeptFromTheLastRecalculationFollowTheSegmentsAndTheWalls)
{
  // On one network, recalculated after each change in turn: a run 5 from
  // the bottom wall's inner face (along it) and a segment from its end out
  // through the wall.
  const double thickness = Bottom->GetThickness();
  const double face = thickness / 2;
  Root->X = 20;
  Root->Y = face + 5;
  TPipePath* run = To(Root, 180, face + 5);
  TPipePath* out = To(run->Knot2, 150, -30);
  auto moveRun = [&](double Dy) {
    Root->Y += Dy;
    run->Knot2->Y += Dy;
  };
  auto moveWall = [&](double Y) { Bottom->StartNode->Y = Bottom->EndNode->Y = Y; };
  auto toHeight = [&](double Z) { Root->Z = run->Knot2->Z = out->Knot2->Z = Z; };
  struct Step {
    const char* Name;
    std::function<void()> Change;
    bool Exposed;
    size_t Crossings;
  };
  const Step steps[] = {
      {"as drawn", [] {}, false, 1},
      {"nothing changed", [] {}, false, 1},
      {"the run 1 farther from the wall", [&] { moveRun(1); }, true, 1},
      {"the run back", [&] { moveRun(-1); }, false, 1},
      {"the wall half as thick", [&] { Bottom->SetThickness(thickness / 2); }, true, 1},
      {"the wall as thick as before", [&] { Bottom->SetThickness(thickness); }, false, 1},
      {"the wall an open one", [&] { Bottom->WallType = wtOpen; }, true, 0},
      {"a normal wall again", [&] { Bottom->WallType = wtNormal; }, false, 1},
      {"the wall 60 lower", [&] { moveWall(-60); }, true, 0},
      {"the wall back", [&] { moveWall(0); }, false, 1},
      {"the segments above the plan's band", [&] { toHeight(150); }, false, 0},
      {"back in the band", [&] { toHeight(50); }, false, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    Net->Recalculate(true, false);
    EXPECT_EQ(run->Exposed, step.Exposed);
    EXPECT_EQ(out->WallCrossings.size(), step.Crossings);
  }
}

TEST_F(PlanWalkTest, AUnitsOwnElevationRaisesTheStoreyBand)
{
  Net->StoreyFilter = true;
  Net->FloorTop = 100; // the band of a plan without a storey
  TPipeKnot* k = Knot(100, 50, 120);
  TPipePath* s = To(k, 120, 50, 120);
  EXPECT_FALSE(Net->IsKnotOnFloor(k, Plan.get()));
  EXPECT_FALSE(Net->IsPathOnFloor(s, Plan.get()));
  Unit->Kot = 30;
  EXPECT_EQ(Net->GetKotUnitAt(DoublePoint(100, 50), Plan.get()), Unit);
  EXPECT_TRUE(Net->IsKnotOnFloor(k, Plan.get()));
  EXPECT_TRUE(Net->IsPathOnFloor(s, Plan.get()));
  // Outside the unit the nearest wall's units answer: none here but the
  // flat, which is a landing unit now.
  Unit->LandingUnit = 1;
  EXPECT_EQ(Net->GetKotUnitAt(DoublePoint(100, 50), Plan.get()), nullptr);
  EXPECT_FALSE(Net->IsKnotOnFloor(k, Plan.get()));
}

TEST(NetworkStart, TheServiceBoxStartsTheNetworkAtTheRootKnot)
{
  TPipe net(nullptr, nullptr, 1);
  net.RootKnot = nullptr;
  net.StartAtServiceBox(40, 25, 3456);
  ASSERT_NE(net.RootKnot, nullptr);
  EXPECT_TRUE(net.CalcEnabled);
  EXPECT_DOUBLE_EQ(net.RootKnot->X, 40);
  EXPECT_DOUBLE_EQ(net.RootKnot->Y, 25);
  EXPECT_DOUBLE_EQ(net.RootKnot->Z, 13); // 3456 cm x 10 / 3456 + 3
  ASSERT_NE(net.ServiceBoxPart, nullptr);
  EXPECT_EQ(net.ServiceBoxPart->GetKnot(), net.RootKnot);
  EXPECT_EQ(net.GetSelectedPart(), net.ServiceBoxPart);
}

} // namespace

namespace {

TEST_F(PlanWalkTest, ThePlanAnswersTheSinglePieceFoundationThroughItsInterface)
{
  // The cover sheet and the installation checker ask through IPlan.
  const IPlan& plan = *Plan;
  EXPECT_FALSE(plan.HasYekpareTemel());
  Room->SinglePieceFoundation = 1;
  EXPECT_TRUE(plan.HasYekpareTemel());
}

} // namespace
