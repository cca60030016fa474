#pragma once
// A set of pointers kept in one open table (linear probing), for sets that
// take and drop thousands of members at once: no heap block per member, and
// a walk over the members reads one array. The table shrinks as members
// leave, so a walk costs about what the set holds. The walk's order is not
// that of insertion (callers order what they need themselves).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

template <class T>
class TPointerSet {
public:
  size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }

  bool contains(const T* Item) const
  {
    if (fSlots.empty() || !Item)
      return false;
    for (size_t i = Home(Item);; i = (i + 1) & Mask()) {
      if (fSlots[i] == Item)
        return true;
      if (!fSlots[i])
        return false;
    }
  }

  /// Adds Item (not null); false when it was there already.
  bool insert(T* Item)
  {
    if ((fCount + 1) * 2 > fSlots.size())
      Resize(fSlots.empty() ? MinSlots : fSlots.size() * 2);
    size_t i = Home(Item);
    for (; fSlots[i]; i = (i + 1) & Mask())
      if (fSlots[i] == Item)
        return false;
    fSlots[i] = Item;
    ++fCount;
    return true;
  }

  /// Drops Item; false when it was not there.
  bool erase(const T* Item)
  {
    if (fSlots.empty() || !Item)
      return false;
    size_t i = Home(Item);
    for (; fSlots[i] != Item; i = (i + 1) & Mask())
      if (!fSlots[i])
        return false;
    // Members after the hole move back into it when their home allows, so
    // that every member stays reachable from its home without markers.
    for (size_t j = (i + 1) & Mask(); fSlots[j]; j = (j + 1) & Mask()) {
      const size_t home = Home(fSlots[j]);
      // Movable when home does not lie cyclically in (i, j].
      const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        fSlots[i] = fSlots[j];
        i = j;
      }
    }
    fSlots[i] = nullptr;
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

  /// The members, in the table's order.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T* const&;
    const_iterator(T* const* At, T* const* End) : fAt(At), fEnd(End) { Skip(); }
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
      while (fAt != fEnd && !*fAt)
        ++fAt;
    }
    T* const* fAt;
    T* const* fEnd;
  };
  const_iterator begin() const { return {fSlots.data(), fSlots.data() + fSlots.size()}; }
  const_iterator end() const { return {fSlots.data() + fSlots.size(), fSlots.data() + fSlots.size()}; }

private:
  static constexpr size_t MinSlots = 16;
  size_t Mask() const { return fSlots.size() - 1; }
  size_t Home(const T* Item) const
  {
    // Fibonacci hashing of the address (its low bits are alignment).
    const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Item));
    return static_cast<size_t>((v * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
  }
  void Resize(size_t Slots)
  {
    std::vector<T*> old;
    old.swap(fSlots);
    fSlots.assign(Slots, nullptr);
    for (T* item : old)
      if (item) {
        size_t i = Home(item);
        while (fSlots[i])
          i = (i + 1) & Mask();
        fSlots[i] = item;
      }
  }

  std::vector<T*> fSlots;
  size_t fCount = 0;
};
