// The block pool the network's knots and segments are made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "cad/foundation/VRRecords.h"
#include "model/network/TBlockPool.h"
#include "CalcFixture.h"

#ifdef ORNAVEX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

/// Whether the address sanitizer sees P as freed (always true without it).
bool SeenFree(const void* P)
{
#ifdef ORNAVEX_POOL_ASAN
  return __asan_address_is_poisoned(P) != 0;
#else
  (void)P;
  return true;
#endif
}

/// Whether the address sanitizer sees P as in use (always true without it).
bool SeenTaken(const void* P)
{
#ifdef ORNAVEX_POOL_ASAN
  return __asan_address_is_poisoned(P) == 0;
#else
  (void)P;
  return true;
#endif
}

/// Whether each place holds its own bytes: every place written whole with
/// its index, then read back.
void ExpectPlacesHold(const std::vector<char*>& Places, size_t Size)
{
  for (size_t i = 0; i < Places.size(); ++i)
    std::memset(Places[i], static_cast<int>(i & 0x7F), Size);
  for (size_t i = 0; i < Places.size(); ++i)
    ASSERT_TRUE(
        std::all_of(Places[i], Places[i] + Size, [i](char c) { return c == static_cast<char>(i & 0x7F); }))
        << "place " << i;
}

/// Pairs of list neighbours that do not lie side by side, Stride apart.
template <class T>
size_t PairsApart(const std::vector<std::unique_ptr<T>>& List)
{
  const size_t stride = TBlockPool(sizeof(T)).Stride();
  size_t apart = 0;
  for (size_t i = 1; i < List.size(); ++i)
    apart += reinterpret_cast<char*>(List[i].get()) - reinterpret_cast<char*>(List[i - 1].get())
             != static_cast<ptrdiff_t>(stride);
  return apart;
}

} // namespace

TEST(BlockRegions, BlocksLieInTurnAndRegionsGoWithTheirLastBlock)
{
  constexpr size_t per = TBlockRegions::PerRegion;
  auto run = [](size_t From, size_t Count) {
    std::vector<size_t> out;
    for (size_t i = From; i < From + Count; ++i)
      out.push_back(i);
    return out;
  };
  const std::vector<size_t> some{per + 2, 5, 1, 3 * per - 1};
  struct TCase {
    const char* Name;
    size_t Taken;
    std::vector<size_t> Given;   // the blocks given back, by index
    size_t RegionsLeft;
    std::vector<size_t> Reused;  // those taken again before any new region
  };
  for (const TCase& c : {TCase{"one block", 1, {0}, 0, {}},
                         TCase{"a region whole, none given", per, {}, 1, {}},
                         TCase{"a region and one block of the next", per + 1, {per}, 1, {}},
                         TCase{"the first of three regions emptied", 3 * per, run(0, per), 2, {}},
                         TCase{"the middle one emptied", 3 * per, run(per, per), 2, {}},
                         TCase{"blocks of three regions, none emptied", 3 * per, some, 3, some},
                         TCase{"every region emptied", 2 * per + 3, run(0, 2 * per + 3), 0, {}}}) {
    SCOPED_TRACE(c.Name);
    TBlockRegions regions;
    std::vector<char*> blocks;
    for (size_t i = 0; i < c.Taken; ++i)
      blocks.push_back(static_cast<char*>(regions.Take()));
    const size_t made = (c.Taken + per - 1) / per;
    EXPECT_EQ(regions.RegionCount(), made);
    EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      // On its own boundary, after the one before within a region, a region
      // on a large page's boundary; every byte usable.
      const auto at = reinterpret_cast<uintptr_t>(blocks[i]);
      EXPECT_EQ(at % (i % per ? TBlockRegions::BlockBytes : LargePageBytes), 0u) << "block " << i;
      if (i % per != 0) {
        EXPECT_EQ(blocks[i], blocks[i - 1] + TBlockRegions::BlockBytes) << "block " << i;
      }
      std::memset(blocks[i], static_cast<int>(i & 0x7F), TBlockRegions::BlockBytes);
    }
    std::set<char*> held(blocks.begin(), blocks.end());
    for (size_t i : c.Given) {
      regions.Give(blocks[i]);
      held.erase(blocks[i]);
      if (regions.RegionCount() == made) {
        EXPECT_TRUE(SeenFree(blocks[i])) << "a block given back must stay poisoned";
      }
    }
    EXPECT_EQ(regions.RegionCount(), c.RegionsLeft);
    // Taken again lowest first.
    std::vector<char*> reused;
    for (size_t i : c.Reused)
      reused.push_back(blocks[i]);
    std::sort(reused.begin(), reused.end());
    for (char* expected : reused) {
      char* again = static_cast<char*>(regions.Take());
      EXPECT_EQ(again, expected);
      EXPECT_TRUE(SeenTaken(again) && SeenTaken(again + TBlockRegions::BlockBytes - 1));
      held.insert(again);
    }
    EXPECT_EQ(regions.RegionCount(), c.RegionsLeft);
    for (size_t i = 0; i < blocks.size(); ++i)
      if (held.count(blocks[i]) && !std::count(c.Given.begin(), c.Given.end(), i)) {
        EXPECT_EQ(blocks[i][TBlockRegions::BlockBytes - 1], static_cast<char>(i & 0x7F)) << "block " << i;
      }
    for (char* b : held)
      regions.Give(b);
    EXPECT_EQ(regions.RegionCount(), 0u);
  }
}

TEST(BlockPool, PlacesMadeInTurnLieSideBySideOnTheirOwnLines)
{
  for (size_t size : {size_t(1), size_t(152), size_t(824)}) {
    SCOPED_TRACE(size);
    TBlockRegions regions;
    TBlockPool pool(size, regions);
    EXPECT_EQ(pool.Stride() % TBlockPool::LineBytes, 0u);
    EXPECT_GE(pool.Stride(), size);
    std::vector<char*> places;
    for (size_t i = 0; i < pool.PerBlock() * 2 + 1; ++i)
      places.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.BlockCount(), 3u);
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(places[i]) % TBlockPool::LineBytes, 0u);
      if (i % pool.PerBlock() != 0) {
        EXPECT_EQ(places[i], places[i - 1] + pool.Stride()) << "place " << i;
      }
    }
    ExpectPlacesHold(places, size);
    EXPECT_EQ(regions.RegionCount(), 1u) << "the blocks from one region";
    for (char* p : places)
      pool.Free(p);
    // The block in use stays; the others go with their last object.
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(regions.RegionCount(), 1u);
  }
}

TEST(BlockPool, FreedPlacesAreTakenAgainBeforeANewBlock)
{
  TBlockPool pool(824);
  const size_t per = pool.PerBlock();
  std::vector<char*> places;
  for (size_t i = 0; i < per * 3; ++i)
    places.push_back(static_cast<char*>(pool.Allocate()));
  ASSERT_EQ(pool.BlockCount(), 3u);

  struct TCase {
    const char* Name;
    size_t Block;  // whose places are freed
    size_t Count;  // how many, every second one from the first
  };
  for (const TCase& c : {TCase{"a full block before the one in use", 0, 5},
                         TCase{"the block in use (the first, since it took them)", 0, 3},
                         TCase{"a block emptied whole but one", 1, per - 1}}) {
    SCOPED_TRACE(c.Name);
    std::set<char*> freed;
    for (size_t k = 0, i = c.Block * per; k < c.Count; ++k, i += (c.Count * 2 <= per ? 2 : 1)) {
      pool.Free(places[i]);
      freed.insert(places[i]);
      EXPECT_TRUE(SeenFree(places[i])) << "a freed place must stay poisoned";
    }
    // Every freed place comes back, and no new block is needed for them.
    std::set<char*> again;
    for (size_t k = 0; k < c.Count; ++k) {
      char* p = static_cast<char*>(pool.Allocate());
      EXPECT_TRUE(SeenTaken(p) && SeenTaken(p + 823)) << "a taken place must be usable whole";
      again.insert(p);
    }
    EXPECT_EQ(again, freed);
    EXPECT_EQ(pool.BlockCount(), 3u);
  }
  ExpectPlacesHold(places, 824);

  // A block whose objects all go is given back, and the pool still serves.
  for (size_t i = 0; i < per; ++i)
    pool.Free(places[i]);
  EXPECT_EQ(pool.BlockCount(), 2u);
  char* next = static_cast<char*>(pool.Allocate());
  EXPECT_EQ(pool.BlockCount(), 3u) << "the blocks left are full";
  pool.Free(next);
  for (size_t i = per; i < places.size(); ++i)
    pool.Free(places[i]);
  EXPECT_EQ(pool.BlockCount(), 1u);
}

using NetworkPlaces = CalcTest;

TEST_F(NetworkPlaces, KnotsAndSegmentsMadeInTurnLieSideBySideThroughDeleteUndoAndRedo)
{
  if (!TBlockPool::Pooling)
    GTEST_SKIP() << "under the address sanitizer knots and segments come from the heap";
  // A run of 60 segments from the root, each on a new knot.
  Reset();
  TPipeKnot* at = Root;
  for (int32_t i = 1; i <= 60; ++i)
    at = To(at, 10.0 * i, 0)->Knot2;
  Net->Recalculate(false, false);
  // At most one change of block in each list (and the root, made first).
  EXPECT_LE(PairsApart(Net->Paths), 1u);
  EXPECT_LE(PairsApart(Net->Knots), 2u);
  const QByteArray whole = Written([&](TStream& s) { Net->SaveToStream(s); });
  Net->Paths[20]->DeleteDownstream(true);
  ASSERT_EQ(Net->Paths.size(), 20u);
  const QByteArray cut = Written([&](TStream& s) { Net->SaveToStream(s); });

  // Undo and redo read the network's record into it again.
  struct TCase {
    const char* Name;
    const QByteArray* Record;
    size_t Paths;
  };
  for (const TCase& c :
       {TCase{"undo", &whole, 60}, TCase{"redo", &cut, 20}, TCase{"undo again", &whole, 60}}) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s(*c.Record);
    QString className;
    ReadStringZ(s, className);
    Net->LoadFromStream(s);
    ASSERT_EQ(Net->Paths.size(), c.Paths);
    EXPECT_LE(PairsApart(Net->Paths), 1u);
    EXPECT_LE(PairsApart(Net->Knots), 1u);
    EXPECT_EQ(Written([&](TStream& t) { Net->SaveToStream(t); }).toHex(), c.Record->toHex());
  }
}

TEST_F(NetworkPlaces, WaysLieOnLinesOfTheirOwnInTurn)
{
  if (!TBlockPool::Pooling)
    GTEST_SKIP() << "under the address sanitizer ways come from the heap";
  // A header with 40 branches, each a way of its own.
  Reset();
  TPipePath* header = To(Root, 10, 0);
  for (int32_t i = 1; i <= 40; ++i)
    To(header->Knot2, 10.0 * i, 20);
  // Again: the second numbering takes the first one's ways again.
  for (const char* pass : {"first", "again"}) {
    SCOPED_TRACE(pass);
    Net->Recalculate(false, false);
    ASSERT_GE(Net->Ways.size(), 40u);
    std::vector<uintptr_t> at;
    for (const auto& w : Net->Ways)
      at.push_back(reinterpret_cast<uintptr_t>(w.get()));
    std::sort(at.begin(), at.end());
    size_t apart = 0;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_EQ(at[i] % TBlockPool::LineBytes, 0u) << "a way off a line's start";
      apart += i > 0 && at[i] - at[i - 1] != TBlockPool::LineBytes;
    }
    EXPECT_LE(apart, 1u) << "ways not side by side, one a line";
  }
}
