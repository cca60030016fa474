// Figure fills: every kind drawn inside a turned rectangle and a closed
// polyline on a real image, hatch members counted and placed, rebuilds
// counted, native fill, and the fill settings kept by the record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <numbers>
#include <memory>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureFill.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRFillStyles.h"
#include "platform/Canvas.h"
#include "tests/cad/figures/EllipseTestSupport.h"
#include "tests/cad/figures/RecordBytes.h"
#include "tests/cad/figures/TestFigureClasses.h"

namespace {

/// An engine with identity conversions on a white image.
using FillBench = ellipse_test::ImageBench;

/// A rectangle without outline, turned by 30 degrees about (100, 100).
std::unique_ptr<TRectangle> TurnedRect()
{
  // The corners given here are placeholders until SetPoint replaces all four below. The pen is
  // clear, so whatever is painted comes from the fill.
  auto r = std::make_unique<TRectangle>(1, 0, 0, 1, 1, psClear, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  // Corners relative to the centre of a 120 x 70 rectangle. The first one lands at x = 100 - 51.96
  // + 17.5 = 65.54 and y = 100 - 30 - 30.31 = 39.69.
  const TDoublePoint local[4] = {{-60, -35, 0}, {60, -35, 0}, {60, 35, 0}, {-60, 35, 0}};
  for (int i = 0; i < 4; ++i)
    r->SetPoint(i + 1, DoublePoint(100 + local[i].X * c - local[i].Y * s, 100 + local[i].X * s + local[i].Y * c));
  return r;
}

/// An L-shaped closed polyline without outline.
std::unique_ptr<TPolyline> LShape()
{
  // The shape is concave: its bounding box has an empty notch from (90, 90) to (170, 170). A fill
  // clipped only to the bounds would show up there.
  const TDoublePointArr pts = {{30, 30, 0}, {170, 30, 0}, {170, 90, 0}, {90, 90, 0}, {90, 170, 0}, {30, 170, 0}};
  return std::make_unique<TPolyline>(pts, 1, psClear, clBlack, bsSolid, clRed, rsNone, true, nullptr, 1, nullptr);
}

QPainterPath OutlineOf(TFigure& F)
{
  QPolygonF poly;
  // Points count from 1. They are joined by straight lines, which fits the two shapes used here
  // but would not follow curved segments.
  for (int i = 1; i <= F.PointCount; ++i)
    poly << QPointF(F.GetPoint(i).X, F.GetPoint(i).Y);
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  return path;
}

struct Spread {
  int Inside = 0;   ///< painted pixels inside the outline
  int Outside = 0;  ///< painted pixels clear of the outline and its edge
};

// Sorts every pixel that is not white by where its centre lies. White paint cannot be told from
// the background, so figures measured here need at least some other colour in their fill.
Spread PaintedPixels(const QImage& Image, TFigure& F)
{
  const QPainterPath outline = OutlineOf(F);
  QPainterPathStroker stroker;
  // A stroke 4 wide reaches 2 units to each side of the outline. Pixels in that band count neither
  // as inside nor as outside, so rounding and smoothing at the edge cannot fail a test.
  stroker.setWidth(4);
  const QPainterPath edge = stroker.createStroke(outline);
  Spread s;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      if (Image.pixel(x, y) == qRgb(255, 255, 255))
        continue;
      // The pixel is judged by its centre, half a unit in from its corner.
      const QPointF c(x + 0.5, y + 0.5);
      if (edge.contains(c))
        continue;
      (outline.contains(c) ? s.Inside : s.Outside)++;
    }
  return s;
}

/// Draws F once with a fresh fill state on a new bench.
QImage DrawOnce(TFigure& F, FillBench& B)
{
  F.Draw(B.Engine, false);
  // Flush comes before the image is taken, so that what Draw painted is in it.
  B.Flush();
  return B.Image;
}

}  // namespace

TEST(TFigureFill, EveryKindIsPaintedInsideTheOutlineOnly)
{
  struct Case {
    const char* Name;
    int32_t Style;
    uint8_t Sub;
  };
  // Sub chooses within a style: for 21 it is the hatch kind, for 22 the gradient kind and for 23
  // the texture, where 25 stands for a picture file.
  std::vector<Case> cases = {{"solid", 0, 0}, {"picture", 23, 25}};
  // Codes 1 and 8 are left out because they paint nothing; NoFillCodesDrawNothing covers them.
  for (int code : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
    cases.push_back({"code", code, 0});
  for (uint8_t k = 1; k <= 11; ++k)
    cases.push_back({"hatch kind", 21, k});
  for (uint8_t k : {2, 9, 16, 23})
    cases.push_back({"gradient kind", 22, k});
  for (uint8_t k : {3, 12, 24})
    cases.push_back({"pattern", 23, k});

  for (bool polyline : {false, true})
    for (const Case& c : cases) {
      // The message turns Sub into an int, since a uint8_t would be streamed as a character.
      SCOPED_TRACE(testing::Message() << (polyline ? "polyline " : "turned rectangle ") << c.Name << " "
                                      << c.Style << "/" << int(c.Sub));
      std::unique_ptr<TFigure> f = polyline ? std::unique_ptr<TFigure>(LShape()) : std::unique_ptr<TFigure>(TurnedRect());
      f->BrushStyle = c.Style;
      // All three settings get the same number, which spares a branch on the style.
      f->HatchKind = f->GradientKind = f->TextureIndex = c.Sub;
      // The file does not exist, so the picture case paints the black cross of MissingPictureTile,
      // which still counts as painted pixels.
      f->SetPictureFile(QStringLiteral("/nonexistent/picture.png"));
      f->SetHatchSpacing(6);
      f->PatternColor = clBlue;
      // Hatches on a clear back, so the members themselves must show.
      f->BrushColor = (c.Style >= 2 && c.Style <= 7) || c.Style == 21 ? clNone : clYellow;
      FillBench b;
      const Spread s = PaintedPixels(DrawOnce(*f, b), *f);
      // The lower limit is small because a hatch covers only thin lines of the area. Outside the
      // edge band not one pixel is allowed.
      EXPECT_GT(s.Inside, 200);
      EXPECT_EQ(s.Outside, 0);
    }
}

TEST(TFigureFill, NoFillCodesDrawNothing)
{
  // 24 and 200 lie above the highest fill code used here, 23, and -1 lies below the lowest. Like 1
  // and 8 they must leave the image white.
  for (int code : {1, 8, 24, 200, -1}) {
    SCOPED_TRACE(code);
    auto f = TurnedRect();
    f->BrushStyle = code;
    FillBench b;
    const Spread s = PaintedPixels(DrawOnce(*f, b), *f);
    EXPECT_EQ(s.Inside + s.Outside, 0);
  }
}

TEST(TFigureFill, SolidAndHatchBackColourFillTheWholeOutline)
{
  // Codes 2-7 are no longer the platform's hatch brush: the hatch group on
  // the back colour, inside the clip.
  for (int code : {0, 21}) {
    SCOPED_TRACE(code);
    auto f = LShape();
    f->SetHatchFill(1, clBlue, clYellow, 10);
    // The style is written after SetHatchFill because that call switches the figure to a hatch.
    // With 0 the hatch settings stay in place, but only the yellow is filled.
    f->BrushStyle = code;
    FillBench b;
    const QImage img = DrawOnce(*f, b);
    // Members lie at y = 30 + 10 * n, so y = 155 falls between those at 150 and 160 and shows the
    // back colour in both cases.
    EXPECT_EQ(img.pixel(60, 155), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(150, 150), qRgb(255, 255, 255));  // the L's notch
    if (code == 21) {
      EXPECT_EQ(img.pixel(60, 30 + 10 * 4), qRgb(0, 0, 255));  // a member on y = 70
    }
  }
}

TEST(TFigureFill, HatchMemberCountsAndDirections)
{
  // Bounds (0, 0)-(20, 10), spacing 2: the work rectangle reaches (24, 14).
  struct Case {
    uint8_t Kind;
    int Members;
  };
  // The crossed kinds add up their two directions: kind 3 has 10 + 15 = 25 members, as kinds 1 and
  // 2 together, and kind 6 has 16 + 16 = 32, as kinds 4 and 5.
  const Case cases[] = {{1, 10}, {2, 15}, {3, 25}, {4, 16}, {5, 16}, {6, 32},
                        {7, 80}, {8, 96}, {9, 107}, {10, 111}, {11, 144}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TRectangle r(1, 0, 0, 20, 10, psSolid, clBlack, 21, clWhite, nullptr, 1, nullptr);
    // The fill is made directly and not by drawing the figure, so the group can be examined just
    // as Rebuild leaves it, without an engine.
    TFigureFill fill(&r, c.Kind, fkHatch, 2.0);
    fill.ForeColor = clBlue;
    fill.Rebuild();
    ASSERT_TRUE(fill.HatchGroup);
    EXPECT_EQ(fill.HatchGroup->MemberCount(), c.Members);
    const TFigure& first = *fill.HatchGroup->GetMember(0);
    const TDoublePoint a = first.GetPoint(1), e = first.GetPoint(2);
    switch (c.Kind) {
      case 1:
        ExpectPoint(a, 0, 0);
        // A member spans the work rectangle, to x = 24, and not only the figure's width of 20.
        // Cutting it to the outline is left to the clip when drawing.
        ExpectPoint(e, 24, 0);
        ExpectPoint(fill.HatchGroup->GetMember(1)->GetPoint(1), 0, 2);
        break;
      case 2: ExpectPoint(a, 0, 0); ExpectPoint(e, 0, 14); break;
      case 4:  // x + y constant, from the minimum corner
        ExpectPoint(a, 0, 0);
        ExpectPoint(e, -14, 14);
        EXPECT_NEAR(fill.HatchGroup->GetMember(1)->GetPoint(1).X, 2 * std::sqrt(2.0), 1e-9);
        break;
      case 5:  // x - y constant, the first ending at the minimum-x, maximum-y corner
        ExpectPoint(a, -14, 0);
        ExpectPoint(e, 0, 14);
        break;
      case 7: {  // squares: the first cell left of the upward scan line, then its diagonal neighbour
        EXPECT_EQ(first.ClassName(), QStringLiteral("TRectangle"));
        // Cells use the native fill, so painting one does not build a fill object of its own. With
        // the clear pen the brush colour alone is seen.
        EXPECT_EQ(first.NativeFill, 1);
        EXPECT_EQ(first.PenStyle, psClear);
        EXPECT_EQ(first.BrushColor, clBlue);
        ExpectPoint(first.GetPoint(1), 0, 0);
        ExpectPoint(first.GetPoint(2), 0, 2);
        ExpectPoint(first.GetPoint(3), -2, 2);
        const TFigure& next = *fill.HatchGroup->GetMember(1);
        // Each cell starts at the opposite corner of the one before: the first ends at (-2, 2), so
        // the second runs from there to (-4, 4).
        ExpectPoint(next.GetPoint(1), -2, 2);
        ExpectPoint(next.GetPoint(3), -4, 4);
        break;
      }
      case 9: {  // the first course one spacing below the bounds, then its joints
        ExpectPoint(a, 0, -2);
        ExpectPoint(e, 24, -2);
        const TFigure& joint = *fill.HatchGroup->GetMember(1);
        ExpectPoint(joint.GetPoint(1), 0, -2);
        ExpectPoint(joint.GetPoint(2), 0, 0);
        const TFigure& shifted = *fill.HatchGroup->GetMember(2);
        // The first joint stands at x = 0 between y = -2 and 0. In the next course, from 0 to 2,
        // the joint is at x = 1.9, so the two do not form one line.
        ExpectPoint(shifted.GetPoint(1), 1.9, 0);
        ExpectPoint(shifted.GetPoint(2), 1.9, 2);
        break;
      }
      default: break;
    }
    // Kinds 7 and 8 are excluded from the line checks; the cells of kind 7 are rectangles, as
    // tested above.
    if (c.Kind <= 6 || c.Kind >= 9) {
      EXPECT_EQ(first.ClassName(), QStringLiteral("TLine"));
      EXPECT_EQ(first.PenColor, clBlue);
      EXPECT_EQ(first.PenWidth, 1);
    }
  }
}

TEST(TFigureFill, HatchesThatCannotBeBuiltDrawOnlyTheirBackColour)
{
  struct Case {
    const char* Name;
    double Spacing;
    double Size;
  };
  // The last case has a valid spacing but would need 1000 / 0.01 = 100,000 lines in each of the
  // two directions of kind 3, so the build is refused for its count.
  const Case cases[] = {{"zero", 0, 100},   {"negative", -3, 100},          {"NaN", std::nan(""), 100},
                        {"infinite", INFINITY, 100}, {"too many members", 0.01, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRectangle r(1, 0, 0, c.Size, c.Size, psClear, clBlack, 21, clYellow, nullptr, 1, nullptr);
    r.SetHatchFill(3, clBlue, clYellow, c.Spacing);
    FillBench b;
    r.Draw(b.Engine, false);
    b.Flush();
    ASSERT_TRUE(r.Fill);
    EXPECT_FALSE(r.Fill->HatchGroup);
    // A refused build also clears Dirty. The fill counts as up to date without a group, so the
    // hopeless build is not tried again at each drawing.
    EXPECT_FALSE(r.Fill->Dirty);
    EXPECT_EQ(b.Image.pixel(50, 50), qRgb(255, 255, 0));
  }
}

TEST(TFigureFill, PictureTiles)
{
  // The black cross of a picture that cannot be read.
  const QImage cross = TFigureFill::MissingPictureTile();
  ASSERT_EQ(cross.size(), QSize(128, 128));
  // These points lie on the two diagonals of the tile: x = y on one, x + y = 128 on the other. The
  // white points below lie on its middle axes, away from both.
  for (QPoint p : {QPoint(0, 0), QPoint(64, 64), QPoint(100, 100), QPoint(127, 1), QPoint(1, 127)})
    EXPECT_EQ(cross.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(64, 10), QPoint(10, 64), QPoint(127, 64)})
    EXPECT_EQ(cross.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath(QStringLiteral("tile.png"));
  QImage red(8, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(good));
  const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
  // Opening a named pipe for reading waits until something writes to it. A loader that opened the
  // path without looking at its type first would hang the test here.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString junk = dir.filePath(QStringLiteral("junk.png"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // A top-down bitmap (negative height in its header) of 2 x 16.7 million
  // pixels in 65 bytes: its size is not known before decoding.
  const QString tall = dir.filePath(QStringLiteral("tall.bmp"));
  {
    QFile f(tall);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromBase64("Qk1GAAAAJQAAADYFAAAoAAAAAgAAAAL7AP8BABgAAAAAAMJQTQATCwAAAAACAAAAAAAIRwAAAAAAAAAAAAAAAAA="));
  }
  EXPECT_EQ(TFigureFill::LoadPictureTile(good).size(), QSize(8, 4));
  // Every path in this list must give a null image, whether the trouble is the kind of file, its
  // content, its size or its absence.
  for (const QString& bad : {fifo, junk, tall, dir.path(), dir.filePath(QStringLiteral("missing.png")), QString()})
    EXPECT_TRUE(TFigureFill::LoadPictureTile(bad).isNull()) << bad.toStdString();

  // A 10 x 5 figure at scale 1 (6 pixels per unit) gets a 60 x 30 tile bitmap.
  for (const QString& file : {good, fifo}) {
    SCOPED_TRACE(file.toStdString());
    TRectangle r(1, 0, 0, 10, 5, psClear, clBlack, 23, clWhite, nullptr, 1, nullptr);
    r.SetPictureFill(file, 1);
    FillBench b;
    r.Draw(b.Engine, false);
    ASSERT_TRUE(r.Fill);
    EXPECT_EQ(r.Fill->TileBitmap.size(), QSize(60, 30));
    // Pixel (0, 0) tells the two apart: the good file is red all over, while the replacement cross
    // has its black diagonal there.
    const QRgb corner = r.Fill->TileBitmap.pixel(0, 0);
    EXPECT_EQ(corner, file == good ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
  }
}

TEST(TFigureFill, TileScaleCodesAndAHugeFigureTiledWithABrush)
{
  // Codes 1, 2 and 3 give 6, 4 and 3 pixels per unit. Codes out of range take the nearest end: -5
  // counts as 1 and 9 as 3.
  for (auto [code, factor] : std::vector<std::pair<int, int>>{{-5, 6}, {1, 6}, {2, 4}, {3, 3}, {9, 3}})
    EXPECT_EQ(TFigureFill::TilePixelsPerUnit(code), factor) << code;

  // A 100 m slab at 6 pixels per unit would need a bitmap of 3.6e11 pixels:
  // it is laid with a brush, and shows the picture a small figure shows.
  auto draw = [](double Size) {
    TRectangle r(1, 0, 0, Size, Size, psClear, clBlack, 23, clWhite, nullptr, 1, nullptr);
    r.SetTextureFill(18, 1);
    // The image shows only the first 60 x 60 units of either figure, one unit a pixel, so both
    // sizes can be compared at the same points.
    FillBench b(60, 60);
    r.Draw(b.Engine, false);
    b.Flush();
    // Just one of the two is set. At size 100 the bitmap is 600 pixels a side and is built; at
    // 100,000 it would be 600,000 a side, so a repeating brush tile takes its place.
    EXPECT_EQ(r.Fill->TileBitmap.isNull(), Size > 1000);
    EXPECT_EQ(r.Fill->BrushTile.isNull(), Size <= 1000);
    return b.Image;
  };
  const QImage small = draw(100);
  const QImage huge = draw(100000);
  // Pattern 18 is a checkerboard of 16-pixel cells: a world unit spans 6 of
  // them, so (1, 1) lies in a light cell and (4, 1) in a dark one.
  EXPECT_EQ(qRed(small.pixel(1, 1)), 235);
  EXPECT_EQ(qRed(small.pixel(4, 1)), 40);
  for (QPoint p : {QPoint(1, 1), QPoint(4, 1), QPoint(4, 4), QPoint(14, 40), QPoint(51, 22)})
    EXPECT_EQ(huge.pixel(p), small.pixel(p)) << p.x() << "," << p.y();
}

TEST(TFigureFill, SettersRebuildOnlyOnChange)
{
  struct Step {
    const char* Name;
    std::function<void(TFigure&)> Change;
    // The steps of a case act on one figure in turn, so this number includes the rebuilds of the
    // steps before it.
    int Rebuilds;  // total after the change and one drawing
  };
  struct Case {
    const char* Name;
    std::function<void(TFigure&)> Setup;
    std::vector<Step> Steps;
  };
  // What costs a rebuild depends on the kind. A gradient is rebuilt for either colour, whereas
  // tiles and hatches take new colours without one. A setting of another kind, such as the hatch
  // spacing on a gradient, changes nothing. A picture is rebuilt for a different path but not when
  // the same one is set again.
  const std::vector<Case> cases = {
      {"tile",
       [](TFigure& f) { f.SetTextureFill(3, 2); },
       {{"unchanged", [](TFigure&) {}, 1},
        {"back colour", [](TFigure& f) { f.BrushColor = clGreen; }, 1},
        {"pattern colour", [](TFigure& f) { f.PatternColor = clGreen; }, 1},
        {"scale", [](TFigure& f) { f.TextureScale = 3; }, 2},
        {"texture", [](TFigure& f) { f.TextureIndex = 4; }, 3}}},
      {"gradient",
       [](TFigure& f) { f.SetGradientFill(1, clBlue, clWhite); },
       {{"unchanged", [](TFigure&) {}, 1},
        {"back colour", [](TFigure& f) { f.BrushColor = clGreen; }, 2},
        {"second colour", [](TFigure& f) { f.PatternColor = clRed; }, 3},
        {"hatch spacing", [](TFigure& f) { f.SetHatchSpacing(7); }, 3}}},
      {"hatch",
       [](TFigure& f) { f.SetHatchFill(2, clBlue, clWhite, 4); },
       {{"hatch colour", [](TFigure& f) { f.PatternColor = clRed; }, 1},
        {"back colour", [](TFigure& f) { f.BrushColor = clGreen; }, 1},
        {"spacing", [](TFigure& f) { f.SetHatchSpacing(5); }, 2},
        {"kind", [](TFigure& f) { f.HatchKind = 3; }, 3},
        {"to a gradient", [](TFigure& f) { f.SetGradientFill(3, clBlue, clWhite); }, 4}}},
      {"picture",
       [](TFigure& f) { f.SetPictureFill(QStringLiteral("/nonexistent/a.png"), 2); },
       {{"same file", [](TFigure& f) { f.SetPictureFill(QStringLiteral("/nonexistent/a.png"), 2); }, 1},
        {"other file", [](TFigure& f) { f.SetPictureFill(QStringLiteral("/nonexistent/b.png"), 2); }, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRectangle r(1, 0, 0, 40, 30, psClear, clBlack, bsSolid, clWhite, nullptr, 1, nullptr);
    c.Setup(r);
    FillBench b;
    r.Draw(b.Engine, false);
    ASSERT_TRUE(r.Fill);
    // The fill object is there after the first drawing, and that drawing accounts for the first
    // rebuild.
    EXPECT_EQ(r.Fill->RebuildCount(), 1);
    for (const Step& s : c.Steps) {
      SCOPED_TRACE(s.Name);
      s.Change(r);
      // The count is read after a further drawing, so a rebuild put off until the figure is
      // painted is included.
      r.Draw(b.Engine, false);
      EXPECT_EQ(r.Fill->RebuildCount(), s.Rebuilds);
    }
  }
}

TEST(TFigureFill, NewHatchColourRecoloursTheMembersInPlace)
{
  TRectangle r(1, 0, 0, 40, 30, psClear, clBlack, bsSolid, clWhite, nullptr, 1, nullptr);
  r.SetHatchFill(7, clBlue, clWhite, 4);
  FillBench b;
  r.Draw(b.Engine, false);
  r.PatternColor = clRed;
  r.Draw(b.Engine, false);
  ASSERT_TRUE(r.Fill->HatchGroup);
  // The count stays at 1, so the red members are the ones built in blue. Both pen and brush have
  // to change: kind 7 is made of cells whose visible colour is the brush.
  EXPECT_EQ(r.Fill->RebuildCount(), 1);
  EXPECT_EQ(r.Fill->HatchGroup->GetMember(0)->PenColor, clRed);
  EXPECT_EQ(r.Fill->HatchGroup->GetMember(0)->BrushColor, clRed);
}

TEST(TFigureFill, PrintingRebuildsAtEveryDrawing)
{
  TRectangle r(1, 0, 0, 40, 30, psClear, clBlack, bsSolid, clWhite, nullptr, 1, nullptr);
  r.SetHatchFill(1, clBlue, clWhite, 4);
  FillBench b;
  r.Draw(b.Engine, false);
  b.Engine.Printing = true;
  r.Draw(b.Engine, false);
  r.Draw(b.Engine, false);
  // One rebuild comes from the screen drawing and one from each printed drawing, although no
  // setting changed in between.
  EXPECT_EQ(r.Fill->RebuildCount(), 3);
  b.Engine.Printing = false;
  r.Draw(b.Engine, false);
  // Back on the screen the group left by the last printed drawing is used as it is, so the count
  // does not move.
  EXPECT_EQ(r.Fill->RebuildCount(), 3);
  EXPECT_TRUE(r.Fill->HatchGroup);
}

TEST(TFigureFill, NativeFillUsesThePlainBrushAndBuildsNothing)
{
  RegisterTestFigureClasses();
  TVectrune drawing;
  struct Case {
    const char* Name;
    bool DrawingWide;
    int32_t Style;
    QRgb Inside;
  };
  const Case cases[] = {{"figure, solid", false, bsSolid, qRgb(255, 255, 0)},
                        {"drawing, solid", true, bsSolid, qRgb(255, 255, 0)},
                        {"drawing, clear", true, bsClear, qRgb(255, 255, 255)},
                        {"figure, hatch", false, 21, qRgb(255, 255, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    drawing.NativeFill = c.DrawingWide;
    TRectangle r(1, 10, 10, 90, 60, psClear, clBlack, bsSolid, clYellow, nullptr, 1, &drawing);
    r.SetHatchFill(3, clBlue, clYellow, 4);
    // The style follows SetHatchFill, which would otherwise leave every case a hatch. The hatch
    // settings stay behind and must have no effect under native fill.
    r.BrushStyle = c.Style;
    // The flag is set either on the drawing or on the figure, never on both, so each is shown to
    // be enough alone.
    r.NativeFill = c.DrawingWide ? 0 : 1;
    FillBench b;
    r.Draw(b.Engine, false);
    b.Flush();
    // Under native fill no fill object is created at all, not even for the hatch style.
    EXPECT_FALSE(r.Fill);
    if (c.Style != 21) {
      EXPECT_EQ(b.Image.pixel(50, 30), c.Inside);
    }
  }
  drawing.NativeFill = false;
}

TEST(TFigureFill, FillSettingsSurviveTheRecordAndTakeTheDrawingsPatternColour)
{
  RegisterTestFigureClasses();
  // The record is turned back into an object through the registered classes, so TRectangle has to
  // be known before ReadRecord runs.
  RegisterFigureClass(TRectangle::StaticClass());
  TVectrune drawing;
  // A value that none of the cases sets, so finding it on a figure later shows that it came from
  // the drawing.
  drawing.DefaultPatternColor = 0x123456;
  struct Case {
    const char* Name;
    std::function<void(TFigure&)> Set;
  };
  const std::vector<Case> cases = {
      {"hatch", [](TFigure& f) { f.SetHatchFill(9, clBlue, clYellow, 3.5); }},
      {"gradient", [](TFigure& f) { f.SetGradientFill(17, clRed, clWhite); }},
      {"texture", [](TFigure& f) { f.SetTextureFill(12, 3); }},
      {"picture", [](TFigure& f) { f.SetPictureFill(QStringLiteral("C:\\Resim\\zemin.bmp"), 1); }},
      {"code", [](TFigure& f) { f.BrushStyle = 17; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRectangle r(1, 0, 0, 40, 30, psSolid, clBlack, bsSolid, clWhite, nullptr, 1, &drawing);
    c.Set(r);
    const QByteArray saved = RecordOf(r);
    // The base record holds the fill items at their places.
    EXPECT_TRUE(saved.contains(Bytes().U8(93, r.HatchKind).U8(94, r.GradientKind).U8(95, r.TextureIndex).B));
    // The three kind bytes above are searched as one run and must follow each other directly.
    // Spacing and scale are searched separately, so their distance from that run does not matter.
    EXPECT_TRUE(saved.contains(Bytes().D(223, r.HatchSpacing()).B));
    EXPECT_TRUE(saved.contains(Bytes().I32(33, r.TextureScale).B));
    std::unique_ptr<TFigure> back = ReadRecord(saved, &drawing);
    ASSERT_TRUE(back);
    // The bytes agree even where the pattern colours differ, as in the hatch case with blue before
    // and the drawing's default after. The record therefore does not carry that colour.
    EXPECT_EQ(RecordOf(*back), saved);
    EXPECT_EQ(back->BrushStyle, r.BrushStyle);
    EXPECT_EQ(back->PictureFile(), r.PictureFile());
    // The reading side takes the colour from the drawing, whatever the figure had when it was
    // saved.
    EXPECT_EQ(back->PatternColor, TColor(0x123456));
  }
}
