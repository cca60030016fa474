// Storey band tests: which segments, parts, knots and points of the network
// show on a storey plan.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "project/IPlan.h"
#include "project/TKatInfo.h"
#include "project/TOxProjeData.h"

namespace {
/// The storey band of Plan: its storey's levels; false without a storey.
bool StoreyBand(const IPlan* Plan, double& Bottom, double& Top)
{
  const TKatInfo* kat = Plan ? Plan->Kat() : nullptr;
  if (!kat)
    return false;
  Bottom = kat->BottomLevel();
  Top = kat->TopLevel();
  return true;
}

/// The project of a plan's storey has basement storeys.
bool HasBasements(const IPlan* Plan)
{
  const TKatInfo* kat = Plan ? Plan->Kat() : nullptr;
  return kat && kat->Project && !kat->Project->Basements.empty();
}

/// The plan as the plan class, when it is one.
TNet* AsPlan(const IPlan* Plan) { return const_cast<TNet*>(ClassCast<const TNet>(Plan)); }

/// The own elevation of Unit, 0 without one.
double KotOf(const TNetRegion* Unit) { return Unit ? Unit->Kot : 0; }
} // namespace

TNetRegion* TPipe::GetKotUnitAt(const TDoublePoint& P, const IPlan* Plan) const
{
  TNet* plan = AsPlan(Plan);
  if (!plan)
    return nullptr;
  std::vector<IPlanRegion*> units = plan->PlanUnits();
  auto* u = ClassCast<TNetRegion>(plan->GetRegionAt(P, &units));
  if (u && !u->LandingUnit)
    return u;
  const TNetPath* w = plan->GetNearestPath(P);
  if (!w)
    return nullptr;
  TNetRegion* a = nullptr;
  TNetRegion* b = nullptr;
  w->GetAdjacentUnits(a, b);
  if (b && !b->LandingUnit)
    return b;
  if (a && !a->LandingUnit)
    return a;
  return nullptr;
}

TNetRegion* TPipe::GetPathKotUnit(const TPipePath* Path, const IPlan* Plan) const
{
  if (!Path || !Path->Knot1 || !Path->Knot2)
    return nullptr;
  const TDoublePoint a = Path->Knot1->Position();
  const TDoublePoint b = Path->Knot2->Position();
  return GetKotUnitAt(DoublePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2), Plan);
}

namespace {
/// The own elevation the band of Plan takes at P (or for Path): 0 unless
/// some unit of the plan has one.
double KotShift(const TPipe& Net, const IPlan* Plan, const TDoublePoint* P, const TPipePath* Path)
{
  const TNet* plan = ClassCast<const TNet>(Plan);
  if (!plan || !plan->HasUnitKot())
    return 0;
  return KotOf(P ? Net.GetKotUnitAt(*P, Plan) : Net.GetPathKotUnit(Path, Plan));
}
} // namespace

bool TPipe::FilterOff() const { return !StoreyFilter || DetailMode == 2; }

void TPipe::GetFloorBandAt(const TDoublePoint& P, const IPlan* Plan, double& Bottom, double& Top) const
{
  if (!Plan)
    return;
  if (!StoreyBand(Plan, Bottom, Top)) {
    Bottom = FloorBottom;
    Top = FloorTop;
  }
  const double kot = KotShift(*this, Plan, &P, nullptr);
  Bottom += kot;
  Top += kot;
}

namespace {
// The band tests, kept in this file so that the storey questions of the
// recalculation (one per segment and plan) inline them.
bool ZInBand(double Z, double Bottom, double Top, bool Ground) { return Ground ? Z <= Top : Bottom <= Z && Z <= Top; }

bool ZBelowBand(double Z, double Bottom, bool Ground) { return !Ground && Z < Bottom; }

bool ZAboveBand(double Z, double Top) { return Z > Top; }

bool SpanMeets(double Z1, double Z2, double Bottom, double Top, bool Ground)
{
  if (ZInBand(Z1, Bottom, Top, Ground) || ZInBand(Z2, Bottom, Top, Ground))
    return true;
  return (ZBelowBand(Z1, Bottom, Ground) && ZAboveBand(Z2, Top)) ||
         (ZBelowBand(Z2, Bottom, Ground) && ZAboveBand(Z1, Top));
}
} // namespace

bool TPipe::IsZInBand(double Z, double Bottom, double Top, bool Ground) { return ZInBand(Z, Bottom, Top, Ground); }

bool TPipe::IsZBelowBand(double Z, double Bottom, bool Ground) { return ZBelowBand(Z, Bottom, Ground); }

bool TPipe::IsZAboveBand(double Z, double Top) { return ZAboveBand(Z, Top); }

bool TPipe::SpanMeetsBand(double Z1, double Z2, double Bottom, double Top, bool Ground)
{
  return SpanMeets(Z1, Z2, Bottom, Top, Ground);
}

bool TPipe::IsPathOnFloor(const TPipePath* Path, const IPlan* Plan) const
{
  return FilterOff() || PathMeetsPlanBand(Path, Plan);
}

namespace {
/// The band of Plan before a unit's own elevation moves it (the network's
/// band without a plan).
void PlanBand(const TPipe& Net, const IPlan* Plan, double& Bottom, double& Top)
{
  Bottom = Net.FloorBottom;
  Top = Net.FloorTop;
  if (Plan && !StoreyBand(Plan, Bottom, Top)) {
    Bottom = Plan->BottomElevation();
    Top = Plan->TopElevation();
  }
}

/// The bottom of the storey the service box stands on, 0 without one.
double ServiceBoxBottom(const TPipe& Net)
{
  if (const TPipePart* box = Net.ServiceBoxPart; box && box->GetKnot() && Net.Project)
    if (const IPlan* at = Net.Project->NetAtElevation(false, box->GetKnot()->Z))
      return at->BottomElevation();
  return 0;
}

/// The segment meets the band Bottom-Top (shifted already); a buried
/// segment shown on the service box's storey compares that storey's bottom
/// (BoxBottom(), asked only then).
template <class F>
bool PathMeetsBand(const TPipePath* Path, double Bottom, double Top, bool Basements, F&& BoxBottom)
{
  if (Path->Buried && Path->ShowOnServiceBoxFloor) {
    const double c = BoxBottom();
    if (Bottom == c)
      return true;
    if (Bottom < c)
      return false;
  }
  const bool ground = Bottom == 0 && !Basements;
  return SpanMeets(Path->Knot1->Z, Path->Knot2->Z, Bottom, Top, ground);
}
} // namespace

bool TPipe::PathMeetsPlanBand(const TPipePath* Path, const IPlan* Plan) const
{
  if (!Path)
    return false;
  double bottom = 0, top = 0;
  PlanBand(*this, Plan, bottom, top);
  const double kot = KotShift(*this, Plan, nullptr, Path);
  return PathMeetsBand(Path, bottom + kot, top + kot, HasBasements(Plan), [this] { return ServiceBoxBottom(*this); });
}

void TPipe::TLookups::ListPlans(const TPipe& Net)
{
  PlansListed = true;
  PlanStart.assign(1, 0);
  SegmentPlans.clear();
  // Each plan's band once; a plan where some unit has its own elevation
  // moves its band per segment.
  struct TBand {
    TNet* Plan;
    double Bottom, Top;
    bool Basements, Kot, Ground;
  };
  std::vector<TBand> bands;
  if (Net.Project)
    for (IPlan* p : Net.Project->ProjectPlans())
      if (TNet* plan = ClassCast<TNet>(p)) {
        TBand b{plan, 0, 0, HasBasements(plan), plan->HasUnitKot(), false};
        PlanBand(Net, plan, b.Bottom, b.Top);
        b.Ground = b.Bottom == 0 && !b.Basements;
        bands.push_back(b);
      }
  bool boxKnown = false;
  double box = 0;
  auto boxBottom = [&] {
    if (!boxKnown) {
      box = ServiceBoxBottom(Net);
      boxKnown = true;
    }
    return box;
  };
  // Without a band any unit moves, a segment not shown on the service box's
  // storey meets the plans its two heights alone tell: the answers for the
  // heights met last are kept (by their bits, in a small table) and copied.
  const bool anyKot = std::any_of(bands.begin(), bands.end(), [](const TBand& b) { return b.Kot; });
  struct TSpanPlans {
    uint64_t Z1 = 0, Z2 = 0;
    uint32_t Begin = 0, End = 0;
    bool Taken = false;
  };
  std::array<TSpanPlans, 64> spans{};
  // The segments' heights as the pass noted them, else from the segments.
  const size_t n = Net.Paths.size();
  const TListHeights* noted = HeightsListed && ListHeights.size() == n ? ListHeights.data() : nullptr;
  for (size_t i = 0; i < n; ++i) {
    TListHeights h;
    if (noted) {
      h = noted[i];
    } else if (const TPipePath* p = Net.Paths[i].get(); p->Knot1 && p->Knot2) {
      h = {p->Knot1->Z, p->Knot2->Z, true, p->Buried && p->ShowOnServiceBoxFloor};
    }
    if (h.Knots) {
      // A band no unit moves, for a segment not shown on the service box's
      // storey, is the span test alone (its band shifted by 0).
      const bool boxStorey = h.BoxStorey;
      const double z1 = h.Z1, z2 = h.Z2;
      TSpanPlans* kept = nullptr;
      if (!anyKot && !boxStorey) {
        const auto b1 = std::bit_cast<uint64_t>(z1), b2 = std::bit_cast<uint64_t>(z2);
        kept = &spans[((b1 ^ (b2 * 0x9E3779B97F4A7C15ULL)) * 0x9E3779B97F4A7C15ULL) >> 58];
        if (kept->Taken && kept->Z1 == b1 && kept->Z2 == b2) {
          for (uint32_t k = kept->Begin; k < kept->End; ++k) {
            TNet* plan = SegmentPlans[k];
            SegmentPlans.push_back(plan);
          }
          PlanStart.push_back(static_cast<uint32_t>(SegmentPlans.size()));
          continue;
        }
        *kept = {b1, b2, static_cast<uint32_t>(SegmentPlans.size()), 0, true};
      }
      for (const TBand& b : bands) {
        if (b.Kot || boxStorey) {
          const TPipePath* s = Net.Paths[i].get();
          const double kot = b.Kot ? KotOf(Net.GetPathKotUnit(s, b.Plan)) : 0;
          if (PathMeetsBand(s, b.Bottom + kot, b.Top + kot, b.Basements, boxBottom))
            SegmentPlans.push_back(b.Plan);
        } else if (SpanMeets(z1, z2, b.Bottom, b.Top, b.Ground)) {
          SegmentPlans.push_back(b.Plan);
        }
      }
      if (kept)
        kept->End = static_cast<uint32_t>(SegmentPlans.size());
    }
    PlanStart.push_back(static_cast<uint32_t>(SegmentPlans.size()));
  }
}

bool TPipe::IsPartOnFloor(const TPipePart* Part, const IPlan* Plan) const
{
  if (FilterOff())
    return true;
  if (!Plan || !Part || !Part->GetKnot())
    return false;
  const bool box = Part == ServiceBoxPart;
  if (!box && (!Part->Path || IndexOfPath(Part->Path) < 0))
    return false;
  if (Part->Path && Part->Path->Buried && Part->Path->ShowOnServiceBoxFloor)
    return IsPathOnFloor(Part->Path, Plan);
  double bottom = FloorBottom, top = FloorTop;
  GetFloorBandAt(Part->GetKnot()->Position(), Plan, bottom, top);
  const bool ground = bottom == 0 && !HasBasements(Plan);
  const TKatInfo* kat = Plan->Kat();
  if (box && kat && kat->Kind == kkZemin && !HasBasements(Plan))
    return Part->GetKnot()->Z < top;
  return IsZInBand(Part->GetKnot()->Z, bottom, top, ground);
}

bool TPipe::IsPointOnFloor(const TDoublePoint& P, const IPlan* Plan) const
{
  if (FilterOff())
    return true;
  if (!Plan)
    return false;
  double bottom = FloorBottom, top = FloorTop;
  GetFloorBandAt(P, Plan, bottom, top);
  return IsZInBand(P.Z, bottom, top, bottom == 0 && !HasBasements(Plan));
}

bool TPipe::IsKnotOnFloor(const TPipeKnot* Knot, const IPlan* Plan) const
{
  if (FilterOff())
    return true;
  return Knot && IsPointOnFloor(Knot->Position(), Plan);
}
