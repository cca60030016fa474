// Device regions and the in-out region handle of drawing operations.
#include <gtest/gtest.h>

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
