/*
 * Drives the view that joins a project to the drawing surface, with a recording shell and scripted
 * dialog answers in place of the real window. The view creates its own project, lists the active
 * storey's figures in the drawing and rebuilds that list when the mode or storey changes. Figures
 * belong to the project or its plans while the drawing just lists them, so many tests check who
 * frees what and that no remembered pointer survives a deletion. The last group covers building
 * gas company requests and handling the replies.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "platform/Canvas.h"
#include "platform/Cp1254.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "project/OxRegions.h"
#include "project/TKatInfo.h"
#include "project/TOxProjeView.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

/// The shell stand-in: records panel updates and the bindings.
class RecordingShell : public IViewShell {
public:
  bool HasPropertyEditor() override { return true; }
  void BindProje(TOxProje* P, TVectrune*, TOxProjeView*) override { Bound.push_back(P); }
  void UpdatePanel(int32_t N) override
  {
    // Recorded before the possible failure, so a failed call and its retry both show up in the
    // list.
    Panels.push_back(N);
    if (N == FailOnce) {
      // Disarmed before throwing, so the retry of the same panel succeeds.
      FailOnce = -1;
      throw std::runtime_error("panel");
    }
  }
  void ApplyFirmToProje(TOxProje*) override { ++FirmApplied; }
  bool WholeBuilding3D() override { return Whole; }
  std::vector<TOxProje*> Bound;
  std::vector<int32_t> Panels;
  int32_t FailOnce = -1;
  int FirmApplied = 0;
  bool Whole = false;
};

class ViewTest : public DocumentFileTest {
protected:
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    // A small surface that paints only when asked keeps the tests cheap.
    Cad.resize(160, 120);
    Cad.SetAutoRepaint(false);
    // The view makes its own project, so these tests work on View->Proje through P() and not on
    // the base fixture's document.
    View = std::make_unique<TOxProjeView>(&Cad, &Shell);
  }
  void TearDown() override
  {
    // The view points at the drawing and the shell, so it is released first and explicitly.
    View.reset();
    DocumentFileTest::TearDown();
  }
  TOxProje& P() { return *View->Proje; }
  // Gives null when no plan is active; the pointer is looked up anew because pasting or undo can
  // replace the plan.
  FakePlan* ActivePlan() { return dynamic_cast<FakePlan*>(P().ActiveNet); }
  FakeNetwork* Net() { return dynamic_cast<FakeNetwork*>(P().PipeFigure()); }
  /// Basement, ground, two normal storeys; all shown.
  void FourStoreys()
  {
    // The basement is sorted in below the ground storey, so the ground storey moves to index 1 and
    // the normal storeys take 2 and 3.
    P().AddKat(kkBodrum, 250);
    P().AddKat(kkNormal, 280);
    P().AddKat(kkNormal, 280);
    P().UpdateKatElevations();
    // Rebuilds the tab list, whose indexes SetActiveKat takes; without it the new storeys would
    // have no tabs.
    View->KatListChanged();
  }
  std::vector<TFigure*> Listed() const
  {
    std::vector<TFigure*> out;
    for (int32_t i = 0; i < Cad.FigureCount(); ++i)
      out.push_back(Cad.GetFigure(i));
    return out;
  }

  // The surface and the shell are declared before the view that points at them, so they are also
  // destroyed after it.
  TVectrune Cad;
  RecordingShell Shell;
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
  std::unique_ptr<TOxProjeView> View;
};

/// A figure of a given class name (stairs and slabs are made elsewhere); counts the living ones.
class NamedFigure : public TFigure {
public:
  NamedFigure(const TFigureClass& Class, TLayer* L, uint8_t Mode, TVRDrawing* D) : TFigure(Class, L, Mode, D)
  {
    ++Alive;
  }
  ~NamedFigure() override { --Alive; }
  static inline int Alive = 0;
};
}  // namespace

TEST_F(ViewTest, CreationAddsTheLayersAndAttachesANewProject)
{
  // One layer comes with the drawing and the view adds three, so its own start at index 1.
  ASSERT_EQ(Cad.LayerCount(), 4);
  EXPECT_EQ(Cad.GetLayer(1)->Name, "Tesisat");
  EXPECT_EQ(Cad.GetLayer(2)->Name, "Mimari");
  EXPECT_EQ(Cad.GetLayer(3)->Name, "Proje");
  EXPECT_EQ(Shell.FirmApplied, 1);
  ASSERT_FALSE(Shell.Bound.empty());
  EXPECT_EQ(Shell.Bound.back(), View->Proje.get());
  EXPECT_EQ(View->ActiveKatTab, 0);
  EXPECT_EQ(View->CopyKatIndex, -1);
  // Setting up the project and applying the firm's data must not count as a user's change.
  EXPECT_FALSE(P().IsModified());
  EXPECT_EQ(P().Cad, &Cad);
}

TEST_F(ViewTest, EachViewModePutsTheStoreyOnItsLayers)
{
  FourStoreys();
  TFigure* line = P().AddPlanFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, &Cad));
  View->SetActiveKat(1);
  // Modes 0, 1 and 2 activate layers 2, 1 and 3. The values 3 and 7 are out of range and fall back
  // to mode 0.
  const struct {
    int32_t Mode, Expected, ActiveLayer;
    TDetailStyle Style;
    bool PlanFigures;
  } cases[] = {
      {0, 0, 2, dsZoom, true}, {1, 1, 1, dsIsometry, true}, {2, 2, 3, dsZoom, false},
      {3, 0, 2, dsZoom, true}, {7, 0, 2, dsZoom, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    View->SetViewMode(c.Mode);
    EXPECT_EQ(View->ViewMode, c.Expected);
    EXPECT_EQ(P().ViewMode, c.Expected);
    EXPECT_EQ(Cad.ActiveLayer(), c.ActiveLayer);
    EXPECT_EQ(Cad.DetailStyle(), c.Style);
    EXPECT_EQ(P().ActiveKat, P().Kats[1]);
    // The order matters: the plan comes first, then the network, then the free plan figures, which
    // the sheet mode leaves out.
    std::vector<TFigure*> expected{P().Kats[1]->PlanFigure(), P().PipeFigure()};
    if (c.PlanFigures)
      expected.push_back(line);
    EXPECT_EQ(Listed(), expected);
    // Plan and network keep their own layers whatever the mode; what changes is which layer is
    // active.
    EXPECT_EQ(P().Kats[1]->PlanFigure()->Layer, Cad.GetLayer(2));
    EXPECT_EQ(P().PipeFigure()->Layer, Cad.GetLayer(1));
  }
}

TEST_F(ViewTest, EachViewModeSetsThePlanAndNetworkMarksOfTheStorey)
{
  FourStoreys();
  View->SetActiveKat(1);
  FakePlan* plan = ActivePlan();
  // Mode 0 comes a second time at the end to show that the marks are set back and not just
  // switched on once.
  const struct {
    int32_t Mode;
    bool Detail, Sheet;
  } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}, {0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    // Counted before the switch, so that the checks can demand exactly one clearing per rebuild.
    const int planClears = plan->SelectionClears, netClears = Net()->SelectionClears;
    Cad.SelectFigure(plan);
    View->SetViewMode(c.Mode);
    EXPECT_FALSE(plan->Selected());  // the rebuild deselects all
    EXPECT_TRUE(plan->Current);
    EXPECT_TRUE(plan->InProject);
    EXPECT_EQ(plan->DetailMark, c.Detail);
    EXPECT_EQ(plan->BoundDrawing, &Cad);
    EXPECT_EQ(plan->BoundProject, static_cast<IPlanProject*>(&P()));
    EXPECT_EQ(plan->PageHeight, P().PageHeight);
    EXPECT_EQ(Net()->SheetMode, c.Sheet);
    EXPECT_EQ(Net()->ViewPlan, plan);
    // The network shows the pipes of one storey, so its height band has to follow that storey's
    // bottom and top.
    EXPECT_EQ(Net()->BandBottom, P().Kats[1]->BottomLevel());
    EXPECT_EQ(Net()->BandTop, P().Kats[1]->TopLevel());
    EXPECT_EQ(plan->SelectionClears, planClears + 1);
    EXPECT_EQ(Net()->SelectionClears, netClears + 1);
  }
  // Another storey: the previous plan is no longer current; a storey hidden
  // from the project (its tab kept until the list is rebuilt) is marked so.
  P().Kats[3]->ShownInProject = 0;
  View->SetActiveKat(3);
  EXPECT_FALSE(plan->Current);
  EXPECT_TRUE(ActivePlan()->Current);
  EXPECT_FALSE(ActivePlan()->InProject);
  EXPECT_EQ(Net()->ViewPlan, ActivePlan());
  EXPECT_EQ(Net()->BandTop, P().Kats[3]->TopLevel());
}

TEST_F(ViewTest, PipeAndKnotMoveToolsMarkTheNetworkAndUndoRestartsThePipeTool)
{
  FourStoreys();
  View->SetActiveKat(1);
  View->SetViewMode(1);
  // Each row names a tool starter by member pointer and the marks the network should carry
  // afterwards. Moving knots counts as a pipe tool with the move mark added.
  const struct {
    const char* Name;
    void (TOxProjeView::*Start)();
    int32_t Tool;
    bool Pipe, Move, Targets;
  } cases[] = {
      {"pipe", &TOxProjeView::StartPipeTool, TOxProjeView::tkPipe, true, false, true},
      {"knot move", &TOxProjeView::StartKnotMoveTool, TOxProjeView::tkKnotMove, true, true, true},
      {"select", &TOxProjeView::StartSelectTool, TOxProjeView::tkSelect, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Emptied for each tool, so that a Targets entry can only come from the start just made.
    Net()->Log.clear();
    (View.get()->*c.Start)();
    EXPECT_EQ(View->ToolKind, c.Tool);
    EXPECT_EQ(Net()->PipeTool, c.Pipe);
    // Starting the select tool has to take back both marks, or the network would go on behaving as
    // if a pipe were being drawn.
    EXPECT_EQ(Net()->KnotMove, c.Move);
    EXPECT_EQ(Net()->Log.contains("Targets"), c.Targets);
  }
  // An undo rebuilds the view with the select tool; the pipe tool comes back
  // in installation view only.
  View->StartPipeTool();
  View->CustomUndo(false);
  EXPECT_EQ(View->ToolKind, TOxProjeView::tkPipe);
  EXPECT_TRUE(Net()->Selected());
  View->SetViewMode(0);
  // The same undo in plan view stays with the select tool, since pipes are drawn in installation
  // view.
  View->CustomUndo(false);
  EXPECT_EQ(View->ToolKind, TOxProjeView::tkSelect);
}

TEST_F(ViewTest, StoreyCommandsReachThePlanAndTheNetwork)
{
  FourStoreys();
  View->SetActiveKat(2);
  FakePlan* plan = ActivePlan();
  View->ClearKat();
  EXPECT_EQ(plan->ClearCalls, 1);
  View->SetSelectedRoomKind(U("MUTFAK"));
  EXPECT_EQ(plan->RoomKinds, QStringList{U("MUTFAK")});

  Net()->Log.clear();
  View->AutoDesign();
  // Locks have to go before the design or it would be held by old choices, and the recalculation
  // comes last because it needs the new pipes.
  EXPECT_EQ(Net()->Log, (QStringList{"ClearDesignLocks", "AutoDesign", "Recalculate"}));
  EXPECT_EQ(P().FromFile, 1);

  // The detail window centres on the first selected figure: the plan's
  // selection point, or the network's active knot.
  plan->SelectionPoint = {12, 34, 0};
  Cad.SelectFigure(plan);
  View->CenterDetailOnSelection();
  EXPECT_EQ(Cad.DetailCentre().X, 12);
  EXPECT_EQ(Cad.DetailCentre().Y, 34);
  // The plan is deselected first; it would otherwise remain the first selected figure and decide
  // the centre again.
  Cad.DeselectAll(0);
  Net()->ActiveKnot = Net()->AddKnot({7, 8, 9});
  Cad.SelectFigure(Net());
  View->CenterDetailOnSelection();
  EXPECT_EQ(Cad.DetailCentre().X, 7);
  EXPECT_EQ(Cad.DetailCentre().Y, 8);

  // Without a current plan the plan commands do nothing.
  P().SetActiveKat(nullptr);
  View->ClearKat();
  View->SetSelectedRoomKind(U("SALON"));
  // The counts are still those from before the active storey was cleared.
  EXPECT_EQ(plan->ClearCalls, 1);
  EXPECT_EQ(plan->RoomKinds.size(), 1);
}

TEST_F(ViewTest, DeletingAStoreyFirstDropsTheNetworksPartsOnItsPlan)
{
  FourStoreys();
  View->SetActiveKat(1);
  // Remembered before the deletion and afterwards compared as an address, never followed.
  IPlan* plan = P().Kats[3]->Plan;
  Ui.QueueAnswer(uaYes);
  ASSERT_TRUE(View->DeleteKat(3));
  // The network refers to plans by pointer, so its parts on this plan are dropped before the plan
  // is freed.
  EXPECT_EQ(Net()->Dropped, (std::vector<IPlan*>{plan}));
}

TEST_F(ViewTest, InsertedStairsAndSlabsGoToThePlanOrAreFreedWithoutOne)
{
  static const TFigureClassOf<NamedFigure, TFigureClass> stairsClass(QStringLiteral("TRectStairs"),
                                                                     &TFigure::StaticClass());
  static const TFigureClassOf<NamedFigure, TFigureClass> slabClass(QStringLiteral("TFloor"), &TFigure::StaticClass());
  int hook = 0;
  BeforeChangeHook::Set([&hook] { ++hook; });
  FakePlan* plan = ActivePlan();
  ASSERT_NE(plan, nullptr);
  for (const TFigureClass* c : {static_cast<const TFigureClass*>(&stairsClass), static_cast<const TFigureClass*>(&slabClass)}) {
    SCOPED_TRACE(c->ClassName().toStdString());
    // Ownership passes with the raw pointer to BeforeFigureInsert, which has to give the figure to
    // the plan or free it.
    TFigure* raw = c->NewInstance(Cad.GetLayer(0), 1, &Cad).release();
    TInsertState state = isInsert;
    View->BeforeFigureInsert(raw, state);
    // The drawing must not list the figure as its own, because the plan has taken it over.
    EXPECT_EQ(state, isDontInsert);
    ASSERT_FALSE(plan->StairsTaken.empty());
    EXPECT_EQ(plan->StairsTaken.back().get(), raw);
  }
  EXPECT_EQ(hook, 2);
  // Just the plan and the network are listed; the inserted parts are reached through the plan.
  EXPECT_EQ(Listed().size(), 2u);

  // No current plan: the figure is not inserted and is freed (ASan sees no leak).
  P().SetActiveKat(nullptr);
  const int before = NamedFigure::Alive;
  TInsertState state = isInsert;
  View->BeforeFigureInsert(slabClass.NewInstance(Cad.GetLayer(0), 1, &Cad).release(), state);
  EXPECT_EQ(state, isDontInsert);
  EXPECT_EQ(NamedFigure::Alive, before);
  // Nothing changed in the project, so no further undo entry may be asked for.
  EXPECT_EQ(hook, 2);
}

TEST_F(ViewTest, CyclingVisitsAllModesAndClearsUndoAsSwitchingStoreysDoes)
{
  FourStoreys();
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    // Each round starts with an entry, so an empty list afterwards proves that this cycling step
    // cleared it.
    P().PushSnapshot();
    View->CycleViewMode();
    seen.push_back(View->ViewMode);
    EXPECT_TRUE(P().UndoList.empty());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0}));
  P().PushSnapshot();
  View->SetViewMode(1);
  // Choosing a mode directly keeps the history, unlike cycling or changing the storey.
  EXPECT_EQ(P().UndoList.size(), 1u);
  View->SetActiveKat(2);
  EXPECT_TRUE(P().UndoList.empty());
}

TEST_F(ViewTest, AdditionProjectStoreysOutsideTheProjectOpenInInstallationView)
{
  FourStoreys();
  P().AdditionProject = 1;
  P().Kats[2]->ShownInProject = 0;
  View->KatListChanged();
  // Storey 2 is left out, so the tabs stand for storeys 0, 1 and 3, and tab 2 means storey 3.
  ASSERT_EQ(View->ShownKats.size(), 3u);
  // The tab list holds only shown storeys; one hidden later keeps its tab until the list is rebuilt.
  P().Kats[3]->ShownInProject = 0;
  View->SetActiveKat(2);
  // The storey is outside the project, so the view opens it in mode 1 by itself and refuses the
  // other two tabs.
  EXPECT_EQ(View->ViewMode, 1);
  EXPECT_TRUE(View->CanChangeViewTab(1));
  EXPECT_FALSE(View->CanChangeViewTab(0));
  EXPECT_FALSE(View->CanChangeViewTab(2));
  View->SetActiveKat(0);
  EXPECT_TRUE(View->CanChangeViewTab(0));
}

TEST_F(ViewTest, DeleteKat)
{
  FourStoreys();
  View->SetActiveKat(3);
  // Indexes outside 0 to 3 are turned down before any dialog appears.
  EXPECT_FALSE(View->DeleteKat(-1));
  EXPECT_FALSE(View->DeleteKat(4));
  EXPECT_TRUE(Ui.Calls().empty());

  // Index 1 is the ground storey here, because the basement lies below it.
  EXPECT_FALSE(View->DeleteKat(1));
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, "Zemin Kat Silinemez!");

  Ui.ClearCalls();
  // Answering no must leave all four storeys in place after the question was asked.
  Ui.QueueAnswer(uaNo);
  EXPECT_FALSE(View->DeleteKat(3));
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Seçili olan kat içindeki çizimlerle birlikte silinecektir. Emin misiniz?"));
  EXPECT_EQ(P().Kats.size(), 4u);

  // The active storey with a remembered plan copy goes: nothing points at it afterwards.
  View->MarkCopySource();
  EXPECT_EQ(View->CopyKatIndex, 3);
  const int plans = FakePlan::Alive;
  // Kept as an address to search for; after the deletion it may be compared but not followed.
  TFigure* plan = P().Kats[3]->PlanFigure();
  // Selected on purpose: a deleted plan must leave the selection as well as the figure list.
  Cad.SelectFigure(plan);
  Ui.QueueAnswer(uaYes);
  EXPECT_TRUE(View->DeleteKat(3));
  EXPECT_EQ(FakePlan::Alive, plans - 1);
  EXPECT_EQ(P().Kats.size(), 3u);
  EXPECT_EQ(P().ActiveKat, nullptr);
  EXPECT_EQ(P().ActiveNet, nullptr);
  EXPECT_EQ(View->CopyKind, 0);
  EXPECT_EQ(View->CopyKatIndex, -1);
  for (TFigure* f : Listed())
    EXPECT_NE(f, plan);
  EXPECT_EQ(View->ShownKats.size(), 3u);
  View->Paste();  // a forgotten source does nothing
  // The remaining storeys must still open normally after the active one was deleted; plan and
  // network are then listed.
  View->SetActiveKat(2);
  EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(ViewTest, CopyAndPasteBetweenStoreys)
{
  FourStoreys();
  View->SetActiveKat(1);
  PlanOf(P().Kats[1])->UnitList = "D:1";
  View->MarkCopySource();
  // CopyKind is 0 for nothing remembered, 1 for a plan, 2 for a branch and 3 for a storey's
  // installation.
  EXPECT_EQ(View->CopyKind, 1);
  FakePlan* before = PlanOf(P().Kats[1]);
  View->Paste();  // same storey: nothing
  EXPECT_EQ(PlanOf(P().Kats[1]), before);

  View->SetActiveKat(2);
  View->Paste();
  EXPECT_EQ(PlanOf(P().Kats[2])->UnitList, "D:1");
  // Pasting replaced the plan object, so the drawing's list must hold the new one in the old one's
  // place.
  EXPECT_EQ(Listed().front(), P().Kats[2]->PlanFigure());

  View->PasteToAllKats();
  for (int i : {0, 2, 3}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PlanOf(P().Kats[static_cast<size_t>(i)])->UnitList, "D:1");
  }
  // The source storey is passed over when pasting everywhere; copying onto itself would replace
  // the plan being read.
  EXPECT_EQ(PlanOf(P().Kats[1]), before);

  // A branch: copied from the remembered knot to the active knot; a knot the
  // network no longer holds is forgotten.
  View->SetViewMode(1);
  FakeKnot* from = Net()->AddKnot({1, 2, 3});
  FakeKnot* to = Net()->AddKnot({4, 5, 6});
  Net()->ActiveKnot = from;
  // A selected pipe segment makes the copy command remember the active knot; without one,
  // installation view remembers the whole storey.
  Net()->SelectedSegment = true;
  View->MarkCopySource();
  EXPECT_EQ(View->CopyKind, 2);
  Net()->ActiveKnot = to;
  View->Paste();
  EXPECT_EQ(Net()->Copies.size(), 1u);
  // Erasing frees the remembered knot. Paste therefore has to ask the network whether it still
  // holds the knot before using the pointer.
  Net()->Knots.erase(Net()->Knots.begin());
  View->Paste();
  EXPECT_EQ(Net()->Copies.size(), 1u);
  EXPECT_EQ(View->CopyKind, 0);

  // The installation of a storey.
  Net()->SelectedSegment = false;
  // In installation view with no segment selected, the same command remembers the storey's pipes.
  View->MarkCopySource();
  EXPECT_EQ(View->CopyKind, 3);
  View->SetViewMode(0);
  View->MarkKatInstallationCopySource();  // only in installation view
  EXPECT_EQ(View->CopyKind, 3);
  // Back in plan view the command remembers the plan again, so the meaning depends on the mode at
  // the time of copying.
  View->MarkCopySource();
  EXPECT_EQ(View->CopyKind, 1);
}

TEST_F(ViewTest, ReplacingTheNetworkForgetsARememberedBranch)
{
  View->SetViewMode(1);
  Net()->ActiveKnot = Net()->AddKnot({1, 1, 1});
  Net()->SelectedSegment = true;
  View->MarkCopySource();
  ASSERT_EQ(View->CopyKind, 2);
  // The network is replaced and its knots go with it, so the remembered knot would point at freed
  // memory.
  View->DeleteInstallation();
  EXPECT_EQ(View->CopyKind, 0);
  EXPECT_EQ(View->CopyKnot, nullptr);
  EXPECT_EQ(Listed(), (std::vector<TFigure*>{P().ActiveNet->PlanFigure(), P().PipeFigure()}));
}

TEST_F(ViewTest, InsertedAndDeletedLinesBecomeAndLeavePlanFigures)
{
  int hook = 0;
  BeforeChangeHook::Set([&hook] { ++hook; });
  auto line = std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, &Cad);
  // The drawing hands over a bare pointer on insertion, so the test gives up its ownership in the
  // same way.
  TFigure* raw = line.release();
  TInsertState state = isInsert;
  View->BeforeFigureInsert(raw, state);
  // The project now owns the line. The drawing must not insert it a second time, although it still
  // lists it for display.
  EXPECT_EQ(state, isDontInsert);
  EXPECT_EQ(hook, 1);
  ASSERT_EQ(P().PlanFigures.size(), 1u);
  EXPECT_EQ(P().PlanFigures[0].get(), raw);
  EXPECT_EQ(raw->PenColor, 255u);
  EXPECT_TRUE(Cad.IsListedOnly(raw));
  EXPECT_EQ(raw->Layer, Cad.GetLayer(Cad.ActiveLayer()));

  bool allow = true;
  View->BeforeDelete(raw, allow);
  // The view removes the line itself through the project; if the drawing deleted it too, it would
  // be freed twice.
  EXPECT_FALSE(allow);
  EXPECT_EQ(hook, 2);
  EXPECT_TRUE(P().PlanFigures.empty());
  EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(ViewTest, MoveOfTheWholeDrawingIsOneUndoEntryAndMovesTheModelOnce)
{
  TFigure* line = P().AddPlanFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, &Cad));
  // The line was added straight to the project, so the view is rebuilt to list it in the drawing.
  View->BuildKatView();
  double dx = 5, dy = -2;
  View->MoveAll(dx, dy);
  // The offsets are passed by reference and set to zero, so the drawing does not shift the same
  // figures a second time.
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  ASSERT_EQ(P().UndoList.size(), 1u);
  EXPECT_DOUBLE_EQ(line->GetPoint(1).X, 5);
  EXPECT_DOUBLE_EQ(line->GetPoint(1).Y, -2);
  View->CustomUndo(false);
  // One undo brings back both coordinates because the whole move was recorded as a single entry.
  EXPECT_DOUBLE_EQ(P().PlanFigures[0]->GetPoint(1).X, 0);
}

TEST_F(ViewTest, SelectionChangeUpdatesEveryPanelAndRetriesAFailingOne)
{
  Shell.Panels.clear();
  Shell.FailOnce = 7;
  View->SelectionChange();
  // Panels 1 to 55 are updated and panel 7 is called twice, which makes 56 calls. A failing panel
  // must not keep the later ones from updating.
  ASSERT_EQ(Shell.Panels.size(), 56u);
  EXPECT_EQ(Shell.Panels[6], 7);
  EXPECT_EQ(Shell.Panels[7], 7);
  EXPECT_EQ(Shell.Panels.back(), 55);
  EXPECT_EQ(View->SelectedFigure, nullptr);
  Cad.SelectFigure(P().PipeFigure());
  View->SelectionChange();
  EXPECT_EQ(View->SelectedFigure, P().PipeFigure());
}

TEST_F(ViewTest, GuideLabels)
{
  // m = d * s / 1000 - 0.2 at s = 50.
  const struct {
    // Lengths under one metre are given in centimetres and longer ones in metres, with a decimal
    // comma and no trailing zeros: 24.1234 gives 1.00617 m, shown as 1,01 m.
    double Distance;
    const char* Text;
  } cases[] = {
      {3.9, ""},          // 0.195 m - 0.2 < 0
      {4, "0 cm"},        // exactly the deduction
      {14, "50 cm"},      // 0.7 m
      {10, "30 cm"},      // 0.5 m
      {28, "1,2 m"},      // 1.4 m
      {24, "1 m"},        // 1.2 m
      {24.1234, "1,01 m"},  // 1.00617 m
      {4.26, "1,3 cm"},     // 0.013 m
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Distance);
    EXPECT_EQ(TOxProjeView::GuideLabel(c.Distance, 50), QString::fromUtf8(c.Text));
  }
}

// ---------------------------------------------------------------------------
// Gas company queries
// ---------------------------------------------------------------------------

TEST_F(ViewTest, SubscriberLookupTexts)
{
  // The region 3400 appears in the request as GDF_No=34.
  OxSettings::Global().ProgramRegion = 3400;
  P().TesisatNo = "4711";
  FakeMeter meter;
  FakeValve valve;
  meter.Valve = &valve;
  meter.UnitNumber = "12";
  // Unit kinds 1 and 2 are sent as DaireIsyeri=2, the kinds 0, 3 and 4 as 1.
  const struct {
    uint8_t Kind;
    const char* Expected;
  } cases[] = {
      {0, "PIslem=4&GDF_No=34&BinaKodu=4711&DaireNo=12&DaireIsyeri=1&App=Ornavex&ShowXml="},
      {4, "PIslem=4&GDF_No=34&BinaKodu=4711&DaireNo=12&DaireIsyeri=1&App=Ornavex&ShowXml="},
      {3, "PIslem=4&GDF_No=34&BinaKodu=4711&DaireNo=12&DaireIsyeri=1&App=Ornavex&ShowXml="},
      {1, "PIslem=4&GDF_No=34&BinaKodu=4711&DaireNo=12&DaireIsyeri=2&App=Ornavex&ShowXml="},
      {2, "PIslem=4&GDF_No=34&BinaKodu=4711&DaireNo=12&DaireIsyeri=2&App=Ornavex&ShowXml="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    valve.Unit = c.Kind;
    EXPECT_EQ(View->AboneQueryParams(&meter), QString::fromLatin1(c.Expected));
  }
  // Values cannot add parameters: every byte outside letters and digits is encoded.
  P().TesisatNo = U("47&x=1 ğ");
  meter.UnitNumber = "3=4";
  valve.Unit = 0;
  // The letter ğ is the single byte F0 in code page 1254; UTF-8 would have given two encoded
  // bytes.
  EXPECT_EQ(View->AboneQueryParams(&meter),
            "PIslem=4&GDF_No=34&BinaKodu=47%26x%3D1%20%F0&DaireNo=3%3D4&DaireIsyeri=1&App=Ornavex&ShowXml=");
  meter.Valve = nullptr;
  // The kind of unit is read from the valve, so a meter without one is refused instead of being
  // sent with a guessed kind.
  EXPECT_THROW(View->AboneQueryParams(&meter), OXException);
}

TEST_F(ViewTest, ProjectRequestEncodesTheXmlValueByteByByte)
{
  const QByteArray in = Cp1254FromQString(U("ğ a\r\n=/?&#%*+<>é~"));
  // Here =, / and ? stay as they are, while the ampersand, percent and plus signs are encoded
  // because they would change how the request is read.
  EXPECT_EQ(TOxProjeView::EncodeXmlValue(in), "%F0%20a%0D%0A=/?%26%23%25%2A%2B%3C%3E%E9~");

  OxSettings::Global().ProgramRegion = 3400;
  P().TesisatNo = U("Ağ & Şu");
  const QString text = View->AbysProjectQueryParams("0");
  ASSERT_TRUE(text.startsWith("PIslem=8&GDF_No=34&P_XML=")) << text.toStdString();
  ASSERT_TRUE(text.endsWith("&App=Ornavex&ShowXml=0"));
  // The text before the value has 25 characters and the tail 22, so what lies between them is the
  // encoded XML.
  const QString value = text.mid(25, text.size() - 25 - 22);
  // A bare ampersand would end the parameter early and cut the XML off.
  EXPECT_FALSE(value.contains('&'));
  EXPECT_EQ(Cp1254ToQString(QByteArray::fromPercentEncoding(value.toLatin1())), P().BuildProjectXml());
  EXPECT_TRUE(View->AbysProjectQueryParams("2").endsWith("&App=Ornavex&ShowXml=2"));
}

TEST_F(ViewTest, SubscriberRepliesAndTheMeter)
{
  const QString ok = "<Sonuc><HataKodu>0</HataKodu><Abone><AboneNo>123</AboneNo><Isim>Ali Veli</Isim>"
                     "<AboneTipKodu>%1</AboneTipKodu><TcKimlikNo>11111111110</TcKimlikNo></Abone></Sonuc>";
  // A subscriber type that is unknown, unreadable or absent becomes -1 and the other data is still
  // taken. Tag names match in any letter case. A reply without a result code is shown in full
  // behind the error text.
  const struct {
    const char* Name;
    QString Reply;
    bool Changes;
    int32_t Type;
    QString Box;
  } cases[] = {
      {"success", ok.arg("13"), true, 13, {}},
      {"unknown type", ok.arg("99"), true, -1, {}},
      {"type not a number", ok.arg("x"), true, -1, {}},
      {"any letter case", "<SONUC><hatakodu>0</hatakodu><ABONE><aboneno>123</aboneno></ABONE></SONUC>", true, -1, {}},
      {"no subscriber", "<Sonuc><HataKodu>0</HataKodu></Sonuc>", false, 0, {}},
      {"company error", "<Sonuc><HataKodu>5</HataKodu><HataMesaj>Abone yok</HataMesaj></Sonuc>", false, 0,
       "Abone yok"},
      {"no result code", "<Sonuc></Sonuc>", false, 0, U("İletişim Hatası OLuştu\r<Sonuc></Sonuc>")},
      {"not XML", "502 Bad Gateway", false, 0, U("İletişim Hatası OLuştu\r502 Bad Gateway")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeMeter meter;
    // The old values are set beforehand, so a reply that must not touch the meter can be told from
    // one that clears it.
    meter.SubscriberType = 0;
    meter.SubscriberNo = "old";
    Ui.ClearCalls();
    Shell.Panels.clear();
    View->ApplyAboneReply(c.Reply, &meter);
    EXPECT_EQ(meter.SubscriberNo, c.Changes ? "123" : "old");
    EXPECT_EQ(meter.SubscriberType, c.Type);
    // Panel 44 is refreshed only when the meter has changed.
    EXPECT_EQ(Shell.Panels, c.Changes ? std::vector<int32_t>{44} : std::vector<int32_t>{});
    if (c.Box.isEmpty()) {
      EXPECT_TRUE(Ui.Calls().empty());
    } else {
      ASSERT_EQ(Ui.Calls().size(), 1u);
      EXPECT_EQ(Ui.Calls()[0].Text, c.Box);
    }
  }
  FakeMeter meter;
  View->ApplyAboneReply(ok.arg("13"), &meter);
  EXPECT_EQ(meter.Subscriber, "Ali Veli");
  EXPECT_EQ(meter.IdentityNo, "11111111110");

  Ui.ClearCalls();
  // Without a meter there is nowhere to put the data, so even a good reply ends in a message.
  View->ApplyAboneReply(ok.arg("13"), nullptr);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckMessageDialog);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Sonuçla ilişkilendirilecek sayaç seçili değil"));
}

TEST_F(ViewTest, ProjectCheckReplies)
{
  // Unlike the subscriber lookup, a successful check also shows a message. An empty reply counts
  // as a communication error with nothing behind the line break.
  const struct {
    QString Reply, Box;
  } cases[] = {
      {"<Sonuc><HataKodu>0</HataKodu></Sonuc>", U("Proje ABYS açısından uygun durumda.")},
      {"<sonuc><HATAKODU>3</HATAKODU><hatamesaj>Eksik</hatamesaj></sonuc>", "Eksik"},
      {"", U("İletişim Hatası OLuştu\r")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reply.toStdString());
    Ui.ClearCalls();
    View->ShowAbysProjectReply(c.Reply);
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Text, c.Box);
  }
}
