#include "platform/Colors.h"

#include <array>

namespace {

// Classic desktop values of the system colours, by index. Fixed rather than
// read from the running desktop so that output does not depend on a theme.
constexpr std::array<TColor, 31> kSystemColors = {
    RGBToColor(200, 200, 200),  // 0 scroll bar
    RGBToColor(0, 128, 128),    // 1 desktop
    RGBToColor(0, 0, 128),      // 2 active caption
    RGBToColor(128, 128, 128),  // 3 inactive caption
    RGBToColor(192, 192, 192),  // 4 menu
    RGBToColor(255, 255, 255),  // 5 window
    RGBToColor(0, 0, 0),        // 6 window frame
    RGBToColor(0, 0, 0),        // 7 menu text
    RGBToColor(0, 0, 0),        // 8 window text
    RGBToColor(255, 255, 255),  // 9 caption text
    RGBToColor(192, 192, 192),  // 10 active border
    RGBToColor(192, 192, 192),  // 11 inactive border
    RGBToColor(128, 128, 128),  // 12 application workspace
    RGBToColor(0, 0, 128),      // 13 highlight
    RGBToColor(255, 255, 255),  // 14 highlight text
    RGBToColor(192, 192, 192),  // 15 button face
    RGBToColor(128, 128, 128),  // 16 button shadow
    RGBToColor(128, 128, 128),  // 17 gray text
    RGBToColor(0, 0, 0),        // 18 button text
    RGBToColor(192, 192, 192),  // 19 inactive caption text
    RGBToColor(255, 255, 255),  // 20 button highlight
    RGBToColor(0, 0, 0),        // 21 3-D dark shadow
    RGBToColor(223, 223, 223),  // 22 3-D light
    RGBToColor(0, 0, 0),        // 23 info text
    RGBToColor(255, 255, 225),  // 24 info background
    RGBToColor(192, 192, 192),  // 25 (unused index)
    RGBToColor(0, 0, 255),      // 26 hot light
    RGBToColor(16, 132, 208),   // 27 gradient active caption
    RGBToColor(181, 181, 181),  // 28 gradient inactive caption
    RGBToColor(49, 106, 197),   // 29 menu highlight
    RGBToColor(236, 233, 216),  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor Color)
{
  if (Color < 0) {
    const unsigned index = static_cast<unsigned>(Color) & 0xFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
  }
  return Color & 0xFFFFFF;
}

QColor ToQColor(TColor Color)
{
  const TColor c = ColorToRGB(Color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& Color)
{
  return RGBToColor(Color.red(), Color.green(), Color.blue());
}

TColor FigureDrawColor(TColor Color, bool HasLayer, TColor LayerColor, bool Grayed)
{
  if (Grayed)
    return clSilver;
  if (Color == clLayerColor && HasLayer)
    return LayerColor;
  return Color;
}
