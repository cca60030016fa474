// Printing a real offscreen drawing on the fake printer (one page, tiles,
// strips, pen widths, transparent pictures) and through QPrinter into a PDF.

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cad/figures/TLayer.h"
#include "platform/Printer.h"
#include "platform/Ui.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"

namespace {

class DrawingPrintTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    D->SetWorkWidth(200);
    D->SetWorkHeight(100);
    D->SetVerticalZero(vzTop);
  }
  static bool Dark(const QImage& I, int X, int Y)
  {
    return I.rect().contains(X, Y) && qGray(I.pixel(X, Y)) < 128;
  }
  /// Dark pixels of column X from Y0 to Y1.
  static int DarkInColumn(const QImage& I, int X, int Y0, int Y1)
  {
    int n = 0;
    for (int y = Y0; y <= Y1; ++y)
      n += Dark(I, X, y) ? 1 : 0;
    return n;
  }
  TScriptedUi Ui;
};

}  // namespace

TEST_F(DrawingPrintTest, APageThatFitsPrintsOnePageUnderTheTitle)
{
  // 50 dpi: 50 / 25.4 pixels per millimetre.
  TFakePrinter printer(297, 210, 50);
  TScopedPrinter use(printer);
  AddTestLine(50, 50, 150, 50);
  D->Print(QStringLiteral("Plan 1"), 1);
  ASSERT_EQ(printer.Jobs().size(), 1u);
  EXPECT_EQ(printer.Jobs()[0].Title, QStringLiteral("Plan 1"));
  ASSERT_EQ(printer.Jobs()[0].Pages.size(), 1u);
  const QImage& page = printer.Jobs()[0].Pages[0];
  EXPECT_GE(DarkInColumn(page, 197, 96, 100), 1);  // (100, 50) mm
  EXPECT_EQ(DarkInColumn(page, 197, 0, 90), 0);
  // Print space is left: the pen-width scale is back to 1.
  EXPECT_EQ(D->GetDrawEngine()->GetPenWidthScale(), 1);
}

TEST_F(DrawingPrintTest, TilesFollowThePaperWithTwoMillimetresOverlap)
{
  struct Case {
    const char* name;
    double paperW, paperH;
    bool autoTile;
    size_t pages;
  } cases[] = {
      {"fits with 2 mm to spare", 202, 102, true, 1},
      {"3 mm too narrow: two columns", 197, 102, true, 2},
      {"two rows of three columns", 100, 60, true, 6},
      {"no automatic tiles", 100, 60, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakePrinter printer(c.paperW, c.paperH, 50);
    TScopedPrinter use(printer);
    D->AutoTilePrint = c.autoTile;
    D->Print(QStringLiteral("T"), 1);
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_EQ(printer.Jobs()[0].Pages.size(), c.pages);
    std::vector<QString> log{QStringLiteral("BeginDoc T")};
    for (size_t i = 1; i < c.pages; ++i)
      log.push_back(QStringLiteral("NewPage"));
    log.push_back(QStringLiteral("EndDoc"));
    EXPECT_EQ(printer.Log(), log);
    EXPECT_EQ(D->PrintSpace().TileX, 0);
    EXPECT_EQ(D->PrintSpace().TileY, 0);
  }
  D->AutoTilePrint = true;
}

TEST_F(DrawingPrintTest, TilesGoRowsFirstAndEachShowsItsPart)
{
  // Paper 100 x 60 mm: tiles of 98 x 58 mm, 2 rows of 3 columns.
  TFakePrinter printer(100, 60, 50);
  TScopedPrinter use(printer);
  AddTestLine(120, 10, 120, 20);  // second column, first row
  AddTestLine(10, 70, 20, 70);    // first column, second row
  D->Print(QStringLiteral("T"), 1);
  const auto& pages = printer.Jobs().at(0).Pages;
  ASSERT_EQ(pages.size(), 6u);
  const double p = 50 / 25.4;
  const int vx = static_cast<int>((120 - 98) * p);  // 43
  const int hy = static_cast<int>((70 - 58) * p);   // 23
  const int hx = static_cast<int>(15 * p);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DarkInColumn(pages[i], vx, 18, 40) > 0, i == 1);
    EXPECT_EQ(DarkInColumn(pages[i], hx, hy - 2, hy + 2) > 0, i == 3);
  }
}

TEST_F(DrawingPrintTest, PaperOrTileOfTwoMillimetresOrLessIsRefused)
{
  TFakePrinter printer(100, 60, 50);
  TScopedPrinter use(printer);
  for (double tile : {2.0, 0.0, -5.0}) {
    SCOPED_TRACE(tile);
    EXPECT_THROW(D->TiledPrint(QStringLiteral("T"), tile, 100), EPrinterError);
    EXPECT_THROW(D->TiledPrint(QStringLiteral("T"), 50, tile), EPrinterError);
  }
  EXPECT_TRUE(printer.Jobs().empty());
  // A paper of 1 mm through Print.
  TFakePrinter tiny(1, 1, 50);
  TScopedPrinter useTiny(tiny);
  EXPECT_THROW(D->Print(QStringLiteral("T"), 1), EPrinterError);
  EXPECT_TRUE(tiny.Jobs().empty());
}

TEST_F(DrawingPrintTest, PenWidthsScaleWithThePrinterResolution)
{
  // 254 dpi: 10 px/mm, pen-width scale 10 x 0.25; a pen of 4 prints 10 pixels wide.
  D->SetWorkWidth(50);
  D->SetWorkHeight(50);
  TFakePrinter printer(60, 60, 254);
  TScopedPrinter use(printer);
  D->AddLine(0, 4, 10, 25, 40, 25, psSolid, clBlack, rsNone, false);
  D->Print(QStringLiteral("T"), 1);
  const QImage& page = printer.Jobs().at(0).Pages.at(0);
  const int width = DarkInColumn(page, 250, 200, 300);
  EXPECT_GE(width, 9);
  EXPECT_LE(width, 11);
}

TEST_F(DrawingPrintTest, TransparentPictureShowsWhatLiesBelowButNotHiddenLayers)
{
  TFakePrinter printer(297, 210, 50);
  TScopedPrinter use(printer);
  const int32_t hidden = D->AddLayer(QStringLiteral("hidden"));
  // Below: a black square on the base layer at 20..40 mm and a black one on
  // a hidden layer at 60..80 mm.
  D->AddRectangle(0, 1, 20, 20, 40, 40, psSolid, clBlack, bsSolid, clBlack, false);
  D->AddRectangle(hidden, 1, 60, 20, 80, 40, psSolid, clBlack, bsSolid, clBlack, false);
  D->GetLayer(hidden)->State = lsHidden;
  // Above: a white picture (white is its key) with a red middle, over both
  // squares: 720 x 180 pixels at 180 dpi are 101.6 x 25.4 mm.
  QImage pic(720, 180, QImage::Format_RGB32);
  pic.fill(Qt::white);
  for (int y = 70; y < 110; ++y)
    for (int x = 340; x < 380; ++x)
      pic.setPixel(x, y, qRgb(255, 0, 0));
  ASSERT_NE(D->AddBitmap(0, pic, 10, 15, true, false), 0);
  TDoubleRect b{};
  D->GetFigure(D->FigureCount() - 1)->GetBoundsRect(b);
  ASSERT_LE(std::min(b.Top, b.Bottom), 30);
  ASSERT_GE(std::max(b.Top, b.Bottom), 38);
  D->Print(QStringLiteral("T"), 1);
  const QImage& page = printer.Jobs().at(0).Pages.at(0);
  const double p = 50 / 25.4;
  auto at = [&](double X, double Y) { return page.pixel(int(X * p), int(Y * p)) & 0xFFFFFF; };
  EXPECT_EQ(at(25, 35), 0x000000u);  // the black square shows through the key
  EXPECT_EQ(at(75, 35), 0xFFFFFFu);  // the hidden layer's square does not
  EXPECT_EQ(at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), 0xFF0000u);  // the picture's own pixels
}

TEST_F(DrawingPrintTest, StripPrintWidthMessageAndOneJob)
{
  TScopedUi ui(Ui);
  D->StripPrint = true;
  struct Case {
    const char* name;
    int32_t strips;
    bool message;
  } cases[] = {{"three strips need 300 mm", 3, true}, {"one strip", 1, false}, {"no strips: one", 0, false},
               {"negative: one", -4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ui.ClearCalls();
    // Paper larger than the page in both directions: never tiled anyway.
    TFakePrinter printer(297, 210, 50);
    TScopedPrinter use(printer);
    D->StripCount = c.strips;
    D->Print(QStringLiteral("S"), 1);
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_EQ(printer.Jobs()[0].Pages.size(), 1u);
    ASSERT_EQ(Ui.Calls().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(Ui.Calls()[0].Text,
                QStringLiteral("Çoklu basım için kağıt genişliği uygun değil.Gerekli Genişlik:300 Mevcut Genişlik:297"));
    }
  }
  // Strip printing never tiles, whatever the paper.
  TFakePrinter small(100, 60, 50);
  TScopedPrinter use(small);
  D->StripCount = 1;
  D->Print(QStringLiteral("S"), 1);
  ASSERT_EQ(small.Jobs().size(), 1u);
  EXPECT_EQ(small.Jobs()[0].Pages.size(), 1u);
  D->StripPrint = false;
}

TEST_F(DrawingPrintTest, StripPrintOnNarrowPaperTurnsAndContinuesInFurtherJobs)
{
  // Page 200 x 100 on paper 80 x 150 mm (narrower than the page, taller
  // than it is high): turned by a quarter; 200 - 50 > 150, so
  // ceil(200 / 150) = 2 parts, the second in a job of its own.
  TFakePrinter printer(80, 150, 50);
  TScopedPrinter use(printer);
  D->StripPrint = true;
  D->StripCount = 1;
  AddTestLine(10, 10, 190, 90);
  D->Print(QStringLiteral("S"), 1);
  D->StripPrint = false;
  ASSERT_EQ(printer.Jobs().size(), 2u);
  for (const auto& job : printer.Jobs())
    EXPECT_EQ(job.Pages.size(), 1u);
}

TEST_F(DrawingPrintTest, PdfThroughQPrinterHasOnePagePerTile)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  TQtPrinter printer;
  printer.Native().setOutputFormat(QPrinter::PdfFormat);
  printer.Native().setOutputFileName(pdf);
  printer.Native().setResolution(72);
  printer.Native().setPageSize(QPageSize(QPageSize::A6));  // 105 x 148 mm
  printer.Native().setFullPage(true);
  TScopedPrinter use(printer);
  AddTestLine(10, 10, 190, 90);
  // 200 mm across 105 mm paper: tiles 103 mm wide, 2 columns, 1 row.
  D->Print(QStringLiteral("PDF"), 1);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
}
