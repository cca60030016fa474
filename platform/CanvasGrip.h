#pragma once
// Grip markers set straight into a painter canvas's image.
//
// A selection's grips are thousands of markers alike, drawn one after
// another with nothing else set or drawn between them: boxes outlined in
// their fill's colour, crosses of one-pixel lines along the axes and small
// ellipses. Once
// the canvas has drawn such a marker under its pen, brush, mix, clip and
// transform, it tells where the next ones may be set straight into its
// image and with which pixel values (TPainterCanvas::GripPixels); a run of
// markers sets those lying wholly inside that area itself, the very pixels
// the canvas's calls would set, and hands the others to the canvas. Small
// ellipses (round grips) alike, from the stamp the canvas copies them from.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ImagePixels.h"

namespace canvas_grip {
// H rows of W pixels set to C, the first row from First, each next Stride
// bytes further.
inline void FillRows(uint32_t* First, ptrdiff_t Stride, int64_t W, int64_t H, uint32_t C)
{
  unsigned char* row = reinterpret_cast<unsigned char*>(First);
  if (W >= 4 && W <= 8) {
    // A grip's row (four to eight pixels): four pixels from each end, the
    // two stores overlapping in the middle.
    const uint32_t four[4] = {C, C, C, C};
    for (int64_t y = 0; y < H; ++y, row += Stride) {
      std::memcpy(row, four, sizeof four);
      std::memcpy(reinterpret_cast<uint32_t*>(row) + W - 4, four, sizeof four);
    }
    return;
  }
  for (int64_t y = 0; y < H; ++y, row += Stride)
    std::fill_n(reinterpret_cast<uint32_t*>(row), W, C);
}

// N pixels (N >= 1) from Px set to C. Runs of a few pixels: stores that may
// overlap instead of a general fill (one to three pixels: the first, middle
// and last).
inline void SetRun(uint32_t* Px, int N, uint32_t C)
{
  if (N < 4) {
    Px[0] = C;
    Px[N >> 1] = C;
    Px[N - 1] = C;
    return;
  }
  const uint32_t four[4] = {C, C, C, C};
  for (int k = 0; k + 4 <= N; k += 4)
    std::memcpy(Px + k, four, sizeof four);
  std::memcpy(Px + N - 4, four, sizeof four);
}
}  // namespace canvas_grip

struct TGripPixels {
  TImagePixels Pixels;  // none when its Bits is null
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
  // Ellipse of a box OvalSize pixels each way whose pixels, from the box's
  // corner, lie between OvalLeft, OvalTop and OvalRight, OvalBottom (both
  // ends included), inside the area: the runs of its stamp set, each in
  // its colour (none, fill, outline).
  bool Ovals = false;
  int64_t OvalSize = 0;
  int64_t OvalLeft = 0, OvalTop = 0, OvalRight = -1, OvalBottom = -1;
  struct Run {
    int16_t X, Y, N;
    uint8_t Value;
  };
  static constexpr size_t kOvalRuns = 48;
  Run OvalRuns[kOvalRuns];  // the first OvalRunCount
  size_t OvalRunCount = 0;
  uint32_t OvalColours[3] = {};

  // Nothing may be set (the runs are left as they are).
  void Clear()
  {
    Pixels = {};
    Left = Top = 0;
    Right = Bottom = -1;
    Boxes = Lines = Ovals = false;
    OvalRunCount = 0;
  }
  bool Holds(int64_t L, int64_t T, int64_t R, int64_t B) const
  {
    return L >= Left && R <= Right && T >= Top && B <= Bottom;
  }
  uint32_t* At(int64_t X, int64_t Y) const { return &Pixels(X, Y); }

  // The box from (X1, Y1) up to but not including (X2, Y2).
  void Box(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) const
  {
    canvas_grip::FillRows(At(X1, Y1), Pixels.Stride, X2 - X1, Y2 - Y1, BoxPixel);
  }
  // Column X from Y1 up to but not including Y2.
  void Down(int64_t X, int64_t Y1, int64_t Y2) const
  {
    for (int64_t y = Y1; y < Y2; ++y)
      *At(X, y) = LinePixel;
  }
  // Row Y from X1 up to but not including X2.
  void Across(int64_t Y, int64_t X1, int64_t X2) const { std::fill_n(At(X1, Y), X2 - X1, LinePixel); }
  // The ellipse whose box has its corner at (X1, Y1).
  void Oval(int64_t X1, int64_t Y1) const
  {
    for (size_t i = 0; i < OvalRunCount; ++i) {
      const Run& r = OvalRuns[i];
      canvas_grip::SetRun(At(X1 + r.X, Y1 + r.Y), r.N, OvalColours[r.Value]);
    }
  }
};
