// The figure record byte for byte, the factory, unknown and legacy items,
// and hostile records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/figures/TestFigureClasses.h"
#include "cad/foundation/VRRecords.h"
#include "RecordBytes.h"

namespace {

/// Writes a record by hand, byte by byte (little-endian), independent of the
/// record writers under test.
struct TRecordBytes {
  // Each writer appends here and returns the struct itself, so the order of a chained call is the
  // order of the bytes.
  QByteArray b;
  TRecordBytes& Str(const char* s)
  {
    // Text is stored without a length: the reader finds its end by the NUL, so a string that
    // itself holds a NUL can't be written this way.
    b.append(s);
    b.append('\0');
    return *this;
  }
  TRecordBytes& U8(uint8_t v)
  {
    b.append(static_cast<char>(v));
    return *this;
  }
  TRecordBytes& U32(uint32_t v)
  {
    // Shifting instead of copying memory fixes the byte order on every host: 1234 (0x04D2) becomes
    // D2 04 00 00.
    for (int i = 0; i < 4; ++i)
      U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  TRecordBytes& F64(double d)
  {
    uint64_t v;
    // The bit pattern is copied into an integer so that the same shifts apply; 2.0 comes out as
    // seven zero bytes followed by 40.
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
      U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  TRecordBytes& Byte(uint8_t tag, uint8_t v) { return U8(tag).U8(v); }
  // The cast keeps the two's complement bits, so -3 is written as FD FF FF FF.
  TRecordBytes& Int(uint8_t tag, int32_t v) { return U8(tag).U32(static_cast<uint32_t>(v)); }
  TRecordBytes& Dbl(uint8_t tag, double v) { return U8(tag).F64(v); }
  TRecordBytes& Text(uint8_t tag, const char* s) { return U8(tag).Str(s); }
  // The length written is the true size of the data. A test that needs a lying length has to write
  // the tag and the length by hand with U8 and U32.
  TRecordBytes& Blob(uint8_t tag, const QByteArray& data)
  {
    U8(tag).U32(static_cast<uint32_t>(data.size()));
    b.append(data);
    return *this;
  }
  // Adds finished bytes with no tag or length of their own, to splice whole items into a record.
  TRecordBytes& Append(const QByteArray& more)
  {
    b.append(more);
    return *this;
  }
};

/// The base part of a record for a figure of class Cls named Name, with the
/// given points, everything else at the values of a fresh test line.
TRecordBytes BaseRecord(const char* Cls, const char* Name, const std::vector<std::pair<double, double>>& Pts)
{
  // The blob holds bare pairs of 16 bytes and no count; two points make 32 bytes. The number of
  // points travels apart, under tag 24.
  TRecordBytes points;
  for (auto [x, y] : Pts)
    points.F64(x).F64(y);
  // An empty nested list is still four bytes long, its count of 0, so its blob has length 4 and
  // not 0.
  TRecordBytes empty;
  empty.U32(0);
  TRecordBytes r;
  // The order of the items below is part of the expectation, because one test compares the result
  // byte for byte. The closing "BaseEnd" text is left to the caller, who can then add items before
  // and after it.
  r.Str(Cls).Str(Name);
  r.Byte(90, 0).Byte(91, 0xFF).Byte(92, 0).Byte(93, 0).Byte(94, 0).Byte(95, 0);
  r.Int(21, 0);
  r.Dbl(220, 0).Dbl(221, 0).Dbl(222, 0).Dbl(223, 2.0);
  r.Int(24, static_cast<int32_t>(Pts.size()));
  // The 1234 under tag 29 has to match the ObjectId that MakeLine sets.
  r.Int(26, 1).Int(27, 0).Int(28, 0).Int(29, 1234).Int(30, 0).Int(31, 0).Int(33, 2);
  r.Blob(152, points.b);
  r.Blob(155, empty.b).Blob(156, empty.b);
  r.Text(181, "").Text(182, "").Text(183, "");
  return r;
}

QByteArray WriteRecord(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}

// The name and the id are overwritten with fixed values. The name a new figure gets contains a
// running number, so without this the bytes would depend on which tests ran earlier.
std::unique_ptr<TTestLine> MakeLine()
{
  auto line = std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(1, 2), DoublePoint(3, 4));
  line->Name = QStringLiteral("L1");
  line->ObjectId = 1234;
  return line;
}

class TFigureRecordTest : public ::testing::Test {
protected:
  // Reading finds a class by the name in the record, so the test classes must be registered before
  // the first ReadRecord. This runs again before each test in the same process, where the registry
  // lives on.
  void SetUp() override { RegisterTestFigureClasses(); }
};

}  // namespace

TEST_F(TFigureRecordTest, LineWithoutDrawingWritesTheBaseItemsInOrder)
{
  auto line = MakeLine();
  // Layer index 0 without a drawing; both nested lists written with count 0;
  // the points as (x, y) doubles without z.
  const QByteArray expected = BaseRecord("TTestLine", "L1", {{1, 2}, {3, 4}}).Text(180, "BaseEnd").b;
  // Comparing hex text makes a failure readable, since the raw bytes contain NULs.
  EXPECT_EQ(WriteRecord(*line).toHex(), expected.toHex());
}

TEST_F(TFigureRecordTest, RecordReadsBackThroughTheFactory)
{
  auto line = MakeLine();
  // Set only to be lost: the record carries x and y, so the copy's point 1 must equal a point made
  // without z.
  line->SetPointZ(1, 7.0);
  line->Angle = 0.25;
  line->Radius = 3;
  line->SetLabelText(QStringLiteral("Şekil ğ"));
  line->KeepRatio = 1;
  line->SetUserValue1(-5);
  line->SetCustomData(std::make_unique<TMemoryStream>(QByteArray("host", 4)));
  const QByteArray bytes = WriteRecord(*line);

  auto copy = ReadRecord(bytes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassName(), QStringLiteral("TTestLine"));
  EXPECT_EQ(copy->Name, QStringLiteral("L1"));
  EXPECT_EQ(copy->PointCount, 2);
  EXPECT_EQ(copy->GetPoint(1), DoublePoint(1, 2)) << "z is not stored";
  EXPECT_EQ(copy->GetPoint(2), DoublePoint(3, 4));
  EXPECT_EQ(copy->Angle, 0.25);
  EXPECT_EQ(copy->Radius, 3);
  EXPECT_EQ(copy->LabelText(), line->LabelText());
  EXPECT_EQ(copy->KeepRatio, 1);
  EXPECT_EQ(copy->UserValue1(), -5);
  EXPECT_EQ(copy->ObjectId, 1234);
  ASSERT_NE(copy->CustomData(), nullptr);
  EXPECT_EQ(copy->CustomData()->Bytes(), QByteArray("host", 4));
  // The stream comes back rewound, so a host can read its data from the first byte without
  // seeking.
  EXPECT_EQ(copy->CustomData()->Position(), 0);
  EXPECT_EQ(copy->Loading, 0);
  EXPECT_EQ(copy->Loaded, 1);
  EXPECT_EQ(static_cast<TTestLine*>(copy.get())->PointsAdded, 2) << "the factory's points grow through PointAdded";
  // Written again, the copy gives the same bytes.
  EXPECT_EQ(WriteRecord(*copy), bytes);
}

TEST_F(TFigureRecordTest, EveryRegisteredClassRoundTripsByteForByte)
{
  for (const TFigureClass* cls : FigureClasses()) {
    SCOPED_TRACE(cls->ClassName().toStdString());
    // Such a class would write its name, be read as the later class and fail the class comparison
    // below, although its own record is in order.
    if (FindFigureClass(cls->ClassName()) != cls)
      continue; // a name taken over by a later class reads as that class
    std::unique_ptr<TFigure> f = cls->NewInstance(nullptr, 1, nullptr);
    f->SetDefaults();
    f->SetPoint(1, DoublePoint(10, 20));
    f->SetPoint(2, DoublePoint(-3.5, 1e6));
    // SetPoint grows the point array but leaves the count alone, so the count has to be set by
    // hand for the points to belong to the figure.
    f->PointCount = 2;
    f->PenColor = clLayerColor;
    f->SetCName(QStringLiteral("Host"));
    const QByteArray bytes = WriteRecord(*f);
    auto copy = ReadRecord(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->ClassType(), cls);
    const QByteArray again = WriteRecord(*copy);
    if (again != bytes) {
      // Finds the first differing byte. If one record is merely the start of the other, the loop
      // stops at the length of the shorter one.
      qsizetype at = 0;
      while (at < again.size() && at < bytes.size() && again[at] == bytes[at])
        ++at;
      // Shows eight bytes before the difference and sixteen from it on. Near the start of the
      // record the position goes negative and Qt cuts the excerpt short: a difference at byte 3
      // shows bytes 0 to 18.
      ADD_FAILURE() << "first difference at byte " << at << " of " << bytes.size() << " / " << again.size() << ": "
                    << bytes.mid(at - 8, 24).toHex(' ').toStdString() << " vs "
                    << again.mid(at - 8, 24).toHex(' ').toStdString();
    }
  }
}

TEST_F(TFigureRecordTest, ClassItemsFollowBaseEndAndReuseBaseTags)
{
  auto box = TTestBox::StaticClass().NewInstance(nullptr, 1, nullptr);
  box->SetDefaults();
  box->Name = QStringLiteral("B");
  // Angle and Extra both travel under tag 220, one before "BaseEnd" and one after it. Their values
  // differ so that a mix-up between the two parts shows.
  box->Angle = 0.5;
  static_cast<TTestBox*>(box.get())->Extra = 9.25;
  box->BrushColor = 0x123456;
  const QByteArray bytes = WriteRecord(*box);
  // The class items stand after "BaseEnd": 20 colour, 90 style, 220 extra.
  const QByteArray tail = TRecordBytes().Text(180, "BaseEnd").Int(20, 0x123456).Byte(90, 0).Dbl(220, 9.25).b;
  // Only the end is compared, which also proves that nothing follows the class items.
  EXPECT_TRUE(bytes.endsWith(tail));

  auto copy = ReadRecord(bytes);
  ASSERT_NE(copy, nullptr);
  auto* b = static_cast<TTestBox*>(copy.get());
  EXPECT_EQ(b->Angle, 0.5) << "tag 220 after BaseEnd is the class's own";
  EXPECT_EQ(b->Extra, 9.25);
  EXPECT_EQ(b->BrushColor, 0x123456);
  EXPECT_EQ(b->KeepRatio, 0) << "tag 90 after BaseEnd is the class's brush style";
}

TEST_F(TFigureRecordTest, UnknownItemsOfEveryRangeAreSteppedOver)
{
  // One unknown item of each range in the base part and in the class part.
  TRecordBytes unknown;
  // The tag number alone tells the reader how much to skip: nothing after 5 and 250, four bytes
  // after 88, one after 119, two after 140, a length and its data after 179, text up to its NUL
  // after 219, eight bytes after 239. One wrong width would make it take the middle of a value for
  // the next tag.
  unknown.U8(5).Int(88, 77).Byte(119, 1).U8(140).U8(0x34).U8(0x12).Blob(179, QByteArray("xyz")).Text(219, "?")
      .Dbl(239, 1.0).U8(250);
  TRecordBytes r = BaseRecord("TTestBox", "B", {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  // The known items stand behind the unknown ones, so 42 and "note" can arrive only if the reader
  // is still in step after both runs.
  r.Append(unknown.b).Text(180, "BaseEnd").Append(unknown.b).Int(20, 42).Text(181, "note");
  auto f = ReadRecord(r.b);
  ASSERT_NE(f, nullptr);
  auto* b = static_cast<TTestBox*>(f.get());
  EXPECT_EQ(b->PointCount, 4);
  EXPECT_EQ(b->BrushColor, 42);
  EXPECT_EQ(b->Note, QStringLiteral("note")) << "class strings reach SetTag as NUL-terminated text";
  EXPECT_EQ(b->LabelText(), QString()) << "181 after BaseEnd is not the label";
}

TEST_F(TFigureRecordTest, LegacyItems)
{
  // 22 = 900 tenths of a degree: pi / 2; 23 = -450: -pi / 4.
  // 150: two pairs of tenths (15, -20) (0, 5) -> (1.5, -2) (0, 0.5).
  TRecordBytes pairs;
  // The old form stores each point as two signed 32-bit integers, eight bytes in place of sixteen.
  pairs.U32(15).U32(static_cast<uint32_t>(-20)).U32(0).U32(5);
  TRecordBytes r;
  r.Str("TTestLine").Str("Old").Int(22, 900).Int(23, -450).Int(24, 2).Blob(150, pairs.b);
  // Item 151 is well formed and has its count in front, so the empty result below shows that a
  // line ignores it, not that it failed to parse.
  r.Int(25, 2).Blob(151, pairs.b).Text(180, "BaseEnd");
  auto f = ReadRecord(r.b);
  ASSERT_NE(f, nullptr);
  // Turning tenths of a degree into radians rounds, so the angles are compared to within a few
  // units in the last place.
  EXPECT_DOUBLE_EQ(f->Angle, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(f->ShapeAngle, -std::numbers::pi / 4);
  EXPECT_EQ(f->PointCount, 2);
  EXPECT_EQ(f->GetPoint(1), DoublePoint(1.5, -2));
  EXPECT_EQ(f->GetPoint(2), DoublePoint(0, 0.5));
  EXPECT_TRUE(f->IntPoints().empty()) << "151 belongs to polylines only";
}

TEST_F(TFigureRecordTest, UnknownClassGivesNothing)
{
  TRecordBytes r = BaseRecord("TNoSuchFigure", "X", {});
  // The record has no "BaseEnd", which for a known class is an error. Here the result is null and
  // no exception: an unknown class is given up before its items matter.
  EXPECT_EQ(ReadRecord(r.b), nullptr);
  EXPECT_EQ(ReadRecord(QByteArray()), nullptr);
}

TEST_F(TFigureRecordTest, RegistryKeepsOneEntryAndTheLastOfAName)
{
  const size_t before = FigureClasses().size();
  // SetUp has already registered this very object, so registering it once more must not add an
  // entry.
  RegisterFigureClass(TTestLine::StaticClass());
  EXPECT_EQ(FigureClasses().size(), before);

  // Another class under the same name takes over the name.
  static const TFigureClassOf<TTestBox, TFigureClass> other(QStringLiteral("TTestLine"), &TFigure::StaticClass());
  // The registry hands back the address of the object it was given. It keeps this one after the
  // test ends, which is why the object is static.
  RegisterFigureClass(other);
  EXPECT_EQ(FindFigureClass(QStringLiteral("TTestLine")), &other);
  EXPECT_EQ(FindFigureClass(QStringLiteral("ttestline")), nullptr) << "the factory compares exactly";
  EXPECT_EQ(FindFigureClassNoCase(QStringLiteral("ttestline")), &other);
  // The question is asked by name and goes up through the parents only; a base class does not
  // inherit from its descendants.
  EXPECT_TRUE(other.InheritsFrom(QStringLiteral("TFigure")));
  EXPECT_FALSE(TFigure::StaticClass().InheritsFrom(QStringLiteral("TTestLine")));
  // Put the test line back on top for the other tests.
  static const TTestLine::TClass again;
  // Without this, later tests would read "TTestLine" records as the TTestBox-based class
  // registered above, and their casts to TTestLine would be wrong.
  RegisterFigureClass(again);
  EXPECT_EQ(FindFigureClass(QStringLiteral("TTestLine")), &again);
}

TEST_F(TFigureRecordTest, DimensionLinesAndAttachedFiguresTravelInTheRecord)
{
  auto owner = MakeLine();
  owner->SubFigures.push_back(std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(0, -6), DoublePoint(2, -6)));
  owner->SubFigures.push_back(std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(0, -9), DoublePoint(2, -9)));
  // The owner takes over the figure and sets both its Owner pointer and its Attached mark.
  owner->AttachOwned(std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(5, 5), DoublePoint(6, 6)));
  ASSERT_EQ(owner->AttachedFigures.size(), 1u);
  EXPECT_EQ(owner->AttachedFigures[0]->Owner, owner.get());
  EXPECT_EQ(owner->AttachedFigures[0]->Attached, 1);

  const QByteArray bytes = WriteRecord(*owner);
  auto copy = ReadRecord(bytes);
  ASSERT_NE(copy, nullptr);
  // The test never sets this flag itself; the copy has it because the record brought dimension
  // lines.
  EXPECT_EQ(copy->HasDimensionLines, 1);
  ASSERT_EQ(copy->SubFigures.size(), 2u);
  // Checking the second line, at y = -9, proves that the order of the list survives.
  EXPECT_EQ(copy->SubFigures[1]->GetPoint(1), DoublePoint(0, -9));
  EXPECT_EQ(copy->SubFigures[0]->Layer, nullptr);
  ASSERT_EQ(copy->AttachedFigures.size(), 1u);
  // The back pointer must lead to the copy; a pointer to the original would dangle once that is
  // gone.
  EXPECT_EQ(copy->AttachedFigures[0]->Owner, copy.get());
  EXPECT_EQ(copy->AttachedFigures[0]->Attached, 1) << "a figure read as attached is marked attached";
  EXPECT_EQ(WriteRecord(*copy), bytes);
  // Owned attached figures go with their owner (the leak checker watches).
}

TEST_F(TFigureRecordTest, NestedRecordOfAnUnknownClassIsSkipped)
{
  const QByteArray good = WriteRecord(*MakeLine());
  const QByteArray unknown = BaseRecord("TUnknown", "U", {}).Text(180, "BaseEnd").b;
  TMemoryStream list;
  // The unknown record goes first, so the good one is found only if the reader moves on by the
  // stored size of the record it can't build.
  WriteRecordList(list, {unknown, good});
  TRecordBytes head;
  head.Str("TTestLine").Str("L").Blob(155, list.Bytes()).Int(24, 0).Text(180, "BaseEnd");
  auto f = ReadRecord(head.b);
  ASSERT_NE(f, nullptr);
  // The skipped record leaves no null entry behind, so code that walks the list need not test for
  // one.
  ASSERT_EQ(f->SubFigures.size(), 1u);
  EXPECT_EQ(f->SubFigures[0]->Name, QStringLiteral("L1"));
}

TEST_F(TFigureRecordTest, HostileRecordsFailCleanly)
{
  // Builds from the inside out: each round wraps the record so far as the single attached figure
  // of a new line. A depth of 0 is a plain record, a depth of 3 is four records inside one
  // another.
  auto nested = [](int depth) {
    QByteArray rec = BaseRecord("TTestLine", "N", {}).Text(180, "BaseEnd").b;
    for (int i = 0; i < depth; ++i) {
      TMemoryStream list;
      WriteRecordList(list, {rec});
      rec = TRecordBytes().Str("TTestLine").Str("N").Blob(156, list.Bytes()).Text(180, "BaseEnd").b;
    }
    return rec;
  };
  struct TCase {
    const char* name;
    QByteArray bytes;
  };
  TRecordBytes hugeCount;
  // The blob is four bytes long but claims 4294967295 records; nothing may be reserved on the
  // strength of that number.
  hugeCount.Str("TTestLine").Str("H").Blob(155, TRecordBytes().U32(0xFFFFFFFF).b).Text(180, "BaseEnd");
  TRecordBytes sizePastEnd;
  // One record that claims 1000 bytes while four are left in the list.
  sizePastEnd.Str("TTestLine").Str("S").Blob(156, TRecordBytes().U32(1).U32(1000).U32(0).b).Text(180, "BaseEnd");
  TRecordBytes manyEmpty;
  {
    TRecordBytes list;
    // Here each size fits its data: 70000 empty records in 280004 bytes. The list has to be
    // refused for their number alone.
    list.U32(70000);
    for (int i = 0; i < 70000; ++i)
      list.U32(0);
    manyEmpty.Str("TTestLine").Str("M").Blob(155, list.b).Text(180, "BaseEnd");
  }
  TRecordBytes blobPastEnd;
  // The length is written by hand because Blob would write the true one; only eight bytes follow
  // it.
  blobPastEnd.Str("TTestLine").Str("B").U8(152).U32(0x7FFFFFF0).F64(1);
  TRecordBytes noBaseEnd;
  // Each item is complete, but the data ends before the base part is closed.
  noBaseEnd.Str("TTestLine").Str("E").Int(24, 0).Text(181, "label");
  TRecordBytes countWithoutPoints;
  countWithoutPoints.Str("TTestLine").Str("C").Int(24, 0x7FFFFFFF).Text(180, "BaseEnd");
  TRecordBytes negativeCount;
  negativeCount.Str("TTestLine").Str("C").Int(24, -3).Text(180, "BaseEnd");
  TRecordBytes legacyPastBlob;
  // A million points are announced and the blob holds eight bytes, a single pair.
  legacyPastBlob.Str("TTestLine").Str("P").Int(24, 1000000).Blob(150, TRecordBytes().U32(1).U32(2).b)
      .Text(180, "BaseEnd");
  TRecordBytes nameCut;
  // The name has no NUL, so the search for its end runs into the end of the data.
  nameCut.Str("TTestLine").U8('N');
  const TCase cases[] = {
      {"count above the cap", hugeCount.b},
      {"size past the end", sizePastEnd.b},
      {"too many nested records", manyEmpty.b},
      {"blob past the end", blobPastEnd.b},
      {"no BaseEnd", noBaseEnd.b},
      {"point count without points", countWithoutPoints.b},
      {"negative point count", negativeCount.b},
      {"legacy points past their blob", legacyPastBlob.b},
      {"name cut off", nameCut.b},
      {"nesting too deep", nested(MaxFigureNesting + 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The type matters: a failed allocation or a container's length error would also be an
    // exception, but would mean that a false number had been believed.
    EXPECT_THROW(ReadRecord(c.bytes), EStreamError);
  }
  // Nesting within the limit reads.
  auto ok = ReadRecord(nested(MaxFigureNesting - 1));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->AttachedFigures.size(), 1u);
}

TEST_F(TFigureRecordTest, CloneIsARealCopyWithItsOwnName)
{
  auto line = MakeLine();
  line->MakeUniqueName();
  auto copy = line->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), line.get());
  EXPECT_NE(copy->Name, line->Name) << "the drawing file finds joined figures by name";
  EXPECT_TRUE(copy->Name.startsWith(QStringLiteral("TestLine")));
  // The id is carried over unchanged, so original and copy share it; it can't be used to tell the
  // two apart.
  EXPECT_EQ(copy->ObjectId, line->ObjectId);
  EXPECT_EQ(copy->GetPoint(2), line->GetPoint(2));
  EXPECT_EQ(copy->Mode, 1);
}

TEST_F(TFigureRecordTest, ReadNamesNeverComeBackAsNewNames)
{
  // A record named far ahead of the counter moves the counter past it.
  const int32_t ahead = TFigure::PeekNextIdentity() + 1000;
  // Kept in a variable because BaseRecord receives a bare pointer into these bytes.
  const QByteArray name = QStringLiteral("TestLine%1").arg(ahead).toLatin1();
  auto f = ReadRecord(BaseRecord("TTestLine", name.constData(), {}).Text(180, "BaseEnd").b);
  ASSERT_NE(f, nullptr);
  // Must be made after the read. If the next number was 50, the record is named TestLine1050 and
  // this line has to get at least 1051.
  TTestLine fresh(nullptr, nullptr, DoublePoint(0, 0), DoublePoint(1, 1));
  EXPECT_GT(fresh.Identity, ahead);
  EXPECT_NE(fresh.Name, f->Name);
}

TEST_F(TFigureRecordTest, EveryCutAndCorruptionOfARecordFailsCleanlyOrReads)
{
  auto owner = MakeLine();
  // A dimension line, an attached figure and custom data are all present, so that the cuts and
  // changes below also fall inside nested records and blobs.
  owner->SubFigures.push_back(std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(0, -6), DoublePoint(2, -6)));
  owner->AttachOwned(std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(5, 5), DoublePoint(6, 6)));
  owner->SetCustomData(std::make_unique<TMemoryStream>(QByteArray("data", 4)));
  const QByteArray bytes = WriteRecord(*owner);
  // Swallows EStreamError alone; any other exception escapes and fails the test. A figure that
  // does get read is destroyed at once, so its cleanup is exercised too.
  auto readOrRefuse = [](const QByteArray& b) {
    try {
      ReadRecord(b);
    } catch (const EStreamError&) {
    }
  };
  // Covers each proper beginning of the record, from no bytes to all but the last.
  for (qsizetype n = 0; n < bytes.size(); ++n)
    readOrRefuse(bytes.left(n));
  // Every byte in turn set to 0xFF (lengths and counts become huge).
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Starts from the intact record each time, so exactly one byte is damaged.
    QByteArray b = bytes;
    b[i] = char(0xFF);
    readOrRefuse(b);
  }
  // Either outcome is allowed for each input, so there is no result to compare; getting here is
  // the test.
  SUCCEED();
}

TEST_F(TFigureRecordTest, AnUnsetBrushStyleStaysUnsetThroughTheRecord)
{
  // Classes that store their brush style as a byte write -1 as 255; every
  // one of them must read 255 back as "no style of its own".
  for (const char* name : {"TRectangle", "TEllipse", "TCircle", "TArc", "TElpArc", "TPolyline", "TWMFObject", "TText"}) {
    SCOPED_TRACE(name);
    const TFigureClass* cls = FindFigureClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TFigure> f = cls->NewInstance(nullptr, 1, nullptr);
    f->SetDefaults();
    // If the byte were not turned back, the copy would hold 255, a style number, in place of -1.
    f->BrushStyle = -1;
    auto copy = ReadRecord(WriteRecord(*f));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->BrushStyle, -1);
    // The same figure again with a real style, to show that the special case for 255 leaves
    // ordinary values alone.
    f->BrushStyle = bsCross;
    copy = ReadRecord(WriteRecord(*f));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->BrushStyle, bsCross);
  }
}
