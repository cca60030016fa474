#pragma once
// Plane point geometry of the CAD library: constructors, distances,
// directions, rotation and scaling, perpendiculars and offsets, walking along
// a segment, lines in slope-intercept form and TDoubleRect operations.
//
// Angles are radians, counter-clockwise with the Y axis up, and use the
// library's truncated pi (VR_PI = 3.141592 and its multiples). "In plan" means
// X and Y only. Every function works on copies of its point arguments, so an
// output may be the same variable as an input.

#include <cstdint>

#include "cad/foundation/VRTypes.h"

// ---------------------------------------------------------------------------
// Constructors and small moves
// ---------------------------------------------------------------------------

/// (X, Y, 0).
TDoublePoint DoublePoint(double X, double Y);
/// (X, Y, Z).
TDoublePoint DoublePoint3D(double X, double Y, double Z);
/// A copy of P with its height replaced by Z.
TDoublePoint PointWithZ(const TDoublePoint& P, double Z);
/// An integer point as doubles, Z = 0.
TDoublePoint PointToDoublePoint(const TPoint& Pt);
/// X, Y and Z each averaged.
TDoublePoint MidPoint(const TDoublePoint& P1, const TDoublePoint& P2);
/// A quarter of the way from P1 to P2, Z included.
TDoublePoint QuarterPoint(const TDoublePoint& P1, const TDoublePoint& P2);
/// P1 + (P2 - P1) / 2^N in X, Y and Z; N <= 0 gives P2.
TDoublePoint HalveTowards(const TDoublePoint& P1, const TDoublePoint& P2, int32_t N);
/// (P.X + D, P.Y, 0).
TDoublePoint ShiftX(const TDoublePoint& P, double D);
/// (P.X, P.Y + D, 0).
TDoublePoint ShiftY(const TDoublePoint& P, double D);
/// (P.X + DX, P.Y + DY, P.Z).
TDoublePoint OffsetPoint(const TDoublePoint& P, double DX, double DY);
/// OffsetPoint with DX negated when T lies left of P (T.X < P.X) and DY
/// negated when T lies below P (T.Y < P.Y): moves P towards T's quadrant.
TDoublePoint OffsetPointToward(const TDoublePoint& P, const TDoublePoint& T, double DX, double DY);

// ---------------------------------------------------------------------------
// Distances and directions
// ---------------------------------------------------------------------------

/// Plan distance when InPlan or the heights are NearlyEqual, else the space
/// distance; the plan part is 0 for points that are SamePoint.
double PointDistance(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan);
/// Same contract as PointDistance.
double DistanceBetween(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan);
/// P1 + F * (P2 - P1) in plan, Z = 0; P1 (Z = 0) when the points coincide exactly in plan.
TDoublePoint PointAtFraction(const TDoublePoint& P1, const TDoublePoint& P2, double F);
/// Direction of P2 seen from P1 in [0, VR_TWO_PI); the axis directions are
/// exactly 0, VR_HALF_PI, VR_PI and VR_THREE_HALF_PI; coincident points give 0.
double DirectionAngle(const TDoublePoint& P1, const TDoublePoint& P2);
/// A brought into [-VR_PI, VR_PI] by whole turns of VR_TWO_PI; NaN for a non-finite angle.
double NormalizeAngle(double A);
/// DirectionAngle(C, B) - DirectionAngle(A, B), not normalised; VR_PI when any
/// two of the points are SamePoint.
double AngleAtVertex(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C);
/// 1 when, seen from C facing the line AB, A lies left of B; otherwise 2.
int32_t OrientationFromPoint(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C);
/// True when the angle at P2 between P1 and P3 lies within ToleranceDegrees of
/// 0, VR_PI or VR_TWO_PI (the three points lie on one line).
bool PointsCollinear(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                     double ToleranceDegrees);

// ---------------------------------------------------------------------------
// Rotation, scaling, mirroring
// ---------------------------------------------------------------------------

/// P turned about Centre by Angle; Z = P.Z.
TDoublePoint RotatePoint(const TDoublePoint& Centre, const TDoublePoint& P, double Angle);
/// Same contract as RotatePoint.
TDoublePoint RotatePointByRef(const TDoublePoint& Centre, const TDoublePoint& P, double Angle);
/// P scaled about Origin; a factor of exactly 1 keeps the coordinate as it is; Z = 0.
TDoublePoint ScalePoint(const TDoublePoint& Origin, const TDoublePoint& P, double FX, double FY);
/// Reflection of P across the line AB; Z = 0.
TDoublePoint MirrorPoint(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B);

// ---------------------------------------------------------------------------
// Perpendiculars and offsets
// ---------------------------------------------------------------------------

/// Foot of the perpendicular from P on the line AB (X and Y only, Z = 0).
TDoublePoint PerpendicularFoot(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P);
/// Replaces (X, Y) by its PerpendicularFoot on AB; a NaN X becomes 0.
void ProjectOntoLine(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y);
/// True when P lies within Width + Tolerance of the line P1P2 and inside the
/// segment's box grown by Tolerance (edges included).
bool PointOnSegment(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P,
                    int32_t Width, double Tolerance);
/// The segment's normalised bounding box grown by M on every side.
TDoubleRect InflatedSegmentBox(const TDoublePoint& P1, const TDoublePoint& P2, double M);
/// Plan distance of P from the segment AB (to the foot when it lies on the
/// segment, else to the nearer end).
double DistanceToSegment(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P);
/// P moved by D at right angles to C->P, to the left for positive D; Z = 0.
TDoublePoint OffsetPerpendicular(const TDoublePoint& C, const TDoublePoint& P, double D);
/// The segment parallel to AB at distance D, left of A->B for positive D; Z = 0.
void OffsetSegment(TDoublePoint A, TDoublePoint B, TDoublePoint& OutA, TDoublePoint& OutB, double D);
/// A moved by D in plan towards B (along +X when A and B coincide exactly); Z = 0.
TDoublePoint MoveTowards(const TDoublePoint& A, const TDoublePoint& B, double D);
/// Of C1 and C2 the one nearer to R in plan; C2 on a tie.
TDoublePoint NearerPoint(const TDoublePoint& R, const TDoublePoint& C1, const TDoublePoint& C2);

// ---------------------------------------------------------------------------
// Walking along a run P1 -> P2
// ---------------------------------------------------------------------------

/// The point at distance D from P1 towards P2 (negative D goes backwards); in
/// space a sloped or vertical run splits D into plan and height parts.
TDoublePoint PointAlong(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan, double D);
/// PointAlong that stops at P2: Reached is true when D passes the run's length.
TDoublePoint PointAlongClamped(const TDoublePoint& P1, const TDoublePoint& P2, double D, bool& Reached);
/// Moves both ends inward by D in plan.
void ShortenSegment(TDoublePoint& A, TDoublePoint& B, double D);
/// Moves both ends outward by D in plan.
void ExtendSegment(TDoublePoint& A, TDoublePoint& B, double D);
/// Sets Next one Step further than Current along P1->P2 and returns Step
/// (walks dash patterns); Travelled is the distance walked so far.
double StepAlongSegment(const TDoublePoint& P1, const TDoublePoint& P2, double& Travelled, double Step,
                        const TDoublePoint& Current, TDoublePoint& Next);

// ---------------------------------------------------------------------------
// Lines in slope-intercept form. (M, C) = (0, 0) stands for a vertical line
// (and is also what the horizontal line y = 0 gives).
// ---------------------------------------------------------------------------

/// Slope M and intercept C of the line AB after truncating both points to 4
/// decimals; false (M = C = 0) when they are SamePoint.
bool LineSlopeIntercept(TDoublePoint A, TDoublePoint B, double& M, double& C);
/// Slope and intercept of the perpendicular bisector of AB; false when A and B are equal.
bool BisectorSlopeIntercept(const TDoublePoint& A, const TDoublePoint& B, double& M, double& C);
/// Moves (X, Y) onto the perpendicular bisector of AB by the shorter of a
/// horizontal or vertical move, rounded to whole units.
void SnapOntoBisector(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y);
/// Moves (X, Y) parallel to AB onto the perpendicular bisector of AB.
void SlideOntoBisector(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y);

// ---------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------

/// The record as passed (not normalised).
TDoubleRect DoubleRect(double Left, double Top, double Right, double Bottom);
/// Left and Top grow by M, Right and Bottom shrink by M.
void ShrinkDoubleRect(TDoubleRect& R, double M);
/// Left and Right move by DX, Top and Bottom by DY.
void OffsetDoubleRect(TDoubleRect& R, double DX, double DY);
/// Width and height both NearlyEqual to 0.
bool DoubleRectIsPoint(const TDoubleRect& R);
/// Left <= P.X <= Right and Top <= P.Y <= Bottom (expects a normalised R).
bool PtInDoubleRect(const TDoublePoint& P, const TDoubleRect& R);
/// Midpoint of the two corners, Z = 0.
TDoublePoint DoubleRectCenter(const TDoubleRect& R);
/// |Right - Left|.
double DoubleRectWidth(const TDoubleRect& R);
/// |Bottom - Top|.
double DoubleRectHeight(const TDoubleRect& R);
/// True when the two rectangles, each normalised, overlap or touch.
bool DoubleRectsIntersect(const TDoubleRect& R1, const TDoubleRect& R2);
/// True when P lies in the rectangle with corners A, B, C, D in
/// counter-clockwise order (C opposite A; D takes no part).
bool PointInRotatedRect(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B,
                        const TDoublePoint& C, const TDoublePoint& D);
