// Selection queries (one per property-editor panel), content queries over
// the segments and parts, the device rows and the small commands beside them.
// Class tests go through the part class tree with dynamic_cast.

#include <QStringList>
#include <algorithm>
#include <unordered_set>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/DeviceRows.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"

namespace {

// A null part gives nullptr, so the selection getters can pass GetSelectedPart() straight in. The
// cast also accepts subclasses of T, which is why getters that must leave a subclass out test for
// it separately.
template <class T>
T* As(TPipePart* P)
{
  return dynamic_cast<T*>(P);
}

// A null valve gives false, so a meter without a feeding valve counts as neither kind. Unit kind 3
// is left to IsBoilerRoomValve, which does not look at the valve's Kind.
bool IsSingleUnitValve(const TVane* V)
{
  return V && V->Kind == 1 &&
         (V->UnitKindValue == 0 || V->UnitKindValue == 1 || V->UnitKindValue == 2 || V->UnitKindValue == 4);
}

bool IsBoilerRoomValve(const TVane* V) { return V && V->UnitKindValue == 3; }

/// The consumption valve that feeds the meter (the one on its own segment
/// before the network has been numbered).
const TVane* FeedingVane(const TCounter& M)
{
  // ConsumptionValve() is called through a const_cast so that the content queries can work on
  // const meters. A result that is no TVane becomes nullptr.
  return dynamic_cast<const TVane*>(const_cast<TCounter&>(M).ConsumptionValve());
}

/// A shop valve, or a boiler-room valve numbered "888" or "8888".
bool ServesByArea(const TKazan& K)
{
  // A boiler without a segment, or whose segment has no consumption valve, gives false here and so
  // falls to GetSelectedKazanByUnits.
  const TVane* v = K.Path ? dynamic_cast<const TVane*>(K.Path->ConsumptionVane) : nullptr;
  if (!v)
    return false;
  const bool shop = v->Kind == 1 && (v->UnitKindValue == 1 || v->UnitKindValue == 2 || v->UnitKindValue == 6);
  // Blanks around the number do not matter, so " 888 " matches, while "88" or "888A" does not. The
  // number counts only for a boiler-room valve; shop valves qualify by unit kind alone.
  const QString n = v->UnitNumber.trimmed();
  return shop || (IsBoilerRoomValve(v) && (n == QLatin1String("888") || n == QLatin1String("8888")));
}

} // namespace

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

TPipePart* TPipe::GetSelectedPart() const
{
  // SelectionIndex is a position in Parts only while SelectionKind is pskPart. The range check
  // catches an index left over from a longer list: with 5 parts, index 5 gives nullptr.
  if (SelectionKind != pskPart || SelectionIndex < 0 || SelectionIndex >= static_cast<int32_t>(Parts.size()))
    return nullptr;
  return Parts[SelectionIndex].get();
}

TVane* TPipe::GetSelectedVane() const
{
  // A selected segment decides alone: the valve on its end knot is returned, or nullptr when that
  // knot has none. The selected part is looked at only when no segment is selected.
  if (const TPipePath* s = GetSelectedPath())
    return As<TVane>(FindVaneAtKnot(s->GetEndKnot()));
  return As<TVane>(GetSelectedPart());
}

namespace {
// Passes the valve through only when its Kind matches, so of the five getters below at most one
// returns a given valve.
TVane* OfKind(TVane* V, uint8_t Kind) { return V && V->Kind == Kind ? V : nullptr; }
} // namespace

TVane* TPipe::GetSelectedMainVane() const { return OfKind(GetSelectedVane(), 0); }
TVane* TPipe::GetSelectedConsumptionVane() const { return OfKind(GetSelectedVane(), 1); }
TVane* TPipe::GetSelectedSideBuildingVane() const { return OfKind(GetSelectedVane(), 4); }
TVane* TPipe::GetSelectedDomesticVane() const { return OfKind(GetSelectedVane(), 5); }
TVane* TPipe::GetSelectedSolenoidVane() const { return OfKind(GetSelectedVane(), 6); }
TRegulatorX* TPipe::GetSelectedRegulatorX() const { return As<TRegulatorX>(GetSelectedPart()); }
TSBox* TPipe::GetSelectedSBox() const { return As<TSBox>(GetSelectedPart()); }
TCounter* TPipe::GetSelectedCounter() const { return As<TCounter>(GetSelectedPart()); }
TToprak* TPipe::GetSelectedToprak() const { return As<TToprak>(GetSelectedPart()); }
TCihaz* TPipe::GetSelectedCihaz() const { return As<TCihaz>(GetSelectedPart()); }

TGnCihaz* TPipe::GetSelectedGnCihaz() const
{
  TPipePart* p = GetSelectedPart();
  // The two tests are joined before the conditional applies, so a part of either class gives
  // nullptr even where it is also a TGnCihaz. Those parts have getters of their own.
  return As<TKazan>(p) || As<TEndustriyelCihaz>(p) ? nullptr : As<TGnCihaz>(p);
}

TKombi* TPipe::GetSelectedKombi() const
{
  TPipePart* p = GetSelectedPart();
  // A TSofben is turned away first, since the cast to TKombi would accept it if it derives from
  // that class; GetSelectedSofben returns it instead.
  return As<TSofben>(p) ? nullptr : As<TKombi>(p);
}

TSofben* TPipe::GetSelectedSofben() const { return As<TSofben>(GetSelectedPart()); }
TSoba* TPipe::GetSelectedSoba() const { return As<TSoba>(GetSelectedPart()); }

TOcak* TPipe::GetSelectedOcak() const
{
  TPipePart* p = GetSelectedPart();
  return As<TGnCihaz>(p) ? nullptr : As<TOcak>(p);
}

TCookOcak* TPipe::GetSelectedCookOcak() const { return As<TCookOcak>(GetSelectedPart()); }
THeatOcak* TPipe::GetSelectedHeatOcak() const { return As<THeatOcak>(GetSelectedPart()); }
TRadiantOcak* TPipe::GetSelectedRadiantOcak() const { return As<TRadiantOcak>(GetSelectedPart()); }
TKuzine* TPipe::GetSelectedKuzine() const { return As<TKuzine>(GetSelectedPart()); }
TEndustriyelCihaz* TPipe::GetSelectedEndustriyelCihaz() const { return As<TEndustriyelCihaz>(GetSelectedPart()); }

TCihaz* TPipe::GetSelectedHermeticCihaz() const
{
  TPipePart* p = GetSelectedPart();
  auto* c = As<TCihaz>(p);
  // FlueType 1 counts only on a TKombi or TSoba. Any other appliance gives nullptr whatever its
  // FlueType.
  return c && (As<TKombi>(p) || As<TSoba>(p)) && c->FlueType == 1 ? c : nullptr;
}

TCihaz* TPipe::GetSelectedKombiOcakSoba() const
{
  TPipePart* p = GetSelectedPart();
  return As<TKombi>(p) || As<TOcak>(p) || As<TSoba>(p) ? As<TCihaz>(p) : nullptr;
}

TKazan* TPipe::GetSelectedAnyKazan() const { return As<TKazan>(GetSelectedPart()); }

TKazan* TPipe::GetSelectedKazan() const
{
  TKazan* k = GetSelectedAnyKazan();
  // The boiler itself is answered only while none of its sub-items (flue, cascade, vents, energy)
  // carries the selection flag. The part stays selected when a sub-item is picked, so without
  // these tests the boiler would be returned along with the sub-item.
  if (!k || As<TKombiKazan>(k) || k->FlueSelected || k->CascadeSelected || k->LowerVentSelected ||
      k->UpperVentSelected || k->EnergySelected)
    return nullptr;
  return k;
}

TKombiKazan* TPipe::GetSelectedKombiKazan() const
{
  auto* k = As<TKombiKazan>(GetSelectedPart());
  // Only the two vent flags hide the device here; with its flue, cascade or energy item flagged it
  // is still returned, unlike in GetSelectedKazan.
  return k && !k->LowerVentSelected && !k->UpperVentSelected ? k : nullptr;
}

TKazan* TPipe::GetSelectedKazanWithBurner() const
{
  TKazan* k = GetSelectedAnyKazan();
  // Works from GetSelectedAnyKazan, so a TKombiKazan with a fan burner qualifies too, and a
  // flagged energy item does not hide the boiler.
  return k && k->FanBurner && !k->FlueSelected && !k->CascadeSelected && !k->LowerVentSelected &&
                 !k->UpperVentSelected
             ? k
             : nullptr;
}

// Together with GetSelectedKazanByArea this splits the result of GetSelectedKazan: whenever that
// returns a boiler, exactly one of the two returns it.
TKazan* TPipe::GetSelectedKazanByUnits() const
{
  TKazan* k = GetSelectedKazan();
  return k && !ServesByArea(*k) ? k : nullptr;
}

TKazan* TPipe::GetSelectedKazanByArea() const
{
  TKazan* k = GetSelectedKazan();
  return k && ServesByArea(*k) ? k : nullptr;
}

// The flag alone is not enough, the flue must exist as well. The pointer is borrowed from the
// appliance and must not be kept beyond the life of its flue.
TBaca* TPipe::GetSelectedBaca() const
{
  TCihaz* c = GetSelectedCihaz();
  return c && c->Flue && c->FlueSelected ? c->Flue.get() : nullptr;
}

TKaskat* TPipe::GetSelectedKaskat() const
{
  TCihaz* c = GetSelectedCihaz();
  return c && c->Cascade && c->CascadeSelected ? c->Cascade.get() : nullptr;
}

TBaca* TPipe::GetSelectedKazanFlue() const
{
  TKazan* k = GetSelectedAnyKazan();
  // Hermetic flues are left out here, though GetSelectedBaca still returns them.
  return k && k->Flue && k->FlueSelected && !k->Flue->Hermetic ? k->Flue.get() : nullptr;
}

THava* TPipe::GetSelectedHava() const
{
  TKazan* k = GetSelectedAnyKazan();
  if (!k)
    return nullptr;
  // The lower vent wins if both flags are set. A flag whose vent does not exist is passed over, so
  // the upper vent still gets its turn.
  if (k->LowerVent && k->LowerVentSelected)
    return k->LowerVent.get();
  if (k->UpperVent && k->UpperVentSelected)
    return k->UpperVent.get();
  return nullptr;
}

THava* TPipe::GetSelectedFanHava() const
{
  THava* h = GetSelectedHava();
  return h && h->Forced ? h : nullptr;
}

TEnergy* TPipe::GetSelectedEnergy() const
{
  TKazan* k = GetSelectedAnyKazan();
  return k && k->Energy && k->EnergySelected ? k->Energy.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------

bool TPipe::NeedsFlueSheet() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    const auto* k = dynamic_cast<const TKazan*>(p.get());
    // A boiler is exempt when its flue is hermetic, or when it is condensing and also uses the
    // maker's flue. A condensing boiler with another non-hermetic flue still needs the sheet.
    return k && k->Flue && !k->Flue->Hermetic && !(k->IsCondensing && k->MakersFlue);
  });
}

bool TPipe::HasKazanVentilation() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    const auto* k = dynamic_cast<const TKazan*>(p.get());
    return k && (k->LowerVent || k->UpperVent);
  });
}

bool TPipe::HasSingleUnitCounter() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    const auto* m = dynamic_cast<const TCounter*>(p.get());
    return m && IsSingleUnitValve(FeedingVane(*m));
  });
}

bool TPipe::HasBoilerRoomCounter() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    const auto* m = dynamic_cast<const TCounter*>(p.get());
    return m && IsBoilerRoomValve(FeedingVane(*m));
  });
}

bool TPipe::HasCopperCounter() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    const auto* m = dynamic_cast<const TCounter*>(p.get());
    return m && m->CopperInUnit;
  });
}

int32_t TPipe::GetKazanUnitCount() const
{
  // The first boiler in part order that is no TKombiKazan decides, even if its count is 0; further
  // boilers are not added up.
  for (const auto& p : Parts)
    if (const auto* k = dynamic_cast<const TKazan*>(p.get()); k && !dynamic_cast<const TKombiKazan*>(k))
      return k->GetUnitCount();
  return 0;
}

TCihaz* TPipe::FindApplianceAtKnot(const TPipeKnot* Knot) const
{
  for (const auto& p : Parts)
    if (auto* c = dynamic_cast<TCihaz*>(p.get()); c && c->GetKnot() == Knot)
      return c;
  return nullptr;
}

// Appends without clearing, so a caller that wants only this knot's segments must pass an empty
// list.
void TPipe::CollectPathsStartingAt(const TPipeKnot* Knot, std::vector<TPipePath*>& List) const
{
  for (const auto& p : Paths)
    if (p->GetStartKnot() == Knot)
      List.push_back(p.get());
}

int32_t TPipe::GetCounterCount() const
{
  return static_cast<int32_t>(std::count_if(Parts.begin(), Parts.end(), [](const auto& p) {
    return dynamic_cast<const TCounter*>(p.get()) != nullptr;
  }));
}

bool TPipe::HasMainVaneOrRegulator() const
{
  return std::any_of(Parts.begin(), Parts.end(), [](const auto& p) {
    return p->VaneKind() == 0 || dynamic_cast<const TRegulator*>(p.get()) != nullptr;
  });
}

TPipePath* TPipe::GetLongestPathOfLine(int32_t Line) const { return GetLongestPathOfLineOnFloor(Line, nullptr); }

// A null Plan switches the storey filter off, which is how GetLongestPathOfLine uses it. The
// result is nullptr when no segment of the line passes.
TPipePath* TPipe::GetLongestPathOfLineOnFloor(int32_t Line, const IPlan* Plan) const
{
  TPipePath* best = nullptr;
  double longest = 0;
  for (TPipePath* s : LineSegments(Line)) {
    if (Plan && !IsPathOnFloor(s, Plan))
      continue;
    const double l = s->GetLength();
    // The first candidate is taken even at length 0, so a line with only zero-length segments
    // still has a result. Ties keep the earlier one: of lengths 3, 5 and 5 the second segment is
    // returned.
    if (!best || l > longest) {
      best = s;
      longest = l;
    }
  }
  return best;
}

int32_t TPipe::GetSupplyPressure() const
{
  // Only an addition project starting from the live line reads the pressure from the model: the
  // first start knot that has a segment decides, and knots without one are skipped. Everything
  // else gets 21.
  if (Project && Project->IsAdditionProject() && Project->StartsFromLiveLine())
    for (TPipeKnot* k : LiveLineStarts)
      if (TPipePath* p = FindPathStartingAt(k))
        return p->Pressure;
  return 21;
}

bool TPipePath::BranchHasBuildingEntry()
{
  // Without an owning network the segments below cannot be collected, so only the segment's own
  // mark answers.
  if (!Owner)
    return BuildingEntry;
  const auto below = Owner->SubtreeOf(this);
  return std::any_of(below.begin(), below.end(), [](const TPipePath* s) { return s->BuildingEntry; });
}

void TPipe::GetServiceLinePoints(std::vector<TDoublePoint>& Points) const
{
  if (!RootKnot)
    return;
  // The points are appended to whatever the list holds. If no segment starts at the root, its
  // position is the only point added.
  Points.push_back(RootKnot->Position());
  TPipePath* s = FindPathStartingAt(RootKnot);
  // Each segment is followed once: a loop ends the line.
  std::vector<const TPipePath*> seen;
  while (s && std::find(seen.begin(), seen.end(), s) == seen.end()) {
    seen.push_back(s);
    Points.push_back(s->GetEndKnot()->Position());
    // The end point is already stored at this stage, so the line includes the building entry or
    // meter at which it stops.
    if (s->BuildingEntry || s->EndsAtCounter() || s->Downstream.empty())
      break;
    // The first continuation is the default, and the first branch leading to a building entry
    // replaces it. If A continues into B and C and only C leads to an entry, the points are the
    // root, the end of A and the end of C.
    TPipePath* next = s->Downstream.front();
    for (TPipePath* d : s->Downstream)
      if (d->BranchHasBuildingEntry()) {
        next = d;
        break;
      }
    s = next;
  }
}

TDoublePointArr TPipe::GetServiceLineRoute()
{
  TDoublePointArr points;
  GetServiceLinePoints(points);
  return points;
}

// ---------------------------------------------------------------------------
// Small commands
// ---------------------------------------------------------------------------

void TPipe::SetPathDiameter(TPipePath* Path, int32_t Index)
{
  // Valid indexes are 0 to 8. Anything else returns before the line is changed, so no
  // recalculation is run for it.
  if (!Path || Index < 0 || Index >= 9)
    return;
  Path->SetLineDiameterIndex(Index);
  Recalculate(false, false);
}

void TPipe::ResetDrawRatios()
{
  for (auto& p : Paths)
    p->DrawRatio = 100;
  Recalculate(true, true);
}

void TPipe::MoveServiceBoxToSelection()
{
  TPipePath* s = GetSelectedPath();
  // The box can only move to a bare end: a segment that carries a device or has continuations is
  // refused.
  if (!ServiceBoxPart || !s || s->EndDevice || !s->Downstream.empty())
    return;
  TPipeKnot* k = s->GetEndKnot();
  // The Fixed mark travels with the root. The old knot is released before RootKnot is overwritten,
  // since afterwards it could no longer be reached from here and would stay fixed.
  if (RootKnot)
    RootKnot->Fixed = false;
  RootKnot = k;
  k->Fixed = true;
  // RootKnot and the box's own knot must name the same knot before the recalculation runs.
  ServiceBoxPart->StartKnot = k;
  Recalculate(true, true);
}

void TPipe::SelectNextPath()
{
  // At a branch the first continuation is taken; at the end of a run the selection stays where it
  // is.
  TPipePath* s = GetSelectedPath();
  if (s && !s->Downstream.empty())
    SelectPath(s->Downstream.front());
}

void TPipe::SelectPreviousPath()
{
  TPipePath* s = GetSelectedPath();
  if (!s)
    return;
  // A segment behind a meter starts at the meter's output knot, where normally no segment ends.
  // The search then goes on from the meter's inlet knot, so stepping back crosses the meter.
  TPipePath* prev = FindPathEndingAt(s->GetStartKnot());
  if (!prev)
    if (TPipePart* m = FindCounterByOutKnot(s->GetStartKnot()))
      prev = FindPathEndingAt(m->GetKnot());
  if (prev && prev != s)
    SelectPath(prev);
}

void TPipe::ReplaceWallOfParts(const TNetPath* OldWall, TNetPath* NewWall)
{
  // Parts hold plain wall pointers, so this has to run while a wall is being exchanged, or they
  // would keep pointing at the old one. A null OldWall matches the parts that have no wall.
  for (auto& p : Parts)
    if (p->Wall == OldWall)
      p->Wall = NewWall;
}

// ---------------------------------------------------------------------------
// Device rows
// ---------------------------------------------------------------------------

QString TPipe::DeviceRowOf(const TPipePart& Part)
{
  // A row is a number, a name and a third field, divided by "|"; only regulators fill the third,
  // with their brand. Parts that get no row return an empty string, which AddDeviceRows skips.
  if (const auto* r = dynamic_cast<const TRegulator*>(&Part))
    return QStringLiteral("1|Regülatör|") + r->Brand;
  if (const auto* r = dynamic_cast<const TRegulatorX*>(&Part))
    return QStringLiteral("1|Regülatör|") + r->Brand;
  if (const auto* v = dynamic_cast<const TVane*>(&Part); v && v->Kind == 6)
    return v->SolenoidPurpose == 2 ? QStringLiteral("4|Mekanik Deprem Vanası|") : QStringLiteral("5|Selenoid Vana|");
  if (dynamic_cast<const TFiltre*>(&Part))
    return QStringLiteral("9|Filtre|");
  return {};
}

void TPipePath::AddDeviceRows(QStringList& List)
{
  // Depth first with its own stack; continuations in another consumption
  // state are left out with everything below them.
  std::vector<TPipePath*> stack{this};
  // Keeps a loop from running forever and lists a segment reached by two branches only once.
  std::unordered_set<const TPipePath*> seen;
  while (!stack.empty()) {
    TPipePath* s = stack.back();
    stack.pop_back();
    if (!seen.insert(s).second)
      continue;
    for (TPipePart* p : {s->EndFitting, s->EndDevice})
      if (p)
        if (const QString row = TPipe::DeviceRowOf(*p); !row.isEmpty())
          List.append(row);
    // Pushed in reverse so that the first continuation is popped first: for A, B, C the stack
    // receives C, B, A and A is handled next. As each step demands an equal state, all visited
    // segments share that of the starting one.
    for (auto it = s->Downstream.rbegin(); it != s->Downstream.rend(); ++it)
      if ((*it)->InConsumptionSubtree == s->InConsumptionSubtree)
        stack.push_back(*it);
  }
}

void TPipe::AddDeviceRows(QStringList& List)
{
  if (TPipePath* top = RootKnot ? FindPathStartingAt(RootKnot) : nullptr)
    top->AddDeviceRows(List);
  // Passing no unit limits the wall devices to those in common areas; the devices of a meter's
  // unit come from AddCounterDeviceRows.
  if (Project)
    for (IPlan* p : Project->ProjectPlans())
      if (auto* plan = dynamic_cast<TNet*>(p))
        AddWallDeviceRows(*plan, List, nullptr);
}

void AddWallDeviceRows(TNet& Plan, QStringList& List, const IPlanRegion* Unit)
{
  for (const auto& wall : Plan.Paths) {
    if (!wall->DevicePresent)
      continue;
    QString row;
    switch (wall->DeviceKind) {
    case wdGasAlarm:
      row = QStringLiteral("6|Gaz Alarm Cihazı|");
      break;
    case wdCoAlarm:
      row = QStringLiteral("7|CO Alarm Cihazı|");
      break;
    case wdEarthquakeSensor:
      row = QStringLiteral("8|Deprem Cihazı|");
      break;
    default:
      // This continues the wall loop, not the switch, so other device kinds never reach the row
      // code below with an empty row.
      continue;
    }
    // The unit is found through the room the device faces. A device without a room, or in a room
    // that belongs to no unit of this plan, gets no row.
    const TNetRegion* found = nullptr;
    for (const auto& u : Plan.Units)
      if (wall->DeviceRoom && std::find(u->Rooms.begin(), u->Rooms.end(), wall->DeviceRoom) != u->Rooms.end()) {
        found = u.get();
        break;
      }
    if (!found)
      continue;
    // With a Unit given only its own devices count; with nullptr only those of common areas.
    if (Unit ? found == Unit : found->UnitKind == ukCommon)
      List.append(row);
  }
}

void AddCounterDeviceRows(TPipe& Net, TCounter& Meter, QStringList& List)
{
  std::vector<TPipePath*> below;
  // The output knot is the start, so the fitting and device of the segment before the meter are
  // not listed.
  Net.CollectPathsStartingAt(Meter.OutputKnot, below);
  for (TPipePath* s : below)
    s->AddDeviceRows(List);
  // Without a unit the rows gathered from the segments remain and only the wall devices are left
  // out.
  IPlanRegion* unit = Meter.GetUnit();
  if (!unit)
    return;
  // A duplex unit brings its partners along, and each region is looked up in its own plan because
  // the storeys have separate walls. An empty pairing falls back to the meter's unit alone.
  std::vector<IPlanRegion*> group = Net.Project ? Net.Project->DuplexPairingOf(unit) : std::vector<IPlanRegion*>{};
  if (group.empty())
    group.push_back(unit);
  for (IPlanRegion* r : group) {
    auto* region = dynamic_cast<TNetRegion*>(r);
    if (region && region->RegionClass == rcUnit)
      if (auto* plan = dynamic_cast<TNet*>(region->OwnerPlan()))
        AddWallDeviceRows(*plan, List, region);
  }
}
