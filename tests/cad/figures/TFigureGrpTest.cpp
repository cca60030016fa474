// Groups and blocks as figures: the record with nested member records (byte
// for byte, read back, damaged and nested too deep), bounds and the stored
// outline, transforms, grips and the grip drag, combined groups, member
// lookups, reloading in place, dissolving, and drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "cad/control/TVRDrawingTestSupport.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TText.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/VRRecords.h"
#include "TestEnv.h"

namespace {

// Lowest byte first, whatever the byte order of the machine: 1000 is 0x3E8 and gives E8 03 00 00.
// The expected records are built with this and not with the stream code under test.
QByteArray Le32(uint32_t V)
{
  QByteArray b;
  for (int i = 0; i < 4; ++i)
    b.append(char((V >> (8 * i)) & 0xFF));
  return b;
}

// A tag byte, a four-byte length and then the bytes. An empty blob is therefore five bytes long,
// with a length of 0.
QByteArray Blob(uint8_t Tag, const QByteArray& Bytes)
{
  return QByteArray(1, char(Tag)) + Le32(static_cast<uint32_t>(Bytes.size())) + Bytes;
}

// The qualified call bypasses the virtual one, so even for a group or a block just the part
// written by the figure base comes out. Class name included, it is the head of the expected
// records below.
QByteArray BaseRecord(TFigure& F)
{
  TMemoryStream s;
  F.TFigure::SaveToStream(s);
  return s.Bytes();
}

// Makes a figure from a full record, class name first, with no layer given. The caller owns the
// result; an EStreamError from a damaged record passes through to the test.
std::unique_ptr<TFigure> ReadBack(const QByteArray& Bytes, TVRDrawing* D)
{
  TMemoryStream s(Bytes);
  return TFigure::CreateFromStream(s, nullptr, D, 1);
}

class TFigureGrpTest : public TDrawingTest {
protected:
  // CreateFromStream finds a class by the name in the record, so the classes the tests read back
  // must be registered first. Some tests call SetUp again inside a loop to start each case on a
  // new drawing.
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TFigureGrp::StaticClass());
    RegisterFigureClass(TBlock::StaticClass());
    RegisterFigureClass(TEditTestBox::StaticClass());
    RegisterFigureClass(TCircle::StaticClass());
    RegisterFigureClass(TEllipse::StaticClass());
  }
  // The line belongs to the caller and is not yet in the drawing, although it already points to
  // the drawing and to one of its layers.
  std::unique_ptr<TLine> Line(double X1, double Y1, double X2, double Y2, int32_t Layer = 0)
  {
    return std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, D->GetLayer(Layer), 1, D.get());
  }
  // Gives a group that owns its lines but is not in the drawing. UpdateOutline comes after the
  // last member, so the stored corners cover them all.
  std::unique_ptr<TFigureGrp> Group(std::initializer_list<std::array<double, 4>> Lines)
  {
    auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
    for (const auto& l : Lines)
      g->AddFigure(Line(l[0], l[1], l[2], l[3]));
    g->UpdateOutline();
    return g;
  }
};

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST_F(TFigureGrpTest, RecordIsBaseThenCountCombinedMarkAndMemberRecords)
{
  for (bool combined : {false, true}) {
    SCOPED_TRACE(combined ? "combined" : "plain");
    auto g = Group({{0, 0, 10, 0}, {0, 5, 10, 20}});
    g->SetCombinedAll(combined);
    // Taken after SetCombinedAll, so that anything this call changes in the base part is in the
    // expected bytes too.
    QByteArray expected = BaseRecord(*g);
    expected += QByteArray(1, char(20)) + Le32(2);
    // The mark is written just for a combined group; a plain one has no byte for it. The length 2
    // is passed along with the literal.
    if (combined)
      expected += QByteArray("\x5A\x01", 2); // tag 90, byte 1
    expected += Blob(150, RecordBytes(g->GetMember(0)));
    expected += Blob(150, RecordBytes(g->GetMember(1)));
    EXPECT_EQ(RecordBytes(g.get()), expected);
    // The length 11 covers the ten letters and the closing zero. Without it the zero would end the
    // literal and go unchecked.
    EXPECT_TRUE(expected.startsWith(QByteArray("TFigureGrp\0", 11)));
  }
}

TEST_F(TFigureGrpTest, NestedMemberRecordsAreTheSameOnAFileBehindOtherBytes)
{
  auto g = Group({{0, 0, 10, 0}});
  // The second member is itself a group, so its blob holds a complete group record with blobs of
  // its own.
  g->AddFigure(Group({{1, 1, 2, 2}, {3, 3, 4, 5}}));
  QByteArray expected = BaseRecord(*g);
  expected += QByteArray(1, char(20)) + Le32(2);
  expected += Blob(150, RecordBytes(g->GetMember(0)));
  expected += Blob(150, RecordBytes(g->GetMember(1)));
  EXPECT_EQ(RecordBytes(g.get()), expected);
  const QString path = TestEnv::Root() + "/group.bin";
  {
    TFileStream file(path, fmCreate);
    // Three bytes ahead of the record make it start at offset 3. A writer that took positions from
    // the start of the stream would put its lengths in the wrong place.
    file.WriteBuffer("pre", 3);
    g->SaveToStream(file);
    // The stream must end up behind the record. A writer that goes back to fill in a length has to
    // return to the end, or the next write would land inside the record.
    EXPECT_EQ(file.Position(), file.Size());
  }
  // The file stream is closed at the end of the block above, before the file is loaded here.
  TMemoryStream back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Bytes(), QByteArray("pre") + expected);
}

TEST_F(TFigureGrpTest, RecordReadsBackWithMembersAndCombinedMark)
{
  auto g = Group({{0, 0, 10, 0}, {0, 5, 10, 20}});
  auto inner = Group({{1, 1, 2, 2}});
  g->AddFigure(std::move(inner));
  g->SetCombinedAll(true);
  const QByteArray bytes = RecordBytes(g.get());
  std::unique_ptr<TFigure> f = ReadBack(bytes, D.get());
  auto* r = dynamic_cast<TFigureGrp*>(f.get());
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->MemberCount(), 3);
  EXPECT_EQ(r->GroupCombined, 1);
  EXPECT_EQ(r->GetMember(0)->ClassName(), QStringLiteral("TLine"));
  EXPECT_EQ(r->GetMember(0)->Combined, 1);
  auto* nested = dynamic_cast<TFigureGrp*>(r->GetMember(2));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->MemberCount(), 1);
  // A combined group inside a combined group is part of the outer shape.
  EXPECT_EQ(nested->GroupCombined, 0);
  // Writing the figure again must give the same bytes, which also covers fields not checked one by
  // one here.
  EXPECT_EQ(RecordBytes(r), bytes);
  // The outline is the members' bounds: (0, 0) to (10, 20).
  EXPECT_EQ(r->GetPoint(1), DoublePoint(0, 0));
  EXPECT_EQ(r->GetPoint(3), DoublePoint(10, 20));
}

TEST_F(TFigureGrpTest, BlockRecordAddsNameZeroCornersAndMapScale)
{
  // Set before the block is made, because a new block takes its map scale from the drawing.
  D->SetMapScale(100);
  TBlock b(nullptr, D.get());
  EXPECT_EQ(b.MapScale, 100.0);
  b.AddFigure(Line(0, 0, 10, 10));
  b.UpdateOutline();
  b.BlockName = QStringLiteral("valve");
  QByteArray expected = BaseRecord(b);
  expected += QByteArray(1, char(20)) + Le32(1);
  expected += Blob(150, RecordBytes(b.GetMember(0)));
  // Seven bytes: 0xB4, which is tag 180, the five letters of the name and a closing zero.
  expected += QByteArray("\xB4valve\0", 7);
  expected += QByteArray(1, char(95)) + QByteArray(1, char(b.VertZero));
  expected += QByteArray(1, char(96)) + QByteArray(1, char(b.HorzZero));
  double scale = 100;
  // The scale is stored as the eight raw bytes of the double.
  expected += QByteArray(1, char(220)) + QByteArray(reinterpret_cast<const char*>(&scale), 8);
  const QByteArray bytes = RecordBytes(&b);
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(bytes.startsWith("TBlock"));

  std::unique_ptr<TFigure> f = ReadBack(bytes, D.get());
  auto* r = dynamic_cast<TBlock*>(f.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BlockName, QStringLiteral("valve"));
  // The corners read from the record land in StoredVertZero and StoredHorzZero, apart from the
  // block's own VertZero and HorzZero.
  EXPECT_EQ(r->StoredVertZero, b.VertZero);
  EXPECT_EQ(r->StoredHorzZero, b.HorzZero);
  EXPECT_EQ(r->MapScale, 100.0);
  EXPECT_EQ(r->MemberCount(), 1);
}

TEST_F(TFigureGrpTest, BlockReadsLegacyMapScaleAndDropsOtherStrings)
{
  TBlock b(nullptr, D.get());
  b.BlockName = QStringLiteral("pump");
  TMemoryStream s;
  // Just the base part is written by the figure; the tagged fields after it are put in by hand to
  // get a record that SaveToStream does not produce.
  b.TFigure::SaveToStream(s);
  WriteTaggedString(180, s, QStringLiteral("pump"));
  // This string has to be read over in full although it is dropped. The map scale and the zero
  // corner behind it come out right only if the reader stays in step.
  WriteTaggedString(181, s, QStringLiteral("old note"));
  // Here the scale is an integer under tag 25, not a double under tag 220; 250 is read as 250.0.
  WriteTaggedInteger(25, s, 250);
  WriteTaggedByte(95, s, 1);
  std::unique_ptr<TFigure> f = ReadBack(s.Bytes(), D.get());
  auto* r = dynamic_cast<TBlock*>(f.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->MapScale, 250.0);
  EXPECT_EQ(r->BlockName, QStringLiteral("pump"));
  EXPECT_EQ(r->StoredVertZero, 1);
  EXPECT_EQ(r->MemberCount(), 0);
}

TEST_F(TFigureGrpTest, DamagedMembersAreRefusedOrSkipped)
{
  auto g = Group({{0, 0, 10, 0}});
  const QByteArray base = BaseRecord(*g);
  const QByteArray member = RecordBytes(g->GetMember(0));
  // Members is compared just for the records that can be read; for a refused one it has no
  // meaning.
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    bool Refused;
    int Members;
  };
  QByteArray unknown = member;
  // The new name is as long as TLine, so nothing else in the member record shifts and the unknown
  // class is its one difference.
  unknown.replace(0, 5, "TXine");
  // In the first case the blob length is right and the member inside it ends too early; in the
  // second the length 1000 runs past the end of the record. An unknown member can be skipped
  // because its blob tells its length, so the line after it is still read. No case writes the
  // count under tag 20, so the members come from the blobs alone.
  const TCase cases[] = {
      {"member cut before BaseEnd", base + Blob(150, member.left(20)), true, 0},
      {"blob longer than the record", base + QByteArray(1, char(150)) + Le32(1000) + member, true, 0},
      {"member of an unknown class is skipped", base + Blob(150, unknown) + Blob(150, member), false, 1},
      {"empty blob", base + Blob(150, QByteArray()), false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Refused) {
      // The whole read must fail; a group with part of its members would not do.
      EXPECT_THROW(ReadBack(c.Bytes, D.get()), EStreamError);
      continue;
    }
    std::unique_ptr<TFigure> f = ReadBack(c.Bytes, D.get());
    auto* r = dynamic_cast<TFigureGrp*>(f.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->MemberCount(), c.Members);
  }
}

TEST_F(TFigureGrpTest, GroupsNestedTooDeepAreRefused)
{
  // Groups each holding the next: a record at nesting depth 32 cannot carry
  // even the empty lists every figure writes, so 31 levels are read and 32
  // are not.
  for (int levels : {31, 32}) {
    SCOPED_TRACE(levels);
    // Built from the inside out: the line is the core and each pass wraps one more group around
    // what is there, so levels counts the groups and not the line.
    std::unique_ptr<TFigure> inner = Line(0, 0, 1, 1);
    for (int i = 0; i < levels; ++i) {
      auto g = std::make_unique<TFigureGrp>(nullptr, D.get());
      g->AddFigure(std::move(inner));
      inner = std::move(g);
    }
    const QByteArray bytes = RecordBytes(inner.get());
    if (levels == 31)
      EXPECT_NE(ReadBack(bytes, D.get()), nullptr);
    else
      EXPECT_THROW(ReadBack(bytes, D.get()), EStreamError);
  }
}

TEST_F(TFigureGrpTest, ReloadRefillsTheSameMemberObjects)
{
  auto g = Group({{0, 0, 10, 0}, {0, 5, 10, 20}});
  auto inner = Group({{1, 1, 2, 2}});
  // The plain pointer is taken before the inner group is handed over. It is compared later to see
  // whether a nested member is still the same object.
  TFigure* innerLine = inner->GetMember(0);
  g->AddFigure(std::move(inner));
  TFigure* first = g->GetMember(0);
  const QByteArray before = RecordBytes(g.get());
  g->Move(3, 4);
  // The move must really change the record. Otherwise the equality after the reload would prove
  // nothing.
  ASSERT_NE(RecordBytes(g.get()), before);

  TMemoryStream s(before);
  QString cls;
  // LoadFromStream starts behind the class name, which CreateFromStream would have read, so the
  // test reads it off first.
  ReadStringZ(s, cls);
  // While this is on, a read fills the existing members, also those in nested groups, so pointers
  // to them stay valid. It is switched off again because the next read is meant to replace them.
  g->SetReloadMembers(true);
  g->LoadFromStream(s);
  g->SetReloadMembers(false);
  EXPECT_EQ(g->GetMember(0), first);
  EXPECT_EQ(static_cast<TFigureGrp*>(g->GetMember(2))->GetMember(0), innerLine);
  EXPECT_EQ(RecordBytes(g.get()), before);

  // Without reloading, a record read into a group replaces its members.
  TMemoryStream t(before);
  ReadStringZ(t, cls);
  g->LoadFromStream(t);
  // Three members and not six: the old ones are dropped before the record's members go in.
  EXPECT_EQ(g->MemberCount(), 3);
  EXPECT_EQ(RecordBytes(g.get()), before);
}

// ---------------------------------------------------------------------------
// Bounds, transforms, grips
// ---------------------------------------------------------------------------

TEST_F(TFigureGrpTest, SmallGroupsAskMembersLargeOnesKeepTheOutline)
{
  struct TCase {
    int Members;
    bool FollowsMember;
  };
  // Two members are asked for their bounds at every call, while five are answered from the stored
  // outline. The tests do not pin down where between the two the change lies.
  for (const TCase c : {TCase{2, true}, TCase{5, false}}) {
    SCOPED_TRACE(c.Members);
    auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
    // The lines follow one another along x, from i to i + 1, so the right edge equals the number
    // of members.
    for (int i = 0; i < c.Members; ++i)
      g->AddFigure(Line(i, 0, i + 1, 1));
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    // The maxima come first in the argument list, then the minima.
    g->GetBounds(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, c.Members);
    // A member moved behind the group's back.
    g->GetMember(0)->Move(-10, 0);
    g->GetBounds(maxX, maxY, minX, minY);
    EXPECT_EQ(minX, c.FollowsMember ? -10 : 0);
    // Adding a member makes the outline stale.
    g->AddFigure(Line(0, 0, 1, 50));
    g->GetBounds(maxX, maxY, minX, minY);
    EXPECT_EQ(maxY, 50);
    EXPECT_EQ(minX, -10);
  }
}

TEST_F(TFigureGrpTest, TransformsMoveMembersAndOutline)
{
  auto g = Group({{0, 0, 10, 0}, {0, 0, 0, 5}});
  g->Move(2, 3);
  EXPECT_EQ(g->GetMember(0)->GetPoint(2), DoublePoint(12, 3));
  // Point 3 is the corner with the largest x and y: (10, 5) moved by (2, 3).
  EXPECT_EQ(g->GetPoint(3), DoublePoint(12, 8));
  // Mirror about x = 0: the outline is rebuilt from the mirrored members.
  g->Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
  // Point 1 is again the corner with the smallest x and y. Mirroring the stored corners one by one
  // would have left (-2, 3) here.
  EXPECT_EQ(g->GetPoint(1), DoublePoint(-12, 3));
  EXPECT_EQ(g->GetPoint(3), DoublePoint(-2, 8));
  // Scales x by 2 about -12. The mirrored line starts at x = -2, which is 10 from there, and goes
  // to -12 + 2 * 10 = 8; y keeps its value.
  g->Scale(DoublePoint(-12, 3), 2, 1);
  EXPECT_EQ(g->GetMember(0)->GetPoint(1), DoublePoint(8, 3));
  EXPECT_EQ(g->GetPoint(3), DoublePoint(8, 8));
}

TEST_F(TFigureGrpTest, FlipAxesFlipsTheMembersAndTheOutline)
{
  // A block written with the other vertical zero: every member's y becomes
  // WorkHeight - y, and the outline follows.
  auto g = Group({{0, 10, 20, 30}});
  const double h = D->WorkHeight();
  // Passes the opposite vertical zero and the horizontal zero the group already has, so y flips
  // and x does not change.
  g->FlipAxes(g->VertZero == 0 ? 1 : 0, g->HorzZero);
  EXPECT_EQ(g->GetMember(0)->GetPoint(1), DoublePoint(0, h - 10));
  EXPECT_EQ(g->GetMember(0)->GetPoint(2), DoublePoint(20, h - 30));
  // The flip swaps the order in y: the end that was at 30 is now the lower value, so corner 1 has
  // h - 30 and corner 3 has h - 10.
  EXPECT_EQ(g->GetPoint(1), DoublePoint(0, h - 30));
  EXPECT_EQ(g->GetPoint(3), DoublePoint(20, h - 10));
}

TEST_F(TFigureGrpTest, GripsSitOnCornersAndSideMiddles)
{
  auto* g = static_cast<TFigureGrp*>(D->AddFigure(Group({{0, 0, 10, 0}, {0, 0, 0, 6}})));
  g->Select();
  ASSERT_EQ(g->Handles.size(), 8u);
  // The grips run round the outline from the min-min corner, corners and side middles in turn. Odd
  // numbers are corners and even ones middles: number 2 is at (5, 0), number 4 at (10, 3).
  const TDoublePoint at[8] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 3, 0},
                              {10, 6, 0}, {5, 6, 0}, {0, 6, 0}, {0, 3, 0}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->Handles[i]->Index, i + 1);
    EXPECT_EQ(g->Handles[i]->Kind, 6);
    EXPECT_EQ(g->Handles[i]->Color, clRed);
    EXPECT_EQ(DoublePoint(g->Handles[i]->X, g->Handles[i]->Y), at[i]);
  }
}

TEST_F(TFigureGrpTest, GripDragScalesAboutTheOppositeSide)
{
  // A group 10 wide and 5 high: dragging the right grip (4) 5 units right
  // scales x by 1 + 5 / 10 = 1.5 about the left side x = 0; dragging the top
  // grip (2) from y = 0 to y = -5 scales y by 1 + (-5) / (0 - 5) = 2 about the
  // bottom y = 5.
  struct TCase {
    int Grip;
    double X, Y;
    TDoublePoint Corner1, Corner3;
  };
  // The third case drags the left grip (8) to (0, 2.5), where it already is. The factor is 1 and
  // the corners must not change.
  const TCase cases[] = {{4, 15, 2.5, {0, 0, 0}, {15, 5, 0}},
                         {2, 5, -5, {0, -5, 0}, {10, 5, 0}},
                         {8, 0, 2.5, {0, 0, 0}, {10, 5, 0}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Grip);
    // A new drawing for each case, so every drag starts from the same 10 by 5 group.
    SetUp();
    auto* g = static_cast<TFigureGrp*>(D->AddFigure(Group({{0, 0, 10, 5}})));
    g->Select();
    TModPoint* grip = g->Handles[c.Grip - 1];
    std::unique_ptr<TFigure> trace = g->CreateEditTrace();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->Mode, 0);
    // The order of a real drag: the trace is made first, DragHandle works on it, and
    // CommitHandleDrag with the same grip, pointer and trace brings the result to the group.
    g->DragHandle(D.get(), grip, 0, c.X, c.Y, trace.get());
    g->CommitHandleDrag(D.get(), grip, 0, c.X, c.Y, trace.get());
    EXPECT_EQ(g->GetPoint(1), c.Corner1);
    EXPECT_EQ(g->GetPoint(3), c.Corner3);
  }
}

TEST_F(TFigureGrpTest, UnevenScaleTurnsACircleMemberIntoAnEllipse)
{
  for (double sy : {1.0, 2.0}) {
    SCOPED_TRACE(sy);
    SetUp();
    auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
    g->AddFigure(std::make_unique<TCircle>(1, 10, 10, 5, psSolid, clBlack, bsClear, clNone, D->GetLayer(0), 1,
                                           D.get()));
    g->AddFigure(Line(0, 0, 1, 1));
    g->UpdateOutline();
    auto* grp = static_cast<TFigureGrp*>(D->AddFigure(std::move(g)));
    SelectOnly({grp});
    const TDrawingSnapshot before = Snapshot(*D);
    // The undo step has to be taken before Scale, because Scale may put an object of another class
    // in the member's place.
    D->PushModifyUndo(nullptr);
    grp->Scale(DoublePoint(0, 0), 2, sy);
    // The member is fetched again after Scale: with uneven factors the circle object has been
    // replaced, and a pointer kept from before would not lead to the ellipse.
    auto* e = dynamic_cast<TEllipse*>(grp->GetMember(0));
    if (sy == 2.0) {
      // Even factors keep the circle: radius 5 * 2 = 10 about (20, 20).
      ASSERT_NE(dynamic_cast<TCircle*>(grp->GetMember(0)), nullptr);
      EXPECT_EQ(grp->GetMember(0)->Radius, 10);
      continue;
    }
    // (2, 1): an ellipse about (20, 10) with half-axes 10 and 5.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPoint(1), DoublePoint(20, 10));
    EXPECT_DOUBLE_EQ(e->RadiusX, 10);
    EXPECT_DOUBLE_EQ(e->RadiusY, 5);
    // The history is kept: undo brings the circle back.
    ASSERT_EQ(D->UndoListCount(), 1);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    // Undo must restore the class of the member and not just its numbers, so the member is looked
    // up afresh once more.
    EXPECT_NE(dynamic_cast<TCircle*>(grp->GetMember(0)), nullptr);
  }
}

TEST_F(TFigureGrpTest, ReplaceTextReachesTextsInNestedGroups)
{
  auto g = Group({{0, 0, 10, 0}});
  auto inner = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  inner->AddFigure(std::make_unique<TText>(QStringLiteral("Proje: <prj>"), 0, 0, 5, 0, QStringLiteral("Arial"), 0,
                                           clBlack, D->GetLayer(0), 1, D.get()));
  // Taken while the inner group is still at hand. The text stays the same object when that group
  // moves into the outer one.
  auto* t = static_cast<TText*>(inner->GetMember(0));
  g->AddFigure(std::move(inner));
  // Called on the outer group, two levels above the text. The placeholder alone is replaced; the
  // rest of the string stays.
  g->ReplaceText(QStringLiteral("<prj>"), QStringLiteral("Ev"));
  EXPECT_EQ(t->Text, QStringLiteral("Proje: Ev"));
}

// ---------------------------------------------------------------------------
// Combined groups, lookups, dissolving
// ---------------------------------------------------------------------------

TEST_F(TFigureGrpTest, CombinedInsideCombinedLosesItsOwnMark)
{
  auto outer = Group({{0, 0, 10, 0}});
  auto inner = Group({{0, 0, 5, 5}});
  // The inner group is combined on its own first, so that there is a mark for the outer group to
  // take away.
  inner->SetCombinedAll(true);
  TFigureGrp* in = inner.get();
  outer->AddFigure(std::move(inner));
  outer->SetCombinedAll(true);
  EXPECT_EQ(outer->GroupCombined, 1);
  EXPECT_EQ(in->GroupCombined, 0);
  // GroupCombined says that a group joins its members into one shape, Combined that a figure is
  // part of such a shape. The inner group loses the first and gets the second.
  EXPECT_EQ(in->Combined, 1);
  EXPECT_TRUE(outer->IsClosed());
  TFigureList collected;
  outer->CollectMembers(collected);
  // A combined group counts as one figure, so it collects itself and not its members.
  EXPECT_EQ(collected, TFigureList{outer.get()});
  outer->SetCombinedAll(false);
  collected.clear();
  outer->CollectMembers(collected);
  EXPECT_EQ(collected.size(), 2u); // the line and the inner group's line
}

TEST_F(TFigureGrpTest, MembersAreFoundAndRemovedByNameWithoutBeingFreed)
{
  auto g = Group({{0, 0, 10, 0}});
  auto inner = Group({{0, 0, 5, 5}});
  inner->GetMember(0)->Name = QStringLiteral("pipe");
  TFigure* pipe = inner->GetMember(0);
  g->AddFigure(std::move(inner));
  EXPECT_EQ(g->FindMemberByName(QStringLiteral("pipe")), pipe);
  // The lookup is case-sensitive.
  EXPECT_EQ(g->FindMemberByName(QStringLiteral("PIPE")), nullptr);
  // Cleared so that the 1 checked below can come only from the removal.
  g->Modified = 0;
  // The line sits in the nested group, so the removal has to search below the direct members.
  // Ownership passes to the caller, and a name that is not found gives an empty pointer.
  std::unique_ptr<TFigure> taken = g->RemoveMemberByName(QStringLiteral("pipe"));
  ASSERT_EQ(taken.get(), pipe); // alive: the caller holds it
  EXPECT_EQ(g->Modified, 1);
  EXPECT_EQ(g->FindMemberByName(QStringLiteral("pipe")), nullptr);
  EXPECT_EQ(g->RemoveMemberByName(QStringLiteral("pipe")), nullptr);
}

TEST_F(TFigureGrpTest, UngroupHandsMembersToTheDrawingUnlessLocked)
{
  auto* g = static_cast<TFigureGrp*>(D->AddFigure(Group({{0, 0, 10, 0}, {0, 5, 10, 5}})));
  TFigure* a = g->GetMember(0);
  // The lock makes Ungroup do nothing: the group stays the single figure of the drawing.
  g->NoUngroup = 1;
  g->Ungroup();
  EXPECT_EQ(g->Dissolved, 0);
  EXPECT_EQ(D->FigureCount(), 1);

  g->NoUngroup = 0;
  g->SetCombinedAll(true);
  g->Ungroup();
  EXPECT_EQ(g->Dissolved, 1);
  EXPECT_EQ(g->MemberCount(), 0);
  EXPECT_EQ(g->DissolvedMembers().size(), 2u);
  // The emptied group is still in the drawing at index 0, with its two former members behind it.
  // Ungroup does not take the group itself out.
  EXPECT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->GetFigure(1), a);
  EXPECT_EQ(a->Selected(), 1);
  // A freed member must lose the combined mark, as it is no longer part of a larger shape.
  EXPECT_EQ(a->Combined, 0);
  // The caller takes the dissolved group out; the members stay.
  D->DeleteFigure(g);
  EXPECT_EQ(D->FigureCount(), 2);
  EXPECT_EQ(D->GetFigure(0), a);
}

TEST_F(TFigureGrpTest, ContextMenuTogglesAndUngroups)
{
  auto* g = static_cast<TFigureGrp*>(D->AddFigure(Group({{0, 0, 10, 0}, {0, 5, 10, 5}})));
  int32_t tag = 100;
  g->BuildContextMenu(nullptr, tag);
  // The menu takes four numbers, 100 to 103, and moves tag on to the next free one. The calls
  // below use those numbers to pick an item.
  EXPECT_EQ(tag, 104);
  g->RunContextMenuItem(100);
  EXPECT_EQ(g->GroupCombined, 1);
  g->RunContextMenuItem(102);
  EXPECT_EQ(g->KeepRatio, 1);
  g->NoUngroup = 1;
  g->RunContextMenuItem(101);
  EXPECT_EQ(D->FigureCount(), 1); // a locked group stays whole
  g->NoUngroup = 0;
  g->RunContextMenuItem(101);
  EXPECT_EQ(D->FigureCount(), 2);
  // Unlike a direct call of Ungroup, the menu item also takes the group out of the drawing, which
  // leaves the two members.
  EXPECT_EQ(D->IndexOfFigure(g), -1);
}

TEST_F(TFigureGrpTest, CloneCopiesMembersAndSettings)
{
  auto g = Group({{0, 0, 10, 0}, {0, 5, 10, 5}});
  g->SetCombinedAll(true);
  g->Angle = 0.5;
  std::unique_ptr<TFigure> c = g->Clone();
  auto* r = dynamic_cast<TFigureGrp*>(c.get());
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->MemberCount(), 2);
  // The copy has member objects of its own, so a change to one group does not reach the other.
  EXPECT_NE(r->GetMember(0), g->GetMember(0));
  EXPECT_NE(r->Name, g->Name);
  EXPECT_EQ(r->GroupCombined, 1);
  EXPECT_EQ(r->Angle, 0.5);
  EXPECT_EQ(r->GetPoint(3), g->GetPoint(3));

  TBlock b(nullptr, D.get());
  b.BlockName = QStringLiteral("valve");
  b.MapScale = 20;
  b.StoredVertZero = 1;
  b.AddFigure(Line(0, 0, 1, 1));
  std::unique_ptr<TFigure> bc = b.Clone();
  auto* rb = dynamic_cast<TBlock*>(bc.get());
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->BlockName, QStringLiteral("valve"));
  EXPECT_EQ(rb->MapScale, 20);
  EXPECT_EQ(rb->StoredVertZero, 1);
  EXPECT_EQ(rb->MemberCount(), 1);
  // The name is made of the block name and the figure's number: with an Identity of 7 it would be
  // valve7.
  rb->MakeUniqueName();
  EXPECT_EQ(rb->Name, QStringLiteral("valve") + QString::number(rb->Identity));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(TFigureGrpTest, PlainGroupDrawsItsShownMembers)
{
  const int32_t hidden = D->AddLayer(QStringLiteral("hidden"));
  D->GetLayer(hidden)->State = lsHidden;
  auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  g->AddFigure(Line(10, 10, 100, 10));
  // The group is on the visible layer 0 and this member on the hidden one, so the member's own
  // layer decides whether it is drawn.
  g->AddFigure(Line(10, 40, 100, 40, hidden));
  g->UpdateOutline();
  D->AddFigure(std::move(g));
  // The image is read after painting; before that it would not show the new group.
  D->PaintNow();
  const QImage& img = D->CleanImage();
  // WorldToSurface changes its arguments in place, so X and Y are taken by value. The limit of 100
  // lets a black line blended with its background still count as ink.
  auto ink = [&](double X, double Y) {
    D->WorldToSurface(X, Y);
    const QRgb c = img.pixel(static_cast<int>(std::lround(X)), static_cast<int>(std::lround(Y)));
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
  };
  EXPECT_TRUE(ink(50, 10));
  EXPECT_FALSE(ink(50, 40));
}

/// The colour of the clean page image at a world point.
QRgb PixelAt(TVRDrawing& D, double X, double Y)
{
  D.WorldToSurface(X, Y);
  return D.CleanImage().pixel(static_cast<int>(std::lround(X)), static_cast<int>(std::lround(Y)));
}

TEST_F(TFigureGrpTest, CombinedGroupFillsItsMemberOutlinesAsOneShape)
{
  // Two solid red squares overlapping in (40..60, 40..60): drawn as one shape
  // with the alternate fill, the overlap stays empty.
  RegisterFigureClass(TRectangle::StaticClass());
  auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  // The squares run from 10 to 60 and from 40 to 90 on both axes.
  for (double o : {10.0, 40.0})
    g->AddFigure(std::make_unique<TRectangle>(1, o, o, o + 50, o + 50, psSolid, clBlack, bsSolid, clRed,
                                              D->GetLayer(0), 1, D.get()));
  g->SetCombinedAll(true);
  g->UpdateOutline();
  auto* grp = static_cast<TFigureGrp*>(D->AddFigure(std::move(g)));
  D->PaintNow();
  // The mask drops the alpha byte, so just red, green and blue are compared.
  EXPECT_EQ(PixelAt(*D, 20, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(PixelAt(*D, 80, 80) & 0xFFFFFF, 0xFF0000u);
  // (50, 50) lies in both squares. Two squares filled one after the other would make it red.
  EXPECT_NE(PixelAt(*D, 50, 50) & 0xFFFFFF, 0xFF0000u);
  // The group took its first member's brush; its region answers the hit test.
  EXPECT_EQ(grp->BrushColor, clRed);
  EXPECT_TRUE(grp->HitTest(20, 20));
  EXPECT_FALSE(grp->HitTest(150, 150));
}

TEST_F(TFigureGrpTest, DrawScaleDrawsBoundsAndHitsAboutTheCentre)
{
  // A line from (10, 10) to (30, 10) drawn at scale 2 about its centre
  // (20, 10) reaches from x = 0 to x = 40.
  auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  g->AddFigure(Line(10, 10, 30, 10));
  g->UpdateOutline();
  // Set after UpdateOutline, so the outline was built from the unscaled line and the factor comes
  // in when the group is asked for bounds, hit or drawn.
  g->DrawScale = 2;
  auto* grp = static_cast<TFigureGrp*>(D->AddFigure(std::move(g)));
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  grp->GetBounds(maxX, maxY, minX, minY);
  // Half the line is 10 long and becomes 20, so the bounds go from 20 - 20 = 0 to 20 + 20 = 40.
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(maxX, 40);
  // The unscaled line ends at x = 30, so a hit at 35 shows that the test uses the scaled shape; 45
  // lies beyond the scaled end at 40.
  EXPECT_TRUE(grp->HitTest(35, 10));
  EXPECT_FALSE(grp->HitTest(45, 10));
  D->PaintNow();
  EXPECT_LT(qRed(PixelAt(*D, 35, 10)), 100);
  EXPECT_LT(qRed(PixelAt(*D, 3, 10)), 100);
  // The view's conversion is back to normal after the group drew.
  EXPECT_EQ(FigureDrawScale, 1.0);
  // Scale and offset are shared by all drawing code. If they were left set, figures drawn after
  // this group would be scaled and shifted as well.
  EXPECT_EQ(FigureDrawOffset, TDoublePoint{});
}

} // namespace
