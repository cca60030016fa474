// The detail window: its conversions (worked values), placement and hit
// test, zooming, centring and panning, and the drawing's painting and grip
// picking in it.

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TModPoint.h"

namespace {

class TDetailTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    D->SetWorkWidth(210);
    D->SetWorkHeight(297);
    D->SetBasePixelScale(4.0);
    D->SetDetailScale(200);  // 8 pixels per millimetre
    D->SetDetailWindow(true);
  }
  TRect Rect() const { return D->DetailRect(); }
};

TEST_F(TDetailTest, ConversionsFollowTheOriginScaleAndZeroCorner)
{
  // Origin (0, 0) after construction; 8 px/mm. World (5, 5) lies 40 pixels
  // right of and below the window's top left corner.
  ASSERT_DOUBLE_EQ(D->DetailPixelScale(), 8.0);
  double x = 5, y = 5, z = 0;
  D->WorldToDetail(x, y, z);
  EXPECT_DOUBLE_EQ(x, Rect().Left + 40);
  EXPECT_DOUBLE_EQ(y, Rect().Top + 40);

  // With the zero at the bottom, y' = 297 - 292 = 5: the same pixel.
  D->SetVerticalZero(vzBottom);
  x = 5, y = 292, z = 0;
  D->WorldToDetail(x, y, z);
  EXPECT_DOUBLE_EQ(y, Rect().Top + 40);

  // And back: a pixel 40 below the top is world y 292 again.
  double px = Rect().Left + 40, py = Rect().Top + 40, pz = 0;
  D->DetailToWorld(px, py, pz);
  EXPECT_DOUBLE_EQ(px, 5);
  EXPECT_DOUBLE_EQ(py, 292);

  double len = 2.5;
  D->DetailWorldToPixelLen(len);
  EXPECT_DOUBLE_EQ(len, 20);
  D->DetailPixelToWorldLen(len);
  EXPECT_DOUBLE_EQ(len, 2.5);
}

TEST_F(TDetailTest, HitTestIncludesTheEdgesAndIgnoresAHiddenWindow)
{
  const TRect r = Rect();
  EXPECT_TRUE(D->PointInDetailWindow(r.Left, r.Top));
  EXPECT_TRUE(D->PointInDetailWindow(r.Right, r.Bottom));
  EXPECT_FALSE(D->PointInDetailWindow(r.Left - 1, r.Top));
  D->SetDetailWindow(false);
  EXPECT_FALSE(D->PointInDetailWindow(r.Left + 5, r.Top + 5));
}

TEST_F(TDetailTest, ZoomCentreAndPan)
{
  // A 50 x 25 mm rectangle in a 300 x 300 window: min(300 / 50, 300 / 25) = 6
  // px/mm, / 4 x 100 = 150 per cent; the origin is its first corner.
  D->ZoomDetailToRect(TDoubleRect{10, 20, 60, 45});
  EXPECT_EQ(D->DetailScale(), 150);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().X, 10);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().Y, 20);

  // A rectangle without height changes only the origin.
  D->ZoomDetailToRect(TDoubleRect{30, 40, 80, 40});
  EXPECT_EQ(D->DetailScale(), 150);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().X, 30);

  // Centred on (100, 100) at 6 px/mm: the window is 50 mm wide and high.
  D->SetDetailCenter(100, 100, 0);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().X, 75);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().Y, 75);
  EXPECT_DOUBLE_EQ(D->DetailCentre().X, 100);

  D->PanDetailView(-5, 2.5);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().X, 70);
  EXPECT_DOUBLE_EQ(D->DetailOrigin().Y, 77.5);
}

TEST_F(TDetailTest, PaintsFrameAndFiguresEnlargedAndFindsGripsThere)
{
  TLine* line = AddTestLine(2, 5, 20, 5);
  SelectOnly({line});
  D->PaintNow();
  const QImage& img = D->BackgroundImage();
  const TRect r = Rect();
  // The 2-pixel black frame one pixel inside the window's left edge.
  EXPECT_EQ(img.pixel(r.Left + 1, r.Top + 100) & 0xFFFFFF, 0u);
  // The line at y = 5 mm is 40 pixels below the window's top; x = 10 mm is
  // at 80 pixels, inside the window.
  EXPECT_EQ(img.pixel(r.Left + 80, r.Top + 40) & 0xFFFFFF, 0u);
  EXPECT_NE(img.pixel(r.Left + 80, r.Top + 60) & 0xFFFFFF, 0u);

  // The line's end grip at (20, 5): pixel (left + 160, top + 40).
  TModPoint* g = D->HandleAtDetailPixel(r.Left + 161, r.Top + 42);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Owner, line);
  EXPECT_DOUBLE_EQ(g->X, 20);
  EXPECT_EQ(D->HandleAtDetailPixel(r.Left + 120, r.Top + 40), nullptr);
  D->SetDetailWindow(false);
  EXPECT_EQ(D->HandleAtDetailPixel(r.Left + 160, r.Top + 40), nullptr);
}

TEST_F(TDetailTest, ActiveWindowHasARedThreePixelFrame)
{
  D->SetDetailPressed(true);
  D->PaintNow();
  const QImage& img = D->BackgroundImage();
  const TRect r = Rect();
  EXPECT_EQ(img.pixel(r.Left + 2, r.Top + 100) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
