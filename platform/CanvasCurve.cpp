#include "platform/CanvasCurve.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Directions of a walk: its major axis and which way it runs. Turning from
// one to its reverse on the same axis counts as a new start.
enum TDir : int { kNone = 0, kDown = 1, kUp = 2, kRight = 4, kLeft = 8, kVertical = 3, kHorizontal = 12 };

constexpr int kNoPixel = INT_MIN;

struct TPixel {
  int X = kNoPixel;
  int Y = kNoPixel;
};

// A coordinate in 26.6 fixed point, cut toward zero.
inline int Fixed(double V) { return static_cast<int>(V * 64.); }

// A 16.16 quotient of two 26.6 deltas, cut toward zero.
inline int Step(int Num, int Den) { return static_cast<int>((static_cast<int64_t>(Num) * 65536) / Den); }

class TWalker {
public:
  explicit TWalker(const canvas_curve::TTarget& T)
      : fT(T), fMinX(-1.0), fMaxX(T.Width + 1.0), fMinY(-1.0), fMaxY(T.Height + 1.0)
  {
  }

  // Walks the path of the n elements E.
  void Path(const QPainterPath::Element* E, int n);

private:
  const canvas_curve::TTarget& fT;
  // Segments are cut to the surface and one pixel around it.
  const double fMinX, fMaxX, fMinY, fMaxY;
  int fDir = kNone;
  TPixel fLast;
  bool fLastAlongAxis = false;

  void Put(int X, int Y) const
  {
    if (X < fT.Area.left() || X > fT.Area.right() || Y < fT.Area.top() || Y > fT.Area.bottom())
      return;
    reinterpret_cast<uint32_t*>(fT.Bits + Y * fT.Stride)[X] = fT.Pixel;
  }

  bool Cut(double& X1, double& Y1, double& X2, double& Y2);
  void Segment(double X1, double Y1, double X2, double Y2);
  void LastOf(double X1, double Y1, double X2, double Y2);
  void Cubic(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3, int Level);
};

// Cuts the segment (finite ends) to the band around the surface; true when
// nothing is left. A cut end forgets the last pixel.
bool TWalker::Cut(double& X1, double& Y1, double& X2, double& Y2)
{
  if (X1 < fMinX) {
    if (X2 <= fMinX) {
      fLast.X = kNoPixel;
      return true;
    }
    Y1 += (Y2 - Y1) / (X2 - X1) * (fMinX - X1);
    X1 = fMinX;
  } else if (X1 > fMaxX) {
    if (X2 >= fMaxX) {
      fLast.X = kNoPixel;
      return true;
    }
    Y1 += (Y2 - Y1) / (X2 - X1) * (fMaxX - X1);
    X1 = fMaxX;
  }
  if (X2 < fMinX) {
    fLast.X = kNoPixel;
    Y2 += (Y2 - Y1) / (X2 - X1) * (fMinX - X2);
    X2 = fMinX;
  } else if (X2 > fMaxX) {
    fLast.X = kNoPixel;
    Y2 += (Y2 - Y1) / (X2 - X1) * (fMaxX - X2);
    X2 = fMaxX;
  }
  if (Y1 < fMinY) {
    if (Y2 <= fMinY) {
      fLast.X = kNoPixel;
      return true;
    }
    X1 += (X2 - X1) / (Y2 - Y1) * (fMinY - Y1);
    Y1 = fMinY;
  } else if (Y1 > fMaxY) {
    if (Y2 >= fMaxY) {
      fLast.X = kNoPixel;
      return true;
    }
    X1 += (X2 - X1) / (Y2 - Y1) * (fMaxY - Y1);
    Y1 = fMaxY;
  }
  if (Y2 < fMinY) {
    fLast.X = kNoPixel;
    X2 += (X2 - X1) / (Y2 - Y1) * (fMinY - Y2);
    Y2 = fMinY;
  } else if (Y2 > fMaxY) {
    fLast.X = kNoPixel;
    X2 += (X2 - X1) / (Y2 - Y1) * (fMaxY - Y2);
    Y2 = fMaxY;
  }
  return false;
}

// One segment walked along its major axis: the pixels from the lower end's
// pixel centre up to but not including the higher's, the minor coordinate
// stepped in 16.16. Where the segment before ended, its last pixel is not set
// again, and a corner left open by a turn of direction is filled.
void TWalker::Segment(double RX1, double RY1, double RX2, double RY2)
{
  if (Cut(RX1, RY1, RX2, RY2))
    return;
  int x1 = Fixed(RX1), y1 = Fixed(RY1), x2 = Fixed(RX2), y2 = Fixed(RY2);
  const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
  if (!vertical && x1 == x2)
    return;
  // Walk the major axis as "u" and the minor as "v".
  int u1 = vertical ? y1 : x1, u2 = vertical ? y2 : x2;
  int v1 = vertical ? x1 : y1, v2 = vertical ? x2 : y2;
  int dir = vertical ? kDown : kRight;
  bool swapped = false;
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
    swapped = true;
    dir = vertical ? kUp : kLeft;
  }
  const int inc = Step(v2 - v1, u2 - u1);
  int v = v1 * 1024;
  // A reversal on the same axis starts the walk half a pixel early at the
  // end it turned at.
  bool begin = false;
  if ((fDir ^ (vertical ? kVertical : kHorizontal)) == dir) {
    if (swapped)
      u2 += 32;
    else
      begin = true;
  }
  if (begin) {
    u1 -= 32;
    v -= inc >> 1;
  }
  int u = (u1 + 32) >> 6;
  int us = (u2 + 32) >> 6;
  const int round = inc > 0 ? 32 : 0;
  const int lastU = vertical ? fLast.Y : fLast.X;
  if (begin && lastU == u + 1)
    ++u;
  TPixel last = fLast;
  if (u != us) {
    v += ((u * 64) + round - u1) * inc >> 6;
    auto pixel = [vertical](int U, int V) { return vertical ? TPixel{V, U} : TPixel{U, V}; };
    TPixel first = pixel(u, v >> 16);
    last = pixel(us - 1, (v + (us - u - 1) * inc) >> 16);
    if (swapped)
      std::swap(first, last);
    const bool alongAxis = std::abs(inc) < (1 << 14);
    if (fLast.X > kNoPixel) {
      if (first.X == fLast.X && first.Y == fLast.Y) {
        if (swapped) {
          --us;
        } else {
          ++u;
          v += inc;
        }
      } else if (fDir != dir && ((alongAxis && fLastAlongAxis && fLast.X != first.X && fLast.Y != first.Y) ||
                                 std::abs(fLast.X - first.X) > 1 || std::abs(fLast.Y - first.Y) > 1)) {
        if (swapped) {
          ++us;
        } else {
          --u;
          v -= inc;
        }
      } else if (fDir == dir && std::abs(fLast.X - first.X) <= 1 && std::abs(fLast.Y - first.Y) > 1) {
        v += inc >> 1;
        const int lv = swapped ? v >> 16 : (v + (us - u - 1) * inc) >> 16;
        (vertical ? last.X : last.Y) = lv;
      }
    }
    fDir = dir;
    fLastAlongAxis = alongAxis;
    do {
      vertical ? Put(v >> 16, u) : Put(u, v >> 16);
      v += inc;
    } while (++u < us);
  }
  fLast = last;
}

// The last pixel and direction of the segment that closes a subpath, as its
// walk would leave them, so that the subpath's first segment meets it.
void TWalker::LastOf(double RX1, double RY1, double RX2, double RY2)
{
  fLast = TPixel{};
  if (Cut(RX1, RY1, RX2, RY2))
    return;
  int x1 = Fixed(RX1), y1 = Fixed(RY1), x2 = Fixed(RX2), y2 = Fixed(RY2);
  const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
  if (!vertical && x1 == x2)
    return;
  int u1 = vertical ? y1 : x1, u2 = vertical ? y2 : x2;
  int v1 = vertical ? x1 : y1, v2 = vertical ? x2 : y2;
  bool swapped = false;
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
    swapped = true;
  }
  const int inc = Step(v2 - v1, u2 - u1);
  int v = v1 * 1024;
  const int u = (u1 + 32) >> 6;
  const int us = (u2 + 32) >> 6;
  const int round = inc > 0 ? 32 : 0;
  if (u == us)
    return;
  v += ((u * 64) + round - u1) * inc >> 6;
  if (swapped) {
    fLast = vertical ? TPixel{v >> 16, u} : TPixel{u, v >> 16};
    fDir = vertical ? kUp : kLeft;
  } else {
    const int lv = (v + (us - u - 1) * inc) >> 16;
    fLast = vertical ? TPixel{lv, us - 1} : TPixel{us - 1, lv};
    fDir = vertical ? kDown : kRight;
  }
  fLastAlongAxis = std::abs(inc) < (1 << 14);
}

// A cubic piece from (X0, Y0) to (X3, Y3): halved (de Casteljau) while a
// control point lies a quarter of the chord's taxicab length or more off the
// chord (measured as the cross product with the chord), at most Level times.
void TWalker::Cubic(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                    int Level)
{
  if (Level > 0) {
    const double dx = X0 - X3, dy = Y0 - Y3;
    const double len = 0.25 * (std::fabs(dx) + std::fabs(dy));
    if (std::fabs(dx * (Y3 - Y1) - dy * (X3 - X1)) >= len || std::fabs(dx * (Y3 - Y2) - dy * (X3 - X2)) >= len) {
      const double ax = (X3 + X2) * 0.5, ay = (Y3 + Y2) * 0.5;
      const double bx = (X0 + X1) * 0.5, by = (Y0 + Y1) * 0.5;
      const double cx = (X2 + X1) * 0.5, cy = (Y2 + Y1) * 0.5;
      const double a2x = (ax + cx) * 0.5, a2y = (ay + cy) * 0.5;
      const double b2x = (bx + cx) * 0.5, b2y = (by + cy) * 0.5;
      const double mx = (a2x + b2x) * 0.5, my = (a2y + b2y) * 0.5;
      Cubic(X0, Y0, bx, by, b2x, b2y, mx, my, Level - 1);
      Cubic(mx, my, a2x, a2y, ax, ay, X3, Y3, Level - 1);
      return;
    }
  }
  Segment(X0, Y0, X3, Y3);
}

void TWalker::Path(const QPainterPath::Element* E, int n)
{
  int i = 0;
  while (i < n) {
    // One subpath: from its move to the next move. It is closed when it ends
    // where it began; then its closing segment (from the element before the
    // end) is known before the first is walked.
    int end = i + 1;
    while (end < n && E[end].type != QPainterPath::MoveToElement)
      ++end;
    const QPainterPath::Element first = E[i], back = E[end - 1];
    fLast = TPixel{};
    if (first.x == back.x && first.y == back.y && end - 2 >= 0) {
      const QPainterPath::Element before = E[end - 2];
      LastOf(before.x, before.y, back.x, back.y);
    }
    double px = first.x, py = first.y;
    for (int k = i + 1; k < end;) {
      const QPainterPath::Element e = E[k];
      if (e.type == QPainterPath::CurveToElement && k + 2 < end) {
        const QPainterPath::Element c2 = E[k + 1], to = E[k + 2];
        Cubic(px, py, e.x, e.y, c2.x, c2.y, to.x, to.y, 6);
        px = to.x;
        py = to.y;
        k += 3;
      } else {
        Segment(px, py, e.x, e.y);
        px = e.x;
        py = e.y;
        ++k;
      }
    }
    i = end;
  }
}

}  // namespace

bool canvas_curve::Stroke(const QPainterPath& Path, const TTarget& Target)
{
  // The elements read once; a coordinate beyond 1e300 could make a halved
  // piece's sums overflow.
  thread_local std::vector<QPainterPath::Element> elements;
  const int n = Path.elementCount();
  elements.resize(static_cast<size_t>(n));
  bool curved = false;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element& e = elements[static_cast<size_t>(i)] = Path.elementAt(i);
    if (!(std::fabs(e.x) <= 1e300) || !(std::fabs(e.y) <= 1e300))
      return false;
    curved = curved || e.type == QPainterPath::CurveToElement;
  }
  if (!curved)
    return false;
  TWalker walker(Target);
  walker.Path(elements.data(), n);
  return true;
}
