// Insertion of rectangles and vertices by host code. Like the other
// insertions these record no undo step: the callers (clipboard, imports,
// sheets) record what they need.

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TVertex.h"

int32_t TVRDrawing::AddRectangle(int32_t LayerIndex, int32_t PenWidth, double X1, double Y1, double X2, double Y2,
                                 TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor,
                                 bool Select)
{
  auto rect = std::make_unique<TRectangle>(PenWidth, X1, Y1, X2, Y2, PenStyle, PenColor, BrushStyle, BrushColor,
                                           InsertionLayer(LayerIndex), 1, this);
  return FinishInsert(AddFigure(std::move(rect)), Select);
}

int32_t TVRDrawing::AddVertex(int32_t LayerIndex, bool Select, double X, double Y)
{
  auto vertex = std::make_unique<TVertex>(InsertionLayer(LayerIndex), X, Y, 1, this);
  return FinishInsert(AddFigure(std::move(vertex)), Select);
}
