#pragma once
// ASCII DXF import: the reader (group-code/value pairs, the HEADER, TABLES,
// BLOCKS and ENTITIES sections), the entity model it fills (layers with one
// entity list per entity class, block definitions, inserts, the object
// coordinate system of each entity) and the conversion of the loaded drawing
// into figures of a TVRDrawing. The file is hostile: every count, index and
// nesting depth is checked, numbers must be finite, and a file that fails
// leaves the drawing as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Stream.h"

class TVRDrawing;
class DXF_Conversion;

/// A DXF read error: the message, and the line near which it happened.
class DXF_read_exception : public EStreamError {
public:
  /// LineNumber >= 0 adds "Error occured at or near line number " and the number on a new line.
  DXF_read_exception(const QString& Message, int64_t LineNumber);
};

struct DXF_Point {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const DXF_Point&, const DXF_Point&) = default;
};

/// 4 x 4 matrix applied to row vectors: (x, y, z, 1) times the matrix; A * B applies A first.
using DXF_Matrix = std::array<double, 16>;
DXF_Matrix DXF_Multiply(const DXF_Matrix& A, const DXF_Matrix& B);
DXF_Point DXF_Transform(const DXF_Point& P, const DXF_Matrix& M);

class DXF_Layer;
class Entity_List;
class Block_;

/// One entity of the model.
class DXF_Entity {
public:
  virtual ~DXF_Entity() = default;
  /// The class name, such as "Line_" (the name of the entity list it is filed in).
  virtual const char* ClassName() const = 0;
  /// Stores the extrusion direction and builds the axis matrix (none for (0, 0, 1)).
  virtual void SetAxis(const DXF_Point& Axis);
  void SetColourNumber(int32_t Number);
  /// Widens the extents by the entity's own coordinates.
  virtual void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const = 0;
  /// Adds the entity's figures (or counts them) under the placement handed down.
  virtual void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const = 0;

  uint32_t ColourValue = 0;
  int32_t ColourNumber = 0;
  /// The entity's own matrix; none for the plain extrusion (0, 0, 1), as
  /// nearly every entity has (kept out of line: entities stay small).
  std::unique_ptr<DXF_Matrix> AxisMatrix;
  DXF_Point Axis{0, 0, 1};

protected:
  /// Own matrix combined with the one handed down (own first); nullptr for none.
  const DXF_Matrix* Combine(const DXF_Matrix* Placement, DXF_Matrix& Out) const;
};

/// The colour value (a Windows colour, red in the low byte) of a colour number.
uint32_t DXF_ColourValue(int32_t Number);
/// The axis matrix of an extrusion direction (the arbitrary axis algorithm).
DXF_Matrix DXF_AxisMatrix(const DXF_Point& N);

class Block_ : public DXF_Entity {
public:
  Block_(const QByteArray& AName, const DXF_Point& ABase);
  const char* ClassName() const override { return "Block_"; }
  void UpdateExtents(DXF_Point&, DXF_Point&) const override {}
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  QByteArray Name;
  DXF_Point Base;
  std::vector<std::unique_ptr<DXF_Entity>> Entities;
};

class Point_ : public DXF_Entity {
public:
  const char* ClassName() const override { return "Point_"; }
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  DXF_Point Pt;
};

class Text_ : public Point_ {
public:
  const char* ClassName() const override { return "Text_"; }
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  double Height = 0;
  QByteArray Text;
  DXF_Point Align;
  int32_t HJustify = 0;
};

class Attrib_ : public Text_ {
public:
  const char* ClassName() const override { return "Attrib_"; }
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  QByteArray Value;
  bool Visible = true;
};

class Attdef_ : public Attrib_ {
public:
  const char* ClassName() const override { return "Attdef_"; }
  QByteArray Prompt;
};

class Insert_ : public Point_ {
public:
  /// Most attributes one insert carries.
  static constexpr int32_t MaxAttribs = 16;
  const char* ClassName() const override { return "Insert_"; }
  void SetAxis(const DXF_Point& Axis) override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  std::vector<std::unique_ptr<Attrib_>> Attribs;
  QByteArray BlockName;
  DXF_Point Scale{1, 1, 1};
  double Rotation = 0;
  /// The resolved block (owned by layer "0"), or none.
  const Block_* Block = nullptr;
};

class Line_ : public Point_ {
public:
  const char* ClassName() const override { return "Line_"; }
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  DXF_Point End;
};

class Circle_ : public Point_ {
public:
  const char* ClassName() const override { return "Circle_"; }
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  double Radius = 0;
};

class Arc_ : public Circle_ {
public:
  const char* ClassName() const override { return "Arc_"; }
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  /// Radians.
  double StartAngle = 0, EndAngle = 0;
};

class Polyline_ : public DXF_Entity {
public:
  const char* ClassName() const override { return "Polyline_"; }
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const override;
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  /// The closing rule: an open polyline whose last vertex repeats the first is closed, one vertex shorter.
  void ApplyClosingRule();
  bool Closed = false;
  std::vector<DXF_Point> Vertices;
};

class Face3D_ : public Polyline_ {
public:
  const char* ClassName() const override { return "Face3D_"; }
};

class Solid_ : public Face3D_ {
public:
  const char* ClassName() const override { return "Solid_"; }
  double Thickness = 0;
};

class Polygon_mesh_ : public Polyline_ {
public:
  const char* ClassName() const override { return "Polygon_mesh_"; }
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  int32_t M = 0, N = 0;
  bool ClosedM = false, ClosedN = false;
};

class Polyface_mesh_ : public Polyline_ {
public:
  const char* ClassName() const override { return "Polyface_mesh_"; }
  void AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const override;
  std::vector<std::array<int32_t, 4>> Faces;
};

/// The entities of one class on one layer, in file order.
class Entity_List {
public:
  explicit Entity_List(const char* AName) : Name(AName) {}
  QByteArray Name;
  std::vector<std::unique_ptr<DXF_Entity>> Entities;
};

class DXF_Layer {
public:
  explicit DXF_Layer(const QByteArray& AName) : Name(AName) {}
  /// Files the entity in the list of its class; colour 0 or 256 takes the layer's colour.
  void AddEntity(std::unique_ptr<DXF_Entity> Entity);
  void UpdateExtents(DXF_Point& Max, DXF_Point& Min) const;
  Entity_List* FindList(std::string_view Name) const;
  QByteArray Name;
  int32_t ColourNumber = 0;
  std::vector<std::unique_ptr<Entity_List>> Lists;
};

/// Services the reader asks for: its pauses and the per-entity warning.
struct DXF_Services {
  /// Milliseconds of each pause the reader makes after a missing optional section.
  static inline int32_t PauseMilliseconds = 1500;
};

/// A loaded DXF drawing.
class DXF_Object {
public:
  /// Reads DXF bytes (Name is the file's name without its folder). A
  /// DXF_read_exception met while reading is shown by the reader and makes
  /// Read() false; other EStreamErrors pass to the caller.
  DXF_Object(const QByteArray& Bytes, const QString& Name);
  ~DXF_Object();

  /// False when the read ended with an error (its message was shown).
  bool Read() const { return fRead; }
  /// The figures the conversion would make; DXF_read_exception when the
  /// file would make more than MaxFigures or nests inserts deeper than MaxInsertDepth.
  int64_t CountFigures(bool WithPoints) const;
  /// The offsets and mirror sizes that centre the extents on D's page.
  void SetOffsets(const TVRDrawing& D);
  /// Turns the drawing into figures of D (call CountFigures first: this never fails part-way).
  void ConvertToDrawing(TVRDrawing& D, bool OneLayerPerDxfLayer, bool WithPoints);

  static constexpr int64_t MaxFigures = 5'000'000;
  static constexpr int32_t MaxInsertDepth = 16;

  QString Name;
  std::vector<std::unique_ptr<DXF_Layer>> Layers;
  DXF_Point ExtMax, ExtMin;
  double YOffset = 0, XOffset = 0, VMirror = 0, HMirror = 0;

private:
  void Load(const QByteArray& Bytes);
  bool fRead = false;
};

/// The whole DXF import into the drawing from bytes already in memory: read,
/// counted, converted; a failure is shown and leaves the drawing as it was.
bool ImportDxfBytes(TVRDrawing& D, const QByteArray& Bytes, const QString& Name, bool OneLayerPerDxfLayer,
                    bool WithPoints);
