#pragma once
// The byte streams that every stored record of the program is written to and
// read from: an abstract stream, a memory stream owning its bytes and a file
// stream. Readers of records treat their data as hostile and raise
// EStreamError on data that does not fit.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

/// Raised on bad, truncated or unreadable data and on failed file operations.
class EStreamError : public std::runtime_error {
public:
  explicit EStreamError(const QString& message);
  /// The user-readable message.
  const QString& Message() const { return message_; }

private:
  QString message_;
};

/// Where a seek offset counts from.
enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

/// A positioned sequence of bytes. Read answers short at the end of the data;
/// ReadBuffer / WriteBuffer raise EStreamError instead.
class TStream {
public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  /// Reads up to Count bytes at the position; returns how many were read.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  /// Writes Count bytes at the position; returns how many were written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Position() const = 0;
  /// A negative position raises EStreamError; a position past the end is allowed.
  virtual void SetPosition(int64_t Pos) = 0;
  virtual int64_t Size() const = 0;
  /// Grows (with zero bytes) or truncates; the position is kept but not past the new size.
  virtual void SetSize(int64_t NewSize) = 0;

  /// Moves the position; returns the new position.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);
  /// Bytes between the position and the end (0 when the position is past the end).
  int64_t Remaining() const;
  /// Reads exactly Count bytes or raises EStreamError (nothing past the end is read).
  void ReadBuffer(void* Buffer, int64_t Count);
  /// Writes exactly Count bytes or raises EStreamError.
  void WriteBuffer(const void* Buffer, int64_t Count);
  /// Copies Count bytes from Source at its position (Count 0: all of Source from
  /// its start, as the runtime's CopyFrom does); raises EStreamError on a short read.
  int64_t CopyFrom(TStream& Source, int64_t Count);

  /// Little-endian fixed-width values; the readers raise EStreamError at the end of data.
  void WriteByte(uint8_t V);
  void WriteInt16(int16_t V);
  void WriteInt32(int32_t V);
  void WriteUInt32(uint32_t V);
  void WriteDouble(double V);
  uint8_t ReadByte();
  int16_t ReadInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  double ReadDouble();
};

/// A stream over bytes it owns.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  /// A stream holding a copy of Bytes, positioned at 0.
  explicit TMemoryStream(const QByteArray& Bytes);

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Position() const override { return pos_; }
  void SetPosition(int64_t Pos) override;
  int64_t Size() const override { return data_.size(); }
  void SetSize(int64_t NewSize) override;

  /// The bytes themselves (valid until the next write or resize).
  uint8_t* Memory() { return reinterpret_cast<uint8_t*>(data_.data()); }
  const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(data_.constData()); }
  const QByteArray& Bytes() const { return data_; }
  /// Replaces the content; the position goes to 0.
  void SetBytes(const QByteArray& Bytes);
  /// Empties the stream; the position goes to 0.
  void Clear();
  /// Replaces the content by the whole of Source (from its start); position 0.
  void LoadFromStream(TStream& Source);
  /// Writes the whole content into Target at its position.
  void SaveToStream(TStream& Target) const;
  /// Replaces the content by the file's bytes; EStreamError when it cannot be read.
  void LoadFromFile(const QString& FileName);
  /// Writes the content to a temporary file beside FileName and renames it over
  /// FileName only after a complete write; EStreamError on failure.
  void SaveToFile(const QString& FileName) const;

private:
  QByteArray data_;
  int64_t pos_ = 0;
};

/// How a file stream opens its file.
enum TFileMode : uint8_t {
  fmOpenRead,       ///< existing file, reading only
  fmOpenReadWrite,  ///< existing file, reading and writing
  fmCreate          ///< created or truncated, reading and writing
};

/// A stream over a file; the constructor raises EStreamError when the file cannot be opened.
class TFileStream : public TStream {
public:
  TFileStream(const QString& FileName, TFileMode Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Position() const override;
  void SetPosition(int64_t Pos) override;
  int64_t Size() const override;
  void SetSize(int64_t NewSize) override;
  const QString& FileName() const { return fileName_; }

private:
  QString fileName_;
  QFile file_;
};
