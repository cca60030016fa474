#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "cad/control/TVRDrawBox.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRFaces3D.h"
#include "platform/Ui.h"

namespace {

// Every test view has an 800 x 600 surface with rulers: the available area
// is 770 x 570 pixels (30 pixels of ruler on each axis).
constexpr int kW = 800;
constexpr int kH = 600;

/// A view whose drawing extents and selection count a test can set.
class TTestView : public TVRDrawBox {
public:
  explicit TTestView(TDEngineCreateEvent OnCreated = nullptr) : TVRDrawBox(nullptr, std::move(OnCreated))
  {
    resize(kW, kH);
    show();
  }
  void GetDrawingExtents(TDoubleRect& Rect) override
  {
    if (HasExtents)
      Rect = Extents;
    else
      TVRDrawBox::GetDrawingExtents(Rect);
  }
  int32_t GetSelectionCount() const override { return Selected; }
  void RepaintSurface() override { ++Repaints; }

  bool HasExtents = false;
  TDoubleRect Extents;
  int32_t Selected = 0;
  int Repaints = 0;
};

QRgb Rgb(TColor C) { return qRgb(GetRValue(C), GetGValue(C), GetBValue(C)); }

}  // namespace

TEST(TVRDrawBox, DefaultsAfterCreation)
{
  TTestView v;
  EXPECT_EQ(v.ZoomScale(), 100);
  EXPECT_DOUBLE_EQ(v.PixelScale(), 4.0);
  EXPECT_DOUBLE_EQ(v.WorkWidth(), 100.0);
  EXPECT_DOUBLE_EQ(v.WorkHeight(), 100.0);
  EXPECT_EQ(v.PageLayout(), plCustom);
  EXPECT_EQ(v.PageOrient(), poPortrait);
  EXPECT_EQ(v.BackGround(), clWhite);
  EXPECT_EQ(v.GetBackColor(), clWhite);
  EXPECT_EQ(v.GridColor(), clSilver);
  EXPECT_EQ(v.GuideColor(), clGreen);
  EXPECT_DOUBLE_EQ(v.GridStep(), 5.0);
  EXPECT_TRUE(v.Grids());
  EXPECT_TRUE(v.ScrollBars());
  EXPECT_EQ(v.DetailScale(), 0);
  EXPECT_EQ(v.GetSurfaceWidth(), kW);
  EXPECT_EQ(v.GetSurfaceHeight(), kH);
  EXPECT_FALSE(v.HideTimer()->isActive());
  EXPECT_EQ(v.HideTimer()->interval(), 2000);
  // The GUI events of the settings, in registration order after the ruler's.
  const int32_t ids[] = {135, 134, 186, 181, 136, 137, 138, 139, 140, 141, 149, 170, 142, 147, 148, 143};
  ASSERT_EQ(v.GUIEventCount(), 16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(v.GetGUIEvent(i)->EventId(), ids[i]) << i;
  EXPECT_EQ(v.FindGUIEvent(geGrids)->Numval(), 1);
  EXPECT_EQ(v.FindGUIEvent(geGridColor)->Numval(), clSilver);
  EXPECT_EQ(v.FindGUIEvent(gePageOrient)->Numval(), poPortrait);
}

// The default 100 x 100 mm page fits at every zoom below: it is centred.
// At 100 %: page 400 px, PageLeft = (770 - 400) div 2 + 30 = 215,
// PageTop = (570 - 400) div 2 + 30 = 115.
// At 33 %: s = 1.32, page Round(132) = 132 px, PageLeft = (770 - 132) div 2 + 30 = 349,
// PageTop = (570 - 132) div 2 + 30 = 249.
// At 250 %: s = 10, extents (-5, -5, 105, 105) are 1100 px > 770: both bars;
// the extents are centred: c = Round(800 - 1100) div 2 = -150,
// HorzScrollPos = Round(10 x -5 + 150) = 100, PageLeft = 35 - 100 = -65;
// vertically c = Round(600 - 1100) div 2 = -250, VertScrollPos = 200, PageTop = -165.
TEST(TVRDrawBox, WorldToSurfaceUnderEveryZeroCornerAndZoom)
{
  struct Case {
    int32_t Zoom;
    TVertZero VZ;
    THorzZero HZ;
    double PX, PY;  // surface point of world (10, 20)
  };
  const Case cases[] = {
      {100, vzTop, vzLeft, 215 + 40, 115 + 80},
      {100, vzTop, vzRight, 215 + 400 - 40, 115 + 80},
      {100, vzBottom, vzLeft, 215 + 40, 115 + 400 - 80},
      {100, vzBottom, vzRight, 215 + 400 - 40, 115 + 400 - 80},
      {33, vzTop, vzLeft, 349 + 13.2, 249 + 26.4},
      {33, vzTop, vzRight, 349 + 132 - 13.2, 249 + 26.4},
      {33, vzBottom, vzLeft, 349 + 13.2, 249 + 132 - 26.4},
      {33, vzBottom, vzRight, 349 + 132 - 13.2, 249 + 132 - 26.4},
      {250, vzTop, vzLeft, -65 + 100, -165 + 200},
      {250, vzTop, vzRight, -65 + 1000 - 100, -165 + 200},
      {250, vzBottom, vzLeft, -65 + 100, -165 + 1000 - 200},
      {250, vzBottom, vzRight, -65 + 1000 - 100, -165 + 1000 - 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " vz " << int(c.VZ) << " hz " << int(c.HZ));
    TTestView v;
    v.SetVerticalZero(c.VZ);
    v.SetHorizontalZero(c.HZ);
    v.SetZoomScale(c.Zoom);
    v.PlacePage();
    double x = 10, y = 20;
    v.WorldToSurface(x, y);
    EXPECT_NEAR(x, c.PX, 1e-9);
    EXPECT_NEAR(y, c.PY, 1e-9);
    // And back.
    v.SurfaceToWorld(x, y);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 20, 1e-9);
    // The page's zero corner is the ruler origin.
    const TPoint o = v.RulerOrigin();
    double ox = 0, oy = 0;
    v.WorldToSurface(ox, oy);
    EXPECT_EQ(o.X, static_cast<int32_t>(ox));
    EXPECT_EQ(o.Y, static_cast<int32_t>(oy));
  }
}

TEST(TVRDrawBox, ZeroCornerEdgeCases)
{
  TTestView v;
  v.SetVerticalZero(vzBottom);
  v.PlacePage();
  // (0, 0) is the page's bottom-left corner.
  double x = 0, y = 0;
  v.WorldToSurface(x, y);
  EXPECT_DOUBLE_EQ(x, v.PageLeft());
  EXPECT_DOUBLE_EQ(y, v.PageTop() + v.PagePixelHeight());
  // With vzRight world x grows to the left: WorkWidth lands on PageLeft.
  v.SetHorizontalZero(vzRight);
  x = v.WorkWidth();
  y = 0;
  v.WorldToSurface(x, y);
  EXPECT_DOUBLE_EQ(x, v.PageLeft());
  // Nothing is clamped: a point outside the page converts the same way.
  x = -50;
  y = 250;
  v.WorldToSurface(x, y);
  EXPECT_DOUBLE_EQ(x, v.PageLeft() + 400 + 200);
  EXPECT_DOUBLE_EQ(y, v.PageTop() + 400 - 1000);
}

TEST(TVRDrawBox, GroupDrawScaleAndOffsetEnterTheConversion)
{
  TTestView v;
  v.PlacePage();
  FigureDrawScale = 2.0;
  FigureDrawOffset = TDoublePoint{3, -4, 0};
  double x = 10, y = 20;
  v.WorldToSurface(x, y);
  EXPECT_DOUBLE_EQ(x, 215 + 80 + 3);
  EXPECT_DOUBLE_EQ(y, 115 + 160 - 4);
  double len = 5;
  v.WorldToSurfaceLen(len);
  EXPECT_DOUBLE_EQ(len, 40);
  FigureDrawScale = 1.0;
  FigureDrawOffset = TDoublePoint{};
}

TEST(TVRDrawBox, PagePixelSizeRoundsHalvesToEven)
{
  TTestView v;
  // 100.125 x 4 = 400.5 -> 400; 100.375 x 4 = 401.5 -> 402.
  v.SetWorkWidth(100.125);
  EXPECT_EQ(v.PagePixelWidth(), 400);
  v.SetWorkWidth(100.375);
  EXPECT_EQ(v.PagePixelWidth(), 402);
  // Lengths: 0.625 x 4 = 2.5 -> 2; 0.875 x 4 = 3.5 -> 4; unrounded stays.
  double a = 0.625, b = 0.875, c = 0.625;
  v.WorldToSurfaceLenRounded(a);
  v.WorldToSurfaceLenRounded(b);
  v.WorldToSurfaceLen(c);
  EXPECT_DOUBLE_EQ(a, 2);
  EXPECT_DOUBLE_EQ(b, 4);
  EXPECT_DOUBLE_EQ(c, 2.5);
  double back = 2.5;
  v.SurfaceToWorldLen(back);
  EXPECT_DOUBLE_EQ(back, 0.625);
}

TEST(TVRDrawBox, PageSizesOfEveryLayoutAndOrientation)
{
  struct Case {
    TPageLayout Layout;
    double W, H;  // portrait
  };
  const Case cases[] = {{plA0, 841, 1189}, {plA1, 594, 841},    {plA2, 421, 594},    {plA3, 297, 421},
                        {plA4, 210, 297},  {plA5, 148, 210},    {plA6, 105, 148},    {plB4, 250, 353},
                        {plB5, 176, 250},  {plTabloid, 279, 431}, {plLetter, 215, 279}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Layout));
    TTestView v;
    v.SetPageOrient(poPortrait);
    v.SetPageLayout(c.Layout);
    EXPECT_EQ(v.PageLayout(), c.Layout);
    EXPECT_DOUBLE_EQ(v.WorkWidth(), c.W);
    EXPECT_DOUBLE_EQ(v.WorkHeight(), c.H);
    v.SetPageOrient(poLandscape);
    EXPECT_EQ(v.PageLayout(), c.Layout);
    EXPECT_DOUBLE_EQ(v.WorkWidth(), c.H);
    EXPECT_DOUBLE_EQ(v.WorkHeight(), c.W);
    // The layout written in landscape gives the long side as the width.
    v.SetPageLayout(c.Layout);
    EXPECT_DOUBLE_EQ(v.WorkWidth(), c.H);
  }
}

TEST(TVRDrawBox, PageLayoutOrientationAndCustomSizes)
{
  TTestView v;
  v.SetPageLayout(plA4);
  EXPECT_DOUBLE_EQ(v.WorkWidth(), 210);
  EXPECT_DOUBLE_EQ(v.WorkHeight(), 297);
  v.SetPageOrient(poLandscape);
  EXPECT_DOUBLE_EQ(v.WorkWidth(), 297);
  EXPECT_DOUBLE_EQ(v.WorkHeight(), 210);
  v.SetWorkWidth(500);
  EXPECT_EQ(v.PageLayout(), plCustom);
  EXPECT_EQ(v.PageOrient(), poLandscape);
  v.SetWorkHeight(600);
  EXPECT_EQ(v.PageOrient(), poPortrait);
  // Equal sides give landscape.
  v.SetWorkWidth(600);
  EXPECT_EQ(v.PageOrient(), poLandscape);
  // plCustom keeps the size.
  v.SetPageLayout(plCustom);
  EXPECT_DOUBLE_EQ(v.WorkWidth(), 600);
  EXPECT_EQ(v.FindGUIEvent(gePageLayout)->Numval(), plCustom);
}

TEST(TVRDrawBox, SettingWritesNotifyAndBroadcast)
{
  TTestView v;
  int updates = 0;
  v.OnUpdate = [&](TObject*) { ++updates; };
  std::vector<int32_t> seen;
  v.SubscribeGUIEvent(geGrids, &v, [&](TObject*, int32_t, int32_t N, const QString&, double, bool) {
    seen.push_back(N);
  });
  v.SetGrids(false);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(v.UpdateFlag(), 1);
  ASSERT_EQ(seen.size(), 2u);  // once on subscribing, once on the write
  EXPECT_EQ(seen.back(), 0);
  v.SetGridColor(clRed);
  EXPECT_EQ(v.FindGUIEvent(geGridColor)->Numval(), clRed);
  EXPECT_EQ(updates, 2);
  // Writes without notification.
  v.SetDrawShadow(false);
  v.SetRulerColor(clRed);
  v.SetScrollBars(false);
  EXPECT_EQ(updates, 2);
  // PageGuide and RulerColor call the repaint hook whatever the flag.
  const int before = v.Repaints;
  v.SetPageGuide(true);
  EXPECT_EQ(v.Repaints, before + 1);
}

TEST(TVRDrawBox, RulerSystemConvertsTheGridStepOnce)
{
  TTestView v;
  v.SetRulerSystem(rsWhitworth);
  EXPECT_DOUBLE_EQ(v.GridStep(), 4.0);
  v.SetRulerSystem(rsWhitworth);
  EXPECT_DOUBLE_EQ(v.GridStep(), 4.0);
  EXPECT_EQ(v.FindGUIEvent(geRulerSystem)->Numval(), rsWhitworth);
  v.SetRulerSystem(rsMetric);
  EXPECT_DOUBLE_EQ(v.GridStep(), 5.0);
}

TEST(TVRDrawBox, ZoomWritesOutsideTheRangeAreIgnored)
{
  TTestView v;
  int scaled = 0, zoomIn = 0, zoomOut = 0;
  v.OnScaleChanged = [&](TObject*) { ++scaled; };
  v.OnZoomIn = [&](TObject*) { ++zoomIn; };
  v.OnZoomOut = [&](TObject*) { ++zoomOut; };
  v.SetZoomScale(2995);
  EXPECT_EQ(scaled, 1);
  v.ZoomIn();  // 3005 > 3000
  EXPECT_EQ(v.ZoomScale(), 2995);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(zoomIn, 1);  // the event fires anyway
  v.SetZoomScale(10);
  v.ZoomOut();
  EXPECT_EQ(v.ZoomScale(), 10);
  EXPECT_EQ(zoomOut, 1);
  v.SetZoomScale(0);
  v.SetZoomScale(3001);
  EXPECT_EQ(v.ZoomScale(), 10);
  v.ZoomActualSize();
  EXPECT_EQ(v.ZoomScale(), 100);
  EXPECT_DOUBLE_EQ(v.PixelScale(), 4.0);
  v.ZoomBy(-50);
  EXPECT_EQ(v.ZoomScale(), 50);
  EXPECT_DOUBLE_EQ(v.PixelScale(), 2.0);
}

TEST(TVRDrawBox, WheelNotchesZoomByTwentyPercent)
{
  struct Case {
    int32_t From, Delta, To;
  };
  // Up: step Round(Z x 0.2); down: Round(Z / 1.2) - Z; a step of 0 becomes +-1.
  const Case cases[] = {{100, 120, 120}, {120, -120, 100}, {2, -120, 1}, {1, -120, 1}, {3, 120, 4}, {100, 240, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " " << c.Delta);
    TTestView v;
    v.SetZoomScale(c.From);
    v.WheelZoom(0, c.Delta, TPoint{400, 300});
    EXPECT_EQ(v.ZoomScale(), c.To);
  }
}

TEST(TVRDrawBox, WheelZoomKeepsTheAnchorUnderTheMouse)
{
  TTestView v;
  v.SetZoomScale(300);
  v.PlacePage();
  double ax = 400, ay = 300;
  v.SurfaceToWorld(ax, ay);
  // Anchored: Rescale centres the +-10 mm square round the anchor. The
  // centring counts from the surface's edge while the page is placed from
  // the margin, so the anchor lands the margin (35) right of and below the
  // surface's centre.
  v.WheelZoom(0, 120, TPoint{400, 300});
  EXPECT_EQ(v.ZoomScale(), 360);
  v.PlacePage();
  double x = ax, y = ay;
  v.WorldToSurface(x, y);
  EXPECT_NEAR(x, kW / 2.0 + 35, 1.0);
  EXPECT_NEAR(y, kH / 2.0 + 35, 1.0);
  // With AutoHideScrollBars the bars show and the timer runs.
  v.AutoHideScrollBars = true;
  v.WheelZoom(0, 120, TPoint{400, 300});
  EXPECT_TRUE(v.ScrollBarsShown());
  EXPECT_TRUE(v.HideTimer()->isActive());
  v.HideScrollBarsTimer();
  EXPECT_FALSE(v.ScrollBarsShown());
  EXPECT_FALSE(v.HideTimer()->isActive());
}

TEST(TVRDrawBox, FitPageWidthAndZoomToRect)
{
  TTestView v;
  // Extents: the page grown by 5 % of its width: 110 x 110 mm.
  // zx = Round(770 / 440 x 100) - 1 = 174, zy = Round(570 / 440 x 100) - 1 = Round(129.5454) - 1 = 129.
  int fits = 0;
  v.OnZoomFitToWindow = [&](TObject*) { ++fits; };
  v.ZoomFitToWindow();
  EXPECT_EQ(v.ZoomScale(), 129);
  EXPECT_EQ(fits, 1);
  // Page width: Round(770 / 400 x 100) - 1 = Round(192.5) - 1 = 192 - 1 (halves to even).
  v.ZoomPageWidth();
  EXPECT_EQ(v.ZoomScale(), 191);
  // Zoom to (20, 20)-(10, 10): w = h = 40; zx = 765 / 40, zy = 565 / 40 = 14.125;
  // Round(1412.5) = 1412.
  int areas = 0;
  v.OnZoomArea = [&](TObject*) { ++areas; };
  v.SetAutoRepaint(false);
  v.ZoomToRect(TDoubleRect{20, 20, 10, 10});
  EXPECT_EQ(v.ZoomScale(), 1412);
  EXPECT_EQ(areas, 1);
  EXPECT_TRUE(v.AutoRepaint());  // switched on whatever it was
  // 7 mm = 28 px at 100 %: too small, nothing happens.
  v.ZoomToRect(TDoubleRect{0, 0, 7, 50});
  EXPECT_EQ(v.ZoomScale(), 1412);
  EXPECT_EQ(areas, 1);
}

TEST(TVRDrawBox, LayoutCentresOrScrolls)
{
  TTestView v;
  // Fits: no bars, page centred, positions 0.
  EXPECT_FALSE(v.HorzBarShown());
  EXPECT_FALSE(v.VertBarShown());
  EXPECT_EQ(v.HorzScrollRange(), 0);
  EXPECT_EQ(v.PageLeft(), 215);
  EXPECT_EQ(v.PageTop(), 115);
  EXPECT_EQ(v.RulerDetail(), 3);  // s = 4
  // At 250 %: extents 1100 px: range 1125, page 770 / 570, tracks less the other bar.
  v.SetZoomScale(250);
  EXPECT_TRUE(v.HorzBarShown());
  EXPECT_TRUE(v.VertBarShown());
  EXPECT_EQ(v.HorzScrollRange(), 1125);
  EXPECT_EQ(v.VertScrollRange(), 1125);
  EXPECT_EQ(v.HorzScrollPage(), 770);
  EXPECT_EQ(v.VertScrollPage(), 570);
  EXPECT_EQ(v.HorzTrackLength(), kW - 14);
  EXPECT_EQ(v.VertTrackLength(), kH - 14);
  EXPECT_EQ(v.GetHorzScrollPos(), 100);
  EXPECT_EQ(v.GetVertScrollPos(), 200);
  EXPECT_EQ(v.RulerDetail(), 3);  // s = 10
  // Without scroll bars a large page stays at the margin.
  v.SetScrollBars(false);
  v.PlacePage();
  EXPECT_FALSE(v.HorzBarShown());
  EXPECT_EQ(v.HorzScrollRange(), 0);
  EXPECT_EQ(v.PageLeft(), 35);
  EXPECT_EQ(v.PageTop(), 35);
  // Without rulers the margin is 5.
  v.SetRulerVisible(false);
  v.UpdateLayout();
  EXPECT_EQ(v.PageLeft(), 5);
  // Ruler levels: s = 40 is level 1 (not above 40).
  v.SetRulerVisible(true);
  v.SetZoomScale(1000);
  EXPECT_EQ(v.RulerDetail(), 1);
}

TEST(TVRDrawBox, ScrollPositionsAreClampedToTheExtents)
{
  TTestView v;
  v.SetZoomScale(250);
  // Extents -5..105 mm at s = 10: at most Round(1050 + 25 - 770) = 305, at least -50.
  v.SetHorzScrollPos(1000, false);
  EXPECT_EQ(v.GetHorzScrollPos(), 305);
  v.SetHorzScrollPos(-1000, false);
  EXPECT_EQ(v.GetHorzScrollPos(), -50);
  // Vertically: at most Round(1050 + 25 - 570) = 505.
  v.SetVertScrollPos(1000, false);
  EXPECT_EQ(v.GetVertScrollPos(), 505);
  // Track drags add to the kept start: 10 px of 786 track over a range of
  // 1125 is Round(14.31) = 14 pixels.
  v.SetHorzScrollPos(100, false);
  v.KeepScrollStart();
  v.ScrollHorzByTrack(false, 10);
  EXPECT_EQ(v.GetHorzScrollPos(), 114);
  v.ScrollHorzByTrack(false, 0);
  EXPECT_EQ(v.GetHorzScrollPos(), 114);
  v.ScrollHorzByTrack(false, -10);
  EXPECT_EQ(v.GetHorzScrollPos(), 86);
  // Save and restore.
  v.SaveScrollPosition();
  v.SetHorzScrollPos(0, false);
  v.RestoreScrollPosition();
  EXPECT_EQ(v.GetHorzScrollPos(), 86);
}

TEST(TVRDrawBox, KeptExtentsChangeOnlyAfterAnUpdate)
{
  TTestView v;
  v.HasExtents = true;
  v.Extents = TDoubleRect{0, 0, 100, 100};
  v.NotifyUpdate(1);
  v.SetZoomScale(250);
  EXPECT_EQ(v.HorzScrollRange(), 1125);
  // The figures grow without a notification: the range stays.
  v.Extents = TDoubleRect{0, 0, 200, 100};
  v.UpdateLayout();
  EXPECT_EQ(v.HorzScrollRange(), 1125);
  // A host's own OnUpdate does not stop the view from dropping its extents.
  int hostUpdates = 0;
  v.OnUpdate = [&](TObject*) { ++hostUpdates; };
  v.NotifyUpdate(1);
  v.UpdateLayout();
  // (-10 .. 210) x 10 = 2200 + 25.
  EXPECT_EQ(v.HorzScrollRange(), 2225);
  EXPECT_EQ(hostUpdates, 1);
  TDoubleRect e;
  v.GetViewExtents(e);
  EXPECT_DOUBLE_EQ(e.Left, -10);
  EXPECT_DOUBLE_EQ(e.Top, -10);
  EXPECT_DOUBLE_EQ(e.Right, 210);
  EXPECT_DOUBLE_EQ(e.Bottom, 110);
}

TEST(TVRDrawBox, VisibleRectAndIsometricProjection)
{
  TTestView v;
  v.PlacePage();
  TDoubleRect r;
  v.GetVisibleRect(r);
  EXPECT_DOUBLE_EQ(r.Left, -215 / 4.0);
  EXPECT_DOUBLE_EQ(r.Top, -115 / 4.0);
  EXPECT_DOUBLE_EQ(r.Right, (kW - 215) / 4.0);
  EXPECT_DOUBLE_EQ(r.Bottom, (kH - 115) / 4.0);
  // Kind 0 projection with IsoOffset: the offset is added after projecting.
  v.IsoKind = 0;
  v.IsoAngle = 3.14159265358979323846 / 4;
  double x = 10, y = 20, z = 5;
  v.WorldToIsometric(x, y, z);
  const TDoublePoint p = ProjectPoint3D(TDoublePoint{10, 20, 5}, 0, 100, v.IsoAngle);
  EXPECT_DOUBLE_EQ(x, p.X);
  EXPECT_DOUBLE_EQ(y, p.Y);
  v.IsoOffset = TDoublePoint{1, 2, 0};
  x = 10;
  y = 20;
  v.WorldToIsometric(x, y, z);
  EXPECT_DOUBLE_EQ(x, p.X + 1);
  EXPECT_DOUBLE_EQ(y, p.Y + 2);
  // vzBottom mirrors y inside the page before projecting.
  v.SetVerticalZero(vzBottom);
  x = 10;
  y = 80;
  v.WorldToIsometric(x, y, z);
  EXPECT_DOUBLE_EQ(y, p.Y + 2);
}

TEST(TVRDrawBox, EngineBindingsConvertConsistently)
{
  TTestView v;
  v.SetZoomScale(250);
  v.PlacePage();
  TVRDrawEngine& e = *v.GetDrawEngine();
  v.BindEngineToSurface();
  EXPECT_EQ(e.GetCanvas(), v.Surface()->Canvas());
  EXPECT_FALSE(e.Printing);
  EXPECT_EQ(e.BackgroundBitmap, nullptr);
  EXPECT_FALSE(e.Isometric);
  double x = 12.5, y = 7.25, z = 0;
  e.WorldToDevice(x, y, z);
  double vx = 12.5, vy = 7.25;
  v.WorldToSurface(vx, vy);
  EXPECT_DOUBLE_EQ(x, vx);
  EXPECT_DOUBLE_EQ(y, vy);
  e.DeviceToWorld(x, y, z);
  EXPECT_NEAR(x, 12.5, 1e-12);
  EXPECT_NEAR(y, 7.25, 1e-12);
  double len = 3;
  e.WorldToDeviceLen(len);
  EXPECT_DOUBLE_EQ(len, 30);
  e.DeviceToWorldLen(len);
  EXPECT_DOUBLE_EQ(len, 3);
  // The engine's rounded device point rounds halves away from zero.
  const TPoint d = e.WorldToDevicePointXY(0.05, 0.05);  // -65 + 0.5, -165 + 0.5
  EXPECT_EQ(d.X, -65);
  EXPECT_EQ(d.Y, -165);

  // Isometric: only the world-to-device direction projects; lengths round.
  v.SetIsometric(true);
  v.BindEngineToSurfaceAuto();
  EXPECT_TRUE(e.Isometric);
  x = 10;
  y = 20;
  z = 3;
  e.WorldToDevice(x, y, z);
  vx = 10;
  vy = 20;
  double vz = 3;
  v.WorldToIsoSurface(vx, vy, vz);
  EXPECT_DOUBLE_EQ(x, vx);
  EXPECT_DOUBLE_EQ(y, vy);
  len = 0.125;  // 1.25 px -> 1
  e.WorldToDeviceLen(len);
  EXPECT_DOUBLE_EQ(len, 1);
  x = 100;
  y = 100;
  e.DeviceToWorld(x, y, z);
  double px = 100, py = 100;
  v.SurfaceToWorld(px, py);
  EXPECT_DOUBLE_EQ(x, px);
  EXPECT_DOUBLE_EQ(y, py);
  // The plain binding ignores the flag but still carries it.
  v.BindEngineToBackgroundPlain();
  EXPECT_EQ(e.GetCanvas(), v.BackgroundCanvas());
  len = 0.125;
  e.WorldToDeviceLen(len);
  EXPECT_DOUBLE_EQ(len, 1.25);
}

TEST(TVRDrawBox, BindEngineStoresWhatItIsGiven)
{
  TTestView v;
  QImage img(10, 10, QImage::Format_RGB32);
  TPainterCanvas canvas(&img);
  int calls = 0;
  v.BindEngine(&canvas, true, &img, [&](double& L) { L = -1; ++calls; }, [&](double& L) { L = -2; ++calls; },
               [&](double& X, double&, double&) { X = -3; ++calls; },
               [&](double& X, double&, double&) { X = -4; ++calls; });
  TVRDrawEngine& e = *v.GetDrawEngine();
  EXPECT_EQ(e.GetCanvas(), &canvas);
  EXPECT_TRUE(e.Printing);
  EXPECT_EQ(e.BackgroundBitmap, &img);
  double a = 0, b = 0, c = 0;
  e.DeviceToWorldLen(a);
  e.WorldToDeviceLen(b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -2);
  double x = 0, y = 0, z = 0;
  e.DeviceToWorld(x, y, z);
  EXPECT_EQ(x, -3);
  e.WorldToDevice(x, y, c);
  EXPECT_EQ(x, -4);
  EXPECT_EQ(calls, 4);
  // Leave the engine on a canvas that outlives this scope.
  v.BindEngineToSurface();
}

namespace {

/// A product engine of its own class.
class TCountingEngine : public TVRDrawEngine {};

}  // namespace

TEST(TVRDrawBox, DrawEngineCreatedInstallsASubclassThatDraws)
{
  TCountingEngine* installed = nullptr;
  TObject* sender = nullptr;
  TTestView v([&](TObject* Sender, std::unique_ptr<TVRDrawEngine>& Engine) {
    sender = Sender;
    auto mine = std::make_unique<TCountingEngine>();
    installed = mine.get();
    Engine = std::move(mine);
  });
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(sender, static_cast<TObject*>(&v));
  EXPECT_EQ(v.GetDrawEngine(), installed);
  // It is the engine the background is drawn with: a line through it lands on the page.
  v.SetGrids(false);
  v.PaintSurface(v.Surface());
  v.GetDrawEngine()->DrawLineXY(clRed, 1, 10, 20, 30, 20, psSolid);
  // World (10..30, 20) at s = 4: x 255..335, y 195.
  EXPECT_EQ(v.BackgroundImage().pixel(300, 195), Rgb(clRed));
  EXPECT_EQ(v.BackgroundImage().pixel(300, 197), Rgb(clWhite));
  // Replacing it again later frees the old one and keeps the new.
  v.OnDrawEngineCreated = nullptr;
  v.CreateEngine();
  EXPECT_EQ(dynamic_cast<TCountingEngine*>(v.GetDrawEngine()), nullptr);
}

TEST(TVRDrawBox, PaintsThePageIntoItsBackBuffer)
{
  TTestView v;
  v.SetBackGround(clGray);
  v.PaintSurface(v.Surface());
  const QImage& img = v.BackgroundImage();
  ASSERT_EQ(img.size(), QSize(kW, kH));
  // Page (215, 115)-(615, 515): black outline inside the rectangle, white fill.
  EXPECT_EQ(img.pixel(10, 10), Rgb(clGray));
  EXPECT_EQ(img.pixel(215, 300), Rgb(clBlack));
  EXPECT_EQ(img.pixel(614, 300), Rgb(clBlack));
  EXPECT_EQ(img.pixel(400, 115), Rgb(clBlack));
  EXPECT_EQ(img.pixel(400, 514), Rgb(clBlack));
  EXPECT_EQ(img.pixel(217, 300), Rgb(clWhite));
  // Shadow: a 2-pixel line at x = 616 (covering 615 and 616) from 2 mm
  // (8 px) below the top edge.
  EXPECT_EQ(img.pixel(616, 300), Rgb(clBlack));
  EXPECT_EQ(img.pixel(617, 300), Rgb(clGray));
  EXPECT_EQ(img.pixel(616, 118), Rgb(clGray));
  EXPECT_EQ(img.pixel(300, 516), Rgb(clBlack));
  EXPECT_EQ(img.pixel(218, 516), Rgb(clGray));
  // Grid every 5 mm = 20 px from the top-left corner: 19 lines (the 20th
  // would fall on the far edge). Line 1 at x 235, line 19 at x 595.
  EXPECT_EQ(img.pixel(235, 300), Rgb(clSilver));
  EXPECT_EQ(img.pixel(595, 300), Rgb(clSilver));
  EXPECT_EQ(img.pixel(300, 135), Rgb(clSilver));
  EXPECT_EQ(img.pixel(236, 301), Rgb(clWhite));
  // The surface shows the same picture.
  EXPECT_EQ(v.Surface()->Screen().pixel(235, 300), Rgb(clSilver));
  EXPECT_EQ(v.Surface()->Screen().pixel(10, 10), Rgb(clGray));
}

TEST(TVRDrawBox, GridStaysAnchoredTopLeftUnderEveryZeroCorner)
{
  for (int corner = 0; corner < 4; ++corner) {
    SCOPED_TRACE(corner);
    TTestView v;
    v.SetVerticalZero(corner & 1 ? vzBottom : vzTop);
    v.SetHorizontalZero(corner & 2 ? vzRight : vzLeft);
    v.SetGridStep(30);  // lines at 30, 60, 90 mm = 120, 240, 360 px
    v.PaintSurface(v.Surface());
    const QImage& img = v.BackgroundImage();
    EXPECT_EQ(img.pixel(215 + 120, 300), Rgb(clSilver));
    EXPECT_EQ(img.pixel(215 + 360, 300), Rgb(clSilver));
    EXPECT_EQ(img.pixel(400, 115 + 120), Rgb(clSilver));
    EXPECT_EQ(img.pixel(215 + 280, 301), Rgb(clWhite));
  }
}

TEST(TVRDrawBox, PageWithoutBorderShowsTheBackground)
{
  TTestView v;
  v.SetBackGround(clGray);
  v.SetDrawPageBorder(false);
  v.SetDrawShadow(false);
  v.SetGrids(false);
  v.SetCenterGuide(true);
  v.PaintSurface(v.Surface());
  const QImage& img = v.BackgroundImage();
  EXPECT_EQ(img.pixel(215, 300), Rgb(clGray));
  EXPECT_EQ(img.pixel(300, 300), Rgb(clGray));
  EXPECT_EQ(img.pixel(616, 300), Rgb(clGray));
  // The centre guide still shows: dotted green across the middle (x = 415).
  int green = 0;
  for (int y = 117; y < 513; ++y)
    green += img.pixel(415, y) == Rgb(clGreen);
  EXPECT_GT(green, 50);
}

TEST(TVRDrawBox, BeforePaintFiresBetweenPageAndGrid)
{
  TTestView v;
  int fired = 0;
  v.OnBeforePaint = [&](TObject* Sender) {
    ++fired;
    EXPECT_EQ(Sender, static_cast<TObject*>(&v));
    // The page is filled, the grid not yet drawn.
    EXPECT_EQ(v.BackgroundImage().pixel(235, 300), Rgb(clWhite));
  };
  v.PaintSurface(v.Surface());
  EXPECT_EQ(fired, 1);
}

TEST(TVRDrawBox, APageOverTheEdgesLeavesNothingOfThePictureBefore)
{
  // Each paint over one in red everywhere (no page box, so the background
  // is filled) must leave no red pixel: where the page's box does not reach
  // past an edge, the background is filled as before.
  TTestView v;
  v.SetRulerVisible(false);
  v.ThinScrollBars = true;
  v.SetDrawShadow(false);
  v.SetGrids(false);
  v.SetZoomScale(250);  // a page of 1000 x 1000 pixels in a view of 800 x 600
  const int32_t w = v.PagePixelWidth(), h = v.PagePixelHeight();
  // The page's left (top) side at 2..-1 pixels, or its right (bottom) one
  // at -1..+2 pixels from the far edge; the box outlines its last column and
  // row. Near sides with near and far ones.
  std::vector<int32_t> lefts, tops;
  for (const int32_t d : {2, 1, 0, -1}) {
    lefts.push_back(d);
    tops.push_back(d);
  }
  for (const int32_t d : {-1, 0, 1, 2}) {
    lefts.push_back(kW + d - w);
    tops.push_back(kH + d - h);
  }
  struct TSide {
    int32_t Left, Top;
  };
  std::vector<TSide> sides;
  for (size_t i = 0; i < lefts.size(); ++i) {
    sides.push_back({lefts[i], tops[i]});
    sides.push_back({lefts[i], tops[tops.size() - 1 - i]});
  }
  int covered = 0;
  for (const bool border : {true, false})
    for (const TSide& s : sides) {
      SCOPED_TRACE(testing::Message() << s.Left << ", " << s.Top << (border ? "" : ", no box"));
      // Without rulers the page's side lies at 5 less the scroll position.
      v.SetHorzScrollPos(5 - s.Left, false);
      v.SetVertScrollPos(5 - s.Top, false);
      v.SetDrawPageBorder(false);
      v.SetBackGround(clRed);
      v.PaintSurface(v.Surface());
      ASSERT_EQ(v.PageLeft(), s.Left);
      ASSERT_EQ(v.PageTop(), s.Top);
      v.SetDrawPageBorder(border);
      v.SetBackGround(clGray);
      v.PaintSurface(v.Surface());
      const QImage& img = v.BackgroundImage();
      ASSERT_EQ(img.format(), QImage::Format_RGB32);
      int red = 0;
      for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        red += static_cast<int>(std::count(line, line + img.width(), Rgb(clRed)));
      }
      EXPECT_EQ(red, 0);
      covered += border && s.Left <= 0 && s.Top <= 0 && s.Left + w > kW && s.Top + h > kH;
    }
  EXPECT_GT(covered, 0);
}

TEST(TVRDrawBox, InvalidLayerIsRefusedWithAMessage)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TTestView v;
  v.SetActiveLayer(0);  // the view itself has no layers
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Invalid Layer Number"));
  EXPECT_EQ(v.ActiveLayer(), 0);
  v.SetActiveLayer(-1);
  EXPECT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(v.UpdateFlag(), 0);
}

TEST(TVRDrawBox, ToolStateSplitsTheHostFigureName)
{
  TTestView v;
  TCursor last = crDefault;
  v.OnCursorChange = [&](TObject*, TCursor C) { last = C; };
  int data = 0;
  v.SetToolState(4, QStringLiteral("TLine>abc"), &data);
  EXPECT_EQ(v.ToolClassName(), QStringLiteral("TLine"));
  EXPECT_EQ(v.ToolExtraText(), QStringLiteral("abc"));
  EXPECT_EQ(v.GetToolData(), &data);
  EXPECT_EQ(last, crCross);
  v.SetToolState(4, QStringLiteral("TText"), nullptr);
  EXPECT_EQ(v.ToolClassName(), QStringLiteral("TText"));
  EXPECT_EQ(v.ToolExtraText(), QStringLiteral("abc"));
  const struct {
    uint8_t Mode;
    TCursor Cursor;
  } cursors[] = {{0, crDefault}, {1, crZoom}, {7, crZoom}, {8, crLocate}, {9, crDelete},
                 {10, crUpArrow}, {11, crPan}, {2, crCross}, {42, crCross}};
  for (const auto& c : cursors) {
    v.SetToolState(c.Mode, QString(), nullptr);
    EXPECT_EQ(last, c.Cursor) << int(c.Mode);
  }
}

TEST(TVRDrawBox, KeyMessageBecomesAKeyCommand)
{
  struct TKeyView : TTestView {
    bool KeyCommand(uint16_t Key, uint8_t KeyState) override
    {
      LastKey = Key;
      LastState = KeyState;
      return Key == 'A';
    }
    uint16_t LastKey = 0;
    uint8_t LastState = 0;
  } v;
  TWMKey m;
  m.CharCode = 'A';
  m.Shift = ssShift | ssCtrl;
  m.KeyData = 1u << 29;
  EXPECT_TRUE(v.HandleKeyMessage(m));
  EXPECT_EQ(v.LastState, 1 | 2 | 4);
  m.CharCode = 'B';
  m.Shift = 0;
  m.KeyData = 0;
  EXPECT_FALSE(v.HandleKeyMessage(m));
  EXPECT_EQ(v.LastState, 0);
}

TEST(TVRDrawBox, ClipRegionsAreKeptAndHandedToTheEngine)
{
  TTestView v;
  v.PaintSurface(v.Surface());
  TCanvas& c = *v.BackgroundCanvas();
  TVRDrawEngine& e = *v.GetDrawEngine();
  // Drawing area with rulers and no bars: (30, 30)-(800, 600).
  v.ClipToDrawingArea(c);
  ASSERT_NE(e.ClipRegion, nullptr);
  EXPECT_EQ(e.ClipRegion->Bounds(), (TRect{30, 30, kW, kH}));
  EXPECT_TRUE(c.HasClip());
  // With both classic bars shown and the detail window cut out.
  v.SetZoomScale(250);
  v.SetDetailWindow(true);
  v.ClipToDrawingArea(c);
  const TRect d = v.DetailRect();
  EXPECT_EQ(d, (TRect{kW - 300 - 20, 20, kW - 20, 320}));
  EXPECT_TRUE(e.ClipRegion->Contains(100, 100));
  EXPECT_FALSE(e.ClipRegion->Contains(kW - 100, 100));  // in the detail window
  EXPECT_FALSE(e.ClipRegion->Contains(kW - 10, 400));   // on the vertical bar
  EXPECT_TRUE(e.ClipRegion->Contains(kW - 16, 400));
  EXPECT_FALSE(e.ClipRegion->Contains(100, kH - 10));   // on the horizontal bar
  // Thin bars lie over the drawing.
  v.ThinScrollBars = true;
  v.ClipToDrawingArea(c);
  EXPECT_TRUE(e.ClipRegion->Contains(kW - 10, 400));
  // Feedback: everything but the bars and the ruler corner.
  v.ClipForFeedback(c);
  EXPECT_FALSE(e.ClipRegion->Contains(10, 10));
  EXPECT_TRUE(e.ClipRegion->Contains(10, 40));
  EXPECT_FALSE(e.ClipRegion->Contains(kW - 10, 400));
  v.ClipToDetail(c);
  EXPECT_EQ(e.ClipRegion->Bounds(), d);
  v.ClearClip(c);
  EXPECT_EQ(e.ClipRegion, nullptr);
  EXPECT_FALSE(c.HasClip());
}

TEST(TVRDrawBox, XorTracesOnTheSurfaceEraseThemselves)
{
  TTestView v;
  v.PaintSurface(v.Surface());
  const QImage before = v.Surface()->Screen().copy();
  v.BindEngineToSurface();
  TVRDrawEngine& e = *v.GetDrawEngine();
  e.SetPenMode(pmXor);
  e.DrawLineXY(clLime, 1, 11, 21, 61, 21, psSolid);
  // World (11..61, 21) -> x 259..459, y 199 (between grid lines): the white page turns magenta.
  EXPECT_EQ(v.Surface()->Screen().pixel(300, 199), qRgb(255, 0, 255));
  EXPECT_EQ(v.BackgroundImage().pixel(300, 199), Rgb(clWhite));  // the back buffer is untouched
  e.DrawLineXY(clLime, 1, 11, 21, 61, 21, psSolid);
  EXPECT_EQ(v.Surface()->Screen(), before);
  e.SetPenMode(pmCopy);
}

TEST(TVRDrawBox, PlatformPaintRecomposesOnlyAStaleScreen)
{
  struct TCountView : TTestView {
    void PaintSurface(TObject* Sender) override
    {
      ++Paints;
      TVRDrawBox::PaintSurface(Sender);
    }
    int Paints = 0;
  } v;
  QApplication::processEvents();
  v.Surface()->repaint();
  const int first = v.Paints;
  EXPECT_EQ(v.Surface()->Screen().size(), QSize(kW, kH));
  v.Surface()->repaint();  // same size: the cached copy is shown again
  EXPECT_EQ(v.Paints, first);
  v.resize(kW + 10, kH);
  v.Surface()->repaint();
  EXPECT_GT(v.Paints, first);
  EXPECT_EQ(v.Surface()->Screen().size(), QSize(kW + 10, kH));
}

TEST(TVRDrawBox, ImpossiblePageSizesAreRefused)
{
  TTestView v;
  int updates = 0;
  v.OnUpdate = [&](TObject*) { ++updates; };
  const double bad[] = {0, -10, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double b : bad) {
    v.SetWorkWidth(b);
    v.SetWorkHeight(b);
  }
  EXPECT_DOUBLE_EQ(v.WorkWidth(), 100);
  EXPECT_DOUBLE_EQ(v.WorkHeight(), 100);
  EXPECT_EQ(updates, 0);
  // A huge but real page lays out without overflow.
  v.SetWorkWidth(1e300);
  v.SetZoomScale(3000);
  v.PlacePage();
  EXPECT_EQ(v.PagePixelWidth(), 1000000000);
  double x = 10, y = 10;
  v.WorldToSurface(x, y);
  v.SurfaceToWorld(x, y);
  EXPECT_NEAR(x, 10, 1e-6);
  v.ZoomFitToWindow();  // extents far too wide: the computed zoom is out of range and ignored
  EXPECT_EQ(v.ZoomScale(), 3000);
}
