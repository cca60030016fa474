// Segment hydraulics: lengths and heights of a segment.

#include <algorithm>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRTypes.h"
#include "model/network/TPipe.h"

double TPipePath::GetLength() const
{
  const double scale = Owner ? Owner->MapScale : 3456.0;
  return std::max(UserLength, scale * PointDistance(Knot1->Position(), Knot2->Position(), false));
}

double TPipePath::GetLengthM() const { return static_cast<double>(Round(GetLength() / 1000.0 * 100.0)) / 100.0; }
