/*
 * Keeps a circle as one centre point plus a radius and derives bounds, hits, drawing and measures
 * from the two. The tool and the grips share one scheme: a mode 0 trace circle follows the pointer
 * by changing its own radius, and the real circle takes that radius only at the end, through
 * CreateFromTrace or CommitHandleDrag. Operations whose result may no longer be a circle build
 * another figure: an ellipse for uneven scaling, an arc for splitting, a polyline for conversion.
 * EditDialog and CommitHandleDrag follow a new radius with FreeRegion and Modified.
 */
#include "cad/figures/TCircle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"

namespace {
constexpr TColor kTraceColor = clLime; // $00FF00

double Distance(const TDoublePoint& A, double X, double Y)
{
  const double dx = X - A.X, dy = Y - A.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A free trace circle: green, dashed, clear white brush, XOR.
std::unique_ptr<TCircle> TraceCircle(double X, double Y, double Radius)
{
  // The 0 near the end is the mode, which DrawExtras tests to choose the XOR pen; the trace
  // belongs to no layer and no drawing.
  return std::make_unique<TCircle>(1, X, Y, Radius, psDash, kTraceColor, bsClear, clWhite, nullptr, 0, nullptr);
}
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TCircle::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TCircle::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // Starts with radius 0 at the pressed point; ToolMouseMove then opens it up.
  return TraceCircle(X, Y, 0);
}

// Only the centre and the radius come from the trace. Pen and brush are the drawing's current
// defaults, because the trace carries its own fixed green dashed look. The new figure is made in
// mode 1 and handed to the caller, not added to the drawing here.
std::unique_ptr<TFigure> TCircle::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  const TDoublePoint c = Trace->GetPoint(1);
  const TToolPen pen = DrawingToolPen(Drawing);
  const uint8_t brushStyle = Drawing ? static_cast<uint8_t>(Drawing->DefaultBrushStyle) : uint8_t(bsClear);
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : 65535;
  return std::make_unique<TCircle>(pen.Width, c.X, c.Y, Trace->Radius, pen.Style, pen.Color, brushStyle, brushColor,
                                   Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TCircle::TCircle(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TCircle::TCircle(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
                 uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TCircle(StaticClass(), APenWidth, X, Y, ARadius, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer, AMode,
              ADrawing)
{
}

TCircle::TCircle(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double ARadius,
                 int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
                 uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  // Defaults go first so that the values InitCircle writes afterwards stand. The call names its
  // class because a virtual call made during construction would not reach a derived override
  // anyway.
  TCircle::SetDefaults();
  InitCircle(APenWidth, X, Y, ARadius, APenStyle, APenColor, ABrushStyle, ABrushColor);
}

void TCircle::InitCircle(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
                         uint8_t ABrushStyle, TColor ABrushColor)
{
  // Base point and current point start out equal; Clone relies on their being separate values and
  // copies each one.
  SetBasePoint(1, DoublePoint(X, Y));
  SetPoint(1, DoublePoint(X, Y));
  Radius = ARadius;
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
  HatchCircle = 0;
}

void TCircle::SetDefaults()
{
  TFigure::SetDefaults();
  // The centre is the only point; the radius is a plain number beside it, so code that walks the
  // points never meets the rim.
  PointCount = 1;
}

void TCircle::GetTypeName(QString& Text) { Text = QStringLiteral("Circle"); }

std::unique_ptr<TFigure> TCircle::Clone()
{
  const TDoublePoint b = GetBasePoint(1);
  // Built around the base point, with the current centre set further down, so a circle whose two
  // points differ keeps both. The cast turns an unset brush style of -1 into 255, which is why the
  // style is assigned again afterwards.
  auto copy = std::make_unique<TCircle>(PenWidth, b.X, b.Y, Radius, PenStyle, PenColor,
                                        static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  // A brush style that was never set (-1) stays unset.
  copy->BrushStyle = BrushStyle;
  copy->ShapeAngle = ShapeAngle;
  copy->SetPoint(1, GetPoint(1));
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  return copy;
}

// ---------------------------------------------------------------------------
// Radius input
// ---------------------------------------------------------------------------

bool TCircle::EditDialog()
{
  // The box edits this text in place, starting from the present radius.
  QString text = FloatToStr(Radius);
  // A cancelled box leaves the radius exactly as it was (the text shown may
  // not give back every digit of it).
  if (!TUi::Current().InputQuery(QStringLiteral("Daire yarıçapı"),
                                 QStringLiteral("Yarıçapı çizim birimi cinsinden giriniz"), text))
    return true;
  double value = 0;
  // A negative or endless radius would turn the bounds inside out.
  if (!TryStrToFloat(text, value) || !std::isfinite(value) || value < 0)
    throw std::invalid_argument(QStringLiteral("\"%1\" geçerli bir yarıçap değil.").arg(text).toStdString());
  // Reached only with a finite value of zero or more; bad input has thrown by now with the circle
  // untouched. The region has to go with the old radius, since HitTest asks it about the inside.
  // The method returns true after a cancel as well, so Modified, not the result, tells of a
  // change.
  Radius = value;
  FreeRegion();
  Modified = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Bounds, hit test, transforms
// ---------------------------------------------------------------------------

void TCircle::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Centre (10, 5) with radius 3 gives X 7 to 13 and Y 2 to 8. The pen width is not counted.
  const TDoublePoint c = GetPoint(1);
  MaxX = c.X + Radius;
  MinX = c.X - Radius;
  MaxY = c.Y + Radius;
  MinY = c.Y - Radius;
}

// A click inside counts only when the brush is not clear; an unset style of -1 passes that test
// too. With a clear brush only the base class's test and the rim itself can answer.
bool TCircle::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  if (BrushStyle != bsClear && PointInOwnRegion(X, Y))
    return true;
  const TDoublePoint c = GetPoint(1);
  return PointOnCircle(X, Y, c.X, c.Y, Radius);
}

// Equal factors keep the circle: 2 and 2 scale it in place, while 2 and 1, or 1 and -1, swap it
// for an ellipse. After uneven factors the circle may have been deleted, so a caller must not go
// on using its pointer. Without a drawing, or outside its figure list, uneven factors change
// nothing.
void TCircle::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  if (SX == SY) {
    TFigure::Scale(Origin, SX, SY);
    return;
  }
  // Only a circle of the drawing's figure list can be replaced (a group
  // replaces its own members).
  TVRDrawing* drawing = Drawing;
  if (!drawing)
    return;
  const int32_t index = drawing->IndexOfFigure(this);
  if (index < 0)
    return;
  const TDoublePoint c = GetPoint(1);
  // With both radii equal and angle 0 the ellipse first has exactly the circle's shape, and its
  // own Scale then does the uneven part.
  auto ellipse = std::make_unique<TEllipse>(PenWidth, c.X, c.Y, Radius, Radius, 0, PenStyle, PenColor,
                                            static_cast<uint8_t>(BrushStyle), BrushColor, Layer, 1, drawing);
  ellipse->BrushStyle = BrushStyle;
  ellipse->Scale(Origin, SX, SY);
  // Figures attached to the circle are the user's own: they go with the
  // ellipse instead of being freed with the circle.
  TFigureOwnedList attached;
  AttachedFigures.swap(attached);
  for (auto& f : attached)
    ellipse->AttachOwned(std::move(f));
  drawing->InsertFigure(index, std::move(ellipse));
  // Frees this circle after taking it out of the selection and every undo
  // record, so nothing keeps a reference to it. Nothing below may touch it.
  drawing->DeleteFigure(this);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TCircle::BuildOutlinePath(TVRDrawEngine& Engine)
{
  // A negative pen width is raised to 0. Black pen and clear brush are fixed here because this
  // call supplies the outline, not the figure's own colours.
  const TDoublePoint c = GetPoint(1);
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawCircleXY(clBlack, std::max<int32_t>(PenWidth, 0), c.X, c.Y, Radius, PenStyle, clWhite, bsClear, none,
                      HatchCircle != 0);
}

void TCircle::DrawExtras(TVRDrawEngine& Engine)
{
  TFigure::DrawExtras(Engine);
  // XOR lets a trace's marker vanish when it is drawn a second time at the same place; a real
  // circle simply paints over.
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  const TDoublePoint c = GetPoint(1);
  Engine.DrawMarker(2, clRed, c.X, c.Y, 0, GripSize, false);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TCircle::CreateEditTrace()
{
  // The drag works on this separate circle, so dropping it without a commit leaves the original as
  // it was.
  const TDoublePoint c = GetPoint(1);
  auto trace = TraceCircle(c.X, c.Y, Radius);
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

// The centre stays fixed and the pointer's distance from it becomes the radius: centre (0, 0) and
// pointer (3, 4) give 5. The grip is not looked at, so all grips act alike.
void TCircle::DragHandle(TVRDrawing*, TModPoint*, TShiftState, double X, double Y, TFigure* Trace)
{
  if (Trace)
    Trace->Radius = Distance(Trace->GetPoint(1), X, Y);
}

void TCircle::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double, double, TFigure* Trace)
{
  if (!Grip || !Trace)
    return;
  // The radius comes from the trace as the last DragHandle left it; the pointer position passed in
  // here is ignored. If no drag step ran, it is the radius the trace was created with.
  Radius = Trace->Radius;
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool steps
// ---------------------------------------------------------------------------

bool TCircle::ToolMouseUp(int32_t ClickCount, double, double) { return ClickCount == 2; }

// Runs on the trace figure during the tool, where CreateFromTrace later picks the radius up.
void TCircle::ToolMouseMove(int32_t, double X, double Y) { Radius = Distance(GetPoint(1), X, Y); }

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TCircle::SaveToStream(TStream& Stream)
{
  TRecordItems items(Stream);
  SaveFigureBaseItems(*this, items, Stream);
  // An unset style of -1 is stored as 255 and goes through StyleFromByte on reading.
  items.Byte(90, static_cast<uint8_t>(BrushStyle & 0xFF));
  items.Integer(20, BrushColor);
  items.Double(220, Radius);
  items.Flush();
}

void TCircle::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 90: BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value)); break;
  case 20: BrushColor.AssignBytes(Value); break;
  case 220: Radius.AssignBytes(Value); break;
  // A radius kept as whole tenths: 125 becomes 12.5. SaveToStream writes item 220 instead, which
  // keeps the full double.
  case 21: {
    int32_t tenths = 0;
    std::memcpy(&tenths, Value, sizeof(int32_t));
    Radius = tenths / 10.0;
    break;
  }
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

// ---------------------------------------------------------------------------
// Cutting, offsets and measures
// ---------------------------------------------------------------------------

bool TCircle::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  // Points found are appended and Out is never cleared, so earlier entries stay; p1 and p2 are
  // used only as far as count says.
  TDoublePoint p1, p2;
  int32_t count = 0;
  LineCircleIntersections(A, B, GetPoint(1), Radius, p1, p2, count, false);
  if (count >= 1)
    Out.push_back(p1);
  if (count >= 2)
    Out.push_back(p2);
  return count > 0;
}

// With radius 10 and D 2 the copy gets radius 8 when VertZero is not 0, and 12 when it is 0. A
// negative D swaps the two.
std::unique_ptr<TFigure> TCircle::CreateOffsetCopy(double D)
{
  // The drawing's vertical zero decides which side is outwards.
  const double c = VertZero != 0 ? D : -D;
  const TDoublePoint centre = GetPoint(1);
  auto copy = std::make_unique<TCircle>(PenWidth, centre.X, centre.Y, Radius - c, PenStyle, PenColor,
                                        static_cast<uint8_t>(BrushStyle), BrushColor, Layer, 1, Drawing);
  copy->BrushStyle = BrushStyle;
  return copy;
}

// The arc is added to List while this circle stays as it is; replacing it is left to the caller.
// Only the direction of P is used, so a point slightly off the rim still gives an arc of the exact
// radius.
bool TCircle::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  const TDoublePoint c = GetPoint(1);
  if (!PointOnCircle(P.X, P.Y, c.X, c.Y, Radius))
    return false;
  // The whole circle as an open arc that begins and ends at P.
  const double a = DirectionAngle(c, P);
  auto arc = std::make_unique<TArc>(PenWidth, c.X, c.Y, Radius, a, a, PenStyle, PenColor,
                                    static_cast<uint8_t>(BrushStyle), BrushColor, asOpen, Layer, 1, Drawing);
  arc->BrushStyle = BrushStyle;
  List.push_back(std::move(arc));
  return true;
}

std::unique_ptr<TFigure> TCircle::ConvertToPolyline()
{
  const TDoublePoint c = GetPoint(1);
  T2DPointArray arc;
  // One full turn, 0 to 2 pi, with equal radii; the resulting curve points carry over unchanged
  // into the polyline.
  EllipseArcToBezier(arc, c.X, c.Y, Radius, Radius, 0, 0, 6.283185307179586);
  if (arc.empty())
    return nullptr;
  TDoublePointArr bezier;
  bezier.reserve(arc.size());
  for (const T2DPoint& p : arc)
    bezier.push_back(DoublePoint(p.X, p.Y));
  return TPolyline::CreateFromBezierPoints(bezier, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, rsNone, true,
                                           Layer, 1, Drawing);
}

void TCircle::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
  if (!Shape)
    return;
  const TDoublePoint c = GetPoint(1);
  // The shape's coordinates count from Origin: centre (10, 5) with origin (4, 1) is stored as (6,
  // 4), and the radius needs no shift.
  Shape->AddObject(TVectorObject::CreateCircle(DoublePoint(c.X - Origin.X, c.Y - Origin.Y), Radius));
}

double TCircle::GetLength() { return CircleCircumference(Radius); }

double TCircle::GetArea() { return CircleArea(Radius); }
