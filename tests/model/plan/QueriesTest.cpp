// What other parts of the program ask the plan: wall picks and their
// tie-breaks, elevations, the rays of appliances, the selection and its
// commands, room kinds with landing numbers, the service box of a new project.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/PlanUnit.h"
#include "project/IKeyEdits.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/BeforeChangeHook.h"
#include "project/OxContext.h"
#include "model/plan/TWallTools.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

struct QueriesTest : PlanFixture {
  FakePlanNetwork Net;
  QueriesTest()
  {
    Project.Net = &Net;
    InitPlanUnit();
  }
  ~QueriesTest() override
  {
    OxContext::Reset();
    BeforeChangeHook::Reset();
  }
  TNetPath* W(double X1, double Y1, double X2, double Y2) { return Plan->AddPath(Node(X1, Y1), Node(X2, Y2), 0); }
  /// A 100 x 50 rectangle traced into one room (walls bottom, right, top, left).
  void Rectangle()
  {
    W(0, 0, 100, 0);
    W(100, 0, 100, 50);
    W(100, 50, 0, 50);
    W(0, 50, 0, 0);
    Rebuild();
  }
  /// Two 100 x 50 rooms side by side, split by the wall x = 100.
  void TwoRooms()
  {
    W(0, 0, 100, 0);
    W(100, 0, 200, 0);
    W(200, 0, 200, 50);
    W(200, 50, 100, 50);
    W(100, 50, 0, 50);
    W(0, 50, 0, 0);
    W(100, 0, 100, 50);
    Rebuild();
  }
  void Rebuild()
  {
    Plan->Refresh();
    Plan->RebuildRegions(Plan->Engine, false);
  }
  TNetRegion* RoomAt(double X, double Y) { return Plan->GetRoomAt(DoublePoint(X, Y)); }
  void Select(uint8_t Kind, int32_t Index)
  {
    Plan->SelKind = Kind;
    Plan->SelIndex = Index;
  }
  void SelectRoomAt(double X, double Y)
  {
    TNetRegion* r = RoomAt(X, Y);
    for (size_t i = 0; i < Plan->Rooms.size(); ++i)
      if (Plan->Rooms[i].get() == r)
        Select(skRoom, static_cast<int32_t>(i) + 1);
  }
  static uint8_t KindOf(const char* Name)
  {
    for (size_t i = 0; i < RoomKindNames.size(); ++i)
      if (RoomKindNames[i] == QString::fromUtf8(Name))
        return static_cast<uint8_t>(i);
    return 255;
  }
};

TEST_F(QueriesTest, BottomAndRightmostWallTieBreaks)
{
  Plan->WorkHeight = 100;
  TNetPath* a = W(40, 10, 60, 10);       // midpoint (50, 10)
  TNetPath* b = W(10, 10.0005, 30, 10.0005); // (20, 10.0005): the same height, smaller X
  TNetPath* c = W(70, 5, 90, 5);
  EXPECT_EQ(Plan->GetBottomPath({a, c, b}), b);
  TNetPath* low = W(0, 30, 10, 30); // lowest on screen
  EXPECT_EQ(Plan->GetBottomPath({a, b, low, c}), low);
  EXPECT_EQ(Plan->GetBottomPath({}), nullptr);

  TNetPath* d = W(80, 40, 80, 60); // midpoint X 80, as c's
  EXPECT_EQ(Plan->GetRightmostPath({a, c, d}), c);
  EXPECT_EQ(Plan->GetRightmostPath({d, c}), d);
  EXPECT_EQ(Plan->GetRightmostPath({}), nullptr);

  // The far ends at each end node.
  TNetPath* e = W(60, 10, 60, 0);
  TDoublePointArr atStart, atEnd;
  Plan->GetPathNeighbourEnds(a, atStart, atEnd);
  EXPECT_TRUE(atStart.empty());
  ASSERT_EQ(atEnd.size(), 1u);
  ExpectPoint(atEnd[0], 60, 0);
  EXPECT_EQ(Plan->FindPathOnAxisAt(DoublePoint(60, 3)), e);
  EXPECT_EQ(Plan->FindPathOnAxisAt(DoublePoint(65, 3)), nullptr);
}

TEST_F(QueriesTest, RaysOfAnApplianceFindTheOuterWallSideAndTheWallHit)
{
  Rectangle(); // every wall exterior
  // Axis pointing +Y at (50, 25): back and forward both meet a wall 25 away;
  // the earlier wall (bottom, side 0) keeps the tie.
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(50, 20), DoublePoint(50, 25)), 0);
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(50, 20), DoublePoint(50, 40)), 1);
  // Pointing +X near the right wall: side 1; near the top wall, left of +X: side 3.
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(80, 25), DoublePoint(90, 25)), 1);
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(40, 45), DoublePoint(50, 45)), 3);
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(40, 45), DoublePoint(150, 45)), -1); // in no room
  for (const auto& w : Plan->Paths)
    w->Exterior = 0;
  EXPECT_EQ(Plan->FindOuterWallSide(DoublePoint(50, 20), DoublePoint(50, 40)), -1);

  const struct {
    int32_t Side;
    double HitX, HitY, Distance;
  } cases[] = {{0, 50, -4, 40}, {1, 50, 54, 10}, {2, 104, 40, 50}, {3, -4, 40, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Side);
    TDoublePoint hit;
    double d = 0;
    TNetPath* w = Plan->FindWallHitOnSide(DoublePoint(50, 20), DoublePoint(50, 40), c.Side, hit, d);
    ASSERT_NE(w, nullptr);
    ExpectPoint(hit, c.HitX, c.HitY);
    EXPECT_NEAR(d, c.Distance, 1e-9);
  }
  TDoublePoint hit;
  double d = 0;
  EXPECT_EQ(Plan->FindWallHitOnSide(DoublePoint(50, 20), DoublePoint(50, 40), 4, hit, d), nullptr);

  // Behind: the ray on from B, the glass and normal walls only, no garden walls.
  TNetPath* top = Plan->Paths[2].get();
  EXPECT_EQ(Plan->FindWallBehind(DoublePoint(50, 10), DoublePoint(50, 20), hit), top);
  ExpectPoint(hit, 50, 50);
  top->WallType = wtGlass;
  EXPECT_EQ(Plan->FindWallBehind(DoublePoint(50, 10), DoublePoint(50, 20), hit), top);
  top->GardenWall = 1;
  EXPECT_EQ(Plan->FindWallBehind(DoublePoint(50, 10), DoublePoint(50, 20), hit), nullptr);
}

TEST_F(QueriesTest, ElevationTakesTheFlatAcrossTheWallOfALandingUnit)
{
  Plan->BottomLevel = 5;
  Plan->TopLevel = 30;
  TNetRegion* landing = Region({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, rcUnit);
  TNetRegion* flat = Region({{100, 0}, {200, 0}, {200, 50}, {100, 50}}, rcUnit);
  Plan->Refresh();
  landing->LandingUnit = 1;
  EXPECT_EQ(Plan->GetKotAt(DoublePoint(150, 25)), 5); // no unit has an elevation
  flat->Kot = 10;
  EXPECT_TRUE(Plan->HasUnitKot());
  EXPECT_EQ(Plan->GetKotUnitAt(DoublePoint(150, 25)), flat);
  EXPECT_EQ(Plan->GetKotAt(DoublePoint(150, 25)), 15);
  // In the landing unit by the wall between the two: the flat's elevation.
  EXPECT_EQ(Plan->GetKotUnitAt(DoublePoint(95, 25)), flat);
  EXPECT_EQ(Plan->GetKotAt(DoublePoint(95, 25)), 15);
  EXPECT_EQ(Plan->GetTopAt(DoublePoint(95, 25)), 40);
  // By the landing's own outer wall: no unit.
  EXPECT_EQ(Plan->GetKotUnitAt(DoublePoint(50, 3)), nullptr);
  EXPECT_EQ(Plan->GetKotAt(DoublePoint(50, 3)), 5);
}

TEST_F(QueriesTest, SelectionAccessorsAnswerOnlyTheirKind)
{
  Rectangle();
  TNetPath* bottom = Plan->Paths[0].get();
  TNetDoor* door = bottom->AddOpening(false, 10);
  TNetDoor* window = bottom->AddOpening(true, 10);
  ASSERT_TRUE(door && window);
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Plan->FindNodeAt(DoublePoint(100, 0))));
  Plan->Structs.push_back(
      std::make_unique<TNetRow>(Plan.get(), Plan->FindNodeAt(DoublePoint(0, 0)), Plan->FindNodeAt(DoublePoint(100, 50))));

  Select(skWall, 1);
  EXPECT_EQ(Plan->GetSelectedPath(), bottom);
  EXPECT_EQ(Plan->GetSelectedPlainPath(), bottom);
  EXPECT_EQ(Plan->GetSelectedDoor(), nullptr);
  EXPECT_EQ(Plan->GetSelectedRegion(), nullptr);
  ExpectPoint(Plan->GetSelectionPoint(), 50, 0);
  bottom->SelectedOpening = 1; // the window
  EXPECT_EQ(Plan->GetSelectedPlainPath(), nullptr);
  EXPECT_EQ(Plan->GetSelectedWindow(), window);
  EXPECT_EQ(Plan->GetSelectedDoor(), nullptr);
  bottom->SelectedOpening = -1;
  bottom->VentSelected = 1;
  EXPECT_EQ(Plan->GetSelectedPlainPath(), nullptr);
  Select(skWall, 5);
  EXPECT_EQ(Plan->GetSelectedPath(), nullptr);

  Select(skStruct, 1);
  EXPECT_NE(Plan->GetSelectedCol(), nullptr);
  EXPECT_EQ(Plan->GetSelectedRow(), nullptr);
  EXPECT_EQ(Plan->GetSelectedPath(), nullptr);
  ExpectPoint(Plan->GetSelectionPoint(), 100, 0);
  Select(skStruct, 2);
  EXPECT_EQ(Plan->GetSelectedCol(), nullptr);
  EXPECT_NE(Plan->GetSelectedRow(), nullptr);
  ExpectPoint(Plan->GetSelectionPoint(), 50, 25);
  Select(skStruct, 3);
  EXPECT_EQ(Plan->GetSelectedRow(), nullptr);

  Select(skRoom, 1);
  EXPECT_EQ(Plan->GetSelectedRegion(), Plan->Rooms[0].get());
  Select(skRoom, 0);
  EXPECT_EQ(Plan->GetSelectedRegion(), nullptr);
}

TEST_F(QueriesTest, CommandsOnTheSelection)
{
  TwoRooms();
  int hooks = 0;
  BeforeChangeHook::Set([&hooks] { ++hooks; });
  TNetPath* middle = Plan->Paths[6].get();
  Select(skWall, 7);
  Plan->OffsetSelectedPath(1.5);
  EXPECT_EQ(middle->UserOffset, 1.5);
  Plan->SetSelectedPathThickness(8);
  EXPECT_EQ(middle->OwnThickness, 8);
  Plan->SetSelectedPathThickness(Plan->InteriorThickness); // the default again
  EXPECT_EQ(middle->OwnThickness, 0);
  EXPECT_EQ(hooks, 3);
  Plan->MakeSelectedPathOpen();
  EXPECT_EQ(Plan->Paths[6]->WallType, wtOpen);
  Select(skWall, 1); // exterior: stays
  Plan->MakeSelectedPathOpen();
  EXPECT_EQ(Plan->Paths[0]->WallType, wtNormal);

  // Columns at a room's corners, none stacked where the walls meet.
  SelectRoomAt(50, 25);
  Plan->AddColumnsAtSelection();
  EXPECT_EQ(Plan->Structs.size(), 4u);
  EXPECT_EQ(hooks, 4);

  // The neighbour across the wall on +X.
  SelectRoomAt(50, 25);
  Plan->SelectNeighbourRoom(2);
  EXPECT_EQ(Plan->GetSelectedRegion(), RoomAt(150, 25));
  Plan->SelectNeighbourRoom(2); // nothing further right
  EXPECT_EQ(Plan->GetSelectedRegion(), RoomAt(150, 25));

  // A split at the projection of the point on the selected wall.
  Select(skWall, 1);
  const size_t walls = Plan->Paths.size();
  Plan->SplitSelectedPathAt(DoublePoint(40, 7));
  EXPECT_EQ(Plan->Paths.size(), walls + 1);
  EXPECT_NE(Plan->FindNodeAt(DoublePoint(40, 0)), nullptr);
}

TEST_F(QueriesTest, TerraceTurnsExteriorWallsIntoBalconyWallsAndBack)
{
  Rectangle();
  Plan->Paths[0]->AddOpening(false, 10);
  Plan->Paths[0]->IsArc = 1;
  Plan->SetRoomKind(Plan->Rooms[0].get(), KindOf("TERAS"));
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  EXPECT_EQ(Plan->Rooms[0]->Kind, KindOf("TERAS"));
  EXPECT_EQ(Plan->Rooms[0]->Name, QStringLiteral("TERAS"));
  for (const auto& w : Plan->Paths) {
    EXPECT_EQ(w->WallType, wtBalcony);
    EXPECT_EQ(w->IsArc, 0);
    EXPECT_TRUE(w->Openings.empty());
  }
  Plan->SetRoomKind(Plan->Rooms[0].get(), KindOf("ODA"));
  for (const auto& w : Plan->Paths)
    EXPECT_EQ(w->WallType, wtNormal);
}

TEST_F(QueriesTest, LandingNumbersWithOneAndSeveralLandings)
{
  TwoRooms();
  OxContext& ctx = OxContext::Global();
  // One shared landing on the project's storeys: number 1.
  Plan->SetRoomKind(RoomAt(50, 25), rkLanding);
  EXPECT_EQ(RoomAt(50, 25)->Number, 1);
  EXPECT_EQ(Plan->CountSharedLandings(), 1);

  // A second landing while the largest count is 1: number 2.
  ctx.MaxSharedLandings = 1;
  Plan->SetRoomKind(RoomAt(150, 25), rkLanding);
  EXPECT_EQ(RoomAt(150, 25)->Number, 2);

  // With a largest count of 3 the first free number is taken.
  Plan->SetRoomKind(RoomAt(150, 25), KindOf("ODA"));
  EXPECT_EQ(RoomAt(150, 25)->Number, 0);
  ctx.MaxSharedLandings = 3;
  ctx.MultipleSharedLandings = true;
  RoomAt(50, 25)->Number = 1;
  Plan->SetRoomKind(RoomAt(150, 25), rkLanding);
  EXPECT_EQ(RoomAt(150, 25)->Number, 2);
  EXPECT_EQ(Plan->FirstFreeLandingNumber(), 3);
  Plan->ResetLandingNumbers();
  EXPECT_EQ(RoomAt(150, 25)->Number, 1);

  // In a detached house no landing is shared.
  Project.Detached = true;
  EXPECT_EQ(Plan->CountSharedLandings(), 0);
}

TEST_F(QueriesTest, KindCyclingSkipsBalconyTerraceAndDuplexEntranceAndKindByLetter)
{
  Rectangle();
  const struct {
    const char* From;
    bool Backwards;
    const char* To;
  } cases[] = {
      {"BAKKAL", false, "BANYO"}, {"BANYO", true, "BAKKAL"},   {"DAİRE", false, "DEPO"},
      {"TANIMSIZ", false, "TOPRAK DOLGU"}, {"YEMEKHANE", false, "AÇIK AYDINLIK"}, {"AÇIK AYDINLIK", true, "YEMEKHANE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    Plan->SetRoomKind(Plan->Rooms[0].get(), KindOf(c.From));
    Select(skRoom, 1);
    Plan->CycleSelectedRoomKind(c.Backwards);
    EXPECT_EQ(Plan->Rooms[0]->Name, QString::fromUtf8(c.To));
  }

  const struct {
    const char* Text;
    const char* Kind;
  } letters[] = {{"ç", "CAMİ"}, {"Çatı", "CAMİ"}, {"d", "DAİRE"}, {"M", "MARKET"}, {"ş", "TANIMSIZ"},
                 {"z", "TANIMSIZ"}, {"", "TANIMSIZ"}};
  for (const auto& l : letters) {
    SCOPED_TRACE(l.Text);
    Plan->SetRoomKind(Plan->Rooms[0].get(), KindOf("TANIMSIZ"));
    Select(skRoom, 1);
    Plan->SetSelectedRoomKindByLetter(QString::fromUtf8(l.Text));
    EXPECT_EQ(Plan->Rooms[0]->Name, QString::fromUtf8(l.Kind));
  }
}

TEST_F(QueriesTest, ServiceBoxAQuarterAlongTheBottomWall)
{
  Plan->PlaceServiceBox(nullptr, 120);
  EXPECT_TRUE(Net.Starts.empty()); // no walls
  Plan->WorkHeight = 0;
  Rectangle();
  // The bottom wall is the top one (largest Y), (100, 50) to (0, 50): from
  // its end of smaller X a quarter along, half the thickness + 1 above.
  EXPECT_FALSE(Plan->PlaceServiceBox(nullptr, 120));
  ASSERT_EQ(Net.Starts.size(), 1u);
  EXPECT_NEAR(std::get<0>(Net.Starts[0]), 25, 1e-9);
  EXPECT_NEAR(std::get<1>(Net.Starts[0]), 53, 1e-9);
  EXPECT_EQ(std::get<2>(Net.Starts[0]), 120);
}

TEST_F(QueriesTest, SmallPredicates)
{
  Rectangle();
  EXPECT_EQ(Plan->DistanceToNearestStruct(DoublePoint(0, 0)), -1);
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Plan->FindNodeAt(DoublePoint(0, 0))));
  Plan->Structs.push_back(
      std::make_unique<TNetRow>(Plan.get(), Plan->FindNodeAt(DoublePoint(100, 0)), Plan->FindNodeAt(DoublePoint(100, 50))));
  EXPECT_NEAR(Plan->DistanceToNearestStruct(DoublePoint(20, 20)), 14, 1e-9); // the column's edges at 6
  EXPECT_NEAR(Plan->DistanceToNearestStruct(DoublePoint(90, 20)), 7, 1e-9);  // the beam's side at 97
  EXPECT_FALSE(Plan->HasEarthquakeSensor());
  Plan->Paths[1]->DevicePresent = 1;
  Plan->Paths[1]->DeviceKind = wdEarthquakeSensor;
  EXPECT_TRUE(Plan->HasEarthquakeSensor());
  EXPECT_FALSE(Plan->HasYekpareTemel());
  Plan->Rooms[0]->SinglePieceFoundation = 1;
  EXPECT_TRUE(Plan->HasYekpareTemel());
  EXPECT_TRUE(Plan->IsOnAnyWall(DoublePoint(50, 1)));
  EXPECT_FALSE(Plan->IsOnAnyWall(DoublePoint(50, 25)));

  EXPECT_EQ(Plan->NextDuplexEntrance(nullptr), nullptr);
  Plan->Rooms[0]->Kind = rkDuplexHall;
  EXPECT_EQ(Plan->NextDuplexEntrance(nullptr), Plan->Rooms[0].get());
  EXPECT_EQ(Plan->NextDuplexEntrance(Plan->Rooms[0].get()), nullptr);
  TNetRegion other(Plan.get());
  EXPECT_EQ(Plan->NextDuplexEntrance(&other), nullptr);

  // A landing of another storey over this one's.
  NewPlan();
  TwoRooms();
  Plan->Rooms[0]->Kind = rkLanding;
  TNetRegion* own = Plan->Rooms[0].get();
  auto upstairs = std::make_unique<TNet>(nullptr, nullptr, 1);
  TNetRegion* above = upstairs->AddRoom();
  for (auto* w : own->Paths)
    above->AddPath(w);
  EXPECT_EQ(Plan->FindMatchingLanding(above), own);
  above->Number = 2;
  OxContext::Global().MultipleSharedLandings = true;
  EXPECT_EQ(Plan->FindMatchingLanding(above), nullptr);
}

} // namespace

namespace {
TEST_F(QueriesTest, TheViewsKeysReachThePlan)
{
  TwoRooms();
  std::unique_ptr<IPlanKeyEdits> hold;
  IPlanKeyEdits* keys = PlanKeyEdits(Plan.get(), hold);
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->HasRooms());
  SelectRoomAt(50, 25);
  EXPECT_TRUE(keys->HasSelectedRoom());
  keys->SelectAdjacentRoom(2);  // right
  EXPECT_EQ(Plan->GetSelectedRegion(), RoomAt(150, 25));
  keys->SelectAdjacentRoom(4);  // left
  EXPECT_EQ(Plan->GetSelectedRegion(), RoomAt(50, 25));

  // The dividing wall: its midpoint, and a split there.
  Select(skWall, 7);
  TDoublePoint mid;
  double length = 0;
  ASSERT_TRUE(keys->GetSelectedWall(mid, length));
  EXPECT_DOUBLE_EQ(mid.X, 100);
  EXPECT_DOUBLE_EQ(mid.Y, 25);
  EXPECT_GT(length, 0);
  const size_t walls = Plan->Paths.size();
  keys->SplitSelectedPath();
  EXPECT_EQ(Plan->Paths.size(), walls + 1);
  EXPECT_FALSE(keys->HasSelectedRoom());

  // A room rectangle being placed takes the keys.
  EXPECT_FALSE(keys->HasRoomRectangle());
  Plan->RoomRect = std::make_unique<TRoomRect>(Plan.get(), 1, 1, nullptr, nullptr);
  EXPECT_TRUE(keys->HasRoomRectangle());
  Plan->RoomRect.reset();
}
}  // namespace
