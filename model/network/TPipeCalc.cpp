// The recalculation driver and the calculation pass: numbering, the mark
// walks over the numbered tree, loads, line labels and the anode marks.
//
// Every walk follows Downstream (the tree the numbering builds) over an
// explicit order from SubtreeOf, never recursing per segment; what a walk
// passes down is read from the segment before it in that order, what it
// gathers from below is made in reverse order. See docs/recalculation.md.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TBlockPool.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "project/IPlan.h"
#include "project/TOxProjeData.h"

// Segments lie on whole cache lines (TBlockPool). Step 5 of the pass writes
// two lines of every segment: the first holds the meter-fed and consumption
// marks and the parent line (step 6 and the root's first sweep write them
// again), the second the run marks, the entry marks and the load passes'
// downstream marks (the root's second sweep and the downstream marks write
// them again). The load passes' spreading writes LoadUnits, SideUnits and
// ExtraFlow, and the fill of the losses reads LoadUnits and ExtraFlow, on
// that second line too. The entry values, which it clears only where a walk
// set them, and the loads from SideExtraFlow on lie after them.
namespace {
constexpr size_t LineOf(size_t Offset) { return Offset / TBlockPool::LineBytes; }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t MarksLine = LineOf(offsetof(TPipePath, ParentLine));
constexpr size_t RunMarksLine = LineOf(offsetof(TPipePath, LineCategory));
static_assert(LineOf(offsetof(TPipePath, Counter)) == MarksLine &&
                  LineOf(offsetof(TPipePath, ConsumptionVane)) == MarksLine &&
                  LineOf(offsetof(TPipePath, InConsumptionSubtree)) == MarksLine &&
                  LineOf(offsetof(TPipePath, LineFamily)) == MarksLine &&
                  LineOf(offsetof(TPipePath, FedByCounter)) == MarksLine &&
                  LineOf(offsetof(TPipePath, AfterCounter)) == MarksLine &&
                  LineOf(offsetof(TPipePath, CounterFlag)) == MarksLine &&
                  LineOf(offsetof(TPipePath, Buried)) == MarksLine,
              "the marks step 5 clears with the parent line share its line");
static_assert(LineOf(offsetof(TPipePath, AboveLimit)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, BuildingEntry)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, UnitEntryVisited)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, VerticalRun)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, AfterFilter)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, ShowsMgAnode)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, RiserBelow)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, EntryValuesSet)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, FeedsBoiler)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, SideBuildingOnly)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, LeadsToAppliance)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, CounterBelowLink)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, LoadUnits)) == RunMarksLine &&
                  LineOf(offsetof(TPipePath, ExtraFlow) + sizeof(double) - 1) == RunMarksLine,
              "the run marks, the entry marks, the downstream marks and the spread loads share one line");
static_assert(LineOf(offsetof(TPipePath, EntryDistance)) > RunMarksLine &&
                  LineOf(offsetof(TPipePath, UnitRegion)) > RunMarksLine &&
                  LineOf(offsetof(TPipePath, WallCrossings)) > RunMarksLine,
              "the entry values after the marks");
#pragma GCC diagnostic pop

TVane* AsVane(TPipePart* P) { return ClassCast<TVane>(P); }

bool IsAddition(const TPipe& Net) { return Net.Project && Net.Project->IsAdditionProject(); }

bool FromLiveLine(const TPipe& Net) { return Net.Project && Net.Project->StartsFromLiveLine(); }

double InUnitLimit(const TPipe& Net) { return Net.Project ? Net.Project->InUnitConsumptionLimit() : 5.0; }

} // namespace

// ---------------------------------------------------------------------------
// Walk helpers
// ---------------------------------------------------------------------------

std::vector<TPipePath*> TPipe::SubtreeOf(TPipePath* R, const std::function<bool(TPipePath*)>& Descend)
{
  std::vector<TPipePath*> order;
  if (!R)
    return order;
  order.reserve(16);
  TLookups::SubtreeInto(*this, R, order, Descend ? &Descend : nullptr);
  return order;
}

void TPipe::TLookups::SubtreeInto(TPipe& Net, TPipePath* R, std::vector<TPipePath*>& Order,
                                  const std::function<bool(TPipePath*)>* Descend)
{
  Order.clear();
  StackWalk(Net, R, [&Order, Descend](TPipePath* S) {
    Order.push_back(S);
    return !Descend || (*Descend)(S);
  });
}

void TPipe::TLookups::FirstFeeders(TPipe& Net, const std::vector<TPipePath*>& Order, std::vector<int32_t>& Feeder)
{
  const size_t n = Order.size();
  Feeder.assign(n, -1);
  const uint32_t base = NewWalkStamps(Net, n);
  for (size_t i = 0; i < n; ++i)
    Order[i]->WalkStamp = base + static_cast<uint32_t>(i);
  for (size_t i = 0; i < n; ++i)
    for (const TPipePath* d : Order[i]->Downstream) {
      const auto k = static_cast<uint32_t>(d->WalkStamp - base);
      if (k < n && Order[k] == d && Feeder[k] < 0)
        Feeder[k] = static_cast<int32_t>(i);
    }
}

template <class F>
bool TPipe::TLookups::TakeFirstPassOrder(TPipe& Net, bool Numbered, bool LinesStand, F&& Visit)
{
  // Only the first pass of this recalculation made the order (each pass
  // makes it afresh before its first load pass, and no segment is added or
  // deleted in between), so every segment it holds is still listed.
  const size_t n = Net.Paths.size();
  if (!PartsStand || !TreeStands || n == 0 || TreeOrder.size() != n || TreeEnd.size() != n || TreeUp.size() != n ||
      TreeEnds.size() != n || EndsKeys.size() != n)
    return false;
  // Each position stamped, its ends' key compared and where the line
  // numbers start the first load sums read, in one read of its segment
  // (its two first lines, asked for kAhead positions ahead). With the first
  // pass's numbering kept the keys are those the first pass read: only the
  // numbering writes a segment's end parts and direction, so the second
  // line is not read; and without a renumbering the line starts, numbers
  // and pressures its build noted stand (only the numbering writes a
  // pressure, and it or the clearing for a renumbering a line number), so
  // only the stamp is written. Assertions compare the rest.
  const bool keysRead = !Numbered;
  const bool linesRead = !(Numbered && LinesStand) || TreeStarts.size() != n || TreeLines.size() != n;
  constexpr size_t kAhead = 32;
  const uint32_t base = NewWalkStamps(Net, n);
  TreeStarts.resize(n);
  TreeLines.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      FetchAheadToWrite(TreeOrder[i + kAhead]);
      if (keysRead)
        FetchAhead(&TreeOrder[i + kAhead]->EndDevice);
    }
    TPipePath* s = TreeOrder[i];
    s->WalkStamp = base + static_cast<uint32_t>(i);
    if (keysRead && !(EndsKeys[i] == TEndsKey{s, s->EndFitting, s->EndDevice, s->GetEndKnot()}))
      return false;
    assert((EndsKeys[i] == TEndsKey{s, s->EndFitting, s->EndDevice, s->GetEndKnot()}));
    if (linesRead) {
      TreeStarts[i] = s->LineNo > 0;
      TreeLines[i] = {s->LineNo, s->Pressure};
    }
    assert(TreeStarts[i] == (s->LineNo > 0) && TreeLines[i].Line == s->LineNo && TreeLines[i].Pressure == s->Pressure);
    // Only a taking that cannot fail part way visits the positions.
    if (Numbered) Visit(i);
  }
  // With the first pass's numbering kept, Downstream and the list are those
  // the first pass made its order from (each pass makes it after numbering).
  if (Numbered) {
    TreeBase = base;
    TreeBuilt = EndsFilled = TreeKept = StartsRead = true;
    return true;
  }
  // Every listed segment holds a position (n of them: each one), the tops
  // (no feeder) at rising positions in list order.
  int64_t lastTop = -1;
  for (const auto& p : Net.Paths) {
    const uint32_t k = p->WalkStamp - base;
    if (k >= n || TreeOrder[k] != p.get())
      return false;
    if (TreeUp[k] < 0) {
      if (static_cast<int64_t>(k) <= lastTop)
        return false;
      lastTop = k;
    }
  }
  // Each position's subtree is its continuations' subtrees side by side, in
  // Downstream order; the tops' subtrees side by side make the whole order.
  const auto last = static_cast<int32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const TPipePath* s = TreeOrder[i];
    const int32_t end = TreeEnd[i];
    if (end <= static_cast<int32_t>(i) || end > last)
      return false;
    size_t d = 0;
    auto c = static_cast<int32_t>(i) + 1;
    for (; c < end; c = TreeEnd[static_cast<size_t>(c)], ++d) {
      const auto at = static_cast<size_t>(c);
      if (d >= s->Downstream.size() || s->Downstream[d] != TreeOrder[at] || TreeUp[at] != static_cast<int32_t>(i) ||
          TreeEnd[at] <= c || TreeEnd[at] > end)
        return false;
    }
    if (c != end || d != s->Downstream.size())
      return false;
  }
  for (int32_t c = 0; c < last; c = TreeEnd[static_cast<size_t>(c)])
    if (TreeUp[static_cast<size_t>(c)] != -1)
      return false;
  TreeBase = base;
  TreeBuilt = EndsFilled = TreeKept = StartsRead = true;
  return true;
}

namespace {
/// IsRiser of a rising segment from A to B that no meter feeds and that is
/// not buried (apart, so that the test most segments fail stays short).
/// Starts: AdditionStart may be set (else it is known clear and not read).
[[gnu::noinline]] bool RisesBetweenStoreys(IPlanProject* Project, const TPipePath* S, const TPipeKnot* A,
                                           const TPipeKnot* B, bool Starts)
{
  if (!SamePoint(A->Position(), B->Position()))
    return false;
  IPlan* low = Project ? Project->NetAtElevation(A->Z < 0, A->Z) : nullptr;
  IPlan* high = Project ? Project->NetAtElevation(B->Z < 0, B->Z) : nullptr;
  if (low == high)
    return false;
  if (Starts && S->AdditionStart)
    return true;
  for (IPlan* plan : {low, high}) {
    if (!plan)
      continue;
    IPlanRegion* room = plan->GetRegionAt(A->Position(), nullptr);
    if (room && room->RoomKind() != 35)
      return true;
  }
  return false;
}

/// TPipe::IsRiser of Net's segment S; with Starts false, where every
/// AdditionStart is known clear.
bool RiserTest(const TPipe& Net, const TPipePath* S, bool Starts)
{
  if (!S || S->FedByCounter || S->Buried)
    return false;
  const TPipeKnot* a = S->GetStartKnot();
  const TPipeKnot* b = S->GetEndKnot();
  return a->Z < b->Z && RisesBetweenStoreys(Net.Project, S, a, b, Starts);
}

/// IsRiser in step 14 of the pass: step 5 cleared every AdditionStart and
/// only step 22 sets them again, so the mark, on the run marks' line that
/// the root's first sweep does not read otherwise, is not read.
bool RiserInPass(const TPipe& Net, const TPipePath* S)
{
  assert(!S || !S->AdditionStart);
  return RiserTest(Net, S, false);
}
} // namespace

bool TPipe::IsRiser(const TPipePath* S) const { return RiserTest(*this, S, true); }

namespace {
/// Step 5 of the pass on S's run marks' line: the run marks, the entry
/// marks and the side-building mark cleared; the entry values, on a line of
/// their own, only where a walk wrote them.
void ClearRunMarks(TPipePath& S)
{
  S.SideBuildingOnly = S.AboveLimit = false;
  S.LineCategory = 0;
  S.BuildingEntry = S.InsideBuilding = false;
  S.UnitEntry = S.UnitEntryVisited = false;
  if (S.EntryValuesSet) {
    S.EntryValuesSet = false;
    S.EntryDistance = 0;
    S.EntryRoom = nullptr;
    S.UnitEntryDistance = S.UnitRemainder = 0;
    S.UnitRegion = nullptr;
    S.StoreyHeight = 0;
    S.WallCrossings.clear();
  }
  S.RiserBelow = S.VerticalRun = S.VerticalJoined = S.AfterBuried = S.BelowBranch = false;
  S.AfterMainVaneOrRegulator = S.AfterSolenoid = S.AfterInsulatingJoint = S.AfterFilter = false;
  S.MultiStoreyBranch = S.ParallelBranchLine = S.AdditionStart = S.Exposed = S.ShowsMgAnode = false;
}

/// Step 5 of the pass on S's first marks' line: the parent line and family
/// cleared and, with Marks, the meter-fed and consumption marks. Whether S
/// is buried (on the same line).
bool ClearFirstMarks(TPipePath& S, bool Marks)
{
  S.ParentLine = 0;
  S.LineFamily = 0;
  if (Marks) {
    S.FedByCounter = S.AfterCounter = S.CounterFlag = false;
    S.Counter = nullptr;
    S.InConsumptionSubtree = false;
    S.ConsumptionVane = nullptr;
  }
  return S.Buried;
}

#ifndef NDEBUG
/// A segment's first marks' line as the pass's step 6 leaves it, with
/// whether its consumption valve has one below.
struct TFirstMarks {
  const TPipePart* Counter;
  const TPipePart* Vane;
  int ParentLine, LineFamily;
  bool Fed, After, Flag, InSubtree, Below;
  bool operator==(const TFirstMarks&) const = default;
};

std::vector<TFirstMarks> FirstMarksOf(const TPipe& Net)
{
  std::vector<TFirstMarks> m;
  for (const auto& p : Net.Paths) {
    auto* v = ClassCast<TVane>(p->GetConsumptionVane());
    m.push_back({p->Counter, p->ConsumptionVane, p->ParentLine, p->LineFamily, p->FedByCounter, p->AfterCounter,
                 p->CounterFlag, p->InConsumptionSubtree, v && v->HasConsumptionVaneBelow});
  }
  return m;
}
#endif

/// Whether S's run marks' line stands as ClearRunMarks leaves it.
[[maybe_unused]] bool RunMarksCleared(const TPipePath& S)
{
  return !S.SideBuildingOnly && !S.AboveLimit && S.LineCategory == 0 && !S.BuildingEntry && !S.InsideBuilding &&
         !S.UnitEntry && !S.UnitEntryVisited && !S.EntryValuesSet && !S.RiserBelow && !S.VerticalRun &&
         !S.VerticalJoined && !S.AfterBuried && !S.BelowBranch && !S.AfterMainVaneOrRegulator && !S.AfterSolenoid &&
         !S.AfterInsulatingJoint && !S.AfterFilter && !S.MultiStoreyBranch && !S.ParallelBranchLine &&
         !S.AdditionStart && !S.Exposed && !S.ShowsMgAnode;
}
} // namespace

namespace {
/// What step 14's first sweep keeps of each position of the root's slice of
/// the order (its marks, continuations and family) for the positions below
/// it, the risers' carry and the second sweep: a few bytes a position. The
/// line and parent line a position hands down are its segment's own, which
/// the sweep has just read and written.
enum : uint8_t {
  atRiser = 1,
  atVertical = 2,
  atBuried = 4,
  atJoined = 8,
  atAfterBuried = 16,
  atBelow = 32,
  atConsumption = 64,
  atBelowConsumption = 128
};
struct TRootMarks {
  uint8_t Marks = 0;
  /// Continuations, counted up to 2.
  uint8_t Kids = 0;
  /// The line family its continuations take.
  uint8_t Family = 0;
  bool operator==(const TRootMarks&) const = default;
};
}  // namespace

bool TPipe::TLookups::MarkBelowInTreeOrder(std::vector<uint8_t>& AtVane, bool& Buried)
{
  // What lies above the positions of a subtree: the meter and the
  // consumption valve listed last (with their list positions) and the
  // nearest valve, which has a valve below when a position below it ends
  // at one. Only a position with a meter or valve at its end changes it, so
  // only those are stacked; the top is the last of them whose subtree holds
  // the position swept.
  struct TAbove {
    int32_t End = 0;
    int32_t MeterList = -1, VaneList = -1;
    TCounter* Meter = nullptr;
    TVane* Vane = nullptr;
    TVane* Nearest = nullptr;
  };
  const TAbove none;
  std::vector<TAbove> stack;
  bool copper = false, buried = false;
  const size_t n = TreeOrder.size();
  // Of a position's ends only the meter and the consumption valve are read:
  // where the fill noted the roles (a byte a position), the 64-byte ends of
  // the few positions ending at either, else every position's.
  const bool rolesNoted = EndRolesNoted && TreeEndRoles.size() == n;
  constexpr uint8_t kRead = EndConsumption | EndMeter;
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      FetchAheadToWrite(&TreeOrder[i + kAhead]->ParentLine);
    while (!stack.empty() && static_cast<size_t>(stack.back().End) <= i)
      stack.pop_back();
    const TAbove& above = stack.empty() ? none : stack.back();
    const uint8_t roles = rolesNoted ? TreeEndRoles[i] : RolesOf(TreeEnds[i]);
    assert(roles == RolesOf(TreeEnds[i]));
    const TLoadEnds* e = (roles & kRead) != 0 ? &TreeEnds[i] : nullptr;
    TCounter* const meter = e ? e->Meter : nullptr;
    TVane* const vane = e ? e->ConsumptionVane : nullptr;
    const bool consumption = (roles & EndConsumption) != 0;
    const int32_t k = TreeList[i];
    TPipePath* s = TreeOrder[i];
    buried = ClearFirstMarks(*s, false) || buried;
    s->FedByCounter = above.Meter != nullptr;
    s->Counter = above.Meter;
    s->AfterCounter = above.Meter && TreeOrder[static_cast<size_t>(TreeUp[i])]->EndDevice == above.Meter;
    s->CounterFlag = above.Meter && above.Meter->CopperInUnit;
    s->InConsumptionSubtree = above.Vane != nullptr;
    s->ConsumptionVane = vane && k > above.VaneList ? vane : above.Vane;
    if (consumption && above.Nearest) above.Nearest->HasConsumptionVaneBelow = true;
    copper = copper || (meter && meter->CopperInUnit);
    AtVane[static_cast<size_t>(k)] = consumption;
    if ((meter || vane) && static_cast<size_t>(TreeEnd[i]) > i + 1) {
      TAbove below = above;
      below.End = TreeEnd[i];
      if (meter && k > above.MeterList) {
        below.Meter = meter;
        below.MeterList = k;
      }
      if (vane) {
        if (k > above.VaneList) {
          below.Vane = vane;
          below.VaneList = k;
        }
        below.Nearest = vane;
      }
      stack.push_back(below);
    }
  }
  Buried = buried;
  return copper;
}

void TPipe::TLookups::BeginPassParts(size_t Parts)
{
  PassFollows.assign(Parts, 0);
  // Which parts are meters, noted for the unit entries and the meters' move.
  PassMeters.assign(Parts, 0);
  LabelParts.clear();
  LabelPaths.clear();
}

void TPipe::TLookups::NotePassPart(size_t I, TPipePart& Part, int32_t Kind, TPartClasses& Classes)
{
  const TPartClasses::TRoles& roles = Classes(Part);
  // The line labels in list order, for UpdateLineLabels.
  if (roles.Label) {
    LabelParts.push_back(&Part);
    LabelPaths.push_back(Part.Path);
  }
  if (roles.Counter || roles.NamedCounter)
    PassMeters[I] = static_cast<uint8_t>((roles.Counter ? PassMeter : 0) | (roles.NamedCounter ? PassNamedMeter : 0));
  if (roles.Vane) {
    auto* v = static_cast<TVane*>(&Part);
    v->HasConsumptionVaneBelow = false;
    v->OnParallelBranch = false;
  }
  uint8_t f = Kind == 0 ? FollowsMainVane : 0;
  if (!roles.Counter) {
    if (Kind == 6)
      f |= FollowsSolenoid;
    else if (roles.Follow == TPartClasses::fRegulator)
      f |= FollowsRegulator;
    else if (roles.Follow == TPartClasses::fInsulatingJoint)
      f |= FollowsInsulatingJoint;
    else if (roles.Follow == TPartClasses::fFilter)
      f |= FollowsFilter;
  }
  if (f && Part.Path)
    PassFollows[I] = f;
}

TPipePath* TPipe::GetSelectedPath() const
{
  if (SelectionKind != pskPath || SelectionIndex < 0 || SelectionIndex >= static_cast<int32_t>(Paths.size()))
    return nullptr;
  return Paths[static_cast<size_t>(SelectionIndex)].get();
}

// ---------------------------------------------------------------------------
// The calculation pass
// ---------------------------------------------------------------------------

bool TPipe::Calculate(bool Analyse)
{
  const bool addition = IsAddition(*this);
  const bool liveLine = FromLiveLine(*this);
  TLookups& lookups = Lookups();

  // 1-3. Counters, knot and segment working fields, numbering. The second
  // pass keeps the first pass's numbering (lines, directions, Downstream,
  // end parts, ways, the knots' visits) when everything it read stands: it
  // would make the same again (docs/recalculation.md).
  const bool numbered = lookups.NumberingStands(*this, liveLine);
  lookups.NumberingKept = false;
  const bool marksKept = std::exchange(lookups.PassMarksKept, false);
  const bool parentsClear = std::exchange(lookups.PassParentsClear, false);
  const bool runMarksNoted = std::exchange(lookups.PassRunMarksNoted, false);
  lookups.PassOrderRoot = nullptr;
  MaxLineNo = 0;
  LineCounter = 1;
  SequenceCounter = 1;
  // The drawing's offsets after a knot's first line: only the drawing
  // writes them, so the second of two passes finds them as the first left
  // them (cleared) and leaves them.
  const bool offsetsCleared = lookups.PartsStand;
  // The sweeps below write lines of objects that lie apart (a knot's two
  // lines, a segment's three, a meter-fed segment's links): each one's
  // lines are asked for to be written kClearAhead places ahead.
  constexpr size_t kClearAhead = 32;
  // Where the numbering's clearing counts the knot index, it clears each
  // knot's pass marks as it numbers the knot (writing the line they lie
  // on): nothing before the numbering reads them. The meter marks belong to
  // the drawing; nothing in the pass reads them.
  const bool knotsMet = !numbered && lookups.CountsKnotsForNumbering();
  // The second pass with the first pass's numbering kept would clear only
  // what the first pass cleared: nothing in a pass writes those members.
  const size_t knots = offsetsCleared && (numbered || knotsMet) ? 0 : Knots.size();
  for (size_t i = 0; i < knots; ++i) {
    if (i + kClearAhead < knots) {
      const TPipeKnot* ahead = Knots[i + kClearAhead].get();
      if (!knotsMet)
        FetchAheadToWrite(&ahead->PassByte);
      if (!offsetsCleared)
        FetchAheadToWrite(&ahead->IsoShiftX);
    }
    TPipeKnot* k = Knots[i].get();
    if (!knotsMet)
      TLookups::ClearKnotPassMarks(*k, !numbered);
    if (!offsetsCleared) {
      k->IsoShiftX = k->IsoShiftY = 0;
      k->IsoPlanShiftX = k->IsoPlanShiftY = 0;
      k->MeterShiftX = k->MeterShiftY = 0;
    }
  }
  // The segments' parent lines and addition starts are cleared with the
  // other marks in step 5: the numbering reads neither. A knot no segment
  // reaches is cleared after it.
  if (!numbered && !lookups.ClearForNumbering(*this, liveLine, knotsMet) && knotsMet)
    for (auto& k : Knots)
      TLookups::ClearKnotPassMarks(*k, true);
  assert(!knotsMet || std::all_of(Knots.begin(), Knots.end(), [](const auto& K) {
           return !K->Visited && !K->Looped && K->IsoHeight == 0 && K->PassByte == 0 && !K->MeterRef && !K->MeterTurn;
         }));
  // The walk index the numbering makes takes what it reads of the parts
  // from the part index's walk over them.
  lookups.WalkPartsAsked = !numbered && !lookups.WalkIndexStands(*this);
  // So does step 5 (below) unless it may keep what the first pass noted:
  // nothing before it changes the parts, their segments or valve kinds.
  lookups.PassPartsAsked = !(marksKept && offsetsCleared && numbered);
  lookups.PassPartsNoted = false;
  const bool ownIndex = BeginPartIndex();
  if (numbered) {
    MaxLineNo = LineCounter = lookups.NumberedLines;
    SequenceCounter = lookups.NumberedSequences;
    CurrentVanePath = lookups.NumberedVanePath;
  } else {
    // The knots' visits were cleared just above.
    lookups.KnotVisitsCleared = true;
    if (lookups.FirstOfTwoPasses) {
      NumberNetwork(liveLine);
      lookups.RecordNumbering(*this);
    } else {
      NumberNetwork(liveLine);
    }
  }

  // 4. Addition projects renumber from the consumption valves unless one
  // with a meter below carries more than the in-unit limit.
  bool renumber = false;
  if (addition) {
    renumber = true;
    for (auto& p : Paths) {
      auto* v = AsVane(p->GetConsumptionVane());
      if (v && !p->Downstream.empty() && p->CounterBelow && v->Load > InUnitLimit(*this)) {
        renumber = false;
        break;
      }
    }
    if (renumber) {
      ClearWays();
      for (auto& k : Knots)
        k->Visited = k->Looped = false;
      LineCounter = 0;
      SequenceCounter = 1;
    }
  }

  // 5. Marks cleared. What steps 15 and 17 follow from each part is noted
  // by list position as its class is asked here: the parts, their segments
  // and valve kinds stand through the pass (only the meters' move at its
  // end reorders the list).
  // The second of two passes that keeps the first pass's numbering, after a
  // first that did not renumber nor move a meter, takes what the first
  // noted of the parts and leaves the marks of step 6 as the first made
  // them: what they read (the tree, the end parts, the parts and their
  // classes) is what the first pass read, and nothing in between writes
  // them (docs/recalculation.md).
  const bool marksStand = marksKept && offsetsCleared && numbered && !renumber &&
                          lookups.PassFollows.size() == Parts.size() && lookups.PassMeters.size() == Parts.size() &&
                          lookups.PassAtVane.size() == Paths.size();
  // Where the marks stand and the first pass left every parent line
  // cleared, the first marks' line stands as this step would leave it: the
  // meter-fed and consumption marks as step 6 made them, the line families
  // cleared (the first of two passes writes none) and the parent lines
  // cleared; whether some segment is buried stands too (nothing in a pass
  // writes it). Only the run marks' line is written then.
  const bool firstLineStands = marksStand && parentsClear;
  TLookups::TPartClasses classes;
  std::vector<uint8_t>& follows = lookups.PassFollows;
  // The part index's walk made the notes when it ran in this pass.
  const bool partsWalked = std::exchange(lookups.PassPartsNoted, false) && !marksStand;
  const size_t partsNoted = marksStand || partsWalked ? 0 : Parts.size();
  if (!marksStand && !partsWalked)
    lookups.BeginPassParts(Parts.size());
  lookups.PassMetersNoted = true;
  // The parts lie apart in memory: each one's first line is asked for
  // kPartsAhead places before its class is (a loop this short needs the
  // load started some two dozen parts ahead to cover a trip to memory).
  constexpr size_t kPartsAhead = 24;
  for (size_t i = 0; i < partsNoted; ++i) {
    if (i + kPartsAhead < partsNoted)
      FetchAhead(Parts[i + kPartsAhead].get());
    TPipePart* part = Parts[i].get();
    lookups.NotePassPart(i, *part, part->VaneKind(), classes);
  }
  lookups.LabelPartsNoted = true;
  // Where the first line stands and the first of two passes noted the
  // segments whose run marks it wrote after its own clearing, every other
  // segment's run marks' line stands as this step would leave it too: only
  // the noted segments are cleared, and the sweep is left out. The load
  // passes below read the mark of the spreading (AfterMainVaneOrRegulator)
  // as cleared.
  const bool runLineStands = firstLineStands && runMarksNoted;
  std::vector<TPipePath*>& runMarked = lookups.PassRunMarked;
  for (size_t i = 0, marked = runLineStands ? runMarked.size() : 0; i < marked; ++i) {
    if (i + kClearAhead < marked)
      FetchAheadToWrite(&runMarked[i + kClearAhead]->LineCategory);
    ClearRunMarks(*runMarked[i]);
  }
  runMarked.clear();
  assert(!runLineStands || std::all_of(Paths.begin(), Paths.end(), [](const auto& P) {
           return P->ParentLine == 0 && P->LineFamily == 0 && RunMarksCleared(*P);
         }));
  // The anode marks are cleared here too (on the line of the other marks),
  // and whether some segment is buried noted for them (MarkMgAnodes).
  // Where step 6 (below) marks the meter-fed and consumption subtrees, the
  // first marks' line is left to it: it writes the line once, cleared or
  // marked. Nothing in between reads the line.
  const bool marksLater = !marksStand;
  const bool firstLineHere = !firstLineStands && !marksLater;
  bool buried = false;
  const size_t paths = runLineStands ? 0 : Paths.size();
  for (size_t i = 0; i < paths; ++i) {
    if (i + kClearAhead < paths) {
      const TPipePath* ahead = Paths[i + kClearAhead].get();
      if (firstLineHere)
        FetchAheadToWrite(&ahead->ParentLine);
      FetchAheadToWrite(&ahead->LineCategory);
    }
    TPipePath* p = Paths[i].get();
    if (firstLineHere)
      buried = ClearFirstMarks(*p, false) || buried;
    assert(marksLater || (p->ParentLine == 0 && p->LineFamily == 0));
    ClearRunMarks(*p);
    if (renumber)
      p->LineNo = 0;
  }
  assert(!firstLineStands ||
         lookups.SomeBuried == std::any_of(Paths.begin(), Paths.end(), [](const auto& P) { return P->Buried; }));
  if (firstLineHere)
    lookups.SomeBuried = buried;
  // The numbering dropped the line index as it ended; only the line numbers
  // cleared for the renumbering change what the index holds since.
  if (renumber)
    InvalidateLineIndex();

  // 6. Meter-fed and consumption subtrees (walks 1 and 2).
  ConsumptionVaneCount = 0;
  std::vector<TPipePath*> order;
  std::vector<int32_t> feeder;
  // Which segments end at a knot with a consumption valve, by list
  // position: in this pass only the numbering's walks (which give the
  // segments their direction) change it.
  std::vector<uint8_t>& atVane = lookups.PassAtVane;
  if (!marksStand)
    atVane.assign(Paths.size(), 0);
  // The load passes' tree order is made here, before the first of them:
  // only the numbering changes Downstream and the end parts, so they stand
  // from now on (until the renumbering walks of an addition project), and
  // on a tree the subtrees below meters and consumption valves are slices
  // of it, each segment's first feeder its feeder in the tree.
  lookups.StandTreeOrder(true);
  // Step 14's first sweep (below) at position Base + At of the order, over
  // the root's slice from Base: what the walks read of the segment (line,
  // burial, knots, continuations, meter feed), its parent line and family
  // written, what it hands down kept by position (rootMarks), the segments
  // with two or more continuations listed (for the parallel branches of
  // step 20); with Heights the knots' heights noted by list position, with
  // VaneSlices whether it lies below a consumption valve; Roles: the ends'
  // roles hold for the order.
  std::vector<TRootMarks> rootMarks;
  std::vector<TPipePath*> branches;
  auto rootSweepAt = [&](size_t Base, size_t At, bool Heights, bool VaneSlices, bool Roles,
                         bool Redone) __attribute__((always_inline)) {
    TPipePath* s = lookups.TreeOrder[Base + At];
    TRootMarks& m = rootMarks[At];
    if (Heights) {
      const TPipeKnot* k1 = s->Knot1;
      const TPipeKnot* k2 = s->Knot2;
      TLookups::TListHeights& h = lookups.ListHeights[static_cast<size_t>(lookups.TreeList[Base + At])];
      h.Knots = k1 && k2;
      if (h.Knots) {
        h.Z1 = k1->Z;
        h.Z2 = k2->Z;
        h.BoxStorey = s->Buried && s->ShowOnServiceBoxFloor;
      }
    }
    const bool vane = VaneSlices && atVane[static_cast<size_t>(lookups.TreeList[Base + At])] != 0;
    const size_t fi = At > 0 ? static_cast<size_t>(lookups.TreeUp[Base + At]) - Base : 0;
    // The feeder (before in the order) was swept just before its subtree.
    const TPipePath* fs = At > 0 ? lookups.TreeOrder[Base + fi] : nullptr;
    TRootMarks* fm = At > 0 ? &rootMarks[fi] : nullptr;
    s->ParentLine = !fs ? 0 : s->LineNo == fs->LineNo ? fs->ParentLine : fs->LineNo;
    const bool fedRiser = fm && (fm->Marks & atRiser);
    if (Redone) {
      if (RiserInPass(*this, s) || (fedRiser && s->IsVertical()))
        m.Marks = atRiser;
      return;
    }
    const bool vertical = s->IsVertical();
    const bool buried = s->Buried;
    m.Marks = static_cast<uint8_t>(
        (vertical ? atVertical : 0) | (buried ? atBuried : 0) |
        (RiserInPass(*this, s) || (vertical && fedRiser) ? atRiser : 0) |
        (fm && (fm->Marks & atBuried) && !buried ? atAfterBuried : 0) | (vane ? atConsumption : 0) |
        (fm && (fm->Marks & (atConsumption | atBelowConsumption)) ? atBelowConsumption : 0));
    m.Kids = static_cast<uint8_t>(std::min<size_t>(s->Downstream.size(), 2));
    if (m.Kids > 1)
      branches.push_back(s);
    // The feeder's only continuation is this one.
    if (vertical && fm && (fm->Marks & atVertical) && fm->Kids == 1) {
      if (!fs->EndsAtCounter() && !fs->EndsAtRegulatorX())
        fm->Marks |= atJoined;
    }
    uint8_t family = fm ? fm->Family : 1;
    s->LineFamily = family;
    // Whether the segment ends at a meter is its end's role where the
    // roles hold for the order (the meter's class is not read then).
    assert(!Roles || ((lookups.TreeEndRoles[Base + At] & TLookups::EndMeter) != 0) == s->EndsAtCounter());
    if (m.Kids == 1) {
      if (family == 1 &&
          (Roles ? (lookups.TreeEndRoles[Base + At] & TLookups::EndMeter) != 0 : s->EndsAtCounter()))
        family = 3;
    } else if (family == 3 && s->FedByCounter) {
      family = 4;
    }
    m.Family = family;
  };
  // The last of two passes, keeping the first pass's numbering and marks,
  // makes that sweep as it takes the first pass's order, which writes each
  // position's first line (its stamp) in the same order: the root's slice
  // and everything the sweep reads stand from here to step 14 (only the
  // numbering writes lines, feeds, continuations and end parts, no step of
  // the pass the knots, burials or meter feeds, and nothing before step 14
  // reads the parent lines and families it writes). Step 14 takes it when
  // its slice is the one swept.
  bool rootSwept = false;
  size_t sweptBase = 0, sweptCount = 0;
  bool sweptHeights = false, sweptVaneSlices = false, sweptRoles = false;
  TPipePath* sweptRoot = nullptr;
  bool sweepsAsTaken = false;
  if (const size_t n = Paths.size(); numbered && marksStand && !lookups.FirstOfTwoPasses && RootKnot &&
                                     n > 0 && lookups.TreeOrder.size() == n && lookups.TreeEnd.size() == n &&
                                     lookups.TreeUp.size() == n && lookups.TreeList.size() == n) {
    sweptRoot = FindPathStartingAt(RootKnot);
    if (const auto top = std::find(lookups.TreeOrder.begin(), lookups.TreeOrder.end(), sweptRoot);
        sweptRoot && top != lookups.TreeOrder.end()) {
      sweptBase = static_cast<size_t>(top - lookups.TreeOrder.begin());
      sweptCount = static_cast<size_t>(lookups.TreeEnd[sweptBase]) - sweptBase;
      sweptHeights = sweptCount == n;
      sweptVaneSlices = sweptHeights && atVane.size() == n;
      // The ends the taking keeps are the first pass's, and so are the
      // roles its fill noted with them.
      sweptRoles = lookups.EndRolesNoted && lookups.TreeEndRoles.size() == n && lookups.TreeEnds.size() == n;
      rootMarks.assign(sweptCount, TRootMarks{});
      if (sweptHeights) lookups.ListHeights.resize(n);
      sweepsAsTaken = true;
    }
  }
  auto sweepAsTaken = [&rootSweepAt, order = lookups.TreeOrder.data(), base = sweptBase,
                       end = sweepsAsTaken ? sweptBase + sweptCount : 0, heights = sweptHeights,
                       vanes = sweptVaneSlices, roles = sweptRoles](size_t At) {
    // The order's taking asks for each position's first line; the second
    // line is asked for 2 * kAhead positions ahead, the knots kAhead
    // positions (on the first line, in by then).
    constexpr size_t kAhead = 16;
    if (At < base || At >= end) return;
    if (At + 2 * kAhead < end) FetchAhead(&order[At + 2 * kAhead]->EndDevice);
    if (At + kAhead < end) {
      FetchAhead(order[At + kAhead]->Knot1);
      FetchAhead(order[At + kAhead]->Knot2);
    }
    rootSweepAt(base, At - base, heights, vanes, roles, false);
  };
  // An order built here places each listed segment once, at the position
  // whose list index names it (BuildTreeOrder leaves none when a segment is
  // fed twice or the walks from the tops miss one).
  bool builtWhole = false;
  if (lookups.TakeFirstPassOrder(*this, numbered, !renumber, sweepAsTaken)) {
    rootSwept = sweepsAsTaken && numbered;
  } else {
    branches.clear();
    lookups.SettledForSecondPass = false; // the order is made again
    lookups.OpenTreeOrder(*this);
    builtWhole = lookups.TreeBuilt && lookups.TreeOrder.size() == Paths.size() &&
                 lookups.TreeList.size() == Paths.size() && lookups.EndsFilled;
  }
#ifdef NDEBUG
  constexpr bool marksCompared = false;
#else
  constexpr bool marksCompared = true;
  std::vector<TFirstMarks> swept;
#endif
  // Each list position's tree position from the order's list indexes
  // (each checked against the list), so that a segment with nothing at its
  // end is not read: made where the marks below are made in list order, or
  // to learn whether an order not built here holds every segment.
  std::vector<int32_t> positions;
  size_t positioned = 0;
  if (const size_t n = Paths.size(); !marksStand && (!builtWhole || marksCompared) && lookups.TreeBuilt &&
                                     lookups.TreeOrder.size() == n && lookups.TreeList.size() == n) {
    positions.assign(n, -1);
    for (size_t i = 0; i < n; ++i)
      if (const auto k = static_cast<size_t>(lookups.TreeList[i]);
          k < n && Paths[k].get() == lookups.TreeOrder[i]) {
        positioned += positions[k] < 0;
        positions[k] = static_cast<int32_t>(i);
      }
  }
  assert(!builtWhole || marksStand || positioned == Paths.size());
  // Where the order holds every segment with its ends filled, one sweep
  // over it writes each segment's first marks' line, cleared or marked
  // (MarkBelowInTreeOrder); otherwise the line is cleared in list order and
  // the subtrees are marked one by one below. A debug build does both and
  // compares them.
  const bool marksInOrder = marksLater && (builtWhole || positioned == Paths.size()) && lookups.EndsFilled;
  bool copperLines = marksStand;
  if (marksInOrder) {
    copperLines = lookups.MarkBelowInTreeOrder(atVane, buried);
    lookups.SomeBuried = buried;
#ifndef NDEBUG
    swept = FirstMarksOf(*this);
#endif
  }
  if (marksLater && (!marksInOrder || marksCompared)) {
    for (size_t i = 0; i < Paths.size(); ++i) {
      if (i + kClearAhead < Paths.size())
        FetchAheadToWrite(&Paths[i + kClearAhead]->ParentLine);
      buried = ClearFirstMarks(*Paths[i], true) || buried;
    }
    lookups.SomeBuried = buried;
  }
  [[maybe_unused]] const bool sweptCopper = copperLines;
  if (marksInOrder && marksCompared) {
    copperLines = false;
    for (auto& p : Paths)
      if (auto* v = AsVane(p->GetConsumptionVane()))
        v->HasConsumptionVaneBelow = false;
  }
  // Whether some segment may be an in-unit copper one (CounterFlag): only
  // this step marks them, below meters with in-unit copper; where it does
  // not run, the first pass's marks stand.
  for (size_t k = 0, marked = marksStand || (marksInOrder && !marksCompared) ? 0 : Paths.size(); k < marked; ++k) {
    auto& p = Paths[k];
    const int32_t at = positions.empty() ? lookups.TreePosition(p.get()) : positions[k];
    const auto end = at >= 0 ? lookups.TreeEnd[static_cast<size_t>(at)] : 0;
    // The end device and the consumption valve at the end knot of the
    // segments the order holds were asked as its ends were filled (under
    // this part index).
    const TLookups::TLoadEnds* ends =
        at >= 0 && lookups.EndsFilled ? &lookups.TreeEnds[static_cast<size_t>(at)] : nullptr;
    auto* meter = ends ? ends->Meter : classes.Counter(p->EndDevice);
    copperLines = copperLines || (meter && meter->CopperInUnit);
    if (meter && at >= 0) {
      for (auto i = static_cast<size_t>(at) + 1; i < static_cast<size_t>(end); ++i) {
        if (i + kClearAhead < static_cast<size_t>(end))
          FetchAheadToWrite(&lookups.TreeOrder[i + kClearAhead]->FedByCounter);
        TPipePath* s = lookups.TreeOrder[i];
        s->FedByCounter = true;
        s->Counter = meter;
        s->AfterCounter = lookups.TreeOrder[static_cast<size_t>(lookups.TreeUp[i])]->EndDevice == meter;
        s->CounterFlag = meter->CopperInUnit;
      }
    } else if (meter) {
      TLookups::SubtreeInto(*this, p.get(), order);
      TLookups::FirstFeeders(*this, order, feeder);
      for (size_t i = 0; i < order.size(); ++i) {
        TPipePath* s = order[i];
        if (s == p.get())
          continue;
        s->FedByCounter = true;
        s->Counter = meter;
        const TPipePath* f = feeder[i] >= 0 ? order[static_cast<size_t>(feeder[i])] : nullptr;
        s->AfterCounter = f && f->EndDevice == meter;
        s->CounterFlag = meter->CopperInUnit;
      }
    }
    TPipePart* const consumption = ends ? ends->ConsumptionPart : p->GetConsumptionVane();
    atVane[k] = consumption != nullptr;
    if (auto* vane = ends ? ends->ConsumptionVane : AsVane(consumption)) {
      p->ConsumptionVane = vane;
      auto mark = [vane](TPipePath* s, bool Below) {
        s->InConsumptionSubtree = true;
        s->ConsumptionVane = vane;
        if (Below)
          vane->HasConsumptionVaneBelow = true;
      };
      if (at >= 0)
        for (auto i = static_cast<size_t>(at) + 1; i < static_cast<size_t>(end); ++i) {
          TPipePath* s = lookups.TreeOrder[i];
          mark(s, ends ? lookups.TreeEnds[i].ConsumptionPart != nullptr : s->GetConsumptionVane() != nullptr);
        }
      else
        TLookups::ForEachBelow(*this, p.get(), [&mark](TPipePath* s) { mark(s, s->GetConsumptionVane() != nullptr); });
    }
  }
#ifndef NDEBUG
  assert(!marksInOrder || (FirstMarksOf(*this) == swept && copperLines == sweptCopper));
#endif
  lookups.DropTreeOrder();

  // 7-8. Loads; the renumbering walks; the consumption valve count. Only
  // the numbering changes Downstream and the end parts: the load passes
  // keep one tree order in between.
  if (renumber)
    LineCounter = 1;
  // The fitting counts and unit-valve tallies are read only after the
  // third load pass of the pass that is not redone.
  Lookups().CountsLater = true;
  ComputeLoads();
  if (renumber) {
    RenumberFromConsumptionVanes();
    Lookups().StandTreeOrder(true);
    for (size_t k = 0; k < Paths.size(); ++k)
      atVane[k] = Paths[k]->GetConsumptionVane() != nullptr;
  }
  bool reportsVane = false;
  for (const uint8_t v : atVane)
    if (v) {
      ++ConsumptionVaneCount;
      reportsVane = true;
    }
  // The first of two passes: the second one clears and makes again every
  // mark set after the last load pass, so they are left to it. What the
  // second pass reads (valve loads, copper size indexes, the parts order,
  // the building's main valve) is still made here.
  const bool redone = Lookups().FirstOfTwoPasses && reportsVane;

  // 9. Above the in-unit limit (walk 3). The tree below the root segment
  // no longer changes in this pass: its walks share one order.
  // (Found already where step 6 swept the root's slice: no step between
  // changes a segment's start.)
  TPipePath* root = rootSwept ? sweptRoot : RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  assert(root == (RootKnot ? FindPathStartingAt(RootKnot) : nullptr));
  // While the load passes keep their tree order (Downstream a tree that
  // stands), the root's walk is the slice of it from the root to the end
  // of its subtree, and each segment's first feeder there is its feeder in
  // the tree: rootAt is the root's position in it, -1 without it.
  ptrdiff_t rootAt = -1;
  if (const TLookups& l = Lookups(); root && l.TreeStands && l.TreeKept && l.TreeOrder.size() == Paths.size()) {
    const auto at = std::find(l.TreeOrder.begin(), l.TreeOrder.end(), root);
    if (at != l.TreeOrder.end()) {
      rootAt = at - l.TreeOrder.begin();
      order.assign(at, l.TreeOrder.begin() + l.TreeEnd[static_cast<size_t>(rootAt)]);
    }
  }
  if (root && rootAt < 0)
    TLookups::SubtreeInto(*this, root, order);
  if (addition && !renumber && root) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      TPipePath* s = *it;
      if (auto* v = AsVane(s->GetConsumptionVane()))
        s->AboveLimit = v->Load > InUnitLimit(*this);
      else if (s->Downstream.empty())
        s->AboveLimit = false;
      else
        s->AboveLimit = std::any_of(s->Downstream.begin(), s->Downstream.end(),
                                    [s](const TPipePath* d) { return d != s && d->AboveLimit; });
    }
  }

  // 10-13. Loads again; draw ratios need the isometric box (none here:
  // nothing shifts); parent lines (walk 5); ways pruned.
  Lookups().CountsLater = true;
  ComputeLoads();
  // Over the tree order each segment's feeder comes before it, at its
  // position less rootAt: the parent lines are made there with the walks of
  // step 14 (below).
  const bool treeFeeders = rootAt >= 0 && lookups.TreeStands && lookups.TreeKept;
  // The first of two passes makes of the root's walks (the parent lines
  // here, step 14 below) only what is read before the second pass clears it
  // and makes it again: the riser marks, which the load pass's walks from
  // the riser and live-line starts read. Nothing in this pass reads the
  // parent lines. Without those starts the walks are left to the second
  // pass, and the parent lines stand cleared for it.
  const bool rootWalks = !redone || !LiveLineStarts.empty() || !RiserStarts.empty();
  if (root && !treeFeeders && rootWalks) {
    root->ParentLine = 0;
    for (TPipePath* s : order)
      for (TPipePath* d : s->Downstream)
        if (d != root)
          d->ParentLine = d->LineNo == s->LineNo ? s->ParentLine : s->LineNo;
  }
  // The second pass prunes the ways it keeps or makes; nothing in between
  // reads them.
  if (!redone)
    PruneWays();

  // 14. From the root segment: building entry (walk 6), risers (7),
  // vertical runs (8), buried transitions (9), branches (10). Of these the
  // third load pass reads only the riser marks; the second pass clears the
  // others and makes them again, and nothing in between reads them.
  // Over the tree order the root's line families (walk 18, step 23) are
  // made here too: what they read stands from here on.
  bool familiesMade = false;
  bool branchesListed = false;
  // Whether step 14 wrote every in-unit category of step 21 (the order
  // held every segment).
  bool vaneSlices = false;
  if (root && treeFeeders && rootWalks) {
    // A segment's continuations are the positions it feeds, each after it.
    // One sweep down the order reads what the walks read of each segment
    // (line, burial, knots, continuations, meter feed) and keeps by
    // position what a segment hands down; the risers are carried up the
    // kept values, and a second sweep writes the marks. When the order
    // holds every segment, the first sweep also notes the knots' heights
    // by list position for the storey plans the building entry asks first,
    // and which positions lie below a consumption valve: the second sweep
    // writes their in-unit category (step 21) on the line it writes.
    const size_t n = order.size();
    const auto base = static_cast<size_t>(rootAt);
    const int32_t* up = lookups.TreeUp.data() + base;
    // Each position's list index (the order holds each listed segment once).
    const bool heights = !redone && n == Paths.size() && lookups.TreeList.size() == n;
    // Nothing between here and step 21 reads or writes a category, nor
    // changes which segments end at a consumption valve (the renumbering
    // walks ran before).
    vaneSlices = heights && !renumber && atVane.size() == n;
    // The last pass made the first sweep as it took the first pass's order
    // (step 6) when the root's slice was this one. A debug build sweeps
    // again and compares.
    const bool sweptEarly = rootSwept && !redone && base == sweptBase && n == sweptCount;
    assert(!sweptEarly || (heights == sweptHeights && vaneSlices == sweptVaneSlices));
#ifndef NDEBUG
    const std::vector<TRootMarks> earlyMarks = sweptEarly ? rootMarks : std::vector<TRootMarks>{};
    // With the parent lines and families the early sweep wrote.
    auto linesOf = [&] {
      std::vector<std::pair<int32_t, uint8_t>> lines;
      for (size_t i = 0; i < n; ++i)
        lines.emplace_back(order[i]->ParentLine, order[i]->LineFamily);
      return lines;
    };
    const auto earlyLines = sweptEarly ? linesOf() : decltype(linesOf()){};
    const std::vector<TPipePath*> earlyBranches = branches;
#endif
    if (!sweptEarly || marksCompared) {
      rootMarks.assign(n, TRootMarks{});
      branches.clear();
      if (heights) lookups.ListHeights.resize(n);
      // The segments of the order lie apart in memory and each one's knots
      // are loads that depend on it: a segment's first two lines are asked
      // for 2 * kAhead places before it is read, its knots kAhead places.
      constexpr size_t kAhead = 16;
      const bool endRoles = lookups.EndsFilled && lookups.EndRolesNoted &&
                            lookups.TreeEndRoles.size() == lookups.TreeOrder.size();
      for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) {
          FetchAhead(order[i + 2 * kAhead]);
          FetchAhead(&order[i + 2 * kAhead]->EndDevice);
        }
        if (i + kAhead < n) {
          FetchAhead(order[i + kAhead]->Knot1);
          FetchAhead(order[i + kAhead]->Knot2);
        }
        rootSweepAt(base, i, heights, vaneSlices, endRoles, redone);
      }
    }
    assert(!sweptEarly || (rootMarks == earlyMarks && branches == earlyBranches && linesOf() == earlyLines));
    std::vector<TRootMarks>& at = rootMarks;
    // The building entry notes the segments inside by position for the
    // second sweep.
    std::vector<uint8_t> inside;
    lookups.HeightsListed = heights;
    if (!redone)
      MarkBuildingEntry(root, &inside);
    lookups.HeightsListed = false;
    if (inside.size() != n)
      inside.clear();
    for (size_t i = n; i-- > 1;)
      if (at[i].Marks & atRiser)
        at[static_cast<size_t>(up[i] - rootAt)].Marks |= atRiser;
    // This sweep writes the run marks' line of each segment in tree order:
    // the line is asked for kClearAhead positions ahead.
    for (size_t i = 0; i < n; ++i) {
      if (i + kClearAhead < n)
        FetchAheadToWrite(&order[i + kClearAhead]->RiserBelow);
      TPipePath* s = order[i];
      TRootMarks& a = at[i];
      s->RiserBelow = (a.Marks & atRiser) != 0;
      if (redone)
        continue;
      // The continuations are below a branch below one, or where two or
      // more of them are not side-building only (read only then).
      bool below = (a.Marks & atBelow) != 0;
      if (!below && a.Kids > 1) {
        int32_t open = 0;
        for (const int32_t c : lookups.ChildrenAt(base + i))
          open += lookups.TreeOrder[static_cast<size_t>(c)]->SideBuildingOnly ? 0 : 1;
        below = open > 1;
      }
      if (below)
        for (const int32_t c : lookups.ChildrenAt(base + i))
          at[static_cast<size_t>(c) - base].Marks |= atBelow;
      const bool vertical = (a.Marks & atVertical) != 0, joined = (a.Marks & atJoined) != 0;
      s->VerticalRun = vertical && !joined;
      s->VerticalJoined = joined;
      s->AfterBuried = (a.Marks & atAfterBuried) != 0;
      s->BelowBranch = (a.Marks & atBelow) != 0;
      if (a.Marks & atBelowConsumption)
        s->LineCategory = 1;
      if (!inside.empty())
        s->InsideBuilding = inside[i] != 0;
    }
    familiesMade = !redone;
    branchesListed = !redone && n == Paths.size();
  } else if (root && rootWalks) {
    if (!redone)
      MarkBuildingEntry(root);
    TLookups::FirstFeeders(*this, order, feeder);
    auto feederOf = [&](size_t I) { return feeder[I] >= 0 ? order[static_cast<size_t>(feeder[I])] : nullptr; };
    // Counted as a riser, vertical: by position in the order.
    std::vector<char> counts(order.size(), 0);
    std::vector<char> vertical(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
      TPipePath* s = order[i];
      TPipePath* f = feederOf(i);
      if (redone) {
        if (RiserInPass(*this, s) || (f && counts[static_cast<size_t>(feeder[i])] && s->IsVertical()))
          counts[i] = 1;
        continue;
      }
      vertical[i] = s->IsVertical();
      if (RiserInPass(*this, s) || (vertical[i] && f && counts[static_cast<size_t>(feeder[i])]))
        counts[i] = 1;
      s->VerticalRun = vertical[i];
      s->AfterBuried = f && f->Buried && !s->Buried;
    }
    for (size_t i = order.size(); i-- > 0;) {
      TPipePath* s = order[i];
      s->RiserBelow = counts[i] != 0 || std::any_of(s->Downstream.begin(), s->Downstream.end(),
                                                    [s](const TPipePath* d) { return d != s && d->RiserBelow; });
    }
    if (!redone) {
      for (size_t i = 0; i < order.size(); ++i) {
        TPipePath* f = feederOf(i);
        if (vertical[i] && f && vertical[static_cast<size_t>(feeder[i])] && f->Downstream.size() == 1 &&
            !f->EndsAtCounter() && !f->EndsAtRegulatorX()) {
          f->VerticalJoined = true;
          f->VerticalRun = false;
        }
      }
      root->BelowBranch = false;
      for (TPipePath* s : order) {
        const auto open = std::count_if(s->Downstream.begin(), s->Downstream.end(),
                                        [](const TPipePath* d) { return !d->SideBuildingOnly; });
        const bool below = s->BelowBranch || open > 1;
        for (TPipePath* d : s->Downstream)
          if (d != root)
            d->BelowBranch = below;
      }
    }
  }

  // 15. Below main shut-off valves (walk 11). The first of two passes
  // notes the segments it marks for the next pass's clearing (step 5).
  for (size_t i = 0; i < follows.size(); ++i)
    if (follows[i] & TLookups::FollowsMainVane)
      TLookups::ForEachBelow(*this, Parts[i]->Path, [redone, &runMarked](TPipePath* s) {
        s->AfterMainVaneOrRegulator = true;
        if (redone)
          runMarked.push_back(s);
      });
  // Of the run marks' line the first of two passes writes nothing else
  // after step 5 unless it walks from riser or live-line starts (the riser
  // marks of step 14 and of the load passes), an addition project marks
  // what lies above the in-unit limit (step 9), or a side-building valve
  // makes side-building marks in the load passes (the part index lists
  // those valves while it stands).
  const bool runMarksFew = redone && !rootWalks && !addition && fConsumptionIndexValid && lookups.SideVanes.empty();

  // 16-17. Loads a third time; solenoids, regulators, insulating joints
  // (walk 13) and filters (walk 14).
  Lookups().CountsLater = redone;
  ComputeLoads();
  if (!redone)
    MarkUnitEntries();
  for (size_t i = 0; i < follows.size() && !redone; ++i) {
    const uint8_t f = follows[i];
    if (!(f & ~TLookups::FollowsMainVane))
      continue;
    TPipePart* p = Parts[i].get();
    if (f & TLookups::FollowsSolenoid) {
      TLookups::ForEachBelow(*this, p->Path, [](TPipePath* s) { s->AfterSolenoid = true; });
    } else if (f & TLookups::FollowsRegulator) {
      TLookups::ForEachBelow(*this, p->Path, [](TPipePath* s) { s->AfterMainVaneOrRegulator = true; });
    } else if (f & TLookups::FollowsInsulatingJoint) {
      const TPipePath* current = p->Path;
      TLookups::ForEachOnRun(*this, p->Path, [&current](TPipePath* next) {
        if (current->Buried && !next->Buried)
          return false;
        next->AfterInsulatingJoint = true;
        current = next;
        return true;
      });
    } else if (f & TLookups::FollowsFilter) {
      TLookups::ForEachOnRun(*this, p->Path, [](TPipePath* next) {
        next->AfterFilter = true;
        return true;
      });
    }
  }

  // 18-20. The highest line number; display numbers (step A); parallel
  // branches (walk 15).
  MaxLineNo = LineCounter;
  const auto* options = dynamic_cast<const TOxProjeData*>(Project);
  const bool sideBuildingLines = options && options->ShowSideBuildingLine;
  if (Analyse && redone) {
    // Of the display numbers only the clamped size index of copper lines
    // outlives this pass (none without a copper segment).
    // Each line's first segment is asked for kLinesAhead lines ahead (a
    // loop this short needs the load started some two dozen lines ahead).
    constexpr int32_t kLinesAhead = 32;
    for (int32_t line = 1; copperLines && line <= MaxLineNo; ++line) {
      if (const TLineEntry* ahead = line + kLinesAhead <= MaxLineNo ? LineEntry(line + kLinesAhead) : nullptr)
        FetchAhead(&ahead->First->CounterFlag);
      if (const TLineEntry* e = LineEntry(line);
          e && e->First->IsCopper() && !(e->SideVane && !sideBuildingLines))
        static_cast<void>(GetLineSizeText(line));
    }
  } else if (Analyse) {
    // A new installation's numbers in tree order (step 24) write each
    // segment's display number with its sequence number.
    NumberDisplayLines(options && options->SameNumberForEqualLines, sideBuildingLines, !addition);
  }
  // Each segment with two or more continuations, in any order (the marks
  // are only set): those of the root's walk when it held every segment.
  std::vector<TPipePath*> spread;
  auto markParallel = [&](TPipePath* s) {
    spread.clear();
    for (TPipePath* d : s->Downstream)
      if (d != s && d->UnitValves.SeveralPlans)
        spread.push_back(d);
    if (spread.size() < 2)
      return;
    s->MultiStoreyBranch = true;
    for (TPipePath* head : spread) {
      head->ParallelBranchLine = true;
      TLookups::ForEachOnRun(*this, head, [head](TPipePath* next) {
        if (next->LineNo != head->LineNo)
          return false;
        next->ParallelBranchLine = true;
        return true;
      });
      if (auto* v = AsVane(head->EndFitting); v && v->Kind == 3) {
        v->OnParallelBranch = true;
        continue;
      }
      TLookups::ForEachOnRun(*this, head, [](TPipePath* next) {
        auto* v = AsVane(next->EndFitting);
        if (v && v->Kind == 3) {
          v->OnParallelBranch = true;
          return false;
        }
        return true;
      });
    }
  };
  if (!redone && branchesListed) {
    // The branches lie apart in memory, and so do their continuations
    // (whose tallies are read) and the lists that hold them: each is asked
    // for some branches before it is read.
    constexpr size_t kBranchesAhead = 8;
    const size_t count = branches.size();
    for (size_t j = 0; j < count; ++j) {
      if (j + 4 * kBranchesAhead < count)
        FetchAhead(&branches[j + 4 * kBranchesAhead]->Downstream);
      if (j + 2 * kBranchesAhead < count)
        FetchAhead(branches[j + 2 * kBranchesAhead]->Downstream.data());
      if (j + kBranchesAhead < count)
        for (const TPipePath* d : branches[j + kBranchesAhead]->Downstream)
          FetchAhead(&d->UnitValves);
      markParallel(branches[j]);
    }
  } else if (!redone) {
    for (auto& p : Paths)
      if (p->Downstream.size() >= 2)
        markParallel(p.get());
  }

  // 21. In-unit lines (walk 16): slices of the load passes' tree order
  // while it stands. The last load pass kept its map of the list onto the
  // order (nothing since changed the list): a segment's position is read
  // there, without its segment or stamping the positions again; else the
  // positions are stamped again. Where step 14's second sweep wrote them
  // (below the root, which was above every segment) only whether some
  // segment ends at a consumption valve is asked.
  bool result = false;
  const bool slices = !redone && !vaneSlices && lookups.TreeStands && lookups.TreeKept;
  const std::vector<int32_t>* listAt =
      slices && lookups.MapKept && lookups.KeptTreeOfList.size() == Paths.size() &&
              lookups.TreeOrder.size() == Paths.size() && lookups.TreeEnd.size() == Paths.size()
          ? &lookups.KeptTreeOfList
          : nullptr;
  if (slices && !listAt)
    lookups.OpenTreeOrder(*this);
  for (size_t k = 0; k < Paths.size(); ++k)
    if (atVane[k]) {
      result = true;
      if (redone || vaneSlices)
        continue;
      // A position's slice below it is empty where Downstream is.
      if (listAt) {
        const auto at = static_cast<size_t>((*listAt)[k]);
        for (auto i = at + 1; i < static_cast<size_t>(lookups.TreeEnd[at]); ++i)
          lookups.TreeOrder[i]->LineCategory = 1;
        continue;
      }
      TPipePath* p = Paths[k].get();
      if (p->Downstream.empty())
        continue;
      if (const int32_t at = lookups.TreePosition(p); at >= 0)
        for (auto i = static_cast<size_t>(at) + 1; i < static_cast<size_t>(lookups.TreeEnd[static_cast<size_t>(at)]); ++i)
          lookups.TreeOrder[i]->LineCategory = 1;
      else
        TLookups::ForEachBelow(*this, p, [](TPipePath* s) { s->LineCategory = 1; });
    }
  if (slices && !listAt)
    lookups.DropTreeOrder();
  // The categories step 14 wrote are those of the valves' slices.
  assert(!vaneSlices || [&] {
    const size_t n = Paths.size();
    if (lookups.TreeOrder.size() != n || lookups.TreeEnd.size() != n || lookups.TreeList.size() != n)
      return false;
    std::vector<uint8_t> want(n, 0);
    for (size_t j = 0; j < n; ++j)
      if (atVane[static_cast<size_t>(lookups.TreeList[j])])
        std::fill(want.begin() + static_cast<ptrdiff_t>(j + 1), want.begin() + lookups.TreeEnd[j], uint8_t{1});
    for (size_t i = 0; i < n; ++i)
      if ((lookups.TreeOrder[i]->LineCategory == 1) != (want[i] != 0))
        return false;
    return true;
  }());

  // 22. Live-line subtrees.
  std::vector<TPipePath*> below;
  if (liveLine && !redone)
    for (TPipeKnot* k : LiveLineStarts) {
      std::vector<TPipePath*> at;
      CollectPathsAtKnot(k, at);
      for (TPipePath* s : at) {
        TLookups::SubtreeInto(*this, s, below);
        for (TPipePath* b : below)
          b->AdditionStart = true;
      }
    }

  // 23. The building's main valve (walk 17) and line families (walk 18).
  auto markFamilies = [](TPipePath* R, const std::vector<TPipePath*>& Order) {
    for (TPipePath* s : Order) {
      uint8_t f = s->LineFamily;
      if (s->Downstream.size() == 1) {
        if (f == 1 && s->EndsAtCounter())
          f = 3;
      } else if (f == 3 && s->FedByCounter) {
        f = 4;
      }
      for (TPipePath* d : s->Downstream)
        if (d != R)
          d->LineFamily = f;
    }
  };
  if (root) {
    TVane* deepest = nullptr;
    auto consider = [&deepest](TPipePath* s) {
      if (auto* v = AsVane(s->EndFitting); v && v->Kind == 0) {
        v->IsBuildingMainVane = false;
        deepest = v;
      }
      return true;
    };
    consider(root);
    TLookups::ForEachOnRun(*this, root, consider);
    if (deepest)
      deepest->IsBuildingMainVane = true;
    if (!redone && !familiesMade) {
      root->LineFamily = 1;
      markFamilies(root, order);
    }
  }

  // 24. New installations: display numbers in tree order (step B). Without
  // the analysis the second pass goes on from these numbers.
  if (!addition && !(redone && Analyse))
    NumberSequences(sideBuildingLines);
  // NumberSequences wrote the display numbers NumberDisplayLines left to it.
  assert(!lookups.Sequences.DisplayLeft);

  // 25-26. Live-line families; meters last in the parts list.
  if (liveLine && !redone)
    for (TPipeKnot* k : LiveLineStarts) {
      std::vector<TPipePath*> at;
      CollectPathsAtKnot(k, at);
      for (TPipePath* s : at) {
        s->LineFamily = 2;
        TLookups::SubtreeInto(*this, s, below);
        markFamilies(s, below);
      }
    }
  if (ownIndex)
    EndPartIndex();
  // The second pass may find this numbering standing (no renumbering gave
  // other lines, no pruning dropped its ways), and its first load pass the
  // valve loads settled.
  Lookups().NumberingKept = redone && !renumber;
  Lookups().SettledForSecondPass =
      redone && !renumber && Lookups().LoadsSettled && Lookups().MapKept && Lookups().CountsCleared;
  // The last pass's order over Downstream as it stands, for the cumulative
  // losses (nothing after the pass changes Downstream).
  if (!redone && root && rootAt >= 0 && lookups.TreeStands && lookups.TreeKept &&
      static_cast<size_t>(rootAt) < lookups.TreeOrder.size() && lookups.TreeOrder[static_cast<size_t>(rootAt)] == root) {
    lookups.PassOrderRoot = root;
    lookups.PassOrderAt = static_cast<size_t>(rootAt);
  }
  Lookups().StandTreeOrder(false);
  // Moving the meters (no valves) keeps the order of the side-building
  // valves among the parts: the line index stands. A move carries the
  // pass's notes of the parts with them (noted for this list, as they are
  // here), so the next pass may keep them all the same.
  const bool carried = lookups.PassFollows.size() == Parts.size() && lookups.NotedMeters(*this);
  const bool moved = MoveCountersToEnd();
  lookups.PassMetersNoted = false;
  lookups.PassMarksKept = lookups.NumberingKept && (!moved || carried);
  // Step 5 cleared every parent line unless they stood cleared already.
  lookups.PassParentsClear = !rootWalks;
  lookups.PassRunMarksNoted = runMarksFew;

  // 27. Wall crossings for the line analysis: the last pass's (this one
  // unless redone), made with the exposed marks that follow the passes.
  return result;
}

void TPipe::RunCalculation(bool Analyse)
{
  PassCount = 1;
  bool again = false;
  struct TRaised {
    bool& Flag;
    explicit TRaised(bool& F) : Flag(F) { Flag = true; }
    ~TRaised() { Flag = false; }
  };
  {
    TRaised first(Lookups().FirstOfTwoPasses);
    again = Calculate(Analyse);
  }
  if (again) {
    PassCount = 2;
    // Nothing touches the parts between the passes.
    TRaised stand(Lookups().PartsStand);
    Calculate(Analyse);
  }
  // The last pass emptied every segment's wall crossings (step 5); with the
  // line analysis they are collected in the exposed marks' sweep (step 27).
  MarkExposedPaths(Analyse);
  SplitWays();
}

// ---------------------------------------------------------------------------
// Line labels, live-line pressure, the driver
// ---------------------------------------------------------------------------

bool TPipe::TLookups::IsLineLabel(const TPipePart& P) { return typeid(P) == typeid(THatLabel); }

void TPipe::UpdateLineLabels()
{
  // Which segments head a line, read once by list position; the labels
  // bound are noted there and written to the segments in one last sweep.
  // The buffers are kept from one call to the next and filled afresh. Each
  // walk below reads objects that lie apart in memory, and asks for the
  // one it reaches some places later: a walk this short needs a trip to
  // memory covered by a few dozen of its steps (kPathsAhead segments,
  // kPartsAhead parts, kAhead labels' hint slots).
  constexpr size_t kAhead = 16;
  constexpr size_t kPathsAhead = 32;
  constexpr size_t kPartsAhead = 24;
  TLookups& l = Lookups();
  const size_t n = Paths.size();
  // The line index in force read every segment's head mark by list position
  // (only the numbering writes the marks, and it drops the index): those
  // are taken instead of the segments' lines.
  const bool indexed = fLineIndexValid && l.ListStartsLine.size() == n;
  std::vector<uint8_t>& heads = indexed ? l.ListStartsLine : l.LabelHeads;
  if (!indexed) {
    heads.resize(n);
    VisitFetchingAhead(
        n, kPathsAhead, [this](size_t i) { FetchAhead(&Paths[i]->StartsLine); },
        [this, &heads](size_t i) { heads[i] = Paths[i]->StartsLine; });
  }
  std::vector<TPipePart*>& bound = l.LabelsBound;
  bound.assign(n, nullptr);
  // A part's segment's list position: through the list's position hints,
  // made afresh at most once (a miss after that is no listed segment).
  bool hintsFresh = false;
  auto& hints = l.PathHints;
  auto positionOf = [this, &hints, &hintsFresh](const TPipePath* P) {
    if (const int32_t at = hints.Probe(Paths, P); at >= 0)
      return at;
    if (hintsFresh)
      return int32_t{-1};
    hintsFresh = true;
    return hints.IndexIn(Paths, P);
  };
  // The line labels in list order: those the calculation pass noted as it
  // asked each part's class (no part was added or deleted since, and the
  // meters' move keeps the other parts' order), else each part's class
  // asked once per class.
  std::vector<TPipePart*>& labels = l.LabelParts;
  std::vector<TPipePath*>& labelPaths = l.LabelPaths;
  if (!std::exchange(l.LabelPartsNoted, false)) {
    TLookups::TClassTable<uint8_t> isLabel;
    auto labelClass = [&isLabel](const TPipePart& P) {
      const std::type_info* c = &typeid(P);
      const uint8_t* known = isLabel.Find(c);
      return known ? *known != 0 : isLabel.Add(c, TLookups::IsLineLabel(P)) != 0;
    };
    labels.clear();
    labelPaths.clear();
    const size_t parts = Parts.size();
    VisitFetchingAhead(
        parts, kPartsAhead, [this](size_t i) { FetchAhead(Parts[i].get()); },
        [this, &labels, &labelPaths, &labelClass](size_t i) {
          if (TPipePart* part = Parts[i].get(); labelClass(*part)) {
            labels.push_back(part);
            labelPaths.push_back(part->Path);
          }
        });
  }
  // One walk over them in list order: the first label on a line head binds;
  // a label whose segment heads no line or is not listed goes (from the end
  // of the list back), and so does a later label of a head that has one (in
  // list order). Each label's segment was noted with it: no label is read.
  // The labels are made in the list order of their heads and keep that
  // order, so a label's segment is mostly the first head after the last
  // head a label was found on: that head is tried first (the marks and the
  // list are read in order, the search only moves forward), the position
  // hints only when it is another segment (their slots are then asked for
  // some labels ahead, while guesses miss).
  std::vector<TPipePart*> gone;
  std::vector<TPipePart*> twice;
  const size_t count = labels.size();
  size_t next = 0; // the first head at or after the search's start
  auto headFrom = [&heads, n](size_t From) {
    while (From < n && !heads[From])
      ++From;
    return From;
  };
  next = headFrom(0);
  bool guessed = true;
  for (size_t j = 0; j < count; ++j) {
    if (!guessed && j + kAhead < count)
      hints.FetchAhead(labelPaths[j + kAhead]);
    TPipePart* part = labels[j];
    const TPipePath* s = labelPaths[j];
    guessed = s && next < n && Paths[next].get() == s;
    const int32_t at = !s ? -1 : guessed ? static_cast<int32_t>(next) : positionOf(s);
    if (at >= 0 && static_cast<size_t>(at) >= next && heads[static_cast<size_t>(at)])
      next = headFrom(static_cast<size_t>(at) + 1);
    if (at < 0 || !heads[static_cast<size_t>(at)])
      gone.push_back(part);
    else if (bound[static_cast<size_t>(at)])
      twice.push_back(part);
    else
      bound[static_cast<size_t>(at)] = part;
  }
  // No part bound is deleted: every segment takes its label (or none) last.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it)
    DeletePart(*it);
  for (TPipePart* part : twice)
    DeletePart(part);
  // A segment's label is written only where it changes (most stay): the
  // segment's line is then only read. The exposed marks' sweep of this
  // recalculation noted every link by list position: a segment is read only
  // where its link changes or its head takes a new label. (The deletions
  // above cleared only links to the parts they deleted, which no segment
  // is bound to: the segments' links differ from the notes only there.)
  if (std::exchange(l.LabelLinksNoted, false) && l.LabelLinks.size() == n) {
    const std::vector<TPipePart*>& links = l.LabelLinks;
    for (size_t i = 0; i < n; ++i) {
      if (links[i] != bound[i])
        Paths[i]->LineLabel = bound[i];
      if (heads[i] && !bound[i])
        Paths[i]->LineLabel = AddPart(std::make_unique<THatLabel>(this, Paths[i].get()));
    }
    return;
  }
  VisitFetchingAhead(
      n, kPathsAhead, [this](size_t i) { FetchAhead(&Paths[i]->LineLabel); },
      [this, &heads, &bound](size_t i) {
        TPipePath* p = Paths[i].get();
        if (p->LineLabel != bound[i])
          p->LineLabel = bound[i];
        if (heads[i] && !bound[i])
          p->LineLabel = AddPart(std::make_unique<THatLabel>(this, p));
      });
}

void TPipe::SetLiveLinePressure(int32_t Pressure, bool Recalc)
{
  if (!FromLiveLine(*this))
    return;
  LiveLinePressure = Pressure;
  for (TPipeKnot* k : LiveLineStarts) {
    std::vector<TPipePath*> at;
    CollectPathsAtKnot(k, at);
    for (TPipePath* s : at)
      s->Pressure = Pressure;
  }
  if (Recalc)
    Recalculate(true, true);
}

void TPipe::SetEntryPressure(int32_t Pressure, bool Recalc) { SetLiveLinePressure(Pressure, Recalc); }

namespace {
/// Marks the longest segment of each buried run of one line when the run
/// shows an anode. The calculation pass has cleared every segment's mark
/// and noted whether some segment is Buried.
void MarkMgAnodes(TPipe& Net, bool Buried)
{
  if (!Buried)
    return;
  std::unordered_map<const TPipeKnot*, TPipePath*> endingAt;
  for (auto& p : Net.Paths)
    endingAt.emplace(p->GetEndKnot(), p.get());
  std::unordered_set<const TPipePath*> done;
  for (auto& p : Net.Paths) {
    if (!p->Buried || done.count(p.get()))
      continue;
    // The run: up through feeding segments, down through single continuations.
    std::vector<TPipePath*> run;
    auto sameRun = [&p](const TPipePath* s) { return s && s->LineNo == p->LineNo && s->Buried == p->Buried; };
    TPipePath* top = p.get();
    std::unordered_set<const TPipePath*> seen{top};
    for (;;) {
      const auto it = endingAt.find(top->GetStartKnot());
      TPipePath* up = it == endingAt.end() ? nullptr : it->second;
      if (!sameRun(up) || !seen.insert(up).second)
        break;
      top = up;
    }
    for (TPipePath* s = top; sameRun(s); s = s->GetNextPath()) {
      if (std::find(run.begin(), run.end(), s) != run.end())
        break;
      run.push_back(s);
    }
    TPipePath* longest = nullptr;
    bool anode = false;
    for (TPipePath* s : run) {
      done.insert(s);
      anode = anode || s->ShowMgAnode;
      if (!longest || s->GetLength() > longest->GetLength())
        longest = s;
    }
    if (longest && anode)
      longest->ShowsMgAnode = true;
  }
}
} // namespace

void TPipe::Recalculate(bool Analyse, bool RefreshParts)
{
  if (!CalcEnabled)
    return;
  // Segments are neither added nor deleted while the pass runs, so the
  // segments at each knot are indexed once for all of it.
  const TLookups::TScope knotIndex(*this);
  if (FromLiveLine(*this))
    SetLiveLinePressure(LiveLinePressure, false);
  const TPipePath* selected = GetSelectedPath();
  RunCalculation(Analyse || (Project && Project->AutomaticLineAnalysis()));
  UpdateLineLabels();
  const bool buried = Lookups().SomeBuried;
  MarkMgAnodes(*this, buried);
  if (selected)
    SelectionIndex = IndexOfPath(selected);
  // The cumulative losses cleared and the captions updated (they read
  // nothing the fill or the parts' labels write) with the fill's walk.
  if (TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr) {
    Lookups().LinksFromPass = true;
    FillLineLosses(root, true, buried);
    Lookups().LinksFromPass = false;
  } else {
    UpdatePathCaptions(true, buried);
  }
  Lookups().PassOrderRoot = nullptr;
  for (auto& part : Parts)
    if (IsPartOnFloor(part.get(), Net) ||
        (RefreshParts && (part->IsAppliance() || part->VaneKind() >= 0 || part->OutKnot())))
      part->UpdateLabels();
}
