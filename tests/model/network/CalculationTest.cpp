// The calculation pass, its mark walks, loads and design flows, line labels
// and anode marks. Flows are worked by hand from the simultaneity rules with
// the fake project's unit flow of 3.5 m³/h (individual heating, column 3).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "project/HesapTables.h"
#include "tests/model/network/CalcFixture.h"

namespace {

// ---------------------------------------------------------------------------
// Own loads and accumulation
// ---------------------------------------------------------------------------

TEST_F(CalcTest, OwnLoadOfEveryValveKind)
{
  struct Case {
    const char* Name;
    int Kind; // -1: no valve
    uint8_t UnitKind;
    double Load;
    int32_t Count;
    bool Arithmetic;
    int32_t Units;
    double Extra;
    bool Main;
  };
  // u = 3.5. Side-building, domestic and main valves are set up below.
  const Case cases[] = {
      {"flat at the unit flow", 1, 0, 3.5, 1, false, 1, 0, false},
      {"flat at twice the unit flow", 1, 0, 7.0, 1, false, 1, 3.5, false},
      {"two flats at twice the unit flow", 1, 0, 7.0, 2, false, 2, 7.0, false},
      {"unit count 0 counts as one", 1, 0, 3.5, 0, false, 1, 0, false},
      {"shop below the unit flow adds arithmetically", 1, 1, 2.0, 1, false, 0, 2.0, false},
      {"shop above the unit flow", 1, 1, 4.0, 1, false, 1, 0.5, false},
      {"commercial shop is arithmetic", 1, 2, 5.0, 1, false, 0, 5.0, false},
      {"arithmetic valve load", 1, 0, 4.0, 3, true, 0, 12.0, false},
      {"side building", 4, 0, 0, 1, false, 6, 1.5, false},
      {"domestic", 5, 0, 0, 1, false, 6, 0.5, false},
      {"main shut-off", 0, 0, 0, 1, false, 2, 1.0, true},
      {"safety valve declares nothing", 3, 0, 0, 1, false, 0, 0, false},
      {"no valve", -1, 0, 0, 1, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePath* s = To(Root, 10, 0);
    TVane* v = nullptr;
    if (c.Kind >= 0) {
      v = Vane(s, static_cast<uint8_t>(c.Kind), c.UnitKind, c.Load);
      v->UnitCount = c.Count;
      v->ArithmeticLoad = c.Arithmetic;
      v->SideUnitCount = 6;
      v->DomesticFlats = 4;
      v->DomesticShops = 2;
      v->ExtraShops = 2;
      v->ExtraFlow = c.Kind == 4 ? 1.5 : c.Kind == 5 ? 0.5 : 1.0;
    }
    s->EndFitting = v;
    s->ExtraFlow = 99;
    bool main = false;
    EXPECT_EQ(s->GetOwnLoad(main), c.Units);
    EXPECT_DOUBLE_EQ(s->ExtraFlow, c.Extra);
    EXPECT_EQ(main, c.Main);
    if (v) {
      EXPECT_GE(v->UnitCount, 1);
    }
    if (c.Kind == 4) {
      EXPECT_EQ(s->SideUnits, 6);
      EXPECT_DOUBLE_EQ(s->SideExtraFlow, 1.5);
    }
    Net->DeletePath(s);
  }
}

TEST_F(CalcTest, UnitValvesEndTheUnitCountAndTheirLoadRunsDownTheRun)
{
  // root -s1- tee: s2 to a flat (1 unit), s3 to two flats at 7.0 m³/h.
  // Behind the first flat a meter feeds a cooker.
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipePath* s3 = To(s1->Knot2, 10, 10);
  Vane(s2, 1);
  Vane(s3, 1, 0, 7.0)->UnitCount = 2;
  TPipePath* s4 = To(s2->Knot2, 30, 0);
  TCounter* meter = Meter(s4);
  TPipePath* s5 = To(meter->OutputKnot, 27, 10);
  Appliance<TOcak>(s5, 7740);
  Net->Recalculate(false, false);

  EXPECT_EQ(s2->LoadUnits, 1);
  EXPECT_EQ(s3->LoadUnits, 2);
  EXPECT_DOUBLE_EQ(s3->ExtraFlow, 7.0); // (7.0 - 3.5) x 2
  EXPECT_EQ(s1->LoadUnits, 3);
  EXPECT_DOUBLE_EQ(s1->ExtraFlow, 7.0);
  EXPECT_DOUBLE_EQ(s1->GetFlow(), 16.5); // 9.5 for three units + 7.0
  EXPECT_DOUBLE_EQ(Net->GetTotalFlow(), 16.5);
  // The flat's unit reaches the unbranched run below its valve up to the meter.
  EXPECT_EQ(s4->LoadUnits, 1);
  EXPECT_DOUBLE_EQ(s4->GetFlow(), 3.5);
  // Behind the meter only the cooker counts.
  EXPECT_TRUE(s5->FedByCounter);
  EXPECT_DOUBLE_EQ(s5->GetFlow(), 1.6);
  EXPECT_TRUE(s1->CounterBelow);
  EXPECT_EQ(s1->CounterBelowLink, meter);
  EXPECT_EQ(s1->UnitValves.FlatCount, 2); // a flat valve counts one flat whatever its count
}

TEST_F(CalcTest, TheLoadPassMeasuresValveLoadsByTheProjectsUnitFlow)
{
  // A leaf valve's load is settled to at least the unit flow; the pass then
  // counts its units and extra flow against the same unit flow.
  struct Case {
    const char* Name;
    double UnitFlow;
    uint8_t UnitKind;
    double Load;
    int32_t Count;
    int32_t Units;
    double Extra;
  };
  const Case cases[] = {
      {"flat below a unit flow of 4.0", 4.0, 0, 3.5, 1, 1, 0.0},
      {"two flats above a unit flow of 4.0", 4.0, 0, 6.0, 2, 2, 4.0},
      {"flat above a unit flow of 2.5", 2.5, 0, 3.0, 1, 1, 0.5},
      {"shop raised to a unit flow of 4.0", 4.0, 1, 3.0, 1, 1, 0.0},
      {"shop raised to a unit flow of 2.5", 2.5, 1, 2.0, 1, 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.UnitFlow = c.UnitFlow;
    TPipePath* s1 = To(Root, 10, 0);
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    Vane(s2, 1, c.UnitKind, c.Load)->UnitCount = c.Count;
    Net->Recalculate(false, false);
    EXPECT_EQ(s2->LoadUnits, c.Units);
    EXPECT_DOUBLE_EQ(s2->ExtraFlow, c.Extra);
    EXPECT_EQ(s1->LoadUnits, c.Units);
    EXPECT_DOUBLE_EQ(s1->ExtraFlow, c.Extra);
    Reset();
  }
}

TEST_F(CalcTest, AMeterFedLineHeadCarryingUnitsHasItsApplianceCountSettled)
{
  // A meter feeding a flat's valve: the segment after the meter heads a line
  // and carries the flat's unit, so its appliance tally is emptied; the
  // display numbers settle the head's count (its main count, 0). Drawn
  // without a length, the line asks no flow afterwards, so nothing else
  // settles it.
  struct Case {
    const char* Name;
    double Length;
  };
  const Case cases[] = {{"a line of no length", 0.0}, {"a line 10 long", 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePath* toMeter = To(Root, 10, 0);
    TPipeKnot* out = Meter(toMeter)->OutputKnot;
    TPipePath* head = Path(out, Knot(out->X + c.Length, out->Y, out->Z));
    Vane(head, 1);
    Net->Recalculate(true, false);
    EXPECT_TRUE(head->FedByCounter);
    EXPECT_TRUE(head->StartsLine);
    EXPECT_EQ(head->LoadUnits, 1);
    EXPECT_EQ(head->Appliances.ApplianceCount, 0);
    Reset();
  }
}

TEST_F(CalcTest, ApplianceSimultaneity)
{
  struct Case {
    const char* Name;
    int Cookers;
    int CombiPower; // 0: none
    int HeaterPower;
    int StovePower;
    bool Arithmetic;
    double Flow;
  };
  // Gas flows: combi 24000 -> 3.2, heater 12000 -> 1.6, stove 5000 -> 0.7 m³/h.
  const Case cases[] = {
      {"one cooker", 1, 0, 0, 0, false, 1.6},
      {"two cookers", 2, 0, 0, 0, false, 1.8},
      {"cooker and a 20000 kcal/h combi", 1, 20000, 0, 0, false, 3.5},
      {"three cookers and a 20000 kcal/h combi", 3, 20000, 0, 0, false, 5.3},
      {"cooker and a 24000 kcal/h combi", 1, 24000, 0, 0, false, 3.99},  // (3.2 + 1.6) x 0.831
      {"cooker and a 16335 kcal/h water heater", 1, 0, 16335, 0, false, 3.4},
      {"cooker and a 12000 kcal/h water heater", 1, 0, 12000, 0, false, 2.24}, // (1.6 + 1.6) x 0.701
      {"two cookers and a stove", 2, 0, 0, 5000, false, 2.5},
      {"a combi alone", 0, 24000, 0, 0, false, 3.2},
      {"arithmetic meter: two cookers and a combi", 2, 24000, 0, 0, true, 6.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TCounter* meter = Meter(s1);
    meter->UnitArithmetic = c.Arithmetic;
    TPipePath* s2 = To(meter->OutputKnot, 7, 10);
    TPipeKnot* tee = s2->Knot2;
    double y = 20;
    for (int i = 0; i < c.Cookers; ++i)
      Appliance<TOcak>(To(tee, 0, y += 10), 7740);
    if (c.CombiPower)
      Appliance<TKombi>(To(tee, 0, y += 10), c.CombiPower);
    if (c.HeaterPower)
      Appliance<TSofben>(To(tee, 0, y += 10), c.HeaterPower);
    if (c.StovePower)
      Appliance<TSoba>(To(tee, 0, y += 10), c.StovePower);
    Net->Recalculate(false, false);
    EXPECT_DOUBLE_EQ(s2->GetFlow(), c.Flow);
  }
}

TEST_F(CalcTest, AWaterHeaterHeatingOnlyWaterCountsWithTheCombiTypes)
{
  struct Case {
    const char* Name;
    bool WaterOnly;
    int32_t CombiTypes;
    int32_t PlainHeaters;
  };
  const Case cases[] = {
      {"water heater", false, 0, 1},
      {"water heater heating only water", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TCounter* meter = Meter(s1);
    TPipePath* s2 = To(meter->OutputKnot, 7, 10);
    TPipePath* cooker = To(s2->Knot2, 0, 30);
    Appliance<TOcak>(cooker, 7740);
    TPipePath* heater = To(s2->Knot2, 0, 40);
    Appliance<TSofben>(heater, 12000)->WaterHeaterOnly = c.WaterOnly;
    Net->Recalculate(false, false);
    for (const TPipePath* s : {heater, s2}) {
      EXPECT_EQ(s->Appliances.WaterHeaterCount, 1);
      EXPECT_EQ(s->Appliances.CombiTypeCount, c.CombiTypes);
      EXPECT_EQ(s->Appliances.PlainWaterHeaterCount, c.PlainHeaters);
    }
  }
}

TEST_F(CalcTest, ConsumptionFollowsTheAppliancesBehindTheValve)
{
  struct Case {
    const char* Name;
    uint8_t UnitKind;
    double Load;
    int StovePower; // 0: no appliance, -1: no segment behind the valve
    bool Detached;
    bool DifferenceOnly;
    double Consumption;
  };
  // A stove of P kcal/h needs P / 7425 m³/h: 7425 -> 1.0, 10395 -> 1.4, 44550 -> 6.0.
  const Case cases[] = {
      {"flat with a cooker only gets the unit flow", 0, 0, 0, false, false, 3.5},
      {"flat without appliances below the unit flow", 0, 2.0, -1, false, false, 3.5},
      {"shop needing 1.0", 1, 0, 7425, false, false, 1.2},
      {"shop needing 1.4", 1, 0, 10395, false, false, 3.5},
      {"shop needing 6.0", 1, 0, 44550, false, false, 6.0},
      {"shop without appliances at 1.0", 1, 1.0, -1, false, false, 1.2},
      {"shop without appliances at 2.0", 1, 2.0, -1, false, false, 3.5},
      {"flat above the in-unit limit", 0, 0, 44550, false, false, 6.0},
      {"flat above the limit, difference only", 0, 0, 44550, false, true, 4.5},
      {"commercial shop needing 1.0", 2, 0, 7425, false, false, 3.5},
      {"commercial shop needing 6.0", 2, 0, 44550, false, false, 6.0},
      {"detached house with a cooker", 0, 0, 0, true, false, 3.5},
      {"detached house needing 6.0", 0, 0, 44550, true, false, 6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Project.Detached = c.Detached;
    Project.DifferenceOnly = c.DifferenceOnly;
    TPipePath* s1 = To(Root, 10, 0);
    TVane* v = Vane(s1, 1, c.UnitKind, c.Load);
    if (c.StovePower >= 0) {
      TPipePath* s2 = To(s1->Knot2, 20, 0);
      TCounter* meter = Meter(s2);
      TPipePath* s3 = To(meter->OutputKnot, 17, 10);
      if (c.StovePower > 0)
        Appliance<TSoba>(s3, c.StovePower);
      else
        Appliance<TOcak>(s3, 7740);
    }
    Net->Recalculate(false, false);
    EXPECT_DOUBLE_EQ(v->Load, c.Consumption);
  }
}

TEST_F(CalcTest, AnApplianceChangedBetweenRecalculationsIsAskedAgain)
{
  // Both recalculations make two passes over the same segments and parts:
  // only the stove's power differs (1.0 m³/h, then 6.0 m³/h).
  TPipePath* s1 = To(Root, 10, 0);
  TVane* v = Vane(s1, 1, 1, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TCounter* meter = Meter(s2);
  TPipePath* s3 = To(meter->OutputKnot, 17, 10);
  auto* stove = Appliance<TSoba>(s3, 7425);
  Net->Recalculate(false, false);
  ASSERT_EQ(Net->PassCount, 2);
  EXPECT_DOUBLE_EQ(v->Load, 1.2);
  stove->Power = 44550;
  v->Load = 0;
  Net->Recalculate(false, false);
  ASSERT_EQ(Net->PassCount, 2);
  EXPECT_DOUBLE_EQ(v->Load, 6.0);
}

TEST_F(CalcTest, FlowsRoundHalvesToEven)
{
  EXPECT_DOUBLE_EQ(Net->GetTotalFlow(), 0.0); // no segment at the root
  TPipePath* bare = To(Root, 0, 10);
  Net->Recalculate(false, false);
  EXPECT_DOUBLE_EQ(bare->GetFlow(), 0.0);
  Net->DeletePath(bare);
  // A main shut-off valve without units adds its extra flow only.
  for (auto [extra, flow] : {std::pair{0.125, 0.12}, std::pair{0.375, 0.38}}) {
    TPipePath* s = To(Root, 10, 0);
    TVane* v = Vane(s, 0);
    v->ExtraShops = 0;
    v->ExtraFlow = extra;
    Net->Recalculate(false, false);
    EXPECT_DOUBLE_EQ(s->GetFlow(), flow);
    Net->DeletePath(s);
  }
}

// ---------------------------------------------------------------------------
// The pass and its walks
// ---------------------------------------------------------------------------

// The in-unit lines are the segments below a consumption valve whatever
// order the segments were drawn in (the list's order apart from the tree's).
TEST_F(CalcTest, InUnitLinesBelowTheConsumptionValvesInAnyDrawingOrder)
{
  // root -0- tee; -1- valve A -2- -3-; -4- valve B -5-; -6- a dead end.
  const std::array<std::pair<int, int>, 7> ends = {{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 5}, {5, 6}, {1, 7}}};
  const std::array<int, 7> category = {0, 0, 1, 1, 0, 1, 0};
  struct Case {
    const char* Name;
    std::array<int, 7> Drawn;
  };
  const Case cases[] = {
      {"from the root", {0, 1, 2, 3, 4, 5, 6}},
      {"from the leaves", {6, 5, 4, 3, 2, 1, 0}},
      {"the branches interleaved", {3, 5, 0, 6, 2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    std::vector<TPipeKnot*> k = {Root};
    const double at[][2] = {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {10, 10}, {10, 20}, {10, -10}};
    for (const auto& xy : at)
      k.push_back(Knot(xy[0], xy[1], 50));
    std::array<TPipePath*, 7> s{};
    for (const int i : c.Drawn)
      s[static_cast<size_t>(i)] = Path(k[static_cast<size_t>(ends[static_cast<size_t>(i)].first)],
                                       k[static_cast<size_t>(ends[static_cast<size_t>(i)].second)]);
    Vane(s[1], 1);
    Vane(s[4], 1);
    for (int round = 0; round < 2; ++round) {
      Net->Recalculate(false, false);
      ASSERT_EQ(Net->PassCount, 2);
      for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i]->LineCategory, category[i]) << "segment " << i << ", round " << round;
    }
  }
}

TEST_F(CalcTest, OnePassWithoutAndTwoWithAConsumptionValve)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  Net->Recalculate(false, false);
  EXPECT_EQ(Net->PassCount, 1);
  EXPECT_EQ(s1->LineCategory, 0);
  EXPECT_EQ(s2->LineCategory, 0);
  ASSERT_EQ(Net->Ways.size(), 1u);
  EXPECT_EQ(Net->Ways[0]->Kind, 1); // a riser way

  Vane(s1, 1);
  Net->Recalculate(false, false);
  EXPECT_EQ(Net->PassCount, 2);
  EXPECT_EQ(s2->LineCategory, 1);
  EXPECT_EQ(Net->ConsumptionVaneCount, 1);
}

TEST_F(CalcTest, TheSecondPassNumbersOverThePartsWithTheMetersLast)
{
  // A meter and a stove at one segment's end: the end device is the first
  // of them in the parts list, and the first pass moves the meter to the
  // end of the list before the second numbers, whichever was placed first.
  // Placed first, the meter ends the segment in the first pass only: the
  // second pass's loads are made over the stove's end all the same.
  struct Loads {
    double Vane;
    int32_t Units1, Units2, Appliances2;
    double Flow1, Flow2;
    bool operator==(const Loads&) const = default;
  };
  std::vector<Loads> loads;
  for (const bool meterFirst : {true, false}) {
    SCOPED_TRACE(meterFirst);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TVane* vane = Vane(s1, 1, 1, 0);
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    TPipePart* meter = meterFirst ? Meter(s2) : nullptr;
    TPipePart* stove = Appliance<TSoba>(s2, 7425);
    if (!meterFirst)
      meter = Meter(s2);
    ASSERT_EQ(meter->GetKnot(), stove->GetKnot());
    Net->Recalculate(false, false);
    ASSERT_EQ(Net->PassCount, 2);
    EXPECT_EQ(s2->EndDevice, stove);
    auto at = [this](const TPipePart* P) {
      return std::find_if(Net->Parts.begin(), Net->Parts.end(), [P](const auto& Q) { return Q.get() == P; });
    };
    EXPECT_LT(at(stove), at(meter));
    loads.push_back({vane->Load, s1->LoadUnits, s2->LoadUnits, s2->Appliances.ApplianceCount, s1->GetFlow(),
                     s2->GetFlow()});
  }
  EXPECT_EQ(loads[0], loads[1]);
}

TEST_F(CalcTest, EachWalkLeavesItsMark)
{
  // A second storey above the fixture's, and a room over the whole plan so
  // that the vertical segment rising into the second storey is a riser.
  FakeNetPlan upper;
  upper.SetPlanId(8);
  Project.Storeys.push_back({&upper, 100, 200});
  Plan->Room(1, TDoubleRect{-100, -100, 100, 100}, {});

  // root -s1 [main valve]- a -s2- b, a tee:
  //   riser s3 up, vertical s3b, s3c to a flat valve, s3d to a copper meter,
  //   s3e behind it to a cooker;
  //   s4 [insulating joint], s4b buried, s4c [filter], s4d [solenoid], s4e.
  TPipePath* s1 = To(Root, 10, 0);
  TVane* main = Vane(s1, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipeKnot* b = s2->Knot2;
  TPipePath* s3 = To(b, 20, 0, 150);
  TPipePath* s3b = To(s3->Knot2, 20, 0, 180);
  TPipePath* s3c = To(s3b->Knot2, 30, 0, 180);
  TVane* flat = Vane(s3c, 1);
  TPipePath* s3d = To(s3c->Knot2, 40, 0, 180);
  TCounter* meter = Meter(s3d);
  meter->CopperInUnit = true;
  TPipePath* s3e = To(meter->OutputKnot, 37, 10, 180);
  Appliance<TOcak>(s3e, 7740);
  TPipePath* s4 = To(b, 20, 20);
  Add<TIzoFlans>(s4);
  TPipePath* s4b = To(s4->Knot2, 20, 30);
  s4b->Buried = true;
  TPipePath* s4c = To(s4b->Knot2, 20, 40);
  Add<TFiltre>(s4c);
  TPipePath* s4d = To(s4c->Knot2, 20, 50);
  Vane(s4d, 6);
  TPipePath* s4e = To(s4d->Knot2, 20, 60);

  Net->Recalculate(false, false);
  const std::vector<TPipePath*> all = {s1, s2, s3, s3b, s3c, s3d, s3e, s4, s4b, s4c, s4d, s4e};
  auto only = [&all](std::initializer_list<TPipePath*> On, bool TPipePath::*Mark) {
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(i);
      const bool expected = std::find(On.begin(), On.end(), all[i]) != On.end();
      EXPECT_EQ(all[i]->*Mark, expected);
    }
  };
  struct Mark {
    const char* Name;
    bool TPipePath::*Field;
    std::initializer_list<TPipePath*> On;
  };
  const Mark marks[] = {
      {"meter-fed", &TPipePath::FedByCounter, {s3e}},
      {"first after the meter", &TPipePath::AfterCounter, {s3e}},
      {"copper from the meter", &TPipePath::CounterFlag, {s3e}},
      {"below the consumption valve", &TPipePath::InConsumptionSubtree, {s3d, s3e}},
      {"riser below", &TPipePath::RiserBelow, {s1, s2, s3, s3b}},
      {"vertical run", &TPipePath::VerticalRun, {s3b}},
      {"vertical joined", &TPipePath::VerticalJoined, {s3}},
      {"after buried", &TPipePath::AfterBuried, {s4c}},
      {"below a branch", &TPipePath::BelowBranch, {s3, s3b, s3c, s3d, s3e, s4, s4b, s4c, s4d, s4e}},
      {"after the main valve", &TPipePath::AfterMainVaneOrRegulator,
       {s2, s3, s3b, s3c, s3d, s3e, s4, s4b, s4c, s4d, s4e}},
      {"after the insulating joint", &TPipePath::AfterInsulatingJoint, {s4b}},
      {"after the filter", &TPipePath::AfterFilter, {s4d, s4e}},
      {"after the solenoid", &TPipePath::AfterSolenoid, {s4e}},
  };
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.Name);
    only(m.On, m.Field);
  }
  EXPECT_EQ(s3e->Counter, meter);
  EXPECT_EQ(s3e->ConsumptionVane, flat);
  EXPECT_FALSE(flat->HasConsumptionVaneBelow);
  EXPECT_TRUE(main->IsBuildingMainVane);
  // Lines: the main valve carries its own load (a new line), the branches
  // and the meter start lines; parent lines and families follow them.
  const std::vector<int32_t> lines = {1, 2, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5};
  const std::vector<int32_t> parents = {0, 1, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2};
  const std::vector<int32_t> families = {1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1};
  const std::vector<int32_t> categories = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i]->LineNo, lines[i]);
    EXPECT_EQ(all[i]->ParentLine, parents[i]);
    EXPECT_EQ(all[i]->LineFamily, families[i]);
    EXPECT_EQ(all[i]->LineCategory, categories[i]);
  }
  Project.Storeys.pop_back();
}

// Below the root: a segment is below a branch under one, or where two or
// more continuations are not side-building only; the line family turns 3
// behind a meter and 4 where a meter-fed segment branches; a segment
// feeding two runs that each reach unit valves on two storeys is a
// multi-storey branch, and the runs are parallel branch lines.
TEST_F(CalcTest, BranchesFamiliesAndParallelRunsBelowTheRoot)
{
  FakeNetPlan upper;
  upper.SetPlanId(8);
  Project.Storeys.push_back({&upper, 100, 200});
  // root -s1- a: s2 to a side-building valve, s3 on to b. From b two runs
  // h, each to a knot with a flat valve (low) and a vertical v up to a flat
  // valve on the upper storey (high); behind the first run's lower valve a
  // meter, then m with a cooker and a combi.
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 10, 10);
  Vane(s2, 4);
  TPipePath* s3 = To(s1->Knot2, 20, 0);
  struct TRun {
    TPipePath *H, *Low, *V, *High;
  };
  auto run = [&](double X, double Y) {
    TRun r{};
    r.H = To(s3->Knot2, X, Y);
    r.Low = To(r.H->Knot2, X, Y + 10);
    Vane(r.Low, 1);
    r.V = To(r.H->Knot2, X, Y, 150);
    r.High = To(r.V->Knot2, X, Y + 10, 150);
    Vane(r.High, 1);
    return r;
  };
  const TRun r1 = run(30, 0);
  const TRun r2 = run(20, -30);
  TPipePath* toMeter = To(r1.Low->Knot2, 30, 20);
  TCounter* meter = Meter(toMeter);
  TPipePath* m = To(meter->OutputKnot, 40, 30);
  TPipePath* cooker = To(m->Knot2, 40, 40);
  Appliance<TOcak>(cooker, 7740);
  TPipePath* combi = To(m->Knot2, 50, 30);
  Appliance<TKombi>(combi, 20000);

  Net->Recalculate(false, false);
  ASSERT_EQ(Net->PassCount, 2);
  struct Expected {
    const char* Name;
    TPipePath* S;
    bool Below, MultiStorey, Parallel;
    int32_t Family;
  };
  const Expected cases[] = {
      {"root", s1, false, false, false, 1},
      {"to the side-building valve", s2, false, false, false, 1},
      {"on past it", s3, false, true, false, 1},
      {"first run", r1.H, true, false, true, 1},
      {"its lower flat", r1.Low, true, false, false, 1},
      {"its vertical", r1.V, true, false, false, 1},
      {"its upper flat", r1.High, true, false, false, 1},
      {"to the meter", toMeter, true, false, false, 1},
      {"behind the meter", m, true, false, false, 3},
      {"cooker", cooker, true, false, false, 4},
      {"combi", combi, true, false, false, 4},
      {"second run", r2.H, true, false, true, 1},
      {"its lower flat", r2.Low, true, false, false, 1},
      {"its vertical", r2.V, true, false, false, 1},
      {"its upper flat", r2.High, true, false, false, 1},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.S->BelowBranch, c.Below);
    EXPECT_EQ(c.S->MultiStoreyBranch, c.MultiStorey);
    EXPECT_EQ(c.S->ParallelBranchLine, c.Parallel);
    EXPECT_EQ(c.S->LineFamily, c.Family);
    EXPECT_EQ(c.S->VerticalRun, c.S == r1.V || c.S == r2.V);
  }
  Project.Storeys.pop_back();
}

TEST_F(CalcTest, MarksAndTalliesBelowTheRootClearASegmentTheRootDoesNotFeed)
{
  // root -s1- [meter], and a segment apart from it carrying every mark the
  // root's walk makes and a unit-valve tally (as a recalculation would have
  // left them when it was joined): the walk does not reach it, the pass
  // clears them.
  TPipePath* s1 = To(Root, 10, 0);
  TCounter* meter = Meter(s1);
  TPipePath* apart = Path(Knot(100, 100, 50), Knot(110, 100, 50));
  for (TPipePath* p : {s1, apart}) {
    p->FeedsBoiler = p->CounterBelow = p->ArithmeticCounterBelow = p->LeadsToUnitValve = true;
    p->SideBuildingOnly = p->BoilerRoomBelow = p->LeadsToAppliance = true;
    p->CounterBelowLink = meter;
    p->UnitValves.ValveCount = p->UnitValves.FlatCount = 2;
    p->UnitValves.SeveralPlans = true;
  }
  Net->Recalculate(false, false);
  for (TPipePath* p : {s1, apart}) {
    EXPECT_EQ(p->UnitValves.ValveCount, 0);
    EXPECT_EQ(p->UnitValves.FlatCount, 0);
    EXPECT_FALSE(p->UnitValves.SeveralPlans);
  }
  EXPECT_TRUE(s1->CounterBelow);
  EXPECT_EQ(s1->CounterBelowLink, meter);
  EXPECT_FALSE(s1->FeedsBoiler);
  EXPECT_FALSE(s1->SideBuildingOnly);
  for (bool mark : {apart->FeedsBoiler, apart->CounterBelow, apart->ArithmeticCounterBelow, apart->LeadsToUnitValve,
                    apart->SideBuildingOnly, apart->BoilerRoomBelow, apart->LeadsToAppliance})
    EXPECT_FALSE(mark);
  EXPECT_EQ(apart->CounterBelowLink, nullptr);
}

// A riser rises over one spot from one storey into another, fed by no
// meter and not buried, from a room (not a garden) of either storey or
// as the start of an addition; its start is the end it is walked from.
TEST_F(CalcTest, ARiserRisesIntoAnotherStoreyFromARoom)
{
  FakeNetPlan upper;
  upper.SetPlanId(8);
  Project.Storeys.push_back({&upper, 100, 200});
  Plan->Room(1, TDoubleRect{-100, -100, 100, 100}, {});
  Plan->Room(rkGarden, TDoubleRect{200, -100, 300, 100}, {});
  struct Case {
    const char* Name;
    double X1, Z1, X2, Z2;
    int32_t Direction;
    bool FedByCounter, Buried, AdditionStart, Riser;
  };
  const Case cases[] = {
      {"up into the next storey from a room", 20, 50, 20, 150, 1, false, false, false, true},
      {"drawn down, walked up", 20, 150, 20, 50, -1, false, false, false, true},
      {"down into the storey below", 20, 150, 20, 50, 1, false, false, false, false},
      {"up within one storey", 20, 20, 20, 80, 1, false, false, false, false},
      {"up and across", 20, 50, 30, 150, 1, false, false, false, false},
      {"fed by a meter", 20, 50, 20, 150, 1, true, false, false, false},
      {"buried", 20, 50, 20, 150, 1, false, true, false, false},
      {"from a garden", 250, 50, 250, 150, 1, false, false, false, false},
      {"from no room", 500, 50, 500, 150, 1, false, false, false, false},
      {"from no room, starting an addition", 500, 50, 500, 150, 1, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePath* s = Path(Knot(c.X1, 0, c.Z1), Knot(c.X2, 0, c.Z2));
    s->Direction = c.Direction;
    s->FedByCounter = c.FedByCounter;
    s->Buried = c.Buried;
    s->AdditionStart = c.AdditionStart;
    EXPECT_EQ(Net->IsRiser(s), c.Riser);
  }
  Project.Storeys.pop_back();
}

TEST_F(CalcTest, NestedConsumptionValveMarksTheOuterOne)
{
  TPipePath* s1 = To(Root, 10, 0);
  TVane* outer = Vane(s1, 1);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TVane* inner = Vane(s2, 1);
  To(s2->Knot2, 30, 0);
  Net->Recalculate(false, false);
  EXPECT_TRUE(outer->HasConsumptionVaneBelow);
  EXPECT_FALSE(inner->HasConsumptionVaneBelow);
}

TEST_F(CalcTest, AdditionProjectRenumbersBelowValvesUnlessOneIsAboveTheLimit)
{
  struct Case {
    const char* Name;
    int StovePower; // besides a cooker
    std::vector<int32_t> Lines;
    bool AboveLimit;
  };
  // Cooker alone: 1.6 -> the valve takes 3.5, below the 5.0 limit.
  // Cooker and a 6.0 stove: 0.9 + 6.0 = 6.9 above it.
  const Case cases[] = {
      {"below the limit: numbered from the valve", 0, {0, 2, 3}, false},
      {"above the limit: numbered from the root", 44550, {1, 1, 2}, true},
  };
  Project.Addition = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    Vane(s1, 1);
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    TCounter* meter = Meter(s2);
    TPipePath* s3 = To(meter->OutputKnot, 17, 10);
    TPipeKnot* tee = s3->Knot2;
    Appliance<TOcak>(To(tee, 10, 20), 7740);
    if (c.StovePower)
      Appliance<TSoba>(To(tee, 20, 20), c.StovePower);
    Net->Recalculate(false, false);
    EXPECT_EQ((std::vector<int32_t>{s1->LineNo, s2->LineNo, s3->LineNo}), c.Lines);
    EXPECT_EQ(s1->AboveLimit, c.AboveLimit);
  }
}

/// An addition project's flat valve on a segment from the root, a meter on
/// the next segment and a segment behind the meter.
struct TAdditionFlat {
  TPipePath* Valved;
  TVane* Valve;
  TCounter* Meter;
  TPipePath* Behind;
};
TAdditionFlat AdditionFlat(CalcTest& T)
{
  T.Project.Addition = true;
  TPipePath* s1 = T.To(T.Root, 10, 0);
  TVane* valve = T.Vane(s1, 1);
  TCounter* meter = T.Meter(T.To(s1->Knot2, 20, 0));
  return {s1, valve, meter, T.To(meter->OutputKnot, 17, 10)};
}

TEST_F(CalcTest, LoadPassAfterTheRenumberingTalliesTheAppliancesAgain)
{
  // An addition project numbered from its flat valve: the first load pass
  // runs before the renumbering, with no line numbers yet, so it sums
  // nothing and tallies no appliance, and leaves the valve's 3.5 as it
  // found it. The renumbering gives the lines; the next load pass must run
  // again and tally the cooker behind the meter.
  const auto [s1, valve, meter, s3] = AdditionFlat(*this);
  TPipePath* s4 = To(s3->Knot2, 10, 20);
  Appliance<TOcak>(s4, 7740);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Net->Recalculate(true, false);
    ASSERT_EQ(Net->PassCount, 2);
    EXPECT_EQ(s1->LineNo, 0);
    EXPECT_GT(s3->LineNo, 0);
    EXPECT_EQ(s3->Appliances.CookerCount, 1);
    EXPECT_DOUBLE_EQ(s3->GetFlow(), 1.6);
    EXPECT_DOUBLE_EQ(valve->Load, 3.5);
  }
}

TEST_F(CalcTest, SecondPassSettlesTheValveLoadsTheFirstLeftUnsettled)
{
  // Four flat valves one below the other, listed from the top, and a
  // general appliance of more than the in-unit limit below the last. A
  // valve's load reads the one below it as it stands, so each load pass
  // settles one more valve from the bottom: the first calculation pass's
  // three leave the top valve at the unit flow, and the second pass, over
  // the same order and line numbers, must go on settling.
  TPipePath* s = To(Root, 10, 0);
  std::vector<TVane*> valves;
  for (int i = 0; i < 4; ++i) {
    valves.push_back(Vane(s, 1));
    s = To(s->Knot2, 10.0 * (i + 2), 0);
  }
  Appliance<TGnCihaz>(s, 60000);
  Net->Recalculate(true, false);
  ASSERT_EQ(Net->PassCount, 2);
  EXPECT_GT(valves.back()->Load, 5.0);
  for (const TVane* v : valves)
    EXPECT_DOUBLE_EQ(v->Load, valves.back()->Load);
}

TEST_F(CalcTest, SecondPassNumbersAgainWhatTheFirstPassChangedUnderItsNumbering)
{
  // root -s1- -s2- [flat valve] -s3- -s4- [cooker]. Each case has the first
  // pass change something its numbering read, so that the second pass's
  // lines differ from the first's; not so the pressures: the numbering reads
  // only pressures it gave before reading them or never gives, so what the
  // first pass gave moves no line of the second.
  struct TCase {
    const char* Name;
    std::array<int32_t, 4> Lines;
  };
  const TCase cases[] = {
      // The load passes make the main valve's unit count 1: it carries its
      // own load in the second pass only.
      {"main valve without units", {1, 2, 2, 2}},
      // s3 behind a copper meter is sized past the copper table; the
      // first pass's copper line sizes clamp it to s4's size.
      {"copper size past the table", {1, 1, 3, 3}},
      // The older regulator at s1's end gives s2 21 mbar instead of 300.
      {"pressure given by a regulator", {1, 2, 2, 2}},
      // The main valve is the first of two end fittings at s1's end (a
      // filter listed after it): s1's end fitting is still that valve.
      {"main valve before a filter", {1, 2, 2, 2}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    Reset();
    std::array<TPipePath*, 4> s{};
    s[0] = To(Root, 10, 0);
    s[1] = To(s[0]->Knot2, 20, 0);
    Vane(s[1], 1);
    TPipeKnot* at = s[1]->Knot2;
    if (i == 0 || i == 3) {
      TVane* main = Vane(s[0], 0);
      main->UnitCount = 0;
      main->ExtraFlow = 0;
      if (i == 3)
        Add<TFiltre>(s[0]);
    } else if (i == 1) {
      TCounter* meter = Meter(To(at, 30, 0));
      meter->CopperInUnit = true;
      at = meter->OutputKnot;
    } else if (i == 2) {
      s[0]->Pressure = 100;
      s[1]->Pressure = 300;
      Add<TRegulator>(s[0]);
    }
    s[2] = To(at, 40, 10);
    s[3] = To(s[2]->Knot2, 50, 10);
    Appliance<TOcak>(s[3], 7740);
    if (i == 1) {
      s[2]->DiameterIndex = CopperSizeCount + 1;
      s[3]->DiameterIndex = CopperSizeCount - 1;
    }
    Net->Recalculate(true, false);
    ASSERT_EQ(Net->PassCount, 2);
    EXPECT_EQ((std::array<int32_t, 4>{s[0]->LineNo, s[1]->LineNo, s[2]->LineNo, s[3]->LineNo}), c.Lines);
  }
}

TEST_F(CalcTest, SecondPassRenumbersAnAdditionProjectTheFirstDidNot)
{
  // An addition project whose flat valve was left above the in-unit limit
  // by the last recalculation (a stove, since made small): the first pass
  // numbers from the root, its load passes bring the valve below the limit,
  // and the second pass numbers from the valve (its first load pass before
  // the renumbering finds no line numbers where the first pass's settling
  // had them). The first recalculation renumbers in its first pass only.
  const auto [s1, valve, meter, s3] = AdditionFlat(*this);
  TPipePath* s2 = meter->Path;
  TPipeKnot* tee = s3->Knot2;
  TPipePath* cooker = To(tee, 10, 20);
  Appliance<TOcak>(cooker, 7740);
  auto* stove = Appliance<TSoba>(To(tee, 20, 20), 44550);
  Net->Recalculate(true, false);
  ASSERT_GT(valve->Load, 5.0);
  ASSERT_EQ(s1->LineNo, 1);
  stove->Power = 0;
  Net->Recalculate(true, false);
  ASSERT_EQ(Net->PassCount, 2);
  EXPECT_DOUBLE_EQ(valve->Load, 3.5);
  EXPECT_EQ((std::vector<int32_t>{s1->LineNo, s2->LineNo, s3->LineNo}), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_FALSE(s1->AboveLimit);
  EXPECT_EQ(s3->Appliances.CookerCount, 1);
  EXPECT_DOUBLE_EQ(cooker->GetFlow(), 1.6);
}

TEST_F(CalcTest, WalksEndOnLoopsAndSelfSegments)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipePath* s3 = To(s2->Knot2, 20, 10);
  Path(s3->Knot2, s1->Knot2); // closes a loop
  Path(s2->Knot2, s2->Knot2); // joins a knot to itself
  Vane(s3, 1);
  Net->Recalculate(true, true);
  EXPECT_EQ(Net->PassCount, 2);
  EXPECT_EQ(s1->LoadUnits, 1);
  // The walk's loop marks stand after a second pass that kept the numbering.
  EXPECT_TRUE(s2->Knot2->Looped);
}

TEST_F(CalcTest, LoadPassSumsAnyListOrderAndEndsOnShapesThatAreNoTree)
{
  // Five segments whose continuations are set by hand; the listed ones end
  // at a flat valve (one unit). A feeder listed after what it feeds, a
  // segment fed twice (counted by each feeder), a loop and a segment
  // feeding itself.
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Feeds;
    std::vector<int> Flats;
    std::array<int32_t, 5> Units;
  };
  const TCase cases[] = {
      {"tree listed from the leaves", {{4, 3}, {3, 1}, {3, 2}, {2, 0}}, {0, 1}, {1, 1, 1, 2, 2}},
      {"tree listed partly from the leaves", {{0, 2}, {0, 4}, {2, 1}, {1, 3}}, {3, 4}, {2, 1, 1, 1, 1}},
      {"segment fed twice", {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {3}, {2, 1, 1, 1, 0}},
      {"loop", {{0, 1}, {1, 2}, {2, 1}, {2, 3}}, {3}, {1, 1, 1, 1, 0}},
      {"segment feeding itself", {{0, 0}, {0, 1}}, {1}, {1, 1, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    std::vector<TPipePath*> s;
    for (int i = 0; i < 5; ++i)
      s.push_back(To(i == 0 ? Root : s.back()->Knot2, 10.0 * (i + 1), 0));
    for (TPipePath* p : s)
      p->LineNo = 1;
    for (const auto& [from, to] : c.Feeds)
      s[static_cast<size_t>(from)]->Downstream.push_back(s[static_cast<size_t>(to)]);
    for (int i : c.Flats)
      s[static_cast<size_t>(i)]->EndFitting = Vane(s[static_cast<size_t>(i)], 1);
    Net->ComputeLoads();
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(s[i]->LoadUnits, c.Units[i]) << "segment " << i;
  }
}

TEST_F(CalcTest, TheSpreadingCarriesAValvesLoadDownItsRunWhereverTheRunIsListed)
{
  // A run of three segments below a flat valve that carries more than the
  // unit flow (one unit and extra flow): each takes the valve segment's
  // units and extra flow, whether the list has it before the valve
  // segment, after it or in between.
  const std::vector<std::vector<size_t>> orders = {
      {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {0, 3, 1, 4, 2}, {2, 0, 4, 1, 3}};
  for (const std::vector<size_t>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    Reset();
    std::vector<TPipePath*> s;
    for (int i = 0; i < 5; ++i)
      s.push_back(To(i == 0 ? Root : s.back()->Knot2, 10.0 * (i + 1), 0));
    for (size_t i = 0; i + 1 < s.size(); ++i)
      s[i]->Downstream.push_back(s[i + 1]);
    for (TPipePath* p : s)
      p->LineNo = 1;
    s[1]->EndFitting = Vane(s[1], 1, 0, 5.0);
    std::vector<std::unique_ptr<TPipePath>> listed;
    for (const size_t i : order)
      for (auto& p : Net->Paths)
        if (p.get() == s[i])
          listed.push_back(std::move(p));
    Net->Paths = std::move(listed);
    Net->ComputeLoads();
    EXPECT_EQ(s[1]->LoadUnits, 1);
    EXPECT_GT(s[1]->ExtraFlow, 0.0);
    for (size_t i = 2; i < 5; ++i) {
      EXPECT_EQ(s[i]->LoadUnits, 1) << "segment " << i;
      EXPECT_EQ(s[i]->ExtraFlow, s[1]->ExtraFlow) << "segment " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Labels, selection and anodes
// ---------------------------------------------------------------------------

namespace {
std::vector<TPipePart*> LabelsOf(const TPipe& Net)
{
  std::vector<TPipePart*> out;
  for (const auto& p : Net.Parts)
    if (p->ClassName() == QLatin1String("THatLabel"))
      out.push_back(p.get());
  return out;
}
} // namespace

TEST_F(CalcTest, OneLabelPerLineHead)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  s2->DiameterIndex = 4; // a second line
  TPipePath* s3 = To(s2->Knot2, 30, 0);
  s3->DiameterIndex = 4;
  // A stray label on a segment that heads no line and a second one on s1.
  Add<THatLabel>(s3);
  auto* first = Add<THatLabel>(s1);
  Add<THatLabel>(s1);
  Net->Recalculate(false, false);
  std::vector<TPipePart*> labels = LabelsOf(*Net);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(s1->LineLabel, first);
  EXPECT_EQ(s2->LineLabel, labels[1]);
  EXPECT_EQ(labels[1]->Path, s2);
  EXPECT_EQ(s3->LineLabel, nullptr);

  // The second line's head goes: its label goes with it, no link stays.
  s3->DiameterIndex = 2;
  Net->DeletePath(s2);
  Net->Recalculate(false, false);
  labels = LabelsOf(*Net);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], first);
  EXPECT_EQ(s3->LineLabel, nullptr);
}

// The labels bound are those of the parts list as the recalculation ends,
// in its order, whatever the pass did to the list: a meter drawn among the
// labels moves to the end and a consumption valve makes a second pass. Each
// line head takes the first label placed on it (or a new one), the other
// labels go, and the labels kept stay in their order; a second
// recalculation keeps them all.
TEST_F(CalcTest, LabelsBoundWhenThePassMovesAMeterAmongThem)
{
  struct Case {
    const char* Name;
    /// The labels' segments in the order they are drawn (-1: the meter).
    std::vector<int> Drawn;
    bool Consumption;
  };
  // s0 and s1 head lines, s2 continues s1's line, s3 runs to the meter and
  // s4 from it.
  const Case cases[] = {
      {"a label per head, the meter first", {-1, 0, 1}, false},
      {"the same with two passes", {-1, 0, 1}, true},
      {"a stray and a second label on a head", {2, -1, 1, 0, 1, 2, 4}, true},
      {"the meter between two labels of one head", {1, -1, 1, 4, 3}, true},
      {"the meter after the labels", {0, 2, 1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    std::vector<TPipePath*> s;
    s.push_back(To(Root, 10, 0));
    s.push_back(To(s[0]->Knot2, 20, 0));
    s[1]->DiameterIndex = 4; // a second line
    s.push_back(To(s[1]->Knot2, 30, 0));
    s[2]->DiameterIndex = 4;
    s.push_back(To(s[2]->Knot2, 40, 0));
    std::vector<std::pair<TPipePart*, TPipePath*>> drawn;
    TCounter* meter = nullptr;
    for (const int at : c.Drawn) {
      if (at < 0) {
        meter = Meter(s[3]);
        s.push_back(To(meter->OutputKnot, 40, 10));
        continue;
      }
      ASSERT_LT(static_cast<size_t>(at), s.size());
      drawn.emplace_back(Add<THatLabel>(s[static_cast<size_t>(at)]), s[static_cast<size_t>(at)]);
    }
    if (c.Consumption)
      Vane(s[2], 1);
    Net->Recalculate(false, false);
    ASSERT_EQ(Net->PassCount, c.Consumption ? 2 : 1);
    // The pass moved the meter behind every part drawn after it.
    for (const auto& [label, on] : drawn)
      EXPECT_TRUE(on->LineLabel != label || Net->IndexOfPart(label) < Net->IndexOfPart(meter));
    // Each head's label is the first drawn on it (or a new one), every other
    // drawn label is gone, and those kept lead the labels in their order.
    std::vector<TPipePart*> kept;
    size_t heads = 0;
    for (TPipePath* p : s) {
      if (!p->StartsLine) {
        EXPECT_EQ(p->LineLabel, nullptr);
        continue;
      }
      ++heads;
      ASSERT_NE(p->LineLabel, nullptr);
      EXPECT_EQ(p->LineLabel->Path, p);
      const auto first = std::find_if(drawn.begin(), drawn.end(), [p](const auto& D) { return D.second == p; });
      if (first != drawn.end())
        EXPECT_EQ(p->LineLabel, first->first);
    }
    EXPECT_GE(heads, 3u);
    for (const auto& [label, on] : drawn)
      if (on->LineLabel == label)
        kept.push_back(label);
    const std::vector<TPipePart*> labels = LabelsOf(*Net);
    ASSERT_EQ(labels.size(), heads);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), labels.begin())) << "the drawn labels kept lead, in their order";
    Net->Recalculate(false, false);
    EXPECT_EQ(LabelsOf(*Net), labels);
  }
}

// A segment's link to a label bound elsewhere (or to none) is dropped by
// the next recalculation, whatever it held: a head takes its own label and
// any other segment none, the labels themselves stay as they are.
TEST_F(CalcTest, ALinkToALabelBoundElsewhereIsDropped)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  s2->DiameterIndex = 4; // a second line
  TPipePath* s3 = To(s2->Knot2, 30, 0);
  s3->DiameterIndex = 4;
  Net->Recalculate(false, false);
  const std::vector<TPipePart*> labels = LabelsOf(*Net);
  ASSERT_EQ(labels.size(), 2u);
  ASSERT_EQ(s1->LineLabel, labels[0]);
  ASSERT_EQ(s2->LineLabel, labels[1]);
  struct Case {
    const char* Name;
    TPipePath* Segment;
    TPipePart* Link;
  };
  const Case cases[] = {
      {"a segment that heads no line, the first line's label", s3, labels[0]},
      {"a segment that heads no line, the second line's label", s3, labels[1]},
      {"the second line's head, the first line's label", s2, labels[0]},
      {"the first line's head, the second line's label", s1, labels[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Segment->LineLabel = c.Link;
    Net->Recalculate(false, false);
    EXPECT_EQ(LabelsOf(*Net), labels);
    EXPECT_EQ(s1->LineLabel, labels[0]);
    EXPECT_EQ(s2->LineLabel, labels[1]);
    EXPECT_EQ(s3->LineLabel, nullptr);
  }
}

TEST_F(CalcTest, AnUnchangedNetworkKeepsItsLabelsAndANewHeadGetsOne)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  s2->DiameterIndex = 4;
  TPipePath* s3 = To(s1->Knot2, 10, 10);
  Net->Recalculate(false, false);
  auto parts = [this] {
    std::vector<TPipePart*> out;
    for (const auto& p : Net->Parts)
      out.push_back(p.get());
    return out;
  };
  const std::vector<TPipePart*> before = parts();
  ASSERT_EQ(LabelsOf(*Net).size(), 3u);
  const std::vector<TPipePart*> links = {s1->LineLabel, s2->LineLabel, s3->LineLabel};
  // A label moved by hand stays as it is.
  static_cast<THatLabel*>(s2->LineLabel)->OffsetX = 7;
  Net->Recalculate(false, false);
  EXPECT_EQ(parts(), before);
  ASSERT_EQ((std::vector<TPipePart*>{s1->LineLabel, s2->LineLabel, s3->LineLabel}), links);
  EXPECT_EQ(static_cast<THatLabel*>(s2->LineLabel)->OffsetX, 7);

  // A new line head: its label comes last, the others stay where they were.
  TPipePath* s4 = To(s2->Knot2, 30, 0);
  s4->DiameterIndex = 2;
  Net->Recalculate(false, false);
  std::vector<TPipePart*> after = parts();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(s4->LineLabel, after.back());
  EXPECT_EQ(after.back()->Path, s4);
}

// Each recalculation binds the labels to the heads its numbering gave,
// whatever the list order, the heads of the recalculation before, and
// whether the display numbers were made (with the analysis): a head keeps
// its label or takes a new one, any other segment links to none.
TEST_F(CalcTest, LabelsFollowTheHeadsOfEachNumberingInAnyListOrder)
{
  struct Case {
    const char* Name;
    std::array<int, 4> Order; // the run's segments in list order
    bool Analyse;
  };
  const Case cases[] = {
      {"drawn from the root", {0, 1, 2, 3}, false},
      {"drawn from the end", {3, 2, 1, 0}, false},
      {"drawn interleaved", {2, 0, 3, 1}, false},
      {"drawn from the root, with the analysis", {0, 1, 2, 3}, true},
      {"drawn interleaved, with the analysis", {2, 0, 3, 1}, true},
  };
  // The run's sizes in each recalculation: the lines and their heads move.
  const std::array<std::array<uint8_t, 4>, 3> sizes = {{{2, 2, 4, 4}, {2, 4, 4, 2}, {4, 4, 4, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    std::array<TPipeKnot*, 5> k{Root, Knot(10, 0, 50), Knot(20, 0, 50), Knot(30, 0, 50), Knot(40, 0, 50)};
    std::array<TPipePath*, 4> s{};
    for (const int i : c.Order)
      s[static_cast<size_t>(i)] = Path(k[static_cast<size_t>(i)], k[static_cast<size_t>(i) + 1]);
    for (size_t round = 0; round < sizes.size(); ++round) {
      SCOPED_TRACE(round);
      for (size_t i = 0; i < s.size(); ++i)
        s[i]->DiameterIndex = sizes[round][i];
      Net->Recalculate(c.Analyse, false);
      size_t heads = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        // A new line where the size changes along the run.
        const bool head = i == 0 || sizes[round][i] != sizes[round][i - 1];
        ASSERT_EQ(s[i]->StartsLine, head) << "segment " << i;
        if (!head) {
          EXPECT_EQ(s[i]->LineLabel, nullptr) << "segment " << i;
          continue;
        }
        ++heads;
        ASSERT_NE(s[i]->LineLabel, nullptr) << "segment " << i;
        EXPECT_EQ(s[i]->LineLabel->Path, s[i]) << "segment " << i;
      }
      EXPECT_EQ(LabelsOf(*Net).size(), heads);
    }
  }
}

TEST_F(CalcTest, SelectedSegmentStaysSelected)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = Net->IndexOfPath(s2);
  // The meter's output knot and the parts' order change in the pass.
  Meter(s2);
  Net->Recalculate(false, false);
  EXPECT_EQ(Net->GetSelectedPath(), s2);
}

TEST_F(CalcTest, AnodeOnTheLongestSegmentOfABuriedRun)
{
  // Three buried segments of one line, the middle one the longest.
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 40, 0);
  TPipePath* s3 = To(s2->Knot2, 50, 0);
  TPipePath* s4 = To(s3->Knot2, 60, 0); // not buried
  for (TPipePath* s : {s1, s2, s3})
    s->Buried = true;
  Net->Recalculate(false, false);
  EXPECT_FALSE(s1->ShowsMgAnode);
  EXPECT_TRUE(s2->ShowsMgAnode);
  EXPECT_FALSE(s3->ShowsMgAnode);
  EXPECT_FALSE(s4->ShowsMgAnode);

  for (TPipePath* s : {s1, s2, s3})
    s->ShowMgAnode = false;
  Net->Recalculate(false, false);
  EXPECT_FALSE(s2->ShowsMgAnode);

  // Shown again, then no segment buried: no mark is left.
  for (TPipePath* s : {s1, s2, s3})
    s->ShowMgAnode = true;
  Net->Recalculate(false, false);
  ASSERT_TRUE(s2->ShowsMgAnode);
  for (TPipePath* s : {s1, s2, s3})
    s->Buried = false;
  Net->Recalculate(false, false);
  EXPECT_FALSE(s2->ShowsMgAnode);
}

TEST_F(CalcTest, TheRecalculationClearsTheKnotsDrawingOffsets)
{
  // Two passes (a consumption valve): the offsets the drawing left go.
  TPipePath* s1 = To(Root, 10, 0);
  Vane(s1, 1);
  To(s1->Knot2, 20, 0);
  for (auto& k : Net->Knots) {
    k->IsoHeight = k->IsoShiftX = k->IsoShiftY = 1;
    k->IsoPlanShiftX = k->IsoPlanShiftY = 2;
    k->MeterShiftX = k->MeterShiftY = 3;
  }
  Net->Recalculate(false, false);
  ASSERT_EQ(Net->PassCount, 2);
  for (auto& k : Net->Knots)
    for (double v : {k->IsoHeight, k->IsoShiftX, k->IsoShiftY, k->IsoPlanShiftX, k->IsoPlanShiftY, k->MeterShiftX,
                     k->MeterShiftY})
      EXPECT_EQ(v, 0);
}

TEST_F(CalcTest, AKnotNoSegmentReachesHasItsPassMarksClearedToo)
{
  // The knots the segments reach are cleared as the numbering meets them;
  // a knot of no segment is cleared all the same, in one pass or two.
  struct TCase {
    const char* Name;
    bool Valve;
    int32_t Passes;
  };
  for (const TCase& c : {TCase{"one pass", false, 1}, TCase{"two passes", true, 2}}) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    if (c.Valve)
      Vane(s1, 1);
    TPipeKnot* loose = Knot(50, 50);
    loose->IsoHeight = 1;
    loose->MeterTurn = true;
    Net->Recalculate(false, false);
    ASSERT_EQ(Net->PassCount, c.Passes);
    EXPECT_EQ(loose->IsoHeight, 0);
    EXPECT_FALSE(loose->MeterTurn);
  }
}

TEST_F(CalcTest, NothingHappensWhileTheCalculationIsOff)
{
  TPipePath* s1 = To(Root, 10, 0);
  Net->CalcEnabled = false;
  Net->Recalculate(true, true);
  EXPECT_EQ(s1->LineNo, 0);
  EXPECT_EQ(Net->PassCount, 0);
  EXPECT_TRUE(LabelsOf(*Net).empty());
}

} // namespace

TEST_F(CalcTest, ASegmentBelowTwoMetersOrTwoValvesTakesTheOneListedLast)
{
  // root -s1 [meter or flat valve]- -s2 [meter or flat valve]- -s3: s3 lies
  // below both ends, s2 below the first. Whichever of s1 and s2 the list
  // has last gives s3 its meter or valve; s2 keeps its own valve only when
  // it is listed after s1.
  struct Case {
    const char* Name;
    bool Meters;
    bool UpperLast;
  };
  const Case cases[] = {{"meters, the lower listed last", true, false},
                        {"meters, the upper listed last", true, true},
                        {"valves, the lower listed last", false, false},
                        {"valves, the upper listed last", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TPipePart* upper = c.Meters ? static_cast<TPipePart*>(Meter(s1)) : Vane(s1, 1);
    TPipePath* s2 = To(c.Meters ? static_cast<TCounter*>(upper)->OutputKnot : s1->Knot2, 20, 0);
    TPipePart* lower = c.Meters ? static_cast<TPipePart*>(Meter(s2)) : Vane(s2, 1);
    TPipePath* s3 = To(c.Meters ? static_cast<TCounter*>(lower)->OutputKnot : s2->Knot2, 30, 0);
    Appliance<TOcak>(s3, 7740);
    if (c.UpperLast) {
      std::vector<std::unique_ptr<TPipePath>> listed;
      for (const TPipePath* s : {s3, s2, s1})
        for (auto& p : Net->Paths)
          if (p && p.get() == s)
            listed.push_back(std::move(p));
      Net->Paths = std::move(listed);
    }
    Net->Recalculate(false, false);
    TPipePart* const last = c.UpperLast ? upper : lower;
    if (c.Meters) {
      EXPECT_EQ(s2->Counter, upper);
      EXPECT_TRUE(s2->AfterCounter);
      EXPECT_EQ(s3->Counter, last);
      EXPECT_EQ(s3->AfterCounter, last == lower);
      EXPECT_TRUE(s3->FedByCounter);
    } else {
      EXPECT_EQ(s2->ConsumptionVane, last);
      EXPECT_EQ(s3->ConsumptionVane, last);
      EXPECT_TRUE(s3->InConsumptionSubtree);
      EXPECT_TRUE(static_cast<TVane*>(upper)->HasConsumptionVaneBelow);
      EXPECT_FALSE(static_cast<TVane*>(lower)->HasConsumptionVaneBelow);
    }
  }
}
