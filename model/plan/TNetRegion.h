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
#include <cstdint>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"
#include "project/IPlan.h"

class TNet;
class TNetPath;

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
  /// A landing or open landing (the detached-house exception comes with the
  /// project's answer for it).
  bool IsSharedLanding() override { return IsKindLanding(Kind); }

  // --- The region as the project reads it ------------------------------------
  uint8_t RoomKind() const override { return Kind; }
  int32_t LandingNumber() const override { return Number; }
  void SetLandingNumber(int32_t ANumber) override { Number = ANumber; }
  /// The landing's count of adjacent units with a door onto it.
  int32_t DoorUnitCount() const override { return LandingCounters[1]; }
  /// The label point (the region's own answer comes with its outline).
  TDoublePoint GetInsidePoint() override { return LabelPoint; }
  /// Quantities and bounds answer 0 until the region has its outline queries.
  TDoubleRect GetBoundsRect() override { return TDoubleRect{}; }
  double GetArea() override { return 0; }
  double GetVolume() override { return 0; }
  double GetBuiltArea() override { return 0; }
  double GetNetArea() override { return 0; }
  IPlan* OwnerPlan() override;
};
