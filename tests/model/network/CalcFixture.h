#pragma once
// A network on the fake project with the calculation on and helpers that
// put valves, meters and appliances on its segments.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "tests/model/network/NetworkFakes.h"

struct CalcTest : NetworkFixture {
  TPipeKnot* Root = nullptr;
  CalcTest()
  {
    Root = Net->RootKnot = Knot(0, 0, 50);
    Net->CalcEnabled = true;
  }
  /// An emptied network, calculation on, its root at elevation 50.
  void Reset()
  {
    Net->Clear();
    Root = Net->RootKnot;
    Root->Z = 50;
    Net->CalcEnabled = true;
  }
  /// A segment from A to a new knot.
  TPipePath* To(TPipeKnot* A, double X, double Y, double Z = 50) { return Path(A, Knot(X, Y, Z)); }
  template <class T, class... Args>
  T* Add(Args&&... A)
  {
    return static_cast<T*>(Net->AddPart(std::make_unique<T>(Net.get(), std::forward<Args>(A)...)));
  }
  TVane* Vane(TPipePath* P, uint8_t Kind, uint8_t UnitKind = 0, double Load = 3.5)
  {
    auto* v = Add<TVane>(P, Kind);
    v->UnitKindValue = UnitKind;
    v->Load = Load;
    return v;
  }
  /// A main shut-off valve without units: the segment carries Flow m³/h.
  TVane* Flow(TPipePath* P, double Flow)
  {
    TVane* v = Vane(P, 0);
    v->ExtraShops = 0;
    v->ExtraFlow = Flow;
    return v;
  }
  TCounter* Meter(TPipePath* P) { return Add<TCounter>(P, uint8_t{0}, false); }
  /// An appliance of class T with the power (kcal/h).
  template <class T>
  T* Appliance(TPipePath* P, int32_t Power)
  {
    auto* a = Add<T>(P);
    a->Power = Power;
    return a;
  }
};

