// The per-class cast the recalculation uses gives dynamic_cast's answer for
// every part and plan class, on the first object of a class and on later
// ones (whose answer comes from the class's kept entry).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "tests/model/network/NetworkFakes.h"

namespace {
struct ClassCastTest : NetworkFixture {
  /// Two parts of every class the load pass and the marks tell apart, each
  /// on its own segment, in an order that mixes the classes.
  std::vector<TPipePart*> Parts()
  {
    const std::vector<std::function<std::unique_ptr<TPipePart>(TPipePath*)>> makers = {
        [this](TPipePath* P) { return std::make_unique<TVane>(Net.get(), P, 1); },
        [this](TPipePath* P) { return std::make_unique<TCounter>(Net.get(), P, 0, false); },
        [this](TPipePath* P) { return std::make_unique<TKombi>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TSofben>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TSoba>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TOcak>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TGnCihaz>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TKazan>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TKombiKazan>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TRegulator>(Net.get(), P); },
        [this](TPipePath* P) { return std::make_unique<TToprak>(Net.get(), P); },
    };
    std::vector<TPipePart*> out;
    double x = 0;
    for (int round = 0; round < 2; ++round)
      for (const auto& make : makers) {
        TPipePath* seg = Segment({x, 0, 10}, {x + 5, 0, 10});
        x += 10;
        out.push_back(Net->AddPart(make(seg)));
      }
    return out;
  }
};

/// ClassCast<To> and dynamic_cast<To*> agree on P, asked twice, also const.
template <class To>
void ExpectSameAsDynamic(TPipePart* P)
{
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ClassCast<To>(P), dynamic_cast<To*>(P));
    const TPipePart* c = P;
    EXPECT_EQ(ClassCast<const To>(c), dynamic_cast<const To*>(c));
  }
}
} // namespace

TEST_F(ClassCastTest, PartsCastAsDynamicCastDoes)
{
  int hits = 0;
  for (TPipePart* p : Parts()) {
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE(typeid(*p).name());
    ExpectSameAsDynamic<TVane>(p);
    ExpectSameAsDynamic<TCounter>(p);
    ExpectSameAsDynamic<TRegulator>(p);
    ExpectSameAsDynamic<TCihaz>(p);
    ExpectSameAsDynamic<TKombi>(p);
    ExpectSameAsDynamic<TSofben>(p);
    ExpectSameAsDynamic<TSoba>(p);
    ExpectSameAsDynamic<TOcak>(p);
    ExpectSameAsDynamic<TGnCihaz>(p);
    ExpectSameAsDynamic<TKazan>(p);
    ExpectSameAsDynamic<TKombiKazan>(p);
    // The appliance interface is a second base: the cast shifts the pointer.
    ExpectSameAsDynamic<IAppliance>(p);
    if (auto* a = ClassCast<IAppliance>(p)) {
      ++hits;
      EXPECT_NE(static_cast<void*>(a), static_cast<void*>(p));
    }
  }
  EXPECT_EQ(hits, 14);  // two each of the seven appliance classes
  EXPECT_EQ(ClassCast<TVane>(static_cast<TPipePart*>(nullptr)), nullptr);
}

TEST_F(ClassCastTest, PlansCastFromTheirSecondBase)
{
  FakeNetPlan other;
  for (IPlan* p : {static_cast<IPlan*>(Plan.get()), static_cast<IPlan*>(&other), static_cast<IPlan*>(Plan.get())}) {
    EXPECT_EQ(ClassCast<TNet>(p), dynamic_cast<TNet*>(p));
    EXPECT_EQ(ClassCast<const TNet>(static_cast<const IPlan*>(p)), dynamic_cast<const TNet*>(p));
  }
  EXPECT_EQ(ClassCast<TNet>(static_cast<IPlan*>(Plan.get())), Plan.get());
  EXPECT_EQ(ClassCast<TNet>(static_cast<IPlan*>(nullptr)), nullptr);
}
