// Text insertion of the drawing and the common text queries of the selection.

#include "cad/control/TVRDrawing.h"

int32_t TVRDrawing::AddText(int32_t, const QString&, double, double, double, double, double, const QString&, uint8_t,
                            TColor, bool)
{
  return 0;
}
double TVRDrawing::GetCommonTextHeight() const { return DefaultTextHeight; }
TFont TVRDrawing::GetCommonFont() const { return Font; }
