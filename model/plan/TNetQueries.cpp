// What other parts of the program ask the plan: walls and rooms at a point,
// elevations, the rays of appliances and flues, the selection and the small
// commands on it, room kinds with landing numbers.

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/IPlanNetwork.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/BeforeChangeHook.h"
#include "project/INetwork.h"
#include "project/OxContext.h"
#include "project/TKatInfo.h"
#include "project/TurkishSort.h"

namespace {

/// The length of the rays of appliances and flues.
constexpr double RayLength = 500.0;

// For an arc wall this is still the middle of the straight line between its two end points, not a
// point on the curve.
TDoublePoint AxisMid(const TNetPath* W) { return MidPoint(W->StartPoint(), W->EndPoint()); }

/// P moved by D along the unit vector (UX, UY).
TDoublePoint Along(const TDoublePoint& P, double UX, double UY, double D)
{
  return DoublePoint(P.X + UX * D, P.Y + UY * D);
}

/// The far end of the side's ray from P2 (the ray always starts at P2);
/// false for a side outside 0-3 or coincident points.
bool RayEnd(const TDoublePoint& P1, const TDoublePoint& P2, int32_t Side, TDoublePoint& End)
{
  const double dx = P2.X - P1.X, dy = P2.Y - P1.Y;
  const double len = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length is refused as well as zero. Without this
  // test the divisions below would yield infinite or NaN directions.
  if (!(len > 0) || !std::isfinite(len))
    return false;
  const double ux = dx / len, uy = dy / len;
  switch (Side) {
  // Side 0 is measured from P1, backwards, while the callers start the ray at P2. With P1 = (0, 0)
  // and P2 = (10, 0) the four ends are (-500, 0), (510, 0), (10, -500) and (10, 500), so the ray
  // of side 0 is 510 long and the others 500.
  case 0: End = Along(P1, -ux, -uy, RayLength); return true;
  case 1: End = Along(P2, ux, uy, RayLength); return true;
  // The frame of P1 -> P2 has its Y axis to the left.
  case 2: End = Along(P2, uy, -ux, RayLength); return true;
  case 3: End = Along(P2, -uy, ux, RayLength); return true;
  default: return false;
  }
}

/// The crossing of the segment A-B with the wall's axis (shared end points do not count).
bool CrossesAxis(const TDoublePoint& A, const TDoublePoint& B, const TNetPath* W, TDoublePoint& IP)
{
  return SegmentIntersection(A, B, W->StartPoint(), W->EndPoint(), IP, false, false);
}

bool IsBalconyKind(uint8_t Kind) { return Kind == rkBalcony || Kind == rkTerrace; }

} // namespace

// --- Walls and rooms -----------------------------------------------------------------

TNetPath* TNet::FindPathOnAxisAt(const TDoublePoint& P) const
{
  // The first match in the order of Paths wins, so where two axes meet the result depends on that
  // order and not on which wall is nearer.
  for (const auto& w : Paths)
    if (PointOnSegment(w->StartPoint(), w->EndPoint(), P, 1, 2.0))
      return w.get();
  return nullptr;
}

bool TNet::IsOnAnyWall(const TDoublePoint& P)
{
  return std::any_of(Paths.begin(), Paths.end(), [&P](const auto& w) { return w->HitTest(P.X, P.Y); });
}

TNetPath* TNet::GetBottomPath(const std::vector<TNetPath*>& List) const
{
  TNetPath* best = nullptr;
  double bestKey = 0, bestX = 0;
  for (TNetPath* w : List) {
    const TDoublePoint m = AxisMid(w);
    const double key = WorkHeight - m.Y;
    if (!best || key < bestKey - 0.001 || (std::fabs(key - bestKey) <= 0.001 && m.X < bestX)) {
      best = w;
      bestKey = key;
      bestX = m.X;
    }
  }
  return best;
}

// Compares the middles of the axes, not the end points, so a long wall reaching further right can
// lose to a short one. On equal X the earlier wall in the list stays.
TNetPath* TNet::GetRightmostPath(const std::vector<TNetPath*>& List) const
{
  TNetPath* best = nullptr;
  double bestX = 0;
  for (TNetPath* w : List) {
    const double x = AxisMid(w).X;
    if (!best || x > bestX) {
      best = w;
      bestX = x;
    }
  }
  return best;
}

// Collects the far ends of the walls that share a node with Wall, apart by which of its nodes they
// share. Points are appended and the arrays are not cleared, so the caller decides what they hold
// at the start. A wall that joins both nodes of Wall adds a point to each array.
void TNet::GetPathNeighbourEnds(const TNetPath* Wall, TDoublePointArr& AtStart, TDoublePointArr& AtEnd) const
{
  if (!Wall)
    return;
  for (const auto& w : Paths) {
    if (w.get() == Wall)
      continue;
    if (TNetPoint* far = w->GetOtherPoint(Wall->StartNode); far && w->GetNodeEnd(Wall->StartNode))
      AtStart.push_back(far->Point());
    if (TNetPoint* far = w->GetOtherPoint(Wall->EndNode); far && w->GetNodeEnd(Wall->EndNode))
      AtEnd.push_back(far->Point());
  }
}

// Returns -1 when the plan has no structs, so a caller must test for a negative result before
// comparing it as a distance.
double TNet::DistanceToNearestStruct(const TDoublePoint& P) const
{
  double best = -1;
  for (const auto& s : Structs) {
    const double d = s->DistanceTo(P);
    if (best < 0 || d < best)
      best = d;
  }
  return best;
}

// Finds the room of this plan that lies over the given landing by comparing bounding boxes. When
// several shared landings are in use the numbers must agree too, because boxes alone could pair
// the wrong ones.
TNetRegion* TNet::FindMatchingLanding(TNetRegion* Landing) const
{
  if (!Landing)
    return nullptr;
  const TDoubleRect other = Landing->GetBoundsRect();
  const bool byNumber = OxContext::Global().MultipleSharedLandings;
  for (const auto& r : Rooms) {
    if (r->Kind != rkLanding || (byNumber && r->Number != Landing->Number))
      continue;
    // The shrunken box keeps landings that merely touch, or overlap by a sliver, from being taken
    // as the same one.
    TDoubleRect own = r->GetBoundsRect();
    ShrinkDoubleRect(own, 2);
    if (DoubleRectsIntersect(own, other))
      return r.get();
  }
  return nullptr;
}

// Steps through the duplex halls in the order of Rooms: null starts at the first room, and passing
// the last result back continues after it. The search does not wrap around, and a room that is not
// in the plan gives null.
TNetRegion* TNet::NextDuplexEntrance(const TNetRegion* Room) const
{
  size_t from = 0;
  if (Room) {
    const auto it = std::find_if(Rooms.begin(), Rooms.end(), [Room](const auto& r) { return r.get() == Room; });
    if (it == Rooms.end())
      return nullptr;
    from = static_cast<size_t>(it - Rooms.begin()) + 1;
  }
  for (size_t i = from; i < Rooms.size(); ++i)
    if (Rooms[i]->Kind == rkDuplexHall)
      return Rooms[i].get();
  return nullptr;
}

bool TNet::HasEarthquakeSensor() const
{
  return std::any_of(Paths.begin(), Paths.end(), [](const auto& w) { return w->HasEarthquakeSensor(); });
}

bool TNet::HasYekpareTemel() const
{
  return std::any_of(Rooms.begin(), Rooms.end(), [](const auto& r) { return r->SinglePieceFoundation != 0; });
}

// --- Elevations --------------------------------------------------------------------------

bool TNet::HasUnitKot() const
{
  return std::any_of(Units.begin(), Units.end(), [](const auto& u) { return u->Kot != 0; });
}

// Looks for the unit whose own elevation applies at P. A landing unit does not qualify, so a point
// on a landing, or inside a wall, falls back to the units on either side of the nearest wall, the
// first one that is not a landing being taken.
TNetRegion* TNet::GetKotUnitAt(const TDoublePoint& P)
{
  std::vector<TNetRegion*> units;
  for (const auto& u : Units)
    units.push_back(u.get());
  TNetRegion* u = GetRoomAt(P, &units);
  if (u && !u->LandingUnit)
    return u;
  const TNetPath* w = GetNearestPath(P);
  if (!w)
    return nullptr;
  TNetRegion* a = nullptr;
  TNetRegion* b = nullptr;
  w->GetAdjacentUnits(a, b);
  if (a && !a->LandingUnit)
    return a;
  if (b && !b->LandingUnit)
    return b;
  return nullptr;
}

// Adds the unit's Kot to the floor's bottom level, so a floor at 300 with a unit of Kot -20 gives
// 280. The plan's own BottomLevel serves when there is no Kat. Testing HasUnitKot first spares the
// unit search on plans where it could add nothing.
double TNet::GetKotAt(const TDoublePoint& P)
{
  double z = Kat() ? Kat()->BottomLevel() : BottomLevel;
  if (HasUnitKot())
    if (const TNetRegion* u = GetKotUnitAt(P))
      z += u->Kot;
  return z;
}

double TNet::GetTopAt(const TDoublePoint& P)
{
  double z = Kat() ? Kat()->TopLevel() : TopLevel;
  if (HasUnitKot())
    if (const TNetRegion* u = GetKotUnitAt(P))
      z += u->Kot;
  return z;
}

// --- Rays --------------------------------------------------------------------------------

int32_t TNet::FindOuterWallSide(const TDoublePoint& P1, const TDoublePoint& P2)
{
  // The room is looked up at P2, the start of the rays, and only its walls are tried. Without a
  // room there the answer is -1, the same as when no ray meets a suitable wall.
  TNetRegion* room = GetRoomAt(P2);
  if (!room)
    return -1;
  const bool balcony = room->HasBalconyWall();
  int32_t side = -1;
  double best = 0;
  for (const TNetPath* w : room->Paths) {
    // A wall counts as outer when it is exterior, or when it faces open air and the room is not
    // itself a balcony. From a balcony, an open-air wall that is not exterior is therefore passed
    // over.
    if (!w->Exterior && !(w->OpenAir && !balcony))
      continue;
    for (int32_t s = 0; s < 4; ++s) {
      TDoublePoint end, ip;
      if (!RayEnd(P1, P2, s, end) || !CrossesAxis(P2, end, w, ip))
        continue;
      // The nearest crossing over all walls and sides wins. The strict comparison keeps the
      // earlier wall, and within a wall the lower side number, on equal distances.
      const double d = PointDistance(P2, ip, true);
      if (side < 0 || d < best) {
        side = s;
        best = d;
      }
    }
  }
  return side;
}

// Casts one ray from P2 to the given side and returns the nearest wall of P2's room that it
// crosses. Distance runs from P2 to the axis, whereas Hit lies 4 units beyond the axis. On a null
// result neither output is written.
TNetPath* TNet::FindWallHitOnSide(const TDoublePoint& P1, const TDoublePoint& P2, int32_t Side, TDoublePoint& Hit,
                                  double& Distance)
{
  TDoublePoint end;
  if (!RayEnd(P1, P2, Side, end))
    return nullptr;
  TNetRegion* room = GetRoomAt(P2);
  if (!room)
    return nullptr;
  TNetPath* found = nullptr;
  TDoublePoint at;
  for (TNetPath* w : room->Paths) {
    TDoublePoint ip;
    if (!CrossesAxis(P2, end, w, ip))
      continue;
    const double d = PointDistance(P2, ip, true);
    // Distance doubles as the best value so far. Its incoming value is never read, because the
    // first crossing is taken before the comparison is reached.
    if (!found || d < Distance) {
      found = w;
      Distance = d;
      at = ip;
    }
  }
  if (found) {
    const double len = RayLength;
    const TDoublePoint dir = DoublePoint((end.X - P2.X) / len, (end.Y - P2.Y) / len);
    // Side 0 runs past P1, so its direction is not of length 1 over 500.
    const double norm = std::hypot(dir.X, dir.Y);
    Hit = Along(at, dir.X / norm, dir.Y / norm, 4.0);
  }
  return found;
}

// Extends the line from A through B and finds the first ordinary or glass wall past B, in the
// whole plan rather than in one room. Garden walls are ignored. Hit is written only when a wall is
// found.
TNetPath* TNet::FindWallBehind(const TDoublePoint& A, const TDoublePoint& B, TDoublePoint& Hit) const
{
  const double dx = B.X - A.X, dy = B.Y - A.Y;
  const double len = std::hypot(dx, dy);
  if (!(len > 0) || !std::isfinite(len))
    return nullptr;
  const TDoublePoint end = Along(B, dx / len, dy / len, RayLength);
  TNetPath* found = nullptr;
  double best = 0;
  for (const auto& w : Paths) {
    if ((w->WallType != wtNormal && w->WallType != wtGlass) || w->GardenWall)
      continue;
    TDoublePoint ip;
    if (!CrossesAxis(B, end, w.get(), ip))
      continue;
    // Measured from A although the ray starts at B. Since the crossing lies on the line beyond B,
    // this adds the same length to every candidate and leaves their order unchanged.
    const double d = PointDistance(A, ip, true);
    if (!found || d < best) {
      found = w.get();
      best = d;
      Hit = ip;
    }
  }
  return found;
}

// --- Selection ---------------------------------------------------------------------------

TNetRegion* TNet::GetSelectedRegion() const
{
  // SelIndex counts from 1, so 0 means no element, and the upper bound guards against an index
  // left over from a longer list.
  if (SelKind != skRoom || SelIndex < 1 || SelIndex > static_cast<int32_t>(Rooms.size()))
    return nullptr;
  return Rooms[static_cast<size_t>(SelIndex - 1)].get();
}

// Returns the wall only when the selection means the wall itself: a selected vent, device, outlet
// or opening on it gives null, so a command meant for the part does not act on the whole wall.
TNetPath* TNet::GetSelectedPlainPath() const
{
  TNetPath* w = SelectedPath();
  if (!w || w->VentSelected || w->DeviceSelected || w->Outlet1.Selected || w->Outlet2.Selected ||
      w->GetSelectedOpening())
    return nullptr;
  return w;
}

TNetDoor* TNet::GetSelectedDoor() const
{
  const TNetPath* w = SelectedPath();
  TNetDoor* d = w ? w->GetSelectedOpening() : nullptr;
  return d && !d->Window ? d : nullptr;
}

TNetDoor* TNet::GetSelectedWindow() const
{
  const TNetPath* w = SelectedPath();
  TNetDoor* d = w ? w->GetSelectedOpening() : nullptr;
  return d && d->Window ? d : nullptr;
}

namespace {

// Applies the same 1-based range test as the other selection lookups. The column and row getters
// cast its result, so a struct of the other type gives them null.
TNetStruct* SelectedStruct(const TNet& Plan)
{
  if (Plan.SelKind != skStruct || Plan.SelIndex < 1 || Plan.SelIndex > static_cast<int32_t>(Plan.Structs.size()))
    return nullptr;
  return Plan.Structs[static_cast<size_t>(Plan.SelIndex - 1)].get();
}

} // namespace

TNetCol* TNet::GetSelectedCol() const { return dynamic_cast<TNetCol*>(SelectedStruct(*this)); }

TNetRow* TNet::GetSelectedRow() const { return dynamic_cast<TNetRow*>(SelectedStruct(*this)); }

// SelKind names one kind at a time, so at most one of these branches applies. With nothing usable
// selected, the centre of the whole plan's bounds is returned, so callers get a point in either
// case.
TDoublePoint TNet::GetSelectionPoint()
{
  if (SelKind == skStairs && SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Stairs.size())) {
    TDoubleRect r;
    Stairs[static_cast<size_t>(SelIndex - 1)]->GetBoundsRect(r);
    return DoubleRectCenter(r);
  }
  if (TNetRegion* room = GetSelectedRegion())
    return room->GetLabelPoint();
  if (const TNetPath* w = SelectedPath())
    return AxisMid(w);
  if (const TNetCol* c = GetSelectedCol(); c && c->Node)
    return c->Node->Point();
  if (const TNetRow* b = GetSelectedRow(); b && b->StartNode && b->EndNode)
    return MidPoint(b->StartNode->Point(), b->EndNode->Point());
  TDoubleRect r;
  GetBoundsRect(r);
  return DoubleRectCenter(r);
}

// The offset leaves the wall graph as it is, so the regions are kept and only their shapes are
// renewed, without a full rebuild. The hook must run before the wall changes.
void TNet::OffsetSelectedPath(double Distance)
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  w->AddUserOffset(Distance);
  Refresh();
  UpdateRegionShapes(GetEngine(), false);
}

void TNet::SetSelectedPathThickness(double Thickness)
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  w->SetThickness(Thickness);
  Refresh();
  UpdateRegionShapes(GetEngine(), false);
}

// Unlike an offset, reversing an arc goes through the full rebuild. Unit kinds are not inferred
// again.
void TNet::FlipSelectedArc()
{
  TNetPath* w = SelectedPath();
  if (!w || !w->IsArc)
    return;
  w->ArcReversed = w->ArcReversed ? 0 : 1;
  Refresh();
  RebuildRegions(GetEngine(), false);
}

void TNet::MakeSelectedPathOpen()
{
  TNetPath* w = SelectedPath();
  if (!w || w->Exterior)
    return;
  w->WallType = wtOpen;
  Refresh();
  RebuildRegions(GetEngine(), false);
}

void TNet::AddColumnsAtSelection()
{
  TNetPath* w = SelectedPath();
  TNetRegion* room = GetSelectedRegion();
  if (!w && !room)
    return;
  BeforeChangeHook::Call();
  // The wall takes precedence over the room. The hook above runs once, even when the columns of a
  // whole room are added.
  if (w)
    w->AddEndColumns();
  else
    for (TNetPath* rw : room->Paths)
      rw->AddEndColumns();
  Refresh();
}

void TNet::SplitSelectedPathAt(const TDoublePoint& P)
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  double x = P.X, y = P.Y;
  // P is moved onto the line through the wall's ends first, so the new node does not lie beside
  // the axis when P does.
  ProjectOntoLine(w->StartPoint(), w->EndPoint(), x, y);
  GetOrAddNodeAt(DoublePoint(x, y), false);
  Refresh();
  RebuildRegions(GetEngine(), false);
}

// Translates the neighbour's pointer back into a 1-based index in Rooms. Without a neighbour, or
// for a direction outside 0-3, the selection stays as it was.
void TNet::SelectNeighbourRoom(int32_t Direction)
{
  TNetRegion* room = GetSelectedRegion();
  if (!room)
    return;
  TNetRegion* next = nullptr;
  switch (Direction) {
  case 0: next = room->GetNeighbourYPlus(); break;
  case 1: next = room->GetNeighbourXMinus(); break;
  case 2: next = room->GetNeighbourXPlus(); break;
  case 3: next = room->GetNeighbourYMinus(); break;
  default: return;
  }
  for (size_t i = 0; next && i < Rooms.size(); ++i)
    if (Rooms[i].get() == next) {
      SelKind = skRoom;
      SelIndex = static_cast<int32_t>(i) + 1;
    }
}

// --- Room kinds and landings -------------------------------------------------------------

void TNet::SetRoomKind(TNetRegion* Room, uint8_t Kind)
{
  if (!Room || Kind >= RoomKindCount)
    return;
  // The old kind is needed further down, to turn balcony walls back and to see whether the room
  // has just become a landing.
  const uint8_t old = Room->Kind;
  Room->Kind = Kind;
  Room->Name = RoomKindNames[Kind].toString();
  if (IsBalconyKind(Kind)) {
    // Exterior walls of a balcony or terrace become straight balcony walls without openings.
    // Leaving that kind sets the wall type back to normal, but the removed openings and the arc do
    // not return.
    for (TNetPath* w : Room->Paths)
      if (w->Exterior) {
        w->IsArc = 0;
        w->WallType = wtBalcony;
        w->ClearOpenings();
      }
    Refresh();
  } else if (IsBalconyKind(old)) {
    for (TNetPath* w : Room->Paths)
      if (w->Exterior)
        w->WallType = wtNormal;
    Refresh();
  }
  // Cleared before the landings are examined, so that this room's previous number does not count
  // as taken in the search for a free one.
  Room->Number = 0;
  const int32_t n = CountSharedLandings();
  const OxContext& ctx = OxContext::Global();
  if (Kind == rkLanding && old != rkLanding && n > 1) {
    const int32_t free = FirstFreeLandingNumber();
    // With MaxSharedLandings 2 and three landings the new one gets 3. With a maximum of 3, two
    // landings and number 1 in use, it gets the first free number, 2.
    Room->Number = ctx.MaxSharedLandings < n ? ctx.MaxSharedLandings + 1 : (free == 0 ? 1 : free);
  } else if (n == 1 && !ctx.MultipleSharedLandings && Kind == rkLanding) {
    Room->Number = 1;
  }
  RebuildRegions(GetEngine(), false);
}

void TNet::SetSelectedRoomKind(const QString& Name)
{
  TNetRegion* room = GetSelectedRegion();
  if (!room)
    return;
  // A name that matches no kind leaves this at 0, so the room is then set to kind 0 rather than
  // left alone.
  uint8_t kind = 0;
  for (size_t i = 0; i < RoomKindNames.size(); ++i)
    if (RoomKindNames[i] == Name) {
      kind = static_cast<uint8_t>(i);
      break;
    }
  SetRoomKind(room, kind);
}

void TNet::CycleSelectedRoomKind(bool Backwards)
{
  const TNetRegion* room = GetSelectedRegion();
  if (!room || room->Kind >= RoomKindCount)
    return;
  const QStringList& names = SortedRoomKinds();
  const int count = static_cast<int>(names.size());
  if (count == 0)
    return;
  int i = static_cast<int>(names.indexOf(RoomKindNames[room->Kind].toString()));
  auto step = [&] {
    // A name missing from the sorted list gives -1, which steps to the first entry going forwards
    // and to the last going backwards.
    i = Backwards ? (i <= 0 ? count - 1 : i - 1) : (i + 1) % count;
  };
  step();
  // Balconies, terraces and duplex entrances are set on purpose, never by cycling.
  for (int guard = 0; guard < 3 && (names[i] == QLatin1String("BALKON") || names[i] == QLatin1String("TERAS") ||
                                     names[i] == QLatin1String("DBLX.ANTRE"));
       ++guard)
    step();
  // Three extra steps are enough even when the three excluded names stand next to each other in
  // the sorted list.
  SetSelectedRoomKind(names[i]);
}

namespace {

/// The first letter in lower case, "ç" counting as "c".
QString FirstLetter(const QString& Text)
{
  QString c = Text.left(1).toLower();
  if (c == QStringLiteral("ç"))
    c = QStringLiteral("c");
  return c;
}

} // namespace

// Takes the first sorted kind whose initial does not come before the typed letter. If the initials
// are a, b and d, typing c selects the d entry, and a letter past the last initial changes
// nothing.
void TNet::SetSelectedRoomKindByLetter(const QString& Text)
{
  if (Text.isEmpty() || !GetSelectedRegion())
    return;
  const QString letter = FirstLetter(Text);
  for (const QString& name : SortedRoomKinds())
    if (TurkishCompareText(FirstLetter(name), letter) >= 0) {
      SetSelectedRoomKind(name);
      return;
    }
}

int32_t TNet::CountSharedLandings() const
{
  return static_cast<int32_t>(
      std::count_if(Rooms.begin(), Rooms.end(), [](const auto& r) { return r->IsSharedLanding(); }));
}

// With a maximum of 3 and numbers 1 and 3 in use this returns 2. When every number is taken it
// returns 1, so the result may be a duplicate.
int32_t TNet::FirstFreeLandingNumber() const
{
  const int32_t largest = OxContext::Global().MaxSharedLandings;
  for (int32_t k = 1; k <= largest; ++k)
    if (std::none_of(Rooms.begin(), Rooms.end(), [k](const auto& r) { return r->IsSharedLanding() && r->Number == k; }))
      return k;
  return 1;
}

void TNet::ResetLandingNumbers()
{
  for (const auto& r : Rooms)
    r->Number = 1;
}

// --- Upkeep ------------------------------------------------------------------------------

void TNet::SetDefaultThicknesses(double Interior, double Exterior, double Boundary)
{
  InteriorThickness = Interior;
  ExteriorThickness = Exterior;
  BoundaryThickness = Boundary;
  Refresh();
  FreeRegion();
}

// The plan owns the room. The returned pointer dies with it, at the latest at the next rebuild,
// which replaces the whole list.
TNetRegion* TNet::AddRoom()
{
  Rooms.push_back(std::make_unique<TNetRegion>(this));
  return Rooms.back().get();
}

void TNet::ClearStairs() { Stairs.clear(); }

// The region objects and their data stay in the lists; what each of them and each wall holds
// through FreeRegions is let go, along with the region of all walls.
void TNet::FreeAllRegions()
{
  for (auto* list : {&Rooms, &Units, &Outlines, &Outlines2})
    for (const auto& r : *list)
      r->FreeRegions();
  WallsRegion.reset();
  for (const auto& w : Paths)
    w->FreeRegions();
}

// --- The service box of a new project ------------------------------------------------------

bool TNet::PlaceServiceBox(INetwork* Network, int32_t ElevationCm)
{
  if (Paths.empty())
    return false;
  std::vector<TNetPath*> all;
  for (const auto& w : Paths)
    all.push_back(w.get());
  // Cannot be null here, because the list was filled from Paths, which was found not to be empty.
  const TNetPath* w = GetBottomPath(all);
  // From the end of smaller X (the start node on equal X), a quarter along.
  const bool fromEnd = w->EndPoint().X < w->StartPoint().X;
  const TDoublePoint a = fromEnd ? w->EndPoint() : w->StartPoint();
  const TDoublePoint b = fromEnd ? w->StartPoint() : w->EndPoint();
  const TDoublePoint q = PointAlong(a, b, true, w->GetLength() / 4);
  // A null network, or one that does not implement IPlanNetwork, falls back to the plan's own pipe
  // network.
  IPlanNetwork* net = Network ? dynamic_cast<IPlanNetwork*>(Network) : nullptr;
  if (!net)
    net = PlanPipe();
  // The chosen wall has the largest middle Y, so adding to Y moves away from the building. For a
  // wall 20 thick the box stands 11 from the axis, 1 beyond the wall's face.
  if (net)
    net->StartAtServiceBox(q.X, q.Y + w->GetThickness() / 2 + 1, ElevationCm);
  return false;
}
