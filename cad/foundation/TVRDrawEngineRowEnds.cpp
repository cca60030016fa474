// Row ends (arrow heads) of the render engine, in world and in device units,
// and the lines, polylines and curves that carry them.
#include <cmath>
#include <cstdlib>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"

namespace {

// The two sizes of the device-line heads, in world units: the head is
// kDeviceHeadLength deep and kDeviceHeadHalfWidth to either side.
constexpr double kDeviceHeadLength = 1.2;
constexpr double kDeviceHeadHalfWidth = 3.5;
// Curve heads point along the curve from the point this far (straight
// distance, world units) from the end, found among this many samples.
constexpr double kCurveHeadReach = 5.0;
constexpr int32_t kCurveHeadSamples = 500;
// Device heads beyond this size or position cannot be built in pixels.
constexpr int64_t kDeviceLimit = 100000000;

enum class THeadAt { None, End, Start, Both };

// Where a row style puts its heads and whether they are solid.
THeadAt HeadsOf(int32_t RowStyle, bool& Filled)
{
  Filled = RowStyle >= rsRightSolid && RowStyle <= rsBothSolid;
  switch (RowStyle) {
  case rsRightSolid:
  case rsRightLight: return THeadAt::End;
  case rsLeftSolid:
  case rsLeftLight: return THeadAt::Start;
  case rsBothSolid:
  case rsBothLight: return THeadAt::Both;
  default: return THeadAt::None;
  }
}

bool HasStartHead(THeadAt At)
{
  return At == THeadAt::Start || At == THeadAt::Both;
}

bool HasEndHead(THeadAt At)
{
  return At == THeadAt::End || At == THeadAt::Both;
}

}  // namespace

// ---------------------------------------------------------------------------
// World heads
// ---------------------------------------------------------------------------

void TVRDrawEngine::RowHeadPoints(TDoublePoint& Base1, TDoublePoint& Tip, TDoublePoint& Base2, double X1, double Y1,
                                  double X2, double Y2, double L, double W) const
{
  const double dx = X2 - X1;
  const double dy = Y2 - Y1;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length))
    return;
  // Axis-parallel segments get exact offsets; others the unit direction u and
  // its left normal n.
  double ux, uy;
  if (dy == 0) {
    ux = dx > 0 ? 1 : -1;
    uy = 0;
  } else if (dx == 0) {
    ux = 0;
    uy = dy > 0 ? 1 : -1;
  } else {
    ux = dx / length;
    uy = dy / length;
  }
  const double nx = -uy, ny = ux;
  Tip = DoublePoint(X2, Y2);
  Base1 = DoublePoint(X2 - L * ux + W * nx, Y2 - L * uy + W * ny);
  Base2 = DoublePoint(X2 - L * ux - W * nx, Y2 - L * uy - W * ny);
}

void TVRDrawEngine::DrawRowHead(bool Filled, double X1, double Y1, double X2, double Y2, double L, double W)
{
  TRegionHandle none = TRegionHandle::None();
  DrawRowHeadRgn(Filled, none, X1, Y1, X2, Y2, L, W);
}

void TVRDrawEngine::DrawRowHeadRgn(bool Filled, TRegionHandle& Region, double X1, double Y1, double X2, double Y2,
                                   double L, double W)
{
  // A segment without a direction (length 0, or not a number) has no head.
  const double length = std::hypot(X2 - X1, Y2 - Y1);
  if (!(length > 0) || !std::isfinite(length))
    return;
  TDoublePoint base1, tip, base2;
  RowHeadPoints(base1, tip, base2, X1, Y1, X2, Y2, L, W);
  if (Filled)
    DrawPolygon({base1, tip, base2}, Region);
  else
    DrawPolyline({base1, tip, base2});
}

void TVRDrawEngine::DrawRowEnds(TColor Color, int32_t RowStyle, double X1, double Y1, double X2, double Y2,
                                int32_t Width, double L, double W, bool WhiteHead)
{
  SetPen(Width, psSolid, Color);
  SetBrush(WhiteHead ? clWhite : Color, bsSolid);
  bool filled = false;
  const THeadAt at = HeadsOf(RowStyle, filled);
  if (HasStartHead(at))
    DrawRowHead(filled, X2, Y2, X1, Y1, L, W);
  if (HasEndHead(at))
    DrawRowHead(filled, X1, Y1, X2, Y2, L, W);
}

void TVRDrawEngine::DrawPolylineRowEnds(const TDoublePointArr& Points, TColor Color, int32_t Width, int32_t RowStyle,
                                        double L, double W)
{
  SetPen(Width, psSolid, Color);
  SetBrush(Color, bsSolid);
  const size_t n = Points.size();
  if (n < 2)
    return;
  bool filled = false;
  const THeadAt at = HeadsOf(RowStyle, filled);
  if (HasStartHead(at))
    DrawRowHead(filled, Points[1].X, Points[1].Y, Points[0].X, Points[0].Y, L, W);
  if (HasEndHead(at))
    DrawRowHead(filled, Points[n - 2].X, Points[n - 2].Y, Points[n - 1].X, Points[n - 1].Y, L, W);
}

void TVRDrawEngine::DrawCurveRowEnds(const TDoublePointArr& Points, int32_t Count, TColor Color, int32_t Width,
                                     int32_t RowStyle, double L, double W)
{
  SetPen(Width, psSolid, Color);
  SetBrush(Color, bsSolid);
  const int64_t count = std::min<int64_t>(std::max<int32_t>(Count, 0), static_cast<int64_t>(Points.size()));
  const int64_t pieces = count >= 4 ? (count - 1) / 3 : 0;
  if (pieces == 0)
    return;
  bool filled = false;
  const THeadAt at = HeadsOf(RowStyle, filled);
  if (HasStartHead(at)) {
    // Samples walk from the start; none far enough leaves the start itself,
    // and a head from a point to itself is not drawn.
    const TDoublePoint& s = Points[0];
    TDoublePoint from;
    BezierPointAtDistanceFromStart(s, Points[1], Points[2], Points[3], kCurveHeadReach, kCurveHeadSamples, from);
    DrawRowHead(filled, from.X, from.Y, s.X, s.Y, L, W);
  }
  if (HasEndHead(at)) {
    // The last piece walked backwards from its end point, so that a piece
    // too short for the reach leaves the end point itself (no head).
    const size_t b = static_cast<size_t>(3 * (pieces - 1));
    const TDoublePoint& e = Points[b + 3];
    TDoublePoint from;
    BezierPointAtDistanceFromStart(e, Points[b + 2], Points[b + 1], Points[b], kCurveHeadReach, kCurveHeadSamples,
                                   from);
    DrawRowHead(filled, from.X, from.Y, e.X, e.Y, L, W);
  }
}

// ---------------------------------------------------------------------------
// Device heads
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawSegmentRowHead(const TDoublePoint& P1, const TDoublePoint& P2, bool Filled, int32_t Unused,
                                       double L, double W)
{
  (void)Unused;
  if (!(std::hypot(P2.X - P1.X, P2.Y - P1.Y) > 1))
    return;
  const TPoint tail = WorldToDevicePoint(P1);
  const TPoint tip = WorldToDevicePoint(P2);
  DrawDeviceRowHead(tail.X, tail.Y, tip.X, tip.Y, DeviceCoord(DeviceLength(W)), DeviceCoord(DeviceLength(L)), Filled);
}

void TVRDrawEngine::DrawDeviceRowHead(int32_t TailX, int32_t TailY, int32_t TipX, int32_t TipY, int32_t W, int32_t L,
                                      bool Filled)
{
  if ((TailX == TipX && TailY == TipY) || L == 0 || W == 0)
    return;
  // Pixel arithmetic that would leave the device range is the one way this
  // can fail: such a head is not drawn.
  const int64_t limit = kDeviceLimit;
  if (std::llabs(TailX) > limit || std::llabs(TailY) > limit || std::llabs(TipX) > limit || std::llabs(TipY) > limit ||
      std::llabs(W) > limit || std::llabs(L) > limit)
    return;
  const int32_t dx = TipX - TailX;
  const int32_t dy = TipY - TailY;
  const TPoint tip{TipX, TipY};
  TPoint base1, base2;
  if (dy == 0) {
    const int32_t back = dx > 0 ? -L : L;
    base1 = TPoint{TipX + back, TipY - W};
    base2 = TPoint{TipX + back, TipY + W};
  } else if (dx == 0) {
    const int32_t back = dy > 0 ? -L : L;
    base1 = TPoint{TipX - W, TipY + back};
    base2 = TPoint{TipX + W, TipY + back};
  } else {
    // The horizontal head pointing the way the segment runs in X, turned
    // about the tip by the segment's slope in whole tenths of a degree. The
    // turn routine turns by minus its angle, so a segment that runs down the
    // screen (dy > 0) while pointing right turns by minus the slope.
    const double slope = std::atan(std::fabs(double(dy)) / std::fabs(double(dx)));
    const int32_t tenths = static_cast<int32_t>(Round(slope / VR_DEGREE * 10));
    const int32_t back = dx > 0 ? -L : L;
    const TPoint flat1{TipX + back, TipY - W};
    const TPoint flat2{TipX + back, TipY + W};
    const int32_t turn = ((dx > 0) == (dy > 0)) ? -tenths : tenths;
    base1 = RotateIntPointTenths(turn, tip, flat1);
    base2 = RotateIntPointTenths(turn, tip, flat2);
  }
  const TPoint head[3] = {base1, tip, base2};
  if (Filled)
    Canvas->Polygon(head, 3);
  else
    Canvas->Polyline(head, 3);
}

void TVRDrawEngine::DrawDeviceRowEnds(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, int32_t RowStyle,
                                      int32_t Width, int32_t W, int32_t L, bool WhiteHead)
{
  SetPen(Width, psSolid, Color);
  SetBrush(WhiteHead ? clWhite : Color, bsSolid);
  bool filled = false;
  const THeadAt at = HeadsOf(RowStyle, filled);
  if (HasStartHead(at))
    DrawDeviceRowHead(X2, Y2, X1, Y1, W, L, filled);
  if (HasEndHead(at))
    DrawDeviceRowHead(X1, Y1, X2, Y2, W, L, filled);
}

// ---------------------------------------------------------------------------
// Lines with heads
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawLineWithEnds(const TDoublePoint& P1, const TDoublePoint& P2, TColor Color, int32_t Width,
                                     int32_t PenStyle, int32_t RowStyle, double L, double W, bool WhiteHead)
{
  DrawRowEnds(Color, RowStyle, P1.X, P1.Y, P2.X, P2.Y, Width, L, W, WhiteHead);
  SetBrush(clNone, bsClear);
  if (PenStyle == 7) {
    SetPen(Width, psSolid, Color);
    DrawDashedLine(P1, P2);
  } else if (PenStyle != psClear) {
    SetPen(Width, PenStyle, Color);
    DrawLine(P1, P2);
  }
}

void TVRDrawEngine::DrawLineWithEndsXY(TColor Color, int32_t Width, double X1, double Y1, double X2, double Y2,
                                       int32_t PenStyle, int32_t RowStyle, double L, double W, bool WhiteHead)
{
  // The line-style codes hold here too: 5 leaves the line out, 7 dashes it.
  const TDoublePoint p1 = DoublePoint(X1, Y1);
  const TDoublePoint p2 = DoublePoint(X2, Y2);
  if (PenStyle == 7) {
    SetPen(Width, psSolid, Color);
    SetBrush(clNone, bsClear);
    DrawDashedLine(p1, p2);
  } else {
    SetPen(Width, PenStyle, Color);
    SetBrush(clNone, bsClear);
    if (PenStyle != psClear)
      DrawLine(p1, p2);
  }
  DrawRowEnds(Color, RowStyle, X1, Y1, X2, Y2, Width, L, W, WhiteHead);
}

void TVRDrawEngine::DrawPolylineWithEnds(const TDoublePointArr& Points, TColor Color, int32_t Width, int32_t PenStyle,
                                         int32_t RowStyle, double L, double W)
{
  DrawPolylineRowEnds(Points, Color, Width, RowStyle, L, W);
  SetBrush(clNone, bsClear);
  if (PenStyle == 7) {
    // The dashed pseudo style dashes every segment in a solid pen.
    SetPen(Width, psSolid, Color);
    for (size_t i = 1; i < Points.size(); ++i)
      DrawDashedLine(Points[i - 1], Points[i]);
    return;
  }
  SetPen(Width, PenStyle, Color);
  DrawPolyline(Points);
}

void TVRDrawEngine::DrawDeviceLineWithEnds(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color,
                                           int32_t Width, int32_t PenStyle, int32_t RowStyle)
{
  const int32_t w = DeviceCoord(DeviceLength(kDeviceHeadHalfWidth));
  const int32_t l = DeviceCoord(DeviceLength(kDeviceHeadLength));
  DrawDeviceRowEnds(X1, Y1, X2, Y2, Color, RowStyle, Width, w, l, false);
  SetBrush(clNone, bsClear);
  SetPen(Width, PenStyle, Color);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

void TVRDrawEngine::DrawDeviceLineWithEndsReal(double X1, double Y1, double X2, double Y2, TColor Color,
                                               int32_t Width, int32_t PenStyle, int32_t RowStyle)
{
  DrawDeviceLineWithEnds(DeviceCoord(X1), DeviceCoord(Y1), DeviceCoord(X2), DeviceCoord(Y2), Color, Width, PenStyle,
                         RowStyle);
}

void TVRDrawEngine::DrawDeviceArrowLine(const TPoint& P1, const TPoint& P2, int32_t RowStyle)
{
  const int32_t w = DeviceCoord(DeviceLength(kDeviceHeadHalfWidth));
  const int32_t l = DeviceCoord(DeviceLength(kDeviceHeadLength));
  SetPen(0, psSolid, clNone);
  SetBrush(clNone, bsSolid);
  bool filled = false;
  const THeadAt at = HeadsOf(RowStyle, filled);
  if (HasStartHead(at))
    DrawDeviceRowHead(P2.X, P2.Y, P1.X, P1.Y, w, l, filled);
  if (HasEndHead(at))
    DrawDeviceRowHead(P1.X, P1.Y, P2.X, P2.Y, w, l, filled);
  SetBrush(clNone, bsClear);
  Canvas->MoveTo(P1.X, P1.Y);
  Canvas->LineTo(P2.X, P2.Y);
}
