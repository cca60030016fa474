// One move step of a grip drag on a polyline of 2,000 vertices over a
// 1920 x 1080 drawing surface: the XOR trace erased, the grip's vertex
// dragged on the trace, the trace drawn again and its dirty rectangle shown.
// The goal is one frame at 60 Hz (16.7 ms). The counter "repaints" must stay
// 0: a step never composes the page again.
//
// Run e.g. ./GripDragBench
#include <cmath>

#include "SurfaceBench.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"

namespace {

void GripDragStep(benchmark::State& State)
{
  TBenchSurface v;
  // A zig-zag of 2,000 vertices across the page.
  TDoublePointArr points;
  for (int i = 0; i < 2000; ++i)
    points.push_back(DoublePoint(10 + i * 0.2, 100 + 40 * std::sin(i * 0.05)));
  auto poly = std::make_unique<TPolyline>(points, 1, psSolid, clBlack, bsClear, clWhite, rsNone, false,
                                          v.GetLayer(0), 1, &v);
  TFigure* f = v.AddFigure(std::move(poly));
  v.SelectFigure(f);
  v.PaintNow();
  QApplication::processEvents();
  TModPoint* grip = nullptr;
  for (TModPoint* g : f->Handles)
    if (g->Index == 1000)
      grip = g;
  if (grip == nullptr) {
    State.SkipWithError("no grip at vertex 1000");
    return;
  }
  const double gx = grip->X, gy = grip->Y;
  v.SurfaceMouseDown(nullptr, mbLeft, 0, gx, gy);
  v.SurfaceMouseMove(nullptr, 0, gx + 1, gy);  // the drag begins
  v.SurfaceMouseMove(nullptr, 0, gx + 2, gy);
  v.Repaints = 0;
  int i = 0;
  for (auto _ : State) {
    v.DragMove(gx + (i % 50) * 0.5, gy + (i % 30) * 0.5);
    // The dirty rectangle goes to the screen.
    v.Surface()->repaint();
    ++i;
  }
  State.counters["repaints"] = v.Repaints;
  v.SurfaceMouseUp(nullptr, mbLeft, 0, gx, gy);
}

BENCHMARK(GripDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunSurfaceBenchmarks(argc, argv); }
