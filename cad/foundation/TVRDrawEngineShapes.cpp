// Lines, polygons, rectangles, circles, markers and the hit regions of the
// render engine.
#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRMarkerRun.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"
#include "cad/foundation/VRIntersect.h"

namespace {

// Markers drawn one after another (at the end of this file).
namespace marker_run {
bool Ready(const TVRDrawEngine& Engine, TColor Color, bool XorMode);
void Note(const TVRDrawEngine& Engine, TColor Color, bool XorMode);
void Draw(TVRDrawEngine& Engine, uint8_t Kind, TColor Color, TPoint D, double Size, bool XorMode);
void Shape(TVRDrawEngine& Engine, uint8_t Kind, TColor Color, TPoint D, double Size);
bool Left(const TVRDrawEngine& Engine, TColor Color, bool XorMode);

}  // namespace marker_run

// Dashed lines: stroke and gap lengths in world units.
constexpr double kDashLength = 2.0;
constexpr double kDashGap = 0.75;
// A dashed line longer than this many dashes is drawn solid: each dash is far
// below a pixel at any zoom that shows the whole line, and walking it would
// stall the paint.
constexpr double kMaxDashes = 1.0e6;
// Circle hatch: line spacing in world units, and the most lines drawn.
constexpr double kHatchStep = 1.2;
constexpr double kMaxHatchLines = 1.0e5;
// Head sizes handed to the plain-line calls, which draw no heads with them.
constexpr double kPlainHeadLength = 3.5;
constexpr double kPlainHeadHalfWidth = 1.2;

// Point buffers reused from call to call: figures draw many small polygons
// per paint, and a fresh allocation for each would show in the paint time.
TPointArr& DeviceBuffer()
{
  thread_local TPointArr buffer;
  buffer.clear();
  return buffer;
}

TPointArr& ClosedBuffer()
{
  thread_local TPointArr buffer;
  buffer.clear();
  return buffer;
}

}  // namespace

int32_t TVRDrawEngine::DeviceCoord(double V)
{
  if (std::isnan(V))
    return 0;
  // Within +-kMaxDeviceCoord: sizes and offsets taken from device
  // coordinates never overflow, however far out a figure lies.
  return static_cast<int32_t>(std::clamp<int64_t>(Round(V), -kMaxDeviceCoord, kMaxDeviceCoord));
}

// ---------------------------------------------------------------------------
// Lines and polylines
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawLine(const TDoublePoint& P1, const TDoublePoint& P2)
{
  MoveTo(P1);
  LineTo(P2);
}

void TVRDrawEngine::DrawLineXY(TColor Color, int32_t Width, double X1, double Y1, double X2, double Y2,
                               int32_t PenStyle)
{
  SetPen(Width, PenStyle, Color);
  SetBrush(clNone, bsClear);
  DrawLine(DoublePoint(X1, Y1), DoublePoint(X2, Y2));
}

void TVRDrawEngine::DrawDashedLine(const TDoublePoint& P1, const TDoublePoint& P2)
{
  const double dx = P2.X - P1.X;
  const double dy = P2.Y - P1.Y;
  const double dz = P2.Z - P1.Z;
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length) || length <= 0)
    return;
  if (length / (kDashLength + kDashGap) > kMaxDashes) {
    DrawLine(P1, P2);
    return;
  }
  // The height runs along with the plan position, so a sloped run projects
  // its dashes where the run lies.
  auto at = [&](double d) {
    const double f = d / length;
    return DoublePoint3D(P1.X + dx * f, P1.Y + dy * f, P1.Z + dz * f);
  };
  for (double pos = 0; pos < length; pos += kDashLength + kDashGap) {
    const double end = std::min(pos + kDashLength, length);
    DrawLine(at(pos), end >= length ? P2 : at(end));
  }
}

void TVRDrawEngine::DrawPolyline(const TDoublePointArr& Points)
{
  TPointArr& device = DeviceBuffer();
  for (const TDoublePoint& p : Points)
    device.push_back(WorldToDevicePoint(p));
  DrawDevicePolyline(device);
}

void TVRDrawEngine::DrawPolygon(const TDoublePointArr& Points, TRegionHandle& Region)
{
  TPointArr& device = DeviceBuffer();
  for (const TDoublePoint& p : Points)
    device.push_back(WorldToDevicePoint(p));
  DrawDevicePolygon(device, Region);
}

void TVRDrawEngine::DrawPointList(const TDoublePointArr& Points, bool Filled)
{
  if (Filled) {
    TRegionHandle none = TRegionHandle::None();
    DrawPolygon(Points, none);
  } else {
    DrawPolyline(Points);
  }
}

void TVRDrawEngine::DrawDevicePolygon(const TPoint* Points, size_t Count, TRegionHandle& Region)
{
  if (Points == nullptr || Count == 0)
    return;
  // The outline is closed by its points (the first repeated), so the last
  // edge is drawn like every other one and the region has the same vertices.
  TPointArr& closed = ClosedBuffer();
  closed.assign(Points, Points + Count);
  closed.push_back(Points[0]);
  Canvas->Polygon(closed.data(), closed.size());
  if (Region.WantsRegion())
    Region.Offer(TRegion::Polygon(closed, rfAlternate));
}

void TVRDrawEngine::DrawDevicePolygon(const TPointArr& Points, TRegionHandle& Region)
{
  DrawDevicePolygon(Points.data(), Points.size(), Region);
}

void TVRDrawEngine::DrawDevicePolyline(const TPointArr& Points)
{
  Canvas->Polyline(Points.data(), Points.size());
}

// ---------------------------------------------------------------------------
// Rectangles and four-cornered shapes
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawStyledPolygon(const TDoublePointArr& Points, TColor PenColor, int32_t PenWidth,
                                      int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region,
                                      const QImage* Pattern)
{
  SetBrush(BrushColor, BrushStyle);
  SetPen(PenWidth, PenStyle, PenColor);
  if (Pattern != nullptr && !Pattern->isNull()) {
    const TCanvasBrush previous = Canvas->GetBrush();
    TCanvasBrush patterned = previous;
    patterned.Pattern = *Pattern;
    Canvas->SetBrush(patterned);
    DrawPolygon(Points, Region);
    Canvas->SetBrush(previous);
    return;
  }
  DrawPolygon(Points, Region);
}

void TVRDrawEngine::DrawQuad(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                             const TDoublePoint& P4, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                             TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region)
{
  DrawStyledPolygon({P4, P3, P2, P1}, PenColor, PenWidth, PenStyle, BrushColor, BrushStyle, Region, nullptr);
}

void TVRDrawEngine::DrawQuad2(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                              const TDoublePoint& P4, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                              TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region)
{
  DrawQuad(P1, P2, P3, P4, PenColor, PenWidth, PenStyle, BrushColor, BrushStyle, Region);
}

void TVRDrawEngine::DrawRect(const TDoublePoint& P1, const TDoublePoint& P2, TColor PenColor, int32_t PenWidth,
                             int32_t PenStyle, TColor BrushColor, int32_t BrushStyle)
{
  TRegionHandle none = TRegionHandle::None();
  DrawQuad(P1, DoublePoint3D(P2.X, P1.Y, P1.Z), P2, DoublePoint3D(P1.X, P2.Y, P2.Z), PenColor, PenWidth, PenStyle,
           BrushColor, BrushStyle, none);
}

void TVRDrawEngine::DrawRectXY(TColor PenColor, int32_t PenWidth, double X1, double Y1, double X2, double Y2,
                               int32_t PenStyle, TColor BrushColor, int32_t BrushStyle)
{
  TRegionHandle none = TRegionHandle::None();
  DrawQuad(DoublePoint(X1, Y1), DoublePoint(X2, Y1), DoublePoint(X2, Y2), DoublePoint(X1, Y2), PenColor, PenWidth,
           PenStyle, BrushColor, BrushStyle, none);
}

void TVRDrawEngine::DrawRectAt(const TDoublePoint& P, TColor PenColor, double Width, double Height, int32_t PenWidth,
                               int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region)
{
  SetPen(PenWidth, PenStyle, PenColor);
  SetBrush(BrushColor, BrushStyle);
  const TPoint topLeft = WorldToDevicePoint(P);
  const int64_t right = int64_t(topLeft.X) + DeviceCoord(DeviceLength(Width));
  const int64_t bottom = int64_t(topLeft.Y) + DeviceCoord(DeviceLength(Height));
  const int32_t r = DeviceCoord(static_cast<double>(right));
  const int32_t b = DeviceCoord(static_cast<double>(bottom));
  Canvas->Rectangle(topLeft.X, topLeft.Y, r, b);
  if (Region.WantsRegion())
    Region.Offer(TRegion::Rect(topLeft.X, topLeft.Y, r, b));
}

void TVRDrawEngine::DrawDeviceRectangle(double X1, double Y1, double X2, double Y2)
{
  Canvas->Rectangle(DeviceCoord(X1), DeviceCoord(Y1), DeviceCoord(X2), DeviceCoord(Y2));
}

// ---------------------------------------------------------------------------
// Circles, ellipses, dots
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawCircleRgn(const TDoublePoint& Centre, TColor PenColor, double Radius, int32_t PenWidth,
                                  int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region,
                                  bool Hatch)
{
  SetPen(PenWidth, PenStyle, PenColor);
  SetBrush(BrushColor, BrushStyle);
  const TPoint c = WorldToDevicePoint(Centre);
  const int32_t r = DeviceCoord(DeviceLength(Radius));
  const int32_t x1 = DeviceCoord(double(c.X) - r), y1 = DeviceCoord(double(c.Y) - r);
  const int32_t x2 = DeviceCoord(double(c.X) + r), y2 = DeviceCoord(double(c.Y) + r);
  Canvas->Ellipse(x1, y1, x2, y2);
  if (Region.WantsRegion())
    Region.Offer(TRegion::Ellipse(x1, y1, x2, y2));

  if (!Hatch || !Region.HasRegion())
    return;
  const double hatchLines = (2 * Radius + kHatchStep) / kHatchStep;
  if (!std::isfinite(Radius) || hatchLines > kMaxHatchLines)
    return;

  // The hatch is clipped to the circle inside whatever clip the view has set
  // (its rulers and detail window stay clean), and that clip comes back after.
  const bool hadClip = Canvas->HasClip();
  const TRegion previousClip = Canvas->GetClipRegion();
  Canvas->ExtSelectClipRegion(*Region.Get(), rcAnd);

  TDoublePoint base1 = DoublePoint3D(Centre.X - Radius, Centre.Y - Radius, Centre.Z);
  TDoublePoint base2 = DoublePoint3D(Centre.X + Radius, Centre.Y - Radius, Centre.Z);
  do {
    TDoublePoint a = RotatePoint(Centre, base1, VR_QUARTER_PI);
    TDoublePoint b = RotatePoint(Centre, base2, VR_QUARTER_PI);
    ExtendSegment(a, b, 10);
    TDoublePoint ip1, ip2;
    int32_t count = 0;
    LineCircleIntersections(a, b, Centre, Radius, ip1, ip2, count, false);
    if (count == 2)
      DrawLineWithEnds(PointWithZ(ip1, Centre.Z), PointWithZ(ip2, Centre.Z), PenColor, 1, psSolid, rsNone,
                       kPlainHeadLength, kPlainHeadHalfWidth, false);
    base1.Y += kHatchStep;
    base2.Y += kHatchStep;
  } while (Centre.Y + Radius + kHatchStep >= base1.Y);

  Canvas->SelectClipRegion(hadClip ? &previousClip : nullptr);
}

void TVRDrawEngine::DrawCircleXY(TColor PenColor, int32_t PenWidth, double X, double Y, double Radius,
                                 int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region,
                                 bool Hatch)
{
  DrawCircleRgn(DoublePoint(X, Y), PenColor, Radius, PenWidth, PenStyle, BrushColor, BrushStyle, Region, Hatch);
}

void TVRDrawEngine::DrawCircle(const TDoublePoint& Centre, double Radius)
{
  const TPoint c = WorldToDevicePoint(Centre);
  const int32_t r = DeviceCoord(DeviceLength(Radius));
  Canvas->Ellipse(DeviceCoord(double(c.X) - r), DeviceCoord(double(c.Y) - r), DeviceCoord(double(c.X) + r),
                  DeviceCoord(double(c.Y) + r));
}

void TVRDrawEngine::DrawDeviceCircle(int32_t X, int32_t Y, int32_t Radius, TColor PenColor, int32_t PenWidth,
                                     int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region)
{
  SetPen(PenWidth, PenStyle, PenColor);
  SetBrush(BrushColor, BrushStyle);
  const int32_t x1 = DeviceCoord(double(X) - Radius), y1 = DeviceCoord(double(Y) - Radius);
  const int32_t x2 = DeviceCoord(double(X) + Radius), y2 = DeviceCoord(double(Y) + Radius);
  Canvas->Ellipse(x1, y1, x2, y2);
  if (Region.WantsRegion())
    Region.Offer(TRegion::Ellipse(x1, y1, x2, y2));
}

void TVRDrawEngine::DrawDeviceEllipseRect(double X1, double Y1, double X2, double Y2)
{
  Canvas->Ellipse(DeviceCoord(X1), DeviceCoord(Y1), DeviceCoord(X2), DeviceCoord(Y2));
}

void TVRDrawEngine::DrawDot(const TDoublePoint& P)
{
  const TPoint d = WorldToDevicePoint(P);
  Canvas->Ellipse(DeviceCoord(double(d.X) - 1), DeviceCoord(double(d.Y) - 1), DeviceCoord(double(d.X) + 1),
                  DeviceCoord(double(d.Y) + 1));
}

void TVRDrawEngine::DrawColoredDot(const TDoublePoint& P, TColor Color)
{
  SetPen(1, psSolid, Color);
  SetBrush(Color, bsSolid);
  DrawDot(P);
}

void TVRDrawEngine::DrawRotatedEllipse(const TDoublePoint& Centre, double R1, double R2, double Angle)
{
  constexpr int kSteps = 500;
  double xc = Centre.X, yc = Centre.Y, zc = Centre.Z;
  WorldToDevice(xc, yc, zc);
  const double r1 = DeviceLength(R1);
  const double r2 = DeviceLength(R2);
  const double cosA = std::cos(Angle), sinA = std::sin(Angle);
  TPointArr points(kSteps + 1);
  for (int i = 0; i < kSteps; ++i) {
    const double t = double(i) / kSteps * VR_TWO_PI;
    const double ct = std::cos(t), st = std::sin(t);
    points[i] = RoundPoint(xc - r1 * ct * cosA + r2 * st * sinA, yc + r1 * ct * sinA + r2 * st * cosA);
  }
  // The last point is the first: the library's truncated two pi would
  // otherwise leave it a rounding away.
  points[kSteps] = points[0];
  Canvas->Polygon(points.data(), points.size());
}

// ---------------------------------------------------------------------------
// Crosses and markers
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawCross(const TDoublePoint& Centre, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                              double R, bool Diagonal)
{
  TDoublePoint v1 = DoublePoint3D(Centre.X, Centre.Y - R, Centre.Z);
  TDoublePoint v2 = DoublePoint3D(Centre.X, Centre.Y + R, Centre.Z);
  TDoublePoint h1 = DoublePoint3D(Centre.X - R, Centre.Y, Centre.Z);
  TDoublePoint h2 = DoublePoint3D(Centre.X + R, Centre.Y, Centre.Z);
  if (Diagonal) {
    v1 = RotatePoint(Centre, v1, VR_QUARTER_PI);
    v2 = RotatePoint(Centre, v2, VR_QUARTER_PI);
    h1 = RotatePoint(Centre, h1, VR_QUARTER_PI);
    h2 = RotatePoint(Centre, h2, VR_QUARTER_PI);
  }
  DrawLineWithEnds(v1, v2, PenColor, PenWidth, PenStyle, rsNone, kPlainHeadLength, kPlainHeadHalfWidth, false);
  DrawLineWithEnds(h1, h2, PenColor, PenWidth, PenStyle, rsNone, kPlainHeadLength, kPlainHeadHalfWidth, false);
}

void TVRDrawEngine::DrawMarker(uint8_t Kind, TColor Color, double X, double Y, double Z, double Size, bool XorMode)
{
  marker_run::Draw(*this, Kind, Color, WorldToDevicePoint(DoublePoint3D(X, Y, Z)), Size, XorMode);
}

void TMarkerRun::Draw(uint8_t Kind, TColor Color, double X, double Y, double Z, double Size, bool XorMode)
{
  // The engine's point map: a plain view's is applied here as the view's
  // function would, without a call through it for every grip.
  if (!fMapKnown) {
    fMapKnown = true;
    if (const auto* plain = fEngine.OnWorldToDevice.target<TPlainWorldToDevice>()) {
      fMap = plain->Now(plain->View);
      fMapped = true;
    }
  }
  TPoint d;
  if (fMapped) {
    double x = X, y = Y;
    fMap.Apply(x, y);
    d = TPoint{RoundDeviceCoordInline(x), RoundDeviceCoordInline(y)};
  } else {
    d = fEngine.WorldToDevicePoint(DoublePoint3D(X, Y, Z));
  }
  // Boxes, crosses, round and spacing grips of a colour whose pixels are known, set
  // straight into them: the pen, mode and brush are not needed for that.
  if ((Kind <= 2 || Kind == 4) && !XorMode) {
    for (size_t i = 0; i < fHeldCount; ++i) {
      if (fHeld[i].Color != Color)
        continue;
      if (Direct(fHeld[i].Pixels, Kind, d.X, d.Y, Size)) {
        fOwing = !(fKept && Color == fColor && !fXorMode);
        fOwed = Color;
        return;
      }
      break;
    }
  }
  // The marker before left the pen, mode and brush of this colour and mode
  // on this plain canvas, and nothing was drawn or set since: the check
  // DrawMarker makes would find them so.
  fOwing = false;
  if (fKept && Kind <= 4 && Color == fColor && XorMode == fXorMode) {
    marker_run::Shape(fEngine, Kind, Color, d, Size);
  } else {
    marker_run::Draw(fEngine, Kind, Color, d, Size, XorMode);
    // Kinds 0 to 4 draw with what they set; the others change the brush.
    fKept = Kind <= 4 && marker_run::Left(fEngine, Color, XorMode);
    fColor = Color;
    fXorMode = XorMode;
  }
  if (fKept && (Kind <= 2 || Kind == 4) && !XorMode)
    TakePixels(Kind, Size);
}

void TMarkerRun::TakePixels(uint8_t Kind, double Size)
{
  size_t at = 0;
  while (at < fHeldCount && fHeld[at].Color != fColor)
    ++at;
  if (at < fHeldCount) {
    // Asked again only for a kind (or a round grip's size) it did not give.
    const TGripPixels& p = fHeld[at].Pixels;
    if ((Kind == 0 && p.Boxes) || ((Kind == 2 || Kind == 4) && p.Lines) ||
        (Kind == 1 && p.Ovals && static_cast<double>(p.OvalSize) == 2 * Size + 2))
      return;
  }
  // A kept state lies on a plain painter canvas (marker_run::Left).
  TCanvas* canvas = fEngine.GetCanvas();
  if (!canvas || typeid(*canvas) != typeid(TPainterCanvas))
    return;
  if (at == fHeldCount) {
    if (fHeldCount < kHeld) {
      ++fHeldCount;
    } else {
      at = fHeldNext;
      fHeldNext = (fHeldNext + 1) % kHeld;
    }
  }
  fHeld[at].Color = fColor;
  static_cast<TPainterCanvas*>(canvas)->GripPixels(fHeld[at].Pixels);
}

void TMarkerRun::Settle()
{
  if (!fOwing)
    return;
  fOwing = false;
  marker_run::Draw(fEngine, 7, fOwed, TPoint{}, 0, false);
  fKept = marker_run::Left(fEngine, fOwed, false);
  fColor = fOwed;
  fXorMode = false;
}

bool TMarkerRun::Direct(const TGripPixels& P, uint8_t Kind, int64_t X, int64_t Y, double Size)
{
  // Grips have a whole size of a pixel or more: Shape's corners are then
  // the grip's pixel a whole size away each way (one more for a round
  // grip's box), and none is clamped once the marker lies inside the image.
  if (!(Size >= 1 && Size <= 1.0e9))
    return false;
  const int64_t m = static_cast<int64_t>(Size);
  if (static_cast<double>(m) != Size)
    return false;
  if (Kind == 0) {
    // Rectangle(X - m, Y - m, X + m, Y + m): its pixels up to but not
    // including the far corner.
    if (!P.Boxes || !P.Holds(X - m, Y - m, X + m - 1, Y + m - 1))
      return false;
    P.Box(X - m, Y - m, X + m, Y + m);
    return true;
  }
  if (Kind == 1) {
    // Ellipse(X - m - 1, Y - m - 1, X + m + 1, Y + m + 1).
    const int64_t x1 = X - m - 1, y1 = Y - m - 1;
    if (!P.Ovals || P.OvalSize != 2 * m + 2 ||
        !P.Holds(x1 + P.OvalLeft, y1 + P.OvalTop, x1 + P.OvalRight, y1 + P.OvalBottom))
      return false;
    P.Oval(x1, y1);
    return true;
  }
  if (Kind == 2) {
    // A line from (X, Y - m) to (X, Y + m) and one from (X - m, Y) to
    // (X + m, Y), each without its end; the canvas's pen is left at the
    // second's end, as LineTo leaves it.
    if (!P.Lines || !P.Holds(X - m, Y - m, X + m - 1, Y + m - 1))
      return false;
    P.Down(X, Y - m, Y + m);
    P.Across(Y, X - m, X + m);
    fEngine.GetCanvas()->MoveTo(static_cast<int32_t>(X + m), static_cast<int32_t>(Y));
    return true;
  }
  if (Kind == 4) {
    // From (l, Y + m) up to (l, Y - m), on to (l + 2m, Y) and back to
    // (l, Y + m), with l = X - m + 3: each line without its end, step i of
    // the slanted ones i pixels across and (i + 1) / 2 down or up (their
    // walk's rounding), the pen left at the last end.
    const int64_t l = X - m + 3;
    if (!P.Lines || !P.Holds(l, Y - m, l + 2 * m, Y + m))
      return false;
    P.Down(l, Y - m + 1, Y + m + 1);
    for (int64_t i = 0; i < 2 * m; ++i) {
      *P.At(l + i, Y - m + (i + 1) / 2) = P.LinePixel;
      *P.At(l + 2 * m - i, Y + (i + 1) / 2) = P.LinePixel;
    }
    fEngine.GetCanvas()->MoveTo(static_cast<int32_t>(l), static_cast<int32_t>(Y + m));
    return true;
  }
  return false;
}

namespace {
// The innermost grip walk's run on this thread.
thread_local TGripRun* gGripRun = nullptr;
}  // namespace

TGripRun::TGripRun(TVRDrawEngine& Engine) : fRun(Engine), fOuter(gGripRun) { gGripRun = this; }

TGripRun::~TGripRun() { gGripRun = fOuter; }

TMarkerRun* TGripRun::For(const void* Figure, const TVRDrawEngine& Engine)
{
  TGripRun* walk = gGripRun;
  return walk && Figure && walk->fFigure == Figure && &walk->fRun.fEngine == &Engine ? &walk->fRun : nullptr;
}

// ---------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------

TRegion TVRDrawEngine::CreatePolygonRegion(const TDoublePointArr& Points)
{
  TPointArr device;
  device.reserve(Points.size());
  for (const TDoublePoint& p : Points)
    device.push_back(WorldToDevicePoint(p));
  return TRegion::Polygon(device, rfAlternate);
}

TRegion TVRDrawEngine::CreateQuadRegion(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                                        const TDoublePoint& P4)
{
  return CreateDeviceQuadRegion(WorldToDevicePoint(P1), WorldToDevicePoint(P2), WorldToDevicePoint(P3),
                                WorldToDevicePoint(P4));
}

TRegion TVRDrawEngine::CreateDevicePolygonRegion(const TPointArr& Points)
{
  return TRegion::Polygon(Points, rfAlternate);
}

TRegion TVRDrawEngine::CreateDeviceQuadRegion(const TPoint& P1, const TPoint& P2, const TPoint& P3, const TPoint& P4)
{
  const TPoint corners[4] = {P1, P2, P3, P4};
  return TRegion::Polygon(corners, 4, rfAlternate);
}

TRegion TVRDrawEngine::CreateSegmentRegion(const TDoublePoint& P1, const TDoublePoint& P2, double HalfWidth)
{
  TDoublePoint a = P1, b = P2;
  WorldToDevice(a.X, a.Y, a.Z);
  WorldToDevice(b.X, b.Y, b.Z);
  TDoublePoint a1, b1, a2, b2;
  OffsetSegment(a, b, a1, b1, HalfWidth + 1);
  OffsetSegment(a, b, a2, b2, -(HalfWidth + 1));
  const TPoint corners[4] = {DoublePointToPoint(a1), DoublePointToPoint(b1), DoublePointToPoint(b2),
                             DoublePointToPoint(a2)};
  return TRegion::Polygon(corners, 4, rfAlternate);
}

void TVRDrawEngine::AddRectToRegion(TRegion& Region, double X1, double Y1, double X2, double Y2)
{
  Region.CombineWith(CreateDeviceRectRegion(X1, Y1, X2, Y2), rcOr);
}

// ---------------------------------------------------------------------------
// Markers in a run
// ---------------------------------------------------------------------------

namespace {
namespace marker_run {

// What the pen, mode and brush setters of the last marker left, with what
// they were given. Setting them again with the same colour and mode gives
// the same state back, so a marker finding exactly that state on the same
// plain painter canvas skips them: the grips of a selection, thousands of
// one colour, are drawn one after another.
struct TState {
  const TCanvas* Canvas = nullptr;
  bool Raster = false;
  TColor Color = clNone;
  bool XorMode = false;
  TCanvasPen CanvasPen;
  TColor BrushColor = clNone;
  TRop2 Rop = R2_COPYPEN;
  TCanvasPen Handle;
  TColor PenColor = clNone;
  int32_t PenWidth = 0;
  uint8_t PenStyle = 0;
  uint8_t PenMode = 0;
  double PenWidthScale = 0;
  bool PenStyleLocked = false;
};

thread_local TState gLast;

TState Current(const TVRDrawEngine& Engine, TColor Color, bool XorMode)
{
  const TCanvas* c = Engine.GetCanvas();
  return TState{c,
                c->SupportsRasterOps(),
                Color,
                XorMode,
                c->GetPen(),
                c->GetBrush().Color,
                c->GetRop2(),
                Engine.GetPenHandle(),
                Engine.GetPenColor(),
                Engine.GetPenWidth(),
                Engine.GetPenStyle(),
                Engine.GetPenMode(),
                Engine.GetPenWidthScale(),
                Engine.IsPenStyleLocked()};
}

bool Same(const TState& A, const TState& B)
{
  return A.Canvas == B.Canvas && A.Raster == B.Raster && A.Color == B.Color && A.XorMode == B.XorMode &&
         A.CanvasPen == B.CanvasPen && A.BrushColor == B.BrushColor && A.Rop == B.Rop && A.Handle == B.Handle &&
         A.PenColor == B.PenColor && A.PenWidth == B.PenWidth && A.PenStyle == B.PenStyle && A.PenMode == B.PenMode &&
         A.PenWidthScale == B.PenWidthScale && A.PenStyleLocked == B.PenStyleLocked;
}

// Only a plain painter canvas: one that records or exports its calls keeps
// every setting it is given.
bool Plain(const TCanvas* Canvas) { return Canvas && typeid(*Canvas) == typeid(TPainterCanvas); }

bool SolidBrush(const TCanvas& Canvas)
{
  const TCanvasBrush& b = Canvas.GetBrush();
  return b.Style == bsSolid && b.Pattern.isNull();
}

bool Ready(const TVRDrawEngine& Engine, TColor Color, bool XorMode)
{
  const TCanvas* c = Engine.GetCanvas();
  if (!Plain(c) || gLast.Canvas != c || !SolidBrush(*c))
    return false;
  return Same(Current(Engine, Color, XorMode), gLast);
}

void Note(const TVRDrawEngine& Engine, TColor Color, bool XorMode)
{
  const TCanvas* c = Engine.GetCanvas();
  if (!Plain(c) || !SolidBrush(*c)) {
    gLast.Canvas = nullptr;
    return;
  }
  gLast = Current(Engine, Color, XorMode);
}

// DrawMarker at the device point D.
void Draw(TVRDrawEngine& Engine, uint8_t Kind, TColor Color, TPoint D, double Size, bool XorMode)
{
  if (Kind == 8) {
    Draw(Engine, 2, Color, D, Size, XorMode);
    Draw(Engine, 6, Color, D, Size / 2, XorMode);
    return;
  }
  if (!Ready(Engine, Color, XorMode)) {
    Engine.SetPen(1, psSolid, Color);
    Engine.SetPenMode(XorMode ? pmXor : pmCopy);
    Engine.SetBrush(Color, bsSolid);
    Note(Engine, Color, XorMode);
  }
  Shape(Engine, Kind, Color, D, Size);
}

// The marker's shape at the device point D with the pen, mode and brush it
// was given.
void Shape(TVRDrawEngine& Engine, uint8_t Kind, TColor Color, TPoint D, double Size)
{
  TCanvas* canvas = Engine.GetCanvas();
  const TPoint d = D;
  const double x = d.X, y = d.Y, m = Size;
  // With a whole size (every grip's) each corner lies a whole number of
  // pixels from the grip's pixel: rounding gives it back, so the corners
  // are taken as they are instead of being rounded one by one.
  const bool whole = std::fabs(m) <= 1.0e9 && static_cast<double>(static_cast<int64_t>(m)) == m;
  const int64_t xi = d.X, yi = d.Y, mi = whole ? static_cast<int64_t>(m) : 0;
  auto dev = [whole](double V, int64_t Whole) {
    return whole ? static_cast<int32_t>(std::clamp<int64_t>(Whole, -kMaxDeviceCoord, kMaxDeviceCoord))
                 : TVRDrawEngine::DeviceCoord(V);
  };
  auto line = [&](double X1, int64_t WX1, double Y1, int64_t WY1, double X2, int64_t WX2, double Y2, int64_t WY2) {
    canvas->MoveTo(dev(X1, WX1), dev(Y1, WY1));
    canvas->LineTo(dev(X2, WX2), dev(Y2, WY2));
  };
  // The ellipse inside x - M .. x + M, y - M .. y + M (M = m + Grow).
  auto ellipse = [&](int64_t Grow) {
    const double g = static_cast<double>(Grow);
    canvas->Ellipse(dev(x - m - g, xi - mi - Grow), dev(y - m - g, yi - mi - Grow), dev(x + m + g, xi + mi + Grow),
                    dev(y + m + g, yi + mi + Grow));
  };
  switch (Kind) {
  case 0:
    canvas->Rectangle(dev(x - m, xi - mi), dev(y - m, yi - mi), dev(x + m, xi + mi), dev(y + m, yi + mi));
    break;
  case 1:
    ellipse(1);
    break;
  case 2:
    line(x, xi, y - m, yi - mi, x, xi, y + m, yi + mi);
    line(x - m, xi - mi, y, yi, x + m, xi + mi, y, yi);
    break;
  case 3:
    line(x - m, xi - mi, y + m, yi + mi, x + m, xi + mi, y - m, yi - mi);
    line(x + m, xi + mi, y + m, yi + mi, x - m, xi - mi, y - m, yi - mi);
    break;
  case 4:
    canvas->MoveTo(dev(x - m + 3, xi - mi + 3), dev(y + m, yi + mi));
    canvas->LineTo(dev(x - m + 3, xi - mi + 3), dev(y - m, yi - mi));
    canvas->LineTo(dev(x + m + 3, xi + mi + 3), dev(y, yi));
    canvas->LineTo(dev(x - m + 3, xi - mi + 3), dev(y + m, yi + mi));
    break;
  case 5:
    Engine.SetBrush(clNone, bsClear);
    ellipse(3);
    Engine.SetBrush(Color, bsSolid);
    ellipse(0);
    break;
  case 6:
    Engine.SetBrush(clNone, bsClear);
    ellipse(1);
    break;
  default:
    break;  // 7 and above 8: pen, mode and brush are set, nothing is drawn
  }
}

bool Left(const TVRDrawEngine& Engine, TColor Color, bool XorMode)
{
  return gLast.Canvas != nullptr && gLast.Canvas == Engine.GetCanvas() && gLast.Color == Color &&
         gLast.XorMode == XorMode;
}

}  // namespace marker_run
}  // namespace
