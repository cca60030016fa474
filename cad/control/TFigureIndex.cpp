// Spatial index of a drawing's figure list (see TFigureIndex.h).

#include "cad/control/TFigureIndex.h"

#include <QString>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRGeometry.h"

namespace {

// A figure spanning more cells than this is kept in a list of its own.
constexpr int64_t MaxCellsPerFigure = 64;

// The largest float not above V, and the smallest not below it (boxes are finite).
float FloatBelow(double V)
{
  constexpr float top = std::numeric_limits<float>::max();
  if (V >= top)
    return top;
  if (V < -top)
    return -std::numeric_limits<float>::infinity();
  float f = static_cast<float>(V);
  if (static_cast<double>(f) > V)
    f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

float FloatAbove(double V) { return -FloatBelow(-V); }

// Puts the answers of a query in drawing order. Their order numbers are
// distinct, from 0 to Last: a large answer (a rectangle over a tenth of a
// large drawing answers thousands) is laid out by the numbers' digits, a few
// passes over it, instead of being compared and swapped; the order is the
// same.
template <class T>
void InDrawingOrder(std::vector<std::pair<int64_t, T>>& Hits, int64_t Last, std::vector<std::pair<int64_t, T>>& Spare)
{
  if (Hits.size() < 1024 || Last < 0) {
    std::sort(Hits.begin(), Hits.end(),
              [](const std::pair<int64_t, T>& a, const std::pair<int64_t, T>& b) { return a.first < b.first; });
    return;
  }
  constexpr int Bits = 11;
  constexpr int64_t Mask = (int64_t(1) << Bits) - 1;
  Spare.resize(Hits.size());
  std::vector<size_t> start(size_t(1) << Bits);
  for (int shift = 0; shift < 63 && (Last >> shift) > 0; shift += Bits) {
    std::fill(start.begin(), start.end(), 0);
    for (const auto& h : Hits)
      ++start[static_cast<size_t>((h.first >> shift) & Mask)];
    size_t at = 0;
    for (size_t& s : start)
      at += std::exchange(s, at);
    for (const auto& h : Hits)
      Spare[start[static_cast<size_t>((h.first >> shift) & Mask)]++] = h;
    Hits.swap(Spare);
  }
}
// Grid side limits.
constexpr int32_t MaxGridSide = 1024;

// The library's classes whose drawing and hit test stay within the padded
// bounds (subclasses may draw anything and are loose).
bool KnownClass(const QString& Name)
{
  static const QString known[] = {
      QStringLiteral("TLine"),      QStringLiteral("TPolyline"), QStringLiteral("TArc"),
      QStringLiteral("TCircle"),    QStringLiteral("TEllipse"),  QStringLiteral("TRectangle"),
      QStringLiteral("TText"),      QStringLiteral("TVertex"),   QStringLiteral("TFigureGrp")};
  return std::find(std::begin(known), std::end(known), Name) != std::end(known);
}

bool Bounded(TFigure* F)
{
  if (!KnownClass(F->ClassName()) || !F->AttachedFigures.empty() || !F->SubFigures.empty() || F->RowStyle > 0)
    return false;
  if (auto* g = dynamic_cast<TFigureGrp*>(F)) {
    if (g->DrawScale != 1.0)
      return false;
    for (int32_t i = 0; i < g->MemberCount(); ++i)
      if (!Bounded(g->GetMember(i)))
        return false;
  }
  return true;
}

} // namespace

TFigureIndex::TFigureIndex(const TFigureVector& List) : fList(List) {}

TFigureIndex::~TFigureIndex() = default;

bool TFigureIndex::PaddedBounds(TFigure* Figure, TDoubleRect& Box)
{
  if (!Bounded(Figure))
    return false;
  double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300;
  Figure->GetBounds(maxX, maxY, minX, minY);
  if (!(minX <= maxX && minY <= maxY) || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
      !std::isfinite(maxY))
    return false;
  const double pad = std::max(maxX - minX, maxY - minY) / 10 + 1;
  Box = TDoubleRect{minX - pad, minY - pad, maxX + pad, maxY + pad};
  return true;
}

bool TFigureIndex::SlotOf(const TFigure* Figure, uint32_t& Slot) const
{
  const uint32_t item = fSlots.find(Figure);
  if (item == 0)
    return false;
  Slot = item - 1;
  return true;
}

uint32_t TFigureIndex::NewEntry(TFigure* Figure)
{
  uint32_t slot = 0;
  if (!fFreeSlots.empty()) {
    slot = fFreeSlots.back();
    fFreeSlots.pop_back();
  } else {
    if (fSlotsMade == fBlocks.size() * BlockSize)
      fBlocks.push_back(std::make_unique<TEntry[]>(BlockSize));
    slot = fSlotsMade++;
  }
  TEntry& e = Entry(slot);
  e = TEntry{};
  e.Figure = Figure;
  fSlots.insert(slot + 1);
  return slot;
}

void TFigureIndex::FreeEntry(uint32_t Slot)
{
  TEntry& e = Entry(Slot);
  fSlots.erase(e.Figure);
  e = TEntry{};
  fFreeSlots.push_back(Slot);
}

void TFigureIndex::Added(TFigure* Figure, bool AtEnd)
{
  ++fListChanges;
  if (fStale)
    return;
  // The order numbers are kept in 32 bits: a run of additions that no
  // query renumbered comes to a refiling long before they run out.
  if (fLastOrder >= std::numeric_limits<int32_t>::max() - 1) {
    fStale = true;
    return;
  }
  Removed(Figure);
  fFarKnown = false;  // the new figure may have a label
  const uint32_t slot = NewEntry(Figure);
  TEntry& e = Entry(slot);
  e.Order = static_cast<int32_t>(++fLastOrder);
  // Numbers given up by removed figures are taken back now and then (the
  // queries keep a mark per number).
  if (!AtEnd || fLastOrder > int64_t(2 * fSlots.size()) + 1024)
    fOrderStale = true;
  e.Dirty = true;
  fDirty.push_back(slot);
}

void TFigureIndex::Removed(const TFigure* Figure)
{
  ++fListChanges;
  if (fStale)
    return;
  uint32_t slot = 0;
  if (!SlotOf(Figure, slot))
    return;
  if (Entry(slot).Far)
    fFarKnown = false;  // fFar would hold a freed entry
  Unfile(slot);
  FreeEntry(slot);
}

void TFigureIndex::Changed(const TFigure* Figure)
{
  if (fStale || fMeasuring)
    return;
  uint32_t slot = 0;
  if (!SlotOf(Figure, slot)) {
    // A member, attached figure or dimension line of a filed figure: its
    // owner is measured again.
    auto owner = fOwnerOf.find(Figure);
    if (owner == fOwnerOf.end())
      return;  // not the list's (a new figure, or one only undo holds)
    if (!SlotOf(owner->second, slot))
      return;
  }
  TEntry& e = Entry(slot);
  ++fChanges;
  if (!e.Dirty) {
    e.Dirty = true;
    fDirty.push_back(slot);
  }
}

void TFigureIndex::NoteOwned(TFigure* Figure)
{
  std::vector<const TFigure*> owned;
  Figure->CollectOwnedFigures(owned);
  for (const TFigure* o : owned)
    fOwnerOf[o] = Figure;
}

void TFigureIndex::Measure(TEntry& E)
{
  fMeasuring = true;
  TDoubleRect box{};
  E.Loose = !PaddedBounds(E.Figure, box);
  fMeasuring = false;
  E.Left = FloatBelow(box.Left);
  E.Top = FloatBelow(box.Top);
  E.Right = FloatAbove(box.Right);
  E.Bottom = FloatAbove(box.Bottom);
  fWidestPen = std::max<int32_t>(fWidestPen, E.Figure->PenWidth);
  NoteOwned(E.Figure);
  if (!E.Loose) {
    if (!fHaveExtent) {
      fExtent = box;
      fHaveExtent = true;
    } else {
      fExtent.Left = std::min(fExtent.Left, box.Left);
      fExtent.Top = std::min(fExtent.Top, box.Top);
      fExtent.Right = std::max(fExtent.Right, box.Right);
      fExtent.Bottom = std::max(fExtent.Bottom, box.Bottom);
    }
  }
}

void TFigureIndex::CellRange(const TDoubleRect& Box, int32_t& X0, int32_t& Y0, int32_t& X1, int32_t& Y1) const
{
  auto column = [&](double X) {
    const double c = std::floor((X - fLeft) / fCellW);
    return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(fColumns - 1)));
  };
  auto row = [&](double Y) {
    const double r = std::floor((Y - fTop) / fCellH);
    return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(fRows - 1)));
  };
  X0 = column(std::min(Box.Left, Box.Right));
  X1 = column(std::max(Box.Left, Box.Right));
  Y0 = row(std::min(Box.Top, Box.Bottom));
  Y1 = row(std::max(Box.Top, Box.Bottom));
}

void TFigureIndex::File(uint32_t Slot)
{
  TEntry& E = Entry(Slot);
  E.Filed = true;
  if (E.Loose) {
    fLoose.push_back(&E);
    return;
  }
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  CellRange(FloatBox(E), x0, y0, x1, y1);
  E.Big = int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > MaxCellsPerFigure;
  if (E.Big) {
    fBig.push_back(&E);
    return;
  }
  const TCellItem item{E.Left, E.Top, E.Right, E.Bottom, Slot, E.Order,
                       static_cast<uint16_t>(x0), static_cast<uint16_t>(y0)};
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      fCells[static_cast<size_t>(y) * static_cast<size_t>(fColumns) + static_cast<size_t>(x)].push_back(item);
}

void TFigureIndex::Unfile(uint32_t Slot)
{
  TEntry& E = Entry(Slot);
  if (!E.Filed)
    return;
  E.Filed = false;
  auto drop = [&](std::vector<TEntry*>& V) {
    auto it = std::find(V.begin(), V.end(), &E);
    if (it != V.end()) {
      *it = V.back();
      V.pop_back();
    }
  };
  if (E.Loose) {
    drop(fLoose);
    return;
  }
  if (E.Big) {
    drop(fBig);
    return;
  }
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  CellRange(FloatBox(E), x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      auto& cell = fCells[static_cast<size_t>(y) * static_cast<size_t>(fColumns) + static_cast<size_t>(x)];
      auto it = std::find_if(cell.begin(), cell.end(), [&](const TCellItem& I) { return I.Slot == Slot; });
      if (it != cell.end()) {
        *it = cell.back();
        cell.pop_back();
      }
    }
}

void TFigureIndex::Rebuild()
{
  fSlots.clear();
  fFreeSlots.clear();
  fSlotsMade = 0;
  // Blocks beyond those the list needs go.
  fBlocks.resize(std::min(fBlocks.size(), (fList.size() + BlockSize - 1) / BlockSize));
  fOwnerOf.clear();
  fDirty.clear();
  fBig.clear();
  fLoose.clear();
  fFar.clear();
  fFarKnown = false;
  fHaveExtent = false;
  fWidestPen = 0;
  fSlots.reserve(fList.size());
  std::vector<uint32_t> order;
  order.reserve(fList.size());
  int64_t n = 0;
  for (const auto& f : fList) {
    const uint32_t slot = NewEntry(f.get());
    TEntry& e = Entry(slot);
    e.Order = static_cast<int32_t>(++n);
    Measure(e);
    order.push_back(slot);
  }
  fLastOrder = n;
  fFiledAtRebuild = static_cast<size_t>(n);
  // About two figures per cell over the extent of the bounded figures, but
  // cells no smaller than the typical figure: a figure filed in many cells
  // is met again in each of them by every query.
  double side = std::clamp(std::sqrt(static_cast<double>(n) / 2), 1.0, static_cast<double>(MaxGridSide));
  if (fHaveExtent) {
    std::vector<double> sizes;
    sizes.reserve(order.size());
    for (const uint32_t slot : order)
      if (const TEntry& e = Entry(slot); !e.Loose)
        sizes.push_back(std::max(double(e.Right) - double(e.Left), double(e.Bottom) - double(e.Top)));
    const double extent = std::max(fExtent.Right - fExtent.Left, fExtent.Bottom - fExtent.Top);
    if (!sizes.empty() && extent > 0) {
      auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
      std::nth_element(sizes.begin(), middle, sizes.end());
      if (*middle > 0)
        side = std::clamp(std::min(side, extent / *middle), 1.0, static_cast<double>(MaxGridSide));
    }
  }
  fColumns = fRows = static_cast<int32_t>(side);
  if (fHaveExtent) {
    fLeft = fExtent.Left;
    fTop = fExtent.Top;
    fCellW = std::max((fExtent.Right - fExtent.Left) / fColumns, 1e-9);
    fCellH = std::max((fExtent.Bottom - fExtent.Top) / fRows, 1e-9);
  } else {
    fLeft = fTop = 0;
    fCellW = fCellH = 1;
  }
  fCells.assign(static_cast<size_t>(fColumns) * static_cast<size_t>(fRows), {});
  for (const uint32_t slot : order)
    File(slot);
  fStale = false;
  fOrderStale = false;
}

bool TFigureIndex::OrderOf(const TFigure* Figure, int64_t& Order)
{
  if (fStale)
    return false;
  if (fOrderStale)
    Renumber();
  uint32_t slot = 0;
  if (!SlotOf(Figure, slot))
    return false;
  Order = Entry(slot).Order;
  return true;
}

bool TFigureIndex::LooseFigures(std::vector<std::pair<int64_t, TFigure*>>& Out)
{
  if (fStale)
    return false;
  Sync();
  for (const TEntry* e : fLoose)
    Out.emplace_back(e->Order, e->Figure);
  return true;
}

bool TFigureIndex::NoLooseFigures()
{
  if (fStale)
    return false;
  Sync();
  return fLoose.empty();
}

void TFigureIndex::Renumber()
{
  int64_t n = 0;
  for (const auto& f : fList) {
    uint32_t slot = 0;
    if (SlotOf(f.get(), slot))
      Entry(slot).Order = static_cast<int32_t>(++n);
  }
  fLastOrder = n;
  fOrderStale = false;
  // The cells carry the order of their entries.
  for (auto& cell : fCells)
    for (TCellItem& i : cell)
      i.Order = Entry(i.Slot).Order;
}

void TFigureIndex::Sync()
{
  if (fStale) {
    Rebuild();
    return;
  }
  // A drawing that grew far beyond the grid it was filed in is filed anew.
  if (fSlots.size() > 8 * std::max<size_t>(64, fFiledAtRebuild)) {
    Rebuild();
    return;
  }
  for (const uint32_t slot : fDirty) {
    TEntry& e = Entry(slot);
    if (!e.Figure || !e.Dirty)
      continue;
    Unfile(slot);
    e.Dirty = false;
    Measure(e);
    File(slot);
  }
  fDirty.clear();
  if (fOrderStale)
    Renumber();
}

int32_t TFigureIndex::WidestPen()
{
  Sync();
  return fWidestPen;
}

namespace {

TDoubleRect Widened(const TDoubleRect& R, double Pad)
{
  return TDoubleRect{std::min(R.Left, R.Right) - Pad, std::min(R.Top, R.Bottom) - Pad,
                     std::max(R.Left, R.Right) + Pad, std::max(R.Top, R.Bottom) + Pad};
}

double Area(const TDoubleRect& R) { return (R.Right - R.Left) * (R.Bottom - R.Top); }

TDoubleRect Around(const TDoubleRect& A, const TDoubleRect& B)
{
  return TDoubleRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                     std::max(A.Bottom, B.Bottom)};
}

// Rectangles that overlap so much that the one around both is no larger
// than the two together are asked as that one: the grip areas of a figure
// lie on top of each other, and each cell is then looked at once.
void MergeOverlapping(std::vector<TDoubleRect>& Boxes)
{
  constexpr size_t MaxMerged = 64;  // beyond that, pairs cost more than they save
  if (Boxes.size() > MaxMerged)
    return;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < Boxes.size() && !merged; ++i)
      for (size_t j = i + 1; j < Boxes.size(); ++j) {
        const TDoubleRect both = Around(Boxes[i], Boxes[j]);
        if (Area(both) <= Area(Boxes[i]) + Area(Boxes[j])) {
          Boxes[i] = both;
          Boxes.erase(Boxes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
  }
}

// Hands each answer of a query (in drawing order) to Add: its place and its entry. The
// entries lie scattered in memory: they are fetched a few ahead.
template <class THits, class F>
void EachHit(const THits& Hits, F&& Add)
{
  for (size_t i = 0; i < Hits.size(); ++i) {
    if (i + 8 < Hits.size())
      __builtin_prefetch(Hits[i + 8].second);
    Add(Hits[i].first, *Hits[i].second);
  }
}

} // namespace

bool TFigureIndex::Query(const TDoubleRect& Rect, double Pad, std::vector<TPlaced>& Out)
{
  Out.clear();
  const TDoubleRect box = Widened(Rect, Pad);
  if (!QueryBoxes(&box, 1, false))
    return false;
  Out.reserve(fHits.size());
  EachHit(fHits, [&Out](int64_t Order, const TEntry& E) { Out.emplace_back(Order, E.Figure); });
  return true;
}

bool TFigureIndex::Query(const TDoubleRect& Rect, double Pad, double InnerPad, std::vector<TPlaced>& Out,
                         std::vector<TPlaced>& Inner)
{
  // A negative inner pad would turn the inner box inside out, and it would
  // no longer lie within the outer one.
  assert(InnerPad >= 0 && InnerPad <= Pad);
  Out.clear();
  Inner.clear();
  const TDoubleRect box = Widened(Rect, Pad);
  if (!QueryBoxes(&box, 1, false))
    return false;
  // Of the answers, those the inner box's own query answers (QueryBoxes):
  // it looks at the entries of the cells it meets and the big ones, a float
  // box deciding where it can, else the exact padded bounds, and answers
  // every loose figure. Its answers are among these: its box lies within.
  const TDoubleRect q = Widened(Rect, InnerPad);
  const bool plain = q.Left <= q.Right && q.Top <= q.Bottom;
  const float sureLeft = FloatAbove(q.Left), sureTop = FloatAbove(q.Top);
  const float sureRight = FloatBelow(q.Right), sureBottom = FloatBelow(q.Bottom);
  const bool meetsExtent =
      q.Right >= fExtent.Left && q.Left <= fExtent.Right && q.Bottom >= fExtent.Top && q.Top <= fExtent.Bottom;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (meetsExtent)
    CellRange(q, x0, y0, x1, y1);
  auto exact = [&](const TEntry& E) {
    TDoubleRect b{};
    fMeasuring = true;
    const bool bounded = PaddedBounds(E.Figure, b);
    fMeasuring = false;
    return !bounded || DoubleRectsIntersect(b, q);
  };
  auto answers = [&](const TEntry& E) {
    if (E.Loose)
      return true;
    if (!E.Big && !meetsExtent)
      return false;
    if (!plain) {
      if (!E.Big) {
        int32_t ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
        CellRange(FloatBox(E), ex0, ey0, ex1, ey1);
        if (ex1 < x0 || ex0 > x1 || ey1 < y0 || ey0 > y1)
          return false;
      }
      return exact(E);
    }
    // A float box meeting the box in order meets the cells the box meets
    // (cells are told by the same rounding of each edge): no cell range is
    // needed to know the box's query looks at it.
    if (!(double(E.Left) <= q.Right && q.Left <= double(E.Right) && double(E.Top) <= q.Bottom &&
          q.Top <= double(E.Bottom)))
      return false;
    if (E.Right > sureLeft && E.Left < sureRight && E.Bottom > sureTop && E.Top < sureBottom)
      return true;
    return exact(E);
  };
  Out.reserve(fHits.size());
  Inner.reserve(fHits.size());
  EachHit(fHits, [&](int64_t Order, const TEntry& E) {
    Out.emplace_back(Order, E.Figure);
    if (answers(E))
      Inner.emplace_back(Order, E.Figure);
  });
  return true;
}

bool TFigureIndex::Query(const std::vector<TDoubleRect>& Rects, double Pad, std::vector<TFigure*>& Out)
{
  Out.clear();
  std::vector<TDoubleRect> boxes;
  boxes.reserve(Rects.size());
  for (const TDoubleRect& r : Rects)
    boxes.push_back(Widened(r, Pad));
  MergeOverlapping(boxes);
  if (!QueryBoxes(boxes.data(), boxes.size(), true))
    return false;
  Out.reserve(fHits.size());
  EachHit(fHits, [&Out](int64_t, const TEntry& E) { Out.push_back(E.Figure); });
  return true;
}

bool TFigureIndex::Query(const TDoubleRect& Rect, double Pad, const TDoubleRect& Inner, std::vector<TFigure*>& Out,
                         std::vector<uint8_t>& Within)
{
  Out.clear();
  Within.clear();
  const TDoubleRect box = Widened(Rect, Pad);
  if (!QueryBoxes(&box, 1, true))
    return false;
  Out.reserve(fHits.size());
  Within.reserve(fHits.size());
  // The float box holds the padded bounds, which hold the figure's own.
  const double l = std::min(Inner.Left, Inner.Right), r = std::max(Inner.Left, Inner.Right);
  const double t = std::min(Inner.Top, Inner.Bottom), b = std::max(Inner.Top, Inner.Bottom);
  EachHit(fHits, [&](int64_t, const TEntry& E) {
    Out.push_back(E.Figure);
    Within.push_back(!E.Loose && double(E.Left) >= l && double(E.Right) <= r && double(E.Top) >= t &&
                     double(E.Bottom) <= b);
  });
  return true;
}

bool TFigureIndex::QueryBoxes(const TDoubleRect* Boxes, size_t Count, bool WithFar)
{
  Sync();
  if (!fHaveExtent)
    return false;
  for (size_t b = 0; b < Count; ++b) {
    const TDoubleRect& q = Boxes[b];
    if (q.Left <= fExtent.Left && q.Top <= fExtent.Top && q.Right >= fExtent.Right && q.Bottom >= fExtent.Bottom)
      return false;
  }
  // A figure met in several cells or boxes is answered once: each order
  // number keeps the mark of the query that last answered it.
  if (fSeen.size() < static_cast<size_t>(fLastOrder) + 1)
    fSeen.resize(static_cast<size_t>(fLastOrder) + 1, 0);
  if (++fSeenMark == 0) {
    std::fill(fSeen.begin(), fSeen.end(), 0);
    fSeenMark = 1;
  }
  // An answer keeps its entry's address and reads the entry (its figure)
  // only once the answers are in drawing order: the entries lie scattered
  // in memory, and a cell item carries the order number itself.
  // The answers of a view run to tens of thousands: their room is kept from
  // query to query rather than allocated anew each time.
  std::vector<std::pair<int64_t, const TEntry*>>& hits = fHits;
  hits.clear();
  // One rectangle looks at each entry once: a filed one in the first of its
  // cells within the rectangle's range (below), a big or loose one in its
  // list, which holds it once. Only several rectangles, or the figures noted
  // as reaching far (filed as well), need the marks.
  const bool once = Count == 1 && !(WithFar && fFarKnown);
  auto answer = [&](int32_t Order, const TEntry& E) {
    if (once) {
      hits.emplace_back(Order, &E);
      return;
    }
    uint8_t& seen = fSeen[static_cast<size_t>(Order)];
    if (seen != fSeenMark) {
      seen = fSeenMark;
      hits.emplace_back(Order, &E);
    }
  };
  // The entry's exact padded bounds, asked again where its float box cannot tell.
  auto take = [&](const TEntry& E, const TDoubleRect& Q) {
    if (!E.Loose) {
      TDoubleRect box{};
      fMeasuring = true;
      const bool bounded = PaddedBounds(E.Figure, box);
      fMeasuring = false;
      if (bounded && !DoubleRectsIntersect(box, Q))
        return;
    }
    answer(E.Order, E);
  };
  for (size_t b = 0; b < Count; ++b) {
    const TDoubleRect& q = Boxes[b];
    // A box in order and with numbers only: the float boxes may answer for the entries.
    const bool plain = q.Left <= q.Right && q.Top <= q.Bottom;
    // A float box reaching beyond these floats holds an entry's box
    // reaching beyond the query's edge (the float box is the smallest
    // around the entry's): a sure hit.
    const float sureLeft = FloatAbove(q.Left), sureTop = FloatAbove(q.Top);
    const float sureRight = FloatBelow(q.Right), sureBottom = FloatBelow(q.Bottom);
    // B: a float box with its order number (a cell's item or an entry).
    // Inner: B is filed in a cell strictly inside the box's cell range, so
    // its float box meets the box (see below).
    auto consider = [&](const auto& B, auto&& EntryOf, bool Inner) {
      if (!plain) {
        take(EntryOf(), q);
        return;
      }
      // The float box holds the entry's: a miss of it is a miss.
      if (!Inner && !(double(B.Left) <= q.Right && q.Left <= double(B.Right) && double(B.Top) <= q.Bottom &&
                      q.Top <= double(B.Bottom)))
        return;
      // A figure answered already is not looked at again.
      if (!once && fSeen[static_cast<size_t>(B.Order)] == fSeenMark)
        return;
      if (B.Right > sureLeft && B.Left < sureRight && B.Bottom > sureTop && B.Top < sureBottom)
        answer(B.Order, EntryOf());
      else
        take(EntryOf(), q);
    };
    if (q.Right >= fExtent.Left && q.Left <= fExtent.Right && q.Bottom >= fExtent.Top && q.Top <= fExtent.Bottom) {
      int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      CellRange(q, x0, y0, x1, y1);
      // A cell's column and row are told by the same monotone function of
      // an edge for the box and for the float boxes filed in it: an entry in
      // a column after x0 has its right edge after q.Left (else its last
      // column would be at most x0), one in a column before x1 its left edge
      // before q.Right, and so for the rows. The float box of an entry in a
      // cell strictly inside the range meets the box without comparing.
      // With one rectangle an entry is looked at only in the first cell of
      // its own range that lies in the rectangle's (its own first column
      // and row, or the rectangle's where the entry's begin before them):
      // in a later column or row of both ranges it was met already.
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
          // Each cell's items lie in room of their own, scattered in memory:
          // the first lines of those of the cell two places on in the row
          // (a cell holds a few) are fetched ahead.
          if (x + 2 <= x1) {
            const std::vector<TCellItem>& ahead =
                fCells[static_cast<size_t>(y) * static_cast<size_t>(fColumns) + static_cast<size_t>(x + 2)];
            FetchBytesAhead(ahead.data(), std::min<size_t>(ahead.size() * sizeof(TCellItem), 512));
          }
          const bool inner = x0 < x && x < x1 && y0 < y && y < y1;
          for (const TCellItem& i :
               fCells[static_cast<size_t>(y) * static_cast<size_t>(fColumns) + static_cast<size_t>(x)]) {
            if (once && ((x > x0 && i.Column < x) || (y > y0 && i.Row < y)))
              continue;
            consider(i, [&]() -> const TEntry& { return Entry(i.Slot); }, inner);
          }
        }
    }
    for (const TEntry* e : fBig)
      consider(*e, [&]() -> const TEntry& { return *e; }, false);
  }
  for (const TEntry* e : fLoose)
    take(*e, TDoubleRect{});
  if (WithFar && fFarKnown)
    for (const TEntry* e : fFar)
      answer(e->Order, *e);
  InDrawingOrder(hits, fLastOrder, fHitsSpare);
  return true;
}

void TFigureIndex::NoteFarReaching(const std::vector<TFigure*>& Figures)
{
  // The entries of the last note (freed ones too: their slots stay in
  // their blocks until a refiling, which empties the note) forget it.
  for (TEntry* e : fFar)
    e->Far = false;
  fFar.clear();
  fFarKnown = false;
  if (fStale)
    return;
  for (const TFigure* f : Figures) {
    uint32_t slot = 0;
    if (!SlotOf(f, slot))
      return;  // not the list's: nothing is known
    TEntry& e = Entry(slot);
    e.Far = true;
    fFar.push_back(&e);
  }
  fFarKnown = true;
}
