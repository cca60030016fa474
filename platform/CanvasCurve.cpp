#include "platform/CanvasCurve.h"
#include "platform/CanvasStroke.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A point as a pair of doubles (x, y): the halving's sums and products are
// taken for both coordinates at once, each as the same operation on its own
// coordinate (so every result is the one the coordinates give apart).
using TPair = double __attribute__((vector_size(16)));

// How far a path whose pixels are kept reaches from its corner or first
// point each way, in pixels. A pixel's place from there is kept as its
// offset in bytes in the image (rows of the walk's largest surface, at most
// kMaxSide x 4 bytes each, so the offset stays within 32 bits).
constexpr int64_t kKeptSide = canvas_stroke::kMaxSide;
static_assert((kKeptSide + 4) * (kKeptSide * 4 + 4) < (int64_t(1) << 31));

class TWalker {
public:
  TWalker(const canvas_curve::TTarget& T, bool Inside) : fT(T), fJoin(QSize(T.Width, T.Height)), fInside(Inside) {}

  // Walks the path of the n elements E.
  void Path(const QPainterPath::Element* E, int n);
  // Notes every pixel set (inside only) into Keep, as its offset in bytes
  // from the pixel (X, Y).
  void KeepInto(std::vector<int32_t>* Keep, int64_t X, int64_t Y)
  {
    fKeep = Keep;
    fKeepX = X;
    fKeepY = Y;
  }

private:
  const canvas_curve::TTarget& fT;
  canvas_stroke::TJoin fJoin;
  // Every pixel falls inside the target's area: none is tested, and no
  // segment is cut at the surface's edges (the pieces lie within their
  // control points' box, inside the surface).
  const bool fInside;
  std::vector<int32_t>* fKeep = nullptr;
  int64_t fKeepX = 0, fKeepY = 0;

  void Segment(double X1, double Y1, double X2, double Y2)
  {
    const canvas_curve::TTarget& t = fT;
    if (fInside && fKeep != nullptr) {
      std::vector<int32_t>& keep = *fKeep;
      const int64_t x = fKeepX, y = fKeepY;
      canvas_stroke::Segment<false>(fJoin, X1, Y1, X2, Y2, true, [&t, &keep, x, y](int64_t X, int64_t Y) {
        t.Pixels(X, Y) = t.Pixel;
        keep.push_back(static_cast<int32_t>((Y - y) * t.Pixels.Stride + (X - x) * 4));
      });
      return;
    }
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

namespace {

// The pieces lie within their control points' box, and a walk's pixels less
// than two pixels from its segment's ends (a start turned back and a pixel
// put in at a join); the area's edges are whole pixels, so a path two pixels
// inside it needs no test per pixel.
bool Inside(const canvas_curve::TBounds& Bounds, const QRect& a)
{
  return Bounds.Left >= a.left() + 2 && Bounds.Top >= a.top() + 2 && Bounds.Right <= a.right() - 2 &&
         Bounds.Bottom <= a.bottom() - 2;
}

// The pixels of paths walked inside their area, kept by what decides them
// (StrokeEllipseWithin, StrokePiecesWithin) and the image's row length, as
// their offsets from the path's corner or first point. An open table of
// this thread, emptied when full.
class TKeptStrokes {
public:
  // The pixels kept under the Length words of Key (Count of them), or null.
  const int32_t* Find(const int32_t* Key, size_t Length, size_t& Count) const
  {
    if (fSlots.empty())
      return nullptr;
    const uint64_t hash = Hash(Key, Length);
    for (size_t i = Slot(hash);; i = (i + 1) & (kSlots - 1)) {
      const TSlot& s = fSlots[i];
      if (s.Hash == hash && s.KeyLength == Length && std::equal(Key, Key + Length, fKeys.data() + s.KeyAt)) {
        Count = s.Count;
        return fPlaces.data() + s.First;
      }
      if (s.Hash == 0)
        return nullptr;
    }
  }
  // Where the pixels of a walk to keep are noted, the table emptied first
  // when it is full.
  std::vector<int32_t>& Places()
  {
    if (fSlots.empty()) {
      // Room for all the pixels kept until the table is emptied: they are
      // not copied as they grow.
      fSlots.resize(kSlots);
      fPlaces.reserve(kMaxPlaces);
    }
    if (fCount >= kSlots / 2 || fPlaces.size() >= kMaxPlaces) {
      std::fill(fSlots.begin(), fSlots.end(), TSlot{});
      fPlaces.clear();
      fKeys.clear();
      fCount = 0;
    }
    return fPlaces;
  }
  // Keeps the places noted from First on under Key.
  void Keep(const int32_t* Key, size_t Length, size_t First)
  {
    const uint64_t hash = Hash(Key, Length);
    size_t i = Slot(hash);
    while (fSlots[i].Hash != 0)
      i = (i + 1) & (kSlots - 1);
    fSlots[i] = TSlot{hash, static_cast<uint32_t>(fKeys.size()), static_cast<uint32_t>(Length),
                      static_cast<uint32_t>(First), static_cast<uint32_t>(fPlaces.size() - First)};
    fKeys.insert(fKeys.end(), Key, Key + Length);
    ++fCount;
  }

private:
  static constexpr size_t kSlots = 4096;
  static constexpr size_t kMaxPlaces = size_t(1) << 20;
  struct TSlot {
    uint64_t Hash = 0;  // 0: empty
    uint32_t KeyAt = 0, KeyLength = 0, First = 0, Count = 0;
  };
  std::vector<TSlot> fSlots;
  std::vector<int32_t> fKeys;
  std::vector<int32_t> fPlaces;
  size_t fCount = 0;
  static uint64_t Hash(const int32_t* Key, size_t Length)
  {
    uint64_t h = Length;
    for (size_t i = 0; i < Length; ++i)
      h = (h ^ static_cast<uint32_t>(Key[i])) * 0x9E3779B97F4A7C15ull;
    return h | 1;
  }
  static size_t Slot(uint64_t Hash) { return Hash >> (64 - std::countr_zero(kSlots)); }
};

thread_local TKeptStrokes kept_strokes;

// The key an ellipse's pixels are kept under (into Key, its length
// returned): its size and the binades of its coordinates; 0 when they may
// not be kept (a side beyond the packed places, or a coordinate crossing a
// power of two).
size_t EllipseKey(const canvas_curve::TEllipseBox& Box, const canvas_curve::TTarget& Target, int32_t* Key)
{
  if (Box.X < 1 || Box.Y < 1 || Box.W < 1 || Box.H < 1 || Box.W > kKeptSide || Box.H > kKeptSide)
    return 0;
  const auto binade = [](int64_t V) { return static_cast<int32_t>(std::bit_width(static_cast<uint64_t>(V))); };
  const int32_t bx = binade(Box.X), by = binade(Box.Y);
  if (binade(Box.X + Box.W) != bx || binade(Box.Y + Box.H) != by)
    return 0;
  Key[0] = 0;  // an ellipse
  Key[1] = static_cast<int32_t>(Box.W);
  Key[2] = static_cast<int32_t>(Box.H);
  Key[3] = bx;
  Key[4] = by;
  Key[5] = static_cast<int32_t>(Target.Pixels.Stride);
  return 6;
}

// The most elements of a path of pieces whose pixels are kept: an arc's
// four pieces.
constexpr int kKeptElements = 13;

// The key a path of pieces between whole pixels is kept under: its
// elements' places from the first; 0 when it may not be kept (more elements,
// or a place beyond the packed places).
size_t PiecesKey(const QPainterPath::Element* E, int N, const canvas_curve::TTarget& Target, int32_t* Key)
{
  if (N < 2 || N > kKeptElements)
    return 0;
  Key[0] = 1;  // pieces
  Key[1] = static_cast<int32_t>(Target.Pixels.Stride);
  size_t k = 2;
  assert(E[0].x == std::trunc(E[0].x) && E[0].y == std::trunc(E[0].y));
  for (int i = 1; i < N; ++i) {
    const double dx = E[i].x - E[0].x, dy = E[i].y - E[0].y;
    if (!(std::fabs(dx) <= kKeptSide) || !(std::fabs(dy) <= kKeptSide))
      return 0;
    // Whole pixels only: a place in the key is the element's own.
    assert(dx == std::trunc(dx) && dy == std::trunc(dy));
    Key[k++] = static_cast<int32_t>(dx);
    Key[k++] = static_cast<int32_t>(dy);
  }
  return k;
}

// The longest key.
constexpr size_t kKeyWords = 2 + 2 * (kKeptElements - 1);

// Sets the pixels kept under Key, placed from (X, Y), into Target; false
// when none are kept.
bool SetKept(const int32_t* Key, size_t Length, int64_t X, int64_t Y, const canvas_curve::TTarget& Target)
{
  size_t count = 0;
  const int32_t* p = kept_strokes.Find(Key, Length, count);
  if (p == nullptr)
    return false;
  unsigned char* const at = reinterpret_cast<unsigned char*>(&Target.Pixels(X, Y));
  const uint32_t pen = Target.Pixel;
  for (const int32_t* end = p + count; p != end; ++p)
    *reinterpret_cast<uint32_t*>(at + *p) = pen;
  return true;
}

// Walks the N elements E into Target inside its area, keeping the pixels
// set under Key, placed from (X, Y).
void WalkAndKeep(const QPainterPath::Element* E, int N, const int32_t* Key, size_t Length, int64_t X, int64_t Y,
                 const canvas_curve::TTarget& Target)
{
  std::vector<int32_t>& places = kept_strokes.Places();
  const size_t first = places.size();
  TWalker walker(Target, true);
  walker.KeepInto(&places, X, Y);
  walker.Path(E, N);
  kept_strokes.Keep(Key, Length, first);
}

}  // namespace

void canvas_curve::StrokeWithin(const QPainterPath::Element* E, int N, const TBounds& Bounds, const TTarget& Target)
{
  TWalker walker(Target, Inside(Bounds, Target.Area));
  walker.Path(E, N);
}

bool canvas_curve::StrokeKeptEllipse(const TEllipseBox& Box, const TTarget& Target)
{
  const TBounds bounds{double(Box.X), double(Box.Y), double(Box.X + Box.W), double(Box.Y + Box.H)};
  int32_t key[kKeyWords];
  const size_t length = EllipseKey(Box, Target, key);
  return length != 0 && Inside(bounds, Target.Area) && SetKept(key, length, Box.X, Box.Y, Target);
}

void canvas_curve::StrokeEllipseWithin(const TEllipseBox& Box, const QPainterPath::Element* E, int N,
                                       const TBounds& Bounds, const TTarget& Target)
{
  int32_t key[kKeyWords];
  const size_t length = Inside(Bounds, Target.Area) ? EllipseKey(Box, Target, key) : 0;
  if (length == 0)
    StrokeWithin(E, N, Bounds, Target);
  else
    WalkAndKeep(E, N, key, length, Box.X, Box.Y, Target);
}

void canvas_curve::StrokePiecesWithin(const QPainterPath::Element* E, int N, const TBounds& Bounds,
                                      const TTarget& Target)
{
  int32_t key[kKeyWords];
  const size_t length = Inside(Bounds, Target.Area) ? PiecesKey(E, N, Target, key) : 0;
  if (length == 0) {
    StrokeWithin(E, N, Bounds, Target);
    return;
  }
  const int64_t x = static_cast<int64_t>(E[0].x), y = static_cast<int64_t>(E[0].y);
  if (!SetKept(key, length, x, y, Target))
    WalkAndKeep(E, N, key, length, x, y, Target);
}
