/*
 * Steps from a point along one axis and asks the plan's pipe-tool snap at each position until a
 * point on the ray turns up. The caller's point changes only on success.
 */
#include "model/devices/AxisProbe.h"

#include <QString>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "model/plan/TNet.h"

bool ProbeAxisToWall(double& X, double& Y, int32_t Direction, TNet* Plan, TVRDrawing* Drawing)
{
  if (Direction < 1 || Direction > 4 || !Plan || !Drawing || !std::isfinite(X) || !std::isfinite(Y))
    return false;
  const double width = Drawing->WorkWidth();
  const double height = Drawing->WorkHeight();
  // With NaN the page-edge tests below would all be false and the walk would run to its step cap.
  if (!std::isfinite(width) || !std::isfinite(height))
    return false;
  const double dx = Direction == 2 ? 1.0 : Direction == 4 ? -1.0 : 0.0;
  const double dy = Direction == 3 ? 1.0 : Direction == 1 ? -1.0 : 0.0;
  const bool alongY = Direction == 1 || Direction == 3;
  const double zoom = Drawing->PixelScale();
  // The walk ends at the page's edge: at most one step per unit of its size.
  constexpr int32_t kMaxSteps = 1000000;
  for (int32_t step = 1; step <= kMaxSteps; ++step) {
    const double x = X + dx * step;
    const double y = Y + dy * step;
    if (x < 0 || y < 0 || x > width || y > height)
      return false;
    double sx = x, sy = y;
    if (!Plan->SnapForTool(QStringLiteral("TPipe"), QString(), QString(), sx, sy, zoom) || (sx == x && sy == y))
      continue;
    // From Y = 10 in direction 1, a snap to Y = 7 gives ahead = 3 and counts; Y = 12 gives -2 and
    // is passed over.
    const bool onRay = alongY ? std::fabs(sx - X) < 0.001 : std::fabs(sy - Y) < 0.001;
    const double ahead = alongY ? (sy - Y) * dy : (sx - X) * dx;
    if (onRay && ahead > 0) {
      X = sx;
      Y = sy;
      return true;
    }
  }
  return false;
}
