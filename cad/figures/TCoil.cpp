/*
 * Lays out a flat spiral of half circles from two points, then draws it, picks it and copies it.
 * ForEachHalfCircle is the one place that turns the points into arcs; Draw and HitTest each hand
 * it a lambda, so the painted arcs and the pickable ones cannot drift apart. The tool steps go to
 * shared two-point helpers that work on a trace, and CreateFromTrace then makes the lasting figure
 * from the trace's points and the drawing's pen.
 */
#include "cad/figures/TCoil.h"

#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"

namespace {
// The half circles' angles at full double precision.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& THellical::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> THellical::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                            TFigure* Trace) const
{
  // Without a trace there is no figure. The trace gives only its two points; pen and row style
  // come from the drawing.
  if (!Trace)
    return nullptr;
  const TDoublePoint a = Trace->GetPoint(1);
  const TDoublePoint b = Trace->GetPoint(2);
  const TToolPen pen = DrawingToolPen(Drawing);
  return std::make_unique<THellical>(pen.Width, a.X, a.Y, b.X, b.Y, pen.Style, pen.Color, pen.RowStyle, Layer,
                                     1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

THellical::THellical(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

THellical::THellical(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                     TColor APenColor, uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(StaticClass(), ALayer, AMode, ADrawing)
{
  // The defaults go first so that the arguments stored below have the last word.
  THellical::SetDefaults();
  RowStyle = ARowStyle;
  SetBasePoint(1, DoublePoint(X1, Y1));
  SetBasePoint(2, DoublePoint(X2, Y2));
  SetPoint(1, DoublePoint(X1, Y1));
  SetPoint(2, DoublePoint(X2, Y2));
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
}

void THellical::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 2;
  LoopCount = 4;
}

void THellical::GetTypeName(QString& Text) { Text = QStringLiteral("Hellical"); }

std::unique_ptr<TFigure> THellical::Clone()
{
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint b = GetPoint(2);
  auto copy = std::make_unique<THellical>(PenWidth, a.X, a.Y, b.X, b.Y, PenStyle, PenColor,
                                          static_cast<uint8_t>(RowStyle), Layer, Mode, Drawing);
  // The constructor filled the base points from the current points, so the source's own base
  // points are put back here.
  copy->BasePoints = BasePoints;
  copy->Angle = Angle;
  copy->SetRotationCenter(RotationCenter());
  return copy;
}

// ---------------------------------------------------------------------------
// Drawing and hit test
// ---------------------------------------------------------------------------

template <class F>
void THellical::ForEachHalfCircle(F&& Arc)
{
  // Lower halves centre on point 1 plus half the pitch, upper halves on point 1, and the radius
  // grows by half a pitch each time, so each arc starts where the last one ended. With point 1 at
  // (0, 0) and pitch 10, the arcs span X 0 to 10, then -10 to 10, then -10 to 20, and so on up to
  // radius 35.
  const TDoublePoint p = GetPoint(1);
  // Only the distance to point 2 counts; its direction does not turn the spiral.
  const double d = PointDistance(p, GetPoint(2), true);
  const double cx = p.X + d / 2;
  for (int32_t i = 1; i <= LoopCount; ++i) {
    Arc(cx, p.Y, (2 * i - 1) * d / 2, kPi, kTwoPi);
    if (i < LoopCount)
      Arc(p.X, p.Y, i * d, 0.0, kPi);
  }
}

void THellical::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor color = Grayed ? clSilver : ResolvedPenColor();
  // Mode 0 draws in xor, so painting the same arcs a second time erases them.
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  ForEachHalfCircle([&](double cx, double cy, double r, double a0, double a1) {
    TRegionHandle none = TRegionHandle::None();
    TDoublePoint s, e;
    Engine.DrawArc(color, PenWidth, cx, cy, r, a0, a1, PenStyle, clWhite, bsClear, asOpen, none, s, e, true, 0, 0,
                   0);
  });
}

bool THellical::HitTest(double X, double Y)
{
  // The base segment test would only find the short stroke between the two
  // points, which is not drawn; the user points at the half circles.
  double tolerance = std::max<int32_t>(PenWidth, 0) + 2.0;
  // Pen width plus 2 is converted to drawing units by the engine; without an engine the number is
  // used as it is.
  if (TVRDrawEngine* engine = DrawingEngine())
    tolerance = engine->WorldLength(tolerance);
  bool hit = false;
  ForEachHalfCircle([&](double cx, double cy, double r, double a0, double) {
    // The lambda cannot end the loop, so it skips the remaining arcs after a hit. Radius 0, when
    // both points coincide, never hits.
    if (hit || r <= 0)
      return;
    // The full circle's outline is tested first, then the half. For centre (5, 0), radius 5 and
    // tolerance 2, the point (5, -5) passes both tests, while (5, 5) fails the second because this
    // arc is a lower half.
    const double dx = X - cx, dy = Y - cy;
    if (std::fabs(std::hypot(dx, dy) - r) > tolerance)
      return;
    // The lower half (pi to 2 pi) or the upper half (0 to pi), ends included.
    hit = a0 == 0.0 ? dy >= -tolerance : dy <= tolerance;
  });
  return hit;
}

// ---------------------------------------------------------------------------
// Tool steps
// ---------------------------------------------------------------------------

bool THellical::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  return TwoPointToolMouseUp(*this, ClickCount, X, Y);
}

void THellical::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  TwoPointToolMouseMove(*this, ClickCount, X, Y);
}
