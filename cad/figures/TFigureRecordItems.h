#pragma once
// The base part of a figure record gathered for few large writes: class
// writers gather their own items behind it and flush once.

#include "cad/foundation/VRRecordItems.h"

class TFigure;

/// Gathers the base part of F's record (class name to "BaseEnd"); an item
/// that does not go through Items (a picture, a nested figure list) is
/// written to Stream after Items is flushed.
void SaveFigureBaseItems(TFigure& F, TRecordItems& Items, TStream& Stream);
