#pragma once
// A straight line handed to a painter canvas as its two device points.
//
// A figure's line is a path of one segment (BeginPath, MoveTo, LineTo,
// EndPath) that StrokePath reads back as its two points; a painter canvas
// takes the points themselves instead, and strokes them as it would have
// stroked the path. A derived canvas (a recording, a vector or metafile
// canvas) sees the path's calls as before.

#include <cstdint>

#include "platform/Canvas.h"

namespace canvas_line {

/// Whether Stroke takes the line's points on Canvas without its path's
/// calls: a painter canvas of its own class (not a derived one) with no path
/// open. Elsewhere Stroke makes those calls, so a caller that sets the pen
/// between the path and its stroke keeps that order there itself.
bool Takes(const TCanvas& Canvas);

/// Strokes the line from A to B (device coordinates, before the canvas's
/// world transform) with the pen set, as BeginPath, MoveTo(A), LineTo(B),
/// EndPath and StrokePath do, and leaves the canvas as they leave it.
void Stroke(TCanvas& Canvas, TPoint A, TPoint B);

}  // namespace canvas_line
