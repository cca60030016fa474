// Grips: the layouts by shape kind, hit tests, drawing and the rotate snap
// through a box and a circle-like figure of the test classes.
#include <gtest/gtest.h>

#include <QImage>

#include "TestFigureClasses.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"

namespace {

class ModPointTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestFigureClasses(); }

  TTestBox* AddBox()
  {
    auto box = std::make_unique<TTestBox>(TTestBox::StaticClass(), Drawing.GetLayer(0), 1, &Drawing);
    box->SetDefaults();
    const TDoublePoint corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}};
    for (int i = 0; i < 4; ++i)
      box->SetPoint(i + 1, corners[i]);
    box->PointCount = 4;
    return static_cast<TTestBox*>(Drawing.AddFigure(std::move(box)));
  }

  TVectrune Drawing;
};

TEST_F(ModPointTest, BoxGripsAtCornersAndSideMidpointsUnlessKeepRatio)
{
  TTestBox* box = AddBox();
  std::vector<TModPoint*> grips;
  BuildShapeEditHandles(*box, grips);
  ASSERT_EQ(grips.size(), 8u);
  struct Want {
    int Index;
    double X, Y;
  };
  // Corners 1, 3, 5, 7 at points 1-4; sides 2, 4, 6, 8, the last between points 4 and 1.
  const Want want[8] = {{1, 0, 0}, {3, 10, 0}, {5, 10, 6}, {7, 0, 6}, {2, 5, 0}, {4, 10, 3}, {6, 5, 6}, {8, 0, 3}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grips[i]->Kind, gkBox);
    EXPECT_EQ(grips[i]->Index, want[i].Index);
    EXPECT_EQ(grips[i]->X, want[i].X);
    EXPECT_EQ(grips[i]->Y, want[i].Y);
    EXPECT_EQ(grips[i]->Size, 3);
    EXPECT_EQ(grips[i]->Color, clBlue);
  }
  EXPECT_EQ(Drawing.ModPointCount(), 8);
  for (TModPoint* g : grips)
    Drawing.RemoveModPoint(g);

  box->KeepRatio = 1;
  grips.clear();
  BuildShapeEditHandles(*box, grips);
  EXPECT_EQ(grips.size(), 4u);
  for (TModPoint* g : grips)
    Drawing.RemoveModPoint(g);
}

TEST_F(ModPointTest, NoGripsWithoutADrawing)
{
  TTestBox box(TTestBox::StaticClass(), nullptr, 1, nullptr);
  std::vector<TModPoint*> grips;
  BuildShapeEditHandles(box, grips);
  BuildBoundsRotateHandles(box, grips);
  EXPECT_TRUE(grips.empty());
}

/// An engine on a white image with identity conversions.
struct ImageBench {
  QImage Image{40, 40, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
};

TEST_F(ModPointTest, DrawnGripsGrayWhenGrayedAndDetailOnlyOnlyInTheDetail)
{
  TTestBox* box = AddBox();
  box->SetSelected(1);
  BuildShapeEditHandles(*box, box->Handles.Edit());
  ASSERT_EQ(box->Handles.size(), 8u);
  // Move two grips into the image's middle: one plain, one for the detail window.
  box->Handles[0]->X = 10;
  box->Handles[0]->Y = 10;
  box->Handles[1]->X = 30;
  box->Handles[1]->Y = 30;
  box->Handles[1]->DetailOnly = true;
  for (size_t i = 2; i < box->Handles.size(); ++i)
    box->Handles[i]->Visible = false;

  {
    ImageBench bench;
    DrawFigureHandles(*box, bench.Engine, true);
    bench.Canvas.reset();
    EXPECT_EQ(bench.Image.pixel(10, 10), qRgb(128, 128, 128));
    EXPECT_EQ(bench.Image.pixel(30, 30), qRgb(255, 255, 255));
  }
  {
    ImageBench bench;
    box->InDetail = 1;
    DrawFigureHandles(*box, bench.Engine, false);
    bench.Canvas.reset();
    EXPECT_EQ(bench.Image.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(bench.Image.pixel(30, 30), qRgb(0, 0, 255));
    box->InDetail = 0;
  }
  // Not drawn in the main view and not hit there either.
  EXPECT_FALSE(ModPointHitTest(*box->Handles[1], 30, 30, 1));
  EXPECT_TRUE(ModPointHitTest(*box->Handles[0], 11, 9, 1));
  EXPECT_FALSE(ModPointHitTest(*box->Handles[0], 11.5, 10, 1));
  box->Deselect();
  EXPECT_EQ(Drawing.ModPointCount(), 0);
}

TEST_F(ModPointTest, ConstrainedToolPointTakesTheSmallerDifference)
{
  TTestLine trace(TTestLine::StaticClass(), nullptr, 0, nullptr);
  trace.SetPoint(1, DoublePoint(0, 0));
  trace.SetPoint(2, DoublePoint(5, 5));
  struct Case {
    int Clicks;
    double X, Y, WantX, WantY;
  };
  const Case cases[] = {
      {1, 10, 3, 10, 0},  // nearer the horizontal through point 1
      {1, 2, -9, 0, -9},  // nearer the vertical
      {2, 9, 6, 9, 5},    // the last clicked point is point 2
      {0, 7, 8, 7, 8},    // no click yet: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clicks);
    double x = c.X, y = c.Y;
    ConstrainToolPoint(trace, c.Clicks, x, y);
    EXPECT_EQ(x, c.WantX);
    EXPECT_EQ(y, c.WantY);
  }
}

} // namespace
