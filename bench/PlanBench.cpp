// The plan's costs on a storey of about 2,000 walls (a grid of 31 x 31
// rooms): the region rebuild after an edit (budget 100 ms) and the refresh
// of walls and joints (budget 20 ms), release build.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "BenchMain.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"

namespace {
constexpr int kCells = 31; // 31 * 32 * 2 = 1,984 walls

/// A plan without a drawing holding a grid of rooms 100 units wide.
std::unique_ptr<TNet> GridPlan()
{
  auto plan = std::make_unique<TNet>(nullptr, nullptr, 1);
  std::vector<TNetPoint*> nodes;
  for (int y = 0; y <= kCells; ++y)
    for (int x = 0; x <= kCells; ++x)
      nodes.push_back(plan->AddNode(DoublePoint(x * 100.0, y * 100.0)));
  auto at = [&](int x, int y) { return nodes[static_cast<size_t>(y * (kCells + 1) + x)]; };
  for (int y = 0; y <= kCells; ++y)
    for (int x = 0; x < kCells; ++x)
      plan->AddPath(at(x, y), at(x + 1, y), 0);
  for (int x = 0; x <= kCells; ++x)
    for (int y = 0; y < kCells; ++y)
      plan->AddPath(at(x, y), at(x, y + 1), 0);
  plan->Refresh();
  plan->RebuildRegions(nullptr, true);
  return plan;
}

void BM_RebuildRegions(benchmark::State& State)
{
  auto plan = GridPlan();
  for (auto _ : State)
    plan->RebuildRegions(nullptr, true);
  State.counters["walls"] = static_cast<double>(plan->Paths.size());
  State.counters["rooms"] = static_cast<double>(plan->Rooms.size());
}
BENCHMARK(BM_RebuildRegions)->Unit(benchmark::kMillisecond);

void BM_Refresh(benchmark::State& State)
{
  auto plan = GridPlan();
  for (auto _ : State)
    plan->Refresh();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
