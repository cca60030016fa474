#pragma once
// Objects of one class carved from blocks of many. Objects made one after
// another (a network's segments and knots as it is built or read, which is
// their list order) lie side by side in memory, each on its own cache lines,
// so a walk over them in list order reads memory in order.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/LargePages.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORNAVEX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORNAVEX_POOL_ASAN 1
#endif
#endif

/// 64 KiB blocks carved from 2 MiB regions, each mapped from the system in a
/// large page (platform/LargePages.h): the tens of megabytes of objects a
/// network's walks read lie on a few hundred pages instead of thousands.
/// A block is taken from the region of lowest address with one free, its
/// free block of lowest address first, so blocks taken in turn lie in turn
/// within a region. A region goes back to the system with its last block.
class TBlockRegions {
public:
  static constexpr size_t BlockBytes = size_t(1) << 16;
  static constexpr size_t RegionBytes = LargePageBytes;
  static constexpr size_t PerRegion = RegionBytes / BlockBytes;

  TBlockRegions() = default;
  /// Gives back every region; all blocks must have been given back.
  ~TBlockRegions();
  TBlockRegions(const TBlockRegions&) = delete;
  TBlockRegions& operator=(const TBlockRegions&) = delete;

  /// A block of BlockBytes on its own boundary; raises std::bad_alloc when
  /// the system gives no memory.
  void* Take();
  /// Gives Block, taken from these regions and not yet given back, back.
  void Give(void* Block) noexcept;
  /// Regions held now (for tests).
  size_t RegionCount() const;

  /// The regions every pool of the program takes its blocks from (never
  /// destroyed, as the pools).
  static TBlockRegions& Shared();

private:
  struct TRegion {
    uintptr_t Start;
    /// A bit for each block, set while the block is free.
    uint32_t Free;
  };
  static_assert(PerRegion <= 32);
  static constexpr uint32_t AllFree = PerRegion == 32 ? ~uint32_t(0) : (uint32_t(1) << PerRegion) - 1;

  /// By address.
  std::vector<TRegion> fRegions;
  mutable std::mutex fLock;
};

/// Places of one size in 64 KiB blocks. A place is taken from the block in
/// use, in turn, then from the places freed in it; when it is full, from a
/// block with places freed, else from a new block. A block other than the
/// one in use is given back when its last object is freed; the one in use,
/// when emptied, starts again from its first place.
class TBlockPool {
public:
  /// Places of Size bytes (rounded up to a cache line), aligned to a line,
  /// in blocks taken from Regions.
  explicit TBlockPool(size_t Size, TBlockRegions& Regions = TBlockRegions::Shared());
  /// Frees the block in use when it holds no object. A pool must outlive
  /// its objects (the network's pools are never destroyed).
  ~TBlockPool();
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;

  /// A place of the pool's size; raises std::bad_alloc when memory runs out.
  void* Allocate();
  /// Gives P, taken from this pool and not yet freed, back to its block.
  void Free(void* P) noexcept;

  /// Bytes from one place to the next.
  size_t Stride() const { return fStride; }
  /// Places in one block.
  size_t PerBlock() const { return fPerBlock; }
  /// Blocks held now (for tests).
  size_t BlockCount() const;

  /// Whether classes should take their objects from pools: not under the
  /// address sanitizer, where they take them from the heap, so that a stale
  /// pointer to a freed object and a leaked object are still reported (a pool
  /// hands a freed place out again and keeps its blocks reachable). The pool
  /// itself works the same either way.
#ifdef ORNAVEX_POOL_ASAN
  static constexpr bool Pooling = false;
#else
  static constexpr bool Pooling = true;
#endif

  static constexpr size_t BlockBytes = TBlockRegions::BlockBytes;
  static constexpr size_t LineBytes = 64;

private:
  struct TBlock;
  TBlock* NewBlock();
  static TBlock* BlockOf(void* P);
  void Link(TBlock* B);
  void Unlink(TBlock* B);

  TBlockRegions& fRegions;
  size_t fStride;
  size_t fPerBlock;
  /// The block places are taken from.
  TBlock* fCurrent = nullptr;
  /// Blocks other than fCurrent with freed places (a list through the blocks).
  TBlock* fPartial = nullptr;
  size_t fBlocks = 0;
  mutable std::mutex fLock;
};

/// The pool of one class's own objects, for the class's operator new and
/// delete: an object of T's size comes from it (while TBlockPool::Pooling),
/// one of another size (a derived class's) from the heap. The pool is never
/// destroyed, since objects may still be freed by other objects at exit.
template <class T>
struct TClassPool {
  static void* New(std::size_t Size)
  {
    return TBlockPool::Pooling && Size == sizeof(T) ? Pool().Allocate() : ::operator new(Size);
  }
  static void Delete(void* P, std::size_t Size) noexcept
  {
    if (TBlockPool::Pooling && Size == sizeof(T))
      Pool().Free(P);
    else
      ::operator delete(P);
  }
  static TBlockPool& Pool()
  {
    static TBlockPool* const pool = new TBlockPool(sizeof(T));
    return *pool;
  }
};
