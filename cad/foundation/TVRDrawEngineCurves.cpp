// Bezier paths, ellipses and arcs of the render engine, the regions made
// from curves, and path-point drawing (text outlines).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEnginePatterns.h"
#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"

namespace {

// Heads of a path point along it from the point this far (straight
// distance, world units) from the end, found among this many samples.
constexpr double kPathHeadReach = 5.0;
constexpr int32_t kPathHeadSamples = 500;
// Head sizes of elliptic arcs.
constexpr double kArcHeadLength = 3.5;
constexpr double kArcHeadHalfWidth = 1.2;
// Flattening of curved pieces for regions.
constexpr int32_t kRegionSteps = 100;

// Path point types.
constexpr uint8_t ptMoveTo = 6;
constexpr uint8_t ptLineTo = 2;
constexpr uint8_t ptLineToClose = 3;
constexpr uint8_t ptBezierTo = 4;
constexpr uint8_t ptBezierToClose = 5;

void ToDoublePoints(const T2DPointArray& Points, TDoublePointArr& Out)
{
  Out.reserve(Out.size() + Points.size());
  for (const T2DPoint& p : Points)
    Out.push_back(DoublePoint(p.X, p.Y));
}

TDoublePointArr ToDoublePoints(const T2DPointArray& Points)
{
  TDoublePointArr out;
  ToDoublePoints(Points, out);
  return out;
}

// A list kept from call to call on this thread and handed out empty: a
// paint draws thousands of arcs and ellipses, and fresh lists for each
// showed in its time. A call made while an outer one holds the list (a
// head or pattern drawn inside a curve) works on a list of its own.
template <class TList>
class TKeptList {
public:
  TKeptList()
  {
    thread_local TKept kept;
    if (!kept.Held) {
      kept.Held = true;
      kept.List.clear();
      fKept = &kept;
    }
  }
  ~TKeptList()
  {
    if (fKept)
      fKept->Held = false;
  }
  TKeptList(const TKeptList&) = delete;
  TKeptList& operator=(const TKeptList&) = delete;

  TList& operator*() { return fKept ? fKept->List : fOwn; }
  TList* operator->() { return &**this; }

private:
  struct TKept {
    TList List;
    bool Held = false;
  };
  TKept* fKept = nullptr;
  TList fOwn;
};

// The closing pieces of an arc by its style: a pie runs E -> C -> S, a chord
// E -> S, each as straight Bezier pieces.
void CloseArc(TDoublePointArr& Points, uint8_t ArcStyle, const TDoublePoint& Centre)
{
  if (Points.empty())
    return;
  const TDoublePoint s = Points.front();
  const TDoublePoint e = Points.back();
  if (ArcStyle == asPie)
    Points.insert(Points.end(), {e, Centre, Centre, Centre, s, s});
  else if (ArcStyle == asChord)
    Points.insert(Points.end(), {e, s, s});
}

}  // namespace

void TVRDrawEngine::BezierTo(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
  const TPoint points[3] = {WorldToDevicePointXY(X1, Y1), WorldToDevicePointXY(X2, Y2),
                            WorldToDevicePointXY(X3, Y3)};
  Canvas->PolyBezierTo(points, 3);
}

void TVRDrawEngine::DrawBezierSegment(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                                      const TDoublePoint& P3)
{
  const TPoint points[4] = {WorldToDevicePoint(P0), WorldToDevicePoint(P1), WorldToDevicePoint(P2),
                            WorldToDevicePoint(P3)};
  Canvas->PolyBezier(points, 4);
}

void TVRDrawEngine::DrawBezierPath(const TDoublePointArr& Points, int32_t Count, TColor PenColor, int32_t PenWidth,
                                   int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, bool UsePatternBrush,
                                   bool Open, const TPattern* LinePattern, TRegionHandle& Region, int32_t RowStyle,
                                   double HeadLength, double HeadHalfWidth, const QImage* PatternBitmap)
{
  // A count beyond the list is the list.
  const size_t count = static_cast<size_t>(std::clamp<int64_t>(Count, 0, static_cast<int64_t>(Points.size())));
  const bool patternBrush = UsePatternBrush && PatternBitmap != nullptr && !PatternBitmap->isNull();

  SetPen(PenWidth, -1, PenColor);
  SetBrush(clNone, bsClear);
  TKeptList<TPointArr> kept;
  TPointArr& device = *kept;
  device.resize(count);
  WorldToDevicePoints(*this, Points.data(), count, device.data());

  if (RowStyle >= rsRightSolid && RowStyle <= rsBothLight && count >= 4) {
    const bool filled = RowStyle <= rsBothSolid;
    const int32_t endStyle = filled ? rsRightSolid : rsRightLight;
    const bool startHead = RowStyle == rsLeftSolid || RowStyle == rsBothSolid || RowStyle == rsLeftLight ||
                           RowStyle == rsBothLight;
    const bool endHead = RowStyle == rsRightSolid || RowStyle == rsBothSolid || RowStyle == rsRightLight ||
                         RowStyle == rsBothLight;
    if (startHead) {
      TDoublePoint from;
      BezierPointAtDistanceFromStart(Points[0], Points[1], Points[2], Points[3], kPathHeadReach, kPathHeadSamples,
                                     from);
      DrawLineWithEnds(from, Points[0], PenColor, 1, psClear, endStyle, HeadLength, HeadHalfWidth, false);
    }
    if (endHead) {
      // Walked backwards from the end point, so that a piece too short for
      // the reach leaves the end point itself and no head is drawn.
      const size_t b = 3 * ((count - 1) / 3 - 1);
      TDoublePoint from;
      BezierPointAtDistanceFromStart(Points[b + 3], Points[b + 2], Points[b + 1], Points[b], kPathHeadReach,
                                     kPathHeadSamples, from);
      DrawLineWithEnds(from, Points[b + 3], PenColor, 1, psClear, endStyle, HeadLength, HeadHalfWidth, false);
    }
  }

  const bool closed = !Open;
  if (closed)
    Canvas->BeginPath();
  // On a closed path the pattern's strokes are what the path collects, so the
  // stroke and fill below act on them.
  if (LinePattern) {
    DrawPatternAlongPath(*this, Points, static_cast<int32_t>(count), *LinePattern, PenWidth, PenColor);
  } else {
    SetPen(PenWidth, PenStyle, clNone);
    Canvas->PolyBezier(device.data(), device.size());
  }

  if (closed) {
    Canvas->CloseFigure();
    Canvas->EndPath();
    SetPen(PenWidth, -1, PenColor);
    SetBrush(BrushColor, BrushStyle);
    const TCanvasBrush previous = Canvas->GetBrush();
    if (patternBrush) {
      TCanvasBrush patterned = previous;
      patterned.Pattern = *PatternBitmap;
      Canvas->SetBrush(patterned);
    }
    if (BrushStyle == bsClear)
      Canvas->StrokePath();
    else
      Canvas->StrokeAndFillPath();
    if (patternBrush)
      Canvas->SetBrush(previous);

    if (Region.WantsRegion()) {
      Canvas->BeginPath();
      Canvas->PolyBezier(device.data(), device.size());
      Canvas->CloseFigure();
      Canvas->EndPath();
      Region.Offer(Canvas->PathToRegion());
    }
  }
}

void TVRDrawEngine::DrawEllipse(TColor PenColor, int32_t PenWidth, double CX, double CY, double RX, double RY,
                                double Rotation, int32_t PenStyle, TColor BrushColor, int32_t BrushStyle,
                                TRegionHandle& Region, bool Open)
{
  SetPen(PenWidth, PenStyle, PenColor);
  SetBrush(clNone, bsClear);
  // Start 0 and end 2 pi (exactly) make the full ellipse, closed on its start.
  TKeptList<T2DPointArray> arc;
  EllipseArcToBezier(*arc, CX, CY, RX, RY, Rotation, 0, 2 * std::numbers::pi);
  TKeptList<TDoublePointArr> kept;
  TDoublePointArr& points = *kept;
  ToDoublePoints(*arc, points);
  DrawBezierPath(points, static_cast<int32_t>(points.size()), PenColor, PenWidth, PenStyle, BrushColor, BrushStyle,
                 true, Open, nullptr, Region, rsNone, 0, 0, nullptr);
}

void TVRDrawEngine::DrawEllipticArc(TColor PenColor, int32_t PenWidth, double CX, double CY, double RX, double RY,
                                    double StartAngle, double EndAngle, double Rotation, int32_t PenStyle,
                                    TColor BrushColor, int32_t BrushStyle, uint8_t ArcStyle, TRegionHandle& Region,
                                    TDoublePoint& StartPoint, TDoublePoint& EndPoint, bool Open, int32_t RowStyle)
{
  TKeptList<T2DPointArray> arc;
  EllipseArcToBezier(*arc, CX, CY, RX, RY, Rotation, StartAngle, EndAngle);
  if (arc->empty())
    return;
  TKeptList<TDoublePointArr> kept;
  TDoublePointArr& points = *kept;
  ToDoublePoints(*arc, points);
  StartPoint = points.front();
  EndPoint = points.back();
  CloseArc(points, ArcStyle, DoublePoint(CX, CY));
  DrawBezierPath(points, static_cast<int32_t>(points.size()), PenColor, PenWidth, PenStyle, BrushColor, BrushStyle,
                 true, Open, nullptr, Region, RowStyle, kArcHeadLength, kArcHeadHalfWidth, nullptr);
}

void TVRDrawEngine::DrawArc(TColor PenColor, int32_t PenWidth, double CX, double CY, double R, double StartAngle,
                            double EndAngle, int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, uint8_t ArcStyle,
                            TRegionHandle& Region, TDoublePoint& StartPoint, TDoublePoint& EndPoint, bool Open,
                            int32_t RowStyle, double HeadLength, double HeadHalfWidth)
{
  TKeptList<T2DPointArray> arc;
  CircleArcToBezier(*arc, CX, CY, R, StartAngle, EndAngle);
  if (arc->empty())
    return;
  TKeptList<TDoublePointArr> kept;
  TDoublePointArr& points = *kept;
  ToDoublePoints(*arc, points);
  StartPoint = points.front();
  EndPoint = points.back();
  CloseArc(points, ArcStyle, DoublePoint(CX, CY));
  if (ArcStyle == asOpen)
    BrushStyle = bsClear;
  DrawBezierPath(points, static_cast<int32_t>(points.size()), PenColor, PenWidth, PenStyle, BrushColor, BrushStyle,
                 true, Open, nullptr, Region, RowStyle, HeadLength, HeadHalfWidth, nullptr);
}

void TVRDrawEngine::AppendArcPoints(TDoublePointArr& Points, const TDoublePoint& Centre, double R, double StartAngle,
                                    double EndAngle, const TDoublePoint& RefPoint)
{
  T2DPointArray arc;
  CircleArcToBezier(arc, Centre.X, Centre.Y, R, StartAngle, EndAngle);
  TDoublePointArr points = ToDoublePoints(arc);
  if (points.size() > 1) {
    const double toFirst = std::hypot(points.front().X - RefPoint.X, points.front().Y - RefPoint.Y);
    const double toLast = std::hypot(points.back().X - RefPoint.X, points.back().Y - RefPoint.Y);
    // A Bezier list read backwards is the same curve run the other way.
    if (toLast > toFirst)
      std::reverse(points.begin(), points.end());
  }
  Points.insert(Points.end(), points.begin(), points.end());
}

TRegion TVRDrawEngine::CreateBezierRegion(const TDoublePointArr& Points)
{
  TDoublePointArr outline;
  BezierPathToPolyline(Points, outline, kRegionSteps);
  return CreatePolygonRegion(outline);
}

TRegion TVRDrawEngine::CreateRingSectorRegion(double CX, double CY, double R1, double R2, double Start1, double End1,
                                              double Start2, double End2)
{
  TDoublePointArr outline;
  RingSectorBezierPath(outline, CX, CY, R1, R2, Start1, End1, Start2, End2);
  if (outline.size() < 4)
    return TRegion();
  TPointArr device;
  device.reserve(outline.size());
  for (const TDoublePoint& p : outline)
    device.push_back(WorldToDevicePoint(p));
  Canvas->BeginPath();
  Canvas->PolyBezier(device.data(), device.size());
  Canvas->CloseFigure();
  Canvas->EndPath();
  return Canvas->PathToRegion();
}

void TVRDrawEngine::PolyDraw(const TDoublePointArr& Points, const std::vector<uint8_t>& Types, int32_t PenWidth,
                             int32_t PenStyle, TColor PenColor)
{
  SetBrush(clNone, bsClear);
  SetPen(PenWidth, PenStyle, PenColor);
  TPointArr device;
  device.reserve(Points.size());
  for (const TDoublePoint& p : Points)
    device.push_back(WorldToDevicePoint(p));
  PolyDrawDevice(device, Types);
}

void TVRDrawEngine::PolyDrawDevice(const TPointArr& Points, const std::vector<uint8_t>& Types)
{
  const size_t n = std::min(Points.size(), Types.size());
  TPoint pending[3];
  size_t pendingCount = 0;
  for (size_t i = 0; i < n; ++i) {
    const TPoint& p = Points[i];
    switch (Types[i]) {
    case ptMoveTo:
      Canvas->MoveTo(p.X, p.Y);
      break;
    case ptLineTo:
    case ptLineToClose:
      // The close bit draws no line back to the figure's start.
      Canvas->LineTo(p.X, p.Y);
      break;
    case ptBezierTo:
    case ptBezierToClose:
      pending[pendingCount++] = p;
      if (pendingCount == 3) {
        Canvas->PolyBezierTo(pending, 3);
        pendingCount = 0;
      } else if (Types[i] == ptBezierToClose) {
        // A closing point that does not complete a group of three has no
        // piece to end: the group is dropped.
        pendingCount = 0;
      }
      break;
    default:
      break;
    }
  }
}
