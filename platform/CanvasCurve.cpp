#include "platform/CanvasCurve.h"
#include "platform/CanvasStroke.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

class TWalker {
public:
  TWalker(const canvas_curve::TTarget& T, bool Inside) : fT(T), fJoin(QSize(T.Width, T.Height)), fInside(Inside) {}

  // Walks the path of the n elements E.
  void Path(const QPainterPath::Element* E, int n);

private:
  const canvas_curve::TTarget& fT;
  canvas_stroke::TJoin fJoin;
  // Every pixel falls inside the target's area: none is tested.
  const bool fInside;

  void Segment(double X1, double Y1, double X2, double Y2)
  {
    const canvas_curve::TTarget& t = fT;
    if (fInside) {
      canvas_stroke::Segment(fJoin, X1, Y1, X2, Y2, true, [&t](int64_t X, int64_t Y) {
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
  void Cubic(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3, int Level);
};

// A cubic piece from (X0, Y0) to (X3, Y3): halved (de Casteljau) while a
// control point lies a quarter of the chord's taxicab length or more off the
// chord (measured as the cross product with the chord), at most Level times;
// the halves walked first to last. A second half waits on a stack while the
// first is walked: it starts where the first ends, the point the walk
// stands at then.
void TWalker::Cubic(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                    int Level)
{
  struct TPiece {
    double X1, Y1, X2, Y2, X3, Y3;
    int Level;
  };
  TPiece waiting[kHalvings];  // at most one a level
  assert(Level <= kHalvings);
  int count = 0;
  TPiece p{X1, Y1, X2, Y2, X3, Y3, Level};
  double x0 = X0, y0 = Y0;
  for (;;) {
    if (p.Level > 0) {
      const double dx = x0 - p.X3, dy = y0 - p.Y3;
      const double len = 0.25 * (std::fabs(dx) + std::fabs(dy));
      if (std::fabs(dx * (p.Y3 - p.Y1) - dy * (p.X3 - p.X1)) >= len ||
          std::fabs(dx * (p.Y3 - p.Y2) - dy * (p.X3 - p.X2)) >= len) {
        const double ax = (p.X3 + p.X2) * 0.5, ay = (p.Y3 + p.Y2) * 0.5;
        const double bx = (x0 + p.X1) * 0.5, by = (y0 + p.Y1) * 0.5;
        const double cx = (p.X2 + p.X1) * 0.5, cy = (p.Y2 + p.Y1) * 0.5;
        const double a2x = (ax + cx) * 0.5, a2y = (ay + cy) * 0.5;
        const double b2x = (bx + cx) * 0.5, b2y = (by + cy) * 0.5;
        const double mx = (a2x + b2x) * 0.5, my = (a2y + b2y) * 0.5;
        waiting[count++] = TPiece{a2x, a2y, ax, ay, p.X3, p.Y3, p.Level - 1};
        p = TPiece{bx, by, b2x, b2y, mx, my, p.Level - 1};
        continue;
      }
    }
    Segment(x0, y0, p.X3, p.Y3);
    if (count == 0)
      return;
    x0 = p.X3;
    y0 = p.Y3;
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
        Cubic(px, py, e.x, e.y, c2.x, c2.y, to.x, to.y, kHalvings);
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
  // The pieces lie within their control points' box, and a walk's pixels
  // less than two pixels from its segment's ends (a start turned back and a
  // pixel put in at a join); the area's edges are whole pixels, so a path
  // two pixels inside it needs no test per pixel.
  const QRect& a = Target.Area;
  const bool inside = left >= a.left() + 2 && top >= a.top() + 2 && right <= a.right() - 2 && bottom <= a.bottom() - 2;
  TWalker walker(Target, inside);
  walker.Path(E, N);
  return true;
}
