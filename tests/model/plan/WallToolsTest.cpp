// The wall and room tools driven through the drawing's tool loop, and the
// plan's pending room rectangle with its placements, steps and keys.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TWallTools.h"
#include "platform/Ui.h"
#include "project/IKeyEdits.h"
#include "tests/cad/figures/ToolDriver.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// A plan listed in a drawing, with one horizontal wall from (0, 0) to (200, 0).
struct WallToolsTest : ::testing::Test {
  TVectrune Drawing;
  FakePlanProject Project;
  TNet* Plan = nullptr;
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};

  WallToolsTest()
  {
    InitPlanUnit();
    auto plan = std::make_unique<TNet>(Drawing.GetLayer(0), &Drawing, 1);
    plan->Proje = &Project;
    Plan = static_cast<TNet*>(Drawing.AddFigure(std::move(plan)));
    Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(200, 0)});
    Drawing.SetSnapToNearPoint(true);
  }
  /// The walls' end points as (x1 y1 x2 y2) texts, for messages.
  bool HasWall(double X1, double Y1, double X2, double Y2) const
  {
    return Plan->FindPathBySegment(DoublePoint(X1, Y1), DoublePoint(X2, Y2)) != nullptr;
  }
};

TEST_F(WallToolsTest, PointsSnapToTheGridWithTheThicknessAndLockToAnAxis)
{
  // Step 100 / 50 = 2 units. From (0, 50) a move to (73.3, 52) keeps y 50
  // and snaps x so that the length plus the correction is a whole step.
  Plan->InteriorThickness = 3.5;
  const struct {
    const char* Name;
    bool Snap, Inside;
    double X, Y;
  } cases[] = {
      // The first point runs up from the wall's start (0, 0): 50 + 3.5 ->
      // 54 gives y 50.5, 50 - 3.5 -> 46 gives y 49.5.
      {"inside: 73.3 + 3.5 -> 76, less 3.5", true, true, 72.5, 50.5},
      {"outside: 73.3 - 3.5 -> 70, plus 3.5", true, false, 73.5, 49.5},
      {"snapping off: where the mouse is", false, false, 73.3, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing.SetSnapToNearPoint(c.Snap);
    Project.Options.clear();
    if (c.Inside)
      Project.Options.insert(poInsideDimensions);
    TWallPath tool(&Drawing, Plan, 0, 50);
    tool.ToolMouseUp(1, 0, 50);
    ASSERT_EQ(tool.PointCount, 2);
    tool.ToolMouseMove(1, 73.3, 52);
    EXPECT_NEAR(tool.GetPoint(2).X, c.X, 1e-9);
    EXPECT_NEAR(tool.GetPoint(2).Y, c.Y, 1e-9);
  }
  // The first point is locked to the nearest wall's start node: (10, 50)
  // runs vertically from (0, 0), so it lands on x = 0.
  Drawing.SetSnapToNearPoint(true);
  TWallPath tool(&Drawing, Plan, 10, 50);
  tool.ToolMouseUp(1, 10, 50);
  EXPECT_NEAR(tool.GetPoint(1).X, 0, 1e-9);
}

TEST_F(WallToolsTest, RectangleCornersSnapFromTheFirstCorner)
{
  Plan->InteriorThickness = 3.5;
  Project.Options = {poInsideDimensions};
  TWallRect tool(&Drawing, Plan, 20.3, 100);
  tool.ToolMouseUp(1, 20.3, 100);
  // The first corner has nothing to snap to and stays where it was clicked.
  ExpectPoint(tool.GetPoint(1), 20.3, 100);
  // Both sides snap: 33 + 3.5 -> 36, less 3.5; 31.1 + 3.5 -> 34, less 3.5.
  tool.ToolMouseMove(1, 53.3, 131.1);
  ExpectPoint(tool.GetPoint(2), 52.8, 130.5);
  // Within 4 of a wall nothing snaps.
  tool.ToolMouseMove(1, 53.3, 3);
  ExpectPoint(tool.GetPoint(2), 53.3, 3);
  EXPECT_TRUE(tool.ToolMouseUp(2, 53.3, 131.1));
  ExpectPoint(tool.GetPoint(2), 52.8, 130.5);
}

TEST_F(WallToolsTest, AWallRunEndsOnAWallOrClosesOnItsStart)
{
  TToolDriver driver(Drawing);
  ASSERT_TRUE(driver.SetTool("TWallPath"));
  // Up from the wall and back down onto it: two new walls, the tool ends.
  driver.Click(20, 0);
  driver.MoveTo(20, 40);
  driver.Click(20, 40);
  driver.MoveTo(60, 40);
  driver.Click(60, 40);
  EXPECT_NE(driver.CurrentTrace(), nullptr);
  driver.MoveTo(60, 0);
  driver.Click(60, 0);
  EXPECT_EQ(driver.CurrentTrace(), nullptr);
  EXPECT_TRUE(HasWall(20, 0, 20, 40));
  EXPECT_TRUE(HasWall(60, 40, 60, 0));
  EXPECT_EQ(Plan->Rooms.size(), 1u);

  // A free square closes on its start from within 6 units.
  const size_t rooms = Plan->Rooms.size();
  Drawing.SetSnapToNearPoint(false);
  for (const auto& p : {DoublePoint(0, 100), DoublePoint(40, 100), DoublePoint(40, 140), DoublePoint(0, 140)}) {
    driver.MoveTo(p.X, p.Y);
    driver.Click(p.X, p.Y);
  }
  Drawing.SetSnapToNearPoint(true);
  driver.MoveTo(3, 104);
  driver.Click(3, 104);
  EXPECT_EQ(driver.CurrentTrace(), nullptr);
  EXPECT_TRUE(HasWall(0, 140, 0, 100));
  EXPECT_EQ(Plan->Rooms.size(), rooms + 1);
}

TEST_F(WallToolsTest, WallsPickedWithShiftShowTheirDistance)
{
  Drawing.SetSnapToNearPoint(false);
  TWallPath tool(&Drawing, Plan, 50, 0);
  tool.ToolShift = ssShift;
  EXPECT_FALSE(tool.ToolMouseUp(1, 50, 0));
  EXPECT_FALSE(tool.Started);
  ASSERT_EQ(tool.PickedWalls.size(), 1u);
  tool.ToolShift = 0;
  tool.ToolMouseUp(1, 50, 40);
  EXPECT_TRUE(tool.Started);

  EngineBench bench;
  tool.Draw(bench.Engine, false);
  // The dimension line to the wall and the distance text (an XOR picture).
  EXPECT_GE(bench.Canvas.Count(QStringLiteral("BitBlt")), 1);

  const struct {
    double Metres;
    bool Cut;
    const char* Text;
  } texts[] = {{0.996, true, "99 cm"}, {0.996, false, "99,6 cm"}, {1.2345, true, "1,23 m"}, {0, false, ""},
               {-0.5, false, ""}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.Text);
    EXPECT_EQ(TWallToolBase::LengthText(t.Metres, t.Cut), QString::fromUtf8(t.Text));
  }
}

TEST_F(WallToolsTest, RectangleLocksWithF6AndTakesATypedRoomSize)
{
  Drawing.SetSnapToNearPoint(false);
  TToolDriver driver(Drawing);
  ASSERT_TRUE(driver.SetTool("TWallRect"));
  driver.Click(20, 100);
  driver.MoveTo(80, 120);
  auto* rect = dynamic_cast<TWallRect*>(driver.CurrentTrace());
  ASSERT_NE(rect, nullptr);
  // Wider than high: F6 locks x; a second F6 frees both.
  Drawing.KeyCommand(kToolKeyF6, 0);
  EXPECT_TRUE(rect->LockX);
  driver.MoveTo(90, 150);
  EXPECT_DOUBLE_EQ(rect->GetPoint(2).X, 80);
  EXPECT_DOUBLE_EQ(rect->GetPoint(2).Y, 150);
  Drawing.KeyCommand(kToolKeyF6, 0);
  EXPECT_FALSE(rect->LockX || rect->LockY);

  // Refused entries keep the tool running; "3x4" makes 3.2 x 4.2 m.
  for (const char* refused : {"3,5x4", "3x4x5", "x4", "-1x4"}) {
    SCOPED_TRACE(refused);
    Ui.QueueInput(true, QString::fromUtf8(refused));
    Drawing.KeyCommand(kToolKeyF11, 0);
    EXPECT_EQ(driver.CurrentTrace(), rect);
  }
  Ui.QueueInput(true, QStringLiteral("3X4"));
  Drawing.KeyCommand(kToolKeyF11, 0);
  EXPECT_EQ(driver.CurrentTrace(), nullptr);
  // 3.2 m = 64 units and 4.2 m = 84 units at length scale 50.
  EXPECT_TRUE(HasWall(20, 100, 84, 100));
  EXPECT_TRUE(HasWall(84, 100, 84, 184));
  EXPECT_EQ(Ui.Calls().back().Caption, QStringLiteral("Oda Ölçü Girişi"));
}

// ---------------------------------------------------------------------------
// The room rectangle
// ---------------------------------------------------------------------------

/// A room of 100 x 60 (axes) on its own plan; sizes of 1 x 0.4 m are 20 x 8 units.
struct RoomRectTest : PlanFixture {
  TNetRegion* Room = nullptr;
  TNetPath* Bottom = nullptr; // (0, 0) - (100, 0)
  TNetPath* Right = nullptr;  // (100, 0) - (100, 60)
  RoomRectTest()
  {
    Plan->AddPathPolyline(
        {DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(100, 60), DoublePoint(0, 60), DoublePoint(0, 0)});
    Room = Plan->Rooms.at(0).get();
    Bottom = Plan->FindPathBySegment(DoublePoint(0, 0), DoublePoint(100, 0));
    Right = Plan->FindPathBySegment(DoublePoint(100, 0), DoublePoint(100, 60));
  }
};

TEST_F(RoomRectTest, PlacementsOnHorizontalAndVerticalWalls)
{
  const struct {
    int32_t Placement;
    bool Horizontal;
    double X1, Y1, X2, Y2;
  } cases[] = {
      {1, true, 0, 0, 20, -8},    {2, true, 40, 0, 60, -8},    {3, true, 100, 0, 80, -8},
      {4, true, 0, 0, 20, 8},     {5, true, 40, 0, 60, 8},     {6, true, 100, 0, 80, 8},
      {1, false, 100, 0, 120, 8}, {2, false, 100, 26, 120, 34}, {3, false, 100, 60, 120, 52},
      {4, false, 100, 0, 80, 8},  {5, false, 100, 26, 80, 34}, {6, false, 100, 60, 80, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Placement << (c.Horizontal ? " horizontal" : " vertical"));
    TRoomRect r(Plan.get(), 1, 0.4, Room, c.Horizontal ? Bottom : Right);
    r.Placement = c.Placement;
    r.Place();
    ExpectPoint(r.Corner1, c.X1, c.Y1);
    ExpectPoint(r.Corner2, c.X2, c.Y2);
  }
  // Without a room the rectangle waits at (10, 10).
  TRoomRect free(Plan.get(), 1, 0.4, nullptr, Bottom);
  ExpectPoint(free.Corner1, 10, 10);
  ExpectPoint(free.Corner2, 30, 18);
  // Tab twice returns to the placement.
  TRoomRect r(Plan.get(), 1, 0.4, Room, Bottom);
  r.Placement = 2;
  r.FlipSide();
  EXPECT_EQ(r.Placement, 5);
  r.FlipSide();
  EXPECT_EQ(r.Placement, 2);
}

TEST_F(RoomRectTest, StepTables)
{
  TNetPath* Left = Plan->FindPathBySegment(DoublePoint(0, 60), DoublePoint(0, 0));
  TNetPath* Top = Plan->FindPathBySegment(DoublePoint(100, 60), DoublePoint(0, 60));
  ASSERT_TRUE(Left && Top);
  const struct {
    char Table;
    TNetPath* From;
    int32_t Placement;
    TNetPath* To;
    int32_t After;
  } cases[] = {
      // A: up a vertical wall; at its top end the hop goes onto the top wall.
      {'A', Right, 1, Right, 3},
      {'A', Right, 3, Top, 6},
      {'A', Right, 6, Top, 1},
      {'A', Bottom, 1, Bottom, 4},  // a horizontal wall flips
      // B: left along a horizontal wall, hopping onto the left wall.
      {'B', Bottom, 2, Bottom, 1},
      {'B', Bottom, 1, Left, 4},
      {'B', Bottom, 4, Left, 3},
      {'B', Right, 1, Right, 4},  // a vertical wall flips
      // C: right along a horizontal wall, hopping onto the right wall.
      {'C', Bottom, 5, Bottom, 6},
      {'C', Bottom, 3, Right, 1},
      {'C', Bottom, 6, Right, 6},
      // D: down a vertical wall, hopping onto the bottom wall.
      {'D', Right, 3, Right, 1},
      {'D', Right, 1, Bottom, 3},
      {'D', Right, 4, Bottom, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Table << " from " << c.Placement);
    TRoomRect r(Plan.get(), 1, 0.4, Room, c.From);
    r.Placement = c.Placement;
    r.Step(c.Table);
    EXPECT_EQ(r.RefWall, c.To);
    EXPECT_EQ(r.Placement, c.After);
  }
  // A room with no other wall at the node: the placement stays.
  TNetRegion lone(Plan.get());
  lone.Paths = {Bottom};
  TRoomRect r(Plan.get(), 1, 0.4, &lone, Bottom);
  r.Step('B');
  EXPECT_EQ(r.RefWall, Bottom);
  EXPECT_EQ(r.Placement, 1);
}

TEST_F(RoomRectTest, TheRoomSizeCommandTakesOnlyTwoRealSizes)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  Plan->SelKind = skRoom;
  Plan->SelIndex = 1;
  const struct {
    const char* Typed;
    bool Made;
    double SizeX, SizeY; // units at length scale 50
  } cases[] = {
      {"1 x 0,4", true, 20, 8},
      {"2", true, 40, 40},
      {"250X100", true, 50, 20},  // above 30: centimetres
      {"0x3", false, 0, 0},
      {"-2x3", false, 0, 0},
      {"ax3", false, 0, 0},
      {"1e999x2", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    ui.QueueInput(true, QString::fromUtf8(c.Typed));
    Plan->RoomSizeCommand();
    ASSERT_EQ(Plan->RoomRect != nullptr, c.Made);
    if (c.Made) {
      EXPECT_NEAR(Plan->RoomRect->SizeX, c.SizeX, 1e-9);
      EXPECT_NEAR(Plan->RoomRect->SizeY, c.SizeY, 1e-9);
      EXPECT_EQ(Plan->RoomRect->Room, Room);
    }
  }
  EXPECT_EQ(ui.Calls().back().Text, QStringLiteral("Oda ölçüsünü Yatay x Dikey olarak giriniz"));
  EXPECT_TRUE(ui.Calls().back().HasAt);
}

TEST_F(RoomRectTest, KeysStepCommitAndDropAndARebuildDropsIt)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  Plan->SelKind = skRoom;
  Plan->SelIndex = 1;
  auto make = [&] {
    ui.QueueInput(true, QStringLiteral("1x0,4"));
    Plan->RoomSizeCommand();
    ASSERT_NE(Plan->RoomRect, nullptr);
  };
  make();
  const int32_t placement = Plan->RoomRect->Placement;
  EXPECT_TRUE(Plan->RoomRectKeyDown(kToolKeyTab, false));
  EXPECT_NE(Plan->RoomRect->Placement, placement);
  EXPECT_FALSE(Plan->RoomRectKeyDown(kToolKeyReturn, false));
  EXPECT_TRUE(Plan->RoomRectKeyDown(kToolKeyEscape, false));
  EXPECT_EQ(Plan->RoomRect, nullptr);
  EXPECT_FALSE(Plan->RoomRectKeyDown(kToolKeyTab, false));

  // Another edit's rebuild frees the rooms: the rectangle goes with them.
  make();
  Plan->RebuildRegions(Plan->GetEngine(), true);
  EXPECT_EQ(Plan->RoomRect, nullptr);

  // Ctrl+Enter commits: the rectangle's walls join the plan.
  make();
  const TDoublePoint c1 = Plan->RoomRect->Corner1, c2 = Plan->RoomRect->Corner2;
  const size_t walls = Plan->Paths.size();
  EXPECT_TRUE(Plan->RoomRectKeyDown(kToolKeyReturn, true));
  EXPECT_EQ(Plan->RoomRect, nullptr);
  EXPECT_GT(Plan->Paths.size(), walls);
  EXPECT_NE(Plan->FindPathOnAxisAt(DoublePoint((c1.X + c2.X) / 2, c2.Y)), nullptr);
}

} // namespace

namespace {

TEST_F(RoomRectTest, TheViewsKeysReachTheRoomRectangle)
{
  InitPlanUnit();
  TScriptedUi ui;
  TScopedUi scoped(ui);
  std::unique_ptr<IPlanKeyEdits> holder;
  IPlanKeyEdits* edits = PlanKeyEdits(Plan.get(), holder);
  ASSERT_NE(edits, nullptr);
  Plan->SelKind = skRoom;
  Plan->SelIndex = 1;
  ui.QueueInput(true, QStringLiteral("1x0,4"));
  edits->AskRoomRectangle();
  ASSERT_TRUE(edits->HasRoomRectangle());
  EXPECT_TRUE(edits->RoomRectangleInRoom());
  edits->CycleRoomRectangleSide();
  EXPECT_EQ(Plan->RoomRect->Placement, 4);
  edits->CancelRoomRectangle();
  EXPECT_FALSE(edits->HasRoomRectangle());

  TWallRect rect(nullptr, Plan.get(), 0, 0);
  rect.SetPoint(2, DoublePoint(10, 40));
  EXPECT_TRUE(edits->ToggleWallRectOrientation(&rect));
  EXPECT_TRUE(rect.LockY);
  EXPECT_FALSE(edits->ToggleWallRectOrientation(nullptr));
}

TEST_F(RoomRectTest, TheViewsKeysEditTheSelectedWallAndAlignThickWalls)
{
  InitPlanUnit();
  std::unique_ptr<IPlanKeyEdits> holder;
  IPlanKeyEdits* edits = PlanKeyEdits(Plan.get(), holder);
  ASSERT_NE(edits, nullptr);
  auto select = [this](TNetPath* W) {
    Plan->SelKind = skWall;
    Plan->SelIndex = Plan->IndexOfPath(W) + 1;
  };
  select(Bottom);
  const double t = Bottom->GetThickness();

  // Shift+arrows step the wall's offset by one unit up to thickness / 2 + 2; Shift+Esc clears it.
  const struct {
    int32_t Delta;
    double Offset;
  } shifts[] = {{1, 1}, {1, 2}, {-1, 1}, {0, 0}, {-1, -1}};
  for (const auto& c : shifts) {
    SCOPED_TRACE(c.Delta);
    edits->ShiftWallLabel(c.Delta);
    EXPECT_DOUBLE_EQ(Bottom->UserOffset, c.Offset);
  }
  for (int i = 0; i < 10; ++i)
    edits->ShiftWallLabel(-1);
  EXPECT_DOUBLE_EQ(Bottom->UserOffset, -(t / 2 + 2));
  edits->ShiftWallLabel(0);

  // Ctrl+U: the clear length becomes the answer at the larger end, with a
  // negative answer at the smaller end; the crossing wall at the moved node follows.
  edits->SetSelectedWallLength(50, false);
  EXPECT_TRUE(Plan->FindPathBySegment(DoublePoint(0, 0), DoublePoint(50 + t, 0)));
  EXPECT_TRUE(Plan->FindPathBySegment(DoublePoint(50 + t, 0), DoublePoint(50 + t, 60)));
  select(Plan->FindPathBySegment(DoublePoint(0, 0), DoublePoint(50 + t, 0)));
  edits->SetSelectedWallLength(30, true);
  EXPECT_TRUE(Plan->FindPathBySegment(DoublePoint(20, 0), DoublePoint(50 + t, 0)));
  EXPECT_TRUE(Plan->FindPathBySegment(DoublePoint(20, 0), DoublePoint(20, 60)));

  // Ctrl+G: a thick wall's face on the room side goes where an interior
  // wall's face would be; a wall of standard thickness keeps its offset.
  TNetPath* bottom = Plan->FindPathBySegment(DoublePoint(20, 0), DoublePoint(50 + t, 0));
  TNetPath* right = Plan->FindPathBySegment(DoublePoint(50 + t, 0), DoublePoint(50 + t, 60));
  TNetPath* top = Plan->FindPathBySegment(DoublePoint(50 + t, 60), DoublePoint(20, 60));
  ASSERT_TRUE(bottom && right && top);
  Plan->InteriorThickness = 4;
  bottom->SetThickness(10);
  right->SetThickness(12);
  top->SetThickness(4);
  top->AddUserOffset(1);
  edits->AlignThickWalls();
  const struct {
    const char* Name;
    TNetPath* Wall;
    double Offset;
  } walls[] = {{"room above: body down by 3", bottom, -3},
               {"room to the left: body right by 4", right, 4},
               {"standard thickness: untouched", top, 1}};
  for (const auto& c : walls) {
    SCOPED_TRACE(c.Name);
    EXPECT_DOUBLE_EQ(c.Wall->AutoOffset + c.Wall->UserOffset, c.Offset);
  }
}

} // namespace
