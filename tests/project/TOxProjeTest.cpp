/*
 * Exercises the document's own operations on fake plans, meters and networks that record what they
 * are asked to do. Storey heights are given in centimetres while plans and knots use drawing
 * units, with 10 / 50 units to a centimetre, so 280 cm becomes 56. Operations that replace a plan
 * or network must free the old object, keep the drawing's figure list in step and leave no pointer
 * to what is gone. Refused operations are checked for leaving no trace.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ProjectFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TLine.h"
#include "project/HesapTables.h"
#include "project/OXException.h"
#include "project/TOxProje.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

/// The project fixture with a project document.
class DocumentTest : public ProjectTest {
protected:
  void SetUp() override
  {
    ProjectTest::SetUp();
    // The base fixture owns the project; Doc is a typed pointer to the same object and dangles
    // once Project is reset.
    Project = std::make_unique<TOxProje>();
    Doc = static_cast<TOxProje*>(Project.get());
  }
  void TearDown() override
  {
    // The loss kind names are reached through a free function rather than the project, so they are
    // reset here to keep one test's texts out of the next.
    LossKindNames().Reset();
    ProjectTest::TearDown();
  }
  FakeMeter* AddMeter(const char* unit, const char* code)
  {
    Network()->MeterList.push_back(std::make_unique<FakeMeter>());
    // The list holds owning pointers, so this address stays valid when later meters make the list
    // grow.
    FakeMeter* m = Network()->MeterList.back().get();
    m->UnitText = U(unit);
    m->Code = U(code);
    return m;
  }
  TOxProje* Doc = nullptr;
};
}  // namespace

TEST_F(DocumentTest, FloorCode)
{
  // A new project already has its ground storey, hence 1Z before anything is added.
  EXPECT_EQ(Doc->BuildFloorCode(), "1Z");
  Doc->AddKat(kkBodrum, 300);
  Doc->AddKat(kkBodrum, 300);
  Doc->AddKat(kkAsma, 200);
  for (int i = 0; i < 3; ++i)
    Doc->AddKat(kkNormal, 280);
  Doc->AddKat(kkCati, 250);
  Doc->UpdateSummaryTexts(false);
  // The parts run from the lowest storey to the highest. Basements, ground and normal storeys
  // carry a count; AK and CK appear without one.
  EXPECT_EQ(Doc->FloorCode, "2B+1Z+AK+3N+CK");
}

TEST_F(DocumentTest, SummaryTexts)
{
  // Inputs come first (project type, heating, meter sizes, unit and code pairs, the two flows),
  // then the texts expected from them.
  struct Case {
    const char* title;
    uint8_t type;
    uint8_t heating;
    QStringList sizes;
    std::vector<std::pair<const char*, const char*>> meters;
    double withoutSide, total;
    const char* list1;
    const char* list2;
    const char* units;
    const char* codes;
    const char* kind;
    const char* capacity;
  };
  // In the third case 10.5 without the side flow and 12 in total become 10,5(12); equal values are
  // written once. Units sort by number, D2 before D10, and D1,D11 counts as D1. Codes sort as
  // text, so 10 comes before 2. Of three sizes one goes to the first list and two to the second.
  const Case cases[] = {
      {"riser without meters", 0, 0, {}, {}, 0, 0, "", "", "", "", "KOLON", ""},
      {"one meter size", 0, 0, {"G4 2"}, {{"D2", "2"}, {"D1", "1"}}, 5, 5, "G4 2", "", "D1,D2", "1,2", "KOLON + D1 D2",
       "5"},
      {"sizes split in halves, single digits first, central heating",
       2,
       1,
       {"G4 3", "G6 1", "G10 2"},
       {{"D10", "10"}, {"D2", "2"}, {"D1,D11", "1"}, {"DÜK1(Ticari)", "9001"}},
       10.5,
       12,
       "G4 3",
       "G6 1 G10 2",
       "D1,D2,D10,DÜK1(Ticari)",
       "1,10,2,9001",
       "KOLON TEK.TAD + D1 D2 D10 DÜK1(Ticari) [MERKEZİ]",
       "10,5(12)"},
      {"riser modification", 3, 0, {"G4 1"}, {{"D3", "3"}}, 2, 2, "G4 1", "", "D3", "3", "İLAVE TEK.TAD D3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Doc->Recreate();
    Doc->ProjectType = c.type;
    // Types 1 and 3 are the addition projects; their kind text starts with İLAVE and has no plus
    // sign.
    Doc->AdditionProject = c.type == 1 || c.type == 3;
    Doc->HeatingType = c.heating;
    // Fetched after Recreate, so that the inputs reach the network the project holds now.
    FakeNetwork* net = Network();
    net->MeterSizes = c.sizes;
    for (const auto& m : c.meters)
      AddMeter(m.first, m.second);
    net->FlowWithoutSide = c.withoutSide;
    net->TotalFlow = c.total;
    net->Meter = std::make_unique<FakeMeter>();
    // An addition project keeps the capacity text it has, so the text is emptied to give the last
    // case a known start.
    Doc->SummaryCapacityText = "";
    Doc->UpdateSummaryTexts(true);
    EXPECT_EQ(Doc->MeterListText1, U(c.list1));
    EXPECT_EQ(Doc->MeterListText2, U(c.list2));
    EXPECT_EQ(Doc->UnitListText, U(c.units));
    EXPECT_EQ(Doc->BirimEncode, U(c.codes));
    EXPECT_EQ(Doc->TypeSummaryText, U(c.kind));
    EXPECT_EQ(Doc->SummaryCapacityText, U(c.capacity));
    EXPECT_EQ(Doc->ServicePressureText, "0 mbar");
    EXPECT_EQ(Doc->UsagePressureText, "21 mbar");
    EXPECT_EQ(net->Log.count("Recalculate forced"), 1);
  }
}

TEST_F(DocumentTest, SummaryCountsAndAdditionProjectsKeepTheirTexts)
{
  FakeNetwork* net = Network();
  // One valve of kind 0 and one of kind 1 give the count text 1+1.
  net->AddValve(1, 0);
  net->AddValve(1, 1);
  net->KazanBBSCount = 4;
  Doc->UpdateSummaryTexts(false);
  EXPECT_EQ(Doc->UnitCountsText, "1+1");
  EXPECT_EQ(Doc->KazanBBS, "4");
  EXPECT_EQ(Doc->SummaryCapacityText, "");  // "0" is emptied
  EXPECT_EQ(Doc->SummaryAreaText, "");
  EXPECT_EQ(net->Log.count(), 0) << "no recalculation without the flag";

  // From here the counts come from the two text fields, so the result is 3+2 although the network
  // still holds one valve of each kind.
  Doc->AdditionProject = 1;
  Doc->ProjectType = 1;
  Doc->DaireCountText = "3";
  Doc->DukkanCountText = "2";
  Doc->SummaryCapacityText = "7,5";
  // A zero is emptied even where the text is otherwise kept, as the area shows next to the
  // untouched capacity.
  Doc->SummaryAreaText = "0";
  AddMeter("D7", "7");
  Doc->UpdateSummaryTexts(true);
  EXPECT_EQ(Doc->UnitCountsText, "3+2");
  EXPECT_EQ(Doc->SummaryCapacityText, "7,5");
  EXPECT_EQ(Doc->SummaryAreaText, "");
  EXPECT_EQ(Doc->TypeSummaryText, U("İLAVE D7"));

  // Without calculation the pressures stay as they were.
  Doc->ServicePressureText = "x";
  // The flag asks for a recalculation, but a network that is not calculating has no pressures to
  // offer.
  net->Calculating = false;
  Doc->UpdateSummaryTexts(true);
  EXPECT_EQ(Doc->ServicePressureText, "x");
}

namespace {
/// Ground 300 cm, then three normal storeys of 280 cm (bottoms 300, 580, 860).
void FourStoreys(TOxProje& D)
{
  for (int i = 0; i < 3; ++i)
    D.AddKat(kkNormal, 280);
  // Bottoms are summed from the heights below, so this has to follow the last AddKat.
  D.UpdateKatElevations();
}
}  // namespace

TEST_F(DocumentTest, CopyKatPlanGivesTheDestinationACopyRaisedToItsStorey)
{
  FourStoreys(*Doc);
  int hookCalls = 0;
  BeforeChangeHook::Set([&hookCalls] { ++hookCalls; });
  FakePlan* source = PlanOf(Doc->Kats[1]);
  source->UnitList = "D:1 D:2";
  // These levels are absolute heights in drawing units, not offsets from the storey, so a copy has
  // to shift them.
  source->StairLow = 10;
  source->StairHigh = 20;
  source->Slab = 15;
  TKatInfo* dest = Doc->Kats[3];
  const QString destName = PlanOf(dest)->PlanNameText;
  // Making the destination active means the plan about to be replaced is also the one ActiveNet
  // points at.
  Doc->SetActiveKat(dest);
  ASSERT_TRUE(Doc->CopyKatPlan(1, 3));
  EXPECT_EQ(hookCalls, 1);
  FakePlan* copy = PlanOf(dest);
  ASSERT_NE(copy, source);
  EXPECT_EQ(copy->UnitList, "D:1 D:2");
  // The content comes from the source, the name stays that of the destination, and the identifier
  // is new and not zero.
  EXPECT_EQ(copy->PlanNameText, destName);
  EXPECT_NE(copy->Id, source->Id);
  EXPECT_NE(copy->Id, 0);
  EXPECT_EQ(copy->KatLink, dest);
  // 860 cm / 5 is 172 units and 1140 cm / 5 is 228, the range of the third normal storey.
  EXPECT_DOUBLE_EQ(copy->Bottom, 860 / 5.0);
  EXPECT_DOUBLE_EQ(copy->Top, 1140 / 5.0);
  // Raised by (860 - 300) * 10 / 50 drawing units.
  EXPECT_DOUBLE_EQ(copy->StairLow, 122);
  EXPECT_DOUBLE_EQ(copy->StairHigh, 132);
  EXPECT_DOUBLE_EQ(copy->Slab, 127);
  // The old active plan is gone, so the pointer is cleared rather than left dangling; four living
  // plans show that it was freed.
  EXPECT_EQ(Doc->ActiveNet, nullptr);
  EXPECT_EQ(FakePlan::Alive, 4);
  int changes = 0;
  Doc->OnChange = [&changes](TOxProjeData*) { ++changes; };
  // The copy must be wired to the project, or later edits in it would go unreported.
  copy->OnChange();
  EXPECT_EQ(changes, 1);

  // Refused are a copy onto itself, an index past the last storey (valid are 0 to 3) and a
  // negative index.
  EXPECT_FALSE(Doc->CopyKatPlan(1, 1));
  EXPECT_FALSE(Doc->CopyKatPlan(1, 4));
  EXPECT_FALSE(Doc->CopyKatPlan(-1, 2));
}

TEST_F(DocumentTest, CopyKatPlanOfADamagedRecordLeavesTheDestination)
{
  FourStoreys(*Doc);
  TVectrune cad;
  Doc->Cad = &cad;
  TKatInfo* dest = Doc->Kats[2];
  // Just the destination plan is listed, so its index is 0 and any wrong removal or addition shows
  // at once.
  cad.ListFigure(dest->PlanFigure());
  FakePlan* before = PlanOf(dest);
  PlanOf(Doc->Kats[1])->Damaged = 1;
  try {
    Doc->CopyKatPlan(1, 2);
    ADD_FAILURE() << "the damaged record is refused";
  } catch (const OXException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }
  // The copy must be read completely before the old plan is given up; otherwise a bad record would
  // cost the destination its content.
  EXPECT_EQ(PlanOf(dest), before);
  EXPECT_EQ(dest->Plan, before);
  EXPECT_EQ(cad.IndexOfFigure(before), 0);
  // A partly read copy has to be freed too, so the count stays at four.
  EXPECT_EQ(FakePlan::Alive, 4);

  // A sound copy takes the old plan's place in the drawing's list.
  PlanOf(Doc->Kats[1])->Damaged = 0;
  ASSERT_TRUE(Doc->CopyKatPlan(1, 2));
  EXPECT_EQ(cad.FigureCount(), 1);
  EXPECT_EQ(cad.GetFigure(0), dest->PlanFigure());
  // The project goes while the local drawing still exists, because its figures take themselves off
  // the drawing's list.
  Project.reset();
  EXPECT_EQ(cad.FigureCount(), 0);
}

TEST_F(DocumentTest, CopyBranchReachesEachStoreyAboveOnce)
{
  FourStoreys(*Doc);
  FakeNetwork* net = Network();
  // One knot per storey above the ground at the same plan position.
  FakeKnot* from = net->AddKnot({5, 5, 10});
  FakeKnot* first = net->AddKnot({5, 5, 70});  // storey 1: 60..116
  net->AddKnot({5, 5, 126});                   // raised by 280 cm = 56 units
  net->AddKnot({5, 5, 182});
  int hookCalls = 0;
  BeforeChangeHook::Set([&hookCalls] { ++hookCalls; });
  // With the flag set the walk goes upwards: from 70 it looks for a knot at 70 + 56 = 126, then at
  // 182, and calls the change hook once for the whole walk.
  Doc->CopyBranch(from, first, true, 0);
  EXPECT_EQ(net->Copies, (QStringList{"(5,5,10)>(5,5,70) on 1. NORMAL KAT", "(5,5,10)>(5,5,126) on 2. NORMAL KAT",
                                      "(5,5,10)>(5,5,182) on 3. NORMAL KAT"}));
  EXPECT_EQ(hookCalls, 1);

  // A missing knot on the way stops the walk.
  net->Copies.clear();
  // Removes the knot at height 126. The one at 182 is still there but is not reached, because the
  // walk ends at the first gap.
  net->Knots.erase(net->Knots.begin() + 2);
  Doc->CopyBranch(from, first, true, 0);
  EXPECT_EQ(net->Copies.size(), 1);

  // Without the flag: one copy, none onto itself.
  net->Copies.clear();
  Doc->CopyBranch(from, first, false, 0);
  // Source and target are the same knot, so nothing is added to the record of copies.
  Doc->CopyBranch(from, from, false, 0);
  EXPECT_EQ(net->Copies, (QStringList{"(5,5,10)>(5,5,70) on 1. NORMAL KAT"}));
}

TEST_F(DocumentTest, EntryBranchesAreCopiedToTheActiveStorey)
{
  FourStoreys(*Doc);
  FakeNetwork* net = Network();
  IPipeKnot* entry = net->AddEntryKnot({5, 5, 70}, false);  // storey 1
  // Height 130 lies in storey 2 (116 to 172), so copying from storey 1 must pass this knot over.
  net->AddEntryKnot({9, 9, 130}, false);                     // storey 2
  Doc->SetActiveKat(Doc->Kats[3]);
  Doc->CopyEntryBranches(1);
  EXPECT_TRUE(net->Copies.isEmpty()) << "not an addition project";
  Doc->AdditionProject = 1;
  Doc->CopyEntryBranches(1);
  // Raised by (860 - 300) * 10 / 50 onto the active storey.
  EXPECT_EQ(net->Copies, (QStringList{"(5,5,70)>(5,5,182) on 3. NORMAL KAT"}));
  // The copy needs an entry knot of its own on the active storey, which joins the two existing
  // ones.
  EXPECT_EQ(net->Entries.size(), 3u);
  EXPECT_EQ(net->Entries.front(), entry);
  net->Copies.clear();
  // With no target, a plain knot has nowhere to go, even with the last argument set.
  Doc->CopyBranch(net->AddKnot({1, 1, 70}), nullptr, false, 1);
  EXPECT_TRUE(net->Copies.isEmpty()) << "only entry knots are copied without a target";
}

TEST_F(DocumentTest, RotateAndScaleMovePlansNetworkAndPlanFiguresButNotTheSitePlan)
{
  Doc->AddKat(kkNormal, 280);
  for (TKatInfo* k : Doc->Kats) {
    // The two corners span 20 by 10 units, which puts the centre of rotation at (10, 5).
    k->PlanFigure()->SetPoint(1, {0, 0, 0});
    k->PlanFigure()->SetPoint(2, {20, 10, 0});
    k->PlanFigure()->PointCount = 2;
  }
  TFigure* line = Doc->AddPlanFigure(std::make_unique<TLine>(1, 2, 2, 4, 2, 0, 0, 0, nullptr, 1, nullptr));
  TFigure* site = Doc->AddVaziyetFigure(std::make_unique<TLine>(1, 2, 2, 4, 2, 0, 0, 0, nullptr, 1, nullptr));

  // Half a turn about (10, 5) takes the corner (0, 0) to (20, 10); the tolerance absorbs rounding
  // in the angle functions.
  Doc->RotatePlans(true, VR_PI);
  const TDoublePoint p = Doc->Kats[1]->PlanFigure()->GetPoint(1);
  EXPECT_NEAR(p.X, 20, 1e-4);
  EXPECT_NEAR(p.Y, 10, 1e-4);
  EXPECT_EQ(PlanOf(Doc->Kats[1])->RefreshCalls, 1);
  ASSERT_EQ(Network()->Log.size(), 1) << Network()->Log.join("|").toStdString();
  // The network turns about the same centre as the plans, or pipes and walls would drift apart.
  EXPECT_TRUE(Network()->Log[0].startsWith("RotateNetwork 10 5 "));

  Doc->ScaleAll(2, 3);
  // The rotated corner (20, 10) times the factors 2 and 3 gives (40, 30).
  EXPECT_NEAR(Doc->Kats[0]->PlanFigure()->GetPoint(1).X, 40, 1e-4);
  EXPECT_NEAR(Doc->Kats[0]->PlanFigure()->GetPoint(1).Y, 30, 1e-4);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 8);
  EXPECT_DOUBLE_EQ(line->GetPoint(2).Y, 6);
  EXPECT_DOUBLE_EQ(site->GetPoint(2).X, 4);
  EXPECT_EQ(Network()->Log.last(), "Recalculate forced");

  // Zero would collapse the drawing and NaN or infinity would spoil its coordinates, so either
  // factor is refused before anything is scaled; the log length afterwards confirms it.
  for (double bad : {0.0, std::nan(""), double(INFINITY)}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Doc->ScaleAll(bad, 1), OXException);
    EXPECT_THROW(Doc->ScaleAll(1, bad), OXException);
  }
  EXPECT_DOUBLE_EQ(line->GetPoint(2).X, 8);
  EXPECT_EQ(Network()->Log.last(), "Recalculate forced");
  EXPECT_EQ(Network()->Log.size(), 2);
}

TEST_F(DocumentTest, ServiceBoxIsPlacedOnlyWhenThereIsNone)
{
  // An existing box wins over force, and a missing active plan prevents placement. Force matters
  // for addition projects.
  struct Case { const char* title; bool box; bool addition; bool force; bool active; bool placed; } cases[] = {
      {"riser", false, false, false, true, true},
      {"existing box", true, false, true, true, false},
      {"addition, not forced", false, true, false, true, false},
      {"addition, forced", false, true, true, true, true},
      {"no active plan", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Doc->Recreate();
    TKatInfo* n1 = Doc->AddKat(kkNormal, 280);
    Doc->UpdateKatElevations();
    if (c.box)
      Network()->Box = std::make_unique<FakeBox>();
    Doc->AdditionProject = c.addition;
    Doc->SetActiveKat(c.active ? n1 : nullptr);
    Doc->PlaceServiceBox(n1, c.force);
    // The height is the bottom of the normal storey, which stands on a ground storey of 300 cm.
    EXPECT_EQ(Network()->Log, c.placed ? QStringList{"box at 300 cm"} : QStringList{});
  }
}

TEST_F(DocumentTest, DefaultNetworkImportRebuildAndLossColumns)
{
  TVectrune cad;
  // The drawing starts with a layer of its own, so this one gets index 1.
  cad.AddLayer("Tesisat");
  Doc->Cad = &cad;
  Doc->CreateDefaultPipe();
  ASSERT_NE(Network(), nullptr);
  EXPECT_EQ(Network()->Layer, cad.GetLayer(1));
  EXPECT_EQ(cad.IndexOfFigure(Network()), 0);
  EXPECT_FALSE(Network()->Calculating);
  EXPECT_EQ(Network()->Root, (TDoublePoint{0, 0, 0}));
  // The project already had a network; the new one replaces it instead of joining it.
  EXPECT_EQ(FakeNetwork::Alive, 1);

  std::vector<std::unique_ptr<TFigure>> figures;
  figures.push_back(FakePlan::StaticClass().NewInstance(nullptr, 1, nullptr));
  figures.push_back(std::make_unique<TLine>(1, 0, 0, 1, 1, 0, 0, 0, nullptr, 1, nullptr));
  // Kept before the list is moved: ownership changes hands but the object's address does not.
  auto* outline = static_cast<FakePlan*>(figures[0].get());
  Doc->ImportVaziyetFigures(std::move(figures));
  ASSERT_EQ(Doc->VaziyetFigures.size(), 2u);
  EXPECT_EQ(outline->Outline, 1);
  EXPECT_DOUBLE_EQ(outline->InnerWall, 8.0);
  // An import replaces the site plan figures, so an empty list clears them.
  Doc->ImportVaziyetFigures({});
  EXPECT_TRUE(Doc->VaziyetFigures.empty());

  Doc->RebuildAllPlans();
  EXPECT_EQ(PlanOf(Doc->ZeminKat)->RebuildCalls, 1);
  EXPECT_EQ(PlanOf(Doc->ZeminKat)->RebuildEngine, cad.GetDrawEngine());

  TOrnaArray columns;
  Doc->LocalLossColumns(columns);
  EXPECT_EQ(columns, (TOrnaArray{zReduk, zDirsek, zTe, zHac, zVana}));
  EXPECT_EQ(LossKindNames()[zTe], U("TE ZIT AKIŞ"));
  // Released before the local drawing goes out of scope, so the network can still leave its list.
  Project.reset();
  EXPECT_EQ(cad.FigureCount(), 0);
}
