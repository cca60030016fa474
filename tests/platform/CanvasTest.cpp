// The painter canvas: pixel rules of lines and shapes, pens, brushes, raster
// operations, paths, clipping, saved states, transforms, text and images.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "TestEnv.h"

#include "platform/Canvas.h"
#include "platform/CanvasGrip.h"
#include "platform/CanvasLine.h"
#include "platform/Font.h"
#include "platform/CanvasMark.h"
#include "platform/CanvasText.h"
#include "platform/RecordingCanvas.h"
#include "platform/TextGlyphs.h"
#include "platform/TextPaintCapture.h"

namespace {

/// A white image with a canvas on it.
struct Surface {
  QImage Image;
  std::unique_ptr<TPainterCanvas> Canvas;
  explicit Surface(int W = 64, int H = 48) : Image(W, H, QImage::Format_RGB32)
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
  }
  TColor At(int X, int Y) const { return FromQRgb(Image.pixel(X, Y)); }
  bool Set(int X, int Y) const { return At(X, Y) != clWhite; }
  int CountSet() const
  {
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        n += Set(x, y) ? 1 : 0;
    return n;
  }
};

TCanvasPen Pen(TColor Color, int Width = 1, TPenStyle Style = psSolid, bool Geometric = false)
{
  return TCanvasPen{Color, Width, Style, Geometric};
}

}  // namespace

TEST(Canvas, LineToLeavesOutTheEndPixelAndMovesThePen)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlack));
  s.Canvas->MoveTo(2, 5);
  s.Canvas->LineTo(10, 5);
  EXPECT_EQ(s.Canvas->GetPenPos(), (TPoint{10, 5}));
  for (int x = 2; x <= 9; ++x)
    EXPECT_EQ(s.At(x, 5), clBlack) << x;
  EXPECT_FALSE(s.Set(10, 5));
  EXPECT_FALSE(s.Set(1, 5));
  // A chain of LineTo calls draws every corner pixel once.
  s.Canvas->LineTo(10, 12);
  EXPECT_TRUE(s.Set(10, 5));
  EXPECT_TRUE(s.Set(10, 11));
  EXPECT_FALSE(s.Set(10, 12));
}

TEST(Canvas, RectangleAndEllipseStayInsideTheirBox)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlack));
  s.Canvas->SetBrush(TCanvasBrush{clRed, bsSolid, {}});
  s.Canvas->Rectangle(20, 10, 4, 2);  // corners in any order
  EXPECT_EQ(s.At(4, 2), clBlack);
  EXPECT_EQ(s.At(19, 9), clBlack);
  EXPECT_FALSE(s.Set(20, 5));
  EXPECT_FALSE(s.Set(10, 10));
  EXPECT_EQ(s.At(10, 5), clRed);

  s.Canvas->Ellipse(30, 20, 50, 40);
  EXPECT_EQ(s.At(40, 30), clRed);
  EXPECT_EQ(s.At(30, 30), clBlack);  // left end of the ellipse on the box edge
  EXPECT_FALSE(s.Set(30, 20));       // corners stay clear
  EXPECT_FALSE(s.Set(50, 30));
}

TEST(Canvas, RectangleOutlinedInItsFillColourCoversExactlyItsBox)
{
  // Grips are drawn so: a one-pixel outline in the fill's colour. The box
  // covers [X1, X2) x [Y1, Y2), cut by the clip and the surface.
  struct Case {
    const char* Name;
    TRect Box;
    TRect Clip;  // empty: no clip
  };
  const Case cases[] = {
      {"smallest with an inside", {10, 10, 12, 12}, {}},
      {"a grip", {20, 5, 29, 14}, {}},
      {"six wide, a grip of half size three", {30, 20, 36, 26}, {}},
      {"four wide", {40, 30, 44, 33}, {}},
      {"five wide, clipped from seven", {2, 30, 9, 37}, {4, 0, 64, 48}},
      {"seven wide", {12, 36, 19, 40}, {}},
      {"eight wide", {48, 36, 56, 44}, {}},
      {"wide and flat", {3, 30, 60, 33}, {}},
      {"over the right and bottom edges", {58, 40, 70, 60}, {}},
      {"clipped", {10, 10, 40, 30}, {15, 12, 22, 50}},
      {"clip cutting off the first corner", {10, 10, 20, 20}, {12, 12, 30, 30}},
      {"clip cutting off the left edge", {10, 10, 20, 20}, {12, 0, 30, 48}},
      {"clip cutting off the top edge", {10, 10, 20, 20}, {0, 12, 30, 48}},
      {"over the top edge", {10, -3, 19, 6}, {}},
  };
  // Each box is drawn on a fresh canvas, after a box in the same pen and
  // brush before the clip was set, and after one since (boxes alike one
  // after another are filled as the one before).
  for (const Case& c : cases) {
    for (int before = 0; before < 3; ++before) {
      SCOPED_TRACE(testing::Message() << c.Name << ", boxes before: " << before);
      Surface s;
      s.Canvas->SetPen(Pen(clBlue));
      s.Canvas->SetBrush(TCanvasBrush{clBlue, bsSolid, {}});
      const bool clipped = c.Clip.Right > c.Clip.Left;
      const TRegion clip = TRegion::Rect(c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
      if (before >= 1)
        s.Canvas->Rectangle(40, 2, 49, 11);
      if (clipped)
        s.Canvas->SelectClipRegion(&clip);
      if (before == 2)
        s.Canvas->Rectangle(20, 30, 29, 39);
      s.Image.fill(Qt::white);
      s.Canvas->Rectangle(c.Box.Left, c.Box.Top, c.Box.Right, c.Box.Bottom);
      for (int y = 0; y < s.Image.height(); ++y)
        for (int x = 0; x < s.Image.width(); ++x) {
          bool in = x >= c.Box.Left && x < c.Box.Right && y >= c.Box.Top && y < c.Box.Bottom;
          if (clipped)
            in = in && x >= c.Clip.Left && x < c.Clip.Right && y >= c.Clip.Top && y < c.Clip.Bottom;
          ASSERT_EQ(s.At(x, y), in ? clBlue : clWhite) << x << "," << y;
        }
    }
  }
}

TEST(Canvas, PolygonFillsUnderTheFillModeAndOutlinesItsEdges)
{
  // A pentagram: its centre is inside under winding, outside under alternate.
  const TPoint star[] = {{30, 2}, {42, 40}, {10, 16}, {50, 16}, {18, 40}};
  for (TRegionFill mode : {rfAlternate, rfWinding}) {
    SCOPED_TRACE(int(mode));
    Surface s;
    s.Canvas->SetPen(Pen(clBlack));
    s.Canvas->SetBrush(TCanvasBrush{clBlue, bsSolid, {}});
    s.Canvas->SetPolyFillMode(mode);
    s.Canvas->Polygon(star, 5);
    EXPECT_EQ(s.At(30, 2), clBlack);
    EXPECT_EQ(s.At(30, 10), clBlue);  // a point of the star
    EXPECT_EQ(s.At(30, 24), mode == rfWinding ? clBlue : clWhite);
  }
}

TEST(Canvas, GeometricPenHasSquareCapsSimplePenDoesNot)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlack, 2, psSolid, true));
  s.Canvas->MoveTo(10, 10);
  s.Canvas->LineTo(30, 10);
  EXPECT_TRUE(s.Set(9, 10));   // one pixel beyond the start
  EXPECT_FALSE(s.Set(8, 10));
  EXPECT_TRUE(s.Set(29, 10));

  s.Canvas->SetPen(Pen(clBlack, 1));
  s.Canvas->MoveTo(10, 20);
  s.Canvas->LineTo(30, 20);
  EXPECT_FALSE(s.Set(9, 20));
  EXPECT_TRUE(s.Set(10, 20));
}

TEST(Canvas, DashedPensLeaveGapsAndClearPensDrawNothing)
{
  struct Case {
    const char* name;
    TCanvasPen pen;
    bool anyGap;
    bool anyInk;
  } cases[] = {
      {"solid", Pen(clBlack), false, true},
      {"dash", Pen(clBlack, 1, psDash), true, true},
      {"dot", Pen(clBlack, 1, psDot), true, true},
      {"dash-dot", Pen(clBlack, 1, psDashDot), true, true},
      {"geometric dash", Pen(clBlack, 3, psDash, true), true, true},
      {"clear", Pen(clBlack, 1, psClear), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(80, 10);
    s.Canvas->SetPen(c.pen);
    s.Canvas->MoveTo(0, 5);
    s.Canvas->LineTo(70, 5);
    int ink = 0;
    for (int x = 0; x < 60; ++x)
      ink += s.Set(x, 5) ? 1 : 0;
    EXPECT_EQ(ink < 60, c.anyGap);
    EXPECT_EQ(ink > 0, c.anyInk);
  }
}

TEST(Canvas, RasterOperationsCombinePenAndSurfaceBitwise)
{
  // Pen colour S over surface colour D, checked per raster operation.
  const uint32_t S = 0x00F0CC33, D = 0x00AA55F0;
  struct Case {
    TRop2 rop;
    uint32_t expected;
  } cases[] = {
      {R2_BLACK, 0},
      {R2_NOTMERGEPEN, ~(S | D)},
      {R2_MASKNOTPEN, ~S & D},
      {R2_NOTCOPYPEN, ~S},
      {R2_MASKPENNOT, S & ~D},
      {R2_NOT, ~D},
      {R2_XORPEN, S ^ D},
      {R2_NOTMASKPEN, ~(S & D)},
      {R2_MASKPEN, S & D},
      {R2_NOTXORPEN, ~(S ^ D)},
      {R2_NOP, D},
      {R2_MERGENOTPEN, ~S | D},
      {R2_COPYPEN, S},
      {R2_MERGEPENNOT, S | ~D},
      {R2_MERGEPEN, S | D},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.rop));
    Surface s(8, 8);
    s.Image.fill(QColor(GetRValue(TColor(D)), GetGValue(TColor(D)), GetBValue(TColor(D))));
    s.Canvas->SetRop2(c.rop);
    s.Canvas->SetPen(Pen(TColor(S)));
    s.Canvas->MoveTo(1, 3);
    s.Canvas->LineTo(6, 3);
    EXPECT_EQ(s.At(3, 3), TColor(c.expected & 0xFFFFFF));
    EXPECT_EQ(s.At(3, 5), TColor(D));
  }
}

TEST(Canvas, XorDrawnTwiceLeavesTheImageAsItWas)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlack));
  s.Canvas->SetBrush(TCanvasBrush{clYellow, bsSolid, {}});
  s.Canvas->Rectangle(5, 5, 40, 30);
  const QImage before = s.Image.copy();

  auto trace = [&] {
    s.Canvas->SetRop2(R2_XORPEN);
    s.Canvas->SetPen(Pen(clLime, 1, psDash));
    s.Canvas->SetBrush(TCanvasBrush{clLime, bsClear, {}});
    const TPoint poly[] = {{2, 2}, {60, 8}, {30, 44}, {2, 2}};
    s.Canvas->Polyline(poly, 4);
    s.Canvas->Rectangle(10, 10, 50, 40);
    s.Canvas->Ellipse(0, 0, 30, 30);
  };
  trace();
  EXPECT_EQ(s.At(2, 2), clFuchsia);  // green XOR white
  EXPECT_NE(s.Image, before);
  trace();
  EXPECT_EQ(s.Image, before);
}

TEST(Canvas, OffARasterImageRasterOperationsDrawAsCopy)
{
  QPicture picture;
  TPainterCanvas canvas(static_cast<QPaintDevice*>(&picture));
  EXPECT_FALSE(canvas.SupportsRasterOps());
  canvas.SetRop2(R2_XORPEN);
  EXPECT_EQ(canvas.GetRop2(), R2_COPYPEN);
  canvas.SetRop2(R2_NOP);
  EXPECT_EQ(canvas.GetRop2(), R2_NOP);

  QImage image(4, 4, QImage::Format_RGB32);
  TPainterCanvas onImage(static_cast<QPaintDevice*>(&image));
  EXPECT_TRUE(onImage.SupportsRasterOps());
}

TEST(Canvas, RectangleOnAPictureKeepsItsOutlineInsideTheBox)
{
  // A picture is played back at any scale: the outline runs on the box's
  // last unit inside it, so four times larger the box ends a few pixels
  // before its right edge.
  QPicture picture;
  {
    TPainterCanvas canvas(static_cast<QPaintDevice*>(&picture));
    canvas.SetPen(Pen(clBlue));
    canvas.SetBrush(TCanvasBrush{clBlue, bsSolid, {}});
    canvas.Rectangle(10, 10, 20, 20);
  }
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.scale(4, 4);
    p.drawPicture(0, 0, picture);
  }
  EXPECT_NE(image.pixel(60, 60), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(78, 60), QColor(Qt::white).rgb());
}

TEST(Canvas, BrushesFillSolidHatchedOrPatterned)
{
  Surface s(40, 40);
  s.Canvas->SetBrush(TCanvasBrush{clRed, bsHorizontal, {}});
  s.Canvas->FillRect(TRect{0, 0, 16, 16});
  int red = 0, white = 0;
  for (int y = 0; y < 16; ++y) {
    red += s.At(4, y) == clRed;
    white += s.At(4, y) == clWhite;
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(white, red);  // lines with gaps between them
  for (int x = 0; x < 16; ++x)  // horizontal lines run the whole width
    EXPECT_EQ(s.At(x, 0) == clRed, s.At(0, 0) == clRed);

  s.Canvas->SetBrushStyle(bsClear);
  s.Canvas->FillRect(TRect{20, 0, 30, 10});
  EXPECT_FALSE(s.Set(25, 5));

  QImage pattern(2, 2, QImage::Format_RGB32);
  pattern.fill(Qt::white);
  pattern.setPixel(0, 0, qRgb(255, 0, 0));
  s.Canvas->SetBrush(TCanvasBrush{clBlack, bsSolid, pattern});
  s.Canvas->FillRect(TRect{20, 20, 30, 30});
  EXPECT_EQ(s.At(20, 20), clRed);  // the pattern is aligned with the device origin
  EXPECT_FALSE(s.Set(21, 20));
  EXPECT_EQ(s.At(22, 22), clRed);
  EXPECT_FALSE(s.Set(30, 30));
}

TEST(Canvas, FillRectCopiesWhateverThePenMixIs)
{
  Surface s(10, 10);
  s.Canvas->SetRop2(R2_XORPEN);
  s.Canvas->SetBrush(TCanvasBrush{clBlue, bsSolid, {}});
  s.Canvas->FillRect(TRect{0, 0, 5, 5});
  s.Canvas->FillRect(TRect{0, 0, 5, 5});
  EXPECT_EQ(s.At(2, 2), clBlue);
  EXPECT_FALSE(s.Set(5, 5));
}

TEST(Canvas, PathCollectsShapesInsteadOfDrawingThem)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlack));
  s.Canvas->SetBrush(TCanvasBrush{clGreen, bsSolid, {}});
  s.Canvas->BeginPath();
  EXPECT_TRUE(s.Canvas->PathOpen());
  const TPoint tri[] = {{10, 10}, {40, 10}, {10, 40}};
  s.Canvas->Polygon(tri, 3);
  s.Canvas->EndPath();
  EXPECT_EQ(s.CountSet(), 0);

  s.Canvas->StrokeAndFillPath();
  EXPECT_EQ(s.At(15, 15), clGreen);
  EXPECT_EQ(s.At(20, 10), clBlack);
  EXPECT_TRUE(s.Canvas->GetPath().isEmpty());  // used up

  // Path to region: the area inside the outline.
  s.Canvas->BeginPath();
  s.Canvas->MoveTo(50, 5);
  s.Canvas->LineTo(60, 5);
  s.Canvas->LineTo(60, 15);
  s.Canvas->LineTo(50, 15);
  s.Canvas->CloseFigure();
  s.Canvas->EndPath();
  const TRegion r = s.Canvas->PathToRegion();
  EXPECT_EQ(r.Bounds(), (TRect{50, 5, 60, 15}));
  EXPECT_TRUE(r.Contains(55, 10));
  EXPECT_FALSE(r.Contains(60, 10));
}

TEST(Canvas, ClipToPathAndToRegionLimitDrawing)
{
  Surface s;
  s.Canvas->SetBrush(TCanvasBrush{clRed, bsSolid, {}});
  s.Canvas->SetPen(Pen(clRed));
  s.Canvas->BeginPath();
  s.Canvas->Rectangle(10, 10, 20, 20);
  s.Canvas->EndPath();
  s.Canvas->SelectClipPath(rcAnd);
  EXPECT_TRUE(s.Canvas->HasClip());
  EXPECT_EQ(s.Canvas->GetClipBox(), (TRect{10, 10, 20, 20}));
  s.Canvas->Rectangle(0, 0, 64, 48);
  EXPECT_EQ(s.At(15, 15), clRed);
  EXPECT_FALSE(s.Set(5, 5));
  EXPECT_FALSE(s.Set(20, 15));

  // Intersecting further narrows it; no clip region frees the whole surface.
  s.Canvas->ExtSelectClipRegion(TRegion::Rect(15, 0, 64, 48), rcAnd);
  EXPECT_EQ(s.Canvas->GetClipBox(), (TRect{15, 10, 20, 20}));
  s.Canvas->SelectClipRegion(nullptr);
  EXPECT_FALSE(s.Canvas->HasClip());
  EXPECT_EQ(s.Canvas->GetClipBox(), (TRect{0, 0, 64, 48}));
  s.Canvas->FillRect(TRect{0, 0, 3, 3});
  EXPECT_EQ(s.At(1, 1), clRed);
}

TEST(Canvas, RestoreDCPutsBackTheSavedState)
{
  Surface s;
  s.Canvas->SetPen(Pen(clBlue, 3, psDash, true));
  s.Canvas->SetRop2(R2_XORPEN);
  const TRegion clip = TRegion::Rect(0, 0, 10, 10);
  s.Canvas->SelectClipRegion(&clip);
  EXPECT_EQ(s.Canvas->SaveDC(), 1);
  s.Canvas->SetPen(Pen(clRed));
  s.Canvas->SetRop2(R2_COPYPEN);
  s.Canvas->SelectClipRegion(nullptr);
  s.Canvas->SetWorldTransform(TCanvasTransform{-1, 0, 0, 1, 40, 0});
  EXPECT_TRUE(s.Canvas->RestoreDC());
  EXPECT_EQ(s.Canvas->GetPen(), Pen(clBlue, 3, psDash, true));
  EXPECT_EQ(s.Canvas->GetRop2(), R2_XORPEN);
  EXPECT_TRUE(s.Canvas->HasClip());
  EXPECT_EQ(s.Canvas->GetWorldTransform(), TCanvasTransform{});
  EXPECT_FALSE(s.Canvas->RestoreDC());  // nothing saved any more
}

TEST(Canvas, WorldTransformMirrorsOutputAndPathsAndClipStayInPixels)
{
  Surface s;
  s.Canvas->SetBrush(TCanvasBrush{clBlack, bsSolid, {}});
  s.Canvas->SetPen(Pen(clBlack, 1, psClear));
  s.Canvas->SetWorldTransform(TCanvasTransform{-1, 0, 0, 1, 40, 0});  // x -> 40 - x
  s.Canvas->Rectangle(2, 2, 6, 6);
  EXPECT_TRUE(s.Set(36, 3));
  EXPECT_FALSE(s.Set(3, 3));

  // A path records device pixels: the transform in force when drawing counts.
  s.Canvas->BeginPath();
  s.Canvas->Rectangle(10, 10, 14, 14);
  s.Canvas->EndPath();
  s.Canvas->ResetWorldTransform();
  const TRegion r = s.Canvas->PathToRegion();
  EXPECT_EQ(r.Bounds(), (TRect{26, 10, 30, 14}));
}

TEST(Canvas, TextOutDrawsInTheFontColourAndPathTextMakesGlyphShapes)
{
  Surface s(120, 60);
  TFont f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.Height = 20;
  f.Color = clBlue;
  s.Canvas->SetFont(f);
  const TSize ext = s.Canvas->TextExtent(QStringLiteral("HH"));
  EXPECT_GT(ext.cx, 10);
  EXPECT_NEAR(ext.cy, 20, 1);  // a positive height is the cell height
  const TTextMetric m = s.Canvas->GetTextMetrics();
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_GE(m.InternalLeading, 0);

  s.Canvas->SetRop2(R2_XORPEN);  // text is not mixed by the pen's raster operation
  s.Canvas->TextOut(10, 10, QStringLiteral("HH"));
  int blue = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      if (s.Set(x, y)) {
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 10);
        EXPECT_LT(x, 10 + ext.cx + 1);
        EXPECT_LT(y, 10 + ext.cy + 1);
      }
      blue += s.At(x, y) == clBlue;
    }
  EXPECT_GT(blue, 10);

  // Character extra widens the text by that much per character.
  s.Canvas->SetTextCharacterExtra(5);
  EXPECT_EQ(s.Canvas->TextExtent(QStringLiteral("HH")).cx, ext.cx + 10);
  s.Canvas->SetTextCharacterExtra(0);

  s.Canvas->BeginPath();
  s.Canvas->TextOut(10, 30, QStringLiteral("H"));
  s.Canvas->EndPath();
  const TRegion glyph = s.Canvas->PathToRegion();
  EXPECT_FALSE(glyph.IsEmpty());
  EXPECT_GE(glyph.Bounds().Top, 30);
}

namespace {

/// Paths with the same elements, bit for bit, and the same fill rule.
bool SamePath(const QPainterPath& A, const QPainterPath& B)
{
  if (A.elementCount() != B.elementCount() || A.fillRule() != B.fillRule())
    return false;
  for (int i = 0; i < A.elementCount(); ++i) {
    const QPainterPath::Element a = A.elementAt(i), b = B.elementAt(i);
    if (a.type != b.type || std::memcmp(&a.x, &b.x, sizeof a.x) != 0 || std::memcmp(&a.y, &b.y, sizeof a.y) != 0)
      return false;
  }
  return true;
}

/// Text drawn at (20, 30) into a path on Canvas: the path, filled winding.
QPainterPath TextPathAt(TCanvas& Canvas, const QString& Text)
{
  Canvas.BeginPath();
  Canvas.TextOut(20, 30, Text);
  Canvas.EndPath();
  QPainterPath path = Canvas.GetPath();
  path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace

TEST(Canvas, ATextSetAsideFromAPathStandsForThePathItWouldHaveMade)
{
  enum Draw { Text, Text2, Line };
  struct Case {
    const char* Name;
    std::vector<Draw> Steps;
    int Escapement;
    bool Transformed, OtherCanvas, SetAside, Lost;
  };
  const Case cases[] = {
      {"one text", {Text}, 0, false, false, true, false},
      {"turned, under a transform", {Text}, 300, true, false, true, false},
      {"two texts: both in the path", {Text, Text2}, 0, false, false, false, false},
      {"a line after the text", {Text, Line}, 0, false, false, false, true},
      {"a line before the text", {Line, Text}, 0, false, false, false, false},
      {"a capture on another canvas", {Text}, 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The path each canvas holds without a capture, then with one.
    QPainterPath plain, held;
    std::optional<TTextGlyphs> glyphs;
    bool lost = false;
    for (const bool capturing : {false, true}) {
      Surface s(160, 90), other;
      TFont f;
      f.Name = QStringLiteral("DejaVu Sans");
      f.Height = 17;
      f.Escapement = c.Escapement;
      s.Canvas->SetFont(f);
      if (c.Transformed)
        s.Canvas->SetWorldTransform(TCanvasTransform{1.25, 0.5, -0.5, 1.25, 7.5, -3});
      std::optional<TTextPathCapture> capture;
      if (capturing)
        capture.emplace(c.OtherCanvas ? other.Canvas.get() : s.Canvas.get());
      s.Canvas->BeginPath();
      for (const Draw d : c.Steps) {
        if (d == Line) {
          s.Canvas->MoveTo(3, 4);
          s.Canvas->LineTo(50, 60);
        } else {
          s.Canvas->TextOut(d == Text ? 20 : 40, 30, d == Text ? QStringLiteral("Boru 7") : QStringLiteral("Hat"));
        }
      }
      s.Canvas->EndPath();
      (capturing ? held : plain) = s.Canvas->GetPath();
      if (capturing) {
        glyphs = capture->Take();
        lost = capture->Lost();
      }
    }
    EXPECT_EQ(glyphs.has_value(), c.SetAside);
    EXPECT_EQ(lost, c.Lost);
    if (glyphs) {
      EXPECT_EQ(held.elementCount(), 0);
      EXPECT_TRUE(SamePath(glyphs->Path(Qt::WindingFill), [&] {
        QPainterPath p = plain;
        p.setFillRule(Qt::WindingFill);
        return p;
      }()));
    } else if (!lost) {
      EXPECT_TRUE(SamePath(held, plain));
    }
  }
}

TEST(Canvas, ATextNotedAsPaintedStandsForThePathItsDrawingIntoAPathMakes)
{
  // The glyphs a paint capture notes make the path the same text drawn alone
  // into an empty path makes, and the pixels painted are those painted
  // without a capture. Only one text painted by the canvas given (of the
  // plain painter canvas class) is noted.
  struct Case {
    const char* Name;
    int Escapement, Extra, Texts;
    bool Transformed, OtherCanvas, Derived, Noted;
  };
  const Case cases[] = {
      {"one text", 0, 0, 1, false, false, false, true},
      {"turned and spaced, under a transform", 300, 3, 1, true, false, false, true},
      {"turned back, narrow spacing", -1350, -1, 1, false, false, false, true},
      {"two texts", 0, 0, 2, false, false, false, false},
      {"no text", 0, 0, 0, false, false, false, false},
      {"a capture on another canvas", 0, 0, 1, false, true, false, false},
      {"a derived canvas", 0, 0, 1, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto setUp = [&c](TCanvas& Canvas) {
      TFont f;
      f.Name = QStringLiteral("DejaVu Sans");
      f.Height = 17;
      f.Escapement = c.Escapement;
      f.Color = clNavy;
      Canvas.SetFont(f);
      Canvas.SetTextCharacterExtra(c.Extra);
      Canvas.SetBkMode(true);
      if (c.Transformed)
        Canvas.SetWorldTransform(TCanvasTransform{1.25, 0.5, -0.5, 1.25, 7.5, -3});
    };
    auto paint = [&c](TCanvas& Canvas) {
      for (int i = 0; i < c.Texts; ++i)
        Canvas.TextOut(20 + 40 * i, 30, i == 0 ? QStringLiteral("Boru 7") : QStringLiteral("Hat"));
    };
    Surface plain(160, 90), noted(160, 90), other;
    TRecordingCanvas recording(160, 90);
    setUp(*plain.Canvas);
    paint(*plain.Canvas);
    TCanvas& canvas = c.Derived ? static_cast<TCanvas&>(recording) : *noted.Canvas;
    setUp(canvas);
    std::optional<TTextGlyphs> glyphs;
    {
      TTextPaintCapture capture(c.OtherCanvas ? other.Canvas.get() : &canvas);
      paint(canvas);
      glyphs = capture.Take();
    }
    EXPECT_EQ(glyphs.has_value(), c.Noted);
    if (!c.Derived) {
      EXPECT_TRUE(noted.Image == plain.Image);
    }
    if (!glyphs)
      continue;
    // The same text drawn into a path on a fresh canvas.
    Surface s(160, 90);
    setUp(*s.Canvas);
    const QPainterPath path = TextPathAt(*s.Canvas, QStringLiteral("Boru 7"));
    ASSERT_GT(path.elementCount(), 0);
    EXPECT_TRUE(SamePath(glyphs->Path(Qt::WindingFill), path));
  }
}

TEST(Canvas, TextGlyphsLaidOutFirstMakeThePathTheCanvasMakes)
{
  // Glyphs set aside hold the font and spacing, not the canvas's QFont: laid
  // out by them first, they make the path the canvas makes from its own. The
  // canvas draws in a face name standing for the same face (a key of its own
  // among the laid-out texts), so that neither finds the other's outline.
  struct Case {
    const char* Name;
    int32_t Height, Width, Extra, Escapement;
    TFontStyles Style;
  };
  const Case cases[] = {
      {"a cell height", 17, 0, 0, 0, 0},
      {"a character height, spaced", -15, 0, 4, 0, 0},
      {"narrowed, spaced tighter, bold", 19, 5, -1, 0, fsBold},
      {"widened, italic, turned", -13, 11, 2, 450, fsItalic},
      {"underlined", 16, 0, 0, 0, fsUnderline},
  };
  const QString text = QStringLiteral("Kolon Vana 3/4 - glyphs laid out first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto setUp = [&c](TCanvas& Canvas, const char* Face) {
      TFont f;
      f.Name = QString::fromLatin1(Face);
      f.Height = c.Height;
      f.Width = c.Width;
      f.Escapement = c.Escapement;
      f.Style = c.Style;
      Canvas.SetFont(f);
      Canvas.SetTextCharacterExtra(c.Extra);
      Canvas.SetBkMode(true);
    };
    ASSERT_EQ(ResolveFontFace(QStringLiteral("Tahoma")), ResolveFontFace(QStringLiteral("Verdana")));
    Surface painted(160, 90);
    setUp(*painted.Canvas, "Tahoma");
    std::optional<TTextGlyphs> glyphs;
    {
      TTextPaintCapture capture(painted.Canvas.get());
      painted.Canvas->TextOut(20, 30, text);
      glyphs = capture.Take();
    }
    ASSERT_TRUE(glyphs.has_value());
    const QPainterPath first = glyphs->Path(Qt::WindingFill);
    Surface s(160, 90);
    setUp(*s.Canvas, "Verdana");
    const QPainterPath path = TextPathAt(*s.Canvas, text);
    ASSERT_GT(path.elementCount(), 0);
    EXPECT_TRUE(SamePath(first, path));
  }
}

TEST(Canvas, EscapementTurnsTextCounterClockwise)
{
  Surface s(80, 80);
  TFont f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.Height = 16;
  f.Escapement = 900;
  s.Canvas->SetFont(f);
  s.Canvas->TextOut(40, 70, QStringLiteral("HHHH"));
  // Turned by 90 degrees the text runs upwards from its anchor, and the
  // glyphs' tops face left: everything lies above and right of the anchor.
  int above = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (s.Set(x, y)) {
        EXPECT_LE(y, 70);
        EXPECT_GE(x, 40);
        EXPECT_LE(x, 40 + 17);
        above += y < 50;
      }
  EXPECT_GT(above, 0);
}

TEST(Canvas, DrawTextWrapsWordsAndMeasuresWithCalcRect)
{
  Surface s(200, 120);
  TFont f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.Height = 14;
  s.Canvas->SetFont(f);
  const QString text = QStringLiteral("alpha beta gamma delta epsilon");
  TRect one{0, 0, 1000, 0};
  const int32_t h1 = s.Canvas->DrawText(text, one, DT_CALCRECT | DT_WORDBREAK);
  TRect narrow{0, 0, 60, 0};
  const int32_t h2 = s.Canvas->DrawText(text, narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h2, 2 * h1);
  EXPECT_EQ(narrow.Bottom, h2);
  EXPECT_EQ(s.CountSet(), 0);  // measuring draws nothing

  TRect box{10, 10, 70, 110};
  s.Canvas->DrawText(text, box, DT_WORDBREAK);
  EXPECT_GT(s.CountSet(), 0);
}

TEST(Canvas, ImagesStretchMirrorKeyOutAndInvert)
{
  QImage img(2, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 0, 255));
  Surface s(40, 20);
  s.Canvas->StretchDraw(TRect{0, 0, 10, 5}, img, false);
  EXPECT_EQ(s.At(2, 2), clRed);
  EXPECT_EQ(s.At(7, 2), clBlue);
  s.Canvas->StretchDraw(TRect{20, 0, 10, 5}, img, false);  // reversed sides mirror
  EXPECT_EQ(s.At(12, 2), clBlue);
  EXPECT_EQ(s.At(17, 2), clRed);
  // Transparent: the bottom-left pixel's colour is left out.
  s.Canvas->StretchDraw(TRect{20, 10, 30, 15}, img, true);
  EXPECT_FALSE(s.Set(22, 12));
  EXPECT_EQ(s.At(27, 12), clBlue);

  const QImage before = s.Image.copy();
  QImage mark(5, 5, QImage::Format_RGB32);
  mark.fill(qRgb(0, 255, 0));
  mark.setPixel(0, 0, qRgb(0, 0, 0));
  s.Canvas->BitBlt(30, 2, mark, rop3SrcInvert);
  EXPECT_EQ(s.At(31, 3), clFuchsia);
  EXPECT_FALSE(s.Set(30, 2));  // black leaves the surface alone
  s.Canvas->BitBlt(30, 2, mark, rop3SrcInvert);
  EXPECT_EQ(s.Image, before);
}

TEST(RecordingCanvas, LogsEveryCallAndStillPaints)
{
  TRecordingCanvas c(20, 20);
  c.SetPen(TCanvasPen{clRed, 2, psDash, true});
  c.MoveTo(1, 2);
  c.LineTo(15, 2);
  c.SetRop2(R2_XORPEN);
  ASSERT_EQ(c.Calls().size(), 4u);
  EXPECT_EQ(c.Calls()[0], QStringLiteral("SetPen 2 1 $0000FF geometric"));
  EXPECT_EQ(c.Calls()[1], QStringLiteral("MoveTo 1 2"));
  EXPECT_EQ(c.Last(QStringLiteral("LineTo")), QStringLiteral("LineTo 15 2"));
  EXPECT_EQ(c.Count(QStringLiteral("SetRop2")), 1);
  EXPECT_EQ(c.Count(QStringLiteral("Set")), 0);  // whole names only
  EXPECT_EQ(FromQRgb(c.Image().pixel(3, 2)), clRed);
}

TEST(RecordingCanvas, RestoringAndResettingAreLoggedAsOneCallEach)
{
  TRecordingCanvas c(20, 20);
  c.SaveDC();
  c.SetWorldTransform(TCanvasTransform{2, 0, 0, 2, 0, 0});
  c.ResetWorldTransform();
  c.RestoreDC();
  EXPECT_EQ(c.Calls().size(), 4u);
  EXPECT_EQ(c.Count(QStringLiteral("SetPen")), 0);
}

TEST(Canvas, LineToLeavesOutTheEndPixelInEveryDirection)
{
  struct Case {
    TPoint a, b;
  } cases[] = {
      {{5, 20}, {30, 20}}, {{30, 20}, {5, 20}}, {{20, 5}, {20, 40}}, {{20, 40}, {20, 5}},
      {{5, 5}, {30, 18}},  {{30, 18}, {5, 5}},  {{28, 3}, {9, 41}},  {{9, 41}, {28, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.X << "," << c.a.Y << " -> " << c.b.X << "," << c.b.Y);
    Surface s;
    s.Canvas->SetPen(Pen(clBlack));
    s.Canvas->MoveTo(c.a.X, c.a.Y);
    s.Canvas->LineTo(c.b.X, c.b.Y);
    EXPECT_TRUE(s.Set(c.a.X, c.a.Y));
    EXPECT_FALSE(s.Set(c.b.X, c.b.Y));
    // One pixel per step of the longer axis.
    EXPECT_EQ(s.CountSet(), std::max(std::abs(c.b.X - c.a.X), std::abs(c.b.Y - c.a.Y)));
  }
}

TEST(Canvas, OnePixelLinesFarOutsideTheSurfaceCostNothingAndClipRight)
{
  Surface s(40, 20);
  s.Canvas->SetPen(Pen(clBlack, 1, psDash));
  s.Canvas->MoveTo(-2000000000, 7);
  s.Canvas->LineTo(2000000000, 7);  // four billion steps, nearly all off the surface
  int ink = 0;
  for (int x = 0; x < 40; ++x)
    ink += s.Set(x, 7);
  EXPECT_GT(ink, 0);
  EXPECT_LT(ink, 40);  // still dashed
  s.Canvas->SetPen(Pen(clBlack));
  s.Canvas->MoveTo(-5000000, -5000000);
  s.Canvas->LineTo(5000000, 5000000);
  EXPECT_TRUE(s.Set(10, 10));
  EXPECT_TRUE(s.Set(0, 0));
  // Corner to corner of the whole coordinate range: 2^32 steps of 2^32 pixels.
  Surface whole(40, 20);
  whole.Canvas->MoveTo(INT32_MIN, INT32_MIN);
  whole.Canvas->LineTo(INT32_MAX, INT32_MAX);
  for (int k = 0; k < 20; ++k)
    EXPECT_TRUE(whole.Set(k, k)) << k;
  EXPECT_EQ(whole.CountSet(), 20);
}

// Values at the ends of the 32-bit range, and transforms that are not
// finite, as damaged records hand them on: shapes are drawn as far as they
// reach the surface, nothing overflows, and an unmapped canvas draws nothing.
TEST(Canvas, ExtremeCoordinatesAndTransformsThatAreNotFinite)
{
  Surface s(40, 20);
  s.Canvas->SetBrush(TCanvasBrush{clBlack, bsSolid, {}});
  s.Canvas->Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);  // the surface lies inside
  EXPECT_EQ(s.CountSet(), 40 * 20);
  Surface r(40, 20);
  r.Canvas->SetBrush(TCanvasBrush{clBlack, bsSolid, {}});
  r.Canvas->Rectangle(INT32_MIN, 5, INT32_MAX, 6);
  r.Canvas->FillRect(TRect{INT32_MAX, 10, INT32_MIN, 11});
  EXPECT_TRUE(r.Set(0, 5) && r.Set(39, 5) && r.Set(0, 10) && r.Set(39, 10));
  TFont f;
  f.Height = INT32_MIN;
  f.Escapement = INT32_MIN;
  r.Canvas->SetFont(f);
  r.Canvas->SetTextCharacterExtra(INT32_MIN);
  r.Canvas->TextOut(INT32_MAX, INT32_MIN, QStringLiteral("Ab"));
  TRect box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  r.Canvas->DrawText(QStringLiteral("Ab"), box, DT_CALCRECT);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const TCanvasTransform& t : {TCanvasTransform{nan, 0, 0, 1, 0, 0}, TCanvasTransform{1, 0, 0, 1, inf, 0}}) {
    Surface u(40, 20);
    u.Canvas->SetBrush(TCanvasBrush{clBlack, bsSolid, {}});
    u.Canvas->SetWorldTransform(t);
    u.Canvas->MoveTo(0, 0);
    u.Canvas->LineTo(30, 15);
    u.Canvas->Rectangle(0, 0, 30, 15);
    u.Canvas->TextOut(2, 2, QStringLiteral("Ab"));
    u.Canvas->StretchDraw(TRect{0, 0, 30, 15}, QImage(4, 4, QImage::Format_RGB32), false);
    EXPECT_EQ(u.CountSet(), 0);
    u.Canvas->ResetWorldTransform();  // a finite transform draws again
    u.Canvas->Rectangle(0, 0, 30, 15);
    EXPECT_GT(u.CountSet(), 0);
  }
}

// An ellipse far larger than the surface is drawn only where it can show:
// beside the surface nothing, holding the whole surface only its brush,
// crossing the surface its outline as always.
TEST(Canvas, HugeEllipsesDrawOnlyWhatTheSurfaceShows)
{
  constexpr int32_t R = 1 << 28, r = 1 << 12, all = 64 * 48;
  struct Case {
    const char* What;
    int32_t X1, Y1, X2, Y2;
    TBrushStyle Brush;
    int Least, Most;  // pixels set
  };
  const Case cases[] = {
      {"holding the surface, clear", 30 - R, 20 - R, 30 + R, 20 + R, bsClear, 0, 0},
      {"holding the surface, solid", 30 - R, 20 - R, 30 + R, 20 + R, bsSolid, all, all},
      {"beside the surface", R / 2, -R, R, R, bsSolid, 0, 0},
      {"outline crossing the surface", 30, 20 - r, 30 + 2 * r, 20 + r, bsClear, 40, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Surface s;
    s.Canvas->SetBrush(TCanvasBrush{clBlack, c.Brush, {}});
    s.Canvas->Ellipse(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_GE(s.CountSet(), c.Least);
    EXPECT_LE(s.CountSet(), c.Most);
  }
}

TEST(Canvas, DashPatternRunsOnAcrossAChainOfLines)
{
  // 18 pixels on, 6 off: a chain of two 12-pixel lines has its gap at pixels 18-23.
  Surface s(40, 10);
  s.Canvas->SetPen(Pen(clBlack, 1, psDash));
  s.Canvas->MoveTo(0, 5);
  s.Canvas->LineTo(12, 5);
  s.Canvas->LineTo(24, 5);
  s.Canvas->LineTo(36, 5);
  for (int x = 0; x < 36; ++x)
    EXPECT_EQ(s.Set(x, 5), x < 18 || x >= 24) << x;
}

// A styled one-pixel line sets the pixel of a step where its pattern is on,
// the pattern counted from the chain's first step (steps off the surface
// count too) and running on along the chain, whichever way the lines run;
// the same pixels whether they go straight into the image or through the
// painter, under no clip, a rectangle or any region, in any mix.
TEST(Canvas, DashedOnePixelLinesSetTheirPatternsPixelsOnEveryImageAndUnderEveryClip)
{
  // The pixels of row Y marked '1' in Marks.
  auto row = [](int Y, const char* Marks) {
    std::vector<TPoint> pixels;
    for (int x = 0; Marks[x] != 0; ++x)
      if (Marks[x] == '1')
        pixels.push_back(TPoint{x, Y});
    return pixels;
  };
  auto both = [](std::vector<TPoint> A, const std::vector<TPoint>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  struct Case {
    const char* name;
    TPenStyle style;
    std::vector<TPoint> chain;  // MoveTo the first, LineTo each next
    std::vector<TPoint> pixels;
  } cases[] = {
      {"dots", psDot, {{0, 2}, {20, 2}}, row(2, "11100011100011100011")},
      {"dots leftwards", psDot, {{20, 2}, {0, 2}}, row(2, "011000111000111000111")},
      {"dots from far off the surface", psDot, {{-40, 3}, {30, 3}}, row(3, "001110001110001110001110")},
      {"dots upwards from below it", psDot, {{4, 45}, {4, -3}},
       {{4, 3}, {4, 2}, {4, 1}}},  // steps 42 to 44 of 48 (40 % 6 = 4: two off first)
      {"dashes", psDash, {{0, 1}, {24, 1}}, row(1, "111111111111111111000000")},
      {"dash-dots", psDashDot, {{0, 4}, {24, 4}}, row(4, "111111111000000111000000")},
      {"dash-dot-dots", psDashDotDot, {{0, 4}, {24, 4}}, row(4, "111111111000111000111000")},
      {"dots round a corner and back", psDot, {{0, 1}, {10, 1}, {10, 5}, {0, 5}},
       {{0, 1}, {1, 1}, {2, 1}, {6, 1}, {7, 1}, {8, 1}, {10, 3}, {10, 4}, {10, 5}, {6, 5}, {5, 5}, {4, 5}}},
      {"dots slanted", psDot, {{0, 0}, {12, 6}}, {{0, 0}, {1, 1}, {2, 1}, {6, 3}, {7, 4}, {8, 4}}},
      // The middle line misses the surface: the pattern goes on from where
      // the first left it (80 % 6 = 2), not from past the missed line.
      {"dots off the surface, past it and back", psDot, {{-40, 1}, {40, 1}, {40, 4}, {0, 4}},
       both(row(1, "001110001110001110001110"), row(4, "000011100011100011100011"))},
  };
  // A rectangle, a round region, and the rectangle with one far off the
  // surface (two rectangles: the canvas cannot take it as a rectangle).
  TRegion apart = TRegion::Rect(1, 1, 19, 5);
  apart.CombineWith(TRegion::Rect(100, 100, 110, 110), rcOr);
  const TRegion clips[] = {TRegion::Rect(1, 1, 19, 5), TRegion::Ellipse(-4, -2, 16, 8), apart};
  for (const Case& c : cases) {
    for (int clip = -1; clip < 3; ++clip) {
      for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (TRop2 rop : {R2_COPYPEN, R2_NOT}) {
          SCOPED_TRACE(testing::Message() << c.name << " clip " << clip << " format " << int(format) << " rop "
                                          << int(rop));
          QImage image(24, 6, format);
          image.fill(Qt::white);
          {
            TPainterCanvas canvas(&image);
            if (clip >= 0)
              canvas.SelectClipRegion(&clips[clip]);
            canvas.SetPen(Pen(clBlack, 1, c.style));
            canvas.SetRop2(rop);
            canvas.MoveTo(c.chain[0].X, c.chain[0].Y);
            for (size_t i = 1; i < c.chain.size(); ++i)
              canvas.LineTo(c.chain[i].X, c.chain[i].Y);
          }
          for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 24; ++x) {
              const bool onLine = std::find(c.pixels.begin(), c.pixels.end(), TPoint{x, y}) != c.pixels.end();
              const bool shown = clip < 0 || clips[clip].Contains(x, y);
              EXPECT_EQ(image.pixel(x, y) != QColor(Qt::white).rgb(), onLine && shown) << x << "," << y;
            }
        }
      }
    }
  }
}

TEST(Canvas, PrinterLikeDevicesTakeEveryCallAndDrawMixesAsCopy)
{
  const QString file = TestEnv::Root() + QStringLiteral("/canvas.pdf");
  {
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    TPainterCanvas c(static_cast<QPaintDevice*>(&pdf));
    EXPECT_FALSE(c.SupportsRasterOps());
    EXPECT_EQ(c.DpiX(), 300);
    EXPECT_GT(c.Width(), 1000);
    c.SetRop2(R2_XORPEN);
    EXPECT_EQ(c.GetRop2(), R2_COPYPEN);
    c.SetPen(TCanvasPen{clBlue, 6, psDash, true});
    c.SetBrush(TCanvasBrush{clRed, bsDiagCross, {}});
    c.MoveTo(100, 100);
    c.LineTo(1000, 400);
    const TPoint poly[] = {{100, 500}, {600, 500}, {300, 900}};
    c.Polygon(poly, 3);
    c.SetPen(TCanvasPen{clBlack, 1, psDot, false});
    c.LineTo(50, 50);
    TFont f;
    f.Height = 60;
    c.SetFont(f);
    c.TextOut(100, 1000, QStringLiteral("Ölçü"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    c.StretchDraw(TRect{100, 1200, 400, 1500}, img, false);
  }
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  EXPECT_GT(pdf.size(), 500);
}

TEST(Canvas, OnePixelLinesKeepToAnyClipRegionAndTransform)
{
  Surface s(60, 60);
  const TRegion round = TRegion::Ellipse(10, 10, 50, 50);
  s.Canvas->SelectClipRegion(&round);
  s.Canvas->SetPen(Pen(clBlack));
  for (int y = 0; y < 60; ++y) {
    s.Canvas->MoveTo(0, y);
    s.Canvas->LineTo(60, y);
  }
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      EXPECT_EQ(s.Set(x, y), round.Contains(x, y)) << x << "," << y;

  // Under a mirror transform the end points are mirrored, the pixel rule kept.
  Surface m(60, 10);
  m.Canvas->SetPen(Pen(clBlack));
  m.Canvas->SetWorldTransform(TCanvasTransform{-1, 0, 0, 1, 50, 0});
  m.Canvas->MoveTo(10, 5);  // device 40
  m.Canvas->LineTo(20, 5);  // device 30, left out
  EXPECT_TRUE(m.Set(40, 5));
  EXPECT_TRUE(m.Set(31, 5));
  EXPECT_FALSE(m.Set(30, 5));
  EXPECT_FALSE(m.Set(41, 5));
}

TEST(Canvas, NativePainterCarriesTheCurrentPenAndBrush)
{
  Surface s(10, 10);
  s.Canvas->SetPen(Pen(clRed, 3, psSolid, true));
  s.Canvas->SetBrush(TCanvasBrush{clBlue, bsSolid, {}});
  QPainter* p = s.Canvas->NativePainter();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(p->pen().width(), 3);
  EXPECT_EQ(p->brush().color(), QColor(0, 0, 255));
}

// A pen and brush set again as they were are not put on the painter again,
// but whatever took the painter's pen or brush since (a text, whoever the
// painter was handed to) makes them go back on it before the next shape.
TEST(Canvas, APenAndBrushSetAgainGoBackOnThePainterAfterOthersTookIt)
{
  struct TCase {
    const char* Name;
    std::function<void(TPainterCanvas&)> Between;
  };
  const TCase cases[] = {
      {"nothing", [](TPainterCanvas&) {}},
      {"a text", [](TPainterCanvas& C) { C.TextOut(40, 12, QStringLiteral("Hq")); }},
      {"the painter handed out",
       [](TPainterCanvas& C) {
         QPainter* p = C.NativePainter();
         ASSERT_NE(p, nullptr);
         p->setPen(QColor(0, 160, 0));
         p->setBrush(QColor(0, 160, 0));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Surface s(64, 24);
    TFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Color = clBlue;
    s.Canvas->SetFont(font);
    for (int round = 0; round < 2; ++round) {
      // The same pen and brush each round; outline and fill apart, so that
      // the painter draws the box with what it holds.
      s.Canvas->SetPen(Pen(clRed));
      s.Canvas->SetBrush(TCanvasBrush{clYellow, bsSolid, {}});
      s.Canvas->Rectangle(2 + 20 * round, 2, 11 + 20 * round, 11);
      c.Between(*s.Canvas);
    }
    for (int round = 0; round < 2; ++round) {
      const int x = 2 + 20 * round;
      EXPECT_EQ(s.At(x, 2), clRed);         // the box's corner: outline
      EXPECT_EQ(s.At(x + 8, 10), clRed);    // the opposite corner
      EXPECT_EQ(s.At(x + 4, 6), clYellow);  // the middle: fill
    }
  }
}

// A mix set again as the one in force goes back on the painter when whoever
// took the painter changed the painter's own: the shapes after it (a wide
// line, an ellipse and a box the painter draws) mix as they do on a canvas
// whose painter was taken and left as it was.
TEST(Canvas, AMixSetAgainGoesBackOnThePainterAfterOthersTookIt)
{
  const TRop2 mixes[] = {R2_COPYPEN, R2_XORPEN, R2_MERGEPEN, R2_NOTCOPYPEN};
  for (const TRop2 mix : mixes) {
    SCOPED_TRACE(testing::Message() << "mix " << int(mix));
    auto draw = [&](bool Changed) {
      Surface s(48, 32);
      s.Canvas->SetPen(Pen(0xC87828));
      s.Canvas->SetBrush(TCanvasBrush{0xC87828, bsSolid, {}});
      s.Canvas->Rectangle(0, 0, 48, 32);
      s.Canvas->SetRop2(mix);
      s.Canvas->SetPen(Pen(clRed, 3, psSolid, true));
      s.Canvas->SetBrush(TCanvasBrush{clYellow, bsSolid, {}});
      QPainter* native = s.Canvas->NativePainter();
      EXPECT_NE(native, nullptr);
      if (native != nullptr && Changed)
        native->setCompositionMode(mix == R2_XORPEN ? QPainter::CompositionMode_SourceOver
                                                    : QPainter::RasterOp_SourceXorDestination);
      s.Canvas->SetRop2(mix);
      s.Canvas->MoveTo(2, 4);
      s.Canvas->LineTo(44, 4);
      s.Canvas->Ellipse(4, 10, 20, 26);
      s.Canvas->Rectangle(24, 10, 40, 26);
      s.Canvas.reset();
      return s.Image;
    };
    EXPECT_EQ(draw(true), draw(false));
  }
}

// A pen set right after one alike in every field, or in all but one, draws
// under each mix what it draws when a pen unlike both stood between them:
// nothing of the pen before is taken for the new one.
TEST(Canvas, APenSetAfterOneAlikeDrawsAsAfterAnyOther)
{
  const TCanvasPen first = Pen(clRed);
  const TCanvasPen nexts[] = {first,
                              Pen(clBlue),
                              Pen(clRed, 3),
                              Pen(clRed, 1, psDash),
                              Pen(clRed, 1, psSolid, true),
                              Pen(clRed, 1, psClear),
                              Pen(clRed, 0)};
  const TRop2 mixes[] = {R2_COPYPEN, R2_BLACK, R2_WHITE, R2_XORPEN, R2_NOP};
  for (const TRop2 mix : mixes) {
    for (const TCanvasPen& next : nexts) {
      SCOPED_TRACE(testing::Message() << "mix " << int(mix) << ", pen " << next.Color << " " << next.Width << " "
                                      << int(next.Style) << " " << next.Geometric);
      auto draw = [&](bool Apart) {
        Surface s(48, 32);
        s.Canvas->SetRop2(mix);
        s.Canvas->SetPen(first);
        s.Canvas->SetBrush(TCanvasBrush{clYellow, bsClear, {}});
        s.Canvas->MoveTo(2, 2);
        s.Canvas->LineTo(40, 2);
        s.Canvas->Ellipse(2, 4, 14, 16);
        if (Apart)
          s.Canvas->SetPen(Pen(clLime, 2, psDot, true));
        s.Canvas->SetPen(next);
        EXPECT_EQ(s.Canvas->GetPen(), next);
        // A line set straight in, a slanted one, a box and an ellipse the
        // painter or the curve walk draws.
        s.Canvas->MoveTo(2, 20);
        s.Canvas->LineTo(44, 20);
        s.Canvas->MoveTo(3, 30);
        s.Canvas->LineTo(40, 22);
        s.Canvas->Rectangle(20, 5, 30, 15);
        s.Canvas->Ellipse(32, 5, 46, 17);
        return s.Image;
      };
      EXPECT_EQ(draw(false), draw(true));
    }
  }
}

// A canvas's mark lasts until a call that may set pixels reaches it or its
// painter is handed out; setting state, shapes going into an open path and
// drawing on another canvas leave it. Four marks are kept at once; Forget
// and the canvas going end them; a derived canvas takes none.
TEST(Canvas, MarkLastsUntilSomethingIsDrawnOnTheCanvas)
{
  const TPoint pts[4] = {{1, 1}, {8, 2}, {6, 9}, {2, 7}};
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::black);
  TRegion region = TRegion::Rect(1, 1, 5, 5);
  struct Case {
    const char* name;
    bool draws;
    void (*call)(TCanvas&, const TPoint*, const QImage&, const TRegion&);
  } cases[] = {
      {"SetPen", false, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.SetPen(Pen(clRed)); }},
      {"SetBrush", false,
       [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.SetBrush(TCanvasBrush{clRed, bsSolid, {}}); }},
      {"MoveTo", false, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.MoveTo(3, 3); }},
      {"SelectClipRegion", false,
       [](TCanvas& c, const TPoint*, const QImage&, const TRegion& R) { c.SelectClipRegion(&R); }},
      {"TextExtent", false, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.TextExtent("ab"); }},
      {"LineTo", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.LineTo(9, 9); }},
      {"Polyline", true, [](TCanvas& c, const TPoint* P, const QImage&, const TRegion&) { c.Polyline(P, 4); }},
      {"Polygon", true, [](TCanvas& c, const TPoint* P, const QImage&, const TRegion&) { c.Polygon(P, 4); }},
      {"PolyBezier", true, [](TCanvas& c, const TPoint* P, const QImage&, const TRegion&) { c.PolyBezier(P, 4); }},
      {"PolyBezierTo", true, [](TCanvas& c, const TPoint* P, const QImage&, const TRegion&) { c.PolyBezierTo(P + 1, 3); }},
      {"Rectangle", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.Rectangle(1, 1, 6, 6); }},
      {"Ellipse", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.Ellipse(1, 1, 6, 6); }},
      {"FillRect", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.FillRect(TRect{1, 1, 6, 6}); }},
      {"FillRegion", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion& R) { c.FillRegion(R); }},
      {"SetPixel", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.SetPixel(2, 2, clRed); }},
      {"StrokePath", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.StrokePath(); }},
      {"FillPath", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.FillPath(); }},
      {"StrokeAndFillPath", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.StrokeAndFillPath(); }},
      {"TextOut", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.TextOut(1, 1, "ab"); }},
      {"DrawText", true,
       [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) {
         TRect r{0, 0, 30, 20};
         c.DrawText("ab", r, 0);
       }},
      {"StretchDraw", true,
       [](TCanvas& c, const TPoint*, const QImage& I, const TRegion&) { c.StretchDraw(TRect{0, 0, 8, 8}, I, false); }},
      {"StretchDrawPart", true,
       [](TCanvas& c, const TPoint*, const QImage& I, const TRegion&) {
         c.StretchDrawPart(TRect{0, 0, 8, 8}, I, TRect{0, 0, 2, 2});
       }},
      {"BitBlt", true, [](TCanvas& c, const TPoint*, const QImage& I, const TRegion&) { c.BitBlt(2, 2, I, rop3SrcCopy); }},
      {"NativePainter", true, [](TCanvas& c, const TPoint*, const QImage&, const TRegion&) { c.NativePainter(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(16, 16), other(16, 16);
    canvas_mark::Set(*s.Canvas);
    ASSERT_TRUE(canvas_mark::Untouched(*s.Canvas));
    EXPECT_FALSE(canvas_mark::Untouched(*other.Canvas));
    c.call(*other.Canvas, pts, picture, region);
    EXPECT_TRUE(canvas_mark::Untouched(*s.Canvas));
    c.call(*s.Canvas, pts, picture, region);
    EXPECT_EQ(canvas_mark::Untouched(*s.Canvas), !c.draws);
  }
  {
    // Into an open path nothing is drawn; stroking the path draws.
    Surface s(16, 16);
    canvas_mark::Set(*s.Canvas);
    const QImage before = s.Image.copy();
    s.Canvas->BeginPath();
    s.Canvas->MoveTo(1, 1);
    s.Canvas->LineTo(9, 9);
    s.Canvas->Polyline(pts, 4);
    s.Canvas->Polygon(pts, 4);
    s.Canvas->PolyBezier(pts, 4);
    s.Canvas->Rectangle(1, 1, 6, 6);
    s.Canvas->Ellipse(1, 1, 6, 6);
    s.Canvas->TextOut(1, 1, "ab");
    s.Canvas->StrokePath();
    s.Canvas->EndPath();
    s.Canvas->PathToRegion();
    EXPECT_TRUE(canvas_mark::Untouched(*s.Canvas));
    EXPECT_TRUE(s.Image == before);
    s.Canvas->StrokePath();
    EXPECT_FALSE(canvas_mark::Untouched(*s.Canvas));
  }
  // Four marks at once: a fifth takes the place of the oldest.
  Surface a(16, 16), b(16, 16), c(16, 16), e(16, 16), f(16, 16);
  for (Surface* m : {&a, &b, &c, &e, &a})
    canvas_mark::Set(*m->Canvas);
  canvas_mark::Set(*f.Canvas);
  EXPECT_TRUE(canvas_mark::Untouched(*a.Canvas)) << "set again, it was the newest";
  EXPECT_FALSE(canvas_mark::Untouched(*b.Canvas));
  for (Surface* m : {&c, &e, &f})
    EXPECT_TRUE(canvas_mark::Untouched(*m->Canvas));
  c.Canvas->SetPixel(1, 1, clRed);
  EXPECT_FALSE(canvas_mark::Untouched(*c.Canvas));
  EXPECT_TRUE(canvas_mark::Untouched(*e.Canvas));
  canvas_mark::Forget();
  for (Surface* m : {&a, &b, &c, &e, &f})
    EXPECT_FALSE(canvas_mark::Untouched(*m->Canvas));
  canvas_mark::Set(*b.Canvas);
  const TCanvas* gone = b.Canvas.get();
  b.Canvas.reset();
  b.Canvas = std::make_unique<TPainterCanvas>(&b.Image);  // may take the same address
  EXPECT_FALSE(canvas_mark::Untouched(*b.Canvas)) << (b.Canvas.get() == gone);
  TRecordingCanvas recording;
  canvas_mark::Set(recording);
  EXPECT_FALSE(canvas_mark::Untouched(recording));
}

// Step i of a line of n steps lies round(i * d / n) pixels along each axis
// (halves away from the start). Worked out by hand for each case; the same
// pixels are asked of a 32-bit image (written directly) and of a 24-bit one
// (drawn through the painter), bare, inside a rectangle clip and inside an
// ellipse clip, copied and mixed (the pen's pixels inverting the white), with
// no transform and moved by one.
TEST(Canvas, OnePixelLinesSetTheSamePixelsOnEveryImageAndUnderEveryClip)
{
  struct Case {
    TPoint a, b;
    std::vector<TPoint> pixels;
  } cases[] = {
      {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // halves round away from the start
      {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {{3, 0}, {0, 6}, {{3, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}, {0, 5}}},
      {{0, 6}, {3, 0}, {{0, 6}, {1, 5}, {1, 4}, {2, 3}, {2, 2}, {3, 1}}},
      {{1, 3}, {6, 3}, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {{2, 5}, {2, 1}, {{2, 5}, {2, 4}, {2, 3}, {2, 2}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      // Along an axis, over the image's and the clips' edges both ways.
      {{7, 2}, {-3, 2}, {{7, 2}, {6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}}},
      {{-2, 3}, {6, 3}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {{3, -4}, {3, 10}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}},
      {{4, 7}, {4, 1}, {{4, 7}, {4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}}},
      {{1, 9}, {1, -1}, {{1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
      {{0, 5}, {8, 5}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},  // below a clip's rows
      {{0, 8}, {8, 8}, {}},
      {{5, 5}, {5, 5}, {}},
  };
  const TRegion clips[] = {TRegion::Rect(2, 1, 5, 4), TRegion::Ellipse(0, 0, 6, 6)};
  for (const Case& c : cases) {
    for (int clip = -1; clip < 2; ++clip) {
      for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (int way = 0; way < 4; ++way) {
          const TRop2 rop = way % 2 == 0 ? R2_COPYPEN : R2_NOT;
          const int moved = way / 2;  // pixels the transform moves the line by
          SCOPED_TRACE(testing::Message() << c.a.X << "," << c.a.Y << " -> " << c.b.X << "," << c.b.Y
                                          << " clip " << clip << " format " << int(format)
                                          << " rop " << int(rop) << " moved " << moved);
          QImage image(8, 8, format);
          image.fill(Qt::white);
          {
            TPainterCanvas canvas(&image);
            if (clip >= 0)
              canvas.SelectClipRegion(&clips[clip]);
            canvas.SetPen(Pen(clBlack));
            canvas.SetRop2(rop);
            if (moved != 0)
              canvas.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, double(moved), 0});
            canvas.MoveTo(c.a.X - moved, c.a.Y);
            canvas.LineTo(c.b.X - moved, c.b.Y);
          }
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
              const bool onLine = std::find(c.pixels.begin(), c.pixels.end(), TPoint{x, y}) != c.pixels.end();
              const bool shown = clip < 0 || clips[clip].Contains(x, y);
              EXPECT_EQ(image.pixel(x, y) != QColor(Qt::white).rgb(), onLine && shown) << x << "," << y;
            }
        }
      }
    }
  }
}

// Stroking a path of straight pieces sets exactly the pixels the painter's
// own path stroke sets with the same one-pixel pen: open runs, closed ones,
// runs with a piece of length 0, runs off whole pixels (under a scaling
// transform), copied and mixed, bare and clipped, and a dashed pen.
TEST(Canvas, StrokedRunsOfStraightPiecesKeepThePaintersPixels)
{
  struct Case {
    const char* name;
    std::vector<TPoint> points;
    TCanvasTransform transform;
  } cases[] = {
      {"line", {{3, 4}, {37, 19}}, {}},
      {"steep line", {{30, 2}, {26, 45}}, {}},
      {"open run", {{2, 40}, {12, 3}, {25, 30}, {39, 8}, {60, 44}}, {}},
      {"closed run", {{5, 5}, {50, 9}, {30, 40}, {5, 5}}, {}},
      {"piece of length 0", {{8, 8}, {20, 30}, {20, 30}, {44, 12}}, {}},
      {"single point", {{9, 9}, {9, 9}}, {}},
      {"off whole pixels", {{3, 3}, {17, 9}, {24, 20}}, TCanvasTransform{1.5, 0, 0, 1.25, 0.3, 0.6}},
      {"leaving the surface", {{-20, 10}, {80, 30}, {30, 70}}, {}},
  };
  const TRegion round = TRegion::Ellipse(4, 4, 56, 44);
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(testing::Message() << c.name << " variant " << variant);
      const bool clipped = variant == 1, mixed = variant == 2, dashed = variant == 3;
      Surface ours;
      ours.Canvas->SetWorldTransform(c.transform);
      if (clipped)
        ours.Canvas->SelectClipRegion(&round);
      if (mixed)
        ours.Canvas->SetRop2(R2_XORPEN);
      ours.Canvas->SetPen(Pen(0x3060C0, 1, dashed ? psDash : psSolid));
      ours.Canvas->BeginPath();
      ours.Canvas->MoveTo(c.points[0].X, c.points[0].Y);
      for (size_t i = 1; i < c.points.size(); ++i)
        ours.Canvas->LineTo(c.points[i].X, c.points[i].Y);
      ours.Canvas->EndPath();
      ours.Canvas->StrokePath();
      ours.Canvas.reset();

      // The same path, through the painter alone.
      QImage theirs(64, 48, QImage::Format_RGB32);
      theirs.fill(Qt::white);
      QPainter p(&theirs);
      if (clipped)
        p.setClipRegion(round.ToQRegion());
      if (mixed)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      QPen pen(QColor(0xC0, 0x60, 0x30), 0);
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      if (dashed)
        pen.setDashPattern({18, 6});
      const QTransform t(c.transform.eM11, c.transform.eM12, c.transform.eM21, c.transform.eM22, c.transform.eDx,
                         c.transform.eDy);
      QPainterPath path;
      path.moveTo(t.map(QPointF(c.points[0].X, c.points[0].Y)));
      for (size_t i = 1; i < c.points.size(); ++i)
        path.lineTo(t.map(QPointF(c.points[i].X, c.points[i].Y)));
      p.strokePath(path, pen);
      p.end();
      EXPECT_EQ(ours.Image, theirs);
    }
  }
}

// Lines stroked as paths set the painter's own pixels, whether the canvas
// sets them itself or hands them to the painter: every direction and the
// ties of the stepping, ends on the surface's and the clip's edges and off
// them, three mixes, two image formats, and a few thousand runs at random
// (lines above all, some with more segments), each compared as it is drawn;
// then runs of several segments, where the painter's pixels at a join are
// not the two segments' alone: turns, steps of one pixel, segments turning
// straight back, corners of shallow segments, closed runs, at random with
// short and long segments. Every other run is handed over as its points
// (canvas_line::Stroke) instead of a path.
TEST(Canvas, StrokedLinesSetThePaintersPixels)
{
  constexpr int W = 96, H = 80;
  const std::vector<std::vector<TPoint>> table = {
      {{10, 10}, {40, 10}}, {{40, 12}, {10, 12}}, {{12, 5}, {12, 60}}, {{14, 60}, {14, 5}},  // along the axes
      {{5, 5}, {45, 45}},   {{45, 5}, {5, 45}},   {{5, 45}, {45, 5}},   {{45, 45}, {5, 5}},    // diagonals
      {{5, 5}, {8, 7}},     {{8, 7}, {5, 5}},     {{5, 5}, {7, 8}},     {{5, 8}, {8, 6}},      // ties
      {{1, 3}, {94, 4}},    {{94, 70}, {1, 69}},  {{3, 1}, {4, 78}},    {{30, 78}, {29, 1}},   // long and shallow
      {{0, 0}, {W - 1, H - 1}}, {{W - 1, 0}, {0, H - 1}}, {{0, 5}, {0, 40}}, {{W - 1, 40}, {W - 1, 5}},  // edges
      {{-5, 10}, {30, 20}}, {{30, 20}, {W, 30}}, {{20, H}, {25, 30}},                        // off the edges
      {{20, 20}, {21, 21}}, {{20, 20}, {21, 20}}, {{20, 20}, {20, 19}},                      // one pixel
      // Runs of several segments: turns and steps of one pixel.
      {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, {{50, 40}, {51, 40}, {51, 41}, {52, 41}, {52, 42}, {53, 42}},
      {{20, 50}, {21, 51}, {22, 50}, {23, 51}, {24, 50}}, {{40, 60}, {40, 61}, {41, 61}, {41, 60}, {42, 60}},
      // Straight back along the axis, from either end, and shallow ones.
      {{10, 20}, {30, 20}, {15, 20}}, {{30, 22}, {10, 22}, {25, 22}}, {{60, 10}, {60, 40}, {60, 20}},
      {{62, 40}, {62, 10}, {62, 30}}, {{5, 30}, {40, 32}, {8, 31}}, {{40, 35}, {5, 33}, {37, 34}},
      {{70, 5}, {72, 45}, {71, 8}}, {{74, 45}, {73, 5}, {75, 40}}, {{23, 13}, {13, 11}, {20, 15}},
      {{14, 39}, {18, 32}, {22, 41}},
      // Corners of shallow segments, meeting at an angle or almost straight on.
      {{10, 40}, {40, 41}, {41, 70}}, {{50, 70}, {20, 69}, {19, 40}}, {{5, 60}, {35, 62}, {65, 61}},
      {{30, 5}, {31, 35}, {30, 65}},
      // Closed: a triangle, a box, a run back and forth, one on the edges.
      {{60, 10}, {80, 10}, {80, 30}, {60, 10}}, {{20, 20}, {40, 20}, {40, 35}, {20, 35}, {20, 20}},
      {{30, 40}, {50, 45}, {30, 40}}, {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {0, 0}},
      // Joins a pixel beyond the surface's edges, and two (where the painter cuts the segments).
      {{W - 12, 10}, {W, 13}, {W - 12, 16}}, {{W - 12, 20}, {W + 1, 23}, {W - 12, 26}, {W + 1, 27}},
      {{12, H - 9}, {15, H + 1}, {18, H - 9}}, {{10, 8}, {-1, 12}, {10, 16}, {-1, 19}},
      {{W - 12, 30}, {W + 2, 33}, {W - 12, 36}}, {{22, H - 9}, {25, H + 2}, {28, H - 9}},
      {{10, 28}, {-2, 31}, {10, 34}}, {{30, 10}, {33, -2}, {36, 10}, {39, -1}, {42, 10}},
      {{W - 60, 20}, {W + 2, 0}, {W - 60, 40}}, {{60, 50}, {-2, 40}, {60, 30}},
      // Runs reaching far off the surface (the painter cuts their segments at its edges).
      {{-30, 10}, {50, 40}, {W + 40, 20}, {60, H + 30}}, {{20, -50}, {30, H + 50}, {60, -10}, {61, 30}},
      {{-200, -150}, {W + 100, H + 90}, {40, H + 5}, {45, 20}}, {{W + 7, 10}, {W + 5, 60}, {W - 5, 30}},
      {{W - 2, 0}, {W - 8, -2}, {W - 4, 0}}, {{0, 55}, {-2, 49}, {0, 53}},  // straight back from a cut segment
      {{14, 63}, {-10, 35}, {0, 16}, {23, 28}}, {{0, 50}, {-5, 37}, {2, 28}, {1, 54}},  // moved half a step, then a join
      // Joins that set a pixel past the run's points, at the surface's far edges.
      {{W - 1, H - 10}, {W - 9, H - 9}, {W - 5, H - 7}, {W - 11, H - 11}, {W - 1, H - 10}},
      {{24, H - 13}, {26, H - 1}, {25, H - 11}, {23, H - 9}, {21, H - 2}},
  };
  const QRect clipBox(9, 7, 61, 50);
  const TRegion clipRect = TRegion::Rect(clipBox.left(), clipBox.top(), clipBox.right() + 1, clipBox.bottom() + 1);
  std::mt19937 rng(1622);
  auto coord = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (const TRop2 rop : {R2_COPYPEN, R2_BLACK, R2_WHITE}) {
      for (const bool clipped : {false, true}) {
        SCOPED_TRACE(testing::Message() << "format " << format << " mix " << int(rop) << " clipped " << clipped);
        QImage ours(W, H, format), theirs(W, H, format);
        ours.fill(0xFF808080u);
        theirs.fill(0xFF808080u);
        TPainterCanvas canvas(&ours);
        QPainter p(&theirs);
        if (clipped) {
          canvas.SelectClipRegion(&clipRect);
          p.setClipRect(clipBox);
        }
        canvas.SetRop2(rop);
        const QRect box = clipped ? clipBox : QRect(0, 0, W, H);
        std::vector<TPoint> run;
        for (size_t i = 0; i < table.size() + 1600; ++i) {
          if (i < table.size()) {
            run = table[i];
          } else if (i >= table.size() + 1300) {
            // Runs of 2 to 8 points reaching up to 40 pixels beyond the box, some closed.
            run.assign(coord(2, 8), TPoint{});
            const int reach = coord(0, 1) == 0 ? 60 : 6;
            for (size_t k = 0; k < run.size(); ++k)
              run[k] = k == 0 ? TPoint{coord(box.left() - 40, box.right() + 40), coord(box.top() - 40, box.bottom() + 40)}
                              : TPoint{std::clamp(run[k - 1].X + coord(-reach, reach), box.left() - 40, box.right() + 40),
                                       std::clamp(run[k - 1].Y + coord(-reach, reach), box.top() - 40, box.bottom() + 40)};
            if (run.size() > 2 && coord(0, 3) == 0)
              run.back() = run.front();
          } else if (i >= table.size() + 700) {
            // Runs of 3 to 12 points, most segments a few pixels long, a quarter of the runs closed.
            run.assign(coord(3, 12), TPoint{});
            const int reach = coord(0, 2) == 0 ? 30 : coord(1, 4);
            run[0] = TPoint{coord(box.left() - 1, box.right() + 1), coord(box.top() - 1, box.bottom() + 1)};
            for (size_t k = 1; k < run.size(); ++k)
              run[k] = TPoint{std::clamp(run[k - 1].X + coord(-reach, reach), box.left() - 1, box.right() + 1),
                              std::clamp(run[k - 1].Y + coord(-reach, reach), box.top() - 1, box.bottom() + 1)};
            if (coord(0, 3) == 0)
              run.back() = run.front();
          } else {
            // Mostly lines, a run of more segments now and then, ends near the box's edges at times.
            run.assign(coord(0, 9) == 0 ? coord(3, 6) : 2, TPoint{});
            const int reach = coord(0, 3) == 0 ? 100 : 12;
            run[0] = TPoint{coord(box.left() - 2, box.right() + 2), coord(box.top() - 2, box.bottom() + 2)};
            for (size_t k = 1; k < run.size(); ++k)
              run[k] = TPoint{std::clamp(run[k - 1].X + coord(-reach, reach), box.left() - 1, box.right() + 1),
                              std::clamp(run[k - 1].Y + coord(-reach, reach), box.top() - 1, box.bottom() + 1)};
          }
          const TColor colour = RGBToColor(coord(0, 255), coord(0, 255), coord(0, 255));
          canvas.SetPen(Pen(colour));
          if (i % 2 == 1) {
            ASSERT_TRUE(canvas_line::Takes(canvas));
            canvas_line::Stroke(canvas, run.data(), run.size());
          } else {
            canvas.BeginPath();
            canvas.MoveTo(run[0].X, run[0].Y);
            for (size_t k = 1; k < run.size(); ++k)
              canvas.LineTo(run[k].X, run[k].Y);
            canvas.EndPath();
            canvas.StrokePath();
          }

          const TColor drawn = rop == R2_BLACK ? clBlack : rop == R2_WHITE ? clWhite : colour;
          QPen pen(ToQColor(drawn), 0);
          pen.setCapStyle(Qt::FlatCap);
          pen.setJoinStyle(Qt::MiterJoin);
          QPainterPath path;
          path.moveTo(run[0].X, run[0].Y);
          for (size_t k = 1; k < run.size(); ++k)
            path.lineTo(run[k].X, run[k].Y);
          p.strokePath(path, pen);
          if (ours != theirs) {
            testing::Message points;
            for (const TPoint& q : run)
              points << " (" << q.X << ", " << q.Y << ")";
            ADD_FAILURE() << "run " << i << ":" << points;
            break;
          }
        }
      }
    }
  }
}

// Curved paths (arcs as Bezier pieces, pies and chords closed by straight
// pieces, circles and ellipses, two shapes in one path) stroked with the
// plain one-pixel pen set the painter's own pixels for the same path: small
// and large, on and over the surface's and a clip's edges, then random
// pieces and ellipses, on three image formats, under three mixes, bare and
// clipped, path by path; and where the painter still strokes them (the XOR
// mix, a clip of two boxes, a dashed pen), its pixels.
TEST(Canvas, StrokedCurvesSetThePaintersPixels)
{
  constexpr int W = 96, H = 80;
  struct Shape {
    std::vector<TPoint> Bezier;  // a first point and pieces of three
    QRect Oval;                  // an ellipse's box (L, T, R, B as the canvas takes it), when not empty
    bool Close = false;          // the figure closed back to its start
  };
  const auto oval = [](int L, int T, int R, int B) {
    return Shape{{}, QRect(QPoint(L, T), QPoint(R, B)), false};
  };
  const auto arc = [](std::vector<TPoint> Points, bool Close = false) {
    return Shape{std::move(Points), QRect(), Close};
  };
  const std::vector<Shape> table = {
      // Small circles; large and flat ones; over the edges; beyond the surface; so large that
      // their pieces are halved as often as they may be.
      oval(20, 20, 22, 22), oval(30, 30, 33, 33), oval(40, 10, 46, 16), oval(5, 40, 25, 60),
      oval(10, 10, 70, 70), oval(20, 30, 80, 40), oval(40, 5, 46, 75),
      oval(-20, -20, 30, 30), oval(70, 50, 130, 110), oval(-40, -40, 136, 120),
      oval(-300, -300, 400, 400), oval(0, 0, W, H),
      oval(-1434, -910, 64, 588), oval(-2029, -794, 25, 1260),
      // A piece reached through six second halves crosses the surface still
      // more than a pixel off the circle: a seventh halving would show.
      oval(-16147, -31959, 15853, 41),
      // Quarter arcs.
      arc({{50, 10}, {66, 10}, {80, 24}, {80, 40}}), arc({{80, 40}, {80, 24}, {66, 10}, {50, 10}}),
      arc({{10, 40}, {10, 56}, {24, 70}, {40, 70}}), arc({{40, 70}, {56, 70}, {70, 56}, {70, 40}}),
      // A circle of two pieces, a pie closed by straight pieces, a chord.
      arc({{20, 40}, {20, 20}, {60, 20}, {60, 40}, {60, 60}, {20, 60}, {20, 40}}),
      arc({{50, 10}, {66, 10}, {80, 24}, {80, 40}, {80, 40}, {50, 40}, {50, 40}, {50, 40}, {50, 10},
           {50, 10}}),
      arc({{50, 10}, {66, 10}, {80, 24}, {80, 40}}, true),
      // Crossing itself, tiny, off the edges.
      arc({{10, 10}, {90, 70}, {10, 70}, {90, 10}}), arc({{30, 30}, {31, 29}, {33, 29}, {34, 30}}),
      arc({{30, 30}, {30, 30}, {31, 31}, {31, 31}}), arc({{-10, 20}, {40, -30}, {120, 100}, {70, 90}}),
      // Steep walks one after another the same way, and turning.
      arc({{16, 31}, {11, 17}, {4, 30}, {10, 37}}), arc({{66, 39}, {50, 53}, {73, 22}, {90, 9}}),
      arc({{45, 51}, {58, 61}, {50, 1}, {42, 11}, {42, 11}, {69, 21}, {69, 21}}),
  };
  const QRect clipBox(9, 7, 61, 50);
  const TRegion clipRect = TRegion::Rect(clipBox.left(), clipBox.top(), clipBox.right() + 1, clipBox.bottom() + 1);
  const QRect leftBox(9, 7, 31, 43), rightBox(46, 12, 24, 46);
  TRegion clipTwo = TRegion::Rect(leftBox.left(), leftBox.top(), leftBox.right() + 1, leftBox.bottom() + 1);
  clipTwo.CombineWith(TRegion::Rect(rightBox.left(), rightBox.top(), rightBox.right() + 1, rightBox.bottom() + 1),
                      rcOr);
  // The mixes and clips the pixels are set straight in under, and those the painter keeps: the XOR mix, a
  // clip of two boxes, a dashed pen.
  enum Clip { kBare, kBox, kTwoBoxes };
  struct State {
    TRop2 Rop;
    Clip Clipped;
    bool Dashed;
  };
  const State states[] = {
      {R2_COPYPEN, kBare, false}, {R2_COPYPEN, kBox, false},      {R2_BLACK, kBare, false},
      {R2_BLACK, kBox, false},    {R2_WHITE, kBare, false},       {R2_WHITE, kBox, false},
      {R2_XORPEN, kBare, false},  {R2_COPYPEN, kTwoBoxes, false}, {R2_COPYPEN, kBare, true},
  };
  std::mt19937 rng(1916);
  auto coord = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  for (const QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (const State& state : states) {
      const TRop2 rop = state.Rop;
      SCOPED_TRACE(testing::Message() << "format " << format << " mix " << int(rop) << " clip " << state.Clipped
                                      << " dashed " << state.Dashed);
      QImage ours(W, H, format), theirs(W, H, format);
      ours.fill(0xFF808080u);
      theirs.fill(0xFF808080u);
      TPainterCanvas canvas(&ours);
      QPainter p(&theirs);
      if (state.Clipped == kBox) {
        canvas.SelectClipRegion(&clipRect);
        p.setClipRect(clipBox);
      } else if (state.Clipped == kTwoBoxes) {
        canvas.SelectClipRegion(&clipTwo);
        p.setClipRegion(QRegion(leftBox) + QRegion(rightBox));
      }
      if (rop == R2_XORPEN)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      canvas.SetRop2(rop);
      for (size_t i = 0; i < table.size() + 300; ++i) {
        Shape shape;
        if (i < table.size()) {
          shape = table[i];
        } else if (coord(0, 2) == 0) {
          const int reach = coord(0, 2) == 0 ? 150 : 20;
          const int x = coord(-10, W + 10), y = coord(-10, H + 10);
          shape = oval(x, y, x + coord(1, reach), y + coord(1, reach));
        } else {
          // One to three random pieces, some closed.
          const int reach = coord(0, 2) == 0 ? 120 : 15;
          shape.Bezier.assign(1 + 3 * coord(1, 3), TPoint{});
          shape.Bezier[0] = TPoint{coord(-10, W + 10), coord(-10, H + 10)};
          for (size_t k = 1; k < shape.Bezier.size(); ++k)
            shape.Bezier[k] = TPoint{shape.Bezier[k - 1].X + coord(-reach, reach),
                                     shape.Bezier[k - 1].Y + coord(-reach, reach)};
          shape.Close = coord(0, 3) == 0;
        }
        const TColor colour = RGBToColor(coord(0, 255), coord(0, 255), coord(0, 255));
        canvas.SetPen(Pen(colour, 1, state.Dashed ? psDash : psSolid));
        canvas.BeginPath();
        QPainterPath path;
        if (!shape.Oval.isNull()) {
          canvas.Ellipse(shape.Oval.left(), shape.Oval.top(), shape.Oval.right(), shape.Oval.bottom());
          const QRect& o = shape.Oval;
          path.addEllipse(QRectF(o.left(), o.top(), o.right() - o.left(), o.bottom() - o.top()));
        } else {
          canvas.PolyBezier(shape.Bezier.data(), shape.Bezier.size());
          path.moveTo(shape.Bezier[0].X, shape.Bezier[0].Y);
          for (size_t k = 1; k + 2 < shape.Bezier.size(); k += 3)
            path.cubicTo(shape.Bezier[k].X, shape.Bezier[k].Y, shape.Bezier[k + 1].X, shape.Bezier[k + 1].Y,
                         shape.Bezier[k + 2].X, shape.Bezier[k + 2].Y);
          if (shape.Close) {
            canvas.CloseFigure();
            path.closeSubpath();
          }
        }
        if (i % 7 == 3) {
          // A second shape in the same path.
          canvas.Ellipse(30, 20, 50, 44);
          QPainterPath second;
          second.addEllipse(QRectF(30, 20, 20, 24));
          path.addPath(second);
        }
        canvas.EndPath();
        canvas.StrokePath();

        const TColor drawn = rop == R2_BLACK ? clBlack : rop == R2_WHITE ? clWhite : colour;
        QPen pen(ToQColor(drawn), 0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (state.Dashed)
          pen.setDashPattern({18, 6});
        p.strokePath(path, pen);
        if (ours != theirs) {
          testing::Message points;
          for (const TPoint& q : shape.Bezier)
            points << " (" << q.X << ", " << q.Y << ")";
          ADD_FAILURE() << "shape " << i << ": oval " << shape.Oval.left() << " " << shape.Oval.top() << " "
                        << shape.Oval.right() << " " << shape.Oval.bottom() << ", pieces" << points;
          break;
        }
      }
    }
  }
}

// An ellipse's or arc's stroke set from the pixels kept for one of its size
// or shape, stroked elsewhere before, sets the painter's pixels wherever it
// lies: a few sizes and shapes stroked again and again at places across a
// wide surface (inside, over powers of two in either axis, over a clip's and
// the surface's edges, out of them), each against the painter's stroke of
// the same path. Sizes alike in one side only, shapes alike but for one
// point.
TEST(Canvas, CurvesOfOneShapeStrokedAnywhereSetThePaintersPixels)
{
  constexpr int W = 1100, H = 300;
  const QRect clipBox(40, 30, 1000, 240);
  const TRegion clip = TRegion::Rect(clipBox.left(), clipBox.top(), clipBox.right() + 1, clipBox.bottom() + 1);
  const QSize sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 5}, {6, 5}, {5, 6}, {12, 12}, {31, 17}, {40, 40}, {63, 64}, {90, 90}};
  // Pieces from a first point at (0, 0): quarter arcs, one ending a pixel
  // further; a half circle of two pieces, one with a control point a pixel
  // off; a circle of four; a tiny piece.
  const std::vector<std::vector<TPoint>> shapes = {
      {{0, 0}, {8, 0}, {15, 7}, {15, 15}},
      {{0, 0}, {8, 0}, {15, 7}, {15, 16}},
      {{0, 0}, {0, 22}, {40, 22}, {40, 0}, {40, -22}, {0, -22}, {0, 0}},
      {{0, 0}, {0, 22}, {40, 22}, {40, 0}, {40, -22}, {1, -22}, {0, 0}},
      {{0, 0}, {0, 17}, {13, 30}, {30, 30}, {47, 30}, {60, 17}, {60, 0}, {60, -17}, {47, -30}, {30, -30},
       {13, -30}, {0, -17}, {0, 0}},
      {{0, 0}, {1, -1}, {3, -1}, {4, 0}},
  };
  std::mt19937 rng(3516);
  auto pick = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  // A side's place: anywhere, over a power of two, or over an edge.
  auto place = [&](int Side, int Extent) {
    switch (pick(0, 3)) {
    case 0: {
      const int two = 1 << pick(1, Extent > 1024 ? 10 : 8);
      return two - pick(0, Side + 1);
    }
    case 1:
      return pick(0, 1) == 0 ? pick(-Side - 2, 3) : Extent - pick(-2, Side + 2);
    default:
      return pick(2, Extent - Side - 3);
    }
  };
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(testing::Message() << "clipped " << clipped);
    QImage ours(W, H, QImage::Format_RGB32), theirs(W, H, QImage::Format_RGB32);
    ours.fill(0xFF808080u);
    theirs.fill(0xFF808080u);
    TPainterCanvas canvas(&ours);
    QPainter p(&theirs);
    if (clipped) {
      canvas.SelectClipRegion(&clip);
      p.setClipRect(clipBox);
    }
    for (int i = 0; i < 2000; ++i) {
      const bool oval = pick(0, 1) == 0;
      const QSize size = sizes[pick(0, std::size(sizes) - 1)];
      std::vector<TPoint> pieces = shapes[pick(0, shapes.size() - 1)];
      const int x = place(oval ? size.width() : 60, W), y = place(oval ? size.height() : 60, H) + (oval ? 0 : 30);
      const TColor colour = RGBToColor(pick(0, 255), pick(0, 255), pick(0, 255));
      canvas.SetPen(Pen(colour));
      canvas.BeginPath();
      QPainterPath path;
      if (oval) {
        canvas.Ellipse(x, y, x + size.width(), y + size.height());
        path.addEllipse(QRectF(x, y, size.width(), size.height()));
      } else {
        for (TPoint& q : pieces)
          q = TPoint{q.X + x, q.Y + y};
        canvas.PolyBezier(pieces.data(), pieces.size());
        path.moveTo(pieces[0].X, pieces[0].Y);
        for (size_t k = 1; k + 2 < pieces.size(); k += 3)
          path.cubicTo(pieces[k].X, pieces[k].Y, pieces[k + 1].X, pieces[k + 1].Y, pieces[k + 2].X, pieces[k + 2].Y);
      }
      canvas.EndPath();
      canvas.StrokePath();
      QPen pen(ToQColor(colour), 0);
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      p.strokePath(path, pen);
      if (ours != theirs) {
        ADD_FAILURE() << (oval ? "ellipse " : "pieces ") << i << " at " << x << ", " << y << " of "
                      << size.width() << " x " << size.height();
        break;
      }
    }
  }
}

// A curved path of several figures (M move, L line, C curve piece) is set in
// the painter's pixels where one figure's walk carries into the next: a
// figure that ends where it began starts from its closing piece's last pixel
// and way, an open one from no pixel, and a way from the figure before
// still counts for a walk that turns straight back (cases found by search).
TEST(Canvas, StrokedFiguresOfOnePathSetThePaintersPixels)
{
  constexpr int W = 40, H = 30;
  const char* const table[] = {
      "M16 6 C20 11 12 8 17 0 L19 -3 L15 -7 L16 6 M0 5 C-1 3 8 6 1 7",
      "M37 3 C32 8 42 3 38 7 L42 12 L46 17 M42 12 L48 12 L48 17 C43 22 48 15 47 16 C41 19 40 4 48 12 L42 12 "
      "M25 25 L22 21 L24 25 C17 32 20 18 26 22",
      "M23 10 L24 11 M7 -4 L13 -10 L14 -10 L18 -5 L7 -4 M18 21 C12 14 7 29 14 21 L16 20",
      "M6 16 C1 16 10 21 8 14 L2 19 L5 13 C-1 18 12 16 9 14 M12 13 C15 17 17 16 13 13 L8 10 L13 15 L9 19",
  };
  for (const char* const text : table) {
    SCOPED_TRACE(text);
    QImage ours(W, H, QImage::Format_RGB32), theirs(W, H, QImage::Format_RGB32);
    ours.fill(0xFF808080u);
    theirs.fill(0xFF808080u);
    TPainterCanvas canvas(&ours);
    canvas.SetPen(Pen(clBlue));
    canvas.BeginPath();
    QPainterPath path;
    std::istringstream in(text);
    char op = 0;
    while (in >> op) {
      TPoint q[3];
      const int n = op == 'C' ? 3 : 1;
      for (int k = 0; k < n; ++k)
        in >> q[k].X >> q[k].Y;
      if (op == 'M') {
        canvas.MoveTo(q[0].X, q[0].Y);
        path.moveTo(q[0].X, q[0].Y);
      } else if (op == 'L') {
        canvas.LineTo(q[0].X, q[0].Y);
        path.lineTo(q[0].X, q[0].Y);
      } else {
        canvas.PolyBezierTo(q, 3);
        path.cubicTo(q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y);
      }
    }
    canvas.EndPath();
    canvas.StrokePath();
    QPainter p(&theirs);
    QPen pen(ToQColor(clBlue), 0);
    pen.setCapStyle(Qt::FlatCap);
    p.strokePath(path, pen);
    EXPECT_TRUE(ours == theirs);
  }
}

// Points handed to the canvas leave the canvas as their path stroked does,
// under every state that sends them another way than straight into the
// image, for lines and runs of more segments (some of length 0, some
// closed): the pixels, the pen's place and the dash phase a following line
// goes on from (that line is drawn too), the path used up. A derived canvas
// and an open path see the path's own calls.
TEST(Canvas, HandedLinesLeaveWhatTheirPathsLeave)
{
  struct State {
    const char* Name;
    std::function<void(TCanvas&)> Set;
  };
  TRegion twoBoxes = TRegion::Rect(4, 4, 30, 40);
  twoBoxes.CombineWith(TRegion::Rect(34, 10, 60, 44), rcOr);
  const TRegion box = TRegion::Rect(6, 5, 50, 40);
  const State states[] = {
      {"plain", [](TCanvas&) {}},
      {"clipped to a box", [&](TCanvas& c) { c.SelectClipRegion(&box); }},
      {"clipped to two boxes", [&](TCanvas& c) { c.SelectClipRegion(&twoBoxes); }},
      {"xor", [](TCanvas& c) { c.SetRop2(R2_XORPEN); }},
      {"nothing painted", [](TCanvas& c) { c.SetRop2(R2_NOP); }},
      {"moved", [](TCanvas& c) { c.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, 3, -2}); }},
      {"scaled", [](TCanvas& c) { c.SetWorldTransform(TCanvasTransform{1.5, 0, 0, 1.25, 0.5, 0}); }},
  };
  const TCanvasPen pens[] = {Pen(0x2050A0), Pen(0x2050A0, 1, psDash), Pen(0x2050A0, 3, psSolid, true)};
  std::mt19937 rng(816);
  auto coord = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  for (const State& st : states) {
    for (const TCanvasPen& pen : pens) {
      SCOPED_TRACE(testing::Message() << st.Name << ", pen style " << pen.Style << " width " << pen.Width);
      Surface path, handed;
      for (Surface* s : {&path, &handed}) {
        st.Set(*s->Canvas);
        s->Canvas->SetPen(pen);
      }
      for (int i = 0; i < 80; ++i) {
        // Lines, then runs of up to five points; a point repeated now and then (every point of
        // some runs, single points within others), some runs closed.
        std::vector<TPoint> run(i < 40 ? 2 : coord(3, 5));
        for (size_t k = 0; k < run.size(); ++k)
          run[k] = k > 0 && (i % 7 == 0 || coord(0, 4) == 0) ? run[k - 1] : TPoint{coord(-4, 67), coord(-4, 51)};
        if (i % 11 == 0)
          run.back() = run.front();
        const TPoint next{coord(0, 63), coord(0, 47)};
        path.Canvas->BeginPath();
        path.Canvas->MoveTo(run[0].X, run[0].Y);
        for (size_t k = 1; k < run.size(); ++k)
          path.Canvas->LineTo(run[k].X, run[k].Y);
        path.Canvas->EndPath();
        path.Canvas->StrokePath();
        ASSERT_TRUE(canvas_line::Takes(*handed.Canvas));
        canvas_line::Stroke(*handed.Canvas, run.data(), run.size());
        EXPECT_EQ(handed.Canvas->GetPenPos().X, run.back().X);
        EXPECT_EQ(handed.Canvas->GetPenPos().Y, run.back().Y);
        EXPECT_TRUE(handed.Canvas->GetPath().isEmpty());
        for (Surface* s : {&path, &handed})
          s->Canvas->LineTo(next.X, next.Y);
        if (path.Image != handed.Image) {
          testing::Message points;
          for (const TPoint& q : run)
            points << " (" << q.X << ", " << q.Y << ")";
          ADD_FAILURE() << "run " << i << ":" << points;
          break;
        }
      }
    }
  }

  // A canvas of a derived class, or one with a path open, is given the
  // path's calls.
  struct TCalls : TPainterCanvas {
    using TPainterCanvas::TPainterCanvas;
    std::vector<char> Seen;
    void BeginPath() override {
      Seen.push_back('b');
      TPainterCanvas::BeginPath();
    }
    void MoveTo(int32_t X, int32_t Y) override {
      Seen.push_back('m');
      TPainterCanvas::MoveTo(X, Y);
    }
    void LineTo(int32_t X, int32_t Y) override {
      Seen.push_back('l');
      TPainterCanvas::LineTo(X, Y);
    }
    void EndPath() override {
      Seen.push_back('e');
      TPainterCanvas::EndPath();
    }
    void StrokePath() override {
      Seen.push_back('s');
      TPainterCanvas::StrokePath();
    }
  };
  QImage watched(32, 32, QImage::Format_RGB32), plain(32, 32, QImage::Format_RGB32);
  watched.fill(Qt::white);
  plain.fill(Qt::white);
  TCalls calls(&watched);
  TPainterCanvas reference(&plain);
  calls.SetPen(Pen(clBlack));
  reference.SetPen(Pen(clBlack));
  EXPECT_FALSE(canvas_line::Takes(calls));
  const TPoint run[3] = {{2, 3}, {20, 9}, {8, 25}};
  canvas_line::Stroke(calls, run, 3);
  canvas_line::Stroke(reference, run, 3);
  EXPECT_EQ(calls.Seen, (std::vector<char>{'b', 'm', 'l', 'l', 'e', 's'}));
  EXPECT_EQ(watched, plain);
  reference.BeginPath();
  EXPECT_FALSE(canvas_line::Takes(reference));
  reference.EndPath();
  EXPECT_TRUE(canvas_line::Takes(reference));
}

// Small ellipses (grip markers) set exactly the pixels the painter's own
// ellipse sets: every size up to past the largest copied from a mask, with
// an outline, a fill or both in one or two colours, placed inside, over the
// surface's edges and across the clip, in turn on one canvas (so masks are
// made, kept and replaced), bare, under a rectangle or a round clip, mixed.
TEST(Canvas, SmallEllipsesKeepThePaintersPixels)
{
  struct Style {
    TPenStyle Pen;
    TBrushStyle Brush;
    TColor Fill;
  };
  const Style styles[] = {{psSolid, bsSolid, 0x3060C0}, {psSolid, bsSolid, 0x20A040}, {psClear, bsSolid, 0x20A040},
                          {psSolid, bsClear, 0}};
  const TRegion rect = TRegion::Rect(20, 15, 140, 100), round = TRegion::Ellipse(10, 5, 150, 110);
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(testing::Message() << "variant " << variant);
    const TRegion* clip = variant == 1 ? &rect : variant == 2 ? &round : nullptr;
    const bool mixed = variant == 3;
    Surface ours(160, 120);
    QImage theirs(160, 120, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    QPainter p(&theirs);
    if (clip != nullptr) {
      ours.Canvas->SelectClipRegion(clip);
      p.setClipRegion(clip->ToQRegion());
    }
    if (mixed) {
      ours.Canvas->SetRop2(R2_XORPEN);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    int k = 0;
    for (int w = 1; w <= 70; w += (w < 24 ? 1 : 23)) {
      for (const Style& st : styles) {
        const int h = w + k % 3;
        // Inside, then over the left, top, right and bottom edges (of the surface and of the clips).
        const int x = k % 5 == 1 ? -w / 2 : k % 5 == 3 ? 160 - w / 2 : 25 + (k * 37) % 110 - w / 2;
        const int y = k % 5 == 2 ? -h / 2 : k % 5 == 4 ? 120 - h / 2 : 20 + (k * 53) % 90 - h / 2;
        ++k;
        ours.Canvas->SetPen(Pen(0x3060C0, 1, st.Pen));
        ours.Canvas->SetBrush(TCanvasBrush{st.Fill, st.Brush, {}});
        ours.Canvas->Ellipse(x, y, x + w, y + h);
        QPen pen(ToQColor(0x3060C0), 0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(st.Pen == psClear ? QPen(Qt::NoPen) : pen);
        p.setBrush(st.Brush == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(st.Fill)));
        if (st.Pen == psClear)
          p.drawEllipse(QRect(x, y, w, h));
        else
          p.drawEllipse(QRect(x, y, w - 1, h - 1));
      }
    }
    p.end();
    ours.Canvas.reset();
    EXPECT_EQ(ours.Image, theirs);
  }
}

// Grip boxes and small ellipses are written into the pixels only while the
// painter draws plainly, and a shape drawn under the pen, brush and mix of
// the one before is set as that one was only while nothing else changed. A
// run of grips (boxes and ellipses one after another), then a change
// made through the canvas (a clip, another clip, a transform, a mix, a
// patterned brush of the same colour and style, other colours, a box of
// other colours drawn by the painter) or made by whoever took the painter (a
// transform, a mix, antialiasing, a mix after shapes drawn while taken),
// then the run again: the same calls on QPainter in the same state set the
// same pixels.
TEST(Canvas, GripShapesAfterTheCanvasOrItsPainterChangedAreThePaintersOwn)
{
  constexpr TColor kGrip = 0x3060C0, kOther = 0x20A040;
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(QColor(200, 40, 40));
  for (int k = 0; k < 8; ++k)
    pattern.setPixel(k, k, qRgb(10, 10, 10));
  const TRegion clip = TRegion::Rect(6, 2, 40, 30), other = TRegion::Rect(0, 6, 30, 22);
  struct TCase {
    const char* Name;
    std::function<void(TPainterCanvas&)> Ours;
    std::function<void(QPainter&)> Theirs;
    TColor Colour = kGrip;  // of the grips after the change
  };
  auto handed = [](void (*Change)(QPainter&)) {
    return [Change](TPainterCanvas& C) {
      QPainter* native = C.NativePainter();
      ASSERT_NE(native, nullptr);
      Change(*native);
    };
  };
  auto moved = [](QPainter& P) { P.translate(5, 3); };
  auto mixed = [](QPainter& P) { P.setCompositionMode(QPainter::RasterOp_SourceXorDestination); };
  auto smoothed = [](QPainter& P) { P.setRenderHint(QPainter::Antialiasing, true); };
  const TCase cases[] = {
      {"painter moved", handed(moved), moved},
      {"painter mixed", handed(mixed), mixed},
      {"painter smoothed", handed(smoothed), smoothed},
      {"painter taken, then mixed",
       [&](TPainterCanvas& C) {
         QPainter* native = C.NativePainter();
         ASSERT_NE(native, nullptr);
         C.Rectangle(30, 4, 33, 7);
         C.Ellipse(40, 2, 47, 9);
         mixed(*native);
       },
       [&](QPainter& P) {
         P.drawRect(QRect(30, 4, 2, 2));
         P.drawEllipse(QRect(40, 2, 6, 6));
         mixed(P);
       }},
      {"clipped", [&](TPainterCanvas& C) { C.SelectClipRegion(&clip); },
       [](QPainter& P) { P.setClipRect(QRect(6, 2, 34, 28)); }},
      {"clipped again", [&](TPainterCanvas& C) {
         C.SelectClipRegion(&clip);
         C.Rectangle(30, 4, 33, 7);
         C.ExtSelectClipRegion(other, rcAnd);
       },
       [](QPainter& P) {
         P.setClipRect(QRect(6, 2, 34, 28));
         P.drawRect(QRect(30, 4, 2, 2));
         P.setClipRect(QRect(6, 6, 24, 16));
       }},
      {"moved", [](TPainterCanvas& C) { C.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, 3, 2}); },
       [](QPainter& P) { P.translate(3, 2); }},
      {"mixed", [](TPainterCanvas& C) { C.SetRop2(R2_XORPEN); },
       [](QPainter& P) { P.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
      {"patterned", [&](TPainterCanvas& C) { C.SetBrush(TCanvasBrush{kGrip, bsSolid, pattern}); },
       [&](QPainter& P) { P.setBrush(QBrush(pattern)); }},
      {"other colours", [](TPainterCanvas&) {}, [](QPainter&) {}, kOther},
      {"a box of other colours between, left of the surface",
       [](TPainterCanvas& C) {
         C.SetPen(Pen(kOther));
         C.SetBrush(TCanvasBrush{kOther, bsSolid, {}});
         C.Rectangle(-3, 2, 6, 11);
         C.SetPen(Pen(kGrip));
         C.SetBrush(TCanvasBrush{kGrip, bsSolid, {}});
       },
       [](QPainter& P) {
         const QPen pen = P.pen();
         const QBrush brush = P.brush();
         QPen other = pen;
         other.setColor(ToQColor(kOther));
         P.setPen(other);
         P.setBrush(QBrush(ToQColor(kOther)));
         P.drawRect(QRect(-3, 2, 8, 8));
         P.setPen(pen);
         P.setBrush(brush);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Surface ours(48, 32);
    QImage theirs(48, 32, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    QPainter p(&theirs);
    QPen pen(ToQColor(kGrip), 0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(QBrush(ToQColor(kGrip)));
    ours.Canvas->SetPen(Pen(kGrip));
    ours.Canvas->SetBrush(TCanvasBrush{kGrip, bsSolid, {}});
    // The run before the change takes the fast ways.
    for (int round = 0; round < 2; ++round) {
      const int x = 4 + 20 * round;
      if (round == 1) {
        c.Ours(*ours.Canvas);
        c.Theirs(p);
        if (c.Colour != kGrip) {
          ours.Canvas->SetPen(Pen(c.Colour));
          ours.Canvas->SetBrush(TCanvasBrush{c.Colour, bsSolid, {}});
          pen.setColor(ToQColor(c.Colour));
          p.setPen(pen);
          p.setBrush(QBrush(ToQColor(c.Colour)));
        }
      }
      for (int k = 0; k < 3; ++k) {
        ours.Canvas->Rectangle(x + 3 * k, 4 + 4 * k, x + 3 * k + 9, 13 + 4 * k);
        p.drawRect(QRect(x + 3 * k, 4 + 4 * k, 8, 8));
        if (k >= 1) {
          const int ex = x + 9 * (k - 1);
          ours.Canvas->Ellipse(ex, 22, ex + 9, 31);
          p.drawEllipse(QRect(ex, 22, 8, 8));
        }
      }
    }
    p.end();
    ours.Canvas.reset();
    EXPECT_EQ(ours.Image, theirs);
  }
}

// What GripPixels tells grip markers to set is what the canvas's own calls
// set: boxes, small ellipses and crosses along the axes after shapes alike,
// then a change, set through its answer on one canvas and by the calls on
// another, are the same pixels; and it tells only what the change leaves.
TEST(Canvas, GripPixelsSetWhatTheCanvasCallsSet)
{
  constexpr TColor kGrip = 0x3060C0, kOther = 0x20A040;
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(QColor(200, 40, 40));
  const TRegion clip = TRegion::Rect(6, 2, 40, 30);
  TRegion twoRects = TRegion::Rect(0, 0, 20, 14);
  twoRects.CombineWith(TRegion::Rect(24, 16, 48, 32), rcOr);
  struct TCase {
    const char* Name;
    std::function<void(TPainterCanvas&)> Change;
    bool Boxes, Lines, Ovals;
  };
  const TCase cases[] = {
      {"as they were", [](TPainterCanvas&) {}, true, true, true},
      {"clipped by a rectangle", [&](TPainterCanvas& C) { C.SelectClipRegion(&clip); }, true, true, true},
      {"clipped by two rectangles", [&](TPainterCanvas& C) { C.SelectClipRegion(&twoRects); }, false, false, false},
      {"moved", [](TPainterCanvas& C) { C.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, 3, 2}); }, false, false,
       false},
      {"mixed", [](TPainterCanvas& C) { C.SetRop2(R2_XORPEN); }, false, false, false},
      {"painter taken and moved",
       [](TPainterCanvas& C) {
         QPainter* native = C.NativePainter();
         ASSERT_NE(native, nullptr);
         native->translate(5, 3);
       },
       false, true, false},
      {"patterned", [&](TPainterCanvas& C) { C.SetBrush(TCanvasBrush{kGrip, bsSolid, pattern}); }, false, true,
       false},
      {"dotted", [](TPainterCanvas& C) { C.SetPen(Pen(kGrip, 1, psDot)); }, false, false, false},
      {"filled otherwise", [](TPainterCanvas& C) { C.SetBrush(TCanvasBrush{kOther, bsSolid, {}}); }, false, true,
       false},
      {"into a path", [](TPainterCanvas& C) { C.BeginPath(); }, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Surface told(48, 32), called(48, 32);
    for (Surface* s : {&told, &called}) {
      TPainterCanvas& canvas = *s->Canvas;
      canvas.SetPen(Pen(kGrip));
      canvas.SetBrush(TCanvasBrush{kGrip, bsSolid, {}});
      canvas.Rectangle(2, 2, 8, 8);
      canvas.Ellipse(12, 2, 20, 10);
      canvas.MoveTo(24, 2);
      canvas.LineTo(24, 8);
      c.Change(canvas);
    }
    TGripPixels px;
    const bool answered = told.Canvas->GripPixels(px);
    EXPECT_EQ(answered, c.Boxes || c.Lines || c.Ovals);
    EXPECT_EQ(answered && px.Boxes, c.Boxes);
    EXPECT_EQ(answered && px.Lines, c.Lines);
    EXPECT_EQ(answered && px.Ovals, c.Ovals);
    for (const bool byPixels : {true, false}) {
      TPainterCanvas& canvas = byPixels ? *told.Canvas : *called.Canvas;
      const bool may = byPixels && answered;
      for (const int x : {5, 12, 20, 38, 45}) {
        const int y = 16;
        if (may && px.Boxes && px.Holds(x - 3, y - 3, x + 2, y + 2))
          px.Box(x - 3, y - 3, x + 3, y + 3);
        else
          canvas.Rectangle(x - 3, y - 3, x + 3, y + 3);
      }
      for (const int x : {2, 8, 22, 36, 41}) {
        const int y = 22;
        if (may && px.Ovals && px.OvalSize == 8 &&
            px.Holds(x + px.OvalLeft, y + px.OvalTop, x + px.OvalRight, y + px.OvalBottom))
          px.Oval(x, y);
        else
          canvas.Ellipse(x, y, x + 8, y + 8);
      }
      for (const int x : {3, 16, 30, 38, 46}) {
        const int y = 5 + x % 4;
        if (may && px.Lines && px.Holds(x - 3, y - 3, x + 2, y + 2)) {
          px.Down(x, y - 3, y + 3);
          px.Across(y, x - 3, x + 3);
          canvas.MoveTo(x + 3, y);
        } else {
          canvas.MoveTo(x, y - 3);
          canvas.LineTo(x, y + 3);
          canvas.MoveTo(x - 3, y);
          canvas.LineTo(x + 3, y);
        }
      }
      // From where the last cross left the pen.
      canvas.SetPen(Pen(kOther));
      canvas.LineTo(10, 30);
    }
    told.Canvas.reset();
    called.Canvas.reset();
    EXPECT_EQ(told.Image, called.Image);
    EXPECT_GT(called.CountSet(), 60);
  }
}

// A canvas keeps the storage of the paths it uses up for the next path.
// Figures drawn one after another on one canvas (random runs of lines,
// curves, polygons and shapes into a path, used up by a stroke, a fill, both
// or a region, and curves stroked outside a path) leave exactly the paths,
// regions and pixels the same figures leave when each has a fresh canvas,
// under plain, scaled and mirrored transforms, thin and wide pens, and mixes.
TEST(Canvas, PathsOneAfterAnotherOnOneCanvasAreThoseOfFreshCanvases)
{
  std::mt19937 rng(1619);
  auto upTo = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  auto point = [&]() { return TPoint{upTo(90) - 10, upTo(70) - 10}; };
  const TCanvasTransform transforms[] = {{}, {1.5, 0, 0, 1.25, 0.5, -2}, {-1, 0, 0, 1, 60, 0}};
  enum Use { Stroke, Fill, Both, Region, Left };
  struct Figure {
    TCanvasTransform Transform;
    TCanvasPen Pen;
    TRop2 Rop;
    TRegionFill FillMode;
    bool InPath;
    Use UseUp;
    std::vector<std::pair<int, std::vector<TPoint>>> Steps;  // kind, points
  };
  std::vector<Figure> figures(240);
  for (Figure& f : figures) {
    f.Transform = transforms[upTo(3)];
    f.Pen = Pen(0x102030 * static_cast<TColor>(1 + upTo(5)), upTo(4) == 0 ? 3 : 1,
                upTo(5) == 0 ? psDot : psSolid, upTo(2) == 0);
    f.Rop = upTo(6) == 0 ? R2_XORPEN : R2_COPYPEN;
    f.FillMode = upTo(2) == 0 ? rfWinding : rfAlternate;
    f.InPath = upTo(5) != 0;
    f.UseUp = static_cast<Use>(upTo(5));
    const int steps = 1 + upTo(4);
    for (int s = 0; s < steps; ++s) {
      const int kind = f.InPath ? upTo(9) : 4 + upTo(2);
      std::vector<TPoint> pts;
      const int n = kind == 2 || kind == 3 ? 2 + upTo(5) : kind == 4 ? 1 + 3 * (1 + upTo(3)) : kind == 5 ? 3 * (1 + upTo(3))
                    : kind <= 1 || kind >= 7 ? (kind >= 7 ? 2 : 1) : 0;
      for (int i = 0; i < n; ++i)
        pts.push_back(point());
      // Now and then a run of whole-pixel straight pieces that comes back to where it began.
      if (kind == 3 && upTo(3) == 0)
        pts.push_back(pts.front());
      f.Steps.emplace_back(kind, std::move(pts));
    }
  }

  auto draw = [](TCanvas& C, const Figure& f) -> std::optional<TRegion> {
    C.SetWorldTransform(f.Transform);
    C.SetRop2(f.Rop);
    C.SetPen(f.Pen);
    C.SetBrush(TCanvasBrush{0x4080C0, bsSolid, {}});
    C.SetPolyFillMode(f.FillMode);
    if (f.InPath)
      C.BeginPath();
    for (const auto& [kind, p] : f.Steps) {
      switch (kind) {
      case 0: C.MoveTo(p[0].X, p[0].Y); break;
      case 1: C.LineTo(p[0].X, p[0].Y); break;
      case 2: C.Polygon(p.data(), p.size()); break;
      case 3: C.Polyline(p.data(), p.size()); break;
      case 4: C.PolyBezier(p.data(), p.size()); break;
      case 5: C.PolyBezierTo(p.data(), p.size()); break;
      case 6: C.CloseFigure(); break;
      case 7: C.Rectangle(p[0].X, p[0].Y, p[1].X, p[1].Y); break;
      default: C.Ellipse(p[0].X, p[0].Y, p[1].X, p[1].Y); break;
      }
    }
    if (!f.InPath)
      return std::nullopt;
    C.EndPath();
    switch (f.UseUp) {
    case Stroke: C.StrokePath(); break;
    case Fill: C.FillPath(); break;
    case Both: C.StrokeAndFillPath(); break;
    case Region: return C.PathToRegion();
    case Left: break;
    }
    return std::nullopt;
  };

  QImage kept(80, 60, QImage::Format_RGB32), fresh(80, 60, QImage::Format_RGB32);
  kept.fill(Qt::white);
  fresh.fill(Qt::white);
  TPainterCanvas one(&kept);
  for (size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "figure " << i);
    const Figure& f = figures[i];
    std::optional<TRegion> ownRegion, freshRegion;
    QPainterPath ownPath, freshPath;
    {
      TPainterCanvas alone(&fresh);
      // The pen position a figure starts from carries over on one canvas.
      alone.MoveTo(one.GetPenPos().X, one.GetPenPos().Y);
      freshRegion = draw(alone, f);
      freshPath = alone.GetPath();
    }
    ownRegion = draw(one, f);
    ownPath = one.GetPath();
    EXPECT_TRUE(SamePath(ownPath, freshPath));
    ASSERT_EQ(ownRegion.has_value(), freshRegion.has_value());
    if (ownRegion) {
      EXPECT_EQ(ownRegion->ToQRegion(), freshRegion->ToQRegion());
    }
    // A path left unused is dropped, as the fresh canvas going drops it.
    if (f.InPath && f.UseUp == Left)
      one.AbortPath();
  }
  EXPECT_EQ(kept, fresh);
}

// An ellipse or a run of cubic pieces taken into an empty path is held back
// until the path is read, added to or used up: whatever follows, the canvas
// leaves the pixels, paths and regions of a derived canvas, which builds
// every path at once; a held ellipse answers its box, whose outline is the
// path built.
TEST(Canvas, EllipsesHeldBackInAPathLeaveWhatTheBuiltPathLeaves)
{
  struct TBuilt : TPainterCanvas {
    using TPainterCanvas::TPainterCanvas;
  };
  using TStep = std::function<void(TCanvas&)>;
  const TPoint run[3] = {{3, 40}, {30, 2}, {60, 33}};
  const TPoint curve[4] = {{5, 5}, {50, 0}, {0, 45}, {58, 44}};
  struct Case {
    const char* Name;
    std::vector<TStep> After;  // after BeginPath and the ellipse or pieces
    bool Held;                 // the ellipse is held when the steps are done
  };
  const Case cases[] = {
      {"stroked", {[](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.StrokePath(); }}, false},
      {"filled", {[](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.FillPath(); }}, false},
      {"stroked and filled",
       {[](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.StrokeAndFillPath(); }},
       false},
      {"closed, stroked",
       {[](TCanvas& c) { c.CloseFigure(); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a second ellipse",
       {[](TCanvas& c) { c.Ellipse(20, 10, 41, 30); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a line on",
       {[](TCanvas& c) { c.LineTo(50, 20); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a move and a line",
       {[](TCanvas& c) { c.MoveTo(2, 2); }, [](TCanvas& c) { c.LineTo(40, 30); },
        [](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a box",
       {[](TCanvas& c) { c.Rectangle(10, 12, 44, 30); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.StrokeAndFillPath(); }},
       false},
      {"a polyline",
       {[&](TCanvas& c) { c.Polyline(run, 3); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a polygon",
       {[&](TCanvas& c) { c.Polygon(run, 3); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.FillPath(); }},
       false},
      {"curves",
       {[&](TCanvas& c) { c.PolyBezier(curve, 4); }, [&](TCanvas& c) { c.PolyBezierTo(curve + 1, 3); },
        [](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"a text",
       {[](TCanvas& c) { c.TextOut(4, 4, QStringLiteral("Ag")); }, [](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) { c.FillPath(); }},
       false},
      {"read, stroked",
       {[](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { (void)c.GetPath(); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"made a region",
       {[](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) {
          const TRegion r = c.PathToRegion();
          c.FillRegion(r);
        }},
       false},
      {"made a clip",
       {[](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.SelectClipPath(rcCopy); },
        [](TCanvas& c) {
          c.FillRect(TRect{0, 0, 64, 48});
        }},
       false},
      {"left closed", {[](TCanvas& c) { c.EndPath(); }}, true},
      {"left open", {}, true},
      {"begun again",
       {[](TCanvas& c) { c.BeginPath(); }, [](TCanvas& c) { c.LineTo(30, 40); },
        [](TCanvas& c) { c.EndPath(); }, [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"aborted", {[](TCanvas& c) { c.AbortPath(); }, [](TCanvas& c) { c.StrokePath(); }}, false},
      {"a run stroked after",
       {[](TCanvas& c) { c.EndPath(); }, [&](TCanvas& c) { canvas_line::Stroke(c, run, 3); },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
      {"moved, then stroked",
       {[](TCanvas& c) { c.EndPath(); },
        [](TCanvas& c) {
          c.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, 3, 2});
        },
        [](TCanvas& c) { c.StrokePath(); }},
       false},
  };
  TRegion twoBoxes = TRegion::Rect(4, 4, 30, 40);
  twoBoxes.CombineWith(TRegion::Rect(34, 10, 60, 44), rcOr);
  const TRegion box = TRegion::Rect(6, 5, 50, 40);
  struct State {
    const char* Name;
    TStep Set;
    bool Holds;  // a plain canvas holds the ellipse back
  };
  const State states[] = {
      {"plain", [](TCanvas&) {}, true},
      {"clipped to a box", [&](TCanvas& c) { c.SelectClipRegion(&box); }, true},
      {"clipped to two boxes", [&](TCanvas& c) { c.SelectClipRegion(&twoBoxes); }, true},
      {"xor", [](TCanvas& c) { c.SetRop2(R2_XORPEN); }, true},
      {"nothing painted", [](TCanvas& c) { c.SetRop2(R2_NOP); }, true},
      {"dashed", [](TCanvas& c) { c.SetPen(Pen(0x2050A0, 1, psDash)); }, true},
      {"wide", [](TCanvas& c) { c.SetPen(Pen(0x2050A0, 3, psSolid, true)); }, true},
      {"winding", [](TCanvas& c) { c.SetPolyFillMode(rfWinding); }, true},
      {"moved",
       [](TCanvas& c) {
         c.SetWorldTransform(TCanvasTransform{1, 0, 0, 1, 3, -2});
       },
       false},
  };
  // Boxes inside, over the edges, thin, of no width or no height, and one of no size (nothing taken).
  const TRect boxes[] = {{8, 6, 51, 37}, {-9, -4, 20, 15}, {40, 30, 80, 70}, {10, 10, 13, 12},
                         {5, 20, 5, 30}, {5, 20, 30, 20},  {7, 7, 7, 7},     {30, 2, 31, 46}};
  for (const State& st : states) {
    for (const TRect& b : boxes) {
      // Pieces over the box's corners and back to the start, then one with every point where the
      // path stands (left out, so that the closing piece's control point starts the walk).
      const TPoint pieces[10] = {{b.Left, b.Top},    {b.Right, b.Top}, {b.Left, b.Bottom}, {b.Right, b.Bottom},
                                 {b.Left, b.Bottom}, {b.Right, b.Top}, {b.Left, b.Top},    {b.Left, b.Top},
                                 {b.Left, b.Top},    {b.Left, b.Top}};
      for (const bool ellipse : {true, false}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message()
                       << st.Name << ", " << c.Name << (ellipse ? ", ellipse" : ", pieces") << ", box "
                       << b.Left << " " << b.Top << " " << b.Right << " " << b.Bottom);
          QImage plainImage(64, 48, QImage::Format_RGB32), builtImage(64, 48, QImage::Format_RGB32);
          plainImage.fill(Qt::white);
          builtImage.fill(Qt::white);
          TPainterCanvas plain(&plainImage);
          TBuilt built(&builtImage);
          TCanvas* both[2] = {&plain, &built};
          for (TCanvas* canvas : both) {
            canvas->SetPen(Pen(0x2050A0));
            canvas->SetBrush(TCanvasBrush{0x40C080, bsSolid, {}});
            st.Set(*canvas);
            canvas->BeginPath();
            if (ellipse)
              canvas->Ellipse(b.Left, b.Top, b.Right, b.Bottom);
            else
              canvas->PolyBezier(pieces, 10);
            for (const TStep& step : c.After) step(*canvas);
          }
          QRectF held;
          const bool empty = b.Left == b.Right && b.Top == b.Bottom;
          EXPECT_FALSE(built.HeldEllipse(held));
          ASSERT_EQ(plain.HeldEllipse(held), ellipse && c.Held && st.Holds && !empty);
          if (plain.HeldEllipse(held)) {
            EXPECT_EQ(held, QRectF(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top));
            EXPECT_TRUE(SamePath(TPainterCanvas::EllipseOutline(held), built.GetPath()));
          }
          EXPECT_TRUE(SamePath(plain.GetPath(), built.GetPath()));
          // The closed path made a region; a clip of the ellipse filled in.
          std::optional<TRegion> regions[2];
          for (int k = 0; k < 2; ++k) {
            TCanvas& canvas = *both[k];
            if (canvas.PathOpen()) continue;
            regions[k] = canvas.PathToRegion();
            canvas.BeginPath();
            canvas.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
            canvas.EndPath();
            canvas.SelectClipPath(rcAnd);
            canvas.FillRect(TRect{0, 0, 64, 48});
          }
          ASSERT_EQ(regions[0].has_value(), regions[1].has_value());
          if (regions[0]) {
            EXPECT_EQ(regions[0]->ToQRegion(), regions[1]->ToQRegion());
          }
          EXPECT_EQ(plainImage, builtImage);
        }
      }
    }
  }
}

// The canvas keeps the advance of each text per font and spacing: many texts
// (alike in length, alike in characters but made apart, in several heights,
// widths, styles and spacings, asked again after others) measure what the
// font's own metrics measure.
TEST(Canvas, TextExtentsKeptPerTextAndFontAnswerAsTheFontMeasures)
{
  Surface s;
  TFont font;
  font.Name = QStringLiteral("DejaVu Sans");
  const int32_t heights[] = {11, 14, -11};
  std::vector<QString> texts;
  for (int i = 0; i < 90; ++i)
    texts.push_back(QStringLiteral("W%1i").arg(i, 2, 10, QLatin1Char('0')));
  for (int round = 0; round < 2; ++round) {
    for (const int32_t h : heights) {
      for (const int32_t extra : {0, 3}) {
        for (const TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
          font.Height = h;
          font.Width = extra == 3 ? 5 : 0;
          font.Style = style;
          s.Canvas->SetFont(font);
          s.Canvas->SetTextCharacterExtra(extra);
          const QFontMetrics fm(FontToQFont(font, extra));
          for (size_t i = 0; i < texts.size(); i += round == 0 ? 1 : 7) {
            // The same characters in a string of their own.
            const QString text = round == 0 ? texts[i] : QString(texts[i].constData(), texts[i].size());
            SCOPED_TRACE(testing::Message() << text.toStdString() << " height " << h << " extra " << extra);
            EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{fm.horizontalAdvance(text), fm.height()}));
          }
        }
      }
    }
  }
}

// A text painted from its laid-out glyphs keeps the line's advance as its
// extent: short texts of narrow letters at small heights and negative
// spacings (advances below zero, halves among them, which the metrics round
// otherwise) and a text holding U+009C, then random texts in three faces
// (spaces at the ends, ligatures, Turkish letters, the soft hyphen, the
// no-break space and the C1 controls cp1254 decodes to), heights, widths, spacings and styles, each painted and then
// measured, against the font's own metrics.
TEST(Canvas, TextExtentsOfPaintedTextsAnswerAsTheFontMeasures)
{
  {
    Surface s(100, 60);
    TFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    for (int32_t h = 4; h <= 12; ++h) {
      for (const int32_t sign : {1, -1}) {
        for (int32_t extra = -4; extra <= -1; ++extra) {
          for (const QString& text : {QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("ff"),
                                      QStringLiteral("if"), QStringLiteral("l."),
                                      QStringLiteral("a\u009Cb")}) {
            font.Height = sign * h;
            s.Canvas->SetFont(font);
            s.Canvas->SetTextCharacterExtra(extra);
            s.Canvas->TextOut(10, 10, text);
            const QFontMetrics fm(FontToQFont(font, extra));
            SCOPED_TRACE(testing::Message() << text.toStdString() << " height " << font.Height << " extra " << extra);
            EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{fm.horizontalAdvance(text), fm.height()}));
          }
        }
      }
    }
  }
  std::mt19937 rng(2417);
  auto upTo = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  const QString letters = QStringLiteral("abcfilmoVAWT0123456789 .,-/()=+:fi\u00e7\u011f\u0131\u015f\u00f6\u00fc\u0130"
                                         "\u00ad\u00a0\u0081\u008d\u008e\u008f\u0090\u009d\u009e");
  const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("Arial")};
  const TFontStyles styles[] = {TFontStyles(0), TFontStyles(fsBold), TFontStyles(fsItalic)};
  Surface s(200, 120);
  for (int i = 0; i < 800; ++i) {
    TFont font;
    font.Name = faces[upTo(3)];
    font.Height = 4 + upTo(40);
    font.Width = upTo(3) == 0 ? 2 + upTo(20) : 0;
    font.Style = styles[upTo(3)];
    font.Escapement = upTo(4) == 0 ? upTo(3600) : 0;
    const int32_t extra = upTo(3) == 0 ? upTo(9) - 4 : 0;
    QString text;
    for (int n = 1 + upTo(9); n > 0; --n)
      text += letters[upTo(static_cast<int>(letters.size()))];
    // Apart from the texts before: a number no other draws.
    text += QString::number(i);
    if (upTo(3) == 0)
      text = upTo(2) == 0 ? text + QStringLiteral("  ") : QStringLiteral(" ") + text;
    s.Canvas->SetFont(font);
    s.Canvas->SetTextCharacterExtra(extra);
    s.Canvas->TextOut(upTo(100), upTo(60), text);
    const QFontMetrics fm(FontToQFont(font, extra));
    SCOPED_TRACE(testing::Message() << text.toStdString() << " height " << font.Height << " width " << font.Width
                                    << " extra " << extra);
    EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{fm.horizontalAdvance(text), fm.height()}));
  }
}

// Texts alike in length, each in storage of its own, differing in one
// character (first, inside, last; letters of other widths, a Turkish dotless
// i), at lengths about the short strings the laid-out texts keep beside
// their numbers, one drawn after the other: each sets the pixels drawText
// sets, and measured right after a drawing of it, the other text of the
// pair, the text in another font and the text itself measure what the font
// measures.
TEST(Canvas, TextsAlikeInLengthAreLaidOutEachAsItself)
{
  auto made = [](const QString& Text) { return QString(Text.constData(), Text.size()); };
  auto apart = [&](QString Text, qsizetype At, QChar C) {
    Text[At] = C;
    return made(Text);
  };
  const QString w15 = QStringLiteral("Boru 12 iiWW%:1"), w16 = w15 + QStringLiteral("i"),
                w17 = w16 + QStringLiteral("W"), w31 = w16 + w15;
  ASSERT_EQ(w16.size(), 16);
  struct Case {
    QString First, Then;
  };
  std::vector<Case> cases = {{QStringLiteral("i"), QStringLiteral("W")},
                             {QStringLiteral("iW"), QStringLiteral("Wi")},
                             {QStringLiteral("ab"), QStringLiteral("ab ")},
                             {QStringLiteral("kilit"), QStringLiteral("k\u0131lit")},
                             {QStringLiteral("Boru\u009C12"), QStringLiteral("Boru\u009C1W")},
                             {QStringLiteral("\u00e7\u011f\U0001F600"), QStringLiteral("\u00e7\u011f\U0001F601")}};
  for (const QString& w : {w15, w16, w17, w31})
    for (const qsizetype at : {qsizetype(0), w.size() / 2, w.size() - 1})
      cases.push_back({made(w), apart(w, at, w[at] == QLatin1Char('W') ? QLatin1Char('i') : QLatin1Char('W'))});
  TFont font, other;
  font.Name = other.Name = QStringLiteral("DejaVu Sans");
  font.Height = 13;
  other.Height = 17;
  for (const Case& c : cases) {
    Surface s(260, 40);
    s.Canvas->SetBkMode(true);
    s.Canvas->SetFont(font);
    for (const bool first : {true, false}) {
      const QString& text = first ? c.First : c.Then;
      const QString& pair = first ? c.Then : c.First;
      SCOPED_TRACE(testing::Message() << "'" << c.First.toStdString() << "' then '" << c.Then.toStdString()
                                      << "' at '" << text.toStdString() << "'");
      QImage expected = s.Image.copy();
      const QFont qfont = FontToQFont(font, 0);
      const QFontMetrics fm(qfont);
      {
        QPainter p(&expected);
        p.setFont(qfont);
        p.setPen(ToQColor(font.Color));
        p.drawText(QPoint(4, 6 + fm.ascent()), text);
      }
      s.Canvas->TextOut(4, 6, text);
      EXPECT_TRUE(s.Image == expected);
      EXPECT_EQ(s.Canvas->TextExtent(pair), (TSize{fm.horizontalAdvance(pair), fm.height()}));
      s.Canvas->TextOut(4, 6, text);
      s.Canvas->SetFont(other);
      const QFontMetrics otherFm(FontToQFont(other, 0));
      EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{otherFm.horizontalAdvance(text), otherFm.height()}));
      s.Canvas->SetFont(font);
      s.Canvas->TextOut(4, 6, text);
      EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{fm.horizontalAdvance(text), fm.height()}));
      s.Image.fill(Qt::white);
    }
  }
}

// A text painted where its laid-out entry was found before is drawn and
// measured as itself when anything that entry was kept under has changed
// since: its string (one character, longer, shorter, past the characters an
// entry keeps beside its numbers), face, height, width, bold, italic or
// spacing. Each is painted right after the text it was changed from was
// painted twice at that place, or at that place at its height and then at
// another (as a zoom and back paint it: the entry at the place then names
// the one at the first height), against drawText.
TEST(Canvas, TextsPaintedAtAKeptPlaceAreLaidOutEachAsThemselves)
{
  auto made = [](const QString& Text) { return QString(Text.constData(), Text.size()); };
  struct Case {
    const char* Name;
    std::function<void(TFont&, int32_t&, QString&)> Change;
  };
  const Case cases[] = {
      {"unchanged", [](TFont&, int32_t&, QString&) {}},
      {"a character", [](TFont&, int32_t&, QString& T) { T[5] = QLatin1Char('7'); }},
      {"a longer string", [](TFont&, int32_t&, QString& T) { T += QLatin1Char('W'); }},
      {"a shorter string", [](TFont&, int32_t&, QString& T) { T.chop(1); }},
      {"a long string", [](TFont&, int32_t&, QString& T) { T = T + T; }},
      {"a long string's last character", [](TFont&, int32_t&, QString& T) { T[T.size() - 1] = QLatin1Char('i'); }},
      {"the face", [](TFont& F, int32_t&, QString&) { F.Name = QStringLiteral("DejaVu Serif"); }},
      {"the height", [](TFont& F, int32_t&, QString&) { F.Height = 15; }},
      {"the width", [](TFont& F, int32_t&, QString&) { F.Width = 9; }},
      {"bold", [](TFont& F, int32_t&, QString&) { F.Style = fsBold; }},
      {"italic", [](TFont& F, int32_t&, QString&) { F.Style = fsItalic; }},
      {"the spacing", [](TFont&, int32_t& Extra, QString&) { Extra = 2; }},
  };
  for (const bool zoomedBack : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(zoomedBack ? "after another height" : "at one height");
      // A long string starts as two of the short one, so that the changed
      // string differs from it in the characters kept outside the entry.
      const bool longFirst = std::strncmp(c.Name, "a long string's", 15) == 0;
      Surface s(300, 40);
      s.Canvas->SetBkMode(true);
      TFont font;
      font.Name = QStringLiteral("DejaVu Sans");
      font.Height = 14;
      int32_t extra = 0;
      QString text = QStringLiteral("Boru 12 iiWW");
      if (longFirst)
        text = text + text;
      canvas_text::TPlace place;
      auto paint = [&]() {
        canvas_text::TPlaceScope scope(s.Canvas.get(), place);
        s.Canvas->SetFont(font);
        s.Canvas->SetTextCharacterExtra(extra);
        s.Canvas->TextOut(4, 6, text);
      };
      text = made(text);
      paint();
      if (zoomedBack) {
        font.Height = 19;
        paint();
        font.Height = 14;
      } else {
        paint();
      }
      ASSERT_NE(place.Item, 0u);
      s.Image.fill(Qt::white);
      c.Change(font, extra, text);
      text = made(text);
      QImage expected = s.Image.copy();
      const QFont qfont = FontToQFont(font, extra);
      const QFontMetrics fm(qfont);
      {
        QPainter p(&expected);
        p.setFont(qfont);
        p.setPen(ToQColor(font.Color));
        p.drawText(QPoint(4, 6 + fm.ascent()), text);
      }
      paint();
      EXPECT_TRUE(s.Image == expected);
      EXPECT_EQ(s.Canvas->TextExtent(text), (TSize{fm.horizontalAdvance(text), fm.height()}));
    }
  }
}

// Texts on an image set the pixels the painter's own text drawing sets (the
// canvas sets most glyphs straight into the image): random texts from a
// pool (so that texts come again, elsewhere), in four faces, heights from 2
// to 70 pixels (past the painter's glyph cache too), widths, spacings, bold
// and italic, in colours (a grayed text's grey among them), some turned or
// on a background, on a pattern of colours, on and off the image's edges,
// bare, under a rectangle, and under transforms moving by whole pixels and
// by part of one, on both image formats glyphs are set straight into (a
// premultiplied image with pixels not opaque too), each against drawText on
// a copy of the image taken before the text.
TEST(Canvas, TextsOnAnImageSetThePaintersOwnPixels)
{
  std::mt19937 rng(1617);
  auto upTo = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  const QString letters = QStringLiteral("abcfgijlmoqrsuyVAWTBQ0123456789 .,-/()=+:_|fi\u00e7\u011f\u0131\u015f\u00f6\u00fc\u0130\u00b0");
  std::vector<QString> pool;
  for (int i = 0; i < 60; ++i) {
    QString text;
    for (int n = 1 + upTo(12); n > 0; --n)
      text += letters[upTo(static_cast<int>(letters.size()))];
    pool.push_back(text);
  }
  const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("Arial"),
                           QStringLiteral("Liberation Serif")};
  const TFontStyles styles[] = {TFontStyles(0), TFontStyles(fsBold), TFontStyles(fsItalic),
                                TFontStyles(fsBold | fsItalic)};
  const TColor colours[] = {clBlack, clGray, 255, 0x008000, 0x800000, 0x3C9AE1, clWhite};
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage image(160, 90, format);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const int a = (x * 7 + y * 3) % 5 == 0 && format != QImage::Format_RGB32 ? 96 : 255;
        image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256, a));
      }
    TPainterCanvas canvas(&image);
    for (int i = 0; i < 700; ++i) {
      TFont font;
      font.Name = faces[upTo(4)];
      font.Height = (upTo(2) == 0 ? 1 : -1) * (2 + (upTo(8) == 0 ? upTo(69) : upTo(30)));
      font.Width = upTo(5) == 0 ? 2 + upTo(16) : 0;
      font.Style = styles[upTo(4)];
      font.Escapement = upTo(8) == 0 ? upTo(3600) : 0;
      font.Color = colours[upTo(7)];
      const int32_t extra = upTo(4) == 0 ? upTo(7) - 3 : 0;
      const bool transparent = upTo(10) != 0, clipped = upTo(4) == 0;
      const int move = upTo(6);  // 0-3: none; 4: whole pixels; 5: part of one
      const QString& text = pool[static_cast<size_t>(upTo(static_cast<int>(pool.size())))];
      const int32_t x = upTo(200) - 40, y = upTo(120) - 30;
      const QRect clip(upTo(80), upTo(50), 10 + upTo(90), 10 + upTo(50));
      TCanvasTransform transform;
      if (move == 4) {
        transform.eDx = upTo(21) - 10;
        transform.eDy = upTo(21) - 10;
      } else if (move == 5) {
        transform.eDx = 3.25;
        transform.eDy = -0.5;
      }
      QImage expected = image.copy();
      {
        const QFont qfont = FontToQFont(font, extra);
        const QFontMetrics fm(qfont);
        QPainter p(&expected);
        if (clipped)
          p.setClipRect(clip);
        QTransform local;
        local.translate(x, y);
        if (font.Escapement != 0)
          local.rotate(-(font.Escapement / 10.0));
        p.setWorldTransform(local * QTransform(1, 0, 0, 1, transform.eDx, transform.eDy));
        p.setFont(qfont);
        if (!transparent)
          p.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), ToQColor(clSilver));
        p.setPen(ToQColor(font.Color));
        p.drawText(QPoint(0, fm.ascent()), text);
      }
      canvas.SetWorldTransform(transform);
      if (clipped) {
        const TRegion region = TRegion::Rect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
        canvas.SelectClipRegion(&region);
      } else {
        canvas.SelectClipRegion(nullptr);
      }
      canvas.SetBkMode(transparent);
      canvas.SetBkColor(clSilver);
      canvas.SetFont(font);
      canvas.SetTextCharacterExtra(extra);
      canvas.TextOut(x, y, text);
      SCOPED_TRACE(testing::Message() << "text " << i << " '" << text.toStdString() << "' in " << font.Name.toStdString()
                                      << " height " << font.Height << " width " << font.Width << " style "
                                      << int(font.Style) << " turned " << font.Escapement << " extra " << extra
                                      << " at " << x << "," << y << " move " << move << " clipped " << clipped
                                      << " format " << int(format));
      ASSERT_TRUE(image == expected);
    }
  }
}

// Texts are painted without saving the painter's state: what a text leaves
// on the painter (its font, pen, mix and transform) changes nothing that
// follows. A run of texts in several fonts, colours, turns and backgrounds,
// under mixes, transforms and a clip, between lines, shapes and the painter
// handed out (drawing text in the font it holds), sets the pixels the same
// calls set when each has a fresh canvas in the same state.
TEST(Canvas, TextsLeaveThePainterAsTheyFoundIt)
{
  std::mt19937 rng(1620);
  auto upTo = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  struct State {
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TRop2 Rop = R2_COPYPEN;
    TFont Font;
    int32_t Extra = 0;
    bool Transparent = true;
    TCanvasTransform Transform;
    bool Clipped = false;
    TPoint At;
  };
  const TRegion clip = TRegion::Rect(6, 4, 100, 70);
  auto apply = [&](TCanvas& C, const State& S) {
    C.SetWorldTransform(S.Transform);
    C.SetRop2(S.Rop);
    C.SetPen(S.Pen);
    C.SetBrush(S.Brush);
    C.SetFont(S.Font);
    C.SetTextCharacterExtra(S.Extra);
    C.SetBkMode(S.Transparent);
    C.SetBkColor(0x80FFFF);
    C.SelectClipRegion(S.Clipped ? &clip : nullptr);
    C.MoveTo(S.At.X, S.At.Y);
  };
  auto act = [&](TCanvas& C, int Kind, const TPoint& P) {
    switch (Kind) {
    case 0: C.TextOut(P.X, P.Y, QStringLiteral("Boru %1").arg(P.X)); break;
    case 1: C.LineTo(P.X, P.Y); break;
    case 2: C.Rectangle(P.X, P.Y, P.X + 9, P.Y + 7); break;
    case 3: C.Ellipse(P.X, P.Y, P.X + 11, P.Y + 8); break;
    case 4: {
      TPoint run[3] = {P, {P.X + 12, P.Y + 5}, {P.X + 3, P.Y + 14}};
      C.Polyline(run, 3);
      break;
    }
    default:
      if (QPainter* p = C.NativePainter())
        p->drawText(QPointF(P.X, P.Y), QStringLiteral("Hq"));
      break;
    }
  };
  QImage kept(120, 90, QImage::Format_RGB32), fresh(120, 90, QImage::Format_RGB32);
  kept.fill(Qt::white);
  fresh.fill(Qt::white);
  TPainterCanvas one(&kept);
  State s;
  s.Font.Name = QStringLiteral("DejaVu Sans");
  State last = s;
  apply(one, s);
  for (int step = 0; step < 160; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    if (upTo(3) == 0) {
      s.Font.Color = 0x203040 * static_cast<TColor>(upTo(5));
      s.Font.Height = upTo(2) == 0 ? 12 : -9;
      s.Font.Escapement = upTo(4) == 0 ? 300 : 0;
      s.Extra = upTo(4) == 0 ? 2 : 0;
    }
    if (upTo(4) == 0) {
      s.Pen = Pen(0x0000C0 + 0x400000 * static_cast<TColor>(upTo(3)), upTo(3) == 0 ? 3 : 1);
      s.Brush = TCanvasBrush{s.Pen.Color, upTo(2) == 0 ? bsSolid : bsClear, {}};
    }
    if (upTo(6) == 0)
      s.Rop = upTo(2) == 0 ? R2_XORPEN : R2_COPYPEN;
    if (upTo(6) == 0)
      s.Transparent = !s.Transparent;
    if (upTo(8) == 0)
      s.Transform = upTo(2) == 0 ? TCanvasTransform{} : TCanvasTransform{1, 0, 0, 1, 7, -3};
    if (upTo(8) == 0)
      s.Clipped = !s.Clipped;
    const int kind = upTo(6);
    const TPoint p{upTo(110), upTo(80)};
    s.At = one.GetPenPos();
    // One canvas hears only what changed; a fresh one is given everything.
    if (!(s.Transform == last.Transform))
      one.SetWorldTransform(s.Transform);
    if (s.Rop != last.Rop)
      one.SetRop2(s.Rop);
    if (!(s.Pen == last.Pen))
      one.SetPen(s.Pen);
    if (s.Brush.Style != last.Brush.Style || s.Brush.Color != last.Brush.Color)
      one.SetBrush(s.Brush);
    one.SetFont(s.Font);
    one.SetTextCharacterExtra(s.Extra);
    one.SetBkMode(s.Transparent);
    if (s.Clipped != last.Clipped)
      one.SelectClipRegion(s.Clipped ? &clip : nullptr);
    last = s;
    act(one, kind, p);
    {
      TPainterCanvas alone(&fresh);
      apply(alone, s);
      act(alone, kind, p);
    }
    ASSERT_TRUE(kept == fresh);
  }
}

// Texts of plain characters are drawn from glyph runs shaped once per text
// and font: they set exactly the pixels the painter's own drawText sets, in
// every height, width, spacing, style and turn, and texts it cannot lay out
// so (tabs, controls, right-to-left scripts) are drawn by drawText.
TEST(Canvas, TextsDrawnFromKeptGlyphRunsSetThePixelsDrawTextSets)
{
  std::mt19937 rng(1621);
  auto upTo = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  const QString texts[] = {QStringLiteral("Boru 42"), QStringLiteral("ĞÜŞİÖÇ ğüşıöç"), QStringLiteral("W.i,l;l:"),
                           QStringLiteral("a\tb"), QStringLiteral("x\ny"), QStringLiteral("שלום abc"),
                           QStringLiteral("مرحبا"), QStringLiteral("fi ffl  end "), QString()};
  for (int k = 0; k < 160; ++k) {
    TFont font;
    font.Name = upTo(3) == 0 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
    font.Height = upTo(2) == 0 ? 4 + upTo(30) : -(4 + upTo(24));
    font.Width = upTo(3) == 0 ? 2 + upTo(12) : 0;
    font.Escapement = upTo(4) == 0 ? upTo(3600) : 0;
    font.Style = static_cast<TFontStyles>(upTo(16));
    font.Color = 0x102030 * static_cast<TColor>(1 + upTo(6));
    const int32_t extra = upTo(4) == 0 ? upTo(4) : 0;
    const QString& text = texts[static_cast<size_t>(upTo(9))];
    const int x = upTo(120), y = upTo(90);
    SCOPED_TRACE(testing::Message() << "case " << k << " " << text.toStdString() << " style " << int(font.Style)
                                    << " width " << font.Width << " turn " << font.Escapement << " extra " << extra
                                    << " height " << font.Height);
    Surface ours(160, 120);
    // Twice: laid out, then kept.
    for (int again = 0; again < 2; ++again) {
      ours.Canvas->SetFont(font);
      ours.Canvas->SetTextCharacterExtra(extra);
      ours.Canvas->TextOut(x, y, text);
    }
    ours.Canvas.reset();

    QImage theirs(160, 120, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    {
      QPainter p(&theirs);
      const QFont f = FontToQFont(font, extra);
      const QFontMetrics fm(f);
      QTransform local;
      local.translate(x, y);
      if (font.Escapement != 0)
        local.rotate(-(font.Escapement / 10.0));
      p.setWorldTransform(local);
      p.setFont(f);
      p.setPen(ToQColor(font.Color));
      for (int again = 0; again < 2; ++again)
        p.drawText(QPoint(0, fm.ascent()), text);
    }
    EXPECT_TRUE(ours.Image == theirs);
  }
}

// Texts the canvas may not set itself come out as the painter draws them:
// clips of several rectangles, transforms that scale, mirror or turn,
// images of other formats or of another pixel ratio; beside them texts it
// does set, on the image's edges and far from the origin.
TEST(Canvas, TextsLeftToThePainterStayThePainters)
{
  struct TCase {
    const char* Name;
    TCanvasTransform T;
    std::vector<QRect> Clip;
    int32_t X, Y, Height;
    QImage::Format Format;
    qreal Ratio = 1;
  };
  const int32_t far = (1 << 22) - 20;
  const TCase cases[] = {
      {"plain", {}, {}, 5, 5, -12, QImage::Format_RGB32},
      {"two rectangles", {}, {QRect(0, 0, 30, 40), QRect(40, 10, 40, 30)}, 5, 5, -14, QImage::Format_RGB32},
      {"clip past the image", {1, 0, 0, 1, 3, -2}, {QRect(100, 50, 100, 300)}, 90, 50, -20, QImage::Format_RGB32},
      {"scaled", {2, 0, 0, 2, 1, 1}, {}, 5, 5, -12, QImage::Format_RGB32},
      {"mirrored", {-1, 0, 0, 1, 150, 0}, {}, 5, 5, -12, QImage::Format_RGB32},
      {"flipped", {1, 0, 0, -1, 0, 80}, {}, 5, 5, -12, QImage::Format_RGB32},
      {"turned", {0, 1, -1, 0, 100, 0}, {}, 5, 5, -12, QImage::Format_RGB32},
      {"far", {1, 0, 0, 1, double(-far), double(-far)}, {}, far + 5, far + 5, -12, QImage::Format_RGB32},
      {"farther", {1, 0, 0, 1, double(-far - 100), 0}, {}, far + 110, 5, -12, QImage::Format_RGB32},
      {"one pixel", {}, {}, 5, 5, -1, QImage::Format_RGB32},
      {"63 pixels", {}, {}, -3, -10, -63, QImage::Format_RGB32},
      {"64 pixels", {}, {}, -3, -10, -64, QImage::Format_RGB32},
      {"premultiplied", {}, {}, 140, 80, -20, QImage::Format_ARGB32_Premultiplied},
      {"not premultiplied", {}, {}, 3, 3, -20, QImage::Format_ARGB32},
      {"RGBX", {}, {}, 5, 5, -12, QImage::Format_RGBX8888},
      {"ratio 2", {}, {}, 5, 5, -12, QImage::Format_RGB32, 2},
      {"ratio 1.5", {}, {}, 5, 5, -12, QImage::Format_ARGB32_Premultiplied, 1.5},
  };
  const QString text = QStringLiteral("AgWj fi \u0130\u011f 12");
  for (const TCase& c : cases) {
    QImage image(160, 90, c.Format);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256, (x + y) % 3 * 120));
    image.setDevicePixelRatio(c.Ratio);
    TFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Height = c.Height;
    font.Color = 0x3C9AE1;
    TRegion clip;
    for (const QRect& r : c.Clip)
      clip.CombineWith(TRegion::Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), rcOr);
    QImage expected = image.copy();
    {
      const QFont qfont = FontToQFont(font, 0);
      const QFontMetrics fm(qfont);
      QPainter p(&expected);
      if (!c.Clip.empty())
        p.setClipRegion(clip.ToQRegion());
      QTransform local;
      local.translate(c.X, c.Y);
      p.setWorldTransform(local * QTransform(c.T.eM11, c.T.eM12, c.T.eM21, c.T.eM22, c.T.eDx, c.T.eDy));
      p.setFont(qfont);
      p.setPen(ToQColor(font.Color));
      p.drawText(QPoint(0, fm.ascent()), text);
    }
    {
      TPainterCanvas canvas(&image);
      canvas.SetWorldTransform(c.T);
      if (!c.Clip.empty())
        canvas.SelectClipRegion(&clip);
      canvas.SetBkMode(true);
      canvas.SetFont(font);
      canvas.TextOut(c.X, c.Y, text);
    }
    EXPECT_TRUE(image == expected) << c.Name;
  }
}
