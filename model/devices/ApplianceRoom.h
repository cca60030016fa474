#pragma once
// The room of a storey plan as the appliance rules read it. The plan's room
// answers through TPlanApplianceRoom; the rules ask nothing else of the plan
// about the room.

#include <QString>
#include <cstdint>

#include "model/plan/TNetRegion.h"

class TNetPath;

/// What the appliance rules ask of the room an appliance (or its flue) stands in.
class TApplianceRoom {
public:
  virtual ~TApplianceRoom() = default;
  /// The plan's room kind.
  virtual uint8_t Kind() = 0;
  /// The room's display name.
  virtual QString Caption() = 0;
  /// m².
  virtual double Area() = 0;
  virtual bool HasBalconyWall() = 0;
  /// A landing of a building that is no detached house.
  virtual bool IsSharedLanding() = 0;
  /// The room is of one of Kinds, or such a room is reached through open
  /// walls and vented inner walls (ViaNeighbour set, Reached its display name).
  virtual bool ReachesKind(const TRoomKindSet& Kinds, bool& ViaNeighbour, QString& Reached) = 0;
  /// The same for a room of undefined kind.
  virtual bool ReachesUndefined(bool& ViaNeighbour) = 0;
  /// m³ with the rooms joined through open walls and vents.
  virtual double JoinedVolume() = 0;
  /// Ventilated to the open air; with AllowThrough also through vents of
  /// neighbouring rooms, Stages counting the vents crossed.
  virtual bool VentedToOutside(bool AllowThrough, int32_t& Stages) = 0;
  /// A calculated lower (upper) vent in an outside wall.
  virtual bool HasCalculatedLowerVent() = 0;
  virtual bool HasCalculatedUpperVent() = 0;
  /// A door of the room or of a room joined through open walls.
  virtual bool ReachesDoor() = 0;
  virtual bool HasGasAlarm() = 0;
  /// Wall bounds the room.
  virtual bool OwnsWall(const TNetPath* Wall) = 0;
  /// Adds a vent on the room's first outside wall or, failing that, through a neighbour.
  virtual void AddVent() = 0;
  /// Identity of the room for comparisons.
  virtual const void* Identity() const = 0;
};

/// A room of a storey plan.
class TPlanApplianceRoom : public TApplianceRoom {
public:
  explicit TPlanApplianceRoom(TNetRegion* ARoom) : Room(ARoom) {}
  uint8_t Kind() override { return Room->Kind; }
  QString Caption() override { return Room->GetCaption(); }
  double Area() override { return Room->ComputeArea(); }
  bool HasBalconyWall() override { return Room->HasBalconyWall(); }
  bool IsSharedLanding() override { return Room->IsSharedLanding(); }
  bool ReachesKind(const TRoomKindSet& Kinds, bool& ViaNeighbour, QString& Reached) override;
  bool ReachesUndefined(bool& ViaNeighbour) override { return Room->ReachesUndefinedRoom(ViaNeighbour, nullptr); }
  double JoinedVolume() override { return Room->GetVolume(true, nullptr); }
  bool VentedToOutside(bool AllowThrough, int32_t& Stages) override;
  bool HasCalculatedLowerVent() override { return Room->HasOutsideLowerVent(); }
  bool HasCalculatedUpperVent() override { return Room->HasOutsideUpperVent(); }
  bool ReachesDoor() override { return Room->ReachesDoor(nullptr); }
  bool HasGasAlarm() override { return Room->HasGasAlarm(); }
  bool OwnsWall(const TNetPath* Wall) override { return Wall && Room->OwnsPath(Wall); }
  void AddVent() override;
  const void* Identity() const override { return Room; }

private:
  TNetRegion* Room;
};
