// A plan on an offscreen drawing: hit test, grips, node, wall-run and label
// drags, the flat's mirror copy, the double click and the opening trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cad/control/TVectrune.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/ToolDriver.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include <QImage>
#include "model/plan/TDoorTrace.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// A plan in an 800 x 600 offscreen component.
class PlanOnDrawing : public ::testing::Test {
protected:
  // The plan gets its project before it goes to the drawing. AddFigure takes ownership, so Plan is
  // a borrowed pointer that stays good until D is reset.
  void SetUp() override
  {
    D = std::make_unique<TVectrune>();
    D->resize(800, 600);
    D->SetAutoRepaint(false);
    auto p = std::make_unique<TNet>(D->GetLayer(0), D.get(), 1);
    p->Proje = &Project;
    Plan = static_cast<TNet*>(D->AddFigure(std::move(p)));
  }
  void TearDown() override
  {
    // The drawing goes first, and the plan with it, while Project is still alive. The hook is
    // static and outlives a test, so it is reset here to drop lambdas that captured a test's
    // locals.
    D.reset();
    BeforeChangeHook::Reset();
  }
  /// A square of 100 with a wall across at X 50: two rooms in one unit.
  void TwoRooms()
  {
    // The fifth point repeats the first and closes the square.
    Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(100, 100), DoublePoint(0, 100),
                           DoublePoint(0, 0)});
    // The cross wall cuts the bottom and top walls at X 50, which leaves seven walls and six
    // nodes: two halves below, two above, left, right and middle. Tests therefore look up (0,
    // 0)-(50, 0), not the full side.
    Plan->AddPathPolyline({DoublePoint(50, 0), DoublePoint(50, 100)});
    // A failed ASSERT in a helper returns from the helper and not from the test, so the calling
    // test would still run on.
    ASSERT_EQ(Plan->Rooms.size(), 2u);
  }
  TNetPath* WallOf(double X1, double Y1, double X2, double Y2)
  {
    return Plan->FindPathBySegment(DoublePoint(X1, Y1), DoublePoint(X2, Y2));
  }
  TNetPoint* NodeAt(double X, double Y) { return Plan->FindNodeAt(DoublePoint(X, Y)); }
  void SelectWall(TNetPath* W)
  {
    Plan->SelKind = skWall;
    // SelIndex counts from one and 0 means nothing is selected, so the wall at index 0 is stored
    // as 1.
    Plan->SelIndex = Plan->IndexOfPath(W) + 1;
  }
  /// The plan selected in the drawing with fresh grips.
  std::vector<TModPoint*> Grips()
  {
    // Deselecting first leaves the plan as the one selected figure, and the rebuild makes the
    // grips match the current SelKind and SelIndex. The pointers belong to the plan; fetch them
    // again after a change instead of keeping them.
    D->DeselectAll(0);
    D->SelectFigure(Plan);
    Plan->RebuildHandles();
    return Plan->Handles;
  }
  TModPoint* GripAt(int32_t Kind, double X, double Y)
  {
    // This rebuilds the handles too, so a grip fetched earlier should not be used after this call.
    // Null means no grip of that kind lies at the point.
    for (TModPoint* g : Grips())
      if (g->Kind == Kind && std::fabs(g->X - X) < 1e-9 && std::fabs(g->Y - Y) < 1e-9)
        return g;
    return nullptr;
  }

  // Declared before D, so it is destroyed after it; the plan holds a bare pointer to this object.
  FakePlanProject Project;
  std::unique_ptr<TVectrune> D;
  TNet* Plan = nullptr;
};

// --- Hit test -------------------------------------------------------------------

TEST_F(PlanOnDrawing, HitTestTakesColumnsBeforeWallsBeforeRooms)
{
  TwoRooms();
  // A column at (50, 100) whose region covers a few pixels round its node.
  TNetCol* col = Plan->AddColumnAt(DoublePoint(50, 100));
  ASSERT_NE(col, nullptr);
  // The column's region is in device pixels while the plan works in world units, so the node is
  // converted before the rectangle is laid round it.
  const TPoint c = Plan->GetEngine()->WorldToDevicePointXY(50, 100);
  col->Region = TRegion::Rect(c.X - 4, c.Y - 4, c.X + 4, c.Y + 4);

  // Each point could also belong to something of lower rank: (50, 100) is an end of the middle
  // wall as well as the column, and (50, 40) lies where the two rooms meet. (75, 40) is clear of
  // both walls and column, inside the right room.
  const struct {
    double X, Y;
    uint8_t Kind;
    TNetPath* Wall;
  } cases[] = {
      {50, 100, skStruct, nullptr},
      {50, 40, skWall, WallOf(50, 0, 50, 100)},
      {75, 40, skRoom, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    // The selection is cleared so that the kind and wall checked below must come from this hit
    // test and not from the previous case.
    Plan->SelIndex = 0;
    ASSERT_TRUE(Plan->HitTest(c.X, c.Y));
    EXPECT_EQ(Plan->SelKind, c.Kind);
    if (c.Wall) {
      EXPECT_EQ(Plan->SelectedPath(), c.Wall);
    }
    if (c.Kind == skRoom) {
      EXPECT_TRUE(Plan->GetSelectedRegion()->ContainsPoint(75, 40));
    }
  }
}

TEST_F(PlanOnDrawing, HitTestOnARoomSetsUnitAndOutlineEvenWhenRoomsAreNotSelectable)
{
  TwoRooms();
  Plan->RoomsSelectable = 0;
  // A wall is selected beforehand so that the failed hit has something to overwrite if it were to
  // touch the selection.
  SelectWall(WallOf(0, 0, 50, 0));
  EXPECT_FALSE(Plan->HitTest(25, 40));
  EXPECT_NE(Plan->HitUnit, nullptr);
  EXPECT_NE(Plan->HitOutline, nullptr);
  // The miss keeps the selection.
  EXPECT_EQ(Plan->SelectedPath(), WallOf(0, 0, 50, 0));
  // Outside the building nothing is under the point.
  EXPECT_FALSE(Plan->HitTest(300, 300));
  // Both pointers were set by the hit at (25, 40), so null here shows that a miss outside clears
  // them instead of leaving the earlier room's unit and outline.
  EXPECT_EQ(Plan->HitUnit, nullptr);
  EXPECT_EQ(Plan->HitOutline, nullptr);
}

// --- Grips ----------------------------------------------------------------------

TEST_F(PlanOnDrawing, GripsFollowTheSelection)
{
  TwoRooms();
  TNetPath* bottom = WallOf(0, 0, 50, 0);
  ASSERT_NE(bottom, nullptr);

  // With no selection each of the six nodes gets a grip of kind 3.
  Plan->SelIndex = 0;
  std::vector<TModPoint*> all = Grips();
  EXPECT_EQ(all.size(), Plan->Nodes.size());
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](TModPoint* g) { return g->Kind == 3 && g->Size == 2; }));

  SelectWall(bottom);
  std::vector<TModPoint*> wall = Grips();
  // The order matters to the checks below: first the two end nodes, then the grip that drags the
  // whole wall run.
  ASSERT_EQ(wall.size(), 3u);
  EXPECT_EQ(wall[0]->Kind, 3);
  EXPECT_EQ(wall[1]->Kind, 3);
  EXPECT_EQ(wall[2]->Kind, 6);
  EXPECT_EQ(wall[2]->Color, clRed);
  EXPECT_EQ(wall[2]->Size, 3);
  // Six units along the wall from its start node.
  const TDoublePoint s = bottom->StartPoint();
  EXPECT_NEAR(std::hypot(wall[2]->X - s.X, wall[2]->Y - s.Y), 6.0, 1e-9);
  // The wall lies on Y 0, so the grip sits on its axis at X 6 or X 44, depending on which end is
  // the start.
  EXPECT_NEAR(wall[2]->Y, 0, 1e-9);

  // With an opening of the wall selected the run cannot be dragged.
  bottom->AddOpening(false, 10);
  // SelectedOpening counts from zero, unlike SelIndex, so this selects the first opening. The two
  // node grips remain and the run grip disappears.
  bottom->SelectedOpening = 0;
  std::vector<TModPoint*> withOpening = Grips();
  EXPECT_EQ(withOpening.size(), 2u);

  Plan->SelKind = skRoom;
  // One-based again: 1 stands for Rooms[0], the room fetched in the next line.
  Plan->SelIndex = 1;
  TNetRegion* room = Plan->Rooms[0].get();
  room->LabelOffsetX = 2;
  std::vector<TModPoint*> label = Grips();
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(label[0]->Kind, 12);
  EXPECT_EQ(label[0]->Index, -2);
  // The grip follows the label as it is shown, that is the label point plus the stored offset of
  // 2.
  EXPECT_DOUBLE_EQ(label[0]->X, room->LabelPoint.X + 2);
}

TEST_F(PlanOnDrawing, BoundsLeaveOutFarNodesAndKeepTheOutputsWithoutNodes)
{
  // The -1 values are markers: a plan without nodes must leave the caller's values alone, so they
  // have to come back unchanged.
  double maxX = -1, maxY = -1, minX = -1, minY = -1;
  Plan->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(std::vector<double>({maxX, maxY, minX, minY}), std::vector<double>({-1, -1, -1, -1}));
  Plan->AddNode(DoublePoint(10, 20));
  Plan->AddNode(DoublePoint(50, -5));
  // The node at X 20000 is too far out for GetBounds. The extent comes from the other two: X 10 to
  // 50 and Y -5 to 20.
  Plan->AddNode(DoublePoint(20000, 5));
  Plan->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(std::vector<double>({maxX, maxY, minX, minY}), std::vector<double>({50, 20, 10, -5}));
  // With nothing selected the extent takes every node.
  Plan->SelIndex = 0;
  Plan->GetBoundsWithDimensions(maxX, maxY, minX, minY);
  EXPECT_DOUBLE_EQ(maxX, 20000);
}

// --- Drag targets -----------------------------------------------------------------

TEST_F(PlanOnDrawing, NodeDragTargetsStepByTenCentimetres)
{
  // From G = (10, 10); h = 100 / scale; c = +t from the wall face, else -t.
  const struct {
    // With the step on, the thickness is added or subtracted, the sum goes to the nearest multiple
    // of h, and the thickness is taken out again. For scale 25 and thickness 3 from the face: 6.5
    // + 3 = 9.5, nearest multiple of 4 is 8, less 3 is 5, so X is 15. From the axis: 6.5 - 3 =
    // 3.5, to 4, plus 3 is 7, so X is 17.
    long double Scale;
    double Thickness;
    bool FromFace, Step;
    double MX, MY, X, Y;
  } cases[] = {
      {50, 4, true, false, 16.5, 11, 16.5, 10},  // no step: only the larger offset
      {50, 4, true, true, 16.5, 11, 16, 10},     // 6.5 + 4 = 10.5 -> 10 (h 2)
      {25, 4, true, true, 16.5, 11, 18, 10},     // 10.5 -> 12 (h 4)
      {25, 3, true, true, 16.5, 11, 15, 10},     // 9.5 -> 8
      {25, 3, false, true, 16.5, 11, 17, 10},    // 3.5 -> 4
      {50, 4, true, true, 10.5, 3.2, 10, 4},     // vertical, downwards: 10.8 -> 10
  };
  struct StepProject : FakePlanProject {
    bool FromFace = false;
    bool DragStepFromWallFace() const override { return FromFace; }
  } project;
  // The plan now points at a local object, so the fixture's project has to be put back before this
  // test returns.
  Plan->Proje = &project;
  TModPoint grip;
  grip.Kind = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.Scale) << " " << c.Thickness << " " << c.MX);
    project.Scale = c.Scale;
    project.FromFace = c.FromFace;
    Plan->InteriorThickness = c.Thickness;
    D->StepOption = c.Step ? 1 : 0;
    const TDoublePoint p = Plan->ConstrainDragPoint(grip, DoublePoint(10, 10), DoublePoint(c.MX, c.MY));
    EXPECT_NEAR(p.X, c.X, 1e-9);
    EXPECT_NEAR(p.Y, c.Y, 1e-9);
  }
  // The loop uses EXPECT and not ASSERT, so this line is reached even when a case fails. Otherwise
  // the plan would be destroyed in TearDown while pointing at a project that is gone.
  Plan->Proje = &Project;
}

TEST_F(PlanOnDrawing, WallRunTargetMovesAcrossTheWall)
{
  TwoRooms();
  TModPoint grip;
  grip.Kind = 6;
  grip.Index = Plan->IndexOfPath(WallOf(0, 0, 50, 0));
  // The wall's direction decides here, not the larger offset as with a node grip. The pointer
  // moved 20 in X and 7 in Y, yet X stays 10 because the wall is horizontal.
  TDoublePoint p = Plan->ConstrainDragPoint(grip, DoublePoint(10, 10), DoublePoint(30, 17));
  EXPECT_DOUBLE_EQ(p.X, 10);
  EXPECT_DOUBLE_EQ(p.Y, 17);
  grip.Index = Plan->IndexOfPath(WallOf(50, 0, 50, 100));
  // The same for a vertical wall: 3 across is taken and the larger 30 along the wall is dropped.
  p = Plan->ConstrainDragPoint(grip, DoublePoint(10, 10), DoublePoint(13, 40));
  EXPECT_DOUBLE_EQ(p.X, 13);
  EXPECT_DOUBLE_EQ(p.Y, 10);
}

TEST_F(PlanOnDrawing, StraighteningSnapsWithinThreeUnits)
{
  // The limit applies to the offset from the other end of the wall, on either side: 2.9 and -2.5
  // snap to 0 while 3.1 stays. The last wall is 30 by 47.5 off, so neither coordinate is close
  // enough to snap.
  const struct {
    double X, Y, EX, EY;
  } cases[] = {{2.9, 50, 0, 50}, {3.1, 50, 3.1, 50}, {-2.5, 40, 0, 40}, {30, 47.5, 30, 47.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    Plan->ClearAll();
    TNetPoint* a = Plan->AddNode(DoublePoint(0, 0));
    TNetPoint* b = Plan->AddNode(DoublePoint(c.X, c.Y));
    Plan->AddPath(a, b, 0);
    Plan->StraightenNode(b);
    EXPECT_DOUBLE_EQ(b->X, c.EX);
    EXPECT_DOUBLE_EQ(b->Y, c.EY);
  }
}

// --- Node and wall moves -------------------------------------------------------------

TEST_F(PlanOnDrawing, NodeMoveThatCrossesWallsIsUndone)
{
  TwoRooms();
  TNetPoint* top = NodeAt(50, 100);
  ASSERT_NE(top, nullptr);
  // From (50, 0) to (150, 50) the middle wall would cut the right wall at (100, 25), so the node
  // goes back to where it was.
  Plan->MoveNodeTo(top, 150, 50);
  EXPECT_DOUBLE_EQ(top->X, 50);
  EXPECT_DOUBLE_EQ(top->Y, 100);
  // Sliding along the top wall crosses nothing, so the same node may move there.
  Plan->MoveNodeTo(top, 60, 100);
  EXPECT_DOUBLE_EQ(top->X, 60);
}

TEST_F(PlanOnDrawing, WallRunShiftMovesAllOrNothing)
{
  TwoRooms();
  // The run is a single wall here. A shift of 60 would bring it to X 110, past the right wall at
  // 100, and both of its nodes must stay where they were. A shift of 20 brings it to X 70.
  TNetPath* middle = WallOf(50, 0, 50, 100);
  // Too far: the run's ends would land on the bottom and top walls' axes.
  EXPECT_FALSE(Plan->ShiftWallRun(middle, true, 60, 0));
  EXPECT_NE(NodeAt(50, 0), nullptr);
  EXPECT_NE(NodeAt(50, 100), nullptr);
  EXPECT_TRUE(Plan->ShiftWallRun(middle, true, 20, 0));
  EXPECT_NE(NodeAt(70, 0), nullptr);
  EXPECT_NE(NodeAt(70, 100), nullptr);
  // The nodes are moved and not copied, so nothing is left at the old place.
  EXPECT_EQ(NodeAt(50, 0), nullptr);
}

TEST_F(PlanOnDrawing, WallRunWalksTakeEachWallOnce)
{
  // A sliver loop whose walls all lie within two degrees of the first: the
  // shift's walk comes back to its start and must end there.
  TNetPoint* a = Plan->AddNode(DoublePoint(0, 0));
  TNetPoint* b = Plan->AddNode(DoublePoint(100, 0));
  TNetPoint* c = Plan->AddNode(DoublePoint(0, 1));
  TNetPoint* d = Plan->AddNode(DoublePoint(-100, 1));
  TNetPath* first = Plan->AddPath(a, b, 0);
  Plan->AddPath(b, c, 0);
  Plan->AddPath(c, d, 0);
  Plan->AddPath(d, a, 0);
  Plan->ShiftWallRun(first, false, 0, 5);
  // Each node starts at Y 0 or 1 and is shifted by 5 once. A node visited twice would end at 10 or
  // 11.
  for (const TNetPoint* n : {a, b, c, d})
    EXPECT_TRUE(n->Y == 5 || n->Y == 6) << n->X;

  // Two walls on the same two nodes: the trace's exact walk turns back on
  // itself at every node.
  Plan->ClearAll();
  TNetPoint* p = Plan->AddNode(DoublePoint(0, 0));
  TNetPoint* q = Plan->AddNode(DoublePoint(50, 0));
  TNetPath* w = Plan->AddPath(p, q, 0);
  // The second wall goes straight into Paths, with its ends swapped, so the plan really holds two
  // walls on the same pair of nodes.
  Plan->Paths.push_back(std::make_unique<TNetPath>(q, p, 0, Plan));
  // The -1 shows below that the call filled in an index.
  int32_t at = -1;
  std::unique_ptr<TNet> trace = Plan->CreateWallRunTrace(w, at);
  // Both walls were met once; their copies fall on one trace wall.
  EXPECT_EQ(trace->TraceSources.size(), 2u);
  EXPECT_EQ(trace->Paths.size(), 1u);
  EXPECT_GE(at, 0);
}

TEST_F(PlanOnDrawing, OpeningTraceDrawnTwiceLeavesTheImageAsItWas)
{
  TwoRooms();
  TNetPath* w = WallOf(0, 0, 50, 0);
  TNetDoor* door = w->AddOpening(false, 10);
  // The opening is laid out on the wall's ends first, so the trace starts from a placed opening.
  door->UpdateGeometry(w->StartPoint(), w->EndPoint(), w);
  TDoorTrace trace(Plan, door, w);
  trace.UpdatePosition(30, 0);
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The copy has its own pixels, so drawing on the image cannot change the reference.
  const QImage blank = image.copy();
  TVRDrawEngine engine;
  // Each drawing gets a canvas of its own, and the engine lets go of it before it is destroyed at
  // the end of the lambda. The image is thus compared with no canvas left on it.
  auto drawOnce = [&] {
    TPainterCanvas canvas(&image);
    engine.SetCanvas(&canvas);
    trace.Draw(engine, false);
    engine.SetCanvas(nullptr);
  };
  // The first drawing must show something; otherwise a trace that draws nothing would pass the
  // second comparison.
  drawOnce();
  EXPECT_NE(image, blank);
  // The trace is drawn in XOR, so the same drawing at the same position takes itself away.
  drawOnce();
  EXPECT_EQ(image, blank);
}

TEST_F(PlanOnDrawing, NodeGripDragMovesTheNodeThroughTheDrawing)
{
  TwoRooms();
  SelectWall(WallOf(50, 0, 50, 100));
  TModPoint* g = GripAt(3, 50, 100);
  ASSERT_NE(g, nullptr);
  TToolDriver driver(*D);
  // The pointer goes from (50, 100) to (61, 102), offsets 11 and 2, so Y falls back to 100.
  driver.DragGrip(g, 61, 102);
  // Horizontal only: the larger offset wins.
  EXPECT_NE(NodeAt(61, 100), nullptr);
  EXPECT_EQ(NodeAt(50, 100), nullptr);
  // The trace holds the node's walls in dashed green, drawn in XOR.
  TModPoint* top = GripAt(3, 61, 100);
  ASSERT_NE(top, nullptr);
  // The trace is built for the grip being dragged, so that grip is set first. It is cleared again
  // right after, so the plan keeps no pointer to it.
  Plan->SetDraggedHandle(top);
  std::unique_ptr<TFigure> trace = Plan->CreateEditTrace();
  Plan->SetDraggedHandle(nullptr);
  auto* plan = dynamic_cast<TNet*>(trace.get());
  ASSERT_NE(plan, nullptr);
  // Three walls meet at this node: the two halves of the top wall and the middle wall.
  EXPECT_EQ(plan->Paths.size(), 3u);
  // Data2 is the node's index within the trace's own Nodes, not the plan's. It is checked for a
  // negative value before the cast to size_t, which would turn it into a huge index.
  ASSERT_GE(top->Data2, 0);
  EXPECT_TRUE(SamePoint(plan->Nodes[static_cast<size_t>(top->Data2)]->Point(), DoublePoint(61, 100)));
  EXPECT_EQ(plan->Mode, 0);
  EXPECT_EQ(plan->PenStyle, 1);
  EXPECT_EQ(plan->PenColor, RGBToColor(0, 255, 0));
  EXPECT_EQ(plan->BrushStyle, 1);
}

TEST_F(PlanOnDrawing, FreeEndDragRecreatesTheWallFromItsOtherNode)
{
  TwoRooms();
  // A loose wall inside the left room. No other wall meets its end at (40, 50), so dragging that
  // end redraws the wall from (20, 50).
  Plan->AddPathPolyline({DoublePoint(20, 50), DoublePoint(40, 50)});
  TNetPath* free = WallOf(20, 50, 40, 50);
  ASSERT_NE(free, nullptr);
  SelectWall(free);
  TModPoint* g = GripAt(3, 40, 50);
  ASSERT_NE(g, nullptr);
  TToolDriver driver(*D);
  // The target is (80, 50): the 40 in X outweighs the 2 in Y. The wall now runs from X 20 to 80
  // and meets the middle wall at X 50.
  driver.DragGrip(g, 80, 52);
  // The new wall crosses the middle wall and is cut there.
  EXPECT_NE(WallOf(20, 50, 50, 50), nullptr);
  EXPECT_NE(WallOf(50, 50, 80, 50), nullptr);
  EXPECT_NE(NodeAt(50, 50), nullptr);
  EXPECT_EQ(NodeAt(40, 50), nullptr);
  EXPECT_EQ(Plan->SelKind, skWall);
  EXPECT_NE(Plan->SelectedPath(), nullptr);
}

TEST_F(PlanOnDrawing, LabelDragKeepsTheOffsetOnlyInsideTheRoom)
{
  TwoRooms();
  // Both rooms are 50 wide, so a shift of 200 leaves whichever one is Rooms[0], and the offset
  // falls back to 0.
  const struct {
    double DX, DY;
    bool Kept;
  } cases[] = {{5, 7, true}, {200, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DX);
    Plan->SelKind = skRoom;
    Plan->SelIndex = 1;
    TNetRegion* room = Plan->Rooms[0].get();
    // The first case leaves an offset behind, so each case starts from zero.
    room->LabelOffsetX = room->LabelOffsetY = 0;
    std::vector<TModPoint*> grips = Grips();
    ASSERT_FALSE(grips.empty());
    TModPoint* g = grips[0];
    ASSERT_EQ(g->Kind, 12);
    TToolDriver driver(*D);
    driver.DragGrip(g, g->X + c.DX, g->Y + c.DY);
    // The room is fetched again because the drag may have rebuilt the list.
    room = Plan->Rooms[0].get();
    EXPECT_DOUBLE_EQ(room->LabelOffsetX, c.Kept ? c.DX : 0);
    EXPECT_DOUBLE_EQ(room->LabelOffsetY, c.Kept ? c.DY : 0);
  }
}

// --- The flat's copy ---------------------------------------------------------------------

TEST_F(PlanOnDrawing, MirrorCopiesTheFlatWithItsKindsAndNames)
{
  // The axis is at X 150, so the flat at 0 to 100 is copied to 200 to 300. Mirrored, the left
  // room's middle goes from 25 to 275; moved without turning, it goes from 25 to 225. The other
  // room's middle is then at 500 less that value.
  const struct {
    bool Moved;
    double LeftX;  // where the left room's copy lies
  } cases[] = {{false, 275}, {true, 225}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Moved);
    Plan->ClearAll();
    TwoRooms();
    // A door joins the two rooms into one flat.
    WallOf(50, 0, 50, 100)->AddOpening(false, 10);
    // The door alone does not change the units; the rebuild makes one flat of the two rooms.
    Plan->Refresh();
    Plan->RebuildRegions(Plan->GetEngine(), true);
    // Each kind change rebuilds the rooms: they are looked up afresh.
    Plan->SetRoomKind(Plan->GetRoomAt(DoublePoint(25, 50)), rkBalcony + 1);
    Plan->SetRoomKind(Plan->GetRoomAt(DoublePoint(75, 50)), 2);
    Plan->GetRoomAt(DoublePoint(75, 50))->Name = QStringLiteral("YATAK ODASI 2");
    // The kind is read back from the room after all changes, so the copy is compared with what the
    // original really holds.
    const uint8_t leftKind = Plan->GetRoomAt(DoublePoint(25, 50))->Kind;
    // The hit test leaves the flat under the point in HitUnit, which is then marked as a shop so
    // that the copy has a distinct unit kind to carry over.
    ASSERT_TRUE(Plan->HitTest(25, 50));
    ASSERT_NE(Plan->HitUnit, nullptr);
    Plan->HitUnit->UnitKind = ukShop;
    int hooks = 0;
    BeforeChangeHook::Set([&] { ++hooks; });
    D->DragOptions = c.Moved ? 1 : 0;
    Plan->Mirror(DoublePoint(150, 0), DoublePoint(150, 100));
    // The hook captures a counter that ends with this pass of the loop, so it is removed before
    // then. A count of 1 means that the whole copy is announced as one change.
    BeforeChangeHook::Reset();
    EXPECT_EQ(hooks, 1);
    TNetRegion* left = Plan->GetRoomAt(DoublePoint(c.LeftX, 50));
    TNetRegion* other = Plan->GetRoomAt(DoublePoint(500 - c.LeftX, 50));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(left->Kind, leftKind);
    EXPECT_EQ(other->Name, QStringLiteral("YATAK ODASI 2"));
    // This wall exists in both cases: it is the copy of the right half of the bottom wall when
    // mirrored and of the left half when moved.
    EXPECT_NE(WallOf(200, 0, 250, 0), nullptr);
    EXPECT_NE(WallOf(250, 0, 250, 100), nullptr);
    bool shop = false;
    for (const auto& u : Plan->Units)
      if (u->ContainsPoint(c.LeftX, 50))
        shop = u->UnitKind == ukShop;
    EXPECT_TRUE(shop);
  }
}

TEST_F(PlanOnDrawing, MirrorReportsAWallItCouldNotCopyAfterCopyingTheRest)
{
  FakePlanNetwork network;
  Project.Net = &network;
  TwoRooms();
  // This wall lies on the stretch from X 250 to 300 where the copy of the left room's bottom wall
  // has to go. As the service box wall it blocks that one wall.
  Plan->AddPathPolyline({DoublePoint(260, 0), DoublePoint(280, 0)});
  network.ServiceBoxWall = WallOf(260, 0, 280, 0);
  ASSERT_NE(network.ServiceBoxWall, nullptr);
  ASSERT_TRUE(Plan->HitTest(25, 50));
  int hooks = 0;
  BeforeChangeHook::Set([&] { ++hooks; });
  // The exception comes after the work: the left wall's copy at X 300 is there, the service box
  // wall is still whole, and the wall from 250 to 300 is missing. The hook has still run once.
  EXPECT_THROW(Plan->Mirror(DoublePoint(150, 0), DoublePoint(150, 100)), OXException);
  EXPECT_EQ(hooks, 1);
  EXPECT_NE(WallOf(300, 0, 300, 100), nullptr);
  EXPECT_NE(WallOf(260, 0, 280, 0), nullptr);
  EXPECT_EQ(WallOf(250, 0, 300, 0), nullptr);
  // Project outlives the local network, so the pointer is dropped before the network goes.
  Project.Net = nullptr;
}

// --- Double click ---------------------------------------------------------------------------

TEST_F(PlanOnDrawing, DoubleClickSplitsTheWallAwayFromItsNodes)
{
  // The click need not be on the axis: (52, 30) splits the wall at (50, 30). The second click is 3
  // from the node at (50, 0), too near for a split.
  const struct {
    double X, Y;
    bool Split;
  } cases[] = {{52, 30, true}, {51, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Y);
    Plan->ClearAll();
    TwoRooms();
    SelectWall(WallOf(50, 0, 50, 100));
    // The dialog takes the place of the click from the drawing, so it is set by hand here.
    D->MouseDownPoint = DoublePoint(c.X, c.Y);
    // The call returns true in both cases, so the new node tells whether the wall was split.
    EXPECT_TRUE(Plan->EditDialog());
    EXPECT_EQ(NodeAt(50, c.Y) != nullptr, c.Split);
  }
}

TEST_F(PlanOnDrawing, DoubleClickInASitePlanAsksForTheStreetName)
{
  TwoRooms();
  Plan->SitePlanMode = 1;
  TNetPath* w = WallOf(0, 0, 50, 0);
  w->StreetName = QStringLiteral("Eski");
  SelectWall(w);
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // Two answers are queued in order: the first accepts a new name, the second cancels. The
  // cancelled call returns false and leaves the accepted name in place.
  ui.QueueInput(true, QStringLiteral("Atatürk Caddesi"));
  ui.QueueInput(false);
  EXPECT_TRUE(Plan->EditDialog());
  EXPECT_EQ(w->StreetName, QStringLiteral("Atatürk Caddesi"));
  EXPECT_FALSE(Plan->EditDialog());
  EXPECT_EQ(w->StreetName, QStringLiteral("Atatürk Caddesi"));
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Cadde-Sokak İsmi"));
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Lütfen Cadde veya Sokak ismini Giriniz"));
  EXPECT_EQ(ui.Calls()[0].InitialValue, QStringLiteral("Eski"));
  // No split in a site plan.
  EXPECT_EQ(Plan->Paths.size(), 7u);
}

// --- The opening trace ---------------------------------------------------------------------

TEST_F(PlanOnDrawing, OpeningTraceSlidesAndStopsHalfTheThicknessFromTheEnds)
{
  TwoRooms();
  TNetPath* w = WallOf(0, 0, 50, 0);
  TNetDoor* door = w->AddOpening(false, 10);
  ASSERT_NE(door, nullptr);
  door->UpdateGeometry(w->StartPoint(), w->EndPoint(), w);
  const double p0 = door->Position;
  const double t = w->GetThickness();
  const double ref = p0 + 5;  // the opening's middle
  // The pointer holds the opening's middle, so its start is the pointer less 5. At 49 that would
  // be 44, but the 10 wide opening must end half the thickness before X 50; with a thickness of 4
  // it would start at 38. At 1 it would be -4 and stops at half the thickness.
  const struct {
    double X, Expected;
  } cases[] = {{ref + 3, p0 + 3}, {49, 50 - t / 2 - 10}, {1, t / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    TDoorTrace trace(Plan, door, w);
    trace.UpdatePosition(c.X, 0.5);
    EXPECT_EQ(trace.Wall, w);
    EXPECT_NEAR(trace.NewPosition, c.Expected, 1e-9);
  }
  // The traces in the loop were not committed, so the opening still stands at p0 and this one
  // starts from there.
  TDoorTrace trace(Plan, door, w);
  trace.UpdatePosition(ref + 3, 0);
  trace.Commit();
  EXPECT_NEAR(door->Position, p0 + 3, 1e-9);
  TNetPath* host = WallOf(0, 0, 50, 0);
  ASSERT_EQ(host->Openings.size(), 1u);
  EXPECT_EQ(host->SelectedOpening, 0);
}

TEST_F(PlanOnDrawing, OpeningTraceChangesOnlyToNormalStraightWalls)
{
  // The pointer is on the middle wall in each case. Glass, balcony and arc walls do not take the
  // opening, so the trace stays off them.
  const struct {
    uint8_t Type;
    bool Arc, Changes;
  } cases[] = {{wtNormal, false, true}, {wtGlass, false, false}, {wtBalcony, false, false}, {wtNormal, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << c.Arc);
    Plan->ClearAll();
    TwoRooms();
    TNetPath* w = WallOf(0, 0, 50, 0);
    TNetPath* middle = WallOf(50, 0, 50, 100);
    middle->WallType = c.Type;
    middle->IsArc = c.Arc ? 1 : 0;
    TNetDoor* door = w->AddOpening(false, 10);
    door->UpdateGeometry(w->StartPoint(), w->EndPoint(), w);
    TDoorTrace trace(Plan, door, w);
    trace.UpdatePosition(50, 60);
    EXPECT_EQ(trace.Wall == middle, c.Changes);
    if (!c.Changes)
      continue;
    // On the vertical wall: grabbed under the pointer less half the width.
    EXPECT_NEAR(trace.NewPosition, 55, 1e-9);
    trace.Commit();
    middle = WallOf(50, 0, 50, 100);
    ASSERT_EQ(middle->Openings.size(), 1u);
    // The opening itself changes walls and is not replaced by a copy, so the pointer taken at the
    // start still holds.
    EXPECT_EQ(middle->Openings[0].get(), door);
    EXPECT_NEAR(door->Position, 55, 1e-9);
    EXPECT_TRUE(WallOf(0, 0, 50, 0)->Openings.empty());
    EXPECT_EQ(Plan->SelectedPath(), middle);
    EXPECT_EQ(middle->SelectedOpening, 0);
  }
}

TEST_F(PlanOnDrawing, DraggingTheSelectionMovesTheOpeningOrElseThePlan)
{
  TwoRooms();
  TNetPath* w = WallOf(0, 0, 50, 0);
  TNetDoor* door = w->AddOpening(false, 10);
  door->UpdateGeometry(w->StartPoint(), w->EndPoint(), w);
  const double p0 = door->Position;
  // This goes through the drawing's own mouse handling. If the first move leaves the drag pending,
  // it is started by hand, and the second move then updates the trace. The kind of trace is read
  // before the button goes up, as that ends the drag.
  auto drag = [&](double X0, double X1) {
    D->DeselectAll(0);
    D->SelectFigure(Plan);
    TSurfaceDragState& d = TSurfaceDragState::Current();
    d.ToolDragStartX = X0;
    d.ToolDragStartY = 0;
    d.SurfaceDragMode = sdmMoveSelection;
    d.ToolDragPending = true;
    D->SurfaceMouseMove(nullptr, ssLeft, X1, 0);
    if (d.ToolDragPending) {
      d.ToolDragPending = false;
      D->BeginSurfaceDrag();
    }
    D->SurfaceMouseMove(nullptr, ssLeft, X1, 0);
    const bool doorTrace = dynamic_cast<TDoorTrace*>(D->ToolTrace()) != nullptr;
    D->SurfaceMouseUp(nullptr, mbLeft, 0, X1, 0);
    return doorTrace;
  };
  SelectWall(w);
  w->SelectedOpening = 0;
  // Grabbed at its middle and moved by 3, the opening goes along while the plan's nodes stay.
  EXPECT_TRUE(drag(p0 + 5, p0 + 8));
  EXPECT_NEAR(door->Position, p0 + 3, 1e-9);
  EXPECT_NE(NodeAt(0, 0), nullptr);
  EXPECT_FALSE(D->ItemDragging);

  // With nothing selected inside the plan, the same gesture shifts the whole plan by 5.
  Plan->SelIndex = 0;
  EXPECT_FALSE(drag(10, 15));
  EXPECT_NE(NodeAt(5, 0), nullptr);
  EXPECT_EQ(NodeAt(0, 0), nullptr);
}

TEST(DoorTraceText, DistancesBelowAMetreInCentimetres)
{
  // The decimal sign is a comma and trailing zeros are dropped, so 1.0 gives "1 m". Further digits
  // are cut and not rounded: 2.349 gives 2,34.
  const struct {
    double Metres;
    const char* Text;
  } cases[] = {{0.25, "25 cm"}, {0.456, "45,6 cm"}, {1.0, "1 m"}, {2.349, "2,34 m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Metres);
    EXPECT_EQ(TDoorTrace::DistanceText(c.Metres), QString::fromUtf8(c.Text));
  }
}

} // namespace
