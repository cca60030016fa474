#pragma once
// Lookups the network keeps beside its lists so that "where is this item"
// and "which segments meet at this knot" cost a hash probe instead of a
// walk over every segment or part.
//
// Position hints: each item's last known index in its list. A hint is
// checked against the list before it is trusted; a stale or missing hint
// rebuilds the hints of that list once, so any change of a list (insert,
// erase, reorder) costs one rebuild on the next lookup.
//
// Knot index: while a recalculation runs (TScope), the segments at each
// knot in list order, made on the first knot question and dropped when a
// segment is added or deleted or the outermost scope ends. Outside a scope
// the knot questions scan the list as before.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/network/TPipe.h"

struct TPipe::TLookups {
  template <class T>
  struct THints {
    std::unordered_map<const T*, int32_t> Slot;

    int32_t IndexIn(const std::vector<std::unique_ptr<T>>& List, const T* Item)
    {
      if (!Item)
        return -1;
      if (const int32_t i = Probe(List, Item); i >= 0)
        return i;
      Slot.clear();
      Slot.reserve(List.size());
      for (size_t i = 0; i < List.size(); ++i)
        Slot.emplace(List[i].get(), static_cast<int32_t>(i));
      return Probe(List, Item);
    }

  private:
    int32_t Probe(const std::vector<std::unique_ptr<T>>& List, const T* Item) const
    {
      const auto it = Slot.find(Item);
      if (it == Slot.end())
        return -1;
      const auto i = static_cast<size_t>(it->second);
      return i < List.size() && List[i].get() == Item ? it->second : -1;
    }
  };

  THints<TPipeKnot> KnotHints;
  THints<TPipePath> PathHints;
  THints<TPipePart> PartHints;

  /// Nesting depth of recalculation scopes; the knot index lives while it is above 0.
  int32_t ScopeDepth = 0;
  bool KnotIndexBuilt = false;
  std::unordered_map<const TPipeKnot*, std::vector<TPipePath*>> PathsAt;

  bool InScope() const { return ScopeDepth > 0; }

  /// The segments with Knot as an end, in list order, or nullptr outside a
  /// scope (the caller scans the list then).
  const std::vector<TPipePath*>* PathsAtKnot(const TPipe& Net, const TPipeKnot* Knot)
  {
    if (ScopeDepth <= 0)
      return nullptr;
    if (!KnotIndexBuilt) {
      PathsAt.clear();
      for (const auto& p : Net.Paths) {
        PathsAt[p->Knot1].push_back(p.get());
        if (p->Knot2 != p->Knot1)
          PathsAt[p->Knot2].push_back(p.get());
      }
      KnotIndexBuilt = true;
    }
    static const std::vector<TPipePath*> None;
    const auto it = PathsAt.find(Knot);
    return it == PathsAt.end() ? &None : &it->second;
  }

  void DropKnotIndex()
  {
    KnotIndexBuilt = false;
    PathsAt.clear();
  }

  /// Keeps the knot index for its lifetime (nested scopes share one).
  class TScope {
  public:
    explicit TScope(const TPipe& Net) : fLookups(Net.Lookups()) { ++fLookups.ScopeDepth; }
    ~TScope()
    {
      if (--fLookups.ScopeDepth == 0)
        fLookups.DropKnotIndex();
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TLookups& fLookups;
  };
};
