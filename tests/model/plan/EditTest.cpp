// Editing the wall graph: polylines, deletion and merging, splitting, the
// parallel shift, the clear length entry and the property setters; each
// must end in a clean graph with a consistent set of regions.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetRegion.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// The refusal test compares this with the exception's whole message, so the wording here and in
// the model has to change together.
const QString kServiceBoxText = QString::fromUtf8("Servis Kutusunun bulunduğu duvar silinemez!");

// Joins the plan from PlanFixture to a recording network and counts the before-change calls. The
// tests build walls with W, run one edit, and then compare Walls(), the records in Net and the
// Hooks count.
struct EditTest : PlanFixture {
  FakePlanNetwork Net;
  int Hooks = 0;
  EditTest()
  {
    // Net belongs to the fixture, not to a single plan. Tests that call NewPlan in a loop
    // therefore reset what they use of it themselves, such as Moves or ServiceBoxWall.
    Project.Net = &Net;
    BeforeChangeHook::Set([this] { ++Hooks; });
  }
  // The hook captured this fixture's address, so it has to go before the fixture does; a later
  // edit would otherwise count into a dead object.
  ~EditTest() override { BeforeChangeHook::Reset(); }

  // The order of the two points matters: the first becomes StartNode, and positions along the wall
  // are measured from there.
  TNetPath* W(double X1, double Y1, double X2, double Y2) { return Plan->AddPath(Node(X1, Y1), Node(X2, Y2), 0); }
  // Needed after W wherever a test looks at Rooms; tests that only look at walls and openings call
  // Plan->Refresh() alone.
  void Rebuild(bool Infer = true)
  {
    Plan->Refresh();
    Plan->RebuildRegions(Plan->Engine, Infer);
  }
  /// A 200 x 100 rectangle with an interior wall at X = 100; rebuilt.
  TNetPath* TwoRooms()
  {
    // Tests rely on the order of these calls: Paths[0] and Paths[1] are the two halves of the side
    // at Y = 0, and Paths[2] is the side at X = 200.
    W(0, 0, 100, 0);
    W(100, 0, 200, 0);
    W(200, 0, 200, 100);
    W(200, 100, 100, 100);
    W(100, 100, 0, 100);
    W(0, 100, 0, 0);
    // Added last, so it takes no index the tests use. It runs from Y = 0 to Y = 100, which gives a
    // positive shift its direction towards larger X.
    TNetPath* m = W(100, 0, 100, 100);
    Rebuild();
    return m;
  }
  void Select(TNetPath* Wall)
  {
    Plan->SelKind = skWall;
    // SelIndex counts from 1, because 0 stands for no selection; the deletion test expects 0
    // afterwards.
    Plan->SelIndex = Plan->IndexOfPath(Wall) + 1;
  }
  /// The walls as sorted end pairs, each pair's ends ordered.
  std::vector<std::array<double, 4>> Walls() const
  {
    std::vector<std::array<double, 4>> out;
    for (const auto& w : Plan->Paths) {
      TDoublePoint a = w->StartPoint(), b = w->EndPoint();
      if (b.X < a.X || (b.X == a.X && b.Y < a.Y))
        std::swap(a, b);
      out.push_back({a.X, a.Y, b.X, b.Y});
    }
    // Sorting makes the result independent of the order of Paths, so expected lists must be
    // written in ascending order too. They are compared exactly, without a tolerance.
    std::sort(out.begin(), out.end());
    return out;
  }
  /// A clean graph: every node used, no two nodes at one place, no two walls
  /// between the same places, every region holding only live walls.
  void ExpectClean()
  {
    ExpectLiveWalls();
    for (const auto& n : Plan->Nodes) {
      // A node that no wall starts or ends at fails here, which catches an edit that removes a
      // wall but leaves its end behind.
      const bool used = std::any_of(Plan->Paths.begin(), Plan->Paths.end(),
                                    [&](const auto& w) { return w->StartNode == n.get() || w->EndNode == n.get(); });
      EXPECT_TRUE(used) << n->X << "," << n->Y;
      for (const auto& m : Plan->Nodes) {
        // Nodes are compared by pointer first, so that a node is not reported as lying on top of
        // itself.
        if (m != n) {
          EXPECT_FALSE(SamePoint(m->Point(), n->Point())) << n->X << "," << n->Y;
        }
      }
    }
  }
  /// Absolute X of a distance along a horizontal wall.
  static double XAt(const TNetPath* W, double D)
  {
    // A wall from X = 200 to X = 0 counts downwards: distance 30 lies at X = 170. This lets tests
    // compare places whichever way a wall was drawn.
    return W->StartNode->X + (W->EndNode->X > W->StartNode->X ? D : -D);
  }
};

using Walls4 = std::vector<std::array<double, 4>>;

TEST_F(EditTest, PolylinesCoverReplaceSplitAndSquareUp)
{
  struct Case {
    const char* Name;
    Walls4 Before;
    TDoublePointArr Line;
    Walls4 After;
  };
  // In both squaring cases the line's last point stays and the first one gives way: (0,0)-(5,300)
  // becomes vertical at X = 5, and (0,0)-(100,3) becomes horizontal at Y = 3. The crossing turns
  // two walls into four that meet at (100,50).
  const Case cases[] = {
      {"over a longer wall: nothing", {{0, 0, 200, 0}}, {DoublePoint(50, 0), DoublePoint(150, 0)}, {{0, 0, 200, 0}}},
      {"over a shorter wall: replaced", {{50, 0, 150, 0}}, {DoublePoint(0, 0), DoublePoint(200, 0)}, {{0, 0, 200, 0}}},
      {"a crossing shares the node",
       {{0, 50, 200, 50}},
       {DoublePoint(100, 0), DoublePoint(100, 100)},
       {{0, 50, 100, 50}, {100, 0, 100, 50}, {100, 50, 100, 100}, {100, 50, 200, 50}}},
      {"5 off in X becomes vertical", {{500, 0, 600, 0}}, {DoublePoint(0, 0), DoublePoint(5, 300)}, {{5, 0, 5, 300}, {500, 0, 600, 0}}},
      {"a first wall", {}, {DoublePoint(0, 0), DoublePoint(100, 3)}, {{0, 3, 100, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan();
    for (const auto& w : c.Before)
      W(w[0], w[1], w[2], w[3]);
    Rebuild();
    // Cleared after the setup, so that only calls made by AddPathPolyline count.
    Hooks = 0;
    Plan->AddPathPolyline(c.Line);
    EXPECT_EQ(Walls(), c.After);
    // At least one call is expected even in the case where the line is already covered and no wall
    // changes.
    EXPECT_GE(Hooks, 1);
    ExpectClean();
  }
}

TEST_F(EditTest, ARunOverAWallThatIsNotFreeChangesNothing)
{
  TwoRooms();
  TNetPath* dangling = W(200, 50, 300, 50);
  Rebuild();
  // Confirms the premise: the first leg of the run below lies on a wall that may be replaced, so
  // the refusal has to come from the second leg, along X = 200.
  ASSERT_EQ(dangling->Free, 1);
  const Walls4 before = Walls();
  // The dangling wall alone may go; the rectangle's right wall may not.
  EXPECT_EQ(Plan->AddPolylineRun({DoublePoint(300, 50), DoublePoint(200, 50), DoublePoint(200, 0)}), nullptr);
  // The first leg alone would have been acceptable, so this shows that a refused run leaves no
  // part of itself behind.
  EXPECT_EQ(Walls(), before);
  EXPECT_EQ(Plan->AddPathPolyline({}), nullptr);
  // This line turns back on itself, the call above passes no points and the next one has a NaN
  // coordinate. Each returns null, and the wall list is compared once after all three.
  EXPECT_EQ(Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(50, 0), DoublePoint(20, 0)}), nullptr);
  EXPECT_EQ(Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(std::nan(""), 0)}), nullptr);
  EXPECT_EQ(Walls(), before);
}

TEST_F(EditTest, DeletingAWallMergesTheStraightRunAndTellsTheNetwork)
{
  TNetPath* m = TwoRooms();
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  TNetPath* b1 = Plan->Paths[0].get();
  // After the merge this pointer is only compared as an address. The wall has been taken into b1
  // by then, so it must not be read through.
  TNetPath* b2 = Plan->Paths[1].get();
  Select(m);
  Plan->DeleteSelection();
  // Seven walls become four: with the interior wall gone, the halves at Y = 0 and at Y = 100 each
  // join into one wall from X = 0 to X = 200.
  EXPECT_EQ(Walls(), (Walls4{{0, 0, 0, 100}, {0, 0, 200, 0}, {0, 100, 200, 100}, {200, 0, 200, 100}}));
  EXPECT_EQ(Plan->SelIndex, 0);
  // The six nodes lose (100,0) and (100,100), which only the interior wall and the joined halves
  // needed.
  EXPECT_EQ(Plan->Nodes.size(), 4u);
  EXPECT_NE(std::find(Net.Removed.begin(), Net.Removed.end(), m), Net.Removed.end());
  // The network hears about the absorbed half as well as the deleted wall; the half that came
  // first in Paths survives as the same object.
  EXPECT_NE(std::find(Net.Removed.begin(), Net.Removed.end(), b2), Net.Removed.end());
  EXPECT_EQ(Plan->Paths[0].get(), b1);
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  EXPECT_EQ(Plan->Units.size(), 1u);
  ExpectClean();
}

TEST_F(EditTest, MergedOpeningsAndItemsStayWhereTheyStood)
{
  // A runs 0-100 and B 100-200 (each either way); the stub at X = 100 goes.
  for (int dirs = 0; dirs < 4; ++dirs) {
    SCOPED_TRACE(dirs);
    NewPlan(false);
    // The recorded moves outlive the plan; without this, a round that recorded none could pass on
    // the previous round's entry.
    Net.Moves.clear();
    const bool aForward = dirs & 1, bForward = dirs & 2;
    TNetPath* a = aForward ? W(0, 0, 100, 0) : W(100, 0, 0, 0);
    TNetPath* b = bForward ? W(100, 0, 200, 0) : W(200, 0, 100, 0);
    TNetPath* stub = W(100, 0, 100, 50);
    Plan->Refresh();
    // A door on A over X 10-25, a window on B over X 150-180, B's vent at X
    // 170, its device at X 120 on the face below the wall.
    const double doorPos = aForward ? 10 : 100 - 25;
    a->Openings.push_back(std::make_unique<TNetDoor>(false, doorPos, 4, 15, Plan.get(), a));
    // An opening's position is its edge nearer the start node. For B drawn from X = 200 to 100,
    // the window starts at X = 180, which is distance 20, and its width of 30 ends at X = 150.
    const double windowPos = bForward ? 50 : 100 - 80;
    b->Openings.push_back(std::make_unique<TNetDoor>(true, windowPos, 4, 30, Plan.get(), b));
    b->AddVent();
    // Both values mean X = 170: 100 + 70 or 200 - 30.
    b->VentPosition = bForward ? 70 : 30;
    b->VentNote = QStringLiteral("menfez notu");
    b->DevicePresent = 1;
    b->DevicePosition = bForward ? 20 : 80;
    // The side is relative to the wall's direction, so the same face is 0 on a wall running right
    // and 1 on one running left.
    b->DeviceSide = bForward ? 0 : 1;
    b->DeviceKind = wdCoAlarm;
    ASSERT_TRUE(Plan->DeletePath(stub));
    ASSERT_EQ(Plan->Paths.size(), 1u);
    ASSERT_EQ(Plan->Paths[0].get(), a);
    // The merged wall keeps A's direction. If A ran left, its start moves from X = 100 to 200, so
    // even A's own door has to be renumbered: distance 75 becomes 175, still covering X 10-25.
    EXPECT_EQ(a->StartNode->X, aForward ? 0 : 200);
    std::vector<std::pair<double, double>> spans;
    for (const auto& o : a->Openings) {
      const double x1 = XAt(a, o->Position), x2 = XAt(a, o->Position + o->Width);
      // On a wall running left the larger distance has the smaller X, so the ends are put in order
      // before comparing.
      spans.emplace_back(std::min(x1, x2), std::max(x1, x2));
    }
    std::sort(spans.begin(), spans.end());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].first, 10, 1e-9);
    EXPECT_NEAR(spans[0].second, 25, 1e-9);
    EXPECT_NEAR(spans[1].first, 150, 1e-9);
    EXPECT_NEAR(spans[1].second, 180, 1e-9);
    EXPECT_EQ(a->VentPresent, 1);
    EXPECT_NEAR(XAt(a, a->VentPosition), 170, 1e-9);
    EXPECT_EQ(a->VentNote, QStringLiteral("menfez notu"));
    EXPECT_EQ(a->DevicePresent, 1);
    EXPECT_EQ(a->DeviceKind, wdCoAlarm);
    EXPECT_NEAR(XAt(a, a->DevicePosition), 120, 1e-9);
    // Face A of a wall running right lies below it (minus half the thickness).
    EXPECT_EQ(a->DeviceSide, aForward ? 0 : 1);
    // The network moves B's parts by the same map: X = 100 is B's distance 0 or 100.
    ASSERT_FALSE(Net.Moves.empty());
    const auto& move = Net.Moves.back();
    EXPECT_EQ(move.From, b);
    EXPECT_EQ(move.To, a);
    // Checking both ends of B fixes the offset and the direction of the map. With A running right
    // and B running left, B's distance 0 is X = 200, so the map is 200 - d and distance 100 gives
    // X = 100.
    for (const double d : {0.0, 100.0}) {
      const double bX = bForward ? 100 + d : 200 - d;
      EXPECT_NEAR(XAt(a, move.Reversed ? move.Value - d : move.Value + d), bX, 1e-9);
    }
    ExpectClean();
  }
}

TEST_F(EditTest, WallsThatCannotHoldBothSetsOfItemsAreNotMerged)
{
  struct Case {
    const char* Name;
    std::function<void(TNetPath*, TNetPath*)> Load;
  };
  // Each loader gives the pair more than one wall can hold, or types that differ. The flue case
  // puts both outlets on A and one on B; the openings case puts six on A and five on B.
  const Case cases[] = {
      {"two vents", [](TNetPath* a, TNetPath* b) { a->AddVent(); b->AddVent(); }},
      {"two devices", [](TNetPath* a, TNetPath* b) { a->DevicePresent = b->DevicePresent = 1; }},
      {"three flue outlets", [](TNetPath* a, TNetPath* b) { a->AddFlueOutlet1(); a->AddFlueOutlet2(); b->AddFlueOutlet1(); }},
      {"eleven openings",
       [](TNetPath* a, TNetPath* b) {
         for (int i = 0; i < 6; ++i)
           a->Openings.push_back(std::make_unique<TNetDoor>(true, 5 + i * 14, 4, 10, a->Plan, a));
         for (int i = 0; i < 5; ++i)
           b->Openings.push_back(std::make_unique<TNetDoor>(true, 5 + i * 14, 4, 10, b->Plan, b));
       }},
      {"different types", [](TNetPath*, TNetPath* b) { b->WallType = wtGlass; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan(false);
    TNetPath* a = W(0, 0, 100, 0);
    TNetPath* b = W(100, 0, 200, 0);
    TNetPath* stub = W(100, 0, 100, 50);
    Plan->Refresh();
    // Loaded while the stub still stands, so the joint at X = 100 becomes a candidate for merging
    // only when the stub goes.
    c.Load(a, b);
    ASSERT_TRUE(Plan->DeletePath(stub));
    // The deletion itself succeeds. Only the merge is left out, so the two walls stay in line with
    // their shared node between them.
    EXPECT_EQ(Walls(), (Walls4{{0, 0, 100, 0}, {100, 0, 200, 0}}));
    ExpectClean();
  }
}

TEST_F(EditTest, TheServiceBoxWallIsNotDeletedAndNothingChanges)
{
  TNetPath* m = TwoRooms();
  Net.ServiceBoxWall = m;
  const Walls4 before = Walls();
  const size_t nodes = Plan->Nodes.size();
  // A copy of the list, so that the comparison at the end would notice a room whose walls had
  // changed.
  const std::vector<TNetPath*> room0 = Plan->Rooms[0]->Paths;
  Select(m);
  Hooks = 0;
  // Caught by hand rather than with EXPECT_THROW, because the message text is checked too.
  try {
    Plan->DeleteSelection();
    FAIL() << "no refusal";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), kServiceBoxText);
  }
  // Drawing over it with a longer wall would delete it too.
  EXPECT_THROW(Plan->AddPathPolyline({DoublePoint(100, -50), DoublePoint(100, 150)}), OXException);
  EXPECT_EQ(Walls(), before);
  EXPECT_EQ(Plan->Nodes.size(), nodes);
  EXPECT_EQ(Plan->Rooms[0]->Paths, room0);
  // Neither refused edit ran the before-change hook, so the refusal has to be decided before the
  // edit announces itself.
  EXPECT_EQ(Hooks, 0);
  EXPECT_TRUE(Net.Removed.empty());
}

TEST_F(EditTest, SplittingMovesWhatLiesBeyondTheCutAndKeepsTheRooms)
{
  TwoRooms();
  TNetPath* right = Plan->Paths[2].get(); // 200,0 - 200,100
  Plan->Rooms[1]->Name = QStringLiteral("Mutfak");
  Plan->Rooms[1]->Kind = 7;
  Plan->Rooms[1]->Kot = 12.5;
  Plan->Rooms[1]->LabelOffsetX = 3;
  Plan->Rooms[1]->Number = 4;
  TNetRegion* kitchen = Plan->Rooms[1].get();
  // The room is looked up again by its first wall, so the test does not depend on the region
  // object surviving the split.
  const TNetPath* kitchenFirst = kitchen->Paths[0];
  // The cut falls at 50. The door at 60-75 lies beyond it and the window at 10-30 before it, so
  // one opening has to move and the other has to stay.
  right->Openings.push_back(std::make_unique<TNetDoor>(false, 60, 4, 15, Plan.get(), right));
  right->Openings.push_back(std::make_unique<TNetDoor>(true, 10, 4, 20, Plan.get(), right));
  right->AddVent();
  right->VentPosition = 80;
  Select(right);
  Plan->SplitSelectedPath();
  ASSERT_EQ(Plan->Paths.size(), 8u);
  TNetPath* far = Plan->Paths.back().get();
  EXPECT_EQ(right->EndNode->Y, 50);
  EXPECT_EQ(far->StartNode, right->EndNode);
  EXPECT_EQ(far->EndNode->Y, 100);
  // The door beyond the cut is made again, centred on the new wall's clear length.
  ASSERT_EQ(right->Openings.size(), 1u);
  EXPECT_EQ(right->Openings[0]->Window, 1);
  ASSERT_EQ(far->Openings.size(), 1u);
  EXPECT_EQ(far->Openings[0]->Window, 0);
  EXPECT_EQ(far->Openings[0]->Width, 15);
  // The new wall is 50 long and loses 2 at each end to the thickness of 4, leaving 46 clear. The
  // door of 15 is centred there at 17.5, not at 60 - 50 = 10.
  EXPECT_DOUBLE_EQ(far->Openings[0]->Position, 2 + (46 - 15) / 2.0);
  EXPECT_EQ(right->VentPresent, 0);
  EXPECT_EQ(far->VentPresent, 1);
  // Unlike the door, the vent keeps its place: 80 along the old wall is 80 - 50 = 30 along the new
  // one.
  EXPECT_EQ(far->VentPosition, 30);
  ASSERT_EQ(Net.Splits.size(), 1u);
  EXPECT_EQ(Net.Splits[0].From, right);
  EXPECT_EQ(Net.Splits[0].To, far);
  EXPECT_EQ(Net.Splits[0].Value, 50);
  // The kitchen keeps its data.
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  const auto kitchenNow = std::find_if(Plan->Rooms.begin(), Plan->Rooms.end(),
                                       [&](const auto& r) { return r->Paths[0] == kitchenFirst; });
  ASSERT_NE(kitchenNow, Plan->Rooms.end());
  EXPECT_EQ((*kitchenNow)->Name, QStringLiteral("Mutfak"));
  EXPECT_EQ((*kitchenNow)->Kind, 7);
  EXPECT_EQ((*kitchenNow)->Kot, 12.5);
  EXPECT_EQ((*kitchenNow)->LabelOffsetX, 3);
  EXPECT_EQ((*kitchenNow)->Number, 4);
  // The four walls of the room become five, because its side at X = 200 now consists of two.
  EXPECT_EQ((*kitchenNow)->Paths.size(), 5u);
  ExpectClean();

  // A wall no longer than twice the interior thickness is not split.
  Plan->InteriorThickness = 26;
  // The far half is 50 long, which is under 2 x 26 = 52, so the split is refused.
  Select(far);
  Plan->SplitSelectedPath();
  EXPECT_EQ(Plan->Paths.size(), 8u);
}

TEST_F(EditTest, DeletingAWallKeepsTheDataOfTheRoomThatStays)
{
  TNetPath* m = TwoRooms();
  for (const auto& r : Plan->Rooms) {
    // A room is told apart by its first wall: the one that starts with Paths[0] is the left room.
    r->Name = r->Paths[0] == Plan->Paths[0].get() ? QStringLiteral("Salon") : QStringLiteral("Oda");
    r->Kot = r->Paths[0] == Plan->Paths[0].get() ? 1 : 2;
  }
  Plan->DeletePath(m);
  Rebuild();
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  EXPECT_EQ(Plan->Rooms[0]->Paths[0], Plan->Paths[0].get());
  // Both rooms had data and only one can keep it; the room whose first wall survived the merge
  // wins, and the other's name and Kot are dropped.
  EXPECT_EQ(Plan->Rooms[0]->Name, QStringLiteral("Salon"));
  EXPECT_EQ(Plan->Rooms[0]->Kot, 1);
}

TEST_F(EditTest, ShiftingMovesTheWallWithItsPropertiesAndRooms)
{
  TNetPath* m = TwoRooms();
  m->StreetName = QStringLiteral("Atatürk Cd.");
  m->OwnThickness = 6;
  for (const auto& r : Plan->Rooms)
    r->Name = r->Paths[0] == Plan->Paths[0].get() ? QStringLiteral("Salon") : QStringLiteral("Oda");
  Select(m);
  Hooks = 0;
  Plan->ShiftSelectedPath(true, true, 20);
  // The shift removes one wall and makes another, but it announces itself once, as a single
  // change.
  EXPECT_EQ(Hooks, 1);
  EXPECT_EQ(Plan->BulkEdit, 0);
  EXPECT_EQ(Walls(), (Walls4{{0, 0, 0, 100},
                             {0, 0, 120, 0},
                             {0, 100, 120, 100},
                             {120, 0, 120, 100},
                             {120, 0, 200, 0},
                             {120, 100, 200, 100},
                             {200, 0, 200, 100}}));
  // Fetched again through the selection, because the shifted wall is a new object and m may no
  // longer be read.
  TNetPath* n = Plan->SelectedPath();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->StartPoint().X, 120);
  EXPECT_EQ(n->EndPoint().X, 120);
  EXPECT_EQ(n->StreetName, QStringLiteral("Atatürk Cd."));
  EXPECT_EQ(n->OwnThickness, 6);
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  EXPECT_EQ(Plan->Rooms[0]->Name, QStringLiteral("Salon"));
  EXPECT_EQ(Plan->Rooms[1]->Name, QStringLiteral("Oda"));
  ExpectClean();

  // By 0 one wall stays at the old place with its properties.
  Plan->ShiftSelectedPath(true, true, 0);
  TNetPath* same = Plan->SelectedPath();
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->StartPoint().X, 120);
  EXPECT_EQ(same->StreetName, QStringLiteral("Atatürk Cd."));
  // The count is unchanged, so the wall neither vanished nor was doubled by being drawn onto its
  // own place.
  EXPECT_EQ(Plan->Paths.size(), 7u);
  ExpectClean();
}

TEST_F(EditTest, AShiftThatWouldDeleteTheServiceBoxWallChangesNothing)
{
  TNetPath* m = TwoRooms();
  // A dangling joint wall on the old wall's end: with both switches set it
  // would be deleted once the old wall has gone.
  TNetPath* stub = W(100, 100, 100, 150);
  Rebuild();
  Net.ServiceBoxWall = stub;
  const Walls4 before = Walls();
  Select(m);
  EXPECT_THROW(Plan->ShiftSelectedPath(true, true, 20), OXException);
  EXPECT_EQ(Walls(), before);
  // The exception must not leave the bulk edit open, or the edits that follow would run inside it.
  EXPECT_EQ(Plan->BulkEdit, 0);
  // The old wall's own refusal only keeps it; the new wall is still made.
  Net.ServiceBoxWall = m;
  Select(m);
  Plan->ShiftSelectedPath(true, false, 20);
  // Both walls now exist: the protected one at X = 100 and the new, selected one at X = 120.
  EXPECT_GE(Plan->IndexOfPath(m), 0);
  EXPECT_EQ(Plan->SelectedPath()->StartPoint().X, 120);
  ExpectClean();
}

TEST_F(EditTest, TheClearLengthMovesOneEndAndTheWallsAcrossIt)
{
  struct Case {
    bool MoveStart;
    double Value;
    double StartX, EndX;
  };
  // Wall 0-100 of thickness 4: the axis becomes 4 + |value|.
  const Case cases[] = {{false, 300, 0, 304}, {false, -300, 0, 304}, {true, 46, 50, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    NewPlan(false);
    TNetPath* w = W(0, 0, 100, 0);
    TNetPath* up = W(100, 0, 100, 50);
    TNetPath* down = W(0, 0, 0, -50);
    Plan->Refresh();
    // Moving the end to a clear length of 300 puts it at 304, and the sign of the value makes no
    // difference. Moving the start with 46 gives an axis of 50, so the start goes to X = 50 and
    // the end stays at 100.
    w->SetInnerLength(c.MoveStart, c.Value);
    EXPECT_DOUBLE_EQ(w->StartNode->X, c.StartX);
    EXPECT_DOUBLE_EQ(w->EndNode->X, c.EndX);
    // The wall across the moved end moves whole, the other stays.
    EXPECT_DOUBLE_EQ(up->EndNode->X, c.EndX);
    EXPECT_DOUBLE_EQ(down->EndNode->X, c.StartX);
    // The far end follows in X only, so the crossing wall stays vertical and keeps its length.
    EXPECT_EQ(up->EndNode->Y, 50);
  }
}

TEST_F(EditTest, ThePropertySettersFollowTheWallsRole)
{
  struct Case {
    const char* Name;
    uint8_t Exterior;
    uint8_t Type;
    uint8_t Expected;
    size_t Openings;
  };
  // Refused types leave the wall normal with its door. The accepted balcony and glass types both
  // remove it.
  const Case cases[] = {
      {"exterior open wall is normal", 1, wtOpen, wtNormal, 1},
      {"interior balcony wall refused", 0, wtBalcony, wtNormal, 1},
      {"exterior balcony wall", 1, wtBalcony, wtBalcony, 0},
      {"glass loses its openings", 0, wtGlass, wtGlass, 0},
      {"unknown type refused", 0, 9, wtNormal, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan(false);
    TNetPath* w = W(0, 0, 100, 0);
    Plan->Refresh();
    // Set by hand after Refresh, so that the case decides the role of this single wall, which
    // encloses no room.
    w->Exterior = c.Exterior;
    w->Openings.push_back(std::make_unique<TNetDoor>(false, 10, 4, 15, Plan.get(), w));
    Select(w);
    Plan->SetSelectedPathType(c.Type);
    EXPECT_EQ(w->WallType, c.Expected);
    EXPECT_EQ(w->Openings.size(), c.Openings);
  }
  // The last case's plan is still current here, with its wall selected.
  Plan->SetSelectedPathArcAngle(1.0); // not an arc: nothing
  EXPECT_EQ(Plan->Paths[0]->ArcAngle, VR_HALF_PI);
  Plan->SetSelectedPathArc(true);
  Plan->SetSelectedPathArcAngle(std::nan(""));
  Plan->SetSelectedPathArcAngle(1.0);
  EXPECT_EQ(Plan->Paths[0]->IsArc, 1);
  EXPECT_EQ(Plan->Paths[0]->ArcAngle, 1.0);
}

TEST_F(EditTest, ARoomSplitsAcrossItsMiddle)
{
  W(0, 0, 200, 0);
  W(200, 0, 200, 100);
  W(200, 100, 0, 100);
  W(0, 100, 0, 0);
  Rebuild();
  ASSERT_EQ(Plan->Rooms.size(), 1u);
  Plan->Rooms[0]->SplitHorizontally();
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  EXPECT_NE(Plan->FindPathBySegment(DoublePoint(0, 50), DoublePoint(200, 50)), nullptr);
  // Only one of the two halves is split this time, so the total becomes three rooms.
  Plan->Rooms[0]->SplitVertically();
  EXPECT_EQ(Plan->Rooms.size(), 3u);
  ExpectClean();
}

TEST_F(EditTest, RandomEditsAlwaysEndInACleanGraph)
{
  // A fixed seed keeps the sequence repeatable, so a failing round can be run again.
  std::mt19937 random(32);
  std::uniform_int_distribution<int> coord(0, 6);
  std::uniform_int_distribution<int> pick(0, 1000);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    NewPlan(false);
    // Cleared with each new plan, because the pointer would otherwise refer to a wall of the
    // previous one.
    Net.ServiceBoxWall = nullptr;
    for (int step = 0; step < 8; ++step) {
      // Points fall on a 7 x 7 grid with steps of 40, from 0 to 240. So few places make
      // overlapping, crossing and repeated lines frequent.
      auto point = [&] { return DoublePoint(coord(random) * 40, coord(random) * 40); };
      const int op = pick(random) % 5;
      try {
        // An empty plan always draws, which also keeps the modulo below from dividing by zero.
        if (op <= 1 || Plan->Paths.empty()) {
          Plan->AddPathPolyline({point(), point(), point()});
        } else {
          Select(Plan->Paths[static_cast<size_t>(pick(random)) % Plan->Paths.size()].get());
          if (step == 5)
            Net.ServiceBoxWall = Plan->SelectedPath();
          // Shifts go from -40 to 40 in steps of 20, including 0, so a wall can land on the grid,
          // halfway between grid lines or on its own place.
          if (op == 2)
            Plan->DeleteSelection();
          else if (op == 3)
            Plan->SplitSelectedPath();
          else
            Plan->ShiftSelectedPath(pick(random) % 2, pick(random) % 2, (pick(random) % 5 - 2) * 20.0);
        }
      } catch (const OXException&) {
      }
      // Reached after a refusal as well: an exception is an acceptable result, but an open bulk
      // edit or a damaged graph is not.
      EXPECT_EQ(Plan->BulkEdit, 0);
      ExpectClean();
      // Stops at the first failure, so the report names the step that broke the graph instead of
      // everything built on it.
      if (HasFailure())
        return;
    }
  }
}

} // namespace
