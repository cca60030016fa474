// Undo and redo of the drawing: modify, insert, delete, order and replace
// records, chaining, trimming to UndoCount, the host's own undo, and freeing
// records after the figures they name are gone (run under the sanitizers).

#include "TVRDrawingTestSupport.h"

namespace {

class TVRDrawingUndoTest : public TDrawingTest {};

TEST_F(TVRDrawingUndoTest, MoveIsUndoneAndRedoneExactly)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TEditTestBox* b = AddTestBox(20, 20, 30, 30);
  SelectOnly({a, b});
  const TDrawingSnapshot before = Snapshot(*D);

  D->PushModifyUndo(nullptr);
  a->Move(5, 7);
  b->Move(5, 7);
  const TDrawingSnapshot moved = Snapshot(*D);
  ASSERT_NE(before, moved);

  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), moved);
  // The records of the first undo are kept: a second round gives the same.
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), moved);
}

TEST_F(TVRDrawingUndoTest, ModifyOfSelectionRecordsTheLinesJoinedToIt)
{
  TEditTestBox* box = AddTestBox(0, 0, 10, 10);
  TLine* line = AddTestLine(10, 10, 40, 40);
  line->SetStartJoin(box);
  SelectOnly({box});
  const TDrawingSnapshot before = Snapshot(*D);
  D->PushModifyUndo(nullptr);
  ASSERT_EQ(D->GetUndoAction(0)->Figures.size(), 2u);
  box->Move(3, 4); // the joined line end follows
  ASSERT_NE(RecordBytes(line), before[1].second);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingUndoTest, DeletionIsUndoneInTheFormerDrawingOrder)
{
  // Deleting two non-adjacent figures in either selection order, or the
  // topmost one alone, puts them back where they were.
  struct TCase {
    const char* Name;
    std::vector<int> Picks;
  };
  const TCase cases[] = {{"topmost", {3}}, {"1 then 3", {1, 3}}, {"3 then 1", {3, 1}}, {"0 and 2", {2, 0}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::vector<TFigure*> figs;
    for (int i = 0; i < 4; ++i)
      figs.push_back(AddTestLine(i * 10, 0, i * 10 + 5, 0));
    D->DeselectAll(0);
    for (int p : c.Picks)
      D->SelectFigure(figs[static_cast<size_t>(p)]);
    const TDrawingSnapshot before = Snapshot(*D);
    D->DeleteSelection();
    ASSERT_EQ(D->FigureCount(), 4 - static_cast<int32_t>(c.Picks.size()));
    D->Undo();
    EXPECT_EQ(Order(*D), figs);
    for (int p : c.Picks)
      EXPECT_EQ(figs[static_cast<size_t>(p)]->Deleted, 0);
    D->Redo();
    EXPECT_EQ(D->FigureCount(), 4 - static_cast<int32_t>(c.Picks.size()));
    D->Undo();
    EXPECT_EQ(Order(*D), figs);
    (void)before;
  }
}

TEST_F(TVRDrawingUndoTest, OnlyUndoCountStepsAreKept)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  const QByteArray start = RecordBytes(a);
  for (int i = 0; i < 25; ++i) {
    D->PushModifyUndo(a);
    a->Move(1, 0);
  }
  EXPECT_EQ(D->UndoListCount(), 24);
  for (int i = 0; i < 30; ++i)
    D->Undo();
  EXPECT_EQ(D->UndoPosition(), 24);
  // One move stays: it fell off the list.
  EXPECT_NE(RecordBytes(a), start);
  EXPECT_DOUBLE_EQ(a->GetPoint(1).X, 1.0);
}

TEST_F(TVRDrawingUndoTest, UndoCountOfZeroKeepsEverything)
{
  D->UndoCount = 0;
  TLine* a = AddTestLine(0, 0, 10, 0);
  for (int i = 0; i < 30; ++i)
    D->PushModifyUndo(a);
  EXPECT_EQ(D->UndoListCount(), 30);
}

TEST_F(TVRDrawingUndoTest, NewChangeDiscardsTheUndoneSteps)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  for (int i = 0; i < 3; ++i) {
    D->PushModifyUndo(a);
    a->Move(1, 0); // x: 1, 2, 3
  }
  D->Undo();
  D->Undo(); // x back to 1
  D->PushModifyUndo(a);
  a->Move(0, 5);
  EXPECT_EQ(D->UndoListCount(), 2);
  D->Redo(); // nothing to redo
  EXPECT_DOUBLE_EQ(a->GetPoint(1).Y, 5.0);
  D->Undo();
  EXPECT_DOUBLE_EQ(a->GetPoint(1).X, 1.0);
  EXPECT_DOUBLE_EQ(a->GetPoint(1).Y, 0.0);
  D->Undo();
  EXPECT_DOUBLE_EQ(a->GetPoint(1).X, 0.0);
}

TEST_F(TVRDrawingUndoTest, ChainedStepsUndoAndRedoAsOne)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  const TDrawingSnapshot start = Snapshot(*D);
  int before = 0, after = 0;
  D->OnBeforeUndo = [&](TObject*) { ++before; };
  D->OnAfterUndo = [&](TObject*) { ++after; };

  D->PushModifyUndo(a);
  D->GetUndoAction(0)->Chain = 2;
  a->Move(1, 1);
  D->PushModifyUndo(b);
  D->GetUndoAction(0)->Chain = 1;
  b->Move(2, 2);
  const TDrawingSnapshot changed = Snapshot(*D);

  D->Undo();
  EXPECT_EQ(Snapshot(*D), start);
  EXPECT_EQ(D->UndoPosition(), 2);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), changed);
  EXPECT_EQ(D->UndoPosition(), 0);
}

TEST_F(TVRDrawingUndoTest, HostUndoTakesOver)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  std::vector<bool> calls;
  D->OnCustomUndo = [&](TObject*, bool isRedo) { calls.push_back(isRedo); };
  EXPECT_FALSE(D->RecordUndo());
  SelectOnly({a});
  D->PushModifyUndo(nullptr);
  D->PushInsertUndo(a, 0);
  EXPECT_EQ(D->UndoListCount(), 0);
  D->Undo();
  D->Redo();
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

TEST_F(TVRDrawingUndoTest, InsertIsUndoneAndRedone)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  D->AddLine(0, 1, 1, 1, 9, 9, psSolid, clRed, rsNone, false);
  TFigure* line = D->GetFigure(1);
  D->Undo();
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{a});
  EXPECT_EQ(line->Deleted, 1);
  D->Redo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, line}));
  EXPECT_EQ(line->Deleted, 0);
}

TEST_F(TVRDrawingUndoTest, FiguresPutBackSelectedAreDeselectedBeforeAnyRepaint)
{
  // Undo of a delete and redo of an insert put the figures back selected;
  // the drawing must know it has a selection before the next repaint
  // rebuilds it (auto repaint is off here).
  struct TCase {
    const char* Name;
    bool Delete;
  };
  for (const TCase& c : {TCase{"undone delete", true}, TCase{"redone insert", false}}) {
    SCOPED_TRACE(c.Name);
    SetUp();
    AddTestLine(0, 0, 10, 0);
    D->AddLine(0, 1, 1, 1, 9, 9, psSolid, clRed, rsNone, false);
    TFigure* line = D->GetFigure(1);
    if (c.Delete) {
      D->DeselectAll(0);
      D->SelectFigure(line);
      D->DeleteSelection();
      D->Undo();
    } else {
      D->Undo();
      D->Redo();
    }
    ASSERT_TRUE(line->Selected());
    D->DeselectAll(0);
    EXPECT_FALSE(line->Selected());
    EXPECT_EQ(D->SelectedCount(), 0);
  }
}

TEST_F(TVRDrawingUndoTest, ReplaceIsUndoneAndRedone)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* old = AddTestLine(0, 5, 10, 5);
  TLine* c = AddTestLine(0, 9, 10, 9);
  // A replace record as the document's replace operation makes it:
  // Figures the old figures, Before the new ones.
  auto fresh = std::make_unique<TLine>(1, 1, 1, 2, 2, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get());
  TFigure* nf = fresh.get();
  auto action = std::make_unique<TUndoAction>(ukReplace);
  old->StoredListPosition = 1;
  old->Deleted = 1;
  ++old->UndoRefCount;
  action->Figures.push_back(old);
  action->Before.emplace_back(nf);
  D->InsertFigure(1, std::move(fresh));
  D->HoldFigure(D->TakeFigure(old));
  D->PushUndo(std::move(action));

  D->Undo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, old, c}));
  D->Redo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, c, nf}));
  D->ClearUndo();
  EXPECT_EQ(D->HeldFigureCount(), 0);
}

// ---------------------------------------------------------------------------
// Hostile sequences: every one must end without a use after free or a leak.
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingUndoTest, RecordsOutliveTheFiguresTheyName)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  SelectOnly({a, b});
  D->PushModifyUndo(nullptr);
  D->DeleteSelection();  // delete record holds both
  D->DeleteFigure(a);    // freed behind the records' back
  D->Undo();             // puts back what is left
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{b});
  D->Undo();             // modify record of a freed figure: passed over
  D->Redo();
  D->Redo();
  D->ClearUndo();
  EXPECT_EQ(D->FigureCount(), 0);
  EXPECT_EQ(D->HeldFigureCount(), 0);
}

TEST_F(TVRDrawingUndoTest, DeleteLayerWithUndoPending)
{
  const int32_t layer = D->AddLayer(QStringLiteral("L1"));
  TLine* keep = AddTestLine(0, 0, 10, 0);
  TLine* gone = AddTestLine(0, 5, 10, 5, layer);
  TLine* held = AddTestLine(0, 9, 10, 9, layer);
  SelectOnly({held});
  D->DeleteSelection();     // held only by undo now
  SelectOnly({gone, keep});
  D->PushModifyUndo(nullptr);
  gone->Move(1, 1);
  keep->Move(1, 1);
  EXPECT_TRUE(D->DeleteLayer(layer));
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{keep});
  D->Undo();                // keep moves back; the freed one is passed over
  EXPECT_DOUBLE_EQ(keep->GetPoint(1).X, 0.0);
  D->Undo();                // the deleted line went with its layer
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{keep});
  D->Redo();
  D->Redo();
  D->ClearUndo();
  EXPECT_EQ(D->HeldFigureCount(), 0);
}

TEST_F(TVRDrawingUndoTest, FigureInSeveralRecordsIsFreedOnce)
{
  D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, true); // insert record
  TFigure* f = D->GetFigure(0);
  D->RefreshSelection();
  D->UpdateGUIEventState();
  D->DeleteSelection();                                          // delete record
  EXPECT_EQ(f->UndoRefCount, 2);
  D->Undo();
  D->Redo();
  D->ClearUndo();
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(D->FigureCount(), 0);
}

TEST_F(TVRDrawingUndoTest, UndoneInsertIsFreedWhenANewChangeCutsItOff)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false);
  D->Undo();
  EXPECT_EQ(D->HeldFigureCount(), 1);
  D->PushModifyUndo(a); // the undone insert can never come back
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(D->UndoListCount(), 1);
}

TEST_F(TVRDrawingUndoTest, FigureTakenAndFreedByTheCallerLeavesNoRecordBehind)
{
  // Records of every kind name the taken figures (a line, and a group whose
  // members are named by the group step): once the caller frees them, undo,
  // redo, trimming and freeing the records must pass them over, and the
  // figure that stays must still be undone and redone.
  enum TEnd { UndoAndRedoAll, ClearRecords, TrimRecords, DestroyDrawing };
  for (const TEnd end : {UndoAndRedoAll, ClearRecords, TrimRecords, DestroyDrawing}) {
    SCOPED_TRACE(static_cast<int>(end));
    SetUp();
    D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false);   // insert record
    D->AddLine(0, 1, 0, 9, 5, 9, psSolid, clBlack, rsNone, false);   // stays
    D->AddLine(0, 1, 20, 0, 25, 5, psSolid, clBlack, rsNone, false); // grouped below
    D->AddLine(0, 1, 20, 9, 25, 9, psSolid, clBlack, rsNone, false);
    TFigure* taken = D->GetFigure(0);
    TFigure* stays = D->GetFigure(1);
    SelectOnly({D->GetFigure(2), D->GetFigure(3)});
    ASSERT_NE(D->GroupSelection(), 0); // group record naming both members
    TFigure* group = D->GetFigure(D->FigureCount() - 1);
    ASSERT_EQ(D->FigureCount(), 3);
    SelectOnly({taken});
    D->PushModifyUndo(nullptr); // modify record
    taken->Move(1, 1);
    D->DeleteSelection();       // delete record
    D->Undo();                  // back in the list
    ASSERT_EQ(D->IndexOfFigure(taken), 0);

    D->TakeFigure(taken).reset();
    D->TakeFigure(group).reset();
    ASSERT_EQ(Order(*D), std::vector<TFigure*>{stays});
    switch (end) {
    case UndoAndRedoAll:
      while (D->UndoPosition() < D->UndoListCount())
        D->Undo();
      EXPECT_EQ(D->IndexOfFigure(stays), -1); // its insert is undone
      while (D->UndoPosition() > 0)
        D->Redo();
      EXPECT_EQ(Order(*D), std::vector<TFigure*>{stays});
      break;
    case ClearRecords: D->ClearUndo(); break;
    case TrimRecords:
      D->UndoCount = 1;
      D->PushModifyUndo(stays);
      EXPECT_EQ(D->UndoListCount(), 1);
      break;
    case DestroyDrawing: break;
    }
    D.reset(); // the sanitizers report a use of a freed figure here
  }
}

TEST_F(TVRDrawingUndoTest, DrawingDestroyedWithRecordsPending)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  AddTestLine(0, 5, 10, 5);
  SelectOnly({a});
  D->DeleteSelection();
  D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false);
  D->Undo();
  D.reset(); // the sanitizers report any double free or leak here
}

} // namespace
