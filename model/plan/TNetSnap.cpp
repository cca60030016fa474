// Snapping the cursor to the plan by the active drawing tool.

#include <cmath>

#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"

namespace {

bool OneOf(const QString& Name, std::initializer_list<const char*> Names)
{
  for (const char* n : Names)
    if (Name == QLatin1String(n))
      return true;
  return false;
}

} // namespace

// Collects the three names SnapForTool decides by. Only a TVectrune drawing supplies the second
// tool and the traced figure.
bool TNet::SnapToVertex(double& X, double& Y, double Zoom)
{
  QString tool, second, figure;
  if (Drawing) {
    tool = Drawing->ToolClassName();
    if (const auto* v = dynamic_cast<const TVectrune*>(Drawing)) {
      second = v->CurrentToolText;
      if (const TFigure* trace = v->ToolTrace())
        figure = trace->ClassName();
    }
  }
  return SnapForTool(tool, second, figure, X, Y, Zoom);
}

bool TNet::SnapForTool(const QString& Tool, const QString& SecondTool, const QString& ToolFigure, double& X,
                       double& Y, double Zoom)
{
  // Written as a negation so that a NaN zoom is refused too.
  if (!(Zoom > 0) || !std::isfinite(X) || !std::isfinite(Y))
    return false;
  if (OneOf(Tool, {"TPipeLine", "TPipe", "TCircleVertex", "TLine", "TCanliHat", "TDikmeHat"})) {
    // Works on copies, so a refused snap leaves the cursor where it was.
    double x = X, y = Y;
    if (!NearestSnapPoint(x, y, Zoom))
      return false;
    // The limit is in pixels: at zoom 2 a point 10 units away is 20 pixels off and snaps, one 13
    // units away is 26 and does not. A cursor already on the point reports no snap.
    const double pixels = PointDistance(DoublePoint(X, Y), DoublePoint(x, y), true) * Zoom;
    if (!(pixels <= 24) || pixels == 0)
      return false;
    X = x;
    Y = y;
    return true;
  }
  // The first wall in list order that accepts wins, not the nearest.
  auto axisSnap = [&](bool Foot) {
    for (const auto& w : Paths)
      if (w->SnapToAxis(X, Y, Foot, Zoom))
        return true;
    return false;
  };
  if (Tool == QLatin1String("TWallPath"))
    return axisSnap(true);
  if (OneOf(Tool, {"TWallRect", "TInsertCol", "TInsertRow"}) || Tool == QLatin1String("TMirror") ||
      SecondTool == QLatin1String("TMirror") || ToolFigure == QLatin1String("TMirror"))
    return axisSnap(false);
  if (OneOf(Tool, {"TRoundStairs", "TSimpleStairs", "TRectangle", "TFloor"})) {
    for (const auto& w : Paths)
      if (w->SnapToFaces(X, Y, Zoom))
        return true;
  }
  return false;
}

// Sets no distance limit of its own; SnapForTool applies the 24 pixels.
bool TNet::NearestSnapPoint(double& X, double& Y, double Zoom)
{
  const TDoublePoint p = DoublePoint(X, Y);
  bool found = false;
  double best = 0;
  TDoublePoint at;
  auto offer = [&](const TDoublePoint& C) {
    const double d = PointDistance(p, C, true);
    if (std::isfinite(d) && (!found || d < best)) {
      found = true;
      best = d;
      at = C;
    }
  };
  if (Proje)
    for (TFigure* f : Proje->AuxiliarySnapFigures()) {
      // Each figure gets a fresh copy of the cursor, so one figure's answer does not shift the
      // next one's search.
      double fx = X, fy = Y;
      if (f && f->SnapToVertex(fx, fy, Zoom))
        offer(DoublePoint(fx, fy));
    }
  for (const TDoublePoint& s : SnapPoints)
    offer(s);
  if (!found)
    return false;
  // The walls' outer lines are a fallback for when the nearest point is 24 pixels or more away. A
  // later wall that accepts replaces an earlier one's point.
  if (Zoom > 0 && best * Zoom >= 24) {
    for (const auto& w : Paths) {
      double fx = X, fy = Y;
      if (w->SnapToOuterLine(fx, fy, best))
        at = DoublePoint(fx, fy);
    }
  }
  X = at.X;
  Y = at.Y;
  return true;
}
