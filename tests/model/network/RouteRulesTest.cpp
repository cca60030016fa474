// The installation checker's questions about the rooms, units, walls and
// storeys a segment passes, and the rules built on them, on a small
// two-storey plan.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/TCheckReport.h"
#include "model/network/TPipeRules.h"
#include "platform/FormatSettings.h"
#include "project/ProgramSettings.h"
#include "project/TKatInfo.h"
#include "tests/model/network/CalcFixture.h"

namespace {

TDoublePoint At(double X, double Y, double Z) { return TDoublePoint{X, Y, Z}; }

/// A project that pairs regions as duplexes.
struct DuplexProject : FakeNetProject {
  std::vector<std::vector<IPlanRegion*>> Pairings;
  std::vector<IPlanRegion*> DuplexPairingOf(const IPlanRegion* Region) const override
  {
    for (const auto& p : Pairings)
      if (std::find(p.begin(), p.end(), Region) != p.end())
        return p;
    return {};
  }
};

/// Ground storey (band 0-100), x from 0 to 30, y from -5 to 5:
///   | flat 1 | flat 2 | landing (common area) |
///   0        10       20                      30
/// The wall at 0 is exterior, those at 10 and 20 are unit boundaries (made
/// in the order 10, 20, 0). The upper storey (band 100-200) holds flat 3
/// over flat 1.
struct RouteRulesTest : CalcTest {
  TCheckReport Report;
  DuplexProject Storeys;
  TKatInfo Ground{kkZemin, nullptr, 0};
  TKatInfo First{kkNormal, nullptr, 0};
  std::unique_ptr<FakeNetPlan> Upper = std::make_unique<FakeNetPlan>();
  TNetPath *Wall10 = nullptr, *Wall20 = nullptr, *Outer = nullptr;
  TNetRegion *Room1 = nullptr, *Room2 = nullptr, *Landing = nullptr, *Room3 = nullptr;
  TNetRegion *Flat1 = nullptr, *Flat2 = nullptr, *Common = nullptr, *Flat3 = nullptr;

  RouteRulesTest()
  {
    FormatSettings::ResetToDefaults();
    ICheckReport::Install(&Report);
    Upper->SetPlanId(8);
    // The storeys' bands in drawing units: 0-100 and 100-200.
    Ground.TopCm = First.BottomCm = static_cast<int32_t>(ProgramSettings::UnitsToCm(100));
    First.TopCm = static_cast<int32_t>(ProgramSettings::UnitsToCm(200));
    Plan->SetKat(&Ground);
    Upper->SetKat(&First);
    Plan->SetElevations(100, 0);
    Upper->SetElevations(200, 100);
    Storeys.Storeys = {{Plan.get(), 0, 100}, {Upper.get(), 100, 200}};
    Net->Project = &Storeys;
    Wall10 = Plan->Wall(10, -5, 10, 5);
    Wall20 = Plan->Wall(20, -5, 20, 5);
    Outer = Plan->Wall(0, -5, 0, 5);
    Wall10->UnitBoundary = Wall20->UnitBoundary = 1;
    Outer->Exterior = 1;
    // The walls stand for the closed outlines of a real plan.
    Wall10->Free = Wall20->Free = Outer->Free = 0;
    Room1 = Plan->Room(rkUndefined, {0, -5, 10, 5}, {Outer, Wall10});
    Room2 = Plan->Room(rkUndefined, {10, -5, 20, 5}, {Wall10, Wall20});
    Landing = Plan->Room(rkLanding, {20, -5, 30, 5}, {Wall20});
    Room3 = Upper->Room(rkUndefined, {0, -5, 10, 5}, {});
    Flat1 = Unit(*Plan, ukFlat, Room1);
    Flat2 = Unit(*Plan, ukFlat, Room2);
    Common = Unit(*Plan, ukCommon, Landing);
    Flat3 = Unit(*Upper, ukFlat, Room3);
    // The landing serves both flats.
    Landing->LandingCounters[1] = 2;
  }
  ~RouteRulesTest() override
  {
    ICheckReport::Install(nullptr);
    Net.reset();
  }
  /// A unit of Kind over the room: same walls, same rectangle.
  static TNetRegion* Unit(FakeNetPlan& On, uint8_t Kind, TNetRegion* Room)
  {
    auto u = std::make_unique<TNetRegion>(&On);
    u->RegionClass = rcUnit;
    u->UnitKind = Kind;
    u->Paths = Room->Paths;
    u->Rooms.push_back(Room);
    for (const auto& [region, rect] : On.Areas)
      if (region == Room) {
        On.Areas.push_back({u.get(), rect});
        break;
      }
    On.Units.push_back(std::move(u));
    return On.Units.back().get();
  }
  /// Runs the checker; the texts posted under Code.
  QStringList Check(int32_t Code)
  {
    Report.ClearCheckReport();
    Net->CheckInstallationRules();
    QStringList texts;
    for (const auto& e : Report.Entries())
      if (e->Code == Code)
        for (const TCheckFinding& f : e->Findings)
          texts << f.Text;
    return texts;
  }
};

TEST_F(RouteRulesTest, WallsUnitsAndStoreysOfASegment)
{
  // The meter hangs in flat 1.
  TCounter* meter = Meter(Segment(At(1, 0, 50), At(3, 0, 50)));
  meter->Position = At(3, 0, 50);
  ASSERT_EQ(meter->GetUnit(), Flat1);
  struct TCase {
    const char* Name;
    TDoublePoint From, To;
    TNetPath** Crossed;
    TNetRegion** EndUnit;
    bool Boundary, Storey, Ceiling, Foreign;
  };
  const TCase cases[] = {
      {"inside flat 1", At(5, 0, 50), At(8, 0, 50), nullptr, &Flat1, false, false, false,
       false},
      {"flat 1 into flat 2", At(5, 0, 50), At(15, 0, 50), &Wall10, &Flat2, true, false,
       false, true},
      {"the exterior wall wins", At(-5, 0, 50), At(15, 0, 50), &Outer, &Flat2, true, false,
       false, false},
      {"flat 2 onto the landing", At(15, 0, 50), At(25, 0, 50), &Wall20, nullptr, false,
       false, false, true},
      {"up into flat 3", At(5, 0, 50), At(5, 0, 150), nullptr, &Flat3, false, true, true,
       true},
      {"up from the landing to no unit", At(25, 0, 50), At(25, 0, 150), nullptr, nullptr,
       false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePath* s = Segment(c.From, c.To);
    s->Counter = meter;
    EXPECT_EQ(GetCrossedWall(*s), c.Crossed ? *c.Crossed : nullptr);
    EXPECT_EQ(GetEndUnit(*s), c.EndUnit ? *c.EndUnit : nullptr);
    EXPECT_EQ(CrossesUnitBoundaryWall(*s), c.Boundary);
    EXPECT_EQ(ChangesStorey(*s, true), c.Storey);
    EXPECT_EQ(CrossesUnitCeiling(*s), c.Ceiling);
    EXPECT_EQ(EntersForeignUnit(*s), c.Foreign);
  }

  // A meter in flat 2 owns the way onto the landing.
  TPipePath* onto = Segment(At(15, 0, 50), At(25, 0, 50));
  onto->Counter = Meter(Segment(At(11, 0, 50), At(13, 0, 50)));
  onto->Counter->Position = At(13, 0, 50);
  ASSERT_EQ(onto->Counter->GetUnit(), Flat2);
  EXPECT_FALSE(EntersForeignUnit(*onto));

  // Flats 1 and 3 as a duplex are one home on one storey.
  TPipePath* up = Segment(At(5, 0, 50), At(5, 0, 150));
  up->Counter = meter;
  IPlanRegion *lower = nullptr, *upper = nullptr;
  EXPECT_TRUE(ChangesStorey(*up, true, &lower, &upper));
  EXPECT_EQ(lower, Flat1);
  EXPECT_EQ(upper, Flat3);
  Storeys.Pairings = {{Flat1, Flat3}};
  EXPECT_TRUE(ChangesStorey(*up, false));
  EXPECT_FALSE(ChangesStorey(*up, true));
  EXPECT_FALSE(CrossesUnitCeiling(*up));
  EXPECT_FALSE(EntersForeignUnit(*up));
  // A knot on no storey is a change either way.
  EXPECT_TRUE(ChangesStorey(*Segment(At(5, 0, 50), At(5, 0, 250)), true));
}

TEST_F(RouteRulesTest, RoomsAndUnitsTouched)
{
  struct TCase {
    const char* Name;
    uint8_t RoomKind;
    uint8_t UnitKind;
    bool Private, CommonUnit, OpenLanding, PrivateLanding, Boiler, Inside, Unventilated;
  };
  // Room 2 and its unit take each case's kinds; the segment crosses only wall 20
  // between room 2 and the landing (a shared landing in a common area).
  const TCase cases[] = {
      {"flat's kitchen", 1, ukFlat, true, true, false, false, false, true, true},
      {"boiler room of a shop", rkBoilerRoom, ukShop, true, true, false, false, true, true, true},
      {"open landing of an undefined unit", rkOpenLanding, ukUndefined, false, true, true, false, false, true, false},
      {"garden", rkGarden, ukCommon, false, true, false, false, false, true, false},
      {"balcony", rkBalcony, ukCommon, false, true, false, false, false, true, false},
  };
  TPipePath* s = Segment(At(15, 0, 50), At(25, 0, 50));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Room2->Kind = c.RoomKind;
    Flat2->UnitKind = c.UnitKind;
    EXPECT_EQ(PassesPrivateUnit(*s), c.Private);
    EXPECT_EQ(PassesCommonUnit(*s), c.CommonUnit);
    EXPECT_EQ(PassesOpenLanding(*s), c.OpenLanding);
    EXPECT_EQ(PassesPrivateLanding(*s), c.PrivateLanding);
    EXPECT_EQ(PassesBoilerRoom(*s), c.Boiler);
    EXPECT_EQ(PassesInsideRooms(*s), c.Inside);
    EXPECT_EQ(PassesUnventilatedRoom(*s), c.Unventilated);
  }
  // Only gardens: outside every room. A landing that serves one unit is private.
  Room2->Kind = rkGarden;
  Landing->Kind = rkGarden;
  EXPECT_FALSE(PassesInsideRooms(*s));
  Landing->Kind = rkLanding;
  Landing->LandingCounters[1] = 1;
  EXPECT_TRUE(PassesPrivateLanding(*s));
  // A segment on another storey touches nothing here.
  EXPECT_FALSE(PassesInsideRooms(*Segment(At(15, 0, 150), At(25, 0, 150))));
}

TEST_F(RouteRulesTest, RiserThroughRooms)
{
  struct TCase {
    const char* Name;
    uint8_t RoomKind;
    uint8_t UnitKind;
    bool Buried, Detached;
    QStringList Texts;
  };
  // A riser from the landing into room 2 ending at a consumption valve.
  const TCase cases[] = {
      {"through a flat", 1, ukFlat, false, false,
       {"1 nolu kolon hattı özel mahalden geçiyor", "1 nolu kolon hattı havalandırmasız mahalden geçiyor"}},
      {"a detached house has no private rooms", 1, ukFlat, false, true,
       {"1 nolu kolon hattı havalandırmasız mahalden geçiyor"}},
      {"buried inside: the buried rule only", 1, ukFlat, true, false,
       {"1 nolu hat bina içinde gömülü olamaz", "1 nolu kolon hattı havalandırmasız mahalden geçiyor"}},
      {"over a balcony in a common area", rkBalcony, ukCommon, false, false, {}},
      {"buried in a garden", rkGarden, ukCommon, true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 25;
    Root->Y = 0;
    Room2->Kind = c.RoomKind;
    Flat2->UnitKind = c.UnitKind;
    Storeys.Detached = c.Detached;
    // The root stands on the landing: the landing and room 2 are touched.
    Landing->Kind = c.RoomKind == rkGarden ? rkGarden : rkLanding;
    TPipePath* s = To(Root, 15, 0);
    Vane(s, 1);
    s->Buried = c.Buried;
    QStringList found = Check(1575);
    found.sort();
    QStringList expected = c.Texts;
    expected.sort();
    EXPECT_EQ(found, expected);
  }
}

TEST_F(RouteRulesTest, AMetersLineIntoItsUnit)
{
  // Meter on the landing; its line enters flat 2 through wall 20 and branches
  // there: one branch on to flat 1 through wall 10, one staying in flat 2.
  struct TCase {
    const char* Name;
    bool OneRoom, Solenoid, SolenoidBeforeMeter, GuardInUnit;
    const char* Safety;  // nullptr: no safety valve finding
  };
  const TCase cases[] = {
      {"appliances in two rooms", false, false, false, false, "1578 gerekmektedir"},
      {"appliances in one room", true, false, false, false, "1579 gerekebilir"},
      {"a solenoid at the entry", false, true, false, false, nullptr},
      {"a solenoid before the meter", false, false, true, false, nullptr},
      {"a safety valve inside the unit", false, false, false, true, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 29;
    Root->Y = 0;
    TPipePath* riser = To(Root, 27, 0);
    if (c.SolenoidBeforeMeter)
      Vane(riser, 6);
    // The meter's output knot lies 3 units on, at (24, 3).
    TCounter* meter = Meter(To(riser->Knot2, 27, 3));
    meter->Position = At(27, 3, 50);
    TPipePath* entry = To(meter->OutputKnot, 15, 0);
    if (c.GuardInUnit)
      Vane(entry, 3)->Position = At(15, 0, 50);
    if (c.Solenoid)
      Vane(entry, 6);
    TPipePath* on = To(entry->Knot2, 5, 0);
    TPipePath* stay = To(entry->Knot2, 15, 3);
    Appliance<TKombi>(on, 20000)->Position = c.OneRoom ? At(12, 0, 50) : At(5, 0, 50);
    Appliance<TKombi>(stay, 20000)->Position = At(15, 3, 50);
    QStringList found = Check(1575);
    for (const QString& t : Check(1578))
      found << "1578:" + t;
    for (const QString& t : Check(1579))
      found << "1579:" + t;
    QStringList expected{on->GetLineName() + " nolu iç tesisat hattı birim sınırını duvar geçişi ile ihlal ediyor"};
    if (c.Safety)
      expected << QString::fromUtf8(c.Safety).left(4) + ":" + entry->GetLineName() + " nolu hatta emniyet vanası " +
                      QString::fromUtf8(c.Safety).mid(5);
    EXPECT_EQ(found, expected) << found.join('\n').toStdString();
    EXPECT_TRUE(entry->UnitEntry);
    EXPECT_EQ(entry->UnitRegion, Flat2);
  }
}

TEST_F(RouteRulesTest, AnInUnitLineBackThroughACommonArea)
{
  // The meter's line enters flat 2 and then runs back out onto the landing.
  struct TCase {
    const char* Name;
    uint8_t LandingKind;
    bool Detached, Told;
  };
  const TCase cases[] = {
      {"shared landing", rkLanding, false, true},
      {"open landing", rkOpenLanding, false, false},
      {"detached house", rkLanding, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 29;
    Landing->Kind = c.LandingKind;
    Storeys.Detached = c.Detached;
    TPipePath* riser = To(Root, 27, 0);
    TCounter* meter = Meter(To(riser->Knot2, 27, 3));
    meter->Position = At(27, 3, 50);
    TPipePath* entry = To(meter->OutputKnot, 15, 0);
    TPipePath* back = To(entry->Knot2, 25, -2);
    Appliance<TKombi>(back, 20000)->Position = At(25, -2, 50);
    const QStringList found = Check(1576);
    EXPECT_FALSE(back->UnitEntryVisited);
    const QString text = back->GetLineName() + " nolu iç tesisat hattı mücbir bir sebep olmadıkça ortak mahalden geçmemeli";
    EXPECT_EQ(found.contains(text), c.Told) << found.join('\n').toStdString();
    EXPECT_EQ(found.filter(QStringLiteral("ortak mahal")).size(), c.Told ? 1 : 0);
  }
}

TEST_F(RouteRulesTest, ARiserMayReachAShopsOwnMeterInsideTheShop)
{
  // The riser from the landing ends at a meter standing in room 2.
  for (const uint8_t kind : {ukShop, ukFlat}) {
    SCOPED_TRACE(kind == ukShop ? "shop" : "flat");
    Reset();
    Root->X = 25;
    Flat2->UnitKind = kind;
    TPipePath* riser = To(Root, 15, 0);
    TCounter* meter = Meter(riser);
    meter->Position = At(15, 0, 50);
    Appliance<TKombi>(To(meter->OutputKnot, 12, 2), 20000)->Position = At(12, 2, 50);
    const QStringList found = Check(1575);
    EXPECT_EQ(found.contains(riser->GetLineName() + " nolu kolon hattı özel mahalden geçiyor"), kind == ukFlat)
        << found.join('\n').toStdString();
  }
}

TEST_F(RouteRulesTest, AnInUnitLineLeavingItsStoreyOrTheRooms)
{
  // Point tests answer from each region's rectangle: a segment inside a room
  // touches it without crossing a wall.
  for (FakeNetPlan* plan : {Plan.get(), Upper.get()})
    for (const auto& [region, r] : plan->Areas) {
      auto* n = static_cast<TNetRegion*>(region);
      n->Old = true;
      n->OldOutline = {DoublePoint(r.Left, r.Top), DoublePoint(r.Right, r.Top), DoublePoint(r.Right, r.Bottom),
                       DoublePoint(r.Left, r.Bottom)};
    }
  // The meter on the landing; its line enters flat 2 and goes on from (15, 0).
  enum TWay { Stay, Up, Out };
  struct TCase {
    const char* Name;
    TWay Way;
    uint8_t UpperKind;
    bool Detached;
    const char* Told;
  };
  const TCase cases[] = {
      {"stays in flat 2", Stay, kkNormal, false, nullptr},
      {"up to the storey above", Up, kkNormal, false, " nolu iç tesisat hattı bulunduğu katın dışına çıkıyor"},
      {"up to the mezzanine", Up, kkAsma, false, nullptr},
      {"up in a detached house", Up, kkNormal, true, nullptr},
      {"out of every room", Out, kkNormal, false,
       " nolu iç tesisat hattı mücbir bir sebep olmadıkça dış mahalden geçmemeli"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 29;
    First.Kind = c.UpperKind;
    Storeys.Detached = c.Detached;
    TPipePath* riser = To(Root, 27, 0);
    Vane(riser, 1);
    TCounter* meter = Meter(To(riser->Knot2, 27, 3));
    meter->Position = At(27, 3, 50);
    TPipePath* entry = To(meter->OutputKnot, 15, 0);
    TPipePath* last = nullptr;
    if (c.Way == Stay)
      last = To(entry->Knot2, 12, -2);
    else if (c.Way == Up)
      last = To(entry->Knot2, 15, 0, 150);
    else
      last = To(To(entry->Knot2, 15, 8)->Knot2, 25, 8);
    Appliance<TKombi>(last, 20000)->Position = last->Knot2->Position();
    // The in-unit texts only: these lines run off the walls, which is told as well.
    const QStringList found = Check(1576).filter(QStringLiteral(" iç tesisat hattı "));
    EXPECT_EQ(found, c.Told ? QStringList{last->GetLineName() + c.Told} : QStringList{})
        << found.join('\n').toStdString();
  }
}

TEST_F(RouteRulesTest, WhereAMeterStandsAndWhichUnitItServes)
{
  // A consumption valve on the landing feeds a meter standing at Stand (its
  // output knot 3 units to the left); the meter's line runs to an appliance at Into.
  const TDoublePoint landing = At(27, 3, 50), inFlat2 = At(15, 3, 50);
  const TDoublePoint stayInFlat2 = At(12, -2, 50), intoFlat1 = At(5, 0, 50);
  const QString foreign = "1600: sayaç vanasının birim tanımı ile servis yaptığı birim tipi birbirinden farklı.";
  const QString outside = "1600: sayacı ortak sahanlık, 24 saat açık ticari mahalde veya bina dışında bulunmalıdır";
  struct TCase {
    const char* Name;
    uint8_t Flat2Kind, LandingKind;
    TDoublePoint Stand, Into;
    uint8_t ValveUnit;
    const char* Number;
    QStringList Told;  // code and the text after the meter's head
  };
  const TCase cases[] = {
      {"on the shared landing", ukFlat, rkLanding, landing, At(15, 0, 50), 0, "0", {}},
      {"a shop's valve for a flat", ukFlat, rkLanding, landing, At(15, 0, 50), 1, "0", {foreign}},
      {"a basement flat's valve for a shop", ukShop, rkLanding, landing, At(15, 0, 50), 4, "0", {foreign}},
      {"a special unit number", ukFlat, rkLanding, landing, At(15, 0, 50), 1, "999", {}},
      {"in the garden", ukFlat, rkGarden, landing, At(15, 0, 50), 0, "0", {}},
      {"in a room of the common area", ukFlat, rkRoom, landing, At(15, 0, 50), 0, "0", {outside}},
      {"in its own flat", ukFlat, rkLanding, inFlat2, stayInFlat2, 0, "0",
       {"1600: sayacı bağımsız birim içersinde ise sadece ticari birimde bulunabilir."}},
      {"in its own shop", ukShop, rkLanding, inFlat2, stayInFlat2, 1, "0",
       {"1601: sayacı bağımsız birim içersinde bulunuyor. Bu birim 24 saat açık bir yer olmalıdır."}},
      {"in a shop, serving flat 1", ukShop, rkLanding, inFlat2, intoFlat1, 0, "0",
       {"1600: sayacı bağımsız birim içersinde ise sadece kendi hizmet verdiği birimde bulunabilir."}},
      {"in flat 2, serving flat 1", ukFlat, rkLanding, inFlat2, intoFlat1, 0, "0", {outside}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Root->X = 29;
    Flat2->UnitKind = c.Flat2Kind;
    Landing->Kind = c.LandingKind;
    TPipePath* riser = To(Root, 27, 0);
    TVane* valve = Vane(riser, 1, c.ValveUnit);
    valve->UnitNumber = QString::fromUtf8(c.Number);
    TPipePath* feed = To(riser->Knot2, c.Stand.X, c.Stand.Y);
    TCounter* meter = Meter(feed);
    meter->Position = c.Stand;
    Appliance<TKombi>(To(meter->OutputKnot, c.Into.X, c.Into.Y), 20000)->Position = c.Into;
    QStringList found;
    for (const int32_t code : {1600, 1601})
      for (const QString& t : Check(code))
        found << QString::number(code) + ":" + t;
    const QString head = feed->GetLineName() + " nolu hattaki " + meter->GetUnitText();
    QStringList expected;
    for (const QString& t : c.Told)
      expected << t.left(5) + head + t.mid(5);
    EXPECT_EQ(found, expected) << found.join('\n').toStdString();
  }
}

TEST_F(RouteRulesTest, AMeterWithNothingBehindItOrOnNoStorey)
{
  TPipePath* riser = To(Root, 27, 0);
  Vane(riser, 1);
  TPipePath* feed = To(riser->Knot2, 27, 3);
  TCounter* meter = Meter(feed);
  meter->Position = At(27, 3, 50);
  const QStringList found = Check(1600);
  EXPECT_EQ(found, QStringList{feed->GetLineName() + " nolu hattaki " + meter->GetUnitText() +
                               " sayaçtan sonra tesisat yerleştirilmemiş."});
  // Above the upper storey the meter hangs on no plan.
  Reset();
  TCounter* lost = Meter(Segment(At(5, 0, 250), At(5, 3, 250)));
  Report.ClearCheckReport();
  QString message;
  EXPECT_FALSE(lost->CheckPlacement(message));
  EXPECT_EQ(message, "Sayaç konumu belirlenemiyor. Muthemelen binaya bağlantısız durumda.");
  EXPECT_EQ(Report.CheckResultLevel(), 2);
}

} // namespace
