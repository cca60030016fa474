#pragma once
// An open table (linear probing) of small items, each standing for the
// address its KeyOf answers: pointers standing for themselves, or numbers of
// entries kept elsewhere standing for the object their entry names. No heap
// block per item; a walk over the items reads one array. The table keeps at
// most half its slots taken and shrinks as items leave, so a walk costs about
// what it holds. The walk's order is not that of insertion.
//
// Item{} marks a free slot and is never stored. KeyOf is asked for the key
// of every stored item it meets, so it must answer as long as the item is in
// the table.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "cad/foundation/AddressHash.h"

template <class Item, class KeyOf>
class TOpenTable {
public:
  explicit TOpenTable(KeyOf Key = KeyOf()) : fKey(std::move(Key)) {}

  size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }

  /// The item standing for Key; Item{} when there is none.
  Item find(const void* Key) const
  {
    if (fSlots.empty() || !Key)
      return Item{};
    for (size_t i = Home(Key);; i = (i + 1) & Mask()) {
      if (fSlots[i] == Item{})
        return Item{};
      if (fKey(fSlots[i]) == Key)
        return fSlots[i];
    }
  }

  /// Adds Value (not Item{}); false when an item with its key was there already.
  bool insert(Item Value)
  {
    if ((fCount + 1) * 2 > fSlots.size())
      Resize(fSlots.empty() ? MinSlots : fSlots.size() * 2);
    const void* key = fKey(Value);
    size_t i = Home(key);
    for (; fSlots[i] != Item{}; i = (i + 1) & Mask())
      if (fKey(fSlots[i]) == key)
        return false;
    fSlots[i] = Value;
    ++fCount;
    return true;
  }

  /// Drops the item standing for Key; false when there was none.
  bool erase(const void* Key)
  {
    if (fSlots.empty() || !Key)
      return false;
    size_t i = Home(Key);
    for (;; i = (i + 1) & Mask()) {
      if (fSlots[i] == Item{})
        return false;
      if (fKey(fSlots[i]) == Key)
        break;
    }
    // Items after the hole move back into it when their home allows, so
    // that every item stays reachable from its home without markers.
    for (size_t j = (i + 1) & Mask(); fSlots[j] != Item{}; j = (j + 1) & Mask()) {
      const size_t home = Home(fKey(fSlots[j]));
      // Movable when home does not lie cyclically in (i, j].
      const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        fSlots[i] = fSlots[j];
        i = j;
      }
    }
    fSlots[i] = Item{};
    --fCount;
    if (fSlots.size() > MinSlots && fCount * 8 < fSlots.size())
      Resize(fSlots.size() / 2);
    return true;
  }

  void clear()
  {
    fSlots.clear();
    fSlots.shrink_to_fit();
    fCount = 0;
  }

  /// Makes room for Count items without growing on the way.
  void reserve(size_t Count)
  {
    size_t room = fSlots.empty() ? MinSlots : fSlots.size();
    while (Count * 2 > room)
      room *= 2;
    if (room != fSlots.size())
      Resize(room);
  }

  /// The items, in the table's order.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = const Item*;
    using reference = const Item&;
    const_iterator(const Item* At, const Item* End) : fAt(At), fEnd(End) { Skip(); }
    reference operator*() const { return *fAt; }
    const_iterator& operator++()
    {
      ++fAt;
      Skip();
      return *this;
    }
    bool operator!=(const const_iterator& Other) const { return fAt != Other.fAt; }
    bool operator==(const const_iterator& Other) const { return fAt == Other.fAt; }

  private:
    void Skip()
    {
      while (fAt != fEnd && *fAt == Item{})
        ++fAt;
    }
    const Item* fAt;
    const Item* fEnd;
  };
  const_iterator begin() const { return {fSlots.data(), fSlots.data() + fSlots.size()}; }
  const_iterator end() const { return {fSlots.data() + fSlots.size(), fSlots.data() + fSlots.size()}; }

private:
  static constexpr size_t MinSlots = 16;
  size_t Mask() const { return fSlots.size() - 1; }
  size_t Home(const void* Key) const { return AddressHome(Key, Mask()); }
  void Resize(size_t Slots)
  {
    std::vector<Item> old;
    old.swap(fSlots);
    fSlots.assign(Slots, Item{});
    for (const Item& item : old)
      if (item != Item{}) {
        size_t i = Home(fKey(item));
        while (fSlots[i] != Item{})
          i = (i + 1) & Mask();
        fSlots[i] = item;
      }
  }

  std::vector<Item> fSlots;
  size_t fCount = 0;
  [[no_unique_address]] KeyOf fKey;
};
