#pragma once
// The base of a plan's structural elements: columns (one anchor node) and
// beams (two anchor nodes). The elements take part in the wall joints, are
// drawn over the plan and stored inside the plan record.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"
#include "platform/Stream.h"

class TFaceRecord;
class TNet;
class TNetPoint;
class TVRDrawEngine;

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
  virtual void Add3DFaces(std::vector<std::unique_ptr<TFaceRecord>>&, double, double) {}
  virtual bool SnapForPipeTool(double&, double&, double) { return false; }
  virtual void GetBounds(double&, double&, double&, double&) {}
};
