#pragma once
// The framing of the project file: the payload's signature words, the two
// scramble constants, scrambling, inflating with a size cap, and a reader of
// section buffers that never runs past the section's end.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/Stream.h"

/// The eight 16-bit words that open the payload of a project file of this program.
inline constexpr std::array<uint16_t, 8> ProjectSignatureWords = {0x4F52, 0x4E41, 0x5645, 0x5850,
                                                                  0x524A, 0x2026, 0x0D0A, 0x1A00};
/// The scramble constants: a pair (a, b) is written as b, b - K2, a - K1, a.
inline constexpr uint8_t ProjectScrambleK1 = 0x5A;
inline constexpr uint8_t ProjectScrambleK2 = 0xA7;
/// The largest payload the reader inflates (a bigger one is refused as damaged).
inline constexpr int64_t MaxProjectPayload = int64_t(256) * 1024 * 1024;

/// The scrambled form of Payload (twice as long, plus one byte for an odd length).
QByteArray ScramblePayload(const QByteArray& Payload);
/// The payload of a scrambled form; a remainder of one to three bytes is copied as it is.
QByteArray UnscramblePayload(const QByteArray& Scrambled);
/// Level-9 zlib stream of Bytes.
QByteArray CompressLevel9(const QByteArray& Bytes);
/// Inflates Source from its position to its end into Target (rewound). Raises
/// OXException "Proje Dosyası Açılamadı: DeCompress Hatası" on a damaged
/// stream or one that inflates beyond Cap bytes.
void Decompress(TStream& Source, TMemoryStream& Target, int64_t Cap = MaxProjectPayload);

/// The data both signatures of a file sign: the upper-case hexadecimal text
/// of the payload bytes before the author's section, which starts at
/// AuthorSectionStart. Empty without an author section (-1): there is
/// nothing to sign or verify then.
QString SignedDataOf(const QByteArray& Payload, qsizetype AuthorSectionStart);

/// Writes a 32-bit length, then whatever Body writes, and fills in the
/// length afterwards (no copy of the body). Stream must be seekable.
template <class F>
void WriteWithLength(TStream& Stream, F&& Body)
{
  const int64_t at = Stream.Position();
  Stream.WriteInt32(0);
  Body(Stream);
  const int64_t end = Stream.Position();
  Stream.SetPosition(at);
  Stream.WriteInt32(static_cast<int32_t>(end - at - 4));
  Stream.SetPosition(end);
}

/// Reads fixed-width values and strings from a section buffer. A value that
/// does not fit in the bytes left is not read: the target keeps its value and
/// the reader answers false from then on.
class TSectionReader {
public:
  explicit TSectionReader(TStream& S) : fStream(S) {}
  bool Byte(uint8_t& V);
  bool Word(int16_t& V);
  bool Int(int32_t& V);
  bool Dbl(double& V);
  /// A NUL-terminated string (to the end of the data when the NUL is missing).
  bool Str(QString& V);
  /// A string read and dropped.
  bool Skip(int32_t Bytes);
  bool Ok() const { return fOk; }
  TStream& Stream() { return fStream; }

private:
  bool Fits(int64_t N);
  TStream& fStream;
  bool fOk = true;
};
