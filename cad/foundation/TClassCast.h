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
/// A class beyond the table's room is cast the plain way.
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
  thread_local std::array<TEntry, 32> table{};
  thread_local std::size_t used = 0;
  const std::type_info* c = &typeid(*P);
  const auto from = reinterpret_cast<std::uintptr_t>(P);
  for (std::size_t i = 0; i < used; ++i)
    if (table[i].Class == c)
      return table[i].Hit ? reinterpret_cast<To*>(from + static_cast<std::uintptr_t>(table[i].Shift)) : nullptr;
  To* r = dynamic_cast<To*>(P);
  if (used < table.size())
    table[used++] = {c, r ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(r) - from) : 0, r != nullptr};
  return r;
}
