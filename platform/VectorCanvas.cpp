/*
 * Turns canvas drawing calls into polylines, polygons, ellipses, text and images in device
 * coordinates and hands them to a TVectorSink. Pen, brush, font, transform, clip and path stay in
 * the TPainterCanvas base, whose device paints nothing, so overrides read that state and map
 * points before calling the sink. When Drawing() is false, line, shape, pixel and text calls go to
 * the base instead, while image calls are dropped. Path calls emit first and then run the base;
 * clip calls run the base first and then emit the resulting clip.
 */
#include "platform/VectorCanvas.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

/// A paint engine that paints nothing: the canvas keeps its state on it.
class TNullEngine : public QPaintEngine {
public:
  // Claiming all features keeps QPainter from emulating missing ones, which would be wasted work
  // on an engine that discards its input.
  TNullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  // QPainter refuses to start on an engine whose begin fails, so this must answer true for the
  // canvas to have a working painter.
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawTextItem(const QPointF&, const QTextItem&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  Type type() const override { return QPaintEngine::User; }
};

/// A device of the given size and resolution on which nothing is painted.
class TNullDevice : public QPaintDevice {
public:
  // Sizes and resolution are raised to at least 1: the resolution is a divisor in metric(), and a
  // device without area has no sensible metrics.
  TNullDevice(int32_t W, int32_t H, int32_t Dpi) : fW(std::max(W, 1)), fH(std::max(H, 1)), fDpi(std::max(Dpi, 1)) {}
  ~TNullDevice() override
  {
    // The painter of the canvas has ended before the device goes.
  }
  QPaintEngine* paintEngine() const override { return &fEngine; }

protected:
  int metric(PaintDeviceMetric M) const override
  {
    switch (M) {
    case PdmWidth: return fW;
    case PdmHeight: return fH;
    // Millimetres from pixels at 25.4 mm per inch: 2100 pixels at 254 dpi answer 210.
    case PdmWidthMM: return static_cast<int>(std::lround(fW * 25.4 / fDpi));
    case PdmHeightMM: return static_cast<int>(std::lround(fH * 25.4 / fDpi));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return fDpi;
    case PdmNumColors: return 0x7FFFFFFF;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    // Qt divides this value by the same scale, so it reads back a pixel ratio of exactly 1.
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
  }

private:
  int32_t fW, fH, fDpi;
  // Mutable because paintEngine() is const yet must answer a non-const pointer to the engine.
  mutable TNullEngine fEngine;
};

QTransform ToQ(const TCanvasTransform& T) { return QTransform(T.eM11, T.eM12, T.eM21, T.eM22, T.eDx, T.eDy); }

// Rounds to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3), and limits
// the result to plus or minus 1e9. The cast is then defined for huge or infinite input, and the
// difference of two results still fits in 32 bits.
int32_t Clamp32(double V)
{
  // Only NaN differs from itself. It would pass through the clamp, and casting it to an integer is
  // undefined.
  if (!(V == V))
    return 0;
  return static_cast<int32_t>(std::clamp(std::round(V), -1e9, 1e9));
}

// Rounds each point but drops none, so a closed outline still ends on the point it started from;
// StrokePath relies on that comparison.
QPolygon Rounded(const QPolygonF& P)
{
  QPolygon out;
  out.reserve(P.size());
  for (const QPointF& q : P)
    out.append(QPoint(Clamp32(q.x()), Clamp32(q.y())));
  return out;
}

}  // namespace

vector_detail::DeviceHolder::DeviceHolder(int32_t Width, int32_t Height, int32_t Dpi)
    : HeldDevice(std::make_unique<TNullDevice>(Width, Height, Dpi))
{
}

vector_detail::DeviceHolder::~DeviceHolder() = default;

// HeldDevice is passed to the TPainterCanvas constructor, so DeviceHolder must stay ahead of
// TPainterCanvas in the class's base list; bases are built in that order and destroyed in reverse.
TVectorCanvas::TVectorCanvas(TVectorSink& Sink, int32_t Width, int32_t Height, int32_t Dpi)
    : DeviceHolder(Width, Height, Dpi), TPainterCanvas(HeldDevice.get()), fSink(Sink)
{
}

TVectorCanvas::~TVectorCanvas() = default;

// The current pen with its width in device units. The factor is the square root of the transform's
// area scale: stretching by 2 across and 8 down gives 4, so width 3 becomes 12. Widths of 1 or
// less are not scaled, and a scaled width never falls below 1.
TCanvasPen TVectorCanvas::DevicePen() const
{
  TCanvasPen pen = GetPen();
  const TCanvasTransform& t = GetWorldTransform();
  if (!(t == TCanvasTransform{}) && pen.Width > 1) {
    const double s = std::sqrt(std::fabs(t.eM11 * t.eM22 - t.eM12 * t.eM21));
    pen.Width = std::max(1, Clamp32(pen.Width * s));
  }
  return pen;
}

// Logical to device coordinates. Without a transform the integers pass unchanged, so the limit of
// Clamp32 applies only to transformed points.
QPoint TVectorCanvas::Map(int32_t X, int32_t Y) const
{
  const TCanvasTransform& t = GetWorldTransform();
  if (t == TCanvasTransform{})
    return QPoint(X, Y);
  const QPointF p = ToQ(t).map(QPointF(X, Y));
  return QPoint(Clamp32(p.x()), Clamp32(p.y()));
}

QPolygon TVectorCanvas::MapAll(const TPoint* Points, size_t Count) const
{
  QPolygon out;
  out.reserve(static_cast<qsizetype>(Count));
  for (size_t i = 0; i < Count; ++i)
    out.append(Map(Points[i].X, Points[i].Y));
  return out;
}

// The base's path as one polygon per subpath, with curves flattened to line segments. Subpaths of
// a single point are dropped. The world transform is not applied here.
std::vector<QPolygon> TVectorCanvas::PathPolygons() const
{
  std::vector<QPolygon> out;
  for (const QPolygonF& p : GetPath().toSubpathPolygons())
    if (p.size() >= 2)
      out.push_back(Rounded(p));
  return out;
}

void TVectorCanvas::MoveTo(int32_t X, int32_t Y) { TPainterCanvas::MoveTo(X, Y); }

void TVectorCanvas::LineTo(int32_t X, int32_t Y)
{
  if (Drawing()) {
    QPolygon line;
    line << Map(fPenPos.X, fPenPos.Y) << Map(X, Y);
    fSink.Polyline(DevicePen(), line, false);
    // The position is kept in logical units and mapped when used, so a transform set between two
    // LineTo calls also applies to the start of the second line.
    fPenPos = TPoint{X, Y};
    return;
  }
  TPainterCanvas::LineTo(X, Y);
}

void TVectorCanvas::Polyline(const TPoint* Points, size_t Count)
{
  if (Drawing()) {
    if (Count >= 2)
      fSink.Polyline(DevicePen(), MapAll(Points, Count), false);
    return;
  }
  TPainterCanvas::Polyline(Points, Count);
}

void TVectorCanvas::Polygon(const TPoint* Points, size_t Count)
{
  if (Drawing()) {
    if (Count >= 2)
      fSink.Polygons(DevicePen(), GetBrush(), GetPolyFillMode(), {MapAll(Points, Count)});
    return;
  }
  TPainterCanvas::Polygon(Points, Count);
}

namespace {

// Points holds triples of two control points and an end point; points after the last whole triple
// are ignored, so with Count 7 the seventh is not used. The curve is mapped before it is
// flattened, so its segments suit the device size rather than the logical one.
QPolygon FlatBezier(const QPoint& Start, const TPoint* Points, size_t Count, const QTransform& T)
{
  QPainterPath path{QPointF(Start)};
  for (size_t i = 0; i + 2 < Count; i += 3)
    path.cubicTo(QPointF(Points[i].X, Points[i].Y), QPointF(Points[i + 1].X, Points[i + 1].Y),
                 QPointF(Points[i + 2].X, Points[i + 2].Y));
  const QList<QPolygonF> polys = T.map(path).toSubpathPolygons();
  return polys.isEmpty() ? QPolygon() : Rounded(polys.first());
}

}  // namespace

void TVectorCanvas::PolyBezier(const TPoint* Points, size_t Count)
{
  if (Drawing()) {
    // The first point is the start and each curve needs three more, hence at least four.
    // PolyBezierTo starts at the pen position and so needs only three.
    if (Count >= 4)
      fSink.Polyline(DevicePen(), FlatBezier(QPoint(Points[0].X, Points[0].Y), Points + 1, Count - 1,
                                             ToQ(GetWorldTransform())),
                     false);
    return;
  }
  TPainterCanvas::PolyBezier(Points, Count);
}

void TVectorCanvas::PolyBezierTo(const TPoint* Points, size_t Count)
{
  if (Drawing()) {
    if (Count >= 3) {
      fSink.Polyline(DevicePen(), FlatBezier(QPoint(fPenPos.X, fPenPos.Y), Points, Count, ToQ(GetWorldTransform())),
                     false);
      fPenPos = Points[Count - 1];
    }
    return;
  }
  TPainterCanvas::PolyBezierTo(Points, Count);
}

void TVectorCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  if (Drawing()) {
    // The right and bottom edges are exclusive: X1 = 10 and X2 = 20 draw the outline from 10 to
    // 19. The corners may come in either order.
    const int32_t l = std::min(X1, X2), r = std::max(X1, X2) - 1;
    const int32_t t = std::min(Y1, Y2), b = std::max(Y1, Y2) - 1;
    QPolygon p;
    p << Map(l, t) << Map(r, t) << Map(r, b) << Map(l, b);
    fSink.Polygons(DevicePen(), GetBrush(), GetPolyFillMode(), {p});
    return;
  }
  TPainterCanvas::Rectangle(X1, Y1, X2, Y2);
}

void TVectorCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  if (!Drawing()) {
    TPainterCanvas::Ellipse(X1, Y1, X2, Y2);
    return;
  }
  const TCanvasTransform& t = GetWorldTransform();
  const QRect box(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2) - 1, std::max(Y1, Y2) - 1));
  // An ellipse given by its bounding box can't be turned or sheared, so it goes out as such only
  // when both cross terms are zero. Otherwise the outline is mapped and sent as polygons.
  if (std::fabs(t.eM12) < 1e-12 && std::fabs(t.eM21) < 1e-12) {
    const QRect mapped = ToQ(t).mapRect(QRectF(box.left(), box.top(), box.width(), box.height())).toRect();
    fSink.Ellipse(DevicePen(), GetBrush(), mapped.normalized());
    return;
  }
  QPainterPath e;
  e.addEllipse(QRectF(box.left(), box.top(), box.width(), box.height()));
  std::vector<QPolygon> polys;
  for (const QPolygonF& p : ToQ(t).map(e).toSubpathPolygons())
    polys.push_back(Rounded(p));
  fSink.Polygons(DevicePen(), GetBrush(), GetPolyFillMode(), polys);
}

void TVectorCanvas::FillRect(const TRect& R)
{
  if (!Drawing()) {
    TPainterCanvas::FillRect(R);
    return;
  }
  if (R.Right <= R.Left || R.Bottom <= R.Top)
    return;
  QPolygon p;
  // With no outline to draw, the corners lie on the full edges: 0 to 10 gives corners at 0 and 10,
  // where Rectangle gives 0 and 9.
  p << Map(R.Left, R.Top) << Map(R.Right, R.Top) << Map(R.Right, R.Bottom) << Map(R.Left, R.Bottom);
  TCanvasPen none;
  none.Style = psClear;
  fSink.Polygons(none, GetBrush(), GetPolyFillMode(), {p});
}

void TVectorCanvas::FillRegion(const TRegion& Region)
{
  if (!Drawing()) {
    TPainterCanvas::FillRegion(Region);
    return;
  }
  std::vector<QPolygon> polys;
  // Region rectangles are used as device coordinates and are not mapped. QRect's right() and
  // bottom() name the last pixel inside, so 1 is added: left 5 and width 3 give right() 7 and a
  // corner at 8.
  for (const QRect& r : Region.ToQRegion()) {
    QPolygon p;
    p << QPoint(r.left(), r.top()) << QPoint(r.right() + 1, r.top()) << QPoint(r.right() + 1, r.bottom() + 1)
      << QPoint(r.left(), r.bottom() + 1);
    polys.push_back(p);
  }
  if (polys.empty())
    return;
  TCanvasPen none;
  none.Style = psClear;
  // The rectangles of a QRegion don't overlap, so the alternate rule fills every one of them.
  fSink.Polygons(none, GetBrush(), rfAlternate, polys);
}

void TVectorCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
  if (Drawing()) {
    fSink.Pixel(Map(X, Y), Color);
    return;
  }
  TPainterCanvas::SetPixel(X, Y, Color);
}

void TVectorCanvas::StrokePath()
{
  // The path is read before the base call below, which may then discard it. A subpath is sent as
  // closed when it has more than two points and ends where it began.
  if (GetRop2() != R2_NOP)
    for (const QPolygon& p : PathPolygons())
      fSink.Polyline(DevicePen(), p, p.size() > 2 && p.first() == p.last());
  TPainterCanvas::StrokePath();
}

void TVectorCanvas::FillPath()
{
  const std::vector<QPolygon> polys = PathPolygons();
  if (GetRop2() != R2_NOP && !polys.empty()) {
    TCanvasPen none;
    none.Style = psClear;
    // All subpaths go out in a single call so that the fill mode can work across them; sent one by
    // one, an inner outline could not cut a hole.
    fSink.Polygons(none, GetBrush(), GetPolyFillMode(), polys);
  }
  TPainterCanvas::FillPath();
}

void TVectorCanvas::StrokeAndFillPath()
{
  const std::vector<QPolygon> polys = PathPolygons();
  if (GetRop2() != R2_NOP && !polys.empty())
    fSink.Polygons(DevicePen(), GetBrush(), GetPolyFillMode(), polys);
  TPainterCanvas::StrokeAndFillPath();
}

// Sends the whole current clip, not the change to it; a null pointer stands for no clip.
void TVectorCanvas::EmitClip() { fSink.Clip(HasClip() ? &GetClipRegion() : nullptr); }

void TVectorCanvas::SelectClipPath(TRegionCombine Mode)
{
  TPainterCanvas::SelectClipPath(Mode);
  EmitClip();
}

void TVectorCanvas::SelectClipRegion(const TRegion* Region)
{
  TPainterCanvas::SelectClipRegion(Region);
  EmitClip();
}

void TVectorCanvas::ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode)
{
  TPainterCanvas::ExtSelectClipRegion(Region, Mode);
  EmitClip();
}

bool TVectorCanvas::RestoreDC()
{
  const bool had = HasClip();
  // A copy, because the base call replaces the region. The sink hears of a restore only when the
  // clip appeared, vanished or changed shape.
  const TRegion before = GetClipRegion();
  const bool ok = TPainterCanvas::RestoreDC();
  if (had != HasClip() || (HasClip() && !(before.ToQRegion() == GetClipRegion().ToQRegion())))
    EmitClip();
  return ok;
}

void TVectorCanvas::TextOut(int32_t X, int32_t Y, const QString& Text)
{
  if (!Drawing()) {
    TPainterCanvas::TextOut(X, Y, Text);
    return;
  }
  if (Text.isEmpty())
    return;
  const TCanvasTransform& t = GetWorldTransform();
  TFont font = GetFont();
  int32_t escapement = font.Escapement;
  if (!(t == TCanvasTransform{})) {
    // The transform's turn joins the font's; its scale scales the font.
    const double turn = std::atan2(-t.eM12, t.eM11) * 1800.0 / 3.14159265358979323846;
    // Escapement counts tenths of a degree, counterclockwise, while device y grows downwards,
    // hence the minus sign above. A transform with eM11 = 0 and eM12 = -1 turns text upwards and
    // adds 900.
    escapement += Clamp32(turn);
    const double s = std::sqrt(std::fabs(t.eM11 * t.eM22 - t.eM12 * t.eM21));
    // Scaling keeps the sign of the height and leaves a zero at zero: -12 at scale 2 becomes -24.
    font.Height = Clamp32(font.Height * s);
    font.Width = Clamp32(font.Width * s);
  }
  fSink.Text(font, escapement, Map(X, Y), Text, !GetBkTransparent(), GetBkColor(), GetTextCharacterExtra());
}

int32_t TVectorCanvas::DrawText(const QString& Text, TRect& R, uint32_t Flags)
{
  // Measuring works on a copy, so R changes only when the caller asked for DT_CALCRECT. The
  // measured height is also what a drawing call returns.
  TRect measure = R;
  const int32_t height = TPainterCanvas::DrawText(Text, measure, Flags | DT_CALCRECT);
  if ((Flags & DT_CALCRECT) != 0) {
    R = measure;
    return height;
  }
  if (!Drawing())
    return TPainterCanvas::DrawText(Text, R, Flags);
  // Lines as the text gives them (no word wrapping), each aligned in R.
  const QStringList lines = Text.split(QLatin1Char('\n'));
  const int32_t lineHeight = TextExtent(QStringLiteral("Ag")).cy;
  const int32_t total = lineHeight * static_cast<int32_t>(lines.size());
  // Vertical alignment applies only together with DT_SINGLELINE. In an R from 0 to 100 with a line
  // height of 20, centring starts at 40 and bottom alignment at 80.
  int32_t y = R.Top;
  if ((Flags & DT_SINGLELINE) != 0 && (Flags & DT_VCENTER) != 0)
    y = R.Top + (R.Bottom - R.Top - total) / 2;
  else if ((Flags & DT_SINGLELINE) != 0 && (Flags & DT_BOTTOM) != 0)
    y = R.Bottom - total;
  for (const QString& raw : lines) {
    QString line = raw;
    line.remove(QLatin1Char('\r'));
    if ((Flags & DT_NOPREFIX) == 0)
      line.remove(QLatin1Char('&'));
    // Measured after the carriage return and prefix marks are gone, so alignment follows the text
    // actually shown.
    const int32_t w = TextExtent(line).cx;
    int32_t x = R.Left;
    if ((Flags & DT_CENTER) != 0)
      x = R.Left + (R.Right - R.Left - w) / 2;
    else if ((Flags & DT_RIGHT) != 0)
      x = R.Right - w;
    TextOut(x, y, line);
    y += lineHeight;
  }
  return height;
}

void TVectorCanvas::EmitImage(const TRect& Dest, const QImage& Image, bool Transparent)
{
  if (Image.isNull() || Dest.Left == Dest.Right || Dest.Top == Dest.Bottom)
    return;
  const QPoint a = Map(Dest.Left, Dest.Top), b = Map(Dest.Right, Dest.Bottom);
  // A destination whose edges swap after mapping means a mirrored image. Left 100 and Right 40
  // flip it horizontally and give a box at 40 that is 60 wide, so the sink receives positive sizes
  // only.
  const QImage shown = Image.mirrored(b.x() < a.x(), b.y() < a.y());
  const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
  // Mapping can shrink a small destination to nothing even though the check at the top passed.
  if (box.width() > 0 && box.height() > 0)
    fSink.Image(box, shown, Transparent);
}

void TVectorCanvas::StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent)
{
  if (!Drawing())
    return;
  EmitImage(Dest, Image, Transparent);
}

void TVectorCanvas::StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source)
{
  if (!Drawing())
    return;
  // Source excludes its right and bottom edges while this QRect constructor includes them, hence
  // the -1. The intersection keeps copy() from inventing pixels outside the image.
  const QRect src = QRect(QPoint(Source.Left, Source.Top), QPoint(Source.Right - 1, Source.Bottom - 1)) & Image.rect();
  if (!src.isEmpty())
    EmitImage(Dest, Image.copy(src), false);
}

void TVectorCanvas::BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop)
{
  // Only plain copies are carried: the combining modes are screen effects.
  if (!Drawing() || Rop != rop3SrcCopy)
    return;
  // The image's pixel size is taken as logical units, so the world transform scales a plain copy
  // too.
  EmitImage(TRect{X, Y, X + Image.width(), Y + Image.height()}, Image, false);
}

// Packs the image as 24-bit DIB rows: bottom row first, blue before red, each row padded with
// zeros to a multiple of four bytes. A null image gives an empty array.
QByteArray DibRows24(const QImage& Image)
{
  const QImage img = Image.convertToFormat(QImage::Format_RGB888);
  const int w = img.width(), h = img.height();
  // Rounds the row up to four bytes: 5 pixels take 15 bytes, and 15 + 3 = 18 with the low two bits
  // cleared is 16.
  const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
  QByteArray out(stride * h, '\0');
  for (int y = 0; y < h; ++y) {
    const uchar* src = img.constScanLine(y);
    char* dst = out.data() + stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      dst[x * 3] = static_cast<char>(src[x * 3 + 2]);
      dst[x * 3 + 1] = static_cast<char>(src[x * 3 + 1]);
      dst[x * 3 + 2] = static_cast<char>(src[x * 3]);
    }
  }
  return out;
}

// Paints the background white: each pixel with the colour of the bottom left one is replaced,
// wherever it lies in the image. A null image comes back null.
QImage KeyedToWhite(const QImage& Image)
{
  QImage img = Image.convertToFormat(QImage::Format_RGB32);
  if (img.isNull())
    return img;
  // Read before the loop, which overwrites this very pixel. The mask leaves the top byte out of
  // the comparison.
  const QRgb key = img.pixel(0, img.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key)
        line[x] = 0xFFFFFFFF;
  }
  return img;
}
