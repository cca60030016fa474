#pragma once
// Curved paths stroked straight into a 32-bit image in the painter's pixels.
//
// Arcs and circles reach the painter canvas as paths of cubic Bezier pieces
// stroked with the plain one-pixel pen (solid, cosmetic, width 0, flat ends,
// no antialiasing). Stroke sets the pixels the raster painter sets for such a
// path, found by comparing with it (Qt 6.4): every piece is cut in halves
// until flat, down to six levels, and the pieces and straight segments are
// walked as the painter walks straight segments (CanvasStroke.h).

#include <cstdint>

#include <QPainterPath>
#include <QRect>

#include "platform/ImagePixels.h"

namespace canvas_curve {

/// The image the pixels go to: the pixels of a 32-bit image of Width x
/// Height pixels; only pixels inside Area (within the image) are set, to
/// Pixel.
struct TTarget {
  TImagePixels Pixels;
  int Width = 0;
  int Height = 0;
  QRect Area;
  uint32_t Pixel = 0;
};

/// Sets the pixels of Path (device pixels, no transform) as the painter
/// strokes it with the plain one-pixel pen into Target, when Path has a
/// curved piece and every coordinate is finite and within 1e290; false (and
/// nothing set) otherwise.
bool Stroke(const QPainterPath& Path, const TTarget& Target);
/// The same for the N elements E of a path, as QPainterPath holds them.
bool Stroke(const QPainterPath::Element* E, int N, const TTarget& Target);

/// The least and greatest coordinates of a path's elements.
struct TBounds {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
/// The same for the N elements E of a path known to have a curved piece and
/// finite coordinates within 1e290, whose elements' bounds are Bounds
/// (exactly: they decide, as Stroke's own would, where pixels are tested).
void StrokeWithin(const QPainterPath::Element* E, int N, const TBounds& Bounds, const TTarget& Target);

/// An ellipse's box of whole pixels, as the canvas places its path's
/// elements from it (see EllipseElements in Canvas.cpp).
struct TEllipseBox {
  int64_t X = 0, Y = 0, W = 0, H = 0;
};
/// Sets the pixels of the path of the ellipse of Box into Target from the
/// pixels kept for an ellipse of its size (see StrokeEllipseWithin); false
/// (and nothing set) when none may stand for it.
bool StrokeKeptEllipse(const TEllipseBox& Box, const TTarget& Target);
/// StrokeWithin for the N elements E of the path of the ellipse of Box,
/// whose pixels are then kept for ellipses of its size where they may stand
/// for them. Such a path walked without a test or a cut (two pixels inside
/// the area) sets the same pixels, moved by whole pixels, wherever it is
/// moved by whole pixels as long as no coordinate of either axis crosses a
/// power of two: every element is a sum exact but for the circle constant's
/// part (the same for all, rounded on the same grid), every halving's sum
/// and half lies on the grid of the same binade, the tests read only
/// differences, and the walk's fixed point moves by whole pixels.
void StrokeEllipseWithin(const TEllipseBox& Box, const QPainterPath::Element* E, int N, const TBounds& Bounds,
                         const TTarget& Target);
/// StrokeWithin for the N elements E of a path of cubic pieces between
/// whole pixels, as the canvas holds an arc's (a move, then pieces): where
/// the path lies two pixels inside the area, from the pixels kept for a
/// path of the same elements moved by whole pixels, else walked and its
/// pixels kept. Every halving's point of such a path is exact (its
/// coordinates need at most 15 + 18 bits at the sixth level), so it moves
/// with the path, and the tests read only differences.
void StrokePiecesWithin(const QPainterPath::Element* E, int N, const TBounds& Bounds, const TTarget& Target);

}  // namespace canvas_curve
