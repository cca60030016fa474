#pragma once
// The painter's one-pixel stroke of straight segments, set pixel by pixel.
//
// The raster painter strokes runs of straight segments, and the flattened
// pieces of curves, with the plain one-pixel pen (solid, cosmetic, width 0,
// flat ends, no antialiasing) segment by segment, each cut at the surface
// grown by a pixel and walked in fixed point, with rules at every join. The
// walk here sets the same pixels (read from the painter's stroker and proved
// against its pixels, Qt 6.4); polylines and curved paths both use it.

#include <QPointF>
#include <QSize>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace canvas_stroke {

/// The largest surface, in pixels each way, the walk is taken on. The
/// painter's stroker keeps positions in 32-bit 16.16 fixed point: a cut
/// segment's minor position stays within the surface grown by a pixel plus
/// one step, under (16,000 + 3) * 65,536 < 2^31 here.
constexpr int kMaxSide = 16000;

/// Where a stroke stands between two segments: the last pixel the previous
/// segment counted as its own (unknown at the start of a subpath and after a
/// segment whose far end was cut; its y is kept then), the way it ran, and
/// whether it was shallow (a step under a quarter pixel); and the bounds the
/// stroker cuts every segment at, its surface grown by a pixel.
struct TJoin {
  enum : uint8_t { kNone = 0, kDown = 1, kUp = 2, kRight = 4, kLeft = 8 };
  static constexpr int64_t kNoPixel = INT64_MIN / 4;
  bool Known = false;
  uint8_t Way = kNone;
  bool Shallow = false;
  int64_t X = kNoPixel, Y = kNoPixel;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;

  explicit TJoin(QSize Size) : Left(-1), Top(-1), Right(Size.width() + 1.0), Bottom(Size.height() + 1.0) {}

  /// A new subpath: its first segment meets no pixel, but a way the
  /// previous subpath ended in still counts for a turn straight back.
  void Restart()
  {
    Known = false;
    X = Y = kNoPixel;
  }
};

/// Cuts the segment from A to B at Join's bounds as the painter's stroker
/// does, x first, then y, each end moved along the segment to the edge it
/// lies beyond (with the same arithmetic, so the cut ends are its own).
/// Moving B, or nothing being left, forgets the last pixel. False when
/// nothing is left.
inline bool CutSegment(TJoin& Join, double& AX, double& AY, double& BX, double& BY)
{
  auto cut = [&Join](double& P1, double& Q1, double& P2, double& Q2, double Lo, double Hi) {
    if (P1 < Lo) {
      if (P2 <= Lo)
        return false;
      Q1 += (Q2 - Q1) / (P2 - P1) * (Lo - P1);
      P1 = Lo;
    } else if (P1 > Hi) {
      if (P2 >= Hi)
        return false;
      Q1 += (Q2 - Q1) / (P2 - P1) * (Hi - P1);
      P1 = Hi;
    }
    if (P2 < Lo) {
      Join.Known = false;
      Q2 += (Q2 - Q1) / (P2 - P1) * (Lo - P2);
      P2 = Lo;
    } else if (P2 > Hi) {
      Join.Known = false;
      Q2 += (Q2 - Q1) / (P2 - P1) * (Hi - P2);
      P2 = Hi;
    }
    return true;
  };
  if (cut(AX, AY, BX, BY, Join.Left, Join.Right) && cut(AY, AX, BY, BX, Join.Top, Join.Bottom))
    return true;
  Join.Known = false;
  return false;
}

/// One segment from A to B (finite ends), as the painter's one-pixel stroker
/// sets it after the segments before it (Join). The segment is cut at
/// Join's bounds and its ends taken in 26.6 fixed point (truncated). Along
/// the major axis it sets the pixels from its lower end, rounded to a pixel,
/// up to but not including its higher end; along the other it steps by the
/// deltas' quotient in 16.16 fixed point (rounded toward zero) from the lower
/// end, a half step in when the step is positive, each position rounded
/// down. At the join: a first pixel equal to the last segment's last is left
/// out; when the way changes and the two do not touch (or touch only at a
/// corner where both segments are shallow) the pixel before the first is set
/// too; when the way stays and the first pixel lies within a pixel of the
/// last in x but further in y, the segment moves half a step along its minor
/// axis. A segment turning straight back along its axis starts half a pixel
/// before its lower end when it runs from there (and a pixel on when the last
/// pixel lies there), and ends half a pixel past its higher end when it runs
/// from there. A segment whose first pixel was left out still sets one
/// pixel. Draw false only notes the segment in Join. Put(X, Y) sets a pixel,
/// which may lie a few pixels outside the surface (a start turned back and a
/// pixel put in at a join reach two pixels past its edge). Cut false: the
/// caller knows both ends lie within Join's bounds, where the cut leaves a
/// segment as it is, and it is not asked.
template <bool Cut = true, class TPut>
void Segment(TJoin& Join, double AX, double AY, double BX, double BY, bool Draw, TPut&& Put)
{
  if (Cut && !CutSegment(Join, AX, AY, BX, BY))
    return;
  const int64_t x1 = static_cast<int64_t>(AX * 64), y1 = static_cast<int64_t>(AY * 64);
  const int64_t x2 = static_cast<int64_t>(BX * 64), y2 = static_cast<int64_t>(BY * 64);
  const bool across = std::abs(x2 - x1) < std::abs(y2 - y1);  // the major axis is y
  int64_t u1 = across ? y1 : x1, v1 = across ? x1 : y1, u2 = across ? y2 : x2, v2 = across ? x2 : y2;
  if (u1 == u2)
    return;
  const bool back = u2 < u1;  // run from the higher end
  if (back) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const uint8_t way = across ? (back ? TJoin::kUp : TJoin::kDown) : (back ? TJoin::kLeft : TJoin::kRight);
  const uint8_t axis = across ? TJoin::kUp | TJoin::kDown : TJoin::kLeft | TJoin::kRight;
  const int64_t step = (v2 - v1) * 65536 / (u2 - u1);
  // The minor axis in 16.16 fixed point; the major in whole pixels, u up to
  // but not including end.
  int64_t at = v1 * 1024;
  const bool turned = (Join.Way ^ axis) == way;  // straight back along the axis
  if (turned) {
    if (back) {
      u2 += 32;
    } else {
      u1 -= 32;
      at -= step >> 1;
    }
  }
  int64_t u = (u1 + 32) >> 6, end = (u2 + 32) >> 6;
  // Started early, it starts a pixel on when the last pixel lies there
  // along the major axis (the stroker keeps the last pixel's y when it
  // forgets it).
  if (turned && !back && (across ? Join.Y == u + 1 : Join.Known && Join.X == u + 1))
    ++u;
  if (u == end)
    return;
  at += ((u * 64 + (step > 0 ? 32 : 0) - u1) * step) >> 6;
  auto pixel = [&](int64_t U, int64_t V, int64_t& X, int64_t& Y) {
    X = across ? V : U;
    Y = across ? U : V;
  };
  int64_t fx, fy, lx, ly;
  pixel(u, at >> 16, fx, fy);
  pixel(end - 1, (at + (end - u - 1) * step) >> 16, lx, ly);
  if (back) {
    std::swap(fx, lx);
    std::swap(fy, ly);
  }
  const bool shallow = std::abs(step) < (1 << 14);
  if (Join.Known) {
    const int64_t gx = std::abs(Join.X - fx), gy = std::abs(Join.Y - fy);
    if (gx == 0 && gy == 0) {
      if (back)
        --end;
      else
        ++u, at += step;
    } else if (Join.Way != way && ((shallow && Join.Shallow && gx != 0 && gy != 0) || gx > 1 || gy > 1)) {
      if (back)
        ++end;
      else
        --u, at -= step;
    } else if (Join.Way == way && gx <= 1 && gy > 1) {
      at += step >> 1;
      (across ? lx : ly) = (back ? at : at + (end - u - 1) * step) >> 16;
    }
  }
  Join.Known = true;
  Join.Way = way;
  Join.Shallow = shallow;
  Join.X = lx;
  Join.Y = ly;
  if (!Draw)
    return;
  do
    across ? Put(at >> 16, u) : Put(u, at >> 16);
  while (at += step, ++u < end);
}

/// Starts a closed subpath as if its closing segment, from A to B (its first
/// point), had just been walked on its own: the last pixel and way are that
/// segment's, whatever came before; a segment that sets nothing leaves the
/// way as it was.
inline void Seed(TJoin& Join, double AX, double AY, double BX, double BY)
{
  const uint8_t way = Join.Way;
  Join.Restart();
  Join.Way = TJoin::kNone;
  Segment(Join, AX, AY, BX, BY, false, [](int64_t, int64_t) {});
  if (!Join.Known)
    Join.Way = way;
}

/// The run of straight segments through P[0] .. P[Count - 1] (no two in turn
/// equal) as the painter strokes it on a surface of Size: each segment as
/// Segment sets it after the one before. A closed run (its last point its
/// first) starts as if its closing segment had just been walked. Cut false:
/// every point lies within the surface grown by a pixel (Segment's Cut).
template <bool Cut = true, class TPut>
void Run(const QPointF* P, size_t Count, QSize Size, TPut&& Put)
{
  TJoin join(Size);
  if (Count > 2 && P[0] == P[Count - 1])
    Seed(join, P[Count - 2].x(), P[Count - 2].y(), P[0].x(), P[0].y());
  for (size_t i = 1; i < Count; ++i)
    Segment<Cut>(join, P[i - 1].x(), P[i - 1].y(), P[i].x(), P[i].y(), true, Put);
}

}  // namespace canvas_stroke
