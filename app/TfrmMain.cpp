#include "app/TfrmMain.h"

#include <QAction>
#include <QToolBar>

#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
  setWindowTitle(QStringLiteral("OrnaVex"));
  resize(1280, 800);
  fDrawing = new TVectrune(this);
  setCentralWidget(fDrawing);
  fToolBar = addToolBar(QStringLiteral("Çizim"));
  fToolBar->setObjectName(QStringLiteral("DrawingToolBar"));
  AddCommand(cmNew, QStringLiteral("Yeni"));
  AddCommand(cmOpen, QStringLiteral("Aç"));
  AddCommand(cmSave, QStringLiteral("Kaydet"));
  AddCommand(cmPrint, QStringLiteral("Yazdır"));
  AddCommand(cmPrintPreview, QStringLiteral("Önizleme"));
  fToolBar->addSeparator();
  AddCommand(cmUndo, QStringLiteral("Geri Al"));
  AddCommand(cmRedo, QStringLiteral("Yinele"));
  fToolBar->addSeparator();
  AddCommand(cmToolSelect, QStringLiteral("Seç"));
  AddCommand(cmToolLine, QStringLiteral("Çizgi"));
  AddCommand(cmToolPolyline, QStringLiteral("Çoklu Çizgi"));
  AddCommand(cmToolRectangle, QStringLiteral("Dikdörtgen"));
  AddCommand(cmToolCircle, QStringLiteral("Daire"));
  AddCommand(cmToolArc, QStringLiteral("Yay"));
  AddCommand(cmToolText, QStringLiteral("Yazı"));
  AddCommand(cmToolTextPanel, QStringLiteral("Not"));
  AddCommand(cmToolHDimLine, QStringLiteral("Yatay Ölçü"));
  AddCommand(cmToolADimLine, QStringLiteral("Ölçü"));
  fToolBar->addSeparator();
  AddCommand(cmToolMove, QStringLiteral("Taşı"));
  AddCommand(cmToolRotate, QStringLiteral("Döndür"));
  AddCommand(cmToolMirror, QStringLiteral("Aynala"));
  fToolBar->addSeparator();
  AddCommand(cmToolZoomRect, QStringLiteral("Yakınlaştır (Alan)"));
  AddCommand(cmZoomIn, QStringLiteral("Yakınlaştır"));
  AddCommand(cmZoomOut, QStringLiteral("Uzaklaştır"));
  AddCommand(cmFitToWindow, QStringLiteral("Sayfaya Sığdır"));
}

void TfrmMain::AddCommand(int32_t Id, const QString& Caption)
{
  QAction* action = fToolBar->addAction(Caption);
  action->setData(Id);
  connect(action, &QAction::triggered, this, [this, Id] {
    // A file or printer that fails is told; the command changed nothing.
    try {
      fDrawing->ExecuteCommand(Id);
    } catch (const EStreamError& e) {
      TUi::Current().MessageBox(e.Message(), QStringLiteral("Error"), ubOK, icError);
    }
  });
  fActions[Id] = action;
}

QAction* TfrmMain::CommandAction(int32_t Id) const
{
  const auto it = fActions.find(Id);
  return it != fActions.end() ? it->second : nullptr;
}
