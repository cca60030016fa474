#pragma once
// Objects of one class carved from blocks of many. Objects made one after
// another (a network's segments and knots as it is built or read, which is
// their list order) lie side by side in memory, each on its own cache lines,
// so a walk over them in list order reads memory in order.

#include <cstddef>
#include <cstdint>
#include <mutex>

/// Places of one size in 64 KiB blocks. A place is taken from the block in
/// use, in turn, then from the places freed in it; when it is full, from a
/// block with places freed, else from a new block. A block other than the
/// one in use is given back when its last object is freed; the one in use
/// then starts again from its first place.
class TBlockPool {
public:
  /// Places of Size bytes (rounded up to a cache line), aligned to a line.
  explicit TBlockPool(size_t Size);
  /// Frees the block in use when it holds no object; blocks holding
  /// objects stay (objects may outlive the pool's owner at exit).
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

  static constexpr size_t BlockBytes = size_t(1) << 16;
  static constexpr size_t LineBytes = 64;

private:
  struct TBlock;
  TBlock* NewBlock();
  static TBlock* BlockOf(void* P);
  void Link(TBlock* B);
  void Unlink(TBlock* B);

  size_t fStride;
  size_t fPerBlock;
  /// The block places are taken from.
  TBlock* fCurrent = nullptr;
  /// Blocks other than fCurrent with freed places (a list through the blocks).
  TBlock* fPartial = nullptr;
  size_t fBlocks = 0;
  mutable std::mutex fLock;
};
