#pragma once
// The plain view's map from world points to surface pixels, as values: the
// engine is bound with it in a form its marker runs recognise, so that
// thousands of grips are mapped with the arithmetic inline instead of a call
// through the bound function each.

#include <cstddef>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

class TVRDrawEngine;

/// World to surface pixels (not rounded), with the view's scale, zero
/// corners, page position and the figures' drawing offset of one moment.
struct TSurfaceMap {
  double Scale = 1;
  bool FromLeft = true;
  bool FromTop = true;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  TDoublePoint Offset{};

  /// The view's conversion, operation for operation.
  void Apply(double& X, double& Y) const
  {
    X = FromLeft ? Left + X * Scale : Left + Width - X * Scale;
    Y = FromTop ? Top + Y * Scale : Top + Height - Y * Scale;
    X += Offset.X;
    Y += Offset.Y;
  }
};

/// The engine's world-to-device function of a plain view: each call maps
/// with the view's map as it is then. Now gives that map.
struct TPlainWorldToDevice {
  const void* View = nullptr;
  TSurfaceMap (*Now)(const void* View) = nullptr;

  void operator()(double& X, double& Y, double&) const { Now(View).Apply(X, Y); }
};

/// Count world points to rounded device points, each as the engine's
/// WorldToDevicePoint maps it; under a plain view's map the map is taken
/// once for them all instead of through the bound function for each point.
void WorldToDevicePoints(const TVRDrawEngine& Engine, const TDoublePoint* World, size_t Count, TPoint* Device);
