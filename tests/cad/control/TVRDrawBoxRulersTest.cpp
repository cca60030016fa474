// The rulers and the view's own scroll bars: ticks, labels and unit texts at
// the levels of both ruler systems in paper and world mode, thumbs and
// tracks of classic and thin bars, and dragging a thumb.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

#include "cad/control/TVectrune.h"
#include "platform/RecordingCanvas.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

class TRulerView : public TVectrune {
public:
  TRulerView()
  {
    resize(kW, kH);
    show();
    SetAutoRepaint(false);
  }
  void SurfaceMouseDown(TObject*, TMouseButton, TShiftState, double, double) override { ++Downs; }
  void PaintSurface(TObject* Sender) override
  {
    ++Paints;
    TVectrune::PaintSurface(Sender);
  }
  int Downs = 0;
  int Paints = 0;
};

bool Has(const TRecordingCanvas& C, const QString& Call)
{
  return std::find(C.Calls().begin(), C.Calls().end(), Call) != C.Calls().end();
}

bool IsBlack(const QImage& I, int X, int Y) { return I.pixel(X, Y) == qRgb(0, 0, 0); }

class TRulersTest : public ::testing::Test {
protected:
  void SetUp() override { TSurfaceDragState::Reset(); }
  void TearDown() override { TSurfaceDragState::Reset(); }
};

}  // namespace

TEST_F(TRulersTest, TicksLabelsAndUnitsAtEachLevel)
{
  struct TLabel {
    int X, Y;
    const char* Text;
  };
  struct TAt {
    int X, Y;
  };
  struct TCase {
    const char* Name;
    TRulerSystem System;
    int32_t Zoom;
    bool World;
    long double MapScale;
    uint8_t Level;
    const char* Unit;
    std::vector<TLabel> Labels;     // on the top ruler
    std::vector<TAt> NotLabels;  // ticks that carry no label
  };
  // The page starts at x 215 at zoom 100 (origin of the top ruler); at the
  // larger zooms the view is scrolled to its left edge: origin 35.
  const TCase cases[] = {
      // 5 mm ticks every 20 pixels; middle ticks (1 cm) labelled in centimetres.
      {"metric 100%", rsMetric, 100, false, 1, 3, "cm", {{257, 15, "1,0"}, {617, 10, "10,0"}, {177, 15, "1,0"}}, {{237, 15}}},
      // 0.5 mm every 20 pixels: only the 1 cm ticks, every 400 pixels.
      {"metric 1000%", rsMetric, 1000, false, 1, 1, "cm", {{437, 10, "1,0"}}, {{77, 15}, {77, 10}}},
      // 1 mm every 16 pixels, labels every 10 ticks: 0.5 m of the building per paper centimetre.
      {"metric world 1:50", rsMetric, 400, true, 50, 2, "M", {{197, 10, "0,5"}, {357, 10, "1,0"}, {517, 10, "1,5"}}, {}},
      // 0.1 mm every 4.4 pixels, a label each millimetre: 1 m at 1:1000.
      {"metric world 1:1000", rsMetric, 1100, true, 1000, 0, "M", {{81, 15, "1,0"}, {477, 10, "10,0"}}, {}},
      {"metric world 1:100, finest", rsMetric, 1100, true, 100, 0, "cm", {{81, 15, "10,0"}}, {}},
      // Half inches every 50.8 pixels; inches labelled.
      {"inch 100%", rsWhitworth, 100, false, 1, 3, "inch", {{319, 15, "1,0"}}, {{268, 15}}},
      {"inch world 1:24", rsWhitworth, 100, true, 24, 3, "feet", {{319, 15, "2,0"}}, {}},
      // 1/16 inch every 15.875 pixels at 250%: labels each inch.
      {"inch 250%", rsWhitworth, 250, false, 1, 2, "Inch", {{291, 10, "1,0"}}, {{164, 10}}},
      // 1/128 inch every 12.7 pixels at 1600%; 1/16 inch is 3.125 feet at 1:600.
      {"inch world 1:600, finest", rsWhitworth, 1600, true, 600, 0, "Feet", {{139, 15, "3,1"}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulerView v;
    v.SetRulerSystem(c.System);
    v.SetZoomScale(c.Zoom);
    v.SetRulerScale(c.World, c.MapScale);
    if (v.HorzBarShown())
      v.SetHorzScrollPos(0, false);
    v.PaintNow();
    ASSERT_EQ(v.RulerDetail(), c.Level);
    TRecordingCanvas rc(kW, kH);
    v.DrawRulers(rc);
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut 10 2 %1").arg(QString::fromLatin1(c.Unit))));
    const int ox = v.RulerOrigin().X;
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut %1 10 0").arg(ox + 2)));
    for (const TLabel& l : c.Labels) {
      SCOPED_TRACE(l.Text);
      EXPECT_TRUE(Has(rc, QStringLiteral("TextOut %1 %2 %3").arg(l.X).arg(l.Y).arg(QString::fromLatin1(l.Text))));
    }
    for (const TAt& l : c.NotLabels) {
      const QString prefix = QStringLiteral("TextOut %1 %2 ").arg(l.X).arg(l.Y);
      EXPECT_TRUE(std::none_of(rc.Calls().begin(), rc.Calls().end(),
                               [&](const QString& s) { return s.startsWith(prefix); }))
          << l.X;
    }
    EXPECT_EQ(v.TopRulerRect(), (TRect{30, 0, kW, 30}));
    EXPECT_EQ(v.LeftRulerRect(), (TRect{0, 30, 31, kH}));
  }
}

TEST_F(TRulersTest, TickHeightsOnTheImage)
{
  // Zoom 1000 scrolled to the left edge: origin 35, 0.5 mm ticks every 20
  // pixels; heights 5, 10 (each millimetre) and 20 (each centimetre).
  TRulerView v;
  v.SetZoomScale(1000);
  v.SetHorzScrollPos(0, false);
  v.SetRulerColor(clSilver);
  v.PaintNow();
  const QImage& img = v.BackgroundImage();
  struct TTick {
    int X, Height;
  };
  for (const TTick t : {TTick{55, 5}, TTick{75, 10}, TTick{435, 20}, TTick{35, 20}}) {
    SCOPED_TRACE(t.X);
    EXPECT_TRUE(IsBlack(img, t.X, 31 - t.Height));
    EXPECT_EQ(img.pixel(t.X, 30 - t.Height), qRgb(0xC0, 0xC0, 0xC0));
  }
  EXPECT_EQ(img.pixel(45, 28), qRgb(0xC0, 0xC0, 0xC0));  // between ticks: the strip
  EXPECT_TRUE(IsBlack(img, 400, 30));                    // the strip's edge
}

TEST_F(TRulersTest, ZeroMarkAtTheRulerOriginUnderEachZeroCorner)
{
  struct TCase {
    THorzZero H;
    TVertZero V;
    int Ox, Oy;
  };
  // The 400 x 400 pixel page lies at (215, 115).
  const TCase cases[] = {
      {vzLeft, vzTop, 215, 115}, {vzRight, vzTop, 615, 115}, {vzLeft, vzBottom, 215, 515}, {vzRight, vzBottom, 615, 515}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Ox << "," << c.Oy);
    TRulerView v;
    v.SetHorizontalZero(c.H);
    v.SetVerticalZero(c.V);
    v.PaintNow();
    TRecordingCanvas rc(kW, kH);
    v.DrawRulers(rc);
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut %1 10 0").arg(c.Ox + 2)));
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut 10 %1 0").arg(c.Oy + 2)));
    EXPECT_TRUE(IsBlack(rc.Image(), c.Ox, 11));
    EXPECT_TRUE(IsBlack(rc.Image(), 11, c.Oy));
    // Labels count away from the origin on both sides: 1 cm is 40 pixels.
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut 8 %1 1,0").arg(c.Oy - 40 + 2)));
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut 8 %1 1,0").arg(c.Oy + 40 + 2)));
    EXPECT_TRUE(Has(rc, QStringLiteral("TextOut %1 15 1,0").arg(c.Ox - 40 + 2)));
  }
}

TEST_F(TRulersTest, BelowFourPixelsOnlyStripsAndUnit)
{
  TRulerView v;
  v.SetBasePixelScale(0.02);
  v.SetZoomScale(100);  // 100 mm ticks are 2 pixels apart
  v.PaintNow();
  ASSERT_EQ(v.RulerDetail(), 5);
  TRecordingCanvas rc(kW, kH);
  v.DrawRulers(rc);
  EXPECT_EQ(rc.Count(QStringLiteral("TextOut")), 2);  // the unit, on each strip's pass
  EXPECT_TRUE(Has(rc, QStringLiteral("TextOut 10 2 cm")));
  EXPECT_EQ(rc.Count(QStringLiteral("LineTo")), 2);  // the two strip edges

  // Without rulers nothing, and no strip answers a press.
  v.SetRulerVisible(false);
  TRecordingCanvas none(kW, kH);
  v.DrawRulers(none);
  EXPECT_TRUE(none.Calls().empty());
  EXPECT_EQ(v.TopRulerRect(), TRect{});
}

// ============================================================================
// Scroll bars
// ============================================================================

TEST_F(TRulersTest, ClassicAndThinBarGeometry)
{
  // Zoom 400: the empty drawing's extents are the page, 1600 pixels: a
  // range of 1600 + 25 = 1625; page 770 and 570; tracks 786 and 586.
  TRulerView v;
  v.SetZoomScale(400);
  v.SetHorzScrollPos(-80, false);  // held at the left end, 0
  v.SetVertScrollPos(400, false);
  v.PaintNow();
  EXPECT_EQ(v.HorzTrackRect(), (TRect{0, 585, 786, 600}));
  EXPECT_EQ(v.HorzThumbRect(), (TRect{0, 585, 371, 600}));  // Round(770 / 1625 x 786) - 1
  EXPECT_EQ(v.VertTrackRect(), (TRect{785, 0, 800, 586}));
  // Start Round(400 / 1625 x 586) = 144, length Round(570 / 1625 x 586) - 1 = 205.
  EXPECT_EQ(v.VertThumbRect(), (TRect{785, 144, 800, 349}));
  const QImage& img = v.BackgroundImage();
  const QRgb face = v.BackgroundImage().pixel(792, 592);
  EXPECT_EQ(face, img.pixel(500, 592));  // the corner square has the track's face
  EXPECT_NE(face, qRgb(255, 255, 255));

  v.ThinScrollBars = true;
  v.PaintNow();
  EXPECT_EQ(v.HorzTrackRect(), (TRect{0, 585, 786, 592}));
  EXPECT_EQ(v.VertTrackRect(), (TRect{785, 0, 792, 586}));
  EXPECT_NE(v.BackgroundImage().pixel(796, 596), face);  // no corner square
  EXPECT_NE(v.BackgroundImage().pixel(500, 588), face);  // no track drawn

  // Hidden bars: neither drawn nor answering.
  v.AutoHideScrollBars = true;
  v.HideScrollBarsTimer();
  v.PaintNow();
  EXPECT_EQ(v.HorzThumbRect(), TRect{});
  EXPECT_EQ(v.VertTrackRect(), TRect{});
}

TEST_F(TRulersTest, ThumbDragScrollsWithoutRepaintingAndRepaintsOnce)
{
  TRulerView v;
  v.SetZoomScale(400);
  v.SetHorzScrollPos(-80, false);
  v.PaintNow();
  v.SetAutoRepaint(true);
  const QImage background = v.BackgroundImage().copy();
  const int32_t start = v.GetHorzScrollPos();
  v.Paints = 0;
  v.PaintBoxMouseDown(v.Surface(), mbLeft, 0, 100, 592);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmHorzThumb);
  v.PaintBoxMouseMove(v.Surface(), ssLeft, 130, 592);  // starts the drag
  v.PaintBoxMouseMove(v.Surface(), ssLeft, 160, 590);
  // 60 track pixels are Round(60 x 1625 / 786) = 124 pixels of scroll.
  EXPECT_EQ(v.GetHorzScrollPos(), start + 124);
  EXPECT_EQ(v.Paints, 0);
  EXPECT_EQ(v.BackgroundImage(), background);
  // The thumb moved on the screen: Round(124 / 1625 x 786) = 60 pixels.
  EXPECT_EQ(v.HorzThumbRect().Left, 60);
  EXPECT_EQ(v.Downs, 0);
  v.PaintBoxMouseUp(v.Surface(), mbLeft, 0, 160, 590);
  EXPECT_EQ(v.Paints, 1);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  EXPECT_FALSE(v.Dragging());

  // A press on the track beside the thumb is swallowed.
  v.PaintBoxMouseDown(v.Surface(), mbLeft, 0, 700, 592);
  EXPECT_EQ(v.Downs, 0);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
}

TEST_F(TRulersTest, ThinThumbsBelongToTheDrawingAndTracksSwallow)
{
  TRulerView v;
  v.ThinScrollBars = true;
  v.SetZoomScale(400);
  v.SetHorzScrollPos(-80, false);
  v.PaintNow();
  v.PaintBoxMouseDown(v.Surface(), mbLeft, 0, 100, 588);  // on the thumb
  EXPECT_EQ(v.Downs, 1);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  v.PaintBoxMouseDown(v.Surface(), mbLeft, 0, 700, 588);  // on the track
  EXPECT_EQ(v.Downs, 1);
}
