// The keyboard polyline, point set, angle line and free-hand stroke.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "cad/control/TVectrune.h"
#include "cad/figures/TPolylineVariants.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"
#include "RecordBytes.h"

namespace {

// Virtual key codes of the four arrows, typed uint16_t to match the key argument of ToolKeyPress.
constexpr uint16_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Googletest builds a new fixture for each test, so every test starts with its own empty Drawing
// and no figures carry over between them.
class PolylineVariantsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // SetUp runs before every test, so in one process the same classes are registered again and
    // again; registration has to tolerate repeats.
    RegisterTestFigureClasses();
    for (const TFigureClass* c : {&TLine::StaticClass(), &TPolyline::StaticClass(), &TKBPolyline::StaticClass(),
                                  &TPointSet::StaticClass(), &TAngleLine::StaticClass(), &TFreeHand::StaticClass()})
      RegisterFigureClass(*c);
  }
  // Builds a polyline with a single vertex on layer 0 of Drawing. The figure is given a raw
  // pointer to Drawing, so it must not outlive the fixture.
  std::unique_ptr<TKBPolyline> KB(double X, double Y)
  {
    return std::make_unique<TKBPolyline>(TDoublePointArr{DoublePoint(X, Y)}, 1, psSolid, clBlack, bsClear, clNone,
                                         rsNone, false, Drawing.GetLayer(0), 1, &Drawing);
  }
  TVectrune Drawing;
};

TEST_F(PolylineVariantsTest, TypeNamesAndRecordsUnderTheirOwnClassNames)
{
  struct Case {
    const TFigureClass* Class;
    const char* Type;
  } cases[] = {{&TKBPolyline::StaticClass(), "KBPolyline"},
               {&TPointSet::StaticClass(), "PointSet"},
               {&TAngleLine::StaticClass(), "AngleLine"},
               {&TFreeHand::StaticClass(), "FreeHand"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    auto trace = c.Class->StartTool(nullptr, 3, 4);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(&trace->ClassType(), c.Class);
    EXPECT_EQ(trace->Mode, 0);
    EXPECT_EQ(trace->PenColor, clLime);
    EXPECT_EQ(trace->PenStyle, psDash);
    QString type;
    trace->GetTypeName(type);
    EXPECT_EQ(type, QString::fromLatin1(c.Type));
    EXPECT_TRUE(c.Class->InheritsFrom(QStringLiteral("TPolyline")));
    // The trace starts in mode 0; it is switched to 1 before being written, so the record is not
    // that of a fresh trace.
    trace->Mode = 1;
    TMemoryStream s;
    trace->SaveToStream(s);
    // Writing leaves the position at the end of the stream, so it has to go back to 0 before the
    // record can be read.
    s.SetPosition(0);
    auto back = TFigure::CreateFromStream(s, nullptr, nullptr, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(&back->ClassType(), c.Class);
    TMemoryStream again;
    back->SaveToStream(again);
    // Saving the restored figure and comparing bytes shows any value lost or altered in reading,
    // without this test knowing the record layout. A value that SaveToStream never writes would go
    // unnoticed.
    EXPECT_EQ(again.Bytes(), s.Bytes());
  }
}

TEST_F(PolylineVariantsTest, KeyboardStepsDrawAxisParallelSegments)
{
  // The first Right adds vertex 2 at (1, 0), the second moves it on to (2, 0) instead of adding
  // another, and Down turns the corner with vertex 3 at (2, 1). Y grows downwards and vertices
  // count from 1.
  auto kb = KB(0, 0);
  EXPECT_TRUE(kb->ToolKeyPress(kRight, 0));
  EXPECT_TRUE(kb->ToolKeyPress(kRight, 0));
  EXPECT_TRUE(kb->ToolKeyPress(kDown, 0));
  ASSERT_EQ(kb->PointCount, 3);
  ExpectPoint(kb->GetPoint(1), 0, 0);
  ExpectPoint(kb->GetPoint(2), 2, 0);
  ExpectPoint(kb->GetPoint(3), 2, 1);
  EXPECT_EQ(kb->SegmentCount(), 3);
  EXPECT_FALSE(kb->ToolKeyPress(65, 0)); // "A" is not used
}

// An arrow either works on the last vertex, leaving 2, or starts a corner, making 3. At exactly 45
// degrees neither axis dominates, so the table pins down the choice: after (3, 3) no arrow adds a
// vertex, after (3, -3) only Left and Right do.
TEST_F(PolylineVariantsTest, DiagonalLastSegmentDecidesWhichArrowsStartACorner)
{
  struct Case {
    double EndX, EndY;
    uint16_t Key;
    int32_t Vertices; // after the key
  } cases[] = {
      {3, 3, kLeft, 2},  {3, 3, kRight, 2}, {3, 3, kUp, 2},  {3, 3, kDown, 2},
      {3, -3, kLeft, 3}, {3, -3, kRight, 3}, {3, -3, kUp, 2}, {3, -3, kDown, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.EndX << "," << c.EndY << " key " << c.Key);
    // Layer and drawing are both null here, so key handling must also work for a figure that
    // belongs to no drawing.
    auto kb = std::make_unique<TKBPolyline>(TDoublePointArr{DoublePoint(0, 0), DoublePoint(c.EndX, c.EndY)}, 1,
                                            psSolid, clBlack, bsClear, clNone, rsNone, false, nullptr, 1, nullptr);
    EXPECT_TRUE(kb->ToolKeyPress(c.Key, 0));
    EXPECT_EQ(kb->PointCount, c.Vertices);
  }
}

TEST_F(PolylineVariantsTest, TypedLengthAndAngleAndCtrlArrowsTurn)
{
  Drawing.SetMapScale(100);
  auto kb = std::make_unique<TKBPolyline>(TDoublePointArr{DoublePoint(0, 0), DoublePoint(10, 0)}, 1, psSolid, clBlack,
                                          bsClear, clNone, rsNone, false, Drawing.GetLayer(0), 1, &Drawing);
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // The answer is queued before the key because ToolKeyPress asks for it during the call. A comma
  // is accepted as decimal separator.
  ui.QueueInput(true, QStringLiteral("2,5")); // 2.5 m at scale 100: 2.5 * 1000 / 100 = 25 units
  EXPECT_TRUE(kb->ToolKeyPress(76, ssCtrl));
  ExpectPoint(kb->GetPoint(2), 25, 0, 1e-9);
  ui.QueueInput(false);
  // The key still counts as used when the input is cancelled, hence true.
  EXPECT_TRUE(kb->ToolKeyPress(76, ssCtrl)); // cancelled: nothing changes
  ExpectPoint(kb->GetPoint(2), 25, 0, 1e-9);
  ui.QueueInput(true, QStringLiteral("90"));
  EXPECT_TRUE(kb->ToolKeyPress(82, ssCtrl));
  // Vertex 1 stays fixed and the length of 25 is kept, so turning (25, 0) to 90 degrees gives (0,
  // 25).
  ExpectPoint(kb->GetPoint(2), 0, 25, 1e-5);
  EXPECT_TRUE(kb->ToolKeyPress(kRight, ssCtrl)); // +5 degrees: 95 degrees
  EXPECT_NEAR(DirectionAngle(kb->GetPoint(1), kb->GetPoint(2)), 95 * 3.141592653589793 / 180, 1e-5);
  EXPECT_EQ(kb->PointCount, 2);
}

TEST_F(PolylineVariantsTest, ComingBackToTheStartClosesAndEnterFinishes)
{
  auto kb = KB(0, 0);
  // The path runs (0, 0), (1, 0), (1, 1), (0, 1), one step short of the start, so it is still
  // open.
  for (uint16_t k : {kRight, kDown, kLeft})
    kb->ToolKeyPress(k, 0);
  ASSERT_EQ(kb->PointCount, 4);
  EXPECT_EQ(kb->Closed, 0);
  kb->ToolKeyPress(kUp, 0); // the last vertex is now exactly vertex 1
  EXPECT_EQ(kb->Closed, 1);
  EXPECT_FALSE(kb->ToolKeyPress(kRight, 0)); // a closed polyline uses no key

  auto open = KB(0, 0);
  open->ToolKeyPress(kRight, 0);
  open->ToolKeyPress(kDown, 0);
  // With Ctrl, Enter closes the polyline although its end (1, 1) is not on the start.
  EXPECT_TRUE(open->ToolKeyPress(13, ssCtrl));
  EXPECT_EQ(open->Closed, 1);
  EXPECT_EQ(open->Finished, 1);
  auto result = open->GetResultFigure();
  ASSERT_NE(result, nullptr);
  // Class addresses are compared because a cast to TPolyline would also succeed for a TKBPolyline.
  // Closing adds no extra vertex, so the count stays 3.
  EXPECT_EQ(&result->ClassType(), &TPolyline::StaticClass());
  EXPECT_EQ(result->PointCount, 3);
}

TEST_F(PolylineVariantsTest, KeyboardToolCompletesAtTheFirstClick)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TKBPolyline")));
  TFigure* made = tool.Click(5, 6);
  // The cast yields null both for no figure and for one of another class, so the next check covers
  // both.
  auto* kb = dynamic_cast<TKBPolyline*>(made);
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->PointCount, 1);
  ExpectPoint(kb->GetPoint(1), 5, 6);
}

TEST_F(PolylineVariantsTest, PointSetDrawsDotsOnlyAndNeedsAPoint)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TPointSet")));
  // A right click at once leaves a trace of 2 vertices: no point, no figure.
  EXPECT_EQ(tool.Click(0, 0, ssRight), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), 0);
  tool.Click(10, 10);
  tool.Click(100, 10);
  tool.Click(100, 100);
  auto* ps = dynamic_cast<TPointSet*>(tool.Click(0, 100, ssRight));
  ASSERT_NE(ps, nullptr);
  // The right click at (0, 100) only ends the input; its position does not become a fourth point.
  EXPECT_EQ(ps->PointCount, 3);

  QImage image(120, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block destroys the canvas before the pixels are read.
    TPainterCanvas canvas(&image);
    TVRDrawEngine engine;
    engine.SetCanvas(&canvas);
    ps->Draw(engine, false);
  }
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(55, 10), qRgb(255, 255, 255)); // no line between the points
}

TEST_F(PolylineVariantsTest, AngleLineMeasuresTheSmallerAngle)
{
  struct Case {
    TDoublePoint A, V, B;
    double Degrees;
  } cases[] = {
      {DoublePoint(10, 0), DoublePoint(0, 0), DoublePoint(0, 10), 90},
      {DoublePoint(10, 0), DoublePoint(0, 0), DoublePoint(0, -10), 90}, // 270 one way
      {DoublePoint(10, 0), DoublePoint(0, 0), DoublePoint(-10, 1e-9), 180},
      {DoublePoint(10, 0), DoublePoint(0, 0), DoublePoint(10, 10), 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Degrees);
    TAngleLine al(TDoublePointArr{c.A, c.V, c.B}, 1, psSolid, clBlack, bsClear, clNone, rsNone, false, nullptr, 1,
                  nullptr);
    // In the third case the direction is about 5.7e-9 degrees off 180, far more than
    // EXPECT_DOUBLE_EQ allows, so AngleDegrees has to absorb such a small deviation.
    EXPECT_DOUBLE_EQ(al.AngleDegrees(), c.Degrees);
  }
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TAngleLine")));
  tool.Click(10, 0);
  tool.Click(0, 0);
  // The third click completes the figure without a right click. The second one, (0, 0), is the
  // apex.
  auto* made = dynamic_cast<TAngleLine*>(tool.Click(0, 10));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->PointCount, 3);
  EXPECT_DOUBLE_EQ(made->AngleDegrees(), 90);
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    TVRDrawEngine engine;
    engine.SetCanvas(&canvas);
    made->Draw(engine, false); // arms, arc with heads and label
  }
  // Halfway along the arm from (0, 0) to (10, 0). The arc and label are drawn but no pixel of them
  // is checked.
  EXPECT_NE(image.pixel(5, 0), qRgb(255, 255, 255));
}

TEST_F(PolylineVariantsTest, FreeHandSamplesAndClosesOnItsStart)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TFreeHand")));
  tool.Click(0, 0);
  // Borrowed from the tool, and not used after the final click, which delivers a figure of a
  // different class.
  auto* trace = dynamic_cast<TFreeHand*>(tool.CurrentTrace());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->PointCount, 1);
  tool.MoveTo(2, 0); // not yet away from the start
  EXPECT_TRUE(trace->LabelText().isEmpty());
  tool.MoveTo(2, 0); // the same point again: no sample
  EXPECT_EQ(trace->PointCount, 2);
  tool.MoveTo(20, 0);
  EXPECT_EQ(trace->LabelText(), QStringLiteral("X"));
  tool.MoveTo(20, 20);
  // (1, 2) lies about 2.24 from the start, so the sample is stored as (0, 0) and becomes vertex 5.
  tool.MoveTo(1, 2); // back within 3 units: exactly the start
  ASSERT_EQ(trace->PointCount, 5);
  ExpectPoint(trace->GetPoint(5), 0, 0);
  tool.MoveTo(30, 30);
  tool.MoveTo(40, 30);
  TFigure* made = tool.Click(40, 30);
  auto* pl = dynamic_cast<TPolyline*>(made);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(&pl->ClassType(), &TPolyline::StaticClass()); // an ordinary polyline
  // The samples at (30, 30) and (40, 30) came after the return to the start, so the result ends at
  // vertex 5.
  EXPECT_EQ(pl->PointCount, 5);                            // the last two samples dropped
}

} // namespace
