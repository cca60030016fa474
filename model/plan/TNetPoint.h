#pragma once
// One node of a storey plan. Walls refer to node objects, so two nodes at the
// same place stay two nodes; in the plan record a node is known by its
// position in the plan's node list.

#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// A plan node: a position in drawing units and two working fields of the
/// wall geometry (zero at rest).
class TNetPoint {
public:
  TNetPoint() = default;
  explicit TNetPoint(const TDoublePoint& P) : X(P.X), Y(P.Y), Z(P.Z) {}

  double X = 0;
  double Y = 0;
  /// 0 for every node the plan creates or reads.
  double Z = 0;
  /// Working fields of the wall joints; the wall geometry clears them.
  int32_t Work1 = 0;
  int32_t Work2 = 0;

  double GetX() const { return X; }
  double GetY() const { return Y; }
  void SetX(double Value) { X = Value; }
  void SetY(double Value) { Y = Value; }
  /// The position as a point.
  TDoublePoint Point() const { return TDoublePoint{X, Y, Z}; }
};
