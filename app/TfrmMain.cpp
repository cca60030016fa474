#include "app/TfrmMain.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
  setWindowTitle(QStringLiteral("OrnaVex"));
  resize(1280, 800);
}
