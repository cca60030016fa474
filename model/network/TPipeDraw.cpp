// How the network draws itself on the storey plan on view: segments with
// their flow arrows, risers with their circle and tick, outlet stubs,
// reduction and valve-size marks, parts through their own drawing, start
// knots, loop marks, line labels and the selection; and the small knot,
// meter-shift and mark operations the drawing and the project view use.
//
// Every draw replaces the regions it keeps (see the segment's drawing block in
// TPipe.h); the hit tests read them. A trace (Mode 0) draws everything in XOR,
// so drawing it twice leaves the image as it was.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeWalk.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "platform/FormatSettings.h"

namespace {

constexpr TColor kTraceColour = 0x00FF00;
constexpr TColor kSlopedColour = 0x008000;
constexpr TColor kRiserFill = 0xF8F8F8;
/// The "any direction" of a spreading meter shift.
constexpr double kAnyDirection = 1234.0;

/// The plan angle of the segment reduced into [0, pi).
double ReducedAngle(const TPipePath* S)
{
  // Opposite directions come out as the same angle: 3pi/2 becomes pi/2, and so does -pi/2. The
  // order of the loops matters, because a tiny negative angle plus pi can round to exactly pi,
  // which the second loop brings back to 0.
  double a = S->DirectionAngle();
  while (a < 0)
    a += std::numbers::pi;
  while (a >= std::numbers::pi)
    a -= std::numbers::pi;
  return a;
}

double Dist2D(const TDoublePoint& A, const TDoublePoint& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

double Dist3D(const TDoublePoint& A, const TDoublePoint& B)
{
  return std::sqrt((B.X - A.X) * (B.X - A.X) + (B.Y - A.Y) * (B.Y - A.Y) + (B.Z - A.Z) * (B.Z - A.Z));
}

// Copies the region out of the handle the engine filled, so that a knot or segment can keep it
// after the caller's local handle is gone. A handle without a region gives nullopt.
std::optional<TRegion> Taken(const TRegionHandle& H)
{
  return H.Get() ? std::optional<TRegion>(*H.Get()) : std::nullopt;
}

// Expects angles from ReducedAngle. The second test joins the two ends of that range: 0.0004 and
// pi - 0.0005 differ by nearly pi, yet the lines are almost parallel.
bool SameAngle(double A, double B)
{
  const double d = std::fabs(A - B);
  return d < 0.001 || std::fabs(d - std::numbers::pi) < 0.001;
}

/// The segments (A-B) and (C-D) cross or touch in plan.
bool PlanSegmentsMeet(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C, const TDoublePoint& D)
{
  // Each sign tells on which side of one line an end of the other lies; the segments meet when
  // both pairs of ends are split. For (0,0)-(2,0) and (1,-1)-(1,1) the values are 2, -2, -2, 2, so
  // they meet. A zero counts as touching, but segments on one common line are reported as not
  // meeting.
  auto cross = [](const TDoublePoint& O, const TDoublePoint& P, const TDoublePoint& Q) {
    return (P.X - O.X) * (Q.Y - O.Y) - (P.Y - O.Y) * (Q.X - O.X);
  };
  const double d1 = cross(C, D, A), d2 = cross(C, D, B), d3 = cross(A, B, C), d4 = cross(A, B, D);
  return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) &&
         !(d1 == 0 && d2 == 0);
}

/// Riser symbol sizes: tick length, head distance, head scale and circle radius.
struct TRiserSizes {
  // T1 is the tick's extent along each axis, so a T1 of 3 draws a tick about 4.24 long. T2 is
  // measured from the riser's centre, and T3 gives a head length of 2 * T3 and a width of 0.6 *
  // T3.
  double T1, T2, T3, R;
};

// Shifts the end knot of S and goes on through the segments meeting there. A plan segment is
// followed if it runs in Direction, and then hands on its own angle, so the spread keeps to a
// straight run. A riser is always followed and hands on the Direction it was given, so
// kAnyDirection survives a riser but ends at the first plan segment. The shift is added, so Seen
// also keeps a segment from being counted twice in one spread.
void SpreadDown(TPipePath* S, TPipePart* Meter, double Direction, double DX, double DY,
                std::unordered_set<const TPipePath*>& Seen)
{
  if (!Seen.insert(S).second)
    return;
  TPipeKnot* end = S->GetEndKnot();
  end->MeterShiftX += DX;
  end->MeterShiftY += DY;
  end->MeterRef = Meter;
  std::vector<TPipePath*> at;
  S->Owner->CollectPathsAtKnot(end, at);
  for (TPipePath* o : at) {
    if (o == S)
      continue;
    const bool vertical = o->IsRiser();
    if (Direction == kAnyDirection || vertical || SameAngle(ReducedAngle(o), Direction))
      SpreadDown(o, Meter, vertical ? Direction : ReducedAngle(o), DX, DY, Seen);
  }
}

// Sets the shift on the start knot of S, where SpreadDown adds to it, and climbs the feeding
// segments while they are risers or run parallel to S. A segment without a feeding one ends the
// climb.
void ShiftUp(TPipePath* S, TPipePart* Meter, double DX, double DY, std::unordered_set<const TPipePath*>& Seen)
{
  if (!Seen.insert(S).second)
    return;
  TPipeKnot* start = S->GetStartKnot();
  start->MeterShiftX = DX;
  start->MeterShiftY = DY;
  start->MeterRef = Meter;
  TPipePath* feeding = S->GetFeedingPath();
  if (!feeding)
    return;
  if (feeding->IsRiser() || SameAngle(ReducedAngle(feeding), ReducedAngle(S)))
    ShiftUp(feeding, Meter, DX, DY, Seen);
  // Once the climb above has returned, the parallel plan segments leaving the same knot take the
  // shift too. Seen now holds the whole chain climbed, which keeps those segments out of the
  // downward spread.
  std::vector<TPipePath*> leaving;
  S->Owner->CollectPathsStartingAt(feeding->GetEndKnot(), leaving);
  for (TPipePath* o : leaving)
    if (o != S && !Seen.count(o) && !o->IsRiser() && SameAngle(ReducedAngle(o), ReducedAngle(S))) {
      std::unordered_set<const TPipePath*> down;
      SpreadDown(o, Meter, 0.0, DX, DY, down);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Segment helpers
// ---------------------------------------------------------------------------

bool TPipePath::IsRiser() const
{
  // The heights are compared exactly, without a tolerance. A segment lacking one of its knots is
  // not a riser, so the callers here can ask without checking first.
  return Knot1 && Knot2 && Knot1->Z != Knot2->Z && SamePoint(Knot1->Position(), Knot2->Position());
}

// Finds where the pipe leading to a riser comes from, which gives the outlet stub its direction.
// Take a pipe from (0,0) to (5,0) with two risers stacked at its end: from the upper riser, the
// lower one starts at the same plan point and is climbed past, then the pipe's start (0,0) is
// returned. With nothing feeding, or a loop, the start of the last segment reached is returned.
TDoublePoint TPipePath::GetRunStart() const
{
  const TPipePath* s = this;
  std::unordered_set<const TPipePath*> seen{s};
  for (;;) {
    TPipePath* f = s->GetFeedingPath();
    if (!f || !seen.insert(f).second)
      break;
    const TDoublePoint fs = f->GetStartKnot()->Position();
    if (!SamePoint(fs, s->GetEndKnot()->Position()) && !SamePoint(fs, s->GetStartKnot()->Position()))
      return fs; // the pipe leading to the run starts here
    s = f;
  }
  return s->GetStartKnot()->Position();
}

void TPipePath::SetMeterShiftUp(TPipePart* Meter, double DX, double DY)
{
  std::unordered_set<const TPipePath*> seen;
  ShiftUp(this, Meter, DX, DY, seen);
}

// Direction is an angle reduced to [0, pi), or 1234 to follow every segment at the first knot. The
// shift begins at this segment's end knot; its start knot is not touched by the first step.
void TPipePath::SpreadMeterShiftDown(TPipePart* Meter, double Direction, double DX, double DY)
{
  std::unordered_set<const TPipePath*> seen;
  SpreadDown(this, Meter, Direction, DX, DY, seen);
}

void TPipePath::AddIsoOffsetDownstream(double DX, double DY, double DZ)
{
  // Knots are remembered rather than segments, so a knot where several segments end is moved once
  // and the added offsets do not pile up.
  std::unordered_set<const TPipeKnot*> moved;
  auto shift = [&](TPipeKnot* K) {
    if (K && moved.insert(K).second) {
      K->IsoPlanShiftX += DX;
      K->IsoPlanShiftY += DY;
      K->IsoHeight += DZ;
    }
  };
  WalkDownstream(this, [&](TPipePath* S, std::vector<TPipePath*>& Next) {
    TPipeKnot* end = S->GetEndKnot();
    shift(end);
    // A regulator has an output knot of its own, which is not the end of S, so it is moved along
    // with the knot the regulator sits at.
    if (TPipePart* r = Owner->FindRegulatorXAtKnot(end))
      shift(r->OutKnot());
    const std::vector<TPipePath*> below = Owner->DownstreamOf(S);
    Next.insert(Next.end(), below.begin(), below.end());
  });
}

// Colour only decides whether the parts are greyed; the line and riser symbol are left out. Draw
// uses this on a sheet for a riser that continues in another riser on the same floor.
void TPipePath::DrawPartsOnly(TVRDrawEngine& Engine, TColor Colour, uint8_t Mode)
{
  const bool greyed = Colour == clSilver;
  for (TPipePart* p : {EndDevice, EndFitting})
    if (p && Owner->IsPartOnFloor(p, Owner->Net))
      p->Draw(Engine, greyed, true, Mode);
}

// ---------------------------------------------------------------------------
// Knots, marks and lines
// ---------------------------------------------------------------------------

bool TPipe::KnotHasConsumptionVane(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (p->VaneKind() == 1 && p->GetKnot() == Knot)
      return true;
  return false;
}

// The knot is open when fewer than two segments meet there and no meter, appliance or regulator
// has it as either of its knots. A valve alone does not close it.
bool TPipe::IsKnotOpenEnd(const TPipeKnot* Knot) const
{
  if (Knot->GetPathCount() >= 2)
    return false;
  for (const auto& p : Parts)
    if ((p->GetKnot() == Knot || p->EndKnot == Knot) &&
        (dynamic_cast<const TCounter*>(p.get()) || p->IsAppliance() || dynamic_cast<const TRegulatorX*>(p.get())))
      return false;
  return true;
}

void TPipe::MarkValveKnotsHidden()
{
  // HasDevice doubles as the hidden mark for knots with a valve of kind 1. Each knot scans all
  // parts, so the cost grows with knots times parts.
  for (auto& k : Knots)
    if (KnotHasConsumptionVane(k.get()))
      k->HasDevice = true;
}

void TPipe::UnmarkValveKnotsHidden()
{
  // Clears the flag at every knot with such a valve, whatever set it; other knots keep theirs.
  for (auto& k : Knots)
    if (KnotHasConsumptionVane(k.get()))
      k->HasDevice = false;
}

void TPipe::ClearMarks()
{
  for (auto& k : Knots) {
    k->Fixed = false;
    k->Visited = false;
    k->Looped = false;
    k->HasDevice = false;
    k->MeterTurn = false;
  }
  // Has to come after the loop, which has just cleared HasDevice everywhere. After ClearMarks the
  // valve knots are therefore marked, not blank.
  MarkValveKnotsHidden();
  for (auto& s : Paths)
    s->Protected = false;
  for (auto& p : Parts)
    p->Marked = false;
}

TVane* TPipe::FindVaneNearPoint(const TNet* Plan, const TDoublePoint& P) const
{
  // Returns the first valve in part order within 3 units, which need not be the nearest. The plan
  // is compared as well, because knots on different storeys can share the same X and Y.
  for (const auto& p : Parts) {
    auto* v = dynamic_cast<TVane*>(p.get());
    const TPipeKnot* k = v ? v->GetKnot() : nullptr;
    if (k && v->Net == Plan && std::hypot(k->X - P.X, k->Y - P.Y) <= 3.0)
      return v;
  }
  return nullptr;
}

// A riser with nothing downstream makes the answer false, so a line ending in an outlet riser is
// not riser-only. A line number without segments gives true.
bool TPipe::IsRiserOnlyLine(int32_t Line) const
{
  for (const auto& s : Paths)
    if (s->LineNo == Line && (!s->IsRiser() || DownstreamOf(s.get()).empty()))
      return false;
  return true;
}

TDoublePoint TPipe::GetOutletStubEnd(const TPipePath* Path, const TDoublePoint& RunStart, const TDoublePoint& End) const
{
  // The stub is 3.5 long and square to the run. From (0,0) to (10,0) the candidates are (10,3.5)
  // and (10,-3.5). A run without plan length is treated as running along X, which avoids dividing
  // by zero.
  double dx = End.X - RunStart.X, dy = End.Y - RunStart.Y;
  const double len = std::hypot(dx, dy);
  if (len < 1e-9) {
    dx = 1;
    dy = 0;
  } else {
    dx /= len;
    dy /= len;
  }
  const TDoublePoint plus = OffsetPoint(End, -dy * 3.5, dx * 3.5);
  const TDoublePoint minus = OffsetPoint(End, dy * 3.5, -dx * 3.5);
  const TPipePart* valve = Path->EndFitting;
  const TNet* plan = valve && valve->Net ? valve->Net : Net;
  if (!plan)
    return plus;
  // The wall is looked up from the middle of the run rather than its end, so that the wall the
  // pipe follows is found and not one it runs up to.
  TDoublePoint mid = End;
  mid.X = (End.X + RunStart.X) / 2;
  mid.Y = (End.Y + RunStart.Y) / 2;
  const TNetPath* wall = plan->GetNearestPath(mid);
  if (!wall)
    return plus;
  TDoublePoint a = wall->StartPoint(), b = wall->EndPoint();
  const double wl = std::hypot(b.X - a.X, b.Y - a.Y);
  // Four units are cut from each end, so a stub crossing close to a wall's corner does not count
  // as blocked. A wall 20 long is tested from 4 to 16; one of 8 or less is tested whole, since the
  // cut ends would meet or pass each other.
  if (wl > 8) {
    const double ux = (b.X - a.X) / wl, uy = (b.Y - a.Y) / wl;
    a = OffsetPoint(a, ux * 4, uy * 4);
    b = OffsetPoint(b, -ux * 4, -uy * 4);
  }
  // Only the first side is tested. The other is taken as it is when the first meets the wall.
  return PlanSegmentsMeet(End, plus, a, b) ? minus : plus;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

namespace {

/// The meter turn test of a sheet: not rotary, the option on, and the meter's
/// place on the left of the line from its first knot to its output knot.
bool MeterTurns(const TPipe& Net, const TCounter& M)
{
  if (!Net.TurnMetersOnSheets || M.Rotary || M.Knots.empty() || !M.Knots.front() || !M.OutKnot())
    return false;
  const TPipeKnot* a = M.Knots.front();
  const TPipeKnot* b = M.OutKnot();
  // Cross product of the line and the meter's place: with a at (0,0), b at (10,0) and the meter at
  // (5,2) it is 20, so the meter turns. A meter exactly on the line gives 0 and does not.
  const double side = (b->X - a->X) * (M.Position.Y - a->Y) - (b->Y - a->Y) * (M.Position.X - a->X);
  return side > 0;
}

TRiserSizes RiserSizesOf(const TPipe& Net)
{
  // SheetRiserCircle is a diameter, hence the half. Off the sheets, any OutletSize other than 1 or
  // 2 takes the largest symbol.
  if (Net.SheetMode)
    return {3.0, 0.8, 0.6, Net.SheetRiserCircle / 2};
  switch (Net.OutletSize) {
  case 1:
    return {3.0, 1.2, 0.6, 1.2};
  case 2:
    return {4.5, 2.2, 1.3, 2.2};
  default:
    return {6.0, 3.2, 2.0, 3.2};
  }
}

void JoinRegion(std::optional<TRegion>& Into, const TRegion& R)
{
  if (Into)
    Into->CombineWith(R, rcOr);
  else
    Into = R;
}

/// An arrow head from Tail to Tip (plan units), filled in Colour.
void Head(TVRDrawEngine& E, TColor Colour, const TDoublePoint& Tail, const TDoublePoint& Tip, double L, double W)
{
  E.SetPen(1, psSolid, Colour);
  E.SetBrush(Colour, bsSolid);
  E.DrawSegmentRowHead(Tail, Tip, true, 0, L, W);
}

} // namespace

void TPipe::Draw(TVRDrawEngine& Engine, bool Greyed)
{
  // Returning here leaves the regions of the previous draw in place, because they are reset
  // further down.
  if (!CalcEnabled)
    return;
  const bool trace = Mode == 0;
  const TColor c = Greyed ? clSilver : trace ? kTraceColour : clBlack;
  Engine.SetPenMode(trace ? pmXor : pmCopy);
  // The turn marks are worked out afresh on each draw, as they depend on the floor and sheet on
  // view. Knots find their meter through MeterRef, which the meter shift functions set.
  for (auto& k : Knots)
    k->MeterTurn = false;
  if (SheetMode && DetailMode == 0)
    for (const auto& p : Parts)
      if (auto* m = dynamic_cast<const TCounter*>(p.get()); m && IsPartOnFloor(m, Net) && MeterTurns(*this, *m))
        for (auto& k : Knots)
          if (k->MeterRef == m)
            k->MeterTurn = true;

  // Mode 2 shows segments of every floor, while modes 1 and 2 both require the segment to be
  // included.
  auto shown = [&](const TPipePath* S) {
    return (DetailMode == 2 || IsPathOnFloor(S, Net)) && (DetailMode == 0 || S->Included);
  };
  // Cleared for all segments, also those not shown, so that no old region can be hit. A detail
  // draw clears only its own region and leaves the plan's regions usable.
  for (auto& s : Paths)
    if (DetailMode != 0) {
      s->DetailRegion.reset();
    } else {
      s->Regions = {};
      s->StubDrawn = false;
    }
  for (auto& s : Paths)
    if (!s->IsRiser() && shown(s.get()))
      DrawPath(Engine, s.get(), c);
  // Risers follow the plan segments so that their filled circles lie over the line ends.
  for (auto& s : Paths) {
    if (!s->IsRiser() || !shown(s.get()))
      continue;
    bool partsOnly = false;
    // Of risers stacked on one floor, only one without a further riser below it in the flow draws
    // its symbol; otherwise several would land on the same spot.
    if (DetailMode == 0 && SheetMode && !s->EndsAtCounter())
      for (TPipePath* d : DownstreamOf(s.get()))
        if (d->IsRiser() && IsPathOnFloor(d, Net))
          partsOnly = true;
    if (partsOnly)
      s->DrawPartsOnly(Engine, c, Mode);
    else
      DrawPath(Engine, s.get(), c);
  }
  // Segments without flow are drawn a second time in red, over the first drawing.
  if (!Greyed)
    for (auto& s : Paths)
      if (shown(s.get()) && s->GetFlow() == 0)
        DrawPath(Engine, s.get(), clRed);

  const bool addition = Project && Project->IsAdditionProject();
  auto knotShown = [&](const TPipeKnot* K) { return DetailMode == 2 || IsKnotOnFloor(K, Net); };
  if (addition && Project->StartsFromLiveLine() && !SheetMode)
    for (TPipeKnot* k : LiveLineStarts)
      if (knotShown(k)) {
        TRegionHandle h;
        Engine.DrawCircleRgn(k->Position(), Greyed ? clSilver : clRed, 2.0, 2, psSolid, clWhite, bsSolid, h, false);
        k->Region = Taken(h);
      }
  if (addition && !SheetMode)
    for (TPipeKnot* k : RiserStarts)
      if (knotShown(k)) {
        TRegionHandle h;
        Engine.DrawCircleRgn(k->Position(), clBlack, 4.0, 1, psSolid, clSilver, bsSolid, h, false);
        k->Region = Taken(h);
      }
  for (auto& k : Knots)
    if (k->Looped && knotShown(k.get())) {
      Engine.DrawMarker(3, clRed, k->X, k->Y, k->Z, 5, trace);
      Engine.DrawMarker(2, clRed, k->X, k->Y, k->Z, 5, trace);
    }
  if (ServiceBoxPart && (DetailMode == 2 || IsPartOnFloor(ServiceBoxPart, Net)))
    ServiceBoxPart->Draw(Engine, Greyed, true, Mode);
  for (const auto& p : Parts) {
    auto* label = dynamic_cast<THatLabel*>(p.get());
    if (!label || !IsPartOnFloor(label, Net) || (DetailMode != 0 && !label->ShowInIso))
      continue;
    if (ShowRiserOnlyLabels || !label->Path || !IsRiserOnlyLine(label->Path->LineNo))
      label->Draw(Engine, Greyed, true, Mode);
  }
}

// The parameter hides the member of the same name. It only chooses the detail mode, while Draw
// goes on reading the member to tell a trace from a normal draw. DetailMode must return to 0
// afterwards, or the next plan draw would be taken for a detail.
void TPipe::DrawInDetail(TVRDrawEngine& Engine, bool Mode)
{
  if (Mode)
    DetailMode = ProjectViewMode == 3 ? 1 : 2;
  Draw(Engine, false);
  DetailMode = 0;
}

void TPipe::DrawPath(TVRDrawEngine& Engine, TPipePath* Path, TColor Colour)
{
  const bool greyed = Colour == clSilver;
  const bool trace = Mode == 0;
  TPipeKnot* k1 = Path->GetStartKnot();
  TPipeKnot* k2 = Path->GetEndKnot();
  TDoublePoint a = k1->Position(), b = k2->Position();
  // A segment shorter than 0.02 in space is pulled onto one plan point but keeps its heights, so
  // on the plan it takes the riser branch below.
  if (SamePoint(a, b) || Dist3D(a, b) < 0.02) {
    b.X = a.X;
    b.Y = a.Y;
  }
  const int32_t rowStyle = ShowFlowArrows ? 1 : 0; // the head sits at the end by flow
  const int32_t width = trace ? 1 : 2;
  const int32_t style = trace ? psDash : psSolid;
  if (Path->EndDevice && dynamic_cast<TCounter*>(Path->EndDevice) && IsPartOnFloor(Path->EndDevice, Net))
    Path->EndDevice->Draw(Engine, greyed, true, Mode);

  // Decided before the sheet shifts are applied, so that different shifts at the two knots cannot
  // turn a riser into a line.
  const bool planVertical = SamePoint(a, b);
  if (!planVertical || DetailMode != 0) {
    if (SheetMode && DetailMode == 0) {
      a = OffsetPoint(a, k1->PlanShiftX, k1->PlanShiftY);
      b = OffsetPoint(b, k2->PlanShiftX, k2->PlanShiftY);
      if (k1->MeterTurn)
        a = OffsetPoint(a, k1->MeterShiftX, k1->MeterShiftY);
      if (k2->MeterTurn)
        b = OffsetPoint(b, k2->MeterShiftX, k2->MeterShiftY);
    }
    // Red wins over grey, and grey over the slope colour; a protected segment is red even in a
    // greyed network.
    TColor colour = Colour;
    if (Path->Protected || Colour == clRed)
      colour = clRed;
    else if (!greyed && std::fabs(k1->Z - k2->Z) >= 0.001)
      colour = kSlopedColour;
    const bool liveStart = Path->LineNo == 0 && Path->AdditionStart && Project && Project->StartsFromLiveLine();
    if (liveStart) {
      Engine.SetPen(2, psSolid, colour);
      Engine.DrawDashedLine(a, b);
    } else if (Path->Buried) {
      Engine.DrawLineWithEnds(a, b, colour, 2, 7, rowStyle, 3.5, 1.2, false);
    } else if (Path->UserLength > 0 && Dist2D(a, b) > 3.0) {
      // A length set by the user is shown as a gap of 3 units with a stroke at each side. From
      // (0,0) to (10,0) the line stops at 3.5 and resumes at 6.5, which is why the segment must be
      // longer than 3. The flow arrow goes on the second piece only.
      const double len = Dist2D(a, b);
      const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
      const TDoublePoint m = OffsetPoint(a, ux * len / 2, uy * len / 2);
      const TDoublePoint m1 = OffsetPoint(m, -ux * 1.5, -uy * 1.5), m2 = OffsetPoint(m, ux * 1.5, uy * 1.5);
      Engine.DrawLineWithEnds(a, m1, colour, width, style, 0, 3.5, 1.2, false);
      Engine.DrawLineWithEnds(m2, b, colour, width, style, rowStyle, 3.5, 1.2, false);
      for (const TDoublePoint& p : {m1, m2})
        Engine.DrawLineXY(colour, 1, p.X - uy * 1.5, p.Y + ux * 1.5, p.X + uy * 1.5, p.Y - ux * 1.5, psSolid);
    } else {
      Engine.DrawLineWithEnds(a, b, colour, width, style, rowStyle, 3.5, 1.2, false);
    }
    // The region runs from end to end, so the gap of a user length can be hit as well.
    const TRegion band = Engine.CreateSegmentRegion(a, b, width);
    if (DetailMode != 0) {
      Path->DetailRegion = band;
      Path->DetailStart = Engine.WorldToDevicePoint(a);
      Path->DetailEnd = Engine.WorldToDevicePoint(b);
    } else {
      Path->Regions[0] = band;
    }
  } else if (!(SheetMode && Path->TurnedMeterMark)) {
    if (SheetMode)
      a = OffsetPoint(a, k1->PlanShiftX, k1->PlanShiftY);
    const TRiserSizes z = RiserSizesOf(*this);
    const bool openOutlet = dynamic_cast<TVane*>(Path->EndFitting) && DownstreamOf(Path).empty() &&
                            !Path->EndDevice && IsKnotOnFloor(k2, Net);
    auto drawStub = [&](int32_t StubStyle) {
      const TDoublePoint to = GetOutletStubEnd(Path, Path->GetRunStart(), a);
      Engine.DrawLineWithEnds(a, to, Colour, width, StubStyle, rowStyle, 3.5, 1.2, false);
      Path->StubDrawn = true;
      Path->StubEnd = to;
      JoinRegion(Path->Regions[0], Engine.CreateSegmentRegion(a, to, width));
    };
    // On a sheet an open outlet gets its stub and circle but no tick; elsewhere it gets the full
    // riser symbol and a dotted stub.
    if (SheetMode && openOutlet) {
      drawStub(style);
      TRegionHandle h;
      Engine.DrawCircleRgn(a, Colour, z.R, 1, psSolid, kRiserFill, bsSolid, h, false);
      if (auto r = Taken(h))
        JoinRegion(Path->Regions[0], *r);
    } else {
      const bool rising = k2->Z > k1->Z;
      // This changes the stored position for good: 3 becomes 1 and 4 becomes 2, as only two places
      // exist when ticks point up or down.
      if (RiserTicksUpDown && Path->RiserSymbolPos >= 3)
        Path->RiserSymbolPos -= 2;
      double dx = 0, dy = 0;
      if (RiserTicksUpDown) {
        // Rising and falling are mirrored through the centre: with T1 of 3 and position 1, a
        // rising tick ends at (3,-3) from it and a falling one at (-3,3).
        const double sx = Path->RiserSymbolPos == 1 ? 1 : -1;
        dx = rising ? sx * z.T1 : -sx * z.T1;
        dy = rising ? -z.T1 : z.T1;
      } else {
        // The four positions are the four diagonals, starting at (1,-1); a value outside 1 to 4 is
        // brought to the nearest of them.
        static constexpr double kX[] = {1, -1, -1, 1}, kY[] = {-1, -1, 1, 1};
        const int32_t i = std::clamp<int32_t>(Path->RiserSymbolPos, 1, 4) - 1;
        dx = kX[i] * z.T1;
        dy = kY[i] * z.T1;
      }
      Engine.DrawLineXY(Colour, 1, a.X, a.Y, a.X + dx, a.Y + dy, psSolid);
      const double tick = std::hypot(dx, dy);
      const double ux = dx / tick, uy = dy / tick;
      const TDoublePoint at = OffsetPoint(a, ux * z.T2, uy * z.T2);
      const double headLength = 2 * z.T3;
      // Here direction shows in the head: outwards for rising, towards the centre for falling.
      // With T2 of 1.2 and T3 of 0.6, a falling head starts 2.4 from the centre and its tip is at
      // 1.2. Up and down ticks already show it by their side, so their head always points
      // outwards.
      if (rising || RiserTicksUpDown)
        Head(Engine, Colour, a, at, headLength, 0.6 * z.T3);
      else
        Head(Engine, Colour, OffsetPoint(at, ux * headLength, uy * headLength), at, headLength, 0.6 * z.T3);
      TRegionHandle h;
      Engine.DrawCircleRgn(a, Colour, z.R, 1, psSolid, kRiserFill, bsSolid, h, false);
      if (auto r = Taken(h))
        JoinRegion(Path->Regions[0], *r);
      if (openOutlet)
        drawStub(psDot);
    }
  }

  // Reduction mark near the start, valve-size mark near the end.
  const double len = Dist2D(a, b);
  if (len > 1e-9 && (!planVertical || DetailMode != 0)) {
    const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
    const TPipePath* feeding = Path->GetFeedingPath();
    // The mark is drawn only where the segment is the sole continuation of its feeding one, or
    // starts at the root; at a branch it is left out.
    const bool single = k1 == RootKnot || (feeding && DownstreamOf(feeding).size() == 1);
    if (Path->FittingCounts[0] > 0 && single && Path->GetLengthM() > 0.1) {
      const TDoublePoint p1 = OffsetPoint(a, ux * 1.0, uy * 1.0), p2 = OffsetPoint(a, ux * 2.8, uy * 2.8);
      auto head = [&] {
        if (Path->ReductionWidens)
          Head(Engine, Colour, p2, p1, 1.8, 0.6);
        else
          Head(Engine, Colour, p1, p2, 1.8, 0.6);
      };
      if (Path->FittingCounts[0] > 1 || !Path->BoxReduction)
        head();
      if (Path->BoxReduction)
        head();
    }
    // 1 points the head along the segment and 2 against it; other values draw no mark.
    if (Path->ValveReduction == 1 || Path->ValveReduction == 2) {
      const TDoublePoint p1 = OffsetPoint(b, -ux * 6.5, -uy * 6.5), p2 = OffsetPoint(b, -ux * 4.5, -uy * 4.5);
      if (Path->ValveReduction == 1)
        Head(Engine, Colour, p1, p2, 1.8, 0.6);
      else
        Head(Engine, Colour, p2, p1, 1.8, 0.6);
    }
  }
  if (Path->EndFitting && IsPartOnFloor(Path->EndFitting, Net))
    Path->EndFitting->Draw(Engine, greyed, true, Mode);
  if (Path->EndDevice && !dynamic_cast<TCounter*>(Path->EndDevice) && IsPartOnFloor(Path->EndDevice, Net))
    Path->EndDevice->Draw(Engine, greyed, true, Mode);
  if (DetailMode == 0 && Mode == 1)
    for (auto& caption : Path->Captions)
      caption->Draw(Engine, greyed);
}

void TPipe::DrawHandles(TVRDrawEngine& Engine, bool Grayed)
{
  TFigure::DrawHandles(Engine, Grayed);
  constexpr int32_t kSelectionHatch = 4;
  if (SelectionKind == pskPart && SelectionIndex >= 0 && SelectionIndex < int32_t(Parts.size())) {
    const TPipePart* p = Parts[size_t(SelectionIndex)].get();
    // The selection region is preferred, with the symbol's region as the fallback. A part with
    // neither gets no hatch.
    if (const auto& r = p->SelectRegion ? p->SelectRegion : p->SymbolRegion)
      Engine.FillRegion(*r, clRed, kSelectionHatch);
  } else if (SelectionKind == pskCaption && SelectionIndex >= 0 && SelectionIndex < int32_t(Captions.size())) {
    if (const auto& r = Captions[size_t(SelectionIndex)]->Region)
      Engine.FillRegion(*r, clRed, kSelectionHatch);
  } else if (TPipePath* s = GetSelectedPath(); s && IsPathOnFloor(s, Net)) {
    if (s->Regions[0])
      Engine.FillRegion(*s->Regions[0], clRed, kSelectionHatch);
    const QString text = FloatToStr(s->GetLengthM()) + QStringLiteral(" m");
    const TDoublePoint a = s->GetStartKnot()->Position(), b = s->GetEndKnot()->Position();
    // A riser has no length in plan to write along, so its label is given a short upright line
    // beside it.
    if (s->IsRiser()) {
      const double d = Engine.WorldLength(2.5);
      const TDoublePoint p1 = OffsetPoint(a, d, d);
      Engine.DrawSegmentLabel(p1, OffsetPoint(p1, 0, -d), text, QStringLiteral("Tahoma"), clRed, 6);
    } else {
      Engine.DrawSegmentLabel(a, b, text, QStringLiteral("Tahoma"), clRed, 6);
    }
  }
  const auto* drawing = Drawing;
  if (DetailMode == 0 && drawing && drawing->IsHandleBlinking() && ActiveKnot) {
    // Kept in step with TargetPoints, so region i belongs to target i. An arrow that yields no
    // region leaves its entry empty.
    TargetRegions.resize(TargetPoints.size());
    for (size_t i = 0; i < TargetPoints.size(); ++i) {
      const TDoublePoint& t = TargetPoints[i];
      const TColor colour = MoveMode ? clGreen : clRed;
      Engine.SetPen(1, psSolid, colour);
      Engine.SetBrush(colour, bsSolid);
      TRegionHandle h;
      Engine.DrawRowHeadRgn(true, h, ActiveKnot->X, ActiveKnot->Y, t.X, t.Y, 4.0, 1.5);
      TargetRegions[i] = Taken(h);
      Engine.DrawCross(t, clRed, 1, psSolid, 1.5, false);
    }
  }
}
