// Figures turned into polylines through the device path on a real offscreen
// drawing: vertices and coils exploded, texts into glyph outlines, and
// areas of pictures traced into outlines.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "cad/control/TVectrune.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TCoil.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/figures/TVertex.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"

namespace {

/// A drawing whose engine shows Scale pixels per unit, Y down as the
/// drawing's default zero corner has it, world (0, 0) at device (20, 20),
/// on a white image.
class FigureCurvesTest : public ::testing::Test {
protected:
  void SetUp() override { SetScale(4); }

  void SetScale(double S)
  {
    Scale = S;
    TVRDrawEngine* e = Drawing.GetDrawEngine();
    e->SetCanvas(Canvas.get());
    e->OnWorldToDevice = [this](double& X, double& Y, double&) {
      X = 20 + Scale * X;
      Y = 20 + Scale * Y;
    };
    e->OnDeviceToWorld = [this](double& X, double& Y, double&) {
      X = (X - 20) / Scale;
      Y = (Y - 20) / Scale;
    };
    e->OnWorldToDeviceLen = [this](double& L) { L *= Scale; };
    e->OnDeviceToWorldLen = [this](double& L) { L /= Scale; };
  }
  void TearDown() override { Drawing.GetDrawEngine()->SetCanvas(nullptr); }

  TVRDrawEngine& Engine() { return *Drawing.GetDrawEngine(); }
  TLayer* Layer() { return Drawing.GetLayer(0); }

  /// The polylines of a converted figure; fails when it is not a group of polylines.
  static std::vector<TPolyline*> Members(TFigure* F)
  {
    std::vector<TPolyline*> out;
    auto* g = dynamic_cast<TFigureGrp*>(F);
    EXPECT_NE(g, nullptr);
    if (!g)
      return out;
    for (int32_t i = 0; i < g->MemberCount(); ++i) {
      auto* p = dynamic_cast<TPolyline*>(g->GetMember(i));
      EXPECT_NE(p, nullptr);
      if (p)
        out.push_back(p);
    }
    return out;
  }

  static void ExpectInside(const std::vector<TPolyline*>& Polys, double MinX, double MinY, double MaxX, double MaxY)
  {
    for (TPolyline* p : Polys)
      for (int32_t i = 1; i <= p->PointCount; ++i) {
        const TDoublePoint q = p->GetPoint(i);
        EXPECT_TRUE(q.X >= MinX && q.X <= MaxX && q.Y >= MinY && q.Y <= MaxY) << q.X << ", " << q.Y;
      }
  }

  QImage Image{400, 400, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas = std::make_unique<TPainterCanvas>(&Image);
  double Scale = 4;
  TVectrune Drawing;
};

}  // namespace

TEST_F(FigureCurvesTest, VertexAndCoilExplodeIntoPolylines)
{
  struct Case {
    const char* Name;
    std::unique_ptr<TFigure> Figure;
  };
  Case cases[2];
  cases[0].Name = "vertex";
  cases[0].Figure = std::make_unique<TVertex>(Layer(), 10, 10, 1, &Drawing);
  cases[1].Name = "coil";
  cases[1].Figure = std::make_unique<THellical>(2, 40, 40, 44, 40, psSolid, clBlue, 0, Layer(), 1, &Drawing);
  for (Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TFigure& f = *k.Figure;
    auto out = f.ExplodeToPolylines();
    ASSERT_NE(out, nullptr);
    std::vector<TPolyline*> polys = Members(out.get());
    ASSERT_FALSE(polys.empty());
    // Every outline point lies on what the figure draws: the figure drawn
    // on the white image has a coloured pixel within 2 pixels of it.
    Image.fill(Qt::white);
    f.Draw(Engine(), false);
    Canvas.reset();
    for (TPolyline* p : polys) {
      EXPECT_TRUE(p->Closed);
      EXPECT_EQ(p->PenColor, f.PenColor);
      EXPECT_EQ(p->BrushColor, f.PenColor);
      EXPECT_EQ(p->BrushStyle, bsClear);
      EXPECT_EQ(p->PenStyle, psSolid);
      EXPECT_EQ(p->PenWidth, f.PenWidth);
      EXPECT_EQ(p->Layer, Layer());
      EXPECT_EQ(p->Drawing, &Drawing);
      for (int32_t i = 1; i <= p->PointCount; ++i) {
        double x = p->GetPoint(i).X, y = p->GetPoint(i).Y, z = 0;
        Engine().WorldToDevice(x, y, z);
        bool inked = false;
        for (int dy = -2; dy <= 2 && !inked; ++dy)
          for (int dx = -2; dx <= 2 && !inked; ++dx) {
            const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
            inked = Image.valid(px, py) && (Image.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF;
          }
        EXPECT_TRUE(inked) << x << ", " << y;
      }
    }
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine().SetCanvas(Canvas.get());
    // Conversion to curves of a class without its own is the explode.
    auto c = f.ConvertToPolyline();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Members(c.get()).size(), polys.size());
  }
  // Without a drawing there is nothing to explode into.
  TVertex free(nullptr, 1, 1, 1, nullptr);
  EXPECT_EQ(free.ExplodeToPolylines(), nullptr);
  EXPECT_EQ(free.ConvertToPolyline(), nullptr);
}

TEST_F(FigureCurvesTest, TextConvertsToClosedGlyphOutlinesInItsBox)
{
  TText text(QStringLiteral("AB"), 10, 60, 10, 0, QStringLiteral("Arial"), 0, clGreen, Layer(), 1, &Drawing);
  text.PenWidth = 1;
  auto out = text.ConvertToPolyline();
  ASSERT_NE(out, nullptr);
  std::vector<TPolyline*> polys = Members(out.get());
  // "A" has its outer outline and the counter, "B" its outline and two counters.
  EXPECT_GE(polys.size(), 5u);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  text.GetBounds(maxX, maxY, minX, minY);
  EXPECT_GT(maxX - minX, 5);
  const double pixel = 1.0 / Scale;
  ExpectInside(polys, minX - pixel, minY - pixel, maxX + pixel, maxY + pixel);
  bool curved = false;
  for (TPolyline* p : polys) {
    EXPECT_TRUE(p->Closed);
    EXPECT_EQ(p->PenColor, text.PenColor);
    EXPECT_EQ(p->BrushStyle, bsClear);
    EXPECT_EQ(p->RowStyle, 0);
    for (int32_t i = 1; i <= p->SegmentCount(); ++i)
      curved = curved || p->Segment(i)->Kind == skCurve;
  }
  // "B" has round bowls: their curves stay curves.
  EXPECT_TRUE(curved);

  TText loose(QStringLiteral("A"), 0, 0, 10, 0, QStringLiteral("Arial"), 0, clGreen, nullptr, 1, nullptr);
  EXPECT_EQ(loose.ConvertToPolyline(), nullptr);
}

namespace {

/// A 40 x 40 white picture with a black square on pixels 10 to 29.
QImage DarkSquare()
{
  QImage img(40, 40, QImage::Format_RGB888);
  img.fill(Qt::white);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x)
      img.setPixel(x, y, qRgb(0, 0, 0));
  return img;
}

}  // namespace

TEST_F(FigureCurvesTest, TracingAPictureGivesTheOutlineOfTheAreaUnderThePoint)
{
  SetScale(10);
  auto owned = TBMPObject::CreateFromBitmap(DarkSquare(), 10, 50, Layer(), 1, &Drawing);
  auto* pic = static_cast<TBMPObject*>(Drawing.AddFigure(std::move(owned)));
  pic->Draw(Engine(), false);
  // 40 pixels at 180 dots per inch: 5.644 units a side, top-left at (10, 50).
  const double side = 40 / 180.0 * 25.4;
  const double x0 = 10 + side / 4, x1 = 10 + side * 3 / 4;
  const double y0 = 50 + side / 4, y1 = 50 + side * 3 / 4;
  const double pixel = 1.0 / Scale;

  auto traced = pic->TraceAreaAt((x0 + x1) / 2, (y0 + y1) / 2);
  auto* pl = dynamic_cast<TPolyline*>(traced.get());
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->Closed);
  EXPECT_EQ(pl->PenColor, clBlack);
  EXPECT_EQ(pl->PenWidth, 2);
  EXPECT_EQ(pl->BrushStyle, bsClear);
  EXPECT_EQ(pl->Layer, Layer());
  ASSERT_GT(pl->PointCount, 8);
  double maxX = -1e9, maxY = -1e9, minX = 1e9, minY = 1e9;
  for (int32_t i = 1; i <= pl->PointCount; ++i) {
    const TDoublePoint q = pl->GetPoint(i);
    maxX = std::max(maxX, q.X);
    minX = std::min(minX, q.X);
    maxY = std::max(maxY, q.Y);
    minY = std::min(minY, q.Y);
    // Every point lies on the square's border, within a pixel.
    const double d = std::min({std::fabs(q.X - x0), std::fabs(q.X - x1), std::fabs(q.Y - y0), std::fabs(q.Y - y1)});
    EXPECT_LE(d, 1.5 * pixel);
  }
  EXPECT_NEAR(minX, x0, 1.5 * pixel);
  EXPECT_NEAR(maxX, x1, 1.5 * pixel);
  EXPECT_NEAR(minY, y0, 1.5 * pixel);
  EXPECT_NEAR(maxY, y1, 1.5 * pixel);

  // A point beside the picture gives nothing.
  EXPECT_EQ(pic->TraceAreaAt(40, 40), nullptr);
}

TEST_F(FigureCurvesTest, TracingAPictureShownHugeTracesAtACappedResolution)
{
  // 5.644 units at 5000 pixels a unit: some 28,000 pixels a side on screen.
  SetScale(5000);
  auto pic = TBMPObject::CreateFromBitmap(DarkSquare(), 0, 0, Layer(), 1, &Drawing);
  const double side = 40 / 180.0 * 25.4;
  const TDoublePointArr outline = pic->TraceAreaOutline(DoublePoint(side / 2, side / 2), 0.3);
  ASSERT_FALSE(outline.empty());
  // The trace bitmap is at most 8 Mi pixels: about 2,900 a side here, so
  // one of its pixels is 1 / 2,900 of the picture.
  const double cell = side / 2800;
  for (const TDoublePoint& q : outline) {
    const double d = std::min({std::fabs(q.X - side / 4), std::fabs(q.X - side * 3 / 4), std::fabs(q.Y - side / 4),
                               std::fabs(q.Y - side * 3 / 4)});
    EXPECT_LE(d, 2 * cell);
  }
}

TEST_F(FigureCurvesTest, HostileFiguresConvertToNothingWithoutACrash)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TVertex vertex(Layer(), nan, nan, 1, &Drawing);
  auto v = vertex.ExplodeToPolylines();
  if (v) {
    for (TPolyline* p : Members(v.get()))
      for (int32_t i = 1; i <= p->PointCount; ++i) {
        EXPECT_TRUE(std::isfinite(p->GetPoint(i).X));
      }
  }

  TText text(QStringLiteral("A"), nan, 1e300, 10, 0, QStringLiteral("Arial"), 0, clGreen, Layer(), 1, &Drawing);
  (void)text.ConvertToPolyline();

  struct Case {
    const char* Name;
    double X, Y;
  } cases[] = {{"NaN corner", nan, 0}, {"huge corner", 1e300, -1e300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto pic = TBMPObject::CreateFromBitmap(DarkSquare(), k.X, k.Y, Layer(), 1, &Drawing);
    EXPECT_TRUE(pic->TraceAreaOutline(DoublePoint(k.X, k.Y), 0.3).empty());
    EXPECT_EQ(pic->TraceAreaAt(k.X, k.Y), nullptr);
  }
  // A picture of no pixels traces nothing.
  auto empty = TBMPObject::CreateFromBitmap(QImage(), 0, 0, Layer(), 1, &Drawing);
  EXPECT_TRUE(empty->TraceAreaOutline(DoublePoint(0, 0), 0.3).empty());
}
