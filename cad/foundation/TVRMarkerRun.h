#pragma once
// Markers drawn one after another on an engine with nothing else drawn or
// set between them: a figure's grips, thousands of them in a large
// selection, most of one colour.

#include <cstdint>

#include "cad/foundation/TVRSurfaceMap.h"
#include "platform/Colors.h"

class TVRDrawEngine;

/// Draws markers as TVRDrawEngine::DrawMarker does. A marker of the colour
/// and mode of the one before, which left its pen, mode and brush on a
/// plain painter canvas, skips the check of that state: nothing can have
/// changed it in between. Whoever draws or sets anything else on the engine
/// between two markers calls Interrupt() first. On an engine bound with a
/// plain view's map (TPlainWorldToDevice) the markers' points are mapped
/// with that map as it was at the first marker, by the same arithmetic.
class TMarkerRun {
public:
  explicit TMarkerRun(TVRDrawEngine& Engine) : fEngine(Engine) {}
  TMarkerRun(const TMarkerRun&) = delete;
  TMarkerRun& operator=(const TMarkerRun&) = delete;

  /// As TVRDrawEngine::DrawMarker.
  void Draw(uint8_t Kind, TColor Color, double X, double Y, double Z, double Size, bool XorMode);
  /// Something was drawn or set on the engine since the last marker (the
  /// engine may have been bound to another map too).
  void Interrupt()
  {
    fKept = false;
    fMapKnown = false;
    fMapped = false;
  }

private:
  TVRDrawEngine& fEngine;
  bool fMapKnown = false;  // whether the engine's map was looked at
  bool fMapped = false;    // whether fMap is the engine's map
  TSurfaceMap fMap;
  bool fKept = false;
  TColor fColor = clNone;
  bool fXorMode = false;
};
