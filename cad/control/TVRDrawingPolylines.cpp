// Polyline commands of the drawing and the insertion of vertices, polylines
// and polygons.

#include "cad/control/TVRDrawing.h"

void TVRDrawing::CloseSelectedPolylines() {}
void TVRDrawing::OpenSelectedPolylines() {}
void TVRDrawing::CurveSelectedPolylines() {}
void TVRDrawing::StraightenSelectedPolylines() {}
void TVRDrawing::SetDefaultPLineClosed(bool Value) { DefaultPLineClosed = Value; }
bool TVRDrawing::GetCommonPolylineClosed() const { return DefaultPLineClosed; }
int32_t TVRDrawing::AddPolyline(int32_t, const TDoublePointArr&, int32_t, TPenStyle, TColor, TRowStyle, TBrushStyle,
                                TColor, bool, bool)
{
  return 0;
}
int32_t TVRDrawing::AddPolygon(int32_t, const TDoublePointArr&, int32_t, TPenStyle, TColor, TBrushStyle, TColor, bool)
{
  return 0;
}
