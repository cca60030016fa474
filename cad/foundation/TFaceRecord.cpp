/*
 * Turns a box given by four base corners and a height into six polygon records appended to a
 * caller's list, and provides two small point-array helpers: one closes an outline, the other
 * measures its greatest extent. The functions keep no state between calls.
 */
#include "cad/foundation/TFaceRecord.h"

#include <algorithm>

#include "cad/foundation/VRFaces3D.h"
#include "cad/foundation/VRGeometry.h"

TFaceRecord::TFaceRecord(const T3DPointArray& Points, TColor Colour, uint8_t Kind, double Size,
                         bool TransparentGroup)
    : Points(Points), Colour(Colour), Kind(Kind), Size(Size), TransparentGroup(TransparentGroup)
{
}

void AddBoxFaces(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C, const TDoublePoint& D,
                 double Height, TFaceList& List, TColor C1, TColor C2, TColor C3, TColor C4, TColor C5, TColor C6)
{
  const auto up = [Height](const TDoublePoint& P) { return TDoublePoint{P.X, P.Y, P.Z + Height}; };
  // Reference points take their height from A whatever the other corners' heights.
  const auto ref = [](const TDoublePoint& P, const TDoublePoint& Q, double Z) {
    return PointWithZ(MidPoint(P, Q), Z);
  };
  // With A.Z = 10 and Height = 4 the reference heights are 15 for the top face, 10 for the bottom
  // and 12 for the sides, even if another corner stands higher.
  const double top = A.Z + Height;
  const double half = A.Z + Height / 2;
  const auto add = [&List](const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                           const TDoublePoint& P3, TColor Colour, const TDoublePoint& RefPoint) {
    auto face = std::make_unique<TFaceRecord>(InsetQuad3D(P0, P1, P2, P3, 0), Colour, 0, 0.1, false);
    face->RefPoint = RefPoint;
    List.push_back(std::move(face));
  };
  // Each side's reference point lies on the opposite side at half height.
  add(up(A), up(B), up(C), up(D), C1, ref(A, C, top + 1));
  add(A, B, C, D, C2, ref(A, C, A.Z));
  add(up(A), up(B), B, A, C4, ref(C, D, half));
  add(up(C), up(D), D, C, C3, ref(A, B, half));
  add(up(A), up(D), D, A, C5, ref(B, C, half));
  add(up(B), up(C), C, B, C6, ref(A, D, half));
}

// Does not test whether the outline is closed already, so each call adds a point: three become
// four, then five.
void Close3DPointArray(T3DPointArray& P)
{
  if (P.empty()) {
    P.push_back(TDoublePoint{0, 0, 0});
    return;
  }
  // Copied out first, so that the array may reallocate while it grows.
  const TDoublePoint first = P.front();
  P.push_back(first);
}

// Compares each pair once, n(n-1)/2 distances in all: 6 for 4 points, 4950 for 100.
double MaxPointDistance(const TDoublePointArr& P)
{
  double best = 0;
  for (std::size_t i = 0; i < P.size(); ++i)
    for (std::size_t j = i + 1; j < P.size(); ++j) best = std::max(best, PointDistance(P[i], P[j], false));
  return best;
}
