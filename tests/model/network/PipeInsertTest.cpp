// Part and appliance insertion through the tags of the insertion menus:
// where each part goes, its companion valves, the refusals and one
// before-change hook per command.

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>

#include "model/network/InsertCommands.h"
#include "platform/Ui.h"
#include "tests/model/network/EditFixture.h"

namespace {
// Sends menu tags through RunInsertCommand to a network with one selected segment and reads the
// outcome from Net->Parts, the segment's end slots, the selection and the active knot. Fresh
// builds the network and Select renumbers it, selects a segment and clears the hook counter. Run
// then sends the tag and expects the counter to stand at exactly one, so a second Run on the same
// network needs the counter cleared first. Refused commands go through ExpectRefused with their
// message, this one being shared by the appliances that need a wall.
const QString kNoWall = QStringLiteral("Bu hat kotunda uygun duvar bulunmuyor");
}

/// The selected segment S runs from the root to (50, 30), 10 below the wall.
struct PipeInsert : PipeEdit {
  // Points into the current network. Fresh assigns it anew after each Reset, so a copy taken
  // earlier must not be used afterwards.
  TPipePath* S = nullptr;
  PipeInsert() { Fresh(); }
  /// A new network of the root and S, numbered, S selected, no hook counted.
  void Fresh()
  {
    Reset();
    S = To(Root, 50, 30);
    Select(S);
  }
  void Select(TPipePath* P)
  {
    // Renumbering comes first because tests read derived flags such as FedByCounter right after
    // selecting. The counter is cleared last, so nothing done during the preparation is counted.
    Recalc();
    Net->SelectionKind = pskPath;
    Net->SelectionIndex = Net->IndexOfPath(P);
    Hooks = 0;
  }
  /// Runs the tag, expecting one hook call.
  void Run(int32_t Tag)
  {
    Net->RunInsertCommand(Tag);
    EXPECT_EQ(Hooks, 1) << "tag " << Tag;
  }
  /// The parts standing on P, by class name, sorted.
  QStringList PartsOn(const TPipePath* P) const
  {
    QStringList names;
    for (const auto& p : Net->Parts)
      if (p->Path == P && p->ClassName() != QLatin1String("THatLabel"))
        names << p->ClassName();
    // Sorting makes the result independent of the order of insertion. Expected lists have to be
    // written in alphabetical order.
    names.sort();
    return names;
  }
  /// The parts other than the line labels the numbering makes.
  size_t PartCount() const
  {
    size_t n = 0;
    for (const auto& p : Net->Parts)
      n += p->ClassName() != QLatin1String("THatLabel");
    return n;
  }
  // Returns the first valve found on P, or null. The part stays owned by the network, so the
  // pointer is good only while that network lives.
  TVane* ValveOn(const TPipePath* P) const
  {
    for (const auto& p : Net->Parts)
      if (p->Path == P)
        if (auto* v = dynamic_cast<TVane*>(p.get()))
          return v;
    return nullptr;
  }
};

TEST_F(PipeInsert, TheTableHoldsEachTagOnce)
{
  QSet<int32_t> tags;
  for (const TInsertCommand& c : InsertCommands()) {
    EXPECT_FALSE(tags.contains(c.Tag)) << c.Tag;
    tags.insert(c.Tag);
    EXPECT_FALSE(c.Caption.isEmpty());
  }
  // Tags 1 to 39 and 71 make 40. Together with the checks below, this count rules out any further
  // tag.
  EXPECT_EQ(tags.size(), 40);
  for (int32_t t = 1; t <= 39; ++t)
    EXPECT_TRUE(tags.contains(t)) << t;
  EXPECT_TRUE(tags.contains(71));
  EXPECT_EQ(InsertCommandCaption(36), QStringLiteral("İniş+Sayaç"));
  EXPECT_EQ(InsertCommandCaption(40), QString());
  // A tag outside the table and a missing selection do nothing, not even the hook.
  Net->RunInsertCommand(40);
  Net->SelectionKind = pskNone;
  Net->RunInsertCommand(1);
  EXPECT_EQ(Hooks, 0);
  EXPECT_EQ(PartCount(), 0u);
}

TEST_F(PipeInsert, ValvesOnTheSelectedSegment)
{
  const struct {
    int32_t Tag;
    int32_t Kind;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {28, 5}, {34, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    Fresh();
    Run(c.Tag);
    TVane* v = ValveOn(S);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Kind, c.Kind);
    EXPECT_EQ(v->Size, 2.0) << "100 mm at length scale 50";
    EXPECT_EQ(v->Height, c.Kind == 0 ? 1.8 : 0.0);
    EXPECT_EQ(S->EndFitting, v);
    EXPECT_EQ(Net->GetSelectedPath(), S) << "the segment stays selected";
    // A second valve or a fitting finds the place taken.
    Net->RunInsertCommand(c.Tag);
    Net->RunInsertCommand(35);
    EXPECT_EQ(PartCount(), 1u);
  }
}

// Tags 2, 5 and 28 give valve kinds 1, 4 and 5, the ones refused here. The other four tags run on
// the same segment to show that the meter does not block valves in general.
TEST_F(PipeInsert, ConsumptionValvesAreRefusedBehindAMeter)
{
  for (int32_t tag : {2, 5, 28, 1, 3, 4, 34}) {
    SCOPED_TRACE(tag);
    Fresh();
    TCounter* meter = Meter(S);
    TPipePath* out = Path(meter->OutputKnot, Knot(47, 20, 50));
    Select(out);
    ASSERT_TRUE(out->FedByCounter);
    if (tag == 2 || tag == 5 || tag == 28) {
      ExpectRefused([&] { Net->RunInsertCommand(tag); }, QStringLiteral("Sayaçtan sonra tüketim vanası eklenemez"));
      EXPECT_EQ(Hooks, 1) << "the undo step exists already";
    } else {
      Run(tag);
      EXPECT_NE(ValveOn(out), nullptr);
    }
  }
}

TEST_F(PipeInsert, AShortSegmentIsStretchedBeforeItsValveInOneStep)
{
  // 150 mm at 3456 mm per unit.
  TPipePath* shortOne = To(S->Knot2, 50, 30 - 150.0 / 3456);
  Select(shortOne);
  Run(2);
  EXPECT_NEAR(PointDistance(shortOne->Knot1->Position(), shortOne->Knot2->Position(), true), 4.0, 1e-9);
  EXPECT_NE(ValveOn(shortOne), nullptr);
}

TEST_F(PipeInsert, AppliancesWithTheirValveAndDrops)
{
  const struct {
    int32_t Tag;
    const char* Class;
    double Drop;  // drawing units
  } cases[] = {{6, "TKombi", 0},        {7, "TOcak", 0},         {8, "TSoba", 0},        {9, "TSofben", 0},
               {22, "TKazan", 0},       {37, "TKombiKazan", 0},  {23, "TCookOcak", 0},   {24, "THeatOcak", 0},
               {25, "TFurnace", 0},     {26, "TRadiantOcak", 0}, {27, "TKuzine", 0},     {39, "TBenmari", 0},
               {10, "TGnCihaz", 0},     {71, "TEndustriyelCihaz", 0},                    {29, "TKombi", 20},
               {30, "TOcak", 20},       {31, "TSoba", 32},       {32, "TSofben", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    Fresh();
    Run(c.Tag);
    // Without a drop the appliance stands on S. With one it stands on the new vertical segment, as
    // does its valve; 20 units are 1000 mm and 32 are 1600 mm. The selection remains on S in both
    // cases.
    TPipePath* on = S;
    if (c.Drop > 0) {
      ASSERT_EQ(Net->Paths.size(), 2u);
      on = Net->Paths[1].get();
      EXPECT_EQ(on->Knot1, S->Knot2);
      EXPECT_NEAR(on->Knot1->Z - on->Knot2->Z, c.Drop, 1e-9);
    }
    QStringList expected{QString::fromLatin1(c.Class), QStringLiteral("TVane")};
    expected.sort();
    EXPECT_EQ(PartsOn(on), expected);
    ASSERT_NE(ValveOn(on), nullptr);
    EXPECT_EQ(ValveOn(on)->Kind, 2);
    EXPECT_EQ(ValveOn(on)->Size, 2.0);
    EXPECT_EQ(Net->GetSelectedPath(), S);
  }
}

TEST_F(PipeInsert, AppliancesNeedAStraightWallExceptBoilers)
{
  FakeNetPlan bare;
  // The wall is looked up through the project's storey, so exchanging the plan there is enough. It
  // has to be put back before the end because the empty plan is a local.
  Project.Storeys[0].Plan = &bare;
  for (int32_t tag : {6, 7, 8, 9, 23, 24, 25, 26, 27, 39, 10, 71, 29, 30, 31, 32}) {
    SCOPED_TRACE(tag);
    Fresh();
    ExpectRefused([&] { Net->RunInsertCommand(tag); }, kNoWall);
  }
  for (int32_t tag : {22, 37}) {
    SCOPED_TRACE(tag);
    Fresh();
    Run(tag);
    EXPECT_EQ(PartsOn(S).size(), 2u);
  }
  Project.Storeys[0].Plan = Plan.get();
  Fresh();
}

TEST_F(PipeInsert, AppliancesOnlyAtAFreeLineEndAndOneValveUpTheLine)
{
  To(S->Knot2, 60, 30);
  Select(S);
  Run(6);
  EXPECT_TRUE(PartsOn(S).isEmpty()) << "the line continues";

  Fresh();
  Run(6);
  // The second appliance is turned down silently, yet the hook is still called, so the counter
  // must start again from zero for Run to hold.
  Hooks = 0;
  Run(7);
  EXPECT_EQ(PartsOn(S), (QStringList{"TKombi", "TVane"})) << "one appliance at the end";

  // An appliance valve upstream: the appliance gets no second one.
  Fresh();
  // Kind 2 is the valve an appliance normally brings along. One on S already serves the segment
  // behind it.
  Vane(S, 2);
  TPipePath* last = To(S->Knot2, 60, 30);
  Select(last);
  Run(6);
  EXPECT_EQ(PartsOn(last), QStringList{"TKombi"});
}

// Inserting a meter changes the topology: the following segment is moved from S's end knot to the
// meter's output knot, which also becomes active so that drawing goes on from there.
TEST_F(PipeInsert, MetersWithTheirConsumptionValveSelectionAndActiveKnot)
{
  const struct {
    int32_t Tag;
    bool Rotary, Turbine;
  } cases[] = {{16, false, false}, {33, true, false}, {38, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    Fresh();
    TPipePath* next = To(S->Knot2, 60, 30);
    Select(S);
    Run(c.Tag);
    auto* meter = dynamic_cast<TCounter*>(Net->GetSelectedPart());
    ASSERT_NE(meter, nullptr) << "the meter is selected";
    EXPECT_EQ(meter->Path, S);
    EXPECT_EQ(meter->Rotary, c.Rotary);
    EXPECT_EQ(meter->Turbine, c.Turbine);
    EXPECT_EQ(Net->ActiveKnot, meter->OutputKnot);
    EXPECT_EQ(next->Knot1, meter->OutputKnot) << "the line continues behind the meter";
    ASSERT_NE(ValveOn(S), nullptr);
    EXPECT_EQ(ValveOn(S)->Kind, 1);
    // A meter behind the meter is refused.
    Net->SelectionKind = pskPath;
    Net->SelectionIndex = Net->IndexOfPath(next);
    ExpectRefused([&] { Net->RunInsertCommand(c.Tag); }, QStringLiteral("Sayaçtan gelen hatta tekrar sayaç eklenemez"));
  }
  // Two branches below: nothing.
  for (int32_t tag : {16, 38}) {
    Fresh();
    To(S->Knot2, 60, 30);
    To(S->Knot2, 50, 20);
    Select(S);
    const TShape before = ShapeOf(*Net);
    // The hook is called even though the command then changes nothing: with two branches there is
    // no single line to continue behind the meter.
    Run(tag);
    EXPECT_EQ(ShapeOf(*Net), before);
  }
  // Below a consumption valve the meter gets no valve of its own.
  Fresh();
  Vane(S, 1);
  TPipePath* last = To(S->Knot2, 60, 30);
  Select(last);
  ASSERT_TRUE(last->InConsumptionSubtree);
  Run(16);
  EXPECT_EQ(PartsOn(last), QStringList{"TCounter"});
}

TEST_F(PipeInsert, MeterOnADrop)
{
  // A level segment: a 30 cm drop (6 units) below its second knot carries the meter.
  Run(36);
  ASSERT_EQ(Net->Paths.size(), 2u);
  TPipePath* drop = Net->Paths[1].get();
  EXPECT_NEAR(drop->Knot1->Z - drop->Knot2->Z, 6.0, 1e-9);
  EXPECT_EQ(PartsOn(drop), (QStringList{"TCounter", "TVane"}));

  // A rising segment: nothing.
  Fresh();
  TPipePath* up = To(S->Knot2, 50, 30, 60);
  Select(up);
  const TShape before = ShapeOf(*Net);
  Run(36);
  EXPECT_EQ(ShapeOf(*Net), before);

  // A drop of 20 mm is first made 300 mm deep.
  Fresh();
  // At 3456 mm per unit, 20 mm is about 0.006 units. The existing drop is deepened and used, and
  // no second one is added below it.
  TPipePath* low = To(S->Knot2, 50, 30, 50 - 20.0 / 3456);
  Select(low);
  Run(36);
  EXPECT_NEAR(low->GetHeightDiff(), 300.0, 1e-6);
  EXPECT_EQ(PartsOn(low), (QStringList{"TCounter", "TVane"}));
}

TEST_F(PipeInsert, RegulatorWithSafetyValvesAndAContinuation)
{
  // The service box has to be there before the command runs, since inserting the regulator also
  // sets the box's pressure, checked at the end.
  TSBox* box = Net->AddSBox(Root);
  ASSERT_EQ(Net->ServiceBoxPart, box);
  Run(17);
  auto* regulator = dynamic_cast<TRegulatorX*>(S->EndDevice);
  ASSERT_NE(regulator, nullptr);
  ASSERT_NE(ValveOn(S), nullptr);
  EXPECT_EQ(ValveOn(S)->Kind, 3);
  EXPECT_EQ(ValveOn(S)->Size, 2.0);
  TPipePath* d = Net->GetSelectedPath();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d, S);
  EXPECT_EQ(d->Knot1, regulator->OutputKnot);
  EXPECT_NEAR(PointDistance(d->Knot1->Position(), d->Knot2->Position(), true), 5.0, 1e-9);
  // The continuation is 5 long and the total is 14, so the regulator's output lies 9 beyond S's
  // end when everything is in line. A bend between the two would make the total smaller than 9 +
  // 5.
  EXPECT_NEAR(PointDistance(S->Knot2->Position(), d->Knot2->Position(), true), 14.0, 1e-9) << "on the same line";
  EXPECT_EQ(d->Knot2->Z, regulator->OutputKnot->Z);
  EXPECT_EQ(Net->ActiveKnot, d->Knot2);
  ASSERT_NE(ValveOn(d), nullptr);
  EXPECT_EQ(ValveOn(d)->Kind, 3);
  EXPECT_EQ(box->Pressure, 300);
}

TEST_F(PipeInsert, InLineFittings)
{
  const struct {
    int32_t Tag;
    const char* Class;
  } cases[] = {{18, "TToprak"}, {19, "TIzoFlans"}, {21, "TKompans"}, {35, "TFiltre"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    Fresh();
    // The compensator of tag 21 leaves this flag on, which would spoil the check for the filter
    // that follows it in the table.
    Net->ForceNewKnot = false;
    Run(c.Tag);
    EXPECT_EQ(PartsOn(S), QStringList{QString::fromLatin1(c.Class)});
    ASSERT_NE(S->EndFitting, nullptr);
    EXPECT_EQ(S->EndFitting->ClassName(), QString::fromLatin1(c.Class));
    EXPECT_EQ(Net->ForceNewKnot, c.Tag == 21);
    Net->RunInsertCommand(2);
    EXPECT_EQ(PartCount(), 1u) << "a valve finds the place taken";
  }
}

TEST_F(PipeInsert, RiserPromptInCentimetres)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  Net->SetActiveKnot(S->Knot2);
  ui.QueueInput(false);
  Net->RunInsertCommand(20);
  // The prompt comes before the hook, so cancelling costs no undo step. That is also why Run can
  // still expect a count of one for the second attempt.
  EXPECT_EQ(Hooks, 0) << "cancelled: no undo step";
  EXPECT_EQ(Net->Paths.size(), 1u);
  // The answer is in centimetres: -25 cm is -250 mm, or -5 units at 50 mm each, which takes the
  // elevation from 50 to 45.
  ui.QueueInput(true, QStringLiteral("-25"));
  Run(20);
  ASSERT_EQ(Net->Paths.size(), 2u);
  EXPECT_EQ(Net->Paths[1]->Knot2->Position(), DoublePoint3D(50, 30, 45));
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[1].Caption, QStringLiteral("İniş-Çıkış Ekle"));
  EXPECT_EQ(ui.Calls()[1].Text, QStringLiteral("Dikme boyunu cm cinsinden giriniz. (iniş -, çıkış +)"));
}
