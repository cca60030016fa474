// One pointer move over a 1920 x 1080 drawing surface with the full cursor
// feedback: the snap mark of a grid snap, the cross and a slanted (30 degree)
// guide trace, each erased at the old point and drawn at the new one. The
// counters say how much of the surface went to the platform ("shown", in
// per cent of its pixels) and whether anything was composed again
// ("repaints", which must stay 0).
//
// Run e.g. ./CursorFeedbackBench
#include <QRegion>

#include "SurfaceBench.h"

namespace {

void PointerMove(benchmark::State& State)
{
  TBenchSurface v;
  v.SetAutoRepaint(false);
  v.SetSnapToGrids(true);
  v.SetDrawInCursor(true);
  v.SetGuideTrace(gtThirty);
  v.SetToolState(4, QStringLiteral("TLine"), nullptr);
  v.PaintNow();
  v.Repaints = 0;
  QApplication::processEvents();
  int i = 0;
  double shown = 0;
  for (auto _ : State) {
    v.Surface()->ClearShown();
    v.Move(600 + (i % 200), 400 + (i % 150));
    ++i;
    State.PauseTiming();
    for (const QRect& r : v.Surface()->Shown())
      shown += static_cast<double>(r.width()) * r.height();
    State.ResumeTiming();
  }
  State.counters["shown"] = shown / static_cast<double>(State.iterations()) / (1920.0 * 1080.0) * 100;
  State.counters["repaints"] = v.Repaints;
}

BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunSurfaceBenchmarks(argc, argv); }
