// Editing the wall graph: polylines of walls, deletion with the merging of
// straight runs, splitting, the parallel shift and copy, the wall properties
// of the property editor, and the wall's split support and clear length.

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanNetwork.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"

namespace {

const char* const kServiceBoxWall = "Servis Kutusunun bulunduğu duvar silinemez!";

bool OnSegment(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P)
{
  return PointOnSegment(A, B, P, 1, 2.0);
}

/// The wall lies under the segment PQ: both its ends on PQ, or both P and Q
/// on its axis.
bool WallUnder(const TNetPath& W, const TDoublePoint& P, const TDoublePoint& Q)
{
  // A wall inside the segment passes the first test, a wall that spans it passes the second. With
  // P-Q from 0 to 100, a wall from 20 to 80 and one from -50 to 150 both count, but a wall from 50
  // to 150 overlaps only in part and does not.
  const TDoublePoint s = W.StartPoint();
  const TDoublePoint e = W.EndPoint();
  return (OnSegment(P, Q, s) && OnSegment(P, Q, e)) || (OnSegment(s, e, P) && OnSegment(s, e, Q));
}

/// The wall at the point: on its axis or within its half thickness of it.
/// Unlike the wall's own hit test it selects none of its items.
bool WallAtPoint(const TNetPath& W, const TDoublePoint& P)
{
  return W.HitTestAxis(P.X, P.Y) || DistanceToSegment(W.StartPoint(), W.EndPoint(), P) <= W.GetThickness() / 2;
}

/// The end points of Wall moved for a parallel shift or copy by D: down
/// (-D in Y) for a horizontal wall, right (+D in X) otherwise.
void ShiftedEnds(const TNetPath& Wall, double D, TDoublePoint& P1, TDoublePoint& P2)
{
  P1 = Wall.StartPoint();
  P2 = Wall.EndPoint();
  P1.Z = P2.Z = 0;
  // The shift follows an axis, not the wall's normal. A wall running 100 in X and 50 in Y moved by
  // 10 goes down 10 in Y, so the gap across it is only about 8.9. A wall at exactly 45 degrees
  // fails the strict comparison and moves in X.
  if (std::fabs(P2.X - P1.X) > std::fabs(P2.Y - P1.Y)) {
    P1.Y -= D;
    P2.Y -= D;
  } else {
    P1.X += D;
    P2.X += D;
  }
}

/// Snaps P to the nearest end or midpoint of the first wall, in list order,
/// that has one within 3.0.
void SnapToFirstWall(const TNet& Plan, TDoublePoint& P)
{
  for (const auto& w : Plan.Paths) {
    // The wall gets copies to work on, so P changes only when a wall accepts it.
    double x = P.X, y = P.Y;
    if (w->SnapToAxis(x, y, false, 8.0)) {
      P.X = x;
      P.Y = y;
      return;
    }
  }
}

// Position is already measured along To. The vent is copied field by field and removed from From
// last, since every field is still read from there. To's own vent data is overwritten, so a caller
// that could meet two vents must rule that out first, as MergeCollinearAtNode does.
void MoveVent(TNetPath& From, TNetPath& To, double Position)
{
  To.VentPresent = 1;
  To.VentPosition = Position;
  To.VentLowerUpper = From.VentLowerUpper;
  To.VentAdvanced = From.VentAdvanced;
  To.VentAutomatic = From.VentAutomatic;
  To.VentLower = From.VentLower;
  To.VentArea = From.VentArea;
  To.VentNote = From.VentNote;
  To.VentSelected = 0;
  To.VentLabel->OffsetX = From.VentLabel->OffsetX;
  To.VentLabel->OffsetY = From.VentLabel->OffsetY;
  To.VentLabel->IsoOffsetX = From.VentLabel->IsoOffsetX;
  To.VentLabel->IsoOffsetY = From.VentLabel->IsoOffsetY;
  From.RemoveVent();
}

// FlipSide is for a target that runs against From: what lay on one side of the old direction lies
// on the other side of the new one, so side 0 becomes 1 and any other value becomes 0. As with the
// vent, removal comes after the last read.
void MoveDevice(TNetPath& From, TNetPath& To, double Position, bool FlipSide)
{
  To.DevicePresent = 1;
  To.DevicePosition = Position;
  To.DeviceKind = From.DeviceKind;
  To.DeviceSide = FlipSide ? (From.DeviceSide ? 0 : 1) : From.DeviceSide;
  To.DeviceRoom = From.DeviceRoom;
  To.DeviceSolenoid = From.DeviceSolenoid;
  To.DeviceExProof = From.DeviceExProof;
  To.DeviceBrand = From.DeviceBrand;
  To.DeviceNote = From.DeviceNote;
  To.DeviceSelected = 0;
  From.RemoveDevice();
  From.DeviceRoom = nullptr;
}

/// Moves an enabled outlet into a free slot at Position.
void MoveOutlet(TFlueOutlet& From, TFlueOutlet& To, double Position)
{
  To.Enabled = 1;
  To.Selected = 0;
  To.Region.reset();
  To.Position = Position;
  To.Width = From.Width;
  To.Depth = From.Depth;
  To.FlueType = From.FlueType;
  To.FlueHeight = From.FlueHeight;
  To.EarthingDrainage = From.EarthingDrainage;
  // The flue link is handed over and then cleared in From, so just one of the two outlets refers
  // to it. Region is reset on both and not carried across.
  To.ConnectedFlue = From.ConnectedFlue;
  From.Enabled = 0;
  From.Selected = 0;
  From.Region.reset();
  From.ConnectedFlue = nullptr;
}

// Outlet 1 is preferred when both slots are free. The result is null when both are taken, and
// callers then leave the outlet where it is.
TFlueOutlet* FreeOutlet(TNetPath& W)
{
  if (!W.Outlet1.Enabled)
    return &W.Outlet1;
  if (!W.Outlet2.Enabled)
    return &W.Outlet2;
  return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

TNetPoint* TNet::FindNodeAt(const TDoublePoint& P) const
{
  for (const auto& n : Nodes)
    if (SamePoint(n->Point(), P))
      return n.get();
  return nullptr;
}

// The comparison is strict: a point exactly InteriorThickness from a node is refused. With no
// nodes at all the answer is true, which lets the first node of an empty plan be placed.
bool TNet::IsFarFromNodes(const TDoublePoint& P) const
{
  return std::all_of(Nodes.begin(), Nodes.end(),
                     [&](const auto& n) { return PointDistance(P, n->Point(), true) > InteriorThickness; });
}

// Tries an existing node first, then a wall under P, which is split there, and last a
// free-standing node if AllowNew permits one. Null means that P is too close to another node, or
// that nothing was found and no new node is allowed, so callers must check the result.
TNetPoint* TNet::GetOrAddNodeAt(const TDoublePoint& P, bool AllowNew)
{
  if (TNetPoint* n = FindNodeAt(P))
    return n;
  for (const auto& w : Paths) {
    const TDoublePoint s = w->StartPoint();
    const TDoublePoint e = w->EndPoint();
    if (!OnSegment(s, e, P))
      continue;
    double x = P.X, y = P.Y;
    // P may lie slightly beside the axis. Projecting it first keeps both halves in line with the
    // old wall, and the projected point may turn out to be an existing node, hence the second
    // lookup.
    ProjectOntoLine(s, e, x, y);
    const TDoublePoint q = DoublePoint(x, y);
    if (TNetPoint* n = FindNodeAt(q))
      return n;
    // A wall under P settles the matter: when the node would be too near another one the result is
    // null even with AllowNew set.
    if (!std::isfinite(x) || !std::isfinite(y) || !IsFarFromNodes(q))
      return nullptr;
    TNetPoint* node = AddNode(q);
    // The split appends to Paths, which can invalidate the iterators of this loop, so the method
    // must return right after it and not go on searching.
    SplitWallAt(w.get(), node);
    return node;
  }
  if (AllowNew && IsFarFromNodes(P))
    return AddNode(P);
  return nullptr;
}

// Wall keeps its start and now ends at Node; the new wall runs from Node to the old end and goes
// to the back of Paths. Callers refresh the plan afterwards.
TNetPath* TNet::SplitWallAt(TNetPath* Wall, TNetPoint* Node)
{
  TNetPoint* oldEnd = Wall->EndNode;
  // This has to come before the items are moved, because both move methods take the shortened
  // wall's length as the cut. A wall of 300 cut at 120 then reports 120, and a vent at 200 is
  // recognised as lying beyond it.
  Wall->EndNode = Node;
  Paths.push_back(std::make_unique<TNetPath>(Node, oldEnd, Wall->Exterior, this));
  TNetPath* part = Paths.back().get();
  part->Index = static_cast<int32_t>(Paths.size()) - 1;
  part->Assign(*Wall);
  // The openings beyond the cut come over one by one; the others stay.
  part->ClearOpenings();
  Wall->MoveItemsToSplit(part);
  Wall->MoveOpeningsToSplit(part);
  return part;
}

// ---------------------------------------------------------------------------
// Polylines
// ---------------------------------------------------------------------------

TNetPath* TNet::AddPathPolyline(const TDoublePointArr& Points, bool NoRefresh, bool NoRebuild)
{
  // NaN and infinite coordinates are turned away before anything else, as the distance and angle
  // comparisons further on would give meaningless answers for them.
  for (const TDoublePoint& p : Points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
      return nullptr;
  TDoublePointArr pts = Points;
  if (pts.size() < 2 || HasOverlappingSegments(pts) || !InsertSelfIntersections(pts))
    return nullptr;
  // A shorter wall under the polyline gives way to it: the service box's
  // wall cannot, and then nothing is drawn.
  if (IPlanNetwork* net = PlanPipe())
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const double l = PointDistance(pts[i], pts[i + 1], true);
      for (const auto& w : Paths)
        if (net->HasServiceBoxOn(w.get()) && WallUnder(*w, pts[i], pts[i + 1]) && w->GetLength() < l)
          throw OXException(QString::fromUtf8(kServiceBoxWall));
    }
  // The hook is called only after the checks above, so a polyline refused by them announces no
  // change.
  BeforeChangeHook::Call();
  if (Paths.empty())
    return AddPolylineRun(pts, NoRefresh);

  // Each segment is either dropped because an equal or longer wall covers it, or added to the
  // current run. A covered segment ends the run: of three segments with the middle one covered,
  // the outer two become separate runs. The value returned is the first wall of the last run that
  // produced one, and null when everything was covered.
  TNetPath* result = nullptr;
  TDoublePointArr run;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const TDoublePoint p = pts[i];
    const TDoublePoint q = pts[i + 1];
    const double l = PointDistance(p, q, true);
    bool covered = false;
    for (;;) {
      // Looked at again after every deletion: a deletion merges walls.
      TNetPath* inside = nullptr;
      for (const auto& w : Paths) {
        if (!WallUnder(*w, p, q))
          continue;
        // An equally long wall counts as cover, so drawing the same wall twice adds nothing. Only
        // shorter walls are deleted, and one such deletion may merge its neighbours into a wall
        // that covers the segment.
        if (w->GetLength() >= l) {
          covered = true;
          break;
        }
        if (!inside)
          inside = w.get();
      }
      if (covered || !inside)
        break;
      DeletePath(inside);
    }
    if (!covered) {
      if (run.empty())
        run.push_back(p);
      run.push_back(q);
    } else {
      // Runs are added with NoRefresh set, since one refresh and one rebuild after the loop serve
      // them all.
      if (!run.empty())
        if (TNetPath* first = AddPolylineRun(run, true))
          result = first;
      run.clear();
    }
  }
  if (!run.empty())
    if (TNetPath* first = AddPolylineRun(run, true))
      result = first;
  if (!NoRefresh) {
    Refresh();
    if (!NoRebuild)
      RebuildRegions(GetEngine(), true);
  }
  return result;
}

// Turns one run into walls: PreparePolyline clears and cuts the line, then every piece gets a node
// at both ends and a wall between them. Returns the first wall made, or null when the run was
// refused or all of its pieces were skipped.
TNetPath* TNet::AddPolylineRun(const TDoublePointArr& Points, bool NoRefresh)
{
  TDoublePointArr pts = Points;
  if (pts.size() < 2 || HasOverlappingSegments(pts) || !InsertSelfIntersections(pts))
    return nullptr;
  std::vector<TDoublePointArr> groups;
  if (!PreparePolyline(pts, groups))
    return nullptr;
  TNetPath* first = nullptr;
  for (const TDoublePointArr& g : groups)
    for (size_t i = 0; i + 1 < g.size(); ++i) {
      if (SamePoint(g[i], g[i + 1]))
        continue;
      // Either call may split a wall that lies under the point. A null node means the point is too
      // near an existing node without matching it, and just this piece is left out while the
      // others are still drawn.
      TNetPoint* a = GetOrAddNodeAt(g[i], true);
      TNetPoint* b = GetOrAddNodeAt(g[i + 1], true);
      if (!a || !b)
        continue;
      // Square up: nearly vertical or nearly horizontal walls become exact.
      if (std::fabs(a->X - b->X) < 10)
        a->X = b->X;
      else if (std::fabs(a->Y - b->Y) < 10)
        a->Y = b->Y;
      if (a == b)
        continue;
      TNetPath* w = AddPath(a, b, 0);
      if (!first)
        first = w;
    }
  // A node made for a segment that was then skipped is used by nothing.
  DeleteOrphanNodes();
  if (!NoRefresh) {
    Refresh();
    RebuildRegions(GetEngine(), true);
  }
  return first;
}

// Works in three steps: deletes the walls under the line, moves one end onto a wall it touches,
// and cuts the line where it meets normal walls. Points is changed in place. The result is false
// when a wall under the line is not free, and the service box's wall raises an exception.
bool TNet::PreparePolyline(TDoublePointArr& Points, std::vector<TDoublePointArr>& Groups)
{
  Groups.clear();
  if (Points.size() < 2)
    return false;
  // Walls under the polyline must be free walls; every one is checked
  // before any is deleted, so a refusal changes nothing.
  std::vector<TNetPath*> all;
  all.reserve(Paths.size());
  for (const auto& w : Paths)
    all.push_back(w.get());
  MarkFreeWalls(all);
  // Searches from the start again on each call, because DeletePath can merge walls and shift the
  // list, so no iterator or earlier answer may be kept across a deletion.
  auto firstUnder = [&]() -> TNetPath* {
    for (size_t i = 0; i + 1 < Points.size(); ++i)
      for (auto it = Paths.rbegin(); it != Paths.rend(); ++it)
        if (WallUnder(**it, Points[i], Points[i + 1]))
          return it->get();
    return nullptr;
  };
  IPlanNetwork* net = PlanPipe();
  for (size_t i = 0; i + 1 < Points.size(); ++i)
    for (const auto& w : Paths)
      if (WallUnder(*w, Points[i], Points[i + 1])) {
        if (!w->Free)
          return false;
        if (net && net->HasServiceBoxOn(w.get()))
          throw OXException(QString::fromUtf8(kServiceBoxWall));
      }
  while (TNetPath* w = firstUnder()) {
    if (!w->Free)
      return false;
    DeletePath(w);
  }

  // An end on a wall moves onto the wall's axis.
  const size_t last = Points.size() - 1;
  // At most one end is moved: the last point is looked at only when the first touches no wall. A
  // touched wall that yields no intersection leaves the point as it was.
  TNetPath* hitFirst = nullptr;
  TNetPath* hitLast = nullptr;
  for (const auto& w : Paths)
    if (WallAtPoint(*w, Points[0])) {
      hitFirst = w.get();
      break;
    }
  if (!hitFirst)
    for (const auto& w : Paths)
      if (WallAtPoint(*w, Points[last])) {
        hitLast = w.get();
        break;
      }
  TDoublePoint ip{};
  if (hitFirst && SegmentIntersection(Points[0], Points[1], hitFirst->StartPoint(), hitFirst->EndPoint(), ip, true,
                                      true))
    Points[0] = DoublePoint(ip.X, ip.Y);
  else if (hitLast && SegmentIntersection(Points[last - 1], Points[last], hitLast->StartPoint(),
                                          hitLast->EndPoint(), ip, true, true))
    Points[last] = DoublePoint(ip.X, ip.Y);

  // Cut at the normal walls crossed.
  TDoublePointArr current{Points[0]};
  // Cuts come from two sources, crossings with a wall's axis and nodes lying on the segment, and
  // are sorted by their distance from p. For (0,0), (100,0), (100,50) cut at (40,0) the groups are
  // (0,0)-(40,0) and (40,0)-(100,0)-(100,50): a corner stays inside its group, a cut starts a new
  // one.
  for (size_t i = 0; i < last; ++i) {
    const TDoublePoint p = Points[i];
    const TDoublePoint q = Points[i + 1];
    std::vector<std::pair<double, TDoublePoint>> cuts;
    // Walls that meet share a node, so each node is looked at once per segment.
    std::vector<const TNetPoint*> seen;
    for (const auto& w : Paths) {
      if (w->WallType != wtNormal)
        continue;
      TDoublePoint c{};
      if (SegmentIntersection(p, q, w->StartPoint(), w->EndPoint(), c, false, false) && !SamePoint(c, p) &&
          !SamePoint(c, q))
        cuts.emplace_back(PointDistance(p, c, true), DoublePoint(c.X, c.Y));
      for (const TNetPoint* n : {w->StartNode, w->EndNode}) {
        if (std::find(seen.begin(), seen.end(), n) != seen.end())
          continue;
        seen.push_back(n);
        const TDoublePoint np = n->Point();
        if (OnSegment(p, q, np) && !SamePoint(np, p) && !SamePoint(np, q))
          cuts.emplace_back(PointDistance(p, np, true), DoublePoint(np.X, np.Y));
      }
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, c] : cuts) {
      // A crossing that falls on a node is found both ways, and walls meeting there find it again.
      // Skipping repeats avoids groups of zero length.
      if (SamePoint(current.back(), c))
        continue;
      current.push_back(c);
      Groups.push_back(current);
      current.assign(1, c);
    }
    current.push_back(q);
  }
  Groups.push_back(current);
  return true;
}

// Finds a wall by its ends when the pointer to it may no longer be valid, as ShiftSelectedPath
// needs after deletions and merges. The first match in list order wins, null if there is none.
TNetPath* TNet::FindPathBySegment(const TDoublePoint& A, const TDoublePoint& B) const
{
  for (const auto& w : Paths)
    if (w->HasSameEnds(A, B))
      return w.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

bool TNet::DeletePath(TNetPath* Wall)
{
  if (!Wall || IndexOfPath(Wall) < 0)
    return false;
  if (IPlanNetwork* net = PlanPipe(); net && net->HasServiceBoxOn(Wall))
    throw OXException(QString::fromUtf8(kServiceBoxWall));
  BeforeChangeHook::Call();
  // The nodes are noted now because Wall no longer exists after FreeWall.
  TNetPoint* start = Wall->StartNode;
  TNetPoint* end = Wall->EndNode;
  FreeWall(Wall);
  // Deleting the stem of a T leaves two halves in one line, and this joins them again. The merge
  // erases no node but the one it is given, so end can still be used in the next call.
  MergeCollinearAtNode(start);
  if (end != start)
    MergeCollinearAtNode(end);
  DeleteOrphanNodes();
  Refresh();
  return true;
}

// Matches are appended, and whatever List already holds stays in it.
void TNet::StructsAtNode(const TNetPoint* Node, std::vector<TNetStruct*>& List) const
{
  for (const auto& s : Structs)
    if (std::find(s->Nodes.begin(), s->Nodes.end(), Node) != s->Nodes.end())
      List.push_back(s.get());
}

// Joins the only two walls at a node when they form a straight line. The first in the list
// survives and takes over the other's contents; the second wall and the node are destroyed, so
// neither pointer may be used after a merge. If any condition fails, nothing changes.
void TNet::MergeCollinearAtNode(TNetPoint* Node)
{
  const int32_t nodeIndex = IndexOfNode(Node);
  // A node that carries a column or beam must stay, and a node that has already been erased gives
  // a negative index.
  if (nodeIndex < 0 || NodeHasStruct(nodeIndex))
    return;
  const TDoublePoint at = Node->Point();
  std::vector<TNetPath*> walls;
  FindPathsAt(at, walls);
  if (walls.size() != 2)
    return;
  TNetPath* a = walls[0];
  TNetPath* b = walls[1];
  const int32_t endA = a->GetEndAtPoint(at);
  const int32_t endB = b->GetEndAtPoint(at);
  TNetPoint* otherA = endA == 1 ? a->EndNode : a->StartNode;
  TNetPoint* otherB = endB == 1 ? b->EndNode : b->StartNode;
  // Two walls between the same pair of nodes, or one of no length, have no usable direction or
  // would merge into a wall with a single node.
  if (otherA == otherB || SamePoint(otherA->Point(), at) || SamePoint(otherB->Point(), at))
    return;
  // Both directions are taken outwards from the node, so a straight run shows as a difference of
  // pi, for example 0 and pi. The tolerance of 0.001 radians is about 0.06 degrees.
  const double angleA = DirectionAngle(at, otherA->Point());
  const double angleB = DirectionAngle(at, otherB->Point());
  if (std::fabs(std::fabs(angleA - angleB) - M_PI) >= 0.001)
    return;

  // The joined wall is A in its own direction. Distances on B map onto it
  // as Base + d, or Base - d when B runs against A.
  const double la = a->GetLength();
  const double lb = b->GetLength();
  // With A 100 long and B 50, a point 10 along B lands as follows. A's end at B's start: base 100,
  // giving 110. A's end at B's end: base 150 reversed, giving 140. A's start at B's end: base 0,
  // giving 10. A's start at B's start: base 50 reversed, giving 40.
  const bool reversed = (endA == 2) != (endB == 1);
  const double base = endA == 2 ? (endB == 1 ? la : la + lb) : (endB == 1 ? lb : 0.0);
  auto map = [&](double d) { return reversed ? base - d : base + d; };
  const int outlets = a->Outlet1.Enabled + a->Outlet2.Enabled + b->Outlet1.Enabled + b->Outlet2.Enabled;
  // The joined wall has room for one vent, one device, two outlets and MaxWallOpenings openings,
  // and a single type. Everything is tested before the first change, so a refused merge leaves
  // both walls whole.
  if (a->WallType != b->WallType || a->IsArc || b->IsArc ||
      a->Openings.size() + b->Openings.size() > static_cast<size_t>(MaxWallOpenings) ||
      (a->VentPresent && b->VentPresent) || (a->DevicePresent && b->DevicePresent) || outlets > 2 ||
      (reversed && (b->Outlet1.Enabled || b->Outlet2.Enabled)))
    return;

  IPlanNetwork* net = PlanPipe();
  if (endA == 1) {
    // A grows at its start: its own openings, items and parts move along.
    for (const auto& o : a->Openings)
      o->Position += lb;
    a->VentPosition += lb;
    a->DevicePosition += lb;
    a->Outlet1.Position += lb;
    a->Outlet2.Position += lb;
    if (net)
      net->MovePartsToWall(a, a, lb, false);
    a->StartNode = otherB;
  } else {
    a->EndNode = otherB;
  }
  for (auto& o : b->Openings) {
    // A position marks the near edge of an opening, and on a reversed wall the far edge becomes
    // the near one. With base 150, an opening at 10 of width 20 maps its edge at 30 to 120 and so
    // covers 120 to 140.
    o->Position = reversed ? map(o->Position + o->Width) : map(o->Position);
    a->Openings.push_back(std::move(o));
  }
  b->Openings.clear();
  b->SelectedOpening = -1;
  if (b->VentPresent)
    MoveVent(*b, *a, map(b->VentPosition));
  if (b->DevicePresent)
    MoveDevice(*b, *a, map(b->DevicePosition), reversed);
  for (TFlueOutlet* o : {&b->Outlet1, &b->Outlet2})
    if (o->Enabled)
      if (TFlueOutlet* slot = FreeOutlet(*a))
        MoveOutlet(*o, *slot, map(o->Position));
  if (net)
    net->MovePartsToWall(b, a, base, reversed);
  FreeWall(b);
  // The index dates from the top of the method, so nothing in between may add or remove nodes.
  Nodes.erase(Nodes.begin() + nodeIndex);
}

// A selected item on the wall goes before the wall itself, in the order vent, device, outlet 1,
// outlet 2, opening. Only one of them is removed per call, and the wall is deleted only when none
// is selected.
void TNet::DeleteSelection()
{
  if (SelKind == skWall) {
    if (TNetPath* w = SelectedPath()) {
      if (w->VentPresent && w->VentSelected) {
        w->RemoveVent();
      } else if (w->DevicePresent && w->DeviceSelected) {
        w->RemoveDevice();
      } else if (w->Outlet1.Enabled && w->Outlet1.Selected) {
        w->RemoveFlueOutlet1();
      } else if (w->Outlet2.Enabled && w->Outlet2.Selected) {
        w->RemoveFlueOutlet2();
      } else {
        if (!w->GetSelectedOpening()) {
          // If the service box's wall is refused here, the exception leaves SelIndex untouched and
          // the wall stays selected.
          DeletePath(w);
          SelIndex = 0;
          RebuildRegions(GetEngine(), false);
        } else {
          w->DeleteSelectedOpening();
        }
        RebuildRegions(GetEngine(), true);
      }
    }
  } else if (SelKind == skStruct) {
    if (SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Structs.size())) {
      DeleteStruct(Structs[static_cast<size_t>(SelIndex - 1)].get());
      RebuildRegions(GetEngine(), true);
      SelIndex = 0;
    }
  } else if (SelKind == skStairs) {
    if (SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Stairs.size())) {
      DeleteStairsItem(Stairs[static_cast<size_t>(SelIndex - 1)].get());
      SelIndex = 0;
      SelKind = skWall;
    }
  }
  FreeRegion();
}

void TNet::DeleteStruct(TNetStruct* Element)
{
  const auto it = std::find_if(Structs.begin(), Structs.end(), [Element](const auto& s) { return s.get() == Element; });
  if (it == Structs.end())
    return;
  // The element leaves Structs first, so that the merge no longer sees it as holding its nodes,
  // yet it stays alive in owned because the loop still reads its node list.
  std::unique_ptr<TNetStruct> owned = std::move(*it);
  Structs.erase(it);
  for (TNetPoint* n : owned->Nodes)
    MergeCollinearAtNode(n);
  DeleteOrphanNodes();
  owned.reset();
  Refresh();
}

void TNet::DeleteStairsItem(TFigure* Item)
{
  const auto it = std::find_if(Stairs.begin(), Stairs.end(), [Item](const auto& s) { return s.get() == Item; });
  if (it == Stairs.end())
    return;
  BeforeChangeHook::Call();
  Stairs.erase(it);
}

// ---------------------------------------------------------------------------
// Splitting, shifting, copying
// ---------------------------------------------------------------------------

TNetPath* TNet::SelectedPath() const
{
  // SelIndex counts from 1, and 0 stands for no selection.
  if (SelKind != skWall || SelIndex < 1 || SelIndex > static_cast<int32_t>(Paths.size()))
    return nullptr;
  return Paths[static_cast<size_t>(SelIndex - 1)].get();
}

void TNet::SplitSelectedPath()
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  // The midpoint lies on the wall, so asking for a node there splits it. With AllowNew off no
  // loose node can result. A wall no longer than twice InteriorThickness stays whole, since its
  // middle is too near its own ends.
  GetOrAddNodeAt(MidPoint(w->StartPoint(), w->EndPoint()), false);
  Refresh();
  RebuildRegions(GetEngine(), true);
}

// Builds a new wall at the shifted place, gives it the old one's properties and then, if asked,
// deletes the old one. JoinEnds adds walls from the old ends to the new wall's free ends.
void TNet::ShiftSelectedPath(bool DeleteOld, bool JoinEnds, double Distance)
{
  TNetPath* w = SelectedPath();
  if (!w || !std::isfinite(Distance))
    return;
  const TDoublePoint oldStart = w->StartPoint();
  const TDoublePoint oldEnd = w->EndPoint();
  TDoublePoint p1, p2;
  ShiftedEnds(*w, Distance, p1, p2);
  // Noted before snapping, so that an upright or level wall stays so. If an upright wall moved to
  // x = 110 has its first end snapped to 112, the second end follows to 112, and a snap of the
  // second end is carried back to the first.
  const bool sameX = NearlyEqual(p1.X, p2.X);
  const bool sameY = NearlyEqual(p1.Y, p2.Y);
  SnapToFirstWall(*this, p1);
  if (sameX)
    p2.X = p1.X;
  if (sameY)
    p2.Y = p1.Y;
  SnapToFirstWall(*this, p2);
  if (sameX)
    p1.X = p2.X;
  if (sameY)
    p1.Y = p2.Y;

  // All or nothing: a deletion the move needs (a shorter wall under the new
  // one, the joining wall left alone at an old end) that would be refused is
  // refused before anything changes. The old wall's own refusal only keeps it.
  if (IPlanNetwork* net = PlanPipe()) {
    const double l = PointDistance(p1, p2, true);
    for (const auto& x : Paths) {
      if (!net->HasServiceBoxOn(x.get()) || x.get() == w)
        continue;
      const bool under = WallUnder(*x, p1, p2) && x->GetLength() < l;
      const bool atOldEnd = DeleteOld && JoinEnds &&
                            (x->GetEndAtPoint(oldStart) != 0 || x->GetEndAtPoint(oldEnd) != 0);
      if (under || atOldEnd)
        throw OXException(QString::fromUtf8(kServiceBoxWall));
    }
  }

  BeforeChangeHook::Call();
  std::vector<const TNetPath*> freed;
  // The steps below can free walls still held in local pointers. Freed addresses are collected
  // here, and alive compares against them without touching the wall. The log is a local vector, so
  // fFreedLog must be cleared on every way out.
  fFreedLog = &freed;
  BulkEdit = 1;
  auto alive = [&freed](const TNetPath* P) {
    return P && std::find(freed.begin(), freed.end(), P) == freed.end();
  };
  TNetPath* n = nullptr;
  try {
    // The hook has been called once for the whole move; the nested calls from adding and deleting
    // stay quiet while this object is in scope.
    BeforeChangeHook::Suspend quiet;
    n = AddPathPolyline({p1, p2}, false, true);
    if (n && JoinEnds) {
      if (n->StartFree)
        AddPathPolyline({oldStart, n->StartPoint()}, false, true);
      // The first joining wall may have led to a merge that freed n, so it is checked again before
      // use.
      if (alive(n) && n->EndFree)
        AddPathPolyline({oldEnd, n->EndPoint()}, false, true);
    }
    if (alive(n)) {
      // If the old wall was freed along the way, a wall with the same ends takes its place as the
      // source of the properties. They must be copied before the old wall is deleted.
      TNetPath* old = alive(w) ? w : FindPathBySegment(oldStart, oldEnd);
      if (old && old != n) {
        n->Assign(*old);
        // The parts go along only on a real move; when the old wall is kept they stay on it.
        if (DeleteOld)
          if (IPlanNetwork* net = PlanPipe())
            net->MovePartsToWall(old, n, 0, false);
      }
      if (DeleteOld) {
        if (!alive(w))
          w = FindPathBySegment(oldStart, oldEnd);
        if (w && w != n) {
          try {
            DeletePath(w);
          } catch (const OXException&) {
            // The service box keeps the old wall where it is.
          }
        }
      }
      // With the old wall gone, a wall that is the only one left at an old end is a stub, so it is
      // deleted too unless it is the new wall. The node may already be gone through a merge.
      if (DeleteOld && JoinEnds)
        for (const TDoublePoint& p : {oldStart, oldEnd}) {
          if (!FindNodeAt(p))
            continue;
          std::vector<TNetPath*> left;
          FindPathsAt(p, left);
          if (left.size() == 1 && left[0] != n)
            DeletePath(left[0]);
        }
    }
  } catch (...) {
    // Restores the shared state and rebuilds from whatever was done so far before passing the
    // exception on, since the pointer would otherwise outlive the local log.
    fFreedLog = nullptr;
    BulkEdit = 0;
    Refresh();
    RebuildRegions(GetEngine(), true);
    throw;
  }
  fFreedLog = nullptr;
  BulkEdit = 0;
  Refresh();
  RebuildRegions(GetEngine(), true);
  if (alive(n) && IndexOfPath(n) >= 0) {
    SelKind = skWall;
    SelIndex = IndexOfPath(n) + 1;
  }
}

// Takes over only the geometry: unlike the shift, it neither snaps the ends nor copies the wall's
// properties.
void TNet::CopySelectedPathParallel(double Distance)
{
  TNetPath* w = SelectedPath();
  if (!w || !std::isfinite(Distance))
    return;
  TDoublePoint p1, p2;
  ShiftedEnds(*w, Distance, p1, p2);
  if (TNetPath* n = AddPathPolyline({p1, p2}); n && IndexOfPath(n) >= 0) {
    SelKind = skWall;
    SelIndex = IndexOfPath(n) + 1;
  }
}

// ---------------------------------------------------------------------------
// Wall properties
// ---------------------------------------------------------------------------

void TNet::SetSelectedPathType(uint8_t Type)
{
  TNetPath* w = SelectedPath();
  if (!w || Type > wtBalcony)
    return;
  // A balcony wall must be exterior or in the open air; otherwise the request is ignored. An
  // exterior wall asked to be open becomes normal instead.
  if (Type == wtBalcony && !w->Exterior && !w->OpenAir)
    return;
  BeforeChangeHook::Call();
  if (w->Exterior && Type == wtOpen)
    Type = wtNormal;
  w->WallType = Type;
  if (Type != wtNormal)
    w->ClearOpenings();
  Refresh();
  RebuildRegions(GetEngine(), true);
}

void TNet::SetSelectedPathArc(bool On)
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  w->IsArc = On ? 1 : 0;
  Refresh();
  RebuildRegions(GetEngine(), true);
}

void TNet::SetSelectedPathArcAngle(double Angle)
{
  TNetPath* w = SelectedPath();
  // An arc through both nodes needs an angle strictly between 0 and a full turn.
  if (!w || !w->IsArc || !std::isfinite(Angle) || Angle <= 0 || Angle >= 2 * M_PI)
    return;
  BeforeChangeHook::Call();
  w->ArcAngle = Angle;
  Refresh();
  RebuildRegions(GetEngine(), true);
}

// ---------------------------------------------------------------------------
// The wall's split support and clear length
// ---------------------------------------------------------------------------

void TNetPath::SetInnerLength(bool MoveStart, double Value)
{
  if (!Plan || !std::isfinite(Value) || IsZeroLength())
    return;
  // Value is the clear length, and the wall's own thickness is added to get the length between
  // nodes: 300 clear with a thickness of 20 gives 320. A negative value counts by its size.
  const double length = GetThickness() + std::fabs(Value);
  const int32_t orientation = GetOrientation();
  // MoveStart means the end with the smaller coordinate, X for orientation 1 and Y otherwise,
  // whichever way the wall was drawn.
  const bool startSmaller = orientation == 1 ? StartNode->X <= EndNode->X : StartNode->Y <= EndNode->Y;
  TNetPoint* smaller = startSmaller ? StartNode : EndNode;
  TNetPoint* larger = startSmaller ? EndNode : StartNode;
  TNetPoint* moved = MoveStart ? smaller : larger;
  TNetPoint* fixed = MoveStart ? larger : smaller;
  const TDoublePoint target = MoveTowards(fixed->Point(), moved->Point(), length);
  const double dx = target.X - moved->X;
  const double dy = target.Y - moved->Y;
  std::vector<TNetPath*> at;
  Plan->FindPathsAt(moved->Point(), at);
  std::vector<TNetPoint*> farNodes;
  // Walls of another orientation at the moved node take their far node along by the same step and
  // so keep their direction: if the node moves 20 in X, a wall from (100,0) to (100,80) becomes
  // (120,0) to (120,80). Each far node is listed once, or it would move twice, and the fixed node
  // is left out.
  for (TNetPath* w : at)
    if (w != this && w->GetOrientation() != orientation) {
      TNetPoint* far = SamePoint(w->StartPoint(), moved->Point()) ? w->EndNode : w->StartNode;
      if (far != moved && far != fixed && std::find(farNodes.begin(), farNodes.end(), far) == farNodes.end())
        farNodes.push_back(far);
    }
  for (TNetPoint* far : farNodes) {
    far->X += dx;
    far->Y += dy;
  }
  moved->X = target.X;
  moved->Y = target.Y;
  Plan->Refresh();
  Plan->RebuildRegions(Plan->GetEngine(), true);
}

void TNetPath::MoveItemsToSplit(TNetPath* NewWall)
{
  if (!NewWall || !Plan)
    return;
  if (IPlanNetwork* net = Plan->PlanPipe())
    net->MovePartsToSplit(this, NewWall, GetLength());
}

void TNetPath::MoveOpeningsToSplit(TNetPath* NewWall)
{
  if (!NewWall)
    return;
  const double cut = GetLength();
  for (size_t i = 0; i < Openings.size();) {
    if (Openings[i]->Position > cut) {
      NewWall->AddOpening(Openings[i]->Window != 0, Openings[i]->Width);
      // The index is not advanced here, because the next opening has moved into this place.
      Openings.erase(Openings.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  SelectedOpening = -1;
  // Distances restart at the cut: a vent at 200 with the cut at 120 goes to 80 on the new wall.
  // One exactly at the cut stays.
  if (VentPresent && VentPosition > cut)
    MoveVent(*this, *NewWall, VentPosition - cut);
  // The device and the flue outlets beyond the cut would stand off the wall.
  if (DevicePresent && DevicePosition > cut)
    MoveDevice(*this, *NewWall, DevicePosition - cut, false);
  for (TFlueOutlet* o : {&Outlet1, &Outlet2})
    if (o->Enabled && o->Position > cut)
      if (TFlueOutlet* slot = FreeOutlet(*NewWall))
        MoveOutlet(*o, *slot, o->Position - cut);
}

// ---------------------------------------------------------------------------
// Dividing a room
// ---------------------------------------------------------------------------

void TNetRegion::SplitHorizontally()
{
  // A room without walls has no bounds to halve. The new wall runs across the full width of the
  // bounding box at half its height, and AddPathPolyline cuts it at the normal walls it meets.
  if (!Plan || Paths.empty())
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  const double y = (minY + maxY) / 2;
  Plan->AddPathPolyline({DoublePoint(minX, y), DoublePoint(maxX, y)});
}

void TNetRegion::SplitVertically()
{
  if (!Plan || Paths.empty())
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  const double x = (minX + maxX) / 2;
  Plan->AddPathPolyline({DoublePoint(x, minY), DoublePoint(x, maxY)});
}
