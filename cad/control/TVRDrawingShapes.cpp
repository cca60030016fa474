// Insertion of ellipses and circles by host code: the figure goes on top of
// the drawing order on a valid layer (an invalid index is the base layer).
// No undo step is recorded: callers that need one record it themselves.

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"

int32_t TVRDrawing::AddEllipse(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double RX, double RY,
                               double Angle, TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle,
                               TColor BrushColor, bool Select)
{
  auto ellipse = std::make_unique<TEllipse>(PenWidth, X, Y, RX, RY, Angle, PenStyle, PenColor, BrushStyle,
                                            BrushColor, InsertionLayer(LayerIndex), 1, this);
  TFigure* f = AddFigure(std::move(ellipse));
  return FinishInsert(f, Select);
}

int32_t TVRDrawing::AddCircle(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double Radius,
                              TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor,
                              bool Select)
{
  auto circle = std::make_unique<TCircle>(PenWidth, X, Y, Radius, PenStyle, PenColor, BrushStyle, BrushColor,
                                          InsertionLayer(LayerIndex), 1, this);
  TFigure* f = AddFigure(std::move(circle));
  return FinishInsert(f, Select);
}
