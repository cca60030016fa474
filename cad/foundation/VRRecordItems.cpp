/*
 * Gathers small record items in a fixed buffer and hands them to the stream in order; large values
 * and texts that are not plain go straight to the stream after a flush. A writer must call Flush
 * at the end, and before anything else writes to the same stream, or the order of the items
 * breaks. Nested blobs get their length last, which needs a stream that can move back.
 */
#include "cad/foundation/VRRecordItems.h"

#include <QtGlobal>
#include <cstring>

#include "cad/foundation/VRRecords.h"

void FinishNestedBlob(TStream& Stream, int64_t At)
{
  const int64_t end = Stream.Position();
  // The 5 is the tag and its four length bytes: with At 100 and the end at 112, the size 7 goes to
  // position 101.
  const int64_t size = end - At - 5;
  Q_ASSERT(size >= 0);
  if (static_cast<uint64_t>(size) > 0xFFFFFFFFull)
    throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
  Stream.SetPosition(At + 1);
  Stream.WriteUInt32(static_cast<uint32_t>(size));
  Stream.SetPosition(end);
}

// ---------------------------------------------------------------------------
// Gathered items
// ---------------------------------------------------------------------------

void TRecordItems::Raw(const void* Buffer, size_t Size)
{
  if (Size == 0)
    return;
  if (Size > sizeof fBuffer / 2) {
    Flush();
    fStream.WriteBuffer(Buffer, static_cast<int64_t>(Size));
    return;
  }
  std::memcpy(Room(Size), Buffer, Size);
}

void TRecordItems::Blob(uint8_t Tag, const void* Buffer, uint32_t Size)
{
  BlobHead(Tag, Size);
  Raw(Buffer, Size);
}

bool TRecordItems::AsciiZ(const QString& Text, const uint8_t* Prefix, size_t PrefixSize)
{
  const qsizetype n = Text.size();
  const size_t need = PrefixSize + static_cast<size_t>(n) + 1;
  if (need > sizeof fBuffer / 2)
    return false;
  // Copied while checked: a character that is not plain gives the room back.
  uint8_t* at = Room(need);
  // Taken from the returned pointer because Room may have flushed and started again at 0.
  const size_t start = static_cast<size_t>(at - fBuffer);
  if (PrefixSize > 0)
    std::memcpy(at, Prefix, PrefixSize);
  const char16_t* c = reinterpret_cast<const char16_t*>(Text.constData());
  uint8_t* out = at + PrefixSize;
  char16_t any = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = c[i];
    any |= u >= 0x80 || u == 0 ? 0x80 : 0;
    out[i] = static_cast<uint8_t>(u);
  }
  if (any) {
    fSize = start;
    return false;
  }
  out[n] = 0;
  return true;
}

void TRecordItems::String(uint8_t Tag, const QString& Text)
{
  Q_ASSERT(TagKind(Tag) == tkString);
  if (Text.isEmpty()) {
    // Most optional texts of a record are empty: the tag and the NUL.
    Bits(Tag, 0, 1);
    return;
  }
  if (AsciiZ(Text, &Tag, 1))
    return;
  Flush();
  WriteTaggedString(Tag, fStream, Text);
}

void TRecordItems::StringZ(const QString& Text)
{
  if (AsciiZ(Text, nullptr, 0))
    return;
  Flush();
  WriteStringZ(fStream, Text);
}

void TRecordItems::Flush()
{
  if (fSize == 0)
    return;
  const size_t n = fSize;
  // Cleared before the write, so a write that raises cannot hand over the same bytes twice.
  fSize = 0;
  fStream.WriteBuffer(fBuffer, static_cast<int64_t>(n));
}
