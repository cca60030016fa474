#pragma once
// Writing a record in few large writes: items gathered on the stack and
// nested records written in place. The bytes are exactly those of the
// item writers in VRRecords.h for the same items.

#include <QString>
#include <QtEndian>
#include <bit>
#include <cstdint>

#include "platform/Stream.h"

/// Fills in the length of a blob item whose tag was written at At with a
/// length of 0 and whose value runs to the stream's position.
void FinishNestedBlob(TStream& Stream, int64_t At);
/// A blob item whose value is what Write writes to the stream (a nested
/// record written in place, with no copy): the tag and a length of 0, the
/// value, then the length filled in. The bytes are those of WriteTaggedBlob
/// with the same value.
template <class TWrite>
void WriteTaggedNested(uint8_t Tag, TStream& Stream, TWrite&& Write)
{
  const int64_t at = Stream.Position();
  const uint8_t head[5] = {Tag, 0, 0, 0, 0};
  Stream.WriteBuffer(head, sizeof head);
  Write(Stream);
  FinishNestedBlob(Stream, at);
}

/// A record's items gathered in a buffer on the stack and handed to the
/// stream in a few large writes (a record is many small items, and each
/// write is a call through the stream). The bytes are exactly those the
/// WriteTagged... functions of VRRecords.h write for the same calls. The gathered
/// bytes reach the stream at Flush (and whenever the buffer is full); a
/// text that is not plain characters flushes first and goes through
/// WriteTaggedString, so a refused text leaves the stream holding the items
/// before it, as item-by-item writing does. Nothing is written by the
/// destructor: a writer that raises leaves the unflushed items unwritten.
class TRecordItems {
public:
  explicit TRecordItems(TStream& Stream) : fStream(Stream) {}
  TRecordItems(const TRecordItems&) = delete;
  TRecordItems& operator=(const TRecordItems&) = delete;

  void Integer(uint8_t Tag, int32_t Value) { Bits(Tag, static_cast<uint32_t>(Value), 4); }
  void Byte(uint8_t Tag, uint8_t Value) { Bits(Tag, Value, 1); }
  void Bool(uint8_t Tag, bool Value) { Bits(Tag, Value ? 1 : 0, 1); }
  void Word(uint8_t Tag, int16_t Value) { Bits(Tag, static_cast<uint16_t>(Value), 2); }
  void Double(uint8_t Tag, double Value) { Bits(Tag, std::bit_cast<uint64_t>(Value), 8); }
  /// The tag, Size, then the bytes (as WriteTaggedBlob).
  void Blob(uint8_t Tag, const void* Buffer, uint32_t Size);
  /// The tag and Size alone: the caller adds exactly Size bytes of value.
  void BlobHead(uint8_t Tag, uint32_t Size) { Bits(Tag, Size, 4); }
  /// The tag and the text (as WriteTaggedString).
  void String(uint8_t Tag, const QString& Text);
  /// The text without a tag (as WriteStringZ).
  void StringZ(const QString& Text);
  /// Raw value bytes.
  void Raw(const void* Buffer, size_t Size);
  /// Little-endian raw values (parts of a blob's value).
  void RawByte(uint8_t V) { *Room(1) = V; }
  void RawInt32(int32_t V) { PutBits(Room(4), static_cast<uint32_t>(V), 4); }
  void RawDouble(double V) { PutBits(Room(8), std::bit_cast<uint64_t>(V), 8); }
  /// Hands the gathered bytes to the stream.
  void Flush();

private:
  static void PutBits(uint8_t* At, uint64_t Bits, int Width)
  {
    switch (Width) {
    case 1: At[0] = static_cast<uint8_t>(Bits); break;
    case 2: qToLittleEndian(static_cast<uint16_t>(Bits), At); break;
    case 4: qToLittleEndian(static_cast<uint32_t>(Bits), At); break;
    default: qToLittleEndian(Bits, At); break;
    }
  }
  void Bits(uint8_t Tag, uint64_t Bits, int Width)
  {
    uint8_t* at = Room(1 + static_cast<size_t>(Width));
    at[0] = Tag;
    PutBits(at + 1, Bits, Width);
  }
  /// Room for N more bytes (N at most the buffer's size), flushing when full.
  uint8_t* Room(size_t N)
  {
    if (fSize + N > sizeof fBuffer)
      Flush();
    uint8_t* at = fBuffer + fSize;
    fSize += N;
    return at;
  }
  /// A text of plain characters (below 128) with its NUL after the tag
  /// bytes; false, with nothing gathered, for any other text.
  bool AsciiZ(const QString& Text, const uint8_t* Prefix, size_t PrefixSize);

  TStream& fStream;
  size_t fSize = 0;
  uint8_t fBuffer[1024];
};