// The drawing's group commands on a real offscreen drawing: grouping and
// ungrouping the selection, their undo and redo compared record for record,
// freeing the records that hold dissolved groups (run under the sanitizers),
// insertion of a group, and the selection saved as a block file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "TVRDrawingTestSupport.h"
#include "TestEnv.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/foundation/VRRecords.h"

namespace {

class TVRDrawingGroupsTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // Blocks and the members inside groups are read back by the class names in their records, so
    // the group classes and the test box are registered for each test.
    RegisterFigureClass(TFigureGrp::StaticClass());
    RegisterFigureClass(TBlock::StaticClass());
    RegisterFigureClass(TEditTestBox::StaticClass());
  }
  /// Four figures, each above the previous one.
  std::vector<TFigure*> Four()
  {
    std::vector<TFigure*> v;
    // The result is line, box, line, box from bottom to top. The drawing owns them; the pointers
    // serve as fixed names for the figures while the order in the drawing changes.
    v.push_back(AddTestLine(0, 0, 10, 0));
    v.push_back(AddTestBox(20, 20, 30, 30));
    v.push_back(AddTestLine(0, 50, 10, 60));
    v.push_back(AddTestBox(40, 0, 45, 5));
    return v;
  }
  QString TempFile(const QString& Name) { return QDir(TestEnv::Root()).filePath(Name); }
};

TEST_F(TVRDrawingGroupsTest, GroupTakesThePlaceOfTheTopmostMemberAndUndoesExactly)
{
  struct TCase {
    const char* Name;
    std::vector<int> Picks;
    std::vector<int> Left; // figures left beside the group, in order
    int GroupAt;
  };
  // GroupAt is the number of unpicked figures below the topmost pick. Picking 0 and 3 leaves 1 and
  // 2 below it, so the group is at 2; picking 0 and 2 leaves only 1 below, so it is at 1, under
  // figure 3.
  const TCase cases[] = {{"middle two", {1, 2}, {0, 3}, 1},
                         {"apart, top one last", {0, 3}, {1, 2}, 2},
                         {"apart, top one below another", {0, 2}, {1, 3}, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    const std::vector<TFigure*> f = Four();
    D->DeselectAll(0);
    for (int p : c.Picks)
      D->SelectFigure(f[static_cast<size_t>(p)]);
    const TDrawingSnapshot before = Snapshot(*D);

    const int32_t id = D->GroupSelection();
    ASSERT_EQ(D->FigureCount(), 3);
    auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(c.GroupAt));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Identity, id);
    EXPECT_EQ(g->Selected(), 1);
    ASSERT_EQ(g->MemberCount(), 2);
    // Members keep their drawing order inside the group.
    EXPECT_EQ(g->GetMember(0), f[static_cast<size_t>(c.Picks[0])]);
    EXPECT_EQ(g->GetMember(1), f[static_cast<size_t>(c.Picks[1])]);
    std::vector<TFigure*> rest = Order(*D);
    // With the group taken out, the remaining figures must be the unpicked ones in their old
    // order.
    rest.erase(rest.begin() + c.GroupAt);
    EXPECT_EQ(rest, (std::vector<TFigure*>{f[static_cast<size_t>(c.Left[0])], f[static_cast<size_t>(c.Left[1])]}));
    const TDrawingSnapshot grouped = Snapshot(*D);

    // The second round shows that an undo and redo leave the step itself unchanged. After an undo
    // the group is outside the drawing and held by its step, so the count is 1; after a redo it is
    // a figure of the drawing again and the count is 0.
    for (int round = 0; round < 2; ++round) {
      D->Undo();
      EXPECT_EQ(Snapshot(*D), before);
      EXPECT_EQ(D->HeldFigureCount(), 1);
      D->Redo();
      EXPECT_EQ(Snapshot(*D), grouped);
      EXPECT_EQ(D->HeldFigureCount(), 0);
    }
  }
}

TEST_F(TVRDrawingGroupsTest, GroupOfSeveralLayersGoesToTheBottomMostMembersLayer)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("one"));
  const int32_t l2 = D->AddLayer(QStringLiteral("two"));
  TLine* low = AddTestLine(0, 0, 1, 1, l2);
  TLine* high = AddTestLine(0, 0, 2, 2, l1);
  // The selection names high first, and low sits on the layer with the higher index. The group
  // still takes low's layer, because low was added first and is the bottom one in drawing order.
  // The members keep their own layers.
  SelectOnly({high, low});
  D->GroupSelection();
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->GetFigure(0)->Layer, D->GetLayer(l2));
  EXPECT_EQ(low->Layer, D->GetLayer(l2));
  EXPECT_EQ(high->Layer, D->GetLayer(l1));
}

TEST_F(TVRDrawingGroupsTest, EmptySelectionMakesNoGroup)
{
  Four();
  D->DeselectAll(0);
  EXPECT_EQ(D->GroupSelection(), 0);
  EXPECT_EQ(D->FigureCount(), 4);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingGroupsTest, UngroupOfNestedGroupDissolvesOnlyTheOuterOne)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[1], f[2]});
  D->GroupSelection();
  // The inner group takes the place of f[2], giving f[0], inner, f[3]. Grouping it with f[3] then
  // leaves f[0] and the outer group, again at index 1.
  TFigure* inner = D->GetFigure(1);
  SelectOnly({inner, f[3]});
  D->GroupSelection();
  ASSERT_EQ(D->FigureCount(), 2);
  TFigure* outer = D->GetFigure(1);
  SelectOnly({outer});
  const TDrawingSnapshot before = Snapshot(*D);

  D->UngroupSelection();
  ASSERT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{f[0], inner, f[3]}));
  EXPECT_EQ(inner->Selected(), 1);
  EXPECT_EQ(static_cast<TFigureGrp*>(inner)->Dissolved, 0);
  // The outer group has left the drawing, but its undo step keeps it alive, so its Dissolved mark
  // can still be read.
  EXPECT_EQ(static_cast<TFigureGrp*>(outer)->Dissolved, 1);
  const TDrawingSnapshot ungrouped = Snapshot(*D);

  for (int round = 0; round < 2; ++round) {
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    EXPECT_EQ(static_cast<TFigureGrp*>(outer)->Dissolved, 0);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), ungrouped);
  }
  // All the way back to the four figures, and forward again.
  D->Undo();
  D->Undo();
  D->Undo();
  EXPECT_EQ(Order(*D), f);
  D->Redo();
  D->Redo();
  D->Redo();
  EXPECT_EQ(Snapshot(*D), ungrouped);
}

TEST_F(TVRDrawingGroupsTest, UngroupLeavesLockedGroupsAndRecordsNothingForThem)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  auto* g = static_cast<TFigureGrp*>(D->GetFigure(0));
  g->NoUngroup = 1;
  SelectOnly({g});
  // The count is taken after the grouping, which added a step of its own, so an equal count later
  // means that the refused ungroup added none.
  const int32_t steps = D->UndoListCount();
  D->UngroupSelection();
  EXPECT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->UndoListCount(), steps);
}

TEST_F(TVRDrawingGroupsTest, UngroupAndItsUndoKeepACombinedGroupCombined)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[1], f[3]});
  D->GroupSelection();
  auto* g = static_cast<TFigureGrp*>(D->GetFigure(2));
  // This marks the group and its members. Ungrouping clears the members' mark, and undo has to set
  // it again on both sides to match the snapshot.
  g->SetCombinedAll(true);
  SelectOnly({g});
  const TDrawingSnapshot before = Snapshot(*D);
  D->UngroupSelection();
  EXPECT_EQ(f[1]->Combined, 0);
  D->Undo();
  EXPECT_EQ(g->GroupCombined, 1);
  EXPECT_EQ(f[1]->Combined, 1);
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingGroupsTest, UngroupWithoutRecordingFreesTheGroupAlone)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  // With recording off no step keeps the dissolved group for an undo. It is gone after
  // UngroupSelection, so the test holds no pointer to it and checks only the former members.
  D->SetRecordUndo(false);
  SelectOnly({D->GetFigure(0)});
  D->UngroupSelection();
  EXPECT_EQ(D->FigureCount(), 4);
  EXPECT_EQ(D->HeldFigureCount(), 0);
  // The members are the drawing's and alive.
  EXPECT_EQ(f[0]->Selected(), 1);
  EXPECT_GE(D->IndexOfFigure(f[1]), 0);
}

// ---------------------------------------------------------------------------
// Freeing records that hold groups (the sanitizers catch a double free or a
// dangling member)
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingGroupsTest, DiscardedGroupStepFreesTheDissolvedGroupOnce)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  D->Undo();
  ASSERT_EQ(D->HeldFigureCount(), 1);
  // A new step drops the undone group step and with it the dissolved group.
  D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false);
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(D->FigureCount(), 5);
  // The first undo takes the new line away. The second must find nothing, since the group step was
  // dropped when the line's step was recorded.
  D->Undo();
  D->Undo(); // nothing older to undo
  EXPECT_EQ(Order(*D), f);
}

TEST_F(TVRDrawingGroupsTest, GroupHeldByTwoStepsIsFreedWhenTheLastGoes)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  auto* g = static_cast<TFigureGrp*>(D->GetFigure(0));
  SelectOnly({g});
  D->UngroupSelection(); // steps: ungroup (newest), group; both hold g
  ASSERT_EQ(D->HeldFigureCount(), 1);
  // Two steps refer to g, yet it is counted once as a held figure. It may be freed only when this
  // number reaches zero.
  EXPECT_EQ(g->UndoRefCount, 2);
  // Trimming to one step drops the group step; the ungroup step still holds g.
  D->UndoCount = 1;
  // The line's step is the newest and the one that remains, so both steps holding g are gone after
  // this call. Do not use g from here on; its members and the new line make the five figures.
  D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false);
  EXPECT_EQ(D->UndoListCount(), 1);
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(D->FigureCount(), 5);
}

TEST_F(TVRDrawingGroupsTest, ClearUndoFreesDissolvedGroupsWithoutTheirMembers)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  SelectOnly({D->GetFigure(0)});
  D->UngroupSelection();
  // A former member deleted after the ungroup: freeing the records frees it
  // once and the dissolved group forgets it.
  SelectOnly({f[0]});
  D->DeleteSelection();
  D->ClearUndo();
  EXPECT_EQ(D->HeldFigureCount(), 0);
  // Ungrouping puts the members on top of the drawing, not back at the group's place: f[2], f[3],
  // f[0], f[1]. Without the deleted f[0] this is the order expected here.
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{f[2], f[3], f[1]}));
}

TEST_F(TVRDrawingGroupsTest, RegroupLeavesOutMembersFreedMeanwhile)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("one"));
  TLine* a = AddTestLine(0, 0, 1, 1);
  TLine* b = AddTestLine(0, 0, 2, 2, l1);
  SelectOnly({a, b});
  D->GroupSelection();
  auto* g = static_cast<TFigureGrp*>(D->GetFigure(0));
  SelectOnly({g});
  D->UngroupSelection();
  // Deleting the layer frees b without any step.
  D->DeleteLayer(l1);
  // The dissolved group must forget b at the moment b is freed. Otherwise the undo below would put
  // a dangling pointer back into the group.
  ASSERT_EQ(g->DissolvedMembers().size(), 1u);
  D->Undo(); // the group comes back with a alone
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(g->MemberCount(), 1);
  EXPECT_EQ(g->GetMember(0), a);
  D->Redo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a}));
}

TEST_F(TVRDrawingGroupsTest, DeletedGroupIsFreedWithItsMembersOnce)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  SelectOnly({D->GetFigure(0)});
  D->DeleteSelection();
  EXPECT_EQ(D->FigureCount(), 2);
  // This group was deleted whole, not dissolved, so it still owns its members and freeing it frees
  // them too. A dissolved group must leave its members alone.
  D->ClearUndo();
  EXPECT_EQ(D->HeldFigureCount(), 0);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{f[2], f[3]}));
}

TEST_F(TVRDrawingGroupsTest, ModifyUndoReloadsTheGroupInPlace)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0], f[1]});
  D->GroupSelection();
  auto* g = static_cast<TFigureGrp*>(D->GetFigure(0));
  SelectOnly({g});
  const TDrawingSnapshot before = Snapshot(*D);
  // The state has to be recorded before the move, or undo would restore the figures already moved.
  D->PushModifyUndo(nullptr);
  g->Move(5, 5);
  const TDrawingSnapshot moved = Snapshot(*D);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
  // Undo reloads the group's data into the objects that exist. Pointers to members taken before
  // the undo therefore stay valid, and ReloadMembers must be back at 0 afterwards.
  EXPECT_EQ(g->GetMember(0), f[0]); // the same objects
  EXPECT_EQ(g->ReloadMembers, 0);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), moved);
  EXPECT_EQ(g->GetMember(1), f[1]);
}

TEST_F(TVRDrawingGroupsTest, AddFigureGivesDirectMembersTheLayerAndDrawing)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("one"));
  auto g = std::make_unique<TFigureGrp>(nullptr, nullptr);
  g->AddFigure(std::make_unique<TLine>(1, 0, 0, 1, 1, psSolid, clBlack, rsNone, nullptr, 1, nullptr));
  // The pointer is taken while g still owns the group; after std::move g is empty. The member was
  // made without layer or drawing, so what is checked below can only come from the drawing's
  // AddFigure.
  TFigure* m = g->GetMember(0);
  D->AddFigure(l1, std::move(g), true);
  EXPECT_EQ(m->Layer, D->GetLayer(l1));
  EXPECT_EQ(m->Drawing, D.get());
}

// ---------------------------------------------------------------------------
// Block files
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingGroupsTest, SelectionSavedAsBlockFileGroupsItAndWritesOneBlockRecord)
{
  D->SetMapScale(100);
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[1], f[3]});
  const QString path = TempFile(QStringLiteral("valve.vrb"));
  D->SaveSelectionAsBlock(path);
  // Grouped first, with its undo step.
  ASSERT_EQ(D->FigureCount(), 3);
  auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(2));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->MemberCount(), 2);
  EXPECT_EQ(D->UndoListCount(), 1);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith(QByteArray("TBlock\0", 7)));
  // After the base part: count, the members' own records, then name, zero
  // corners and map scale.
  const QByteArray baseEnd("\xB4" "BaseEnd\0", 9);
  const qsizetype at = bytes.indexOf(baseEnd);
  ASSERT_GT(at, 0);
  // A member is stored as tag 150, a 32-bit length and its record. The length is copied from
  // memory as it lies, which matches the file on a little-endian machine.
  auto blob = [](const QByteArray& R) {
    QByteArray b(1, char(150));
    const uint32_t n = static_cast<uint32_t>(R.size());
    b.append(reinterpret_cast<const char*>(&n), 4);
    return b + R;
  };
  // Tag 20 is followed by the member count, 2, as a 32-bit integer with its low byte first.
  QByteArray tail("\x14\x02\x00\x00\x00", 5);
  tail += blob(RecordBytes(f[1])) + blob(RecordBytes(f[3]));
  // The block's name is the file's name without folder and extension, so "valve.vrb" gives
  // "valve".
  tail += QByteArray("\xB4valve\0", 7);
  tail += QByteArray(1, char(95)) + QByteArray(1, char(D->VerticalZero()));
  tail += QByteArray(1, char(96)) + QByteArray(1, char(D->HorizontalZero()));
  const double scale = 100;
  tail += QByteArray(1, char(220)) + QByteArray(reinterpret_cast<const char*>(&scale), 8);
  // The comparison runs to the end of the file, so any byte after the map scale would fail it.
  EXPECT_EQ(bytes.mid(at + baseEnd.size()), tail);

  // The members stayed the group's and the file reads back as a block.
  EXPECT_EQ(g->GetMember(0), f[1]);
  std::unique_ptr<TBlock> block = ReadBlockFile(path, nullptr, D.get());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->BlockName, QStringLiteral("valve"));
  EXPECT_EQ(block->MemberCount(), 2);
  EXPECT_EQ(block->MapScale, 100.0);
  EXPECT_EQ(RecordBytes(block->GetMember(1)), RecordBytes(f[3]));
}

TEST_F(TVRDrawingGroupsTest, OneFigureSavedAsBlockLeavesTheDrawingAsItWas)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[2]});
  const TDrawingSnapshot before = Snapshot(*D);
  const QString path = TempFile(QStringLiteral("pipe end.vrb"));
  D->SaveSelectionAsBlock(path);
  // A single figure needs no group around it. It is written as the block's only member while the
  // drawing, its selection and its undo list stay as they were.
  EXPECT_EQ(Snapshot(*D), before);
  EXPECT_EQ(D->UndoListCount(), 0);
  std::unique_ptr<TBlock> block = ReadBlockFile(path, nullptr, D.get());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->BlockName, QStringLiteral("pipe end"));
  ASSERT_EQ(block->MemberCount(), 1);
  EXPECT_EQ(RecordBytes(block->GetMember(0)), RecordBytes(f[2]));
}

TEST_F(TVRDrawingGroupsTest, BlockFileThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
  const std::vector<TFigure*> f = Four();
  SelectOnly({f[0]});
  EXPECT_THROW(D->SaveSelectionAsBlock(TempFile(QStringLiteral("no such folder/x.vrb"))), EStreamError);
  // Here the target is an existing folder. The save has to raise, and the folder must still be
  // there afterwards.
  EXPECT_THROW(D->SaveSelectionAsBlock(TestEnv::Root()), EStreamError);
  EXPECT_TRUE(QFileInfo(TestEnv::Root()).isDir());
}

TEST_F(TVRDrawingGroupsTest, OnlyFilesBeginningWithTBlockAreBlocks)
{
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    bool Block;
  };
  TLine line(1, 0, 0, 1, 1, psSolid, clBlack, rsNone, nullptr, 1, D.get());
  TBlock b(nullptr, D.get());
  // The members are passed beside the block and not added to it, so the line stays a local object
  // of this test.
  const QByteArray block = BlockFileBytes(b, {&line});
  const TCase cases[] = {{"block", block, true},
                         {"a line", RecordBytes(&line), false},
                         {"short", QByteArray("TBlo"), false},
                         {"empty", QByteArray(), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s(c.Bytes);
    EXPECT_EQ(IsBlockStream(s), c.Block);
    // IsBlockStream looks at the first bytes and goes back to the start. ReadBlockStream on the
    // next line depends on that, as it reads the same stream from the beginning.
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(ReadBlockStream(s, nullptr, D.get()) != nullptr, c.Block);
  }
  TMemoryStream cut(block.left(block.size() / 2));
  // Bytes that are no block give a null result without an exception. A stream that begins as a
  // block and then breaks off raises EStreamError instead, so callers have two outcomes to handle.
  EXPECT_THROW(ReadBlockStream(cut, nullptr, D.get()), EStreamError);
}

} // namespace
