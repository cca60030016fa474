/*
 * Creates, edits, measures, saves and converts an ellipse held as a centre, two radii and an axis
 * angle. The direction from point 1 to point 2 is the source of that angle: the outline and the
 * polyline conversion first copy it into ShapeAngle, while bounds, hit test, grips and splitting
 * read ShapeAngle as last stored. In the drawing tool, StartTool makes a trace, the mouse steps
 * change its radii, and CreateFromTrace builds the lasting figure. A grip drag likewise changes a
 * trace until CommitHandleDrag repeats the step on the figure itself.
 */
#include "cad/figures/TEllipse.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"

namespace {
// Stored angles use the full double values.
constexpr double kPi = std::numbers::pi;

constexpr TColor kTraceColor = clLime; // $00FF00
// Shared by the two radius grips and the axis grip, so the kind alone does not tell them apart;
// ApplyEllipseGrip goes by the grip's Index.
constexpr int32_t kAxisGripKind = 8;

double Distance(const TDoublePoint& A, double X, double Y)
{
  const double dx = X - A.X, dy = Y - A.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// The brush a tool's new figure takes: the drawing's defaults, or a fresh
// drawing's when there is none.
void ToolBrush(const TVRDrawing* Drawing, uint8_t& Style, TColor& Color)
{
  Style = Drawing ? static_cast<uint8_t>(Drawing->DefaultBrushStyle) : static_cast<uint8_t>(bsClear);
  Color = Drawing ? Drawing->DefaultBrushColor : 65535;
}
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TEllipse::StaticClass()
{
  // Built on the first call and shared from then on, so the reference stays valid and does not
  // depend on the order in which other files set up their static objects.
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TEllipse::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // With both radii 0 the axis point falls on the centre. The mouse steps leave it there, so the
  // trace's outline takes pi as its angle, which looks the same as 0 because a half turn maps an
  // ellipse onto itself.
  return std::make_unique<TEllipse>(1, X, Y, 0, 0, 0, psDash, kTraceColor, 0, 0, nullptr, 0, nullptr);
}

std::unique_ptr<TFigure> TEllipse::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  auto* trace = dynamic_cast<TEllipse*>(Trace);
  // A null trace fails this cast as well, so both cases end without a new figure.
  if (!trace)
    return nullptr;
  const TDoublePoint c = trace->GetPoint(1);
  const TToolPen pen = DrawingToolPen(Drawing);
  uint8_t brushStyle = 0;
  TColor brushColor = 0;
  ToolBrush(Drawing, brushStyle, brushColor);
  // Only the centre and the radii come from the trace. The axis angle is passed as 0, and the
  // constructor then places a proper axis point at distance RadiusX, in place of the trace's point
  // on the centre.
  return std::make_unique<TEllipse>(pen.Width, c.X, c.Y, trace->RadiusX, trace->RadiusY, 0, pen.Style, pen.Color,
                                    brushStyle, brushColor, Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TEllipse::TEllipse(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TEllipse::TEllipse(int32_t APenWidth, double X, double Y, double RX, double RY, double AAngle, int32_t APenStyle,
                   TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode,
                   TVRDrawing* ADrawing)
    : TEllipse(StaticClass(), APenWidth, X, Y, RX, RY, AAngle, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
               AMode, ADrawing)
{
}

TEllipse::TEllipse(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double RX, double RY,
                   double AAngle, int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
                   TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  // Runs before the points are stored because it sets PointCount to 2. The qualified name picks
  // this class's version, since a virtual call in a constructor would not reach a derived class
  // anyway.
  TEllipse::SetDefaults();
  RadiusX = RX;
  RadiusY = RY;
  const TDoublePoint c = DoublePoint(X, Y);
  SetPoint(1, c);
  SetBasePoint(1, c);
  // Centre (10, 5), RX 4 and angle 0 give the axis point (14, 5). Current and base points start
  // out equal.
  const TDoublePoint axis = RotatePoint(c, DoublePoint(X + RX, Y), AAngle);
  SetBasePoint(2, axis);
  SetPoint(2, axis);
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
  ShapeAngle = AAngle;
}

void TEllipse::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 2;
}

void TEllipse::GetTypeName(QString& Text) { Text = QStringLiteral("Ellipse"); }

std::unique_ptr<TFigure> TEllipse::Clone()
{
  // The constructor is fed the base centre so that the copy's base points come out from it; the
  // current points, which may have moved away from the base ones, are then set separately.
  const TDoublePoint b = GetBasePoint(1);
  auto copy = std::make_unique<TEllipse>(PenWidth, b.X, b.Y, RadiusX, RadiusY, ShapeAngle, PenStyle, PenColor,
                                         static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  copy->SetPoint(1, GetPoint(1));
  copy->SetPoint(2, GetPoint(2));
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  // A brush style that was never set (-1) stays unset.
  copy->BrushStyle = BrushStyle;
  return copy;
}

// ---------------------------------------------------------------------------
// Axis angle, outline, bounds and hit test
// ---------------------------------------------------------------------------

double TEllipse::AxisAngleFromPoints() const
{
  // Only the direction of the axis point counts, not its distance, so a change of RadiusX need not
  // move point 2. Centre (0, 0) with axis point (0, 7) gives pi / 2, with (-7, 0) it gives pi.
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint a = GetPoint(2);
  // Exact comparisons: the axis directions come out exact, and an axis point
  // on the centre (a fresh tool trace) reads as pi.
  if (a.Y == c.Y)
    return c.X >= a.X ? kPi : 0.0;
  if (a.X == c.X)
    return a.Y > c.Y ? kPi / 2 : -kPi / 2;
  return DirectionAngle(c, a);
}

void TEllipse::UpdateAxisAngle()
{
  // 0 and pi count as a change here, although both give the same outline.
  const double angle = AxisAngleFromPoints();
  // The bounds turn with the axis.
  const bool changed = angle != ShapeAngle;
  ShapeAngle = angle;
  if (changed)
    NoteGeometryChange();
}

void TEllipse::BuildOutlinePath(TVRDrawEngine& Engine)
{
  // Has to come before DrawEllipse, which is given ShapeAngle; otherwise a moved axis point would
  // leave the outline at its former angle.
  UpdateAxisAngle();
  const TDoublePoint c = GetPoint(1);
  TRegionHandle none = TRegionHandle::None();
  // Open: the pieces go into the figure's path; Draw strokes and fills it.
  Engine.DrawEllipse(clBlack, 1, c.X, c.Y, RadiusX, RadiusY, ShapeAngle, psSolid, clWhite, bsClear, none, true);
}

void TEllipse::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // The whole ellipse is treated as an arc from 0 to 2 pi. The helper takes the minima first,
  // whereas this method's own parameters start with the maxima.
  EllipseArcBounds(GetPoint(1), asOpen, RadiusX, RadiusY, 0, 6.283185307179586, ShapeAngle, MinX, MinY, MaxX, MaxY);
}

bool TEllipse::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  const TDoublePoint c = GetPoint(1);
  if (PointOnEllipse(X, Y, c.X, c.Y, RadiusX, RadiusY, ShapeAngle))
    return true;
  // The region is consulted last, and only for a brush other than bsClear, so a clear ellipse
  // cannot be hit through its interior.
  return BrushStyle != bsClear && PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TEllipse::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  // The ends of both axes are scaled with the figure; their distances from
  // the scaled centre are the new radii.
  const TDoublePoint c = GetPoint(1);
  // Both axis ends must be taken before the base scales the figure, while centre, radii and angle
  // still belong together. For a circle of radius 10 about the origin, factors 2 and 1 move the
  // ends to (20, 0) and (0, 10), so the radii become 20 and 10.
  TDoublePoint ax = RotatePoint(c, DoublePoint(c.X + RadiusX, c.Y), ShapeAngle);
  TDoublePoint ay = RotatePoint(c, DoublePoint(c.X, c.Y + RadiusY), ShapeAngle);
  TFigure::Scale(Origin, SX, SY);
  ax = ScalePoint(Origin, ax, SX, SY);
  ay = ScalePoint(Origin, ay, SX, SY);
  const TDoublePoint nc = GetPoint(1);
  RadiusX = PointDistance(nc, ax, true);
  RadiusY = PointDistance(nc, ay, true);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TEllipse::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  const TDoublePoint c = GetPoint(1);
  // Only when both radii are 0 would all grips coincide, so a single one is offered. One zero
  // radius still gives the full set.
  if (RadiusX == 0 && RadiusY == 0) {
    List.push_back(Drawing->AddModPoint(this, kAxisGripKind, false, false, 0, 0, 4, c.X, c.Y, 2, clRed, 1));
    return;
  }
  const double a = ShapeAngle;
  const TDoublePoint r1 = RotatePoint(c, DoublePoint(c.X + RadiusX, c.Y), a);
  const TDoublePoint r2 = RotatePoint(c, DoublePoint(c.X, c.Y + RadiusY), a);
  const TDoublePoint ax = RotatePoint(c, DoublePoint(c.X - RadiusX, c.Y), a);
  // The numbers 1 to 4 passed for these grips correspond to the cases in ApplyEllipseGrip, which
  // handles 2, 3 and 4 and ignores the centre grip. Keep the two in step.
  List.push_back(Drawing->AddModPoint(this, 0, false, false, 0, 0, 1, c.X, c.Y, 3, clBlue, 2));
  List.push_back(Drawing->AddModPoint(this, kAxisGripKind, false, false, 0, 0, 2, r1.X, r1.Y, 2, clRed, 0));
  List.push_back(Drawing->AddModPoint(this, kAxisGripKind, false, false, 0, 0, 3, r2.X, r2.Y, 2, clRed, 0));
  List.push_back(Drawing->AddModPoint(this, kAxisGripKind, false, false, 0, 0, 4, ax.X, ax.Y, 4, clGreen, 1));
}

std::unique_ptr<TFigure> TEllipse::CreateEditTrace()
{
  const TDoublePoint c = GetPoint(1);
  // The trace gets no layer and no drawing, and mode 0 where lasting figures get 1.
  auto trace = std::make_unique<TEllipse>(1, c.X, c.Y, RadiusX, RadiusY, ShapeAngle, psDash, kTraceColor, 0, 0,
                                          nullptr, 0, nullptr);
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

namespace {
// A grip drag of an ellipse's grip applied to Target: the radius grips set a
// radius, the axis grip (on the -X side) turns the axis point towards the pointer.
void ApplyEllipseGrip(TEllipse& Target, const TDoublePoint& Centre, double RadiusX, int32_t Index, double X,
                      double Y)
{
  switch (Index) {
  // The radius is the pointer's full distance from the centre, not its projection onto the axis,
  // so the pointer may stray sideways from the grip.
  case 2: Target.RadiusX = Distance(Centre, X, Y); break;
  case 3: Target.RadiusY = Distance(Centre, X, Y); break;
  case 4: {
    const double b = DirectionAngle(Centre, DoublePoint(X, Y));
    // Point 2 lands opposite the pointer, which puts the grip on the -X side under the pointer's
    // direction. With centre (0, 0), RadiusX 10 and the pointer at (0, 5), b is pi / 2 and point 2
    // becomes (0, -10). ShapeAngle follows when the outline is next built.
    Target.SetPoint(2, RotatePoint(Centre, DoublePoint(Centre.X - RadiusX, Centre.Y), b));
    break;
  }
  default: break;
  }
}
} // namespace

void TEllipse::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  auto* trace = dynamic_cast<TEllipse*>(Trace);
  if (!Grip || !trace)
    return;
  // Centre and RadiusX come from this figure, which stays unchanged during the drag; only the
  // trace is altered.
  ApplyEllipseGrip(*trace, GetPoint(1), RadiusX, Grip->Index, X, Y);
}

void TEllipse::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*)
{
  // Leaves early for the centre grip, so that it neither drops the region nor marks the figure as
  // modified.
  if (!Grip || Grip->Index < 2 || Grip->Index > 4)
    return;
  // Computed afresh from the final pointer position; the trace is not read, so its state cannot
  // affect the result.
  ApplyEllipseGrip(*this, GetPoint(1), RadiusX, Grip->Index, X, Y);
  // The region belonged to the shape before the drag, and the hit test of a filled ellipse relies
  // on it.
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool steps
// ---------------------------------------------------------------------------

bool TEllipse::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  // Distance alone matters, not direction: with the centre at (0, 0), a second click at (30, 40)
  // gives a circle of radius 50, and a third click 20 away from the centre in any direction sets
  // RadiusY to 20. Returning true ends the tool.
  const double d = Distance(GetPoint(1), X, Y);
  switch (ClickCount) {
  case 2:
    RadiusX = d;
    RadiusY = d;
    return false;
  case 3: RadiusY = d; return true;
  default: return false;
  }
}

void TEllipse::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  // The count here is that of clicks already made, so count 1 previews what ToolMouseUp fixes at
  // 2, and count 2 previews what it fixes at 3.
  const double d = Distance(GetPoint(1), X, Y);
  if (ClickCount == 1) {
    // Until the second click the trace is a circle.
    RadiusX = d;
    RadiusY = d;
  } else if (ClickCount == 2) {
    RadiusY = d;
  }
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TEllipse::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  // The mask keeps the low byte, so an unset style of -1 is written as 255.
  WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle & 0xFF));
  WriteTaggedInteger(20, Stream, BrushColor);
  WriteTaggedDouble(220, Stream, RadiusX);
  WriteTaggedDouble(221, Stream, RadiusY);
}

void TEllipse::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 90: BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value)); break;
  case 20: BrushColor.AssignBytes(Value); break;
  case 220: std::memcpy(&RadiusX, Value, sizeof(double)); break;
  case 221: std::memcpy(&RadiusY, Value, sizeof(double)); break;
  case 21:
  case 22: {
    int32_t tenths = 0;
    // Dividing by 10.0 rather than 10 keeps the fraction: a stored 125 becomes 12.5. The copy
    // through memcpy puts no alignment demand on Value.
    std::memcpy(&tenths, Value, sizeof(int32_t));
    (Tag == 21 ? RadiusX : RadiusY) = tenths / 10.0;
    break;
  }
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

void TEllipse::LoadTags(TStream& Stream)
{
  // Must come first, because the conversion below depends on the point count, centre, RadiusX and
  // ShapeAngle that were read.
  TFigure::LoadTags(Stream);
  // Old records kept a third point; the axis point is rebuilt on the -X
  // side from the stored axis angle.
  if (PointCount >= 3) {
    PointCount = 2;
    if (Points.size() > 2)
      Points.resize(2);
    if (BasePoints.size() > 2)
      BasePoints.resize(2);
    const TDoublePoint c = GetPoint(1);
    // The axis point ends up half a turn from the stored angle: with ShapeAngle 0, centre (0, 0)
    // and RadiusX 10 it is (-10, 0), from which UpdateAxisAngle later derives pi. The outline is
    // the same either way.
    SetPoint(2, RotatePoint(c, DoublePoint(c.X - RadiusX, c.Y), ShapeAngle));
  }
}

// ---------------------------------------------------------------------------
// Cutting, offsets and measures
// ---------------------------------------------------------------------------

bool TEllipse::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  TDoublePoint p1, p2;
  int32_t count = 0;
  // count tells how many of p1 and p2 hold a crossing. Results are appended, so whatever Out
  // already contains is kept.
  LineEllipseIntersections(A, B, GetPoint(1), RadiusX, RadiusY, ShapeAngle, p1, p2, count, false);
  if (count >= 1)
    Out.push_back(p1);
  if (count >= 2)
    Out.push_back(p2);
  return count > 0;
}

std::unique_ptr<TFigure> TEllipse::CreateOffsetCopy(double D)
{
  // The drawing's vertical zero decides which side is outwards.
  const double c = VertZero != 0 ? D : -D;
  const TDoublePoint centre = GetPoint(1);
  // With radii 30 and 20 and D = 5, a VertZero of 0 gives c = -5 and radii 35 and 25; any other
  // value gives 25 and 15.
  auto copy = std::make_unique<TEllipse>(PenWidth, centre.X, centre.Y, RadiusX - c, RadiusY - c, ShapeAngle,
                                         PenStyle, PenColor, static_cast<uint8_t>(BrushStyle), BrushColor, Layer,
                                         1, Drawing);
  // The constructor takes the style as a byte, which would turn an unset -1 into 255, so the full
  // value is put back afterwards.
  copy->BrushStyle = BrushStyle;
  return copy;
}

bool TEllipse::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  const TDoublePoint c = GetPoint(1);
  if (!PointOnEllipse(P.X, P.Y, c.X, c.Y, RadiusX, RadiusY, ShapeAngle))
    return false;
  // The arc's angles are measured from the ellipse's own X axis.
  const double s = DirectionAngle(c, RotatePoint(c, P, -ShapeAngle));
  auto arc = std::make_unique<TElpArc>(PenWidth, c.X, c.Y, RadiusX, RadiusY, s, s, ShapeAngle, PenStyle, PenColor,
                                       static_cast<uint8_t>(BrushStyle), BrushColor, asOpen, Layer, 1, Drawing);
  arc->BrushStyle = BrushStyle;
  // List takes ownership of the arc. The ellipse itself is not changed, and List is left alone
  // when P is off the outline.
  List.push_back(std::move(arc));
  return true;
}

std::unique_ptr<TFigure> TEllipse::ConvertToPolyline()
{
  // Brings ShapeAngle into line with the axis point, so the curve matches the drawn outline even
  // if the points moved since it was last built.
  UpdateAxisAngle();
  const TDoublePoint c = GetPoint(1);
  T2DPointArray arc;
  EllipseArcToBezier(arc, c.X, c.Y, RadiusX, RadiusY, ShapeAngle, 0, 6.283185307179586);
  if (arc.empty())
    return nullptr;
  TDoublePointArr bezier;
  bezier.reserve(arc.size());
  for (const T2DPoint& p : arc)
    bezier.push_back(DoublePoint(p.X, p.Y));
  return TPolyline::CreateFromBezierPoints(bezier, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, rsNone, true,
                                           Layer, 1, Drawing);
}

void TEllipse::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
  if (!Shape)
    return;
  const TDoublePoint c = GetPoint(1);
  // A centre at (12, 7) with Origin (10, 5) is entered as (2, 2).
  Shape->AddObject(TVectorObject::CreateEllipse(DoublePoint(c.X - Origin.X, c.Y - Origin.Y), RadiusX, RadiusY));
}

double TEllipse::GetLength()
{
  const double a = RadiusX, b = RadiusY;
  // An approximation, as an ellipse's perimeter has no elementary closed formula. It is exact for
  // a circle, where a = b = r gives pi * sqrt(4 r^2) = 2 pi r, and weakest for a flat ellipse: b =
  // 0 gives about 3.85 a instead of 4 a.
  return kPi * std::sqrt(2 * (a * a + b * b) - (a - b) * (a - b) / 2);
}

double TEllipse::GetArea() { return kPi * RadiusX * RadiusY; }
