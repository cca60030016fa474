#pragma once
// Frames around regions: the border band inside a region's edge, a given
// number of pixels wide, filled with a solid colour.

#include <cstdint>

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Region.h"

/// The band of Region within Width pixels (across) and Height pixels (down)
/// of its edge: the region less the region shrunk by those amounts.
TRegion RegionFrame(const TRegion& Region, int32_t Width, int32_t Height);
/// Fills RegionFrame(Region, Width, Width) in Color on the canvas; the
/// canvas's brush is left solid in Color.
void FrameRegion(TCanvas& Canvas, const TRegion& Region, TColor Color, int32_t Width);
