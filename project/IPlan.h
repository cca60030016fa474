#pragma once
// The storey plan as the project reads and drives it. The plan figure class
// ("TNet", made through the figure factory) implements IPlan, its rooms and
// units implement IPlanRegion; the project reaches plans only through these.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "project/LabelBox.h"

class TFigure;
class TKatInfo;
class TVRDrawEngine;
class TVRDrawing;
class IPlanProject;
class IPlan;
class INetwork;

/// A room, flat, shop or outline region of a plan.
class IPlanRegion {
public:
  virtual ~IPlanRegion() = default;
  /// Room kind (12 landing, 35 garden, 45 "DBLX.ANTRE", 49 open landing).
  virtual uint8_t RoomKind() const = 0;
  /// Landing number of a landing room.
  virtual int32_t LandingNumber() const = 0;
  virtual void SetLandingNumber(int32_t Number) = 0;
  /// Number of units that have a door onto this landing.
  virtual int32_t DoorUnitCount() const = 0;
  /// A point inside the region.
  virtual TDoublePoint GetInsidePoint() = 0;
  /// The region's bounds in drawing units.
  virtual TDoubleRect GetBoundsRect() = 0;
  /// m².
  virtual double GetArea() = 0;
  /// m³.
  virtual double GetVolume() = 0;
  /// m².
  virtual double GetBuiltArea() = 0;
  /// m².
  virtual double GetNetArea() = 0;
  /// A wall of the room is a balcony wall.
  virtual bool HasBalconyWall() = 0;
  /// A landing or open-landing room of a building that is not a detached house.
  virtual bool IsSharedLanding() = 0;
  /// The plan the region belongs to.
  virtual IPlan* OwnerPlan() = 0;

  // --- What the project checks read of a room ------------------------------
  /// The room's display name.
  virtual QString GetCaption() { return QString(); }
  /// A gas alarm on one of the room's walls belongs to this room.
  virtual bool HasGasAlarm() { return false; }
  /// A wall of the room carries a roof vent on the room's side.
  virtual bool HasRoofVent() { return false; }
  /// The room is ventilated to the open air; with the flag a through vent to
  /// a ventilated neighbour counts too.
  virtual bool VentedToOutside(bool /*ThroughVents*/) { return false; }
  /// A segment of the network shown on the room's plan runs through the room.
  virtual bool HasPipeThrough() { return false; }
};

/// A storey plan.
class IPlan {
public:
  virtual ~IPlan() = default;

  /// The plan as a figure of the drawing.
  virtual TFigure* PlanFigure() = 0;
  /// The change notification (the project binds it to its Changed).
  virtual void SetOnChange(std::function<void()> OnChange) = 0;

  /// The identifier by which network parts find their plan.
  virtual int32_t PlanId() const = 0;
  virtual void SetPlanId(int32_t Id) = 0;
  /// The plan's name (its storey's name).
  virtual QString PlanName() const = 0;
  virtual void SetPlanName(const QString& Name) = 0;
  /// Top and bottom elevation in drawing units.
  virtual double TopElevation() const = 0;
  virtual double BottomElevation() const = 0;
  virtual void SetElevations(double Top, double Bottom) = 0;
  /// Page height (mm) of the project's page.
  virtual void SetPageHeight(double Height) = 0;
  /// The storey the plan belongs to (not owned).
  virtual TKatInfo* Kat() const = 0;
  virtual void SetKat(TKatInfo* Kat) = 0;

  /// The rooms in the plan's order.
  virtual std::vector<IPlanRegion*> PlanRooms() = 0;
  /// The flats and shops in the plan's order.
  virtual std::vector<IPlanRegion*> PlanUnits() = 0;
  /// The first region of List (the rooms when List is null) that contains P.
  virtual IPlanRegion* GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List) = 0;
  /// "D:" + number per flat and "DÜK:" + number per shop, sorted, blank-separated.
  virtual QString GetUnitListText() = 0;
  /// A straight staircase of the plan overlaps the landing's bounds.
  virtual bool LandingHasStairs(IPlanRegion* Landing) = 0;
  /// Landings numbered above the program-wide largest landing count get the
  /// lowest landing number not used on the plan.
  virtual void RenumberLandings() = 0;
  /// The plan's default wall thicknesses in drawing units.
  virtual void SetDefaultWallThicknesses(double UnitWall, double OuterWall, double InnerWall) = 0;

  /// Recomputes walls, joints and labels after a change.
  virtual void Refresh() = 0;
  /// Retraces rooms, units and outlines from the walls, keeping their names, kinds and numbers.
  virtual void RebuildRegions(TVRDrawEngine* Engine, bool Flag) = 0;
  /// Places the network's root knot and service box on the plan's bottom
  /// wall at the elevation (cm); nothing when the plan has no walls.
  virtual bool PlaceServiceBox(INetwork* Network, int32_t ElevationCm) = 0;
  /// Raises both elevations of every straight staircase and the elevation
  /// of every slab by DZ drawing units.
  virtual void RaiseStairsAndSlabs(double DZ) = 0;
  /// A site-plan outline: the inner default wall thickness and every wall
  /// become 8.0 drawing units, the outline mark is set, the plan refreshed.
  virtual void PrepareAsSiteOutline() = 0;
  /// The start and end node points of the wall nearest to P; false when the
  /// plan has no wall near it (the guide at the cursor draws nothing then).
  virtual bool GetNearestWall(const TDoublePoint& /*P*/, TDoublePoint& /*A*/, TDoublePoint& /*B*/) { return false; }
  /// The plan has at least one wall.
  virtual bool HasWalls() const { return true; }
  /// A sheet copy of Source takes over, region by region in list order, every
  /// room's label point and every unit's name, kind byte and two numbers,
  /// refreshes itself with its wall and unit labels and is marked printed.
  virtual void TakeOverSheetEdits(IPlan* /*Source*/) {}

  // --- What the project view sets and asks -----------------------------------
  /// The plan of the storey on the drawing (a plan that is not current
  /// builds no screen regions of its walls and rooms).
  virtual void SetCurrent(bool /*Current*/) {}
  /// The plan's storey is shown in the project (stairs of a storey that is
  /// not are drawn in their plain style).
  virtual void SetInProject(bool /*InProject*/) {}
  /// The plan view's mark (walls show their midpoints while it is set).
  virtual void SetDetailMark(bool /*On*/) {}
  /// Nothing of the plan stays selected.
  virtual void ClearSelection() {}
  /// A point of the selection, else the centre of the plan's bounds.
  virtual TDoublePoint GetSelectionPoint() { return TDoublePoint{}; }
  /// The selected room takes the room kind of that name.
  virtual void SetSelectedRoomKind(const QString& /*Name*/) {}
  /// Frees every wall, node, region, column, beam, stairs and slab.
  virtual void ClearPlan() {}
  /// The plan takes a stairs or slab figure (moved out of Figure) into its
  /// list of stairs and slabs; false, leaving Figure, when it takes none.
  virtual bool TakeStairsFigure(std::unique_ptr<TFigure>& /*Figure*/) { return false; }

  // --- The site plan and the project checks ----------------------------------
  /// Renews the region shapes (outlines too) with the plan's own engine.
  virtual void RenewRegionShapes() {}
  /// The polygon of every outline region in drawing units, in the plan's order.
  virtual std::vector<TDoublePointArr> OutlinePolygons() { return {}; }
  /// Adds walls along the polyline (a closed one gives a closed ring).
  virtual void AddWallPolyline(const TDoublePointArr& /*Points*/) {}
  /// The wall whose midpoint has the largest Y (ties to the smaller X) takes
  /// Caption, drawn along it; nothing without walls.
  virtual void SetBottomWallCaption(const QString& /*Caption*/) {}
  /// The walls' captions (street names on a site outline), in wall order.
  virtual QStringList WallCaptions() { return {}; }
  /// Room names drawn or not.
  virtual void SetShowRoomLabels(bool /*Show*/) {}
  /// The plan belongs to Project and to D (its drawing and render engine)
  /// and is refreshed for D's engine.
  virtual void BindToDrawing(IPlanProject* /*Project*/, TVRDrawing* /*D*/) {}
  /// The plan's own rules; each finding goes to the check report. Level 0-2.
  virtual int32_t CheckPlanRules() { return 0; }
  /// A region of the plan has an exterior door.
  virtual bool HasBuildingDoor() { return false; }
  /// The first room of kind landing (12) or open landing (49), nullptr when none.
  virtual IPlanRegion* FindLandingRoom()
  {
    for (IPlanRegion* room : PlanRooms())
      if (room->RoomKind() == 12 || room->RoomKind() == 49)
        return room;
    return nullptr;
  }
  /// The first room of undefined kind or reaching one through open or vented
  /// walls, nullptr when none; with Select it becomes the plan's selection.
  virtual IPlanRegion* FindUndefinedRoom(bool /*Select*/) { return nullptr; }
  /// A unit of undefined kind.
  virtual bool HasUndefinedUnit() { return false; }
  /// The stairs-and-slab list holds a straight staircase.
  virtual bool HasStairs() { return false; }
  /// The info labels of the plan's walls (vents and wall devices), in wall order.
  virtual std::vector<TLabelBox> InfoLabelBoxes() { return {}; }

  /// Some part of the plan stands on a single-piece foundation.
  virtual bool HasYekpareTemel() const { return false; }
};
