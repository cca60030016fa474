// Dimension renderers: extension lines, dimension lines, arrowheads, dots
// and ticks, label placement and background, and hit regions, for the
// horizontal, vertical, aligned, diameter and arc kinds.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kScale = 4;  // pixels per drawing unit: Out 32, Gap 4, heads 14 long and 4.8 wide

/// A white image with an engine: world units times 4, Y down, origin at the top-left.
struct Surface {
  QImage Image;
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  explicit Surface(QColor Background = Qt::white, int W = 480, int H = 360)
      : Image(W, H, QImage::Format_RGB32)
  {
    Image.fill(Background);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
    Engine.OnWorldToDevice = [](double& X, double& Y, double&) {
      X *= kScale;
      Y *= kScale;
    };
    Engine.OnDeviceToWorld = [](double& X, double& Y, double&) {
      X /= kScale;
      Y /= kScale;
    };
    Engine.OnWorldToDeviceLen = [](double& L) { L *= kScale; };
    Engine.OnDeviceToWorldLen = [](double& L) { L /= kScale; };
  }
  /// A pixel of a line (drawn black).
  bool Line(int X, int Y) const
  {
    const QRgb p = Image.pixel(X, Y);
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
  }
  /// A line pixel at or next to (X, Y).
  bool NearLine(int X, int Y) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Line(X + dx, Y + dy)) return true;
    return false;
  }
  /// A pixel of the label (drawn red).
  bool TextAt(int X, int Y) const
  {
    const QRgb p = Image.pixel(X, Y);
    return qRed(p) > 128 && qGreen(p) < 128 && qBlue(p) < 128;
  }
  /// Bounds of the label's pixels; Left -1 when there are none.
  QRect TextInk() const
  {
    int l = -1, t = -1, r = -1, b = -1;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (TextAt(x, y)) {
          if (l < 0 || x < l) l = x;
          if (t < 0) t = y;
          r = std::max(r, x);
          b = y;
        }
    return l < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
  }
  int CountWhite() const
  {
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    return n;
  }
  void H(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const QString& Text,
         uint8_t Labeling, uint8_t TextPosition, uint8_t EndType, TRegionHandle& R)
  {
    Engine.DrawHDimLine(P1, P2, P3, Text, QStringLiteral("Arial"), 0, clBlack, clRed, 4, Labeling,
                        TextPosition, EndType, R);
  }
  void V(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const QString& Text,
         uint8_t Labeling, uint8_t TextPosition, uint8_t EndType, TRegionHandle& R)
  {
    Engine.DrawVDimLine(P1, P2, P3, Text, QStringLiteral("Arial"), 0, clBlack, clRed, 4, Labeling,
                        TextPosition, EndType, R);
  }
};

TDoublePoint Pt(double X, double Y)
{
  return TDoublePoint{X, Y, 0};
}

}  // namespace

// ---------------------------------------------------------------------------
// Horizontal
// ---------------------------------------------------------------------------

TEST(DimensionRenderers, HorizontalExtensionLinesReachOneUnitBeyondTheLine)
{
  Surface s;
  TRegionHandle r;
  // Measured points at device (80, 160) and (280, 160); the dimension line below, at device y 240.
  s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QString(), 0, 1, 0, r);
  for (int x : {80, 280}) {
    SCOPED_TRACE(x);
    EXPECT_FALSE(s.Line(x, 162));  // the gap of 1 unit at the point
    EXPECT_TRUE(s.Line(x, 165));
    EXPECT_TRUE(s.Line(x, 243));  // 1 unit beyond the dimension line
    EXPECT_FALSE(s.Line(x, 246));
  }
  EXPECT_TRUE(s.Line(180, 240));  // the dimension line
  ASSERT_TRUE(r.HasRegion());
  // Bands 2 pixels to each side of the lines.
  EXPECT_TRUE(r.Get()->Contains(78, 200));
  EXPECT_TRUE(r.Get()->Contains(81, 200));
  EXPECT_FALSE(r.Get()->Contains(84, 200));
  EXPECT_FALSE(r.Get()->Contains(76, 200));
  EXPECT_TRUE(r.Get()->Contains(180, 241));
  EXPECT_FALSE(r.Get()->Contains(180, 200));

  // P3 above: the extension lines run up and end 1 unit above the line.
  Surface u;
  TRegionHandle none = TRegionHandle::None();
  u.H(Pt(20, 40), Pt(70, 40), Pt(45, 20), QString(), 0, 1, 0, none);
  EXPECT_TRUE(u.Line(80, 100));
  EXPECT_TRUE(u.Line(80, 77));
  EXPECT_FALSE(u.Line(80, 74));
  EXPECT_FALSE(u.Line(80, 170));
  EXPECT_EQ(none.Code(), 1);  // a region handle of 1 comes back as 1
}

TEST(DimensionRenderers, HorizontalEndMarks)
{
  const struct {
    uint8_t EndType;
    bool Head, Dot, Tick;
  } cases[] = {
      {0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {3, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.EndType));
    Surface s;
    TRegionHandle none = TRegionHandle::None();
    s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QString(), 0, 1, c.EndType, none);
    // Arrowhead at x1 = 80 pointing left: filled 14 pixels deep, 4.8 to either side.
    EXPECT_EQ(s.Line(90, 242), c.Head);
    EXPECT_EQ(s.Line(270, 242), c.Head);
    // Dot of radius 4 about the end.
    EXPECT_EQ(s.Line(77, 238), c.Dot);
    // Tick from (x + 4, y - 4) to (x - 4, y + 4).
    EXPECT_EQ(s.Line(83, 237), c.Tick);
    EXPECT_EQ(s.Line(277, 243), c.Tick);
  }
}

TEST(DimensionRenderers, HorizontalLeftLabelingPointsInwardFromOutside)
{
  Surface s;
  TRegionHandle none = TRegionHandle::None();
  s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QStringLiteral("2,50"), 1, 1, 1, none);
  EXPECT_FALSE(s.Line(180, 240));  // nothing between the extension lines
  EXPECT_TRUE(s.Line(60, 240));    // outside arrow lines
  EXPECT_TRUE(s.Line(300, 240));
  EXPECT_TRUE(s.Line(72, 242));  // heads at x1 and x2, on the outside
  EXPECT_FALSE(s.Line(88, 242));
  EXPECT_TRUE(s.Line(288, 242));
  EXPECT_FALSE(s.Line(272, 242));
  // The label sits above the left arrow line, left of the left extension line.
  const QRect ink = s.TextInk();
  ASSERT_FALSE(ink.isNull());
  EXPECT_LT(ink.right(), 80);
  EXPECT_LE(ink.bottom(), 241);
  EXPECT_GE(ink.top(), 240 - 20);
}

TEST(DimensionRenderers, LabelBackgroundByTextPosition)
{
  const struct {
    uint8_t TextPosition;
    bool White;
    int Top, Bottom;  // where the label's pixels may lie, about the line at y 240
  } cases[] = {{0, true, 228, 252}, {1, false, 222, 240}, {2, false, 240, 258}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.TextPosition));
    Surface s(QColor(200, 200, 200));
    TRegionHandle r;
    s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QStringLiteral("5,00"), 0, c.TextPosition, 1, r);
    EXPECT_EQ(s.CountWhite() > 0, c.White);
    const QRect ink = s.TextInk();
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), c.Top);
    EXPECT_LE(ink.bottom(), c.Bottom);
    EXPECT_NEAR(ink.center().x(), 180, 3);
    // The region holds the label box.
    ASSERT_TRUE(r.HasRegion());
    EXPECT_TRUE(r.Get()->Contains(ink.center().x(), ink.center().y()));
  }
}

TEST(DimensionRenderers, InsideLabelIsCutOffAtTheExtensionLines)
{
  Surface s;
  TRegionHandle none = TRegionHandle::None();
  // 10 units apart (40 pixels) and a label far wider than that.
  s.H(Pt(20, 40), Pt(30, 40), Pt(25, 60), QStringLiteral("Doğalgaz hattı uzunluğu"), 0, 1, 0, none);
  const QRect ink = s.TextInk();
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 80);
  EXPECT_LE(ink.right(), 120);
}

TEST(DimensionRenderers, HorizontalLeadersTurnTheLabel)
{
  Surface s;
  TRegionHandle r;
  s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QStringLiteral("12,75"), 3, 1, 1, r);
  // Leader from (x1 - Out, y) straight up: (48, 240) upward.
  EXPECT_TRUE(s.Line(48, 230));
  EXPECT_TRUE(s.Line(48, 215));
  const QRect ink = s.TextInk();
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.height(), 2 * ink.width());  // turned 90 degrees
  EXPECT_LT(ink.right(), 48);                // Above: left of the leader
  EXPECT_LE(ink.bottom(), 240 - 16 + 6 + 1);
  ASSERT_TRUE(r.HasRegion());
  EXPECT_TRUE(r.Get()->Contains(48, 220));
}

TEST(DimensionRenderers, LabelingOutOfRangeDrawsExtensionLinesAndMarksOnly)
{
  Surface s;
  TRegionHandle none = TRegionHandle::None();
  s.H(Pt(20, 40), Pt(70, 40), Pt(45, 60), QStringLiteral("3,00"), 7, 1, 2, none);
  EXPECT_TRUE(s.Line(80, 200));
  EXPECT_FALSE(s.Line(180, 240));
  EXPECT_TRUE(s.Line(77, 238));  // the dot
  EXPECT_TRUE(s.TextInk().isNull());

  Surface v;
  v.V(Pt(20, 20), Pt(20, 60), Pt(40, 40), QStringLiteral("3,00"), 9, 1, 3, none);
  EXPECT_TRUE(v.Line(120, 80));
  EXPECT_FALSE(v.Line(160, 160));
  EXPECT_TRUE(v.TextInk().isNull());
}

TEST(DimensionRenderers, CoincidentEnds)
{
  // Horizontal: no line, but the label still.
  Surface h;
  TRegionHandle none = TRegionHandle::None();
  h.H(Pt(40, 20), Pt(40, 60), Pt(50, 70), QStringLiteral("0,00"), 1, 1, 1, none);
  EXPECT_TRUE(h.Line(160, 200));
  EXPECT_FALSE(h.TextInk().isNull());
  // Vertical: the extension lines only.
  Surface v;
  v.V(Pt(20, 40), Pt(60, 40), Pt(80, 50), QStringLiteral("0,00"), 0, 1, 2, none);
  EXPECT_TRUE(v.Line(120, 160));
  EXPECT_TRUE(v.TextInk().isNull());
}

// ---------------------------------------------------------------------------
// Vertical
// ---------------------------------------------------------------------------

TEST(DimensionRenderers, VerticalInsideLabelReadsUpwardCentredOnP3)
{
  Surface s;
  TRegionHandle r;
  // Points at device (80, 80) and (80, 240); the dimension line at device x 160.
  s.V(Pt(20, 20), Pt(20, 60), Pt(40, 45), QStringLiteral("4,00"), 0, 1, 1, r);
  EXPECT_TRUE(s.Line(120, 80));  // extension lines run right to 1 unit beyond the line
  EXPECT_TRUE(s.Line(163, 240));
  EXPECT_FALSE(s.Line(167, 240));
  EXPECT_TRUE(s.Line(160, 130));  // the dimension line
  EXPECT_TRUE(s.Line(162, 90));   // head at the upper end
  const QRect ink = s.TextInk();
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.height(), 2 * ink.width());
  EXPECT_NEAR(ink.center().y(), 180, 3);  // centred on P3's Y
  EXPECT_LT(ink.right(), 160);            // Above: left of the line
}

TEST(DimensionRenderers, VerticalLeaderLabelIsLevel)
{
  Surface s;
  TRegionHandle none = TRegionHandle::None();
  s.V(Pt(20, 20), Pt(20, 60), Pt(40, 45), QStringLiteral("4,00"), 4, 2, 1, none);
  // Leader from (x, y1 - Out) = (160, 48) to the right.
  EXPECT_TRUE(s.Line(170, 48));
  EXPECT_FALSE(s.Line(150, 48));
  const QRect ink = s.TextInk();
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.width(), ink.height());
  EXPECT_GE(ink.left(), 163);
  EXPECT_GE(ink.top(), 48);  // Below: under the leader
}

// ---------------------------------------------------------------------------
// Aligned and diameter
// ---------------------------------------------------------------------------

TEST(DimensionRenderers, AlignedLabelFollowsTheLineOrStaysLevel)
{
  const double a = kPi / 6;  // 30 degrees
  const TDoublePoint p1 = Pt(20, 20), p2 = Pt(20 + 60 * std::cos(a), 20 + 60 * std::sin(a));
  const TDoublePoint p3 = Pt(p1.X - 10 * std::sin(a), p1.Y + 10 * std::cos(a));  // 10 units off the line
  {
    Surface s;
    TRegionHandle r;
    s.Engine.DrawADimLine(p1, p2, p3, QStringLiteral("HHHHHHHH"), QStringLiteral("Arial"), 0, clBlack, clRed,
                          4, 0, 1, 1, false, r);
    const QRect ink = s.TextInk();
    ASSERT_FALSE(ink.isNull());
    // Turned by 30 degrees: the label's left end is higher than its right end.
    int leftY = 0, rightY = 0, nl = 0, nr = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      for (int x = ink.left(); x <= ink.right(); ++x)
        if (s.TextAt(x, y)) {
          if (x < ink.left() + ink.width() / 3) {
            leftY += y;
            ++nl;
          } else if (x > ink.right() - ink.width() / 3) {
            rightY += y;
            ++nr;
          }
        }
    ASSERT_GT(nl, 0);
    ASSERT_GT(nr, 0);
    const double slope = (double(rightY) / nr - double(leftY) / nl) / (ink.width() * 2.0 / 3);
    EXPECT_NEAR(slope, std::tan(a), 0.15);
    // The dimension line runs through the middle of the turned frame.
    const TDoublePoint mid = Pt((p1.X + p2.X) / 2 + p3.X - p1.X, (p1.Y + p2.Y) / 2 + p3.Y - p1.Y);
    EXPECT_TRUE(s.NearLine(int(std::lround(mid.X * kScale)), int(std::lround(mid.Y * kScale))));
    ASSERT_TRUE(r.HasRegion());
    EXPECT_TRUE(r.Get()->Contains(ink.center().x(), ink.center().y()));
  }
  {
    Surface s(QColor(200, 200, 200));
    TRegionHandle none = TRegionHandle::None();
    s.Engine.DrawADimLine(p1, p2, p3, QStringLiteral("HHHHHHHH"), QStringLiteral("Arial"), 0, clBlack, clRed,
                          4, 0, 1, 1, true, none);
    const QRect ink = s.TextInk();
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.height(), 24);   // level
    EXPECT_GT(s.CountWhite(), 0);  // on a white box, although placed above
  }
}

TEST(DimensionRenderers, VerticalAlignedDimensionIsDrawn)
{
  // Equal device X, different Y: still a measurable length along the line.
  Surface s;
  TRegionHandle none = TRegionHandle::None();
  s.Engine.DrawADimLine(Pt(40, 20), Pt(40, 60), Pt(60, 40), QStringLiteral("4,00"), QStringLiteral("Arial"),
                        0, clBlack, clRed, 4, 0, 1, 1, false, none);
  EXPECT_TRUE(s.Line(240, 160));
  EXPECT_FALSE(s.TextInk().isNull());
}

TEST(DimensionRenderers, DiameterGuides)
{
  const struct {
    uint8_t Labeling;
    bool Inner, Outer;
    bool Middle, BeyondP1, BeyondP2;
  } cases[] = {
      {0, false, false, true, false, false}, {1, false, false, false, true, false},
      {1, false, true, false, true, true},   {2, false, false, false, false, true},
      {1, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Labeling) << c.Inner << c.Outer);
    Surface s;
    TRegionHandle r;
    // Diameter from device (80, 160) to (280, 160).
    s.Engine.DrawCDimLine(Pt(20, 40), Pt(70, 40), QString(), QStringLiteral("Arial"), 0, clBlack, clRed, 4,
                          c.Labeling, 1, 1, false, c.Outer, c.Inner, r);
    EXPECT_EQ(s.Line(180, 160), c.Middle);
    EXPECT_EQ(s.Line(70, 160), c.BeyondP1);
    EXPECT_EQ(s.Line(290, 160), c.BeyondP2);
    ASSERT_TRUE(r.HasRegion());
    EXPECT_TRUE(r.Get()->Contains(80, 160));  // the band around P1 is always there
  }
}

// ---------------------------------------------------------------------------
// Arc
// ---------------------------------------------------------------------------

TEST(DimensionRenderers, ArcDimension)
{
  const TDoublePoint c = Pt(60, 45);  // device (240, 180)
  {
    Surface s;
    TRegionHandle r;
    TDoublePoint sp{-1, -1, 0}, ep{-1, -1, 0};
    s.Engine.DrawArcDimLine(c, QString(), sp, ep, r, 0, 0, 4, clRed, clBlack, 0, QStringLiteral("Arial"),
                            kPi / 2, 0, 30);
    EXPECT_NEAR(sp.X, 90, 1e-6);
    EXPECT_NEAR(sp.Y, 45, 1e-6);
    EXPECT_NEAR(ep.X, 60, 1e-6);
    EXPECT_NEAR(ep.Y, 75, 1e-6);
    // On the arc at 45 degrees; no guides (GuideLength 0), so no region either.
    EXPECT_TRUE(s.NearLine(int(std::lround(240 + 120 * std::cos(kPi / 4))),
                           int(std::lround(180 + 120 * std::sin(kPi / 4)))));
    EXPECT_FALSE(s.Line(240 + 60, 180));  // nothing on the radius
    ASSERT_TRUE(r.HasRegion());
    EXPECT_TRUE(r.Get()->IsEmpty());
  }
  {
    Surface s;
    TRegionHandle r;
    TDoublePoint sp, ep;
    s.Engine.DrawArcDimLine(c, QStringLiteral("90°"), sp, ep, r, 0, 30, 4, clRed, clBlack, 0,
                            QStringLiteral("Arial"), kPi / 2, 0, 30);
    // Guides to the centre along both radii, 1.5 units beyond the arc.
    EXPECT_TRUE(s.Line(240 + 60, 180));
    EXPECT_TRUE(s.Line(240 + 124, 180));
    EXPECT_FALSE(s.Line(240 + 130, 180));
    EXPECT_TRUE(s.Line(240, 180 + 60));
    ASSERT_TRUE(r.HasRegion());
    EXPECT_TRUE(r.Get()->Contains(240 + 60, 180));
    // The label: centred 3 units outside the arc at 45 degrees.
    const QRect ink = s.TextInk();
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.center().x(), 240 + 132 * std::cos(kPi / 4), 4);
    EXPECT_NEAR(ink.center().y(), 180 + 132 * std::sin(kPi / 4), 4);
    EXPECT_TRUE(r.Get()->Contains(ink.center().x(), ink.center().y()));
  }
  {
    // Outside arrows: two short arcs beyond the sweep, none inside it.
    Surface s;
    TRegionHandle none = TRegionHandle::None();
    TDoublePoint sp, ep;
    s.Engine.DrawArcDimLine(c, QString(), sp, ep, none, 1, 0, 4, clRed, clBlack, 0, QStringLiteral("Arial"),
                            kPi / 2, 0, 30);
    EXPECT_NEAR(sp.X, 90, 1e-6);
    EXPECT_NEAR(ep.Y, 75, 1e-6);
    const int mx = int(std::lround(240 + 120 * std::cos(kPi / 4))),
              my = int(std::lround(180 + 120 * std::sin(kPi / 4)));
    EXPECT_FALSE(s.NearLine(mx, my));
    // 8 units of arc before the start angle: at -4/30 radians.
    const int bx = int(std::lround(240 + 120 * std::cos(-4.0 / 30))),
              by = int(std::lround(180 + 120 * std::sin(-4.0 / 30)));
    EXPECT_TRUE(s.NearLine(bx, by));
  }
  {
    // Radius 0: no arc, the end points are not written.
    Surface s;
    TRegionHandle none = TRegionHandle::None();
    TDoublePoint sp{7, 8, 0}, ep{9, 10, 0};
    s.Engine.DrawArcDimLine(c, QString(), sp, ep, none, 0, 0, 4, clRed, clBlack, 0, QStringLiteral("Arial"),
                            kPi / 2, 0, 0);
    EXPECT_EQ(sp.X, 7);
    EXPECT_EQ(ep.Y, 10);
  }
}
