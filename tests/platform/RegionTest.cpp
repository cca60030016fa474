// Device regions and the in-out region handle of drawing operations.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "platform/Region.h"

TEST(Region, RectangleLeavesOutItsRightAndBottomEdges)
{
  const TRegion r = TRegion::Rect(10, 5, 0, 0);  // corners in any order
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 10, 5}));
  EXPECT_EQ(r.Area(), 50);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(9, 4));
  EXPECT_FALSE(r.Contains(10, 4));
  EXPECT_FALSE(r.Contains(9, 5));
  EXPECT_TRUE(TRegion::Rect(3, 3, 3, 9).IsEmpty());
}

TEST(Region, PolygonCoversPixelCentresInsideUnderItsFillRule)
{
  const TPoint square[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  EXPECT_EQ(TRegion::Polygon(square, 4), TRegion::Rect(0, 0, 10, 5));

  // A pentagram: the centre is inside only under the winding rule.
  const TPoint star[] = {{30, 2}, {42, 40}, {10, 16}, {50, 16}, {18, 40}};
  const TRegion alternate = TRegion::Polygon(star, 5, rfAlternate);
  const TRegion winding = TRegion::Polygon(star, 5, rfWinding);
  EXPECT_FALSE(alternate.Contains(30, 24));
  EXPECT_TRUE(winding.Contains(30, 24));
  EXPECT_TRUE(alternate.Contains(30, 10));
  EXPECT_EQ(alternate.Bounds(), winding.Bounds());

  // Fewer than three points and degenerate polygons cover nothing.
  EXPECT_TRUE(TRegion::Polygon(square, 2).IsEmpty());
  EXPECT_TRUE(TRegion::Polygon(nullptr, 4).IsEmpty());
  const TPoint flat[] = {{0, 0}, {10, 0}, {20, 0}};
  EXPECT_TRUE(TRegion::Polygon(flat, 3).IsEmpty());
}

TEST(Region, EllipseHoldsItsCentreButNotItsCorners)
{
  const TRegion e = TRegion::Ellipse(0, 0, 20, 10);
  EXPECT_EQ(e.Bounds(), (TRect{0, 0, 20, 10}));
  EXPECT_TRUE(e.Contains(10, 5));
  EXPECT_TRUE(e.Contains(0, 5));
  EXPECT_FALSE(e.Contains(0, 0));
  EXPECT_FALSE(e.Contains(19, 9));
}

TEST(Region, PathRegionIsTheAreaInsideTheFlattenedOutline)
{
  QPainterPath p;
  p.addEllipse(QRectF(0, 0, 40, 40));
  p.addRect(QRectF(100, 0, 10, 10));  // a second figure
  const TRegion r = TRegion::Path(p);
  EXPECT_TRUE(r.Contains(20, 20));
  EXPECT_FALSE(r.Contains(1, 1));
  EXPECT_TRUE(r.Contains(105, 5));
  EXPECT_FALSE(r.Contains(70, 5));  // nothing on the seam between the figures
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 110, 40}));
  EXPECT_TRUE(TRegion::Path(QPainterPath()).IsEmpty());
}

TEST(Region, CombineModes)
{
  const TRegion a = TRegion::Rect(0, 0, 10, 10);
  const TRegion b = TRegion::Rect(5, 0, 15, 10);
  struct Case {
    TRegionCombine op;
    int64_t area;
    bool at2, at7, at12;
  } cases[] = {
      {rcAnd, 50, false, true, false},  {rcOr, 150, true, true, true},   {rcXor, 100, true, false, true},
      {rcDiff, 50, true, false, false}, {rcCopy, 100, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.op));
    TRegion r;
    r.Combine(a, b, c.op);
    EXPECT_EQ(r.Area(), c.area);
    EXPECT_EQ(r.Contains(2, 5), c.at2);
    EXPECT_EQ(r.Contains(7, 5), c.at7);
    EXPECT_EQ(r.Contains(12, 5), c.at12);
  }
  TRegion self = a;
  self.CombineWith(b, rcOr);  // a region may be one of its own operands
  EXPECT_EQ(self.Bounds(), (TRect{0, 0, 15, 10}));
  self.Offset(-5, 2);
  EXPECT_EQ(self.Bounds(), (TRect{-5, 2, 10, 12}));
  EXPECT_EQ(TRegion().Bounds(), TRect{});
}

TEST(RegionHandle, ZeroReceivesARegionOneAndHeldRegionsAreLeftAlone)
{
  TRegionHandle asked;  // 0
  EXPECT_EQ(asked.Code(), 0);
  EXPECT_TRUE(asked.WantsRegion());
  EXPECT_TRUE(asked.Offer(TRegion::Rect(0, 0, 4, 4)));
  ASSERT_NE(asked.Get(), nullptr);
  EXPECT_EQ(asked.Get()->Bounds(), (TRect{0, 0, 4, 4}));
  EXPECT_EQ(asked.Code(), 2);

  // A handle that already holds a region keeps it.
  EXPECT_FALSE(asked.Offer(TRegion::Rect(0, 0, 9, 9)));
  EXPECT_EQ(asked.Get()->Bounds(), (TRect{0, 0, 4, 4}));

  TRegionHandle none = TRegionHandle::None();  // 1
  EXPECT_EQ(none.Code(), 1);
  EXPECT_FALSE(none.WantsRegion());
  EXPECT_FALSE(none.Offer(TRegion::Rect(0, 0, 4, 4)));
  EXPECT_EQ(none.Code(), 1);
  EXPECT_EQ(none.Get(), nullptr);

  EXPECT_EQ(TRegionHandle::FromCode(1).Code(), 1);
  EXPECT_EQ(TRegionHandle::FromCode(0).Code(), 0);

  // The owner frees its region before the next drawing and asks again.
  asked.Reset();
  EXPECT_EQ(asked.Code(), 0);
  EXPECT_TRUE(asked.WantsRegion());
}

TEST(Region, EllipseIsSymmetricAndTouchesEverySideOfItsBox)
{
  for (const TRect& box : {TRect{40, 50, 60, 70}, TRect{0, 0, 21, 9}, TRect{-5, -5, 6, 6}}) {
    SCOPED_TRACE(box.Right);
    const TRegion e = TRegion::Ellipse(box.Left, box.Top, box.Right, box.Bottom);
    EXPECT_EQ(e.Bounds(), box);
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x)
        EXPECT_EQ(e.Contains(x, y), e.Contains(box.Left + box.Right - 1 - x, box.Top + box.Bottom - 1 - y));
  }
}

// Polygons, boxes, ellipses and paths from extreme device coordinates keep
// only what lies within 2^16 pixels of the origin; inside it they cover the
// same pixels.
TEST(Region, ExtremeShapesAreCutToTheRegionLimit)
{
  const int32_t L = 1 << 16;
  const TRegion limitBox = TRegion::Rect(-L - 1, -L - 1, L + 1, L + 1);
  const TPoint huge[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  EXPECT_EQ(TRegion::Polygon(huge, 4), TRegion::Polygon(std::vector<TPoint>{{-L, -L}, {L, -L}, {L, L}, {-L, L}}));
  EXPECT_EQ(TRegion::Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), limitBox);
  EXPECT_EQ(TRegion::Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), limitBox);

  // A thin sliver across the whole range still covers its row near the origin.
  const TPoint sliver[] = {{INT32_MIN, 0}, {INT32_MAX, 0}, {INT32_MAX, 3}, {INT32_MIN, 3}};
  const TRegion s = TRegion::Polygon(sliver, 4);
  EXPECT_TRUE(s.Contains(0, 1));
  EXPECT_TRUE(s.Contains(L - 1, 1));
  EXPECT_FALSE(s.Contains(0, 4));
  // The same star as above, far out and back: within the limit nothing changes.
  const TPoint star[] = {{30, 2}, {42, 40}, {10, 16}, {50, 16}, {18, 40}};
  const TPoint farStar[] = {{30, 2}, {42, 40}, {INT32_MIN, 16}, {INT32_MAX, 16}, {18, 40}};
  const TRegion cut = TRegion::Polygon(farStar, 5, rfWinding);
  EXPECT_TRUE(cut.Contains(30, 24));
  EXPECT_TRUE(TRegion::Polygon(star, 5, rfWinding).Contains(30, 24));

  // Paths: beyond the limit or not finite give nothing; a huge curve is cut.
  QPainterPath far;
  far.addEllipse(QRectF(1e12, 1e12, 10, 10));
  EXPECT_TRUE(TRegion::Path(far).IsEmpty());
  QPainterPath nan;
  nan.addRect(QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 10));
  EXPECT_TRUE(TRegion::Path(nan).IsEmpty());
  QPainterPath big;
  big.addEllipse(QRectF(-1e9, -1e9, 2e9, 2e9));
  EXPECT_EQ(TRegion::Path(big).Bounds(), (TRect{-L, -L, L, L}));
  QPainterPath huge149;  // flattening itself leaves the numbers: nothing
  huge149.addEllipse(QRectF(-1e149, -1e149, 2e149, 2e149));
  const TRect b = TRegion::Path(huge149).Bounds();
  EXPECT_TRUE(b.Left >= -L && b.Right <= L && b.Top >= -L && b.Bottom <= L);
}
