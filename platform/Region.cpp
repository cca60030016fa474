#include "platform/Region.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

TRegion TRegion::Polygon(const TPoint* Points, size_t Count, TRegionFill Fill)
{
  if (Points == nullptr || Count < 3)
    return TRegion();
  QPolygon poly(static_cast<int>(Count));
  for (size_t i = 0; i < Count; ++i)
    poly.setPoint(static_cast<int>(i), Points[i].X, Points[i].Y);
  return TRegion(QRegion(poly, Fill == rfWinding ? Qt::WindingFill : Qt::OddEvenFill));
}

TRegion TRegion::Polygon(const TPointArr& Points, TRegionFill Fill)
{
  return Polygon(Points.data(), Points.size(), Fill);
}

TRegion TRegion::Rect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  const int l = std::min(X1, X2), r = std::max(X1, X2);
  const int t = std::min(Y1, Y2), b = std::max(Y1, Y2);
  if (l == r || t == b)
    return TRegion();
  return TRegion(QRegion(l, t, r - l, b - t));
}

TRegion TRegion::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  const int l = std::min(X1, X2), r = std::max(X1, X2);
  const int t = std::min(Y1, Y2), b = std::max(Y1, Y2);
  if (l == r || t == b)
    return TRegion();
  // Pixels whose centre lies inside the inscribed ellipse, row by row, so the
  // region is symmetric in its box and touches all four sides.
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  std::vector<QRect> rows;
  rows.reserve(static_cast<size_t>(b - t));
  for (int y = t; y < b; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q < 0)
      continue;
    const double half = rx * std::sqrt(q);
    const int x0 = std::max(l, static_cast<int>(std::ceil(cx - half - 0.5)));
    const int x1 = std::min(r - 1, static_cast<int>(std::floor(cx + half - 0.5)));
    if (x1 >= x0)
      rows.emplace_back(x0, y, x1 - x0 + 1, 1);
  }
  QRegion region;
  region.setRects(rows.data(), static_cast<int>(rows.size()));
  return TRegion(std::move(region));
}

TRegion TRegion::Path(const QPainterPath& Path)
{
  // One polygon for all subpaths (joined through zero-area seams), curves
  // flattened; the path's own fill rule decides how subpaths combine.
  const QPolygonF poly = Path.toFillPolygon();
  if (poly.size() < 3)
    return TRegion();
  return TRegion(QRegion(poly.toPolygon(), Path.fillRule()));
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
