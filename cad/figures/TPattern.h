#pragma once
// Line patterns: a small shape repeated along a path instead of a plain
// stroke. Shape coordinates are drawing units with X along the line and Y
// across it (positive Y to the left of the direction of drawing). The shape
// has strokes, which continue from the engine's pen as one pen path, and
// objects, each drawn on its own.
//
// Records (little-endian, doubles binary64): the pattern record of version
// 100 written by TPattern::SaveToStream, and the older "legacy" record that
// LoadFromStream still reads and converts. Readers never read past the data
// they are given: a cut or damaged record raises EStreamError and leaves the
// object as it was.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"

class TStream;
class TVRDrawEngine;

/// Kinds of a shape stroke.
enum TVectorSegmentKind : uint8_t { vskLine = 0, vskCurve = 1 };

/// Kinds of a shape object.
enum TVectorObjectKind : uint8_t {
  vokLine = 0,      ///< start, end
  vokBezier = 1,    ///< start, first control, second control, end
  vokEllipse = 2,   ///< centre; (X radius, Y radius)
  vokCircle = 3,    ///< centre; (radius, 0)
  vokPolyline = 4,  ///< open polyline through the points
  vokPolygon = 5,   ///< closed polygon filled with the engine's current brush
  vokDot = 6        ///< the point
};

/// One stroke of a shape: a straight or cubic piece from the pen to EndPoint.
class TVectorSegment {
public:
  /// 0 straight; every other value is drawn as a curve.
  uint8_t Kind = vskLine;
  TDoublePoint EndPoint;
  /// Control points (curve strokes only).
  TDoublePoint Control1;
  TDoublePoint Control2;

  static std::unique_ptr<TVectorSegment> CreateLine(const TDoublePoint& AEndPoint);
  static std::unique_ptr<TVectorSegment> CreateCurve(const TDoublePoint& AEndPoint, const TDoublePoint& AControl1,
                                                     const TDoublePoint& AControl2);
  /// Reads one stroke of the version-100 record.
  static std::unique_ptr<TVectorSegment> CreateFromStream(TStream& Stream);
  /// Reads one stroke of the legacy record (coordinates as tenths in 32-bit integers).
  static std::unique_ptr<TVectorSegment> CreateFromLegacyStream(TStream& Stream);
  std::unique_ptr<TVectorSegment> Clone() const;
  void SaveToStream(TStream& Stream) const;
  bool IsCurve() const { return Kind != vskLine; }
};

/// One object of a shape, drawn on its own (line, curve, ellipse, circle,
/// polyline, polygon or dot).
class TVectorObject {
public:
  uint8_t Kind = vokLine;
  TDoublePointArr Points;
  /// Number of points.
  int32_t Count() const { return static_cast<int32_t>(Points.size()); }

  static std::unique_ptr<TVectorObject> CreateLine(const TDoublePoint& P1, const TDoublePoint& P2);
  /// Second point (RX, RY).
  static std::unique_ptr<TVectorObject> CreateEllipse(const TDoublePoint& Centre, double RX, double RY);
  /// Second point (Radius, 0).
  static std::unique_ptr<TVectorObject> CreateCircle(const TDoublePoint& Centre, double Radius);
  static std::unique_ptr<TVectorObject> CreatePolyline(const TDoublePointArr& APoints);
  static std::unique_ptr<TVectorObject> CreatePolygon(const TDoublePointArr& APoints);
  static std::unique_ptr<TVectorObject> CreateDot(const TDoublePoint& P);
  /// Reads one object of the version-100 record.
  static std::unique_ptr<TVectorObject> CreateFromStream(TStream& Stream);
  std::unique_ptr<TVectorObject> Clone() const;
  void SaveToStream(TStream& Stream) const;
  /// The points placed for one repeat from A towards B stretched by Scale
  /// along the line; for ellipses and circles the second point is the radii
  /// (X x Scale, Y), neither moved nor turned. Z is 0.
  TDoublePointArr GetDrawPoints(const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
  /// Draws the object for one repeat from A towards B.
  void Draw(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
};

/// A shape point placed for one repeat: X stretched by Scale, then the point
/// turned about A by the direction from A to B (Z 0).
TDoublePoint PlacePatternPoint(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B, double Scale);

/// The shape of a line pattern: strokes and objects.
class TVector {
public:
  explicit TVector(double AOffset = 0.0) : Offset(AOffset) {}
  ~TVector();
  TVector(const TVector&) = delete;
  TVector& operator=(const TVector&) = delete;

  /// Added to the Y of a path's first point when the pen is moved there.
  double Offset = 0.0;
  std::vector<std::unique_ptr<TVectorSegment>> Segments;
  std::vector<std::unique_ptr<TVectorObject>> Objects;

  /// Appends a straight stroke to P.
  void AddLineTo(const TDoublePoint& P);
  /// Appends a curve stroke.
  void AddCurve(const TDoublePoint& EndPoint, const TDoublePoint& Control1, const TDoublePoint& Control2);
  /// Appends an object (ignored when null).
  void AddObject(std::unique_ptr<TVectorObject> Object);
  /// Deep copy.
  std::unique_ptr<TVector> Clone() const;

  /// The vector part of the version-100 record (offset, strokes, objects).
  void SaveToStream(TStream& Stream) const;
  /// Reads the vector part of the version-100 record.
  static std::unique_ptr<TVector> LoadFromStream(TStream& Stream);
  /// Reads the legacy vector (offset and strokes in tenths, no objects).
  static std::unique_ptr<TVector> LoadLegacy(TStream& Stream);

  /// One repeat of the strokes from the engine's pen position, from A towards B.
  void DrawSegments(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
  /// One repeat of the objects from A towards B.
  void DrawObjects(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
};

/// A named line pattern: a shape, the length of one repeat along the line
/// and the free space after each repeat.
class TPattern {
public:
  /// Empty name, no vector, lengths 0.
  TPattern() = default;
  /// Keeps a deep copy of AVector (none when null); the name is empty.
  TPattern(const TVector* AVector, double ALength, double AGap);
  ~TPattern();
  TPattern(const TPattern&) = delete;
  TPattern& operator=(const TPattern&) = delete;

  QString Name;
  /// Free space after each repeat, drawing units.
  double Gap = 0.0;
  /// The shape; may be null.
  std::unique_ptr<TVector> Vector;
  /// Length of one repeat of the shape along the line, drawing units.
  double Length = 0.0;

  /// A new pattern with a copy of the vector and the same lengths and name.
  std::unique_ptr<TPattern> Clone() const;

  /// Writes the version-100 record (the vector part only when there is a vector).
  void SaveToStream(TStream& Stream) const;
  /// Reads a record starting at the stream's position: version 100, or else
  /// the legacy record from that same position. All or nothing: on
  /// EStreamError the pattern is unchanged.
  void LoadFromStream(TStream& Stream);
  /// Reads a legacy record at the stream's position (all or nothing).
  void LoadLegacy(TStream& Stream);

  bool HasSegments() const { return Vector && !Vector->Segments.empty(); }
  bool HasObjects() const { return Vector && !Vector->Objects.empty(); }

  /// One repeat of the strokes from A towards B at Scale (nothing without a vector).
  void DrawSegmentsAlong(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
  /// One repeat of the objects from A towards B at Scale (nothing without a vector).
  void DrawObjectsAlong(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const;
  /// Moves the engine's pen to (P.X, P.Y + Offset, P.Z): the start of a path.
  void MoveToStart(TVRDrawEngine& Engine, const TDoublePoint& P) const;
};

/// Version written at the head of a pattern record.
constexpr uint32_t kPatternRecordVersion = 100;
