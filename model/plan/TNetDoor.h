#pragma once
// One opening in a normal wall: a door or a window, given by its position
// along the wall, its width, its height and its sill height. The wall owns
// its openings and keeps them ordered and inside its clear length.
//
// Record (writes version 2, reads 1 and 2): version byte, position double,
// width double, window byte (true when non-zero), then from version 2 height
// and sill doubles. A version 1 record takes the door or window defaults.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"
#include "platform/Region.h"
#include "platform/Stream.h"

class TFaceRecord;
class TNet;
class TNetPath;
class TVRDrawEngine;

/// The version the opening record writer writes.
inline constexpr uint8_t OpeningRecordVersion = 2;
/// The fewest bytes an opening record takes (version 1).
inline constexpr int64_t MinOpeningRecordSize = 18;

/// Door label kinds.
enum TDoorLabelKind : uint8_t { dlNone = 0, dlUnitDoor = 1, dlBuildingEntrance = 2 };

/// A door or window of a wall.
class TNetDoor {
public:
  /// Sets the fields and the defaults (door height 40, sill 0; window height
  /// 26, sill 14; under a wall height h > 0 a door is h + 1 high and a window
  /// has sill 4 and height h - 8).
  TNetDoor(bool AWindow, double APosition, double ADepth, double AWidth, TNet* APlan, const TNetPath* Host);

  /// Faces: the opening's ends on the wall's two faces.
  TDoublePoint FaceAStart, FaceAEnd, FaceBStart, FaceBEnd;
  /// Centre lines at -0.5 and +0.5 from the axis.
  TDoublePoint CentreAStart, CentreAEnd, CentreBStart, CentreBEnd;
  /// The axis points at the position and at position + width.
  TDoublePoint AxisStart, AxisEnd;
  /// Distance along the axis from the wall's start node to the opening's start.
  double Position = 0;
  /// The wall thickness when the opening was made.
  double CreationDepth = 0;
  uint8_t Window = 0;
  double Width = 0;
  double Height = 0;
  double Sill = 0;
  std::optional<TRegion> Region;
  uint8_t LabelKind = dlNone;
  QString LabelText;
  /// 0 face A, 1 face B.
  uint8_t LabelSide = 0;
  /// The unit's area in square metres.
  double UnitArea = 0;
  /// The owning plan (not owned).
  TNet* Plan = nullptr;

  /// Reads one opening record; the host's thickness becomes the creation
  /// depth. Raises EStreamError when the data ends inside the record.
  static std::unique_ptr<TNetDoor> LoadFromStream(TStream& Stream, const TNetPath* Host);
  void SaveToStream(TStream& Stream) const;
  /// The faces between Bottom and Top: a window's glass, sill, frame, transom
  /// and mullions; a door's casings, threshold, leaf and knobs.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List, double Bottom, double Top) const;
  /// Axis points, faces and centre lines from the wall's start and end points.
  void UpdateGeometry(const TDoublePoint& WallStart, const TDoublePoint& WallEnd, const TNetPath* Host);
  /// Moves the face and centre-line points.
  void MoveBy(double DX, double DY);
  void UpdateRegion(TVRDrawEngine& Engine);
  void FreeRegion() { Region.reset(); }
  /// A copy of kind, position, creation depth, width, height and sill.
  std::unique_ptr<TNetDoor> Copy(TNet* APlan) const;
  /// The gap's jambs, a window's faces and centre lines or a door's centre
  /// lines and its unit or building-entrance label, in Color.
  void Draw(TVRDrawEngine& Engine, TColor Color) const;
};
