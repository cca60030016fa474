// The main window's stand-in: one drawing component and a tool bar of GUI
// commands; a line drawn with real mouse events on the drawing surface, and
// a command that fails told in a message box.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "app/TfrmMain.h"
#include "cad/control/TSurfaceDragState.h"
#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TFigure.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

TEST(TfrmMainTest, ALineDrawnWithTheMouseOnTheDrawingWindow)
{
  TSurfaceDragState::Reset();
  TfrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TVectrune* drawing = window.Drawing();
  ASSERT_NE(drawing, nullptr);
  for (int32_t id : {cmNew, cmOpen, cmSave, cmPrint, cmPrintPreview, cmUndo, cmRedo, cmToolSelect, cmToolLine,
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

TEST(TfrmMainTest, ACommandThatFailsIsToldAndChangesNothing)
{
  // Paper of 1 mm cannot be printed on: the print raises, the window tells.
  TFakePrinter tiny(1, 1, 50);
  TScopedPrinter usePrinter(tiny);
  TScriptedUi ui;
  TScopedUi useUi(ui);
  TfrmMain window;
  ui.QueueAnswer(uaOK);  // the print dialog
  window.CommandAction(cmPrint)->trigger();
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckPrintDialog);
  EXPECT_EQ(ui.Calls()[1].Kind, TScriptedUi::ckMessageBox);
  EXPECT_EQ(ui.Calls()[1].Icon, icError);
  EXPECT_TRUE(tiny.Jobs().empty());
}
