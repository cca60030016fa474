#pragma once
// The drawing's own moves of a figure out of its list (held for undo,
// grouped, clipped into a picture) leave the undo records naming it, since
// the figure stays the drawing's. TVRDrawing::TakeFigure alone hands a
// figure to a caller that may free it, so there the records forget it.

#include <memory>

#include "cad/control/TVRDrawing.h"

class TFigure;

/// While one lives, TVRDrawing::TakeFigure leaves the undo records as they are.
class TKeepTakenInUndo {
public:
  TKeepTakenInUndo();
  ~TKeepTakenInUndo();
  TKeepTakenInUndo(const TKeepTakenInUndo&) = delete;
  TKeepTakenInUndo& operator=(const TKeepTakenInUndo&) = delete;
};

/// Takes the figure out of the drawing's list; undo records still name it.
inline std::unique_ptr<TFigure> TakeOutOfList(TVRDrawing& Drawing, TFigure* Figure)
{
  const TKeepTakenInUndo keep;
  return Drawing.TakeFigure(Figure);
}
