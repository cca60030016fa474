/*
 * Checks the project object in memory, without files: the values a reset gives, the attributes
 * kept as text, the ordered storey list with its numbers and elevations, and the lookups and print
 * groups built on that list. The storey tests add storeys, call UpdateKatElevations so that
 * storeys and plans get their levels, and then ask. Storeys keep centimetres, while plans and
 * lookups work in drawing units, cm * 10 / LengthScale. That scale lives in the global
 * ProgramSettings, so an expected level depends on the setting as well as on the project.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "project/HesapTables.h"
#include "project/OxConstants.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TEST_F(ProjectTest, NewProjectHoldsOneGroundStoreyAndTheResetValues)
{
  // Ends the test on a wrong count, because Kats[0] is read next.
  ASSERT_EQ(Project->Kats.size(), 1u);
  TKatInfo* zemin = Project->Kats[0];
  EXPECT_EQ(zemin, Project->ZeminKat);
  EXPECT_EQ(zemin->Kind, kkZemin);
  EXPECT_EQ(zemin->Height, 300);
  ASSERT_NE(PlanOf(zemin), nullptr);
  EXPECT_EQ(PlanOf(zemin)->KatLink, zemin);
  EXPECT_NE(PlanOf(zemin)->Id, 0);
  EXPECT_TRUE(Project->Basements.empty());
  EXPECT_TRUE(Project->NormalKats.empty());
  EXPECT_EQ(Project->AsmaKat, nullptr);
  EXPECT_EQ(Project->CatiKat, nullptr);
  EXPECT_EQ(Project->ActiveKat, nullptr);
  ASSERT_NE(Network(), nullptr);
  EXPECT_EQ(Network()->Project, Project.get());
  // Basements, ground and normal storeys in this order; "+A" and "+C" follow once a mezzanine and
  // a roof storey exist.
  EXPECT_EQ(Project->KatSayisiText(), "0+1+0");

  const TOxProjeData& p = *Project;
  // Bytes, 32-bit numbers and doubles are widened to double so that one comparison serves the
  // whole table. Nothing is lost, as a double holds whole numbers of this size exactly.
  struct Case { const char* field; double actual; double expected; } cases[] = {
      {"Latitude", p.Latitude, -1.0},
      {"Longitude", p.Longitude, -1.0},
      {"ConsumptionType", double(p.ConsumptionType), 3},
      {"UnitFlow", p.UnitFlow, SimultaneousFlow(1, 3)},
      {"ProjeTarihi", double(p.ProjeTarihi), FixtureToday},
      {"SozlesmeTarihi", double(p.SozlesmeTarihi), 20230414},
      {"IsBaslamaTarihi", double(p.IsBaslamaTarihi), 20230325},
      {"IsBitisTarihi", double(p.IsBitisTarihi), 20230424},
      {"ProjectType", double(p.ProjectType), 0},
      {"AdditionProject", double(p.AdditionProject), 0},
      {"AdditionEnabled", double(p.AdditionEnabled), 1},
      {"HeatingType", double(p.HeatingType), 0},
      {"RegionCode", double(p.RegionCode), 3400},
      {"MainProjectBoxPressure", double(p.MainProjectBoxPressure), 255},
      {"InnerWallThickness", double(p.InnerWallThickness), 20},
      {"OuterWallThickness", double(p.OuterWallThickness), 20},
      {"UnitWallThickness", double(p.UnitWallThickness), 20},
      {"AbysHeatingType", double(p.AbysHeatingType), TOxProjeData::AbysNotQueried},
      {"InnerDimensioning", double(p.InnerDimensioning), 1},
      {"RealDimensions", double(p.RealDimensions), 1},
      {"AutoLineAnalysis", double(p.AutoLineAnalysis), 1},
      {"SolidFillInPrint", double(p.SolidFillInPrint), 0},
      {"UnitCircleDiameter", p.UnitCircleDiameter, 1.6},
      {"LineThickness", p.LineThickness, 0.25},
      {"IsoDashCrossings", double(p.IsoDashCrossings), 1},
      {"Iso30Degrees", double(p.Iso30Degrees), 0},
      {"ShowCalorificValues", double(p.ShowCalorificValues), 1},
      {"ReverseMetersReversed", double(p.ReverseMetersReversed), 1},
      {"ShowSideBuildingLine", double(p.ShowSideBuildingLine), 1},
      {"SameNumberForEqualLines", double(p.SameNumberForEqualLines), 1},
      {"InnerLimitDifference", double(p.InnerLimitDifference), 1},
      {"UnitLevelWindow", double(p.UnitLevelWindow), 0},
      {"PageLayout", double(p.PageLayout), plA3},
      {"PageWidth", p.PageWidth, 421.0},
      {"PageHeight", p.PageHeight, 297.0},
      {"PageOrient", double(p.PageOrient), 0},
      {"PlanSheetScale", p.PlanSheetScale, 0},
      {"DeltaValues.Scale", p.DeltaValues->Scale, 1.0},
      {"DeltaValues.KeptFlag", double(p.DeltaValues->KeptFlag), 1},
      {"RiserDesignLimit", ProgramSettings::Global().RiserDesignLimit, 1.0},
      {"MinRiserDiameterIndex", double(ProgramSettings::Global().MinRiserDiameterIndex), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_DOUBLE_EQ(c.actual, c.expected);
  }
  struct Attr { const char* name; const char* value; } attrs[] = {
      {"prjStatus", "0"}, {"prjOnayMuh", ""},     {"prjOnayDate", "45000"}, {"prjOnayNot", ""},
      {"prjOnayKod", ""}, {"prjReportRes", "2"},  {"prjUseFax", "0"},
  };
  // The fallback "<absent>" separates an attribute stored as empty text from a missing one:
  // prjOnayMuh must exist and be empty.
  for (const Attr& a : attrs) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(p.AttrText(a.name, "<absent>"), U(a.value));
  }
  EXPECT_NE(p.LokalId(), 0);
  // The seven attributes of the table and the one behind LokalId, which reads 0 once the list is
  // cleared.
  EXPECT_EQ(p.Attributes.size(), 8u);
}

TEST_F(ProjectTest, ResetDerivesWallThicknessFromTheLengthScale)
{
  ProgramSettings::Global().LengthScale = 3456;
  ProgramSettings::Global().DefaultWallThickness = 0.1;
  // Both settings must stand before this call, because Reset works out the thickness once and
  // stores it. Cutting off the fraction would give 34 instead of 35.
  Project->Reset();
  // round(3456 * 0.1 * 0.1) = round(34.56)
  EXPECT_EQ(Project->InnerWallThickness, 35);
  EXPECT_EQ(Project->UnitWallThickness, 35);
}

TEST_F(ProjectTest, AttributeReadersGiveTheirDefaults)
{
  TOxProjeData& p = *Project;
  p.Attributes.clear();
  struct Case { const char* stored; int32_t status; int32_t reportRes; int32_t tadilat; int32_t onayDate; };
  // One stored text is given to four attributes. Text that is not a whole number counts as
  // missing, so ReportRes falls back to 2 and the other three to 0.
  const Case cases[] = {
      {nullptr, 0, 2, 0, 0},   // missing
      {"abc", 0, 2, 0, 0},     // not a number
      {" 7 ", 7, 7, 7, 7},     // trimmed number
      {"1.5", 0, 2, 0, 0},     // not an integer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "<missing>");
    p.Attributes.clear();
    // The names are written in other letter cases than elsewhere, so a value found again by Status
    // or ReportRes shows that the case of a name does not matter.
    if (c.stored)
      for (const char* name : {"PRJSTATUS", "prjreportres", "prjTadilatNo", "prjOnayDate"})
        p.SetAttr(name, c.stored);
    EXPECT_EQ(p.Status(), c.status);
    EXPECT_EQ(p.ReportRes(), c.reportRes);
    EXPECT_EQ(p.TadilatNo(), c.tadilat);
    EXPECT_EQ(p.OnayDate(), c.onayDate);
  }
  p.Attributes.clear();
  EXPECT_EQ(p.LokalId(), 0);
  EXPECT_FALSE(p.OnayImzaValid());
  EXPECT_FALSE(p.SigortaFlag());
  EXPECT_EQ(p.ABYSNo(), "");
  // A flag is kept as the text "1", which AttrText can read like other attributes.
  p.SetOnayImzaValid(true);
  p.SetSigortaFlag(true);
  EXPECT_EQ(p.AttrText("prjOimza", ""), "1");
  EXPECT_EQ(p.AttrText("prjSigortaFlag", ""), "1");
  p.SetStatus(3);
  EXPECT_EQ(p.Status(), 3);
}

namespace {
// Keeps a pointer to each storey from the moment it is added, so that a test can name it wherever
// the project puts it in Kats. The struct frees nothing.
struct Building {
  TKatInfo* b1;
  TKatInfo* b2;
  TKatInfo* z;
  TKatInfo* a;
  TKatInfo* n1;
  TKatInfo* n2;
  TKatInfo* c;
};

// Expects a project that has just its ground storey, since a second mezzanine or roof storey would
// come back as null. Elevations are worked out after the last storey is in, because a level
// depends on the heights of other storeys.
Building MakeBuilding(TOxProjeData& P)
{
  Building b{};
  b.z = P.ZeminKat;
  b.b1 = P.AddKat(kkBodrum, 300);
  b.b2 = P.AddKat(kkBodrum, 250);
  b.a = P.AddKat(kkAsma, 200);
  b.n1 = P.AddKat(kkNormal, 280);
  b.n2 = P.AddKat(kkNormal, 280);
  b.c = P.AddKat(kkCati, 250);
  P.UpdateKatElevations();
  return b;
}
}  // namespace

TEST_F(ProjectTest, StoreyOrderNumbersNamesAndElevations)
{
  const Building b = MakeBuilding(*Project);
  // The list runs from the lowest storey to the highest, whatever the order of adding: the second
  // basement was added after the first and stands before it.
  EXPECT_EQ(Project->Kats, (std::vector<TKatInfo*>{b.b2, b.b1, b.z, b.a, b.n1, b.n2, b.c}));
  EXPECT_EQ(Project->KatSayisiText(), "2+1+2+A+C");
  struct Row { TKatInfo* kat; const char* name; int32_t number; int32_t bottom; int32_t top; };
  // Basements stack downwards from 0: -300, then -300 - 250 = -550. Normal storeys stack upwards
  // from 300: 300 + 280 = 580, then 860. The mezzanine takes no height of its own but hangs from
  // the ground storey's top: 300 - 200 = 100.
  const Row rows[] = {
      {b.b2, "2. BODRUM KAT", 2, -550, -300}, {b.b1, "1. BODRUM KAT", 1, -300, 0},
      {b.z, "ZEMİN KAT", 0, 0, 300},          {b.a, "ASMA KAT", 0, 100, 300},
      {b.n1, "1. NORMAL KAT", 1, 300, 580},   {b.n2, "2. NORMAL KAT", 2, 580, 860},
      {b.c, "ÇATI KAT", 0, 860, 1110},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.kat->KatName(), U(r.name));
    EXPECT_EQ(r.kat->Number, r.number);
    EXPECT_EQ(r.kat->BottomCm, r.bottom);
    EXPECT_EQ(r.kat->TopCm, r.top);
    // The plan takes the storey's name and elevations (cm * 10 / 50).
    EXPECT_EQ(PlanOf(r.kat)->PlanNameText, U(r.name));
    EXPECT_DOUBLE_EQ(PlanOf(r.kat)->Bottom, r.bottom / 5.0);
    EXPECT_DOUBLE_EQ(PlanOf(r.kat)->Top, r.top / 5.0);
  }
  // Depth below zero plus height above it, 1660 cm.
  EXPECT_EQ(OxContext::Global().BuildingHeight, 550 + 1110);
  // The ground storey ends where the mezzanine begins.
  EXPECT_DOUBLE_EQ(b.z->TopLevel(), 20.0);
  double top = 0, bottom = 0;
  // Index 2 is the ground storey, behind two basements. Its band also stops at the mezzanine: 100
  // * 10 / 50 = 20.
  ASSERT_TRUE(Project->GetKatBand(2, top, bottom));
  EXPECT_DOUBLE_EQ(top, 20.0);
  EXPECT_DOUBLE_EQ(bottom, 0.0);
  // Seven storeys have the indexes 0 to 6, so 7 is the first one refused.
  EXPECT_FALSE(Project->GetKatBand(7, top, bottom));

  // A second scale converts at the moment of asking.
  ProgramSettings::Global().LengthScale = 25;
  // 100 * 10 / 25 = 40. The storey keeps centimetres, so no update is needed after the change of
  // scale.
  EXPECT_DOUBLE_EQ(b.z->TopLevel(), 40.0);
  EXPECT_DOUBLE_EQ(b.n1->BottomLevel(), 120.0);
  // A plan stores its levels in drawing units, so they are written anew for the new scale: 860 *
  // 10 / 25 = 344.
  Project->UpdateKatElevations();
  EXPECT_DOUBLE_EQ(PlanOf(b.n2)->Top, 344.0);
}

TEST_F(ProjectTest, ElevationLookupsAtBandEdges)
{
  TKatInfo* z = Project->ZeminKat;
  TKatInfo* n1 = Project->AddKat(kkNormal, 300);
  Project->UpdateKatElevations();
  // Ground 0..60, first storey 60..120 drawing units.
  struct Case { double zValue; TKatInfo* kat; TKatInfo* net; TKatInfo* netBelow; } cases[] = {
      {-1, nullptr, nullptr, z}, {0, nullptr, z, z},   {30, z, z, z},
      {60, z, n1, n1},           {119.9, n1, n1, n1}, {120, n1, nullptr, nullptr},
  };
  // The two lookups treat a shared edge differently. KatAtElevation counts a storey's top but not
  // its bottom, so 60 is the ground storey and 0 is none. NetAtElevation counts the bottom but not
  // the top, so 60 is the first storey's plan and 120 is none. With true it also gives the ground
  // plan below the lowest storey.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zValue);
    EXPECT_EQ(Project->KatAtElevation(c.zValue), c.kat);
    EXPECT_EQ(Project->NetAtElevation(false, c.zValue), c.net ? c.net->Plan : nullptr);
    EXPECT_EQ(Project->NetAtElevation(true, c.zValue), c.netBelow ? c.netBelow->Plan : nullptr);
  }
  // Level 70 lies in the first storey, which begins at 60.
  EXPECT_DOUBLE_EQ(Project->HeightAboveKatBottom(70), 10);
  EXPECT_DOUBLE_EQ(Project->AbsoluteLevel(5, 70), 65);
  // 500 lies in no storey, so the result is 0 and the offset 5 is dropped.
  EXPECT_DOUBLE_EQ(Project->AbsoluteLevel(5, 500), 0);
  EXPECT_EQ(Project->NetById(PlanOf(n1)->Id), n1->Plan);
  EXPECT_EQ(Project->NetById(-7), nullptr);
  // The override wins over the id that is asked for, so it is set after the ordinary id lookups
  // have been checked.
  OxContext::Global().NetByIdOverride = z->Plan;
  EXPECT_EQ(Project->NetById(PlanOf(n1)->Id), z->Plan);
  EXPECT_EQ(Project->KatOfNet(n1->Plan), n1);
  EXPECT_EQ(Project->KatIndexOfNet(n1->Plan), 1);
  // Setting the storey moves the active index and the active plan along with it.
  Project->SetActiveKat(n1);
  EXPECT_EQ(Project->ActiveKatIndex(), 1);
  EXPECT_EQ(Project->ActiveNet, n1->Plan);
}

TEST_F(ProjectTest, StoreyKindsBeyondOneAreRefused)
{
  EXPECT_EQ(Project->AddKat(kkZemin, 300), nullptr);
  ASSERT_NE(Project->AddKat(kkAsma, 200), nullptr);
  EXPECT_EQ(Project->AddKat(kkAsma, 200), nullptr);
  ASSERT_NE(Project->AddKat(kkCati, 200), nullptr);
  EXPECT_EQ(Project->AddKat(kkCati, 200), nullptr);
  EXPECT_EQ(Project->AddKat(9, 200), nullptr);
  // Ground, mezzanine and roof storey: the refused calls left nothing in the list.
  EXPECT_EQ(Project->Kats.size(), 3u);
  EXPECT_FALSE(Project->DeleteKat(Project->ZeminKat));
}

TEST_F(ProjectTest, CombinedNameIsTheSameOnEveryCall)
{
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  TKatInfo* b1 = Project->AddKat(kkBodrum, 280);
  n1->CombinedNumbers = "2. +3. +";
  b1->CombinedNumbers = "2. +";
  // The second round would show a name that had been added to the stored numbers. The own number
  // goes in front and the last "+" goes away: "1. +" and "2. +3. " and "NORMAL KAT".
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(n1->CombinedKatName(), "1. +2. +3. NORMAL KAT");
    EXPECT_EQ(b1->CombinedKatName(), "1. +2. BODRUM KAT");
  }
  EXPECT_EQ(n1->CombinedNumbers, "2. +3. +");
  Project->ZeminKat->CombinedNumbers = "1. +";
  EXPECT_EQ(Project->ZeminKat->CombinedKatName(), U("ZEMİN KAT"));
}

TEST_F(ProjectTest, PrintGroupsAndCombinedValveTexts)
{
  TKatInfo* z = Project->ZeminKat;
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  TKatInfo* n2 = Project->AddKat(kkNormal, 280);
  TKatInfo* n3 = Project->AddKat(kkNormal, 280);
  n1->CombinedInPrint = 1;
  n2->CombinedInPrint = 1;
  Project->UpdatePrintGroups();
  // The base is the storey right below a run of combined ones, and is not marked as combined
  // itself.
  EXPECT_EQ(z->PrintGroupBase, 1);
  EXPECT_EQ(n1->PrintGroupBase, 0);
  EXPECT_EQ(n2->PrintGroupBase, 0);
  EXPECT_EQ(n3->PrintGroupBase, 0);

  FakeNetwork* net = Network();
  FakeValve* base = net->AddValve(1, 0);
  base->Knot = {10, 10, 0};
  base->Plan = z->Plan;
  FakeValve* above = net->AddValve(1, 0);
  above->Knot = {12, 8, 0};
  above->Plan = n1->Plan;
  above->Text = "D:3";
  FakeValve* far = net->AddValve(1, 0);
  far->Knot = {14, 10, 0};
  far->Plan = n2->Plan;
  far->Text = "D:5";
  // Storey 2 has no valve within 3 units; storey 3 is not combined.
  EXPECT_EQ(Project->CombinedValveUnitsText(z->Plan, base), "D:3,???");
  // The first storey belongs to a group but is not its base, so it gets no text.
  EXPECT_EQ(Project->CombinedValveUnitsText(n1->Plan, above), "");
}

TEST_F(ProjectTest, OutdoorPoints)
{
  TKatInfo* z = Project->ZeminKat;
  Project->UpdateKatElevations();  // ground 0..60
  FakePlan* plan = PlanOf(z);
  plan->AddRegion(false, 3, {0, 0, 10, 10});
  plan->AddRegion(false, 35, {20, 0, 30, 10});
  plan->AddRegion(false, 3, {40, 0, 50, 10})->Balcony = true;
  // A point is indoors when it lies in a storey's height and in a region that is neither a balcony
  // nor of the kind 35 used here; a point outside the regions is outdoors. Height 60 still counts
  // as the ground storey, 61 lies above it.
  struct Case { TDoublePoint p; bool outdoor; } cases[] = {
      {{5, 5, 30}, false},  {{25, 5, 30}, true}, {{45, 5, 30}, true},
      {{60, 5, 30}, true},  {{5, 5, 60}, false}, {{5, 5, 61}, true},
  };
  for (const Case& c : cases) {
    // Joins X and Z into one number for the failure text: 5060 stands for X 5, Z 60.
    SCOPED_TRACE(c.p.X * 1000 + c.p.Z);
    EXPECT_EQ(Project->IsOutdoorPoint(c.p), c.outdoor);
  }
}
