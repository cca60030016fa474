#pragma once
// A network on a storey plan with one wall, the before-change hook counted,
// and a check that a refused command leaves the network as it was.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "tests/model/network/CalcFixture.h"

/// Knot places and counts: what "the network is unchanged" compares.
struct TShape {
  std::vector<TDoublePoint> Knots;
  std::vector<std::pair<int32_t, int32_t>> Paths;
  size_t Parts = 0;
  bool operator==(const TShape&) const = default;
};

inline TShape ShapeOf(const TPipe& Net)
{
  TShape s;
  for (const auto& k : Net.Knots)
    s.Knots.push_back(k->Position());
  for (const auto& p : Net.Paths)
    s.Paths.push_back({Net.IndexOfKnot(p->Knot1), Net.IndexOfKnot(p->Knot2)});
  s.Parts = Net.Parts.size();
  return s;
}

/// The root at (0, 0, 50) on a storey plan (band 0-100) with a wall along
/// y = 40 from x = -50 to 150 (faces at 37 and 43); length scale 50 (1 cm =
/// 0.2 units).
struct PipeEdit : CalcTest {
  int32_t Hooks = 0;
  PipeEdit()
  {
    Net->Net = Plan.get();
    Plan->Wall(-50, 40, 150, 40);
    // The wall's ends are the plan's snap points.
    Plan->AddSnapPoint(DoublePoint(-50, 40));
    Plan->AddSnapPoint(DoublePoint(150, 40));
    BeforeChangeHook::Set([this] { ++Hooks; });
  }
  ~PipeEdit() override { BeforeChangeHook::Reset(); }
  void Recalc() { Net->Recalculate(false, false); }
  /// Expects the call to raise Message and to leave the network as it was.
  void ExpectRefused(const std::function<void()>& Call, const QString& Message)
  {
    const TShape before = ShapeOf(*Net);
    try {
      Call();
      ADD_FAILURE() << "no refusal, expected " << Message.toStdString();
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), Message);
    }
    EXPECT_EQ(ShapeOf(*Net), before);
  }
};

