#pragma once
// Small readers shared by the plan's records.

#include <cmath>

#include "platform/Stream.h"

/// The largest magnitude a stored plan length or position may have (drawing
/// units); a value beyond it, or no finite number, cannot come from a drawn
/// plan and would only build absurd regions.
inline constexpr double MaxStoredPlanValue = 1.0e6;

/// Reads a stored double; a value that is no finite number or lies beyond
/// MaxStoredPlanValue gives Fallback.
inline double ReadPlanDouble(TStream& Stream, double Fallback)
{
  const double v = Stream.ReadDouble();
  return std::isfinite(v) && std::fabs(v) <= MaxStoredPlanValue ? v : Fallback;
}
