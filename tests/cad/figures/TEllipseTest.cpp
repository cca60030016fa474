// The ellipse figure: its record (and the legacy three-point form), axis
// angle, drawing, hit test, bounds, transforms, grips and grip drags, the
// three-click tool, cutting and measures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EllipseTestSupport.h"
#include "ToolDriver.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/VRGeometry.h"
#include "RecordBytes.h"

using namespace ellipse_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Google Test builds a new fixture for each test, so no figure, handle or region carries over.
// Tests of pure geometry build a free TEllipse on the stack with no layer or drawing. Those that
// need picking, grips, regions or the tool put the ellipse into Drawing through AddEllipse or the
// tool driver.
class EllipseTest : public ::testing::Test {
protected:
  // Runs before each test, so the same class is registered again whenever several tests share a
  // process; registration has to tolerate that.
  void SetUp() override
  {
    RegisterFigureClass(TEllipse::StaticClass());
    Drawing.resize(800, 600);
    // Painting is left to the tests. FilledEllipseHitsInsideOnceItHasItsRegion relies on this,
    // because its first check needs a figure that has not been drawn.
    Drawing.SetAutoRepaint(false);
  }

  /// An ellipse of the drawing.
  TEllipse* AddEllipse(double X, double Y, double RX, double RY, double A = 0, uint8_t Brush = bsClear)
  {
    // Only geometry and brush style vary between callers. Pen width 1, solid black pen, red brush
    // colour and layer 0 are fixed here.
    auto e = std::make_unique<TEllipse>(1, X, Y, RX, RY, A, psSolid, clBlack, Brush, clRed, Drawing.GetLayer(0), 1,
                                        &Drawing);
    // The drawing owns the ellipse after the move. The returned pointer is for access only and
    // must not be deleted by the test.
    return static_cast<TEllipse*>(Drawing.AddFigure(std::move(e)));
  }

  // Tool drivers are locals of the test bodies, so they are gone before the drawing they were
  // built on is destroyed.
  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, RecordIsTheBaseRecordThenBrushAndRadii)
{
  // Axis angle 0: the axis point lies RadiusX to the right of the centre.
  TEllipse e(2, 1.5, -2, 10, 4.25, 0, psDot, 0x123456, bsCross, 0x00AA55, nullptr, 1, nullptr);
  // Name and id are part of the record, so both get known values before the bytes are compared.
  e.Name = QStringLiteral("Ellipse7");
  e.ObjectId = 41;

  BaseValues base;
  base.ClassName = "TEllipse";
  base.Name = "Ellipse7";
  // Point 1 is the centre and point 2 the axis point: 1.5 + 10 = 11.5 on the same Y.
  base.Points = {DoublePoint(1.5, -2), DoublePoint(11.5, -2)};
  base.PenWidth = 2;
  base.PenColor = 0x123456;
  base.PenStyle = psDot;
  base.ObjectId = 41;
  Bytes want = BaseRecord(base);
  // The class items follow the base record in this order: brush style as a byte (tag 90), brush
  // colour as a 32-bit value (20), then the radii as doubles (220 and 221). The whole byte string
  // is compared, so a changed tag, width or order fails the test.
  want.U8(90, bsCross).I32(20, 0x00AA55).D(220, 10).D(221, 4.25);
  EXPECT_EQ(RecordOf(e), want.B);

  auto back = ReadRecord(want.B);
  ASSERT_NE(back, nullptr);
  auto* e2 = dynamic_cast<TEllipse*>(back.get());
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(e2->PointCount, 2);
  EXPECT_EQ(e2->RadiusX, 10);
  EXPECT_EQ(e2->RadiusY, 4.25);
  EXPECT_EQ(e2->BrushStyle, bsCross);
  EXPECT_EQ(e2->BrushColor, 0x00AA55);
  // Writing the figure that was read must give the same bytes, which also covers the name, id and
  // pen values not checked one by one above.
  EXPECT_EQ(RecordOf(*e2), want.B);
}

// The turn is stored twice, as ShapeAngle and as the position of point 2, here about (8.776,
// 4.794). Both must come back bit for bit, hence EXPECT_EQ and no tolerance.
TEST_F(EllipseTest, TurnedEllipseKeepsItsAxisInTheBaseRecord)
{
  TEllipse e(1, 0, 0, 10, 5, 0.5, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  auto back = ReadRecord(RecordOf(e));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ShapeAngle, 0.5);
  EXPECT_EQ(back->GetPoint(2).X, e.GetPoint(2).X);
  EXPECT_EQ(back->GetPoint(2).Y, e.GetPoint(2).Y);
}

TEST_F(EllipseTest, LegacyRecordWithThreePointsAndRadiiInTenths)
{
  // Axis angle pi/2, three points, the radii only as tenths (tags 21, 22).
  BaseValues base;
  base.ClassName = "TEllipse";
  base.Name = "Ellipse3";
  base.ShapeAngle = kPi / 2;
  // Only the centre (5, 5) survives reading. The other two points lie far from the right axis
  // point, so keeping either of them would show up in the checks below.
  base.Points = {DoublePoint(5, 5), DoublePoint(99, 99), DoublePoint(7, 7)};
  Bytes r = BaseRecord(base);
  // Tenths become drawing units: 125 gives RadiusX 12.5 and 40 gives RadiusY 4.0.
  r.U8(90, bsSolid).I32(20, 0xFF).I32(21, 125).I32(22, 40);
  auto f = ReadRecord(r.B);
  ASSERT_NE(f, nullptr);
  auto* e = dynamic_cast<TEllipse*>(f.get());
  ASSERT_NE(e, nullptr);
  // The count and the point array must shrink together from three to two.
  EXPECT_EQ(e->PointCount, 2);
  EXPECT_EQ(e->Points.size(), 2u);
  EXPECT_DOUBLE_EQ(e->RadiusX, 12.5);
  EXPECT_DOUBLE_EQ(e->RadiusY, 4.0);
  // Rebuilt on the -X side: (5 - 12.5, 5) turned by pi/2 about (5, 5) = (5, -7.5).
  ExpectPoint(e->GetPoint(2), 5, -7.5);
  // Written back in the present form: two points, double radii, no tenths.
  Bytes again = BaseRecord([&] {
    BaseValues v = base;
    // The axis point is taken from the figure because the byte comparison allows no rounding
    // difference; its position was checked with a tolerance just above.
    v.Points = {DoublePoint(5, 5), e->GetPoint(2)};
    return v;
  }());
  again.U8(90, bsSolid).I32(20, 0xFF).D(220, 12.5).D(221, 4.0);
  EXPECT_EQ(RecordOf(*e), again.B);
}

// A record that ends after the base part still loads. The radii stay 0 and are not derived from
// the axis point, although it lies 3 away from the centre.
TEST_F(EllipseTest, RecordWithoutClassItemsHasNoRadii)
{
  BaseValues base;
  base.ClassName = "TEllipse";
  base.Name = "Ellipse4";
  base.Points = {DoublePoint(0, 0), DoublePoint(3, 0)};
  auto f = ReadRecord(BaseRecord(base).B);
  ASSERT_NE(f, nullptr);
  auto* e = static_cast<TEllipse*>(f.get());
  EXPECT_EQ(e->RadiusX, 0);
  EXPECT_EQ(e->RadiusY, 0);
}

// ---------------------------------------------------------------------------
// Axis angle, outline, bounds
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, AxisAngleFromTheAxisPoint)
{
  // Exact results are expected, including the sign: straight down gives -pi/2, not 3 pi/2, and
  // straight left gives +pi. An axis point on the centre has no direction and yields pi.
  struct Case {
    TDoublePoint Axis;
    double Want;
  } cases[] = {
      {DoublePoint(10, 0), 0},
      {DoublePoint(0, 10), kPi / 2},
      {DoublePoint(0, -10), -kPi / 2},
      {DoublePoint(-10, 0), kPi},
      {DoublePoint(0, 0), kPi}, // axis point on the centre
      {DoublePoint(5, 5), DirectionAngle(DoublePoint(0, 0), DoublePoint(5, 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Axis.X << "," << c.Axis.Y);
    TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
    // Replaces the axis point set by the constructor, so the angle can only come from the two
    // points.
    e.SetPoint(2, c.Axis);
    EXPECT_EQ(e.AxisAngleFromPoints(), c.Want);
  }
}

TEST_F(EllipseTest, CreatePutsTheAxisPointAndTheOutlineDerivesAngleZero)
{
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  ExpectPoint(e.GetPoint(2), 10, 0, 0);
  ExpectPoint(e.GetBasePoint(2), 10, 0, 0);
  // ShapeAngle is a derived value. Drawing computes it again from the centre and axis point, so to
  // turn an ellipse the axis point has to move; an angle assigned alone is lost.
  e.ShapeAngle = 1; // stale until the next outline
  ImageBench bench;
  e.Draw(bench.Engine, false);
  EXPECT_EQ(e.ShapeAngle, 0);
  QString name;
  e.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Ellipse"));
  EXPECT_TRUE(e.IsClosed());
}

TEST_F(EllipseTest, DrawStrokesTheEllipseOnAnImage)
{
  ImageBench bench;
  TEllipse e(1, 100, 100, 60, 30, 0, psSolid, clBlack, bsClear, 0, nullptr, 1, nullptr);
  e.Draw(bench.Engine, false);
  bench.Flush();
  // The four extremes are the centre plus or minus the radii: 100 +/- 60 in X and 100 +/- 30 in Y.
  EXPECT_TRUE(bench.InkNear(160, 100));
  EXPECT_TRUE(bench.InkNear(40, 100));
  EXPECT_TRUE(bench.InkNear(100, 130));
  EXPECT_TRUE(bench.InkNear(100, 70));
  EXPECT_FALSE(bench.InkNear(100, 160, 3)); // where the radius 60 would reach upright
  EXPECT_TRUE(bench.IsWhite(100, 100));     // clear brush
}

TEST_F(EllipseTest, RotatedAQuarterTurnItDrawsUpright)
{
  ImageBench bench;
  TEllipse e(1, 100, 100, 60, 30, 0, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  // Rotating about its own centre leaves the centre in place and carries the axis point from (160,
  // 100) to (100, 160). Drawing then derives the quarter turn from that.
  e.Rotate(DoublePoint(100, 100), VR_HALF_PI);
  e.Draw(bench.Engine, false);
  bench.Flush();
  // Radius 60 now vertical, radius 30 horizontal.
  EXPECT_TRUE(bench.InkNear(100, 160));
  EXPECT_TRUE(bench.InkNear(100, 40));
  EXPECT_TRUE(bench.InkNear(130, 100));
  // This pixel is 50 from the centre, inside the unturned radius of 60 but outside the turned
  // radius of 30. It would be filled red if the turn were lost.
  EXPECT_TRUE(bench.IsWhite(150, 100));
  EXPECT_TRUE(bench.IsWhite(100, 165));
  EXPECT_EQ(bench.At(100, 100), qRgb(255, 0, 0)); // filled in the brush colour
  EXPECT_NEAR(e.ShapeAngle, VR_HALF_PI, 1e-6);
}

TEST_F(EllipseTest, BoundsOfTheTurnedEllipse)
{
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  // The maxima come before the minima in the argument list. All four are doubles, so the compiler
  // would not notice a swap.
  e.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX, 10, 1e-9);
  EXPECT_NEAR(minX, -10, 1e-9);
  EXPECT_NEAR(maxY, 5, 1e-9);
  EXPECT_NEAR(minY, -5, 1e-9);
  // Turned 45 degrees: half width sqrt((100 + 25) / 2) = 7.9057 both ways
  // (the outline is sampled, so a little inside).
  TEllipse t(1, 0, 0, 10, 5, kPi / 4, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  t.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX, 7.9057, 0.01);
  EXPECT_NEAR(minY, -7.9057, 0.01);
}

// ---------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, HitOnTheOutlineBand)
{
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // The notes give (x / RadiusX)^2 + (y / RadiusY)^2, which is 1 on the outline. Values from
  // 0.9216 to 1.0816 must hit, while 1.21 and above must miss. The band is relative to the radii,
  // so it is narrower in drawing units across the shorter one.
  struct Case {
    double X, Y;
    bool Hit;
  } cases[] = {
      {10.2, 0, true},  // (10.2 / 10)^2 = 1.0404
      {11, 0, false},   // 1.21
      {9.6, 0, true},   // 0.9216
      {0, 5.2, true},   // (5.2 / 5)^2 = 1.0816
      {0, 5.6, false},  // 1.2544
      {0, 0, false},    // clear brush: the inside does not hit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    EXPECT_EQ(e.HitTest(c.X, c.Y), c.Hit);
  }
  // A turned ellipse is tested in its own axes.
  TEllipse t(1, 0, 0, 10, 5, kPi / 2, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // In the ellipse's own axes (0, 10) is the end of the X radius, giving 1. The point (10, 0)
  // falls on the short axis and gives (10 / 5)^2 = 4, a miss.
  EXPECT_TRUE(t.HitTest(0, 10));
  EXPECT_FALSE(t.HitTest(10, 0));
}

TEST_F(EllipseTest, FilledEllipseHitsInsideOnceItHasItsRegion)
{
  TEllipse* e = AddEllipse(200, 150, 40, 20, 0, bsSolid);
  EXPECT_FALSE(e->HitTest(200, 150)); // not drawn yet: no region
  // Painting is what gives the figure its Region, and the test of the inside depends on it. The
  // second ellipse needs its own paint for the same reason, so that its miss is due to the clear
  // brush and not to a figure never drawn.
  Drawing.PaintSurface(Drawing.Surface());
  ASSERT_TRUE(e->Region.has_value());
  EXPECT_TRUE(e->HitTest(200, 150));
  TEllipse* clear = AddEllipse(400, 150, 40, 20, 0, bsClear);
  Drawing.PaintSurface(Drawing.Surface());
  EXPECT_FALSE(clear->HitTest(400, 150));
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, ScalingKeepsTheImagesOfTheAxisEnds)
{
  struct Case {
    // The wanted radii are measured along the ellipse's own axes, so with the axis along Y a
    // factor on X changes RadiusY: 5 becomes 10 and RadiusX stays 10.
    double Angle, SX, SY, WantRX, WantRY;
  } cases[] = {
      // Axis along X: X end (10, 0) -> (20, 0); Y end (0, 5) -> (0, 15).
      {0, 2, 3, 20, 15},
      // Axis along Y: X end (0, 10) stays (0, 10); Y end (-5, 0) -> (-10, 0).
      {kPi / 2, 2, 1, 10, 10},
      {0, 0.5, 0.5, 5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Angle << " " << c.SX << " " << c.SY);
    TEllipse e(1, 0, 0, 10, 5, c.Angle, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
    e.Scale(DoublePoint(0, 0), c.SX, c.SY);
    EXPECT_NEAR(e.RadiusX, c.WantRX, 1e-9);
    EXPECT_NEAR(e.RadiusY, c.WantRY, 1e-9);
  }
  // About another origin the centre moves too: (10, 10) about (0, 0) by (2, 3) -> (20, 30).
  TEllipse m(1, 10, 10, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  m.Scale(DoublePoint(0, 0), 2, 3);
  ExpectPoint(m.GetPoint(1), 20, 30);
  // The axis point starts at (20, 10) and scales to (40, 30), which is 20 from the new centre and
  // agrees with RadiusX.
  ExpectPoint(m.GetPoint(2), 40, 30);
  EXPECT_NEAR(m.RadiusX, 20, 1e-9);
  EXPECT_NEAR(m.RadiusY, 15, 1e-9);
}

TEST_F(EllipseTest, MoveAndMirrorTakeBothPoints)
{
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  e.Move(3, 4);
  ExpectPoint(e.GetPoint(1), 3, 4);
  ExpectPoint(e.GetPoint(2), 13, 4);
  // Mirrored across the vertical through x = 3: the axis point goes left.
  e.Mirror(DoublePoint(3, 0), DoublePoint(3, 10));
  // Reflection across x = 3 takes 13 to 2 * 3 - 13 = -7. The centre lies on the mirror line and
  // stays, so the axis now points left and its angle is pi.
  ExpectPoint(e.GetPoint(2), -7, 4);
  EXPECT_EQ(e.AxisAngleFromPoints(), kPi);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, GripsAtCentreRadiiAndAxis)
{
  TEllipse* e = AddEllipse(0, 0, 10, 5);
  e->Select();
  // Must hold before the loop, which reads Handles[0] to Handles[3].
  ASSERT_EQ(e->Handles.size(), 4u);
  // Index counts from 1, so Handles[i] carries Index i + 1. The axis grip, Index 4, sits at (-10,
  // 0), opposite the axis point, because the RadiusX grip already takes (10, 0).
  struct Want {
    int Index, Kind, Shape, Size;
    TColor Color;
    double X, Y;
  } want[] = {
      {1, 0, 2, 3, 0xFF0000, 0, 0},
      {2, 8, 0, 2, 0x0000FF, 10, 0},
      {3, 8, 0, 2, 0x0000FF, 0, 5},
      {4, 8, 1, 4, 0x008000, -10, 0},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TModPoint* g = e->Handles[i];
    EXPECT_EQ(g->Owner, e);
    EXPECT_EQ(g->Index, want[i].Index);
    EXPECT_EQ(g->Kind, want[i].Kind);
    EXPECT_EQ(g->Shape, want[i].Shape);
    EXPECT_EQ(g->Size, want[i].Size);
    EXPECT_EQ(g->Color, want[i].Color);
    EXPECT_NEAR(g->X, want[i].X, 1e-9);
    EXPECT_NEAR(g->Y, want[i].Y, 1e-9);
  }
}

// With both radii 0 the four grips would fall on one spot, so only the axis grip is made, smaller
// and in the colour of the radius grips. Handles[0] is then Index 4 and not the centre, so a grip
// has to be told by its Index and not by its place in the list.
TEST_F(EllipseTest, EllipseWithoutRadiiHasOneGrip)
{
  TEllipse* e = AddEllipse(3, 4, 0, 0);
  e->Select();
  ASSERT_EQ(e->Handles.size(), 1u);
  const TModPoint* g = e->Handles[0];
  EXPECT_EQ(g->Index, 4);
  EXPECT_EQ(g->Kind, 8);
  EXPECT_EQ(g->Shape, 1);
  EXPECT_EQ(g->Size, 2);
  EXPECT_EQ(g->Color, 0x0000FF);
  ExpectPoint(DoublePoint(g->X, g->Y), 3, 4, 0);
}

TEST_F(EllipseTest, DraggingTheRadiusGrips)
{
  TToolDriver tool(Drawing);
  TEllipse* e = AddEllipse(0, 0, 10, 5);
  e->Select();
  // Only the distance from the centre counts: (6, 8) is off the X axis and still gives sqrt(36 +
  // 64) = 10.
  tool.DragGrip(e->Handles[1], 6, 8); // distance 10 -> RadiusX
  EXPECT_DOUBLE_EQ(e->RadiusX, 10);
  ASSERT_NE(tool.LastEditTrace, nullptr);
  // The trace the driver kept from the drag must carry the same radius as the figure it changed.
  EXPECT_DOUBLE_EQ(static_cast<TEllipse*>(tool.LastEditTrace.get())->RadiusX, 10);
  // Grips are rebuilt after each drag so that the next one is picked from the current geometry.
  e->RebuildHandles();
  tool.DragGrip(e->Handles[2], 3, 4); // distance 5 -> RadiusY
  EXPECT_DOUBLE_EQ(e->RadiusY, 5);
  EXPECT_DOUBLE_EQ(e->RadiusX, 10);
  e->RebuildHandles();
  tool.DragGrip(e->Handles[0], 50, 50); // the centre grip is not dragged
  ExpectPoint(e->GetPoint(1), 0, 0, 0);
  EXPECT_DOUBLE_EQ(e->RadiusX, 10);
}

TEST_F(EllipseTest, DraggingTheAxisGripTurnsTheEllipse)
{
  TToolDriver tool(Drawing);
  TEllipse* e = AddEllipse(0, 0, 10, 5);
  e->Select();
  // The pointer gives only a direction. Its distance of 7 does not matter, and the axis point
  // stays 10 from the centre. The turn is applied to the grip's resting place at (-10, 0), so the
  // axis point ends up opposite the pointer.
  tool.DragGrip(e->Handles[3], 0, 7);
  // (-10, 0) turned by 1.570796 about the centre: about (0, -10).
  ExpectPoint(e->GetPoint(2), 0, -10, 1e-4);
  // The trace showed the same turn before the drop.
  ASSERT_NE(tool.LastEditTrace, nullptr);
  ExpectPoint(tool.LastEditTrace->GetPoint(2), 0, -10, 1e-4);
  // The next outline derives about 4.712388 (straight down)...
  ImageBench bench;
  // Drawing has to come before RebuildHandles, since it refreshes the ShapeAngle that places the
  // grips.
  e->Draw(bench.Engine, false);
  // The turn of 1.570796 falls just short of a quarter, leaving the axis point slightly left of
  // the centre, at X of about -3e-6. The angle is therefore pi + 1.570796 = 4.712388, where a
  // point exactly below the centre would give -pi/2.
  EXPECT_NEAR(e->ShapeAngle, 4.712388, 1e-6);
  // ... and the axis grip then shows at about (0, 10).
  e->RebuildHandles();
  ExpectPoint(DoublePoint(e->Handles[3]->X, e->Handles[3]->Y), 0, 10, 1e-4);
  EXPECT_EQ(e->Modified, 1);
}

// ---------------------------------------------------------------------------
// Tool
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, ThreeClicksMakeTheEllipse)
{
  TToolDriver tool(Drawing);
  // The tool name is found regardless of case; TraceStepsEraseWhatTheyDraw asks for the same tool
  // as "TEllipse".
  ASSERT_TRUE(tool.SetTool(QStringLiteral("tellipse")));
  // A click returns null as long as the figure is unfinished. The first one creates the trace,
  // which the following moves and clicks then change.
  EXPECT_EQ(tool.Click(0, 0), nullptr);
  auto* trace = dynamic_cast<TEllipse*>(tool.CurrentTrace());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(trace->RadiusX, 0);
  tool.MoveTo(3, 4); // one click: a circle follows the pointer
  EXPECT_DOUBLE_EQ(trace->RadiusX, 5);
  EXPECT_DOUBLE_EQ(trace->RadiusY, 5);
  // The second click fixes RadiusX at sqrt(16 + 9) = 5. From here on the pointer changes RadiusY
  // alone, again by its distance from the centre.
  EXPECT_EQ(tool.Click(4, 3), nullptr);
  EXPECT_DOUBLE_EQ(trace->RadiusX, 5);
  tool.MoveTo(0, 1);
  EXPECT_DOUBLE_EQ(trace->RadiusX, 5);
  EXPECT_DOUBLE_EQ(trace->RadiusY, 1);
  TFigure* f = tool.Click(0, 2);
  ASSERT_NE(f, nullptr);
  auto* e = dynamic_cast<TEllipse*>(f);
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->RadiusX, 5);
  EXPECT_DOUBLE_EQ(e->RadiusY, 2);
  EXPECT_EQ(e->ShapeAngle, 0);
  // The second click at (4, 3) supplied a length but no direction: the axis point lies at (5, 0)
  // and the angle is 0.
  ExpectPoint(e->GetPoint(2), 5, 0, 0);
  EXPECT_EQ(e->Mode, 1);
  EXPECT_EQ(e->Drawing, &Drawing);
  // The lime dashed pen belongs to the trace. The finished figure takes pen width and brush from
  // the drawing's defaults.
  EXPECT_EQ(e->PenWidth, Drawing.DefaultPenWidth);
  EXPECT_EQ(e->BrushStyle, Drawing.DefaultBrushStyle);
  EXPECT_EQ(e->BrushColor, Drawing.DefaultBrushColor);
  // Only the finished ellipse is in the drawing; the trace was never counted as a figure.
  EXPECT_EQ(Drawing.FigureCount(), 1);
}

TEST_F(EllipseTest, ClickStepAnswersOnlyAtTheThirdClick)
{
  // The step methods are called directly, with the click count as first argument. Counts 1 and 4
  // must return false and leave the radii at 0.
  TEllipse trace(1, 0, 0, 0, 0, 0, psDash, clLime, 0, 0, nullptr, 0, nullptr);
  EXPECT_FALSE(trace.ToolMouseUp(1, 3, 4));
  EXPECT_EQ(trace.RadiusX, 0);
  EXPECT_FALSE(trace.ToolMouseUp(4, 3, 4));
  EXPECT_EQ(trace.RadiusX, 0);
  trace.ToolMouseMove(3, 3, 4); // other click counts: the move does nothing
  EXPECT_EQ(trace.RadiusX, 0);
  EXPECT_EQ(trace.RadiusY, 0);
}

TEST_F(EllipseTest, TraceStepsEraseWhatTheyDraw)
{
  ImageBench bench;
  // A deep copy, so later drawing on the bench image cannot change the reference.
  const QImage before = bench.Image.copy();
  TToolDriver tool(Drawing);
  // Sends the trace drawing to the bench image. Each step has to remove the shape it drew before,
  // so after the last click the image must match the reference pixel for pixel.
  tool.TraceEngine = &bench.Engine;
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TEllipse")));
  tool.Click(100, 100);
  tool.MoveTo(130, 100);
  tool.Click(140, 100);
  tool.MoveTo(100, 120);
  ASSERT_NE(tool.Click(100, 125), nullptr);
  bench.Flush();
  EXPECT_EQ(bench.Image, before);
}

// ---------------------------------------------------------------------------
// Copies, cutting, measures
// ---------------------------------------------------------------------------

TEST_F(EllipseTest, CloneCopiesGeometryPenBrushAndRotation)
{
  TEllipse e(3, 1, 2, 10, 5, 0.25, psDash, 0x010203, bsSolid, 0x040506, nullptr, 1, nullptr);
  // Rotate moves the points and sets Angle to 0.5, but ShapeAngle keeps 0.25 because nothing has
  // been drawn since. The clone must copy this state as it stands and not derive the angle anew.
  e.Rotate(DoublePoint(0, 0), 0.5);
  e.SetRotationCenter(DoublePoint(7, 8));
  auto c = e.Clone();
  auto* copy = dynamic_cast<TEllipse*>(c.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->RadiusX, 10);
  EXPECT_EQ(copy->RadiusY, 5);
  EXPECT_EQ(copy->ShapeAngle, 0.25);
  EXPECT_EQ(copy->Angle, 0.5);
  ExpectPoint(copy->GetPoint(1), e.GetPoint(1).X, e.GetPoint(1).Y, 0);
  ExpectPoint(copy->GetPoint(2), e.GetPoint(2).X, e.GetPoint(2).Y, 0);
  ExpectPoint(copy->RotationCenter(), 7, 8, 0);
  EXPECT_EQ(copy->PenWidth, 3);
  EXPECT_EQ(copy->PenStyle, psDash);
  EXPECT_EQ(copy->PenColor, 0x010203);
  EXPECT_EQ(copy->BrushStyle, bsSolid);
  EXPECT_EQ(copy->BrushColor, 0x040506);
  // The copy gets a name of its own; everything else checked here is equal.
  EXPECT_NE(copy->Name, e.Name);
}

TEST_F(EllipseTest, CrossingsWithASegment)
{
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  TDoublePointArr out;
  EXPECT_TRUE(e.IntersectLine(DoublePoint(-20, 0), DoublePoint(20, 0), out));
  ASSERT_EQ(out.size(), 2u);
  // The order of the two crossings is left open: one must be 10 from the centre and the other its
  // mirror image.
  EXPECT_NEAR(std::fabs(out[0].X), 10, 1e-9);
  EXPECT_NEAR(out[0].X + out[1].X, 0, 1e-9);
  out.clear();
  // The line through these points also meets the ellipse at (0, -5), but that lies outside the
  // segment and must not be reported.
  EXPECT_TRUE(e.IntersectLine(DoublePoint(0, 0), DoublePoint(0, 20), out));
  ASSERT_EQ(out.size(), 1u);
  ExpectPoint(out[0], 0, 5);
  out.clear();
  EXPECT_FALSE(e.IntersectLine(DoublePoint(-20, 9), DoublePoint(20, 9), out));
  EXPECT_TRUE(out.empty());
}

TEST_F(EllipseTest, OffsetCopyGrowsOrShrinksBothRadii)
{
  TEllipse e(2, 1, 1, 10, 5, 0.3, psSolid, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  // VertZero chooses the side: 0 adds the distance to both radii (10 + 2 = 12, 5 + 2 = 7), and 1
  // subtracts it (10 - 2 = 8).
  e.VertZero = 0; // c = -d: the copy lies outside
  auto out = e.CreateOffsetCopy(2);
  auto* o = dynamic_cast<TEllipse*>(out.get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->RadiusX, 12);
  EXPECT_EQ(o->RadiusY, 7);
  EXPECT_EQ(o->ShapeAngle, 0.3);
  EXPECT_EQ(o->BrushColor, clBlue);
  e.VertZero = 1;
  auto in = e.CreateOffsetCopy(2);
  EXPECT_EQ(static_cast<TEllipse*>(in.get())->RadiusX, 8);
}

TEST_F(EllipseTest, SplitOpensTheEllipseIntoAnArcAtThePoint)
{
  TEllipse e(2, 0, 0, 10, 5, 0, psDash, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  TFigureOwnedList pieces;
  EXPECT_TRUE(e.SplitAtPoint(DoublePoint(0, 5), pieces));
  ASSERT_EQ(pieces.size(), 1u);
  auto* arc = dynamic_cast<TElpArc*>(pieces[0].get());
  ASSERT_NE(arc, nullptr);
  // Equal start and end angles stand for the full outline opened at that point. The comparison is
  // exact against 1.570796, so a split angle of full pi/2 precision would fail here.
  EXPECT_EQ(arc->StartAngle, 1.570796);
  EXPECT_EQ(arc->EndAngle, 1.570796);
  EXPECT_EQ(arc->ArcStyle, asOpen);
  EXPECT_EQ(arc->RadiusX, 10);
  EXPECT_EQ(arc->RadiusY, 5);
  EXPECT_EQ(arc->PenWidth, 2);
  EXPECT_EQ(arc->BrushColor, clBlue);
  EXPECT_EQ(arc->Mode, 1);
  // Off the outline nothing is made.
  EXPECT_FALSE(e.SplitAtPoint(DoublePoint(0, 0), pieces));
  // A failed split leaves the list as it was, with the arc from the first call still in it.
  EXPECT_EQ(pieces.size(), 1u);
  // A turned ellipse measures the angle from its own axis: (0, 10) lies on
  // its X axis.
  TEllipse t(1, 0, 0, 10, 5, kPi / 2, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // The list owns its pieces, so clearing it destroys the first arc; the pointer arc must not be
  // used below this line.
  pieces.clear();
  ASSERT_TRUE(t.SplitAtPoint(DoublePoint(0, 10), pieces));
  EXPECT_NEAR(static_cast<TElpArc*>(pieces[0].get())->StartAngle, 0, 1e-9);
}

TEST_F(EllipseTest, ConvertedToAClosedBezierPolyline)
{
  TEllipse e(3, 0, 0, 10, 5, 0, psDot, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  e.ShapeAngle = 2; // stale: the conversion derives the axis angle again
  auto f = e.ConvertToPolyline();
  auto* p = dynamic_cast<TPolyline*>(f.get());
  ASSERT_NE(p, nullptr);
  // The conversion writes the derived angle back, so the source ellipse is changed by it too.
  EXPECT_EQ(e.ShapeAngle, 0);
  EXPECT_EQ(p->Closed, 1);
  ASSERT_EQ(p->PointCount, 4); // four quarter pieces, the closing vertex dropped
  ExpectPoint(p->GetPoint(1), 10, 0);
  ExpectPoint(p->GetPoint(2), 0, 5);
  ExpectPoint(p->GetPoint(3), -10, 0);
  ExpectPoint(p->GetPoint(4), 0, -5);
  // Segment 4 runs from the last vertex back to the first, so it must be a curve like the other
  // three.
  for (int32_t i = 1; i <= 4; ++i)
    EXPECT_EQ(p->GetSegmentKind(i), skCurve) << i;
  EXPECT_EQ(p->PenWidth, 3);
  EXPECT_EQ(p->PenStyle, psDot);
  EXPECT_EQ(p->BrushStyle, bsSolid);
  EXPECT_EQ(p->BrushColor, clBlue);
  EXPECT_EQ(p->RowStyle, rsNone);
}

TEST_F(EllipseTest, LineShapeGetsAnEllipseObject)
{
  TEllipse e(1, 12, 7, 10, 5, 0.5, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  TVector shape;
  // The first argument is subtracted from the centre: (12, 7) - (2, 3) = (10, 4).
  e.AddToVectorShape(DoublePoint(2, 3), &shape);
  ASSERT_EQ(shape.Objects.size(), 1u);
  const TVectorObject& o = *shape.Objects[0];
  EXPECT_EQ(o.Kind, vokEllipse);
  ASSERT_EQ(o.Count(), 2);
  ExpectPoint(o.Points[0], 10, 4);
  ExpectPoint(o.Points[1], 10, 5); // the radii; the axis angle is not passed
}

TEST_F(EllipseTest, LengthAndArea)
{
  TEllipse unit(1, 0, 0, 1, 1, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // The length formula is pi * sqrt(2 (a^2 + b^2) - (a - b)^2 / 2). It is an approximation for an
  // ellipse but exact for a circle: with both radii 1 it gives pi * sqrt(4) = 2 pi.
  EXPECT_DOUBLE_EQ(unit.GetLength(), 6.283185307179586);
  EXPECT_DOUBLE_EQ(unit.GetArea(), 3.141592653589793);
  // pi * sqrt(2 (100 + 25) - 25 / 2) = pi * sqrt(237.5) = 48.4152...
  TEllipse e(1, 0, 0, 10, 5, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  EXPECT_NEAR(e.GetLength(), 48.4152, 1e-4);
  // The area is pi * 10 * 5 = 157.0796.
  EXPECT_NEAR(e.GetArea(), 157.0796, 1e-4);
}

} // namespace
