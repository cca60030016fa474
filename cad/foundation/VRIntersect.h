#pragma once
// Intersections between segments, lines, circles, ellipses and cubic Bezier
// pieces; contact of two pipe runs in space; self-intersections and overlaps
// of polylines; polygon area and point-in-polygon; and the quicksort by a
// double key that lists, arrays and point sets are sorted with.
//
// All tests are in plan unless they say otherwise; output points have Z = 0
// unless they say otherwise.

#include <cstdint>
#include <utility>

#include "cad/foundation/VRTypes.h"

// ---------------------------------------------------------------------------
// Segments and lines
// ---------------------------------------------------------------------------

/// True when the closed segments AB and CD share a point (collinear segments
/// count when their boxes overlap).
bool SegmentsIntersect(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                       const TDoublePoint& D);
/// Intersection point of AB and CD (as segments, or as infinite lines with
/// AsLines). Without AsLines, segments with any two ends SamePoint never
/// intersect; with AsLines a shared end point is returned in IP (whole point)
/// and counts only with AcceptEnds. Parallel or collinear pairs give none.
/// A computed IP gets X and Y; its Z stays as the caller had it.
bool SegmentIntersection(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                         const TDoublePoint& D, TDoublePoint& IP, bool AsLines, bool AcceptEnds);
/// True when C and D both lie on AB, or A and B both lie on CD (tolerance 0.2, width 1).
bool SegmentsOverlap(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                     const TDoublePoint& D);
/// True when two segments of the open polyline lie on each other.
bool HasOverlappingSegments(const TDoublePointArr& Poly);
/// Inserts every crossing of two non-adjacent segments of the open polyline as
/// a vertex into both segments; a crossing on an existing vertex (SamePoint)
/// inserts that vertex where it is missing. Gives up (false) only when the
/// crossings do not run out within the number an exact polyline could have.
bool InsertSelfIntersections(TDoublePointArr& Poly);
/// Inserts P at Index (0..size); an index outside that range does nothing.
void InsertPointAt(TDoublePointArr& Arr, int32_t Index, const TDoublePoint& P);

// ---------------------------------------------------------------------------
// Circles and ellipses
// ---------------------------------------------------------------------------

/// Crossings of the line (AsLine) or segment P1P2 with a circle: Count 0, 1
/// or 2 points in IP1, IP2. A segment counts only crossings on it that are
/// not its end points.
bool LineCircleIntersections(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& Centre,
                             double Radius, TDoublePoint& IP1, TDoublePoint& IP2, int32_t& Count, bool AsLine);
/// Crossings of the line or segment P1P2 with the ellipse of radii RX, RY
/// turned by Angle about Centre; the same segment filter as for circles.
bool LineEllipseIntersections(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& Centre,
                              double RX, double RY, double Angle, TDoublePoint& IP1, TDoublePoint& IP2,
                              int32_t& Count, bool AsLine);
/// Crossings of two circles; IP1 lies left of C1->C2. Touching circles give none.
bool CircleCircleIntersections(const TDoublePoint& C1, const TDoublePoint& C2, TDoublePoint& IP1, double R1,
                               double R2, TDoublePoint& IP2, int32_t& Count);

// ---------------------------------------------------------------------------
// Bezier pieces
// ---------------------------------------------------------------------------

/// Crossings of the line (AsLine) or segment L1L2 with the cubic piece
/// P0..P3, stored from Points[0] on (Points grows when too short); Count is
/// their number and the result Count > 0.
bool LineBezierIntersections(const TDoublePoint& L1, const TDoublePoint& L2, const TDoublePoint& P0,
                             const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                             TDoublePointArr& Points, int32_t& Count, bool AsLine);

// ---------------------------------------------------------------------------
// Space (pipe runs)
// ---------------------------------------------------------------------------

/// SamePoint in plan and NearlyEqual heights.
bool SamePoint3D(const TDoublePoint& A, const TDoublePoint& B);
/// P on a level run AB (same height, within 1 + 0.1 in plan), or strictly
/// inside a vertical run that rises from A to B.
bool PointOnSegment3D(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P);
/// Contact of run AB with run CD; touching only at a shared end is no contact.
bool SegmentsTouch3D(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C,
                     const TDoublePoint& D);

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

/// Extremes of X and Y over Arr; the outputs stay untouched for an empty array.
void PointArrayBounds(const TDoublePointArr& Arr, double& MaxX, double& MaxY, double& MinX, double& MinY);
/// Absolute shoelace area of the closed polygon; 0 for fewer than 3 points.
double PolygonArea(const TDoublePointArr& Poly);
/// True when P lies inside the closed polygon (odd number of crossings of a
/// ray to the right); false for fewer than 3 points or outside its bounds.
bool PointInPolygon(const TDoublePointArr& Poly, const TDoublePoint& P);

// ---------------------------------------------------------------------------
// Sorting: ascending quicksort by a double key, not stable. The order in
// which equal keys end up is part of the behaviour and fixed by the
// algorithm (middle pivot, Hoare partition).
// ---------------------------------------------------------------------------

/// Sorts Items by Key.
void SortItemArray(TSortItemArr& Items);
/// Sorts the values.
void SortDoubleArray(TDoubleArray& A);
/// Sorts Points by their plan distance from Ref, nearest first; Other takes no part.
void SortPointsByDistance(const TDoublePoint& Ref, const TDoublePoint& Other, TDoublePointArr& Points);

/// Sorts List (any container with size(), operator[], reserve() and
/// push_back()) by KeyOf(item, index in the list) -> double, called once per
/// item in list order; nothing, not even a call, for fewer than 2 items.
template <typename List, typename KeyFn>
void SortListByKey(List& list, KeyFn&& KeyOf)
{
  const auto n = list.size();
  if (n < 2) return;
  TSortItemArr items;
  items.reserve(n);
  for (decltype(list.size()) i = 0; i < n; ++i)
    items.push_back({static_cast<double>(KeyOf(list[i], static_cast<int32_t>(i))), static_cast<int32_t>(i)});
  SortItemArray(items);
  List sorted;
  sorted.reserve(n);
  for (const TSortItem& item : items) sorted.push_back(std::move(list[item.Index]));
  list = std::move(sorted);
}

/// SortListByKey with the key function KeyOf(item, Data).
template <typename List, typename KeyFn, typename DataT>
void SortListByKeyData(List& list, KeyFn&& KeyOf, DataT&& Data)
{
  SortListByKey(list, [&](auto& item, int32_t) { return KeyOf(item, Data); });
}
