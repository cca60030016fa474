// Storey elevations, duplexes, landings and the storey and plan lookups of
// the project.

#include <algorithm>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRStrings.h"
#include "project/IPlan.h"
#include "project/OxContext.h"
#include "project/ProgramSettings.h"
#include "project/TOxProjeData.h"

namespace {
// Places the storeys of a project in height and derives what depends on their stacking: duplex
// units, print groups, shared landings, and the lookups from a height or a plan to a storey. The
// storey list runs from the lowest storey upwards, so most methods simply walk it by index and
// look at the entries next to it. UpdateKatElevations writes the centimetre levels that the band
// and height lookups read, so it has to run again after a height or the list changes.
// NormalizeLandingNumbers leaves its result in the global context, where the stairwell walk picks
// it up. A storey may have no plan, so the loops test for one before using it.
constexpr uint8_t RoomLanding = 12;
constexpr uint8_t RoomGarden = 35;
constexpr uint8_t RoomDublexEntry = 45;
constexpr uint8_t RoomOpenLanding = 49;

double Units(int32_t Cm) { return ProgramSettings::CmToUnits(Cm); }

/// The unit of Plan at P.
IPlanRegion* UnitAt(IPlan* Plan, const TDoublePoint& P)
{
  // The candidate list narrows the search to units; DublexEntryAt passes nullptr instead and gets
  // a room.
  const std::vector<IPlanRegion*> units = Plan->PlanUnits();
  return Plan->GetRegionAt(P, &units);
}

/// The room of Plan at P has the duplex entry kind.
bool DublexEntryAt(IPlan* Plan, const TDoublePoint& P)
{
  IPlanRegion* room = Plan->GetRegionAt(P, nullptr);
  return room && room->RoomKind() == RoomDublexEntry;
}
}  // namespace

// ---------------------------------------------------------------------------
// Elevations
// ---------------------------------------------------------------------------

void TOxProjeData::UpdateKatElevations()
{
  // The ground storey is the zero level, so without it in the list no elevation can be derived and
  // the old values stay.
  const auto ground = std::find(Kats.begin(), Kats.end(), ZeminKat);
  if (!ZeminKat || ground == Kats.end())
    return;
  const auto g = ground - Kats.begin();
  int32_t level = 0;
  // Walks down from the storey just under the ground storey; with the ground storey at index 0 the
  // body never runs. Each top is the bottom of the storey above, so level ends as the depth of the
  // lowest basement, negated.
  for (auto i = g; i-- > 0;) {
    TKatInfo* k = Kats[static_cast<size_t>(i)];
    k->TopCm = level;
    level -= k->Height;
    k->BottomCm = level;
  }
  int32_t total = 0;
  for (auto i = static_cast<size_t>(g); i < Kats.size(); ++i) {
    TKatInfo* k = Kats[i];
    // A mezzanine does not advance total, so the next storey starts at the same level as if it
    // were absent. With a ground storey of 300 and a mezzanine of 120, the mezzanine spans 180 to
    // 300 and the next storey starts at 300.
    if (k->Kind == kkAsma) {
      // The mezzanine lies inside the storey below it.
      k->TopCm = total;
      k->BottomCm = total - k->Height;
    } else {
      k->BottomCm = total;
      total += k->Height;
      k->TopCm = total;
    }
  }
  // level is negative below ground, hence the sign. One basement of 300, a ground storey of 300
  // and a normal storey of 280 give 300 + 580 = 880 centimetres.
  OxContext::Global().BuildingHeight = -level + total;
  for (TKatInfo* k : Kats) {
    if (!k->Plan)
      continue;
    // Storeys not shown in the project keep the unit text they already have.
    if (k->ShownInProject)
      k->UnitsText = k->Plan->GetUnitListText();
    k->Plan->SetElevations(Units(k->TopCm), Units(k->BottomCm));
    k->Plan->SetPlanName(Trim(k->KatName()));
  }
}

// ---------------------------------------------------------------------------
// Duplexes
// ---------------------------------------------------------------------------

bool TOxProjeData::UpdateDublex()
{
  // Rebuilds all duplexes from the duplex entry rooms and reports whether any storey's mark
  // changed. The old duplexes go first, because the IsDublexRegion tests below must see only those
  // found in this pass.
  ClearDublexes();
  if (Kats.empty() || !ZeminKat)
    return false;
  for (TKatInfo* k : Kats) {
    // The old marks are kept for the comparison at the end; a changed partner with an unchanged
    // mark does not count as a change.
    k->OldDublexMark = k->DublexMark;
    k->DublexMark = 0;
    k->DublexPartner = nullptr;
  }
  const size_t n = Kats.size();
  for (size_t i = 0; i < n; ++i) {
    TKatInfo* s = Kats[i];
    // The walk stops at both ends of the storey list.
    TKatInfo* above = i + 1 < n ? Kats[i + 1] : nullptr;
    TKatInfo* below = i > 0 ? Kats[i - 1] : nullptr;
    if (!s->Plan)
      continue;
    for (IPlanRegion* room : s->Plan->PlanRooms()) {
      if (room->RoomKind() != RoomDublexEntry)
        continue;
      // One point inside the entry room is tested on the neighbouring storeys too, so the entry
      // rooms of a duplex have to overlap in plan at that point.
      const TDoublePoint p = room->GetInsidePoint();
      IPlanRegion* r1 = UnitAt(s->Plan, p);
      // A unit already paired from the storey below is skipped here, so no pair is created twice.
      // A third storey is therefore joined from its own turn, through the look downwards further
      // on.
      if (!r1 || IsDublexRegion(r1))
        continue;
      if (above && above->Plan && DublexEntryAt(above->Plan, p)) {
        IPlanRegion* r2 = UnitAt(above->Plan, p);
        if (r2 && !IsDublexRegion(r2)) {
          auto d = std::make_unique<TDublex>(r1, r2);
          // The half below the ground storey depends on it, elsewhere the upper half.
          TKatInfo* marked = above == ZeminKat ? s : above;
          TKatInfo* partner = above == ZeminKat ? above : s;
          marked->DublexMark = 1;
          marked->DublexPartner = partner;
          d->Head = partner;
          Dublexes.push_back(std::move(d));
          continue;
        }
      }
      // Reached when no new pair with the storey above was made. If the unit below already belongs
      // to a duplex, this unit becomes its third region.
      if (below && below->Plan && DublexEntryAt(below->Plan, p)) {
        TDublex* d = DublexOfRegion(UnitAt(below->Plan, p));
        if (!d)
          continue;
        d->Region3 = r1;
        // With the ground storey on top of two basements, the ground storey becomes the head. Both
        // basements are then marked and point to it, including the lower one, which was the
        // partner until now.
        if (s == ZeminKat) {
          d->Head = s;
          below->DublexMark = 1;
          if (TKatInfo* other = below->DublexPartner) {
            other->DublexMark = 1;
            other->DublexPartner = s;
          }
          below->DublexPartner = s;
        } else {
          s->DublexMark = 1;
          s->DublexPartner = d->Head;
        }
      }
    }
  }
  // A basement pair is marked on its upper half by the loop above. This pass moves the mark to the
  // lower half, so that below ground the deeper storey depends on the one above it. It runs after
  // all pairs are known, since a later ground storey can still change the partners.
  for (size_t i = 0; i + 1 < n; ++i) {
    TKatInfo* k = Kats[i];
    TKatInfo* next = Kats[i + 1];
    if (k->Kind == kkBodrum && next->DublexMark && next->DublexPartner == k) {
      next->DublexMark = 0;
      next->DublexPartner = nullptr;
      k->DublexMark = 1;
      k->DublexPartner = next;
    }
  }
  const bool changed =
      std::any_of(Kats.begin(), Kats.end(), [](const TKatInfo* k) { return k->DublexMark != k->OldDublexMark; });
  int32_t counter = 1;
  // A marked storey does not use up a number: with the second of three normal storeys marked, the
  // numbers are 1, 2 and 2.
  for (TKatInfo* k : NormalKats) {
    k->Number = counter;
    if (!k->DublexMark)
      ++counter;
  }
  return changed;
}

TDublex* TOxProjeData::DublexOfRegion(const IPlanRegion* Region) const
{
  // Lets callers pass the result of UnitAt directly, which is null where no unit lies.
  if (!Region)
    return nullptr;
  for (const auto& d : Dublexes)
    if (d->HasRegion(Region))
      return d.get();
  return nullptr;
}

bool TOxProjeData::IsDublexRegion(const IPlanRegion* Region) const { return DublexOfRegion(Region) != nullptr; }

bool TOxProjeData::InSameDublex(const IPlanRegion* A, const IPlanRegion* B) const
{
  // A region counts as being in the same duplex as itself, even when it belongs to none.
  if (A && A == B)
    return true;
  return std::any_of(Dublexes.begin(), Dublexes.end(),
                     [A, B](const auto& d) { return d->HasRegion(A) && d->HasRegion(B); });
}

// ---------------------------------------------------------------------------
// Print groups and landings
// ---------------------------------------------------------------------------

void TOxProjeData::UpdatePrintGroups()
{
  // The base of a group is a storey that is not combined itself but is followed by one that is.
  // Combined flags 0, 1, 1, 0 give base flags 1, 0, 0, 0. CombinedValveUnitsText starts only from
  // such a base.
  for (size_t i = 0; i < Kats.size(); ++i) {
    const bool nextCombined = i + 1 < Kats.size() && Kats[i + 1]->CombinedInPrint;
    Kats[i]->PrintGroupBase = !Kats[i]->CombinedInPrint && nextCombined ? 1 : 0;
  }
}

void TOxProjeData::NormalizeLandingNumbers()
{
  // Two passes are needed, because one storey with several shared landings changes how all storeys
  // are numbered. Counts of 1, 2 and 1 give a largest value of 2 and renumber every plan; with at
  // most one per storey, every room simply gets number 1.
  int32_t largest = 0;
  bool multiple = false;
  for (TKatInfo* k : Kats) {
    if (!k->Plan)
      continue;
    const std::vector<IPlanRegion*> rooms = k->Plan->PlanRooms();
    const auto count = static_cast<int32_t>(
        std::count_if(rooms.begin(), rooms.end(), [](IPlanRegion* r) { return r->IsSharedLanding(); }));
    largest = std::max(largest, count);
    multiple = multiple || count > 1;
  }
  OxContext& context = OxContext::Global();
  context.MaxSharedLandings = largest;
  context.MultipleSharedLandings = multiple;
  for (TKatInfo* k : Kats) {
    if (!k->Plan)
      continue;
    if (multiple)
      k->Plan->RenumberLandings();
    else
      for (IPlanRegion* r : k->Plan->PlanRooms())
        r->SetLandingNumber(1);
  }
}

void TOxProjeData::SwapLandingNumbers(int32_t A, int32_t B, IPlan* Net)
{
  const int32_t from = KatIndexOfNet(Net);
  if (from < 0)
    return;
  // The swap starts at the storey of Net and runs to the top; storeys below keep their numbers. A
  // plan outside the storey list changes nothing.
  for (size_t i = static_cast<size_t>(from); i < Kats.size(); ++i) {
    if (!Kats[i]->Plan)
      continue;
    for (IPlanRegion* r : Kats[i]->Plan->PlanRooms()) {
      if (r->RoomKind() != RoomLanding && r->RoomKind() != RoomOpenLanding)
        continue;
      // The else keeps a landing just changed from A to B from being changed straight back.
      if (r->LandingNumber() == A)
        r->SetLandingNumber(B);
      else if (r->LandingNumber() == B)
        r->SetLandingNumber(A);
    }
  }
}

// Finds the landing on storey Index that continues the stairwell of Previous, or nullptr. Index
// must be within the list and Previous must not be null. The number is compared only when some
// storey has several shared landings. The first matching landing that overlaps Previous decides:
// if it has no stairs the search ends there, without trying others.
IPlanRegion* TOxProjeData::StairwellLandingOn(int32_t Index, IPlanRegion* Previous, int32_t Number) const
{
  IPlan* plan = Kats[static_cast<size_t>(Index)]->Plan;
  if (!plan)
    return nullptr;
  const TDoubleRect previous = Previous->GetBoundsRect();
  const bool byNumber = OxContext::Global().MultipleSharedLandings;
  for (IPlanRegion* r : plan->PlanRooms()) {
    if (r->RoomKind() != RoomLanding || (byNumber && r->LandingNumber() != Number))
      continue;
    TDoubleRect bounds = r->GetBoundsRect();
    ShrinkDoubleRect(bounds, -2.0);
    if (!DoubleRectsIntersect(bounds, previous))
      continue;
    return plan->LandingHasStairs(r) ? r : nullptr;
  }
  return nullptr;
}

// Adds up the units opening onto one stairwell over all storeys it reaches without a gap. With 2
// units on each landing of storeys 0, 1 and 3 and none on storey 2, starting from storey 1 gives
// 4, as storey 3 is cut off. A landing without stairs counts only its own units.
int32_t TOxProjeData::StairwellUnitCount(IPlanRegion* Landing) const
{
  if (!Landing)
    return 0;
  int32_t count = Landing->DoorUnitCount();
  IPlan* plan = Landing->OwnerPlan();
  const int32_t at = KatIndexOfNet(plan);
  if (!plan || at < 0 || !plan->LandingHasStairs(Landing))
    return count;
  const int32_t number = Landing->LandingNumber();
  IPlanRegion* previous = Landing;
  // Each landing found becomes the reference for the next storey, so the stairwell may shift
  // gradually from storey to storey.
  for (int32_t i = at - 1; i >= 0; --i) {
    previous = StairwellLandingOn(i, previous, number);
    if (!previous)
      break;
    count += previous->DoorUnitCount();
  }
  // The upward walk must start again from the given landing, as previous now holds the end of the
  // downward walk or null.
  previous = Landing;
  for (int32_t i = at + 1; i < static_cast<int32_t>(Kats.size()); ++i) {
    previous = StairwellLandingOn(i, previous, number);
    if (!previous)
      break;
    count += previous->DoorUnitCount();
  }
  return count;
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------

TKatInfo* TOxProjeData::KatAtElevation(double Z) const
{
  // The top belongs to the storey and the bottom does not, the reverse of NetAtElevation. On the
  // boundary between two storeys this returns the lower one, while NetAtElevation returns the plan
  // of the upper one.
  for (TKatInfo* k : Kats)
    if (k->BottomLevel() < Z && Z <= k->TopLevel())
      return k;
  return nullptr;
}

IPlan* TOxProjeData::NetAtElevation(bool LowestForBelow, double Z) const
{
  for (TKatInfo* k : Kats)
    if (k->BottomLevel() <= Z && Z < k->TopLevel())
      return k->Plan;
  // Applies only to heights under the lowest storey; a height above the building still gives
  // nullptr.
  if (LowestForBelow && !Kats.empty() && Z < Kats.front()->BottomLevel())
    return Kats.front()->Plan;
  return nullptr;
}

IPlan* TOxProjeData::NetById(int32_t Id) const
{
  // While an override is set it answers for every identifier, without looking at the storeys.
  if (IPlan* forced = OxContext::Global().NetByIdOverride)
    return forced;
  for (TKatInfo* k : Kats)
    if (k->Plan && k->Plan->PlanId() == Id)
      return k->Plan;
  return nullptr;
}

std::vector<IPlan*> TOxProjeData::ProjectPlans() const
{
  std::vector<IPlan*> plans;
  for (TKatInfo* k : Kats)
    if (k->Plan)
      plans.push_back(k->Plan);
  return plans;
}

bool TOxProjeData::IsPlanShown(const IPlan* Net) const
{
  for (TKatInfo* k : Kats)
    if (k->Plan == Net)
      return k->ShownInProject != 0;
  return false;
}

int32_t TOxProjeData::KatIndexOfNet(const IPlan* Net) const
{
  // Storeys without a plan hold a null plan, so a null argument would otherwise match the first of
  // them.
  if (!Net)
    return -1;
  for (size_t i = 0; i < Kats.size(); ++i)
    if (Kats[i]->Plan == Net)
      return static_cast<int32_t>(i);
  return -1;
}

TKatInfo* TOxProjeData::KatOfNet(IPlan* Net) const
{
  const int32_t i = KatIndexOfNet(Net);
  if (i >= 0)
    return Kats[static_cast<size_t>(i)];
  // A plan that is not in the storey list can still name its own storey.
  return Net ? Net->Kat() : nullptr;
}

int32_t TOxProjeData::ActiveKatIndex() const
{
  const auto it = std::find(Kats.begin(), Kats.end(), ActiveKat);
  return ActiveKat && it != Kats.end() ? static_cast<int32_t>(it - Kats.begin()) : -1;
}

bool TOxProjeData::GetKatBand(int32_t Index, double& Top, double& Bottom) const
{
  if (Index < 0 || Index >= static_cast<int32_t>(Kats.size()))
    return false;
  const TKatInfo* k = Kats[static_cast<size_t>(Index)];
  // The band of the ground storey ends where the mezzanine begins, e.g. at 180 instead of 300. Top
  // and Bottom are left untouched when the index is out of range.
  Top = Units(k == ZeminKat && AsmaKat ? AsmaKat->BottomCm : k->TopCm);
  Bottom = Units(k->BottomCm);
  return true;
}

double TOxProjeData::HeightAboveKatBottom(double Z) const
{
  for (const TKatInfo* k : Kats) {
    const double bottom = Units(k->BottomCm);
    // The storey below a mezzanine comes earlier in the list, so it wins for heights inside both.
    // A result of 0 means either the floor itself or a height outside all storeys.
    if (bottom <= Z && Z < Units(k->TopCm))
      return Z - bottom;
  }
  return 0;
}

double TOxProjeData::AbsoluteLevel(double H, double Z) const
{
  for (const TKatInfo* k : Kats) {
    const double bottom = Units(k->BottomCm);
    if (bottom <= Z && Z < Units(k->TopCm))
      return H + bottom;
  }
  // Outside all storeys H is dropped and the result is 0.
  return 0;
}

bool TOxProjeData::IsOutdoorPoint(const TDoublePoint& P) const
{
  for (const TKatInfo* k : Kats) {
    IPlan* plan = k->Plan;
    // Both limits are included, so a point on the boundary of two storeys is tested on both plans.
    // One enclosed room is enough to make it an indoor point; gardens and rooms with a balcony
    // wall still count as outdoors.
    if (!plan || P.Z < plan->BottomElevation() || P.Z > plan->TopElevation())
      continue;
    IPlanRegion* room = plan->GetRegionAt(P, nullptr);
    if (room && room->RoomKind() != RoomGarden && !room->HasBalconyWall())
      return false;
  }
  return true;
}
