// dynamic_cast answered once per class.
//
// The recalculation asks the same few questions ("is this end part a valve,
// a meter, a combi?") tens of thousands of times, and the scans for the
// selection's common values ask every selected figure whether it is a text,
// an arc or a polyline; a dynamic_cast walks the class tree each time (the
// whole tree when it fails). The answer depends only on the class of the
// object, so it is kept per class.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

/// The same pointer as dynamic_cast<To*>(P). The first object of each class
/// pays the real cast; the shift it made (or its failure) is kept in a small
/// per-thread table keyed by the class and reused for later objects of that
/// class. This holds for every class in which From is a single base (never
/// two From subobjects in one object), as for the network's parts and plans
/// and the figures.
/// The table is open-addressed on the class's type_info address, so a class
/// is mostly found at its first slot, whatever classes came before it. A
/// class beyond the table's room is cast the plain way.
template <class To, class From>
To* ClassCast(From* P)
{
  static_assert(std::is_polymorphic_v<From>, "ClassCast needs a polymorphic source");
  static_assert(!std::is_const_v<From> || std::is_const_v<To>, "ClassCast keeps const");
  if (!P)
    return nullptr;
  struct TEntry {
    const std::type_info* Class;
    std::ptrdiff_t Shift;
    bool Hit;
  };
  constexpr std::size_t kSlots = 64;
  thread_local std::array<TEntry, kSlots> table{};
  const std::type_info* c = &typeid(*P);
  const auto from = reinterpret_cast<std::uintptr_t>(P);
  // Fibonacci hashing of the address: its top six bits pick the first slot.
  const auto key = reinterpret_cast<std::uintptr_t>(c);
  std::size_t slot = static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 58);
  for (std::size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) % kSlots) {
    TEntry& e = table[slot];
    if (e.Class == c)
      return e.Hit ? reinterpret_cast<To*>(from + static_cast<std::uintptr_t>(e.Shift)) : nullptr;
    if (!e.Class) {
      To* r = dynamic_cast<To*>(P);
      e = {c, r ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(r) - from) : 0, r != nullptr};
      return r;
    }
  }
  return dynamic_cast<To*>(P);
}
