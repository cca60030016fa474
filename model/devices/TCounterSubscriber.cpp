// The meter's side of the gas company's subscriber lookup.

#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"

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
