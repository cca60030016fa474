// Figure insertion and the default attributes of the drawing.

#include "TVRDrawingTestSupport.h"
#include "cad/foundation/TEventEngine.h"

namespace {

// Each test drives the fixture's drawing D through insertion or default-setting calls, then reads
// back the figures, undo list, update flag and the numbers held by GUI events. Tests that watch
// the update flag first clear it with NotifyUpdate(0), so a later 1 or 0 comes from the call under
// test. Selection state matters too: the same setter changes a default or the selected figures
// depending on it.
class TVRDrawingInsertTest : public TDrawingTest {
protected:
  // The found event is used without a null check, so Id must be one the drawing knows.
  int32_t Num(int32_t Id) { return D->FindGUIEvent(Id)->Numval(); }
};

TEST_F(TVRDrawingInsertTest, AddLinePutsALineOnTopWithAnInsertStep)
{
  AddTestBox(0, 0, 10, 10);
  std::vector<TInsertReason> reasons;
  // Hooked after the box is in, so the list holds the line's insertion alone.
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { reasons.push_back(r); };
  D->NotifyUpdate(0);
  const int32_t id = D->AddLine(0, 2, 1, 2, 3, 4, psDash, clRed, rsNone, true);
  ASSERT_EQ(D->FigureCount(), 2);
  TFigure* f = D->GetFigure(1);
  EXPECT_EQ(f->Identity, id);
  EXPECT_NE(id, 0);
  EXPECT_EQ(f->ClassName(), QStringLiteral("TLine"));
  EXPECT_EQ(f->Layer, D->GetLayer(0));
  EXPECT_EQ(f->PenWidth, 2);
  EXPECT_EQ(f->PenColor, clRed);
  EXPECT_EQ(f->PenStyle, psDash);
  EXPECT_DOUBLE_EQ(f->GetPoint(2).Y, 4.0);
  EXPECT_EQ(f->Selected(), 1);
  EXPECT_EQ(reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UpdateFlag(), 1);
  // The test box left no step, so this one belongs to the line.
  ASSERT_EQ(D->UndoListCount(), 1);
  EXPECT_EQ(D->GetUndoAction(0)->Kind, ukInsert);
}

TEST_F(TVRDrawingInsertTest, InvalidLayerIndexMeansTheBaseLayer)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  // With one layer added, 2 lies just past the end, 5 well past it and -1 before the start.
  for (int32_t index : {5, -1, 2}) {
    SCOPED_TRACE(index);
    D->AddLine(index, 1, 0, 0, 1, 1, psSolid, clBlack, rsNone, false);
    EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(0));
  }
  D->AddLine(l1, 1, 0, 0, 1, 1, psSolid, clBlack, rsNone, false);
  EXPECT_EQ(D->GetFigure(D->FigureCount() - 1)->Layer, D->GetLayer(l1));
}

TEST_F(TVRDrawingInsertTest, AddFigureTakesAFigureMadeElsewhere)
{
  TLine* first = AddTestLine(0, 0, 1, 1);
  auto box = std::make_unique<TEditTestBox>(nullptr, nullptr, 0, 0, 5, 5);
  TFigure* raw = box.get();
  // The box was built with no layer and no drawing, so both values checked below come from this
  // call; layer 9 does not exist and falls back to layer 0.
  const int32_t id = D->AddFigure(9, std::move(box), false);
  EXPECT_EQ(id, raw->Identity);
  EXPECT_EQ(raw->Drawing, D.get());
  EXPECT_EQ(raw->Layer, D->GetLayer(0));
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{first, raw}));
  EXPECT_EQ(raw->Selected(), 0);
  EXPECT_EQ(D->UndoListCount(), 0); // the caller records what it needs
  EXPECT_EQ(D->AddFigure(0, nullptr, true), 0);
}

TEST_F(TVRDrawingInsertTest, DefaultBrushColourAndStyleKeepEachOtherSensible)
{
  D->SetDefaultBrushStyle(bsSolid);
  D->SetDefaultBrushColor(clNone);
  EXPECT_EQ(D->DefaultBrushStyle, bsClear);
  EXPECT_EQ(Num(95), bsClear);
  // A real colour while the style is clear brings the solid style back.
  D->SetDefaultBrushColor(clRed);
  EXPECT_EQ(D->DefaultBrushStyle, bsSolid);
  EXPECT_EQ(Num(93), clRed);
  // A hatch style while the colour is none makes the colour silver.
  D->SetDefaultBrushColor(clNone);
  D->SetDefaultBrushStyle(bsCross);
  EXPECT_EQ(D->DefaultBrushColor, 0xC0C0C0);
  EXPECT_EQ(Num(93), 0xC0C0C0);
  // Clear with a colour makes the colour none.
  D->SetDefaultBrushStyle(bsClear);
  EXPECT_EQ(D->DefaultBrushColor, clNone);
}

TEST_F(TVRDrawingInsertTest, DefaultsGoToTheSelectionWhenThereIsOne)
{
  TLine* a = AddTestLine(0, 0, 1, 1);
  TEditTestBox* box = AddTestBox(0, 0, 5, 5);
  D->SetDefaultPenWidth(3);
  EXPECT_EQ(D->DefaultPenWidth, 3);
  // The event carries 2 for a width of 3, so it is not the width itself.
  EXPECT_EQ(Num(97), 2);
  SelectOnly({a, box});
  D->SetDefaultPenColor(clGreen);
  EXPECT_EQ(a->PenColor, clGreen);
  EXPECT_EQ(box->PenColor, clGreen);
  // The selection took the green, so the default stays as it was.
  EXPECT_EQ(D->DefaultPenColor, clBlack);
  // Two figures changed, yet one step covers both.
  EXPECT_EQ(D->UndoListCount(), 1);
  D->Undo();
  EXPECT_EQ(a->PenColor, clBlack);
}

TEST_F(TVRDrawingInsertTest, CommonValuesSkipFiguresWithoutOne)
{
  TLine* a = AddTestLine(0, 0, 1, 1);
  TEditTestBox* box = AddTestBox(0, 0, 5, 5);
  a->PenColor = -1; // the line has no pen colour of its own
  box->PenColor = clMaroon;
  SelectOnly({a, box});
  EXPECT_EQ(D->GetCommonPenColor(), clMaroon);
  box->PenWidth = 7;
  a->PenWidth = 2;
  // Widths 7 and 2 disagree, so the default is the answer.
  EXPECT_EQ(D->GetCommonPenWidth(), D->DefaultPenWidth);
  D->DeselectAll(0);
  EXPECT_EQ(D->GetCommonBrushColor(), D->DefaultBrushColor);
}

TEST_F(TVRDrawingInsertTest, TextHeightRatioAndRulerMode)
{
  D->NotifyUpdate(0);
  D->SetDefaultTextHeight(12.5);
  EXPECT_DOUBLE_EQ(D->DefaultTextHeight, 12.5);
  EXPECT_EQ(D->UpdateFlag(), 1);
  D->SetDefaultTextRatio(0.8);
  EXPECT_DOUBLE_EQ(D->DefaultTextRatio, 0.8);
  D->NotifyUpdate(0);
  D->SetRulerMode(rmWorld);
  EXPECT_EQ(Num(185), rmWorld);
  // The flag was cleared just before, so the ruler mode does not count as a change to the drawing.
  EXPECT_EQ(D->UpdateFlag(), 0);
}

} // namespace
