#pragma once
// Markers drawn one after another on an engine with nothing else drawn or
// set between them: a figure's grips, thousands of them in a large
// selection, most of one colour.

#include <cstdint>

#include "cad/foundation/TVRSurfaceMap.h"
#include "platform/CanvasGrip.h"
#include "platform/Colors.h"

class TVRDrawEngine;

/// Draws markers as TVRDrawEngine::DrawMarker does. A marker of the colour
/// and mode of the one before, which left its pen, mode and brush on a
/// plain painter canvas, skips the check of that state: nothing can have
/// changed it in between. Whoever draws or sets anything else on the engine
/// between two markers calls Interrupt() first. On an engine bound with a
/// plain view's map (TPlainWorldToDevice) the markers' points are mapped
/// with that map as it was at the first marker, by the same arithmetic.
/// Boxes and crosses of a kept state that lie wholly inside the part of a
/// painter canvas's image it lets them set are set straight into its pixels
/// (TPainterCanvas::GripPixels), as the canvas would set them.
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
    fPixels = TGripPixels{};
  }

private:
  friend class TGripRun;
  // Sets marker Kind at D straight into the canvas's pixels; false when it
  // may not (then nothing is set).
  bool Direct(uint8_t Kind, int64_t X, int64_t Y, double Size);
  // Asks the canvas where markers of the kept state may be set (fPixels).
  void TakePixels();
  TVRDrawEngine& fEngine;
  bool fMapKnown = false;  // whether the engine's map was looked at
  bool fMapped = false;    // whether fMap is the engine's map
  TSurfaceMap fMap;
  bool fKept = false;
  TColor fColor = clNone;
  bool fXorMode = false;
  // Where the kept state's boxes and crosses may be set straight into the
  // pixels: asked after a box or cross drawn by the canvas, dropped with
  // the kept state.
  TGripPixels fPixels;
};

/// One run for the grips of many figures drawn one after another (the
/// drawing's grip walk), so that a figure's first marker skips the state
/// check when the figure before left that state. While it lives, a figure
/// the walk vouched for draws its grips as markers of this run (For); the
/// walk vouches only for figures whose classes draw nothing else among their
/// grips without interrupting the run first, and interrupts it after any
/// other figure. Walks nest (the innermost is asked).
class TGripRun {
public:
  explicit TGripRun(TVRDrawEngine& Engine);
  ~TGripRun();
  TGripRun(const TGripRun&) = delete;
  TGripRun& operator=(const TGripRun&) = delete;

  /// Figure's grips (a figure, as the address of its figure base) are drawn
  /// next, as markers of this run.
  void Vouch(const void* Figure) { fFigure = Figure; }
  /// Something else may be drawn next: no figure is vouched for.
  void Interrupt()
  {
    fFigure = nullptr;
    fRun.Interrupt();
  }
  /// The run Figure's grips continue on Engine: the innermost walk's when
  /// it vouched for Figure on that engine, else null (the figure draws a
  /// run of its own). A figure that draws anything else, other figures'
  /// grips among it, interrupts the run it was given first.
  static TMarkerRun* For(const void* Figure, const TVRDrawEngine& Engine);

private:
  TMarkerRun fRun;
  const void* fFigure = nullptr;
  TGripRun* fOuter;
};
