#pragma once
// Math-graph plotting of the render engine: the curve of a formula in x
// inside a world rectangle, evaluated once per device pixel column, with
// optional axis ticks and numeric (or multiple-of-pi) labels. Kept as a free
// function beside the engine class, as the line patterns are.
//
// Formulas are muParser expressions in x; names are case-insensitive (the
// stored default is "Sin(x)"), and pi and e are known. A value that cannot
// be evaluated, or is not finite, keeps the previous one (0 before the
// first), so the curve runs flat there.

#include <QString>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

class TVRDrawEngine;

/// Plots Expression inside R (world) with (OriginX, OriginY) as x = 0, y = 0
/// and UnitLength world units per unit of x and y, in the curve's pen
/// (Color, PenWidth, PenStyle); ticks and labels in AxisColor, labels every
/// LabelStep units (below 1 taken as 1), the x axis in multiples of pi with
/// PiLabels. Everything is clipped to R within the clip already set, which
/// is put back afterwards. Only the columns inside the visible clip are
/// evaluated.
void DrawMathGraph(TVRDrawEngine& Engine, const TDoubleRect& R, TColor Color, double OriginX, double OriginY,
                   int32_t PenWidth, int32_t PenStyle, TColor AxisColor, double UnitLength, const QString& Expression,
                   bool ShowTicks, bool ShowLabels, bool PiLabels, double LabelStep);

/// Evaluates formulas in x the way the math graph does.
class TMathExpression {
public:
  explicit TMathExpression(const QString& Expression);
  ~TMathExpression();
  TMathExpression(const TMathExpression&) = delete;
  TMathExpression& operator=(const TMathExpression&) = delete;
  /// The value at X; false (Value unchanged) when it cannot be evaluated or is not finite.
  bool Evaluate(double X, double& Value);

private:
  struct Impl;
  Impl* d;
};
