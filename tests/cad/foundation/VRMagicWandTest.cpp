// The magic-wand fill on synthetic 24-bit images and the outline walk over
// selection masks.
#include <gtest/gtest.h>

#include <QImage>

#include "cad/foundation/VRMagicWand.h"

namespace {

/// A W x H image of one colour ($BBGGRR).
QImage Plain(int W, int H, TColor C)
{
  QImage img(W, H, QImage::Format_RGB888);
  img.fill(QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF));
  return img;
}

void SetPixel(QImage& Img, int X, int Y, int R, int G, int B) { Img.setPixel(X, Y, qRgb(R, G, B)); }

}  // namespace

TEST(VRMagicWand, ChannelLimitsIncludeTheirBounds)
{
  // Tolerance 0.1 allows 15 per channel. The seed's row: a pixel at the
  // bound left of it, one just past it right of it.
  struct Case {
    const char* Name;
    int Channel;  // 0 red, 1 green, 2 blue
    double Tolerance;
    int Diff;
    bool Taken;
  } cases[] = {
      {"red at the bound", 0, 0.1, 15, true},       {"red past the bound", 0, 0.1, 16, false},
      {"green at the bound", 1, 0.1, -15, true},    {"green past the bound", 1, 0.1, -16, false},
      {"blue at the bound", 2, 0.1, 15, true},      {"blue past the bound", 2, 0.1, 16, false},
      {"tolerance 0 exact only", 0, 0, 1, false},   {"tolerance 1 accepts 150", 2, 1, 150, true},
      {"tolerance 1 refuses 151", 1, 1, -151, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const int base[3] = {100, 160, 90};
    int other[3] = {base[0], base[1], base[2]};
    other[k.Channel] += k.Diff;
    QImage img(3, 1, QImage::Format_RGB888);
    SetPixel(img, 0, 0, base[0], base[1], base[2]);
    SetPixel(img, 1, 0, base[0], base[1], base[2]);
    SetPixel(img, 2, 0, other[0], other[1], other[2]);
    const TColor seed = base[0] | (base[1] << 8) | (base[2] << 16);
    tbool2darray mask(3, 1);
    MagicWandFill(img, 1, 0, seed, k.Tolerance, mask);
    EXPECT_EQ(mask(0, 0), 1);
    EXPECT_EQ(mask(1, 0), 1);  // reached again from its marked neighbour
    EXPECT_EQ(mask(2, 0), k.Taken ? 1 : 0);
  }
}

TEST(VRMagicWand, StepQueuesRightLeftDownUp)
{
  const QImage img = Plain(3, 3, 0x123456);
  tbool2darray mask(3, 3);
  TMagicWandQueue queue;
  MagicWandStep(img, 1, 1, 0x123456, 0, mask, queue);
  EXPECT_EQ(queue.X, (std::vector<int32_t>{2, 0, 1, 1}));
  EXPECT_EQ(queue.Y, (std::vector<int32_t>{1, 1, 2, 0}));
  EXPECT_EQ(mask(1, 1), 0);
  // Marked neighbours and pixels outside the bitmap are not queued again.
  TMagicWandQueue corner;
  MagicWandStep(img, 0, 0, 0x123456, 0, mask, corner);
  EXPECT_TRUE(corner.X.empty());
}

TEST(VRMagicWand, IsolatedSeedAndBadArgumentsLeaveTheMaskEmpty)
{
  QImage img = Plain(5, 5, 0xFFFFFF);
  SetPixel(img, 2, 2, 0, 0, 0);
  struct Case {
    const char* Name;
    int SeedX, SeedY, MaskW, MaskH;
  } cases[] = {
      {"seed unlike its neighbours", 2, 2, 8, 8},
      {"seed left of the bitmap", -1, 2, 8, 8},
      {"seed below the bitmap", 2, 5, 8, 8},
      {"mask narrower than the bitmap", 0, 0, 4, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    tbool2darray mask(k.MaskW, k.MaskH);
    MagicWandFill(img, k.SeedX, k.SeedY, 0x000000, 0.3, mask);
    EXPECT_EQ(mask.CountSet(), 0);
  }
}

TEST(VRMagicWand, LargeSingleColourImageFillsCompletely)
{
  const QImage img = Plain(4000, 4000, 0x336699);
  tbool2darray mask(4005, 4005);
  MagicWandFill(img, 1234, 3210, 0x336699, 0, mask);
  EXPECT_EQ(mask.CountSet(), 4000LL * 4000LL);
  EXPECT_EQ(mask(4000, 0), 0);
}

TEST(VRMagicWand, OutlineOfALineIsAnOpenWalk)
{
  tbool2darray mask(12, 8);
  for (int x = 3; x <= 9; ++x)
    mask(x, 4) = 1;
  TPointArr outline;
  bool closed = true;
  TraceMaskOutline(mask, outline, closed);
  EXPECT_FALSE(closed);
  ASSERT_EQ(outline.size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(outline[i], (TPoint{3 + i, 4}));
}

TEST(VRMagicWand, OutlineOfAFilledRectangleClosesOnItsStart)
{
  // Cells x 3..7, y 2..5: 14 border cells; the walk goes right along the
  // top, down, left along the bottom, up, and steps back onto the start.
  tbool2darray mask(12, 10);
  for (int x = 3; x <= 7; ++x)
    for (int y = 2; y <= 5; ++y)
      mask(x, y) = 1;
  TPointArr outline;
  bool closed = false;
  TraceMaskOutline(mask, outline, closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(outline.size(), 15u);
  EXPECT_EQ(outline.front(), (TPoint{3, 2}));
  EXPECT_EQ(outline[4], (TPoint{7, 2}));
  EXPECT_EQ(outline[7], (TPoint{7, 5}));
  EXPECT_EQ(outline[11], (TPoint{3, 5}));
  EXPECT_EQ(outline.back(), (TPoint{3, 2}));
}

TEST(VRMagicWand, OutlineWithoutBorderCellsIsEmpty)
{
  struct Case {
    const char* Name;
    int W, H;
    bool MarkEdges;
  } cases[] = {{"empty mask", 6, 6, false}, {"marks on the outermost cells only", 6, 6, true}, {"no cells", 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    tbool2darray mask(k.W, k.H);
    if (k.MarkEdges)
      for (int i = 0; i < k.W; ++i) {
        mask(i, 0) = 1;
        mask(0, i) = 1;
      }
    TPointArr outline{TPoint{1, 1}};
    bool closed = true;
    TraceMaskOutline(mask, outline, closed);
    EXPECT_TRUE(outline.empty());
    EXPECT_FALSE(closed);
  }
}
