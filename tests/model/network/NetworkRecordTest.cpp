// The network, knot and segment records: bytes against hand-written
// fixtures, every older version, and damaged records.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/figures/TLine.h"
#include "cad/figures/VRFigureClasses.h"
#include "cad/foundation/VRRecords.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/PlanUnit.h"
#include "NetworkFakes.h"

namespace {
/// The network's own items: the record's bytes after the base part's end item.
QByteArray OwnItems(const QByteArray& Record)
{
  // The marker is the tag byte 0xB4, the text BaseEnd and a zero byte. The pieces are joined
  // rather than written as one literal, because the hex escape would swallow the B and a of
  // BaseEnd as further digits.
  const QByteArray end = QByteArray("\xB4") + "BaseEnd" + QByteArray(1, '\0');
  const qsizetype at = Record.indexOf(end);
  // A record without the marker gives an empty array, so a comparison against expected items fails
  // plainly instead of starting at a wrong offset.
  return at < 0 ? QByteArray() : Record.mid(at + end.size());
}

// Frames Content as a block: the tag byte, an int32 length, then the content. The length counts
// neither the tag nor itself.
QByteArray Block(uint8_t Tag, const QByteArray& Content)
{
  return Bytes().B(Tag).I(static_cast<int32_t>(Content.size())).Raw(Content).Data;
}

/// A knot record of version 5 at (X, Y, Z) with no shifts or flags.
QByteArray Knot5(double X, double Y, double Z, uint8_t Fixed = 0)
{
  // Offsets that other tests cut at: version at 0, X at 1, Y at 9, Z at 17, the plan shifts at 25
  // and 33, an int32 at 41, then the fixed, start-mark and stored-mark bytes at 45 to 47, 48 bytes
  // in all.
  return Bytes().B(5).D(X).D(Y).D(Z).D(0).D(0).I(-1).B(Fixed).B(0).B(0).Data;
}

/// A segment record of version 1 between two knot indexes.
QByteArray Segment1(int32_t A, int32_t B) { return Bytes().B(1).I(A).I(B).B(2).Data; }

/// A record of the network's own items after a base figure part.
QByteArray WithItems(const QByteArray& Items)
{
  TPipe base(nullptr, nullptr, 1);
  // The qualified call bypasses the TPipe override, so the record holds the base part alone and
  // the caller's items can follow it directly.
  const QByteArray record = Written([&](TStream& s) { base.TFigure::SaveToStream(s); });
  return record + Items;
}

std::unique_ptr<TPipe> ReadNetwork(const QByteArray& Record, IPlanProject* Project)
{
  TMemoryStream s(Record);
  return TPipe::CreateFromStream(s, nullptr, Project, nullptr, 1);
}

/// The message of the stream error that reading Record raises; empty when none.
QString Refusal(const QByteArray& Record, IPlanProject* Project)
{
  // Only EStreamError is caught; another exception type escapes and fails the calling test. An
  // error with an empty message would look like a successful read, so callers check that the text
  // is not empty.
  try {
    ReadNetwork(Record, Project);
  } catch (const EStreamError& e) {
    return e.Message();
  }
  return QString();
}
} // namespace

using NetworkRecord = NetworkFixture;

TEST_F(NetworkRecord, RootOnlyNetworkWritesItsItemsAndFourBlocks)
{
  // Clear leaves one knot at the origin, which is also the root. That is why block 151 counts one
  // knot while blocks 152 to 154 hold only a zero count.
  Net->Clear();
  Net->PageSize = 297;
  const QByteArray items = OwnItems(Written([&](TStream& s) { Net->SaveToStream(s); }));
  const QByteArray expected = Bytes()
                                  .B(90).B(2).B(91).B(0).B(92).B(0).B(93).B(1).B(94).B(0).B(95).B(1).B(96).B(0)
                                  .B(97).B(0)
                                  .B(21).I(0).B(22).I(0).B(23).I(0).B(24).I(-1).B(25).I(21)
                                  .B(220).D(297).B(221).D(0).B(222).D(0).B(223).D(0).B(224).D(0)
                                  .Raw(Block(151, Bytes().I(1).Raw(Knot5(0, 0, 0)).Data))
                                  .Raw(Block(152, Bytes().I(0).Data))
                                  .Raw(Block(153, Bytes().I(0).Data))
                                  .Raw(Block(154, Bytes().I(0).Data))
                                  .Data;
  EXPECT_EQ(items.toHex(' '), expected.toHex(' '));
  EXPECT_EQ(Net->RecordVersion, 2);
}

TEST_F(NetworkRecord, KnotRecordByteForByte)
{
  // The coordinates reach the record cut to thousandths: 1.23456 as 1.234 and -0.0005 as plain
  // zero. A negative zero would differ in its sign bit and fail the byte comparison.
  TPipeKnot* k = Knot(1.23456, -1.23456, -0.0005);
  k->PlanShiftX = 3.5;
  k->PlanShiftY = -2.25;
  k->Fixed = true;
  k->StartMark = 2;
  // The last flag of the record comes from membership in this list, not from a field of the knot,
  // which is why saving a knot needs the network as well.
  Net->StoredMarks.push_back(k);
  const QByteArray bytes = Written([&](TStream& s) { k->SaveToStream(s, *Net); });
  // One version byte, five doubles, one int32 and three flag bytes: 1 + 40 + 4 + 3 = 48.
  EXPECT_EQ(bytes.size(), 48);
  EXPECT_EQ(bytes.toHex(' '),
            Bytes().B(5).D(1.234).D(-1.234).D(0.0).D(3.5).D(-2.25).I(-1).B(1).B(2).B(1).Data.toHex(' '));
}

TEST(KnotCoordinates, TruncateTowardZeroToThousandths)
{
  struct {
    double In, Out;
  } cases[] = {{1.23456, 1.234},   {-1.23456, -1.234}, {-0.0005, 0.0},         {0.0009, 0.0},
               {-7.0009, -7.0},    {2.0, 2.0},         {123456.7899, 123456.789}, {-0.001, -0.001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    const double out = TruncToThousandths(c.In);
    EXPECT_EQ(out, c.Out);
    // 0.0 and -0.0 compare equal, so the sign is checked separately: -0.0005 must give positive
    // zero, while -0.001 stays negative.
    EXPECT_EQ(std::signbit(out), std::signbit(c.Out));
  }
}

TEST_F(NetworkRecord, EveryKnotVersionReads)
{
  // Versions 0 to 2 store two flag bytes before the shifts, and version 2 repeats a pair at the
  // end whose first byte overrides the earlier one. Version 3 moves a single fixed flag behind the
  // int32, version 4 adds the start mark and version 5 the stored mark. In version 1 a flag value
  // of 2 does not count as fixed.
  struct {
    const char* Name;
    QByteArray Data;
    bool Fixed;
    uint8_t StartMark;
    bool Marked;
  } cases[] = {
      {"v0", Bytes().B(0).D(1).D(2).D(3).B(1).B(9).D(4).D(5).I(-1).Data, true, 0, false},
      {"v1 flag 2 is not set", Bytes().B(1).D(1).D(2).D(3).B(2).B(1).D(4).D(5).I(-1).Data, false, 0, false},
      {"v2 later flag wins", Bytes().B(2).D(1).D(2).D(3).B(1).B(1).D(4).D(5).I(-1).B(0).B(1).Data, false, 0, false},
      {"v2 later flag sets", Bytes().B(2).D(1).D(2).D(3).B(0).B(0).D(4).D(5).I(-1).B(1).B(0).Data, true, 0, false},
      {"v3", Bytes().B(3).D(1).D(2).D(3).D(4).D(5).I(7).B(1).Data, true, 0, false},
      {"v4", Bytes().B(4).D(1).D(2).D(3).D(4).D(5).I(7).B(0).B(3).Data, false, 3, false},
      {"v5", Bytes().B(5).D(1).D(2).D(3).D(4).D(5).I(-1).B(1).B(0).B(2).Data, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Reading a knot may also enter it in the network's lists, so each case takes a new network
    // and the list sizes below count from zero.
    TPipe net(nullptr, nullptr, 1);
    TMemoryStream s(c.Data);
    auto k = TPipeKnot::CreateFromStream(s, net);
    // Nothing may be left over: a version that read too few bytes would shift every record after
    // it.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(k->Position(), (TDoublePoint{1, 2, 3}));
    EXPECT_EQ(k->PlanShiftX, 4);
    EXPECT_EQ(k->PlanShiftY, 5);
    EXPECT_EQ(k->Fixed, c.Fixed);
    EXPECT_EQ(k->StartMark, c.StartMark);
    EXPECT_EQ(net.RiserStarts.size(), c.StartMark ? 1u : 0u);
    EXPECT_EQ(net.StoredMarks.size(), c.Marked ? 1u : 0u);
  }
}

TEST_F(NetworkRecord, StartKnotsJoinTheListOfTheProjectsKind)
{
  // The project's kind decides which list a knot with a start mark joins: with LiveLine set it is
  // LiveLineStarts, otherwise RiserStarts.
  Project.LiveLine = true;
  TMemoryStream s(Bytes().B(4).D(1).D(2).D(3).D(4).D(5).I(7).B(0).B(1).Data);
  auto k = TPipeKnot::CreateFromStream(s, *Net);
  EXPECT_EQ(Net->LiveLineStarts, std::vector<TPipeKnot*>{k.get()});
  EXPECT_TRUE(Net->RiserStarts.empty());
  // The knot belongs to the local pointer and dies with this test body, while the fixture's
  // network lives on, so its list must not keep the pointer.
  Net->LiveLineStarts.clear();
}

TEST_F(NetworkRecord, SegmentRecordByteForByte)
{
  TPipePath* p = Segment({0, 0, 0}, {10, 0, 0});
  p->DiameterIndex = 4;
  p->Protected = true;
  p->Included = false;
  p->Kept[0] = 1.5;
  p->Kept[9] = -2;
  p->DrawRatio = 80;
  p->UserLength = 12.5;
  p->RiserSymbolPos = 2;
  p->Note = QStringLiteral("ab");
  p->ShowOnServiceBoxFloor = false;
  p->Captions[0]->OffsetX = 1;
  p->Captions[0]->IsoOffsetY = 4;
  p->Captions[1]->OffsetY = 6;
  Bytes expected;
  // After the version come the two knot indexes, the diameter index, the protected, buried and
  // included flags, and then the ten Kept values, of which only the first and last are set here.
  expected.B(11).I(0).I(1).B(4).B(1).B(0).B(0).D(1.5);
  for (int i = 0; i < 8; ++i)
    expected.D(0);
  // Each caption takes four doubles, with OffsetX first, OffsetY second and IsoOffsetY fourth. The
  // first caption therefore gives 1 0 0 4 and the second 0 6 0 0.
  expected.D(-2).I(80).D(12.5).B(2).S("ab").B(0).B(1).I(2).D(1).D(0).D(0).D(4).D(0).D(6).D(0).D(0);
  EXPECT_EQ(Written([&](TStream& s) { p->SaveToStream(s); }).toHex(' '), expected.Data.toHex(' '));
}

TEST_F(NetworkRecord, OlderSegmentVersionsTakeTheirDefaults)
{
  // Segment records name their knots by index, so both knots must exist before reading. The
  // records below store 1 before 0, which shows that Knot1 follows the stored index and not the
  // list order.
  Knot(0, 0);
  Knot(10, 0);
  Bytes v8;
  v8.B(8).I(1).I(0).B(3).B(0).B(1).B(1);
  for (int i = 0; i < 10; ++i)
    v8.D(i);
  // Two captions of four doubles hold 1 to 8, so the second one's OffsetX is the fifth value, 5.
  // Version 8 ends there: the note stays empty and the two display flags keep their defaults.
  v8.I(50).D(2.5).B(4).I(2).D(1).D(2).D(3).D(4).D(5).D(6).D(7).D(8);
  // Fields a version lacks must come out as included, draw ratio 100 and riser position 3. The
  // version 3 record overrides only the protected, buried and included flags.
  struct {
    const char* Name;
    QByteArray Data;
    bool Protected, Buried, Included;
    int32_t DrawRatio;
    uint8_t RiserPos;
    bool OnBoxFloor, MgAnode;
    double Caption1OffsetX;
  } cases[] = {
      {"v1", Bytes().B(1).I(1).I(0).B(3).Data, false, false, true, 100, 3, false, true, 0},
      {"v3", Bytes().B(3).I(1).I(0).B(3).B(1).B(0).B(0).Data, true, false, false, 100, 3, false, true, 0},
      {"v8 captions after the riser symbol", v8.Data, false, true, true, 50, 4, false, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s(c.Data);
    auto p = TPipePath::CreateFromStream(s, *Net);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(p->Knot1, Net->Knots[1].get());
    EXPECT_EQ(p->DiameterIndex, 3);
    EXPECT_EQ(p->Protected, c.Protected);
    EXPECT_EQ(p->Buried, c.Buried);
    EXPECT_EQ(p->Included, c.Included);
    EXPECT_EQ(p->DrawRatio, c.DrawRatio);
    EXPECT_EQ(p->RiserSymbolPos, c.RiserPos);
    EXPECT_EQ(p->ShowOnServiceBoxFloor, c.OnBoxFloor);
    EXPECT_EQ(p->ShowMgAnode, c.MgAnode);
    EXPECT_EQ(p->Captions[1]->OffsetX, c.Caption1OffsetX);
    EXPECT_TRUE(p->Note.isEmpty());
  }
}

TEST_F(NetworkRecord, SegmentWithABadKnotIndexIsDroppedAndTheNextStillReads)
{
  Knot(0, 0);
  Knot(10, 0);
  TPipePath* written = Path(Net->Knots[0].get(), Net->Knots[1].get());
  const QByteArray good = Written([&](TStream& s) { written->SaveToStream(s); });
  QByteArray bad = good;
  // Byte 0 is the version, so byte 1 is the low byte of the first index. Only indexes 0 and 1
  // exist.
  bad[1] = 9;  // first knot index 9
  TMemoryStream s(bad + good);
  EXPECT_EQ(TPipePath::CreateFromStream(s, *Net), nullptr);
  // The dropped segment has still been read to its end. Stopping at the bad index would make the
  // next read start in the middle of this record.
  EXPECT_EQ(s.Position(), good.size());
  EXPECT_NE(TPipePath::CreateFromStream(s, *Net), nullptr);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(NetworkRecord, HeldRootAndActiveIndexes)
{
  const QByteArray knots = Block(151, Bytes().I(2).Raw(Knot5(0, 0, 0, 1)).Raw(Knot5(5, 0, 0)).Data);
  // With two knots only indexes 0 and 1 are valid. Anything else, such as 2, -5 or 7, leaves the
  // pointer null, and IndexOfKnot reports that as -1.
  struct {
    int32_t Root, Active;
    int RootIndex, ActiveIndex;
  } cases[] = {{1, 0, 1, 0}, {2, 1, -1, 1}, {0, -1, 0, -1}, {-5, 7, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Root << " " << c.Active);
    // Items 22 and 23 stand before the knot block, so the reader has to hold both indexes until
    // the knots exist.
    auto net = ReadNetwork(WithItems(Bytes().B(22).I(c.Root).B(23).I(c.Active).Raw(knots).Data), &Project);
    ASSERT_EQ(net->Knots.size(), 2u);
    EXPECT_EQ(net->IndexOfKnot(net->RootKnot), c.RootIndex);
    EXPECT_EQ(net->IndexOfKnot(net->ActiveKnot), c.ActiveIndex);
    // Without an active knot GetActiveKnot falls back to the root, which in the last case is null
    // as well.
    if (c.ActiveIndex < 0) {
      EXPECT_EQ(net->GetActiveKnot(), net->RootKnot);
    }
  }
}

TEST_F(NetworkRecord, SaveReadSaveGivesTheSameBytes)
{
  RegisterLibraryFigureClasses();
  Net->Clear();
  TPipeKnot* a = Net->RootKnot;
  TPipeKnot* b = Knot(10.5, 0, 2);
  TPipeKnot* c = Knot(10.5, 8, 2);
  // The mark and the list entry are set together because reading a marked knot adds it to the
  // list; otherwise the network read back would not match this one.
  b->StartMark = 1;
  Net->RiserStarts.push_back(b);
  Net->StoredMarks.push_back(c);
  TPipePath* p = Path(a, b);
  p->Note = QStringLiteral("not");
  p->Captions[0]->OffsetX = 3;
  Path(b, c)->Direction = -1;
  Net->ExtraFigures.push_back(std::make_unique<TLine>(1, 0.0, 0.0, 5.0, 5.0, 0, 0, 0, nullptr, 1, nullptr));
  Net->CalcEnabled = true;
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = 1;
  Net->LiveLinePressure = 300;
  const QByteArray first = Written([&](TStream& s) { Net->SaveToStream(s); });
  auto back = ReadNetwork(first, &Project);
  // Saving the network read back shows losses in any written field, including those not checked
  // one by one below.
  EXPECT_EQ(Written([&](TStream& s) { back->SaveToStream(s); }).toHex(), first.toHex());
  EXPECT_EQ(back->Paths.size(), 2u);
  // Each segment brings two captions, so two segments give four.
  EXPECT_EQ(back->Captions.size(), 4u);
  EXPECT_EQ(back->ExtraFigures.size(), 1u);
  // The lists must point at the new network's own knots. The root is at index 0, so b is at 1 and
  // c at 2.
  EXPECT_EQ(back->RiserStarts, std::vector<TPipeKnot*>{back->Knots[1].get()});
  EXPECT_EQ(back->StoredMarks, std::vector<TPipeKnot*>{back->Knots[2].get()});
  EXPECT_TRUE(back->CalcEnabled);
  EXPECT_EQ(back->LiveLinePressure, 300);
  // Readings of the generic factory give the same network.
  RegisterPlanFigureClasses();
  TMemoryStream s(first);
  // The generic factory chooses the class from the record itself, so the result is checked to be a
  // TPipe before the static cast.
  auto generic = TFigure::CreateFromStream(s, nullptr, nullptr, 1);
  ASSERT_NE(dynamic_cast<TPipe*>(generic.get()), nullptr);
  EXPECT_EQ(static_cast<TPipe*>(generic.get())->Paths.size(), 2u);
}

TEST_F(NetworkRecord, DamagedBlocksAreRefusedWithAMessage)
{
  const QByteArray knot = Knot5(0, 0, 0);
  // Counts are tried negative and far beyond the data: 1000 segments are claimed with 10 bytes
  // present, and 1 << 28 captions of 32 bytes would need 2^33 bytes, a size that wraps to zero in
  // 32 bits. The last two cases splice a non-finite double over X at offset 1 and over the first
  // plan shift at offset 25.
  struct {
    const char* Name;
    QByteArray Items;
    // Part of the expected message. An empty text is contained in every message, so those cases
    // only require that some message is given.
    const char* Says;
  } cases[] = {
      {"negative knot count", Block(151, Bytes().I(-1).Data), "negatif"},
      {"huge knot count", Block(151, Bytes().I(0x7FFFFFFF).Raw(knot).Data), "sığmaz"},
      {"knot cut short", Block(151, Bytes().I(1).Raw(knot.left(30)).Data), ""},
      {"unknown knot version", Block(151, Bytes().I(1).B(6).Raw(knot.mid(1)).Data), "sürümü"},
      {"negative segment count", Block(152, Bytes().I(-3).Data), "negatif"},
      {"huge segment count", Block(152, Bytes().I(1000).Raw(Segment1(0, 0)).Data), "sığmaz"},
      {"unknown segment version", Block(152, Bytes().I(1).B(12).I(0).I(0).B(2).Data), "sürümü"},
      {"negative caption count",
       Block(152, Bytes().I(1).B(8).I(0).I(0).B(2).B(0).B(0).B(1).Raw(QByteArray(80, '\0')).I(100).D(0).B(3).I(-1).Data),
       "negatif"},
      {"huge caption count",
       Block(152, Bytes().I(1).B(8).I(0).I(0).B(2).B(0).B(0).B(1).Raw(QByteArray(80, '\0')).I(100).D(0).B(3).I(1 << 28).Data),
       "sığmıyor"},
      {"negative part count", Block(153, Bytes().I(-1).Data), "negatif"},
      {"extra figures beyond the data", Block(154, Bytes().I(3).I(100).Data), ""},
      {"negative extra-figure count", Block(154, Bytes().I(-1).Data), ""},
      {"a block cut short", Bytes().B(151).I(100).I(1).Data, ""},
      {"knot at no number", Block(151, Bytes().I(1).B(5).D(std::nan("")).Raw(knot.mid(9)).Data), "sonsuz"},
      {"infinite plan shift", Block(151, Bytes().I(1).Raw(knot.left(25)).D(INFINITY).Raw(knot.mid(33)).Data),
       "sonsuz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString message = Refusal(WithItems(c.Items), &Project);
    EXPECT_FALSE(message.isEmpty());
    // The expected texts hold non-ASCII letters, so they are decoded as UTF-8 before the search.
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.Says))) << message.toStdString();
  }
}

TEST_F(NetworkRecord, AnUnknownPartClassRefusesTheRecordNamingIt)
{
  const QByteArray part = Bytes()
                              .B(36).I(-1).I(-1).I(-1).D(0).D(0).D(-100).B(0).I(-1).I(-1).B(0).B(0).B(1).D(0).D(0)
                              .I(0).S("").S("TBogus").B(1)
                              .Data;
  // Unlike a segment with a bad knot index, which is dropped alone, a part of an unknown class
  // stops the whole read, and the message must quote the class name.
  const QString message = Refusal(WithItems(Block(153, Bytes().I(1).Raw(part).Data)), &Project);
  EXPECT_TRUE(message.contains(QStringLiteral("\"TBogus\""))) << message.toStdString();
}

TEST_F(NetworkRecord, EveryFlippedByteIsReadOrRefused)
{
  Net->Clear();
  TPipeKnot* end = Knot(10, 0);
  TPipePath* p = Path(Net->RootKnot, end);
  p->Note = QStringLiteral("x");
  const QByteArray items = OwnItems(Written([&](TStream& s) { Net->SaveToStream(s); }));
  // The base part stays intact, so every change falls on the network's own items.
  const QByteArray head = WithItems(QByteArray());
  for (qsizetype i = 0; i < items.size(); ++i) {
    QByteArray flipped = items;
    // Inverting all eight bits turns a small count or index into a very different one: a low byte
    // of 1 becomes 254.
    flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
    // A damaged record may be refused or read. Another exception type fails the test, and a
    // network that was read must have both ends of each segment among its knots.
    try {
      auto net = ReadNetwork(head + flipped, &Project);
      for (const auto& path : net->Paths)
        ASSERT_TRUE(net->IndexOfKnot(path->Knot1) >= 0 && net->IndexOfKnot(path->Knot2) >= 0);
    } catch (const EStreamError&) {
    }
  }
  // Every shorter record is read or refused as well.
  for (qsizetype n = 0; n < items.size(); ++n) {
    // The lengths run from no items at all to one byte short of the full record, so the cut falls
    // inside every item and block in turn.
    try {
      ReadNetwork(head + items.left(n), &Project);
    } catch (const EStreamError&) {
    }
  }
}

TEST_F(NetworkRecord, ARecordReadIntoALiveNetworkReplacesItsContent)
{
  Net->Clear();
  TPipeKnot* end = Knot(10, 0);
  Path(Net->RootKnot, end);
  const QByteArray record = Written([&](TStream& s) { Net->SaveToStream(s); });
  // The third knot is added after saving, so the live network differs from the record and
  // leftovers would show in the counts below.
  Knot(20, 0);
  TMemoryStream s(record);
  QString className;
  // The record starts with its class name, which LoadFromStream does not expect, so it is taken
  // off the stream first.
  ReadStringZ(s, className);
  Net->LoadFromStream(s);
  EXPECT_EQ(Net->Knots.size(), 2u);
  EXPECT_EQ(Net->Paths.size(), 1u);
  EXPECT_EQ(Net->Captions.size(), 2u);
  // The root must be one of the knots just read; a pointer kept from before the load would refer
  // to a knot that was replaced.
  EXPECT_EQ(Net->RootKnot, Net->Knots[0].get());
  EXPECT_EQ(Written([&](TStream& t) { Net->SaveToStream(t); }).toHex(), record.toHex());
}
