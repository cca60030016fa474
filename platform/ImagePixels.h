#pragma once
// The pixels of a 32-bit image, addressed by column and row: what the canvas,
// its curve walk and a marker run write straight into. No Qt type here, so
// that the drawing engine's headers may hold one.

#include <cstddef>
#include <cstdint>

struct TImagePixels {
  unsigned char* Bits = nullptr;
  ptrdiff_t Stride = 0;  // bytes per row
  uint32_t& operator()(int64_t X, int64_t Y) const { return reinterpret_cast<uint32_t*>(Bits + Y * Stride)[X]; }
};
