// The installation rule checker's questions about the rooms and units a
// segment passes, the walls it crosses and the storeys it joins.

#include <algorithm>
#include <functional>

#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeRules.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "project/TKatInfo.h"

namespace {

/// The plans of the project the segment shows on, in storey order.
std::vector<TNet*> PlansOf(const TPipePath& P)
{
  // An incomplete segment yields an empty list, so the questions that loop over the plans answer
  // no for it.
  std::vector<TNet*> plans;
  const TPipe* pipe = P.Owner;
  if (!pipe || !pipe->Project || !P.Knot1 || !P.Knot2)
    return plans;
  for (IPlan* plan : pipe->Project->ProjectPlans())
    if (auto* net = dynamic_cast<TNet*>(plan); net && pipe->IsPathOnFloor(&P, plan))
      plans.push_back(net);
  return plans;
}

/// Some room (Units false) or unit of a plan the segment shows on passes
/// Test and is touched by the segment.
bool Touches(const TPipePath& P, bool Units, const std::function<bool(TNetRegion&)>& Test)
{
  // The default points only keep the reads valid: with a knot missing PlansOf is empty and they
  // are never used.
  const TDoublePoint a = P.Knot1 ? P.Knot1->Position() : TDoublePoint{};
  const TDoublePoint b = P.Knot2 ? P.Knot2->Position() : TDoublePoint{};
  // Test runs before the geometry, so TouchesSegment is asked only of regions of the wanted kind.
  for (TNet* net : PlansOf(P))
    for (const auto& r : Units ? net->Units : net->Rooms)
      if (Test(*r) && r->TouchesSegment(a, b))
        return true;
  return false;
}

bool IsPrivate(const IPlanRegion* Unit)
{
  // The cast turns a null unit and a region of another class into null alike, and both count as
  // not private.
  const auto* u = dynamic_cast<const TNetRegion*>(Unit);
  return u && (u->UnitKind == ukFlat || u->UnitKind == ukShop);
}

bool IsCommon(const IPlanRegion* Unit)
{
  // An undefined unit is not common here, although PassesCommonUnit does count it.
  const auto* u = dynamic_cast<const TNetRegion*>(Unit);
  return u && u->UnitKind == ukCommon;
}

/// The plan of the storey at the knot's elevation.
IPlan* PlanAt(const TPipePath& P, const TPipeKnot* K)
{
  const TPipe* pipe = P.Owner;
  return pipe && pipe->Project && K ? pipe->Project->NetAtElevation(false, K->Z) : nullptr;
}

/// The unit of the plan holding the knot.
IPlanRegion* UnitAt(IPlan* Plan, const TPipeKnot* K)
{
  if (!Plan || !K)
    return nullptr;
  // The list only has to live for the call; it restricts nothing else in the plan.
  const std::vector<IPlanRegion*> units = Plan->PlanUnits();
  return Plan->GetRegionAt(K->Position(), &units);
}

/// A and B are the same unit or duplex partners.
bool SameHome(const TPipePath& P, const IPlanRegion* A, const IPlanRegion* B)
{
  // A missing unit matches nothing, not even another missing one.
  if (!A || !B)
    return false;
  if (A == B)
    return true;
  const IPlanProject* project = P.Owner ? P.Owner->Project : nullptr;
  if (!project)
    return false;
  const std::vector<IPlanRegion*> pairing = project->DuplexPairingOf(A);
  return std::find(pairing.begin(), pairing.end(), B) != pairing.end();
}

/// The unit the feeding meter serves: the one its line enters, else the one it stands in.
IPlanRegion* MeterUnit(const TPipePath& P)
{
  // A feeding part that is not a TCounter has no served unit to ask for, so the unit it stands in
  // is used.
  if (auto* meter = dynamic_cast<TCounter*>(P.Counter))
    return meter->GetServedUnit();
  return P.Counter ? P.Counter->GetUnit() : nullptr;
}

/// A unit that is neither a common area nor the meter's home.
bool IsForeign(const TPipePath& P, const IPlanRegion* Unit, const IPlanRegion* Home)
{
  // A null Unit is never foreign. With a null Home, though, SameHome fails and each unit that is
  // not common counts as foreign.
  return Unit && !IsCommon(Unit) && !SameHome(P, Home, Unit);
}

} // namespace

// This is not the opposite of PassesCommonUnit: a segment that touches a flat and a stairwell
// answers yes to both.
bool PassesPrivateUnit(const TPipePath& Path)
{
  return Touches(Path, true, [](TNetRegion& u) { return u.UnitKind == ukFlat || u.UnitKind == ukShop; });
}

bool PassesCommonUnit(const TPipePath& Path)
{
  // Units whose kind was left undefined are treated as common area.
  return Touches(Path, true, [](TNetRegion& u) { return u.UnitKind == ukUndefined || u.UnitKind == ukCommon; });
}

bool PassesOpenLanding(const TPipePath& Path)
{
  return Touches(Path, false, [](TNetRegion& r) { return r.Kind == rkOpenLanding; });
}

bool PassesPrivateLanding(const TPipePath& Path)
{
  return Touches(Path, false, [](TNetRegion& r) { return r.LandingServesOneUnit(); });
}

bool PassesBoilerRoom(const TPipePath& Path)
{
  return Touches(Path, false, [](TNetRegion& r) { return r.Kind == rkBoilerRoom; });
}

bool PassesInsideRooms(const TPipePath& Path)
{
  // Only the garden is excluded, so balconies and terraces count as inside. A segment that touches
  // no room at all answers no.
  return Touches(Path, false, [](TNetRegion& r) { return r.Kind != rkGarden; });
}

bool PassesUnventilatedRoom(const TPipePath& Path)
{
  return Touches(Path, false, [](TNetRegion& r) {
    // Shared landings and these open room kinds are exempt, whatever ventilation they have.
    if (r.IsSharedLanding() || r.Kind == rkGarden || r.Kind == rkBalcony || r.Kind == rkTerrace)
      return false;
    int32_t count = 0;
    // A room passes only with an outside vent and a count below 2: a vent with count 1 gives
    // false, a vent with count 2 or no vent gives true.
    return !(r.HasOutsideVent(true, count, nullptr) && count < 2);
  });
}

bool CrossesUnitBoundaryWall(const TPipePath& Path)
{
  // Both knots must be set, since their positions are read before PlansOf tests them.
  const TDoublePoint a = Path.Knot1->Position(), b = Path.Knot2->Position();
  for (TNet* net : PlansOf(Path))
    for (const auto& w : net->Paths) {
      if (!w->UnitBoundary || !w->IntersectsSegment(a, b))
        continue;
      TNetRegion *u1 = nullptr, *u2 = nullptr;
      net->GetUnitsOfWall(w.get(), u1, u2);
      // Both sides have to be a flat or a shop, so a wall between a flat and a common area is no
      // violation.
      if (IsPrivate(u1) && IsPrivate(u2))
        return true;
    }
  return false;
}

// An exterior wall wins over other crossed walls, even if it comes later; otherwise the first in
// plan order is returned. Null means no wall is crossed. Both knots must be set.
TNetPath* GetCrossedWall(const TPipePath& Path)
{
  const TDoublePoint a = Path.Knot1->Position(), b = Path.Knot2->Position();
  TNetPath* first = nullptr;
  for (TNet* net : PlansOf(Path))
    for (const auto& w : net->Paths) {
      if (!w->IntersectsSegment(a, b))
        continue;
      if (w->Exterior)
        return w.get();
      if (!first)
        first = w.get();
    }
  return first;
}

IPlanRegion* GetEndUnit(const TPipePath& Path)
{
  const TPipeKnot* end = Path.GetEndKnot();
  IPlanRegion* unit = UnitAt(PlanAt(Path, end), end);
  // Ending in a common or undefined unit is reported as null, the same as ending in no unit.
  return IsPrivate(unit) ? unit : nullptr;
}

// Compares the storey plans at the two ends. Refine lets moves inside one home, and between the
// kkZemin and kkAsma storeys, pass as no change.
bool ChangesStorey(const TPipePath& Path, bool Refine, IPlanRegion** StartUnit, IPlanRegion** EndUnit)
{
  const TPipeKnot* start = Path.GetStartKnot();
  const TPipeKnot* end = Path.GetEndKnot();
  IPlan* p1 = PlanAt(Path, start);
  IPlan* p2 = PlanAt(Path, end);
  IPlanRegion* u1 = UnitAt(p1, start);
  IPlanRegion* u2 = UnitAt(p2, end);
  // The units are handed out before any return, so they are valid for the caller even when the
  // answer is no. Either pointer may be null.
  if (StartUnit)
    *StartUnit = u1;
  if (EndUnit)
    *EndUnit = u2;
  // Two missing plans are not the same storey; they fall through to the next test, which answers
  // yes.
  if (p1 && p1 == p2)
    return false;
  if (!Refine || !p1 || !p2)
    return true;
  // A duplex has its two halves on different plans, so a line between them stays at home.
  if (u1 && u2 && SameHome(Path, u1, u2))
    return false;
  const TKatInfo* k1 = p1->Kat();
  const TKatInfo* k2 = p2->Kat();
  if (k1 && k2 &&
      ((k1->Kind == kkZemin && k2->Kind == kkAsma) || (k1->Kind == kkAsma && k2->Kind == kkZemin)))
    return false;
  return true;
}

bool CrossesUnitCeiling(const TPipePath& Path)
{
  IPlanRegion *u1 = nullptr, *u2 = nullptr;
  // ChangesStorey has to come first, because it fills u1 and u2 for the tests after it.
  return ChangesStorey(Path, true, &u1, &u2) && u1 && u2 && !IsCommon(u1) && !IsCommon(u2);
}

// Looks for a foreign unit first at the ends of a storey change, then on either side of the
// crossed wall. A side without a unit is not foreign.
bool EntersForeignUnit(const TPipePath& Path)
{
  IPlanRegion* home = MeterUnit(Path);
  IPlanRegion *u1 = nullptr, *u2 = nullptr;
  if (ChangesStorey(Path, true, &u1, &u2) && (IsForeign(Path, u1, home) || IsForeign(Path, u2, home)))
    return true;
  TNetPath* wall = GetCrossedWall(Path);
  if (!wall || !wall->UnitBoundary || !wall->Plan)
    return false;
  TNetRegion *a = nullptr, *b = nullptr;
  wall->Plan->GetUnitsOfWall(wall, a, b);
  return IsForeign(Path, a, home) || IsForeign(Path, b, home);
}

bool IsWithinUnitReach(TPipePart& Part, IPlanRegion* Unit)
{
  auto* unit = dynamic_cast<TNetRegion*>(Unit);
  if (!unit)
    return false;
  // The unit the part stands in is compared first; the search over rooms is for a part just
  // outside the unit.
  if (Part.GetUnit() == Unit)
    return true;
  return std::any_of(unit->Rooms.begin(), unit->Rooms.end(),
                     [&](TNetRegion* Room) { return Room && Part.IsInOrNearRoom(Room); });
}

bool IsSingleRunToAppliance(const TPipePath& Path)
{
  std::vector<const TPipePath*> seen;
  const TPipePath* p = &Path;
  // Follows single continuations; seen stops a loop in the network. A walk stopped by a loop or a
  // branch still has something downstream, so the answer is no.
  while (p->Downstream.size() == 1 && std::find(seen.begin(), seen.end(), p) == seen.end()) {
    seen.push_back(p);
    p = p->Downstream.front();
  }
  return p->Downstream.empty() && p->EndDevice && p->EndDevice->IsAppliance();
}
