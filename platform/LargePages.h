#pragma once
// Memory mapped from the system in 2 MiB pieces, each asked for in one large
// page (transparent huge pages) where the system offers them. A walk over
// tens of megabytes of objects on 4 KiB pages misses the address cache on
// nearly every object; on 2 MiB pages a few hundred entries cover them all.
// Where large pages are switched off, or the request for them fails, the
// memory is plain pages and only the speed differs.

#include <cstddef>

/// The large page: mappings start on its boundary and span whole ones.
constexpr size_t LargePageBytes = size_t(2) << 20;

/// Bytes rounded up to whole large pages, zero-filled, starting on a large
/// page boundary, or nullptr when the system gives no memory.
void* MapLargePages(size_t Bytes) noexcept;

/// Gives back to the system a mapping of MapLargePages, of the same Bytes.
void UnmapLargePages(void* Start, size_t Bytes) noexcept;
