#pragma once
// Helpers of the simple 3-D output: polygons for the faces of the 3-D view, an
// inset quadrilateral face, a grey shade per wall direction, and the
// projections of a space point onto the isometric and oblique views (with the
// inverse of the oblique one).

#include <cstdint>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// [P1, P2].
T3DPointArray Make3DPoints2(const TDoublePoint& P1, const TDoublePoint& P2);
/// [P1, P2, P3].
T3DPointArray Make3DPoints3(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3);
/// [P1, P2, P3, P4].
T3DPointArray Make3DPoints4(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                            const TDoublePoint& P4);
/// [P1, P2, P3, P4, P5].
T3DPointArray Make3DPoints5(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                            const TDoublePoint& P4, const TDoublePoint& P5);

/// The face P0 P1 P2 P3 shrunk by D. An upright face (P0.Z not equal to every
/// other height) has its top edge P0-P1 and bottom edge P2-P3 shortened and
/// moved D towards each other; a level face is shrunk in plan on both axes.
T3DPointArray InsetQuad3D(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                          const TDoublePoint& P3, double D);

/// The grey with red, green and blue all L (0..255).
TColor GrayColor(int32_t L);
/// A grey from 100 to 160 by the direction from the midpoint of A and B to the
/// origin, repeating every 45 degrees.
TColor ShadeByDirection(const TDoublePoint& A, const TDoublePoint& B);

/// The view position of the space point P for projection Kind 0..5 (0 the
/// oblique view, 3 the turned plan) with reference R for the vertical screen
/// axis and view angle Theta; Z = 0. Any other kind gives (P.X, P.Y, 0).
TDoublePoint ProjectPoint3D(const TDoublePoint& P, int32_t Kind, double R, double Theta);
/// The space point at the known height P.Z whose oblique (kind 0) view is
/// (P.X, P.Y), whatever Kind says. Theta must not be a multiple of pi.
TDoublePoint UnprojectPoint3D(const TDoublePoint& P, int32_t Kind, double R, double Theta);
/// P turned about the X axis by AX, then about the Y axis by AY, then about the
/// Z axis by AZ; angles in degrees.
TDoublePoint Rotate3D(const TDoublePoint& P, double AZ, double AX, double AY);
