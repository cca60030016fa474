#include <QApplication>

#include "app/TCheckReport.h"
#include "app/TfrmMain.h"
#include "model/plan/PlanUnit.h"

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brevanstoke"));
  QApplication::setApplicationName(QStringLiteral("OrnaVex"));
  // The floor-plan unit: room-kind lists and the plan's figure classes.
  InitPlanUnit();
  // The check report's catalogue exists before any check runs.
  TCheckReport checkReport;
  ICheckReport::Install(&checkReport);
  TfrmMain mainWindow;
  mainWindow.show();
  return QApplication::exec();
}
