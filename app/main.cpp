#include "app/AppGuard.h"

#include <QElapsedTimer>

#include "app/TCheckReport.h"
#include "app/StartupProbe.h"
#include "app/TfrmMain.h"
#include "app/TfrmOptSelect.h"
#include "platform/Ui.h"
#include "model/plan/PlanUnit.h"

int main(int argc, char** argv)
{
  QElapsedTimer startClock;
  startClock.start();
  TOrnavexApp app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brevanstoke"));
  QApplication::setApplicationName(QStringLiteral("OrnaVex"));
  // The floor-plan unit: room-kind lists and the plan's figure classes.
  InitPlanUnit();
  // The check report's catalogue exists before any check runs.
  TCheckReport checkReport;
  ICheckReport::Install(&checkReport);
  // The pick-one form, created once and asked through the Qt service.
  TfrmOptSelect optSelect;
  TQtUi::SetSelectOptionForm([&optSelect](const QString& Caption, const QString& Prompt,
                                          const QStringList& Items, int32_t& Index) {
    return optSelect.SelectOption(Caption, Prompt, Items, Index);
  });
  TfrmMain mainWindow;
  mainWindow.EnsureDocument();
  mainWindow.show();
  InstallStartupProbe(&mainWindow, startClock);
  const int result = QApplication::exec();
  TQtUi::SetSelectOptionForm(nullptr);
  return result;
}
