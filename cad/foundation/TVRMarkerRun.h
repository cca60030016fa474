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
/// Boxes, crosses, round grips and text spacing grips (kinds 0 to 2 and 4,
/// copy mode) lying wholly inside the part of a plain painter canvas's image
/// it lets them set are set straight into its pixels
/// (TPainterCanvas::GripPixels), as the canvas
/// would set them: the pixels of each colour are learnt from a marker of it
/// the canvas drew in the run. Such a marker leaves the pen, mode and brush
/// the marker before left; the engine and canvas are given those of the
/// last marker at Interrupt() and when the run ends, as markers drawn one by
/// one leave them.
class TMarkerRun {
public:
  explicit TMarkerRun(TVRDrawEngine& Engine) : fEngine(Engine) {}
  ~TMarkerRun() { Settle(); }
  TMarkerRun(const TMarkerRun&) = delete;
  TMarkerRun& operator=(const TMarkerRun&) = delete;

  /// As TVRDrawEngine::DrawMarker.
  void Draw(uint8_t Kind, TColor Color, double X, double Y, double Z, double Size, bool XorMode);
  /// Something is drawn or set on the engine next (the engine may be bound
  /// to another map too).
  void Interrupt()
  {
    Settle();
    fKept = false;
    fMapKnown = false;
    fMapped = false;
    fHeldCount = 0;
  }

  /// Calls Draw(Run) with Walk, else with a run made for the call only (a
  /// run holds what it learns of the canvas's pixels: none is made while a
  /// walk's serves).
  template <class TDraw>
  static void With(TMarkerRun* Walk, TVRDrawEngine& Engine, TDraw&& Draw)
  {
    if (Walk) {
      Draw(*Walk);
    } else {
      TMarkerRun own(Engine);
      Draw(own);
    }
  }

  /// Only the engine's pen, mode and brush are set next and drawn with (a
  /// line through the engine): the canvas, its clip and transform and the
  /// engine's map and pen settings stay as they are, and with them where
  /// and with which pixels the run's markers may be set.
  void Pause()
  {
    Settle();
    fKept = false;
  }

private:
  friend class TGripRun;
  // The pixels a colour's markers may be set with.
  struct THeld {
    TColor Color = clNone;
    TGripPixels Pixels;
  };
  // Sets marker Kind at (X, Y) straight into the pixels P tells; false when
  // it may not (then nothing is set).
  bool Direct(const TGripPixels& P, uint8_t Kind, int64_t X, int64_t Y, double Size);
  // Asks the canvas where markers of the kept state may be set, after one
  // of Kind and Size it drew, unless that is known.
  void TakePixels(uint8_t Kind, double Size);
  // Gives the engine and canvas the pen, mode and brush of the last marker
  // when one set straight into the pixels left another's.
  void Settle();
  TVRDrawEngine& fEngine;
  bool fMapKnown = false;  // whether the engine's map was looked at
  bool fMapped = false;    // whether fMap is the engine's map
  TSurfaceMap fMap;
  bool fKept = false;
  TColor fColor = clNone;
  bool fXorMode = false;
  // Whether the last marker was set straight into the pixels in fOwed, a
  // colour whose pen, mode and brush the engine and canvas do not hold.
  bool fOwing = false;
  TColor fOwed = clNone;
  // The pixels of the colours met in the run, dropped at Interrupt().
  static constexpr size_t kHeld = 4;
  THeld fHeld[kHeld];
  size_t fHeldCount = 0;
  size_t fHeldNext = 0;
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
