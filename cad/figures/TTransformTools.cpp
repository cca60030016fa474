/*
 * Implements the interactive tools that transform the selection: each collects points by clicks,
 * shows them as a rubber band and ends in one call on the drawing. StartTool puts every point at
 * the first click, ToolMouseMove previews the next point, and ToolMouseUp fixes it and answers
 * true at the last click. The finished trace then goes to CreateFromTrace, which reads the points,
 * calls the drawing's operation and returns nullptr, because no new figure comes from the trace
 * itself. The move count is one behind the click count: moving after click 1 previews what click 2
 * will set.
 */
#include "cad/figures/TTransformTools.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRPrompts.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FormatSettings.h"

namespace {

constexpr double kHeadLength = 1.2;
constexpr double kHeadWidth = 3.5;
/// Half the length of an array tick and the half-width of a calibration bar.
constexpr double kTick = 3;
constexpr double kBar = 4;

/// A rubber-band line: lime, width 1, no ends.
void BandLine(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, int32_t PenStyle)
{
  Engine.DrawLineWithEndsXY(clLime, 1, A.X, A.Y, B.X, B.Y, PenStyle, 0, kHeadLength, kHeadWidth, false);
}

// Points are numbered from 1. Placing them all at the click gives the first preview zero length,
// with no point left unset.
void SetToolPoints(TFigure& Tool, int32_t Count, double X, double Y)
{
  for (int32_t i = 1; i <= Count; ++i)
    Tool.SetPoint(i, DoublePoint(X, Y));
  Tool.PointCount = Count;
}

/// Brings an angle of [0, 2 pi) into (-pi, pi].
double Signed(double A) { return A > std::numbers::pi ? A - 2 * std::numbers::pi : A; }

/// round(|Extent| / |Step|), halves to even; 0 for a zero step, and no more
/// than one above the most copies an array makes, so that neither the
/// counts nor the ticks can run away.
int64_t StepCount(double Extent, double Step)
{
  // Keeps the division below from running on a zero step; such an axis simply gets no further
  // copies.
  if (Step == 0)
    return 0;
  // Signs are dropped, so an extent dragged against the step still counts. Extent 25 with step 10
  // gives 2.5 and rounds to 2; extent -35 gives 3.5 and rounds to 4.
  const double n = std::fabs(Extent) / std::fabs(Step);
  // Written as a negated comparison so that a NaN, for which every comparison is false, also ends
  // at the cap and never reaches Round.
  if (!(n <= static_cast<double>(TVRDrawing::MaxArrayCopies)))
    return TVRDrawing::MaxArrayCopies + 1;
  return Round(n);
}

} // namespace

// The unit is an index into the table, so 1 gives "mm" and 4 gives "m"; 6 and above give an empty
// string instead of reading past its end.
QString CalibrationUnitName(uint8_t Unit)
{
  static const char* const names[] = {"nm", "mm", "cm", "dm", "m", "km"};
  return Unit < 6 ? QString::fromLatin1(names[Unit]) : QString();
}

// ---------------------------------------------------------------------------
// Move and its family
// ---------------------------------------------------------------------------

const TFigureClass& TMove::StaticClass()
{
  static const TClass cls;
  return cls;
}

TMove::TMove(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TMove::TMove(const TDoublePoint& P1, const TDoublePoint& P2) : TMove(StaticClass(), P1, P2) {}

// A trace made this way has no layer and no drawing and uses mode 0, just as StartTool makes it.
TMove::TMove(const TFigureClass& Class, const TDoublePoint& P1, const TDoublePoint& P2)
    : TFigure(Class, nullptr, 0, nullptr)
{
  SetPoint(1, P1);
  SetPoint(2, P2);
  PointCount = 2;
}

// NewInstance is asked of the class object itself, so a tool class that inherits this method gets
// a trace of its own type. TCalibrate counts on that when it casts the result.
std::unique_ptr<TFigure> TMove::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  std::unique_ptr<TFigure> tool = NewInstance(nullptr, 0, nullptr);
  SetToolPoints(*tool, 2, X, Y);
  return tool;
}

std::unique_ptr<TFigure> TMove::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  // The displacement is point 2 minus point 1: a drag from (10, 5) to (25, 1) moves the selection
  // by 15 and -4.
  if (Drawing && Trace)
    Drawing->MoveSelection(Trace->GetPoint(2).X - Trace->GetPoint(1).X, Trace->GetPoint(2).Y - Trace->GetPoint(1).Y);
  return nullptr;
}

// Click 1 was already used by StartTool, so only click 2 sets a point and completes the tool;
// other counts change nothing.
bool TMove::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  if (ClickCount != 2)
    return false;
  SetPoint(2, DoublePoint(X, Y));
  return true;
}

void TMove::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  if (ClickCount == 1)
    SetPoint(2, DoublePoint(X, Y));
}

void TMove::Draw(TVRDrawEngine& Engine, bool)
{
  // In XOR mode drawing the same line again restores the pixels under it. The band must therefore
  // depend on the points alone, so that a second drawing with unchanged points erases the first.
  Engine.SetPenMode(pmXor);
  BandLine(Engine, GetPoint(1), GetPoint(2), psDash);
}

const TFigureClass& TDuplicate::StaticClass()
{
  static const TClass cls;
  return cls;
}

// Clicks and band are the same as for a move; only the operation asked of the drawing differs.
std::unique_ptr<TFigure> TDuplicate::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  if (Drawing && Trace)
    Drawing->DuplicateSelection(Trace->GetPoint(2).X - Trace->GetPoint(1).X,
                                Trace->GetPoint(2).Y - Trace->GetPoint(1).Y);
  return nullptr;
}

const TFigureClass& TDuplicateAsBezier::StaticClass()
{
  static const TClass cls;
  return cls;
}

// Uses the same displacement as a plain duplicate but asks the drawing for copies as curves.
std::unique_ptr<TFigure> TDuplicateAsBezier::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*,
                                                                     TFigure* Trace) const
{
  if (Drawing && Trace)
    Drawing->DuplicateAsCurves(Trace->GetPoint(2).X - Trace->GetPoint(1).X,
                               Trace->GetPoint(2).Y - Trace->GetPoint(1).Y);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Mirror
// ---------------------------------------------------------------------------

const TFigureClass& TMirror::StaticClass()
{
  static const TClass cls;
  return cls;
}

// Turns the axis horizontal or vertical by keeping the larger offset from point 1. From (0, 0) a
// pointer at (10, 4) becomes (10, 0); with equal offsets, as at (5, 5), the axis becomes vertical.
void TMirror::SquarePoint(double& X, double& Y)
{
  const TDoublePoint p1 = GetPoint(1);
  if (std::fabs(p1.X - X) > std::fabs(p1.Y - Y))
    Y = p1.Y;
  else
    X = p1.X;
}

// The last click is squared just like the moves before it; otherwise the axis used could differ
// from the one the band showed. X and Y are copies, so the caller's values stay as they are.
bool TMirror::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  if (Straight && ClickCount == 2)
    SquarePoint(X, Y);
  return TMove::ToolMouseUp(ClickCount, X, Y);
}

void TMirror::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  if (Straight && ClickCount == 1)
    SquarePoint(X, Y);
  TMove::ToolMouseMove(ClickCount, X, Y);
}

std::unique_ptr<TFigure> TMirror::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  if (Drawing && Trace) {
    // The original is kept only when Shift is recorded in the trace and the MirrorCopyOnShift
    // setting allows it; in any other case the selection itself is mirrored.
    const bool copy = (Trace->ToolShift & ssShift) != 0 && MirrorCopyOnShift;
    Drawing->MirrorSelection(Trace->GetPoint(1), Trace->GetPoint(2), copy);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Knife, calibration
// ---------------------------------------------------------------------------

const TFigureClass& TKnife::StaticClass()
{
  static const TClass cls;
  return cls;
}

// The two points give the cutting line, and the drawing applies it to the selection.
std::unique_ptr<TFigure> TKnife::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  if (Drawing && Trace)
    Drawing->CutSelectionByLine(Trace->GetPoint(1), Trace->GetPoint(2));
  return nullptr;
}

const TFigureClass& TCalibrate::StaticClass()
{
  static const TClass cls;
  return cls;
}

// The real distance is asked for before any trace exists, so cancelling the prompt returns nullptr
// and no tool starts.
std::unique_ptr<TFigure> TCalibrate::TClass::StartTool(TVRDrawing* Drawing, double X, double Y) const
{
  double value = 1.0;
  if (!InputFloat(QStringLiteral("Calibrate Map Scale"),
                  QStringLiteral("Enter the real world dimension to be scaled in ") +
                      CalibrationUnitName(CalibrationUnit),
                  value))
    return nullptr;
  std::unique_ptr<TFigure> tool = TMove::TClass::StartTool(Drawing, X, Y);
  // The typed value is stored in the trace because this method is const on the class object; the
  // trace carries it to Draw, which shows it, and to CreateFromTrace, which uses it.
  if (auto* c = dynamic_cast<TCalibrate*>(tool.get()))
    c->RealDistance = value;
  return tool;
}

std::unique_ptr<TFigure> TCalibrate::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  // Only a TCalibrate holds the distance, so a missing trace or one of another type is ignored.
  auto* c = dynamic_cast<TCalibrate*>(Trace);
  if (Drawing && c)
    Drawing->CalibrateMapScale(c->GetPoint(1), c->GetPoint(2), c->RealDistance);
  return nullptr;
}

void TCalibrate::Draw(TVRDrawEngine& Engine, bool)
{
  Engine.SetPenMode(pmXor);
  const TDoublePoint p1 = GetPoint(1);
  const TDoublePoint p2 = GetPoint(2);
  BandLine(Engine, p1, p2, psSolid);
  TDoublePoint a1, b1, a2, b2;
  // The segment is offset by kBar to each side, and joining the matching ends gives a crossbar at
  // both points, 8 units long in all.
  OffsetSegment(p1, p2, a1, b1, kBar);
  OffsetSegment(p1, p2, a2, b2, -kBar);
  BandLine(Engine, a1, a2, psSolid);
  BandLine(Engine, b1, b2, psSolid);
  // Both points still coincide right after the first click; there is no measured line to label
  // yet, so the text is left out.
  if (SamePoint(p1, p2))
    return;
  Engine.DrawXorText(MidPoint(p1, p2), clLime,
                     FloatToStr(RealDistance) + QLatin1Char(' ') + CalibrationUnitName(CalibrationUnit),
                     QStringLiteral("Tahoma"), 8);
}

// ---------------------------------------------------------------------------
// Rotate and the polar array
// ---------------------------------------------------------------------------

const TFigureClass& TRotate::StaticClass()
{
  static const TClass cls;
  return cls;
}

TRotate::TRotate(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TRotate::TRotate(const TDoublePoint& Centre, const TDoublePoint& P2, const TDoublePoint& P3)
    : TRotate(StaticClass(), Centre, P2, P3)
{
}

// Point 1 is the centre, point 2 ends the arm the turn starts from and point 3 the arm it ends at;
// GetSweepAngle depends on this order.
TRotate::TRotate(const TFigureClass& Class, const TDoublePoint& Centre, const TDoublePoint& P2,
                 const TDoublePoint& P3)
    : TFigure(Class, nullptr, 0, nullptr)
{
  SetPoint(1, Centre);
  SetPoint(2, P2);
  SetPoint(3, P3);
  PointCount = 3;
}

std::unique_ptr<TFigure> TRotate::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  std::unique_ptr<TFigure> tool = NewInstance(nullptr, 0, nullptr);
  SetToolPoints(*tool, 3, X, Y);
  return tool;
}

// The angle is taken from the trace when the tool ends, so the selection turns by the same sweep
// that ToolSweepDegrees reports in whole degrees.
std::unique_ptr<TFigure> TRotate::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  auto* r = dynamic_cast<TRotate*>(Trace);
  if (Drawing && r)
    Drawing->RotateSelection(r->GetPoint(1), r->GetSweepAngle());
  return nullptr;
}

double TRotate::GetSweepAngle()
{
  // Both directions are brought into (-pi, pi], so their difference lies within one turn of zero
  // and a single correction below is enough. Arms at 170 and 190 degrees become 170 and -170; the
  // difference of -340 is corrected to 20.
  const double a = Signed(DirectionAngle(GetPoint(1), GetPoint(2)));
  const double b = Signed(DirectionAngle(GetPoint(1), GetPoint(3)));
  // The smaller way round: a drag across the negative x axis turns by the
  // little angle the user made, not by nearly a whole turn the other way.
  double sweep = b - a;
  if (sweep > std::numbers::pi)
    sweep -= 2 * std::numbers::pi;
  else if (sweep <= -std::numbers::pi)
    sweep += 2 * std::numbers::pi;
  // The result lies in (-pi, pi]: a difference of exactly -pi was raised to +pi, so a half turn
  // comes out positive whichever way it was dragged.
  return sweep;
}

// Click 2 fixes the first arm but still answers false, so the tool goes on; click 3 fixes the
// second arm and completes it.
bool TRotate::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  if (ClickCount == 2)
    SetPoint(2, DoublePoint(X, Y));
  if (ClickCount != 3)
    return false;
  SetPoint(3, DoublePoint(X, Y));
  return true;
}

// The second arm stays at the centre, with no length, until the mouse moves after click 2.
void TRotate::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  if (ClickCount == 1)
    SetPoint(2, DoublePoint(X, Y));
  else if (ClickCount == 2)
    SetPoint(3, DoublePoint(X, Y));
}

void TRotate::Draw(TVRDrawEngine& Engine, bool)
{
  Engine.SetPenMode(pmXor);
  BandLine(Engine, GetPoint(1), GetPoint(2), psDash);
  BandLine(Engine, GetPoint(1), GetPoint(3), psDash);
}

const TFigureClass& TArrayPol::StaticClass()
{
  static const TClass cls;
  return cls;
}

double TArrayPol::GetSweepAngle() { return TRotate::GetSweepAngle(); }

std::unique_ptr<TFigure> TArrayPol::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  // A TArrayPol is also a TRotate, so the cast accepts it and the sweep is computed in one place
  // for both tools.
  auto* r = dynamic_cast<TRotate*>(Trace);
  if (Drawing && r)
    Drawing->PolarArray(r->GetPoint(1), r->GetSweepAngle());
  return nullptr;
}

// Works for the rotate tool and the polar array alike. For another tool, or none, it answers false
// and leaves Degrees unchanged. A sweep of 0.5 radians is 28.65 degrees and is reported as 29.
bool ToolSweepDegrees(TFigure* Tool, int32_t& Degrees)
{
  auto* r = dynamic_cast<TRotate*>(Tool);
  if (!r)
    return false;
  Degrees = static_cast<int32_t>(Round(r->GetSweepAngle() * 180 / std::numbers::pi));
  return true;
}

// ---------------------------------------------------------------------------
// Rectangular array
// ---------------------------------------------------------------------------

const TFigureClass& TArrayRect::StaticClass()
{
  static const TClass cls;
  return cls;
}

TArrayRect::TArrayRect(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

// Five points are needed: 1 is the origin, the X of 2 and the Y of 3 give the column and row
// steps, and the X of 4 and the Y of 5 give how far the array reaches.
std::unique_ptr<TFigure> TArrayRect::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  std::unique_ptr<TFigure> tool = NewInstance(nullptr, 0, nullptr);
  SetToolPoints(*tool, 5, X, Y);
  return tool;
}

// The counts include the original, hence the added 1, while the steps keep their sign and so their
// direction. With the origin at 0, a column step of 20 and a reach of 65, 3.25 rounds to 3 and
// gives 4 columns. A zero step gives a single column or row.
void TArrayRect::GetArray(int32_t& Columns, int32_t& Rows, double& ColumnStep, double& RowStep)
{
  const TDoublePoint p1 = GetPoint(1);
  ColumnStep = GetPoint(2).X - p1.X;
  RowStep = GetPoint(3).Y - p1.Y;
  Columns = static_cast<int32_t>(1 + StepCount(GetPoint(4).X - p1.X, ColumnStep));
  Rows = static_cast<int32_t>(1 + StepCount(GetPoint(5).Y - p1.Y, RowStep));
}

std::unique_ptr<TFigure> TArrayRect::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer*, TFigure* Trace) const
{
  auto* a = dynamic_cast<TArrayRect*>(Trace);
  if (!Drawing || !a)
    return nullptr;
  int32_t columns = 0, rows = 0;
  double columnStep = 0, rowStep = 0;
  a->GetArray(columns, rows, columnStep, rowStep);
  Drawing->RectangularArray(columns, rows, columnStep, rowStep);
  return nullptr;
}

bool TArrayRect::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  const TDoublePoint p = DoublePoint(X, Y);
  switch (ClickCount) {
  // The reach is set together with the step, so until click 4 places it the array shows exactly
  // one further column; click 3 does the same for the rows.
  case 2:
    SetPoint(2, p);
    SetPoint(4, p);
    return false;
  case 3:
    SetPoint(3, p);
    SetPoint(5, p);
    return false;
  case 4: SetPoint(4, p); return false;
  case 5: SetPoint(5, p); return true;
  default: return false;
  }
}

void TArrayRect::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  const TDoublePoint p = DoublePoint(X, Y);
  // The same assignments as in ToolMouseUp with each count one lower, so the preview shows what
  // the next click would fix. A change to one switch needs the same change in the other.
  switch (ClickCount) {
  case 1:
    SetPoint(2, p);
    SetPoint(4, p);
    break;
  case 2:
    SetPoint(3, p);
    SetPoint(5, p);
    break;
  case 3: SetPoint(4, p); break;
  case 4: SetPoint(5, p); break;
  default: break;
  }
}

void TArrayRect::Draw(TVRDrawEngine& Engine, bool)
{
  Engine.SetPenMode(pmXor);
  const TDoublePoint p1 = GetPoint(1);
  const TDoublePoint p4 = GetPoint(4);
  const TDoublePoint p5 = GetPoint(5);
  // Only the X of point 4 and the Y of point 5 matter, so both lines are drawn along the axes even
  // when the pointer strays from them.
  BandLine(Engine, p1, DoublePoint(p4.X, p1.Y), psSolid);
  BandLine(Engine, p1, DoublePoint(p1.X, p5.Y), psSolid);
  const double columnStep = GetPoint(2).X - p1.X;
  const double rowStep = GetPoint(3).Y - p1.Y;
  // The same count as in GetArray but without the added 1: the original sits at point 1 and gets
  // no tick, and each tick stands for one further column.
  const int64_t columns = StepCount(p4.X - p1.X, columnStep);
  for (int64_t i = 1; i <= columns; ++i) {
    // Each position is computed from the origin and not added up, so rounding errors do not grow
    // along the row of ticks. A negative step puts the ticks on the other side.
    const double x = p1.X + static_cast<double>(i) * columnStep;
    BandLine(Engine, DoublePoint(x, p1.Y - kTick), DoublePoint(x, p1.Y + kTick), psSolid);
  }
  // Rows follow the same scheme along Y. The cap in StepCount also bounds this loop when the step
  // is tiny compared with the reach.
  const int64_t rows = StepCount(p5.Y - p1.Y, rowStep);
  for (int64_t j = 1; j <= rows; ++j) {
    const double y = p1.Y + static_cast<double>(j) * rowStep;
    BandLine(Engine, DoublePoint(p1.X - kTick, y), DoublePoint(p1.X + kTick, y), psSolid);
  }
}
