#pragma once
// Test doubles of the project and the network as a plan sees them, and a
// plan fixture on a render engine with a fixed transform.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <set>
#include <tuple>
#include <vector>

#include "cad/foundation/EngineBench.h"
#include "model/plan/IPlanNetwork.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"

/// A project with settable options and length scale.
struct FakePlanProject : IPlanProject {
  long double Scale = 50.0L;
  std::set<TPlanOption> Options;
  IPlanNetwork* Net = nullptr;
  long double LengthScale() const override { return Scale; }
  bool PlanOption(TPlanOption Option) const override { return Options.count(Option) > 0; }
  IPlanNetwork* Network() const override { return Net; }
  bool Detached = false;
  int32_t Future = 0;
  /// Pairings of regions; the last one holding a region answers.
  std::vector<std::vector<IPlanRegion*>> Pairings;
  bool IsDetachedHouse() const override { return Detached; }
  int32_t FutureStoreyCount() const override { return Future; }
  std::vector<IPlanRegion*> DuplexPairingOf(const IPlanRegion* Region) const override
  {
    for (auto it = Pairings.rbegin(); it != Pairings.rend(); ++it)
      for (IPlanRegion* r : *it)
        if (r == Region)
          return *it;
    return {};
  }
};

/// A network that records what the plan tells it.
struct FakePlanNetwork : IPlanNetwork {
  const TNetPath* ServiceBoxWall = nullptr;
  std::vector<const TNetPath*> Removed;
  bool HasServiceBoxOn(const TNetPath* Wall) const override { return Wall && Wall == ServiceBoxWall; }
  /// The calls of the two part moves, in order.
  struct TMove {
    const TNetPath* From;
    const TNetPath* To;
    double Value;
    bool Reversed;
  };
  std::vector<TMove> Splits;
  std::vector<TMove> Moves;
  void MovePartsToSplit(TNetPath* Wall, TNetPath* NewWall, double NewLength) override
  {
    Splits.push_back({Wall, NewWall, NewLength, false});
  }
  void MovePartsToWall(const TNetPath* From, TNetPath* To, double Base, bool Reversed) override
  {
    Moves.push_back({From, To, Base, Reversed});
  }
  void WallRemoved(const TNetPath* Wall) override { Removed.push_back(Wall); }
  std::vector<TPlanPipeSegment> Segments;
  std::vector<TPlanValve> Valves;
  std::vector<TPlanAppliance> Appliances;
  std::vector<TPlanPipeSegment> SegmentsOnPlan(const TNet*) const override { return Segments; }
  std::vector<TPlanValve> ValvesOnPlan(const TNet*) const override { return Valves; }
  std::vector<TPlanAppliance> AppliancesOnPlan(const TNet*) const override { return Appliances; }
  /// The calls of StartAtServiceBox: X, Y and the height.
  std::vector<std::tuple<double, double, int32_t>> Starts;
  void StartAtServiceBox(double X, double Y, int32_t HeightCm) override { Starts.emplace_back(X, Y, HeightCm); }
};

/// A plan without a drawing, converting through a bench engine (scale 2:
/// one unit is two pixels) and answering to a fake project.
struct PlanFixture : ::testing::Test {
  EngineBench Bench{2.0};
  FakePlanProject Project;
  std::unique_ptr<TNet> Plan = std::make_unique<TNet>(nullptr, nullptr, 1);

  PlanFixture()
  {
    Plan->Proje = &Project;
    Plan->Engine = &Bench.Engine;
  }
  /// The node at (X, Y), made when there is none.
  TNetPoint* Node(double X, double Y)
  {
    for (const auto& n : Plan->Nodes)
      if (n->X == X && n->Y == Y)
        return n.get();
    return Plan->AddNode(DoublePoint(X, Y));
  }
  /// A region (class Class) through the points in walk order; walls between
  /// consecutive points are made or reused, exterior when Exterior is set.
  TNetRegion* Region(std::vector<std::pair<double, double>> Points, uint8_t Class = 0, uint8_t Exterior = 0)
  {
    auto r = std::make_unique<TNetRegion>(Plan.get());
    r->RegionClass = Class;
    for (size_t i = 0; i < Points.size(); ++i) {
      const auto& a = Points[i];
      const auto& b = Points[(i + 1) % Points.size()];
      TNetPath* w = Plan->AddPath(Node(a.first, a.second), Node(b.first, b.second), Exterior);
      if (Exterior)
        w->Exterior = 1;
      r->AddPath(w);
    }
    auto& list = Class == 0 ? Plan->Rooms : Class == 1 ? Plan->Units : Class == 2 ? Plan->Outlines : Plan->Outlines2;
    list.push_back(std::move(r));
    return list.back().get();
  }
  /// A new empty plan in place of the fixture's (without the engine: no
  /// screen regions, the graph work alone).
  void NewPlan(bool WithEngine = true)
  {
    Plan = std::make_unique<TNet>(nullptr, nullptr, 1);
    Plan->Proje = &Project;
    if (WithEngine)
      Plan->Engine = &Bench.Engine;
  }
  /// Every region holds only live walls of the plan.
  void ExpectLiveWalls()
  {
    std::vector<const TNetPath*> live;
    for (const auto& w : Plan->Paths)
      live.push_back(w.get());
    for (auto* list : {&Plan->Rooms, &Plan->Units, &Plan->Outlines, &Plan->Outlines2})
      for (const auto& r : *list)
        for (const TNetPath* w : r->Paths)
          ASSERT_NE(std::find(live.begin(), live.end(), w), live.end());
  }
  /// A wall from (X1, Y1) to (X2, Y2) on two new nodes.
  TNetPath* Wall(double X1, double Y1, double X2, double Y2, uint8_t Exterior = 0)
  {
    TNetPoint* a = Plan->AddNode(DoublePoint(X1, Y1));
    TNetPoint* b = Plan->AddNode(DoublePoint(X2, Y2));
    return Plan->AddPath(a, b, Exterior);
  }
};

/// Points equal within 1e-4 in X and Y: the library's angles use its
/// truncated pi, which moves points off an axis by about 1e-6 per unit.
inline void ExpectPoint(const TDoublePoint& P, double X, double Y)
{
  EXPECT_NEAR(P.X, X, 1e-4);
  EXPECT_NEAR(P.Y, Y, 1e-4);
}
