// Pictures in quads: the turned and warped caches, transparency, cropping to
// the visible part and mirrored graphics, checked on real pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "cad/foundation/VRGeometry.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {
constexpr double kPi = std::numbers::pi;

QImage Solid(int W, int H, QRgb C)
{
  QImage img(W, H, QImage::Format_RGB888);
  img.fill(C);
  return img;
}

/// Left half red, right half blue.
QImage HalfAndHalf(int W, int H)
{
  QImage img = Solid(W, H, qRgb(0, 0, 255));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W / 2; ++x)
      img.setPixel(x, y, qRgb(255, 0, 0));
  return img;
}

TDoublePoint P(double X, double Y) { return DoublePoint(X, Y); }
} // namespace

TEST(TVRDrawEnginePictures, RotateBitmapQuarterTurnSwapsSidesAndTurnsCounterClockwise)
{
  // 10 x 20 turned by pi/2: |20 sin| + |10 cos| = 20 wide, |10 sin| + |20 cos| = 10 high.
  QImage src = Solid(10, 20, qRgb(255, 255, 255));
  src.setPixel(0, 0, qRgb(255, 0, 0));
  QImage dest;
  TVRDrawEngine::RotateBitmap(src, dest, kPi / 2, false);
  ASSERT_EQ(dest.width(), 20);
  ASSERT_EQ(dest.height(), 10);
  // Counter-clockwise on the screen: the top-left pixel ends at the bottom-left.
  EXPECT_EQ(dest.pixel(0, 9) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(dest.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(TVRDrawEnginePictures, RotateBitmapFillsOutsidePixelsByTransparency)
{
  QImage src = Solid(20, 20, qRgb(200, 10, 160));
  QImage dest;
  // At 45 degrees the corners of the result lie outside the source.
  TVRDrawEngine::RotateBitmap(src, dest, kPi / 4, true);
  EXPECT_EQ(dest.pixel(0, 0) & 0xFFFFFF, 0xC80AA0u);
  TVRDrawEngine::RotateBitmap(src, dest, kPi / 4, false);
  // Each byte + 100, wrapping: 200 -> 44, 10 -> 110, 160 -> 4.
  EXPECT_EQ(dest.pixel(0, 0) & 0xFFFFFF, static_cast<QRgb>((44 << 16) | (110 << 8) | 4));
  // The centre is the source's colour either way.
  EXPECT_EQ(dest.pixel(dest.width() / 2, dest.height() / 2) & 0xFFFFFF, 0xC80AA0u);
}

TEST(TVRDrawEnginePictures, AxisParallelQuadDrawsBitmapDirectlyWithoutCache)
{
  EngineBench b(10);
  const QImage pic = Solid(4, 2, qRgb(255, 0, 0));
  QImage cache;
  bool changed = true;
  TRegionHandle region;
  b.Engine.DrawBitmapInQuad(P(2, 2), P(10, 2), P(10, 6), P(2, 6), false, changed, &pic, cache, false, region);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(cache.isNull());
  ASSERT_TRUE(region.HasRegion());
  EXPECT_EQ(b.Canvas.Last(QStringLiteral("StretchDraw")), QStringLiteral("StretchDraw 20 20 100 60 4x2 0"));
  EXPECT_EQ(b.At(20, 20), clRed);
  EXPECT_EQ(b.At(99, 59), clRed);
  EXPECT_FALSE(b.Set(100, 30));
  EXPECT_FALSE(b.Set(50, 60));
}

TEST(TVRDrawEnginePictures, TransparentPictureLeavesOutItsBottomLeftColour)
{
  EngineBench b(10);
  QImage pic = Solid(2, 2, qRgb(0, 255, 0));  // bottom-left green is the key
  pic.setPixel(1, 0, qRgb(255, 0, 0));
  QImage cache;
  bool changed = true;
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawBitmapInQuad(P(0, 0), P(10, 0), P(10, 10), P(0, 10), true, changed, &pic, cache, false, none);
  EXPECT_FALSE(b.Set(20, 20));
  EXPECT_FALSE(b.Set(20, 80));
  EXPECT_EQ(b.At(80, 20), clRed);
}

TEST(TVRDrawEnginePictures, PictureWhollyOutsideIsSkippedOnScreenButDrawnWhenPrinting)
{
  EngineBench b(10);
  const QImage pic = Solid(4, 4, qRgb(255, 0, 0));
  QImage cache;
  bool changed = true;
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawBitmapInQuad(P(30, 0), P(40, 0), P(40, 10), P(30, 10), false, changed, &pic, cache, false, none);
  EXPECT_EQ(b.Canvas.Count(QStringLiteral("StretchDraw")), 0);
  EXPECT_FALSE(changed);
  b.Engine.Printing = true;
  b.Engine.DrawBitmapInQuad(P(30, 0), P(40, 0), P(40, 10), P(30, 10), false, changed, &pic, cache, false, none);
  EXPECT_EQ(b.Canvas.Count(QStringLiteral("StretchDraw")), 1);
}

TEST(TVRDrawEnginePictures, PictureStickingOutIsCutToTheVisiblePart)
{
  // A 10 x 2 picture, red left half and blue right half, over device x -100
  // to 100: the visible half (0 to 100) is exactly the blue half. fl = 100 /
  // 200 = 0.5, so the copy takes source columns Round(10 * 0.5) = 5 to 10.
  EngineBench b(10);
  const QImage pic = HalfAndHalf(10, 2);
  QImage cache;
  bool changed = true;
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawBitmapInQuad(P(-10, 0), P(10, 0), P(10, 4), P(-10, 4), false, changed, &pic, cache, false, none);
  EXPECT_EQ(b.Canvas.Last(QStringLiteral("StretchDraw")), QStringLiteral("StretchDraw 0 0 100 40 5x2 0"));
  EXPECT_EQ(b.At(0, 10), clBlue);
  EXPECT_EQ(b.At(99, 39), clBlue);
  EXPECT_FALSE(b.Set(100, 10));
}

TEST(TVRDrawEnginePictures, TurnedQuadBuildsTheCacheOnceUntilChanged)
{
  EngineBench b(1);
  // White around a red middle: white (the top-left colour) is what the
  // turned copy's corners get and what transparency leaves out.
  QImage pic = Solid(20, 20, qRgb(255, 255, 255));
  for (int y = 4; y < 16; ++y)
    for (int x = 4; x < 16; ++x)
      pic.setPixel(x, y, qRgb(255, 0, 0));
  QImage cache;
  bool changed = true;
  TRegionHandle none = TRegionHandle::None();
  // A square of side 40 * sqrt(2) turned by 45 degrees about (100, 100).
  const TDoublePoint c1 = P(60, 100), c2 = P(100, 60), c3 = P(140, 100), c4 = P(100, 140);
  b.Engine.DrawBitmapInQuad(c1, c2, c3, c4, true, changed, &pic, cache, false, none);
  EXPECT_FALSE(changed);
  ASSERT_FALSE(cache.isNull());
  EXPECT_EQ(b.At(100, 100), clRed);
  // Transparent: the corners of the turned copy are left out.
  EXPECT_FALSE(b.Set(62, 62));
  EXPECT_FALSE(b.Set(100, 62));
  // Not changed: the cache is kept as it is.
  cache.setPixel(cache.width() / 2, cache.height() / 2, qRgb(0, 0, 255));
  b.Engine.DrawBitmapInQuad(c1, c2, c3, c4, true, changed, &pic, cache, false, none);
  EXPECT_EQ(b.At(100, 100), clBlue);
  changed = true;
  b.Engine.DrawBitmapInQuad(c1, c2, c3, c4, true, changed, &pic, cache, false, none);
  EXPECT_EQ(b.At(100, 100), clRed);
}

TEST(TVRDrawEnginePictures, WarpedQuadMapsThePictureOntoAParallelogram)
{
  EngineBench b(1);
  const QImage pic = HalfAndHalf(40, 40);
  QImage cache;
  bool changed = true;
  TRegionHandle none = TRegionHandle::None();
  // Sheared to the right by 40 pixels over its height: bounding box 80 x 40.
  b.Engine.DrawBitmapInQuad(P(60, 20), P(100, 20), P(140, 60), P(100, 60), false, changed, &pic, cache, true, none);
  ASSERT_EQ(cache.width(), 80);
  ASSERT_EQ(cache.height(), 40);
  // Near the top the left half starts at x 60; near the bottom at x 100.
  EXPECT_EQ(b.At(65, 22), clRed);
  EXPECT_EQ(b.At(95, 22), clBlue);
  EXPECT_EQ(b.At(105, 58), clRed);
  EXPECT_EQ(b.At(135, 58), clBlue);
  // Outside the parallelogram: the white fill.
  EXPECT_EQ(b.At(65, 58), clWhite);
  EXPECT_EQ(b.At(135, 22), clWhite);
}

TEST(TVRDrawEnginePictures, HugeWarpKeepsItsCacheWithinBounds)
{
  const QImage pic = Solid(8, 8, qRgb(255, 0, 0));
  QImage cache;
  TVRDrawEngine::WarpBitmapToQuad(TPoint{0, 0}, TPoint{200000, 0}, TPoint{300000, 200000}, TPoint{100000, 200000},
                                  pic, cache, false);
  ASSERT_FALSE(cache.isNull());
  EXPECT_LE(static_cast<int64_t>(cache.width()) * cache.height(), int64_t{8} * 1024 * 1024);
  TVRDrawEngine::TurnBitmapToQuad(TPoint{0, 0}, TPoint{1000000, 1}, TPoint{1000000, 2}, TPoint{0, 1}, pic, cache,
                                  false);
  EXPECT_LE(static_cast<int64_t>(cache.width()) * cache.height(), int64_t{8} * 1024 * 1024 * 2);
}

TEST(TVRDrawEnginePictures, GraphicInRectWithCornersReversedIsMirrored)
{
  EngineBench b(10);
  const QImage pic = HalfAndHalf(10, 10);
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawGraphicInRect(P(2, 2), P(12, 2), P(12, 12), P(2, 12), clBlack, 1, psSolid, pic, true, none);
  EXPECT_EQ(b.At(30, 50), clRed);
  EXPECT_EQ(b.At(110, 50), clBlue);
  b.Canvas.ClearCalls();
  EngineBench m(10);
  m.Engine.DrawGraphicInRect(P(12, 2), P(2, 2), P(2, 12), P(12, 12), clBlack, 1, psSolid, pic, true, none);
  EXPECT_EQ(m.At(30, 50), clBlue);
  EXPECT_EQ(m.At(110, 50), clRed);
}

TEST(TVRDrawEnginePictures, GraphicAlignedPlacesTheGraphicUnscaled)
{
  EngineBench b(10);
  const QImage pic = Solid(10, 4, qRgb(255, 0, 0));
  b.Engine.DrawGraphicAligned(DoubleRect(0, 0, 10, 10), 1, 2, 3, 1, pic);
  // Right: 100 - 10 - 2 = 88; bottom: 100 - 4 - 3 = 93.
  EXPECT_EQ(b.Canvas.Last(QStringLiteral("StretchDraw")), QStringLiteral("StretchDraw 88 93 98 97 10x4 0"));
}

TEST(TVRDrawEnginePictures, TurnedGraphicInRectFollowsItsCorners)
{
  // Turned a quarter on the screen: C1 (120, 20) top right, C2 below it,
  // C4 to its left. The picture's left half (red) lies along C1-C4 at the
  // top of the area, its right half (blue) along C2-C3 at the bottom.
  EngineBench b(1);
  const QImage pic = HalfAndHalf(10, 10);
  TRegionHandle region;
  b.Engine.DrawGraphicInRect(P(120, 20), P(120, 100), P(60, 100), P(60, 20), clBlack, 1, psSolid, pic, true, region);
  EXPECT_EQ(b.At(90, 30), clRed);
  EXPECT_EQ(b.At(90, 90), clBlue);
  EXPECT_FALSE(b.Set(90, 110));
  EXPECT_FALSE(b.Set(40, 50));
  ASSERT_TRUE(region.HasRegion());
  // The world transform is gone afterwards.
  EXPECT_EQ(b.Canvas.GetWorldTransform(), TCanvasTransform{});
}
