/*
 * Builds the main window from a table of actions and routes commands to the one open document.
 * Menus, bars and strips share the same QAction objects; a trigger looks up its name in fCommands,
 * and the command acts on the active view or drawing, which the document window hands over through
 * SetActiveDocument. In the other direction the document raises numbered events, which
 * DocumentEvent turns into menu, tab, recent-list and status changes. Whether an action is enabled
 * depends on its table flags, on a wired command, on an open document and on the view mode. The
 * constructor's order matters: actions come first, then the menus and bars that show them, then
 * the commands, and the state update last.
 */
#include "app/TfrmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppGuard.h"
#include "app/MainActions.h"
#include "app/TCheckReport.h"
#include "app/TfrmReport.h"
#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/OxRecentList.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {

/// The tool button of each view tool number.
const char* const kToolButtons[14] = {"tbSelect", "tbHat",    "tbRoom", "tbWall",    "tbRow",  "tbMove",  "tbMirror",
                                      "tbVertex", "tbLine",   "tbHatMove", "tbZoom", "tbDZoom", "tbHat", "tbSelect"};

/// Tool buttons that insert a figure class: wired only while it is registered.
const std::map<QString, QString> kToolClasses = {
    {"tbRoom", "TWallRect"},       {"tbWall", "TWallPath"}, {"tbRow", "TInsertRow"}, {"tbMirror", "TMirror"},
    {"tbVertex", "TCircleVertex"}, {"tbLine", "TLine"}};

/// The tool buttons the view modes switch: enabled in mode 0, in mode 1.
struct TModeRule {
  const char* Button;
  bool Plan;
  bool Installation;
};
// UpdateToolbarState applies these rules by switching off what does not fit, so a rule cannot
// enable a button that the action table keeps disabled. View mode 2 has no column here and takes
// all the listed tools away.
const TModeRule kModeRules[] = {{"tbHat", false, true},     {"tbHatMove", false, true}, {"tbRoom", true, false},
                                {"tbWall", true, false},    {"tbRow", true, false},     {"tbMirror", true, false},
                                {"tbVertex", true, true},   {"tbLine", true, true}};

/// The key code of F5 as the drawing's key handler takes it.
constexpr uint16_t VkF5 = 0x74;

// Minimum widths in pixels of the five status panels, in the order StatusBar fills them. The last
// panel also gets an expanding size policy, so 50 is just its lower bound.
constexpr int kStatusWidths[5] = {60, 50, 50, 60, 50};

// Makes a named container without margins or spacing around the given layout. The widget takes
// ownership of the layout, so callers pass a fresh one and add children through layout()
// afterwards.
QWidget* Strip(QWidget* Parent, const char* Name, QBoxLayout* Layout)
{
  auto* w = new QWidget(Parent);
  w->setObjectName(QLatin1String(Name));
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  w->setLayout(Layout);
  return w;
}

}  // namespace

// BuildActions must run first because the other builders look actions up by name and use the
// result directly. BuildBars needs the popup made in BuildMenus, and UpdateToolbarState must
// follow WireCommands, since an action without a command is kept disabled.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("OrnaVex Free"));
  setMinimumSize(320, 200);
  resize(1280, 800);
  BuildActions();
  BuildMenus();
  BuildBars();
  BuildStrips();
  WireCommands();
  // The print and isometric drawings are laid out on a drawing nobody sees.
  fHiddenDrawing = new TVectrune(this);
  fHiddenDrawing->setObjectName(QStringLiteral("HiddenDrawing"));
  fHiddenDrawing->hide();
  // Every change of a plan, the network or a plan figure first takes an
  // undo snapshot of the active project.
  BeforeChangeHook::Set([this] {
    if (TOxProje* proje = ActiveProject())
      proje->PushSnapshot();
  });
  // Ctrl+F5 reaches the drawing's key handler wherever the focus is.
  auto* refresh = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), this);
  connect(refresh, &QShortcut::activated, this, [this] {
    Guarded([this] {
      if (fActiveCad)
        fActiveCad->KeyCommand(VkF5, ShiftToKeyState(ssCtrl));
    });
  });
  RebuildRecentMenu();
  UpdateToolbarState();
}

// Deletes the document before the members it calls back into are destroyed. fClosingDown keeps
// DocumentGone from queuing a toolbar update for a window that is going away.
TfrmMain::~TfrmMain()
{
  // The document goes while this window is whole: its destructor calls back.
  fClosingDown = true;
  if (fDocument) {
    // Fetched before the delete, because DocumentGone sets fDocument to null while the document's
    // destructor runs. The sub-window goes second: deleting it first would take the document with
    // it as its child.
    QWidget* sub = fDocument->parentWidget();
    delete fDocument.data();
    delete sub;
  }
  BeforeChangeHook::Set(nullptr);
}

// ---------------------------------------------------------------------------
// Building the frame from the action table
// ---------------------------------------------------------------------------

void TfrmMain::BuildActions()
{
  // The exclusive group makes the tools behave like radio buttons: checking one unchecks the one
  // before it. SyncToolButton and the tool commands rely on this and just check the new tool.
  auto* tools = new QActionGroup(this);
  tools->setExclusive(true);
  for (const TMainActionDef& def : MainActionTable()) {
    auto* action = new QAction(QString::fromUtf8(def.Caption), this);
    action->setObjectName(QString::fromUtf8(def.Name));
    action->setToolTip(QString::fromUtf8(def.Hint ? def.Hint : def.Caption));
    if (def.Shortcut)
      action->setShortcut(QKeySequence(QString::fromUtf8(def.Shortcut)));
    if (def.Flags & (mafCheckable | mafTool))
      action->setCheckable(true);
    if (def.Flags & mafTool)
      tools->addAction(action);
    if (def.Flags & mafHidden)
      action->setVisible(false);
    // Starts disabled; UpdateToolbarState enables it at the end of construction if a command has
    // been wired by then.
    action->setEnabled(false);
    fActions[action->objectName()] = action;
    // The handler keeps the name rather than the command, so Wire can register or replace the
    // command after the action exists. An action with no entry in fCommands does nothing when
    // triggered.
    connect(action, &QAction::triggered, this, [this, name = action->objectName()] {
      const auto it = fCommands.find(name);
      if (it == fCommands.end())
        return;
      QAction* own = Action(name);
      if (own && !own->isEnabled())
        return;
      Guarded(it->second);
    });
  }
  Action(QStringLiteral("tbSelect"))->setChecked(true);
  // The items of addition projects show once a project asks for them.
  for (const char* name : {"mnuCanliHatBaslat", "mnuKutuEkle", "mnuKolonDikmesi", "mnuKolonSistemi"})
    Action(QLatin1String(name))->setVisible(false);
}

// Places the actions under the menu path given in the table. A path is either a top-level title or
// "parent/child", and the top-level menus are created first so that a submenu finds its parent.
void TfrmMain::BuildMenus()
{
  for (const QString& title : MainMenuTitles())
    fMenus[title] = menuBar()->addMenu(title);
  fHesapPopup = new QMenu(this);
  fHesapPopup->setObjectName(QStringLiteral("popHesap"));
  fKatTabPop = new QMenu(this);
  fKatTabPop->setObjectName(QStringLiteral("katTabPop"));
  for (const TMainActionDef& def : MainActionTable()) {
    QAction* action = Action(QString::fromUtf8(def.Name));
    // Tested before the menu check below, so an action without a menu of its own can still appear
    // in the popup of the tbBoruHesap button.
    if (def.Flags & mafHesapPopup)
      fHesapPopup->addAction(action);
    if (!def.Menu || (def.Flags & mafMenuHidden))
      continue;
    const QString path = QString::fromUtf8(def.Menu);
    // The lookup inserts a null entry for a path not met before, and the block below fills it in.
    QMenu* menu = fMenus[path];
    if (!menu) {
      // A submenu: made on its first item, under its parent menu.
      const int cut = path.lastIndexOf(QLatin1Char('/'));
      QMenu* parentMenu = fMenus[path.left(cut)];
      menu = parentMenu->addMenu(path.mid(cut + 1));
      fMenus[path] = menu;
    }
    if (def.Flags & mafSeparatorBefore)
      menu->addSeparator();
    menu->addAction(action);
  }
  // The copy of the Insert popup comes after the "Ekle" menu's own items.
  fMenus[QStringLiteral("Ekle")]->addSeparator()->setObjectName(QStringLiteral("eklePopPlace"));
  // Hidden until MenusByProjectType finds an addition project that starts from the live line.
  fMenus[QStringLiteral("Proje/Canlı Hat Servis Basıncı")]->menuAction()->setVisible(false);
  // RebuildRecentMenu inserts the recent projects and their separator in front of this action, so
  // it has to be set before the first rebuild.
  fRecentEnd = Action(QStringLiteral("mnuKapat"));
  for (const QString& name : BarLayout(QStringLiteral("katTabPop")))
    fKatTabPop->addAction(Action(name));
  QMenu* view = fMenus[QStringLiteral("Görünüm")];
  // The check mark is read from the drawing each time the menu opens, so it matches the detail
  // window's state however that was changed.
  connect(view, &QMenu::aboutToShow, this, [this] {
    Guarded([this] {
      Action(QStringLiteral("mnuDetayPenceresi"))->setChecked(fActiveCad && fActiveCad->DetailWindow());
    });
  });
}

void TfrmMain::BuildBars()
{
  for (const char* bar : {"tbTop", "tbEditing"}) {
    QToolBar* toolBar = new QToolBar(QLatin1String(bar), this);
    toolBar->setObjectName(QLatin1String(bar));
    toolBar->setMovable(false);
    for (const QString& name : BarLayout(QLatin1String(bar)))
      toolBar->addAction(Action(name));
    fBars[QLatin1String(bar)] = toolBar;
  }
  addToolBar(Qt::TopToolBarArea, fBars[QStringLiteral("tbTop")]);
  addToolBar(Qt::LeftToolBarArea, fBars[QStringLiteral("tbEditing")]);
  // The button exists because the bar made it for the action; if the action is not on tbTop, the
  // lookup gives null and the popup is not attached. With MenuButtonPopup the arrow opens the menu
  // while a click on the button itself still triggers the action.
  if (auto* button =
          qobject_cast<QToolButton*>(fBars[QStringLiteral("tbTop")]->widgetForAction(Action(QStringLiteral("tbBoruHesap")))))
  {
    button->setMenu(fHesapPopup);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  // The view tabs stand at the right end of the top dock, on a row of their
  // own (the text buttons of tbTop fill the first).
  QToolBar* tab = new QToolBar(QStringLiteral("tbTab"), this);
  tab->setObjectName(QStringLiteral("tbTab"));
  tab->setMovable(false);
  fViewTabs = new QTabBar(tab);
  fViewTabs->setObjectName(QStringLiteral("vTab"));
  for (const char* caption : {"MİMARİ", "TESİSAT", "PROJE"})
    fViewTabs->addTab(QString::fromUtf8(caption));
  auto* spacer = new QWidget(tab);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tab->addWidget(spacer);
  tab->addWidget(fViewTabs);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, tab);
  // Connected after the tabs are added, because a QTabBar emits currentChanged for its first tab
  // and ViewTabChanged should not run during construction. fSyncingTabs marks the changes that
  // code makes to bring the tab in step with the view; these must not be taken for a request to
  // switch the mode.
  connect(fViewTabs, &QTabBar::currentChanged, this, [this](int Index) {
    if (!fSyncingTabs)
      Guarded([&] { ViewTabChanged(Index); });
  });
}

void TfrmMain::BuildStrips()
{
  auto* central = Strip(this, "pnCentral", new QHBoxLayout);
  fMdi = new QMdiArea(central);
  fMdi->setObjectName(QStringLiteral("MdiArea"));
  central->layout()->addWidget(fMdi);
  // Qt also emits this with a null sub-window, for instance when none is active any more. That is
  // ignored, so the active document stays set until DocumentGone clears it.
  connect(fMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* Sub) {
    if (!Sub)
      return;
    if (auto* doc = dynamic_cast<TfrmDocument*>(Sub->widget()); doc && doc == fDocument)
      Guarded([doc] { doc->Activate(); });
  });

  // Adds a tool button to a strip, which must already have its layout. As its default action
  // supplies text, enabled and checked state, the button needs no updating of its own.
  auto button = [this](QWidget* Parent, const QString& Name) {
    auto* b = new QToolButton(Parent);
    b->setDefaultAction(Action(Name));
    b->setObjectName(Name + QStringLiteral("Button"));
    Parent->layout()->addWidget(b);
    return b;
  };

  // The approval list beside the drawing: hidden, no command shows it.
  fList = Strip(central, "pnList", new QVBoxLayout);
  fList->setFixedWidth(190);
  auto* region = Strip(fList, "pnOnayBolge", new QHBoxLayout);
  auto* bolge = new QComboBox(region);
  bolge->setObjectName(QStringLiteral("cmbBolge"));
  region->layout()->addWidget(bolge);
  region->hide();
  fList->layout()->addWidget(region);
  auto* search = Strip(fList, "pnSearch", new QHBoxLayout);
  auto* text = new QLineEdit(search);
  text->setObjectName(QStringLiteral("txtPrjAra"));
  search->layout()->addWidget(text);
  button(search, QStringLiteral("btSearchPrj"));
  fList->layout()->addWidget(search);
  auto* found = Strip(fList, "pnAra", new QHBoxLayout);
  found->layout()->addWidget(new QLabel(QStringLiteral("   Arama sonuçları"), found));
  button(found, QStringLiteral("btCloseSearch"));
  found->hide();
  fList->layout()->addWidget(found);
  auto* grid = new QListWidget(fList);
  grid->setObjectName(QStringLiteral("prjgrid"));
  grid->setEnabled(false);
  fList->layout()->addWidget(grid);
  auto* paging = Strip(fList, "pnPaging", new QHBoxLayout);
  button(paging, QStringLiteral("btnPageP"));
  auto* pages = new QComboBox(paging);
  pages->setObjectName(QStringLiteral("cmbPrjPage"));
  pages->setEnabled(false);
  paging->layout()->addWidget(pages);
  button(paging, QStringLiteral("btnPageF"));
  button(paging, QStringLiteral("btRefreshPrjList"));
  button(paging, QStringLiteral("tbStop"));
  button(paging, QStringLiteral("tbOnay"));
  fList->layout()->addWidget(paging);
  fList->hide();
  central->layout()->addWidget(fList);

  // The caption strip: state button, image and zoom buttons.
  fPropsCaption = Strip(central, "pnPropsCaption", new QVBoxLayout);
  button(fPropsCaption, QStringLiteral("stBar"));
  auto* image = new QLabel(QStringLiteral("Özellikler"), fPropsCaption);
  image->setObjectName(QStringLiteral("imgPropLabel"));
  fPropsCaption->layout()->addWidget(image);
  for (const QString& name : BarLayout(QStringLiteral("zoom")))
    button(fPropsCaption, name);
  // The cast holds because Strip was given a QVBoxLayout for this widget; changing the layout type
  // there means changing it here as well. The stretch keeps the buttons at the top.
  static_cast<QVBoxLayout*>(fPropsCaption->layout())->addStretch(1);
  // The strip and its label both need the filter: a press on the label is delivered to the label
  // first. eventFilter recognises the strip by pointer and the label by its object name.
  fPropsCaption->installEventFilter(this);
  image->installEventFilter(this);
  central->layout()->addWidget(fPropsCaption);

  // The side panel for the property editor's panels.
  fSideZemin = Strip(central, "pnSideZemin", new QVBoxLayout);
  fSide = Strip(fSideZemin, "pnSide", new QVBoxLayout);
  fBot = Strip(fSideZemin, "pnBot", new QVBoxLayout);
  fSideZemin->layout()->addWidget(fSide);
  static_cast<QVBoxLayout*>(fSideZemin->layout())->addStretch(1);
  fSideZemin->layout()->addWidget(fBot);
  central->layout()->addWidget(fSideZemin);
  setCentralWidget(central);
  // Sets the starting width through the same method as later changes, so width and stBar's check
  // state agree from the start. It needs fSideZemin, hence its place after the panel is built.
  SetSidePanelExpanded(false);

  // The bottom strip: signatures, the status bar and the hidden approval strip.
  fSignStrip = Strip(this, "pnEkButons", new QHBoxLayout);
  auto* inner = Strip(fSignStrip, "pnEkBtnInner", new QHBoxLayout);
  for (const QString& name : BarLayout(QStringLiteral("sign")))
    button(inner, name);
  fSignStrip->layout()->addWidget(inner);
  statusBar()->addWidget(fSignStrip);
  auto* status = Strip(this, "prgStat", new QHBoxLayout);
  for (int i = 0; i < 5; ++i) {
    fStatus[i] = new QLabel(status);
    fStatus[i]->setObjectName(QStringLiteral("prgStat%1").arg(i));
    fStatus[i]->setMinimumWidth(kStatusWidths[i]);
    fStatus[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->layout()->addWidget(fStatus[i]);
  }
  // The last panel takes the text: it widens with the window.
  fStatus[4]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  statusBar()->addWidget(status, 1);
  fWeb = Strip(this, "pnWeb", new QHBoxLayout);
  button(fWeb, QStringLiteral("btWeb"));
  auto* stLabel = new QLabel(fWeb);
  stLabel->setObjectName(QStringLiteral("stLabel"));
  fWeb->layout()->addWidget(stLabel);
  statusBar()->addPermanentWidget(fWeb);
  fWeb->hide();
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void TfrmMain::Wire(const QString& Name, std::function<void()> Command)
{
  // Registering a name twice replaces the earlier command. Having an entry here is also what
  // IsWired tests, so wiring decides whether SetAllowed may enable the action.
  fCommands[Name] = std::move(Command);
}

// Wraps a view command so that it runs on the view active when the action is triggered, not the
// one active when it was wired. Without an active view it does nothing.
void TfrmMain::WireView(const QString& Name, void (*Command)(TOxProjeView&))
{
  Wire(Name, [this, Command] {
    if (fActiveView)
      Command(*fActiveView);
  });
}

// The counterpart of WireView for commands that act on the active drawing directly.
void TfrmMain::WireCad(const QString& Name, void (*Command)(TVectrune&))
{
  Wire(Name, [this, Command] {
    if (fActiveCad)
      Command(*fActiveCad);
  });
}

// Fills fCommands. Names left out stay disabled through SetAllowed and get the placeholder hint at
// the end, so a new command has to be wired before that last loop.
void TfrmMain::WireCommands()
{
  Wire(QStringLiteral("tbNew"), [this] { NewDocument(); });
  Wire(QStringLiteral("tbOpen"), [this] { OpenDocument(); });
  Wire(QStringLiteral("tbSave"), [this] {
    if (!fActiveView)
      return;
    fActiveView->SaveProject(false);
    UpdateSignButtons(ActiveProject());
  });
  Wire(QStringLiteral("mnuSaveAs"), [this] {
    if (!fActiveView)
      return;
    fActiveView->SaveProjectAs();
    UpdateSignButtons(ActiveProject());
  });
  Wire(QStringLiteral("mnuKapat"), [this] { close(); });
  WireView(QStringLiteral("tbUndo"), [](TOxProjeView& V) { V.CustomUndo(false); });
  WireView(QStringLiteral("mnuRedo"), [](TOxProjeView& V) { V.CustomUndo(true); });
  WireView(QStringLiteral("tbCopy"), [](TOxProjeView& V) { V.MarkCopySource(); });
  WireView(QStringLiteral("tbPaste"), [](TOxProjeView& V) { V.Paste(); });
  // "Sil" from the menu deletes only while the drawing has the keyboard
  // focus (a Del typed in a box stays the box's); the button always does.
  Wire(QStringLiteral("mnuSil"), [this] {
    QWidget* focus = QApplication::focusWidget();
    if (fActiveCad && focus && (focus == fActiveCad || fActiveCad->isAncestorOf(focus)))
      fActiveCad->DeleteSelection();
  });
  WireCad(QStringLiteral("tbSil"), [](TVectrune& C) { C.DeleteSelection(); });
  WireView(QStringLiteral("tbKontrol"), [](TOxProjeView& V) { V.CheckProject(); });
  const char* const tabItems[] = {"mnuMimariPlan", "mnuTesisatPlani", "mnuProjeGorunum"};
  // The menu items move the tab instead of setting the mode themselves. The change then passes
  // through ViewTabChanged, which can refuse it and put the old tab back; choosing the current tab
  // again has no effect.
  for (int i = 0; i < 3; ++i)
    Wire(QLatin1String(tabItems[i]), [this, i] { fViewTabs->setCurrentIndex(i); });
  WireView(QStringLiteral("mnuDetayPenceresi"), [](TOxProjeView& V) { V.SetDetailWindow(0); });
  WireCad(QStringLiteral("sbZoomIn"), [](TVectrune& C) { C.ExecuteCommand(cmZoomIn); });
  WireCad(QStringLiteral("sbZoomOut"), [](TVectrune& C) { C.ExecuteCommand(cmZoomOut); });
  WireCad(QStringLiteral("sbActualSize"), [](TVectrune& C) { C.ActualSize(); });
  WireCad(QStringLiteral("sbFitToWindow"), [](TVectrune& C) { C.FitToWindow(); });
  // The click has already toggled the checkable action, so the new state is read from it and the
  // panel width follows.
  Wire(QStringLiteral("stBar"), [this] { SetSidePanelExpanded(Action(QStringLiteral("stBar"))->isChecked()); });

  using TStart = void (*)(TOxProjeView&);
  const std::pair<const char*, TStart> tools[] = {
      {"tbSelect", [](TOxProjeView& V) { V.StartSelectTool(); }},
      {"tbRoom", [](TOxProjeView& V) { V.StartRoomTool(); }},
      {"tbWall", [](TOxProjeView& V) { V.StartWallTool(); }},
      {"tbMove", [](TOxProjeView& V) { V.StartMoveDrawingTool(); }},
      {"tbRow", [](TOxProjeView& V) { V.StartRowTool(); }},
      {"tbVertex", [](TOxProjeView& V) { V.StartReferencePointTool(); }},
      {"tbLine", [](TOxProjeView& V) { V.StartLineTool(); }},
      {"tbHat", [](TOxProjeView& V) { V.StartPipeTool(); }},
      {"tbHatMove", [](TOxProjeView& V) { V.StartKnotMoveTool(); }},
      {"tbMirror", [](TOxProjeView& V) { V.StartMirrorTool(); }},
      {"tbZoom", [](TOxProjeView& V) { V.StartZoomTool(); }},
      {"tbDZoom", [](TOxProjeView& V) { V.StartDetailZoomTool(); }}};
  for (const auto& tool : tools) {
    const QString name = QLatin1String(tool.first);
    const TStart start = tool.second;
    // Tools without an entry in kToolClasses, such as tbSelect, are wired in any case. For the
    // others a missing figure class leaves the name unwired: if TMirror is not registered,
    // tbMirror stays disabled.
    const auto cls = kToolClasses.find(name);
    if (cls != kToolClasses.end() && !FindFigureClass(cls->second))
      continue;  // the figure class of its tool is not in this program
    Wire(name, [this, name, start] {
      if (!fActiveView)
        return;
      start(*fActiveView);
      // The tool buttons are one group: pressing this one raises the others.
      Action(name)->setChecked(true);
    });
  }
  // Everything else stays a placeholder.
  for (const auto& [name, action] : fActions)
    if (!IsWired(name))
      action->setToolTip(PlaceholderHint());
}

QAction* TfrmMain::Action(const QString& Name) const
{
  const auto it = fActions.find(Name);
  return it != fActions.end() ? it->second : nullptr;
}

bool TfrmMain::IsWired(const QString& Name) const
{
  return fCommands.count(Name) != 0;
}

QMenu* TfrmMain::Menu(const QString& Path) const
{
  const auto it = fMenus.find(Path);
  return it != fMenus.end() ? it->second : nullptr;
}

QToolBar* TfrmMain::ToolBar(const QString& Bar) const
{
  const auto it = fBars.find(Bar);
  return it != fBars.end() ? it->second : nullptr;
}

// Enables an action when three things hold: the caller allows it, a command is wired for it, and
// the table does not mark it mafDisabled. An unknown name is ignored.
void TfrmMain::SetAllowed(const QString& Name, bool Allowed)
{
  QAction* action = Action(Name);
  const TMainActionDef* def = FindMainAction(Name);
  if (!action || !def)
    return;
  action->setEnabled(Allowed && IsWired(Name) && !(def->Flags & mafDisabled));
}

void TfrmMain::NewDocument()
{
  EnsureDocument();
  if (fShowProOnNew && ActiveProject())
    ProjectDialog(ActiveProject());
}

// Asks for a project file and opens it on the first storey. An empty file name ends the command
// and leaves the current document as it is.
void TfrmMain::OpenDocument()
{
  const QString file = TUi::Current().OpenFileName(
      QStringLiteral("Proje Aç"), QStringLiteral("OrnaVex Beta Proje Dosyası|*.opt"),
      QCoreApplication::applicationDirPath() + QStringLiteral("/Projeler/"));
  if (file.isEmpty())
    return;
  OpenInDocument(file, true);
}

// Loads a file into the single document window, creating the window if there is none. Returns
// false when the view does not open the file; the tab and storey are then not touched here.
// FirstStorey is true for the open dialog and false for the recent list, which keeps the storey
// the view has after loading.
bool TfrmMain::OpenInDocument(const QString& File, bool FirstStorey)
{
  // EnsureDocument is called only without a document, since on an existing one it would start a
  // new project before the file is even opened.
  if (!fDocument)
    EnsureDocument();
  TOxProjeView* view = fActiveView ? fActiveView : (fDocument ? fDocument->View() : nullptr);
  if (!view || !view->OpenProject(File))
    return false;
  // Goes through ViewTabChanged if another tab was current, so it comes after the load, when the
  // view already holds the opened project.
  fViewTabs->setCurrentIndex(0);
  if (FirstStorey)
    view->SetActiveKat(0);
  // Comes last, after the tab and storey changes, so the stored state is the one the user first
  // sees.
  view->Proje->StoreSavedState();
  return true;
}

void TfrmMain::RecentItem(int Index)
{
  const QStringList& list = RecentProjects();
  if (Index < 0 || Index >= list.size() || !QFileInfo::exists(list[Index]))
    return;
  OpenInDocument(list[Index], false);
}

// Replaces the recent entries in the "Dosya" menu with the present list, placed before fRecentEnd
// and followed by a separator. An empty list leaves no separator behind.
void TfrmMain::RebuildRecentMenu()
{
  QMenu* file = Menu(QStringLiteral("Dosya"));
  for (QAction* action : fRecent) {
    file->removeAction(action);
    // Deleted later rather than at once: opening a recent project raises deSaved, which rebuilds
    // this menu while the clicked action is still delivering its signal.
    action->deleteLater();
  }
  fRecent.clear();
  const QStringList list = RecentProjects();
  const QFontMetrics metrics(font());
  for (int i = 0; i < list.size(); ++i) {
    auto* action = new QAction(metrics.elidedText(list[i], Qt::ElideMiddle, 150), file);
    action->setData(i);
    action->setToolTip(list[i]);
    // The action keeps just its index into the list, so the menu has to be rebuilt whenever the
    // list changes, as the deSaved branch of DocumentEvent does. Otherwise an entry would open a
    // different file from the one it shows.
    connect(action, &QAction::triggered, this, [this, i] { Guarded([&] { RecentItem(i); }); });
    file->insertAction(fRecentEnd, action);
    fRecent.push_back(action);
  }
  if (!list.isEmpty()) {
    auto* separator = new QAction(file);
    separator->setSeparator(true);
    file->insertAction(fRecentEnd, separator);
    fRecent.push_back(separator);
  }
}

// Leaves out the separator that RebuildRecentMenu stores in the same list for removal.
QList<QAction*> TfrmMain::RecentActions() const
{
  QList<QAction*> items;
  for (QAction* action : fRecent)
    if (!action->isSeparator())
      items.push_back(action);
  return items;
}

// Qt keeps override cursors on a stack, so a call with true needs a matching call with false; two
// calls with true need two with false before the normal cursor returns.
void TfrmMain::TMainShell::SetBusy(bool On)
{
  if (On)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TfrmMain::TMainShell::ClearReportWindow()
{
  if (TfrmReport* window = fMain.fReportWindow.data()) {
    // A shown window keeps which rows were open; a hidden one starts afresh.
    if (window->isVisible())
      window->CollectExpandedCodes();
    else
      window->ForgetExpandedCodes();
  }
}

// Shows the results of the current check report. The window is created on first use and reused
// afterwards; if the current report is not a TCheckReport, nothing happens.
void TfrmMain::TMainShell::ShowCheckReport(int32_t Level)
{
  auto* report = dynamic_cast<TCheckReport*>(ICheckReport::Current());
  if (!report)
    return;
  if (!fMain.fReportWindow) {
    fMain.fReportWindow = new TfrmReport(*report, &fMain);
    // Makes the report a separate top-level window although it has the main window as parent. Qt
    // hides a widget when its window flags change, so this belongs before show().
    fMain.fReportWindow->setWindowFlag(Qt::Window);
  }
  fMain.fReportWindow->LoadResults(Level);
  fMain.fReportWindow->show();
  fMain.fReportWindow->raise();
}

void TfrmMain::TMainShell::Beep()
{
  QApplication::beep();
}

bool TfrmMain::ProjectDialog(TOxProje* /*Proje*/)
{
  return false;
}

// ---------------------------------------------------------------------------
// The active document
// ---------------------------------------------------------------------------

TOxProje* TfrmMain::ActiveProject() const
{
  return fActiveView ? fActiveView->Proje.get() : nullptr;
}

// The three pointers change together, and commands test them for null before use. The document
// window passes itself, its view and its drawing here when it is activated.
void TfrmMain::SetActiveDocument(TfrmDocument* Doc, TOxProjeView* View, TVectrune* Cad)
{
  fActiveDoc = Doc;
  fActiveView = View;
  fActiveCad = Cad;
}

// Returns the one document window with a new project in it. An existing window is reused and its
// view starts a new project; otherwise a window is created, which brings its own new project.
TfrmDocument* TfrmMain::EnsureDocument()
{
  if (fDocument) {
    if (TOxProjeView* view = fDocument->View())
      view->NewProject();
    return fDocument;
  }
  auto* doc = new TfrmDocument(
      this, [this](TfrmDocument* Sender, uint32_t Event, const QString* Text) { DocumentEvent(Sender, Event, Text); });
  // Set before the sub-window is added and shown, because the activation handler acts only on a
  // widget equal to fDocument.
  fDocument = doc;
  QMdiSubWindow* sub = fMdi->addSubWindow(doc);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->showMaximized();
  fMdi->setActiveSubWindow(sub);
  // Showing the sub-window normally activates the document through subWindowActivated. This call
  // covers the case where that has not happened yet, so callers can count on the active pointers
  // being set.
  if (fActiveDoc != doc)
    doc->Activate();
  return doc;
}

// Runs inside the document's destructor, so it just drops the pointers before the view and drawing
// are freed. The active pointers are also cleared when no active document is recorded, so that no
// view or drawing is left behind on its own.
void TfrmMain::DocumentGone(TfrmDocument* Doc)
{
  if (fActiveDoc == Doc || !fActiveDoc) {
    fActiveDoc = nullptr;
    fActiveView = nullptr;
    fActiveCad = nullptr;
  }
  if (fDocument == Doc)
    fDocument = nullptr;
  if (fClosingDown)
    return;
  // Queued so that the toolbar update runs after the document's destructor has finished. With this
  // window as context object, the call is dropped if the window is destroyed first.
  QMetaObject::invokeMethod(this, [this] { Guarded([this] { DocumentClosed(); }); }, Qt::QueuedConnection);
}

void TfrmMain::DocumentClosed()
{
  // A new document may have been created between the queuing and this call; its pointers must then
  // be kept.
  if (!fDocument)
    SetActiveDocument(nullptr, nullptr, nullptr);
  UpdateToolbarState();
}

// Closes the document's sub-window first, which lets the document ask about unsaved changes. If
// the sub-window refuses, the main window stays open.
void TfrmMain::closeEvent(QCloseEvent* Event)
{
  bool mayClose = true;
  Guarded([&] {
    // Set to false on entry and back to true at the very end, so a body that stops halfway, by the
    // early return or by an exception, leaves the window open.
    mayClose = false;
    if (fDocument) {
      if (QWidget* sub = fDocument->parentWidget(); sub && !sub->close())
        return;
    }
    mayClose = true;
  });
  if (mayClose)
    Event->accept();
  else
    Event->ignore();
}

// Turns a mouse press on the caption strip or its label into a panel toggle and consumes the
// event. Other events go on to the base class.
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::MouseButtonPress && Watched->isWidgetType() &&
      (Watched == fPropsCaption || Watched->objectName() == QLatin1String("imgPropLabel"))) {
    Guarded([this] { SidePanelCaptionClicked(); });
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Document events and command state
// ---------------------------------------------------------------------------

void TfrmMain::DocumentEvent(TfrmDocument* /*Sender*/, uint32_t Event, const QString* Text)
{
  switch (Event) {
  case deActivated:
    // The property editor binds itself to the project here once it exists.
    break;
  case deOpenRequest:
    OpenDocument();
    break;
  case deProjectChanged:
    MenusByProjectType(ActiveProject());
    break;
  case deSaved:
    if (TOxProje* proje = ActiveProject(); proje && QFileInfo::exists(proje->FileName)) {
      AddRecentProject(proje->FileName);
      RebuildRecentMenu();
    }
    break;
  case deViewModeChanged:
    if (fActiveView) {
      fSyncingTabs = true;
      fViewTabs->setCurrentIndex(fActiveView->ViewMode);
      // Read back from the tab bar rather than copied from ViewMode, since QTabBar ignores an
      // index out of range. fViewTab thus names a tab that exists when ViewTabChanged returns to
      // it.
      fViewTab = fViewTabs->currentIndex();
      fSyncingTabs = false;
      UpdateToolbarState();
    }
    break;
  case deStatusText:
    // Activation raises this event without a text; the last panel is then emptied while the other
    // four are refreshed from the project and drawing.
    StatusBar(Text ? *Text : QString());
    break;
  default:
    // 15, 19, 22 and numbers nobody raises: nothing to do.
    break;
  }
}

void TfrmMain::MenusByProjectType(TOxProje* Proje)
{
  if (!Proje)
    return;
  const bool addition = Proje->IsAdditionProject();
  // live implies addition, which leaves three cases. An addition project on the live line shows
  // mnuCanliHatBaslat, the live-line submenu and mnuKutuEkle; another addition project shows
  // mnuKutuEkle, mnuKolonDikmesi and mnuKolonSistemi; any other project shows none of them.
  const bool live = addition && Proje->StartsFromLiveLine();
  Action(QStringLiteral("mnuCanliHatBaslat"))->setVisible(live);
  Menu(QStringLiteral("Proje/Canlı Hat Servis Basıncı"))->menuAction()->setVisible(live);
  Action(QStringLiteral("mnuKutuEkle"))->setVisible(live || addition);
  Action(QStringLiteral("mnuKolonDikmesi"))->setVisible(addition && !live);
  Action(QStringLiteral("mnuKolonSistemi"))->setVisible(addition && !live);
  SyncToolButton();
  UpdateSignButtons(Proje);
}

// Refreshes all five panels, not just the text. Without a project or drawing it returns at once
// and the panels keep what they showed.
void TfrmMain::StatusBar(const QString& Text)
{
  TOxProje* proje = ActiveProject();
  if (!proje || !fActiveCad)
    return;
  fStatus[0]->setText(fActiveCad->SnapToNearPoint() ? QStringLiteral("SNAP ON") : QStringLiteral("SNAP OFF"));
  fStatus[1]->setText(proje->IsAdditionProject() ? QStringLiteral("İLAVE") : QStringLiteral("KOLON"));
  fStatus[2]->setText(proje->HeatingType == 1 ? QStringLiteral("MERKEZİ") : QStringLiteral("BİREYSEL"));
  fStatus[3]->setText(proje->IsDetachedHouse() ? QStringLiteral("MÜSTAKİL") : QString());
  fStatus[4]->setText(Text);
}

QString TfrmMain::StatusPanel(int I) const
{
  return I >= 0 && I < 5 ? fStatus[I]->text() : QString();
}

// Checks the button of the view's current tool. The range 0 to 13 matches the 14 entries of
// kToolButtons; numbers 1 and 12 share tbHat, 0 and 13 share tbSelect. setChecked does not emit
// triggered, so the tool is not started again.
void TfrmMain::SyncToolButton()
{
  if (!fActiveView || fActiveView->ToolKind < 0 || fActiveView->ToolKind > 13)
    return;
  Action(QLatin1String(kToolButtons[fActiveView->ToolKind]))->setChecked(true);
}

// Recomputes the enabled state from the document and view mode. The first loop sets the actions
// from the table, and the mode rules then only take away, so the two steps cannot be swapped.
void TfrmMain::UpdateToolbarState()
{
  const bool hasDoc = fDocument != nullptr;
  const int32_t mode = fActiveView ? fActiveView->ViewMode : 0;
  for (const TMainActionDef& def : MainActionTable())
    SetAllowed(QString::fromUtf8(def.Name), hasDoc || !(def.Flags & mafNeedsDocument));
  // The view mode takes the tools that do not fit it.
  for (const TModeRule& rule : kModeRules) {
    // In mode 0 tbHat (false, true) is switched off and tbRoom (true, false) is left as it was. In
    // mode 1 it is the reverse, and tbVertex and tbLine fit both.
    const bool fits = mode == 0 ? rule.Plan : mode == 1 ? rule.Installation : false;
    if (!fits)
      Action(QLatin1String(rule.Button))->setEnabled(false);
  }
  fViewTabs->setEnabled(hasDoc);
  UpdateSignButtons(ActiveProject());
  // Without a document an open side panel is folded. As it is expanded here, the caption click can
  // only close it.
  if (!hasDoc && SidePanelExpanded())
    SidePanelCaptionClicked();
}

void TfrmMain::UpdateSignButtons(TOxProje* Proje)
{
  // Showing a signature needs the certificate window; until it comes the
  // buttons only tell whether the project carries the signature.
  SetAllowed(QStringLiteral("btnMImza"), Proje && !Proje->AuthorSignature.isEmpty());
  SetAllowed(QStringLiteral("btnOImza"), Proje && !Proje->ApprovalSignature.isEmpty());
}

// Switches the view mode after a tab change, if there is a view and it agrees. Otherwise the tab
// bar has already moved, so it is set back to fViewTab, with fSyncingTabs raised to keep that
// correction from coming back here as another request.
void TfrmMain::ViewTabChanged(int Index)
{
  if (!fActiveView || !fActiveView->CanChangeViewTab(Index)) {
    fSyncingTabs = true;
    fViewTabs->setCurrentIndex(fViewTab);
    fSyncingTabs = false;
    return;
  }
  // Recorded before the mode changes, so that a refused change later on returns to this tab.
  fViewTab = Index;
  fActiveView->SetViewMode(Index);
  fActiveView->BuildKatView();
  UpdateToolbarState();
}

// ---------------------------------------------------------------------------
// Side panel
// ---------------------------------------------------------------------------

bool TfrmMain::SidePanelExpanded() const
{
  return Action(QStringLiteral("stBar"))->isChecked();
}

// The check state of stBar is the record of whether the panel is open, so width and state are set
// together here. setChecked does not emit triggered, so the stBar command is not run again.
// Folded, the panel keeps a width of 2 pixels.
void TfrmMain::SetSidePanelExpanded(bool Expanded)
{
  Action(QStringLiteral("stBar"))->setChecked(Expanded);
  fSideZemin->setFixedWidth(Expanded ? SidePanelWidth : 2);
}

// Folding works even while stBar is disabled, which lets UpdateToolbarState close the panel when
// the document is gone; opening requires stBar to be enabled.
void TfrmMain::SidePanelCaptionClicked()
{
  if (SidePanelExpanded())
    SetSidePanelExpanded(false);
  else if (Action(QStringLiteral("stBar"))->isEnabled())
    SetSidePanelExpanded(true);
}
