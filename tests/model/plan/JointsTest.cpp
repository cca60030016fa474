// Free walls and snap points of the plan.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using JointsTest = PlanFixture;

TEST_F(JointsTest, DeadEndsAndTheChainsLeadingOnlyToThemAreFree)
{
  // A triangle n0 n1 n2 with a chain n2 - n3 - n4 hanging off it, and a lone wall.
  TNetPoint* n[6];
  const double xy[6][2] = {{0, 0}, {100, 0}, {50, 80}, {50, 150}, {50, 220}, {300, 0}};
  for (int i = 0; i < 6; ++i)
    n[i] = Plan->AddNode(DoublePoint(xy[i][0], xy[i][1]));
  TNetPath* a = Plan->AddPath(n[0], n[1], 0);
  TNetPath* b = Plan->AddPath(n[1], n[2], 0);
  TNetPath* c = Plan->AddPath(n[2], n[0], 0);
  TNetPath* d = Plan->AddPath(n[2], n[3], 0);
  TNetPath* e = Plan->AddPath(n[4], n[3], 0);
  TNetPath* lone = Plan->AddPath(n[1], n[5], 0);
  d->Free = 0;
  a->Free = 1;
  std::vector<TNetPath*> all{a, b, c, d, e, lone};
  EXPECT_EQ(Plan->MarkFreeWalls(all), 0);
  for (TNetPath* w : {a, b, c})
    EXPECT_EQ(w->Free, 0);
  for (TNetPath* w : {d, e, lone})
    EXPECT_EQ(w->Free, 1);
  // Over a part of the walls only: the triangle's two walls are a dead chain.
  EXPECT_EQ(Plan->MarkFreeWalls({a, b}), 0);
  EXPECT_EQ(a->Free, 1);
  EXPECT_EQ(b->Free, 1);
  EXPECT_EQ(c->Free, 0); // not in the list: untouched
}

TEST_F(JointsTest, SnapPointsAreUniqueFiniteAndNeverInsideTheWalls)
{
  Wall(0, 0, 100, 0);
  Plan->Refresh(); // the walls' region: y from -2 to 2 (pixels -4 to 4)
  Plan->SnapPoints.clear();
  Plan->AddSnapPoint(DoublePoint(10, 10));
  Plan->AddSnapPoint(DoublePoint(10.01, 9.99)); // within 0.02
  Plan->AddSnapPoint(DoublePoint(50, 0));       // inside the wall
  Plan->AddSnapPoint(DoublePoint(NAN, 3));
  Plan->AddSnapPoint(DoublePoint(3, INFINITY));
  Plan->AddSnapPoint(DoublePoint(10.03, 10));
  ASSERT_EQ(Plan->SnapPoints.size(), 2u);
  EXPECT_TRUE(Plan->HasSnapPoint(DoublePoint(10.019, 10.019)));
  EXPECT_FALSE(Plan->HasSnapPoint(DoublePoint(50, 0)));
}

} // namespace
