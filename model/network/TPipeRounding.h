#pragma once
// The roundings of the line values and loads, inline: the line totals round
// several times per line in every recalculation.

#include <cmath>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// Round(X) as a double: the nearest integer, halves to even. Below 2^63 in
/// magnitude that is nearbyint's answer, with -0 made 0 as Round's integer
/// makes it; NaN and larger values take Round's saturation.
inline double RoundEvenValue(double X)
{
  const double r = std::nearbyint(X);
  return std::fabs(r) < 9223372036854775808.0 ? r + 0.0 : static_cast<double>(Round(X));
}

/// X to 1/Scale, halves to even: Round(X * Scale) / Scale.
inline double RoundEvenTo(double X, double Scale) { return RoundEvenValue(X * Scale) / Scale; }

/// RoundToDecimals(5, X), bit for bit, in fewer steps: a value that is no
/// number, or too large to have five decimals, comes back unchanged; with
/// |X * 1e5| below 2^52 the integer conversion truncates as trunc does.
inline double RoundTo5(double X)
{
  const double scaled = X * 1e5;
  if (!(std::fabs(scaled) < 4503599627370496.0))
    return X;
  const double rounded = scaled > 0 ? static_cast<double>(static_cast<int64_t>(scaled + 0.5))
                                    : -static_cast<double>(static_cast<int64_t>(0.5 - scaled));
  return rounded / 1e5;
}
