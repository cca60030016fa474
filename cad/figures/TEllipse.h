#pragma once
// The ellipse: a centre, two radii and the direction of its own X axis. It is
// drawn with three clicks (centre, first radius, second radius), edited by a
// centre grip, two radius grips and an axis grip, and can be turned by any
// angle. A circle scaled with two different factors becomes one.
//
// Geometry: point 1 is the centre; point 2, the axis point, lies on the
// ellipse's own X axis RadiusX from the centre. The axis angle is kept in
// ShapeAngle; the outline derives it again from the axis point, so every
// transform of the base that moves the two points also turns the ellipse.
//
// Record: the base record, then 90 brush style, 20 brush colour, 220 RadiusX,
// 221 RadiusY; 21 and 22 (legacy radii in tenths) are read, never written.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// An ellipse about point 1 with radii RadiusX and RadiusY, its X axis towards point 2.
class TEllipse : public TFigure {
public:
  /// The class object of TEllipse: the three-click ellipse tool.
  class TClass : public TFigureClassOf<TEllipse, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TEllipse"), &TFigure::StaticClass()) {}
    /// The trace at the first click: both radii 0, axis angle 0, green dashed.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// An ellipse with the trace's centre and radii, axis angle 0, in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TEllipse(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An ellipse about (X, Y) with radii RX, RY, its X axis turned by AAngle.
  TEllipse(int32_t APenWidth, double X, double Y, double RX, double RY, double AAngle, int32_t APenStyle,
           TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode,
           TVRDrawing* ADrawing);

  // --- Operations of its own ----------------------------------------------

  /// The axis angle the axis point gives (exact axis directions, else
  /// DirectionAngle); what the outline stores as ShapeAngle.
  double AxisAngleFromPoints() const;
  /// Stores AxisAngleFromPoints as ShapeAngle.
  void UpdateAxisAngle();

  // --- Overrides ------------------------------------------------------------

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return true; }
  /// Non-uniform scaling keeps the images of the two axis ends as the radii.
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// Derives the axis angle, then emits the ellipse.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// The base test, the band 0.9..1.1 about the outline, or inside when filled.
  bool HitTest(double X, double Y) override;
  /// A new ellipse with the pen, brush, radii, points, rotation and angle.
  std::unique_ptr<TFigure> Clone() override;
  /// Centre (kind 0), two radius grips and the axis grip on the -X side.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// A green dashed free ellipse of the same centre, radii and axis.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// Click 2 sets both radii, click 3 the second radius and completes the ellipse.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void SaveToStream(TStream& Stream) override;
  /// The base reading, then a legacy three-point record becomes two points.
  void LoadTags(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// The crossings of the segment AB (its end points excluded) with the ellipse.
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;
  /// An ellipse with both radii less the distance (sign by the vertical zero).
  std::unique_ptr<TFigure> CreateOffsetCopy(double Distance) override;
  /// Opens the ellipse into an elliptic arc that starts and ends at P.
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  /// A closed Bezier polyline of the whole ellipse (the axis angle derived first).
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// One ellipse object of a line-pattern shape, the centre taken from Origin
  /// (the axis angle is not passed).
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;
  /// pi * sqrt(2 (a^2 + b^2) - (a - b)^2 / 2).
  double GetLength() override;
  /// pi * a * b.
  double GetArea() override;

  // --- Data -------------------------------------------------------------------

  /// Radius along the ellipse's own X axis.
  double RadiusX = 0;
  /// Radius along the ellipse's own Y axis.
  double RadiusY = 0;

protected:
  /// The construction of an ellipse for a derived class object.
  TEllipse(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double RX, double RY, double AAngle,
           int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
           uint8_t AMode, TVRDrawing* ADrawing);
};
