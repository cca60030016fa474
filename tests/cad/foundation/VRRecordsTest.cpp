/*
 * Checks a stream format in which a tag byte is followed by a value whose layout depends on the
 * range the tag falls in. A byte sequence written by hand is the reference for the writers and the
 * input for the reader, which returns one item per call, false at the end of the data, and throws
 * EStreamError when a number or blob is cut short. Strings end with a NUL and record lists carry
 * sizes instead. The later tests hold two other ways of writing, gathering items until a flush and
 * writing a blob through a callback, to the same bytes as the plain item writers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "TestEnv.h"
#include "cad/foundation/VRRecordItems.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Clipboard.h"

namespace {

// Takes ints so that values such as 0xFE can stand in the braces, where a narrowing to char would
// not compile. The cast keeps the low byte of each.
QByteArray Bytes(std::initializer_list<int> b)
{
  QByteArray out;
  for (int v : b)
    out.append(static_cast<char>(v));
  return out;
}

// One item of every range, at both ends of each range, written by hand.
const QByteArray kEveryRange = Bytes({
    0x00,                                            // tag 0, no value
    0x13,                                            // tag 19, no value
    0x14, 0xFE, 0xFF, 0xFF, 0xFF,                    // tag 20, integer -2
    0x59, 0x78, 0x56, 0x34, 0x12,                    // tag 89, integer 0x12345678
    0x5A, 0x01,                                      // tag 90, byte 1
    0x77, 0x02,                                      // tag 119, byte 2
    0x78, 0xFE, 0xFF,                                // tag 120, 16-bit -2
    0x95, 0x34, 0x12,                                // tag 149, 16-bit 0x1234
    0x96, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03,  // tag 150, blob of 3 bytes
    0xB3, 0x00, 0x00, 0x00, 0x00,                    // tag 179, empty blob
    0xB4, 0xDE, 0x69, 0xFE, 0x6C, 0x69, 0x00,        // tag 180, "Şişli"
    0xDB, 0x00,                                      // tag 219, empty string
    0xDC, 0, 0, 0, 0, 0, 0, 0, 0x40,                 // tag 220, double 2.0
    0xEF, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF,              // tag 239, double -0.5
    0xF0,                                            // tag 240, no value
    0xFF,                                            // tag 255, no value
});

// Writes the 16 items of kEveryRange in the same order with the same values. The two must change
// together, as must the counts of 16 and 17 items that other tests derive from them.
void WriteEveryRange(TStream& s)
{
  WriteTag(0, s);
  WriteTag(19, s);
  WriteTaggedInteger(20, s, -2);
  // The value is passed as an address and a size in bytes. The reference holds it with the lowest
  // byte first: 78 56 34 12.
  int32_t v = 0x12345678;
  WriteTaggedValue(89, s, &v, 4);
  WriteTaggedBool(90, s, true);
  WriteTaggedByte(119, s, 2);
  WriteTaggedWord(120, s, -2);
  WriteTaggedWord(149, s, 0x1234);
  WriteTaggedBlob(150, s, Bytes({1, 2, 3}));
  // An empty stream still gives a complete item, the tag 0xB3 (179) and a four-byte length of
  // zero.
  TMemoryStream empty;
  WriteTaggedStream(179, s, empty);
  WriteTaggedString(180, s, QStringLiteral("Şişli"));
  WriteTaggedString(219, s, QString());
  WriteTaggedDouble(220, s, 2.0);
  WriteTaggedDouble(239, s, -0.5);
  WriteTag(240, s);
  WriteTag(255, s);
}

}  // namespace

// The ranges follow each other from 0 to 255 without a gap, so every byte value has a kind. Tags
// without a value lie at both ends.
TEST(VRRecordsTest, TagRanges)
{
  struct Case {
    int first, last;
    TTagKind kind;
  } cases[] = {{0, 19, tkNone},    {20, 89, tkInteger}, {90, 119, tkByte},   {120, 149, tkWord},
               {150, 179, tkBlob}, {180, 219, tkString}, {220, 239, tkDouble}, {240, 255, tkNone}};
  // t is an int so that the last range can end: a uint8_t would wrap from 255 to 0 and never pass
  // 255.
  for (const Case& c : cases)
    for (int t = c.first; t <= c.last; ++t) {
      SCOPED_TRACE(t);
      EXPECT_EQ(TagKind(static_cast<uint8_t>(t)), c.kind);
    }
}

TEST(VRRecordsTest, EveryRangeIsWrittenByteForByte)
{
  TMemoryStream s;
  WriteEveryRange(s);
  // Compared as spaced hex so that a failure prints the differing bytes in readable form.
  EXPECT_EQ(s.Bytes().toHex(' '), kEveryRange.toHex(' '));
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(VRRecordsTest, EveryRangeReadsBack)
{
  TMemoryStream s(kEveryRange);
  std::vector<TTaggedItem> items;
  TTaggedItem item;
  while (ReadTaggedItem(s, item))
    items.push_back(item);
  // The checks below index up to item 15, so a short read must stop the test here.
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items[0].Tag, 0);
  EXPECT_EQ(items[1].Tag, 19);
  // The range of the tag decides which member of the item holds the value: tag 20 fills IntValue,
  // tag 120 WordValue, tag 150 Blob.
  EXPECT_EQ(items[2].IntValue, -2);
  EXPECT_EQ(items[3].IntValue, 0x12345678);
  EXPECT_TRUE(items[4].BoolValue());
  EXPECT_EQ(items[5].ByteValue, 2);
  EXPECT_FALSE(items[5].BoolValue()) << "a flag byte is true only when exactly 1";
  EXPECT_EQ(items[6].WordValue, -2);
  EXPECT_EQ(items[7].WordValue, 0x1234);
  EXPECT_EQ(items[8].Blob, Bytes({1, 2, 3}));
  EXPECT_TRUE(items[9].Blob.isEmpty());
  // The stored bytes DE 69 FE 6C 69 are single code page characters; DE and FE come back as Ş and
  // ş.
  EXPECT_EQ(items[10].Text, QStringLiteral("Şişli"));
  EXPECT_TRUE(items[11].Text.isEmpty());
  EXPECT_EQ(items[12].DoubleValue, 2.0);
  EXPECT_EQ(items[13].DoubleValue, -0.5);
  EXPECT_EQ(items[14].Tag, 240);
  EXPECT_EQ(items[15].Tag, 255);
  EXPECT_EQ(items[15].Kind, tkNone);
}

TEST(VRRecordsTest, ReaderStepsOverUnknownItemsOfEveryRange)
{
  // A reader that knows only tag 21 (an integer) and tag 181 (a string):
  // the unknown items before, between and after are stepped over.
  TMemoryStream s;
  s.WriteBuffer(kEveryRange.constData(), kEveryRange.size());
  // Tags 21 and 181 do not occur in kEveryRange, so each match in the loop below can only come
  // from the one item written here for it.
  WriteTaggedInteger(21, s, 77);
  s.WriteBuffer(kEveryRange.constData(), kEveryRange.size());
  WriteTaggedString(181, s, QStringLiteral("İzmir"));
  s.WriteBuffer(kEveryRange.constData(), kEveryRange.size());
  s.SetPosition(0);
  int32_t known = 0;
  QString text;
  int items = 0;
  TTaggedItem item;
  while (ReadTaggedItem(s, item)) {
    ++items;
    if (item.Tag == 21)
      known = item.IntValue;
    else if (item.Tag == 181)
      text = item.Text;
  }
  EXPECT_EQ(known, 77);
  EXPECT_EQ(text, QStringLiteral("İzmir"));
  // Three runs of 16 unknown items plus the two known ones make 50. A wrong step over a single
  // value would shift everything behind it and change this count.
  EXPECT_EQ(items, 3 * 16 + 2);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(VRRecordsTest, TruncatedAndHostileItemsFailCleanly)
{
  // Each row starts with a valid tag whose value is not all there. The "blob length past the end"
  // row announces 4 bytes and has 3. The lengths 0xFFFFFFFF and 0x80000000 would be negative as
  // signed 32-bit numbers, so a signed comparison with the remaining size would let them pass.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"integer cut short", Bytes({0x14, 0x01, 0x02})},
      {"byte missing", Bytes({0x5A})},
      {"16-bit cut short", Bytes({0x78, 0x01})},
      {"double cut short", Bytes({0xDC, 0, 0, 0, 0, 0, 0, 0})},
      {"blob length cut short", Bytes({0x96, 0x01, 0x00})},
      {"blob length past the end", Bytes({0x96, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03})},
      {"blob of 4 GB", Bytes({0x96, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})},
      {"blob of 2 GB", Bytes({0x96, 0x00, 0x00, 0x00, 0x80})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.bytes);
    TTaggedItem item;
    EXPECT_THROW(ReadTaggedItem(s, item), EStreamError);
    // Even after the exception the stream must not stand behind its end.
    EXPECT_LE(s.Position(), s.Size());
  }
  // A string cut off by the end of the data ends there, as the format reads it.
  TMemoryStream s(Bytes({0xB4, 'a', 'b'}));
  TTaggedItem item;
  ASSERT_TRUE(ReadTaggedItem(s, item));
  EXPECT_EQ(item.Text, QStringLiteral("ab"));
  // The unfinished string used up the data, so the next call finds no tag and returns false
  // instead of throwing.
  EXPECT_FALSE(ReadTaggedItem(s, item));
}

TEST(VRRecordsTest, StringsZ)
{
  TMemoryStream s;
  WriteStringZ(s, QStringLiteral("ğüşıöçĞÜŞİÖÇ"));
  // SaveStringZ writes the same form as WriteStringZ: the empty text becomes a single NUL.
  SaveStringZ(s, QString());
  WriteStringZ(s, QString::fromUtf8("a€Ж"));  // Ж is not in cp1254: written as "?"
  // The length is given because the bytes contain NULs: 12 letters and a NUL, the NUL of the empty
  // text, then "a", 0x80 for the euro sign, "?" and a NUL make 18.
  EXPECT_EQ(s.Bytes(), QByteArray("\xF0\xFC\xFE\xFD\xF6\xE7\xD0\xDC\xDE\xDD\xD6\xC7\0\0a\x80?\0", 18));
  s.SetPosition(0);
  QString t;
  EXPECT_TRUE(ReadStringZ(s, t));
  EXPECT_EQ(t, QStringLiteral("ğüşıöçĞÜŞİÖÇ"));
  EXPECT_TRUE(ReadStringZ(s, t));
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(ReadStringZ(s, t));
  EXPECT_EQ(t, QString::fromUtf8("a€?"));
  // At the end of the data the call returns false and also empties t, which still held the text
  // before.
  EXPECT_FALSE(ReadStringZ(s, t));
  EXPECT_TRUE(t.isEmpty());

  // A NUL inside a text would cut the item and turn its rest into tags.
  TMemoryStream refused;
  EXPECT_THROW(WriteStringZ(refused, QStringLiteral("a") + QChar(0) + QStringLiteral("b")), EStreamError);
  EXPECT_THROW(WriteTaggedString(180, refused, QString(QChar(0))), EStreamError);
  EXPECT_EQ(refused.Size(), 0) << "nothing is written";
}

TEST(VRRecordsTest, TextsOfEveryLengthAreWrittenWhole)
{
  // Plain texts short and long (a writer may treat short plain texts apart),
  // one with a code page letter at its end, each tagged and alone.
  struct TCase {
    QString Text;
    QByteArray Expected;  // the characters as written, without tag or NUL
  };
  const TCase cases[] = {
      {QString(), QByteArray()},
      {QStringLiteral("B"), QByteArray("B")},
      {QString(240, QLatin1Char('x')), QByteArray(240, 'x')},
      {QString(241, QLatin1Char('y')), QByteArray(241, 'y')},
      {QString(239, QLatin1Char('z')) + QStringLiteral("ş"), QByteArray(239, 'z') + QByteArray("\xFE")},
      {QString(500, QLatin1Char('~')), QByteArray(500, '~')},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.size());
    TMemoryStream s;
    s.WriteByte(7);  // the items start where the stream stands
    WriteTaggedString(181, s, c.Text);
    WriteStringZ(s, c.Text);
    const QByteArray item = c.Expected + QByteArray(1, '\0');
    // After the leading 7 comes the tag 0xB5 (181), then the same bytes twice: the tagged and the
    // untagged writer differ in the tag byte alone.
    EXPECT_EQ(s.Bytes(), QByteArray(1, '\7') + QByteArray(1, '\xB5') + item + item);
    // Steps over the leading 7, which would otherwise be read as a tag without a value.
    s.SetPosition(1);
    TTaggedItem read;
    ASSERT_TRUE(ReadTaggedItem(s, read));
    EXPECT_EQ(read.Tag, 181);
    EXPECT_EQ(read.Text, c.Text);
  }
}

TEST(VRRecordsTest, CopyAndCompare)
{
  TMemoryStream src(Bytes({1, 2, 3, 4, 5}));
  TMemoryStream dst;
  src.SetPosition(3);
  // The copy starts at the position of src, not at its beginning: from position 3 of 5, two bytes
  // are left, and the result is the number really copied.
  EXPECT_EQ(CopyStreamBytes(src, dst, 1000000000), 2) << "copies what is there, allocates nothing absurd";
  EXPECT_EQ(dst.Bytes(), Bytes({4, 5}));
  // The first copy moved src to its end, so nothing is left to copy.
  EXPECT_EQ(CopyStreamBytes(src, dst, 3), 0);

  TMemoryStream a, b;
  EXPECT_TRUE(StreamsEqual(a, b));
  a.SetBytes(Bytes({1, 2, 3}));
  b.SetBytes(Bytes({1, 2, 4}));
  EXPECT_FALSE(StreamsEqual(a, b));
  // After the comparison the first stream stands at its end, behind the third byte, where the two
  // differ.
  EXPECT_EQ(a.Position(), 3);
  // A stream that is only the beginning of the other does not count as equal.
  b.SetBytes(Bytes({1, 2}));
  EXPECT_FALSE(StreamsEqual(a, b));
  b.SetBytes(Bytes({1, 2, 3}));
  EXPECT_TRUE(StreamsEqual(a, b));
}

TEST(VRRecordsTest, TaggedStreamIsRewoundAndLeftAtItsEnd)
{
  TMemoryStream inner(Bytes({7, 8}));
  // inner stands at its end before the call, yet both of its bytes must be written. A writer that
  // started at the current position would produce an empty blob.
  inner.SetPosition(2);
  TMemoryStream s;
  WriteTaggedStream(151, s, inner);
  EXPECT_EQ(s.Bytes(), Bytes({0x97, 2, 0, 0, 0, 7, 8}));
  EXPECT_EQ(inner.Position(), 2);
}

TEST(VRRecordsTest, RecordListFraming)
{
  TMemoryStream s;
  // The framing is a four-byte count, then for each record a four-byte size and its bytes. Here
  // that is 3, then 1 and AA, then 0 for the empty record, then 2 and 01 02. Empty records keep
  // their place in the list.
  WriteRecordList(s, {Bytes({0xAA}), QByteArray(), Bytes({1, 2})});
  EXPECT_EQ(s.Bytes(), Bytes({3, 0, 0, 0, 1, 0, 0, 0, 0xAA, 0, 0, 0, 0, 2, 0, 0, 0, 1, 2}));
  s.SetPosition(0);
  const auto records = ReadRecordList(s);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], Bytes({0xAA}));
  EXPECT_TRUE(records[1].isEmpty());
  EXPECT_EQ(records[2], Bytes({1, 2}));

  // Each row breaks the count or a size. "more records announced than there are" promises two
  // records but holds one empty one, and "size past the end" announces 5 bytes where 2 follow. The
  // size FF FF FF FF is -1 as a signed number.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"no count", Bytes({1, 0})},
      {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
      {"more records announced than there are", Bytes({2, 0, 0, 0, 0, 0, 0, 0})},
      {"size past the end", Bytes({1, 0, 0, 0, 5, 0, 0, 0, 1, 2})},
      {"negative size", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"size cut short", Bytes({1, 0, 0, 0, 5, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream bad(c.bytes);
    EXPECT_THROW(ReadRecordList(bad), EStreamError);
  }
}

TEST(VRRecordsTest, ClipboardRoundTrip)
{
  const uint16_t format = Clipboard::RegisterFormat(QStringLiteral("Vectrune Figure"));
  EXPECT_GE(format, 0xC000);
  // Names that differ only in case share one format number, and the empty name below gives 0
  // instead of a number.
  EXPECT_EQ(Clipboard::RegisterFormat(QStringLiteral("vectrune figure")), format);
  const uint16_t other = Clipboard::RegisterFormat(QStringLiteral("Başka Biçim"));
  EXPECT_NE(other, format);
  EXPECT_EQ(Clipboard::RegisterFormat(QString()), 0);

  TMemoryStream out(Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD}));
  ASSERT_TRUE(StreamToClipboard(out, format));
  // The stream already holds a byte and stands behind it, so the clipboard data must be added
  // after the 9 and not replace it. Afterwards the stream is back at position 0, ready to be read.
  TMemoryStream in(Bytes({9}));
  in.SetPosition(1);
  ASSERT_TRUE(StreamFromClipboard(in, format));
  EXPECT_EQ(in.Position(), 0);
  EXPECT_EQ(in.Bytes(), Bytes({9, 1, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD})) << "appended at the position";

  TMemoryStream none(Bytes({5}));
  none.SetPosition(1);
  // other is a registered format, but this test put nothing on the clipboard under it.
  EXPECT_FALSE(StreamFromClipboard(none, other));
  EXPECT_EQ(none.Bytes(), Bytes({5}));
  EXPECT_EQ(none.Position(), 1) << "unchanged when the format is not there";
  EXPECT_FALSE(StreamToClipboard(out, 0x1234)) << "an unregistered format";
}

TEST(VRRecordsTest, RandomBytesNeverReadPastTheEnd)
{
  // Arbitrary bytes either read as items to the end or stop with
  // EStreamError; the sanitizers catch any read past the buffer.
  std::mt19937 rng(1254);
  // The generator starts from a fixed number, so every run sees the same bytes and a failing round
  // can be repeated.
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 47, so the empty stream is covered too.
    QByteArray bytes(static_cast<qsizetype>(rng() % 48), '\0');
    for (char& c : bytes)
      c = static_cast<char>(rng());
    TMemoryStream s(bytes);
    TTaggedItem item;
    try {
      while (ReadTaggedItem(s, item)) {
      }
      // Reached only when ReadTaggedItem returned false without throwing, which it may do only
      // once all bytes are used up.
      EXPECT_EQ(s.Position(), s.Size());
    } catch (const EStreamError&) {
      EXPECT_LE(s.Position(), s.Size());
    }
    TMemoryStream list(bytes);
    try {
      const auto records = ReadRecordList(list);
      // Each record takes at least the four bytes of its size, so 47 bytes can never yield more
      // than 11 records, whatever count the data announces.
      EXPECT_LE(records.size(), static_cast<size_t>(bytes.size() / 4));
    } catch (const EStreamError&) {
    }
  }
}

TEST(VRRecordsTest, FileStreamsReadTheSameItems)
{
  // Strings longer than one read slice, and the same items as in memory.
  const QString path = TestEnv::Root() + "/records.bin";
  // 603 characters, each of which becomes one byte in the file.
  const QString longText = QString(600, QChar(u'ş')) + QStringLiteral("son");
  {
    // The inner block ends the writing stream before the same file is opened for reading.
    TFileStream f(path, fmCreate);
    WriteEveryRange(f);
    WriteTaggedString(200, f, longText);
    WriteStringZ(f, QStringLiteral("cut"));
    // Removes the last byte, the NUL behind "cut", so that the file ends in the middle of a
    // string.
    f.SetSize(f.Size() - 1);  // the last string loses its NUL
  }
  TFileStream f(path, fmOpenRead);
  TTaggedItem item;
  int count = 0;
  QString text;
  // The limit is tested before the read, so the loop ends after the 16 items and the long string.
  // Without it, the untagged "cut" would be read as items: "c" is tag 99 with "u" as its byte, and
  // "t" is tag 116 with its byte missing, which throws.
  while (count < 17 && ReadTaggedItem(f, item)) {
    ++count;
    if (item.Tag == 200)
      text = item.Text;
  }
  EXPECT_EQ(count, 17);
  EXPECT_EQ(text, longText);
  QString rest;
  // Unlike at a plain end of data, false comes here together with the characters that were found.
  EXPECT_FALSE(ReadStringZ(f, rest)) << "no NUL before the end";
  EXPECT_EQ(rest, QStringLiteral("cut"));
  EXPECT_EQ(f.Position(), f.Size());
}

// ---------------------------------------------------------------------------
// Gathered items and nested blobs
// ---------------------------------------------------------------------------

namespace {

/// One item written both ways: through the item writers and gathered.
struct TItemCase {
  const char* What;
  std::function<void(TStream&)> Direct;
  std::function<void(TRecordItems&)> Gathered;
};

std::vector<TItemCase> ItemCases()
{
  // These values are static because the lambdas use them without a capture and run after this
  // function has returned.
  static const QByteArray big(700, '\x5C');
  static const QString turkish = QStringLiteral("Şişli ğüç");
  static const QString longAscii(600, QLatin1Char('a'));
  static const QString fitAscii(500, QLatin1Char('b'));
  return {
      {"integer", [](TStream& s) { WriteTaggedInteger(20, s, -2); }, [](TRecordItems& i) { i.Integer(20, -2); }},
      {"byte", [](TStream& s) { WriteTaggedByte(119, s, 0xFE); }, [](TRecordItems& i) { i.Byte(119, 0xFE); }},
      {"bool", [](TStream& s) { WriteTaggedBool(90, s, true); }, [](TRecordItems& i) { i.Bool(90, true); }},
      {"word", [](TStream& s) { WriteTaggedWord(149, s, -3); }, [](TRecordItems& i) { i.Word(149, -3); }},
      {"double", [](TStream& s) { WriteTaggedDouble(239, s, -0.1); }, [](TRecordItems& i) { i.Double(239, -0.1); }},
      {"small blob", [](TStream& s) { WriteTaggedBlob(150, s, Bytes({1, 2, 3})); },
       [](TRecordItems& i) { i.Blob(150, "\x01\x02\x03", 3); }},
      {"empty blob", [](TStream& s) { WriteTaggedBlob(179, s, QByteArray()); },
       [](TRecordItems& i) { i.Blob(179, nullptr, 0); }},
      {"blob beyond half the buffer", [](TStream& s) { WriteTaggedBlob(151, s, big); },
       [](TRecordItems& i) { i.Blob(151, big.constData(), static_cast<uint32_t>(big.size())); }},
      {"blob from raw values",
       [](TStream& s) {
         // Builds the expected content in a stream of its own first, so that the plain writer gets
         // it as one finished blob.
         TMemoryStream v;
         v.WriteInt32(-7);
         v.WriteByte(9);
         v.WriteDouble(1.5);
         WriteTaggedBlob(152, s, v.Bytes());
       },
       [](TRecordItems& i) {
         // The length is written before the content, so it must equal the sum of the raw values
         // that follow: 4 for the integer, 1 for the byte and 8 for the double make 13. With
         // another number a reader would take the next tag from the wrong place.
         i.BlobHead(152, 13);
         i.RawInt32(-7);
         i.RawByte(9);
         i.RawDouble(1.5);
       }},
      {"plain text", [](TStream& s) { WriteTaggedString(181, s, QStringLiteral("BaseEnd")); },
       [](TRecordItems& i) { i.String(181, QStringLiteral("BaseEnd")); }},
      {"empty text", [](TStream& s) { WriteTaggedString(219, s, QString()); },
       [](TRecordItems& i) { i.String(219, QString()); }},
      {"code page text", [](TStream& s) { WriteTaggedString(180, s, turkish); },
       [](TRecordItems& i) { i.String(180, turkish); }},
      {"long plain text", [](TStream& s) { WriteTaggedString(182, s, longAscii); },
       [](TRecordItems& i) { i.String(182, longAscii); }},
      {"plain text near the limit", [](TStream& s) { WriteTaggedString(183, s, fitAscii); },
       [](TRecordItems& i) { i.String(183, fitAscii); }},
      {"untagged texts",
       [](TStream& s) {
         WriteStringZ(s, QStringLiteral("TLine"));
         WriteStringZ(s, turkish);
       },
       [](TRecordItems& i) {
         i.StringZ(QStringLiteral("TLine"));
         i.StringZ(turkish);
       }},
  };
}

}  // namespace

TEST(VRRecordsTest, GatheredItemsAreTheBytesOfTheItemWriters)
{
  const std::vector<TItemCase> cases = ItemCases();
  // Each item alone, then all of them in a run long enough to fill the
  // buffer several times over, each on a memory and on a file stream.
  TMemoryStream direct;
  for (const TItemCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMemoryStream a, b;
    c.Direct(a);
    // Each case gets a gatherer of its own, and its bytes are compared only after Flush, because
    // items may wait in the gatherer until then.
    TRecordItems items(b);
    c.Gathered(items);
    items.Flush();
    EXPECT_EQ(b.Bytes(), a.Bytes());
  }
  // The order of the cases and the six rounds must match the gathered run below, since the two
  // results are compared as a whole.
  for (int round = 0; round < 6; ++round)
    for (const TItemCase& c : cases)
      c.Direct(direct);
  const QString path = TestEnv::Root() + "/gathered.bin";
  {
    TMemoryStream mem;
    TFileStream file(path, fmCreate);
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile in a range loop.
    for (TStream* s : {static_cast<TStream*>(&mem), static_cast<TStream*>(&file)}) {
      TRecordItems items(*s);
      for (int round = 0; round < 6; ++round)
        for (const TItemCase& c : cases)
          c.Gathered(items);
      // One gatherer serves all rounds and is flushed once, so the bytes must also come out right
      // where the buffer fills up in the middle of the run.
      items.Flush();
    }
    EXPECT_EQ(mem.Bytes(), direct.Bytes());
  }
  // The file is read back after the block above has ended its stream.
  TMemoryStream fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ(fromFile.Bytes(), direct.Bytes());
}

TEST(VRRecordsTest, GatheredItemsBeforeARefusedTextReachTheStream)
{
  // As item by item: what comes before a text holding a NUL is written,
  // the text and what would follow are not.
  TMemoryStream direct, gathered;
  WriteTaggedInteger(20, direct, 5);
  TRecordItems items(gathered);
  items.Integer(20, 5);
  // No Flush follows: the integer gathered before must already be in the stream when the exception
  // arrives.
  EXPECT_THROW(items.String(180, QStringLiteral("a") + QChar(0) + QStringLiteral("b")), EStreamError);
  EXPECT_EQ(gathered.Bytes(), direct.Bytes());
}

TEST(VRRecordsTest, NestedBlobsAreTheBytesOfWrittenBlobs)
{
  // Written in place behind other bytes, on a memory and on a file stream,
  // nested in each other; the empty value too.
  const auto inner = [](TStream& s) {
    WriteTaggedString(180, s, QStringLiteral("iç"));
    WriteTaggedInteger(20, s, 3);
  };
  // The expected bytes are built from the inside out. Each blob is finished before it is wrapped,
  // so its length is known when it is written, whereas WriteTaggedNested receives the content from
  // a callback that runs during the write.
  TMemoryStream innerBytes;
  inner(innerBytes);
  TMemoryStream middle;
  WriteTaggedBlob(150, middle, innerBytes.Bytes());
  WriteTaggedBlob(151, middle, QByteArray());
  // The inner items take 4 and 5 bytes. With a tag and a length, blob 150 takes 14 bytes and the
  // empty blob 151 takes 5, so blob 160 holds 19. With "pre" in front and the last byte item the
  // result is 29 bytes.
  TMemoryStream expected;
  expected.WriteBuffer("pre", 3);
  WriteTaggedBlob(160, expected, middle.Bytes());
  WriteTaggedByte(90, expected, 1);

  const auto write = [&](TStream& s) {
    s.WriteBuffer("pre", 3);
    WriteTaggedNested(160, s, [&](TStream& m) {
      WriteTaggedNested(150, m, inner);
      // A callback that writes nothing must still leave a tag and a length of zero.
      WriteTaggedNested(151, m, [](TStream&) {});
    });
    // An item behind the nested blob shows that writing goes on after the content and not at the
    // place of a length.
    WriteTaggedByte(90, s, 1);
  };
  TMemoryStream mem;
  write(mem);
  EXPECT_EQ(mem.Bytes(), expected.Bytes());
  EXPECT_EQ(mem.Position(), mem.Size());
  const QString path = TestEnv::Root() + "/nested.bin";
  {
    TFileStream file(path, fmCreate);
    write(file);
    EXPECT_EQ(file.Position(), file.Size());
  }
  TMemoryStream fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ(fromFile.Bytes(), expected.Bytes());
}
