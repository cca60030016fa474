#pragma once
// Lookups the network keeps beside its lists so that "where is this item"
// and "which segments meet at this knot" cost a hash probe instead of a
// walk over every segment or part.
//
// Position hints: each item's last known index in its list. A hint is
// checked against the list before it is trusted; a stale or missing hint
// rebuilds the hints of that list once, so any change of a list (insert,
// erase, reorder) costs one rebuild on the next lookup.
//
// Knot index: while a recalculation runs (TScope), the segments at each
// knot in list order, made on the first knot question and dropped when a
// segment is added or deleted or the outermost scope ends. Outside a scope
// the knot questions scan the list as before.
//
// Plans of a segment: the storey plans whose band each segment meets, kept
// like the knot index (the project's plans are listed once per scope).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/TClassCast.h"
#include "model/devices/TPipePart.h"
#include "model/network/TKnotTable.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"

class TPlanWalls;

/// Starts loading the first line after a part's own members: where a valve,
/// a meter and an appliance keep what the pass reads of them (kinds, load,
/// unit counts, marks, output knot, power).
inline void FetchPartClassLine(const TPipePart* P)
{
  FetchAhead(reinterpret_cast<const char*>(P) + sizeof(TPipePart));
}

struct TPipe::TLookups {
  template <class T>
  struct THints {
    int32_t IndexIn(const std::vector<std::unique_ptr<T>>& List, const T* Item)
    {
      if (!Item)
        return -1;
      if (const int32_t i = Probe(List, Item); i >= 0)
        return i;
      size_t size = 16;
      while (size < 2 * List.size())
        size *= 2;
      fSlots.assign(size, {nullptr, -1});
      const size_t mask = size - 1;
      for (size_t i = 0; i < List.size(); ++i) {
        const T* item = List[i].get();
        if (!item)
          continue;
        size_t s = Home(item, mask);
        while (fSlots[s].first && fSlots[s].first != item)
          s = (s + 1) & mask;
        if (!fSlots[s].first)
          fSlots[s] = {item, static_cast<int32_t>(i)};
      }
      return Probe(List, Item);
    }

    /// Item's index by its hint when the hint holds, else -1 (nothing is
    /// rebuilt).
    int32_t Probe(const std::vector<std::unique_ptr<T>>& List, const T* Item) const
    {
      if (fSlots.empty())
        return -1;
      const size_t mask = fSlots.size() - 1;
      for (size_t s = Home(Item, mask);; s = (s + 1) & mask) {
        const auto& [item, at] = fSlots[s];
        if (item == Item) {
          const auto i = static_cast<size_t>(at);
          return i < List.size() && List[i].get() == Item ? at : -1;
        }
        if (!item)
          return -1;
      }
    }

    /// Starts loading Item's home slot (a walk asks for it some items ahead).
    void FetchAhead(const T* Item) const
    {
      if (!fSlots.empty())
        ::FetchAhead(&fSlots[Home(Item, fSlots.size() - 1)]);
    }

  private:
    static size_t Home(const T* Item, size_t Mask) { return AddressHome(Item, Mask); }
    /// Item and its index, open-addressed on the item's address in a table
    /// of a power of two slots, at least twice the list (a null item is an
    /// empty slot).
    std::vector<std::pair<const T*, int32_t>> fSlots;
  };

  THints<TPipeKnot> KnotHints;
  THints<TPipePath> PathHints;
  THints<TPipePart> PartHints;

  /// Nesting depth of recalculation scopes; the knot index lives while it is above 0.
  int32_t ScopeDepth = 0;
  /// The numbers of the knot index: each knot carries its own
  /// (TPipeKnot::IndexNo), trusted only when the index's list of knots has
  /// that knot at that number (no hash probe per question).
  class TKnotNumbers {
  public:
    void Clear() { fKnots.clear(); }
    /// K's number (K not null); Made when K had none, the next number then.
    uint32_t Of(TPipeKnot* K, bool& Made)
    {
      const uint32_t n = K->IndexNo;
      Made = n >= fKnots.size() || fKnots[n] != K;
      if (!Made)
        return n;
      K->IndexNo = static_cast<uint32_t>(fKnots.size());
      fKnots.push_back(K);
      return K->IndexNo;
    }
    /// K's number; nullptr when K (or no knot) has none.
    const uint32_t* Find(const TPipeKnot* K) const
    {
      return K && K->IndexNo < fKnots.size() && fKnots[K->IndexNo] == K ? &K->IndexNo : nullptr;
    }
    /// The knot of number N (N below the count numbered).
    TPipeKnot* KnotOf(uint32_t N) const { return fKnots[N]; }

  private:
    std::vector<TPipeKnot*> fKnots;
  };

  /// The knot index in flat arrays, its buffers kept from one index to the
  /// next: knot number k's segments are KnotPaths[KnotStart[k], KnotStart[k + 1]),
  /// the numbers found through the knots (KnotNumbers). Beside each entry
  /// KnotOthers holds the number of the segment's other knot as seen from
  /// knot k (GetOtherKnot; kNoKnot for none) and kFromKnot1 when k is the
  /// segment's Knot1: a walk from knot to knot reads these instead of the
  /// segments and knots.
  static constexpr uint32_t kNoKnot = 0x7fffffffu;
  static constexpr uint32_t kFromKnot1 = 0x80000000u;
  bool KnotIndexBuilt = false;
  TKnotNumbers KnotNumbers;
  std::vector<uint32_t> KnotStart;
  std::vector<TPipePath*> KnotPaths;
  std::vector<uint32_t> KnotOthers;
  /// Beside each entry the segment's list position.
  std::vector<uint32_t> KnotPathsAt;
  /// While the index is counted: each segment's two ends' knot numbers by
  /// list position (UINT32_MAX for no knot, kSameKnot for a second end on
  /// the first one's knot) and how many knots are numbered.
  static constexpr uint32_t kSameKnot = UINT32_MAX - 1;
  std::vector<uint32_t> KnotOfEnd;
  uint32_t KnotsCounted = 0;
  /// The marks on a knot's first line each calculation pass clears (the
  /// visits too with Visits).
  static void ClearKnotPassMarks(TPipeKnot& K, bool Visits)
  {
    if (Visits)
      K.Visited = K.Looped = false;
    K.IsoHeight = 0;
    K.PassByte = 0;
    K.MeterRef = nullptr;
    K.MeterTurn = false;
  }
  /// K's number, K counted once more at it (UINT32_MAX for no knot); with
  /// ClearMet a knot numbered here has its pass marks cleared (on the line
  /// its number is written to).
  uint32_t CountKnot(TPipeKnot* K, bool ClearMet = false)
  {
    if (!K)
      return UINT32_MAX;
    bool made;
    const uint32_t n = KnotNumbers.Of(K, made);
    if (made) {
      KnotStart[n] = 0;
      KnotsCounted = n + 1;
      if (ClearMet)
        ClearKnotPassMarks(*K, true);
    }
    ++KnotStart[n];
    return n;
  }

  /// A walk stamp no segment carries yet (segments carrying the stamp of a
  /// walk are visited by it).
  static uint32_t NewWalkStamp(TPipe& Net)
  {
    if (++Net.fWalkStamp == 0) { // the stamp wrapped: no segment may look visited
      for (auto& p : Net.Paths)
        p->WalkStamp = 0;
      Net.fWalkStamp = 1;
    }
    return Net.fWalkStamp;
  }

  /// The pass running is the first of RunCalculation (a second follows
  /// when it reports a consumption valve).
  bool FirstOfTwoPasses = false;
  /// Noted by the calculation pass as it clears the segments' marks (the
  /// anode marks among them): some segment is buried.
  bool SomeBuried = false;

  /// UpdateLineLabels' buffers, kept between calls and filled afresh by
  /// each: whether each list position heads a line, the label bound there,
  /// the line labels in list order.
  std::vector<uint8_t> LabelHeads;
  std::vector<TPipePart*> LabelsBound;
  std::vector<TPipePart*> LabelParts;
  /// LabelParts were noted by the calculation pass as it asked each part's
  /// class (only the meters' move reorders the parts after that, keeping
  /// the others' order); UpdateLineLabels takes them and lowers it.
  bool LabelPartsNoted = false;
  /// Each of LabelParts' segment, noted with it (read on the part's first
  /// line with its class; no label moves to another segment in a pass).
  std::vector<TPipePath*> LabelPaths;
  /// Each segment's LineLabel by list position, noted by the exposed marks'
  /// sweep (it writes the line that holds the link) just before the labels;
  /// UpdateLineLabels takes them and lowers LabelLinksNoted.
  std::vector<TPipePart*> LabelLinks;
  bool LabelLinksNoted = false;
  /// Whether P's class is THatLabel (no class derives from it).
  static bool IsLineLabel(const TPipePart& P);

  /// The stack buffer of SubtreeOf, kept between walks.
  std::vector<TPipePath*> WalkStack;

  /// The storey plans of every segment by list position, made at the first
  /// question of a scope: segment i's are SegmentPlans[PlanStart[i], PlanStart[i + 1]).
  bool PlansListed = false;
  std::vector<uint32_t> PlanStart;
  std::vector<TNet*> SegmentPlans;
  std::vector<TNet*> PlansScratch;
  /// The plans' wall grids of the pass steps that ask about walls, made on
  /// first use inside a scope and dropped with the knot index (TPipeWalls.cpp).
  std::shared_ptr<TPlanWalls> WallGrids;

  bool InScope() const { return ScopeDepth > 0; }

  /// The segments with Knot as an end, in list order, into At; false
  /// outside a scope (the caller scans the list then).
  bool PathsAtKnot(const TPipe& Net, const TPipeKnot* Knot, std::span<TPipePath* const>& At)
  {
    if (ScopeDepth <= 0)
      return false;
    if (!KnotIndexBuilt)
      BuildKnotIndex(Net);
    At = {};
    if (!Knot)
      return true;
    if (const uint32_t* k = KnotNumbers.Find(Knot))
      At = {KnotPaths.data() + KnotStart[*k], KnotPaths.data() + KnotStart[*k + 1]};
    return true;
  }
  /// Fills the knot index from the segments (TPipe.cpp).
  void BuildKnotIndex(const TPipe& Net);
  /// BuildKnotIndex in steps, for a sweep over the list that reads the
  /// segments' knots for its own ends: BeginKnotIndex, CountKnotEnds of
  /// every segment in list order (its knots' first lines asked for ahead
  /// with FetchKnotsAhead), EndKnotIndex.
  void BeginKnotIndex(size_t Paths);
  void CountKnotEnds(size_t I, const TPipePath& P, bool ClearMet = false)
  {
    KnotOfEnd[2 * I] = CountKnot(P.Knot1, ClearMet);
    // A segment joining a knot to itself is listed there once.
    KnotOfEnd[2 * I + 1] = P.Knot2 != P.Knot1 ? CountKnot(P.Knot2, ClearMet) : kSameKnot;
  }
  static void FetchKnotsAhead(const TPipePath& P)
  {
    FetchAhead(P.Knot1);
    FetchAhead(P.Knot2);
  }
  void EndKnotIndex(const TPipe& Net);

  /// The plans whose storey band S meets, in the project's order. Inside a
  /// scope the answer is kept until the knot index goes; outside it holds
  /// until the next call.
  std::span<TNet* const> PlansOf(const TPipe& Net, const TPipePath* S)
  {
    if (ScopeDepth > 0 && S)
      if (const int32_t i = PathHints.IndexIn(Net.Paths, S); i >= 0)
        return PlansAt(Net, static_cast<size_t>(i));
    PlansScratch.clear();
    if (Net.Project && S && S->Knot1 && S->Knot2)
      for (IPlan* p : Net.Project->ProjectPlans())
        if (auto* plan = ClassCast<TNet>(p); plan && Net.PathMeetsPlanBand(S, plan))
          PlansScratch.push_back(plan);
    return PlansScratch;
  }

  /// PlansOf the segment at Index of the list.
  std::span<TNet* const> PlansAt(const TPipe& Net, size_t Index)
  {
    if (ScopeDepth <= 0)
      return PlansOf(Net, Net.Paths[Index].get());
    if (!PlansListed || PlanStart.size() != Net.Paths.size() + 1)
      ListPlans(Net);
    return {SegmentPlans.data() + PlanStart[Index], SegmentPlans.data() + PlanStart[Index + 1]};
  }
  /// Fills the storey plans of every segment, each plan's band worked out
  /// once (TPipeFloors.cpp).
  void ListPlans(const TPipe& Net);
  /// What ListPlans reads of each segment by list position (both knots'
  /// heights, whether it has both knots and is buried and shown on the
  /// service box's storey), noted by the calculation pass's walk over every
  /// segment just before the step that asks first (HeightsListed only then:
  /// the knots do not move while the pass runs).
  struct TListHeights {
    double Z1 = 0, Z2 = 0;
    bool Knots = false;
    bool BoxStorey = false;
  };
  std::vector<TListHeights> ListHeights;
  bool HeightsListed = false;

  void DropKnotIndex()
  {
    KnotIndexBuilt = WalkIndexKept = PartIndexKept = false;
    PlansListed = PassMetersNoted = KidsNoted = WalkOrderNoted = false;
    WallGrids.reset();
  }

  // Buffers of the numbering, the ways and the pass's walks, kept between runs.

  /// An open branch of the numbering walk: its incoming segment, its
  /// segments NumberPending[Begin, End) (Next the next to walk) and what
  /// each of them inherits (meter feed, pressure).
  struct TNumberBranch {
    TPipePath* In;
    size_t Begin, Next, End;
    bool F;
    int32_t P;
    /// In's list position (kNoKnot for no segment) and its place in the
    /// walks' order (-1 for none), while the walk notes the continuations
    /// (NotedKids) and its order (WalkOrder).
    uint32_t InAt;
    int32_t InW;
  };
  /// A segment the numbering walk has still to walk, with its entry of
  /// KnotOthers at the knot it leaves and its list position.
  struct TNumberPending {
    TPipePath* S;
    uint32_t Other;
    uint32_t At;
  };
  /// The numbering walk's buffers, kept between walks, and whether it has
  /// visited each knot of the knot index (by number; the knots' Visited
  /// follow, written with their other marks).
  std::vector<TNumberBranch> NumberOpen;
  std::vector<TNumberPending> NumberPending;
  std::vector<uint8_t> KnotVisits;
  /// Raised by the calculation pass when it has just cleared every knot's
  /// Visited and Looped; the numbering that follows clears them only
  /// without it, and lowers it.
  bool KnotVisitsCleared = false;
  /// The tree-order display numbers' values by tree position, the
  /// positions grouped by key and the walk's stack (TPipeDisplay.cpp).
  struct TSequenceBuffers {
    std::vector<int32_t> Key, Sequence;
    std::vector<uint8_t> Flags;
    std::vector<uint32_t> KeyEnd, ByKey, Stack, Kids;
    /// The display numbers NumberDisplayLines left to NumberSequences, by
    /// line number (DisplayLeft), and each position's by tree position.
    std::vector<int32_t> DisplayOfLine, Display;
    bool DisplayLeft = false;
  };
  TSequenceBuffers Sequences;
  /// NumberSequences over the kept tree order and flat values by position;
  /// false (nothing written) when the order or the numbers do not allow it.
  /// With display numbers left by line it writes every segment's numbers.
  bool SequencesInTreeOrder(TPipe& Net, TPipePath* Root, bool SideBuildingLines);
  /// Writes the display numbers left by line to every segment (a sequence
  /// number of 0 with each), when some were left.
  void WriteLeftDisplayNumbers(TPipe& Net);

  static constexpr uint32_t kOutAsked = UINT32_MAX;
  /// The parts at one knot the numbering asks for, each the first in list
  /// order; RegulatorXOut is keyed by its output knot.
  struct TKnotParts {
    TPipePart* Vane = nullptr;
    TPipePart* Counter = nullptr;
    TPipePart* Regulator = nullptr;
    TPipePart* RegulatorX = nullptr;
    TPipePart* RegulatorXOut = nullptr;
    TPipePart* EndDevice = nullptr;
    TPipePart* EndFitting = nullptr;
    /// EndDevice is a meter.
    bool EndDeviceMeter = false;
    /// EndFitting is a valve of kind 0 (one that may carry its own load).
    bool EndFittingMainValve = false;
    /// Vane is a consumption valve (kind 1).
    bool VaneConsumption = false;
    /// Counter is a meter (a TCounter or derived), and the knot number of
    /// its output knot: kNoKnot for none, kOutAsked for a knot the index
    /// does not number (the walk asks the meter then). The walk takes the
    /// meter's outlet from here without reading the meter.
    bool CounterMeter = false;
    uint32_t CounterOut = kOutAsked;
  };
  /// The numbering's table of the parts at each knot, kept between
  /// numberings.
  TKnotTable<TKnotParts> KnotParts;
  /// The same for the knots the knot index numbers, only those with a part
  /// entered (KnotPartsEntered, in the order first entered) and by knot
  /// number 1 + the place of its entry there, 0 for none (KnotPartsSlot):
  /// the walk reads a small slot per knot and an entry only where parts are.
  std::vector<TKnotParts> KnotPartsEntered;
  std::vector<uint32_t> KnotPartsSlot;
  /// The walk index between the calculation passes: the first pass's tables
  /// stand for the second (PartsStand) when they were made over the same
  /// knot index and parts count and no part they keep was first only
  /// before a meter: moving the meters to the end changes none of them.
  bool WalkIndexKept = false;
  size_t WalkIndexParts = 0;
  /// The second pass (PartsStand) finds the first pass's walk index standing.
  bool WalkIndexStands(const TPipe& Net) const
  {
    return PartsStand && WalkIndexKept && KnotIndexBuilt && WalkIndexParts == Net.Parts.size() &&
           KnotPartsSlot.size() + 1 == KnotStart.size();
  }

  /// The numbering of the first of two calculation passes, for the second
  /// (TPipeNumbering.cpp): what it read that a later step of the pass may
  /// write, per list position (the segment and its size index as the
  /// numbering found it), whether the walk gave some segment a pressure
  /// other than the one it had (NumberingGavePressure), for each segment
  /// whose end fitting it left a valve of kind 0 whether that carried its
  /// own load (2 it did, 1 not: NumberingOwnLoads, noted by the walk as it
  /// gives the end fittings, in walk order), where it started and the
  /// counters it left.
  /// NumberingKept: the first pass ended with that numbering's lines, order,
  /// ends and ways in place (no renumbering, no pruning).
  struct TNumberingRead {
    const TPipePath* S = nullptr;
    uint8_t Size = 0;
  };
  std::vector<TNumberingRead> NumberingReads;
  bool NumberingGavePressure = false;
  /// A segment's size index was changed since NumberingReads recorded it:
  /// in a pass only the copper lines' clamp (GetLineSizeText) changes one,
  /// and it notes it here, so the second pass compares no segment's size.
  bool NumberingSizeChanged = false;
  std::vector<std::pair<const TPipePath*, uint8_t>> NumberingOwnLoads;
  std::vector<const TPipeKnot*> NumberingStarts;
  const TPipeKnot* NumberingRoot = nullptr;
  bool NumberingLiveLine = false;
  int32_t NumberedLines = 0;
  int32_t NumberedSequences = 0;
  TPipePath* NumberedVanePath = nullptr;
  bool NumberingKept = false;
  /// Readies a numbering: the segments' end parts and Downstream are left
  /// to the numbering's walks to clear (NumberingClears); in the first of
  /// two passes a sweep records the segments the numbering will read
  /// (RecordNumbering completes the record after it) and, where
  /// CountsKnotsForNumbering, counts the knot index. With ClearKnots the
  /// knots it numbers have their pass marks cleared; true when that reached
  /// every knot of the network.
  bool ClearForNumbering(TPipe& Net, bool LiveLine, bool ClearKnots = false);
  /// Raised by ClearForNumbering for the numbering that follows it
  /// (NumberNetwork, which lowers it): its walks clear each segment's end
  /// parts and Downstream as they first reach it, and the segments no walk
  /// reached are cleared after them. So each segment's lines are written
  /// once, by the walk, instead of by a sweep of their own before it.
  bool NumberingClears = false;
  /// What ClearForNumbering left to the numbering, of one segment.
  static void ClearNumberingLinks(TPipePath& P)
  {
    P.EndDevice = P.EndFitting = nullptr;
    P.Downstream.clear();
  }
  /// Whether ClearForNumbering counts the knot index as it clears.
  bool CountsKnotsForNumbering() const { return FirstOfTwoPasses && InScope() && !KnotIndexBuilt; }
  void RecordNumbering(const TPipe& Net);
  /// The second pass: every input of the first pass's numbering is what it
  /// was then, so numbering again would make exactly what it left.
  bool NumberingStands(const TPipe& Net, bool LiveLine) const;

  /// Ways let go of by a numbering, the pruning or the split, and the
  /// emptied entries of the open ways, kept (with their lines' room) for the
  /// ways made next (TPipeNumbering.cpp).
  std::vector<std::unique_ptr<THatWay>> SpareWays;
  /// How far ahead the walks over ways (and TakeWay over the spares) start
  /// loading the way they will reach: each way lies apart from the others,
  /// and a walk's work per way is short. The walks over the listed ways ask
  /// for a way's lines kWayLinesAhead places ahead, once the way is in.
  static constexpr size_t kWayFetchAhead = 24;
  static constexpr size_t kWayLinesAhead = 8;
  /// A way of Net as a new THatWay(&Net) would be, a spare one when there is one.
  std::unique_ptr<THatWay> TakeWay(TPipe& Net);
  void GiveBack(std::unique_ptr<THatWay> Way)
  {
    if (Way)
      SpareWays.push_back(std::move(Way));
  }
  /// The ways the numbering has opened and not yet closed, owned here in
  /// the order opened, each at its OpenSlot (TPipeNumbering.cpp); a closed
  /// way leaves its slot empty. ClearWays gives the open ones back and
  /// empties the list.
  struct TOpenWays {
    std::vector<std::unique_ptr<THatWay>> Owned;

    void Open(std::unique_ptr<THatWay> Way);
    /// The open way W, nullptr when W is not open.
    std::unique_ptr<THatWay> Close(THatWay* W);
    /// Gives every open way back to Lookups, in the order opened.
    void Clear(TLookups& Lookups);
  };
  TOpenWays OpenWays;
  /// The pruning's byte per line number up to MaxLineNo: the line exists
  /// (1) or not (0); empty when no way of the network has lines.
  std::vector<int8_t> LinesExisting;
  /// The split's order of its ways for their count (WayOrder.size()), and
  /// the buffer it moves them through.
  std::vector<int32_t> WayOrder;
  std::vector<std::unique_ptr<THatWay>> SortedWays;
  /// The split's byte per line number (in-unit, side-building valve).
  std::vector<uint8_t> LineFacts;
  /// Whether each line's head is in-unit, by line number up to MaxLineNo:
  /// bit 0 a segment heading the line was met, bit 1 the first one in list
  /// order (the line index's head) has the category 1. Noted by the exposed
  /// marks' sweep, which reads each segment's line and head mark and writes
  /// the line its category lies on, just before the split; SplitWays takes
  /// them and lowers HeadCategoriesNoted.
  std::vector<uint8_t> HeadCategories;
  bool HeadCategoriesNoted = false;
  /// What the last split read and made (TPipeNumbering.cpp): the line
  /// facts, each listed way's kind before and after, its line count, all
  /// their lines in turn, and each kept new way in the order made: the
  /// listed way it is half of, which half and where it begins, its
  /// side-building mark and its parent's place among the ways before their
  /// ordering (-1: none). A split over the same ways and facts makes these
  /// again without the prefix tests. Valid only when every way was the
  /// network's own, without a parent, and every line had its facts.
  struct TSplitKept {
    struct TListed {
      uint32_t Size;
      uint8_t KindIn, KindOut;
    };
    struct TMade {
      int32_t From, Parent;
      uint32_t At;
      bool Unit, Side;
    };
    bool Valid = false;
    std::vector<uint8_t> Facts;
    std::vector<int32_t> Lines;
    std::vector<TListed> Listed;
    std::vector<TMade> Made;
    /// The ways of Net and Facts are what the last split read.
    bool Repeats(const TPipe& Net, const std::vector<uint8_t>& Facts) const;
    /// The kinds and kept new ways the last split made, on Net's ways.
    void Remake(TPipe& Net, TLookups& Lookups) const;
  };
  TSplitKept SplitKept;

  /// The part index of a calculation (TPipe::BeginPartIndex): per knot the
  /// last consumption valve, the first valve and the first meter with the
  /// knot as its output, in one open table kept between indexes (each index
  /// empties only the slots it took); the parts of no knot apart.
  struct TKnotValves {
    TPipePart* Consumption = nullptr;
    TPipePart* Vane = nullptr;
    TPipePart* CounterOut = nullptr;
  };
  TKnotTable<TKnotValves> Valves;
  /// The part index stands for the second calculation pass (PartsStand)
  /// like the walk index: made in the first over PartIndexParts parts, no
  /// two meters sharing an output knot (meters are no valves, so their
  /// move to the end changes nothing else in it).
  bool PartIndexKept = false;
  size_t PartIndexParts = 0;
  /// The parts the part index enters (a valve kind, or an output knot), in
  /// list order, with what it asks of them, read in one walk over the parts.
  struct TIndexedPart {
    TPipePart* P;
    TPipeKnot* Knot;
    TPipeKnot* Out;
    int32_t Kind;
    bool Meter;
  };
  std::vector<TIndexedPart> IndexedParts;
  /// The side-building valves (valve kind 4) with their knots, in list
  /// order, as the part index in force read them (a kept index keeps them:
  /// the meters' move keeps the valves' order).
  std::vector<std::pair<const TPipeKnot*, TPipePart*>> SideVanes;

  /// A value per class, found through a table open-addressed on the
  /// class's type_info address (a class is mostly found at its first slot,
  /// whatever classes came before it); classes beyond the table's room are
  /// searched in turn. A reference it gives holds until the next Add.
  template <class TValue>
  class TClassTable {
  public:
    const TValue* Find(const std::type_info* C) const
    {
      const size_t home = Home(C);
      if (fSlots[home].first == C)
        return &fValues[fSlots[home].second];
      return FindFurther(C, home);
    }
    /// Enters C (not entered yet) with Value.
    const TValue& Add(const std::type_info* C, const TValue& Value)
    {
      const auto index = static_cast<uint32_t>(fValues.size());
      fValues.push_back(Value);
      if (index < kSlots) {
        size_t s = Home(C);
        while (fSlots[s].first)
          s = (s + 1) % kSlots;
        fSlots[s] = {C, index};
      } else {
        fMore.push_back(C);
      }
      return fValues.back();
    }

  private:
    static constexpr size_t kSlots = 128;
    static size_t Home(const std::type_info* C) { return AddressHome(C, kSlots - 1); }
    [[gnu::noinline]] const TValue* FindFurther(const std::type_info* C, size_t Home) const
    {
      for (size_t probes = 0, s = Home; probes < kSlots; ++probes, s = (s + 1) % kSlots) {
        if (fSlots[s].first == C)
          return &fValues[fSlots[s].second];
        if (!fSlots[s].first)
          return nullptr;
      }
      for (size_t i = kSlots; i < fValues.size(); ++i)
        if (fMore[i - kSlots] == C)
          return &fValues[i];
      return nullptr;
    }
    /// The first kSlots classes, each with its value's index.
    std::array<std::pair<const std::type_info*, uint32_t>, kSlots> fSlots{};
    /// The classes after them, value kSlots + i for the i-th.
    std::vector<const std::type_info*> fMore;
    std::vector<TValue> fValues;
  };

  /// Whether a part is a meter (by its class name), asked once per class.
  /// Inline where parts are complete (a template for that alone).
  class TMeterClasses {
  public:
    template <class TPart>
    bool operator()(const TPart& P)
    {
      const std::type_info* c = &typeid(P);
      if (const uint8_t* meter = fClasses.Find(c))
        return *meter != 0;
      return Enter(P);
    }

  private:
    template <class TPart>
    [[gnu::noinline]] bool Enter(const TPart& P)
    {
      return fClasses.Add(&typeid(P), P.ClassName() == QLatin1String("TCounter") ? 1 : 0) != 0;
    }
    TClassTable<uint8_t> fClasses; // not bool: a vector of bool keeps no references
  };

  /// What the numbering's walk index asks of a part's class, asked once per
  /// class (WalkRoles bits): named TCounter, TRegulator or TRegulatorX, an
  /// end device, an end fitting (TPipe::IsEndDevicePart, IsEndFittingPart),
  /// a meter as ClassCast answers (derived classes too).
  enum : uint8_t {
    WalkCounter = 1,
    WalkRegulator = 2,
    WalkRegulatorX = 4,
    WalkEndDevice = 8,
    WalkEndFitting = 16,
    WalkMeter = 32,
    WalkEntered = WalkCounter | WalkRegulator | WalkRegulatorX | WalkEndDevice | WalkEndFitting
  };
  class TWalkClasses {
  public:
    uint8_t operator()(const TPipePart& P)
    {
      const uint8_t* roles = fClasses.Find(&typeid(P));
      return roles ? *roles : Enter(P);
    }

  private:
    [[gnu::noinline]] uint8_t Enter(const TPipePart& P); // TPipeNumbering.cpp
    TClassTable<uint8_t> fClasses;
  };
  /// What the walk index reads of a part it enters (a valve kind or a role
  /// of its class), noted by the part index's walk over the parts when the
  /// numbering follows it (WalkPartsAsked), in list order: the walk index
  /// then reads no part. WalkPartsNoted while they hold for the parts list
  /// (the walk index takes them and lowers it).
  struct TWalkPart {
    TPipePart* P;
    TPipeKnot* Knot;
    TPipeKnot* Out;
    int32_t Kind;
    uint8_t Roles;
  };
  std::vector<TWalkPart> WalkParts;
  bool WalkPartsAsked = false;
  bool WalkPartsNoted = false;

  /// What the calculation pass and its marks ask of a part's class, asked
  /// once per class: whether it is a valve or a meter (as ClassCast answers:
  /// derived classes too) and whether its name is one whose segments the
  /// run marks follow. Inline where parts are complete.
  class TPartClasses {
  public:
    enum TFollow : uint8_t { fNone, fRegulator, fInsulatingJoint, fFilter };
    struct TRoles {
      bool Vane = false;
      bool Counter = false;
      /// The class is named TCounter (what TMeterClasses asks).
      bool NamedCounter = false;
      TFollow Follow = fNone;
      /// The class is THatLabel (a line label).
      bool Label = false;
    };

    template <class TPart>
    const TRoles& operator()(TPart& P)
    {
      if (const TRoles* known = fClasses.Find(&typeid(P)))
        return *known;
      return Enter(P);
    }
    /// P's class entered with its roles (once per class, kept out of line).
    template <class TPart>
    [[gnu::noinline]] const TRoles& Enter(TPart& P)
    {
      TRoles roles;
      roles.Vane = ClassCast<TVane>(&P) != nullptr;
      roles.Counter = ClassCast<TCounter>(&P) != nullptr;
      const QString name = P.ClassName();
      roles.NamedCounter = name == QLatin1String("TCounter");
      if (name == QLatin1String("TRegulator"))
        roles.Follow = fRegulator;
      else if (name == QLatin1String("TIzoFlans"))
        roles.Follow = fInsulatingJoint;
      else if (name == QLatin1String("TFiltre"))
        roles.Follow = fFilter;
      roles.Label = IsLineLabel(P);
      return fClasses.Add(&typeid(P), roles);
    }
    /// P as a valve, a meter; nullptr when it is none. Both classes have
    /// the part as their first plain base, so the shift is static_cast's.
    template <class TPart>
    TVane* Vane(TPart* P)
    {
      return P && (*this)(*P).Vane ? static_cast<TVane*>(P) : nullptr;
    }
    template <class TPart>
    TCounter* Counter(TPart* P)
    {
      return P && (*this)(*P).Counter ? static_cast<TCounter*>(P) : nullptr;
    }

  private:
    TClassTable<TRoles> fClasses;
  };

  /// Which parts are meters, by list position, noted by the calculation
  /// pass as it asks each part's class (PassMeter: a TCounter or derived,
  /// PassNamedMeter: named TCounter), for the unit entries and the meters'
  /// move at the end of the pass, which then read no part that is none.
  /// PassMetersNoted from the noting until the move: the parts list stands
  /// while the pass runs.
  enum : uint8_t { PassMeter = 1, PassNamedMeter = 2 };
  std::vector<uint8_t> PassMeters;
  bool PassMetersNoted = false;
  /// PassMeters while they hold for Net's parts, else nullptr.
  const uint8_t* NotedMeters(const TPipe& Net) const
  {
    return PassMetersNoted && PassMeters.size() == Net.Parts.size() ? PassMeters.data() : nullptr;
  }
  /// The unit entries' buffers, kept between calls and filled afresh by
  /// each: every meter with its first segment and that segment's tree
  /// position (-1: walked without the order), and the lengths along a
  /// meter's slice of the order (TPipeWalls.cpp).
  struct TUnitEntryWalk {
    TCounter* Meter = nullptr;
    TPipePath* First = nullptr;
    int32_t At = -1;
  };
  std::vector<TUnitEntryWalk> UnitEntryWalks;
  std::vector<double> UnitEntryLengths;

  /// What the calculation pass notes by list position as it asks each
  /// part's class (which walks of steps 15 and 17 follow the part) and
  /// which segments end at a consumption valve. PassMarksKept: the first of
  /// two passes ended with its numbering kept and the parts list as it
  /// noted them, so these, PassMeters and its meter-fed and consumption
  /// marks (step 6, which read only the tree, the end parts and the parts)
  /// stand for the second pass.
  std::vector<uint8_t> PassFollows;
  std::vector<uint8_t> PassAtVane;
  bool PassMarksKept = false;
  /// The pass that ended cleared every segment's parent line in step 5 and
  /// wrote none after (the first of two passes leaves the root's walks of
  /// step 14 to the second): they stand cleared for the next pass.
  bool PassParentsClear = false;
  /// PassRunMarksNoted: the pass that ended cleared every segment's run
  /// marks in step 5 and wrote none after but AfterMainVaneOrRegulator below
  /// the main shut-off valves (step 15), on the segments PassRunMarked
  /// lists: the first of two passes without riser or live-line starts, no
  /// addition project and no side-building valve. The next pass finds every
  /// other segment's run marks cleared.
  std::vector<TPipePath*> PassRunMarked;
  bool PassRunMarksNoted = false;
  /// PassFollows' bits: the walks of steps 15 and 17 that follow a part.
  enum : uint8_t {
    FollowsMainVane = 1,
    FollowsSolenoid = 2,
    FollowsRegulator = 4,
    FollowsInsulatingJoint = 8,
    FollowsFilter = 16
  };
  /// Step 5's notes of the parts (PassFollows, PassMeters, the line labels)
  /// and its clearing of the valves' marks, made by the part index's walk
  /// over the parts (TPipe::BeginPartIndex) when the pass asks for them
  /// (PassPartsAsked, lowered by the walk): PassPartsNoted when it made them
  /// in this pass, so step 5 reads no part again.
  bool PassPartsAsked = false;
  bool PassPartsNoted = false;
  /// Empties step 5's notes for Parts parts, then notes part I of the list
  /// (of valve kind Kind) as step 5 does (TPipeCalc.cpp).
  void BeginPassParts(size_t Parts);
  void NotePassPart(size_t I, TPipePart& Part, int32_t Kind, TPartClasses& Classes);

  /// The slots of the line index (TPipe::LineEntry, fLineSlots); the slots
  /// and their buffers are reused by the next index.
  std::vector<TLineEntry> LineSlots;
  /// Fills the line index from the segments (TPipeNumbering.cpp).
  void BuildLineIndex(const TPipe& Net);
  /// Each segment's line number, whether it starts its line and, when some
  /// line may have a side-building valve, its end knot, by list position:
  /// read once for the line index.
  std::vector<int32_t> ListLines;
  std::vector<const TPipeKnot*> ListEndKnots;
  std::vector<uint8_t> ListStartsLine;
  /// The line number and head mark (1, 0) of each segment by list position
  /// as the numbering's walks give them (2: no walk reached the segment),
  /// noted while NotingLines; LinesNoted once NumberNetwork's walks have
  /// ended, for the line index that follows them (it takes them and lowers
  /// it, reading only the segments not reached).
  std::vector<int32_t> NotedLines;
  std::vector<uint8_t> NotedStarts;
  bool NotingLines = false;
  bool LinesNoted = false;
  /// How many segments NumberNetwork's walks reached (each counted once,
  /// as its head mark is first noted).
  size_t NumberingReached = 0;
  /// Each continuation the numbering's walks appended to a feeder's
  /// Downstream, as the two list positions, in the order appended, noted
  /// with the lines; KidsNoted once NumberNetwork's walks have ended over
  /// segments whose Downstream was empty (ClearForNumbering's), so that
  /// these are every segment's Downstream. The tree order's build takes
  /// them (TakeNotedKids) and lowers it, as do any other walk of the
  /// numbering and the end of the knot index (an edit).
  struct TNotedKid {
    uint32_t Feeder, Kid;
  };
  std::vector<TNotedKid> NotedKids;
  bool KidsNoted = false;
  size_t KidsNotedPaths = 0;
  /// The continuations of each list index for the tree order
  /// (TreeKids, TreeKidStart and TreeFed, counted zero for N segments) from
  /// NotedKids while they stand: false when they do not (the build reads
  /// Downstream then). Tree false: a segment is fed twice (no tree).
  bool TakeNotedKids(size_t N, bool& Tree);
  /// The last line index found some side-building valve (else no line has one).
  bool LineSideVanes = false;
  /// GetUpstreamLoss of the line of entry E (nullptr: no line), its parent
  /// looked up once (TPipeLines.cpp).
  static double UpstreamLossOf(const TPipe& Net, const TLineEntry* E);

  static TLookups& Of(const TPipe& Net) { return Net.Lookups(); }

  /// Count walk stamps in a row no segment carries yet; the first of them.
  static uint32_t NewWalkStamps(TPipe& Net, size_t Count)
  {
    if (Count > 0x40000000u || Net.fWalkStamp > UINT32_MAX - 1 - static_cast<uint32_t>(Count)) {
      for (auto& p : Net.Paths) // the stamps would wrap: no segment may keep one
        p->WalkStamp = 0;
      Net.fWalkStamp = 0;
    }
    const uint32_t first = Net.fWalkStamp + 1;
    Net.fWalkStamp += static_cast<uint32_t>(Count);
    return first;
  }

  /// SubtreeOf into Order (its buffer reused): the segments at and below R
  /// through Downstream, R first, each once, depth first in Downstream
  /// order; below a segment only when Descend (if given) says so.
  static void SubtreeInto(TPipe& Net, TPipePath* R, std::vector<TPipePath*>& Order,
                          const std::function<bool(TPipePath*)>* Descend = nullptr);
  /// For each segment of a walk's Order, the position there of the first
  /// segment of Order listing it in Downstream, -1 for none (read back
  /// through walk stamps numbered along the order).
  static void FirstFeeders(TPipe& Net, const std::vector<TPipePath*>& Order, std::vector<int32_t>& Feeder);

  /// The order buffer of ForEachBelow, kept between walks.
  std::vector<TPipePath*> BelowOrder;

  /// Every segment below R (R itself left out), in SubtreeOf's order.
  template <class F>
  static void ForEachBelow(TPipe& Net, TPipePath* R, F&& Visit)
  {
    // A walk started by Visit finds the buffer taken and makes its own.
    std::vector<TPipePath*> order = std::move(Of(Net).BelowOrder);
    SubtreeInto(Net, R, order);
    for (TPipePath* s : order)
      if (s != R)
        Visit(s);
    Of(Net).BelowOrder = std::move(order);
  }

  /// The run of single continuations after S (S left out), each once,
  /// while Visit says go on. Visit starts no walk.
  template <class F>
  static void ForEachOnRun(TPipe& Net, TPipePath* S, F&& Visit)
  {
    const uint32_t seen = NewWalkStamp(Net);
    S->WalkStamp = seen;
    for (TPipePath* p = S->GetNextPath(); p && p->WalkStamp != seen; p = p->GetNextPath()) {
      p->WalkStamp = seen;
      if (!Visit(p))
        return;
    }
  }

  // The tree order of the load pass and the line values (TPipeLoads.cpp).

  /// Every segment in pre-order down Downstream (the tops in list order,
  /// continuations in Downstream order) and, for each, the position after
  /// its subtree; a segment's position is its walk stamp less TreeBase.
  /// Built by BuildTreeOrder, dropped by DropTreeOrder; left empty when
  /// Downstream is no tree (a segment fed twice or by itself, a loop).
  bool TreeBuilt = false;
  uint32_t TreeBase = 0;
  std::vector<TPipePath*> TreeOrder;
  std::vector<int32_t> TreeEnd;
  /// The continuations of tree position I in Downstream order, as
  /// positions: the next position and each one after the end of the one
  /// before, up to I's own end.
  class TChildren {
  public:
    class iterator {
    public:
      iterator(const int32_t* End, int32_t At) : fEnd(End), fAt(At) {}
      int32_t operator*() const { return fAt; }
      iterator& operator++()
      {
        fAt = fEnd[fAt];
        return *this;
      }
      // A walk stops at or past the parent's end.
      bool operator!=(const iterator& Last) const { return fAt < Last.fAt; }

    private:
      const int32_t* fEnd;
      int32_t fAt;
    };
    TChildren(const int32_t* End, int32_t First, int32_t Last) : fEnd(End), fFirst(First), fLast(Last) {}
    iterator begin() const { return {fEnd, fFirst}; }
    iterator end() const { return {fEnd, fLast}; }

  private:
    const int32_t* fEnd;
    int32_t fFirst, fLast;
  };
  TChildren ChildrenAt(size_t I) const { return {TreeEnd.data(), static_cast<int32_t>(I) + 1, TreeEnd[I]}; }
  std::vector<uint8_t> TreeFed;
  /// For each position the position of the segment feeding it, -1 for a top.
  std::vector<int32_t> TreeUp;
  /// For each position its segment's list index (while the order is made,
  /// also the walk's stack at its back), and the continuations of list
  /// index i as list indexes, TreeKids[TreeKidStart[i], TreeKidStart[i + 1]):
  /// the order is made from these, each segment read once.
  std::vector<int32_t> TreeList;
  std::vector<int32_t> TreeKids;
  std::vector<uint32_t> TreeKidStart;
  /// The order buffer of the walks made without the tree order.
  std::vector<TPipePath*> UpOrder;

  /// Builds the tree order from the segments' Downstream (TPipeLoads.cpp).
  void BuildTreeOrder(TPipe& Net);
  void DropTreeOrder()
  {
    TreeBuilt = EndsFilled = false;
    TreeOfList.clear();
    ConsumptionAt.clear();
  }
  /// While the calculation pass says Downstream and the end parts stand
  /// (TreeStands), the load passes build the tree order and its ends once
  /// (TreeKept) and only stamp the positions again.
  bool TreeStands = false;
  bool TreeKept = false;
  /// The calculation pass: Downstream and the end parts stand from now on
  /// until the next call (Stands), or may change.
  void StandTreeOrder(bool Stands)
  {
    TreeStands = Stands;
    TreeKept = MarksKept = CountsCleared = MapKept = LoadsSettled = StartsRead = ListBuiltInStand = false;
    if (Stands)
      FittingSumsNoted = false;
  }
  /// The order (its list indexes, TreeList) was built from the list while
  /// the order stands: the calculation pass adds, removes and moves no
  /// segment until it lets the order go, so each position's list index
  /// names its segment without a check.
  bool ListBuiltInStand = false;
  /// Whether each position's segment had a line number (LineNo > 0) as
  /// BuildTreeOrder placed it; StartsRead while they hold. Only the
  /// numbering writes line numbers, and the calculation pass stands a new
  /// order after it, so they hold for every load pass over the order built.
  std::vector<uint8_t> TreeStarts;
  bool StartsRead = false;
  /// Each position's line number and pressure, read with TreeStarts (on
  /// the line of the stamp) and holding while they do: only the numbering
  /// writes either. The display numbers in tree order read them there.
  struct TLineAt {
    int32_t Line = 0;
    int32_t Pressure = 0;
  };
  std::vector<TLineAt> TreeLines;
  /// A load pass made the downstream marks over the kept tree order: they
  /// read only Downstream, the ends and the segments' own places, so the
  /// next load pass over the same order keeps them.
  bool MarksKept = false;
  /// Set by the calculation pass just before a load pass that another load
  /// pass follows before anything reads the fitting counts, the unit-valve
  /// tallies or the segments' load values and appliance tallies: that load
  /// pass leaves the fitting counts cleared, the unit-valve tallies as they
  /// were, and settles only the valve loads (each counting load pass makes
  /// all of them afresh). The load pass resets it.
  bool CountsLater = false;
  /// The last load pass left the fitting counts and reductions of every
  /// segment cleared (it counted none) and the tree order has stood since:
  /// only the load pass writes them, so the next one finds them cleared.
  bool CountsCleared = false;
  /// The loss coefficient sum (GetLossCoefficientSum) of each position's
  /// segment, noted by the fitting counts' sweep where the segment's counts
  /// were whole at its own turn (its feeder counted before it, or none) and
  /// it is not of medium pressure; NaN elsewhere (no sum is one). Only the
  /// segment's own turn and its feeder's write its counts (only the load
  /// passes count or clear them), and within a stand of the order the
  /// positions hold; FittingSumsNoted while the notes do: raised by a
  /// counting sweep over a standing order, lowered as the next load pass
  /// starts (which clears or counts again), as an order stands anew (steps
  /// 5 and 6 write the copper marks the sums read) and once the cumulative
  /// losses have read them. TreeCounted marks the positions counted so far.
  std::vector<double> TreeFittingSums;
  std::vector<uint8_t> TreeCounted;
  bool FittingSumsNoted = false;
  /// Raised by Recalculate while the cumulative losses read the segments'
  /// flows after its pass: the consumption valves, meters and meter-below
  /// links are still the pass's (only line labels were added or deleted
  /// since, and a deleted part is forgotten by every segment).
  bool LinksFromPass = false;
  /// The root segment's position in the tree order, left by the last
  /// calculation pass of a recalculation when its order stood to the end
  /// (Downstream a tree that no later step of the pass changed): the
  /// cumulative losses Recalculate fills next walk that slice. Cleared as
  /// each pass starts and as an order is built; PassOrderRoot is its segment.
  const TPipePath* PassOrderRoot = nullptr;
  size_t PassOrderAt = 0;
  /// R's position in the order the last pass left, -1 when it left none
  /// for R.
  int32_t PassOrderOf(const TPipePath* R) const
  {
    return R && R == PassOrderRoot && PassOrderAt < TreeOrder.size() && TreeOrder[PassOrderAt] == R &&
                   PassOrderAt < TreeEnd.size()
               ? static_cast<int32_t>(PassOrderAt)
               : -1;
  }
  /// Makes the tree order and its ends for a load pass (TPipeLoads.cpp).
  void OpenTreeOrder(TPipe& Net);
  /// The second calculation pass (PartsStand) takes the tree order and ends
  /// the first one left when they are what BuildTreeOrder and FillTreeEnds
  /// would make now: every segment of the list at one position, each
  /// position's Downstream its continuations there, the tops in list order,
  /// each position's end parts asked of the same parts. The positions are
  /// stamped anew and the order kept (TPipeCalc.cpp); false leaves it to
  /// OpenTreeOrder. Numbered: the second pass kept the first pass's
  /// numbering, so the order stands with Downstream and the ends' keys with
  /// the end parts; LinesStand: no line number was cleared since either (no
  /// renumbering), so the line starts, numbers and pressures the first
  /// pass's build noted stand too. With Numbered, Visit(I) is called with
  /// each position as it is stamped, in order (TPipeCalc.cpp).
  template <class F>
  bool TakeFirstPassOrder(TPipe& Net, bool Numbered, bool LinesStand, F&& Visit);
  /// Step 6 of the pass over an order that holds every segment with its
  /// ends filled: each segment's first marks' line written once, the parent
  /// line and family cleared and the meter-fed and consumption marks set as
  /// marking the subtrees in list order would leave them (where two meters
  /// or valves lie above a segment, the one listed last). Notes which list
  /// positions end at a consumption valve in AtVane and whether some
  /// segment is buried in Buried; true when some end meter has in-unit
  /// copper (TPipeCalc.cpp).
  bool MarkBelowInTreeOrder(std::vector<uint8_t>& AtVane, bool& Buried);
  /// S's position in the tree order, -1 when it has none.
  int32_t TreePosition(const TPipePath* S) const
  {
    if (!TreeBuilt || !S)
      return -1;
    const uint32_t k = S->WalkStamp - TreeBase;
    return k < TreeOrder.size() && TreeOrder[k] == S ? static_cast<int32_t>(k) : -1;
  }

  /// SubtreeOf's walk with Descend(S) called on each segment as the walk
  /// reaches it (false keeps the walk out of S's continuations); a slice of
  /// the tree order while there is one, else the stack walk.
  template <class F>
  static void WalkSubtree(TPipe& Net, TPipePath* R, F&& Descend)
  {
    const TLookups& l = Of(Net);
    if (const int32_t at = l.TreePosition(R); at >= 0) {
      for (int32_t i = at, end = l.TreeEnd[static_cast<size_t>(at)]; i < end;)
        i = Descend(l.TreeOrder[static_cast<size_t>(i)]) ? i + 1 : l.TreeEnd[static_cast<size_t>(i)];
      return;
    }
    StackWalk(Net, R, Descend);
  }

  /// The segments at and below R in the reverse of SubtreeOf's order (each
  /// after everything below it in a tree). Visit may start other walks.
  template <class F>
  static void WalkSubtreeUp(TPipe& Net, TPipePath* R, F&& Visit)
  {
    if (const int32_t at = Of(Net).TreePosition(R); at >= 0) {
      for (size_t i = static_cast<size_t>(Of(Net).TreeEnd[static_cast<size_t>(at)]); i-- > static_cast<size_t>(at);)
        Visit(Of(Net).TreeOrder[i]);
      return;
    }
    // A walk started by Visit finds the buffer taken and makes its own.
    std::vector<TPipePath*> order = std::move(Of(Net).UpOrder);
    SubtreeInto(Net, R, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      Visit(*it);
    Of(Net).UpOrder = std::move(order);
  }

  // The load pass's flat per-position values (TPipeLoads.cpp).

  /// What the load pass asks of a segment's end parts.
  struct TLoadEnds {
    /// The end fitting as a valve.
    TVane* Vane = nullptr;
    /// The consumption valve on the end knot and the same as a valve.
    TPipePart* ConsumptionPart = nullptr;
    TVane* ConsumptionVane = nullptr;
    /// The first valve on the end knot and the meter with the end knot as
    /// its output (what the fitting counts ask of the knot).
    TPipePart* KnotVane = nullptr;
    TPipePart* MeterOut = nullptr;
    /// The end device as a meter.
    TCounter* Meter = nullptr;
    /// The end device is a boiler; an appliance, and its class as the
    /// appliance tally tells them.
    bool Boiler = false;
    bool Appliance = false;
    uint8_t ApplianceKind = 0;
    /// The appliance's gas flow and, for a water heater, whether it only
    /// heats water (what its tally reads).
    bool WaterHeaterOnly = false;
    double GasFlow = 0;
  };
  /// TLoadEnds of every tree position, filled by FillTreeEnds while the
  /// part index holds (EndsFilled), dropped with the tree order.
  bool EndsFilled = false;
  std::vector<TLoadEnds> TreeEnds;
  /// What each position's ends were asked of: the segment, its end fitting
  /// and end device, its end knot. While PartsStand (the second of two
  /// calculation passes: no part is added, removed or changed since the
  /// first) a fill whose positions ask the same keeps the ends.
  struct TEndsKey {
    const TPipePath* S = nullptr;
    const TPipePart* Fitting = nullptr;
    const TPipePart* Device = nullptr;
    const TPipeKnot* Knot = nullptr;
    bool operator==(const TEndsKey&) const = default;
  };
  std::vector<TEndsKey> EndsKeys;
  /// What each position's ends ask, read as BuildTreeOrder places it, and
  /// whether every segment it placed is Net's own (Owner).
  std::vector<TEndsKey> TreeKeys;
  bool TreeOwned = false;
  /// The segments in the order NumberNetwork's walks first reach them, each
  /// stamped WalkOrderBase + its place as it is reached, with its list
  /// position, its feeder's place (-1: none), and the ends' key, line
  /// number and pressure the walk leaves it; WalkOrderOwned: every one is
  /// the network's own. Where every segment was reached once and the tops
  /// in list order, that is the tree order (a pre-order down Downstream):
  /// BuildTreeOrder takes it (TakeWalkOrder) while WalkOrderNoted and no
  /// walk stamp was taken since. A segment reached twice, any other walk of
  /// the numbering, the renumbering's clearing of the ways (ClearWays, as
  /// the line numbers go with them) and the end of the knot index lower it.
  bool WalkOrderNoted = false;
  bool WalkOrderOwned = true;
  uint32_t WalkOrderBase = 0;
  std::vector<TPipePath*> WalkOrder;
  std::vector<int32_t> WalkList, WalkUp;
  std::vector<TEndsKey> WalkKeys;
  std::vector<TLineAt> WalkLines;
  /// The tree order, its list indexes, feeders, keys, line starts, lines
  /// and stamps from the walks' order where it is the tree order; false
  /// (nothing taken) where it is not.
  bool TakeWalkOrder(TPipe& Net);
  /// The ends of the segment K.S asked of K's parts and knot, Net its owner
  /// (made in place in FillTreeEnds' loop, which it is most of).
  [[gnu::always_inline]] static inline TLoadEnds EndsAsked(const TEndsKey& K, const TPipe* Net);
  bool PartsStand = false;
  /// Per position: 0 not reached by the load sums, 1 reached and ending
  /// the sum (a unit valve), 2 reached and summed from below; the own load.
  std::vector<uint8_t> TreeReach;
  std::vector<int32_t> TreeOwn;
  /// Made as each load pass opens over filled ends: the tree position of
  /// each list position, and the tree positions of the segments whose end
  /// knot has a consumption valve, in list order.
  std::vector<int32_t> TreeOfList;
  std::vector<int32_t> ConsumptionAt;
  /// Both kept from a load pass that mapped the list MappedPaths over an
  /// order it kept (MapKept), for the next load pass over that order.
  std::vector<int32_t> KeptTreeOfList;
  std::vector<int32_t> KeptConsumptionAt;
  std::vector<const TPipePath*> MappedPaths;
  bool MapKept = false;
  /// Made with the ends (FillTreeEnds) and as the list is mapped: per tree
  /// position, which of its ends are set (EndVane, EndConsumption,
  /// EndDevice, EndAppliance, EndMeter; EndKnotVane and EndMeterOut: the end
  /// knot's first valve and a meter with it as its output, what the fitting
  /// counts ask of the knot), so that a sweep over the positions reads the 64-byte
  /// TreeEnds only where it finds something. It holds while the list is
  /// mapped (ListMapped): a kept map is the last one made, over the same
  /// ends.
  enum : uint8_t {
    EndVane = 1,
    EndConsumption = 2,
    EndDevice = 4,
    EndAppliance = 8,
    EndKnotVane = 16,
    EndMeterOut = 32,
    EndMeter = 64
  };
  std::vector<uint8_t> TreeEndRoles;
  static uint8_t RolesOf(const TLoadEnds& E)
  {
    return static_cast<uint8_t>((E.Vane ? EndVane : 0) | (E.ConsumptionPart ? EndConsumption : 0) |
                                (E.Meter || E.Boiler || E.Appliance ? EndDevice : 0) |
                                (E.Appliance ? EndAppliance : 0) | (E.KnotVane ? EndKnotVane : 0) |
                                (E.MeterOut ? EndMeterOut : 0) | (E.Meter ? EndMeter : 0));
  }
  /// Made with TreeEndRoles: each position's end valve (TLoadEnds::Vane),
  /// so that the sweeps reading only the valve (the own loads, the
  /// unit-valve tallies, the side-building marks, the in-unit sums) read a
  /// pointer a position instead of the 64-byte ends.
  std::vector<TVane*> TreeVanes;
  /// FillTreeEnds noted every position's roles and end valve with the ends
  /// (TreeEnds is written nowhere else), so mapping the list reads no
  /// position's ends for them.
  bool EndRolesNoted = false;
  /// Notes position At's roles and end valve from its ends.
  void NoteEndRoles(size_t At)
  {
    const TLoadEnds& e = TreeEnds[At];
    TreeEndRoles[At] = RolesOf(e);
    TreeVanes[At] = e.Vane;
  }
  /// Makes TreeOfList, TreeEndRoles and ConsumptionAt from the list indexes
  /// the order was built from (TreeList) when they still name its segments,
  /// reading no segment; false (nothing made) when they do not.
  bool MapListFromOrder(const TPipe& Net);
  /// The stack of the in-unit sums' walk over tree positions.
  std::vector<int32_t> SumStack;
  /// The load values of each tree position while a load pass runs over the
  /// mapped order (LoadUnits, SideUnits, ExtraFlow, SideExtraFlow), written
  /// to the segments once as the spreading of loads passes them (and by the
  /// spreading itself below).
  struct TLoadValues {
    int32_t Units = -1;
    int32_t SideUnits = 0;
    double Extra = 0;
    double SideExtra = 0;
  };
  std::vector<TLoadValues> TreeLoads;
  /// TreeOfList and ConsumptionAt are made for Net's list.
  bool ListMapped(const TPipe& Net) const { return EndsFilled && TreeOfList.size() == Net.Paths.size(); }
  void FillTreeEnds(const TPipe& Net);
  /// The ends of S: its tree position's while they are filled, else asked.
  TLoadEnds EndsOf(const TPipePath& S) const;
  /// S's filled ends, nullptr when S has none.
  const TLoadEnds* FilledEnds(const TPipePath* S) const
  {
    const int32_t at = EndsFilled ? TreePosition(S) : -1;
    return at >= 0 ? &TreeEnds[static_cast<size_t>(at)] : nullptr;
  }
  /// AccumulateLoad of every segment (All: each made unsummed first) or of
  /// those with a line number, in list order, over the filled tree order;
  /// Then(i) once position i and everything below it are summed (without
  /// All, Then makes position i's appliance tally: CollectAppliancesAt).
  /// True when the sums asked the own load of every position with an end
  /// valve (which makes each such valve's unit count at least 1).
  template <class F>
  bool AccumulateLoads(bool All, F&& Then);
  /// CollectAppliances of the segment at position I, everything below it
  /// collected, over the filled tree order.
  inline void CollectAppliancesAt(size_t I);
  /// The unit-valve tally of the segment at position I, everything below it
  /// tallied, over the filled tree order (Net the load pass's network).
  inline void TallyUnitValvesAt(size_t I, const TPipe& Net);
  /// PropagateLoad and CopyLoadDown of the segment at position I, over the
  /// filled tree order, by the spreading of loads at list position ListAt
  /// of Net (a segment listed after it has its load values written there).
  void PropagateLoadAt(size_t I, const TPipe& Net, size_t ListAt);
  void CopyLoadDownAt(size_t I, const TPipe& Net, size_t ListAt);
  /// The segment at position At is Net's at a list position after ListAt.
  bool ListedAfter(const TPipe& Net, size_t At, size_t ListAt) const;
  /// CountFittings of every segment of Net with a line number, in list
  /// order, over the filled tree order and the list's map (TreeOfList): the
  /// end knot's parts from the ends, the start knot's meter from the
  /// feeder's ends where the feeder ends there (TPipeHydraulics.cpp).
  /// Notes the loss coefficient sums (TreeFittingSums) over a standing order.
  void CountFittingsInListOrder(TPipe& Net);
  /// The last load pass that settled the valve loads (the first load sums,
  /// appliance tallies and unit consumptions) did so over the kept tree
  /// order and list map and wrote no valve load that differed from the one
  /// it found: the next load pass over the same order and list, with the
  /// marks kept, finds the loads and tallies it would make (nothing else
  /// they read changes while the calculation pass keeps the order; see
  /// docs/recalculation.md) and leaves them. Reset with the order.
  bool LoadsSettled = false;
  /// Whether each tree position had a line number (the first load sums
  /// start there) at the last settling (TPipeLoads.cpp).
  std::vector<uint8_t> SettledStarts;
  /// Raised as the first of two calculation passes ends with its last
  /// settling standing (LoadsSettled over the list it mapped, the counts
  /// left cleared, no renumbering); the next load pass lowers it. The second pass's first
  /// load pass, over the order and ends the first left (TakeFirstPassOrder)
  /// and the same list, with one top (the root) and the line numbers
  /// starting the sums where they did, leaves the valve loads and appliance
  /// tallies (docs/recalculation.md).
  bool SettledForSecondPass = false;
  /// The line numbers start the first load sums where they did at the last
  /// settling (SettledStarts), over the tree order.
  bool LineStartsStand() const;

  /// The explicit-stack walk of SubtreeOf: R first, each segment once (by
  /// a walk stamp), depth first in Downstream order, Descend(S) called as
  /// S is reached.
  template <class F>
  static void StackWalk(TPipe& Net, TPipePath* R, F&& Descend)
  {
    if (!R)
      return;
    const uint32_t stamp = NewWalkStamp(Net);
    // The stack's buffer is kept between walks (a walk started by Descend
    // finds it taken and makes its own).
    std::vector<TPipePath*> stack = std::move(Of(Net).WalkStack);
    stack.clear();
    stack.push_back(R);
    while (!stack.empty()) {
      TPipePath* s = stack.back();
      stack.pop_back();
      if (s->WalkStamp == stamp)
        continue;
      s->WalkStamp = stamp;
      if (!Descend(s))
        continue;
      for (auto it = s->Downstream.rbegin(); it != s->Downstream.rend(); ++it)
        if ((*it)->WalkStamp != stamp)
          stack.push_back(*it);
    }
    Of(Net).WalkStack = std::move(stack);
  }

  /// Keeps the knot index for its lifetime (nested scopes share one).
  class TScope {
  public:
    explicit TScope(const TPipe& Net) : fLookups(Net.Lookups()) { ++fLookups.ScopeDepth; }
    ~TScope()
    {
      if (--fLookups.ScopeDepth == 0)
        fLookups.DropKnotIndex();
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TLookups& fLookups;
  };
};

// The line values with the segment's flow known (TPipeHydraulics.cpp).

/// TPipePath::LossPerMetreOn and VelocityOn of S with Flow its GetFlow.
double LossPerMetreAt(TPipePath& S, double Flow, double LineLength, double Upstream);
double VelocityAt(TPipePath& S, double Flow, double LineLength, double Upstream);
/// Both of them at once (one walk over the pipe table where both read it).
void LineRatesAt(TPipePath& S, double Flow, double LineLength, double Upstream, double& Velocity, double& LossPerMetre);
/// What TPipePath::GetFlow leaves on S besides its answer (TPipeLoads.cpp):
/// a meter-fed segment's appliance count.
void SettleApplianceCount(TPipePath& S);
/// TPipePath::GetFlow of S (TPipeLoads.cpp); InPass: S's consumption valve,
/// meter and meter-below link are the calculation pass's (a valve, a meter
/// or none, each listed), so no class of them is asked again.
double FlowAt(TPipePath& S, bool InPass);

template <class F>
void TPipe::WalkSubtree(TPipePath* R, F&& Descend)
{
  TLookups::WalkSubtree(*this, R, Descend);
}

template <class F>
void TPipe::WalkSubtreeUp(TPipePath* R, F&& Visit)
{
  TLookups::WalkSubtreeUp(*this, R, Visit);
}
