// Arc commands of the drawing and the insertion of arcs.

#include "cad/control/TVRDrawing.h"

void TVRDrawing::InvertSelectedArcs() {}
void TVRDrawing::SetArcStyle(TArcStyle Style) { DefaultArcStyle = Style; }
TArcStyle TVRDrawing::GetCommonArcStyle() const { return DefaultArcStyle; }
int32_t TVRDrawing::AddArc(int32_t, int32_t, double, double, double, double, double, TPenStyle, TColor, TBrushStyle,
                           TColor, TArcStyle, bool)
{
  return 0;
}
