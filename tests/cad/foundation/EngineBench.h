#pragma once
// A render engine bound to a recording canvas on a white 200 x 200 image, with
// the pixel questions the engine tests ask of it.

#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Colors.h"
#include "platform/RecordingCanvas.h"

/// Scale 10 makes one world unit ten pixels (lengths likewise).
struct EngineBench {
  TRecordingCanvas Canvas;
  TVRDrawEngine Engine;
  explicit EngineBench(double Scale = 1.0)
  {
    Engine.SetCanvas(&Canvas);
    if (Scale != 1.0) {
      Engine.OnWorldToDevice = [Scale](double& X, double& Y, double&) {
        X *= Scale;
        Y *= Scale;
      };
      Engine.OnWorldToDeviceLen = [Scale](double& L) { L *= Scale; };
    }
  }
  TColor At(int X, int Y) const { return FromQRgb(Canvas.Image().pixel(X, Y)); }
  bool Set(int X, int Y) const { return At(X, Y) != clWhite; }
  /// A pixel of the column X within one pixel of Y is set (where a sloped
  /// side crosses the column, rounding decides the exact row).
  bool SetNear(int X, int Y) const { return Set(X, Y - 1) || Set(X, Y) || Set(X, Y + 1); }
  int CountSet() const
  {
    int n = 0;
    for (int y = 0; y < Canvas.Image().height(); ++y)
      for (int x = 0; x < Canvas.Image().width(); ++x)
        n += Set(x, y) ? 1 : 0;
    return n;
  }
};

struct EnginePixel {
  int X, Y;
};
