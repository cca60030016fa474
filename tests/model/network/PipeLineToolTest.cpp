// The pipe-laying tool: where it starts, how the mouse moves its points
// (orthogonal lock, vertical steps with Shift and Alt), its length labels,
// and a run laid through the drawing's own tool loop.

#include <gtest/gtest.h>

#include <memory>

#include "cad/control/TVectrune.h"
#include "model/network/TPipeLine.h"
#include "model/plan/PlanUnit.h"
#include "project/BeforeChangeHook.h"
#include "tests/cad/figures/ToolDriver.h"
#include "tests/cad/foundation/EngineBench.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct PipeLineTool : CalcTest {
  /// A tool started at the root (0, 0) laying at 50.
  std::unique_ptr<TPipeLine> Start()
  {
    // A fresh tool already holds two points, both at the root: the fixed start and the one the
    // mouse moves. That is why one click brings the count to 3.
    return std::make_unique<TPipeLine>(nullptr, Root->Position(), false, 50.0, Net.get());
  }
  static TDoublePoint Last(const TPipeLine& Tool) { return Tool.Points.back()->Position(); }
};

TEST_F(PipeLineTool, StartsOnlyOnAFreeKnotAtTheActiveKnotsElevation)
{
  TPipePath* toHub = To(Root, 40, 0);
  TPipeKnot* hub = toHub->Knot2;
  To(hub, 80, 0);
  To(hub, 40, 40);
  To(hub, 40, -40);
  Appliance<TKombi>(To(Root, 0, 40), 20000);
  To(Root, -40, 0);
  TPipeKnot* lower = Knot(0, -40, 20);
  // The start rule compares a knot's elevation with that of the active knot, so the active knot
  // must be set before asking. The root has three segments here and still takes a fourth; the hub
  // at (40, 0) has four and is full.
  Net->ActiveKnot = Root;
  struct TCase {
    const char* Name;
    double X, Y;
    TPipeKnot* Start;
  };
  for (const TCase& c : {TCase{"three segments and nothing on it", 0.01, -0.01, Root},
                         TCase{"no knot there", 10, 10, nullptr},
                         TCase{"four segments", 40, 0, nullptr},
                         TCase{"an appliance on it", 0, 40, nullptr},
                         TCase{"another elevation than the active knot's", 0, -40, nullptr}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TPipeLine::StartKnotAt(*Net, c.X, c.Y), c.Start);
  }
  // The same spot that was refused above is accepted once the active knot shares its elevation of
  // 20. With no active knot there is nothing to compare with, and the answer is null.
  Net->ActiveKnot = lower;
  EXPECT_EQ(TPipeLine::StartKnotAt(*Net, 0, -40), lower);
  Net->ActiveKnot = nullptr;
  EXPECT_EQ(TPipeLine::StartKnotAt(*Net, 0, -40), nullptr);
}

TEST_F(PipeLineTool, PlanPointsLockOntoTheAxesWithinThreeUnits)
{
  struct TCase {
    double X, Y, ToX, ToY;
  };
  // The limit is exclusive: 2.99 off the axis locks, 3 does not. Each axis is tested by itself, so
  // (1, 1) locks on both and falls back onto the start.
  for (const TCase& c : {TCase{2, 30, 0, 30}, TCase{-2.99, 30, 0, 30}, TCase{3, 30, 3, 30}, TCase{30, -2, 30, 0},
                         TCase{30, 3, 30, 3}, TCase{1, 1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    auto tool = Start();
    tool->ToolMouseMove(1, c.X, c.Y);
    EXPECT_EQ(Last(*tool), DoublePoint3D(c.ToX, c.ToY, 50));
  }
}

TEST_F(PipeLineTool, ShiftAndAltStepTheLayingElevation)
{
  auto tool = Start();
  tool->ToolShift = ssShift;
  // With Shift the mouse's X is ignored and Y is subtracted from the laying elevation: 50 - 5 =
  // 45.
  tool->ToolMouseMove(1, 10, 5);
  EXPECT_EQ(Last(*tool), DoublePoint3D(0, 0, 45)) << "the mouse's Y lowers the vertical point";

  // Shift and a click 1 unit higher: 1 unit lower, and a new segment starts there.
  EXPECT_FALSE(tool->ToolMouseUp(2, 10, 1));
  // The move before was a preview only: the click counts from 50, not from 45, so 50 - 1 = 49.
  EXPECT_EQ(tool->Elevation, 49);
  ASSERT_EQ(tool->Points.size(), 3u);
  EXPECT_EQ(tool->Points[1]->Position(), DoublePoint3D(0, 0, 49));
  EXPECT_EQ(Last(*tool), DoublePoint3D(0, 0, 49));

  // Alt: the elevation and the last point change, no point is added.
  tool->ToolShift = ssAlt;
  // A negative Y raises the elevation: 49 + 3 = 52.
  EXPECT_FALSE(tool->ToolMouseUp(3, 10, -3));
  EXPECT_EQ(tool->Elevation, 52);
  EXPECT_EQ(tool->Points.size(), 3u);
  EXPECT_EQ(Last(*tool), DoublePoint3D(0, 0, 52));

  tool->ToolShift = 0;
  tool->ToolMouseMove(4, 20, 1);
  EXPECT_EQ(Last(*tool), DoublePoint3D(20, 0, 52));
  EXPECT_FALSE(tool->ToolMouseUp(1, 20, 1)) << "a first release adds nothing";
  EXPECT_EQ(tool->Points.size(), 3u);
  tool->ToolShift = ssRight;
  // The right button ends the run: the release returns true and its own position (50, 50) is not
  // added as a point.
  EXPECT_TRUE(tool->ToolMouseUp(4, 50, 50));
  EXPECT_EQ(tool->Points.size(), 3u);
}

TEST_F(PipeLineTool, TheTraceLabelsTheLastSegmentWhenItHasALength)
{
  auto tool = Start();
  tool->ToolMouseMove(2, 30, 0);
  tool->ToolMouseUp(2, 30, 0);
  EngineBench bench;
  // Counts the bitmap copies of one Draw as its labels. The canvas keeps a running total, so the
  // count before the call is subtracted.
  const auto texts = [&] {
    const int before = bench.Canvas.Count(QStringLiteral("BitBlt"));
    tool->Draw(bench.Engine, false);
    return bench.Canvas.Count(QStringLiteral("BitBlt")) - before;
  };
  // The finished segment is 30 long but gets no label either, since only the last one is labelled.
  EXPECT_EQ(texts(), 0) << "the new segment has no length yet";
  tool->ToolMouseMove(2, 30, 20);
  EXPECT_EQ(texts(), 1);
  tool->ToolShift = ssShift;
  tool->ToolMouseMove(2, 30, 20);
  EXPECT_EQ(texts(), 1) << "the vertical step's height";
}

TEST_F(PipeLineTool, LengthsReadInMetresOrCentimetres)
{
  struct TCase {
    const char* Prefix;
    double Metres;
    const char* Label;
  };
  // Below 1 m the label turns to whole centimetres, judged without the sign, so -0.3 reads -30 cm.
  // A zero length gives an empty label.
  for (const TCase& c : {TCase{"", 0.5, "50 cm"}, TCase{"", 2.25, "2,25 m"}, TCase{"", 1, "1 m"},
                         TCase{"H = ", -0.3, "H = -30 cm"}, TCase{"H = ", -1.5, "H = -1,5 m"},
                         TCase{"", 0, ""}}) {
    SCOPED_TRACE(c.Metres);
    EXPECT_EQ(TPipeLine::LengthLabel(QString::fromUtf8(c.Prefix), c.Metres), QString::fromUtf8(c.Label));
  }
  // At this scale one plan unit and one unit of elevation both measure 1 m, so the slanted case is
  // the root of 9 + 16 + 1.
  Net->MapScale = 1000;
  auto tool = Start();
  EXPECT_DOUBLE_EQ(tool->MeasureLength(DoublePoint3D(0, 0, 50), DoublePoint3D(3, 4, 50)), 5);
  EXPECT_DOUBLE_EQ(tool->MeasureLength(DoublePoint3D(0, 0, 50), DoublePoint3D(0, 0, 50.5)), 0.5);
  EXPECT_DOUBLE_EQ(tool->MeasureLength(DoublePoint3D(3, 0, 50), DoublePoint3D(0, 4, 51)), std::sqrt(26.0));
  EXPECT_DOUBLE_EQ(tool->MeasureLength(DoublePoint3D(0, 0, 50), DoublePoint3D(0.01, 0, 50)), 0);
}

TEST_F(PipeLineTool, ACommitLaysNoZeroLengthSegmentAndNoEmptyUndoStep)
{
  int32_t hooks = 0;
  // The hook holds a reference to the local counter, so it must not outlive this test.
  BeforeChangeHook::Set([&] { ++hooks; });
  auto tool = Start();
  tool->Commit();
  EXPECT_EQ(hooks, 0) << "nothing to lay";

  // Clicked twice on one place without moving: the run is one segment.
  tool->ToolMouseUp(2, 30, 0);
  tool->ToolMouseUp(3, 30, 0);
  tool->Commit();
  EXPECT_EQ(hooks, 1);
  ASSERT_EQ(Net->Paths.size(), 1u);
  EXPECT_EQ(Net->Paths[0]->Knot1, Root);
  EXPECT_EQ(Net->Paths[0]->Knot2->Position(), DoublePoint3D(30, 0, 50));
  BeforeChangeHook::Reset();
}

/// A network that counts its recalculations.
class CountingPipe : public TPipe {
public:
  using TPipe::TPipe;
  int32_t Recalcs = 0;
  void Recalculate(bool Analyse, bool RefreshParts) override
  {
    ++Recalcs;
    TPipe::Recalculate(Analyse, RefreshParts);
  }
};

TEST(PipeLineToolRun, ARunClickedThroughTwoPointsBecomesTwoSegmentsInOneStep)
{
  InitPlanUnit();
  FakeNetProject project;
  TVectrune drawing;
  auto net = std::make_unique<CountingPipe>(drawing.GetLayer(0), &drawing, 1);
  // The project is declared before the drawing and so destroyed after it, which keeps this pointer
  // valid while the drawing's network is torn down.
  net->Project = &project;
  net->CalcEnabled = true;
  // The drawing takes over the network; the returned pointer is only borrowed.
  auto* pipe = static_cast<CountingPipe*>(drawing.AddFigure(std::move(net)));
  TPipeKnot* root = pipe->RootKnot;
  ASSERT_EQ(pipe->ActiveKnot, root);
  int32_t hooks = 0;
  BeforeChangeHook::Set([&] { ++hooks; });

  TToolDriver driver(drawing);
  ASSERT_TRUE(driver.SetTool("TPipeLine"));
  driver.Click(0, 0);
  driver.MoveTo(30, 1);
  driver.Click(30, 1);
  driver.MoveTo(31, 40);
  // The lock is measured from the previous point, not the origin: 31 is 1 off the 30 just laid, so
  // X becomes 30.
  driver.Click(31, 40);
  driver.MoveTo(60, 40);
  EXPECT_TRUE(pipe->Paths.empty()) << "nothing is laid while the tool runs";
  // The third segment, drawn towards (60, 40), is dropped by the right click, which leaves two to
  // lay.
  driver.Click(60, 40, ssRight);

  ASSERT_EQ(pipe->Paths.size(), 2u);
  EXPECT_EQ(pipe->Paths[0]->Knot1, root);
  EXPECT_EQ(pipe->Paths[0]->Knot2->Position(), DoublePoint3D(30, 0, root->Z)) << "locked onto the axis";
  EXPECT_EQ(pipe->Paths[1]->Knot1, pipe->Paths[0]->Knot2);
  EXPECT_EQ(pipe->Paths[1]->Knot2->Position(), DoublePoint3D(30, 40, root->Z));
  EXPECT_EQ(pipe->ActiveKnot, pipe->Paths[1]->Knot2);
  EXPECT_EQ(hooks, 1);
  // The counter is never reset, so this also shows that adding the figure to the drawing caused no
  // recalculation.
  EXPECT_EQ(pipe->Recalcs, 1);

  // Started away from a knot, the tool does not run and lays nothing.
  driver.Click(200, 200);
  driver.MoveTo(220, 200);
  driver.Click(220, 200, ssRight);
  EXPECT_EQ(pipe->Paths.size(), 2u);
  // A run that never started must not leave an undo step behind.
  EXPECT_EQ(hooks, 1);
  BeforeChangeHook::Reset();
}

} // namespace
