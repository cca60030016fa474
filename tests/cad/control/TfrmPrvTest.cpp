// The print preview window: its layout for given printer data, the red
// margins and the drawing on the paint box's image.

#include <gtest/gtest.h>

#include <QLabel>

#include "cad/control/TfrmPrv.h"
#include "platform/Printer.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"

TEST(PreviewLayoutTest, PaperIsScaledIntoTheBoxAndCentred)
{
  struct Case {
    const char* name;
    TPreviewPrinterInfo info;
    TPreviewLayout want;  // Left, Top, Width, Height, OffsetX, OffsetY
  } cases[] = {
      // A4 portrait at 600 dpi: k = 499 / 7016; 353 x 499 at (58, 5); offsets
      // of 0 are drawn 3 pixels inside.
      {"A4 portrait, no offsets", {QString(), 4960, 7016, 600, 600, 0, 0}, {58, 5, 353, 499, 3, 3, 0, 0}},
      // A4 landscape: k = 459 / 7016; 459 x 324 at (5, 92); offsets 100 x k = 6.5 -> 7 (half to even: 6.54).
      {"A4 landscape with offsets", {QString(), 7016, 4960, 600, 600, 100, 100}, {5, 92, 459, 324, 7, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPreviewLayout l = LayoutPreviewPage(c.info, 469, 509, 4);
    EXPECT_EQ(l.Left, c.want.Left);
    EXPECT_EQ(l.Top, c.want.Top);
    EXPECT_EQ(l.Width, c.want.Width);
    EXPECT_EQ(l.Height, c.want.Height);
    EXPECT_EQ(l.OffsetX, c.want.OffsetX);
    EXPECT_EQ(l.OffsetY, c.want.OffsetY);
    // Preview pixels per millimetre: w x dpi / W / 25.4; the drawing's factor that over 4.
    EXPECT_DOUBLE_EQ(l.PixelsPerMm, c.want.Width * 600.0 / c.info.PaperWidth / 25.4);
    EXPECT_DOUBLE_EQ(l.Factor, l.PixelsPerMm / 4);
  }
  // No paper (no printer): nothing laid out, no division by zero.
  EXPECT_EQ(LayoutPreviewPage(TPreviewPrinterInfo{}, 469, 509, 4).Width, 0);
}

class PreviewFormTest : public TDrawingTest {};

TEST_F(PreviewFormTest, PaintShowsPaperMarginsAndTheDrawing)
{
  // A4 portrait at 600 dpi (4960 x 7016 pixels), offsets of 5 mm (118 pixels: 8 preview pixels).
  TFakePrinter printer(209.97, 297, 600, 5, 5, QStringLiteral("Office"));
  TScopedPrinter use(printer);
  D->SetWorkWidth(210);
  D->SetWorkHeight(297);
  D->SetVerticalZero(vzTop);
  AddTestLine(20, 100, 180, 100);
  AddTestLine(1, 150, 1, 200);  // in the left margin: cut away
  TfrmPrv* form = D->PreviewForm();
  form->SetDrawing(D.get());
  form->ReadPrinterInfo();
  EXPECT_EQ(form->prnLabel->text(), QStringLiteral("Selected Printer: Office"));
  form->pboxPaint();
  const QImage& img = form->PaintBoxImage();
  const TPreviewLayout& l = form->Layout();
  ASSERT_EQ(l.Left, 58);
  ASSERT_EQ(l.Top, 5);
  ASSERT_EQ(l.OffsetX, 8);
  auto rgb = [&](int X, int Y) { return img.pixel(X, Y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(58, 200), 0x000000u);            // the paper's left edge
  EXPECT_EQ(rgb(58 + 353 + 2, 200), 0x808080u);  // the shadow beside it
  EXPECT_EQ(rgb(58 + 8, 200), 0xFF0000u);        // left margin line
  EXPECT_EQ(rgb(58 + 353 - 8, 200), 0xFF0000u);  // right margin line
  EXPECT_EQ(rgb(200, 5 + 8), 0xFF0000u);         // top margin line
  EXPECT_EQ(rgb(200, 5 + 499 - 8), 0xFF0000u);   // bottom margin line
  // The line at y = 100 mm: p = 353 x 600 / 4960 / 25.4 pixels per millimetre.
  const double p = 353 * 600.0 / 4960 / 25.4;
  const int y = 5 + static_cast<int>(std::lround(100 * p));
  EXPECT_LT(qGray(img.pixel(58 + static_cast<int>(100 * p), y)), 128);
  // The drawing outside the printable area (the line at x = 1 mm) is cut away.
  EXPECT_EQ(rgb(58 + static_cast<int>(std::lround(1 * p)), 5 + static_cast<int>(175 * p)), 0xFFFFFFu);

  // After a setup the printer's data change at once.
  printer.SetMetrics(297, 209.97, 600, 0, 0);
  printer.SetName(QStringLiteral("Plotter"));
  form->BitBtn2Click();
  EXPECT_EQ(form->prnLabel->text(), QStringLiteral("Selected Printer: Plotter"));
  form->pboxPaint();
  EXPECT_EQ(form->Layout().Width, 459);
  EXPECT_EQ(form->Layout().Height, 324);
}
