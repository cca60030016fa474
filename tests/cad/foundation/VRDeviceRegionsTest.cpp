// Hit-area regions of segments and turned rectangles, and the mirror and
// rotation transforms set on a canvas.
#include <gtest/gtest.h>

#include <QImage>

#include "cad/foundation/VRDeviceRegions.h"
#include "platform/RecordingCanvas.h"

TEST(VRDeviceRegions, SegmentRegionWidensBy2EitherWayOfEitherOrder)
{
  const TRegion forward = SegmentRegion(TDoublePoint{0, 0, 0}, TDoublePoint{10, 0, 0});
  const TRegion backward = SegmentRegion(TDoublePoint{10, 0, 0}, TDoublePoint{0, 0, 0});
  EXPECT_EQ(forward, backward);
  // The polygon (-2, -2) (-2, 2) (12, 2) (12, -2).
  EXPECT_EQ(forward, TRegion::Rect(-2, -2, 12, 2));
}

TEST(VRDeviceRegions, SegmentRegionFollowsASlantedSegment)
{
  // From (0, 0) to (30, 40): length 50, direction (0.6, 0.8).
  const TRegion r = SegmentRegion(TDoublePoint{30, 40, 0}, TDoublePoint{0, 0, 0});
  EXPECT_TRUE(r.Contains(15, 20));  // the middle
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(30, 39));
  // (16.6, 18.8) is 2 units off the axis at the middle: (15, 20) + 2 * (0.8, -0.6).
  EXPECT_FALSE(r.Contains(18, 18));
  EXPECT_FALSE(r.Contains(25, 20));
  EXPECT_FALSE(r.Contains(-3, -4));  // 5 units before the start
  // The corners lie 2 units beyond the ends: (-1.2 + 1.6, -1.6 - 1.2) = (0.4, -2.8).
  const TRect b = r.Bounds();
  EXPECT_GE(b.Left, -3);
  EXPECT_LE(b.Right, 33);
  EXPECT_GE(b.Top, -3);
  EXPECT_LE(b.Bottom, 43);
}

TEST(VRDeviceRegions, RotatedRectRegionTurnsAboutItsFirstCorner)
{
  EXPECT_EQ(RotatedRectRegion(TDoublePoint{0, 0, 0}, 10, 5, 0), TRegion::Rect(0, 0, 10, 5));
  // A quarter turn: (10, 0) -> (0, 10) and (0, 5) -> (-5, 0).
  EXPECT_EQ(RotatedRectRegion(TDoublePoint{0, 0, 0}, 10, 5, VR_HALF_PI), TRegion::Rect(-5, 0, 0, 10));
  EXPECT_EQ(RotatedRectRegion(TDoublePoint{20, 30, 0}, 10, 5, 0).Bounds(), (TRect{20, 30, 30, 35}));
}

TEST(VRDeviceRegions, MirrorAndRotationTransformsAndTheirReset)
{
  TRecordingCanvas c(60, 60);
  SetMirrorTransform(c, 1, 50);
  EXPECT_EQ(c.GetWorldTransform(), (TCanvasTransform{-1, 0, 0, 1, 50, 0}));
  c.SetBrush(TCanvasBrush{clBlack, bsSolid, {}});
  c.SetPen(TCanvasPen{clBlack, 1, psClear, false});
  c.Rectangle(2, 2, 6, 6);  // lands at x 44..47
  EXPECT_EQ(FromQRgb(c.Image().pixel(45, 3)), clBlack);
  EXPECT_EQ(FromQRgb(c.Image().pixel(3, 3)), clWhite);

  SetMirrorTransform(c, 2, 50);
  EXPECT_EQ(c.GetWorldTransform(), (TCanvasTransform{1, 0, 0, -1, 0, 50}));
  c.Rectangle(2, 2, 6, 6);  // lands at y 44..47
  EXPECT_EQ(FromQRgb(c.Image().pixel(3, 45)), clBlack);

  SetRotationTransform(c, VR_HALF_PI);
  const TCanvasTransform t = c.GetWorldTransform();
  EXPECT_NEAR(t.eM11, 0, 1e-6);
  EXPECT_NEAR(t.eM12, 1, 1e-6);
  EXPECT_NEAR(t.eM21, -1, 1e-6);
  EXPECT_NEAR(t.eM22, 0, 1e-6);
  // (x, y) -> (-y, x): the box (20..24, -30..-26) lands at (26..30, 20..24).
  c.Rectangle(20, -30, 24, -26);
  EXPECT_EQ(FromQRgb(c.Image().pixel(28, 22)), clBlack);

  ResetWorldTransform(c);
  EXPECT_EQ(c.GetWorldTransform(), TCanvasTransform{});
  EXPECT_EQ(c.Last("ResetWorldTransform"), QStringLiteral("ResetWorldTransform"));
}
