#pragma once
// Spatial index of a drawing's figure list: each figure's bounds, kept until
// the figure changes, filed in a uniform grid over the drawing so that paint,
// hit tests and rectangle selection look only at the figures near a place
// instead of walking the whole list.
//
// The index is lazy: the drawing tells it what was added, removed, reordered
// or changed, and the next query brings it up to date (a changed figure's
// bounds are asked again, a changed order is numbered again, a reset files
// every figure anew).
//
// A figure of a class whose drawing or hit test may reach beyond its bounds
// by more than the index's margins (classes the index does not know, figures
// with attached figures, dimension lines or row ends) is "loose": every
// query answers it, so skipping what the index leaves out never changes a
// picture or an answer.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/control/TOpenTable.h"
#include "cad/foundation/VRTypes.h"

class TFigure;

class TFigureIndex {
public:
  using TFigureVector = std::vector<std::unique_ptr<TFigure>>;
  /// A figure with its place in the drawing order (larger is later).
  using TPlaced = std::pair<int64_t, TFigure*>;

  /// The index of the given figure list (the drawing's; it outlives the index).
  explicit TFigureIndex(const TFigureVector& List);
  ~TFigureIndex();
  TFigureIndex(const TFigureIndex&) = delete;
  TFigureIndex& operator=(const TFigureIndex&) = delete;

  /// A figure was put into the list (AtEnd: on top of the drawing order).
  void Added(TFigure* Figure, bool AtEnd);
  /// A figure was taken out of the list.
  void Removed(const TFigure* Figure);
  /// The drawing order changed.
  void Reordered()
  {
    fOrderStale = true;
    ++fListChanges;
  }
  /// The figure (of the list, or owned by one of its figures) may have a new outline.
  void Changed(const TFigure* Figure);
  /// Everything is filed anew at the next query.
  void Reset()
  {
    fStale = true;
    ++fListChanges;
  }
  /// Counts the additions, removals, reorders and resets told so far: a
  /// list of figures in drawing order holds while the count stays.
  uint64_t ListChanges() const { return fListChanges; }
  /// Counts the outline changes told of figures of the list (and of the
  /// figures they own): while the count and ListChanges stay, no figure of
  /// the list was told changed.
  uint64_t Changes() const { return fChanges; }

  /// The figures of the list whose padded bounds meet Rect widened by Pad
  /// (world units) on every side, and every loose figure, in drawing order,
  /// each with its place in the drawing order beside it (the places hold
  /// while ListChanges stays). Answers false without filling Out when Rect
  /// covers every filed figure: the caller's own walk over the list is then
  /// the answer.
  bool Query(const TDoubleRect& Rect, double Pad, std::vector<TPlaced>& Out);
  /// The same for two pads at once (Pad not below InnerPad): Out as
  /// Query(Rect, Pad, Out) answers, and Inner as Query(Rect, InnerPad,
  /// Inner) would (a subsequence of Out, told apart by the same float boxes
  /// and exact bounds). False, with neither filled, when Rect widened by Pad
  /// covers every filed figure.
  bool Query(const TDoubleRect& Rect, double Pad, double InnerPad, std::vector<TPlaced>& Out,
             std::vector<TPlaced>& Inner);
  /// The same for several rectangles: the figures near any of them, each
  /// once, in drawing order, and every figure noted as reaching far (while
  /// that note is known); false when one of them covers every filed figure.
  /// Rectangles that overlap much are asked as one around them (a few more
  /// figures may be answered, none left out).
  bool Query(const std::vector<TDoubleRect>& Rects, double Pad, std::vector<TFigure*>& Out);
  /// The same for one rectangle, with whether each answer's padded bounds
  /// lie inside Inner (Within, beside Out): its own bounds then do too, and
  /// a rectangle selection need not read the figure's points to know it.
  /// Loose figures are never told inside.
  bool Query(const TDoubleRect& Rect, double Pad, const TDoubleRect& Inner, std::vector<TFigure*>& Out,
             std::vector<uint8_t>& Within);
  /// Notes the figures of the list whose guides may reach anywhere (labels,
  /// attached pictures), as seen by a walk over the whole list. The note is
  /// forgotten when a figure is added, a noted one removed or the index is
  /// filed anew (nothing is noted while it is to be filed anew).
  void NoteFarReaching(const std::vector<TFigure*>& Figures);
  /// True while the note of figures reaching far holds.
  bool FarReachingKnown() const { return fFarKnown; }
  /// The figure's place in the drawing order (larger is later); false when
  /// the figure is not in the list or the order is not known until the next
  /// query files every figure anew.
  bool OrderOf(const TFigure* Figure, int64_t& Order);
  /// Adds every loose figure of the list with its place in the drawing
  /// order; false when the index is to be filed anew (nothing added).
  bool LooseFigures(std::vector<std::pair<int64_t, TFigure*>>& Out);
  /// True when the index stands and holds no loose figure.
  bool NoLooseFigures();
  /// The widest pen among the filed figures (pixels), for the callers' pixel margins.
  int32_t WidestPen();

  /// The bounds an index files a figure under: its own, widened by a tenth
  /// of their larger side and one world unit (circle bands, vertex reach,
  /// glyph overhang); false for a loose figure.
  static bool PaddedBounds(TFigure* Figure, TDoubleRect& Box);

private:
  /// What the index knows of one figure of the list. Entries live in blocks
  /// of fixed size, reached by their slot number, so that their addresses
  /// hold while the index lives; a slot freed by a removal is taken again.
  struct TEntry {
    TFigure* Figure = nullptr;  // nullptr: a free slot
    /// The padded bounds rounded outwards to floats; the exact ones are
    /// asked of the figure again where these cannot tell a hit from a miss.
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Order = 0;
    bool Loose : 1 = false;  // answered by every query
    bool Big : 1 = false;    // in the big list instead of the grid
    bool Dirty : 1 = false;
    bool Filed : 1 = false;
    bool Far : 1 = false;  // in fFar
  };
  static constexpr uint32_t BlockBits = 8;
  static constexpr uint32_t BlockSize = 1u << BlockBits;

  /// An entry as a cell holds it: its float box, its slot and its place in
  /// the drawing order, so that a query answers from the cells alone (the
  /// entries lie scattered in memory) and reads an entry only to name the
  /// figure of an answer, or where the float box cannot tell a hit from a
  /// miss. Column and Row are the first of the cells the entry is filed in:
  /// a query of one rectangle looks at the entry only in the first of its
  /// cells within the rectangle's range, and needs no mark to answer it once.
  struct TCellItem {
    float Left, Top, Right, Bottom;
    uint32_t Slot;
    int32_t Order;
    uint16_t Column, Row;
  };

  /// The figure of a slot number plus one (the items of fSlots).
  struct TSlotKey {
    const TFigureIndex* Index;
    const void* operator()(uint32_t Item) const { return Index->Entry(Item - 1).Figure; }
  };

  static TDoubleRect FloatBox(const TEntry& E) { return TDoubleRect{E.Left, E.Top, E.Right, E.Bottom}; }
  TEntry& Entry(uint32_t Slot) { return fBlocks[Slot >> BlockBits][Slot & (BlockSize - 1)]; }
  const TEntry& Entry(uint32_t Slot) const { return fBlocks[Slot >> BlockBits][Slot & (BlockSize - 1)]; }
  /// The slot of a figure of the list; false when it has none.
  bool SlotOf(const TFigure* Figure, uint32_t& Slot) const;
  /// A fresh entry for Figure, filed under it in fSlots.
  uint32_t NewEntry(TFigure* Figure);
  void FreeEntry(uint32_t Slot);
  /// The answers for Boxes (Count of them) in fHits, in drawing order; false
  /// when one of them covers every filed figure.
  bool QueryBoxes(const TDoubleRect* Boxes, size_t Count, bool WithFar);
  void Sync();
  void Rebuild();
  void Renumber();
  void File(uint32_t Slot);
  void Unfile(uint32_t Slot);
  void Measure(TEntry& E);
  void CellRange(const TDoubleRect& Box, int32_t& X0, int32_t& Y0, int32_t& X1, int32_t& Y1) const;
  void NoteOwned(TFigure* Figure);

  const TFigureVector& fList;
  std::vector<std::unique_ptr<TEntry[]>> fBlocks;
  uint32_t fSlotsMade = 0;  // slots handed out (taken or freed) so far
  std::vector<uint32_t> fFreeSlots;
  /// The slot (plus one) of each filed figure, found by the figure.
  TOpenTable<uint32_t, TSlotKey> fSlots{TSlotKey{this}};
  /// Figures owned by figures of the list (members, attached figures,
  /// dimension lines) and the list figure they belong to.
  std::unordered_map<const TFigure*, const TFigure*> fOwnerOf;
  /// Slots to measure again (an entry may be gone, or its slot taken again, by then).
  std::vector<uint32_t> fDirty;
  std::vector<std::vector<TCellItem>> fCells;
  std::vector<TEntry*> fBig;
  std::vector<TEntry*> fLoose;
  /// The figures noted as reaching far (valid while fFarKnown).
  std::vector<TEntry*> fFar;
  bool fFarKnown = false;
  int32_t fColumns = 0, fRows = 0;
  double fLeft = 0, fTop = 0, fCellW = 1, fCellH = 1;
  TDoubleRect fExtent{};
  bool fHaveExtent = false;
  int64_t fLastOrder = 0;
  /// Per order number: the query that last answered it (fSeenMark). A
  /// byte each, so that the marks of a large drawing stay in the cache; they
  /// are cleared when the mark comes round again.
  std::vector<uint8_t> fSeen;
  uint8_t fSeenMark = 0;
  /// A query's answers with their order numbers, and the room their order
  /// is laid out in (kept for the next query).
  std::vector<std::pair<int64_t, const TEntry*>> fHits, fHitsSpare;
  size_t fFiledAtRebuild = 0;  // figures filed by the last rebuild
  int32_t fWidestPen = 0;
  bool fStale = true;
  bool fOrderStale = false;
  bool fMeasuring = false;
  uint64_t fListChanges = 0;
  uint64_t fChanges = 0;
};
