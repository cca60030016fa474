// The project file's costs on a project of about 1 MB: the level-9 file
// image, and the modified test plus an undo snapshot that every edit pays
// (budget 20 ms together).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchMain.h"
#include "cad/figures/TLine.h"
#include "platform/Stream.h"
#include "project/TOxProje.h"

namespace {
/// A project whose plan figures make about 1 MB of records.
std::unique_ptr<TOxProje> LargeProject()
{
  auto project = std::make_unique<TOxProje>();
  for (int i = 0; i < 8000; ++i)
    project->AddPlanFigure(std::make_unique<TLine>(1, i * 0.5, i * 0.25, i * 0.5 + 3, i * 0.25 + 7, 0, 0, 0, nullptr,
                                                   1, nullptr));
  project->ProjeAciklama = QString(200, QLatin1Char('x'));
  return project;
}

void BM_FileImageLevel9(benchmark::State& State)
{
  auto project = LargeProject();
  int64_t bytes = 0;
  for (auto _ : State) {
    std::unique_ptr<TMemoryStream> image = project->BuildFileImage();
    bytes = image->Size();
    benchmark::DoNotOptimize(bytes);
  }
  State.counters["image bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FileImageLevel9)->Unit(benchmark::kMillisecond);

void BM_ModifiedTestAndSnapshot(benchmark::State& State)
{
  auto project = LargeProject();
  project->StoreSavedState();
  for (auto _ : State) {
    benchmark::DoNotOptimize(project->IsModified());
    project->PushSnapshot();
  }
}
BENCHMARK(BM_ModifiedTestAndSnapshot)->Unit(benchmark::kMillisecond);

// The two halves apart, to see which one a change helps.
void BM_ModifiedTest(benchmark::State& State)
{
  auto project = LargeProject();
  project->StoreSavedState();
  for (auto _ : State)
    benchmark::DoNotOptimize(project->IsModified());
}
BENCHMARK(BM_ModifiedTest)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State& State)
{
  auto project = LargeProject();
  for (auto _ : State)
    project->PushSnapshot();
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QCoreApplication>(argc, argv); }
