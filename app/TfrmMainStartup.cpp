// The main window's start: the steps that follow its construction in a
// fixed order, the start-up project, and what the window does when it is
// shown, receives dropped files, sees the system colours change, is resized
// and ends. Every step runs guarded: a failing step is told once the window
// is up and the next step runs.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QPalette>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "app/AppGuard.h"
#include "app/Startup.h"
#include "app/TCoolTabSet.h"
#include "app/TfrmDocument.h"
#include "app/TfrmMain.h"
#include "cad/control/TVectrune.h"
#include "project/OxRecentList.h"
#include "project/OxUtils.h"
#include "project/TOxProjeView.h"

/// What the start keeps until the window is up, and the application-wide
/// filter of hints and file drops.
class TStartupState : public QObject {
public:
  explicit TStartupState(TfrmMain* Window) : QObject(Window), fWindow(Window)
  {
    qApp->installEventFilter(this);
  }
  ~TStartupState() override { qApp->removeEventFilter(this); }

  std::unique_ptr<TDeferredMessagesUi> Deferred;
  TStartupSteps Steps;
  QStringList Refused;
  QString StartupFile;
  bool Shown = false;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    switch (Event->type()) {
    case QEvent::ToolTip:
      return HintCheck(Watched, static_cast<QHelpEvent*>(Event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return FileDrop(Watched, static_cast<QDropEvent*>(Event));
    case QEvent::ApplicationPaletteChange:
      // The system's colours changed: told to the application once.
      if (Watched == qApp)
        Guarded([this] { fWindow->ApplySystemColours(); });
      return false;
    case QEvent::Show:
      if (Watched == fWindow)
        Guarded([this] { fWindow->FormShow(); });
      return false;
    case QEvent::Resize:
      if (Watched == fWindow)
        Guarded([this] { fWindow->PlaceApprovalStrip(); });
      return false;
    default:
      return false;
    }
  }

private:
  /// The hint of the fax check box (in the project dialog, a window of its
  /// own) stays longer; others keep Qt's time.
  bool HintCheck(QObject* Watched, QHelpEvent* Event)
  {
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->toolTip().isEmpty())
      return false;
    const int32_t time = HintHideTime(widget, -1);
    if (time < 0)
      return false;
    QToolTip::showText(Event->globalPos(), widget->toolTip(), widget, QRect(), time);
    return true;
  }

  /// Files dragged over the window or its drawing: the window takes them.
  bool FileDrop(QObject* Watched, QDropEvent* Event)
  {
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != fWindow)
      return false;
    const QStringList files = TVectrune::LocalFilesOf(Event->mimeData());
    if (files.isEmpty())
      return false;
    Event->acceptProposedAction();
    if (Event->type() == QEvent::Drop)
      Guarded([&] { fWindow->DropFiles(files); });
    return true;
  }

  TfrmMain* fWindow;
};

namespace {
/// Files dropped on the document's drawing go the window's way.
void BindDrawingDrops(TfrmMain* Window, TfrmDocument* Doc)
{
  TVectrune* drawing = Doc ? Doc->Drawing() : nullptr;
  if (!drawing)
    return;
  drawing->AcceptFiles = dfsManual;
  drawing->OnDropFiles = [Window](TObject*, const QString& FileList, double, double) {
    Guarded([&] { Window->DropFiles(FileList.split(QLatin1Char('\n'), Qt::SkipEmptyParts)); });
  };
}
}  // namespace

void TfrmMain::InitMainWindow(const QStringList& Arguments)
{
  fStartup = new TStartupState(this);
  TStartupState& s = *fStartup;
  // Messages of the start (a refused start-up file) wait until the window is up.
  s.Deferred = std::make_unique<TDeferredMessagesUi>();
  TStartupSteps& steps = s.Steps;
  QString lastSaved;

  steps.Run("length scale", [] { FillProgramSettings(); });
  steps.Run("property editor and firm data", [] { /* their forms fill this step */ });
  steps.Run("last autosave", [&] { lastSaved = ReadLastSavedDoc(); });
  steps.Run("property editor lists", [] { /* the property editor's brand and type lists */ });
  steps.Run("about box and system colours", [this] { ApplySystemColours(); });
  steps.Run("certificate dialog", [this] {
    if (QAction* item = Action(QStringLiteral("tadilat1")))
      item->setVisible(false);
  });
  steps.Run("nominal sizes", [] { /* the calculation's size table is constant */ });
  steps.Run("project, site-plan and isometric forms", [] {});
  steps.Run("before-modify hook", [] { /* set when the window was made */ });
  steps.Run("property panels", [] { /* the property editor docks its panels here */ });
  steps.Run("side panel", [this] { SetSidePanelExpanded(false); });
  steps.Run("recent projects", [this] {
    LoadRecentProjects();
    RebuildRecentMenu();
    bool show = ShowProOnNew();
    ReadShowProOnNew(show);
    SetShowProOnNew(show);
  });
  steps.Run("product lists and caption", [this] { setWindowTitle(QStringLiteral("OrnaVex Free")); });
  TStartupPlan plan;
  steps.Run("command line and document", [&] {
    SetActiveDocument(nullptr, nullptr, nullptr);
    plan = MakeStartupPlan(Arguments, lastSaved, [](const QString& Path) { return QFileInfo(Path).isFile(); });
    s.Refused = plan.Refused;
    BindDrawingDrops(this, EnsureDocument());
  });
  steps.Run("start-up project", [&] {
    TOxProjeView* view = Document() ? Document()->View() : nullptr;
    if (view && !plan.FileToOpen.isEmpty() && view->LoadFile(plan.FileToOpen))
      s.StartupFile = plan.FileToOpen;
  });
  steps.Run("status text", [this] {
    if (QAction* item = Action(QStringLiteral("OrnaVexWebSitesi1")))
      item->setText(QStringLiteral("OrnaVex Web Sitesi"));
    if (TOxProjeView* view = Document() ? Document()->View() : nullptr)
      view->ShowStatusText(QString());
  });
  steps.Run("update components", [] { /* the update commands set their versions here */ });
  steps.Run("required files", [] { MoveRequiredFiles(); });
  steps.Run("drops, hints and tool bars", [this] {
    setAcceptDrops(true);
    UpdateToolbarState();
  });
  s.Deferred->Uninstall();
}

QString TfrmMain::StartupFile() const { return fStartup ? fStartup->StartupFile : QString(); }

bool TfrmMain::DropFiles(const QStringList& Files)
{
  // A document window is made only when none exists: its view's open asks
  // about unsaved changes, once.
  return OpenDroppedProject(Files, [this]() -> TOxProjeView* {
    TfrmDocument* doc = Document();
    if (!doc) {
      doc = EnsureDocument();
      BindDrawingDrops(this, doc);
    }
    return doc ? doc->View() : nullptr;
  });
}

void TfrmMain::ApplySystemColours()
{
  const TFrameColours colours = FrameColours(QApplication::palette().color(QPalette::Button));
  if (QWidget* caption = findChild<QWidget*>(QStringLiteral("pnPropsCaption"))) {
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, colours.Caption);
    caption->setPalette(palette);
    caption->setAutoFillBackground(true);
  }
  if (QTabBar* tabs = ViewTabs())
    tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab:selected { background: %1; }").arg(colours.SelectedTab.name()));
  if (TfrmDocument* doc = Document(); doc && doc->KatTab())
    doc->KatTab()->SetSelColor(colours.SelectedTab);
}

void TfrmMain::FormShow()
{
  // The drawing is fitted to the window and focused by the document window,
  // which is shown with this one: a second fit would repaint it again.
  PlaceApprovalStrip();
  if (!fStartup || fStartup->Shown)
    return;
  fStartup->Shown = true;
  // Once the window is up: the start's messages, then the refused values
  // and the steps that failed.
  QTimer::singleShot(0, this, [this] {
    Guarded([this] {
      TStartupState& s = *fStartup;
      if (s.Deferred) {
        s.Deferred->Replay();
        s.Deferred.reset();
      }
      QStringList texts = s.Refused;
      texts << s.Steps.Failures();
      if (!texts.isEmpty())
        TUi::Current().ShowMessageDialog(texts.join(QLatin1Char('\n')), QStringLiteral("Hata Mesajı"));
    });
  });
}

void TfrmMain::PlaceApprovalStrip()
{
  // The approval-status strip of the status bar is placed by the approval
  // commands once they exist.
}

void TfrmMain::FormDestroy()
{
  WriteShowProOnNew(ShowProOnNew());
}
