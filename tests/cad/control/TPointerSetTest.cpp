// The open pointer table against std::unordered_set through a long random
// run of insertions and removals that grows it, shrinks it and wraps its
// probe runs around the table's end.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

#include "cad/control/TPointerSet.h"

namespace {

TEST(TPointerSetTest, AnswersAsAStandardSetThroughGrowingAndShrinking)
{
  std::vector<int> items(3000);
  TPointerSet<int> set;
  std::unordered_set<int*> expected;
  std::mt19937 rng(16);
  // Phases: mostly insert, then mostly erase (the table shrinks), twice.
  for (int phase = 0; phase < 4; ++phase) {
    SCOPED_TRACE(phase);
    const uint32_t insertShare = phase % 2 == 0 ? 80 : 15;
    for (int step = 0; step < 6000; ++step) {
      int* p = &items[rng() % items.size()];
      if (rng() % 100 < insertShare)
        ASSERT_EQ(set.insert(p), expected.insert(p).second);
      else
        ASSERT_EQ(set.erase(p), expected.erase(p) == 1);
      ASSERT_EQ(set.size(), expected.size());
      if (step % 500 == 0) {
        for (int* q : {&items[0], &items[1], &items[2999], p})
          ASSERT_EQ(set.contains(q), expected.count(q) == 1);
        std::vector<int*> walked(set.begin(), set.end());
        std::vector<int*> want(expected.begin(), expected.end());
        std::sort(walked.begin(), walked.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(walked, want);
      }
    }
  }
  EXPECT_FALSE(set.erase(nullptr));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.begin(), set.end());
  EXPECT_FALSE(set.contains(&items[0]));
}

} // namespace
