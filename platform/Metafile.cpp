/*
 * Checks, stores and plays enhanced metafiles; Windows metafiles are converted to that form on
 * loading. Loading goes through Take, which validates the whole record chain before replacing what
 * is held. Playing walks the same bytes and feeds each record to a TMetafilePlayer, whose TState
 * holds the simulated device context, the object table and the saved states. Records change that
 * state, and drawing records map their logical points through it to destination pixels on the
 * canvas. The player saves the canvas state when constructed and restores it when destroyed, so
 * one player serves one playback.
 */
#include "platform/Metafile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <numbers>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Cp1254.h"
#include "platform/WmfPlayer.h"

// libuemf's headers stay inside this file: the rest of the program sees only TMetafile.
#include <uemf.h>
#include <uemf_safe.h>

namespace {

/// Size of the fixed part of an enhanced-metafile header.
constexpr uint32_t kHeaderSize = 88;
/// Bigger metafiles are refused rather than read into memory.
constexpr qint64 kMaxMetafileBytes = 256LL * 1024 * 1024;

// Copies the bytes, since P may have any alignment. The value comes out in the machine's byte
// order, so this expects a little-endian machine like the file format itself.
uint32_t ReadU32(const uint8_t* P)
{
  uint32_t v;
  std::memcpy(&v, P, 4);
  return v;
}

/// A 32-bit value of the record at Offset; 0 past the record's end.
int32_t I32(const TMetafileRecord& R, uint32_t Offset)
{
  // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass the
  // test.
  if (uint64_t(Offset) + 4 > R.Size)
    return 0;
  return static_cast<int32_t>(ReadU32(R.Data + Offset));
}
uint32_t U32(const TMetafileRecord& R, uint32_t Offset) { return static_cast<uint32_t>(I32(R, Offset)); }
int16_t I16(const TMetafileRecord& R, uint32_t Offset)
{
  if (uint64_t(Offset) + 2 > R.Size)
    return 0;
  int16_t v;
  std::memcpy(&v, R.Data + Offset, 2);
  return v;
}
float F32(const TMetafileRecord& R, uint32_t Offset)
{
  if (uint64_t(Offset) + 4 > R.Size)
    return 0;
  float v;
  std::memcpy(&v, R.Data + Offset, 4);
  // NaN and infinities become 0, so that they cannot spread from a matrix record into every later
  // coordinate.
  return std::isfinite(v) ? v : 0.0f;
}

QString BadMetafile(const QString& Reason)
{
  return QStringLiteral("Geçersiz ya da bozuk meta dosyası: %1").arg(Reason);
}

} // namespace

// ---------------------------------------------------------------------------
// Checking and loading
// ---------------------------------------------------------------------------

bool TMetafile::LooksLikeWindowsMetafile(const QByteArray& Bytes)
{
  // 18 bytes is the plain Windows header: 9 words, the count tested below. An enhanced metafile
  // also starts with 1, but its next two bytes are 0 rather than 9, so it is not mistaken for one.
  if (Bytes.size() < 18)
    return false;
  const auto* p = reinterpret_cast<const uint8_t*>(Bytes.constData());
  if (ReadU32(p) == 0x9AC6CDD7u) // placeable header key
    return true;
  const uint16_t type = uint16_t(p[0] | (p[1] << 8));
  const uint16_t headerWords = uint16_t(p[2] | (p[3] << 8));
  const uint16_t version = uint16_t(p[4] | (p[5] << 8));
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0300 || version == 0x0100);
}

bool TMetafile::Validate(const QByteArray& Bytes, QString& Reason)
{
  // Checks the fixed header first, then walks record by record from offset 0, the header being
  // record 0. It passes only if the chain ends in an end-of-file record that finishes exactly at
  // the last byte. The smallest shape is a header of 88 bytes plus an end record of 20, with 108
  // declared in the header. Reason is set only on failure.
  const auto* data = reinterpret_cast<const uint8_t*>(Bytes.constData());
  const uint64_t total = uint64_t(Bytes.size());
  if (total < kHeaderSize) {
    Reason = QStringLiteral("başlık eksik");
    return false;
  }
  const uint32_t type = ReadU32(data);
  const uint32_t headerSize = ReadU32(data + 4);
  if (type != U_EMR_HEADER || ReadU32(data + 40) != U_ENHMETA_SIGNATURE) {
    Reason = QStringLiteral("EMF başlığı yok");
    return false;
  }
  if (headerSize < kHeaderSize || headerSize % 4 != 0 || headerSize > total) {
    Reason = QStringLiteral("başlık boyu hatalı");
    return false;
  }
  const uint32_t declared = ReadU32(data + 48);
  if (declared != total) {
    Reason = declared > total ? QStringLiteral("dosya kesik (%1 bayt bekleniyordu, %2 var)").arg(declared).arg(total)
                              : QStringLiteral("başlıktaki boy (%1) verinin boyundan (%2) farklı").arg(declared).arg(total);
    return false;
  }
  uint64_t pos = 0;
  int64_t index = 0;
  bool sawEof = false;
  while (pos < total) {
    if (total - pos < 8) {
      Reason = QStringLiteral("kayıt %1 kesik").arg(index);
      return false;
    }
    const uint32_t recType = ReadU32(data + pos);
    const uint32_t size = ReadU32(data + pos + 4);
    // A size of at least 8 makes every step move forward, so the loop ends. Comparing with total -
    // pos rather than adding to pos keeps the test free of overflow.
    if (size < 8 || size % 4 != 0 || size > total - pos) {
      Reason = QStringLiteral("kayıt %1 boyu hatalı (%2)").arg(index).arg(size);
      return false;
    }
    if (index > 0 && recType == U_EMR_HEADER) {
      Reason = QStringLiteral("ikinci başlık kaydı");
      return false;
    }
    // libuemf checks that every count and offset inside the record stays
    // within the record's own size (the size was checked against the data
    // above). Types it does not know are never played, only stepped over by
    // their size.
    const bool known = recType >= U_EMR_MIN && recType <= U_EMR_MAX;
    if (known && !U_emf_record_safe(reinterpret_cast<const char*>(data + pos))) {
      Reason = QStringLiteral("kayıt %1 (tür %2) bozuk").arg(index).arg(recType);
      return false;
    }
    pos += size;
    ++index;
    if (recType == U_EMR_EOF) {
      sawEof = true;
      break;
    }
  }
  if (!sawEof) {
    Reason = QStringLiteral("dosya sonu kaydı yok");
    return false;
  }
  if (pos != total) {
    Reason = QStringLiteral("dosya sonu kaydından sonra veri var");
    return false;
  }
  return true;
}

void TMetafile::Take(const QByteArray& Bytes, const QString& Name)
{
  // The name goes in front of the reason in both kinds of error, so the user can see which file
  // was refused.
  const QString prefix = Name.isEmpty() ? QString() : Name + QStringLiteral(": ");
  QByteArray emf;
  QByteArray wmf;
  if (LooksLikeWindowsMetafile(Bytes)) {
    try {
      emf = WindowsMetafileToEnhanced(Bytes);
    } catch (const EMetafileError& e) {
      throw EMetafileError(prefix + e.Message());
    }
    wmf = Bytes;
    // A private copy: the bytes of a caller's raw buffer must not be shared.
    wmf.detach();
  } else {
    emf = Bytes;
    emf.detach();
  }
  // Converted bytes pass the same check as loaded ones. The members are assigned only afterwards,
  // so a failed load leaves the earlier picture in place.
  QString reason;
  if (!Validate(emf, reason))
    throw EMetafileError(BadMetafile(prefix + reason));
  fBytes = std::move(emf);
  fWindowsBytes = std::move(wmf);
}

void TMetafile::LoadFromBytes(const QByteArray& Bytes) { Take(Bytes, QString()); }

void TMetafile::LoadFromStream(TStream& Stream, int64_t Count)
{
  // Tested before the buffer is allocated: a wrong Count read from a damaged stream must not lead
  // to a huge allocation or a short read.
  if (Count < 0 || Count > Stream.Remaining() || Count > kMaxMetafileBytes)
    throw EMetafileError(BadMetafile(QStringLiteral("boy %1 okunabilecek veriyi aşıyor").arg(Count)));
  QByteArray bytes(static_cast<qsizetype>(Count), Qt::Uninitialized);
  Stream.ReadBuffer(bytes.data(), Count);
  LoadFromBytes(bytes);
}

void TMetafile::LoadFromFile(const QString& FileName)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EMetafileError(QStringLiteral("Meta dosyası açılamadı: %1 (%2)").arg(FileName, file.errorString()));
  if (file.size() > kMaxMetafileBytes)
    throw EMetafileError(BadMetafile(QStringLiteral("%1 çok büyük").arg(FileName)));
  Take(file.readAll(), QFileInfo(FileName).fileName());
}

void TMetafile::SaveToStream(TStream& Stream) const
{
  const QByteArray& bytes = SavedBytes();
  if (!bytes.isEmpty())
    Stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TMetafile::SaveToFile(const QString& FileName) const
{
  TFileStream file(FileName, fmCreate);
  SaveToStream(file);
}

void TMetafile::Clear()
{
  fBytes.clear();
  fWindowsBytes.clear();
}

// ---------------------------------------------------------------------------
// Header and records
// ---------------------------------------------------------------------------

namespace {
TRect HeaderRect(const QByteArray& Bytes, uint32_t Offset)
{
  // Callers pass offsets 8 and 24; the 16 bytes read from there end at 40 at the latest, inside
  // the fixed header. Without a loaded picture the result is an empty default rectangle.
  if (Bytes.size() < qsizetype(kHeaderSize))
    return {};
  const auto* p = reinterpret_cast<const uint8_t*>(Bytes.constData()) + Offset;
  return TRect{int32_t(ReadU32(p)), int32_t(ReadU32(p + 4)), int32_t(ReadU32(p + 8)), int32_t(ReadU32(p + 12))};
}
} // namespace

// The frame is in hundredths of a millimetre, the bounds in reference-device pixels.
TRect TMetafile::Frame() const { return HeaderRect(fBytes, 24); }
TRect TMetafile::Bounds() const { return HeaderRect(fBytes, 8); }

int32_t TMetafile::MMWidth() const
{
  // The result is in the frame's own unit: edges 0 and 21000 give 21000, which is 210 mm. The
  // difference is taken in 64 bits because two 32-bit edges can lie further apart than 32 bits
  // hold; such a width is clamped.
  const TRect f = Frame();
  return int32_t(std::clamp<int64_t>(int64_t(f.Right) - f.Left, INT32_MIN, INT32_MAX));
}

int32_t TMetafile::MMHeight() const
{
  const TRect f = Frame();
  return int32_t(std::clamp<int64_t>(int64_t(f.Bottom) - f.Top, INT32_MIN, INT32_MAX));
}

int32_t TMetafile::RecordCount() const
{
  // Counts by walking all the records, the header and the end record included, so the cost grows
  // with the picture.
  int32_t n = 0;
  EnumerateRecords([&](const TMetafileRecord&) {
    ++n;
    return true;
  });
  return n;
}

void TMetafile::EnumerateRecords(const std::function<bool(const TMetafileRecord&)>& Callback) const
{
  const auto* data = reinterpret_cast<const uint8_t*>(fBytes.constData());
  const uint64_t total = uint64_t(fBytes.size());
  uint64_t pos = 0;
  // The bytes were checked on loading; the bounds are kept here all the same
  // so that the walk can never leave the data.
  while (total - pos >= 8) {
    // Data points into the stored bytes, not to a copy, so a record must not be kept beyond the
    // next load or Clear.
    TMetafileRecord r;
    r.Type = ReadU32(data + pos);
    r.Size = ReadU32(data + pos + 4);
    if (r.Size < 8 || r.Size > total - pos)
      return;
    r.Data = data + pos;
    // The end record is still handed to the callback before the walk stops. A callback returning
    // false ends the walk early.
    if (!Callback(r) || r.Type == U_EMR_EOF)
      return;
    pos += r.Size;
  }
}

void TMetafile::Play(TCanvas& Canvas, const TRect& Dest) const
{
  if (Empty())
    return;
  TMetafilePlayer player(Canvas, *this, Dest);
  EnumerateRecords([&](const TMetafileRecord& R) {
    player.PlayRecord(R);
    return true;
  });
}

// ---------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------

namespace {

struct TLogPen {
  uint32_t Style = 0; // PS_SOLID
  double Width = 0;   // logical units (0: one pixel)
  TColor Color = clBlack;
};

struct TLogBrush {
  uint32_t Style = 0; // BS_SOLID
  TColor Color = clWhite;
  uint32_t Hatch = 0;
};

struct TLogFont {
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Escapement = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t Charset = 1;
  QString Face = QStringLiteral("Arial");
};

enum TObjKind : uint8_t { okPen, okBrush, okFont };

// Only the member that Kind names has meaning; the others keep their defaults and are not copied
// on selection.
struct TGdiObject {
  TObjKind Kind = okPen;
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
};

/// The metafile's own device-context state (saved and restored by its records).
struct TDcState {
  // Selected objects are held by value, so deleting or replacing a handle does not change what is
  // selected, and a saved state needs nothing from the object table.
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  bool BkOpaque = true;
  uint32_t TextAlign = 0;
  uint32_t FillMode = 1; // ALTERNATE
  uint32_t ArcDirection = U_AD_COUNTERCLOCKWISE;
  uint32_t MapMode = U_MM_TEXT;
  QPointF WindowOrg{0, 0};
  QPointF WindowExt{1, 1};
  QPointF ViewportOrg{0, 0};
  QPointF ViewportExt{1, 1};
  QTransform World;
  QPointF Current{0, 0};
  /// The metafile's own clip in destination pixels (within the caller's);
  /// without one the caller's clip holds.
  bool ClipSet = false;
  TRegion Clip;
};

/// Rectangles of one clip-region record beyond this are not taken.
constexpr uint32_t kMaxClipRects = 4096;

/// A logical pen, brush or font made by a stock-object handle.
bool StockObject(uint32_t Index, TGdiObject& Out)
{
  // Index comes without the top bit that marks a stock handle. The styles are the metafile's own
  // numbers, as in created objects: brush style 1 paints nothing, and pen style 5 is passed on as
  // a TPenStyle by ApplyPenAndBrush.
  switch (Index) {
  case U_WHITE_BRUSH: Out.Kind = okBrush; Out.Brush = {0, clWhite, 0}; return true;
  case U_LTGRAY_BRUSH: Out.Kind = okBrush; Out.Brush = {0, 0xC0C0C0, 0}; return true;
  case U_GRAY_BRUSH: Out.Kind = okBrush; Out.Brush = {0, 0x808080, 0}; return true;
  case U_DKGRAY_BRUSH: Out.Kind = okBrush; Out.Brush = {0, 0x404040, 0}; return true;
  case U_BLACK_BRUSH: Out.Kind = okBrush; Out.Brush = {0, clBlack, 0}; return true;
  case U_NULL_BRUSH: Out.Kind = okBrush; Out.Brush = {1, clWhite, 0}; return true;
  case U_WHITE_PEN: Out.Kind = okPen; Out.Pen = {0, 0, clWhite}; return true;
  case U_BLACK_PEN: Out.Kind = okPen; Out.Pen = {0, 0, clBlack}; return true;
  case U_NULL_PEN: Out.Kind = okPen; Out.Pen = {5, 0, clBlack}; return true;
  case U_OEM_FIXED_FONT:
  case U_ANSI_FIXED_FONT:
  case U_SYSTEM_FIXED_FONT:
    Out.Kind = okFont;
    Out.Font = TLogFont{};
    Out.Font.Face = QStringLiteral("Courier New");
    return true;
  case U_ANSI_VAR_FONT:
  case U_SYSTEM_FONT:
  case U_DEVICE_DEFAULT_FONT:
  case U_DEFAULT_GUI_FONT:
    Out.Kind = okFont;
    Out.Font = TLogFont{};
    return true;
  default: return false;
  }
}

} // namespace

struct TMetafilePlayer::TState {
  TCanvas& Canvas;
  TRect Frame;
  TRect Dest;
  double PxPerMmX = 1, PxPerMmY = 1; // reference device
  // Created objects may use handles 1 to HandleCount - 1, which also bounds the size of Objects.
  uint32_t HandleCount = 0;
  TDcState Dc;
  std::vector<TDcState> Saved;
  std::map<uint32_t, TGdiObject> Objects;
  QTransform Device; // reference-device pixels to destination pixels
  bool EofSeen = false;
  /// The caller's clip when playback began: the metafile draws only inside it.
  bool BaseHasClip = false;
  TRegion BaseClip;
  TRect Surface;

  TState(TCanvas& C) : Canvas(C) {}

  /// Destination pixels through the canvas's own world transform (the
  /// engine's turn) to device pixels, where clip regions live.
  TPoint ToDevice(const QPointF& P) const
  {
    // Drawing calls get plain destination pixels and the canvas turns them itself, but a clip
    // region is not turned by it, so the transform is applied here by hand. The clamp keeps the
    // cast to 32 bits in range for extreme coordinates.
    const TCanvasTransform& w = Canvas.GetWorldTransform();
    const double x = w.eM11 * P.x() + w.eM21 * P.y() + w.eDx;
    const double y = w.eM12 * P.x() + w.eM22 * P.y() + w.eDy;
    return TPoint{int32_t(std::lround(std::clamp(x, -1e8, 1e8))), int32_t(std::lround(std::clamp(y, -1e8, 1e8)))};
  }

  /// The rectangle's four corners under the mapping, as a device region.
  TRegion QuadRegion(const QTransform& T, const QRectF& R) const
  {
    // Going through a polygon rather than a rectangle keeps the clip right when the mapping or the
    // canvas is turned.
    const TPoint q[4] = {ToDevice(T.map(R.topLeft())), ToDevice(T.map(R.topRight())),
                         ToDevice(T.map(R.bottomRight())), ToDevice(T.map(R.bottomLeft()))};
    return TRegion::Polygon(q, 4);
  }

  TRegion CurrentClip() const
  {
    // Gives combining something to start from: excluding a rectangle with no clip set means the
    // whole drawing area minus that rectangle.
    if (Dc.ClipSet)
      return Dc.Clip;
    return BaseHasClip ? BaseClip : TRegion::Rect(Surface.Left, Surface.Top, Surface.Right, Surface.Bottom);
  }

  void ApplyClip()
  {
    if (Dc.ClipSet)
      Canvas.SelectClipRegion(&Dc.Clip);
    else
      Canvas.SelectClipRegion(BaseHasClip ? &BaseClip : nullptr);
  }

  /// The metafile's clip becomes Clip (kept inside the caller's).
  void SetClip(TRegion Clip)
  {
    // Or, xor and copy modes could reach outside the caller's clip, so each new clip is cut back
    // to it here.
    if (BaseHasClip)
      Clip.CombineWith(BaseClip, rcAnd);
    Dc.ClipSet = true;
    Dc.Clip = std::move(Clip);
    ApplyClip();
  }

  void CombineClip(const TRegion& R, TRegionCombine Mode)
  {
    // Copy replaces the clip, so the current one plays no part.
    if (Mode == rcCopy) {
      SetClip(R);
      return;
    }
    TRegion next;
    next.Combine(CurrentClip(), R, Mode);
    SetClip(std::move(next));
  }

  QTransform Page() const
  {
    double sx = 1, sy = 1;
    // The fixed modes have y pointing up, hence the minus sign. At 4 pixels per millimetre,
    // U_MM_LOMETRIC gives sx = 0.4 and sy = -0.4, so 100 units (10 mm) become 40 pixels. Window
    // and viewport extents are ignored in these modes, while the origins still count.
    auto fixed = [&](double MmPerUnit, bool) {
      sx = MmPerUnit * PxPerMmX;
      sy = -MmPerUnit * PxPerMmY;
    };
    switch (Dc.MapMode) {
    case U_MM_LOMETRIC: fixed(0.1, true); break;
    case U_MM_HIMETRIC: fixed(0.01, true); break;
    case U_MM_LOENGLISH: fixed(0.254, true); break;
    case U_MM_HIENGLISH: fixed(0.0254, true); break;
    case U_MM_TWIPS: fixed(25.4 / 1440.0, true); break;
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC: {
      // A zero extent is taken as 1 to avoid dividing by zero.
      const double wx = Dc.WindowExt.x() != 0 ? Dc.WindowExt.x() : 1;
      const double wy = Dc.WindowExt.y() != 0 ? Dc.WindowExt.y() : 1;
      sx = Dc.ViewportExt.x() / wx;
      sy = Dc.ViewportExt.y() / wy;
      if (Dc.MapMode == U_MM_ISOTROPIC) {
        // Both axes take the smaller scale but keep their own direction: 2 and -3 become 2 and -2.
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    }
    default: break;
    }
    // device = (logical - window origin) * scale + viewport origin
    return QTransform(sx, 0, 0, sy, Dc.ViewportOrg.x() - Dc.WindowOrg.x() * sx,
                      Dc.ViewportOrg.y() - Dc.WindowOrg.y() * sy);
  }

  /// Logical coordinates to destination pixels.
  QTransform Total() const { return Dc.World * Page() * Device; }

  TPoint Map(const QTransform& T, double X, double Y) const
  {
    // Gives coordinates for drawing calls, without the canvas's own transform; ToDevice is the one
    // for clip regions.
    const QPointF p = T.map(QPointF(X, Y));
    return TPoint{int32_t(std::lround(std::clamp(p.x(), -1e8, 1e8))), int32_t(std::lround(std::clamp(p.y(), -1e8, 1e8)))};
  }

  /// Logical lengths to pixels (the mean scale of the mapping).
  double LengthScale(const QTransform& T) const { return std::sqrt(std::fabs(T.determinant())); }

  void ApplyPenAndBrush(const QTransform& T)
  {
    // Runs before each drawing rather than on selection, because the pen width is in logical units
    // and a mapping record in between changes its size in pixels.
    TCanvasPen pen;
    const uint32_t style = Dc.Pen.Style & 0x0F;
    // The numbers are cast straight across, so TPenStyle must keep the metafile's order from 0 to
    // 6. The same holds for the six hatches counted from bsHorizontal below.
    pen.Style = style <= 6 ? static_cast<TPenStyle>(style) : psSolid;
    pen.Color = Dc.Pen.Color;
    // A width of 20 at scale 0.1 gives 2 pixels. Width 0 gives 1, and 1000 is the upper limit,
    // applied before rounding so that the cast stays in range.
    pen.Width = std::max<int32_t>(1, int32_t(std::lround(std::min(Dc.Pen.Width * LengthScale(T), 1000.0))));
    pen.Geometric = (Dc.Pen.Style & 0x10000) != 0;
    Canvas.SetPen(pen);
    TCanvasBrush brush;
    brush.Color = Dc.Brush.Color;
    if (Dc.Brush.Style == U_BS_NULL)
      brush.Style = bsClear;
    else if (Dc.Brush.Style == U_BS_HATCHED && Dc.Brush.Hatch <= 5)
      brush.Style = static_cast<TBrushStyle>(bsHorizontal + Dc.Brush.Hatch);
    else
      brush.Style = bsSolid;
    Canvas.SetBrush(brush);
    Canvas.SetPolyFillMode(Dc.FillMode == 2 ? rfWinding : rfAlternate);
  }

  /// True when the mapping keeps axis-parallel rectangles axis-parallel.
  static bool AxisParallel(const QTransform& T) { return std::fabs(T.m12()) < 1e-9 && std::fabs(T.m21()) < 1e-9; }
};

TMetafilePlayer::TMetafilePlayer(TCanvas& Canvas, const TMetafile& Metafile, const TRect& Dest)
    : fState(std::make_unique<TState>(Canvas))
{
  TState& s = *fState;
  s.Dest = Dest;
  s.Frame = Metafile.Frame();
  const QByteArray& bytes = Metafile.Bytes();
  if (bytes.size() >= qsizetype(kHeaderSize)) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The handle count is a 16-bit field at offset 56. The device size in pixels is at 72 and in
    // millimetres at 80; if either is not positive, 1 pixel per millimetre stays in force for that
    // axis.
    s.HandleCount = uint16_t(p[56] | (p[57] << 8));
    const double devX = int32_t(ReadU32(p + 72)), devY = int32_t(ReadU32(p + 76));
    const double mmX = int32_t(ReadU32(p + 80)), mmY = int32_t(ReadU32(p + 84));
    if (devX > 0 && mmX > 0)
      s.PxPerMmX = devX / mmX;
    if (devY > 0 && mmY > 0)
      s.PxPerMmY = devY / mmY;
  }
  // Reference-device pixels -> hundredths of a millimetre -> the frame laid onto Dest.
  double frameW = double(s.Frame.Right) - s.Frame.Left;
  double frameH = double(s.Frame.Bottom) - s.Frame.Top;
  // An empty frame is treated as one unit wide, which avoids a division by zero.
  if (frameW == 0)
    frameW = 1;
  if (frameH == 0)
    frameH = 1;
  const double kx = (double(Dest.Right) - Dest.Left) / frameW;
  const double ky = (double(Dest.Bottom) - Dest.Top) / frameH;
  const double ax = 100.0 / s.PxPerMmX * kx;
  const double ay = 100.0 / s.PxPerMmY * ky;
  // With 4 pixels per mm, a frame from 0 to 10000 (100 mm) and Dest from 0 to 200, kx is 0.02 and
  // ax is 100 / 4 * 0.02 = 0.5. Reference pixel 400, the right edge, then lands on 200.
  s.Device = QTransform(ax, 0, 0, ay, Dest.Left - s.Frame.Left * kx, Dest.Top - s.Frame.Top * ky);
  // Paired with RestoreDC in the destructor. The caller's clip is read here, before any record can
  // change it.
  Canvas.SaveDC();
  Canvas.SetBkMode(true);
  s.BaseHasClip = Canvas.HasClip();
  if (s.BaseHasClip)
    s.BaseClip = Canvas.GetClipRegion();
  s.Surface = Canvas.GetClipBox();
}

TMetafilePlayer::~TMetafilePlayer()
{
  TCanvas& c = fState->Canvas;
  // A metafile may end inside a path; it is dropped first so that it does not stay open for the
  // caller.
  if (c.PathOpen())
    c.AbortPath();
  c.RestoreDC();
}

namespace {

/// Points of a poly record: 32-bit points (8 bytes each) or 16-bit points (4 bytes each).
bool ReadPoints(const TMetafileRecord& R, uint32_t CountOffset, bool Short, std::vector<QPointF>& Out)
{
  // The points follow directly after the count, so with the count at 24 they start at 28. Five
  // 16-bit points need 28 + 5 * 4 = 48 bytes. The size is checked before reserve, so a false count
  // cannot ask for a huge buffer; on failure Out is left as it was.
  const uint32_t count = U32(R, CountOffset);
  const uint64_t width = Short ? 4 : 8;
  const uint64_t first = uint64_t(CountOffset) + 4;
  if (first + uint64_t(count) * width > R.Size)
    return false;
  Out.clear();
  Out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t o = uint32_t(first + i * width);
    if (Short)
      Out.emplace_back(I16(R, o), I16(R, o + 2));
    else
      Out.emplace_back(I32(R, o), I32(R, o + 4));
  }
  return true;
}

/// Points on the ellipse of Box from the direction of Start to that of End, in the arc direction.
std::vector<QPointF> ArcPoints(const QRectF& Box, const QPointF& Start, const QPointF& End, bool CounterClockwise)
{
  const QPointF c = Box.center();
  const double rx = Box.width() / 2, ry = Box.height() / 2;
  double a0 = std::atan2(Start.y() - c.y(), Start.x() - c.x());
  double a1 = std::atan2(End.y() - c.y(), End.x() - c.x());
  // Counter-clockwise on a y-down surface is a falling angle.
  double sweep = CounterClockwise ? a0 - a1 : a1 - a0;
  // Both angles come from atan2, so at most one turn is added. Equal directions give a sweep of 0
  // and thereby a full turn, which the ellipse record uses.
  while (sweep <= 1e-12)
    sweep += 2 * std::numbers::pi;
  // One step covers 5 degrees, with at least 8 steps. On a circle, a quarter from the right to the
  // top takes 18 steps and yields 19 points.
  const int n = std::max(8, int(sweep / (2 * std::numbers::pi) * 72));
  std::vector<QPointF> pts;
  pts.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = a0 + (CounterClockwise ? -1 : 1) * sweep * i / n;
    pts.emplace_back(c.x() + rx * std::cos(t), c.y() + ry * std::sin(t));
  }
  return pts;
}

QRectF BoxOf(const TMetafileRecord& R, uint32_t Offset)
{
  // Corners may be stored in either order; the box comes out with non-negative width and height,
  // which the arc and corner arithmetic relies on.
  const double l = I32(R, Offset), t = I32(R, Offset + 4), r = I32(R, Offset + 8), b = I32(R, Offset + 12);
  return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
}

} // namespace

void TMetafilePlayer::PlayRecord(const TMetafileRecord& R)
{
  TState& s = *fState;
  // Nothing is played after the end record. Type and size take the first 8 bytes, so the
  // parameters read below start at offset 8.
  if (s.EofSeen || !R.Data || R.Size < 8)
    return;
  TCanvas& c = s.Canvas;
  std::vector<QPointF> pts;

  // Maps without touching the canvas; the two helpers after it also set pen and brush, and draw
  // nothing for fewer than two points.
  auto devicePoints = [&](const QTransform& T, const std::vector<QPointF>& In) {
    std::vector<TPoint> out;
    out.reserve(In.size());
    for (const QPointF& p : In)
      out.push_back(s.Map(T, p.x(), p.y()));
    return out;
  };
  auto polygon = [&](const std::vector<QPointF>& In) {
    const QTransform t = s.Total();
    s.ApplyPenAndBrush(t);
    const auto d = devicePoints(t, In);
    if (d.size() >= 2)
      c.Polygon(d.data(), d.size());
  };
  auto polyline = [&](const std::vector<QPointF>& In) {
    const QTransform t = s.Total();
    s.ApplyPenAndBrush(t);
    const auto d = devicePoints(t, In);
    if (d.size() >= 2)
      c.Polyline(d.data(), d.size());
  };

  switch (R.Type) {
  case U_EMR_EOF: s.EofSeen = true; break;

  // --- mapping -----------------------------------------------------------
  case U_EMR_SETMAPMODE: {
    const uint32_t m = U32(R, 8);
    // An unknown mode is ignored and the previous one stays.
    if (m >= U_MM_MIN && m <= U_MM_MAX)
      s.Dc.MapMode = m;
    break;
  }
  case U_EMR_SETWINDOWEXTEX: s.Dc.WindowExt = QPointF(I32(R, 8), I32(R, 12)); break;
  case U_EMR_SETWINDOWORGEX: s.Dc.WindowOrg = QPointF(I32(R, 8), I32(R, 12)); break;
  case U_EMR_SETVIEWPORTEXTEX: s.Dc.ViewportExt = QPointF(I32(R, 8), I32(R, 12)); break;
  case U_EMR_SETVIEWPORTORGEX: s.Dc.ViewportOrg = QPointF(I32(R, 8), I32(R, 12)); break;
  case U_EMR_SETWORLDTRANSFORM:
    // The record stores the matrix in the same order as QTransform's constructor takes it: m11,
    // m12, m21, m22, dx, dy.
    s.Dc.World = QTransform(F32(R, 8), F32(R, 12), F32(R, 16), F32(R, 20), F32(R, 24), F32(R, 28));
    break;
  case U_EMR_MODIFYWORLDTRANSFORM: {
    const QTransform x(F32(R, 8), F32(R, 12), F32(R, 16), F32(R, 20), F32(R, 24), F32(R, 28));
    switch (U32(R, 32)) {
    case U_MWT_IDENTITY: s.Dc.World = QTransform(); break;
    // Left multiplying makes the new matrix act on the logical points before the present one;
    // right multiplying makes it act afterwards.
    case U_MWT_LEFTMULTIPLY: s.Dc.World = x * s.Dc.World; break;
    case U_MWT_RIGHTMULTIPLY: s.Dc.World = s.Dc.World * x; break;
    case 4: s.Dc.World = x; break; // MWT_SET
    default: break;
    }
    break;
  }
  case U_EMR_SAVEDC:
    // Bounded: a metafile cannot grow the stack past its own record count.
    if (s.Saved.size() < 10000)
      s.Saved.push_back(s.Dc);
    break;
  case U_EMR_RESTOREDC: {
    const int32_t n = I32(R, 8);
    // A negative number counts back from the newest state, a positive one up from the oldest. With
    // three saved, -1 gives index 2 and 1 gives index 0. Zero gives -1 and is ignored.
    int64_t target = n < 0 ? int64_t(s.Saved.size()) + n : int64_t(n) - 1;
    if (target >= 0 && target < int64_t(s.Saved.size())) {
      // Worked out before the state is overwritten: the canvas must be told if either the old or
      // the restored state has its own clip.
      const bool clipChanged = s.Dc.ClipSet || s.Saved[size_t(target)].ClipSet;
      s.Dc = s.Saved[size_t(target)];
      // Drops the restored state along with those saved after it, so it cannot be restored twice.
      s.Saved.resize(size_t(target));
      if (clipChanged)
        s.ApplyClip();
    }
    break;
  }

  // --- clipping ----------------------------------------------------------
  case U_EMR_INTERSECTCLIPRECT:
  case U_EMR_EXCLUDECLIPRECT:
    s.CombineClip(s.QuadRegion(s.Total(), BoxOf(R, 8)), R.Type == U_EMR_INTERSECTCLIPRECT ? rcAnd : rcDiff);
    break;
  case U_EMR_OFFSETCLIPRGN:
    if (s.Dc.ClipSet) {
      const QTransform t = s.Total();
      // The shift is the difference of two mapped points, so origins and offsets cancel out and
      // only scale and turn remain.
      const TPoint a = s.ToDevice(t.map(QPointF(0, 0)));
      const TPoint b = s.ToDevice(t.map(QPointF(I32(R, 8), I32(R, 12))));
      TRegion moved = s.Dc.Clip;
      moved.Offset(b.X - a.X, b.Y - a.Y);
      s.SetClip(std::move(moved));
    }
    break;
  case U_EMR_EXTSELECTCLIPRGN: {
    // Region data (header of 32 bytes, then rectangles) in reference-device
    // pixels; no data with the copy mode brings back the default clip.
    const uint32_t cb = U32(R, 8), mode = U32(R, 12);
    if (mode < U_RGN_MIN || mode > U_RGN_MAX)
      break;
    if (cb < 32) {
      if (mode == U_RGN_COPY) {
        s.Dc.ClipSet = false;
        s.ApplyClip();
      }
      break;
    }
    const uint64_t count = U32(R, 24);
    // The data must fit both the record and its own stated length. Two rectangles need 16 + 32 +
    // 32 = 80 bytes of record and a cb of at least 64.
    if (uint64_t(16) + 32 + count * 16 > R.Size || 32 + count * 16 > cb)
      break;
    TRegion region;
    for (uint32_t i = 0; i < count && i < kMaxClipRects; ++i) {
      const uint32_t o = 48 + 16 * i;
      // Uses Device alone, not Total: the rectangles are already in reference-device pixels, so
      // world and page mapping must not apply.
      region.CombineWith(s.QuadRegion(s.Device, QRectF(QPointF(I32(R, o), I32(R, o + 4)), QPointF(I32(R, o + 8), I32(R, o + 12)))),
                         rcOr);
    }
    // The range check on mode above makes this cast valid, provided TRegionCombine numbers its
    // modes as the metafile does.
    s.CombineClip(region, static_cast<TRegionCombine>(mode));
    break;
  }
  case U_EMR_SELECTCLIPPATH: {
    const uint32_t mode = U32(R, 8);
    // The path must have been ended first; with one still open the record is skipped and the clip
    // stays.
    if (c.PathOpen() || mode < U_RGN_MIN || mode > U_RGN_MAX)
      break;
    s.CombineClip(c.PathToRegion(), static_cast<TRegionCombine>(mode));
    break;
  }

  // --- attributes --------------------------------------------------------
  case U_EMR_SETBKMODE: s.Dc.BkOpaque = U32(R, 8) == U_OPAQUE; break;
  case U_EMR_SETPOLYFILLMODE: s.Dc.FillMode = U32(R, 8); break;
  case U_EMR_SETTEXTALIGN: s.Dc.TextAlign = U32(R, 8); break;
  // The top byte of a stored colour is dropped here and in the pen and brush records; only the
  // three colour bytes are kept.
  case U_EMR_SETTEXTCOLOR: s.Dc.TextColor = TColor(U32(R, 8) & 0xFFFFFF); break;
  case U_EMR_SETBKCOLOR: s.Dc.BkColor = TColor(U32(R, 8) & 0xFFFFFF); break;
  case U_EMR_SETARCDIRECTION: s.Dc.ArcDirection = U32(R, 8); break;

  // --- objects -----------------------------------------------------------
  case U_EMR_CREATEPEN: {
    const uint32_t h = U32(R, 8);
    // Handle 0 is refused as well as those beyond the header's count. Creating on a handle in use
    // replaces the object.
    if (h == 0 || h >= s.HandleCount)
      break;
    TGdiObject o;
    o.Kind = okPen;
    o.Pen.Style = U32(R, 12);
    o.Pen.Width = I32(R, 16);
    o.Pen.Color = TColor(U32(R, 24) & 0xFFFFFF);
    s.Objects[h] = o;
    break;
  }
  case U_EMR_EXTCREATEPEN: {
    const uint32_t h = U32(R, 8);
    if (h == 0 || h >= s.HandleCount)
      break;
    TGdiObject o;
    o.Kind = okPen;
    // This record keeps four bitmap offsets and sizes between the handle and the pen, so style,
    // width and colour lie further back than in U_EMR_CREATEPEN.
    o.Pen.Style = U32(R, 28);
    o.Pen.Width = I32(R, 32);
    o.Pen.Color = TColor(U32(R, 40) & 0xFFFFFF);
    s.Objects[h] = o;
    break;
  }
  case U_EMR_CREATEBRUSHINDIRECT: {
    const uint32_t h = U32(R, 8);
    if (h == 0 || h >= s.HandleCount)
      break;
    TGdiObject o;
    o.Kind = okBrush;
    o.Brush.Style = U32(R, 12);
    o.Brush.Color = TColor(U32(R, 16) & 0xFFFFFF);
    o.Brush.Hatch = U32(R, 20);
    s.Objects[h] = o;
    break;
  }
  case U_EMR_EXTCREATEFONTINDIRECTW: {
    const uint32_t h = U32(R, 8);
    // 104 bytes reach to the end of the 32-character face name (40 + 64). The test also covers the
    // direct reads of R.Data below, which do not go through the bounded readers.
    if (h == 0 || h >= s.HandleCount || R.Size < 104)
      break;
    TGdiObject o;
    o.Kind = okFont;
    o.Font.Height = I32(R, 12);
    o.Font.Width = I32(R, 16);
    o.Font.Escapement = I32(R, 20);
    o.Font.Weight = I32(R, 28);
    o.Font.Italic = R.Data[32] != 0;
    o.Font.Underline = R.Data[33] != 0;
    o.Font.StrikeOut = R.Data[34] != 0;
    o.Font.Charset = R.Data[35];
    QString face;
    for (uint32_t i = 0; i < 32; ++i) {
      const uint16_t ch = uint16_t(I16(R, 40 + 2 * i));
      if (ch == 0)
        break;
      face.append(QChar(ch));
    }
    // An empty name keeps the default face.
    if (!face.isEmpty())
      o.Font.Face = face;
    s.Objects[h] = o;
    break;
  }
  case U_EMR_SELECTOBJECT: {
    const uint32_t h = U32(R, 8);
    TGdiObject o;
    // The top bit marks a stock object, which needs no creation record. An unknown handle of
    // either kind leaves the selection as it is.
    if (h & 0x80000000u) {
      if (!StockObject(h & 0x7FFFFFFFu, o))
        break;
    } else {
      const auto it = s.Objects.find(h);
      if (it == s.Objects.end())
        break;
      o = it->second;
    }
    switch (o.Kind) {
    case okPen: s.Dc.Pen = o.Pen; break;
    case okBrush: s.Dc.Brush = o.Brush; break;
    case okFont: s.Dc.Font = o.Font; break;
    }
    break;
  }
  case U_EMR_DELETEOBJECT: s.Objects.erase(U32(R, 8)); break;

  // --- lines and shapes --------------------------------------------------
  case U_EMR_MOVETOEX:
    s.Dc.Current = QPointF(I32(R, 8), I32(R, 12));
    // Outside a path the move is only remembered, because U_EMR_LINETO sends its own starting
    // point to the canvas.
    if (c.PathOpen()) {
      const TPoint p = s.Map(s.Total(), s.Dc.Current.x(), s.Dc.Current.y());
      c.MoveTo(p.X, p.Y);
    }
    break;
  case U_EMR_LINETO: {
    const QTransform t = s.Total();
    s.ApplyPenAndBrush(t);
    const TPoint a = s.Map(t, s.Dc.Current.x(), s.Dc.Current.y());
    s.Dc.Current = QPointF(I32(R, 8), I32(R, 12));
    const TPoint b = s.Map(t, s.Dc.Current.x(), s.Dc.Current.y());
    c.MoveTo(a.X, a.Y);
    c.LineTo(b.X, b.Y);
    break;
  }
  case U_EMR_POLYLINE:
  case U_EMR_POLYLINE16:
    if (ReadPoints(R, 24, R.Type == U_EMR_POLYLINE16, pts))
      polyline(pts);
    break;
  case U_EMR_POLYGON:
  case U_EMR_POLYGON16:
    if (ReadPoints(R, 24, R.Type == U_EMR_POLYGON16, pts))
      polygon(pts);
    break;
  case U_EMR_POLYLINETO:
  case U_EMR_POLYLINETO16:
    if (ReadPoints(R, 24, R.Type == U_EMR_POLYLINETO16, pts) && !pts.empty()) {
      // The line starts at the current position, and its last point becomes the new one. This is
      // done in logical units, so a later mapping change still applies to it.
      pts.insert(pts.begin(), s.Dc.Current);
      s.Dc.Current = pts.back();
      polyline(pts);
    }
    break;
  case U_EMR_POLYBEZIER:
  case U_EMR_POLYBEZIER16:
  case U_EMR_POLYBEZIERTO:
  case U_EMR_POLYBEZIERTO16: {
    const bool shortPts = R.Type == U_EMR_POLYBEZIER16 || R.Type == U_EMR_POLYBEZIERTO16;
    const bool to = R.Type == U_EMR_POLYBEZIERTO || R.Type == U_EMR_POLYBEZIERTO16;
    if (!ReadPoints(R, 24, shortPts, pts) || pts.empty())
      break;
    if (to)
      pts.insert(pts.begin(), s.Dc.Current);
    // A curve chain is one start point plus three for each segment. The "to" forms store only the
    // threes: 3 stored points plus the current one make 4, which passes. Any other count skips the
    // record and leaves the current position.
    if ((pts.size() - 1) % 3 != 0)
      break;
    const QTransform t = s.Total();
    s.ApplyPenAndBrush(t);
    const auto d = devicePoints(t, pts);
    if (d.size() >= 4)
      c.PolyBezier(d.data(), d.size());
    if (to)
      s.Dc.Current = pts.back();
    break;
  }
  case U_EMR_POLYPOLYLINE:
  case U_EMR_POLYPOLYLINE16:
  case U_EMR_POLYPOLYGON:
  case U_EMR_POLYPOLYGON16: {
    const bool shortPts = R.Type == U_EMR_POLYPOLYLINE16 || R.Type == U_EMR_POLYPOLYGON16;
    const bool closed = R.Type == U_EMR_POLYPOLYGON || R.Type == U_EMR_POLYPOLYGON16;
    const uint64_t polys = U32(R, 24);
    const uint64_t total = U32(R, 28);
    const uint64_t width = shortPts ? 4 : 8;
    // The point counts start at 32, one 4-byte value for each figure, and all the points follow in
    // one run. With 2 figures and 7 short points, the points start at 40 and end at 68.
    const uint64_t first = 32 + polys * 4;
    if (first + total * width > R.Size)
      break;
    uint64_t at = 0;
    for (uint64_t i = 0; i < polys; ++i) {
      const uint64_t n = U32(R, uint32_t(32 + i * 4));
      // The stated counts may add up to more than the total. Since at never exceeds total the
      // subtraction cannot wrap, and figures already drawn stay.
      if (n > total - at)
        break;
      pts.clear();
      for (uint64_t k = 0; k < n; ++k) {
        const uint32_t o = uint32_t(first + (at + k) * width);
        if (shortPts)
          pts.emplace_back(I16(R, o), I16(R, o + 2));
        else
          pts.emplace_back(I32(R, o), I32(R, o + 4));
      }
      at += n;
      closed ? polygon(pts) : polyline(pts);
    }
    break;
  }
  case U_EMR_ROUNDRECT: {
    // The corners are quarters of the ellipse of the corner size (at most the box).
    const QRectF box = BoxOf(R, 8);
    // The record holds the full width and height of the corner ellipse, so they are halved to
    // radii. In a box 100 wide, a corner size of 20 gives a radius of 10, and one of 300 is held
    // at 50.
    const double rx = std::min(std::fabs(double(I32(R, 24))) / 2, box.width() / 2);
    const double ry = std::min(std::fabs(double(I32(R, 28))) / 2, box.height() / 2);
    if (rx <= 0 || ry <= 0) {
      polygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()});
      break;
    }
    constexpr int kSteps = 18;
    // Ordered top right, top left, bottom left, bottom right, matching the quarters q runs
    // through. For a box from (0,0) to (100,60) with radius 10, the outline starts at (100,10) and
    // reaches (90,0) after the first quarter; the polygon's own edges join the quarters.
    const QPointF centres[4] = {{box.right() - rx, box.top() + ry}, {box.left() + rx, box.top() + ry},
                                {box.left() + rx, box.bottom() - ry}, {box.right() - rx, box.bottom() - ry}};
    std::vector<QPointF> outline;
    outline.reserve(4 * (kSteps + 1));
    for (int q = 0; q < 4; ++q)
      for (int i = 0; i <= kSteps; ++i) {
        const double a = (q + double(i) / kSteps) * std::numbers::pi / 2;  // y down: up is -sin
        outline.emplace_back(centres[q].x() + rx * std::cos(a), centres[q].y() - ry * std::sin(a));
      }
    polygon(outline);
    break;
  }
  case U_EMR_RECTANGLE: {
    const QRectF box = BoxOf(R, 8);
    const QTransform t = s.Total();
    if (TState::AxisParallel(t)) {
      s.ApplyPenAndBrush(t);
      const TPoint a = s.Map(t, box.left(), box.top());
      const TPoint b = s.Map(t, box.right(), box.bottom());
      // A mapping with y pointing up swaps the mapped corners, so they are sorted again here.
      c.Rectangle(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    } else {
      polygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()});
    }
    break;
  }
  case U_EMR_ELLIPSE: {
    const QRectF box = BoxOf(R, 8);
    const QTransform t = s.Total();
    if (TState::AxisParallel(t)) {
      s.ApplyPenAndBrush(t);
      const TPoint a = s.Map(t, box.left(), box.top());
      const TPoint b = s.Map(t, box.right(), box.bottom());
      c.Ellipse(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    } else {
      const QPointF p = QPointF(box.right(), box.center().y());
      // The same start and end point asks for a full turn, giving a closed ring that can follow a
      // turned mapping.
      auto ring = ArcPoints(box, p, p, true);
      polygon(ring);
    }
    break;
  }
  case U_EMR_ARC:
  case U_EMR_ARCTO:
  case U_EMR_CHORD:
  case U_EMR_PIE: {
    const QRectF box = BoxOf(R, 8);
    auto arc = ArcPoints(box, QPointF(I32(R, 24), I32(R, 28)), QPointF(I32(R, 32), I32(R, 36)),
                         s.Dc.ArcDirection != 2);
    // An arc is left open, and the "to" form is first joined to the current position by a line.
    // Chord and pie are closed as polygons, the pie by way of the centre.
    if (R.Type == U_EMR_ARC) {
      polyline(arc);
    } else if (R.Type == U_EMR_ARCTO) {
      arc.insert(arc.begin(), s.Dc.Current);
      s.Dc.Current = arc.back();
      polyline(arc);
    } else {
      if (R.Type == U_EMR_PIE)
        arc.push_back(box.center());
      polygon(arc);
    }
    break;
  }

  // --- paths -------------------------------------------------------------
  case U_EMR_BEGINPATH:
    // A new path replaces one that was never ended.
    if (c.PathOpen())
      c.AbortPath();
    c.BeginPath();
    break;
  case U_EMR_ENDPATH:
    if (c.PathOpen())
      c.EndPath();
    break;
  case U_EMR_CLOSEFIGURE:
    if (c.PathOpen())
      c.CloseFigure();
    break;
  case U_EMR_ABORTPATH:
    if (c.PathOpen())
      c.AbortPath();
    break;
  case U_EMR_FILLPATH:
  case U_EMR_STROKEPATH:
  case U_EMR_STROKEANDFILLPATH:
    if (c.PathOpen())
      break; // a path still open cannot be used
    s.ApplyPenAndBrush(s.Total());
    if (R.Type == U_EMR_FILLPATH)
      c.FillPath();
    else if (R.Type == U_EMR_STROKEPATH)
      c.StrokePath();
    else
      c.StrokeAndFillPath();
    break;

  // --- text --------------------------------------------------------------
  case U_EMR_EXTTEXTOUTA:
  case U_EMR_EXTTEXTOUTW: {
    const uint32_t chars = U32(R, 44);
    const uint32_t offString = U32(R, 48);
    const uint32_t options = U32(R, 52);
    const uint64_t bytes = uint64_t(chars) * (R.Type == U_EMR_EXTTEXTOUTW ? 2 : 1);
    // The whole string must lie within the record; the product and the sum are 64-bit, so a false
    // character count cannot wrap.
    if (uint64_t(offString) + bytes > R.Size)
      break;
    QString text;
    if (R.Type == U_EMR_EXTTEXTOUTW) {
      text.reserve(qsizetype(chars));
      for (uint32_t i = 0; i < chars; ++i)
        text.append(QChar(uint16_t(I16(R, offString + 2 * i))));
    } else {
      text = Cp1254ToQString(reinterpret_cast<const char*>(R.Data + offString), qsizetype(chars));
    }
    const QTransform t = s.Total();
    // The background box is filled before the text and also when the text is empty. The brush set
    // here needs no undoing, because each shape sets its own through ApplyPenAndBrush.
    if (options & U_ETO_OPAQUE) {
      const QRectF box = BoxOf(R, 56);
      const TPoint a = s.Map(t, box.left(), box.top());
      const TPoint b = s.Map(t, box.right(), box.bottom());
      TCanvasBrush fill;
      fill.Color = s.Dc.BkColor;
      fill.Style = bsSolid;
      c.SetBrush(fill);
      c.FillRect(TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)});
    }
    if (text.isEmpty())
      break;
    // The direction of the text on the surface: the font's escapement plus
    // any turn of the mapping (counter-clockwise on a y-down surface).
    const QPointF ux = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    const double turn = -std::atan2(ux.y(), ux.x());
    // Escapement is in tenths of a degree, so 900 gives pi / 2. Turns below 1e-9 count as none,
    // keeping rounding noise out of level text.
    const double angle = s.Dc.Font.Escapement * std::numbers::pi / 1800.0 + (std::fabs(turn) > 1e-9 ? turn : 0);
    TFont font;
    font.Name = s.Dc.Font.Face;
    const QPointF uy = t.map(QPointF(0, 1)) - t.map(QPointF(0, 0));
    const double yScale = std::hypot(uy.x(), uy.y());
    font.Height = int32_t(std::lround(std::clamp(s.Dc.Font.Height * yScale, -10000.0, 10000.0)));
    // Text too small for a pixel keeps a height of 1 with its sign, so that it does not turn into
    // the distinct request for height 0.
    if (font.Height == 0 && s.Dc.Font.Height != 0)
      font.Height = s.Dc.Font.Height < 0 ? -1 : 1;
    font.Width = int32_t(std::lround(std::clamp(std::fabs(s.Dc.Font.Width * std::hypot(ux.x(), ux.y())), 0.0, 10000.0)));
    const double tenths = std::fmod(angle * 1800.0 / std::numbers::pi, 3600.0);  // within one turn
    font.Escapement = std::isfinite(tenths) ? int32_t(std::lround(tenths)) : 0;
    font.Style = TFontStyles((s.Dc.Font.Weight >= 600 ? fsBold : 0) | (s.Dc.Font.Italic ? fsItalic : 0) |
                             (s.Dc.Font.Underline ? fsUnderline : 0) | (s.Dc.Font.StrikeOut ? fsStrikeOut : 0));
    font.Charset = s.Dc.Font.Charset;
    font.Color = s.Dc.TextColor;
    c.SetFont(font);
    c.SetBkColor(s.Dc.BkColor);
    c.SetBkMode(!s.Dc.BkOpaque);
    // Move from the reference point to the text's top-left as the alignment says.
    const TSize ext = c.TextExtent(text);
    const TTextMetric tm = c.GetTextMetrics();
    double ox = 0, oy = 0;
    switch (s.Dc.TextAlign & 6) {
    case 2: ox = -ext.cx; break;     // TA_RIGHT
    case 6: ox = -ext.cx / 2.0; break; // TA_CENTER
    default: break;
    }
    switch (s.Dc.TextAlign & 24) {
    case 8: oy = -ext.cy; break;       // TA_BOTTOM
    case 24: oy = -tm.Ascent; break;   // TA_BASELINE
    default: break;
    }
    const QPointF ref = t.map(QPointF(I32(R, 36), I32(R, 40)));
    // The offset is turned along with the text. For right-aligned text 40 wide, ox is -40: level
    // text moves 40 to the left, while at 90 degrees dx is 0 and dy is 40, so it starts lower and
    // runs up to the reference point.
    const double dx = ox * std::cos(angle) + oy * std::sin(angle);
    const double dy = -ox * std::sin(angle) + oy * std::cos(angle);
    c.TextOut(int32_t(std::lround(std::clamp(ref.x() + dx, -1e8, 1e8))),
              int32_t(std::lround(std::clamp(ref.y() + dy, -1e8, 1e8))), text);
    // Back to the transparent mode set at the start of playback, so an opaque background does not
    // carry over to later shapes.
    c.SetBkMode(true);
    break;
  }

  // --- pictures ----------------------------------------------------------
  case U_EMR_STRETCHDIBITS: {
    const uint32_t offBmi = U32(R, 48), cbBmi = U32(R, 52), offBits = U32(R, 56), cbBits = U32(R, 60);
    if (cbBmi < 40 || uint64_t(offBmi) + cbBmi > R.Size || uint64_t(offBits) + cbBits > R.Size)
      break;
    // A bitmap whose header claims more pixels than its bits can hold is
    // skipped before it is decoded: a few bytes must not become gigabytes.
    // Plain rows are all there; run-length rows hold at most 255 pixels in
    // two bytes.
    const int64_t bw = I32(R, offBmi + 4), bh = std::abs(int64_t(I32(R, offBmi + 8)));
    const int64_t bpp = uint16_t(I16(R, offBmi + 14));
    const uint32_t compression = U32(R, offBmi + 16);
    if (bw <= 0 || bh == 0 || bpp == 0)
      break;
    const bool plain = compression == 0 || compression == 3;  // BI_RGB, BI_BITFIELDS
    const int64_t stride = (bw * bpp + 31) / 32 * 4;  // a product of the rows would not fit 64 bits
    // Dividing gives the same answer as comparing stride * bh with cbBits, without the overflow.
    // At 100 pixels of 24 bits the stride is 300; 50 rows need 15000 bytes, and with 14999 the
    // quotient is 299 and the record is skipped.
    if (plain ? stride > int64_t(cbBits) / bh : bw > 128 * int64_t(cbBits) / bh)
      break;
    // A BMP file image around the record's bitmap header and bits.
    QByteArray bmp;
    const uint32_t fileSize = 14 + cbBmi + cbBits;
    bmp.reserve(qsizetype(fileSize));
    bmp.append("BM", 2);
    auto put32 = [&](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
    put32(fileSize);
    put32(0);
    // The offset of the bits within the file: they are appended right behind the 14-byte file
    // header and the bitmap header, wherever they lay in the record.
    put32(14 + cbBmi);
    bmp.append(reinterpret_cast<const char*>(R.Data + offBmi), qsizetype(cbBmi));
    bmp.append(reinterpret_cast<const char*>(R.Data + offBits), qsizetype(cbBits));
    QImage image;
    if (!image.loadFromData(bmp, "BMP"))
      break;
    const QTransform t = s.Total();
    // Held as doubles, so x + w cannot overflow as 32-bit integers could.
    const double x = I32(R, 24), y = I32(R, 28), w = I32(R, 72), h = I32(R, 76);
    const TPoint a = s.Map(t, x, y);
    const TPoint b = s.Map(t, x + w, y + h);
    // Source rectangle counted from the top (DIB rows are stored bottom-up,
    // QImage top-down), in 64 bits: the record's fields are any 32-bit
    // values, and a rectangle that does not fit 32 bits skips the record.
    const int64_t sx = I32(R, 32), sy = I32(R, 36), sw = I32(R, 40), sh = I32(R, 44);
    // In an image 100 rows high, sy = 10 and sh = 30 become rows 60 to 90 counted from the top.
    const int64_t src[4] = {sx, image.height() - sy - sh, sx + sw, image.height() - sy};
    for (const int64_t v : src)
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return;
    c.StretchDrawPart(TRect{a.X, a.Y, b.X, b.Y}, image,
                      TRect{int32_t(src[0]), int32_t(src[1]), int32_t(src[2]), int32_t(src[3])});
    break;
  }
  default: break; // records not played are skipped
  }
}
