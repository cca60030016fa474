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

/// Starts loading the memory at P. The empty volatile statement keeps the
/// load: the compiler takes a function whose only statement is a prefetch
/// for one without effects and drops its calls before inlining it (the
/// helpers below then vanish from the walks that call them).
inline void FetchAhead(const void* P)
{
  __builtin_prefetch(P);
  __asm__ volatile("" : : "r"(P));
}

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

/// Starts loading the figure eight places after I in List: for walks over
/// figures picked from anywhere in the drawing (a rectangle's or a view's
/// answers, the selection).
inline void PrefetchFigure(const std::vector<TFigure*>& List, size_t I)
{
  if (I + 8 < List.size())
    FetchAhead(List[I + 8]);
}

/// The same for figures listed with their places in the drawing order.
inline void PrefetchFigure(const std::vector<std::pair<int64_t, TFigure*>>& List, size_t I)
{
  if (I + 8 < List.size())
    FetchAhead(List[I + 8].second);
}

/// PrefetchFigure, and the points of the figure four places after I: for
/// such walks that read each figure's points.
inline void PrefetchFigureAndPoints(const std::vector<TFigure*>& List, size_t I)
{
  PrefetchFigure(List, I);
  if (I + 4 < List.size())
    FetchAhead(List[I + 4]->Points.data());
}

/// PrefetchFigure, and the grip list of the figure six places after I and
/// its items three places after: for walks that draw each figure's grips.
inline void PrefetchFigureAndGrips(const std::vector<TFigure*>& List, size_t I)
{
  PrefetchFigure(List, I);
  if (I + 6 < List.size())
    FetchAhead(&List[I + 6]->Handles.View());
  if (I + 3 < List.size())
    FetchAhead(List[I + 3]->Handles.begin());
}
