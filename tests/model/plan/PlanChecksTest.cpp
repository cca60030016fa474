// The planning rules of a storey, reported through a recording check report.

#include <gtest/gtest.h>

#include <map>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetRegion.h"
#include "project/ICheckReport.h"
#include "project/OxContext.h"
#include "project/TKatInfo.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// Records every posting; keeps the report's rule that a text already held
/// for the code (case ignored) is not added again. 1400 and 1405 are errors.
struct RecordingReport : ICheckReport {
  // Object is kept only to be compared by address; the record does not own it.
  struct TFinding {
    int32_t Code;
    QString Text;
    void* Object;
  };
  // Tests read the number and order of findings from Posted; Kept shows what is left after the
  // duplicate rule.
  std::vector<TFinding> Posted;
  std::vector<TFinding> Kept;
  void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object) override
  {
    Posted.push_back({Code, Text, Object});
    // The level can only rise: once a 1400 has made it 2, a later warning gives max(2, 1) and
    // leaves it there.
    Level = std::max(Level, Code == 1400 || Code == 1405 ? 2 : 1);
    for (const auto& f : Kept)
      if (f.Code == Code && f.Text.compare(Text, Qt::CaseInsensitive) == 0)
        return;
    Kept.push_back({Code, Text, Object});
  }
  // Kept is left alone, so a text posted again after a clear still counts as a duplicate.
  void ClearCheckReport() override { Posted.clear(); }
  std::vector<int32_t> Codes() const
  {
    std::vector<int32_t> c;
    for (const auto& f : Posted)
      c.push_back(f.Code);
    return c;
  }
};

struct FakeAdditionProject : FakePlanProject {
  // False stands for a new installation, where missing door numbers and empty storeys are not
  // reported.
  bool Addition = false;
  bool IsAdditionProject() const override { return Addition; }
};

// Plan is declared last and so destroyed first, before the engine, project and storey it points
// to. Keep that order when adding members.
struct PlanChecksTest : ::testing::Test {
  EngineBench Bench{2.0};
  FakeAdditionProject Project;
  FakePlanNetwork Net;
  RecordingReport Report;
  TKatInfo Kat{kkNormal, nullptr, 300};
  std::unique_ptr<TNet> Plan = std::make_unique<TNet>(nullptr, nullptr, 1);

  PlanChecksTest()
  {
    Project.Net = &Net;
    Plan->SetKat(&Kat);
    Plan->Proje = &Project;
    Plan->Engine = &Bench.Engine;
    // The expected messages open with this name; T() repeats the same literal, so the two must
    // change together.
    Plan->SetPlanName(QStringLiteral("1.KAT"));
    ICheckReport::Install(&Report);
  }
  ~PlanChecksTest() override
  {
    // The installed pointer refers to a member of this fixture. It is withdrawn before Report is
    // destroyed, or a later check could post into a dead object.
    ICheckReport::Install(nullptr);
    Plan->SetKat(nullptr);
    OxContext::Reset();
  }
  // Reuses a node at exactly the same coordinates, so neighbouring boxes share corners: flats from
  // 0 to 100 and from 100 to 200 meet in the nodes at x = 100. Exact comparison is enough because
  // the tests pass whole numbers.
  TNetPoint* Node(double X, double Y)
  {
    for (const auto& n : Plan->Nodes)
      if (n->X == X && n->Y == Y)
        return n.get();
    return Plan->AddNode(DoublePoint(X, Y));
  }
  /// A rectangle region of the class; rooms get the kind and its name.
  TNetRegion* Box(double X1, double Y1, double X2, double Y2, uint8_t Class, uint8_t Kind = 0)
  {
    auto r = std::make_unique<TNetRegion>(Plan.get());
    r->RegionClass = Class;
    r->Kind = Kind;
    r->Name = RoomKindNames[Kind].toString();
    // The corner order fixes the path numbers: Paths[0] runs along Y1 and Paths[1] along X2. The
    // tests rely on this for the door and the vent.
    const std::pair<double, double> pts[] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}};
    // For the fourth side (3 + 1) % 4 = 0 leads back to the first corner and closes the outline.
    for (int i = 0; i < 4; ++i)
      r->AddPath(Plan->AddPath(Node(pts[i].first, pts[i].second), Node(pts[(i + 1) % 4].first, pts[(i + 1) % 4].second), 0));
    // A class other than rcRoom goes to Units. The room is not entered in the Rooms of a unit
    // here; a test that needs this sets it itself.
    auto& list = Class == rcRoom ? Plan->Rooms : Plan->Units;
    list.push_back(std::move(r));
    // The local pointer is empty after the move, so the region is reached through the list that
    // now owns it.
    return list.back().get();
  }
  static uint8_t KindOf(const char* Name)
  {
    for (size_t i = 0; i < RoomKindNames.size(); ++i)
      if (RoomKindNames[i] == QString::fromUtf8(Name))
        return static_cast<uint8_t>(i);
    // 255 marks an unknown name. Box uses the kind as an index into the same table, so callers
    // must pass a name found there.
    return 255;
  }
  /// A flat with a door on its first wall.
  TNetRegion* FlatWithDoor(double X1, double X2)
  {
    TNetRegion* u = Box(X1, 0, X2, 50, rcUnit);
    u->UnitKind = ukFlat;
    // With a number and a door the flat passes the unit rules; a test then spoils what it wants
    // reported.
    u->UnitNumberText = QStringLiteral("3");
    u->Paths[0]->AddOpening(false, 8);
    return u;
  }
  QString T(const char* After) const { return QStringLiteral("1.KAT") + QString::fromUtf8(After); }
};

TEST_F(PlanChecksTest, CleanPlanReportsNothing)
{
  FlatWithDoor(0, 100);
  Box(0, 0, 100, 50, rcRoom, KindOf("MUTFAK"));
  EXPECT_EQ(Plan->CheckPlanRules(), 0);
  EXPECT_TRUE(Report.Posted.empty());
  Project.Addition = true;
  // An addition project without pipes would get finding 1315, so a short one is laid inside the
  // kitchen.
  Net.Segments.push_back({DoublePoint(10, 10), DoublePoint(20, 10)});
  EXPECT_EQ(Plan->CheckPlanRules(), 0);
  EXPECT_TRUE(Report.Posted.empty());
}

TEST_F(PlanChecksTest, DoorNumbersAndEmptyStoreysInAnAdditionProjectOnly)
{
  for (double x : {0.0, 100.0}) {
    TNetRegion* u = FlatWithDoor(x, x + 100);
    // One flat has an empty number and the other "0"; both must count as missing.
    u->UnitNumberText = x == 0 ? QString() : QStringLiteral("0");
  }
  EXPECT_EQ(Plan->CheckPlanRules(), 0); // a new installation
  EXPECT_TRUE(Report.Posted.empty());

  Project.Addition = true;
  EXPECT_EQ(Plan->CheckPlanRules(), 1);
  // One 1231 comes from each flat, then one 1315 for the storey. The 1231 findings name the plan
  // and not the flat, so their texts are identical.
  EXPECT_EQ(Report.Codes(), (std::vector<int32_t>{1231, 1231, 1315}));
  EXPECT_EQ(Report.Posted[0].Text, T(" planında kapı numarası girilmemiş daire bulunmaktadır."));
  EXPECT_EQ(Report.Posted[0].Object, Plan.get());
  EXPECT_EQ(Report.Posted[2].Text,
            T(" planında tesisat elemanı bulunmadığından katlar menüsünden projede göster işaretini kaldırmanız "
              "önerilir."));
  EXPECT_EQ(Report.Posted[2].Object, &Kat);
  // The report keeps one of the two identical texts.
  EXPECT_EQ(Report.Kept.size(), 2u);

  // Each row has a single reason for the empty storey finding to stay away: the storey kind, the
  // duplex mark or a pipe.
  const struct {
    const char* Name;
    uint8_t Kind;
    uint8_t Duplex;
    bool Segment;
  } storeys[] = {{"basement", kkBodrum, 0, false}, {"duplex", kkNormal, 1, false}, {"with a pipe", kkNormal, 0, true}};
  for (const auto& s : storeys) {
    SCOPED_TRACE(s.Name);
    Report.Posted.clear();
    Kat.Kind = s.Kind;
    Kat.DublexMark = s.Duplex;
    Net.Segments.clear();
    if (s.Segment)
      Net.Segments.push_back({DoublePoint(10, 10), DoublePoint(20, 10)});
    Plan->CheckPlanRules();
    // The flats still lack valid door numbers, so other codes may be posted; only 1315 is counted.
    const std::vector<int32_t> codes = Report.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1315), 0);
  }
}

TEST_F(PlanChecksTest, PipesThroughNoPassageRooms)
{
  FlatWithDoor(0, 200);
  TNetRegion* shaft = Box(0, 0, 100, 50, rcRoom, KindOf("HAVALANDIRMA"));
  Box(100, 0, 200, 50, rcRoom, KindOf("MUTFAK"));
  // The pipe runs from x = -20 to 220 and crosses both rooms without ending in either. Only the
  // shaft is reported, and the level is 2 although this is no addition project.
  Net.Segments.push_back({DoublePoint(-20, 25), DoublePoint(220, 25)});
  EXPECT_EQ(Plan->CheckPlanRules(), 2);
  ASSERT_EQ(Report.Codes(), (std::vector<int32_t>{1400}));
  EXPECT_EQ(Report.Posted[0].Text, T(" planında HAVALANDIRMA mahallinden tesisat geçmemelidir"));
  EXPECT_EQ(Report.Posted[0].Object, shaft);
}

TEST_F(PlanChecksTest, BoilerRoomsInAUnitAndOnTheStorey)
{
  TNetRegion* flat = FlatWithDoor(0, 200);
  TNetRegion* boiler = Box(0, 0, 100, 50, rcRoom, rkBoilerRoom);
  TNetRegion* kitchen = Box(100, 0, 200, 50, rcRoom, KindOf("MUTFAK"));
  // Sharing a unit with the boiler room is what makes the kitchen a 1400 finding; the salon
  // belongs to the other flat.
  flat->Rooms = {boiler, kitchen};
  TNetRegion* other = FlatWithDoor(200, 300);
  TNetRegion* salon = Box(200, 0, 300, 50, rcRoom, KindOf("SALON"));
  other->Rooms = {salon};
  EXPECT_EQ(Plan->CheckPlanRules(), 2);
  // The unit rule found the kitchen: the storey rule stays silent.
  ASSERT_EQ(Report.Codes(), (std::vector<int32_t>{1400}));
  EXPECT_EQ(Report.Posted[0].Text, T(" planında kazan dairelerinde izin verilmeyen MUTFAK mahalli bulunuyor."));
  EXPECT_EQ(Report.Posted[0].Object, kitchen);

  // The boiler room in a common area, a salon in a flat: the storey rule.
  Report.Posted.clear();
  flat->UnitKind = ukCommon;
  // The kitchen now stands in no unit's list, so the unit rule has nothing to find. The storey
  // rule then reports kitchen and salon, in the order they were added.
  flat->Rooms = {boiler};
  EXPECT_EQ(Plan->CheckPlanRules(), 2);
  EXPECT_EQ(Report.Codes(), (std::vector<int32_t>{1405, 1405}));
  EXPECT_EQ(Report.Posted[0].Object, kitchen);
  EXPECT_EQ(Report.Posted[1].Text, T(" planında kazan dairesi ile aynı katta bulunan SALON mahalli var."));
  EXPECT_EQ(Report.Posted[1].Object, salon);
}

TEST_F(PlanChecksTest, UnitsWithoutAnOuterDoorAndVentsInUnitBoundaries)
{
  TNetRegion* u = FlatWithDoor(0, 100);
  u->Paths[0]->ClearOpenings();
  // The flat has lost its only door. The first row reports it; each of the others changes one
  // condition that excuses it.
  const struct {
    const char* Name;
    uint8_t Kind, Duplex;
    bool Detached;
    size_t Findings;
  } cases[] = {{"normal storey", kkNormal, 0, false, 1},
               {"mezzanine", kkAsma, 0, false, 0},
               {"duplex", kkNormal, 2, false, 0},
               {"detached house", kkNormal, 0, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Report.Posted.clear();
    // All three conditions are set in every round, so an exemption from the row before cannot hide
    // a finding.
    Kat.Kind = c.Kind;
    Kat.DublexMark = c.Duplex;
    Project.Detached = c.Detached;
    EXPECT_EQ(Plan->CheckPlanRules(), c.Findings ? 1 : 0);
    ASSERT_EQ(Report.Posted.size(), c.Findings);
    if (c.Findings) {
      EXPECT_EQ(Report.Posted[0].Text, T(" planında dış kapısı olamayan birim var"));
      // The finding points to the storey, not to the unit without a door.
      EXPECT_EQ(Report.Posted[0].Object, &Kat);
    }
  }

  Kat.Kind = kkAsma; // no outer-door rule
  TNetPath* w = u->Paths[1];
  // The wall is marked both as a unit boundary and as having a vent, the pair that finding 1410 is
  // about.
  w->UnitBoundary = 1;
  w->VentPresent = 1;
  Report.Posted.clear();
  EXPECT_EQ(Plan->CheckPlanRules(), 1);
  ASSERT_EQ(Report.Codes(), (std::vector<int32_t>{1410}));
  EXPECT_EQ(Report.Posted[0].Text, T(" planında birim sınır duvarına menfez açılmış"));
  EXPECT_EQ(Report.Posted[0].Object, w);
  // Each of these marks alone must lift the finding. It is set back to 0 after its round, so the
  // next one is tried without help from it.
  for (uint8_t TNetPath::*mark : {&TNetPath::TerraceWall, &TNetPath::GardenWall, &TNetPath::LightWellWall,
                                  &TNetPath::OpenLandingWall}) {
    w->*mark = 1;
    Report.Posted.clear();
    EXPECT_EQ(Plan->CheckPlanRules(), 0);
    w->*mark = 0;
  }
}

TEST_F(PlanChecksTest, Predicates)
{
  EXPECT_EQ(Plan->FindLandingRoom(), nullptr);
  Box(0, 0, 100, 50, rcRoom, KindOf("ODA"));
  TNetRegion* open = Box(100, 0, 200, 50, rcRoom, rkOpenLanding);
  // The plain room added first is passed over; only the open landing counts.
  EXPECT_EQ(Plan->FindLandingRoom(), open);
  EXPECT_TRUE(Plan->HasSharedLanding());
  Project.Detached = true;
  // The landing room is still there, but in a detached house it is not shared.
  EXPECT_FALSE(Plan->HasSharedLanding());
  EXPECT_FALSE(Plan->IsTopStorey());
}

} // namespace
