#include "platform/CanvasFrame.h"

TRegion RegionFrame(const TRegion& Region, int32_t Width, int32_t Height)
{
  if (Width <= 0 && Height <= 0)
    return TRegion();
  // A pixel stays inside the shrunk region when the pixels Width across and
  // Height down from it on either side still lie in the region.
  TRegion inner = Region;
  const int32_t shifts[4][2] = {{Width, 0}, {-Width, 0}, {0, Height}, {0, -Height}};
  for (const auto& s : shifts) {
    TRegion moved = Region;
    moved.Offset(s[0], s[1]);
    inner.CombineWith(moved, rcAnd);
  }
  TRegion frame = Region;
  frame.CombineWith(inner, rcDiff);
  return frame;
}

void FrameRegion(TCanvas& Canvas, const TRegion& Region, TColor Color, int32_t Width)
{
  TCanvasBrush brush;
  brush.Color = Color;
  brush.Style = bsSolid;
  Canvas.SetBrush(brush);
  Canvas.FillRegion(RegionFrame(Region, Width, Width));
}
