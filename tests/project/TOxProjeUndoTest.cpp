/*
 * Checks the undo history of a project: limited snapshots, move records, comparison with the saved
 * state and the hook that pushes entries before a change. The newest entry sits at position 0 and
 * undo walks towards the older ones. The first undo also stores the live state, since redo could
 * not return to it otherwise. Restoring a snapshot can replace the plan object, so the tests look
 * the active plan up again through the document.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "cad/figures/TLine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Stream.h"
#include "project/BeforeChangeHook.h"
#include "project/TOxProje.h"

namespace {
class UndoTest : public ProjectTest {
protected:
  void SetUp() override
  {
    ProjectTest::SetUp();
    Project = std::make_unique<TOxProje>();
    Doc = static_cast<TOxProje*>(Project.get());
    // A snapshot is restored into the active plan, so without an active storey undo would change
    // nothing.
    Doc->SetActiveKat(Doc->ZeminKat);
  }
  /// The unit list of the active plan (a field the plan record carries).
  QString Active() const { return dynamic_cast<FakePlan*>(Doc->ActiveNet->PlanFigure())->UnitList; }
  // Looks the plan up on each call, because a pointer kept across an undo may refer to a freed
  // plan.
  void SetActive(const char* Text) { dynamic_cast<FakePlan*>(Doc->ActiveNet->PlanFigure())->UnitList = Text; }
  TOxProje* Doc = nullptr;
};
}  // namespace

TEST_F(UndoTest, LimitedPushesKeepTwentyFiveEntries)
{
  EXPECT_EQ(Doc->UndoLimit, 25);
  EXPECT_EQ(Doc->UndoState, 0);
  for (int i = 0; i < 26; ++i)
    Doc->PushSnapshot();
  // The 26th push exceeds the limit of 25, so one entry has to go.
  EXPECT_EQ(Doc->UndoList.size(), 25u);
  EXPECT_EQ(Doc->UndoState, 1);
  Doc->ClearUndo();
  EXPECT_TRUE(Doc->UndoList.empty());
  EXPECT_EQ(Doc->UndoState, 0);
}

TEST_F(UndoTest, UndoRedoUndo)
{
  Doc->Redo();  // nothing to redo
  EXPECT_EQ(Doc->UndoState, 0);
  SetActive("A");
  Doc->PushSnapshot();
  SetActive("B");
  Doc->Undo();
  EXPECT_EQ(Active(), "A");
  // State 0 means an empty history, 1 entries to undo, and 2 that an undo has taken place and redo
  // is possible.
  EXPECT_EQ(Doc->UndoState, 2);
  EXPECT_EQ(Doc->UndoPos, 1);
  // One entry came from the push and one from the undo, which stored B before bringing back A.
  ASSERT_EQ(Doc->UndoList.size(), 2u);
  // The storey and the active pointer must refer to the same restored plan, or edits would reach
  // the wrong one.
  EXPECT_EQ(Doc->ZeminKat->Plan, Doc->ActiveNet);
  Doc->Undo();  // already on the last entry
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(Doc->UndoPos, 1);
  Doc->Redo();
  EXPECT_EQ(Active(), "B");
  Doc->Redo();  // nothing newer
  EXPECT_EQ(Active(), "B");
  Doc->Undo();
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(FakePlan::Alive, 1);
  EXPECT_EQ(FakeNetwork::Alive, 1);

  // A push after undo drops what could have been redone.
  SetActive("C");
  Doc->PushSnapshot();
  EXPECT_EQ(Doc->UndoState, 1);
  EXPECT_EQ(Doc->UndoPos, 0);
  // B is dropped and C goes in front of A, so the size stays 2 while the position returns to 0.
  EXPECT_EQ(Doc->UndoList.size(), 2u);
}

TEST_F(UndoTest, MoveRecordsBytesAndEffect)
{
  TFigure* line = Doc->AddPlanFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr));
  TFigure* site = Doc->AddVaziyetFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr));
  TMemoryStream record;
  TOxProje::WriteMoveRecord(record, 2.5, -1);
  // The name with its zero takes 8 bytes, and two doubles of 8 bytes each follow in memory order,
  // 24 bytes in total.
  QByteArray expected("MoveAll\0", 8);
  const double dx = 2.5, dy = -1;
  expected.append(reinterpret_cast<const char*>(&dx), 8);
  expected.append(reinterpret_cast<const char*>(&dy), 8);
  EXPECT_EQ(record.Bytes(), expected);
  // The record is just pushed here; the move itself is a separate call, and the record has to hold
  // the same offsets.
  Doc->PushMoveRecord(record);
  Doc->MoveAll(2.5, -1);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 12.5);
  Doc->Undo();
  // Undo applies the negated offsets: 12.5 - 2.5 is 10 and -1 + 1 is 0.
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 10);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).Y, 0);
  EXPECT_EQ(Doc->UndoList.size(), 1u) << "a move record is undone without a snapshot";
  // Applying the record moves by exactly (dx, dy) again; the site plan stays.
  record.SetPosition(0);
  Doc->ApplyMoveRecord(record);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 12.5);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).Y, -1);
  EXPECT_DOUBLE_EQ(site->GetPoint(2).X, 10);
  TMemoryStream other;
  // A record under another name is ignored, although its two offsets are well formed.
  SaveStringZ(other, "Other");
  other.WriteDouble(1);
  other.WriteDouble(1);
  other.SetPosition(0);
  Doc->ApplyMoveRecord(other);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 12.5);
}

TEST_F(UndoTest, SnapshotsThatCannotBeRestoredChangeNothing)
{
  SetActive("keep");
  FakePlan* before = dynamic_cast<FakePlan*>(Doc->ActiveNet->PlanFigure());
  Doc->AddPlanFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr));
  // The last record begins with a class name and ends one byte later, so it fails during reading
  // instead of at the name check.
  struct Case { const char* title; QByteArray plan; } cases[] = {
      {"foreign record", QByteArray("TLin\0", 5)},
      {"no plan", QByteArray()},
      {"cut record", QByteArray("TNet\0\x01", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TMemoryStream snapshot;
    // A snapshot starts with the byte count of the plan record; a count of zero means there is no
    // plan in it.
    snapshot.WriteInt32(static_cast<int32_t>(c.plan.size()));
    snapshot.WriteBuffer(c.plan.constData(), c.plan.size());
    snapshot.SetPosition(0);
    EXPECT_FALSE(Doc->RestoreSnapshot(snapshot));
    // The same pointer shows that the old plan was never swapped out, not even for a moment with
    // equal content.
    EXPECT_EQ(Doc->ActiveNet->PlanFigure(), before);
    EXPECT_EQ(Doc->PlanFigures.size(), 1u);
  }
  // Without an active plan a sound snapshot restores nothing either.
  TMemoryStream sound;
  // Written while a storey is active, so the snapshot itself is sound and the refusal comes from
  // the missing target.
  Doc->WriteSnapshot(sound);
  Doc->SetActiveKat(nullptr);
  sound.SetPosition(0);
  EXPECT_FALSE(Doc->RestoreSnapshot(sound));
  EXPECT_EQ(Doc->PlanFigures.size(), 1u);
}

TEST_F(UndoTest, ModifiedTest)
{
  EXPECT_TRUE(Doc->IsModified()) << "never saved";
  Doc->StoreSavedState();
  EXPECT_FALSE(Doc->IsModified());
  Doc->ProjeAdi = "x";
  EXPECT_TRUE(Doc->IsModified());
  // Putting the old text back makes the project unmodified again: the contents are compared, no
  // flag is kept.
  Doc->ProjeAdi.clear();
  EXPECT_FALSE(Doc->IsModified());
  SetActive("changed");
  EXPECT_TRUE(Doc->IsModified());
}

TEST_F(UndoTest, TheBeforeChangeHookPushesSnapshots)
{
  Doc->AttachBeforeChangeHook();
  BeforeChangeHook::Call();
  EXPECT_EQ(Doc->UndoList.size(), 1u);
  Doc->AddKat(kkNormal, 280);
  Doc->CopyKatPlan(0, 1);
  // CopyKatPlan calls the hook itself and so adds the second entry; AddKat adds none.
  EXPECT_EQ(Doc->UndoList.size(), 2u);
  Project.reset();
  BeforeChangeHook::Call();  // the hook no longer points at the freed project
  EXPECT_FALSE(BeforeChangeHook::Get());
}
