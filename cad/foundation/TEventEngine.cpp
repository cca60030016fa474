#include "cad/foundation/TEventEngine.h"

#include <algorithm>

TEventItem::TEventItem(TObject* ASubscriber, TEventCallback ACallback)
    : Subscriber(ASubscriber), Callback(std::move(ACallback))
{
}

TEventEngine::TEventEngine(int32_t AEventId, int32_t ANumval, const QString& AStrVal, double ADblVal)
    : eventId_(AEventId), numval_(ANumval), strVal_(AStrVal), dblVal_(ADblVal)
{
}

TEventEngine::~TEventEngine() = default;

void TEventEngine::SetValues(int32_t ANumval, const QString& AStrVal, double ADblVal)
{
  numval_ = ANumval;
  strVal_ = AStrVal;
  dblVal_ = ADblVal;
  Notify();
}

void TEventEngine::SetChecked(bool Flag)
{
  numval_ = Flag ? 1 : 0;
  Notify();
}

void TEventEngine::SetIntValue(int32_t Value)
{
  numval_ = Value;
  Notify();
}

void TEventEngine::SetFloatValue(double Value)
{
  dblVal_ = Value;
  Notify();
}

void TEventEngine::SetText(const QString& Text)
{
  strVal_ = Text;
  Notify();
}

void TEventEngine::SetEnabled(bool Flag)
{
  enabled_ = Flag;
  Notify();
}

TEventItem* TEventEngine::Subscribe(TObject* Subscriber, TEventCallback Callback)
{
  if (!Callback)
    return nullptr;
  subscribers_.push_back(std::make_unique<TEventItem>(Subscriber, std::move(Callback)));
  TEventItem* item = subscribers_.back().get();
  // The new subscriber learns the whole state, the enabled flag included: a
  // button subscribing to a disabled command must come up disabled.
  const TEventCallback cb = item->Callback;
  cb(item->Subscriber, eventId_, numval_, strVal_, dblVal_, enabled_);
  return item;
}

void TEventEngine::Unsubscribe(TObject* Subscriber)
{
  if (!Subscriber)
    return;
  const auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                               [&](const std::unique_ptr<TEventItem>& e) { return e->Subscriber == Subscriber; });
  if (it != subscribers_.end())
    subscribers_.erase(it);
}

void TEventEngine::Notify()
{
  // Every value setter passes the stored enabled flag, so that setting a
  // disabled command's value does not enable its buttons again. A callback
  // may unsubscribe (itself or others) or subscribe while we walk: walk a
  // snapshot and call only entries that are still subscribed.
  std::vector<TEventItem*> snapshot;
  snapshot.reserve(subscribers_.size());
  for (const auto& e : subscribers_)
    snapshot.push_back(e.get());
  for (TEventItem* item : snapshot) {
    const bool alive = std::any_of(subscribers_.begin(), subscribers_.end(),
                                   [&](const std::unique_ptr<TEventItem>& e) { return e.get() == item; });
    if (!alive)
      continue;
    const TEventCallback cb = item->Callback;  // the entry may go away during the call
    cb(item->Subscriber, eventId_, numval_, strVal_, dblVal_, enabled_);
  }
}
