// Insertion of rectangles and vertices.

#include "cad/control/TVRDrawing.h"

int32_t TVRDrawing::AddRectangle(int32_t, int32_t, double, double, double, double, TPenStyle, TColor, TBrushStyle,
                                 TColor, bool)
{
  return 0;
}
int32_t TVRDrawing::AddVertex(int32_t, bool, double, double) { return 0; }
