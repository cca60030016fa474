/*
 * Turns a project payload into its scrambled or compressed form and back, and reads typed values
 * out of section buffers. The functions share no state. zlib failures surface as OXException,
 * whereas TSectionReader latches a flag, so a caller can read a run of fields and test Ok() once
 * at the end.
 */
#include "project/OxProjectFile.h"

#include <zlib.h>

#include <cstring>

#include "cad/foundation/VRRecords.h"
#include "project/OXException.h"

QByteArray ScramblePayload(const QByteArray& Payload)
{
  QByteArray out;
  out.reserve(Payload.size() * 2 + 1);
  const qsizetype pairs = Payload.size() / 2;
  // Each pair becomes four bytes, with the subtractions wrapping modulo 256: the pair 10 20 (hex)
  // is written as 20 79 B6 10.
  for (qsizetype i = 0; i < pairs; ++i) {
    const auto a = static_cast<uint8_t>(Payload[2 * i]);
    const auto b = static_cast<uint8_t>(Payload[2 * i + 1]);
    out.append(static_cast<char>(b));
    out.append(static_cast<char>(static_cast<uint8_t>(b - ProjectScrambleK2)));
    out.append(static_cast<char>(static_cast<uint8_t>(a - ProjectScrambleK1)));
    out.append(static_cast<char>(a));
  }
  if (Payload.size() % 2)
    out.append(Payload.back());
  return out;
}

QByteArray UnscramblePayload(const QByteArray& Scrambled)
{
  QByteArray out;
  out.reserve(Scrambled.size() / 2 + 3);
  qsizetype i = 0;
  // Bytes 3 and 0 of a group hold the plain a and b, so the two derived bytes between them are not
  // looked at: 20 79 B6 10 gives 10 20 again.
  for (; i + 4 <= Scrambled.size(); i += 4) {
    out.append(Scrambled[i + 3]);
    out.append(Scrambled[i]);
  }
  out.append(Scrambled.mid(i));
  return out;
}

QByteArray CompressLevel9(const QByteArray& Bytes)
{
  // compressBound gives the worst-case size, so the buffer cannot be too small; compress2 then
  // replaces size with the real length, to which out is cut.
  uLongf size = compressBound(static_cast<uLong>(Bytes.size()));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Bytes.constData()),
                static_cast<uLong>(Bytes.size()), 9) != Z_OK)
    throw OXException(QStringLiteral("Proje dosyası sıkıştırılamadı."));
  out.resize(static_cast<qsizetype>(size));
  return out;
}

void Decompress(TStream& Source, TMemoryStream& Target, int64_t Cap)
{
  const OXException failure(QString::fromUtf8("Proje Dosyası Açılamadı: DeCompress Hatası"));
  // The limit on the compressed input also keeps its length within the 32-bit avail_in.
  const int64_t left = Source.Remaining();
  if (left <= 0 || left > MaxProjectPayload)
    throw failure;
  QByteArray in(static_cast<qsizetype>(left), Qt::Uninitialized);
  Source.ReadBuffer(in.data(), left);
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    throw failure;
  z.next_in = reinterpret_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  QByteArray out;
  char chunk[64 * 1024];
  int rc = Z_OK;
  // A completely filled chunk may leave output pending inside zlib even when the input is used up,
  // hence the avail_out test. The cap is checked after each chunk, so out exceeds it by at most 64
  // KiB.
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END)
      break;
    out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
    if (out.size() > Cap)
      break;
  } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  // A truncated stream runs out of input without reaching Z_STREAM_END and is refused here, before
  // Target is touched.
  if (rc != Z_STREAM_END || out.size() > Cap)
    throw failure;
  Target.SetBytes(out);
  Target.SetPosition(0);
}

QString SignedDataOf(const QByteArray& Payload, qsizetype AuthorSectionStart)
{
  if (AuthorSectionStart <= 0)
    return QString();
  return QString::fromLatin1(Payload.left(AuthorSectionStart).toHex().toUpper());
}

// One failed check fails all later ones, even for a value that would fit, so nothing is read from
// a misaligned position.
bool TSectionReader::Fits(int64_t N)
{
  if (fOk && fStream.Remaining() >= N)
    return true;
  fOk = false;
  return false;
}

bool TSectionReader::Byte(uint8_t& V)
{
  if (!Fits(1))
    return false;
  V = fStream.ReadByte();
  return true;
}

bool TSectionReader::Word(int16_t& V)
{
  if (!Fits(2))
    return false;
  V = fStream.ReadInt16();
  return true;
}

bool TSectionReader::Int(int32_t& V)
{
  if (!Fits(4))
    return false;
  V = fStream.ReadInt32();
  return true;
}

bool TSectionReader::Dbl(double& V)
{
  if (!Fits(8))
    return false;
  V = fStream.ReadDouble();
  return true;
}

bool TSectionReader::Str(QString& V)
{
  // The length is not known in advance, so one byte is required: even an empty string takes up its
  // NUL.
  if (!Fits(1))
    return false;
  ReadStringZ(fStream, V);
  return true;
}

bool TSectionReader::Skip(int32_t Bytes)
{
  // A negative count would pass the size check and move the stream backwards, so it counts as a
  // failed read.
  if (Bytes < 0)
    fOk = false;
  if (Bytes < 0 || !Fits(Bytes))
    return false;
  fStream.Seek(Bytes, soCurrent);
  return true;
}
