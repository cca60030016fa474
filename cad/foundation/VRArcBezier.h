#pragma once
// Circular and elliptical arcs as cubic Bezier pieces of at most 90 degrees.
// Every round shape is drawn, hit-tested, bounded and converted to curves
// through these pieces, so their construction fixes where handles lie.

#include <vector>

/// A plain plan point without height.
struct T2DPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const T2DPoint&, const T2DPoint&) = default;
};

/// 3n + 1 points for n pieces: the start, then (control, control, end) per piece.
using T2DPointArray = std::vector<T2DPoint>;

/// The arc of the ellipse about (CX, CY) with radii RX, RY, turned by Rotation,
/// from polar angle StartAngle counter-clockwise to EndAngle. Equal angles give the
/// full ellipse; a sweep too small to build (or a NaN angle) leaves Points untouched.
void EllipseArcToBezier(T2DPointArray& Points, double CX, double CY, double RX, double RY, double Rotation,
                        double StartAngle, double EndAngle);

/// The circular arc of radius R about (CX, CY) from StartAngle counter-clockwise to
/// EndAngle, with the same rules as `EllipseArcToBezier`.
void CircleArcToBezier(T2DPointArray& Points, double CX, double CY, double R, double StartAngle, double EndAngle);

/// The first and last points `CircleArcToBezier` gives for the same arc, bit
/// for bit, without building the pieces between; false (First and Last left
/// as they were) when it would leave its array untouched.
bool CircleArcEnds(double CX, double CY, double R, double StartAngle, double EndAngle, T2DPoint& First, T2DPoint& Last);
