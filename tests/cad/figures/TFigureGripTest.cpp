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

// Builds a line on layer 0 and gives the drawing ownership of it. The pointer that comes back is
// borrowed, and the downcast holds as long as AddFigure returns the figure it was handed.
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
  // Handles counts from 0, but Index and GetPoint count from 1: the grip at i = 0 has Index 1 and
  // sits on point 1 at (1, 2), the one at i = 1 has Index 2 and sits at (9, 6).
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
  // The copy holds addresses, so the comparison after the second Select fails if the grips were
  // rebuilt, even at the same places.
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
  // A centre far outside the line, so that (5, 2) can come only from EnterRotateMode: (0 + 10) / 2
  // and (0 + 4) / 2.
  line->SetRotationCenter(DoublePoint(-7, -7));
  line->EnterRotateMode();
  EXPECT_TRUE(line->Selected());
  EXPECT_EQ(line->RotationCenter().X, 5);
  EXPECT_EQ(line->RotationCenter().Y, 2);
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
  // Handles[1] has Index 2, so the drag takes point 2 from (10, 0) to (4, 7). Trace and figure are
  // checked separately, because a drag that moved just one of them would be wrong.
  tool.DragGrip(line->Handles[1], 4, 7);
  ASSERT_NE(tool.LastEditTrace, nullptr);
  EXPECT_EQ(tool.LastEditTrace->GetPoint(2).X, 4);
  EXPECT_EQ(tool.LastEditTrace->GetPoint(2).Y, 7);
  EXPECT_EQ(line->GetPoint(2).X, 4);
  EXPECT_EQ(line->GetPoint(2).Y, 7);
  // Point 1 stays where it was: the grip moves one end, not the whole line.
  EXPECT_EQ(line->GetPoint(1).X, 0);
}

TEST(FigureGrips, BaseRotateDragSnapsAndTheCentreGripMovesOnlyTheCentre)
{
  TVectrune drawing;
  TTestLine* line = AddTestLine(drawing, 0, 0, 10, 0);
  // There is no Select before this call, so EnterRotateMode has to build the five grips by itself.
  line->EnterRotateMode();
  ASSERT_EQ(line->Handles.size(), 5u);
  TToolDriver tool(drawing);
  // Corner (10, 0) seen from the centre (5, 0) at 0 degrees; the pointer at
  // 88 degrees turns the line by 90: its ends land on (5, -5) and (5, 5).
  const double a = 88 * std::numbers::pi / 180;
  tool.DragGrip(line->Handles[1], 5 + 5 * std::cos(a), 5 * std::sin(a));
  // The tolerance absorbs rounding in the sine and cosine but not a missed snap: at an unsnapped
  // 88 degrees point 2 would have x = 5 + 5 * 0.0349, about 5.17.
  EXPECT_NEAR(line->GetPoint(1).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(1).Y, -5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).Y, 5, 1e-9);

  // The line has turned since its grips were made, so they are rebuilt and the centre grip is
  // fetched from Handles again.
  line->RebuildHandles();
  // RotateCentreIndex counts from 1 like the other grip numbers, hence the minus 1.
  tool.DragGrip(line->Handles[RotateCentreIndex - 1], 20, 30);
  EXPECT_EQ(line->RotationCenter().X, 20);
  EXPECT_EQ(line->RotationCenter().Y, 30);
  EXPECT_NEAR(line->GetPoint(2).X, 5, 1e-9);
  EXPECT_NEAR(line->GetPoint(2).Y, 5, 1e-9);
}

TEST(FigureTools, BaseStartToolByShapeKind)
{
  // StartTool is called on the class object, without a figure. The null drawing passed here is why
  // the trace has neither Drawing nor Layer.
  auto trace = TTestLine::StaticClass().StartTool(nullptr, 3, 4);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenWidth, 1);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->BrushStyle, bsClear);
  EXPECT_EQ(trace->Drawing, nullptr);
  EXPECT_EQ(trace->Layer, nullptr);
  // Both ends start on the pressed point, so the trace has no length yet.
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(trace->GetPoint(i).X, 3);
    EXPECT_EQ(trace->GetPoint(i).Y, 4);
  }
  // Kind 0 has no trace.
  EXPECT_EQ(TFigure::StaticClass().StartTool(nullptr, 3, 4), nullptr);
}

} // namespace

namespace {

/// A figure of any shape kind with points of its own, for the base traces.
class TKindProbe : public TFigure {
public:
  // The shape kind is data of the class object here, so one probe class can stand for any kind
  // without a figure class for each.
  class TClass : public TFigureClassOf<TKindProbe, TFigureClass> {
  public:
    explicit TClass(uint8_t K) : TFigureClassOf(QStringLiteral("TKindProbe"), &TFigure::StaticClass()), Kind(K) {}
    uint8_t GetShapeKind() const override { return Kind; }
    uint8_t Kind;
  };
  TKindProbe(const TFigureClass& C, TLayer* L = nullptr, uint8_t M = 1, TVRDrawing* D = nullptr) : TFigure(C, L, M, D) {}
};

TEST(FigureTraces, EditTraceAndToolStartFollowTheShapeKind)
{
  // Declared ahead of the probes, which take their class object by reference, so the class objects
  // live longer than the figures built on them.
  const TKindProbe::TClass box(2), circle(3), outline(4), none(0);
  {
    TKindProbe f(box);
    // Each point gets its own coordinates, (1, 10), (2, 20) and so on. They form no real
    // rectangle, so the trace has to copy the points as they are rather than work out corners.
    for (int32_t i = 1; i <= 4; ++i)
      f.SetPoint(i, DoublePoint(i, 10 * i));
    f.PointCount = 4;
    f.KeepRatio = 1;
    f.SetRotationCenter(DoublePoint(5, 5));
    auto t = CreateShapeEditTrace(f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ClassName(), QStringLiteral("TRectangle"));
    for (int32_t i = 1; i <= 4; ++i)
      EXPECT_EQ(t->GetPoint(i), DoublePoint(i, 10 * i));
    EXPECT_EQ(t->KeepRatio, 1);
    EXPECT_EQ(t->RotationCenter(), DoublePoint(5, 5));
    EXPECT_EQ(t->Mode, 0);
    EXPECT_EQ(t->PenStyle, psDash);
  }
  {
    TKindProbe f(circle);
    // For a circle the shape is one point, the centre, plus the radius.
    f.SetPoint(1, DoublePoint(3, 4));
    f.PointCount = 1;
    f.Radius = 7.5;
    auto t = CreateShapeEditTrace(f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ClassName(), QStringLiteral("TCircle"));
    EXPECT_EQ(t->GetPoint(1), DoublePoint(3, 4));
    EXPECT_DOUBLE_EQ(t->Radius, 7.5);
  }
  {
    TKindProbe f(outline);
    for (int32_t i = 1; i <= 3; ++i)
      f.SetPoint(i, DoublePoint(i, -i));
    f.PointCount = 3;
    auto t = CreateShapeEditTrace(f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ClassName(), QStringLiteral("TPolyline"));
    // The trace is closed without repeating its first point: PointCount stays at 3.
    EXPECT_TRUE(t->IsClosed());
    EXPECT_EQ(t->PointCount, 3);
    EXPECT_EQ(t->GetPoint(3), DoublePoint(3, -3));
  }
  TKindProbe plain(none);
  EXPECT_FALSE(CreateShapeEditTrace(plain));

  // All four corners start on the pressed point, giving a rectangle of no size.
  auto b = StartShapeTool(box, 2, 3);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->ClassName(), QStringLiteral("TRectangle"));
  for (int32_t i = 1; i <= 4; ++i)
    EXPECT_EQ(b->GetPoint(i), DoublePoint(2, 3));
  auto c = StartShapeTool(circle, 2, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ClassName(), QStringLiteral("TCircle"));
  EXPECT_DOUBLE_EQ(c->Radius, 0);
  // Kind 4 gets an edit trace above but no trace from StartShapeTool.
  EXPECT_FALSE(StartShapeTool(outline, 2, 3));
}

}  // namespace
