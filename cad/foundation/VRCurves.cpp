/*
 * Works on plane curves made of cubic Bezier pieces, stored as 3n + 1 points in which neighbouring
 * pieces share an end: it samples, bounds, hit-tests, splits and offsets them, and outlines arcs
 * and ring sectors. Curve points come from one power-form evaluation; bounds, hit tests, even
 * spacing and crossing scans walk it on a grid of 500 steps, so their precision is that of the
 * grid. Arcs arrive as Bezier points, are closed with straight pieces where needed, and then go
 * through the same path routines. A split first finds its parameter by repeated, narrowing scans
 * and then cuts there. Nothing is kept between calls.
 */
#include "cad/foundation/VRCurves.h"

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"

namespace {
// Samples taken along one piece by the bounds, hit tests, scans and offsets.
constexpr int32_t kSamples = 500;

TDoublePoint Plan(const TDoublePoint& P) { return {P.X, P.Y, 0}; }

double PlanChord(const TDoublePoint& A, const TDoublePoint& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

// The cubic in power form, [T^3 T^2 T 1] * M * [P0 P1 P2 P3], at any T.
TDoublePoint PowerForm(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                       const TDoublePoint& P3, double T)
{
  // The weights are the expanded Bernstein polynomials and sum to 1. At T = 0.5 they are 0.125,
  // 0.375, 0.375 and 0.125; at T = 1 only w3 is left, so the curve ends on P3.
  const double t2 = T * T;
  const double t3 = t2 * T;
  const double w0 = -t3 + 3 * t2 - 3 * T + 1;
  const double w1 = 3 * t3 - 6 * t2 + 3 * T;
  const double w2 = -3 * t3 + 3 * t2;
  const double w3 = t3;
  return {w0 * P0.X + w1 * P1.X + w2 * P2.X + w3 * P3.X, w0 * P0.Y + w1 * P1.Y + w2 * P2.Y + w3 * P3.Y, 0};
}

// A piece whose handles coincide with its ends runs along its chord, so its two ends describe it
// fully. Handles elsewhere on the chord do not count, and such a piece is sampled like a curve.
// Path must hold at least b + 4 points.
bool IsStraightPiece(const TDoublePointArr& Path, std::size_t b)
{
  return SamePoint(Path[b], Path[b + 1]) && SamePoint(Path[b + 2], Path[b + 3]);
}

// Whole pieces only: a path of another length than 3n + 1 never reads past its end.
std::size_t PieceCount(const TDoublePointArr& Path) { return Path.size() < 4 ? 0 : (Path.size() - 1) / 3; }

TDoublePointArr ToPointArr(const T2DPointArray& Points)
{
  TDoublePointArr out;
  out.reserve(Points.size());
  for (const T2DPoint& p : Points) out.push_back({p.X, p.Y, 0});
  return out;
}

// Closes an arc's poly-Bezier by straight pieces: a pie through the centre, a
// chord straight back to the start.
void CloseArcPath(TDoublePointArr& Path, TArcStyle Style, const TDoublePoint& Centre)
{
  // An empty path has no front or back to read; it stays empty whatever the style.
  if (Path.empty()) return;
  const TDoublePoint last = Path.back();
  const TDoublePoint first = Path.front();
  const TDoublePoint c = Plan(Centre);
  switch (Style) {
  case asPie:
    // Six points add two straight pieces, (last, last, c, c) and (c, c, first, first), each
    // sharing its start with the end before it. A one-piece arc thus grows from 4 to 10 points and
    // keeps the 3n + 1 form; the chord's three points make it 7.
    Path.insert(Path.end(), {last, c, c, c, first, first});
    break;
  case asChord:
    Path.insert(Path.end(), {last, first, first});
    break;
  case asOpen:
    break;
  }
}

// Repeats the crossing scan over a narrowing interval; -1 when the first scan finds nothing.
double FindParameter(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                     const TDoublePoint& Ref, TBezierScanKind Kind)
{
  // Each round cuts the bracket to one of 500 steps: 0.002, then 0.000004, then 0.000000008, which
  // is below the limit, so three rounds normally do. The cap of ten ends the loop should the
  // bracket stop shrinking.
  double lo = 0;
  double hi = 1;
  for (int round = 1;; ++round) {
    // lo and hi go in as the interval and come back as the result: 1 puts the hit in lo, 2 narrows
    // both to one step, 0 leaves both alone.
    const int32_t found = ScanBezierCrossing(P0, P1, P2, P3, Ref, Kind, lo, hi);
    if (found == 1) return lo;
    // A later round that loses the crossing keeps the bracket it already had.
    if (found == 0) return round == 1 ? -1 : (lo + hi) / 2;
    if (hi - lo < 1e-6 || round >= 10) return (lo + hi) / 2;
  }
}

// Cuts the cubic at T by repeated interpolation. The two parts are (P0, Q0, R0, S) and (S, R1, Q2,
// P3), with S the point on the curve.
void DeCasteljau(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                 double T, TDoublePoint& Q0, TDoublePoint& R0, TDoublePoint& S, TDoublePoint& R1, TDoublePoint& Q2)
{
  const auto lerp = [T](const TDoublePoint& A, const TDoublePoint& B) {
    return TDoublePoint{(1 - T) * A.X + T * B.X, (1 - T) * A.Y + T * B.Y, 0};
  };
  const TDoublePoint q0 = lerp(P0, P1);
  const TDoublePoint q1 = lerp(P1, P2);
  const TDoublePoint q2 = lerp(P2, P3);
  const TDoublePoint r0 = lerp(q0, q1);
  const TDoublePoint r1 = lerp(q1, q2);
  // The outputs are written only after the last read of the inputs, so a caller may pass the same
  // variables for both.
  Q0 = q0;
  R0 = r0;
  S = lerp(r0, r1);
  R1 = r1;
  Q2 = q2;
}
}  // namespace

// ---------------------------------------------------------------------------
// Evaluation and sampling
// ---------------------------------------------------------------------------

TDoublePoint BezierPoint(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                         const TDoublePoint& P3, double T)
{
  // Written as a negation so that NaN, which fails both comparisons, is caught too. Code that
  // needs values outside 0..1 calls PowerForm directly.
  if (!(T >= 0 && T <= 1)) return {0, 0, 0};
  return PowerForm(P0, P1, P2, P3, T);
}

TDoublePoint BezierPointAtStep(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                               const TDoublePoint& P3, int32_t N, int32_t I)
{
  // In doubles: N = 0 gives a NaN or infinite T, hence the origin, never a trap.
  return BezierPoint(P0, P1, P2, P3, static_cast<double>(I) / N);
}

void BezierPieceToPolyline(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, TDoublePointArr& Out, int32_t N)
{
  Out.clear();
  // A negative N leaves Out empty; a positive N gives N + 1 points, both ends included.
  if (N < 0) return;
  Out.reserve(static_cast<std::size_t>(N) + 1);
  for (int32_t i = 0; i <= N; ++i) Out.push_back(BezierPointAtStep(P0, P1, P2, P3, N, i));
}

void BezierPathToPolyline(const TDoublePointArr& Path, TDoublePointArr& Out, int32_t N)
{
  // Out is emptied before Path is read, so the two must be different arrays.
  Out.clear();
  const std::size_t pieces = PieceCount(Path);
  TDoublePointArr samples;
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t b = 3 * k;
    if (IsStraightPiece(Path, b)) {
      if (k == 0) Out.push_back(Plan(Path[b]));
      Out.push_back(Plan(Path[b + 3]));
    } else {
      BezierPieceToPolyline(Path[b], Path[b + 1], Path[b + 2], Path[b + 3], samples, N);
      // The samples include the piece's own start, so the joint with a piece before it appears
      // twice. A straight piece followed by a curved one with N = 4 gives 2 + 5 = 7 points.
      Out.insert(Out.end(), samples.begin(), samples.end());
    }
  }
}

// Appends to Out without clearing it, so the caller decides whether to start afresh. Only the
// first piece adds its start point; later ones begin where the last point already lies.
void BezierPathToEvenPoints(const TDoublePointArr& Path, TDoublePointArr& Out, double Spacing)
{
  const std::size_t pieces = PieceCount(Path);
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t b = 3 * k;
    if (IsStraightPiece(Path, b)) {
      if (k == 0) Out.push_back(Plan(Path[b]));
      Out.push_back(Plan(Path[b + 3]));
    } else {
      BezierPieceToEvenPoints(Path[b], Path[b + 1], Path[b + 2], Path[b + 3], k == 0, Spacing, Out);
    }
  }
}

void BezierPieceToEvenPoints(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                             const TDoublePoint& P3, bool First, double Spacing, TDoublePointArr& Out)
{
  // A first walk counts the steps and measures the short remainder before P3.
  TDoublePoint point;
  TDoublePoint ref;
  int32_t k = 0;
  int32_t walks = 0;
  double rest = 0;
  // Ends for any spacing, because each call moves k on by at least one sample or sets it to the
  // last.
  while (k < kSamples) {
    rest = BezierStepFrom(P0, P1, P2, P3, kSamples, false, point, ref, k, Spacing);
    ++walks;
  }

  // A remainder well short of a step is spread over the others: added to them
  // when it is under half a step, else made a step of the common length.
  double spacing = Spacing;
  int32_t stepCount = walks;
  // With a single walk the piece is shorter than one step and goes straight to its end. A
  // remainder of 0.9 steps or more is close enough to stay a step of its own.
  if (walks > 1 && rest < 0.9 * Spacing) {
    const int32_t full = walks - 1;
    if (rest < Spacing / 2) {
      // With Spacing 10, four full steps and a rest of 3, the share 3 / 4 = 0.75 passes through
      // RoundHalfAway before it is added, and the remainder's own step is dropped.
      spacing = Spacing + RoundHalfAway(rest / full);
      stepCount = full;
    } else {
      // With Spacing 10, five walks and a rest of 8, the common length is (8 + 40) / 5 = 9.6.
      spacing = (rest + Spacing * full) / walks;
    }
  }

  k = 0;
  int32_t step = 0;
  if (First) Out.push_back(BezierPoint(P0, P1, P2, P3, 0));
  while (k < kSamples) {
    ++step;
    // The last planned step runs on to the end whatever its length, so rounding and the overshoot
    // of earlier steps cannot leave an extra short step before P3.
    BezierStepFrom(P0, P1, P2, P3, kSamples, step == stepCount, point, ref, k, spacing);
    Out.push_back(point);
  }
}

// Walks the samples from K to the first one at least D away in a straight line from the starting
// sample, and moves K there. With NoStop, or when no sample is that far, it goes to the end of the
// piece.
double BezierStepFrom(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                      const TDoublePoint& P3, int32_t Count, bool NoStop, TDoublePoint& Point, TDoublePoint& Ref,
                      int32_t& K, double D)
{
  // The lower bound drops with a negative Count because std::clamp requires its bounds in order.
  K = std::clamp(K, std::min(0, Count), Count);
  Ref = BezierPointAtStep(P0, P1, P2, P3, Count, K);
  double chord = 0;
  for (int32_t i = K + 1; i <= Count; ++i) {
    const TDoublePoint sample = BezierPointAtStep(P0, P1, P2, P3, Count, i);
    chord = PlanChord(Ref, sample);
    // Taking the first sample at or beyond D means a step that stops here is never shorter than D,
    // but may overshoot by part of a sample gap.
    if (!NoStop && chord >= D) {
      K = i;
      Point = sample;
      return RoundHalfAway(chord);
    }
  }
  // K equal to Count is the sign for callers that the piece is used up. The chord returned here is
  // not rounded, and is 0 when K already stood at the end.
  K = Count;
  Point = BezierPoint(P0, P1, P2, P3, 1);
  return chord;
}

void BezierPointAtDistanceFromStart(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                                    const TDoublePoint& P3, double D, int32_t N, TDoublePoint& Out)
{
  // The answer when no sample lies D away. Out is written before the curve is evaluated, so it
  // must not be the same variable as P1, P2 or P3.
  Out = P0;
  const TDoublePoint start = BezierPointAtStep(P0, P1, P2, P3, N, 0);
  for (int32_t i = 0; i <= N; ++i) {
    const TDoublePoint sample = BezierPointAtStep(P0, P1, P2, P3, N, i);
    if (PlanChord(start, sample) >= D) {
      Out = sample;
      return;
    }
  }
}

void BezierPointAtDistanceFromEnd(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                                  const TDoublePoint& P3, double D, int32_t N, TDoublePoint& Out)
{
  // Walking back from P3, the start of the piece is the farthest the search can go, so P0 is the
  // answer when D is never reached.
  Out = P0;
  const TDoublePoint end = BezierPointAtStep(P0, P1, P2, P3, N, N);
  for (int32_t i = N; i >= 0; --i) {
    const TDoublePoint sample = BezierPointAtStep(P0, P1, P2, P3, N, i);
    if (PlanChord(end, sample) >= D) {
      Out = sample;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

void BezierSegmentBounds(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                         const TDoublePoint& P3, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
  // The box grows from P0 over points on the curve, not over the handles, so it is tighter than
  // the box of the four control points.
  MinX = MaxX = P0.X;
  MinY = MaxY = P0.Y;
  for (int32_t i = 0; i <= kSamples; ++i) {
    const TDoublePoint s = BezierPointAtStep(P0, P1, P2, P3, kSamples, i);
    MinX = std::min(MinX, s.X);
    MaxX = std::max(MaxX, s.X);
    MinY = std::min(MinY, s.Y);
    MaxY = std::max(MaxY, s.Y);
  }
}

void BezierPathBounds(const TDoublePointArr& Path, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
  // With no points there is no box, and the four results keep the caller's values. A path of one
  // to three points has no piece and gives the box of its first point alone.
  if (Path.empty()) return;
  MinX = MaxX = Path[0].X;
  MinY = MaxY = Path[0].Y;
  const std::size_t pieces = PieceCount(Path);
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t b = 3 * k;
    double x0, y0, x1, y1;
    BezierSegmentBounds(Path[b], Path[b + 1], Path[b + 2], Path[b + 3], x0, y0, x1, y1);
    MinX = std::min(MinX, x0);
    MinY = std::min(MinY, y0);
    MaxX = std::max(MaxX, x1);
    MaxY = std::max(MaxY, y1);
  }
}

void EllipseArcBounds(const TDoublePoint& Centre, TArcStyle Style, double RX, double RY, double StartAngle,
                      double EndAngle, double Rotation, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
  if (StartAngle == EndAngle) {
    MinX = Centre.X - RX;
    MinY = Centre.Y - RY;
    MaxX = Centre.X + RX;
    MaxY = Centre.Y + RY;
  }
  T2DPointArray arc;
  EllipseArcToBezier(arc, Centre.X, Centre.Y, RX, RY, Rotation, StartAngle, EndAngle);
  if (arc.empty()) return;
  TDoublePointArr path = ToPointArr(arc);
  // The closing pieces belong to the box. A pie of radius 10 about the origin from 30 to 60
  // degrees has an arc spanning 5 to 8.66 in X, but the centre stretches the box down to 0.
  CloseArcPath(path, Style, Centre);
  BezierPathBounds(path, MinX, MinY, MaxX, MaxY);
}

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

bool PointNearBezier(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                     const TDoublePoint& P3, const TDoublePoint& P)
{
  for (int32_t i = 0; i <= kSamples; ++i) {
    const TDoublePoint s = BezierPointAtStep(P0, P1, P2, P3, kSamples, i);
    // The tolerance applies to X and Y separately, so the zone around each sample is a square, not
    // a circle.
    if (std::fabs(s.X - P.X) <= VR_CURVE_HIT_TOL && std::fabs(s.Y - P.Y) <= VR_CURVE_HIT_TOL) return true;
  }
  return false;
}

bool PointNearBezierPath(const TDoublePointArr& Path, const TDoublePoint& P)
{
  const std::size_t pieces = PieceCount(Path);
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t b = 3 * k;
    if (PointNearBezier(Path[b], Path[b + 1], Path[b + 2], Path[b + 3], P)) return true;
  }
  return false;
}

bool PointOnCircle(double PX, double PY, double CX, double CY, double R)
{
  if (R == 0) return false;
  // Squared distance over squared radius: exactly 1 on the circle, 1.21 at 1.1 radii. The band
  // around 1 therefore widens with the radius, and no square root is needed.
  const double q = ((PX - CX) * (PX - CX) + (PY - CY) * (PY - CY)) / (R * R);
  return q > VR_CIRCLE_BAND_LOW && q < VR_CIRCLE_BAND_HIGH;
}

bool PointInCircle(double PX, double PY, double CX, double CY, double R)
{
  if (R == 0) return false;
  const double q = ((PX - CX) * (PX - CX) + (PY - CY) * (PY - CY)) / (R * R);
  // Uses the same upper limit as PointOnCircle, so a point that counts as on the circle also
  // counts as in it.
  return q < VR_CIRCLE_BAND_HIGH;
}

bool PointOnEllipse(double PX, double PY, double CX, double CY, double RX, double RY, double Angle)
{
  const TDoublePoint centre{CX, CY, 0};
  // Turning the point back by Angle lines the ellipse's axes up with X and Y, so the plain ellipse
  // equation applies.
  const TDoublePoint p = RotatePoint(centre, {PX, PY, 0}, -Angle);
  if (RX * RY == 0) return false;
  // Dividing by the radii maps the ellipse to the unit circle: with radii 20 and 10, offsets (20,
  // 0) and (0, 10) both give 1.
  const double dx = (p.X - CX) / RX;
  const double dy = (p.Y - CY) / RY;
  const double u = dx * dx + dy * dy;
  return u > VR_CIRCLE_BAND_LOW && u < VR_CIRCLE_BAND_HIGH;
}

bool PointOnArc(const TDoublePoint& P, const TDoublePoint& Centre, TArcStyle Style, double Radius,
                double StartAngle, double EndAngle)
{
  // Equal angles mean the full circle, which has no closing lines, so Style plays no part and the
  // relative band of PointOnCircle decides.
  if (StartAngle == EndAngle) return PointOnCircle(P.X, P.Y, Centre.X, Centre.Y, Radius);
  T2DPointArray arc;
  CircleArcToBezier(arc, Centre.X, Centre.Y, Radius, StartAngle, EndAngle);
  TDoublePointArr path = ToPointArr(arc);
  CloseArcPath(path, Style, Centre);
  // The radii of a pie and the line of a chord are hit like the arc itself. An arc too small to
  // build gives an empty path and no hit.
  return PointNearBezierPath(path, P);
}

bool PointOnArcBetween(const TDoublePoint& P, const TDoublePoint& Centre, TArcStyle Style, double Radius,
                       const TDoublePoint& E1, const TDoublePoint& E2, bool Swap)
{
  // E1 and E2 supply only directions from the centre and need not lie on the arc. With Swap the
  // arc runs counter-clockwise from E1 to E2, otherwise from E2 to E1.
  const double a1 = DirectionAngle(Centre, E1);
  const double a2 = DirectionAngle(Centre, E2);
  return Swap ? PointOnArc(P, Centre, Style, Radius, a1, a2) : PointOnArc(P, Centre, Style, Radius, a2, a1);
}

// ---------------------------------------------------------------------------
// Arcs and rings
// ---------------------------------------------------------------------------

TDoublePoint ArcCenterFromChord(const TDoublePoint& A, const TDoublePoint& B, double Angle)
{
  const TDoublePoint mid{(A.X + B.X) / 2, (A.Y + B.Y) / 2, 0};
  // At a half turn the chord is a diameter, so its middle is the centre; the tangent has its pole
  // there.
  if (std::fabs(Angle - VR_PI) < 0.001) return mid;
  const double t = std::tan(Angle / 2);
  // A zero tangent would make the division below fail, so a zero angle also gives the middle.
  if (t == 0) return mid;
  // In the frame where A->B runs along +X the centre lies below the chord's
  // middle (to the right, Y up); beyond a half turn the negative tangent puts it above.
  const double dir = DirectionAngle(A, B);
  const TDoublePoint b = RotatePoint(A, B, -dir);
  // Half the chord over the tangent of half the angle is the centre's distance from the chord. For
  // A (0, 0), B (10, 0) and 90 degrees, h = 5 and t = 1 give the centre (5, -5), 7.07 from both
  // ends.
  const double h = (b.X - A.X) / 2;
  const TDoublePoint centre = RotatePoint(A, {A.X + h, A.Y - h / t, 0}, dir);
  return Plan(centre);
}

double CircleCircumference(double R) { return R * VR_TWO_PI; }

double CircleArea(double R) { return R * R * VR_PI; }

void RingSectorBezierPath(TDoublePointArr& Out, double CX, double CY, double R1, double R2, double Start1,
                          double End1, double Start2, double End2)
{
  Out.clear();
  T2DPointArray arc1;
  T2DPointArray arc2;
  CircleArcToBezier(arc1, CX, CY, R1, Start1, End1);
  CircleArcToBezier(arc2, CX, CY, R2, Start2, End2);
  // Without both arcs there is no sector to outline (and no end points to join).
  if (arc1.empty() || arc2.empty()) return;
  const TDoublePointArr a1 = ToPointArr(arc1);
  const TDoublePointArr a2 = ToPointArr(arc2);
  // The five extra points turn the joins into straight pieces: two between the arcs and three
  // after the second. Two arcs of 4 points give 13, which is 3 * 4 + 1, so the order and the
  // repeats must stay as they are.
  Out.reserve(a1.size() + a2.size() + 5);
  Out.insert(Out.end(), a1.begin(), a1.end());
  Out.push_back(a1.back());
  Out.push_back(a2.back());
  // The second arc is walked backwards to make one continuous outline. A reversed list of Bezier
  // points describes the same curve, as each handle stays beside its end.
  Out.insert(Out.end(), a2.rbegin(), a2.rend());
  Out.push_back(a2.front());
  Out.push_back(a1.front());
  Out.push_back(a1.front());
}

void RingSectorOutline(TDoublePointArr& Out, double CX, double CY, double R1, double R2, double Start1,
                       double End1, double Start2, double End2)
{
  TDoublePointArr path;
  RingSectorBezierPath(path, CX, CY, R1, R2, Start1, End1, Start2, End2);
  // Cleared here because BezierPathToEvenPoints only appends; without a sector Out stays empty.
  Out.clear();
  BezierPathToEvenPoints(path, Out, 3);
}

// ---------------------------------------------------------------------------
// Smoothing, splitting, offsetting
// ---------------------------------------------------------------------------

void SmoothVertexHandles(const TDoublePoint& Prev, const TDoublePoint& V, const TDoublePoint& Next,
                         TDoublePoint& HPrev, TDoublePoint& HNext, bool Full)
{
  const double a = DirectionAngle(V, Prev);
  const double b = DirectionAngle(V, Next);
  // The difference of two directions can exceed a half turn; folding it gives the smaller angle
  // between the segments.
  double c = std::fabs(b - a);
  if (c > VR_PI) c = VR_TWO_PI - c;
  // Half of what the corner lacks to a straight line. A right angle gives 45 degrees for each
  // handle, or 90 with Full; segments already in line give 0 and the handles stay on them.
  const double e = (VR_PI - c) / 2;
  const double d = Full ? 2 * e : e;
  // Turning Prev's handle by +e and Next's by -e lines them up only when the
  // directions lie that way round; otherwise the turns go the other way.
  const bool aligned = std::fabs(std::fabs((a + e) - (b - e)) - VR_PI) < 1e-4;
  // With Prev at 0 and Next at 90 degrees, a + e and b - e are both 45, so the test fails. Turned
  // the other way the handles point to -45 and 135, a straight line through V.
  const double turnPrev = aligned ? d : -d;
  HPrev = RotatePoint(V, QuarterPoint(V, Prev), turnPrev);
  HNext = RotatePoint(V, QuarterPoint(V, Next), -turnPrev);
}

bool SplitBezierAtLine(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                       const TDoublePoint& P3, double T, const TDoublePoint& L1, const TDoublePoint& L2,
                       TDoublePoint& Q0, TDoublePoint& R0, TDoublePoint& S, TDoublePoint& R1, TDoublePoint& Q2)
{
  // A T outside 0..1, or NaN, asks for a search; a usable T is taken as given and the line is then
  // not looked at.
  if (!(T >= 0 && T <= 1)) T = BezierLineParameter(P0, P1, P2, P3, L1, L2);
  // The search reports a miss as -1, which this second test turns into false with the outputs
  // untouched.
  if (!(T >= 0 && T <= 1)) return false;
  DeCasteljau(P0, P1, P2, P3, T, Q0, R0, S, R1, Q2);
  return true;
}

bool SplitBezierAtPoint(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                        const TDoublePoint& P3, double T, const TDoublePoint& P, TDoublePoint& Q0, TDoublePoint& R0,
                        TDoublePoint& S, TDoublePoint& R1, TDoublePoint& Q2)
{
  // Same scheme as SplitBezierAtLine, but the search looks for the place where the curve passes P.
  if (!(T >= 0 && T <= 1)) T = BezierPointParameter(P0, P1, P2, P3, P);
  if (!(T >= 0 && T <= 1)) return false;
  DeCasteljau(P0, P1, P2, P3, T, Q0, R0, S, R1, Q2);
  return true;
}

double BezierLineParameter(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, const TDoublePoint& L1, const TDoublePoint& L2)
{
  // Turned about L1 so that the line runs horizontally through L1.
  const double dir = DirectionAngle(L1, L2);
  const TDoublePoint q0 = RotatePoint(L1, P0, -dir);
  const TDoublePoint q1 = RotatePoint(L1, P1, -dir);
  const TDoublePoint q2 = RotatePoint(L1, P2, -dir);
  const TDoublePoint q3 = RotatePoint(L1, P3, -dir);
  // Once the line is horizontal, crossing it is just a change of sign in the Y offset from L1,
  // which the scan can detect.
  const double t = FindParameter(q0, q1, q2, q3, L1, bskYOffset);
  if (t < 0) return -1;
  const TDoublePoint hit = RotatePoint(L1, PowerForm(q0, q1, q2, q3, t), dir);
  // The scan treats the line as endless, so the crossing, turned back to the original frame, must
  // still lie on the stretch from L1 to L2.
  return PointOnSegment(L1, L2, hit, 2, 2) ? t : -1;
}

double BezierPointParameter(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                            const TDoublePoint& P3, const TDoublePoint& P)
{
  return FindParameter(P0, P1, P2, P3, P, bskBothOffsets);
}

int32_t ScanBezierCrossing(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, const TDoublePoint& Ref, TBezierScanKind Kind, double& Lo,
                           double& Hi)
{
  // Copied first because Lo and Hi are also the results and are overwritten on a hit.
  const double lo = Lo;
  const double span = Hi - Lo;
  double prevT = lo;
  int32_t prevSx = 0;
  int32_t prevSy = 0;
  for (int32_t i = 0; i <= kSamples; ++i) {
    const double t = lo + span * i / kSamples;
    const TDoublePoint s = PowerForm(P0, P1, P2, P3, t);
    const double ex = Ref.X - s.X;
    const double ey = Ref.Y - s.Y;
    const int32_t sx = SignOf(ex);
    const int32_t sy = SignOf(ey);
    if (Kind == bskYOffset) {
      // The first sample counts as an exact hit only when it lies on Ref itself. A curve that
      // starts elsewhere on the line has sign 0 there, so its next sample is either an exact hit
      // or a change of sign.
      if (ey == 0 && (i > 0 || ex == 0)) {
        Lo = t;
        return 1;
      }
      if (i > 0 && sy != prevSy) {
        // The crossing lies between the two neighbouring samples. Over 0..1, a change between
        // samples 120 and 121 returns the bracket 0.24 to 0.242.
        Lo = prevT;
        Hi = t;
        return 2;
      }
    } else {
      if (i > 0 && ex == 0 && ey == 0) {
        Lo = t;
        return 1;
      }
      // Near a point both offsets must change sign within the same step; a change in only one
      // means the curve merely passes beside, above or below it.
      if (i > 0 && sx != prevSx && sy != prevSy) {
        Lo = prevT;
        Hi = t;
        return 2;
      }
    }
    prevT = t;
    prevSx = sx;
    prevSy = sy;
  }
  return 0;
}

void OffsetBezier(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                  double D, TDoublePointArr& Out)
{
  TDoublePointArr samples;
  BezierPieceToPolyline(P0, P1, P2, P3, samples, kSamples);
  Out.assign(samples.size(), TDoublePoint{});
  // Counting with i + 1 avoids subtracting from an unsigned size, which would wrap around at zero.
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    TDoublePoint o1;
    TDoublePoint o2;
    OffsetSegment(samples[i], samples[i + 1], o1, o2, D);
    // Neighbouring offset chords overlap or leave a gap at a bend; their
    // crossing joins them.
    TDoublePoint joint{0, 0, 0};
    // Out[i - 1] and Out[i] still hold the previous offset chord, whose far end the last round
    // stored. Where no crossing is found, this chord's own start replaces that end.
    if (i > 0 && SegmentIntersection(Out[i - 1], Out[i], o1, o2, joint, false, false))
      Out[i] = joint;
    else
      Out[i] = o1;
    // Provisional for all but the last chord: the next round overwrites it with the joint or its
    // own start, so Out keeps one point per sample.
    Out[i + 1] = o2;
  }
}
