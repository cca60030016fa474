// Loose segments: found by load, devices and continuation, and deleted from
// the last one back together with the runs they leave dangling.

#include <gtest/gtest.h>

#include "tests/model/network/CalcFixture.h"

namespace {

TEST_F(CalcTest, LooseSegmentsAreFoundAndDeletedWithTheRunTheyLeaveDangling)
{
  // root -s1- tee: s2 to a flat valve, s3 dangling, s4-s5 a dangling run,
  // s6 ends at a meter without load (a device keeps it).
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  Vane(s2, 1);
  TPipePath* s3 = To(s1->Knot2, 10, 10);
  TPipePath* s4 = To(s1->Knot2, 10, -10);
  TPipePath* s5 = To(s4->Knot2, 10, -20);
  TPipePath* s6 = To(s1->Knot2, 0, 10);
  Meter(s6);
  Net->Recalculate(false, false);

  EXPECT_FALSE(Net->IsLooseSegment(s1));
  EXPECT_FALSE(Net->IsLooseSegment(s2));
  EXPECT_TRUE(Net->IsLooseSegment(s3));
  EXPECT_FALSE(Net->IsLooseSegment(s4)) << "continued by s5";
  EXPECT_TRUE(Net->IsLooseSegment(s5));
  EXPECT_FALSE(Net->IsLooseSegment(s6)) << "carries a meter";
  ASSERT_TRUE(Net->HasLooseSegments());

  const size_t knots = Net->Knots.size();
  Net->DeleteLooseSegments();
  EXPECT_FALSE(Net->HasLooseSegments());
  ASSERT_EQ(Net->Paths.size(), 3u);
  EXPECT_EQ(Net->Paths[0].get(), s1);
  EXPECT_EQ(Net->Paths[1].get(), s2);
  EXPECT_EQ(Net->Paths[2].get(), s6);
  EXPECT_EQ(Net->Knots.size(), knots - 3) << "the three free end knots go too";
  EXPECT_EQ(s1->LoadUnits, 1) << "recalculated";
}

TEST_F(CalcTest, ADeletedLooseSegmentFreesItsStartKnotUnlessSomethingUsesIt)
{
  // A flat's meter with a loose piece from its output knot, and a stray
  // piece joined to nothing.
  TPipePath* feed = To(Root, 10, 0);
  Vane(feed, 1);
  TCounter* meter = Meter(To(feed->Knot2, 20, 0));
  Appliance<TKombi>(To(meter->OutputKnot, 17, 10), 20000);
  To(meter->OutputKnot, 17, -10);
  TPipeKnot* strayStart = Knot(50, 50, 50);
  Path(strayStart, Knot(60, 50, 50));
  Net->Recalculate(false, false);
  const size_t knots = Net->Knots.size();
  Net->DeleteLooseSegments();
  EXPECT_EQ(Net->Paths.size(), 3u);
  EXPECT_EQ(Net->Knots.size(), knots - 3) << "both stray knots and the loose piece's end";
  EXPECT_EQ(Net->IndexOfKnot(strayStart), -1);
  ASSERT_NE(meter->OutputKnot, nullptr);
  EXPECT_GE(Net->IndexOfKnot(meter->OutputKnot), 0);
}

}  // namespace
