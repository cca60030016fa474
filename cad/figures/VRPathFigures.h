#pragma once
// Figures read back from a device path: the outline a figure or a text
// leaves in the canvas's path becomes polylines of the drawing. Used when a
// figure is exploded into polylines and when a text is turned into curves.

#include <QPainterPath>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

class TFigure;
class TLayer;
class TVRDrawEngine;
class TVRDrawing;

/// The look of the polylines read back from a path.
struct TPathPolylineStyle {
  TColor PenColor = 0;
  int32_t PenWidth = 1;
  TColor BrushColor = 0;
};

/// One polyline per subpath of the device path (points turned back into
/// world coordinates through the engine), in a new group of the layer and
/// drawing; nullptr when the path holds no subpath of at least two points.
/// A subpath is closed when the path closes it or it ends on its start.
/// Line elements make line segments, curve elements curve segments with
/// their two control points. The polylines have a clear brush, a solid pen
/// and no row style.
std::unique_ptr<TFigure> PolylinesFromDevicePath(const QPainterPath& Path, TVRDrawEngine& Engine,
                                                 const TPathPolylineStyle& Style, TLayer* Layer,
                                                 TVRDrawing* Drawing);

/// Runs Paint with Engine bound to a scratch canvas whose path is open, so
/// that what Paint draws lands in the path instead of on any surface; the
/// engine's canvas is given back afterwards. Answers the path in device pixels.
template <typename F>
QPainterPath CapturePath(TVRDrawEngine& Engine, F&& Paint);

/// The non-template part of CapturePath.
class TPathCapture {
public:
  explicit TPathCapture(TVRDrawEngine& Engine);
  ~TPathCapture();
  TPathCapture(const TPathCapture&) = delete;
  TPathCapture& operator=(const TPathCapture&) = delete;
  /// Ends the path and answers it.
  QPainterPath Finish();

private:
  struct TState;
  std::unique_ptr<TState> d;
};

template <typename F>
QPainterPath CapturePath(TVRDrawEngine& Engine, F&& Paint)
{
  TPathCapture capture(Engine);
  Paint();
  return capture.Finish();
}
