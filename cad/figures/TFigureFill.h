#pragma once
// The fill object of a closed figure: what the figure's own fill kinds
// (hatches, gradients, tiled patterns, pictures) build and keep between
// drawings. The figure owns it; it is never stored, only rebuilt from the
// figure's fill settings.

#include <cstdint>

class TFigure;
class TVRDrawEngine;

/// The built fill of a figure (owned by the figure).
class TFigureFill {
public:
  explicit TFigureFill(TFigure* AFigure) : Figure(AFigure) {}
  virtual ~TFigureFill() = default;
  TFigureFill(const TFigureFill&) = delete;
  TFigureFill& operator=(const TFigureFill&) = delete;

  /// Rebuilds what the fill kind needs before the next drawing.
  virtual void Rebuild() {}
  /// Moves built geometry with the figure.
  virtual void Move(double, double) {}
  virtual void Rotate() {}
  virtual void Scale() {}
  /// Draws the fill inside the clip the figure set.
  virtual void Draw(TVRDrawEngine&, bool) {}

  /// The filled figure (not owned).
  TFigure* Figure = nullptr;
};
