// The main window's stand-in: one drawing component and a tool bar of GUI
// commands; a line drawn with real mouse events on the drawing surface.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "app/TfrmMain.h"
#include "cad/control/TSurfaceDragState.h"
#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TFigure.h"

TEST(TfrmMainTest, ALineDrawnWithTheMouseOnTheDrawingWindow)
{
  TSurfaceDragState::Reset();
  TfrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TVectrune* drawing = window.Drawing();
  ASSERT_NE(drawing, nullptr);
  for (int32_t id : {cmNew, cmOpen, cmSave, cmPrintPreview, cmUndo, cmRedo, cmToolSelect, cmToolLine,
                     cmToolPolyline, cmToolRectangle, cmToolCircle, cmToolArc, cmToolText, cmToolTextPanel,
                     cmToolHDimLine, cmToolMove, cmToolRotate, cmToolMirror, cmToolZoomRect})
    EXPECT_NE(window.CommandAction(id), nullptr) << id;

  window.CommandAction(cmToolLine)->trigger();
  EXPECT_EQ(drawing->ToolMode(), 4);
  EXPECT_EQ(drawing->ToolClassName(), QStringLiteral("TLine"));
  QWidget* surface = drawing->Surface();
  const QPoint a(surface->width() / 2 - 100, surface->height() / 2);
  const QPoint b(surface->width() / 2 + 100, surface->height() / 2 + 40);
  QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(surface, b);
  QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, b);
  QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, b);

  ASSERT_EQ(drawing->FigureCount(), 1);
  TFigure* line = drawing->GetFigure(0);
  EXPECT_EQ(line->ClassName(), QStringLiteral("TLine"));
  double x = a.x(), y = a.y();
  drawing->SurfaceToWorld(x, y);
  EXPECT_NEAR(line->GetPoint(1).X, x, 1e-9);
  EXPECT_NEAR(line->GetPoint(1).Y, y, 1e-9);
  EXPECT_NE(line->GetPoint(2).X, line->GetPoint(1).X);
  // The tool bar's undo takes it back.
  window.CommandAction(cmUndo)->trigger();
  EXPECT_EQ(drawing->FigureCount(), 0);
  TSurfaceDragState::Reset();
}
