#pragma once
// The upright prisms and boxes of the plan's 3-D faces (walls, openings,
// columns, beams, slabs). Both build on the foundation's box builder.

#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// The six faces of the upright prism over the plan quadrilateral C1 C2 C3 C4
/// from Bottom to Top: top and bottom grey 220, the sides C1-C2 and C3-C4 in
/// Side, the sides C2-C3 and C4-C1 grey 70; parameter 0.
void AddPrismFaces(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                   TColor Side, TFaceList& List, double Bottom, double Top);
/// The foundation's box over C1 C2 C3 C4 from Bottom to Top: top Top1, bottom
/// Bottom2, side C3-C4 Side3, side C1-C2 Side4, side C4-C1 Side5, side C2-C3
/// Side6; parameter 0.1.
void AddBoxFaces(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                 TColor Top1, TColor Bottom2, TColor Side3, TColor Side4, TColor Side5, TColor Side6,
                 TFaceList& List, double Bottom, double Top);
