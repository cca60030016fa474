// Face tracing: the closed faces of a set of walls become regions. Rooms and
// units are traced with the smallest turn at every node, the building
// outlines with the largest.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"

namespace {
// Full precision: the tracer's turns compare against these.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

/// The other end of a wall seen from a node: its end node when its start
/// node is that node object, else its start node.
TNetPoint* OtherEnd(const TNetPath* W, const TNetPoint* Node) { return W->StartNode == Node ? W->EndNode : W->StartNode; }

void RemoveWall(std::vector<TNetPath*>& Work, const TNetPath* W)
{
  const auto it = std::find(Work.begin(), Work.end(), W);
  if (it != Work.end())
    Work.erase(it);
}

/// The working list's walls with an end at P.
void WallsAt(const std::vector<TNetPath*>& Work, const TDoublePoint& P, std::vector<TNetPath*>& Out)
{
  Out.clear();
  for (TNetPath* w : Work)
    if (SamePoint(w->StartPoint(), P) || SamePoint(w->EndPoint(), P))
      Out.push_back(w);
}
} // namespace

void TNet::TraceRegions(std::vector<TNetPath*> Work, std::vector<std::unique_ptr<TNetRegion>>& Result,
                        bool ExcludeGarden, bool LargestTurn)
{
  for (size_t i = Work.size(); i-- > 0;) {
    TNetPath* w = Work[i];
    w->Free = 0;
    if (ExcludeGarden && LargestTurn && w->GardenWall && w->Exterior)
      Work.erase(Work.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::vector<TNetPath*> candidates;
  for (;;) {
    MarkFreeWalls(Work);
    Work.erase(std::remove_if(Work.begin(), Work.end(), [](const TNetPath* w) { return w->Free != 0; }), Work.end());
    if (Work.empty())
      return;
    for (TNetPath* w : Work)
      w->TraceCount = 0;

    // Start node: the node nearest to the lower left corner of their box.
    std::vector<TNetPoint*> nodes;
    std::unordered_set<const TNetPoint*> seen;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    for (TNetPath* w : Work)
      for (TNetPoint* n : {w->StartNode, w->EndNode}) {
        if (!seen.insert(n).second)
          continue;
        nodes.push_back(n);
        minX = std::min(minX, n->X);
        minY = std::min(minY, n->Y);
      }
    const TDoublePoint corner = DoublePoint(minX, minY);
    TNetPoint* start = nullptr;
    double best = 0;
    for (TNetPoint* n : nodes) {
      const double d = PointDistance(n->Point(), corner, true);
      if (!start || d < best) {
        start = n;
        best = d;
      }
    }

    // First wall: the smallest key of the angle turned by half a turn.
    WallsAt(Work, start->Point(), candidates);
    TNetPath* first = nullptr;
    double firstKey = 0;
    for (TNetPath* w : candidates) {
      double a = DirectionAngle(start->Point(), OtherEnd(w, start)->Point());
      if (a == 0)
        a = kTwoPi;
      const double key = a < kPi ? a + kPi : a - kPi;
      if (!first || key < firstKey) {
        first = w;
        firstKey = key;
      }
    }
    if (!first)
      return;

    auto region = std::make_unique<TNetRegion>(this);
    first->TraceCount = 1;
    region->AddPath(first);
    const int32_t firstIndex = first->Index;
    TNetPath* current = first;
    TNetPoint* node = OtherEnd(first, start);
    bool closed = false;
    bool dropped = false;
    for (;;) {
      RemoveWall(Work, current);
      WallsAt(Work, node->Point(), candidates);
      const double back = DirectionAngle(node->Point(), OtherEnd(current, node)->Point());
      TNetPath* next = nullptr;
      double nextTurn = 0;
      for (TNetPath* c : candidates) {
        double turn = back - DirectionAngle(node->Point(), OtherEnd(c, node)->Point());
        if (turn < 0)
          turn += kTwoPi;
        if (!next || (LargestTurn ? turn > nextTurn : turn < nextTurn)) {
          next = c;
          nextTurn = turn;
        }
      }
      Work.push_back(current);
      if (!next || ++next->TraceCount >= 3) {
        // An open walk, or one going round a wall a third time: the first
        // wall leaves the working list so that tracing moves on.
        RemoveWall(Work, first);
        dropped = true;
        break;
      }
      if (next->Index == firstIndex) {
        closed = true;
        break;
      }
      region->AddPath(next);
      node = OtherEnd(next, node);
      current = next;
    }
    if (dropped || !closed)
      continue;

    if (LargestTurn) {
      TNetRegion* r = region.get();
      Work.erase(std::remove_if(Work.begin(), Work.end(),
                                [r](TNetPath* w) {
                                  return r->IndexOfPath(w) >= 0 || r->ContainsPoint(w->StartNode->X, w->StartNode->Y) ||
                                         r->ContainsPoint(w->EndNode->X, w->EndNode->Y);
                                }),
                 Work.end());
    } else {
      ReleaseRoomWalls(*region, Work, start);
    }
    if (region->Paths.size() >= 3)
      Result.push_back(std::move(region));
  }
}

void TNet::ReleaseRoomWalls(TNetRegion& Region, std::vector<TNetPath*>& Work, TNetPoint* Start)
{
  std::vector<TNetPath*>& walls = Region.Paths;
  for (TNetPath* w : walls)
    w->Done = 0;
  if (walls.empty())
    return;
  walls[0]->Done = 1;
  std::vector<TNetPath*> at;
  // Every working wall at the node belongs to the region.
  auto onlyRegion = [&](const TNetPoint* N) {
    WallsAt(Work, N->Point(), at);
    return std::all_of(at.begin(), at.end(), [&](const TNetPath* w) { return Region.IndexOfPath(w) >= 0; });
  };
  // Forwards from the start node.
  TNetPoint* node = OtherEnd(walls[0], Start);
  size_t i = 1;
  for (; i < walls.size(); ++i) {
    if (walls[i]->GetNodeEnd(node) == 0 || !onlyRegion(node))
      break;
    walls[i]->Done = 1;
    node = OtherEnd(walls[i], node);
  }
  // Backwards from the last wall, which ends at the start node.
  node = Start;
  for (size_t j = walls.size() - 1; j >= 1; --j) {
    if (walls[j]->GetNodeEnd(node) == 0 || !onlyRegion(node))
      break;
    walls[j]->Done = 1;
    node = OtherEnd(walls[j], node);
  }
  for (TNetPath* w : walls)
    if (w->Exterior)
      w->Done = 1;
  Work.erase(std::remove_if(Work.begin(), Work.end(),
                            [&](const TNetPath* w) { return w->Done && Region.IndexOfPath(w) >= 0; }),
             Work.end());
}
