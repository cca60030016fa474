// Knot and segment editing: segments between knots, the drawing step from
// the active knot, risers and drops, ready-made outlets, splitting, storey
// climbs, entry knots and the wall targets of the pipe tool.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRPrompts.h"
#include "model/devices/AxisProbe.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "project/TKatInfo.h"

namespace {

// Edits a pipe network of knots joined by segments, and turns the actions of the pipe tool into
// changes of it. Extensions, drops, risers, outlets and storey climbs add a knot and join it
// through AddPath, which makes the far knot active, so a following step can go on from there.
// Where a knot is inserted or a riser is set in, the segments beyond are rehung on the new knot
// and carried along. DownstreamOf and CanExtendTo are the shared lookups: what follows a segment,
// and whether a new one may be drawn. Several entry points call BeforeChangeHook before the first
// change and hold Suspend while the edit runs; geometry is finished before Recalculate is called.
constexpr double kSameElevation = 0.001;
constexpr double kPi = 3.14159265358979323846;

/// Replaces the knot From of Path by To.
void Reattach(TPipePath* Path, const TPipeKnot* From, TPipeKnot* To)
{
  // At most one end is replaced, and a segment that does not use From stays as it is.
  if (Path->Knot1 == From)
    Path->Knot1 = To;
  else if (Path->Knot2 == From)
    Path->Knot2 = To;
}

/// Binds a part to Path and its two knots in drawing order.
void StandOn(TPipePart* Part, TPipePath* Path)
{
  Part->Path = Path;
  Part->Knots = {Path->Knot1, Path->Knot2};
  // Start and end follow Knot1 and Knot2 here, not GetStartKnot and GetEndKnot. SplitPath relies
  // on this when it compares a part's EndKnot with the old Knot2.
  Part->StartKnot = Path->Knot1;
  Part->EndKnot = Path->Knot2;
}

/// Runs downward: the start knot lies higher than the end knot.
bool RunsDown(const TPipePath* P) { return P && P->IsVertical() && P->GetStartKnot()->Z > P->GetEndKnot()->Z; }
// A null segment yields false, as in RunsDown, so AddRiser can pass a feeding or leaving segment
// that was not found.
bool RunsUp(const TPipePath* P) { return P && P->IsVertical() && P->GetStartKnot()->Z < P->GetEndKnot()->Z; }

}  // namespace

// ---------------------------------------------------------------------------
// Segment geometry
// ---------------------------------------------------------------------------

double TPipePath::DirectionAngle() const { return ::DirectionAngle(Knot1->Position(), Knot2->Position()); }

// Walks the network with an explicit stack, starting from this segment. The start knot of this
// segment is not moved by the first step, so the segment itself changes length or direction while
// those after it are carried along.
void TPipePath::ShiftDownstream(bool WithDownstream, double DZ, double DY, double DX)
{
  // A knot shared by several segments must take the offset once only; insert reports whether it is
  // new to the set.
  std::unordered_set<TPipeKnot*> moved;
  auto move = [&](TPipeKnot* K) {
    if (K && moved.insert(K).second) {
      K->X += DX;
      K->Y += DY;
      K->Z += DZ;
    }
  };
  // Segments already met are not stacked again, which ends the walk even when the network closes
  // into a loop.
  std::unordered_set<const TPipePath*> seen{this};
  std::vector<TPipePath*> stack{this};
  while (!stack.empty()) {
    TPipePath* s = stack.back();
    stack.pop_back();
    move(s->GetEndKnot());
    if (!WithDownstream)
      continue;
    for (TPipePath* d : Owner ? Owner->DownstreamOf(s) : s->Downstream)
      if (seen.insert(d).second) {
        // After a meter or regulator the next segment starts at the device's output knot, not at
        // the end knot of s. That knot has to move too, or the gap across the device would change.
        if (d->GetStartKnot() != s->GetEndKnot())
          move(d->GetStartKnot());
        stack.push_back(d);
      }
  }
}

// A vertical segment takes everything downstream with it; a segment that is not vertical moves
// just its end knot in plan, so its neighbours there stretch or turn instead.
void TPipePath::SetLength(double Length, bool Recalc)
{
  // Written as a negated comparison so that NaN is refused together with zero and negative
  // lengths.
  if (!(Length > 0) || !std::isfinite(Length))
    return;
  // Inside a running edit of the owner both the hook and the recalculation are left out; that edit
  // has to see to them.
  const bool quiet = Owner && Owner->EditDepth > 0;
  if (!quiet)
    BeforeChangeHook::Call();
  TPipeKnot* start = GetStartKnot();
  TPipeKnot* end = GetEndKnot();
  if (IsVertical()) {
    const double height = end->Z - start->Z;
    // The sign of the old height is kept, so a drop stays a drop. With height -3000 and Length
    // 2000, wanted is -2000 and the end knot and all below move by +1000.
    const double wanted = height < 0 ? -Length : Length;
    ShiftDownstream(true, wanted - height, 0, 0);
  } else {
    const TDoublePoint at = MoveTowards(start->Position(), end->Position(), Length);
    end->X = at.X;
    end->Y = at.Y;
  }
  if (Recalc && !quiet && Owner)
    Owner->Recalculate(false, false);
}

// Looks on the plan found for the end knot's elevation, which need not be the plan the segment was
// drawn on. Without an owner, end knot or plan the answer is false.
bool TPipePath::HasWallAtEnd() const
{
  const TPipeKnot* end = GetEndKnot();
  const TNet* plan = Owner && end ? Owner->PlanAtElevation(end->Z, false) : nullptr;
  return plan && plan->GetNearestPath(end->Position()) != nullptr;
}

// ---------------------------------------------------------------------------
// Segments between knots
// ---------------------------------------------------------------------------

std::vector<TPipePath*> TPipe::DownstreamOf(const TPipePath* Path) const
{
  // Callers pass the result of FindPathEndingAt straight in, so null has to mean an empty list.
  if (!Path)
    return {};
  if (!Path->Downstream.empty())
    return Path->Downstream;
  // Not numbered since it changed: the segments leaving its end knot, and
  // those leaving the output knot of a meter or regulator standing there.
  std::vector<TPipePath*> list;
  const TPipeKnot* end = Path->GetEndKnot();
  const TPipeKnot* out = nullptr;
  for (const auto& part : Parts)
    if (part->Path == Path && part->OutKnot())
      out = part->OutKnot();
  for (const auto& p : Paths)
    if (p.get() != Path && (p->GetStartKnot() == end || (out && p->GetStartKnot() == out)))
      list.push_back(p.get());
  return list;
}

// The order of the two knots does not matter. The search runs from the newest segment back, so the
// latest one wins if two join the same knots.
TPipePath* TPipe::FindPathByKnots(const TPipeKnot* A, const TPipeKnot* B) const
{
  for (auto it = Paths.rbegin(); it != Paths.rend(); ++it)
    if (((*it)->Knot1 == A && (*it)->Knot2 == B) || ((*it)->Knot1 == B && (*it)->Knot2 == A))
      return it->get();
  return nullptr;
}

// Returns the existing segment when the knots are already joined; in that case the active knot
// stays where it was, but Recalc is still honoured.
TPipePath* TPipe::AddPath(TPipeKnot* A, TPipeKnot* B, bool Recalc)
{
  if (!A || !B)
    return nullptr;
  TPipePath* path = FindPathByKnots(A, B);
  if (!path) {
    if (A == B)
      return nullptr;
    // The diameter comes from the segment arriving at A, or failing that from one leaving B. With
    // neither, the new segment keeps its initial value.
    const TPipePath* before = FindPathEndingAt(A);
    if (!before)
      before = FindPathStartingAt(B);
    path = AddPath(A, B);
    if (before)
      path->DiameterIndex = before->DiameterIndex;
    SetActiveKnot(B);
  }
  if (Recalc)
    Recalculate(false, false);
  return path;
}

// ---------------------------------------------------------------------------
// Extension
// ---------------------------------------------------------------------------

bool TPipe::CanExtendTo(const TPipeKnot* K, const TDoublePoint& P) const
{
  // The tests run from cheap to costly, and the order matters: the region test below can accept a
  // point before the collision tests are reached.
  if (!K)
    return false;
  if (K->HasDevice)
    return false;
  // A knot counts as an entry by its mark or by its place in LiveLineStarts. When the project
  // starts from a live line, such a knot can be left only at its own elevation, within
  // kSameElevation.
  const bool entry = K->StartMark != 0 || std::find(LiveLineStarts.begin(), LiveLineStarts.end(), K) != LiveLineStarts.end();
  if (entry && Project && Project->StartsFromLiveLine() && std::fabs(P.Z - K->Z) >= kSameElevation)
    return false;
  std::vector<TPipePath*> atK;
  CollectPathsAtKnot(K, atK);
  if (atK.size() >= 4)
    return false;
  // At the free end of a line, a point inside one of the last segment's own screen regions is
  // accepted at once, even if a knot already stands there. ExtendActiveKnot depends on this to
  // step back onto the previous knot.
  if (atK.size() == 1 && DownstreamOf(atK.front()).empty()) {
    if (const auto* view = dynamic_cast<const TVectrune*>(Drawing)) {
      const TPoint px = view->WorldToScreen(P);
      for (const auto& r : atK.front()->Regions)
        if (r && r->Contains(px.X, px.Y))
          return true;
    }
  }
  if (FindKnotAt(P))
    return false;
  const TDoublePoint from = K->Position();
  // Segments that use K are left out because they meet the new one at K anyway and would block
  // each extension.
  for (const auto& s : Paths)
    if (!s->UsesKnot(K) && SegmentsTouch3D(from, P, s->Knot1->Position(), s->Knot2->Position()))
      return false;
  return true;
}

// Has three outcomes: stepping back deletes the last segment, a target in line moves the active
// knot, and otherwise a new knot and segment are made. With Insert the segments beyond are pushed
// along; without it the new segment becomes another branch.
void TPipe::ExtendActiveKnot(const TDoublePoint& P, bool Insert)
{
  TPipeKnot* a = ActiveKnot;
  if (!a)
    return;
  TPipePath* f = FindPathEndingAt(a);
  const std::vector<TPipePath*> below = DownstreamOf(f);
  // At the end of a line there is nothing to insert before, so it is treated as a plain extension.
  if (f && below.empty())
    Insert = false;
  if (f && below.size() >= 3 && !Insert)
    return;
  // Choosing the start of the last segment takes that segment back. The segment goes first, so
  // that the path count tells whether the old knot is now unused; fixed, root and fitted knots are
  // kept.
  if (f && below.empty() && SamePoint3D(P, f->GetStartKnot()->Position())) {
    TPipeKnot* back = f->GetStartKnot();
    DeletePath(f);
    SetActiveKnot(back);
    if (a->GetPathCount() == 0 && !a->Fixed && a != RootKnot && !FindEndDeviceAtKnot(a) && !FindEndFittingAtKnot(a))
      DeleteKnot(a);
    if (Project && Project->AutomaticLineAnalysis())
      Recalculate(false, false);
    return;
  }
  // The segments that leave the active knot.
  std::vector<TPipePath*> leaving;
  for (const auto& p : Paths)
    if (p.get() != f && p->GetStartKnot() == a)
      leaving.push_back(p.get());
  // The offsets are taken before the active knot moves; both branches below need them to shift the
  // rest.
  const double dx = P.X - a->X, dy = P.Y - a->Y, dz = P.Z - a->Z;
  bool lengthen = false;
  if (f && (below.empty() || Insert)) {
    const double fAngle = f->DirectionAngle();
    const double toP = ::DirectionAngle(a->Position(), P);
    const bool level = f->Knot1->Z == f->Knot2->Z && P.Z == a->Z;
    // The opposite direction counts as in line too: with fAngle 0 and toP at pi the difference is
    // pi, so a target back along a level segment shortens it.
    const bool inLine = toP == fAngle || std::fabs(std::fabs(toP - fAngle) - kPi) < 0.001;
    lengthen = (level && inLine) || (f->IsVertical() && SamePoint(P, a->Position()));
    // The request for a new knot is used up here. It stays set if this block is not reached.
    if (ForceNewKnot) {
      lengthen = false;
      ForceNewKnot = false;
    }
    // A fitting at the end ties the knot to its place, so a new segment is started beyond it.
    if (f->EndFitting || FindEndFittingAtKnot(a))
      lengthen = false;
  }
  if (lengthen) {
    a->X = P.X;
    a->Y = P.Y;
    a->Z = P.Z;
    for (TPipePath* s : leaving)
      s->ShiftDownstream(true, dz, dy, dx);
  } else {
    TPipeKnot* n = AddKnot(P, P.Z);
    TPipePath* s = AddPath(a, n, false);
    if (f && s)
      s->DiameterIndex = f->DiameterIndex;
    SelectionKind = pskPath;
    SelectionIndex = IndexOfPath(s);
    if (Insert)
      for (TPipePath* l : leaving) {
        // Rehanging comes before the shift, so each segment keeps its length. With a at X 0, its
        // next knot at 1000 and P at 500, the new knot lies at 500 and the next one moves to 1500.
        Reattach(l, a, n);
        l->ShiftDownstream(true, dz, dy, dx);
      }
    SetActiveKnot(n);
  }
  if (Project && Project->AutomaticLineAnalysis())
    Recalculate(false, false);
}

TPipePath* TPipe::AddDrop(TPipeKnot* K, double DepthCm)
{
  if (!K)
    return nullptr;
  TDoublePoint at = K->Position();
  // Centimetres become millimetres and then drawing units: a depth of 30 at length scale 1 lowers
  // the point by 300.
  at.Z = K->Z - DepthCm * 10.0 / LengthScale();
  // Tested before AddKnot, so a refused drop leaves no loose knot behind, and the new knot cannot
  // block its own segment.
  if (!CanExtendTo(K, at))
    return nullptr;
  return AddPath(K, AddKnot(at, at.Z), false);
}

// ---------------------------------------------------------------------------
// Risers and drops
// ---------------------------------------------------------------------------

void TPipe::AddRiser(TPipeKnot* K, double Height)
{
  // Puts a vertical segment between K and what follows it; a positive Height climbs, a negative
  // one descends. The exceptions are thrown before the first change, so a refused riser leaves the
  // network untouched.
  if (!K || Height == 0 || !std::isfinite(Height))
    return;
  TPipePath* f = FindPathEndingAt(K);
  TPipePath* g = f ? nullptr : FindPathStartingAt(K);
  const std::vector<TPipePath*> below = DownstreamOf(f);
  // A vertical of the opposite direction at K would run over the new one. The feeding segment is
  // looked at first, or the leaving one when nothing feeds K, then the segments downstream.
  bool hasDrop = f ? RunsDown(f) : RunsDown(g);
  bool hasRiser = f ? RunsUp(f) : RunsUp(g);
  for (const TPipePath* d : below) {
    hasDrop = hasDrop || RunsDown(d);
    hasRiser = hasRiser || RunsUp(d);
  }
  if (Height > 0 && hasDrop)
    throw OXException(QStringLiteral("İniş olan hatta çıkış eklenemez"));
  if (Height < 0 && hasRiser)
    throw OXException(QStringLiteral("Çıkış olan hatta iniş eklenemez"));
  TPipePart* device = nullptr;
  if (f) {
    device = f->EndDevice;
    // Falls back on the parts list when the segment does not carry its end device itself.
    if (!device)
      for (const auto& p : Parts)
        if (p->Path == f && IsEndDevicePart(*p))
          device = p.get();
  }
  if (Height > 0 && device && dynamic_cast<TCounter*>(device))
    throw OXException(QStringLiteral("Sayaçtan hemen önce çıkış hattı olamaz"));
  if (Height < 0 && !f && FindCounterByOutKnot(K))
    throw OXException(QStringLiteral("Sayaçtan hemen sonra iniş hattı olamaz"));

  TDoublePoint top = K->Position();
  top.Z = K->Z + Height;
  TPipeKnot* n = AddKnot(top, top.Z);
  TPipePath* riser = AddPath(K, n, false);
  if (!f) {
    if (g) {
      Reattach(g, K, n);
      g->RaiseBelow(Height);
    }
  } else {
    // Only segments starting at K are rehung. Those behind a device start at its output knot,
    // which is raised separately below.
    for (TPipePath* d : below)
      if (d->GetStartKnot() == K)
        Reattach(d, K, n);
    for (TPipePath* d : below)
      d->RaiseBelow(Height);
    if (device) {
      if (TPipeKnot* out = device->OutKnot())
        out->Z += Height;
      // The device moves from the end of the old segment to the end of the riser. Its path, knots
      // and both EndDevice links have to change together, or they would name different segments.
      StandOn(device, riser);
      f->EndDevice = nullptr;
      riser->EndDevice = device;
    }
  }
  Recalculate(false, false);
}

void TPipe::AddRiserAtActiveKnot(double Height)
{
  if (ActiveKnot)
    AddRiser(ActiveKnot, Height);
}

void TPipe::AskRiserAtActiveKnot()
{
  int32_t cm = 0;
  if (InputInteger(QStringLiteral("İniş-Çıkış Ekle"), QStringLiteral("Dikme boyunu cm cinsinden giriniz. (iniş -, çıkış +)"),
                   cm)) {
    // Called after the prompt is confirmed, so cancelling records no change. An entry of 0 gets
    // this far but AddRiser ignores it.
    BeforeChangeHook::Call();
    BeforeChangeHook::Suspend quiet;
    AddRiserAtActiveKnot(cm * 10.0 / LengthScale());
  }
}

// ---------------------------------------------------------------------------
// Outlets
// ---------------------------------------------------------------------------

void TPipe::AddOutletStub(TPipeKnot* K, int32_t Type)
{
  // Type 1 is a drop with branches both ways along the wall, 2 a drop with a valve, 3 and 4 a
  // branch towards the first or second wall end, 5 both branches. Types 3 to 5 add nothing when no
  // wall is found.
  if (!K || Type < 1 || Type > 5)
    return;
  const double s = 300.0 / LengthScale();
  const double offset = 100.0 / LengthScale();
  auto withValve = [&](TPipePath* p) {
    if (p)
      AddVane(p, 1, offset);
  };
  // A branch of length s at K's elevation from From along the wall's run towards its end.
  auto branch = [&](TPipeKnot* From, const TDoublePoint& Foot, const TDoublePoint& End) {
    if (SamePoint(Foot, End))
      return;
    const TDoublePoint k = From->Position();
    // The wall's direction is laid off from the knot itself, so the branch runs parallel to the
    // wall even when the knot stands away from it.
    TDoublePoint at = MoveTowards(k, DoublePoint(k.X + End.X - Foot.X, k.Y + End.Y - Foot.Y), s);
    at.Z = From->Z;
    if (CanExtendTo(From, at))
      withValve(AddPath(From, AddKnot(at, at.Z), false));
  };
  const TNetPath* wall = Net ? Net->GetNearestPath(K->Position()) : nullptr;
  switch (Type) {
  case 1: {
    TPipePath* drop = AddDrop(K, 30.0);
    // Without a wall the drop stays as it is, with no branches and no valve.
    if (!drop || !wall)
      break;
    TPipeKnot* d = drop->GetEndKnot();
    TDoublePoint foot = K->Position(), end1, end2;
    wall->GetOuterRunEnd1(foot, end1);
    TDoublePoint foot2 = K->Position();
    wall->GetOuterRunEnd2(foot2, end2);
    for (const TDoublePoint& end : {end1, end2}) {
      if (SamePoint(foot, end))
        continue;
      TDoublePoint at = MoveTowards(foot, end, s);
      at.Z = d->Z;
      if (CanExtendTo(d, at))
        withValve(AddPath(d, AddKnot(at, at.Z), false));
    }
    break;
  }
  case 2:
    withValve(AddDrop(K, 30.0));
    break;
  case 3:
  case 4:
  case 5:
    if (!wall)
      break;
    if (Type != 3) {
      TDoublePoint foot = K->Position(), end;
      wall->GetOuterRunEnd2(foot, end);
      branch(K, foot, end);
    }
    if (Type != 4) {
      TDoublePoint foot = K->Position(), end;
      wall->GetOuterRunEnd1(foot, end);
      branch(K, foot, end);
    }
    break;
  }
  Recalculate(false, false);
}

void TPipe::AddOutletToSelectedPath(int32_t Type)
{
  TPipePath* s = GetSelectedPath();
  if (!s)
    return;
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // The outlet goes on the active knot if that belongs to the selected segment, otherwise on the
  // segment's end knot.
  TPipeKnot* k = s->Knot1 == ActiveKnot ? s->Knot1 : s->Knot2 == ActiveKnot ? s->Knot2 : s->GetEndKnot();
  const uint8_t kind = SelectionKind;
  const int32_t index = SelectionIndex;
  AddOutletStub(k, Type);
  // Building the outlet moves the active knot to the new ends. It is put back first and the
  // selection after it, so the user's selection has the last word.
  SetActiveKnot(k);
  SelectionKind = kind;
  SelectionIndex = index;
  SetModified();
}

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

TPipePath* TPipe::SplitPath(TPipePath* Path)
{
  if (IndexOfPath(Path) < 0)
    return nullptr;
  TPipeKnot* second = Path->Knot2;
  // Both positions are read before Knot2 is replaced, as the midpoint needs the old end.
  const TDoublePoint a = Path->Knot1->Position(), b = second->Position();
  TPipeKnot* m = AddKnot(DoublePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2), (a.Z + b.Z) / 2);
  Path->Knot2 = m;
  auto owned = std::make_unique<TPipePath>(m, this, second);
  // The raw pointer stays valid after the move, since Paths takes over the same object.
  TPipePath* half = owned.get();
  Paths.push_back(std::move(owned));
  half->Direction = Path->Direction;
  half->DiameterIndex = Path->DiameterIndex;
  half->Protected = Path->Protected;
  half->Buried = Path->Buried;
  half->ShowOnServiceBoxFloor = Path->ShowOnServiceBoxFloor;
  half->ShowMgAnode = Path->ShowMgAnode;
  half->Included = Path->Included;
  // The parts standing on the old second knot go with the second half.
  for (const auto& p : Parts)
    if (p->Path == Path && p->EndKnot == second)
      StandOn(p.get(), half);
  // Must follow the loop above, which has already moved the device to the second half; its Path
  // therefore tells whether the link goes along.
  if (Path->EndDevice && Path->EndDevice->Path == half)
    std::swap(Path->EndDevice, half->EndDevice);
  if (Path->EndFitting && Path->EndFitting->Path == half)
    std::swap(Path->EndFitting, half->EndFitting);
  SetActiveKnot(second);
  Recalculate(false, false);
  return half;
}

void TPipe::SplitSelectedPath()
{
  TPipePath* s = GetSelectedPath();
  if (!s)
    return;
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  const int32_t index = SelectionIndex;
  SplitPath(s);
  SelectionKind = pskPath;
  SelectionIndex = index;
  // SplitPath leaves the old second knot active. After the split s->Knot2 is the midpoint, so that
  // becomes the active knot, with the first half still selected.
  SetActiveKnot(s->Knot2);
  Recalculate(false, false);
}

// ---------------------------------------------------------------------------
// Storeys
// ---------------------------------------------------------------------------

namespace {
/// The storey height in drawing units at the length scale, 0 without a storey.
double StoreyRise(const IPlan* Plan, double Scale)
{
  const TKatInfo* kat = Plan ? Plan->Kat() : nullptr;
  // The height is converted like a riser entry: 280 gives 2800 at length scale 1.
  return kat ? kat->Height * 10.0 / Scale : 0;
}
}  // namespace

bool TPipe::MayClimbFrom(const TPipeKnot* A) const
{
  if (!A)
    return false;
  std::vector<TPipePath*> candidates;
  // The feeding segment itself is not examined, so the top of one riser can be the foot of the
  // next.
  if (const TPipePath* f = FindPathEndingAt(A))
    candidates = DownstreamOf(f);
  else
    CollectPathsAtKnot(A, candidates);
  if (candidates.size() >= 3)
    return false;
  return std::none_of(candidates.begin(), candidates.end(), [](const TPipePath* p) { return p->IsVertical(); });
}

void TPipe::RiseOneStorey()
{
  const double rise = StoreyRise(Net, LengthScale());
  // The negated test turns away a missing storey, which gives 0, along with a negative or NaN
  // height.
  if (!(rise > 0) || !MayClimbFrom(ActiveKnot))
    return;
  TDoublePoint top = ActiveKnot->Position();
  top.Z += rise;
  AddPath(ActiveKnot, AddKnot(top, top.Z), true);
}

void TPipe::RiseAllStoreys()
{
  if (!Net || !Net->Kat() || !Project || !MayClimbFrom(ActiveKnot))
    return;
  const std::vector<IPlan*> plans = Project->ProjectPlans();
  const auto at = std::find(plans.begin(), plans.end(), static_cast<IPlan*>(Net));
  if (at == plans.end())
    return;
  // Stops before the last plan, as there is no storey above it to reach: from the first of three
  // plans two risers are made. The plans must be listed from bottom to top.
  for (auto it = at; it + 1 < plans.end(); ++it) {
    const double rise = StoreyRise(*it, LengthScale());
    if (!(rise > 0))
      break;
    TDoublePoint top = ActiveKnot->Position();
    top.Z += rise;
    // AddPath makes the new top active, and the next round starts from there.
    AddPath(ActiveKnot, AddKnot(top, top.Z), true);
  }
}

// ---------------------------------------------------------------------------
// Entry knots
// ---------------------------------------------------------------------------

IPipeKnot* TPipe::AddEntryKnot(const TDoublePoint& P, bool WithPath)
{
  const TNetPath* wall = Net ? Net->GetNearestPath(P) : nullptr;
  // Without a wall nearby nothing is created and null is returned.
  if (!wall)
    return nullptr;
  const TDoublePoint ws = wall->StartNode->Point(), we = wall->EndNode->Point();
  const TDoublePoint foot = PerpendicularFoot(ws, we, P);
  TPipeKnot* e = AddKnot(P, P.Z);
  e->StartMark = 1;
  if (Project && Project->StartsFromLiveLine())
    LiveLineStarts.push_back(e);
  else
    RiserStarts.push_back(e);
  if (WithPath) {
    // Left of the way from P to the wall; along the wall when P lies on its axis.
    const TDoublePoint d = SamePoint(P, foot) ? DoublePoint(we.X - ws.X, we.Y - ws.Y)
                                              : DoublePoint(foot.X - P.X, foot.Y - P.Y);
    const double len = std::hypot(d.X, d.Y);
    TDoublePoint at = P;
    if (len > 0) {
      // Turns d by a quarter and scales it to 15 drawing units: d of (100, 0) puts the stub's end
      // at (0, 15) from P.
      at.X += -d.Y / len * 15.0;
      at.Y += d.X / len * 15.0;
    }
    if (TPipePath* s = AddPath(e, AddKnot(at, P.Z), false))
      s->DiameterIndex = 2;
  }
  CalcEnabled = true;
  if (WithPath)
    Recalculate(false, false);
  return e;
}

// ---------------------------------------------------------------------------
// Extension targets
// ---------------------------------------------------------------------------

void TPipe::UpdateExtensionTargets()
{
  // Cleared before the conditions are checked, so old targets disappear when the tool or the
  // active knot is gone.
  TargetPoints.clear();
  TargetRegions.clear();
  TPipeKnot* a = ActiveKnot;
  if (!a || !CalcEnabled || !Selected() || !PipeToolActive)
    return;
  for (int32_t dir = 1; dir <= 4; ++dir) {
    double x = a->X, y = a->Y;
    // The second probe goes on from the point the first one reached, giving up to two walls per
    // direction. A first point that cannot be used does not end the search.
    for (int32_t found = 0; found < 2; ++found) {
      if (!ProbeAxisToWall(x, y, dir, Net, Drawing))
        break;
      const TDoublePoint p = DoublePoint3D(x, y, a->Z);
      if (CanExtendTo(a, p)) {
        TargetPoints.push_back(p);
        // An empty entry keeps the regions index for index with the points.
        TargetRegions.emplace_back();
      }
    }
  }
}

void TPipe::ExtendToTargetAhead()
{
  TPipeKnot* a = ActiveKnot;
  const TPipePath* f = FindPathEndingAt(a);
  if (!a || !f)
    return;
  const double angle = f->DirectionAngle();
  for (const TDoublePoint& t : TargetPoints) {
    if (SamePoint(t, a->Position()))
      continue;
    const double d = std::fabs(::DirectionAngle(a->Position(), t) - angle);
    // Directions on either side of zero differ by almost a full turn: 0 against 6.2831 must match
    // too.
    if (d < 0.001 || std::fabs(d - 2 * kPi) < 0.001) {
      // The knot itself moves, so the feeding segment grows to the target. Elevation is left
      // alone.
      a->X = t.X;
      a->Y = t.Y;
      Recalculate(false, false);
      return;
    }
  }
}

void TPipe::MoveActiveKnotTo(const TDoublePoint& P)
{
  if (!ActiveKnot)
    return;
  // Segments at the knot stretch or turn with it; unlike an insertion, nothing downstream is
  // shifted.
  ActiveKnot->X = P.X;
  ActiveKnot->Y = P.Y;
  ActiveKnot->Z = P.Z;
  Recalculate(false, false);
}

void TPipe::UseExtensionTarget(const TDoublePoint& Target)
{
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // In move mode the active knot goes to the target; otherwise the line is extended to it without
  // pushing existing segments along.
  if (MoveMode)
    MoveActiveKnotTo(Target);
  else
    ExtendActiveKnot(Target, false);
}
