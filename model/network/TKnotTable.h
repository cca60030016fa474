#pragma once
// A value per knot in an open table (linear probing, no heap block per
// knot), kept from one use to the next: each use empties only the slots the
// last one took, so a table kept by the network costs nothing to clear. The
// value of no knot (nullptr) is kept apart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/foundation/AddressHash.h"
#include "cad/foundation/FetchAhead.h"

class TPipeKnot;

template <class TValue>
class TKnotTable {
public:
  /// Empties the table and makes room for Keys knots (it stays at most
  /// half full).
  void Clear(size_t Keys)
  {
    for (size_t i : fTaken) {
      fKeys[i] = nullptr;
      fValues[i] = TValue{};
    }
    fTaken.clear();
    fNoKnot = TValue{};
    size_t room = 16;
    while (room < 2 * Keys)
      room *= 2;
    if (fKeys.size() < room) {
      fKeys.assign(room, nullptr);
      fValues.assign(room, TValue{});
    }
  }

  /// K's value, TValue{} when first asked for; Made tells whether it was.
  /// Only for as many knots as the last Clear made room for.
  TValue& Of(const TPipeKnot* K, bool& Made)
  {
    Made = false;
    if (!K)
      return fNoKnot;
    size_t i = Home(K);
    while (fKeys[i] && fKeys[i] != K)
      i = (i + 1) & (fKeys.size() - 1);
    if (!fKeys[i]) {
      fKeys[i] = K;
      fTaken.push_back(i);
      Made = true;
    }
    return fValues[i];
  }
  TValue& Of(const TPipeKnot* K)
  {
    bool made;
    return Of(K, made);
  }

  /// K's value; nullptr when K has none.
  const TValue* Find(const TPipeKnot* K) const
  {
    if (!K)
      return &fNoKnot;
    if (fKeys.empty())
      return nullptr;
    for (size_t i = Home(K);; i = (i + 1) & (fKeys.size() - 1)) {
      if (fKeys[i] == K)
        return &fValues[i];
      if (!fKeys[i])
        return nullptr;
    }
  }

  /// Starts loading K's home slot (its key and value) for a walk that asks
  /// for K some knots later.
  void FetchAhead(const TPipeKnot* K) const
  {
    if (K && !fKeys.empty()) {
      const size_t i = Home(K);
      ::FetchAhead(&fKeys[i]);
      ::FetchAhead(&fValues[i]);
    }
  }

private:
  size_t Home(const TPipeKnot* K) const { return AddressHome(K, fKeys.size() - 1); }

  std::vector<const TPipeKnot*> fKeys;
  std::vector<TValue> fValues;
  std::vector<size_t> fTaken;
  TValue fNoKnot{};
};
