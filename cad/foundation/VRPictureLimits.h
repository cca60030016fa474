#pragma once
// The largest bitmap made from a picture at its size on screen (the
// engine's turned or warped copies, the bitmap an area is traced on): a
// picture zoomed far in gets a coarser bitmap, never an absurd allocation.

#include <cmath>
#include <cstdint>

/// Most pixels of such a bitmap.
inline constexpr int64_t MaxPictureCachePixels = int64_t{8} * 1024 * 1024;
/// Longest side of such a bitmap.
inline constexpr int32_t MaxPictureCacheSide = 16384;

/// Factor (at most 1) that brings a W x H bitmap within the limits.
inline double PictureCacheShrink(double W, double H)
{
  double f = 1.0;
  if (W * H > static_cast<double>(MaxPictureCachePixels))
    f = std::sqrt(static_cast<double>(MaxPictureCachePixels) / (W * H));
  if (W * f > MaxPictureCacheSide)
    f = MaxPictureCacheSide / W;
  if (H * f > MaxPictureCacheSide)
    f = MaxPictureCacheSide / H;
  return f;
}
