// The transform tools driven through the tool protocol on an offscreen
// component: the points each click and move sets, the rubber bands (drawn
// twice they leave nothing), the squared mirror line, the rectangular
// array's counts and ticks, the calibration prompt, the sweep angle, and
// the commit running the drawing's operation once without adding a figure.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TTransformTools.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "ToolDriver.h"

namespace {

constexpr double kPi = std::numbers::pi;

// An engine that paints into an in-memory image, so that tests can read single pixels. The members
// are destroyed in reverse order, which lets the canvas go before the image it paints on; keep the
// image declared first.
struct ToolBench {
  QImage Image{240, 240, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ToolBench()
  {
    // A QImage made from a size and format starts with undefined pixels. Without this fill neither
    // the comparisons with a blank image nor the counts of inked pixels would mean anything.
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  // Ends painting by destroying the canvas. Call it before reading or comparing pixels, and draw
  // nothing through the engine afterwards, because the canvas it was given no longer exists.
  void Flush() { Canvas.reset(); }
};

class TransformToolsTest : public ::testing::Test {
protected:
  // Both settings live outside the fixture and are shared by the tests. They are set here and
  // again in TearDown, so a test that changes one, or stops at a failed assertion after doing so,
  // does not pass its value on to the next.
  void SetUp() override
  {
    MirrorCopyOnShift = true;
    CalibrationUnit = 4;
    Drawing.SetAutoRepaint(false);
  }
  void TearDown() override
  {
    MirrorCopyOnShift = true;
    CalibrationUnit = 4;
  }
  // Puts a line on layer 0 and selects it unless told otherwise, since the transforms work on the
  // selection. The drawing takes ownership: the returned pointer is borrowed and must not be used
  // once the layer has been cleared.
  TLine* AddLine(double X1, double Y1, double X2, double Y2, bool Select = true)
  {
    auto l = std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, Drawing.GetLayer(0), 1, &Drawing);
    TFigure* f = Drawing.AddFigure(std::move(l));
    if (Select)
      Drawing.SelectFigure(f);
    return static_cast<TLine*>(f);
  }
  static void ExpectPoint(const TDoublePoint& P, double X, double Y)
  {
    EXPECT_NEAR(P.X, X, 1e-9);
    EXPECT_NEAR(P.Y, Y, 1e-9);
  }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Points per click and per move
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, EachClickAndMoveSetsThePointsOfItsTable)
{
  struct Step {
    bool Click;
    double X, Y;
    std::vector<std::pair<double, double>> Points; // expected after the step; empty: committed
  };
  struct Case {
    const char* Tool;
    std::vector<Step> Steps;
  };
  // The first click puts both points on the same spot, a move carries only the second one along,
  // and the second click commits. Two moves in a row show that the second point follows the
  // pointer instead of adding up the steps.
  const std::vector<Step> twoPoint = {{true, 10, 20, {{10, 20}, {10, 20}}},
                                      {false, 30, 25, {{10, 20}, {30, 25}}},
                                      {false, 35, 45, {{10, 20}, {35, 45}}},
                                      {true, 40, 60, {}}};
  // In the tools with more clicks a move previews the point being placed and the click fixes it
  // where the click falls: TRotate previews (10,0) but keeps (12,0). In TArrayRect points 4 and 5
  // copy points 2 and 3 while those are placed, so each extent starts at one step: the move to
  // (10,3) sets points 2 and 4 together. Later moves change 4 and 5 alone.
  const Case cases[] = {
      {"TMove", twoPoint},
      {"TDuplicate", twoPoint},
      {"TDuplicateAsBezier", twoPoint},
      {"TKnife", twoPoint},
      {"TMirror", twoPoint},
      {"TRotate",
       {{true, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
        {false, 10, 0, {{0, 0}, {10, 0}, {0, 0}}},
        {true, 12, 0, {{0, 0}, {12, 0}, {0, 0}}},
        {false, 0, 5, {{0, 0}, {12, 0}, {0, 5}}},
        {true, 0, 10, {}}}},
      {"TArrayPol",
       {{true, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
        {false, 10, 0, {{0, 0}, {10, 0}, {0, 0}}},
        {true, 10, 0, {{0, 0}, {10, 0}, {0, 0}}},
        {false, 0, 10, {{0, 0}, {10, 0}, {0, 10}}},
        {true, 0, 10, {}}}},
      {"TArrayRect",
       {{true, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {false, 10, 3, {{0, 0}, {10, 3}, {0, 0}, {10, 3}, {0, 0}}},
        {true, 11, 3, {{0, 0}, {11, 3}, {0, 0}, {11, 3}, {0, 0}}},
        {false, 4, 5, {{0, 0}, {11, 3}, {4, 5}, {11, 3}, {4, 5}}},
        {true, 4, 6, {{0, 0}, {11, 3}, {4, 6}, {11, 3}, {4, 6}}},
        {false, 35, 9, {{0, 0}, {11, 3}, {4, 6}, {35, 9}, {4, 6}}},
        {true, 33, 9, {{0, 0}, {11, 3}, {4, 6}, {33, 9}, {4, 6}}},
        {false, 1, 20, {{0, 0}, {11, 3}, {4, 6}, {33, 9}, {1, 20}}},
        {true, 1, 18, {}}}},
  };
  // A new driver for each tool means that no half-finished trace or click count can reach the next
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tool);
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(c.Tool)));
    for (const Step& s : c.Steps) {
      SCOPED_TRACE(testing::Message() << (s.Click ? "click " : "move ") << s.X << "," << s.Y);
      if (s.Click)
        EXPECT_EQ(tool.Click(s.X, s.Y), nullptr); // a transform adds no figure
      else
        tool.MoveTo(s.X, s.Y);
      // An empty list marks the committing click. There is no trace left to look at, so the checks
      // below must be skipped or they would go through a null pointer.
      if (s.Points.empty()) {
        EXPECT_EQ(tool.CurrentTrace(), nullptr);
        continue;
      }
      TFigure* trace = tool.CurrentTrace();
      ASSERT_NE(trace, nullptr);
      // Mode 0 and no drawing mark the figure as a trace that stands apart from the drawing's own
      // figures.
      EXPECT_EQ(trace->Mode, 0);
      EXPECT_EQ(trace->Drawing, nullptr);
      ASSERT_EQ(trace->PointCount, static_cast<int32_t>(s.Points.size()));
      // GetPoint counts from 1 while the vector counts from 0, hence the i + 1. The asserted count
      // above keeps the loop from asking for points the trace does not have.
      for (size_t i = 0; i < s.Points.size(); ++i)
        ExpectPoint(trace->GetPoint(static_cast<int32_t>(i + 1)), s.Points[i].first, s.Points[i].second);
    }
  }
  // Nothing was ever selected, so even the duplicating and array tools had nothing to copy, and
  // any figure found here would be a trace that slipped into the drawing.
  EXPECT_EQ(Drawing.FigureCount(), 0);
}

TEST_F(TransformToolsTest, EveryCommitRunsItsOperationOnceAndAddsNoFigureOfItsOwn)
{
  struct Case {
    const char* Tool;
    int32_t Figures;    // figures of the drawing afterwards
    double X1, Y1;      // the first selected line's first point afterwards
  };
  // A line (0,40)-(100,40) selected; the tools click (10,20) then (40,60).
  const Case cases[] = {{"TMove", 1, 30, 80},         {"TDuplicate", 2, 0, 40},  {"TDuplicateAsBezier", 2, 0, 40},
                        {"TKnife", 2, 0, 40},         {"TMirror", 1, 0, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tool);
    // Clearing first makes this pass's line figure 0 and its result figure 1, the indexes used
    // below. It also ends the life of the line from the previous pass.
    Drawing.ClearLayer(0, false);
    TLine* line = AddLine(0, 40, 100, 40);
    // Taken after the line was added, so that only the steps recorded by the commit are counted.
    // Two steps for one commit would force the user to undo twice.
    const int32_t steps = Drawing.UndoListCount();
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(c.Tool)));
    tool.Click(10, 20);
    EXPECT_EQ(tool.Click(40, 60), nullptr);
    EXPECT_EQ(Drawing.FigureCount(), c.Figures);
    EXPECT_EQ(Drawing.UndoListCount(), steps + 1);
    // The mirror and the knife have checks of their own. For the others the shift is (40 - 10, 60
    // - 20) = (30, 40): TMove takes the line's first point from (0,40) to (30,80), while both
    // duplicating tools must leave the original at (0,40).
    if (std::string(c.Tool) == "TMirror") {
      // Mirrored about the line through (10,20) and (40,60).
      const TDoublePoint m = MirrorPoint(DoublePoint(0, 40), DoublePoint(10, 20), DoublePoint(40, 60));
      ExpectPoint(line->GetPoint(1), m.X, m.Y);
    } else if (std::string(c.Tool) == "TKnife") {
      // Cut where the knife crosses y = 40: x = 10 + 30 * 20 / 40 = 25.
      auto* first = Drawing.GetFigure(0);
      // The cut leaves two figures that meet at the crossing: the first ends at (25,40) and the
      // second begins there, so no gap or overlap appears.
      auto* second = Drawing.GetFigure(1);
      ExpectPoint(first->GetPoint(2), 25, 40);
      ExpectPoint(second->GetPoint(1), 25, 40);
    } else {
      ExpectPoint(line->GetPoint(1), c.X1, c.Y1);
    }
    if (std::string(c.Tool) == "TDuplicate")
      ExpectPoint(Drawing.GetFigure(1)->GetPoint(1), 30, 80);
    // Here the class of the copy matters and not its place: the duplicate of a TLine has to come
    // out as a TPolyline.
    if (std::string(c.Tool) == "TDuplicateAsBezier") {
      EXPECT_NE(dynamic_cast<TPolyline*>(Drawing.GetFigure(1)), nullptr);
    }
  }
}

// ---------------------------------------------------------------------------
// Rubber bands
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, RubberBandsDrawnTwiceLeaveTheImageUnchanged)
{
  struct Case {
    const char* Tool;
    std::vector<std::pair<double, double>> Clicks;
  };
  const Case cases[] = {{"TMove", {{20, 20}, {150, 90}}},
                        {"TMirror", {{20, 20}, {150, 90}}},
                        {"TCalibrate", {{20, 120}, {200, 150}}},
                        {"TRotate", {{100, 100}, {180, 100}, {100, 30}}},
                        {"TArrayPol", {{100, 100}, {180, 100}, {100, 30}}},
                        {"TArrayRect", {{30, 30}, {45, 30}, {30, 42}, {150, 30}, {30, 130}}}};
  // The scripted interface is declared before the scope that installs it, so it is destroyed after
  // it. Reversing the two would leave a destroyed object installed for a moment.
  TScriptedUi ui;
  TScopedUi scoped(ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tool);
    // The calibration tool asks for its distance at the first click, so the answer must be waiting
    // before any click is made.
    ui.QueueInput(true, QStringLiteral("12.5"));
    ToolBench bench;
    // A deep copy taken before anything is drawn. It is the reference for both checks: the shown
    // band must differ from it, and the finished image must equal it.
    const QImage blank = bench.Image.copy();
    TToolDriver tool(Drawing);
    tool.TraceEngine = &bench.Engine;
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(c.Tool)));
    for (size_t i = 0; i < c.Clicks.size(); ++i) {
      // The pointer first stops 7 units to the left and 5 above or below, as the y axis runs,
      // before it reaches the real place. A band erased at the new place instead of the old one
      // would therefore leave pixels behind.
      tool.MoveTo(c.Clicks[i].first - 7, c.Clicks[i].second + 5);
      tool.MoveTo(c.Clicks[i].first, c.Clicks[i].second);
      if (i + 1 == c.Clicks.size()) {
        // The band at its fullest is really drawn.
        ToolBench shown;
        // Drawn once on a second image, the band must show. Without this a trace that draws
        // nothing at all would pass the final comparison. It has to happen before the last click,
        // which ends the trace.
        tool.CurrentTrace()->Draw(shown.Engine, false);
        shown.Flush();
        EXPECT_NE(shown.Image, blank);
      }
      tool.Click(c.Clicks[i].first, c.Clicks[i].second);
    }
    EXPECT_EQ(tool.CurrentTrace(), nullptr);
    bench.Flush();
    EXPECT_EQ(bench.Image, blank);
  }
}

TEST_F(TransformToolsTest, CalibrationLabelAppearsOnlyOnceTheEndsApart)
{
  // Ends 0.01 apart draw no label; 0.03 apart they do.
  auto pixelsOf = [](double X2) {
    TCalibrate c(DoublePoint(100, 100), DoublePoint(X2, 100));
    // Built through the constructor and not by the tool, the figure asks no question, so the
    // distance shown in the label is given by hand.
    c.RealDistance = 2.5;
    ToolBench bench;
    c.Draw(bench.Engine, false);
    bench.Flush();
    int32_t inked = 0;
    // The window of 80 by 80 pixels lies around the line's start at (100,100), where ink from both
    // the line and its label is counted.
    for (int y = 60; y < 140; ++y)
      for (int x = 60; x < 140; ++x)
        if (bench.Image.pixel(x, y) != qRgb(255, 255, 255))
          ++inked;
    return inked;
  };
  const int32_t tiny = pixelsOf(100.01);
  const int32_t apart = pixelsOf(100.03);
  // The two lines differ by only 0.02 units, far less than a pixel, so they ink nearly the same
  // pixels themselves. The margin of 5 absorbs a stray pixel, and more than that can only come
  // from the label.
  EXPECT_GT(apart, tiny + 5); // the text
}

// ---------------------------------------------------------------------------
// Mirror
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, StraightMirrorLineIsSquaredToTheFirstPoint)
{
  // EX and EY are the expected second point. The longer of the two distances survives with its
  // sign and the other coordinate falls back to the first point's, here 0: for (-2,-7) the 7
  // outweighs the 2, which gives (0,-7).
  struct Case {
    double X, Y, EX, EY;
  } cases[] = {{10, 3, 10, 0}, {3, 10, 0, 10}, {5, 5, 0, 5} /* tie: vertical */, {-7, -2, -7, 0}, {-2, -7, 0, -7}};
  Drawing.MirrorStraight = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    Drawing.ClearLayer(0, false);
    TLine* line = AddLine(1, 1, 4, 2);
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QStringLiteral("TMirror")));
    tool.Click(0, 0);
    tool.MoveTo(c.X, c.Y);
    ExpectPoint(tool.CurrentTrace()->GetPoint(2), c.EX, c.EY);
    // The click passes the raw position, not the squared one from the trace, so the commit has to
    // square it again; otherwise the figure would be mirrored about a slanting line the user never
    // saw.
    tool.Click(c.X, c.Y);
    // Mirrored about the squared line.
    const TDoublePoint m = MirrorPoint(DoublePoint(4, 2), DoublePoint(0, 0), DoublePoint(c.EX, c.EY));
    ExpectPoint(line->GetPoint(2), m.X, m.Y);
  }
  // Without the flag the point is taken as it is.
  Drawing.MirrorStraight = false;
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TMirror")));
  tool.Click(0, 0);
  tool.MoveTo(10, 3);
  ExpectPoint(tool.CurrentTrace()->GetPoint(2), 10, 3);
}

TEST_F(TransformToolsTest, ShiftMirrorsCopiesOnlyWhileTheSettingIsOn)
{
  // A copy needs both the setting and the Shift key. The second and third rows each take one of
  // them away and expect the line itself to be mirrored, leaving one figure.
  struct Case {
    bool Setting;
    TShiftState Shift;
    int32_t Figures;
  } cases[] = {{true, ssShift, 2}, {true, 0, 1}, {false, ssShift, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Setting << " " << int(c.Shift));
    MirrorCopyOnShift = c.Setting;
    Drawing.ClearLayer(0, false);
    TLine* line = AddLine(10, 0, 20, 5);
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QStringLiteral("TMirror")));
    // Clicks carry the left button together with the key state, while the move in between carries
    // the key alone, as no button is held down then.
    tool.Click(0, 0, ssLeft | c.Shift);
    tool.MoveTo(0, 10, c.Shift);
    tool.Click(0, 10, ssLeft | c.Shift);
    ASSERT_EQ(Drawing.FigureCount(), c.Figures);
    // The mirrored figure lies left of the y axis: the copy when one was made.
    TFigure* mirrored = Drawing.GetFigure(c.Figures - 1);
    ExpectPoint(mirrored->GetPoint(1), -10, 0);
    // The axis runs from (0,0) to (0,10), so x changes sign. When a copy was made it alone lies at
    // (-10,0), and the original must still begin at (10,0).
    if (c.Figures == 2)
      ExpectPoint(line->GetPoint(1), 10, 0);
  }
}

// ---------------------------------------------------------------------------
// Rotate and the polar array
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, SweepAngleIsTheSmallTurnTheUserMade)
{
  // Turns a direction in degrees into a point 10 units from the origin, which serves as the centre
  // in all the cases below.
  auto at = [](double Degrees) { return DoublePoint(10 * std::cos(Degrees * kPi / 180), 10 * std::sin(Degrees * kPi / 180)); };
  // The difference of the two directions is brought into the half turn either way. From 350 to 10
  // it is -340, and adding 360 gives 20; from 10 to 350 it is 340, and taking off 360 gives -20.
  // The sign keeps the direction of the turn.
  struct Case {
    double From, To, Sweep;
  } cases[] = {{0, 90, 90}, {170, 190, 20}, {190, 170, -20}, {10, 350, -20}, {350, 10, 20}, {45, 45, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    TRotate r(DoublePoint(0, 0), at(c.From), at(c.To));
    // Directions are measured with pi taken as 3.141592.
    EXPECT_NEAR(r.GetSweepAngle(), c.Sweep * kPi / 180, 1e-5);
    TArrayPol p(DoublePoint(0, 0), at(c.From), at(c.To));
    EXPECT_NEAR(p.GetSweepAngle(), c.Sweep * kPi / 180, 1e-5);
    int32_t degrees = 0;
    ASSERT_TRUE(ToolSweepDegrees(&r, degrees));
    // Whole degrees are compared exactly and with their sign, although the angle itself is only
    // good to about 1e-5.
    EXPECT_EQ(degrees, static_cast<int32_t>(c.Sweep));
  }
  // After one click the target is still the centre: minus the reference's direction.
  TRotate one(DoublePoint(0, 0), at(30), DoublePoint(0, 0));
  EXPECT_NEAR(one.GetSweepAngle(), -30 * kPi / 180, 1e-5);
  // The target on the centre counts as direction 0, so the raw difference is 0 - 200 = -200
  // degrees, which wraps to 160.
  TRotate back(DoublePoint(0, 0), at(200), DoublePoint(0, 0));
  EXPECT_NEAR(back.GetSweepAngle(), 160 * kPi / 180, 1e-5);
  // A half turn either way ends at the same place.
  TRotate half(DoublePoint(0, 0), at(270), at(90));
  EXPECT_NEAR(std::fabs(half.GetSweepAngle()), kPi, 1e-5);
  TMove move(DoublePoint(0, 0), DoublePoint(1, 1));
  // The 7 is a marker: a figure without a sweep must be refused and the caller's variable left as
  // it was.
  int32_t none = 7;
  EXPECT_FALSE(ToolSweepDegrees(&move, none));
  EXPECT_EQ(none, 7);
}

TEST_F(TransformToolsTest, RotateAcrossTheNegativeXAxisEndsWhereTheUserTurned)
{
  // Reference 170 degrees, target 190 degrees: a turn of +20 degrees.
  TLine* line = AddLine(10, 0, 20, 0);
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TRotate")));
  // The two directions lie on either side of 180 degrees, where a plain difference of angles
  // measured from -180 to 180 would give -340 instead of 20.
  const double a = 170 * kPi / 180, b = 190 * kPi / 180;
  tool.Click(0, 0);
  tool.Click(10 * std::cos(a), 10 * std::sin(a));
  tool.Click(10 * std::cos(b), 10 * std::sin(b));
  // The expected place comes from an exact 20 degrees and is held to 1e-9. That is much tighter
  // than the 1e-5 allowed for GetSweepAngle, so a small error in the turn that is applied shows up
  // here.
  const double t = 20 * kPi / 180;
  ExpectPoint(line->GetPoint(1), 10 * std::cos(t), 10 * std::sin(t));
  EXPECT_NEAR(line->GetPoint(2).X, 20 * std::cos(t), 1e-9);
}

TEST_F(TransformToolsTest, PolarArrayMakesTheCopiesTheUserSees)
{
  // The copies fill the rest of the full circle at the swept angle: 360 / 90 = 4 places less the
  // original's own makes 3, and 360 / 20 = 18 places makes 17. A sweep of zero gives no copies.
  struct Case {
    double From, To;
    int32_t Copies;
  } cases[] = {{0, 90, 3}, {170, 190, 17}, {0, 0, 0}};
  TScriptedUi ui;
  TScopedUi scoped(ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    Drawing.ClearLayer(0, false);
    TLine* line = AddLine(10, 0, 20, 0);
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QStringLiteral("TArrayPol")));
    tool.Click(0, 0);
    tool.Click(10 * std::cos(c.From * kPi / 180), 10 * std::sin(c.From * kPi / 180));
    tool.Click(10 * std::cos(c.To * kPi / 180), 10 * std::sin(c.To * kPi / 180));
    EXPECT_EQ(Drawing.FigureCount(), 1 + c.Copies);
    EXPECT_EQ(line->Selected(), 1); // the selection stays
    for (int32_t i = 1; i < Drawing.FigureCount(); ++i)
      EXPECT_EQ(Drawing.GetFigure(i)->Selected(), 0);
  }
  // The zero sweep was refused with a message.
  ASSERT_FALSE(ui.Calls().empty());
  // The zero sweep is the last row of the table, so its message is the last recorded call. Keep
  // that row last if cases are added.
  EXPECT_EQ(ui.Calls().back().Kind, TScriptedUi::ckMessageBox);
}

// ---------------------------------------------------------------------------
// Rectangular array
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, RectangularArrayCountsRoundHalvesToEven)
{
  // The count is the extent divided by the step, without sign and rounded, plus one for the
  // original. Thus 25 / 10 = 2.5 rounds to the even 2 and gives 3 columns, while 35 / 10 = 3.5
  // rounds to 4 and gives 5. A zero step must not be divided by and yields 1.
  struct Case {
    double StepX, ExtentX, StepY, ExtentY;
    int32_t Columns, Rows;
  } cases[] = {
      {10, 25, 5, 20, 3, 5},    // 2.5 -> 2; 4
      {10, 35, 5, 12.5, 5, 3},  // 3.5 -> 4; 2.5 -> 2
      {-10, -25, 5, -15, 3, 4}, // the direction of the step counts, not its sign
      {0, 50, 0, 50, 1, 1},     // no step: one column, one row
      {10, 4, 5, 2, 1, 1},      // 0.4 -> 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StepX << " " << c.ExtentX << " " << c.StepY << " " << c.ExtentY);
    auto tool = TArrayRect::StaticClass().StartTool(nullptr, 100, 100);
    auto* a = dynamic_cast<TArrayRect*>(tool.get());
    ASSERT_NE(a, nullptr);
    // The other coordinate of each point is ignored.
    a->SetPoint(2, DoublePoint(100 + c.StepX, 77));
    // Points 2 and 4 supply only x, points 3 and 5 only y, each measured from point 1 at
    // (100,100). The odd values in the other places would spoil the result if they were read.
    a->SetPoint(3, DoublePoint(-5, 100 + c.StepY));
    a->SetPoint(4, DoublePoint(100 + c.ExtentX, 12));
    a->SetPoint(5, DoublePoint(3, 100 + c.ExtentY));
    int32_t columns = 0, rows = 0;
    double dx = 0, dy = 0;
    a->GetArray(columns, rows, dx, dy);
    EXPECT_EQ(columns, c.Columns);
    EXPECT_EQ(rows, c.Rows);
    // The distances come back with the sign of the step. For a step of 5 and an extent of -15 the
    // result stays 5, so the extent decides how many copies there are but not which way they go.
    EXPECT_DOUBLE_EQ(dx, c.StepX);
    EXPECT_DOUBLE_EQ(dy, c.StepY);
  }
}

TEST_F(TransformToolsTest, RectangularArrayTicksOneAtEveryStep)
{
  // Column step 20 reaching 65 (2.25 -> 2 ticks), row step 0 (no ticks across).
  auto inkAt = [](const QImage& I, int X, int Y) { return I.pixel(X, Y) != qRgb(255, 255, 255); };
  auto tool = TArrayRect::StaticClass().StartTool(nullptr, 20, 100);
  tool->SetPoint(2, DoublePoint(40, 100));
  // Point 3 has the same y as point 1, which makes the row step zero although the row axis set
  // below is 60 units long. Placing ticks must cope with that step.
  tool->SetPoint(3, DoublePoint(20, 100));
  tool->SetPoint(4, DoublePoint(65, 100));
  tool->SetPoint(5, DoublePoint(20, 160));
  ToolBench bench;
  tool->Draw(bench.Engine, false);
  bench.Flush();
  // Ticks 3 units above and below the axis at x = 40 and 60, none at 80.
  EXPECT_TRUE(inkAt(bench.Image, 40, 98));
  EXPECT_TRUE(inkAt(bench.Image, 60, 102));
  EXPECT_FALSE(inkAt(bench.Image, 80, 98));
  // Halfway between two ticks the same height is blank, which proves that the ink found at 40 and
  // 60 belongs to ticks and not to a thick axis.
  EXPECT_FALSE(inkAt(bench.Image, 50, 98));
  // The row axis is drawn, without ticks across it.
  EXPECT_TRUE(inkAt(bench.Image, 20, 150));
  EXPECT_FALSE(inkAt(bench.Image, 17, 120));
}

TEST_F(TransformToolsTest, RectangularArrayCommitCopiesTheSelectionAndLeavesIt)
{
  TLine* line = AddLine(0, 0, 5, 0);
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TArrayRect")));
  // Column step 10 reaching 20 (3 columns), row step 5 reaching 5 (2 rows).
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 1}, {2, 5}, {20, 0}, {0, 5}})
    tool.Click(x, y);
  // Three columns by two rows is six places, and the original fills one of them. The assertion
  // also guards the indexes used in the loop below.
  ASSERT_EQ(Drawing.FigureCount(), 6);
  // The copies are made row by row, columns first, and the place (0,0) is skipped because the
  // original already stands there.
  const std::pair<double, double> at[] = {{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
  for (int32_t i = 1; i < 6; ++i) {
    ExpectPoint(Drawing.GetFigure(i)->GetPoint(1), at[i - 1].first, at[i - 1].second);
    EXPECT_EQ(Drawing.GetFigure(i)->Selected(), 0);
  }
  EXPECT_EQ(line->Selected(), 1);
  // One undo removes all five copies, so the whole array has to be recorded as a single step.
  Drawing.Undo();
  EXPECT_EQ(Drawing.FigureCount(), 1);
}

// ---------------------------------------------------------------------------
// Calibration
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, CalibrationAsksTheDistanceInItsUnitAndCancelStartsNoTool)
{
  struct Case {
    uint8_t Unit;
    const char* Name;
  } cases[] = {{0, "nm"}, {2, "cm"}, {4, "m"}, {5, "km"}, {9, ""}};
  TScriptedUi ui;
  TScopedUi scoped(ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CalibrationUnit = c.Unit;
    // The recorded calls are emptied in each pass, so that the count below covers only this pass's
    // prompt.
    ui.ClearCalls();
    // A queued false plays the user who cancels the prompt.
    ui.QueueInput(false);
    TToolDriver tool(Drawing);
    ASSERT_TRUE(tool.SetTool(QStringLiteral("TCalibrate")));
    // The prompt comes up inside this first click. After a cancel there is neither a trace nor a
    // counted click, so the next click would begin the tool afresh.
    EXPECT_EQ(tool.Click(10, 10), nullptr);
    EXPECT_EQ(tool.CurrentTrace(), nullptr);
    EXPECT_EQ(tool.Component.ClickCount(), 0);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckInputFloat);
    EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Calibrate Map Scale"));
    EXPECT_EQ(ui.Calls()[0].Text,
              QStringLiteral("Enter the real world dimension to be scaled in ") + QString::fromLatin1(c.Name));
  }
}

TEST_F(TransformToolsTest, CalibrationSetsTheMapScaleFromTheDrawnLine)
{
  // 2.5 cm over a line of 50 units: 25 mm / 50 = 0.5 mm per unit.
  CalibrationUnit = 2;
  TScriptedUi ui;
  TScopedUi scoped(ui);
  ui.QueueInput(true, QStringLiteral("2.5"));
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TCalibrate")));
  tool.Click(10, 0);
  // The trace is borrowed from the running tool and is gone after the committing click, so
  // everything read from it has to be read before that.
  auto* c = dynamic_cast<TCalibrate*>(tool.CurrentTrace());
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->RealDistance, 2.5);
  ExpectPoint(c->GetPoint(2), 10, 0);
  // From (10,0) to (40,40) is 30 across and 40 up, which makes the line exactly 50 units long.
  tool.MoveTo(40, 40);
  EXPECT_EQ(tool.Click(40, 40), nullptr);
  EXPECT_NEAR(static_cast<double>(Drawing.MapScale()), 0.5, 1e-12);
  EXPECT_EQ(Drawing.FigureCount(), 0);
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

TEST_F(TransformToolsTest, ToolClassesAreRegisteredOnceInTheLibraryOrderAndMadeFromTheirRecords)
{
  // Only the order of these names relative to one another is checked. Registered classes that are
  // missing from the list are passed over by the loop below, so further classes may be registered
  // in between.
  const char* order[] = {"TLine",        "THellical",   "TPolyline",   "TFreeHand",      "TEllipse",
                         "TArc",         "TElpArc",     "TCircle",     "TRectangle",     "TVertex",
                         "TCircleVertex", "TBMPObject", "TText",       "TFigureGrp",     "TBlock",
                         "TRotate",      "TMove",       "TDuplicate",  "TDuplicateAsBezier", "TMirror",
                         "TArrayPol",    "TArrayRect",  "TRichText",   "TOLEObject",     "TMathGraph",
                         "TWMFObject",   "THDimLine",   "TVDimLine",   "TADimLine",      "TCDimLine",
                         "TArcDimLine",  "TUserRectangle", "TUserLine", "TUserVertex",   "TUserCircle",
                         "TUserArc",     "TUserEllipse", "TUserPolyline", "TKnife",      "TTextPanel",
                         "TPointSet",    "TKBPolyline", "TAngleLine",  "TCalibrate",     "TCompass"};
  ASSERT_EQ(std::size(order), 45u);
  // The registered library classes keep the library's order among themselves, each once.
  std::vector<QString> seen;
  for (const TFigureClass* c : FigureClasses())
    for (const char* name : order)
      if (c->ClassName() == QString::fromLatin1(name))
        seen.push_back(c->ClassName());
  EXPECT_EQ(seen.size(), std::size(order));
  // The index only moves forward through the list. If TMove had been seen before TRotate, the
  // index would already stand past TRotate, the search would run off the end and the assertion
  // would fail.
  size_t k = 0;
  for (const QString& name : seen) {
    while (k < std::size(order) && name != QString::fromLatin1(order[k]))
      ++k;
    ASSERT_LT(k, std::size(order)) << name.toStdString() << " out of order or twice";
    // Stepping past the matched name keeps a second registration of the same class from matching
    // it again.
    ++k;
  }
  const char* tools[] = {"TRotate", "TMove",   "TDuplicate", "TDuplicateAsBezier", "TMirror",
                         "TArrayPol", "TArrayRect", "TKnife", "TCalibrate"};
  for (const char* name : tools) {
    SCOPED_TRACE(name);
    const TFigureClass* cls = FindFigureClass(QString::fromLatin1(name));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), QString::fromLatin1(name)), 1);
    std::unique_ptr<TFigure> f = cls->NewInstance(nullptr, 1, nullptr);
    TMemoryStream s;
    f->SaveToStream(s);
    // Saving leaves the position at the end of the stream, so it has to be set back before the
    // record can be read.
    s.SetPosition(0);
    std::unique_ptr<TFigure> back = TFigure::CreateFromStream(s, nullptr, nullptr, 1);
    ASSERT_NE(back, nullptr);
    // The addresses are compared: the record must lead back to the very same class object that
    // made the figure, not just to one of the same name.
    EXPECT_EQ(&back->ClassType(), cls);
  }
}

} // namespace
