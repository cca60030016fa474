#pragma once
// What the view's last figure walk left settled out of the view.
//
// A figure out of the view is not drawn when its drawing leaves nothing but
// pixels there: the walk only stores what that drawing would have stored
// (TVRDrawing::DrawFigures). For most such figures (open lines, polylines,
// open arcs, groups of those) doing so again changes nothing until the
// figure, its layer or the list changes. The paint after a pan (nothing
// inserted, removed, reordered, moved or written since: see
// cad/figures/TNoted.h) therefore visits only the figures near the view now,
// those near at the last walk, and those out of the view whose walk must be
// repeated (texts, closed figures, figures drawn out of the view), in
// drawing order. Everything else keeps what the last walk settled. A closed
// figure out of the view is not walked: when it has no region and owes none
// in the present view (after a pan), it owes its region again.

#include <cstdint>
#include <utility>
#include <vector>

#include "cad/foundation/VRTypes.h"

class TCanvas;
class TFigure;
class TLayer;
class TVRDrawEngine;

struct TSettledWalk {
  /// A figure with its place in the drawing order (TFigureIndex::Query).
  using TPlaced = std::pair<int64_t, TFigure*>;

  /// The walk below may stand for a full one while all of these hold.
  bool Valid = false;
  uint64_t Edition = 0;      // figure_edition::Now() when the walk ended
  uint64_t ListChanges = 0;  // the index's counts when the walk ended
  uint64_t Changes = 0;
  const TVRDrawEngine* Engine = nullptr;
  const TCanvas* Canvas = nullptr;
  bool Outlines = false;
  bool NativeFill = false;  // the drawing's
  std::vector<const TLayer*> Layers;
  /// The figures near the view at that walk, and those out of it whose walk
  /// must be repeated at the next, each in drawing order.
  std::vector<TPlaced> Near, Again;
  /// The closed figures out of the view whose walk at the next paint only
  /// owes their regions again (cad/control/PaintedOutlines.h), in drawing
  /// order: each is settled as a skipped figure (no walk) when it has no
  /// region and owes none in the present view.
  std::vector<TPlaced> ByMark;

  /// The figures whose label or attached picture may reach anywhere, as the
  /// last walk over every figure's guides found them, while FarEdition and
  /// FarListChanges hold.
  bool FarValid = false;
  uint64_t FarEdition = 0;
  uint64_t FarListChanges = 0;
  std::vector<TPlaced> Far;

  /// The figures near the view for its guides (a wider reach than the
  /// walk's), answered by the walk's query beside its own: they stand for
  /// the guides' query of the same paint while GuideRect and GuidePad are
  /// its rectangle and pad and the index's counts and the figure edition
  /// hold (the edition: fields a figure's bounds read, such as a radius).
  bool GuideNearValid = false;
  uint64_t GuideEdition = 0;
  uint64_t GuideListChanges = 0;
  uint64_t GuideChanges = 0;
  TDoubleRect GuideRect{};
  double GuidePad = 0;
  std::vector<TPlaced> GuideNear;

  /// The figures near the view whose guides the last paint asked (Seen, in
  /// drawing order) and, of them, those whose guides may draw anything
  /// (Drawn: see GuidesMayDraw in cad/control/TVRDrawingPaint.cpp), while
  /// SeenEdition and SeenListChanges hold: every field the answer reads
  /// moves the figure edition when written. The rest draw nothing and are
  /// not read again.
  bool SeenValid = false;
  uint64_t SeenEdition = 0;
  uint64_t SeenListChanges = 0;
  std::vector<TPlaced> Seen, Drawn;

  /// Of the figures near the view the paint's walk visited, those Seen does
  /// not hold (all of them while it does not stand), each with whether its
  /// guides may draw anything, in drawing order: answered while the walk has
  /// the figure at hand, they stand for the guides' own answers of the same
  /// paint while AnsweredEdition and AnsweredListChanges hold.
  struct TAnswered {
    int64_t Order;
    const TFigure* Figure;
    bool MayDraw;
  };
  bool AnsweredValid = false;
  uint64_t AnsweredEdition = 0;
  uint64_t AnsweredListChanges = 0;
  std::vector<TAnswered> Answered;

  /// Room the paints work in, kept from paint to paint: at a large drawing
  /// these lists run to tens of thousands of figures each.
  std::vector<TPlaced> NearNow, AgainNow, ByMarkNow, Visit, DrawnNow;
};

/// Merges the figures of A, B and C (each in drawing order with their
/// places) into Out in drawing order, each place once: a place in more than
/// one list, or again in one, comes from the first list and the first of its
/// entries that holds it.
void MergePlaced(const std::vector<TSettledWalk::TPlaced>& A, const std::vector<TSettledWalk::TPlaced>& B,
                 const std::vector<TSettledWalk::TPlaced>& C, std::vector<TSettledWalk::TPlaced>& Out);
