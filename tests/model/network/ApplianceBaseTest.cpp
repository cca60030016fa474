// The values every appliance shares: power, draught and gas flow, captions
// and codes, the flue height and outlet, the appliance valve, the cascade and
// the copy onto another storey.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/plan/TNetPath.h"
#include "project/OXException.h"
#include "project/OxConstants.h"
#include "project/TKatInfo.h"
#include "tests/model/network/NetworkFakes.h"

namespace {
// Fixture for appliances hung on one default line, Seg, which runs along x from 10 to 20 at y 5.
// Tests write an appliance's fields directly and then read the values it derives from them.
struct ApplianceBaseTest : NetworkFixture {
  TPipePath* Seg = Segment({10, 5, 10}, {20, 5, 10});
  template <class T>
  T* Add(TPipePath* P = nullptr)
  {
    // Net takes ownership, so the returned pointer is only a view and stays usable as long as the
    // part remains in the list. Being in that list also matters to the numbering of captions and
    // to the valve search.
    return static_cast<T*>(Net->AddPart(std::make_unique<T>(Net.get(), P ? P : Seg)));
  }
};

/// A flue whose final run and end the test gives.
struct ScriptedFlue : TBaca {
  // B is both the end of the run and the end point, and the two getters read the same field. A
  // test that moves RunEnd later therefore moves both answers together.
  ScriptedFlue(TCihaz* Owner, TDoublePoint A, TDoublePoint B) : TBaca(Owner, 3, 6), RunStart(A), RunEnd(B) {}
  TDoublePoint RunStart, RunEnd;
  bool HasGeometry() const override { return true; }
  TDoublePoint GetEndPoint() override { return RunEnd; }
  void GetEndSegment(TDoublePoint& A, TDoublePoint& B) override
  {
    A = RunStart;
    B = RunEnd;
  }
};
} // namespace

TEST_F(ApplianceBaseTest, PowerInKilowattsAndTheDraughtTheFlueInletNeeds)
{
  auto* soba = Add<TSoba>();
  auto* kazan = Add<TKazan>();
  // Kilowatts are kcal/h divided by 860, so 86860 gives 101. The logarithmic formula would give
  // -8.5 at 10 kW, so the expected 15 comes from a separate rule for small powers. At 100 kW the
  // formula gives exactly 30, and zero or negative power must yield 0 instead of reaching the
  // logarithm.
  const struct {
    int32_t Power;
    double KW, Draught;
  } cases[] = {
      {8600, 10.0, 15.0},
      {86000, 100.0, 30.0},
      {86860, 101.0, 38.5 * std::log10(101.0) - 47.0},  // 30.166...
      {0, 0.0, 0.0},
      {-860, -1.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Power);
    soba->Power = c.Power;
    // Starts as true so that the EXPECT_FALSE below proves the call wrote the flag, not that it
    // was left untouched.
    bool catalogue = true;
    EXPECT_DOUBLE_EQ(soba->GetPowerKW(), c.KW);
    EXPECT_NEAR(soba->GetRequiredDraught(catalogue), c.Draught, 1e-9);
    EXPECT_FALSE(catalogue);
  }
  // Ties the rounded figure quoted in the table to the formula, so the two cannot drift apart.
  EXPECT_NEAR(30.166, 38.5 * std::log10(101.0) - 47.0, 1e-3);

  // A boiler's fan burner needs no draught; without one the formula holds.
  kazan->Power = 86000;
  bool catalogue = true;
  kazan->FanBurner = true;
  EXPECT_EQ(kazan->GetRequiredDraught(catalogue), 0.0);
  kazan->FanBurner = false;
  EXPECT_NEAR(kazan->GetRequiredDraught(catalogue), 30.0, 1e-9);

  // kW back to whole kcal/h.
  soba->SetPowerKW(27.9);
  // 27.9 * 860 is 23994, and 10.0004 * 860 is 8600.344, which loses its fraction because Power is
  // an integer.
  EXPECT_EQ(soba->Power, 23994);
  soba->SetPowerKW(10.0004);
  EXPECT_EQ(soba->Power, 8600);
  EXPECT_EQ(soba->GetPowerText(), QStringLiteral("8600"));
  EXPECT_EQ(soba->GetPowerUnit(), QStringLiteral("kcal/h"));
}

TEST_F(ApplianceBaseTest, EfficiencyAndGasFlowRoundToOneDecimalHalvesToEven)
{
  auto* soba = Add<TSoba>();
  soba->Power = 24000;
  // The flow is Power / (8250 * efficiency), and for this class the efficiency follows from
  // IsCondensing alone: 0.9 gives a divisor of 7425, 1.0 gives 8250.
  EXPECT_DOUBLE_EQ(soba->GetEfficiency(), 0.9);
  EXPECT_DOUBLE_EQ(soba->GetGasFlow(), 3.2);  // 24000 / 7425 = 3.23
  soba->IsCondensing = true;
  EXPECT_DOUBLE_EQ(soba->GetEfficiency(), 1.0);
  EXPECT_DOUBLE_EQ(soba->GetGasFlow(), 2.9);  // 24000 / 8250 = 2.909

  // At an efficiency of 0.8 the flow of 1650 kcal/h is 0.25 and of 2310 0.35.
  auto* gn = Add<TGnCihaz>();
  // Here the efficiency is a field, and the divisor becomes 8250 * 0.8 = 6600. Both exact halves
  // are needed: 0.25 to 0.2 would also pass with truncation, and 0.35 to 0.4 would also pass with
  // halves rounded up. Only together do they pin rounding to even.
  gn->Efficiency = 0.8;
  gn->Power = 1650;
  EXPECT_DOUBLE_EQ(gn->GetGasFlow(), 0.2);
  gn->Power = 2310;
  EXPECT_DOUBLE_EQ(gn->GetGasFlow(), 0.4);
}

TEST_F(ApplianceBaseTest, CaptionsAreNumberedPerCaptionInListOrder)
{
  auto* k1 = Add<TKombi>();
  // The boiler stands between the two combis on purpose: k2 must still become number 2, since
  // appliances with another caption do not use up a number.
  auto* kazan = Add<TKazan>();
  auto* k2 = Add<TKombi>();
  auto* sofben = Add<TSofben>();
  auto* big = Add<TKombiKazan>();
  auto* soba = Add<TSoba>();
  auto* ocak = Add<TRadiantOcak>();
  EXPECT_EQ(k1->GetNumberedCaption(), QStringLiteral("KOMBİ 1"));
  EXPECT_EQ(k2->GetNumberedCaption(), QStringLiteral("KOMBİ 2"));
  EXPECT_EQ(kazan->GetNumberedCaption(), QStringLiteral("KAZAN 1"));
  EXPECT_EQ(sofben->GetNumberedCaption(), QStringLiteral("ŞOFBEN 1"));
  EXPECT_EQ(big->GetNumberedCaption(), QStringLiteral("BÜYÜK KOMBİ 1"));
  EXPECT_EQ(soba->GetNumberedCaption(), QStringLiteral("SOBA 1"));
  EXPECT_EQ(ocak->GetNumberedCaption(), QStringLiteral("OCAK 1"));
  // Built on the stack and never added to Net, so it has no place in the list to count from and
  // its caption comes without a number.
  TKombi unlisted(Net.get(), Seg);
  EXPECT_EQ(unlisted.GetNumberedCaption(), QStringLiteral("KOMBİ"));
  EXPECT_EQ(k1->GetShortTypeName(), QStringLiteral("CİHAZ"));
}

TEST_F(ApplianceBaseTest, TypeCodesNamesAndFlueKindsByClass)
{
  // Writes FlueType directly, 1 for hermetic and 0 for flued. Rows that do not call it show what
  // the constructor leaves: a new TKombi, for instance, already answers as hermetic.
  auto setHermetic = [](TCihaz& A, bool H) { A.FlueType = H ? 1 : 0; };
  const struct {
    const char* Name;
    // Each row builds its appliance only when its turn comes. The object is never listed in Net
    // and dies at the end of its round, so rows cannot influence one another.
    std::function<std::unique_ptr<TCihaz>()> Make;
    int32_t Code;
    // The flue kind does not simply mirror FlueType: the boiler row sets it to hermetic and still
    // expects 2, while cookers answer 0 without any flue setting.
    int32_t FlueKind;
  } cases[] = {
      {"combi", [&] { return std::make_unique<TKombi>(Net.get(), Seg); }, 1, 1},
      {"flued combi", [&] { auto a = std::make_unique<TKombi>(Net.get(), Seg); setHermetic(*a, false); return a; }, 1, 2},
      {"water heater", [&] { return std::make_unique<TSofben>(Net.get(), Seg); }, 4, 1},
      {"combi for hot water",
       [&] { auto a = std::make_unique<TSofben>(Net.get(), Seg); a->WaterHeaterOnly = true; return a; }, 5, 1},
      {"room heater", [&] { auto a = std::make_unique<TSoba>(Net.get(), Seg); setHermetic(*a, false); return a; }, 2, 2},
      {"cooker", [&] { return std::make_unique<TOcak>(Net.get(), Seg); }, 8, 0},
      {"special", [&] { return std::make_unique<TGnCihaz>(Net.get(), Seg); }, 8, 0},
      {"pastry oven", [&] { return std::make_unique<TFurnace>(Net.get(), Seg); }, 9, 0},
      {"range", [&] { return std::make_unique<TKuzine>(Net.get(), Seg); }, 9, 0},
      {"commercial cooker", [&] { return std::make_unique<TCookOcak>(Net.get(), Seg); }, 14, 0},
      {"heating cooker", [&] { return std::make_unique<THeatOcak>(Net.get(), Seg); }, 13, 0},
      {"bain-marie", [&] { return std::make_unique<TBenmari>(Net.get(), Seg); }, 13, 0},
      {"doner grill", [&] { return std::make_unique<TRadiantOcak>(Net.get(), Seg); }, 10, 0},
      {"industrial",
       [&] { auto a = std::make_unique<TEndustriyelCihaz>(Net.get(), Seg); a->IndustrialType = 23; return a; }, 23, 0},
      {"large combi", [&] { auto a = std::make_unique<TKombiKazan>(Net.get(), Seg); setHermetic(*a, true); return a; }, 7, 1},
      {"boiler", [&] { auto a = std::make_unique<TKazan>(Net.get(), Seg); setHermetic(*a, true); return a; }, 6, 2},
  };
  // Indexed by FlueKind, so the values in the rows must stay within 0 to 2. A further kind needs
  // its text added here as well.
  const char* kinds[] = {"AÇIK", "HERMETİK", "BACALI"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TCihaz> a = c.Make();
    EXPECT_EQ(a->GetGdfTypeCode(), c.Code);
    EXPECT_EQ(a->GetTypeCode(), c.Code);
    EXPECT_EQ(a->GetFlueKindCode(), c.FlueKind);
    EXPECT_EQ(a->FlueTypeCode(), c.FlueKind);
    EXPECT_EQ(a->GetFlueKindText(), QString::fromUtf8(kinds[c.FlueKind]));
    QString name;
    // Codes are shared between classes, so the lookup keeps the first named entry for a code and
    // ignores later ones. The appliance has to pick the same entry.
    for (const TCihazTipRec& r : CihazTipTable)
      if (r.Code == c.Code && name.isEmpty())
        name = r.Name.toString();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(a->GetGdfTypeName(), name);
  }
  TEndustriyelCihaz unknown(Net.get(), Seg);
  // The industrial type is itself the code. One that the table does not hold must give an empty
  // name, not a neighbouring entry.
  unknown.IndustrialType = 9999;
  EXPECT_EQ(unknown.GetGdfTypeName(), QString());
}

namespace {
/// Three storeys: the fixture's plan at the bottom (band 0-100), a middle
/// plan of 280 cm and a top plan of 300 cm.
struct FlueHeightTest : ApplianceBaseTest {
  // The plans keep pointers to the storey records declared after them. Members die in reverse
  // order, so the records go first, which is why the destructor has to detach them.
  FakeNetPlan Middle, Top;
  TKatInfo BottomKat{0, nullptr, 290}, MiddleKat{1, nullptr, 280}, TopKat{1, nullptr, 300};
  TNetPath* OutletWall = Plan->Wall(0, 0, 40, 0);
  FlueHeightTest()
  {
    Plan->SetKat(&BottomKat);
    Middle.SetKat(&MiddleKat);
    Top.SetKat(&TopKat);
    // Entries are appended from the bottom up with adjoining height bands. The flue height of a
    // plan adds the storeys that follow it, so their order counts.
    Project.Storeys.push_back({&Middle, 100, 200});
    Project.Storeys.push_back({&Top, 200, 300});
  }
  ~FlueHeightTest() override
  {
    // Plan belongs to the base fixture and outlives BottomKat. Clearing the pointers here keeps
    // every plan from holding the address of a destroyed record.
    Plan->SetKat(nullptr);
    Middle.SetKat(nullptr);
    Top.SetKat(nullptr);
  }
};
} // namespace

TEST_F(FlueHeightTest, FromTheStoreysAboveOrTheHeightEnteredAtTheOutlet)
{
  auto* kombi = Add<TKombi>();
  // The appliance's Net is the storey plan, not the pipe network that the fixture calls Net. The
  // test moves the appliance between storeys by changing this pointer alone.
  ASSERT_EQ(kombi->Net, Plan.get());
  // Two metres plus the storeys above, 280 cm and 300 cm, make 7.8. The 290 cm of the appliance's
  // own storey do not count.
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 2.0 + 2.8 + 3.0);
  kombi->Net = &Middle;
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 5.0);
  kombi->Net = &Top;
  // With no storey above, the sum would be only 2.0, yet the top storey is expected to give 4.0.
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 4.0);
  EXPECT_DOUBLE_EQ(kombi->LastFlueHeight, 4.0);
  // A plan that is no storey keeps the height last derived.
  FakeNetPlan loose;
  kombi->Net = &loose;
  // Differs from the 4.0 derived just before, so getting 6.5 back proves that the stored value is
  // what is returned.
  kombi->LastFlueHeight = 6.5;
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 6.5);

  // The outlet slot's height: larger wins, smaller is replaced by the
  // derived height marked automatic; a disabled slot is not read.
  kombi->Net = &Middle;
  Middle.Wall(0, 0, 40, 0);
  TNetPath* wall = Middle.Paths.front().get();
  // The new wall is the first path of Middle, hence index 0. Slots count from zero, so slot 1 is
  // Outlet2.
  kombi->Flue->OutletWallIndex = 0;
  kombi->Flue->OutletSlot = 1;
  wall->Outlet2.Enabled = 1;
  wall->Outlet2.FlueHeight = 7.5;
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 7.5);
  EXPECT_DOUBLE_EQ(wall->Outlet2.FlueHeight, 7.5);
  wall->Outlet2.FlueHeight = 3.0;
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 5.0);
  // The minus sign is the mark of an automatic height; its magnitude is the derived 5.0. The
  // caller still receives the positive value.
  EXPECT_DOUBLE_EQ(wall->Outlet2.FlueHeight, -5.0);
  wall->Outlet2.Enabled = 0;
  // Nine metres would win over the derived 5.0 if the slot were read. That it also stays 9.0
  // afterwards shows a disabled slot is not written either.
  wall->Outlet2.FlueHeight = 9.0;
  EXPECT_DOUBLE_EQ(kombi->GetFlueHeight(), 5.0);
  EXPECT_DOUBLE_EQ(wall->Outlet2.FlueHeight, 9.0);
}

TEST_F(ApplianceBaseTest, FlueOutletIsOpenAirWithNoWallNearerThanThreeMetres)
{
  // Scale 50: 60 units are 3 m. The run ends at x = 20; walls stand ahead.
  auto* kombi = Add<TKombi>();
  FakeNetPlan& plan = *Plan;
  TNetRegion* garden = plan.Room(35, TDoubleRect{0, 0, 200, 40}, {});
  bool blocked = true;
  EXPECT_TRUE(kombi->CheckFlueOutlet(blocked));  // the flue knows no geometry yet
  EXPECT_FALSE(blocked);

  kombi->Flue = std::make_unique<ScriptedFlue>(kombi, DoublePoint3D(10, 10, 10), DoublePoint3D(20, 10, 10));
  EXPECT_TRUE(kombi->CheckFlueOutlet(blocked));  // nothing ahead

  const struct {
    // The free distance is WallX - 20 at 5 cm a unit: 70 leaves 2.5 m, 79 leaves 2.95 m and 80
    // exactly 3 m. Three metres is already enough.
    double WallX;
    bool Open, Blocked;
  } cases[] = {{70, false, true}, {80, true, false}, {79, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.WallX);
    FakeNetPlan ahead;
    ahead.Room(35, TDoubleRect{0, 0, 200, 40}, {});
    ahead.Wall(c.WallX, -50, c.WallX, 50);
    // A fresh plan for each case keeps the walls from adding up. It is a local object, so the
    // storey must be pointed back to the fixture's plan after the loop.
    Project.Storeys[0].Plan = &ahead;
    EXPECT_EQ(kombi->CheckFlueOutlet(blocked), c.Open);
    EXPECT_EQ(blocked, c.Blocked);
  }
  Project.Storeys[0].Plan = Plan.get();

  // A closed room is no open air; a balcony would be only for a room heater.
  garden->Kind = 5;
  EXPECT_FALSE(kombi->CheckFlueOutlet(blocked));
  // The last wall case left this true, so false shows that the call resets it. It separates an
  // outlet that is not in open air from one with a wall in front.
  EXPECT_FALSE(blocked);
  garden->Kind = 43;
  EXPECT_TRUE(kombi->CheckFlueOutlet(blocked));
  // Outside every storey, or outside every room: open air.
  static_cast<ScriptedFlue&>(*kombi->Flue).RunEnd = DoublePoint3D(20, 10, 500);
  EXPECT_TRUE(kombi->CheckFlueOutlet(blocked));
  static_cast<ScriptedFlue&>(*kombi->Flue).RunEnd = DoublePoint3D(500, 500, 10);
  EXPECT_TRUE(kombi->CheckFlueOutlet(blocked));
  // No flue at all: nothing discharges.
  kombi->Flue.reset();
  // A missing flue is not the same as one without geometry: the latter passed at the start of this
  // test, the former must fail.
  EXPECT_FALSE(kombi->CheckFlueOutlet(blocked));
}

namespace {
/// A line root -> a -> b -> c -> appliance knot, each segment 500 mm (scale
/// 100, 5 units).
struct ValveWalkTest : ApplianceBaseTest {
  // Knots are declared before the paths because members are initialised in that order and each
  // path needs both its knots. At y 50 the line stays clear of Seg.
  TPipeKnot* K0 = Knot(0, 50, 10);
  TPipeKnot* K1 = Knot(5, 50, 10);
  TPipeKnot* K2 = Knot(10, 50, 10);
  TPipeKnot* K3 = Knot(15, 50, 10);
  TPipeKnot* K4 = Knot(20, 50, 10);
  TPipePath* S1 = Path(K0, K1);
  TPipePath* S2 = Path(K1, K2);
  TPipePath* S3 = Path(K2, K3);
  TPipePath* S4 = Path(K3, K4);
  ValveWalkTest()
  {
    Net->MapScale = 100;
    // The search for a valve walks from the appliance against the flow, and this knot is where it
    // ends when nothing is found.
    Net->RootKnot = K0;
  }
  void Valve(TPipePath* P, uint8_t Kind) { Net->AddPart(std::make_unique<TVane>(Net.get(), P, Kind)); }
};
} // namespace

TEST_F(ValveWalkTest, ApplianceValveUpTheLineStopsAtABranching)
{
  auto* kombi = Add<TKombi>(S4);
  // Both outputs start with values the walk should not return here, so the checks below prove that
  // they were written.
  double distance = -1;
  bool other = true;
  EXPECT_FALSE(kombi->HasApplianceValve());
  Valve(S2, 1);  // a consumption valve is no appliance valve
  EXPECT_FALSE(kombi->HasApplianceValve());
  EXPECT_EQ(kombi->FindApplianceValve(distance, other), nullptr);
  // All four segments of 0.5 m are counted. The distance is filled in even though the result is
  // null.
  EXPECT_DOUBLE_EQ(distance, 2.0);  // walked to the root

  Valve(S2, 2);
  EXPECT_TRUE(kombi->HasApplianceValve());
  EXPECT_NE(kombi->FindApplianceValve(distance, other), nullptr);
  EXPECT_DOUBLE_EQ(distance, 1.0);  // S4 and S3; the valve's own segment is not counted
  EXPECT_FALSE(other);

  // A second line leaving K2 makes S2 a branching: the walk stops before it.
  Path(K2, Knot(10, 60, 10));
  // The valve on S2 still exists but now lies beyond the branching, where it may serve the other
  // line too. Only a valve on S4 or S3 can be found from here.
  EXPECT_FALSE(kombi->HasApplianceValve());
  Valve(S4, 2);
  EXPECT_NE(kombi->FindApplianceValve(distance, other), nullptr);
  // The valve sits on the appliance's own segment, and a valve's segment is not counted, so
  // nothing remains.
  EXPECT_DOUBLE_EQ(distance, 0.0);
}

TEST_F(ApplianceBaseTest, CascadeStartRefusedForAMemberAndReleasedWithItsFollowers)
{
  auto* head = Add<TKazan>();
  auto* follower = Add<TKazan>();
  // Gives the flue two segments so that finding none afterwards proves that starting a cascade
  // clears the single flue.
  head->Flue->Segments.resize(2);
  head->StartCascade();
  ASSERT_TRUE(head->Cascade);
  EXPECT_TRUE(head->IsCascadeMember());
  EXPECT_FALSE(head->IsCascadeFollower());
  EXPECT_TRUE(head->Flue->Segments.empty());

  // A plain pointer into the object the head owns. Releasing the cascade must therefore clear it
  // in each follower, or it would point at freed memory.
  follower->FollowedCascade = head->Cascade.get();
  EXPECT_TRUE(follower->IsCascadeFollower());
  for (TCihaz* a : {static_cast<TCihaz*>(head), static_cast<TCihaz*>(follower)}) {
    try {
      a->StartCascade();
      ADD_FAILURE() << "a cascade member started another cascade";
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Bu cihaz serisi için bir kaskat toplayıcı zaten var"));
    }
  }
  // The refused call must throw before it creates anything.
  EXPECT_EQ(follower->Cascade, nullptr);

  head->ReleaseCascade();
  EXPECT_EQ(head->Cascade, nullptr);
  EXPECT_FALSE(head->IsCascadeMember());
  EXPECT_EQ(follower->FollowedCascade, nullptr);
  // A released head may start again.
  EXPECT_NO_THROW(head->StartCascade());
}

TEST_F(ApplianceBaseTest, CopyOnAnotherStoreyKeepsTheClassTheWallPlaceAndEveryField)
{
  FakeNetPlan upper;
  upper.SetPlanId(8);
  Project.Storeys.push_back({&upper, 100, 200});
  Plan->Wall(0, 0, 40, 0);
  // The same run in plan as Seg, but at height 150, inside the band 100 to 200 of the upper
  // storey.
  TPipePath* upperSeg = Segment({10, 5, 150}, {20, 5, 150});

  std::vector<TCihaz*> originals;
  auto* kombi = Add<TKombi>();
  // The fields get distinctive values so that one lost in copying shows up as a difference in the
  // saved bytes at the end.
  kombi->Power = 23000;
  kombi->BrandName = QStringLiteral("Marka");
  kombi->IsCondensing = true;
  kombi->MakersFlue = true;
  kombi->OutletExposure = 2;
  kombi->Flue->Elevation = 7.25;
  auto* sofben = Add<TSofben>();
  sofben->WaterHeaterOnly = true;
  auto* soba = Add<TSoba>();
  soba->Active = false;
  auto* cook = Add<TCookOcak>();
  cook->Burners = {3, 4};
  cook->Efficiency = 0.85;
  auto* heat = Add<TBenmari>();
  heat->Lengths = {120};
  auto* range = Add<TKuzine>();
  range->RoundBurners = {1};
  range->PipeBurners = {2, 2};
  auto* grill = Add<TRadiantOcak>();
  grill->PanelCount = 3;
  auto* ind = Add<TEndustriyelCihaz>();
  ind->IndustrialType = 31;
  auto* kazan = Add<TKazan>();
  kazan->Brand = QStringLiteral("Kazan Marka");
  kazan->LowerVent = std::make_unique<THava>(true);
  kazan->Flats = 6;
  kazan->OldBoiler = true;
  auto* big = Add<TKombiKazan>();
  big->BurnerMax = 120;
  for (TCihaz* a : {static_cast<TCihaz*>(kombi), static_cast<TCihaz*>(sofben), static_cast<TCihaz*>(soba),
                    static_cast<TCihaz*>(Add<TOcak>()), static_cast<TCihaz*>(Add<TGnCihaz>()),
                    static_cast<TCihaz*>(cook), static_cast<TCihaz*>(heat), static_cast<TCihaz*>(Add<TFurnace>()),
                    static_cast<TCihaz*>(range), static_cast<TCihaz*>(grill), static_cast<TCihaz*>(ind),
                    static_cast<TCihaz*>(kazan), static_cast<TCihaz*>(big)})
    originals.push_back(a);

  // The only wall on the upper plan, so the copy has to attach to it although it stands at y 20
  // and the lower wall at y 0.
  TNetPath* target = upper.Wall(0, 20, 40, 20);
  for (TCihaz* a : originals) {
    SCOPED_TRACE(a->ClassName().toStdString());
    a->WallOffset = 12.5;
    a->WallSide = 1;
    a->BodyPoint = DoublePoint3D(12, 1, 0);
    // The copy is handed over to the caller and is not entered in any parts list. Its body point
    // must keep its x and y, not move to the new wall.
    std::unique_ptr<TPipePart> copy = a->CopyToPath(upperSeg, &upper);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassName(), a->ClassName());
    EXPECT_EQ(copy->Path, upperSeg);
    EXPECT_EQ(copy->Net, &upper);
    EXPECT_EQ(copy->Wall, target);
    EXPECT_EQ(copy->WallOffset, 12.5);
    EXPECT_EQ(copy->WallSide, 1);
    ExpectAnchor(copy->BodyPoint, 12, 1);
    // Comparing the saved form covers the fields of every class without naming them. A new field
    // is covered once SaveToStream writes it and an original here gives it a telling value.
    EXPECT_EQ(Written([&](TStream& s) { copy->SaveToStream(s, false); }).toHex(' '),
              Written([&](TStream& s) { a->SaveToStream(s, false); }).toHex(' '));
  }
  // A plan without a wall takes no copy.
  FakeNetPlan bare;
  EXPECT_EQ(kombi->CopyToPath(upperSeg, &bare), nullptr);
  EXPECT_EQ(kombi->CopyToPath(upperSeg, nullptr), nullptr);
}
