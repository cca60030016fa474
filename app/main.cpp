#include <QApplication>

#include "app/TfrmMain.h"

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brevanstoke"));
  QApplication::setApplicationName(QStringLiteral("OrnaVex"));
  TfrmMain mainWindow;
  mainWindow.show();
  return QApplication::exec();
}
