#pragma once
// dynamic_cast of figures answered once per dynamic type: the scans for the
// selection's common values run at every selection change over every
// selected figure, and a cast that fails walks the whole class tree of the
// figure each time. Whether a figure is a T depends only on its dynamic
// type, so a short list of the types seen answers the rest.

#include <typeinfo>
#include <utility>
#include <vector>

#include "cad/figures/TFigure.h"

template <class T>
class TFigureCast {
public:
  T* operator()(TFigure* Figure)
  {
    if (!Figure)
      return nullptr;
    const std::type_info* type = &typeid(*Figure);
    for (const auto& [seen, is] : fSeen)
      if (seen == type)
        return is ? static_cast<T*>(Figure) : nullptr;
    T* cast = dynamic_cast<T*>(Figure);
    if (fSeen.size() < kMaxTypes)
      fSeen.emplace_back(type, cast != nullptr);
    return cast;
  }

private:
  static constexpr size_t kMaxTypes = 16;
  std::vector<std::pair<const std::type_info*, bool>> fSeen;
};
