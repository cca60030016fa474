#pragma once
// Line patterns laid along straight lines and Bezier paths by the render
// engine. Kept as free functions beside the engine class: the engine's
// Bezier path drawing calls DrawPatternAlongPath when it is given a pattern.
//
// A repeat is one copy of the pattern's shape (length L) followed by its gap
// G. Straight pieces are filled exactly by a whole number of repeats, the
// shape stretched or squeezed to fit; curved pieces are walked by chords
// over 500 samples. Drawing is bounded: a pattern whose repeat length is not
// positive draws nothing, and a straight piece that would need more than
// kMaxPatternRepeats repeats is drawn plainly instead.

#include <cstdint>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

class TVRDrawEngine;
class TPattern;

/// Most repeats drawn along one straight piece; beyond it the piece is a plain line.
constexpr int64_t kMaxPatternRepeats = 20000;
/// Samples per curved piece when repeats are fitted along it.
constexpr int32_t kPatternCurveSamples = 500;

/// Repeats n and stretched shape length L' of a straight piece of length D:
/// n = Trunc((D + G) / (L + G)); n >= 1 gives L' = L + (D - nL - (n - 1)G) / n,
/// n = 0 one repeat with L' = D. False (nothing set) when L + G or L is not
/// positive, or a value is not finite.
bool FitPatternStraight(double D, double L, double G, int64_t& Repeats, double& ShapeLength);

/// Draws Pattern along the first Count points of a Bezier list (start, then
/// control, control, end per piece) in a solid pen of Width and Color: the
/// strokes in one pen path from the start, then the objects.
void DrawPatternAlongPath(TVRDrawEngine& Engine, const TDoublePointArr& Points, int32_t Count,
                          const TPattern& Pattern, int32_t Width, TColor Color);

/// The pattern along P1-P2 when the segment is at least 4 device pixels long
/// in plan; otherwise (or without a pattern) a plain line in the given pen.
void DrawPatternLine(TVRDrawEngine& Engine, const TDoublePoint& P1, const TDoublePoint& P2, TColor Color,
                     int32_t Width, int32_t PenStyle, const TPattern* Pattern);
