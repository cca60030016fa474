#pragma once
// Integer device points: rounding drawing values to screen points and
// rectangles, turning integer points, and the world-transform matrices that
// the render engine sets on a canvas for mirrored or turned output.

#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// Device coordinates are drawn within +-kMaxDeviceCoord pixels, far beyond
/// any surface: the sum or difference of two of them, and any small offset
/// added to one, still fits 32 bits. The engine rounds device points into
/// this range and the canvas takes what lies farther out as lying at it.
constexpr int32_t kMaxDeviceCoord = 1 << 28;
/// RoundHalfAway(V) within +-kMaxDeviceCoord; NaN gives -kMaxDeviceCoord.
int32_t RoundDeviceCoord(double V);
/// RoundDeviceCoord worked out inline, with the same answer for every double
/// (NaN included), for the loops that round every point of a view: within
/// the device range a cast truncates as the library's trunc does.
inline int32_t RoundDeviceCoordInline(double V)
{
  constexpr double limit = kMaxDeviceCoord;
  if (!(V > -limit))
    return -kMaxDeviceCoord;
  if (V >= limit)
    return kMaxDeviceCoord;
  return V > 0 ? static_cast<int32_t>(V + 0.5) : -static_cast<int32_t>(0.5 - V);
}

/// (RoundDeviceCoord(P.X), RoundDeviceCoord(P.Y)).
TPoint DoublePointToPoint(const TDoublePoint& P);
/// (RoundDeviceCoord(X), RoundDeviceCoord(Y)).
TPoint RoundPoint(double X, double Y);
/// Each coordinate by RoundDeviceCoord, in the order given (not normalised).
TRect RoundDoubleRect(double Left, double Top, double Right, double Bottom);

/// P turned about Centre by Angle (radians); the turned offsets are rounded.
TPoint RotateIntPoint(const TPoint& Centre, const TPoint& P, double Angle);
/// P2 turned about P1 by minus Tenths/10 degrees (clockwise for positive
/// Tenths with Y up); P2 = P1 gives P1.
TPoint RotateIntPointTenths(int32_t Tenths, const TPoint& P1, const TPoint& P2);

/// A world transform in the device's convention:
///   x' = x * eM11 + y * eM21 + eDx,   y' = x * eM12 + y * eM22 + eDy.
/// The fields map one to one onto QTransform(m11, m12, m21, m22, dx, dy).
struct TXForm {
  double eM11 = 1;
  double eM12 = 0;
  double eM21 = 0;
  double eM22 = 1;
  double eDx = 0;
  double eDy = 0;
  friend bool operator==(const TXForm&, const TXForm&) = default;
};

/// The identity transform (what resetting the world transform restores).
TXForm IdentityTransform();
/// Kind 1 mirrors across a vertical axis (x' = Offset - x); any other Kind
/// across a horizontal axis (y' = Offset - y).
TXForm MirrorTransform(int32_t Kind, double Offset);
/// eM11 = cos A, eM12 = sin A, eM21 = -sin A, eM22 = cos A, no offset.
TXForm RotationTransform(double Angle);
