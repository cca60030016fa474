// Wall joints of the plan: the free walls and the snap points.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cad/foundation/TVRDrawEngine.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"

int32_t TNet::MarkFreeWalls(const std::vector<TNetPath*>& List)
{
  std::vector<TNetPath*> work = List;
  std::unordered_map<const TNetPoint*, int32_t> count;
  for (TNetPath* w : work) {
    w->Free = 0;
    ++count[w->StartNode];
    ++count[w->EndNode];
  }
  bool removed = true;
  while (removed) {
    removed = false;
    for (size_t i = work.size(); i-- > 0;) {
      TNetPath* w = work[i];
      if (count[w->StartNode] >= 2 && count[w->EndNode] >= 2)
        continue;
      w->Free = 1;
      --count[w->StartNode];
      --count[w->EndNode];
      work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return 0;
}

bool TNet::HasSnapPoint(const TDoublePoint& P) const
{
  return std::any_of(SnapPoints.begin(), SnapPoints.end(), [&P](const TDoublePoint& s) { return SamePoint(s, P); });
}

void TNet::AddSnapPoint(const TDoublePoint& P)
{
  if (!std::isfinite(P.X) || !std::isfinite(P.Y) || HasSnapPoint(P))
    return;
  if (WallsRegion && GetEngine()) {
    const TPoint d = GetEngine()->WorldToDevicePoint(P);
    if (WallsRegion->Contains(d.X, d.Y))
      return;
  }
  SnapPoints.push_back(P);
}
