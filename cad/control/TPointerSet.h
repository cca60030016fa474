#pragma once
// A set of pointers kept in one open table (see TOpenTable), for sets that
// take and drop thousands of members at once: no heap block per member, and
// a walk over the members reads one array. The walk's order is not that of
// insertion (callers order what they need themselves).

#include <cstddef>

#include "cad/control/TOpenTable.h"

template <class T>
class TPointerSet {
  struct TSelfKey {
    const void* operator()(const T* Item) const { return Item; }
  };
  using TTable = TOpenTable<T*, TSelfKey>;

public:
  size_t size() const { return fTable.size(); }
  bool empty() const { return fTable.empty(); }
  bool contains(const T* Item) const { return fTable.find(Item) != nullptr; }
  /// Adds Item (not null); false when it was there already.
  bool insert(T* Item) { return fTable.insert(Item); }
  /// Drops Item; false when it was not there.
  bool erase(const T* Item) { return fTable.erase(Item); }
  void clear() { fTable.clear(); }
  /// Makes room for Count members without growing on the way.
  void reserve(size_t Count) { fTable.reserve(Count); }

  /// The members, in the table's order.
  using const_iterator = typename TTable::const_iterator;
  const_iterator begin() const { return fTable.begin(); }
  const_iterator end() const { return fTable.end(); }

private:
  TTable fTable;
};
