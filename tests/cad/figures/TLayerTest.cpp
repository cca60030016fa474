// The layer record byte for byte and its reader with the drawing's layer events.

#include <gtest/gtest.h>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TLayer.h"
#include "cad/foundation/VRRecords.h"

namespace {

// Pins the byte layout of a layer record by comparing what SaveToStream writes with bytes put
// together by hand, then feeds such bytes to CreateFromStream. Each item is a one-byte tag
// followed by its value: zero-ended text, a single byte, a four-byte little-endian number, or a
// length and a block. The drawing joins in through its events, which fill or receive the host data
// block. Records that end too early must raise EStreamError.
QByteArray Str(uint8_t Tag, const char* S)
{
  QByteArray b;
  b.append(static_cast<char>(Tag));
  b.append(S);
  b.append('\0');
  return b;
}

QByteArray Save(TLayer& L, TVRDrawing* D)
{
  TMemoryStream s;
  L.SaveToStream(s, D);
  return s.Bytes();
}

class THostData : public TLayerHostData {};

}  // namespace

TEST(TLayerTest, NewLayer)
{
  // The name is cut to 20 characters, not bytes: "Tesisat katmanı uzun" is 7 + 1 + 7 + 1 + 4 = 20,
  // with the two-byte UTF-8 letter ı counted once.
  TLayer l(QStringLiteral("Tesisat katmanı uzun adı"));
  EXPECT_EQ(l.Name, QStringLiteral("Tesisat katmanı uzun"));
  EXPECT_EQ(l.Name.size(), 20);
  EXPECT_EQ(l.State, 0);
  EXPECT_EQ(l.PenColor, 0);
  EXPECT_EQ(l.BrushColor, 255);
  EXPECT_EQ(l.Value1 | l.Value2 | l.Value3, 0);
  EXPECT_EQ(l.HostData, nullptr);
}

TEST(TLayerTest, RecordBytes)
{
  TLayer l(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
  l.Description = QStringLiteral("d");
  l.State = 2;
  // 180 name (cut to 20), 181 description, 90 state; no 21-23 for zero values.
  QByteArray expected = Str(180, "abcdefghijklmnopqrst") + Str(181, "d");
  expected.append(char(90)).append(char(2));
  EXPECT_EQ(Save(l, nullptr).toHex(), expected.toHex());

  l.Value2 = -2;
  // Item 22 appears as soon as its value is not zero, here after the state; -2 is stored low byte
  // first as fe ff ff ff.
  expected.append(char(22)).append(QByteArray::fromHex("feffffff"));
  EXPECT_EQ(Save(l, nullptr).toHex(), expected.toHex());
}

TEST(TLayerTest, HostDataItemOnlyWhenThereIsSomethingToStore)
{
  TVRDrawing d;
  TLayer l(QStringLiteral("L"));
  int calls = 0;
  // The handler stays silent on its first call and writes four bytes on the second, so one handler
  // covers both the omitted and the stored item.
  d.OnLayerSaveData = [&](TObject*, TLayer*, TStream& s) {
    ++calls;
    if (calls > 1)
      s.WriteInt32(0x01020304);
  };
  const QByteArray plain = Save(l, &d);
  EXPECT_EQ(calls, 0) << "no host data: the handler is not asked";
  l.HostData = std::make_unique<THostData>();
  EXPECT_EQ(Save(l, &d), plain) << "the handler wrote nothing";
  const QByteArray with = Save(l, &d);
  // 0x97 is tag 151, then the length 4, then 0x01020304 with its low byte first.
  EXPECT_EQ(with.toHex(), (plain + QByteArray::fromHex("970400000004030201")).toHex());
  EXPECT_EQ(Save(l, nullptr), plain);
}

TEST(TLayerTest, ReaderFiresTheEventsAndStepsOverUnknownItems)
{
  QByteArray bytes = Str(180, "Duvar") + Str(181, "plan");
  bytes.append(char(90)).append(char(1));
  bytes.append(char(21)).append(QByteArray::fromHex("07000000"));
  bytes.append(char(23)).append(QByteArray::fromHex("09000000"));
  bytes.append(QByteArray::fromHex("8c3412"));                  // 16-bit item 140
  bytes.append(QByteArray::fromHex("e0000000000000f03f"));      // double item 224
  bytes.append(QByteArray::fromHex("970300000061626300"));      // 151 host data "abc", then tag 0
  TVRDrawing d;
  // A start value other than the empty string shows that the handler really ran, and ran before
  // item 180 set the name.
  QString nameAtInit = QStringLiteral("unset");
  QByteArray hostBytes;
  d.OnLayerInitData = [&](TObject*, TLayer* l) { nameAtInit = l->Name; };
  d.OnLayerLoadData = [&](TObject*, TLayer*, TStream& s) {
    // The stream given to the handler must hold just the block: its size is 3, without tag, length
    // or the closing 0.
    hostBytes.resize(s.Size());
    s.ReadBuffer(hostBytes.data(), s.Size());
  };
  TMemoryStream s(bytes);
  auto l = TLayer::CreateFromStream(s, d.GetDrawEngine(), &d);
  EXPECT_EQ(nameAtInit, QString()) << "init runs before the items";
  EXPECT_EQ(l->Name, QStringLiteral("Duvar"));
  EXPECT_EQ(l->Description, QStringLiteral("plan"));
  EXPECT_EQ(l->State, 1);
  EXPECT_EQ(l->Value1, 7);
  EXPECT_EQ(l->Value2, 0);
  EXPECT_EQ(l->Value3, 9);
  EXPECT_EQ(hostBytes, QByteArray("abc"));
  EXPECT_EQ(l->Engine, d.GetDrawEngine());

  // Without a load handler the host data is skipped.
  d.OnLayerLoadData = nullptr;
  TMemoryStream again(bytes);
  auto l2 = TLayer::CreateFromStream(again, nullptr, &d);
  EXPECT_EQ(l2->Value3, 9);
}

TEST(TLayerTest, DamagedRecordsFail)
{
  QByteArray cut = Str(180, "A");
  // Item 21 needs four bytes, but the stream ends after two.
  cut.append(char(21)).append(QByteArray::fromHex("0700"));
  TMemoryStream s(cut);
  EXPECT_THROW(TLayer::CreateFromStream(s, nullptr, nullptr), EStreamError);
  // The block claims 0x7fffffff bytes while a single one follows, so the length cannot be taken at
  // its word.
  QByteArray bigBlob = Str(180, "A") + QByteArray::fromHex("97ffffff7f00");
  TMemoryStream b(bigBlob);
  EXPECT_THROW(TLayer::CreateFromStream(b, nullptr, nullptr), EStreamError);
}
