// The network on the storey the view shows (plan, band, the parts bound to
// the plan), a storey plan going away, and a network copy made the
// installation of one storey sheet.
#include <gtest/gtest.h>

#include "model/devices/TPipeFittings.h"
#include "NetworkFakes.h"

namespace {

struct StoreyViewTest : NetworkFixture {
  /// Another storey's plan (id 8) and a copy of the fixture's storey (id 7).
  std::unique_ptr<FakeNetPlan> Other = std::make_unique<FakeNetPlan>();
  std::unique_ptr<FakeNetPlan> Copy = std::make_unique<FakeNetPlan>();
  StoreyViewTest()
  {
    Other->SetPlanId(8);
    Copy->SetPlanId(7);
    for (FakeNetPlan* p : {Plan.get(), Other.get(), Copy.get()}) {
      p->Wall(0, 0, 200, 0);
      p->Wall(200, 0, 200, 100);
    }
    Net->StoreyFilter = true;
  }
  // The parts go before the plans they point at.
  ~StoreyViewTest() override { Net.reset(); }
  /// A valve on a new segment at elevation Z, bound to Bound and its wall 1.
  TPipePart* Valve(double Z, FakeNetPlan* Bound)
  {
    TPipePath* s = Segment({50, 50, Z}, {150, 50, Z});
    TPipePart* v = Net->AddPart(std::make_unique<TVane>(Net.get(), s, 1));
    v->Net = Bound;
    v->Wall = Bound ? Bound->Paths[1].get() : nullptr;
    return v;
  }
};

TEST_F(StoreyViewTest, TheStoreyViewBindsOnlyThePartsOfThatStoreyWithoutAPlanOfTheirOwn)
{
  TPipePart* loose = Valve(10, nullptr);
  TPipePart* above = Valve(150, nullptr);
  TPipePart* elsewhere = Valve(10, Other.get());
  TPipePart* onCopy = Valve(10, Copy.get());
  Net->SetStoreyView(Plan.get(), 0, 100);
  EXPECT_EQ(Net->Net, Plan.get());
  EXPECT_EQ(Net->FloorBottom, 0);
  EXPECT_EQ(Net->FloorTop, 100);

  const struct {
    const char* Name;
    TPipePart* Part;
    TNet* Net;
    TNetPath* Wall;
  } cases[] = {
      {"no plan, on the storey", loose, Plan.get(), nullptr},
      {"no plan, a storey up", above, nullptr, nullptr},
      {"another storey's plan", elsewhere, Other.get(), Other->Paths[1].get()},
      {"a copy of the same storey: same wall by position", onCopy, Plan.get(), Plan->Paths[1].get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Part->Net, c.Net);
    EXPECT_EQ(c.Part->Wall, c.Wall);
  }
}

TEST_F(StoreyViewTest, APlanGoingAwayLeavesNoPartOrTheNetworkPointingAtIt)
{
  TPipePart* on = Valve(10, Plan.get());
  TPipePart* elsewhere = Valve(10, Other.get());
  Net->Net = Plan.get();
  Net->DropPartsOnPlan(Plan.get());
  EXPECT_EQ(on->Net, nullptr);
  EXPECT_EQ(on->Wall, nullptr);
  EXPECT_EQ(Net->Net, nullptr);
  EXPECT_EQ(elsewhere->Net, Other.get());
  EXPECT_EQ(elsewhere->Wall, Other->Paths[1].get());
  Net->DropPartsOnPlan(nullptr);  // nothing to drop
}

TEST_F(StoreyViewTest, AStoreySheetCopyShowsTheProjectsNumberingByPosition)
{
  // The project's network: three segments with their numbering.
  TPipe source(nullptr, nullptr, 1);
  const struct {
    int32_t Line, Display;
    uint8_t Category, Family;
  } numbering[] = {{1, 11, 0, 1}, {2, 12, 1, 2}, {3, 13, 1, 3}};
  for (const auto& n : numbering) {
    TPipePath* s = source.AddPath(source.AddKnot(DoublePoint(0, 0), 0), source.AddKnot(DoublePoint(10, 0), 0));
    s->LineNo = n.Line;
    s->DisplayNo = n.Display;
    s->LineCategory = n.Category;
    s->LineFamily = n.Family;
  }
  // The copy holds two segments numbered otherwise (it has fewer: the rest is left).
  Segment({0, 0, 0}, {10, 0, 0})->LineNo = 5;
  Segment({0, 0, 0}, {10, 0, 0})->LineNo = 6;
  ASSERT_EQ(Net->GetDisplayNumber(5), 0);

  Net->PrepareStoreySheet(Copy.get(), 0, 100, source);
  EXPECT_EQ(Net->Net, Copy.get());
  EXPECT_EQ(Copy->OwnPipe, Net.get());
  EXPECT_TRUE(Net->SheetMode);
  EXPECT_EQ(Net->FloorTop, 100);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TPipePath& p = *Net->Paths[i];
    EXPECT_EQ(p.LineNo, numbering[i].Line);
    EXPECT_EQ(p.DisplayNo, numbering[i].Display);
    EXPECT_EQ(p.LineCategory, numbering[i].Category);
    EXPECT_EQ(p.LineFamily, numbering[i].Family);
  }
  // The line questions answer from the numbering taken over.
  EXPECT_EQ(Net->GetDisplayNumber(2), 12);
  EXPECT_EQ(Net->GetDisplayNumber(5), -999);
}

}  // namespace
