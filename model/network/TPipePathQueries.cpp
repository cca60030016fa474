// Segment queries that ask about the parts on a segment's end knot and the
// runs of segments around it, and the network's upkeep of its meters.

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRStrings.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"

namespace {
const TVane* AsVane(const TPipePart* P) { return ClassCast<const TVane>(P); }

/// The last valve of Kind on the segment's end knot (every part is scanned).
TPipePart* LastVaneOfKind(const TPipePath& Path, int32_t Kind)
{
  TPipePart* found = nullptr;
  if (!Path.Owner)
    return nullptr;
  for (const auto& p : Path.Owner->Parts)
    if (p->VaneKind() == Kind && p->GetKnot() == Path.GetEndKnot())
      found = p.get();
  return found;
}
} // namespace

TPipePart* TPipePath::GetEndCihaz() const { return EndDevice && EndDevice->IsAppliance() ? EndDevice : nullptr; }

bool TPipePath::EndsAtCounter() const { return ClassCast<const TCounter>(EndDevice) != nullptr; }

bool TPipePath::EndsAtRegulatorX() const { return ClassCast<const TRegulatorX>(EndDevice) != nullptr; }

bool TPipePath::EndsAtRegulator() const { return ClassCast<const TRegulator>(EndFitting) != nullptr; }

bool TPipePath::EndsAtMainVaneOrRegulator() const
{
  const TVane* v = AsVane(EndFitting);
  return (v && v->Kind == 0) || EndsAtRegulator();
}

bool TPipePath::HasVane() const { return AsVane(EndFitting) != nullptr; }

bool TPipePath::HasFiltre() const { return ClassCast<const TFiltre>(EndFitting) != nullptr; }

bool TPipePath::EndsAtSafetyVane() const
{
  const TVane* v = AsVane(EndFitting);
  return v && v->Kind == 3;
}

TPipePart* TPipePath::GetConsumptionVane() const
{
  return Owner ? Owner->ConsumptionVaneAt(GetEndKnot()) : nullptr;
}

TPipePart* TPipePath::GetSideBuildingVane() const { return LastVaneOfKind(*this, 4); }

void TPipePath::CollectCihazBelow(std::vector<TPipePart*>& List) const
{
  if (TPipePart* c = GetEndCihaz())
    List.push_back(c);
  for (const TPipePath* p : Downstream)
    if (p != this)
      p->CollectCihazBelow(List);
}

bool TPipePath::HasSolenoidOnRun() const
{
  // Each step follows a single continuation; a loop of them ends the walk.
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = this; p && std::find(seen.begin(), seen.end(), p) == seen.end(); p = p->GetNextPath()) {
    seen.push_back(p);
    const TVane* v = AsVane(p->EndFitting);
    if (v && v->Kind == 6)
      return true;
  }
  return false;
}

bool TPipePath::HasSolenoidBeforeCounter() const
{
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = this; p && std::find(seen.begin(), seen.end(), p) == seen.end(); p = p->GetNextPath()) {
    seen.push_back(p);
    const TVane* v = AsVane(p->EndFitting);
    if (v && v->Kind == 6)
      return true;
    if (p->EndsAtCounter())
      return false;
  }
  return false;
}

TPipePath* TPipePath::FindHorizontalAbove() const
{
  std::vector<const TPipePath*> seen{this};
  for (TPipePath* p = GetFeedingPath(); p; p = p->GetFeedingPath()) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end())
      return nullptr;
    seen.push_back(p);
    if (p->Knot1->Z == p->Knot2->Z)
      return p;
  }
  return nullptr;
}

namespace {
void MoveKnotsTo(TPipePath* P, const TDoublePoint& At)
{
  for (TPipeKnot* k : {P->Knot1, P->Knot2}) {
    k->X = At.X;
    k->Y = At.Y;
  }
}
} // namespace

void TPipePath::AlignRunAbove(const TDoublePoint& At)
{
  if (!IsVertical())
    return;
  // The run is collected first: moving a knot makes the next segment slant.
  std::vector<TPipePath*> run;
  for (TPipePath* p = this; p && p->IsVertical() && std::find(run.begin(), run.end(), p) == run.end();
       p = p->GetFeedingPath()) {
    if (p != this && p->Downstream.size() >= 2)
      break;
    run.push_back(p);
  }
  for (TPipePath* p : run)
    MoveKnotsTo(p, At);
}

void TPipePath::AlignRunBelow(const TDoublePoint& At)
{
  if (!IsVertical())
    return;
  std::vector<TPipePath*> run;
  for (TPipePath* p = this; p && p->IsVertical() && std::find(run.begin(), run.end(), p) == run.end();
       p = p->GetNextPath())
    run.push_back(p);
  for (TPipePath* p : run)
    MoveKnotsTo(p, At);
}

bool TPipe::BeginPartIndex()
{
  TLookups& l = Lookups();
  // Whether the numbering's walk index follows: it takes what it reads of
  // the parts from this walk over them.
  const bool walk = std::exchange(l.WalkPartsAsked, false);
  l.WalkPartsNoted = false;
  // Whether the calculation pass's notes of the parts follow too.
  const bool pass = std::exchange(l.PassPartsAsked, false);
  l.PassPartsNoted = false;
  if (fConsumptionIndexValid)
    return false;
  const bool kept = l.PartIndexKept && l.PartsStand && l.InScope() && l.PartIndexParts == Parts.size();
  l.PartIndexKept = false;
  if (kept) {
    fConsumptionIndexValid = true;
    return true;
  }
  // One walk over the parts: those entered below, with what is asked of
  // them, and room for every knot and output knot that may be entered.
  TPipe::TLookups::TMeterClasses isMeter;
  TLookups::TWalkClasses walkClasses;
  std::vector<TLookups::TIndexedPart>& entered = l.IndexedParts;
  entered.clear();
  l.WalkParts.clear();
  size_t keys = 0;
  // The parts lie apart in memory: each one's first line is asked for
  // kAhead places before it is read, and below each entry's slot in the
  // table of knots kAhead entries before it is entered.
  constexpr size_t kAhead = 24;
  TLookups::TPartClasses passClasses;
  if (pass)
    l.BeginPassParts(Parts.size());
  for (size_t i = 0; i < Parts.size(); ++i) {
    if (i + kAhead < Parts.size())
      FetchAhead(Parts[i + kAhead].get());
    TPipePart* p = Parts[i].get();
    const int32_t kind = p->VaneKind();
    if (pass)
      l.NotePassPart(i, *p, kind, passClasses);
    TPipeKnot* const out = p->OutKnot();
    // For the walk index the part's roles, which tell a named TCounter
    // too (what isMeter asks).
    const uint8_t roles = walk ? walkClasses(*p) : 0;
    TPipeKnot* knot = nullptr;
    if (walk && (kind >= 0 || (roles & TLookups::WalkEntered) != 0)) {
      knot = p->GetKnot();
      l.WalkParts.push_back({p, knot, out, kind, roles});
    }
    if (kind < 0 && !out)
      continue;
    keys += kind >= 0 ? 2 : 1;
    if (kind >= 0 && !knot)
      knot = p->GetKnot();
    const bool meterOut = out && (walk ? (roles & TLookups::WalkCounter) != 0 : isMeter(*p));
    entered.push_back({p, kind >= 0 ? knot : nullptr, out, kind, meterOut});
  }
  l.WalkPartsNoted = walk;
  l.PassPartsNoted = pass;
  TKnotTable<TLookups::TKnotValves>& valves = l.Valves;
  valves.Clear(keys);
  bool meterOrder = false;
  l.SideVanes.clear();
  for (size_t j = 0; j < entered.size(); ++j) {
    if (j + kAhead < entered.size()) {
      const TLookups::TIndexedPart& ahead = entered[j + kAhead];
      valves.FetchAhead(ahead.Kind >= 0 ? ahead.Knot : ahead.Out);
    }
    const TLookups::TIndexedPart& e = entered[j];
    TPipePart* p = e.P;
    if (e.Kind >= 0) {
      TLookups::TKnotValves& at = valves.Of(e.Knot);
      if (e.Kind == 4)
        l.SideVanes.emplace_back(e.Knot, p);
      if (e.Kind == 1)
        at.Consumption = p; // the last one wins
      if (!at.Vane)
        at.Vane = p; // the first one wins
    }
    if (e.Meter) {
      TLookups::TKnotValves& at = valves.Of(e.Out);
      meterOrder = meterOrder || at.CounterOut;
      if (!at.CounterOut)
        at.CounterOut = p;
    }
  }
  l.PartIndexParts = Parts.size();
  l.PartIndexKept = l.FirstOfTwoPasses && l.InScope() && !meterOrder;
  fConsumptionIndexValid = true;
  return true;
}

void TPipe::EndPartIndex() { fConsumptionIndexValid = false; }

namespace {
/// The last consumption valve on Knot in list order (kept out of
/// ConsumptionVaneAt so that its indexed answer inlines into the callers).
[[gnu::noinline]] TPipePart* LastConsumptionVane(const std::vector<std::unique_ptr<TPipePart>>& Parts,
                                                 const TPipeKnot* Knot)
{
  TPipePart* found = nullptr;
  for (const auto& p : Parts)
    if (p->VaneKind() == 1 && p->GetKnot() == Knot)
      found = p.get();
  return found;
}
} // namespace

TPipePart* TPipe::ConsumptionVaneAt(const TPipeKnot* Knot) const
{
  if (fConsumptionIndexValid && fLookups) {
    const TLookups::TKnotValves* at = fLookups->Valves.Find(Knot);
    return at ? at->Consumption : nullptr;
  }
  return LastConsumptionVane(Parts, Knot);
}

TPipePart* TPipe::VaneAt(const TPipeKnot* Knot) const
{
  if (fConsumptionIndexValid && fLookups) {
    const TLookups::TKnotValves* at = fLookups->Valves.Find(Knot);
    return at ? at->Vane : nullptr;
  }
  return FindVaneAtKnot(Knot);
}

TPipePart* TPipe::CounterByOutKnot(const TPipeKnot* Knot) const
{
  if (fConsumptionIndexValid && fLookups) {
    const TLookups::TKnotValves* at = fLookups->Valves.Find(Knot);
    return at ? at->CounterOut : nullptr;
  }
  return FindCounterByOutKnot(Knot);
}

// ---------------------------------------------------------------------------
// Meters
// ---------------------------------------------------------------------------

void TPipe::ClearCounterTexts()
{
  for (auto& p : Parts)
    if (auto* m = ClassCast<TCounter>(p.get())) {
      m->CustomerName.clear();
      m->SubscriberId.clear();
      m->SubscriberNo.clear();
      if (auto* v = ClassCast<TVane>(m->Path ? m->Path->ConsumptionVane : nullptr))
        v->SubscriberText.clear();
    }
}

void TPipe::ReplaceCounterInstaller(const QString& NewFirst, const QString& NewSecond, const QString& OldSecond,
                                    const QString& OldFirst)
{
  for (auto& p : Parts)
    if (auto* m = ClassCast<TCounter>(p.get())) {
      const QString first = m->Installer.trimmed();
      if (first.isEmpty() || first == OldFirst || m->InstallerNo.trimmed() == OldSecond) {
        m->Installer = NewFirst;
        m->InstallerNo = NewSecond;
      }
    }
}

void TPipe::ReplaceMeterFitter(const QString& NewName, const QString& NewNumber, const QString& OldNumber,
                               const QString& OldName)
{
  ReplaceCounterInstaller(NewName, NewNumber, OldNumber, OldName);
}

void TPipe::SetMetersModification(bool Flag)
{
  for (auto& p : Parts)
    if (auto* m = ClassCast<TCounter>(p.get()))
      m->Modification = Flag;
}
