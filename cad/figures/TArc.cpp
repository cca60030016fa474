/*
 * Implements a circular arc held as a centre, a radius and two angles, together with free helpers
 * that take an arc's angles or style as arguments. Radius and angles define the shape; points 2
 * and 3 are derived from them when the outline is emitted or settled, while Rotate and Mirror go
 * the other way, moving the points and reading the angles back. A new arc starts as a trace in
 * StartTool, is shaped by the ToolMouse methods and becomes a real figure in CreateFromTrace. Grip
 * drags reshape a separate trace until CommitHandleDrag changes the arc itself. InvertArc,
 * SetArcStyle and CommitHandleDrag drop the region, because hits inside the arc are tested against
 * it.
 */
#include "cad/figures/TArc.h"

#include <QAction>
#include <QMenu>
#include <cmath>
#include <limits>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"

namespace {
// Angles the arc stores itself are kept at full double precision.
constexpr double kFullPi = 3.141592653589793;
constexpr double kFullTwoPi = 6.283185307179586;
// Row-end heads of an arc's outline.
constexpr double kArcHeadLength = 3.5;
constexpr double kArcHeadHalfWidth = 1.2;
// Grip kind of the arc's draggable grips; the centre grip has kind 0 and is
// never dragged as a grip (the whole figure moves instead).
constexpr int32_t kArcGripKind = 8;
} // namespace

// ---------------------------------------------------------------------------
// Shared by both arc classes
// ---------------------------------------------------------------------------

bool AngleInArcRange(double A, double S, double E)
{
  if (E > S)
    return IsBetween(A, E, S);
  // The arc passes through angle 0, so it is the union of two stretches. With S = 5.5 and E = 0.5,
  // the angles 6.0 and 0.2 are on the arc and 3.0 is not.
  if (E < S)
    return A < E || A > S;
  // Equal angles mean the whole circle, so there is no angle to exclude.
  return true;
}

void AddArcMenuItems(QMenu* Menu, int32_t& NextTag, int32_t& MenuTagBase, uint8_t Style)
{
  // The base is recorded and NextTag advanced even without a menu, so the tags handed out after
  // these four do not depend on whether one was given.
  MenuTagBase = NextTag;
  if (Menu) {
    const char* captions[4] = {"Open Arc", "Pie Arc", "fmChordArc", "Invert Arc"};
    for (int32_t i = 0; i < 4; ++i) {
      // Parented to the menu, which owns and frees it.
      auto* action = new QAction(QString::fromLatin1(captions[i]), Menu);
      // The offset i doubles as the ArcStyle value for the first three items; RunContextMenuItem
      // turns the tag back into a style by subtracting MenuTagBase. Reordering the captions would
      // therefore change what each item does.
      action->setData(NextTag + i);
      // The fourth item is an action, not a state, so it carries no check mark.
      action->setCheckable(i < 3);
      action->setChecked(i < 3 && Style == i);
      Menu->addAction(action);
    }
  }
  NextTag += 4;
}

bool AngleAtArcEnd(double A, double S, double E)
{
  // A piece from an end to the same end would have equal angles, which means
  // the whole circle: splitting there would make a circle out of nothing.
  auto same = [](double X, double Y) {
    // The remainder of nearly equal angles can land at either end of the range, hence the two
    // comparisons. For 0.0002 and 6.2831 the difference is 6.2829, far from 0 but within tolerance
    // of a full turn, so they count as the same.
    const double d = std::fmod(std::fabs(X - Y), kFullTwoPi);
    return NearlyEqual(d, 0) || NearlyEqual(d, kFullTwoPi);
  };
  return same(A, S) || same(A, E);
}

std::unique_ptr<TFigure> ArcToBezierPolyline(TFigure& Arc, double RX, double RY, double Rotation, double S,
                                             double E, uint8_t Style)
{
  const TDoublePoint c = Arc.GetPoint(1);
  T2DPointArray curve;
  EllipseArcToBezier(curve, c.X, c.Y, RX, RY, Rotation, S, E);
  if (curve.empty())
    return nullptr;
  TDoublePointArr points;
  // Room for the longest closing: a pie adds two straight pieces of three points each, a chord
  // adds one.
  points.reserve(curve.size() + 6);
  for (const T2DPoint& p : curve)
    points.push_back(DoublePoint(p.X, p.Y));
  // Copied out rather than referenced, because inserting into the vector below may move its
  // elements.
  const TDoublePoint start = points.front();
  const TDoublePoint end = points.back();
  // Straight pieces back to the start: control points a quarter of the way in.
  if (Style == asPie)
    points.insert(points.end(), {QuarterPoint(end, c), QuarterPoint(c, end), c, QuarterPoint(c, start),
                                 QuarterPoint(start, c), start});
  else if (Style == asChord)
    points.insert(points.end(), {QuarterPoint(end, start), QuarterPoint(start, end), start});
  // The closed flag follows the style alone: even a full circle converted with the open style is
  // passed on as not closed.
  return TPolyline::CreateFromBezierPoints(points, Arc.PenWidth, Arc.PenStyle, Arc.PenColor, Arc.BrushStyle,
                                           Arc.BrushColor, 0, Style != asOpen, Arc.Layer, 1, Arc.Drawing);
}

// The two bits are independent, so the result runs from 0 to 3: a half circle and the line joining
// its ends give 3. A null figure links to nothing. For a TArc the points compared are points 2 and
// 3, so its outline must have been emitted or settled before the answer means anything.
int32_t EndPointLinks(TFigure* A, TFigure* B)
{
  if (!A || !B)
    return 0;
  TDoublePoint as, ae, bs, be;
  A->GetStartPoint(as);
  A->GetEndPoint(ae);
  B->GetStartPoint(bs);
  B->GetEndPoint(be);
  int32_t links = 0;
  if (SamePoint(as, bs) || SamePoint(as, be))
    links |= 1;
  if (SamePoint(ae, bs) || SamePoint(ae, be))
    links |= 2;
  return links;
}

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TArc::StaticClass()
{
  // Built on the first call and kept for the life of the program, so the class object is available
  // even to code that runs during static initialisation.
  static const TClass cls;
  return cls;
}

// The trace belongs to no drawing or layer and has mode 0, whereas finished arcs are made with
// mode 1. The ToolMouse methods fill in its radius and angles as the clicks arrive.
std::unique_ptr<TFigure> TArc::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TArc>(1, X, Y, 0, 0, 0, psDash, clLime, bsSolid, 0, asOpen, nullptr, 0, nullptr);
}

// Only the geometry comes from the trace; its dashed pen and its brush are dropped in favour of
// the drawing's defaults, or of fixed values when there is no drawing. A trace that is not a TArc
// gives nullptr.
std::unique_ptr<TFigure> TArc::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  auto* trace = dynamic_cast<TArc*>(Trace);
  if (!trace)
    return nullptr;
  const TDoublePoint c = trace->GetPoint(1);
  const TToolPen pen = DrawingToolPen(Drawing);
  const uint8_t brushStyle = Drawing ? Drawing->DefaultBrushStyle : bsClear;
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : TColor(65535);
  const uint8_t arcStyle = Drawing ? Drawing->DefaultArcStyle : asOpen;
  return std::make_unique<TArc>(pen.Width, c.X, c.Y, trace->Radius, trace->StartAngle, trace->EndAngle, pen.Style,
                                pen.Color, brushStyle, brushColor, arcStyle, Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TArc::TArc(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TArc::TArc(int32_t APenWidth, double X, double Y, double ARadius, double AStartAngle, double AEndAngle,
           int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, uint8_t AArcStyle,
           TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TArc(StaticClass(), APenWidth, X, Y, ARadius, AStartAngle, AEndAngle, APenStyle, APenColor, ABrushStyle,
           ABrushColor, AArcStyle, ALayer, AMode, ADrawing)
{
}

TArc::TArc(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double ARadius, double AStartAngle,
           double AEndAngle, int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
           uint8_t AArcStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  // Defaults come first so that the arguments assigned below win over them.
  TArc::SetDefaults();
  const TDoublePoint c = DoublePoint(X, Y);
  // Points are numbered from 1. With points 2 and 3 both on the centre, an arc given two zero
  // angles still settles to equal angles, a whole circle, since both points yield the same
  // direction.
  for (int32_t i = 1; i <= 3; ++i) {
    SetBasePoint(i, c);
    SetPoint(i, c);
  }
  StartAngle = AStartAngle;
  EndAngle = AEndAngle;
  Radius = ARadius;
  ArcStyle = AArcStyle;
  PenWidth = APenWidth;
  PenStyle = APenStyle;
  PenColor = APenColor;
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
}

void TArc::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 3;
}

void TArc::GetTypeName(QString& Text) { Text = QStringLiteral("Arc"); }

// ---------------------------------------------------------------------------
// Own operations
// ---------------------------------------------------------------------------

bool TArc::AngleInArc(double A) const { return AngleInArcRange(A, StartAngle, EndAngle); }

// Turns a quarter from 0 to pi/2 into the three quarters from pi/2 round to 0; equal angles stay a
// whole circle. Points 2 and 3 are not swapped here, they follow at the next outline. Mirror and
// FlipAxes also use this to restore the counter-clockwise order.
void TArc::InvertArc()
{
  std::swap(StartAngle, EndAngle);
  FreeRegion();
  Modified = 1;
}

void TArc::SetArcStyle(uint8_t AStyle)
{
  ArcStyle = AStyle;
  FreeRegion();
}

double TArc::ArcAngleOf(const TDoublePoint& P) const { return DirectionAngle(GetPoint(1), P); }

void TArc::SettleAngles()
{
  // An arc stored with both angles 0 takes them from its end points.
  if (StartAngle == 0 && EndAngle == 0) {
    // A real circle starting at angle 0 also comes through here. Once it has been emitted its two
    // end points coincide, so the angles read back are again equal and it stays a whole circle.
    StartAngle = ArcAngleOf(GetPoint(2));
    EndAngle = ArcAngleOf(GetPoint(3));
    NoteGeometryChange();
  }
}

// ---------------------------------------------------------------------------
// Outline, bounds and hit test
// ---------------------------------------------------------------------------

void TArc::BuildOutlinePath(TVRDrawEngine& Engine)
{
  // The angles must be settled before the engine reads them, and from the old end points, because
  // those points are overwritten at the end.
  const TDoublePoint c = GetPoint(1);
  SettleAngles();
  TRegionHandle none = TRegionHandle::None();
  // Passed in and out: they start as the stored points, so an arc the engine gives no ends for
  // keeps the ones it had.
  TDoublePoint s = GetPoint(2);
  TDoublePoint e = GetPoint(3);
  // Emitted into the path that Draw opened: the figure's own pen and brush
  // are applied to the path afterwards.
  Engine.DrawArc(clBlack, 1, c.X, c.Y, Radius, StartAngle, EndAngle, psSolid, clWhite, bsClear, ArcStyle, none, s, e,
                 true, RowStyle, kArcHeadLength, kArcHeadHalfWidth);
  SetPoint(2, TruncPoint(s));
  SetPoint(3, TruncPoint(e));
}

void TArc::SettleOutline()
{
  SettleAngles();
  // The end points the engine gives when it emits the arc: the ends of its
  // Bezier pieces (none for an arc too small to build: the points stay).
  const TDoublePoint c = GetPoint(1);
  TDoublePoint s = GetPoint(2);
  TDoublePoint e = GetPoint(3);
  // Only the ends are wanted: the pieces between are not built (every arc
  // out of view is settled at each paint after a view change).
  T2DPoint first, last;
  if (CircleArcEnds(c.X, c.Y, Radius, StartAngle, EndAngle, first, last)) {
    s = DoublePoint(first.X, first.Y);
    e = DoublePoint(last.X, last.Y);
  }
  // Truncated exactly as in BuildOutlinePath, so an arc skipped by the paint holds the same end
  // points as one that was drawn. A change to either method must be made in both.
  SetPoint(2, TruncPoint(s));
  SetPoint(3, TruncPoint(e));
}

void TArc::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  const TDoublePoint c = GetPoint(1);
  TBoundsMemo& m = fBoundsMemo;
  // The same inputs, bit for bit (0 and -0 may sample apart), give the same bounds.
  auto same = [](double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; };
  // The memo is checked against the values themselves, so no setter has to invalidate it: a
  // changed centre, radius, angle or style is noticed at the next call.
  if (!(m.Valid && same(m.Centre.X, c.X) && same(m.Centre.Y, c.Y) && same(m.Centre.Z, c.Z) && same(m.Radius, Radius) &&
        same(m.Start, StartAngle) && same(m.End, EndAngle) && m.Style == ArcStyle)) {
    // Cleared before measuring, so the early return below cannot leave a memo that pairs old
    // inputs with overwritten bounds.
    m.Valid = false;
    // NaN marks a bound that was not written, which tells an arc that gave no bounds from one
    // whose bounds happen to be 0.
    const double unset = std::numeric_limits<double>::quiet_NaN();
    m.MinX = m.MinY = m.MaxX = m.MaxY = unset;
    // A circle is measured as an ellipse with equal radii and no rotation. This call takes the
    // minimum pair before the maximum pair, the reverse of GetBounds' own parameters.
    EllipseArcBounds(c, static_cast<TArcStyle>(ArcStyle), Radius, Radius, StartAngle, EndAngle, 0, m.MinX, m.MinY,
                     m.MaxX, m.MaxY);
    if (std::isnan(m.MinX) || std::isnan(m.MinY) || std::isnan(m.MaxX) || std::isnan(m.MaxY)) {
      // Nothing measured (or not a number): the caller's values stay as they were given.
      EllipseArcBounds(c, static_cast<TArcStyle>(ArcStyle), Radius, Radius, StartAngle, EndAngle, 0, MinX, MinY,
                       MaxX, MaxY);
      return;
    }
    m.Centre = c;
    m.Radius = Radius;
    m.Start = StartAngle;
    m.End = EndAngle;
    m.Style = ArcStyle;
    m.Valid = true;
  }
  MinX = m.MinX, MinY = m.MinY, MaxX = m.MaxX, MaxY = m.MaxY;
}

bool TArc::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint p = DoublePoint(X, Y);
  // Being on the circle is not enough: for a quarter from 0 to pi/2 with radius 10 about the
  // origin, (-10, 0) is on the circle, but its angle pi is off the arc.
  const bool onOutline = PointOnCircle(X, Y, c.X, c.Y, Radius) && AngleInArc(ArcAngleOf(p));
  if (onOutline)
    return true;
  // An open arc has no inside to hit unless its equal angles make it a whole circle, and without a
  // fill a click inside does not count either.
  if ((ArcStyle == asOpen && StartAngle != EndAngle) || BrushStyle == bsClear)
    return false;
  return PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TArc::BuildEditHandles(std::vector<TModPoint*>& List)
{
  // The drawing creates the grips, so an arc without one offers none.
  if (!Drawing)
    return;
  const TDoublePoint c = GetPoint(1);
  // The angle halfway along the arc. When the arc passes through 0 the end is first raised by a
  // full turn: from 5.5 to 0.5 gives 5.5 + (6.783 - 5.5) / 2 = 6.14, on the arc, where the plain
  // average 3.0 would lie on the opposite side.
  double m = 0;
  if (EndAngle > StartAngle)
    m = (StartAngle + EndAngle) / 2;
  else if (EndAngle < StartAngle)
    m = StartAngle + (EndAngle + kFullTwoPi - StartAngle) / 2;
  // Starts at angle 0 on the circle and is turned about the centre to the middle; a whole circle
  // keeps its radius grip there, whatever its start angle.
  TDoublePoint mid = DoublePoint(c.X + Radius, c.Y);
  if (EndAngle != StartAngle)
    mid = RotatePoint(c, mid, m);
  // With radius 0 all four grips would coincide on the centre, so just the radius grip is offered
  // and the arc can be pulled open.
  if (Radius == 0) {
    List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 4, mid.X, mid.Y, 2, clRed, 1));
    return;
  }
  const TDoublePoint s = GetPoint(2);
  const TDoublePoint e = GetPoint(3);
  // The numbers 1 to 4 identify the grips; DragHandle and CommitHandleDrag switch on 2, 3 and 4
  // through Grip->Index, so they must stay in step.
  List.push_back(Drawing->AddModPoint(this, 0, false, false, 0, 0, 1, c.X, c.Y, GripSize, clBlue, 2));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 2, s.X, s.Y, GripSize, clBlue, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 3, e.X, e.Y, GripSize, clBlue, 0));
  List.push_back(Drawing->AddModPoint(this, kArcGripKind, false, false, 0, 0, 4, mid.X, mid.Y, 2, clRed, 1));
}

// A layerless copy of the shape for DragHandle to alter while the arc itself stays as it is. The
// rotation centre is set separately because the constructor does not take one.
std::unique_ptr<TFigure> TArc::CreateEditTrace()
{
  const TDoublePoint c = GetPoint(1);
  auto trace = std::make_unique<TArc>(1, c.X, c.Y, Radius, StartAngle, EndAngle, psDash, clLime, bsSolid, 0,
                                      ArcStyle, nullptr, 0, nullptr);
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

// Writes to the trace alone. Angles and distance are measured from this arc's own centre, and a
// grip other than 2, 3 or 4 leaves the trace unchanged.
void TArc::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  auto* trace = dynamic_cast<TArc*>(Trace);
  if (!Grip || !trace)
    return;
  const TDoublePoint m = DoublePoint(X, Y);
  switch (Grip->Index) {
  case 2: trace->StartAngle = ArcAngleOf(m); break;
  case 3: trace->EndAngle = ArcAngleOf(m); break;
  case 4:
    // The whole circle at the new radius while the radius is dragged.
    trace->Radius = PointDistance(GetPoint(1), m, true);
    // Costs the arc nothing: these are the trace's angles, and CommitHandleDrag changes just the
    // radius for this grip, so a quarter arc is still a quarter after the drag.
    trace->EndAngle = trace->StartAngle;
    break;
  default: break;
  }
}

// Works the result out again from the final mouse position and ignores the trace, whose angles may
// have been made equal for display.
void TArc::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*)
{
  if (!Grip)
    return;
  const TDoublePoint m = DoublePoint(X, Y);
  switch (Grip->Index) {
  case 2: StartAngle = ArcAngleOf(m); break;
  case 3: EndAngle = ArcAngleOf(m); break;
  case 4: Radius = PointDistance(GetPoint(1), m, true); break;
  // Returns before the region is dropped and the arc is marked modified, since nothing has
  // changed.
  default: return;
  }
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool steps: centre, radius and start, end
// ---------------------------------------------------------------------------

bool TArc::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint p = DoublePoint(X, Y);
  // The first click was used by StartTool for the centre, so counting begins at 2. Returning true
  // on the third click reports the arc as complete.
  switch (ClickCount) {
  case 2:
    Radius = PointDistance(c, p, true);
    StartAngle = EndAngle = DirectionAngle(c, p);
    // The end points go along, so that a trace whose angles are both 0
    // (a start on the positive x axis) is not settled from stale points.
    SetPoint(2, p);
    SetPoint(3, p);
    return false;
  case 3:
    // The third click gives a direction only; the radius stays that of the second. With the centre
    // at (0, 0) and clicks at (10, 0) and (0, 3), the arc has radius 10 and runs from 0 to pi/2.
    EndAngle = DirectionAngle(c, p);
    SetPoint(3, p);
    return true;
  default: return false;
  }
}

void TArc::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint p = DoublePoint(X, Y);
  // Here the count is of clicks already made, so each case previews what the next case of
  // ToolMouseUp will fix: 1 shows the full circle at the mouse's radius, 2 moves the end angle.
  switch (ClickCount) {
  case 1:
    Radius = PointDistance(c, p, true);
    StartAngle = EndAngle = DirectionAngle(c, p);
    SetPoint(2, p);
    SetPoint(3, p);
    break;
  case 2:
    EndAngle = DirectionAngle(c, p);
    SetPoint(3, p);
    break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TArc::Rotate(const TDoublePoint& Centre, double AAngle)
{
  // The base must move the points first, because the angles are then read from them instead of
  // having AAngle added. This relies on points 2 and 3 holding the arc's ends from an earlier
  // outline.
  TFigure::Rotate(Centre, AAngle);
  StartAngle = ArcAngleOf(GetPoint(2));
  EndAngle = ArcAngleOf(GetPoint(3));
  // The dimension lines follow the new angles.
  if (!SubFigures.empty())
    CreateDimensionLines();
}

void TArc::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TFigure::Mirror(A, B);
  // For a quarter from 0 to pi/2 mirrored in the vertical through its centre, these become pi and
  // pi/2, which read counter-clockwise would be three quarters of the circle; the swap below gives
  // pi/2 to pi.
  StartAngle = ArcAngleOf(GetPoint(2));
  EndAngle = ArcAngleOf(GetPoint(3));
  // A mirror turns the direction of travel: the same stretch of circle now
  // runs from the mirrored end to the mirrored start.
  InvertArc();
  if (!SubFigures.empty())
    CreateDimensionLines();
}

void TArc::FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero)
{
  // The base flips the points only with a drawing; the angles follow them.
  if (!Drawing)
    return;
  TFigure::FlipAxes(StoredVertZero, StoredHorzZero);
  if (StoredVertZero != VertZero) {
    // The angles are computed, not read from the points, so this also works while points 2 and 3
    // still lie on the centre. A quarter from 0 to pi/2 becomes 2pi and 3pi/2, and the swap makes
    // it run from 3pi/2 to 2pi.
    StartAngle = kFullTwoPi - StartAngle;
    EndAngle = kFullTwoPi - EndAngle;
    InvertArc();
  }
  if (StoredHorzZero != HorzZero) {
    // The left-right counterpart: 0 to pi/2 becomes pi and pi/2, then pi/2 to pi once swapped.
    // Results may be negative, as 3pi/2 gives -pi/2. When both axes flip, the two swaps cancel and
    // the arc is simply turned by half a circle.
    StartAngle = kFullPi - StartAngle;
    EndAngle = kFullPi - EndAngle;
    InvertArc();
  }
}

std::unique_ptr<TFigure> TArc::Clone()
{
  const TDoublePoint c = GetBasePoint(1);
  auto copy = std::make_unique<TArc>(PenWidth, c.X, c.Y, Radius, StartAngle, EndAngle, PenStyle, PenColor,
                                     static_cast<uint8_t>(BrushStyle), BrushColor, ArcStyle, Layer, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  // Replaces the points the constructor put on the centre, so the copy has its end points without
  // having to be drawn first.
  copy->Points = Points;
  copy->BasePoints = BasePoints;
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  return copy;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TArc::BuildContextMenu(QMenu* Menu, int32_t& NextTag) { AddArcMenuItems(Menu, NextTag, MenuTagBase, ArcStyle); }

void TArc::RunContextMenuItem(int32_t Tag)
{
  // Relies on the MenuTagBase left by the latest BuildContextMenu. With a base of 100, tag 102
  // selects style 2 and 103 inverts the arc; tags outside the four are ignored.
  const int32_t item = Tag - MenuTagBase;
  if (item >= 0 && item <= 2)
    SetArcStyle(static_cast<uint8_t>(item));
  else if (item == 3)
    InvertArc();
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TArc::SaveToStream(TStream& Stream)
{
  // Each tag written here has its case in SetTag with the same value type; an item added to one
  // needs its partner in the other.
  TRecordItems items(Stream);
  SaveFigureBaseItems(*this, items, Stream);
  items.Byte(90, static_cast<uint8_t>(BrushStyle));
  items.Byte(91, ArcStyle);
  items.Integer(20, BrushColor);
  items.Double(222, Radius);
  items.Double(220, StartAngle);
  items.Double(221, EndAngle);
  items.Flush();
}

void TArc::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Value must point to as many bytes as the tag's type takes. Tags not listed belong to the base
  // record and are passed on.
  switch (Tag) {
  case 90: BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value)); break;
  case 91: ArcStyle = *static_cast<const uint8_t*>(Value); break;
  case 20: BrushColor.AssignBytes(Value); break;
  case 21: {
    int32_t tenths = 0;
    // Copied bytewise because a value inside a record need not be aligned for an int32_t.
    std::memcpy(&tenths, Value, sizeof(int32_t));
    // Dividing by 10.0 keeps the fraction: a stored 125 becomes 12.5.
    Radius = tenths / 10.0;
    break;
  }
  case 222: Radius.AssignBytes(Value); break;
  case 220: StartAngle.AssignBytes(Value); break;
  case 221: EndAngle.AssignBytes(Value); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

// ---------------------------------------------------------------------------
// Conversions and cutting
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TArc::ConvertToPolyline()
{
  return ArcToBezierPolyline(*this, Radius, Radius, 0, StartAngle, EndAngle, ArcStyle);
}

std::unique_ptr<TFigure> TArc::CreateOffsetCopy(double Distance)
{
  // The sign follows VertZero: for radius 10 and distance 2 the copy has radius 8 when VertZero is
  // set and 12 when it is 0.
  const double c = VertZero != 0 ? Distance : -Distance;
  const TDoublePoint centre = GetPoint(1);
  return std::make_unique<TArc>(PenWidth, centre.X, centre.Y, Radius - c, StartAngle, EndAngle, PenStyle, PenColor,
                                static_cast<uint8_t>(BrushStyle), BrushColor, ArcStyle, Layer, 1, Drawing);
}

bool TArc::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  const TDoublePoint c = GetPoint(1);
  const double a = ArcAngleOf(P);
  // Both refusals come before anything is added, so List is untouched whenever the result is
  // false.
  if (!PointOnCircle(P.X, P.Y, c.X, c.Y, Radius) || !AngleInArc(a))
    return false;
  if (AngleAtArcEnd(a, StartAngle, EndAngle))
    return false;
  auto piece = [&](double From, double To) {
    return std::make_unique<TArc>(PenWidth, c.X, c.Y, Radius, From, To, PenStyle, PenColor,
                                  static_cast<uint8_t>(BrushStyle), BrushColor, ArcStyle, Layer, 1, Drawing);
  };
  // The pieces share angle a and keep the arc's direction. A whole circle with both angles 0 split
  // at pi gives 0 to pi and pi to 0, its two halves. This arc is left unchanged.
  List.push_back(piece(StartAngle, a));
  List.push_back(piece(a, EndAngle));
  return true;
}

bool TArc::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  const TDoublePoint c = GetPoint(1);
  TDoublePoint ip[2];
  int32_t count = 0;
  LineCircleIntersections(A, B, c, Radius, ip[0], ip[1], count, false);
  bool any = false;
  for (int32_t i = 0; i < count && i < 2; ++i) {
    // The line is cut with the full circle, so hits on the part the arc leaves out are dropped
    // here. For an arc from 0 to pi with radius 10 about the origin, the line x = 0 meets the
    // circle at (0, 10) and (0, -10), and just the first is kept.
    if (PointOnCircle(ip[i].X, ip[i].Y, c.X, c.Y, Radius) && AngleInArc(ArcAngleOf(ip[i]))) {
      Out.push_back(ip[i]);
      any = true;
    }
  }
  // Out is appended to, never cleared, so the result tells whether this call added a point, not
  // whether Out holds any.
  return any;
}
