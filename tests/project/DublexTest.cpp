/*
 * Checks how a project pairs storeys into duplexes, numbers its shared landings and counts the
 * units along a stairwell. Tests add storeys to the project, put regions on their fake plans and
 * then call the project method, because the results are derived from those regions. Pairing
 * results are read from the storeys and from Dublexes; landing results from the regions and the
 * global OxContext. The stairwell count depends on that same context, where a flag decides whether
 * landing numbers must match.
 */
#include <gtest/gtest.h>

#include "ProjectFixture.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// Region kind that marks a duplex entry, passed as the second argument of AddRegion.
constexpr uint8_t DublexEntry = 45;

/// Gives a storey's plan a flat and, when asked, a duplex entry inside it.
void Furnish(TKatInfo* Kat, bool Entry)
{
  // The rectangles are the same on every storey, so the flats lie exactly above one another and
  // the entry falls inside its flat.
  auto* plan = dynamic_cast<FakePlan*>(Kat->PlanFigure());
  plan->AddRegion(true, 0, {0, 0, 20, 20});
  if (Entry)
    plan->AddRegion(false, DublexEntry, {0, 0, 10, 10});
}

struct Storey {
  uint8_t kind;
  bool entry;
};
// Expected state of one storey. The mark is 1 on a storey that hangs on another; the storey it
// hangs on keeps mark 0 and no partner.
struct Expect {
  uint8_t mark;
  int partner;  ///< index in Kats, -1 none
  const char* name;
  int32_t number;
};
struct DublexCase {
  const char* title;
  std::vector<Storey> storeys;  ///< in building order, ground included
  std::vector<Expect> expect;   ///< per storey in Kats order
  size_t dublexes;
};
}  // namespace

TEST_F(ProjectTest, DublexMarksPartnersNamesAndNumbers)
{
  // Basements hang on the storey nearer the ground, normal and roof storeys on the one below. A
  // joined normal storey takes its partner's name and does not use up a number: with storeys 1 and
  // 2 paired, the next one is again "2. NORMAL KAT". Basements keep their own name and get a
  // suffix.
  const DublexCase cases[] = {
      {"basement with ground",
       {{kkBodrum, true}, {kkZemin, true}, {kkNormal, false}},
       {{1, 1, "1. BODRUM KAT(ZEMİN DUBLEKS)", 1}, {0, -1, "ZEMİN KAT", 0}, {0, -1, "1. NORMAL KAT", 1}},
       1},
      {"two basements",
       {{kkBodrum, true}, {kkBodrum, true}, {kkZemin, false}},
       {{1, 1, "2. BODRUM KAT(DUBLEKS)", 2}, {0, -1, "1. BODRUM KAT", 1}, {0, -1, "ZEMİN KAT", 0}},
       1},
      {"two normal storeys",
       {{kkZemin, false}, {kkNormal, true}, {kkNormal, true}, {kkNormal, false}},
       {{0, -1, "ZEMİN KAT", 0},
        {0, -1, "1. NORMAL KAT", 1},
        {1, 1, "1. NORMAL KAT(DUBLEKS)", 2},
        {0, -1, "2. NORMAL KAT", 2}},
       1},
      {"a third storey joins",
       {{kkZemin, false}, {kkNormal, true}, {kkNormal, true}, {kkNormal, true}, {kkNormal, false}},
       {{0, -1, "ZEMİN KAT", 0},
        {0, -1, "1. NORMAL KAT", 1},
        {1, 1, "1. NORMAL KAT(DUBLEKS)", 2},
        {1, 1, "1. NORMAL KAT(DUBLEKS)", 2},
        {0, -1, "2. NORMAL KAT", 2}},
       1},
      {"the ground storey joins two basements",
       {{kkBodrum, true}, {kkBodrum, true}, {kkZemin, true}},
       {{1, 2, "2. BODRUM KAT(ZEMİN DUBLEKS)", 2}, {1, 2, "1. BODRUM KAT(ZEMİN DUBLEKS)", 1}, {0, -1, "ZEMİN KAT", 0}},
       1},
      {"roof storey at the top of the list",
       {{kkZemin, false}, {kkNormal, true}, {kkCati, true}},
       {{0, -1, "ZEMİN KAT", 0}, {0, -1, "1. NORMAL KAT", 1}, {1, 1, "1. NORMAL KAT(DUBLEKS)", 0}},
       1},
  };
  for (const DublexCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Leaves a project that already has its ground storey, which is why kkZemin is not added
    // below.
    Project->Recreate();
    // Basements are listed nearest to the ground first: add them from the top down.
    for (auto it = c.storeys.rbegin(); it != c.storeys.rend(); ++it)
      if (it->kind == kkBodrum)
        Project->AddKat(kkBodrum, 280);
    for (const Storey& s : c.storeys)
      if (s.kind != kkBodrum && s.kind != kkZemin)
        Project->AddKat(s.kind, 280);
    // The loops below use one index for both lists, so a difference in size must stop the test
    // here.
    ASSERT_EQ(Project->Kats.size(), c.storeys.size());
    for (size_t i = 0; i < c.storeys.size(); ++i)
      Furnish(Project->Kats[i], c.storeys[i].entry);

    EXPECT_TRUE(Project->UpdateDublex());
    EXPECT_EQ(Project->Dublexes.size(), c.dublexes);
    for (size_t i = 0; i < c.expect.size(); ++i) {
      SCOPED_TRACE(i);
      const TKatInfo* k = Project->Kats[i];
      const Expect& e = c.expect[i];
      EXPECT_EQ(k->DublexMark, e.mark);
      // The partner is given as an index because the storeys do not exist yet when the table is
      // written.
      EXPECT_EQ(k->DublexPartner, e.partner < 0 ? nullptr : Project->Kats[static_cast<size_t>(e.partner)]);
      EXPECT_EQ(k->KatName(), U(e.name));
      EXPECT_EQ(k->Number, e.number);
    }
    // Nothing changed since: the result says so.
    EXPECT_FALSE(Project->UpdateDublex());
  }
}

TEST_F(ProjectTest, DublexRegionsAndThirdStorey)
{
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  TKatInfo* n2 = Project->AddKat(kkNormal, 280);
  TKatInfo* n3 = Project->AddKat(kkNormal, 280);
  for (TKatInfo* k : {n1, n2, n3})
    Furnish(k, true);
  Project->UpdateDublex();
  // Stops the test before the first element is used if the pairing failed.
  ASSERT_EQ(Project->Dublexes.size(), 1u);
  const TDublex& d = *Project->Dublexes[0];
  IPlanRegion* u1 = n1->Plan->PlanUnits()[0];
  IPlanRegion* u2 = n2->Plan->PlanUnits()[0];
  IPlanRegion* u3 = n3->Plan->PlanUnits()[0];
  // Three storeys make one duplex with three regions, not two overlapping pairs, and the lowest
  // storey is its head.
  EXPECT_EQ(d.Region1, u1);
  EXPECT_EQ(d.Region2, u2);
  EXPECT_EQ(d.Region3, u3);
  EXPECT_EQ(d.Head, n1);
  EXPECT_TRUE(Project->InSameDublex(u1, u3));
  EXPECT_TRUE(Project->InSameDublex(u2, u2));
  EXPECT_FALSE(Project->InSameDublex(u1, nullptr));
  EXPECT_EQ(Project->DublexOfRegion(u2), &d);
  static_cast<FakeRegion*>(u1)->Built = 80;
  static_cast<FakeRegion*>(u3)->Built = 40.5;
  // 80 + 40.5 = 120.5; the middle region adds nothing, as its built area was not set.
  EXPECT_DOUBLE_EQ(d.GetBuiltArea(), 120.5);

  // Deleting a storey of the pairing leaves no duplex and no partner behind.
  Project->SetActiveKat(n1);
  // The storey is made active first, so that its deletion also has to clear the active pointers.
  // After this call d and u1 must not be used.
  ASSERT_TRUE(Project->DeleteKat(n1));
  EXPECT_TRUE(Project->Dublexes.empty());
  EXPECT_EQ(Project->ActiveKat, nullptr);
  EXPECT_EQ(Project->ActiveNet, nullptr);
  for (TKatInfo* k : Project->Kats)
    EXPECT_EQ(k->DublexPartner, nullptr);
  // The storeys left are counted again from 1, although both still have a duplex entry.
  EXPECT_EQ(n2->Number, 1);
  EXPECT_EQ(n3->Number, 2);
}

TEST_F(ProjectTest, LandingNumbersFollowTheSharedLandingCount)
{
  TKatInfo* z = Project->ZeminKat;
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  FakePlan* pz = PlanOf(z);
  FakePlan* p1 = PlanOf(n1);
  FakeRegion* l0 = pz->AddRegion(false, 12, {0, 0, 10, 10});
  l0->Shared = true;
  l0->Landing = 4;
  // An ordinary room with a stray number, to show that the reset to 1 also reaches regions that
  // are not shared landings.
  FakeRegion* room = pz->AddRegion(false, 3, {20, 0, 30, 10});
  room->Landing = 7;
  p1->AddRegion(false, 12, {0, 0, 10, 10})->Shared = true;

  Project->NormalizeLandingNumbers();
  EXPECT_EQ(OxContext::Global().MaxSharedLandings, 1);
  EXPECT_FALSE(OxContext::Global().MultipleSharedLandings);
  EXPECT_EQ(l0->Landing, 1);
  EXPECT_EQ(room->Landing, 1);
  EXPECT_EQ(pz->RenumberCalls + p1->RenumberCalls, 0);

  p1->AddRegion(false, 49, {20, 0, 30, 10})->Shared = true;
  Project->NormalizeLandingNumbers();
  // The count is the highest on one storey, not the total: the ground has one and storey 1 has
  // two, so it is 2 and not 3.
  EXPECT_EQ(OxContext::Global().MaxSharedLandings, 2);
  EXPECT_TRUE(OxContext::Global().MultipleSharedLandings);
  // The ground plan is renumbered too, although it has a single shared landing.
  EXPECT_EQ(pz->RenumberCalls, 1);
  EXPECT_EQ(p1->RenumberCalls, 1);

  // Swapping starts at the given storey.
  l0->Landing = 1;
  p1->RoomList[0]->Landing = 1;
  p1->RoomList[1]->Landing = 2;
  Project->SwapLandingNumbers(1, 2, n1->Plan);
  // The ground storey lies before the starting plan, so its landing keeps number 1.
  EXPECT_EQ(l0->Landing, 1);
  EXPECT_EQ(p1->RoomList[0]->Landing, 2);
  EXPECT_EQ(p1->RoomList[1]->Landing, 1);
}

TEST_F(ProjectTest, StairwellUnitCountWalksThroughStoreysWithStairs)
{
  // Storeys: ground, 1, 2, 3; the landing of storey 1 is asked.
  TKatInfo* z = Project->ZeminKat;
  TKatInfo* n1 = Project->AddKat(kkNormal, 280);
  TKatInfo* n2 = Project->AddKat(kkNormal, 280);
  TKatInfo* n3 = Project->AddKat(kkNormal, 280);
  // Adds a landing with number 1 and its door count. Only those listed in StairLandings let the
  // walk go on.
  auto landing = [](TKatInfo* k, const TDoubleRect& r, int32_t doors, bool stairs) {
    FakePlan* p = dynamic_cast<FakePlan*>(k->PlanFigure());
    FakeRegion* l = p->AddRegion(false, 12, r);
    l->DoorUnits = doors;
    l->Landing = 1;
    if (stairs)
      p->StairLandings.push_back(l);
    return l;
  };
  landing(z, {0, 0, 10, 10}, 2, true);
  FakeRegion* asked = landing(n1, {0, 0, 10, 10}, 3, true);
  // 1.5 units off: overlaps only through the 2-unit margin.
  landing(n2, {11.5, 0, 20, 10}, 4, true);
  // Lies exactly over the landing of storey 2, so its 5 doors are left out for want of stairs, not
  // for its position.
  landing(n3, {11.5, 0, 20, 10}, 5, false);
  // The walk goes both down and up from the landing asked: 2 + 3 + 4 = 9.
  EXPECT_EQ(Project->StairwellUnitCount(asked), 2 + 3 + 4);

  // A landing without stairs counts only its own doors.
  FakeRegion* lone = landing(n3, {50, 50, 60, 60}, 6, false);
  EXPECT_EQ(Project->StairwellUnitCount(lone), 6);
  // With several landings per storey, only the same landing number continues.
  OxContext::Global().MultipleSharedLandings = true;
  // The ground landing no longer has the number of the one asked, so its 2 doors drop out and 3 +
  // 4 = 7 remain.
  PlanOf(z)->RoomList[0]->Landing = 2;
  EXPECT_EQ(Project->StairwellUnitCount(asked), 3 + 4);
}
