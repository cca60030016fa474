// The project view: binding, storeys and view modes, tools, copy and paste
// between storeys and the handlers of the drawing's events.

#include "project/TOxProjeView.h"

#include <algorithm>
#include <cmath>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRMarkupText.h"
#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/ProgramSettings.h"
#include "project/TKatInfo.h"
#include "project/TOxProje.h"

namespace {
// Drives a CAD drawing component from a project that the view owns. The component's list only
// borrows the project's plan, network and free figures, so the methods that replace a project,
// storey or network first empty it with ClearDrawing, and BuildKatView lists the figures again
// from ShownKats, ActiveKatTab and ViewMode. CopyKind, CopyKatIndex and CopyKnot carry a copy
// source from the Mark methods to the Paste methods. The insert and delete handlers move lines and
// reference points between the drawing and the project. A project must be in place before
// AttachProject wires its callbacks.
constexpr int32_t LayerTesisat = 1;
constexpr int32_t LayerMimari = 2;
constexpr int32_t LayerProje = 3;

// One shared shell with the do-nothing defaults, so callers of Shell() need no null test when the
// view was made without a shell.
IViewShell& NoShell()
{
  static IViewShell shell;
  return shell;
}

// Compares the exact class name, so a derived class with its own name does not match; a null
// figure answers false.
bool IsClass(const TFigure* F, const char* Name) { return F && F->ClassName() == QLatin1String(Name); }
}  // namespace

// ---------------------------------------------------------------------------
// Creation and binding
// ---------------------------------------------------------------------------

TOxProjeView::TOxProjeView(TVectrune* AComponent, IViewShell* AShell) : Component(AComponent), fShell(AShell)
{
  if (Component) {
    // The order of these three calls goes with LayerTesisat, LayerMimari and LayerProje, the
    // indices by which BuildKatView looks the layers up.
    Component->AddLayer(QStringLiteral("Tesisat"));
    Component->AddLayer(QStringLiteral("Mimari"));
    Component->AddLayer(QStringLiteral("Proje"));
  }
  NewProjectObject();
  AttachProject();
  // A standard exception while storing the state is swallowed, since letting it out of the
  // constructor would leave the caller without a view.
  try {
    Proje->StoreSavedState();
  } catch (const std::exception&) {
  }
  if (OnFileChanged)
    OnFileChanged();
}

TOxProjeView::~TOxProjeView()
{
  if (Component) {
    // The list holds pointers to figures of the project, so it is emptied while they still exist,
    // before Proje is freed.
    ClearDrawing();
    Component->CancelTool();
  }
  // The project goes before the layers its figures point at.
  Proje.reset();
  if (Component)
    Component->DeleteAllLayers();
}

IViewShell& TOxProjeView::Shell() const { return fShell ? *fShell : NoShell(); }

void TOxProjeView::ClearDrawing()
{
  if (!Component)
    return;
  Component->DeselectAll(0);
  // The plan, the network and the plan figures are only listed: they leave
  // the list and stay with the project.
  for (int32_t i = Component->FigureCount() - 1; i >= 0; --i) {
    // Walking from the end keeps the lower indices valid while entries leave the list. A figure
    // the drawing itself owns is not listed only and stays.
    TFigure* f = Component->GetFigure(i);
    if (Component->IsListedOnly(f))
      Component->UnlistFigure(f);
  }
  SelectedFigure = nullptr;
}

// Frees the old project before the new one is built, so Proje is null while the shell fills in the
// firm data and GetNet and GetPipe answer null. The callbacks are not wired here: AttachProject
// has to follow.
void TOxProjeView::NewProjectObject()
{
  ClearDrawing();
  ForgetCopySource();
  Proje.reset();
  auto fresh = std::make_unique<TOxProje>();
  fresh->Cad = Component;
  Shell().ApplyFirmToProje(fresh.get());
  ReplaceProject(std::move(fresh));
}

void TOxProjeView::ReplaceProject(std::unique_ptr<TOxProje> Fresh)
{
  // The assignment below frees the old project, so the listed figures and the remembered knot,
  // which belong to it, are dropped first.
  ClearDrawing();
  ForgetCopySource();
  Proje = std::move(Fresh);
  Shell().BindProje(Proje.get(), Component, this);
  KatListChanged();
}

// Needs a project in Proje. The callback captures this view, which is sound because the view owns
// the project that holds it. The storey list is filled before BuildKatView, which picks its storey
// from it.
void TOxProjeView::AttachProject()
{
  Proje->OnChange = [this](TOxProjeData*) { ProjectChanged(0); };
  Proje->AttachBeforeChangeHook();
  Shell().BindProje(Proje.get(), Component, this);
  KatListChanged();
  BuildKatView();
  if (Component)
    Component->FitToWindow();
  if (OnProjectLoaded)
    OnProjectLoaded();
}

void TOxProjeView::ProjectChanged(int32_t What)
{
  // Only code 1 has an effect; the project's own OnChange passes 0 and so leaves the storey list
  // alone.
  if (What == 1)
    RefreshKats();
}

IPlan* TOxProjeView::GetNet() const { return Proje ? Proje->ActiveNet : nullptr; }

INetwork* TOxProjeView::GetPipe() const { return Proje ? Proje->Pipe : nullptr; }

void TOxProjeView::Repaint()
{
  if (Component)
    Component->RepaintSurface();
}

void TOxProjeView::ForgetCopySource()
{
  CopyKind = 0;
  // An index of -1 fails the range check at the top of both paste methods, so forgetting the
  // source turns pasting off.
  CopyKatIndex = -1;
  CopyKnot = nullptr;
}

// ---------------------------------------------------------------------------
// Storeys and view modes
// ---------------------------------------------------------------------------

void TOxProjeView::KatListChanged()
{
  // The pointers are borrowed from the project, so the list has to be refilled whenever a storey
  // is deleted or the project is replaced.
  ShownKats.clear();
  for (TKatInfo* k : Proje->Kats)
    if (k->ShownInProject)
      ShownKats.push_back(k);
  // Keeps the tab on the last shown storey when the list shrinks: with tab 4 and three storeys
  // left it becomes 2. An empty list gives -1, on which BuildKatView does nothing.
  if (ActiveKatTab >= static_cast<int32_t>(ShownKats.size()))
    ActiveKatTab = ShownKats.empty() ? -1 : static_cast<int32_t>(ShownKats.size()) - 1;
  if (OnKatListChanged)
    OnKatListChanged();
}

void TOxProjeView::RefreshKats()
{
  Shell().UpdatePanel(1);
  Proje->UpdateKatElevations();
  KatListChanged();
}

void TOxProjeView::SetActiveKat(int32_t Index)
{
  ActiveKatTab = Index;
  // Undo steps do not cross a change of storey.
  Proje->ClearUndo();
  if (Proje->AdditionProject && Index >= 0 && Index < static_cast<int32_t>(ShownKats.size()) &&
      !ShownKats[static_cast<size_t>(Index)]->ShownInProject && ViewMode != 1)
    ViewMode = 1;
  BuildKatView();
  if (OnKatChanged)
    OnKatChanged();
}

void TOxProjeView::SetViewMode(int32_t Mode)
{
  // Any value outside 0 to 2 falls back to 0. CycleViewMode relies on this: from mode 2 it passes
  // 3 and arrives at 0.
  ViewMode = Mode >= 0 && Mode < 3 ? Mode : 0;
  Proje->ViewMode = static_cast<uint8_t>(ViewMode);
  BuildKatView();
  if (OnModeChanged)
    OnModeChanged();
}

void TOxProjeView::CycleViewMode()
{
  SetViewMode(ViewMode + 1);
  Proje->ClearUndo();
}

bool TOxProjeView::CanChangeViewTab(int32_t Tab) const
{
  if (!Proje->ActiveKat)
    return false;
  // In an addition project a storey that is not shown in the project can be viewed in tab 1 only.
  if (Proje->AdditionProject && !Proje->ActiveKat->ShownInProject)
    return Tab == 1;
  return true;
}

// Rebuilds the drawing for the active tab and view mode, so callers set both beforehand. It also
// drops the selection and goes back to the select tool; a tool that should survive has to be
// started again afterwards, as CustomUndo does. With no valid tab or no component it returns
// before touching anything.
void TOxProjeView::BuildKatView()
{
  if (ActiveKatTab < 0 || ActiveKatTab >= static_cast<int32_t>(ShownKats.size()) || !Component)
    return;
  // No repaint on the way: one at the end (restored rather than forced on,
  // so a host that paints by itself keeps doing so).
  const bool autoRepaint = Component->AutoRepaint();
  Component->SetAutoRepaint(false);
  ClearDrawing();
  // Page.
  if (Proje->PageLayout == plCustom) {
    // Width and height count only for a custom page. Here and below a setter is called only when
    // the component's value differs from the project's.
    if (Component->WorkHeight() != Proje->PageHeight)
      Component->SetWorkHeight(Proje->PageHeight);
    if (Component->WorkWidth() != Proje->PageWidth)
      Component->SetWorkWidth(Proje->PageWidth);
  } else if (Component->PageLayout() != Proje->PageLayout) {
    Component->SetPageLayout(Proje->PageLayout);
  }
  if (Component->RulerVisible() != (Proje->RulerVisible != 0))
    Component->SetRulerVisible(Proje->RulerVisible != 0);
  if (static_cast<uint8_t>(Component->PageOrient()) != Proje->PageOrient)
    Component->SetPageOrient(static_cast<TPageOrient>(Proje->PageOrient));
  ToolKind = tkSelect;
  Component->SetTool(0, QString(), nullptr);
  Component->StopHandleBlink();

  TKatInfo* kat = ShownKats[static_cast<size_t>(ActiveKatTab)];
  // Read before SetActiveKat, because ActiveNet is read again afterwards; only a plan that really
  // changed loses its current mark.
  IPlan* previous = Proje->ActiveNet;
  Proje->SetActiveKat(kat);
  IPlan* plan = Proje->ActiveNet;
  if (previous && previous != plan)
    previous->SetCurrent(false);
  INetwork* net = GetPipe();
  if (plan) {
    plan->SetCurrent(true);
    plan->SetInProject(kat->ShownInProject);
    plan->SetPageHeight(Proje->PageHeight);
    // The plan is bound and its figure given a drawing and a layer before it is listed and its
    // regions are built with the component's engine.
    plan->BindToDrawing(Proje.get(), Component);
    TFigure* f = plan->PlanFigure();
    f->Drawing = Component;
    f->Layer = Component->GetLayer(LayerMimari);
    Component->ListFigure(f);
    plan->RebuildRegions(Component->GetDrawEngine(), false);
  }
  // The network is shared by the storeys, so it is told which plan and which height range to show.
  // This also runs for a storey without a plan.
  if (net)
    net->SetStoreyView(plan, kat->BottomLevel(), kat->TopLevel());
  if (TFigure* f = Proje->PipeFigure()) {
    f->Drawing = Component;
    f->Layer = Component->GetLayer(LayerTesisat);
    Component->ListFigure(f);
  }
  Proje->ViewMode = static_cast<uint8_t>(ViewMode);
  if (net)
    net->SetSheetMode(ViewMode == 2);
  if (plan)
    plan->SetDetailMark(ViewMode == 0);
  // Mode 2 shows all layers together, while modes 1 and 0 focus the installation or the plan
  // layer. Only mode 1 uses the isometric detail style.
  switch (ViewMode) {
  case 2:
    Component->ShowAllLayers();
    Component->SetActiveLayer(LayerProje);
    Component->SetDetailStyle(dsZoom);
    break;
  case 1:
    Component->SetActiveLayer(LayerTesisat);
    Component->FocusLayer(LayerTesisat);
    Component->SetDetailStyle(dsIsometry);
    break;
  default:
    Component->SetActiveLayer(LayerMimari);
    Component->FocusLayer(LayerMimari);
    Component->SetDetailStyle(dsZoom);
    break;
  }
  // Has to come after the switch, because the figures go on the layer it made active: the plan
  // layer in mode 0, the installation layer in mode 1. The sheet view does not list them.
  if (ViewMode != 2)
    for (auto& f : Proje->PlanFigures) {
      f->Drawing = Component;
      f->Layer = Component->GetLayer(Component->ActiveLayer());
      Component->ListFigure(f.get());
    }
  // The sheet view hides the detail window but leaves the project's setting as it is, so the
  // window returns with the other modes.
  Component->SetDetailWindow(ViewMode != 2 && Proje->DetailWindowVisible);
  if (ViewMode != 2 && Proje->DetailWindowVisible)
    CenterDetailOnSelection();
  if (net)
    net->ClearSelection();
  if (plan)
    plan->ClearSelection();
  if (ViewMode == 1)
    Proje->PlaceStartOnKat();
  Shell().UpdatePanel(0);
  // Restored before the recalculation; the closing Repaint then shows the finished state.
  Component->SetAutoRepaint(autoRepaint);
  if (net)
    net->Recalculate(true, true);
  Repaint();
}

bool TOxProjeView::DeleteKat(int32_t Index)
{
  if (Index < 0 || Index >= static_cast<int32_t>(Proje->Kats.size()))
    return false;
  TKatInfo* kat = Proje->Kats[static_cast<size_t>(Index)];
  // The ground storey is refused before the question is asked, so the user never confirms a
  // deletion that cannot happen.
  if (kat->Kind == kkZemin) {
    TUi::Current().MessageBox(QStringLiteral("Zemin Kat Silinemez!"), QStringLiteral("Hata"), ubOK, icError);
    return false;
  }
  if (TUi::Current().MessageBox(QStringLiteral("Seçili olan kat içindeki çizimlerle birlikte silinecektir. Emin misiniz?"),
                                QStringLiteral("Onay"), ubYesNo, icQuestion) != uaYes)
    return false;
  ClearDrawing();
  // A copy source on the storey, or a branch remembered there, would dangle.
  if (CopyKatIndex == Index || CopyKind == 2 || CopyKind == 3)
    ForgetCopySource();
  else if (CopyKatIndex > Index)
    --CopyKatIndex;
  // Compared while the storey still exists. Clearing the active storey afterwards keeps the
  // project from pointing at a freed one.
  const bool wasActive = Proje->ActiveKat == kat;
  // The network's parts let go of the plan before it is freed.
  if (kat->Plan && GetPipe())
    GetPipe()->DropPartsOnPlan(kat->Plan);
  Proje->DeleteKat(kat);
  if (wasActive)
    Proje->SetActiveKat(nullptr);
  Proje->UpdateKatElevations();
  Shell().UpdatePanel(1);
  Proje->UpdateDublex();
  // Refills ShownKats, which still holds the deleted pointer. The drawing stays empty until the
  // caller selects a storey or builds the view.
  KatListChanged();
  return true;
}

void TOxProjeView::ClearKat()
{
  IPlan* plan = GetNet();
  if (!plan)
    return;
  plan->ClearPlan();
  Proje->UpdateDublex();
  RefreshKats();
  Repaint();
}

void TOxProjeView::DeleteInstallation()
{
  // The listed pipe figure and a remembered knot belong to the network that RecreatePipe replaces,
  // so both go first; BuildKatView then lists the new figure.
  ClearDrawing();
  ForgetCopySource();
  Proje->RecreatePipe();
  RefreshKats();
  BuildKatView();
}

void TOxProjeView::SetDetailWindow(int32_t How)
{
  if (!Component)
    return;
  // A reference, so the choice is kept in the project and BuildKatView can apply it again after a
  // change of storey or mode.
  uint8_t& on = Proje->DetailWindowVisible;
  const int32_t w = Component->width(), h = Component->height();
  // How 1 shows the window and switches between its two sizes, with a width above 300 marking the
  // large one. In a component of 1000 by 700 the large size is 960 by 660.
  if (How == 1) {
    on = 1;
    if (Component->DetailWidth() > 300) {
      Component->SetDetailWidth(300);
      Component->SetDetailHeight(300);
    } else {
      Component->SetDetailWidth(w - 40);
      Component->SetDetailHeight(h - 40);
    }
  } else if (How == 2) {
    // How 2 steps through three states: hidden, then 300 by 300, then large, then hidden again.
    if (on) {
      if (Component->DetailWidth() > 300) {
        on = 0;
      } else {
        Component->SetDetailWidth(w - 40);
        Component->SetDetailHeight(h - 40);
      }
    } else {
      on = 1;
      Component->SetDetailWidth(300);
      Component->SetDetailHeight(300);
    }
  } else {
    // Any other value only shows or hides the window and keeps its size.
    on = on ? 0 : 1;
  }
  // In sheet view the choice is only recorded; the component is not touched.
  if (ViewMode == 0 || ViewMode == 1) {
    Component->SetDetailWindow(on != 0);
    if (on)
      CenterDetailOnSelection();
  }
}

void TOxProjeView::CenterDetailOnSelection()
{
  if (!Component)
    return;
  TFigure* first = nullptr;
  for (int32_t i = 0; i < Component->FigureCount() && !first; ++i)
    if (TFigure* f = Component->GetFigure(i); f && f->Selected())
      first = f;
  if (!first)
    return;
  IPlan* plan = GetNet();
  INetwork* net = GetPipe();
  // Any other selected figure, such as a line, and a network without an active knot leave the
  // centre where it was.
  if (plan && first == plan->PlanFigure()) {
    const TDoublePoint p = plan->GetSelectionPoint();
    Component->SetDetailCenter(p.X, p.Y, p.Z);
  } else if (net && first == net->NetworkFigure()) {
    if (IPipeKnot* knot = net->GetActiveKnot()) {
      const TDoublePoint p = knot->Position();
      Component->SetDetailCenter(p.X, p.Y, p.Z);
    }
  }
}

void TOxProjeView::AutoDesign()
{
  INetwork* net = GetPipe();
  if (!net)
    return;
  // The locks go before the design run, and the recalculation follows it so that the results
  // belong to the new design.
  net->ClearDesignLocks();
  net->AutoDesign();
  Proje->FromFile = 1;
  net->Recalculate(false, true);
  Repaint();
}

void TOxProjeView::SetSelectedRoomKind(const QString& Name)
{
  IPlan* plan = GetNet();
  if (!plan)
    return;
  plan->SetSelectedRoomKind(Name);
  Repaint();
}

void TOxProjeView::RebuildPlanRegions()
{
  if (IPlan* plan = GetNet()) {
    TVRDrawEngine* engine = Component ? Component->GetDrawEngine() : nullptr;
    // Two passes in this order; BuildKatView runs only the first. Without a component the engine
    // passed is null.
    plan->RebuildRegions(engine, false);
    plan->RebuildRegions(engine, true);
  }
  Repaint();
}

void TOxProjeView::RebuildVaziyet()
{
  if (Proje)
    Proje->BuildVaziyetFigures();
}

void TOxProjeView::ShowStatusText(const QString& Text)
{
  if (OnStatusText)
    OnStatusText(Text);
}

void TOxProjeView::ShowOptions()
{
  Shell().ShowOptions(Proje.get());
  Repaint();
}

void TOxProjeView::ScalePlans(double SX, double SY)
{
  Proje->ScaleAll(SX, SY);
  Repaint();
}

// ---------------------------------------------------------------------------
// Tools
// ---------------------------------------------------------------------------

void TOxProjeView::SetTool(int32_t Code, uint8_t Mode, const QString& ClassName)
{
  // ToolKind is set even without a component. The component gets its own mode number and the class
  // name, not this code.
  ToolKind = Code;
  if (Component)
    Component->SetTool(Mode, ClassName, Proje.get());
}

void TOxProjeView::StartSelectTool()
{
  SetTool(tkSelect, 0, QString());
  if (INetwork* net = GetPipe())
    net->SetToolMarks(false, false);
  if (Component)
    Component->StopHandleBlink();
  Repaint();
}

void TOxProjeView::StartPipeTool()
{
  // An enabled addition project whose network has neither a service box nor entry knots has
  // nothing to draw from, so the live line tool starts instead and ToolKind becomes tkLiveLine.
  if (Proje->AdditionProject && Proje->AdditionEnabled && GetPipe() && !GetPipe()->ServiceBox() &&
      GetPipe()->EntryKnots().empty()) {
    SetTool(tkLiveLine, 4, QStringLiteral("TCanliHat"));
    return;
  }
  ToolKind = tkPipe;
  if (INetwork* net = GetPipe()) {
    net->SetToolMarks(true, false);
    net->UpdateExtensionTargets();
  }
  if (Component && Proje->PipeFigure()) {
    // The component stays on tool 0 with the network figure selected; what tells pipe drawing from
    // plain selecting is ToolKind and the marks set on the network.
    Component->SelectFigure(Proje->PipeFigure());
    Repaint();
    Component->StartHandleBlink();
    Component->SetTool(0, QString(), Proje.get());
  }
}

void TOxProjeView::StartKnotMoveTool()
{
  ToolKind = tkKnotMove;
  if (INetwork* net = GetPipe()) {
    // The second mark is what sets moving knots apart from drawing pipes, where it is false.
    net->SetToolMarks(true, true);
    net->UpdateExtensionTargets();
  }
  if (Component && Proje->PipeFigure()) {
    Component->SetTool(0, QString(), Proje.get());
    Component->SelectFigure(Proje->PipeFigure());
    Component->StartHandleBlink();
    Component->SetTool(0, QString(), Proje.get());
  }
}

void TOxProjeView::StartRoomTool() { SetTool(tkRoom, 4, QStringLiteral("TWallRect")); }
void TOxProjeView::StartWallTool() { SetTool(tkWall, 4, QStringLiteral("TWallPath")); }
void TOxProjeView::StartRowTool() { SetTool(tkRow, 4, QStringLiteral("TInsertRow")); }
void TOxProjeView::StartMoveDrawingTool() { SetTool(tkMoveDrawing, 8, QString()); }
void TOxProjeView::StartMirrorTool() { SetTool(tkMirror, 5, QStringLiteral("TMirror")); }
// TCircleVertex here and TLine below are names that BeforeFigureInsert looks for to turn the drawn
// figure into a plan figure of the project.
void TOxProjeView::StartReferencePointTool() { SetTool(tkReferencePoint, 4, QStringLiteral("TCircleVertex")); }
void TOxProjeView::StartLineTool() { SetTool(tkLine, 4, QStringLiteral("TLine")); }
void TOxProjeView::StartZoomTool() { SetTool(tkZoom, 1, QString()); }
void TOxProjeView::StartDetailZoomTool() { SetTool(tkDetailZoom, 7, QString()); }
void TOxProjeView::StartLiveLineTool() { SetTool(tkLiveLine, 4, QStringLiteral("TCanliHat")); }
void TOxProjeView::StartDeleteTool() { SetTool(tkDelete, 9, QString()); }

// ---------------------------------------------------------------------------
// Copy and paste between storeys
// ---------------------------------------------------------------------------

void TOxProjeView::MarkCopySource()
{
  INetwork* net = GetPipe();
  if (ViewMode == 0)
    CopyKind = 1;
  else if (ViewMode == 1)
    CopyKind = net && net->HasSelectedSegment() ? 2 : 3;
  // An index into all storeys of the project, not into ShownKats; the paste methods check it
  // against Kats.
  CopyKatIndex = Proje->ActiveKatIndex();
  CopyKnot = net ? net->GetActiveKnot() : nullptr;
}

void TOxProjeView::MarkKatInstallationCopySource()
{
  if (ViewMode != 1)
    return;
  // Takes the entry branches even when a segment is selected, where MarkCopySource would take the
  // branch.
  CopyKind = 3;
  CopyKatIndex = Proje->ActiveKatIndex();
  CopyKnot = GetPipe() ? GetPipe()->GetActiveKnot() : nullptr;
}

void TOxProjeView::Paste()
{
  if (CopyKatIndex < 0 || CopyKatIndex >= static_cast<int32_t>(Proje->Kats.size()))
    return;
  switch (CopyKind) {
  case 1: {
    const int32_t target = Proje->ActiveKatIndex();
    // Pasting a plan onto its own storey does nothing.
    if (target < 0 || target == CopyKatIndex)
      return;
    ClearDrawing();
    Proje->CopyKatPlan(CopyKatIndex, target);
    break;
  }
  case 2: {
    INetwork* net = GetPipe();
    IPipeKnot* target = net ? net->GetActiveKnot() : nullptr;
    // A knot the network no longer holds is forgotten, never followed.
    if (!CopyKnot || !net->OwnsKnot(CopyKnot)) {
      ForgetCopySource();
      return;
    }
    // Without an active knot nothing is pasted, but the source is kept, so the user can pick a
    // knot and paste again.
    if (!target)
      return;
    ClearDrawing();
    Proje->CopyBranch(CopyKnot, target, false, CopyKatIndex);
    break;
  }
  case 3:
    ClearDrawing();
    Proje->CopyEntryBranches(CopyKatIndex);
    break;
  default:
    return;
  }
  BuildKatView();
}

void TOxProjeView::PasteToAllKats()
{
  if (CopyKatIndex < 0 || CopyKatIndex >= static_cast<int32_t>(Proje->Kats.size()))
    return;
  if (CopyKind == 1) {
    ClearDrawing();
    const int32_t n = std::min(static_cast<int32_t>(ShownKats.size()), static_cast<int32_t>(Proje->Kats.size()));
    for (int32_t i = 0; i < n; ++i)
      if (i != CopyKatIndex)
        Proje->CopyKatPlan(CopyKatIndex, i);
    BuildKatView();
  } else if (CopyKind == 2) {
    INetwork* net = GetPipe();
    if (!CopyKnot || !net || !net->OwnsKnot(CopyKnot)) {
      ForgetCopySource();
      return;
    }
    // A single call covers this case: the third argument is true here and false in Paste.
    if (IPipeKnot* target = net->GetActiveKnot())
      Proje->CopyBranch(CopyKnot, target, true, CopyKatIndex);
    Repaint();
  }
}

// ---------------------------------------------------------------------------
// Handlers of the component's events
// ---------------------------------------------------------------------------

void TOxProjeView::CustomUndo(bool Redo)
{
  // The list is emptied before the model changes, as undo and redo can replace the objects it
  // points at.
  ClearDrawing();
  // Undo replaces the network: a remembered branch would dangle.
  if (CopyKind == 2)
    ForgetCopySource();
  if (Redo)
    Proje->Redo();
  else
    Proje->Undo();
  BuildKatView();
  INetwork* net = GetPipe();
  // BuildKatView has just gone back to the select tool, so pipe drawing is started again when the
  // network still carries its mark.
  if (ViewMode == 1 && net && net->PipeToolMark())
    StartPipeTool();
  Repaint();
}

void TOxProjeView::BeforeDelete(TFigure* Figure, bool& Allow)
{
  if (!Figure)
    return;
  if (IsClass(Figure, "TLine") || IsClass(Figure, "TCircleVertex")) {
    auto it = std::find_if(Proje->PlanFigures.begin(), Proje->PlanFigures.end(),
                           [Figure](const auto& F) { return F.get() == Figure; });
    // A line or circle that is not among the plan figures belongs to the drawing; Allow stays as
    // the caller set it.
    if (it == Proje->PlanFigures.end())
      return;
    BeforeChangeHook::Call();
    // The project owns it: it leaves the drawing's list and is freed here.
    Allow = false;
    if (Component)
      Component->UnlistFigure(Figure);
    if (SelectedFigure == Figure)
      SelectedFigure = nullptr;
    // This frees the figure, so the hook, the unlisting and the SelectedFigure test all have to
    // come before it.
    Proje->PlanFigures.erase(it);
  }
}

void TOxProjeView::BeforeFigureInsert(TFigure* Figure, TInsertState& State)
{
  if (!Component)
    return;
  if (IsClass(Figure, "TRectStairs") || IsClass(Figure, "TFloor")) {
    std::unique_ptr<TFigure> owned =
        Component->IndexOfFigure(Figure) >= 0 ? Component->TakeFigure(Figure) : std::unique_ptr<TFigure>(Figure);
    // Tells the caller to let go of the figure; otherwise the drawing and the pointer above would
    // both own it.
    State = isDontInsert;
    // The plan takes it; without a plan it is freed here.
    if (IPlan* plan = GetNet()) {
      BeforeChangeHook::Call();
      plan->TakeStairsFigure(owned);
    }
    return;
  }
  if (!(IsClass(Figure, "TLine") || IsClass(Figure, "TCircleVertex")))
    return;
  // A figure already in the drawing's list leaves it; one about to be
  // inserted is handed over by answering isDontInsert.
  std::unique_ptr<TFigure> owned =
      Component->IndexOfFigure(Figure) >= 0 ? Component->TakeFigure(Figure) : std::unique_ptr<TFigure>(Figure);
  State = isDontInsert;
  BeforeChangeHook::Call();
  owned->PenColor = 255;
  owned->Drawing = Component;
  owned->Layer = Component->GetLayer(Component->ActiveLayer());
  // The move empties the local pointer, so the returned one is used. The figure is listed rather
  // than inserted, which leaves ownership with the project.
  TFigure* f = Proje->AddPlanFigure(std::move(owned));
  Component->ListFigure(f);
}

void TOxProjeView::SelectionChange()
{
  SelectedFigure = nullptr;
  if (Component) {
    int32_t selected = 0;
    TFigure* one = nullptr;
    for (int32_t i = 0; i < Component->FigureCount(); ++i)
      if (TFigure* f = Component->GetFigure(i); f && f->Selected()) {
        ++selected;
        one = f;
      }
    // With none or several figures selected SelectedFigure stays null.
    if (selected == 1)
      SelectedFigure = one;
  }
  if (!Shell().HasPropertyEditor())
    return;
  for (int32_t n = 1; n <= 55; ++n) {
    // A panel that throws is tried once more; a second exception leaves the method and the
    // remaining panels are not refreshed.
    try {
      Shell().UpdatePanel(n);
    } catch (const std::exception&) {
      Shell().UpdatePanel(n);
    }
  }
}

void TOxProjeView::CollectFaces(TFaceList& Faces)
{
  if (!Shell().WholeBuilding3D())
    return;
  for (TKatInfo* k : Proje->Kats)
    if (k != Proje->ActiveKat)
      if (TFigure* f = k->PlanFigure())
        f->CollectFaces(Faces);
}

void TOxProjeView::MoveAll(double& DX, double& DY)
{
  TMemoryStream record;
  // The record is pushed before the move so that undo has the distances to go back by.
  TOxProje::WriteMoveRecord(record, DX, DY);
  Proje->PushMoveRecord(record);
  Proje->MoveAll(DX, DY);
  // The offsets are references; zeroing them leaves the caller nothing further to move.
  DX = 0;
  DY = 0;
}

QString TOxProjeView::GuideLabel(double Distance, double S)
{
  // Rounded to the micrometre first: 1.2 m less the 0.2 m deduction is one
  // metre, not a hair below it.
  const double m = std::round((Distance * S / 1000 - 0.2) * 1e6) / 1e6;
  if (m < 0)
    return QString();
  const bool cm = m < 1;
  const double value = std::round((cm ? m * 100 : m) * 100) / 100;
  return FloatToStr(value) + (cm ? QStringLiteral(" cm") : QStringLiteral(" m"));
}

void TOxProjeView::CustomGuideTrace(TCanvas& Canvas, double X, double Y)
{
  IPlan* plan = GetNet();
  TDoublePoint a{}, b{};
  if (ViewMode != 0 || !plan || !Component || !plan->GetNearestWall({X, Y, 0}, a, b))
    return;
  TDoublePoint f{X, Y, 0};
  // Moves F from the cursor to its foot on the wall line, which splits the wall into the pieces
  // F-A and F-B.
  ProjectOntoLine(a, b, f.X, f.Y);
  // Takes the point by value, because WorldToSurface writes the surface coordinates into its
  // arguments and the world points are needed again for the distances.
  auto pixel = [this](TDoublePoint P) {
    Component->WorldToSurface(P.X, P.Y);
    return TPoint{static_cast<int32_t>(std::lround(P.X)), static_cast<int32_t>(std::lround(P.Y))};
  };
  TCanvasPen pen = Canvas.GetPen();
  pen.Style = psSolid;
  Canvas.SetPen(pen);
  // The tick: F moved 3 drawing units to either side of the line A-F.
  TDoublePoint t1{}, t2{}, u1{}, u2{};
  OffsetSegment(a, f, t1, t2, 3);
  OffsetSegment(a, f, u1, u2, -3);
  // Only the ends at F, t2 and u2, are used; the offset ends at A are by-products.
  const TPoint p1 = pixel(t2), p2 = pixel(u2), pf = pixel(f), pa = pixel(a), pb = pixel(b);
  Canvas.MoveTo(p1.X, p1.Y);
  Canvas.LineTo(p2.X, p2.Y);
  Canvas.MoveTo(pf.X, pf.Y);
  Canvas.LineTo(pa.X, pa.Y);
  Canvas.MoveTo(pf.X, pf.Y);
  Canvas.LineTo(pb.X, pb.Y);
  const double s = ProgramSettings::Global().LengthScale;
  // Both pieces and then the whole wall are labelled; a piece too short for a label is skipped
  // without affecting the others.
  const std::pair<TDoublePoint, TDoublePoint> pairs[] = {{f, a}, {f, b}, {a, b}};
  for (const auto& [p, q] : pairs) {
    const QString text = GuideLabel(DistanceBetween(p, q, true), s);
    if (text.isEmpty())
      continue;
    TDoublePoint mid = MidPoint(p, q);
    // Moves the label off its line: 15 units sideways for a vertical piece, 9 units in Y for the
    // others.
    if (NearlyEqual(p.X, q.X))
      mid.X -= 15;
    else
      mid.Y -= 9;
    const TPoint at = pixel(mid);
    XorTextOut(at.X, at.Y, 0x00FF00, text, QStringLiteral("Arial"), 8, Canvas);
  }
}
