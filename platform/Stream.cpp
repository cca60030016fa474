/*
 * Moves bytes and fixed-width numbers in and out of memory or a file through one interface. The
 * base class builds its exact-length transfers, copying and number formats on the virtual Read,
 * Write, Position, SetPosition and Size, so they work alike for both streams. Numbers go through
 * ReadBuffer and WriteBuffer, which turn a short transfer into EStreamError. Reading and writing
 * share one position, so a caller that writes and then wants to read back must first move it.
 */
#include "platform/Stream.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <limits>

// The base class receives the text as UTF-8 for what(), while message_ keeps the QString for
// display.
EStreamError::EStreamError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

// ---------------------------------------------------------------------------
// TStream
// ---------------------------------------------------------------------------

int64_t TStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
  int64_t base = 0;
  switch (Origin) {
  case soBeginning: base = 0; break;
  case soCurrent: base = Position(); break;
  case soEnd: base = Size(); break;
  }
  // From soEnd the offset is normally negative: size 100 and offset -4 give position 96. A target
  // below zero is refused by SetPosition.
  SetPosition(base + Offset);
  return Position();
}

int64_t TStream::Remaining() const
{
  // The position may lie past the end: size 10 and position 15 would give -5, which is reported as
  // 0.
  const int64_t left = Size() - Position();
  return left > 0 ? left : 0;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
  // Checked before reading, so a count that is too large leaves both the buffer and the position
  // untouched. The second check catches a source that delivers less than its size promised.
  if (Count < 0 || Count > Remaining())
    throw EStreamError(QStringLiteral("Kayıt bozuk: verinin sonundan ötesi okunmak istendi."));
  if (Count > 0 && Read(Buffer, Count) != Count)
    throw EStreamError(QStringLiteral("Kayıt okunamadı: veri eksik."));
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count)
{
  if (Count < 0)
    throw EStreamError(QStringLiteral("Geçersiz yazma uzunluğu."));
  if (Count > 0 && Write(Buffer, Count) != Count)
    throw EStreamError(QStringLiteral("Veri yazılamadı."));
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count)
{
  // Zero is a request for everything, not for nothing; the source is rewound, and the count
  // returned is its full size. With any other count the copy starts at the source's current
  // position.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // Testing the whole count up front means that a source that is too short raises before this
  // stream receives a byte.
  if (Count < 0 || Count > Source.Remaining())
    throw EStreamError(QStringLiteral("Kayıt bozuk: verinin sonundan ötesi kopyalanmak istendi."));
  // Copy in slices so that a huge count never becomes one huge allocation.
  constexpr int64_t slice = 64 * 1024;
  QByteArray buffer(static_cast<qsizetype>(std::min(Count, slice)), Qt::Uninitialized);
  int64_t left = Count;
  while (left > 0) {
    // A count of 150000 is copied as 65536, 65536 and 18928 bytes.
    const int64_t n = std::min(left, slice);
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.constData(), n);
    left -= n;
  }
  return Count;
}

// Values are stored little-endian; the platforms we build for are
// little-endian too, but going through explicit bytes keeps it portable.
void TStream::WriteByte(uint8_t V) { WriteBuffer(&V, 1); }

void TStream::WriteInt16(int16_t V)
{
  // The low byte goes first: -2 becomes 0xFFFE and is stored as FE FF.
  const auto u = static_cast<uint16_t>(V);
  const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteUInt32(uint32_t V)
{
  const uint8_t b[4] = {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8), static_cast<uint8_t>(V >> 16),
                        static_cast<uint8_t>(V >> 24)};
  WriteBuffer(b, 4);
}

void TStream::WriteInt32(int32_t V) { WriteUInt32(static_cast<uint32_t>(V)); }

void TStream::WriteDouble(double V)
{
  uint64_t u = 0;
  // Copying the bits keeps the exact value without reading a double through an integer pointer;
  // 1.0 is stored as six zero bytes, then F0 3F.
  std::memcpy(&u, &V, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i)
    b[i] = static_cast<uint8_t>(u >> (8 * i));
  WriteBuffer(b, 8);
}

uint8_t TStream::ReadByte()
{
  uint8_t v = 0;
  ReadBuffer(&v, 1);
  return v;
}

int16_t TStream::ReadInt16()
{
  uint8_t b[2];
  ReadBuffer(b, 2);
  // The bytes are joined as unsigned and then reinterpreted, which restores the sign: FE FF gives
  // 0xFFFE, that is -2.
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

uint32_t TStream::ReadUInt32()
{
  uint8_t b[4];
  ReadBuffer(b, 4);
  // Each byte is widened before its shift, since a high byte of 0x80 or more shifted by 24 would
  // not fit a signed int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

int32_t TStream::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

double TStream::ReadDouble()
{
  uint8_t b[8];
  ReadBuffer(b, 8);
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i)
    u |= static_cast<uint64_t>(b[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// ---------------------------------------------------------------------------
// TMemoryStream
// ---------------------------------------------------------------------------

TMemoryStream::TMemoryStream(const QByteArray& Bytes) : data_(Bytes) {}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count)
{
  if (Count <= 0 || pos_ >= data_.size())
    return 0;
  const int64_t n = std::min<int64_t>(Count, data_.size() - pos_);
  std::memcpy(Buffer, data_.constData() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count)
{
  if (Count <= 0)
    return 0;
  // Subtracting on the limit's side avoids overflowing pos_ + Count in the test itself.
  if (pos_ > std::numeric_limits<qsizetype>::max() - Count)
    throw EStreamError(QStringLiteral("Bellek akışı çok büyük."));
  const int64_t end = pos_ + Count;
  if (end > data_.size()) {
    // Grown here rather than through SetSize: only the bytes between the
    // end and a position beyond it are zeroed; the rest is written at once.
    const qsizetype old = data_.size();
    if (end > data_.capacity())
      data_.reserve(std::max<qsizetype>({static_cast<qsizetype>(end), 2 * data_.capacity(), 64}));
    data_.resize(static_cast<qsizetype>(end));
    // With 10 bytes held and the position at 15, writing 5 bytes gives size 20; bytes 10 to 14 are
    // zeroed because resize leaves new bytes uninitialised.
    if (pos_ > old)
      std::memset(data_.data() + old, 0, static_cast<size_t>(pos_ - old));
  }
  std::memcpy(data_.data() + pos_, Buffer, static_cast<size_t>(Count));
  pos_ = end;
  return Count;
}

void TMemoryStream::SetPosition(int64_t Pos)
{
  if (Pos < 0)
    throw EStreamError(QStringLiteral("Geçersiz akış konumu."));
  // A position past the end is accepted without growing the data; a later Write fills the gap.
  pos_ = Pos;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
  if (NewSize < 0)
    throw EStreamError(QStringLiteral("Geçersiz akış boyu."));
  const qsizetype old = data_.size();
  // The room at least doubles, from 64 bytes on: a record written item by
  // item, or a small stream of a few values, costs amortised constant time
  // per item instead of a reallocation each.
  if (NewSize > data_.capacity())
    data_.reserve(std::max<qsizetype>({static_cast<qsizetype>(NewSize), 2 * data_.capacity(), 64}));
  data_.resize(static_cast<qsizetype>(NewSize));
  if (NewSize > old)
    std::memset(data_.data() + old, 0, static_cast<size_t>(NewSize - old));
  // Shrinking pulls the position back: at 80, a new size of 50 leaves it at 50. Growing leaves it
  // alone.
  if (pos_ > NewSize)
    pos_ = NewSize;
}

void TMemoryStream::SetBytes(const QByteArray& Bytes)
{
  data_ = Bytes;
  pos_ = 0;
}

void TMemoryStream::Clear()
{
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source)
{
  // Loading a stream from itself changes no data, so only the rewind remains.
  if (&Source == this) {
    pos_ = 0;
    return;
  }
  Source.SetPosition(0);
  // Read into a separate array first, so that a failed read leaves the present content and
  // position as they were.
  QByteArray bytes(static_cast<qsizetype>(Source.Size()), Qt::Uninitialized);
  Source.ReadBuffer(bytes.data(), bytes.size());
  data_ = bytes;
  pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& Target) const { Target.WriteBuffer(data_.constData(), data_.size()); }

void TMemoryStream::LoadFromFile(const QString& FileName)
{
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(FileName, f.errorString()));
  QByteArray bytes = f.readAll();
  // readAll returns whatever it got, even after an error, so the error state must be checked
  // before the content is replaced.
  if (f.error() != QFileDevice::NoError)
    throw EStreamError(QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(FileName, f.errorString()));
  data_ = bytes;
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const QString& FileName) const
{
  // Unbuffered: a short write (a full disk, a size limit) shows in write()'s
  // count. Through a buffer it would surface only in commit()'s flush, which
  // does not report it, and the cut-off file would replace the old one.
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw EStreamError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(FileName, f.errorString()));
  // A short write skips commit(), and the QSaveFile then discards its temporary file, leaving an
  // existing target as it was.
  if (f.write(data_) != data_.size() || !f.commit())
    throw EStreamError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(FileName, f.errorString()));
}

// ---------------------------------------------------------------------------
// TFileStream
// ---------------------------------------------------------------------------

TFileStream::TFileStream(const QString& FileName, TFileMode Mode) : fileName_(FileName), file_(FileName)
{
  QIODevice::OpenMode m = QIODevice::ReadOnly;
  switch (Mode) {
  case fmOpenRead: m = QIODevice::ReadOnly; break;
  // ExistingOnly makes opening a missing file fail; ReadWrite alone would create it.
  case fmOpenReadWrite: m = QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
  case fmCreate: m = QIODevice::ReadWrite | QIODevice::Truncate; break;
  }
  if (!file_.open(m))
    throw EStreamError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(FileName, file_.errorString()));
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
  if (Count <= 0)
    return 0;
  const qint64 n = file_.read(static_cast<char*>(Buffer), Count);
  if (n < 0)
    throw EStreamError(QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(fileName_, file_.errorString()));
  return n;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count)
{
  if (Count <= 0)
    return 0;
  const qint64 n = file_.write(static_cast<const char*>(Buffer), Count);
  // A failure is reported as zero bytes written, which WriteBuffer turns into EStreamError; a
  // direct caller has to compare the count.
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Position() const { return file_.pos(); }

void TFileStream::SetPosition(int64_t Pos)
{
  if (Pos < 0 || !file_.seek(Pos))
    throw EStreamError(QStringLiteral("Geçersiz akış konumu."));
}

int64_t TFileStream::Size() const { return file_.size(); }

void TFileStream::SetSize(int64_t NewSize)
{
  // The position is noted before resizing and put back afterwards, capped at the new size.
  const int64_t pos = file_.pos();
  if (NewSize < 0 || !file_.resize(NewSize))
    throw EStreamError(QStringLiteral("\"%1\" dosyasının boyu değiştirilemedi.").arg(fileName_));
  file_.seek(std::min(pos, NewSize));
}
