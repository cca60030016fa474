/*
 * Builds polygon regions for hit areas and prepares a canvas for mirrored or turned drawing. Each
 * region starts as an axis-parallel box in doubles, is turned about one anchor point and only then
 * converted to device points. The world transform is state of the canvas that lasts beyond the
 * call, so a caller draws after setting it and then resets it.
 */
#include "cad/foundation/VRDeviceRegions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"

namespace {

TCanvasTransform ToCanvasTransform(const TXForm& X)
{
  return TCanvasTransform{X.eM11, X.eM12, X.eM21, X.eM22, X.eDx, X.eDy};
}

}  // namespace

TRegion SegmentRegion(const TDoublePoint& A, const TDoublePoint& B)
{
  TDoublePoint a = A, b = B;
  if (a.X > b.X)
    std::swap(a, b);
  // Lay the segment along +X from A, widen it there, and turn the box back.
  const double angle = DirectionAngle(a, b);
  // For A = (0, 0) and B = (10, 0) the angle is 0, and the box runs from (-2, -2) to (12, 2).
  const TDoublePoint flat = RotatePoint(a, b, -angle);
  const std::array<TDoublePoint, 4> box = {TDoublePoint{a.X - 2, a.Y - 2, 0}, TDoublePoint{a.X - 2, a.Y + 2, 0},
                                           TDoublePoint{flat.X + 2, flat.Y + 2, 0},
                                           TDoublePoint{flat.X + 2, flat.Y - 2, 0}};
  std::array<TPoint, 4> corners;
  for (size_t i = 0; i < box.size(); ++i)
    corners[i] = DoublePointToPoint(RotatePoint(a, box[i], angle));
  return TRegion::Polygon(corners.data(), corners.size(), rfWinding);
}

TRegion RotatedRectRegion(const TDoublePoint& P, double W, double H, double Angle)
{
  const std::array<TDoublePoint, 4> box = {P, TDoublePoint{P.X + W, P.Y, 0}, TDoublePoint{P.X + W, P.Y + H, 0},
                                           TDoublePoint{P.X, P.Y + H, 0}};
  std::array<TPoint, 4> corners;
  for (size_t i = 0; i < box.size(); ++i)
    corners[i] = DoublePointToPoint(RotatePoint(P, box[i], Angle));
  return TRegion::Polygon(corners.data(), corners.size(), rfWinding);
}

void SetMirrorTransform(TCanvas& DC, int32_t Kind, double Offset)
{
  DC.SetWorldTransform(ToCanvasTransform(MirrorTransform(Kind, Offset)));
}

void SetRotationTransform(TCanvas& DC, double Angle)
{
  DC.SetWorldTransform(ToCanvasTransform(RotationTransform(Angle)));
}

void ResetWorldTransform(TCanvas& DC)
{
  DC.ResetWorldTransform();
}

void OrderAreaCorners(TDoublePoint (&C)[4])
{
  // Swapping both ends of two opposite sides keeps neighbours adjacent: (10,0) (0,0) (0,5) (10,5)
  // becomes (0,0) (10,0) (10,5) (0,5).
  if (C[0].X > C[1].X) {
    std::swap(C[0], C[1]);
    std::swap(C[3], C[2]);
  }
  if (C[0].Y > C[3].Y) {
    std::swap(C[0], C[3]);
    std::swap(C[1], C[2]);
  }
}

bool TurnQuadUpright(TCanvas& DC, TDoublePoint (&C)[4], TRect& Box)
{
  const double a = DirectionAngle(C[0], C[1]);
  const bool turned = a != 0;
  if (turned) {
    SetRotationTransform(DC, a);
    const TDoublePoint origin{};
    // The corners turn back about the same device origin the canvas turns about, so drawing at the
    // new corners lands on the old ones. The caller's array is changed.
    for (auto& p : C)
      p = RotatePoint(origin, p, -a);
  }
  double minX = C[0].X, maxX = C[0].X, minY = C[0].Y, maxY = C[0].Y;
  for (const auto& p : C) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  Box = TRect{RoundHalfAway(minX), RoundHalfAway(minY), RoundHalfAway(maxX), RoundHalfAway(maxY)};
  return turned;
}
