// Changing the network's shape after it was drawn: the knot handles and
// their drag, snapping, the keyboard knot move, joining a line end to a
// live-line entry, shifting, setting a run aside in the drawing, mirroring
// and copying branches and turning the whole network.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeWalk.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"

namespace {

// The active knot takes this colour while MoveMode is on and kActiveColour otherwise.
// GiveActiveLook and BuildEditHandles both make that choice, so they have to stay in step.
constexpr TColor kActiveMoveColour = 0x8000;
constexpr TColor kActiveColour = 0xFF;
constexpr TColor kPlainColour = 0xFF0000;
/// Handle kinds the network's knots use: draggable and plain.
constexpr int32_t kKnotHandle = 3;
// CreateEditTrace builds a knot trace for kKnotHandle only, so a handle of this kind can be
// clicked to activate its knot but gives no trace to drag.
constexpr int32_t kPlainHandle = 0;
/// The set-aside distance of a run, drawing units.
constexpr double kAsideDistance = 1.2;

// Distance in plan only: Z is ignored, so the two ends of a riser measure as 0 apart.
double PlanDistance(const TDoublePoint& A, const TDoublePoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

void GiveActiveLook(TModPoint& H, bool MoveMode)
{
  H.Shape = 8;
  H.Size = 8;
  H.Blink = true;
  H.Visible = true;
  H.Color = MoveMode ? kActiveMoveColour : kActiveColour;
}

// The deltas come in the order DZ, DY, DX, the reverse of the usual one. All shifting methods here
// share it, and since all three are doubles, a swapped call would compile without complaint.
void MoveKnotBy(TPipeKnot* K, double DZ, double DY, double DX)
{
  if (!K)
    return;
  K->X += DX;
  K->Y += DY;
  K->Z += DZ;
}

/// Both knots at exactly one elevation.
bool IsLevel(const TPipePath& S) { return S.Knot1 && S.Knot2 && S.Knot1->Z == S.Knot2->Z; }

// Tests whether both knots of B lie on the endless plan line through A. A needs some plan length
// to define that line, so a vertical A gives false. Neither path may have a null knot.
bool Collinear(const TPipePath& A, const TPipePath& B)
{
  const TDoublePoint a1 = A.Knot1->Position(), a2 = A.Knot2->Position();
  const double dx = a2.X - a1.X, dy = a2.Y - a1.Y;
  const double len = std::hypot(dx, dy);
  if (len == 0)
    return false;
  for (const TPipeKnot* k : {B.Knot1, B.Knot2}) {
    // The cross product divided by the length is the distance from the line. With A running from
    // (0,0) to (10,0) and a knot at (4,0.5), cross is -5 and the distance 0.5, far over the 0.001
    // limit.
    const double cross = (k->X - a1.X) * dy - (k->Y - a1.Y) * dx;
    if (std::fabs(cross) / len > 0.001)
      return false;
  }
  return true;
}

/// The plan shift on both knots of S and of its collinear horizontal
/// neighbours, downstream and upstream.
void SpreadAside(TPipePath* S, double DX, double DY, bool Clear)
{
  auto write = [&](TPipePath* P) {
    for (TPipeKnot* k : {P->Knot1, P->Knot2}) {
      // Without Clear, a zero component leaves the stored shift as it was. A corner knot can thus
      // keep the X shift of one run and the Y shift of the run at right angles to it. Clear writes
      // the zeros too.
      if (Clear || DX != 0)
        k->PlanShiftX = DX;
      if (Clear || DY != 0)
        k->PlanShiftY = DY;
    }
  };
  write(S);
  // The set keeps both walks from taking a path twice, which also ends them if the links form a
  // loop.
  std::unordered_set<const TPipePath*> seen{S};
  std::vector<TPipePath*> down{S};
  while (!down.empty()) {
    TPipePath* p = down.back();
    down.pop_back();
    // Each candidate is compared with S, not with the neighbour it was reached from, so small
    // deviations cannot add up along a long run. It must also start at the very knot where its
    // predecessor ends; a run behind a separate outlet knot is not followed.
    for (TPipePath* d : p->Downstream)
      if (d && !seen.count(d) && d->GetStartKnot() == p->GetEndKnot() && IsLevel(*d) && Collinear(*S, *d)) {
        seen.insert(d);
        write(d);
        down.push_back(d);
      }
  }
  // Upstream there is one feeding path at a time, so a plain loop is enough. It ends at the first
  // path that is not level or leaves the line, even if a matching one lies beyond it.
  for (TPipePath* up = S->GetFeedingPath(); up && !seen.count(up) && IsLevel(*up) && Collinear(*S, *up);
       up = up->GetFeedingPath()) {
    seen.insert(up);
    write(up);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

void TPipe::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  auto add = [&](TPipeKnot* K, int32_t Kind, bool ModeOnly) {
    // The handle stores the knot's position in Knots rather than a pointer. The click, reset and
    // drag methods turn it back into a knot, so handles are valid only as long as the order of
    // Knots does not change.
    const int32_t index = IndexOfKnot(K);
    if (index < 0)
      return;
    TDoublePoint p;
    GetKnotDrawPos(K, false, p);
    const bool active = K == ActiveKnot;
    // Fixed knots cannot be dragged, and in isometric mode no knot can, because a screen position
    // there does not give a plan position. Such knots still get a handle, of the plain kind.
    const int32_t kind = K->Fixed || IsoMode ? kPlainHandle : Kind;
    const TColor colour = active ? (MoveMode ? kActiveMoveColour : kActiveColour) : kPlainColour;
    List.push_back(
        Drawing->AddModPoint(this, kind, active, ModeOnly, 0, 0, index, p.X, p.Y, active ? 8 : 3, colour, active ? 8 : 0));
  };
  // A selected path takes precedence over a selected part: its two end knots get handles and the
  // method stops there.
  if (TPipePath* s = GetSelectedPath()) {
    const bool shown = IsPathOnFloor(s, Net);
    // The last argument is the handle's mode-only flag. The start knot goes without it only when
    // the path is on the shown floor and not vertical, while the end knot needs only the floor. A
    // riser on the floor therefore differs at its two ends.
    add(s->GetStartKnot(), kKnotHandle, !(shown && !s->IsVertical()));
    add(s->GetEndKnot(), kKnotHandle, !shown);
    return;
  }
  TPipePart* part = GetSelectedPart();
  if (!part)
    return;
  const bool shown = IsPartOnFloor(part, Net);
  if (part == ServiceBoxPart)
    add(RootKnot, kPlainHandle, !shown);
  else if (dynamic_cast<TCounter*>(part) || dynamic_cast<TRegulatorX*>(part))
    add(part->OutKnot(), kPlainHandle, !shown);
}

void TPipe::HandleClicked(TModPoint* Handle)
{
  // Handles of kinds 5 and 12 are left alone, and the index is checked against the current Knots
  // because the list may have shrunk since the handle was built.
  if (!Handle || Handle->Kind == 5 || Handle->Kind == 12 || Handle->Index < 0 ||
      Handle->Index >= static_cast<int32_t>(Knots.size()))
    return;
  SetActiveKnot(Knots[static_cast<size_t>(Handle->Index)].get());
  GiveActiveLook(*Handle, MoveMode);
  // Targets gathered for the previously active knot do not apply to the new one.
  TargetPoints.clear();
  TargetRegions.clear();
}

void TPipe::ResetHandle(TModPoint* Handle)
{
  if (!Handle || Handle->Kind == 5 || Handle->Kind == 12 || Handle->Index < 0 ||
      Handle->Index >= static_cast<int32_t>(Knots.size()))
    return;
  // The knot becomes the active one here as well; only the look of the handle goes back to plain.
  SetActiveKnot(Knots[static_cast<size_t>(Handle->Index)].get());
  Handle->Shape = 0;
  Handle->Size = 3;
  Handle->Color = kPlainColour;
  Handle->Blink = false;
  Handle->Visible = true;
  Handle->DetailOnly = true;
}

// ---------------------------------------------------------------------------
// Snapping
// ---------------------------------------------------------------------------

bool TPipe::SnapToVertex(double& X, double& Y, double Zoom)
{
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones. On every false return X and Y keep their values.
  if (!(Zoom > 0) || !std::isfinite(X) || !std::isfinite(Y))
    return false;
  // The reach is fixed on screen and shrinks in the drawing as the zoom grows: a zoom of 4 gives 3
  // units.
  const double reach = 12 / Zoom;
  const TDoublePoint p{X, Y, 0};
  // Knots are tried before paths, so near a pipe's end the end wins over a point along the pipe.
  // The first knot within reach is taken, which need not be the nearest.
  for (const auto& k : Knots)
    if (PlanDistance(k->Position(), p) < reach) {
      X = k->X;
      Y = k->Y;
      return true;
    }
  for (const auto& s : Paths) {
    const TDoublePoint a = s->Knot1->Position(), b = s->Knot2->Position();
    // A riser has no length in plan and thus no direction to drop a perpendicular on; its knots
    // were already tried above.
    if (SamePoint(a, b) || DistanceToSegment(a, b, p) >= reach)
      continue;
    const TDoublePoint f = PerpendicularFoot(a, b, p);
    X = f.X;
    Y = f.Y;
    return true;
  }
  return false;
}

// Excluded works both ways: on entry it names the knot to pass over, usually the dragged one, and
// on success it holds the knot that was hit. P and Excluded stay unchanged when nothing is near.
bool TPipe::SnapToKnot(TDoublePoint& P, TPipeKnot*& Excluded)
{
  double scale = 3.0;
  if (Drawing) {
    double len = 1.0;
    // Converts a length of 1 to surface units, which gives the current scale. Without a drawing
    // the scale stays 3, for a reach of 4 units.
    Drawing->WorldToSurfaceLen(len);
    if (len > 0)
      scale = len;
  }
  const double reach = 12 / scale;
  for (const auto& k : Knots)
    if (k.get() != Excluded && PlanDistance(k->Position(), P) < reach) {
      P.X = k->X;
      P.Y = k->Y;
      Excluded = k.get();
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// Dragging a knot
// ---------------------------------------------------------------------------

std::unique_ptr<TPipe> TPipe::CreateKnotTrace(TPipeKnot* Knot)
{
  auto trace = std::make_unique<TPipe>(TPipe::StaticClass(), Layer, Mode, Drawing);
  trace->Project = Project;
  trace->FloorBottom = FloorBottom;
  trace->FloorTop = FloorTop;
  trace->DisplayFilter = DisplayFilter;
  trace->StoreyFilter = StoreyFilter;
  trace->IsoMode = IsoMode;
  trace->Net = Net;
  if (!Knot)
    return trace;
  // The dragged knot must go in first: DragHandle and CommitHandleDrag take the trace's front knot
  // as the one being moved.
  TPipeKnot* k = trace->AddKnot(Knot->Position(), Knot->Z);
  for (const auto& s : Paths) {
    if (!s->UsesKnot(Knot))
      continue;
    TPipeKnot* other = s->GetOtherKnot(Knot);
    TPipeKnot* o = trace->AddKnot(other->Position(), other->Z);
    // Keeps the direction of the original path, with the dragged knot on the same side.
    if (s->Knot1 == Knot)
      trace->AddPath(k, o);
    else
      trace->AddPath(o, k);
  }
  trace->CalcEnabled = true;
  return trace;
}

std::unique_ptr<TFigure> TPipe::CreateEditTrace()
{
  if (TModPoint* h = DraggedHandle()) {
    if (h->Kind == kKnotHandle && h->Index >= 0 && h->Index < static_cast<int32_t>(Knots.size()))
      return CreateKnotTrace(Knots[static_cast<size_t>(h->Index)].get());
    return nullptr;
  }
  // The selection traces of parts belong to the parts' own drag tools.
  BeforeChangeHook::Call();
  return nullptr;
}

void TPipe::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                       TFigure* Trace)
{
  auto* trace = dynamic_cast<TPipe*>(Trace);
  if (!trace || !Grip || Grip->Index < 0 || Grip->Index >= static_cast<int32_t>(Knots.size())) {
    TFigure::DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
    return;
  }
  TPipeKnot* k = Knots[static_cast<size_t>(Grip->Index)].get();
  TDoublePoint c{X, Y, 0};
  // Bit 1 snaps to another knot and takes precedence over bit 4, which aligns the point with the
  // knots next to it in the list.
  if (Shift & 1) {
    TPipeKnot* excluded = k;
    SnapToKnot(c, excluded);
  } else if (Shift & 4) {
    const size_t i = static_cast<size_t>(Grip->Index);
    // For the first knot i - 1 wraps round to the largest size_t, so the single test against the
    // list size rejects both missing neighbours.
    for (size_t j : {i - 1, i + 1}) {
      if (j >= Knots.size())
        continue;
      const TPipeKnot* n = Knots[j].get();
      // The smaller of the two differences is removed. With a neighbour at (0,0) and the point at
      // (10,2), Y becomes 0 and the line runs along X. The second neighbour then sees the point as
      // already corrected by the first.
      if (std::fabs(n->X - c.X) > std::fabs(n->Y - c.Y))
        c.Y = n->Y;
      else
        c.X = n->X;
    }
  }
  // Only the trace moves during the drag; the real knot changes in CommitHandleDrag.
  if (IsoMode || trace->Knots.empty())
    return;
  trace->Knots.front()->X = c.X;
  trace->Knots.front()->Y = c.Y;
}

void TPipe::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                             TFigure* Trace)
{
  auto* trace = dynamic_cast<TPipe*>(Trace);
  if (!trace || !Grip || Grip->Index < 0 || Grip->Index >= static_cast<int32_t>(Knots.size())) {
    Recalculate(false, false);
    return;
  }
  (void)ADrawing;
  TPipeKnot* k = Knots[static_cast<size_t>(Grip->Index)].get();
  if ((Shift & 1) && (Shift & 4)) {
    TDoublePoint c{X, Y, 0};
    TPipeKnot* e = k;
    // With both bits set, a drop on a live-line start joins the ends instead of moving the knot.
    // StartMark is tested first because JoinEnds throws for an entry without it; its other
    // refusals can still throw from here.
    if (SnapToKnot(c, e) && e != k && e->StartMark && JoinEnds(k, e)) {
      Recalculate(false, false);
      return;
    }
  }
  if (!IsoMode && !trace->Knots.empty()) {
    const TDoublePoint old = k->Position();
    // The target is read from the trace, not from X and Y, so that the snapping or aligning done
    // in DragHandle is kept.
    const TDoublePoint to = trace->Knots.front()->Position();
    for (const auto& s : Paths) {
      if (!s->UsesKnot(k))
        continue;
      TPipeKnot* other = s->GetOtherKnot(k);
      // A neighbour at the same plan position is the other end of a riser. It moves along, or the
      // riser would become slanted.
      if (other != k && SamePoint(other->Position(), old)) {
        other->X = to.X;
        other->Y = to.Y;
      }
    }
    k->X = to.X;
    k->Y = to.Y;
  }
  Recalculate(false, false);
}

// ---------------------------------------------------------------------------
// Keyboard move and joining
// ---------------------------------------------------------------------------

void TPipe::MoveKnot(TPipeKnot* Knot, const TDoublePoint& P, bool ShiftFromRoot, bool WithBranch)
{
  if (IndexOfKnot(Knot) < 0)
    return;
  // The hook runs once, before anything changes, and is then suspended until the method returns,
  // so that calls made further down do not announce the same change again.
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // The differences must be taken before the knot is written, since the shifts below still need
  // them. WithBranch wins when both flags are set.
  const double dx = P.X - Knot->X, dy = P.Y - Knot->Y, dz = P.Z - Knot->Z;
  if (WithBranch) {
    std::vector<TPipePath*> starting;
    CollectPathsStartingAt(Knot, starting);
    Knot->X = P.X;
    Knot->Y = P.Y;
    Knot->Z = P.Z;
    for (TPipePath* s : starting)
      s->ShiftDownstream(true, dz, dy, dx);
  } else if (ShiftFromRoot) {
    // The root is moved here because ShiftUpTo leaves its own start knot in place. If Knot is the
    // root itself, ShiftUpTo returns at once and only the root moves. Without a path at the root
    // nothing moves.
    if (TPipePath* first = RootKnot ? FindPathStartingAt(RootKnot) : nullptr) {
      MoveKnotBy(RootKnot, dz, dy, dx);
      first->ShiftUpTo(Knot, dz, dy, dx);
    }
  } else {
    Knot->X = P.X;
    Knot->Y = P.Y;
    Knot->Z = P.Z;
  }
  // Without automatic analysis the caller is left with moved knots and results that have not been
  // recalculated.
  if (Project && Project->AutomaticLineAnalysis())
    Recalculate(false, false);
}

bool TPipe::JoinEnds(TPipeKnot* LineEnd, TPipeKnot* Entry)
{
  if (!LineEnd || !Entry)
    return false;
  if (!Entry->StartMark)
    throw OXException(QStringLiteral("Birleştirilen uç canlı hat başlangıcı olmalıdır"));
  TPipePath* f = FindPathEndingAt(LineEnd);
  std::vector<TPipePath*> after;
  CollectPathsStartingAt(LineEnd, after);
  // The line end must have a path arriving and none leaving. Together with the elevation test this
  // is settled before the change hook, so a refused join leaves the network untouched.
  if (!f || !f->Downstream.empty() || !after.empty())
    throw OXException(QStringLiteral("Sadece hat sonlarını birleştirilebilirsiniz"));
  if (LineEnd->Z != Entry->Z)
    throw OXException(QStringLiteral("Farklı kotlardaki hat uçları birleştirilemez"));
  BeforeChangeHook::Call();
  // The last path is about to end at the entry, so a riser needs its start knot at the same plan
  // position to remain vertical.
  if (f->IsVertical()) {
    f->GetStartKnot()->X = Entry->X;
    f->GetStartKnot()->Y = Entry->Y;
  }
  // What stands on the line end moves to the entry before the end is freed.
  for (auto& p : Parts) {
    if (p->StartKnot == LineEnd)
      p->StartKnot = Entry;
    if (p->EndKnot == LineEnd)
      p->EndKnot = Entry;
    std::replace(p->Knots.begin(), p->Knots.end(), LineEnd, Entry);
  }
  if (f->Knot1 == LineEnd)
    f->Knot1 = Entry;
  else
    f->Knot2 = Entry;
  if (ActiveKnot == LineEnd)
    ActiveKnot = Entry;
  // The entry takes over the device mark, which would otherwise disappear with the deleted knot.
  Entry->HasDevice = Entry->HasDevice || LineEnd->HasDevice;
  DeleteKnot(LineEnd);
  // The entry is now fed by the joined line, so it loses both its start mark and its place in
  // LiveLineStarts. Leaving either would keep it listed as a separate start.
  Entry->StartMark = 0;
  LiveLineStarts.erase(std::remove(LiveLineStarts.begin(), LiveLineStarts.end(), Entry), LiveLineStarts.end());
  return true;
}

// ---------------------------------------------------------------------------
// Shifting
// ---------------------------------------------------------------------------

void TPipePath::ShiftUpTo(const TPipeKnot* Knot, double DZ, double DY, double DX)
{
  if (!Owner || GetStartKnot() == Knot)
    return;
  WalkDownstream(this, [&](TPipePath* S, std::vector<TPipePath*>& Next) {
    TPipeKnot* end = S->GetEndKnot();
    MoveKnotBy(end, DZ, DY, DX);
    // Knot itself is moved, and the walk stops there: what lies beyond stays, and the path leaving
    // Knot changes length instead. Side branches that do not pass through Knot are shifted whole.
    if (end == Knot)
      return;
    for (TPipePath* d : S->Downstream) {
      if (!d || d->GetStartKnot() == Knot)
        continue;
      if (d->GetStartKnot() != end)
        MoveKnotBy(d->GetStartKnot(), DZ, DY, DX);
      Next.push_back(d);
    }
  });
}

void TPipe::ShiftFromActiveKnot(double DZ, double DY, double DX)
{
  TPipeKnot* a = ActiveKnot;
  TPipePath* f = a ? FindPathEndingAt(a) : nullptr;
  // A shift needs a path arriving at the active knot and something after it to move. A path ending
  // at a counter is left as it is.
  if (!f || f->EndsAtCounter() || f->Downstream.empty())
    return;
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // With a single following path, a shift along its own direction needs no new pipe. If the active
  // knot is at X 0, that path ends at 5 and DX is 1, the moved point lies at 1, within the path,
  // so the path is lengthened instead of being split in two.
  if (f->Downstream.size() == 1) {
    TPipePath* d = f->Downstream.front();
    TDoublePoint e = d->GetEndKnot()->Position();
    TDoublePoint from = a->Position();
    TDoublePoint to{a->X + DX, a->Y + DY, a->Z + DZ};
    if (Drawing) {
      // All three points are projected alike, so a shift in height also counts in the distance
      // test.
      Drawing->WorldToIsometric(e.X, e.Y, e.Z);
      Drawing->WorldToIsometric(from.X, from.Y, from.Z);
      Drawing->WorldToIsometric(to.X, to.Y, to.Z);
    }
    // The moved active knot lies on the way back along D.
    if (DistanceToSegment(e, from, to) < 0.1 && d->GetStartKnot() == a) {
      d->ShiftDownstream(true, DZ, DY, DX);
      Recalculate(false, false);
      return;
    }
  }
  TPipeKnot* n = AddKnot(TDoublePoint{a->X + DX, a->Y + DY, a->Z}, a->Z);
  TPipePath* bridge = AddPath(a, n);
  bridge->DiameterIndex = f->DiameterIndex;
  // The loop runs over a copy, so relinking and shifting cannot disturb the iteration.
  const std::vector<TPipePath*> after = f->Downstream;
  for (TPipePath* d : after) {
    if (d->GetStartKnot() != a)
      continue;
    if (d->Knot1 == a)
      d->Knot1 = n;
    else
      d->Knot2 = n;
    // Parts on the relinked path that start at the old knot follow it to the new one; otherwise
    // they would refer to a knot their path no longer uses.
    for (auto& p : Parts)
      if (p->Path == d && p->StartKnot == a)
        p->StartKnot = n;
    d->ShiftDownstream(true, DZ, DY, DX);
  }
  Recalculate(false, false);
}

// ---------------------------------------------------------------------------
// Setting a run aside in the drawing
// ---------------------------------------------------------------------------

void TPipePath::SetAsideRight()
{
  TDoublePoint a, b;
  // The difference between the offset start and the real start is the shift vector. For a run
  // along X only its Y component is non-zero. It is stored as a plan shift, so the knots' real
  // coordinates stay the same.
  OffsetSegment(GetStartKnot()->Position(), GetEndKnot()->Position(), a, b, -kAsideDistance);
  SpreadAside(this, a.X - GetStartKnot()->X, a.Y - GetStartKnot()->Y, false);
}

void TPipePath::SetAsideLeft()
{
  TDoublePoint a, b;
  OffsetSegment(GetStartKnot()->Position(), GetEndKnot()->Position(), a, b, kAsideDistance);
  SpreadAside(this, a.X - GetStartKnot()->X, a.Y - GetStartKnot()->Y, false);
}

void TPipePath::ClearAside() { SpreadAside(this, 0, 0, true); }

// ---------------------------------------------------------------------------
// Mirroring, copying, turning
// ---------------------------------------------------------------------------

int32_t TPipe::MirrorBranch(TPipeKnot* First, TPipeKnot* Second)
{
  if (!First || !Second)
    return 5;
  if (First->Z != Second->Z)
    return 1;
  TPipePath* f1 = FindPathEndingAt(First);
  TPipePath* f2 = FindPathEndingAt(Second);
  if (!f1 || !f2)
    return 5;
  auto below = [this](TPipePath* Top, TPipePath* S) {
    const std::vector<TPipePath*> sub = SubtreeOf(Top);
    return std::find(sub.begin(), sub.end(), S) != sub.end();
  };
  // If one end lay below the other, the copy would be attached inside the branch it is copied
  // from, or the other way round.
  if (f1 == f2 || below(f1, f2) || below(f2, f1))
    return 4;
  const bool sameY = std::fabs(First->Y - Second->Y) < 0.001;
  const bool sameX = std::fabs(First->X - Second->X) < 0.001;
  if (!sameY && !sameX)
    return 3;
  const TDoublePoint mid{(First->X + Second->X) / 2, (First->Y + Second->Y) / 2, 0};
  // The axis passes midway between the knots, at right angles to the line joining them; the 10
  // units only give it a direction. For knots at (0,0) and (10,0) the axis is X = 5, and a knot at
  // (2,3) goes to (8,3).
  const TDoublePoint axisA = sameY ? TDoublePoint{mid.X, mid.Y - 10, 0} : TDoublePoint{mid.X - 10, mid.Y, 0};
  const TDoublePoint axisB = sameY ? TDoublePoint{mid.X, mid.Y + 10, 0} : TDoublePoint{mid.X + 10, mid.Y, 0};
  auto mirrored = [&](const TPipeKnot* K) {
    TDoublePoint m = MirrorPoint(K->Position(), axisA, axisB);
    // Mirroring is done in plan, so the elevation is taken over from the source knot.
    m.Z = K->Z;
    return m;
  };

  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  struct TStep {
    TPipePath* Source;
    TPipeKnot* Attach;
  };
  std::vector<TStep> todo;
  for (TPipePath* d : f1->Downstream)
    todo.push_back({d, Second});
  // The list is used as a stack. Reversing it makes the branches come off in their original order,
  // as does the reversed insertion of the children below.
  std::reverse(todo.begin(), todo.end());
  std::unordered_set<const TPipePath*> seen;
  while (!todo.empty()) {
    const TStep step = todo.back();
    todo.pop_back();
    if (!seen.insert(step.Source).second)
      continue;
    TPipePath* src = step.Source;
    const TDoublePoint to = mirrored(src->GetEndKnot());
    TPipeKnot* k = AddKnot(to, to.Z);
    TPipePath* copy = AddPath(step.Attach, k);
    copy->DiameterIndex = src->DiameterIndex;
    TPipeKnot* next = k;
    // Counted by index because AddPart grows Parts during the loop, which would invalidate
    // iterators. New parts are met too, but they stand on the copy and fail the path test.
    for (size_t i = 0; i < Parts.size(); ++i) {
      TPipePart* p = Parts[i].get();
      if (p->Path != src || p->GetKnot() != src->GetEndKnot())
        continue;
      if (auto* meter = dynamic_cast<TCounter*>(p)) {
        // A meter is built anew rather than copied, as its outlet knot must take the mirrored
        // position. The following paths then attach to that outlet instead of the path's end.
        auto m = std::make_unique<TCounter>(this, copy, meter->SizeIndex, false);
        if (meter->OutputKnot && m->OutputKnot) {
          const TDoublePoint o = mirrored(meter->OutputKnot);
          m->OutputKnot->X = o.X;
          m->OutputKnot->Y = o.Y;
          next = m->OutputKnot;
        }
        m->Net = meter->Net;
        TCounter* added = static_cast<TCounter*>(AddPart(std::move(m)));
        added->BindNearestWall();
      } else if (auto c = p->CopyToPath(copy, p->Net)) {
        const bool appliance = c->IsAppliance();
        TPipePart* added = AddPart(std::move(c));
        if (appliance) {
          added->BindNearestWall();
          added->WallOffset = -100.0;
        }
      }
    }
    std::vector<TStep> children;
    for (TPipePath* d : src->Downstream)
      children.push_back({d, next});
    todo.insert(todo.end(), children.rbegin(), children.rend());
  }
  Recalculate(false, false);
  return 0;
}

void TPipe::CopyPathTo(TPipePath* Path, TPipeKnot* To, bool StopAtMeter, TNet* Plan)
{
  struct TStep {
    TPipePath* Source;
    TPipeKnot* Attach;
  };
  std::vector<TStep> todo{{Path, To}};
  std::unordered_set<const TPipePath*> seen;
  while (!todo.empty()) {
    const TStep step = todo.back();
    todo.pop_back();
    TPipePath* src = step.Source;
    if (!src || !seen.insert(src).second)
      continue;
    const TDoublePoint a = src->GetStartKnot()->Position(), b = src->GetEndKnot()->Position();
    // The source's own vector is added to the attach point. A path from (0,0,1) to (3,0,1)
    // attached at (10,5,2) ends at (13,5,2), so length, direction and slope are kept.
    // Recalculating is left to the caller.
    const TDoublePoint to{step.Attach->X + b.X - a.X, step.Attach->Y + b.Y - a.Y, step.Attach->Z + b.Z - a.Z};
    TPipeKnot* k = AddKnot(to, to.Z);
    TPipePath* copy = AddPath(step.Attach, k);
    copy->DiameterIndex = src->DiameterIndex;
    TPipeKnot* next = k;
    bool meterAtEnd = false;
    for (size_t i = 0; i < Parts.size(); ++i) {
      TPipePart* p = Parts[i].get();
      if (p->Path != src || p->GetKnot() != src->GetEndKnot())
        continue;
      meterAtEnd = meterAtEnd || dynamic_cast<TCounter*>(p);
      if (auto c = p->CopyToPath(copy, Plan)) {
        TPipePart* added = AddPart(std::move(c));
        if (TPipeKnot* out = added->OutKnot())
          next = out;
      }
    }
    // The meter and the path leading to it have been copied by now; only what follows the meter is
    // left out.
    if (StopAtMeter && meterAtEnd)
      continue;
    std::vector<TStep> children;
    for (TPipePath* d : src->Downstream)
      children.push_back({d, next});
    todo.insert(todo.end(), children.rbegin(), children.rend());
  }
}

void TPipe::CopyBranchTo(TPipeKnot* From, TPipeKnot* To, bool StopAtMeter, TNet* Plan)
{
  if (IndexOfKnot(From) < 0 || IndexOfKnot(To) < 0)
    return;
  // The starting paths are collected before any copying, so paths added at To do not join the
  // list.
  std::vector<TPipePath*> starting;
  CollectPathsStartingAt(From, starting);
  for (TPipePath* s : starting) {
    // A branch that contains the target is skipped, since copying it would attach it to a part of
    // itself.
    bool holdsTarget = false;
    for (TPipePath* b : SubtreeOf(s))
      holdsTarget = holdsTarget || b->UsesKnot(To);
    if (!holdsTarget)
      CopyPathTo(s, To, StopAtMeter, Plan);
  }
  Recalculate(false, false);
}

void TPipe::CopyBranchTo(IPipeKnot* From, IPipeKnot* To, IPlan* Plan)
{
  CopyBranchTo(dynamic_cast<TPipeKnot*>(From), dynamic_cast<TPipeKnot*>(To), false, dynamic_cast<TNet*>(Plan));
}

void TPipe::RotateNetwork(const TDoublePoint& Centre, double Angle)
{
  if (!CalcEnabled)
    return;
  // The turn is in plan about Centre, and each knot keeps its elevation. Paths refer to knots by
  // pointer, so moving the knots is enough to carry the paths along.
  for (auto& k : Knots) {
    const TDoublePoint p = RotatePoint(Centre, k->Position(), Angle);
    k->X = p.X;
    k->Y = p.Y;
  }
  Recalculate(false, false);
}
