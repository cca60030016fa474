/*
 * Plane geometry on double-precision points: distances, directions, rotation, perpendiculars,
 * steps along a run, bisectors and rectangles. DirectionAngle and RotatePoint carry much of it:
 * several functions turn the picture until a line lies along an axis, do a simple job there and
 * sometimes turn back. Nothing is stored between calls, so whatever a walk has to remember travels
 * in reference parameters. Many results have Z = 0, so a caller that needs the height must check
 * that the function keeps it. Tolerant comparisons (SamePoint, NearlyEqual) and exact ones are
 * mixed on purpose-specific lines and are not interchangeable.
 */
#include "cad/foundation/VRGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Raw length without a tolerance, so points a hair apart still give a non-zero divisor;
// PointDistance is the variant that reports 0 for them.
double PlanLength(const TDoublePoint& P1, const TDoublePoint& P2)
{
  const double dx = P2.X - P1.X;
  const double dy = P2.Y - P1.Y;
  return std::sqrt(dx * dx + dy * dy);
}

bool SamePlanPositionExactly(const TDoublePoint& A, const TDoublePoint& B) { return A.X == B.X && A.Y == B.Y; }
}  // namespace

// ---------------------------------------------------------------------------
// Constructors and small moves
// ---------------------------------------------------------------------------

TDoublePoint DoublePoint(double X, double Y) { return {X, Y, 0}; }

TDoublePoint DoublePoint3D(double X, double Y, double Z) { return {X, Y, Z}; }

TDoublePoint PointWithZ(const TDoublePoint& P, double Z) { return {P.X, P.Y, Z}; }

TDoublePoint PointToDoublePoint(const TPoint& Pt) { return {double(Pt.X), double(Pt.Y), 0}; }

TDoublePoint MidPoint(const TDoublePoint& P1, const TDoublePoint& P2)
{
  return {(P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2, (P1.Z + P2.Z) / 2};
}

// Two nested midpoints give the point a quarter of the way from P1: for X 0 and 8 the inner one is
// 4 and the result 2.
TDoublePoint QuarterPoint(const TDoublePoint& P1, const TDoublePoint& P2) { return MidPoint(P1, MidPoint(P1, P2)); }

// Each round halves the remaining distance to P1, so N = 2 equals QuarterPoint; N of 0 or less
// returns P2.
TDoublePoint HalveTowards(const TDoublePoint& P1, const TDoublePoint& P2, int32_t N)
{
  TDoublePoint p = P2;
  for (int32_t i = 0; i < N; ++i) {
    const TDoublePoint before = p;
    p = MidPoint(P1, p);
    // Past a few thousand halvings the point no longer moves (and a NaN
    // point never changes); stop there instead of spinning through a huge count.
    if (p == before || std::isnan(p.X + p.Y + p.Z)) break;
  }
  return p;
}

TDoublePoint ShiftX(const TDoublePoint& P, double D) { return {P.X + D, P.Y, 0}; }

TDoublePoint ShiftY(const TDoublePoint& P, double D) { return {P.X, P.Y + D, 0}; }

TDoublePoint OffsetPoint(const TDoublePoint& P, double DX, double DY) { return {P.X + DX, P.Y + DY, P.Z}; }

// DX and DY are turned towards T separately per axis, and a tie counts as the positive side. From
// (0, 0) towards (-5, 0) with DX 2 and DY 3 the result is (-2, 3).
TDoublePoint OffsetPointToward(const TDoublePoint& P, const TDoublePoint& T, double DX, double DY)
{
  return OffsetPoint(P, T.X >= P.X ? DX : -DX, T.Y >= P.Y ? DY : -DY);
}

// ---------------------------------------------------------------------------
// Distances and directions
// ---------------------------------------------------------------------------

double PointDistance(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan)
{
  // Points over one plan spot within the same-point tolerance are exactly
  // their height difference apart: callers compare such lengths with 0.
  const double plan = SamePoint(P1, P2) ? 0.0 : PlanLength(P1, P2);
  if (InPlan || NearlyEqual(P1.Z, P2.Z)) return plan;
  const double dz = P2.Z - P1.Z;
  return std::sqrt(plan * plan + dz * dz);
}

double DistanceBetween(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan)
{
  return PointDistance(P1, P2, InPlan);
}

// F is not clamped: values below 0 or above 1 land on the line beyond the ends. Coinciding points
// give P1, and Z is 0 either way.
TDoublePoint PointAtFraction(const TDoublePoint& P1, const TDoublePoint& P2, double F)
{
  if (PlanLength(P1, P2) > 0) return {P1.X + F * (P2.X - P1.X), P1.Y + F * (P2.Y - P1.Y), 0};
  return {P1.X, P1.Y, 0};
}

double DirectionAngle(const TDoublePoint& P1, const TDoublePoint& P2)
{
  const double dx = P2.X - P1.X;
  const double dy = P2.Y - P1.Y;
  // Exact comparisons: the axis directions must come out as the exact
  // truncated constants, which face tracing and alignment compare against.
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return dy > 0 ? VR_HALF_PI : VR_THREE_HALF_PI;
  if (dy == 0) return dx > 0 ? 0 : VR_PI;
  // The arctangent of the absolute offsets lies in the first quadrant, and the signs then place
  // it. For dx = 1, dy = -1 it is a quarter of pi and the result is two pi less that, so angles
  // run counter-clockwise with Y up and are not negative.
  const double a = std::atan(std::fabs(dy) / std::fabs(dx));
  if (dx > 0 && dy > 0) return a;
  if (dx < 0 && dy > 0) return VR_PI - a;
  if (dx < 0 && dy < 0) return a + VR_PI;
  return VR_TWO_PI - a;
}

// Brings A into -pi to pi with both ends allowed, so pi and -pi stay distinct. Seven halves of pi
// loses one turn, then another, and ends at minus half pi. NaN fails every comparison and comes
// back as NaN.
double NormalizeAngle(double A)
{
  // An infinite angle has no direction and would never leave the loops below.
  if (std::isinf(A)) return std::numeric_limits<double>::quiet_NaN();
  // A huge angle takes as many turns off as fit in one step first; subtracting
  // one turn at a time would not finish (or not change the value at all).
  constexpr double kManyTurns = 1e6 * VR_TWO_PI;
  if (std::fabs(A) > kManyTurns) A = std::fmod(A, VR_TWO_PI);
  while (A < -VR_PI) A += VR_TWO_PI;
  while (A > VR_PI) A -= VR_TWO_PI;
  return A;
}

// The turn from BA to BC, counter-clockwise with Y up, is not normalised and may come out negative
// or above pi. For A (1, 0), B (0, 0), C (0, 1) it is three halves of pi minus pi, a right angle.
// If any two of the points coincide the answer is pi, which PointsCollinear reads as a straight
// line.
double AngleAtVertex(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C)
{
  if (SamePoint(A, B) || SamePoint(B, C) || SamePoint(A, C)) return VR_PI;
  return DirectionAngle(C, B) - DirectionAngle(A, B);
}

// Tells which end lies to the right once C looks straight down at the line: 1 for A, otherwise 2.
// With A (0, 0), B (10, 0) and C (5, 5) the view already points down, no turn is needed, and 0 >
// 10 fails, giving 2. C has to lie off the line, because the view direction is taken from C to its
// foot.
int32_t OrientationFromPoint(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C)
{
  double fx = C.X;
  double fy = C.Y;
  ProjectOntoLine(A, B, fx, fy);
  // Turn the picture so that the view from C towards the line points down.
  const double turn = -(DirectionAngle(C, DoublePoint(fx, fy)) - VR_THREE_HALF_PI);
  const TDoublePoint a = RotatePoint(C, A, turn);
  const TDoublePoint b = RotatePoint(C, B, turn);
  return a.X > b.X ? 1 : 2;
}

bool PointsCollinear(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                     double ToleranceDegrees)
{
  const double angle = std::fabs(AngleAtVertex(P1, P2, P3));
  const double tolerance = ToleranceDegrees * VR_DEGREE;
  // The angle at the vertex is a plain difference of two directions, so a straight or folded-back
  // run can show up near 0, pi or two pi; all three have to be tested.
  return angle <= tolerance || std::fabs(angle - VR_PI) <= tolerance || std::fabs(angle - VR_TWO_PI) <= tolerance;
}

// ---------------------------------------------------------------------------
// Rotation, scaling, mirroring
// ---------------------------------------------------------------------------

TDoublePoint RotatePoint(const TDoublePoint& Centre, const TDoublePoint& P, double Angle)
{
  const double dx = P.X - Centre.X;
  const double dy = P.Y - Centre.Y;
  const double c = std::cos(Angle);
  const double s = std::sin(Angle);
  // Counter-clockwise for a positive angle with Y up; the height of P is kept, unlike in
  // ScalePoint and MirrorPoint.
  return {Centre.X + dx * c - dy * s, Centre.Y + dx * s + dy * c, P.Z};
}

TDoublePoint RotatePointByRef(const TDoublePoint& Centre, const TDoublePoint& P, double Angle)
{
  return RotatePoint(Centre, P, Angle);
}

TDoublePoint ScalePoint(const TDoublePoint& Origin, const TDoublePoint& P, double FX, double FY)
{
  // A factor of 1 passes the coordinate through untouched, since subtracting and re-adding the
  // origin could change its last digits.
  const double x = FX == 1 ? P.X : Origin.X + (P.X - Origin.X) * FX;
  const double y = FY == 1 ? P.Y : Origin.Y + (P.Y - Origin.Y) * FY;
  return {x, y, 0};
}

// Finds the foot of P on the line through A and B and goes the same distance beyond it. For the
// line (0, 0)-(1, 1) and P (2, 0), m = 1 and o = -1 give the foot (1, 1) and the image (0, 2). The
// two axis cases come first because they would make m infinite or o a division by zero.
TDoublePoint MirrorPoint(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B)
{
  if (A.X == B.X) return {2 * A.X - P.X, P.Y, 0};
  if (A.Y == B.Y) return {P.X, 2 * A.Y - P.Y, 0};
  const double m = (A.Y - B.Y) / (A.X - B.X);
  const double o = -1 / m;
  const double fx = (P.Y - A.Y + m * A.X - o * P.X) / (m - o);
  const double fy = A.Y + m * (fx - A.X);
  return {2 * fx - P.X, 2 * fy - P.Y, 0};
}

// ---------------------------------------------------------------------------
// Perpendiculars and offsets
// ---------------------------------------------------------------------------

TDoublePoint PerpendicularFoot(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P)
{
  if (NearlyEqual(B.Y, A.Y)) return {P.X, A.Y, 0};
  if (NearlyEqual(B.X, A.X)) return {A.X, P.Y, 0};
  const double m = (A.Y - B.Y) / (A.X - B.X);
  const double o = -1 / m;
  const double x = (P.Y - A.Y + m * A.X - o * P.X) / (m - o);
  return {x, A.Y + m * (x - A.X), 0};
}

void ProjectOntoLine(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y)
{
  const TDoublePoint f = PerpendicularFoot(A, B, DoublePoint(X, Y));
  X = std::isnan(f.X) ? 0.0 : f.X;
  Y = f.Y;
}

// Both tests must pass: the distance to the endless line, and a box, grown by Tolerance alone,
// that cuts off points beyond the ends.
bool PointOnSegment(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P, int32_t Width,
                    double Tolerance)
{
  const double r = Width + Tolerance;
  // A segment without length has no base to divide by, so a square of half-side r around the point
  // is tested instead.
  if (SamePlanPositionExactly(P1, P2)) return std::fabs(P.X - P1.X) <= r && std::fabs(P.Y - P1.Y) <= r;
  const auto sq = [](double dx, double dy) { return dx * dx + dy * dy; };
  const double c = sq(P2.X - P1.X, P2.Y - P1.Y);
  const double e = sq(P.X - P1.X, P.Y - P1.Y);
  const double h = sq(P.X - P2.X, P.Y - P2.Y);
  // Squared height of the triangle P1 P2 P over the base P1P2, from its three
  // squared sides (Heron's formula), so no square root is needed.
  const double k = c - e - h;
  // For (0, 0)-(10, 0) and P (5, 3): c = 100, e = h = 34, k = 32, so (4624 - 1024) / 400 = 9, the
  // square of 3. The absolute value absorbs a slightly negative difference from rounding.
  const double lineDistanceSq = std::fabs(4 * e * h - k * k) / (4 * c);
  return r * r >= lineDistanceSq && PtInDoubleRect(P, InflatedSegmentBox(P1, P2, Tolerance));
}

TDoubleRect InflatedSegmentBox(const TDoublePoint& P1, const TDoublePoint& P2, double M)
{
  return {std::min(P1.X, P2.X) - M, std::min(P1.Y, P2.Y) - M, std::max(P1.X, P2.X) + M,
          std::max(P1.Y, P2.Y) + M};
}

// The perpendicular distance counts while the foot is on the segment or within 2 units of its box;
// otherwise the nearer end decides. For (0, 0)-(10, 0), P (11, 4) gives 4, while P (15, 4) gives
// the distance to B, about 6.4.
double DistanceToSegment(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P)
{
  double fx = P.X;
  double fy = P.Y;
  ProjectOntoLine(A, B, fx, fy);
  const TDoublePoint f = DoublePoint(fx, fy);
  if (PointOnSegment(A, B, f, 1, 2)) return PlanLength(P, f);
  return std::min(PlanLength(P, A), PlanLength(P, B));
}

// Moves P sideways from the line C-P, to the left for positive D with Y up. C (0, 0), P (0, 10), D
// 2: turned onto the X axis P is (10, 0), shifted (10, 2), and turned back (-2, 10).
TDoublePoint OffsetPerpendicular(const TDoublePoint& C, const TDoublePoint& P, double D)
{
  const double angle = DirectionAngle(C, P);
  const TDoublePoint onXAxis = RotatePoint(C, P, -angle);
  TDoublePoint result = RotatePoint(C, ShiftY(onXAxis, D), angle);
  result.Z = 0;
  return result;
}

// A and B are copies, so the caller may pass the same variables for the results.
void OffsetSegment(TDoublePoint A, TDoublePoint B, TDoublePoint& OutA, TDoublePoint& OutB, double D)
{
  // The left normal of A->B (Y up), taken from the library's direction so
  // that axis-parallel segments move along exact axis offsets.
  const double angle = DirectionAngle(A, B);
  const double nx = -std::sin(angle) * D;
  const double ny = std::cos(angle) * D;
  OutA = {A.X + nx, A.Y + ny, 0};
  OutB = {B.X + nx, B.Y + ny, 0};
}

TDoublePoint MoveTowards(const TDoublePoint& A, const TDoublePoint& B, double D)
{
  // Coinciding points have no direction; the step goes along positive X so that its length is
  // still D.
  if (SamePlanPositionExactly(A, B)) return {A.X + D, A.Y, 0};
  const double l = PlanLength(A, B);
  return {A.X + D * (B.X - A.X) / l, A.Y + D * (B.Y - A.Y) / l, 0};
}

TDoublePoint NearerPoint(const TDoublePoint& R, const TDoublePoint& C1, const TDoublePoint& C2)
{
  return PlanLength(R, C1) < PlanLength(R, C2) ? C1 : C2;
}

// ---------------------------------------------------------------------------
// Walking along a run
// ---------------------------------------------------------------------------

TDoublePoint PointAlong(const TDoublePoint& P1, const TDoublePoint& P2, bool InPlan, double D)
{
  if (InPlan && SamePoint(P1, P2)) return P1;
  if (!InPlan && !NearlyEqual(P1.Z, P2.Z)) {
    const bool rising = P2.Z > P1.Z;
    if (SamePoint(P1, P2)) return {P1.X, P1.Y, rising ? P1.Z + D : P1.Z - D};
    const double slope = std::atan(std::fabs(P2.Z - P1.Z) / PlanLength(P1, P2));
    // Splits D into a plan part and a rise. From (0, 0, 0) to (30, 0, 40) with D = 25 the cosine
    // is 0.6 and the sine 0.8, giving (15, 0, 20).
    TDoublePoint result = PointAlong(PointWithZ(P1, 0), PointWithZ(P2, 0), true, D * std::cos(slope));
    const double rise = D * std::sin(slope);
    result.Z = rising ? P1.Z + rise : P1.Z - rise;
    return result;
  }
  const double l = PlanLength(P1, P2);
  if (NearlyEqual(l, 0)) return P1;
  const double t = D / l;
  return {P1.X + t * (P2.X - P1.X), P1.Y + t * (P2.Y - P1.Y), P1.Z + t * (P2.Z - P1.Z)};
}

TDoublePoint PointAlongClamped(const TDoublePoint& P1, const TDoublePoint& P2, double D, bool& Reached)
{
  if (SamePoint(P1, P2) && NearlyEqual(P1.Z, P2.Z)) {
    Reached = true;
    return P1;
  }
  const bool vertical = SamePoint(P1, P2);
  // On a sloping run D and the length are plan measures; only a vertical run is measured by
  // height.
  const double l = vertical ? PointDistance(P1, P2, false) : PlanLength(P1, P2);
  if (D > l) {
    Reached = true;
    return P2;
  }
  Reached = false;
  if (vertical) return {P1.X, P1.Y, P2.Z > P1.Z ? P1.Z + D : P1.Z - D};
  const double t = D / l;
  return {P1.X + t * (P2.X - P1.X), P1.Y + t * (P2.Y - P1.Y), P1.Z + t * (P2.Z - P1.Z)};
}

// B is moved towards the already shifted A, so D has to stay below the plan length or that
// direction turns round. X from 0 to 10 with D = 2 becomes 2 to 8.
void ShortenSegment(TDoublePoint& A, TDoublePoint& B, double D)
{
  A = PointAlong(A, B, true, D);
  B = PointAlong(B, A, true, D);
}

void ExtendSegment(TDoublePoint& A, TDoublePoint& B, double D) { ShortenSegment(A, B, -D); }

// One step of a walk from P1 towards P2. The caller starts Travelled at 0 and hands each Next back
// as Current. Only a sloped run advances Travelled; axis-parallel runs step from Current, and
// coinciding ends leave Next as it was. The end of the run is not checked here.
double StepAlongSegment(const TDoublePoint& P1, const TDoublePoint& P2, double& Travelled, double Step,
                        const TDoublePoint& Current, TDoublePoint& Next)
{
  if (SamePlanPositionExactly(P1, P2)) return Step;
  if (P1.X == P2.X) {
    Next = {Current.X, P1.Y < P2.Y ? Current.Y + Step : Current.Y - Step, 0};
    return Step;
  }
  if (P1.Y == P2.Y) {
    Next = {P1.X < P2.X ? Current.X + Step : Current.X - Step, Current.Y, 0};
    return Step;
  }
  // The ratios of length to offset are taken from the whole run at the start
  // and from the point reached so far afterwards.
  const bool atStart = Travelled == 0;
  const double l = atStart ? PlanLength(P1, P2) : Travelled;
  const TDoublePoint& q = atStart ? P2 : Current;
  // Neither divisor is zero at the start, as axis-parallel runs have returned above. For (0,
  // 0)-(30, 40) and Step 10, the length 50 gives (6, 8); the next call uses 10 over 6 and 10 over
  // 8 and gives (12, 16).
  const double kx = l / (q.X - P1.X);
  const double ky = l / (q.Y - P1.Y);
  Next.X = P1.X + (Travelled + Step) / kx;
  Next.Y = P1.Y + (Travelled + Step) / ky;
  Travelled += Step;
  return Step;
}

// ---------------------------------------------------------------------------
// Lines in slope-intercept form
// ---------------------------------------------------------------------------

bool LineSlopeIntercept(TDoublePoint A, TDoublePoint B, double& M, double& C)
{
  A = TruncPoint(A);
  B = TruncPoint(B);
  if (SamePoint(A, B)) {
    M = 0;
    C = 0;
    return false;
  }
  if (NearlyEqual(B.Y, A.Y)) {
    M = 0;
    C = A.Y;
    return true;
  }
  if (NearlyEqual(B.X, A.X)) {
    M = 0;
    C = 0;
    return true;
  }
  if (A.X != 0 && B.X != 0) {
    // Dividing y = M x + C by x and subtracting for both ends cancels M. For (1, 5) and (2, 7): (5
    // - 3.5) / 0.5 = 3, and then M = (5 - 3) / 1 = 2.
    C = (A.Y / A.X - B.Y / B.X) / ((B.X - A.X) / (A.X * B.X));
    M = (A.Y - C) / A.X;
    if (NearlyEqual(C, A.Y)) M = 0;
    return true;
  }
  // A line with an end on the Y axis: the quotient form above divides by
  // zero there and gives NaN. The same intercept in product form, and the
  // slope (with its near-zero test) taken from the end that is off the axis.
  C = (A.Y * B.X - B.Y * A.X) / (B.X - A.X);
  // Vertical lines have returned already, so at least one end is off the axis and its X can be
  // divided by.
  const TDoublePoint& off = A.X != 0 ? A : B;
  M = (off.Y - C) / off.X;
  if (NearlyEqual(C, off.Y)) M = 0;
  return true;
}

// Uses the same pair of zeros for a vertical bisector. The segment (2, 1)-(4, 5) has slope 2 and
// middle (3, 3), so M = -0.5 and C = 4.5. Exactly equal points give false and leave M and C alone.
bool BisectorSlopeIntercept(const TDoublePoint& A, const TDoublePoint& B, double& M, double& C)
{
  if (SamePlanPositionExactly(A, B)) return false;
  double m = 0;
  double c = 0;
  LineSlopeIntercept(A, B, m, c);
  const TDoublePoint mid = MidPoint(A, B);
  if (m == 0 && c == 0) {
    M = 0;
    C = mid.Y;
  } else if (m != 0) {
    M = -1 / m;
    C = mid.Y - M * mid.X;
  } else {
    M = 0;
    C = 0;
  }
  return true;
}

void SnapOntoBisector(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y)
{
  double m = 0;
  double c = 0;
  if (!BisectorSlopeIntercept(A, B, m, c)) return;
  if (m == 0 && c == 0) {
    X = MidPoint(A, B).X;
  } else if (m != 0) {
    // Two candidates, one moving only X and one only Y; the shorter move wins and a tie moves Y.
    // With m = -0.5, c = 4.5 and the point (1, 1) they are x = 7 and y = 4, so Y becomes 4.
    const double x = RoundHalfAway((Y - c) / m);
    const double y = RoundHalfAway(m * X + c);
    if (std::fabs(x - X) < std::fabs(y - Y))
      X = x;
    else
      Y = y;
  } else {
    Y = RoundHalfAway(c);
  }
}

// Moves the point parallel to A-B until it meets the bisector, without rounding. Here m and c
// describe the line A-B itself, not the bisector, so a vertical A-B changes only Y and a
// horizontal one only X.
void SlideOntoBisector(const TDoublePoint& A, const TDoublePoint& B, double& X, double& Y)
{
  double m = 0;
  double c = 0;
  LineSlopeIntercept(A, B, m, c);
  const TDoublePoint mid = MidPoint(A, B);
  if (m == 0 && c == 0) {
    Y = mid.Y;
  } else if (m != 0) {
    // y = m (x - X) + Y meets y = -(x - mid.X) / m + mid.Y.
    const double x = (m * X - Y + mid.X / m + mid.Y) / (m + 1 / m);
    // Y has to be set before X, as it needs the old X. With slope 2, middle (3, 3) and the point
    // (0, 2), x = 2.5 / 2.5 = 1 and Y = 4.
    Y = m * (x - X) + Y;
    X = x;
  } else {
    X = mid.X;
  }
}

// ---------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------

TDoubleRect DoubleRect(double Left, double Top, double Right, double Bottom) { return {Left, Top, Right, Bottom}; }

// Expects Left <= Right and Top <= Bottom; a negative M grows the rectangle.
void ShrinkDoubleRect(TDoubleRect& R, double M)
{
  R.Left += M;
  R.Top += M;
  R.Right -= M;
  R.Bottom -= M;
}

void OffsetDoubleRect(TDoubleRect& R, double DX, double DY)
{
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}

bool DoubleRectIsPoint(const TDoubleRect& R) { return NearlyEqual(R.Right, R.Left) && NearlyEqual(R.Bottom, R.Top); }

// The borders belong to the rectangle. The sides must be in order, since a rectangle with swapped
// sides contains no point.
bool PtInDoubleRect(const TDoublePoint& P, const TDoubleRect& R)
{
  return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}

TDoublePoint DoubleRectCenter(const TDoubleRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, 0}; }

double DoubleRectWidth(const TDoubleRect& R) { return std::fabs(R.Right - R.Left); }

double DoubleRectHeight(const TDoubleRect& R) { return std::fabs(R.Bottom - R.Top); }

bool DoubleRectsIntersect(const TDoubleRect& R1, const TDoubleRect& R2)
{
  // Testing corners and then edge crossings of two normalised rectangles
  // amounts to their closed X and Y intervals overlapping.
  const double l1 = std::min(R1.Left, R1.Right), r1 = std::max(R1.Left, R1.Right);
  const double t1 = std::min(R1.Top, R1.Bottom), b1 = std::max(R1.Top, R1.Bottom);
  const double l2 = std::min(R2.Left, R2.Right), r2 = std::max(R2.Left, R2.Right);
  const double t2 = std::min(R2.Top, R2.Bottom), b2 = std::max(R2.Top, R2.Bottom);
  // Touching counts as intersecting: X intervals 0 to 10 and 10 to 20 overlap at 10.
  return l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1;
}

// Turns everything about A until A-B runs along positive X; C is then the opposite corner, so D is
// not needed. C must lie to the left of A-B with Y up, or the sides come out swapped. A (0, 0), B
// (0, 10), C (-5, 10): C turns to (10, 5), and P (-2, 3) to (3, 2), which is inside.
bool PointInRotatedRect(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B,
                        const TDoublePoint& C, const TDoublePoint& /*D*/)
{
  const double turn = -DirectionAngle(A, B);
  const TDoublePoint p = RotatePoint(A, P, turn);
  const TDoublePoint c = RotatePoint(A, C, turn);
  return PtInDoubleRect(p, DoubleRect(A.X, A.Y, c.X, c.Y));
}
