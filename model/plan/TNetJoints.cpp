// Wall joints of the plan: free walls, automatic offsets, face mitres and
// step points, outer-line joints and the snap points.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"

// Works out which plan walls dangle, how far each is shifted off its axis, and how wall faces and
// outer lines meet at every node. UpdateJoints drives the joint work: it clears flags and snap
// points, files wall ends in a temporary grid, then visits the nodes, joining faces first and
// outer lines or columns after. CollectWallsAt gathers the walls at a node and writes JointEnd and
// JointAngle on them, which the joining code then reads. Offsets must be settled before joining,
// because AutoOffset helps decide which walls pair up.
int32_t TNet::MarkFreeWalls(const std::vector<TNetPath*>& List)
{
  // Pruning works on a copy, so the caller's list keeps all its walls.
  std::vector<TNetPath*> work = List;
  std::unordered_map<const TNetPoint*, int32_t> count;
  for (TNetPath* w : work) {
    w->Free = 0;
    ++count[w->StartNode];
    ++count[w->EndNode];
  }
  bool removed = true;
  // Walls with an end that no other wall uses are peeled off until none is left. With a square and
  // a tail of two walls, the outer tail wall goes first, its inner node drops to a count of 1, and
  // the next pass or step takes the second. The square's corners keep at least 2, so its walls
  // stay at Free 0, as does a wall linking two loops.
  while (removed) {
    removed = false;
    // Running backwards keeps the indices still to be visited valid after an erase.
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
  // The list is public: a list changed behind the grid's back is filed again.
  if (fSnapGrid.Added() != SnapPoints.size()) {
    fSnapGrid.Clear();
    for (size_t i = 0; i < SnapPoints.size(); ++i)
      fSnapGrid.Add(SnapPoints[i], static_cast<int32_t>(i));
  }
  bool found = false;
  // The grid only narrows the candidates; SamePoint decides. The index check guards against
  // entries beyond the list.
  fSnapGrid.ForNear(P, [&](int32_t i) {
    if (!found && static_cast<size_t>(i) < SnapPoints.size() && SamePoint(SnapPoints[static_cast<size_t>(i)], P))
      found = true;
  });
  return found;
}

// Adds a point unless it is non-finite, already listed, or inside WallsRegion.
void TNet::AddSnapPoint(const TDoublePoint& P)
{
  if (!std::isfinite(P.X) || !std::isfinite(P.Y) || HasSnapPoint(P))
    return;
  if (WallsRegion && GetEngine()) {
    // WallsRegion is tested in device coordinates, so the world point is converted first. Without
    // a region or an engine this filter is skipped.
    const TPoint d = GetEngine()->WorldToDevicePoint(P);
    if (WallsRegion->Contains(d.X, d.Y))
      return;
  }
  SnapPoints.push_back(P);
  // The grid is extended only when it was level with the list before the push; otherwise the next
  // HasSnapPoint call files everything again.
  if (fSnapGrid.Added() + 1 == SnapPoints.size())
    fSnapGrid.Add(P, static_cast<int32_t>(SnapPoints.size() - 1));
}

// ---------------------------------------------------------------------------
// Automatic offsets
// ---------------------------------------------------------------------------

void TNet::UpdateWallOffsets()
{
  for (const auto& wp : Paths) {
    TNetPath* w = wp.get();
    w->AddAutoOffset(0);
    const double t = w->GetThickness();
    if (t == InteriorThickness)
      continue;
    // Two owning units are enough to decide, so the search stops there. A wall owned by none gets
    // no room-side offset.
    TNetRegion* units[2] = {nullptr, nullptr};
    int found = 0;
    for (const auto& u : Units) {
      if (found == 2)
        break;
      if (u->OwnsPath(w))
        units[found++] = u.get();
    }
    TNetRegion* reference = nullptr;
    if (found == 1) {
      reference = units[0];
    } else if (found == 2) {
      // Between two units, a flat wins over an undefined or common one. Two flats, or a flat
      // beside a unit of another kind, give no reference, and the wall is not shifted to either
      // side.
      auto openKind = [](const TNetRegion* u) { return u->UnitKind == ukUndefined || u->UnitKind == ukCommon; };
      if (units[1]->UnitKind == ukFlat && openKind(units[0]))
        reference = units[1];
      else if (units[0]->UnitKind == ukFlat && openKind(units[1]))
        reference = units[0];
    }
    if (!reference || w->GetOrientation() == 2)
      continue;
    w->AddAutoOffset(RoomSideOffset(*w, *reference));
  }
}

// Returns half the thickness beyond InteriorThickness, signed by which side of the wall the room
// lies on. For example, a 300 wall with an InteriorThickness of 100 gives -100 when the room is on
// the positive side and 100 otherwise.
double TNet::RoomSideOffset(const TNetPath& Wall, TNetRegion& Room) const
{
  const double t = Wall.GetThickness();
  // The probe sits one full thickness from the middle of the axis, which puts it beyond the wall's
  // own body: along Y for orientation 1, along X otherwise.
  TDoublePoint test = MidPoint(Wall.StartPoint(), Wall.EndPoint());
  if (Wall.GetOrientation() == 1)
    test.Y += t;
  else
    test.X += t;
  const double e = (t - InteriorThickness) / 2;
  return Room.ContainsPoint(test.X, test.Y) ? -e : e;
}

// ---------------------------------------------------------------------------
// Joints
// ---------------------------------------------------------------------------

namespace {

/// The node-side point of a face (start side when the wall starts at the node).
TDoublePoint& NodeSide(TDoublePoint& Start, TDoublePoint& End, int32_t JointEnd)
{
  return JointEnd == 1 ? Start : End;
}

/// One face of a wall as references into its joined points.
struct FaceRef {
  TDoublePoint* Start;
  TDoublePoint* End;
  /// Index of the node-side step point (0 A start, 1 A end, 2 B start, 3 B end).
  int32_t Step;
  /// Index of the face in the arc joint quadrilateral (0 face A, 1 face B).
  int32_t Face;
};

// JointEnd must already be set for the current node, since it selects the step index. The result
// points into the wall, so writing through it changes the wall itself.
FaceRef JoinedFace(TNetPath* W, bool FaceB)
{
  if (FaceB)
    return {&W->JoinedBStart, &W->JoinedBEnd, W->JointEnd == 1 ? 2 : 3, 1};
  return {&W->JoinedAStart, &W->JoinedAEnd, W->JointEnd == 1 ? 0 : 1, 0};
}

TDoublePoint& NodePoint(const FaceRef& F, const TNetPath* W) { return W->JointEnd == 1 ? *F.Start : *F.End; }

/// The arc joint pair of a face at the wall's node-side end: points 0 and 1
/// of the quadrilateral for face A, 3 and 2 for face B.
void SetArcJoints(TNetPath* W, const FaceRef& F, const TDoublePoint& First, const TDoublePoint& Second)
{
  // Element 0 holds the quadrilateral at the wall's start, element 1 the one at its end.
  auto& q = W->ArcJoints[W->JointEnd == 1 ? 0 : 1];
  if (F.Face == 0) {
    q[0] = First;
    q[1] = Second;
  } else {
    q[3] = First;
    q[2] = Second;
  }
}

/// The nearer of two crossings to R (the first when there is one).
bool PickCrossing(bool Ok, int32_t Count, const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& R,
                  TDoublePoint& Out)
{
  if (!Ok || Count <= 0)
    return false;
  Out = Count >= 2 ? NearerPoint(R, P1, P2) : P1;
  // Out may already be overwritten when this returns false, so callers use it only on success.
  return std::isfinite(Out.X) && std::isfinite(Out.Y);
}

} // namespace

// Returns the walls with an end at P and sets their JointEnd (1 start, 2 end) and JointAngle, the
// direction leading away from P. Both values describe one node only and are overwritten when the
// wall is collected at its other end.
std::vector<TNetPath*> TNet::CollectWallsAt(const TDoublePoint& P)
{
  std::vector<TNetPath*> near;
  if (fJointGrid) {
    // The walls near the place, in their order in Paths.
    std::vector<std::pair<int32_t, TNetPath*>> found;
    fJointGrid->ForNear(P, [&found](const std::pair<int32_t, TNetPath*>& e) { found.push_back(e); });
    // Sorting by index restores the order of Paths, and unique drops a wall found through both of
    // its ends.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    near.reserve(found.size());
    for (const auto& e : found)
      near.push_back(e.second);
  } else {
    near.reserve(Paths.size());
    for (const auto& wp : Paths)
      near.push_back(wp.get());
  }
  std::vector<TNetPath*> list;
  bool normal = false, thin = false;
  for (TNetPath* w : near) {
    // A wall of no length has no direction, so it cannot take part in a joint.
    if (SamePoint(w->StartPoint(), w->EndPoint()))
      continue;
    int32_t end = 0;
    if (SamePoint(w->StartPoint(), P))
      end = 1;
    else if (SamePoint(w->EndPoint(), P))
      end = 2;
    if (!end)
      continue;
    w->JointEnd = end;
    w->JointAngle = DirectionAngle(P, end == 1 ? w->EndPoint() : w->StartPoint());
    list.push_back(w);
    if (w->WallType == wtGlass || w->WallType == wtBalcony)
      thin = true;
    else
      normal = true;
  }
  // Glass partitions and balcony walls are joined only among themselves.
  if (normal && thin)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const TNetPath* w) { return w->WallType == wtGlass || w->WallType == wtBalcony; }),
               list.end());
  return list;
}

// Joins the wall faces at a node. Returns false when fewer than two walls meet there, which makes
// UpdateJoints skip the outer lines and columns for that node.
bool TNet::JoinPathsAtPoint(int32_t NodeIndex)
{
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return false;
  TNetPoint* node = Nodes[NodeIndex].get();
  std::vector<TNetPath*> walls = CollectWallsAt(node->Point());
  if (walls.empty())
    return false;
  if (walls.size() == 1) {
    TNetPath* w = walls[0];
    (w->JointEnd == 1 ? w->StartFree : w->EndFree) = 1;
    if (!w->IsArc) {
      // The free end passes the node by half the thickness.
      const double h = w->GetThickness() / 2;
      for (auto [s, e, js, je] : {std::tuple{&w->FaceAStart, &w->FaceAEnd, &w->JoinedAStart, &w->JoinedAEnd},
                                  std::tuple{&w->FaceBStart, &w->FaceBEnd, &w->JoinedBStart, &w->JoinedBEnd}}) {
        TDoublePoint& near = w->JointEnd == 1 ? *s : *e;
        const TDoublePoint& far = w->JointEnd == 1 ? *e : *s;
        // A negative distance moves the point away from the far end, so the wall grows. The face
        // and its joined copy both receive the result.
        near = MoveTowards(near, far, -h);
        (w->JointEnd == 1 ? *js : *je) = near;
      }
    }
    return false;
  }
  // Sorted by direction, neighbours in the list bound the same wedge around the node. The pairing
  // below depends on this order.
  SortListByKey(walls, [](const TNetPath* w, int32_t) { return w->JointAngle; });
  const size_t n = walls.size();
  for (size_t i = 0; i < n; ++i) {
    TNetPath* W = walls[i];
    TNetPath* P = nullptr;
    bool step = false;
    // Looks round the node for a partner, starting with the next wall by angle. Equal thickness
    // and offset is tested first, so such a pair never becomes a forced step. Otherwise the first
    // wall sharing a node object is taken, and walls meeting neither test are passed over.
    for (size_t k = 1; k < n; ++k) {
      TNetPath* c = walls[(i + k) % n];
      if (c->GetThickness() == W->GetThickness() && c->AutoOffset == W->AutoOffset) {
        P = c;
        break;
      }
      if (c->SharesNode(W)) {
        P = c;
        const TDoublePoint wFar = W->JointEnd == 1 ? W->EndPoint() : W->StartPoint();
        const TDoublePoint cFar = c->JointEnd == 1 ? c->EndPoint() : c->StartPoint();
        // Walls running straight on with a different thickness or offset have faces side by side,
        // so a step replaces the mitre.
        step = PointsCollinear(wFar, node->Point(), cFar, 5.0);
        break;
      }
    }
    if (!P)
      continue;
    // These are the two faces looking at each other across the wedge. A wall leaving the node
    // offers face B as W and face A as P; one arriving at it offers the opposite faces, because
    // its direction is reversed.
    const FaceRef wf = JoinedFace(W, W->JointEnd == 1);
    const FaceRef pf = JoinedFace(P, P->JointEnd == 2);
    TDoublePoint& wNode = NodePoint(wf, W);
    TDoublePoint& pNode = NodePoint(pf, P);
    TDoublePoint ip{};
    if (!W->IsArc && !P->IsArc) {
      if (!step && SegmentIntersection(*wf.Start, *wf.End, *pf.Start, *pf.End, ip, true, false) &&
          std::isfinite(ip.X) && std::isfinite(ip.Y)) {
        wNode = ip;
        pNode = ip;
      } else {
        // Each wall records the nearest end of the other's face, and the joined points stay put.
        // For centred walls of 300 and 100 in line, the faces lie 150 and 50 from the axis, so the
        // step spans 100.
        W->StepPoints[wf.Step] = NearerPoint(wNode, *pf.Start, *pf.End);
        W->StepPresent[wf.Step] = 1;
        P->StepPoints[pf.Step] = NearerPoint(pNode, *wf.Start, *wf.End);
        P->StepPresent[pf.Step] = 1;
      }
    } else if (!W->IsArc) {
      TDoublePoint c1, c2;
      int32_t count = 0;
      // The radius is measured from the arc's centre to its own face point, so the circle follows
      // that face and not the axis.
      const bool ok = LineCircleIntersections(*wf.Start, *wf.End, P->ArcCentre,
                                              PointDistance(P->ArcCentre, pNode, true), c1, c2, count, true);
      if (PickCrossing(ok, count, c1, c2, wNode, ip)) {
        wNode = ip;
        pNode = ip;
        SetArcJoints(P, pf, ip, ip);
      } else {
        // Without a crossing the faces keep their ends, and the arc's quadrilateral bridges from
        // W's point to P's.
        SetArcJoints(P, pf, wNode, pNode);
      }
    } else if (!P->IsArc) {
      TDoublePoint c1, c2;
      int32_t count = 0;
      const bool ok = LineCircleIntersections(*pf.Start, *pf.End, W->ArcCentre,
                                              PointDistance(W->ArcCentre, wNode, true), c1, c2, count, true);
      if (PickCrossing(ok, count, c1, c2, pNode, ip)) {
        wNode = ip;
        pNode = ip;
        SetArcJoints(W, wf, ip, ip);
      } else {
        SetArcJoints(W, wf, wNode, pNode);
      }
    } else {
      TDoublePoint c1, c2;
      int32_t count = 0;
      // The first crossing is passed between the centres and the radii, the second after them;
      // keep this order when editing the call.
      const bool ok = CircleCircleIntersections(W->ArcCentre, P->ArcCentre, c1,
                                                PointDistance(W->ArcCentre, wNode, true),
                                                PointDistance(P->ArcCentre, pNode, true), c2, count);
      if (PickCrossing(ok, count, c1, c2, wNode, ip)) {
        wNode = ip;
        pNode = ip;
        SetArcJoints(W, wf, ip, ip);
        SetArcJoints(P, pf, ip, ip);
      } else {
        const TDoublePoint a = wNode, b = pNode;
        SetArcJoints(W, wf, a, b);
        SetArcJoints(P, pf, a, b);
      }
    }
  }
  return true;
}

// Joins the outer lines at a node. Unlike the faces, each wall is paired with its direct neighbour
// by angle, whatever its thickness, and crossings become snap points.
void TNet::JoinOutlinesAtPoint(int32_t NodeIndex)
{
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return;
  std::vector<TNetPath*> walls = CollectWallsAt(Nodes[NodeIndex]->Point());
  if (walls.size() < 2)
    return;
  SortListByKey(walls, [](const TNetPath* w, int32_t) { return w->JointAngle; });
  const size_t n = walls.size();
  for (size_t i = 0; i < n; ++i) {
    TNetPath* W = walls[i];
    TNetPath* P = walls[(i + 1) % n];
    // Same wedge rule as for the faces: W gives line B when it starts at the node, P gives line A.
    TDoublePoint& wS = W->JointEnd == 1 ? W->OuterBStart : W->OuterAStart;
    TDoublePoint& wE = W->JointEnd == 1 ? W->OuterBEnd : W->OuterAEnd;
    TDoublePoint& pS = P->JointEnd == 1 ? P->OuterAStart : P->OuterBStart;
    TDoublePoint& pE = P->JointEnd == 1 ? P->OuterAEnd : P->OuterBEnd;
    TDoublePoint& wNode = NodeSide(wS, wE, W->JointEnd);
    TDoublePoint& pNode = NodeSide(pS, pE, P->JointEnd);
    const TDoublePoint wFar = W->JointEnd == 1 ? wE : wS;
    const TDoublePoint pFar = P->JointEnd == 1 ? pE : pS;
    const double tw = W->GetThickness();
    const double tp = P->GetThickness();
    TDoublePoint ip{};
    if (!W->IsArc && !P->IsArc) {
      if (SegmentIntersection(wS, wE, pS, pE, ip, true, false) && std::isfinite(ip.X) && std::isfinite(ip.Y)) {
        if (SamePoint(ip, wS) || SamePoint(ip, wE)) {
          // A crossing on an end of W's line leaves no usable corner, so both lines are pulled
          // back by half their own thickness plus 1, and no snap point is added.
          wNode = MoveTowards(wNode, wFar, tw / 2 + 1.0);
          pNode = MoveTowards(pNode, pFar, tp / 2 + 1.0);
        } else {
          wNode = ip;
          pNode = ip;
          AddSnapPoint(ip);
        }
      } else {
        // Must be evaluated before the moves below, since wNode and pNode refer to the same points
        // as the line ends tested here.
        const bool collinear = PointsCollinear(wS, wE, pS, 1.0);
        // The thicker wall's line runs 1 past its end and the thinner one's stops 1 short. With tw
        // 300 and tp 100, W moves by -1 and P by 1; with equal thickness both stop short.
        wNode = MoveTowards(wNode, wFar, tp >= tw ? 1.0 : -1.0);
        pNode = MoveTowards(pNode, pFar, tw >= tp ? 1.0 : -1.0);
        if (!collinear) {
          AddSnapPoint(wNode);
          AddSnapPoint(pNode);
        }
      }
      continue;
    }
    TDoublePoint c1, c2;
    int32_t count = 0;
    bool ok = false;
    // The crossing is chosen nearest to the straight wall's end, or to W's when both are arcs.
    // When none is found, the outer lines stay as they were.
    TDoublePoint ref = wNode;
    if (!W->IsArc) {
      ok = LineCircleIntersections(wS, wE, P->ArcCentre, PointDistance(P->ArcCentre, pNode, true), c1, c2, count, true);
    } else if (!P->IsArc) {
      ok = LineCircleIntersections(pS, pE, W->ArcCentre, PointDistance(W->ArcCentre, wNode, true), c1, c2, count, true);
      ref = pNode;
    } else {
      ok = CircleCircleIntersections(W->ArcCentre, P->ArcCentre, c1, PointDistance(W->ArcCentre, wNode, true),
                                     PointDistance(P->ArcCentre, pNode, true), c2, count);
    }
    if (PickCrossing(ok, count, c1, c2, ref, ip)) {
      wNode = ip;
      pNode = ip;
      AddSnapPoint(ip);
    }
  }
}

bool TNet::NodeHasStruct(int32_t NodeIndex) const
{
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return false;
  const TNetPoint* node = Nodes[NodeIndex].get();
  // Nodes are matched by identity, so a structure on another node at the same place does not
  // count.
  return std::any_of(Structs.begin(), Structs.end(), [node](const auto& s) {
    return std::find(s->Nodes.begin(), s->Nodes.end(), node) != s->Nodes.end();
  });
}

// Rebuilds all joints and snap points. Only flags are reset on the walls here; the joining code
// starts from the face, joined and outer points they already carry.
void TNet::UpdateJoints(bool WithColumns)
{
  for (const auto& w : Paths) {
    w->StartFree = 0;
    w->EndFree = 0;
    // Clearing the flags is enough, as a step point is meaningful only while its flag is set.
    w->StepPresent = {};
  }
  SnapPoints.clear();
  fSnapGrid.Clear();
  TPointGrid<std::pair<int32_t, TNetPath*>> walls;
  walls.Reserve(Paths.size() * 2);
  for (size_t i = 0; i < Paths.size(); ++i) {
    walls.Add(Paths[i]->StartPoint(), {static_cast<int32_t>(i), Paths[i].get()});
    walls.Add(Paths[i]->EndPoint(), {static_cast<int32_t>(i), Paths[i].get()});
  }
  fJointGrid = &walls;
  // The grid is a local, so the member pointer must not outlive it. This guard is declared after
  // the grid and therefore runs before it is destroyed, on exceptions too.
  struct TReset {
    const TPointGrid<std::pair<int32_t, TNetPath*>>*& Grid;
    ~TReset() { Grid = nullptr; }
  } reset{fJointGrid};
  for (const auto& s : Structs) {
    TStructCorners c;
    if (auto* row = dynamic_cast<TNetRow*>(s.get())) {
      // The outline is refreshed even for a row lacking a node, but such a row gives no snap
      // points.
      row->UpdateOutline();
      if (!row->StartNode || !row->EndNode)
        continue;
      c = row->Outline;
    } else if (auto* col = dynamic_cast<TNetCol*>(s.get())) {
      if (!col->GetCorners(c))
        continue;
    } else {
      continue;
    }
    for (const TDoublePoint& p : c)
      AddSnapPoint(p);
  }
  // Structure corners are already listed by now, so a wall crossing that falls on one adds no
  // second snap point.
  for (int32_t i = 0; i < static_cast<int32_t>(Nodes.size()); ++i) {
    if (!JoinPathsAtPoint(i))
      continue;
    // A node with a structure is fitted to it instead of having its outer lines joined, but only
    // when columns are asked for.
    if (WithColumns && NodeHasStruct(i)) {
      FitWallsToColumn(i);
      FitOutlinesToColumnAndBeams(i);
    } else {
      JoinOutlinesAtPoint(i);
    }
  }
  // Runs after the last node, because a wall's outline depends on the joints at both of its ends.
  for (const auto& w : Paths)
    w->AddOutlineCornerPoints();
}
