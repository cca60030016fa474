#pragma once
// Colour values of the drawing layer. A TColor is a 32-bit platform colour:
// $00BBGGRR for a plain RGB colour, a negative value (high bit set) for a
// system colour whose low byte is the system colour index, and two special
// values (clNone, clDefault) that are no colour at all.

#include <QColor>
#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
/// "No colour": wherever a colour argument is optional it keeps the current one.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: the high bit set and the system colour index in the low byte.
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoBk = clSystemColor | 24;

/// A figure's pen or brush colour of -255 stands for the colour of its layer.
inline constexpr TColor clLayerColor = -255;

/// The $BBGGRR value of a colour; system colours resolve to their fixed
/// classic values (so drawings look the same on every desktop).
TColor ColorToRGB(TColor Color);
/// The colour from its red, green and blue parts (each 0-255).
constexpr TColor RGBToColor(int R, int G, int B)
{
  return (R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16);
}
constexpr int GetRValue(TColor C) { return C & 0xFF; }
constexpr int GetGValue(TColor C) { return (C >> 8) & 0xFF; }
constexpr int GetBValue(TColor C) { return (C >> 16) & 0xFF; }
/// The opaque Qt colour of a colour value (system colours resolved first).
QColor ToQColor(TColor Color);
/// The colour value of a Qt colour (alpha dropped).
TColor FromQColor(const QColor& Color);
/// The colour value of a 32-bit image pixel (#AARRGGBB; alpha dropped).
constexpr TColor FromQRgb(uint32_t Pixel)
{
  return RGBToColor(static_cast<int>((Pixel >> 16) & 0xFF), static_cast<int>((Pixel >> 8) & 0xFF),
                    static_cast<int>(Pixel & 0xFF));
}

/// The colour a figure draws with: silver when it is drawn grayed, the layer's
/// colour when it asks for it (clLayerColor) and has a layer, else its own.
TColor FigureDrawColor(TColor Color, bool HasLayer, TColor LayerColor, bool Grayed);
