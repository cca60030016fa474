// Load accumulation and design flow of the network.
//
// Every segment learns the units, extra flows and appliances it carries from
// downstream. The sums are built bottom-up once per pass over an explicit
// stack (no recursion per segment); appliances and unit valves are kept as
// counts and flow sums (TApplianceTally, TUnitValveTally), never as lists
// copied up the tree. See docs/recalculation.md.

#include <algorithm>
#include <array>
#include <cassert>
#include <bit>
#include <cstddef>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRTypes.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/network/TPipeRounding.h"
#include "model/plan/IPlanProject.h"
#include "project/HesapTables.h"
#include "project/IPlan.h"

namespace {

TVane* AsVane(TPipePart* P) { return ClassCast<TVane>(P); }

int32_t Column(const TPipe* Net) { return Net && Net->Project ? Net->Project->ConsumptionColumn() : 3; }

double UnitFlowOf(const TPipe* Net) { return Net && Net->Project ? Net->Project->UnitDesignFlow() : 3.5; }

bool IsUnitValveKind(int32_t Kind) { return Kind == 1 || Kind == 4 || Kind == 5; }

/// A consumption valve whose unit kind is a shop.
bool IsShopValve(const TVane* V)
{
  return V && V->Kind == 1 && (V->UnitKindValue == 1 || V->UnitKindValue == 2 || V->UnitKindValue == 6);
}

bool IsNonDomesticLoad(const TVane* V, const TPipePath* Path)
{
  return V && (V->UnitKindValue == 2 || V->UnitKindValue == 3 || (Path && Path->FeedsBoiler));
}

bool IsArithmeticLoad(const TVane* V, const TPipePath* Path)
{
  return IsNonDomesticLoad(V, Path) || (V && V->ArithmeticLoad);
}

double GasFlowOf(TPipePart* P)
{
  auto* a = ClassCast<IAppliance>(P);
  return a ? a->GetGasFlow() : 0.0;
}

/// The segments one short walk has met: searched in place while they are
/// few (no allocation), hashed once they are more.
class TSeenFew {
public:
  /// True when X was not met before.
  bool Insert(const TPipePath* X)
  {
    if (!fMany.empty())
      return fMany.insert(X).second;
    const auto end = fFew.begin() + static_cast<std::ptrdiff_t>(fCount);
    if (std::find(fFew.begin(), end, X) != end)
      return false;
    if (fCount < fFew.size()) {
      fFew[fCount++] = X;
      return true;
    }
    fMany.insert(fFew.begin(), fFew.end());
    return fMany.insert(X).second;
  }

private:
  std::array<const TPipePath*, 32> fFew{};
  size_t fCount = 0;
  std::unordered_set<const TPipePath*> fMany;
};

/// A stack whose first entries live in place (no allocation for a short walk).
class TShortStack {
public:
  bool Empty() const { return fCount == 0 && fMore.empty(); }
  void Push(const TPipePath* X)
  {
    if (fCount < fIn.size() && fMore.empty())
      fIn[fCount++] = X;
    else
      fMore.push_back(X);
  }
  const TPipePath* Pop()
  {
    if (!fMore.empty()) {
      const TPipePath* x = fMore.back();
      fMore.pop_back();
      return x;
    }
    return fIn[--fCount];
  }

private:
  std::array<const TPipePath*, 32> fIn{};
  size_t fCount = 0;
  std::vector<const TPipePath*> fMore;
};

/// A walk's working list whose buffer is kept between the walks of a
/// thread (a walk begun while another holds it makes its own): the load
/// pass starts one small walk per flat.
template <class T>
class TKeptList {
public:
  TKeptList() : fList(std::move(Kept())) { fList.clear(); }
  ~TKeptList() { Kept() = std::move(fList); }
  TKeptList(const TKeptList&) = delete;
  TKeptList& operator=(const TKeptList&) = delete;
  std::vector<T>& List() { return fList; }

private:
  static std::vector<T>& Kept()
  {
    thread_local std::vector<T> kept;
    return kept;
  }
  std::vector<T> fList;
};

} // namespace

// ---------------------------------------------------------------------------
// Tallies
// ---------------------------------------------------------------------------

void TApplianceTally::Add(const TApplianceTally& O)
{
  CombiCount += O.CombiCount;
  CombiTypeCount += O.CombiTypeCount;
  StoveCount += O.StoveCount;
  CookerCount += O.CookerCount;
  WaterHeaterCount += O.WaterHeaterCount;
  PlainWaterHeaterCount += O.PlainWaterHeaterCount;
  GeneralCount += O.GeneralCount;
  CombiFlow += O.CombiFlow;
  StoveFlow += O.StoveFlow;
  WaterHeaterFlow += O.WaterHeaterFlow;
  GeneralFlow += O.GeneralFlow;
  if (O.OneCombi)
    OneCombi = O.OneCombi;
  if (O.OneWaterHeater)
    OneWaterHeater = O.OneWaterHeater;
}

void TUnitValveTally::Add(const TUnitValveTally& O)
{
  ValveCount += O.ValveCount;
  FlatCount += O.FlatCount;
  ShopCount += O.ShopCount;
  CommercialShopCount += O.CommercialShopCount;
  BoilerRoomCount += O.BoilerRoomCount;
  if (O.SeveralPlans || (O.Plan && Plan && O.Plan != Plan))
    SeveralPlans = true;
  if (!Plan)
    Plan = O.Plan;
}

namespace {
/// ApplianceKind of A by its casts.
uint8_t ApplianceKindByCasts(TPipePart* A)
{
  if (ClassCast<TSofben>(A))
    return 1;
  if (ClassCast<TKombiKazan>(A))
    return 2;
  if (ClassCast<TGnCihaz>(A))
    return 3;
  if (ClassCast<TKombi>(A))
    return 4;
  if (ClassCast<TSoba>(A))
    return 5;
  if (ClassCast<TOcak>(A))
    return 6;
  return 0;
}

/// What the load pass asks of an end device's class: whether it is a
/// meter (ClassCast<TCounter>), a boiler (ClassCast<TKazan>), an appliance
/// (IsAppliance), and the appliance's class as the load pass tells them, in
/// its order: 1 water heater, 2 combi boiler, 3 general appliance, 4 combi,
/// 5 stove, 6 cooker, 0 none of these.
struct TDeviceClass {
  bool Meter = false;
  bool Boiler = false;
  bool Appliance = false;
  uint8_t Kind = 0;
};

/// TDeviceClass of D. The answers follow D's class alone: they are asked
/// once for each of the first few classes a thread meets.
TDeviceClass DeviceClass(TPipePart* D)
{
  struct TKnown {
    const std::type_info* Class;
    TDeviceClass Roles;
  };
  struct TTable {
    std::array<TKnown, 16> Known{};
    size_t Count = 0;
  };
  thread_local TTable table;
  const std::type_info* c = &typeid(*D);
  for (size_t i = 0; i < table.Count; ++i)
    if (table.Known[i].Class == c)
      return table.Known[i].Roles;
  TDeviceClass roles;
  roles.Meter = ClassCast<TCounter>(D) != nullptr;
  roles.Boiler = ClassCast<TKazan>(D) != nullptr;
  roles.Appliance = D->IsAppliance();
  roles.Kind = ApplianceKindByCasts(D);
  if (table.Count < table.Known.size())
    table.Known[table.Count++] = {c, roles};
  return roles;
}

uint8_t ApplianceKind(TPipePart* A) { return DeviceClass(A).Kind; }

/// The tally of one appliance of Kind (ApplianceKind) with gas flow Q
/// (GasFlowOf); a water heater only heating water when WaterHeaterOnly.
TApplianceTally TallyOf(TPipePart* A, uint8_t Kind, double Q, bool WaterHeaterOnly)
{
  TApplianceTally t;
  t.ApplianceCount = 1;
  switch (Kind) {
  case 1:
    ++t.WaterHeaterCount;
    if (WaterHeaterOnly)
      ++t.CombiTypeCount;
    else
      ++t.PlainWaterHeaterCount;
    t.WaterHeaterFlow += Q;
    t.OneWaterHeater = A;
    break;
  case 2:
    ++t.CombiTypeCount;
    ++t.GeneralCount;
    t.GeneralFlow += Q;
    break;
  case 3:
    ++t.GeneralCount;
    t.GeneralFlow += Q;
    break;
  case 4:
    ++t.CombiCount;
    ++t.CombiTypeCount;
    t.CombiFlow += Q;
    t.OneCombi = A;
    break;
  case 5:
    ++t.StoveCount;
    t.StoveFlow += Q;
    break;
  case 6: ++t.CookerCount; break;
  default: break;
  }
  return t;
}

/// Whether A of Kind (ApplianceKind) is a water heater only heating water.
bool HeatsWaterOnly(TPipePart* A, uint8_t Kind) { return Kind == 1 && ClassCast<TSofben>(A)->WaterHeaterOnly; }

TApplianceTally TallyOf(TPipePart* A)
{
  const uint8_t kind = ApplianceKind(A);
  return TallyOf(A, kind, GasFlowOf(A), HeatsWaterOnly(A, kind));
}

/// Drops the single-appliance links that no longer hold exactly one.
void SettleSingles(TApplianceTally& T)
{
  if (T.CombiCount != 1)
    T.OneCombi = nullptr;
  if (T.WaterHeaterCount != 1)
    T.OneWaterHeater = nullptr;
}

/// A segment's appliance tally made from its continuations' (those that
/// count appliances), added in Downstream order: EachBelow(Visit) visits
/// them in that order.
template <class F>
TApplianceTally TallyFromBelow(F&& EachBelow)
{
  TApplianceTally t;
  EachBelow([&t](const TPipePath* D) {
    if (D->Appliances.ApplianceCount > 0)
      t.Add(D->Appliances);
  });
  SettleSingles(t);
  t.ApplianceCount = t.MainCount();
  return t;
}

void TallyFromBelow(TPipePath& S)
{
  S.Appliances = TallyFromBelow([&S](auto&& Visit) {
    for (const TPipePath* d : S.Downstream)
      Visit(d);
  });
}
} // namespace

// ---------------------------------------------------------------------------
// Own load and accumulation
// ---------------------------------------------------------------------------

namespace {
/// GetOwnLoad of S with V its end fitting as a valve, S's extra flow, side
/// units and side extra flow in Extra, SideUnits and SideExtra; UnitFlow is
/// UnitFlowOf(S.Owner).
int32_t OwnLoad(const TPipePath& S, TVane* v, double UnitFlow, bool& MainVane, double& Extra, int32_t& SideUnits,
                double& SideExtra)
{
  MainVane = false;
  Extra = 0;
  if (!v)
    return 0;
  if (v->UnitCount < 1)
    v->UnitCount = 1;
  switch (v->Kind) {
  case 1: {
    const double q = v->Load;
    const int32_t n = v->UnitCount;
    const double u = UnitFlow;
    if ((IsShopValve(v) && q < u) || IsArithmeticLoad(v, &S)) {
      Extra = n * q;
      return 0;
    }
    if (q > u)
      Extra = (q - u) * n;
    return n;
  }
  case 4:
    SideUnits = v->SideUnitCount;
    Extra = SideExtra = v->ExtraFlow;
    return v->SideUnitCount;
  case 5:
    Extra = v->ExtraFlow;
    return v->DomesticFlats + v->DomesticShops;
  case 0:
    Extra = v->ExtraFlow;
    MainVane = true;
    return v->ExtraShops;
  default: return 0;
  }
}

int32_t OwnLoad(TPipePath& S, TVane* v, bool& MainVane)
{
  return OwnLoad(S, v, UnitFlowOf(S.Owner), MainVane, S.ExtraFlow, S.SideUnits, S.SideExtraFlow);
}

// A segment's load once its continuations have theirs: its own units and
// what each continuation carries, added in Downstream order. A segment that
// carries units keeps no appliance tally.
void SumLoadFromBelow(TPipePath& S, int32_t Own)
{
  int32_t units = Own;
  for (TPipePath* d : S.Downstream) {
    if (d->LoadUnits > 0)
      units += d->LoadUnits;
    S.ExtraFlow += d->ExtraFlow;
    S.SideUnits += d->SideUnits;
    S.SideExtraFlow += d->SideExtraFlow;
  }
  S.LoadUnits = units;
  if (units > 0)
    S.ClearAppliances();
}
} // namespace

int32_t TPipePath::GetOwnLoad(bool& MainVane) { return OwnLoad(*this, AsVane(EndFitting), MainVane); }

int32_t TPipePath::AccumulateLoad()
{
  if (LoadUnits == -1) {
    // First every segment still open learns its own load (a unit valve
    // ends the count: nothing below it is added); then the sums are made
    // from the bottom up.
    struct TOpen {
      TPipePath* S;
      int32_t Own;
    };
    TKeptList<TOpen> kept;
    std::vector<TOpen>& open = kept.List();
    auto descend = [&open](TPipePath* S) {
      if (S->LoadUnits != -1)
        return false;
      S->LoadUnits = 0;
      S->ExtraFlow = S->SideUnits = 0;
      S->SideExtraFlow = 0;
      bool main = false;
      const int32_t own = S->GetOwnLoad(main);
      if (own > 0 && !main) {
        S->LoadUnits = own;
        return false;
      }
      S->LoadUnits = -1;
      open.push_back({S, own});
      return true;
    };
    if (Owner)
      Owner->WalkSubtree(this, descend);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      SumLoadFromBelow(*it->S, it->Own);
  }
  if (LoadUnits > 0)
    ClearAppliances();
  return LoadUnits;
}

void TPipePath::ClearAppliances() { Appliances = TApplianceTally{}; }

int32_t TPipePath::CollectAppliances()
{
  if (Appliances.ApplianceCount >= 0)
    return Appliances.ApplianceCount;
  // A segment carrying units or ending at an appliance needs no walk.
  if (LoadUnits != 0) {
    ClearAppliances();
    return -1;
  }
  if (GetEndCihaz()) {
    Appliances = TallyOf(EndDevice);
    return Appliances.ApplianceCount;
  }
  TKeptList<TPipePath*> kept;
  std::vector<TPipePath*>& open = kept.List();
  auto descend = [&open](TPipePath* S) {
    if (S->Appliances.ApplianceCount >= 0)
      return false;
    if (S->LoadUnits != 0) {
      S->ClearAppliances();
      return false;
    }
    if (S->GetEndCihaz()) {
      S->Appliances = TallyOf(S->EndDevice);
      return false;
    }
    open.push_back(S);
    return true;
  };
  if (Owner)
    Owner->WalkSubtree(this, descend);
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    TallyFromBelow(**it);
  return LoadUnits != 0 ? -1 : Appliances.ApplianceCount;
}

// ---------------------------------------------------------------------------
// Flows
// ---------------------------------------------------------------------------

double TPipePath::SumConsumptionBelow() const
{
  double sum = 0;
  // What lies below one valve is a few segments: the walk's stack and its
  // visited set stay in place until they grow.
  TShortStack stack;
  TSeenFew seen;
  stack.Push(this);
  while (!stack.Empty()) {
    const TPipePath* x = stack.Pop();
    if (!seen.Insert(x))
      continue;
    if (const TVane* v = ClassCast<const TVane>(x->EndFitting); v && v->Kind == 1) {
      sum += v->Load;
      continue;
    }
    for (const TPipePath* d : x->Downstream)
      stack.Push(d);
  }
  return sum;
}

namespace {
/// GetApplianceFlow of S; InPass: the calculation pass set S's consumption
/// valve from its part index, so the valve is listed when there is one.
double ApplianceFlow(TPipePath& S, bool InPass)
{
  // In the pass, S's consumption valve and meter were set by the pass from
  // a valve and a meter (or none), and the link to the meter below by the
  // downstream marks from a meter (or none): no class is asked again.
  bool arithmetic = false;
  if (S.ConsumptionVane && S.Owner && (InPass || S.Owner->IndexOfPart(S.ConsumptionVane) >= 0)) {
    TVane* v = InPass ? static_cast<TVane*>(S.ConsumptionVane) : AsVane(S.ConsumptionVane);
    arithmetic = IsNonDomesticLoad(v, v ? v->Path : nullptr);
  }
  auto meter = [InPass](TPipePart* P) { return InPass ? static_cast<TCounter*>(P) : ClassCast<TCounter>(P); };
  if (auto* m = meter(S.Counter); m && m->UnitArithmetic)
    arithmetic = true;
  if (auto* m = meter(S.CounterBelowLink); m && m->UnitArithmetic)
    arithmetic = true;
  TApplianceTally& a = S.Appliances;
  a.ApplianceCount = a.MainCount();
  const int32_t c = a.CookerCount;
  const int32_t n = a.ApplianceCount;
  if (arithmetic)
    return 1.6 * c + a.CombiFlow + a.StoveFlow + a.WaterHeaterFlow + a.GeneralFlow;
  // A tally keeps only a combi as its one combi and a water heater as its
  // one water heater (TallyOf): appliances, whose class has the part as its
  // first plain base, so the shift is static_cast's.
  if (c >= 1 && a.CombiCount == 1) {
    auto* combi = static_cast<TCihaz*>(a.OneCombi);
    double q = combi && combi->Power == 20000 ? 3.5 : ((combi ? combi->GetGasFlow() : 0.0) + 1.6) * 0.831;
    q += 0.9 * (c - 1);
    return q + a.StoveFlow + a.WaterHeaterFlow + a.GeneralFlow;
  }
  if (c >= 1 && a.WaterHeaterCount == 1) {
    auto* heater = static_cast<TCihaz*>(a.OneWaterHeater);
    double q = heater && heater->Power == 16335 ? 3.4 : ((heater ? heater->GetGasFlow() : 0.0) + 1.6) * 0.701;
    q += 0.9 * (c - 1);
    return q + a.CombiFlow + a.StoveFlow + a.GeneralFlow;
  }
  const double q = (c == 1 && n == 1) ? 1.6 : 0.9 * c;
  return q + a.CombiFlow + a.StoveFlow + a.WaterHeaterFlow + a.GeneralFlow;
}

/// GetInUnitFlow of S with SumBelow(D) the consumptions of the nearest
/// consumption valves at or below D (InPass as for ApplianceFlow).
template <class F>
double InUnitFlow(TPipePath& S, bool InPass, F&& SumBelow)
{
  S.ClearAppliances();
  if (S.Downstream.empty())
    return 0;
  double s = 0;
  for (const TPipePath* d : S.Downstream)
    s += SumBelow(d);
  if (s != 0)
    return s;
  TApplianceTally t;
  for (TPipePath* d : S.Downstream)
    if (d->Appliances.ApplianceCount != 0 && d->Appliances.ApplianceCount != -1)
      t.Add(d->Appliances);
  SettleSingles(t);
  t.ApplianceCount = t.MainCount();
  S.Appliances = t;
  return RoundEvenTo(ApplianceFlow(S, InPass), 100.0);
}
} // namespace

double TPipePath::GetInUnitFlow()
{
  return InUnitFlow(*this, false, [](const TPipePath* D) { return D->SumConsumptionBelow(); });
}

double TPipePath::GetApplianceFlow() { return ApplianceFlow(*this, false); }

void SettleApplianceCount(TPipePath& S)
{
  // The one write of ApplianceFlow, which GetFlow asks only of a meter-fed
  // segment.
  if (S.FedByCounter)
    S.Appliances.ApplianceCount = S.Appliances.MainCount();
}

double FlowAt(TPipePath& S, bool InPass)
{
  const double base = S.FedByCounter ? ApplianceFlow(S, InPass) : SimultaneousFlow(S.LoadUnits, Column(S.Owner));
  return RoundEvenTo(std::max(base, 0.0) + S.ExtraFlow, 100.0);
}

double TPipePath::GetFlow() { return FlowAt(*this, false); }

double TPipePath::GetFlowWithoutSideBuildings()
{
  if (FedByCounter)
    return GetFlow();
  const double base = SimultaneousFlow(LoadUnits - SideUnits, Column(Owner));
  return RoundEvenTo(std::max(base, 0.0) + ExtraFlow - SideExtraFlow, 100.0);
}

double TPipePath::GetMinLeafFlow()
{
  double least = -1;
  auto consider = [&least](TPipePath* S) {
    if (S->Downstream.empty()) {
      const double f = S->GetFlow();
      if (least < 0 || f < least)
        least = f;
    }
    return true;
  };
  if (Owner)
    Owner->WalkSubtree(this, consider);
  else
    consider(this);
  return least < 0 ? GetFlow() : least;
}

int32_t TPipePath::GetApplianceClass() const
{
  const TApplianceTally& a = Appliances;
  const int32_t n = a.CookerCount + a.StoveCount + a.CombiCount + a.WaterHeaterCount + a.GeneralCount;
  if (n > 1)
    return 1;
  if (n != 1)
    return 0;
  if (a.CombiCount)
    return 2;
  if (a.WaterHeaterCount)
    return 3;
  if (a.StoveCount)
    return 4;
  if (a.CookerCount)
    return 5;
  return 6;
}

bool TPipePath::HasCombiOrStoveAmongSeveral() const
{
  return (Appliances.CombiCount + Appliances.StoveCount) > 0 && Appliances.MainCount() > 1;
}

// ---------------------------------------------------------------------------
// Spreading loads down unbranched runs, unit valves
// ---------------------------------------------------------------------------

void TPipePath::PropagateLoad()
{
  TSeenFew seen;
  seen.Insert(this);
  for (TPipePath* s = this; s->Downstream.size() <= 1;) {
    TPipePath* d = s->GetNextPath();
    if (!d || !seen.Insert(d) || d->FedByCounter || d->GetConsumptionVane())
      return;
    d->LoadUnits = s->LoadUnits;
    d->ExtraFlow = s->ExtraFlow;
    s = d;
  }
}

void TPipePath::CopyLoadDown()
{
  for (TPipePath* d : Downstream) {
    if (d == this || d->LineNo != LineNo || d->FedByCounter)
      continue;
    d->ExtraFlow = ExtraFlow;
    d->Appliances = Appliances;
    d->Appliances.ApplianceCount = d->Appliances.MainCount();
    d->PropagateLoad();
  }
}

namespace {
/// The tally of the unit valve V (a valve of a unit kind) at the end of a
/// segment of Net alone.
TUnitValveTally UnitValveTallyOf(const TPipe* Net, const TVane* V)
{
  TUnitValveTally t;
  ++t.ValveCount;
  switch (V->UnitKindValue) {
  case 0:
  case 4: ++t.FlatCount; break;
  case 1: ++t.ShopCount; break;
  case 2: ++t.CommercialShopCount; break;
  case 3: ++t.BoilerRoomCount; break;
  case 5: t.FlatCount += V->UnitCount; break;
  case 6: t.ShopCount += V->UnitCount; break;
  default: break;
  }
  if (Net && V->GetKnot()) {
    IPlan* plan = Net->Project ? Net->Project->NetAtElevation(false, V->GetKnot()->Z) : nullptr;
    if (plan && plan->BottomElevation() >= 0)
      t.Plan = plan;
  }
  return t;
}

/// The unit valves at and below S, V its end fitting as a valve and its
/// continuations' tallies made. Without a unit valve of its own a segment
/// takes the tally of its one continuation as it stands (added to an empty
/// tally it comes out the same), and a segment without continuations an
/// empty one.
inline void TallyUnitValves(TPipePath* S, TVane* V)
{
  const bool valve = V && IsUnitValveKind(V->Kind);
  const std::vector<TPipePath*>& below = S->Downstream;
  if (!valve && below.size() <= 1) {
    if (below.empty() || below.front() == S)
      S->UnitValves = TUnitValveTally{};
    else
      S->UnitValves = below.front()->UnitValves;
    return;
  }
  TUnitValveTally t = valve ? UnitValveTallyOf(S->Owner, V) : TUnitValveTally{};
  for (TPipePath* d : below)
    if (d != S)
      t.Add(d->UnitValves);
  S->UnitValves = t;
}
} // namespace

void TPipePath::CollectUnitValves()
{
  auto tally = [](TPipePath* s) { TallyUnitValves(s, AsVane(s->EndFitting)); };
  if (Owner)
    Owner->WalkSubtreeUp(this, tally);
  else
    tally(this);
}

// ---------------------------------------------------------------------------
// Downstream marks
// ---------------------------------------------------------------------------

void TPipe::MarkDownstream(TPipePath* R, bool WithRisers)
{
  // EachBelow(Visit) visits s's continuations other than s itself, in
  // Downstream order, and returns how many s has (s itself counted).
  auto mark = [this, WithRisers](TPipePath* s, const TLookups::TLoadEnds& Ends, auto&& EachBelow) {
    TCounter* meter = Ends.Meter;
    bool boiler = Ends.Boiler;
    bool counter = meter != nullptr;
    TPipePart* link = meter;
    bool arithmetic = meter && meter->UnitArithmetic;
    bool unitValve = false;
    bool sideOnly = Ends.Vane && Ends.Vane->Kind == 4;
    bool sideAll = true;
    bool boilerRoom = Ends.Vane && Ends.Vane->Kind == 1 && Ends.Vane->UnitKindValue == 3;
    bool riser = WithRisers && IsRiser(s);
    bool childUnit = false, childAppliance = false;
    const size_t below = EachBelow([&](const TPipePath* d) {
      boiler = boiler || d->FeedsBoiler;
      if (!meter && d->CounterBelow) {
        counter = true;
        link = d->CounterBelowLink;
      }
      arithmetic = arithmetic || d->ArithmeticCounterBelow;
      childUnit = childUnit || d->LeadsToUnitValve;
      sideAll = sideAll && d->SideBuildingOnly;
      boilerRoom = boilerRoom || d->BoilerRoomBelow;
      riser = riser || (WithRisers && d->RiserBelow);
      childAppliance = childAppliance || d->LeadsToAppliance;
    });
    sideAll = sideAll && below != 0;
    s->FeedsBoiler = boiler;
    s->CounterBelow = counter;
    s->CounterBelowLink = link;
    s->ArithmeticCounterBelow = arithmetic;
    if (Ends.ConsumptionPart)
      unitValve = true;
    else
      unitValve = childUnit && below <= 1 && !IsRiser(s);
    s->LeadsToUnitValve = unitValve;
    s->SideBuildingOnly = sideOnly || sideAll;
    s->BoilerRoomBelow = boilerRoom;
    if (WithRisers)
      s->RiserBelow = riser;
    s->LeadsToAppliance = Ends.Appliance || (childAppliance && below <= 1 && !meter);
  };
  const TLookups& l = Lookups();
  if (const int32_t at = l.TreePosition(R); at >= 0 && l.EndsFilled) {
    // A position with nothing at its end that the marks read (its end
    // valve, consumption valve or device) reads no ends: those are unset.
    static const TLookups::TLoadEnds none{};
    constexpr uint8_t marksRead = TLookups::EndVane | TLookups::EndConsumption | TLookups::EndDevice;
    const bool roles = l.ListMapped(*this);
    // A position's continuations are the next position and each one after
    // the end of the one before (its Downstream, read without the segment).
    // The line of the marks a position's segment takes is asked for kAhead
    // positions before it is written (the continuations' were written just
    // before).
    constexpr size_t kAhead = 16;
    const auto first = static_cast<size_t>(at);
    for (size_t i = static_cast<size_t>(l.TreeEnd[first]); i-- > first;) {
      if (i >= first + kAhead) {
        const TPipePath* a = l.TreeOrder[i - kAhead];
        FetchAheadToWrite(&a->FeedsBoiler);
        if (WithRisers)
          FetchAheadToWrite(&a->RiserBelow);
      }
      mark(l.TreeOrder[i], !roles || (l.TreeEndRoles[i] & marksRead) != 0 ? l.TreeEnds[i] : none, [&l, i](auto&& Visit) {
        size_t count = 0;
        for (const int32_t c : l.ChildrenAt(i)) {
          Visit(l.TreeOrder[static_cast<size_t>(c)]);
          ++count;
        }
        return count;
      });
    }
    return;
  }
  WalkSubtreeUp(R, [&mark, &l](TPipePath* s) {
    mark(s, l.EndsOf(*s), [s](auto&& Visit) {
      for (const TPipePath* d : s->Downstream)
        if (d != s)
          Visit(d);
      return s->Downstream.size();
    });
  });
}

// ---------------------------------------------------------------------------
// The load pass
// ---------------------------------------------------------------------------

void TPipe::TLookups::BuildTreeOrder(TPipe& Net)
{
  TreeBuilt = EndsFilled = StartsRead = false;
  PassOrderRoot = nullptr;
  const size_t n = Net.Paths.size();
  if (n == 0 || n > 0x10000000u) {
    TreeOrder.clear();
    return;
  }
  // A subtree ends where the subtree of its last continuation ends: the
  // furthest end among its continuations, each found before its feeder.
  auto ends = [this, n] {
    StartsRead = true;
    TreeEnd.resize(n);
    for (size_t i = 0; i < n; ++i)
      TreeEnd[i] = static_cast<int32_t>(i + 1);
    for (size_t i = n; i-- > 0;)
      if (const int32_t up = TreeUp[i]; up >= 0)
        TreeEnd[static_cast<size_t>(up)] = std::max(TreeEnd[static_cast<size_t>(up)], TreeEnd[i]);
    TreeBuilt = true;
  };
  // Where the numbering's walks reached the segments in tree order, their
  // order, stamps and notes are the order's: no segment is read (debug
  // builds make the order below too and compare them).
  const bool walked = TakeWalkOrder(Net);
#ifdef NDEBUG
  if (walked) {
    ends();
    return;
  }
#else
  const std::vector<TPipePath*> walkedOrder = walked ? TreeOrder : std::vector<TPipePath*>();
  const std::vector<int32_t> walkedList = walked ? TreeList : std::vector<int32_t>();
  const std::vector<int32_t> walkedUp = walked ? TreeUp : std::vector<int32_t>();
  const std::vector<TEndsKey> walkedKeys = walked ? TreeKeys : std::vector<TEndsKey>();
  const std::vector<TLineAt> walkedLines = walked ? TreeLines : std::vector<TLineAt>();
  const bool walkedOwned = TreeOwned;
#endif
  // The continuations of every segment by list index, so that the order is
  // made from flat arrays alone: as the numbering's walks noted them, or
  // from one read of every segment, from the back of the list. Each
  // segment is then stamped with its list index as it is read: a
  // continuation listed after its feeder (a network is drawn from its root
  // outwards) was read just before and is found by its stamp, one listed
  // before it through the position hints. The continuations are gathered
  // backwards and turned round at the end; TreeKidStart holds each
  // segment's count until then.
  TreeFed.assign(n, 0);
  TreeKids.clear();
  TreeKidStart.resize(n + 1);
  const uint32_t listBase = NewWalkStamps(Net, n);
  // Both sweeps read segments that lie apart in memory (the second in tree
  // order) and lists that hang off them: a segment's first line is asked
  // for 2 * kAhead places before it is read, its continuations' list (or,
  // in the second sweep, its second line) kAhead places.
  constexpr size_t kAhead = 32;
  bool tree = true;
  const bool noted = TakeNotedKids(n, tree);
  if (!tree) {
    TreeOrder.clear();
    return;
  }
#ifndef NDEBUG
  // Debug builds read Downstream over the notes too and compare them.
  const std::vector<int32_t> notedKids = std::exchange(TreeKids, {});
  const std::vector<uint32_t> notedStarts = TreeKidStart;
  if (noted)
    TreeFed.assign(n, 0);
  const bool sweep = true;
#else
  const bool sweep = !noted;
#endif
  for (size_t i = sweep ? n : 0; i-- > 0;) {
    if (i >= 2 * kAhead)
      FetchAhead(Net.Paths[i - 2 * kAhead].get());
    if (i >= kAhead)
      FetchAhead(Net.Paths[i - kAhead]->Downstream.data());
    TPipePath* p = Net.Paths[i].get();
    p->WalkStamp = listBase + static_cast<uint32_t>(i);
    const std::vector<TPipePath*>& below = p->Downstream;
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
      const TPipePath* d = *it;
      int32_t k = -1;
      if (d != p) {
        const uint32_t at = d->WalkStamp - listBase;
        k = at < n && Net.Paths[at].get() == d ? static_cast<int32_t>(at) : PathHints.IndexIn(Net.Paths, d);
      }
      if (k < 0 || TreeFed[static_cast<size_t>(k)]++ != 0) {
        assert(!noted);
        TreeOrder.clear();
        return;
      }
      TreeKids.push_back(k);
    }
    TreeKidStart[i] = static_cast<uint32_t>(below.size());
  }
  if (sweep) {
    std::reverse(TreeKids.begin(), TreeKids.end());
    uint32_t kids = 0;
    for (size_t i = 0; i < n; ++i)
      kids += std::exchange(TreeKidStart[i], kids);
    TreeKidStart[n] = kids;
  }
  assert(!noted || (TreeKids == notedKids && TreeKidStart == notedStarts));
  // Pre-order from the segments nothing feeds; with one feeder each, a
  // segment left out lies on a loop. Each segment is stacked at most once
  // (by its one feeder, or as a top), so the segments stacked and not yet
  // placed never number more than the n less those placed: the stack, with
  // each entry's feeder position, grows down from the end of the order's
  // own buffers [Top, n) while the order fills them from the front.
  if (TreeList.size() < n)
    TreeList.resize(n);
  if (TreeUp.size() < n)
    TreeUp.resize(n);
  size_t count = 0;
  size_t top = n;
  for (size_t i = 0; i < n; ++i) {
    if (TreeFed[i] != 0)
      continue;
    TreeList[--top] = static_cast<int32_t>(i);
    TreeUp[top] = -1;
    while (top < n) {
      const auto s = static_cast<size_t>(TreeList[top]);
      const int32_t up = TreeUp[top++];
      const auto at = static_cast<int32_t>(count);
      TreeList[count] = static_cast<int32_t>(s);
      TreeUp[count++] = up;
      for (uint32_t k = TreeKidStart[s + 1]; k-- > TreeKidStart[s];) {
        TreeList[--top] = TreeKids[k];
        TreeUp[top] = at;
      }
    }
  }
  // What the walks reached, each position in its segment's walk stamp.
  TreeList.resize(count);
  TreeUp.resize(count);
  TreeOrder.resize(count);
  // What each position's ends are asked of is read as it is stamped
  // (FillTreeEnds).
  TreeKeys.resize(count);
  // And where the line numbers start the first load sums, read on the same
  // cache line as the stamp.
  TreeStarts.resize(count);
  TreeLines.resize(count);
  TreeOwned = true;
  TreeBase = NewWalkStamps(Net, n);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const TPipePath* ahead = Net.Paths[static_cast<size_t>(TreeList[i + kAhead])].get();
      FetchAhead(&ahead->WalkStamp);
      FetchAhead(&ahead->EndFitting);
    }
    TPipePath* s = Net.Paths[static_cast<size_t>(TreeList[i])].get();
    s->WalkStamp = TreeBase + static_cast<uint32_t>(i);
    TreeOrder[i] = s;
    TreeKeys[i] = {s, s->EndFitting, s->EndDevice, s->GetEndKnot()};
    TreeStarts[i] = s->LineNo > 0;
    TreeLines[i] = {s->LineNo, s->Pressure};
    TreeOwned = TreeOwned && s->Owner == &Net;
  }
  assert(!walked || (count == n && TreeOrder == walkedOrder && TreeList == walkedList && TreeUp == walkedUp &&
                     TreeKeys == walkedKeys && TreeOwned == walkedOwned &&
                     std::equal(TreeLines.begin(), TreeLines.end(), walkedLines.begin(), walkedLines.end(),
                                [](const TLineAt& A, const TLineAt& B) {
                                  return A.Line == B.Line && A.Pressure == B.Pressure;
                                })));
  if (count != n)
    return;
  ends();
}

TPipe::TLookups::TLoadEnds TPipe::TLookups::EndsOf(const TPipePath& S) const
{
  if (const TLoadEnds* filled = FilledEnds(&S))
    return *filled;
  return EndsAsked({&S, S.EndFitting, S.EndDevice, S.GetEndKnot()}, S.Owner);
}

TPipe::TLookups::TLoadEnds TPipe::TLookups::EndsAsked(const TEndsKey& K, const TPipe* Net)
{
  // One object returned on every path: it is made in the caller's place.
  TLoadEnds e;
  // The key keeps the segment's own (non-const) part pointers as const.
  e.Vane = ClassCast<TVane>(const_cast<TPipePart*>(K.Fitting));
  // The valves and meter output at the end knot: from one probe of the
  // part index while it holds.
  // The index enters as a consumption valve only a part of valve kind 1,
  // which only a valve has: its class has the part as its first plain base,
  // so the shift is static_cast's.
  if (Net && Net->fConsumptionIndexValid && Net->fLookups) {
    if (const TKnotValves* at = Net->fLookups->Valves.Find(K.Knot)) {
      e.ConsumptionPart = at->Consumption;
      e.ConsumptionVane = static_cast<TVane*>(at->Consumption);
      e.KnotVane = at->Vane;
      e.MeterOut = at->CounterOut;
    }
  } else if (Net) {
    e.ConsumptionPart = K.S->GetConsumptionVane();
    e.ConsumptionVane = ClassCast<TVane>(e.ConsumptionPart);
    e.KnotVane = Net->VaneAt(K.Knot);
    e.MeterOut = Net->CounterByOutKnot(K.Knot);
  }
  auto* const device = const_cast<TPipePart*>(K.Device);
  if (!device) // no meter, boiler or appliance
    return e;
  // A meter's class has the part as its first plain base: the shift is
  // static_cast's.
  const TDeviceClass roles = DeviceClass(device);
  e.Meter = roles.Meter ? static_cast<TCounter*>(device) : nullptr;
  e.Boiler = roles.Boiler;
  e.Appliance = roles.Appliance;
  if (e.Appliance) {
    // Only an appliance's class says it is one (TCihaz), and a water heater
    // is told by its cast: both have the part as their first plain base.
    auto* appliance = static_cast<TCihaz*>(device);
    e.ApplianceKind = roles.Kind;
    e.WaterHeaterOnly = e.ApplianceKind == 1 && static_cast<TSofben*>(appliance)->WaterHeaterOnly;
    e.GasFlow = appliance->GetGasFlow();
  }
  return e;
}

void TPipe::TLookups::FillTreeEnds(const TPipe& Net)
{
  EndsFilled = false;
  const bool rolesNoted = std::exchange(EndRolesNoted, false);
  if (!TreeBuilt)
    return;
  // The keys were read as BuildTreeOrder placed the positions (TreeKeys).
  const size_t n = TreeOrder.size();
  const bool same = PartsStand && TreeEnds.size() == n && EndsKeys == TreeKeys;
  EndsKeys.swap(TreeKeys);
  // Each position's roles and end valve are noted as its ends are made
  // (on the line just written); ends kept keep the roles noted with them
  // (only this fill writes the ends), if they were.
  const bool rolesStand = rolesNoted && TreeEndRoles.size() == n && TreeVanes.size() == n;
  if (!same) {
    TreeEnds.resize(n);
    TreeEndRoles.resize(n);
    TreeVanes.resize(n);
    // Each position's ends made in place (the old ones need no end). The
    // end parts' classes are read on their first lines, an appliance's gas
    // flow on the line of its power, the knot's valves from a slot of the
    // part index's table: asked for kAhead positions before.
    static_assert(std::is_trivially_destructible_v<TLoadEnds>);
    constexpr size_t kAhead = 16;
    const bool index = TreeOwned && Net.fConsumptionIndexValid && Net.fLookups.get() == this;
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const TEndsKey& k = EndsKeys[i + kAhead];
        if (k.Fitting)
          FetchAhead(k.Fitting);
        if (k.Device) {
          FetchAhead(k.Device);
          FetchPartClassLine(k.Device);
        }
        if (index)
          Valves.FetchAhead(k.Knot);
      }
      ::new (static_cast<void*>(&TreeEnds[i]))
          TLoadEnds(EndsAsked(EndsKeys[i], TreeOwned ? &Net : EndsKeys[i].S->Owner));
      NoteEndRoles(i);
    }
  }
  EndRolesNoted = !same || rolesStand;
  EndsFilled = true;
}

template <class F>
bool TPipe::TLookups::AccumulateLoads(bool All, F&& Then)
{
  // AccumulateLoad called in list order on each segment (All) or on each
  // with a line number: every walk goes down from its segment through the
  // segments not yet summed, up to a unit valve, so on a tree a segment is
  // reached when it or a segment above it on a run without unit valves is
  // called. Each sum adds the continuations in Downstream order, as the
  // walks do: the continuations of a position are the next position and
  // each one after the end of the one before. A segment carrying units
  // keeps no appliance tally; without All, Then makes each position's
  // tally afresh (CollectAppliancesAt, which empties it wherever this
  // would), so it is left to Then. The first sweep writes every position's
  // values afresh (each position comes once; without All one the sums do
  // not reach is left not summed), so TreeLoads needs no clearing first.
  const size_t n = TreeOrder.size();
  TreeReach.assign(n, 0);
  TreeOwn.resize(n);
  // The first sums (without All) keep where the line numbers start them.
  if (!All)
    SettledStarts.resize(n);
  // A position's end valve is read for its own load, with the segment's
  // line of FeedsBoiler: both asked for kAhead positions before; so are
  // the tallies the backward sweep (and Then) writes, on two cache lines of
  // the segment, and an appliance's end device. The unit flow a
  // consumption valve's load is measured by is the project's, asked once
  // here when every segment is the network's own.
  constexpr size_t kAhead = 16;
  const double unitFlow = TreeOwned && n > 0 ? UnitFlowOf(TreeOrder.front()->Owner) : 0.0;
  // The positions with an end valve whose own load was not asked.
  size_t vanesLeft = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && (TreeEndRoles[i + kAhead] & EndVane) != 0) {
      FetchAhead(&TreeVanes[i + kAhead]->Kind);
      FetchAhead(&TreeOrder[i + kAhead]->FeedsBoiler);
    }
    TPipePath* s = TreeOrder[i];
    const int32_t up = TreeUp[i];
    if (!All) {
      const bool starts = StartsRead ? TreeStarts[i] != 0 : s->LineNo > 0;
      SettledStarts[i] = starts;
      if (!(starts || (up >= 0 && TreeReach[static_cast<size_t>(up)] == 2))) {
        vanesLeft += (TreeEndRoles[i] & EndVane) != 0;
        TreeLoads[i] = TLoadValues{};
        continue;
      }
    }
    TreeReach[i] = 1;
    TLoadValues& l = TreeLoads[i];
    l = TLoadValues{0, 0, 0, 0};
    bool main = false;
    // Without an end valve the own load is 0 and leaves the values at 0.
    TVane* v = (TreeEndRoles[i] & EndVane) != 0 ? TreeVanes[i] : nullptr;
    const int32_t own =
        v ? OwnLoad(*s, v, TreeOwned ? unitFlow : UnitFlowOf(s->Owner), main, l.Extra, l.SideUnits, l.SideExtra) : 0;
    if (own > 0 && !main) {
      l.Units = own;
      continue;
    }
    l.Units = -1;
    TreeOwn[i] = own;
    TreeReach[i] = 2;
  }
  for (size_t i = n; i-- > 0;) {
    if (i >= kAhead) {
      const TPipePath* a = TreeOrder[i - kAhead];
      FetchAheadToWrite(&a->Appliances);
      FetchAheadToWrite(&a->UnitValves);
      if ((TreeEndRoles[i - kAhead] & EndAppliance) != 0)
        FetchAhead(&a->EndDevice);
      // The second sums' unit-valve tallies read an end valve's unit kind
      // and count and its knot's height: the valve's two lines asked for
      // 2 * kAhead positions before, its knot kAhead.
      if (All && (TreeEndRoles[i - kAhead] & EndVane) != 0)
        FetchAhead(TreeVanes[i - kAhead]->GetKnot());
      if (All && i >= 2 * kAhead && (TreeEndRoles[i - 2 * kAhead] & EndVane) != 0) {
        FetchAhead(TreeVanes[i - 2 * kAhead]);
        FetchPartClassLine(TreeVanes[i - 2 * kAhead]);
      }
    }
    TLoadValues& l = TreeLoads[i];
    if (TreeReach[i] == 2) {
      // SumLoadFromBelow over positions.
      int32_t units = TreeOwn[i];
      for (const int32_t c : ChildrenAt(i)) {
        const TLoadValues& d = TreeLoads[static_cast<size_t>(c)];
        if (d.Units > 0)
          units += d.Units;
        l.Extra += d.Extra;
        l.SideUnits += d.SideUnits;
        l.SideExtra += d.SideExtra;
      }
      l.Units = units;
      if (units > 0 && All)
        TreeOrder[i]->ClearAppliances();
    } else if (l.Units > 0 && All) {
      TreeOrder[i]->ClearAppliances();
    }
    Then(i);
  }
  return vanesLeft == 0;
}

bool TPipe::TLookups::LineStartsStand() const
{
  const size_t n = TreeOrder.size();
  if (SettledStarts.size() != n)
    return false;
  if (StartsRead)
    return TreeStarts == SettledStarts;
  for (size_t i = 0; i < n; ++i)
    if ((TreeOrder[i]->LineNo > 0) != (SettledStarts[i] != 0))
      return false;
  return true;
}

// Called only by the load pass below, once per position: inline there.
inline void TPipe::TLookups::CollectAppliancesAt(size_t I)
{
  // CollectAppliances of each segment in list order: on a tree every
  // segment gets its tally from its continuations' (in Downstream order).
  // Each position comes once, after everything below it, so its tally is
  // still to make, and it is written whole on every path: the tallies the
  // last load pass left need no clearing first.
  TPipePath* s = TreeOrder[I];
  if (TreeLoads[I].Units != 0) {
    s->ClearAppliances();
    return;
  }
  if ((TreeEndRoles[I] & EndAppliance) != 0) {
    const TLoadEnds& e = TreeEnds[I];
    s->Appliances = TallyOf(s->EndDevice, e.ApplianceKind, e.GasFlow, e.WaterHeaterOnly);
    return;
  }
  // TallyFromBelow with the continuations taken from the order (in
  // Downstream order), the segment's own Downstream not read.
  s->Appliances = TallyFromBelow([this, I](auto&& Visit) {
    for (const int32_t c : ChildrenAt(I))
      Visit(TreeOrder[static_cast<size_t>(c)]);
  });
}

// Called only by the load pass below, once per position: inline there.
inline void TPipe::TLookups::TallyUnitValvesAt(size_t I, const TPipe& Net)
{
  // TallyUnitValves with the continuations taken from the order (the next
  // position and each one after the end of the one before, in Downstream
  // order; no segment continues itself in a tree order): the segment's own
  // Downstream is not read.
  TPipePath* s = TreeOrder[I];
  TVane* v = (TreeEndRoles[I] & EndVane) != 0 ? TreeVanes[I] : nullptr;
  const bool valve = v && IsUnitValveKind(v->Kind);
  const int32_t end = TreeEnd[I];
  const auto next = static_cast<int32_t>(I) + 1;
  if (!valve && (next == end || TreeEnd[static_cast<size_t>(next)] == end)) {
    if (next == end)
      s->UnitValves = TUnitValveTally{};
    else
      s->UnitValves = TreeOrder[static_cast<size_t>(next)]->UnitValves;
    return;
  }
  // The segment's owner is Net when the order holds only Net's segments
  // (its first line is not read for it).
  TUnitValveTally t = valve ? UnitValveTallyOf(TreeOwned ? &Net : s->Owner, v) : TUnitValveTally{};
  for (const int32_t c : ChildrenAt(I))
    t.Add(TreeOrder[static_cast<size_t>(c)]->UnitValves);
  s->UnitValves = t;
}

bool TPipe::TLookups::ListedAfter(const TPipe& Net, size_t At, size_t ListAt) const
{
  // The position's list index as the order was built names its segment
  // still: the mapped list has it there.
  if (At >= TreeList.size())
    return false;
  const auto k = static_cast<size_t>(TreeList[At]);
  return k > ListAt && k < Net.Paths.size() && Net.Paths[k].get() == TreeOrder[At];
}

void TPipe::TLookups::PropagateLoadAt(size_t I, const TPipe& Net, size_t ListAt)
{
  // Down the run of single continuations (the one continuation of a
  // position is the next position, its subtree ending where the run's
  // does), up to a meter-fed segment or a consumption valve. A segment
  // listed after the spreading's place takes its values from TreeLoads as
  // the spreading reaches it: only the array is written for it.
  for (size_t i = I;; ++i) {
    const auto end = static_cast<size_t>(TreeEnd[i]);
    if (i + 1 >= end || static_cast<size_t>(TreeEnd[i + 1]) != end)
      return;
    TPipePath* d = TreeOrder[i + 1];
    if ((TreeEndRoles[i + 1] & EndConsumption) != 0 || d->FedByCounter)
      return;
    TreeLoads[i + 1].Units = TreeLoads[i].Units;
    TreeLoads[i + 1].Extra = TreeLoads[i].Extra;
    if (!ListedAfter(Net, i + 1, ListAt)) {
      d->LoadUnits = TreeLoads[i + 1].Units;
      d->ExtraFlow = TreeLoads[i + 1].Extra;
    }
  }
}

void TPipe::TLookups::CopyLoadDownAt(size_t I, const TPipe& Net, size_t ListAt)
{
  const TPipePath* s = TreeOrder[I];
  for (const int32_t c : ChildrenAt(I)) {
    TPipePath* d = TreeOrder[static_cast<size_t>(c)];
    if (d->LineNo != s->LineNo || d->FedByCounter)
      continue;
    TreeLoads[static_cast<size_t>(c)].Extra = TreeLoads[I].Extra;
    if (!ListedAfter(Net, static_cast<size_t>(c), ListAt))
      d->ExtraFlow = TreeLoads[I].Extra;
    d->Appliances = s->Appliances;
    d->Appliances.ApplianceCount = d->Appliances.MainCount();
    PropagateLoadAt(static_cast<size_t>(c), Net, ListAt);
  }
}

bool TPipe::TLookups::MapListFromOrder(const TPipe& Net)
{
  // Each position names its segment's list index (TreeList) as the order
  // was built; it still does when the segment listed there is the one at
  // the position. With every position checked the n positions map the n
  // listed segments one to one, as their walk stamps would. An order built
  // from the list in this stand of the order (which holds every segment
  // here) names them all without the check.
  const size_t n = TreeOrder.size();
  if (!TreeBuilt || n != Net.Paths.size() || TreeList.size() != n)
    return false;
  TreeOfList.resize(n);
  const bool rolesNoted = EndRolesNoted && TreeEndRoles.size() == n && TreeVanes.size() == n;
  const bool checked = !ListBuiltInStand;
  for (size_t at = 0; at < n; ++at) {
    const auto k = static_cast<size_t>(TreeList[at]);
    assert(checked || (k < n && Net.Paths[k].get() == TreeOrder[at]));
    if (checked && (k >= n || Net.Paths[k].get() != TreeOrder[at])) {
      TreeOfList.clear();
      return false;
    }
    TreeOfList[k] = static_cast<int32_t>(at);
    if (!rolesNoted)
      NoteEndRoles(at);
    assert(TreeEndRoles[at] == RolesOf(TreeEnds[at]) && TreeVanes[at] == TreeEnds[at].Vane);
  }
  // The consumption valves' positions in list order.
  for (const int32_t at : TreeOfList)
    if ((TreeEndRoles[static_cast<size_t>(at)] & EndConsumption) != 0 && TreeEnds[static_cast<size_t>(at)].ConsumptionVane)
      ConsumptionAt.push_back(at);
  return true;
}

void TPipe::TLookups::OpenTreeOrder(TPipe& Net)
{
  if (TreeStands && TreeKept) {
    // Every write of a walk stamp follows taking new ones: while no stamp
    // was taken since the positions were stamped they stand.
    const size_t n = TreeOrder.size();
    if (n == 0 || Net.fWalkStamp != TreeBase + static_cast<uint32_t>(n - 1)) {
      TreeBase = NewWalkStamps(Net, n);
      for (size_t i = 0; i < n; ++i)
        TreeOrder[i]->WalkStamp = TreeBase + static_cast<uint32_t>(i);
    }
    TreeBuilt = EndsFilled = true;
    return;
  }
  BuildTreeOrder(Net);
  ListBuiltInStand = TreeStands && TreeBuilt;
  FillTreeEnds(Net);
  TreeKept = TreeStands && EndsFilled;
}

void TPipe::ComputeLoads()
{
  // Downstream stays as it is for the whole load pass.
  TLookups& lookups = Lookups();
  // The fitting counts of a load pass that a later one makes again before
  // they are read are left cleared, the unit-valve tallies as they were.
  const bool counts = !std::exchange(lookups.CountsLater, false);
  // The pass clears or counts the fittings again: the last sums noted go.
  lookups.FittingSumsNoted = false;
  const bool ownIndex = BeginPartIndex();
  // Kept ends hold only under the pass's part index.
  if (ownIndex)
    lookups.StandTreeOrder(false);
  // The last load pass's tree order, ends and downstream marks are taken
  // again (the calculation pass may make the order before the first load
  // pass: no marks were made over it then).
  const bool reused = lookups.TreeStands && lookups.TreeKept && lookups.MarksKept;
  const bool countsCleared = lookups.TreeStands && lookups.CountsCleared;
  lookups.OpenTreeOrder(*this);
  const bool flat = lookups.EndsFilled;
  // Over filled ends: each list position's tree position and the
  // consumption valves' positions in list order (a segment the order does
  // not hold leaves the list unmapped). Over a reused order they are the
  // last load pass's when it mapped the same list.
  bool mapped = flat;
  // The second calculation pass's first load pass over the order and ends
  // the first pass left, all of it below the root (whose marks below stand
  // from the first pass but for the side-building marks, made again), its
  // line numbers starting the first sums where they did: it would settle as the first
  // pass last did, over the list that pass mapped, and finds the counts as
  // its last load pass left them, cleared (see docs/recalculation.md).
  TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  const bool carried = std::exchange(lookups.SettledForSecondPass, false) && flat && lookups.PartsStand &&
                       lookups.TreeKept && !reused && !lookups.TreeOrder.empty() &&
                       lookups.TreeOrder.front() == root &&
                       lookups.TreeEnd.front() == static_cast<int32_t>(lookups.TreeOrder.size()) &&
                       lookups.LineStartsStand();
  const bool countsClear = countsCleared || carried;
  // The list the map was kept for: compared segment by segment over the
  // carried order (the first pass's, kept over its end). A map kept by a
  // load pass of the same stand of the tree order (MapKept is dropped
  // whenever the calculation pass stands an order or lets it go) holds for
  // the list as it is: while the order stands the calculation pass adds,
  // removes and moves no segment (the kept order holds the segments
  // themselves), so only the sizes are compared.
  auto sameList = [this, &lookups] {
    return std::equal(Paths.begin(), Paths.end(), lookups.MappedPaths.begin(), lookups.MappedPaths.end(),
                      [](const auto& P, const TPipePath* Q) { return P.get() == Q; });
  };
  const bool mapKept =
      flat && ((reused && lookups.MapKept && Paths.size() == lookups.MappedPaths.size()) || (carried && sameList()));
  assert(!mapKept || sameList());
  // Over an order whose positions still name their list indexes the list
  // maps without reading a segment.
  bool mappedFromOrder = false;
  if (mapKept) {
    lookups.TreeOfList.swap(lookups.KeptTreeOfList);
    lookups.ConsumptionAt.swap(lookups.KeptConsumptionAt);
  } else {
    lookups.TreeOfList.clear();
    lookups.ConsumptionAt.clear();
    // Each position's roles are written as the list maps to it.
    lookups.TreeEndRoles.resize(lookups.TreeOrder.size());
    lookups.TreeVanes.resize(lookups.TreeOrder.size());
    mappedFromOrder = flat && lookups.MapListFromOrder(*this);
  }
  // The marks below the root and the root's unit-valve tallies reach every
  // segment when the root is the order's one top: they are written there
  // whatever they were, so they need no clearing first. The tallies are
  // made only by a counting load pass (and read only after one): a load
  // pass that counts nothing leaves them as they are, and a counting one
  // whose root does not reach every segment clears them all first.
  const size_t n = lookups.TreeOrder.size();
  const bool rootTop = root && n == Paths.size() && lookups.TreePosition(root) == 0 &&
                       lookups.TreeEnd.front() == static_cast<int32_t>(n);
  const bool rootMarksAll = rootTop && flat && !(carried && mapKept);
  const bool clearUnitValves = counts && !rootTop;
  // Over the mapped order the load values start in TreeLoads and every
  // position's appliance tally is made afresh by the first load sums.
  auto clearLoads = [](TPipePath& P) {
    P.LoadUnits = -1;
    P.ExtraFlow = P.SideExtraFlow = 0;
    P.SideUnits = 0;
    P.ClearAppliances();
  };
  // The lines each segment's clearing writes (the marks below, the
  // unit-valve tally, the fitting counts) are asked for kClearAhead
  // segments before.
  constexpr size_t kClearAhead = 16;
  const bool clearMarks = !reused && !rootMarksAll;
  for (size_t k = 0; k < Paths.size(); ++k) {
    const auto& p = Paths[k];
    // Nothing to map or clear (over the carried order the marks below the
    // root stand from the first pass, the side-building marks made again);
    // over a kept map the walk still runs when the unit-valve tallies need
    // clearing.
    if ((mapKept || mappedFromOrder) && countsClear && !clearUnitValves)
      break;
    if (k + kClearAhead < Paths.size()) {
      const TPipePath* a = Paths[k + kClearAhead].get();
      if (clearMarks)
        FetchAheadToWrite(&a->FeedsBoiler);
      if (clearUnitValves)
        FetchAheadToWrite(&a->UnitValves);
      if (!countsClear)
        FetchAheadToWrite(&a->FittingCounts);
    }
    if (mapped && !mapKept && !mappedFromOrder) {
      const int32_t at = lookups.TreePosition(p.get());
      mapped = at >= 0;
      lookups.TreeOfList.push_back(at);
      if (mapped) {
        lookups.NoteEndRoles(static_cast<size_t>(at));
        if (lookups.TreeEnds[static_cast<size_t>(at)].ConsumptionVane)
          lookups.ConsumptionAt.push_back(at);
      }
    }
    if (!mapped)
      clearLoads(*p);
    // RiserBelow stays: the pass's riser walk set it, and the start-knot
    // marks below set it afresh in their own subtrees.
    if (clearMarks) {
      p->FeedsBoiler = p->CounterBelow = p->ArithmeticCounterBelow = p->LeadsToUnitValve = false;
      p->SideBuildingOnly = p->BoilerRoomBelow = p->LeadsToAppliance = false;
      p->CounterBelowLink = nullptr;
    }
    if (clearUnitValves)
      p->UnitValves = TUnitValveTally{};
    if (!countsClear) {
      p->FittingCounts.fill(0);
      p->ValveReduction = 0;
      p->BoxReduction = p->ReductionWidens = false;
    }
  }
  if (!mapped) {
    lookups.TreeOfList.clear();
    lookups.ConsumptionAt.clear();
    // A segment the order does not hold: the ones before it were left as
    // they were.
    if (flat)
      for (auto& p : Paths)
        clearLoads(*p);
  }
  // The marks below the root stand from the last load pass over the same
  // tree order; the start-knot marks are made each pass (the riser marks
  // read what the pass's riser walk set in between). Over the order the
  // first pass carried, the root's marks were made over it from the same
  // ends and meter feeds, and nothing between writes them but the second
  // pass's clearing of the side-building marks: only those are made again.
  // Without a side-building valve (kind 4) among the parts (the part index
  // in force lists them) no segment is side-building only: the clearing
  // left every mark as this would make it.
  const bool sideVanes = !(fConsumptionIndexValid && lookups.SideVanes.empty());
  assert(!(root && carried && mapKept && !sideVanes) ||
         std::none_of(Paths.begin(), Paths.end(), [](const auto& P) { return P->SideBuildingOnly; }));
  if (root && carried && mapKept && sideVanes) {
    // Over positions: a position's continuations are the next position and
    // each one after the end of the one before, each made before it.
    TKeptList<uint8_t> kept;
    std::vector<uint8_t>& side = kept.List();
    side.resize(n);
    // A position's end valve (its kind) and its segment's line of the mark
    // are asked for kAhead positions before they are read and written.
    constexpr size_t kAhead = 16;
    for (size_t i = n; i-- > 0;) {
      if (i >= kAhead) {
        if ((lookups.TreeEndRoles[i - kAhead] & TLookups::EndVane) != 0)
          FetchAhead(&lookups.TreeVanes[i - kAhead]->Kind);
        FetchAheadToWrite(&lookups.TreeOrder[i - kAhead]->SideBuildingOnly);
      }
      bool below = static_cast<int32_t>(i) + 1 < lookups.TreeEnd[i];
      for (const int32_t c : lookups.ChildrenAt(i))
        if (!(below = side[static_cast<size_t>(c)] != 0))
          break;
      const bool own = (lookups.TreeEndRoles[i] & TLookups::EndVane) != 0 && lookups.TreeVanes[i]->Kind == 4;
      side[i] = own || below;
      lookups.TreeOrder[i]->SideBuildingOnly = side[i] != 0;
    }
  } else if (root && !reused) {
    MarkDownstream(root, false);
  }
  lookups.MarksKept = lookups.TreeKept;
  for (const auto* starts : {&LiveLineStarts, &RiserStarts})
    for (TPipeKnot* k : *starts) {
      std::vector<TPipePath*> at;
      CollectPathsAtKnot(k, at);
      for (TPipePath* s : at)
        MarkDownstream(s, true);
    }
  auto spread = [this, &lookups, mapped] {
    // The sweep reads a segment's run mark and writes LoadUnits, SideUnits
    // and ExtraFlow on the same line (the line of AfterMainVaneOrRegulator),
    // SideExtraFlow on the line after the entry values: both asked for kAhead
    // segments before.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < Paths.size(); ++i) {
      if (mapped && i + kAhead < Paths.size()) {
        const TPipePath* a = Paths[i + kAhead].get();
        FetchAheadToWrite(&a->LoadUnits);
        FetchAheadToWrite(&a->SideExtraFlow);
        // Below a consumption valve the spreading goes down the run and
        // reads the meter-fed mark of its next segments.
        const auto at = static_cast<size_t>(lookups.TreeOfList[i + kAhead]);
        if ((lookups.TreeEndRoles[at] & TLookups::EndConsumption) != 0 && at + 2 < lookups.TreeOrder.size()) {
          FetchAhead(&lookups.TreeOrder[at + 1]->FedByCounter);
          FetchAhead(&lookups.TreeOrder[at + 2]->FedByCounter);
        }
      }
      TPipePath* p = Paths[i].get();
      if (mapped) {
        // Each segment takes its load values as the spreading reaches it in
        // list order; what the spreading changes later below it goes to both.
        const auto at = static_cast<size_t>(lookups.TreeOfList[i]);
        const TLookups::TLoadValues& l = lookups.TreeLoads[at];
        p->LoadUnits = l.Units;
        p->SideUnits = l.SideUnits;
        p->ExtraFlow = l.Extra;
        p->SideExtraFlow = l.SideExtra;
        if (!p->AfterMainVaneOrRegulator && (lookups.TreeEndRoles[at] & TLookups::EndConsumption) == 0)
          continue;
        if (l.Units > 0 || l.Extra > 0)
          lookups.PropagateLoadAt(at, *this, i);
        else
          lookups.CopyLoadDownAt(at, *this, i);
      } else if (p->AfterMainVaneOrRegulator || p->GetConsumptionVane()) {
        if (p->LoadUnits > 0 || p->ExtraFlow > 0)
          p->PropagateLoad();
        else
          p->CopyLoadDown();
      }
    }
  };
  // The last load pass over this order and list left every valve load as
  // it found it, and nothing else the first load sums, the appliance
  // tallies and the unit consumptions read has changed since (the order,
  // its ends and the marks stand; see docs/recalculation.md): they would
  // make what they made then, so the valve loads and appliance tallies
  // stand and only what this pass adds to them is made.
  const bool settled = mapKept && (lookups.LoadsSettled || carried);
  if (settled)
    lookups.LoadsSettled = true;
  if (flat && mapped) {
    // The load values live in TreeLoads until the spreading writes them to
    // the segments. The first sums write every position's (those they do
    // not reach not summed, Units -1) in their first sweep; a settled pass
    // reads none before the counting sums have written every position (or
    // none at all).
    lookups.TreeLoads.resize(lookups.TreeOrder.size());
    // The same steps over the tree order, fused where one reads only what
    // the other has made below: the appliance tallies with the first load
    // sums, the unit-valve tallies (which read no load, only the valves'
    // unit counts that the second sums settle) with the second. The load
    // sums read nothing the fitting counts write, nor these theirs.
    // Whether the first sums made every end valve's unit count at least 1.
    bool unitCountsMade = false;
    if (!settled)
      unitCountsMade = lookups.AccumulateLoads(false, [&lookups](size_t I) { lookups.CollectAppliancesAt(I); });
    if (counts)
      lookups.CountFittingsInListOrder(*this);
    if (!settled) {
      // Settled unless a valve load comes out changed.
      lookups.LoadsSettled = lookups.TreeKept;
      UpdateUnitConsumptions();
    }
    if (counts) {
      const int32_t at = lookups.TreePosition(root);
      // The unit-valve tallies of the root's subtree, positions [from, to).
      const size_t from = at >= 0 ? static_cast<size_t>(at) : 0;
      const size_t to = at >= 0 ? static_cast<size_t>(lookups.TreeEnd[from]) : 0;
      lookups.AccumulateLoads(true, [this, &lookups, from, to](size_t I) {
        if (I >= from && I < to)
          lookups.TallyUnitValvesAt(I, *this);
      });
      spread();
      if (root && at < 0)
        root->CollectUnitValves();
    } else {
      // A later load pass makes every load value and appliance tally again
      // before anything reads the segments' (the valve loads settled above
      // are what it reads): the second sums and the spreading are left to
      // it. Of the second sums only what they do to the valves stays, the
      // unit count of each end valve made at least 1.
      // Over a reused or carried order the last load pass did that to the
      // same valves (nothing else writes a unit count), and where the first
      // sums asked every end valve's own load they did.
      if (!reused && !carried && !unitCountsMade)
        for (size_t i = 0; i < lookups.TreeEndRoles.size(); ++i)
          if ((lookups.TreeEndRoles[i] & TLookups::EndVane) != 0)
            if (TVane* v = lookups.TreeVanes[i]; v->UnitCount < 1)
              v->UnitCount = 1;
#ifndef NDEBUG
      if (!reused && !carried && unitCountsMade)
        for (size_t i = 0; i < lookups.TreeEndRoles.size(); ++i)
          assert((lookups.TreeEndRoles[i] & TLookups::EndVane) == 0 || lookups.TreeVanes[i]->UnitCount >= 1);
#endif
    }
  } else {
    lookups.LoadsSettled = false;
    for (auto& p : Paths)
      if (p->LineNo > 0) {
        p->AccumulateLoad();
        if (counts)
          p->CountFittings();
      }
    // A segment carrying units comes out of this with an empty tally: its
    // own call empties it and no walk fills it.
    for (auto& p : Paths)
      p->CollectAppliances();
    UpdateUnitConsumptions();
    for (auto& p : Paths)
      p->LoadUnits = -1;
    for (auto& p : Paths)
      p->AccumulateLoad();
    spread();
    if (root && counts)
      root->CollectUnitValves();
  }
  if (ownIndex)
    EndPartIndex();
  // The list's map is kept for the next load pass over the same order.
  lookups.MapKept = lookups.TreeKept && lookups.ListMapped(*this);
  if (lookups.MapKept) {
    if (!mapKept) {
      lookups.MappedPaths.clear();
      for (const auto& p : Paths)
        lookups.MappedPaths.push_back(p.get());
    }
    lookups.TreeOfList.swap(lookups.KeptTreeOfList);
    lookups.ConsumptionAt.swap(lookups.KeptConsumptionAt);
  }
  lookups.DropTreeOrder();
  lookups.CountsCleared = lookups.TreeStands && !counts;
}

bool TPipe::UpdateUnitConsumptions()
{
  const int32_t column = Project ? Project->ConsumptionColumn() : 3;
  const double limit = column == 1 ? 1.6 : 5.0;
  const double u = UnitFlowOf(this);
  const bool detached = Project && Project->IsDetachedHouse();
  const bool differenceOnly = Project && Project->InnerLimitDifferenceOnly();
  // The consumption valve on each end knot: the last one in list order
  // (the pass's part index knows it, and the load pass's ends by position).
  const TLookups& lookups = Lookups();
  // Over the tree order SumConsumptionBelow's walk reads the filled ends
  // and keeps its stack (in its order: the continuations stacked in
  // Downstream order, the last taken first; on a tree no segment comes
  // twice). Inside the calculation pass (the tree order stands) the
  // consumption valves were taken from its part index.
  std::vector<const TPipePath*> stack;
  auto sumBelow = [&lookups, &stack](const TPipePath* D) {
    double sum = 0;
    stack.clear();
    stack.push_back(D);
    while (!stack.empty()) {
      const TPipePath* x = stack.back();
      stack.pop_back();
      const TLookups::TLoadEnds* e = lookups.FilledEnds(x);
      if (const TVane* v = e ? e->Vane : ClassCast<TVane>(x->EndFitting); v && v->Kind == 1) {
        sum += v->Load;
        continue;
      }
      for (const TPipePath* d : x->Downstream)
        stack.push_back(d);
    }
    return sum;
  };
  // The same walk over tree positions: a position's continuations are the
  // next position and each one after the end of the one before, in
  // Downstream order.
  std::vector<int32_t>& at = Lookups().SumStack;
  auto sumBelowAt = [&lookups, &at, &sumBelow](const TPipePath* D) {
    const int32_t from = lookups.TreePosition(D);
    if (from < 0)
      return sumBelow(D);
    double sum = 0;
    at.clear();
    at.push_back(from);
    while (!at.empty()) {
      const auto x = static_cast<size_t>(at.back());
      at.pop_back();
      if ((lookups.TreeEndRoles[x] & TLookups::EndVane) != 0)
        if (const TVane* v = lookups.TreeVanes[x]; v->Kind == 1) {
          sum += v->Load;
          continue;
        }
      for (const int32_t c : lookups.ChildrenAt(x))
        at.push_back(c);
    }
    return sum;
  };
  // The valve's load from the flow below it (D, 0 when nothing is below).
  auto settle = [&](TPipePath& P, TVane* v, double d) {
    double q = v->Load;
    if (detached) {
      if (d > 0)
        q = d >= u ? d : u;
    } else if ((d > 0 && IsNonDomesticLoad(v, &P)) || (v->ArithmeticLoad && P.ArithmeticCounterBelow)) {
      q = d >= u ? d : u;
    } else if (IsShopValve(v) && d > 0) {
      if (d <= 1.2)
        q = 1.2;
      else if (d < u || d <= limit)
        q = u;
      else
        q = d;
    } else if (IsShopValve(v) && q < u) {
      q = q <= 1.2 ? 1.2 : u;
    } else if (d > limit) {
      q = differenceOnly ? d - limit + u : d;
    } else if (d > 0) {
      q = u;
    } else if (q < u) {
      q = u;
    }
    if ((P.FeedsBoiler || v->UnitKindValue == 3) && d > u)
      q = d;
    if (std::bit_cast<uint64_t>(q) != std::bit_cast<uint64_t>(v->Load))
      Lookups().LoadsSettled = false;
    v->Load = q;
  };
  if (lookups.ListMapped(*this)) {
    // Only the segments ending at a consumption valve, in list order. What
    // the in-unit flow and the valve's settling read of a segment lies on
    // five of its lines, and on its first continuation's first two: asked
    // for kAhead valves before, with the valve's own line.
    const std::vector<int32_t>& at = lookups.ConsumptionAt;
    constexpr size_t kAhead = 8;
    for (size_t j = 0; j < at.size(); ++j) {
      if (j + kAhead < at.size()) {
        const auto a = static_cast<size_t>(at[j + kAhead]);
        const TPipePath* s = lookups.TreeOrder[a];
        FetchAhead(s);
        FetchAhead(&s->ConsumptionVane);
        FetchAhead(&s->CounterBelowLink);
        // The tally's two lines: its first and its last byte.
        FetchAheadToWrite(&s->Appliances);
        FetchAheadToWrite(reinterpret_cast<const char*>(&s->Appliances + 1) - 1);
        FetchAhead(&lookups.TreeEnds[a].ConsumptionVane->Load);
        if (static_cast<size_t>(lookups.TreeEnd[a]) > a + 1) {
          const TPipePath* d = lookups.TreeOrder[a + 1];
          FetchAhead(d);
          FetchAhead(&d->Appliances);
        }
      }
      const int32_t i = at[j];
      TPipePath& p = *lookups.TreeOrder[static_cast<size_t>(i)];
      settle(p, lookups.TreeEnds[static_cast<size_t>(i)].ConsumptionVane,
             p.Downstream.empty() ? 0.0 : InUnitFlow(p, lookups.TreeStands, sumBelowAt));
    }
    return true;
  }
  auto inUnitFlow = [&lookups, &sumBelow](TPipePath& S) {
    return lookups.EndsFilled ? InUnitFlow(S, lookups.TreeStands, sumBelow) : S.GetInUnitFlow();
  };
  const bool indexed = fConsumptionIndexValid;
  std::unordered_map<const TPipeKnot*, TVane*> vaneAt;
  if (!indexed)
    for (auto& part : Parts)
      if (auto* v = ClassCast<TVane>(part.get()); v && v->Kind == 1)
        vaneAt[v->GetKnot()] = v;
  for (auto& p : Paths) {
    TVane* v = nullptr;
    if (const TLookups::TLoadEnds* e = lookups.FilledEnds(p.get())) {
      v = e->ConsumptionVane;
    } else if (indexed) {
      v = ClassCast<TVane>(ConsumptionVaneAt(p->GetEndKnot()));
    } else if (const auto it = vaneAt.find(p->GetEndKnot()); it != vaneAt.end()) {
      v = it->second;
    }
    if (!v)
      continue;
    settle(*p, v, p->Downstream.empty() ? 0.0 : inUnitFlow(*p));
  }
  return true;
}

double TPipe::GetTotalFlow()
{
  TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  return root ? root->GetFlow() : 0.0;
}

double TPipe::GetTotalFlowWithoutSideBuildings()
{
  TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  return root ? root->GetFlowWithoutSideBuildings() : 0.0;
}
