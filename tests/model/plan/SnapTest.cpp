// Snapping the cursor to the plan by the active tool, at two zooms.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

struct SnapTest : PlanFixture {
  /// One wall (0, 0) to (200, 0), thickness 4: outer lines at y = -3 and 3.
  void OneWall()
  {
    Plan->AddPath(Node(0, 0), Node(200, 0), 0);
    Plan->Refresh();
  }
  /// Snaps (X, Y) with the tool; answers the result and whether it snapped.
  bool Snap(const char* Tool, double& X, double& Y, double Zoom, const char* Second = "")
  {
    return Plan->SnapForTool(QString::fromLatin1(Tool), QString::fromLatin1(Second), QString(), X, Y, Zoom);
  }
};

TEST_F(SnapTest, PipeToolTakesASnapPointWithin24PixelsElseAnOuterLine)
{
  OneWall();
  Plan->SnapPoints = {DoublePoint(50, 20)};
  for (double z : {1.0, 2.0}) {
    SCOPED_TRACE(z);
    // 10 pixels from the snap point.
    double x = 50, y = 20 + 10 / z;
    EXPECT_TRUE(Snap("TPipe", x, y, z));
    ExpectPoint(DoublePoint(x, y), 50, 20);
    // Over 24 pixels from it, 5 pixels from the outer line y = 3: its foot.
    x = 50 + 30 / z;
    y = 3 + 5 / z;
    EXPECT_TRUE(Snap("TLine", x, y, z));
    ExpectPoint(DoublePoint(x, y), 50 + 30 / z, 3);
    // Over 24 pixels from the snap point and farther from the outer line: nothing.
    x = 50 + 30 / z;
    y = 3 + 40 / z;
    const double x0 = x;
    EXPECT_FALSE(Snap("TPipeLine", x, y, z));
    EXPECT_EQ(x, x0);
    // Already on the snap point: not reported as snapped.
    x = 50;
    y = 20;
    EXPECT_FALSE(Snap("TCanliHat", x, y, z));
  }
}

TEST_F(SnapTest, WithoutAnyCandidateThePointStays)
{
  double x = 0.5, y = 0.5;
  EXPECT_FALSE(Snap("TPipe", x, y, 1));
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 0.5);
  x = y = 0;
  EXPECT_FALSE(Plan->NearestSnapPoint(x, y, 1));
}

TEST_F(SnapTest, WallToolsSnapToEndsMidpointAndAxis)
{
  OneWall();
  for (double z : {1.0, 2.0}) {
    SCOPED_TRACE(z);
    double x = 100, y = 10 / z;
    EXPECT_TRUE(Snap("TWallPath", x, y, z));
    ExpectPoint(DoublePoint(x, y), 100, 0);
    // 40 pixels from ends and midpoint, 5 from the axis: the foot, for the
    // wall path only.
    x = 100 + 40 / z;
    y = 5 / z;
    EXPECT_TRUE(Snap("TWallPath", x, y, z));
    ExpectPoint(DoublePoint(x, y), 100 + 40 / z, 0);
    for (const char* tool : {"TInsertCol", "TInsertRow", "TWallRect"}) {
      SCOPED_TRACE(tool);
      x = 100 + 40 / z;
      y = 5 / z;
      EXPECT_FALSE(Snap(tool, x, y, z));
      x = 200 - 10 / z;
      y = 0;
      EXPECT_TRUE(Snap(tool, x, y, z));
      ExpectPoint(DoublePoint(x, y), 200, 0);
    }
    // The mirror as the control's second tool name acts as a wall rectangle.
    x = 200 - 10 / z;
    y = 0;
    EXPECT_TRUE(Snap("TSelect", x, y, z, "TMirror"));
    x = 200 - 10 / z;
    EXPECT_FALSE(Snap("TSelect", x, y, z));
    EXPECT_FALSE(Snap("TText", x, y, z));
  }
}

TEST_F(SnapTest, StairsToolTakesTheFirstWallOfferingAFace)
{
  Plan->AddPath(Node(0, 0), Node(100, 0), 0);   // faces y = -2 and 2
  Plan->AddPath(Node(0, 10), Node(100, 10), 0); // faces y = 8 and 12
  Plan->Refresh();
  for (double z : {1.0, 2.0}) {
    SCOPED_TRACE(z);
    // 4 from the first wall's face, 2 from the second's: the first wall wins.
    double x = 50, y = 6;
    EXPECT_TRUE(Snap("TSimpleStairs", x, y, z));
    ExpectPoint(DoublePoint(x, y), 50, 2);
  }
  double x = 50, y = 50;
  EXPECT_FALSE(Snap("TFloor", x, y, 1)); // 38 pixels from every face
}

} // namespace
