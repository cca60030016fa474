// The grips, grip drags and tool start that every figure class gets from the
// figure base (a test class that overrides none of them).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestFigureClasses.h"
#include "ToolDriver.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"

namespace {

TTestLine* AddTestLine(TVectrune& Drawing, double X1, double Y1, double X2, double Y2)
{
  auto owned = std::make_unique<TTestLine>(&Drawing, Drawing.GetLayer(0), DoublePoint(X1, Y1), DoublePoint(X2, Y2));
  return static_cast<TTestLine*>(Drawing.AddFigure(std::move(owned)));
}

TEST(FigureGrips, BaseEditGripsStandAtTheEndsAndASecondSelectKeepsThem)
{
  TVectrune drawing;
  TTestLine* line = AddTestLine(drawing, 1, 2, 9, 6);
  line->Select();
  ASSERT_EQ(line->Handles.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TModPoint* g = line->Handles[static_cast<size_t>(i)];
    EXPECT_EQ(g->Kind, gkLineEnd);
    EXPECT_EQ(g->Index, i + 1);
    EXPECT_EQ(g->Color, clBlue);
    EXPECT_EQ(g->Shape, 0);
    EXPECT_EQ(g->X, line->GetPoint(i + 1).X);
    EXPECT_EQ(g->Y, line->GetPoint(i + 1).Y);
  }
  const std::vector<TModPoint*> grips = line->Handles;
  const int32_t order = line->SelectionOrder;
  line->Select();
  EXPECT_EQ(line->Handles, grips);
  EXPECT_EQ(line->SelectionOrder, order);
  line->Deselect();
  EXPECT_TRUE(line->Handles.empty());
}

TEST(FigureGrips, EnterRotateModeTurnsAboutTheCentreOfTheBounds)
{
  TVectrune drawing;
  TTestLine* line = AddTestLine(drawing, 0, 0, 10, 4);
  line->Select();
  line->RotationCenter = DoublePoint(-7, -7);
  line->EnterRotateMode();
  EXPECT_TRUE(line->Selected);
  EXPECT_EQ(line->RotationCenter.X, 5);
  EXPECT_EQ(line->RotationCenter.Y, 2);
  ASSERT_EQ(line->Handles.size(), 5u);
  // Corners min-min, max-min, max-max, min-max, then the centre.
  const double want[5][2] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {5, 2}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(line->Handles[i]->Kind, i < 4 ? gkRotateCorner : gkRotateCentre);
    EXPECT_EQ(line->Handles[i]->X, want[i][0]);
    EXPECT_EQ(line->Handles[i]->Y, want[i][1]);
  }
}

TEST(FigureGrips, BaseDragMovesTheTraceThenTheFigure)
{
  TVectrune drawing;
  TTestLine* line = AddTestLine(drawing, 0, 0, 10, 0);
  line->Select();
  ASSERT_EQ(line->Handles.size(), 2u);
  TToolDriver tool(drawing);
  tool.DragGrip(line->Handles[1], 4, 7);
  ASSERT_NE(tool.LastEditTrace, nullptr);
  EXPECT_EQ(tool.LastEditTrace->GetPoint(2).X, 4);
  EXPECT_EQ(tool.LastEditTrace->GetPoint(2).Y, 7);
  EXPECT_EQ(line->GetPoint(2).X, 4);
  EXPECT_EQ(line->GetPoint(2).Y, 7);
  EXPECT_EQ(line->GetPoint(1).X, 0);
}

TEST(FigureGrips, BaseRotateDragSnapsAndTheCentreGripMovesOnlyTheCentre)
{
  TVectrune drawing;
  TTestLine* line = AddTestLine(drawing, 0, 0, 10, 0);
  line->EnterRotateMode();
  ASSERT_EQ(line->Handles.size(), 5u);
  TToolDriver tool(drawing);
  // Corner (10, 0) seen from the centre (5, 0) at 0 degrees; the pointer at
  // 88 degrees turns the line by 90: its ends land on (5, -5) and (5, 5).
  const double a = 88 * std::numbers::pi / 180;
  tool.DragGrip(line->Handles[1], 5 + 5 * std::cos(a), 5 * std::sin(a));
  EXPECT_NEAR(line->GetPoint(1).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(1).Y, -5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).Y, 5, 1e-9);

  line->RebuildHandles();
  tool.DragGrip(line->Handles[RotateCentreIndex - 1], 20, 30);
  EXPECT_EQ(line->RotationCenter.X, 20);
  EXPECT_EQ(line->RotationCenter.Y, 30);
  EXPECT_NEAR(line->GetPoint(2).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).Y, 5, 1e-9);
}

TEST(FigureTools, BaseStartToolByShapeKind)
{
  auto trace = TTestLine::StaticClass().StartTool(nullptr, 3, 4);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenWidth, 1);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->BrushStyle, bsClear);
  EXPECT_EQ(trace->Drawing, nullptr);
  EXPECT_EQ(trace->Layer, nullptr);
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(trace->GetPoint(i).X, 3);
    EXPECT_EQ(trace->GetPoint(i).Y, 4);
  }
  // Kind 0 has no trace.
  EXPECT_EQ(TFigure::StaticClass().StartTool(nullptr, 3, 4), nullptr);
}

} // namespace
