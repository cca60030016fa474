// Region, rectangle and path fills of the render engine.

#include "cad/foundation/TVRDrawEngine.h"

bool TVRDrawEngine::FillRegion(const TRegion& Region, TColor BrushColor, int32_t BrushStyle)
{
  SetBrush(BrushColor, BrushStyle);
  if (Region.IsEmpty())
    return false;
  Canvas->FillRegion(Region);
  return true;
}

void TVRDrawEngine::FillRect(const TDoubleRect& R, TColor BrushColor, int32_t BrushStyle)
{
  SetBrush(BrushColor, BrushStyle);
  const TPoint a = WorldToDevicePointXY(R.Left, R.Top);
  const TPoint b = WorldToDevicePointXY(R.Right, R.Bottom);
  // With the world's Y axis up the corners arrive upside down; the canvas
  // fills the rectangle they span whichever way round they are.
  Canvas->FillRect(TRect{a.X, a.Y, b.X, b.Y});
}

void TVRDrawEngine::FillPath(int32_t BrushStyle, TColor BrushColor)
{
  SetBrush(BrushColor, BrushStyle);
  Canvas->FillPath();
}

void TVRDrawEngine::FillPathSolid(TColor Color)
{
  SetBrush(Color, bsSolid);
  Canvas->FillPath();
}

void TVRDrawEngine::StrokePath(int32_t Width, int32_t PenStyle, TColor Color)
{
  SetBrush(clNone, bsClear);
  SetPen(Width, PenStyle, Color);
  Canvas->StrokePath();
}
