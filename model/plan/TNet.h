#pragma once
// The floor plan of one storey: a figure holding a planar graph of nodes and
// walls, with structural elements, stairs and slabs and the note labels of
// its walls. Rooms, units and the building outlines are regions traced from
// the wall graph; they carry the user's data across rebuilds.
//
// Ownership: the plan owns its nodes, walls, structural elements, regions and
// stairs; a wall owns its openings and labels. InfoLabels only refers to the
// walls' labels. Every other link (project, network, engine) is not owned.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"
#include "model/plan/PointGrid.h"
#include "platform/Region.h"
#include "project/IPlan.h"

class IPlanNetwork;
class IPlanProject;
class TInfoLabel;
class TNetDoor;
class TNetPath;
class TNetPoint;
class TNetRegion;
class TNetStruct;
class TNetCol;
class TNetRow;
class TFloor;
class TRoomRect;
class TRoundStairs;
class TSimpleStairs;
class TStream;
class TVRDrawEngine;

/// Selection kinds of a plan.
enum TPlanSelKind : uint8_t { skStruct = 0, skWall = 1, skRoom = 2, skStairs = 3, skInfoLabel = 4 };

/// The floor plan of one storey.
class TNet : public TFigure, public IPlan {
public:
  /// The class object of TNet: a multi-vertex figure.
  class TClass : public TFigureClassOf<TNet, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TNet"), &TFigure::StaticClass()) {}
    bool IsMultiVertex() const override { return true; }
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TNet(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An empty plan: the figure's defaults, the plan's defaults, the
  /// drawing's engine and working size when there is a drawing, then a refresh.
  TNet(TLayer* ALayer, TVRDrawing* ADrawing, uint8_t AMode);
  /// Frees the regions, walls, nodes, structural elements and stairs in that order.
  ~TNet() override;

  // --- Fields ------------------------------------------------------------------

  /// Called with the plan and 1 when a region rebuild changed the project's duplex pairings.
  std::function<void(TNet* Sender, int32_t Value)> OnPlanChange;
  std::vector<std::unique_ptr<TNetPoint>> Nodes;
  /// The walls; a wall's position is its index in the record and the selection.
  std::vector<std::unique_ptr<TNetPath>> Paths;
  std::vector<std::unique_ptr<TNetStruct>> Structs;
  std::vector<std::unique_ptr<TNetRegion>> Rooms;
  std::vector<std::unique_ptr<TNetRegion>> Units;
  uint8_t SelKind = skWall;
  /// 1-based for kinds 0 to 3 (0 nothing), 0-based for info labels.
  int32_t SelIndex = 0;
  /// The union of all walls' regions; none on an inactive plan.
  std::optional<TRegion> WallsRegion;
  /// The engine of the drawing that shows the plan (kept for a plan drawn
  /// without a drawing; GetEngine prefers the drawing's current engine).
  TVRDrawEngine* Engine = nullptr;
  std::vector<std::unique_ptr<TNetRegion>> Outlines;
  std::vector<std::unique_ptr<TNetRegion>> Outlines2;
  uint8_t FillWalls = 0;
  double InteriorThickness = 4.0;
  double ExteriorThickness = 4.0;
  double BoundaryThickness = 4.0;
  /// The unit and outline under the last hit-test point (not owned).
  TNetRegion* HitUnit = nullptr;
  TNetRegion* HitOutline = nullptr;
  double WorkHeight = 0;
  double WorkWidth = 0;
  /// The storey's top and bottom elevations in drawing units.
  double TopLevel = 0;
  double BottomLevel = 0;
  /// Stairs and slabs.
  std::vector<std::unique_ptr<TFigure>> Stairs;
  uint8_t RoomsSelectable = 1;
  uint8_t ShowWallEnds = 1;
  uint8_t MenuEnabled = 1;
  uint8_t Grayed = 1;
  uint8_t SitePlanMode = 0;
  uint8_t ShowRoomLabels = 1;
  uint8_t StairsStyle = 0;
  uint8_t DetailDrawn = 0;
  uint8_t HideUndefinedLabels = 0;
  uint8_t StoredFlag93 = 0;
  /// The note labels of all walls (owned by the walls).
  std::vector<TInfoLabel*> InfoLabels;
  /// The room rectangle being placed; none by default.
  std::unique_ptr<TRoomRect> RoomRect;
  uint8_t Inactive = 0;
  uint8_t ArchitecturalView = 0;
  TDoublePointArr SnapPoints{TDoublePoint{}};
  /// The storey of an output copy (not owned); nullptr for the project's own plans.
  void* OwnKat = nullptr;
  /// While set, Refresh stops after the geometric steps.
  uint8_t BulkEdit = 0;
  /// The project (not owned).
  IPlanProject* Proje = nullptr;
  /// The network of an output copy (not owned).
  IPlanNetwork* OwnPipe = nullptr;

  // --- Nodes and walls -------------------------------------------------------------

  /// A new node at P (X, Y and Z copied), appended; never reuses a node.
  TNetPoint* AddNode(const TDoublePoint& P);
  /// The wall joining the two nodes in either order, or a new one appended.
  TNetPath* AddPath(TNetPoint* Start, TNetPoint* End, uint8_t ExteriorMark);
  /// Appends every wall with an end at P (SamePoint).
  void FindPathsAt(const TDoublePoint& P, std::vector<TNetPath*>& List) const;
  /// The same over the given walls.
  static void FindPathsAt(const TDoublePoint& P, const std::vector<TNetPath*>& Walls, std::vector<TNetPath*>& List);
  /// Frees nodes, walls, regions (Outlines2 too), structural elements and stairs.
  void ClearAll();
  /// Frees rooms, units and both outline lists.
  void FreeRegions();
  /// The first wall whose hit test succeeds at the point (which also marks
  /// its item under the point); nullptr when none.
  TNetPath* GetPathAt(double X, double Y);
  /// The first room other than Asking whose boundary holds Wall; nullptr when none.
  TNetRegion* GetOtherRoomOfPath(const TNetRegion* Asking, const TNetPath* Wall) const;
  /// OwnPipe when set, else the project's network.
  IPlanNetwork* PlanPipe() const;
  /// The engine the plan converts through: the drawing's when it has one.
  TVRDrawEngine* GetEngine() const;
  /// The position of a node in Nodes, -1 when absent.
  int32_t IndexOfNode(const TNetPoint* Node) const;
  /// The position of a wall in Paths, -1 when absent.
  int32_t IndexOfPath(const TNetPath* Wall) const;
  /// Among normal straight walls the one nearest to P (distance to its axis
  /// segment); the earlier wall on a tie; nullptr when there is none.
  TNetPath* GetNearestPath(const TDoublePoint& P) const;
  /// The length scale of the project (50 without a project).
  long double LengthScale() const;

  /// Marks the walls of List that lie on no closed loop of List's walls
  /// (dead ends and the chains leading only to them) free; returns 0.
  int32_t MarkFreeWalls(const std::vector<TNetPath*>& List);
  /// Recomputes every wall's automatic offset: a wall thicker or thinner
  /// than the interior default keeps the face towards its flat in place.
  void UpdateWallOffsets();
  /// The offset across its axis that brings a straight wall's face on Room's
  /// side where an interior wall's face would lie: half of what the wall is
  /// thicker than InteriorThickness, away from Room. Room's side is tested a
  /// wall's thickness off the middle, along +Y for a horizontal wall and +X
  /// otherwise; not for sloped walls (orientation 2).
  double RoomSideOffset(const TNetPath& Wall, TNetRegion& Room) const;
  /// The walls with an end at P (zero-length walls left out), with their
  /// node-side end and angle set; glass and balcony walls only when no other
  /// wall is there.
  std::vector<TNetPath*> CollectWallsAt(const TDoublePoint& P);
  /// Joins the faces of the walls at a node (mitres, step points, arc
  /// joints; a single wall gets a free end); true when two or more walls met.
  bool JoinPathsAtPoint(int32_t NodeIndex);
  /// Joins the outer lines of the walls at a node and records snap points.
  void JoinOutlinesAtPoint(int32_t NodeIndex);
  /// A column or beam is anchored at the node.
  bool NodeHasStruct(int32_t NodeIndex) const;
  /// Rebuilds all joints and the snap points.
  void UpdateJoints(bool WithColumns);
  /// The union of every wall's region (active plans with an engine only).
  void BuildWallsRegion(TVRDrawEngine* AEngine);
  /// The first room of List (the plan's rooms when nullptr) that contains P.
  TNetRegion* GetRoomAt(const TDoublePoint& P, const std::vector<TNetRegion*>* List = nullptr);
  /// The first two rooms (units) whose boundary holds the wall; units count
  /// their holes' walls too.
  void GetRoomsOfWall(const TNetPath* Wall, TNetRegion*& A, TNetRegion*& B) const;
  void GetUnitsOfWall(const TNetPath* Wall, TNetRegion*& A, TNetRegion*& B) const;

  /// Takes the wall out of every region's list and tells the network.
  void DetachWall(const TNetPath* Wall);
  /// DetachWall, then removes the wall from Paths and frees it.
  void FreeWall(TNetPath* Wall);
  /// Frees every node that no wall, column or beam uses.
  void DeleteOrphanNodes();
  /// Removes the walls whose ends coincide, the walls at their far node
  /// moving to their near node.
  void MergeZeroLengthPaths();
  TNetRegion* FindRegionByFirstPath(const TNetPath* Wall, const std::vector<TNetRegion*>& List) const;
  /// The first region of List (the rooms when nullptr) inside Region, holding
  /// it, or overlapping its display region.
  TNetRegion* FindOverlappingRegion(TNetRegion* Region, const std::vector<TNetRegion*>* List = nullptr);
  /// Unit-boundary walls from the rooms' kinds and doors.
  void MarkUnitBoundaries();
  /// Open-air, garden, light-well, terrace and open-landing walls from the rooms' kinds.
  void MarkWallKindsFromRooms();
  /// Every opening's label cleared, then set by the units and second outlines.
  void UpdateDoorLabels();
  /// The six counters of every landing from the units around its unit.
  void CountLandingNeighbours();
  /// The label height (2 below 0.6 m2) and a label point that fits the room.
  void FitRoomLabel(TNetRegion& Room);
  /// Display regions, labels and outline regions (active plans unless forced).
  void UpdateRegionShapes(TVRDrawEngine* AEngine, bool Force);
  /// Refresh, the walls' region, Refresh again and the region shapes.
  void RefreshShapes(TVRDrawEngine* AEngine);

  /// Traces the closed faces of the working list (which it consumes) into
  /// Result: rooms and units with the smallest turn, outlines with the
  /// largest (ExcludeGarden then leaves out garden walls on the facade).
  /// Every walk ends: an open walk or one that would use a wall a third time
  /// drops its first wall from the working list.
  void TraceRegions(std::vector<TNetPath*> Work, std::vector<std::unique_ptr<TNetRegion>>& Result,
                    bool ExcludeGarden, bool LargestTurn);

  /// Appends P unless it is not finite, a snap point lies within 0.02 of it,
  /// or it lies in the walls' region.
  void AddSnapPoint(const TDoublePoint& P);
  /// A snap point lies within 0.02 of P in X and Y.
  bool HasSnapPoint(const TDoublePoint& P) const;

  // --- Editing the wall graph (TNetEdit.cpp) -----------------------------------------
  // Every command leaves a clean graph: one node per place, no walls on top
  // of each other, no unused nodes, straight runs through a node of two walls
  // merged; the commands that change the topology rebuild the regions.

  /// Adds a polyline of walls: segments already covered by a longer wall add
  /// nothing, shorter walls under a segment give way to it. Answers the first
  /// wall of the last run, nullptr when nothing was added (fewer than two
  /// points, overlapping segments, a refused run). Refresh and rebuild (with
  /// unit-kind inference) follow unless NoRefresh or NoRebuild.
  /// Raises OXException, changing nothing, when a shorter wall under the
  /// polyline carries the service box.
  TNetPath* AddPathPolyline(const TDoublePointArr& Points, bool NoRefresh = false, bool NoRebuild = false);
  /// Adds one run of points as walls, cut at the walls it crosses; ends
  /// within 10 of each other in X (else Y) are squared up. Refreshes and
  /// rebuilds unless NoRefresh.
  TNetPath* AddPolylineRun(const TDoublePointArr& Points, bool NoRefresh = false);
  /// Removes the free walls under the polyline, moves its first (else last)
  /// point onto the axis of a wall it hits and cuts it at the normal walls it
  /// crosses into Groups. False, changing nothing, when a wall under it is
  /// not free.
  bool PreparePolyline(TDoublePointArr& Points, std::vector<TDoublePointArr>& Groups);
  /// The node at P, or one made on the wall under P (which is split there) or,
  /// with AllowNew, at P; nullptr when it would lie within InteriorThickness
  /// of another node.
  TNetPoint* GetOrAddNodeAt(const TDoublePoint& P, bool AllowNew);
  /// The first node within 0.02 of P in X and Y, or nullptr.
  TNetPoint* FindNodeAt(const TDoublePoint& P) const;
  /// Every node lies farther than InteriorThickness from P.
  bool IsFarFromNodes(const TDoublePoint& P) const;
  /// Cuts Wall at Node (a node on its axis): Wall now ends at Node and a new
  /// wall with its properties runs on to the old end, taking the openings,
  /// items and network parts beyond the cut. Answers the new wall.
  TNetPath* SplitWallAt(TNetPath* Wall, TNetPoint* Node);
  /// Deletes one wall, merges the straight runs at its ends and drops unused
  /// nodes; refreshes (the caller rebuilds). Raises OXException "Servis
  /// Kutusunun bulunduğu duvar silinemez!" before any change when the
  /// service box stands on it.
  bool DeletePath(TNetPath* Wall);
  /// Joins the two walls of a straight run through Node into the earlier
  /// one (which keeps its direction); the later one's openings, items and
  /// parts keep their places on it. Nothing when a column or beam stands
  /// there, the walls differ in type, one is an arc, or the joined wall would
  /// hold more than 10 openings or two items of one kind.
  void MergeCollinearAtNode(TNetPoint* Node);
  /// Appends every column or beam anchored at Node.
  void StructsAtNode(const TNetPoint* Node, std::vector<TNetStruct*>& List) const;
  /// Deletes the selected item, opening, wall, column, beam, stairs or slab.
  void DeleteSelection();
  void DeleteStruct(TNetStruct* Element);
  void DeleteStairsItem(TFigure* Item);
  /// Splits the selected wall at its midpoint (nothing within
  /// InteriorThickness of a node).
  void SplitSelectedPath();
  /// Moves the selected wall parallel to itself by Distance (down for a
  /// horizontal wall, right otherwise), optionally deleting the old wall and
  /// joining the ends. All or nothing: a deletion the move needs that would
  /// be refused raises OXException before anything changes.
  void ShiftSelectedPath(bool DeleteOld, bool JoinEnds, double Distance);
  /// Adds a copy of the selected wall moved as by the shift (no snapping).
  void CopySelectedPathParallel(double Distance);
  /// The first wall whose ends lie at A and B in either order, or nullptr.
  TNetPath* FindPathBySegment(const TDoublePoint& A, const TDoublePoint& B) const;
  /// The property editor's wall type, arc switch and arc angle (radians).
  void SetSelectedPathType(uint8_t Type);
  void SetSelectedPathArc(bool On);
  void SetSelectedPathArcAngle(double Angle);
  /// The selected wall, nullptr when none (or no wall) is selected.
  TNetPath* SelectedPath() const;

  /// Renumbers the walls; automatic offsets, free walls, every wall's
  /// geometry and the joints; unless a bulk edit runs, the walls' region
  /// (active plans with an engine) and the walls' labels.
  void Refresh() override;

  // --- Columns and beams (TNetColumns.cpp) ----------------------------------------

  /// A column at the node at P (made, or cut into the wall under P),
  /// aligned to its walls; refresh and rebuild. nullptr when no node can be had.
  TNetCol* AddColumnAt(const TDoublePoint& P);
  /// A beam between the nodes at A and B (made as for a column); refresh and
  /// rebuild. nullptr, adding no beam, when either node cannot be had or both
  /// are one node.
  TNetRow* AddBeam(const TDoublePoint& A, const TDoublePoint& B);
  /// Before-change hook; every node without a column gets an aligned one;
  /// one refresh and rebuild after the last.
  void AddColumnsAtAllNodes();
  /// Every column re-aligns to its walls.
  void FitColumns();
  /// The first column anchored at Node, or nullptr.
  TNetCol* FindColumnAtNode(const TNetPoint* Node) const;
  /// The column at the node cuts the faces of the walls there.
  void FitWallsToColumn(int32_t NodeIndex);
  /// The column at the node, then every beam anchored there, cut the outer
  /// lines of the walls there (the cuts become snap points).
  void FitOutlinesToColumnAndBeams(int32_t NodeIndex);
  /// Writes the element count and every element's record.
  void SaveStructs(TStream& Stream) const;
  /// Reads the element count and the records after it, appending the
  /// elements read; a record naming a missing node is skipped, an unknown
  /// type byte ends the list there. Raises EStreamError when the count
  /// cannot fit in the bytes left or the data ends inside a record.
  void LoadStructs(TStream& Stream);

  // --- Queries for other subsystems (TNetQueries.cpp) --------------------------------

  /// The first wall whose axis passes P (width 1, tolerance 2.0), or nullptr.
  TNetPath* FindPathOnAxisAt(const TDoublePoint& P) const;
  /// Some wall's hit test succeeds at P.
  bool IsOnAnyWall(const TDoublePoint& P);
  /// The wall whose axis midpoint lies lowest on screen (largest Y; within
  /// 0.001 the smaller midpoint X); nullptr for an empty list.
  TNetPath* GetBottomPath(const std::vector<TNetPath*>& List) const;
  /// The wall whose axis midpoint has the largest X (the earlier on a tie).
  TNetPath* GetRightmostPath(const std::vector<TNetPath*>& List) const;
  /// The far ends of the other walls at the wall's start node (into AtStart)
  /// and at its end node (into AtEnd).
  void GetPathNeighbourEnds(const TNetPath* Wall, TDoublePointArr& AtStart, TDoublePointArr& AtEnd) const;
  /// The smallest distance of a column or beam from P; -1 when there are none.
  double DistanceToNearestStruct(const TDoublePoint& P) const;
  /// The first landing of this plan whose bounds, shrunk by 2, overlap the
  /// other storey's landing's; with several shared landings on some storey
  /// only one with the same landing number.
  TNetRegion* FindMatchingLanding(TNetRegion* Landing) const;
  /// The first "DBLX.ANTRE" room after Room (from the start for nullptr);
  /// nullptr when Room is not in the plan.
  TNetRegion* NextDuplexEntrance(const TNetRegion* Room) const;
  bool HasEarthquakeSensor() const;
  /// Some room stands on a single-piece foundation.
  bool HasYekpareTemel() const;
  /// Some unit has an elevation of its own.
  bool HasUnitKot() const;
  /// The unit whose elevation counts at P: the unit holding P unless it is a
  /// landing unit, else the first of the nearest wall's two units that is not.
  TNetRegion* GetKotUnitAt(const TDoublePoint& P);
  /// The storey's bottom (top) level plus the elevation of the unit at P.
  double GetKotAt(const TDoublePoint& P);
  double GetTopAt(const TDoublePoint& P);
  /// The side (0 back, 1 forward, 2 right, 3 left of P1 -> P2) whose ray from
  /// P2 meets an outside wall of P2's room nearest; -1 when none does.
  int32_t FindOuterWallSide(const TDoublePoint& P1, const TDoublePoint& P2);
  /// The wall of P2's room that the side's ray meets nearest, with the
  /// crossing moved 4 beyond it and its distance from P2; nullptr when none.
  TNetPath* FindWallHitOnSide(const TDoublePoint& P1, const TDoublePoint& P2, int32_t Side, TDoublePoint& Hit,
                              double& Distance);
  /// The normal or glass wall, not a garden wall, that the ray from B on
  /// from A meets nearest to A, with the crossing; nullptr when none.
  TNetPath* FindWallBehind(const TDoublePoint& A, const TDoublePoint& B, TDoublePoint& Hit) const;

  // Selection accessors: nullptr unless the selection is of that kind and in range.
  TNetRegion* GetSelectedRegion() const;
  TNetPath* GetSelectedPath() const { return SelectedPath(); }
  /// The selected wall when none of its items or openings is selected.
  TNetPath* GetSelectedPlainPath() const;
  TNetDoor* GetSelectedDoor() const;
  TNetDoor* GetSelectedWindow() const;
  TNetCol* GetSelectedCol() const;
  TNetRow* GetSelectedRow() const;
  /// The selected stairs or slab figure when it is of that class.
  TFloor* GetSelectedFloor() const;
  TSimpleStairs* GetSelectedSimpleStairs() const;
  TRoundStairs* GetSelectedRoundStairs() const;
  /// A point of the selection (room label, wall midpoint, column node, beam
  /// middle, stairs centre), else the centre of the plan's bounds.
  TDoublePoint GetSelectionPoint() override;

  // Commands on the selection.
  void OffsetSelectedPath(double Distance);
  void SetSelectedPathThickness(double Thickness);
  void FlipSelectedArc();
  void MakeSelectedPathOpen();
  void AddColumnsAtSelection();
  void SplitSelectedPathAt(const TDoublePoint& P);
  /// Directions: 0 +Y, 1 -X, 2 +X, 3 -Y.
  void SelectNeighbourRoom(int32_t Direction);

  // Room kinds and landing numbers.
  /// The kind and its name; balcony and terrace kinds make the room's
  /// exterior walls balcony walls (and back); the landing number; rebuild.
  void SetRoomKind(TNetRegion* Room, uint8_t Kind);
  /// SetRoomKind on the selected room with the kind of that name (0 when unknown).
  void SetSelectedRoomKind(const QString& Name) override;
  void CycleSelectedRoomKind(bool Backwards);
  void SetSelectedRoomKindByLetter(const QString& Text);
  int32_t CountSharedLandings() const;
  int32_t FirstFreeLandingNumber() const;
  void ResetLandingNumbers();

  // Upkeep.
  void SetDefaultThicknesses(double Interior, double Exterior, double Boundary);
  TNetRegion* AddRoom();
  void ClearStairs();
  void FreeAllRegions();

  // --- Snapping (TNetSnap.cpp) --------------------------------------------------------

  /// Snaps by the rule of the drawing's active tool (its class name, the
  /// control's tool text and the class of its tool trace): SnapForTool.
  bool SnapToVertex(double& X, double& Y, double Zoom) override;
  /// Pipe and line tools: the nearest snap point within 24 pixels (not at
  /// distance 0); wall tools: a wall's ends, midpoint (and, for the wall
  /// path, its axis); column, beam, wall rectangle and mirror tools: ends and
  /// midpoints; stairs, slab and rectangle tools: wall faces. Zoom is pixels
  /// per plan unit. Any other tool never snaps.
  bool SnapForTool(const QString& Tool, const QString& SecondTool, const QString& ToolFigure, double& X, double& Y,
                   double Zoom);
  /// The nearest of the project's auxiliary snaps and the plan's snap
  /// points; when it lies 24 pixels or more away, a nearer foot on a wall's
  /// outer line. False, leaving the point, when there is no candidate.
  bool NearestSnapPoint(double& X, double& Y, double Zoom);

  // --- Plan rule checks (TNetChecks.cpp) ----------------------------------------------

  /// Refreshes the shapes and regions, then reports every finding of the
  /// planning rules to the check report; the highest level raised (0
  /// nothing, 1 warnings, 2 an error).
  int32_t CheckPlanRules();
  /// The first room of kind "SAHANLIK" or "AÇIK SAHANLIK", or nullptr.
  TNetRegion* FindLandingRoom() const;
  /// Some room is a shared landing.
  bool HasSharedLanding() const;
  /// The plan belongs to the last storey of the project.
  bool IsTopStorey() const;
  /// Some outline has a door on its boundary.
  bool OutlineHasDoor() const;

  // --- Figure operations -----------------------------------------------------------

  void SetDefaults() override;
  /// A plan with the same nodes, walls (street name and own thickness only)
  /// and rooms (walls only), defaults and switches; no openings or items.
  std::unique_ptr<TFigure> Clone() override;
  /// Only marks the figure's own screen region as outdated.
  void FreeRegion() override;

  // --- Drawing (TNetDraw.cpp) --------------------------------------------------------
  // A failure inside one list ends that list's drawing; its text is shown
  // once through the message box after the paint (DrawFailure), and the same
  // text is not shown again by later paints.

  /// Columns and beams, walls, room labels, stairs and slabs (a trace figure:
  /// wall traces and columns highlighted), then the pending room rectangle.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Draw with the detail flag set, unless Skip.
  void DrawInDetail(TVRDrawEngine& Engine, bool Skip) override;
  /// The grips, the selection's highlight and the unit and outline frames.
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  /// Over a grayed plan: the walls' unit-boundary marks and the snap points.
  void DrawExtras(TVRDrawEngine& Engine) override;
  void DrawExtrasInDetail(TVRDrawEngine& Engine) override;
  /// The colour the plan draws in: silver when grayed, else the pen colour
  /// (the layer's when unset).
  TColor DrawColor(bool Grayed) const;
  /// Set by edits that change region shapes; the next Draw renews them.
  uint8_t RegionsOutdated = 0;
  /// The text of the last drawing failure, waiting to be shown after the
  /// paint; empty when none waits.
  QString DrawFailure;
  /// The last failure text shown (a repeat is not shown again).
  QString ShownDrawFailure;

  // --- Room rectangles (TWallTools.cpp) ----------------------------------------------

  /// Asks the room size ("3x4", metres; above 30 centimetres) and makes the
  /// pending room rectangle against the selected room's wall.
  void RoomSizeCommand();
  /// Applies the pending room rectangle and frees it.
  void CommitRoomRect();
  /// Frees the pending room rectangle.
  void DropRoomRect();
  /// The keys of a pending room rectangle: Tab flips it, Left and Up step
  /// back, Right and Down forward, Ctrl+Enter commits, Esc drops it. False
  /// (nothing done) without a rectangle or for another key.
  bool RoomRectKeyDown(uint16_t Key, bool Ctrl);

  // --- The plan record (TNetRecord.cpp) --------------------------------------------
  // The figure record, then the plan's items: default thicknesses (220-222),
  // two reserved bytes (90, 91), the switches (92, 93), the nodes (150), the
  // walls (151), columns and beams (152), rooms (153), units (154) and the
  // stairs and slabs (155). Region records are written as version 8 and read
  // from version 1.

  /// Writes the whole plan record.
  void SaveToStream(TStream& Stream) override;
  /// Takes one plan item. Every count inside items 150 to 155 is checked
  /// against the item's bytes; a damaged item raises EStreamError.
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// A plan read from one plan record (class name first) with the project
  /// set while it is read. Raises EStreamError for a damaged record; no
  /// plan is returned then.
  static std::unique_ptr<TNet> CreateFromStream(TStream& Stream, TLayer* ALayer, IPlanProject* AProject,
                                                TVRDrawing* ADrawing, uint8_t AMode);
  /// The stairs and slabs as a record list: count, then each figure's record
  /// with its length.
  void SaveStairsList(TStream& Stream) const;
  /// Replaces the stairs and slabs by the list read; only straight stairs,
  /// round stairs and slabs are created, records of any other class are
  /// skipped. Raises EStreamError when the list's framing does not fit.
  void LoadStairsList(TStream& Stream);

  // --- 3-D faces (TNetFaces.cpp) ---------------------------------------------------

  /// Walls, columns and beams, caps over junctions, unit slabs, room labels,
  /// then the stairs and slabs. Leaves the joints as they were.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List) override;
  /// The polygon closing the centre of a junction of three or more walls
  /// (one or two points per pair of neighbouring walls, in angle order);
  /// empty at a column or where fewer walls meet.
  void BuildNodeJointPolygon(int32_t NodeIndex, TDoublePointArr& Points);

  // --- The plan as the project reads and drives it -----------------------------

  TFigure* PlanFigure() override { return this; }
  void SetOnChange(std::function<void()> AOnChange) override { fOnChange = std::move(AOnChange); }
  int32_t PlanId() const override { return fPlanId; }
  void SetPlanId(int32_t Id) override { fPlanId = Id; }
  /// The storey's name, kept as the figure's name.
  QString PlanName() const override { return Name; }
  void SetPlanName(const QString& AName) override { Name = AName; }
  double TopElevation() const override { return TopLevel; }
  double BottomElevation() const override { return BottomLevel; }
  void SetElevations(double Top, double Bottom) override;
  void SetPageHeight(double Height) override { fPageHeight = Height; }
  TKatInfo* Kat() const override { return fKat; }
  /// Binds the plan to its storey and to the storey's project.
  void SetKat(TKatInfo* AKat) override;
  std::vector<IPlanRegion*> PlanRooms() override;
  bool HasWalls() const override { return !Paths.empty(); }
  std::vector<IPlanRegion*> PlanUnits() override;
  /// The first region of List (the rooms when nullptr) that contains P.
  IPlanRegion* GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List) override;
  /// "D:" and the number text of every flat, "DÜK:" and the number of every
  /// shop (above 9000 less 9000), sorted and joined by blanks.
  QString GetUnitListText() override;
  /// Stairs stand on the landing (its HasStairs).
  bool LandingHasStairs(IPlanRegion* Landing) override;
  /// Shared landings numbered above the program-wide largest landing count
  /// get the lowest number not used on the plan.
  void RenumberLandings() override;
  void SetDefaultWallThicknesses(double UnitWall, double OuterWall, double InnerWall) override;
  /// The full rebuild: the graph cleaned, outlines, rooms, units and second
  /// outlines traced, the user's data carried over (by first wall, node
  /// mean, inclusion), unit kinds inferred (InferUnitKinds), labels fitted,
  /// shapes, landing counters and door labels renewed. No reference to an
  /// old region survives but those moved to a successor.
  void RebuildRegions(TVRDrawEngine* AEngine, bool InferUnitKinds) override;
  /// Nothing without walls; else the network (as the plan sees it) starts
  /// with its root knot and service box a quarter along the bottom wall from
  /// its end of smaller X, half the thickness + 1 above its axis. False.
  bool PlaceServiceBox(INetwork* Network, int32_t ElevationCm) override;
  /// The stairs' top and bottom and the slabs' elevation move by DZ.
  void RaiseStairsAndSlabs(double DZ) override;
  /// The interior default thickness and every wall become 8.0; the plan refreshes.
  void PrepareAsSiteOutline() override;

  // --- The site plan and the project checks (TNetSitePlan.cpp) ------------------

  /// UpdateRegionShapes with the plan's engine, forced.
  void RenewRegionShapes() override;
  /// Each outline region's face outline, flattened to a polygon.
  std::vector<TDoublePointArr> OutlinePolygons() override;
  /// AddPathPolyline.
  void AddWallPolyline(const TDoublePointArr& Points) override;
  /// The street name of the bottom wall (largest midpoint Y, ties within
  /// 0.001 to the smaller X).
  void SetBottomWallCaption(const QString& Caption) override;
  /// The walls' street names.
  QStringList WallCaptions() override;
  void SetShowRoomLabels(bool Show) override { ShowRoomLabels = Show ? 1 : 0; }
  /// The project and the drawing with its engine; refreshed for that engine.
  void BindToDrawing(IPlanProject* Project, TVRDrawing* D) override;
  /// A door (not a window) in an exterior wall, or an opening marked as the building's entrance.
  bool HasBuildingDoor() override;
  /// The first room that is undefined or reaches one through open or vented walls.
  IPlanRegion* FindUndefinedRoom(bool Select) override;
  /// A flat, shop or common unit of undefined kind.
  bool HasUndefinedUnit() override;
  /// Straight or round stairs (a TRectStairs) among the stairs and slabs.
  bool HasStairs() override;

  // --- The project view and the sheet copies (TNetView.cpp) -------------------

  /// A sheet copy of Source takes over, position by position, every room's
  /// label point and every unit's name, kind and two numbers; it belongs to
  /// Source's storey (OwnKat) and is refreshed.
  void TakeOverSheetEdits(IPlan* Source) override;
  /// Inactive is the opposite of Current; a plan made inactive drops its walls' region.
  void SetCurrent(bool Current) override;
  /// StairsStyle 1 for a storey not shown in the project.
  void SetInProject(bool InProject) override { StairsStyle = InProject ? 0 : 1; }
  /// ArchitecturalView.
  void SetDetailMark(bool On) override { ArchitecturalView = On ? 1 : 0; }
  /// SelIndex -1: out of range for every selection kind.
  void ClearSelection() override { SelIndex = -1; }
  /// Frees everything of the plan's walls, then refreshes.
  void ClearPlan() override;
  /// Takes "TRectStairs", "TSimpleStairs", "TRoundStairs" and "TFloor" figures.
  bool TakeStairsFigure(std::unique_ptr<TFigure>& Figure) override;

  // --- Interaction: hit test, grips, drags, transforms (TNetInteract.cpp) -----
  // Grips: kind 3 a node (Index its position in Nodes), kind 6 a wall run
  // (Index the wall's position in Paths), kind 12 a room label (Index -2,
  // Data1 the room's position in Rooms). During a drag Data2 holds the
  // dragged node's or wall's position in the trace plan.

  /// Selects the element under the point, first match: info labels, columns
  /// and beams, walls, stairs and slabs; then sets the unit and outline under
  /// the point and selects the last room holding it. A miss keeps the selection.
  bool HitTest(double X, double Y) override;
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// Double click: a wall's street name in site-plan mode, else a split of
  /// the selected wall at the click point.
  bool EditDialog() override;
  /// The nodes' extent, leaving out nodes at 10000 or more; unchanged without any.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// The selected element's extent, else the nodes'.
  void GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// Commits the item trace while an item is dragged; else moves the whole plan.
  void Move(double DX, double DY) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  /// Copies the flat under the last hit test mirrored across AB (or, with
  /// bit 0 of the drawing's drag options, moved); one undo step. Raises
  /// OXException after the copy when some wall could not be copied.
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  void OffsetRegion(int32_t DX, int32_t DY) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// A plan in draw mode 1 on the layer with the drawing's engine, its regions rebuilt.
  static std::unique_ptr<TNet> CreateFromTrace(TVRDrawing* Box, TLayer* ALayer);

  /// Ten centimetres in drawing units: the drag and grid step.
  double TenCentimetreStep() const;
  /// The target of a node or wall-run grip dragged from Start to Mouse.
  TDoublePoint ConstrainDragPoint(const TModPoint& Grip, const TDoublePoint& Start, const TDoublePoint& Mouse);
  /// The node takes the X (Y) of a wall's other end within 3 units of it.
  void StraightenNode(TNetPoint* Node);
  /// Moves the node, putting it back when the move is not allowed.
  void MoveNodeTo(TNetPoint* Node, double X, double Y);
  /// No wall at the node crosses another wall or ends on its axis.
  bool NodeMoveAllowed(const TNetPoint* Node) const;
  void MoveWallBy(TNetPath* Wall, double DX, double DY);
  /// Moves the wall's straight run by (DX, DY); with checks all or nothing.
  /// False when the checks moved it back.
  bool ShiftWallRun(TNetPath* Wall, bool WithChecks, double DX, double DY);
  /// The trace of the selected item (only openings have one so far).
  std::unique_ptr<TFigure> CreateItemTrace();
  /// The walls and structural elements at the node; TraceNode its copy's position.
  std::unique_ptr<TNet> CreateNodeTrace(int32_t NodeIndex, int32_t& TraceNode);
  /// The wall's straight run with the walls meeting it; TraceWall the wall's copy's position.
  std::unique_ptr<TNet> CreateWallRunTrace(TNetPath* Wall, int32_t& TraceWall);
  /// The exterior walls.
  std::unique_ptr<TNet> CreateOutlineTrace();
  /// A trace's walls go back to their source walls' node positions.
  void ResetTraceWalls();
  /// The free end at the node is dragged to P: the selected wall is made
  /// again from its other node (or the node moves when it cannot be deleted).
  void RecreateFreeEndWall(int32_t NodeIndex, const TDoublePoint& P);
  /// The region shapes are renewed when the plan is next drawn.
  void MarkRegionsOutdated();
  /// In a trace plan: each wall with the plan's wall it was copied from.
  std::vector<std::pair<TNetPath*, TNetPath*>> TraceSources;

  // --- The context menu and its commands (TNetMenu.cpp) --------------------------

  /// Items by the selection; reserves 400 tags from NextTag.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void AddDoor();
  void AddWindow();
  void AddWindowsToAll();
  void AddVent();
  void AddFlueOutletToSelectedPath();
  /// Kinds: 0 gas alarm, 1 earthquake sensor, 3 riser vent, 4 main switch, 5 extinguishers.
  void AddRoomDevice(uint8_t Kind);
  void AddColumnsAtSelectedPath();
  void AddSimpleStairsToRoom();
  void AddRoundStairsToRoom();
  void AddLandingSlabToRoom();
  /// Side 0 up, 1 down, 2 left, 3 right; turning stairs, else with a landing.
  void AddStairSystem(int32_t Side, bool Turning);
  void SplitSelectedRoomHorizontally();
  void SplitSelectedRoomVertically();
  void CloseBalconyWalls();
  void OpenBalconyWalls();
  /// The project swaps the selected landing's number with Number from this storey up.
  void SetSelectedLandingNumber(int32_t Number);

  /// The project's change notification; empty when unbound.
  const std::function<void()>& OnChange() const { return fOnChange; }
  double PageHeight() const { return fPageHeight; }

private:
  /// Marks the walls of a closed room that no other face can use and takes
  /// them out of the working list.
  void ReleaseRoomWalls(TNetRegion& Region,
                        const std::function<const std::vector<TNetPath*>&(const TNetPoint*)>& WallsAt,
                        TNetPoint* Start);
  std::function<void()> fOnChange;
  /// While set, FreeWall records every wall it frees there (the shift tells
  /// its walls' fate by it).
  std::vector<const TNetPath*>* fFreedLog = nullptr;
  /// SnapPoints by place (positions in SnapPoints), kept up by AddSnapPoint.
  mutable TPointGrid<int32_t> fSnapGrid;
  /// While UpdateJoints runs: the walls by the places of their ends, with
  /// their positions in Paths.
  const TPointGrid<std::pair<int32_t, TNetPath*>>* fJointGrid = nullptr;
  int32_t fPlanId = 0;
  double fPageHeight = 0;
  TKatInfo* fKat = nullptr;
};

/// The value truncated (not rounded) to 4 decimals, in the general number
/// form; a non-finite value is written as it is.
QString FormatNumber4(double Value);
