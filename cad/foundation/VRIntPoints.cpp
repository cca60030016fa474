#include "cad/foundation/VRIntPoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A turned point far out on the device plane saturates instead of wrapping
// round (signed overflow is undefined).
int32_t AddSaturated(int32_t a, int32_t b)
{
  const int64_t sum = int64_t(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t RoundDeviceCoord(double V) { return std::clamp(RoundHalfAway(V), -kMaxDeviceCoord, kMaxDeviceCoord); }

TPoint DoublePointToPoint(const TDoublePoint& P) { return {RoundDeviceCoord(P.X), RoundDeviceCoord(P.Y)}; }

TPoint RoundPoint(double X, double Y) { return {RoundDeviceCoord(X), RoundDeviceCoord(Y)}; }

TRect RoundDoubleRect(double Left, double Top, double Right, double Bottom)
{
  return {RoundDeviceCoord(Left), RoundDeviceCoord(Top), RoundDeviceCoord(Right), RoundDeviceCoord(Bottom)};
}

TPoint RotateIntPoint(const TPoint& Centre, const TPoint& P, double Angle)
{
  // Offsets in doubles: the difference of two 32-bit coordinates may not fit 32 bits.
  const double dx = double(P.X) - Centre.X;
  const double dy = double(P.Y) - Centre.Y;
  const double c = std::cos(Angle);
  const double s = std::sin(Angle);
  return {AddSaturated(Centre.X, RoundHalfAway(dx * c - dy * s)), AddSaturated(Centre.Y, RoundHalfAway(dx * s + dy * c))};
}

TPoint RotateIntPointTenths(int32_t Tenths, const TPoint& P1, const TPoint& P2)
{
  const double dx = double(P2.X) - P1.X;
  const double dy = double(P2.Y) - P1.Y;
  if (dx == 0 && dy == 0) return P1;
  // The direction as the library's DirectionAngle takes it, except that a
  // straight drop is -pi/2 rather than 3pi/2 (the same direction either way).
  double f;
  if (dx == 0) {
    f = dy > 0 ? VR_HALF_PI : -VR_HALF_PI;
  } else if (dy == 0) {
    f = dx > 0 ? 0 : VR_PI;
  } else {
    const double a = std::atan(std::fabs(dy) / std::fabs(dx));
    if (dx > 0 && dy > 0)
      f = a;
    else if (dx < 0 && dy > 0)
      f = VR_PI - a;
    else if (dx < 0 && dy < 0)
      f = a + VR_PI;
    else
      f = VR_TWO_PI - a;
  }
  f -= Tenths / 10.0 * VR_DEGREE;
  const double l = std::sqrt(dx * dx + dy * dy);
  return {AddSaturated(P1.X, RoundHalfAway(l * std::cos(f))), AddSaturated(P1.Y, RoundHalfAway(l * std::sin(f)))};
}

TXForm IdentityTransform() { return {}; }

TXForm MirrorTransform(int32_t Kind, double Offset)
{
  if (Kind == 1) return {-1, 0, 0, 1, Offset, 0};
  return {1, 0, 0, -1, 0, Offset};
}

TXForm RotationTransform(double Angle)
{
  const double c = std::cos(Angle);
  const double s = std::sin(Angle);
  return {c, s, -s, c, 0, 0};
}
