#pragma once
// The circle and the compass (north arrow) of a plan sheet.
//
// TCircle: point 1 is the centre and the figure's Radius the radius. It is
// drawn from the centre outwards, resized by four radius grips, and turns
// into a TEllipse in the drawing's figure list when it is scaled with two
// different factors.
//
// TCompass: a circle drawn as a double ring with a two-tone needle and an
// "N" at the needle's tip. Its needle is turned with one grip that snaps to
// multiples of 45 degrees, or by typing an angle in degrees. It ignores moves
// unless the host sets Movable.
//
// Records: the base record, then 90 brush style, 20 brush colour, 220 radius
// (read after the base record's 222, so it wins), and for the compass 221
// CompassAngle; 21 (a legacy radius in tenths) is read, never written.
// TCircle is implemented in TCircle.cpp, TCompass in TCompass.cpp.

#include <array>
#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// A circle about point 1 with the figure's Radius.
class TCircle : public TFigure {
public:
  /// The class object of TCircle: shape kind 3, the centre-outwards circle tool.
  class TClass : public TFigureClassOf<TCircle, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TCircle"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 3; }
    /// The trace at the first click: a free green dashed circle of radius 0.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A circle with the trace's centre and radius in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TCircle(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A circle about (X, Y) with the radius, pen and brush.
  TCircle(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
          uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Overrides ------------------------------------------------------------

  /// One diameter dimension, the horizontal diameter turned 45 degrees clockwise.
  void CreateDimensionLines() override;
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return true; }
  /// Asks the radius in a one-line input box; answers true. Text that is not
  /// a number raises std::invalid_argument and keeps the radius.
  bool EditDialog() override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// Equal factors scale centre and radius. Unequal factors replace the
  /// circle in its drawing's figure list by a scaled TEllipse and free the
  /// circle: the caller must not touch it afterwards. Without a drawing, or
  /// outside the drawing's figure list, unequal factors change nothing.
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// The base test, inside when filled, or the band 0.9..1.1 about the outline.
  bool HitTest(double X, double Y) override;
  /// A new circle with the pen, brush, radius, points, rotation and angle.
  std::unique_ptr<TFigure> Clone() override;
  /// The circle through the engine's circle primitive.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// Base extras, then a red plus at the centre.
  void DrawExtras(TVRDrawEngine& Engine) override;
  /// A green dashed free circle of the same centre and radius.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// The trace's radius follows the pointer, whichever radius grip is held.
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// The circle takes the trace's radius.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// Click 2 completes the circle.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The radius follows the pointer.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// The crossings of the segment AB (its end points excluded) with the circle.
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;
  /// A circle with the radius less the distance (sign by the vertical zero).
  std::unique_ptr<TFigure> CreateOffsetCopy(double Distance) override;
  /// Opens the circle into an arc that starts and ends at P.
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  /// A closed Bezier polyline of the whole circle.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// One circle object of a line-pattern shape, the centre taken from Origin.
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;
  /// Radius * 6.283184.
  double GetLength() override;
  /// 3.141592 * Radius^2.
  double GetArea() override;

  // --- Data -------------------------------------------------------------------

  /// Hatch switch of the engine's circle primitive; nothing sets it and it is
  /// not stored.
  uint8_t HatchCircle = 0;

protected:
  /// The construction of a circle for a derived class object.
  TCircle(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle,
          TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode,
          TVRDrawing* ADrawing);
  /// Stores centre, radius, pen and brush (the shared part of the constructors).
  void InitCircle(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
                  uint8_t ABrushStyle, TColor ABrushColor);
};

/// The north arrow: a double ring, a two-tone needle and "N" at its tip.
class TCompass : public TCircle {
public:
  /// The class object of TCompass: the circle tool, finished as a compass.
  class TClass : public TFigureClassOf<TCompass, TCircle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TCompass"), &TCircle::StaticClass()) {}
    /// A compass with the trace's centre and radius in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TCompass(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A compass about (X, Y) with the radius, pen and brush; the needle points along +X.
  TCompass(int32_t APenWidth, double X, double Y, double ARadius, int32_t APenStyle, TColor APenColor,
           uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Operations of its own ----------------------------------------------

  /// Computes NeedlePoints from the centre, radius, inset, half width and CompassAngle.
  void UpdateNeedle();
  /// The needle angle a pointer at (X, Y) gives: its direction from the
  /// centre, snapped to a multiple of 45 degrees within about 6 degrees.
  double NeedleAngleAt(double X, double Y) const;

  // --- Overrides ------------------------------------------------------------

  /// Anchored unless Movable is set.
  bool IsAnchored() override { return Movable == 0; }
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// Asks the needle angle in degrees; answers true. Text that is not a
  /// number raises std::invalid_argument and keeps the angle.
  bool EditDialog() override;
  /// Inside the circle or in its outer band.
  bool HitTest(double X, double Y) override;
  /// A new compass as TCircle::Clone, with the needle angle; not movable.
  std::unique_ptr<TFigure> Clone() override;
  /// Outer ring, inner ring, needle and "N".
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// The needle's four triangles in their two tones (drawn figures only).
  void DrawFill(TVRDrawEngine& Engine, bool Grayed) override;
  /// Nothing: a compass shows no centre mark.
  void DrawExtras(TVRDrawEngine&) override {}
  /// One needle grip near the tip.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// A green dashed free compass of the same centre, radius and needle angle.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// The trace's needle follows the pointer (snapped).
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// The compass takes the snapped needle angle.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // --- Data -------------------------------------------------------------------

  /// Direction of the needle's north tip, radians counter-clockwise from +X.
  double CompassAngle = 0;
  /// Tip, first side point, second side point, tail (recomputed at every outline).
  std::array<TDoublePoint, 4> NeedlePoints{};
  /// How far inside the circle the tip and the tail lie.
  double NeedleInset = 5.0;
  /// Half width of the needle at the centre.
  double NeedleHalfWidth = 3.0;
  /// While 0 the compass stays where it is (host code sets it on copies it moves).
  uint8_t Movable = 0;
};
