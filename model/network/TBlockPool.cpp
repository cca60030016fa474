// Objects of one class carved from blocks of many.

#include "model/network/TBlockPool.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

#ifdef ORNAVEX_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A free place stays poisoned until it is taken again, so that a use after
// free in between is reported under the address sanitizer.
#define POOL_POISON(P, N) ASAN_POISON_MEMORY_REGION(P, N)
#define POOL_UNPOISON(P, N) ASAN_UNPOISON_MEMORY_REGION(P, N)
#else
#define POOL_POISON(P, N) ((void)(P), (void)(N))
#define POOL_UNPOISON(P, N) ((void)(P), (void)(N))
#endif

// ---------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------

TBlockRegions::~TBlockRegions()
{
  for (const TRegion& r : fRegions) {
    POOL_UNPOISON(reinterpret_cast<void*>(r.Start), RegionBytes);
    UnmapLargePages(reinterpret_cast<void*>(r.Start), RegionBytes);
  }
}

TBlockRegions& TBlockRegions::Shared()
{
  static TBlockRegions* const regions = new TBlockRegions;
  return *regions;
}

void* TBlockRegions::Take()
{
  std::lock_guard<std::mutex> hold(fLock);
  auto r = std::find_if(fRegions.begin(), fRegions.end(), [](const TRegion& R) { return R.Free != 0; });
  if (r == fRegions.end()) {
    fRegions.reserve(fRegions.size() + 1);
    void* start = MapLargePages(RegionBytes);
    if (!start)
      throw std::bad_alloc();
    // A free block stays poisoned until it is taken, as a free place does.
    POOL_POISON(start, RegionBytes);
    const TRegion made{reinterpret_cast<uintptr_t>(start), AllFree};
    r = fRegions.insert(std::upper_bound(fRegions.begin(), fRegions.end(), made.Start,
                                         [](uintptr_t S, const TRegion& R) { return S < R.Start; }),
                        made);
  }
  const int index = std::countr_zero(r->Free);
  r->Free &= ~(uint32_t(1) << index);
  void* block = reinterpret_cast<void*>(r->Start + static_cast<size_t>(index) * BlockBytes);
  POOL_UNPOISON(block, BlockBytes);
  return block;
}

void TBlockRegions::Give(void* Block) noexcept
{
  const auto at = reinterpret_cast<uintptr_t>(Block);
  std::lock_guard<std::mutex> hold(fLock);
  auto r = std::upper_bound(fRegions.begin(), fRegions.end(), at,
                            [](uintptr_t A, const TRegion& R) { return A < R.Start; });
  assert(r != fRegions.begin() && "a block of no region");
  --r;
  const size_t index = (at - r->Start) / BlockBytes;
  assert(index < PerRegion && !(r->Free >> index & 1) && "a block of no region or given back twice");
  r->Free |= uint32_t(1) << index;
  if (r->Free != AllFree) {
    POOL_POISON(Block, BlockBytes);
    return;
  }
  POOL_UNPOISON(reinterpret_cast<void*>(r->Start), RegionBytes);
  UnmapLargePages(reinterpret_cast<void*>(r->Start), RegionBytes);
  fRegions.erase(r);
}

size_t TBlockRegions::RegionCount() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fRegions.size();
}

// ---------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------

/// The head of a block, on its first line; the places follow.
struct TBlockPool::TBlock {
  /// The freed places, each holding the next one in its first bytes.
  void* Free = nullptr;
  /// Places taken in turn so far.
  uint32_t Used = 0;
  /// Places holding an object.
  uint32_t Live = 0;
  /// The neighbours in the pool's list of blocks with freed places.
  TBlock* Prev = nullptr;
  TBlock* Next = nullptr;
};

namespace {

char* PlaceAt(void* Block, size_t Index, size_t Stride)
{
  return static_cast<char*>(Block) + TBlockPool::LineBytes + Index * Stride;
}

} // namespace

TBlockPool::TBlockPool(size_t Size, TBlockRegions& Regions)
    : fRegions(Regions),
      fStride((Size + LineBytes - 1) / LineBytes * LineBytes),
      fPerBlock((BlockBytes - LineBytes) / fStride)
{
  static_assert(sizeof(TBlock) <= LineBytes);
  assert(fPerBlock > 0 && "a place larger than a block");
}

TBlockPool::~TBlockPool()
{
  if (fCurrent && fCurrent->Live == 0) {
    POOL_UNPOISON(fCurrent, BlockBytes);
    fCurrent->~TBlock();
    fRegions.Give(fCurrent);
  }
}

TBlockPool::TBlock* TBlockPool::BlockOf(void* P)
{
  return reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(P) & ~(uintptr_t(BlockBytes) - 1));
}

TBlockPool::TBlock* TBlockPool::NewBlock()
{
  void* raw = fRegions.Take();
  auto* b = new (raw) TBlock;
  POOL_POISON(PlaceAt(raw, 0, fStride), fPerBlock * fStride);
  ++fBlocks;
  return b;
}

void TBlockPool::Link(TBlock* B)
{
  B->Prev = nullptr;
  B->Next = fPartial;
  if (fPartial)
    fPartial->Prev = B;
  fPartial = B;
}

void TBlockPool::Unlink(TBlock* B)
{
  if (B->Prev)
    B->Prev->Next = B->Next;
  else
    fPartial = B->Next;
  if (B->Next)
    B->Next->Prev = B->Prev;
  B->Prev = B->Next = nullptr;
}

void* TBlockPool::Allocate()
{
  std::lock_guard<std::mutex> hold(fLock);
  if (!fCurrent || (fCurrent->Used == fPerBlock && !fCurrent->Free)) {
    // The block in use is full: it is in no list, and it is left as it is.
    if (fPartial) {
      fCurrent = fPartial;
      Unlink(fCurrent);
    } else {
      fCurrent = NewBlock();
    }
  }
  char* p;
  if (fCurrent->Used < fPerBlock) {
    p = PlaceAt(fCurrent, fCurrent->Used++, fStride);
  } else {
    p = static_cast<char*>(fCurrent->Free);
    POOL_UNPOISON(p, sizeof(void*));
    fCurrent->Free = *reinterpret_cast<void**>(p);
  }
  POOL_UNPOISON(p, fStride);
  ++fCurrent->Live;
  return p;
}

void TBlockPool::Free(void* P) noexcept
{
  if (!P)
    return;
  std::lock_guard<std::mutex> hold(fLock);
  TBlock* b = BlockOf(P);
  // A block other than the one in use has taken every place in turn: it
  // is in the list exactly when it has freed places.
  const bool listed = b != fCurrent && b->Free;
  *static_cast<void**>(P) = b->Free;
  b->Free = P;
  POOL_POISON(P, fStride);
  --b->Live;
  if (b == fCurrent) {
    // Emptied whole (a network freed, say, before it is read again): the
    // next objects are placed in turn from its first place again.
    if (b->Live == 0) {
      b->Free = nullptr;
      b->Used = 0;
    }
    return;
  }
  if (b->Live == 0) {
    if (listed)
      Unlink(b);
    POOL_UNPOISON(b, BlockBytes);
    b->~TBlock();
    fRegions.Give(b);
    --fBlocks;
    return;
  }
  if (!listed)
    Link(b);
}

size_t TBlockPool::BlockCount() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fBlocks;
}
