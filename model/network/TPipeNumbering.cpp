// Line numbering, line names and calculation ways of the network.
//
// The walk keeps its own stack of open branches instead of recursing per
// segment, and reads every "what is at this knot" answer from an index built
// once per numbering (first-in-list-order, like the list scans it replaces).
// Line questions are answered from a per-line index built once from the
// segments. Way prefix and duplicate tests of the split are hashed.

#include <QChar>
#include <algorithm>
#include <unordered_set>

#include "cad/foundation/VRIntersect.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "project/IPipeParts.h"

// ---------------------------------------------------------------------------
// Indexes
// ---------------------------------------------------------------------------

struct TPipe::TWalkIndex {
  using TPartAt = std::unordered_map<const TPipeKnot*, TPipePart*>;
  std::unordered_map<const TPipeKnot*, std::vector<TPipePath*>> PathsAt;
  TPartAt Vane, Counter, Regulator, RegulatorX, RegulatorXOut, EndDevice, EndFitting;

  const TPipe& Net;

  explicit TWalkIndex(const TPipe& ANet) : Net(ANet)
  {
    for (TPartAt* map : {&Vane, &Counter, &EndDevice, &EndFitting})
      map->reserve(Net.Parts.size());
    // Inside a recalculation the network's own knot index answers.
    if (!Net.Lookups().InScope())
      for (const auto& p : Net.Paths) {
        PathsAt[p->Knot1].push_back(p.get());
        if (p->Knot2 != p->Knot1)
          PathsAt[p->Knot2].push_back(p.get());
      }
    for (const auto& part : Net.Parts) {
      TPipePart* p = part.get();
      const TPipeKnot* k = p->GetKnot();
      const QString n = p->ClassName();
      // emplace keeps the first part in list order, as the list scans do.
      if (p->VaneKind() >= 0)
        Vane.emplace(k, p);
      if (n == QLatin1String("TCounter"))
        Counter.emplace(k, p);
      if (n == QLatin1String("TRegulator"))
        Regulator.emplace(k, p);
      if (n == QLatin1String("TRegulatorX")) {
        RegulatorX.emplace(k, p);
        if (p->OutKnot())
          RegulatorXOut.emplace(p->OutKnot(), p);
      }
      if (IsEndDevicePart(*p))
        EndDevice.emplace(k, p);
      if (IsEndFittingPart(*p))
        EndFitting.emplace(k, p);
    }
  }
  static TPipePart* At(const TPartAt& Map, const TPipeKnot* K)
  {
    const auto it = Map.find(K);
    return it == Map.end() ? nullptr : it->second;
  }
  const std::vector<TPipePath*>& Paths(const TPipeKnot* K) const
  {
    if (const auto* at = Net.Lookups().PathsAtKnot(Net, K))
      return *at;
    static const std::vector<TPipePath*> None;
    const auto it = PathsAt.find(K);
    return it == PathsAt.end() ? None : it->second;
  }
};

const TPipe::TLineEntry* TPipe::LineEntry(int32_t Line) const
{
  if (!fLineIndexValid) {
    fLineIndex.clear();
    std::unordered_map<const TPipeKnot*, TPipePart*> sideVane;
    for (const auto& part : Parts)
      if (part->VaneKind() == 4)
        sideVane[part->GetKnot()] = part.get(); // the last one wins
    for (const auto& p : Paths) {
      TLineEntry& e = fLineIndex[p->LineNo];
      e.Segments.push_back(p.get());
      if (!e.First)
        e.First = p.get();
      if (!e.Head && p->StartsLine)
        e.Head = p.get();
      if (!e.SideVane)
        if (const auto it = sideVane.find(p->GetEndKnot()); it != sideVane.end())
          e.SideVane = it->second;
    }
    fLineIndexValid = true;
  }
  const auto it = fLineIndex.find(Line);
  return it == fLineIndex.end() ? nullptr : &it->second;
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

THatWay* TPipe::NewWay(TPipePath* Path, int32_t Line)
{
  auto way = std::make_unique<THatWay>(this);
  if (Path && Path->Way)
    way->Lines = Path->Way->Lines;
  // Lines are appended raw here: which line ends at a side-building valve is
  // known once the numbering has finished (NumberNetwork marks the ways).
  way->Lines.push_back(Line);
  THatWay* raw = way.get();
  fOpenWays.emplace(raw, std::move(way));
  return raw;
}

namespace {
bool CarriesOwnLoad(const TPipePart* Fitting)
{
  const auto* vane = dynamic_cast<const TVane*>(Fitting);
  return vane && vane->Kind == 0 && (vane->ExtraFlow > 0 || vane->UnitCount > 0);
}
bool FeedsMeter(const TPipePath* P) { return P && (P->EndsAtCounter() || P->FedByCounter); }
} // namespace

void TPipe::NumberFrom(TPipeKnot* Knot, TPipePath* In, TPipePath* X)
{
  const TWalkIndex index(*this);
  WalkFrom(index, Knot, In, X);
  InvalidateLineIndex();
}

void TPipe::WalkFrom(const TWalkIndex& Index, TPipeKnot* K, TPipePath* In, TPipePath* X)
{
  // An open branch: the knot, its incoming segment, the segments still to
  // walk and what each of them inherits.
  struct TBranch {
    TPipeKnot* K;
    TPipePath* In;
    std::vector<TPipePath*> Rest;
    size_t Next;
    bool F;
    int32_t P;
  };
  std::vector<TBranch> open;
  // The segments still to walk at the knot in hand (its buffer is reused
  // until a branch takes it over).
  std::vector<TPipePath*> rest;
  auto giveDirection = [](TPipePath* S, const TPipeKnot* From) { S->Direction = From == S->Knot1 ? 1 : -1; };

  for (;;) {
    if (K && K->Visited) {
      K->Looped = true;
    } else if (K) {
      if (TPipePart* v = TWalkIndex::At(Index.Vane, K); v && v->VaneKind() == 1) {
        CurrentVanePath = v->Path;
        ++ConsumptionVaneCount;
      }
      K->HasDevice = false;
      if (In && In->GetEndKnot() == K) {
        In->EndFitting = TWalkIndex::At(Index.EndFitting, K);
        In->EndDevice = TWalkIndex::At(Index.EndDevice, K);
        if (In->EndDevice)
          K->HasDevice = true;
      }
      const bool f = In ? FeedsMeter(In) : FeedsMeter(X);
      K->Visited = true;

      rest.clear();
      bool inAmong = false;
      for (TPipePath* s : Index.Paths(K)) {
        if (s == In)
          inAmong = true;
        if (s != In && s != X)
          rest.push_back(s);
      }
      if (In)
        In->Downstream.clear();

      int32_t p = 0;
      bool forcedLine = false;
      if (TPipePath* r = In ? In : X) {
        p = r->Pressure;
        if (p > 21) {
          if (auto* reg = dynamic_cast<IRegulator*>(TWalkIndex::At(Index.RegulatorXOut, K)))
            p = reg->OutletPressure();
          else if (auto* plain = dynamic_cast<IRegulator*>(TWalkIndex::At(Index.Regulator, K))) {
            p = plain->OutletPressure();
            forcedLine = true;
          }
        }
      } else if (IServiceBox* box = ServiceBox()) {
        p = box->BoxPressure();
      }

      if (rest.empty()) {
        if (TPipePart* meter = TWalkIndex::At(Index.Counter, K)) {
          ++LineCounter;
          ++SequenceCounter;
          if (auto* c = dynamic_cast<TCounter*>(meter))
            c->FeedVanePath = CurrentVanePath;
          K = meter->OutKnot();
          continue;
        }
        if (TPipePart* reg = TWalkIndex::At(Index.RegulatorX, K)) {
          ++LineCounter;
          ++SequenceCounter;
          K = reg->OutKnot();
          continue;
        }
        if (In && In->Way) {
          if (auto node = fOpenWays.extract(In->Way))
            Ways.push_back(std::move(node.mapped()));
        }
      } else if (rest.size() == 1) {
        TPipePath* s = rest.front();
        s->Sequence = ++SequenceCounter;
        s->StartsLine = false;
        s->FedByCounter = f;
        if (p != 0)
          s->Pressure = p;
        if (In) {
          In->Downstream.push_back(s);
          s->Way = In->Way;
        } else {
          s->Way = NewWay(nullptr, LineCounter);
          s->StartsLine = true;
        }
        if ((In && (CarriesOwnLoad(In->EndFitting) || s->DiameterIndex != In->DiameterIndex)) || forcedLine) {
          ++LineCounter;
          if (s->Way)
            s->Way->Lines.push_back(LineCounter);
          s->StartsLine = true;
        } else if (In && !inAmong) {
          s->StartsLine = true;
          if (s->Way && s->Way->GetLastLine() != LineCounter)
            s->Way->Lines.push_back(LineCounter);
        }
        s->LineNo = LineCounter;
        giveDirection(s, K);
        In = s;
        X = nullptr;
        K = s->GetOtherKnot(K);
        continue;
      } else {
        open.push_back(TBranch{K, In, std::move(rest), 0, f, p});
      }
    }

    // Resume the innermost open branch with its next segment.
    while (!open.empty() && open.back().Next >= open.back().Rest.size())
      open.pop_back();
    if (open.empty())
      return;
    TBranch& b = open.back();
    TPipePath* s = b.Rest[b.Next++];
    s->FedByCounter = b.F;
    if (b.In)
      b.In->Downstream.push_back(s);
    s->LineNo = ++LineCounter;
    giveDirection(s, b.K);
    s->Way = NewWay(b.In, s->LineNo);
    s->Sequence = ++SequenceCounter;
    s->StartsLine = true;
    if (b.P != 0)
      s->Pressure = b.P;
    K = s->GetOtherKnot(b.K);
    In = s;
    X = nullptr;
  }
}

void TPipe::NumberNetwork(bool LiveLineAddition)
{
  ClearWays();
  for (auto& k : Knots) {
    k->Visited = false;
    k->Looped = false;
  }
  LineCounter = 1;
  SequenceCounter = 1;
  CurrentVanePath = nullptr;
  const TWalkIndex index(*this);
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
  MaxLineNo = LineCounter;
  InvalidateLineIndex();
  // Whether each line ends at a side-building valve, asked once per line.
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

// ---------------------------------------------------------------------------
// Pruning and splitting
// ---------------------------------------------------------------------------

void TPipe::PruneWays()
{
  for (auto& w : Ways)
    w->RemoveNonPositive();
  std::erase_if(Ways, [](const std::unique_ptr<THatWay>& W) { return W->IsStale(); });
  std::unordered_set<const THatWay*> kept;
  for (const auto& w : Ways)
    kept.insert(w.get());
  for (auto& p : Paths)
    if (p->Way && !kept.count(p->Way) && !fOpenWays.count(p->Way))
      p->Way = nullptr;
}

namespace {
// Prefixes of ways by kind, length and a hash of their lines; each key
// remembers the ways that have such a prefix, so a prefix test looks at one
// key and confirms on the ways' lines (a hash collision is confirmed away).
class TPrefixTable {
public:
  struct TEntry {
    std::vector<int32_t> Holders; // indexes of the ways with this prefix, in order
  };
  static uint64_t Step(uint64_t H, int32_t Line)
  {
    H ^= static_cast<uint64_t>(static_cast<uint32_t>(Line)) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    return H * 0x100000001B3ull;
  }
  static uint64_t Key(uint8_t Kind, size_t Length, uint64_t H)
  {
    return Step(Step(H, Kind), static_cast<int32_t>(Length));
  }
  /// Enters every prefix of W (index Index), the empty one too.
  void Add(const THatWay& W, int32_t Index)
  {
    uint64_t h = 0;
    fTable[Key(W.Kind, 0, h)].Holders.push_back(Index);
    for (size_t i = 0; i < W.Lines.size(); ++i) {
      h = Step(h, W.Lines[i]);
      fTable[Key(W.Kind, i + 1, h)].Holders.push_back(Index);
    }
  }
  /// Room for the prefixes of Ways (each way's lines and the empty one).
  template <class TList>
  void Reserve(const TList& Ways)
  {
    size_t n = 0;
    for (const auto& w : Ways)
      n += w->Lines.size() + 1;
    fTable.reserve(n);
  }
  /// The indexes of the ways that W may be a prefix of (to be confirmed).
  const std::vector<int32_t>* Holders(const THatWay& W) const
  {
    uint64_t h = 0;
    for (int32_t l : W.Lines)
      h = Step(h, l);
    const auto it = fTable.find(Key(W.Kind, W.Lines.size(), h));
    return it == fTable.end() ? nullptr : &it->second.Holders;
  }

private:
  std::unordered_map<uint64_t, TEntry> fTable;
};
} // namespace

void TPipe::SplitWays()
{
  // 1. Riser and in-unit halves of every total way, in list order.
  std::vector<std::unique_ptr<THatWay>> made;
  for (auto& w : Ways) {
    int32_t first = 0;
    w->Classify(first);
    if (w->Kind != 0 || w->Lines.empty())
      continue;
    auto riser = std::make_unique<THatWay>(this);
    auto unit = std::make_unique<THatWay>(this);
    riser->Kind = 1;
    unit->Kind = 2;
    w->SplitInto(first, *riser, *unit);
    made.push_back(std::move(riser));
    made.push_back(std::move(unit));
  }

  // 2. Of two new ways where one begins the other, the earlier is marked
  // when it is a prefix of the later, else the later when it is a prefix of
  // the earlier. So a way is marked when a later way extends or equals it,
  // or an earlier way is longer and begins with it.
  TPrefixTable newPrefixes;
  newPrefixes.Reserve(made);
  for (size_t i = 0; i < made.size(); ++i)
    newPrefixes.Add(*made[i], static_cast<int32_t>(i));
  for (size_t i = 0; i < made.size(); ++i) {
    const THatWay& a = *made[i];
    if (const auto* holders = newPrefixes.Holders(a))
      for (int32_t j : *holders) {
        const THatWay& b = *made[static_cast<size_t>(j)];
        const bool later = static_cast<size_t>(j) > i;
        const bool earlierLonger = static_cast<size_t>(j) < i && b.Lines.size() > a.Lines.size();
        if ((later || earlierLonger) && a.IsPrefixOf(b)) {
          made[i]->Redundant = true;
          break;
        }
      }
  }

  // 3. Keep the unmarked ways no way of the list already begins with.
  TPrefixTable kept;
  kept.Reserve(Ways);
  for (size_t i = 0; i < Ways.size(); ++i)
    kept.Add(*Ways[i], static_cast<int32_t>(i));
  auto covered = [&](const THatWay& W) -> THatWay* {
    if (const auto* holders = kept.Holders(W))
      for (int32_t j : *holders)
        if (W.IsPrefixOf(*Ways[static_cast<size_t>(j)]))
          return Ways[static_cast<size_t>(j)].get();
    return nullptr;
  };
  std::vector<std::unique_ptr<THatWay>> dropped;
  for (auto& w : made) {
    if (w->Redundant || covered(*w)) {
      dropped.push_back(std::move(w));
      continue;
    }
    kept.Add(*w, static_cast<int32_t>(Ways.size()));
    Ways.push_back(std::move(w));
  }
  // An in-unit way whose riser way was dropped follows the kept way that
  // begins with that riser way's lines; there always is one.
  std::unordered_set<const THatWay*> gone;
  for (const auto& d : dropped)
    gone.insert(d.get());
  for (auto& w : Ways)
    if (w->ParentWay && gone.count(w->ParentWay))
      w->ParentWay = covered(*w->ParentWay);
  dropped.clear();

  // 4. Every way has the key 0: the sort routine alone orders them.
  SortListByKey(Ways, [](const std::unique_ptr<THatWay>&, int32_t) { return 0.0; });
}

void TPipe::RenumberFromConsumptionVanes()
{
  const TWalkIndex index(*this);
  for (auto& p : Paths)
    if (!p->Downstream.empty() && p->CounterBelow && p->GetConsumptionVane()) {
      ++LineCounter;
      WalkFrom(index, p->GetEndKnot(), nullptr, p.get());
    }
  InvalidateLineIndex();
}
