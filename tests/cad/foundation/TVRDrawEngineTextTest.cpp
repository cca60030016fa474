// Text of the render engine: anchored and turned text, the 4-pixel limit,
// centred and segment labels, fitting to a box, measuring, word-wrapped text
// in a box, XOR text and markup lines in world units.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Font.h"

namespace {

constexpr double kPi = std::numbers::pi;

/// Bounds of the dark pixels of an image; Left = -1 when there are none.
struct Ink {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  double CX() const { return (Left + Right) / 2.0; }
  double CY() const { return (Top + Bottom) / 2.0; }
};

/// A white image with an engine bound to it. Scale pixels per world unit,
/// world and device axes alike (Y down), origin at the image's top-left.
struct Surface {
  QImage Image;
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  explicit Surface(double Scale = 1, int W = 300, int H = 200) : Image(W, H, QImage::Format_RGB32)
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
    if (Scale != 1) {
      Engine.OnWorldToDevice = [Scale](double& X, double& Y, double&) {
        X *= Scale;
        Y *= Scale;
      };
      Engine.OnDeviceToWorld = [Scale](double& X, double& Y, double&) {
        X /= Scale;
        Y /= Scale;
      };
      Engine.OnWorldToDeviceLen = [Scale](double& L) { L *= Scale; };
      Engine.OnDeviceToWorldLen = [Scale](double& L) { L /= Scale; };
    }
  }
  Ink Bounds() const
  {
    Ink r;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (qGray(Image.pixel(x, y)) < 160) {
          if (r.Left < 0 || x < r.Left) r.Left = x;
          if (r.Top < 0) r.Top = y;
          r.Right = std::max(r.Right, x);
          r.Bottom = y;
        }
    return r;
  }
  TSize Extent(const QString& Text, int Height, const QString& Face = QStringLiteral("Arial"))
  {
    TFont f;
    f.Name = Face;
    f.Height = Height;
    const TFont old = Canvas->GetFont();
    Canvas->SetFont(f);
    const TSize s = Canvas->TextExtent(Text);
    Canvas->SetFont(old);
    return s;
  }
};

TFont Arial()
{
  TFont f;
  f.Name = QStringLiteral("Arial");
  return f;
}

}  // namespace

TEST(TVRDrawEngineText, TextBelowFourPixelsIsNotDrawn)
{
  Surface s(0.5);
  int th = -1, tw = -1;
  const TDoublePoint p{40, 40, 0};
  s.Engine.DrawTextAt(p, p, p, 0, QStringLiteral("Kombi"), Arial(), 7.8, 0, 0, th, tw);  // 3.9 pixels
  EXPECT_EQ(th, 0);
  EXPECT_EQ(tw, 0);
  s.Engine.DrawRotatedText(p, clBlack, QStringLiteral("Kombi"), QStringLiteral("Arial"), 7.8, 0.5);
  s.Engine.DrawCenteredText(p, clBlack, QStringLiteral("Kombi"), QStringLiteral("Arial"), 7.8);
  EXPECT_EQ(s.Bounds().Left, -1);
  double w = 11, h = 12;
  s.Engine.MeasureText(w, h, QStringLiteral("Kombi"), Arial(), 7.8, 0, 0);
  EXPECT_EQ(w, 11);
  EXPECT_EQ(h, 12);
  // 4 pixels are drawn.
  s.Engine.DrawTextAt(p, p, p, 0, QStringLiteral("Kombi"), Arial(), 8, 0, 0, th, tw);
  EXPECT_GT(th, 0);
  EXPECT_GT(tw, 0);
}

// Values from damaged records: a text taller than any font is made is not
// drawn at all; angles, spacing and anchors at the ends of the number range
// still give a text of usable size, with no overflow on the way (the
// sanitizers of the test build stop at any).
TEST(TVRDrawEngineText, TextBeyondWhatAnyFontShowsIsNotDrawnAndExtremeValuesStayInRange)
{
  Surface s;
  int th = -1, tw = -1;
  const TDoublePoint p{40, 40, 0};
  for (const double height : {kMaxFontPixels + 1.0, 1e149, std::numeric_limits<double>::infinity()}) {
    s.Engine.DrawTextAt(p, p, p, 0.3, QStringLiteral("Kombi"), Arial(), height, 0, 0, th, tw);
    EXPECT_EQ(th, 0);
    EXPECT_EQ(tw, 0);
    s.Engine.DrawRotatedText(p, clBlack, QStringLiteral("Kombi"), QStringLiteral("Arial"), height, 0.5);
  }
  EXPECT_EQ(s.Bounds().Left, -1);

  const double big = 1e300;
  const struct {
    TDoublePoint At;
    double Angle, Spacing;
  } cases[] = {{p, big, 0}, {p, -big, 0}, {p, 0.2, -big}, {p, 0, big}, {TDoublePoint{big, -big, 0}, 0.7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.At.X << " " << c.Angle << " " << c.Spacing);
    s.Engine.DrawTextAt(c.At, c.At, c.At, c.Angle, QStringLiteral("Kombi"), Arial(), 20, 0, c.Spacing, th, tw);
    EXPECT_GT(th, 0);
  }
}

TEST(TVRDrawEngineText, AnchoredTextHangsFromItsTopLeftAndReportsItsExtent)
{
  Surface s(2);
  int th = 0, tw = 0;
  const TDoublePoint p{20, 30, 0};  // device (40, 60)
  const QString text = QStringLiteral("HHHH");
  s.Engine.DrawTextAt(p, p, p, 0, text, Arial(), 10, 0, 0, th, tw);  // 20-pixel cells
  const TSize e = s.Extent(text, 20);
  EXPECT_EQ(tw, e.cx);
  EXPECT_EQ(th, e.cy);
  const Ink ink = s.Bounds();
  EXPECT_NEAR(ink.Left, 40, 3);
  EXPECT_GE(ink.Top, 60);
  EXPECT_LE(ink.Bottom, 60 + th);
  EXPECT_NEAR(ink.Width(), tw, 4);
  // The canvas font is put back.
  EXPECT_EQ(s.Canvas->GetFont(), TFont{});
}

TEST(TVRDrawEngineText, SpacingAndCharacterWidthChangeTheExtent)
{
  Surface s;
  int th = 0, tw0 = 0, tw1 = 0, tw2 = 0;
  const TDoublePoint p{10, 10, 0};
  const QString text = QStringLiteral("ABCDEFGH");
  s.Engine.DrawTextAt(p, p, p, 0, text, Arial(), 20, 0, 0, th, tw0);
  // 3 pixels after each of 8 characters; the reported width leaves out one spacing.
  s.Engine.DrawTextAt(p, p, p, 0, text, Arial(), 20, 0, 3, th, tw1);
  EXPECT_EQ(tw1, tw0 + 8 * 3 - 3);
  EXPECT_EQ(s.Canvas->GetTextCharacterExtra(), 0);
  // Half the face's own character width: about half as wide.
  const int natural = FontTextMetric(TFont{QStringLiteral("Arial"), 20}).AveCharWidth;
  s.Engine.DrawTextAt(p, p, p, 0, text, Arial(), 20, natural / 2.0, 0, th, tw2);
  EXPECT_NEAR(double(tw2) / tw0, 0.5, 0.12);
}

TEST(TVRDrawEngineText, TurnedTextRunsAlongItsAngle)
{
  const struct {
    double Angle;
    bool Vertical;
  } cases[] = {{kPi / 2, true}, {-kPi / 2, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Angle);
    Surface s;
    int th = 0, tw = 0;
    const TDoublePoint p{150, 100, 0};
    s.Engine.DrawTextAt(p, p, p, c.Angle, QStringLiteral("HHHHHH"), Arial(), 20, 0, 0, th, tw);
    const Ink ink = s.Bounds();
    ASSERT_GE(ink.Left, 0);
    if (c.Vertical) {
      EXPECT_GT(ink.Height(), 3 * ink.Width());
      EXPECT_NEAR(ink.Height(), tw, 4);
    } else {
      EXPECT_GT(ink.Width(), 3 * ink.Height());
    }
  }
  // The world angle A becomes the escapement -A: at +90 degrees the text
  // runs down the screen from the anchor, its glyphs left of it.
  Surface s;
  int th = 0, tw = 0;
  const TDoublePoint p{150, 50, 0};
  s.Engine.DrawTextAt(p, p, p, kPi / 2, QStringLiteral("HHHHHH"), Arial(), 20, 0, 0, th, tw);
  const Ink ink = s.Bounds();
  EXPECT_LE(ink.Right, 150 + 2);
  EXPECT_GE(ink.Top, 50 - 2);
  EXPECT_NEAR(ink.Top, 50, 4);
}

TEST(TVRDrawEngineText, RotatedTextIsCentredAndNeverUpsideDown)
{
  const TDoublePoint c{150, 100, 0};
  auto draw = [&](double Angle) {
    auto s = std::make_unique<Surface>();
    s->Engine.DrawRotatedText(c, clBlack, QStringLiteral("Sayaç"), QStringLiteral("Arial"), 24, Angle);
    return s;
  };
  const auto level = draw(0);
  const Ink ink = level->Bounds();
  EXPECT_NEAR(ink.CX(), 150, 3);
  EXPECT_NEAR(ink.CY(), 100, 5);
  // Exactly pi, or minus pi, reads as level text.
  EXPECT_EQ(draw(kPi)->Image, level->Image);
  EXPECT_EQ(draw(-kPi)->Image, level->Image);
  // 3pi/4 is drawn at -pi/4, and 5pi/4 at pi/4: left to right either way.
  EXPECT_EQ(draw(3 * kPi / 4)->Image, draw(-kPi / 4)->Image);
  EXPECT_EQ(draw(5 * kPi / 4)->Image, draw(kPi / 4)->Image);
  const Ink turned = draw(kPi / 4)->Bounds();
  EXPECT_NEAR(turned.CX(), 150, 5);
  EXPECT_NEAR(turned.CY(), 100, 5);
}

TEST(TVRDrawEngineText, CentredTextAndSegmentLabels)
{
  Surface s;
  s.Engine.DrawCenteredText({100, 60, 0}, clBlack, QStringLiteral("HHH"), QStringLiteral("Arial"), 20);
  const Ink ink = s.Bounds();
  EXPECT_NEAR(ink.CX(), 100, 2);
  EXPECT_NEAR(ink.CY(), 60, 4);

  // A vertical segment gets its label turned by 270 degrees, 3 units to the
  // left of the direction P1 -> P2 in the plane's axes (-X for a run along +Y).
  Surface v;
  v.Engine.DrawSegmentLabel({100, 20, 0}, {100, 180, 0}, QStringLiteral("HHHHH"), QStringLiteral("Arial"),
                            clBlack, 16);
  const Ink vi = v.Bounds();
  ASSERT_GE(vi.Left, 0);
  EXPECT_GT(vi.Height(), 2 * vi.Width());
  EXPECT_NEAR(vi.CY(), 100, 4);
  EXPECT_NEAR(vi.CX(), 100 - 3, 5);

  // A horizontal one gets level text centred on the offset segment's middle
  // (+Y for a run along +X, which is below on this Y-down device).
  Surface h;
  h.Engine.DrawSegmentLabel({20, 100, 0}, {220, 100, 0}, QStringLiteral("HHHHH"), QStringLiteral("Arial"),
                            clBlack, 16);
  const Ink hi = h.Bounds();
  EXPECT_GT(hi.Width(), 2 * hi.Height());
  EXPECT_NEAR(hi.CX(), 120, 3);
  EXPECT_NEAR(hi.CY(), 100 + 3, 5);
}

TEST(TVRDrawEngineText, FitTextToBoxNarrowsTheTextUntilItFits)
{
  Surface s(2);
  double cw = -1, h = -1;
  const QString text = QStringLiteral("Doğalgaz");
  // Box 60 units (120 pixels) wide and 10 units (20 pixels) high.
  s.Engine.FitTextToBox({10, 50, 0}, {70, 50, 0}, {70, 40, 0}, {10, 40, 0}, text, Arial(), 0, cw, h);
  EXPECT_DOUBLE_EQ(h, 10);
  EXPECT_GT(cw, 0);
  // The font stays set for the caller: the text fits the box and nearly fills it.
  EXPECT_EQ(s.Canvas->GetFont().Height, 20);
  const int width = s.Canvas->TextExtent(text).cx;
  EXPECT_LE(width, 120);
  EXPECT_GE(width, 100);
  EXPECT_DOUBLE_EQ(cw, s.Canvas->GetFont().Width / 2.0);

  // Too wide even at character width 0.
  Surface t;
  t.Engine.FitTextToBox({0, 20, 0}, {30, 20, 0}, {30, 0, 0}, {0, 0, 0}, QString(40, QLatin1Char('W')),
                        Arial(), 0, cw, h);
  EXPECT_EQ(cw, 0);
  EXPECT_DOUBLE_EQ(h, 20);
}

TEST(TVRDrawEngineText, MeasureTextInWorldUnits)
{
  Surface s(4);
  double w = 0, h = 0;
  s.Engine.MeasureText(w, h, QStringLiteral("Baca"), Arial(), 5, 0, 0);  // 20-pixel cells
  const TSize e = s.Extent(QStringLiteral("Baca"), 20);
  EXPECT_DOUBLE_EQ(w, e.cx / 4.0);
  EXPECT_DOUBLE_EQ(h, e.cy / 4.0);
  EXPECT_EQ(s.Bounds().Left, -1);  // nothing drawn
}

TEST(TVRDrawEngineText, SelectTextFontAndRestore)
{
  Surface s(2);
  TFont before = s.Canvas->GetFont();
  const auto saved = s.Engine.SelectTextFont(QStringLiteral("Tahoma"), fsBold, 10, 4, 1, kPi / 2, 162, clRed);
  const TFont& f = s.Canvas->GetFont();
  EXPECT_EQ(f.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(f.Height, 20);
  EXPECT_EQ(f.Width, 8);
  EXPECT_EQ(f.Escapement, 900);  // +A here, unlike the other operations
  EXPECT_EQ(f.Style, fsBold);
  EXPECT_EQ(f.Charset, 162);
  EXPECT_EQ(f.Color, clRed);
  EXPECT_EQ(s.Canvas->GetTextCharacterExtra(), 2);
  s.Engine.RestoreTextFont(saved);
  EXPECT_EQ(s.Canvas->GetFont(), before);
  EXPECT_EQ(s.Canvas->GetTextCharacterExtra(), 0);
}

TEST(TVRDrawEngineText, WordWrappedTextInABox)
{
  const QString text = QStringLiteral("iki satır metin");
  const struct {
    uint8_t VAlign;
    const char* Name;
  } cases[] = {{0, "middle"}, {1, "top"}, {2, "bottom"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Surface s;
    TFont f = Arial();
    f.Height = 20;
    s.Canvas->SetFont(f);
    // Box 20..120 across, 20..180 down, narrow enough to wrap into lines.
    s.Engine.DrawTextInBox({20, 20, 0}, {120, 20, 0}, {120, 180, 0}, {20, 180, 0}, text, c.VAlign, 1);
    const Ink ink = s.Bounds();
    ASSERT_GE(ink.Left, 0);
    EXPECT_GE(ink.Left, 20);
    EXPECT_LE(ink.Right, 120);
    EXPECT_GT(ink.Height(), 30);  // more than one line
    if (c.VAlign == 1)
      EXPECT_NEAR(ink.Top, 20, 6);
    else if (c.VAlign == 2)
      EXPECT_NEAR(ink.Bottom, 180, 8);
    else
      EXPECT_NEAR(ink.CY(), 100, 8);
  }
  // A turned box: text runs along C1 -> C2 (down the screen here).
  Surface s;
  TFont f = Arial();
  f.Height = 16;
  s.Canvas->SetFont(f);
  s.Engine.DrawTextInBox({150, 20, 0}, {150, 180, 0}, {130, 180, 0}, {130, 20, 0}, QStringLiteral("HHHHHH"),
                         1, 1);
  const Ink ink = s.Bounds();
  ASSERT_GE(ink.Left, 0);
  EXPECT_GT(ink.Height(), 3 * ink.Width());
  EXPECT_EQ(s.Canvas->GetWorldTransform(), TCanvasTransform{});
}

TEST(TVRDrawEngineText, XorTextAndMarkupLinesInWorldUnits)
{
  Surface s(2);
  const QImage blank = s.Image.copy();
  s.Engine.DrawXorText({10, 10, 0}, clWhite, QStringLiteral("Hat 1"), QStringLiteral("Arial"), 12);
  EXPECT_NE(s.Image, blank);
  s.Engine.DrawXorText({10, 10, 0}, clWhite, QStringLiteral("Hat 1"), QStringLiteral("Arial"), 12);
  EXPECT_EQ(s.Image, blank);

  TRegionHandle r;
  double w = 0, h = 0;
  s.Engine.DrawMarkupLines({10, 20, 0}, {QStringLiteral("Q<BS>max</BS>"), QStringLiteral("V")},
                           QStringLiteral("Arial"), 0, clBlack, 10, r, w, h, 5, 5);
  // Two lines of 20-pixel cells, 2 pixels apart: 44 pixels, 22 units.
  EXPECT_DOUBLE_EQ(h, 22);
  EXPECT_GT(w, 0);
  ASSERT_TRUE(r.HasRegion());
  // The text's origin is P plus the offset: device (30, 50).
  EXPECT_EQ(r.Get()->Bounds().Left, 30);
  EXPECT_EQ(r.Get()->Bounds().Top, 50);
  EXPECT_EQ(r.Get()->Bounds().Bottom, 50 + 44);
  const Ink ink = s.Bounds();
  EXPECT_GE(ink.Left, 30);
  EXPECT_GE(ink.Top, 50);
}

TEST(TVRDrawEngineText, SymbolFaceDrawsGreek)
{
  Surface a, b;
  int th = 0, tw = 0;
  const TDoublePoint p{20, 20, 0};
  TFont symbol;
  symbol.Name = QStringLiteral("Symbol");
  a.Engine.DrawTextAt(p, p, p, 0, QStringLiteral("Dp"), symbol, 24, 0, 0, th, tw);
  TFont dejavu;
  dejavu.Name = QStringLiteral("DejaVu Sans");
  b.Engine.DrawTextAt(p, p, p, 0, QString::fromUtf8("Δπ"), dejavu, 24, 0, 0, th, tw);
  EXPECT_GT(a.Bounds().Width(), 10);
  EXPECT_EQ(a.Image, b.Image);
}
