// Export of a real offscreen drawing: painting onto a canvas at a scale, the
// export and selection metafiles, the selection bitmap and the bitmap file.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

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

TEST_F(DrawingExportTest, WindowsMetafileHasAPlaceableHeaderOfTheExportSize)
{
  // Extents 30 x 20 mm: 301 x 201 logical units at 254 per inch (10 per millimetre).
  AddTestLine(10, 10, 40, 30);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("page.wmf"));
  D->ExportWMF(name);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  ASSERT_GE(b.size(), 22 + 18 + 6);
  auto u16 = [&](int At) { return uint16_t(uint8_t(b[At]) | (uint8_t(b[At + 1]) << 8)); };
  auto u32 = [&](int At) { return uint32_t(u16(At)) | (uint32_t(u16(At + 2)) << 16); };
  // Placeable header: key, handle, box, units per inch, reserved, checksum of the ten words before it.
  EXPECT_EQ(u32(0), 0x9AC6CDD7u);
  EXPECT_EQ(u16(4), 0);
  EXPECT_EQ(u16(6), 0);
  EXPECT_EQ(u16(8), 0);
  EXPECT_EQ(u16(10), 301);
  EXPECT_EQ(u16(12), 201);
  EXPECT_EQ(u16(14), 254);
  EXPECT_EQ(u32(16), 0u);
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i)
    sum ^= u16(i * 2);
  EXPECT_EQ(u16(20), sum);
  // The metafile header: on disk, 9 words, version 3, the size in words of all that follows the placeable header.
  EXPECT_EQ(u16(22), 1);
  EXPECT_EQ(u16(24), 9);
  EXPECT_EQ(u16(26), 0x0300);
  EXPECT_EQ(u32(28) * 2, uint32_t(b.size() - 22));
  // The last record is the end record: 3 words, function 0.
  EXPECT_EQ(b.right(6), QByteArray::fromHex("030000000000"));
  // The line is there: a polyline record (function 0x0325).
  EXPECT_TRUE(b.contains(QByteArray::fromHex("2503")));
}

TEST_F(DrawingExportTest, DxfFileHoldsEntitiesInMillimetresAndTurkishText)
{
  // The drawing the ezdxf check (DxfExportCheck.py) reads back: it runs this
  // test with ORNAVEX_DXF_OUT naming the file to write.
  D->SetVerticalZero(vzTop);
  AddTestLine(10, 10, 60, 10);
  D->AddPolyline(0, TDoublePointArr{DoublePoint(10, 30), DoublePoint(40, 30), DoublePoint(40, 60)}, 1, psSolid,
                 clBlack, rsNone, bsClear, clWhite, false, false);
  D->AddCircle(0, 1, 100, 50, 20, psSolid, clRed, bsClear, clWhite, false);
  D->AddText(0, QStringLiteral("Şişli Ğüç ıİ"), 20, 80, 0, 5, 0, QStringLiteral("Arial"), 162, clBlack, false);
  QTemporaryDir dir;
  QString name = qEnvironmentVariable("ORNAVEX_DXF_OUT");
  if (name.isEmpty())
    name = dir.filePath(QStringLiteral("page.dxf"));
  D->ExportDXF(name);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  EXPECT_TRUE(b.startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"));
  EXPECT_TRUE(b.contains("  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1254\r\n"));
  EXPECT_TRUE(b.contains(QByteArray::fromHex("DE69FE6C6920D0FCE720FDDD")));  // the text in cp1254
  EXPECT_TRUE(b.endsWith("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
  // The line from (10, 10) to (60, 10) with the page's Y upwards: y = 100 - 10.
  EXPECT_TRUE(b.contains("  0\r\nLINE\r\n  8\r\n0\r\n 62\r\n7\r\n 10\r\n10\r\n 20\r\n90\r\n 30\r\n0\r\n 11\r\n60\r\n 21\r\n90\r\n"));
}

TEST_F(DrawingExportTest, DxfCurvesOnOneCircleBecomeCirclesAndArcsPolygonsStayPolylines)
{
  struct Case {
    const char* name;
    std::function<void(TVRDrawing&)> add;
    int circles, arcs, polylines;
  } cases[] = {
      {"circle", [](TVRDrawing& D) { D.AddCircle(0, 1, 100, 50, 20, psSolid, clBlack, bsClear, clWhite, false); }, 1, 0, 0},
      {"filled circle",
       [](TVRDrawing& D) { D.AddCircle(0, 1, 100, 50, 5, psSolid, clBlack, bsSolid, clRed, false); }, 1, 0, 0},
      {"open arc",
       [](TVRDrawing& D) {
         D.AddArc(0, 1, 100, 50, 20, 0, 1.5, psSolid, clBlack, bsClear, clWhite, asOpen, false);
       },
       0, 1, 0},
      {"square",
       [](TVRDrawing& D) { D.AddRectangle(0, 1, 10, 10, 50, 50, psSolid, clBlack, bsClear, clWhite, false); }, 0, 0, 1},
      {"closed twelve-gon on a circle",
       [](TVRDrawing& D) {
         TDoublePointArr p;
         for (int i = 0; i < 12; ++i)
           p.push_back(DoublePoint(100 + 20 * std::cos(i * M_PI / 6), 50 + 20 * std::sin(i * M_PI / 6)));
         D.AddPolyline(0, p, 1, psSolid, clBlack, rsNone, bsClear, clWhite, true, false);
       },
       0, 0, 1},
      {"open five corners on a circle",
       [](TVRDrawing& D) {
         TDoublePointArr p;
         for (int i = 0; i < 5; ++i)
           p.push_back(DoublePoint(100 + 20 * std::cos(i * M_PI / 6), 50 + 20 * std::sin(i * M_PI / 6)));
         D.AddPolyline(0, p, 1, psSolid, clBlack, rsNone, bsClear, clWhite, false, false);
       },
       0, 0, 1},
      {"ellipse", [](TVRDrawing& D) { D.AddEllipse(0, 1, 100, 50, 30, 10, 0, psSolid, clBlack, bsClear, clWhite, false); },
       0, 0, 1},
  };
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("curves.dxf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D->ClearLayerNoUndo(0);
    c.add(*D);
    D->ExportDXF(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b.count("  0\r\nCIRCLE\r\n"), c.circles);
    EXPECT_EQ(b.count("  0\r\nARC\r\n"), c.arcs);
    EXPECT_EQ(b.count("  0\r\nPOLYLINE\r\n"), c.polylines);
  }
}
