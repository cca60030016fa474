#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

size_t Rounded(size_t Bytes)
{
  return (Bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
}

} // namespace


void* MapLargePages(size_t Bytes) noexcept
{
  if (Bytes == 0)
    return nullptr;
  const size_t length = Rounded(Bytes);
  // Room to start on a large-page boundary; the unused head and tail go back.
  void* block =
      mmap(nullptr, length + LargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED)
    return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  const uintptr_t start = (first + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
  if (start > first)
    munmap(block, start - first);
  if (const size_t tail = first + length + LargePageBytes - (start + length); tail > 0)
    munmap(reinterpret_cast<void*>(start + length), tail);
  // Without large pages (or with them switched off) the memory is plain pages.
  madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void UnmapLargePages(void* Start, size_t Bytes) noexcept
{
  if (Start)
    munmap(Start, Rounded(Bytes));
}
