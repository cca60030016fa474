// The math-graph figure: defaults, record, zoom, origin, menu, prompt and drawing.
#include <gtest/gtest.h>

#include <QMenu>

#include "cad/figures/TMathGraph.h"
#include "cad/figures/TModPoint.h"
#include "platform/Ui.h"
#include "tests/cad/figures/EllipseTestSupport.h"
#include "tests/cad/figures/RecordBytes.h"
#include "tests/cad/figures/TestFigureClasses.h"

namespace {

// Builds the common fixture: a 100 by 100 box at the origin with a red pen, so the centre every
// test relies on is (50, 50).
std::unique_ptr<TMathGraph> Graph()
{
  return std::make_unique<TMathGraph>(1, 0, 0, 100, 100, psSolid, clRed, bsClear, clWhite, nullptr, 1, nullptr);
}

}  // namespace

TEST(TMathGraph, DefaultsAndTheOriginAtTheCentre)
{
  auto g = Graph();
  EXPECT_EQ(g->PointCount, 5);
  // Points count from 1: the box takes four, and the fifth is the graph's origin.
  ExpectPoint(g->GetPoint(5), 50, 50);
  ExpectPoint(g->GetBasePoint(5), 50, 50);
  EXPECT_EQ(g->Formula, QStringLiteral("Sin(x)"));
  EXPECT_EQ(g->GraphScale, 8.0);
  // The three colours start out as the pen colour passed to the constructor.
  EXPECT_EQ(g->BoxColor, clRed);
  EXPECT_EQ(g->AxisColor, clRed);
  EXPECT_EQ(g->LabelColor, clRed);
  EXPECT_EQ(g->AxisLabels, 3);
  EXPECT_EQ(g->TickStep, 1);
  EXPECT_TRUE(g->AutoCenter);
  QString type;
  g->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("MathGraph"));
}

TEST(TMathGraph, RecordByteForByteAndTheLegacyScale)
{
  RegisterTestFigureClasses();
  // Registered before ReadRecord, which has to create a TMathGraph from the bytes alone.
  RegisterFigureClass(TMathGraph::StaticClass());
  auto g = Graph();
  g->Formula = QStringLiteral("x^2");
  g->GraphScale = 12.5;
  // Neighbouring fields get different values, so a swap of axis and box settings would change the
  // bytes.
  g->AxisPenStyle = psDot;
  g->BoxPenStyle = psDash;
  g->AxisLabels = 2;
  g->AxisColor = 0x112233;
  g->BoxColor = 0x445566;
  g->AxisPenWidth = 2;
  g->BoxPenWidth = 3;
  g->LabelColor = 0x778899;
  g->TickStep = 4;
  const QByteArray saved = RecordOf(*g);
  const QByteArray tail = Bytes()
                              .U8(90, bsClear)
                              .U8(91, psDot)
                              .U8(92, psDash)
                              .U8(93, 2)
                              .I32(20, clWhite)
                              .I32(21, 0x112233)
                              .I32(22, 0x445566)
                              .I32(23, 2)
                              .I32(24, 3)
                              .D(220, 12.5)
                              .I32(26, 0x778899)
                              .I32(27, 4)
                              .S(180, "x^2")
                              .B;
  // Only the end of the record is spelled out here; the save after reading back, compared below,
  // covers the bytes before it too.
  EXPECT_TRUE(saved.endsWith(tail));
  auto back = ReadRecord(saved);
  ASSERT_TRUE(back);
  auto* graph = dynamic_cast<TMathGraph*>(back.get());
  ASSERT_TRUE(graph);
  EXPECT_EQ(RecordOf(*graph), saved);
  ExpectPoint(graph->GetPoint(5), 50, 50);
  // The legacy tag 25 holds ten times the scale.
  auto legacy = ReadRecord(saved + Bytes().I32(25, 75).B);
  EXPECT_EQ(dynamic_cast<TMathGraph&>(*legacy).GraphScale, 7.5);
}

TEST(TMathGraph, ZoomOriginMenuAndTransforms)
{
  auto g = Graph();
  struct Step {
    bool In;
    double Scale;
  };
  // A step is 30 and zooming out stops at 10: 8 + 30 = 38, 38 - 30 = 8 is raised to 10, 10 stays,
  // then 40 and 10 again.
  for (const Step& s : {Step{true, 38}, Step{false, 10}, Step{false, 10}, Step{true, 40}, Step{false, 10}}) {
    s.In ? g->ZoomIn() : g->ZoomOut();
    EXPECT_EQ(g->GraphScale, s.Scale);
  }
  QMenu menu;
  int32_t tag = 100;
  g->BuildContextMenu(&menu, tag);
  // Three items take tags 100 to 102, and the counter is left at the next free one.
  EXPECT_EQ(tag, 103);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Set Origin To Center"));
  EXPECT_EQ(menu.actions()[2]->data().toInt(), 102);
  // Tag 101 zooms in, from 10 to 40.
  g->RunContextMenuItem(101);
  EXPECT_EQ(g->GraphScale, 40);

  // The origin grip moves the origin and ends AutoCenter; the menu puts it back.
  auto trace = g->CreateEditTrace();
  TModPoint grip;
  // Grip 9 drives point 5; grip numbers and point numbers differ.
  grip.Index = 9;
  g->DragHandle(nullptr, &grip, TShiftState{}, 20, 30, trace.get());
  // The drag works on the trace, and the commit carries the result to the figure.
  g->CommitHandleDrag(nullptr, &grip, TShiftState{}, 20, 30, trace.get());
  ExpectPoint(g->GetPoint(5), 20, 30);
  EXPECT_FALSE(g->AutoCenter);
  // A box grip with AutoCenter off leaves the origin.
  TModPoint corner;
  corner.Index = 5;
  auto trace2 = g->CreateEditTrace();
  // This drag is never committed, so the figure's box stays 100 wide and its centre remains (50,
  // 50) for the menu check below.
  g->DragHandle(nullptr, &corner, TShiftState{}, 200, 200, trace2.get());
  ExpectPoint(trace2->GetPoint(5), 20, 30);
  g->RunContextMenuItem(100);
  ExpectPoint(g->GetPoint(5), 50, 50);
  EXPECT_TRUE(g->AutoCenter);
  // With AutoCenter on, the trace's origin follows its box.
  auto trace3 = g->CreateEditTrace();
  g->DragHandle(nullptr, &corner, TShiftState{}, 200, 200, trace3.get());
  // The trace's box now runs from (0, 0) to (200, 200), which puts its centre at (100, 100).
  ExpectPoint(trace3->GetPoint(5), 100, 100);

  // A graph stays upright.
  g->Rotate(DoublePoint(0, 0), 1.0);
  g->Mirror(DoublePoint(0, 0), DoublePoint(1, 1));
  // Mirroring on the diagonal would send this corner to (0, 100); the origin lies on that line and
  // could not show it.
  ExpectPoint(g->GetPoint(2), 100, 0);
  ExpectPoint(g->GetPoint(5), 50, 50);
}

TEST(TMathGraph, EditDialogAsksForTheFormula)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  auto g = Graph();
  // The queued false plays a cancelled prompt, which must leave the formula alone.
  ui.QueueInput(false);
  EXPECT_FALSE(g->EditDialog());
  EXPECT_EQ(g->Formula, QStringLiteral("Sin(x)"));
  ui.QueueInput(true, QStringLiteral("cos(x)"));
  EXPECT_TRUE(g->EditDialog());
  EXPECT_EQ(g->Formula, QStringLiteral("cos(x)"));
  // Call 0 is the cancelled prompt, so its initial value is still the default formula.
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Math Graph Source"));
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Enter the function to be drawn. Use x as variable"));
  EXPECT_EQ(ui.Calls()[0].InitialValue, QStringLiteral("Sin(x)"));
}

TEST(TMathGraph, DrawsBoxAxesAndCurve)
{
  auto g = Graph();
  g->Formula = QStringLiteral("x");
  // Ten pixels per unit: x = 1, y = 1 lands at (60, 40), since screen y grows downwards, and ticks
  // fall on multiples of ten.
  g->GraphScale = 10;
  g->AxisColor = clBlue;
  g->BoxColor = clBlack;
  g->LabelColor = clGreen;
  g->AxisLabels = 1;
  ellipse_test::ImageBench b;
  g->Draw(b.Engine, false);
  b.Flush();
  EXPECT_EQ(b.At(60, 40), qRgb(255, 0, 0));  // the curve in the pen colour
  EXPECT_EQ(b.At(25, 50), qRgb(0, 0, 255));  // the x axis, between ticks
  EXPECT_EQ(b.At(50, 85), qRgb(0, 0, 255));  // the y axis
  // The tick for x = 2 stands at column 70; row 48 is just above the axis, clear of the axis
  // colour.
  EXPECT_EQ(b.At(70, 48), qRgb(0, 128, 0));  // a tick in the label colour
  // Drawing also fills in the figure's region.
  EXPECT_TRUE(g->Region.has_value());
}
