// The line figure: its record, the line tool from first click to committed
// figure, end-grip drags, rotate grips, end joins and the XOR trace.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/CanvasLine.h"
#include "platform/RecordingCanvas.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

/// The base part of a record of a two-point figure without a drawing.
Bytes BaseRecord(const char* ClassName, const char* Name, uint8_t RowStyle, const TDoublePoint& A,
                 const TDoublePoint& B, int32_t PenWidth, TColor PenColor, int32_t PenStyle, int32_t ObjectId)
{
  Bytes r;
  r.Z(ClassName).Z(Name);
  r.U8(90, 0).U8(91, RowStyle).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, 0).D(222, 0).D(223, 2.0);
  r.I32(24, 2).I32(26, PenWidth).I32(27, PenColor).I32(28, PenStyle).I32(29, ObjectId);
  r.I32(30, 0).I32(31, 0).I32(33, 2);
  // Points: 2 x (x, y) doubles = 32 bytes.
  r.B.append(char(152));
  r.Raw32(32).RawD(A.X).RawD(A.Y).RawD(B.X).RawD(B.Y);
  // Empty dimension-line and attached-figure lists: a count of 0 each.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

class LineTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterTestFigureClasses();
    RegisterFigureClass(TLine::StaticClass());
  }

  /// A line of the drawing from A to B.
  TLine* AddLine(const TDoublePoint& A, const TDoublePoint& B)
  {
    auto line = std::make_unique<TLine>(1, A.X, A.Y, B.X, B.Y, psSolid, clBlack, rsNone, Drawing.GetLayer(0), 1,
                                        &Drawing);
    return static_cast<TLine*>(Drawing.AddFigure(std::move(line)));
  }
  /// A box of the drawing with corners (X1, Y1) and (X2, Y2).
  TTestBox* AddBox(double X1, double Y1, double X2, double Y2)
  {
    auto box = std::make_unique<TTestBox>(TTestBox::StaticClass(), Drawing.GetLayer(0), 1, &Drawing);
    box->SetDefaults();
    box->SetPoint(1, DoublePoint(X1, Y1));
    box->SetPoint(2, DoublePoint(X2, Y1));
    box->SetPoint(3, DoublePoint(X2, Y2));
    box->SetPoint(4, DoublePoint(X1, Y2));
    box->PointCount = 4;
    box->PenWidth = 1;
    box->BrushStyle = bsClear;
    return static_cast<TTestBox*>(Drawing.AddFigure(std::move(box)));
  }
  static int CountIn(const TFigureList& List, const TFigure* F) { return static_cast<int>(std::count(List.begin(), List.end(), F)); }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST_F(LineTest, RecordIsTheBaseRecordThenTheHeadSizes)
{
  TLine line(2, 1.5, -2, 10, 4.25, psDot, 0x123456, rsBothSolid, nullptr, 1, nullptr);
  line.Name = QStringLiteral("Line7");
  line.ObjectId = 4242;
  line.RowHeadWidth = 0.75;
  line.RowHeadLength = 5;

  Bytes want = BaseRecord("TLine", "Line7", rsBothSolid, DoublePoint(1.5, -2), DoublePoint(10, 4.25), 2, 0x123456,
                          psDot, 4242);
  want.D(220, 0.75).D(221, 5);
  EXPECT_EQ(RecordOf(line).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  ASSERT_NE(back, nullptr);
  auto* read = dynamic_cast<TLine*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, QStringLiteral("Line7"));
  EXPECT_EQ(read->PointCount, 2);
  ExpectPoint(read->GetPoint(1), 1.5, -2);
  ExpectPoint(read->GetPoint(2), 10, 4.25);
  EXPECT_EQ(read->GetPoint(1).Z, 0);
  EXPECT_EQ(read->PenWidth, 2);
  EXPECT_EQ(read->PenColor, 0x123456);
  EXPECT_EQ(read->PenStyle, psDot);
  EXPECT_EQ(read->RowStyle, rsBothSolid);
  EXPECT_EQ(read->RowHeadWidth, 0.75);
  EXPECT_EQ(read->RowHeadLength, 5);
  // Angle 0 from the base part: the class's own 220 set the head width only.
  EXPECT_EQ(read->Angle, 0);
  EXPECT_EQ(read->StartJoin, nullptr);
  EXPECT_EQ(read->EndJoin, nullptr);
  // Written again it gives the same bytes.
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(LineTest, RecordWithoutHeadItemsTakesTheDefaultHeads)
{
  Bytes rec = BaseRecord("TLine", "Line3", rsNone, DoublePoint(0, 0), DoublePoint(1, 1), 1, 0, 0, 1);
  auto back = ReadRecord(rec.B);
  auto* read = dynamic_cast<TLine*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->RowHeadWidth, 1.2);
  EXPECT_EQ(read->RowHeadLength, 3.5);
}

TEST_F(LineTest, CloneCopiesGeometryAndHeadsButNoJoins)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* box = AddBox(9, -1, 11, 1);
  line->SetEndJoin(box);
  line->RowHeadWidth = 2;
  line->Rotate(DoublePoint(0, 0), std::numbers::pi / 2);
  auto copy = line->Clone();
  auto* c = dynamic_cast<TLine*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->Name, line->Name);
  ExpectPoint(c->GetPoint(2), line->GetPoint(2).X, line->GetPoint(2).Y);
  ExpectPoint(c->GetBasePoint(2), 10, 0);
  EXPECT_EQ(c->Angle, line->Angle);
  EXPECT_EQ(c->RowHeadWidth, 2);
  EXPECT_EQ(c->EndJoin, nullptr);
  EXPECT_EQ(CountIn(box->Joins, c), 0);
}

// ---------------------------------------------------------------------------
// The line tool
// ---------------------------------------------------------------------------

TEST_F(LineTest, ToolDrawsALineFromFirstClickToCommittedFigure)
{
  Drawing.DefaultPenWidth = 3;
  Drawing.DefaultPenColor = clRed;
  Drawing.DefaultPenStyle = psDot;
  Drawing.DefaultRowStyle = rsRightLight;
  int inserted = 0;
  Drawing.OnObjectInserted = [&](TObject*, TInsertReason Reason) {
    EXPECT_EQ(Reason, irCreate);
    ++inserted;
  };
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("tline"))); // the name in any case finds the class

  EXPECT_EQ(tool.Click(2, 3), nullptr);
  TFigure* trace = tool.CurrentTrace();
  ASSERT_NE(trace, nullptr);
  // The trace: a free XOR line, green dashed pen of width 1, clear white brush.
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenWidth, 1);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->BrushStyle, bsClear);
  EXPECT_EQ(trace->BrushColor, clWhite);
  EXPECT_EQ(trace->Drawing, nullptr);
  EXPECT_EQ(trace->Layer, nullptr);
  ExpectPoint(trace->GetPoint(2), 2, 3);

  tool.MoveTo(7, 7);
  ExpectPoint(tool.CurrentTrace()->GetPoint(2), 7, 7);
  ExpectPoint(tool.CurrentTrace()->GetPoint(1), 2, 3);

  TFigure* made = tool.Click(12, -4);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(tool.CurrentTrace(), nullptr);
  EXPECT_EQ(tool.Component.ClickCount(), 0);
  auto* line = dynamic_cast<TLine*>(made);
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->GetPoint(1), 2, 3);
  ExpectPoint(line->GetPoint(2), 12, -4);
  EXPECT_EQ(line->Mode, 1);
  EXPECT_EQ(line->PenWidth, 3);
  EXPECT_EQ(line->PenColor, clRed);
  EXPECT_EQ(line->PenStyle, psDot);
  EXPECT_EQ(line->RowStyle, rsRightLight);
  EXPECT_EQ(line->Layer, Drawing.GetLayer(Drawing.ActiveLayer()));
  EXPECT_EQ(line->Drawing, &Drawing);
  EXPECT_EQ(Drawing.FigureCount(), 1);
  EXPECT_EQ(Drawing.UndoListCount(), 1);
  EXPECT_TRUE(line->Selected());
  EXPECT_EQ(line->Handles.size(), 2u);
  EXPECT_EQ(inserted, 1);
}

TEST_F(LineTest, ToolClickCases)
{
  struct Case {
    const char* Name;
    TShiftState SecondShift;
    double X, Y;       // second click
    double WantX, WantY;
  };
  const Case cases[] = {
      {"plain second click", ssLeft, 10, 3, 10, 3},
      // Ctrl draws the point onto the horizontal or vertical through the first click.
      {"ctrl takes the smaller difference from the last click", ssLeft | ssCtrl, 10, 3, 10, 0},
      {"ctrl snaps to the vertical", ssLeft | ssCtrl, 2, -9, 0, -9},
      {"same point twice", ssLeft, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune drawing;
    TToolDriver tool(drawing);
    ASSERT_TRUE(tool.SetTool(QStringLiteral("TLine")));
    tool.Click(0, 0);
    TFigure* made = tool.Click(c.X, c.Y, c.SecondShift);
    ASSERT_NE(made, nullptr);
    ExpectPoint(made->GetPoint(1), 0, 0);
    ExpectPoint(made->GetPoint(2), c.WantX, c.WantY);
  }
}

TEST_F(LineTest, RightClickAtTheFirstClickFinishesAOnePointLine)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TLine")));
  TFigure* made = tool.Click(4, 5, ssRight);
  ASSERT_NE(made, nullptr);
  ExpectPoint(made->GetPoint(1), 4, 5);
  ExpectPoint(made->GetPoint(2), 4, 5);
}

TEST_F(LineTest, BeforeInsertDeleteLeavesTheDrawingUnchanged)
{
  Drawing.OnBeforeFigureInsert = [](TObject*, TFigure*, TInsertState& State) { State = isDelete; };
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TLine")));
  tool.Click(0, 0);
  EXPECT_EQ(tool.Click(5, 5), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), 0);
  EXPECT_EQ(Drawing.UndoListCount(), 0);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

TEST_F(LineTest, EditGripsStandAtTheEnds)
{
  TLine* line = AddLine(DoublePoint(1, 2), DoublePoint(8, 9));
  line->Select();
  ASSERT_EQ(line->Handles.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const TModPoint* g = line->Handles[i];
    EXPECT_EQ(g->Owner, line);
    EXPECT_EQ(g->Kind, gkLineEnd);
    EXPECT_EQ(g->Index, i + 1);
    EXPECT_EQ(g->Size, 3);
    EXPECT_EQ(g->Color, clBlue);
    EXPECT_EQ(g->Shape, 0);
    ExpectPoint(DoublePoint(g->X, g->Y), line->GetPoint(i + 1).X, line->GetPoint(i + 1).Y);
  }
  EXPECT_EQ(Drawing.ModPointCount(), 2);
  line->Deselect();
  EXPECT_EQ(Drawing.ModPointCount(), 0);

  line->NoStartHandle = 1;
  line->Select();
  ASSERT_EQ(line->Handles.size(), 1u);
  EXPECT_EQ(line->Handles[0]->Index, 2);
}

TEST_F(LineTest, GripHitTestUsesTheToleranceOnBothAxes)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  line->Select();
  EXPECT_EQ(ModPointAt(line->Handles, 10.5, -0.5, 1), line->Handles[1]);
  EXPECT_EQ(ModPointAt(line->Handles, 11.5, 0, 1), nullptr);
  line->Handles[1]->DetailOnly = true;
  EXPECT_FALSE(ModPointHitTest(*line->Handles[1], 10, 0, 1));
}

TEST_F(LineTest, DraggingEachGripMovesThatEndOnly)
{
  struct Case {
    const char* Name;
    bool KeepDirection;
    int Grip;           // index of the grip dragged
    double X, Y;        // drop point
    TDoublePoint Want1, Want2;
  };
  const Case cases[] = {
      {"start grip", false, 1, 2, 3, {2, 3, 0}, {10, 0, 0}},
      {"end grip", false, 2, 8, -4, {0, 0, 0}, {8, -4, 0}},
      // The end keeps the line's direction at the pointer's distance (5).
      {"keep direction, end off the line", true, 2, 3, 4, {0, 0, 0}, {5, 0, 0}},
      // Behind the start point it stays on the ray through the old end.
      {"keep direction, end behind the start", true, 2, -5, 0, {0, 0, 0}, {5, 0, 0}},
      // From the end (10, 0) the pointer (4, 3) lies sqrt(6*6 + 3*3) away.
      {"keep direction, start grip", true, 1, 4, 3, {10 - std::sqrt(45.0), 0, 0}, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune drawing;
    auto owned = std::make_unique<TLine>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, drawing.GetLayer(0), 1, &drawing);
    auto* line = static_cast<TLine*>(drawing.AddFigure(std::move(owned)));
    line->KeepDirection = c.KeepDirection;
    line->Select();
    TModPoint* grip = line->Handles[c.Grip - 1];
    ASSERT_EQ(grip->Index, c.Grip);
    TToolDriver tool(drawing);
    tool.DragGrip(grip, c.X, c.Y);
    // The geometry helpers turn by pi taken as 3.141592: a turned point is off by a few millionths.
    ExpectPoint(line->GetPoint(1), c.Want1.X, c.Want1.Y, 1e-5);
    ExpectPoint(line->GetPoint(2), c.Want2.X, c.Want2.Y, 1e-5);
    // The trace followed the grip to the same place before the drop.
    ASSERT_NE(tool.LastEditTrace, nullptr);
    ExpectPoint(tool.LastEditTrace->GetPoint(c.Grip), line->GetPoint(c.Grip).X, line->GetPoint(c.Grip).Y);
    EXPECT_EQ(line->Modified, 1);
  }
}

TEST_F(LineTest, RotateGripSnapsToNinetyDegreesWithinFive)
{
  struct Case {
    const char* Name;
    double Degrees;   // turn of the pointer seen from the centre
    double WantDegrees;
  };
  const Case cases[] = {
      {"88 snaps to 90", 88, 90},
      {"84 stays 84", 84, 84},
      {"-93 snaps to -90", -93, -90},
      {"3 snaps to 0", 3, 0},
      {"176 snaps to 180", 176, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune drawing;
    auto owned = std::make_unique<TLine>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, drawing.GetLayer(0), 1, &drawing);
    auto* line = static_cast<TLine*>(drawing.AddFigure(std::move(owned)));
    line->SetRotationCenter(DoublePoint(5, 0));
    line->RotateMode = 1;
    line->Select();
    ASSERT_EQ(line->Handles.size(), 5u);
    // Corner grip 2 stands at (max x, min y) = (10, 0), seen from the centre at 0 degrees.
    TModPoint* corner = line->Handles[1];
    EXPECT_EQ(corner->Kind, gkRotateCorner);
    ExpectPoint(DoublePoint(corner->X, corner->Y), 10, 0);
    const double a = c.Degrees * std::numbers::pi / 180;
    TToolDriver tool(drawing);
    tool.DragGrip(corner, 5 + 5 * std::cos(a), 5 * std::sin(a));
    const double w = c.WantDegrees * std::numbers::pi / 180;
    // The end points turned about (5, 0) by the snapped angle.
    ExpectPoint(line->GetPoint(1), 5 - 5 * std::cos(w), -5 * std::sin(w), 1e-9);
    ExpectPoint(line->GetPoint(2), 5 + 5 * std::cos(w), 5 * std::sin(w), 1e-9);
    ASSERT_NE(tool.LastEditTrace, nullptr);
    ExpectPoint(tool.LastEditTrace->GetPoint(2), 5 + 5 * std::cos(w), 5 * std::sin(w), 1e-9);
  }
}

TEST_F(LineTest, RotateGripsAndTheCentreGrip)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 4));
  line->SetRotationCenter(DoublePoint(5, 2));
  line->RotateMode = 1;
  line->Select();
  ASSERT_EQ(line->Handles.size(), 5u);
  const TDoublePoint corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(line->Handles[i]->Kind, gkRotateCorner);
    EXPECT_EQ(line->Handles[i]->Index, i + 1);
    EXPECT_EQ(line->Handles[i]->Color, clGreen);
    EXPECT_EQ(line->Handles[i]->Shape, 1);
    ExpectPoint(DoublePoint(line->Handles[i]->X, line->Handles[i]->Y), corners[i].X, corners[i].Y);
  }
  TModPoint* centre = line->Handles[4];
  EXPECT_EQ(centre->Kind, gkRotateCentre);
  EXPECT_EQ(centre->Index, 5);
  EXPECT_EQ(centre->Color, clRed);
  EXPECT_EQ(centre->Shape, 5);
  ExpectPoint(DoublePoint(centre->X, centre->Y), 5, 2);

  // Dragging the centre moves only the centre.
  TToolDriver tool(Drawing);
  tool.DragGrip(centre, 0, 0);
  ExpectPoint(line->RotationCenter(), 0, 0);
  ExpectPoint(line->GetPoint(1), 0, 0);
  ExpectPoint(line->GetPoint(2), 10, 4);
}

TEST(RotateSnap, SnapsOnlyWithinFiveDegrees)
{
  const double deg = std::numbers::pi / 180;
  EXPECT_DOUBLE_EQ(SnapRotateAngle(88 * deg), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(SnapRotateAngle(94 * deg), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(SnapRotateAngle(84 * deg), 84 * deg);
  EXPECT_DOUBLE_EQ(SnapRotateAngle(-268 * deg), -3 * std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(SnapRotateAngle(357 * deg), 2 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(SnapRotateAngle(-4 * deg), 0);
}

// ---------------------------------------------------------------------------
// Joins
// ---------------------------------------------------------------------------

TEST_F(LineTest, EndsDroppedWithShiftCtrlJoinTheFigureUnderThem)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* a = AddBox(-10, -5, -4, 5); // right side at x = -4
  TTestBox* b = AddBox(20, -5, 30, 5);  // left side at x = 20
  line->Select();
  TToolDriver tool(Drawing);

  tool.DragGrip(line->Handles[1], 20, 1, ssLeft | ssShift | ssCtrl);
  EXPECT_EQ(line->EndJoin, b);
  EXPECT_EQ(CountIn(b->Joins, line), 1);
  line->RebuildHandles();
  // Without Ctrl no join is made.
  tool.DragGrip(line->Handles[0], -4, 0, ssLeft | ssShift);
  EXPECT_EQ(line->StartJoin, nullptr);
  line->RebuildHandles();
  tool.DragGrip(line->Handles[0], -4, 0, ssLeft | ssShift | ssCtrl);
  EXPECT_EQ(line->StartJoin, a);
  EXPECT_EQ(CountIn(a->Joins, line), 1);

  // Moving either joined figure moves only its end.
  b->Move(3, 2);
  ExpectPoint(line->GetPoint(1), -4, 0);
  ExpectPoint(line->GetPoint(2), 23, 3);
  a->Move(-1, -1);
  ExpectPoint(line->GetPoint(1), -5, -1);
  ExpectPoint(line->GetPoint(2), 23, 3);
  // Held at both ends, the line ignores its own move.
  line->Move(100, 100);
  ExpectPoint(line->GetPoint(1), -5, -1);
  ExpectPoint(line->GetPoint(2), 23, 3);
}

TEST_F(LineTest, JoinBookkeeping)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* a = AddBox(-2, -2, 0, 2);
  TTestBox* b = AddBox(10, -2, 12, 2);

  line->SetStartJoin(nullptr); // unjoined: nothing happens
  EXPECT_EQ(line->StartJoin, nullptr);

  line->SetStartJoin(a);
  line->SetStartJoin(a); // the same target again changes nothing
  EXPECT_EQ(CountIn(a->Joins, line), 1);

  // Re-joining from A to B leaves A's list; moving A then leaves the line alone.
  line->SetStartJoin(b);
  EXPECT_EQ(CountIn(a->Joins, line), 0);
  EXPECT_EQ(CountIn(b->Joins, line), 1);
  a->Move(5, 5);
  ExpectPoint(line->GetPoint(1), 0, 0);

  line->SetEndJoin(b);
  EXPECT_EQ(CountIn(b->Joins, line), 2);
  line->ClearJoins();
  EXPECT_EQ(line->StartJoin, nullptr);
  EXPECT_EQ(line->EndJoin, nullptr);
  EXPECT_TRUE(b->Joins.empty());
}

TEST_F(LineTest, JoinedAtBothEndsToOneFigureMovesEachEndOnce)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* box = AddBox(-1, -1, 11, 1);
  line->SetStartJoin(box);
  line->SetEndJoin(box);
  ASSERT_EQ(CountIn(box->Joins, line), 2);

  box->Move(3, 4);
  ExpectPoint(line->GetPoint(1), 3, 4);
  ExpectPoint(line->GetPoint(2), 13, 4);
  box->Move(-1, 2);
  ExpectPoint(line->GetPoint(1), 2, 6);
  ExpectPoint(line->GetPoint(2), 12, 6);
  // Moving with a selection does not change it: both ends are held.
  line->MovingWithSelection = 1;
  box->Move(1, 0);
  ExpectPoint(line->GetPoint(1), 3, 6);
  ExpectPoint(line->GetPoint(2), 13, 6);
}

TEST_F(LineTest, MovingWithSelectionLeavesASingleJoinToTheLinesOwnMove)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* box = AddBox(-2, -2, 0, 2);
  line->SetStartJoin(box);
  // The drawing flags the selected line before the selection moves; the
  // box's move leaves it, its own move carries it whole and clears the flag.
  line->MovingWithSelection = 1;
  box->Move(5, 0);
  ExpectPoint(line->GetPoint(1), 0, 0);
  line->Move(5, 0);
  EXPECT_EQ(line->MovingWithSelection, 0);
  ExpectPoint(line->GetPoint(1), 5, 0);
  ExpectPoint(line->GetPoint(2), 15, 0);
  // Moved alone later, the box drags the start again.
  box->Move(1, 1);
  ExpectPoint(line->GetPoint(1), 6, 1);
}

TEST_F(LineTest, DestroyingEitherPartyUnlinksTheJoin)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* box = AddBox(-2, -2, 0, 2);
  line->SetStartJoin(box);
  line->SetEndJoin(box);
  Drawing.DeleteFigure(line);
  EXPECT_TRUE(box->Joins.empty());

  TLine* other = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  other->SetStartJoin(box);
  Drawing.DeleteFigure(box);
  EXPECT_EQ(other->StartJoin, nullptr);
  other->Move(1, 0); // nothing dangling
  ExpectPoint(other->GetPoint(1), 1, 0);
}

TEST_F(LineTest, LinesJoinedToAMovingLineFollowIt)
{
  TLine* first = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TLine* second = AddLine(DoublePoint(10, 0), DoublePoint(10, 10));
  second->SetStartJoin(first);
  first->Move(2, 1);
  ExpectPoint(first->GetPoint(2), 12, 1);
  ExpectPoint(second->GetPoint(1), 12, 1);
  ExpectPoint(second->GetPoint(2), 10, 10);
  // Only the current point followed; the base point keeps the rotation's start.
  ExpectPoint(second->GetBasePoint(1), 10, 0);
}

TEST_F(LineTest, UndoOfAGripDragKeepsTheJoins)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* box = AddBox(-2, -2, 0, 2);
  line->SetStartJoin(box);
  line->Select();
  Drawing.PushModifyUndo(line);
  TToolDriver tool(Drawing);
  tool.DragGrip(line->Handles[1], 20, 5);
  ExpectPoint(line->GetPoint(2), 20, 5);
  Drawing.Undo();
  ExpectPoint(line->GetPoint(2), 10, 0);
  EXPECT_EQ(line->StartJoin, box);
  EXPECT_EQ(CountIn(box->Joins, line), 1);
  box->Move(0, 1);
  ExpectPoint(line->GetPoint(1), 0, 1);
}

TEST_F(LineTest, StoredAndReadBackWithItsJoins)
{
  TLine* line = AddLine(DoublePoint(0, 0), DoublePoint(10, 0));
  TTestBox* a = AddBox(-2, -2, 0, 2);
  TTestBox* b = AddBox(10, -2, 12, 2);
  line->SetStartJoin(a);
  line->SetEndJoin(b);

  // What a drawing file keeps: the records and the joins by figure names.
  const QByteArray recLine = RecordOf(*line), recA = RecordOf(*a), recB = RecordOf(*b);
  const QString startName = line->StartJoin->Name, endName = line->EndJoin->Name;

  TVectrune other;
  auto l2 = ReadRecord(recLine, &other);
  auto a2 = ReadRecord(recA, &other);
  auto b2 = ReadRecord(recB, &other);
  ASSERT_TRUE(l2 && a2 && b2);
  auto* line2 = static_cast<TLine*>(other.AddFigure(std::move(l2)));
  TFigure* a2p = other.AddFigure(std::move(a2));
  TFigure* b2p = other.AddFigure(std::move(b2));
  EXPECT_EQ(line2->StartJoin, nullptr); // joins are not in the line's record
  for (int i = 0; i < other.FigureCount(); ++i) {
    TFigure* f = other.GetFigure(i);
    if (f->Name == startName)
      line2->SetStartJoin(f);
    if (f->Name == endName)
      line2->SetEndJoin(f);
  }
  EXPECT_EQ(line2->StartJoin, a2p);
  EXPECT_EQ(line2->EndJoin, b2p);
  b2p->Move(0, 3);
  ExpectPoint(line2->GetPoint(1), 0, 0);
  ExpectPoint(line2->GetPoint(2), 10, 3);
}

// ---------------------------------------------------------------------------
// Hit test, snapping, drawing
// ---------------------------------------------------------------------------

TEST_F(LineTest, HitTestAndPerpendicularSnapWithoutADrawing)
{
  TLine line(1, 0, 0, 100, 0, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  // Within pen width 1 + 2 of the line and inside its box grown by 2.
  EXPECT_TRUE(line.HitTest(50, 1.9));
  EXPECT_FALSE(line.HitTest(50, 2.5));
  EXPECT_FALSE(line.HitTest(104, 0));

  // Zoom 2: 18 pixels reach 9 units from the line, 12 pixels 6 units round a vertex.
  double x = 40, y = 8.9;
  EXPECT_TRUE(line.SnapToVertex(x, y, 2));
  EXPECT_DOUBLE_EQ(x, 40);
  EXPECT_DOUBLE_EQ(y, 0);
  x = 40, y = 9.1;
  EXPECT_FALSE(line.SnapToVertex(x, y, 2));
  x = 105, y = 1; // beyond the end: the vertex snap reaches it
  EXPECT_TRUE(line.SnapToVertex(x, y, 2));
  EXPECT_DOUBLE_EQ(x, 100);
  x = 110, y = 1; // beyond the end and too far from the vertex
  EXPECT_FALSE(line.SnapToVertex(x, y, 2));
}

TEST_F(LineTest, ClosedOnlyWithFilledHeads)
{
  TLine line(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  for (int rs = 0; rs <= rsLeftCircle; ++rs) {
    line.RowStyle = rs;
    EXPECT_EQ(line.IsClosed(), rs >= 1 && rs <= 3) << rs;
  }
  QString name;
  line.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Line"));
  EXPECT_DOUBLE_EQ(TLine(1, 0, 0, 3, 4, 0, 0, 0, nullptr, 1, nullptr).GetLength(), 5);
}

/// An engine on a white image with identity conversions.
struct ImageBench {
  QImage Image{120, 80, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  int CountNonWhite() const
  {
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        n += Image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  }
};

TEST_F(LineTest, TraceDrawnTwiceLeavesTheImageAsItWas)
{
  ImageBench bench;
  // Something under the trace that the XOR must restore.
  TLine under(3, 10, 40, 110, 40, psSolid, clBlue, rsNone, nullptr, 1, nullptr);
  under.Draw(bench.Engine, false);
  bench.Canvas.reset(); // flush the painter
  bench.Canvas = std::make_unique<TPainterCanvas>(&bench.Image);
  bench.Engine.SetCanvas(bench.Canvas.get());
  const QImage before = bench.Image.copy();

  auto trace = StartShapeTool(TLine::StaticClass(), 10, 10);
  ASSERT_NE(trace, nullptr);
  trace->SetPoint(2, DoublePoint(100, 70));
  trace->Draw(bench.Engine, false);
  bench.Canvas.reset();
  EXPECT_NE(bench.Image, before); // the trace is visible
  bench.Canvas = std::make_unique<TPainterCanvas>(&bench.Image);
  bench.Engine.SetCanvas(bench.Canvas.get());
  trace->Draw(bench.Engine, false);
  bench.Canvas.reset();
  // Every pixel of the trace's area, crossing the line below, is back.
  for (int y = 5; y <= 75; ++y)
    for (int x = 5; x <= 105; ++x)
      ASSERT_EQ(bench.Image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST_F(LineTest, ToolTraceStepsEraseWhatTheyDraw)
{
  ImageBench bench;
  const QImage before = bench.Image.copy();
  TToolDriver tool(Drawing);
  tool.TraceEngine = &bench.Engine;
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TLine")));
  tool.Click(10, 10);
  tool.MoveTo(60, 30);
  tool.MoveTo(90, 70);
  ASSERT_NE(tool.Click(100, 20), nullptr);
  bench.Canvas.reset();
  EXPECT_EQ(bench.Image, before);
}

TEST_F(LineTest, DrawStrokesTheSegmentAndJoinMarkers)
{
  ImageBench bench;
  TLine line(1, 10, 20, 100, 20, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  line.Draw(bench.Engine, false);
  TTestBox box(TTestBox::StaticClass(), nullptr, 1, nullptr);
  line.SetEndJoin(&box);
  line.DrawExtras(bench.Engine);
  bench.Canvas.reset();
  EXPECT_EQ(bench.Image.pixel(50, 20), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(50, 25), qRgb(255, 255, 255));
  // A red plus at the joined end, none at the start.
  EXPECT_EQ(bench.Image.pixel(100, 18), qRgb(255, 0, 0));
  EXPECT_NE(bench.Image.pixel(10, 18), qRgb(255, 0, 0));
  line.ClearJoins();
}

} // namespace

TEST(LineShape, AddsOneLineObjectRelativeToTheOrigin)
{
  TLine line(1, 3, 4, 13, -6, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  TVector shape;
  line.AddToVectorShape(DoublePoint(1, 2), &shape);
  ASSERT_EQ(shape.Objects.size(), 1u);
  const TVectorObject& o = *shape.Objects[0];
  EXPECT_EQ(o.Kind, vokLine);
  ASSERT_EQ(o.Count(), 2);
  EXPECT_EQ(o.Points[0], DoublePoint(2, 2));
  EXPECT_EQ(o.Points[1], DoublePoint(12, -8));
  line.AddToVectorShape(DoublePoint(0, 0), nullptr);  // no shape: nothing happens
}

TEST_F(LineTest, ACanvasThatWatchesItsCallsSeesTheLinesPathThenItsPenThenTheStroke)
{
  // A plain painter canvas takes a line's two points without its path; a
  // canvas that watches its calls (a recording, a metafile) sees the path
  // made, the pen set and the path stroked, in that order.
  TRecordingCanvas canvas;
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  AddLine({10, 10}, {60, 40})->Draw(engine, false);
  const std::vector<QString>& calls = canvas.Calls();
  auto from = [&calls](const char* Name, size_t Start) {
    for (size_t i = Start; i < calls.size(); ++i)
      if (calls[i].section(QLatin1Char(' '), 0, 0) == QLatin1String(Name))
        return i;
    return calls.size();
  };
  const size_t begin = from("BeginPath", 0), move = from("MoveTo", begin), line = from("LineTo", move),
               end = from("EndPath", line), pen = from("SetPen", end), stroke = from("StrokePath", pen);
  EXPECT_LT(stroke, calls.size());
  EXPECT_EQ(from("StrokePath", 0), stroke);
}

namespace {

/// A painter canvas that does not take a line's points (canvas_line::Takes
/// asks for the painter canvas itself): lines drawn on it go through their paths.
class TPathOnlyCanvas : public TPainterCanvas {
public:
  using TPainterCanvas::TPainterCanvas;
};

} // namespace

TEST(LineDrawing, LinesHandedToThePainterLeaveThePenTheirPathsLeave)
{
  // A line or an open polyline on a plain painter canvas hands its points
  // over instead of its path. Whatever the pen the engine had and whether
  // its style was locked, the engine and the canvas are left with the pen,
  // style, width, colour and lock the path's drawing leaves (the next figure
  // draws from there), and the pixels are the path's.
  struct Case {
    const char* Name;
    bool Polyline;
    int32_t Width;
    int32_t Style;
    uint8_t Mode;
    bool Grayed;
    bool LockedBefore;
  };
  const Case cases[] = {
      {"line", false, 1, psSolid, 1, false, false},
      {"wide line", false, 3, psSolid, 1, false, false},
      {"dashed line", false, 1, psDash, 1, false, false},
      {"line of width 0, unset style", false, 0, -1, 1, false, false},
      {"line of a style out of range", false, 2, 9, 1, false, false},
      {"grayed dotted line", false, 1, psDot, 1, true, false},
      {"xor line", false, 1, psSolid, 0, false, false},
      {"line under a locked style", false, 1, psSolid, 1, false, true},
      {"wide line under a locked style", false, 4, psDashDot, 1, false, true},
      {"polyline", true, 1, psSolid, 1, false, false},
      {"wide dashed polyline", true, 3, psDash, 1, false, false},
      {"grayed polyline of width 0", true, 0, psDashDotDot, 1, true, false},
      {"xor polyline", true, 2, psSolid, 0, false, false},
      {"polyline under a locked style", true, 1, psDot, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TLine> figure;
    if (c.Polyline)
      figure = std::make_unique<TPolyline>(TDoublePointArr{{5, 5}, {60, 12}, {30, 50}, {70, 66}}, c.Width, c.Style,
                                           clNavy, bsClear, clWhite, rsNone, false, nullptr, c.Mode, nullptr);
    else
      figure = std::make_unique<TLine>(c.Width, 5, 60, 70, 8, c.Style, clNavy, rsNone, nullptr, c.Mode, nullptr);
    QImage handedImage(80, 72, QImage::Format_RGB32), pathImage(80, 72, QImage::Format_RGB32);
    handedImage.fill(Qt::white);
    pathImage.fill(Qt::white);
    TPainterCanvas handedCanvas(&handedImage);
    TPathOnlyCanvas pathCanvas(&pathImage);
    TVRDrawEngine handed, path;
    handed.SetCanvas(&handedCanvas);
    path.SetCanvas(&pathCanvas);
    for (TVRDrawEngine* e : {&handed, &path}) {
      // The pen the last figure left, a style locked by a caller.
      e->SetPen(5, psDashDotDot, clMaroon);
      if (c.LockedBefore)
        e->LockPenStyle(psDashDot);
    }
    ASSERT_TRUE(canvas_line::Takes(handedCanvas));
    ASSERT_FALSE(canvas_line::Takes(pathCanvas));
    figure->Draw(handed, c.Grayed);
    figure->Draw(path, c.Grayed);
    EXPECT_EQ(handed.GetPenHandle(), path.GetPenHandle());
    EXPECT_EQ(handed.IsPenStyleLocked(), path.IsPenStyleLocked());
    EXPECT_EQ(handedCanvas.GetPen(), pathCanvas.GetPen());
    // The engine's own width, style and colour, as the next pen takes them.
    for (TVRDrawEngine* e : {&handed, &path})
      e->SetPen(0, -1, clNone);
    EXPECT_EQ(handed.GetPenHandle(), path.GetPenHandle());
    EXPECT_EQ(handedCanvas.GetPen(), pathCanvas.GetPen());
    int differing = 0;
    for (int y = 0; y < handedImage.height(); ++y)
      for (int x = 0; x < handedImage.width(); ++x)
        differing += handedImage.pixel(x, y) != pathImage.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}
