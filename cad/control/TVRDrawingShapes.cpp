// Insertion of ellipses and circles.

#include "cad/control/TVRDrawing.h"

int32_t TVRDrawing::AddEllipse(int32_t, int32_t, double, double, double, double, double, TPenStyle, TColor,
                               TBrushStyle, TColor, bool)
{
  return 0;
}
int32_t TVRDrawing::AddCircle(int32_t, int32_t, double, double, double, TPenStyle, TColor, TBrushStyle, TColor, bool)
{
  return 0;
}
