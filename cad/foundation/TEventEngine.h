#pragma once
// The GUI-event registry entry: the state of one numbered command of the CAD
// component (integer value, text, floating value, enabled flag) and the
// objects that follow it. Every setter tells every subscriber at once.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"

/// Called with (subscriber, event id, integer value, text, floating value, enabled).
using TEventCallback =
    std::function<void(TObject* Subscriber, int32_t EventId, int32_t Numval, const QString& StrVal, double DblVal,
                       bool CEnable)>;

/// One subscriber of an event and the procedure that tells it.
class TEventItem {
public:
  TEventItem(TObject* ASubscriber, TEventCallback ACallback);
  TObject* Subscriber = nullptr;
  TEventCallback Callback;
};

/// The state of one GUI event and its subscribers (owned).
class TEventEngine {
public:
  /// Stores the values; enabled; no subscribers.
  TEventEngine(int32_t AEventId, int32_t ANumval, const QString& AStrVal, double ADblVal);
  TEventEngine(const TEventEngine&) = delete;
  TEventEngine& operator=(const TEventEngine&) = delete;
  ~TEventEngine();

  int32_t EventId() const { return eventId_; }
  int32_t Numval() const { return numval_; }
  const QString& StrVal() const { return strVal_; }
  double DblVal() const { return dblVal_; }
  bool CEnable() const { return enabled_; }
  /// The subscriber entries (owned by the engine) in the order of subscription.
  size_t SubscriberCount() const { return subscribers_.size(); }
  const std::vector<std::unique_ptr<TEventItem>>& Subscribers() const { return subscribers_; }

  /// Store the values, then notify (every call notifies, changed or not).
  void SetValues(int32_t ANumval, const QString& AStrVal, double ADblVal);
  /// Numval 1 for true, 0 for false, then notify.
  void SetChecked(bool Flag);
  void SetIntValue(int32_t Value);
  void SetFloatValue(double Value);
  void SetText(const QString& Text);
  /// Stores the enabled flag, then notifies.
  void SetEnabled(bool Flag);

  /// Appends a subscriber and tells it the current state at once; nullptr
  /// (nothing added) for an empty callback. The entry is owned by the engine.
  TEventItem* Subscribe(TObject* Subscriber, TEventCallback Callback);
  /// Removes the first entry of Subscriber; later entries of it stay.
  void Unsubscribe(TObject* Subscriber);

private:
  void Notify();

  int32_t eventId_ = 0;
  std::vector<std::unique_ptr<TEventItem>> subscribers_;
  int32_t numval_ = 0;
  QString strVal_;
  double dblVal_ = 0;
  bool enabled_ = true;
};
