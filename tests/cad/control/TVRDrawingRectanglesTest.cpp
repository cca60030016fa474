// Insertion of rectangles and vertices by host code on a real offscreen drawing.

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TVertex.h"

namespace {

// Inserts rectangles and vertices through the drawing's own Add calls and checks where they land,
// what they carry and what they report. SetUp extends the base fixture: it registers both figure
// classes and hooks OnObjectInserted, so that Reasons collects the reason given for an insertion.
// Top reads the last figure in drawing order, which right after an insertion is the new one, and
// it needs a drawing that is not empty. The later tests set these insertions beside an undoable
// line and pass a rectangle's record through the stream factory.
class TVRDrawingRectanglesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TRectangle::StaticClass());
    RegisterFigureClass(TVertex::StaticClass());
    // The handler writes through this pointer into the fixture's vector, so it may run only while
    // the fixture is alive.
    std::vector<TInsertReason>* reasons = &Reasons;
    D->OnObjectInserted = [reasons](TObject*, TInsertReason r) { reasons->push_back(r); };
  }
  TFigure* Top() { return D->GetFigure(D->FigureCount() - 1); }

  std::vector<TInsertReason> Reasons;
};

TEST_F(TVRDrawingRectanglesTest, AddRectanglePutsARectangleOnTopWithoutAnUndoStep)
{
  TLine* below = AddTestLine(0, 0, 1, 1);
  // Clears the update flag after the line went in, so the 1 expected further down has to come from
  // AddRectangle.
  D->NotifyUpdate(0);
  const int32_t id = D->AddRectangle(0, 2, 1, 2, 11, 7, psDot, clRed, bsSolid, clBlue, true);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* r = dynamic_cast<TRectangle*>(Top());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{below, r}));
  EXPECT_NE(id, 0);
  EXPECT_EQ(r->Identity, id);
  // Corners (X1, Y1), (X2, Y1), (X2, Y2), (X1, Y2).
  const TDoublePoint want[4] = {{1, 2, 0}, {11, 2, 0}, {11, 7, 0}, {1, 7, 0}};
  // GetPoint counts from 1 while the array counts from 0: i = 2 compares point 3 with (11, 7).
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(r->GetPoint(i + 1).X, want[i].X) << i;
    EXPECT_DOUBLE_EQ(r->GetPoint(i + 1).Y, want[i].Y) << i;
  }
  EXPECT_EQ(r->PenWidth, 2);
  EXPECT_EQ(r->PenStyle, psDot);
  EXPECT_EQ(r->PenColor, clRed);
  EXPECT_EQ(r->BrushStyle, bsSolid);
  EXPECT_EQ(r->BrushColor, clBlue);
  EXPECT_EQ(r->Mode, 1);
  EXPECT_EQ(r->Drawing, D.get());
  EXPECT_EQ(r->Layer, D->GetLayer(0));
  EXPECT_EQ(r->Selected(), 1);
  EXPECT_EQ(r->Handles.size(), 8u);
  // The line added first leaves no entry, so the single irCreate belongs to the rectangle.
  EXPECT_EQ(Reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingRectanglesTest, AddVertexPutsAVertexOnTopWithoutAnUndoStep)
{
  D->NotifyUpdate(0);
  // The select flag comes second here, before the coordinates; AddRectangle takes it last.
  const int32_t id = D->AddVertex(0, true, 4.5, -3);
  ASSERT_EQ(D->FigureCount(), 1);
  TFigure* v = Top();
  EXPECT_EQ(v->ClassName(), QStringLiteral("TVertex"));
  EXPECT_EQ(v->Identity, id);
  EXPECT_DOUBLE_EQ(v->GetPoint(1).X, 4.5);
  EXPECT_DOUBLE_EQ(v->GetPoint(1).Y, -3);
  EXPECT_EQ(v->Mode, 1);
  EXPECT_EQ(v->Drawing, D.get());
  EXPECT_EQ(v->Selected(), 1);
  ASSERT_EQ(v->Handles.size(), 1u);
  EXPECT_EQ(Reasons, std::vector<TInsertReason>{irCreate});
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingRectanglesTest, LayerIndexAndSelectCases)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  struct Case {
    const char* Name;
    int32_t LayerIndex;
    bool Select;
    int32_t WantLayer;
  };
  // A layer index outside the list does not refuse the insertion, the figure goes to layer 0
  // instead. The index l1 + 1 tests the exact upper bound, 5 and -1 lie clearly outside.
  const Case cases[] = {
      {"index past the last layer", 5, false, 0},
      {"negative index", -1, true, 0},
      {"a valid layer", l1, false, l1},
      {"one past the last layer", l1 + 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    D->AddRectangle(c.LayerIndex, 1, 0, 0, 5, 5, psSolid, clBlack, bsClear, clNone, c.Select);
    TFigure* r = Top();
    EXPECT_EQ(r->Layer, D->GetLayer(c.WantLayer));
    EXPECT_EQ(r->Selected(), c.Select ? 1 : 0);
    D->AddVertex(c.LayerIndex, c.Select, 1, 1);
    TFigure* v = Top();
    EXPECT_EQ(v->Layer, D->GetLayer(c.WantLayer));
    EXPECT_EQ(v->Selected(), c.Select ? 1 : 0);
    EXPECT_EQ(v->Handles.empty(), !c.Select);
  }
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingRectanglesTest, UndoPassesOverTheInsertedFigures)
{
  // The line records its insert; the rectangle and vertex record nothing, so
  // an undo takes back the line and leaves them exactly as they were.
  D->AddLine(0, 1, 0, 0, 9, 9, psSolid, clBlack, rsNone, false);
  D->AddRectangle(0, 1, 2, 2, 6, 4, psSolid, clBlack, bsSolid, clRed, false);
  D->AddVertex(0, false, 3, 3);
  ASSERT_EQ(D->UndoListCount(), 1);
  const TDrawingSnapshot all = Snapshot(*D);
  D->Undo();
  const TDrawingSnapshot after = Snapshot(*D);
  ASSERT_EQ(after.size(), 2u);
  // The snapshot runs in drawing order: line, rectangle, vertex. With the line gone, entries 1 and
  // 2 move down to 0 and 1.
  EXPECT_EQ(after[0], all[1]);
  EXPECT_EQ(after[1], all[2]);
  D->Redo();
  // The line comes back (the redo of an insert is the drawing's own matter
  // as to where in the order); every record is as it was.
  TDrawingSnapshot redone = Snapshot(*D);
  ASSERT_EQ(redone.size(), 3u);
  for (const auto& entry : all)
    EXPECT_NE(std::find(redone.begin(), redone.end(), entry), redone.end());
}

TEST_F(TVRDrawingRectanglesTest, InsertedFiguresReadBackFromTheirRecords)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  D->AddRectangle(l1, 3, -1, -2, 4, 8, psDash, clGreen, bsCross, clYellow, false);
  TFigure* r = Top();
  const QByteArray rec = RecordBytes(r);
  TMemoryStream s(rec);
  auto back = TFigure::CreateFromStream(s, D->GetLayer(l1), D.get(), 1);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(dynamic_cast<TRectangle*>(back.get()), nullptr);
  // Comparing the bytes of both records covers every stored field at once, without naming them one
  // by one.
  EXPECT_EQ(RecordBytes(back.get()), rec);
}

} // namespace
