#pragma once
// Grip markers set straight into a painter canvas's image.
//
// A selection's grips are thousands of markers alike, drawn one after
// another with nothing else set or drawn between them: boxes outlined in
// their fill's colour and crosses of one-pixel lines along the axes. Once
// the canvas has drawn such a marker under its pen, brush, mix, clip and
// transform, it tells where the next ones may be set straight into its
// image and with which pixel values (TPainterCanvas::GripPixels); a run of
// markers sets those lying wholly inside that area itself, the very pixels
// the canvas's calls would set, and hands the others to the canvas.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct TGripPixels {
  unsigned char* Bits = nullptr;
  ptrdiff_t Stride = 0;  // bytes per row
  // The pixels that may be set, both ends included (none when Right < Left).
  int64_t Left = 0, Top = 0, Right = -1, Bottom = -1;
  // Rectangle of a box at least two pixels each way, inside the area: its
  // pixels set to BoxPixel.
  bool Boxes = false;
  uint32_t BoxPixel = 0;
  // MoveTo and LineTo along an axis, inside the area: the line's pixels up
  // to but not including its end set to LinePixel.
  bool Lines = false;
  uint32_t LinePixel = 0;

  bool Holds(int64_t L, int64_t T, int64_t R, int64_t B) const
  {
    return L >= Left && R <= Right && T >= Top && B <= Bottom;
  }
  uint32_t* At(int64_t X, int64_t Y) const { return reinterpret_cast<uint32_t*>(Bits + Y * Stride) + X; }

  // The box from (X1, Y1) up to but not including (X2, Y2).
  void Box(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) const
  {
    const int64_t w = X2 - X1;
    const uint32_t c = BoxPixel;
    if (w >= 4 && w <= 8) {
      // A grip's row: four pixels from each end, overlapping in the middle.
      const uint32_t four[4] = {c, c, c, c};
      for (int64_t y = Y1; y < Y2; ++y) {
        uint32_t* row = At(X1, y);
        std::memcpy(row, four, sizeof four);
        std::memcpy(row + w - 4, four, sizeof four);
      }
      return;
    }
    for (int64_t y = Y1; y < Y2; ++y)
      std::fill_n(At(X1, y), w, c);
  }
  // Column X from Y1 up to but not including Y2.
  void Down(int64_t X, int64_t Y1, int64_t Y2) const
  {
    for (int64_t y = Y1; y < Y2; ++y)
      *At(X, y) = LinePixel;
  }
  // Row Y from X1 up to but not including X2.
  void Across(int64_t Y, int64_t X1, int64_t X2) const { std::fill_n(At(X1, Y), X2 - X1, LinePixel); }
};
