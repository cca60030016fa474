#pragma once
// The base of every object that stands on a segment of the installation
// network: valves, the service box, meters, regulators, small fittings, line
// labels and appliances. A part is not a figure: the network draws, hit-tests,
// copies and stores its parts through the virtual operations declared here.
// The base binds a part to its segment and the segment's knots, to a storey
// plan and a wall of it, and owns the part's note labels.
//
// Common part record (little-endian; strings cp1254 with a NUL): version byte
// (36), start knot index, end knot index, segment index (int32, -1 none),
// body point x and y, wall offset (doubles), wall side byte, storey id and
// wall index (int32, -1 none), then from version 2 the marked byte, from 3 the
// casing and show-in-iso bytes, from 4 the iso shift x and y, from 6 the label
// count and four doubles per label, from 11 the note; always the class name
// last. The class's own block follows.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"
#include "platform/Stream.h"

class IPlanRegion;
class TFaceRecord;
class TFigure;
class TInfoLabel;
class TNet;
class TNetPath;
class TPipe;
class TPipeKnot;
class TPipePath;
class TVRDrawEngine;
class TVRDrawing;

/// The version of the common part record the writer writes.
inline constexpr uint8_t PartRecordVersion = 36;

/// The base of every part on the network.
class TPipePart {
public:
  /// Binds the part to Net and APath (its knots in order) and, through the
  /// knot's elevation, to a plan and its nearest wall.
  TPipePart(TPipe* ANet, TPipePath* APath);
  /// Frees the labels (taking them out of the network's captions).
  virtual ~TPipePart();
  TPipePart(const TPipePart&) = delete;
  TPipePart& operator=(const TPipePart&) = delete;
  /// Made from block pools by size (model/network/TBlockPool.h): parts made
  /// in turn lie in turn, apart from their captions and strings.
  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;

  // --- Fields --------------------------------------------------------------------
  // What the calculation pass's walks read of every part (its class, its
  // knot and segment) shares the part's first cache line; the drawing's
  // regions and places follow (docs/recalculation.md).
  TPipe* Pipe = nullptr;
  TPipeKnot* StartKnot = nullptr;
  TPipeKnot* EndKnot = nullptr;
  TPipePath* Path = nullptr;
  /// The segment's two knots at creation (the knots are not owned).
  std::vector<TPipeKnot*> Knots;
  std::optional<TRegion> SymbolRegion;
  std::optional<TRegion> SelectRegion;
  TNet* Net = nullptr;
  TNetPath* Wall = nullptr;
  TDoublePoint BodyPoint;
  TDoublePoint Position;
  /// -100.0: not yet placed against the wall.
  double WallOffset = -100.0;
  uint8_t WallSide = 0;
  bool Marked = false;
  bool ShowInIso = true;
  bool Casing = false;
  double IsoShiftX = 0;
  double IsoShiftY = 0;
  bool PlainFill = true;
  int32_t FillStyle = 0;
  int32_t LoadedVersion = 0;
  /// The part's note labels (also listed in the network's captions).
  std::vector<std::unique_ptr<TInfoLabel>> Labels;
  bool Dragging = false;
  QString Note;
  /// The storey id and wall index of the record the part was read from
  /// (-1 none), kept until the network finds the plan.
  int32_t StoredPlanId = -1;
  int32_t StoredWallIndex = -1;

  /// The class name stored in the record ("TVane").
  virtual QString ClassName() const = 0;

  // --- Virtual operations, in slot order -----------------------------------------
  /// The position of GetKnot's knot.
  virtual void GetSelectionPoint(TDoublePoint& P);
  virtual void MoveBy(double, double) {}
  virtual void DragBy(double, double) {}
  /// Rows of the material list (one text per row).
  virtual void AddMaterials(QStringList&) {}
  virtual TPipeKnot* GetKnot() const { return EndKnot; }
  virtual void AddIsoFigures(TVRDrawing*, std::vector<std::unique_ptr<TFigure>>&) {}
  /// Draws the note labels when Mode is 0 and Pass is set.
  virtual void Draw(TVRDrawEngine& Engine, bool Greyed, bool Pass, uint8_t Mode);
  virtual std::unique_ptr<TPipePart> CloneToPipe(TPipe&) { return nullptr; }
  virtual void AddFaces(std::vector<std::unique_ptr<TFaceRecord>>&) {}
  /// The point, in device pixels, lies in SymbolRegion.
  virtual bool HitTest(double X, double Y);
  /// The pixel lies in SelectRegion.
  virtual bool HitTestPixel(int32_t X, int32_t Y);
  virtual void SetWall(TNet* Plan, TNetPath* AWall);
  virtual void UpdatePosition() {}
  /// Writes the common record (the base writes it whatever the flag).
  virtual void SaveToStream(TStream& Stream, bool WithCommon);
  /// Reads the class's own block.
  virtual void LoadFromStream(TStream&) {}
  virtual bool IsDevice() const { return true; }
  virtual std::unique_ptr<TPipePart> CopyToPath(TPipePath*, TNet*) { return nullptr; }
  virtual void UpdateLabels() {}
  /// Number 0: Position; always the start knot's elevation as Z.
  virtual void GetLabelPoint(int32_t Number, int32_t Selector, TDoublePoint& P);
  /// The knot of GetKnot on the isometric sheet (its plan place until the
  /// isometric projection is built).
  virtual void GetIsoLabelPoint(TVRDrawing* Box, TDoublePoint& P);
  /// Net becomes APlan; Wall the wall at the same index there, nullptr when
  /// the new plan has no such wall.
  virtual void RebindNet(TNet* APlan);
  /// Some storey plan holds an earthquake sensor on a wall.
  virtual bool ProjectHasQuakeSensor();

  // --- Roles the network asks ---------------------------------------------------------
  /// An appliance (TCihaz and its classes).
  virtual bool IsAppliance() const { return false; }
  /// The output knot of a meter or line regulator; nullptr for other parts.
  virtual TPipeKnot* OutKnot() const { return nullptr; }
  /// The valve kind of a valve; -1 for other parts.
  virtual int32_t VaneKind() const { return -1; }
  /// The network forgets Knot: links to it are cleared.
  virtual void ForgetKnot(const TPipeKnot* Knot);

  // --- Queries ---------------------------------------------------------------------
  /// Frees every label, taking it out of the network's captions.
  void FreeLabels();
  /// A new label of kind 1 with the next label number, owned and listed.
  TInfoLabel* AddLabel();
  /// The room containing Position (after UpdatePosition); nullptr when none.
  IPlanRegion* GetRoom();
  /// The unit (flat or shop) containing Position.
  IPlanRegion* GetUnit();
  /// The caption of GetRoom; empty without one.
  QString GetRoomName();
  bool IsInOpenArea();
  /// The part stands in the room, or near one of its doors (see the network notes).
  bool IsInOrNearRoom(IPlanRegion* Room);
  /// Places the body Distance along the nearer face of Wall; sets WallSide and WallOffset.
  void PlaceAgainstWall(double Distance);
  /// The label anchor of the regulators and small fittings.
  void GetSideLabelPoint(TDoublePoint& P) const;
  /// Wall becomes the plan's nearest normal straight wall to GetKnot's knot.
  void BindNearestWall();
  /// Binds to the plan whose band holds the knot's elevation (the lowest
  /// storey's for an elevation below it when asked) and its nearest wall.
  void BindPlanAndWall(bool BelowLowestToo = false);
  /// Binds to the plan of StoredPlanId and its wall at StoredWallIndex (the
  /// nearest wall to the end knot, not yet placed, when there is none).
  void BindStoredPlan();

protected:
  /// The index of the next label.
  int32_t NextLabelNumber() const { return static_cast<int32_t>(Labels.size()); }
};

/// The angle brought into the readable range of an isometric text group.
double ReadableTextAngle(double Angle);
/// A text centred on P inside a group turned about its centre by the readable
/// form of Angle (the isometric builders' text).
std::unique_ptr<TFigure> CreateIsoTextGroup(TVRDrawing* Box, const TDoublePoint& P, const QString& FontName,
                                            double TextHeight, double Angle, const QString& Text, int32_t Colour);

/// The part factory: reads one part record (common record, class name, the
/// class's block) for Net. nullptr when the record's part cannot stand (the
/// common record read whole). Raises EStreamError when the data ends inside
/// the record, a count is negative or too large for the bytes left, or the
/// class name is not a part class (the rest of the block cannot be framed).
std::unique_ptr<TPipePart> ReadPart(TStream& Stream, TPipe& Net);
/// The part class names the factory knows, in table order.
const QStringList& PartClassNames();
