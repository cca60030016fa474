// The recalculation of generated sites of about 500, 5,000, 50,000 and 500,000
// segments: a header feeding staircases in groups of ten, a riser per
// staircase, on every storey a flat with its consumption valve, meter, combi
// and cooker.
// Every storey plan has four exterior walls round the site, so the building
// entry, wall crossings and exposed marks ask real walls.
// The goal: well under 5 ms at 5,000 segments, growing linearly (release
// build, analysis on).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <memory>
#include <vector>

#include "BenchMain.h"
#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"

namespace {
constexpr int kStoreys = 10;
constexpr double kStoreyHeight = 100;

/// Storeys of plans with four exterior walls round a site Width wide (the
/// header outside, the staircases inside), found by elevation band.
struct BenchProject : IPlanProject {
  std::vector<std::unique_ptr<TNet>> Plans;
  explicit BenchProject(double Width)
  {
    for (int i = 0; i < kStoreys; ++i) {
      auto plan = std::make_unique<TNet>(nullptr, nullptr, 1);
      plan->SetPlanId(i + 1);
      plan->BottomLevel = i * kStoreyHeight;
      plan->TopLevel = (i + 1) * kStoreyHeight;
      TNetPoint* a = plan->AddNode(DoublePoint(100, -50));
      TNetPoint* b = plan->AddNode(DoublePoint(Width, -50));
      TNetPoint* c = plan->AddNode(DoublePoint(Width, 200));
      TNetPoint* d = plan->AddNode(DoublePoint(100, 200));
      for (TNetPath* w : {plan->AddPath(a, b, 0), plan->AddPath(b, c, 0), plan->AddPath(c, d, 0), plan->AddPath(d, a, 0)})
        w->Exterior = 1;
      Plans.push_back(std::move(plan));
    }
  }
  std::vector<IPlan*> ProjectPlans() const override
  {
    std::vector<IPlan*> out;
    for (const auto& p : Plans)
      out.push_back(p.get());
    return out;
  }
  long double LengthScale() const override { return 50.0L; }
  bool PlanOption(TPlanOption) const override { return false; }
  IPlanNetwork* Network() const override { return nullptr; }
  IPlan* NetAtElevation(bool LowestForBelow, double Z) const override
  {
    const int i = Z < 0 ? (LowestForBelow ? 0 : -1) : static_cast<int>(Z / kStoreyHeight);
    return i >= 0 && i < kStoreys ? Plans[static_cast<size_t>(i)].get() : nullptr;
  }
};

/// A site of Risers staircases fed in groups of ten from one header (six
/// segments per flat, one flat a storey).
std::unique_ptr<TPipe> Building(BenchProject& Project, int Risers)
{
  auto net = std::make_unique<TPipe>(nullptr, nullptr, 1);
  net->Project = &Project;
  net->RootKnot = net->AddKnot(DoublePoint(0, 0), 10);
  net->CalcEnabled = true;
  TPipeKnot* header = net->AddKnot(DoublePoint(0, -100), 10);
  net->AddPath(net->RootKnot, header);
  TPipeKnot* group = nullptr;
  for (int r = 0; r < Risers; ++r) {
    if (r % 10 == 0) {
      group = net->AddKnot(DoublePoint(1000.0 * (r / 10 + 1), -100), 10);
      net->AddPath(header, group);
    }
    TPipeKnot* tap = net->AddKnot(DoublePoint(1000.0 * (r / 10 + 1) + 100.0 * (r % 10), 0), 10);
    net->AddPath(group, tap);
    TPipeKnot* below = tap;
    for (int s = 0; s < kStoreys; ++s) {
      const double z = s * kStoreyHeight + 50;
      const double x = tap->X;
      TPipeKnot* up = net->AddKnot(DoublePoint(x, 0), z);
      net->AddPath(below, up);
      below = up;
      TPipePath* branch = net->AddPath(up, net->AddKnot(DoublePoint(x, 20), z));
      auto* vane = static_cast<TVane*>(net->AddPart(std::make_unique<TVane>(net.get(), branch, 1)));
      vane->Load = 3.5;
      TPipePath* toMeter = net->AddPath(branch->Knot2, net->AddKnot(DoublePoint(x, 30), z));
      auto* meter = static_cast<TCounter*>(net->AddPart(std::make_unique<TCounter>(net.get(), toMeter, 0, false)));
      TPipePath* inside = net->AddPath(meter->OutputKnot, net->AddKnot(DoublePoint(x - 3, 50), z));
      TPipePath* combi = net->AddPath(inside->Knot2, net->AddKnot(DoublePoint(x - 13, 50), z));
      net->AddPart(std::make_unique<TKombi>(net.get(), combi));
      TPipePath* cooker = net->AddPath(inside->Knot2, net->AddKnot(DoublePoint(x - 3, 60), z));
      net->AddPart(std::make_unique<TOcak>(net.get(), cooker));
    }
  }
  return net;
}

void BM_Recalculate(benchmark::State& State)
{
  BenchProject project(1000.0 * (static_cast<double>(State.range(0)) / 10 + 2));
  auto net = Building(project, static_cast<int>(State.range(0)));
  net->Recalculate(true, false);
  for (auto _ : State)
    net->Recalculate(true, false);
  State.counters["segments"] = static_cast<double>(net->Paths.size());
  State.SetComplexityN(static_cast<int64_t>(net->Paths.size()));
}
// 8, 83, 833 and 8,333 staircases: about 500, 5,000, 50,000 and 500,000
// segments (the last far beyond any cache, to tell the work per segment from
// the memory's growing cost).
BENCHMARK(BM_Recalculate)->Arg(8)->Arg(83)->Arg(833)->Arg(8333)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }

// The isometric scheme of the same sites with the crossing lines broken: the
// crossings are looked for only among lines whose bounds meet, so the time
// grows about linearly instead of with the square of the line count.
namespace {
void BM_BuildIsoFigures(benchmark::State& State)
{
  BenchProject project(1000.0 * (static_cast<double>(State.range(0)) / 10 + 2));
  auto net = Building(project, static_cast<int>(State.range(0)));
  net->Recalculate(true, false);
  TVRDrawing drawing;
  size_t figures = 0;
  for (auto _ : State) {
    std::vector<std::unique_ptr<TFigure>> list;
    double width = 0, height = 0;
    net->BuildIsoFigures(drawing, list, DoublePoint(10, 0), true, width, height);
    figures = list.size();
  }
  State.counters["segments"] = static_cast<double>(net->Paths.size());
  State.counters["figures"] = static_cast<double>(figures);
  State.SetComplexityN(static_cast<int64_t>(net->Paths.size()));
}
BENCHMARK(BM_BuildIsoFigures)->Arg(8)->Arg(83)->Arg(833)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}  // namespace
