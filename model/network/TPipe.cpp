// The network's life, defaults, reset and copy, its lookups and the upkeep of
// its parts.

#include "model/network/TPipe.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipeLookups.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "project/TOxProjeData.h"

namespace {
/// Two elevations count as one within this difference.
constexpr double kSameElevation = 0.001;

// Adds a height test to SamePoint: heights 2.8 and 2.8005 count as one place, 2.8 and 2.802 do
// not.
bool SamePlace(const TDoublePoint& A, const TDoublePoint& B)
{
  return SamePoint(A, B) && std::fabs(A.Z - B.Z) < kSameElevation;
}

// Removes each occurrence and leaves the list as it was when there is none. Value is only
// compared, never followed.
template <class T>
void EraseValue(std::vector<T*>& List, const T* Value)
{
  List.erase(std::remove(List.begin(), List.end(), Value), List.end());
}


const TPipe::TClass kPipeClass;

/// The sort key of a meter: the unit kind of the consumption valve that
/// feeds it times 100 plus its index in the part list.
int64_t CounterSortKey(const TPipePart& Meter, size_t Index)
{
  const TPipePath* path = Meter.Path;
  const auto* vane = path ? ClassCast<const IValve>(path->ConsumptionVane) : nullptr;
  // A meter without a segment, or whose segment has no such valve, counts as kind 0 and sorts to
  // the front. Kind 2 at index 7 gives 207; while the indexes stay below 100 the kind decides and
  // the index only breaks ties.
  const int64_t unitKind = vane ? vane->UnitKind() : 0;
  return unitKind * 100 + static_cast<int64_t>(Index);
}
} // namespace

const TFigureClass& TPipe::StaticClass() { return kPipeClass; }

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

TPipe::TPipe(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TPipe::TPipe(TLayer* ALayer, TVRDrawing* ADrawing, uint8_t AMode) : TFigure(kPipeClass, ALayer, AMode, ADrawing)
{
  CalcEnabled = false;
  SetDefaults();
  // SetDefaults has just emptied the network, so the root can only be added after it. Without a
  // drawing the network stays free of knots, which Clone uses to fill in its own.
  if (ADrawing) {
    TPipeKnot* root = AddKnot(TDoublePoint{}, 0);
    root->Fixed = true;
    RootKnot = root;
    SetActiveKnot(root);
  }
}

TPipe::~TPipe()
{
  // Run in the body, while all members still exist: FreeAll fixes the order parts, ways, segments,
  // knots instead of leaving it to the order in which the members are declared.
  FreeAll();
  ExtraFigures.clear();
}

TPipe::TLookups& TPipe::Lookups() const
{
  // Made on first use, also from const methods. Code that only has to drop an index tests fLookups
  // itself, so that it does not create the lookups for nothing.
  if (!fLookups)
    fLookups = std::make_unique<TLookups>();
  return *fLookups;
}

void TPipe::FreeAll()
{
  // Everything goes, so no link needs forgetting item by item. The captions
  // list is emptied first: the owners' caption removal then finds nothing
  // to search. Parts go first (they refer to segments and knots), each
  // taken out of its list before it is freed, from the last one back.
  Captions.clear();
  // These three kinds index lists that are emptied here, so an old index would point past the end
  // or, later, at something else.
  if (SelectionKind == pskPart || SelectionKind == pskPath || SelectionKind == pskCaption)
    SelectionIndex = -1;
  MeterUnits.clear();
  InvalidateLineIndex();
  ServiceBoxPart = nullptr;
  CurrentVanePath = nullptr;
  while (!Parts.empty()) {
    std::unique_ptr<TPipePart> owned = std::move(Parts.back());
    Parts.pop_back();
    owned.reset();
  }
  Ways.clear();
  while (!Paths.empty()) {
    std::unique_ptr<TPipePath> owned = std::move(Paths.back());
    Paths.pop_back();
    // The ways are already gone at this point, so the segment must not carry its pointer into its
    // own destruction.
    owned->Way = nullptr;
    owned.reset();
  }
  // The knot index keeps bare pointers to the segments just freed.
  if (fLookups)
    fLookups->DropKnotIndex();
  Knots.clear();
  RootKnot = nullptr;
  ActiveKnot = nullptr;
  LiveLineStarts.clear();
  RiserStarts.clear();
  StoredMarks.clear();
  CurrentVanePath = nullptr;
  ServiceBoxPart = nullptr;
}

void TPipe::SetDefaults()
{
  TFigure::SetDefaults();
  MoveMode = false;
  PipeToolActive = false;
  ForceNewKnot = false;
  ShowLineNumbers = false;
  DisplayFilter = 0;
  StoreyFilter = true;
  FloorBottom = FloorTop = 0;
  IsoOffsetX = IsoOffsetY = 0;
  if (Drawing)
    PageSize = Drawing->WorkHeight();
  // Takes the root knot too: RootKnot and ActiveKnot are nullptr afterwards, until the caller adds
  // a knot, as the constructor does.
  FreeAll();
  ExtraFigures.clear();
  Captions.clear();
  TargetPoints.clear();
  TargetRegions.clear();
  SelectionKind = pskNone;
  SelectionIndex = -1;
  ShowFlowArrows = false;
  MaxLineNo = 0;
  OutletSize = 2;
  LiveLinePressure = 21;
  Net = nullptr;
  fHeldRoot = 0;
  fHeldActive = 0;
}

// Empties the network but, unlike SetDefaults, leaves the display settings and Net alone and ends
// with a fresh root knot at the origin, which is also the active one.
void TPipe::Clear()
{
  FreeAll();
  MeterUnits.clear();
  TargetPoints.clear();
  TargetRegions.clear();
  CalcEnabled = false;
  RootKnot = AddKnot(TDoublePoint{}, 0);
  SetActiveKnot(RootKnot);
  SelectionKind = pskPath;
  SelectionIndex = -1;
}

std::unique_ptr<TFigure> TPipe::Clone()
{
  // Made without a drawing, so that the constructor adds no root knot of its own beside the copied
  // ones.
  auto copy = std::make_unique<TPipe>(Layer, nullptr, Mode);
  copy->Project = Project;
  copy->FloorBottom = FloorBottom;
  copy->FloorTop = FloorTop;
  copy->PageSize = PageSize;
  copy->DisplayFilter = DisplayFilter;
  copy->SelectionKind = SelectionKind;
  copy->SelectionIndex = SelectionIndex;
  copy->ShowLineNumbers = ShowLineNumbers;
  copy->Net = Net;
  for (const auto& k : Knots) {
    TPipeKnot* c = copy->AddKnot(k->Position(), k->Z);
    c->Fixed = k->Fixed;
    c->Looped = k->Looped;
  }
  for (const auto& p : Paths) {
    TPipeKnot* a = copy->AddKnot(p->Knot1->Position(), p->Knot1->Z);
    TPipeKnot* b = copy->AddKnot(p->Knot2->Position(), p->Knot2->Z);
    copy->AddPath(a, b)->Direction = p->Direction;
  }
  // Parts whose CloneToPipe gives nothing are left out. Going through AddPart also sets the copy's
  // ServiceBoxPart when a service box is among them.
  for (const auto& part : Parts)
    if (auto c = part->CloneToPipe(*copy))
      copy->AddPart(std::move(c));
  copy->CalcEnabled = false;
  return copy;
}

void TPipe::SetProject(TOxProjeData* AProject)
{
  Project = AProject;
  // Parts read before the network knew its project take their stored plan and wall now.
  for (auto& p : Parts)
    if (!p->Net)
      p->BindStoredPlan();
}

// ---------------------------------------------------------------------------
// Knots and segments
// ---------------------------------------------------------------------------

TPipeKnot* TPipe::AddKnot(const TDoublePoint& P, double Z)
{
  // No search for a knot already at P: several knots may share one place. The list owns the knot,
  // and its address stays the same when the list grows, since only the owning pointers move.
  Knots.push_back(std::make_unique<TPipeKnot>(this, P, Z));
  return Knots.back().get();
}

TPipePath* TPipe::AddPath(TPipeKnot* A, TPipeKnot* B)
{
  // The index was built from the segments present at that time and would not know the new one.
  if (fLookups)
    fLookups->DropKnotIndex();
  Paths.push_back(std::make_unique<TPipePath>(A, this, B));
  return Paths.back().get();
}

// P keeps its old value when Knot is nullptr, so the caller should set it beforehand.
void TPipe::GetKnotPos(const TPipeKnot* Knot, TDoublePoint& P) const
{
  if (Knot)
    P = Knot->Position();
}

void TPipe::GetKnotDrawPos(const TPipeKnot* Knot, bool Raw, TDoublePoint& P) const
{
  if (!Knot)
    return;
  P = Knot->Position();
  // Only the sheet shows the shift, and only at knots marked MeterTurn. Raw asks for the true
  // place even there; the height is never shifted.
  if (SheetMode && Knot->MeterTurn && !Raw) {
    P.X += Knot->MeterShiftX;
    P.Y += Knot->MeterShiftY;
  }
}

TPipeKnot* TPipe::FindKnotAt(const TDoublePoint& P) const
{
  for (const auto& k : Knots)
    if (SamePlace(k->Position(), P))
      return k.get();
  return nullptr;
}

// Searches from the newest knot back. It differs from FindKnotAt only where several knots share
// the place: there this one gives the knot added last, the other the first.
TPipeKnot* TPipe::FindLastKnotAt(const TDoublePoint& P) const
{
  for (auto it = Knots.rbegin(); it != Knots.rend(); ++it)
    if (SamePlace((*it)->Position(), P))
      return it->get();
  return nullptr;
}

// Falls back to the root knot and stores it as the active one, so a mere query can also move the
// drawing's current point. The answer is nullptr only when there is no root either.
TPipeKnot* TPipe::GetActiveKnot()
{
  if (!ActiveKnot && RootKnot)
    SetActiveKnot(RootKnot);
  return ActiveKnot;
}

void TPipe::SetActiveKnot(TPipeKnot* Knot)
{
  ActiveKnot = Knot;
  // With nullptr the drawing keeps its last current point.
  if (Knot && Drawing)
    Drawing->CurrentPoint = Knot->Position();
}

void TPipe::TLookups::BeginKnotIndex(size_t Paths)
{
  // At most two knots per segment: the counts and the ends' numbers are
  // written in place.
  WalkIndexKept = false;
  KnotNumbers.Clear();
  // Grown but not zeroed: entries of an earlier build may still stand here, so a knot's count has
  // to be set, not added to, when the knot is first met.
  if (KnotStart.size() < 2 * Paths)
    KnotStart.resize(2 * Paths);
  KnotOfEnd.resize(2 * Paths);
  KnotsCounted = 0;
}

void TPipe::TLookups::BuildKnotIndex(const TPipe& Net)
{
  // Each knot numbered as first met (segments in list order, start knot
  // first); the segments at each knot counted, then placed backwards from
  // the end of the knot's range so that they keep list order.
  const size_t paths = Net.Paths.size();
  BeginKnotIndex(paths);
  // The segments and their knots lie apart: a segment's first line (its
  // knots) is asked for 2 * kAhead places before it is read, its knots'
  // first lines (their numbers) kAhead places.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < paths; ++i) {
    // Both tests keep the look-ahead inside the list, so the last rounds ask for nothing more.
    if (i + 2 * kAhead < paths)
      FetchAhead(Net.Paths[i + 2 * kAhead].get());
    if (i + kAhead < paths)
      FetchKnotsAhead(*Net.Paths[i + kAhead]);
    CountKnotEnds(i, *Net.Paths[i]);
  }
  EndKnotIndex(Net);
}

// Turns the counts into ranges by a counting sort. For segments s0 from A to B and s1 from B to C
// the counts 1, 2, 1 become the ends 1, 3, 4; filling backwards lowers them to the starts 0, 1, 3,
// and B's range 1 to 3 holds s0, s1 in list order.
void TPipe::TLookups::EndKnotIndex(const TPipe& Net)
{
  const uint32_t knots = KnotsCounted;
  KnotStart.resize(knots);
  uint32_t end = 0;
  // Running sum: each count is replaced by the end of its knot's range, which the filling below
  // then lowers to the start.
  for (uint32_t& s : KnotStart)
    s = end += s;
  // One entry more than there are knots, so that the last knot's range also ends where the next
  // entry begins.
  KnotStart.push_back(end);
  KnotPaths.resize(end);
  KnotOthers.resize(end);
  KnotPathsAt.resize(end);
  // UINT32_MAX stands for a segment end without a knot; the entry at the other end then names
  // kNoKnot.
  auto other = [](uint32_t N) { return N == UINT32_MAX ? kNoKnot : N; };
  // Last segment first, because each range is filled from its end: that way the segments at a knot
  // come out in list order, on which the finders' first match depends.
  for (size_t i = Net.Paths.size(); i-- > 0;) {
    TPipePath* p = Net.Paths[i].get();
    const uint32_t a = KnotOfEnd[2 * i];
    const uint32_t b = KnotOfEnd[2 * i + 1];
    // Lets only real knot numbers through: it shuts out both the missing knot and kSameKnot, the
    // mark of a segment with the same knot at both ends. Such a segment is entered once, by its
    // first end below.
    if (b < kSameKnot) {
      const uint32_t at = --KnotStart[b];
      KnotPaths[at] = p;
      KnotOthers[at] = other(a);
      KnotPathsAt[at] = static_cast<uint32_t>(i);
    }
    if (a != UINT32_MAX) {
      const uint32_t at = --KnotStart[a];
      KnotPaths[at] = p;
      // For a segment with one knot at both ends the other knot is the knot itself. The kFromKnot1
      // mark tells entries made for the first end from those made for the second, which go without
      // it.
      KnotOthers[at] = (b == kSameKnot ? a : other(b)) | kFromKnot1;
      KnotPathsAt[at] = static_cast<uint32_t>(i);
    }
  }
  // Set last, when the ranges and all three parallel lists are complete.
  KnotIndexBuilt = true;
}

// Appends to List without emptying it, so a caller can gather the segments of several knots. Index
// and scan give the same segments in the same list order.
void TPipe::CollectPathsAtKnot(const TPipeKnot* Knot, std::vector<TPipePath*>& List) const
{
  if (!Knot)
    return;
  // When the lookups give no answer for the knot, the scan over all segments below takes over.
  if (std::span<TPipePath* const> at; Lookups().PathsAtKnot(*this, Knot, at)) {
    List.insert(List.end(), at.begin(), at.end());
    return;
  }
  for (const auto& p : Paths)
    if (p->UsesKnot(Knot))
      List.push_back(p.get());
}

TPipePath* TPipe::FindPathEndingAt(const TPipeKnot* Knot) const
{
  if (!Knot)
    return nullptr;
  // The index lists the segments touching the knot with either end, hence the test of the end
  // knot. Its answer is final: when none of them ends here there is no scan afterwards.
  if (std::span<TPipePath* const> at; Lookups().PathsAtKnot(*this, Knot, at)) {
    for (TPipePath* p : at)
      if (p->GetEndKnot() == Knot)
        return p;
    return nullptr;
  }
  for (const auto& p : Paths)
    if (p->GetEndKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePath* TPipe::FindPathStartingAt(const TPipeKnot* Knot) const
{
  if (!Knot)
    return nullptr;
  // As in FindPathEndingAt, with the start knot: the first match in list order, and no scan once
  // the index has answered.
  if (std::span<TPipePath* const> at; Lookups().PathsAtKnot(*this, Knot, at)) {
    for (TPipePath* p : at)
      if (p->GetStartKnot() == Knot)
        return p;
    return nullptr;
  }
  for (const auto& p : Paths)
    if (p->GetStartKnot() == Knot)
      return p.get();
  return nullptr;
}

// Compares places instead of knots, so it also finds a segment whose start is another knot at the
// same place. Each segment must have a start knot.
TPipePath* TPipe::FindPathStartingAtPoint(const TDoublePoint& P) const
{
  for (const auto& p : Paths)
    if (SamePlace(p->GetStartKnot()->Position(), P))
      return p.get();
  return nullptr;
}

TPipePath* TPipe::FindPathBetween(const TPipeKnot* A, const TPipeKnot* B) const
{
  if (!A || !B)
    return nullptr;
  // Two different knots at one place count as the same. The heights must be exactly equal here,
  // without the tolerance SamePlace allows.
  auto same = [](const TPipeKnot* K, const TPipeKnot* L) {
    return SamePoint(K->Position(), L->Position()) && K->Z == L->Z;
  };
  // Either direction will do: a segment drawn from B to A is found as well.
  for (const auto& p : Paths)
    if ((same(p->Knot1, A) && same(p->Knot2, B)) || (same(p->Knot1, B) && same(p->Knot2, A)))
      return p.get();
  return nullptr;
}

// Negative when the item is not in the list. DeleteKnot, DeletePath and DeletePart rely on this to
// ignore a pointer that is not the network's.
int32_t TPipe::IndexOfKnot(const TPipeKnot* Knot) const { return Lookups().KnotHints.IndexIn(Knots, Knot); }
int32_t TPipe::IndexOfPath(const TPipePath* Path) const { return Lookups().PathHints.IndexIn(Paths, Path); }
int32_t TPipe::IndexOfPart(const TPipePart* Part) const { return Lookups().PartHints.IndexIn(Parts, Part); }

// ---------------------------------------------------------------------------
// Parts at knots
// ---------------------------------------------------------------------------

TPipePart* TPipe::FindVaneAtKnot(const TPipeKnot* Knot) const
{
  // A VaneKind of 0 or more marks a valve; the first one in list order wins.
  for (const auto& p : Parts)
    if (p->VaneKind() >= 0 && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindCounterAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (p->ClassName() == QLatin1String("TCounter") && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindCounterByOutKnot(const TPipeKnot* Knot) const
{
  // Knot is tested here because a counter's OutKnot may be nullptr: without the test, asking for
  // nullptr would find such a counter.
  for (const auto& p : Parts)
    if (p->ClassName() == QLatin1String("TCounter") && Knot && p->OutKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindRegulatorAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (p->ClassName() == QLatin1String("TRegulator") && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindRegulatorXAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (p->ClassName() == QLatin1String("TRegulatorX") && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindRegulatorXByOutKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (p->ClassName() == QLatin1String("TRegulatorX") && Knot && p->OutKnot() == Knot)
      return p.get();
  return nullptr;
}

bool TPipe::IsEndDevicePart(const TPipePart& Part)
{
  // Compares the exact class name, so a class derived from one of these is not taken by its name.
  const QString n = Part.ClassName();
  return Part.IsAppliance() || n == QLatin1String("TCounter") || n == QLatin1String("TRegulatorX");
}

bool TPipe::IsEndFittingPart(const TPipePart& Part)
{
  const QString n = Part.ClassName();
  // Not simply the opposite of IsEndDevicePart: THatLabel and TSBox are neither device nor
  // fitting.
  return !(Part.IsAppliance() || n == QLatin1String("TCounter") || n == QLatin1String("THatLabel") ||
           n == QLatin1String("TSBox") || n == QLatin1String("TRegulatorX"));
}

TPipePart* TPipe::FindEndDeviceAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (IsEndDevicePart(*p) && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

TPipePart* TPipe::FindEndFittingAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (IsEndFittingPart(*p) && p->GetKnot() == Knot)
      return p.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Parts, captions and freeing
// ---------------------------------------------------------------------------

TPipePart* TPipe::AddPart(std::unique_ptr<TPipePart> Part)
{
  if (!Part)
    return nullptr;
  Parts.push_back(std::move(Part));
  // The line index also answers questions about the parts on a line, so a new part makes it out of
  // date.
  InvalidateLineIndex();
  TPipePart* p = Parts.back().get();
  // A second service box takes the place of the first in ServiceBoxPart; both stay in the list.
  if (p->ClassName() == QLatin1String("TSBox"))
    ServiceBoxPart = p;
  return p;
}

void TPipe::AddCaption(TInfoLabel* Label)
{
  // The list does not own its labels: an owner has to call RemoveCaption before its label goes.
  if (Label)
    Captions.push_back(Label);
}

void TPipe::RemoveCaption(const TInfoLabel* Label)
{
  const auto it = std::find(Captions.begin(), Captions.end(), Label);
  if (it == Captions.end())
    return;
  const int32_t index = static_cast<int32_t>(it - Captions.begin());
  Captions.erase(it);
  // Keeps the same caption selected: with index 5 selected, removing index 3 makes it 4, and
  // removing index 5 itself leaves none selected.
  if (SelectionKind == pskCaption) {
    if (SelectionIndex == index)
      SelectionIndex = -1;
    else if (SelectionIndex > index)
      --SelectionIndex;
  }
}

// Clears the network's links to the part but leaves it in the list; DeletePart calls this before
// freeing it.
void TPipe::ForgetPart(const TPipePart* Part)
{
  InvalidateLineIndex();
  MeterUnits.erase(Part);
  if (ServiceBoxPart == Part)
    ServiceBoxPart = nullptr;
  // Each link is tested on its own, since one part may be held by several links of a segment and
  // by several segments.
  for (auto& p : Paths) {
    if (p->EndDevice == Part)
      p->EndDevice = nullptr;
    if (p->EndFitting == Part)
      p->EndFitting = nullptr;
    if (p->Counter == Part)
      p->Counter = nullptr;
    if (p->ConsumptionVane == Part)
      p->ConsumptionVane = nullptr;
    if (p->CounterBelowLink == Part)
      p->CounterBelowLink = nullptr;
    if (p->LineLabel == Part)
      p->LineLabel = nullptr;
    if (p->Appliances.OneCombi == Part)
      p->Appliances.OneCombi = nullptr;
    if (p->Appliances.OneWaterHeater == Part)
      p->Appliances.OneWaterHeater = nullptr;
  }
  for (auto& k : Knots)
    if (k->MeterRef == Part)
      k->MeterRef = nullptr;
}

void TPipe::DeletePart(TPipePart* Part)
{
  const int32_t index = IndexOfPart(Part);
  if (index < 0)
    return;
  ForgetPart(Part);
  // Taken out first and freed only at the end, so that whatever the part's destruction calls on
  // the network finds the list closed up and the selection already right.
  std::unique_ptr<TPipePart> owned = std::move(Parts[static_cast<size_t>(index)]);
  Parts.erase(Parts.begin() + index);
  if (SelectionKind == pskPart) {
    if (SelectionIndex == index)
      SelectionIndex = -1;
    else if (SelectionIndex > index)
      --SelectionIndex;
  }
  owned.reset();
}

void TPipe::ForgetPath(const TPipePath* Path)
{
  if (CurrentVanePath == Path)
    CurrentVanePath = nullptr;
  InvalidateLineIndex();
  // Only meters of other segments can still matter when DeletePath calls this: the parts on the
  // segment itself are deleted by then.
  for (auto& p : Parts)
    if (auto* meter = dynamic_cast<TCounter*>(p.get()); meter && meter->FeedVanePath == Path)
      meter->FeedVanePath = nullptr;
  for (auto& p : Paths)
    EraseValue(p->Downstream, Path);
}

void TPipe::DeletePath(TPipePath* Path)
{
  const int32_t index = IndexOfPath(Path);
  if (index < 0)
    return;
  // Dropped before anything is deleted, because the index holds both the pointer of this segment
  // and the list positions of those behind it.
  if (fLookups)
    fLookups->DropKnotIndex();
  // The parts standing on the segment go with it.
  for (size_t i = Parts.size(); i-- > 0;)
    if (i < Parts.size() && Parts[i]->Path == Path)
      DeletePart(Parts[i].get());
  ForgetPath(Path);
  std::unique_ptr<TPipePath> owned = std::move(Paths[static_cast<size_t>(index)]);
  Paths.erase(Paths.begin() + index);
  if (SelectionKind == pskPath) {
    if (SelectionIndex == index)
      SelectionIndex = -1;
    else if (SelectionIndex > index)
      --SelectionIndex;
  }
  // The knots at its ends stay in the network, even when no other segment uses them; DeleteKnot
  // removes them.
  owned.reset();
}

void TPipe::ForgetKnot(const TPipeKnot* Knot)
{
  if (RootKnot == Knot)
    RootKnot = nullptr;
  if (ActiveKnot == Knot)
    ActiveKnot = nullptr;
  EraseValue(LiveLineStarts, Knot);
  EraseValue(RiserStarts, Knot);
  EraseValue(StoredMarks, Knot);
  // Parts keep knot links of their own, which each one clears itself.
  for (auto& p : Parts)
    p->ForgetKnot(Knot);
}

void TPipe::DeleteKnot(TPipeKnot* Knot)
{
  const int32_t index = IndexOfKnot(Knot);
  // A knot still used by a segment is silently kept, so its segments have to be deleted first. The
  // index test comes first, so a pointer that is not in the list is never followed.
  if (index < 0 || Knot->GetPathCount() > 0)
    return;
  ForgetKnot(Knot);
  Knots.erase(Knots.begin() + index);
}

// Turns the leader's list position into a direct link. It has to run while Parts still has the
// order those positions were taken from, thus before anything deletes or moves parts.
void TPipe::LinkCascades()
{
  for (auto& p : Parts) {
    auto* c = dynamic_cast<TCihaz*>(p.get());
    if (!c || c->CascadeLeaderIndex < 0)
      continue;
    const int32_t i = c->CascadeLeaderIndex;
    auto* head = i < static_cast<int32_t>(Parts.size()) ? dynamic_cast<TCihaz*>(Parts[static_cast<size_t>(i)].get())
                                                        : nullptr;
    // A position past the end, a part that is no TCihaz or a leader without a cascade leaves
    // FollowedCascade as it was.
    if (head && head->Cascade)
      c->FollowedCascade = head->Cascade.get();
    // Used up either way: a second call skips this part instead of reading a position that may no
    // longer fit.
    c->CascadeLeaderIndex = -1;
  }
}

void TPipe::DetachPartsFromNet(const TNet* Plan)
{
  for (auto& p : Parts)
    if (p->Net == Plan) {
      p->Net = nullptr;
      p->Wall = nullptr;
    }
}

// Puts the meters behind all other parts, ordered by CounterSortKey, and tells whether the list
// was rearranged. A meter of kind 1, a valve and a meter of kind 0 have the meter keys 100 and 2,
// so the valve comes first, then the kind 0 meter, then the kind 1 meter. A second call finds the
// keys 1 and 102 in order and returns false.
bool TPipe::MoveCountersToEnd()
{
  struct TKeyed {
    int64_t Key;
    std::unique_ptr<TPipePart> Part;
    /// The calculation pass's notes of the meter, carried with it.
    uint8_t Follows;
    uint8_t Meter;
  };
  std::vector<TKeyed> meters;
  TPipe::TLookups::TMeterClasses meterClass;
  // The meters the calculation pass noted by list position, else each
  // part's class asked.
  const uint8_t* noted = Lookups().NotedMeters(*this);
  auto isMeter = [&](size_t I) {
    return noted ? (noted[I] & TLookups::PassNamedMeter) != 0 : meterClass(*Parts[I]);
  };
  // Meters already last, with their keys in order (the list as the last
  // move left it), stay where they are: the stable sort would keep them so.
  size_t first = Parts.size();
  while (first > 0 && isMeter(first - 1))
    --first;
  // The first meter before those (first when none).
  size_t early = 0;
  while (early < first && !isMeter(early))
    ++early;
  // No meter stands before the closing run, so only the order within the run can call for a move.
  // Without any meters the run is empty and the answer is false.
  if (early == first) {
    bool moves = false;
    int64_t last = INT64_MIN;
    for (size_t i = first; i < Parts.size() && !moves; ++i) {
      const int64_t key = CounterSortKey(*Parts[i], i);
      moves = key < last;
      last = key;
    }
    if (!moves)
      return false;
  }
  // The calculation pass's notes by list position go with their parts,
  // moved in place as the parts are, so that the next pass may take them.
  TLookups& lookups = Lookups();
  // The notes are carried only when they cover the list exactly, one entry per part; otherwise the
  // indexes below would not match.
  const bool carry = noted && lookups.PassFollows.size() == Parts.size();
  uint8_t* follows = carry ? lookups.PassFollows.data() : nullptr;
  uint8_t* meterNotes = carry ? lookups.PassMeters.data() : nullptr;
  // The other parts close up in place, in their order (those before the
  // first meter stay where they are). A part moves to a place before its
  // own: the meter notes isMeter reads further on are not yet overwritten.
  size_t others = early;
  meters.reserve(Parts.size() - early);
  for (size_t i = early; i < Parts.size(); ++i) {
    if (isMeter(i)) {
      // Taken before the part is moved out, since the key reads the part, and with the position it
      // had before the rearranging.
      const int64_t key = CounterSortKey(*Parts[i], i);
      meters.push_back(
          {key, std::move(Parts[i]), carry ? follows[i] : uint8_t{0}, carry ? meterNotes[i] : uint8_t{0}});
      continue;
    }
    if (others != i) {
      Parts[others] = std::move(Parts[i]);
      if (carry) {
        follows[others] = follows[i];
        meterNotes[others] = meterNotes[i];
      }
    }
    ++others;
  }
  // A stable sort leaves keys already in order as they are.
  const auto byKey = [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; };
  if (!std::is_sorted(meters.begin(), meters.end(), byKey))
    std::stable_sort(meters.begin(), meters.end(), byKey);
  // The places from here on hold only emptied pointers. Cutting them off leaves the capacity, so
  // the meters go back in without a new allocation.
  Parts.resize(others);
  for (auto& m : meters) {
    if (carry) {
      // Parts.size() is the place the next push_back fills, so the notes must be written before
      // it.
      follows[Parts.size()] = m.Follows;
      meterNotes[Parts.size()] = m.Meter;
    }
    Parts.push_back(std::move(m.Part));
  }
  return true;
}

void TPipe::RebindParts(const TNet* OldPlan, TNet* NewPlan)
{
  for (auto& p : Parts)
    if (p->Net == OldPlan)
      p->RebindNet(NewPlan);
}

void TPipe::ClearWays(bool Segments)
{
  // The ways are reused by later numberings: a segment still pointing to one would then see
  // another way's lines.
  if (Segments)
    for (auto& p : Paths)
      p->Way = nullptr;
  // The ways and the open ways' entries are kept for the next numbering.
  TLookups& lookups = Lookups();
  // A renumbering follows (its clearing takes the line numbers): the
  // numbering's walks' order no longer holds the segments' lines.
  if (Segments)
    lookups.WalkOrderNoted = false;
  // Ownership goes to the lookups, which leaves empty pointers in Ways for the clearing below to
  // drop.
  for (auto& w : Ways)
    lookups.GiveBack(std::move(w));
  Ways.clear();
  lookups.OpenWays.Clear(lookups);
  // No way keeps a range of the list now.
  WayLines.Clear();
}

void TPipe::ClearExtraFigures() { ExtraFigures.clear(); }

// The figures stay owned by ExtraFigures, so the pointers hold only until that list is emptied.
std::vector<TFigure*> TPipe::ExtraIsoFigures()
{
  std::vector<TFigure*> out;
  for (const auto& f : ExtraFigures)
    out.push_back(f.get());
  return out;
}

TNet* TPipe::PlanAtElevation(double Z, bool LowestForBelow) const
{
  // The answer is nullptr without a project, and also when the project's plan at this height is
  // not a TNet.
  return Project ? dynamic_cast<TNet*>(Project->NetAtElevation(LowestForBelow, Z)) : nullptr;
}

TNet* TPipe::PlanById(int32_t Id) const { return Project ? dynamic_cast<TNet*>(Project->NetById(Id)) : nullptr; }

double TPipe::LengthScale() const { return Project ? static_cast<double>(Project->LengthScale()) : 50.0; }

// ---------------------------------------------------------------------------
// The network as the project reads it
// ---------------------------------------------------------------------------


int32_t TPipe::GetEntryPressure()
{
  // Without a project, or when the project does not start from a live line, the entry pressure is
  // 21.
  if (!Project || !Project->StartsFromLiveLine())
    return 21;
  // Starting knots from which no segment leaves are passed over; the first one with a segment
  // decides.
  for (TPipeKnot* k : LiveLineStarts)
    if (TPipePath* p = FindPathStartingAt(k))
      return p->Pressure;
  return 21;
}

IServiceBox* TPipe::ServiceBox() { return dynamic_cast<IServiceBox*>(ServiceBoxPart); }

IMeter* TPipe::GetHighestPressureMeter()
{
  IMeter* best = nullptr;
  int32_t pressure = 0;
  for (auto& p : Parts)
    if (auto* m = dynamic_cast<IMeter*>(p.get()))
      if (!best || m->PathPressure() > pressure) {
        best = m;
        pressure = m->PathPressure();
      }
  return best;
}

IRegulator* TPipe::GetFirstRegulator()
{
  for (auto& p : Parts)
    if (p->ClassName() == QLatin1String("TRegulator"))
      return dynamic_cast<IRegulator*>(p.get());
  return nullptr;
}

IRegulator* TPipe::GetFirstRegulatorX()
{
  for (auto& p : Parts)
    if (p->ClassName() == QLatin1String("TRegulatorX"))
      return dynamic_cast<IRegulator*>(p.get());
  return nullptr;
}

std::vector<IValve*> TPipe::Valves()
{
  std::vector<IValve*> list;
  for (auto& p : Parts)
    if (auto* v = dynamic_cast<IValve*>(p.get()))
      list.push_back(v);
  return list;
}

IValve* TPipe::FindValveOnPlan(const TDoublePoint& P, IPlan* Plan)
{
  for (auto& p : Parts) {
    auto* v = dynamic_cast<IValve*>(p.get());
    TPipeKnot* k = p->GetKnot();
    // Takes the first valve within 3.0 of P, not the nearest. The part's plan is converted to
    // IPlan first, so that both sides compare as the same type.
    if (v && k && static_cast<IPlan*>(p->Net) == Plan && PointDistance(k->Position(), P, true) <= 3.0)
      return v;
  }
  return nullptr;
}

void TPipe::SetRootKnotPosition(const TDoublePoint& P)
{
  if (!RootKnot)
    return;
  // The knot is moved in place, so the segments holding it follow without being relinked.
  RootKnot->X = P.X;
  RootKnot->Y = P.Y;
  RootKnot->Z = P.Z;
}

std::vector<IMeter*> TPipe::GetCountersSorted()
{
  std::vector<std::pair<int64_t, IMeter*>> keyed;
  for (size_t i = 0; i < Parts.size(); ++i)
    if (auto* m = dynamic_cast<IMeter*>(Parts[i].get()))
      keyed.push_back({CounterSortKey(*Parts[i], i), m});
  // The same keys as in MoveCountersToEnd, but Parts itself keeps its order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<IMeter*> list;
  for (const auto& k : keyed)
    list.push_back(k.second);
  return list;
}


std::vector<IMeter*> TPipe::Meters()
{
  std::vector<IMeter*> list;
  for (const auto& p : Parts)
    if (auto* m = dynamic_cast<IMeter*>(p.get()))
      list.push_back(m);
  return list;
}

std::vector<IPipeKnot*> TPipe::EntryKnots()
{
  // The project's way of starting decides which knots count as entries; without a project it is
  // the riser starts.
  const auto& list = (Project && Project->StartsFromLiveLine()) ? LiveLineStarts : RiserStarts;
  return std::vector<IPipeKnot*>(list.begin(), list.end());
}

bool TPipe::HasKazan()
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) { return p->ClassName() == QLatin1String("TKazan"); });
}

bool TPipe::HasMediumPressurePath()
{
  return std::any_of(Paths.begin(), Paths.end(), [](const auto& p) { return p->IsMediumPressure(); });
}

bool TPipe::HasKazanEnergy()
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    // Unlike HasKazan, which compares the class name, the cast also accepts classes derived from
    // TKazan.
    const auto* k = dynamic_cast<const TKazan*>(p.get());
    return k && k->Energy;
  });
}

// ---------------------------------------------------------------------------
// The network as the plan reads it
// ---------------------------------------------------------------------------

bool TPipe::HasServiceBoxOn(const TNetPath* Wall) const
{
  return Wall && ServiceBoxPart && ServiceBoxPart->Wall == Wall;
}

void TPipe::MovePartsToSplit(TNetPath* Wall, TNetPath* NewWall, double NewLength)
{
  // Only appliances and counters move over; other parts stay on Wall whatever their offset.
  for (auto& p : Parts)
    if (p->Wall == Wall && (p->IsAppliance() || p->ClassName() == QLatin1String("TCounter")) &&
        p->WallOffset > NewLength) {
      p->Wall = NewWall;
      // The offset is counted from the new wall's start: split at 200, a part at 250 ends up at
      // 50, while one at exactly 200 stays on the old wall.
      p->WallOffset -= NewLength;
    }
}

// The parts remain, with their plan and offset; only the link to the wall is cleared.
void TPipe::WallRemoved(const TNetPath* Wall)
{
  for (auto& p : Parts)
    if (p->Wall == Wall)
      p->Wall = nullptr;
}
