// Picture drawing through the engine on a full-HD image: a large photo zoomed
// far in (only the visible part may be stretched), and a turned photo
// repainted from its cached copy versus rebuilt after every change.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "BenchMain.h"
#include "cad/foundation/TVRDrawEngine.h"

namespace {

struct Page {
  QImage Image{1920, 1080, QImage::Format_RGB32};
  TPainterCanvas Canvas{&Image};
  TVRDrawEngine Engine;
  explicit Page(double Scale)
  {
    Image.fill(Qt::white);
    Engine.SetCanvas(&Canvas);
    Engine.OnWorldToDevice = [Scale](double& X, double& Y, double&) {
      X *= Scale;
      Y = 1080 - Y * Scale;
    };
  }
};

QImage Photo()
{
  QImage img(4000, 3000, QImage::Format_RGB888);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
  return img;
}

const QImage& SharedPhoto()
{
  static const QImage photo = Photo();
  return photo;
}

TDoublePoint P(double X, double Y) { return TDoublePoint{X, Y, 0}; }

void LargePictureZoomedIn(benchmark::State& State)
{
  // 4000 x 3000 world units at 20 pixels each: 80,000 x 60,000 device pixels.
  Page p(20);
  QImage cache;
  (void)SharedPhoto();
  for (auto _ : State) {
    bool changed = false;
    TRegionHandle none = TRegionHandle::None();
    p.Engine.DrawBitmapInQuad(P(-1000, 2000), P(3000, 2000), P(3000, -1000), P(-1000, -1000), false, changed,
                              &SharedPhoto(), cache, false, none);
  }
}
BENCHMARK(LargePictureZoomedIn)->Unit(benchmark::kMillisecond);

void TurnedPicture(benchmark::State& State)
{
  const bool rebuild = State.range(0) != 0;
  Page p(0.25);
  QImage cache;
  bool changed = true;
  {
    // The first drawing builds the cached copy either way.
    TRegionHandle none = TRegionHandle::None();
    p.Engine.DrawBitmapInQuad(P(400, 2000), P(3800, 3200), P(4800, 400), P(1400, -800), false, changed,
                              &SharedPhoto(), cache, false, none);
  }
  for (auto _ : State) {
    changed = changed || rebuild;
    TRegionHandle none = TRegionHandle::None();
    p.Engine.DrawBitmapInQuad(P(400, 2000), P(3800, 3200), P(4800, 400), P(1400, -800), false, changed,
                              &SharedPhoto(), cache, false, none);
  }
}
BENCHMARK(TurnedPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks<QGuiApplication>(argc, argv); }
