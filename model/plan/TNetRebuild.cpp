// The region rebuild: after every change of the wall graph the plan traces
// its building outlines, rooms, units and second outlines again, carries the
// user's data from the old regions to the new ones, infers the unit kinds,
// fits the room labels and keeps the derived data other parts read.

#include <algorithm>
#include <cmath>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/IPlanNetwork.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/OxContext.h"
#include "project/TKatInfo.h"

namespace {
using RegionList = std::vector<std::unique_ptr<TNetRegion>>;

template <class List, class T>
bool Has(const List& Items, const T* Item)
{
  return std::find(Items.begin(), Items.end(), Item) != Items.end();
}

// The pointers are borrowed: they hold only as long as the owning list keeps its regions.
std::vector<TNetRegion*> Pointers(const RegionList& List)
{
  std::vector<TNetRegion*> out;
  out.reserve(List.size());
  for (const auto& r : List)
    out.push_back(r.get());
  return out;
}

bool KindIn(int32_t Kind, std::initializer_list<int32_t> Kinds)
{
  return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

/// A flattened outline with its box, for the many inclusion tests of a rebuild.
struct TOutlineBox {
  // The outline with its curves turned into straight pieces. It stays empty when the region yields
  // no outline, and such a region neither has holes nor is one.
  TDoublePointArr Flat;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  /// The box's diagonal shortened by 0.5 at both ends.
  TDoublePoint DiagA, DiagB;
};

TOutlineBox AxisBox(TNetRegion& R)
{
  TOutlineBox b;
  TDoublePointArr axis;
  R.BuildAxisOutline(axis);
  // Flattened once per region, because FindHoles compares every pair and would otherwise repeat
  // this work for each comparison.
  BezierPathToPolyline(axis, b.Flat, 15);
  if (!b.Flat.empty())
    PointArrayBounds(b.Flat, b.MaxX, b.MaxY, b.MinX, b.MinY);
  b.DiagA = DoublePoint(b.MinX, b.MinY);
  b.DiagB = DoublePoint(b.MaxX, b.MaxY);
  // Pulls the corners inwards so that a region sharing a corner or edge with the outer one is not
  // decided by points lying exactly on the boundary.
  ShortenSegment(b.DiagA, b.DiagB, 0.5);
  return b;
}

/// The holes of every region of the list: the other regions inside it.
void FindHoles(RegionList& List)
{
  std::vector<TOutlineBox> boxes;
  boxes.reserve(List.size());
  for (const auto& r : List)
    boxes.push_back(AxisBox(*r));
  for (size_t i = 0; i < List.size(); ++i) {
    const TOutlineBox& outer = boxes[i];
    if (outer.Flat.size() < 3)
      continue;
    for (size_t j = 0; j < List.size(); ++j) {
      const TOutlineBox& inner = boxes[j];
      if (i == j || inner.Flat.empty())
        continue;
      // The shortened diagonal of the inner box must lie in the outer outline.
      const TDoublePoint& a = inner.DiagA;
      const TDoublePoint& b = inner.DiagB;
      // A cheap box test that rejects most pairs before the two polygon tests. A is the lower
      // corner and B the upper one, so one comparison per side suffices.
      if (a.X < outer.MinX || a.Y < outer.MinY || b.X > outer.MaxX || b.Y > outer.MaxY)
        continue;
      if (PointInPolygon(outer.Flat, a) && PointInPolygon(outer.Flat, b))
        List[i]->Holes.push_back(List[j].get());
    }
  }
}
} // namespace

// ---------------------------------------------------------------------------
// Graph clean-up used by the rebuild
// ---------------------------------------------------------------------------

void TNet::DetachWall(const TNetPath* Wall)
{
  for (RegionList* list : {&Rooms, &Units, &Outlines, &Outlines2})
    for (const auto& r : *list)
      r->Paths.erase(std::remove(r->Paths.begin(), r->Paths.end(), Wall), r->Paths.end());
  if (IPlanNetwork* net = PlanPipe())
    net->WallRemoved(Wall);
}

// Removes the wall from the regions and the pipe network before destroying it, since they hold
// plain pointers to it. The address is logged ahead of the erase; afterwards it may be compared
// but no longer followed.
void TNet::FreeWall(TNetPath* Wall)
{
  DetachWall(Wall);
  const auto it = std::find_if(Paths.begin(), Paths.end(), [Wall](const auto& w) { return w.get() == Wall; });
  if (it != Paths.end()) {
    if (fFreedLog)
      fFreedLog->push_back(Wall);
    Paths.erase(it);
  }
}

// Keeps a node if a wall or a struct uses it, so a column's node survives without walls. The used
// pointers are sorted once to allow a binary search for each node.
void TNet::DeleteOrphanNodes()
{
  std::vector<const TNetPoint*> used;
  for (const auto& s : Structs)
    used.insert(used.end(), s->Nodes.begin(), s->Nodes.end());
  for (const auto& w : Paths) {
    used.push_back(w->StartNode);
    used.push_back(w->EndNode);
  }
  std::sort(used.begin(), used.end());
  Nodes.erase(std::remove_if(Nodes.begin(), Nodes.end(),
                             [&used](const auto& n) { return !std::binary_search(used.begin(), used.end(), n.get()); }),
              Nodes.end());
}

void TNet::MergeZeroLengthPaths()
{
  // Collected first, because FreeWall erases from Paths and would break a loop running over it.
  std::vector<TNetPath*> collected;
  for (const auto& w : Paths)
    if (SamePoint(w->StartPoint(), w->EndPoint()))
      collected.push_back(w.get());
  for (TNetPath* z : collected) {
    for (const auto& w : Paths) {
      if (Has(collected, w.get()))
        continue;
      // Walls attached to the end node of the vanishing wall are moved to its start node. For a
      // zero-length wall from A to B, a wall from B to C becomes one from A to C, and B is deleted
      // as an orphan unless a struct uses it.
      if (w->StartNode == z->EndNode)
        w->StartNode = z->StartNode;
      if (w->EndNode == z->EndNode)
        w->EndNode = z->StartNode;
    }
  }
  for (TNetPath* z : collected)
    FreeWall(z);
  if (!collected.empty())
    DeleteOrphanNodes();
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

TNetRegion* TNet::FindRegionByFirstPath(const TNetPath* Wall, const std::vector<TNetRegion*>& List) const
{
  // The first wall serves as the identity of a region across a rebuild, since walls outlive
  // regions. If the trace starts a region at another wall no match is found, and the caller needs
  // a further test or loses the old data.
  for (TNetRegion* r : List)
    if (r && !r->Paths.empty() && r->Paths[0] == Wall)
      return r;
  return nullptr;
}

// Returns the first region that contains, lies within or overlaps the given one, not the one with
// the largest overlap. Without a list the plan's current rooms are searched.
TNetRegion* TNet::FindOverlappingRegion(TNetRegion* Region, const std::vector<TNetRegion*>* List)
{
  if (!Region)
    return nullptr;
  const std::vector<TNetRegion*> rooms = List ? *List : Pointers(Rooms);
  for (TNetRegion* r : rooms) {
    if (!r || r == Region)
      continue;
    if (r->IsInside(Region) || Region->IsInside(r) || r->Overlaps(Region))
      return r;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Wall marking from the rooms
// ---------------------------------------------------------------------------

void TNet::MarkUnitBoundaries()
{
  // Works in two rounds. The first marks the walls of rooms that bound a unit by their kind or,
  // outside detached houses, because they reach no door. The second traces regions from what
  // remains after removing interior door walls, so rooms joined by a door fall into one unit.
  for (const auto& w : Paths)
    w->UnitBoundary = 0;
  const bool detached = Proje && Proje->IsDetachedHouse();
  for (const auto& r : Rooms) {
    bool mark = false;
    if (detached) {
      mark = KindIn(r->Kind, {11, 13, 17, 32, 35, 53});
    } else {
      mark = KindIn(r->Kind, {11, 12, 13, 17, 18, 20, 32, 35, 49, 50, 51, 53});
      if (!mark) {
        std::vector<TNetPath*> visited;
        mark = !r->ReachesDoor(&visited);
      }
    }
    if (mark)
      r->MarkUnitBoundaryPaths();
  }
  std::vector<TNetPath*> work;
  // A wall with a door is dropped only if it is neither exterior nor already marked. Two rooms
  // joined by such a door are then traced as one region. Open walls are left out as well, as they
  // separate nothing.
  for (const auto& w : Paths)
    if (w->WallType != wtOpen && (!w->HasDoor() || w->Exterior || w->UnitBoundary))
      work.push_back(w.get());
  RegionList traced;
  TraceRegions(work, traced, false, false);
  for (const auto& r : traced)
    r->MarkUnitBoundaryPaths();
}

void TNet::MarkWallKindsFromRooms()
{
  // The flags start from zero so that a wall loses its mark when the room that gave it changes
  // kind. The garden flag must be read before it is cleared, because it tells which walls need
  // their height reset.
  for (const auto& w : Paths) {
    w->OpenAir = 0;
    if (w->GardenWall)
      w->SetWallHeight(0);
    w->GardenWall = 0;
    w->LightWellWall = 0;
    w->TerraceWall = 0;
    w->OpenLandingWall = 0;
  }
  for (const auto& r : Rooms) {
    if (r->HasBalconyWall())
      r->MarkOpenAirPaths();
    if (r->Kind == rkOpenLanding) {
      r->MarkOpenAirPaths();
      r->MarkOpenLandingPaths();
    }
    // An open light well smaller than 1 in area does not make its walls open-air, but the walls
    // are still marked as shaft walls below.
    if (r->Kind == rkOpenLightWell && r->GetArea() >= 1) {
      r->MarkOpenAirPaths();
    } else if (r->Kind == rkGarden) {
      r->MarkOpenAirPaths();
      r->MarkGardenPaths();
    }
    if (r->Kind == rkOpenLightWell || r->Kind == rkVentilationShaft)
      r->MarkShaftPaths();
    if (r->Kind == rkTerrace)
      r->MarkTerracePaths();
  }
}

void TNet::UpdateDoorLabels()
{
  // Cleared on every wall first, so that labels set by regions that no longer exist do not remain.
  for (const auto& w : Paths)
    w->ClearDoorLabels();
  for (const auto& u : Units)
    u->UpdateDoorLabels();
  for (const auto& o : Outlines2)
    o->UpdateDoorLabels();
}

// Fills six counters for each landing room: 0 neighbouring units, 1 those reached by a door, 2 and
// 3 the flats and shops among the neighbours, 4 and 5 the flats and shops among those with a door.
// It needs fitted label points and settled unit kinds, so it runs near the end of the rebuild.
void TNet::CountLandingNeighbours()
{
  for (const auto& r : Rooms) {
    r->LandingCounters = {};
    if (r->Kind != rkLanding)
      continue;
    const TDoublePoint p = r->LabelPoint;
    TNetRegion* unit = nullptr;
    for (const auto& u : Units)
      if (u->ContainsPoint(p.X, p.Y)) {
        unit = u.get();
        break;
      }
    if (!unit)
      continue;
    // Two units may share several walls; these lists make each neighbour count once overall and
    // once for its doors.
    std::vector<TNetRegion*> seen, seenDoor;
    for (TNetPath* w : unit->Paths) {
      for (const auto& other : Units) {
        TNetRegion* o = other.get();
        // A unit is a neighbour if it has this wall, or if the landing's unit is a hole in it. In
        // the second case the wall need not be in the surrounding unit's own list.
        if (o == unit || (o->IndexOfPath(w) < 0 && !Has(o->Holes, unit)))
          continue;
        if (o->UnitKind != ukFlat && o->UnitKind != ukShop)
          continue;
        const bool flat = o->UnitKind == ukFlat;
        if (!Has(seen, o)) {
          seen.push_back(o);
          ++r->LandingCounters[0];
          ++r->LandingCounters[flat ? 2 : 3];
        }
        // Being a hole is not enough here: the wall with the door must belong to the other unit
        // itself. A landing beside two flats and a shop, with a door to one flat, ends with 3, 1,
        // 2, 1, 1, 0.
        if (w->HasDoor() && o->IndexOfPath(w) >= 0 && !Has(seenDoor, o)) {
          seenDoor.push_back(o);
          ++r->LandingCounters[1];
          ++r->LandingCounters[flat ? 4 : 5];
        }
      }
    }
  }
}

// Numbers within the maximum stay as they are; larger ones take the smallest number not in use.
// With a maximum of 3 and landings 1, 5 and 3, the 5 becomes 2. If the whole range is taken, the
// new number goes beyond the maximum.
void TNet::RenumberLandings()
{
  const int32_t largest = OxContext::Global().MaxSharedLandings;
  std::vector<int32_t> used;
  for (const auto& r : Rooms)
    if (r->IsSharedLanding() && r->Number <= largest)
      used.push_back(r->Number);
  for (const auto& r : Rooms) {
    if (!r->IsSharedLanding() || r->Number <= largest)
      continue;
    int32_t n = 1;
    while (std::find(used.begin(), used.end(), n) != used.end())
      ++n;
    r->Number = n;
    // Recorded at once, so that the next landing in the loop cannot receive the same number.
    used.push_back(n);
  }
}

// ---------------------------------------------------------------------------
// Labels and screen shapes
// ---------------------------------------------------------------------------

void TNet::FitRoomLabel(TNetRegion& Room)
{
  // Rooms under 0.6 in area get the small text and skip the fitting test that follows.
  Room.LabelTextHeight = Room.GetArea() < 0.6 ? 2.0 : 4.0;
  TDoublePoint p = Room.GetLabelPoint();
  if (Room.LabelTextHeight == 4.0 &&
      !(Room.ContainsPoint(p.X, p.Y) && Room.ContainsPoint(p.X - 8, p.Y - 5) && Room.ContainsPoint(p.X + 8, p.Y + 5))) {
    // The larger label must fit at its centre and at two opposite corners, 8 across and 5 up or
    // down from it. Otherwise it moves next to the middle of the room's first wall.
    if (!Room.Paths.empty())
      p = OffsetPoint(MidPoint(Room.Paths[0]->StartPoint(), Room.Paths[0]->EndPoint()), 4.0, 12.0);
  }
  Room.LabelPoint = p;
}

void TNet::UpdateRegionShapes(TVRDrawEngine* AEngine, bool Force)
{
  // An inactive plan skips the work unless it is forced, so code that needs label points after a
  // rebuild cannot rely on this method to set them.
  if (Inactive && !Force)
    return;
  for (const auto& r : Rooms) {
    if (AEngine)
      r->UpdateDisplayRegion(*AEngine);
    FitRoomLabel(*r);
    TDoublePointArr axis;
    r->BuildAxisOutline(axis);
    r->ArcOutlineValid = 1;
  }
  if (AEngine)
    for (RegionList* list : {&Units, &Outlines, &Outlines2})
      for (const auto& r : *list)
        r->BuildOutlineRegion(*AEngine);
  std::vector<TNetPath*> all;
  for (const auto& w : Paths)
    all.push_back(w.get());
  MarkFreeWalls(all);
  // The text is stored on the floor record, and only for floors shown in the project.
  if (fKat && fKat->ShownInProject)
    fKat->UnitsText = GetUnitListText();
}

void TNet::RefreshShapes(TVRDrawEngine* AEngine)
{
  Refresh();
  if (AEngine)
    BuildWallsRegion(AEngine);
  Refresh();
  if (AEngine)
    UpdateRegionShapes(AEngine, false);
}

// ---------------------------------------------------------------------------
// The rebuild
// ---------------------------------------------------------------------------

void TNet::RebuildRegions(TVRDrawEngine* AEngine, bool InferUnitKinds)
{
  // The rooms are replaced: a pending room rectangle would point at a gone one.
  DropRoomRect();
  // 1. A clean graph: no zero-length walls, no wall on one node.
  MergeZeroLengthPaths();
  // The walls to remove are gathered before the first is freed, as in the merge above. This
  // clean-up must come while Rooms and the other lists still hold the old regions: freeing a wall
  // also takes it out of their paths, which the carry-over below follows.
  std::vector<TNetPath*> loops;
  for (const auto& w : Paths)
    if (w->StartNode == w->EndNode)
      loops.push_back(w.get());
  for (TNetPath* w : loops)
    FreeWall(w);
  if (!loops.empty())
    DeleteOrphanNodes();

  // 2. Free walls and the walls' region.
  auto allWalls = [this] {
    std::vector<TNetPath*> all;
    all.reserve(Paths.size());
    for (size_t i = 0; i < Paths.size(); ++i) {
      // Index is rewritten to the wall's position on each call, since the clean-up may have
      // shifted the walls. UnitBoundary is not touched here.
      Paths[i]->Index = static_cast<int32_t>(i);
      all.push_back(Paths[i].get());
    }
    return all;
  };
  MarkFreeWalls(allWalls());
  BuildWallsRegion(AEngine);

  // 3. Derived wall flags start again.
  for (const auto& w : Paths) {
    // UnitBoundary is left out on purpose of this reset: without InferUnitKinds, step 7 traces the
    // units from the marks set earlier.
    w->Exterior = 0;
    w->SecondOutline = 0;
    w->OpenAir = 0;
    if (w->GardenWall)
      w->SetWallHeight(0);
    w->GardenWall = 0;
    w->LightWellWall = 0;
    w->TerraceWall = 0;
    w->OpenLandingWall = 0;
  }

  // The old regions keep their outlines for the point tests of the carry-over.
  RegionList oldRooms = std::move(Rooms);
  RegionList oldUnits = std::move(Units);
  RegionList oldOutlines = std::move(Outlines);
  RegionList oldOutlines2 = std::move(Outlines2);
  Rooms.clear();
  Units.clear();
  Outlines.clear();
  Outlines2.clear();
  for (RegionList* list : {&oldRooms, &oldUnits, &oldOutlines, &oldOutlines2})
    for (const auto& r : *list) {
      r->MarkOld();
      r->Holes.clear();
      r->Rooms.clear();
    }
  // These lists borrow from the old regions, which stay alive until step 10 so that their data and
  // outlines can still be read.
  const std::vector<TNetRegion*> oldRoomList = Pointers(oldRooms);
  const std::vector<TNetRegion*> oldUnitList = Pointers(oldUnits);
  const std::vector<TNetRegion*> oldOutlineList = Pointers(oldOutlines);

  // 4. Building outlines.
  TraceRegions(allWalls(), Outlines, false, true);
  // The hit outline is carried to its successor through a local variable, which stays null if the
  // old one has none. HitOutline therefore does not keep pointing at a region about to be
  // destroyed.
  TNetRegion* hitOutline = nullptr;
  for (const auto& o : Outlines) {
    o->RegionClass = rcOutline;
    for (TNetPath* w : o->Paths)
      w->Exterior = 1;
    if (TNetRegion* old = FindRegionByFirstPath(o->Paths[0], oldOutlineList)) {
      o->Kind = old->Kind;
      o->Name = old->Name;
      o->Kot = old->Kot;
      o->SinglePieceFoundation = old->SinglePieceFoundation;
      if (HitOutline == old)
        hitOutline = o.get();
    }
  }
  HitOutline = hitOutline;

  // 5. Rooms, with their data carried over.
  TraceRegions(allWalls(), Rooms, false, false);
  for (const auto& r : Rooms) {
    r->RegionClass = rcRoom;
    // Three attempts, from exact to loose: the same first wall, then the old room holding the mean
    // of the new room's nodes, then any old room that overlaps. When a room is divided, both
    // halves may find the same old room and both inherit its kind and name.
    TNetRegion* old = FindRegionByFirstPath(r->Paths[0], oldRoomList);
    if (!old)
      old = GetRoomAt(r->GetNodeMean(), &oldRoomList);
    if (!old)
      old = FindOverlappingRegion(r.get(), &oldRoomList);
    if (!old)
      continue;
    r->Kind = old->Kind;
    r->Name = old->Name;
    r->LabelOffsetX = old->LabelOffsetX;
    r->LabelOffsetY = old->LabelOffsetY;
    r->Number = old->Number;
    r->Kot = old->Kot;
    r->SinglePieceFoundation = old->SinglePieceFoundation;
    r->LandingCounters = old->LandingCounters;
    for (TNetPath* w : old->Paths)
      if (w->DevicePresent && w->DeviceRoom == old)
        w->DeviceRoom = r.get();
  }

  // 6. Unit boundaries from the new rooms.
  if (InferUnitKinds)
    MarkUnitBoundaries();

  // 7. Units.
  {
    // Units are bounded by exterior walls and unit boundaries alone, so the boundaries must be
    // marked before this point. Interior walls within a flat are not traced.
    std::vector<TNetPath*> bounding;
    for (TNetPath* w : allWalls())
      if (w->Exterior || w->UnitBoundary)
        bounding.push_back(w);
    TraceRegions(bounding, Units, false, false);
  }
  TNetRegion* hitUnit = nullptr;
  for (const auto& u : Units) {
    u->RegionClass = rcUnit;
    // Units are matched by their first wall only, without the looser attempts made for rooms. An
    // unmatched unit starts with default data.
    if (TNetRegion* old = FindRegionByFirstPath(u->Paths[0], oldUnitList)) {
      u->Kind = old->Kind;
      u->Name = old->Name;
      u->UnitKind = old->UnitKind;
      u->UnitNumberText = old->UnitNumberText;
      u->Kot = old->Kot;
      u->SinglePieceFoundation = old->SinglePieceFoundation;
      if (HitUnit == old)
        hitUnit = u.get();
    }
  }
  HitUnit = hitUnit;

  // 8. Wall kinds from the rooms.
  MarkWallKindsFromRooms();

  // 9. Outlines without the garden walls.
  TraceRegions(allWalls(), Outlines2, true, true);
  // This comes after step 8 because the garden walls to be left out are known only once the rooms
  // have marked them.
  for (const auto& o : Outlines2) {
    o->RegionClass = rcOutline2;
    for (TNetPath* w : o->Paths)
      w->SecondOutline = 1;
  }

  // 10. No reference to an old region survives; device rooms without a
  // successor are looked up again when drawn.
  for (const auto& w : Paths)
    if (w->DeviceRoom && (Has(oldRoomList, w->DeviceRoom) || Has(oldUnitList, w->DeviceRoom)))
      w->DeviceRoom = nullptr;
  // Holes were emptied on the old regions and hit pointers and device rooms have been redirected
  // or cleared, so nothing in the plan refers to them any more when they are destroyed.
  oldRooms.clear();
  oldUnits.clear();
  oldOutlines.clear();
  oldOutlines2.clear();

  // 11. Holes.
  FindHoles(Rooms);
  FindHoles(Units);

  // 12.
  MarkFreeWalls(allWalls());

  // 13. Unit kinds from the rooms.
  if (InferUnitKinds) {
    // The carried-over kinds are discarded here, because a pass settles only units that are still
    // undefined.
    for (const auto& u : Units) {
      u->UnitKind = ukUndefined;
      u->Rooms.clear();
      u->LandingUnit = 0;
    }
    const bool detached = Proje && Proje->IsDetachedHouse();
    std::vector<std::pair<TNetRegion*, TNetRegion*>> roomUnits; // room, unit holding its label point
    // Each unit's node box grown by its thickest wall: a point outside it is
    // outside the unit (arched units are always tested).
    struct TUnitBox {
      double MinX, MinY, MaxX, MaxY;
      bool Always;
    };
    std::vector<TUnitBox> boxes;
    for (const auto& u : Units) {
      // An arc can bulge past the box of its end nodes, so a unit with one is not rejected by the
      // box.
      TUnitBox b{0, 0, 0, 0, u->HasArcPath()};
      double grow = 0;
      bool first = true;
      for (const TNetPath* w : u->Paths) {
        // Outlines may lie off the axis by thickness and offsets, so the box grows by their sum. A
        // wall 20 thick with offsets 5 and -3 gives 28; absolute values keep opposite offsets from
        // cancelling out.
        grow = std::max(grow, w->GetThickness() + std::abs(w->AutoOffset) + std::abs(w->UserOffset));
        for (const TNetPoint* n : {w->StartNode, w->EndNode}) {
          b.MinX = first ? n->X : std::min(b.MinX, n->X);
          b.MinY = first ? n->Y : std::min(b.MinY, n->Y);
          b.MaxX = first ? n->X : std::max(b.MaxX, n->X);
          b.MaxY = first ? n->Y : std::max(b.MaxY, n->Y);
          first = false;
        }
      }
      b.MinX -= grow;
      b.MinY -= grow;
      b.MaxX += grow;
      b.MaxY += grow;
      boxes.push_back(b);
    }
    for (const auto& r : Rooms) {
      const TDoublePoint p = r->GetLabelPoint();
      TNetRegion* unit = nullptr;
      for (size_t i = 0; i < Units.size(); ++i) {
        const TUnitBox& b = boxes[i];
        // Boxes were added in the order of Units, so the same index serves both. A point passing
        // the box still needs the exact test below.
        if (!b.Always && (p.X < b.MinX || p.X > b.MaxX || p.Y < b.MinY || p.Y > b.MaxY))
          continue;
        if (Units[i]->ContainsPoint(p.X, p.Y)) {
          unit = Units[i].get();
          break;
        }
      }
      roomUnits.emplace_back(r.get(), unit);
    }
    // Gives a kind to units still undefined that hold a room of one of the listed kinds. The order
    // of the calls is therefore a ranking: a unit with rooms of kinds 6 and 15 becomes a flat,
    // because the flat pass comes first. LandingUnit depends on the room that settles the kind,
    // not on rooms met later.
    auto pass = [&](std::initializer_list<int32_t> Kinds, uint8_t UnitKind, bool Landing) {
      for (auto [room, unit] : roomUnits) {
        if (!unit || unit->UnitKind != ukUndefined || !KindIn(room->Kind, Kinds))
          continue;
        unit->UnitKind = UnitKind;
        if (Landing && (room->Kind == rkLanding || room->Kind == rkOpenLanding))
          unit->LandingUnit = 1;
      }
    };
    // Kind 20 also appears in the boundary list for buildings that are not detached, so such a
    // room can be closed off by its walls and still make its unit a flat.
    pass({6, 7, 14, 20}, ukFlat, false);
    pass({15, 16, 23, 26, 27, 29, 30, 31, 33, 37, 40, 41, 42, 44, 46, 48}, ukShop, false);
    if (!detached)
      pass({11, 12, 13, 17, 18, 19, 22, 32, 35, 49, 51, 53}, ukCommon, true);
    pass({5, 8, 9, 21, 38}, ukFlat, false);
    pass({34, 47}, ukCommon, false);
    for (auto [room, unit] : roomUnits) {
      if (!unit)
        continue;
      // Units that no pass claimed become common. In a detached house this includes a unit holding
      // just kinds from the skipped pass, and its LandingUnit stays 0.
      if (unit->UnitKind == ukUndefined)
        unit->UnitKind = ukCommon;
      unit->Rooms.push_back(room);
    }
  }

  // 14. Room labels.
  for (const auto& r : Rooms)
    FitRoomLabel(*r);

  // 15.
  if (InferUnitKinds) {
    // The marks are renewed now that the unit kinds are known; both methods clear their own flags
    // first, so running them twice does not accumulate marks.
    MarkUnitBoundaries();
    MarkWallKindsFromRooms();
  }

  // 16. Duplex pairings.
  if (Proje && Proje->UpdateDublex() && OnPlanChange)
    OnPlanChange(this, 1);

  // 17 - 20.
  RefreshShapes(AEngine);
  if (Proje)
    Proje->RenumberAllLandings();
  // These two read the finished units. The label points come from step 14, since the shape update
  // above does nothing without an engine or on an inactive plan.
  CountLandingNeighbours();
  UpdateDoorLabels();
}
