// Knot and segment editing: the extension check, the drawing step, risers
// and drops, outlets, splitting, storey climbs, entry knots and the wall
// targets of the pipe tool.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cad/control/TVRDrawing.h"
#include "model/devices/AxisProbe.h"
#include "model/devices/TPipeFittings.h"
#include "project/TKatInfo.h"
#include "tests/model/network/EditFixture.h"

// Drives the network's editing operations one at a time and compares the knots, segments and parts
// they leave with positions worked out by hand. A test grows a line from Root, which stands at (0,
// 0, 50), lets Recalc renumber it where needed, calls one operation on Net and then reads
// Net->Paths, the active knot and the selection. New segments are appended, so Paths.back() is the
// one just laid. Reset starts a new network inside a test, and knots or segments obtained before
// it have to be fetched again. Drawn heights and fittings use 50 mm per unit, so 300 mm is 6
// units.
TEST_F(PipeEdit, AddPathReusesJoinsTakesTheFeedingSizeAndActivatesTheFarKnot)
{
  TPipeKnot* a = Knot(10, 0, 50);
  TPipePath* feed = Path(Root, a);
  feed->DiameterIndex = 5;
  TPipeKnot* b = Knot(20, 0, 50);
  // The feed ending at a has size 5, and the new segment leaving a takes it over. Five differs
  // from the default 2, so a default cannot pass for an inherited size.
  TPipePath* s = Net->AddPath(a, b, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->DiameterIndex, 5);
  EXPECT_EQ(Net->ActiveKnot, b);
  EXPECT_EQ(Net->AddPath(b, a, false), s) << "the existing segment, either order";
  EXPECT_EQ(Net->AddPath(a, a, false), nullptr);
  EXPECT_EQ(Net->Paths.size(), 2u);
  // Without a segment ending at the first knot, the one starting at the second gives the size.
  TPipeKnot* c = Knot(0, 10, 50);
  s->DiameterIndex = 3;
  // Two segments touch a: the feed ends there with size 5 and s starts there with size 3. Getting
  // 3 shows that the lookup at the second knot goes by the segment leaving it, not by the one
  // arriving.
  EXPECT_EQ(Net->AddPath(c, a, false)->DiameterIndex, 3) << "nothing ends at c: the segment starting at a";
  // Segment s ends at b with size 3, but that end is not consulted, so the default index 2
  // remains.
  EXPECT_EQ(Net->AddPath(Knot(0, 20, 50), b, false)->DiameterIndex, 2) << "nothing starts at b: the default";
}

// Each setup returns the knot to extend from and leaves at most one reason to refuse. To add a
// case, keep the other conditions harmless, or a refusal no longer shows which check caused it.
TEST_F(PipeEdit, ExtensionCheckInItsOrder)
{
  struct Case {
    const char* Name;
    std::function<TPipeKnot*()> Setup;
    TDoublePoint To;
    bool Allowed;
  };
  const Case cases[] = {
      {"free run", [&] { return Path(Root, Knot(10, 0, 50))->Knot2; }, DoublePoint3D(10, 10, 50), true},
      {"device on the knot",
       [&] {
         TPipeKnot* k = Path(Root, Knot(10, 0, 50))->Knot2;
         k->HasDevice = true;
         return k;
       },
       DoublePoint3D(10, 10, 50), false},
      {"live-line entry, other elevation",
       [&] {
         Project.LiveLine = true;
         Root->StartMark = 1;
         return Root;
       },
       DoublePoint3D(0, 0, 60), false},
      {"live-line entry, same elevation",
       [&] {
         Project.LiveLine = true;
         Root->StartMark = 1;
         return Root;
       },
       DoublePoint3D(10, 0, 50), true},
      {"four segments meet",
       [&] {
         for (double x : {10.0, -10.0})
           Path(Root, Knot(x, 0, 50));
         // With the two segments along x these make four at Root. The target (10, 10) is free and
         // the way to it crosses nothing, so the count alone refuses.
         for (double y : {10.0, -10.0})
           Path(Root, Knot(0, y, 50));
         return Root;
       },
       DoublePoint3D(10, 10, 50), false},
      {"a knot exists at the point",
       [&] {
         Knot(5, 5, 50);
         return Root;
       },
       DoublePoint3D(5, 5, 50), false},
      {"crossing a pipe at the same height",
       [&] {
         // This pipe runs along x = 5 and meets the extension from (0, 0) to (10, 0) at (5, 0,
         // 50), between the knots of both. The next case repeats it at elevation 60, where the
         // same crossing in plan is allowed.
         Path(Knot(5, -5, 50), Knot(5, 5, 50));
         return Root;
       },
       DoublePoint3D(10, 0, 50), false},
      {"passing over a pipe at another height",
       [&] {
         Path(Knot(5, -5, 60), Knot(5, 5, 60));
         return Root;
       },
       DoublePoint3D(10, 0, 50), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    // Two setups switch the project's live-line flag on. It is cleared before each setup so that
    // it cannot carry over into the following cases.
    Project.LiveLine = false;
    TPipeKnot* k = c.Setup();
    EXPECT_EQ(Net->CanExtendTo(k, c.To), c.Allowed);
  }
}

TEST_F(PipeEdit, DrawingStep)
{
  struct Case {
    const char* Name;
    std::function<void()> Setup;  // leaves the active knot at (10, 0, 50) fed from the root
    TDoublePoint To;
    bool Insert;
    size_t Paths;
    TDoublePoint Active;
  };
  // Declared ahead of the table because the lambdas capture it by reference. They run inside the
  // loop, after a has been given the knot of the current network.
  TPipeKnot* a = nullptr;
  // The first three targets lie on the line through the segment from x = 0 to x = 10. Reaching x =
  // 0 removes it, x = 20 moves its end knot outward, and x = 5 moves the same end knot back so
  // that 5 units remain. A forced new knot or a valve at the end stops this reuse, and the old end
  // knot stays where it is.
  const Case cases[] = {
      {"back onto the start removes the segment", [] {}, DoublePoint3D(0, 0, 50), false, 0, DoublePoint3D(0, 0, 50)},
      {"straight on lengthens", [] {}, DoublePoint3D(20, 0, 50), false, 1, DoublePoint3D(20, 0, 50)},
      {"straight back past the start lengthens too", [] {}, DoublePoint3D(5, 0, 50), false, 1,
       DoublePoint3D(5, 0, 50)},
      {"a turn makes a knot", [] {}, DoublePoint3D(10, 10, 50), false, 2, DoublePoint3D(10, 10, 50)},
      {"after a compensator a new knot", [&] { Net->ForceNewKnot = true; }, DoublePoint3D(20, 0, 50), false, 2,
       DoublePoint3D(20, 0, 50)},
      {"after a valve a new knot", [&] { Vane(Net->Paths[0].get(), 0); }, DoublePoint3D(20, 0, 50), false, 2,
       DoublePoint3D(20, 0, 50)},
      {"three branches: nothing without insert",
       [&] {
         // These three branches and the feed make four segments, so the expected count of 4 means
         // that nothing was added.
         for (double y : {5.0, -5.0, 0.0})
           To(a, 15, y);
         Recalc();
         // The extension starts from whichever knot is active, so the setup has to finish with a
         // active.
         Net->SetActiveKnot(a);
       },
       DoublePoint3D(10, 10, 50), false, 4, DoublePoint3D(10, 0, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    a = Knot(10, 0, 50);
    Net->AddPath(Root, a, false);
    c.Setup();
    Net->ExtendActiveKnot(c.To, c.Insert);
    EXPECT_EQ(Net->Paths.size(), c.Paths);
    ASSERT_NE(Net->ActiveKnot, nullptr);
    EXPECT_EQ(Net->ActiveKnot->Position(), c.Active);
  }
  // The compensator's flag lives until that one extension.
  EXPECT_FALSE(Net->ForceNewKnot);
}

// Without insert mode a turn adds a branch and leaves the others alone. Here the new knot goes
// between a and what followed it: the step from (10, 0) to (10, 5) is a shift of (0, 5), which
// every knot downstream receives, so (20, 0) becomes (20, 5) and (30, 0) becomes (30, 5).
TEST_F(PipeEdit, InsertModeMovesTheRestOfTheLineWithTheNewKnot)
{
  TPipeKnot* a = Knot(10, 0, 50);
  Net->AddPath(Root, a, false);
  TPipePath* rest = To(a, 20, 0);
  TPipePath* tail = To(rest->Knot2, 30, 0);
  Recalc();
  Net->SetActiveKnot(a);
  Net->ExtendActiveKnot(DoublePoint3D(10, 5, 50), true);
  ASSERT_EQ(Net->Paths.size(), 4u);
  TPipePath* added = Net->Paths.back().get();
  EXPECT_EQ(added->Knot1, a);
  EXPECT_EQ(rest->Knot1, added->Knot2) << "the line continues from the new knot";
  EXPECT_EQ(rest->Knot2->Position(), DoublePoint3D(20, 5, 50));
  EXPECT_EQ(tail->Knot2->Position(), DoublePoint3D(30, 5, 50));
  EXPECT_EQ(Net->GetSelectedPath(), added);
  EXPECT_EQ(Net->ActiveKnot, added->Knot2);
}

// A direct reversal of a riser or drop is refused, and so is a height change on the wrong side of
// a meter. Each refusal is tied to its own message, which keeps one rule from standing in for
// another.
TEST_F(PipeEdit, RiserRefusalsLeaveTheNetworkUnchanged)
{
  // A knot fed by a drop: no riser up.
  TPipeKnot* k = Path(Root, Knot(0, 0, 40))->Knot2;
  Recalc();
  ExpectRefused([&] { Net->AddRiser(k, 5); }, QStringLiteral("İniş olan hatta çıkış eklenemez"));
  // A knot fed by a riser: no drop.
  Reset();
  k = Path(Root, Knot(0, 0, 60))->Knot2;
  Recalc();
  ExpectRefused([&] { Net->AddRiser(k, -5); }, QStringLiteral("Çıkış olan hatta iniş eklenemez"));
  // A riser right before a meter.
  Reset();
  TPipePath* s = To(Root, 10, 0);
  TPipeKnot* out = Meter(s)->OutputKnot;
  Recalc();
  // The sign matters here: a drop at this same knot is allowed and takes the meter down with it,
  // as the test of risers under a meter shows.
  ExpectRefused([&] { Net->AddRiser(s->Knot2, 5); }, QStringLiteral("Sayaçtan hemen önce çıkış hattı olamaz"));
  // A drop right behind a meter, at its output knot.
  ExpectRefused([&] { Net->AddRiser(out, -5); }, QStringLiteral("Sayaçtan hemen sonra iniş hattı olamaz"));
  // Height 0: nothing at all.
  const TShape before = ShapeOf(*Net);
  // The knot that refuses +5 accepts 0 without a message. The shape is compared as a whole because
  // there is no new segment to look at.
  Net->AddRiser(s->Knot2, 0);
  EXPECT_EQ(ShapeOf(*Net), before);
}

TEST_F(PipeEdit, RiserCarriesWhatContinuedFromTheKnot)
{
  TPipePath* f = To(Root, 10, 0);
  TPipePath* d = To(f->Knot2, 20, 0);
  Recalc();
  // The riser goes from elevation 50 to 58 and is inserted between f and d. The start of d is hung
  // on the riser's top, and its far end rises by the same 8 so that d stays level.
  Net->AddRiser(f->Knot2, 8);
  ASSERT_EQ(Net->Paths.size(), 3u);
  TPipePath* riser = Net->Paths.back().get();
  EXPECT_EQ(riser->Knot1, f->Knot2);
  EXPECT_EQ(riser->Knot2->Position(), DoublePoint3D(10, 0, 58));
  EXPECT_EQ(d->Knot1, riser->Knot2);
  EXPECT_EQ(d->Knot2->Position(), DoublePoint3D(20, 0, 58));
  EXPECT_EQ(Net->ActiveKnot, riser->Knot2);
  // At a knot without a feeding segment the first segment leaving it moves up.
  Reset();
  TPipePath* g = To(Root, 10, 0);
  Recalc();
  Net->AddRiser(Root, 4);
  EXPECT_EQ(g->Knot1->Position(), DoublePoint3D(0, 0, 54));
  EXPECT_EQ(g->Knot2->Position(), DoublePoint3D(10, 0, 54));
}

// A part at the end of a line is linked from both sides: it knows its segment and knots, and the
// segment knows its end device. The riser has to move all of these together, or the old segment
// would still claim the appliance.
TEST_F(PipeEdit, RiserUnderAnApplianceAndUnderAMeter)
{
  TPipePath* f = To(Root, 10, 0);
  TKombi* kombi = Appliance<TKombi>(f, 20000);
  Recalc();
  Net->AddRiser(f->Knot2, 6);
  TPipePath* riser = Net->Paths.back().get();
  EXPECT_EQ(kombi->Path, riser);
  EXPECT_EQ(kombi->StartKnot, f->Knot2);
  EXPECT_EQ(kombi->EndKnot, riser->Knot2);
  EXPECT_EQ(kombi->EndKnot->Z, 56);
  EXPECT_EQ(f->EndDevice, nullptr);
  EXPECT_EQ(riser->EndDevice, kombi);

  Reset();
  f = To(Root, 10, 0);
  TCounter* meter = Meter(f);
  TPipePath* outlet = Path(meter->OutputKnot, Knot(7, -10, 50));
  Recalc();
  // Lowering by 6 takes the elevation from 50 to 44. The line behind the meter starts at its
  // output knot, not at the riser's end, so it has to be moved along separately.
  Net->AddRiser(f->Knot2, -6);
  riser = Net->Paths.back().get();
  EXPECT_EQ(meter->Path, riser);
  EXPECT_EQ(meter->OutputKnot->Z, 44) << "the meter's output knot is lowered with it";
  EXPECT_EQ(outlet->Knot1, meter->OutputKnot);
  EXPECT_EQ(outlet->Knot2->Z, 44);
}

// Types 1 and 2 begin with a drop, 3 and 4 run to one side, 5 runs to both sides and 6 lays
// nothing. One valve belongs to each open end: type 1 has three segments but two valves, because
// its drop only feeds the two branches.
TEST_F(PipeEdit, OutletStubs)
{
  // The knot lies 10 below the wall's axis; the run goes along its near face.
  struct Case {
    int32_t Type;
    size_t Segments;  // laid
    size_t Valves;
    int32_t Drops;
  };
  const Case cases[] = {{1, 3, 2, 1}, {2, 1, 1, 1}, {3, 1, 1, 0}, {4, 1, 1, 0}, {5, 2, 2, 0}, {6, 0, 0, 0}};
  std::vector<double> sideX;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    Reset();
    TPipePath* f = To(Root, 50, 30);
    Recalc();
    Net->AddOutletStub(f->Knot2, c.Type);
    ASSERT_EQ(Net->Paths.size(), 1 + c.Segments);
    int32_t drops = 0, valves = 0;
    for (size_t i = 1; i < Net->Paths.size(); ++i) {
      const TPipePath* p = Net->Paths[i].get();
      drops += p->IsVertical();
      if (p->IsVertical()) {
        EXPECT_NEAR(p->Knot1->Z - p->Knot2->Z, 6.0, 1e-9) << "300 mm at length scale 50";
      } else if (c.Type != 1) {
        // Type 1 is left out because its level branches go 6 units sideways and also forward to
        // the wall, which makes them longer than 6.
        EXPECT_NEAR(PointDistance(p->Knot1->Position(), p->Knot2->Position(), true), 6.0, 1e-9);
      }
    }
    for (const auto& part : Net->Parts)
      valves += part->VaneKind() == 1;
    EXPECT_EQ(drops, c.Drops);
    EXPECT_EQ(static_cast<size_t>(valves), c.Valves);
    // The offsets of the two one-sided types are kept until after the loop, where they must cancel
    // out. The test does not fix which type takes which side.
    if (c.Type == 3 || c.Type == 4)
      sideX.push_back(Net->Paths[1]->Knot2->X - 50);
    if (c.Type == 1) {
      // The two branches run along the wall's near face, from the foot of the knot, at the drop's elevation.
      for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(Net->Paths[i]->Knot1, Net->Paths[1]->Knot2);
        EXPECT_NEAR(Net->Paths[i]->Knot2->Z, 44, 1e-9);
        EXPECT_NEAR(std::fabs(Net->Paths[i]->Knot2->X - 50), 6.0, 1e-9);
        EXPECT_GT(Net->Paths[i]->Knot2->Y, 30) << "on the face, not at the knot";
      }
    }
  }
  ASSERT_EQ(sideX.size(), 2u);
  EXPECT_NEAR(sideX[0], -sideX[1], 1e-9) << "left and right run opposite ways";
}

TEST_F(PipeEdit, OutletStubsWithoutAStraightWallLayOnlyTheirDrop)
{
  // Set once before the loop: the missing plan has to stay in force for all five types. The drop
  // needs no wall direction, so types 1 and 2 still gain one segment while the sideways types gain
  // none.
  Net->Net = nullptr;
  for (int32_t type = 1; type <= 5; ++type) {
    SCOPED_TRACE(type);
    Reset();
    TPipePath* f = To(Root, 50, 30);
    Recalc();
    EXPECT_NO_THROW(Net->AddOutletStub(f->Knot2, type));
    EXPECT_EQ(Net->Paths.size(), type <= 2 ? 2u : 1u);
  }
}

TEST_F(PipeEdit, OutletCommandUsesTheActiveKnotOfTheSelectedSegment)
{
  TPipePath* f = To(Root, 50, 30);
  Recalc();
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = 0;
  // Root is the first knot of the segment. Making it active shows that the outlet does not simply
  // start at the segment's far end.
  Net->SetActiveKnot(Root);
  Net->AddOutletToSelectedPath(2);
  EXPECT_EQ(Hooks, 1);
  ASSERT_EQ(Net->Paths.size(), 2u);
  EXPECT_EQ(Net->Paths[1]->Knot1, Root) << "the active knot is one of the segment's knots";
  EXPECT_EQ(Net->ActiveKnot, Root);
  EXPECT_EQ(Net->GetSelectedPath(), f);
  Net->SelectionKind = pskNone;
  Net->AddOutletToSelectedPath(2);
  EXPECT_EQ(Hooks, 1) << "nothing without a selected segment";
}

// The cut is at the midpoint in all three coordinates: from (0, 0, 50) and (10, 4, 60) comes (5,
// 2, 55). The original object keeps the first half and the selection, while the new one takes the
// old end knot, so whatever stood at the end must change its segment as well as its start knot.
TEST_F(PipeEdit, SplitMovesTheEndPartsToTheSecondHalf)
{
  TPipePath* s = To(Root, 10, 4, 60);
  s->DiameterIndex = 4;
  s->Protected = true;
  s->Buried = true;
  s->Included = false;
  TVane* valve = Vane(s, 1);
  TPipeKnot* end = s->Knot2;
  Recalc();
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = 0;
  Net->SplitSelectedPath();
  EXPECT_EQ(Hooks, 1);
  ASSERT_EQ(Net->Paths.size(), 2u);
  TPipePath* half = Net->Paths[1].get();
  EXPECT_EQ(s->Knot2->Position(), DoublePoint3D(5, 2, 55));
  EXPECT_EQ(half->Knot1, s->Knot2);
  EXPECT_EQ(half->Knot2, end);
  EXPECT_EQ(half->DiameterIndex, 4);
  EXPECT_TRUE(half->Protected);
  EXPECT_TRUE(half->Buried);
  EXPECT_FALSE(half->Included);
  EXPECT_EQ(valve->Path, half);
  // The valve's end knot is unchanged, but its start knot has to become the new middle knot, or it
  // would still span the whole old segment.
  EXPECT_EQ(valve->StartKnot, s->Knot2);
  EXPECT_EQ(valve->EndKnot, end);
  EXPECT_EQ(half->EndFitting, valve);
  EXPECT_EQ(s->EndFitting, nullptr);
  EXPECT_EQ(Net->GetSelectedPath(), s);
  EXPECT_EQ(Net->ActiveKnot, s->Knot2);
}

TEST_F(PipeEdit, StoreyClimbs)
{
  // Three storeys of 300 cm (60 units at length scale 50).
  TKatInfo k1(kkZemin, nullptr, 300), k2(kkNormal, nullptr, 300), k3(kkNormal, nullptr, 300);
  int32_t bottom = 0;
  // Each storey takes up 500 cm between bottom and top but is given a height of 300. The climbs
  // below measure 60 units, which is 300 cm, so the storey's own height counts and not the
  // difference of its levels.
  for (TKatInfo* k : {&k1, &k2, &k3}) {
    k->BottomCm = bottom;
    k->TopCm = bottom += 500;
  }
  FakeNetPlan upper, top;
  Plan->SetKat(&k1);
  upper.SetKat(&k2);
  top.SetKat(&k3);
  Project.Storeys.push_back({&upper, 100, 200});
  Project.Storeys.push_back({&top, 200, 300});
  TPipePath* f = To(Root, 10, 0);
  Recalc();
  Net->SetActiveKnot(f->Knot2);
  Net->RiseOneStorey();
  ASSERT_EQ(Net->Paths.size(), 2u);
  EXPECT_EQ(Net->ActiveKnot->Position(), DoublePoint3D(10, 0, 110));
  // The knot below now has a riser: a second climb from it does nothing.
  Net->SetActiveKnot(f->Knot2);
  Net->RiseOneStorey();
  Net->RiseAllStoreys();
  EXPECT_EQ(Net->Paths.size(), 2u);

  Reset();
  f = To(Root, 10, 0);
  Recalc();
  Net->SetActiveKnot(f->Knot2);
  // From 50 the line climbs 60 for the first storey and 60 for the second, ending at 170. The top
  // storey's height is not added, which gives the feed and two risers.
  Net->RiseAllStoreys();
  ASSERT_EQ(Net->Paths.size(), 3u) << "up to the floor of the top storey";
  EXPECT_EQ(Net->ActiveKnot->Position(), DoublePoint3D(10, 0, 170));
  // On the top storey there is nothing further up.
  Net->Net = &top;
  Net->RiseAllStoreys();
  EXPECT_EQ(Net->Paths.size(), 3u);
  Plan->SetKat(nullptr);
  Net->Net = Plan.get();
  Net->RiseOneStorey();
  EXPECT_EQ(Net->Paths.size(), 3u) << "no active storey";
  upper.SetKat(nullptr);
  top.SetKat(nullptr);
  // The two added plans are locals and end with this test, while the project belongs to the
  // fixture. Only the fixture's own storey may remain in the list.
  Project.Storeys.resize(1);
}

TEST_F(PipeEdit, EntryKnotBesideTheNearestWall)
{
  // Switched off beforehand so that the later check proves that adding the entry knot turns
  // calculation on.
  Net->CalcEnabled = false;
  IPipeKnot* e = Net->AddEntryKnot(DoublePoint3D(20, 30, 50), true);
  ASSERT_NE(e, nullptr);
  auto* knot = static_cast<TPipeKnot*>(e);
  EXPECT_EQ(knot->Position(), DoublePoint3D(20, 30, 50));
  EXPECT_EQ(knot->StartMark, 1);
  EXPECT_TRUE(Net->CalcEnabled);
  // The first segment goes from x = 20 to x = 5, 15 units to the left when facing the wall at y =
  // 40.
  ASSERT_EQ(Net->Paths.size(), 1u);
  // The wall lies ahead (+y): left of that is -x.
  EXPECT_EQ(Net->Paths[0]->Knot2->Position(), DoublePoint3D(5, 30, 50));
  EXPECT_EQ(Net->Paths[0]->DiameterIndex, 2);
  EXPECT_EQ(Net->AddEntryKnot(DoublePoint3D(0, 0, 50), false) != nullptr, true);
  EXPECT_EQ(Net->Paths.size(), 1u) << "no segment without the flag";

  Net->Net = nullptr;
  // The count is taken first because a null result alone would not show whether a stray knot was
  // left behind.
  const size_t knots = Net->Knots.size();
  EXPECT_EQ(Net->AddEntryKnot(DoublePoint3D(20, 30, 50), true), nullptr);
  EXPECT_EQ(Net->Knots.size(), knots);
}

// The probe moves the point it is given to the next wall face strictly ahead. Direction 3 looks
// towards +y and 1 towards -y; from y = 37, on the near face, it therefore goes on to 43, and from
// 43 it finds nothing more.
TEST_F(PipeEdit, AxisProbeFindsTheWallFacesAheadOnly)
{
  TVRDrawing drawing;
  drawing.SetPixelScale(4.0);
  struct Case {
    int32_t Direction;
    double X, Y;
    bool Found;
    double ToX, ToY;
  };
  // The wall's faces lie at y = 37 and 43; the page is 100 x 100.
  const Case cases[] = {{3, 50, 10, true, 50, 37}, {3, 50, 37, true, 50, 43}, {3, 50, 43, false, 50, 43},
                        {1, 50, 60, true, 50, 43}, {1, 50, 10, false, 50, 10}, {2, 50, 10, false, 50, 10},
                        {0, 50, 10, false, 50, 10}, {5, 50, 10, false, 50, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Direction << " from " << c.X << "," << c.Y);
    // The probe writes through these two variables, so each case works on copies. When nothing is
    // found they must keep the starting point, which is what the expected values of those rows
    // say.
    double x = c.X, y = c.Y;
    EXPECT_EQ(ProbeAxisToWall(x, y, c.Direction, Plan.get(), &drawing), c.Found);
    EXPECT_NEAR(x, c.ToX, 1e-9);
    EXPECT_NEAR(y, c.ToY, 1e-9);
  }
  double x = 50, y = 10;
  EXPECT_FALSE(ProbeAxisToWall(x, y, 3, nullptr, &drawing));
  EXPECT_FALSE(ProbeAxisToWall(x, y, 3, Plan.get(), nullptr));
}

TEST_F(PipeEdit, ExtensionTargetsOnlyWithThePipeToolOnASelectedNetwork)
{
  TVRDrawing drawing;
  drawing.SetPixelScale(4.0);
  Net->Drawing = &drawing;
  Root->X = 50;
  Root->Y = 10;
  Net->SetActiveKnot(Root);
  Net->PipeToolActive = true;
  Net->SetSelected(1);
  Net->UpdateExtensionTargets();
  // Straight up (+y) onto both faces of the wall at y = 40; nothing else within reach.
  ASSERT_EQ(Net->TargetPoints.size(), 2u);
  for (const TDoublePoint& t : Net->TargetPoints) {
    EXPECT_NEAR(t.X, 50, 1e-9);
    // Both targets must be equally far from the wall's axis at y = 40. The test checks this
    // symmetry and leaves the exact distance open.
    EXPECT_NEAR(std::fabs(t.Y - 40), std::fabs(Net->TargetPoints[0].Y - 40), 1e-9);
    EXPECT_EQ(t.Z, 50);
  }
  EXPECT_LT(Net->TargetPoints[0].Y, Net->TargetPoints[1].Y);
  EXPECT_EQ(Net->TargetRegions.size(), 2u);

  // The target straight ahead of a segment running up.
  TPipePath* f = Net->AddPath(Knot(50, 0, 50), Root, false);
  ASSERT_NE(f, nullptr);
  Net->SetActiveKnot(Root);
  // The segment arrives from (50, 0), so the target lies straight on from it. The line is
  // lengthened by moving Root itself, and no new knot is made.
  Net->ExtendToTargetAhead();
  EXPECT_EQ(Root->Y, Net->TargetPoints[0].Y);

  // Each pass fails exactly one condition: pass 0 has the tool off, pass 1 the network unselected,
  // pass 2 calculation disabled. The targets of the previous state have to be cleared, not kept.
  for (int32_t off = 0; off < 3; ++off) {
    SCOPED_TRACE(off);
    Net->PipeToolActive = off != 0;
    Net->SetSelected(off == 1 ? 0 : 1);
    Net->CalcEnabled = off != 2;
    Net->UpdateExtensionTargets();
    EXPECT_TRUE(Net->TargetPoints.empty());
  }
  Net->SetSelected(0);
  // The drawing is a local that ends before the fixture's network does, so the pointer must not
  // outlive this test.
  Net->Drawing = nullptr;
}

TEST_F(PipeEdit, SetLengthStretchesLevelAndVerticalSegments)
{
  TPipePath* level = To(Root, 3, 4);
  TPipePath* below = To(level->Knot2, 10, 4);
  Recalc();
  // The length goes from 5 to 10 along the same direction, so (3, 4) becomes (6, 8). The next
  // segment shares this knot and changes its own length and slope instead of being pushed along.
  level->SetLength(10);
  EXPECT_EQ(Hooks, 1);
  EXPECT_NEAR(level->Knot2->X, 6, 1e-9);
  EXPECT_NEAR(level->Knot2->Y, 8, 1e-9);
  EXPECT_EQ(below->Knot2->Position(), DoublePoint3D(10, 4, 50)) << "what follows stays";

  TPipePath* drop = To(below->Knot2, 10, 4, 45);
  TPipePath* after = To(drop->Knot2, 20, 4, 45);
  Recalc();
  // From elevation 50 a length of 8 ends at 42. The segment behind the drop has to sink too, or it
  // would no longer be level.
  drop->SetLength(8);
  EXPECT_EQ(drop->Knot2->Z, 42);
  EXPECT_EQ(after->Knot2->Z, 42) << "below a riser everything moves with it";
}

TEST_F(PipeEdit, DoubleClickSplitsALevelSegmentAtTheClickedPoint)
{
  TVRDrawing drawing;
  drawing.SetPixelScale(4.0);
  Net->Drawing = &drawing;
  Plan->AddSnapPoint(DoublePoint(60, 2));
  struct TCase {
    const char* Name;
    double ClickX, ClickY;
    bool Split;
    double AtX;
  };
  // At 4 pixels per unit the 24 px reach is 6 units. The click at (58, 3) is about 2.2 units from
  // the snap point (60, 2) and takes its x, while the one at (30, 3) is 30 units away and keeps
  // its own. Either way the cut is put on the segment, at y = 0.
  for (const TCase& c : {TCase{"plain point", 30, 3, true, 30}, TCase{"snapped within 24 px", 58, 3, true, 60},
                         TCase{"on a knot", 0, 0, false, 0}, TCase{"beyond the end", 130, 0, false, 0}}) {
    SCOPED_TRACE(c.Name);
    Reset();
    Net->Net = Plan.get();
    TPipePath* s = To(Root, 100, 0, 50);
    Recalc();
    Net->SelectPath(s);
    drawing.MouseDownPoint = DoublePoint(c.ClickX, c.ClickY);
    Hooks = 0;
    EXPECT_EQ(Net->EditDialog(), c.Split);
    ASSERT_EQ(Net->Paths.size(), c.Split ? 2u : 1u);
    EXPECT_EQ(Hooks, c.Split ? 1 : 0);
    if (c.Split) {
      EXPECT_NEAR(s->Knot2->X, c.AtX, 1e-9);
      EXPECT_NEAR(s->Knot2->Y, 0, 1e-9);
      EXPECT_EQ(Net->Paths[1]->Knot1, s->Knot2);
    }
  }
  Net->Drawing = nullptr;
}
