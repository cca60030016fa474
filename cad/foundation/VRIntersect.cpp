#include "cad/foundation/VRIntersect.h"

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"

namespace {
/// Sign of the turn O -> Q -> X: 1 left, -1 right, 0 on the line.
int32_t TurnSign(const TDoublePoint& O, const TDoublePoint& Q, const TDoublePoint& X)
{
  return SignOf((Q.X - O.X) * (X.Y - O.Y) - (Q.Y - O.Y) * (X.X - O.X));
}

/// Both end points strictly on one side of the line through O and Q.
bool StrictlyOneSide(const TDoublePoint& O, const TDoublePoint& Q, const TDoublePoint& E1, const TDoublePoint& E2)
{
  const int32_t s1 = TurnSign(O, Q, E1);
  const int32_t s2 = TurnSign(O, Q, E2);
  return s1 != 0 && s1 == s2;
}

constexpr double kParallelTolerance = 1e-12;

/// The segment filter shared by the line-circle and line-ellipse crossings:
/// a crossing counts when it lies on the segment and is not one of its ends.
bool CrossingOnSegment(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& IP)
{
  return PointOnSegment(P1, P2, IP, 1, 0.1) && !SamePoint(IP, P1) && !SamePoint(IP, P2);
}

/// Applies the segment filter to Count (1 or 2) found points; false leaves Count 0.
bool FilterSegmentCrossings(const TDoublePoint& P1, const TDoublePoint& P2, TDoublePoint& IP1, TDoublePoint& IP2,
                            int32_t& Count)
{
  bool result;
  if (Count == 1) {
    result = CrossingOnSegment(P1, P2, IP1);
  } else if (!CrossingOnSegment(P1, P2, IP1)) {
    IP1 = IP2;
    Count = 1;
    result = CrossingOnSegment(P1, P2, IP1);
  } else {
    if (!CrossingOnSegment(P1, P2, IP2)) Count = 1;
    result = true;
  }
  if (!result) Count = 0;
  return result;
}

/// sqrt that treats a slightly negative argument (a tangent within the
/// comparison tolerance) as 0 instead of giving NaN.
double SqrtClamped(double v) { return std::sqrt(std::max(0.0, v)); }

/// Quicksort of [lo, hi] by a key accessor, exactly in the order of the
/// classic middle-pivot Hoare partition: which of several equal keys ends up
/// where depends on it, and callers see that order.
template <typename Arr, typename KeyFn>
void QuickSortRange(Arr& a, int64_t lo, int64_t hi, KeyFn key)
{
  // The two parts after a partition are disjoint, so sorting them in either
  // order gives the same result; recursing into the smaller one only keeps
  // the stack shallow on unlucky input.
  while (lo < hi) {
    int64_t i = lo;
    int64_t j = hi;
    const double pivot = key(a[(lo + hi) / 2]);
    do {
      while (i <= hi && key(a[i]) < pivot) ++i;
      while (j >= lo && pivot < key(a[j])) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) QuickSortRange(a, lo, j, key);
      lo = i;
    } else {
      if (i < hi) QuickSortRange(a, i, hi, key);
      hi = j;
    }
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Segments and lines
// ---------------------------------------------------------------------------

bool SegmentsIntersect(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                       const TDoublePoint& D)
{
  const bool boxesOverlap = std::max(A.X, B.X) >= std::min(C.X, D.X) && std::max(C.X, D.X) >= std::min(A.X, B.X) &&
                            std::max(A.Y, B.Y) >= std::min(C.Y, D.Y) && std::max(C.Y, D.Y) >= std::min(A.Y, B.Y);
  if (!boxesOverlap) return false;
  return !StrictlyOneSide(A, B, C, D) && !StrictlyOneSide(C, D, A, B);
}

bool SegmentIntersection(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                         const TDoublePoint& D, TDoublePoint& IP, bool AsLines, bool AcceptEnds)
{
  if (!AsLines && (SamePoint(A, B) || SamePoint(A, C) || SamePoint(A, D) || SamePoint(B, C) || SamePoint(B, D) ||
                   SamePoint(C, D)))
    return false;

  // Copies: IP may be the same variable as one of the inputs.
  const TDoublePoint a = A, b = B, c = C, d = D;
  bool result;
  if (SamePoint(a, d)) {
    IP = a;
    result = true;
  } else if (SamePoint(b, c)) {
    IP = b;
    result = true;
  } else if (SamePoint(a, c)) {
    IP = a;
    result = true;
  } else if (SamePoint(b, d)) {
    IP = b;
    result = true;
  } else {
    const double denom = (a.X - b.X) * (c.Y - d.Y) - (a.Y - b.Y) * (c.X - d.X);
    if (AsLines) {
      // Two lines meet unless they are parallel; collinear ones pass here and
      // are refused below with every other parallel pair.
      result = true;
    } else {
      result = SegmentsIntersect(a, b, c, d);
    }
    if (result) {
      const bool parallel = std::fabs((c.Y - d.Y) * (a.X - b.X) - (a.Y - b.Y) * (c.X - d.X)) <= kParallelTolerance;
      const bool bothVertical = NearlyEqual(a.X, b.X) && NearlyEqual(c.X, d.X);
      const bool bothHorizontal = NearlyEqual(a.Y, b.Y) && NearlyEqual(c.Y, d.Y);
      if (parallel || bothVertical || bothHorizontal) {
        result = false;
      } else {
        const double ab = a.X * b.Y - a.Y * b.X;
        const double cd = c.X * d.Y - c.Y * d.X;
        IP.X = (ab * (c.X - d.X) - (a.X - b.X) * cd) / denom;
        IP.Y = (ab * (c.Y - d.Y) - (a.Y - b.Y) * cd) / denom;
      }
    }
  }
  if (result && !AcceptEnds && (SamePoint(a, c) || SamePoint(a, d) || SamePoint(b, c) || SamePoint(b, d)))
    result = false;
  return result;
}

bool SegmentsOverlap(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                     const TDoublePoint& D)
{
  return (PointOnSegment(A, B, C, 1, 0.2) && PointOnSegment(A, B, D, 1, 0.2)) ||
         (PointOnSegment(C, D, A, 1, 0.2) && PointOnSegment(C, D, B, 1, 0.2));
}

bool HasOverlappingSegments(const TDoublePointArr& Poly)
{
  const size_t n = Poly.size();
  if (n < 3) return false;
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t k = i + 1; k + 1 < n; ++k)
      if (SegmentsOverlap(Poly[i], Poly[i + 1], Poly[k], Poly[k + 1])) return true;
  return false;
}

bool InsertSelfIntersections(TDoublePointArr& Poly)
{
  // Each crossing is inserted into both segments and the search starts over,
  // so that the scan order (first segment, then the later one) decides which
  // crossing comes first. Two guards keep near-degenerate input from running
  // for ever. A crossing within the same-point tolerance of an existing
  // vertex is not added as a new point: that vertex itself goes into those of
  // the two segments that do not already end at it (three segments through
  // one point all get the one vertex; a segment ending on another splits the
  // other there), and when both already end at it nothing is inserted. And
  // the insertions stop at the number of pairs of the original segments, the
  // most crossings a polyline of straight segments can have.
  const int64_t segments = static_cast<int64_t>(Poly.size()) - 1;
  const int64_t maxInsertions = segments > 1 ? segments * (segments - 1) / 2 : 0;
  for (int64_t insertions = 0;; ++insertions) {
    bool found = false;
    const size_t n = Poly.size();
    for (size_t i = 0; i + 1 < n && !found; ++i) {
      for (size_t j = i + 1; j + 1 < n; ++j) {
        TDoublePoint ip = DoublePoint(0, 0);
        if (!SegmentIntersection(Poly[i], Poly[i + 1], Poly[j], Poly[j + 1], ip, false, false)) continue;
        bool intoI = true;
        bool intoJ = true;
        const auto vertex =
            std::find_if(Poly.begin(), Poly.end(), [&ip](const TDoublePoint& V) { return SamePoint(V, ip); });
        if (vertex != Poly.end()) {
          ip = *vertex;
          intoI = !SamePoint(ip, Poly[i]) && !SamePoint(ip, Poly[i + 1]);
          intoJ = !SamePoint(ip, Poly[j]) && !SamePoint(ip, Poly[j + 1]);
          if (!intoI && !intoJ) continue;
        }
        if (insertions >= maxInsertions) return false;
        if (intoJ) InsertPointAt(Poly, static_cast<int32_t>(j + 1), ip);
        if (intoI) InsertPointAt(Poly, static_cast<int32_t>(i + 1), ip);
        found = true;
        break;
      }
    }
    if (!found) return true;
  }
}

void InsertPointAt(TDoublePointArr& Arr, int32_t Index, const TDoublePoint& P)
{
  if (Index < 0 || static_cast<size_t>(Index) > Arr.size()) return;
  Arr.insert(Arr.begin() + Index, P);
}

// ---------------------------------------------------------------------------
// Circles and ellipses
// ---------------------------------------------------------------------------

bool LineCircleIntersections(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& Centre,
                             double Radius, TDoublePoint& IP1, TDoublePoint& IP2, int32_t& Count, bool AsLine)
{
  const double x1 = P1.X - Centre.X, y1 = P1.Y - Centre.Y;
  const double x2 = P2.X - Centre.X, y2 = P2.Y - Centre.Y;
  const double dx = x2 - x1, dy = y2 - y1;
  const double dr2 = dx * dx + dy * dy;
  // Two equal points give no line: the formulas below would divide 0 by 0
  // and report a NaN point as a crossing.
  if (dr2 == 0) {
    Count = 0;
    return false;
  }
  const double det = x1 * y2 - x2 * y1;
  const double delta = Radius * Radius * dr2 - det * det;
  if (!(delta >= 0)) {
    Count = 0;
    return false;
  }
  const double s = dy < 0 ? -1 : 1;
  const double root = std::sqrt(delta);
  const TDoublePoint p1 = P1, p2 = P2, centre = Centre;
  IP1 = DoublePoint((det * dy + s * dx * root) / dr2 + centre.X, (-det * dx + std::fabs(dy) * root) / dr2 + centre.Y);
  if (delta > 0)
    IP2 = DoublePoint((det * dy - s * dx * root) / dr2 + centre.X,
                      (-det * dx - std::fabs(dy) * root) / dr2 + centre.Y);
  Count = delta > 0 ? 2 : 1;
  if (AsLine) return true;
  return FilterSegmentCrossings(p1, p2, IP1, IP2, Count);
}

bool LineEllipseIntersections(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& Centre,
                              double RX, double RY, double Angle, TDoublePoint& IP1, TDoublePoint& IP2,
                              int32_t& Count, bool AsLine)
{
  const TDoublePoint p1 = P1, p2 = P2, centre = Centre;
  Count = 0;
  if (SamePoint(p1, p2)) return false;
  // In the ellipse's own frame: turned back by its angle, centred at 0.
  const TDoublePoint r1 = RotatePoint(centre, p1, -Angle);
  const TDoublePoint r2 = RotatePoint(centre, p2, -Angle);
  const TDoublePoint a = DoublePoint(r1.X - centre.X, r1.Y - centre.Y);
  const TDoublePoint b = DoublePoint(r2.X - centre.X, r2.Y - centre.Y);
  double m = 0, c = 0;
  LineSlopeIntercept(a, b, m, c);
  TDoublePoint found[2];
  if (m == 0) {
    if (NearlyEqual(a.X, b.X)) {
      const double x = a.X;
      const double y = RY * SqrtClamped(1 - (x / RX) * (x / RX));
      if (NearlyEqual(RX, std::fabs(x))) {
        found[Count++] = DoublePoint(x, y);
      } else if (IsBetween(x, RX, -RX)) {
        found[Count++] = DoublePoint(x, y);
        found[Count++] = DoublePoint(x, -y);
      }
    } else if (NearlyEqual(a.Y, b.Y)) {
      const double y = a.Y;
      const double x = RX * SqrtClamped(1 - (y / RY) * (y / RY));
      if (NearlyEqual(RY, std::fabs(y))) {
        found[Count++] = DoublePoint(x, y);
      } else if (IsBetween(y, RY, -RY)) {
        found[Count++] = DoublePoint(x, y);
        found[Count++] = DoublePoint(-x, y);
      }
    }
  } else {
    const double qa = 1 / (RX * RX) + m * m / (RY * RY);
    const double qb = 2 * m * c / (RY * RY);
    const double qk = (c * c - RY * RY) / (RY * RY);
    const double disc = qb * qb - 4 * qa * qk;
    if (disc > 0) {
      const double x1 = (std::sqrt(disc) - qb) / (2 * qa);
      const double x2 = (-std::sqrt(disc) - qb) / (2 * qa);
      found[Count++] = DoublePoint(x1, m * x1 + c);
      found[Count++] = DoublePoint(x2, m * x2 + c);
    } else if (disc == 0) {
      const double x = -qb / (2 * qa);
      found[Count++] = DoublePoint(x, m * x + c);
    }
  }
  if (Count == 0) return false;
  const auto back = [&](const TDoublePoint& P) {
    return RotatePoint(centre, DoublePoint(P.X + centre.X, P.Y + centre.Y), Angle);
  };
  IP1 = back(found[0]);
  if (Count == 2) IP2 = back(found[1]);
  if (AsLine) return true;
  return FilterSegmentCrossings(p1, p2, IP1, IP2, Count);
}

bool CircleCircleIntersections(const TDoublePoint& C1, const TDoublePoint& C2, TDoublePoint& IP1, double R1,
                               double R2, TDoublePoint& IP2, int32_t& Count)
{
  const TDoublePoint c1 = C1, c2 = C2;
  const double angle = DirectionAngle(c1, c2);
  const TDoublePoint turned = RotatePoint(c1, c2, -angle);
  const double d = turned.X - c1.X;
  if (d == 0 || R1 + R2 < d || R1 > R2 + d) {
    Count = 0;
    return false;
  }
  const double e = d * d - R2 * R2 + R1 * R1;
  const double delta = 4 * d * d * R1 * R1 - e * e;
  if (!(delta > 0)) {
    Count = 0;
    return false;
  }
  const double g = std::sqrt(delta) / d;
  const double x = e / (2 * d);
  IP1 = RotatePoint(c1, DoublePoint(c1.X + x, c1.Y + g / 2), angle);
  IP2 = RotatePoint(c1, DoublePoint(c1.X + x, c1.Y - g / 2), angle);
  Count = g == 0 ? 1 : 2;
  return true;
}

// ---------------------------------------------------------------------------
// Bezier pieces
// ---------------------------------------------------------------------------

bool LineBezierIntersections(const TDoublePoint& L1, const TDoublePoint& L2, const TDoublePoint& P0,
                             const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                             TDoublePointArr& Points, int32_t& Count, bool AsLine)
{
  const TDoublePoint l1 = L1, l2 = L2;
  const double angle = DirectionAngle(l1, l2);
  // Turned so that the line runs along +X through L1: a crossing is where the
  // piece's Y offset from L1 becomes 0.
  const TDoublePoint q0 = RotatePoint(l1, P0, -angle);
  const TDoublePoint q1 = RotatePoint(l1, P1, -angle);
  const TDoublePoint q2 = RotatePoint(l1, P2, -angle);
  const TDoublePoint q3 = RotatePoint(l1, P3, -angle);
  Count = 0;

  const auto record = [&](double t) {
    TDoublePoint s = BezierPoint(q0, q1, q2, q3, t);
    s.Y = l1.Y;
    s = RotatePoint(l1, s, angle);
    if (!AsLine && !CrossingOnSegment(l1, l2, s)) return;
    ++Count;
    if (Points.size() < static_cast<size_t>(Count)) Points.resize(Count);
    Points[Count - 1] = s;
  };

  constexpr double kStep = 1e-6;
  constexpr int32_t kMaxRounds = 10;
  // A cubic crosses a line at most three times; the cap only guards against
  // scan results that never move the interval on (NaN control points).
  constexpr int32_t kMaxCrossings = 1000;
  double lo = 0;
  double hi = 1;
  for (int32_t crossings = 0; crossings < kMaxCrossings && lo <= 1; ++crossings) {
    const int32_t scan = ScanBezierCrossing(q0, q1, q2, q3, l1, bskYOffset, lo, hi);
    if (scan == 1) {
      record(lo);
      lo += kStep;
      hi = 1;
    } else if (scan == 2) {
      bool exact = false;
      for (int32_t round = 1; hi - lo >= kStep && round <= kMaxRounds; ++round) {
        const int32_t again = ScanBezierCrossing(q0, q1, q2, q3, l1, bskYOffset, lo, hi);
        if (again == 1) {
          exact = true;
          break;
        }
        if (again != 2) break;
      }
      if (exact) {
        // Continue just past an exact hit as above: from the hit itself the
        // zero offset would open a new bracket round the same crossing.
        record(lo);
        lo += kStep;
      } else {
        record((lo + hi) / 2);
        lo = hi;
      }
      hi = 1;
    } else {
      break;
    }
  }
  return Count > 0;
}

// ---------------------------------------------------------------------------
// Space (pipe runs)
// ---------------------------------------------------------------------------

bool SamePoint3D(const TDoublePoint& A, const TDoublePoint& B) { return SamePoint(A, B) && NearlyEqual(A.Z, B.Z); }

bool PointOnSegment3D(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P)
{
  if (NearlyEqual(A.Z, B.Z)) return NearlyEqual(P.Z, A.Z) && PointOnSegment(A, B, P, 1, 0.1);
  return SamePoint(A, B) && SamePoint(A, P) && A.Z < P.Z && P.Z < B.Z;
}

bool SegmentsTouch3D(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                     const TDoublePoint& D)
{
  // 1. An end of one run inside the other run.
  if (PointOnSegment3D(C, D, A) && !SamePoint3D(A, C) && !SamePoint3D(A, D)) return true;
  if (PointOnSegment3D(C, D, B) && !SamePoint3D(B, C) && !SamePoint3D(B, D)) return true;
  if (PointOnSegment3D(A, B, C) && !SamePoint3D(C, A) && !SamePoint3D(C, B)) return true;
  if (PointOnSegment3D(A, B, D) && !SamePoint3D(D, A) && !SamePoint3D(D, B)) return true;
  // 2. The same run.
  if ((SamePoint3D(A, C) && SamePoint3D(B, D)) || (SamePoint3D(B, C) && SamePoint3D(A, D))) return true;
  // 3. Two vertical runs at one plan spot overlap in height.
  if (SamePoint(A, B) && SamePoint(A, C) && SamePoint(A, D) && SamePoint(B, C) && SamePoint(B, D) &&
      SamePoint(C, D)) {
    const auto strictlyBetween = [](double v, double e1, double e2) {
      return v > std::min(e1, e2) && v < std::max(e1, e2);
    };
    return strictlyBetween(A.Z, C.Z, D.Z) || strictlyBetween(B.Z, C.Z, D.Z) || strictlyBetween(C.Z, A.Z, B.Z) ||
           strictlyBetween(D.Z, A.Z, B.Z);
  }
  // 4. Two level runs at one height.
  if (NearlyEqual(A.Z, B.Z) && NearlyEqual(A.Z, C.Z) && NearlyEqual(A.Z, D.Z)) {
    TDoublePoint ip;
    return SegmentIntersection(A, B, C, D, ip, false, false);
  }
  // 5, 6. A level run through a vertical one.
  if (NearlyEqual(A.Z, B.Z) && IsBetween(A.Z, C.Z, D.Z) && SamePoint(C, D) && !SamePoint(C, A) && !SamePoint(C, B))
    return PointOnSegment(A, B, C, 1, 0.1);
  if (NearlyEqual(C.Z, D.Z) && IsBetween(C.Z, A.Z, B.Z) && SamePoint(A, B) && !SamePoint(A, C) && !SamePoint(A, D))
    return PointOnSegment(C, D, A, 1, 0.1);
  return false;
}

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

void PointArrayBounds(const TDoublePointArr& Arr, double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (Arr.empty()) return;
  double maxX = Arr[0].X, maxY = Arr[0].Y, minX = Arr[0].X, minY = Arr[0].Y;
  for (const TDoublePoint& p : Arr) {
    maxX = std::max(maxX, p.X);
    maxY = std::max(maxY, p.Y);
    minX = std::min(minX, p.X);
    minY = std::min(minY, p.Y);
  }
  MaxX = maxX;
  MaxY = maxY;
  MinX = minX;
  MinY = minY;
}

double PolygonArea(const TDoublePointArr& Poly)
{
  const size_t n = Poly.size();
  if (n < 3) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const TDoublePoint& p = Poly[i];
    const TDoublePoint& q = Poly[(i + 1) % n];
    sum += p.X * q.Y - p.Y * q.X;
  }
  return std::fabs(sum) / 2;
}

bool PointInPolygon(const TDoublePointArr& Poly, const TDoublePoint& P)
{
  const size_t n = Poly.size();
  if (n < 3) return false;
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  PointArrayBounds(Poly, maxX, maxY, minX, minY);
  if (!PtInDoubleRect(P, DoubleRect(minX, minY, maxX, maxY))) return false;
  const TDoublePoint r = DoublePoint(maxX + 50, P.Y);
  // Two-valued orientation: collinear counts as the negative side, so a ray
  // through a vertex is counted on one of the vertex's two edges only.
  const auto o = [](const TDoublePoint& O, const TDoublePoint& Q, const TDoublePoint& X) {
    return (Q.X - O.X) * (X.Y - O.Y) > (Q.Y - O.Y) * (X.X - O.X) ? 1 : -1;
  };
  const auto crosses = [&](const TDoublePoint& A, const TDoublePoint& B) {
    return !(o(P, r, A) * o(P, r, B) > 0 || o(A, B, P) * o(A, B, r) > 0);
  };
  size_t count = 0;
  for (size_t i = 0; i + 1 < n; ++i)
    if (crosses(Poly[i], Poly[i + 1])) ++count;
  if (crosses(Poly[0], Poly[n - 1])) ++count;
  return count % 2 == 1;
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

void SortItemArray(TSortItemArr& Items)
{
  if (Items.size() < 2) return;
  QuickSortRange(Items, 0, static_cast<int64_t>(Items.size()) - 1, [](const TSortItem& item) { return item.Key; });
}

void SortDoubleArray(TDoubleArray& A)
{
  if (A.size() < 2) return;
  QuickSortRange(A, 0, static_cast<int64_t>(A.size()) - 1, [](double v) { return v; });
}

void SortPointsByDistance(const TDoublePoint& Ref, const TDoublePoint& /*Other*/, TDoublePointArr& Points)
{
  const TDoublePoint ref = Ref;
  SortListByKey(Points, [&ref](const TDoublePoint& p, int32_t) { return PointDistance(ref, p, true); });
}
