// The column and beam tools driven through the drawing's tool loop.

#include <gtest/gtest.h>

#include <QImage>

#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TInsertTools.h"
#include "model/plan/TNetStruct.h"
#include "platform/Canvas.h"
#include "tests/cad/figures/ToolDriver.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// A plan listed in a drawing, with two long horizontal walls.
struct InsertToolsTest : ::testing::Test {
  TVectrune Drawing;
  FakePlanProject Project;
  TNet* Plan = nullptr;

  InsertToolsTest()
  {
    InitPlanUnit();
    auto plan = std::make_unique<TNet>(Drawing.GetLayer(0), &Drawing, 1);
    plan->Proje = &Project;
    // The drawing takes over the plan here; the fixture keeps only a plain pointer for access.
    Plan = static_cast<TNet*>(Drawing.AddFigure(std::move(plan)));
    // These walls lie at Y = 0 and Y = 50, from X = 0 to 200. The click positions in the tests
    // depend on them.
    Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(200, 0)});
    Plan->AddPathPolyline({DoublePoint(0, 50), DoublePoint(200, 50)});
  }
  int Count(const char* ClassName) const
  {
    int n = 0;
    // Whatever is not a TNetCol counts as a TNetRow, so the result is right only while Structs
    // holds just these two classes.
    for (const auto& s : Plan->Structs)
      n += QString(ClassName) == (dynamic_cast<TNetCol*>(s.get()) ? "TNetCol" : "TNetRow") ? 1 : 0;
    return n;
  }
};

TEST_F(InsertToolsTest, ColumnAtTheClickAndNoFigure)
{
  const int figures = Drawing.FigureCount();
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool("TInsertCol"));
  // The tool hands back no figure because the column goes into the plan's Structs; the drawing's
  // own figure count must stay the same.
  EXPECT_EQ(tool.Click(60, 0), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), figures);
  ASSERT_EQ(Count("TNetCol"), 1);
  auto* col = dynamic_cast<TNetCol*>(Plan->Structs[0].get());
  ASSERT_TRUE(col && col->Node);
  EXPECT_DOUBLE_EQ(col->Node->X, 60);
  EXPECT_DOUBLE_EQ(col->Node->Y, 0);
}

TEST_F(InsertToolsTest, BeamOnlyFromAWallAndStraightenedWithSnapping)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool("TInsertRow"));
  // A click off the walls starts nothing.
  tool.Click(40, 25);
  EXPECT_EQ(Drawing.ToolTrace(), nullptr);

  const struct {
    bool Snapping;
    // With snapping on, the end takes the start's X of 40, which makes the beam vertical; with it
    // off, the end stays at the clicked 55.
    double EndX;
  } cases[] = {{true, 40}, {false, 55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Snapping);
    Plan->Structs.clear();
    Drawing.SetSnapToNearPoint(c.Snapping);
    tool.Click(40, 0);
    tool.MoveTo(55, 50);
    EXPECT_EQ(tool.Click(55, 50), nullptr);
    ASSERT_EQ(Count("TNetRow"), 1);
    auto* beam = dynamic_cast<TNetRow*>(Plan->Structs[0].get());
    ASSERT_TRUE(beam && beam->StartNode && beam->EndNode);
    EXPECT_DOUBLE_EQ(beam->StartNode->X, 40);
    EXPECT_DOUBLE_EQ(beam->EndNode->X, c.EndX);
    EXPECT_DOUBLE_EQ(beam->EndNode->Y, 50);
  }

  // The pointer never on a wall after the first click: no beam.
  Plan->Structs.clear();
  tool.Click(40, 0);
  // Y = 25 lies midway between the walls, so the tool never gets a second wall to end on.
  tool.MoveTo(45, 25);
  tool.Click(45, 25);
  EXPECT_TRUE(Plan->Structs.empty());
}

TEST_F(InsertToolsTest, TheBeamLineDrawnTwiceLeavesTheImage)
{
  QImage image(240, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage before = image.copy();
  TInsertRow row(&Drawing, Plan, 40, 0);
  row.SetPoint(2, DoublePoint(120, 50));
  auto drawOnce = [&] {
    // The canvas lives only inside the lambda, so painting has finished before the image is
    // compared.
    TPainterCanvas canvas(&image);
    TVRDrawEngine engine;
    engine.SetCanvas(&canvas);
    row.Draw(engine, false);
  };
  drawOnce();
  // Without this check, a line that drew nothing would also pass the comparison after the second
  // pass.
  EXPECT_NE(image, before);
  drawOnce();
  EXPECT_EQ(image, before);
}

} // namespace
