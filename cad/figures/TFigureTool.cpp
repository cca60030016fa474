/*
 * Places grips for figures by shape kind, hit-tests and draws them, and carries mouse input into
 * trace figures and rotations. Grips are made through the figure's drawing, and the caller's list
 * holds plain pointers to them. During a rotate drag DragRotateTrace keeps the provisional centre
 * and turn in the trace alone; on release CommitRotateByGrip changes the figure. Both take the
 * turn from the grip's stored position through GripTurn, so that position must not change while
 * the drag runs.
 */
#include "cad/figures/TFigureTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRMarkerRun.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"

namespace {
constexpr TColor kGripBlue = clBlue;            // RGB 0, 0, 255
constexpr TColor kRotateCornerColor = clGreen;  // RGB 0, 128, 0
constexpr TColor kRotateCentreColor = clRed;    // RGB 255, 0, 0
constexpr TColor kGrayedGripColor = clGray;     // RGB 128, 128, 128
// Under XOR this colour inverts only the green channel: on white (255, 255, 255) it shows as (255,
// 0, 255), on black as itself.
constexpr TColor kTraceColor = clLime;          // RGB 0, 255, 0

// F.Drawing is used without a test here, so both grip builders return early for a figure that has
// no drawing.
TModPoint* AddGrip(TFigure& F, int32_t Kind, int32_t Index, double X, double Y, TColor Color, uint8_t Shape)
{
  return F.Drawing->AddModPoint(&F, Kind, false, false, 0, 0, Index, X, Y, GripSize, Color, Shape);
}

// The signed turn between the grip's position and the pointer, seen from Centre.
double GripTurn(const TDoublePoint& Centre, const TModPoint& Grip, double X, double Y)
{
  const double a0 = DirectionAngle(Centre, DoublePoint(Grip.X, Grip.Y));
  const double a1 = DirectionAngle(Centre, DoublePoint(X, Y));
  // The difference is not brought into one turn. Where the direction wraps, 20 degrees can arrive
  // as -340, which rotates the same; this is why the snap targets run up to 360 degrees.
  return SnapRotateAngle(a1 - a0);
}
} // namespace

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void BuildShapeEditHandles(TFigure& Figure, std::vector<TModPoint*>& List)
{
  if (!Figure.Drawing)
    return;
  switch (Figure.GetShapeKind()) {
  case 1:
    for (int32_t i = 1; i <= 2; ++i) {
      const TDoublePoint p = Figure.GetPoint(i);
      List.push_back(AddGrip(Figure, gkLineEnd, i, p.X, p.Y, kGripBlue, 0));
    }
    break;
  case 2: {
    TDoublePoint c[4];
    for (int32_t i = 0; i < 4; ++i)
      c[i] = Figure.GetPoint(i + 1);
    // Corners take the odd indices 1, 3, 5, 7 and side midpoints the even ones, so indices run
    // round the outline: 2 lies between 1 and 3, and 8 between 7 and 1. Corner indices stay the
    // same when KeepRatio leaves the midpoints out.
    for (int32_t i = 0; i < 4; ++i)
      List.push_back(AddGrip(Figure, gkBox, 2 * i + 1, c[i].X, c[i].Y, kGripBlue, 0));
    if (!Figure.KeepRatio)
      for (int32_t i = 0; i < 4; ++i) {
        const TDoublePoint m = MidPoint(c[i], c[(i + 1) % 4]);
        List.push_back(AddGrip(Figure, gkBox, 2 * i + 2, m.X, m.Y, kGripBlue, 0));
      }
    break;
  }
  case 3: {
    // All four grips share index 0, so only their position tells them apart.
    const TDoublePoint o = Figure.GetPoint(1);
    const double r = Figure.Radius;
    List.push_back(AddGrip(Figure, gkCircle, 0, o.X, o.Y + r, kGripBlue, 0));
    List.push_back(AddGrip(Figure, gkCircle, 0, o.X, o.Y - r, kGripBlue, 0));
    List.push_back(AddGrip(Figure, gkCircle, 0, o.X + r, o.Y, kGripBlue, 0));
    List.push_back(AddGrip(Figure, gkCircle, 0, o.X - r, o.Y, kGripBlue, 0));
    break;
  }
  default: break;
  }
}

void BuildBoundsRotateHandles(TFigure& Figure, std::vector<TModPoint*>& List)
{
  if (!Figure.Drawing)
    return;
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  // GetBounds takes the maxima first. Bounds of 0 to 10 by 0 to 4 give grips 1 to 4 at (0, 0),
  // (10, 0), (10, 4) and (0, 4).
  Figure.GetBounds(maxX, maxY, minX, minY);
  const double xs[4] = {minX, maxX, maxX, minX};
  const double ys[4] = {minY, minY, maxY, maxY};
  for (int32_t i = 0; i < 4; ++i)
    List.push_back(AddGrip(Figure, gkRotateCorner, i + 1, xs[i], ys[i], kRotateCornerColor, 1));
  List.push_back(AddGrip(Figure, gkRotateCentre, RotateCentreIndex, Figure.RotationCenter().X, Figure.RotationCenter().Y,
                         kRotateCentreColor, 5));
}

bool ModPointHitTest(const TModPoint& Grip, double X, double Y, double Tolerance)
{
  if (Grip.DetailOnly)
    return false;
  // The hit area is a square, not a disc: with Tolerance 3 a point 3 off on both axes still hits,
  // though it lies about 4.2 away.
  return std::fabs(Grip.X - X) <= Tolerance && std::fabs(Grip.Y - Y) <= Tolerance;
}

TModPoint* ModPointAt(const std::vector<TModPoint*>& List, double X, double Y, double Tolerance)
{
  // Grips drawn later lie on top.
  for (auto it = List.rbegin(); it != List.rend(); ++it)
    if (*it && ModPointHitTest(**it, X, Y, Tolerance))
      return *it;
  return nullptr;
}

void DrawFigureHandles(TFigure& Figure, TVRDrawEngine& Engine, bool Grayed)
{
  // The grip walk's run when it vouched for this figure, else one of its own.
  TMarkerRun* walk = TGripRun::For(&Figure, Engine);
  if (Figure.Selected()) {
    auto draw = [&](TMarkerRun& Run) {
      for (const TModPoint* g : Figure.Handles) {
        if (!g || (g->DetailOnly && !Figure.InDetail) || !g->Visible)
          continue;
        Run.Draw(g->Shape, Grayed ? kGrayedGripColor : g->Color, g->X, g->Y, 0, g->Size, false);
      }
    };
    TMarkerRun::With(walk, Engine, draw);
  }
  // Reached whether or not this figure is selected: the selection test above covers only its own
  // grips, not those of attached figures.
  if (Figure.AttachedFigures.empty())
    return;
  // Attached figures of any class draw as they will.
  if (walk)
    walk->Interrupt();
  for (auto& f : Figure.AttachedFigures)
    f->DrawHandles(Engine, Grayed);
}

double SnapRotateAngle(double D)
{
  const double s = D < 0 ? -1.0 : 1.0;
  double f = std::fabs(D);
  constexpr double pi = std::numbers::pi;
  // Worked in degrees: 87 becomes 90, -92 becomes -90, 3 becomes 0 and 80 stays. The targets lie
  // 90 apart and the tolerance is 5, so no more than one can match. A size above 365 is left as it
  // is.
  for (const double target : {0.0, pi / 2, pi, 3 * pi / 2, 2 * pi})
    if (std::fabs(f - target) <= RotateSnapTolerance) {
      f = target;
      break;
    }
  return s * f;
}

std::unique_ptr<TFigure> CreateShapeEditTrace(TFigure& Figure)
{
  std::unique_ptr<TFigure> trace;
  switch (Figure.GetShapeKind()) {
  case 1: {
    const TDoublePoint a = Figure.GetPoint(1);
    const TDoublePoint b = Figure.GetPoint(2);
    trace = std::make_unique<TLine>(1, a.X, a.Y, b.X, b.Y, psDash, kTraceColor, rsNone, nullptr, 0, nullptr);
    break;
  }
  case 2: {
    auto box = std::make_unique<TRectangle>(1, 0, 0, 0, 0, psDash, kTraceColor, bsClear, clWhite, nullptr, 0, nullptr);
    // All four corners are copied, since the two opposite points the constructor takes could not
    // describe a turned box.
    for (int32_t i = 1; i <= 4; ++i)
      box->SetPoint(i, Figure.GetPoint(i));
    box->KeepRatio = Figure.KeepRatio;
    trace = std::move(box);
    break;
  }
  case 3: {
    const TDoublePoint c = Figure.GetPoint(1);
    trace = std::make_unique<TCircle>(1, c.X, c.Y, Figure.Radius, psDash, kTraceColor, bsClear, clWhite, nullptr, 0,
                                      nullptr);
    break;
  }
  case 4: {
    TDoublePointArr points;
    for (int32_t i = 1; i <= Figure.PointCount; ++i)
      points.push_back(Figure.GetPoint(i));
    // A single point makes no segment, so callers must be ready for nullptr even for a kind that
    // has a trace.
    if (points.size() < 2)
      return nullptr;
    trace = std::make_unique<TPolyline>(points, 1, psDash, kTraceColor, bsClear, clWhite, rsNone, true, nullptr, 0,
                                        nullptr);
    break;
  }
  default: return nullptr;
  }
  MakeTraceFigure(*trace);
  // DragRotateTrace reads the centre back from the trace, so the trace has to start with the
  // figure's.
  trace->SetRotationCenter(Figure.RotationCenter());
  return trace;
}

void DragRotateTrace(TFigure& Figure, TModPoint& Grip, double X, double Y, std::unique_ptr<TFigure>& Trace)
{
  if (Grip.Index == RotateCentreIndex) {
    if (Trace)
      Trace->SetRotationCenter(DoublePoint(X, Y));
    return;
  }
  // The centre is the one the trace shows (the figure's own until the centre grip moved it).
  const TDoublePoint centre = Trace ? Trace->RotationCenter() : Figure.RotationCenter();
  const double turn = GripTurn(centre, Grip, X, Y);
  // Each step starts again from the unturned figure, so turns do not add up: a pointer at 30 and
  // then 40 degrees shows 40, not 70. The centre is read before this line because the new trace
  // replaces the one that held it.
  Trace = Figure.CreateEditTrace();
  if (!Trace)
    return;
  Trace->SetRotationCenter(centre);
  Trace->Rotate(centre, turn);
}

void CommitRotateByGrip(TFigure& Figure, TModPoint& Grip, double X, double Y, const TFigure* Trace)
{
  if (Grip.Index == RotateCentreIndex) {
    if (Trace)
      Figure.SetRotationCenter(Trace->RotationCenter());
    return;
  }
  // The turn is worked out anew from the figure's own centre, not read from the trace, so the
  // result matches the preview only while both have the same centre.
  const double turn = GripTurn(Figure.RotationCenter(), Grip, X, Y);
  Figure.Rotate(Figure.RotationCenter(), turn);
}

void DrawWithRotationCenter(TFigure& Figure, TVRDrawEngine& Engine, bool Grayed)
{
  Engine.SetPenMode(pmXor);
  // Converting the centre first keeps the ring and dot the same size on screen at any zoom. With
  // XOR, drawing the same marks again at the same place removes them.
  const TPoint c = Engine.WorldToDevicePoint(Figure.RotationCenter());
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawDeviceCircle(c.X, c.Y, 6, kTraceColor, 1, psSolid, clWhite, bsClear, none);
  Engine.DrawDeviceCircle(c.X, c.Y, 3, kTraceColor, 1, psSolid, kTraceColor, bsSolid, none);
  Figure.Draw(Engine, Grayed);
}

// ---------------------------------------------------------------------------
// Mouse tools
// ---------------------------------------------------------------------------

void MakeTraceFigure(TFigure& Trace)
{
  // Overwrites the figure's own pen and brush, so pass a trace and not a figure of the drawing.
  Trace.Mode = 0;
  Trace.PenWidth = 1;
  Trace.PenStyle = psDash;
  Trace.PenColor = kTraceColor;
  Trace.BrushStyle = bsClear;
  Trace.BrushColor = clWhite;
}

std::unique_ptr<TFigure> StartShapeTool(const TFigureClass& Class, double X, double Y)
{
  std::unique_ptr<TFigure> trace;
  // The trace starts with no extent at the click, and later moves stretch it. Kind 4 gets nullptr
  // here, although CreateShapeEditTrace does give it a trace.
  switch (Class.GetShapeKind()) {
  case 1: trace = std::make_unique<TLine>(1, X, Y, X, Y, psDash, kTraceColor, rsNone, nullptr, 0, nullptr); break;
  case 2:
    trace = std::make_unique<TRectangle>(1, X, Y, X, Y, psDash, kTraceColor, bsClear, clWhite, nullptr, 0, nullptr);
    break;
  case 3:
    trace = std::make_unique<TCircle>(1, X, Y, 0.0, psDash, kTraceColor, bsClear, clWhite, nullptr, 0, nullptr);
    break;
  default: return nullptr;
  }
  MakeTraceFigure(*trace);
  return trace;
}

void ConstrainToolPoint(const TFigure& Trace, int32_t ClickCount, double& X, double& Y)
{
  if (ClickCount < 1)
    return;
  const TDoublePoint last = Trace.GetPoint(ClickCount);
  // With the last point at (10, 10), a pointer at (14, 30) differs by 4 and 20, so X is taken over
  // and the result is (10, 30).
  if (std::fabs(X - last.X) <= std::fabs(Y - last.Y))
    X = last.X;
  else
    Y = last.Y;
}

bool TwoPointToolMouseUp(TFigure& Trace, int32_t ClickCount, double X, double Y)
{
  // ClickCount includes the click being handled; any other count leaves the trace untouched and
  // the tool running.
  if (ClickCount != 2)
    return false;
  Trace.SetPoint(2, DoublePoint(X, Y));
  return true;
}

void TwoPointToolMouseMove(TFigure& Trace, int32_t ClickCount, double X, double Y)
{
  if (ClickCount == 1)
    Trace.SetPoint(2, DoublePoint(X, Y));
}

TToolPen DrawingToolPen(const TVRDrawing* Drawing)
{
  // A tool always runs in a drawing; a free trace takes a fresh drawing's defaults.
  if (!Drawing)
    return TToolPen{1, psSolid, clBlack, rsNone};
  // The fields are filled by position, so this order must follow the declaration of TToolPen.
  return TToolPen{Drawing->DefaultPenWidth, Drawing->DefaultPenStyle, Drawing->DefaultPenColor,
                  Drawing->DefaultRowStyle};
}
