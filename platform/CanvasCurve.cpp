#include "platform/CanvasCurve.h"
#include "platform/CanvasStroke.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A point as a pair of doubles (x, y): the halving's sums and products are
// taken for both coordinates at once, each as the same operation on its own
// coordinate (so every result is the one the coordinates give apart).
using TPair = double __attribute__((vector_size(16)));

class TWalker {
public:
  TWalker(const canvas_curve::TTarget& T, bool Inside) : fT(T), fJoin(QSize(T.Width, T.Height)), fInside(Inside) {}

  // Walks the path of the n elements E.
  void Path(const QPainterPath::Element* E, int n);

private:
  const canvas_curve::TTarget& fT;
  canvas_stroke::TJoin fJoin;
  // Every pixel falls inside the target's area: none is tested, and no
  // segment is cut at the surface's edges (the pieces lie within their
  // control points' box, inside the surface).
  const bool fInside;

  void Segment(double X1, double Y1, double X2, double Y2)
  {
    const canvas_curve::TTarget& t = fT;
    if (fInside) {
      canvas_stroke::Segment<false>(fJoin, X1, Y1, X2, Y2, true, [&t](int64_t X, int64_t Y) {
        t.Pixels(X, Y) = t.Pixel;
      });
      return;
    }
    canvas_stroke::Segment(fJoin, X1, Y1, X2, Y2, true, [&t](int64_t X, int64_t Y) {
      if (X < t.Area.left() || X > t.Area.right() || Y < t.Area.top() || Y > t.Area.bottom())
        return;
      t.Pixels(X, Y) = t.Pixel;
    });
  }
  // How often a piece may be halved at most (the painter's own limit).
  static constexpr int kHalvings = 6;
  void Cubic(TPair P0, TPair P1, TPair P2, TPair P3, int Level);
};

// A cubic piece from P0 to P3: halved (de Casteljau) while a control point
// lies a quarter of the chord's taxicab length or more off the chord
// (measured as the cross product with the chord), at most Level times; the
// halves walked first to last. A second half waits on a stack while the
// first is walked: it starts where the first ends, the point the walk
// stands at then.
void TWalker::Cubic(TPair P0, TPair P1, TPair P2, TPair P3, int Level)
{
  struct TPiece {
    TPair P1, P2, P3;
    int Level;
  };
  TPiece waiting[kHalvings];  // at most one a level
  assert(Level <= kHalvings);
  int count = 0;
  TPiece p{P1, P2, P3, Level};
  TPair p0 = P0;
  const TPair half = {0.5, 0.5};
  for (;;) {
    if (p.Level > 0) {
      // The chord (dx, dy) and the two cross products
      // dx * (y3 - yi) - dy * (x3 - xi) for the control points i = 1, 2.
      const TPair d = p0 - p.P3;
      const double len = 0.25 * (std::fabs(d[0]) + std::fabs(d[1]));
      const TPair e1 = p.P3 - p.P1, e2 = p.P3 - p.P2;
      const TPair ey = {e1[1], e2[1]}, ex = {e1[0], e2[0]};
      const TPair dx = {d[0], d[0]}, dy = {d[1], d[1]};
      const TPair cross = dx * ey - dy * ex;
      if (std::fabs(cross[0]) >= len || std::fabs(cross[1]) >= len) {
        const TPair a = (p.P3 + p.P2) * half;
        const TPair b = (p0 + p.P1) * half;
        const TPair c = (p.P2 + p.P1) * half;
        const TPair a2 = (a + c) * half;
        const TPair b2 = (b + c) * half;
        const TPair m = (a2 + b2) * half;
        waiting[count++] = TPiece{a2, a, p.P3, p.Level - 1};
        p = TPiece{b, b2, m, p.Level - 1};
        continue;
      }
    }
    Segment(p0[0], p0[1], p.P3[0], p.P3[1]);
    if (count == 0)
      return;
    p0 = p.P3;
    p = waiting[--count];
  }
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
    if (first.x == back.x && first.y == back.y && end - 2 >= 0) {
      const QPainterPath::Element before = E[end - 2];
      canvas_stroke::Seed(fJoin, before.x, before.y, back.x, back.y);
    } else {
      fJoin.Restart();
    }
    double px = first.x, py = first.y;
    for (int k = i + 1; k < end;) {
      const QPainterPath::Element e = E[k];
      if (e.type == QPainterPath::CurveToElement && k + 2 < end) {
        const QPainterPath::Element c2 = E[k + 1], to = E[k + 2];
        Cubic(TPair{px, py}, TPair{e.x, e.y}, TPair{c2.x, c2.y}, TPair{to.x, to.y}, kHalvings);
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
  // The elements read once.
  thread_local std::vector<QPainterPath::Element> elements;
  const int n = Path.elementCount();
  elements.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    elements[static_cast<size_t>(i)] = Path.elementAt(i);
  return Stroke(elements.data(), n, Target);
}

bool canvas_curve::Stroke(const QPainterPath::Element* E, int N, const TTarget& Target)
{
  // Within 1e290 a halved piece's sums stay finite, and so does the slope a
  // cut at the band's edge divides by: two ends on either side of -1 lie at
  // least about 2.2e-16 apart, so the slope stays below about 9e305.
  bool curved = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < N; ++i) {
    const QPainterPath::Element& e = E[i];
    if (!(std::fabs(e.x) <= 1e290) || !(std::fabs(e.y) <= 1e290))
      return false;
    curved = curved || e.type == QPainterPath::CurveToElement;
    left = i == 0 ? e.x : std::min(left, e.x);
    right = i == 0 ? e.x : std::max(right, e.x);
    top = i == 0 ? e.y : std::min(top, e.y);
    bottom = i == 0 ? e.y : std::max(bottom, e.y);
  }
  if (!curved)
    return false;
  StrokeWithin(E, N, TBounds{left, top, right, bottom}, Target);
  return true;
}

void canvas_curve::StrokeWithin(const QPainterPath::Element* E, int N, const TBounds& Bounds, const TTarget& Target)
{
  // The pieces lie within their control points' box, and a walk's pixels
  // less than two pixels from its segment's ends (a start turned back and a
  // pixel put in at a join); the area's edges are whole pixels, so a path
  // two pixels inside it needs no test per pixel.
  const QRect& a = Target.Area;
  const bool inside = Bounds.Left >= a.left() + 2 && Bounds.Top >= a.top() + 2 && Bounds.Right <= a.right() - 2 &&
                      Bounds.Bottom <= a.bottom() - 2;
  TWalker walker(Target, inside);
  walker.Path(E, N);
}
