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

TEST(BlockPool, PlacesMadeInTurnLieSideBySideOnTheirOwnLines)
{
  for (size_t size : {size_t(1), size_t(152), size_t(824)}) {
    SCOPED_TRACE(size);
    TBlockPool pool(size);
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
    for (char* p : places)
      pool.Free(p);
    // The block in use stays; the others go with their last object.
    EXPECT_EQ(pool.BlockCount(), 1u);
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
