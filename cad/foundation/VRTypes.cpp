/*
 * Rounds doubles to integers and compares or snaps drawing values; the rounding functions all end
 * in one saturating cast, so NaN and out-of-range input still give a defined integer.
 */
#include "cad/foundation/VRTypes.h"

#include <cmath>
#include <limits>

namespace {
// Conversions of out-of-range or NaN doubles to integers are undefined in C++;
// the platform's answer there is the "integer indefinite" value.
template <typename I>
I SaturatingCast(double v)
{
  if (std::isnan(v)) return std::numeric_limits<I>::min();
  // As a double the int64_t maximum rounds up to 2^63, so >= must catch that value before the
  // cast.
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  return static_cast<I>(v);
}
}  // namespace

// nearbyint follows the current rounding mode; halves go to even only under round-to-nearest.
int64_t Round(double x) { return SaturatingCast<int64_t>(std::nearbyint(x)); }

int32_t RoundHalfAway(double x)
{
  if (x > 0) return SaturatingCast<int32_t>(std::trunc(x + 0.5));
  return SaturatingCast<int32_t>(-std::trunc(0.5 - x));
}

int64_t Trunc(double x) { return SaturatingCast<int64_t>(std::trunc(x)); }

bool SamePoint(const TDoublePoint& A, const TDoublePoint& B)
{
  return std::fabs(A.X - B.X) < VR_SAME_POINT_TOL && std::fabs(A.Y - B.Y) < VR_SAME_POINT_TOL;
}

bool NearlyEqual(double a, double b) { return std::fabs(a - b) < VR_SAME_VALUE_TOL; }

int32_t SignOf(double x)
{
  if (x > 0) return 1;
  if (x == 0) return 0;
  return -1;
}

bool IsBetween(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

int32_t CeilDiv(int32_t a, int32_t b)
{
  if (b == 0) return 0;
  // The 64-bit sum cannot overflow; 7 and 3 give 9 / 3 = 3.
  return static_cast<int32_t>((static_cast<int64_t>(a) + b - 1) / b);
}

double SnapToMultiple(double v, double step, double tolerance)
{
  // With step 5 and tolerance 0.5, 10.3 gives n = 2 and snaps to 10, while 10.6 stays.
  const int32_t n = RoundHalfAway(v / step);
  const double snapped = n * step;
  return std::fabs(v - snapped) < tolerance ? snapped : v;
}

TDoublePoint TruncPoint(const TDoublePoint& P)
{
  return {std::trunc(P.X * 10000) / 10000, std::trunc(P.Y * 10000) / 10000, 0};
}
