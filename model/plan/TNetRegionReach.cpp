// Ventilation and door reachability: walks over the plan's rooms through the
// walls that let air or people pass, and the two vent commands of a room.
//
// Every walk enters each room (ventilation) or wall (doors, kinds) at most
// once per outermost call, so a pinched or damaged boundary cannot loop, and
// every reach mark is back to 1 when the outermost call returns.

#include <algorithm>

#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"

namespace {
// Compares addresses, not contents, so two equal rooms or walls still count as different.
template <class List, class T>
bool Contains(const List& Items, const T* Item)
{
  return std::find(Items.begin(), Items.end(), Item) != Items.end();
}

/// Sets a room's reach mark for the span of a walk and restores 1 on every way out.
class TReachMark {
public:
  explicit TReachMark(TNetRegion& R) : fRegion(R) { fRegion.ReachMark = 0; }
  // Writes 1 rather than the earlier value, so marks on the same room must not be nested.
  ~TReachMark() { fRegion.ReachMark = 1; }
  // A copy would put the mark back to 1 while the first holder's walk was still running.
  TReachMark(const TReachMark&) = delete;
  TReachMark& operator=(const TReachMark&) = delete;

private:
  TNetRegion& fRegion;
};
} // namespace

// A room without a plan has no neighbours; the walks below test for null before they go on.
TNetRegion* TNetRegion::RoomAcross(const TNetPath* Wall) const
{
  return Plan ? Plan->GetOtherRoomOfPath(this, Wall) : nullptr;
}

bool TNetRegion::IsOpenAir() { return Kind == rkGarden || Kind == rkOpenLanding || HasBalconyWall(); }

// Searches depth first in wall order, so Count belongs to the first chain found, not the shortest.
// An outside vent gives 1 and each vented wall passed on the way back adds 1: a room venting
// through one neighbour to the outside gets 2. An open-air room answers true without touching
// Count.
bool TNetRegion::HasOutsideVent(bool AllowThrough, int32_t& Count, std::vector<TNetRegion*>* Visited)
{
  ReachMark = 1;
  if (IsOpenAir())
    return true;
  std::vector<TNetRegion*> own;
  std::vector<TNetRegion*>& visited = Visited ? *Visited : own;
  visited.push_back(this);

  for (TNetPath* w : Paths) {
    if (!w->VentPresent)
      continue;
    if (w->IsOutsideWall()) {
      Count = 1;
      return true;
    }
    // A unit boundary stops the air unless it is a garden or light-well wall.
    if (AllowThrough && w->VentLowerUpper && (!w->UnitBoundary || w->GardenWall || w->LightWellWall)) {
      TNetRegion* across = RoomAcross(w);
      // A room that failed stays in visited and is not tried again by another route.
      if (across && !Contains(visited, across) && across->HasOutsideVent(true, Count, &visited)) {
        ++Count;
        return true;
      }
    }
  }

  // Rooms joined by open walls count as one space with this one.
  TReachMark mark(*this);
  // Runs only after the room's own vented walls have failed. Crossing an open wall adds nothing to
  // Count.
  for (TNetPath* w : Paths) {
    if (w->WallType != wtOpen)
      continue;
    TNetRegion* across = RoomAcross(w);
    if (!across || across->ReachMark == 0 || Contains(visited, across))
      continue;
    // Clears what a failed branch may have left in Count.
    Count = 0;
    if (across->HasOutsideVent(AllowThrough, Count, &visited))
      return true;
  }
  return false;
}

namespace {
// A vent with VentLowerUpper set counts as both lower and upper. Otherwise a nonzero VentLower
// makes it lower and zero makes it upper.
bool IsCalculatedOutsideVent(const TNetPath* W, bool Lower)
{
  return W->VentPresent && W->VentAdvanced && W->VentAutomatic &&
         (W->VentLowerUpper || (Lower ? W->VentLower != 0 : W->VentLower == 0)) && W->IsOutsideWall();
}
} // namespace

bool TNetRegion::HasOutsideLowerVent() const
{
  return std::any_of(Paths.begin(), Paths.end(), [](const TNetPath* w) { return IsCalculatedOutsideVent(w, true); });
}

bool TNetRegion::HasOutsideUpperVent() const
{
  return std::any_of(Paths.begin(), Paths.end(), [](const TNetPath* w) { return IsCalculatedOutsideVent(w, false); });
}

TNetPath* TNetRegion::GetFirstBoundaryPath() const
{
  for (TNetPath* w : Paths)
    if (w->Exterior || w->OpenAir)
      return w;
  return nullptr;
}

bool TNetRegion::HasDoor() const
{
  return AnyWallInTree([](const TNetPath* w) { return w->HasDoor(); });
}

// Remembers walls, not rooms: a room may be entered again by another wall, but the recursion ends
// once its open walls are used up.
bool TNetRegion::ReachesDoor(std::vector<TNetPath*>* Visited)
{
  if (HasDoor())
    return true;
  std::vector<TNetPath*> own;
  std::vector<TNetPath*>& visited = Visited ? *Visited : own;
  for (TNetPath* w : Paths) {
    if (w->WallType != wtOpen || Contains(visited, w))
      continue;
    visited.push_back(w);
    TNetRegion* across = RoomAcross(w);
    if (across && across->ReachesDoor(&visited))
      return true;
  }
  return false;
}

// Reached stays null when this room itself matches. For A to B to C with C matching, C leaves it
// null, B sets it to C, and A sees it set and keeps it.
bool TNetRegion::ReachesRoomKind(const TRoomKindSet& Kinds, bool& ViaNeighbour, std::vector<TNetPath*>* Visited,
                                 TNetRegion*& Reached)
{
  Reached = nullptr;
  // The size test comes first, so a kind beyond the set is no match and is not looked up.
  if (Kind < Kinds.size() && Kinds.test(Kind)) {
    ViaNeighbour = false;
    return true;
  }
  std::vector<TNetPath*> own;
  std::vector<TNetPath*>& visited = Visited ? *Visited : own;
  for (TNetPath* w : Paths) {
    if (!(w->WallType == wtOpen || (w->VentPresent && !w->Exterior)) || Contains(visited, w))
      continue;
    visited.push_back(w);
    TNetRegion* across = RoomAcross(w);
    bool via = false;
    if (across && across->ReachesRoomKind(Kinds, via, &visited, Reached)) {
      ViaNeighbour = true;
      if (!Reached)
        Reached = across;
      return true;
    }
  }
  return false;
}

// ViaNeighbour is written only when the answer is true.
bool TNetRegion::ReachesUndefinedRoom(bool& ViaNeighbour, std::vector<TNetPath*>* Visited)
{
  if (Kind == rkUndefined) {
    ViaNeighbour = false;
    return true;
  }
  std::vector<TNetPath*> own;
  std::vector<TNetPath*>& visited = Visited ? *Visited : own;
  for (TNetPath* w : Paths) {
    // Unlike in ReachesRoomKind, an exterior wall stops this walk even when it is open.
    if (!(w->WallType == wtOpen || w->VentPresent) || w->Exterior || Contains(visited, w))
      continue;
    visited.push_back(w);
    TNetRegion* across = RoomAcross(w);
    bool via = false;
    if (across && across->ReachesUndefinedRoom(via, &visited)) {
      ViaNeighbour = true;
      return true;
    }
  }
  return false;
}

bool TNetRegion::AddRoomVent(bool ThroughNeighbour)
{
  if (TNetPath* w = GetFirstBoundaryPath()) {
    w->AddVent();
    return true;
  }
  if (!ThroughNeighbour)
    return false;
  // Takes the first neighbour that has a boundary wall of its own, and vents both the shared wall
  // and that boundary wall. Neighbours without one are passed over before anything is added, so no
  // inner vent is left without its outer one.
  for (TNetPath* w : Paths) {
    if (w->UnitBoundary)
      continue;
    TNetRegion* across = RoomAcross(w);
    TNetPath* outside = across ? across->GetFirstBoundaryPath() : nullptr;
    if (!outside)
      continue;
    w->AddVent();
    outside->AddVent();
    return true;
  }
  return false;
}

// Does not fall back on a neighbour: without a boundary wall of its own the room gets no vent.
bool TNetRegion::AddBoilerRoomVent()
{
  TNetPath* w = GetFirstBoundaryPath();
  if (!w)
    return false;
  w->AddCalculatedVent();
  return true;
}
