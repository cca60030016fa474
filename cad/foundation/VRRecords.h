#pragma once
// Tagged record items: every stored record of the program (drawing, layers,
// figures, plans, the pipe network, project sections, the clipboard) is a
// sequence of items, each a one-byte tag whose range fixes the form of the
// value behind it, so that a reader can step over items it does not know.
//
//   tags     value                                  width
//   0-19     nothing                                0
//   20-89    signed 32-bit integer                  4
//   90-119   byte                                   1
//   120-149  16-bit integer                         2
//   150-179  unsigned 32-bit length n, n bytes      4 + n
//   180-219  cp1254 characters, then one NUL        length + 1
//   220-239  IEEE 754 double                        8
//   240-255  nothing                                0
//
// Multi-byte values are little-endian. A record carries no count or length:
// it ends where the data its container gives ends.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/Stream.h"

/// The value form a tag's range gives.
enum TTagKind : uint8_t { tkNone, tkInteger, tkByte, tkWord, tkBlob, tkString, tkDouble };

/// The value form of Tag.
TTagKind TagKind(uint8_t Tag);

// ---------------------------------------------------------------------------
// Writers: all write at the stream's position and leave it behind what they wrote.
// ---------------------------------------------------------------------------

/// The text as cp1254 characters, then one NUL. A text holding a NUL raises
/// EStreamError (it would cut the item short and the rest would be read as
/// tags); a character cp1254 cannot hold is written as "?".
void WriteStringZ(TStream& Stream, const QString& Text);
/// The same as WriteStringZ.
void SaveStringZ(TStream& Stream, const QString& Text);
/// The tag byte, then Size raw bytes of Buffer (1, 4 or 8 by the tag's range).
void WriteTaggedValue(uint8_t Tag, TStream& Stream, const void* Buffer, int32_t Size);
/// The tag byte, then the text as WriteStringZ writes it.
void WriteTaggedString(uint8_t Tag, TStream& Stream, const QString& Text);
/// The tag byte, Size as an unsigned 32-bit integer, then Size bytes of Buffer.
void WriteTaggedBlob(uint8_t Tag, TStream& Stream, const void* Buffer, uint32_t Size);
/// WriteTaggedBlob with the bytes of a QByteArray.
void WriteTaggedBlob(uint8_t Tag, TStream& Stream, const QByteArray& Bytes);
/// The tag byte, Source's size, then Source's whole content (Source is rewound
/// first and left at its end).
void WriteTaggedStream(uint8_t Tag, TStream& Stream, TMemoryStream& Source);

// Typed shorthands for WriteTaggedValue (tags of the matching range).
void WriteTaggedInteger(uint8_t Tag, TStream& Stream, int32_t Value);
void WriteTaggedByte(uint8_t Tag, TStream& Stream, uint8_t Value);
/// A flag byte: 1 for true, 0 for false.
void WriteTaggedBool(uint8_t Tag, TStream& Stream, bool Value);
void WriteTaggedWord(uint8_t Tag, TStream& Stream, int16_t Value);
void WriteTaggedDouble(uint8_t Tag, TStream& Stream, double Value);
/// A tag of range 0-19 or 240-255: the tag byte alone.
void WriteTag(uint8_t Tag, TStream& Stream);

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

/// Reads bytes up to a NUL (consumed) or the end of the data; Text gets the
/// bytes before it. Returns false when the data ended without a NUL.
bool ReadStringZ(TStream& Stream, QString& Text);

/// One item as the reading rule takes it.
struct TTaggedItem {
  uint8_t Tag = 0;
  TTagKind Kind = tkNone;
  int32_t IntValue = 0;   ///< tkInteger
  uint8_t ByteValue = 0;  ///< tkByte
  int16_t WordValue = 0;  ///< tkWord
  double DoubleValue = 0; ///< tkDouble
  QString Text;           ///< tkString
  QByteArray Blob;        ///< tkBlob

  /// A flag byte is true only when exactly 1.
  bool BoolValue() const { return ByteValue == 1; }
};

/// Reads one item at the stream's position by the reading rule. Returns false
/// (and reads nothing) at the end of the data. A fixed-width value or a blob
/// that does not fit in the bytes left raises EStreamError before anything is
/// allocated; a string cut off by the end of data ends there.
bool ReadTaggedItem(TStream& Stream, TTaggedItem& Item);

/// Copies up to Count bytes from Source's position to Target; returns how many
/// were copied (fewer at the end of Source). Never allocates more than the bytes left.
int64_t CopyStreamBytes(TStream& Source, TStream& Target, int64_t Count);

/// Rewinds both; true when they have the same size and bytes. Both are left
/// where the comparison stopped.
bool StreamsEqual(TMemoryStream& A, TMemoryStream& B);

/// The nested-list form inside a blob or a clipboard stream: unsigned 32-bit
/// count, then for each record a 32-bit size and its bytes.
void WriteRecordList(TStream& Stream, const std::vector<QByteArray>& Records);
/// Reads the nested-list form from Stream's position. Every count and size is
/// checked against the bytes left; EStreamError when the framing does not fit
/// (nothing is returned then).
std::vector<QByteArray> ReadRecordList(TStream& Stream);

// ---------------------------------------------------------------------------
// Clipboard helpers (formats are numbers from Clipboard::RegisterFormat)
// ---------------------------------------------------------------------------

/// Puts Stream's whole content on the clipboard under Format; false when the
/// clipboard could not take it.
bool StreamToClipboard(TMemoryStream& Stream, uint16_t Format);
/// Appends the clipboard's data of Format at Stream's position and rewinds
/// Stream; false (Stream unchanged) when there is no such data.
bool StreamFromClipboard(TMemoryStream& Stream, uint16_t Format);
