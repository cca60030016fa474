#pragma once
// The base of a plan's structural elements: columns (one anchor node) and
// beams (two anchor nodes). The elements take part in the wall joints, are
// drawn over the plan and stored inside the plan record.

#include <array>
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
class TNetPoint;
class TVRDrawEngine;

/// Four corners of a column's rectangle or a beam's outline, in walk order.
using TStructCorners = std::array<TDoublePoint, 4>;
/// Type bytes of the element records.
enum TStructType : uint8_t { stColumn = 1, stBeam = 2 };

/// A column or beam of a plan; the base answers with empty behaviour.
class TNetStruct {
public:
  explicit TNetStruct(TNet* ANet) : Net(ANet) {}
  virtual ~TNetStruct() = default;
  TNetStruct(const TNetStruct&) = delete;
  TNetStruct& operator=(const TNetStruct&) = delete;

  /// The plan that owns the element (not owned).
  TNet* Net = nullptr;
  /// Device region of the drawn shape; none until first drawn.
  std::optional<TRegion> Region;
  /// The anchor nodes (not owned): one for a column, two for a beam.
  std::vector<TNetPoint*> Nodes;

  virtual bool CrossesSegment(const TDoublePoint&, const TDoublePoint&) { return false; }
  virtual double DistanceTo(const TDoublePoint&) { return 0; }
  /// The world point, in device pixels through the plan's engine, lies in
  /// Region; false without region or engine.
  virtual bool ContainsPoint(double X, double Y);
  virtual void DrawCornerMarks(TVRDrawEngine&) {}
  virtual void Draw(TVRDrawEngine&, bool) {}
  virtual void DrawHighlighted(TVRDrawEngine&) {}
  /// Fills Region with a green hatch (style 4), silver when grayed.
  virtual void FillRegion(TVRDrawEngine& Engine, bool Grayed);
  TNetStruct* NilQuery() { return nullptr; }
  virtual std::unique_ptr<TNetStruct> CreateCopy() { return nullptr; }
  virtual void SaveToStream(TStream&) {}
  /// Reads the type byte and the column or beam record after it with the
  /// nodes of Plan. nullptr for a record naming a node outside the node list
  /// (the record is read to its end) and for an unknown type byte (then
  /// UnknownType, when given, is set: nothing after it can be framed).
  /// Raises EStreamError when the data ends inside the record.
  static std::unique_ptr<TNetStruct> LoadFromStream(TStream& Stream, TNet* Plan, bool* UnknownType = nullptr);
  virtual void Add3DFaces(std::vector<std::unique_ptr<TFaceRecord>>&, double, double) {}
  virtual bool SnapForPipeTool(double&, double&, double) { return false; }
  virtual void GetBounds(double&, double&, double&, double&) {}
};

/// A column anchored at one node.
class TNetCol : public TNetStruct {
public:
  /// A column at Node (which may be nullptr: a copy waiting for its node).
  TNetCol(TNet* ANet, TNetPoint* ANode);

  TNetPoint* Node = nullptr;
  /// Rotation about the node, radians.
  double Angle = 0;
  /// Extent along X and along Y before the rotation.
  double Width = 12.0;
  double Depth = 12.0;
  /// Where the column sits relative to its node: 0 centred; 1 towards +X and
  /// +Y, 2 +Y, 3 -X and +Y, 4 -X, 5 -X and -Y, 6 -Y, 7 +X and -Y, 8 +X.
  uint8_t Align = 0;

  /// The rectangle's corners; false without a node.
  bool GetCorners(TStructCorners& Corners) const;
  /// The rectangle grown by 1.0 on every side; false without a node.
  bool GetOutlineCorners(TStructCorners& Corners) const;
  /// Sets Align from the walls at the node.
  void FitToWalls();
  /// Cuts the wall's joined faces at the rectangle, at the wall's end on the node.
  void CutWallFaces(TNetPath& Wall) const;
  /// Cuts the wall's outer lines at the grown rectangle; every cut is a snap point.
  void CutWallOutlines(TNetPath& Wall) const;

  bool CrossesSegment(const TDoublePoint& P1, const TDoublePoint& P2) override;
  double DistanceTo(const TDoublePoint& P) override;
  void DrawCornerMarks(TVRDrawEngine& Engine) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawHighlighted(TVRDrawEngine& Engine) override;
  std::unique_ptr<TNetStruct> CreateCopy() override;
  /// The column record: type 1, version 1, node index, width, depth, angle, alignment.
  void SaveToStream(TStream& Stream) override;
  bool SnapForPipeTool(double& X, double& Y, double Scale) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// A silver prism over the rectangle from Bottom to Top.
  void Add3DFaces(std::vector<std::unique_ptr<TFaceRecord>>& List, double Bottom, double Top) override;

private:
  void DrawIn(TVRDrawEngine& Engine, TColor Pen);
};

/// A beam between two nodes.
class TNetRow : public TNetStruct {
public:
  TNetRow(TNet* ANet, TNetPoint* AStart, TNetPoint* AEnd);

  TNetPoint* StartNode = nullptr;
  TNetPoint* EndNode = nullptr;
  double Width = 6.0;
  /// How far the beam hangs below the storey's top.
  double Depth = 6.0;
  /// The outline: the long sides stopped inside the walls at the nodes, the
  /// end lines lengthened by 1.0 (recomputed on creation and by the joints).
  TStructCorners Outline{};

  /// The two long sides: (Sides[0], Sides[1]) right of start to end,
  /// (Sides[3], Sides[2]) left of it; false without both nodes.
  bool GetSides(TStructCorners& Sides) const;
  void UpdateOutline();
  /// Cuts the outer lines of the wall's end at Node at the outline; every
  /// cut is a snap point.
  void CutWallOutlines(TNetPath& Wall, const TNetPoint* Node) const;

  bool CrossesSegment(const TDoublePoint& P1, const TDoublePoint& P2) override;
  double DistanceTo(const TDoublePoint& P) override;
  void DrawCornerMarks(TVRDrawEngine& Engine) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawHighlighted(TVRDrawEngine& Engine) override;
  std::unique_ptr<TNetStruct> CreateCopy() override;
  /// The beam record: type 2, version 2, start and end node index, width, depth.
  void SaveToStream(TStream& Stream) override;
  bool SnapForPipeTool(double& X, double& Y, double Scale) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// A red prism over the long sides, hanging Depth below Top.
  void Add3DFaces(std::vector<std::unique_ptr<TFaceRecord>>& List, double Bottom, double Top) override;

private:
  void DrawIn(TVRDrawEngine& Engine, TColor Pen, bool Grayed);
};
