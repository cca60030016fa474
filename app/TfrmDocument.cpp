// The document window: construction in a fixed order (drawing and engine,
// settings, view, binding), the forwarded drawing events, the view's events
// as document events, the storey tabs, the caption, autosave and closing.

#include "app/TfrmDocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AppGuard.h"
#include "app/TCoolTabSet.h"
#include "cad/control/TVectrune.h"
#include "model/devices/TOXDrawEngine.h"
#include "platform/Colors.h"
#include "platform/Settings.h"
#include "project/BeforeChangeHook.h"
#include "project/ProgramSettings.h"
#include "project/TKatInfo.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {
const QString AutoSaveKey = QStringLiteral("\\SOFTWARE\\Brevanstoke\\Ornavex");
constexpr int DefaultInterval = 30000;
constexpr int MinInterval = 10 * 1000;
constexpr int MaxInterval = 24 * 60 * 60 * 1000;

/// "SaveInterval" seconds as the timer's interval: 30 s when missing,
/// otherwise kept between 10 s and 24 h.
int IntervalFromSettings()
{
  const std::optional<int32_t> seconds = Settings::ReadInteger(AutoSaveKey, QStringLiteral("SaveInterval"));
  if (!seconds)
    return DefaultInterval;
  // Widened before the multiplication: 3,000,000 s is 3,000,000,000 ms, more than an int32_t
  // holds, and is then cut to 86,400,000. A stored 5, 0 or negative value gives 10,000.
  const int64_t ms = static_cast<int64_t>(*seconds) * 1000;
  return static_cast<int>(std::clamp<int64_t>(ms, MinInterval, MaxInterval));
}

/// "AutoSave": missing counts as on.
bool AutoSaveOn()
{
  const std::optional<QString> value = Settings::ReadString(AutoSaveKey, QStringLiteral("AutoSave"));
  if (!value)
    return true;
  const QString v = value->trimmed().toLower();
  // Just these two words switch autosave off; an empty or unknown text leaves it on.
  return !(v == QLatin1String("0") || v == QLatin1String("false"));
}

/// Runs an entry from Qt into the window's code; a failure is shown.
template <class F>
void Entry(F&& Fn)
{
  Guarded(std::forward<F>(Fn));
}

/// An entry during a paint: a failure is shown once the paint is over.
template <class F>
void PaintEntry(F&& Fn)
{
  GuardedPosted(std::forward<F>(Fn));
}

/// A command runs, or a modal dialog (an error dialog too) is open.
bool Busy()
{
  return TCommandScope::Depth() > 0 || AppExceptionShowing() || QApplication::activeModalWidget() != nullptr;
}

/// The first two words of a text, trimmed.
QString FirstTwoWords(const QString& Text)
{
  const QStringList words = Text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return words.mid(0, 2).join(QLatin1Char(' '));
}
}  // namespace

/// The drawing of a document window: its paint is an entry of its own.
class TfrmDocument::TDocDrawing : public TVectrune {
public:
  explicit TDocDrawing(QWidget* Owner) : TVectrune(Owner) {}

protected:
  void PaintSurface(TObject* Sender) override
  {
    PaintEntry([&] { TVectrune::PaintSurface(Sender); });
  }
};

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

TfrmDocument::TfrmDocument(IDocumentHost* Owner, TDocEventHandler DocEvent, QWidget* Parent)
    : QWidget(Parent), fOwner(Owner), fDocEvent(std::move(DocEvent))
{
  setWindowTitle(QStringLiteral("Yeni Proje"));
  fAutoSave = new QTimer(this);
  fAutoSave->setInterval(DefaultInterval);
  connect(fAutoSave, &QTimer::timeout, this, [this] { AutoSaveTick(); });
  fAutoSave->start();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  fKatTab = new TCoolTabSet(this);
  fKatTab->SetMinWidth(100);
  fKatTab->AddTab(QStringLiteral("Zemin Kat"));
  layout->addWidget(fKatTab);

  // The drawing with the product's engine; every engine the drawing makes
  // later is the product's too.
  auto* drawing = new TDocDrawing(this);
  fDrawing = drawing;
  layout->addWidget(fDrawing, 1);
  // Stays off until the end of Bind, so that the settings and the attaching of the project do not
  // each cause a repaint.
  fDrawing->SetAutoRepaint(false);
  fDrawing->OnDrawEngineCreated = [](TObject*, std::unique_ptr<TVRDrawEngine>& Engine) {
    Engine = std::make_unique<TOXDrawEngine>();
  };
  fDrawing->CreateEngine();
  fDrawing->NativeFill = true;
  fKatTab->SetSelColor(ToQColor(DarkerColor(clBtnFace, 20)));

  // The drawing's settings.
  fDrawing->SetPageLayout(plA3);
  fDrawing->SetPageOrient(poLandscape);
  fDrawing->SetGridStep(20);
  fDrawing->SetGuidesVisible(true);
  fDrawing->SetSnapToGuides(true);
  fDrawing->SetSnapToNearPoint(true);
  fDrawing->SetSnapToGrids(false);
  fDrawing->SetScrollBars(true);
  fDrawing->SetRulerVisible(false);
  fDrawing->SetBackGround(clWhite);
  fDrawing->SetRecordUndo(false);
  fDrawing->RescaleToMap = rsAlways;
  fDrawing->DefaultTextHeight = 8;
  fDrawing->AcceptFiles = dfsNone;
  fDrawing->IsoAngle = std::numbers::pi / 4;
  fDrawing->SetDetailWidth(300);
  fDrawing->SetDetailHeight(300);
  fDrawing->SetDetailWindow(false);
  fDrawing->SetDetailScale(120);
  fDrawing->SetDetailStyle(dsZoom);
  fDrawing->SetGuideTrace(gtNone);
  fDrawing->MirrorStraight = true;
  fDrawing->DrawingPop = false;
  fDrawing->SelectTool(0);
  fDrawing->KeyCommands = true;
  fDrawing->AutoSelect = true;
  fDrawing->FigureGuides = true;
  fDrawing->ShiftSelect = true;
  fDrawing->SetMapScale(ProgramSettings::Global().LengthScale);

  ApplyAutoSaveInterval();

  fView = std::make_unique<TOxProjeView>(fDrawing, fOwner ? fOwner->ViewShell() : nullptr);
  // A constructor that throws gets no destructor call, so the handlers and the view must be undone
  // here. The QWidget base then deletes the drawing with the other children.
  try {
    Bind();
  } catch (...) {
    // The view goes before the drawing and hears nothing more from it.
    DetachEvents();
    fView.reset();
    throw;
  }
}

// Connects the handlers before the project is attached, so that what the view reports while
// attaching already reaches the tabs, the caption and the receiver of the document events. The
// tabs are rebuilt before SyncKatTab because an index beyond the last tab would become -1.
void TfrmDocument::Bind()
{
  fDrawing->SetIsometric(false);
  WireView();
  WireDrawing();

  fKatTab->OnBeforeChange = [this](TCoolTabSet*, int32_t NewTab, bool& CanChange) {
    if (fSyncingTabs)
      return;
    // The strip's own switch is refused even when the click succeeds. KatTabClicked asks the view
    // first and then moves the strip by a nested SetTabIndex, which passes because fSyncingTabs is
    // set. When the view accepts tab 2, the inner call stores 2 and the outer one returns without
    // a change.
    CanChange = false;
    Entry([&] { KatTabClicked(NewTab); });
  };

  fView->AttachProject();
  fView->Proje->StoreSavedState();
  RebuildKatTabs();
  SyncKatTab();
  RenewCaption();
  fDrawing->SetAutoRepaint(true);
}

// The order matters: the timer and the handlers are silenced first, the owner is told while the
// view and the drawing still exist, and the view goes before the drawing it was built on. The
// drawing is deleted here because QWidget would delete its children after the members are gone.
TfrmDocument::~TfrmDocument()
{
  fAutoSave->stop();
  DetachEvents();
  if (fOwner)
    fOwner->DocumentGone(this);
  fView.reset();
  delete fDrawing;
  fDrawing = nullptr;
}

// Clears the handlers bound to this window. It also runs when the constructor fails, and copes
// without a view. A handler added in Bind, WireDrawing or WireView needs its line here, or it
// could be called on a half-destroyed window.
void TfrmDocument::DetachEvents()
{
  fKatTab->OnBeforeChange = nullptr;
  fKatTab->OnChange = nullptr;
  TVectrune& d = *fDrawing;
  d.OnSurfaceMouseDown = nullptr;
  d.OnCustomGuideTrace = nullptr;
  d.OnSelectionChange = nullptr;
  d.OnBeforeFigureInsert = nullptr;
  d.OnBeforeDelete = nullptr;
  d.OnSurfacePaint = nullptr;
  d.OnCollectFaces = nullptr;
  d.OnCustomUndo = nullptr;
  d.OnBeforeModify = nullptr;
  d.OnBeforeMoveAll = nullptr;
  d.OnStatusMessages = nullptr;
  d.OnToolChanged = nullptr;
  d.OnMoveByArrows = nullptr;
  d.OnKeyStroke = nullptr;
  d.OnDropFiles = nullptr;
  if (fView) {
    TOxProjeView& v = *fView;
    v.OnProjectLoaded = nullptr;
    v.OnFileChanged = nullptr;
    v.OnSaved = nullptr;
    v.OnOpenRequest = nullptr;
    v.OnNewRequest = nullptr;
    v.OnTabQuery = nullptr;
    v.OnKatListChanged = nullptr;
    v.OnKatChanged = nullptr;
    v.OnModeChanged = nullptr;
    v.OnStatusText = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void TfrmDocument::WireDrawing()
{
  // The handlers test fView because the drawing outlives it, both in the destructor and when the
  // constructor fails. The lambdas run at once inside Entry, so the view can answer through State,
  // CanDelete, Faces and the other references; after a failure these hold what was written up to
  // then.
  TVectrune& d = *fDrawing;
  d.OnSurfaceMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, double X, double Y) {
    Entry([&] {
      if (fView)
        fView->SurfaceMouseDown(Button, Shift, X, Y);
    });
  };
  d.OnCustomGuideTrace = [this](TObject*, int32_t, int32_t, double DX, double DY, TCanvas* Canvas) {
    Entry([&] {
      if (fView && Canvas)
        fView->CustomGuideTrace(*Canvas, DX, DY);
    });
  };
  d.OnSelectionChange = [this](TObject*) {
    Entry([&] {
      if (fView && isVisible())
        fView->SelectionChange();
    });
  };
  d.OnBeforeFigureInsert = [this](TObject*, TFigure* Figure, TInsertState& State) {
    Entry([&] {
      if (fView)
        fView->BeforeFigureInsert(Figure, State);
    });
  };
  d.OnBeforeDelete = [this](TObject*, TFigure* Figure, bool& CanDelete) {
    Entry([&] {
      if (fView)
        fView->BeforeDelete(Figure, CanDelete);
    });
  };
  d.OnSurfacePaint = [this](TObject*) {
    PaintEntry([&] {
      if (fView)
        fView->SurfacePaint();
    });
  };
  d.OnCollectFaces = [this](TObject*, TFaceList& Faces) {
    Entry([&] {
      if (fView)
        fView->CollectFaces(Faces);
    });
  };
  d.OnCustomUndo = [this](TObject*, bool Redo) {
    Entry([&] {
      if (fView)
        fView->CustomUndo(Redo);
    });
  };
  d.OnBeforeModify = [](TObject*, TFigure*) { Entry([] { BeforeChangeHook::Call(); }); };
  d.OnBeforeMoveAll = [this](TObject*, double& DX, double& DY) {
    Entry([&] {
      if (fView)
        fView->MoveAll(DX, DY);
    });
  };
  d.OnStatusMessages = [this](TObject*, const QString& S1, const QString& S2, const QString& S3,
                              const QString& S4) {
    Entry([&] {
      if (fView)
        fView->StatusMessages(S1, S2, S3, S4);
    });
  };
  d.OnToolChanged = [this](TObject*) { Entry([&] { RaiseDocEvent(deToolChanged); }); };
  d.OnMoveByArrows = [this](TObject*, double DX, double DY, bool& CanMove) {
    // The component does not move the selection; the arrows pan the detail view.
    CanMove = false;
    Entry([&] { fDrawing->PanDetailView(DX, DY); });
  };
  d.OnKeyStroke = [this](TObject*, uint16_t Key, TShiftState Shift, bool& CanHandle) {
    Entry([&] {
      if (fView)
        fView->KeyStroke(Key, Shift, CanHandle);
    });
  };
}

// These handlers run inside calls of the view and have no Entry of their own, so a failure passes
// back to the view code that raised the event.
void TfrmDocument::WireView()
{
  TOxProjeView& v = *fView;
  v.OnProjectLoaded = [this] {
    RaiseDocEvent(deProjectChanged);
    RenewCaption();
  };
  v.OnFileChanged = [this] { RenewCaption(); };
  v.OnSaved = [this] {
    // A save is announced once the file is found on disk; a project without a file name raises
    // nothing.
    if (fView && !fView->Proje->FileName.isEmpty() && QFileInfo::exists(fView->Proje->FileName))
      RaiseDocEvent(deSaved);
  };
  v.OnOpenRequest = [this] { RaiseDocEvent(deOpenRequest); };
  v.OnNewRequest = [this] { NewRequest(); };
  v.OnTabQuery = [] { return false; };
  v.OnKatListChanged = [this] { RebuildKatTabs(); };
  v.OnKatChanged = [this] { SyncKatTab(); };
  v.OnModeChanged = [this] { RaiseDocEvent(deViewModeChanged); };
  // The pointer refers to the view's text and is meant for the duration of the call; a receiver
  // that keeps the text must copy it.
  v.OnStatusText = [this](const QString& Text) { RaiseDocEvent(deStatusText, &Text); };
}

void TfrmDocument::RaiseDocEvent(uint32_t Event, const QString* Text)
{
  if (fDocEvent)
    fDocEvent(this, Event, Text);
}

void TfrmDocument::Activate()
{
  if (!fOwner || fOwner->ActiveDoc() == this)
    return;
  // The owner switches first, so that receivers of deActivated find this document active already.
  // The shell is bound before its panel and the tool bar are refreshed, and deActivatedAfter marks
  // the end of that.
  fOwner->SetActiveDocument(this, fView.get(), fDrawing);
  RaiseDocEvent(deActivated);
  fDrawing->setFocus();
  if (IViewShell* shell = fOwner->ViewShell()) {
    shell->BindProje(fView->Proje.get(), fDrawing, fView.get());
    if (shell->HasPropertyEditor())
      shell->UpdatePanel(1);
  }
  fOwner->UpdateToolbarState();
  RaiseDocEvent(deActivatedAfter);
  // No text goes with it, so a receiver of deStatusText must expect a null Text.
  RaiseDocEvent(deStatusText);
}

void TfrmDocument::NewRequest()
{
  if (!fView->NewProject())
    return;
  if (fOwner) {
    fOwner->HideInfoCentre();
    if (fOwner->ShowProOnNew())
      RunProjectDialog();
  }
}

void TfrmDocument::RunProjectDialog()
{
  TOxProje& p = *fView->Proje;
  p.UpdateSummaryTexts(true);
  // RememberSettings comes before the dialog and ApplySettingsChanges after it, so the pair
  // brackets the user's edits. Without an owner no dialog appears, yet the other steps still run.
  p.RememberSettings();
  if (fOwner)
    fOwner->ProjectDialog(&p);
  p.UpdateConsumptionType();
  p.ApplySettingsChanges();
  RaiseDocEvent(deActivatedAfter);
  fView->RebuildPlanRegions();
  fView->ShowStatusText(QString());
}

// ---------------------------------------------------------------------------
// Caption and storey tabs
// ---------------------------------------------------------------------------

void TfrmDocument::RenewCaption()
{
  if (!fView)
    return;
  const TOxProje& p = *fView->Proje;
  QString caption = p.FileName.isEmpty() ? QStringLiteral("Yeni Proje") : QFileInfo(p.FileName).fileName();
  // For the file ev.x, Unvan "Bir Iki Uc", ProjeAdi "Konut" and the region "Kuzey" the caption
  // becomes "ev.x [Bir Iki/Konut]  [Kuzey] ".
  caption += QStringLiteral(" [") + FirstTwoWords(p.Unvan);
  if (!p.ProjeAdi.trimmed().isEmpty())
    caption += QStringLiteral("/") + p.ProjeAdi;
  caption += QStringLiteral("]  [") + p.RegionName() + QStringLiteral("] ");
  setWindowTitle(caption);
}

void TfrmDocument::RebuildKatTabs()
{
  if (!fView)
    return;
  // Read before ClearTabs, which resets it to -1. With 3 remembered and two tabs left, the clamp
  // selects 1; with -1 it selects 0.
  const int32_t remembered = fKatTab->TabIndex();
  fSyncingTabs = true;
  fKatTab->ClearTabs();
  for (TKatInfo* kat : fView->ShownKats)
    if (kat->ShownInProject)
      fKatTab->AddTab(kat->KatName().trimmed(), kat);
  // Without tabs the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (fKatTab->TabCount() > 0)
    fKatTab->SetTabIndex(std::clamp(remembered, 0, fKatTab->TabCount() - 1));
  fSyncingTabs = false;
}

void TfrmDocument::SyncKatTab()
{
  if (!fView)
    return;
  fSyncingTabs = true;
  fKatTab->SetTabIndex(fView->ActiveKatTab);
  fSyncingTabs = false;
  if (fOwner)
    if (IViewShell* shell = fOwner->ViewShell(); shell && shell->HasPropertyEditor())
      shell->UpdatePanel(1);
}

void TfrmDocument::KatTabClicked(int32_t Index)
{
  if (!fView)
    return;
  fSyncingTabs = true;
  try {
    fView->SetActiveKat(Index);
  } catch (...) {
    // The flag must come back to false on this path too: left set, the strip would accept clicks
    // without telling the view. The rethrown failure reaches the Entry in OnBeforeChange.
    fKatTab->SetTabIndex(fView->ActiveKatTab);
    fSyncingTabs = false;
    throw;
  }
  // Taken from the view, not from Index, so that a switch the view did not make leaves the strip
  // on the storey still active.
  fKatTab->SetTabIndex(fView->ActiveKatTab);
  fSyncingTabs = false;
  if (fOwner)
    if (IViewShell* shell = fOwner->ViewShell(); shell && shell->HasPropertyEditor())
      shell->UpdatePanel(1);
}

// ---------------------------------------------------------------------------
// Autosave
// ---------------------------------------------------------------------------

void TfrmDocument::ApplyAutoSaveInterval() { fAutoSave->setInterval(IntervalFromSettings()); }

int TfrmDocument::AutoSaveInterval() const { return fAutoSave->interval(); }

bool TfrmDocument::AutoSaveActive() const { return fAutoSave->isActive(); }

void TfrmDocument::RestartAutoSave() { fAutoSave->start(); }

void TfrmDocument::AutoSaveTick()
{
  // Stopped so that a save running an event loop of its own cannot get a second tick.
  fAutoSave->stop();
  // Every way out starts the timer again.
  struct TRestart {
    TfrmDocument* Doc;
    ~TRestart() { Doc->RestartAutoSave(); }
  } restart{this};
  // A tick that finds a command or a dialog under way is dropped, and the next attempt waits a
  // full interval.
  if (Busy() || !fView)
    return;
  Entry([&] {
    // The timer keeps running with autosave off, so switching it on takes effect at the next tick.
    if (!AutoSaveOn())
      return;
    fView->AutoSave();
    // Read again after a save, so that a changed interval applies to the restart.
    ApplyAutoSaveInterval();
  });
}

// ---------------------------------------------------------------------------
// Showing and closing
// ---------------------------------------------------------------------------

void TfrmDocument::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  Entry([&] {
    fDrawing->FitToWindow();
    fDrawing->setFocus();
  });
}

bool TfrmDocument::CloseQuery()
{
  if (!fView || !fView->CloseProject())
    return false;
  // Goes out after the view has agreed to close; a refusal, or a missing view, raises no event.
  RaiseDocEvent(deClosing);
  return true;
}

void TfrmDocument::closeEvent(QCloseEvent* Event)
{
  // Starts as false because Entry does not pass a failure on: a close that fails leaves the window
  // open.
  bool allowed = false;
  Entry([&] { allowed = CloseQuery(); });
  if (allowed)
    Event->accept();
  else
    Event->ignore();
}
