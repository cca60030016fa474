#pragma once
// Curve helpers of the CAD library: evaluating, sampling, bounding,
// hit-testing, splitting and offsetting cubic Bezier pieces and poly-Bezier
// paths; hit tests of circles, ellipses and arcs; arc centres and ring sectors.
//
// A piece is given by its control points P0..P3. A path holds 3n + 1 points,
// piece k on points 3k..3k + 3; a piece with P0, P1 and P2, P3 SamePoint is
// straight. Results lie in plan with Z = 0 unless said otherwise. Sampling is
// uniform in the curve parameter, never in arc length.

#include <cstdint>

#include "cad/foundation/VRTypes.h"

// ---------------------------------------------------------------------------
// Evaluation and sampling
// ---------------------------------------------------------------------------

/// The point of the piece at T in 0..1 (power form); (0, 0, 0) for T outside 0..1.
TDoublePoint BezierPoint(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                         const TDoublePoint& P3, double T);
/// `BezierPoint` at T = I / N.
TDoublePoint BezierPointAtStep(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                               const TDoublePoint& P3, int32_t N, int32_t I);
/// Out becomes the N + 1 samples at T = i / N (empty for negative N).
void BezierPieceToPolyline(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, TDoublePointArr& Out, int32_t N);
/// Out becomes the path flattened: straight pieces give their ends, curved
/// pieces N + 1 samples each (so a joint after a curved piece occurs twice).
void BezierPathToPolyline(const TDoublePointArr& Path, TDoublePointArr& Out, int32_t N);
/// Appends to Out points about Spacing apart along the path; straight pieces
/// give their ends.
void BezierPathToEvenPoints(const TDoublePointArr& Path, TDoublePointArr& Out, double Spacing);
/// Appends to Out points along one curved piece at roughly equal chord steps,
/// the last step ending exactly at P3; with First the start point comes first.
void BezierPieceToEvenPoints(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                             const TDoublePoint& P3, bool First, double Spacing, TDoublePointArr& Out);
/// One step of a chord walk over the samples T = i / Count from sample K (which
/// becomes Ref): stops at the first sample at least D from Ref (unless NoStop),
/// setting K and Point and answering the chord rounded half away from zero; at
/// the end K = Count, Point = the end and the answer is the last chord unrounded.
double BezierStepFrom(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                      const TDoublePoint& P3, int32_t Count, bool NoStop, TDoublePoint& Point, TDoublePoint& Ref,
                      int32_t& K, double D);
/// Out = the first of the samples T = i / N (i upward) whose chord from the
/// start is at least D; P0 when none is.
void BezierPointAtDistanceFromStart(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                                    const TDoublePoint& P3, double D, int32_t N, TDoublePoint& Out);
/// Out = the first of the samples T = i / N (i downward) whose chord from the
/// end is at least D; P0 when none is.
void BezierPointAtDistanceFromEnd(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                                  const TDoublePoint& P3, double D, int32_t N, TDoublePoint& Out);

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

/// Extremes of P0 and the 501 samples T = i / 500.
void BezierSegmentBounds(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                         const TDoublePoint& P3, double& MinX, double& MinY, double& MaxX, double& MaxY);
/// Extremes of Path[0] and every piece's `BezierSegmentBounds`; an empty path
/// leaves the outputs unchanged.
void BezierPathBounds(const TDoublePointArr& Path, double& MinX, double& MinY, double& MaxX, double& MaxY);
/// Bounds of the elliptical arc closed per Style; equal angles first set the
/// box of the unturned ellipse; an arc that gives no pieces leaves the result.
void EllipseArcBounds(const TDoublePoint& Centre, TArcStyle Style, double RX, double RY, double StartAngle,
                      double EndAngle, double Rotation, double& MinX, double& MinY, double& MaxX, double& MaxY);

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

/// True when one of the 501 samples lies within VR_CURVE_HIT_TOL of P in X and in Y.
bool PointNearBezier(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                     const TDoublePoint& P3, const TDoublePoint& P);
/// `PointNearBezier` over the path's pieces; false for fewer than 4 points.
bool PointNearBezierPath(const TDoublePointArr& Path, const TDoublePoint& P);
/// True when the squared distance ratio to R lies strictly inside 0.9..1.1; false for R = 0.
bool PointOnCircle(double PX, double PY, double CX, double CY, double R);
/// True when the squared distance ratio to R is below 1.1; false for R = 0.
bool PointInCircle(double PX, double PY, double CX, double CY, double R);
/// True when P, turned back by Angle, lies in the band 0.9..1.1 of the ellipse.
bool PointOnEllipse(double PX, double PY, double CX, double CY, double RX, double RY, double Angle);
/// Hit test of an arc closed per Style (the full circle when the angles are equal).
bool PointOnArc(const TDoublePoint& P, const TDoublePoint& Centre, TArcStyle Style, double Radius,
                double StartAngle, double EndAngle);
/// `PointOnArc` with the angles taken from the centre towards E1 and E2
/// (from E1 to E2 when Swap, else from E2 to E1).
bool PointOnArcBetween(const TDoublePoint& P, const TDoublePoint& Centre, TArcStyle Style, double Radius,
                       const TDoublePoint& E1, const TDoublePoint& E2, bool Swap);

// ---------------------------------------------------------------------------
// Arcs and rings
// ---------------------------------------------------------------------------

/// Centre of the circular arc from A to B with central angle Angle (right of
/// A->B for angles below pi); the chord's midpoint for a half circle.
TDoublePoint ArcCenterFromChord(const TDoublePoint& A, const TDoublePoint& B, double Angle);
/// R * 6.283184.
double CircleCircumference(double R);
/// R * R * 3.141592.
double CircleArea(double R);
/// Out becomes the closed poly-Bezier outline of the ring sector between arc 1
/// (radius R1, Start1..End1) and arc 2 (radius R2, Start2..End2) about (CX, CY);
/// empty when either arc gives no pieces.
void RingSectorBezierPath(TDoublePointArr& Out, double CX, double CY, double R1, double R2, double Start1,
                          double End1, double Start2, double End2);
/// Out becomes the ring sector's outline as points about 3 units apart.
void RingSectorOutline(TDoublePointArr& Out, double CX, double CY, double R1, double R2, double Start1,
                       double End1, double Start2, double End2);

// ---------------------------------------------------------------------------
// Smoothing, splitting, offsetting
// ---------------------------------------------------------------------------

/// The two Bezier handles of a smooth polyline vertex V between Prev and Next;
/// without Full both lie on one line through V.
void SmoothVertexHandles(const TDoublePoint& Prev, const TDoublePoint& V, const TDoublePoint& Next,
                         TDoublePoint& HPrev, TDoublePoint& HNext, bool Full);
/// Splits the piece at T (or, for T outside 0..1, where it crosses the segment
/// L1-L2): the left piece is P0, Q0, R0, S and the right S, R1, Q2, P3. False,
/// outputs untouched, when no split parameter is found.
bool SplitBezierAtLine(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                       const TDoublePoint& P3, double T, const TDoublePoint& L1, const TDoublePoint& L2,
                       TDoublePoint& Q0, TDoublePoint& R0, TDoublePoint& S, TDoublePoint& R1, TDoublePoint& Q2);
/// `SplitBezierAtLine` with the parameter of P on the piece for T outside 0..1.
bool SplitBezierAtPoint(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                        const TDoublePoint& P3, double T, const TDoublePoint& P, TDoublePoint& Q0, TDoublePoint& R0,
                        TDoublePoint& S, TDoublePoint& R1, TDoublePoint& Q2);
/// Parameter where the piece crosses the line L1L2 within the segment (width 2,
/// tolerance 2); -1 when none.
double BezierLineParameter(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, const TDoublePoint& L1, const TDoublePoint& L2);
/// Parameter of the point P on the piece; -1 when none is found.
double BezierPointParameter(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                            const TDoublePoint& P3, const TDoublePoint& P);

/// What `ScanBezierCrossing` looks for relative to its reference point.
enum TBezierScanKind : uint8_t {
  bskYOffset,     ///< the Y offset becomes 0 or changes sign
  bskBothOffsets  ///< the X and Y offsets become 0 or change sign together
};
/// Scans 501 parameters over Lo..Hi: 1 for an exact hit (Lo = its parameter),
/// 2 for a bracket (Lo, Hi = the neighbouring parameters), 0 for neither.
int32_t ScanBezierCrossing(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, const TDoublePoint& Ref, TBezierScanKind Kind, double& Lo,
                           double& Hi);
/// Out becomes 501 points of the piece offset by D (left of the direction of
/// travel for positive D), neighbouring offset chords joined at their crossing.
void OffsetBezier(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                  double D, TDoublePointArr& Out);
