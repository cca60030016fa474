#pragma once
// Rich-text drawing of the render engine, beside the engine class as the
// math graphs are: a rich-text document rendered into a rectangle, and a
// content surface (rich text, markup text) laid into a turned four-corner
// area the way a metafile is laid.

#include <functional>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"

class QTextDocument;
class TCanvas;
class TVRDrawEngine;

/// Renders the first page of Document into the rectangle (X1, Y1)-(X2, Y2) on
/// Canvas: device pixels, or world points turned to device by Engine when
/// Convert; the corners in any order. The document is laid out at the
/// rectangle's width; what runs below it is cut off. Nothing without a
/// painter behind the canvas.
void DrawRichEditInRect(TVRDrawEngine& Engine, QTextDocument& Document, TCanvas& Canvas, double X1, double Y1,
                        double X2, double Y2, bool Convert);

/// Lays a surface of Width x Height pixels into the world area C1-C4 (C1 its
/// top-left, C2 along its top edge, C3 opposite C1) as a metafile is laid:
/// the corners ordered so that the content is never mirrored, the canvas
/// turned by the area's angle and the surface stretched over the upright box.
/// Paint then draws the content on the engine's canvas in surface pixels.
/// The region of the corners is made when Region asks for one.
void DrawSurfaceInRect(TVRDrawEngine& Engine, const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                       const TDoublePoint& C4, int32_t Width, int32_t Height,
                       const std::function<void(TCanvas&)>& Paint, TRegionHandle& Region);
