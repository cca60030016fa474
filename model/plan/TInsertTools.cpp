/*
 * Runs the two click tools that add columns and beams to the plan. StartTool creates a trace
 * figure if the drawing shows a plan, the mouse methods move its points, and CreateFromTrace
 * passes those points to the plan and returns no figure. A beam must start on a wall, and it is
 * added only if a pointer move has also found a wall for its second point.
 */
#include "model/plan/TInsertTools.h"

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TStairs.h"

namespace {
/// Within this much of point 1 across the move, a beam is straightened.
constexpr double kStraightenLimit = 20.0;
/// The scale of the beam tool's own axis snap (24 / 4 = 6 units).
constexpr double kAxisSnapScale = 4.0;
} // namespace

// ---------------------------------------------------------------------------
// TInsertCol
// ---------------------------------------------------------------------------

const TFigureClass& TInsertCol::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TInsertCol::TClass::StartTool(TVRDrawing* Drawing, double X, double Y) const
{
  TNet* plan = PlanShownIn(Drawing);
  if (!plan)
    return nullptr;
  return std::make_unique<TInsertCol>(Drawing, plan, X, Y);
}

std::unique_ptr<TFigure> TInsertCol::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const
{
  // The cast gives null for a missing trace or another kind of figure, and then no column is
  // added.
  auto* tool = dynamic_cast<TInsertCol*>(Trace);
  if (tool && tool->Plan)
    tool->Plan->AddColumnAt(tool->GetPoint(1));
  return nullptr;
}

TInsertCol::TInsertCol(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TInsertCol::TInsertCol(TVRDrawing* ADrawing, TNet* APlan, double X, double Y)
    : TFigure(StaticClass(), nullptr, 0, ADrawing), Plan(APlan)
{
  SetPoint(1, DoublePoint(X, Y));
  PointCount = 1;
}

// ---------------------------------------------------------------------------
// TInsertRow
// ---------------------------------------------------------------------------

const TFigureClass& TInsertRow::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TInsertRow::TClass::StartTool(TVRDrawing* Drawing, double X, double Y) const
{
  TNet* plan = PlanShownIn(Drawing);
  // The click is tested as it came; the constructor snaps it afterwards.
  if (!plan || !plan->IsOnAnyWall(DoublePoint(X, Y)))
    return nullptr;
  return std::make_unique<TInsertRow>(Drawing, plan, X, Y);
}

std::unique_ptr<TFigure> TInsertRow::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const
{
  auto* tool = dynamic_cast<TInsertRow*>(Trace);
  // SecondSet is raised only by a move over a wall, so clicking twice without one adds no beam.
  if (tool && tool->Plan && tool->SecondSet)
    tool->Plan->AddBeam(tool->GetPoint(1), tool->GetPoint(2));
  return nullptr;
}

TInsertRow::TInsertRow(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TInsertRow::TInsertRow(TVRDrawing* ADrawing, TNet* APlan, double X, double Y)
    : TFigure(StaticClass(), nullptr, 0, ADrawing), Plan(APlan)
{
  SnapPoint(X, Y);
  SetPoint(1, DoublePoint(X, Y));
  SetPoint(2, DoublePoint(X, Y));
  PointCount = 2;
}

void TInsertRow::SnapPoint(double& X, double& Y) const
{
  if (!Drawing || !Drawing->SnapToNearPoint() || !Plan)
    return;
  // The first wall in list order that takes the snap wins, and its point is kept as it is, without
  // straightening.
  for (const auto& w : Plan->Paths)
    if (w->SnapToAxis(X, Y, false, kAxisSnapScale))
      return;
  // Straightening needs a point 1 to measure from, and the constructor has none yet when it snaps
  // the first click.
  if (PointCount < 1)
    return;
  const TDoublePoint p1 = GetPoint(1);
  // From point 1 at (100, 100) a pointer at (180, 112) is straightened to (180, 100), while (180,
  // 125) stays as it is. Equal distances are left alone too.
  const double dx = std::fabs(X - p1.X), dy = std::fabs(Y - p1.Y);
  if (dx > dy && dy < kStraightenLimit)
    Y = p1.Y;
  else if (dy > dx && dx < kStraightenLimit)
    X = p1.X;
}

void TInsertRow::ToolMouseMove(int32_t, double X, double Y)
{
  // Snapping comes first, so it is the snapped point that has to lie on a wall. Off the walls,
  // point 2 keeps its last place and SecondSet keeps its value.
  SnapPoint(X, Y);
  if (Plan && Plan->IsOnAnyWall(DoublePoint(X, Y))) {
    SetPoint(2, DoublePoint(X, Y));
    SecondSet = true;
  }
}

bool TInsertRow::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  SnapPoint(X, Y);
  SetPoint(2, DoublePoint(X, Y));
  // The release of a single click returns false, which keeps the tool going for the second point.
  return ClickCount >= 2;
}

void TInsertRow::Draw(TVRDrawEngine& Engine, bool)
{
  // In XOR a second identical drawing erases the first; the pen goes back to copy mode at the end
  // so that later drawing is not inverted.
  Engine.SetPenMode(pmXor);
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  Engine.DrawLineWithEndsXY(clLime, 1, a.X, a.Y, b.X, b.Y, psSolid, rsRightSolid, 1.2, 3.5, false);
  Engine.SetPenMode(pmCopy);
}
