// Face tracing: the closed faces of a set of walls become regions. Rooms and
// units are traced with the smallest turn at every node, the building
// outlines with the largest.
//
// The working list keeps its order rules (a walked wall goes to its end);
// the walls at a place are found through a grid of their end points, and
// the free walls are pruned as walls leave the list, so one trace costs
// about as much per face as the face has walls, plus one pass over the list.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/PointGrid.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"

namespace {
// Full precision: the tracer's turns compare against these.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
/// TraceSeq of a wall that is not in the working list.
constexpr int64_t kOut = -1;

/// The other end of a wall seen from a node: its end node when its start
/// node is that node object, else its start node.
TNetPoint* OtherEnd(const TNetPath* W, const TNetPoint* Node) { return W->StartNode == Node ? W->EndNode : W->StartNode; }

/// The traced walls by the places of their ends.
class TEndGrid {
public:
  explicit TEndGrid(const std::vector<TNetPath*>& Walls)
  {
    fGrid.Reserve(Walls.size() * 2);
    for (TNetPath* w : Walls) {
      fGrid.Add(w->StartPoint(), w);
      fGrid.Add(w->EndPoint(), w);
    }
  }
  /// The working walls with an end at P (SamePoint), in working-list order.
  void WallsAt(const TDoublePoint& P, std::vector<TNetPath*>& Out) const
  {
    Out.clear();
    fGrid.ForNear(P, [&](TNetPath* w) {
      if (w->TraceSeq != kOut && (SamePoint(w->StartPoint(), P) || SamePoint(w->EndPoint(), P)) &&
          std::find(Out.begin(), Out.end(), w) == Out.end())
        Out.push_back(w);
    });
    std::sort(Out.begin(), Out.end(), [](const TNetPath* a, const TNetPath* b) { return a->TraceSeq < b->TraceSeq; });
  }

private:
  TPointGrid<TNetPath*> fGrid;
};

/// The walls of the working list that lie on no closed loop of it (the
/// walls with an end node no other working wall uses, and the chains that
/// lead only to them), kept up as walls leave the list.
class TFreePruner {
public:
  /// Out takes a wall out of the working list.
  TFreePruner(const std::vector<TNetPath*>& Walls, std::function<void(TNetPath*)> Out) : fOut(std::move(Out))
  {
    fDegree.reserve(Walls.size() * 2);
    for (TNetPath* w : Walls) {
      ++fDegree[w->StartNode];
      ++fDegree[w->EndNode];
      fAt[w->StartNode].push_back(w);
      if (w->EndNode != w->StartNode)
        fAt[w->EndNode].push_back(w);
      fCheck.push_back(w->StartNode);
      fCheck.push_back(w->EndNode);
    }
  }
  /// W has left the working list.
  void Leave(const TNetPath* W)
  {
    --fDegree[W->StartNode];
    --fDegree[W->EndNode];
    fCheck.push_back(W->StartNode);
    fCheck.push_back(W->EndNode);
  }
  /// Marks free, and takes out of the working list, every wall with an end
  /// node that fewer than two working walls use.
  void Prune()
  {
    while (!fCheck.empty()) {
      const TNetPoint* n = fCheck.back();
      fCheck.pop_back();
      if (fDegree[n] >= 2)
        continue;
      for (TNetPath* w : fAt[n]) {
        if (w->TraceSeq == kOut)
          continue;
        w->Free = 1;
        fOut(w);
        Leave(w);
      }
    }
  }

private:
  std::function<void(TNetPath*)> fOut;
  std::unordered_map<const TNetPoint*, int32_t> fDegree;
  std::unordered_map<const TNetPoint*, std::vector<TNetPath*>> fAt;
  std::vector<const TNetPoint*> fCheck;
};

/// One wall of the working list with its ends, kept together so that the
/// passes over the list read one array.
struct TWorkEntry {
  int32_t Id;
  TNetPoint* S;
  TNetPoint* E;
  double SX, SY, EX, EY;
};
} // namespace

void TNet::TraceRegions(std::vector<TNetPath*> Work, std::vector<std::unique_ptr<TNetRegion>>& Result,
                        bool ExcludeGarden, bool LargestTurn)
{
  for (size_t i = Work.size(); i-- > 0;) {
    TNetPath* w = Work[i];
    w->Free = 0;
    w->TraceCount = 0;
    if (ExcludeGarden && LargestTurn && w->GardenWall && w->Exterior)
      Work.erase(Work.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // A wall listed twice takes part once. A wall's turn lives on the wall
  // (the grid reads it there) and in seqOf by its place in all.
  int64_t seq = 0;
  for (TNetPath* w : Work)
    w->TraceSeq = kOut;
  Work.erase(std::remove_if(Work.begin(), Work.end(),
                            [&seq](TNetPath* w) {
                              if (w->TraceSeq != kOut)
                                return true;
                              w->TraceSeq = seq++;
                              return false;
                            }),
             Work.end());
  const std::vector<TNetPath*> all = std::move(Work);
  std::vector<int64_t> seqOf(all.size());
  std::unordered_map<const TNetPath*, int32_t> idOf;
  idOf.reserve(all.size());
  std::vector<TWorkEntry> work;
  work.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    TNetPath* w = all[i];
    seqOf[i] = w->TraceSeq;
    idOf.emplace(w, static_cast<int32_t>(i));
    work.push_back({static_cast<int32_t>(i), w->StartNode, w->EndNode, w->StartNode->X, w->StartNode->Y,
                    w->EndNode->X, w->EndNode->Y});
  }
  auto setSeq = [&](TNetPath* W, int64_t S) {
    W->TraceSeq = S;
    seqOf[static_cast<size_t>(idOf.at(W))] = S;
  };
  const TEndGrid grid(all);
  TFreePruner pruner(all, [&setSeq](TNetPath* W) { setSeq(W, kOut); });
  // The walls the last walk sent to the end of the list, with their turn.
  std::vector<std::pair<int32_t, int64_t>> moved;
  int64_t walkBase = seq;
  double minX = 0, minY = 0;
  // Takes the walls that left the working list out of it and puts the
  // walked ones at its end, each in the place of its last turn; notes the
  // lower left corner of the box of their nodes.
  auto compact = [&] {
    minX = std::numeric_limits<double>::max();
    minY = minX;
    size_t kept = 0;
    const size_t n = work.size();
    for (size_t i = 0; i < n; ++i) {
      const TWorkEntry& e = work[i];
      const int64_t s = seqOf[static_cast<size_t>(e.Id)];
      if (s == kOut || s >= walkBase)
        continue;
      minX = std::min({minX, e.SX, e.EX});
      minY = std::min({minY, e.SY, e.EY});
      work[kept++] = e;
    }
    work.resize(kept);
    for (const auto& [id, s] : moved)
      if (seqOf[static_cast<size_t>(id)] == s) {
        const TNetPath* w = all[static_cast<size_t>(id)];
        work.push_back({id, w->StartNode, w->EndNode, w->StartNode->X, w->StartNode->Y, w->EndNode->X,
                        w->EndNode->Y});
        minX = std::min({minX, w->StartNode->X, w->EndNode->X});
        minY = std::min({minY, w->StartNode->Y, w->EndNode->Y});
      }
    moved.clear();
    walkBase = seq;
  };
  auto leave = [&](TNetPath* W) {
    if (W->TraceSeq == kOut)
      return;
    setSeq(W, kOut);
    pruner.Leave(W);
  };

  std::vector<TNetPath*> candidates;
  std::vector<TNetPath*> at;
  std::vector<std::pair<TNetPoint*, double>> nearNodes;
  for (;;) {
    pruner.Prune();
    compact();
    if (work.empty())
      break;

    // Start node: the node nearest to the corner, the first of equals in
    // list order. The squared plan distance picks the few nodes that can be
    // nearest; the plan distance itself decides among them.
    const TDoublePoint corner = DoublePoint(minX, minY);
    nearNodes.clear();
    double nearest = std::numeric_limits<double>::infinity();
    auto note = [&](TNetPoint* N, double X, double Y) {
      const double dx = X - minX, dy = Y - minY;
      const double q = dx * dx + dy * dy;
      if (q < nearest)
        nearest = q;
      if (q <= nearest * (1 + 1e-9) + 1e-300 || q < 0.0008)
        nearNodes.emplace_back(N, q);
    };
    for (const TWorkEntry& e : work) {
      note(e.S, e.SX, e.SY);
      note(e.E, e.EX, e.EY);
    }
    const double limit = nearest * (1 + 1e-9) + 1e-300;
    TNetPoint* start = nullptr;
    double best = 0;
    auto consider = [&](TNetPoint* n) {
      const double d = PointDistance(n->Point(), corner, true);
      if (!start || d < best) {
        start = n;
        best = d;
      }
    };
    for (const auto& [n, q] : nearNodes)
      if (q <= limit || SamePoint(n->Point(), corner))
        consider(n);
    if (!start)
      for (const TWorkEntry& e : work) {
        consider(e.S);
        consider(e.E);
      }

    // First wall: the smallest key of the angle turned by half a turn.
    grid.WallsAt(start->Point(), candidates);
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
      break;

    auto region = std::make_unique<TNetRegion>(this);
    first->TraceCount = 1;
    region->AddPath(first);
    const int32_t firstIndex = first->Index;
    TNetPath* current = first;
    TNetPoint* node = OtherEnd(first, start);
    bool closed = false;
    bool dropped = false;
    TNetPath* last = nullptr;
    for (;;) {
      // The current wall is out while the next is chosen, then goes to the
      // end of the working list.
      setSeq(current, kOut);
      grid.WallsAt(node->Point(), candidates);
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
      setSeq(current, seq++);
      moved.emplace_back(idOf.at(current), current->TraceSeq);
      last = next;
      if (!next || ++next->TraceCount >= 3) {
        // An open walk, or one going round a wall a third time: the first
        // wall leaves the working list so that tracing moves on.
        leave(first);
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
    for (TNetPath* w : region->Paths)
      w->TraceCount = 0;
    if (last)
      last->TraceCount = 0;
    if (dropped || !closed)
      continue;

    if (LargestTurn) {
      TNetRegion* r = region.get();
      compact();
      // A fresh outline has no holes: without arcs its point test is the
      // face outline's, built once here for all the walls.
      const bool arcs = r->HasArcPath();
      if (!arcs)
        r->BuildFaceOutline();
      auto inside = [&](const TNetPoint* N) {
        if (arcs)
          return r->ContainsPoint(N->X, N->Y);
        return std::isfinite(N->X) && std::isfinite(N->Y) && PointInPolygon(r->OutlinePoints, N->Point());
      };
      for (const TWorkEntry& e : work) {
        TNetPath* w = all[static_cast<size_t>(e.Id)];
        if (w->TraceSeq != kOut && (r->IndexOfPath(w) >= 0 || inside(w->StartNode) || inside(w->EndNode)))
          leave(w);
      }
    } else {
      ReleaseRoomWalls(*region, [&grid, &at](const TNetPoint* N) -> const std::vector<TNetPath*>& {
        grid.WallsAt(N->Point(), at);
        return at;
      }, start);
      for (TNetPath* w : region->Paths)
        if (w->Done)
          leave(w);
    }
    if (region->Paths.size() >= 3)
      Result.push_back(std::move(region));
  }
  for (TNetPath* w : all) {
    w->TraceSeq = kOut;
    w->TraceCount = 0;
  }
}

void TNet::ReleaseRoomWalls(TNetRegion& Region, const std::function<const std::vector<TNetPath*>&(const TNetPoint*)>& WallsAt,
                            TNetPoint* Start)
{
  std::vector<TNetPath*>& walls = Region.Paths;
  for (TNetPath* w : walls)
    w->Done = 0;
  if (walls.empty())
    return;
  walls[0]->Done = 1;
  // Every working wall at the node belongs to the region.
  auto onlyRegion = [&](const TNetPoint* N) {
    const std::vector<TNetPath*>& at = WallsAt(N);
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
}
