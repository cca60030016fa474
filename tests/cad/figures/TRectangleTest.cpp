// The rectangle figure: its record, drawing, hit test, bounds and transforms,
// the eight grips and their drags in the box's own frame, the box tool, and
// the conversions and measures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

/// The base part of a record of a four-corner figure without a drawing.
Bytes BaseRecord(const char* Name, const TDoublePoint (&C)[4], int32_t PenWidth, TColor PenColor, int32_t PenStyle,
                 int32_t ObjectId, uint8_t KeepRatio, double Angle)
{
  // Tags in the base part are written in a fixed order, because the tests compare whole records
  // byte for byte. Each chained call appends one item, so moving a call changes the expected bytes
  // even when the values stay the same.
  Bytes r;
  r.Z("TRectangle").Z(Name);
  // Row style -1 (unset) goes out as the byte 255.
  r.U8(90, KeepRatio).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, Angle).D(221, 0).D(222, 0).D(223, 2.0);
  r.I32(24, 4).I32(26, PenWidth).I32(27, PenColor).I32(28, PenStyle).I32(29, ObjectId);
  r.I32(30, 0).I32(31, 0).I32(33, 2);
  // Points: 4 x (x, y) doubles = 64 bytes.
  r.B.append(char(152));
  // The length counts bytes, not points: 4 corners times 2 coordinates times 8 bytes gives 64. Z
  // is not written, so a corner comes back from a record with X and Y alone.
  r.Raw32(64);
  for (const auto& p : C)
    r.RawD(p.X).RawD(p.Y);
  // Tags 155 and 156 have the same shape as the point block: a byte length, here 4, and then that
  // many bytes, here a single zero integer.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  // The string "BaseEnd" closes the base part. What is appended to the returned bytes after it
  // belongs to the class, which is why the class can use tags such as 90 and 91 again with another
  // meaning.
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

void ExpectCorners(TFigure& F, const TDoublePoint (&Want)[4], double Tol = 1e-9)
{
  // GetPoint counts corners from 1 while the expected array counts from 0. The trace prints the
  // corner number, so a failure names the corner as the figure does.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectPoint(F.GetPoint(i + 1), Want[i].X, Want[i].Y, Tol);
  }
}

class RectangleTest : public ::testing::Test {
protected:
  // The framework runs this before each test of the fixture, so both registrations are repeated
  // within one process and have to tolerate that. Tests that build a rectangle from a record or
  // from its class name need the class to be known by then.
  void SetUp() override
  {
    RegisterTestFigureClasses();
    RegisterFigureClass(TRectangle::StaticClass());
  }

  /// A clear-brushed rectangle of the drawing with corners from (X1, Y1) and (X2, Y2).
  TRectangle* AddRect(double X1, double Y1, double X2, double Y2, TVRDrawing* On = nullptr)
  {
    // A null On selects the fixture's own drawing. Layer and drawing are taken from the same
    // object, so a figure put into a second drawing does not refer to a layer of the first.
    TVRDrawing& d = On ? *On : Drawing;
    auto r = std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite, d.GetLayer(0), 1, &d);
    // Ownership passes to the drawing here. The returned pointer is a plain view of the figure and
    // must not be deleted or used after the drawing is gone.
    return static_cast<TRectangle*>(d.AddFigure(std::move(r)));
  }

  // A fresh drawing is built for each test, so figures, defaults and handlers set in one test do
  // not reach another.
  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Data and record
// ---------------------------------------------------------------------------

TEST_F(RectangleTest, ConstructionKeepsTheFourCornersInOrder)
{
  // Layer and drawing are null, which shows that a rectangle can be built and queried alone. The
  // two given points become corners 1 and 3; corner 2 takes X2 with Y1, and corner 4 takes X1 with
  // Y2.
  TRectangle r(2, 0, 0, 10, 5, psDot, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  const TDoublePoint want[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  ExpectCorners(r, want);
  // Right after construction the base points equal the current corners. They part later: a grip
  // drag, for example, changes the current corners and leaves the base points.
  for (int i = 0; i < 4; ++i)
    ExpectPoint(r.GetBasePoint(i + 1), want[i].X, want[i].Y);
  EXPECT_EQ(r.PointCount, 4);
  EXPECT_EQ(r.PenWidth, 2);
  EXPECT_EQ(r.PenStyle, psDot);
  EXPECT_EQ(r.PenColor, clRed);
  EXPECT_EQ(r.BrushStyle, bsSolid);
  EXPECT_EQ(r.BrushColor, clBlue);
  EXPECT_EQ(r.Mode, 1);
  // These are the flag defaults in the order 14, 23, 12, 34: 0, 1, 1, 0. The record and clone
  // tests rely on the same four values when nothing else sets them.
  EXPECT_EQ(r.DimEdge14, 0);
  EXPECT_EQ(r.DimEdge23, 1);
  EXPECT_EQ(r.DimEdge12, 1);
  EXPECT_EQ(r.DimEdge34, 0);
  EXPECT_TRUE(r.IsClosed());
  EXPECT_EQ(r.GetShapeKind(), 2);
  QString name;
  r.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Rectangle"));
}

TEST_F(RectangleTest, RecordIsTheBaseRecordThenBrushAndDimensionFlags)
{
  // 1.5 and 4.25 have exact binary forms, so the doubles in the record can be compared as bytes
  // without rounding trouble.
  TRectangle r(3, 1.5, -2, 10, 4.25, psDash, 0x123456, bsCross, 0x654321, nullptr, 1, nullptr);
  r.Name = QStringLiteral("Rectangle4");
  r.ObjectId = 77;
  r.KeepRatio = 1;
  // Three of the four flags are set against their defaults, so a flag that was not written or not
  // read back would show. DimEdge12 keeps its default of 1.
  r.DimEdge14 = 1;
  r.DimEdge23 = 0;
  r.DimEdge12 = 1;
  r.DimEdge34 = 1;

  const TDoublePoint c[4] = {{1.5, -2, 0}, {10, -2, 0}, {10, 4.25, 0}, {1.5, 4.25, 0}};
  Bytes want = BaseRecord("Rectangle4", c, 3, 0x123456, psDash, 77, 1, 0);
  // The class part uses tags 90 to 94 a second time: 90 was KeepRatio in the base part and is the
  // brush style here. Position after "BaseEnd" decides the meaning, so the order of the two parts
  // must hold.
  want.U8(90, bsCross).I32(20, 0x654321).U8(91, 1).U8(92, 0).U8(93, 1).U8(94, 1);
  EXPECT_EQ(RecordOf(r).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TRectangle*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, QStringLiteral("Rectangle4"));
  ExpectCorners(*read, c);
  EXPECT_EQ(read->BrushStyle, bsCross);
  EXPECT_EQ(read->BrushColor, 0x654321);
  EXPECT_EQ(read->KeepRatio, 1);
  EXPECT_EQ(read->DimEdge14, 1);
  EXPECT_EQ(read->DimEdge23, 0);
  EXPECT_EQ(read->DimEdge12, 1);
  EXPECT_EQ(read->DimEdge34, 1);
  // Angle 0 from the base part: the class's own 20 and 90 do not touch the base's values.
  EXPECT_EQ(read->Angle, 0);
  // Writing the figure that was read must give the same bytes again. This also covers items that
  // have no check of their own above, such as pen and object id.
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(RectangleTest, RecordReadingCases)
{
  // Each case shares one base part and differs in the bytes that follow it, so a difference in the
  // result comes from the class items alone.
  const TDoublePoint c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  struct Case {
    const char* Name;
    QByteArray Tail;      // class items after "BaseEnd"
    int32_t BrushStyle;
    TColor BrushColor;
    uint8_t Flags[4];     // 14, 23, 12, 34
  };
  // In the second case tag 91 holds 2 and tag 92 holds 255, so flags 14 and 23 read as 0; tag 93
  // holds 1 and stays on; tag 94 is absent, so flag 34 keeps its default 0. The result is 0, 0, 1,
  // 0, where flag 23 has lost its default of 1.
  const Case cases[] = {
      {"no class items: the unset brush and flags 0, 1, 1, 0", {}, -1, -1, {0, 1, 1, 0}},
      {"a flag byte other than 1 reads as off", Bytes().U8(91, 2).U8(92, 0xFF).U8(93, 1).B, -1, -1, {0, 0, 1, 0}},
      // An unset style was written as the byte 255 and comes back unset.
      {"brush style byte 255 is the unset style", Bytes().U8(90, 0xFF).I32(20, -1).B, -1, -1, {0, 1, 1, 0}},
      {"unknown class items are skipped", Bytes().U8(99, 7).D(230, 1.0).U8(90, bsSolid).B, bsSolid, -1, {0, 1, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // The base part is built anew in the loop because the tail is appended to it in place. A
    // shared record would collect the tails of earlier cases.
    Bytes rec = BaseRecord("Rectangle9", c, 1, 0, 0, 1, 0, 0);
    rec.B.append(k.Tail);
    auto back = ReadRecord(rec.B);
    auto* read = dynamic_cast<TRectangle*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->BrushStyle, k.BrushStyle);
    EXPECT_EQ(read->BrushColor, k.BrushColor);
    EXPECT_EQ(read->DimEdge14, k.Flags[0]);
    EXPECT_EQ(read->DimEdge23, k.Flags[1]);
    EXPECT_EQ(read->DimEdge12, k.Flags[2]);
    EXPECT_EQ(read->DimEdge34, k.Flags[3]);
  }
}

TEST_F(RectangleTest, CloneCopiesGeometryAndBrushButNotTheFlags)
{
  // The source gets values that differ from a new rectangle's, so each check can tell a copied
  // value from a default one.
  TRectangle* r = AddRect(0, 0, 10, 5);
  r->BrushStyle = bsSolid;
  r->BrushColor = clRed;
  r->KeepRatio = 1;
  r->DimEdge12 = 0;
  r->DimEdge34 = 1;
  r->ShapeAngle = 0.25;
  // Turning the rectangle moves the current corners away from the base points. Without it both
  // sets would be equal, and a clone that filled one from the other would pass.
  r->Rotate(DoublePoint(0, 0), std::numbers::pi / 6);
  auto copy = r->Clone();
  auto* c = dynamic_cast<TRectangle*>(copy.get());
  ASSERT_NE(c, nullptr);
  // A clone gets a name of its own, even though it refers to the same layer and drawing as its
  // source.
  EXPECT_NE(c->Name, r->Name);
  for (int i = 1; i <= 4; ++i) {
    ExpectPoint(c->GetPoint(i), r->GetPoint(i).X, r->GetPoint(i).Y);
    ExpectPoint(c->GetBasePoint(i), r->GetBasePoint(i).X, r->GetBasePoint(i).Y);
  }
  EXPECT_EQ(c->Angle, r->Angle);
  EXPECT_EQ(c->ShapeAngle, 0.25);
  ExpectPoint(c->RotationCenter(), 0, 0);
  EXPECT_EQ(c->BrushStyle, bsSolid);
  EXPECT_EQ(c->BrushColor, clRed);
  EXPECT_EQ(c->Layer, r->Layer);
  EXPECT_EQ(c->Drawing, r->Drawing);
  // KeepRatio and the dimension flags come back as the values of a new rectangle: the source had
  // KeepRatio 1, edge 12 off and edge 34 on, and the clone has 0, 1 and 0.
  EXPECT_EQ(c->KeepRatio, 0);
  EXPECT_EQ(c->DimEdge12, 1);
  EXPECT_EQ(c->DimEdge34, 0);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

/// An engine on a white image with identity conversions.
struct ImageBench {
  // Member order matters. Members are destroyed in reverse, so the canvas painting on the image
  // goes before the image does.
  QImage Image{120, 80, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    // The engine gets a plain pointer and the canvas stays owned by the bench.
    Engine.SetCanvas(Canvas.get());
  }
  // Ends the painting so that the pixels can be read. The engine's canvas is gone afterwards, so
  // call this after the last draw.
  void Flush() { Canvas.reset(); }
};

TEST_F(RectangleTest, DrawStrokesTheFourEdgesAndFillsInside)
{
  // With identity conversions a drawing unit is a pixel, so the corners (20, 10) and (100, 60) can
  // be looked up directly in the image.
  ImageBench bench;
  TRectangle r(1, 20, 10, 100, 60, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  r.Draw(bench.Engine, false);
  bench.Flush();
  // Drawing also sets the figure's region, which the hit test uses later for the inside of a
  // filled box.
  EXPECT_TRUE(r.Region.has_value());
  // Each edge in black, the inside red, the outside white.
  EXPECT_EQ(bench.Image.pixel(60, 10), qRgb(0, 0, 0));
  // The probes sit near the middle of each edge, away from the corners, so one edge cannot stand
  // in for its neighbour.
  EXPECT_EQ(bench.Image.pixel(100, 35), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(60, 60), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(20, 35), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(60, 35), qRgb(255, 0, 0));
  EXPECT_EQ(bench.Image.pixel(10, 35), qRgb(255, 255, 255));
  EXPECT_EQ(bench.Image.pixel(60, 70), qRgb(255, 255, 255));
}

TEST_F(RectangleTest, GrayedAndClearRectanglesDraw)
{
  ImageBench bench;
  TRectangle grayed(1, 20, 10, 100, 60, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  // The grayed flag replaces both colours: the black edge and the red fill each come out as grey
  // 192.
  grayed.Draw(bench.Engine, true);
  // This box lies wholly inside the grayed one and is drawn second, so what shows inside it tells
  // whether a clear brush leaves the pixels alone.
  TRectangle clear(1, 40, 20, 80, 50, psSolid, clBlue, bsClear, clRed, nullptr, 1, nullptr);
  clear.Draw(bench.Engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image.pixel(60, 10), qRgb(192, 192, 192));
  // The clear rectangle's blue edge over the grayed fill; its inside shows what lies below.
  EXPECT_EQ(bench.Image.pixel(60, 20), qRgb(0, 0, 255));
  EXPECT_EQ(bench.Image.pixel(60, 35), qRgb(192, 192, 192));
}

TEST_F(RectangleTest, ToolTraceStepsEraseWhatTheyDraw)
{
  ImageBench bench;
  // A deep copy is taken before the tool paints, since the live image changes under the trace.
  const QImage before = bench.Image.copy();
  TToolDriver tool(Drawing);
  tool.TraceEngine = &bench.Engine;
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TRectangle")));
  tool.Click(10, 10);
  // Two moves are needed to see the erasing: the second has to remove the box of the first before
  // drawing its own, and the click has to remove the last one.
  tool.MoveTo(60, 30);
  tool.MoveTo(90, 70);
  ASSERT_NE(tool.Click(100, 20), nullptr);
  bench.Flush();
  // Equality also shows that the committed figure was not painted through the trace engine.
  EXPECT_EQ(bench.Image, before);
}

// ---------------------------------------------------------------------------
// Hit test, bounds, transforms, measures
// ---------------------------------------------------------------------------

TEST_F(RectangleTest, HitTestWithoutADrawing)
{
  struct Case {
    const char* Name;
    int32_t BrushStyle;
    double X, Y;
    bool Hit;
  };
  // Both conditions must hold. The point (50, -2.5) is 2.5 from edge 1-2, within the reach of 3,
  // but the edge's box ends at Y = -2, so it misses. The point (101.9, 25) is 1.9 from edge 2-3
  // and its box reaches X = 102, so it hits.
  const Case cases[] = {
      // Within pen width 1 + tolerance 2 of an edge and inside the edge's box
      // grown by 2, in drawing units without a drawing.
      {"on edge 1-2", bsClear, 50, 1.9, true},
      {"beside edge 2-3", bsClear, 101.9, 25, true},
      {"beyond the edge's box", bsClear, 50, -2.5, false},
      {"inside a clear box", bsClear, 50, 25, false},
      // Without a drawing there is no region to test the inside against.
      {"inside a solid box without a region", bsSolid, 50, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRectangle r(1, 0, 0, 100, 50, psSolid, clBlack, static_cast<uint8_t>(c.BrushStyle), clRed, nullptr, 1, nullptr);
    EXPECT_EQ(r.HitTest(c.X, c.Y), c.Hit);
  }
}

TEST_F(RectangleTest, HitInsideASolidBoxOnceDrawn)
{
  Drawing.resize(400, 300);
  // The point (35, 25) tested below is the centre of this box, 15 units from the nearest edge, so
  // a hit there cannot come from the edge test.
  TRectangle* r = AddRect(10, 10, 60, 40);
  r->BrushStyle = bsSolid;
  TVRDrawEngine* engine = Drawing.GetDrawEngine();
  ASSERT_NE(engine, nullptr);
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    engine->SetCanvas(&canvas);
    r->Draw(*engine, false);
    // The engine belongs to the drawing and outlives the local canvas, so the pointer is taken
    // back before the canvas is destroyed at the end of the block.
    engine->SetCanvas(nullptr);
  }
  ASSERT_TRUE(r->Region.has_value());
  EXPECT_TRUE(r->HitTest(35, 25));
  // The region is still there from the drawing, yet a clear brush makes the inside miss. The brush
  // is looked at during the hit test, and the edges go on answering.
  r->BrushStyle = bsClear;
  EXPECT_FALSE(r->HitTest(35, 25));
  EXPECT_TRUE(r->HitTest(35, 10));
}

TEST_F(RectangleTest, BoundsTransformsAndMeasures)
{
  TRectangle r(1, 0, 0, 10, 5, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  double maxX, maxY, minX, minY;
  // The maxima come first in the argument list, then the minima. All four are plain doubles, so a
  // swapped call would compile without a warning.
  r.GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxX, 10);
  EXPECT_EQ(maxY, 5);
  // The measures follow from sides 10 and 5: the perimeter is 2 * (10 + 5) = 30 and the area 10 *
  // 5 = 50.
  EXPECT_DOUBLE_EQ(r.GetLength(), 30);
  EXPECT_DOUBLE_EQ(r.GetArea(), 50);

  // Turned by 90 degrees about the origin: (x, y) -> (-y, x).
  r.Rotate(DoublePoint(0, 0), std::numbers::pi / 2);
  const TDoublePoint turned[4] = {{0, 0, 0}, {0, 10, 0}, {-5, 10, 0}, {-5, 0, 0}};
  ExpectCorners(r, turned);
  r.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minX, -5, 1e-9);
  EXPECT_NEAR(maxY, 10, 1e-9);
  EXPECT_NEAR(r.GetLength(), 30, 1e-9);
  EXPECT_NEAR(r.GetArea(), 50, 1e-9);

  // Turned by 30 degrees it keeps perimeter and area.
  r.Rotate(DoublePoint(0, 0), std::numbers::pi / 2 + std::numbers::pi / 6);
  EXPECT_NEAR(r.GetLength(), 30, 1e-9);
  EXPECT_NEAR(r.GetArea(), 50, 1e-9);

  // A second, unturned rectangle takes the remaining transforms, which build on each other: each
  // expected set starts from the one before it.
  TRectangle m(1, 0, 0, 10, 5, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  m.Move(2, 3);
  const TDoublePoint moved[4] = {{2, 3, 0}, {12, 3, 0}, {12, 8, 0}, {2, 8, 0}};
  ExpectCorners(m, moved);
  // Mirroring keeps the corner numbers: corner 1 goes from (2, 3) to (-2, 3) and is still corner
  // 1. The sense of the walk around the box is therefore reversed.
  m.Mirror(DoublePoint(0, 0), DoublePoint(0, 1)); // about the Y axis
  const TDoublePoint mirrored[4] = {{-2, 3, 0}, {-12, 3, 0}, {-12, 8, 0}, {-2, 8, 0}};
  ExpectCorners(m, mirrored);
  // The two factors act per axis from the given centre: corner 2 at (-12, 3) becomes (-12 * 2, 3 *
  // 0.5) = (-24, 1.5).
  m.Scale(DoublePoint(0, 0), 2, 0.5);
  const TDoublePoint scaled[4] = {{-4, 1.5, 0}, {-24, 1.5, 0}, {-24, 4, 0}, {-4, 4, 0}};
  ExpectCorners(m, scaled);
}

TEST_F(RectangleTest, BreakIntoSegmentsAndCrossings)
{
  TRectangle r(2, 0, 0, 10, 5, psDot, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  TFigureOwnedList parts;
  // The parts are separate lines owned by the list. They run in edge order from corner 1, and each
  // ends where the next begins.
  ASSERT_TRUE(r.BreakIntoSegments(parts));
  ASSERT_EQ(parts.size(), 4u);
  const TDoublePoint c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* line = dynamic_cast<TLine*>(parts[i].get());
    ASSERT_NE(line, nullptr);
    ExpectPoint(line->GetPoint(1), c[i].X, c[i].Y);
    // The remainder closes the ring: for i = 3 the end point is corner (3 + 1) % 4 = 0 in the
    // array, so the last line leads from corner 4 back to corner 1.
    ExpectPoint(line->GetPoint(2), c[(i + 1) % 4].X, c[(i + 1) % 4].Y);
    EXPECT_EQ(line->PenWidth, 2);
    EXPECT_EQ(line->PenStyle, psDot);
    EXPECT_EQ(line->PenColor, clRed);
    EXPECT_EQ(line->RowStyle, rsNone);
    EXPECT_EQ(line->Mode, 1);
  }

  // A line across the box from (5, -5) to (5, 10) crosses edges 1-2 and 3-4, in edge order.
  TDoublePointArr crossings;
  EXPECT_TRUE(r.IntersectLine(DoublePoint(5, -5), DoublePoint(5, 10), crossings));
  ASSERT_EQ(crossings.size(), 2u);
  ExpectPoint(crossings[0], 5, 0);
  ExpectPoint(crossings[1], 5, 5);
  // A line beside it crosses nothing and leaves the array as it was.
  EXPECT_FALSE(r.IntersectLine(DoublePoint(20, -5), DoublePoint(20, 10), crossings));
  EXPECT_EQ(crossings.size(), 2u);
}

TEST_F(RectangleTest, ConvertToPolylineGivesFourStraightBezierEdges)
{
  TRectangle r(2, 0, 0, 10, 5, psDot, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  auto converted = r.ConvertToPolyline();
  auto* pl = dynamic_cast<TPolyline*>(converted.get());
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->PointCount, 4);
  EXPECT_EQ(pl->Closed, 1);
  // The loop below dereferences segments 1 to 4, so the test stops here if there are fewer. More
  // are allowed, since the check sets a lower bound.
  ASSERT_GE(pl->SegmentCount(), 4);
  const TDoublePoint c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectPoint(pl->GetPoint(i + 1), c[i].X, c[i].Y);
    const TDoublePoint& a = c[i];
    const TDoublePoint& b = c[(i + 1) % 4];
    // The controls a quarter and three quarters along the edge: (2.5, 0) and (7.5, 0) on the first.
    ExpectPoint(pl->Segment(i + 1)->Control1, a.X + (b.X - a.X) / 4, a.Y + (b.Y - a.Y) / 4);
    // Control points on the edge itself keep the curve straight, so the converted outline has the
    // same shape as the box.
    ExpectPoint(pl->Segment(i + 1)->Control2, a.X + 3 * (b.X - a.X) / 4, a.Y + 3 * (b.Y - a.Y) / 4);
  }
  EXPECT_EQ(pl->PenWidth, 2);
  EXPECT_EQ(pl->PenColor, clRed);
  EXPECT_EQ(pl->BrushStyle, bsSolid);
  EXPECT_EQ(pl->BrushColor, clBlue);
  EXPECT_EQ(pl->Mode, 1);
}

TEST_F(RectangleTest, SplitAtPointOpensTheBoxAtAnEdge)
{
  struct Case {
    const char* Name;
    TDoublePoint S;
    bool Split;
    TDoublePoint Want[6];
  };
  // The walk starts at the split point, visits the corners after the hit edge and returns to the
  // split point, which makes six points. For (4, 6) the hit edge is 3-4, so it goes on with
  // corners 4, 1, 2, 3. The point is used as given and not pulled onto the edge at Y = 5.
  const Case cases[] = {
      {"on edge 1-2", {5, 0, 0}, true, {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {0, 0, 0}, {5, 0, 0}}},
      {"near edge 3-4", {4, 6, 0}, true, {{4, 6, 0}, {0, 5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {4, 6, 0}}},
      {"5 units from every edge", {5, 10, 0}, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TRectangle r(1, 0, 0, 10, 5, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
    TFigureOwnedList parts;
    EXPECT_EQ(r.SplitAtPoint(k.S, parts), k.Split);
    if (!k.Split) {
      // A refused split leaves the list as empty as it was, so the return value and the list
      // agree.
      EXPECT_TRUE(parts.empty());
      continue;
    }
    ASSERT_EQ(parts.size(), 1u);
    auto* pl = dynamic_cast<TPolyline*>(parts[0].get());
    ASSERT_NE(pl, nullptr);
    // The outline is open although its first and last points coincide: the box has been cut there,
    // not merely given one more corner.
    EXPECT_EQ(pl->Closed, 0);
    ASSERT_EQ(pl->PointCount, 6);
    for (int i = 0; i < 6; ++i)
      ExpectPoint(pl->GetPoint(i + 1), k.Want[i].X, k.Want[i].Y);
    // The rectangle itself is unchanged.
    ExpectPoint(r.GetPoint(1), 0, 0);
  }
}

TEST_F(RectangleTest, VectorShapeGetsOnePolygonRelativeToTheOrigin)
{
  TRectangle r(1, 0, 0, 10, 5, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  TVector shape;
  // The origin is subtracted from each corner: corner 1 becomes (0 - 2, 0 - 1) = (-2, -1) and
  // corner 3 becomes (10 - 2, 5 - 1) = (8, 4). Points of the vector object count from 0.
  r.AddToVectorShape(DoublePoint(2, 1), &shape);
  ASSERT_EQ(shape.Objects.size(), 1u);
  const TVectorObject& o = *shape.Objects[0];
  EXPECT_EQ(o.Kind, vokPolygon);
  ASSERT_EQ(o.Count(), 4);
  ExpectPoint(o.Points[0], -2, -1);
  ExpectPoint(o.Points[2], 8, 4);
}

TEST_F(RectangleTest, OffsetCopyGrowsTheBoxInItsOwnFrame)
{
  struct Case {
    const char* Name;
    int32_t VertZero;
    double Distance;
    double Grow;  // how far every side moves outwards
  };
  // The offset moves each corner by c on both axes towards the centre: c
  // negative grows the box. c = d, or -d when VertZero is 0.
  const Case cases[] = {
      {"vert zero 0, distance 1 grows by 1", 0, 1, 1},
      {"vert zero 1, distance 1 shrinks by 1", 1, 1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TRectangle r(1, 0, 0, 10, 6, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
    r.VertZero = k.VertZero;
    auto copy = r.CreateOffsetCopy(k.Distance);
    ASSERT_NE(copy, nullptr);
    // A side moves by g at both ends, so width and height change by 2g: the 10 by 6 box becomes 12
    // by 8 for g = 1 and 8 by 4 for g = -1.
    const double g = k.Grow;
    const TDoublePoint want[4] = {{-g, -g, 0}, {10 + g, -g, 0}, {10 + g, 6 + g, 0}, {-g, 6 + g, 0}};
    ExpectCorners(*copy, want);
    EXPECT_EQ(copy->BrushStyle, bsSolid);
    EXPECT_EQ(copy->BrushColor, clRed);
  }

  // Turned by 30 degrees about corner 4, the grown box is the grown upright box turned the same way.
  TRectangle r(1, 0, 0, 10, 6, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  const double a = std::numbers::pi / 6;
  // VertZero is left at its initial value here, and the copy grows for distance 1 as in the first
  // case above. Corner 4 is the turning point and so stays at (0, 6).
  r.Rotate(DoublePoint(0, 6), a);
  auto copy = r.CreateOffsetCopy(1);
  const TDoublePoint upright[4] = {{-1, -1, 0}, {11, -1, 0}, {11, 7, 0}, {-1, 7, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // The farthest corner lies about 13 units from the turning point, so an angle error near
    // 6.5e-7 would move it by roughly 1e-5. That is far above the usual 1e-9 but well within the
    // tolerance used here.
    const TDoublePoint w = RotatePoint(DoublePoint(0, 6), upright[i], a);
    // The frame angle comes through DirectionAngle, whose pi is 3.141592.
    ExpectPoint(copy->GetPoint(i + 1), w.X, w.Y, 1e-4);
  }
}

TEST_F(RectangleTest, FacesOfTheBox)
{
  TRectangle r(1, 0, 0, 10, 5, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  TFaceList faces;
  // Collecting the faces goes with a slanted set of heights on the figure itself: corners 1 and 2
  // are at Z = 20 and corner 3 at 0 afterwards. X and Y are not part of this.
  r.CollectFaces(faces);
  ASSERT_EQ(faces.size(), 6u);
  EXPECT_EQ(r.Height3D(), 20.0);
  EXPECT_EQ(r.GetPoint(1).Z, 20.0);
  EXPECT_EQ(r.GetPoint(2).Z, 20.0);
  EXPECT_EQ(r.GetPoint(3).Z, 0.0);
  // A grey level fills all three colour bytes alike, so byte order does not matter in these
  // values: 180 is B4 in hexadecimal, which gives B4B4B4.
  EXPECT_EQ(faces[0]->Colour, 0xB4B4B4); // top, grey 180
  EXPECT_EQ(faces[1]->Colour, 0x0A0A0A); // bottom, grey 10
  EXPECT_EQ(faces[2]->Colour, 0x464646); // sides 70
  EXPECT_EQ(faces[4]->Colour, 0x282828); // sides 40
}

// ---------------------------------------------------------------------------
// Grips and their drags
// ---------------------------------------------------------------------------

TEST_F(RectangleTest, EightGripsAtCornersAndEdgeMidpoints)
{
  // Grips run around the box from corner 1. Odd grips are corners, grip n at corner (n + 1) / 2,
  // so grip 5 is corner 3. Even grips are edge midpoints, so grip 4 sits on edge 2-3 and grip 8 on
  // edge 4-1.
  TRectangle* r = AddRect(0, 0, 10, 5);
  for (uint8_t keepRatio : {0, 1}) {
    SCOPED_TRACE(keepRatio);
    // Deselecting first makes the second round go through Select again with the new KeepRatio,
    // rather than meeting a figure that is already selected.
    r->Deselect();
    r->KeepRatio = keepRatio;
    r->Select();
    ASSERT_EQ(r->Handles.size(), 8u);
    const TDoublePoint want[8] = {{0, 0, 0},  {5, 0, 0},   {10, 0, 0}, {10, 2.5, 0},
                                  {10, 5, 0}, {5, 5, 0},   {0, 5, 0},  {0, 2.5, 0}};
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i + 1);
      const TModPoint* g = r->Handles[i];
      EXPECT_EQ(g->Owner, r);
      EXPECT_EQ(g->Index, i + 1);
      EXPECT_EQ(g->Kind, gkBox);
      EXPECT_EQ(g->Shape, 0);
      EXPECT_EQ(g->Size, 3);
      EXPECT_EQ(g->Color, clBlue);
      ExpectPoint(DoublePoint(g->X, g->Y), want[i].X, want[i].Y);
    }
  }
}

TEST_F(RectangleTest, GripDragsOfTheUprightBox)
{
  struct Case {
    const char* Name;
    bool KeepRatio;
    int Grip;
    double X, Y;
    TDoublePoint Want[4];
  };
  // A dragged corner takes its neighbours along on one axis each and leaves the opposite corner
  // fixed. With grip 5 at (12, 8), corner 3 goes there, corner 2 takes X = 12, corner 4 takes Y =
  // 8 and corner 1 stays. An edge grip uses one coordinate of the pointer: grip 4 at (14, 9) takes
  // X = 14 and ignores the 9.
  const Case cases[] = {
      {"edge grip 4 moves corners 2 and 3 across", false, 4, 14, 9, {{0, 0, 0}, {14, 0, 0}, {14, 5, 0}, {0, 5, 0}}},
      {"edge grip 2 moves corners 1 and 2", false, 2, 3, -2, {{0, -2, 0}, {10, -2, 0}, {10, 5, 0}, {0, 5, 0}}},
      {"edge grip 6 moves corners 3 and 4", false, 6, 3, 7, {{0, 0, 0}, {10, 0, 0}, {10, 7, 0}, {0, 7, 0}}},
      {"edge grip 8 moves corners 4 and 1", false, 8, -3, 1, {{-3, 0, 0}, {10, 0, 0}, {10, 5, 0}, {-3, 5, 0}}},
      {"corner grip 5 moves corner 3 freely", false, 5, 12, 8, {{0, 0, 0}, {12, 0, 0}, {12, 8, 0}, {0, 8, 0}}},
      {"corner grip 3 moves corner 2", false, 3, 11, -1, {{0, -1, 0}, {11, -1, 0}, {11, 5, 0}, {0, 5, 0}}},
      // KeepRatio: the X share 2/10 = 0.2 beats the Y share 0.5/5 = 0.1, so
      // Y follows along the diagonal: -2 * 5 / 10 = -1.
      {"keep ratio, corner 1 by (-2, 0.5)", true, 1, -2, 0.5, {{-2, -1, 0}, {10, -1, 0}, {10, 5, 0}, {-2, 5, 0}}},
      // Corner 2 moves along the falling diagonal: the Y share 1/5 beats 1/10,
      // so X follows: 1 * 10 / 5 = 2, rightwards as Y goes down.
      {"keep ratio, corner 2 by (1, -1)", true, 3, 11, -1, {{0, -1, 0}, {12, -1, 0}, {12, 5, 0}, {0, 5, 0}}},
      {"keep ratio, corner 3 by (4, 1)", true, 5, 14, 6, {{0, 0, 0}, {14, 0, 0}, {14, 7, 0}, {0, 7, 0}}},
      {"keep ratio does not hold edge grips", true, 4, 14, 9, {{0, 0, 0}, {14, 0, 0}, {14, 5, 0}, {0, 5, 0}}},
      {"back to the start gives the same box", false, 5, 10, 5, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case has a drawing of its own, so the figure and selection of one case do not reach the
    // next.
    TVectrune drawing;
    TRectangle* r = AddRect(0, 0, 10, 5, &drawing);
    r->KeepRatio = c.KeepRatio;
    r->Select();
    // Handles count from 0 and grip numbers from 1. The assertion below guards this mapping before
    // the drag uses it.
    TModPoint* grip = r->Handles[c.Grip - 1];
    ASSERT_EQ(grip->Index, c.Grip);
    TToolDriver tool(drawing);
    tool.DragGrip(grip, c.X, c.Y);
    ASSERT_NE(tool.LastEditTrace, nullptr);
    // The trace shown during the drag and the figure changed at its end must have the same
    // corners, or the user would get a box other than the one displayed.
    ExpectCorners(*tool.LastEditTrace, c.Want);
    ExpectCorners(*r, c.Want);
    // The base points stay: only the current corners took the drag.
    ExpectPoint(r->GetBasePoint(3), 10, 5);
    EXPECT_EQ(r->Modified, 1);
  }
}

TEST_F(RectangleTest, KeepRatioWithAFlatBoxLetsTheCornerFollow)
{
  // The height is 0, so there is no Y share to compare and no proportion to keep. Corner 3 follows
  // the pointer to (12, 3) as it would without KeepRatio.
  TRectangle* r = AddRect(0, 0, 10, 0);
  r->KeepRatio = 1;
  r->Select();
  TToolDriver tool(Drawing);
  tool.DragGrip(r->Handles[4], 12, 3);
  const TDoublePoint want[4] = {{0, 0, 0}, {12, 0, 0}, {12, 3, 0}, {0, 3, 0}};
  ExpectCorners(*r, want);
  // A division by the zero height would leave infinite or undefined coordinates, and this check
  // names that failure directly.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(std::isfinite(r->GetPoint(i).X));
    EXPECT_TRUE(std::isfinite(r->GetPoint(i).Y));
  }
}

TEST_F(RectangleTest, GripDragsOfATurnedBoxFollowItsFrame)
{
  const double a = std::numbers::pi / 6;
  const TDoublePoint o = DoublePoint(0, 0);
  // Frame (u, v) of the box turned by 30 degrees about its corner 1 at the origin.
  auto world = [&](double U, double V) { return RotatePoint(o, DoublePoint(U, V), a); };
  struct Case {
    const char* Name;
    bool KeepRatio;
    int Grip;
    TDoublePoint Pointer;  // in the frame
    TDoublePoint Want[4];  // in the frame
  };
  // Pointer and expected corners are written in the box's frame, where the numbers read as for an
  // upright box. For grip 6 at (-3, 8) the u value is ignored and edge 3-4 moves to v = 8.
  const Case cases[] = {
      // The edge grip 4 moves edge 2-3 across the frame to u = 14; the
      // pointer's v is ignored.
      {"edge grip 4", false, 4, {14, 9, 0}, {{0, 0, 0}, {14, 0, 0}, {14, 5, 0}, {0, 5, 0}}},
      {"edge grip 6", false, 6, {-3, 8, 0}, {{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {0, 8, 0}}},
      {"corner grip 5", false, 5, {12, 7, 0}, {{0, 0, 0}, {12, 0, 0}, {12, 7, 0}, {0, 7, 0}}},
      {"corner grip 1", false, 1, {-1, -2, 0}, {{-1, -2, 0}, {10, -2, 0}, {10, 5, 0}, {-1, 5, 0}}},
      // Frame shift (4, 1): the u share 0.4 beats 0.2, so v follows: 4 * 5 / 10 = 2.
      {"keep ratio, corner grip 5", true, 5, {14, 6, 0}, {{0, 0, 0}, {14, 0, 0}, {14, 7, 0}, {0, 7, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune drawing;
    TRectangle* r = AddRect(0, 0, 10, 5, &drawing);
    // The turn comes before Select, so the grips are made for the turned box.
    r->Rotate(o, a);
    r->KeepRatio = c.KeepRatio;
    r->Select();
    TToolDriver tool(drawing);
    // The tool works in world coordinates, so the pointer is turned out of the frame before the
    // drag, and the expected corners likewise before the comparison.
    const TDoublePoint m = world(c.Pointer.X, c.Pointer.Y);
    tool.DragGrip(r->Handles[c.Grip - 1], m.X, m.Y);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i + 1);
      const TDoublePoint w = world(c.Want[i].X, c.Want[i].Y);
      ExpectPoint(r->GetPoint(i + 1), w.X, w.Y, 1e-9);
    }
    // Still a rectangle: the two diagonals are equally long.
    EXPECT_NEAR(PointDistance(r->GetPoint(1), r->GetPoint(3), true),
                PointDistance(r->GetPoint(2), r->GetPoint(4), true), 1e-9);
  }
}

TEST(RectangleFrame, UprightAndDegenerateEdgesUseTheQuarterTurn)
{
  // These tests call the corner routine directly on an array of four points. No figure, drawing or
  // registered class is needed, hence no fixture.
  struct Case {
    const char* Name;
    TDoublePoint C[4];
  };
  // Corner 3 straight above corner 4 (dx = 0), and corners 3 and 4 on one spot.
  const Case cases[] = {
      {"edge 4-3 upright", {{5, 0, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
      {"corners 3 and 4 coincide", {{5, 0, 0}, {5, 10, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Grip 4 (edge 2-3) moves across the frame turned by pi/2: frame X is world Y.
    TDoublePoint c[4] = {k.C[0], k.C[1], k.C[2], k.C[3]};
    // The result is a bit mask of moved corners, with bit 0 for corner 1. Edge 2-3 sets bits 1 and
    // 2, which is binary 0110.
    const uint8_t moved = DragBoxCorners(c, 4, DoublePoint(-7, 13), false);
    EXPECT_EQ(moved, 0b0110);
    const TDoublePoint mid = MidPoint(k.C[1], k.C[2]);
    // The shift is measured from the edge's midpoint, and the pointer's X of -7 has no effect. In
    // the first case the midpoint is (2.5, 10), so the shift is 3 and corner 2 goes to (5, 13). In
    // the second it is (2.5, 5), so the shift is 8 and corner 2 goes to (5, 18).
    const double shift = 13 - mid.Y;
    ExpectPoint(c[1], k.C[1].X, k.C[1].Y + shift, 1e-9);
    ExpectPoint(c[2], k.C[2].X, k.C[2].Y + shift, 1e-9);
    ExpectPoint(c[0], k.C[0].X, k.C[0].Y);
    ExpectPoint(c[3], k.C[3].X, k.C[3].Y);
  }
  TDoublePoint c[4] = {};
  // Grips are numbered 1 to 8. The numbers just outside on both sides report that no corner moved.
  EXPECT_EQ(DragBoxCorners(c, 9, DoublePoint(1, 1), false), 0);
  EXPECT_EQ(DragBoxCorners(c, 0, DoublePoint(1, 1), false), 0);
}

// ---------------------------------------------------------------------------
// The box tool
// ---------------------------------------------------------------------------

TEST_F(RectangleTest, ToolDrawsABoxFromFirstClickToCommittedFigure)
{
  // These defaults differ from the look of the trace, so the checks can tell whether the committed
  // figure took its pen and brush from the drawing or kept those of the trace.
  Drawing.DefaultPenWidth = 2;
  Drawing.DefaultPenColor = clRed;
  Drawing.DefaultPenStyle = psDot;
  Drawing.DefaultBrushStyle = bsSolid;
  Drawing.DefaultBrushColor = clBlue;
  int inserted = 0;
  // Counts insertions over the whole run. The final value of 1 means that starting and moving the
  // trace insert nothing.
  Drawing.OnObjectInserted = [&](TObject*, TInsertReason) { ++inserted; };
  TToolDriver tool(Drawing);
  // The class name is found regardless of case: here it is all lower case, while the trace test
  // uses the spelling of the class.
  ASSERT_TRUE(tool.SetTool(QStringLiteral("trectangle")));

  // The first click returns no figure. It starts a trace with all four corners on the clicked
  // point, so the box has no size until the first move.
  EXPECT_EQ(tool.Click(2, 3), nullptr);
  TFigure* trace = tool.CurrentTrace();
  ASSERT_NE(trace, nullptr);
  EXPECT_NE(dynamic_cast<TRectangle*>(trace), nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenWidth, 1);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->BrushStyle, bsClear);
  EXPECT_EQ(trace->BrushColor, clWhite);
  // The trace belongs to no drawing and no layer. Both are set on the committed figure, as the
  // checks after the second click show.
  EXPECT_EQ(trace->Drawing, nullptr);
  EXPECT_EQ(trace->Layer, nullptr);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(trace->GetPoint(i), 2, 3);

  // Corner 1 stays at the first click and corner 3 follows the pointer. The corners are not
  // sorted: with the pointer above the start, Y runs from 3 to -1 and corner 1 keeps the larger Y.
  tool.MoveTo(7, -1);
  const TDoublePoint moving[4] = {{2, 3, 0}, {7, 3, 0}, {7, -1, 0}, {2, -1, 0}};
  ExpectCorners(*tool.CurrentTrace(), moving);

  TFigure* made = tool.Click(12, 9);
  ASSERT_NE(made, nullptr);
  auto* r = dynamic_cast<TRectangle*>(made);
  ASSERT_NE(r, nullptr);
  // The click step takes no point: the box is the one of the last move.
  const TDoublePoint want[4] = {{2, 3, 0}, {7, 3, 0}, {7, -1, 0}, {2, -1, 0}};
  ExpectCorners(*r, want);
  EXPECT_EQ(r->Mode, 1);
  EXPECT_EQ(r->PenWidth, 2);
  EXPECT_EQ(r->PenColor, clRed);
  EXPECT_EQ(r->PenStyle, psDot);
  EXPECT_EQ(r->BrushStyle, bsSolid);
  EXPECT_EQ(r->BrushColor, clBlue);
  EXPECT_EQ(r->Layer, Drawing.GetLayer(Drawing.ActiveLayer()));
  EXPECT_EQ(r->Drawing, &Drawing);
  // The new figure comes back selected, with its eight grips already made, so it can be dragged
  // without another click.
  EXPECT_TRUE(r->Selected());
  EXPECT_EQ(r->Handles.size(), 8u);
  EXPECT_EQ(inserted, 1);
}

TEST_F(RectangleTest, ToolStepsOnlyAfterTheFirstClick)
{
  // The trace is driven by hand here, without the tool driver, to reach step numbers that a normal
  // sequence of clicks would not give.
  auto trace = TRectangle::StaticClass().StartTool(&Drawing, 1, 1);
  ASSERT_NE(trace, nullptr);
  // The first argument is the step number. A move at step 2 is ignored, so the corners stay on the
  // starting point (1, 1).
  trace->ToolMouseMove(2, 9, 9);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(trace->GetPoint(i), 1, 1);
  EXPECT_FALSE(trace->ToolMouseUp(1, 5, 5));
  // Of the steps 1, 2 and 3, step 2 is the one that answers true and so completes the box; the
  // steps before and after it answer false.
  EXPECT_TRUE(trace->ToolMouseUp(2, 5, 5));
  EXPECT_FALSE(trace->ToolMouseUp(3, 5, 5));
}

} // namespace
