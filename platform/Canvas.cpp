#include "platform/Canvas.h"
#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRIntPoints.h"
#include "platform/CanvasCurve.h"
#include "platform/CanvasDash.h"
#include "platform/CanvasGlyphs.h"
#include "platform/CanvasGrip.h"
#include "platform/CanvasLine.h"
#include "platform/CanvasMark.h"
#include "platform/CanvasStroke.h"
#include "platform/CanvasText.h"
#include "platform/Font.h"
#include "platform/ImagePixels.h"
#include "platform/TextGlyphs.h"
#include "platform/TextPaintCapture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// TCanvas
// ---------------------------------------------------------------------------

TCanvas::~TCanvas() = default;

void TCanvas::SetBrushColor(TColor Color)
{
  TCanvasBrush b = fBrush;
  b.Color = Color;
  SetBrush(b);
}

void TCanvas::SetBrushStyle(TBrushStyle Style)
{
  TCanvasBrush b = fBrush;
  b.Style = Style;
  b.Pattern = QImage();
  SetBrush(b);
}

TRect TCanvas::GetClipBox() const
{
  if (fHasClip)
    return fClip.Bounds();
  return TRect{0, 0, Width(), Height()};
}

// ---------------------------------------------------------------------------
// TPainterCanvas
// ---------------------------------------------------------------------------

namespace {

// Dash patterns in units of the pen width. One-pixel pens use the platform's
// fixed pixel patterns; geometric pens scale theirs with the width.
const QList<qreal> kCosmeticDash = {18, 6};
const QList<qreal> kCosmeticDot = {3, 3};
const QList<qreal> kCosmeticDashDot = {9, 6, 3, 6};
const QList<qreal> kCosmeticDashDotDot = {9, 3, 3, 3, 3, 3};
const QList<qreal> kGeometricDash = {3, 1};
const QList<qreal> kGeometricDot = {1, 1};
const QList<qreal> kGeometricDashDot = {3, 1, 1, 1};
const QList<qreal> kGeometricDashDotDot = {3, 1, 1, 1, 1, 1};

QPainter::CompositionMode CompositionOf(TRop2 Rop)
{
  switch (Rop) {
  case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
  case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
  case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
  case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
  case R2_NOT: return QPainter::RasterOp_NotDestination;
  case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
  case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
  case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
  case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
  case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
  case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
  case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
  default: return QPainter::CompositionMode_SourceOver;  // copy, black, white, nop
  }
}

QTransform ToQTransform(const TCanvasTransform& T)
{
  return QTransform(T.eM11, T.eM12, T.eM21, T.eM22, T.eDx, T.eDy);
}

Qt::BrushStyle HatchOf(TBrushStyle Style)
{
  switch (Style) {
  case bsHorizontal: return Qt::HorPattern;
  case bsVertical: return Qt::VerPattern;
  case bsFDiagonal: return Qt::FDiagPattern;
  case bsBDiagonal: return Qt::BDiagPattern;
  case bsCross: return Qt::CrossPattern;
  case bsDiagCross: return Qt::DiagCrossPattern;
  default: return Qt::NoBrush;
  }
}

bool IsHatch(const TCanvasBrush& B)
{
  return B.Pattern.isNull() && B.Style >= bsHorizontal && B.Style <= bsDiagCross;
}

// A device coordinate within +-kMaxDeviceCoord, so that sizes and offsets
// computed from it never overflow.
int32_t Bounded(int32_t V)
{
  return std::clamp(V, -kMaxDeviceCoord, kMaxDeviceCoord);
}

// A coordinate mapped by a world transform, within +-kMaxDeviceCoord; false
// when it is not a number.
bool BoundedDevice(double V, int& Out)
{
  if (std::isnan(V))
    return false;
  Out = static_cast<int>(std::lround(std::clamp(V, double(-kMaxDeviceCoord), double(kMaxDeviceCoord))));
  return true;
}

TRect BoundedRect(const TRect& R)
{
  return TRect{Bounded(R.Left), Bounded(R.Top), Bounded(R.Right), Bounded(R.Bottom)};
}

// Corners of a box in any order, as (left, top, right, bottom), within the device range.
void Normalise(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2)
{
  X1 = Bounded(X1);
  Y1 = Bounded(Y1);
  X2 = Bounded(X2);
  Y2 = Bounded(Y2);
  if (X1 > X2)
    std::swap(X1, X2);
  if (Y1 > Y2)
    std::swap(Y1, Y2);
}

// The pixels of a 32-bit image the painter paints on, written straight into.
// The image's pixels, read through constBits: the painter already owns the
// buffer, and no copy may be made of it.
TImagePixels PixelsOf(QImage& Image)
{
  return TImagePixels{const_cast<uchar*>(Image.constBits()), static_cast<ptrdiff_t>(Image.bytesPerLine())};
}

struct SavedState {
  TCanvasPen Pen;
  TCanvasBrush Brush;
  TRop2 Rop2;
  TRegionFill FillMode;
  bool HasClip;
  TRegion Clip;
  TCanvasTransform Transform;
  TFont Font;
  int32_t CharExtra;
  bool BkTransparent;
  TColor BkColor;
};

}  // namespace

namespace {
// The painter canvases marked on this thread (platform/CanvasMark.h), the
// newest first.
constexpr size_t kMarks = 4;
thread_local std::array<const TCanvas*, kMarks> tMarked{};

// Every call that may set pixels (or hands out the painter) forgets the
// canvas's mark. Lines, shapes and texts going into an open path set none
// (hit tests build figures' regions that way on the view's canvas).
inline void NoteDrawing(const TCanvas* Canvas, bool IntoPath = false)
{
  if (IntoPath)
    return;
  for (const TCanvas*& m : tMarked)
    if (m == Canvas)
      m = nullptr;
}
}  // namespace

void canvas_mark::Set(const TCanvas& Canvas)
{
  // A derived canvas may draw in ways of its own.
  if (typeid(Canvas) != typeid(TPainterCanvas))
    return;
  // A mark set again moves to the newest place; else it takes a free one,
  // or the oldest gives way.
  auto at = static_cast<size_t>(std::find(tMarked.begin(), tMarked.end(), &Canvas) - tMarked.begin());
  if (at == kMarks)
    at = static_cast<size_t>(std::find(tMarked.begin(), tMarked.end(), nullptr) - tMarked.begin());
  if (at == kMarks)
    at = kMarks - 1;
  for (size_t i = at; i > 0; --i)
    tMarked[i] = tMarked[i - 1];
  tMarked[0] = &Canvas;
}

bool canvas_mark::Untouched(const TCanvas& Canvas)
{
  return std::find(tMarked.begin(), tMarked.end(), &Canvas) != tMarked.end();
}

void canvas_mark::Forget() { tMarked.fill(nullptr); }

bool canvas_line::Takes(const TCanvas& Canvas)
{
  return typeid(Canvas) == typeid(TPainterCanvas) && !Canvas.PathOpen();
}

void canvas_line::Stroke(TCanvas& Canvas, const TPoint* Points, size_t Count)
{
  if (Count < 2 || !Takes(Canvas)) {
    Canvas.BeginPath();
    for (size_t i = 0; i < Count; ++i)
      i == 0 ? Canvas.MoveTo(Points[i].X, Points[i].Y) : Canvas.LineTo(Points[i].X, Points[i].Y);
    Canvas.EndPath();
    Canvas.StrokePath();
    return;
  }
  static_cast<TPainterCanvas&>(Canvas).StrokeRun(Points, Count);
}

namespace {
// Fonts alike, as TFont's == tells them: the numbers first, then the face's
// name, which a name shared with the other's (texts made alike) has without
// reading its characters. Texts of several colours in turn ask at every text.
bool SameFontButColour(const TFont& A, const TFont& B)
{
  return A.Height == B.Height && A.Width == B.Width && A.Escapement == B.Escapement && A.Style == B.Style &&
         A.Charset == B.Charset && SameText(A.Name, B.Name);
}

bool SameFont(const TFont& A, const TFont& B) { return A.Color == B.Color && SameFontButColour(A, B); }

// The QFont last built for a font and character extra (FontToQFont), with
// what it was built from, the colour left out (a QFont has none): texts
// differing only in colour, or set in one font after another, share it.
struct TMadeFont {
  QFont Font;
  TFont Key;
  int32_t Extra = 0;
  bool Valid = false;

  // Builds Font for F and AExtra unless it is built for them already; true
  // when built anew.
  bool Make(const TFont& F, int32_t AExtra)
  {
    if (Valid && AExtra == Extra && SameFontButColour(F, Key))
      return false;
    Font = FontToQFont(F, AExtra);
    Key = F;
    Key.Color = 0;
    Extra = AExtra;
    Valid = true;
    return true;
  }
};
}  // namespace

struct TPainterCanvas::Impl {
  QPaintDevice* Device = nullptr;
  QImage* Image = nullptr;
  QPainter Painter;
  QPen Pen;        // the pen as the painter draws it (raster operation applied)
  bool PenBuilt = false;
  TCanvasPen PenKey;      // what Pen was built from
  TColor PenKeyColor = 0;
  QBrush Brush;    // likewise
  bool Nop = false;       // nothing is painted: R2_NOP, or a transform that is not finite
  bool Unmapped = false;  // the world transform holds a value that is not finite
  std::vector<QPoint> Buffer;  // reused for point lists: no allocation per call
  std::vector<QPoint> Pixels;  // reused for the pixels of one-pixel lines
  std::vector<QPointF> Polyline;  // reused for paths stroked as polylines
  QPen PointPen;               // draws single pixels in the pen's colour
  const int* Dash = nullptr;   // on/off pixel counts of a one-pixel styled pen
  int DashCount = 0;
  int DashTotal = 0;
  int64_t DashPhase = 0;       // carried along a chain of LineTo calls
  bool ThinPen = false;        // the pen draws exact one-pixel lines
  bool Direct = false;         // one-pixel lines go straight into a 32-bit image
  bool GlyphsDirect = false;   // and glyphs: the image is RGB32 or premultiplied ARGB32
  uint32_t PenRgb = 0;         // the pen colour as an image pixel
  TColor PenColor = clBlack;   // the pen colour after the raster operation's override
  bool PenDirty = true;        // Pen must be rebuilt or re-set before painting
  bool BrushDirty = true;
  // Whether the painter holds Pen (built from PenKey and PenKeyColor), and
  // Brush built from BrushKeyColor and BrushKeyStyle without a pattern: a
  // pen or brush set again as it was (a run of grip markers sets both before
  // each figure's grips) is then not built or put on the painter again.
  // Whoever puts another pen or brush on the painter clears them.
  bool PenOnPainter = false;
  bool BrushOnPainter = false;
  TColor BrushKeyColor = 0;
  TBrushStyle BrushKeyStyle = bsSolid;
  // Whether Pen outlines a box in the solid, opaque colour Brush fills it
  // with (a grip), and that colour as a pixel: asked once per pen and brush
  // put on the painter instead of at every box (-1: not asked yet).
  int BoxFill = -1;
  QRgb BoxRgb = 0;
  // Whether Pen and Brush let a small ellipse be copied from a stamp (a
  // one-pixel solid outline or none, a solid fill or none, opaque), with
  // the stamp's colours as pixels (none, fill, outline): asked once per pen
  // and brush put on the painter, as BoxFill.
  struct StampPen {
    bool Known = false, Usable = false, Outline = false, Fill = false;
    uint32_t Colours[3] = {};
  } StampPenNow;
  // What DirectArea answered for the image and the clip, kept until the clip
  // changes or the image's data does (its cache key: another size or
  // buffer, or a detach); a "no" for a clip of several rectangles is kept
  // whatever the image. Grip markers ask it for every box. The image's
  // pixels are kept with it.
  bool AreaKnown = false;
  bool AreaDirect = false;
  QRect Area;
  qint64 AreaImage = 0;
  TImagePixels AreaPixels;
  bool KeptDirectArea(bool HasClip, const TRegion& Clip, QRect& Out);
  // The pen, brush and mix the last grip box (Rectangle) or small ellipse
  // (Ellipse) was set straight into the image under: a shape drawn next
  // under the same ones, with the transform and painter as they were, is set
  // so without putting the pen and brush on the painter or asking the
  // painter again (a selection's grips are thousands of shapes alike); the
  // area it may set is asked as always. Forgotten by a transform and by
  // handing the painter out, and by setting a brush with a pattern (its
  // colour and style do not make it).
  struct KeptGrip {
    bool Valid = false;
    TCanvasPen Pen;
    TColor BrushColor = 0;
    TBrushStyle BrushStyle = bsSolid;
    TRop2 Rop = R2_COPYPEN;
    void Keep(const TCanvasPen& P, const TCanvasBrush& B, TRop2 R)
    {
      Valid = true;
      Pen = P;
      BrushColor = B.Color;
      BrushStyle = B.Style;
      Rop = R;
    }
    bool Matches(const TCanvasPen& P, const TCanvasBrush& B, TRop2 R) const
    {
      return Valid && Pen == P && BrushColor == B.Color && BrushStyle == B.Style && Rop == R;
    }
  };
  KeptGrip Box, Oval;
  QRgb BoxPixel = 0;  // the kept box's pixels
  StampPen OvalPen;   // the kept ellipse's stamp colours
  int StampW = 0, StampH = 0;  // the size of the ellipse last stamped
  void ForgetKept() { Box.Valid = Oval.Valid = false; }
  // Copies the stamp of a small ellipse (W x H at X1, Y1) in the colours of
  // Sp into the pixels; false when some pixel of it lies outside the area
  // that may be written straight into, or its stamp leaves any to the
  // painter (then nothing is set).
  bool StampDirect(const StampPen& Sp, bool HasClip, const TRegion& Clip, int32_t X1, int32_t Y1, int W,
                   int H);
  // Whether the plain one-pixel pen's strokes may be set straight into the
  // image: the painter would draw opaque pixels in its default mix (a copy
  // mix), without antialiasing, under no clip or one rectangle; Area is the
  // part of the image that may be set then. Walked: the stroke is walked by
  // the painter's stroker rules (canvas_stroke), taken on a surface of at
  // most its largest side.
  bool StrokeArea(TRop2 Rop, bool HasClip, const TRegion& Clip, bool Walked, QRect& Area);
  // Sets the pixels a plain one-pixel pen (ThinPen without Dash) strokes
  // from A to B (whole device pixels, apart) straight into the image; false
  // when it may not.
  bool StraightDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, QPointF A, QPointF B);
  // Sets the pixels a plain one-pixel pen strokes along the run through
  // Points (whole device pixels, no two in turn equal; closed when its last
  // is its first) straight into the image; false when it may not (then
  // nothing is set).
  bool RunDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const QPointF* Points, size_t Count);
  // Whether a text's glyphs may be set straight into the image by the glyph
  // store: the painter not handed out, a world transform that moves by
  // whole pixels (Dx, Dy) at most, no clip or one rectangle (Area, the part
  // of the image that may be set).
  bool GlyphArea(bool HasClip, const TRegion& Clip, QRect& Area, int64_t& Dx, int64_t& Dy);
  // A line straight in as StraightDirect sets it, else any run as RunDirect.
  bool StrokeDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const QPointF* Run, size_t Count)
  {
    return (Count == 2 && StraightDirect(Rop, HasClip, Clip, Run[0], Run[1])) ||
           RunDirect(Rop, HasClip, Clip, Run, Count);
  }
  bool StrokeDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const std::vector<QPointF>& Run)
  {
    return StrokeDirect(Rop, HasClip, Clip, Run.data(), Run.size());
  }
  // The image area and pen of a curve set straight into the image (false
  // where it cannot be: StrokeArea's cases).
  bool CurveTarget(TRop2 Rop, bool HasClip, const TRegion& Clip, canvas_curve::TTarget& Target);
  // Sets the pixels a plain one-pixel pen strokes along Path (device
  // pixels, with a curved piece) straight into the image; false when it may
  // not (then nothing is set).
  bool CurveDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const QPainterPath& Path);
  // The same for the held path: a held ellipse from the pixels kept for
  // its size where they may stand for it, without making its elements, and
  // held pieces from those kept for their shape.
  bool HeldDirect(TRop2 Rop, bool HasClip, const TRegion& Clip);
  // Sets the pixels of a one-pixel line without dashes along an axis, from
  // A up to but not including B (device pixels), straight into the image
  // under Rop; false when it may not (then nothing is set).
  bool AxisDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, QPoint A, QPoint B);
  // Polyline set to what PolylineOf reads from the path that MoveTo to
  // the first of Points and LineTo to each next make; false (and emptied)
  // when that path is not such a run.
  bool HandedPolyline(const TPoint* Points, size_t Count);
  std::vector<SavedState> Saved;
  TMadeFont Made;  // the QFont of the font last set
  bool FontReady = false;
  uint64_t FontMade = 0;  // counts the QFonts made, so that the one the painter holds is known
  int FontHeight = -1;    // the metrics' height of Made.Font; -1 not asked yet
  int FontAscent = -1;    // and its ascent

  // Texts are painted without saving and restoring the painter (which
  // copies its whole state): the text's mix and transform are put back
  // after it, and the pen is put on again before the next painting with it.
  // The painter keeps the text's font and pen, made once per font and
  // colour: the font goes back to the one the painter had before only when
  // the painter is handed out (NativePainter).
  uint64_t PainterFont = 0;  // FontMade of the QFont the painter holds; 0: one not ours
  QFont OwnersFont;          // the font the painter had before the texts' went on
  QPen TextPen;
  TColor TextPenColor = 0;
  bool TextPenKnown = false;

  // The QFont of the font last set: built again only when the font changed
  // in more than its colour. Building one looks the face up and measures it,
  // and texts of several colours in turn (or a font put back after a text
  // and set again for the next) would build one per text.
  const QFont& ReadyFont(const TFont& F, int32_t Extra)
  {
    if (FontReady)
      return Made.Font;
    MakeFont(F, Extra);
    FontReady = true;
    return Made.Font;
  }

  // The metrics' height of Made.Font, asked once per font made.
  int Height()
  {
    if (FontHeight < 0)
      FontHeight = QFontMetrics(Made.Font).height();
    return FontHeight;
  }

  // The metrics' ascent of Made.Font, asked once per font made.
  int Ascent()
  {
    if (FontAscent < 0)
      FontAscent = QFontMetrics(Made.Font).ascent();
    return FontAscent;
  }

  // The QFont built for F and Extra, unless it is already.
  const QFont& MakeFont(const TFont& F, int32_t Extra)
  {
    if (Made.Make(F, Extra)) {
      ++FontMade;
      FontHeight = -1;
      FontAscent = -1;
    }
    return Made.Font;
  }

  // The painter pens built last, with what they were built from: figures
  // of a few colours in turn would otherwise build (and allocate) a pen for
  // nearly every figure.
  struct BuiltPen {
    TCanvasPen Key;
    TColor Color = 0;
    QPen Pen, Point;
  };
  static constexpr size_t kBuiltPens = 8;
  std::array<BuiltPen, kBuiltPens> BuiltPens;
  size_t BuiltPenCount = 0;
  size_t BuiltPenNext = 0;

  bool TakeBuiltPen(const TCanvasPen& Key, TColor Color)
  {
    for (size_t i = 0; i < BuiltPenCount; ++i) {
      const BuiltPen& b = BuiltPens[i];
      if (b.Key == Key && b.Color == Color) {
        Pen = b.Pen;
        PointPen = b.Point;
        return true;
      }
    }
    return false;
  }

  void KeepBuiltPen(const TCanvasPen& Key, TColor Color)
  {
    BuiltPen& b = BuiltPens[BuiltPenNext];
    b.Key = Key;
    b.Color = Color;
    b.Pen = Pen;
    b.Point = PointPen;
    BuiltPenNext = (BuiltPenNext + 1) % kBuiltPens;
    BuiltPenCount = std::max(BuiltPenCount, BuiltPenNext == 0 ? kBuiltPens : BuiltPenNext);
  }

  // Small ellipses as the painter draws them at their size, kept per size
  // and per pen and brush presence: 1 where the fill sets a pixel, 2 where
  // the outline does (the outline is drawn over the fill). Drawing one with
  // a whole-pixel box and no transform sets the same pixels wherever it
  // lies, so a grip marker is copied from its mask instead.
  struct EllipseStamp {
    int W = 0, H = 0;
    bool Outline = false, Fill = false;
    QRect Used;                 // the pixels the mask sets, from the box's corner
    bool Whole = true;          // the mask holds every pixel the painter sets
    // The mask's rows as runs of one value, from the box's corner: copied
    // run by run instead of pixel by pixel.
    struct Run {
      int X, Y, N;
      uint8_t Value;
    };
    std::vector<Run> Runs;
    // The same with the runs that touch in a row made one: for an outline
    // and a fill of one colour (a grip's).
    std::vector<Run> Rows;
  };
  static constexpr int kStampPad = 4;
  static constexpr int kStampLimit = 64;  // larger ellipses are drawn by the painter
  static constexpr size_t kStamps = 16;
  std::vector<EllipseStamp> Stamps;
  size_t StampNext = 0;

  const EllipseStamp& Stamp(int W, int H, bool Outline, bool Fill)
  {
    for (const EllipseStamp& s : Stamps)
      if (s.W == W && s.H == H && s.Outline == Outline && s.Fill == Fill)
        return s;
    EllipseStamp s;
    s.W = W;
    s.H = H;
    s.Outline = Outline;
    s.Fill = Fill;
    const int mw = W + 2 * kStampPad, mh = H + 2 * kStampPad;
    constexpr QRgb fillMark = 0xFF0000FFu, outlineMark = 0xFF00FF00u;
    QImage m(mw, mh, QImage::Format_RGB32);
    m.fill(0);
    {
      QPainter p(&m);
      p.setRenderHint(QPainter::Antialiasing, false);
      QPen pen(QColor::fromRgb(outlineMark), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      p.setPen(Outline ? pen : QPen(Qt::NoPen));
      p.setBrush(Fill ? QBrush(QColor::fromRgb(fillMark)) : QBrush(Qt::NoBrush));
      if (Outline)
        p.drawEllipse(QRect(kStampPad, kStampPad, W - 1, H - 1));
      else
        p.drawEllipse(QRect(kStampPad, kStampPad, W, H));
    }
    // W + 2 kStampPad wide, from (-kStampPad, -kStampPad).
    std::vector<uint8_t> mask(size_t(mw) * size_t(mh), 0);
    for (int y = 0; y < mh; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(m.constScanLine(y));
      for (int x = 0; x < mw; ++x) {
        const uint8_t v = line[x] == outlineMark ? 2 : line[x] == fillMark ? 1 : 0;
        mask[size_t(y) * size_t(mw) + size_t(x)] = v;
        if (v != 0)
          s.Used |= QRect(x - kStampPad, y - kStampPad, 1, 1);
        // A pixel on the mask's edge may have been cut off: the painter draws that one.
        if (v != 0 && (x == 0 || y == 0 || x == mw - 1 || y == mh - 1))
          s.Whole = false;
      }
    }
    for (int y = s.Used.top(); y <= s.Used.bottom(); ++y) {
      const uint8_t* row = mask.data() + size_t(y + kStampPad) * size_t(mw) + kStampPad;
      for (int x = s.Used.left(); x <= s.Used.right();) {
        const uint8_t v = row[x];
        int end = x + 1;
        while (end <= s.Used.right() && row[end] == v)
          ++end;
        if (v != 0)
          s.Runs.push_back({x, y, end - x, v});
        x = end;
      }
    }
    for (const EllipseStamp::Run& r : s.Runs) {
      if (!s.Rows.empty() && s.Rows.back().Y == r.Y && s.Rows.back().X + s.Rows.back().N == r.X)
        s.Rows.back().N += r.N;
      else
        s.Rows.push_back(r);
    }
    if (Stamps.size() < kStamps) {
      Stamps.push_back(std::move(s));
      return Stamps.back();
    }
    EllipseStamp& slot = Stamps[StampNext];
    StampNext = (StampNext + 1) % kStamps;
    slot = std::move(s);
    return slot;
  }

  // The world transform as the painter's, and whether it is the identity:
  // points going into a path are mapped by it (see SetWorldTransform).
  QTransform Map;
  bool Identity = true;
  // Whether the painter was handed out (NativePainter): whoever took it may
  // have changed its mix, transform or hints behind the canvas's back.
  bool HandedOut = false;
  // PlainPainting of the painter under the raster operation Rop the canvas
  // set on it: the canvas's own identity transform and a copying mix answer
  // without asking the painter (grip markers ask at every box), unless the
  // painter was handed out.
  bool Plain(TRop2 Rop) const;
  QPointF Mapped(int32_t X, int32_t Y) const { return Identity ? QPointF(X, Y) : Map.map(QPointF(X, Y)); }

  // An emptied path that keeps the storage (its data and element list) of
  // the last path stroked, filled or made a region of: a path each figure
  // builds and uses up would otherwise allocate and free both every time.
  // A path taking its first element takes it over. Emptied, it is what a new
  // path is once it holds anything: the one starting move to (0, 0), the
  // odd-even rule, nothing else.
  QPainterPath Room;
  // The ellipse an open path takes last (Ellipse): a path of an ellipse
  // made by addEllipse, kept so that the next one only moves its points.
  QPainterPath EllipsePath;
  // What the open path holds back (fPathHeld), taken into an empty path
  // without a transform: the ellipse Ellipse took (its box), or the cubic
  // pieces PolyBezier took (their points). An arc's or circle's path is
  // stroked straight into the image from its elements, and a circle's
  // region owed as the box (see HeldEllipse): built, the path would only
  // be read back.
  enum class THeld : uint8_t { Ellipse, Pieces } Held = THeld::Ellipse;
  QRectF HeldBox;
  std::vector<TPoint> HeldPoints;
  std::vector<QPainterPath::Element> HeldElements;
  // The elements of the held path, as the path built holds them, and their
  // bounds.
  const QPainterPath::Element* HeldPath(int& N, canvas_curve::TBounds& Bounds);
  // Whether the canvas is a painter canvas and no derived one (-1: not
  // asked yet): only then is a path held back.
  int8_t OwnCanvas = -1;
  bool Holds(const TPainterCanvas& Canvas)
  {
    if (OwnCanvas < 0)
      OwnCanvas = typeid(Canvas) == typeid(TPainterCanvas) ? 1 : 0;
    return OwnCanvas == 1 && Identity;
  }

  // Path, about to take its first element, takes over the kept storage.
  void TakeRoom(QPainterPath& Path)
  {
    if (Path.elementCount() == 0 && Room.elementCount() != 0)
      Path.swap(Room);
  }

  // Path is used up: its storage is kept for the next, when none is kept.
  void KeepRoom(QPainterPath& Path)
  {
    if (Path.elementCount() == 0 || Room.elementCount() != 0)
      return;
    Path.clear();
    Path.setFillRule(Qt::OddEvenFill);
    Room.swap(Path);
  }

  const QPoint* Points(const TPoint* P, size_t Count)
  {
    if (Buffer.size() < Count)
      Buffer.resize(Count);
    for (size_t i = 0; i < Count; ++i)
      Buffer[i] = QPoint(Bounded(P[i].X), Bounded(P[i].Y));
    return Buffer.data();
  }
};

namespace {

// The pixel patterns of one-pixel styled pens (on, off, on, off ...).
constexpr int kPixDash[] = {18, 6};
constexpr int kPixDot[] = {3, 3};
constexpr int kPixDashDot[] = {9, 6, 3, 6};
constexpr int kPixDashDotDot[] = {9, 3, 3, 3, 3, 3};

// The pen raster operation on one 32-bit pixel (alpha kept opaque).
inline uint32_t Mix(TRop2 Rop, uint32_t S, uint32_t D)
{
  uint32_t r;
  switch (Rop) {
  case R2_BLACK: r = 0; break;
  case R2_NOTMERGEPEN: r = ~(S | D); break;
  case R2_MASKNOTPEN: r = ~S & D; break;
  case R2_NOTCOPYPEN: r = ~S; break;
  case R2_MASKPENNOT: r = S & ~D; break;
  case R2_NOT: r = ~D; break;
  case R2_XORPEN: r = S ^ D; break;
  case R2_NOTMASKPEN: r = ~(S & D); break;
  case R2_MASKPEN: r = S & D; break;
  case R2_NOTXORPEN: r = ~(S ^ D); break;
  case R2_NOP: r = D; break;
  case R2_MERGENOTPEN: r = ~S | D; break;
  case R2_MERGEPEN: r = S | D; break;
  case R2_MERGEPENNOT: r = S | ~D; break;
  case R2_WHITE: r = 0xFFFFFF; break;
  default: r = S; break;
  }
  return r | 0xFF000000u;
}

// The part of A inside B, as QRect's operator& gives it for rectangles of a
// positive size (null when they do not meet), without a call into Qt: grip
// markers ask it for every box.
inline QRect Meet(const QRect& A, const QRect& B)
{
  if (A.isNull() || B.isNull())
    return QRect();
  const int l = std::max(A.left(), B.left()), t = std::max(A.top(), B.top());
  const int r = std::min(A.right(), B.right()), b = std::min(A.bottom(), B.bottom());
  return l <= r && t <= b ? QRect(QPoint(l, t), QPoint(r, b)) : QRect();
}

// The part of a 32-bit image that may be written straight into: the image
// cut by a clip of at most one rectangle. False under any other clip.
bool DirectArea(const QImage& Image, bool HasClip, const TRegion& Clip, QRect& Area)
{
  Area = QRect(0, 0, Image.width(), Image.height());
  if (!HasClip)
    return true;
  const QRegion& clip = Clip.ToQRegion();
  if (clip.rectCount() > 1)
    return false;
  Area = Meet(Area, clip.boundingRect());
  return true;
}

}  // namespace

bool TPainterCanvas::Impl::KeptDirectArea(bool HasClip, const TRegion& Clip, QRect& Out)
{
  // Only a clip of several rectangles says no, whatever the image.
  if (AreaKnown && !AreaDirect)
    return false;
  const qint64 image = Image->cacheKey();
  if (!AreaKnown || AreaImage != image) {
    AreaDirect = DirectArea(*Image, HasClip, Clip, Area);
    AreaImage = image;
    AreaPixels = PixelsOf(*Image);
    AreaKnown = true;
  }
  Out = Area;
  return AreaDirect;
}

bool TPainterCanvas::Impl::GlyphArea(bool HasClip, const TRegion& Clip, QRect& Out, int64_t& Dx, int64_t& Dy)
{
  if (!GlyphsDirect || HandedOut)
    return false;
  Dx = Dy = 0;
  if (!Identity) {
    if (Map.type() != QTransform::TxTranslate)
      return false;
    const qreal dx = Map.dx(), dy = Map.dy();
    if (!(std::abs(dx) < 1e9 && std::abs(dy) < 1e9) || dx != std::floor(dx) || dy != std::floor(dy))
      return false;
    Dx = static_cast<int64_t>(dx);
    Dy = static_cast<int64_t>(dy);
  }
  return KeptDirectArea(HasClip, Clip, Out);
}

bool TPainterCanvas::Impl::AxisDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, QPoint A, QPoint B)
{
  QRect inside;
  if (!Direct || Dash != nullptr || !KeptDirectArea(HasClip, Clip, inside))
    return false;
  // Step i of the line lies i pixels from A: the steps inside the area are
  // one run, those of the line's n steps (0 to n - 1) between the area's
  // edges.
  const bool across = A.x() == B.x();
  const int64_t fixed = across ? A.x() : A.y(), from = across ? A.y() : A.x(), to = across ? B.y() : B.x();
  const int64_t lo = across ? inside.top() : inside.left(), hi = across ? inside.bottom() : inside.right();
  if (inside.isEmpty() || fixed < (across ? inside.left() : inside.top()) ||
      fixed > (across ? inside.right() : inside.bottom()))
    return true;
  const int64_t step = to < from ? -1 : 1, n = (to - from) * step;
  const int64_t i0 = std::max<int64_t>(0, step > 0 ? lo - from : from - hi);
  const int64_t i1 = std::min<int64_t>(n - 1, step > 0 ? hi - from : from - lo);
  if (i0 > i1)
    return true;
  const TImagePixels& pixel = AreaPixels;
  const uint32_t pen = PenRgb;
  const int64_t first = from + step * (step > 0 ? i0 : i1), count = i1 - i0 + 1;
  if (across) {
    // Down the picture a row at a time (a grid's vertical lines run its
    // whole height): the copy mix's loop only stores.
    unsigned char* at = reinterpret_cast<unsigned char*>(&pixel(fixed, first));
    const ptrdiff_t stride = pixel.Stride;
    if (Rop == R2_COPYPEN) {
      const uint32_t value = pen | 0xFF000000u;
      for (int64_t k = 0; k < count; ++k, at += stride)
        *reinterpret_cast<uint32_t*>(at) = value;
    } else {
      for (int64_t k = 0; k < count; ++k, at += stride) {
        uint32_t& px = *reinterpret_cast<uint32_t*>(at);
        px = Mix(Rop, pen, px);
      }
    }
  } else {
    uint32_t* row = &pixel(first, fixed);
    if (Rop == R2_COPYPEN)
      std::fill_n(row, count, pen | 0xFF000000u);
    else
      for (int64_t k = 0; k < count; ++k)
        row[k] = Mix(Rop, pen, row[k]);
  }
  return true;
}

// A one-pixel line from A up to but not including B, in device pixels: the
// pixel nearest the line at every step of the major axis (ties away from A).
// Only the steps that can reach the visible box are walked, so a line far
// outside the surface costs nothing.
void TPainterCanvas::ThinLine(QPoint A, QPoint B, const QRect& Visible)
{
  const int64_t dx = int64_t(B.x()) - A.x(), dy = int64_t(B.y()) - A.y();
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t n = std::max(adx, ady);
  if (n == 0)
    return;
  // Along an axis no step needs the clip and walk below: the steps inside are one run.
  if ((adx == 0 || ady == 0) && d->AxisDirect(fRop2, fHasClip, fClip, A, B))
    return;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Parametric clip of the segment against the visible box (grown by a pixel).
  double t0 = 0, t1 = 1;
  const double box[4] = {double(Visible.left()) - 1, double(Visible.right()) + 1, double(Visible.top()) - 1,
                         double(Visible.bottom()) + 1};
  auto clip = [&](double p, double q) {
    if (p == 0)
      return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1)
        return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0)
        return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-double(dx), A.x() - box[0]) || !clip(double(dx), box[1] - A.x()) || !clip(-double(dy), A.y() - box[2]) ||
      !clip(double(dy), box[3] - A.y()))
    return;
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * n)) - 1);
  const int64_t last = std::min<int64_t>(n - 1, static_cast<int64_t>(std::ceil(t1 * n)) + 1);
  // Step i lies (2 i d + n) / 2n pixels along an axis of delta d (rounded
  // down): i and the deltas reach 2^32 on a line across the whole coordinate
  // range, so the first step is found in 128 bits (in 64 when the line is
  // shorter than 2^30 steps); from there the remainder grows by 2d per step
  // and, d being at most n, passes 2n at most once.
  struct TAxisWalk {
    int64_t Q, R, Twice;
  };
  const int64_t twoN = 2 * n;
  auto startAt = [&](int64_t D) {
    if (n < (int64_t(1) << 30)) {
      const int64_t num = 2 * first * D + n;
      return TAxisWalk{num / twoN, num % twoN, 2 * D};
    }
    const __int128 num = __int128{2 * first} * D + n;
    return TAxisWalk{static_cast<int64_t>(num / twoN), static_cast<int64_t>(num % twoN), 2 * D};
  };
  auto advance = [twoN](TAxisWalk& W) {
    W.R += W.Twice;
    if (W.R >= twoN) {
      W.R -= twoN;
      ++W.Q;
    }
  };
  TAxisWalk wx = startAt(adx), wy = startAt(ady);
  // A styled pen's pattern runs on from the chain's last line: step i is
  // step DashPhase + i of it.
  std::optional<canvas_dash::TCursor> on;
  if (d->Dash != nullptr) {
    on.emplace(d->Dash, d->DashCount, d->DashTotal, d->DashPhase + first);
    d->DashPhase = (d->DashPhase + n) % d->DashTotal;
  }
  QRect inside;
  if (d->Direct && d->KeptDirectArea(fHasClip, fClip, inside)) {
    // A line inside a rectangle: straight into the image's pixels (a styled
    // one where its pattern is on).
    if (inside.isEmpty())
      return;
    const TImagePixels& pixel = d->AreaPixels;
    const int64_t left = inside.left(), right = inside.right(), top = inside.top(), bottom = inside.bottom();
    const uint32_t pen = d->PenRgb;
    const TRop2 rop = fRop2;
    const int64_t ax = A.x(), ay = A.y();
    auto put = [&](int64_t X, int64_t Y) {
      uint32_t& px = pixel(X, Y);
      px = rop == R2_COPYPEN ? pen | 0xFF000000u : Mix(rop, pen, px);
    };
    // Two walks, so that a solid line asks nothing of a pattern per step.
    if (!on) {
      for (int64_t i = first; i <= last; ++i, advance(wx), advance(wy)) {
        const int64_t x = ax + sx * wx.Q, y = ay + sy * wy.Q;
        if (x >= left && x <= right && y >= top && y <= bottom)
          put(x, y);
      }
      return;
    }
    for (int64_t i = first; i <= last; ++i, advance(wx), advance(wy), on->Next()) {
      const int64_t x = ax + sx * wx.Q, y = ay + sy * wy.Q;
      if (on->On() && x >= left && x <= right && y >= top && y <= bottom)
        put(x, y);
    }
    return;
  }
  d->Pixels.clear();
  for (int64_t i = first; i <= last; ++i, advance(wx), advance(wy)) {
    const bool set = !on || on->On();
    if (on)
      on->Next();
    if (set)
      d->Pixels.emplace_back(static_cast<int>(A.x() + sx * wx.Q), static_cast<int>(A.y() + sy * wy.Q));
  }
  if (d->Pixels.empty())
    return;
  if (d->Direct) {
    PutPixels();
    return;
  }
  SyncPen();
  d->Painter.setPen(d->PointPen);
  d->Painter.drawPoints(d->Pixels.data(), static_cast<int>(d->Pixels.size()));
  d->Painter.setPen(d->Pen);
}

// One-pixel lines on a 32-bit image are written straight into its pixels:
// the painter would spend far longer per point, and a trace must cost no more
// than its own pixels. Lines under no clip or one rectangle are set by
// ThinLine itself; this is the way under a clip of several rectangles.
void TPainterCanvas::PutPixels()
{
  QImage& img = *d->Image;
  const TImagePixels pixel = PixelsOf(img);
  const int w = img.width(), h = img.height();
  const QRegion* clip = fHasClip ? &fClip.ToQRegion() : nullptr;
  const bool clipIsRect = clip != nullptr && clip->rectCount() <= 1;
  const QRect clipRect = clip != nullptr ? clip->boundingRect() : QRect(0, 0, w, h);
  const uint32_t pen = d->PenRgb;
  const TRop2 rop = fRop2;
  for (const QPoint& p : d->Pixels) {
    const int x = p.x(), y = p.y();
    if (x < 0 || y < 0 || x >= w || y >= h)
      continue;
    if (clip != nullptr && (clipIsRect ? !clipRect.contains(x, y) : !clip->contains(p)))
      continue;
    uint32_t& px = pixel(x, y);
    px = Mix(rop, pen, px);
  }
}

namespace {
// Fills Box, cut by Area, with an opaque colour: what the painter's fill of
// it in its default mix leaves on a 32-bit image.
void FillDirect(const TImagePixels& pixel, const QRect& Box, const QRect& Area, QRgb Color)
{
  const QRect r = Meet(Box, Area);
  if (r.isEmpty())
    return;
  canvas_grip::FillRows(&pixel(r.left(), r.top()), pixel.Stride, r.width(), r.height(), uint32_t(Color));
}
}  // namespace

QRect TPainterCanvas::VisibleBox() const
{
  QRect box(0, 0, Width(), Height());
  if (fHasClip)
    box &= fClip.ToQRegion().boundingRect();
  return box;
}

// One-pixel lines run in device pixels: the end points go through the world
// transform and the pixels are set without it.
void TPainterCanvas::ThinLines(const TPoint* Points, size_t Count)
{
  const bool identity = d->Identity;
  const QTransform& t = d->Map;
  // False for a point the transform does not map to a number: the lines on
  // either side of it are not drawn.
  auto device = [&](const TPoint& P, QPoint& Out) {
    if (identity) {
      Out = QPoint(P.X, P.Y);
      return true;
    }
    const QPointF m = t.map(QPointF(P.X, P.Y));
    int x = 0, y = 0;
    if (!BoundedDevice(m.x(), x) || !BoundedDevice(m.y(), y))
      return false;
    Out = QPoint(x, y);
    return true;
  };
  if (!identity)
    d->Painter.resetTransform();
  const QRect visible = VisibleBox();
  QPoint a;
  bool aOk = device(Points[0], a);
  for (size_t i = 1; i < Count; ++i) {
    QPoint b;
    const bool bOk = device(Points[i], b);
    if (aOk && bOk)
      ThinLine(a, b, visible);
    a = b;
    aOk = bOk;
  }
  if (!identity)
    d->Painter.setWorldTransform(t);
}

namespace {
bool IsDirectFormat(const QImage* Image)
{
  if (Image == nullptr || Image->isNull())
    return false;
  // An image of another pixel ratio is painted through the painter's scaling.
  if (Image->devicePixelRatio() != 1.0)
    return false;
  const QImage::Format f = Image->format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The painter draws in its default mix, without a transform or antialiasing:
// a shape's pixels then depend only on its whole-pixel box.
bool PlainPainting(const QPainter& Painter)
{
  return Painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         Painter.worldTransform().type() == QTransform::TxNone && !Painter.viewTransformEnabled() &&
         !Painter.testRenderHint(QPainter::Antialiasing);
}
}  // namespace

bool TPainterCanvas::Impl::Plain(TRop2 Rop) const
{
  // The canvas puts its mix and transform on the painter whenever it sets
  // them, restores whatever it changes for a moment, and never turns on a
  // view transform or antialiasing.
  if (!HandedOut && Identity && CompositionOf(Rop) == QPainter::CompositionMode_SourceOver)
    return true;
  return PlainPainting(Painter);
}

TPainterCanvas::TPainterCanvas(QImage* Image) : d(std::make_unique<Impl>())
{
  d->Image = Image;
  d->Device = Image;
  fRaster = true;
  d->Direct = IsDirectFormat(Image);
  d->GlyphsDirect = d->Direct && Image->format() != QImage::Format_ARGB32;
  d->Painter.begin(Image);
  d->Painter.setRenderHint(QPainter::Antialiasing, false);
  ApplyPen(fPen);
  ApplyBrush(fBrush);
}

TPainterCanvas::TPainterCanvas(QPaintDevice* Device) : d(std::make_unique<Impl>())
{
  d->Device = Device;
  fRaster = Device != nullptr && Device->devType() == QInternal::Image;
  if (fRaster) {
    d->Image = static_cast<QImage*>(Device);
    d->Direct = IsDirectFormat(d->Image);
    d->GlyphsDirect = d->Direct && d->Image->format() != QImage::Format_ARGB32;
  }
  if (Device != nullptr)
    d->Painter.begin(Device);
  d->Painter.setRenderHint(QPainter::Antialiasing, false);
  ApplyPen(fPen);
  ApplyBrush(fBrush);
}

TPainterCanvas::~TPainterCanvas()
{
  NoteDrawing(this);
  if (d->Painter.isActive())
    d->Painter.end();
}

// --- pen, brush, raster operation ----------------------------------------------

namespace {

// A value read alone, never joined with its neighbours into one wider load.
template <class T>
T ReadAlone(const T& Value)
{
  return *static_cast<const volatile T*>(&Value);
}

}  // namespace

void TPainterCanvas::SetPen(const TCanvasPen& Pen)
{
  // Taken a field at a time: callers build the pen on their stack a field at
  // a time, and a load over two of those stores cannot be served from them;
  // it waits until every store before it has reached the cache (the paint's
  // writes to figures far apart in memory among them).
  const TColor color = ReadAlone(Pen.Color);
  const int32_t width = ReadAlone(Pen.Width);
  const TPenStyle style = ReadAlone(Pen.Style);
  const bool geometric = ReadAlone(Pen.Geometric);
  if (color == fPen.Color && width == fPen.Width && style == fPen.Style && geometric == fPen.Geometric) {
    // The pen in force: what ApplyPen takes from it and the mix stands (it
    // is made anew whenever either changes); only putting it on the painter
    // is owed again, as after any pen set.
    d->PenDirty = true;
    return;
  }
  fPen.Color = color;
  fPen.Width = width;
  fPen.Style = style;
  fPen.Geometric = geometric;
  ApplyPen(fPen);
}

void TPainterCanvas::ApplyPen(const TCanvasPen& Pen)
{
  if (&Pen != &fPen)
    fPen = Pen;
  TColor color = ColorToRGB(Pen.Color);
  if (fRop2 == R2_BLACK)
    color = clBlack;
  else if (fRop2 == R2_WHITE)
    color = clWhite;
  d->PenColor = color;
  d->PenRgb = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
  d->ThinPen = Pen.Style != psClear && !Pen.Geometric && Pen.Width <= 1;
  d->Dash = nullptr;
  auto useDash = [&](const int* dash, int count) {
    d->Dash = dash;
    d->DashCount = count;
    d->DashTotal = 0;
    for (int k = 0; k < count; ++k)
      d->DashTotal += dash[k];
  };
  if (d->ThinPen) {
    if (Pen.Style == psDash)
      useDash(kPixDash, 2);
    else if (Pen.Style == psDot)
      useDash(kPixDot, 2);
    else if (Pen.Style == psDashDot)
      useDash(kPixDashDot, 4);
    else if (Pen.Style == psDashDotDot)
      useDash(kPixDashDotDot, 6);
  }
  // The painter's pen is built when something is painted with it: one-pixel
  // lines on an image never need it, and pens change far more often than
  // they are used.
  d->PenDirty = true;
}

void TPainterCanvas::SyncPen()
{
  if (!d->PenDirty)
    return;
  d->PenDirty = false;
  const TColor color = d->PenColor;
  const bool same = d->PenBuilt && d->PenKey == fPen && d->PenKeyColor == color;
  if (same && d->PenOnPainter)
    return;
  if (!same) {
    d->PenBuilt = true;
    d->PenKey = fPen;
    d->PenKeyColor = color;
    if (!d->TakeBuiltPen(fPen, color)) {
      d->PointPen = QPen(ToQColor(color), 0, Qt::SolidLine, Qt::SquareCap);
      const TCanvasPen& Pen = fPen;
      if (Pen.Style == psClear) {
        d->Pen = QPen(Qt::NoPen);
      } else {
        QPen p(ToQColor(color));
        const int width = std::max(Pen.Width, 1);
        const bool dashed = Pen.Style >= psDash && Pen.Style <= psDashDotDot;
        if (!Pen.Geometric && width <= 1) {
          // Exact one-pixel outlines of shapes and curves.
          p.setWidth(0);
          p.setCapStyle(Qt::FlatCap);
          p.setJoinStyle(Qt::MiterJoin);
          if (Pen.Style == psDash)
            p.setDashPattern(kCosmeticDash);
          else if (Pen.Style == psDot)
            p.setDashPattern(kCosmeticDot);
          else if (Pen.Style == psDashDot)
            p.setDashPattern(kCosmeticDashDot);
          else if (Pen.Style == psDashDotDot)
            p.setDashPattern(kCosmeticDashDotDot);
        } else {
          p.setWidth(width);
          if (Pen.Geometric) {
            // Square caps would close the gaps between dashes, so dashes are flat.
            p.setCapStyle(dashed ? Qt::FlatCap : Qt::SquareCap);
            p.setJoinStyle(Qt::BevelJoin);
          } else {
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
          }
          if (Pen.Style == psDash)
            p.setDashPattern(kGeometricDash);
          else if (Pen.Style == psDot)
            p.setDashPattern(kGeometricDot);
          else if (Pen.Style == psDashDot)
            p.setDashPattern(kGeometricDashDot);
          else if (Pen.Style == psDashDotDot)
            p.setDashPattern(kGeometricDashDotDot);
        }
        d->Pen = p;
      }
      d->KeepBuiltPen(fPen, color);
    }
  }
  d->Painter.setPen(d->Pen);
  d->PenOnPainter = true;
  d->BoxFill = -1;
  d->StampPenNow.Known = false;
}

void TPainterCanvas::SetBrush(const TCanvasBrush& Brush)
{
  ApplyBrush(Brush);
}

void TPainterCanvas::ApplyBrush(const TCanvasBrush& Brush)
{
  fBrush = Brush;
  d->BrushDirty = true;
  if (!Brush.Pattern.isNull())
    d->ForgetKept();
}

void TPainterCanvas::SyncBrush()
{
  if (!d->BrushDirty)
    return;
  d->BrushDirty = false;
  const TCanvasBrush& Brush = fBrush;
  TColor color = ColorToRGB(Brush.Color);
  if (fRop2 == R2_BLACK)
    color = clBlack;
  else if (fRop2 == R2_WHITE)
    color = clWhite;
  // Without a pattern the colour and style make the brush.
  const bool plain = Brush.Pattern.isNull();
  if (plain && d->BrushOnPainter && d->BrushKeyColor == color && d->BrushKeyStyle == Brush.Style)
    return;
  d->BrushOnPainter = plain;
  d->BrushKeyColor = color;
  d->BrushKeyStyle = Brush.Style;
  if (!plain)
    d->Brush = QBrush(Brush.Pattern);
  else if (Brush.Style == bsSolid)
    d->Brush = QBrush(ToQColor(color));
  else if (IsHatch(Brush))
    d->Brush = QBrush(ToQColor(color), HatchOf(Brush.Style));
  else
    d->Brush = QBrush(Qt::NoBrush);
  d->Painter.setBrush(d->Brush);
  d->BoxFill = -1;
  d->StampPenNow.Known = false;
}

void TPainterCanvas::SetRop2(TRop2 Rop)
{
  if (Rop < R2_BLACK || Rop > R2_WHITE)
    return;
  // Off a raster image only plain painting exists: every mix draws as copy.
  if (!fRaster && Rop != R2_NOP && Rop != R2_BLACK && Rop != R2_WHITE)
    Rop = R2_COPYPEN;
  // The mix in force is left as it stands: the painter holds its
  // composition (only a painter handed out may have changed it since), and
  // what is left out of painting follows from the mix and the transform.
  // Figures set their mix before every drawing, nearly always the one in
  // force. The black and white mixes go on as before: setting one makes the
  // pen and brush anew in its colour.
  if (Rop == fRop2 && !d->HandedOut && Rop != R2_BLACK && Rop != R2_WHITE)
    return;
  const bool recolour = (fRop2 == R2_BLACK || fRop2 == R2_WHITE || Rop == R2_BLACK || Rop == R2_WHITE);
  fRop2 = Rop;
  d->Nop = Rop == R2_NOP || d->Unmapped;
  d->Painter.setCompositionMode(CompositionOf(Rop));
  if (recolour) {
    ApplyPen(fPen);
    ApplyBrush(fBrush);
  }
}

void TPainterCanvas::SetPolyFillMode(TRegionFill Mode)
{
  fFillMode = Mode;
}

// --- lines and shapes ------------------------------------------------------------

namespace {
Qt::FillRule RuleOf(TRegionFill Mode)
{
  return Mode == rfWinding ? Qt::WindingFill : Qt::OddEvenFill;
}
}  // namespace

namespace {
// Adds the cubic pieces through Points (3 Pieces + 1 of them) to Path from a
// move to the first, each point mapped by At.
template <class TAt>
void AddPieces(QPainterPath& Path, const TPoint* Points, size_t Pieces, TAt&& At)
{
  Path.moveTo(At(Points[0]));
  for (size_t k = 0; k < Pieces; ++k) {
    const TPoint* p = Points + 3 * k;
    Path.cubicTo(At(p[1]), At(p[2]), At(p[3]));
  }
}

}  // namespace

void TPainterCanvas::MoveTo(int32_t X, int32_t Y)
{
  fPenPos = TPoint{X, Y};
  d->DashPhase = 0;
  if (fPathOpen) {
    SettlePath();
    d->TakeRoom(fPath);
    fPath.moveTo(d->Mapped(X, Y));
  }
}

void TPainterCanvas::LineTo(int32_t X, int32_t Y)
{
  NoteDrawing(this, fPathOpen);
  const TPoint from = fPenPos;
  fPenPos = TPoint{X, Y};
  if (fPathOpen) {
    SettlePath();
    const QPointF start = d->Mapped(from.X, from.Y);
    if (fPath.elementCount() == 0 || fPath.currentPosition() != start) {
      d->TakeRoom(fPath);
      fPath.moveTo(start);
    }
    fPath.lineTo(d->Mapped(X, Y));
    return;
  }
  if (d->Nop)
    return;
  if (d->ThinPen) {
    // A line along an axis without a transform (a grip's cross) needs
    // neither the visible box nor the line's walk.
    if (d->Identity && (from.X == X || from.Y == Y) &&
        d->AxisDirect(fRop2, fHasClip, fClip, QPoint(from.X, from.Y), QPoint(X, Y)))
      return;
    const TPoint ends[2] = {from, fPenPos};
    ThinLines(ends, 2);
    return;
  }
  SyncPen();
  d->Painter.drawLine(QPoint(from.X, from.Y), QPoint(X, Y));
}

void TPainterCanvas::Polyline(const TPoint* Points, size_t Count)
{
  NoteDrawing(this, fPathOpen);
  if (Points == nullptr || Count < 2)
    return;
  if (fPathOpen) {
    SettlePath();
    d->TakeRoom(fPath);
    fPath.moveTo(d->Mapped(Points[0].X, Points[0].Y));
    for (size_t i = 1; i < Count; ++i)
      fPath.lineTo(d->Mapped(Points[i].X, Points[i].Y));
    return;
  }
  if (d->Nop)
    return;
  if (d->ThinPen) {
    d->DashPhase = 0;
    ThinLines(Points, Count);
    return;
  }
  SyncPen();
  d->Painter.drawPolyline(d->Points(Points, Count), static_cast<int>(Count));
}

void TPainterCanvas::Polygon(const TPoint* Points, size_t Count)
{
  NoteDrawing(this, fPathOpen);
  if (Points == nullptr || Count < 2)
    return;
  if (fPathOpen) {
    SettlePath();
    d->TakeRoom(fPath);
    fPath.moveTo(d->Mapped(Points[0].X, Points[0].Y));
    for (size_t i = 1; i < Count; ++i)
      fPath.lineTo(d->Mapped(Points[i].X, Points[i].Y));
    fPath.closeSubpath();
    return;
  }
  if (d->Nop)
    return;
  SyncPen();
  SyncBrush();
  d->Painter.drawPolygon(d->Points(Points, Count), static_cast<int>(Count), RuleOf(fFillMode));
}

void TPainterCanvas::PolyBezier(const TPoint* Points, size_t Count)
{
  NoteDrawing(this, fPathOpen);
  if (Points == nullptr || Count < 4)
    return;
  const size_t pieces = (Count - 1) / 3;
  SettlePath();
  // Taken into an empty path without a transform, the pieces are held back
  // as their points until the path is read.
  if (fPathOpen && fPath.elementCount() == 0 && d->Holds(*this)) {
    d->HeldPoints.assign(Points, Points + 3 * pieces + 1);
    d->Held = Impl::THeld::Pieces;
    fPathHeld = true;
    return;
  }
  // Outside a path the curve is stroked through the painter's transform.
  QPainterPath local;
  QPainterPath* path = fPathOpen ? &fPath : &local;
  const bool mapped = fPathOpen;
  d->TakeRoom(*path);
  AddPieces(*path, Points, pieces,
            [&](const TPoint& P) { return mapped ? d->Mapped(P.X, P.Y) : QPointF(P.X, P.Y); });
  if (fPathOpen)
    return;
  if (!d->Nop) {
    SyncPen();
    d->Painter.strokePath(local, d->Pen);
  }
  d->KeepRoom(local);
}

void TPainterCanvas::PolyBezierTo(const TPoint* Points, size_t Count)
{
  NoteDrawing(this, fPathOpen);
  if (Points == nullptr || Count < 3)
    return;
  const size_t pieces = Count / 3;
  SettlePath();
  // Outside a path the curve is stroked through the painter's transform.
  QPainterPath local;
  QPainterPath* path = fPathOpen ? &fPath : &local;
  const bool mapped = fPathOpen;
  auto at = [&](const TPoint& P) { return mapped ? d->Mapped(P.X, P.Y) : QPointF(P.X, P.Y); };
  const QPointF start = at(fPenPos);
  if (path->elementCount() == 0 || path->currentPosition() != start) {
    d->TakeRoom(*path);
    path->moveTo(start);
  }
  for (size_t k = 0; k < pieces; ++k) {
    const TPoint* p = Points + 3 * k;
    path->cubicTo(at(p[0]), at(p[1]), at(p[2]));
  }
  fPenPos = Points[3 * pieces - 1];
  if (fPathOpen)
    return;
  if (!d->Nop) {
    SyncPen();
    d->Painter.strokePath(local, d->Pen);
  }
  d->KeepRoom(local);
}

void TPainterCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  NoteDrawing(this, fPathOpen);
  Normalise(X1, Y1, X2, Y2);
  // A box an outline in the fill's colour covers as a fill does (one
  // starting left of or above the surface loses its last corner pixel).
  const bool fillable = X1 >= 0 && Y1 >= 0 && X2 - X1 >= 2 && Y2 - Y1 >= 2;
  // Under what the last box was filled under, a box that may be filled is
  // filled at once (the checks below would answer as they did then).
  if (!fPathOpen && fillable && d->Box.Matches(fPen, fBrush, fRop2)) {
    QRect area;
    if (d->KeptDirectArea(fHasClip, fClip, area)) {
      FillDirect(d->AreaPixels, QRect(X1, Y1, X2 - X1, Y2 - Y1), area, d->BoxPixel);
      return;
    }
  }
  if (fPathOpen) {
    SettlePath();
    QPainterPath r;
    r.addRect(QRectF(X1, Y1, X2 - X1, Y2 - Y1));
    fPath.addPath(d->Map.map(r));
    return;
  }
  if (d->Nop || X2 <= X1 || Y2 <= Y1)
    return;
  SyncPen();
  SyncBrush();
  // On an image, a one-pixel outline in the colour of a solid fill (a grip)
  // covers the pixels a fill of the whole box covers: one fill, much cheaper
  // than outlining. (An outline starting left of or above the surface loses
  // its last corner pixel; such boxes keep the outline. A printer or a
  // picture keeps the outline: its pixels are finer than the box's units.)
  if (d->BoxFill < 0) {
    d->BoxFill = d->Pen.style() == Qt::SolidLine && d->Pen.widthF() == 0 && d->Brush.style() == Qt::SolidPattern &&
                 d->Pen.color() == d->Brush.color() && d->Brush.color().alpha() == 255;
    d->BoxRgb = d->Brush.color().rgb();
  }
  if (fRaster && fillable && d->BoxFill == 1 && d->Plain(fRop2)) {
    const QRect box(X1, Y1, X2 - X1, Y2 - Y1);
    QRect area;
    if (d->Direct && d->KeptDirectArea(fHasClip, fClip, area)) {
      FillDirect(d->AreaPixels, box, area, d->BoxRgb);
      if (!d->HandedOut) {
        d->Box.Keep(fPen, fBrush, fRop2);
        d->BoxPixel = d->BoxRgb;
      }
    } else {
      d->Painter.fillRect(box, d->Brush.color());
    }
    return;
  }
  // The outline runs on the pixels inside the box: right and bottom edges excluded.
  if (d->Pen.style() == Qt::NoPen)
    d->Painter.drawRect(QRect(X1, Y1, X2 - X1, Y2 - Y1));
  else
    d->Painter.drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
}

bool TPainterCanvas::GripPixels(TGripPixels& Out)
{
  Out.Clear();
  if (fPathOpen || d->Image == nullptr)
    return false;
  // A box Rectangle fills at once under the kept box's pen, brush and mix,
  // and a line along an axis LineTo sets through AxisDirect in the copy mix.
  const bool boxes = d->Box.Matches(fPen, fBrush, fRop2);
  const bool lines =
      !d->Nop && d->ThinPen && d->Identity && d->Direct && d->Dash == nullptr && fRop2 == R2_COPYPEN;
  const bool ovals = !d->Nop && d->Oval.Matches(fPen, fBrush, fRop2);
  QRect area;
  if (!(boxes || lines || ovals) || !d->KeptDirectArea(fHasClip, fClip, area))
    return false;
  Out.Pixels = d->AreaPixels;
  if (!area.isEmpty()) {
    Out.Left = area.left();
    Out.Top = area.top();
    Out.Right = area.right();
    Out.Bottom = area.bottom();
  }
  Out.Boxes = boxes;
  Out.BoxPixel = d->BoxPixel;
  Out.Lines = lines;
  Out.LinePixel = d->PenRgb | 0xFF000000u;
  // A small ellipse Ellipse stamps at once under the kept ellipse's pen,
  // brush and mix: the stamp of the size last stamped, when it holds every
  // pixel and its runs are few.
  if (ovals && d->StampW == d->StampH && d->StampW > 0) {
    const Impl::StampPen& sp = d->OvalPen;
    const Impl::EllipseStamp& s = d->Stamp(d->StampW, d->StampH, sp.Outline, sp.Fill);
    const bool oneColour = !(sp.Outline && sp.Fill) || sp.Colours[1] == sp.Colours[2];
    const std::vector<Impl::EllipseStamp::Run>& runs = oneColour ? s.Rows : s.Runs;
    if (s.Whole && !s.Used.isEmpty() && runs.size() <= TGripPixels::kOvalRuns) {
      Out.Ovals = true;
      Out.OvalSize = s.W;
      Out.OvalLeft = s.Used.left();
      Out.OvalTop = s.Used.top();
      Out.OvalRight = s.Used.right();
      Out.OvalBottom = s.Used.bottom();
      for (const Impl::EllipseStamp::Run& r : runs)
        Out.OvalRuns[Out.OvalRunCount++] = {int16_t(r.X), int16_t(r.Y), int16_t(r.N), r.Value};
      std::copy(std::begin(sp.Colours), std::end(sp.Colours), Out.OvalColours);
    }
  }
  if (!(Out.Boxes || Out.Lines || Out.Ovals)) {
    Out.Clear();
    return false;
  }
  NoteDrawing(this);
  return true;
}

bool TPainterCanvas::Impl::StampDirect(const StampPen& Sp, bool HasClip, const TRegion& Clip, int32_t X1,
                                       int32_t Y1, int W, int H)
{
  QRect area;
  if (!KeptDirectArea(HasClip, Clip, area))
    return false;
  const EllipseStamp& s = Stamp(W, H, Sp.Outline, Sp.Fill);
  if (!s.Whole)
    return false;
  if (s.Used.isEmpty())
    return true;
  const QRect used = s.Used.translated(X1, Y1);
  if (used.left() < area.left() || used.right() > area.right() || used.top() < area.top() ||
      used.bottom() > area.bottom())
    return false;
  const uint32_t* colours = Sp.Colours;
  const TImagePixels& pixel = AreaPixels;
  const bool oneColour = !(Sp.Outline && Sp.Fill) || colours[1] == colours[2];
  for (const EllipseStamp::Run& r : oneColour ? s.Rows : s.Runs)
    canvas_grip::SetRun(&pixel(int64_t(X1) + r.X, int64_t(Y1) + r.Y), r.N, colours[r.Value]);
  StampW = W;
  StampH = H;
  return true;
}

namespace {
// The elements of an ellipse's path: its start and four cubic pieces.
constexpr int kEllipseElements = 13;

// Moves the points of Path, an ellipse's path made by QPainterPath's
// addEllipse, to those addEllipse gives for Box: from the middle of the
// right side four quarter pieces, down first, each control point at the
// circle constant times the half side from its end, computed as the painter's
// path computes them so that every coordinate is the same to the bit.
// The elements themselves into At (kEllipseElements of them): the start,
// then each piece's two control points and end.
void EllipseElements(const QRectF& Box, QPainterPath::Element* At)
{
  constexpr double k = 0.5522847498;
  const double x = Box.x(), y = Box.y(), w = Box.width(), h = Box.height();
  const double w2 = w / 2, w2k = w2 * k, h2 = h / 2, h2k = h2 * k;
  const double at[kEllipseElements][2] = {
      {x + w, y + h2},       {x + w, y + h2 + h2k}, {x + w2 + w2k, y + h}, {x + w2, y + h}, {x + w2 - w2k, y + h},
      {x, y + h2 + h2k},     {x, y + h2},           {x, y + h2 - h2k},     {x + w2 - w2k, y}, {x + w2, y},
      {x + w2 + w2k, y},     {x + w, y + h2 - h2k}, {x + w, y + h2}};
  for (int i = 0; i < kEllipseElements; ++i)
    At[i] = QPainterPath::Element{at[i][0], at[i][1],
                                  i == 0           ? QPainterPath::MoveToElement
                                  : (i - 1) % 3 == 0 ? QPainterPath::CurveToElement
                                                     : QPainterPath::CurveToDataElement};
}

void PlaceEllipse(QPainterPath& Path, const QRectF& Box)
{
  QPainterPath::Element at[kEllipseElements];
  EllipseElements(Box, at);
  for (int i = 0; i < kEllipseElements; ++i)
    Path.setElementPositionAt(i, at[i].x, at[i].y);
}

// Adds the ellipse of Box (not empty) to Path as an open path takes it:
// Kept (empty or one ellipse's path) is given Box's points, mapped by Map
// unless it is null, and added.
void AddEllipse(QPainterPath& Path, QPainterPath& Kept, const QRectF& Box, const QTransform* Map)
{
  if (Kept.elementCount() == kEllipseElements) {
    PlaceEllipse(Kept, Box);
  } else {
    Kept = QPainterPath();
    Kept.addEllipse(Box);
  }
  Path.addPath(Map ? Map->map(Kept) : Kept);
}
}  // namespace

void TPainterCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  NoteDrawing(this, fPathOpen);
  Normalise(X1, Y1, X2, Y2);
  if (fPathOpen) {
    const QRectF box(X1, Y1, X2 - X1, Y2 - Y1);
    if (box.isNull())
      return;
    // Every ellipse's path holds the same elements but for their points
    // (all that addPath reads): the kept one is given this box's (as
    // addEllipse places them, proved bit for bit against it), without
    // building a path again. Taken into an empty path without a transform,
    // the ellipse is held back as its box until the path is read.
    SettlePath();
    if (fPath.elementCount() == 0 && d->Holds(*this)) {
      d->HeldBox = box;
      d->Held = Impl::THeld::Ellipse;
      fPathHeld = true;
      return;
    }
    AddEllipse(fPath, d->EllipsePath, box, d->Identity ? nullptr : &d->Map);
    return;
  }
  if (d->Nop || X2 <= X1 || Y2 <= Y1)
    return;
  // Under what the last small ellipse was stamped under, one that may be
  // stamped is stamped at once (the checks below would answer as they did
  // then).
  if (X2 - X1 <= Impl::kStampLimit && Y2 - Y1 <= Impl::kStampLimit && d->Oval.Matches(fPen, fBrush, fRop2) &&
      d->StampDirect(d->OvalPen, fHasClip, fClip, X1, Y1, X2 - X1, Y2 - Y1))
    return;
  SyncPen();
  SyncBrush();
  // An ellipse far larger than the surface: Qt flattens its whole outline,
  // which costs a second for a radius near the device limit. Where that
  // outline cannot touch the surface it is not drawn: an ellipse wholly
  // beside the surface paints nothing, one holding the whole surface paints
  // only its brush there.
  // An image's size is never negative: an ellipse of at most 1024 pixels
  // each way on one fails the test without asking the size.
  const double ex = double(X2) - X1, ey = double(Y2) - Y1;
  const bool sized = !fRaster || std::max(ex, ey) > 1024;
  const double w = sized ? Width() : 0, h = sized ? Height() : 0;
  if (sized && d->Identity && std::max(ex, ey) > 4 * (w + h) + 1024) {
    const double m = std::max(d->Pen.widthF(), 1.0) / 2 + 2;
    if (X2 + m < 0 || X1 - m > w || Y2 + m < 0 || Y1 - m > h)
      return;
    const double cx = (double(X1) + X2) / 2, cy = (double(Y1) + Y2) / 2;
    const double rx = ex / 2 - m, ry = ey / 2 - m;
    const auto inside = [&](double X, double Y) {
      const double u = (X - cx) / rx, v = (Y - cy) / ry;
      return u * u + v * v < 1;
    };
    if (rx > 0 && ry > 0 && inside(0, 0) && inside(w, 0) && inside(0, h) && inside(w, h)) {
      if (d->Brush.style() != Qt::NoBrush) {
        d->Painter.save();
        d->Painter.setPen(Qt::NoPen);
        d->Painter.drawRect(QRect(0, 0, Width(), Height()));
        d->Painter.restore();
      }
      return;
    }
  }
  // A small ellipse (a grip marker) with a one-pixel solid outline or none
  // and a solid fill or none, in opaque colours, on a 32-bit image with no
  // transform: its mask is copied into the pixels when every pixel it sets
  // lies inside the image and a rectangle clip. False when the painter must
  // draw it.
  auto stamp = [&]() -> bool {
    const int64_t w = int64_t(X2) - X1, h = int64_t(Y2) - Y1;
    if (w > Impl::kStampLimit || h > Impl::kStampLimit)
      return false;
    Impl::StampPen& sp = d->StampPenNow;
    if (!sp.Known) {
      const QPen& pen = d->Pen;
      const QBrush& brush = d->Brush;
      sp.Known = true;
      sp.Outline = pen.style() != Qt::NoPen;
      sp.Fill = brush.style() != Qt::NoBrush;
      sp.Usable = !(sp.Outline && (pen.style() != Qt::SolidLine || pen.widthF() != 0 ||
                                   pen.color().alpha() != 255 || pen.brush().style() != Qt::SolidPattern)) &&
                  !(sp.Fill && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255));
      sp.Colours[0] = 0;
      sp.Colours[1] = brush.color().rgb();
      sp.Colours[2] = pen.color().rgb();
    }
    if (!sp.Usable || !d->Plain(fRop2) || !d->StampDirect(sp, fHasClip, fClip, X1, Y1, int(w), int(h)))
      return false;
    if (!d->HandedOut) {
      d->Oval.Keep(fPen, fBrush, fRop2);
      d->OvalPen = sp;
    }
    return true;
  };
  if (d->Direct && stamp())
    return;
  if (d->Pen.style() == Qt::NoPen)
    d->Painter.drawEllipse(QRect(X1, Y1, X2 - X1, Y2 - Y1));
  else
    d->Painter.drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
}

void TPainterCanvas::FillRect(const TRect& R)
{
  NoteDrawing(this);
  int32_t l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
  Normalise(l, t, r, b);
  SyncBrush();
  if (d->Unmapped || r <= l || b <= t || d->Brush.style() == Qt::NoBrush)
    return;
  // Rectangle and region fills copy the brush whatever the pen mix is.
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QRect rect(l, t, r - l, b - t);
  if (IsHatch(fBrush) && !fBkTransparent)
    d->Painter.fillRect(rect, ToQColor(fBkColor));
  d->Painter.fillRect(rect, d->Brush);
  d->Painter.restore();
}

void TPainterCanvas::FillRegion(const TRegion& Region)
{
  NoteDrawing(this);
  SyncBrush();
  if (Region.IsEmpty() || d->Brush.style() == Qt::NoBrush)
    return;
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->Painter.resetTransform();  // regions are in device pixels
  for (const QRect& r : Region.ToQRegion()) {
    if (IsHatch(fBrush) && !fBkTransparent)
      d->Painter.fillRect(r, ToQColor(fBkColor));
    d->Painter.fillRect(r, d->Brush);
  }
  d->Painter.restore();
}

void TPainterCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
  NoteDrawing(this);
  if (d->Unmapped)
    return;
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->Painter.fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
  d->Painter.restore();
}

// --- paths ---------------------------------------------------------------------------------------

void TPainterCanvas::BeginPath()
{
  DropHeldPath();
  fPath = QPainterPath();
  fPathOpen = true;
}

void TPainterCanvas::EndPath()
{
  fPathOpen = false;
}

void TPainterCanvas::CloseFigure()
{
  if (fPathOpen) {
    SettlePath();
    fPath.closeSubpath();
  }
}

void TPainterCanvas::AbortPath()
{
  fPathOpen = false;
  DropHeldPath();
  fPath = QPainterPath();
}

void TPainterCanvas::PutHeldPath()
{
  fPathHeld = false;
  if (d->Held == Impl::THeld::Ellipse) {
    AddEllipse(fPath, d->EllipsePath, d->HeldBox, nullptr);
    return;
  }
  d->TakeRoom(fPath);
  AddPieces(fPath, d->HeldPoints.data(), d->HeldPoints.size() / 3,
            [](const TPoint& P) { return QPointF(P.X, P.Y); });
}

void TPainterCanvas::DropHeldPath() { fPathHeld = false; }

const QPainterPath::Element* TPainterCanvas::Impl::HeldPath(int& N, canvas_curve::TBounds& Bounds)
{
  std::vector<QPainterPath::Element>& e = HeldElements;
  e.clear();
  if (Held == THeld::Ellipse) {
    e.resize(kEllipseElements);
    EllipseElements(HeldBox, e.data());
    // The box of whole pixels: its sides are elements' coordinates, and the
    // control points between them, a whole or half pixel plus less than
    // half the side, round to no further out.
    Bounds = {HeldBox.x(), HeldBox.y(), HeldBox.x() + HeldBox.width(), HeldBox.y() + HeldBox.height()};
  } else {
    // As the path takes them: a move to the first point, then each piece
    // but one whose points all lie where the path stands (cubicTo leaves
    // that out; whole pixels are equal only when they are the same).
    const TPoint* p = HeldPoints.data();
    e.push_back({double(p[0].X), double(p[0].Y), QPainterPath::MoveToElement});
    TPoint last = p[0];
    int32_t left = last.X, top = last.Y, right = last.X, bottom = last.Y;
    for (size_t k = 0; k + 3 < HeldPoints.size(); k += 3) {
      const TPoint &c1 = p[k + 1], &c2 = p[k + 2], &to = p[k + 3];
      if (c1 == last && c2 == last && to == last)
        continue;
      e.push_back({double(c1.X), double(c1.Y), QPainterPath::CurveToElement});
      e.push_back({double(c2.X), double(c2.Y), QPainterPath::CurveToDataElement});
      e.push_back({double(to.X), double(to.Y), QPainterPath::CurveToDataElement});
      left = std::min({left, c1.X, c2.X, to.X});
      top = std::min({top, c1.Y, c2.Y, to.Y});
      right = std::max({right, c1.X, c2.X, to.X});
      bottom = std::max({bottom, c1.Y, c2.Y, to.Y});
      last = to;
    }
    Bounds = {double(left), double(top), double(right), double(bottom)};
  }
  N = static_cast<int>(e.size());
  return e.data();
}

bool TPainterCanvas::HeldEllipse(QRectF& Box) const
{
  if (!fPathHeld || d->Held != Impl::THeld::Ellipse)
    return false;
  Box = d->HeldBox;
  return true;
}

QPainterPath TPainterCanvas::EllipseOutline(const QRectF& Box)
{
  thread_local QPainterPath kept;
  QPainterPath path;
  AddEllipse(path, kept, Box, nullptr);
  return path;
}

namespace {
// Paths hold device pixels, so they are painted without the world transform.
// Without one (the usual case) nothing need be saved: stroking and filling
// a path give the painter back its pen and brush.
struct DevicePainting {
  QPainter& P;
  bool Saved;
  explicit DevicePainting(QPainter& p)
      : P(p), Saved(p.viewTransformEnabled() || p.worldTransform().type() != QTransform::TxNone)
  {
    if (Saved) {
      P.save();
      P.resetTransform();
    }
  }
  ~DevicePainting()
  {
    if (Saved)
      P.restore();
  }
  DevicePainting(const DevicePainting&) = delete;
  DevicePainting& operator=(const DevicePainting&) = delete;
};
}  // namespace

namespace {
// Whether a coordinate of a path is a whole number (every finite double from
// 2^52 on is one), without a call into the maths library.
inline bool Whole(double V)
{
  return std::isfinite(V) && (std::fabs(V) >= 0x1p52 || V == static_cast<double>(static_cast<int64_t>(V)));
}

// Whether a point of a path lies on a whole device pixel.
inline bool WholePixel(double X, double Y)
{
  return Whole(X) && Whole(Y);
}

// The points of Path when it is one run of straight pieces between whole
// pixels, no piece of length 0 (Out emptied otherwise); a closed one ends
// at its first point.
void PolylineOf(const QPainterPath& Path, std::vector<QPointF>& Out)
{
  Out.clear();
  const int n = Path.elementCount();
  if (n < 2)
    return;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = Path.elementAt(i);
    if (e.type != (i == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement) || !WholePixel(e.x, e.y) ||
        (i > 0 && QPointF(e.x, e.y) == Out.back())) {
      Out.clear();
      return;
    }
    Out.emplace_back(e.x, e.y);
  }
}

// Whether a run of points ends where it starts.
inline bool ClosedRun(const std::vector<QPointF>& Run) { return Run.front() == Run.back(); }

// One straight segment from A to B (whole device pixels, apart) as the painter
// strokes it with a solid one-pixel pen with flat ends, without antialiasing,
// whichever way it runs (found by comparing with the painter's own pixels):
// along the major axis every pixel from the lower end up to but not
// including the higher; along the other a step of its delta over the major
// one in 16.16 fixed point, rounded toward zero, from the lower end, started
// half a step in when both coordinates grow together, the pixel being the
// position rounded down. Put(X, Y) sets one pixel.
template <class TPut>
void StraightSegment(QPointF A, QPointF B, TPut&& Put)
{
  int64_t ax = static_cast<int64_t>(A.x()), ay = static_cast<int64_t>(A.y());
  int64_t bx = static_cast<int64_t>(B.x()), by = static_cast<int64_t>(B.y());
  const bool across = std::abs(bx - ax) < std::abs(by - ay);  // the major axis is y
  if (across) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (bx < ax) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t step = (by - ay) * 65536 / (bx - ax);
  int64_t at = ay * 65536 + (step > 0 ? step / 2 : 0);
  for (int64_t i = ax; i < bx; ++i, at += step)
    across ? Put(at >> 16, i) : Put(i, at >> 16);
}

}  // namespace

bool TPainterCanvas::Impl::HandedPolyline(const TPoint* Points, size_t Count)
{
  Polyline.clear();
  for (size_t i = 0; i < Count; ++i) {
    const QPointF p = Mapped(Points[i].X, Points[i].Y);
    if (!Identity && !WholePixel(p.x(), p.y())) {
      Polyline.clear();
      return false;
    }
    // The path's LineTo drops a point equal to the one before it.
    if (i > 0 && p == Polyline.back())
      continue;
    Polyline.push_back(p);
  }
  if (Polyline.size() < 2) {
    Polyline.clear();
    return false;
  }
  return true;
}

bool TPainterCanvas::Impl::StrokeArea(TRop2 Rop, bool HasClip, const TRegion& Clip, bool Walked, QRect& Area)
{
  return Direct && (Rop == R2_COPYPEN || Rop == R2_BLACK || Rop == R2_WHITE) &&
         !Painter.testRenderHint(QPainter::Antialiasing) &&
         (!Walked || (Image->width() <= canvas_stroke::kMaxSide && Image->height() <= canvas_stroke::kMaxSide)) &&
         KeptDirectArea(HasClip, Clip, Area);
}

bool TPainterCanvas::Impl::StraightDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, QPointF A, QPointF B)
{
  // Straight into the image when both ends lie inside the area.
  QRect area;
  if (!StrokeArea(Rop, HasClip, Clip, false, area))
    return false;
  auto within = [&](const QPointF& P) {
    return P.x() >= area.left() && P.x() <= area.right() && P.y() >= area.top() && P.y() <= area.bottom();
  };
  if (!within(A) || !within(B))
    return false;
  const TImagePixels& pixel = AreaPixels;
  const uint32_t pen = PenRgb | 0xFF000000u;
  StraightSegment(A, B, [&](int64_t X, int64_t Y) { pixel(X, Y) = pen; });
  return true;
}

bool TPainterCanvas::Impl::RunDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const QPointF* Points, size_t Count)
{
  // As StraightDirect, but the points may lie anywhere (segments cut at the
  // image's edges as the painter cuts them), and pixels outside the clip are
  // left out. A segment's pixels stay within one pixel of its ends' box, so
  // a run at least a pixel inside the area needs no test per pixel. On a
  // larger image than the walk is taken on, the painter draws.
  QRect area;
  if (Count < 2 || !StrokeArea(Rop, HasClip, Clip, true, area) || area.isEmpty())
    return false;
  const QSize size = Image->size();
  double left = Points[0].x(), right = left, top = Points[0].y(), bottom = top;
  for (size_t i = 1; i < Count; ++i) {
    left = std::min(left, Points[i].x());
    right = std::max(right, Points[i].x());
    top = std::min(top, Points[i].y());
    bottom = std::max(bottom, Points[i].y());
  }
  const TImagePixels& pixel = AreaPixels;
  const uint32_t pen = PenRgb | 0xFF000000u;
  if (left > area.left() && top > area.top() && right < area.right() && bottom < area.bottom()) {
    // Inside the image, too: no segment is cut at its edges.
    canvas_stroke::Run<false>(Points, Count, size, [&](int64_t X, int64_t Y) { pixel(X, Y) = pen; });
  } else {
    const int64_t l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    canvas_stroke::Run(Points, Count, size, [&](int64_t X, int64_t Y) {
      if (X >= l && X <= r && Y >= t && Y <= b)
        pixel(X, Y) = pen;
    });
  }
  return true;
}

bool TPainterCanvas::Impl::CurveTarget(TRop2 Rop, bool HasClip, const TRegion& Clip, canvas_curve::TTarget& Target)
{
  QRect area;
  if (!StrokeArea(Rop, HasClip, Clip, true, area))
    return false;
  Target.Pixels = AreaPixels;
  Target.Width = Image->width();
  Target.Height = Image->height();
  Target.Area = area;
  Target.Pixel = PenRgb | 0xFF000000u;
  return true;
}

bool TPainterCanvas::Impl::CurveDirect(TRop2 Rop, bool HasClip, const TRegion& Clip, const QPainterPath& Path)
{
  canvas_curve::TTarget target;
  return CurveTarget(Rop, HasClip, Clip, target) && canvas_curve::Stroke(Path, target);
}

bool TPainterCanvas::Impl::HeldDirect(TRop2 Rop, bool HasClip, const TRegion& Clip)
{
  // A held path's elements are whole pixels or an ellipse's points about
  // them: finite and far within the stroke's limit, their bounds known. It
  // has a curved piece unless every piece was left out.
  int n = 0;
  canvas_curve::TBounds bounds;
  canvas_curve::TTarget target;
  if (Held != THeld::Ellipse) {
    // The pieces' elements, their pixels kept where they may be.
    const QPainterPath::Element* e = HeldPath(n, bounds);
    if (n < 2 || !CurveTarget(Rop, HasClip, Clip, target))
      return false;
    canvas_curve::StrokePiecesWithin(e, n, bounds, target);
    return true;
  }
  // The box of whole pixels the elements are placed from (Ellipse).
  if (!CurveTarget(Rop, HasClip, Clip, target))
    return false;
  const canvas_curve::TEllipseBox box{static_cast<int64_t>(HeldBox.x()), static_cast<int64_t>(HeldBox.y()),
                                      static_cast<int64_t>(HeldBox.width()), static_cast<int64_t>(HeldBox.height())};
  if (canvas_curve::StrokeKeptEllipse(box, target))
    return true;
  const QPainterPath::Element* e = HeldPath(n, bounds);
  canvas_curve::StrokeEllipseWithin(box, e, n, bounds, target);
  return true;
}

void TPainterCanvas::StrokeRun(const TPoint* Points, size_t Count)
{
  // The canvas is left as BeginPath, MoveTo, LineTo and EndPath leave it,
  // and a run the path made of them would be stroked as (a run of straight
  // segments between whole pixels under the plain one-pixel pen, see
  // StrokePath) is stroked so without the path; any other, and a closed run
  // the painter strokes, is stroked from the path they make.
  NoteDrawing(this);
  DropHeldPath();
  fPath = QPainterPath();
  fPenPos = Points[Count - 1];
  d->DashPhase = 0;
  if (!d->Nop && d->ThinPen && d->Dash == nullptr) {
    // A line of two points apart without a world transform is the run of
    // those two points (what HandedPolyline would read from them): set
    // straight in without the list.
    if (Count == 2 && d->Identity && (Points[0].X != Points[1].X || Points[0].Y != Points[1].Y)) {
      const QPointF line[2] = {QPointF(Points[0].X, Points[0].Y), QPointF(Points[1].X, Points[1].Y)};
      if (d->StrokeDirect(fRop2, fHasClip, fClip, line, 2))
        return;
    }
    if (d->HandedPolyline(Points, Count)) {
      if (d->StrokeDirect(fRop2, fHasClip, fClip, d->Polyline))
        return;
      if (!ClosedRun(d->Polyline)) {
        SyncPen();
        DevicePainting dp(d->Painter);
        d->Painter.drawPolyline(d->Polyline.data(), static_cast<int>(d->Polyline.size()));
        return;
      }
    }
  }
  fPathOpen = true;
  TPainterCanvas::MoveTo(Points[0].X, Points[0].Y);
  for (size_t i = 1; i < Count; ++i)
    TPainterCanvas::LineTo(Points[i].X, Points[i].Y);
  fPathOpen = false;
  TPainterCanvas::StrokePath();
}

void TPainterCanvas::StrokePath()
{
  NoteDrawing(this, fPathOpen);
  if (fPathOpen)
    return;
  // A path held back is set straight into the image from its elements
  // where the path built would be (below), without building it.
  if (fPathHeld) {
    if (!d->Nop && d->ThinPen && d->Dash == nullptr && d->HeldDirect(fRop2, fHasClip, fClip)) {
      DropHeldPath();
      return;
    }
    PutHeldPath();
  }
  QPainterPath path = std::move(fPath);
  fPath = QPainterPath();
  if (!d->Nop && !path.isEmpty()) {
    // A plain one-pixel pen (the painter's solid cosmetic pen with flat
    // ends) strokes a run of straight segments between whole pixels in
    // exactly the pixels of the same run drawn as a polyline, which the
    // painter draws without turning the path into its own form (an open
    // run; a closed one keeps its path there).
    if (d->ThinPen && d->Dash == nullptr)
      PolylineOf(path, d->Polyline);
    else
      d->Polyline.clear();
    // Such a run is set in those pixels here, without the painter or its
    // pen; a curved path (arcs, circles) is set in the painter's pixels
    // here too.
    const bool direct = !d->Polyline.empty() ? d->StrokeDirect(fRop2, fHasClip, fClip, d->Polyline)
                                             : d->ThinPen && d->Dash == nullptr &&
                                                   d->CurveDirect(fRop2, fHasClip, fClip, path);
    if (!direct) {
      SyncPen();
      DevicePainting dp(d->Painter);
      if (!d->Polyline.empty() && !ClosedRun(d->Polyline))
        d->Painter.drawPolyline(d->Polyline.data(), static_cast<int>(d->Polyline.size()));
      else
        d->Painter.strokePath(path, d->Pen);
    }
  }
  d->KeepRoom(path);
}

void TPainterCanvas::FillPath()
{
  NoteDrawing(this, fPathOpen);
  if (fPathOpen)
    return;
  SettlePath();
  QPainterPath path = std::move(fPath);
  fPath = QPainterPath();
  if (!d->Nop && !path.isEmpty()) {
    path.setFillRule(RuleOf(fFillMode));
    SyncBrush();
    DevicePainting dp(d->Painter);
    d->Painter.fillPath(path, d->Brush);
  }
  d->KeepRoom(path);
}

void TPainterCanvas::StrokeAndFillPath()
{
  NoteDrawing(this, fPathOpen);
  if (fPathOpen)
    return;
  SettlePath();
  QPainterPath path = std::move(fPath);
  fPath = QPainterPath();
  if (!d->Nop && !path.isEmpty()) {
    path.setFillRule(RuleOf(fFillMode));
    SyncPen();
    SyncBrush();
    DevicePainting dp(d->Painter);
    d->Painter.fillPath(path, d->Brush);
    d->Painter.strokePath(path, d->Pen);
  }
  d->KeepRoom(path);
}

TRegion TPainterCanvas::PathToRegion()
{
  if (fPathOpen)
    return TRegion();
  SettlePath();
  QPainterPath path = std::move(fPath);
  fPath = QPainterPath();
  path.setFillRule(RuleOf(fFillMode));
  TRegion region = TRegion::Path(path);
  d->KeepRoom(path);
  return region;
}

void TPainterCanvas::SelectClipPath(TRegionCombine Mode)
{
  if (fPathOpen)
    return;
  SettlePath();
  QPainterPath path = std::move(fPath);
  fPath = QPainterPath();
  path.setFillRule(RuleOf(fFillMode));
  CombineClip(TRegion::Path(path), Mode);
}

// --- clipping ---------------------------------------------------------------------------------------

namespace {
void ApplyClip(QPainter& P, bool HasClip, const TRegion& Clip)
{
  // Clip regions are device pixels: set them without the world transform.
  const QTransform t = P.worldTransform();
  P.resetTransform();
  if (HasClip)
    P.setClipRegion(Clip.ToQRegion());
  else
    P.setClipping(false);
  P.setWorldTransform(t);
}
}  // namespace

void TPainterCanvas::SelectClipRegion(const TRegion* Region)
{
  fHasClip = Region != nullptr;
  fClip = Region != nullptr ? *Region : TRegion();
  ApplyClip(d->Painter, fHasClip, fClip);
  d->AreaKnown = false;
}

void TPainterCanvas::ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode)
{
  CombineClip(Region, Mode);
}

void TPainterCanvas::CombineClip(const TRegion& Region, TRegionCombine Mode)
{
  if (Mode == rcCopy || !fHasClip) {
    // Without a clip region the whole surface is the clip: And keeps the new
    // region, the other mixes are taken against the surface.
    TRegion whole = TRegion::Rect(0, 0, Width(), Height());
    if (Mode == rcCopy || Mode == rcAnd)
      fClip = Region;
    else
      fClip.Combine(whole, Region, Mode);
  } else {
    fClip.CombineWith(Region, Mode);
  }
  fHasClip = true;
  ApplyClip(d->Painter, fHasClip, fClip);
  d->AreaKnown = false;
}

// --- saved states and the world transform -----------------------------------------------------------

int TPainterCanvas::SaveDC()
{
  d->Saved.push_back(SavedState{fPen, fBrush, fRop2, fFillMode, fHasClip, fClip, fTransform, fFont, fCharExtra,
                                fBkTransparent, fBkColor});
  return static_cast<int>(d->Saved.size());
}

bool TPainterCanvas::RestoreDC()
{
  if (d->Saved.empty())
    return false;
  const SavedState s = std::move(d->Saved.back());
  d->Saved.pop_back();
  fRop2 = s.Rop2;
  d->Painter.setCompositionMode(CompositionOf(fRop2));
  ApplyPen(s.Pen);
  ApplyBrush(s.Brush);
  fFillMode = s.FillMode;
  TPainterCanvas::SetWorldTransform(s.Transform);  // the state itself, not a new call
  fHasClip = s.HasClip;
  fClip = s.Clip;
  ApplyClip(d->Painter, fHasClip, fClip);
  d->AreaKnown = false;
  fFont = s.Font;
  fCharExtra = s.CharExtra;
  d->FontReady = false;
  fBkTransparent = s.BkTransparent;
  fBkColor = s.BkColor;
  return true;
}

// A transform that is not finite (from a figure beyond the numbers) never
// reaches the painter: until the next one nothing is drawn.
void TPainterCanvas::SetWorldTransform(const TCanvasTransform& Transform)
{
  fTransform = Transform;
  const double m[6] = {Transform.eM11, Transform.eM12, Transform.eM21, Transform.eM22, Transform.eDx, Transform.eDy};
  d->Unmapped = !std::all_of(std::begin(m), std::end(m), [](double v) { return std::isfinite(v); });
  d->Nop = fRop2 == R2_NOP || d->Unmapped;
  d->Map = ToQTransform(Transform);
  d->Identity = Transform == TCanvasTransform{};
  d->ForgetKept();
  d->Painter.setWorldTransform(d->Unmapped ? QTransform() : d->Map);
}

void TPainterCanvas::ResetWorldTransform()
{
  TPainterCanvas::SetWorldTransform(TCanvasTransform{});
}

// --- fonts and text -------------------------------------------------------------------------------------

namespace {

// What laying a text out in a font gives: its glyph outlines, as
// QPainterPath::addText places them at (0, the font's ascent), and its
// advance. Shaping a text and loading its glyph outlines (hinting included)
// costs far more than mapping the result, and the view asks for the same
// texts in the same fonts again after every zoom and pan: both are kept per
// text and what the QFont is built from (FontToQFont: face, height, width,
// style and spacing), and the caller maps the outlines as it mapped fresh
// ones. The table is emptied when it holds more than kMaxElements path
// elements (an entry counts one more); a larger outline is not kept.
class TLaidOutTexts {
 public:
  // Font: the QFont made from From and Extra; null: made here when the
  // outline is laid out anew (the last one made is kept for the next).
  QPainterPath Outline(const TFont& From, int32_t Extra, const QFont* Font, int Ascent, const QString& Text)
  {
    const TKeyView key = ViewOf(From, Extra, Text);
    if (const TSlot* s = Find(key); s && fItems[s->Item - 1].Entry.HasOutline)
      return fItems[s->Item - 1].Entry.Outline;
    if (Font == nullptr) {
      fOutlineFont.Make(From, Extra);
      Font = &fOutlineFont.Font;
    }
    QPainterPath glyphs;
    glyphs.addText(0, Ascent, *Font, Text);
    const size_t elements = static_cast<size_t>(glyphs.elementCount());
    if (!Room(elements))
      return glyphs;
    TEntry& e = Make(key).Entry;
    e.Outline = glyphs;
    e.HasOutline = true;
    fElements += elements;
    return glyphs;
  }

  // The glyphs drawText places for a text of plain left-to-right characters
  // (no controls, tabs or right-to-left scripts) in a font without
  // underline or strike-out, shaped once: drawn by
  // drawGlyphRun at (0, Ascent - RunsAscent) they set the pixels drawText
  // sets at (0, Ascent). Null for other texts: they are drawn by drawText.
  // The runs stay until the next text is laid out; a text whose glyph runs
  // are kept and set by the glyph store never copies them.
  // Place (when given): where the text was found before, looked at first
  // (its key compared field for field, no hash made), and set to where the
  // text is found or kept now.
  const QList<QGlyphRun>* Runs(const TFont& From, int32_t Extra, const QFont& Font, const QString& Text,
                               qreal& Ascent, canvas_text::TPlace* Place = nullptr)
  {
    fLast = nullptr;
    TItem* at = Place ? At(*Place) : nullptr;
    if (at) {
      const TKeyView view{From.Name, Text, From.Height, From.Width, Extra, From.Style, 0};
      if (at->Entry.HasRuns && Matches(at->Key, view))
        return Found(*at, Ascent);
      // A zoom back: the text was found at the other height before.
      if (TItem* other = ItemAt(at->Entry.Other);
          other && other->Entry.HasRuns && Matches(other->Key, view)) {
        *Place = PlaceOf(*other);
        return Found(*other, Ascent);
      }
    }
    const TKeyView key = ViewOf(From, Extra, Text);
    if (const TSlot* s = Find(key); s && fItems[s->Item - 1].Entry.HasRuns) {
      TItem& item = fItems[s->Item - 1];
      if (Place)
        KeepPlace(*Place, at, item);
      return Found(item, Ascent);
    }
    // Underlines and strike-outs are drawn by drawText: a glyph run draws them elsewhere.
    if ((From.Style & (fsUnderline | fsStrikeOut)) != 0 ||
        !std::all_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x0590; }))
      return nullptr;
    QTextLayout layout(Text, Font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    if (layout.lineCount() != 1 || line.textLength() != Text.size())
      return nullptr;
    QList<QGlyphRun> runs = layout.glyphRuns();
    Ascent = line.ascent();
    size_t glyphs = 0;
    for (const QGlyphRun& r : runs)
      glyphs += static_cast<size_t>(r.glyphIndexes().size());
    if (!Room(glyphs)) {
      fLoose = std::move(runs);
      return &fLoose;
    }
    TItem& item = Make(key);
    if (Place)
      KeepPlace(*Place, At(*Place), item);
    TEntry& e = item.Entry;
    fLastKey = &item.Key;
    e.Runs = std::move(runs);
    e.RunsAscent = Ascent;
    e.HasRuns = true;
    fElements += glyphs;
    fLast = &e;
    // The line's advance is the sum of the shaped advances the font's
    // metrics add for the text; both round it alike except negative
    // halves, so a negative advance is left to the metrics. The metrics
    // stop at U+009C (a separator of length variants), the line does not,
    // so such a text is left to them too. The text is not shaped again
    // to be measured after it is drawn.
    if (!e.HasAdvance && line.horizontalAdvance() >= 0 && !Text.contains(QChar(0x9C))) {
      e.Advance = qRound(line.horizontalAdvance());
      e.HasAdvance = true;
    }
    return &e.Runs;
  }

  // The glyphs of the text Runs last answered for, kept, as the glyph store
  // sets them when drawn at (0, Shift) from a whole-pixel origin: placed
  // once per text and font. Null when that text was not kept or the store
  // may not set its glyphs (the painter draws them).
  const std::vector<canvas_glyphs::TPlaced>* Placed(qreal Shift)
  {
    TEntry* e = fLast;
    if (e == nullptr)
      return nullptr;
    canvas_glyphs::TStore& store = canvas_glyphs::Store();
    if (e->PlacedGeneration != store.Generation()) {
      e->PlacedDirect = store.Place(e->Runs, Shift, e->Placed);
      e->PlacedGeneration = store.Generation();
    }
    return e->PlacedDirect ? &e->Placed : nullptr;
  }

  // Starts loading the item at Place when it is still this table's.
  void Fetch(const canvas_text::TPlace& Place)
  {
    if (const TItem* at = At(Place))
      FetchBytesAhead(at, sizeof(TItem));
  }

  // Starts loading the item the one at Place names as its text's at
  // another height (Runs looks there after the one at Place).
  void FetchOther(const canvas_text::TPlace& Place)
  {
    if (const TItem* at = At(Place))
      if (const TItem* other = ItemAt(at->Entry.Other))
        FetchBytesAhead(other, sizeof(TItem));
  }

  int Advance(const TFont& From, int32_t Extra, const QFont& Font, const QString& Text)
  {
    // A text is mostly measured right after it is drawn: the entry Runs
    // answered from is compared first, key for key, with no hash made.
    if (fLast && fLast->HasAdvance &&
        Matches(*fLastKey, TKeyView{From.Name, Text, From.Height, From.Width, Extra, From.Style, 0}))
      return fLast->Advance;
    const TKeyView key = ViewOf(From, Extra, Text);
    if (const TSlot* s = Find(key); s && fItems[s->Item - 1].Entry.HasAdvance)
      return fItems[s->Item - 1].Entry.Advance;
    const int advance = QFontMetrics(Font).horizontalAdvance(Text);
    if (Room(0)) {
      TEntry& e = Make(key).Entry;
      e.Advance = advance;
      e.HasAdvance = true;
    }
    return advance;
  }

 private:
  static constexpr size_t kMaxElements = size_t(1) << 20;
  // What a text drawn again reads comes first, next to its key.
  struct TEntry {
    bool HasRuns = false, HasAdvance = false, HasOutline = false;
    bool PlacedDirect = false;
    int Advance = 0;
    // The item (plus one; 0 when none) a text painted at a kept place was
    // found at before it was found at this one, or after: mostly the same
    // string at the other height of a zoom and back. Only a hint: its key
    // is compared before it is used.
    uint32_t Other = 0;
    qreal RunsAscent = 0;
    uint64_t PlacedGeneration = 0;  // the glyph store's when placed; 0: never
    std::vector<canvas_glyphs::TPlaced> Placed;
    QList<QGlyphRun> Runs;
    QPainterPath Outline;
  };
  // What a text is kept under: its font's inputs, spacing and string. A
  // short string's characters are kept beside the numbers as well: texts
  // alike in their strings but not in their storage (each figure holds its
  // own) are told equal from the item alone, without reading the string's
  // storage elsewhere in memory.
  static constexpr qsizetype kShortText = 16;
  struct TKey {
    int32_t Height, Width, Extra;
    TFontStyles Style;
    qsizetype Size;  // the string's length
    std::array<char16_t, kShortText> Short;  // its characters when it has at most kShortText
    QString Name, Text;
  };
  // A lookup borrows the caller's strings; only a new item copies them.
  struct TKeyView {
    const QString& Name;
    const QString& Text;
    int32_t Height, Width, Extra;
    TFontStyles Style;
    uint32_t Hash;
  };
  struct TItem {
    TKey Key;
    TEntry Entry;
  };
  // The open table's slots: a key's hash and its item's place (plus one; 0
  // is a free slot). A lookup reads the slots, kept side by side, and only
  // the item whose hash matches: the items lie elsewhere in memory, and
  // strings are hashed once per lookup, never again to find or to grow.
  // Half a hash and the place fit in eight bytes: the slots of a table of
  // thousands of texts stay near the processor.
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t Item = 0;
  };

  // A new edition for a table made or emptied: one count for every
  // thread's table, so that no place kept from another table or from
  // before an emptying names this table's items.
  static uint32_t NewEdition()
  {
    static std::atomic<uint32_t> editions{0};
    return editions.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  canvas_text::TPlace PlaceOf(const TItem& Item) const
  {
    return canvas_text::TPlace{static_cast<uint32_t>(&Item - fItems.data()) + 1, fEdition};
  }

  // The item at Place, null when the place is not one of this table's items now.
  TItem* At(const canvas_text::TPlace& Place)
  {
    return Place.Edition == fEdition ? ItemAt(Place.Item) : nullptr;
  }

  // The item numbered Item (its index plus one), null for 0 or past the items.
  TItem* ItemAt(uint32_t Item) { return Item - 1 < fItems.size() ? &fItems[Item - 1] : nullptr; }

  // A text at Place (found at From there, when not null) is now found at
  // Item: each of the two items names the other.
  void KeepPlace(canvas_text::TPlace& Place, TItem* From, TItem& Item)
  {
    Place = PlaceOf(Item);
    if (From && From != &Item) {
      From->Entry.Other = Place.Item;
      Item.Entry.Other = PlaceOf(*From).Item;
    }
  }

  // The runs of a kept item, which becomes the one Runs last answered from.
  const QList<QGlyphRun>* Found(TItem& Item, qreal& Ascent)
  {
    Ascent = Item.Entry.RunsAscent;
    fLast = &Item.Entry;
    fLastKey = &Item.Key;
    return &Item.Entry.Runs;
  }

  static TKeyView ViewOf(const TFont& From, int32_t Extra, const QString& Text)
  {
    return TKeyView{From.Name, Text, From.Height, From.Width, Extra, From.Style,
                    static_cast<uint32_t>(qHashMulti(0, From.Name, Text, From.Height, From.Width, Extra, From.Style))};
  }

  static bool Matches(const TKey& K, const TKeyView& V)
  {
    if (!(K.Height == V.Height && K.Width == V.Width && K.Extra == V.Extra && K.Style == V.Style &&
          K.Size == V.Text.size() && SameText(K.Name, V.Name)))
      return false;
    if (K.Size <= kShortText)
      return std::memcmp(K.Short.data(), V.Text.constData(), static_cast<size_t>(K.Size) * sizeof(char16_t)) == 0;
    return SameText(K.Text, V.Text);
  }

  // The slot holding the key, or the free slot where it would go.
  TSlot& SlotOf(const TKeyView& Key)
  {
    const size_t mask = fSlots.size() - 1;
    for (size_t i = Key.Hash & mask;; i = (i + 1) & mask) {
      TSlot& s = fSlots[i];
      if (s.Item == 0 || (s.Hash == Key.Hash && Matches(fItems[s.Item - 1].Key, Key)))
        return s;
    }
  }

  // The slot of the key's item, null when none holds it.
  const TSlot* Find(const TKeyView& Key)
  {
    if (fItems.empty())
      return nullptr;
    const TSlot& s = SlotOf(Key);
    return s.Item != 0 ? &s : nullptr;
  }

  TItem& Make(const TKeyView& Key)
  {
    fLast = nullptr;  // the items may move
    // At most half the slots are taken.
    if (2 * (fItems.size() + 1) > fSlots.size()) {
      std::vector<TSlot> old(std::max<size_t>(64, 2 * fSlots.size()));
      old.swap(fSlots);
      const size_t mask = fSlots.size() - 1;
      for (const TSlot& o : old) {
        if (o.Item == 0)
          continue;
        size_t i = o.Hash & mask;
        while (fSlots[i].Item != 0)
          i = (i + 1) & mask;
        fSlots[i] = o;
      }
    }
    TSlot& s = SlotOf(Key);
    if (s.Item != 0)
      return fItems[s.Item - 1];
    ++fElements;
    TKey k{Key.Height, Key.Width, Key.Extra, Key.Style, Key.Text.size(), {}, Key.Name, Key.Text};
    if (k.Size <= kShortText)
      std::memcpy(k.Short.data(), Key.Text.constData(), static_cast<size_t>(k.Size) * sizeof(char16_t));
    fItems.push_back(TItem{std::move(k), TEntry{}});
    s = TSlot{Key.Hash, static_cast<uint32_t>(fItems.size())};
    return fItems.back();
  }

  // Whether Elements more fit, emptying the table when they do not fit beside what it holds.
  bool Room(size_t Elements)
  {
    if (Elements + 1 > kMaxElements)
      return false;
    if (fElements + Elements + 1 > kMaxElements) {
      fItems.clear();
      fLast = nullptr;
      std::fill(fSlots.begin(), fSlots.end(), TSlot{});
      fElements = 0;
      fEdition = NewEdition();
    }
    return true;
  }

  std::vector<TSlot> fSlots;
  std::vector<TItem> fItems;
  size_t fElements = 0;
  uint32_t fEdition = NewEdition();  // moves when the items are emptied
  TEntry* fLast = nullptr;  // the entry Runs last answered from
  const TKey* fLastKey = nullptr;  // and its key
  QList<QGlyphRun> fLoose;  // the runs of a text laid out but not kept
  TMadeFont fOutlineFont;   // the QFont last made for an outline
};

// One table per thread, as text is laid out on the thread that paints.
TLaidOutTexts& LaidOutTexts()
{
  thread_local TLaidOutTexts texts;
  return texts;
}

// The capture waiting on this thread, innermost first.
thread_local TTextPathCapture* tCapture = nullptr;

// The laid-out texts' place waiting on this thread, innermost first.
thread_local canvas_text::TPlaceScope* tPlace = nullptr;

// The capture waiting for the texts a canvas paints on this thread, innermost first.
thread_local TTextPaintCapture* tPaintCapture = nullptr;

}  // namespace

QPainterPath TTextGlyphs::Outline() const { return LaidOutTexts().Outline(From, Extra, nullptr, Ascent, Text); }

QPainterPath TTextGlyphs::Path(Qt::FillRule Rule) const
{
  // As TextOut adds the glyphs to the path BeginPath emptied.
  QPainterPath path;
  path.addPath(Map.map(Outline()));
  path.setFillRule(Rule);
  return path;
}

TTextPathCapture::TTextPathCapture(TCanvas* Canvas) : fCanvas(Canvas), fOuter(tCapture)
{
  tCapture = this;
}

TTextPathCapture::~TTextPathCapture() { tCapture = fOuter; }

std::optional<TTextGlyphs> TTextPathCapture::Take()
{
  if (!fCanvas || fCanvas->PathOpen() || fCanvas->GetPath().elementCount() != 0)
    return std::nullopt;
  return std::exchange(fGlyphs, std::nullopt);
}

bool TTextPathCapture::Lost() const
{
  return fGlyphs && fCanvas && fCanvas->GetPath().elementCount() != 0;
}

bool TTextPathCapture::SetAside(const TCanvas& Canvas, QPainterPath& Path, TTextGlyphs&& Glyphs)
{
  TTextPathCapture* c = tCapture;
  if (!c || c->fCanvas != &Canvas)
    return false;
  if (Path.elementCount() == 0 && !c->fGlyphs) {
    c->fGlyphs.emplace(std::move(Glyphs));
    return true;
  }
  // Another text: the one set aside goes first, where the canvas would have put it.
  if (c->fGlyphs && Path.elementCount() == 0) {
    Path.addPath(c->fGlyphs->Map.map(c->fGlyphs->Outline()));
    c->fGlyphs.reset();
  }
  return false;
}

TTextPaintCapture::TTextPaintCapture(TCanvas* Canvas)
    : fCanvas(Canvas && typeid(*Canvas) == typeid(TPainterCanvas) ? Canvas : nullptr), fOuter(tPaintCapture)
{
  tPaintCapture = this;
}

TTextPaintCapture::~TTextPaintCapture() { tPaintCapture = fOuter; }

std::optional<TTextGlyphs> TTextPaintCapture::Take()
{
  if (fTexts != 1)
    return std::nullopt;
  return std::exchange(fGlyphs, std::nullopt);
}

TTextPaintCapture* TTextPaintCapture::Waiting(const TCanvas& Canvas)
{
  return tPaintCapture != nullptr && tPaintCapture->fCanvas == &Canvas ? tPaintCapture : nullptr;
}

void TTextPaintCapture::Note(TTextGlyphs&& Glyphs)
{
  if (fTexts++ == 0)
    fGlyphs.emplace(std::move(Glyphs));
  else
    fGlyphs.reset();
}

void TPainterCanvas::SetFont(const TFont& Font)
{
  if (d->FontReady && SameFont(Font, fFont))
    return;
  fFont = Font;
  d->FontReady = false;
}

void TPainterCanvas::SetTextCharacterExtra(int32_t Extra)
{
  if (Extra != fCharExtra)
    d->FontReady = false;
  fCharExtra = Extra;
}

void TPainterCanvas::SetBkMode(bool Transparent)
{
  fBkTransparent = Transparent;
}

void TPainterCanvas::SetBkColor(TColor Color)
{
  fBkColor = Color;
}

void TPainterCanvas::TextOut(int32_t X, int32_t Y, const QString& Text)
{
  NoteDrawing(this, fPathOpen);
  if (Text.isEmpty())
    return;
  const QFont& font = d->ReadyFont(fFont, fCharExtra);
  const int ascent = d->Ascent();
  QTransform local;
  local.translate(X, Y);
  if (fFont.Escapement != 0)
    local.rotate(-(fFont.Escapement / 10.0));  // never negates the integer: INT32_MIN has no negative
  if (fPathOpen) {
    SettlePath();
    const QTransform map = local * d->Map;
    if (!TTextPathCapture::SetAside(*this, fPath, TTextGlyphs{fFont, fCharExtra, ascent, Text, map}))
      fPath.addPath(map.map(LaidOutTexts().Outline(fFont, fCharExtra, &font, ascent, Text)));
    return;
  }
  // The glyphs the same text drawn alone into an empty path would set aside.
  if (TTextPaintCapture* capture = TTextPaintCapture::Waiting(*this))
    capture->Note(TTextGlyphs{fFont, fCharExtra, ascent, Text, local * d->Map});
  if (d->Unmapped)
    return;
  // Glyphs set straight into the image as the painter sets them: the text
  // laid out, not turned, on no background, the origin on a whole pixel
  // well inside the range of the painter's fixed-point places.
  QRect area;
  int64_t dx = 0, dy = 0;
  constexpr int64_t kNear = int64_t(1) << 22;
  const bool direct = fRaster && fBkTransparent && fFont.Escapement == 0 &&
                      d->GlyphArea(fHasClip, fClip, area, dx, dy) && std::abs(X + dx) < kNear &&
                      std::abs(Y + dy) < kNear;
  if (direct) {
    // The image lines the glyphs will likely cover (the font's height, about
    // half of it per character) load while the laid-out text is looked up.
    const int64_t h = d->Height();
    canvas_glyphs::FetchRows(d->AreaPixels, area, X + dx, Y + dy, X + dx + h + Text.size() * h / 2, Y + dy + h - 1);
  }
  qreal runsAscent = 0;
  // On an image only: a printer or picture keeps the text's characters with its glyphs.
  const QList<QGlyphRun>* runs =
      fRaster ? LaidOutTexts().Runs(fFont, fCharExtra, font, Text, runsAscent, canvas_text::TPlaceScope::Waiting(*this))
              : nullptr;
  const bool glyphRuns = runs != nullptr;
  if (glyphRuns && direct) {
    if (const auto* placed = LaidOutTexts().Placed(ascent - runsAscent)) {
      canvas_glyphs::Store().Blend(d->AreaPixels, area, X + dx, Y + dy, *placed, ToQColor(fFont.Color).rgba());
      return;
    }
  }
  QPainter& p = d->Painter;
  const QPainter::CompositionMode mode = p.compositionMode();
  const QTransform transform = p.worldTransform();
  // Text is not mixed by the pen's raster operation.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setWorldTransform(local * d->Map);
  if (d->PainterFont != d->FontMade) {
    if (d->PainterFont == 0)
      d->OwnersFont = p.font();
    p.setFont(font);
    d->PainterFont = d->FontMade;
  }
  if (!fBkTransparent) {
    const QFontMetrics fm(font);
    p.fillRect(QRect(0, 0, fm.horizontalAdvance(Text), fm.height()), ToQColor(fBkColor));
  }
  if (!d->TextPenKnown || d->TextPenColor != fFont.Color) {
    d->TextPen = QPen(ToQColor(fFont.Color));
    d->TextPenColor = fFont.Color;
    d->TextPenKnown = true;
  }
  p.setPen(d->TextPen);
  if (glyphRuns) {
    for (const QGlyphRun& r : *runs)
      p.drawGlyphRun(QPointF(0, ascent - runsAscent), r);
  } else {
    p.drawText(QPoint(0, ascent), Text);
  }
  p.setWorldTransform(transform);
  p.setCompositionMode(mode);
  d->PenDirty = true;
  d->PenOnPainter = false;
}

TSize TPainterCanvas::TextExtent(const QString& Text)
{
  const QFont& font = d->ReadyFont(fFont, fCharExtra);
  return TSize{LaidOutTexts().Advance(fFont, fCharExtra, font, Text), d->Height()};
}

bool canvas_text::MeasuresAlone(const TCanvas* Canvas)
{
  return Canvas && typeid(*Canvas) == typeid(TPainterCanvas) && !Canvas->PathOpen();
}

TSize canvas_text::ExtentIn(TCanvas& Canvas, const TFont& Font, int32_t Extra, const QString& Text)
{
  // The text drawn would forget the mark; the font the text was measured
  // in stays the one made last, and the canvas's own is made again when
  // next asked for, as after the text drawn and the font put back.
  NoteDrawing(&Canvas);
  const TFont font = Canvas.GetFont();
  const int32_t extra = Canvas.GetTextCharacterExtra();
  Canvas.SetFont(Font);
  Canvas.SetTextCharacterExtra(Extra);
  const TSize extent = Canvas.TextExtent(Text);
  Canvas.SetFont(font);
  Canvas.SetTextCharacterExtra(extra);
  return extent;
}

void canvas_text::LayOutIn(TCanvas& Canvas, const TFont& Font, int32_t Extra, const QString& Text)
{
  if (!Canvas.SupportsRasterOps() || Text.isEmpty())
    return;
  // The QFont TextOut would make for the font (FontToQFont): texts laid
  // out ahead come mostly in one font after another.
  thread_local TMadeFont last;
  last.Make(Font, Extra);
  qreal ascent = 0;
  LaidOutTexts().Runs(Font, Extra, last.Font, Text, ascent);
}

canvas_text::TPlaceScope::TPlaceScope(TCanvas* Canvas, TPlace& Place)
    : fCanvas(Canvas && typeid(*Canvas) == typeid(TPainterCanvas) ? Canvas : nullptr), fPlace(&Place), fOuter(tPlace)
{
  tPlace = this;
}

canvas_text::TPlaceScope::~TPlaceScope() { tPlace = fOuter; }

canvas_text::TPlace* canvas_text::TPlaceScope::Waiting(const TCanvas& Canvas)
{
  return tPlace != nullptr && tPlace->fCanvas == &Canvas ? tPlace->fPlace : nullptr;
}

void canvas_text::FetchAt(const TPlace& Place) { LaidOutTexts().Fetch(Place); }

void canvas_text::FetchOtherAt(const TPlace& Place) { LaidOutTexts().FetchOther(Place); }

TTextMetric TPainterCanvas::GetTextMetrics()
{
  return QFontTextMetric(d->ReadyFont(fFont, fCharExtra));
}

int32_t TPainterCanvas::DrawText(const QString& Text, TRect& R, uint32_t Flags)
{
  NoteDrawing(this);
  const QFont& font = d->ReadyFont(fFont, fCharExtra);
  const QFontMetrics fm(font);
  int align = (Flags & DT_CENTER) ? Qt::AlignHCenter : (Flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (Flags & DT_SINGLELINE)
    align |= (Flags & DT_VCENTER) ? Qt::AlignVCenter : (Flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else
    align |= Qt::AlignTop;
  if ((Flags & DT_WORDBREAK) && !(Flags & DT_SINGLELINE))
    align |= Qt::TextWordWrap;
  if (!(Flags & DT_SINGLELINE))
    align |= Qt::TextExpandTabs;
  const TRect b = BoundedRect(R);
  const QRect box(b.Left, b.Top, std::max(0, b.Right - b.Left), std::max(0, b.Bottom - b.Top));
  if (Flags & DT_CALCRECT) {
    const QRect used = fm.boundingRect(QRect(b.Left, b.Top, box.width(), 1 << 24), align, Text);
    R.Right = b.Left + used.width();
    R.Bottom = b.Top + used.height();
    return used.height();
  }
  const QRect used = fm.boundingRect(box, align, Text);
  if (d->Unmapped)
    return used.height();
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->Painter.setFont(font);
  if (!fBkTransparent)
    d->Painter.fillRect(used, ToQColor(fBkColor));
  d->Painter.setPen(ToQColor(fFont.Color));
  if (!(Flags & DT_NOCLIP))
    d->Painter.setClipRect(box, Qt::IntersectClip);
  d->Painter.drawText(box, align, Text);
  d->Painter.restore();
  return used.height();
}

// --- images -------------------------------------------------------------------------------------------------

namespace {
// A copy whose pixels of the key colour (the bottom-left pixel) are transparent.
QImage KeyedCopy(const QImage& Image)
{
  QImage img = Image.convertToFormat(QImage::Format_ARGB32);
  if (img.isNull() || img.height() == 0 || img.width() == 0)
    return img;
  const QRgb key = img.pixel(0, img.height() - 1) | 0xFF000000u;
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] | 0xFF000000u) == key)
        line[x] = 0;
  }
  return img;
}
}  // namespace

void TPainterCanvas::StretchDraw(const TRect& ADest, const QImage& Image, bool Transparent)
{
  NoteDrawing(this);
  const TRect Dest = BoundedRect(ADest);
  if (d->Unmapped || Image.isNull() || Dest.Left == Dest.Right || Dest.Top == Dest.Bottom)
    return;
  const bool mirrorX = Dest.Right < Dest.Left;
  const bool mirrorY = Dest.Bottom < Dest.Top;
  QImage img = Transparent ? KeyedCopy(Image) : Image;
  if (mirrorX || mirrorY)
    img = img.mirrored(mirrorX, mirrorY);
  const QRect target(std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom), std::abs(Dest.Right - Dest.Left),
                     std::abs(Dest.Bottom - Dest.Top));
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->Painter.drawImage(target, img);
  d->Painter.restore();
}

void TPainterCanvas::StretchDrawPart(const TRect& ADest, const QImage& Image, const TRect& ASource)
{
  NoteDrawing(this);
  const TRect Dest = BoundedRect(ADest), Source = BoundedRect(ASource);
  if (d->Unmapped || Image.isNull())
    return;
  const QRect target(Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top);
  const QRect source(Source.Left, Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top);
  if (target.isEmpty() || source.isEmpty())
    return;
  d->Painter.save();
  d->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->Painter.drawImage(target, Image, source);
  d->Painter.restore();
}

void TPainterCanvas::BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop)
{
  NoteDrawing(this);
  if (d->Unmapped || Image.isNull())
    return;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  if (fRaster) {
    if (Rop == rop3SrcInvert)
      mode = QPainter::RasterOp_SourceXorDestination;
    else if (Rop == rop3SrcAnd)
      mode = QPainter::RasterOp_SourceAndDestination;
    else if (Rop == rop3SrcPaint)
      mode = QPainter::RasterOp_SourceOrDestination;
  }
  d->Painter.save();
  d->Painter.setCompositionMode(mode);
  // A copy of an image with an active painter (the drawing's background) is
  // a deep one: an image already in the format is drawn as it is.
  if (Image.format() == QImage::Format_RGB32)
    d->Painter.drawImage(QPoint(X, Y), Image);
  else
    d->Painter.drawImage(QPoint(X, Y), Image.convertToFormat(QImage::Format_RGB32));
  d->Painter.restore();
}

// --- the device ------------------------------------------------------------------------------------------------

int32_t TPainterCanvas::Width() const
{
  return d->Device != nullptr ? d->Device->width() : 0;
}

int32_t TPainterCanvas::Height() const
{
  return d->Device != nullptr ? d->Device->height() : 0;
}

int32_t TPainterCanvas::DpiX() const
{
  return d->Device != nullptr ? d->Device->logicalDpiX() : 96;
}

int32_t TPainterCanvas::DpiY() const
{
  return d->Device != nullptr ? d->Device->logicalDpiY() : 96;
}

QPainter* TPainterCanvas::NativePainter()
{
  NoteDrawing(this);
  // The painter's own font, as texts drawn before would have left it.
  if (d->PainterFont != 0) {
    d->Painter.setFont(d->OwnersFont);
    d->PainterFont = 0;
  }
  SyncPen();
  SyncBrush();
  // Whoever takes the painter may put a pen or brush of its own on it, or
  // change its mix, transform or hints.
  d->PenOnPainter = false;
  d->BrushOnPainter = false;
  d->HandedOut = true;
  d->ForgetKept();
  return d->Painter.isActive() ? &d->Painter : nullptr;
}
