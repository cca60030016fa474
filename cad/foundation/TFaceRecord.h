#pragma once
// Face records of the 3-D view: figures and model objects describe themselves
// for that view as a flat list of records, each one polygon, line, tube,
// sphere or named marker with a colour. The list that receives a record owns it.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// One face of the 3-D view.
class TFaceRecord {
public:
  /// A record holding a copy of Points, RefPoint (0, 0, 1), not Transparent and no Name.
  TFaceRecord(const T3DPointArray& Points, TColor Colour, uint8_t Kind, double Size, bool TransparentGroup);

  /// The points of the face.
  T3DPointArray Points;
  /// A reference point of the face (set by `AddBoxFaces` on the far side of a box face).
  TDoublePoint RefPoint{0, 0, 1};
  TColor Colour = 0;
  /// 0 closed polygon, 1 polyline (width 2), 3 thin tube, 4 tube of radius Size
  /// closed at both ends, 6 sphere of radius Size, 7 invisible centre marker named Name.
  uint8_t Kind = 0;
  /// 0.1 from most builders; the radius of tubes and spheres.
  double Size = 0;
  /// Drawn see-through.
  bool Transparent = false;
  /// Drawn see-through and kept in the view's group of transparent objects.
  bool TransparentGroup = false;
  /// The name of a centre marker (kind 7).
  QString Name;
};

/// The faces gathered for the 3-D view; the list owns its records.
using TFaceList = std::vector<std::unique_ptr<TFaceRecord>>;

/// Appends the six kind-0 faces (top, bottom, sides A-B, C-D, A-D, B-C) of the
/// upright box on the base corners A, B, C, D (each at its own height) that
/// rises Height above them; C1 top, C2 bottom, C4 side A-B, C3 side C-D, C5
/// side A-D, C6 side B-C.
void AddBoxFaces(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C, const TDoublePoint& D,
                 double Height, TFaceList& List, TColor C1, TColor C2, TColor C3, TColor C4, TColor C5, TColor C6);
/// Appends a copy of the first point; an empty array becomes one point (0, 0, 0).
void Close3DPointArray(T3DPointArray& P);
/// The greatest `PointDistance` (in space where the heights differ) over all
/// pairs of points; 0 for fewer than two.
double MaxPointDistance(const TDoublePointArr& P);
