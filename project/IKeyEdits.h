#pragma once
// The plan and network edits that the project view's keyboard commands run.
// A plan or a network that offers them implements these interfaces beside
// IPlan / INetwork, or the model installs a provider that makes them for its
// plans and networks; a key whose edit is not offered has no effect.
// Lengths are in drawing units, points in world coordinates.

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "cad/foundation/VRTypes.h"

class INetwork;
class IPipeKnot;
class IPlan;
class TFigure;

/// Keyboard edits of the installation network.
class INetworkKeyEdits {
public:
  virtual ~INetworkKeyEdits() = default;

  // Selection
  /// The segment after / before (towards the start) the selected one becomes selected and active.
  virtual void SelectNextPath() {}
  virtual void SelectPreviousPath() {}
  /// The selected segment's midpoint, length and size index (steel 0-8); false without a selected segment.
  virtual bool GetSelectedPath(TDoublePoint& /*Mid*/, double& /*Length*/, int32_t& /*SizeIndex*/) { return false; }
  /// The selected consumption valve of unit kind "Daire": its knot and unit number; false without one.
  virtual bool GetSelectedDwellingValve(TDoublePoint& /*At*/, QString& /*UnitNo*/) { return false; }
  /// The selected valve is a consumption valve of unit kind "Daire" on a dwelling.
  virtual bool IsDwellingValveSelected() { return false; }

  // Segment edits
  /// The selected segment is split at its midpoint.
  virtual void SplitSelectedPath() {}
  /// The selected segment and the following segments of its line take the size.
  virtual void SetPathDiameter(int32_t /*SizeIndex*/) {}
  /// The selected segment's length becomes Length.
  virtual void SetPathLength(double /*Length*/) {}
  /// The following consumption valves of the selected one's kind at its height
  /// or above take the next numbers and lose their meter subscriber data.
  virtual void RenumberDwellingValves() {}
  /// The selected consumption valve takes UnitNo; a different number clears its meter subscriber data.
  virtual void SetSelectedValveUnitNo(const QString& /*UnitNo*/) {}
  /// Knots that no segment uses go.
  virtual void RemoveUnusedKnots() {}
  /// The keep flag (set to keep the current state as one undo step).
  virtual void SetKeepFlag(bool /*On*/) {}
  /// Outlet-circle size: 1 small, 2 medium, 3 large.
  virtual int32_t OutletCircleSize() const { return 1; }
  virtual void SetOutletCircleSize(int32_t /*Size*/) {}

  // Drawing from the active knot
  /// A new segment may run from Knot to P.
  virtual bool CanExtendTo(IPipeKnot* /*Knot*/, const TDoublePoint& /*P*/) { return false; }
  /// A pipe is drawn from the active knot to P (InsertMode: through an existing line it is inserted, not split).
  virtual void ExtendTo(const TDoublePoint& /*P*/, bool /*InsertMode*/) {}
  /// The active knot runs on to the extension target ahead.
  virtual void RunToTarget() {}
  /// Knot moves to P: alone (How 0), with its downstream branch (1) or by
  /// shifting the rest of the network from the start (2).
  virtual void MoveKnot(IPipeKnot* /*Knot*/, const TDoublePoint& /*P*/, int32_t /*How*/) {}
  /// Knot is the network's root knot.
  virtual bool IsRootKnot(IPipeKnot* /*Knot*/) { return false; }
  /// A segment ends at Knot and further segments leave Knot.
  virtual bool HasFollowingPaths(IPipeKnot* /*Knot*/) { return false; }
  /// A zero-length segment ending at Knot, or else one starting there, is deleted.
  virtual void DeleteZeroLengthPathAt(IPipeKnot* /*Knot*/) {}
  /// Joins From with To: 0 done, 1 different heights, 2 failed, 3 not
  /// horizontal or vertical, 4 one lies on the other's way.
  virtual int32_t ConnectKnots(IPipeKnot* /*From*/, IPipeKnot* /*To*/) { return 2; }
};

/// Keyboard edits of a storey plan.
class IPlanKeyEdits {
public:
  virtual ~IPlanKeyEdits() = default;

  // Walls
  /// A wall is selected; its midpoint and inner length.
  virtual bool GetSelectedWall(TDoublePoint& /*Mid*/, double& /*InnerLength*/) { return false; }
  /// The selected wall's dimension label: Delta 0 resets its offset.
  virtual void ShiftWallLabel(int32_t /*Delta*/) {}
  virtual void CopySelectedPathParallel(double /*Distance*/) {}
  virtual void ShiftSelectedPath(double /*Distance*/) {}
  virtual void SplitSelectedPath() {}
  /// The selected wall's length; AtOtherEnd changes it at its other end.
  virtual void SetSelectedWallLength(double /*Length*/, bool /*AtOtherEnd*/) {}
  /// Walls thicker than the plan's standard thickness go back to their room side.
  virtual void AlignThickWalls() {}
  /// A wall rectangle being drawn with the room tool turns its orientation; false when Figure is none.
  virtual bool ToggleWallRectOrientation(TFigure* /*Figure*/) { return false; }

  // Rooms
  virtual bool HasSelectedRoom() { return false; }
  virtual bool HasRooms() { return false; }
  /// Direction 1 up, 2 right, 3 down, 4 left.
  virtual void SelectAdjacentRoom(int32_t /*Direction*/) {}
  /// The selected room takes the next (+1) or previous (-1) room kind.
  virtual void StepRoomKind(int32_t /*Delta*/) {}
  /// The selected room takes the first kind whose name begins with Letter.
  virtual void SetRoomKindByLetter(QChar /*Letter*/) {}
  /// Asks the room size and makes a pending room rectangle.
  virtual void AskRoomRectangle() {}

  // The pending room rectangle
  virtual bool HasRoomRectangle() { return false; }
  /// The rectangle belongs to a room.
  virtual bool RoomRectangleInRoom() { return false; }
  virtual void CycleRoomRectangleSide() {}
  virtual void StepRoomRectangle(bool /*Forward*/) {}
  virtual void CommitRoomRectangle() {}
  virtual void CancelRoomRectangle() {}
};

/// Makers of the keyboard edits for plans and networks that do not implement
/// the interfaces themselves (nullptr answers: none).
struct TKeyEditProviders {
  static inline std::function<std::unique_ptr<IPlanKeyEdits>(IPlan*)> Plan;
  static inline std::function<std::unique_ptr<INetworkKeyEdits>(INetwork*)> Network;
};

/// The keyboard edits of Plan (its own, else the provider's, kept in Holder); nullptr when none.
IPlanKeyEdits* PlanKeyEdits(IPlan* Plan, std::unique_ptr<IPlanKeyEdits>& Holder);
/// The keyboard edits of Network (its own, else the provider's, kept in Holder); nullptr when none.
INetworkKeyEdits* NetworkKeyEdits(INetwork* Network, std::unique_ptr<INetworkKeyEdits>& Holder);
