/*
 * Checks how an event engine hands its state to subscribers. Each test builds an engine with an
 * id, a number, a text and a double, subscribes callbacks under the address of a local int, then
 * calls setters and looks at what arrived. A Recorder's callback appends each delivery to a list,
 * so a test can read the newest entry or the total. Subscribing delivers once by itself, so the
 * tests that count either clear that delivery first or include it.
 */
#include <gtest/gtest.h>

#include "cad/foundation/TEventEngine.h"

namespace {

struct Call {
  TObject* subscriber;
  int32_t id;
  int32_t num;
  QString text;
  double dbl;
  bool enabled;
};

struct Recorder {
  std::vector<Call> calls;
  // The callback captures this, so the Recorder has to stay alive and in place for as long as the
  // engine may call it.
  TEventCallback Callback()
  {
    return [this](TObject* s, int32_t id, int32_t n, const QString& t, double d, bool e) {
      calls.push_back({s, id, n, t, d, e});
    };
  }
};

}  // namespace

TEST(TEventEngineTest, SubscribingTellsTheCurrentStateAtOnce)
{
  TEventEngine e(42, 3, QStringLiteral("Çizgi"), 1.5);
  EXPECT_TRUE(e.CEnable());
  Recorder r;
  int button = 0;
  TEventItem* item = e.Subscribe(&button, r.Callback());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Subscriber, &button);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].subscriber, &button);
  EXPECT_EQ(r.calls[0].id, 42);
  EXPECT_EQ(r.calls[0].num, 3);
  EXPECT_EQ(r.calls[0].text, QStringLiteral("Çizgi"));
  EXPECT_EQ(r.calls[0].dbl, 1.5);
  EXPECT_TRUE(r.calls[0].enabled);
  // An empty callback is refused with null and adds no entry, so the count below stays 1.
  EXPECT_EQ(e.Subscribe(&button, TEventCallback()), nullptr);
  EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(TEventEngineTest, EverySetterNotifiesEveryTimeInSubscriptionOrder)
{
  TEventEngine e(7, 0, QString(), 0);
  std::vector<int> order;
  int a = 0, b = 0;
  e.Subscribe(&a, [&](TObject*, int32_t, int32_t, const QString&, double, bool) { order.push_back(1); });
  e.Subscribe(&b, [&](TObject*, int32_t, int32_t, const QString&, double, bool) { order.push_back(2); });
  // Drops the deliveries made by subscribing, which leaves only those of the setters to compare.
  order.clear();
  e.SetIntValue(5);
  e.SetIntValue(5);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2})) << "the same value twice notifies twice";

  Recorder r;
  int c = 0;
  e.Subscribe(&c, r.Callback());
  e.SetChecked(true);
  EXPECT_EQ(r.calls.back().num, 1);
  e.SetChecked(false);
  EXPECT_EQ(r.calls.back().num, 0);
  e.SetFloatValue(2.5);
  EXPECT_EQ(r.calls.back().dbl, 2.5);
  e.SetText(QStringLiteral("Yay"));
  EXPECT_EQ(r.calls.back().text, QStringLiteral("Yay"));
  e.SetValues(9, QStringLiteral("Daire"), -1);
  EXPECT_EQ(r.calls.back().num, 9);
  EXPECT_EQ(r.calls.back().text, QStringLiteral("Daire"));
  EXPECT_EQ(r.calls.back().dbl, -1);
  // One delivery from subscribing plus five setter calls; SetValues changes three values but
  // notifies once.
  EXPECT_EQ(r.calls.size(), 6u);
}

TEST(TEventEngineTest, ValueSettersKeepADisabledCommandDisabled)
{
  TEventEngine e(1, 0, QString(), 0);
  Recorder r;
  int s = 0;
  e.Subscribe(&s, r.Callback());
  e.SetEnabled(false);
  EXPECT_FALSE(r.calls.back().enabled);
  e.SetIntValue(3);
  EXPECT_FALSE(r.calls.back().enabled) << "a value change does not enable the command's buttons again";
  e.SetValues(1, QString(), 0);
  e.SetChecked(true);
  e.SetText(QStringLiteral("x"));
  e.SetFloatValue(1);
  // Starts at 1 because entry 0 was delivered on subscribing, while the command was still enabled.
  for (size_t i = 1; i < r.calls.size(); ++i)
    EXPECT_FALSE(r.calls[i].enabled);
  // A button that comes later learns that the command is disabled.
  Recorder late;
  int t = 0;
  e.Subscribe(&t, late.Callback());
  EXPECT_FALSE(late.calls.back().enabled);
  e.SetEnabled(true);
  EXPECT_TRUE(late.calls.back().enabled);
}

TEST(TEventEngineTest, UnsubscribeRemovesOnlyTheFirstEntry)
{
  TEventEngine e(1, 0, QString(), 0);
  Recorder r;
  int s = 0;
  e.Subscribe(&s, r.Callback());
  e.Subscribe(&s, r.Callback());
  e.Unsubscribe(&s);
  // Null matches no entry, so the second one must survive this call.
  e.Unsubscribe(nullptr);
  r.calls.clear();
  e.SetIntValue(1);
  EXPECT_EQ(r.calls.size(), 1u) << "the second entry still receives";
  e.Unsubscribe(&s);
  e.SetIntValue(2);
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST(TEventEngineTest, ASubscriberMayLeaveDuringANotification)
{
  TEventEngine e(1, 0, QString(), 0);
  int a = 0, b = 0;
  int bCalls = 0;
  e.Subscribe(&a, [&](TObject*, int32_t, int32_t n, const QString&, double, bool) {
    // Subscribing delivers the number 0 at once; the check holds the removal back until
    // SetIntValue(1).
    if (n == 1) {
      e.Unsubscribe(&a);
      e.Unsubscribe(&b);
    }
  });
  e.Subscribe(&b, [&](TObject*, int32_t, int32_t, const QString&, double, bool) { ++bCalls; });
  bCalls = 0;
  e.SetIntValue(1);
  EXPECT_EQ(bCalls, 0) << "an entry removed during the walk is not called";
  EXPECT_EQ(e.SubscriberCount(), 0u);
}
