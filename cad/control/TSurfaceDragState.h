#pragma once
// The drag state of the drawing surfaces. It is one value for the whole
// program: one surface is dragged at a time, and a drag that the view starts
// (scroll thumbs, guides, panning) and one that the component starts (moving
// the selection, a grip, all figures) share it.

#include <cstdint>

/// What a surface drag moves.
enum TSurfaceDragMode : int32_t {
  sdmNone = 0,
  sdmMoveSelection = 1,  ///< the component's: the selected figures
  sdmGrip = 2,           ///< the component's: an edit grip
  sdmHorzThumb = 3,      ///< the horizontal scroll thumb
  sdmVertThumb = 4,      ///< the vertical scroll thumb
  sdmHorzGuide = 5,      ///< a new or moved horizontal guide
  sdmVertGuide = 6,      ///< a new or moved vertical guide
  sdmPan = 7,            ///< panning the view
  sdmMoveAll = 8,        ///< the component's: every figure
  sdmDetailPan = 9       ///< panning the detail window
};

/// The program-wide drag state of the drawing surfaces.
struct TSurfaceDragState {
  int32_t SurfaceDragMode = sdmNone;
  /// Armed by a press; the drag begins at the first move more than 3 pixels away.
  bool DragPending = false;
  /// The press point in surface pixels.
  double DragStartX = 0;
  double DragStartY = 0;
  /// The rounded scroll positions kept when a thumb drag or a pan begins.
  int32_t ScrollStartH = 0;
  int32_t ScrollStartV = 0;
  /// A move, grip or move-all drag of the component was armed by a press; it
  /// begins at the first movement of the pointer.
  bool ToolDragPending = false;
  /// The world point of that press.
  double ToolDragStartX = 0;
  double ToolDragStartY = 0;
  /// A world offset added to a move of the selection (an edit trace may set
  /// it); zeroed when a drag begins.
  double DragCorrectionX = 0;
  double DragCorrectionY = 0;

  /// The one instance.
  static TSurfaceDragState& Current();
  /// Back to no drag (tests start from here).
  static void Reset();
};
