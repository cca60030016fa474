// Line patterns laid along straight lines and Bezier paths.

#include "cad/foundation/TVRDrawEnginePatterns.h"

#include <algorithm>
#include <cmath>

#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"

namespace {

/// Pieces shorter than this are not patterned: a repeat squeezed to no
/// length would draw the shape's cross-line extent as a spike.
constexpr double kMinPieceLength = 1e-9;

/// Which half of the shape one pass draws.
enum class TPatternPass : uint8_t { Segments, Objects };

void DrawRepeat(TVRDrawEngine& Engine, const TPattern& Pattern, TPatternPass Pass, const TDoublePoint& A,
                const TDoublePoint& B, double Scale)
{
  if (Pass == TPatternPass::Segments)
    Pattern.DrawSegmentsAlong(Engine, A, B, Scale);
  else
    Pattern.DrawObjectsAlong(Engine, A, B, Scale);
}

/// The piece drawn as it is, in the current pen: the stroke pass continues
/// the pen path through it so later repeats still join up.
void DrawPiecePlainly(TVRDrawEngine& Engine, TPatternPass Pass, const TDoublePoint& P0, const TDoublePoint& P1,
                      const TDoublePoint& P2, const TDoublePoint& P3)
{
  if (Pass == TPatternPass::Segments) {
    Engine.LineTo(P0);
    Engine.BezierTo(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
  } else {
    Engine.DrawBezierSegment(P0, P1, P2, P3);
  }
}

/// Straight piece: a whole number of repeats filling it exactly.
void FitStraightPiece(TVRDrawEngine& Engine, const TPattern& Pattern, TPatternPass Pass, const TDoublePoint& P0,
                      const TDoublePoint& P3)
{
  const double d = PointDistance(P0, P3, true);
  if (!(d >= kMinPieceLength))
    return;
  int64_t n = 0;
  double shape = 0;
  if (!FitPatternStraight(d, Pattern.Length, Pattern.Gap, n, shape) || n > kMaxPatternRepeats) {
    DrawPiecePlainly(Engine, Pass, P0, P0, P3, P3);
    return;
  }
  const int64_t repeats = std::max<int64_t>(n, 1);
  const double scale = shape / Pattern.Length;
  TDoublePoint from = P0;
  for (int64_t i = 0; i < repeats; ++i) {
    bool reached = false;
    // Measured from the piece's start each time, so that rounding does not
    // pile up over many repeats.
    const TDoublePoint to = PointAlongClamped(P0, P3, static_cast<double>(i + 1) * (shape + Pattern.Gap), reached);
    DrawRepeat(Engine, Pattern, Pass, from, to, scale);
    from = to;
  }
}

/// One chord step over the samples from index I: the first later sample at
/// least C away (plan chord), or the last sample when none is. Answers the
/// index reached and sets Chord.
size_t ChordStep(const TDoublePointArr& Samples, size_t I, double C, double& Chord)
{
  const size_t last = Samples.size() - 1;
  for (size_t j = I + 1; j <= last; ++j) {
    Chord = PointDistance(Samples[I], Samples[j], true);
    if (Chord >= C)
      return j;
  }
  Chord = PointDistance(Samples[I], Samples[last], true);
  return last;
}

/// Curved piece: repeats of equal chord walked over the samples; the last
/// partial step is shared out over the others or made a repeat of its own.
void FitCurvedPiece(TVRDrawEngine& Engine, const TPattern& Pattern, TPatternPass Pass, const TDoublePoint& P0,
                    const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3)
{
  TDoublePointArr samples;
  BezierPieceToPolyline(P0, P1, P2, P3, samples, kPatternCurveSamples);
  if (samples.size() < 2)
    return;
  const size_t last = samples.size() - 1;
  const double repeatLength = Pattern.Length + Pattern.Gap;
  double c = repeatLength;

  // First walk: count the steps; a is the chord of the last one.
  int64_t r = 0;
  double a = 0;
  for (size_t i = 0; i < last;) {
    i = ChordStep(samples, i, c, a);
    ++r;
  }
  if (r == 0)
    return;
  int64_t repeats = r;
  if (r > 1 && a < 0.9 * c) {
    if (a < c / 2) {
      c += static_cast<double>(Round(a / static_cast<double>(r - 1)));
      repeats = r - 1;
    } else {
      c = (a + c * static_cast<double>(r - 1)) / static_cast<double>(r);
    }
  }
  if (!(c > 0))
    return;

  // Second walk with the final chord; the last repeat ends at the piece's end.
  // Every step moves on by at least one sample, so the walk ends.
  size_t i = 0;
  for (int64_t k = 0; k < repeats && i < last; ++k) {
    double chord = 0;
    size_t j = ChordStep(samples, i, c, chord);
    if (k == repeats - 1 && j != last) {
      j = last;
      chord = PointDistance(samples[i], samples[last], true);
    }
    // Scaled against the pattern's own repeat length, not the fitted chord
    // length: the shape then spans exactly the chord it was given, so that
    // consecutive repeats join where the fitting changed the chord.
    DrawRepeat(Engine, Pattern, Pass, samples[i], samples[j], chord / repeatLength);
    i = j;
  }
}

bool IsStraightPiece(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3)
{
  auto onEnd = [&](const TDoublePoint& C) { return SamePoint(C, P0) || SamePoint(C, P3); };
  return onEnd(P1) && onEnd(P2);
}

void PatternPass(TVRDrawEngine& Engine, const TDoublePointArr& Points, size_t Count, const TPattern& Pattern,
                 TPatternPass Pass)
{
  Pattern.MoveToStart(Engine, Points[0]);
  for (size_t i = 0; i + 3 < Count; i += 3) {
    const TDoublePoint& p0 = Points[i];
    const TDoublePoint& p1 = Points[i + 1];
    const TDoublePoint& p2 = Points[i + 2];
    const TDoublePoint& p3 = Points[i + 3];
    if (IsStraightPiece(p0, p1, p2, p3))
      FitStraightPiece(Engine, Pattern, Pass, p0, p3);
    else
      FitCurvedPiece(Engine, Pattern, Pass, p0, p1, p2, p3);
  }
}

}  // namespace

bool FitPatternStraight(double D, double L, double G, int64_t& Repeats, double& ShapeLength)
{
  if (!std::isfinite(D) || !std::isfinite(L) || !std::isfinite(G) || !(L > 0) || !(L + G > 0) || D < 0)
    return false;
  const double ratio = (D + G) / (L + G);
  // A count beyond any drawable number is refused before it becomes an integer.
  if (!(ratio < 1e15))
    return false;
  const int64_t n = Trunc(ratio);
  if (n >= 1) {
    const double nd = static_cast<double>(n);
    ShapeLength = L + (D - nd * L - (nd - 1) * G) / nd;
  } else {
    ShapeLength = D;
  }
  Repeats = n;
  return true;
}

void DrawPatternAlongPath(TVRDrawEngine& Engine, const TDoublePointArr& Points, int32_t Count,
                          const TPattern& Pattern, int32_t Width, TColor Color)
{
  Engine.SetPen(Width, psSolid, Color);
  const double L = Pattern.Length;
  const double G = Pattern.Gap;
  if (!(L + G > 0) || !std::isfinite(L + G))
    return;
  // A shape of no length along the line cannot be stretched to fit a piece.
  if (!(L > 0))
    return;
  const size_t count = static_cast<size_t>(std::clamp<int64_t>(Count, 0, static_cast<int64_t>(Points.size())));
  if (count == 0)
    return;
  if (Pattern.HasSegments())
    PatternPass(Engine, Points, count, Pattern, TPatternPass::Segments);
  if (Pattern.HasObjects())
    PatternPass(Engine, Points, count, Pattern, TPatternPass::Objects);
}

void DrawPatternLine(TVRDrawEngine& Engine, const TDoublePoint& P1, const TDoublePoint& P2, TColor Color,
                     int32_t Width, int32_t PenStyle, const TPattern* Pattern)
{
  if (Pattern && Engine.DeviceLength(PointDistance(P1, P2, true)) >= 4.0) {
    const TDoublePointArr path{P1, P1, P2, P2};
    DrawPatternAlongPath(Engine, path, 4, *Pattern, Width, Color);
    return;
  }
  Engine.DrawLineWithEnds(P1, P2, Color, Width, PenStyle, rsNone, 0, 0, false);
}
