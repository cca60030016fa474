/*
 * Builds, edits, draws and stores a box as four separate corner points, so that a turned box needs
 * no other form than an upright one. The tool path runs from a trace with all corners on the first
 * click, through pointer moves that stretch it, to a finished figure built from the trace's
 * corners 1 and 3. Grip editing also works on a trace: a drag recomputes corners from the
 * unchanged figure, and only the commit writes them back. Measures, splitting, conversion and
 * offsetting rely on the corners running round the box in order.
 */
#include "cad/figures/TRectangle.h"

#include <cmath>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"

namespace {
constexpr TColor kTraceColor = clLime; // $00FF00
// The frame of an upright edge 4-3: the full quarter turn, not the helpers' 1.570796.
constexpr double kQuarterTurn = 1.5707963267948966;
// A brush style byte of 255 is what an unset style (-1) was written as.
// The box a rectangle shows in the 3-D view: 20 units high, in greys.
constexpr double kBoxHeight = 20.0;
// Repeats one level in all three colour bytes, so the byte order does not matter: Grey(70) is
// $464646. The level must stay within 0 to 255, or its upper bits spill into the next byte.
constexpr TColor Grey(int Level) { return static_cast<TColor>(Level | (Level << 8) | (Level << 16)); }

// A free trace rectangle: green dashed pen of width 1, clear white brush, XOR.
std::unique_ptr<TRectangle> MakeTraceRectangle(double X1, double Y1, double X2, double Y2)
{
  // Draw mode 0 with no layer and no drawing: the box belongs to the holder of the returned
  // pointer alone.
  return std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psDash, kTraceColor, bsClear, clWhite, nullptr, 0, nullptr);
}
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TRectangle::StaticClass()
{
  // Built on the first call, so the class object is ready even when another static object asks for
  // it during start-up.
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TRectangle::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // Both diagonal corners are the click, which gives a box of no size; ToolMouseMove then spreads
  // corners 2 to 4 away from corner 1.
  return MakeTraceRectangle(X, Y, X, Y);
}

std::unique_ptr<TFigure> TRectangle::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  return BoxFromTrace<TRectangle>(Drawing, Layer, Trace);
}

TRectangle::TBoxStyle TRectangle::DrawingBoxStyle(const TVRDrawing* Drawing)
{
  const TToolPen pen = DrawingToolPen(Drawing);
  // A tool runs in a drawing; without one a fresh drawing's brush (clear, yellow) stands in.
  const uint8_t brushStyle = Drawing ? static_cast<uint8_t>(Drawing->DefaultBrushStyle) : uint8_t(bsClear);
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : TColor(65535);
  return TBoxStyle{pen.Width, pen.Style, pen.Color, brushStyle, brushColor};
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TRectangle::TRectangle(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TRectangle::TRectangle(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                       TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode,
                       TVRDrawing* ADrawing)
    : TRectangle(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                 ADrawMode, ADrawing)
{
}

// Base and current corners start out equal. The coordinates are not sorted: a box drawn from right
// to left keeps corner 1 on the right, and later code must not assume that X1 is less than X2.
TRectangle::TRectangle(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2,
                       int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
                       uint8_t ADrawMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, ADrawMode, ADrawing)
{
  const TDoublePoint corners[4] = {DoublePoint(X1, Y1), DoublePoint(X2, Y1), DoublePoint(X2, Y2),
                                   DoublePoint(X1, Y2)};
  for (int32_t i = 0; i < 4; ++i)
    SetBasePoint(i + 1, corners[i]);
  for (int32_t i = 0; i < 4; ++i)
    SetPoint(i + 1, corners[i]);
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
  // A derived override cannot be reached while the base part is being built, so the call names
  // this class. A derived class with defaults of its own calls its SetDefaults again from its own
  // constructor.
  TRectangle::SetDefaults();
}

void TRectangle::SetDefaults()
{
  TFigure::SetDefaults();
  // Set after the base defaults so that these values win. One width (1-2) and one height (2-3) are
  // flagged; the opposite sides would only repeat the same measures.
  PointCount = 4;
  DimEdge14 = 0;
  DimEdge23 = 1;
  DimEdge12 = 1;
  DimEdge34 = 0;
}

void TRectangle::GetTypeName(QString& Text) { Text = QStringLiteral("Rectangle"); }

// ---------------------------------------------------------------------------
// Outline, bounds, measures
// ---------------------------------------------------------------------------

void TRectangle::BuildOutlinePath(TVRDrawEngine& Engine)
{
  TDoublePointArr corners;
  GetFirstPoints(corners, 4);
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawStyledPolygon(corners, clBlack, 1, psSolid, clWhite, bsClear, none, nullptr);
}

bool TRectangle::BreakIntoSegments(TFigureOwnedList& List)
{
  // The expression i % 4 + 1 names the next corner and wraps at the end: 1 gives 2, and 4 gives 1.
  // The other edge loops here use the same step.
  for (int32_t i = 1; i <= 4; ++i) {
    const TDoublePoint a = GetPoint(i);
    const TDoublePoint b = GetPoint(i % 4 + 1);
    List.push_back(std::make_unique<TLine>(PenWidth, a.X, a.Y, b.X, b.Y, PenStyle, PenColor, rsNone, Layer, 1,
                                           Drawing));
  }
  return true;
}

void TRectangle::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Corner 1 seeds all four limits, so boxes lying wholly in negative coordinates come out right.
  // Every corner is compared because in a turned box any of them can be the outermost. The pen
  // width is not added.
  TDoublePoint p = GetPoint(1);
  MaxX = MinX = p.X;
  MaxY = MinY = p.Y;
  for (int32_t i = 2; i <= 4; ++i) {
    p = GetPoint(i);
    MaxX = std::max(MaxX, p.X);
    MinX = std::min(MinX, p.X);
    MaxY = std::max(MaxY, p.Y);
    MinY = std::min(MinY, p.Y);
  }
}

double TRectangle::GetLength()
{
  // Two adjacent sides are enough because opposite sides are equal, and distances do not change
  // with the turn: 10 by 5 gives 2 * (10 + 5) = 30.
  return 2 * (DistanceBetween(GetPoint(1), GetPoint(2), true) + DistanceBetween(GetPoint(2), GetPoint(3), true));
}

double TRectangle::GetArea()
{
  return DistanceBetween(GetPoint(1), GetPoint(2), true) * DistanceBetween(GetPoint(2), GetPoint(3), true);
}

// ---------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------

bool TRectangle::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  TDoublePoint c[4];
  for (int32_t i = 0; i < 4; ++i)
    c[i] = GetPoint(i + 1);
  TDoublePoint p = DoublePoint(X, Y);
  // Corners and pointer are both taken to device coordinates, so the pen width and the margin of 2
  // count in pixels at any zoom. Converting only one side would compare different units. Without
  // an engine both stay in world units.
  if (TVRDrawEngine* engine = DrawingEngine()) {
    for (auto& q : c)
      engine->WorldToDevice(q.X, q.Y, q.Z);
    engine->WorldToDevice(p.X, p.Y, p.Z);
  }
  for (int32_t i = 0; i < 4; ++i)
    if (PointOnSegment(c[i], c[(i + 1) % 4], p, PenWidth, 2.0))
      return true;
  // The region test takes the original X and Y, not the converted point. An unset brush style (-1)
  // differs from bsClear, so it also lets the inside count as a hit.
  return BrushStyle != bsClear && PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------

void TRectangle::CopyGeometryTo(TRectangle& Target) const
{
  // Both corner sets are copied because the constructor can only make an upright box from two
  // opposite corners; a turned box has current corners that differ from its base ones.
  Target.ShapeAngle = ShapeAngle;
  for (int32_t i = 1; i <= 4; ++i) {
    Target.SetPoint(i, GetPoint(i));
    Target.SetBasePoint(i, GetBasePoint(i));
  }
  Target.SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  Target.Angle = Angle;
}

std::unique_ptr<TFigure> TRectangle::Clone()
{
  const TDoublePoint b1 = GetBasePoint(1);
  const TDoublePoint b3 = GetBasePoint(3);
  // The two base corners only satisfy the constructor, since CopyGeometryTo overwrites all of
  // them. Mode is passed on, so a copied trace stays a trace. This makes a plain TRectangle; a
  // derived class needs its own override to keep its type.
  auto copy = std::make_unique<TRectangle>(PenWidth, b1.X, b1.Y, b3.X, b3.Y, PenStyle, PenColor,
                                           static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  // The brush goes through the constructor's byte; an unset style stays unset.
  copy->BrushStyle = BrushStyle;
  CopyGeometryTo(*copy);
  return copy;
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TRectangle::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  TDoublePoint c[4];
  for (int32_t i = 0; i < 4; ++i)
    c[i] = GetPoint(i + 1);
  // All eight even with KeepRatio: the edge grips are how the ratio is changed.
  for (int32_t i = 0; i < 4; ++i) {
    // Corner i (0-based) takes index 2i + 1 and the edge that follows it 2i + 2, so grip 4 sits on
    // the edge 2-3. DragBoxCorners decodes the same numbering, and both must change together.
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 1, c[i].X, c[i].Y, GripSize,
                                        clBlue, 0));
    const TDoublePoint m = MidPoint(c[i], c[(i + 1) % 4]);
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 2, m.X, m.Y, GripSize, clBlue, 0));
  }
}

std::unique_ptr<TFigure> TRectangle::CreateEditTrace()
{
  auto trace = MakeTraceRectangle(0, 0, 0, 0);
  // Corners are set one by one because a turned box cannot be described by two of them. All four
  // are needed from the start: DragHandle later writes only those that move.
  for (int32_t i = 1; i <= 4; ++i)
    trace->SetPoint(i, GetPoint(i));
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

// Turns the pointer and the corners into a frame where the edge 4-3 is level, shifts along that
// frame's axes, and turns the results back. This keeps the angle of a turned box while it is
// resized. Nothing limits the shift, so a grip may be pulled past the opposite side, which mirrors
// the corner order.
uint8_t DragBoxCorners(TDoublePoint (&C)[4], int32_t Index, const TDoublePoint& M, bool KeepRatio)
{
  if (Index < 1 || Index > 8)
    return 0;
  // The frame angle from the edge 4-3; a half turn either way gives the same result.
  const double dx = C[2].X - C[3].X;
  const double dy = C[2].Y - C[3].Y;
  // A level edge needs no turn and keeps 0, and an upright one is caught first because the
  // quotient would divide by zero. An edge from (0, 0) to (3, 3) gives atan(1), 45 degrees.
  double a = 0;
  if (dx == 0)
    a = kQuarterTurn;
  else if (dy != 0)
    a = std::atan(dy / dx);
  // Taken as a copy so that the frame's origin stays put when corner 4 itself is written further
  // down.
  const TDoublePoint pivot = C[3];
  auto toFrame = [&](const TDoublePoint& P) { return RotatePoint(pivot, P, -a); };
  auto toWorld = [&](const TDoublePoint& P) { return RotatePoint(pivot, P, a); };
  // The shift is given along the box's own axes: in a frame turned by 90 degrees, a shift of (2,
  // 0) moves the point by 2 along the world's Y.
  auto shifted = [&](const TDoublePoint& P, double SX, double SY) {
    TDoublePoint f = toFrame(P);
    f.X += SX;
    f.Y += SY;
    return toWorld(f);
  };
  const TDoublePoint m = toFrame(M);

  if (Index % 2 == 1) {
    const int32_t k = (Index - 1) / 2; // the dragged corner, 0-based
    const TDoublePoint corner = toFrame(C[k]);
    double ddx = m.X - corner.X;
    double ddy = m.Y - corner.Y;
    if (KeepRatio) {
      const double w = PointDistance(C[0], C[1], true);
      const double h = PointDistance(C[1], C[2], true);
      // A box of no width or height has no ratio to keep: the corner follows freely.
      if (w > 0 && h > 0) {
        // The usual layout (corner 1 left of corner 2 and below corner 3)
        // moves corners 1 and 3 along a rising diagonal, corners 2 and 4
        // along a falling one; each flipped axis flips that.
        int32_t sign = (k == 0 || k == 2) ? 1 : -1;
        if (C[0].X > C[1].X)
          sign = -sign;
        if (C[0].Y > C[2].Y)
          sign = -sign;
        // The axis with the larger movement relative to its side leads, and the other is derived
        // from it. In an upright box from (0, 0) to (10, 5), moving corner 3 by (4, 1) compares
        // 0.4 with 0.2, so ddy becomes 4 * 5 / 10 = 2 and the box ends at 14 by 7.
        if (std::fabs(ddx) / w > std::fabs(ddy) / h) {
          const double size = std::fabs(ddx) * h / w;
          ddy = (ddx < 0 ? -1 : 1) * sign * size;
        } else {
          // Height leads here, on a tie as well. Moving the same corner by (1, 3) compares 0.1
          // with 0.6, so ddx becomes 3 * 10 / 5 = 6 and the box ends at 16 by 8.
          const double size = std::fabs(ddy) * w / h;
          ddx = (ddy < 0 ? -1 : 1) * sign * size;
        }
      }
    }
    // Per dragged corner: the corner that shares its frame Y moves in X, the
    // one that shares its frame X moves in Y, the opposite one stays.
    static constexpr int32_t kSharesY[4] = {1, 0, 3, 2}; // 1-2 share y1, 3-4 share y2
    static constexpr int32_t kSharesX[4] = {3, 2, 1, 0}; // 1-4 share x1, 2-3 share x2
    // Moving corner 3 of the box (0, 0) to (10, 5) by (4, 2) puts it at (14, 7), takes corner 2 to
    // (14, 0) and corner 4 to (0, 7), and leaves corner 1 alone.
    const TDoublePoint dragged = shifted(C[k], ddx, ddy);
    const TDoublePoint movedX = shifted(C[kSharesX[k]], ddx, 0);
    const TDoublePoint movedY = shifted(C[kSharesY[k]], 0, ddy);
    C[k] = dragged;
    C[kSharesX[k]] = movedX;
    C[kSharesY[k]] = movedY;
    // For corner 3 (k = 2) the bits 1, 2 and 3 are set, which answers 14.
    return static_cast<uint8_t>((1u << k) | (1u << kSharesX[k]) | (1u << kSharesY[k]));
  }

  // Edge grips move one edge across and ignore KeepRatio.
  const int32_t e = Index / 2 - 1; // edge from corner e to corner e + 1, 0-based
  const int32_t p1 = e;
  const int32_t p2 = (e + 1) % 4;
  // The edge's midpoint is where its grip sits, so the shift is the distance from there to the
  // pointer.
  const TDoublePoint ref = toFrame(MidPoint(C[p1], C[p2]));
  // Edges 1-2 and 3-4 run along the frame's X and move only in Y; the other two move only in X.
  // The pointer's movement along the edge is dropped. Dragging grip 4 of the box (0, 0) to (10, 5)
  // to (13, 4) moves corners 2 and 3 to X = 13.
  if (e == 0 || e == 2) {
    const double ddy = m.Y - ref.Y;
    C[p1] = shifted(C[p1], 0, ddy);
    C[p2] = shifted(C[p2], 0, ddy);
  } else {
    const double ddx = m.X - ref.X;
    C[p1] = shifted(C[p1], ddx, 0);
    C[p2] = shifted(C[p2], ddx, 0);
  }
  return static_cast<uint8_t>((1u << p1) | (1u << p2));
}

void TRectangle::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  if (!Grip || !Trace || Grip->Index < 1 || Grip->Index > 8)
    return;
  TDoublePoint c[4];
  for (int32_t i = 0; i < 4; ++i)
    c[i] = GetPoint(i + 1);
  // Each move starts again from the figure's own corners and the absolute pointer position, so
  // repeated moves do not add up and the figure stays unchanged until CommitHandleDrag.
  const uint8_t moved = DragBoxCorners(c, Grip->Index, DoublePoint(X, Y), KeepRatio != 0);
  // Only the moved corners are written: the others keep what the trace was given.
  for (int32_t i = 0; i < 4; ++i)
    if (moved & (1u << i))
      Trace->SetPoint(i + 1, c[i]);
}

void TRectangle::CommitHandleDrag(TVRDrawing*, TModPoint*, TShiftState, double, double, TFigure* Trace)
{
  if (!Trace)
    return;
  for (int32_t i = 1; i <= 4; ++i)
    SetPoint(i, Trace->GetPoint(i));
  // A region made for the old corners no longer fits the box, so it goes as soon as the corners
  // are replaced.
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool steps
// ---------------------------------------------------------------------------

bool TRectangle::ToolMouseUp(int32_t ClickCount, double, double) { return ClickCount == 2; }

void TRectangle::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  if (ClickCount != 1)
    return;
  // Corner 1 is the anchor and the other three are rebuilt from it and the pointer. With corner 1
  // at (2, 3) and the pointer at (8, 7), corner 2 is (8, 3), corner 3 is (8, 7) and corner 4 is
  // (2, 7).
  const TDoublePoint c1 = GetPoint(1);
  SetPoint(2, DoublePoint(X, c1.Y));
  SetPoint(3, DoublePoint(X, Y));
  SetPoint(4, DoublePoint(c1.X, Y));
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TRectangle::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  // An unset style of -1 is masked to 255 to fit the byte.
  WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle & 0xFF));
  WriteTaggedInteger(20, Stream, BrushColor);
  WriteTaggedByte(91, Stream, DimEdge14);
  WriteTaggedByte(92, Stream, DimEdge23);
  WriteTaggedByte(93, Stream, DimEdge12);
  WriteTaggedByte(94, Stream, DimEdge34);
}

void TRectangle::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Items of a damaged record may come without their value.
  if (!Value) {
    TFigure::SetTag(Tag, Value, Size);
    return;
  }
  auto byteValue = [&] { return *static_cast<const uint8_t*>(Value); };
  // Only a stored 1 counts as set; every other byte reads as 0. The value is fetched inside the
  // call, so tags passed on to the base are not read here.
  auto flag = [&] { return static_cast<uint8_t>(byteValue() == 1 ? 1 : 0); };
  switch (Tag) {
  case 90: BrushStyle = StyleFromByte(byteValue()); break;
  case 20: BrushColor.AssignBytes(Value); break;
  case 91: DimEdge14 = flag(); break;
  case 92: DimEdge23 = flag(); break;
  case 93: DimEdge12 = flag(); break;
  case 94: DimEdge34 = flag(); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TRectangle::ConvertToPolyline()
{
  // Each edge becomes a straight Bezier piece: its control points lie a
  // quarter and three quarters along it.
  TDoublePointArr bezier;
  for (int32_t i = 1; i <= 4; ++i) {
    const TDoublePoint a = GetPoint(i);
    const TDoublePoint b = GetPoint(i % 4 + 1);
    // The end of the edge is left out because the next edge starts there, and closing the polyline
    // supplies the last one. An edge from (0, 0) to (8, 0) adds points at X = 0, 2 and 6, twelve
    // points for the whole box.
    bezier.push_back(a);
    bezier.push_back(DoublePoint(a.X + (b.X - a.X) / 4, a.Y + (b.Y - a.Y) / 4));
    bezier.push_back(DoublePoint(a.X + 3 * (b.X - a.X) / 4, a.Y + 3 * (b.Y - a.Y) / 4));
  }
  return TPolyline::CreateFromBezierPoints(bezier, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, rsNone, true,
                                           Layer, 1, Drawing);
}

bool TRectangle::SplitAtPoint(const TDoublePoint& S, TFigureOwnedList& List)
{
  for (int32_t i = 1; i <= 4; ++i) {
    if (!PointOnSegment(GetPoint(i), GetPoint(i % 4 + 1), S, 2, 2.0))
      continue;
    // Round the box from the end corner of the edge hit, back to the same point.
    TDoublePointArr points{S};
    // A hit on edge 2 (from corner 2 to 3) visits corners 3, 4, 1 and 2, so the polyline runs S,
    // 3, 4, 1, 2, S.
    for (int32_t k = 1; k <= 4; ++k)
      points.push_back(GetPoint((i + k - 1) % 4 + 1));
    points.push_back(S);
    List.push_back(std::make_unique<TPolyline>(points, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, rsNone,
                                               false, Layer, 1, Drawing));
    // The first edge hit ends the search, so a point on a shared corner still gives one polyline,
    // not two.
    return true;
  }
  return false;
}

void TRectangle::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
  if (!Shape)
    return;
  TDoublePointArr corners;
  for (int32_t i = 1; i <= 4; ++i) {
    const TDoublePoint p = GetPoint(i);
    corners.push_back(DoublePoint(p.X - Origin.X, p.Y - Origin.Y));
  }
  Shape->AddObject(TVectorObject::CreatePolygon(corners));
}

bool TRectangle::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Result)
{
  bool found = false;
  for (int32_t i = 1; i <= 4; ++i) {
    TDoublePoint ip{};
    if (SegmentIntersection(GetPoint(i), GetPoint(i % 4 + 1), A, B, ip, false, false)) {
      // Points already in Result are kept; the answer tells only whether this box added one.
      Result.push_back(ip);
      found = true;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// Offset copy and 3-D faces
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TRectangle::CreateOffsetCopy(double Distance)
{
  // The side the offset goes to follows the corner the drawing counts Y from.
  const double c = VertZero == 0 ? -Distance : Distance;
  TDoublePoint k[4];
  for (int32_t i = 0; i < 4; ++i)
    k[i] = GetPoint(i + 1);
  // Must be a copy: corner 4 moves with the offset, and the turn back has to use the same centre
  // as the turn before it.
  const TDoublePoint pivot = k[3];
  // A level or upright edge already has the box along the axes, so no turn is needed.
  const double a = (k[2].X != k[3].X && k[2].Y != k[3].Y) ? DirectionAngle(k[3], k[2]) : 0.0;
  // Corner 4 is the pivot and would not move, so three corners are enough here. After the offset
  // all four must be turned back.
  for (int32_t i = 0; i < 3; ++i)
    k[i] = RotatePoint(pivot, k[i], -a);
  const TDoublePoint centre = MidPoint(MidPoint(k[0], k[1]), MidPoint(k[2], k[3]));
  for (auto& p : k)
    p = OffsetPointToward(p, centre, c, c);
  for (auto& p : k)
    p = RotatePoint(pivot, p, a);
  auto copy = std::make_unique<TRectangle>(PenWidth, k[0].X, k[0].Y, k[2].X, k[2].Y, PenStyle, PenColor,
                                           static_cast<uint8_t>(BrushStyle), BrushColor, Layer, 1, Drawing);
  copy->BrushStyle = BrushStyle;
  // The constructor made an upright box from two corners; writing all four restores the turn. Base
  // corners are set as well, so the copy starts with both sets equal.
  for (int32_t i = 0; i < 4; ++i) {
    copy->SetBasePoint(i + 1, k[i]);
    copy->SetPoint(i + 1, k[i]);
  }
  return copy;
}

void TRectangle::CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List)
{
  // Collecting faces changes the figure itself: its height and the Z of corners 1 and 2 are stored
  // first, because the corners are read back for AddBoxFaces just below.
  SetHeight3D(kBoxHeight);
  SetPointZ(1, kBoxHeight);
  SetPointZ(2, kBoxHeight);
  AddBoxFaces(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), kBoxHeight, List, Grey(180), Grey(10), Grey(70),
              Grey(70), Grey(40), Grey(40));
}
