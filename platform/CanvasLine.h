#pragma once
// Straight lines handed to a painter canvas as their device points.
//
// A figure's line or open polyline is a path of straight segments
// (BeginPath, MoveTo, LineTo, EndPath) that StrokePath reads back as its
// points; a painter canvas takes the points themselves instead
// (TPainterCanvas::StrokeRun), and strokes them as it would have stroked the
// path. A derived canvas (a recording, a vector or metafile canvas) sees the
// path's calls as before.

#include <cstddef>
#include <cstdint>

#include "platform/Canvas.h"

namespace canvas_line {

/// Whether Stroke takes the line's points on Canvas without its path's
/// calls: a painter canvas of its own class (not a derived one) with no path
/// open. Elsewhere Stroke makes those calls, so a caller that sets the pen
/// between the path and its stroke keeps that order there itself.
bool Takes(const TCanvas& Canvas);

/// Strokes the open run of straight lines through Points (device
/// coordinates, before the canvas's world transform) with the pen set, as
/// BeginPath, MoveTo to the first, LineTo to each next, EndPath and
/// StrokePath do, and leaves the canvas as they leave it.
void Stroke(TCanvas& Canvas, const TPoint* Points, size_t Count);

}  // namespace canvas_line
