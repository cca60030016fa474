// Line numbering, line names and calculation ways of the network.
//
// The walk keeps its own stack of open branches instead of recursing per
// segment, and reads every "what is at this knot" answer from an index built
// once per numbering (first-in-list-order, like the list scans it replaces).
// Line questions are answered from a per-line index built once from the
// segments. Way prefix and duplicate tests of the split are hashed.

#include <QChar>
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <typeinfo>

#include "cad/foundation/FetchAhead.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "project/IPipeParts.h"

// ---------------------------------------------------------------------------
// Indexes
// ---------------------------------------------------------------------------

struct TPipe::TWalkIndex {
  using TAt = TLookups::TKnotParts;

  /// KnotsUnvisited: no knot is marked Visited (else the walk's visits are
  /// read from the knots).
  TWalkIndex(const TPipe& ANet, bool KnotsUnvisited) : fScope(ANet), Net(ANet), fKnots(ANet.Lookups())
  {
    // The tables kept by the network (an index made while another lives
    // finds them taken and makes its own).
    TLookups& l = fKnots;
    // The second calculation pass finds the first one's tables standing
    // (nothing but the move of the meters touched the parts since).
    const bool kept = l.WalkIndexStands(Net);
    const bool noted = std::exchange(l.WalkPartsNoted, false);
    Table = std::move(l.KnotParts);
    Entered = std::move(l.KnotPartsEntered);
    Slot = std::move(l.KnotPartsSlot);
    // The network's own knot index answers (the index keeps it for its
    // lifetime), and the parts at a knot of a segment go by that knot's
    // number there (one knot lookup for both questions); the others (no
    // segment's knot, no knot) to the table.
    l.WalkIndexKept = false;
    if (!l.KnotIndexBuilt)
      l.BuildKnotIndex(Net);
    const size_t knots = l.KnotStart.size() - 1;
    l.KnotVisits.assign(knots, 0);
    if (!KnotsUnvisited)
      for (size_t k = 0; k < knots; ++k)
        l.KnotVisits[k] = l.KnotNumbers.KnotOf(static_cast<uint32_t>(k))->Visited ? 1 : 0;
    if (kept)
      return;
    fMade = true;
    Entered.clear();
    Slot.assign(knots, 0);
    // Whether some slot was offered a meter and another part: then the
    // move of the meters to the end may change which one is first.
    bool meterOrder = false;
    // What a part is by its class, asked once per class.
    TLookups::TWalkClasses classes;
    // Counter: the class the meters' move takes to the end (by its name).
    auto keepFirst = [&](TPipePart*& Slot, TPipePart* P, bool Counter) {
      if (!Slot)
        Slot = P;
      else if (Counter || (classes(*Slot) & TLookups::WalkCounter) != 0)
        meterOrder = true;
    };
    // The entry of K by its number in the knot index; nullptr for the table.
    auto numbered = [this](const TPipeKnot* K) -> TAt* {
      if (K)
        if (const uint32_t* n = fKnots.KnotNumbers.Find(K)) {
          uint32_t& slot = Slot[*n];
          if (slot == 0) {
            Entered.emplace_back();
            slot = static_cast<uint32_t>(Entered.size());
          }
          return &Entered[slot - 1];
        }
      return nullptr;
    };
    // P entered at its knot (Out: a line regulator at its output knot; Kind
    // its valve kind, -1 for no valve; OutKnot its output knot).
    auto enter = [&](TAt& At, TPipePart* P, uint8_t Roles, int32_t Kind, const TPipeKnot* OutKnot,
                     bool Out) __attribute__((always_inline)) {
      const bool counter = (Roles & TLookups::WalkCounter) != 0;
      if (Out) {
        keepFirst(At.RegulatorXOut, P, counter);
        return;
      }
      if (Kind >= 0) {
        if (!At.Vane)
          At.VaneConsumption = Kind == 1;
        keepFirst(At.Vane, P, counter);
      }
      if (counter) {
        if (!At.Counter) {
          At.CounterMeter = (Roles & TLookups::WalkMeter) != 0;
          const uint32_t* n = fKnots.KnotNumbers.Find(OutKnot);
          At.CounterOut = n ? *n : OutKnot ? TLookups::kOutAsked : TLookups::kNoKnot;
        }
        keepFirst(At.Counter, P, counter);
      }
      if ((Roles & TLookups::WalkRegulator) != 0)
        keepFirst(At.Regulator, P, counter);
      if ((Roles & TLookups::WalkRegulatorX) != 0)
        keepFirst(At.RegulatorX, P, counter);
      if ((Roles & TLookups::WalkEndDevice) != 0) {
        const bool first = !At.EndDevice;
        keepFirst(At.EndDevice, P, counter);
        if (first)
          At.EndDeviceMeter = (Roles & TLookups::WalkMeter) != 0;
      }
      if ((Roles & TLookups::WalkEndFitting) != 0) {
        const bool first = !At.EndFitting;
        keepFirst(At.EndFitting, P, counter);
        if (first)
          At.EndFittingMainValve = Kind == 0;
      }
    };
    // Parts at knots outside the knot index wait for the table, which is
    // made for just as many knots (it stays at most half full). Its knots
    // are none of the numbered ones, so each entry still keeps the first
    // part in list order.
    struct TLater {
      TLookups::TWalkPart Part;
      bool Out;
    };
    std::vector<TLater> later;
    // A part with a valve kind or a role entered at its knot, a line
    // regulator at its output knot too.
    auto place = [&](const TLookups::TWalkPart& W) __attribute__((always_inline)) {
      if (W.Kind >= 0 || (W.Roles & TLookups::WalkEntered) != 0) {
        if (TAt* at = numbered(W.Knot))
          enter(*at, W.P, W.Roles, W.Kind, W.Out, false);
        else
          later.push_back({W, false});
      }
      if ((W.Roles & TLookups::WalkRegulatorX) != 0 && W.Out) {
        if (TAt* at = numbered(W.Out))
          enter(*at, W.P, W.Roles, W.Kind, W.Out, true);
        else
          later.push_back({W, true});
      }
    };
    const size_t parts = Net.Parts.size();
    if (noted) {
      // The part index has just read what is entered of each part: only
      // the knots are read here, each one's first line (its number) asked
      // for kAhead parts before.
      constexpr size_t kAhead = 16;
      const std::vector<TLookups::TWalkPart>& noted = l.WalkParts;
      for (size_t i = 0; i < noted.size(); ++i) {
        if (i + kAhead < noted.size()) {
          const TLookups::TWalkPart& a = noted[i + kAhead];
          FetchAhead(a.Knot);
          if (a.Out)
            FetchAhead(a.Out);
        }
        place(noted[i]);
      }
    } else {
      // The parts lie apart in memory and each one's knot is a load that
      // depends on it: a part's first line is asked for 2 * kAhead places
      // before it is read, its knot kAhead places.
      constexpr size_t kAhead = 8;
      for (size_t i = 0; i < parts; ++i) {
        if (i + 2 * kAhead < parts)
          FetchAhead(Net.Parts[i + 2 * kAhead].get());
        if (i + kAhead < parts)
          FetchAhead(Net.Parts[i + kAhead]->GetKnot());
        TPipePart* p = Net.Parts[i].get();
        const uint8_t roles = classes(*p);
        const int32_t kind = p->VaneKind();
        if (kind >= 0 || (roles & TLookups::WalkEntered) != 0)
          place({p, p->GetKnot(),
                 (roles & (TLookups::WalkCounter | TLookups::WalkRegulatorX)) != 0 ? p->OutKnot() : nullptr, kind,
                 roles});
      }
    }
    Table.Clear(later.size());
    for (const TLater& w : later)
      enter(Table.Of(w.Out ? w.Part.Out : w.Part.Knot), w.Part.P, w.Part.Roles, w.Part.Kind, w.Part.Out, w.Out);
    l.WalkIndexParts = Net.Parts.size();
    fStands = l.FirstOfTwoPasses && !meterOrder;
  }
  ~TWalkIndex()
  {
    TLookups& l = Net.Lookups();
    l.KnotParts = std::move(Table);
    l.KnotPartsEntered = std::move(Entered);
    l.KnotPartsSlot = std::move(Slot);
    if (fMade)
      l.WalkIndexKept = fStands;
  }
  TWalkIndex(const TWalkIndex&) = delete;
  TWalkIndex& operator=(const TWalkIndex&) = delete;

  /// K's number in the knot index; kNoKnot for none (no segment ends at
  /// K, or no knot).
  uint32_t NumberOf(const TPipeKnot* K) const
  {
    const uint32_t* n = fKnots.KnotNumbers.Find(K);
    return n ? *n : TLookups::kNoKnot;
  }
  /// The parts at K, of number N (kNoKnot: none), and the range of the
  /// knot index with the segments with K as an end (in list order).
  const TAt& At(uint32_t N, const TPipeKnot* K, uint32_t& Begin, uint32_t& End) const
  {
    static const TAt None;
    if (N != TLookups::kNoKnot) {
      Begin = fKnots.KnotStart[N];
      End = fKnots.KnotStart[N + 1];
      const uint32_t slot = Slot[N];
      return slot != 0 ? Entered[slot - 1] : None;
    }
    Begin = End = 0;
    const TAt* at = Table.Find(K);
    return at ? *at : None;
  }

private:
  /// Keeps the network's knot index while the walk index lives.
  const TLookups::TScope fScope;

public:
  const TPipe& Net;

private:
  /// The network's lookups with their knot index.
  TLookups& fKnots;
  TKnotTable<TAt> Table;
  /// The entries of the numbered knots with parts, and by knot number 1 +
  /// the place of its entry (0: no part there).
  std::vector<TAt> Entered;
  std::vector<uint32_t> Slot;
  /// The tables were made here (not kept from the first pass), and may
  /// stand for the second pass.
  bool fMade = false;
  bool fStands = false;
};

uint8_t TPipe::TLookups::TWalkClasses::Enter(const TPipePart& P)
{
  const QString n = P.ClassName();
  const auto roles = static_cast<uint8_t>(
      (n == QLatin1String("TCounter") ? WalkCounter : 0) | (n == QLatin1String("TRegulator") ? WalkRegulator : 0) |
      (n == QLatin1String("TRegulatorX") ? WalkRegulatorX : 0) | (IsEndDevicePart(P) ? WalkEndDevice : 0) |
      (IsEndFittingPart(P) ? WalkEndFitting : 0) | (ClassCast<const TCounter>(&P) ? WalkMeter : 0));
  return fClasses.Add(&typeid(P), roles);
}

const TPipe::TLineEntry* TPipe::LineEntryBuilding(int32_t Line) const
{
  if (!fLineIndexValid) {
    Lookups().BuildLineIndex(*this);
    fLineIndexValid = true;
    if (fLineSlots)
      return LineEntry(Line);
  }
  const auto it = fLineIndex.find(Line);
  return it == fLineIndex.end() ? nullptr : &it->second;
}

void TPipe::TLookups::BuildLineIndex(const TPipe& Net)
{
  Net.fLineIndex.clear();
  std::unordered_map<const TPipeKnot*, TPipePart*> sideVane;
  // The part index in force has read every part's valve kind.
  if (Net.fConsumptionIndexValid)
    for (const auto& [knot, vane] : SideVanes)
      sideVane[knot] = vane; // the last one wins
  else
    for (const auto& part : Net.Parts)
      if (part->VaneKind() == 4)
        sideVane[part->GetKnot()] = part.get(); // the last one wins
  LineSideVanes = !sideVane.empty();
  // Each segment's line, head mark and end knot read once, in list order
  // (the segments lie apart: the two lines read are asked for kAhead places
  // ahead); the entries are made from these.
  const size_t n = Net.Paths.size();
  // The numbering that has just ended noted both of every segment it
  // walked: only the others are read.
  const bool noted = std::exchange(LinesNoted, false) && NotedLines.size() == n && NotedStarts.size() == n;
  if (noted) {
    ListLines.swap(NotedLines);
    ListStartsLine.swap(NotedStarts);
  } else {
    ListLines.resize(n);
    ListStartsLine.resize(n);
  }
  ListEndKnots.resize(sideVane.empty() ? 0 : n);
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (noted && ListStartsLine[i] != 2) {
      if (!sideVane.empty())
        ListEndKnots[i] = Net.Paths[i]->GetEndKnot();
      continue;
    }
    if (!noted && i + kAhead < n) {
      const TPipePath* a = Net.Paths[i + kAhead].get();
      FetchAhead(&a->LineNo);
      FetchAhead(&a->StartsLine);
    }
    const TPipePath& p = *Net.Paths[i];
    ListLines[i] = p.LineNo;
    ListStartsLine[i] = p.StartsLine ? 1 : 0;
    if (!sideVane.empty())
      ListEndKnots[i] = p.GetEndKnot();
  }
  auto enter = [this, &sideVane, &Net](TLineEntry& E, size_t I) {
    TPipePath* P = Net.Paths[I].get();
    E.Segments.push_back(P);
    if (!E.First)
      E.First = P;
    if (!E.Head && ListStartsLine[I] != 0)
      E.Head = P;
    if (!E.SideVane && !sideVane.empty())
      if (const auto it = sideVane.find(ListEndKnots[I]); it != sideVane.end())
        E.SideVane = it->second;
  };
  // Line numbers in a range not much wider than the list go to slots kept
  // from one index to the next (their buffers too); others to a hash.
  int64_t lo = 0, hi = -1;
  if (n > 0) {
    lo = hi = ListLines.front();
    for (const int32_t line : ListLines) {
      lo = std::min<int64_t>(lo, line);
      hi = std::max<int64_t>(hi, line);
    }
  }
  for (size_t i = 0; i < Net.fLineCount; ++i) {
    TLineEntry& e = LineSlots[i];
    e.First = e.Head = nullptr;
    e.SideVane = nullptr;
    e.Segments.clear();
  }
  Net.fLineSlots = nullptr;
  Net.fLineCount = 0;
  if (n == 0 || hi - lo >= 2 * static_cast<int64_t>(n) + 64) {
    for (size_t i = 0; i < n; ++i)
      enter(Net.fLineIndex[ListLines[i]], i);
    return;
  }
  const auto count = static_cast<size_t>(hi - lo + 1);
  if (LineSlots.size() < count)
    LineSlots.resize(count);
  for (size_t i = 0; i < n; ++i)
    enter(LineSlots[static_cast<size_t>(ListLines[i] - lo)], i);
  Net.fLineSlots = LineSlots.data();
  Net.fLineBase = lo;
  Net.fLineCount = count;
}

const std::vector<TPipePath*>& TPipe::LineSegments(int32_t Line) const
{
  static const std::vector<TPipePath*> None;
  const TLineEntry* e = LineEntry(Line);
  return e ? e->Segments : None;
}

// ---------------------------------------------------------------------------
// Line questions and names
// ---------------------------------------------------------------------------

bool TPipe::LineExists(int32_t Line) const { return LineEntry(Line) != nullptr; }

int32_t TPipe::GetDisplayNumber(int32_t Line) const
{
  const TLineEntry* e = LineEntry(Line);
  return e ? e->First->DisplayNo : -999;
}

void TPipe::SetDisplayNumber(int32_t Line, int32_t Value)
{
  for (TPipePath* p : LineSegments(Line))
    p->DisplayNo = Value;
}

QString TPipe::GetLineName(int32_t Line) const
{
  const TLineEntry* e = LineEntry(Line);
  return e ? e->First->GetLineName() : QStringLiteral("0");
}

TPipePart* TPipe::GetLineSideBuildingVane(int32_t Line) const
{
  const TLineEntry* e = LineEntry(Line);
  return e ? e->SideVane : nullptr;
}

uint8_t TPipe::GetLineCategory(int32_t Line) const
{
  const TLineEntry* e = LineEntry(Line);
  return e && e->Head ? e->Head->LineCategory : 0;
}

QString TPipePath::GetLineName() const
{
  const int32_t n = DisplayNo != 0 ? DisplayNo : LineNo;
  if (n == 9999)
    return QStringLiteral("YB");
  if (n >= 0)
    return QString::number(n);
  const int64_t m = -static_cast<int64_t>(n);
  if (m <= 26)
    return QString(QChar(static_cast<char16_t>(64 + m)));
  const int64_t rest = m % 26;
  const int64_t round = (m - 1) / 26;
  QString name(QChar(static_cast<char16_t>(rest == 0 ? 'Z' : 64 + rest)));
  if (round == 1)
    name += QChar(0x00B2);
  else if (round == 2)
    name += QChar(0x00B3);
  else
    name += QString::number(round + 1);
  return name;
}

// ---------------------------------------------------------------------------
// The numbering walk
// ---------------------------------------------------------------------------

std::unique_ptr<THatWay> TPipe::TLookups::TakeWay(TPipe& Net)
{
  if (SpareWays.empty())
    return std::make_unique<THatWay>(&Net, &Net.WayLines);
  // A spare is made afresh in place: every member as a new way has it.
  std::unique_ptr<THatWay> way = std::move(SpareWays.back());
  SpareWays.pop_back();
  // The spares lie apart in the ways' blocks: the one taken some calls from
  // now starts loading while the callers work on this one.
  if (SpareWays.size() >= kWayFetchAhead)
    FetchAhead(SpareWays[SpareWays.size() - kWayFetchAhead].get());
  std::destroy_at(way.get());
  std::construct_at(way.get(), &Net, &Net.WayLines);
  return way;
}

THatWay* TPipe::NewWay(TPipePath* Path, int32_t Line)
{
  TLookups& lookups = Lookups();
  std::unique_ptr<THatWay> way = lookups.TakeWay(*this);
  // Path's way's lines, in place when they end the list (the first branch
  // after them: the walk appends to the newest way), else copied to its end.
  if (Path && Path->Way)
    way->Lines.TakePart(Path->Way->Lines, 0, Path->Way->Lines.size());
  // Lines are appended raw here: which line ends at a side-building valve is
  // known once the numbering has finished (NumberNetwork marks the ways).
  way->Lines.push_back(Line);
  THatWay* raw = way.get();
  lookups.OpenWays.Open(std::move(way));
  return raw;
}

void TPipe::TLookups::TOpenWays::Open(std::unique_ptr<THatWay> Way)
{
  Way->OpenSlot = static_cast<int32_t>(Owned.size());
  Owned.push_back(std::move(Way));
}

std::unique_ptr<THatWay> TPipe::TLookups::TOpenWays::Close(THatWay* W)
{
  const auto slot = static_cast<size_t>(W->OpenSlot);
  if (W->OpenSlot < 0 || slot >= Owned.size() || Owned[slot].get() != W)
    return nullptr;
  W->OpenSlot = -1;
  return std::move(Owned[slot]);
}

void TPipe::TLookups::TOpenWays::Clear(TLookups& Lookups)
{
  for (auto& w : Owned)
    Lookups.GiveBack(std::move(w));
  Owned.clear();
}

namespace {
bool CarriesOwnLoad(const TPipePart* Fitting)
{
  const auto* vane = ClassCast<const TVane>(Fitting);
  return vane && vane->Kind == 0 && (vane->ExtraFlow > 0 || vane->UnitCount > 0);
}
bool FeedsMeter(const TPipePath* P) { return P && (P->EndsAtCounter() || P->FedByCounter); }
} // namespace

// ---------------------------------------------------------------------------
// The first pass's numbering kept for the second
// ---------------------------------------------------------------------------

bool TPipe::TLookups::ClearForNumbering(TPipe& Net, bool LiveLine, bool ClearKnots)
{
  // The numbering's walks write the lines of each segment they reach (its
  // end parts and Downstream among them): they clear those as they first
  // reach it, and NumberNetwork clears the segments they did not reach.
  NumberingClears = true;
  if (!FirstOfTwoPasses)
    return false;
  NumberingKept = false;
  const size_t n = Net.Paths.size();
  NumberingReads.resize(n);
  NumberingSizeChanged = false;
  // Where the knot index is counted here, each segment's first line (its
  // knots) is read, asked for kAhead places ahead, and its knots' numbers
  // kKnotsAhead places ahead, once the segment's line is in. The sizes are
  // recorded for the second pass's assertion only (the clamp notes a
  // change): only debug builds read them.
  const bool knots = CountsKnotsForNumbering();
  ClearKnots = ClearKnots && knots;
  constexpr size_t kAhead = 32;
  constexpr size_t kKnotsAhead = 16;
  if (knots)
    BeginKnotIndex(n);
  for (size_t i = 0; i < n; ++i) {
    TPipePath* p = Net.Paths[i].get();
    if (knots) {
      if (i + kAhead < n)
        FetchAhead(Net.Paths[i + kAhead].get());
      if (i + kKnotsAhead < n)
        FetchKnotsAhead(*Net.Paths[i + kKnotsAhead]);
      CountKnotEnds(i, *p, ClearKnots);
    }
    NumberingReads[i].S = p;
#ifndef NDEBUG
    NumberingReads[i].Size = p->DiameterIndex;
#endif
  }
  if (knots)
    EndKnotIndex(Net);
  NumberingRoot = Net.RootKnot;
  NumberingLiveLine = LiveLine;
  const std::vector<TPipeKnot*>& starts = LiveLine ? Net.LiveLineStarts : Net.RiserStarts;
  NumberingStarts.assign(starts.begin(), starts.end());
  // The segments' knots numbered are distinct knots of the network.
  return ClearKnots && KnotsCounted == Net.Knots.size();
}

void TPipe::TLookups::RecordNumbering(const TPipe& Net)
{
  // The walk asks whether a segment's end fitting carries its own load just
  // after giving it that fitting, which it does once (at the end knot's
  // first visit): what it asked is what the end fittings it left answer.
  // Only a valve of kind 0 (VaneKind is a valve's kind) may carry one: the
  // walk noted each segment it gave such a fitting. Each is kept while it
  // still has one (the walk gives a segment its end fitting once; the check
  // keeps the record right should that ever change).
  size_t kept = 0;
  for (const auto& [s, load] : NumberingOwnLoads)
    if (const TPipePart* f = s->EndFitting; f && f->VaneKind() == 0)
      NumberingOwnLoads[kept++] = {s, CarriesOwnLoad(f) ? 2 : 1};
  NumberingOwnLoads.resize(kept);
  NumberedLines = Net.LineCounter;
  NumberedSequences = Net.SequenceCounter;
  NumberedVanePath = Net.CurrentVanePath;
}

bool TPipe::TLookups::NumberingStands(const TPipe& Net, bool LiveLine) const
{
  // The parts at each knot, by the roles the walk asks, and everything of a
  // part it reads (valve kinds, output knots, outlet and box pressures)
  // stand with the walk index; the segments' knots stand within the scope.
  if (!NumberingKept || !WalkIndexStands(Net) || NumberingReads.size() != Net.Paths.size() ||
      NumberingRoot != Net.RootKnot || NumberingLiveLine != LiveLine)
    return false;
  const std::vector<TPipeKnot*>& starts = LiveLine ? Net.LiveLineStarts : Net.RiserStarts;
  if (!std::equal(starts.begin(), starts.end(), NumberingStarts.begin(), NumberingStarts.end()))
    return false;
  // The load passes make a valve's unit count at least 1 (whether a main
  // valve carries its own load), the first pass's copper line sizes clamp a
  // size index, the numbering itself gives the pressures (nothing else in a
  // pass writes one: the walk notes whether it gave a segment another).
  if (NumberingGavePressure || NumberingSizeChanged)
    return false;
  // The segments are those of the record, and so are their sizes: no size
  // changed since it was made (the clamp notes a change), so no segment is
  // read (an assertion compares them).
  const size_t n = NumberingReads.size();
  for (size_t i = 0; i < n; ++i) {
    const TNumberingRead& r = NumberingReads[i];
    if (r.S != Net.Paths[i].get())
      return false;
    assert(r.Size == r.S->DiameterIndex);
  }
  // The segments are those of the record (compared above).
  for (const auto& [s, load] : NumberingOwnLoads)
    if ((load == 2) != CarriesOwnLoad(s->EndFitting))
      return false;
  return true;
}

void TPipe::NumberFrom(TPipeKnot* Knot, TPipePath* In, TPipePath* X)
{
  const TWalkIndex index(*this, false);
  WalkFrom(index, Knot, In, X);
  InvalidateLineIndex();
}

void TPipe::WalkFrom(const TWalkIndex& Index, TPipeKnot* K, TPipePath* In, TPipePath* X)
{
  // The walk goes from knot to knot by their numbers in the knot index:
  // which segments leave a knot, the knot each one leads to, the parts at a
  // knot and whether it was visited are read from the index's flat arrays.
  // Of the segments it reads only those it writes, and of the knots it
  // writes only their marks.
  // Open branches (TLookups::TNumberBranch) and the segments they still have
  // to walk, stacked in one buffer kept between walks: the segments of a
  // branch lie above those of the branches it was opened in.
  TLookups& lookups = Lookups();
  std::vector<TLookups::TNumberBranch>& open = lookups.NumberOpen;
  std::vector<TLookups::TNumberPending>& pending = lookups.NumberPending;
  std::vector<uint8_t>& visits = lookups.KnotVisits;
  TPipePath* const* const knotPaths = lookups.KnotPaths.data();
  const uint32_t* const knotOthers = lookups.KnotOthers.data();
  const uint32_t* const knotPathsAt = lookups.KnotPathsAt.data();
  // The line number and head mark each segment walked takes, noted by its
  // list position for the line index (NumberNetwork's walks).
  int32_t* const notedLines = lookups.NotingLines ? lookups.NotedLines.data() : nullptr;
  uint8_t* const notedStarts = lookups.NotedStarts.data();
  // Each segment's end parts and Downstream cleared as a walk first
  // reaches it (its head mark not yet noted), where ClearForNumbering left
  // them to the walks: nothing reads them of a segment before.
  const bool clears = notedLines && lookups.NumberingClears;
  // The walks' order (NumberNetwork's walks): its arrays are as long as
  // the list (each segment is first reached once), so a place is written,
  // not appended; the place of the segment reached last (-1: none yet).
  TPipePath** const walkOrder = lookups.WalkOrder.data();
  int32_t* const walkList = lookups.WalkList.data();
  int32_t* const walkUp = lookups.WalkUp.data();
  TLookups::TEndsKey* const walkKeys = lookups.WalkKeys.data();
  TLookups::TLineAt* const walkLines = lookups.WalkLines.data();
  const uint32_t walkBase = lookups.WalkOrderBase;
  auto last = [&lookups] { return static_cast<int32_t>(lookups.NumberingReached) - 1; };
  // A segment S first reached by NumberNetwork's walks (counted), at list
  // position At from the segment at place Up of the walks' order: stamped
  // with its own place there and entered (its key and line completed once
  // the walk leaves it). A segment reached again leaves no order.
  auto reached = [&](TPipePath& S, uint32_t At, int32_t Up) __attribute__((always_inline)) {
    if (notedStarts[At] != 2) {
      lookups.WalkOrderNoted = false;
      return;
    }
    const size_t w = lookups.NumberingReached++;
    if (clears)
      TLookups::ClearNumberingLinks(S);
    S.WalkStamp = walkBase + static_cast<uint32_t>(w);
    walkOrder[w] = &S;
    walkList[w] = static_cast<int32_t>(At);
    walkUp[w] = Up;
    walkKeys[w] = {&S, nullptr, nullptr, nullptr};
  };
  // The walk leaves S (reached last): its end knot, line and pressure.
  auto left = [&](TPipePath& S) __attribute__((always_inline)) {
    const int32_t w = last();
    if (w < 0 || walkOrder[w] != &S)
      return;
    walkKeys[w].Knot = S.GetEndKnot();
    walkLines[w] = {S.LineNo, S.Pressure};
    lookups.WalkOrderOwned = lookups.WalkOrderOwned && S.Owner == this;
  };
  int32_t inW = -1;
  // The continuations appended to Downstream, as list positions (In's is
  // inAt), noted with the lines; a walk that does not note them leaves the
  // notes stale.
  std::vector<TLookups::TNotedKid>* const notedKids = notedLines ? &lookups.NotedKids : nullptr;
  if (!notedLines || In || X)
    lookups.KidsNoted = lookups.WalkOrderNoted = false;
  uint32_t inAt = TLookups::kNoKnot;
  open.clear();
  pending.clear();
  // The segment S is walked from its knot's entry Other: its direction,
  // then the knot it leads to (K, its number N).
  uint32_t n = Index.NumberOf(K);
  auto walkOn = [&K, &n, &lookups](TPipePath* S, uint32_t Other) __attribute__((always_inline)) {
    S->Direction = (Other & TLookups::kFromKnot1) != 0 ? 1 : -1;
    n = Other & ~TLookups::kFromKnot1;
    K = n != TLookups::kNoKnot ? lookups.KnotNumbers.KnotOf(n) : nullptr;
  };
  // Whether a segment was given another pressure than it had (noted once, at the end).
  bool gavePressure = false;

  for (;;) {
    if (K && (n != TLookups::kNoKnot ? visits[n] != 0 : K->Visited)) {
      K->Looped = true;
    } else if (K) {
      uint32_t begin = 0, end = 0;
      const TWalkIndex::TAt& at = Index.At(n, K, begin, end);
      // The first valve's kind as the index noted it.
      if (at.VaneConsumption) {
        CurrentVanePath = at.Vane->Path;
        ++ConsumptionVaneCount;
      }
      bool endsHere = false;
      bool device = false;
      if (In && In->GetEndKnot() == K) {
        In->EndFitting = at.EndFitting;
        if (at.EndFittingMainValve)
          lookups.NumberingOwnLoads.emplace_back(In, 0);
        In->EndDevice = at.EndDevice;
        if (const int32_t w = notedLines ? last() : -1; w >= 0 && walkOrder[w] == In) {
          walkKeys[w].Fitting = at.EndFitting;
          walkKeys[w].Device = at.EndDevice;
        }
        device = In->EndDevice != nullptr;
        endsHere = true;
      }
      // FeedsMeter, the end device's class known from the index where it was just set.
      const bool f = In ? (endsHere ? at.EndDeviceMeter : In->EndsAtCounter()) || In->FedByCounter : FeedsMeter(X);
      if (n != TLookups::kNoKnot)
        visits[n] = 1;
      K->Visited = true;
      K->HasDevice = device;

      // The segments still to walk at K, stacked above the open branches'.
      const size_t base = pending.size();
      bool inAmong = false;
      for (uint32_t i = begin; i < end; ++i) {
        TPipePath* s = knotPaths[i];
        if (s == In)
          inAmong = true;
        if (s != In && s != X)
          pending.push_back(TLookups::TNumberPending{s, knotOthers[i], knotPathsAt[i]});
      }
      const size_t count = pending.size() - base;
      if (In) {
        // A segment reaches an end knot unvisited once: its Downstream is
        // the one the clearing left (empty), and stays as noted.
        if (notedKids && !In->Downstream.empty())
          lookups.KidsNoted = false;
        In->Downstream.clear();
      }

      int32_t p = 0;
      bool forcedLine = false;
      if (TPipePath* r = In ? In : X) {
        p = r->Pressure;
        if (p > 21) {
          if (auto* reg = dynamic_cast<IRegulator*>(at.RegulatorXOut))
            p = reg->OutletPressure();
          else if (auto* plain = dynamic_cast<IRegulator*>(at.Regulator)) {
            p = plain->OutletPressure();
            forcedLine = true;
          }
        }
      } else if (IServiceBox* box = ServiceBox()) {
        p = box->BoxPressure();
      }

      if (count == 0) {
        if (TPipePart* meter = at.Counter) {
          ++LineCounter;
          ++SequenceCounter;
          // The index noted whether the meter is one and its outlet's
          // number: the meter is written, not read.
          if (at.CounterMeter)
            static_cast<TCounter*>(meter)->FeedVanePath = CurrentVanePath;
          if (at.CounterOut != TLookups::kOutAsked) {
            n = at.CounterOut;
            K = n != TLookups::kNoKnot ? lookups.KnotNumbers.KnotOf(n) : nullptr;
          } else {
            K = meter->OutKnot();
            n = Index.NumberOf(K);
          }
          continue;
        }
        if (TPipePart* reg = at.RegulatorX) {
          ++LineCounter;
          ++SequenceCounter;
          K = reg->OutKnot();
          n = Index.NumberOf(K);
          continue;
        }
        if (In && In->Way)
          if (std::unique_ptr<THatWay> way = lookups.OpenWays.Close(In->Way))
            Ways.push_back(std::move(way));
      } else if (count == 1) {
        const TLookups::TNumberPending next = pending[base];
        TPipePath* s = next.S;
        pending.resize(base);
        if (notedLines)
          reached(*s, next.At, In ? inW : -1);
        s->Sequence = ++SequenceCounter;
        bool starts = false;
        s->FedByCounter = f;
        if (p != 0) {
          gavePressure = gavePressure || s->Pressure != p;
          s->Pressure = p;
        }
        if (In) {
          In->Downstream.push_back(s);
          if (notedKids)
            notedKids->push_back({inAt, next.At});
          s->Way = In->Way;
        } else {
          s->Way = NewWay(nullptr, LineCounter);
          starts = true;
        }
        // An end fitting given here carries its own load only as a valve of
        // kind 0, which the index noted.
        const bool ownLoad = In && (endsHere ? at.EndFittingMainValve : In->EndFitting != nullptr) &&
                             CarriesOwnLoad(In->EndFitting);
        if ((In && (ownLoad || s->DiameterIndex != In->DiameterIndex)) || forcedLine) {
          ++LineCounter;
          if (s->Way)
            s->Way->Lines.push_back(LineCounter);
          starts = true;
        } else if (In && !inAmong) {
          starts = true;
          if (s->Way && s->Way->GetLastLine() != LineCounter)
            s->Way->Lines.push_back(LineCounter);
        }
        s->StartsLine = starts;
        s->LineNo = LineCounter;
        if (notedLines) {
          notedLines[next.At] = LineCounter;
          notedStarts[next.At] = starts ? 1 : 0;
        }
        walkOn(s, next.Other);
        if (notedLines)
          left(*s);
        In = s;
        inAt = next.At;
        inW = last();
        X = nullptr;
        continue;
      } else {
        open.push_back(TLookups::TNumberBranch{In, base, base, pending.size(), f, p, inAt, inW});
      }
    }

    // Resume the innermost open branch with its next segment.
    while (!open.empty() && open.back().Next >= open.back().End) {
      pending.resize(open.back().Begin);
      open.pop_back();
    }
    if (open.empty()) {
      if (gavePressure)
        lookups.NumberingGavePressure = true;
      return;
    }
    TLookups::TNumberBranch& b = open.back();
    const TLookups::TNumberPending next = pending[b.Next++];
    TPipePath* s = next.S;
    if (notedLines)
      reached(*s, next.At, b.In ? b.InW : -1);
    s->FedByCounter = b.F;
    if (b.In) {
      b.In->Downstream.push_back(s);
      if (notedKids)
        notedKids->push_back({b.InAt, next.At});
    }
    s->LineNo = ++LineCounter;
    walkOn(s, next.Other);
    s->Way = NewWay(b.In, s->LineNo);
    s->Sequence = ++SequenceCounter;
    s->StartsLine = true;
    if (notedLines) {
      notedLines[next.At] = s->LineNo;
      notedStarts[next.At] = 1;
    }
    if (b.P != 0) {
      gavePressure = gavePressure || s->Pressure != b.P;
      s->Pressure = b.P;
    }
    if (notedLines)
      left(*s);
    In = s;
    inAt = next.At;
    inW = last();
    X = nullptr;
  }
}

void TPipe::NumberNetwork(bool LiveLineAddition)
{
  // Each walk gives every segment it reaches its way: only the segments no
  // walk reaches have their ways' links cleared, after the walks (below).
  ClearWays(false);
  // The calculation pass clears the visits with the knots' other marks.
  if (!Lookups().KnotVisitsCleared)
    for (auto& k : Knots) {
      k->Visited = false;
      k->Looped = false;
    }
  Lookups().KnotVisitsCleared = false;
  Lookups().NumberingOwnLoads.clear();
  Lookups().NumberingGavePressure = false;
  LineCounter = 1;
  SequenceCounter = 1;
  CurrentVanePath = nullptr;
  const TWalkIndex index(*this, true);
  // The walks note each segment's line and head mark for the line index
  // below.
  TLookups& l = Lookups();
  l.NotedLines.resize(Paths.size());
  l.NotedStarts.assign(Paths.size(), 2);
  l.NotingLines = true;
  l.NumberingReached = 0;
  // Every segment's Downstream is what the walks append to it (noted) where
  // the clearing was left to them; a walk that finds otherwise lowers it.
  l.NotedKids.clear();
  l.KidsNoted = l.NumberingClears;
  l.KidsNotedPaths = Paths.size();
  // The walks' order, its places' stamps taken here.
  l.WalkOrderBase = TLookups::NewWalkStamps(*this, Paths.size());
  l.WalkOrderNoted = true;
  l.WalkOrderOwned = true;
  l.WalkOrder.resize(Paths.size());
  l.WalkList.resize(Paths.size());
  l.WalkUp.resize(Paths.size());
  l.WalkKeys.resize(Paths.size());
  l.WalkLines.resize(Paths.size());
  WalkFrom(index, RootKnot, nullptr, nullptr);
  if (LiveLineAddition) {
    for (TPipeKnot* k : LiveLineStarts) {
      WalkFrom(index, k, nullptr, nullptr);
      ++LineCounter;
    }
  } else {
    for (TPipeKnot* k : RiserStarts)
      WalkFrom(index, k, nullptr, nullptr);
  }
  l.NotingLines = false;
  l.LinesNoted = true;
  // The segments no walk reached (no head mark noted), when some were not:
  // their ways' links, and what ClearForNumbering left to the walks.
  const bool clears = std::exchange(l.NumberingClears, false);
  for (size_t i = 0, n = l.NumberingReached < Paths.size() ? Paths.size() : 0; i < n; ++i)
    if (l.NotedStarts[i] == 2) {
      TPipePath& p = *Paths[i];
      p.Way = nullptr;
      if (clears)
        TLookups::ClearNumberingLinks(p);
    }
  assert(l.NumberingReached == static_cast<size_t>(std::count_if(l.NotedStarts.begin(), l.NotedStarts.end(),
                                                                  [](uint8_t S) { return S != 2; })));
  MaxLineNo = LineCounter;
  InvalidateLineIndex();
  // Whether each line ends at a side-building valve, asked once per line;
  // none does when the line index found no side-building valve.
  static_cast<void>(LineEntry(0));
  if (!Lookups().LineSideVanes) {
    for (auto& w : Ways)
      w->SideBuilding = false;
    return;
  }
  std::vector<int8_t> side(static_cast<size_t>(std::max(MaxLineNo, 0)) + 1, -1);
  auto sideLine = [&](int32_t L) {
    if (L < 0 || L > MaxLineNo)
      return GetLineSideBuildingVane(L) != nullptr;
    int8_t& known = side[static_cast<size_t>(L)];
    if (known < 0)
      known = GetLineSideBuildingVane(L) != nullptr ? 1 : 0;
    return known == 1;
  };
  for (auto& w : Ways)
    w->SideBuilding = std::any_of(w->Lines.begin(), w->Lines.end(), sideLine);
}

bool TPipe::TLookups::TakeNotedKids(size_t N, bool& Tree)
{
  if (!std::exchange(KidsNoted, false) || KidsNotedPaths != N || TreeFed.size() != N || TreeKidStart.size() != N + 1)
    return false;
  // Each feeder's continuations counted at the index after it, the counts
  // summed into the starts, the continuations placed in the order noted
  // (each start moving to the next feeder's) and the starts moved back.
  Tree = true;
  std::fill(TreeKidStart.begin(), TreeKidStart.end(), 0);
  for (const TNotedKid& k : NotedKids) {
    if (TreeFed[k.Kid]++ != 0) {
      Tree = false;
      return true;
    }
    ++TreeKidStart[k.Feeder + 1];
  }
  for (size_t i = 1; i <= N; ++i)
    TreeKidStart[i] += TreeKidStart[i - 1];
  TreeKids.resize(NotedKids.size());
  for (const TNotedKid& k : NotedKids)
    TreeKids[TreeKidStart[k.Feeder]++] = static_cast<int32_t>(k.Kid);
  for (size_t i = N; i > 0; --i)
    TreeKidStart[i] = TreeKidStart[i - 1];
  TreeKidStart[0] = 0;
  return true;
}

bool TPipe::TLookups::TakeWalkOrder(TPipe& Net)
{
  const size_t n = Net.Paths.size();
  // Every segment reached once, its place's stamp standing (no stamp taken
  // since), the tops (no feeder) in list order: each reached segment's
  // continuations were reached after it, one after another's subtree, in
  // the order appended to its Downstream.
  if (!std::exchange(WalkOrderNoted, false) || n == 0 || NumberingReached != n || WalkOrder.size() != n ||
      WalkList.size() != n || WalkUp.size() != n || WalkKeys.size() != n || WalkLines.size() != n ||
      Net.fWalkStamp != WalkOrderBase + static_cast<uint32_t>(n - 1))
    return false;
  int32_t lastTop = -1;
  for (size_t w = 0; w < n; ++w)
    if (WalkUp[w] < 0) {
      if (WalkList[w] <= lastTop)
        return false;
      lastTop = WalkList[w];
    }
  TreeOrder.swap(WalkOrder);
  TreeList.swap(WalkList);
  TreeUp.swap(WalkUp);
  TreeKeys.swap(WalkKeys);
  TreeLines.swap(WalkLines);
  TreeStarts.resize(n);
  for (size_t i = 0; i < n; ++i)
    TreeStarts[i] = TreeLines[i].Line > 0;
  TreeOwned = WalkOrderOwned;
  TreeBase = WalkOrderBase;
  return true;
}

// ---------------------------------------------------------------------------
// Pruning and splitting
// ---------------------------------------------------------------------------

void TPipe::PruneWays()
{
  // Stale ways go (kept as spares), the others keep their order.
  TLookups& lookups = Lookups();
  // IsStale of a way of this network with LineExists asked once per line
  // from 0 to MaxLineNo, all of them when a way of this network has lines
  // (a byte per line).
  std::vector<int8_t>& exists = lookups.LinesExisting;
  exists.clear();
  if (std::any_of(Ways.begin(), Ways.end(), [this](const auto& W) { return W->Pipe == this && !W->Lines.empty(); })) {
    exists.resize(static_cast<size_t>(std::max(MaxLineNo, 0)) + 1);
    for (size_t i = 0; i < exists.size(); ++i)
      exists[i] = LineExists(static_cast<int32_t>(i)) ? 1 : 0;
  }
  auto lineExists = [&](int32_t L) {
    if (L < 0 || static_cast<size_t>(L) >= exists.size())
      return LineExists(L);
    return exists[static_cast<size_t>(L)] != 0;
  };
  // The numbers 0 and below removed, then IsStale; for a way of this
  // network one pass over its lines tells both (removing nothing mostly).
  auto isStale = [&](THatWay& W) {
    if (W.Pipe != this) {
      W.RemoveNonPositive();
      return W.IsStale();
    }
    bool nonPositive = false;
    bool exist = true;
    for (const int32_t l : W.Lines)
      if (l <= 0)
        nonPositive = true;
      else if (exist && !lineExists(l))
        exist = false;
    if (nonPositive)
      W.RemoveNonPositive();
    return W.Lines.empty() || !exist;
  };
  std::vector<const THatWay*> stale;
  size_t keep = 0;
  // Each way lies apart from the others: the one read some places later
  // starts loading first.
  const size_t listed = Ways.size();
  VisitFetchingAhead(
      listed, TLookups::kWayFetchAhead, [this](size_t i) { FetchAhead(Ways[i].get()); },
      [&](size_t i) {
        if (i + TLookups::kWayLinesAhead < listed)
          FetchAhead(Ways[i + TLookups::kWayLinesAhead]->Lines.begin());
        if (isStale(*Ways[i])) {
          stale.push_back(Ways[i].get());
          lookups.GiveBack(std::move(Ways[i]));
        } else if (keep++ != i) {
          Ways[keep - 1] = std::move(Ways[i]);
        }
      });
  Ways.resize(keep);
  // A segment's way is one of the list or an open one (the numbering made
  // it): only the segments on a stale way lose theirs.
  if (stale.empty())
    return;
  std::sort(stale.begin(), stale.end(), std::less<const THatWay*>());
  for (auto& p : Paths)
    if (p->Way && std::binary_search(stale.begin(), stale.end(), p->Way, std::less<const THatWay*>()))
      p->Way = nullptr;
}

namespace {
// Prefixes of ways by kind, length and a hash of their lines; each key
// remembers the ways that have such a prefix in the order they were
// entered, so a prefix test looks at one key and confirms on the ways'
// lines (a hash collision, a length included, is confirmed away). Open
// addressing over one array, the holders chained through another: no
// allocation per prefix.
class TPrefixTable {
public:
  static uint64_t Step(uint64_t H, int32_t Line)
  {
    H ^= static_cast<uint64_t>(static_cast<uint32_t>(Line)) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    return H * 0x100000001B3ull;
  }
  /// The key of the empty prefix of a way of kind Kind; each line steps it on.
  static uint64_t Seed(uint8_t Kind) { return Step(0, Kind); }
  /// Only prefixes as long as some way of Asked of the same kind are
  /// entered: the table is asked about those ways alone.
  template <class TList>
  explicit TPrefixTable(const TList& Asked)
  {
    for (const auto& w : Asked) {
      if (fAsked.size() <= w->Kind)
        fAsked.resize(w->Kind + 1u);
      std::vector<uint8_t>& lengths = fAsked[w->Kind];
      if (lengths.size() <= w->Lines.size())
        lengths.resize(w->Lines.size() + 1, 0);
      lengths[w->Lines.size()] = 1;
    }
  }
  /// An empty table asked about the same ways as this one.
  TPrefixTable AskedAlike() const
  {
    TPrefixTable t;
    t.fAsked = fAsked;
    return t;
  }
  /// Enters the prefixes of W (index Index) that may be asked about, the
  /// empty one too.
  void Add(const THatWay& W, int32_t Index)
  {
    if (W.Kind >= fAsked.size() || fAsked[W.Kind].empty())
      return;
    const std::vector<uint8_t>& asked = fAsked[W.Kind];
    uint64_t h = Seed(W.Kind);
    if (asked[0])
      Link(h, Index);
    const int32_t* lines = W.Lines.begin();
    for (size_t i = 0, n = std::min(W.Lines.size(), asked.size() - 1); i < n; ++i) {
      h = Step(h, lines[i]);
      if (asked[i + 1])
        Link(h, Index);
    }
  }
  /// Enters one key for the way Index.
  void AddKey(uint64_t Key, int32_t Index) { Link(Key, Index); }
  /// By length, whether some way asked about has kind Kind and that many
  /// lines; no length past the list's end is asked about.
  std::span<const uint8_t> AskedLengths(uint8_t Kind) const
  {
    return Kind < fAsked.size() ? std::span<const uint8_t>(fAsked[Kind]) : std::span<const uint8_t>();
  }
  /// Room for the prefixes of Ways that may be asked about.
  template <class TList>
  void Reserve(const TList& Ways)
  {
    size_t n = 0;
    for (const auto& w : Ways)
      if (w->Kind < fAsked.size())
        for (size_t i = 0, m = std::min(w->Lines.size() + 1, fAsked[w->Kind].size()); i < m; ++i)
          n += fAsked[w->Kind][i];
    ReserveKeys(n);
  }
  /// Room for Count entries.
  void ReserveKeys(size_t Count)
  {
    fLinks.reserve(Count);
    size_t size = 16;
    while (size < 2 * Count)
      size *= 2;
    if (size > fSlots.size())
      Rehash(size);
  }
  /// The key of W's whole line list.
  static uint64_t KeyOf(const THatWay& W)
  {
    uint64_t h = Seed(W.Kind);
    for (int32_t l : W.Lines)
      h = Step(h, l);
    return h;
  }
  /// The first index, in the order entered, of the ways that a way with the
  /// key Key may be a prefix of (to be confirmed by Test) for which Test
  /// holds; -1 when none.
  template <class F>
  int32_t FirstHolder(uint64_t Key, F&& Test) const
  {
    if (fSlots.empty())
      return -1;
    for (size_t i = Home(Key);; i = (i + 1) & (fSlots.size() - 1)) {
      const TSlot& slot = fSlots[i];
      if (slot.Head < 0)
        return -1;
      if (slot.Key == Key) {
        for (int32_t l = slot.Head; l >= 0; l = fLinks[static_cast<size_t>(l)].Next)
          if (const int32_t j = fLinks[static_cast<size_t>(l)].Index; Test(j))
            return j;
        return -1;
      }
    }
  }

private:
  TPrefixTable() = default;
  struct TSlot {
    uint64_t Key = 0;
    int32_t Head = -1; // -1: an empty slot
    int32_t Tail = -1;
  };
  struct TLink {
    int32_t Index;
    int32_t Next;
  };
  std::vector<TSlot> fSlots;
  size_t fUsed = 0;
  std::vector<TLink> fLinks;
  /// By kind, by length: some way asked about has that kind and length.
  std::vector<std::vector<uint8_t>> fAsked;

  size_t Home(uint64_t Key) const { return static_cast<size_t>(Key ^ (Key >> 29)) & (fSlots.size() - 1); }
  void Rehash(size_t Size)
  {
    std::vector<TSlot> old = std::move(fSlots);
    fSlots.assign(Size, TSlot{});
    for (const TSlot& s : old)
      if (s.Head >= 0) {
        size_t i = Home(s.Key);
        while (fSlots[i].Head >= 0)
          i = (i + 1) & (fSlots.size() - 1);
        fSlots[i] = s;
      }
  }
  void Link(uint64_t Key, int32_t Index)
  {
    if (2 * (fUsed + 1) > fSlots.size())
      Rehash(std::max<size_t>(16, 2 * fSlots.size()));
    const auto link = static_cast<int32_t>(fLinks.size());
    fLinks.push_back(TLink{Index, -1});
    size_t i = Home(Key);
    while (fSlots[i].Head >= 0 && fSlots[i].Key != Key)
      i = (i + 1) & (fSlots.size() - 1);
    TSlot& slot = fSlots[i];
    if (slot.Head < 0) {
      slot.Key = Key;
      slot.Head = slot.Tail = link;
      ++fUsed;
    } else {
      fLinks[static_cast<size_t>(slot.Tail)].Next = link;
      slot.Tail = link;
    }
  }
};
} // namespace

namespace {
// The order in which SortListByKey leaves items whose keys are all equal:
// its partition finds no key smaller or greater than the pivot and swaps the
// range's items pairwise from both ends inwards (a reversal), leaving out
// the middle one of an odd count, and sorts the two parts on either side the
// same way. Order[k] is the index of the item that comes k-th.
void EqualKeysOrder(std::vector<int32_t>& Order)
{
  std::iota(Order.begin(), Order.end(), 0);
  if (Order.size() < 2)
    return;
  // The parts still to order (they are disjoint: the order they are taken
  // in does not matter); about log2 of the count of them at a time.
  std::vector<std::pair<size_t, size_t>> parts{{0, Order.size() - 1}};
  while (!parts.empty()) {
    auto [lo, hi] = parts.back();
    parts.pop_back();
    while (lo < hi) {
      const auto from = Order.begin() + static_cast<std::ptrdiff_t>(lo);
      std::reverse(from, from + static_cast<std::ptrdiff_t>(hi - lo) + 1);
      const size_t count = hi - lo + 1;
      const size_t i = lo + (count + 1) / 2; // the second part's first item
      const size_t j = lo + count / 2; // one past the first part's last item
      if (i < hi)
        parts.emplace_back(i, hi);
      if (j < lo + 2)
        break;
      hi = j - 1;
    }
  }
}

// Orders the ways as the split's sort with the key 0 for every way does:
// the order depends on their count alone (Order is made again when the
// count changes). Sorted is the buffer they move through.
void OrderByCount(std::vector<std::unique_ptr<THatWay>>& Ways, std::vector<int32_t>& Order,
                  std::vector<std::unique_ptr<THatWay>>& Sorted)
{
  const size_t n = Ways.size();
  if (n < 2)
    return;
  if (Order.size() != n) {
    Order.resize(n);
    EqualKeysOrder(Order);
  }
  Sorted.clear();
  for (const int32_t i : Order)
    Sorted.push_back(std::move(Ways[static_cast<size_t>(i)]));
  Ways.swap(Sorted);
  Sorted.clear();
}
} // namespace

bool TPipe::TLookups::TSplitKept::Repeats(const TPipe& Net, const std::vector<uint8_t>& F) const
{
  if (!Valid || Listed.size() != Net.Ways.size() || Facts != F)
    return false;
  const int32_t* lines = Lines.data();
  for (size_t i = 0; i < Listed.size(); ++i) {
    if (i + kWayFetchAhead < Listed.size())
      FetchAhead(Net.Ways[i + kWayFetchAhead].get());
    if (i + kWayLinesAhead < Listed.size())
      FetchAhead(Net.Ways[i + kWayLinesAhead]->Lines.begin());
    const THatWay& w = *Net.Ways[i];
    const TListed& r = Listed[i];
    if (w.Pipe != &Net || w.ParentWay || w.Kind != r.KindIn || w.Lines.size() != r.Size ||
        !std::equal(w.Lines.begin(), w.Lines.end(), lines))
      return false;
    lines += r.Size;
  }
  return true;
}

void TPipe::TLookups::TSplitKept::Remake(TPipe& Net, TLookups& Lookups) const
{
  const size_t listed = Net.Ways.size();
  for (size_t i = 0; i < listed; ++i)
    Net.Ways[i]->Kind = Listed[i].KindOut;
  for (size_t k = 0; k < Made.size(); ++k) {
    if (k + kWayFetchAhead < Made.size())
      FetchAhead(Net.Ways[static_cast<size_t>(Made[k + kWayFetchAhead].From)].get());
    const TMade& m = Made[k];
    std::unique_ptr<THatWay> w = Lookups.TakeWay(Net);
    const TWayLines& from = Net.Ways[static_cast<size_t>(m.From)]->Lines;
    w->Kind = m.Unit ? 2 : 1;
    if (m.Unit)
      w->Lines.TakePart(from, m.At, from.size() - m.At);
    else
      w->Lines.TakePart(from, 0, m.At);
    w->SideBuilding = m.Side;
    Net.Ways.push_back(std::move(w));
  }
  for (size_t k = 0; k < Made.size(); ++k)
    if (Made[k].Parent >= 0)
      Net.Ways[listed + k]->ParentWay = Net.Ways[static_cast<size_t>(Made[k].Parent)].get();
}

void TPipe::SplitWays()
{
  TLookups& l = Lookups();
  // What the split asks of each line, once per line: in-unit (bit 0, a
  // category of 1) and ending at a side-building valve (bit 1).
  std::vector<uint8_t>& facts = l.LineFacts;
  facts.clear();
  // The exposed marks' sweep just before noted each head's category by
  // line: the heads are not read.
  const bool headsNoted = std::exchange(l.HeadCategoriesNoted, false) &&
                          l.HeadCategories.size() == static_cast<size_t>(std::max(MaxLineNo, 0)) + 1;
  if (std::any_of(Ways.begin(), Ways.end(), [this](const auto& W) { return W->Pipe == this && !W->Lines.empty(); })) {
    facts.resize(static_cast<size_t>(std::max(MaxLineNo, 0)) + 1);
    if (headsNoted) {
      const uint8_t* heads = l.HeadCategories.data();
      for (size_t i = 0; i < facts.size(); ++i) {
        const TLineEntry* e = LineEntry(static_cast<int32_t>(i));
        // The note is the head's category as the line index finds the head.
        assert((e && e->Head && e->Head->LineCategory == 1) == ((heads[i] & 2) != 0));
        facts[i] = static_cast<uint8_t>(((heads[i] & 2) != 0 ? 1 : 0) | (e && e->SideVane ? 2 : 0));
      }
    }
    // The lines' heads lie apart: a head's category is asked for kAhead
    // lines before it is read.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; !headsNoted && i < facts.size(); ++i) {
      if (i + kAhead < facts.size())
        if (const TLineEntry* a = LineEntry(static_cast<int32_t>(i + kAhead)); a && a->Head)
          FetchAhead(&a->Head->LineCategory);
      if (const TLineEntry* e = LineEntry(static_cast<int32_t>(i)))
        facts[i] = static_cast<uint8_t>((e->Head && e->Head->LineCategory == 1 ? 1 : 0) | (e->SideVane ? 2 : 0));
    }
  }
  // The same ways over the same facts: the kinds and new ways the last
  // split made, in the same order.
  TLookups::TSplitKept& last = l.SplitKept;
  if (last.Repeats(*this, facts)) {
    last.Remake(*this, l);
    OrderByCount(Ways, l.WayOrder, l.SortedWays);
    return;
  }
  // Some line without its facts (above MaxLineNo or below 0): not kept.
  bool allFacts = true;
  auto factsOf = [&](int32_t L) -> uint8_t {
    if (L >= 0 && static_cast<size_t>(L) < facts.size())
      return facts[static_cast<size_t>(L)];
    allFacts = false;
    return static_cast<uint8_t>((GetLineCategory(L) == 1 ? 1 : 0) | (GetLineSideBuildingVane(L) ? 2 : 0));
  };
  // This split is kept for the next one (the facts, each listed way and
  // every new way, kept or not, as it is made).
  last.Valid = false;
  bool keep = true;
  last.Facts = facts;
  last.Lines.clear();
  last.Listed.clear();
  last.Made.clear();

  // 1. Riser and in-unit halves of every total way, in list order (the
  // ways' Classify and SplitInto over the lines' facts).
  std::vector<std::unique_ptr<THatWay>> made;
  made.reserve(2 * Ways.size());
  for (size_t at = 0; at < Ways.size(); ++at) {
    const std::unique_ptr<THatWay>& w = Ways[at];
    int32_t first = 0;
    const bool own = w->Pipe == this;
    keep = keep && own && !w->ParentWay;
    last.Listed.push_back(TLookups::TSplitKept::TListed{static_cast<uint32_t>(w->Lines.size()), w->Kind, 0});
    last.Lines.insert(last.Lines.end(), w->Lines.begin(), w->Lines.end());
    // Whether a line before the first in-unit one, and one from it on, ends
    // at a side-building valve.
    bool sideBefore = false;
    bool sideFrom = false;
    if (!own) {
      w->Classify(first);
    } else if (!w->Lines.empty()) {
      // The lines before the first in-unit one, then that one and the rest:
      // their facts or-ed (side-building valves) and and-ed (all in-unit).
      const int32_t* lines = w->Lines.begin();
      const size_t n = w->Lines.size();
      size_t i = 0;
      uint8_t before = 0;
      for (uint8_t f; i < n && ((f = factsOf(lines[i])) & 1) == 0; ++i)
        before |= f;
      sideBefore = (before & 2) != 0;
      const bool inside = i < n;
      bool outside = i > 0;
      if (inside) {
        first = static_cast<int32_t>(i);
        uint8_t from = 0;
        uint8_t all = 1;
        for (; i < n; ++i) {
          const uint8_t f = factsOf(lines[i]);
          from |= f;
          all &= f;
        }
        sideFrom = (from & 2) != 0;
        outside = outside || (all & 1) == 0;
      }
      w->Kind = inside && outside ? 0 : (outside ? 1 : 2);
    }
    last.Listed.back().KindOut = w->Kind;
    if (w->Kind != 0 || w->Lines.empty())
      continue;
    std::unique_ptr<THatWay> riser = l.TakeWay(*this);
    std::unique_ptr<THatWay> unit = l.TakeWay(*this);
    riser->Kind = 1;
    unit->Kind = 2;
    // The halves are the two parts of the way's range of lines.
    const size_t split = std::min(w->Lines.size(), static_cast<size_t>(std::max(first, 0)));
    if (!own) {
      w->SplitInto(first, *riser, *unit);
    } else {
      riser->Lines.TakePart(w->Lines, 0, split);
      unit->Lines.TakePart(w->Lines, split, w->Lines.size() - split);
      riser->SideBuilding = sideBefore;
      unit->SideBuilding = sideFrom;
      unit->ParentWay = riser.get();
    }
    const auto from = static_cast<int32_t>(at);
    const auto at32 = static_cast<uint32_t>(split);
    last.Made.push_back(TLookups::TSplitKept::TMade{from, -1, at32, false, sideBefore});
    last.Made.push_back(TLookups::TSplitKept::TMade{from, -1, at32, true, sideFrom});
    made.push_back(std::move(riser));
    made.push_back(std::move(unit));
  }

  // 2. Of two new ways where one begins the other, the earlier is marked
  // when it is a prefix of the later, else the later when it is a prefix of
  // the earlier. So a way is marked when another new way is longer and
  // begins with it, or a later new way equals it. New ways with equal lines
  // form a group (entered under their whole key by its first way); each new
  // way's shorter prefixes, at the lengths some new way has, are looked up
  // among the groups' keys, and a group found is extended.
  struct TGroup {
    int32_t First; // the group's first way
    int32_t Last; // set on the first way: the group's last way
    bool Extended; // set on the first way: a longer new way begins with the group's lines
  };
  std::vector<TGroup> groups(made.size(), TGroup{-1, -1, false});
  // Each new way's whole key, made once.
  std::vector<uint64_t> keys(made.size());
  TPrefixTable wholes(made);
  wholes.ReserveKeys(made.size());
  // A has N lines and B begins with them.
  auto sameLines = [](const THatWay& A, const THatWay& B, size_t N) {
    return A.Lines.size() == N && A.IsPrefixOf(B);
  };
  for (size_t i = 0; i < made.size(); ++i) {
    const THatWay& w = *made[i];
    const uint64_t key = keys[i] = TPrefixTable::KeyOf(w);
    const int32_t first = wholes.FirstHolder(
        key, [&](int32_t J) { return sameLines(*made[static_cast<size_t>(J)], w, w.Lines.size()); });
    const auto at = static_cast<int32_t>(i);
    groups[i].First = first >= 0 ? first : at;
    groups[static_cast<size_t>(groups[i].First)].Last = at;
    if (first < 0)
      wholes.AddKey(key, at);
  }
  // A way with the lines of an earlier new way looks up what that way
  // looked up and extends nothing more: only each group's first looks.
  for (size_t i = 0; i < made.size(); ++i) {
    if (groups[i].First != static_cast<int32_t>(i))
      continue;
    const auto& w = made[i];
    uint64_t h = TPrefixTable::Seed(w->Kind);
    const int32_t* lines = w->Lines.begin();
    // The lengths asked about for the way's kind (every new way is asked
    // about, so the bound cuts nothing off).
    const std::span<const uint8_t> asked = wholes.AskedLengths(w->Kind);
    for (size_t n = 0, count = std::min(w->Lines.size(), asked.size()); n < count;
         h = TPrefixTable::Step(h, lines[n]), ++n) {
      if (!asked[n])
        continue;
      const int32_t g = wholes.FirstHolder(h, [&](int32_t J) {
        return !groups[static_cast<size_t>(J)].Extended && sameLines(*made[static_cast<size_t>(J)], *w, n);
      });
      if (g >= 0)
        groups[static_cast<size_t>(g)].Extended = true;
    }
  }
  for (size_t i = 0; i < made.size(); ++i)
    if (const TGroup& g = groups[static_cast<size_t>(groups[i].First)];
        g.Extended || g.Last != static_cast<int32_t>(i))
      made[i]->Redundant = true;

  // 3. Keep the unmarked ways no way of the list already begins with.
  // Asked about: the new ways, and the dropped riser ways (new ways too).
  TPrefixTable kept = wholes.AskedAlike();
  kept.Reserve(Ways);
  for (size_t i = 0; i < Ways.size(); ++i)
    kept.Add(*Ways[i], static_cast<int32_t>(i));
  // The place in Ways of the first way that covers W; -1 when none.
  auto covered = [&](const THatWay& W, uint64_t Key) -> int32_t {
    return kept.FirstHolder(Key, [&](int32_t J) { return W.IsPrefixOf(*Ways[static_cast<size_t>(J)]); });
  };
  // No unmarked new way begins another new way (a longer one marks it; an
  // equal earlier one is itself marked), so only the ways listed before the
  // split can cover one: only they are asked about here; the kept new ways
  // are entered after this loop, in the same order.
  std::vector<std::unique_ptr<THatWay>> dropped;
  dropped.reserve(made.size());
  const size_t listed = Ways.size();
  // The new ways by their index in made, kept or dropped; the dropped ones
  // with their index.
  std::vector<THatWay*> madeWays(made.size());
  struct TGone {
    const THatWay* Way;
    int32_t At;
  };
  std::vector<TGone> gone;
  gone.reserve(made.size());
  // The kept new ways' places in Ways (-1: dropped); the new ways come in
  // pairs, the riser way first; the in-unit way's parent is that riser way
  // while it is kept.
  std::vector<int32_t> madeAt(made.size(), -1);
  size_t keptMade = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    std::unique_ptr<THatWay>& w = made[i];
    madeWays[i] = w.get();
    if (w->Redundant || covered(*w, keys[i]) >= 0) {
      gone.push_back(TGone{w.get(), static_cast<int32_t>(i)});
      dropped.push_back(std::move(w));
      continue;
    }
    madeAt[i] = static_cast<int32_t>(Ways.size());
    TLookups::TSplitKept::TMade m = last.Made[i];
    m.Parent = m.Unit ? madeAt[i - 1] : -1;
    last.Made[keptMade++] = m;
    Ways.push_back(std::move(w));
  }
  last.Made.resize(keptMade);
  // An in-unit way whose riser way was dropped follows the kept way that
  // begins with that riser way's lines; there always is one.
  auto byWay = [](const TGone& A, const TGone& B) { return std::less<const THatWay*>()(A.Way, B.Way); };
  std::sort(gone.begin(), gone.end(), byWay);
  struct TOrphan {
    size_t At; // in Ways
    int32_t Parent; // the dropped riser way's index in made
  };
  std::vector<TOrphan> orphans;
  std::array<bool, 256> orphanKinds{};
  bool extended = false;
  for (size_t i = 0; i < Ways.size(); ++i)
    if (const THatWay* p = Ways[i]->ParentWay) {
      const auto it = std::lower_bound(gone.begin(), gone.end(), TGone{p, -1}, byWay);
      if (it == gone.end() || it->Way != p)
        continue;
      orphans.push_back(TOrphan{i, it->At});
      orphanKinds[p->Kind] = true;
      extended = extended || groups[static_cast<size_t>(groups[static_cast<size_t>(it->At)].First)].Extended;
    }
  // When no longer new way begins a dropped riser way's lines, the new ways
  // that begin with them are its group, of which only the last can be kept:
  // the covering way is a listed one (asked first, as the table holds them
  // first) or that last way. Else the kept new ways of the dropped riser
  // ways' kinds are entered, in list order, and the table is asked.
  if (extended)
    for (size_t i = listed; i < Ways.size(); ++i)
      if (orphanKinds[Ways[i]->Kind])
        kept.Add(*Ways[i], static_cast<int32_t>(i));
  for (const TOrphan& o : orphans) {
    const auto p = static_cast<size_t>(o.Parent);
    int32_t cover = covered(*madeWays[p], keys[p]);
    if (cover < 0 && !extended)
      cover = madeAt[static_cast<size_t>(groups[static_cast<size_t>(groups[p].First)].Last)];
    Ways[o.At]->ParentWay = cover >= 0 ? Ways[static_cast<size_t>(cover)].get() : nullptr;
    if (o.At >= listed)
      last.Made[o.At - listed].Parent = cover;
  }
  for (auto& d : dropped)
    l.GiveBack(std::move(d));
  last.Valid = keep && allFacts;

  // 4. Every way has the key 0: the sort alone orders them.
  OrderByCount(Ways, l.WayOrder, l.SortedWays);
}

void TPipe::RenumberFromConsumptionVanes()
{
  const TWalkIndex index(*this, false);
  for (auto& p : Paths)
    if (!p->Downstream.empty() && p->CounterBelow && p->GetConsumptionVane()) {
      ++LineCounter;
      WalkFrom(index, p->GetEndKnot(), nullptr, p.get());
    }
  InvalidateLineIndex();
}
