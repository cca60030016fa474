/*
 * Shapes and projects points for simple 3-D output. The projections measure plan depth as R - P.Y
 * and subtract the upward sum from R, because screen Y grows downwards. Kinds 1 and 4 share one
 * formula, kind 5 goes through the general rotation, and the inverse undoes kind 0 alone.
 */
#include "cad/foundation/VRFaces3D.h"

#include <cmath>

#include "cad/foundation/VRGeometry.h"

namespace {
TDoublePoint Plan(const TDoublePoint& P) { return {P.X, P.Y, 0}; }

// P moved D in plan towards T.
TDoublePoint Toward(const TDoublePoint& P, const TDoublePoint& T, double D) { return PointAlong(P, T, true, D); }

// Kind 1 of the projections, also the last step of kind 4.
TDoublePoint ProjectKind1(const TDoublePoint& P, double R, double Theta)
{
  // X and d pull apart horizontally, (X - d) * cos, but add up vertically, (X + d) * sin; height
  // goes straight up.
  const double d = R - P.Y;
  const double c = std::cos(Theta);
  const double s = std::sin(Theta);
  return {P.X * c - d * c, R - (P.Z + P.X * s + d * s), 0};
}
}  // namespace

T3DPointArray Make3DPoints2(const TDoublePoint& P1, const TDoublePoint& P2) { return {P1, P2}; }

T3DPointArray Make3DPoints3(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3)
{
  return {P1, P2, P3};
}

T3DPointArray Make3DPoints4(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                            const TDoublePoint& P4)
{
  return {P1, P2, P3, P4};
}

T3DPointArray Make3DPoints5(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                            const TDoublePoint& P4, const TDoublePoint& P5)
{
  return {P1, P2, P3, P4, P5};
}

T3DPointArray InsetQuad3D(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                          const TDoublePoint& P3, double D)
{
  // Every move runs in plan and takes the partner's already moved position.
  TDoublePoint p0 = Plan(P0);
  TDoublePoint p1 = Plan(P1);
  TDoublePoint p2 = Plan(P2);
  TDoublePoint p3 = Plan(P3);
  // With the top at 100, the bottom at 0 and D = 5, the edges end at heights 95 and 5. This relies
  // on P0-P1 being the upper edge.
  if (P0.Z != P1.Z || P0.Z != P2.Z || P0.Z != P3.Z) {
    // Upright: the top edge P0-P1 comes down by D, the bottom edge P2-P3 up by D.
    p0 = Toward(p0, p1, D);
    p1 = Toward(p1, p0, D);
    p2 = Toward(p2, p3, D);
    p3 = Toward(p3, p2, D);
    p0.Z = P0.Z - D;
    p1.Z = P1.Z - D;
    p2.Z = P2.Z + D;
    p3.Z = P3.Z + D;
  } else {
    // First along P0-P1 and P2-P3, then across. A level square of side 10 with D = 1 becomes the
    // square from (1, 1) to (9, 9). Sides longer than 2 * D keep their ends in order.
    p0 = Toward(p0, p1, D);
    p1 = Toward(p1, p0, D);
    p2 = Toward(p2, p3, D);
    p3 = Toward(p3, p2, D);
    p0 = Toward(p0, p3, D);
    p3 = Toward(p3, p0, D);
    p1 = Toward(p1, p2, D);
    p2 = Toward(p2, p1, D);
    p0.Z = P0.Z;
    p1.Z = P1.Z;
    p2.Z = P2.Z;
    p3.Z = P3.Z;
  }
  return {p0, p1, p2, p3};
}

TColor GrayColor(int32_t L) { return RGBToColor(L, L, L); }

TColor ShadeByDirection(const TDoublePoint& A, const TDoublePoint& B)
{
  double a = DirectionAngle(MidPoint(A, B), TDoublePoint{0, 0, 0});
  // Folds the angle into one 45 degree step: 60 degrees leaves 15, which gives 100 + 20 = 120.
  if (a > VR_QUARTER_PI) a -= static_cast<double>(Trunc(a / VR_QUARTER_PI)) * VR_QUARTER_PI;
  return GrayColor(100 + RoundHalfAway(a / VR_QUARTER_PI * 60));
}

TDoublePoint ProjectPoint3D(const TDoublePoint& P, int32_t Kind, double R, double Theta)
{
  const TDoublePoint origin{0, 0, 0};
  const double d = R - P.Y;
  switch (Kind) {
  case 0:
    return {P.X + d * std::cos(Theta), R - (P.Z + d * std::sin(Theta)), 0};
  case 1:
    return ProjectKind1(P, R, Theta);
  case 2: {
    // cos(t) is sin(Theta) and sin(t) is cos(Theta), so the X and depth axes stay at right angles
    // on screen: the plan is turned, not sheared.
    const double t = VR_HALF_PI - Theta;
    return {P.X * std::cos(t) - d * std::cos(Theta), R - (P.Z + P.X * std::sin(t) + d * std::sin(Theta)), 0};
  }
  case 3: {
    const TDoublePoint turned = RotatePoint(origin, {P.X, d, 0}, Theta);
    return {turned.X, R - (P.Z + turned.Y), 0};
  }
  case 4:
    return ProjectKind1(RotatePoint(origin, P, VR_HALF_PI), R, Theta);
  case 5: {
    // The view angle goes to the Y-axis turn as a number of degrees.
    const TDoublePoint turned = Rotate3D(RotatePoint(origin, P, VR_HALF_PI), 45, -45, Theta);
    return {turned.X, R - (P.Z + turned.Y), 0};
  }
  default:
    return {P.X, P.Y, 0};
  }
}

TDoublePoint UnprojectPoint3D(const TDoublePoint& P, int32_t /*Kind*/, double R, double Theta)
{
  // Only the oblique view keeps enough to be reversed from a known height.
  const double y = R - ((R - P.Y) - P.Z) / std::sin(Theta);
  // Needs the y found just before. With R = 100 and Theta at 30 degrees, the origin projects to
  // (86.6, 50); going back, y = 100 - 50 / 0.5 = 0 and x = 86.6 - 86.6 = 0.
  const double x = P.X - std::cos(Theta) * (R - y);
  return {x, y, P.Z};
}

TDoublePoint Rotate3D(const TDoublePoint& P, double AZ, double AX, double AY)
{
  const double az = AZ * VR_DEGREE;
  const double ax = AX * VR_DEGREE;
  const double ay = AY * VR_DEGREE;
  // The order of the turns matters: (0, 0, 1) with AX = AZ = 90 goes to (0, -1, 0) and then to (1,
  // 0, 0), while turning about Z first would end at (0, -1, 0).
  const double y1 = P.Y * std::cos(ax) - P.Z * std::sin(ax);
  const double z1 = P.Y * std::sin(ax) + P.Z * std::cos(ax);
  // A positive AY carries +X towards +Z.
  const double x2 = P.X * std::cos(ay) - z1 * std::sin(ay);
  const double z2 = P.X * std::sin(ay) + z1 * std::cos(ay);
  const double x3 = x2 * std::cos(az) - y1 * std::sin(az);
  const double y3 = x2 * std::sin(az) + y1 * std::cos(az);
  return {x3, y3, z2};
}
