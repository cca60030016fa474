#include "platform/Region.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far from the origin a region reaches, in device pixels, whatever it is
// built from: no surface is larger, and what lies beyond is cut off before it
// is scan-converted (a polygon from extreme coordinates would otherwise take
// seconds to turn into pixels, or never fit in memory).
constexpr int32_t kRegionLimit = 1 << 16;
constexpr double kLimit = kRegionLimit;

// The polygon cut to the square within kRegionLimit (one pass per side, the
// polygon kept closed). Inside the square every point keeps its winding
// number, so both fill rules give the same pixels there as before the cut.
// False when nothing finite is left.
bool ClipToLimit(std::vector<QPointF>& Poly)
{
  for (const QPointF& p : Poly)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
      return false;
  std::vector<QPointF> out;
  // Side k: 0 left, 1 right, 2 top, 3 bottom.
  auto inside = [](const QPointF& P, int K) {
    switch (K) {
    case 0: return P.x() >= -kLimit;
    case 1: return P.x() <= kLimit;
    case 2: return P.y() >= -kLimit;
    default: return P.y() <= kLimit;
    }
  };
  auto cross = [](const QPointF& A, const QPointF& B, int K) {
    const double edge = (K == 0 || K == 2) ? -kLimit : kLimit;
    if (K < 2) {
      const double t = (edge - A.x()) / (B.x() - A.x());
      return QPointF(edge, A.y() + t * (B.y() - A.y()));
    }
    const double t = (edge - A.y()) / (B.y() - A.y());
    return QPointF(A.x() + t * (B.x() - A.x()), edge);
  };
  for (int k = 0; k < 4 && !Poly.empty(); ++k) {
    out.clear();
    QPointF prev = Poly.back();
    bool prevIn = inside(prev, k);
    for (const QPointF& cur : Poly) {
      const bool curIn = inside(cur, k);
      if (curIn != prevIn)
        out.push_back(cross(prev, cur, k));
      if (curIn)
        out.push_back(cur);
      prev = cur;
      prevIn = curIn;
    }
    Poly.swap(out);
  }
  return Poly.size() >= 3;
}

// Collects a region row by row (rows in ascending order, each a list of
// pixel spans) into the form Qt keeps regions in: rows with the same spans
// one under the other make one band, spans that touch make one rectangle.
// Building a region this way costs its rows, where Qt's own polygon regions
// cost the square of them (and leak on tall ones).
class TRowRegion {
public:
  void Row(int Y, std::vector<std::pair<int, int>>& Spans)  // [first, last] pixels
  {
    std::sort(Spans.begin(), Spans.end());
    fMerged.clear();
    for (const auto& s : Spans) {
      if (s.second < s.first)
        continue;
      if (!fMerged.empty() && s.first <= fMerged.back().second + 1)
        fMerged.back().second = std::max(fMerged.back().second, s.second);
      else
        fMerged.push_back(s);
    }
    if (!fMerged.empty() && Y == fBandTop + fBandHeight && fMerged == fBand) {
      ++fBandHeight;
      return;
    }
    Flush();
    fBand = fMerged;
    fBandTop = Y;
    fBandHeight = fBand.empty() ? 0 : 1;
  }
  TRegion Finish()
  {
    Flush();
    QRegion region;
    region.setRects(fRects.data(), static_cast<int>(fRects.size()));
    return TRegion(std::move(region));
  }

private:
  void Flush()
  {
    for (const auto& s : fBand)
      if (fBandHeight > 0)
        fRects.emplace_back(s.first, fBandTop, s.second - s.first + 1, fBandHeight);
    fBand.clear();
    fBandHeight = 0;
  }
  std::vector<std::pair<int, int>> fBand, fMerged;
  int fBandTop = 0, fBandHeight = 0;
  std::vector<QRect> fRects;
};

// The pixels whose centre lies inside the polygon (already within the limit)
// under the fill rule: on each row the edges crossing the row's centre line,
// sorted, bound the spans inside.
TRegion ScanPolygon(const std::vector<QPointF>& Poly, bool Winding)
{
  struct Edge {
    double Top, Bottom, X, DxDy;  // X at Top
    int Dir;
  };
  std::vector<Edge> edges;
  edges.reserve(Poly.size());
  for (size_t i = 0; i < Poly.size(); ++i) {
    const QPointF& a = Poly[i];
    const QPointF& b = Poly[(i + 1) % Poly.size()];
    if (a.y() == b.y())
      continue;
    const bool down = b.y() > a.y();
    const QPointF& top = down ? a : b;
    const QPointF& bottom = down ? b : a;
    edges.push_back({top.y(), bottom.y(), top.x(), (bottom.x() - top.x()) / (bottom.y() - top.y()), down ? 1 : -1});
  }
  if (edges.empty())
    return TRegion();
  std::sort(edges.begin(), edges.end(), [](const Edge& A, const Edge& B) { return A.Top < B.Top; });
  double bottom = edges.front().Bottom;
  for (const Edge& e : edges)
    bottom = std::max(bottom, e.Bottom);
  // Row y is crossed where Top <= y + 0.5 < Bottom.
  const int firstRow = static_cast<int>(std::ceil(edges.front().Top - 0.5));
  const int lastRow = static_cast<int>(std::ceil(bottom - 0.5)) - 1;
  TRowRegion rows;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> cross;
  std::vector<std::pair<int, int>> spans;
  size_t next = 0;
  for (int y = firstRow; y <= lastRow; ++y) {
    const double yc = y + 0.5;
    while (next < edges.size() && edges[next].Top <= yc)
      active.push_back(&edges[next++]);
    std::erase_if(active, [yc](const Edge* E) { return E->Bottom <= yc; });
    cross.clear();
    for (const Edge* e : active)
      cross.emplace_back(e->X + (yc - e->Top) * e->DxDy, e->Dir);
    std::sort(cross.begin(), cross.end());
    spans.clear();
    int count = 0;
    double from = 0;
    for (const auto& [x, dir] : cross) {
      const bool wasIn = Winding ? count != 0 : (count & 1) != 0;
      count += Winding ? dir : 1;
      const bool isIn = Winding ? count != 0 : (count & 1) != 0;
      if (!wasIn && isIn) {
        from = x;
      } else if (wasIn && !isIn) {
        // Pixels x with from <= x + 0.5 < to.
        spans.emplace_back(static_cast<int>(std::ceil(from - 0.5)), static_cast<int>(std::ceil(x - 0.5)) - 1);
      }
    }
    rows.Row(y, spans);
  }
  return rows.Finish();
}

TRegion PolygonRegion(std::vector<QPointF>& Poly, Qt::FillRule Rule)
{
  if (Poly.size() < 3 || !ClipToLimit(Poly))
    return TRegion();
  return ScanPolygon(Poly, Rule == Qt::WindingFill);
}

// A coordinate moved within kRegionLimit (one pixel beyond, so that a box
// reaching past the limit still covers it to the edge).
int Limited(int32_t V)
{
  return std::clamp(V, -kRegionLimit - 1, kRegionLimit + 1);
}

}  // namespace

TRegion TRegion::Polygon(const TPoint* Points, size_t Count, TRegionFill Fill)
{
  if (Points == nullptr || Count < 3)
    return TRegion();
  std::vector<QPointF> poly(Count);
  for (size_t i = 0; i < Count; ++i)
    poly[i] = QPointF(Points[i].X, Points[i].Y);
  return PolygonRegion(poly, Fill == rfWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

TRegion TRegion::Polygon(const TPointArr& Points, TRegionFill Fill)
{
  return Polygon(Points.data(), Points.size(), Fill);
}

TRegion TRegion::Rect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  const int l = Limited(std::min(X1, X2)), r = Limited(std::max(X1, X2));
  const int t = Limited(std::min(Y1, Y2)), b = Limited(std::max(Y1, Y2));
  if (l == r || t == b)
    return TRegion();
  return TRegion(QRegion(l, t, r - l, b - t));
}

TRegion TRegion::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  const int32_t l = std::min(X1, X2), r = std::max(X1, X2);
  const int32_t t = std::min(Y1, Y2), b = std::max(Y1, Y2);
  if (l == r || t == b)
    return TRegion();
  // Pixels whose centre lies inside the inscribed ellipse, row by row, so the
  // region is symmetric in its box and touches all four sides. Only the rows
  // and columns within the limit are made; the shape is that of the whole box.
  const double cx = (double(l) + r) / 2.0, cy = (double(t) + b) / 2.0;
  const double rx = (double(r) - l) / 2.0, ry = (double(b) - t) / 2.0;
  const int top = Limited(t), bottom = Limited(b);
  const double left = Limited(l), right = Limited(r);
  TRowRegion rows;
  std::vector<std::pair<int, int>> span;
  for (int y = top; y < bottom; ++y) {
    span.clear();
    const double dy = (y + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q >= 0) {
      const double half = rx * std::sqrt(q);
      span.emplace_back(static_cast<int>(std::max(left, std::ceil(cx - half - 0.5))),
                        static_cast<int>(std::min(right - 1, std::floor(cx + half - 0.5))));
    }
    rows.Row(y, span);
  }
  return rows.Finish();
}

TRegion TRegion::Path(const QPainterPath& Path)
{
  // One polygon for all subpaths (joined through zero-area seams), curves
  // flattened; the path's own fill rule decides how subpaths combine. A path
  // wholly beyond the limit is not flattened at all.
  const QRectF box = Path.controlPointRect();
  if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
      !std::isfinite(box.bottom()) || box.right() < -kLimit || box.left() > kLimit || box.bottom() < -kLimit ||
      box.top() > kLimit)
    return TRegion();
  const QPolygonF fill = Path.toFillPolygon();
  std::vector<QPointF> poly(fill.begin(), fill.end());
  return PolygonRegion(poly, Path.fillRule());
}

TRect TRegion::Bounds() const
{
  if (fRegion.isEmpty())
    return TRect{};
  const QRect r = fRegion.boundingRect();
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TRegion::Combine(const TRegion& A, const TRegion& B, TRegionCombine Op)
{
  switch (Op) {
  case rcAnd: fRegion = A.fRegion.intersected(B.fRegion); break;
  case rcOr: fRegion = A.fRegion.united(B.fRegion); break;
  case rcXor: fRegion = A.fRegion.xored(B.fRegion); break;
  case rcDiff: fRegion = A.fRegion.subtracted(B.fRegion); break;
  case rcCopy: fRegion = A.fRegion; break;
  }
}

int64_t TRegion::Area() const
{
  int64_t n = 0;
  for (const QRect& r : fRegion)
    n += static_cast<int64_t>(r.width()) * r.height();
  return n;
}
