// What a storey plan reads of the network: the segments shown on its storey,
// the valves and appliances bound to it, and the parts moved between walls.
#include <gtest/gtest.h>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "NetworkFakes.h"

namespace {

struct NetworkPlanQueries : NetworkFixture {
  TNetRegion* Room = nullptr;
  NetworkPlanQueries()
  {
    // A 200 x 100 room on the storey whose band runs from 0 to 100.
    TNetPoint* a = Plan->AddNode(DoublePoint(0, 0));
    TNetPoint* b = Plan->AddNode(DoublePoint(200, 0));
    TNetPoint* c = Plan->AddNode(DoublePoint(200, 100));
    TNetPoint* d = Plan->AddNode(DoublePoint(0, 100));
    Plan->AddPath(a, b, 0);
    Plan->AddPath(b, c, 0);
    Plan->AddPath(c, d, 0);
    Plan->AddPath(d, a, 0);
    Plan->SetElevations(100, 0);
    Plan->OwnPipe = Net.get();
    Plan->Refresh();
    Plan->RebuildRegions(nullptr, false);
    Room = Plan->Rooms.empty() ? nullptr : Plan->Rooms[0].get();
  }
  template <class T>
  T* Part(std::unique_ptr<T> P, bool OnPlan = true)
  {
    P->Net = OnPlan ? Plan.get() : nullptr;
    return static_cast<T*>(Net->AddPart(std::move(P)));
  }
};

TEST_F(NetworkPlanQueries, ARoomCountsTheSegmentsValvesAndAppliancesInIt)
{
  ASSERT_NE(Room, nullptr);
  EXPECT_FALSE(Room->IsCrossedByPipe());
  EXPECT_EQ(Room->GetAppliancePower(), 0);
  EXPECT_EQ(Room->CountFlatValves(), 0);

  // A segment a storey up passes over the room without showing on it.
  Segment({50, 40, 150}, {150, 40, 150});
  EXPECT_FALSE(Room->IsCrossedByPipe());
  TPipePath* inside = Segment({50, 50, 10}, {150, 50, 10});
  inside->FedByCounter = true;
  EXPECT_TRUE(Room->IsCrossedByPipe());
  EXPECT_FALSE(Room->FindCrossingPipe()); // downstream of a meter
  TPipePath* riser = Segment({20, 20, -50}, {20, 20, 300}); // runs through the storey
  ASSERT_TRUE(Room->FindCrossingPipe());
  EXPECT_EQ(Room->FindCrossingPipe()->Segment, riser);

  // A multi-flat valve of three flats and a shop valve; one bound to no plan.
  auto* multi = Part(std::make_unique<TVane>(Net.get(), inside, 1));
  multi->UnitKindValue = 5;
  multi->UnitCount = 3;
  Part(std::make_unique<TVane>(Net.get(), inside, 1))->UnitKindValue = 1;
  Part(std::make_unique<TVane>(Net.get(), inside, 1), false);
  EXPECT_EQ(Room->CountFlatValves(), 3);
  EXPECT_EQ(Room->CountShopValves(), 1);

  // 8,600 kcal/h make 10 kW; a boiler's 9,200 kcal/h (10.70 kW) count as 11.
  auto* combi = Part(std::make_unique<TKombi>(Net.get(), inside));
  combi->Power = 8600;
  combi->BodyPoint = DoublePoint(100, 50);
  auto* boiler = Part(std::make_unique<TKazan>(Net.get(), inside));
  boiler->Power = 9200;
  boiler->BodyPoint = DoublePoint(150, 60);
  auto* outside = Part(std::make_unique<TKombi>(Net.get(), inside));
  outside->Power = 8600;
  outside->BodyPoint = DoublePoint(300, 50);
  EXPECT_DOUBLE_EQ(Room->GetAppliancePower(), 21);
}

TEST_F(NetworkPlanQueries, PartsFollowTheirWallAcrossAMerge)
{
  TNetPath* from = Plan->Paths[0].get();
  TNetPath* to = Plan->Paths[1].get();
  TPipePath* s = Segment({50, 50, 10}, {150, 50, 10});
  auto* combi = Part(std::make_unique<TKombi>(Net.get(), s));
  combi->Wall = from;
  combi->WallOffset = 30;
  auto* other = Part(std::make_unique<TKombi>(Net.get(), s));
  other->Wall = to;
  other->WallOffset = 5;
  Net->MovePartsToWall(from, to, 100, true);
  EXPECT_EQ(combi->Wall, to);
  EXPECT_EQ(combi->WallOffset, 70);
  EXPECT_EQ(other->WallOffset, 5);
  Net->MovePartsToWall(to, to, 10, false);
  EXPECT_EQ(combi->WallOffset, 80);
  EXPECT_EQ(other->WallOffset, 15);
}

} // namespace
