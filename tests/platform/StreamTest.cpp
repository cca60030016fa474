/*
 * Pins down the byte layout and the limits of the memory and file streams. One position serves
 * both reading and writing, so the tests move it back explicitly before reading what they wrote.
 * Plain reads may answer short, while typed reads, copies and file operations throw EStreamError
 * when they cannot be done in full. Size changes are checked as well: new space is zero-filled and
 * old bytes do not reappear.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnv.h"
#include "platform/Stream.h"

namespace {

// Takes ints because values such as 0xFE do not fit a signed char and would be rejected as
// narrowing inside a braced list.
QByteArray Bytes(std::initializer_list<int> b)
{
  QByteArray out;
  for (int v : b)
    out.append(static_cast<char>(v));
  return out;
}

}  // namespace

TEST(StreamTest, FixedWidthValuesAreLittleEndian)
{
  TMemoryStream s;
  s.WriteByte(0xAB);
  s.WriteInt16(-2);
  s.WriteInt32(0x12345678);
  s.WriteUInt32(0xFFFFFFFEu);
  s.WriteDouble(2.0);
  // In order: AB; -2 as FE FF; 78 56 34 12; FE FF FF FF; and 2.0, whose bit pattern
  // 0x4000000000000000 puts its only non-zero byte last. That makes 1 + 2 + 4 + 4 + 8 = 19 bytes.
  EXPECT_EQ(s.Bytes(), Bytes({0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x40}));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadByte(), 0xAB);
  EXPECT_EQ(s.ReadInt16(), -2);
  EXPECT_EQ(s.ReadInt32(), 0x12345678);
  EXPECT_EQ(s.ReadUInt32(), 0xFFFFFFFEu);
  EXPECT_EQ(s.ReadDouble(), 2.0);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(StreamTest, ShortReadsAndReadsPastTheEnd)
{
  TMemoryStream s(Bytes({1, 2, 3}));
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 3);  // Read answers short
  EXPECT_EQ(s.Read(buf, 8), 0);
  s.SetPosition(1);
  EXPECT_THROW(s.ReadInt32(), EStreamError);  // ReadBuffer refuses
  EXPECT_EQ(s.Position(), 1) << "a refused read consumes nothing";
  // A position beyond the end is allowed, and the remainder is then 0 and not 3 - 10. Only a
  // negative position throws.
  s.SetPosition(10);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_THROW(s.SetPosition(-1), EStreamError);
}

TEST(StreamTest, WritingPastTheEndFillsWithZeros)
{
  TMemoryStream s;
  s.SetPosition(3);
  s.WriteByte(7);
  EXPECT_EQ(s.Bytes(), Bytes({0, 0, 0, 7}));
  // Cutting to 2 bytes pulls the position back from 4 to the new end. The 7 is cut off with the
  // rest and must not return when the size grows to 4 again.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  s.SetSize(4);
  EXPECT_EQ(s.Bytes(), Bytes({0, 0, 0, 0}));
}

TEST(StreamTest, GrowingByManySmallWritesKeepsSizePositionAndBytes)
{
  // Thousands of writes of 1, 2, 4 and 8 bytes cross many growth steps of
  // the buffer; after each one the size and position are those of the bytes
  // written, and a copy taken on the way keeps what it held.
  TMemoryStream s;
  // A plain model of the stream, built byte by byte with the low byte first, to compare with after
  // each write.
  QByteArray expected;
  QByteArray snapshot;
  for (int i = 0; i < 5000; ++i) {
    switch (i % 4) {
    case 0:
      s.WriteByte(static_cast<uint8_t>(i));
      expected.append(static_cast<char>(i));
      break;
    case 1:
      s.WriteInt16(static_cast<int16_t>(i));
      expected.append(static_cast<char>(i)).append(static_cast<char>(i >> 8));
      break;
    case 2:
      s.WriteInt32(i);
      for (int b = 0; b < 4; ++b)
        expected.append(static_cast<char>(i >> (8 * b)));
      break;
    default:
      s.WriteDouble(0.5);  // 0x3FE0000000000000
      expected.append(QByteArray(6, '\0')).append('\xE0').append('\x3F');
      break;
    }
    // Fatal, so that the loop stops at the first write that goes wrong.
    ASSERT_EQ(s.Size(), expected.size()) << "after write " << i;
    ASSERT_EQ(s.Position(), expected.size()) << "after write " << i;
    // Each round of four writes adds 1 + 2 + 4 + 8 = 15 bytes. At i = 1000 there are 250 rounds
    // and one more byte, so the copy holds 3751 bytes and the stream must detach from it before
    // writing on.
    if (i == 1000)
      snapshot = s.Bytes();
  }
  EXPECT_EQ(s.Bytes(), expected);
  EXPECT_EQ(snapshot, expected.left(snapshot.size())) << "a copy taken earlier is not written through";
  EXPECT_LT(snapshot.size(), expected.size());

  // Overwriting inside keeps the size; shrinking and growing again gives
  // zeros, not the bytes that were there before.
  s.SetPosition(4);
  s.WriteInt32(-1);
  EXPECT_EQ(s.Size(), expected.size());
  EXPECT_EQ(s.Position(), 8);
  expected.replace(4, 4, QByteArray(4, '\xFF'));
  EXPECT_EQ(s.Bytes(), expected);
  s.SetSize(10);
  s.SetSize(20);
  EXPECT_EQ(s.Bytes(), expected.left(10) + QByteArray(10, '\0'));
  // The size is 20, so the write at 30 first fills bytes 20 to 29 with zeros.
  s.SetPosition(30);
  s.WriteByte(1);
  EXPECT_EQ(s.Size(), 31);
  EXPECT_EQ(s.Bytes().mid(20), QByteArray(10, '\0') + QByteArray(1, '\1'));
}

TEST(StreamTest, CopyFromRefusesMoreThanTheSourceHolds)
{
  TMemoryStream src(Bytes({1, 2, 3, 4}));
  TMemoryStream dst;
  src.SetPosition(1);
  // Three bytes are left after position 1, so four are refused before anything moves: the target
  // stays empty, and the next copy still starts at the 2.
  EXPECT_THROW(dst.CopyFrom(src, 4), EStreamError);
  EXPECT_EQ(dst.Size(), 0);
  EXPECT_EQ(dst.CopyFrom(src, 3), 3);
  EXPECT_EQ(dst.Bytes(), Bytes({2, 3, 4}));
  dst.Clear();
  // The source stands at its end here, so getting 4 bytes shows that count 0 starts over from the
  // beginning.
  EXPECT_EQ(dst.CopyFrom(src, 0), 4) << "count 0 copies the whole source";
}

TEST(StreamTest, FilesRoundTripAndMissingFilesRaise)
{
  const QString path = TestEnv::Root() + "/stream-test.bin";
  TMemoryStream s(Bytes({9, 8, 7}));
  s.SaveToFile(path);
  TMemoryStream back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Bytes(), s.Bytes());
  {
    // The inner scope closes the file before it is loaded again below.
    TFileStream f(path, fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 3);
    f.Seek(0, soEnd);
    // Appended at the end with the low byte first, hence 2, 1 in the bytes loaded afterwards.
    f.WriteInt16(0x0102);
    f.SetPosition(0);
    EXPECT_EQ(f.ReadByte(), 9);
  }
  back.LoadFromFile(path);
  EXPECT_EQ(back.Bytes(), Bytes({9, 8, 7, 2, 1}));
  EXPECT_THROW(back.LoadFromFile(TestEnv::Root() + "/missing.bin"), EStreamError);
  EXPECT_EQ(back.Size(), 5) << "a failed load changes nothing";
  EXPECT_THROW(TFileStream(TestEnv::Root() + "/missing.bin", fmOpenRead), EStreamError);
  EXPECT_THROW(s.SaveToFile(TestEnv::Root() + "/no-such-dir/x.bin"), EStreamError);
}

TEST(StreamTest, ErrorCarriesItsMessage)
{
  try {
    TMemoryStream s;
    // An empty stream has no byte to give, which makes this the shortest way to get the exception.
    s.ReadByte();
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_FALSE(e.Message().isEmpty());
    EXPECT_STREQ(e.what(), e.Message().toStdString().c_str());
  }
}
