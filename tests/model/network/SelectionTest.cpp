// Selection queries over the part classes and sub-selection states, content
// queries, device rows and the small commands.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/DeviceRows.h"
#include "model/network/TPipeKeyEdits.h"
#include "project/BeforeChangeHook.h"
#include "project/IKeyEdits.h"
#include "tests/model/network/CalcFixture.h"

namespace {

// Builds small pipe networks on the calculation fixture, selects a part or a segment and checks
// what the network answers: the typed selection queries, the content questions the sheets ask, the
// device rows and the commands behind the keyboard. A selection is a kind plus an index, so the
// tests set both through SelectPart() or SelectPath() before they ask. Several tests call
// Recalculate() once the segments stand and before they query. The constructor lays Line, the
// first segment from Root; after Reset() a test starts again from Root.
struct SelectionTest : CalcTest {
  TPipePath* Line = nullptr;
  SelectionTest() { Line = To(Root, 1, 0); }
  // What gets stored is the part's position in the list, so P must already belong to the network.
  // The kind has to go with it, because the same number under pskPath would mean a segment.
  void SelectPart(TPipePart* P)
  {
    Net->SelectionKind = pskPart;
    Net->SelectionIndex = Net->IndexOfPart(P);
  }
  void SelectPath(TPipePath* P)
  {
    Net->SelectionKind = pskPath;
    Net->SelectionIndex = Net->IndexOfPath(P);
  }
  /// The names of the queries that answer something for the selection.
  std::set<std::string> Answers()
  {
    // The lambdas return different pointer types, and std::function converts them to const void*,
    // which lets queries for unrelated classes share one map. Just null or not null is kept, so
    // which object came back is not compared here.
    const std::map<std::string, std::function<const void*()>> queries = {
        {"Part", [&] { return Net->GetSelectedPart(); }},
        {"Vane", [&] { return Net->GetSelectedVane(); }},
        {"MainVane", [&] { return Net->GetSelectedMainVane(); }},
        {"SolenoidVane", [&] { return Net->GetSelectedSolenoidVane(); }},
        {"Counter", [&] { return Net->GetSelectedCounter(); }},
        {"Cihaz", [&] { return Net->GetSelectedCihaz(); }},
        {"GnCihaz", [&] { return Net->GetSelectedGnCihaz(); }},
        {"Kombi", [&] { return Net->GetSelectedKombi(); }},
        {"Sofben", [&] { return Net->GetSelectedSofben(); }},
        {"Soba", [&] { return Net->GetSelectedSoba(); }},
        {"Ocak", [&] { return Net->GetSelectedOcak(); }},
        {"HeatOcak", [&] { return Net->GetSelectedHeatOcak(); }},
        {"Hermetic", [&] { return Net->GetSelectedHermeticCihaz(); }},
        {"KombiOcakSoba", [&] { return Net->GetSelectedKombiOcakSoba(); }},
        {"AnyKazan", [&] { return Net->GetSelectedAnyKazan(); }},
        {"Kazan", [&] { return Net->GetSelectedKazan(); }},
        {"KombiKazan", [&] { return Net->GetSelectedKombiKazan(); }},
        {"KazanWithBurner", [&] { return Net->GetSelectedKazanWithBurner(); }},
        {"KazanByUnits", [&] { return Net->GetSelectedKazanByUnits(); }},
        {"Baca", [&] { return Net->GetSelectedBaca(); }},
        {"KazanFlue", [&] { return Net->GetSelectedKazanFlue(); }},
        {"Hava", [&] { return Net->GetSelectedHava(); }},
        {"FanHava", [&] { return Net->GetSelectedFanHava(); }},
        {"Energy", [&] { return Net->GetSelectedEnergy(); }},
    };
    // Comparing the whole set with the expected one catches a query that answers too much as well
    // as one that stays silent.
    std::set<std::string> names;
    for (const auto& [name, query] : queries)
      if (query())
        names.insert(name);
    return names;
  }
};

TEST_F(SelectionTest, QueriesByClassAndSubSelection)
{
  struct Case {
    const char* Name;
    // Called inside the loop, so the part comes into being when its case runs and Line does not
    // carry the parts of the other cases.
    std::function<TPipePart*()> Make;
    std::set<std::string> Expected;
  };
  // Boilers descend from the cooker class: the combi/cooker/heater panel answers them too.
  const std::set<std::string> kazan = {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Kazan", "KazanByUnits"};
  // A plain boiler answers both Kazan and KazanByUnits. Sub-selecting its power line, flue or
  // ventilation takes those two names away and adds the names of the sub-object, while Part,
  // Cihaz, KombiOcakSoba and AnyKazan go on answering.
  const Case cases[] = {
      {"main valve", [&] { return Vane(Line, 0); }, {"Part", "Vane", "MainVane"}},
      {"solenoid valve", [&] { return Vane(Line, 6); }, {"Part", "Vane", "SolenoidVane"}},
      {"meter", [&] { return Meter(Line); }, {"Part", "Counter"}},
      {"combi (hermetic)", [&] { return Add<TKombi>(Line); }, {"Part", "Cihaz", "Kombi", "KombiOcakSoba", "Hermetic"}},
      {"combi with an open flue",
       [&] {
         // The case above shows that a new combi counts as hermetic; flue type 0 removes just that
         // one answer.
         auto* k = Add<TKombi>(Line);
         k->FlueType = 0;
         return k;
       },
       {"Part", "Cihaz", "Kombi", "KombiOcakSoba"}},
      {"water heater is no combi", [&] { return Add<TSofben>(Line); },
       {"Part", "Cihaz", "Sofben", "KombiOcakSoba", "Hermetic"}},
      {"room heater", [&] { return Add<TSoba>(Line); }, {"Part", "Cihaz", "Soba", "KombiOcakSoba", "Hermetic"}},
      {"cooker", [&] { return Add<TOcak>(Line); }, {"Part", "Cihaz", "Ocak", "KombiOcakSoba"}},
      {"general appliance is no plain cooker", [&] { return Add<TGnCihaz>(Line); },
       {"Part", "Cihaz", "GnCihaz", "KombiOcakSoba"}},
      {"bain-marie is a heating appliance", [&] { return Add<TBenmari>(Line); },
       {"Part", "Cihaz", "GnCihaz", "HeatOcak", "KombiOcakSoba"}},
      {"boiler", [&] { return Add<TKazan>(Line); }, kazan},
      {"boiler with a fan burner",
       [&] {
         auto* k = Add<TKazan>(Line);
         k->FanBurner = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Kazan", "KazanByUnits", "KazanWithBurner"}},
      {"combi boiler (fan burner) is no plain boiler", [&] { return Add<TKombiKazan>(Line); },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "KombiKazan", "KazanWithBurner"}},
      {"boiler with its power line sub-selected",
       [&] {
         auto* k = Add<TKazan>(Line);
         // A sub-selection takes two things here: the object, owned by the boiler, and the flag
         // that marks it as selected.
         k->Energy = std::make_unique<TEnergy>(k);
         k->EnergySelected = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Energy"}},
      {"boiler with its flue sub-selected",
       [&] {
         auto* k = Add<TKazan>(Line);
         k->Flue = std::make_unique<TBaca>(k, 10, 0);
         k->FlueSelected = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Baca", "KazanFlue"}},
      {"hermetic boiler flue sub-selected",
       [&] {
         auto* k = Add<TKazan>(Line);
         k->Flue = std::make_unique<TBaca>(k, 10, 0);
         // The flue still answers as Baca, but a hermetic one is no longer a KazanFlue. Compare
         // the case above, which differs in this flag alone.
         k->Flue->Hermetic = true;
         k->FlueSelected = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Baca"}},
      {"boiler with its fan-driven upper ventilation sub-selected",
       [&] {
         auto* k = Add<TKazan>(Line);
         k->UpperVent = std::make_unique<THava>(false);
         // Forced is what adds FanHava to Hava. The combi boiler case below leaves it unset and
         // gets Hava alone.
         k->UpperVent->Forced = true;
         k->UpperVentSelected = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Hava", "FanHava"}},
      {"combi boiler with a ventilation sub-selected",
       [&] {
         // The same rule holds for the combi boiler: with its ventilation sub-selected it loses
         // KombiKazan and also KazanWithBurner, which it answers when selected as a whole.
         auto* k = Add<TKombiKazan>(Line);
         k->LowerVent = std::make_unique<THava>(true);
         k->LowerVentSelected = true;
         return k;
       },
       {"Part", "Cihaz", "KombiOcakSoba", "AnyKazan", "Hava"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePart* part = c.Make();
    SelectPart(part);
    EXPECT_EQ(Answers(), c.Expected);
    // An index past the end answers nothing.
    Net->SelectionIndex = static_cast<int32_t>(Net->Parts.size());
    EXPECT_EQ(Answers(), std::set<std::string>{});
    // Takes the part off Line again before the next case adds its own. The pointer must not be
    // used after this.
    Net->DeletePart(part);
  }
}

TEST_F(SelectionTest, SelectedSegmentAnswersTheValveAtItsEnd)
{
  // With a segment selected, the valve queries look at the valve standing on that segment, while
  // GetSelectedPart() stays null because the selection kind is still a path.
  TVane* v = Vane(Line, 0);
  SelectPath(Line);
  EXPECT_EQ(Net->GetSelectedVane(), v);
  EXPECT_EQ(Net->GetSelectedMainVane(), v);
  EXPECT_EQ(Net->GetSelectedPart(), nullptr);
}

TEST_F(SelectionTest, ContentQueries)
{
  auto* boiler = Add<TKazan>(Line);
  // The unit count is the sum of flats and shops, here 3 + 1 = 4, and GetKazanBBS() below gives
  // the same 4.
  boiler->Flats = 3;
  boiler->Shops = 1;
  boiler->Flue = std::make_unique<TBaca>(boiler, 10, 0);
  EXPECT_TRUE(Net->NeedsFlueSheet());
  // The project's sheet selection asks through the network interface.
  EXPECT_TRUE(static_cast<INetwork&>(*Net).NeedsFlueSheet());
  boiler->Flue->Hermetic = true;
  EXPECT_FALSE(Net->NeedsFlueSheet());
  // Hermetic goes back to false first, so that the next negative answer can come only from the
  // condensing boiler with its maker's flue and not from the earlier reason.
  boiler->Flue->Hermetic = false;
  boiler->IsCondensing = true;
  boiler->MakersFlue = true;
  EXPECT_FALSE(Net->NeedsFlueSheet());
  EXPECT_TRUE(Net->HasKazan());
  EXPECT_EQ(Net->GetKazanUnitCount(), 4);
  EXPECT_EQ(Net->GetKazanBBS(), 4);
  EXPECT_FALSE(Net->HasKazanVentilation());
  boiler->LowerVent = std::make_unique<THava>(true);
  EXPECT_TRUE(Net->HasKazanVentilation());

  EXPECT_FALSE(Net->HasMainVaneOrRegulator());
  TPipePath* toMeter = To(Line->Knot2, 2, 0);
  // Valve kind 1 with unit kind 3 stands for a boiler room, as in the table of dwelling valves
  // further down. The meter sits on the next segment, so it takes its use from this valve.
  TVane* flat = Vane(toMeter, 1, 3);
  TPipePath* second = To(toMeter->Knot2, 3, 0);
  TCounter* meter = Meter(second);
  Net->Recalculate(false, false);
  EXPECT_EQ(Net->GetCounterCount(), 1);
  EXPECT_TRUE(Net->HasBoilerRoomCounter());
  EXPECT_FALSE(Net->HasSingleUnitCounter());
  // Changing the unit kind turns the boiler room meter into a single unit's meter. No
  // Recalculate() follows, so the query has to read the valve's present value and not a stored
  // result.
  flat->UnitKindValue = 4;
  EXPECT_TRUE(Net->HasSingleUnitCounter());
  EXPECT_FALSE(Net->HasCopperCounter());
  meter->CopperInUnit = true;
  EXPECT_TRUE(Net->HasCopperCounter());
  // The sheets ask the same through the network interface.
  INetwork& asked = *Net;
  EXPECT_TRUE(asked.NeedsKazanBBS());
  EXPECT_TRUE(asked.HasKazanVentilation());
  EXPECT_FALSE(asked.HasBoilerRoomMeter());  // the valve now serves a single unit
  EXPECT_TRUE(asked.HasSingleUnitMeter());
  EXPECT_TRUE(asked.HasCopperLines());
  EXPECT_EQ(asked.Meters(), std::vector<IMeter*>{meter});
  // The boiler, the kind 1 valve and the meter do not count as a main valve or regulator. The kind
  // 0 valve added next does.
  EXPECT_FALSE(Net->HasMainVaneOrRegulator());
  Vane(second, 0);
  EXPECT_TRUE(Net->HasMainVaneOrRegulator());
  EXPECT_EQ(Net->GetSupplyPressure(), 21);
}

TEST_F(SelectionTest, EmptyNetworkHasNoPressureClass)
{
  // The fixture has already laid Line, so the network must be cleared to be empty. Without
  // segments neither pressure class is reported, and the unit count is 0 instead of a failure.
  Net->Clear();
  EXPECT_FALSE(Net->HasLowPressurePath());
  EXPECT_FALSE(Net->HasMediumPressurePath());
  EXPECT_EQ(Net->GetKazanUnitCount(), 0);
}

TEST_F(SelectionTest, LongestSegmentOfALineKeepsTheFirstOfEqualOnes)
{
  TPipePath* b = To(Line->Knot2, 2, 0);
  TPipePath* c = To(b->Knot2, 4, 0);
  // The lengths are 5000, 7000 and 7000, so b and c tie for the longest and b, the earlier one,
  // must win. A comparison that also accepts equal lengths would return c.
  Line->UserLength = 5000;
  b->UserLength = 7000;
  c->UserLength = 7000;
  Net->Recalculate(false, false);
  // The three segments run on without a branch and so share one line number. If they did not, the
  // tie would never be put to the test, hence the ASSERT.
  ASSERT_EQ(b->LineNo, Line->LineNo);
  EXPECT_EQ(Net->GetLongestPathOfLine(Line->LineNo), b);
  // A line number that no segment carries gives null, so callers have to check the result.
  EXPECT_EQ(Net->GetLongestPathOfLine(99), nullptr);
}

TEST_F(SelectionTest, DeviceRowsStayOnTheirSideOfTheConsumptionValve)
{
  auto* reg = Add<TRegulatorX>(Line);
  reg->Brand = QStringLiteral("MADAS");
  // The network goes on from the regulator's own output knot and not from Line's end knot, which
  // puts the regulator between the two segments.
  TPipePath* b = To(reg->OutputKnot, 2, 0);
  TVane* quake = Vane(b, 6);
  // Both solenoid valves in this test are kind 6. Purpose 2 makes this one appear as row 4, the
  // mechanical earthquake valve, while the one behind the consumption valve keeps the default and
  // appears as row 5.
  quake->SolenoidPurpose = 2;
  TPipePath* c = To(b->Knot2, 3, 0);
  // This kind 1 valve is the border. The network's rows stop before it, and the rows asked from
  // the segment behind it hold the filter and the solenoid valve but nothing from upstream.
  Vane(c, 1);
  TPipePath* inside = To(c->Knot2, 4, 0);
  Add<TFiltre>(inside);
  Vane(To(inside->Knot2, 5, 0), 6);
  Net->Recalculate(false, false);
  QStringList rows;
  Net->AddDeviceRows(rows);
  // A row is number, name and brand joined by bars. A device without a brand keeps the last bar,
  // so the number of fields stays the same.
  EXPECT_EQ(rows, (QStringList{"1|Regülatör|MADAS", "4|Mekanik Deprem Vanası|"}));
  rows.clear();
  inside->AddDeviceRows(rows);
  EXPECT_EQ(rows, (QStringList{"9|Filtre|", "5|Selenoid Vana|"}));
}

TEST_F(SelectionTest, WallDeviceRowsOfAUnitOrOfTheCommonAreas)
{
  // Three walls with a gas alarm, a CO alarm and an earthquake sensor, the
  // first two in a flat's room, the sensor in a common area's room.
  TNetPath* w1 = Plan->Wall(0, 0, 10, 0);
  TNetPath* w2 = Plan->Wall(0, 5, 10, 5);
  TNetPath* w3 = Plan->Wall(20, 0, 30, 0);
  TNetRegion* kitchen = Plan->Room(0, {0, 0, 10, 5}, {w1, w2});
  TNetRegion* landing = Plan->Room(12, {20, 0, 30, 5}, {w3});
  // Plan->Units owns the new unit; the returned pointer is only borrowed. The unit refers to its
  // rooms by plain pointer, so the room has to exist before it.
  auto unit = [&](uint8_t Kind, TNetRegion* Room) {
    auto u = std::make_unique<TNetRegion>(Plan.get());
    u->RegionClass = rcUnit;
    u->UnitKind = Kind;
    u->Rooms.push_back(Room);
    Plan->Units.push_back(std::move(u));
    return Plan->Units.back().get();
  };
  TNetRegion* flat = unit(ukFlat, kitchen);
  unit(ukCommon, landing);
  const std::pair<TNetPath*, uint8_t> devices[] = {{w1, wdGasAlarm}, {w2, wdCoAlarm}, {w3, wdEarthquakeSensor}};
  for (const auto& [wall, kind] : devices) {
    wall->DevicePresent = 1;
    wall->DeviceKind = kind;
    // The device's room decides whose rows it joins: both alarms hang in the kitchen, which
    // belongs to the flat, and the sensor hangs in the landing, which belongs to the common areas.
    wall->DeviceRoom = wall == w3 ? landing : kitchen;
  }
  QStringList rows;
  AddWallDeviceRows(*Plan, rows, flat);
  EXPECT_EQ(rows, (QStringList{"6|Gaz Alarm Cihazı|", "7|CO Alarm Cihazı|"}));
  rows.clear();
  // The network's own rows take in the common area's sensor but leave out the flat's two alarms,
  // which were listed for the flat above.
  Net->AddDeviceRows(rows);
  EXPECT_EQ(rows, QStringList{"8|Deprem Cihazı|"});
}

TEST_F(SelectionTest, SmallCommands)
{
  TPipePath* b = To(Line->Knot2, 2, 0);
  TPipePath* c = To(b->Knot2, 2, 1);
  Net->Recalculate(false, false);
  // Keyboard walk down and back up.
  SelectPath(Line);
  // Besides the selected segment, the walk also moves ActiveKnot to the end of the new segment.
  Net->SelectNextPath();
  EXPECT_EQ(Net->GetSelectedPath(), b);
  EXPECT_EQ(Net->ActiveKnot, b->GetEndKnot());
  Net->SelectPreviousPath();
  EXPECT_EQ(Net->GetSelectedPath(), Line);
  // Draw ratios back to 100.
  c->DrawRatio = 40;
  Net->ResetDrawRatios();
  EXPECT_EQ(c->DrawRatio, 100);
  // The service box moves to the end of a free last segment only.
  auto* box = Add<TSBox>(uint8_t{0}, Root);
  // The combi occupies the end of c, so the first move is refused and RootKnot stays at Root.
  // Segment d, added later, ends free and lets the box move.
  Add<TKombi>(c);
  Net->Recalculate(false, false);
  SelectPath(c);
  Net->MoveServiceBoxToSelection();
  EXPECT_EQ(Net->RootKnot, Root);
  TPipePath* d = To(b->Knot2, 3, 0);
  Net->Recalculate(false, false);
  SelectPath(d);
  Net->MoveServiceBoxToSelection();
  // The start knot of the network and the knot of the box have to move together, so both are
  // checked.
  EXPECT_EQ(Net->RootKnot, d->Knot2);
  EXPECT_EQ(box->GetKnot(), d->Knot2);
}

TEST_F(SelectionTest, TheViewsKeysReachTheNetwork)
{
  // The key edits have to be installed before NetworkKeyEdits() is asked for them. hold is passed
  // in along with the network and stays in scope for as long as keys is used.
  InstallNetworkKeyEdits();
  TPipePath* b = To(Line->Knot2, 2, 0);
  Net->Recalculate(false, false);
  std::unique_ptr<INetworkKeyEdits> hold;
  INetworkKeyEdits* keys = NetworkKeyEdits(Net.get(), hold);
  ASSERT_NE(keys, nullptr);
  SelectPath(Line);
  keys->SelectNextPath();
  EXPECT_EQ(Net->GetSelectedPath(), b);
  TDoublePoint mid;
  double length = 0;
  int32_t size = -1;
  ASSERT_TRUE(keys->GetSelectedPath(mid, length, size));
  EXPECT_EQ(size, b->DiameterIndex);
  // No segment is passed: the diameter goes to the selected one, which is b after the step above.
  keys->SetPathDiameter(4);
  EXPECT_EQ(b->DiameterIndex, 4);
  keys->SelectPreviousPath();
  EXPECT_EQ(Net->GetSelectedPath(), Line);
  // The knot between the two segments feeds further; the last one does not.
  EXPECT_TRUE(keys->HasFollowingPaths(Line->GetEndKnot()));
  EXPECT_FALSE(keys->HasFollowingPaths(b->GetEndKnot()));
  EXPECT_TRUE(keys->IsRootKnot(Net->RootKnot));
  EXPECT_FALSE(keys->IsRootKnot(b->GetEndKnot()));
}

TEST_F(SelectionTest, TheViewsKeysEditDwellingValves)
{
  InstallNetworkKeyEdits();
  int hooks = 0;
  // The hook keeps a reference to the local counter, so it is reset at the end of the test, before
  // the counter goes out of scope.
  BeforeChangeHook::Set([&hooks] { ++hooks; });
  std::unique_ptr<INetworkKeyEdits> hold;
  INetworkKeyEdits* keys = NetworkKeyEdits(Net.get(), hold);
  ASSERT_NE(keys, nullptr);
  // Which selected valve counts as a dwelling's.
  const struct {
    const char* Name;
    uint8_t Kind, UnitKind;
    bool Dwelling;
  } kinds[] = {{"flat", 1, 0, true},         {"basement flat", 1, 4, true}, {"several flats", 1, 5, true},
               {"shop", 1, 1, false},        {"boiler room", 1, 3, false},  {"main valve", 0, 0, false}};
  // The rule under test is kind 1 together with unit kind 0, 4 or 5. Unit kinds 1 and 3 are
  // refused, and so is a main valve of kind 0 although its unit kind is 0.
  for (const auto& c : kinds) {
    SCOPED_TRACE(c.Name);
    TVane* v = Vane(To(Line->Knot2, 5, 5), c.Kind, c.UnitKind);
    v->UnitNumber = "3";
    SelectPart(v);
    TDoublePoint at;
    QString no;
    EXPECT_EQ(keys->IsDwellingValveSelected(), c.Dwelling);
    EXPECT_EQ(keys->GetSelectedDwellingValve(at, no), c.Dwelling);
    if (c.Dwelling) {
      EXPECT_EQ(at, v->GetKnot()->Position());
      EXPECT_EQ(no, "3");
    }
  }
  // Clears away the valves numbered 3 from the table, so that the renumbering below meets just the
  // three flats.
  Reset();

  // Flat 4 with a meter; flat 1 above it, flat 9 below it, each with a meter
  // that knows its subscriber.
  TPipePath* s1 = To(Root, 10, 0);
  auto flat = [&](const char* No, double Z) {
    TPipePath* p = To(s1->Knot2, 10, 5, Z);
    TVane* v = Vane(p, 1);
    v->UnitNumber = No;
    v->SubscriberText = "ABONE";
    TCounter* m = Meter(p);
    m->CustomerName = "Ali";
    m->SubscriberNo = "123";
    m->SubscriberId = "456";
    return std::make_pair(v, m);
  };
  auto [v4, m4] = flat("4", 50);
  auto [v1, m1] = flat("1", 80);
  auto [v9, m9] = flat("9", 20);
  // True as soon as one of the three fields is filled, so a false result means that name, number
  // and id were all cleared.
  auto known = [](TCounter* M) { return !M->CustomerName.isEmpty() || !M->SubscriberNo.isEmpty() || !M->SubscriberId.isEmpty(); };
  SelectPart(v4);
  hooks = 0;
  // Counting starts at the selected flat 4 at elevation 50. The flat at 80 gets the next number,
  // so 1 becomes 5, and its meter and valve lose the old subscriber. The flat at 20 lies below and
  // keeps both number and subscriber.
  keys->RenumberDwellingValves();
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(v1->UnitNumber, "5");
  EXPECT_FALSE(known(m1));
  EXPECT_TRUE(v1->SubscriberText.isEmpty());
  EXPECT_EQ(v9->UnitNumber, "9");
  EXPECT_TRUE(known(m9));
  EXPECT_TRUE(known(m4));

  // Ctrl+U: the same number keeps the meter's subscriber, another clears it.
  keys->SetSelectedValveUnitNo("4");
  EXPECT_TRUE(known(m4));
  keys->SetSelectedValveUnitNo("4A");
  EXPECT_EQ(v4->UnitNumber, "4A");
  EXPECT_FALSE(known(m4));
  EXPECT_TRUE(v4->SubscriberText.isEmpty());
  EXPECT_TRUE(known(m9));
  // The count was set to 0 before the renumbering, which added one; the two
  // SetSelectedValveUnitNo() calls bring it to 3.
  EXPECT_EQ(hooks, 3);
  BeforeChangeHook::Reset();
}

TEST_F(SelectionTest, TheViewsKeysKeepSizeOutletsAndDropZeroLengthSegments)
{
  InstallNetworkKeyEdits();
  std::unique_ptr<INetworkKeyEdits> hold;
  INetworkKeyEdits* keys = NetworkKeyEdits(Net.get(), hold);
  ASSERT_NE(keys, nullptr);
  keys->SetKeepFlag(true);
  EXPECT_TRUE(Net->KeepFlag);
  keys->SetKeepFlag(false);
  EXPECT_FALSE(Net->KeepFlag);
  EXPECT_EQ(keys->OutletCircleSize(), 2);
  // Sizes 1 to 3 are taken as given. After 0 and 4 the size reads 1, which is also the value set
  // just before them. The last pair brings back the 2 that was there at the start.
  for (const auto& [set, size] : {std::pair{3, 3}, {1, 1}, {0, 1}, {4, 1}, {2, 2}}) {
    SCOPED_TRACE(set);
    keys->SetOutletCircleSize(set);
    EXPECT_EQ(keys->OutletCircleSize(), size);
  }

  // Line ends at (1, 0); a zero-length segment z sits at its end, and c
  // continues from z when Continued is set.
  const struct {
    const char* Name;
    bool AtZEnd, Continued, ZeroLength, Deleted;
  } cases[] = {
      {"ending at the knot", true, false, true, true},
      {"starting at the knot", false, false, true, true},
      {"with a continuation, which takes its place", true, true, true, true},
      {"a segment of some length stays", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* line = To(Root, 1, 0);
    // z starts at (1, 0). With Y 0 it ends where it starts, and with Y 3 it is a real segment that
    // has to survive.
    TPipePath* z = To(line->Knot2, 1, c.ZeroLength ? 0 : 3);
    TPipePath* after = c.Continued ? To(z->Knot2, 1, 8) : nullptr;
    // The knot may be either end of z. When it is line's end knot, line touches it too and must
    // stay, which is checked for every case below.
    keys->DeleteZeroLengthPathAt(c.AtZEnd ? z->Knot2 : line->Knot2);
    EXPECT_EQ(Net->IndexOfPath(z) < 0, c.Deleted);
    EXPECT_GE(Net->IndexOfPath(line), 0);
    if (after) {
      // The list is searched before the pointer is used, because after would dangle if the
      // deletion had taken it along with z.
      ASSERT_GE(Net->IndexOfPath(after), 0);
      EXPECT_EQ(after->GetStartKnot(), line->Knot2);
    }
  }
}

TEST_F(SelectionTest, ServiceLineRunsToTheBuildingEntry)
{
  // Root -> Line -> tee: the first branch leads nowhere, the second holds
  // the building entry one segment further on; the line stops there.
  TPipePath* away = To(Line->Knot2, 1, 5);
  // The dead branch is two segments long and was added first, so a route that simply follows the
  // first branch fails.
  To(away->Knot2, 1, 6);
  TPipePath* toward = To(Line->Knot2, 2, 0);
  TPipePath* entry = To(toward->Knot2, 3, 0);
  To(entry->Knot2, 4, 0);
  Net->Recalculate(false, false);
  entry->BuildingEntry = true;
  const TDoublePointArr points = Net->GetServiceLineRoute();
  // Three segments give four points: the start of Line, then the end knots of Line, toward and
  // entry. The segment behind the entry adds none. The size is asserted because the points are
  // indexed next.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], Root->Position());
  EXPECT_EQ(points[1], Line->Knot2->Position());
  EXPECT_EQ(points[2], toward->Knot2->Position());
  EXPECT_EQ(points[3], entry->Knot2->Position());
}

TEST_F(SelectionTest, PreviousSegmentThroughAMeter)
{
  TCounter* meter = Meter(Line);
  // The segment begins at the meter's output knot and not at Line's end knot, so the walk back has
  // to cross the meter to find Line.
  TPipePath* after = To(meter->OutputKnot, -1, 1);
  Net->Recalculate(false, false);
  SelectPath(after);
  Net->SelectPreviousPath();
  EXPECT_EQ(Net->GetSelectedPath(), Line);
}

} // namespace
