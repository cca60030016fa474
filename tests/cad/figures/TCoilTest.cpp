// The coil figure: its record, the spiral it draws, its tool and its grips.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>

#include "ToolDriver.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TCoil.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/RecordingCanvas.h"

namespace {

// Shifting puts the low byte first whatever the host's byte order: 0x00AA55 gives 55 AA 00 00.
QByteArray Le32(uint32_t V)
{
  QByteArray b;
  for (int i = 0; i < 4; ++i)
    b.append(char((V >> (8 * i)) & 0xFF));
  return b;
}

// Copies the bytes as the host holds them, so the expected records rely on a little-endian host
// with 8-byte doubles.
QByteArray LeD(double V)
{
  char c[8];
  std::memcpy(c, &V, 8);
  return QByteArray(c, 8);
}

class CoilTest : public ::testing::Test {
protected:
  // Reading a record and choosing a tool both start from a class name, so the class is registered
  // before each test body runs.
  void SetUp() override { RegisterFigureClass(THellical::StaticClass()); }
};

TEST_F(CoilTest, RecordIsTheBaseRecordAlone)
{
  THellical coil(2, 1, 2, 4, 6, psDash, 0x00AA55, rsRightSolid, nullptr, 1, nullptr);
  coil.Name = QStringLiteral("Hellical5");
  coil.ObjectId = 77;

  QByteArray want;
  // The length 10 is nine letters plus the terminating zero, which the record keeps.
  want.append("THellical", 10).append("Hellical5", 10);
  // Pairs of tag and one-byte value. Tag 91 carries the row style given to the constructor.
  const uint8_t bytes[] = {90, 0, 91, rsRightSolid, 92, 0, 93, 0, 94, 0, 95, 0};
  want.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  want.append(char(21)).append(Le32(0));
  want.append(char(220)).append(LeD(0)).append(char(221)).append(LeD(0));
  want.append(char(222)).append(LeD(0)).append(char(223)).append(LeD(2.0));
  want.append(char(24)).append(Le32(2)).append(char(26)).append(Le32(2));
  want.append(char(27)).append(Le32(0x00AA55)).append(char(28)).append(Le32(psDash));
  want.append(char(29)).append(Le32(77)).append(char(30)).append(Le32(0));
  want.append(char(31)).append(Le32(0)).append(char(33)).append(Le32(2));
  // The byte length comes before the data: two points of two 8-byte doubles make 32.
  want.append(char(152)).append(Le32(32)).append(LeD(1)).append(LeD(2)).append(LeD(4)).append(LeD(6));
  want.append(char(155)).append(Le32(4)).append(Le32(0));
  want.append(char(156)).append(Le32(4)).append(Le32(0));
  // An empty string is stored as its terminating zero alone.
  want.append(char(181)).append('\0').append(char(182)).append('\0').append(char(183)).append('\0');
  want.append(char(180)).append("BaseEnd", 8);

  TMemoryStream s;
  coil.SaveToStream(s);
  EXPECT_EQ(s.Bytes().toHex(), want.toHex());

  TMemoryStream in(want);
  auto back = TFigure::CreateFromStream(in, nullptr, nullptr, 1);
  auto* read = dynamic_cast<THellical*>(back.get());
  ASSERT_NE(read, nullptr);
  // The expected record has no item for the loop count, so 4 has to come from the object's own
  // construction.
  EXPECT_EQ(read->LoopCount, 4);
  EXPECT_EQ(read->PointCount, 2);
  EXPECT_EQ(read->GetPoint(2).X, 4);
  EXPECT_EQ(read->GetPoint(2).Y, 6);
  EXPECT_EQ(read->PenStyle, psDash);
  EXPECT_EQ(read->RowStyle, rsRightSolid);
  QString type;
  read->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("Hellical"));
}

/// An engine on a white image with identity conversions.
struct ImageBench {
  // Members are destroyed in reverse order, so the image outlives the canvas that paints on it.
  QImage Image{260, 260, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    // QImage leaves new pixels uninitialised, so the white that the tests compare against must be
    // filled in first.
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  /// A pixel within one pixel of (X, Y) has the colour.
  bool Near(int X, int Y, QRgb Color) const
  {
    // Reads a block of three by three pixels, so X and Y must lie at least one pixel inside the
    // image, from 1 to 258.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Image.pixel(X + dx, Y + dy) == Color)
          return true;
    return false;
  }
};

TEST_F(CoilTest, SpiralOfHalfCirclesAlongTheXAxisWhateverTheDirection)
{
  // Points 10 apart straight up: half circles of radii 5, 15, 25, 35 about
  // (P.X + 5, P.Y) on one side and 10, 20, 30 about P on the other.
  ImageBench bench;
  THellical coil(1, 120, 130, 120, 140, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  coil.Draw(bench.Engine, false);
  // Ends the painting before pixels are read. The engine was handed a raw pointer to this canvas,
  // so nothing may be drawn through it afterwards.
  bench.Canvas.reset();
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // Device Y grows downward with identity conversions: angles pi..2 pi lie at
  // smaller y, 0..pi at larger y; the halves meet on y = 130.
  for (int r : {5, 15, 25, 35}) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(bench.Near(125, 130 - r, black));
    // The margin keeps neighbouring arcs out: for r = 15 the probe is at y = 145, while the arcs
    // about P cross x = 125 near 138.7 and 149.4.
    EXPECT_FALSE(bench.Near(125, 130 + r, black));
  }
  for (int r : {10, 20, 30}) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(bench.Near(120, 130 + r, black));
    EXPECT_FALSE(bench.Near(120, 130 - r, black));
  }
  // The outer radius is 3.5 times the pitch; nothing beyond it.
  EXPECT_TRUE(bench.Near(160, 130, black));
  EXPECT_EQ(bench.Image.pixel(125, 130 - 45), white);
  // The stroke between the two points is not drawn.
  EXPECT_EQ(bench.Image.pixel(120, 136), white);
}

TEST_F(CoilTest, GrayedCoilIsSilverAndCoincidentPointsDrawNothingVisible)
{
  ImageBench bench;
  THellical coil(1, 120, 130, 130, 130, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  coil.Draw(bench.Engine, true);
  // Both points are equal, so the pitch is 0 and each radius shrinks to 0. The 21 by 21 pixel
  // block around (40, 40) has to stay white.
  THellical dot(1, 40, 40, 40, 40, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  dot.Draw(bench.Engine, false);
  bench.Canvas.reset();
  // The top of the smallest half circle: centre (125, 130), radius 5.
  EXPECT_TRUE(bench.Near(125, 125, qRgb(192, 192, 192)));
  for (int y = 30; y <= 50; ++y)
    for (int x = 30; x <= 50; ++x)
      ASSERT_EQ(bench.Image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(CoilTest, TraceDrawnTwiceLeavesTheImageAsItWas)
{
  ImageBench bench;
  const QImage before = bench.Image.copy();
  // The 0 before the last argument is the mode of a trace. A second drawing has to cancel the
  // first, which is how a trace is wiped without a repaint.
  THellical trace(1, 120, 130, 130, 130, psDash, clLime, rsNone, nullptr, 0, nullptr);
  trace.Draw(bench.Engine, false);
  trace.Draw(bench.Engine, false);
  bench.Canvas.reset();
  EXPECT_EQ(bench.Image, before);
}

TEST_F(CoilTest, ToolMakesACoilInTheDrawingsDefaultPen)
{
  TVectrune drawing;
  drawing.DefaultPenWidth = 2;
  drawing.DefaultPenColor = clNavy;
  drawing.DefaultPenStyle = psDashDot;
  drawing.DefaultRowStyle = rsLeftSolid;
  TToolDriver tool(drawing);
  // The name is in lower case on purpose: the lookup has to find THellical regardless of case.
  ASSERT_TRUE(tool.SetTool(QStringLiteral("thellical")));
  EXPECT_EQ(tool.Click(0, 0), nullptr);
  // The trace is a line.
  ASSERT_NE(tool.CurrentTrace(), nullptr);
  EXPECT_EQ(tool.CurrentTrace()->ClassName(), QStringLiteral("TLine"));
  tool.MoveTo(3, 3);
  EXPECT_EQ(tool.CurrentTrace()->GetPoint(2).X, 3);
  // The second click completes the figure, so it returns the coil where the first returned null.
  TFigure* made = tool.Click(6, 8);
  auto* coil = dynamic_cast<THellical*>(made);
  ASSERT_NE(coil, nullptr);
  EXPECT_EQ(coil->GetPoint(2).X, 6);
  EXPECT_EQ(coil->GetPoint(2).Y, 8);
  EXPECT_EQ(coil->PenWidth, 2);
  EXPECT_EQ(coil->PenColor, clNavy);
  EXPECT_EQ(coil->PenStyle, psDashDot);
  EXPECT_EQ(coil->RowStyle, rsLeftSolid);
  EXPECT_EQ(coil->Mode, 1);
  EXPECT_EQ(drawing.FigureCount(), 1);
}

TEST_F(CoilTest, GripsMoveThePointsAndCloneIsIndependent)
{
  TVectrune drawing;
  auto owned = std::make_unique<THellical>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, drawing.GetLayer(0), 1, &drawing);
  // The drawing takes ownership here; the raw pointer stays good while the figure remains in it.
  auto* coil = static_cast<THellical*>(drawing.AddFigure(std::move(owned)));
  coil->Select();
  ASSERT_EQ(coil->Handles.size(), 2u);
  TToolDriver tool(drawing);
  // The second handle belongs to point 2, so the drag turns the coil from (10, 0) to (0, 20) and
  // point 1 stays put.
  tool.DragGrip(coil->Handles[1], 0, 20);
  EXPECT_EQ(coil->GetPoint(2).X, 0);
  EXPECT_EQ(coil->GetPoint(2).Y, 20);
  EXPECT_EQ(coil->GetPoint(1).X, 0);
  ASSERT_NE(tool.LastEditTrace, nullptr);
  EXPECT_EQ(tool.LastEditTrace->GetPoint(2).Y, 20);

  auto copy = coil->Clone();
  ASSERT_NE(copy.get(), coil);
  copy->Move(5, 5);
  EXPECT_EQ(coil->GetPoint(1).X, 0);
  EXPECT_EQ(copy->GetPoint(1).X, 5);
  EXPECT_EQ(copy->PenWidth, coil->PenWidth);

  // Cutting by a line leaves the coil whole.
  TFigureOwnedList pieces;
  // The line y = 5 passes between the points (0, 0) and (0, 20), so it does cross the coil, yet no
  // pieces may come back.
  EXPECT_FALSE(coil->CutByLine(DoublePoint(-50, 5), DoublePoint(50, 5), pieces));
  EXPECT_TRUE(pieces.empty());
}

TEST_F(CoilTest, HitOnTheHalfCirclesOnly)
{
  THellical coil(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  EXPECT_TRUE(coil.HitTest(5, -15));  // lower half about (5, 0), radius 15
  EXPECT_TRUE(coil.HitTest(0, 20));   // upper half about (0, 0), radius 20
  EXPECT_FALSE(coil.HitTest(0, -20)); // that radius is not drawn below
  // Distance 10 from (5, 0) falls between the radii 5 and 15, and the half circles about (0, 0)
  // lie on the other side.
  EXPECT_FALSE(coil.HitTest(5, -10));
}

} // namespace
