// Storey band tests: which segments, parts, knots and points of the network
// show on a storey plan.

#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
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
} // namespace

bool TPipe::FilterOff() const { return !StoreyFilter || DetailMode == 2; }

void TPipe::GetFloorBandAt(const TDoublePoint&, const IPlan* Plan, double& Bottom, double& Top) const
{
  if (!Plan)
    return;
  if (!StoreyBand(Plan, Bottom, Top)) {
    Bottom = FloorBottom;
    Top = FloorTop;
  }
}

bool TPipe::IsZInBand(double Z, double Bottom, double Top, bool Ground)
{
  return Ground ? Z <= Top : Bottom <= Z && Z <= Top;
}

bool TPipe::IsZBelowBand(double Z, double Bottom, bool Ground) { return !Ground && Z < Bottom; }

bool TPipe::IsZAboveBand(double Z, double Top) { return Z > Top; }

bool TPipe::SpanMeetsBand(double Z1, double Z2, double Bottom, double Top, bool Ground)
{
  if (IsZInBand(Z1, Bottom, Top, Ground) || IsZInBand(Z2, Bottom, Top, Ground))
    return true;
  return (IsZBelowBand(Z1, Bottom, Ground) && IsZAboveBand(Z2, Top)) ||
         (IsZBelowBand(Z2, Bottom, Ground) && IsZAboveBand(Z1, Top));
}

bool TPipe::IsPathOnFloor(const TPipePath* Path, const IPlan* Plan) const
{
  if (FilterOff())
    return true;
  if (!Path)
    return false;
  double bottom = FloorBottom, top = FloorTop;
  if (Plan && !StoreyBand(Plan, bottom, top)) {
    bottom = Plan->BottomElevation();
    top = Plan->TopElevation();
  }
  if (Path->Buried && Path->ShowOnServiceBoxFloor) {
    double c = 0;
    if (const TPipePart* box = ServiceBoxPart; box && box->GetKnot() && Project)
      if (const IPlan* at = Project->NetAtElevation(false, box->GetKnot()->Z))
        c = at->BottomElevation();
    if (bottom == c)
      return true;
    if (bottom < c)
      return false;
  }
  const bool ground = bottom == 0 && !HasBasements(Plan);
  return SpanMeetsBand(Path->Knot1->Z, Path->Knot2->Z, bottom, top, ground);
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
