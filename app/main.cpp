#include <QElapsedTimer>
#include <QScreen>

#include "app/AppGuard.h"
#include "app/Startup.h"
#include "app/StartupProbe.h"
#include "app/TCheckReport.h"
#include "app/TfrmMain.h"
#include "app/TfrmOptSelect.h"
#include "model/plan/PlanUnit.h"
#include "platform/Ui.h"
#include "project/OxVersion.h"

// The program's start, in this order. Forms that do not exist yet while the
// main window starts (and opens the start-up project) are checked for nil
// wherever they are reached.
int main(int argc, char** argv)
{
  QElapsedTimer startClock;
  startClock.start();
  // 1-2. The application object, then the units that need it: the
  // floor-plan unit (room-kind lists, the plan's figure classes) and the
  // check report's catalogue, which exists before any check runs.
  TOrnavexApp app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brevanstoke"));
  QApplication::setApplicationName(QStringLiteral("OrnaVex"));
  QApplication::setApplicationVersion(QLatin1String(OrnavexFileVersion));
  InitPlanUnit();
  TCheckReport checkReport;
  ICheckReport::Install(&checkReport);
  // 3. The product's message dialog is made by the Qt dialog service when first asked.
  // 4. The firm name.
  ReadFirmName(StartupFirmName());
  // 5. The program version.
  ReadProgramVersion();
  // 6. The splash window, only without arguments (its form fills this step).
  // 7. The application's title.
  QApplication::setApplicationDisplayName(QStringLiteral("Ornavex Doğalgaz Tasarım Programı"));
  // 8. The main window and its start.
  TfrmMain mainWindow;
  mainWindow.InitMainWindow(QCoreApplication::arguments());
  // 9. The remaining application forms, created once for the whole run.
  TfrmOptSelect optSelect;
  TQtUi::SetSelectOptionForm([&optSelect](const QString& Caption, const QString& Prompt,
                                          const QStringList& Items, int32_t& Index) {
    return optSelect.SelectOption(Caption, Prompt, Items, Index);
  });
  // 10. The message loop, the window maximised (on the whole screen even
  // where no window manager maximises it).
  if (QScreen* screen = mainWindow.screen())
    mainWindow.setGeometry(screen->availableGeometry());
  mainWindow.showMaximized();
  InstallStartupProbe(&mainWindow, startClock);
  const int result = QApplication::exec();
  mainWindow.FormDestroy();
  TQtUi::SetSelectOptionForm(nullptr);
  return result;
}
