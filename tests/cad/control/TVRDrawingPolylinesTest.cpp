// The drawing's polyline commands, polyline insertion and the line-end joins
// of polylines, each command undone and redone exactly (every figure record
// compared byte for byte).

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TPolyline.h"

namespace {

class TVRDrawingPolylinesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TLine::StaticClass());
    RegisterFigureClass(TPolyline::StaticClass());
  }
  // Puts the polyline straight into the drawing, past the insertion commands, with a thin solid
  // pen, no fill and no arrows. The drawing owns the result.
  TPolyline* AddTestPolyline(const TDoublePointArr& P, bool Closed = false)
  {
    auto pl = std::make_unique<TPolyline>(P, 1, psSolid, clBlack, bsClear, clNone, rsNone, Closed, D->GetLayer(0), 1,
                                          D.get());
    return static_cast<TPolyline*>(D->AddFigure(std::move(pl)));
  }
  static TDoublePointArr Pts(std::initializer_list<std::pair<double, double>> L)
  {
    TDoublePointArr a;
    for (auto [x, y] : L)
      a.push_back(DoublePoint(x, y));
    return a;
  }
  /// Runs Command and checks that one Undo gives the drawing back exactly
  /// and one Redo gives the changed drawing back exactly.
  void ExpectUndoable(const std::function<void()>& Command)
  {
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    // Clears the update flag, so that finding it at 1 below shows that Command itself set it.
    D->NotifyUpdate(0);
    Command();
    const TDrawingSnapshot after = Snapshot(*D);
    // Without a real change the undo and redo comparisons would pass without proving anything.
    EXPECT_NE(after, before);
    EXPECT_EQ(D->UpdateFlag(), 1);
    // Leaves the helper when the count is wrong, because Undo would then take back some other step
    // or none.
    ASSERT_EQ(D->UndoListCount(), steps + 1);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), after);
  }
};

TEST_F(TVRDrawingPolylinesTest, ClassCommandsChangeOnlySelectedPolylinesAndAreUndoable)
{
  struct Case {
    const char* Name;
    void (TVRDrawing::*Command)();
    // Opening needs a closed polyline to start from; on an open one the command would change
    // nothing and ExpectUndoable would fail.
    bool StartClosed;
  } cases[] = {
      {"close", &TVRDrawing::CloseSelectedPolylines, false},
      {"open", &TVRDrawing::OpenSelectedPolylines, true},
      {"curve", &TVRDrawing::CurveSelectedPolylines, false},
      {"straighten", &TVRDrawing::StraightenSelectedPolylines, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The test framework has already called SetUp once and calls TearDown at the end, so tearing
    // down first keeps the calls paired.
    TearDown(); // a fresh drawing for every case
    SetUp();
    TPolyline* a = AddTestPolyline(Pts({{0, 0}, {40, 0}, {40, 40}}), c.StartClosed);
    TPolyline* b = AddTestPolyline(Pts({{100, 0}, {140, 0}, {140, 40}}), c.StartClosed);
    TLine* line = AddTestLine(0, 100, 50, 100);
    // New polylines have straight segments, so this one is curved first to give the command
    // something to straighten.
    if (c.Command == &TVRDrawing::StraightenSelectedPolylines)
      a->CurveAll();
    const QByteArray untouched = RecordBytes(b);
    // The selected line must not add a step of its own, and b, which is not selected, must keep
    // its record byte for byte.
    SelectOnly({a, line});
    ExpectUndoable([&] { (D.get()->*c.Command)(); });
    EXPECT_EQ(RecordBytes(b), untouched);
  }
}

TEST_F(TVRDrawingPolylinesTest, CommandsSetTheirEffect)
{
  TPolyline* a = AddTestPolyline(Pts({{0, 0}, {40, 0}, {40, 40}}));
  SelectOnly({a});
  D->CloseSelectedPolylines();
  EXPECT_EQ(a->Closed, 1);
  EXPECT_TRUE(D->GetCommonPolylineClosed());
  D->CurveSelectedPolylines();
  // Three vertices make three segments once the polyline is closed: the third runs from (40, 40)
  // back to (0, 0).
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(a->GetSegmentKind(i), skCurve);
  D->StraightenSelectedPolylines();
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(a->GetSegmentKind(i), skLine);
  D->OpenSelectedPolylines();
  EXPECT_EQ(a->Closed, 0);
  EXPECT_FALSE(D->DefaultPLineClosed); // the default is untouched while a polyline is selected
  D->CloseSelectedPolylines();
  EXPECT_FALSE(D->DefaultPLineClosed);
}

TEST_F(TVRDrawingPolylinesTest, WithoutASelectedPolylineCloseAndOpenSetTheDefault)
{
  TLine* line = AddTestLine(0, 0, 10, 0);
  SelectOnly({line});
  const int32_t steps = D->UndoListCount();
  const TDrawingSnapshot before = Snapshot(*D);
  D->NotifyUpdate(0);
  D->CloseSelectedPolylines();
  EXPECT_TRUE(D->DefaultPLineClosed);
  // With no polyline selected the getter answers with the default, which the command has just set.
  EXPECT_TRUE(D->GetCommonPolylineClosed());
  D->OpenSelectedPolylines();
  EXPECT_FALSE(D->DefaultPLineClosed);
  D->SetDefaultPLineClosed(true);
  EXPECT_TRUE(D->DefaultPLineClosed);
  // Curving has no default to fall back on, so without a polyline it does nothing. Neither it nor
  // the changes of the default record a step or set the update flag.
  D->CurveSelectedPolylines();
  EXPECT_EQ(D->UndoListCount(), steps);
  EXPECT_EQ(D->UpdateFlag(), 0);
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingPolylinesTest, CommonClosedStateOfTheSelectedPolylines)
{
  TPolyline* open = AddTestPolyline(Pts({{0, 0}, {10, 0}}));
  TPolyline* closed = AddTestPolyline(Pts({{0, 10}, {10, 10}, {10, 20}}), true);
  // The default is set opposite to the state of the open polyline, so the answer false can only
  // come from the figure. The closed one is then checked while the default still agrees with it.
  D->DefaultPLineClosed = true;
  SelectOnly({open});
  EXPECT_FALSE(D->GetCommonPolylineClosed());
  SelectOnly({closed});
  EXPECT_TRUE(D->GetCommonPolylineClosed());
  D->DefaultPLineClosed = false;
  SelectOnly({open, closed}); // they differ: the default
  EXPECT_FALSE(D->GetCommonPolylineClosed());
}

TEST_F(TVRDrawingPolylinesTest, AddPolylineAndPolygon)
{
  std::vector<TInsertReason> reasons;
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { reasons.push_back(r); };
  D->NotifyUpdate(0);
  // Fewer than two points make no polyline: the call returns 0, adds no figure, reports no
  // insertion and leaves the update flag at 0.
  EXPECT_EQ(D->AddPolyline(0, Pts({{1, 1}}), 1, psSolid, clBlack, rsNone, bsClear, clNone, false, true), 0);
  EXPECT_EQ(D->AddPolyline(0, {}, 1, psSolid, clBlack, rsNone, bsClear, clNone, false, true), 0);
  EXPECT_EQ(D->FigureCount(), 0);
  EXPECT_TRUE(reasons.empty());
  EXPECT_EQ(D->UpdateFlag(), 0);

  // Layer 7 does not exist here, so the figure lands on layer 0. Its two points give one segment.
  const int32_t id =
      D->AddPolyline(7, Pts({{1, 1}, {5, 1}}), 2, psDash, clRed, rsRightSolid, bsSolid, clBlue, false, true);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* pl = dynamic_cast<TPolyline*>(D->GetFigure(0));
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->Identity, id);
  EXPECT_EQ(pl->PointCount, 2);
  EXPECT_EQ(pl->SegmentsInUse(), 1);
  EXPECT_EQ(pl->Layer, D->GetLayer(0));
  EXPECT_EQ(pl->PenWidth, 2);
  EXPECT_EQ(pl->PenStyle, psDash);
  EXPECT_EQ(pl->PenColor, clRed);
  EXPECT_EQ(pl->RowStyle, rsRightSolid);
  EXPECT_EQ(pl->BrushStyle, bsSolid);
  EXPECT_EQ(pl->BrushColor, clBlue);
  EXPECT_EQ(pl->Selected(), 1);
  EXPECT_EQ(reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->UndoListCount(), 0); // insertions other than AddLine record no undo step

  // A polygon takes no arrows from the drawing's default row style, since a closed outline has no
  // free ends.
  D->DefaultRowStyle = rsBothSolid;
  D->AddPolygon(0, Pts({{0, 0}, {10, 0}, {10, 10}}), 1, psSolid, clBlack, bsSolid, clRed, false);
  auto* pg = dynamic_cast<TPolyline*>(D->GetFigure(1));
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->Closed, 1);
  EXPECT_EQ(pg->RowStyle, rsNone);
  EXPECT_EQ(pg->Selected(), 0);
}

TEST_F(TVRDrawingPolylinesTest, JoinLineEndOfAPolylineUsesItsLastVertex)
{
  // Clear boxes are hit on their sides: each end lies on one.
  TEditTestBox* box = AddTestBox(-5, 0, 5, 10);
  TEditTestBox* far = AddTestBox(45, 50, 55, 60);
  // The start (0, 0) lies on the side y = 0 of the first box, and the end (50, 50) on the side y =
  // 50 of the second. The vertex (30, 0) touches neither.
  TPolyline* pl = AddTestPolyline(Pts({{0, 0}, {30, 0}, {50, 50}}));
  D->JoinLineEnd(pl, 2, DoublePoint(30, 0)); // an inner vertex joins nothing
  EXPECT_EQ(pl->StartJoin, nullptr);
  EXPECT_EQ(pl->EndJoin, nullptr);
  D->JoinLineEnd(pl, 3, DoublePoint(50, 50));
  EXPECT_EQ(pl->EndJoin, far);
  D->JoinLineEnd(pl, 1, DoublePoint(0, 0));
  EXPECT_EQ(pl->StartJoin, box);
  // Moving a joined figure moves the polyline's end with it.
  far->Move(0, 10);
  // The last vertex follows its box from y = 50 to 60, while the inner vertex stays at 0.
  EXPECT_DOUBLE_EQ(pl->GetPoint(3).Y, 60);
  EXPECT_DOUBLE_EQ(pl->GetPoint(2).Y, 0);
}

TEST_F(TVRDrawingPolylinesTest, JoinAndClearSelectedLineEnds)
{
  TEditTestBox* a = AddTestBox(-5, 0, 5, 10);
  TEditTestBox* b = AddTestBox(95, 0, 105, 10);
  TPolyline* pl = AddTestPolyline(Pts({{0, 0}, {50, 20}, {100, 0}}));
  SelectOnly({pl});
  // Looks for a figure at both ends in one go: (0, 0) lies on a side of a, (100, 0) on a side of
  // b.
  D->JoinSelectedLineEnds();
  EXPECT_EQ(pl->StartJoin, a);
  EXPECT_EQ(pl->EndJoin, b);
  EXPECT_TRUE(D->GetCommonLineJoined());
  D->ClearSelectedJoins();
  EXPECT_EQ(pl->StartJoin, nullptr);
  EXPECT_EQ(pl->EndJoin, nullptr);
  // A join is kept on both sides, in the polyline and in the box's list, so clearing has to remove
  // it from both.
  EXPECT_TRUE(a->Joins.empty());
  EXPECT_TRUE(b->Joins.empty());
}

TEST_F(TVRDrawingPolylinesTest, PolylinesSurviveDeleteUndoAndRedo)
{
  TPolyline* pl = AddTestPolyline(Pts({{0, 0}, {40, 0}, {40, 40}}), true);
  // Segment 1 stays a line, so the record that undo must restore holds three different segment
  // kinds and the closed state.
  pl->SetSegmentKind(2, skArc);
  pl->SetSegmentKind(3, skCurve);
  SelectOnly({pl});
  const TDrawingSnapshot before = Snapshot(*D);
  D->DeleteSelection();
  EXPECT_EQ(D->FigureCount(), 0);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
  D->Redo();
  EXPECT_EQ(D->FigureCount(), 0);
}

} // namespace
