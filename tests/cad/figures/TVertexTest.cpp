// Vertex and circle vertex: record, drawing, hit test, bounds, the one grip
// and its drag, and the one-click tool.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TVertex.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"
#include "RecordBytes.h"

namespace {

/// An engine on a white image with identity conversions.
struct ImageBench {
  // Declared before the canvas that paints on it, and so destroyed after it.
  QImage Image{60, 60, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  // Destroys the canvas so that the pixels can be read. The engine must not draw after this.
  void Flush() { Canvas.reset(); }
};

class VertexTest : public ::testing::Test {
protected:
  // Reading a record has to find the class by its name, so both vertex classes are registered
  // before any test runs.
  void SetUp() override
  {
    RegisterTestFigureClasses();
    RegisterFigureClass(TVertex::StaticClass());
    RegisterFigureClass(TCircleVertex::StaticClass());
  }
  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Data and record
// ---------------------------------------------------------------------------

TEST_F(VertexTest, DefaultsAndNames)
{
  TVertex v(nullptr, 3, 4, 1, nullptr);
  EXPECT_EQ(v.PointCount, 1);
  ExpectPoint(v.GetPoint(1), 3, 4);
  ExpectPoint(v.GetBasePoint(1), 3, 4);
  QString name;
  v.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Vertex"));

  TCircleVertex c(nullptr, 5, 6, 1, nullptr);
  EXPECT_EQ(c.PointCount, 1);
  EXPECT_EQ(c.Radius, 4.0);
  EXPECT_EQ(c.HitInside, 1);
  EXPECT_EQ(c.PenColor, clRed); // red without an explicit pen colour
  c.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("CircleVertex"));
}

TEST_F(VertexTest, RecordIsTheBaseRecordOnly)
{
  // Both classes read back their point, pen and (for the circle vertex) radius from the base items.
  TCircleVertex c(nullptr, 2.5, -7, 1, nullptr);
  // Radius, width and colour are set to values other than the ones the figure starts with, such as
  // a radius of 4 and a red pen. An item missing from the record would then show up as a default
  // after reading.
  c.Radius = 6;
  c.PenWidth = 2;
  c.PenColor = 0x112233;
  const QByteArray rec = RecordOf(c);
  // The record ends with the base's closing item: no class items follow.
  EXPECT_TRUE(rec.endsWith(QByteArray("\xB4" "BaseEnd", 8) + QByteArray(1, '\0')));
  auto back = ReadRecord(rec);
  auto* read = dynamic_cast<TCircleVertex*>(back.get());
  ASSERT_NE(read, nullptr);
  ExpectPoint(read->GetPoint(1), 2.5, -7);
  EXPECT_EQ(read->Radius, 6);
  EXPECT_EQ(read->PenWidth, 2);
  EXPECT_EQ(read->PenColor, 0x112233);
  EXPECT_EQ(read->HitInside, 1);
  EXPECT_EQ(RecordOf(*read), rec);

  TVertex v(nullptr, 1, 2, 1, nullptr);
  auto vb = ReadRecord(RecordOf(v));
  ASSERT_NE(dynamic_cast<TVertex*>(vb.get()), nullptr);
  // A circle vertex is also a TVertex, so the cast above would accept one. This line makes sure
  // the plain class came back.
  EXPECT_EQ(dynamic_cast<TCircleVertex*>(vb.get()), nullptr);
  ExpectPoint(vb->GetPoint(1), 1, 2);
  EXPECT_EQ(vb->PointCount, 1);
}

TEST_F(VertexTest, ClonesKeepClassPointAngleAndRadius)
{
  TLayer* layer = Drawing.GetLayer(0);
  TCircleVertex c(layer, 5, 5, 1, &Drawing);
  c.Radius = 7;
  // A quarter turn takes (5,5) to (-5,5), but only the turned point moves: the base point stays at
  // (5,5) and the angle is kept beside it. A clone has to copy all three, or a later turn would
  // start from the wrong place.
  c.Rotate(DoublePoint(0, 0), std::numbers::pi / 2);
  auto copy = c.Clone();
  auto* cc = dynamic_cast<TCircleVertex*>(copy.get());
  ASSERT_NE(cc, nullptr);
  ExpectPoint(cc->GetPoint(1), c.GetPoint(1).X, c.GetPoint(1).Y);
  ExpectPoint(cc->GetBasePoint(1), 5, 5);
  EXPECT_EQ(cc->Angle, c.Angle);
  EXPECT_EQ(cc->Radius, 7);
  EXPECT_EQ(cc->Layer, layer);
  EXPECT_EQ(cc->Drawing, &Drawing);

  TVertex v(layer, 1, 2, 1, &Drawing);
  auto vc = v.Clone();
  EXPECT_EQ(dynamic_cast<TCircleVertex*>(vc.get()), nullptr);
  ExpectPoint(vc->GetPoint(1), 1, 2);
}

TEST_F(VertexTest, VectorShapeGetsOneDotRelativeToTheOrigin)
{
  TCircleVertex v(nullptr, 5, 6, 1, nullptr);
  TVector shape;
  // The dot is stored relative to the given origin: (5 - 1, 6 - 1) = (4, 5).
  v.AddToVectorShape(DoublePoint(1, 1), &shape);
  ASSERT_EQ(shape.Objects.size(), 1u);
  EXPECT_EQ(shape.Objects[0]->Kind, vokDot);
  ASSERT_EQ(shape.Objects[0]->Count(), 1);
  ExpectPoint(shape.Objects[0]->Points[0], 4, 5);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(VertexTest, VertexDrawsABlueDot)
{
  ImageBench bench;
  TVertex v(nullptr, 30, 30, 1, nullptr);
  v.Draw(bench.Engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image.pixel(30, 30), qRgb(0, 0, 255));
  // Five pixels away the image is still white, so the dot stays small.
  EXPECT_EQ(bench.Image.pixel(35, 30), qRgb(255, 255, 255));
}

TEST_F(VertexTest, CircleVertexDrawsCircleAndCross)
{
  struct Case {
    const char* Name;
    bool Grayed;
    TColor PenColor;
    QRgb Want;
  };
  const Case cases[] = {
      {"own red pen", false, clRed, qRgb(255, 0, 0)},
      {"grayed: silver, cross included", true, clRed, qRgb(192, 192, 192)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ImageBench bench;
    TCircleVertex v(nullptr, 30, 30, 1, nullptr);
    // With centre 30 and radius 10 the arms run from 31 to 41 and from 29 to 19, which the pixels
    // below rely on: 40 lies on an arm, 44 is past its end and 30 falls in the gap.
    v.Radius = 10;
    v.PenWidth = 1;
    v.PenStyle = psSolid;
    v.PenColor = c.PenColor;
    v.Draw(bench.Engine, c.Grayed);
    bench.Flush();
    // The cross: arms from 1 unit off the centre to 1 unit beyond the circle.
    EXPECT_EQ(bench.Image.pixel(25, 30), c.Want);
    EXPECT_EQ(bench.Image.pixel(30, 35), c.Want);
    EXPECT_EQ(bench.Image.pixel(40, 30), c.Want); // on the circle and the arm
    EXPECT_EQ(bench.Image.pixel(30, 30), qRgb(255, 255, 255)); // the gap at the centre
    EXPECT_EQ(bench.Image.pixel(44, 30), qRgb(255, 255, 255)); // beyond the arm's end
    // The circle, off the cross's axes: (30 + 10 cos 45, 30 + 10 sin 45) is about (37, 37).
    int onCircle = 0;
    // A small window is searched instead of the single pixel (37,37), because rounding may put the
    // curve on a neighbouring pixel.
    for (int y = 35; y <= 39; ++y)
      for (int x = 35; x <= 39; ++x)
        onCircle += bench.Image.pixel(x, y) == c.Want;
    EXPECT_GT(onCircle, 0);
    // This point is about 4.2 units from the centre and on neither axis, so ink here could only
    // come from a filled circle.
    EXPECT_EQ(bench.Image.pixel(33, 33), qRgb(255, 255, 255)); // inside, clear
  }
}

TEST_F(VertexTest, CircleVertexTakesTheLayerPenColour)
{
  ImageBench bench;
  TLayer* layer = Drawing.GetLayer(0);
  layer->PenColor = clBlue;
  TCircleVertex v(layer, 30, 30, 1, nullptr);
  v.Radius = 10;
  v.PenWidth = 1;
  v.PenStyle = psSolid;
  // With this value in the pen the figure is drawn in the layer's colour, blue here, instead of
  // the red it has by default.
  v.PenColor = -255;
  v.Draw(bench.Engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image.pixel(25, 30), qRgb(0, 0, 255));
}

// ---------------------------------------------------------------------------
// Hit test and bounds
// ---------------------------------------------------------------------------

TEST_F(VertexTest, HitTestsAndBounds)
{
  TVertex v(nullptr, 10, 10, 1, nullptr);
  // The tolerance applies to each axis by itself. This point is 0.9 off in both directions, about
  // 1.27 away in a straight line, and still hits, so the area is a square and not a circle.
  EXPECT_TRUE(v.HitTest(10.9, 9.1));
  EXPECT_FALSE(v.HitTest(11, 10)); // strictly within 1 unit
  EXPECT_FALSE(v.HitTest(10, 8.9));
  double maxX, maxY, minX, minY;
  // The maxima come first in the argument list, then the minima. All four are doubles, so the
  // compiler would not notice a swap.
  v.GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(minX, 9);
  EXPECT_EQ(minY, 9);
  EXPECT_EQ(maxX, 11);
  EXPECT_EQ(maxY, 11);

  TCircleVertex c(nullptr, 10, 10, 1, nullptr);
  c.GetBounds(maxX, maxY, minX, minY);
  // The reach is the radius of 4 plus one more unit: 10 - 5 = 5 on the low side and 10 + 5 = 15 on
  // the high side.
  EXPECT_EQ(minX, 5);
  EXPECT_EQ(maxY, 15);
  // Before it is drawn only the centre's square hits.
  EXPECT_TRUE(c.HitTest(10.5, 10.5));
  // About 2.8 units from the centre, this point is inside the circle of radius 4, yet it misses
  // because no region exists before the first draw.
  EXPECT_FALSE(c.HitTest(12, 12));
}

TEST_F(VertexTest, CircleVertexIsHitInsideOnceDrawn)
{
  Drawing.resize(400, 300);
  TCircleVertex* c = static_cast<TCircleVertex*>(
      Drawing.AddFigure(std::make_unique<TCircleVertex>(Drawing.GetLayer(0), 40, 40, 1, &Drawing)));
  c->PenWidth = 1;
  c->PenStyle = psSolid;
  // The same point is tested before and after drawing. It is 2.5 units off the centre, too far for
  // the square, so only the region can turn the answer into a hit.
  EXPECT_FALSE(c->HitTest(42.5, 42));
  TVRDrawEngine* engine = Drawing.GetDrawEngine();
  ASSERT_NE(engine, nullptr);
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    engine->SetCanvas(&canvas);
    c->Draw(*engine, false);
    // The engine stays with the drawing, so it must let go of the canvas before the block ends and
    // destroys it.
    engine->SetCanvas(nullptr);
  }
  ASSERT_TRUE(c->Region.has_value());
  EXPECT_TRUE(c->HitTest(42.5, 42));
  EXPECT_FALSE(c->HitTest(47, 47));

  // Moved by its grip, the old region goes: the old place no longer hits.
  c->Select();
  TToolDriver tool(Drawing);
  // The grips exist because the figure was selected just before; without that there would be no
  // Handles[0] to drag.
  tool.DragGrip(c->Handles[0], 100, 100);
  EXPECT_FALSE(c->Region.has_value());
  EXPECT_FALSE(c->HitTest(42.5, 42));
  // With the region gone the square around the new centre decides again, and 0.5 is within its one
  // unit.
  EXPECT_TRUE(c->HitTest(100.5, 100));
}

// ---------------------------------------------------------------------------
// Grips and tool
// ---------------------------------------------------------------------------

TEST_F(VertexTest, OneGripAndItsDrag)
{
  struct Case {
    const char* Name;
    bool Circle;
    uint8_t Shape;
  };
  const Case cases[] = {{"vertex", false, 2}, {"circle vertex", true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Each case gets a drawing of its own, so nothing selected or traced for one class affects the
    // other.
    TVectrune drawing;
    std::unique_ptr<TFigure> f;
    if (k.Circle)
      f = std::make_unique<TCircleVertex>(drawing.GetLayer(0), 3, 4, 1, &drawing);
    else
      f = std::make_unique<TVertex>(drawing.GetLayer(0), 3, 4, 1, &drawing);
    TFigure* v = drawing.AddFigure(std::move(f));
    v->Select();
    ASSERT_EQ(v->Handles.size(), 1u);
    const TModPoint* g = v->Handles[0];
    EXPECT_EQ(g->Kind, 0);
    EXPECT_EQ(g->Index, 0);
    EXPECT_EQ(g->Shape, k.Shape);
    EXPECT_EQ(g->Color, clBlue);
    EXPECT_EQ(g->Size, 3);
    ExpectPoint(DoublePoint(g->X, g->Y), 3, 4);

    TToolDriver tool(drawing);
    tool.DragGrip(v->Handles[0], 8, -2);
    ExpectPoint(v->GetPoint(1), 8, -2);
    ASSERT_NE(tool.LastEditTrace, nullptr);
    // The trace that followed the drag has to end at the same place as the figure, or the user
    // would see it jump on release.
    ExpectPoint(tool.LastEditTrace->GetPoint(1), 8, -2);
    EXPECT_EQ(v->Modified, 1);
    // A turn after the drag starts from the new place.
    v->Rotate(DoublePoint(0, 0), std::numbers::pi);
    // A half turn about the origin changes both signs, so (8,-2) goes to (-8,2). Had the drag left
    // the base point at (3,4), the turn would end at (-3,-4) instead.
    ExpectPoint(v->GetPoint(1), -8, 2, 1e-4);
  }
}

TEST_F(VertexTest, CircleVertexTraceStartsUnderTheGrabbingPointer)
{
  TCircleVertex* c = static_cast<TCircleVertex*>(
      Drawing.AddFigure(std::make_unique<TCircleVertex>(Drawing.GetLayer(0), 10, 10, 1, &Drawing)));
  Drawing.MouseDownPoint = DoublePoint(12, 9);
  // The trace is centred on the pointer, not on the figure. The difference, (12 - 10, 9 - 10) =
  // (2, -1), is left in the drawing's DragGrabOffset as a side effect of this call.
  auto trace = c->CreateEditTrace();
  auto* t = dynamic_cast<TCircleVertex*>(trace.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Mode, 0);
  EXPECT_EQ(t->PenColor, clLime);
  EXPECT_EQ(t->Drawing, nullptr);
  ExpectPoint(t->GetPoint(1), 12, 9);
  ExpectPoint(Drawing.DragGrabOffset, 2, -1);

  TVertex v(nullptr, 10, 10, 1, nullptr);
  // The plain vertex starts its trace at its own point and takes the rotation centre along. It has
  // no drawing here, so this must work without one.
  v.SetRotationCenter(DoublePoint(1, 1));
  auto vt = v.CreateEditTrace();
  EXPECT_EQ(vt->Mode, 0);
  ExpectPoint(vt->GetPoint(1), 10, 10);
  ExpectPoint(vt->RotationCenter(), 1, 1);
}

TEST_F(VertexTest, ToolPlacesAVertexAtTheFirstClick)
{
  struct Case {
    const char* Tool;
    bool Circle;
  };
  // The second name is written in lower case on purpose: a tool is found whatever the case of its
  // name.
  const Case cases[] = {{"TVertex", false}, {"tcirclevertex", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Tool);
    TVectrune drawing;
    int inserted = 0;
    // Counts the notifications, so that a figure announced twice is noticed as well as one never
    // announced.
    drawing.OnObjectInserted = [&](TObject*, TInsertReason) { ++inserted; };
    TToolDriver tool(drawing);
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(k.Tool)));
    TFigure* made = tool.Click(7, 8);
    ASSERT_NE(made, nullptr);
    // The class must match both ways, since a circle vertex made by the plain tool would still
    // pass the TVertex check that follows.
    EXPECT_EQ(dynamic_cast<TCircleVertex*>(made) != nullptr, k.Circle);
    ASSERT_NE(dynamic_cast<TVertex*>(made), nullptr);
    ExpectPoint(made->GetPoint(1), 7, 8);
    EXPECT_EQ(made->Mode, 1);
    EXPECT_EQ(made->Layer, drawing.GetLayer(drawing.ActiveLayer()));
    EXPECT_EQ(made->Drawing, &drawing);
    EXPECT_EQ(tool.CurrentTrace(), nullptr);
    EXPECT_EQ(drawing.FigureCount(), 1);
    EXPECT_EQ(inserted, 1);
  }
  // The trace is a free XOR vertex.
  auto trace = TVertex::StaticClass().StartTool(nullptr, 1, 2);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->Layer, nullptr);
  EXPECT_FALSE(trace->ToolMouseUp(2, 1, 2));
  // The tool reports that it is finished when the first argument is 1, which is why a single click
  // is enough to place a vertex.
  EXPECT_TRUE(trace->ToolMouseUp(1, 1, 2));
}

} // namespace
