// Insertion of ellipses and circles by host code.

#include <cmath>

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"

namespace {

// These tests insert ellipses and circles through the drawing's own calls and check the figure,
// layer, selection, notification and undo list that result. Every test starts from the fresh
// drawing D that TDrawingTest builds, with the two figure classes registered on top. A test
// inserts through D, fetches the figure back by list position, and casts it to prove its class.
// Where undo matters, it compares snapshots of the figure records taken before and after.
class TVRDrawingShapesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TEllipse::StaticClass());
    RegisterFigureClass(TCircle::StaticClass());
  }
};

TEST_F(TVRDrawingShapesTest, AddEllipsePutsAnEllipseOnTopWithoutAnUndoStep)
{
  TLine* first = AddTestLine(0, 0, 1, 1);
  std::vector<TInsertReason> reasons;
  // Set only after the line is in, so the list collects the ellipse's reason alone.
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { reasons.push_back(r); };
  // Starts from a cleared update flag, so the 1 expected below has to come from AddEllipse.
  D->NotifyUpdate(0);
  const int32_t id = D->AddEllipse(0, 2, 10, 20, 8, 4, M_PI / 2, psDash, clRed, bsSolid, clBlue, true);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* e = dynamic_cast<TEllipse*>(D->GetFigure(1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{first, e}));
  EXPECT_EQ(e->Identity, id);
  EXPECT_NE(id, 0);
  EXPECT_EQ(e->Drawing, D.get());
  EXPECT_EQ(e->Layer, D->GetLayer(0));
  EXPECT_EQ(e->Mode, 1);
  EXPECT_EQ(e->PenWidth, 2);
  EXPECT_EQ(e->PenStyle, psDash);
  EXPECT_EQ(e->PenColor, clRed);
  EXPECT_EQ(e->BrushStyle, bsSolid);
  EXPECT_EQ(e->BrushColor, clBlue);
  EXPECT_EQ(e->RadiusX, 8);
  EXPECT_EQ(e->RadiusY, 4);
  // The angle must come back exactly as given, so there is no tolerance here; the axis point is
  // computed from it and gets one.
  EXPECT_EQ(e->ShapeAngle, M_PI / 2);
  // The axis point: (18, 20) turned a quarter about (10, 20).
  EXPECT_NEAR(e->GetPoint(2).X, 10, 1e-9);
  EXPECT_NEAR(e->GetPoint(2).Y, 28, 1e-9);
  EXPECT_EQ(e->Selected(), 1);
  EXPECT_EQ(e->Handles.size(), 4u);
  EXPECT_EQ(reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->UndoListCount(), 0);

  // With no step recorded, Undo leaves the drawing exactly as it is.
  const TDrawingSnapshot before = Snapshot(*D);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingShapesTest, AddCirclePutsACircleOnTopWithoutAnUndoStep)
{
  std::vector<TInsertReason> reasons;
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { reasons.push_back(r); };
  const int32_t id = D->AddCircle(0, 3, -5, 6, 12.5, psDot, clGreen, bsClear, clNone, false);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* c = dynamic_cast<TCircle*>(D->GetFigure(0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName(), QStringLiteral("TCircle"));
  EXPECT_EQ(c->Identity, id);
  EXPECT_EQ(c->Radius, 12.5);
  EXPECT_EQ(c->GetPoint(1).X, -5);
  EXPECT_EQ(c->GetPoint(1).Y, 6);
  EXPECT_EQ(c->PenWidth, 3);
  EXPECT_EQ(c->PenStyle, psDot);
  EXPECT_EQ(c->PenColor, clGreen);
  EXPECT_EQ(c->BrushStyle, bsClear);
  EXPECT_EQ(c->BrushColor, clNone);
  EXPECT_EQ(c->Selected(), 0);
  EXPECT_EQ(D->SelectedCount(), 0);
  EXPECT_EQ(reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingShapesTest, InvalidLayerIndexMeansTheBaseLayer)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  // With L1 added the valid indexes are 0 and 1, so 2 is the first one past the end, 5 lies well
  // beyond it and -1 lies before the start.
  for (int32_t index : {5, -1, 2}) {
    SCOPED_TRACE(index);
    D->AddEllipse(index, 1, 0, 0, 2, 1, 0, psSolid, clBlack, bsClear, clNone, false);
    EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(0));
    D->AddCircle(index, 1, 0, 0, 2, psSolid, clBlack, bsClear, clNone, false);
    EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(0));
  }
  // The counter-check: a valid index must be honoured, or falling back to the base layer every
  // time would pass the loop above.
  D->AddEllipse(l1, 1, 0, 0, 2, 1, 0, psSolid, clBlack, bsClear, clNone, false);
  EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(l1));
  D->AddCircle(l1, 1, 0, 0, 2, psSolid, clBlack, bsClear, clNone, false);
  EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(l1));
}

TEST_F(TVRDrawingShapesTest, InsertedFiguresKeepTheirRecordsThroughAnUndoneInsert)
{
  // A caller that wants undo records the insert itself; undo and redo then
  // give back the very same records.
  D->AddCircle(0, 1, 10, 10, 5, psSolid, clBlack, bsSolid, clRed, false);
  // The snapshot is called empty but holds the circle; what it lacks is the ellipse.
  const TDrawingSnapshot empty = Snapshot(*D);
  D->AddEllipse(0, 1, 30, 10, 6, 3, 0.4, psSolid, clBlack, bsClear, clNone, false);
  TFigure* e = D->GetFigure(1);
  // AddEllipse records no step, so without this call the Undo below would have nothing to take
  // back.
  D->PushInsertUndo(e, 0);
  const TDrawingSnapshot with = Snapshot(*D);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), empty);
  D->Redo();
  // A snapshot pairs each record with its figure pointer, so redo must bring back the same object
  // and not an equal copy.
  EXPECT_EQ(Snapshot(*D), with);
}

TEST_F(TVRDrawingShapesTest, ScalingTheDrawingUnevenlyTurnsInsertedCirclesIntoEllipses)
{
  D->AddCircle(0, 1, 10, 10, 5, psSolid, clBlack, bsClear, clNone, true);
  D->AddEllipse(0, 1, 30, 10, 6, 3, 0, psSolid, clBlack, bsClear, clNone, false);
  // Scaling is about the origin, x by 1 and y by 2. The circle's centre (10, 10) goes to (10, 20)
  // and its radius 5 becomes 5 by 10, which a circle cannot hold, so an ellipse takes its place in
  // the list. The second figure's RadiusY goes from 3 to 6.
  D->ScaleAllFigures(DoublePoint(0, 0), 1, 2);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* e = dynamic_cast<TEllipse*>(D->GetFigure(0));
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->RadiusX, 5, 1e-9);
  EXPECT_NEAR(e->RadiusY, 10, 1e-9);
  EXPECT_NEAR(e->GetPoint(1).Y, 20, 1e-9);
  auto* e2 = dynamic_cast<TEllipse*>(D->GetFigure(1));
  ASSERT_NE(e2, nullptr);
  EXPECT_NEAR(e2->RadiusY, 6, 1e-9);
  EXPECT_EQ(D->SelectedCount(), 0); // the freed circle left the selection
  // Painting walks the drawing once more after the replacement, when a pointer left to the freed
  // circle would do harm.
  D->PaintSurface(D->Surface());
}

} // namespace
