// Editing commands on the selection, each undone and redone exactly
// (every figure record compared byte for byte).

#include <QDir>
#include <QFile>

#include "TVRDrawingTestSupport.h"
#include "platform/Ui.h"

namespace {

// The tests run commands on the drawing D of the base fixture and check figures, events and the
// undo list. ExpectUndoable leaves D in the redone state, so a test can go on to check what the
// command changed.
class TVRDrawingEditTest : public TDrawingTest {
protected:
  /// Runs Command and checks that one Undo gives the drawing back exactly
  /// and one Redo gives the changed drawing back exactly.
  void ExpectUndoable(const std::function<void()>& Command)
  {
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    Command();
    const TDrawingSnapshot after = Snapshot(*D);
    // Exactly one step: with two, the single Undo below would take back only part of the command.
    // A failure here leaves this helper, not the test.
    ASSERT_EQ(D->UndoListCount(), steps + 1);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), after);
  }
};

TEST_F(TVRDrawingEditTest, DeleteSelectionIsUndoable)
{
  AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  AddTestBox(20, 20, 30, 30);
  TLine* d = AddTestLine(0, 9, 10, 9);
  // Picked in reverse and with the box between them, so undo has to return each figure to its own
  // place, 1 and 3.
  SelectOnly({d, b});
  int after = 0;
  D->OnAfterDelete = [&](TObject*) { ++after; };
  ExpectUndoable([&] { D->DeleteSelection(); });
  EXPECT_EQ(D->FigureCount(), 2);
  // One OnAfterDelete for each figure, although the helper has also undone and redone the
  // deletion: redo does not raise it.
  EXPECT_EQ(after, 2);
}

TEST_F(TVRDrawingEditTest, DeletingAttachedFiguresChangesTheirOwner)
{
  TEditTestBox* owner = AddTestBox(0, 0, 20, 20);
  TLine* label = AddTestLine(2, 2, 8, 2);
  ASSERT_TRUE(owner->Attach(label));
  const QByteArray before = RecordBytes(owner);
  std::vector<TFigure*> modified;
  D->OnFigureModify = [&](TObject*, TFigure* f) { modified.push_back(f); };
  D->ClickSelectFigure(0, label, false);
  ASSERT_EQ(D->SelectedCount(), 1);
  D->DeleteSelection();
  EXPECT_TRUE(owner->AttachedFigures.empty());
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{owner});
  // The owner's record holds the label, so the owner is reported as modified, once, and its old
  // record is what the undo restores.
  EXPECT_EQ(modified, std::vector<TFigure*>{owner});
  D->Undo(); // the owner's record brings its attached figure back
  EXPECT_EQ(RecordBytes(owner), before);
  EXPECT_EQ(owner->AttachedFigures.size(), 1u);
}

TEST_F(TVRDrawingEditTest, RefusedDeletionsRecordNothing)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  SelectOnly({a, b});
  D->OnBeforeDelete = [](TObject*, TFigure*, bool& CanDelete) { CanDelete = false; };
  D->DeleteSelection();
  EXPECT_EQ(D->FigureCount(), 2);
  EXPECT_EQ(D->UndoListCount(), 0);
  EXPECT_EQ(a->Selected(), 1);
  // One refused, one taken: the step holds the one taken.
  D->OnBeforeDelete = [a](TObject*, TFigure* f, bool& CanDelete) { CanDelete = f != a; };
  D->DeleteSelection();
  EXPECT_EQ(Order(*D), std::vector<TFigure*>{a});
  ASSERT_EQ(D->UndoListCount(), 1);
  EXPECT_EQ(D->GetUndoAction(0)->Figures, std::vector<TFigure*>{b});
}

TEST_F(TVRDrawingEditTest, DeleteWithoutRecordingFreesAtOnce)
{
  D->SetRecordUndo(false);
  TLine* a = AddTestLine(0, 0, 10, 0);
  SelectOnly({a});
  // With recording off no undo step can hold the figure, so a must not be used after this call.
  D->DeleteSelection();
  EXPECT_EQ(D->FigureCount(), 0);
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingEditTest, ChangeOrderMovesAndIsUndoable)
{
  // Figures 0..4; 1 and 3 selected.
  struct TCase {
    uint8_t Kind;
    std::vector<int> Expected;
  };
  // With 1 and 3 selected, front and back move both as a group that keeps its order, while the
  // single steps swap each with its neighbour: forward turns 1 2 into 2 1 and 3 4 into 4 3.
  const TCase cases[] = {
      {1, {0, 2, 4, 1, 3}}, // bring to front
      {0, {1, 3, 0, 2, 4}}, // send to back
      {3, {0, 2, 1, 4, 3}}, // bring forward
      {2, {1, 0, 3, 2, 4}}, // send backwards
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    SetUp();
    std::vector<TFigure*> f;
    for (int i = 0; i < 5; ++i)
      f.push_back(AddTestLine(i, 0, i + 1, 0));
    SelectOnly({f[1], f[3]});
    ExpectUndoable([&] { D->ChangeOrder(c.Kind); });
    D->Undo();
    D->Redo();
    std::vector<TFigure*> expected;
    for (int i : c.Expected)
      expected.push_back(f[static_cast<size_t>(i)]);
    EXPECT_EQ(Order(*D), expected);
  }
}

TEST_F(TVRDrawingEditTest, SelectedFiguresAtAnEndKeepTheirOrder)
{
  std::vector<TFigure*> f;
  for (int i = 0; i < 4; ++i)
    f.push_back(AddTestLine(i, 0, i + 1, 0));
  SelectOnly({f[0], f[1]});
  // Figure 0 cannot go lower and 1 must not jump over it, or the two would swap at each call.
  D->ChangeOrder(2); // both at the bottom already
  EXPECT_EQ(Order(*D), f);
  SelectOnly({f[2], f[3]});
  D->ChangeOrder(3); // both at the top already
  EXPECT_EQ(Order(*D), f);
  // Bring to front of the topmost figure still records a step.
  SelectOnly({f[3]});
  const int32_t steps = D->UndoListCount();
  D->ChangeOrder(1);
  EXPECT_EQ(Order(*D), f);
  EXPECT_EQ(D->UndoListCount(), steps + 1);
}

TEST_F(TVRDrawingEditTest, AlignTopsFollowsTheVerticalZero)
{
  // With the zero at the bottom Y grows upwards, so the upper edge is the larger Y, held in
  // Bottom. The reference spans 10 to 30 and the other box is 5 high: it goes to 10..15 in the
  // first case, to 25..30 in the second.
  for (TVertZero zero : {vzTop, vzBottom}) {
    SCOPED_TRACE(zero == vzTop ? "top" : "bottom");
    SetUp();
    D->SetVerticalZero(zero);
    TEditTestBox* ref = AddTestBox(0, 10, 10, 30);
    TEditTestBox* other = AddTestBox(20, 50, 30, 55);
    SelectOnly({ref, other});
    ref->FirstSelected = 1;
    ExpectUndoable([&] { D->AlignSelection(1, 0); });
    TDoubleRect r{};
    other->GetBoundsRect(r);
    if (zero == vzTop)
      EXPECT_DOUBLE_EQ(r.Top, 10.0);
    else
      EXPECT_DOUBLE_EQ(r.Bottom, 30.0);
  }
}

TEST_F(TVRDrawingEditTest, AlignLeftAndCentres)
{
  TEditTestBox* a = AddTestBox(0, 0, 10, 10);
  TEditTestBox* b = AddTestBox(30, 40, 50, 44);
  SelectOnly({a, b});
  a->FirstSelected = 1;
  // One call aligns both ways, the first argument vertically and the second horizontally. It moves
  // b to the reference a and keeps b's size of 20 by 4.
  D->AlignSelection(3, 1); // vertical centres, left edges
  TDoubleRect r{};
  b->GetBoundsRect(r);
  // Centre y of a is 5: b (4 high) runs from 3 to 7; its left edge at 0.
  EXPECT_DOUBLE_EQ(r.Top, 3.0);
  EXPECT_DOUBLE_EQ(r.Left, 0.0);
  EXPECT_DOUBLE_EQ(r.Right, 20.0);
}

TEST_F(TVRDrawingEditTest, DistributionAlongY)
{
  // Tops 0 (B), 100 (A); n = 4: step = (cA - cB) / 3 with cB = 5, cA = 105:
  // 33.333...; positions cB + round(i * step) = 5, 38, 72, 105.
  TEditTestBox* b = AddTestBox(0, 0, 10, 10);
  TEditTestBox* m1 = AddTestBox(0, 80, 10, 90);  // centre 85: nearest 72
  TEditTestBox* m2 = AddTestBox(0, 70, 10, 80);  // centre 75: 72 taken, 38
  TEditTestBox* a = AddTestBox(0, 100, 10, 110);
  SelectOnly({b, m1, m2, a});
  ExpectUndoable([&] { D->AlignSelection(0, 4); });
  // m1 is placed before m2 and takes 72, 13 away from it. Served first, m2 would take 72, only 3
  // away, and m1 would be left with 38, so the two would cross.
  EXPECT_DOUBLE_EQ(m1->GetCenter().Y, 72.0);
  EXPECT_DOUBLE_EQ(m2->GetCenter().Y, 38.0);
  EXPECT_DOUBLE_EQ(a->GetCenter().Y, 105.0);
  EXPECT_DOUBLE_EQ(b->GetCenter().Y, 5.0);
}

TEST_F(TVRDrawingEditTest, StylesAndPropertiesAreUndoable)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30);
  SelectOnly({a, box});
  std::vector<TFigure*> modified;
  D->OnFigureModify = [&](TObject*, TFigure* f) { modified.push_back(f); };
  ExpectUndoable([&] { D->SetSelectionStyle(0, clRed); });
  EXPECT_EQ(a->PenColor, clRed);
  EXPECT_EQ(box->PenColor, clRed);
  // Undo and redo do not raise OnFigureModify: after the helper's round trip the list holds two
  // entries, one for each figure.
  EXPECT_EQ(modified.size(), 2u);
  ExpectUndoable([&] { D->SetSelectionStyle(1, 4); });
  EXPECT_EQ(box->PenWidth, 4);
}

TEST_F(TVRDrawingEditTest, PropertyNoFigureTakesGoesToTheFont)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  SelectOnly({a});
  // Cleared first, so the mark checked below shows that changing only the drawing's font counts as
  // a modification.
  D->NotifyUpdate(0);
  D->SetSelectionProperty(12, QString(), 0, 0, true);
  EXPECT_TRUE(D->Font.Style & fsBold);
  EXPECT_EQ(D->UpdateFlag(), 1);
  D->SetSelectionProperty(7, QStringLiteral("Tahoma"), 0, 0, false);
  D->SetSelectionProperty(10, QString(), 255.4, 0, false);
  D->SetSelectionProperty(12, QString(), 0, 0, false);
  EXPECT_EQ(D->Font.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(D->Font.Color, 255);
  EXPECT_FALSE(D->Font.Style & fsBold);
}

TEST_F(TVRDrawingEditTest, MoveAllRecordsEveryFigure)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30);
  AddTestLine(5, 5, 6, 6);
  SelectOnly({a}); // only one of them selected
  int moved = 0;
  D->OnFigureMoved = [&](TObject*, TFigure*, double, double) { ++moved; };
  // MoveAll ignores the selection. OnFigureMoved is raised once for each of the three figures by
  // the command, and not by the Undo and Redo after it; the box's point 1 goes from x = 20 to 27.
  ExpectUndoable([&] { D->MoveAll(7, -3); });
  EXPECT_EQ(moved, 3);
  EXPECT_DOUBLE_EQ(box->GetPoint(1).X, 27.0);
  // A host that takes the move over leaves nothing to record.
  D->OnBeforeMoveAll = [](TObject*, double& dx, double& dy) { dx = dy = 0; };
  // The handler gets the distances by reference; once it has set both to 0, MoveAll records no
  // step.
  const int32_t steps = D->UndoListCount();
  D->MoveAll(1, 1);
  EXPECT_EQ(D->UndoListCount(), steps);
}

TEST_F(TVRDrawingEditTest, CenterOnPageIsUndoneWhole)
{
  D->SetWorkWidth(200);
  D->SetWorkHeight(100);
  AddTestBox(0, 0, 20, 10);
  AddTestBox(30, 30, 40, 40);
  // Neither box is selected: centring takes the extents of the whole drawing and shifts both boxes
  // by one common distance, so the gap between them stays.
  ExpectUndoable([&] { D->CenterOnPage(); });
  // Extents 0..40 x 0..40 -> centre (20, 20) to (100, 50).
  EXPECT_DOUBLE_EQ(TVRDrawing::LastPageMove.X, 80.0);
  EXPECT_DOUBLE_EQ(TVRDrawing::LastPageMove.Y, 30.0);
}

TEST_F(TVRDrawingEditTest, InvertSelectionLeavesHiddenAndUnselectableAlone)
{
  const int32_t hidden = D->AddLayer(QStringLiteral("H"));
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  TLine* locked = AddTestLine(0, 9, 10, 9);
  TLine* unseen = AddTestLine(0, 12, 10, 12, hidden);
  locked->Unselectable = 1;
  D->GetLayer(hidden)->State = lsHidden;
  D->InvertSelection(); // nothing selected: nothing happens
  EXPECT_EQ(b->Selected(), 0);
  SelectOnly({a});
  D->InvertSelection();
  EXPECT_EQ(a->Selected(), 0);
  EXPECT_EQ(b->Selected(), 1);
  EXPECT_EQ(locked->Selected(), 0);
  EXPECT_EQ(unseen->Selected(), 0);
  D->DeleteSelection();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, locked, unseen}));
}

TEST_F(TVRDrawingEditTest, SelectAndDeselectLayers)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5, l1);
  D->SelectLayerFigures(l1);
  EXPECT_EQ(a->Selected(), 0);
  EXPECT_EQ(b->Selected(), 1);
  // Adds to the selection: the figures of l1 stay selected. DeselectAll below is likewise limited
  // to the layer it is given, despite its name.
  D->SelectLayerFigures(0);
  EXPECT_EQ(D->SelectedCount(), 2);
  D->DeselectAll(l1);
  EXPECT_EQ(a->Selected(), 1);
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(D->SelectedCount(), 1);
  D->DeselectAll(0);
  EXPECT_EQ(D->SelectedCount(), 0);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingEditTest, LocksSetBothFlagsWithoutUndo)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  SelectOnly({a});
  D->SetSelectionMoveLock(true);
  // The two locks are separate flags, Locked and HandlesLocked, each with its own call. Neither
  // records a step, so Undo will not unlock a figure.
  D->SetSelectionHandleLock(true);
  EXPECT_EQ(a->Locked, 1);
  EXPECT_EQ(a->HandlesLocked, 1);
  EXPECT_EQ(b->Locked, 0);
  D->SetSelectionMoveLock(false);
  EXPECT_EQ(a->Locked, 0);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingEditTest, JoinLineEndJoinsToTheLowestFigureHit)
{
  TEditTestBox* low = AddTestBox(0, 0, 20, 20);
  TEditTestBox* high = AddTestBox(0, 0, 20, 20);
  TLine* line = AddTestLine(0, 10, 50, 10);
  // Both boxes have the same bounds, so (0, 10) hits both and the lower one in drawing order wins.
  // Point 1 is the line's start, so only StartJoin changes.
  D->JoinLineEnd(line, 1, DoublePoint(0, 10));
  EXPECT_EQ(line->StartJoin, low);
  EXPECT_EQ(line->EndJoin, nullptr);
  D->JoinLineEnd(line, 3, DoublePoint(0, 10)); // a line has no point 3
  EXPECT_EQ(line->EndJoin, nullptr);
  SelectOnly({line});
  EXPECT_TRUE(D->GetCommonLineJoined());
  D->ClearSelectedJoins();
  EXPECT_EQ(line->StartJoin, nullptr);
  EXPECT_FALSE(D->GetCommonLineJoined());
  (void)high;
}

TEST_F(TVRDrawingEditTest, ClassCommandsChangeOnlyTheirClass)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30);
  SelectOnly({box, a});
  auto widen = [](TFigure* f) { f->PenWidth = 9; };
  // The return value tells whether a selected figure had the class. It is checked inside the
  // lambda because the helper takes a function without a result.
  ExpectUndoable([&] { EXPECT_TRUE(D->ApplyToSelectedOfClass(QStringLiteral("TLine"), widen)); });
  EXPECT_EQ(a->PenWidth, 9);
  EXPECT_EQ(box->PenWidth, 1);
  // No figure of the class: no step, no modified mark.
  SelectOnly({box});
  D->NotifyUpdate(0);
  const int32_t steps = D->UndoListCount();
  EXPECT_FALSE(D->ApplyToSelectedOfClass(QStringLiteral("TArc"), widen));
  EXPECT_EQ(D->UndoListCount(), steps);
  EXPECT_EQ(D->UpdateFlag(), 0);
}

TEST_F(TVRDrawingEditTest, BlockNameStaysInTheBlockFolder)
{
  const QString folder = QDir::tempPath() + QStringLiteral("/ornavex-blocks");
  QDir().mkpath(folder);
  QFile existing(folder + QStringLiteral("/valve.vrb"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();

  struct TCase {
    const char* Typed;
    bool Confirm;
    QString Expected;
  };
  // Only a plain file name is accepted: either kind of slash, a bare .. or nothing but blanks
  // gives an empty result. An accepted name gets the folder in front and .vrb behind.
  const TCase cases[] = {
      {"pipe", false, folder + QStringLiteral("/pipe.vrb")},
      {"../pipe", false, QString()},
      {"sub/pipe", false, QString()},
      {"sub\\pipe", false, QString()},
      {"..", false, QString()},
      {"   ", false, QString()},
      {"valve", false, QString()},                                 // existing, not confirmed
      {"valve", true, folder + QStringLiteral("/valve.vrb")},      // existing, confirmed
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    // A new one for each case, because an answer may be left in the queue: the question is put
    // only for an existing file. That is why pipe is accepted although uaNo is queued.
    TScriptedUi ui;
    TScopedUi scope(ui);
    ui.QueueInput(true, QString::fromUtf8(c.Typed));
    ui.QueueAnswer(c.Confirm ? uaYes : uaNo);
    EXPECT_EQ(D->AskBlockFileName(folder), c.Expected);
  }
  TScriptedUi ui;
  TScopedUi scope(ui);
  // A cancelled prompt gives no name, even though the typed text is a valid one.
  ui.QueueInput(false, QStringLiteral("pipe"));
  EXPECT_EQ(D->AskBlockFileName(folder), QString());
  QDir(folder).removeRecursively();
}

} // namespace
