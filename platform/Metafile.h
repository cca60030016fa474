#pragma once
// Enhanced metafiles (EMF): the bytes of one picture made of drawing records,
// loaded from files or memory, checked record by record before any of it is
// used, enumerated and played back onto a TCanvas into a destination
// rectangle. Windows metafiles (WMF) are converted to enhanced metafiles on
// loading (platform/WmfPlayer) and keep their own bytes for saving.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Stream.h"

class TCanvas;

/// Raised for a metafile that cannot be read: missing, truncated, corrupt or of a kind not supported.
class EMetafileError : public EStreamError {
public:
  explicit EMetafileError(const QString& message) : EStreamError(message) {}
};

/// One record of an enhanced metafile as the enumeration hands it out: the
/// whole record (type and size included), checked to lie inside the data.
struct TMetafileRecord {
  uint32_t Type = 0;
  uint32_t Size = 0;
  const uint8_t* Data = nullptr;
};

/// Record types the program's own code looks at (the platform's numbers).
enum TMetafileRecordType : uint32_t {
  emrHeader = 1,
  emrEof = 14,
  emrExtTextOutA = 83,
  emrExtTextOutW = 84
};

/// An enhanced metafile held as its bytes (a value: copies are independent).
class TMetafile {
public:
  TMetafile() = default;

  /// Reads an enhanced metafile from a file; raises EMetafileError (nothing changes) when it cannot.
  void LoadFromFile(const QString& FileName);
  /// Takes enhanced-metafile bytes; raises EMetafileError (nothing changes) for bad data.
  void LoadFromBytes(const QByteArray& Bytes);
  /// Reads Count bytes of the stream as an enhanced metafile.
  void LoadFromStream(TStream& Stream, int64_t Count);
  /// Writes the bytes as they were loaded: a Windows metafile's own bytes,
  /// else the enhanced-metafile bytes (nothing for an empty metafile).
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const QString& FileName) const;
  void Clear();

  bool Empty() const { return fBytes.isEmpty(); }
  /// The enhanced-metafile bytes (empty for an empty metafile).
  const QByteArray& Bytes() const { return fBytes; }
  /// The bytes saved for the metafile: those of a Windows metafile as it was
  /// loaded, else the enhanced-metafile bytes.
  const QByteArray& SavedBytes() const { return fWindowsBytes.isEmpty() ? fBytes : fWindowsBytes; }
  /// True when the picture was loaded from a Windows metafile.
  bool FromWindowsMetafile() const { return !fWindowsBytes.isEmpty(); }
  /// The picture frame of the header in hundredths of a millimetre (inclusive).
  TRect Frame() const;
  /// The bounds of the header in reference-device pixels (inclusive).
  TRect Bounds() const;
  /// Width and height of the frame in hundredths of a millimetre (0 when empty).
  int32_t MMWidth() const;
  int32_t MMHeight() const;
  /// Number of records, header and end-of-file included.
  int32_t RecordCount() const;

  /// Hands every record to Callback in order until it answers false or the
  /// end-of-file record has been handed out.
  void EnumerateRecords(const std::function<bool(const TMetafileRecord&)>& Callback) const;
  /// Plays every record onto the canvas, the frame mapped to Dest.
  void Play(TCanvas& Canvas, const TRect& Dest) const;

  /// Checks enhanced-metafile bytes; on failure answers false with a reason.
  static bool Validate(const QByteArray& Bytes, QString& Reason);
  /// True when the bytes start like a Windows metafile (placeable or not).
  static bool LooksLikeWindowsMetafile(const QByteArray& Bytes);

  friend bool operator==(const TMetafile& A, const TMetafile& B)
  {
    return A.fBytes == B.fBytes && A.fWindowsBytes == B.fWindowsBytes;
  }

private:
  /// Takes checked bytes of either kind; Name (a file's) goes into the messages.
  void Take(const QByteArray& Bytes, const QString& Name);

  QByteArray fBytes;
  QByteArray fWindowsBytes;
};

/// Plays the records of one metafile onto a canvas, one at a time, as the
/// caller enumerates them (a caller may patch a copy of a record before it
/// is played). The canvas state is restored when the player goes.
class TMetafilePlayer {
public:
  TMetafilePlayer(TCanvas& Canvas, const TMetafile& Metafile, const TRect& Dest);
  ~TMetafilePlayer();
  TMetafilePlayer(const TMetafilePlayer&) = delete;
  TMetafilePlayer& operator=(const TMetafilePlayer&) = delete;

  /// Plays one record; a record of a kind not played, or too short for its kind, is skipped.
  void PlayRecord(const TMetafileRecord& Record);

private:
  struct TState;
  std::unique_ptr<TState> fState;
};
