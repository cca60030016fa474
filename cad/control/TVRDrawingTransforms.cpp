// Geometric constructions on the selection: mirroring, turning, cutting,
// breaking at crossings, welding, offset copies, duplicates, conversion to
// curves and the two arrays; the drawing's extents, the bounds of the
// selection, the scaling of every figure and the snapping of points to
// figures.
//
// Every construction is one undo step. Figures that leave the drawing in a
// replace step are kept (held) for undo; the new ones are remembered in the
// step's second list.

#include <QStringLiteral>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Ui.h"

namespace {

// The constructions below test their coordinates, distances and angles with this before they
// change anything: a NaN or infinity let through would spread into the points of the figures it is
// applied to.
bool Finite(double A) { return std::isfinite(A); }
bool Finite(const TDoublePoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

/// Grows (MaxX, MaxY, MinX, MinY) by a figure's bounds; the first bounds set them.
void Unite(bool& Any, double& MaxX, double& MaxY, double& MinX, double& MinY, double A, double B, double C, double D)
{
  // The flag, not a zero box, marks the start. Growing from 0 would pull the origin in: a lone
  // figure spanning 100 to 200 would come out as 0 to 200.
  if (!Any) {
    MaxX = A, MaxY = B, MinX = C, MinY = D;
    Any = true;
    return;
  }
  MaxX = std::max(MaxX, A);
  MaxY = std::max(MaxY, B);
  MinX = std::min(MinX, C);
  MinY = std::min(MinY, D);
}

/// A piece that shrank to a point (both extents below the point tolerance).
bool IsDegenerate(TFigure& Figure)
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  Figure.GetBounds(maxX, maxY, minX, minY);
  return maxX - minX < 0.02 && maxY - minY < 0.02;
}

/// The figure cut by the segment P1-P2 (CutByLine). Pieces that shrank to a
/// point are dropped; an open figure of which one piece is left was only
/// touched at an end and counts as not cut.
bool CutWithoutSlivers(TFigure& Figure, const TDoublePoint& P1, const TDoublePoint& P2, TFigureOwnedList& Pieces)
{
  TFigureOwnedList made;
  if (!Figure.CutByLine(P1, P2, made))
    return false;
  const size_t all = made.size();
  std::erase_if(made, [](const std::unique_ptr<TFigure>& f) { return !f || IsDegenerate(*f); });
  // An open line cut exactly at its end may give two pieces, one of them a point: 1 of 2 is left,
  // so the result is false and the line stays whole. A closed figure in the same case is accepted
  // with its one piece. On false, Pieces is untouched and the pieces made are freed here.
  if (made.empty() || (made.size() < all && made.size() < 2 && !Figure.IsClosed()))
    return false;
  for (auto& f : made)
    Pieces.push_back(std::move(f));
  return true;
}

/// The same for a split at given points.
bool SplitWithoutSlivers(TFigure& Figure, const TDoublePointArr& Points, TFigureOwnedList& Pieces)
{
  TFigureOwnedList made;
  if (!Figure.SplitAtPoints(Points, made))
    return false;
  const size_t all = made.size();
  std::erase_if(made, [](const std::unique_ptr<TFigure>& f) { return !f || IsDegenerate(*f); });
  if (made.empty() || (made.size() < all && made.size() < 2 && !Figure.IsClosed()))
    return false;
  for (auto& f : made)
    Pieces.push_back(std::move(f));
  return true;
}

// Polylines are excluded because a cutter is described by its points 1 and 2 alone, which give the
// whole course of a plain line but just the first stretch of a polyline.
bool IsStraightLine(const TFigure* Figure)
{
  return dynamic_cast<const TLine*>(Figure) && !dynamic_cast<const TPolyline*>(Figure);
}

// Null passes straight through, so the result of Clone or ConvertToPolyline can be wrapped without
// a test; InsertMadeFigures then skips the figure.
std::unique_ptr<TFigure> Moved(std::unique_ptr<TFigure> Figure, double DX, double DY)
{
  if (Figure)
    Figure->Move(DX, DY);
  return Figure;
}

void RefuseArray(const QString& Text)
{
  TUi::Current().MessageBox(Text, QStringLiteral("Vectrune"), ubOK, icWarning);
}

} // namespace

// ---------------------------------------------------------------------------
// Undo bookkeeping shared by the constructions
// ---------------------------------------------------------------------------

std::unique_ptr<TUndoAction> TVRDrawing::StartStep(uint8_t Kind)
{
  // Null stands for "not recording". RecordNewFigure, RemoveReplaced and FinishConstruction accept
  // it, so a construction runs the same way with or without undo.
  return RecordUndo() ? std::make_unique<TUndoAction>(Kind) : nullptr;
}

// Keeps just the selected figures that stand in the drawing's list themselves. RemoveReplaced does
// nothing for a figure without a list position, so such a figure would otherwise stay beside its
// own replacement.
void TVRDrawing::CollectReplaceableSelection(std::vector<TFigure*>& List)
{
  CollectSelection(List);
  std::erase_if(List, [&](TFigure* f) { return IsListedOnly(f) || IndexOfFigure(f) < 0; });
}

// In a replace step the figures that left occupy Figures, so the new ones go into Before; in other
// kinds the new ones are the Figures. The reference count rises once for the step's pointer.
void TVRDrawing::RecordNewFigure(TUndoAction* Action, TFigure* Figure)
{
  if (!Action || !Figure)
    return;
  if (Action->Kind == ukReplace)
    Action->Before.emplace_back(Figure);
  else
    Action->Figures.push_back(Figure);
  ++Figure->UndoRefCount;
}

// Takes a listed figure out of the drawing. With a step, ownership passes to the held figures and
// the step keeps a counted pointer; without one the figure is destroyed here, so callers must not
// use the pointer afterwards.
void TVRDrawing::RemoveReplaced(TUndoAction* Action, TFigure* Figure)
{
  // The position is read while the figure is still listed, because it is what the step stores as
  // StoredListPosition and it cannot be found once the figure is out.
  const int32_t position = IndexOfFigure(Figure);
  if (position < 0)
    return;
  Figure->Deselect();
  Figure->Deleted = 1;
  Unselect(Figure);
  std::unique_ptr<TFigure> owned = TakeOutOfList(*this, Figure);
  if (Action) {
    Action->Figures.push_back(Figure);
    ++Figure->UndoRefCount;
    Figure->StoredListPosition = position;
    HoldFigure(std::move(owned));
  } else {
    DestroyFigure(std::move(owned));
  }
}

// Hands a figure to the drawing and enters it in the step. The raw pointer returned is valid
// because the drawing now owns the figure; the selection list is left for the caller to refresh,
// once, after the last figure.
TFigure* TVRDrawing::AppendNew(TUndoAction* Action, std::unique_ptr<TFigure> Figure, bool Select)
{
  Figure->Drawing = this;
  TFigure* f = AddFigure(std::move(Figure));
  if (Select)
    f->Select();
  RecordNewFigure(Action, f);
  return f;
}

// Closes a construction. A step that holds no new figure is dropped instead of pushed, so an
// attempt that changed nothing leaves no empty entry in the undo list.
void TVRDrawing::FinishConstruction(std::unique_ptr<TUndoAction> Action, bool HoldsNew)
{
  if (Action && HoldsNew)
    PushUndo(std::move(Action));
  RefreshSelection();
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Mirror, rotate
// ---------------------------------------------------------------------------

void TVRDrawing::MirrorSelection(const TDoublePoint& P1, const TDoublePoint& P2, bool Copy)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  // Two equal points give no mirror axis, so nothing is done and no undo step is made.
  if (figures.empty() || !Finite(P1) || !Finite(P2) || SamePoint(P1, P2))
    return;
  if (Copy) {
    // The clones are laid exactly over the originals and then become the selection, which is why
    // the list is collected again: the old pointers would mirror the originals. DuplicateSelection
    // already pushes the insert step, so no modify step is added.
    DuplicateSelection(0, 0);
    // The clones carry the selected marks now, whatever the repaint setting.
    CollectSelection(figures);
  } else {
    // Recorded before the figures change, since the step has to hold their state from before the
    // mirroring.
    PushModifyUndo(nullptr);
  }
  for (TFigure* f : figures)
    f->Mirror(P1, P2);
  SelectionGeometryChanged();
  RepaintSurface();
  NotifyUpdate(1);
}

// Turns the selected figures in place about one common centre, so they keep their arrangement. The
// modify step is taken first, while the figures still have their old geometry.
void TVRDrawing::RotateSelection(const TDoublePoint& Centre, double Angle)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty() || !Finite(Centre) || !Finite(Angle))
    return;
  PushModifyUndo(nullptr);
  for (TFigure* f : figures)
    f->Rotate(Centre, Angle);
  SelectionGeometryChanged();
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Cutting and breaking
// ---------------------------------------------------------------------------

void TVRDrawing::CutSelectionByLine(const TDoublePoint& P1, const TDoublePoint& P2)
{
  if (!Finite(P1) || !Finite(P2) || SamePoint(P1, P2))
    return;
  std::unique_ptr<TUndoAction> action = StartStep(ukReplace);
  TFigureOwnedList made;
  // Walked from the top down: removing figure i shifts just the figures above it, which have been
  // visited, and the stored list positions remain those from before the cut. The pieces wait in a
  // list of their own until the walk ends, so they are not cut again.
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    if (!f->Selected() || IsListedOnly(f))
      continue;
    TFigureOwnedList pieces;
    if (!CutWithoutSlivers(*f, P1, P2, pieces))
      continue;
    for (auto& p : pieces)
      made.push_back(std::move(p));
    RemoveReplaced(action.get(), f);
  }
  // A figure is removed only when its cut gave at least one piece, so an empty list also means
  // that no figure left the drawing.
  const bool any = !made.empty();
  for (auto& p : made)
    AppendNew(action.get(), std::move(p), true);
  if (any)
    fAnySelected = true;
  FinishConstruction(std::move(action), any);
}

// Breaks the selected figures where straight lines among them cross. Two crossing lines A and B
// show the course: A cuts B into two pieces and is split at the crossing itself, leaving four
// pieces. The drawing is changed only after the passes, when the originals leave and the final
// pieces join selected.
void TVRDrawing::BreakAtIntersections()
{
  std::vector<TFigure*> work;
  CollectReplaceableSelection(work);
  if (work.empty())
    return;
  std::unique_ptr<TUndoAction> action = StartStep(ukReplace);
  // Pieces are owned here until they join the drawing; a piece cut again is
  // freed with this list.
  TFigureOwnedList owned;
  // Four roles: work (declared above) holds the figures and pieces still whole, done the lines
  // already used as cutters, gone what was cut up, and made the pieces produced. The last three
  // are plain pointers; pieces are owned by the list above.
  std::vector<TFigure*> done, gone, made;
  auto isDone = [&](TFigure* f) { return std::find(done.begin(), done.end(), f) != done.end(); };
  // Every pass uses one line as a cutter; the bound ends a walk whose
  // pieces keep making new cutters.
  const size_t maxPasses = 4 * work.size() + 10000;
  for (size_t pass = 0; pass < maxPasses; ++pass) {
    TFigure* cutter = nullptr;
    for (TFigure* f : work)
      if (IsStraightLine(f) && !isDone(f)) {
        cutter = f;
        break;
      }
    if (!cutter)
      break;
    // Marked before the length test below, so a line of no length is passed over once and the next
    // pass picks another.
    done.push_back(cutter);
    const TDoublePoint p1 = cutter->GetPoint(1);
    const TDoublePoint p2 = cutter->GetPoint(2);
    // A line of no length has no direction to cut along.
    if (SamePoint(p1, p2))
      continue;
    // Results are gathered per pass and applied to work after the loop, because erasing or
    // appending while it is walked would invalidate the iteration.
    std::vector<TFigure*> cut;
    TFigureOwnedList pieces;
    TDoublePointArr crossings;
    for (TFigure* f : work) {
      if (f == cutter)
        continue;
      if (!CutWithoutSlivers(*f, p1, p2, pieces))
        continue;
      cut.push_back(f);
      // The crossings are collected only from figures that were really cut; a figure merely
      // touched at its end does not split the cutter.
      TDoublePointArr at;
      if (f->IntersectLine(p1, p2, at))
        crossings.insert(crossings.end(), at.begin(), at.end());
    }
    // The cutter is split where it crossed, never at its own ends.
    std::erase_if(crossings, [&](const TDoublePoint& p) { return SamePoint(p, p1) || SamePoint(p, p2); });
    if (!crossings.empty()) {
      TFigureOwnedList own;
      if (SplitWithoutSlivers(*cutter, crossings, own)) {
        cut.push_back(cutter);
        for (auto& p : own) {
          // Pieces of the cutter lie on the line just used, so they count as done and do not cut
          // along it again. They stay in work and can still be cut by others. Straight pieces of
          // the other figures are not marked and get their turn as cutters.
          done.push_back(p.get());
          pieces.push_back(std::move(p));
        }
      }
    }
    for (TFigure* f : cut) {
      std::erase(work, f);
      gone.push_back(f);
    }
    for (auto& p : pieces) {
      work.push_back(p.get());
      made.push_back(p.get());
      owned.push_back(std::move(p));
    }
  }
  // Figures of the drawing leave it; pieces that were cut again go.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    TFigure* f = *it;
    // Taken from the result first, while the pointer is merely compared; the figure may be freed
    // by the lines that follow.
    std::erase(made, f);
    if (IndexOfFigure(f) >= 0)
      RemoveReplaced(action.get(), f);
    else
      std::erase_if(owned, [f](const std::unique_ptr<TFigure>& p) { return p.get() == f; });
  }
  // Joining in the order of made gives the pieces a steady drawing order. A moved entry of owned
  // becomes null and so cannot match a later piece.
  for (TFigure* f : made)
    for (auto& p : owned)
      if (p.get() == f) {
        AppendNew(action.get(), std::move(p), true);
        break;
      }
  const bool any = !made.empty();
  if (any)
    fAnySelected = true;
  FinishConstruction(std::move(action), any);
}

// ---------------------------------------------------------------------------
// Welding
// ---------------------------------------------------------------------------

int32_t TVRDrawing::WeldSelection()
{
  // Joins selected lines, arcs and polylines that meet end to end into one polyline: pick a start,
  // link neighbours into a chain, fix each one's direction, then build points and segments.
  // Returns the new figure's Identity, or 0 if no weld came about; the early returns all come
  // before the drawing is touched.
  std::vector<TFigure*> selected;
  GetSelectionInOrder(&selected);
  // Elliptic arcs take part in their polyline form, freed at the end.
  TFigureOwnedList temporary;
  std::vector<TFigure*> cands;
  for (TFigure* f : selected) {
    if (IsListedOnly(f))
      continue;
    const TFigureClass& c = f->ClassType();
    if (c.InheritsFrom(QStringLiteral("TLine")) || c.InheritsFrom(QStringLiteral("TArc"))) {
      cands.push_back(f);
    } else if (c.InheritsFrom(QStringLiteral("TElpArc"))) {
      if (std::unique_ptr<TFigure> p = f->ConvertToPolyline()) {
        cands.push_back(p.get());
        temporary.push_back(std::move(p));
      }
    }
  }
  if (cands.empty())
    return 0;
  auto touch = [](TFigure* a, TFigure* b) { return EndPointLinks(a, b); };

  // The start: an open end of the chain, or the first figure of a ring.
  size_t start = 0;
  int32_t lastSum = 0;
  bool found = false;
  for (size_t i = 0; i < cands.size(); ++i) {
    int32_t sum = 0;
    for (size_t j = 0; j < cands.size(); ++j)
      if (j != i)
        sum += touch(cands[i], cands[j]);
    lastSum = sum;
    // The first candidate whose links to the others sum to less than 3 starts the chain. When
    // there is none the figures form a ring, and start stays at 0.
    if (sum < 3) {
      start = i;
      found = true;
      break;
    }
  }
  if (found && lastSum == 0)
    return 0;
  std::vector<TFigure*> chain{cands[start]};
  cands.erase(cands.begin() + static_cast<std::ptrdiff_t>(start));
  // Each step looks for a figure touching the chain's last one. Taking it out of the candidates
  // keeps it from being linked twice and ends the loop in a ring.
  while (!cands.empty()) {
    auto next = std::find_if(cands.begin(), cands.end(), [&](TFigure* r) { return touch(chain.back(), r) > 0; });
    if (next == cands.end())
      break;
    chain.push_back(*next);
    cands.erase(next);
  }
  if (chain.size() < 2)
    return 0;

  auto startOf = [](TFigure* f) {
    TDoublePoint p;
    f->GetStartPoint(p);
    return p;
  };
  auto endOf = [](TFigure* f) {
    TDoublePoint p;
    f->GetEndPoint(p);
    return p;
  };
  std::vector<bool> reversed(chain.size(), false);
  {
    const TDoublePoint s0 = startOf(chain[0]), e0 = endOf(chain[0]);
    const TDoublePoint s1 = startOf(chain[1]), e1 = endOf(chain[1]);
    // The first pair settles both directions. If A runs from (0,0) to (10,0) and B from (0,0) to
    // (0,10), their starts meet, so A is walked backwards: (10,0), (0,0), (0,10). No shared end at
    // all gives up.
    if (SamePoint(s0, s1))
      reversed[0] = true;
    else if (SamePoint(s0, e1))
      reversed[0] = reversed[1] = true;
    else if (SamePoint(e0, s1))
      ;
    else if (SamePoint(e0, e1))
      reversed[1] = true;
    else
      return 0;
  }
  const TDoublePoint q = reversed[0] ? endOf(chain[0]) : startOf(chain[0]);
  auto freeEnd = [&](size_t i) { return reversed[i] ? startOf(chain[i]) : endOf(chain[i]); };
  for (size_t i = 1; i < chain.size(); ++i) {
    const TDoublePoint e = freeEnd(i - 1);
    // The first two were settled above. Each later figure is turned so that its start meets the
    // free end of the one before it.
    if (i >= 2) {
      if (SamePoint(e, startOf(chain[i])))
        reversed[i] = false;
      else if (SamePoint(e, endOf(chain[i])))
        reversed[i] = true;
      else
        return 0;
    }
  }
  // The chain is a ring when its last free end returns to q, the point it set out from.
  const bool closed = SamePoint(freeEnd(chain.size() - 1), q);

  TDoublePointArr points{q};
  for (size_t i = 0; i < chain.size(); ++i) {
    TFigure* f = chain[i];
    // In a ring the last figure ends on q, which is already the first point; adding it again would
    // double that point.
    const bool lastOfRing = closed && i + 1 == chain.size();
    if (auto* pl = dynamic_cast<TPolyline*>(f)) {
      // The first point in walking order is skipped, as the previous figure supplied it. With 4
      // points, forwards adds 2, 3, 4 and backwards adds 3, 2, 1.
      const int32_t n = pl->PointCount;
      if (!reversed[i]) {
        for (int32_t k = 2; k <= n; ++k)
          if (!(lastOfRing && k == n))
            points.push_back(pl->GetPoint(k));
      } else {
        for (int32_t k = n - 1; k >= 1; --k)
          if (!(lastOfRing && k == 1))
            points.push_back(pl->GetPoint(k));
      }
    } else if (!lastOfRing) {
      // Points 2 and 3 of an arc are used as its start and end; point 1 goes into the segment's
      // controls further down.
      if (dynamic_cast<TArc*>(f))
        points.push_back(f->GetPoint(reversed[i] ? 2 : 3));
      else
        points.push_back(f->GetPoint(reversed[i] ? 1 : 2));
    }
  }
  // The polyline takes the drawing's default pen, brush and row style, not those of the welded
  // figures; only the layer comes from the chain's first figure.
  auto poly = std::make_unique<TPolyline>(points, DefaultPenWidth, DefaultPenStyle, DefaultPenColor,
                                          DefaultBrushStyle, DefaultBrushColor, DefaultRowStyle, closed,
                                          chain[0]->Layer, 1, this);
  // Number of the target segment, counted from 1. It advances for each source segment, even where
  // there is nothing to copy, so that later curves and arcs land on the right stretch.
  int32_t seg = 1;
  for (size_t i = 0; i < chain.size(); ++i) {
    TFigure* f = chain[i];
    if (auto* pl = dynamic_cast<TPolyline*>(f)) {
      const int32_t used = pl->PointCount - 1;
      for (int32_t k = 0; k < used; ++k) {
        // With 3 segments walked backwards, k = 0, 1, 2 reads 3, 2, 1. The two controls are
        // swapped below for the same reason: the one at the segment's start is now at its end.
        const int32_t from = reversed[i] ? used - k : k + 1;
        const TPlSegment* s = pl->Segment(from);
        if (!s || seg > poly->SegmentCount()) {
          ++seg;
          continue;
        }
        poly->SetSegmentKind(seg, s->Kind);
        TPlSegment* t = poly->Segment(seg);
        t->Control1 = reversed[i] ? s->Control2 : s->Control1;
        t->Control2 = reversed[i] ? s->Control1 : s->Control2;
        // Walked backwards an arc turns the other way.
        t->ArcReversed = reversed[i] ? !s->ArcReversed : s->ArcReversed;
        t->Smooth = s->Smooth;
        ++seg;
      }
    } else if (dynamic_cast<TArc*>(f)) {
      if (seg <= poly->SegmentCount()) {
        poly->SetSegmentKind(seg, ::skArc);
        TPlSegment* t = poly->Segment(seg);
        t->ArcReversed = reversed[i] ? 1 : 0;
        t->Control1 = t->Control2 = f->GetPoint(1);
      }
      ++seg;
    } else {
      ++seg;
    }
  }
  poly->FreeRegion();

  // The whole selection goes in one step with the new polyline.
  CollectSelection(fSelection);
  // The newest step is remembered to tell whether DeleteSelection pushed one. Without the
  // comparison an older, unrelated step would be given the Chain value when none was recorded. The
  // chain's figures are not read after this point.
  const TUndoAction* newest = UndoListCount() > 0 ? GetUndoAction(0) : nullptr;
  DeleteSelection();
  if (UndoListCount() > 0 && GetUndoAction(0) != newest)
    GetUndoAction(0)->Chain = 2;
  TFigure* added = AddFigure(std::move(poly));
  added->Select();
  PushInsertUndo(added, 1);
  if (OnObjectInserted)
    OnObjectInserted(this, irCreate);
  fAnySelected = true;
  RefreshSelection();
  NotifyUpdate(1);
  RepaintSurface();
  return added->Identity;
}

// ---------------------------------------------------------------------------
// Offset copies, duplicates and conversions
// ---------------------------------------------------------------------------

void TVRDrawing::InsertMadeFigures(const std::function<std::unique_ptr<TFigure>(TFigure*)>& Make, bool TextGlyphs)
{
  // Shared by offset copies, duplicates and conversions to curves: Make gives the new figure for
  // each selected one, or null to skip it. The sources stay in the drawing and the new figures
  // become the selection.
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty())
    return;
  // Done after the figures were collected, since clearing the marks first would leave nothing to
  // work on.
  DeselectAll(0);
  std::unique_ptr<TUndoAction> action = StartStep(ukInsert);
  bool any = false;
  auto insert = [&](std::unique_ptr<TFigure> f) {
    AppendNew(action.get(), std::move(f), true);
    any = true;
    if (OnObjectInserted)
      OnObjectInserted(this, irCreate);
  };
  for (TFigure* f : figures) {
    std::unique_ptr<TFigure> made = Make(f);
    if (!made)
      continue;
    auto* group = dynamic_cast<TFigureGrp*>(made.get());
    if (TextGlyphs && group && dynamic_cast<TText*>(f)) {
      // A text's glyph outlines join the drawing one by one; the shell goes.
      for (auto& m : group->ReleaseMembers())
        insert(std::move(m));
      continue;
    }
    insert(std::move(made));
  }
  fAnySelected = any;
  FinishConstruction(std::move(action), any);
}

void TVRDrawing::OffsetSelection(double Distance)
{
  if (!Finite(Distance))
    return;
  // With the zero at the bottom the vertical axis runs the other way, so the sign is turned: a
  // distance of 5 is passed on as -5.
  const double d = VerticalZero() == vzBottom ? -Distance : Distance;
  InsertMadeFigures([d](TFigure* f) { return f->CreateOffsetCopy(d); }, false);
}

void TVRDrawing::DuplicateSelection(double DX, double DY)
{
  if (!Finite(DX) || !Finite(DY))
    return;
  // Each clone is moved before it joins the drawing, so it is listed with its final place.
  InsertMadeFigures([DX, DY](TFigure* f) { return Moved(f->Clone(), DX, DY); }, false);
}

void TVRDrawing::DuplicateAsCurves(double DX, double DY)
{
  if (!Finite(DX) || !Finite(DY))
    return;
  InsertMadeFigures([DX, DY](TFigure* f) { return Moved(f->ConvertToPolyline(), DX, DY); }, true);
}

void TVRDrawing::ConvertSelectionToCurves()
{
  std::vector<TFigure*> figures;
  CollectReplaceableSelection(figures);
  if (figures.empty())
    return;
  std::unique_ptr<TUndoAction> action = StartStep(ukReplace);
  bool any = false;
  for (TFigure* p : figures) {
    std::unique_ptr<TFigure> q = p->ConvertToPolyline();
    if (!q)
      continue;
    auto* group = dynamic_cast<TFigureGrp*>(q.get());
    // A group made from something else, such as a text, is dissolved into its members. A figure
    // that was a group already keeps its converted group whole.
    if (group && !dynamic_cast<TFigureGrp*>(p)) {
      for (auto& m : group->ReleaseMembers())
        AppendNew(action.get(), std::move(m), true);
    } else {
      AppendNew(action.get(), std::move(q), true);
    }
    any = true;
    // The original goes last, because it is destroyed here when no undo is recorded and the cast
    // above still needs it.
    RemoveReplaced(action.get(), p);
  }
  fAnySelected = any || fAnySelected;
  FinishConstruction(std::move(action), any);
}

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------

void TVRDrawing::FinishArray(std::unique_ptr<TUndoAction> Action, bool Any)
{
  // The host is told once for the whole array, unlike InsertMadeFigures, which tells it of each
  // figure. The selection needs no refresh, as the copies join unselected.
  if (Any && OnObjectInserted)
    OnObjectInserted(this, irCreate);
  if (Action && Any)
    PushUndo(std::move(Action));
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::RectangularArray(int32_t Columns, int32_t Rows, double DX, double DY)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty() || Columns < 1 || Rows < 1 || !Finite(DX) || !Finite(DY))
    return;
  // Computed in 64 bits because 100000 by 100000 would overflow 32. The 1 taken off is the
  // selection itself: 3 columns by 2 rows need 5 copies. The limit counts copies of the selection,
  // not single figures.
  const int64_t copies = static_cast<int64_t>(Columns) * Rows - 1;
  if (copies > MaxArrayCopies) {
    RefuseArray(QStringLiteral("The array would make %1 copies of the selection; at most %2 are made.")
                    .arg(copies)
                    .arg(MaxArrayCopies));
    return;
  }
  std::unique_ptr<TUndoAction> action = StartStep(ukInsert);
  bool any = false;
  for (int32_t i = 0; i < Rows; ++i)
    for (int32_t j = 0; j < Columns; ++j) {
      if (i == 0 && j == 0)
        continue;
      for (TFigure* f : figures) {
        std::unique_ptr<TFigure> c = f->Clone();
        if (!c)
          continue;
        c->Deselect();
        // Offsets are measured from the original: with DX 50 and DY 30, column 2 of row 1 moves by
        // (100, 30).
        c->Move(j * DX, i * DY);
        AppendNew(action.get(), std::move(c), false);
        any = true;
      }
    }
  FinishArray(std::move(action), any);
}

void TVRDrawing::PolarArray(const TDoublePoint& Centre, double StepAngle)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty() || !Finite(Centre))
    return;
  // Tested before the division below, where a step near 0 would give an enormous or infinite
  // count.
  if (!Finite(StepAngle) || std::fabs(StepAngle) < 1e-6) {
    RefuseArray(QStringLiteral("The angle between the copies is too small for a polar array."));
    return;
  }
  // The number of steps that fill a turn, the original included: a quarter turn gives 4, hence 3
  // copies. A step of a full turn gives 1, and the loop makes none.
  const int64_t n = Round(2 * std::numbers::pi / std::fabs(StepAngle));
  if (n - 1 > MaxArrayCopies) {
    RefuseArray(QStringLiteral("The array would make %1 copies of the selection; at most %2 are made.")
                    .arg(n - 1)
                    .arg(MaxArrayCopies));
    return;
  }
  std::unique_ptr<TUndoAction> action = StartStep(ukInsert);
  bool any = false;
  for (int64_t k = 1; k < n; ++k)
    for (TFigure* f : figures) {
      std::unique_ptr<TFigure> c = f->Clone();
      if (!c)
        continue;
      c->Deselect();
      // Every copy is turned from the original by its whole angle, so rounding errors do not add
      // up from copy to copy. The sign of StepAngle keeps the direction.
      c->Rotate(Centre, static_cast<double>(k) * StepAngle);
      AppendNew(action.get(), std::move(c), false);
      any = true;
    }
  FinishArray(std::move(action), any);
}

// ---------------------------------------------------------------------------
// Scaling, extents, bounds and snapping
// ---------------------------------------------------------------------------

void TVRDrawing::ScaleAllFigures(double SX, double SY)
{
  TDoubleRect r;
  GetDrawingExtents(r);
  // The point that stays fixed is the corner at the least X and the greatest Y, as
  // GetDrawingExtents stores the largest Y in Bottom.
  ScaleAllFigures(DoublePoint(r.Left, r.Bottom), SX, SY);
  RepaintSurface();
  NotifyUpdate(1);
}

namespace {

/// The union of the bounds that Bounds gives of each figure (WithDimensions:
/// their dimension lines included); all 0 for none.
template <class Range>
void UnionOfBounds(const Range& Figures, bool WithDimensions, double& MaxX, double& MaxY, double& MinX,
                   double& MinY)
{
  bool any = false;
  MaxX = MaxY = MinX = MinY = 0;
  for (TFigure* f : Figures) {
    // Received as largest X, largest Y, smallest X, smallest Y, the order Unite expects. Swapping
    // any of them would compile and give a wrong box.
    double a = 0, b = 0, c = 0, d = 0;
    if (WithDimensions)
      f->GetBoundsWithDimensions(a, b, c, d);
    else
      f->GetBounds(a, b, c, d);
    Unite(any, MaxX, MaxY, MinX, MinY, a, b, c, d);
  }
}

} // namespace

// The box around the figures that are not anchored; all 0 when there are none.
void TVRDrawing::GetDrawingExtents(TDoubleRect& Rect)
{
  std::vector<TFigure*> figures;
  for (auto& f : fFigures)
    if (!f->IsAnchored())
      figures.push_back(f.get());
  UnionOfBounds(figures, false, Rect.Right, Rect.Bottom, Rect.Left, Rect.Top);
}

void TVRDrawing::GetSelectionBounds(TDoubleRect& Rect)
{
  // Reads the selection list as last refreshed and includes dimension lines, whereas
  // GetCollectedBounds collects the selection anew and leaves them out.
  UnionOfBounds(fSelection, true, Rect.Right, Rect.Bottom, Rect.Left, Rect.Top);
}

void TVRDrawing::GetCollectedBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  UnionOfBounds(figures, false, MaxX, MaxY, MinX, MinY);
}

bool TVRDrawing::SnapToFigures(double& X, double& Y)
{
  // Asked from the bottom of the drawing order up, and the first figure that answers wins, even if
  // a later one has a nearer point.
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    // The layer's state counts only if the layer belongs to this drawing; a figure on any other
    // layer is not treated as hidden.
    if (f->Layer && IndexOfLayer(f->Layer) >= 0 && f->Layer->State == lsHidden)
      continue;
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    f->GetBounds(maxX, maxY, minX, minY);
    // A cheap rejection before the points are searched, with a margin of 10 drawing units: a
    // figure from 0 to 100 is asked for X from -10 to 110.
    if (X < minX - 10 || X > maxX + 10 || Y < minY - 10 || Y > maxY + 10)
      continue;
    if (f->SnapToVertex(X, Y, PixelScale()))
      return true;
    // The host's handler is asked per figure, after the figure's own vertices failed and before
    // the next figure gets its turn.
    if (OnSnapToFigure && OnSnapToFigure(this, f, X, Y))
      return true;
  }
  return false;
}
