/*
 * Models an elliptical arc as four points, two radii and angles measured from the ellipse's own
 * axis: point 1 is the centre, points 2 and 3 are the ends, and point 4 gives the axis direction.
 * The outline step ties these together, deriving the axis angle from point 4 and, when both arc
 * angles are zero, those angles from points 2 and 3, then storing the drawn ends back. Mirroring
 * and scaling rely on this: they move the points and zero the angles. While a grip is dragged only
 * a separate trace changes, and the release repeats the same calculation on the figure itself.
 */
#include <QMenu>
#include <cmath>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"

namespace {
constexpr double kFullPi = 3.141592653589793;
constexpr double kFullHalfPi = 1.5707963267948966;
constexpr double kFullTwoPi = 6.283185307179586;
// Passed for the end, radius and axis grips; the centre grip passes 0 instead.
constexpr int32_t kArcGripKind = 8;
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TElpArc::StaticClass()
{
  // Made on the first call and shared afterwards. Figures keep a pointer to their class object, so
  // it has to outlive them, which a static does.
  static const TClass cls;
  return cls;
}

// The trace starts as a tiny 0.1 by 0.1 arc in mode 0 with no layer or drawing, so its point
// changes notify nobody. ToolMouseMove and ToolMouseUp then fill in its radii and angles.
std::unique_ptr<TFigure> TElpArc::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TElpArc>(1, X, Y, 0.1, 0.1, 0, 0, 0, psDash, clLime, bsSolid, 0, asOpen, nullptr, 0,
                                   nullptr);
}

std::unique_ptr<TFigure> TElpArc::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  // The cast also yields null for a null trace, so both a missing trace and one of another class
  // end here with no figure.
  auto* trace = dynamic_cast<TElpArc*>(Trace);
  if (!trace)
    return nullptr;
  const TDoublePoint c = trace->GetPoint(1);
  const TToolPen pen = DrawingToolPen(Drawing);
  // Without a drawing there are no defaults to read, so the arc falls back to a clear brush and
  // the open style.
  const uint8_t brushStyle = Drawing ? Drawing->DefaultBrushStyle : bsClear;
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : TColor(65535);
  const uint8_t arcStyle = Drawing ? Drawing->DefaultArcStyle : asOpen;
  // The trace supplies only geometry. Pen, brush and arc style come from the drawing, and mode 1
  // replaces the trace's mode 0.
  return std::make_unique<TElpArc>(pen.Width, c.X, c.Y, trace->RadiusX, trace->RadiusY, trace->StartAngle,
                                   trace->EndAngle, trace->ShapeAngle, pen.Style, pen.Color, brushStyle, brushColor,
                                   arcStyle, Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TElpArc::TElpArc(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

// Points 1 to 3 all start on the centre; the ends stay there until BuildOutlinePath stores the
// drawn ones. Point 4 is the tip of the X radius turned by AAngle: centre (10, 20), RX 5 and angle
// 0 put it at (15, 20).
TElpArc::TElpArc(int32_t APenWidth, double X, double Y, double RX, double RY, double AStartAngle, double AEndAngle,
                 double AAngle, int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
                 uint8_t AArcStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(StaticClass(), ALayer, AMode, ADrawing)
{
  // The base constructor leaves PointCount at 0; this sets it to 4. A virtual call from a
  // constructor would not reach a further derived class anyway, and the qualified name makes that
  // plain.
  TElpArc::SetDefaults();
  const TDoublePoint c = DoublePoint(X, Y);
  for (int32_t i = 1; i <= 3; ++i) {
    SetBasePoint(i, c);
    SetPoint(i, c);
  }
  const TDoublePoint axis = RotatePoint(c, DoublePoint(X + RX, Y), AAngle);
  SetBasePoint(4, axis);
  SetPoint(4, axis);
  StartAngle = AStartAngle;
  EndAngle = AEndAngle;
  RadiusX = RX;
  RadiusY = RY;
  ArcStyle = AArcStyle;
  PenWidth = APenWidth;
  PenStyle = APenStyle;
  PenColor = APenColor;
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
  // BuildOutlinePath derives this again from point 4, so a lasting change of the axis must move
  // point 4 and not just this field.
  ShapeAngle = AAngle;
}

void TElpArc::SetDefaults()
{
  TFigure::SetDefaults();
  // Centre, two ends and axis point. GetPointArray and TrimPoints go by this count, not by the
  // length of the array.
  PointCount = 4;
}

void TElpArc::GetTypeName(QString& Text) { Text = QStringLiteral("ElpArc"); }

// ---------------------------------------------------------------------------
// Own operations
// ---------------------------------------------------------------------------

bool TElpArc::AngleInArc(double A) const { return AngleInArcRange(A, StartAngle, EndAngle); }

// An arc from 0.5 to 2 becomes one from 2 to 0.5. Points 2 and 3 are left as they are, since the
// next outline stores them anew from the angles. The region is dropped because it belongs to the
// former shape.
void TElpArc::InvertArc()
{
  std::swap(StartAngle, EndAngle);
  FreeRegion();
  Modified = 1;
}

// The style decides how the arc is closed, so a region built for the previous style no longer
// fits.
void TElpArc::SetArcStyle(uint8_t AStyle)
{
  ArcStyle = AStyle;
  FreeRegion();
}

// Turns P back about the centre by ShapeAngle and measures its direction there, which gives an
// angle relative to the arc's axis. With centre (0, 0) and ShapeAngle of half pi, P at (0, 5)
// turns back to (5, 0) and gives 0. The result is a plain direction, not the ellipse parameter,
// and the two differ when the radii do.
double TElpArc::ArcAngleOf(const TDoublePoint& P) const
{
  const TDoublePoint c = GetPoint(1);
  return DirectionAngle(c, RotatePoint(c, P, -ShapeAngle));
}

// Only the direction of point 4 counts, not its distance. With the centre at (10, 10), point 4 at
// (4, 10) gives pi and at (10, 4) gives minus half pi.
void TElpArc::DeriveAxisAngle()
{
  // Exact comparisons: the axis directions come out as exact values, and a
  // point 4 on the centre counts as pointing left, as for the ellipse.
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint a = GetPoint(4);
  if (a.Y == c.Y)
    ShapeAngle = c.X >= a.X ? kFullPi : 0.0;
  else if (a.X == c.X)
    ShapeAngle = a.Y > c.Y ? kFullHalfPi : -kFullHalfPi;
  else
    ShapeAngle = DirectionAngle(c, a);
}

// ---------------------------------------------------------------------------
// Outline, bounds and hit test
// ---------------------------------------------------------------------------

void TElpArc::BuildOutlinePath(TVRDrawEngine& Engine)
{
  // Has to come first, because ArcAngleOf below turns points back by ShapeAngle.
  DeriveAxisAngle();
  // Both angles at exactly zero mean "take them from the end points", the state that Mirror and
  // Scale leave behind.
  if (StartAngle == 0 && EndAngle == 0) {
    StartAngle = ArcAngleOf(GetPoint(2));
    EndAngle = ArcAngleOf(GetPoint(3));
  }
  const TDoublePoint c = GetPoint(1);
  TRegionHandle none = TRegionHandle::None();
  TDoublePoint s = GetPoint(2);
  TDoublePoint e = GetPoint(3);
  Engine.DrawEllipticArc(clBlack, 1, c.X, c.Y, RadiusX, RadiusY, StartAngle, EndAngle, ShapeAngle, psSolid, clWhite,
                         bsClear, ArcStyle, none, s, e, true, RowStyle);
  // SetPoint reports a geometry change only when the coordinates differ, so drawing an unchanged
  // arc again does not disturb the drawing.
  SetPoint(2, TruncPoint(s));
  SetPoint(3, TruncPoint(e));
}

void TElpArc::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // The helper takes the minima before the maxima, the reverse of this method's own parameter
  // order.
  EllipseArcBounds(GetPoint(1), static_cast<TArcStyle>(ArcStyle), RadiusX, RadiusY, StartAngle, EndAngle,
                   ShapeAngle, MinX, MinY, MaxX, MaxY);
}

bool TElpArc::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  const TDoublePoint c = GetPoint(1);
  // PointOnEllipse looks at the whole ellipse, so the angle test is needed to reject its undrawn
  // part.
  const bool onOutline = PointOnEllipse(X, Y, c.X, c.Y, RadiusX, RadiusY, ShapeAngle) &&
                         AngleInArc(ArcAngleOf(DoublePoint(X, Y)));
  if (onOutline)
    return true;
  // An open arc has no inside to hit, nor has a figure with a clear brush. An open arc whose two
  // angles are equal still goes on to the region test.
  if ((ArcStyle == asOpen && StartAngle != EndAngle) || BrushStyle == bsClear)
    return false;
  return PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TElpArc::BuildEditHandles(std::vector<TModPoint*>& List)
{
  // Grips are created through the drawing, so a trace without one gets none.
  if (!Drawing)
    return;
  const TDoublePoint c = GetPoint(1);
  // Takes an offset along the arc's own axes and returns the turned world point.
  auto turned = [&](double DX, double DY) { return RotatePoint(c, DoublePoint(c.X + DX, c.Y + DY), ShapeAngle); };
  // The X radius grip sits on the negative side to keep clear of the axis grip. Unturned, with
  // centre (10, 10) and RadiusX 5, they lie at (5, 10) and (15, 10).
  const TDoublePoint rx = turned(-RadiusX, 0);
  // With both radii zero every radius and axis grip would fall on the centre, so a single grip for
  // RadiusX is offered.
  if (RadiusX == 0 && RadiusY == 0) {
    List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 4, rx.X, rx.Y, 2, clRed, 1));
    return;
  }
  const TDoublePoint s = GetPoint(2);
  const TDoublePoint e = GetPoint(3);
  const TDoublePoint ry = turned(0, RadiusY);
  const TDoublePoint axis = turned(RadiusX, 0);
  // The grip numbers 1 to 6 are a contract with DragHandle and CommitHandleDrag, which switch on
  // them: 2 and 3 are the ends, 4 and 5 the radii, 6 the axis.
  List.push_back(Drawing->AddModPoint(this, 0, false, false, 0, 0, 1, c.X, c.Y, GripSize, clBlue, 2));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 2, s.X, s.Y, GripSize, clBlue, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 3, e.X, e.Y, GripSize, clBlue, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 4, rx.X, rx.Y, 2, clRed, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 5, ry.X, ry.Y, 2, clRed, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 6, axis.X, axis.Y, 4, clGreen, 1));
}

std::unique_ptr<TFigure> TElpArc::CreateEditTrace()
{
  const TDoublePoint c = GetPoint(1);
  auto trace = std::make_unique<TElpArc>(1, c.X, c.Y, RadiusX, RadiusY, StartAngle, EndAngle, ShapeAngle, psDash,
                                         clLime, bsSolid, 0, ArcStyle, nullptr, 0, nullptr);
  trace->SetRotationCenter(RotationCenter());
  // The constructor put points 2 and 3 on the centre, so the real points are copied over them.
  for (int32_t i = 1; i <= 4; ++i)
    trace->SetPoint(i, GetPoint(i));
  // The trace shows just the curve, whatever style the figure has.
  trace->ArcStyle = asOpen;
  return trace;
}

// Measures against this figure's centre, axis and radii but writes to the trace, so the figure
// stays as it was until CommitHandleDrag.
void TElpArc::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  auto* trace = dynamic_cast<TElpArc*>(Trace);
  if (!Grip || !trace)
    return;
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint m = DoublePoint(X, Y);
  switch (Grip->Index) {
  case 2: trace->StartAngle = ArcAngleOf(m); break;
  case 3: trace->EndAngle = ArcAngleOf(m); break;
  case 4: trace->RadiusX = PointDistance(c, m, true); break;
  case 5: trace->RadiusY = PointDistance(c, m, true); break;
  // Keeps point 4 at distance RadiusX and swings it towards the mouse. With centre (0, 0), RadiusX
  // 5 and the mouse at (0, 9) it lands on (0, 5), and the next outline turns the trace to match.
  case 6: trace->SetPoint(4, RotatePoint(c, DoublePoint(c.X + RadiusX, c.Y), DirectionAngle(c, m))); break;
  default: break;
  }
}

// Must stay in step with DragHandle, or the released figure would differ from the trace that was
// shown.
void TElpArc::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*)
{
  if (!Grip)
    return;
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint m = DoublePoint(X, Y);
  switch (Grip->Index) {
  case 2: StartAngle = ArcAngleOf(m); break;
  case 3: EndAngle = ArcAngleOf(m); break;
  case 4: RadiusX = PointDistance(c, m, true); break;
  case 5: RadiusY = PointDistance(c, m, true); break;
  case 6: SetPoint(4, RotatePoint(c, DoublePoint(c.X + RadiusX, c.Y), DirectionAngle(c, m))); break;
  // Any other grip changes nothing here, so the region is kept and the figure is not marked
  // modified.
  default: return;
  }
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool steps: centre, first radius, second radius and start, end
// ---------------------------------------------------------------------------

bool TElpArc::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  // The trace is drawn unturned while the tool runs.
  ShapeAngle = 0;
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint p = DoublePoint(X, Y);
  const double d = PointDistance(c, p, true);
  // Each case fixes what ToolMouseMove previews under the number one lower. With the centre at (0,
  // 0), click 2 at (6, 0) makes both radii 6; click 3 at (0, 3) keeps RadiusX, sets RadiusY to 3
  // and puts both angles at half pi. Click 4 sets the end and returns true to finish.
  switch (ClickCount) {
  case 2: RadiusX = RadiusY = d; return false;
  case 3:
    RadiusY = d;
    StartAngle = EndAngle = ArcAngleOf(p);
    return false;
  case 4: EndAngle = ArcAngleOf(p); return true;
  default: return false;
  }
}

void TElpArc::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  // ArcAngleOf measures from the axis, so the axis is reset before any angle is taken.
  ShapeAngle = 0;
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint p = DoublePoint(X, Y);
  const double d = PointDistance(c, p, true);
  switch (ClickCount) {
  case 1: RadiusX = RadiusY = d; break;
  case 2:
    RadiusY = d;
    StartAngle = EndAngle = ArcAngleOf(p);
    break;
  case 3: EndAngle = ArcAngleOf(p); break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

// The angles are measured from the axis, which turns with point 4.
void TElpArc::Rotate(const TDoublePoint& Centre, double AAngle) { TFigure::Rotate(Centre, AAngle); }

void TElpArc::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TFigure::Mirror(A, B);
  // The next outline derives the angles again from the exchanged ends.
  StartAngle = 0;
  EndAngle = 0;
  // A reflection reverses the direction in which the arc runs, so the former end becomes the
  // start. Without the exchange the derived angles would describe the other part of the ellipse.
  const TDoublePoint s = GetPoint(2);
  SetPoint(2, GetPoint(3));
  SetPoint(3, s);
  FreeRegion();
}

void TElpArc::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  const TDoublePoint c = GetPoint(1);
  // The tips of both radii are taken before the base call, since that moves the centre they are
  // measured from.
  TDoublePoint ax = RotatePoint(c, DoublePoint(c.X + RadiusX, c.Y), ShapeAngle);
  TDoublePoint ay = RotatePoint(c, DoublePoint(c.X, c.Y + RadiusY), ShapeAngle);
  TFigure::Scale(Origin, SX, SY);
  ax = ScalePoint(Origin, ax, SX, SY);
  ay = ScalePoint(Origin, ay, SX, SY);
  const TDoublePoint nc = GetPoint(1);
  // The new radii are the distances from the new centre to the scaled tips. Unturned radii 4 and 2
  // about the origin, scaled by 2 and 3, become 8 and 6.
  RadiusX = PointDistance(nc, ax, true);
  RadiusY = PointDistance(nc, ay, true);
  // Unequal factors change directions too, so the angles are left for the next outline to derive
  // from the scaled ends.
  StartAngle = 0;
  EndAngle = 0;
}

void TElpArc::FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero)
{
  if (!Drawing)
    return;
  TFigure::FlipAxes(StoredVertZero, StoredHorzZero);
  // Measured from the axis, a flip of either axis negates the angles.
  if (StoredVertZero != VertZero) {
    // Negating reverses the arc, so InvertArc swaps the ends back into order: 0.5 to 2 becomes
    // about 4.28 to 5.78, the same span of 1.5. When both axes flip, the second pass restores 0.5
    // to 2.
    StartAngle = kFullTwoPi - StartAngle;
    EndAngle = kFullTwoPi - EndAngle;
    InvertArc();
  }
  if (StoredHorzZero != HorzZero) {
    StartAngle = kFullTwoPi - StartAngle;
    EndAngle = kFullTwoPi - EndAngle;
    InvertArc();
  }
}

std::unique_ptr<TFigure> TElpArc::Clone()
{
  const TDoublePoint c = GetBasePoint(1);
  auto copy = std::make_unique<TElpArc>(PenWidth, c.X, c.Y, RadiusX, RadiusY, StartAngle, EndAngle, ShapeAngle,
                                        PenStyle, PenColor, static_cast<uint8_t>(BrushStyle), BrushColor, ArcStyle,
                                        Layer, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  // Replaces the constructor's placeholder ends with the real points. Identity and name are not
  // copied; the copy got its own from the base constructor.
  copy->Points = Points;
  copy->BasePoints = BasePoints;
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  return copy;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TElpArc::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  AddArcMenuItems(Menu, NextTag, MenuTagBase, ArcStyle);
}

void TElpArc::RunContextMenuItem(int32_t Tag)
{
  // Items count from MenuTagBase: 0 to 2 choose the arc style and 3 inverts. With a base of 100,
  // tag 101 sets style 1 and tag 103 inverts the arc; other tags do nothing.
  const int32_t item = Tag - MenuTagBase;
  if (item >= 0 && item <= 2)
    SetArcStyle(static_cast<uint8_t>(item));
  else if (item == 3)
    InvertArc();
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TElpArc::SaveToStream(TStream& Stream)
{
  // The base part comes first, then the class items. Every tag written below needs its counterpart
  // in SetTag with the same value size.
  TFigure::SaveToStream(Stream);
  // A style of -1 is stored as byte 255, which StyleFromByte turns back into -1 on reading.
  WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle));
  WriteTaggedByte(91, Stream, ArcStyle);
  WriteTaggedInteger(20, Stream, BrushColor);
  WriteTaggedDouble(222, Stream, RadiusX);
  WriteTaggedDouble(223, Stream, RadiusY);
  WriteTaggedDouble(220, Stream, StartAngle);
  WriteTaggedDouble(221, Stream, EndAngle);
}

void TElpArc::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 90: BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value)); break;
  case 91: ArcStyle = *static_cast<const uint8_t*>(Value); break;
  case 20: BrushColor.AssignBytes(Value); break;
  case 21: {
    // A legacy radius, kept in the base radius that the elliptic arc does not use.
    int32_t tenths = 0;
    std::memcpy(&tenths, Value, sizeof(int32_t));
    // Stored in tenths: 125 reads as 12.5. SaveToStream above does not write this tag itself.
    Radius = tenths / 10.0;
    break;
  }
  // Value is a bare byte pointer with no promise of alignment for a double, hence the copy by
  // bytes.
  case 222: std::memcpy(&RadiusX, Value, sizeof(double)); break;
  case 223: std::memcpy(&RadiusY, Value, sizeof(double)); break;
  case 220: StartAngle.AssignBytes(Value); break;
  case 221: EndAngle.AssignBytes(Value); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

// ---------------------------------------------------------------------------
// Conversions and cutting
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TElpArc::ConvertToPolyline()
{
  return ArcToBezierPolyline(*this, RadiusX, RadiusY, ShapeAngle, StartAngle, EndAngle, ArcStyle);
}

std::unique_ptr<TFigure> TElpArc::CreateOffsetCopy(double Distance)
{
  // The sign depends on the vertical zero corner. Radii 10 and 6 with Distance 2 become 12 and 8
  // when VertZero is 0, otherwise 8 and 4. Changing both radii equally gives another ellipse,
  // which only approximates a true parallel curve unless the radii are equal.
  const double c = VertZero != 0 ? Distance : -Distance;
  const TDoublePoint centre = GetPoint(1);
  return std::make_unique<TElpArc>(PenWidth, centre.X, centre.Y, RadiusX - c, RadiusY - c, StartAngle, EndAngle,
                                   ShapeAngle, PenStyle, PenColor, static_cast<uint8_t>(BrushStyle), BrushColor,
                                   ArcStyle, Layer, 1, Drawing);
}

bool TElpArc::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  const TDoublePoint c = GetPoint(1);
  const double a = ArcAngleOf(P);
  if (!PointOnEllipse(P.X, P.Y, c.X, c.Y, RadiusX, RadiusY, ShapeAngle) || !AngleInArc(a))
    return false;
  // A cut at an end would leave one piece with no extent, so it is refused.
  if (AngleAtArcEnd(a, StartAngle, EndAngle))
    return false;
  auto piece = [&](double From, double To) {
    return std::make_unique<TElpArc>(PenWidth, c.X, c.Y, RadiusX, RadiusY, From, To, ShapeAngle, PenStyle, PenColor,
                                     static_cast<uint8_t>(BrushStyle), BrushColor, ArcStyle, Layer, 1, Drawing);
  };
  // Together the pieces cover the original: 0.5 to 2 cut at 1 gives 0.5 to 1 and 1 to 2. This
  // figure is left unchanged, and the list owns both pieces.
  List.push_back(piece(StartAngle, a));
  List.push_back(piece(a, EndAngle));
  return true;
}

bool TElpArc::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  const TDoublePoint c = GetPoint(1);
  TDoublePoint ip[2];
  int32_t count = 0;
  LineEllipseIntersections(A, B, c, RadiusX, RadiusY, ShapeAngle, ip[0], ip[1], count, false);
  bool any = false;
  // The second bound keeps the index within the two-element array whatever count comes back.
  for (int32_t i = 0; i < count && i < 2; ++i) {
    // The intersections are with the whole ellipse, so each is kept only if it lies on the drawn
    // part. Hits are appended, and what Out already held stays.
    if (PointOnEllipse(ip[i].X, ip[i].Y, c.X, c.Y, RadiusX, RadiusY, ShapeAngle) &&
        AngleInArc(ArcAngleOf(ip[i]))) {
      Out.push_back(ip[i]);
      any = true;
    }
  }
  return any;
}
