/*
 * Writes and reads records as a run of tagged items, with TagKind as the table both directions go
 * by: the typed writers assert the tag's range against it, and ReadTaggedItem picks the value form
 * from it. Text takes a quick path when it is plain ASCII and otherwise goes through the code page
 * conversion. Sizes found in the data are compared with the bytes left before memory is taken, so
 * a damaged record raises an error instead. Record lists frame whole records by count and size,
 * and the clipboard helpers carry such streams between programs.
 */
#include "cad/foundation/VRRecords.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "platform/Clipboard.h"
#include "platform/Cp1254.h"

// The bounds are tested in ascending order, so each test leans on those before it: tag 150 fails
// the test against 150, passes the one against 180 and is a blob. Moving a bound changes how
// stored records are read.
TTagKind TagKind(uint8_t Tag)
{
  if (Tag < 20)
    return tkNone;
  if (Tag < 90)
    return tkInteger;
  if (Tag < 120)
    return tkByte;
  if (Tag < 150)
    return tkWord;
  if (Tag < 180)
    return tkBlob;
  if (Tag < 220)
    return tkString;
  if (Tag < 240)
    return tkDouble;
  return tkNone;
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

namespace {

// A tag and its fixed-width value (little-endian) in one write: a record is
// written item by item, and each write is a call through the stream.
void WriteTaggedBits(uint8_t Tag, TStream& Stream, uint64_t Bits, int Width)
{
  // One tag byte and at most eight value bytes. Shifting puts the lowest byte first on any
  // machine: 258 with a width of 4 goes out as 2, 1, 0, 0 behind the tag.
  uint8_t b[9];
  b[0] = Tag;
  for (int i = 0; i < Width; ++i)
    b[1 + i] = static_cast<uint8_t>(Bits >> (8 * i));
  Stream.WriteBuffer(b, 1 + Width);
}

// Characters below 128 are their own code page byte: such a text (most
// names and labels) is written from a buffer on the stack, with its NUL and
// after the Prefix bytes (a tag or none), in one write. False when the text
// holds other characters or is long.
bool WriteAsciiZ(TStream& Stream, const QString& Text, const uint8_t* Prefix, int PrefixSize)
{
  constexpr qsizetype Room = 240;
  const qsizetype n = Text.size();
  if (n > Room)
    return false;
  // Holds one prefix byte, 240 characters and the NUL, so PrefixSize may be at most 1.
  char b[Room + 2];
  if (PrefixSize > 0)
    std::memcpy(b, Prefix, static_cast<size_t>(PrefixSize));
  const QChar* c = Text.constData();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = c[i].unicode();
    // Nothing has reached the stream yet, so the caller can still take the slower path or refuse
    // the text.
    if (u == 0 || u >= 0x80)
      return false;
    b[PrefixSize + i] = static_cast<char>(u);
  }
  b[PrefixSize + n] = '\0';
  Stream.WriteBuffer(b, PrefixSize + n + 1);
  return true;
}

} // namespace

void WriteStringZ(TStream& Stream, const QString& Text)
{
  if (WriteAsciiZ(Stream, Text, nullptr, 0))
    return;
  // A NUL also fails the quick path above, so such a text arrives here and is refused before a
  // byte is written.
  if (Text.contains(QChar(0)))
    throw EStreamError(QStringLiteral("NUL karakteri içeren bir metin kaydedilemez."));
  const QByteArray bytes = Cp1254FromQString(Text);
  // One write for the characters and the NUL: the item is whole or the write fails.
  QByteArray item = bytes;
  item.append('\0');
  Stream.WriteBuffer(item.constData(), item.size());
}

void SaveStringZ(TStream& Stream, const QString& Text) { WriteStringZ(Stream, Text); }

// Size is not compared with the tag's range: the caller must pass the width that range fixes, or a
// reader takes the bytes that follow for the wrong items.
void WriteTaggedValue(uint8_t Tag, TStream& Stream, const void* Buffer, int32_t Size)
{
  Q_ASSERT(Size >= 0);
  Stream.WriteByte(Tag);
  Stream.WriteBuffer(Buffer, Size);
}

void WriteTaggedString(uint8_t Tag, TStream& Stream, const QString& Text)
{
  Q_ASSERT(TagKind(Tag) == tkString);
  if (WriteAsciiZ(Stream, Text, &Tag, 1))
    return;
  // Tested here although WriteStringZ tests it again: by then the tag would already be in the
  // stream with no value behind it.
  if (Text.contains(QChar(0)))
    throw EStreamError(QStringLiteral("NUL karakteri içeren bir metin kaydedilemez."));
  Stream.WriteByte(Tag);
  WriteStringZ(Stream, Text);
}

void WriteTaggedBlob(uint8_t Tag, TStream& Stream, const void* Buffer, uint32_t Size)
{
  Q_ASSERT(TagKind(Tag) == tkBlob);
  Stream.WriteByte(Tag);
  Stream.WriteUInt32(Size);
  Stream.WriteBuffer(Buffer, Size);
}

void WriteTaggedBlob(uint8_t Tag, TStream& Stream, const QByteArray& Bytes)
{
  // Tested before the cast, which would otherwise wrap: a size of 2^32 + 3 would be stored as 3,
  // with far more bytes behind it.
  if (static_cast<uint64_t>(Bytes.size()) > 0xFFFFFFFFull)
    throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
  WriteTaggedBlob(Tag, Stream, Bytes.constData(), static_cast<uint32_t>(Bytes.size()));
}

void WriteTaggedStream(uint8_t Tag, TStream& Stream, TMemoryStream& Source)
{
  Source.SetPosition(0);
  if (static_cast<uint64_t>(Source.Size()) > 0xFFFFFFFFull)
    throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
  Q_ASSERT(TagKind(Tag) == tkBlob);
  Stream.WriteByte(Tag);
  Stream.WriteUInt32(static_cast<uint32_t>(Source.Size()));
  Stream.WriteBuffer(Source.Memory(), Source.Size());
  Source.SetPosition(Source.Size());
}

void WriteTaggedInteger(uint8_t Tag, TStream& Stream, int32_t Value)
{
  Q_ASSERT(TagKind(Tag) == tkInteger);
  WriteTaggedBits(Tag, Stream, static_cast<uint32_t>(Value), 4);
}

void WriteTaggedByte(uint8_t Tag, TStream& Stream, uint8_t Value)
{
  Q_ASSERT(TagKind(Tag) == tkByte);
  WriteTaggedBits(Tag, Stream, Value, 1);
}

void WriteTaggedBool(uint8_t Tag, TStream& Stream, bool Value) { WriteTaggedByte(Tag, Stream, Value ? 1 : 0); }

void WriteTaggedWord(uint8_t Tag, TStream& Stream, int16_t Value)
{
  Q_ASSERT(TagKind(Tag) == tkWord);
  WriteTaggedBits(Tag, Stream, static_cast<uint16_t>(Value), 2);
}

void WriteTaggedDouble(uint8_t Tag, TStream& Stream, double Value)
{
  Q_ASSERT(TagKind(Tag) == tkDouble);
  uint64_t bits = 0;
  // The bit pattern is copied unchanged, so infinities and negative zero come through as they are.
  std::memcpy(&bits, &Value, sizeof bits);
  WriteTaggedBits(Tag, Stream, bits, 8);
}

void WriteTag(uint8_t Tag, TStream& Stream)
{
  Q_ASSERT(TagKind(Tag) == tkNone);
  Stream.WriteByte(Tag);
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

bool ReadStringZ(TStream& Stream, QString& Text)
{
  // A memory stream is scanned in place; other streams are read in slices
  // and put back behind the NUL. Nothing is read past the end of the data.
  if (auto* mem = dynamic_cast<TMemoryStream*>(&Stream)) {
    const int64_t pos = mem->Position();
    const int64_t size = mem->Size();
    if (pos >= size) {
      Text.clear();
      return false;
    }
    const char* start = reinterpret_cast<const char*>(mem->Memory()) + pos;
    const void* nul = std::memchr(start, 0, static_cast<size_t>(size - pos));
    if (!nul) {
      Text = Cp1254ToQString(start, static_cast<qsizetype>(size - pos));
      mem->SetPosition(size);
      return false;
    }
    const int64_t len = static_cast<const char*>(nul) - start;
    Text = Cp1254ToQString(start, static_cast<qsizetype>(len));
    // Steps over the characters and their NUL: a text of 3 characters at position 10 leaves the
    // stream at 14.
    mem->SetPosition(pos + len + 1);
    return true;
  }
  QByteArray bytes;
  char slice[256];
  for (;;) {
    const int64_t start = Stream.Position();
    const int64_t n = Stream.Read(slice, sizeof slice);
    if (n <= 0)
      break;
    const void* nul = std::memchr(slice, 0, static_cast<size_t>(n));
    if (nul) {
      const int64_t len = static_cast<const char*>(nul) - slice;
      bytes.append(slice, static_cast<qsizetype>(len));
      // The slice may have run past the NUL into the next item. With a slice from position 1000
      // and the NUL at index 5, the stream goes back to 1006.
      Stream.SetPosition(start + len + 1);
      Text = Cp1254ToQString(bytes);
      return true;
    }
    bytes.append(slice, static_cast<qsizetype>(n));
  }
  Text = Cp1254ToQString(bytes);
  return false;
}

bool ReadTaggedItem(TStream& Stream, TTaggedItem& Item)
{
  if (Stream.Remaining() <= 0)
    return false;
  // Clears what an earlier item left, so a caller can pass the same Item in a loop without a stale
  // text or blob.
  Item = TTaggedItem{};
  Item.Tag = Stream.ReadByte();
  Item.Kind = TagKind(Item.Tag);
  auto need = [&](int64_t n) {
    if (n > Stream.Remaining())
      throw EStreamError(QStringLiteral("Kayıt bozuk: %1 numaralı öğe verinin sonunda yarım kalmış.").arg(Item.Tag));
  };
  switch (Item.Kind) {
  case tkNone: break;
  case tkInteger: need(4); Item.IntValue = Stream.ReadInt32(); break;
  case tkByte: need(1); Item.ByteValue = Stream.ReadByte(); break;
  case tkWord: need(2); Item.WordValue = Stream.ReadInt16(); break;
  case tkDouble: need(8); Item.DoubleValue = Stream.ReadDouble(); break;
  // The result is ignored: a last string without its NUL is accepted as far as it goes.
  case tkString: ReadStringZ(Stream, Item.Text); break;
  case tkBlob: {
    need(4);
    const uint32_t n = Stream.ReadUInt32();
    // The length comes from the data, so it is compared with what is left before the resize; a
    // damaged length of 4 billion in a short record raises here.
    if (static_cast<int64_t>(n) > Stream.Remaining())
      throw EStreamError(QStringLiteral("Kayıt bozuk: %1 numaralı öğenin uzunluğu (%2 bayt) kalan veriden (%3 bayt) büyük.")
                             .arg(Item.Tag)
                             .arg(n)
                             .arg(Stream.Remaining()));
    Item.Blob.resize(static_cast<qsizetype>(n));
    Stream.ReadBuffer(Item.Blob.data(), n);
    break;
  }
  }
  return true;
}

int64_t CopyStreamBytes(TStream& Source, TStream& Target, int64_t Count)
{
  if (Count <= 0)
    return 0;
  const int64_t n = std::min(Count, Source.Remaining());
  if (n <= 0)
    return 0;
  return Target.CopyFrom(Source, n);
}

bool StreamsEqual(TMemoryStream& A, TMemoryStream& B)
{
  A.SetPosition(0);
  B.SetPosition(0);
  // Streams of different size are both left at the start, since no byte was compared.
  if (A.Size() != B.Size())
    return false;
  const int64_t size = A.Size();
  const uint8_t* a = A.Memory();
  const uint8_t* b = B.Memory();
  for (int64_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) {
      // Both end behind the first differing byte: for "axc" and "ayc" that is position 2.
      A.SetPosition(i + 1);
      B.SetPosition(i + 1);
      return false;
    }
  }
  A.SetPosition(size);
  B.SetPosition(size);
  return true;
}

void WriteRecordList(TStream& Stream, const std::vector<QByteArray>& Records)
{
  if (Records.size() > 0xFFFFFFFFull)
    throw EStreamError(QStringLiteral("Kayıt listesi çok uzun."));
  Stream.WriteUInt32(static_cast<uint32_t>(Records.size()));
  for (const QByteArray& r : Records) {
    // The size is stored signed, so one byte less than 2 GB is the most a record can take;
    // ReadRecordList refuses a negative size.
    if (static_cast<uint64_t>(r.size()) > 0x7FFFFFFFull)
      throw EStreamError(QStringLiteral("Kayıt öğesi 2 GB sınırını aşıyor."));
    Stream.WriteInt32(static_cast<int32_t>(r.size()));
    Stream.WriteBuffer(r.constData(), r.size());
  }
}

std::vector<QByteArray> ReadRecordList(TStream& Stream)
{
  if (Stream.Remaining() < 4)
    throw EStreamError(QStringLiteral("Kayıt listesi bozuk: sayı alanı eksik."));
  const uint32_t count = Stream.ReadUInt32();
  // Each record takes at least its 4-byte size: a count beyond that is a lie.
  if (static_cast<int64_t>(count) > Stream.Remaining() / 4)
    throw EStreamError(QStringLiteral("Kayıt listesi bozuk: %1 kayıt bildiriliyor, kalan veri buna yetmez.").arg(count));
  std::vector<QByteArray> records;
  // Bounded by the test above: with 20 bytes left a count of at most 5 passes, so the reserve
  // stays in proportion to the data.
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (Stream.Remaining() < 4)
      throw EStreamError(QStringLiteral("Kayıt listesi bozuk: %1. kaydın boyu eksik.").arg(i + 1));
    const int32_t size = Stream.ReadInt32();
    if (size < 0 || size > Stream.Remaining())
      throw EStreamError(QStringLiteral("Kayıt listesi bozuk: %1. kaydın boyu (%2 bayt) kalan veriye uymuyor.")
                             .arg(i + 1)
                             .arg(size));
    QByteArray r(size, Qt::Uninitialized);
    Stream.ReadBuffer(r.data(), size);
    records.push_back(std::move(r));
  }
  return records;
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

bool StreamToClipboard(TMemoryStream& Stream, uint16_t Format) { return Clipboard::SetData(Format, Stream.Bytes()); }

bool StreamFromClipboard(TMemoryStream& Stream, uint16_t Format)
{
  QByteArray bytes;
  if (!Clipboard::GetData(Format, bytes))
    return false;
  // Whole or nothing: a failed append leaves the stream as it was.
  const int64_t pos = Stream.Position();
  const int64_t size = Stream.Size();
  try {
    Stream.WriteBuffer(bytes.constData(), bytes.size());
  } catch (...) {
    // The size goes back first and the position last, so the position ends as saved whatever
    // SetSize does to it; the caller then gets the same exception.
    Stream.SetSize(size);
    Stream.SetPosition(pos);
    throw;
  }
  Stream.SetPosition(0);
  return true;
}
