// The network's model: creation, reset, copy, lookups and freeing.
#include <gtest/gtest.h>

#include "cad/control/TVectrune.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/plan/PlanUnit.h"
#include "NetworkFakes.h"

using NetworkModel = NetworkFixture;

// These tests build small networks by hand with the fixture's Knot, Path and Segment helpers,
// change them, and compare the network's answers with the plain pointers those helpers gave back.
// The network owns its knots, segments and parts, so such a pointer is good until the matching
// delete or Clear. The fixture's network has no drawing and starts without a root; tests whose
// lookups need one assign RootKnot themselves, and tests that need a drawing make a second network
// on a TVectrune. Much of the checking is about links the network holds besides ownership: start
// lists, selection, downstream lists, captions and positions must follow when something is freed
// or reordered.
TEST_F(NetworkModel, NewNetworkOnADrawingHasOnlyTheFixedActiveRoot)
{
  // Declared before the network that is given its address, so it is destroyed after it.
  TVectrune cad;
  TPipe net(nullptr, &cad, 1);
  ASSERT_EQ(net.Knots.size(), 1u);
  TPipeKnot* root = net.Knots[0].get();
  EXPECT_EQ(net.RootKnot, root);
  EXPECT_EQ(net.ActiveKnot, root);
  EXPECT_TRUE(root->Fixed);
  EXPECT_EQ(root->Position(), (TDoublePoint{0, 0, 0}));
  EXPECT_TRUE(net.Paths.empty());
  EXPECT_TRUE(net.Parts.empty());
  EXPECT_TRUE(net.Ways.empty());
  EXPECT_TRUE(net.Captions.empty());
  EXPECT_EQ(net.SelectionIndex, -1);
  EXPECT_FALSE(net.CalcEnabled);
  EXPECT_EQ(net.OutletSize, 2);
  EXPECT_EQ(net.LiveLinePressure, 21);
  EXPECT_TRUE(net.StoreyFilter);

  // Without a drawing there is no root.
  EXPECT_TRUE(Net->Knots.empty());
  // GetActiveKnot falls back on the root when no knot is active. Here there is neither, so the
  // answer is null.
  EXPECT_EQ(Net->GetActiveKnot(), nullptr);
}

TEST_F(NetworkModel, ClearLeavesAnUnfixedRootAndNoLinksToWhatWasFreed)
{
  // These two knots are the whole network, and no root is assigned: the root found after Clear is
  // one that Clear made itself, drawing or not.
  TPipeKnot* a = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  Path(a, b);
  // The three start and mark lists hold plain pointers to knots that Clear frees, so they must be
  // emptied with them or they would dangle.
  Net->LiveLineStarts.push_back(b);
  Net->RiserStarts.push_back(a);
  Net->StoredMarks.push_back(b);
  Net->CalcEnabled = true;
  Net->Clear();
  ASSERT_EQ(Net->Knots.size(), 1u);
  // This is where Clear differs from the constructor on a drawing, which makes a fixed root.
  EXPECT_FALSE(Net->Knots[0]->Fixed);
  EXPECT_EQ(Net->RootKnot, Net->Knots[0].get());
  EXPECT_EQ(Net->ActiveKnot, Net->RootKnot);
  EXPECT_TRUE(Net->Paths.empty());
  EXPECT_TRUE(Net->Captions.empty());
  EXPECT_TRUE(Net->LiveLineStarts.empty());
  EXPECT_TRUE(Net->RiserStarts.empty());
  EXPECT_TRUE(Net->StoredMarks.empty());
  EXPECT_FALSE(Net->CalcEnabled);
  EXPECT_EQ(Net->SelectionKind, pskPath);
  EXPECT_EQ(Net->SelectionIndex, -1);
}

TEST_F(NetworkModel, NewSegmentTakesItsDefaultsAndTwoCaptions)
{
  TPipePath* p = Segment({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(p->Direction, 1);
  EXPECT_EQ(p->DiameterIndex, 2);
  EXPECT_EQ(p->Pressure, 21);
  EXPECT_TRUE(p->ShowOnServiceBoxFloor);
  EXPECT_TRUE(p->ShowMgAnode);
  EXPECT_TRUE(p->Included);
  EXPECT_EQ(p->DrawRatio, 100);
  EXPECT_EQ(p->RiserSymbolPos, 3);
  for (double d : p->Kept)
    EXPECT_EQ(d, 0.0);
  ASSERT_EQ(p->Captions.size(), 2u);
  EXPECT_EQ(p->Captions[0]->Kind, ilLine);
  EXPECT_EQ(p->Captions[1]->Kind, ilReduction);
  // The segment owns its captions. The network's list repeats them as plain pointers, in the order
  // the segment holds them.
  EXPECT_EQ(Net->Captions, (std::vector<TInfoLabel*>{p->Captions[0].get(), p->Captions[1].get()}));
  // A line note sits beside the segment's middle, a reduction note beside its start.
  ExpectAnchor(p->Captions[0]->GetAnchor(), 7, 2);
  // The offset is 2 in X and in Y. The middle of the segment is (5, 0), which gives (7, 2), and
  // the start is (0, 0), which gives (2, 2).
  ExpectAnchor(p->Captions[1]->GetAnchor(), 2, 2);
  // Turning the direction makes the second knot, at (10, 0), the start, so the reduction note
  // moves to (12, 2). No refresh is called in between: the anchor follows the direction by itself.
  p->Direction = -1;
  ExpectAnchor(p->Captions[1]->GetAnchor(), 12, 2);
  EXPECT_TRUE(p->Captions[0]->IsOwnerAlive());
}

TEST_F(NetworkModel, EndAndStartKnotsFollowTheDirection)
{
  TPipeKnot* a = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  TPipePath* p = Path(a, b);
  EXPECT_EQ(p->GetEndKnot(), b);
  EXPECT_EQ(p->GetStartKnot(), a);
  // The direction alone decides which knot is start and which is end. Knot1 and Knot2 keep their
  // places, and GetOtherKnot answers the same way round in both directions.
  p->Direction = -1;
  EXPECT_EQ(p->GetEndKnot(), a);
  EXPECT_EQ(p->GetStartKnot(), b);
  EXPECT_EQ(p->GetOtherKnot(a), b);
  EXPECT_EQ(p->GetOtherKnot(b), a);
}

TEST_F(NetworkModel, KnotLookupsUseThePlanToleranceAndTheElevation)
{
  TPipeKnot* k = Knot(5, 5, 1);
  // Adding a knot 0.01 away from another makes a second knot rather than returning the first, so
  // two knots can answer for one point.
  TPipeKnot* twin = Knot(5.01, 5, 1);
  // The plan distance and the elevation have separate limits. The point at X 5.025 is 0.025 from k
  // and 0.015 from twin, so twin alone answers; 0.03 in Y reaches neither. In elevation, 0.0009
  // off still matches and 0.0011 does not.
  struct {
    TDoublePoint P;
    TPipeKnot* First;
    TPipeKnot* Last;
  } cases[] = {
      {{5.01, 4.99, 1}, k, twin},
      {{5.0, 5.0, 1.0009}, k, twin},
      {{5.025, 5.0, 1}, twin, twin},
      {{5.0, 5.03, 1}, nullptr, nullptr},
      {{5.0, 5.0, 1.0011}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << " " << c.P.Y << " " << c.P.Z);
    // When both knots match, the two lookups differ by list order: the first one made against the
    // last one made.
    EXPECT_EQ(Net->FindKnotAt(c.P), c.First);
    EXPECT_EQ(Net->FindLastKnotAt(c.P), c.Last);
  }
}

TEST_F(NetworkModel, SegmentLookupsAtKnots)
{
  TPipeKnot* root = Knot(0, 0);
  TPipeKnot* branch = Knot(10, 0);
  TPipeKnot* a = Knot(20, 0);
  TPipeKnot* b = Knot(10, 10);
  TPipePath* feed = Path(root, branch);
  TPipePath* first = Path(branch, a);
  // Drawn towards the branch but directed away from it, so by direction it starts at branch and
  // ends at b. A lookup that went by Knot1 and Knot2 would get it wrong.
  TPipePath* second = Path(b, branch);
  second->Direction = -1;
  Net->RootKnot = root;

  // Both first and second start at the branch, and the one earlier in the list is returned.
  EXPECT_EQ(Net->FindPathStartingAt(branch), first);
  EXPECT_EQ(Net->FindPathEndingAt(branch), feed);
  EXPECT_EQ(Net->FindPathEndingAt(root), nullptr);
  EXPECT_EQ(Net->FindPathEndingAt(b), second);
  // The lookup by point uses a tolerance as well: 10.01 still finds the segments at 10.
  EXPECT_EQ(Net->FindPathStartingAtPoint(DoublePoint(10.01, 0)), first);
  // The feeding segment is the one that ends where this one starts. For second that is feed, which
  // ends at the branch; nothing ends at the root, so feed has none.
  EXPECT_EQ(second->GetFeedingPath(), feed);
  EXPECT_EQ(feed->GetFeedingPath(), nullptr);
  // Counting and collecting at a knot ignore the direction, so incoming and outgoing segments both
  // appear, in list order.
  EXPECT_EQ(branch->GetPathCount(), 3);
  std::vector<TPipePath*> at;
  Net->CollectPathsAtKnot(branch, at);
  EXPECT_EQ(at, (std::vector<TPipePath*>{feed, first, second}));
  // Between two knots at the ends' places, in either order.
  TPipeKnot* elsewhereA = Knot(20, 0);
  TPipeKnot* elsewhereB = Knot(10, 0);
  // No segment uses these two knots, so comparing pointers would find nothing. The match is made
  // by place.
  EXPECT_EQ(Net->FindPathBetween(elsewhereA, elsewhereB), first);
  EXPECT_EQ(Net->FindPathBetween(elsewhereB, elsewhereA), first);
}

TEST_F(NetworkModel, VerticalAndSlope)
{
  // Vertical needs the same place in plan, where 0.01 apart still counts, and a rise of at least
  // 0.001. A rise of 0.0005 is too small for that but still counts as slope, so HasSlope can be
  // true where IsVertical is false without any length in plan.
  struct {
    TDoublePoint A, B;
    bool Vertical, Slope;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 5}, true, true},
      {{0, 0, 0}, {0.01, 0, 5}, true, true},
      {{0, 0, 0}, {0, 0, 0.0005}, false, true},
      {{0, 0, 0}, {0, 0, 0.001}, true, true},
      {{0, 0, 0}, {10, 0, 0}, false, false},
      {{0, 0, 0}, {10, 0, 1}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.B.X << " " << c.B.Z);
    TPipePath* p = Segment(c.A, c.B);
    EXPECT_EQ(p->IsVertical(), c.Vertical);
    EXPECT_EQ(p->HasSlope(), c.Slope);
  }
}

TEST_F(NetworkModel, FreeingASegmentLeavesNoPointerToIt)
{
  TPipeKnot* a = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  TPipeKnot* c = Knot(20, 0);
  TPipePath* p1 = Path(a, b);
  TPipePath* p2 = Path(b, c);
  TPipeKnot* d = Knot(10, 10);
  TPipePath* p3 = Path(b, d);
  // Downstream is a list of plain pointers, set by hand here. Freeing p2 must take it out and
  // leave p3 in place.
  p1->Downstream = {p2, p3};
  Net->CurrentVanePath = p2;
  Net->SelectionKind = pskPath;
  // Index 2 is p3, the last of the three segments.
  Net->SelectionIndex = 2;
  Net->DeletePath(p2);
  EXPECT_EQ(p1->Downstream, std::vector<TPipePath*>{p3});
  EXPECT_EQ(Net->CurrentVanePath, nullptr);
  // Three segments brought six captions, and the freed one takes its two along.
  EXPECT_EQ(Net->Captions.size(), 4u);
  // The selected third segment is second now.
  EXPECT_EQ(Net->SelectionIndex, 1);
  // Now the selected segment itself goes. Nothing takes over the selection, which becomes -1.
  Net->DeletePath(p3);
  EXPECT_EQ(Net->SelectionIndex, -1);

  // A selected caption that goes is no longer selected.
  Net->SelectionKind = pskCaption;
  // With SelectionKind set to captions, the index counts in the caption list. Only p1's two
  // captions are left there, so 1 is its second.
  Net->SelectionIndex = 1;
  Net->DeletePath(p1);
  EXPECT_EQ(Net->SelectionIndex, -1);
  EXPECT_TRUE(Net->Captions.empty());
}

TEST_F(NetworkModel, PositionsFollowTheListsAsTheyChange)
{
  TPipeKnot* a = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  TPipeKnot* c = Knot(20, 0);
  TPipePath* p1 = Path(a, b);
  TPipePath* p2 = Path(b, c);
  TPipePath* p3 = Path(c, Knot(30, 0));
  std::vector<TPipePart*> parts;
  // The first segment gets two parts, at both ends of the list, so freeing p2 later takes a part
  // from between others.
  for (TPipePath* p : {p1, p2, p3, p1})
    parts.push_back(Net->AddPart(std::make_unique<TVane>(Net.get(), p, uint8_t{0})));
  // Compares each object's reported position with its real place in all three lists, so a change
  // to one list that upsets another shows too.
  auto expectPositions = [this](const char* When) {
    SCOPED_TRACE(When);
    for (size_t i = 0; i < Net->Parts.size(); ++i)
      EXPECT_EQ(Net->IndexOfPart(Net->Parts[i].get()), static_cast<int32_t>(i));
    for (size_t i = 0; i < Net->Paths.size(); ++i)
      EXPECT_EQ(Net->IndexOfPath(Net->Paths[i].get()), static_cast<int32_t>(i));
    for (size_t i = 0; i < Net->Knots.size(); ++i)
      EXPECT_EQ(Net->IndexOfKnot(Net->Knots[i].get()), static_cast<int32_t>(i));
  };
  expectPositions("as made");
  Net->DeletePart(parts[0]); // the others move up
  EXPECT_EQ(Net->IndexOfPart(parts[0]), -1);
  expectPositions("a part freed");
  // The list is changed directly, without a call to the network. The position lookup has to notice
  // by itself that what it knew no longer holds.
  std::swap(Net->Parts.front(), Net->Parts.back());
  expectPositions("parts reordered");
  Net->DeletePath(p2); // its part goes with it
  EXPECT_EQ(Net->IndexOfPath(p2), -1);
  EXPECT_EQ(Net->IndexOfPart(parts[1]), -1);
  expectPositions("a segment freed");
  // A knot that no segment uses can be freed; one in use would stay, as the knot-freeing test
  // shows.
  Net->DeleteKnot(Knot(40, 0));
  EXPECT_EQ(Net->IndexOfPart(nullptr), -1);
  expectPositions("a knot made and freed");
}

TEST_F(NetworkModel, KnotLookupsAfterARecalculationSeeLaterSegments)
{
  // The recalculation indexes the segments at each knot; segments added or
  // freed after it must be seen by the next question.
  TPipeKnot* root = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  Net->RootKnot = root;
  TPipePath* feed = Path(root, b);
  Net->CalcEnabled = true;
  Net->Recalculate(false, false);
  // At this point b has a segment that ends there but none that starts there.
  EXPECT_EQ(Net->FindPathStartingAt(b), nullptr);
  TPipePath* next = Path(b, Knot(20, 0));
  EXPECT_EQ(Net->FindPathStartingAt(b), next);
  Net->Recalculate(false, false);
  // This one is drawn towards b and comes after the second recalculation, so it too is missing
  // from the index just made.
  TPipePath* loose = Path(Knot(30, 0), b);
  std::vector<TPipePath*> at;
  Net->CollectPathsAtKnot(b, at);
  EXPECT_EQ(at, (std::vector<TPipePath*>{feed, next, loose}));
  Net->Recalculate(false, false);
  Net->DeletePath(feed);
  loose->Direction = 1; // towards b, whatever the walk made of it
  // With feed gone, next leaves b and loose arrives there, which makes loose the sole segment that
  // can end at b and so the one that feeds next.
  next->Direction = 1;
  EXPECT_EQ(Net->FindPathEndingAt(b), loose);
  EXPECT_EQ(next->GetFeedingPath(), loose);
}

TEST_F(NetworkModel, FreeingAKnotLeavesNoPointerToIt)
{
  TPipeKnot* root = Knot(0, 0);
  TPipeKnot* used = Knot(5, 0);
  // No segment uses this knot, so DeleteKnot really frees it.
  TPipeKnot* k = Knot(10, 0);
  Path(root, used);
  Net->RootKnot = root;
  Net->ActiveKnot = k;
  Net->LiveLineStarts = {k};
  // A list that also holds another knot, to show that the freed one is taken out and the rest is
  // kept.
  Net->RiserStarts = {k, root};
  Net->StoredMarks = {k};
  Net->DeleteKnot(used);  // a knot of a segment stays
  EXPECT_EQ(Net->Knots.size(), 3u);
  Net->DeleteKnot(k);
  EXPECT_EQ(Net->Knots.size(), 2u);
  EXPECT_EQ(Net->ActiveKnot, nullptr);
  EXPECT_TRUE(Net->LiveLineStarts.empty());
  EXPECT_EQ(Net->RiserStarts, std::vector<TPipeKnot*>{root});
  EXPECT_TRUE(Net->StoredMarks.empty());
  // ActiveKnot is null now, so the getter answers with the root instead.
  EXPECT_EQ(Net->GetActiveKnot(), root);
}

TEST_F(NetworkModel, CloneGivesEachSegmentItsOwnKnotsAndStaysUncalculated)
{
  TPipeKnot* a = Knot(0, 0, 1);
  TPipeKnot* b = Knot(10, 0, 1);
  // Same place in plan as b but higher, so the second segment is a riser.
  TPipeKnot* c = Knot(10, 0, 5);
  a->Fixed = true;
  a->Looped = true;
  a->Visited = true;
  Path(a, b);
  Path(b, c)->Direction = -1;
  Net->Paths[0]->LineNo = 4;
  Net->CalcEnabled = true;
  Net->ShowLineNumbers = true;
  Net->FloorTop = 3;
  Net->SelectionIndex = 1;
  // Clone returns an owning pointer to the base figure. The pointer taken from it below is
  // borrowed and lasts as long as figure does.
  auto figure = Net->Clone();
  auto* copy = dynamic_cast<TPipe*>(figure.get());
  ASSERT_NE(copy, nullptr);
  // The three knots are copied first, then two more are made for each of the two segments. The
  // first segment uses knots 3 and 4, the second 5 and 6, so the shared knot b becomes two
  // separate knots at one place.
  ASSERT_EQ(copy->Knots.size(), 3u + 4u);
  EXPECT_TRUE(copy->Knots[0]->Fixed);
  EXPECT_TRUE(copy->Knots[0]->Looped);
  // Results of a calculation, such as the visited mark and the line number, start afresh in the
  // copy, while fixed and looped are kept.
  EXPECT_FALSE(copy->Knots[0]->Visited);
  ASSERT_EQ(copy->Paths.size(), 2u);
  EXPECT_EQ(copy->Paths[0]->Knot1, copy->Knots[3].get());
  EXPECT_EQ(copy->Paths[0]->Knot2, copy->Knots[4].get());
  EXPECT_EQ(copy->Paths[1]->Knot1, copy->Knots[5].get());
  EXPECT_EQ(copy->Paths[1]->Direction, -1);
  EXPECT_EQ(copy->Paths[1]->Knot2->Position(), (TDoublePoint{10, 0, 5}));
  EXPECT_EQ(copy->Paths[0]->LineNo, 0);
  EXPECT_FALSE(copy->CalcEnabled);
  EXPECT_TRUE(copy->ShowLineNumbers);
  EXPECT_EQ(copy->FloorTop, 3);
  EXPECT_EQ(copy->SelectionIndex, 1);
  EXPECT_EQ(copy->Project, &Project);
  EXPECT_EQ(copy->Captions.size(), 4u);
}

TEST(NetworkRegistration, ThePlanUnitRegistersTheNetworkAfterThePlan)
{
  const auto classes = PlanFigureClasses();
  // The sixth entry is read next, so the test stops here if the list is shorter.
  ASSERT_GE(classes.size(), 6u);
  EXPECT_STREQ(classes[5].Name, "TPipe");
  EXPECT_EQ(classes[5].Class, &TPipe::StaticClass());
  EXPECT_TRUE(TPipe::StaticClass().IsMultiVertex());
}

TEST_F(NetworkModel, ActiveKnotAndDrawPositions)
{
  TVectrune cad;
  TPipe net(nullptr, &cad, 1);
  TPipeKnot* k = net.AddKnot(DoublePoint(4, 5), 6);
  net.SetActiveKnot(k);
  // Making a knot active also moves the drawing's current point to it, elevation included.
  EXPECT_EQ(cad.CurrentPoint, DoublePoint3D(4, 5, 6));
  k->MeterShiftX = 1;
  k->MeterShiftY = -1;
  k->MeterTurn = true;
  // The meter shift counts on the sheet alone, and not when the raw position is asked for: (4, 5)
  // shifted by 1 and -1 gives (5, 4). The elevation stays 6 throughout.
  struct {
    bool Sheet, Raw;
    TDoublePoint At;
  } cases[] = {{false, false, {4, 5, 6}}, {true, false, {5, 4, 6}}, {true, true, {4, 5, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Sheet << c.Raw);
    net.SheetMode = c.Sheet;
    TDoublePoint p;
    net.GetKnotDrawPos(k, c.Raw, p);
    EXPECT_EQ(p, c.At);
  }
  TDoublePoint untouched = DoublePoint3D(9, 9, 9);
  // Asked about no knot, the call leaves the caller's point as it was.
  net.GetKnotPos(nullptr, untouched);
  EXPECT_EQ(untouched, DoublePoint3D(9, 9, 9));
}

TEST_F(NetworkModel, EntryKnotsJoinTheListOfTheProjectsKind)
{
  // Entry knots stand beside a wall of the current storey plan.
  Net->Net = Plan.get();
  Plan->Wall(0, 10, 20, 10);
  IPipeKnot* riser = Net->AddEntryKnot(DoublePoint3D(1, 2, 3), false);
  EXPECT_EQ(Net->RiserStarts.size(), 1u);
  EXPECT_TRUE(Net->CalcEnabled);
  // EntryKnots answers with the list that fits the project's kind at the moment of the call, here
  // the risers.
  EXPECT_EQ(Net->EntryKnots(), std::vector<IPipeKnot*>{riser});
  EXPECT_EQ(Net->FindKnotAt(DoublePoint3D(1, 2, 3)), riser);
  // No segment starts at the entry yet, so the default pressure of 21 is returned.
  EXPECT_EQ(Net->GetEntryPressure(), 21);
  // The project changes kind while the riser still exists. From here the live line list answers,
  // and the riser no longer appears in it.
  Project.LiveLine = true;
  IPipeKnot* live = Net->AddEntryKnot(DoublePoint3D(5, 2, 3), false);
  EXPECT_EQ(Net->EntryKnots(), std::vector<IPipeKnot*>{live});
  TPipeKnot* next = Knot(15, 2, 3);
  // Once a segment leaves the entry knot, its pressure is the entry pressure.
  Path(static_cast<TPipeKnot*>(live), next)->Pressure = 300;
  EXPECT_EQ(Net->GetEntryPressure(), 300);
}
