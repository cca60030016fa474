#pragma once
// The on/off pattern of a one-pixel styled pen, walked step by step.
//
// A styled one-pixel line (dashes, dots) sets the pixel of a step when the
// step's place in the pattern falls in an "on" count: the counts are on, off,
// on, off ... pixels, the place is the step's number from where the pattern
// started, modulo the pattern's length. A walk over a line's steps asks one
// step after the other, so the cursor keeps its count and what is left of
// it instead of dividing at every step.

#include <cstdint>

namespace canvas_dash {

class TCursor {
public:
  /// The cursor at step Step (from 0) of the pattern Dash (Count counts,
  /// each at least 1, Total their sum).
  TCursor(const int* Dash, int Count, int Total, int64_t Step) : fDash(Dash), fCount(Count)
  {
    int pos = static_cast<int>(Step % Total);
    while (pos >= fDash[fIndex])
      pos -= fDash[fIndex++];
    fLeft = fDash[fIndex] - pos;
  }
  /// Whether the present step sets its pixel.
  bool On() const { return (fIndex & 1) == 0; }
  /// On to the next step.
  void Next()
  {
    if (--fLeft == 0) {
      fIndex = fIndex + 1 == fCount ? 0 : fIndex + 1;
      fLeft = fDash[fIndex];
    }
  }

private:
  const int* fDash;
  int fCount;
  int fIndex = 0;
  int fLeft = 0;
};

}  // namespace canvas_dash
