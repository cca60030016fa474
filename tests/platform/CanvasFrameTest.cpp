// The band inside a region's edge that a frame fills.

#include <gtest/gtest.h>

#include "platform/CanvasFrame.h"
#include "platform/RecordingCanvas.h"

namespace {

TEST(CanvasFrameTest, TheFrameIsTheBandInsideTheEdge)
{
  // A 10 x 10 square: a band of 2 leaves the inner 6 x 6, a band of 3 the inner 4 x 4.
  const TRegion square = TRegion::Rect(0, 0, 10, 10);
  const struct {
    int32_t Width, Height;
    int64_t Area;
  } cases[] = {{2, 2, 100 - 36}, {3, 3, 100 - 16}, {2, 0, 100 - 60}, {5, 5, 100}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    const TRegion frame = RegionFrame(square, c.Width, c.Height);
    EXPECT_EQ(frame.Area(), c.Area);
    EXPECT_EQ(frame.Contains(0, 0), c.Width > 0);
    EXPECT_EQ(frame.Contains(5, 5), c.Width >= 5);
  }
  // An L shape keeps its band along the inner corner too.
  TRegion l = TRegion::Rect(0, 0, 10, 4);
  l.CombineWith(TRegion::Rect(0, 0, 4, 10), rcOr);
  const TRegion band = RegionFrame(l, 1, 1);
  EXPECT_TRUE(band.Contains(9, 3));
  EXPECT_TRUE(band.Contains(4, 3));
  EXPECT_TRUE(band.Contains(3, 9));
  EXPECT_FALSE(band.Contains(2, 2));
}

TEST(CanvasFrameTest, FramingFillsTheBandInTheColour)
{
  TRecordingCanvas canvas(20, 20);
  FrameRegion(canvas, TRegion::Rect(2, 2, 12, 12), clRed, 2);
  EXPECT_EQ(canvas.Last(QStringLiteral("SetBrush")), QStringLiteral("SetBrush $0000FF 0"));
  EXPECT_EQ(canvas.Last(QStringLiteral("FillRegion")), QStringLiteral("FillRegion 2 2 12 12"));
  const QImage& image = canvas.Image();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(3, 7), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::white));
}

} // namespace
