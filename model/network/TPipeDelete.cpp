// Deleting from the network the way the user does: the selection, one
// segment (its continuation takes its place), one part, everything after a
// segment, knots nothing uses and unloaded dangling ends. Whatever is freed
// leaves no link behind: parts on freed knots and segments, captions, start
// lists, stored marks, the selection and the active knot (the storey plans'
// walls hold no references to parts; parts hold their walls).

#include <algorithm>
#include <unordered_set>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "project/BeforeChangeHook.h"

namespace {

bool IsMeterOrRegulatorX(const TPipePart& Part)
{
  return dynamic_cast<const TCounter*>(&Part) || dynamic_cast<const TRegulatorX*>(&Part);
}

bool IsLineLabel(const TPipePart& Part) { return dynamic_cast<const THatLabel*>(&Part) != nullptr; }

/// Every part's links to From go to To (a segment re-attached to another knot).
void MovePartKnots(TPipe& Net, const TPipePath* Path, TPipeKnot* From, TPipeKnot* To)
{
  for (auto& p : Net.Parts) {
    if (p->Path != Path)
      continue;
    if (p->StartKnot == From)
      p->StartKnot = To;
    if (p->EndKnot == From)
      p->EndKnot = To;
    std::replace(p->Knots.begin(), p->Knots.end(), From, To);
  }
}

/// Replaces the knot From of the segment by To.
void ReattachKnot(TPipePath* Path, TPipeKnot* From, TPipeKnot* To)
{
  if (Path->Knot1 == From)
    Path->Knot1 = To;
  else if (Path->Knot2 == From)
    Path->Knot2 = To;
}

/// A line label on a segment that goes stands on the first segment of its
/// line that stays; false when there is none.
template <class Gone>
bool MoveLabelToLine(TPipe& Net, TPipePart* Label, Gone IsGone)
{
  const int32_t line = Label->Path->LineNo;
  for (const auto& s : Net.Paths)
    if (!IsGone(s.get()) && s->LineNo == line) {
      Label->Path = s.get();
      Label->StartKnot = s->GetStartKnot();
      Label->EndKnot = s->GetEndKnot();
      Label->Knots = {Label->StartKnot, Label->EndKnot};
      return true;
    }
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// The selection
// ---------------------------------------------------------------------------

void TPipe::DeleteSelection()
{
  if (GetSelectedPath()) {
    BeforeChangeHook::Call();
    BeforeChangeHook::Suspend quiet;
    if (TPipePath* feeding = DeletePath(SelectionIndex)) {
      SelectionKind = pskPath;
      SelectionIndex = IndexOfPath(feeding);
    } else if (ServiceBoxPart) {
      SelectionKind = pskPart;
      SelectionIndex = IndexOfPart(ServiceBoxPart);
      SetActiveKnot(RootKnot);
    } else {
      SelectionKind = pskNone;
      SelectionIndex = -1;
      ActiveKnot = nullptr;
    }
  } else if (GetSelectedPart()) {
    BeforeChangeHook::Call();
    BeforeChangeHook::Suspend quiet;
    DeletePart(SelectionIndex);
  } else {
    return;
  }
  TargetPoints.clear();
  TargetRegions.clear();
  Recalculate(true, false);
  SetModified();
}

// ---------------------------------------------------------------------------
// One segment
// ---------------------------------------------------------------------------

TPipePath* TPipe::DeletePath(int32_t Index)
{
  if (Index < 0 || Index >= static_cast<int32_t>(Paths.size()))
    return nullptr;
  TPipePath* q = Paths[static_cast<size_t>(Index)].get();
  TPipeKnot* a = q->GetStartKnot();
  TPipeKnot* b = q->GetEndKnot();
  if (a == b) {
    DeletePath(q);
    Recalculate(false, false);
    return nullptr;
  }
  if (q->Protected)
    return nullptr;
  for (const auto& p : Parts)
    if (IsMeterOrRegulatorX(*p) && p->GetKnot() == b)
      return nullptr;
  std::vector<TPipePath*> atB;
  CollectPathsAtKnot(b, atB);
  if (atB.size() >= 3)
    return nullptr;

  TPipePath* feeding = FindPathEndingAt(a);
  // A single continuation takes the segment's place, pulled down (or up) by
  // the segment's height so that a riser's run lands at its foot.
  if (atB.size() == 2) {
    TPipePath* r = atB[0] == q ? atB[1] : atB[0];
    const double dz = -(b->Z - a->Z);
    ReattachKnot(r, b, a);
    MovePartKnots(*this, r, b, a);
    if (dz != 0)
      r->ShiftDownstream(true, dz, 0, 0);
    if (feeding)
      std::replace(feeding->Downstream.begin(), feeding->Downstream.end(), q, r);
  }

  // Line labels go to the line's first other segment; other parts go.
  for (size_t i = Parts.size(); i-- > 0;) {
    if (i >= Parts.size() || Parts[i]->Path != q)
      continue;
    TPipePart* part = Parts[i].get();
    if (IsLineLabel(*part) && MoveLabelToLine(*this, part, [q](const TPipePath* S) { return S == q; }))
      continue;
    DeletePart(part);
  }
  for (auto& s : Paths)
    if (s->LineLabel && s->LineLabel->Path == q)
      s->LineLabel = nullptr;
  DeletePath(q);

  auto used = [this](const TPipeKnot* k) {
    if (k->GetPathCount() > 0)
      return true;
    for (const auto& p : Parts)
      if (IsMeterOrRegulatorX(*p) && p->OutKnot() == k)
        return true;
    return false;
  };
  if (!used(b) && b != RootKnot) {
    if (ActiveKnot == b)
      ActiveKnot = a;
    DeleteKnot(b);
  }
  if (!used(a) && a != RootKnot) {
    const bool wasActive = ActiveKnot == a;
    if (feeding && !feeding->UsesKnot(a))
      feeding = nullptr;
    DeleteKnot(a);
    if (wasActive)
      SetActiveKnot(RootKnot);
  }
  if (ActiveKnot) {
    TPipePath* s = FindPathEndingAt(ActiveKnot);
    SelectionKind = s ? pskPath : pskNone;
    SelectionIndex = s ? IndexOfPath(s) : -1;
  }
  Recalculate(false, false);
  return feeding;
}

// ---------------------------------------------------------------------------
// One part
// ---------------------------------------------------------------------------

void TPipe::DeletePart(int32_t Index)
{
  if (Index < 0 || Index >= static_cast<int32_t>(Parts.size()))
    return;
  TPipePart* part = Parts[static_cast<size_t>(Index)].get();
  auto selectPathOf = [this](TPipePath* s) {
    if (s) {
      SelectionKind = pskPath;
      SelectionIndex = IndexOfPath(s);
      SetActiveKnot(s->GetEndKnot());
    } else {
      SelectionKind = pskNone;
      SelectionIndex = -1;
      ActiveKnot = nullptr;
    }
  };

  if (part == ServiceBoxPart) {
    if (RootKnot && FindPathStartingAt(RootKnot))
      return;
    DeletePart(part);
    SelectionKind = pskNone;
    SelectionIndex = -1;
    const bool live = Project && Project->StartsFromLiveLine();
    CalcEnabled = live ? !LiveLineStarts.empty() : !RiserStarts.empty();
    return;
  }
  if (IsMeterOrRegulatorX(*part)) {
    TPipeKnot* in = part->GetKnot();
    if (TPipeKnot* out = part->OutKnot())
      if (TPipePath* after = FindPathStartingAt(out)) {
        ReattachKnot(after, out, in);
        MovePartKnots(*this, after, out, in);
      }
    selectPathOf(FindPathEndingAt(in));
    if (in)
      in->HasDevice = false;
    DeletePart(part);
    return;
  }
  if (auto* c = dynamic_cast<TCihaz*>(part)) {
    // A sub-selected flue, cascade, ventilation or power line is edited by
    // its own piece operations; the appliance stays.
    auto* k = dynamic_cast<TKazan*>(c);
    if (c->FlueSelected || c->CascadeSelected ||
        (k && (k->LowerVentSelected || k->UpperVentSelected || k->EnergySelected)))
      return;
  }
  if (IsLineLabel(*part))
    return;
  TPipePath* path = part->Path;
  if (TPipeKnot* k = part->GetKnot())
    k->HasDevice = false;
  DeletePart(part);
  selectPathOf(IndexOfPath(path) >= 0 ? path : nullptr);
}

// ---------------------------------------------------------------------------
// Everything after a segment
// ---------------------------------------------------------------------------

void TPipePath::DeleteDownstream(bool IncludeSelf)
{
  TPipe* net = Owner;
  if (!net)
    return;
  // What goes: the segments below (and this one with the flag).
  std::vector<TPipePath*> gone = net->SubtreeOf(this);
  if (!IncludeSelf)
    gone.erase(gone.begin());
  const std::unordered_set<const TPipePath*> goneSet(gone.begin(), gone.end());
  std::vector<TPipeKnot*> knots;
  for (TPipePath* s : gone) {
    knots.push_back(s->GetEndKnot());
    knots.push_back(s->GetStartKnot());
  }

  // The end part of this segment goes (its valve stays).
  if (!IncludeSelf)
    if (TPipePart* end = EndDevice) {
      if (TPipeKnot* out = end->OutKnot())
        knots.push_back(out);
      if (TPipeKnot* k = end->GetKnot())
        k->HasDevice = false;
      net->DeletePart(end);
    }
  // The labels of what goes find a segment of their line that stays, before
  // anything is freed; the other parts go with their segments.
  for (size_t i = net->Parts.size(); i-- > 0;) {
    if (i >= net->Parts.size())
      continue;
    TPipePart* part = net->Parts[i].get();
    if (!goneSet.count(part->Path))
      continue;
    if (TPipeKnot* out = part->OutKnot())
      knots.push_back(out);
    if (IsLineLabel(*part) &&
        MoveLabelToLine(*net, part, [&goneSet](const TPipePath* S) { return goneSet.count(S) > 0; }))
      continue;
    net->DeletePart(part);
  }
  for (auto& s : net->Paths)
    if (s->LineLabel && goneSet.count(s->LineLabel->Path))
      s->LineLabel = nullptr;
  if (!IncludeSelf)
    Downstream.clear();
  for (auto it = gone.rbegin(); it != gone.rend(); ++it)
    net->DeletePath(*it);
  // Knots left without a segment go, except the root and this segment's own.
  std::sort(knots.begin(), knots.end());
  knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
  for (TPipeKnot* k : knots) {
    if (!k || k == net->RootKnot || k->GetPathCount() > 0)
      continue;
    if (!IncludeSelf && (k == Knot1 || k == Knot2))
      continue;
    if (net->ActiveKnot == k)
      net->ActiveKnot = nullptr;
    net->DeleteKnot(k);
  }
}

// ---------------------------------------------------------------------------
// Knots nothing uses
// ---------------------------------------------------------------------------

void TPipe::RemoveUnusedKnots()
{
  for (auto& k : Knots)
    k->InUse = false;
  for (auto& s : Paths) {
    if (s->Knot1)
      s->Knot1->InUse = true;
    if (s->Knot2)
      s->Knot2->InUse = true;
  }
  for (auto& p : Parts)
    if (IsMeterOrRegulatorX(*p))
      if (TPipeKnot* out = p->OutKnot())
        out->InUse = true;
  if (ServiceBoxPart && RootKnot)
    RootKnot->InUse = true;
  bool activeGone = false;
  for (size_t i = Knots.size(); i-- > 0;) {
    TPipeKnot* k = Knots[i].get();
    if (k->InUse)
      continue;
    activeGone = activeGone || k == ActiveKnot;
    for (auto& p : Parts)
      if (p->StartKnot == k || p->EndKnot == k)
        p->ForgetKnot(k);
    DeleteKnot(k);
  }
  if (activeGone && RootKnot)
    SetActiveKnot(RootKnot);
}

// ---------------------------------------------------------------------------
// Dangling ends
// ---------------------------------------------------------------------------

namespace {

bool IsDangling(TPipe& Net, TPipePath& S)
{
  if (S.GetFlow() != 0 || !S.Downstream.empty())
    return false;
  std::vector<TPipePath*> atStart;
  Net.CollectPathsAtKnot(S.GetStartKnot(), atStart);
  for (TPipePath* o : atStart)
    if (o != &S && o->LineNo == S.LineNo)
      return false;
  return true;
}

} // namespace

bool TPipe::HasDanglingPath()
{
  for (auto& s : Paths)
    if (IsDangling(*this, *s))
      return true;
  return false;
}

void TPipe::DeleteDanglingPaths()
{
  for (size_t i = Paths.size(); i-- > 0;)
    if (i < Paths.size() && IsDangling(*this, *Paths[i]))
      DeletePath(static_cast<int32_t>(i));
}
