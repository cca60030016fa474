/*
 * Checks who owns the figures that a project and a drawing share, and what must be cleared when
 * either goes. The project owns its storey plans, network and plan figures, while the drawing
 * merely lists them, so the tests compare the drawing's figure count with the live counts of the
 * doubles after each edit. Two shorter tests cover nested suspension of the before-change hook and
 * the path of a plan's change to the project's listener.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TLine.h"
#include "project/BeforeChangeHook.h"

namespace {
/// Lists every plan, the network and the plan figures of the project in Cad.
void ListAll(TOxProjeData& P, TVRDrawing& Cad)
{
  for (TKatInfo* k : P.Kats)
    Cad.ListFigure(k->PlanFigure());
  Cad.ListFigure(P.PipeFigure());
  for (auto& f : P.PlanFigures)
    Cad.ListFigure(f.get());
}
}  // namespace

TEST_F(ProjectTest, PlansListedInADrawingSurviveItsEditsAndLeaveItWhenFreed)
{
  TVectrune cad;
  Project->Cad = &cad;
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  Project->AddKat(kkBodrum, 280);
  Project->AddPlanFigure(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, &cad));
  ListAll(*Project, cad);
  // Listing a figure twice is refused, so the count is five: three plans (the new project already
  // has a ground storey), the network and the line.
  EXPECT_FALSE(cad.ListFigure(n1->PlanFigure()));
  ASSERT_EQ(cad.FigureCount(), 5);
  EXPECT_EQ(FakePlan::Alive, 3);

  // The drawing's own edits neither free nor give away what it only lists.
  cad.SelectFigure(n1->PlanFigure());
  cad.SelectFigure(Project->PipeFigure());
  cad.DeleteSelection();
  EXPECT_EQ(cad.FigureCount(), 5);
  EXPECT_EQ(cad.HeldFigureCount(), 0);
  cad.SelectFigure(n1->PlanFigure());
  EXPECT_EQ(cad.GroupSelection(), 0);
  cad.ClearLayer(0, true);
  EXPECT_EQ(cad.FigureCount(), 5);

  // A deleted storey's plan leaves the list and the selection before it goes.
  cad.SelectFigure(n1->PlanFigure());
  ASSERT_TRUE(Project->DeleteKat(n1));
  EXPECT_EQ(cad.FigureCount(), 4);
  EXPECT_EQ(cad.SelectedCount(), 0);
  EXPECT_EQ(FakePlan::Alive, 2);

  // Deleting a layer only takes its listed figures out of the list.
  const int32_t layer = cad.AddLayer("Mimari");
  // Index 0 is taken as the basement although it was added last, so this relies on storeys being
  // kept lowest first.
  TFigure* basementPlan = Project->Kats[0]->PlanFigure();
  basementPlan->Layer = cad.GetLayer(layer);
  ASSERT_TRUE(cad.DeleteLayer(layer));
  EXPECT_EQ(cad.IndexOfFigure(basementPlan), -1);
  EXPECT_EQ(basementPlan->Layer, nullptr);
  EXPECT_EQ(FakePlan::Alive, 2);

  Project->RecreatePipe();
  EXPECT_EQ(FakeNetwork::Alive, 1);
  // Four figures less the basement plan leaves three; the old network leaves with its deletion and
  // the new one is not listed until someone lists it, hence two.
  EXPECT_EQ(cad.FigureCount(), 2);

  Project->Recreate();
  EXPECT_EQ(cad.FigureCount(), 0);
  EXPECT_EQ(FakePlan::Alive, 1);
  ListAll(*Project, cad);
  // Just the new ground plan and network are listed, as the added line did not survive Recreate.
  EXPECT_EQ(cad.FigureCount(), 2);
  Project.reset();
  EXPECT_EQ(cad.FigureCount(), 0);
  EXPECT_EQ(FakePlan::Alive, 0);
  EXPECT_EQ(FakeNetwork::Alive, 0);
}

TEST_F(ProjectTest, ADrawingGoingFirstLeavesListedFiguresToTheirOwner)
{
  {
    TVectrune cad;
    ListAll(*Project, cad);
    EXPECT_EQ(cad.FigureCount(), 2);
  }
  EXPECT_EQ(FakePlan::Alive, 1);
  Project.reset();
  EXPECT_EQ(FakePlan::Alive, 0);
}

TEST_F(ProjectTest, ClearingStoreysLeavesNoPointerBehind)
{
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  Project->SetActiveKat(n1);
  // Points the program-wide override at a plan about to be freed, so ClearKats has to reset it
  // too.
  OxContext::Global().NetByIdOverride = n1->Plan;
  Project->ClearKats();
  EXPECT_TRUE(Project->Kats.empty());
  EXPECT_EQ(Project->ZeminKat, nullptr);
  EXPECT_EQ(Project->ActiveKat, nullptr);
  EXPECT_EQ(Project->ActiveNet, nullptr);
  EXPECT_EQ(OxContext::Global().NetByIdOverride, nullptr);
  EXPECT_EQ(FakePlan::Alive, 0);
  EXPECT_FALSE(Project->UpdateDublex());
  Project->CreateKats();
  EXPECT_EQ(Project->Kats.size(), 1u);
  // A storey of another project is refused.
  TOxProjeData other;
  EXPECT_FALSE(Project->DeleteKat(other.ZeminKat));
  EXPECT_FALSE(Project->DeleteKat(nullptr));
}

TEST_F(ProjectTest, BeforeChangeHookRunsUnlessSuspended)
{
  int calls = 0;
  BeforeChangeHook::Set([&calls] { ++calls; });
  BeforeChangeHook::Call();
  {
    BeforeChangeHook::Suspend outer;
    {
      BeforeChangeHook::Suspend inner;
      BeforeChangeHook::Call();
    }
    BeforeChangeHook::Call();
    EXPECT_TRUE(BeforeChangeHook::Suspended());
  }
  BeforeChangeHook::Call();
  // Only the first and last calls count; the one after the inner scope ends is still held back by
  // the outer.
  EXPECT_EQ(calls, 2);
  BeforeChangeHook::Set(nullptr);
  BeforeChangeHook::Call();
  EXPECT_EQ(calls, 2);
}

TEST_F(ProjectTest, ChangesOfAPlanReachTheProjectsListener)
{
  int changes = 0;
  Project->OnChange = [&changes](TOxProjeData*) { ++changes; };
  PlanOf(Project->ZeminKat)->OnChange();
  EXPECT_EQ(changes, 1);
}
