// The component's mouse tools driven through its surface handlers in world
// millimetres: selection clicks, move and grip drags, rubber bands, figure
// tools with the Ctrl constraint and the right-click commit, the insert
// refusals, blocks placed by the tools or dropped, double clicks and cancel.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>

#include "TVRDrawingTestSupport.h"
#include "TestEnv.h"
#include "cad/control/TSurfaceDragState.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "platform/Ui.h"

namespace {

// Fixture that shortens the surface handlers to Press, Move, Release and Click, in world
// millimetres, with the left button and no shift keys as defaults.
class TToolsTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    // Several tests read this shared state directly, so it must be empty before the component is
    // made.
    TSurfaceDragState::Reset();
    TDrawingTest::SetUp();
  }
  void TearDown() override
  {
    TDrawingTest::TearDown();
    TSurfaceDragState::Reset();
  }
  void Press(double X, double Y, TMouseButton B = mbLeft, TShiftState S = 0)
  {
    D->SurfaceMouseDown(nullptr, B, S, X, Y);
  }
  void Move(double X, double Y, TShiftState S = 0) { D->SurfaceMouseMove(nullptr, S, X, Y); }
  void Release(double X, double Y, TMouseButton B = mbLeft, TShiftState S = 0)
  {
    D->SurfaceMouseUp(nullptr, B, S, X, Y);
  }
  // Press and release at one place with no move between them, so a click never drags what it hits.
  void Click(double X, double Y, TMouseButton B = mbLeft, TShiftState S = 0)
  {
    Press(X, Y, B, S);
    Release(X, Y, B, S);
  }
  /// The grip of Figure standing for its point Index.
  TModPoint* GripOf(TFigure* Figure, int32_t Index)
  {
    // Grips of kind 0 are passed over, even when they carry the wanted index.
    for (TModPoint* g : Figure->Handles)
      if (g->Index == Index && g->Kind != 0)
        return g;
    return nullptr;
  }
  QString TempFile(const QString& Name) { return QDir(TestEnv::Root()).filePath(Name); }
  /// A block file of one line in the test folder; its path.
  QString WriteLineBlock(const QString& Name)
  {
    // A second component writes the file and is gone on return; only the file remains for the
    // tests to read.
    const QString path = TempFile(Name);
    TVectrune source;
    TLine* l = static_cast<TLine*>(source.AddFigure(
        std::make_unique<TLine>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, source.GetLayer(0), 1, &source)));
    // Only the selection is saved, so the line has to be selected first.
    source.SelectFigure(l);
    source.SaveSelectionAsBlock(path);
    return path;
  }
};

/// One pixel at the default zoom (4 pixels per millimetre).
constexpr double kPixel = 0.25;

}  // namespace

// ============================================================================
// Selection tool
// ============================================================================

TEST_F(TToolsTest, ClickOnEmptySpaceSelectsNothingAndLeavesNoToolAction)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  SelectOnly({line});
  // Far from the line, so the press starts a rubber band and the release ends it with no size.
  Click(30, 60);
  EXPECT_EQ(D->SelectedCount(), 0);
  EXPECT_EQ(D->ClickCount(), 0);
  EXPECT_EQ(D->ToolTrace(), nullptr);
  EXPECT_EQ(D->UndoListCount(), 0);
  // The next click selects again: no tool action is left running.
  Click(30, 10);
  EXPECT_EQ(D->SelectedCount(), 1);
  EXPECT_EQ(D->ClickCount(), 0);
}

// Shows the stages of a move drag: the press selects and arms it, the first movement starts it
// with a trace, and the release moves the figure and records one undo step.
TEST_F(TToolsTest, PressOnFigureAndOnePixelMoveDragsTheSelectionAsOneUndoStep)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  Press(30, 10);
  EXPECT_EQ(D->SelectedCount(), 1);
  EXPECT_TRUE(TSurfaceDragState::Current().ToolDragPending);
  // No movement: no drag.
  Move(30, 10);
  EXPECT_FALSE(D->Dragging());
  // One pixel, 0.25 mm, is enough to turn the armed press into a drag.
  Move(30 + kPixel, 10);
  EXPECT_TRUE(D->Dragging());
  ASSERT_NE(D->ToolTrace(), nullptr);
  Move(35, 20);
  Release(35, 20);
  EXPECT_FALSE(D->Dragging());
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  EXPECT_EQ(D->ToolTrace(), nullptr);
  // The distance counts from the press at (30, 10) to the release at (35, 20), so each point moves
  // by 5 and 10: X goes from 10 to 15 and Y from 10 to 20.
  EXPECT_EQ(line->GetPoint(1).X, 15);
  EXPECT_EQ(line->GetPoint(1).Y, 20);
  EXPECT_EQ(line->GetPoint(2).X, 55);
  EXPECT_EQ(D->UndoListCount(), 1);
  D->Undo();
  EXPECT_EQ(line->GetPoint(1).X, 10);
  EXPECT_EQ(line->GetPoint(1).Y, 10);
}

// A lock on the figure and a lock on the whole component both have to keep the press from arming a
// drag, so the later move and release find nothing to move.
TEST_F(TToolsTest, MoveLockAndLockEditingArmNoDrag)
{
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c == 0 ? "move lock" : "LockEditing");
    // The loop does not call SetUp, so each pass clears the shared state itself.
    TSurfaceDragState::Reset();
    TLine* line = AddTestLine(10, 10, 50, 10);
    line->Locked = c == 0 ? 1 : 0;
    D->LockEditing = c == 1;
    Press(30, 10);
    EXPECT_FALSE(TSurfaceDragState::Current().ToolDragPending);
    Move(40, 20);
    Release(40, 20);
    EXPECT_EQ(line->GetPoint(1).X, 10);
    D->LockEditing = false;
    // Otherwise the next pass would add its line on top of this one and the press could hit
    // either.
    D->DeleteFigure(line);
  }
}

// A grip drag changes the trace until the release; only then is the figure modified, with one
// event before, one after and one undo step.
TEST_F(TToolsTest, GripDragCommitsWithModifyUndoAndEvents)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  // A selected line offers its grips, so the press at its end takes the grip and does not start a
  // move.
  SelectOnly({line});
  std::vector<TFigure*> beforeModify, modified;
  D->OnBeforeModify = [&](TObject*, TFigure* F) { beforeModify.push_back(F); };
  D->OnFigureModify = [&](TObject*, TFigure* F) { modified.push_back(F); };
  ASSERT_NE(GripOf(line, 2), nullptr);
  Press(50, 10);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmGrip);
  // The first move only has to start the drag; the next one carries the trace to its target.
  Move(50 + kPixel, 10);
  Move(60, 30);
  ASSERT_NE(D->ToolTrace(), nullptr);
  EXPECT_EQ(D->ToolTrace()->GetPoint(2).X, 60);
  EXPECT_EQ(line->GetPoint(2).X, 50);  // only the trace follows while dragging
  Release(60, 30);
  EXPECT_EQ(line->GetPoint(2).X, 60);
  EXPECT_EQ(line->GetPoint(2).Y, 30);
  EXPECT_EQ(line->GetPoint(1).X, 10);
  EXPECT_EQ(beforeModify, std::vector<TFigure*>{line});
  EXPECT_EQ(modified, std::vector<TFigure*>{line});
  EXPECT_EQ(D->UndoListCount(), 1);
  EXPECT_EQ(D->ToolTrace(), nullptr);
  D->Undo();
  EXPECT_EQ(line->GetPoint(2).X, 50);
  EXPECT_EQ(line->GetPoint(2).Y, 10);
}

// HandlesLocked alone stops the grip, without the move lock in Locked. Two moves are made so that
// a drag, had one been armed, would have had the chance to start and show.
TEST_F(TToolsTest, GripOfAFigureWithItsHandlesLockedIsNotDragged)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  SelectOnly({line});
  line->HandlesLocked = 1;
  Press(50, 10);
  Move(60, 30);
  Move(61, 30);
  Release(61, 30);
  EXPECT_EQ(line->GetPoint(2).X, 50);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TToolsTest, RubberBands)
{
  // Mode is the tool number: 0 selects, 1 zooms and 7 opens the detail window. ZoomRect makes the
  // band of mode 0 zoom instead of select.
  struct TCase {
    const char* Name;
    uint8_t Mode;
    bool ZoomRect;
    double X1, Y1, X2, Y2;
    int Selected;
    bool Zoomed;
    bool Detail;
  };
  // The band from (5, 5) to (25, 25) encloses the line from 10 to 20 but not the one from 60 to
  // 70, hence one selected. A band needs a size on both axes to have any effect.
  const TCase cases[] = {
      {"band selects what lies inside", 0, false, 5, 5, 25, 25, 1, false, false},
      {"band without size selects nothing", 0, false, 5, 5, 5, 5, 0, false, false},
      {"band of one axis only selects nothing", 0, false, 5, 5, 80, 5, 0, false, false},
      {"band with ZoomRect zooms", 0, true, 5, 5, 25, 25, 0, true, false},
      {"zoom tool", 1, false, 5, 5, 25, 25, 0, true, false},
      {"zoom tool without size", 1, false, 5, 5, 5, 5, 0, false, false},
      {"detail tool", 7, false, 5, 5, 25, 25, 0, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    AddTestLine(10, 10, 20, 20);
    AddTestLine(60, 60, 70, 70);
    D->ZoomRect = c.ZoomRect;
    D->SelectTool(c.Mode);
    // Read after the tool is chosen and before the press, so a difference can only come from the
    // band.
    const int32_t zoom = D->ZoomScale();
    Press(c.X1, c.Y1);
    // The band exists from the press on, even before any movement.
    ASSERT_NE(D->ToolTrace(), nullptr);
    EXPECT_EQ(D->ClickCount(), 1);
    Move(c.X2, c.Y2);
    Release(c.X2, c.Y2);
    EXPECT_EQ(D->SelectedCount(), c.Selected);
    EXPECT_EQ(D->ZoomScale() != zoom, c.Zoomed);
    EXPECT_EQ(D->DetailWindow(), c.Detail);
    EXPECT_EQ(D->ToolTrace(), nullptr);
    EXPECT_EQ(D->ClickCount(), 0);
    TearDown();
  }
}

// Shift adds to the selection only while ShiftSelect is on; with it off a shifted click acts like
// a plain one.
TEST_F(TToolsTest, ShiftBandAndShiftClickAddToTheSelectionOnlyWithShiftSelect)
{
  TLine* a = AddTestLine(10, 10, 20, 20);
  TLine* b = AddTestLine(60, 60, 70, 70);
  SelectOnly({a});
  // This band encloses only the second line, so the first can still be selected only because Shift
  // kept it.
  Press(55, 55, mbLeft, ssShift);
  Move(75, 75, ssShift);
  Release(75, 75, mbLeft, ssShift);
  EXPECT_TRUE(a->Selected() && b->Selected());
  // Without ShiftSelect a shifted click replaces the selection.
  D->ShiftSelect = false;
  // A click on empty space clears both lines and gives the next two clicks a clean start.
  Click(40, 40, mbLeft, ssShift);
  EXPECT_EQ(D->SelectedCount(), 0);
  Click(15, 15, mbLeft, ssShift);
  Click(65, 65, mbLeft, ssShift);
  EXPECT_FALSE(a->Selected());
  EXPECT_TRUE(b->Selected());
}

// ============================================================================
// Figure tools
// ============================================================================

TEST_F(TToolsTest, CtrlHoldsTheRubberSegmentHorizontalOrVertical)
{
  struct TCase {
    double X, Y, WantX, WantY;
  };
  // The first click is at (10, 10). For (20, 12) the distances are 10 and 2, so Y returns to 10.
  // For (5, 8) they are -5 and -2, and it is their size without the sign that decides.
  const TCase cases[] = {
      {20, 12, 20, 10},  // |dx| > |dy|: horizontal
      {12, 20, 10, 20},  // |dy| > |dx|: vertical
      {15, 15, 10, 15},  // equal: vertical
      {5, 8, 5, 10},     // to the left
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    D->SelectTool(4, QStringLiteral("TLine"));
    Click(10, 10);
    Move(c.X, c.Y, ssCtrl);
    ASSERT_NE(D->ToolTrace(), nullptr);
    EXPECT_EQ(D->ToolTrace()->GetPoint(2).X, c.WantX);
    EXPECT_EQ(D->ToolTrace()->GetPoint(2).Y, c.WantY);
    // The release applies the constraint again to its own position, so Ctrl must be held here too
    // for the finished line to match the trace.
    Click(c.X, c.Y, mbLeft, ssCtrl);
    TFigure* line = D->LastToolFigure();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPoint(2).X, c.WantX);
    EXPECT_EQ(line->GetPoint(2).Y, c.WantY);
  }
}

TEST_F(TToolsTest, LineAndPolylineToolsInsertOneSelectedFigureEach)
{
  D->SelectTool(4, QStringLiteral("TLine"));
  int inserted = 0;
  // Only insertions with reason irCreate are counted, one for each finished figure.
  D->OnObjectInserted = [&](TObject*, TInsertReason R) { inserted += R == irCreate; };
  Click(10, 10);
  EXPECT_EQ(D->ClickCount(), 1);
  Click(40, 10);
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->GetFigure(0)->ClassName(), QStringLiteral("TLine"));
  EXPECT_TRUE(D->GetFigure(0)->Selected());
  EXPECT_EQ(D->ToolMode(), 4);  // a drawing tool stays

  D->SelectTool(4, QStringLiteral("TPolyline"));
  Click(10, 30);
  Click(30, 30);
  // The polyline has no fixed number of clicks, so after three points it is still a trace and the
  // drawing holds only the line.
  Click(30, 50);
  EXPECT_EQ(D->FigureCount(), 1);
  // The right click commits what was drawn.
  Click(50, 50, mbRight);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* poly = dynamic_cast<TPolyline*>(D->GetFigure(1));
  ASSERT_NE(poly, nullptr);
  // Only a lower bound, since what the commit makes of the right click's own position is left
  // open; points 1 and 3 are fixed by the left clicks.
  EXPECT_GE(poly->PointCount, 3);
  EXPECT_EQ(poly->GetPoint(1).X, 10);
  EXPECT_EQ(poly->GetPoint(3).Y, 50);
  EXPECT_TRUE(poly->Selected());
  // Each inserted figure takes over the selection from the one before.
  EXPECT_FALSE(D->GetFigure(0)->Selected());
  EXPECT_EQ(inserted, 2);
  EXPECT_EQ(D->UndoListCount(), 2);
  EXPECT_EQ(D->ClickCount(), 0);
  EXPECT_EQ(D->ToolTrace(), nullptr);
}

// The host may refuse a finished figure in two ways. Both leave the drawing, the undo list and
// LastToolFigure untouched; they differ in who owns the refused figure.
TEST_F(TToolsTest, InsertRefusalsRecordNothing)
{
  struct TCase {
    const char* Name;
    TInsertState State;
  };
  const TCase cases[] = {{"isDelete", isDelete}, {"isDontInsert", isDontInsert}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TFigure> kept;
    D->OnBeforeFigureInsert = [&](TObject*, TFigure* F, TInsertState& S) {
      S = c.State;
      // With isDontInsert the figure passes to the host, so the test takes it over and frees it at
      // the end of the pass. With isDelete it must not be kept.
      if (c.State == isDontInsert)
        kept.reset(F);
    };
    D->SelectTool(4, QStringLiteral("TLine"));
    Click(10, 10);
    Click(40, 10);
    EXPECT_EQ(D->FigureCount(), 0);
    EXPECT_EQ(D->UndoListCount(), 0);
    EXPECT_EQ(D->LastToolFigure(), nullptr);
    EXPECT_EQ(kept != nullptr, c.State == isDontInsert);
    EXPECT_EQ(D->ClickCount(), 0);
    // The handler refers to locals of this pass, so it is removed before they go.
    D->OnBeforeFigureInsert = nullptr;
  }
}

TEST_F(TToolsTest, AnEditToolReturnsToSelectionAfterOneUseADrawingToolStays)
{
  TLine* line = AddTestLine(10, 10, 20, 10);
  SelectOnly({line});
  int changes = 0;
  D->OnToolChanged = [&](TObject*) { ++changes; };
  D->SelectTool(5, QStringLiteral("TMove"));
  // The two clicks give the distance, 5 on each axis, which takes the start point from (10, 10) to
  // (15, 15).
  Click(0, 0);
  Click(5, 5);
  EXPECT_EQ(D->ToolMode(), 0);
  // One change for choosing the tool and one for the automatic return to selection.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(line->GetPoint(1).X, 15);
  EXPECT_EQ(line->GetPoint(1).Y, 15);
}

// The name is accepted when the tool is chosen; the first click then finds no class, makes no
// trace and counts no click.
TEST_F(TToolsTest, AnUnknownToolClassMakesNoToolFigure)
{
  D->SelectTool(4, QStringLiteral("TNoSuchFigure"));
  Click(10, 10);
  EXPECT_EQ(D->ToolTrace(), nullptr);
  EXPECT_EQ(D->ClickCount(), 0);
}

// Esc works in two steps: while a trace exists it drops only that and keeps the tool, and the next
// Esc returns to selection.
TEST_F(TToolsTest, EscCancelsTheRunningToolThenTheTool)
{
  D->SelectTool(4, QStringLiteral("TPolyline"));
  Click(10, 10);
  Click(20, 10);
  ASSERT_NE(D->ToolTrace(), nullptr);
  EXPECT_TRUE(D->KeyCommand(0x1B, 0));
  EXPECT_EQ(D->ToolTrace(), nullptr);
  EXPECT_EQ(D->ClickCount(), 0);
  EXPECT_EQ(D->FigureCount(), 0);
  EXPECT_EQ(D->ToolMode(), 4);
  EXPECT_TRUE(D->KeyCommand(0x1B, 0));
  EXPECT_EQ(D->ToolMode(), 0);
}

// ============================================================================
// Move all, delete tool, double click
// ============================================================================

TEST_F(TToolsTest, MoveAllAndDeleteTools)
{
  TLine* a = AddTestLine(10, 10, 20, 10);
  TLine* b = AddTestLine(60, 60, 70, 60);
  // Mode 8 moves the whole drawing: nothing is selected and the press hits no figure, yet both
  // lines follow by 5 and 10 as one undo step.
  D->SelectTool(8);
  Press(40, 40);
  Move(40 + kPixel, 40);
  Move(45, 50);
  Release(45, 50);
  EXPECT_EQ(a->GetPoint(1).X, 15);
  EXPECT_EQ(b->GetPoint(1).Y, 70);
  EXPECT_EQ(D->UndoListCount(), 1);

  D->SelectTool(9);
  // After the move this is the start of the second line, so mode 9 deletes that line and leaves
  // the first.
  Click(65, 70);
  EXPECT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->GetFigure(0), a);
  D->Undo();
  EXPECT_EQ(D->FigureCount(), 2);
}

TEST_F(TToolsTest, DoubleClickEditsTheSelectedFigureUnderThePressAndSwallowsThePress)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  std::vector<TFigure*> edited;
  D->OnFigureEdit = [&](TObject*, TFigure* F) { edited.push_back(F); };
  // Selects the line and leaves the position which the double click then acts on, as
  // SurfaceDblClick takes no coordinates.
  Click(30, 10);
  D->SurfaceDblClick();
  EXPECT_EQ(edited, std::vector<TFigure*>{line});
  // The press of the double click does nothing: no drag is armed.
  Press(30, 10);
  EXPECT_FALSE(TSurfaceDragState::Current().ToolDragPending);
  Release(30, 10);
  // With editing locked a double click raises no edit event, so the list stays at one entry.
  D->LockEditing = true;
  D->SurfaceDblClick();
  EXPECT_EQ(edited.size(), 1u);
}

// ============================================================================
// Blocks
// ============================================================================

TEST_F(TToolsTest, ABlockFromModeTwoOrThreeOrADropIsOneUndoStep)
{
  const QString path = WriteLineBlock(QStringLiteral("tools-valve.vrb"));
  TScriptedUi ui;
  // Install returns the previous user interface, which is put back at the end so that later tests
  // do not meet a destroyed local.
  TUi* kept = TUi::Install(&ui);
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how == 0 ? "mode 2" : how == 1 ? "mode 3" : "drop");
    SetUp();
    TLine* before = AddTestLine(80, 80, 90, 90);
    // AddTestLine records no undo step, so one is pushed by hand. The block then has a step below
    // it, and a single undo must remove the block alone.
    D->PushInsertUndo(before, 0);
    if (how == 0) {
      // Mode 2 asks for a file, so the answer has to be waiting before the tool is chosen; mode 3
      // and the drop bring the path with them.
      ui.QueueFileName(path);
      D->SelectTool(2);
      Click(50, 50);
    } else if (how == 1) {
      D->SelectTool(3, path);
      Click(50, 50);
    } else {
      TDragSource source;
      source.BlockBox = true;
      source.BlockFile = path;
      double x = 50, y = 50;
      // The drop handler expects surface coordinates, so the world point is converted in place
      // first.
      D->WorldToSurface(x, y);
      D->PaintBoxDragDrop(D->Surface(), source, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    ASSERT_EQ(D->FigureCount(), 2);
    auto* block = dynamic_cast<TBlock*>(D->GetFigure(1));
    ASSERT_NE(block, nullptr);
    // GetBounds takes the maxima before the minima.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    block->GetBounds(maxX, maxY, minX, minY);
    // The block is centred on the point: its line is 10 long, so it spans 45 to 55 around 50.
    EXPECT_NEAR((minX + maxX) / 2, 50, 1e-9);
    EXPECT_EQ(D->UndoListCount(), 2);
    D->Undo();
    EXPECT_EQ(D->FigureCount(), 1);
    D->Redo();
    EXPECT_EQ(D->FigureCount(), 2);
    // Takes back the block and then the line recorded by hand, which empties the drawing.
    D->Undo();
    D->Undo();
    EXPECT_EQ(D->FigureCount(), 0);
    TearDown();
  }
  // The open dialog of mode 2 asked for a block file.
  ASSERT_FALSE(ui.Calls().empty());
  // Mode 2 runs first, so the first call on record is its open dialog.
  EXPECT_EQ(ui.Calls().front().Text, QStringLiteral("Vectrune Blocks (*.vrb)|*.VRB"));
  TUi::Install(kept);
}

TEST_F(TToolsTest, ABlockToolWithADamagedFileTellsAndInsertsNothing)
{
  // A block file cut off in the middle of its record.
  const QString path = WriteLineBlock(QStringLiteral("tools-cut.vrb"));
  {
    // The inner scope closes the file before the tool reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  }
  TScriptedUi ui;
  TScopedUi scoped(ui);
  AddTestLine(80, 80, 90, 90);
  D->SelectTool(3, path);
  Click(50, 50);
  EXPECT_EQ(D->FigureCount(), 1);
  // The line added above left no undo step, and a block that fails to load must not add one
  // either.
  EXPECT_EQ(D->UndoListCount(), 0);
  // Exactly one message, so the failure is told once and with the error icon.
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Icon, icError);
}

// ============================================================================
// Mouse commands off
// ============================================================================

TEST_F(TToolsTest, WithMouseCommandsOffTheSurfaceDoesNothingButKeysWork)
{
  TLine* line = AddTestLine(10, 10, 50, 10);
  D->MouseCommands = false;
  Click(30, 10);
  EXPECT_EQ(D->SelectedCount(), 0);
  D->SelectTool(4, QStringLiteral("TLine"));
  Click(10, 20);
  Click(40, 20);
  // The count stays at the one line added by the test: the clicks of the line tool are ignored
  // just as the selecting click was.
  EXPECT_EQ(D->FigureCount(), 1);
  D->SelectTool(0);
  // The 2 is the Ctrl bit; selecting all by key still works because MouseCommands governs only the
  // mouse.
  EXPECT_TRUE(D->KeyCommand('A', 2));
  EXPECT_TRUE(line->Selected());
}
