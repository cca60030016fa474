#pragma once
// Walks over the whole figure list read a few fields of every figure, each
// figure an object of its own far from the others: asking for a figure's
// memory some places ahead lets those loads overlap instead of waiting for
// each in turn.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cad/control/TFigureIndex.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/FetchAhead.h"

/// The figure of an item of a figure list: a figure, an owned figure, or a
/// figure with its place in the drawing order.
inline TFigure* FigureOf(TFigure* Figure) { return Figure; }
inline TFigure* FigureOf(const std::unique_ptr<TFigure>& Figure) { return Figure.get(); }
inline TFigure* FigureOf(const std::pair<int64_t, TFigure*>& Placed) { return Placed.second; }

/// The pad (world units) by which Index is asked for the figures whose
/// padded bounds come within Reach pixels and the widest pen of a place;
/// false when it is no number (a view beyond the numbers): any figure may
/// be near then.
inline bool NearPad(const TVRDrawing& Drawing, TFigureIndex& Index, double Reach, double& Pad)
{
  Pad = Reach + Index.WidestPen() + 4;
  Drawing.SurfaceToWorldLen(Pad);
  Pad = std::fabs(Pad);
  return std::isfinite(Pad);
}

/// Starts loading what a selection, grip or guide walk reads of the figure a
/// few places after I in List.
inline void PrefetchFigure(const std::vector<std::unique_ptr<TFigure>>& List, size_t I)
{
  constexpr size_t ahead = 12;
  if (I + ahead < List.size()) {
    const TFigure* f = List[I + ahead].get();
    FetchAhead(f);
    FetchAhead(&f->AttachedFigures);
    FetchAhead(std::addressof(f->Layer));
  }
}

/// Starts loading the figure eight places after I in List, figures listed
/// with their places in the drawing order (a view's answers).
inline void PrefetchFigure(const std::vector<std::pair<int64_t, TFigure*>>& List, size_t I)
{
  if (I + 8 < List.size())
    FetchAhead(List[I + 8].second);
}

/// Starts loading the whole of the figure sixteen places after I in List
/// (its class and lists, its layer, owner and class object, its selection
/// order and pens, its marks: five or six cache lines, wherever the object
/// starts), and with Points the points of the figure eight places after I,
/// whose first line was asked for eight places before: for the walks over a
/// rectangle's answers and the selection, which read several of those lines
/// of each figure and little else.
template <class TItem>
void PrefetchSelected(const std::vector<TItem>& List, size_t I, bool Points)
{
  if (I + 16 < List.size())
    FetchBytesAhead(FigureOf(List[I + 16]), sizeof(TFigure));
  if (Points && I + 8 < List.size())
    FetchAhead(FigureOf(List[I + 8])->Points.data());
}

/// PrefetchSelected, and the grip list of the figure eight places after I and
/// its items four places after: for walks that draw each figure's grips.
inline void PrefetchFigureAndGrips(const std::vector<TFigure*>& List, size_t I)
{
  PrefetchSelected(List, I, false);
  if (I + 8 < List.size())
    FetchAhead(&List[I + 8]->Handles.View());
  if (I + 4 < List.size())
    FetchAhead(List[I + 4]->Handles.begin());
}
