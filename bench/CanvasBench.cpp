// Drawing cost through the engine and the painter canvas on a full-HD image:
// many short figure lines with pen changes, XOR traces, and lines that lie
// mostly off the surface (zoomed in far).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "BenchMain.h"
#include "cad/foundation/TVRDrawEngine.h"

namespace {

// Members are built in this order: Canvas takes the address of Image, so Image has to stand first.
struct Page {
  QImage Image{1920, 1080, QImage::Format_RGB32};
  TPainterCanvas Canvas{&Image};
  TVRDrawEngine Engine;
  Page()
  {
    Image.fill(Qt::white);
    Engine.SetCanvas(&Canvas);
    // Four pixels per unit with Y turned upwards. The figure benchmarks reach at most (472, 261),
    // which lands on pixel (1898, 26), so their lines stay on the image.
    Engine.OnWorldToDevice = [](double& X, double& Y, double&) {
      X = 10 + X * 4;
      Y = 1070 - Y * 4;
    };
  }
};

void FigureLines(benchmark::State& State)
{
  Page p;
  for (auto _ : State) {
    for (int i = 0; i < 100000; ++i) {
      const double x = (i * 37) % 470, y = (i * 91) % 260;
      // Bit 0 of i picks the width and bit 1 the colour, so each line differs from the one before:
      // 1 red, 2 red, 1 black, 2 black.
      p.Engine.SetPen(1 + (i & 1), psSolid, (i & 2) ? clBlack : clRed);
      p.Engine.MoveTo(TDoublePoint{x, y, 0});
      p.Engine.LineTo(TDoublePoint{x + 3, y + 2, 0});
    }
  }
  State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(FigureLines)->Unit(benchmark::kMillisecond);

void ThinFigureLines(benchmark::State& State)
{
  Page p;
  for (auto _ : State) {
    for (int i = 0; i < 100000; ++i) {
      const double x = (i * 37) % 470, y = (i * 91) % 260;
      // The width stays 1 here; the colour alone changes, after every second line.
      p.Engine.SetPen(1, psSolid, (i & 2) ? clBlack : clRed);
      p.Engine.MoveTo(TDoublePoint{x, y, 0});
      p.Engine.LineTo(TDoublePoint{x + 3, y + 2, 0});
    }
  }
  State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(ThinFigureLines)->Unit(benchmark::kMillisecond);

void XorTrace(benchmark::State& State)
{
  Page p;
  // The pen is set once outside the loop, so the timing holds drawing alone.
  p.Engine.SetPenMode(pmXor);
  p.Engine.SetPen(1, psDash, clLime);
  for (auto _ : State) {
    p.Engine.MoveTo(TDoublePoint{10, 10, 0});
    p.Engine.LineTo(TDoublePoint{400, 10, 0});
    p.Engine.LineTo(TDoublePoint{400, 200, 0});
    p.Engine.LineTo(TDoublePoint{10, 200, 0});
    p.Engine.LineTo(TDoublePoint{10, 10, 0});
  }
}
BENCHMARK(XorTrace)->Unit(benchmark::kMicrosecond);

void LinesMostlyOffTheSurface(benchmark::State& State)
{
  Page p;
  p.Engine.SetPen(1, psSolid, clBlack);
  for (auto _ : State) {
    for (int i = 0; i < 1000; ++i) {
      // Goes straight to the canvas in pixels, past the engine's mapping. Of 200,000,000 columns
      // at most 1920 are visible.
      p.Canvas.MoveTo(-100000000, i);
      p.Canvas.LineTo(100000000, i + 1);
    }
  }
}
BENCHMARK(LinesMostlyOffTheSurface)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QGuiApplication>(argc, argv); }
