#pragma once
// Fill-style codes of closed figures and the pictures their fills are made
// of: the maps from a figure's brush-style code to its fill kind and
// sub-style, the 23 gradient styles, and the strip of 24 built-in tile
// patterns.

#include <QImage>
#include <cstdint>

#include "platform/Colors.h"

/// Fill kinds a brush-style code selects.
enum TFillKind : uint8_t { fkNone = 0, fkSolid = 1, fkHatch = 2, fkGradient = 3, fkPattern = 4 };

/// The fill kind of a brush-style code: 0 solid, 2-7 and 21 hatch, 9-14 and
/// 22 gradient, 15-20 and 23 pattern; 1, 8 and 24-255 no fill.
uint8_t FillStyleToKind(uint8_t Code);
/// Hatch kind of codes 2-7 (1, 2, 5, 4, 3, 6); only the low seven bits count; 0 otherwise.
uint8_t FillStyleToHatch(uint8_t Code);
/// Gradient style of codes 9-14 (10, 11, 1, 14, 15, 23); 0 otherwise.
uint8_t FillStyleToGradient(uint8_t Code);
/// Built-in pattern of codes 15-20 (1, 4, 6, 16, 18, 24); 0 otherwise.
uint8_t FillStyleToPattern(uint8_t Code);

/// Fills Bitmap with gradient Style (1-23) from BeginColor to EndColor and
/// sizes it for the style; a null Bitmap is made first. Style 0 and styles
/// above 23 leave size and pixels as they were. The pixels come from a table
/// of 256 colours: entry i is B + (i * (E - B)) / 255 per channel, the
/// division truncating toward zero.
void MakeGradientBitmap(TColor BeginColor, TColor EndColor, uint8_t Style, QImage& Bitmap);

/// Side of a built-in pattern in pixels.
constexpr int32_t kPatternSize = 128;
/// The number that stands for a picture file instead of a built-in pattern.
constexpr int32_t kPicturePattern = 25;
/// A copy of built-in pattern N (1-24), 128 x 128 pixels; a null image for
/// any other number (25 is a picture file, which the caller loads).
QImage PatternBitmap(int32_t N);
