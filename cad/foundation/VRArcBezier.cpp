#include "cad/foundation/VRArcBezier.h"

#include <cmath>
#include <numbers>

namespace {
// This unit works with the full-precision pi: its arcs must close exactly, and
// callers that hold the library's truncated angles get the sweep those describe.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Folds A into [-pi, pi) through the fractional part of A / 2pi.
double NormalizeAngle(double A)
{
  double f = A / kTwoPi;
  f -= std::trunc(f);
  if (f < -0.5)
    f += 1;
  else if (f >= 0.5)
    f -= 1;
  return f * kTwoPi;
}

T2DPoint Rotated(const T2DPoint& P, double C, double S) { return {P.X * C - P.Y * S, P.X * S + P.Y * C}; }

void RotatePoints(T2DPointArray& Points, std::size_t first, std::size_t count, double A)
{
  const double c = std::cos(A);
  const double s = std::sin(A);
  for (std::size_t i = first; i < first + count; ++i)
    Points[i] = Rotated(Points[i], c, s);
}

// The pieces of a unit arc: N pieces of half-sweep H, piece i symmetric
// about the X axis turned by A0 + (2 i + 1) H; C and S the cosine and sine of H.
struct TUnitPieces {
  double A0 = 0, H = 0, C = 0, S = 0;
  int N = 0;

  double Turn(int I) const { return A0 + (2 * I + 1) * H; }
};

// False when the sweep from StartAngle to EndAngle is too small to build.
bool UnitPieces(double StartAngle, double EndAngle, TUnitPieces& U)
{
  const double a0 = NormalizeAngle(StartAngle);
  double a1 = NormalizeAngle(EndAngle);
  if (a0 == a1) a1 += kTwoPi;
  double h = (a1 - a0) / 2;
  if (h < 0) h += kPi;
  // A NaN angle would make the piece count meaningless: treat it like an empty sweep.
  if (!(h >= 1e-12)) return false;
  const int n = static_cast<int>(std::ceil(h * 4 / kPi));
  if (n > 1) h /= n;
  U = TUnitPieces{a0, h, std::cos(h), std::sin(h), n};
  return true;
}

// The arc of the unit circle about the origin, counter-clockwise from StartAngle
// to EndAngle; each piece is built symmetric about the X axis and turned to its place.
// False when the sweep is too small to build: Points is then left as it was.
bool ArcToUnitBezier(T2DPointArray& Points, double StartAngle, double EndAngle)
{
  TUnitPieces u;
  if (!UnitPieces(StartAngle, EndAngle, u)) return false;
  const int n = u.N;
  const double c = u.C;
  const double s = u.S;
  Points.assign(3 * static_cast<std::size_t>(n) + 1, T2DPoint{});
  const double k = 4 * (1 - c) / (3 * s);
  for (int i = 0; i < n; ++i) {
    const std::size_t b = 3 * static_cast<std::size_t>(i);
    Points[b] = {c, -s};
    Points[b + 3] = {c, s};
    Points[b + 1] = {c + k * s, -s + k * c};
    Points[b + 2] = {c + k * s, s - k * c};
    RotatePoints(Points, b, 4, u.Turn(i));
  }
  return true;
}

void ScalePoints(T2DPointArray& Points, double SX, double SY)
{
  for (T2DPoint& p : Points) p = {p.X * SX, p.Y * SY};
}

void TranslatePoints(T2DPointArray& Points, double DX, double DY)
{
  for (T2DPoint& p : Points) p = {p.X + DX, p.Y + DY};
}

// The parameter of the ellipse point that lies on the ray of polar angle Theta.
double EllipseParamAngle(double RX, double RY, double Theta)
{
  return std::atan2(RX * std::sin(Theta), RY * std::cos(Theta));
}
}  // namespace

void EllipseArcToBezier(T2DPointArray& Points, double CX, double CY, double RX, double RY, double Rotation,
                        double StartAngle, double EndAngle)
{
  if (RX != RY) {
    StartAngle = EllipseParamAngle(RX, RY, StartAngle);
    EndAngle = EllipseParamAngle(RX, RY, EndAngle);
  }
  // An arc too small to build leaves the caller's array untouched, not transformed.
  if (!ArcToUnitBezier(Points, StartAngle, EndAngle)) return;
  ScalePoints(Points, RX, RY);
  RotatePoints(Points, 0, Points.size(), Rotation);
  TranslatePoints(Points, CX, CY);
}

void CircleArcToBezier(T2DPointArray& Points, double CX, double CY, double R, double StartAngle, double EndAngle)
{
  if (!ArcToUnitBezier(Points, StartAngle, EndAngle)) return;
  ScalePoints(Points, R, R);
  TranslatePoints(Points, CX, CY);
}

bool CircleArcEnds(double CX, double CY, double R, double StartAngle, double EndAngle, T2DPoint& First, T2DPoint& Last)
{
  // The first point of the first piece and the last of the last, turned,
  // scaled and moved by the very steps CircleArcToBezier takes.
  TUnitPieces u;
  if (!UnitPieces(StartAngle, EndAngle, u)) return false;
  const double a = u.Turn(0), b = u.Turn(u.N - 1);
  const T2DPoint first = Rotated(T2DPoint{u.C, -u.S}, std::cos(a), std::sin(a));
  const T2DPoint last = Rotated(T2DPoint{u.C, u.S}, std::cos(b), std::sin(b));
  First = {first.X * R + CX, first.Y * R + CY};
  Last = {last.X * R + CX, last.Y * R + CY};
  return true;
}
