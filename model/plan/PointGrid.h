#pragma once
// Items kept by the places of their points, in square cells as wide as the
// same-point tolerance: every item with a point within SamePoint of a place
// lies in the place's cell or in one of the eight around it. Lookups of
// walls at a node and of snap points cost a few cells, not the whole plan.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cad/foundation/VRTypes.h"

template <class T>
class TPointGrid {
public:
  void Clear()
  {
    fCells.clear();
    fAdded = 0;
  }
  void Reserve(size_t Count) { fCells.reserve(Count); }
  /// Files Item under P; a point that is not finite is never the same
  /// point as any other and is left out.
  void Add(const TDoublePoint& P, const T& Item)
  {
    ++fAdded;
    if (!std::isfinite(P.X) || !std::isfinite(P.Y))
      return;
    fCells[Key(Cell(P.X), Cell(P.Y))].push_back(Item);
  }
  /// How many points were added since the last Clear.
  size_t Added() const { return fAdded; }
  /// Calls Visit for every item filed in P's cell and the eight around it
  /// (an item filed under two points near P comes twice).
  template <class F>
  void ForNear(const TDoublePoint& P, F&& Visit) const
  {
    if (!std::isfinite(P.X) || !std::isfinite(P.Y))
      return;
    const int64_t cx = Cell(P.X);
    const int64_t cy = Cell(P.Y);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = fCells.find(Key(cx + dx, cy + dy));
        if (it != fCells.end())
          for (const T& item : it->second)
            Visit(item);
      }
  }

private:
  static constexpr double kCell = 0.02;
  /// Cells far out share their row or column: a superset of the items near
  /// the place, which the caller's same-point test sorts out.
  static int64_t Cell(double V)
  {
    constexpr double kLimit = 1e15;
    return static_cast<int64_t>(std::clamp(std::floor(V / kCell), -kLimit, kLimit));
  }
  /// Cells whose keys collide share a list; the same-point test keeps it right.
  static uint64_t Key(int64_t X, int64_t Y)
  {
    return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ULL);
  }
  std::unordered_map<uint64_t, std::vector<T>> fCells;
  size_t fAdded = 0;
};
