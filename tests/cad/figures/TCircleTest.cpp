// The circle and compass figures: records, drawing, hit tests, the
// non-uniform scale that makes an ellipse, grips, tools, the needle and the
// input boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "EllipseTestSupport.h"
#include "ToolDriver.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/RecordingCanvas.h"
#include "platform/Ui.h"
#include "RecordBytes.h"

using namespace ellipse_test;

namespace {

constexpr double kPi = std::numbers::pi;

/// Installs a scripted dialog service for one test.
struct ScriptedUi {
  // Declared ahead of Previous because members are built in declaration order, and the initialiser
  // of Previous already passes the address of Ui to Install.
  TScriptedUi Ui;
  TUi* Previous;
  ScriptedUi() : Previous(TUi::Install(&Ui)) {}
  // Puts the former service back before Ui is destroyed, so the installed pointer never refers to
  // a dead object, even when an assertion ends the test early.
  ~ScriptedUi() { TUi::Install(Previous); }
};

// Shared fixture: GoogleTest builds a new one for every test, so each test starts with an empty
// Drawing. Tests that need no drawing build their figures on the stack with a null drawing
// instead.
class CircleTest : public ::testing::Test {
protected:
  // Runs before every test, so the same three classes are registered again and again within one
  // process, and RegisterFigureClass has to accept that.
  void SetUp() override
  {
    RegisterFigureClass(TEllipse::StaticClass());
    RegisterFigureClass(TCircle::StaticClass());
    RegisterFigureClass(TCompass::StaticClass());
    Drawing.resize(800, 600);
    // With automatic repainting off, a figure is painted only when a test asks for it.
    // FilledCircleHitsInsideOnceDrawn depends on this, since it checks the state before the first
    // painting.
    Drawing.SetAutoRepaint(false);
  }

  // Ownership goes to Drawing and the caller gets a plain pointer for inspection. That pointer
  // dies with the figure, for instance when an unequal scale swaps the circle for an ellipse.
  TCircle* AddCircle(double X, double Y, double R, uint8_t Brush = bsClear)
  {
    auto c = std::make_unique<TCircle>(1, X, Y, R, psSolid, clBlack, Brush, clRed, Drawing.GetLayer(0), 1, &Drawing);
    return static_cast<TCircle*>(Drawing.AddFigure(std::move(c)));
  }
  TCompass* AddCompass(double X, double Y, double R)
  {
    auto c = std::make_unique<TCompass>(1, X, Y, R, psSolid, clBlack, bsClear, clWhite, Drawing.GetLayer(0), 1,
                                        &Drawing);
    return static_cast<TCompass*>(Drawing.AddFigure(std::move(c)));
  }

  TVectrune Drawing;
};

// Fills in only what the circle tests have in common; pen, object id and the rest keep the
// BaseValues defaults until a test overrides them. The base record carries the radius too, apart
// from the class's own radius item.
BaseValues CircleBase(const char* ClassName, const char* Name, const TDoublePoint& C, double R)
{
  BaseValues v;
  v.ClassName = ClassName;
  v.Name = Name;
  v.Radius = R;
  v.Points = {C};
  return v;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST_F(CircleTest, RecordIsTheBaseRecordThenBrushAndRadius)
{
  // Nearly every argument differs from the plain values used in other tests, so a field that is
  // dropped or swapped shows up in the byte comparison.
  TCircle c(2, 1.5, -2, 7.25, psDot, 0x123456, bsSolid, 0x00AA55, nullptr, 1, nullptr);
  c.Name = QStringLiteral("Circle3");
  c.ObjectId = 9;
  BaseValues base = CircleBase("TCircle", "Circle3", DoublePoint(1.5, -2), 7.25);
  base.PenWidth = 2;
  base.PenColor = 0x123456;
  base.PenStyle = psDot;
  base.ObjectId = 9;
  Bytes want = BaseRecord(base);
  // The class items follow the base record in this order: tag 90 brush style, tag 20 brush colour,
  // tag 220 radius. The comparison covers the whole byte string, so a change of order fails as
  // surely as a change of value.
  want.U8(90, bsSolid).I32(20, 0x00AA55).D(220, 7.25);
  EXPECT_EQ(RecordOf(c), want.B);

  auto back = ReadRecord(want.B);
  auto* c2 = dynamic_cast<TCircle*>(back.get());
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->Radius, 7.25);
  EXPECT_EQ(c2->PointCount, 1);
  EXPECT_EQ(c2->BrushColor, 0x00AA55);
  // Writing the figure that was just read must give the same bytes again, which also covers the
  // fields not checked one by one above.
  EXPECT_EQ(RecordOf(*c2), want.B);
}

TEST_F(CircleTest, RadiusItemsReadInRecordOrder)
{
  // Each row sets up one combination of radius sources. With tag 21 the integer 125 is divided by
  // ten to give 12.5; with tag 220 the value 3.5 replaces the 9 from the base record; with
  // neither, the 9 stays.
  struct Case {
    const char* What;
    double BaseRadius;
    bool Legacy;   // tag 21 = 125 tenths
    bool Class220; // tag 220 = 3.5
    double Want;
  } cases[] = {
      {"legacy tenths without 220", 0, true, false, 12.5},
      {"class 220 wins over the base radius", 9, false, true, 3.5},
      {"base radius when no class radius", 9, false, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes r = BaseRecord(CircleBase("TCircle", "Circle8", DoublePoint(0, 0), c.BaseRadius));
    r.U8(90, bsClear).I32(20, 0);
    if (c.Legacy)
      r.I32(21, 125);
    if (c.Class220)
      r.D(220, 3.5);
    auto f = ReadRecord(r.B);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->Radius, c.Want);
  }
}

TEST_F(CircleTest, CompassRecordAddsItsAngle)
{
  TCompass c(1, 10, 20, 20, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  c.Name = QStringLiteral("Compass2");
  c.ObjectId = 5;
  c.CompassAngle = 0.75;
  c.Movable = 1;
  BaseValues base = CircleBase("TCompass", "Compass2", DoublePoint(10, 20), 20);
  base.ObjectId = 5;
  Bytes want = BaseRecord(base);
  // The compass appends tag 221, its angle in radians, after the complete circle record, so the
  // circle's items keep their places.
  want.U8(90, bsClear).I32(20, 0).D(220, 20).D(221, 0.75);
  EXPECT_EQ(RecordOf(c), want.B);

  auto back = ReadRecord(want.B);
  auto* c2 = dynamic_cast<TCompass*>(back.get());
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->CompassAngle, 0.75);
  EXPECT_EQ(c2->Movable, 0); // not stored
  // The two needle measures are absent from the record as well; a compass read back has the
  // defaults 5 and 3.
  EXPECT_EQ(c2->NeedleInset, 5.0);
  EXPECT_EQ(c2->NeedleHalfWidth, 3.0);
  // The needle is computed again at the first drawing.
  ImageBench bench;
  c2->Draw(bench.Engine, false);
  // The tip lies at the radius less the inset, 20 - 5 = 15, from the centre (10, 20) in the
  // direction of the angle.
  ExpectPoint(c2->NeedlePoints[0], 10 + 15 * std::cos(0.75), 20 + 15 * std::sin(0.75));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(CircleTest, DrawStrokesTheCircleAndMarksItsCentre)
{
  ImageBench bench;
  TCircle c(1, 100, 100, 40, psSolid, clBlack, bsClear, 0, nullptr, 1, nullptr);
  c.Draw(bench.Engine, false);
  c.DrawExtras(bench.Engine);
  bench.Flush();
  EXPECT_TRUE(bench.InkNear(140, 100));
  EXPECT_TRUE(bench.InkNear(100, 60));
  // Halfway between centre and outline: the clear brush must leave the paper showing.
  EXPECT_TRUE(bench.IsWhite(120, 100));
  // A red plus of half size 3 at the centre.
  EXPECT_EQ(bench.At(100, 98), qRgb(255, 0, 0));
  EXPECT_EQ(bench.At(98, 100), qRgb(255, 0, 0));
  // Two pixels off on both axes lies between the arms, so this tells a plus from a filled square.
  EXPECT_TRUE(bench.IsWhite(102, 102));
}

TEST_F(CircleTest, OutlineGoesThroughTheCirclePrimitive)
{
  TRecordingCanvas canvas;
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  TCircle c(1, 50, 60, 20, psSolid, clBlack, bsSolid, clRed, nullptr, 1, nullptr);
  c.PreparePath(engine);
  EXPECT_EQ(canvas.Count(QStringLiteral("Ellipse")), 1);
  // The primitive takes the bounding box, left, top, right, bottom: 50 - 20, 60 - 20, 50 + 20, 60
  // + 20.
  EXPECT_EQ(canvas.Last(QStringLiteral("Ellipse")), QStringLiteral("Ellipse 30 40 70 80"));
}

TEST_F(CircleTest, TraceCircleDrawnTwiceLeavesNothing)
{
  ImageBench bench;
  // A separate copy of the pixels, taken before the tool draws anything, to compare with at the
  // end.
  const QImage before = bench.Image.copy();
  TToolDriver tool(Drawing);
  tool.TraceEngine = &bench.Engine;
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TCircle")));
  tool.Click(100, 100);
  tool.MoveTo(120, 100);
  // The second move changes the radius from 20 to 50 (30 and 40 along the axes). The trace must
  // therefore be erased at its old size before it is drawn at the new one, or ink from the first
  // ring would remain.
  tool.MoveTo(130, 140);
  ASSERT_NE(tool.Click(130, 140), nullptr);
  bench.Flush();
  EXPECT_EQ(bench.Image, before);
}

TEST_F(CircleTest, CompassDrawsRingsNeedleAndN)
{
  ImageBench bench;
  TCompass c(1, 100, 100, 60, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  c.Draw(bench.Engine, false);
  bench.Flush();
  // Outer ring at 60, inner ring at 57.5.
  EXPECT_TRUE(bench.InkNear(160, 100, 0) || bench.InkNear(159, 100, 0));
  // The top of the inner ring is at 100 - 57.5 = 42.5, between two rows, hence the tolerance of
  // one pixel.
  EXPECT_TRUE(bench.InkNear(100, 42, 1));
  EXPECT_TRUE(bench.IsWhite(100, 50)); // between the needle and the inner ring
  // The needle's four triangles in their tones ($BBGGRR): tip side at
  // (100..155, 97..100) is $B0B0D0, the other tip half $C0C0E0, the tail
  // halves $DEDEDE and $CECECE.
  EXPECT_EQ(bench.At(120, 99), qRgb(0xD0, 0xB0, 0xB0));
  EXPECT_EQ(bench.At(110, 101), qRgb(0xE0, 0xC0, 0xC0));
  EXPECT_EQ(bench.At(90, 101), qRgb(0xDE, 0xDE, 0xDE));
  EXPECT_EQ(bench.At(90, 99), qRgb(0xCE, 0xCE, 0xCE));
  // No centre mark.
  EXPECT_NE(bench.At(100, 97), qRgb(255, 0, 0));

  // On a grayed layer the needle is silver.
  ImageBench gray;
  // The second argument asks for the grayed look. One pixel on the tip half and one on the tail
  // half must now share a single colour, though their tones differ in the normal drawing.
  c.Draw(gray.Engine, true);
  gray.Flush();
  EXPECT_EQ(gray.At(120, 99), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(gray.At(90, 101), qRgb(0xC0, 0xC0, 0xC0));
}

TEST_F(CircleTest, CompassWritesNAtTheNeedlesTip)
{
  TRecordingCanvas canvas;
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  TCompass c(1, 100, 100, 60, psSolid, clBlack, bsClear, clWhite, nullptr, 0, nullptr);
  c.Draw(engine, false);
  EXPECT_EQ(canvas.Count(QStringLiteral("TextOut")), 1);
  // Only the end of the call is compared, so the test does not depend on the exact text position.
  EXPECT_TRUE(canvas.Last(QStringLiteral("TextOut")).endsWith(QStringLiteral(" N")));
  // The two rings: radius 60 and 57.5 (rounded to 58 pixels).
  EXPECT_EQ(canvas.Count(QStringLiteral("Ellipse")), 2);
  bool outer = false, inner = false;
  for (const QString& call : canvas.Calls()) {
    outer = outer || call == QStringLiteral("Ellipse 40 40 160 160");
    // The inner box is 100 - 58 = 42 to 100 + 58 = 158. Both rings come from one Draw call, which
    // is why the radius is checked afterwards.
    inner = inner || call == QStringLiteral("Ellipse 42 42 158 158");
  }
  EXPECT_TRUE(outer);
  EXPECT_TRUE(inner);
  EXPECT_EQ(c.Radius, 60); // drawing gives the radius back exactly
}

TEST_F(CircleTest, OnlyADrawnCompassFillsItsNeedle)
{
  TRecordingCanvas canvas;
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  TCompass c(1, 100, 100, 60, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  // The edit trace has Mode 0 and its DrawFill must emit no polygon. The same call on the compass
  // itself emits four, so the needle is not filled while a grip is being dragged.
  auto trace = c.CreateEditTrace();
  EXPECT_EQ(trace->Mode, 0);
  trace->DrawFill(engine, false);
  EXPECT_EQ(canvas.Count(QStringLiteral("Polygon")), 0);
  c.DrawFill(engine, false);
  // Four triangles, each ending at the centre: tip, side 1; tip, side 2;
  // tail, side 2; tail, side 1.
  ASSERT_EQ(canvas.Count(QStringLiteral("Polygon")), 4);
  std::vector<QString> polygons;
  for (const QString& call : canvas.Calls())
    if (call.startsWith(QStringLiteral("Polygon ")))
      polygons.push_back(call);
  // Each triangle is recorded as four points because the first is repeated to close it: tip (155,
  // 100), side (100, 97), centre, tip again. The tip is at 100 + 60 - 5.
  EXPECT_EQ(polygons[0], QStringLiteral("Polygon 155 100 100 97 100 100 155 100"));
  EXPECT_EQ(polygons[3], QStringLiteral("Polygon 45 100 100 97 100 100 45 100"));
  // The pen style lock is back as it was.
  EXPECT_FALSE(engine.IsPenStyleLocked());
}

// ---------------------------------------------------------------------------
// Hit tests, bounds
// ---------------------------------------------------------------------------

TEST_F(CircleTest, HitOnTheOutlineBand)
{
  // The test compares squared distance over squared radius, so the band grows with the circle. At
  // radius 10, x = 10.4 gives 108.16 / 100 = 1.0816 and hits, while 10.6 gives 1.1236 and misses.
  TCircle c(1, 0, 0, 10, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  struct Case {
    double X, Y;
    bool Hit;
  } cases[] = {
      {10.4, 0, true},  // squared ratio 1.0816
      {9.6, 0, true},   // 0.9216
      {10.6, 0, false}, // 1.1236
      {0, 0, false},    // clear brush
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.X);
    EXPECT_EQ(c.HitTest(k.X, k.Y), k.Hit);
  }
  // A zero radius would make that ratio a division by zero; such a circle must report a miss, even
  // exactly at its centre.
  TCircle zero(1, 0, 0, 0, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  EXPECT_FALSE(zero.HitTest(0, 0));
  EXPECT_FALSE(zero.HitTest(0.01, 0));
}

TEST_F(CircleTest, FilledCircleHitsInsideOnceDrawn)
{
  TCircle* c = AddCircle(300, 200, 40, bsSolid);
  // A solid brush alone is not enough: before the first painting the inside does not answer. The
  // order of this check, the painting and the next check is the point of the test.
  EXPECT_FALSE(c->HitTest(300, 200));
  Drawing.PaintSurface(Drawing.Surface());
  EXPECT_TRUE(c->HitTest(300, 200));
}

TEST_F(CircleTest, CompassHitsInsideAndInTheOuterBand)
{
  TCompass c(1, 0, 0, 10, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // Unlike the plain circle, a compass answers at its centre with a clear brush and without having
  // been drawn.
  EXPECT_TRUE(c.HitTest(0, 0));
  EXPECT_TRUE(c.HitTest(10.4, 0));  // 1.0816 < 1.1
  EXPECT_FALSE(c.HitTest(10.6, 0)); // 1.1236
}

TEST_F(CircleTest, BoundsAndMeasures)
{
  TCircle c(1, 2, 3, 10, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  // Mind the argument order: both maxima come first, then both minima.
  c.GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 12);
  EXPECT_EQ(minX, -8);
  EXPECT_EQ(maxY, 13);
  EXPECT_EQ(minY, -7);
  TCircle unit(1, 0, 0, 1, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // The measures use pi cut to 3.141592. With the full constant the result would differ in the
  // sixth decimal and fail this comparison.
  EXPECT_DOUBLE_EQ(unit.GetLength(), 6.283184);
  EXPECT_DOUBLE_EQ(unit.GetArea(), 3.141592);
  TCompass comp(1, 0, 0, 1, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  EXPECT_DOUBLE_EQ(comp.GetLength(), 6.283184);
  QString name;
  c.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Circle"));
  comp.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Compass"));
  EXPECT_EQ(TCircle::StaticClass().GetShapeKind(), 3);
  EXPECT_EQ(TCompass::StaticClass().GetShapeKind(), 3);
  EXPECT_TRUE(TCompass::StaticClass().InheritsFrom(QStringLiteral("TCircle")));
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

TEST_F(CircleTest, UnequalScaleReplacesTheCircleByAnEllipseInPlace)
{
  AddCircle(-50, 0, 5);
  TCircle* c = AddCircle(0, 0, 10, bsSolid);
  AddCircle(50, 0, 5);
  c->Select();
  Drawing.RefreshSelection();
  // Leaves an undo step that refers to the circle, on top of the selection, so that two places
  // hold it when the scale destroys it.
  Drawing.PushModifyUndo(c);
  // Only X is stretched, so radius 10 becomes 20 by 10. From here on c points to a freed figure
  // and must not be used.
  Drawing.ScaleAllFigures(DoublePoint(0, 0), 2, 1);
  ASSERT_EQ(Drawing.FigureCount(), 3);
  auto* e = dynamic_cast<TEllipse*>(Drawing.GetFigure(1));
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->RadiusX, 20, 1e-9);
  EXPECT_NEAR(e->RadiusY, 10, 1e-9);
  ExpectPoint(e->GetPoint(1), 0, 0);
  EXPECT_EQ(e->BrushStyle, bsSolid);
  EXPECT_EQ(e->BrushColor, clRed);
  EXPECT_EQ(e->Layer, Drawing.GetLayer(0));
  // The walk by index goes on with the next figure: the neighbours were
  // replaced as well.
  EXPECT_NE(dynamic_cast<TEllipse*>(Drawing.GetFigure(0)), nullptr);
  EXPECT_NE(dynamic_cast<TEllipse*>(Drawing.GetFigure(2)), nullptr);
  // Nothing keeps the freed circle: the selection forgot it and undo passes
  // it over (AddressSanitizer would catch a stale pointer here).
  EXPECT_EQ(Drawing.SelectedCount(), 0);
  Drawing.Undo();
  Drawing.PaintSurface(Drawing.Surface());
}

TEST_F(CircleTest, FiguresAttachedToAScaledCircleGoWithTheEllipse)
{
  TCircle* c = AddCircle(0, 0, 10, bsSolid);
  auto inner = std::make_unique<TCircle>(1, 0, 0, 2, psSolid, clBlack, bsClear, clNone, nullptr, 1, &Drawing);
  // Kept so that the checks below can recognise the same object after its ownership has moved.
  TFigure* innerRaw = inner.get();
  c->AttachOwned(std::move(inner));
  Drawing.ScaleAllFigures(DoublePoint(0, 0), 2, 1);
  auto* e = dynamic_cast<TEllipse*>(Drawing.GetFigure(0));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->AttachedFigures.size(), 1u);
  // Equal pointers show that the attached circle was handed over as it is, and not itself turned
  // into an ellipse by the unequal scale.
  EXPECT_EQ(e->AttachedFigures[0].get(), innerRaw);
  // The back pointer must follow the move, since the circle that owned the figure no longer
  // exists.
  EXPECT_EQ(innerRaw->Owner, e);
  EXPECT_EQ(innerRaw->Attached, 1);
}

TEST_F(CircleTest, EqualScaleKeepsTheCircleAndFreeCirclesStay)
{
  TCircle* c = AddCircle(1, 1, 10);
  Drawing.ScaleAllFigures(DoublePoint(0, 0), 2, 2);
  // The very same object must still be in the list: with equal factors the radius is simply
  // doubled and the centre goes from (1, 1) to (2, 2).
  ASSERT_EQ(Drawing.GetFigure(0), c);
  EXPECT_DOUBLE_EQ(c->Radius, 20);
  ExpectPoint(c->GetPoint(1), 2, 2);

  TCircle free(1, 0, 0, 10, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // Without a drawing there is no list in which an ellipse could take the circle's place, so the
  // unequal scale changes neither radius nor centre.
  free.Scale(DoublePoint(0, 0), 2, 1);
  EXPECT_EQ(free.Radius, 10);
  ExpectPoint(free.GetPoint(1), 0, 0, 0);

  // A circle of the drawing held out of its list (by undo) is left alone too.
  TCircle held(1, 0, 0, 10, psSolid, 0, bsClear, 0, nullptr, 1, &Drawing);
  held.Scale(DoublePoint(0, 0), 2, 1);
  EXPECT_EQ(held.Radius, 10);
}

TEST_F(CircleTest, CompassStaysWhereItIsUnlessMovable)
{
  TCompass* c = AddCompass(10, 10, 20);
  // A new compass has Movable 0, so this call is ignored without an error; the same call takes
  // effect once the flag is set.
  c->Move(5, 5);
  ExpectPoint(c->GetPoint(1), 10, 10, 0);
  EXPECT_TRUE(c->IsAnchored());
  c->Movable = 1;
  c->Move(5, 5);
  ExpectPoint(c->GetPoint(1), 15, 15, 0);
  EXPECT_FALSE(c->IsAnchored());
}

// ---------------------------------------------------------------------------
// Grips and tools
// ---------------------------------------------------------------------------

TEST_F(CircleTest, FourRadiusGripsAndTheirDrag)
{
  TCircle* c = AddCircle(0, 0, 10);
  c->Select();
  ASSERT_EQ(c->Handles.size(), 4u);
  // The expected order of the grips, as offsets from the centre: plus Y, minus Y, plus X, minus X.
  const TDoublePoint want[] = {DoublePoint(0, 10), DoublePoint(0, -10), DoublePoint(10, 0), DoublePoint(-10, 0)};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TModPoint* g = c->Handles[i];
    EXPECT_EQ(g->Kind, 1);
    EXPECT_EQ(g->Index, 0);
    EXPECT_EQ(g->Shape, 0);
    EXPECT_EQ(g->Size, 3);
    EXPECT_EQ(g->Color, 0xFF0000);
    ExpectPoint(DoublePoint(g->X, g->Y), want[i].X, want[i].Y, 0);
  }
  TToolDriver tool(Drawing);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The previous drag changed the radius, so the grips are built again before one is picked from
    // the list.
    c->RebuildHandles();
    tool.DragGrip(c->Handles[i], 3 + i, 4);
    // Whichever grip is dragged, the new radius is the distance from the centre to the cursor: (3,
    // 4) gives 5, (4, 4) gives about 5.66.
    const double r = std::sqrt((3.0 + i) * (3.0 + i) + 16);
    EXPECT_DOUBLE_EQ(c->Radius, r);
    ASSERT_NE(tool.LastEditTrace, nullptr);
    EXPECT_DOUBLE_EQ(tool.LastEditTrace->Radius, r);
    EXPECT_EQ(tool.LastEditTrace->Mode, 0);
  }
}

TEST_F(CircleTest, CircleToolFromTheCentreOutwards)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TCircle")));
  // The first click only fixes the centre and returns no figure; the second one returns the
  // finished circle.
  EXPECT_EQ(tool.Click(10, 10), nullptr);
  TFigure* trace = tool.CurrentTrace();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Radius, 0);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->BrushStyle, bsClear);
  EXPECT_EQ(trace->BrushColor, clWhite);
  tool.MoveTo(13, 14);
  // From (10, 10) to (13, 14) is 3 across and 4 up, hence 5.
  EXPECT_DOUBLE_EQ(trace->Radius, 5);
  TFigure* f = tool.Click(13, 14);
  auto* c = dynamic_cast<TCircle*>(f);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName(), QStringLiteral("TCircle"));
  EXPECT_DOUBLE_EQ(c->Radius, 5);
  ExpectPoint(c->GetPoint(1), 10, 10, 0);
  // The finished circle takes its brush colour from the drawing's default, not from the white used
  // for the trace.
  EXPECT_EQ(c->BrushColor, Drawing.DefaultBrushColor);
}

TEST_F(CircleTest, CompassToolMakesACompass)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TCompass")));
  tool.Click(0, 0);
  // While the radius is being chosen the trace is a plain circle; the compass class appears only
  // with the finished figure.
  EXPECT_EQ(tool.CurrentTrace()->ClassName(), QStringLiteral("TCircle"));
  tool.MoveTo(20, 0);
  auto* c = dynamic_cast<TCompass*>(tool.Click(20, 0));
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->Radius, 20);
  // The needle already fits the drawn radius, 20 - 5 = 15, without any painting.
  ExpectPoint(c->NeedlePoints[0], 15, 0);
}

TEST_F(CircleTest, NeedleGeometryAndGrip)
{
  TCompass* c = AddCompass(0, 0, 20);
  // Order of the needle points at angle 0: tip, the two sides at the half width of 3, tail.
  ExpectPoint(c->NeedlePoints[0], 15, 0);
  ExpectPoint(c->NeedlePoints[1], 0, -3);
  ExpectPoint(c->NeedlePoints[2], 0, 3);
  ExpectPoint(c->NeedlePoints[3], -15, 0);
  c->Select();
  ASSERT_EQ(c->Handles.size(), 1u);
  const TModPoint* g = c->Handles[0];
  EXPECT_EQ(g->Kind, 13);
  EXPECT_EQ(g->Index, 4);
  EXPECT_EQ(g->Shape, 1);
  EXPECT_EQ(g->Size, 3);
  EXPECT_EQ(g->Color, 0x0000FF);
  // The grip lies beyond the needle's tip at 15 but still inside the ring at 20.
  ExpectPoint(DoublePoint(g->X, g->Y), 18.75, 0);
}

TEST_F(CircleTest, NeedleGripSnapsToFortyFiveDegrees)
{
  TCompass* c = AddCompass(0, 0, 20);
  c->Select();
  TToolDriver tool(Drawing);
  // Snapped angles are multiples of 0.785398, not of kPi / 4; the two differ by more than the 1e-9
  // tolerance, so the wanted values must use the short constant. The last row also shows that
  // negative angles are brought into the full turn first: -40 becomes 320 and snaps to 7 * 45 =
  // 315.
  struct Case {
    double Degrees, Want;
  } cases[] = {
      {50, 0.785398},            // within about 6 degrees of 45
      {52, 52 * kPi / 180},      // too far: kept
      {91, 2 * 0.785398},        // 90
      {-40, 7 * 0.785398},       // 320 degrees snaps to 315
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Degrees);
    c->RebuildHandles();
    const double a = k.Degrees * kPi / 180;
    // The cursor is at distance 30, outside the ring, to show that only its direction counts.
    tool.DragGrip(c->Handles[0], 30 * std::cos(a), 30 * std::sin(a));
    EXPECT_NEAR(c->CompassAngle, k.Want, 1e-9);
    auto* trace = dynamic_cast<TCompass*>(tool.LastEditTrace.get());
    ASSERT_NE(trace, nullptr);
    EXPECT_NEAR(trace->CompassAngle, k.Want, 1e-9);
  }
  // The radius is not touched by the needle grip.
  EXPECT_EQ(c->Radius, 20);
}

TEST_F(CircleTest, CloneKeepsTheNeedleButNotMovable)
{
  TCompass c(2, 5, 6, 20, psDash, clBlue, bsSolid, clRed, nullptr, 1, nullptr);
  c.CompassAngle = 1.25;
  c.Movable = 1;
  c.SetRotationCenter(DoublePoint(1, 2));
  auto copy = c.Clone();
  auto* k = dynamic_cast<TCompass*>(copy.get());
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->CompassAngle, 1.25);
  EXPECT_EQ(k->Movable, 0);
  EXPECT_EQ(k->Radius, 20);
  EXPECT_EQ(k->PenStyle, psDash);
  EXPECT_EQ(k->BrushColor, clRed);
  ExpectPoint(k->RotationCenter(), 1, 2, 0);
  // The copy's needle is computed for the copied angle.
  c.UpdateNeedle();
  ExpectPoint(k->NeedlePoints[0], c.NeedlePoints[0].X, c.NeedlePoints[0].Y);

  TCircle circle(2, 5, 6, 20, psDash, clBlue, bsSolid, clRed, nullptr, 1, nullptr);
  auto cc = circle.Clone();
  EXPECT_EQ(cc->ClassName(), QStringLiteral("TCircle"));
  EXPECT_EQ(cc->Radius, 20);
}

// ---------------------------------------------------------------------------
// Input boxes
// ---------------------------------------------------------------------------

TEST_F(CircleTest, RadiusInputBox)
{
  ScriptedUi ui;
  TCircle c(1, 0, 0, 10, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  // The comma must be accepted as the decimal separator.
  ui.Ui.QueueInput(true, QStringLiteral("12,5"));
  EXPECT_TRUE(c.EditDialog());
  EXPECT_EQ(c.Radius, 12.5);
  ASSERT_EQ(ui.Ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Ui.Calls()[0].InitialValue, QStringLiteral("10"));

  c.Radius = 1.0 / 3; // more digits than the box shows
  ui.Ui.QueueInput(false);
  // Cancelling still returns true, so the result does not tell whether anything changed. The
  // radius must keep all its digits and not be read back from the shortened text in the box.
  EXPECT_TRUE(c.EditDialog());
  EXPECT_EQ(c.Radius, 1.0 / 3);

  // Text, a negative number and an empty box are all refused with an exception, and the radius
  // stays as it was, so the input has to be checked before it is stored.
  for (const char* bad : {"abc", "-2", ""}) {
    SCOPED_TRACE(bad);
    ui.Ui.QueueInput(true, QString::fromUtf8(bad));
    EXPECT_THROW(c.EditDialog(), std::invalid_argument);
    EXPECT_EQ(c.Radius, 1.0 / 3);
  }
}

TEST_F(CircleTest, CompassAngleInputBoxInDegrees)
{
  ScriptedUi ui;
  TCompass c(1, 0, 0, 20, psSolid, 0, bsClear, 0, nullptr, 1, nullptr);
  ui.Ui.QueueInput(true, QStringLiteral("90"));
  EXPECT_TRUE(c.EditDialog());
  // The box works in degrees while the field holds radians: 90 becomes kPi / 2, and the next
  // opening converts it back.
  EXPECT_DOUBLE_EQ(c.CompassAngle, kPi / 2);
  ASSERT_EQ(ui.Ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Ui.Calls()[0].Caption, QStringLiteral("Pusula açısı"));
  EXPECT_EQ(ui.Ui.Calls()[0].Text, QStringLiteral("Derece cinsinden açı giriniz"));
  EXPECT_EQ(ui.Ui.Calls()[0].InitialValue, QStringLiteral("0"));
  // Opened again, the box shows 90.
  ui.Ui.QueueInput(false);
  EXPECT_TRUE(c.EditDialog());
  EXPECT_EQ(ui.Ui.Calls()[1].InitialValue, QStringLiteral("90"));
  EXPECT_DOUBLE_EQ(c.CompassAngle, kPi / 2);
  ui.Ui.QueueInput(true, QStringLiteral("kuzey"));
  EXPECT_THROW(c.EditDialog(), std::invalid_argument);
  EXPECT_DOUBLE_EQ(c.CompassAngle, kPi / 2);
}

// ---------------------------------------------------------------------------
// Cutting and offsets
// ---------------------------------------------------------------------------

TEST_F(CircleTest, CrossingsAndOffsetCopy)
{
  TCircle c(1, 0, 0, 10, psSolid, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  TDoublePointArr out;
  EXPECT_TRUE(c.IntersectLine(DoublePoint(-20, 0), DoublePoint(20, 0), out));
  ASSERT_EQ(out.size(), 2u);
  // The absolute value is taken because the order of the two crossings is left open.
  EXPECT_NEAR(std::fabs(out[0].X), 10, 1e-9);
  out.clear();
  EXPECT_FALSE(c.IntersectLine(DoublePoint(-20, 11), DoublePoint(20, 11), out));
  EXPECT_TRUE(out.empty());
  // A segment ending on the circle does not count that end.
  EXPECT_FALSE(c.IntersectLine(DoublePoint(0, 0), DoublePoint(10, 0), out));

  c.VertZero = 0;
  auto o = c.CreateOffsetCopy(3);
  EXPECT_EQ(o->ClassName(), QStringLiteral("TCircle"));
  EXPECT_EQ(o->Radius, 13);
  EXPECT_EQ(o->BrushColor, clBlue);
  // VertZero picks the side of the offset: 0 adds the distance, 10 + 3 = 13, and 1 subtracts it,
  // 10 - 3 = 7.
  c.VertZero = 1;
  EXPECT_EQ(c.CreateOffsetCopy(3)->Radius, 7);
}

TEST_F(CircleTest, SplitOpensTheCircleIntoAnArcAtThePoint)
{
  TCircle c(2, 0, 0, 10, psDash, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  TFigureOwnedList pieces;
  EXPECT_TRUE(c.SplitAtPoint(DoublePoint(0, 10), pieces));
  ASSERT_EQ(pieces.size(), 1u);
  auto* arc = dynamic_cast<TArc*>(pieces[0].get());
  ASSERT_NE(arc, nullptr);
  // The point (0, 10) lies at a quarter turn, and the arc starts and ends there, so equal angles
  // stand for the whole circle. The comparison is exact, and the expected value has six decimals
  // rather than the full kPi / 2.
  EXPECT_EQ(arc->StartAngle, 1.570796);
  EXPECT_EQ(arc->EndAngle, 1.570796);
  EXPECT_EQ(arc->ArcStyle, asOpen);
  EXPECT_EQ(arc->Radius, 10);
  EXPECT_EQ(arc->PenStyle, psDash);
  EXPECT_EQ(arc->BrushColor, clBlue);
  // A point inside, at distance 5, is not on the outline: the split is refused and the list keeps
  // its single piece.
  EXPECT_FALSE(c.SplitAtPoint(DoublePoint(0, 5), pieces));
  EXPECT_EQ(pieces.size(), 1u);
  // The knife's way in: a line through the circle cuts it at both crossings.
  TFigureOwnedList cut;
  EXPECT_TRUE(c.CutByLine(DoublePoint(-20, 0), DoublePoint(20, 0), cut));
  EXPECT_FALSE(cut.empty());
}

TEST_F(CircleTest, ConvertedToAClosedBezierPolylineAndAShapeObject)
{
  TCompass c(3, 1, 2, 10, psDot, clRed, bsSolid, clBlue, nullptr, 1, nullptr);
  auto f = c.ConvertToPolyline();
  auto* p = dynamic_cast<TPolyline*>(f.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Closed, 1);
  // Four corner points joined by curves describe the outline, starting at (1 + 10, 2) and going on
  // to (1, 2 + 10). The closing flag joins the last to the first, so no point is repeated.
  ASSERT_EQ(p->PointCount, 4);
  ExpectPoint(p->GetPoint(1), 11, 2);
  ExpectPoint(p->GetPoint(2), 1, 12);
  EXPECT_EQ(p->GetSegmentKind(1), skCurve);
  EXPECT_EQ(p->PenWidth, 3);
  EXPECT_EQ(p->BrushColor, clBlue);

  TVector shape;
  c.AddToVectorShape(DoublePoint(1, 1), &shape);
  ASSERT_EQ(shape.Objects.size(), 1u);
  EXPECT_EQ(shape.Objects[0]->Kind, vokCircle);
  // The first argument of AddToVectorShape is subtracted as the origin: centre (1, 2) less (1, 1)
  // gives (0, 1).
  ExpectPoint(shape.Objects[0]->Points[0], 0, 1);
  // The second point holds the radius as an offset, not a position; a position on the outline
  // would have been (10, 1).
  ExpectPoint(shape.Objects[0]->Points[1], 10, 0);
}

} // namespace
