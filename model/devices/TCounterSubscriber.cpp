// The meter's side of the gas company's subscriber lookup.

#include "model/devices/MeterSubscriber.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"

// The valve stored on the feeding segment wins; the search by knot in GetConsumptionVane runs only
// when none is stored. No feeding segment, no valve or a part that is no IValve gives nullptr.
IValve* TCounter::ConsumptionValve()
{
  const TPipePath* feed = FeedVanePath ? FeedVanePath : Path;
  if (!feed)
    return nullptr;
  TPipePart* vane = feed->ConsumptionVane ? feed->ConsumptionVane : feed->GetConsumptionVane();
  return dynamic_cast<IValve*>(vane);
}

void TCounter::SetSubscriber(const QString& Number, const QString& Name, int32_t TypeCode,
                             const QString& IdentityNumber)
{
  SubscriberNo = Number;
  CustomerName = Name;
  GdfSubscriberType = TypeCode;
  SubscriberId = IdentityNumber;
}

void ResetMeterSubscriber(TVane& Vane)
{
  TPipe* net = Vane.Pipe;
  if (!net || !Vane.Path)
    return;
  // A meter is matched by the same fallback ConsumptionValve uses, FeedVanePath before Path.
  // Several meters may share the segment, so the loop goes on after a match.
  for (auto& p : net->Parts) {
    auto* meter = dynamic_cast<TCounter*>(p.get());
    if (!meter || (meter->FeedVanePath ? meter->FeedVanePath : meter->Path) != Vane.Path)
      continue;
    meter->CustomerName.clear();
    meter->SubscriberNo.clear();
    meter->SubscriberId.clear();
    if (auto* valve = dynamic_cast<TVane*>(meter->ConsumptionValve()))
      valve->SubscriberText.clear();
  }
}
