/*
 * Lets the user enter four kinds of polyline and turns each entry into a figure of the drawing.
 * StartTool makes a green dashed trace in mode 0, the mouse methods extend it, and CreateFromTrace
 * builds the lasting figure in mode 1 with the drawing's default pen and brush. The keyboard
 * polyline takes only its first vertex from the trace and grows afterwards through ToolKeyPress,
 * until Enter swaps it for an ordinary polyline. Vertices are numbered from 1. A vertex is
 * appended by raising PointCount first and then writing both its point and its base point.
 */
#include "cad/figures/TPolylineVariants.h"

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRPrompts.h"
#include "platform/Ui.h"

namespace {
constexpr double kPi = 3.141592653589793;
// Turn of the last segment by Ctrl and an arrow key: 5 degrees.
constexpr double kKeyTurn = 0.08726646259971647;
constexpr uint16_t vkReturn = 13;
constexpr uint16_t vkLeft = 37;
constexpr uint16_t vkUp = 38;
constexpr uint16_t vkRight = 39;
constexpr uint16_t vkDown = 40;

// The small edit at the screen point P (pixels); false when cancelled or
// when the number is not finite.
bool AskNumberAt(const QString& Prompt, const TPoint& P, double& Value)
{
  // The edit works on a copy, so the caller's Value keeps its old number when the prompt is
  // cancelled or the input is refused.
  double v = Value;
  if (!InputFloatAt(Prompt, v, P.X, P.Y) || !std::isfinite(v))
    return false;
  Value = v;
  return true;
}

// Count coincident vertices at the click. The tools that start with two use the second as the
// loose end of the first segment.
TDoublePointArr OnePoint(double X, double Y, int32_t Count)
{
  return TDoublePointArr(static_cast<size_t>(Count), DoublePoint(X, Y));
}

struct TDefaults {
  TToolPen Pen;
  int32_t BrushStyle;
  TColor BrushColor;
};

// Without a drawing the brush falls back to clear with no colour, so callers need no null check of
// their own.
TDefaults DrawingDefaults(const TVRDrawing* Drawing)
{
  return {DrawingToolPen(Drawing), Drawing ? static_cast<int32_t>(Drawing->DefaultBrushStyle) : bsClear,
          Drawing ? Drawing->DefaultBrushColor : clNone};
}

// Copies vertices 1 to N in order. Callers pass a smaller N than the trace's count to leave its
// trailing vertices out; N below 1 gives an empty array.
TDoublePointArr FirstVertices(const TFigure& Trace, int32_t N)
{
  TDoublePointArr pts;
  for (int32_t i = 1; i <= N; ++i)
    pts.push_back(Trace.GetPoint(i));
  return pts;
}

// The trace of a grip drag for the point set and the angle line: the same
// class with the vertices, green dashed, segments not copied.
template <class T>
std::unique_ptr<TFigure> SameClassTrace(TPolyline& Figure)
{
  TDoublePointArr pts;
  Figure.GetPointArray(pts);
  auto trace = std::make_unique<T>(pts, 1, psDash, clLime, bsClear, clWhite, rsNone, Figure.Closed != 0, nullptr, 0,
                                   nullptr);
  // The new trace knows only the vertices, so the grip being dragged and the rotation centre have
  // to be carried over separately.
  trace->ActiveVertex = Figure.ActiveVertex;
  trace->SetRotationCenter(Figure.RotationCenter());
  return trace;
}
} // namespace

// ---------------------------------------------------------------------------
// Keyboard polyline
// ---------------------------------------------------------------------------

const TFigureClass& TKBPolyline::StaticClass()
{
  // Built on the first call and shared from then on, so every caller gets a reference to the same
  // class object.
  static const TClass cls;
  return cls;
}

// Whatever the trace holds beyond vertex 1 is ignored, because the other vertices come from the
// keys. A trace that is not a polyline, or is empty, gives nullptr.
std::unique_ptr<TFigure> TKBPolyline::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                              TFigure* Trace) const
{
  auto* trace = dynamic_cast<TPolyline*>(Trace);
  if (!trace || trace->PointCount < 1)
    return nullptr;
  const TDefaults d = DrawingDefaults(Drawing);
  const bool closed = trace->Closed || (Drawing && Drawing->DefaultPLineClosed);
  return std::make_unique<TKBPolyline>(FirstVertices(*trace, 1), d.Pen.Width, d.Pen.Style, d.Pen.Color, d.BrushStyle,
                                       d.BrushColor, d.Pen.RowStyle, closed, Layer, 1, Drawing);
}

std::unique_ptr<TFigure> TKBPolyline::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TKBPolyline>(OnePoint(X, Y, 1), 1, psDash, clLime, bsClear, clWhite, rsNone, false, nullptr,
                                       0, nullptr);
}

TKBPolyline::TKBPolyline(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, ALayer, AMode, ADrawing)
{
}

TKBPolyline::TKBPolyline(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
                         int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
                         uint8_t AMode, TVRDrawing* ADrawing)
    : TKBPolyline(StaticClass(), APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle,
                  AClosed, ALayer, AMode, ADrawing)
{
}

TKBPolyline::TKBPolyline(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth,
                         int32_t APenStyle, TColor APenColor, int32_t ABrushStyle, TColor ABrushColor,
                         uint8_t ARowStyle, bool AClosed, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle, AClosed, ALayer,
                AMode, ADrawing)
{
}

// The qualified call runs TPolyline's own Clone whatever a derived class overrides, which is how
// the keyboard behaviour is left behind.
std::unique_ptr<TFigure> TKBPolyline::GetResultFigure() { return TPolyline::Clone(); }

void TKBPolyline::GetTypeName(QString& Text) { Text = QStringLiteral("KBPolyline"); }

bool TKBPolyline::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  TPolyline::ToolMouseUp(ClickCount, X, Y);
  return true;
}

void TKBPolyline::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  TPolyline::Draw(Engine, Grayed);
  if (PointCount < 1)
    return;
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawCircleRgn(GetPoint(1), clRed, 2, 1, psSolid, clWhite, bsSolid, none, false);
}

// Works in four steps: refuse keys that are not its own, make sure a last segment exists, apply
// the key to that segment, then close the figure if its end has met its start. Apart from Enter, a
// key changes only the last vertex or appends one after it.
bool TKBPolyline::ToolKeyPress(uint16_t Key, uint8_t Shift)
{
  if (Closed || PointCount < 1)
    return false;
  const bool ctrl = (Shift & ssCtrl) != 0;
  // The four arrow codes are consecutive, 37 to 40, so one range test covers them.
  const bool arrow = Key >= vkLeft && Key <= vkDown;
  // Upper and lower case codes of the letter are both accepted, here and for the angle key.
  const bool lengthKey = ctrl && (Key == 76 || Key == 108);
  const bool angleKey = ctrl && (Key == 82 || Key == 114);
  if (!arrow && !lengthKey && !angleKey && Key != vkReturn)
    return false;
  // The code below reads the vertex before the last. A lone vertex is therefore doubled, giving a
  // first segment of no length that the arrows can stretch.
  if (PointCount == 1) {
    const TDoublePoint p = GetPoint(1);
    ++PointCount;
    SetPoint(PointCount, p);
    SetBasePoint(PointCount, p);
  }
  // Writes the point and its base point together so that the two never differ after a key.
  const auto setLast = [this](const TDoublePoint& P) {
    SetPoint(PointCount, P);
    SetBasePoint(PointCount, P);
  };
  const TDoublePoint prev = GetPoint(PointCount - 1);
  const TDoublePoint last = GetPoint(PointCount);
  const double dx = last.X - prev.X;
  const double dy = last.Y - prev.Y;
  // A tie counts as not horizontal, and so does a segment of no length.
  const bool horizontal = std::fabs(dx) > std::fabs(dy);

  if (Key == vkReturn) {
    // Closing needs at least three vertices; with fewer, Ctrl+Enter finishes the polyline open.
    // Closed is set before the replacement is made so that the copy carries it.
    if (ctrl && PointCount > 2)
      Closed = 1;
    Finished = 1;
    // The drawing puts an ordinary polyline in this one's place; this
    // figure is then kept by the undo step or freed, so nothing of it is
    // touched after the call.
    if (Drawing && Drawing->IsInFigureList(this)) {
      // The pointer is copied to a local first, so the call does not depend on a member of the
      // figure being replaced.
      TVRDrawing* drawing = Drawing;
      drawing->ReplaceFigure(this, GetResultFigure());
    }
    return true;
  }
  // The prompts appear at the screen point of the last vertex.
  TPoint at{0, 0};
  if (Drawing) {
    // WorldToSurface changes x and y in place, and the result is rounded to whole pixels before it
    // becomes a screen point. Without a drawing the prompt position stays 0, 0.
    double x = last.X, y = last.Y;
    Drawing->WorldToSurface(x, y);
    Drawing->ClientToScreenPt(TPoint{static_cast<int32_t>(Round(x)), static_cast<int32_t>(Round(y))}, at);
  }
  if (lengthKey) {
    const double scale = Drawing ? static_cast<double>(Drawing->MapScale()) : 1.0;
    const double length = PointDistance(prev, last, true);
    // Drawing length times scale over 1000 gives metres, and the line that applies the answer
    // inverts this. At scale 500 a segment of 20 shows as 10 m; typing 12 makes it 12 * 1000 / 500
    // = 24 long.
    double metres = length * scale / 1000;
    // A segment of no length has no direction to lengthen along.
    if (length > 0 && scale > 0 && AskNumberAt(QStringLiteral("Enter Length of the Segment in meters"), at, metres))
      setLast(PointAlong(prev, last, true, metres * 1000 / scale));
  } else if (angleKey) {
    // Only the difference is turned, about the previous vertex, so the length is kept. A segment
    // at 30 degrees with 45 typed turns by 15.
    const double now = DirectionAngle(prev, last);
    double degrees = now * 180 / kPi;
    if (AskNumberAt(QStringLiteral("Enter Angle of the Segment in degrees"), at, degrees))
      setLast(RotatePoint(prev, last, degrees * kPi / 180 - now));
  } else if (ctrl) {
    // Left and Up turn by minus 5 degrees, Right and Down by plus 5, about the previous vertex.
    const double turn = (Key == vkLeft || Key == vkUp) ? -kKeyTurn : kKeyTurn;
    setLast(RotatePoint(prev, last, turn));
  } else {
    // Each arrow moves the end by one drawing unit. Up lowers Y and Down raises it.
    double sx = 0, sy = 0;
    switch (Key) {
    case vkLeft: sx = -1; break;
    case vkRight: sx = 1; break;
    case vkUp: sy = -1; break;
    default: sy = 1; break;
    }
    // An arrow along the segment's main direction stretches or shortens it; one across it makes a
    // corner. With a segment from (0,0) to (5,0), Right gives (6,0) and Left (4,0), while Down
    // adds a vertex and ends at (5,1).
    const bool across = ((Key == vkLeft || Key == vkRight) && !horizontal) ||
                        ((Key == vkUp || Key == vkDown) && horizontal);
    // The second test keeps a segment of no length, where dx and dy are both 0, from leaving a
    // useless vertex behind: its first arrow moves the end instead. Any segment with equal dx and
    // dy is treated the same way.
    if (across && !NearlyEqual(dx, dy)) {
      // A corner: the step starts a new segment.
      ++PointCount;
      // setLast writes at PointCount, so the count must already be raised. The new vertex starts
      // on the old end and is moved by the step below.
      setLast(last);
    }
    TDoublePoint p = GetPoint(PointCount);
    p.X += sx;
    p.Y += sy;
    setLast(p);
  }
  const TDoublePoint first = GetPoint(1);
  const TDoublePoint end = GetPoint(PointCount);
  // The comparison is exact, without tolerance, so the end must land on the very coordinates of
  // vertex 1.
  if (!Closed && PointCount >= 3 && end.X == first.X && end.Y == first.Y)
    Closed = 1;
  FreeRegion();
  return true;
}

// ---------------------------------------------------------------------------
// Point set
// ---------------------------------------------------------------------------

const TFigureClass& TPointSet::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TPointSet::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                            TFigure* Trace) const
{
  auto* trace = dynamic_cast<TPolyline*>(Trace);
  if (!trace || trace->PointCount < 3)
    return nullptr;
  const TDefaults d = DrawingDefaults(Drawing);
  const bool closed = trace->Closed || (Drawing && Drawing->DefaultPLineClosed);
  // The last two vertices of the trace are left out: a trace of 5 gives 3 points, and the smallest
  // accepted trace, 3, gives one.
  return std::make_unique<TPointSet>(FirstVertices(*trace, trace->PointCount - 2), d.Pen.Width, d.Pen.Style,
                                     d.Pen.Color, d.BrushStyle, d.BrushColor, d.Pen.RowStyle, closed, Layer, 1,
                                     Drawing);
}

std::unique_ptr<TFigure> TPointSet::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TPointSet>(OnePoint(X, Y, 2), 1, psDash, clLime, bsClear, clWhite, rsNone, false, nullptr, 0,
                                     nullptr);
}

TPointSet::TPointSet(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, ALayer, AMode, ADrawing)
{
}

TPointSet::TPointSet(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
                     int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
                     uint8_t AMode, TVRDrawing* ADrawing)
    : TPointSet(StaticClass(), APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle, AClosed,
                ALayer, AMode, ADrawing)
{
}

TPointSet::TPointSet(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle,
                     TColor APenColor, int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
                     TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle, AClosed, ALayer,
                AMode, ADrawing)
{
}

void TPointSet::GetTypeName(QString& Text) { Text = QStringLiteral("PointSet"); }

void TPointSet::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor color = Grayed ? clSilver : ResolvedPenColor();
  // A trace is drawn in XOR mode, where drawing the same thing again removes it; a lasting figure
  // simply overwrites.
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  for (int32_t i = 1; i <= PointCount; ++i) {
    TRegionHandle none = TRegionHandle::None();
    Engine.DrawCircleRgn(GetPoint(i), color, 0.8, 1, psSolid, color, bsSolid, none, false);
  }
  const TDoublePoint first = GetPoint(1);
  const TDoublePoint last = GetPoint(PointCount);
  // While entering, a marker on vertex 1 shows that the last vertex has landed exactly on it.
  if (Mode == 0 && PointCount >= 3 && last.X == first.X && last.Y == first.Y)
    Engine.DrawMarker(6, clLime, first.X, first.Y, 0, 6, true);
}

// Calls TFigure's version directly and so passes over whatever TPolyline does with its grips.
void TPointSet::DrawHandles(TVRDrawEngine& Engine, bool Grayed) { TFigure::DrawHandles(Engine, Grayed); }

std::unique_ptr<TFigure> TPointSet::CreateEditTrace() { return SameClassTrace<TPointSet>(*this); }

// ---------------------------------------------------------------------------
// Angle line
// ---------------------------------------------------------------------------

const TFigureClass& TAngleLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TAngleLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  auto* trace = dynamic_cast<TPolyline*>(Trace);
  // Without three vertices there is no angle to measure.
  if (!trace || trace->PointCount - 1 < 3)
    return nullptr;
  const TDefaults d = DrawingDefaults(Drawing);
  // The closed flag comes from the trace alone; the drawing's default for closed polylines is not
  // consulted, unlike in the two classes above. A trace of 4 vertices gives the 3 that the angle
  // needs.
  return std::make_unique<TAngleLine>(FirstVertices(*trace, trace->PointCount - 1), d.Pen.Width, d.Pen.Style,
                                      d.Pen.Color, d.BrushStyle, d.BrushColor, d.Pen.RowStyle, trace->Closed != 0,
                                      Layer, 1, Drawing);
}

std::unique_ptr<TFigure> TAngleLine::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TAngleLine>(OnePoint(X, Y, 2), 1, psDash, clLime, bsClear, clWhite, rsNone, false, nullptr,
                                      0, nullptr);
}

TAngleLine::TAngleLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, ALayer, AMode, ADrawing)
{
}

TAngleLine::TAngleLine(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
                       int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
                       uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(StaticClass(), APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle, AClosed,
                ALayer, AMode, ADrawing)
{
}

void TAngleLine::GetTypeName(QString& Text) { Text = QStringLiteral("AngleLine"); }

// The polyline's own answer is dropped, since the click count alone decides when the measure is
// complete.
bool TAngleLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  TPolyline::ToolMouseUp(ClickCount, X, Y);
  return ClickCount == 3;
}

double TAngleLine::AngleDegrees() const
{
  if (PointCount < 3)
    return 0;
  // The angle is taken at vertex 2 between vertices 1 and 3; later vertices play no part. A value
  // above half a turn is folded to the other side, so 270 degrees becomes 90.
  double theta = std::fabs(AngleAtVertex(GetPoint(1), GetPoint(2), GetPoint(3)));
  if (theta > kPi)
    theta = 2 * kPi - theta;
  // Radians become degrees, then tenths are rounded as whole numbers: 33.37 goes to 333.7, 334 and
  // 33.4.
  return std::round(theta * 57.295779513082320877 * 10) / 10;
}

void TAngleLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  TPolyline::Draw(Engine, Grayed);
  // A trace shows only its arms; the arc and label belong to the lasting figure with a full angle.
  if (Mode != 1 || PointCount < 3)
    return;
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint v = GetPoint(2);
  const TDoublePoint b = GetPoint(3);
  double angA = DirectionAngle(v, a);
  double angB = DirectionAngle(v, b);
  // The arc runs counter-clockwise over the smaller angle between the arms.
  if (angA > angB) {
    // With A at 100 and B at 30 degrees the angles are swapped and the arc runs from 30 to 100.
    // With A at 350 and B at 10 they stay, and the arc passes through 0 and spans 20.
    if (angA - angB < kPi)
      std::swap(angA, angB);
  } else if (angB - angA > kPi) {
    // The mirrored case: A at 10 and B at 350 are swapped so that the arc again starts at 350.
    // Arms exactly half a turn apart are left as they are.
    std::swap(angA, angB);
  }
  const TColor color = Grayed ? clSilver : ResolvedPenColor();
  TRegionHandle none = TRegionHandle::None();
  // DrawArc fills these with the arc's two ends, so the label can be placed only after the arc is
  // drawn.
  TDoublePoint s, e;
  Engine.DrawArc(color, 1, v.X, v.Y, 10, angA, angB, PenStyle, BrushColor, BrushStyle, asOpen, none, s, e, true,
                 rsBothSolid, 1.5, 0.7);
  // The label lies on the line from the vertex through the middle of the arc's ends, at the same
  // distance of 10 as the arc, and is then moved 2.5 along X.
  const TDoublePoint label = OffsetPoint(PointAlong(v, MidPoint(s, e), true, 10), 2.5, 0);
  Engine.DrawCenteredText(label, color, QString::number(AngleDegrees()) + QChar(0x00B0), QStringLiteral("Tahoma"), 2);
}

void TAngleLine::DrawHandles(TVRDrawEngine& Engine, bool Grayed) { TFigure::DrawHandles(Engine, Grayed); }

std::unique_ptr<TFigure> TAngleLine::CreateEditTrace() { return SameClassTrace<TAngleLine>(*this); }

// ---------------------------------------------------------------------------
// Free hand
// ---------------------------------------------------------------------------

const TFigureClass& TFreeHand::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TFreeHand::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  auto trace = std::unique_ptr<TFreeHand>(new TFreeHand(TFreeHand::StaticClass(), nullptr, 0, nullptr));
  trace->Loaded = 1;
  trace->SetDefaults();
  const TDoublePoint p = DoublePoint(X, Y);
  trace->SetPoint(1, p);
  trace->SetBasePoint(1, p);
  trace->SetPoint(2, p);
  trace->SetBasePoint(2, p);
  // Both vertices hold the click, but only the first counts. The first sample of the stroke
  // therefore becomes vertex 2.
  trace->PointCount = 1;
  MakeTraceFigure(*trace);
  trace->RowStyle = rsNone;
  // Comes last because it hands the figure's pen on to the segments, so the trace settings must
  // already be in place.
  trace->CopyPenToSegments();
  return trace;
}

TFreeHand::TFreeHand(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(Class, ALayer, AMode, ADrawing)
{
}

void TFreeHand::GetTypeName(QString& Text) { Text = QStringLiteral("FreeHand"); }

// Does not call the polyline's click step, as the vertices come from the pointer's movement. The
// label text served as a flag during the stroke and is emptied so that it does not stay as a real
// label.
bool TFreeHand::ToolMouseUp(int32_t ClickCount, double, double)
{
  if (ClickCount <= 1)
    return false;
  SetLabelText(QString());
  return true;
}

// Appends the pointer position as a vertex, after an optional snap to the start. The label text
// "X" remembers between calls that the pointer has once moved more than 5 away from vertex 1 in X
// or Y.
void TFreeHand::ToolMouseMove(int32_t, double X, double Y)
{
  TDoublePoint p = DoublePoint(X, Y);
  const TDoublePoint first = GetPoint(1);
  if (std::fabs(p.X - first.X) > 5 || std::fabs(p.Y - first.Y) > 5)
    SetLabelText(QStringLiteral("X"));
  // Snapping needs that flag, or the first samples, still close to the start, would all be pulled
  // back onto it. With the start at (100,100), reaching (106,100) sets the flag, and a later
  // (102,99) is stored as (100,100).
  if (LabelText() == QStringLiteral("X") && PointCount > 2 && std::fabs(p.X - first.X) <= 3 &&
      std::fabs(p.Y - first.Y) <= 3)
    p = first;
  const TDoublePoint last = GetPoint(PointCount);
  // A sample equal to the last vertex adds nothing, so a resting pointer, or one lingering near
  // the start after a snap, does not pile up duplicates.
  if (NearlyEqual(p.X, last.X) && NearlyEqual(p.Y, last.Y))
    return;
  ++PointCount;
  SetPoint(PointCount, p);
  SetBasePoint(PointCount, p);
}
