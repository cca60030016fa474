// The network as a storey plan reads it: the parts standing on its walls,
// and the segments, valves and appliances shown on its storey.

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"

// Moves parts from one wall to another, lists what a storey plan shows of the network, and sets
// the network's start at a service box. The three plan queries return fresh lists in the order of
// Paths or Parts, empty for a null plan. Segments are matched by height against the plan's levels,
// valves and appliances by their Net pointer.
void TPipe::MovePartsToWall(const TNetPath* From, TNetPath* To, double Base, bool Reversed)
{
  for (auto& p : Parts)
    if (p->Wall == From) {
      p->Wall = To;
      // With Base 500 and an offset of 120 the part ends up at 620, or at 380 when Reversed.
      p->WallOffset = Reversed ? Base - p->WallOffset : Base + p->WallOffset;
    }
}

std::vector<TPlanPipeSegment> TPipe::SegmentsOnPlan(const TNet* Plan) const
{
  std::vector<TPlanPipeSegment> out;
  if (!Plan)
    return out;
  const double bottom = Plan->BottomLevel;
  const double top = Plan->TopLevel;
  // The top is outside the band: between levels 300 and 600, a knot at 300 counts and one at 600
  // doesn't.
  auto inBand = [&](double Z) { return bottom <= Z && Z < top; };
  for (const auto& s : Paths) {
    if (!s->Knot1 || !s->Knot2)
      continue;
    const double z1 = s->Knot1->Z;
    const double z2 = s->Knot2->Z;
    // An end in the storey's band, or a run through it.
    if (inBand(z1) || inBand(z2) || (std::min(z1, z2) < bottom && std::max(z1, z2) >= top))
      out.push_back({s->Knot1->Position(), s->Knot2->Position(), s->FedByCounter, s.get()});
  }
  return out;
}

std::vector<TPlanValve> TPipe::ValvesOnPlan(const TNet* Plan) const
{
  std::vector<TPlanValve> out;
  if (!Plan)
    return out;
  for (const auto& p : Parts) {
    const auto* v = dynamic_cast<const TVane*>(p.get());
    if (!v || v->Net != Plan)
      continue;
    TPlanValve pv;
    pv.Position = v->KnotPoint();
    pv.Kind = v->Kind;
    pv.UnitKind = v->UnitKindValue;
    pv.Future = v->Future;
    pv.UnitCount = v->UnitCount;
    pv.FlatCount = v->DomesticFlats;
    pv.ShopCount = v->DomesticShops;
    pv.AdditionalUnitCount = v->ExtraShops;
    out.push_back(pv);
  }
  return out;
}

std::vector<TPlanAppliance> TPipe::AppliancesOnPlan(const TNet* Plan) const
{
  std::vector<TPlanAppliance> out;
  if (!Plan)
    return out;
  for (const auto& p : Parts) {
    const auto* a = dynamic_cast<const TCihaz*>(p.get());
    if (!a || a->Net != Plan)
      continue;
    // kcal/h to kW; a boiler's power counts in whole kW.
    double kw = a->Power / 860.0;
    // 20000 kcal/h gives about 23.26 kW, which a TKazan reports as 23.
    if (dynamic_cast<const TKazan*>(a))
      kw = std::round(kw);
    out.push_back({a->BodyPoint, kw});
  }
  return out;
}

void TPipe::StartAtServiceBox(double X, double Y, int32_t HeightCm)
{
  CalcEnabled = true;
  if (!RootKnot)
    RootKnot = AddKnot(DoublePoint(0, 0), 0);
  RootKnot->X = X;
  RootKnot->Y = Y;
  // Centimetres become millimetres and are then scaled: 150 cm at a MapScale of 50 gives 30, and
  // the fixed 3 makes it 33.
  RootKnot->Z = HeightCm * 10.0 / MapScale + 3;
  ServiceBoxPart = AddPart(std::make_unique<TSBox>(this, uint8_t{0}, RootKnot));
  SelectionKind = pskPart;
  // The index can be asked for only after AddPart has put the box in the list.
  SelectionIndex = IndexOfPart(ServiceBoxPart);
}
