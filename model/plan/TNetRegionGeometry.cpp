// A region's geometry and quantities: outlines, point tests, bounds, the
// label point, inclusion, neighbours, areas, volumes, the network's parts
// standing in it, device and kind tests and the wall marking.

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

namespace {
template <class List, class T>
bool Has(const List& Items, const T* Item)
{
  return std::find(Items.begin(), Items.end(), Item) != Items.end();
}

/// The value in m2 of an area in square drawing units at length scale S.
double SquareMetres(double A, double S) { return A / 1000.0 / 1000.0 * S * S; }

void BoundsOf(const TDoublePointArr& Points, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
  // An empty list leaves a zero box at the origin. PointArrayBounds takes the maxima before the
  // minima, hence the changed argument order.
  MinX = MinY = MaxX = MaxY = 0;
  if (Points.empty())
    return;
  PointArrayBounds(Points, MaxX, MaxY, MinX, MinY);
}
} // namespace

// ---------------------------------------------------------------------------
// Outlines
// ---------------------------------------------------------------------------

void TNetRegion::WalkWalls(const std::function<void(const TNetPath*, bool)>& F) const
{
  // F receives the walls in chain order, with true when a wall is passed from StartNode to
  // EndNode. For AB followed by a wall stored as CB the calls are (AB, true) and (CB, false). If
  // the first two walls share no node, F is not called and the outlines built on this walk stay
  // empty.
  if (Paths.size() < 2)
    return;
  const TNetPath* first = Paths[0];
  const TNetPath* second = Paths[1];
  const TNetPoint* current = nullptr;
  if (second->GetNodeEnd(first->StartNode) != 0) {
    F(first, false);
    current = first->StartNode;
  } else if (second->GetNodeEnd(first->EndNode) != 0) {
    F(first, true);
    current = first->EndNode;
  } else {
    return;
  }
  for (size_t i = 1; i < Paths.size(); ++i) {
    const TNetPath* w = Paths[i];
    if (current == w->StartNode) {
      F(w, true);
      current = w->EndNode;
    } else if (current == w->EndNode) {
      F(w, false);
      current = w->StartNode;
    }
  }
}

// OutlinePoints is working storage shared with BuildAxisPolygon: whichever ran last decides what
// it holds. Point tests and area calculations rebuild it too, so do not keep a reference to it
// across such calls.
void TNetRegion::BuildFaceOutline()
{
  OutlinePoints.clear();
  bool first = true;
  WalkWalls([&](const TNetPath* w, bool forwards) {
    // Face B from start to end, or face A from end to start.
    w->AppendFaceOutline(OutlinePoints, forwards ? 2 : 1, first);
    first = false;
  });
}

void TNetRegion::BuildAxisPolygon()
{
  OutlinePoints.clear();
  bool first = true;
  WalkWalls([&](const TNetPath* w, bool forwards) {
    w->AppendFaceOutline(OutlinePoints, forwards ? 4 : 5, first);
    first = false;
  });
}

// The points form a Bezier path and not a plain polygon, so they must go through
// BezierPathToPolyline before a point test, or through CreateBezierRegion for a screen region. A
// copy stays in ArcOutline, which PointInOutline reuses while ArcOutlineValid is set.
void TNetRegion::BuildAxisOutline(TDoublePointArr& Points)
{
  Points.clear();
  bool first = true;
  WalkWalls([&](const TNetPath* w, bool forwards) {
    w->AppendFaceOutline(Points, forwards ? 4 : 5, first);
    first = false;
  });
  ArcOutline = Points;
}

// Freezes the present shape. From here on PointInOutline and IsInside read OldOutline and no
// longer follow the walls, so later wall changes do not move the region. With an arc the flattened
// axis outline is kept, otherwise the face outline.
void TNetRegion::MarkOld()
{
  TDoublePointArr axis;
  if (HasArcPath()) {
    BuildAxisOutline(axis);
    BezierPathToPolyline(axis, OldOutline, 20);
  } else {
    BuildFaceOutline();
    OldOutline = OutlinePoints;
  }
  Old = true;
}

// Tests the outer outline alone and ignores holes; ContainsPoint takes those out. An arc in a hole
// is enough to switch to the axis outline, since HasArcPath searches the holes as well.
bool TNetRegion::PointInOutline(double X, double Y)
{
  const TDoublePoint p = DoublePoint(X, Y);
  if (Old)
    return PointInPolygon(OldOutline, p);
  if (HasArcPath()) {
    TDoublePointArr axis;
    if (ArcOutlineValid)
      axis = ArcOutline;
    else
      BuildAxisOutline(axis);
    TDoublePointArr flat;
    BezierPathToPolyline(axis, flat, 20);
    return PointInPolygon(flat, p);
  }
  BuildFaceOutline();
  return PointInPolygon(OutlinePoints, p);
}

bool TNetRegion::ContainsPoint(double X, double Y)
{
  std::vector<const TNetRegion*> seen;
  return ContainsPointIn(X, Y, seen);
}

bool TNetRegion::ContainsPointIn(double X, double Y, std::vector<const TNetRegion*>& Seen)
{
  // A hole nesting that leads back to a region answers outside there.
  if (Has(Seen, this))
    return false;
  Seen.push_back(this);
  // Coordinates that are not finite are rejected before they reach the polygon test.
  if (!std::isfinite(X) || !std::isfinite(Y) || !PointInOutline(X, Y))
    return false;
  // WallsRegion is in device coordinates, so the point is converted first. A point on a drawn wall
  // belongs to no room here, but this is checked only for regions with holes.
  if (!Holes.empty() && Plan && Plan->WallsRegion) {
    if (TVRDrawEngine* engine = Plan->GetEngine()) {
      const TPoint d = engine->WorldToDevicePoint(DoublePoint(X, Y));
      if (Plan->WallsRegion->Contains(d.X, d.Y))
        return false;
    }
  }
  // The recursion alternates with depth: a point in a hole is outside, but a point in a hole of
  // that hole is outside the hole and so counts as inside this region again.
  for (TNetRegion* h : Holes)
    if (h && h->ContainsPointIn(X, Y, Seen))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Bounds and label point
// ---------------------------------------------------------------------------

void TNetRegion::GetBounds(double& MinX, double& MinY, double& MaxX, double& MaxY)
{
  // Measures the ends of the wall faces on this region's side and not the wall axes. An arc
  // contributes its two ends only, so its bulge can reach beyond the box.
  TDoublePointArr points;
  for (const TNetPath* w : Paths) {
    TDoublePoint s, e;
    w->GetFaceTowardRoom(this, s, e);
    points.push_back(s);
    points.push_back(e);
  }
  BoundsOf(points, MinX, MinY, MaxX, MaxY);
}

TDoubleRect TNetRegion::GetBoundsRect()
{
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  return DoubleRect(minX, minY, maxX, maxY);
}

// This is the centre of the bounding box of the nodes, which can lie outside a bent region.
// Without nodes it is (0, 0).
TDoublePoint TNetRegion::GetNodeBoundsCentre() const
{
  std::vector<TNetPoint*> nodes;
  GetNodeList(nodes);
  TDoublePointArr points;
  for (const TNetPoint* n : nodes)
    points.push_back(n->Point());
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  BoundsOf(points, minX, minY, maxX, maxY);
  return DoublePoint((minX + maxX) / 2, (minY + maxY) / 2);
}

// A closed ring lists its first node twice, and both entries count. Corners with X 0, 4, 4, 0 and
// the closing 0 give a mean X of 8 / 5 = 1.6.
TDoublePoint TNetRegion::GetNodeMean() const
{
  std::vector<TNetPoint*> nodes;
  GetNodeList(nodes);
  if (nodes.empty())
    return DoublePoint(0, 0);
  double x = 0, y = 0;
  for (const TNetPoint* n : nodes) {
    x += n->X;
    y += n->Y;
  }
  return DoublePoint(x / static_cast<double>(nodes.size()), y / static_cast<double>(nodes.size()));
}

// Candidates are tried from the best placed to the last resort. In an L-shaped room the box centre
// may fall into the notch, and then the node mean is tried. The final point beside the first wall
// is returned without a containment test.
TDoublePoint TNetRegion::GetLabelPoint()
{
  const TDoublePoint centre = GetNodeBoundsCentre();
  if (ContainsPoint(centre.X, centre.Y))
    return centre;
  const TDoublePoint mean = GetNodeMean();
  if (ContainsPoint(mean.X, mean.Y))
    return mean;
  if (Paths.empty())
    return mean;
  return OffsetPoint(MidPoint(Paths[0]->StartPoint(), Paths[0]->EndPoint()), 4.0, 12.0);
}

void TNetRegion::ValidateLabelOffset()
{
  // The offset is relative to the label point, which moves with the walls. An offset that was
  // inside before can therefore lead out of the region after a change, and then both parts go back
  // to zero.
  const TDoublePoint p = GetLabelPoint();
  if (!ContainsPoint(p.X + LabelOffsetX, p.Y + LabelOffsetY)) {
    LabelOffsetX = 0;
    LabelOffsetY = 0;
  }
}

// ---------------------------------------------------------------------------
// Inclusion and contact
// ---------------------------------------------------------------------------

bool TNetRegion::IsInside(TNetRegion* Other)
{
  if (!Other || Other == this)
    return false;
  // A frozen outline takes precedence on either side. Otherwise the axis outlines are rebuilt and
  // flattened, which also refreshes ArcOutline in both regions.
  TDoublePointArr own, other, ownFlat, otherFlat;
  if (Old) {
    ownFlat = OldOutline;
  } else {
    BuildAxisOutline(own);
    BezierPathToPolyline(own, ownFlat, 15);
  }
  if (Other->Old) {
    otherFlat = Other->OldOutline;
  } else {
    Other->BuildAxisOutline(other);
    BezierPathToPolyline(other, otherFlat, 15);
  }
  if (ownFlat.empty() || otherFlat.size() < 3)
    return false;
  // Only two opposite corners of the own bounding box are tested, not the outline itself. They are
  // pulled inwards first, because regions that share walls would otherwise be compared exactly on
  // the boundary.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  BoundsOf(ownFlat, minX, minY, maxX, maxY);
  TDoublePoint a = DoublePoint(minX, minY);
  TDoublePoint b = DoublePoint(maxX, maxY);
  ShortenSegment(a, b, 0.5);
  return PointInPolygon(otherFlat, a) && PointInPolygon(otherFlat, b);
}

// Compares screen regions, so BuildOutlineRegion or UpdateDisplayRegion must have run for both.
// Without a display region on either side the answer is false.
bool TNetRegion::Overlaps(const TNetRegion* Other) const
{
  if (!Other || !DisplayRegion || !Other->DisplayRegion)
    return false;
  TRegion common;
  common.Combine(*DisplayRegion, *Other->DisplayRegion, rcAnd);
  return !common.IsEmpty();
}

void TNetRegion::CollectRoomsInside(std::vector<TNetRegion*>& List)
{
  if (!Plan)
    return;
  for (const auto& r : Plan->Rooms)
    if (r.get() != this && r->IsInside(this))
      List.push_back(r.get());
}

// A wall with both ends on the boundary is taken as it is, one with a single end there needs its
// other end in the outline, and a free wall needs both ends in it. Holes are not excluded, so
// walls within them are collected too. Entries already in List are kept and not repeated.
void TNetRegion::CollectPathsInside(std::vector<TNetPath*>& List)
{
  if (!Plan)
    return;
  auto add = [&List](TNetPath* w) {
    if (!Has(List, w))
      List.push_back(w);
  };
  for (const auto& wp : Plan->Paths) {
    TNetPath* w = wp.get();
    const bool s = HasNode(w->StartNode);
    const bool e = HasNode(w->EndNode);
    if ((s && e) || (s && PointInOutline(w->EndNode->X, w->EndNode->Y)) ||
        (e && PointInOutline(w->StartNode->X, w->StartNode->Y)) ||
        (!s && !e && PointInOutline(w->StartNode->X, w->StartNode->Y) &&
         PointInOutline(w->EndNode->X, w->EndNode->Y)))
      add(w);
  }
  for (TNetPath* w : Paths)
    add(w);
}

bool TNetRegion::TouchesSegment(const TDoublePoint& P1, const TDoublePoint& P2)
{
  for (const TNetPath* w : Paths)
    if (w->IntersectsSegment(P1, P2))
      return true;
  // A segment that meets none of the boundary walls has both ends on the same side of the outline,
  // so testing one end is enough here.
  return ContainsPoint(P1.X, P1.Y);
}

// The line from the middle of face A to the middle of face B is extended past face B, and that
// point is tested. The answer thus tells whether the region lies beyond face B. A null wall gives
// false here and in IsInsideFacePath, so the two are opposites only for a real wall.
bool TNetRegion::IsOutsideFacePath(const TNetPath* Wall)
{
  if (!Wall)
    return false;
  TDoublePoint m1 = MidPoint(Wall->FaceAStart, Wall->FaceAEnd);
  TDoublePoint m2 = MidPoint(Wall->FaceBStart, Wall->FaceBEnd);
  ExtendSegment(m1, m2, 2.0);
  return !ContainsPoint(m2.X, m2.Y);
}

bool TNetRegion::IsInsideFacePath(const TNetPath* Wall)
{
  if (!Wall)
    return false;
  TDoublePoint m1 = MidPoint(Wall->FaceAStart, Wall->FaceAEnd);
  TDoublePoint m2 = MidPoint(Wall->FaceBStart, Wall->FaceBEnd);
  ExtendSegment(m1, m2, 2.0);
  return ContainsPoint(m2.X, m2.Y);
}

// Directions: 0 +Y, 1 -X, 2 +X, 3 -Y.
TNetRegion* TNetRegion::NeighbourIn(int32_t Direction, const std::vector<TNetRegion*>* List)
{
  if (!List && !Plan)
    return nullptr;
  if (!Plan)
    return nullptr;
  TDoublePointArr ends;
  for (const TNetPath* w : Paths) {
    ends.push_back(w->StartPoint());
    ends.push_back(w->EndPoint());
  }
  if (ends.empty())
    return nullptr;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  BoundsOf(ends, minX, minY, maxX, maxY);
  const TDoublePoint centre = DoublePoint((minX + maxX) / 2, (minY + maxY) / 2);
  // Directions 0 and 3 compare Y, the other two compare X. Walls of orientation 0 are passed over
  // for Y and those of orientation 1 for X; other orientations are considered for both.
  const bool alongY = Direction == 0 || Direction == 3;
  const TDoublePoint own = GetLabelPoint();
  for (TNetPath* w : Paths) {
    const int32_t o = w->GetOrientation();
    if (alongY ? o == 0 : o == 1)
      continue;
    // Two tests must agree: the wall lies beyond the centre of this region, and the room behind it
    // has its label point further that way. For direction 0 with centre and own label at Y 100, a
    // wall at 180 and a neighbour label at 240 pass. The first such room in wall order is
    // returned, not the nearest.
    const TDoublePoint m = MidPoint(w->StartPoint(), w->EndPoint());
    const bool beyond = Direction == 0   ? m.Y > centre.Y
                        : Direction == 1 ? m.X < centre.X
                        : Direction == 2 ? m.X > centre.X
                                         : m.Y < centre.Y;
    if (!beyond)
      continue;
    TNetRegion* across = Plan->GetOtherRoomOfPath(this, w);
    if (!across)
      continue;
    const TDoublePoint q = across->GetLabelPoint();
    const bool further = Direction == 0   ? q.Y > own.Y
                         : Direction == 1 ? q.X < own.X
                         : Direction == 2 ? q.X > own.X
                                          : q.Y < own.Y;
    if (further)
      return across;
  }
  return nullptr;
}

TNetRegion* TNetRegion::GetNeighbourYPlus(const std::vector<TNetRegion*>* List) { return NeighbourIn(0, List); }
TNetRegion* TNetRegion::GetNeighbourXMinus(const std::vector<TNetRegion*>* List) { return NeighbourIn(1, List); }
TNetRegion* TNetRegion::GetNeighbourXPlus(const std::vector<TNetRegion*>* List) { return NeighbourIn(2, List); }
TNetRegion* TNetRegion::GetNeighbourYMinus(const std::vector<TNetRegion*>* List) { return NeighbourIn(3, List); }

// ---------------------------------------------------------------------------
// Quantities
// ---------------------------------------------------------------------------

double TNetRegion::ComputeArea()
{
  std::vector<const TNetRegion*> seen;
  return ComputeAreaIn(seen);
}

double TNetRegion::ComputeAreaIn(std::vector<const TNetRegion*>& Seen)
{
  // A hole nesting that leads back to a region measures it once.
  if (Has(Seen, this))
    return 0;
  Seen.push_back(this);
  // Without a plan a length scale of 50 is assumed. At that scale an outline of 100 by 80 drawing
  // units has 8000 square units, and 8000 / 1000000 * 50 * 50 gives 20 m2.
  const double s = Plan ? static_cast<double>(Plan->LengthScale()) : 50.0;
  BuildFaceOutline();
  double area = SquareMetres(PolygonArea(OutlinePoints), s);
  // A single hole is subtracted with its own holes already taken out of it. From two holes on they
  // may touch, so HolesArea measures them together.
  if (Holes.size() < 2) {
    for (TNetRegion* h : Holes)
      if (h)
        area -= h->ComputeAreaIn(Seen);
  } else {
    area -= HolesArea();
  }
  // Holes that measure more than the outline give zero and not a negative area.
  return area < 0 ? 0 : area;
}

double TNetRegion::HolesArea()
{
  // Touching holes are measured together, so a wall they share is not
  // subtracted twice: their walls are traced again as outlines.
  if (!Plan)
    return 0;
  // Each wall enters the list once even if two holes share it. Only the boundary walls of the
  // direct holes are used, not those of holes nested in them.
  std::vector<TNetPath*> walls;
  for (TNetRegion* h : Holes)
    if (h && h != this)
      for (TNetPath* w : h->Paths)
        if (!Has(walls, w))
          walls.push_back(w);
  // The traced regions belong to this vector and are gone on return, so no pointer to them may be
  // kept.
  std::vector<std::unique_ptr<TNetRegion>> outlines;
  Plan->TraceRegions(walls, outlines, false, true);
  double sum = 0;
  for (const auto& o : outlines)
    sum += o->ComputeArea();
  return sum;
}

double TNetRegion::GetVolume(bool Join, std::vector<TNetRegion*>* Visited, bool* OpenAir)
{
  const double s = Plan ? static_cast<double>(Plan->LengthScale()) : 50.0;
  const double height = Plan ? Plan->TopLevel - Plan->BottomLevel : 0;
  // The levels are in drawing units, so the scale turns the height into metres: 60 units at scale
  // 50 are 3 m, and with 20 m2 the volume is 60 m3.
  double volume = ComputeArea() * height * s / 1000.0;
  std::vector<TNetRegion*> own;
  // One list is shared by the whole recursion, so rooms joined in a ring are each added once. A
  // caller that passes its own list also learns which rooms were joined.
  std::vector<TNetRegion*>& visited = Visited ? *Visited : own;
  if (!Has(visited, this))
    visited.push_back(this);
  if (!Join || !Plan)
    return volume;
  // Rooms behind open walls count as one space and are followed further with Join set.
  for (const TNetPath* w : Paths) {
    if (w->WallType != wtOpen)
      continue;
    TNetRegion* across = Plan->GetOtherRoomOfPath(this, w);
    if (!across || Has(visited, across))
      continue;
    visited.push_back(across);
    volume += across->GetVolume(true, &visited, OpenAir);
  }
  // Vents come after the open walls, so a neighbour already joined through an opening is not added
  // a second time. A room behind a vent adds its own volume only, since Join is false for it.
  for (const TNetPath* w : Paths) {
    if (w->WallType == wtOpen || !w->VentPresent || !w->VentLowerUpper)
      continue;
    if (w->Exterior || w->OpenAir) {
      // Open to the outside air: the appliance rules read this value.
      if (OpenAir)
        *OpenAir = true;
      // The fixed value replaces the sum gathered so far. When it comes back from a joined room,
      // the caller still adds its own volume, so test OpenAir and not equality with this number.
      // OpenAir is only ever set to true here and must be initialised by the caller.
      return 100000;
    }
    TNetRegion* across = Plan->GetOtherRoomOfPath(this, w);
    if (!across || Has(visited, across))
      continue;
    visited.push_back(across);
    volume += across->GetVolume(false, nullptr);
  }
  return volume;
}

bool TNetRegion::KindCountsForNetArea()
{
  return !IsKindNotUsableArea(Kind) && !IsSharedLanding() && !HasBalconyWall();
}

// A landing counts as shared unless the project is a detached house, so without a plan or project
// it is shared.
bool TNetRegion::IsSharedLanding()
{
  return IsKindLanding(Kind) && !(Plan && Plan->Proje && Plan->Proje->IsDetachedHouse());
}

// Despite its name, Counts selects the rooms to leave out: the sum is over rooms for which it
// returns false. Callers subtract the result from the gross area.
double TNetRegion::AreaOfRoomsIn(const std::function<bool(const TNetRegion*)>& Counts)
{
  double sum = 0;
  if (!Plan)
    return 0;
  for (const auto& r : Plan->Rooms) {
    if (r.get() == this || Counts(r.get()))
      continue;
    // One reference point decides whether a room lies in this region. The node mean can fall
    // outside a bent room, and then the label point stands in for it.
    TDoublePoint ref = r->GetNodeMean();
    if (!r->ContainsPoint(ref.X, ref.Y))
      ref = r->GetLabelPoint();
    if (ContainsPoint(ref.X, ref.Y))
      sum += r->ComputeArea();
  }
  return sum;
}

double TNetRegion::GetNetArea()
{
  // A room counts in full or not at all. For other classes the rooms that do not count are
  // subtracted: 120 m2 with a shared landing of 8 and a balcony of 6 leaves 106.
  if (RegionClass == rcRoom)
    return KindCountsForNetArea() ? ComputeArea() : 0;
  return ComputeArea() - AreaOfRoomsIn([](const TNetRegion* r) { return const_cast<TNetRegion*>(r)->KindCountsForNetArea(); });
}

double TNetRegion::GetBuiltArea()
{
  if (RegionClass == rcRoom)
    return IsKindNotBuiltArea(Kind) ? 0 : ComputeArea();
  const double a = ComputeArea() - AreaOfRoomsIn([](const TNetRegion* r) { return !IsKindNotBuiltArea(r->Kind); });
  return a < 0 ? 0 : a;
}

// If the project pairs this region with others, the sum runs over that list alone, and this region
// contributes only as a member of it. Own is called only when there is no pairing.
double TNetRegion::DublexSum(const std::function<double(IPlanRegion*)>& Value, const std::function<double()>& Own)
{
  if (Plan && Plan->Proje) {
    const std::vector<IPlanRegion*> pairing = Plan->Proje->DuplexPairingOf(this);
    if (!pairing.empty()) {
      double sum = 0;
      for (IPlanRegion* r : pairing)
        sum += Value(r);
      return sum;
    }
  }
  return Own();
}

double TNetRegion::GetDublexArea()
{
  return DublexSum([](IPlanRegion* r) { return r->GetArea(); }, [this] { return ComputeArea(); });
}

double TNetRegion::GetDublexNetArea()
{
  return DublexSum([](IPlanRegion* r) { return r->GetNetArea(); }, [this] { return GetNetArea(); });
}

double TNetRegion::GetDublexVolume()
{
  return DublexSum([](IPlanRegion* r) { return r->GetVolume(); }, [this] { return GetVolume(false, nullptr); });
}

double TNetRegion::GetDublexBuiltArea()
{
  return DublexSum([](IPlanRegion* r) { return r->GetBuiltArea(); }, [this] { return GetBuiltArea(); });
}

// ---------------------------------------------------------------------------
// The network's parts in the region
// ---------------------------------------------------------------------------

double TNetRegion::GetAppliancePower()
{
  // An appliance belongs to the region that contains its body point. Without a network the power
  // is zero.
  IPlanNetwork* net = Plan ? Plan->PlanPipe() : nullptr;
  if (!net)
    return 0;
  double sum = 0;
  for (const TPlanAppliance& a : net->AppliancesOnPlan(Plan))
    if (ContainsPoint(a.BodyPoint.X, a.BodyPoint.Y))
      sum += a.PowerKW;
  return sum;
}

namespace {
/// The flats and shops one valve serves.
void ValveUnits(const TPlanValve& V, int32_t& Flats, int32_t& Shops)
{
  // Both counts start at zero, so valve kinds that serve no unit, and consumption valves marked
  // Future, can simply return. A pvuMultiFlat valve with a UnitCount of 4 gives 4 flats and no
  // shops.
  Flats = Shops = 0;
  switch (V.Kind) {
  case pvConsumption:
    if (V.Future)
      return;
    switch (V.UnitKind) {
    case pvuFlat:
    case pvuBasementFlat: Flats = 1; break;
    case pvuMultiFlat: Flats = V.UnitCount; break;
    case pvuShop:
    case pvuShop2: Shops = 1; break;
    case pvuMultiShop: Shops = V.UnitCount; break;
    default: break;
    }
    return;
  case pvDomestic:
    Flats = V.FlatCount;
    Shops = V.ShopCount;
    return;
  case pvMainShutOff: Shops = V.AdditionalUnitCount; return;
  default: return;
  }
}
} // namespace

int32_t TNetRegion::CountValveUnits(bool Shops)
{
  IPlanNetwork* net = Plan ? Plan->PlanPipe() : nullptr;
  if (!net)
    return 0;
  int32_t sum = 0;
  for (const TPlanValve& v : net->ValvesOnPlan(Plan)) {
    int32_t flats = 0, shops = 0;
    ValveUnits(v, flats, shops);
    const int32_t n = Shops ? shops : flats;
    // The count is tested first because the containment test rebuilds outlines and is much the
    // dearer of the two.
    if (n > 0 && ContainsPoint(v.Position.X, v.Position.Y))
      sum += n;
  }
  return sum;
}

int32_t TNetRegion::CountFlatValves() { return CountValveUnits(false); }

int32_t TNetRegion::CountShopValves() { return CountValveUnits(true); }

bool TNetRegion::IsCrossedByPipe()
{
  IPlanNetwork* net = Plan ? Plan->PlanPipe() : nullptr;
  if (!net)
    return false;
  for (const TPlanPipeSegment& s : net->SegmentsOnPlan(Plan))
    if (TouchesSegment(s.A, s.B))
      return true;
  return false;
}

// Segments after the meter are passed over here but not in IsCrossedByPipe, so that method can
// return true while this one finds nothing. The segment is returned by value and does not depend
// on the network's list.
std::optional<TPlanPipeSegment> TNetRegion::FindCrossingPipe()
{
  IPlanNetwork* net = Plan ? Plan->PlanPipe() : nullptr;
  if (!net)
    return std::nullopt;
  for (const TPlanPipeSegment& s : net->SegmentsOnPlan(Plan))
    if (!s.AfterMeter && TouchesSegment(s.A, s.B))
      return s;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Kind and device tests
// ---------------------------------------------------------------------------

bool TNetRegion::LandingServesOneUnit()
{
  if (Kind != rkLanding)
    return false;
  IPlanProject* project = Plan ? Plan->Proje : nullptr;
  if (project && project->IsDetachedHouse())
    return true;
  // A stored count of two or more settles the matter. Otherwise, if the landing has stairs, the
  // project's count of units at the stairwell doors replaces it.
  int32_t n = LandingCounters[1];
  if (n >= 2)
    return false;
  const bool stairs = Plan && Plan->LandingHasStairs(this);
  if (stairs && project)
    n = project->StairwellDoorUnitCount(this);
  // Future storeys will use the same stairs, so one unit today is not enough: a count of 1 with
  // two future storeys gives false, and with none gives true.
  if (stairs && n == 1 && project && project->FutureStoreyCount() > 0)
    return false;
  return n < 2;
}

bool TNetRegion::HasBoilerRoom() const
{
  return std::any_of(Rooms.begin(), Rooms.end(), [](const TNetRegion* r) { return r && r->Kind == rkBoilerRoom; });
}

bool TNetRegion::HasOwnDevice(uint8_t DeviceKind, bool ExProof)
{
  for (TNetPath* w : Paths) {
    if (!w->DevicePresent || w->DeviceKind != DeviceKind || (ExProof && !w->DeviceExProof))
      continue;
    // A wall can border two rooms, but its device belongs to one of them. DeviceRoom is brought up
    // to date before it is read, as it may be stale after plan changes.
    w->UpdateDeviceRoom();
    if (w->DeviceRoom == this)
      return true;
  }
  return false;
}

bool TNetRegion::HasGasAlarm() { return HasOwnDevice(wdGasAlarm, false); }
bool TNetRegion::HasExProofGasAlarm() { return HasOwnDevice(wdGasAlarm, true); }
bool TNetRegion::HasCoAlarm() { return HasOwnDevice(wdCoAlarm, false); }
bool TNetRegion::HasRiserVent() { return HasOwnDevice(wdRiserVent, false); }

// ---------------------------------------------------------------------------
// Wall marking
// ---------------------------------------------------------------------------

namespace {
/// Rooms on both sides of the wall.
bool FlankedByRooms(const TNet* Plan, const TNetPath* Wall)
{
  TNetRegion* a = nullptr;
  TNetRegion* b = nullptr;
  Plan->GetRoomsOfWall(Wall, a, b);
  return a && b;
}

/// The boundary walls of the holes (each once); with TopOnly only of the
/// holes not nested in another hole of Region.
std::vector<const TNetPath*> HoleWalls(const TNetRegion& Region, bool TopOnly)
{
  std::vector<const TNetPath*> out;
  // The region itself counts as seen from the start, so a hole list that leads back to it does not
  // add its outer walls.
  std::vector<const TNetRegion*> seen{&Region};
  std::vector<const TNetRegion*> pending(Region.Holes.begin(), Region.Holes.end());
  std::vector<const TNetRegion*> nested;
  // A region can be listed both as a direct hole and as a hole of another hole. Collecting the
  // second level beforehand lets the loop skip such entries whatever their order.
  if (TopOnly)
    for (const TNetRegion* h : Region.Holes)
      if (h)
        nested.insert(nested.end(), h->Holes.begin(), h->Holes.end());
  while (!pending.empty()) {
    const TNetRegion* h = pending.back();
    pending.pop_back();
    if (!h || Has(seen, h))
      continue;
    seen.push_back(h);
    if (TopOnly && Has(nested, h))
      continue;
    for (const TNetPath* w : h->Paths)
      if (!Has(out, w))
        out.push_back(w);
    if (!TopOnly)
      pending.insert(pending.end(), h->Holes.begin(), h->Holes.end());
  }
  return out;
}
} // namespace

// Flags are only set here, not cleared, so marks from an earlier state stay until something else
// resets them.
void TNetRegion::MarkUnitBoundaryPaths()
{
  for (TNetPath* w : Paths)
    if (!w->Exterior && w->WallType != wtOpen)
      w->UnitBoundary = 1;
  if (!Plan || Holes.empty())
    return;
  // The gathered walls are const, so the loop goes through the plan's own list to get writable
  // ones. A hole wall with rooms on both sides separates two rooms within the hole and is left
  // unmarked.
  const std::vector<const TNetPath*> gathered = HoleWalls(*this, false);
  for (const auto& wp : Plan->Paths) {
    TNetPath* w = wp.get();
    if (w->Exterior || w->UnitBoundary || w->WallType == wtOpen || !Has(gathered, w) || FlankedByRooms(Plan, w))
      continue;
    w->UnitBoundary = 1;
  }
}

// All own walls are marked without conditions, even open and exterior ones. GetVolume reads this
// flag: a vent in such a wall then counts as an opening to the outside air.
void TNetRegion::MarkOpenAirPaths()
{
  for (TNetPath* w : Paths)
    w->OpenAir = 1;
  if (!Plan || Holes.empty())
    return;
  const std::vector<const TNetPath*> gathered = HoleWalls(*this, true);
  for (const auto& wp : Plan->Paths) {
    TNetPath* w = wp.get();
    if (w->Exterior || w->WallType == wtOpen || !Has(gathered, w) || FlankedByRooms(Plan, w))
      continue;
    w->OpenAir = 1;
  }
}

void TNetRegion::MarkGardenPaths()
{
  for (TNetPath* w : Paths) {
    w->GardenWall = 1;
    if (w->Exterior)
      w->SetWallHeight(25.0);
  }
  if (!Plan)
    return;
  // This pass relies on the first one having marked the own walls, which are skipped here. It adds
  // walls that are not in Paths but have this region across them, unless rooms lie on both sides.
  for (const auto& wp : Plan->Paths) {
    TNetPath* w = wp.get();
    if (w->Exterior || w->GardenWall || FlankedByRooms(Plan, w))
      continue;
    TNetRegion* a = nullptr;
    TNetRegion* b = nullptr;
    w->GetRoomsAcross(a, b);
    if (a == this || b == this)
      w->GardenWall = 1;
  }
}

void TNetRegion::MarkShaftPaths()
{
  for (TNetPath* w : Paths)
    w->LightWellWall = 1;
}

void TNetRegion::MarkTerracePaths()
{
  for (TNetPath* w : Paths)
    w->TerraceWall = 1;
}

void TNetRegion::MarkOpenLandingPaths()
{
  for (TNetPath* w : Paths)
    w->OpenLandingWall = 1;
}

// ---------------------------------------------------------------------------
// Screen regions and door labels
// ---------------------------------------------------------------------------

void TNetRegion::BuildOutlineRegion(TVRDrawEngine& Engine)
{
  DisplayRegion.reset();
  TDoublePointArr axis;
  BuildAxisOutline(axis);
  TRegion region = Engine.CreateBezierRegion(axis);
  // The outline follows the wall axes, so half the wall thickness is still in the region until
  // UpdateDisplayRegion takes the drawn walls out.
  for (TNetRegion* h : Holes) {
    if (!h || h == this)
      continue;
    TDoublePointArr hole;
    h->BuildAxisOutline(hole);
    region.CombineWith(Engine.CreateBezierRegion(hole), rcDiff);
  }
  DisplayRegion = region;
}

void TNetRegion::UpdateDisplayRegion(TVRDrawEngine& Engine)
{
  // Must come first, since it creates the DisplayRegion that the following steps dereference and
  // cut.
  BuildOutlineRegion(Engine);
  if (Plan && Plan->WallsRegion)
    DisplayRegion->CombineWith(*Plan->WallsRegion, rcDiff);
  for (TNetRegion* h : Holes) {
    if (!h || h == this)
      continue;
    TDoublePointArr hole;
    h->BuildAxisOutline(hole);
    DisplayRegion->CombineWith(Engine.CreateBezierRegion(hole), rcDiff);
  }
}

void TNetRegion::UpdateDoorLabels()
{
  if (RegionClass != rcUnit && RegionClass != rcOutline2)
    return;
  if (RegionClass == rcUnit && (UnitKind == ukUndefined || UnitKind == ukCommon))
    return;
  // Doors in the walls of holes lead out of the unit as well, so those walls are included. Walls
  // of deeper nested holes are not.
  std::vector<TNetPath*> walls(Paths.begin(), Paths.end());
  for (TNetRegion* h : Holes)
    if (h && h != this)
      walls.insert(walls.end(), h->Paths.begin(), h->Paths.end());
  const QString label = RegionClass == rcUnit ? GetUnitLabel() : QString();
  for (TNetPath* w : walls) {
    if (!w->HasDoor())
      continue;
    // A unit writes its label and its combined areas and volume to the door, with a flag of 1 when
    // the region does not lie beyond face B. An rcOutline2 region only marks its doors as building
    // entrances.
    if (RegionClass == rcUnit)
      w->SetUnitDoorLabel(UnitKind, label, GetDublexArea(), GetDublexNetArea(), GetDublexVolume(),
                          IsOutsideFacePath(w) ? 1 : 0);
    else
      w->MarkBuildingEntrance();
  }
}
