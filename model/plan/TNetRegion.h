#pragma once
// A closed area of a storey plan bounded by a cycle of walls: a room, an
// independent unit (flat, shop, common area) or one of the two building
// outlines. Regions are traced from the wall graph after every change of it
// and carry the user's data (kind, name, number, label place) across.
//
// Also here: the room-kind table (index = room kind) and the kind sets that
// the region rules use.

#include <QString>
#include <QStringView>
#include <array>
#include <bitset>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"
#include "model/plan/IPlanNetwork.h"
#include "project/IPlan.h"

class TNet;
class TVRDrawing;
class TNetPath;
class TNetPoint;
class TVRDrawEngine;

/// Number of room kinds (0-54).
inline constexpr int RoomKindCount = 55;
/// The room-kind names; these texts are also the room names.
extern const std::array<QStringView, RoomKindCount> RoomKindNames;

/// Room kinds the rules name.
enum TRoomKind : uint8_t {
  rkUndefined = 0,
  rkBalcony = 10,
  rkLightWell = 11,
  rkLanding = 12,
  rkOpenLightWell = 17,
  rkRoom = 21,
  rkBoilerRoom = 22,
  rkGarden = 35,
  rkTerrace = 43,
  rkDuplexHall = 45,
  rkOpenLanding = 49,
  rkSideBuilding = 50,
  rkBuildingEntrance = 51,
  rkVentilationShaft = 53,
  rkEarthFill = 54
};

/// The kind sets of the region rules. A kind of 55 or more is in no set.
bool IsKindNotUsableArea(int32_t Kind);
bool IsKindNotBuiltArea(int32_t Kind);
bool IsKindLanding(int32_t Kind);
/// Garden and open landing; a room with a balcony wall is open air as well
/// (the region decides that).
bool IsKindOpenAir(int32_t Kind);
bool IsKindBalconyCaption(int32_t Kind);

/// A set of room kinds (0-55) that a reachability walk looks for.
using TRoomKindSet = std::bitset<56>;

/// Region classes.
enum TRegionClass : uint8_t { rcRoom = 0, rcUnit = 1, rcOutline = 2, rcOutline2 = 3 };
/// Unit kinds.
enum TUnitKind : uint8_t { ukUndefined = 0, ukFlat = 1, ukShop = 2, ukCommon = 3 };

/// A room, unit or outline of a plan.
class TNetRegion : public IPlanRegion {
public:
  /// Class 0, kind 0, name "TANIMSIZ", empty lists, label height 4.0, reach
  /// mark 1, number 1.
  explicit TNetRegion(TNet* APlan);
  ~TNetRegion() override;
  TNetRegion(const TNetRegion&) = delete;
  TNetRegion& operator=(const TNetRegion&) = delete;

  uint8_t RegionClass = rcRoom;
  /// Room kind, an index into RoomKindNames.
  uint8_t Kind = rkUndefined;
  uint8_t UnitKind = ukUndefined;
  /// The unit's own elevation offset in drawing units.
  double Kot = 0;
  QString Name;
  /// The owning plan (not owned).
  TNet* Plan = nullptr;
  /// The room's fill region and two further regions, deleted together.
  std::optional<TRegion> DisplayRegion;
  std::optional<TRegion> Region2;
  std::optional<TRegion> Region3;
  /// The walls of the cycle in tracing order (not owned).
  std::vector<TNetPath*> Paths;
  /// Regions lying inside this one (not owned).
  std::vector<TNetRegion*> Holes;
  /// For a unit: its rooms (not owned).
  std::vector<TNetRegion*> Rooms;
  /// The face outline as a poly-Bezier point sequence.
  TDoublePointArr OutlinePoints;
  QString UnitNumberText;
  TDoublePoint LabelPoint;
  double LabelTextHeight = 4.0;
  double LabelOffsetX = 0;
  double LabelOffsetY = 0;
  uint8_t ReachMark = 1;
  int32_t Number = 1;
  /// Landing counters: adjacent units, adjacent units with a door onto it,
  /// adjacent flats, adjacent shops, flats with a door, shops with a door.
  std::array<int32_t, 6> LandingCounters{};
  TDoublePointArr ArcOutline;
  uint8_t ArcOutlineValid = 0;
  uint8_t LandingUnit = 0;
  /// "Yekpare temel üzerindedir".
  uint8_t SinglePieceFoundation = 0;

  /// Deletes the three regions.
  void FreeRegions();

  /// A boundary wall is a balcony wall on the facade or on open air.
  bool HasBalconyWall() override;
  /// A landing or open landing of a building that is not a detached house.
  bool IsSharedLanding() override;

  // --- The region as the project reads it ------------------------------------
  uint8_t RoomKind() const override { return Kind; }
  int32_t LandingNumber() const override { return Number; }
  void SetLandingNumber(int32_t ANumber) override { Number = ANumber; }
  /// The landing's count of adjacent units with a door onto it.
  int32_t DoorUnitCount() const override { return LandingCounters[1]; }
  /// The label point.
  TDoublePoint GetInsidePoint() override { return GetLabelPoint(); }
  /// The bounds of the room-side faces of the boundary walls.
  TDoubleRect GetBoundsRect() override;
  /// m2 (ComputeArea).
  double GetArea() override { return ComputeArea(); }
  /// m3, the room alone (no joining).
  double GetVolume() override { return GetVolume(false, nullptr); }
  double GetBuiltArea() override;
  double GetNetArea() override;
  IPlan* OwnerPlan() override;

  // --- Boundary (TNetRegionBoundary.cpp) --------------------------------------

  /// Extends the boundary during tracing; a wall met again, or one that
  /// closes a loop at a node inside the chain, cuts the chain there instead.
  void AddPath(TNetPath* Wall);
  /// Appends the boundary's nodes in walking order (n + 1 for a closed chain of n walls).
  void GetNodeList(std::vector<TNetPoint*>& List) const;
  int32_t IndexOfPath(const TNetPath* Wall) const;
  /// A boundary wall of the region or, at any depth, of a hole.
  bool OwnsPath(const TNetPath* Wall) const;
  bool HasNode(const TNetPoint* Node) const;
  /// The first boundary wall that Other also holds; nullptr when none.
  TNetPath* FindSharedPath(const TNetRegion* Other) const;
  /// The first boundary wall other than Wall that ends at Node; nullptr when none.
  TNetPath* NextPathAtNode(const TNetPath* Wall, const TNetPoint* Node) const;
  /// A boundary wall of the region or of a hole is an arc.
  bool HasArcPath() const;
  /// The shorter walk along the boundary from P on WallA to Q on WallB.
  double WalkDistance(const TDoublePoint& P, const TNetPath* WallA, const TNetPath* WallB,
                      const TDoublePoint& Q) const;
  /// The name; balconies and terraces as "A. " (balcony wall) or "K. " and
  /// the kind; a landing with its number while the project has several stairwells.
  QString GetCaption();
  /// "DAİRE " or "DÜKKAN " and the unit number text, or the text alone; a
  /// text "0" is cleared first.
  QString GetUnitLabel();

  // --- Ventilation and door reachability (TNetRegionReach.cpp) ----------------

  /// Garden or open landing, or a room with a balcony wall.
  bool IsOpenAir();
  /// True when the room is ventilated to the open air: by a vent in one of
  /// its outside walls (Count 1), through lower-upper vents into further rooms
  /// when AllowThrough is set (Count + 1 per room crossed), or through open
  /// walls (one space, no count). Callers pass nullptr for Visited.
  bool HasOutsideVent(bool AllowThrough, int32_t& Count, std::vector<TNetRegion*>* Visited);
  /// HasOutsideVent for the project checks.
  bool VentedToOutside(bool AllowThrough) override
  {
    int32_t count = 0;
    return HasOutsideVent(AllowThrough, count, nullptr);
  }
  /// A calculated vent (advanced, automatic area) in an outside wall, at the
  /// lower position or lower-upper.
  bool HasOutsideLowerVent() const;
  /// The same at the upper position or lower-upper.
  bool HasOutsideUpperVent() const;
  /// The first boundary wall that is exterior or open-air; nullptr when none.
  TNetPath* GetFirstBoundaryPath() const;
  /// A boundary wall of the room or of a hole (at any depth) carries a door.
  bool HasDoor() const;
  /// A door in the room or, through open walls, in a room joined to it.
  bool ReachesDoor(std::vector<TNetPath*>* Visited);
  /// The room's kind is in Kinds (ViaNeighbour false), or a room of such a
  /// kind is reached through open walls and inner walls with vents
  /// (ViaNeighbour true, Reached that room); ViaNeighbour is not written on false.
  bool ReachesRoomKind(const TRoomKindSet& Kinds, bool& ViaNeighbour, std::vector<TNetPath*>* Visited,
                       TNetRegion*& Reached);
  /// The same walk for an undefined room, crossing no exterior wall.
  bool ReachesUndefinedRoom(bool& ViaNeighbour, std::vector<TNetPath*>* Visited);
  /// Puts a plain vent on the room's first outside wall, or with
  /// ThroughNeighbour on a shared wall and the neighbour's outside wall.
  bool AddRoomVent(bool ThroughNeighbour);
  /// Puts a calculated vent on the room's first outside wall.
  bool AddBoilerRoomVent();

  // --- Geometry and quantities (TNetRegionGeometry.cpp) ------------------------

  /// The face outline: each boundary wall's joined face on the region's side,
  /// in walking order, as poly-Bezier points (kept in OutlinePoints).
  void BuildFaceOutline();
  /// The same with the wall axes (node to node).
  void BuildAxisPolygon();
  /// The axis outline with arcs; also kept as the arc outline.
  void BuildAxisOutline(TDoublePointArr& Points);
  /// P lies inside the outline (holes not excluded): regions with arcs are
  /// tested against their flattened axis outline, others against the face outline.
  bool PointInOutline(double X, double Y);
  /// P lies inside the outline, not in a hole and, for a region with holes,
  /// not on a wall.
  bool ContainsPoint(double X, double Y);
  /// Minimum X, minimum Y, maximum X, maximum Y of the room-side faces; all 0
  /// without walls.
  void GetBounds(double& MinX, double& MinY, double& MaxX, double& MaxY);
  TDoublePoint GetNodeBoundsCentre() const;
  /// The mean of the node list (the first node counts twice).
  TDoublePoint GetNodeMean() const;
  /// Adds a dividing wall through the room's bounds at mid Y (horizontally)
  /// or mid X (vertically) with the plan's polyline command.
  void SplitHorizontally();
  void SplitVertically();
  /// The node box centre, else the node mean, when inside; else the first
  /// wall's midpoint moved by (4, 12).
  TDoublePoint GetLabelPoint();
  /// Resets the label offsets when the moved label point is not inside.
  void ValidateLabelOffset();
  /// This region lies inside Other (its shortened box diagonal does).
  bool IsInside(TNetRegion* Other);
  /// The two display regions intersect; false without them.
  bool Overlaps(const TNetRegion* Other) const;
  /// Appends every room of the plan that lies inside this region.
  void CollectRoomsInside(std::vector<TNetRegion*>& List);
  /// Appends the plan's walls inside the region and its boundary walls, each once.
  void CollectPathsInside(std::vector<TNetPath*>& List);
  /// The segment crosses a boundary wall's axis, or P1 lies inside.
  bool TouchesSegment(const TDoublePoint& P1, const TDoublePoint& P2);
  /// The point 2 beyond the wall's raw face B (across from face A) is not
  /// inside the region / is inside it.
  bool IsOutsideFacePath(const TNetPath* Wall);
  bool IsInsideFacePath(const TNetPath* Wall);
  /// The neighbouring room in +Y, -X, +X, -Y; nullptr when none or when
  /// neither List nor a plan is there.
  TNetRegion* GetNeighbourYPlus(const std::vector<TNetRegion*>* List = nullptr);
  TNetRegion* GetNeighbourXMinus(const std::vector<TNetRegion*>* List = nullptr);
  TNetRegion* GetNeighbourXPlus(const std::vector<TNetRegion*>* List = nullptr);
  TNetRegion* GetNeighbourYMinus(const std::vector<TNetRegion*>* List = nullptr);

  /// Area in m2, holes subtracted, never negative.
  double ComputeArea();
  /// Volume in m3. With Join, rooms behind open walls add their joined
  /// volume and rooms behind inner lower-upper vents their own; a lower-upper
  /// vent in an outside wall gives 100000 and sets OpenAir (when given).
  /// Each room counts once (Visited: nullptr for a fresh walk).
  double GetVolume(bool Join, std::vector<TNetRegion*>* Visited, bool* OpenAir = nullptr);
  /// The kind counts as usable area and the room is no shared landing and
  /// has no balcony wall.
  bool KindCountsForNetArea();
  /// The duplex sums: the pairing's sum when the region belongs to one.
  double GetDublexArea();
  double GetDublexNetArea();
  double GetDublexVolume();
  double GetDublexBuiltArea();
  /// The rated power (kW) of the network's appliances standing in the region.
  double GetAppliancePower();
  /// Flats and shops served by the valves standing in the room.
  int32_t CountFlatValves();
  int32_t CountShopValves();
  /// A pipe segment shown on this storey touches the room.
  bool IsCrossedByPipe();
  bool HasPipeThrough() override { return IsCrossedByPipe(); }
  /// The first such segment not downstream of a meter.
  std::optional<TPlanPipeSegment> FindCrossingPipe();
  /// A kind-12 landing that serves at most one unit (stairwells summed by the project).
  bool LandingServesOneUnit();
  /// A unit holding a boiler room.
  bool HasBoilerRoom() const;
  /// A boundary wall carries a device of the kind whose room is this region.
  bool HasGasAlarm();
  bool HasExProofGasAlarm();
  bool HasCoAlarm();
  bool HasRiserVent();
  /// The roof vent ("Çatı Menfezi") is the riser ventilation device.
  bool HasRoofVent() override { return HasRiserVent(); }

  // --- Wall marking -----------------------------------------------------------
  void MarkUnitBoundaryPaths();
  void MarkOpenAirPaths();
  void MarkGardenPaths();
  void MarkShaftPaths();
  void MarkTerracePaths();
  void MarkOpenLandingPaths();

  /// Set on the regions a rebuild replaces: their point tests use the
  /// outline kept when they were marked, never their (changed) walls.
  bool Old = false;
  TDoublePointArr OldOutline;
  /// The display region of the axis outline less the holes' outlines.
  void BuildOutlineRegion(TVRDrawEngine& Engine);
  /// The outline region less the plan's walls and the holes: the floor drawn.
  void UpdateDisplayRegion(TVRDrawEngine& Engine);
  /// A flat or shop hands its label and quantities to the doors of its and
  /// its holes' walls; the second outline marks the building entrances.
  void UpdateDoorLabels();
  /// Marks the region old and keeps its outline.
  void MarkOld();
  /// The caption's box around the label point, kept by the last drawing.
  TDoubleRect LabelBox;
  /// The display region hatched, silver when Secondary, else red.
  void DrawHighlight(TVRDrawEngine& Engine, bool Secondary);

  // --- Stairs and slabs in the room (TNetStairs.cpp) ---------------------------
  /// The bounds of some stairs of the plan (not a slab) meet the room's bounds.
  bool HasStairs();
  /// A landing slab along the bottom of the room's bounds, 20 deep.
  void AddFloorSlab(TVRDrawing* Drawing);
  /// Round stairs in the bottom left corner of the room.
  void AddRoundStairs(TVRDrawing* Drawing);
  /// A straight flight on the left half of the room.
  void AddSimpleStairs(TVRDrawing* Drawing);
  /// Two flights side by side climbing from the base side (0 to 3) and, with
  /// Turning, two round stairs between them, else a landing slab.
  void BuildStairSystem(int32_t BaseSide, bool Turning, TVRDrawing* Drawing);

private:
  /// Calls F(wall, forwards) for each boundary wall in walking order.
  void WalkWalls(const std::function<void(const TNetPath*, bool)>& F) const;
  bool ContainsPointIn(double X, double Y, std::vector<const TNetRegion*>& Seen);
  TNetRegion* NeighbourIn(int32_t Direction, const std::vector<TNetRegion*>* List);
  double DublexSum(const std::function<double(IPlanRegion*)>& Value, const std::function<double()>& Own);
  double AreaOfRoomsIn(const std::function<bool(const TNetRegion*)>& Counts);
  bool HasOwnDevice(uint8_t DeviceKind, bool ExProof);
  /// Flats (or shops) served by the valves standing in the room.
  int32_t CountValveUnits(bool Shops);
  double ComputeAreaIn(std::vector<const TNetRegion*>& Seen);
  /// The area of two or more holes, traced together as outlines.
  double HolesArea();
  /// The room on the other side of Wall; nullptr when none.
  TNetRegion* RoomAcross(const TNetPath* Wall) const;
  /// Test holds for a boundary wall of this region or of a hole at any
  /// depth; each region is looked at once, so a looping nesting ends.
  bool AnyWallInTree(const std::function<bool(const TNetPath*)>& Test) const;
  double WalkFrom(const TDoublePoint& P, const TNetPath* WallA, TNetPoint* Start, const TNetPath* WallB,
                  const TDoublePoint& Q) const;
};
