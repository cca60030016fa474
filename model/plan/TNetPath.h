#pragma once
// One wall of a storey plan: a straight or arched wall between two plan
// nodes, with a thickness, a type, up to ten door and window openings and the
// items that hang on it (a ventilation opening, a wall-mounted device and two
// flue outlets). The plan owns its walls; the wall owns its openings and the
// note labels of its vent and device.
//
// The sources are split by concern:
//   TNetPath.cpp          data, life, identity queries, thickness and offsets
//   TNetPathRecord.cpp    the stored record (writes version 17, reads 1-17)
//   TNetPathGeometry.cpp  faces, outer lines, arcs, regions, outlines, snapping
//   TNetPathItems.cpp     vent, device and flue outlets, labels, hit test
//   TNetEdit.cpp          the split support and the clear length entry
//
// Record (little-endian; strings cp1254 with a NUL; a flag byte is 1 or 0):
//   version byte (17), exterior byte, unit boundary byte, start node index
//   int32, end node index int32, wall type byte, arc flag byte, [arc angle
//   double, arc reversed byte], opening count int32 and the opening records,
//   street name (2+), vent present byte, vent position double, device present
//   byte, device position double, device side byte, vent lower-upper byte (3+),
//   device note (9+), outlet 1 enabled byte and position, width, height
//   doubles, outlet 2 the same (4+), device kind byte (16+; older records keep
//   a riser-vent flag 5-15, an earthquake flag 8-15 and a CO flag 13-15 here),
//   four vent label offsets (6+), vent advanced byte, vent area int32, vent
//   automatic byte, vent lower byte, vent note (7+), own thickness (10+), user
//   offset (11+), solenoid link byte (12+), Ex-proof byte (14+), brand int32
//   (17+), two flue type bytes, two flue height doubles, two earthing bytes (15+).

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"
#include "platform/Region.h"
#include "platform/Stream.h"

class TBaca;
class TFaceRecord;
class TInfoLabel;
class TNet;
class TNetDoor;
class TNetPoint;
class TNetRegion;
class TVRDrawEngine;

/// The version the wall record writer writes.
inline constexpr uint8_t WallRecordVersion = 17;
/// The most openings a wall holds (a stored record allows no more).
inline constexpr int32_t MaxWallOpenings = 10;

/// Wall types.
enum TWallType : uint8_t { wtNormal = 0, wtOpen = 1, wtGlass = 2, wtBalcony = 3 };

/// Wall-mounted device kinds.
enum TWallDeviceKind : uint8_t {
  wdGasAlarm = 0,
  wdEarthquakeSensor = 1,
  wdCoAlarm = 2,
  wdRiserVent = 3,
  wdMainSwitch = 4,
  wdExtinguishers = 5
};

/// Flue types of a flue outlet.
enum TFlueType : uint8_t { ftBrick = 0, ftSingleWalled = 1, ftDoubleWalled = 2 };

/// One flue outlet slot of a wall.
struct TFlueOutlet {
  uint8_t Enabled = 0;
  uint8_t Selected = 0;
  std::optional<TRegion> Region;
  /// Distance along face A from its start to the outlet's start.
  double Position = 0;
  /// Extent along the wall and outward from face A.
  double Width = 0;
  double Depth = 0;
  uint8_t FlueType = ftBrick;
  double FlueHeight = 0;
  /// "Topraklama ve drenaj yapılmıştır".
  uint8_t EarthingDrainage = 0;
  /// The flue that uses this outlet (not owned).
  TBaca* ConnectedFlue = nullptr;
};

/// A marker pair: the item's place on face A and on face B.
struct TItemMarker {
  TDoublePoint A;
  TDoublePoint B;
};

/// One wall of a storey plan.
class TNetPath {
public:
  /// A wall between two nodes of Plan with all fields at their defaults; the
  /// exterior and second-outline flags take Kind; creates its two note labels
  /// (vent kind 2, device kind 4) and enters them in the plan's label list.
  TNetPath(TNetPoint* AStart, TNetPoint* AEnd, uint8_t Kind, TNet* APlan);
  /// Frees the openings and the regions, removes both labels from the plan's
  /// label list and frees them.
  ~TNetPath();
  TNetPath(const TNetPath&) = delete;
  TNetPath& operator=(const TNetPath&) = delete;

  // --- Role flags --------------------------------------------------------
  uint8_t Exterior = 0;
  uint8_t SecondOutline = 0;
  uint8_t UnitBoundary = 0;
  uint8_t OpenAir = 0;
  uint8_t GardenWall = 0;
  uint8_t LightWellWall = 0;
  uint8_t TerraceWall = 0;
  uint8_t OpenLandingWall = 0;

  // --- Topology ------------------------------------------------------------
  TNetPoint* StartNode = nullptr;
  TNetPoint* EndNode = nullptr;
  /// Position in the plan's wall list (renumbered by the plan).
  int32_t Index = 0;
  /// The owning plan (not owned).
  TNet* Plan = nullptr;

  // --- Derived geometry (never stored) -------------------------------------
  /// Raw faces: A at minus half the thickness from the axis, B at plus.
  TDoublePoint FaceAStart, FaceAEnd, FaceBStart, FaceBEnd;
  /// The copies that the joints move.
  TDoublePoint JoinedAStart, JoinedAEnd, JoinedBStart, JoinedBEnd;
  std::array<TDoublePoint, 4> StepPoints{};
  std::array<uint8_t, 4> StepPresent{};
  uint8_t StartFree = 0;
  uint8_t EndFree = 0;
  /// Scratch values of the joints: the node-side end (1 or 2) and the angle there.
  int32_t JointEnd = 0;
  double JointAngle = 0;
  /// The wall lies on no closed loop of walls.
  uint8_t Free = 0;
  /// Working fields of the region tracing: how often the current face walk
  /// used the wall, and the release mark of a room walk.
  int32_t TraceCount = 0;
  uint8_t Done = 0;
  /// The wall's turn in the working list of a trace (later walls higher), -1
  /// when it is not in the list.
  int64_t TraceSeq = -1;
  std::optional<TRegion> Region;
  /// Outer lines, 1.0 beyond each face.
  TDoublePoint OuterAStart, OuterAEnd, OuterBStart, OuterBEnd;
  /// Arc data of an arched wall.
  TDoublePoint ArcCentre;
  double Radius = 0;
  double ArcStartAngle = 0;
  double ArcEndAngle = 0;
  /// The arc end joint quadrilaterals, one per arc end (start, end): points 0
  /// and 1 close face A, points 3 and 2 face B; degenerate until joined.
  std::array<std::array<TDoublePoint, 4>, 2> ArcJoints{};
  TItemMarker VentMarker, DeviceMarker, Flue1Marker, Flue2Marker;

  // --- Properties -----------------------------------------------------------
  uint8_t WallType = wtNormal;
  /// 0 means the plan default for the wall's role.
  double OwnThickness = 0;
  uint8_t IsArc = 0;
  double ArcAngle = VR_HALF_PI;
  uint8_t ArcReversed = 0;
  QString StreetName;
  std::vector<std::unique_ptr<TNetDoor>> Openings;
  /// Index of the opening picked by the last hit test, -1 for none.
  int32_t SelectedOpening = -1;
  double WallHeight = 0;
  double AutoOffset = 0;
  double UserOffset = 0;

  // --- Vent ("menfez") --------------------------------------------------------
  uint8_t VentPresent = 0;
  double VentPosition = 0;
  uint8_t VentLowerUpper = 0;
  uint8_t VentAdvanced = 0;
  uint8_t VentAutomatic = 0;
  uint8_t VentLower = 0;
  int32_t VentArea = 150;
  QString VentNote;
  uint8_t VentSelected = 0;
  std::optional<TRegion> VentRegion;

  // --- Device -------------------------------------------------------------------
  uint8_t DevicePresent = 0;
  double DevicePosition = 0;
  uint8_t DeviceKind = wdGasAlarm;
  /// 0 face A, 1 face B.
  uint8_t DeviceSide = 0;
  /// The room on whose side the device hangs (not owned).
  TNetRegion* DeviceRoom = nullptr;
  uint8_t DeviceSolenoid = 0;
  uint8_t DeviceExProof = 0;
  /// A key of the gas-alarm brand table; 0 none.
  int32_t DeviceBrand = 0;
  QString DeviceNote;
  uint8_t DeviceSelected = 0;
  std::optional<TRegion> DeviceRegion;

  // --- Flue outlets and labels ------------------------------------------------
  TFlueOutlet Outlet1;
  TFlueOutlet Outlet2;
  /// The vent's note label (kind 2) and the device's (kind 4), owned.
  std::unique_ptr<TInfoLabel> VentLabel;
  std::unique_ptr<TInfoLabel> DeviceLabel;

  // =========================================================================
  // Life and copying
  // =========================================================================

  /// Copies the role flags kept in the record, type, own thickness, arc data
  /// and street name; replaces the openings by copies of the source's when
  /// the copied type is normal. Items, offsets and height are not copied.
  void Assign(const TNetPath& Source);

  // =========================================================================
  // Record
  // =========================================================================

  /// Writes the wall record (version 17); a node missing from the plan's
  /// list is written as index -1.
  void SaveToStream(TStream& Stream) const;
  /// Reads one wall record of version 1 to 17 with the nodes of Plan. A
  /// record with a bad node index, a negative count or more than 10 openings
  /// is read to its end and gives nullptr, so the next record reads right.
  /// Raises EStreamError when the data ends inside the record, a count asks
  /// for more bytes than are left, or the version is unknown.
  static std::unique_ptr<TNetPath> LoadFromStream(TStream& Stream, TNet* Plan);

  // 3-D faces (TNetFaces.cpp)

  /// The storey's range moved by the elevations of the units beside the wall
  /// (landing units left out): one unit raises both; two different units
  /// span the lower floor to the higher ceiling, and openings start on the
  /// higher floor (OpeningBase; Bottom when no unit).
  void GetVerticalRange(double& Bottom, double& Top, double& OpeningBase) const;
  /// The wall's faces between Bottom and Top, after GetVerticalRange: an
  /// arched body, a normal wall's prisms around its openings, a glass or
  /// balcony wall's base with its rails; an open wall has none.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List, double Bottom, double Top);

  // =========================================================================
  // Identity and geometry queries
  // =========================================================================

  TNetPoint* GetOtherPoint(const TNetPoint* Node) const;
  bool Connects(const TNetPoint* A, const TNetPoint* B) const;
  bool SharesNode(const TNetPath* Other) const;
  /// This wall's node away from Other.
  TNetPoint* GetFarNode(const TNetPath* Other) const;
  /// The ends coincide with P and Q in either order (SamePoint).
  bool HasSameEnds(const TDoublePoint& P, const TDoublePoint& Q) const;
  /// 1 for the start node, 2 for the end node, 0 otherwise.
  int32_t GetNodeEnd(const TNetPoint* Node) const;
  /// The same by position.
  int32_t GetEndAtPoint(const TDoublePoint& P) const;
  bool IsZeroLength() const;
  /// 1 horizontal (|dx| > |dy|), 0 vertical (|dx| < |dy|), 2 equal.
  int32_t GetOrientation() const;
  TDoublePoint StartPoint() const;
  TDoublePoint EndPoint() const;
  double GetLength() const;
  /// The length less the thickness.
  double GetInnerLength() const;
  /// (length -/+ thickness) / 1000 by the inside-dimensions option, times
  /// the length scale with the real-sizes option.
  double GetLengthInMetres() const;
  bool TouchesPath(const TNetPath* Other) const;
  bool IntersectsSegment(const TDoublePoint& P, const TDoublePoint& Q) const;
  bool IntersectAxis(const TDoublePoint& P, const TDoublePoint& Q, TDoublePoint& Out) const;
  /// When the segment P-Q meets the axis line, P becomes the crossing point.
  bool ClipToAxis(TDoublePoint& P, const TDoublePoint& Q) const;
  /// The extremes of the four raw face points.
  void GetFaceBounds(double& MaxX, double& MaxY, double& MinY, double& MinX) const;
  bool HasDoor() const;
  /// The wall faces the open air: an exterior wall, or an open-air wall that
  /// bounds a garden, light well, terrace or open landing or is no unit boundary.
  bool IsOutsideWall() const;

  // =========================================================================
  // Thickness, offsets, height
  // =========================================================================

  /// The plan's exterior default for exterior, open-air and garden walls,
  /// else the boundary default for unit boundaries, else the interior default.
  double GetDefaultThickness() const;
  /// The own thickness when not 0, else the default.
  double GetThickness() const;
  /// Stores Value, or 0 when it equals the default.
  void SetThickness(double Value);
  /// D = 0 clears; otherwise grows by D, limited to thickness / 2 + 2.
  void AddAutoOffset(double D);
  void AddUserOffset(double D);
  /// Stores H; with H > 0 every opening is fitted under it.
  void SetWallHeight(double H);
  /// 0 for a wall of type other than normal, else the stored height.
  double GetWallHeight() const;
  void MoveBy(double DX, double DY);
  /// Makes the clear length |Value|: the smaller end (by X for a horizontal
  /// wall, by Y otherwise) moves along the axis with MoveStart, else the
  /// larger; the walls of other orientation at the moved node move along
  /// with it. The plan refreshes and rebuilds.
  void SetInnerLength(bool MoveStart, double Value);
  /// After a cut at this wall's new length: the network's meters and
  /// appliances beyond it move to NewWall, their distance reduced by it.
  void MoveItemsToSplit(TNetPath* NewWall);
  /// After a cut: openings beyond the new length are made again on NewWall
  /// (kind and width, centred); the vent, device and flue outlets beyond it
  /// move there with their fields, their positions reduced by it.
  void MoveOpeningsToSplit(TNetPath* NewWall);

  // =========================================================================
  // Outline geometry (TNetPathGeometry.cpp)
  // =========================================================================

  /// Recomputes faces, outer lines, arc data, openings, offsets and markers.
  void UpdateGeometry();
  /// The wall's region in device pixels through Engine.
  TRegion CreateRegion(TVRDrawEngine& Engine) const;
  /// Appends one face run as Bezier points (codes: 0 joined face A forwards,
  /// 1 backwards, 2 joined face B forwards, 3 backwards, 4 axis forwards, 5
  /// axis backwards); without IncludeFirst the run's first point is left out.
  void AppendFaceOutline(TDoublePointArr& Points, int32_t FaceCode, bool IncludeFirst) const;
  /// For each outer-line end that already is a snap point of the plan, offers
  /// the foot of its perpendicular on the other outer line (the longer line's
  /// ends first).
  void AddOutlineCornerPoints() const;
  /// An aligned column at each end node that carries none yet (no refresh).
  void AddEndColumns();
  /// Of the two joined faces the one whose start lies nearer to the region's
  /// label point; face A on a tie.
  void GetFaceTowardRoom(TNetRegion* Region, TDoublePoint& Start, TDoublePoint& End) const;
  /// The first two rooms (units) touched by the cross segment between the
  /// raw faces' midpoints, extended by 1 at both ends.
  void GetRoomsAcross(TNetRegion*& A, TNetRegion*& B) const;
  void GetAdjacentUnits(TNetRegion*& A, TNetRegion*& B) const;
  /// For room rectangles: a horizontal wall answers whether the region holds
  /// the point 1 beyond the face with the larger Y; others whether it does
  /// not hold the point 1 beyond the face with the larger X.
  bool GetRegionSide(TNetRegion* Region) const;
  /// Snaps to the nearest joined face point or face foot within 24 pixels.
  bool SnapToFaces(double& X, double& Y, double PixelScale) const;
  /// Snaps to the nearest end or the midpoint, or with Project to the foot
  /// on the axis, within 24 pixels.
  bool SnapToAxis(double& X, double& Y, bool Project, double PixelScale) const;
  /// Snaps to the foot on the nearer outer line when it beats Best (-1234567 unset).
  bool SnapToOuterLine(double& X, double& Y, double& Best) const;

  // =========================================================================
  // Openings (TNetDoor.cpp)
  // =========================================================================

  /// A new opening of Width centred on the clear length; nullptr on a wall
  /// that is not normal or already holds 10 openings.
  TNetDoor* AddOpening(bool Window, double Width);
  /// The width the plan's commands give a new door or window on this wall.
  double DefaultOpeningWidth(bool Window) const;
  /// Keeps the openings inside the wall and apart from each other.
  void FitOpenings();
  TNetDoor* GetSelectedOpening() const;
  void DeleteSelectedOpening();
  void ClearOpenings();
  void ClearDoorLabels();
  /// For flats and shops: every opening gets the unit's door label.
  void SetUnitDoorLabel(int32_t UnitKind, const QString& DoorText, double UnitArea, double NetArea, double Volume,
                        uint8_t Side);
  /// Every opening without a label gets the building-entrance label.
  void MarkBuildingEntrance();

  // =========================================================================
  // Items (TNetPathItems.cpp)
  // =========================================================================

  void AddVent();
  void AddCalculatedVent();
  void RemoveVent();
  void AddDevice(TNetRegion* Room, uint8_t Kind);
  void RemoveDevice();
  void AddFlueOutlet();
  void AddFlueOutlet1();
  void AddFlueOutlet2();
  void RemoveFlueOutlet1();
  void RemoveFlueOutlet2();
  /// The outlet's rectangle: start on face A, end on face A, end and start
  /// at its depth off face A.
  void GetFlueOutlet1Corners(TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3, TDoublePoint& C4) const;
  void GetFlueOutlet2Corners(TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3, TDoublePoint& C4) const;
  void GetFlueOutlet1Centre(TDoublePoint& P) const;
  void GetFlueOutlet2Centre(TDoublePoint& P) const;

  bool HasGasAlarm() const { return DevicePresent && DeviceKind == wdGasAlarm; }
  bool HasEarthquakeSensor() const { return DevicePresent && DeviceKind == wdEarthquakeSensor; }
  bool HasCoAlarm() const { return DevicePresent && DeviceKind == wdCoAlarm; }
  bool HasRiserVent() const { return DevicePresent && DeviceKind == wdRiserVent; }
  bool HasMainSwitch() const { return DevicePresent && DeviceKind == wdMainSwitch; }
  bool HasExtinguishers() const { return DevicePresent && DeviceKind == wdExtinguishers; }

  /// The larger appliance power (kW) of the first two rooms holding the wall.
  double GetVentPower() const;
  /// With a device room: side 0 when the room holds the point 5 beyond face A
  /// (away from face B) at the device, else 1.
  void UpdateDeviceSide();
  /// The device room becomes the room 5 beyond the face of the device's side.
  void UpdateDeviceRoom();
  /// Recomposes both labels' lines with the vent power of the rooms.
  void UpdateLabels();
  /// Recomposes both labels' lines for the given total appliance power (kW).
  void UpdateLabelsForPower(double PowerKW);
  /// The lower and upper calculated vent areas (cm2) for a total power (kW).
  static void CalculatedVentAreas(double PowerKW, int32_t& Lower, int32_t& Upper);
  /// The anchor of the vent (kind 2) or device (kind 4) label; other kinds
  /// leave P unchanged.
  void GetLabelAnchor(int32_t Kind, TDoublePoint& P) const;

  /// Rebuilds the regions of the wall, its openings and its items.
  void UpdateRegions(TVRDrawEngine& Engine);
  /// Deletes all of them.
  void FreeRegions();
  /// Hit test of the wall and its items; selects the item under the point.
  bool HitTest(double X, double Y);
  /// The point lies on the axis segment (width 1, tolerance 2.0).
  bool HitTestAxis(double X, double Y) const;
  /// The region of the selected item, else the wall's; nullptr without one.
  const TRegion* GetSelectedRegion() const;

  /// Ends of a short pipe run along the nearer outer line (see the sources).
  void GetOuterRunEnd1(TDoublePoint& P, TDoublePoint& E) const;
  void GetOuterRunEnd2(TDoublePoint& P, TDoublePoint& E) const;

  // =========================================================================
  // Drawing (TNetPathDraw.cpp)
  // =========================================================================

  /// The angle of the last length label drawn.
  double LengthLabelAngle = 0;
  /// The body by type, its openings, items and item labels in Color.
  void Draw(TVRDrawEngine& Engine, TColor Color);
  /// The axis and its length in XOR while a grip of the plan is dragged.
  void DrawTrace(TVRDrawEngine& Engine);
  /// The selected item's region hatched (silver with Grayed, else blue),
  /// and the length label of a selected wall.
  void DrawHighlight(TVRDrawEngine& Engine, bool Grayed);
  /// The red dashed unit-boundary line (project option, shown labels only).
  void DrawUnitBoundaryMark(TVRDrawEngine& Engine);
  /// The length label " cm" 6.0 inside face A.
  void DrawLengthLabel(TVRDrawEngine& Engine);
  void DrawOpenings(TVRDrawEngine& Engine, TColor Color);
  /// The item symbols; each also becomes the item's region.
  void DrawVent(TVRDrawEngine& Engine, TColor Color);
  void DrawDevice(TVRDrawEngine& Engine, TColor Color);
  void DrawFlueOutlets(TVRDrawEngine& Engine, TColor Color);

private:
  /// The unit vector along raw face A (along +X for a zero-length wall).
  TDoublePoint AxisUnit() const;
  void ItemCorners(const TItemMarker& M, uint8_t Side, double Before, double After, double Near, double Far,
                   std::array<TDoublePoint, 4>& C) const;
  TDoublePoint OutwardNormal(const TItemMarker& M, uint8_t Side) const;
  void OutletCorners(const TFlueOutlet& O, TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3,
                     TDoublePoint& C4) const;
  void EnableOutlet(TFlueOutlet& O);
  void DisableOutlet(TFlueOutlet& O);
  void OuterRunEnd(TDoublePoint& P, TDoublePoint& E, bool First) const;
  void ArcFaceAngles(const TDoublePoint& P1, const TDoublePoint& P2, double& Start, double& End) const;
  double DefaultVentPosition() const;
  QStringList VentLines(double PowerKW);
  QStringList DeviceLines() const;
};
