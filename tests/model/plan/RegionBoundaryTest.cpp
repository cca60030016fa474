// A region's boundary chain: the node list, growth with loop cuts, membership,
// walking distances, captions and unit labels.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetRegion.h"
#include "project/OxContext.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

/// A square room 0..100 x 0..50 with nodes n0 (0,0), n1 (100,0), n2 (100,50), n3 (0,50).
struct RegionBoundaryTest : PlanFixture {
  TNetPoint* N[4];
  TNetPath* S[4];
  RegionBoundaryTest()
  {
    const double xy[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int i = 0; i < 4; ++i)
      N[i] = Plan->AddNode(DoublePoint(xy[i][0], xy[i][1]));
    S[0] = Plan->AddPath(N[0], N[1], 1);
    S[1] = Plan->AddPath(N[2], N[1], 1); // drawn backwards
    S[2] = Plan->AddPath(N[2], N[3], 1);
    S[3] = Plan->AddPath(N[3], N[0], 1);
  }
  std::unique_ptr<TNetRegion> Square()
  {
    auto r = std::make_unique<TNetRegion>(Plan.get());
    for (TNetPath* w : S)
      r->AddPath(w);
    return r;
  }
};

TEST_F(RegionBoundaryTest, NodeListFollowsTheChainWhateverTheWallDirections)
{
  auto r = Square();
  std::vector<TNetPoint*> nodes;
  r->GetNodeList(nodes);
  EXPECT_EQ(nodes, (std::vector<TNetPoint*>{N[0], N[1], N[2], N[3], N[0]}));

  TNetRegion one(Plan.get());
  one.Paths = {S[0]};
  nodes.clear();
  one.GetNodeList(nodes);
  EXPECT_TRUE(nodes.empty());
  // A first wall that does not meet the second gives no start node.
  TNetRegion broken(Plan.get());
  broken.Paths = {S[0], S[2]};
  nodes.clear();
  broken.GetNodeList(nodes);
  EXPECT_TRUE(nodes.empty());
}

TEST_F(RegionBoundaryTest, GrowthCutsTheLoopBehindANodeInTheMiddle)
{
  // A tail n4 - n0 leads into the square; the square then closes at n0.
  TNetPoint* n4 = Plan->AddNode(DoublePoint(-50, 0));
  TNetPath* tail = Plan->AddPath(n4, N[0], 0);
  TNetRegion r(Plan.get());
  r.AddPath(tail);
  for (TNetPath* w : {S[0], S[1], S[2]})
    r.AddPath(w);
  EXPECT_EQ(r.Paths, (std::vector<TNetPath*>{tail, S[0], S[1], S[2]}));
  r.AddPath(S[3]); // its end node n0 stands inside the chain: the loop from there goes
  EXPECT_EQ(r.Paths, (std::vector<TNetPath*>{tail}));

  // A wall met again cuts the chain back to before it.
  TNetRegion again(Plan.get());
  for (TNetPath* w : {S[0], S[1], S[2]})
    again.AddPath(w);
  again.AddPath(S[1]);
  EXPECT_EQ(again.Paths, (std::vector<TNetPath*>{S[0]}));
}

TEST_F(RegionBoundaryTest, Membership)
{
  auto r = Square();
  auto hole = std::make_unique<TNetRegion>(Plan.get());
  TNetPoint* a = Plan->AddNode(DoublePoint(40, 20));
  TNetPoint* b = Plan->AddNode(DoublePoint(60, 20));
  TNetPath* inner = Plan->AddPath(a, b, 0);
  hole->Paths = {inner};
  r->Holes.push_back(hole.get());
  EXPECT_TRUE(r->OwnsPath(inner));
  EXPECT_EQ(r->IndexOfPath(inner), -1);
  EXPECT_TRUE(r->HasNode(N[2]));
  EXPECT_FALSE(r->HasNode(a));
  EXPECT_EQ(r->NextPathAtNode(S[0], N[1]), S[1]);
  EXPECT_EQ(r->NextPathAtNode(S[0], a), nullptr);
  EXPECT_FALSE(r->HasArcPath());
  inner->IsArc = 1;
  EXPECT_TRUE(r->HasArcPath());
  hole->Holes.push_back(r.get()); // a damaged nesting ends the search
  EXPECT_FALSE(r->OwnsPath(Plan->AddPath(a, N[0], 0)));
  TNetRegion other(Plan.get());
  other.Paths = {inner, S[2]};
  EXPECT_EQ(r->FindSharedPath(&other), S[2]);
}

TEST_F(RegionBoundaryTest, WalkingDistanceTakesTheShorterWayRound)
{
  auto r = Square();
  // From (30, 0) on the bottom wall to (100, 20) on the right wall:
  // via n1: 70 + 20 = 90; via n0, n3, n2: 30 + 50 + 100 + 30 = 210.
  EXPECT_NEAR(r->WalkDistance(DoublePoint(30, 0), S[0], S[1], DoublePoint(100, 20)), 90, 1e-9);
  // To the top wall at (20, 50): via n0 and n3: 30 + 50 + 20 = 100; via n1 and n2: 70 + 50 + 80 = 200.
  EXPECT_NEAR(r->WalkDistance(DoublePoint(30, 0), S[0], S[2], DoublePoint(20, 50)), 100, 1e-9);
  // Starting on a wall outside the ring, towards a wall the ring lacks, the
  // walk goes round the ring once and stops: 20 + 300 the one way, 30 the other.
  TNetPoint* n4 = Plan->AddNode(DoublePoint(-50, 0));
  TNetPath* tail = Plan->AddPath(n4, N[0], 0);
  TNetPath* elsewhere = Plan->AddPath(n4, N[3], 0);
  EXPECT_NEAR(r->WalkDistance(DoublePoint(-20, 0), tail, elsewhere, DoublePoint(0, 0)), 30, 1e-9);
  EXPECT_NEAR(r->WalkDistance(DoublePoint(-20, 0), tail, tail, DoublePoint(0, 0)), 30, 1e-9);
}

TEST_F(RegionBoundaryTest, CaptionsAndUnitLabels)
{
  auto r = Square();
  r->Name = QStringLiteral("MUTFAK");
  EXPECT_EQ(r->GetCaption(), QStringLiteral("MUTFAK"));
  r->Kind = rkBalcony;
  EXPECT_EQ(r->GetCaption(), QStringLiteral("K. BALKON"));
  S[0]->WallType = wtBalcony; // exterior balcony wall
  EXPECT_EQ(r->GetCaption(), QStringLiteral("A. BALKON"));
  r->Kind = rkTerrace;
  EXPECT_EQ(r->GetCaption(), QStringLiteral("A. TERAS"));
  r->Kind = rkLanding;
  r->Name = QStringLiteral("SAHANLIK");
  r->Number = 3;
  EXPECT_EQ(r->GetCaption(), QStringLiteral("SAHANLIK"));
  OxContext::Global().MultipleSharedLandings = true;
  EXPECT_EQ(r->GetCaption(), QStringLiteral("SAHANLIK 3"));
  OxContext::Reset();

  struct Case {
    uint8_t UnitKind;
    const char* Text;
    const char* Label;
  };
  const Case cases[] = {{ukFlat, "5", "DAİRE 5"}, {ukShop, "4", "DÜKKAN 4"}, {ukCommon, "K1", "K1"},
                        {ukFlat, "0", ""},        {ukFlat, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    r->UnitKind = c.UnitKind;
    r->UnitNumberText = QString::fromUtf8(c.Text);
    EXPECT_EQ(r->GetUnitLabel(), QString::fromUtf8(c.Label));
  }
  EXPECT_TRUE(r->UnitNumberText.isEmpty()); // "0" was cleared
}

} // namespace
