// Segment queries about end parts and runs, and the network's meter upkeep.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/devices/TPipeFittings.h"
#include "NetworkFakes.h"

using NetworkQueries = NetworkFixture;

// Most of these tests set by hand the links a numbering pass would make, such as Downstream,
// EndFitting, EndDevice and ConsumptionVane, and then ask segments and knots about them; the
// others run NumberNetwork or Recalculate first. The meter tests turn on the order of the
// network's parts list, which owns the parts, so reordering it means moving owners while plain
// pointers to the parts stay good. The last test changes the segment list directly and checks that
// positions reported by the network keep up.
TEST_F(NetworkQueries, EndPartTests)
{
  TPipePath* p = Segment({0, 0, 0}, {10, 0, 0});
  // Adds a vane of the given kind to the one segment. The network takes ownership and hands back a
  // plain pointer, and the order of these calls is the order in which the lookups further down
  // meet the parts.
  auto vane = [&](uint8_t Kind) { return Net->AddPart(std::make_unique<TVane>(Net.get(), p, Kind)); };
  TPipePart* main = vane(0);
  TPipePart* safety = vane(3);
  TPipePart* first = vane(1);
  TPipePart* second = vane(1);
  TPipePart* side = vane(4);
  TPipePart* reg = Net->AddPart(std::make_unique<TRegulator>(Net.get(), p));
  TPipePart* filter = Net->AddPart(std::make_unique<TFiltre>(Net.get(), p));
  TPipePart* meter = Net->AddPart(std::make_unique<TCounter>(Net.get(), p, 0, false));
  // A regulator counts as a main end although it is no vane, and a vane of kind 1 is a vane but
  // neither main nor safety. With no end fitting, all five answers are false.
  struct {
    TPipePart* Fitting;
    bool Vane, Main, Safety, Regulator, Filter;
  } cases[] = {
      {main, true, true, false, false, false},     {safety, true, false, true, false, false},
      {first, true, false, false, false, false},   {reg, false, true, false, true, false},
      {filter, false, false, false, false, true},  {nullptr, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fitting ? c.Fitting->ClassName().toStdString() : "none");
    // Nothing is recalculated between the cases: the answers are read from EndFitting at the time
    // of the call.
    p->EndFitting = c.Fitting;
    EXPECT_EQ(p->HasVane(), c.Vane);
    EXPECT_EQ(p->EndsAtMainVaneOrRegulator(), c.Main);
    EXPECT_EQ(p->EndsAtSafetyVane(), c.Safety);
    EXPECT_EQ(p->EndsAtRegulator(), c.Regulator);
    EXPECT_EQ(p->HasFiltre(), c.Filter);
  }
  // The last case left EndFitting null, so this lookup goes by the segment's parts. Of the two
  // vanes of kind 1, the later one is returned.
  EXPECT_EQ(p->GetConsumptionVane(), second);
  EXPECT_EQ(p->GetSideBuildingVane(), side);
  EXPECT_FALSE(p->EndsAtCounter());
  // The end device is a separate link from the end fitting, so adding the meter to the network was
  // not enough for EndsAtCounter.
  p->EndDevice = meter;
  EXPECT_TRUE(p->EndsAtCounter());
  EXPECT_FALSE(p->EndsAtRegulatorX());
  // A meter as the end device is not answered here.
  EXPECT_EQ(p->GetEndCihaz(), nullptr);
  // The lookups at the knot.
  EXPECT_EQ(Net->FindVaneAtKnot(p->Knot2), main);
  EXPECT_EQ(Net->FindRegulatorAtKnot(p->Knot2), reg);
  EXPECT_EQ(Net->FindEndDeviceAtKnot(p->Knot2), meter);
  // EndFitting is still null, so the knot lookups find the parts by the segment that ends at the
  // knot. Where several would do, the first one added is returned.
  EXPECT_EQ(Net->FindEndFittingAtKnot(p->Knot2), main);
  // The meter belongs to the segment's end. Knot1 is its start, so nothing is found there.
  EXPECT_EQ(Net->FindCounterAtKnot(p->Knot1), nullptr);
}

TEST_F(NetworkQueries, SolenoidRunsStopAtAMeterOrALoop)
{
  TPipeKnot* a = Knot(0, 0);
  TPipeKnot* b = Knot(10, 0);
  TPipeKnot* c = Knot(20, 0);
  TPipeKnot* d = Knot(30, 0);
  TPipePath* p1 = Path(a, b);
  TPipePath* p2 = Path(b, c);
  TPipePath* p3 = Path(c, d);
  // The run is followed through these links, which are set by hand because no numbering is done in
  // this test.
  p1->Downstream = {p2};
  p2->Downstream = {p3};
  TPipePart* solenoid = Net->AddPart(std::make_unique<TVane>(Net.get(), p3, 6));
  p3->EndFitting = solenoid;
  EXPECT_TRUE(p1->HasSolenoidOnRun());
  EXPECT_TRUE(p1->HasSolenoidBeforeCounter());
  // The meter sits on p2, between p1 and the solenoid on p3. It stops one query, while the other
  // goes on past it.
  p2->EndDevice = Net->AddPart(std::make_unique<TCounter>(Net.get(), p2, 0, false));
  EXPECT_TRUE(p1->HasSolenoidOnRun());
  EXPECT_FALSE(p1->HasSolenoidBeforeCounter());
  // Two continuations end the run; a loop of single continuations ends too.
  p1->Downstream = {p2, p3};
  // p3 carries the solenoid and is directly downstream, yet it is not found, because a run is
  // followed only while there is a single continuation.
  EXPECT_FALSE(p1->HasSolenoidOnRun());
  // The solenoid has to go before the loop is closed. Otherwise the walk would find it on p3 and
  // answer before coming round to p1 again.
  p3->EndFitting = nullptr;
  p1->Downstream = {p2};
  // Now p1, p2 and p3 lead round in a circle. A walk that did not notice this would not return.
  p3->Downstream = {p1};
  EXPECT_FALSE(p1->HasSolenoidOnRun());
}

TEST_F(NetworkQueries, HorizontalAboveAndVerticalRuns)
{
  TPipeKnot* root = Knot(0, 0, 0);
  TPipeKnot* a = Knot(10, 0, 0);
  TPipeKnot* b = Knot(10, 0, 30);
  TPipeKnot* c = Knot(10, 0, 60);
  // Rises 2 over a length of 10, so this segment is neither horizontal nor vertical and ends the
  // vertical run.
  TPipeKnot* d = Knot(20, 0, 62);
  TPipePath* level = Path(root, a);
  TPipePath* riser1 = Path(a, b);
  TPipePath* riser2 = Path(b, c);
  TPipePath* sloped = Path(c, d);
  level->Downstream = {riser1};
  riser1->Downstream = {riser2};
  riser2->Downstream = {sloped};
  // The search goes back towards the root, past both risers, to the first horizontal segment.
  // Above means nearer the feed here, not higher: level lies at elevation 0.
  EXPECT_EQ(sloped->FindHorizontalAbove(), level);
  EXPECT_EQ(level->FindHorizontalAbove(), nullptr);

  // From riser1 the alignment follows the vertical run downstream. The knots a, b and c move to
  // (12, 3), and it stops at the sloped segment, whose far knot d keeps its X of 20.
  riser1->AlignRunBelow(DoublePoint(12, 3));
  for (TPipeKnot* k : {a, b, c}) {
    EXPECT_EQ(k->X, 12);
    EXPECT_EQ(k->Y, 3);
  }
  EXPECT_EQ(d->X, 20);
  // From riser2 it works the other way, through riser1 up to a. The knot c is an end of riser2
  // itself and moves too, while root, beyond the horizontal segment, stays.
  riser2->AlignRunAbove(DoublePoint(14, 4));
  EXPECT_EQ(a->X, 14);
  EXPECT_EQ(c->Y, 4);
  EXPECT_EQ(root->X, 0);
  // Not vertical: nothing moves.
  level->AlignRunAbove(DoublePoint(99, 99));
  // The horizontal segment shares knot a with the run, so both its ends are checked.
  EXPECT_EQ(root->X, 0);
  EXPECT_EQ(a->X, 14);
}

// Meters go last in the order of their keys (the feeding valve's unit kind
// times 100 plus the list position), the other parts keep theirs; a list
// already in that shape stays as it is.
TEST_F(NetworkQueries, MetersGoLastInKeyOrderFromEveryStart)
{
  TPipePath* flat = Segment({0, 0, 0}, {10, 0, 0});
  TPipePath* shop = Segment({0, 10, 0}, {10, 10, 0});
  auto shopVane = std::make_unique<TVane>(Net.get(), shop, 1);
  shopVane->UnitKindValue = 2;
  // The meter's key takes the unit kind from this link. The flat segment has no such valve, so its
  // kind counts as 0 and its key is the list position alone.
  shop->ConsumptionVane = shopVane.get();
  auto inShop = std::make_unique<TCounter>(Net.get(), shop, 0, false); // key 200 + position
  auto inFlat = std::make_unique<TCounter>(Net.get(), flat, 0, false); // key position
  auto other = std::make_unique<TVane>(Net.get(), flat, 0);
  // Taken before the owners are moved, since a moved unique_ptr is empty. These pointers identify
  // the parts through all the cases.
  TPipePart* const v = shopVane.get();
  TPipePart* const s = inShop.get();
  TPipePart* const f = inFlat.get();
  TPipePart* const o = other.get();
  // The parts are made without AddPart, so the test owns them and can lay out the network's list
  // afresh for each case.
  std::vector<std::unique_ptr<TPipePart>> owned;
  owned.push_back(std::move(shopVane));
  owned.push_back(std::move(inShop));
  owned.push_back(std::move(inFlat));
  owned.push_back(std::move(other));
  struct Case {
    const char* Name;
    std::vector<TPipePart*> Before, After;
  };
  // In the second case s is at position 2 and f at 3, which gives the keys 202 and 3, so f goes
  // first. With only the two meters, s has 200 and f has 1, and they change places as well.
  const Case cases[] = {
      {"already last, keys in order", {v, o, f, s}, {v, o, f, s}},
      {"already last, keys out of order", {v, o, s, f}, {v, o, f, s}},
      {"a meter before another part", {f, v, o, s}, {v, o, f, s}},
      {"the last part no meter", {v, f, s, o}, {v, o, f, s}},
      {"no meter", {v, o}, {v, o}},
      {"only meters, out of order", {s, f}, {f, s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The parts change hands between the network and the test's list.
    for (auto& p : Net->Parts)
      for (auto& slot : owned)
        if (!slot) {
          // One part fills one empty slot. Which slot it gets does not matter, because the parts
          // are looked up by pointer afterwards.
          slot = std::move(p);
          break;
        }
    // What is left in the list is empty pointers, which have to go before the next order is laid
    // out.
    Net->Parts.clear();
    // Parts a case does not name stay in the test's list, so a case can leave out the meters or
    // everything else.
    for (TPipePart* p : c.Before)
      for (auto& slot : owned)
        if (slot.get() == p)
          Net->Parts.push_back(std::move(slot));
    Net->MoveCountersToEnd();
    std::vector<TPipePart*> after;
    for (const auto& p : Net->Parts)
      after.push_back(p.get());
    EXPECT_EQ(after, c.After);
  }
  // The parts go back to the test's list, which is destroyed before the fixture's network, so the
  // network they were made with is still there when they go.
  for (auto& p : Net->Parts)
    for (auto& slot : owned)
      if (!slot) {
        slot = std::move(p);
        break;
      }
  Net->Parts.clear();
}

// The calculation pass notes which parts are meters for its own meters'
// move; a move after the pass, over a list changed since, asks each part.
TEST_F(NetworkQueries, AMoveAfterARecalculationFindsTheMetersOfTheListAsItStands)
{
  // The calculation starts from the root, and the fixture's network has none of its own.
  Net->RootKnot = Knot(0, 0);
  Net->CalcEnabled = true;
  TPipePath* main = Path(Net->RootKnot, Knot(10, 0));
  // Three branches leave the main segment, each with a consumption valve followed by a segment
  // with a meter, so the list mixes meters with other parts.
  for (const double y : {0.0, 10.0, 20.0}) {
    TPipePath* s = Path(main->Knot2, Knot(20, y));
    Net->AddPart(std::make_unique<TVane>(Net.get(), s, 1));
    Net->AddPart(std::make_unique<TCounter>(Net.get(), Path(s->Knot2, Knot(30, y)), 0, false));
  }
  // The second recalculation finds the line labels the first added: the
  // parts list the pass last noted is as long as the list after it.
  Net->Recalculate(true, false);
  Net->Recalculate(true, false);
  auto isMeter = [](const TPipePart* P) { return P->ClassName() == QLatin1String("TCounter"); };
  // The calculation has put the meters last. This makes sure that turning the list round brings a
  // meter to the front, so the move below has work to do.
  ASSERT_TRUE(isMeter(Net->Parts.back().get()));
  // The list turned round: its meters (one unit kind, so in list order)
  // follow the other parts.
  std::reverse(Net->Parts.begin(), Net->Parts.end());
  std::vector<TPipePart*> expected;
  // Goes through the turned list twice, first for the other parts and then for the meters, each in
  // their present order. That is the order the move should give when all meters have one unit
  // kind.
  for (const bool meters : {false, true})
    for (const auto& p : Net->Parts)
      if (isMeter(p.get()) == meters)
        expected.push_back(p.get());
  Net->MoveCountersToEnd();
  std::vector<TPipePart*> after;
  for (const auto& p : Net->Parts)
    after.push_back(p.get());
  EXPECT_EQ(after, expected);
}

TEST_F(NetworkQueries, MetersSortByTheirUnitKindAndInstallersAreReplaced)
{
  TPipePath* flat = Segment({0, 0, 0}, {10, 0, 0});
  TPipePath* shop = Segment({0, 10, 0}, {10, 10, 0});
  auto* shopVane = static_cast<TVane*>(Net->AddPart(std::make_unique<TVane>(Net.get(), shop, 1)));
  shopVane->UnitKindValue = 2;
  shop->ConsumptionVane = shopVane;
  auto* m1 = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), shop, 0, false)));
  auto* m2 = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), flat, 0, false)));
  // m1 has the key 2 times 100 plus its position 1, so 201, and m2 has 2, so m2 comes first
  // although it was added later.
  EXPECT_EQ(Net->GetCountersSorted(), (std::vector<IMeter*>{m2, m1}));
  Net->MoveCountersToEnd();
  EXPECT_EQ(Net->Parts[0].get(), shopVane);
  EXPECT_EQ(Net->Parts[1].get(), m2);
  EXPECT_EQ(Net->Parts[2].get(), m1);

  struct {
    const char* First;
    const char* Second;
    // The old number is 42 and the old name Ali. An empty name is replaced, and so is a match of
    // either the name or the number, with spaces at the ends ignored. Veli with 9 matches neither
    // and stays.
    bool Replaced;
  } cases[] = {{"", "9", true}, {" Ali ", "9", true}, {"Veli", "42 ", true}, {"Veli", "9", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.First);
    // Both texts are set again for each case, since a replacement in the case before has
    // overwritten them.
    m1->Installer = QString::fromUtf8(c.First);
    m1->InstallerNo = QString::fromUtf8(c.Second);
    Net->ReplaceCounterInstaller(QStringLiteral("Can"), QStringLiteral("7"), QStringLiteral("42"), QStringLiteral("Ali"));
    EXPECT_EQ(m1->Installer == QStringLiteral("Can") && m1->InstallerNo == QStringLiteral("7"), c.Replaced);
  }
  m1->CustomerName = QStringLiteral("a");
  m1->SubscriberId = QStringLiteral("b");
  m1->SubscriberNo = QStringLiteral("c");
  // The valve's subscriber text is cleared together with the meters' texts, though it belongs to
  // another part.
  shopVane->SubscriberText = QStringLiteral("d");
  Net->ClearCounterTexts();
  EXPECT_TRUE(m1->CustomerName.isEmpty() && m1->SubscriberId.isEmpty() && m1->SubscriberNo.isEmpty());
  EXPECT_TRUE(shopVane->SubscriberText.isEmpty());
}

TEST_F(NetworkQueries, MeterAnswersItsFeedingConsumptionValveAndTakesTheSubscriber)
{
  TPipePath* riser = Segment({0, 0, 0}, {10, 0, 0});
  // Starts at the riser's end knot, so the unit segment with the meter is fed by the segment with
  // the valve.
  TPipePath* unit = Path(riser->Knot2, Knot(20, 0));
  // Numbering walks from the root, so it must be set before NumberNetwork is called.
  Net->RootKnot = riser->Knot1;
  auto* vane = static_cast<TVane*>(Net->AddPart(std::make_unique<TVane>(Net.get(), riser, 1)));
  auto* meter = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), unit, 0, false)));
  IMeter* asMeter = meter;

  // Before numbering the meter's own segment holds no consumption valve.
  EXPECT_EQ(asMeter->ConsumptionValve(), nullptr);
  Net->NumberNetwork(false);
  // Numbering has noted on the meter which segment upstream holds its consumption valve.
  // ConsumptionValve answers through that link, so it would be null without it.
  ASSERT_EQ(meter->FeedVanePath, riser);
  EXPECT_EQ(asMeter->ConsumptionValve(), static_cast<IValve*>(vane));

  // The four arguments are number, name, type code and identity. Each is read back separately, so
  // two of them changing places would show.
  asMeter->SetSubscriber(QStringLiteral("123"), QStringLiteral("Ayşe Çınar"), 4, QStringLiteral("10000000146"));
  EXPECT_EQ(meter->SubscriberNo, QStringLiteral("123"));
  EXPECT_EQ(asMeter->SubscriberName(), QStringLiteral("Ayşe Çınar"));
  EXPECT_EQ(asMeter->GdfSubscriberTypeCode(), 4);
  EXPECT_EQ(asMeter->GetUnitIdentity(), QStringLiteral("10000000146"));
}

TEST_F(NetworkQueries, ListPositionsFollowEveryChangeOfTheList)
{
  // Enough segments for a table of several sizes, changed in every way a
  // list changes; a segment taken out answers -1 until it is back.
  for (int i = 0; i < 40; ++i)
    Segment({10.0 * i, 0, 0}, {10.0 * i + 5, 0, 0});
  // Keeps the segments taken out alive. If they were freed, a new segment could get an old
  // address, and asking for the missing one would find the new one.
  std::vector<std::unique_ptr<TPipePath>> out;
  auto& paths = Net->Paths;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as made", [] {}},
      {"rotated", [&] { std::rotate(paths.begin(), paths.begin() + 7, paths.end()); }},
      {"reversed", [&] { std::reverse(paths.begin(), paths.end()); }},
      {"middle taken out",
       [&] {
         // Erasing at 10 moves the next segment there, so three neighbours are taken out. Each is
         // moved to the other list first, because erasing its owner would free it.
         for (int i = 0; i < 3; ++i) {
           out.push_back(std::move(paths[10]));
           paths.erase(paths.begin() + 10);
         }
       }},
      {"one back at the front", [&] {
         paths.insert(paths.begin(), std::move(out.back()));
         out.pop_back();
       }},
      {"grown past the table", [&] {
         // The list holds 38 segments before this step and 138 after it.
         for (int i = 0; i < 100; ++i)
           Segment({10.0 * i, 50, 0}, {10.0 * i + 5, 50, 0});
       }},
      {"all but two taken out", [&] {
         while (paths.size() > 2) {
           out.push_back(std::move(paths.back()));
           paths.pop_back();
         }
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // The changes build on one another: each starts from the list as the one before left it.
    change();
    // Asked twice: the first question may make the positions afresh, the
    // second answers from them.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(Net->IndexOfPath(paths[i].get()), static_cast<int32_t>(i));
      for (const auto& gone : out)
        ASSERT_EQ(Net->IndexOfPath(gone.get()), -1);
    }
  }
  EXPECT_EQ(Net->IndexOfPath(nullptr), -1);
  // The segments left the list without DeletePath, so the network's caption list still points to
  // captions they own. They go back to the network rather than being destroyed with the local
  // list.
  for (auto& p : out)
    paths.push_back(std::move(p));
}
