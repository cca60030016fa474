// What the network's checks and the sheets ask of valves, meters, line
// regulators and boilers.

#include <QSet>
#include <algorithm>
#include <cmath>

#include "model/devices/SegmentWalk.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNetRegion.h"

// ---------------------------------------------------------------------------
// Walks
// ---------------------------------------------------------------------------

std::vector<TPipePath*> PathsLeaving(const TPipe& Net, const TPipeKnot* Knot)
{
  // A null Knot gives an empty list, so callers can hand over an end or output knot without
  // testing it. The order is that of the network's segment list.
  std::vector<TPipePath*> list;
  for (const auto& p : Net.Paths)
    if (Knot && p->GetStartKnot() == Knot)
      list.push_back(p.get());
  return list;
}

std::vector<TPipePart*> PartsOn(const TPipe& Net, const TPipePath* Segment)
{
  std::vector<TPipePart*> list;
  for (const auto& part : Net.Parts)
    if (Segment && part->Path == Segment)
      list.push_back(part.get());
  return list;
}

// A negative Kind accepts any valve; otherwise the kind must match exactly. Parts whose VaneKind
// is negative are no valves. With several matches the first in part order is returned.
TVane* ValveOn(const TPipe& Net, const TPipePath* Segment, int32_t Kind)
{
  for (TPipePart* part : PartsOn(Net, Segment))
    if (part->VaneKind() >= 0 && (Kind < 0 || part->VaneKind() == Kind))
      return dynamic_cast<TVane*>(part);
  return nullptr;
}

// Walks depth first with its own stack, and the segment itself comes first in the result. Besides
// the end knot it follows the output knots of the parts on a segment, which carries the walk past
// a meter to the piping behind it.
std::vector<TPipePath*> SubtreeFrom(const TPipe& Net, TPipePath* Segment)
{
  std::vector<TPipePath*> order;
  std::vector<TPipePath*> stack;
  if (Segment)
    stack.push_back(Segment);
  while (!stack.empty()) {
    TPipePath* s = stack.back();
    stack.pop_back();
    // A segment can be pushed more than once, for instance when the piping forms a loop. Skipping
    // those already listed is what ends the walk.
    if (std::find(order.begin(), order.end(), s) != order.end())
      continue;
    order.push_back(s);
    std::vector<const TPipeKnot*> ends{s->GetEndKnot()};
    for (TPipePart* part : PartsOn(Net, s))
      if (TPipeKnot* out = part->OutKnot())
        ends.push_back(out);
    for (const TPipeKnot* k : ends) {
      std::vector<TPipePath*> next = PathsLeaving(Net, k);
      // Pushed in reverse so that the first branch is popped first. If A ends where B and C start,
      // C is pushed before B, and the result is A, B, all that is newly reached from B, then C.
      for (auto it = next.rbegin(); it != next.rend(); ++it)
        stack.push_back(*it);
    }
  }
  return order;
}

namespace {
/// The appliances standing on the segments, in the network's part order.
std::vector<TCihaz*> AppliancesOn(const TPipe& Net, const std::vector<TPipePath*>& Segments)
{
  std::vector<TCihaz*> list;
  for (const auto& part : Net.Parts)
    if (auto* c = dynamic_cast<TCihaz*>(part.get()))
      if (std::find(Segments.begin(), Segments.end(), c->Path) != Segments.end())
        list.push_back(c);
  return list;
}
} // namespace

// ---------------------------------------------------------------------------
// Valve
// ---------------------------------------------------------------------------

bool TVane::IsNonDomesticLoad() const
{
  // One condition is enough: unit kind 2 or 3, or a segment marked as feeding a boiler. Without a
  // segment only the unit kind counts.
  return UnitKindValue == 2 || UnitKindValue == 3 || (Path && Path->FeedsBoiler);
}

bool TVane::HasSpecialUnitNumber() const
{
  static const QSet<QString> special{QStringLiteral("888"), QStringLiteral("999"), QStringLiteral("8888"),
                                     QStringLiteral("9999")};
  return special.contains(UnitNumber);
}

// ---------------------------------------------------------------------------
// Meter
// ---------------------------------------------------------------------------

TVane* TCounter::GetConsumptionVane() const
{
  if (!Pipe || !FeedVanePath)
    return nullptr;
  // The valve is found by its knot, not by its segment: it must be of kind 1 and stand at the end
  // knot of the feeding segment.
  const TPipeKnot* knot = FeedVanePath->GetEndKnot();
  for (const auto& part : Pipe->Parts)
    if (part->VaneKind() == 1 && part->GetKnot() == knot)
      return dynamic_cast<TVane*>(part.get());
  return nullptr;
}

QString TCounter::GetUnitText()
{
  TVane* v = GetConsumptionVane();
  return v ? v->GetUnitText() : QString();
}

TPipePath* TCounter::GetOutletPath() const
{
  if (!Pipe || !OutputKnot)
    return nullptr;
  // If several segments leave the output knot, the first in the network's list stands for the
  // outlet, and the methods built on it see only that branch.
  std::vector<TPipePath*> out = PathsLeaving(*Pipe, OutputKnot);
  return out.empty() ? nullptr : out.front();
}

std::vector<IAppliance*> TCounter::FedAppliances()
{
  std::vector<IAppliance*> list;
  // GetOutletPath returns nullptr when Pipe is null, so an outlet found here also proves that Pipe
  // can be dereferenced.
  if (TPipePath* outlet = GetOutletPath())
    for (TCihaz* c : AppliancesOn(*Pipe, SubtreeFrom(*Pipe, outlet)))
      list.push_back(c);
  return list;
}

bool TCounter::FeedsBoiler()
{
  for (IAppliance* a : FedAppliances())
    if (dynamic_cast<TKazan*>(a))
      return true;
  return false;
}

double TCounter::UnitRegionArea()
{
  auto* unit = dynamic_cast<TNetRegion*>(GetUnit());
  // Without a unit the answer is -1, not the 100 that UnitArea falls back to, so callers can tell
  // a missing unit from a real area.
  return unit ? unit->GetDublexArea() : -1.0;
}

namespace {
/// A unit's area rounded to whole m², at most 9999; 100 without a unit.
double UnitArea(TNetRegion* Unit, double (TNetRegion::*Area)())
{
  if (!Unit)
    return 100;
  // In the default rounding mode nearbyint takes halves to the even neighbour: 82.5 becomes 82 and
  // 83.5 becomes 84. An area of 12000 is cut to 9999.
  return std::min(9999.0, std::nearbyint((Unit->*Area)()));
}
} // namespace

double TCounter::GetUnitArea() { return UnitArea(dynamic_cast<TNetRegion*>(GetUnit()), &TNetRegion::GetDublexNetArea); }

double TCounter::GetGrossArea() { return UnitArea(dynamic_cast<TNetRegion*>(GetUnit()), &TNetRegion::GetBuiltArea); }

bool TCounter::IsNonDomestic()
{
  // The shop valve is tested before the outlet, so a shop's meter counts as non-domestic even
  // while nothing is connected behind it.
  TVane* v = GetConsumptionVane();
  if (v && v->IsCommercialShop())
    return true;
  TPipePath* outlet = GetOutletPath();
  if (!outlet)
    return false;
  if (FeedsBoiler())
    return true;
  // The limit itself is still domestic. With the fallback of 5.0, a flow of 5.0 gives false and
  // 5.1 gives true.
  const double limit = Pipe->Project ? Pipe->Project->InUnitConsumptionLimit() : 5.0;
  return outlet->GetFlow() > limit;
}

bool TCounter::AllAppliancesInOneRoom(const TPipePath* Segment)
{
  // Without a Segment the test starts at the meter's outlet. No network, no start or no appliance
  // at all gives true, as nothing contradicts a single room.
  TPipePath* start = Segment ? const_cast<TPipePath*>(Segment) : GetOutletPath();
  if (!Pipe || !start)
    return true;
  // A flag marks the first appliance because a null room is a valid value to compare. Two
  // appliances without a room agree; one with a room and one without do not.
  bool first = true;
  IPlanRegion* room = nullptr;
  for (TCihaz* c : AppliancesOn(*Pipe, SubtreeFrom(*Pipe, start))) {
    IPlanRegion* r = c->GetRoom();
    if (!first && r != room)
      return false;
    room = r;
    first = false;
  }
  return true;
}

bool TCounter::FeedsOneApplianceOnly() const
{
  TPipePath* s = GetOutletPath();
  std::vector<const TPipePath*> walked;
  // Follows the line as long as exactly one segment leaves each end knot. A fork gives false, and
  // so does a return to a segment already walked. Parts are looked at only on the segment where
  // the line ends.
  while (s && std::find(walked.begin(), walked.end(), s) == walked.end()) {
    walked.push_back(s);
    std::vector<TPipePath*> next = PathsLeaving(*Pipe, s->GetEndKnot());
    if (next.empty()) {
      for (TPipePart* part : PartsOn(*Pipe, s))
        if (part->IsAppliance())
          return true;
      return false;
    }
    if (next.size() > 1)
      return false;
    s = next.front();
  }
  return false;
}

bool TCounter::HasFilterUpstream(const TPipePart& Part, bool StopAtValve)
{
  if (!Part.Pipe)
    return false;
  const TPipe& net = *Part.Pipe;
  std::vector<const TPipePath*> walked;
  for (TPipePath* s = Part.Path; s && std::find(walked.begin(), walked.end(), s) == walked.end();
       s = s->GetFeedingPath()) {
    walked.push_back(s);
    // The filter test comes before the stop tests, so a filter on the very segment that ends in a
    // fork or carries a valve still counts. Segments further up are then no longer searched.
    for (TPipePart* p : PartsOn(net, s))
      if (dynamic_cast<TFiltre*>(p))
        return true;
    if (PathsLeaving(net, s->GetEndKnot()).size() > 1 || (StopAtValve && ValveOn(net, s, -1)))
      return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Line regulator
// ---------------------------------------------------------------------------

TVane* TRegulatorX::GetOutletValve() const
{
  if (!Pipe || !Path || !OutputKnot)
    return nullptr;
  const int32_t line = Path->LineNo;
  double length = 0;
  std::vector<TPipePath*> next = PathsLeaving(*Pipe, OutputKnot);
  std::vector<const TPipePath*> walked;
  // The search goes on only while the line does not fork and keeps the line number of the
  // regulator's own segment.
  while (next.size() == 1) {
    TPipePath* s = next.front();
    if (s->LineNo != line || std::find(walked.begin(), walked.end(), s) != walked.end())
      return nullptr;
    walked.push_back(s);
    length += s->GetLength();
    // Whole segments are added up before the test: lengths of 600 and 400 reach exactly 1000 and
    // pass, while 600 and 401 end the search even if the valve stands early on the second segment.
    if (length > 1000)
      return nullptr;
    TVane* valve = nullptr;
    for (TPipePart* p : PartsOn(*Pipe, s)) {
      // A part that is no valve blocks the search, wherever it stands on the segment. All parts
      // are therefore checked before the valve found is returned.
      if (p->VaneKind() < 0)
        return nullptr;
      if (!valve)
        valve = dynamic_cast<TVane*>(p);
    }
    if (valve)
      return valve;
    next = PathsLeaving(*Pipe, s->GetEndKnot());
  }
  return nullptr;
}

bool TRegulatorX::HasMainOrSafetyValveBefore() const
{
  if (!Pipe || !Path)
    return false;
  auto guards = [this](const TPipePath* s) {
    for (TPipePart* p : PartsOn(*Pipe, s))
      if (p->VaneKind() == 0 || p->VaneKind() == 3 || dynamic_cast<TRegulator*>(p))
        return true;
    return false;
  };
  if (guards(Path))
    return true;
  // The search goes back by one segment only, and only when a filter shares the regulator's
  // segment.
  for (TPipePart* p : PartsOn(*Pipe, Path))
    if (dynamic_cast<TFiltre*>(p)) {
      const TPipePath* feeding = Path->GetFeedingPath();
      return feeding && guards(feeding);
    }
  return false;
}

// ---------------------------------------------------------------------------
// Boiler
// ---------------------------------------------------------------------------

bool TKazan::IsCommercialHeating() const
{
  // Relies on the valve stored on the segment and does no search of its own. A shop valve is
  // enough; a boiler room valve also needs unit number 888 or 8888.
  const auto* v = Path ? dynamic_cast<const TVane*>(Path->ConsumptionVane) : nullptr;
  if (!v)
    return false;
  return v->IsShopValve() ||
         (v->IsBoilerRoomValve() && (v->UnitNumber == QLatin1String("888") || v->UnitNumber == QLatin1String("8888")));
}
