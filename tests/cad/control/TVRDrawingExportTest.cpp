// Export of a real offscreen drawing: painting onto a canvas at a scale, the
// export and selection metafiles, the selection bitmap and the bitmap file.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/Metafile.h"
#include "platform/RecordingCanvas.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"

namespace {

class DrawingExportTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    D->SetWorkWidth(200);
    D->SetWorkHeight(100);
  }
  /// A dark pixel at (X, Y) of the image.
  static bool Dark(const QImage& I, int X, int Y) { return qGray(I.pixel(X, Y)) < 128; }
};

}  // namespace

TEST_F(DrawingExportTest, DrawToCanvasPlacesThePageByScaleOffsetAndZeroCorners)
{
  // A horizontal line at y = 20 from x = 10 to 30; base 4 px/mm, scale 2.5: 10 px/mm.
  AddTestLine(10, 20, 30, 20);
  struct Case {
    const char* name;
    THorzZero h;
    TVertZero v;
    int x1, x2, y;  // device pixels of the line's ends
  } cases[] = {
      {"top-left zero", vzLeft, vzTop, 5 + 100, 5 + 300, 7 + 200},
      {"bottom-left zero", vzLeft, vzBottom, 5 + 100, 5 + 300, 7 + 800},   // y = 100 - 20
      {"top-right zero", vzRight, vzTop, 5 + 1900, 5 + 1700, 7 + 200},    // x = 200 - x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D->SetHorizontalZero(c.h);
    D->SetVerticalZero(c.v);
    TRecordingCanvas canvas(2200, 1100);
    D->DrawToCanvas(&canvas, 5, 7, 2.5);
    EXPECT_TRUE(Dark(canvas.Image(), (c.x1 + c.x2) / 2, c.y));
    EXPECT_TRUE(Dark(canvas.Image(), c.x1 + (c.x2 > c.x1 ? 2 : -2), c.y));
    EXPECT_FALSE(Dark(canvas.Image(), (c.x1 + c.x2) / 2, c.y + 5));
    EXPECT_FALSE(Dark(canvas.Image(), c.x2 + (c.x2 > c.x1 ? 4 : -4), c.y));
  }
  // The engine is given back to the view: a repaint afterwards draws on the screen.
  EXPECT_EQ(D->GetDrawEngine()->GetCanvas(), D->BackgroundCanvas());
}

TEST_F(DrawingExportTest, ExportMetafileCoversTheExtentsAtTenPixelsPerMillimetre)
{
  // An empty drawing: all extents 0, a picture of one pixel.
  EXPECT_EQ(D->MakeExportMetafile().Bounds(), (TRect{0, 0, 0, 0}));

  // Extents 30 x 20 mm from (10, 10): 301 x 201 pixels, the extents' corner at (0, 0).
  AddTestLine(10, 10, 40, 30);
  const TMetafile m = D->MakeExportMetafile();
  EXPECT_EQ(m.Bounds(), (TRect{0, 0, 300, 200}));
  TMetafile again;
  again.LoadFromBytes(m.Bytes());  // our own loader takes it
  QImage out(301, 201, QImage::Format_RGB32);
  out.fill(Qt::white);
  {
    TPainterCanvas target(&out);
    m.Play(target, TRect{0, 0, 301, 201});
  }
  EXPECT_TRUE(Dark(out, 150, 100));  // the line's middle (25, 20) mm
  EXPECT_TRUE(Dark(out, 3, 2));
  EXPECT_FALSE(Dark(out, 150, 30));
}

TEST_F(DrawingExportTest, SelectionMetafileAndBitmapCoverTheSelectionOnly)
{
  D->AddRectangle(0, 1, 20, 10, 40, 20, psSolid, clBlack, bsClear, clWhite, false);
  TFigure* box = D->GetFigure(0);
  AddTestLine(100, 50, 150, 60);  // not selected
  SelectOnly({box});

  // Base 4 px/mm: 20 x 10 mm -> 81 x 41 pixels.
  const TMetafile m = D->MakeSelectionMetafile();
  EXPECT_EQ(m.Bounds(), (TRect{0, 0, 80, 40}));

  // 254 dots per inch: 10 px/mm -> 201 x 101 pixels; the box's outline on
  // the picture's edges, white inside, nothing of the line.
  const QImage bmp = D->MakeSelectionBitmap(254);
  ASSERT_EQ(bmp.size(), QSize(201, 101));
  EXPECT_TRUE(Dark(bmp, 100, 0));
  EXPECT_TRUE(Dark(bmp, 0, 50));
  EXPECT_FALSE(Dark(bmp, 100, 50));
}

TEST_F(DrawingExportTest, OversizedBitmapsAreRefusedWithAMessage)
{
  TEditTestBox* box = AddTestBox(0, 0, 2000, 2000);
  SelectOnly({box});
  // 2 m at 2540 dpi would be 200,001 pixels a side.
  try {
    D->MakeSelectionBitmap(2540);
    FAIL() << "no refusal";
  } catch (const EStreamError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("too large")));
  }
  EXPECT_THROW(D->MakeSelectionBitmap(0), EStreamError);
  // The selection metafile at the base scale is fine: 8001 pixels.
  EXPECT_EQ(D->MakeSelectionMetafile().Bounds(), (TRect{0, 0, 8000, 8000}));
}

TEST_F(DrawingExportTest, BitmapFileHoldsThePageAtTheBaseScale)
{
  AddTestLine(50, 50, 150, 50);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("page.bmp"));
  D->ExportBMP(name);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("BM"));
  QImage img(name, "BMP");
  ASSERT_EQ(img.size(), QSize(800, 400));
  EXPECT_TRUE(Dark(img, 400, 200));
  EXPECT_FALSE(Dark(img, 400, 210));

  // A folder that does not exist: a clear error, no file.
  EXPECT_THROW(D->ExportBMP(dir.filePath(QStringLiteral("no/such/page.bmp"))), EStreamError);
}
