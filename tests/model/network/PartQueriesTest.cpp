// What the network's checks and the sheets ask of valves, meters, line
// regulators and boilers, on small networks.
#include <gtest/gtest.h>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "tests/model/network/NetworkFakes.h"

namespace {
// Common ground for the tests below: each helper adds to the fixture's network and returns a plain
// pointer for wiring and checking. The network owns what is added, so such a pointer is good only
// while the part or segment stays in it.
struct PartQueriesTest : NetworkFixture {
  PartQueriesTest() { Net->MapScale = 100; }  // a unit is 100 mm
  // Puts Net in front of the given arguments, hands the new part over to the network and casts the
  // returned base pointer back. The static cast holds because the object was just built as T.
  template <class T, class... A>
  T* Add(A&&... Args)
  {
    return static_cast<T*>(Net->AddPart(std::make_unique<T>(Net.get(), std::forward<A>(Args)...)));
  }
  // Draws from an existing knot to a new one at elevation 10. Passing the previous segment's end
  // knot as From is what joins segments into a run.
  TPipePath* To(TPipeKnot* From, double X, double Y) { return Path(From, Knot(X, Y, 10)); }
  // Kind goes to the constructor, while the unit kind and number are set afterwards. The default
  // number "0" is not one of the special numbers.
  TVane* Valve(TPipePath* P, uint8_t Kind, uint8_t UnitKind = 0, const char* Number = "0")
  {
    auto* v = Add<TVane>(P, Kind);
    v->UnitKindValue = UnitKind;
    v->UnitNumber = QString::fromLatin1(Number);
    return v;
  }
};
} // namespace

TEST_F(PartQueriesTest, ValveKindAndUnitKindTests)
{
  TPipePath* seg = Segment({0, 0, 10}, {5, 0, 10});
  // Shop, dwelling, commercial, flat, shop unit, single unit, boiler room.
  const struct {
    // The flags follow the order named above. Kind 4 with unit 2 is commercial and non-domestic
    // without being a shop valve, so those two answers do not depend on kind 1.
    uint8_t Kind, Unit;
    bool Shop, Dwelling, Commercial, Flat, ShopUnit, Single, BoilerRoom, NonDomestic;
  } cases[] = {
      {1, 0, false, true, false, true, false, true, false, false},
      {1, 1, true, false, false, false, true, true, false, false},
      {1, 2, true, false, true, false, true, true, false, true},
      {1, 3, false, false, false, false, false, false, true, true},
      {1, 4, false, true, false, true, false, true, false, false},
      {1, 5, false, true, false, false, false, false, false, false},
      {1, 6, true, false, false, false, false, false, false, false},
      {4, 2, false, false, true, false, false, false, false, true},
      {0, 0, false, false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    // The casts to int are needed because a uint8_t would print as a character.
    SCOPED_TRACE(testing::Message() << int(c.Kind) << "/" << int(c.Unit));
    TVane* v = Valve(seg, c.Kind, c.Unit);
    EXPECT_EQ(v->IsShopValve(), c.Shop);
    EXPECT_EQ(v->IsDwellingValve(), c.Dwelling);
    EXPECT_EQ(v->IsCommercialShop(), c.Commercial);
    EXPECT_EQ(v->IsFlatValve(), c.Flat);
    EXPECT_EQ(v->IsShopUnitValve(), c.ShopUnit);
    EXPECT_EQ(v->IsSingleUnitValve(), c.Single);
    EXPECT_EQ(v->IsBoilerRoomValve(), c.BoilerRoom);
    EXPECT_EQ(v->IsNonDomesticLoad(), c.NonDomestic);
    EXPECT_EQ(v->IsNonDomesticOrArithmetic(), c.NonDomestic);
    // The flag alone is enough: even the 0/0 row, false in every column, must now answer true.
    v->ArithmeticLoad = true;
    EXPECT_TRUE(v->IsNonDomesticOrArithmetic());
  }
  TVane* flat = Valve(seg, 1, 0);
  // The flag sits on the segment, not on the valve. The same 1/0 valve was domestic in the table,
  // where the segment did not yet feed a boiler.
  seg->FeedsBoiler = true;
  EXPECT_TRUE(flat->IsNonDomesticLoad());
  for (const char* n : {"888", "999", "8888", "9999"}) {
    flat->UnitNumber = QString::fromLatin1(n);
    EXPECT_TRUE(flat->HasSpecialUnitNumber()) << n;
  }
  // The whole text must match: "88" is too short, and " 888" shows that a leading blank is not
  // trimmed.
  for (const char* n : {"0", "88", "889", " 888"}) {
    flat->UnitNumber = QString::fromLatin1(n);
    EXPECT_FALSE(flat->HasSpecialUnitNumber()) << n;
  }
}

namespace {
/// root -> a (consumption valve) -> meter on a -> b; from the meter's output
/// knot o -> c (combi), c -> d (boiler), c -> e (cooker).
struct MeterTest : PartQueriesTest {
  // These members are initialised in the order of declaration, and later ones use earlier ones:
  // Outlet needs the meter's output knot, and both branches need the end of Outlet. Keep the order
  // when adding to the network.
  TPipeKnot* Root = Knot(0, 0, 10);
  TPipePath* Feed = To(Root, 10, 0);
  TVane* Consumption = Valve(Feed, 1, 0, "5");
  TPipePath* MeterSeg = To(Feed->GetEndKnot(), 20, 0);
  TCounter* Meter = Add<TCounter>(MeterSeg, uint8_t{0}, false);
  TPipePath* Outlet = To(Meter->OutputKnot, 17, 10);
  TKombi* Combi = Add<TKombi>(Outlet);
  TPipePath* ToBoiler = To(Outlet->GetEndKnot(), 17, 20);
  TKazan* Boiler = Add<TKazan>(ToBoiler);
  TPipePath* ToCooker = To(Outlet->GetEndKnot(), 27, 10);
  TOcak* Cooker = Add<TOcak>(ToCooker);
  MeterTest()
  {
    Net->RootKnot = Root;
    // This link is how the meter reaches its consumption valve; the unit text set on that valve is
    // what the meter then reports.
    Meter->FeedVanePath = Feed;
    Consumption->UnitTextCache = QStringLiteral("D5");
  }
};
} // namespace

TEST_F(MeterTest, UnitTextSubscriberAndTheAppliancesBehind)
{
  EXPECT_EQ(Meter->GetConsumptionVane(), Consumption);
  EXPECT_EQ(Meter->GetUnitText(), QStringLiteral("D5"));
  Meter->SubscriberNo = QStringLiteral("1234567");
  EXPECT_EQ(Meter->SubscriberNumber(), QStringLiteral("1234567"));
  EXPECT_EQ(Meter->GetOutletPath(), Outlet);
  const std::vector<IAppliance*> fed = Meter->FedAppliances();
  // Comparing vectors checks the order as well as the members.
  EXPECT_EQ(fed, (std::vector<IAppliance*>{Combi, Boiler, Cooker}));
  EXPECT_TRUE(Meter->FeedsBoiler());
  EXPECT_TRUE(Meter->IsNonDomestic());
  // A missing unit region gives -1 here, whereas the two area getters below fall back to 100.
  EXPECT_EQ(Meter->UnitRegionArea(), -1.0);
  EXPECT_EQ(Meter->GetUnitArea(), 100.0);  // no unit
  EXPECT_EQ(Meter->GetGrossArea(), 100.0);

  // Without the valve's segment the meter has no unit text.
  Meter->FeedVanePath = nullptr;
  EXPECT_EQ(Meter->GetConsumptionVane(), nullptr);
  EXPECT_EQ(Meter->GetUnitText(), QString());
  // The link is restored because the last check below reads the unit kind through the valve.
  Meter->FeedVanePath = Feed;

  // The boiler gone, a flat's meter is domestic; a commercial shop's is not.
  Net->Parts.erase(Net->Parts.begin() + Net->IndexOfPart(Boiler));
  EXPECT_FALSE(Meter->FeedsBoiler());
  EXPECT_FALSE(Meter->IsNonDomestic());
  Consumption->UnitKindValue = 2;
  EXPECT_TRUE(Meter->IsNonDomestic());
}

TEST_F(MeterTest, AppliancesInOneRoomAndASingleRunToAnAppliance)
{
  // The rooms split at x = 20 to 21: combi and boiler at x = 17 fall in room 1, the cooker at x =
  // 27 in room 2.
  Plan->Room(1, TDoubleRect{0, 0, 20, 40}, {});
  Plan->Room(2, TDoubleRect{21, 0, 40, 40}, {});
  Combi->Position = DoublePoint3D(17, 10, 0);
  Boiler->Position = DoublePoint3D(17, 20, 0);
  Cooker->Position = DoublePoint3D(27, 10, 0);
  Combi->Net = Boiler->Net = Cooker->Net = Plan.get();
  EXPECT_FALSE(Meter->AllAppliancesInOneRoom());
  // Starting from the boiler's segment leaves the cooker's branch out, so room 2 no longer
  // matters.
  EXPECT_TRUE(Meter->AllAppliancesInOneRoom(ToBoiler));
  // Only the part's position moves into room 1; its segment still ends at x = 27. The room is
  // judged by the part.
  Cooker->Position = DoublePoint3D(12, 10, 0);
  EXPECT_TRUE(Meter->AllAppliancesInOneRoom());

  // The outlet branches at c.
  EXPECT_FALSE(Meter->FeedsOneApplianceOnly());
  Net->Parts.erase(Net->Parts.begin() + Net->IndexOfPart(Cooker));
  // Removing the cooker alone would leave its segment as a branch at c. With it gone, Outlet and
  // ToBoiler form one run, and the combi along the way does not prevent a true answer.
  Net->DeletePath(ToCooker);
  EXPECT_TRUE(Meter->FeedsOneApplianceOnly());
  Net->Parts.erase(Net->Parts.begin() + Net->IndexOfPart(Boiler));
  EXPECT_FALSE(Meter->FeedsOneApplianceOnly());  // the run ends bare
}

TEST_F(PartQueriesTest, FilterUpstreamStopsAtABranchingOrAValve)
{
  // root -> a -> b -> c, the meter on b -> c.
  TPipeKnot* root = Knot(0, 0, 10);
  Net->RootKnot = root;
  TPipePath* s1 = To(root, 5, 0);
  TPipePath* s2 = To(s1->GetEndKnot(), 10, 0);
  TPipePath* s3 = To(s2->GetEndKnot(), 15, 0);
  auto* meter = Add<TCounter>(s3, uint8_t{0}, false);
  EXPECT_FALSE(TCounter::HasFilterUpstream(*meter, false));
  Add<TFiltre>(s1);
  // The filter is found two segments above the meter, so the search goes past s2.
  EXPECT_TRUE(TCounter::HasFilterUpstream(*meter, false));
  Valve(s2, 1);
  EXPECT_TRUE(TCounter::HasFilterUpstream(*meter, false));
  // With true, the valve on s2 ends the search before it gets to the filter on s1; with false,
  // valves are passed over.
  EXPECT_FALSE(TCounter::HasFilterUpstream(*meter, true));
  To(s2->GetEndKnot(), 10, 10);  // s2 now branches
  EXPECT_FALSE(TCounter::HasFilterUpstream(*meter, false));
}

TEST_F(PartQueriesTest, RegulatorOutletValveAndWhatStandsBeforeIt)
{
  TPipeKnot* root = Knot(0, 0, 10);
  TPipePath* feed = To(root, 10, 0);
  TPipePath* regSeg = To(feed->GetEndKnot(), 20, 0);
  auto* reg = Add<TRegulatorX>(regSeg);
  ASSERT_NE(reg->OutputKnot, nullptr);
  // Two segments of 400 mm and one of 300 mm on line 1 behind the regulator.
  TPipePath* o1 = Path(reg->OutputKnot, Knot(reg->OutputKnot->X + 4, 0, 10));
  TPipePath* o2 = To(o1->GetEndKnot(), o1->GetEndKnot()->X + 4, 0);
  TPipePath* o3 = To(o2->GetEndKnot(), o2->GetEndKnot()->X + 3, 0);
  for (TPipePath* p : {regSeg, o1, o2, o3})
    p->LineNo = 1;
  EXPECT_EQ(reg->GetOutletValve(), nullptr);
  TVane* far = Valve(o3, 0);
  EXPECT_EQ(reg->GetOutletValve(), nullptr);  // 1100 mm
  // The entered length and the drawn end are shortened together so that they agree. The run is now
  // 4 + 4 + 2 units, or 1000 mm, which still counts; 1100 mm did not.
  o3->UserLength = 200;
  o3->Knot2->X = o2->GetEndKnot()->X + 2;
  EXPECT_EQ(reg->GetOutletValve(), far);  // 1000 mm
  // The valve nearer to the regulator wins, and kind 3 is accepted as well as kind 0.
  TVane* near = Valve(o2, 3);
  EXPECT_EQ(reg->GetOutletValve(), near);
  EXPECT_TRUE(reg->HasOutletValve());
  Add<TFiltre>(o1);
  EXPECT_EQ(reg->GetOutletValve(), nullptr);  // past another part
  o1->LineNo = 2;
  EXPECT_FALSE(reg->HasOutletValve());

  EXPECT_FALSE(reg->HasMainOrSafetyValveBefore());
  // A valve on the feed is not enough by itself, and the filter already on o1 does not help, as it
  // lies behind the regulator.
  Valve(feed, 3);
  EXPECT_FALSE(reg->HasMainOrSafetyValveBefore());
  Add<TFiltre>(regSeg);
  EXPECT_TRUE(reg->HasMainOrSafetyValveBefore());  // behind a filter
  Add<TRegulator>(regSeg);
  EXPECT_TRUE(reg->HasMainOrSafetyValveBefore());
}

TEST_F(PartQueriesTest, BoilerForCommercialHeating)
{
  TPipePath* seg = Segment({0, 0, 10}, {5, 0, 10});
  auto* boiler = Add<TKazan>(seg);
  // No consumption valve is linked to the segment yet, which counts as not commercial.
  EXPECT_FALSE(boiler->IsCommercialHeating());
  const struct {
    uint8_t Unit;
    const char* Number;
    // Unit kinds 1, 2 and 6 are commercial with an ordinary number. Kind 3 needs a special number
    // such as "888", which does nothing for kind 0.
    bool Commercial;
  } cases[] = {{1, "3", true}, {2, "3", true}, {6, "3", true}, {0, "888", false},
               {3, "888", true}, {3, "8888", true}, {3, "3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    // The boiler's answer follows the valve linked here, so each round replaces the link; valves
    // of earlier rounds stay on the segment without effect.
    seg->ConsumptionVane = Valve(seg, 1, c.Unit, c.Number);
    EXPECT_EQ(boiler->IsCommercialHeating(), c.Commercial);
  }
}
