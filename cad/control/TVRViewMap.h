#pragma once
// The view's world-to-surface map as values (cad/foundation/TVRSurfaceMap.h),
// for walks that map thousands of points at one moment.

#include "cad/foundation/TVRSurfaceMap.h"

class TVRDrawBox;

/// The map TVRDrawBox::WorldToSurface(X, Y) applies now.
TSurfaceMap ViewSurfaceMap(const TVRDrawBox& View);
