#pragma once
// What the drawing-surface benchmarks share: a component of 1920 x 1080
// pixels shown offscreen on an A3 landscape page that counts how often the
// page is composed again, and the main that starts the widgets first.

#include <QApplication>

#include "BenchMain.h"
#include "cad/control/TVectrune.h"

class TBenchSurface : public TVectrune {
public:
  TBenchSurface()
  {
    resize(1920, 1080);
    show();
    SetPageLayout(plA3);
    SetPageOrient(poLandscape);
  }
  void PaintSurface(TObject* Sender) override
  {
    ++Repaints;
    TVectrune::PaintSurface(Sender);
  }
  /// A pointer move over the surface at pixel (X, Y).
  void Move(int X, int Y) { PaintBoxMouseMove(Surface(), 0, X, Y); }
  /// Full compositions of the page since the last reset.
  int Repaints = 0;
};

/// Runs the registered benchmarks inside an offscreen widget application.
inline int RunSurfaceBenchmarks(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
