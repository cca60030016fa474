// The compass (north arrow) of a plan sheet; its class is declared with the
// circle's in TCircle.h.

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"

namespace {
constexpr TColor kTraceColor = clLime; // $00FF00
constexpr int32_t kNeedleGripKind = 13;
constexpr int32_t kNeedleGripIndex = 4;
/// The needle snaps to multiples of 45 degrees within about 6 degrees.
constexpr double kNeedleStep = 0.785398;
constexpr double kNeedleSnapTolerance = 0.10471973333333333;
/// The inner ring lies this far inside the outer one.
constexpr double kRingGap = 2.5;
/// The needle grip stands this far inside the ring at the tip's side.
constexpr double kGripInset = 1.25;
/// The pen colour that leaves the engine's pen colour as it is.
constexpr TColor kKeepPenColor = 0x1FFFFFFF;
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TCompass::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TCompass::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                           TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  // Only the centre and radius come from the trace; the needle angle does not, so a new compass
  // starts with its needle along +X.
  const TDoublePoint c = Trace->GetPoint(1);
  const TToolPen pen = DrawingToolPen(Drawing);
  // Without a drawing the brush falls back to clear with a fixed colour.
  const uint8_t brushStyle = Drawing ? static_cast<uint8_t>(Drawing->DefaultBrushStyle) : uint8_t(bsClear);
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : 65535;
  return std::make_unique<TCompass>(pen.Width, c.X, c.Y, Trace->Radius, pen.Style, pen.Color, brushStyle,
                                    brushColor, Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TCompass::TCompass(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TCircle(Class, ALayer, AMode, ADrawing)
{
}

TCompass::TCompass(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
                   uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TCircle(StaticClass(), APenWidth, X, Y, ARadius, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer, AMode,
              ADrawing)
{
  // The circle's construction ran the circle's defaults; the compass's own
  // follow (they touch nothing of the circle's).
  CompassAngle = 0;
  NeedleInset = 5.0;
  NeedleHalfWidth = 3.0;
  // Must come last: it reads the centre and radius set by the circle's constructor and the three
  // needle values set just above.
  UpdateNeedle();
}

void TCompass::SetDefaults()
{
  TCircle::SetDefaults();
  CompassAngle = 0;
  NeedleInset = 5.0;
  NeedleHalfWidth = 3.0;
}

void TCompass::GetTypeName(QString& Text) { Text = QStringLiteral("Compass"); }

std::unique_ptr<TFigure> TCompass::Clone()
{
  // The copy is built about the base point and its point 1 is then moved to the current position,
  // so both survive where they differ.
  const TDoublePoint b = GetBasePoint(1);
  auto copy = std::make_unique<TCompass>(PenWidth, b.X, b.Y, Radius, PenStyle, PenColor,
                                         static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  copy->BrushStyle = BrushStyle;
  copy->ShapeAngle = ShapeAngle;
  copy->SetPoint(1, GetPoint(1));
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  copy->CompassAngle = CompassAngle;
  // The constructor computed the needle for angle 0 about the base point, so it has to be computed
  // again once point 1 and the angle are in place.
  copy->UpdateNeedle();
  return copy;
}

// ---------------------------------------------------------------------------
// Needle
// ---------------------------------------------------------------------------

void TCompass::UpdateNeedle()
{
  // The needle is laid out along +X and then turned about the centre. With centre (0, 0), radius
  // 20, inset 5 and half width 3 the tip is (15, 0), the sides (0, -3) and (0, 3) and the tail
  // (-15, 0); an angle of 90 degrees brings the tip to (0, 15).
  const TDoublePoint c = GetPoint(1);
  const double r = Radius, d = NeedleInset, w = NeedleHalfWidth, a = CompassAngle;
  NeedlePoints[0] = RotatePoint(c, DoublePoint(c.X + r - d, c.Y), a);
  NeedlePoints[1] = RotatePoint(c, DoublePoint(c.X, c.Y - w), a);
  NeedlePoints[2] = RotatePoint(c, DoublePoint(c.X, c.Y + w), a);
  NeedlePoints[3] = RotatePoint(c, DoublePoint(c.X - r + d, c.Y), a);
}

double TCompass::NeedleAngleAt(double X, double Y) const
{
  // A pointer at 50 degrees is 5 degrees from a multiple of 45 and gives 45; one at 52 degrees is
  // 7 away and stays 52.
  return SnapToMultiple(DirectionAngle(GetPoint(1), DoublePoint(X, Y)), kNeedleStep, kNeedleSnapTolerance);
}

bool TCompass::EditDialog()
{
  // Degrees from the stored radians at full precision, so that an angle
  // typed in comes back as the same number.
  constexpr long double pi = std::numbers::pi_v<long double>;
  QString text = FloatToStr(static_cast<double>(CompassAngle * 180.0L / pi));
  // Cancelling also answers true, with the angle left as it was.
  if (!TUi::Current().InputQuery(QStringLiteral("Pusula açısı"), QStringLiteral("Derece cinsinden açı giriniz"),
                                 text))
    return true;
  double degrees = 0;
  // Infinity and NaN parse as numbers but are refused too; the exception leaves before
  // CompassAngle is assigned.
  if (!TryStrToFloat(text, degrees) || !std::isfinite(degrees))
    throw std::invalid_argument(QStringLiteral("\"%1\" geçerli bir açı değil.").arg(text).toStdString());
  // NeedlePoints is not touched here; BuildOutlinePath computes it from the new angle.
  CompassAngle = static_cast<double>(degrees * pi / 180.0L);
  return true;
}

// ---------------------------------------------------------------------------
// Hit test and drawing
// ---------------------------------------------------------------------------

bool TCompass::HitTest(double X, double Y)
{
  // The brush is not consulted, so a compass without a fill can still be picked by its interior.
  const TDoublePoint c = GetPoint(1);
  return PointInCircle(X, Y, c.X, c.Y, Radius);
}

void TCompass::BuildOutlinePath(TVRDrawEngine& Engine)
{
  TCircle::BuildOutlinePath(Engine);
  // The inner ring; the radius is put back exactly (subtracting and adding
  // 2.5 again would not always give the same number).
  const double r = Radius;
  // The circle's outline code reads Radius, so the field itself is lowered for the second ring.
  Radius = r - kRingGap;
  TCircle::BuildOutlinePath(Engine);
  Radius = r;
  // Has to follow the restored radius, or the tip and tail would each end 2.5 units short.
  UpdateNeedle();
  // Tip, side, tail, side walks round the rhombus; taking the points in array order would make the
  // outline cross itself.
  TDoublePointArr needle{NeedlePoints[0], NeedlePoints[1], NeedlePoints[3], NeedlePoints[2]};
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawPolygon(needle, none);
  // The text angle is a quarter turn ahead of the needle: 90 degrees for a needle at 0.
  Engine.DrawRotatedText(NeedlePoints[0], clBlack, QStringLiteral("N"), QStringLiteral("Arial"), 4,
                         CompassAngle + std::numbers::pi / 2);
}

void TCompass::DrawFill(TVRDrawEngine& Engine, bool Grayed)
{
  // Traces have mode 0 and stay unfilled, showing only their outline.
  if (Mode != 1)
    return;
  // Takes NeedlePoints as UpdateNeedle last left them; nothing is recomputed here.
  const TDoublePoint c = GetPoint(1);
  const TDoublePoint& tip = NeedlePoints[0];
  const TDoublePoint& side1 = NeedlePoints[1];
  const TDoublePoint& side2 = NeedlePoints[2];
  const TDoublePoint& tail = NeedlePoints[3];
  struct Triangle {
    TDoublePoint A, B;
    TColor Color;
  };
  // The needle's long and short axes cut it into four triangles that meet at the centre; the tip
  // half and the tail half each get two tones.
  const Triangle triangles[4] = {
      {tip, side1, 0xB0B0D0}, {tip, side2, 0xC0C0E0}, {tail, side2, 0xDEDEDE}, {tail, side1, 0xCECECE}};
  // Must stay paired with the resume after the loop, so do not leave the loop by a return.
  Engine.SuspendPenStyleLock();
  for (const Triangle& t : triangles) {
    TRegionHandle none = TRegionHandle::None();
    // Figures on a grayed layer are drawn in silver.
    Engine.DrawStyledPolygon(TDoublePointArr{t.A, t.B, c}, kKeepPenColor, 1, psClear,
                             Grayed ? clSilver : t.Color, bsSolid, none, nullptr);
  }
  Engine.ResumePenStyleLock();
}

// ---------------------------------------------------------------------------
// Needle grip
// ---------------------------------------------------------------------------

void TCompass::BuildEditHandles(std::vector<TModPoint*>& List)
{
  // Grips are made by the drawing, so a compass without one, such as a trace, offers none.
  if (!Drawing)
    return;
  const TDoublePoint c = GetPoint(1);
  // The grip lies on the needle's axis but beyond its tip: with radius 20 and inset 5 it stands at
  // 18.75 and the tip at 15.
  const TDoublePoint p = RotatePoint(c, DoublePoint(c.X + Radius - kGripInset, c.Y), CompassAngle);
  List.push_back(
      Drawing->AddModPoint(this, kNeedleGripKind, false, false, 0, 0, kNeedleGripIndex, p.X, p.Y, 3, clRed, 1));
}

std::unique_ptr<TFigure> TCompass::CreateEditTrace()
{
  const TDoublePoint c = GetPoint(1);
  // No layer, mode 0 and no drawing make this a free trace. The constructor leaves the needle at
  // angle 0, hence the angle and update below.
  auto trace = std::make_unique<TCompass>(1, c.X, c.Y, Radius, psDash, kTraceColor, 0, 0, nullptr, 0, nullptr);
  trace->CompassAngle = CompassAngle;
  trace->UpdateNeedle();
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

void TCompass::DragHandle(TVRDrawing*, TModPoint*, TShiftState, double X, double Y, TFigure* Trace)
{
  // The angle is measured about this compass's centre, which the trace shares. Another kind of
  // trace is ignored, and the trace's needle points follow when its outline is built.
  if (auto* trace = dynamic_cast<TCompass*>(Trace))
    trace->CompassAngle = NeedleAngleAt(X, Y);
}

// Computes the angle afresh from the final pointer position instead of reading the trace; both go
// through NeedleAngleAt, so the same position gives the same snapped angle. Without a grip nothing
// changes.
void TCompass::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*)
{
  // The needle follows at the next drawing.
  if (Grip)
    CompassAngle = NeedleAngleAt(X, Y);
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TCompass::SaveToStream(TStream& Stream)
{
  // The circle's whole record comes first and the needle angle is added after it, so SetTag below
  // needs to handle just the one extra tag.
  TCircle::SaveToStream(Stream);
  WriteTaggedDouble(221, Stream, CompassAngle);
}

void TCompass::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Copied bytewise, so Value need not be aligned for a double.
  if (Tag == 221)
    std::memcpy(&CompassAngle, Value, sizeof(double));
  else
    TCircle::SetTag(Tag, Value, Size);
}
