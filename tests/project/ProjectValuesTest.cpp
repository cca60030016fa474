/*
 * Drives the project's calculated values through network and plan doubles: areas, capacities, unit
 * counts, pressures, kind tables, settings changes and sheet offsets. Each test sets fields on the
 * fixture's Project or on the doubles reached through Network() and PlanOf(), then reads the
 * result back from Project. Table-driven tests reuse one Project for all their rows, so a row has
 * to set, or recreate, everything its result depends on. The doubles also record calls in Log,
 * which lets the settings and supply pressure tests check the order of steps as well as the final
 * values.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "project/HesapTables.h"
#include "project/OXException.h"

namespace {
// Expected texts contain Turkish letters, so the literals are decoded explicitly as UTF-8 before
// they are compared with a QString.
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The drawn ground storey has 40.25 + 20.25 = 60.5 built and 30 + 15.3 = 45.3 net. The four added
// storeys have no regions and each repeats those sums. Both totals end in exactly one half, so
// rounding half up would give 303 and 227 and fail here.
TEST_F(ProjectTest, AreasCountAStoreyDrawnOnceForEveryEmptyStorey)
{
  FakePlan* ground = PlanOf(Project->ZeminKat);
  ground->AddRegion(false, 3, {0, 0, 10, 10});
  FakeRegion* a = ground->AddRegion(true, 0, {0, 0, 10, 10});
  FakeRegion* b = ground->AddRegion(true, 0, {10, 0, 20, 10});
  a->Built = 40.25;
  b->Built = 20.25;
  a->Net = 30;
  b->Net = 15.3;
  for (int i = 0; i < 4; ++i)
    Project->AddKat(kkNormal, 280);
  // 5 * 60.5 = 302.5, rounded half to even.
  EXPECT_EQ(Project->TotalArea(), 302);
  // 5 * 45.3 = 226.5.
  EXPECT_EQ(Project->TotalLivingArea(), 226);

  // An empty ground storey below a drawn storey: the first area is the
  // running sum after the drawn one.
  Project->Recreate();
  // Recreate starts the project over, so the plan is fetched from the new storey and the earlier
  // region pointers are not used again.
  FakePlan* n1 = PlanOf(Project->AddKat(kkNormal, 280));
  n1->AddRegion(false, 3, {0, 0, 10, 10});
  n1->AddRegion(true, 0, {0, 0, 10, 10})->Built = 70;
  EXPECT_EQ(Project->TotalArea(), 140);

  // An addition project takes its area from the typed text instead of the drawing. Surrounding
  // blanks and a decimal comma are accepted, and text that is no number gives 0. Setting Mustakil
  // brings back the drawn total of 140 although AdditionProject is still 1.
  Project->AdditionProject = 1;
  Project->SummaryAreaText = " 85,5 ";
  EXPECT_DOUBLE_EQ(Project->ProjectArea(), 85.5);
  Project->SummaryAreaText = "yok";
  EXPECT_DOUBLE_EQ(Project->ProjectArea(), 0);
  Project->Mustakil = 1;
  EXPECT_DOUBLE_EQ(Project->ProjectArea(), 140);
}

TEST_F(ProjectTest, CapacitiesAndTypedCounts)
{
  FakeNetwork* net = Network();
  // The two flows differ on purpose: the project capacity must come from FlowWithoutSide and the
  // box capacity from TotalFlow, so swapping them would show.
  net->TotalFlow = 12.5;
  net->FlowWithoutSide = 10.25;
  EXPECT_DOUBLE_EQ(Project->ProjectCapacity(), 10.25);
  EXPECT_DOUBLE_EQ(Project->BoxCapacity(), 12.5);
  // In an addition project both capacities come from the same typed text. Its leading number is
  // used and the unit after it is ignored, so "7.5 m3/h" gives 7.5.
  Project->AdditionProject = 1;
  Project->SummaryCapacityText = "7.5 m3/h";
  EXPECT_DOUBLE_EQ(Project->ProjectCapacity(), 7.5);
  EXPECT_DOUBLE_EQ(Project->BoxCapacity(), 7.5);
  Project->SummaryCapacityText = "";
  EXPECT_DOUBLE_EQ(Project->ProjectCapacity(), 0);

  // A leading blank does not spoil a typed count, while a word instead of digits counts as 0.
  Project->DaireCountText = " 12";
  Project->DukkanCountText = "iki";
  EXPECT_EQ(Project->DaireCount(), 12);
  EXPECT_EQ(Project->DukkanCount(), 0);
}

// The sums in the expectations follow the order in which the valves are added, one term for each
// valve that contributes. The flats and shops of the domestic valve, and the extra shops of the
// main shut-off, count in the totals and also as prospective. A prospective boiler room is left
// out of BoilerRoomCount, which is why two such valves give 1.
TEST_F(ProjectTest, UnitCountsFromValves)
{
  FakeNetwork* net = Network();
  net->AddValve(1, 0);                                  // flat
  net->AddValve(1, 4);                                  // basement flat
  net->AddValve(1, 5)->MultiFlats = 3;                  // multi-flat
  net->AddValve(1, 1);                                  // shop for heating
  net->AddValve(1, 2)->IsProspective = true;            // commercial shop, prospective
  net->AddValve(1, 6)->MultiShops = 2;                  // multi-shop
  net->AddValve(1, 3);                                  // boiler room
  net->AddValve(1, 3)->IsProspective = true;            // prospective boiler room
  FakeValve* domestic = net->AddValve(5, 0);
  domestic->DomesticFlats = 4;
  domestic->DomesticShops = 1;
  net->AddValve(0, 0)->ExtraShops = 2;                  // main shut-off
  FakeValve* prospectiveFlat = net->AddValve(1, 0);
  prospectiveFlat->IsProspective = true;
  net->AddValve(6, 0);                                  // solenoid counts nothing

  EXPECT_EQ(Project->FlatCount(), 1 + 1 + 3 + 4 + 1);
  EXPECT_EQ(Project->ShopCount(), 1 + 1 + 2 + 1 + 2);
  EXPECT_EQ(Project->ProspectiveFlatCount(), 4 + 1);
  EXPECT_EQ(Project->ProspectiveShopCount(), 1 + 1 + 2);
  EXPECT_EQ(Project->BoilerRoomCount(), 1);

  // Once the network is gone the counts must return 0 instead of reaching into it.
  Project->FreePipe();
  EXPECT_EQ(Project->FlatCount(), 0);
  EXPECT_EQ(Project->BoilerRoomCount(), 0);
}

TEST_F(ProjectTest, UnitCountsFromUnitTexts)
{
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  TKatInfo* n2 = Project->AddKat(kkNormal, 280);
  // Repeated blanks between words add nothing, and a unit named on two storeys counts once: DÜK:1
  // stands here and on the next storey, so the current rule finds only DÜK:1 and DÜK:2. The flats
  // are D:1, D:2 and D:3. The older rule adds D4 and DÜK5, giving 4 and 3, and K.D counts under
  // neither.
  Project->ZeminKat->UnitsText = U(" DÜK:1  DÜK:2 D:1");
  n1->UnitsText = U("D:2    D:3 DÜK:1");
  n2->UnitsText = U("D4 DEPO1 DÜK5 K.D");
  OxSettings::Global().ProgramBuild = 1863;
  struct Case { int32_t version; int32_t flats; int32_t shops; } cases[] = {
      {1863, 3, 2},  // current: only "D:" and "DÜK:" words, each once
      {1800, 4, 3},  // older: "D4" and "DÜK5" count too, "DEPO1" never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Project->ProjeVersiyon = c.version;
    EXPECT_EQ(Project->FlatsFromUnitTexts(), c.flats);
    EXPECT_EQ(Project->ShopsFromUnitTexts(), c.shops);
  }
}

TEST_F(ProjectTest, ServiceAndUsagePressures)
{
  struct Case {
    const char* title;
    int box;          ///< 0 none
    int meter;        ///< 0 none
    int regulatorX;   ///< 0 none
    int regulator;    ///< 0 none
    int entry;
    // Matters only for a row without a box: 0 gives a service pressure of 21, 1 gives 300 and 255
    // gives 0. With a box, the box's own pressure is the service pressure.
    uint8_t mainBox;  ///< MainProjectBoxPressure
    int32_t service;
    int32_t usage;
  };
  // Usage pressure without a box is the meter's, or the entry pressure if there is no meter. A 21
  // mbar box gives 21 even when the meter says 300. Behind a 300 mbar box the first one present
  // decides, in the order meter, RegulatorX, Regulator, and otherwise the box itself; the last row
  // has entry 21 and still expects 300.
  const Case cases[] = {
      {"no box, meter", 0, 50, 0, 0, 21, 255, 0, 50},
      {"no box, no meter", 0, 0, 0, 0, 300, 0, 21, 300},
      {"no box, main project 300", 0, 0, 0, 0, 21, 1, 300, 21},
      {"21 mbar box", 21, 300, 0, 0, 21, 255, 21, 21},
      {"300 mbar box, meter", 300, 100, 50, 21, 21, 255, 300, 100},
      {"300 mbar box, line regulator", 300, 0, 50, 21, 21, 255, 300, 50},
      {"300 mbar box, regulator", 300, 0, 0, 21, 21, 255, 300, 21},
      {"300 mbar box, nothing", 300, 0, 0, 0, 21, 255, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new network for every row keeps the box, meter and regulators of the previous row from
    // deciding this one. The pointer has to be fetched after this call.
    Project->RecreatePipe();
    FakeNetwork* net = Network();
    if (c.box) {
      net->Box = std::make_unique<FakeBox>();
      net->Box->Pressure = c.box;
    }
    if (c.meter) {
      net->Meter = std::make_unique<FakeMeter>();
      net->Meter->Pressure = c.meter;
    }
    if (c.regulatorX) {
      net->RegulatorX = std::make_unique<FakeRegulator>();
      net->RegulatorX->Outlet = c.regulatorX;
    }
    if (c.regulator) {
      net->Regulator = std::make_unique<FakeRegulator>();
      net->Regulator->Outlet = c.regulator;
    }
    net->EntryPressure = c.entry;
    Project->MainProjectBoxPressure = c.mainBox;
    EXPECT_EQ(Project->ServicePressure(), c.service);
    EXPECT_EQ(Project->UsagePressure(), c.usage);
  }
  // With no network at all the usage pressure falls back to 21.
  Project->FreePipe();
  EXPECT_EQ(Project->UsagePressure(), 21);
}

TEST_F(ProjectTest, ProjectKindTablesAndTheirRefusal)
{
  // The absolute code is the kind plus one and keeps all four kinds apart, while the plain text
  // and code fold kinds 1 to 3 into one.
  struct Case { uint8_t type; const char* absolute; int32_t absoluteCode; const char* text; int32_t code; } cases[] = {
      {0, "KOLON", 1, "KOLON", 1},
      {1, "İLAVE", 2, "TADİLAT", 2},
      {2, "KOLON TADİLAT", 3, "TADİLAT", 2},
      {3, "İLAVE TADİLAT", 4, "TADİLAT", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Project->ProjectType = c.type;
    EXPECT_EQ(Project->AbsoluteTypeText(), U(c.absolute));
    EXPECT_EQ(Project->AbsoluteTypeCode(), c.absoluteCode);
    EXPECT_EQ(Project->TypeText(), U(c.text));
    EXPECT_EQ(Project->TypeCode(), c.code);
  }
  // Only the text lookup refuses a kind past the table. The codes are still returned: 4 + 1 = 5
  // for the absolute one, and 2 as for every kind but 0.
  Project->ProjectType = 4;
  EXPECT_EQ(Project->AbsoluteTypeCode(), 5);
  EXPECT_EQ(Project->TypeCode(), 2);
  try {
    (void)Project->AbsoluteTypeText();
    ADD_FAILURE() << "a kind outside the table is refused";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), U("Hatalı proje tipi"));
  }

  // Kinds 4, 8 and 10 give the boiler codes 3 and 4, and the other values tried, -1 among them,
  // give 1 and 2. In each pair the modified flag picks the higher code.
  struct UnitCase { int32_t t; bool modified; int32_t code; const char* text; } units[] = {
      {4, false, 3, "KAZAN İLAVE"},     {8, true, 4, "KAZAN TADİLAT"},  {10, false, 3, "KAZAN İLAVE"},
      {1, false, 1, "DAİREİÇİ İLAVE"}, {7, true, 2, "DAİREİÇİ TADİLAT"}, {-1, false, 1, "DAİREİÇİ İLAVE"},
  };
  for (const UnitCase& c : units) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(TOxProjeData::UnitProjectTypeCode(c.t, c.modified), c.code);
    EXPECT_EQ(TOxProjeData::UnitProjectTypeText(c.t, c.modified), U(c.text));
  }

  // The first character alone decides: 2 gives B, 3 gives A and the rest İ. The number is not
  // trimmed, so " 2" gives İ.
  struct Prefix { const char* number; const char* prefix; } prefixes[] = {
      {"", "İ"}, {"2123", "B"}, {"3", "A"}, {"123", "İ"}, {" 2", "İ"},
  };
  for (const Prefix& p : prefixes) {
    SCOPED_TRACE(p.number);
    EXPECT_EQ(TOxProjeData::IgabisPrefix(p.number), U(p.prefix));
  }
}

TEST_F(ProjectTest, RegionNameAndLimits)
{
  for (int32_t code : {0, 9000}) {
    Project->RegionCode = code;
    EXPECT_EQ(Project->RegionName(), U("Bölge Seçiniz"));
  }
  // The name itself is left open; the check is only that a known code no longer yields the prompt.
  Project->RegionCode = 3400;
  EXPECT_NE(Project->RegionName(), U("Bölge Seçiniz"));
  Project->ConsumptionType = 1;
  EXPECT_DOUBLE_EQ(Project->UnitFlowLimit(), 1.6);
  Project->ConsumptionType = 2;
  EXPECT_DOUBLE_EQ(Project->UnitFlowLimit(), 5.0);
  // Heating type 0 gives consumption 3 even with a boiler. For type 1 the boiler decides between 1
  // and 2.
  struct Heating { uint8_t type; uint8_t boiler; uint8_t consumption; } heating[] = {{0, 1, 3}, {1, 1, 1}, {1, 0, 2}};
  for (const Heating& h : heating) {
    Project->HeatingType = h.type;
    Project->HasBoiler = h.boiler;
    Project->UpdateConsumptionType();
    EXPECT_EQ(Project->ConsumptionType, h.consumption);
  }
}

TEST_F(ProjectTest, SettingsChangesRunEachStepOnlyOnItsChange)
{
  struct Case {
    const char* title;
    std::function<void(TOxProjeData&)> edit;
    // Copied to the network double's Segments, so a row can tell an empty network from a drawn
    // one.
    bool segments;
    QStringList log;
  };
  // Expected even when nothing changed, so its absence is a claim too: project type 3 logs 1
  // instead and project type 2 logs neither.
  const QString keep0 = "SetMetersModification 0";
  const Case cases[] = {
      {"nothing changed", [](TOxProjeData&) {}, false, {keep0}},
      {"installation number", [](TOxProjeData& p) { p.TesisatNo = "123"; }, false, {"RefreshMeterUnits", keep0}},
      {"consumption type", [](TOxProjeData& p) { p.ConsumptionType = 1; }, false, {"Recalculate", keep0}},
      {"addition switched on, empty network",
       [](TOxProjeData& p) {
         p.AdditionProject = 1;
         p.ProjectType = 1;
       },
       false,
       {"Clear", "Recalculate forced", keep0}},
      {"addition switched on, network with segments",
       [](TOxProjeData& p) {
         p.AdditionProject = 1;
         p.ProjectType = 3;
       },
       true,
       {"SetMetersModification 1"}},
      {"modification of a riser keeps the meters", [](TOxProjeData& p) { p.ProjectType = 2; }, false, {}},
      {"master fitter",
       [](TOxProjeData& p) { p.KolonUstaNo = "77"; },
       false,
       {keep0, "ReplaceMeterFitter Ali 77 5 Ali"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Project->Recreate();
    Project->KolonUsta = "Ali";
    Project->KolonUstaNo = "5";
    FakeNetwork* net = Network();
    net->Segments = c.segments;
    // This valve carries the project's unit flow and must follow it when the consumption type
    // changes. The one with 9.0 stands for a flow set individually, which must survive.
    FakeValve* typical = net->AddValve(1, 0);
    typical->Flow = Project->UnitFlow;
    FakeValve* special = net->AddValve(1, 0);
    special->Flow = 9.0;
    // Takes the baseline that ApplySettingsChanges compares with. It has to come after the setup
    // and before the edit, or the setup would count as a change or the edit would go unnoticed.
    Project->RememberSettings();
    c.edit(*Project);
    Project->ApplySettingsChanges();
    EXPECT_EQ(net->Log, c.log);
    const double flow = SimultaneousFlow(1, Project->ConsumptionType);
    EXPECT_DOUBLE_EQ(Project->UnitFlow, flow);
    EXPECT_DOUBLE_EQ(typical->Flow, flow);
    EXPECT_DOUBLE_EQ(special->Flow, 9.0);
    // Wall thicknesses always reach the plans, in drawing units.
    EXPECT_EQ(PlanOf(Project->ZeminKat)->Walls, (std::vector<double>{4.0, 4.0, 4.0}));
  }
}

TEST_F(ProjectTest, SupplyPressureChoosesTheMainProjectBox)
{
  // 21 selects box pressure class 0 and 300 selects class 1, and each call also passes the
  // pressure on to the network.
  Project->SetSupplyPressure(21);
  EXPECT_EQ(Project->MainProjectBoxPressure, 0);
  Project->SetSupplyPressure(300);
  EXPECT_EQ(Project->MainProjectBoxPressure, 1);
  EXPECT_EQ(Network()->Log, (QStringList{"SetEntryPressure 21", "SetEntryPressure 300"}));
}

TEST_F(ProjectTest, DeltaValuesRefuseUnknownItems)
{
  TOxDeltaValues& d = *Project->DeltaValues;
  // Valid ids run from 1 to 18, so 0 and 19 test both edges.
  for (int32_t id : {0, 19, -1}) {
    SCOPED_TRACE(id);
    try {
      d.MoveItem(id, 1, 1);
      ADD_FAILURE() << "refused";
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), U("Bilinmeyen figür Id"));
    }
  }
  // Moves add up, and First holds the sum of the last argument while Second holds that of the
  // middle one. For item 18, First is 4 + 1 = 5 and Second is 3 + 1 = 4.
  d.MoveItem(1, 2.5, -1.5);
  d.MoveItem(18, 3, 4);
  d.MoveItem(18, 1, 1);
  EXPECT_DOUBLE_EQ(d.Item(1).First, -1.5);
  EXPECT_DOUBLE_EQ(d.Item(1).Second, 2.5);
  EXPECT_DOUBLE_EQ(d.Item(18).First, 5);
  EXPECT_DOUBLE_EQ(d.Item(18).Second, 4);
  // Each field gets a value other than its default, so the checks after ClearDeltaValues prove a
  // real reset. KeptFlag goes back to 1, not to 0.
  d.Scale = 2;
  d.Rotated = 1;
  d.KeptFlag = 0;
  Project->ClearDeltaValues();
  EXPECT_DOUBLE_EQ(d.Item(18).First, 0);
  EXPECT_DOUBLE_EQ(d.Scale, 1.0);
  EXPECT_EQ(d.Rotated, 0);
  EXPECT_EQ(d.KeptFlag, 1);
}
