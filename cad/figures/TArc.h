#pragma once
// The circular arc TArc and the elliptic arc TElpArc. Each is drawn open, as
// a pie (with the two radii to the centre) or as a chord (closed by the line
// between its ends), following its ArcStyle (TArcStyle).
//
// Geometry: point 1 is the centre; points 2 and 3 are the start and end
// points as the last outline left them (on the centre until the figure is
// drawn once). The arc runs counter-clockwise from StartAngle to EndAngle;
// equal angles give the whole circle or ellipse. Angles are radians and are
// never brought into a range. The elliptic arc keeps its axis point in point
// 4 and measures its angles from its own X axis (ShapeAngle).
//
// Record: the base record, then 90 brush style, 91 ArcStyle, 20 brush colour,
// 222 radius (RadiusX), [223 RadiusY,] 220 StartAngle, 221 EndAngle; 21 (a
// legacy radius in tenths) is read, never written.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"

/// A circular arc about point 1 with the figure's Radius.
class TArc : public TFigure {
public:
  /// The class object of TArc: the three-click arc tool.
  class TClass : public TFigureClassOf<TArc, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TArc"), &TFigure::StaticClass()) {}
    /// The trace at the first click: radius 0, both angles 0, open.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// An arc with the trace's centre, radius and angles in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TArc(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An arc about (X, Y) from AStartAngle counter-clockwise to AEndAngle; all
  /// three points lie on the centre until the arc is drawn.
  TArc(int32_t APenWidth, double X, double Y, double ARadius, double AStartAngle, double AEndAngle,
       int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, uint8_t AArcStyle,
       TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Operations of its own ----------------------------------------------

  /// True when the angle lies on the arc (bounds included; always for equal
  /// angles; an arc through angle 0 holds what lies strictly outside [End, Start]).
  bool AngleInArc(double A) const;
  /// Swaps the start and end angle (the other part of the circle).
  void InvertArc();
  /// Stores the style and drops the region.
  void SetArcStyle(uint8_t AStyle);

  // --- Overrides ------------------------------------------------------------

  /// One arc dimension 6 units outside the arc, its guides reaching to 0.5 outside it.
  void CreateDimensionLines() override;
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return ArcStyle != asOpen; }
  /// Emits the arc (with its radii or chord) and keeps its end points in points 2 and 3.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// Stores what emitting the outline stores (the angles taken from points 2
  /// and 3 when both are zero, the end points of the arc), without an engine:
  /// for a drawing that skips the arc where it cannot be seen.
  void SettleOutline();
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  bool HitTest(double X, double Y) override;
  /// Centre, start, end and the radius grip at the middle of the arc.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero) override;
  std::unique_ptr<TFigure> Clone() override;
  /// "Open Arc", "Pie Arc", "fmChordArc", "Invert Arc" from NextTag on.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// A Bezier polyline of the arc, closed by its radii or chord.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// An arc with the radius less the distance (same centre, angles, style, pen and brush).
  std::unique_ptr<TFigure> CreateOffsetCopy(double Distance) override;
  /// Two arcs meeting at the point when it lies on the arc.
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;
  void GetStartPoint(TDoublePoint& P) override { P = GetPoint(2); }
  void GetEndPoint(TDoublePoint& P) override { P = GetPoint(3); }

  // --- Data -------------------------------------------------------------------

  TNoted<uint8_t> ArcStyle{asOpen};
  TNoted<double> StartAngle{0.0};
  TNoted<double> EndAngle{0.0};

protected:
  /// The construction of an arc for a derived class object (same arguments).
  TArc(const TFigureClass& Class, int32_t APenWidth, double X, double Y, double ARadius, double AStartAngle,
       double AEndAngle, int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
       uint8_t AArcStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The arc angle of a world point (from the centre).
  double ArcAngleOf(const TDoublePoint& P) const;
  /// Both angles 0: takes them from the end points.
  void SettleAngles();

private:
  /// The last bounds measured and what they were measured from: measuring
  /// samples the arc's Bezier pieces, and paint, hit tests and rectangle
  /// selection ask for the bounds of an unchanged arc again and again.
  struct TBoundsMemo {
    TDoublePoint Centre{};
    double Radius = 0, Start = 0, End = 0;
    uint8_t Style = 0;
    bool Valid = false;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  };
  TBoundsMemo fBoundsMemo;
};

/// An elliptic arc about point 1 with radii RadiusX, RadiusY; its X axis
/// points at point 4 (ShapeAngle), and its angles are measured from that axis.
class TElpArc : public TFigure {
public:
  /// The class object of TElpArc: the four-click elliptic arc tool.
  class TClass : public TFigureClassOf<TElpArc, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TElpArc"), &TFigure::StaticClass()) {}
    /// The trace at the first click: both radii 0.1, both angles 0, axis 0, open.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// An elliptic arc with the trace's geometry in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TElpArc(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An elliptic arc about (X, Y) with radii RX, RY, its axis turned by AAngle.
  TElpArc(int32_t APenWidth, double X, double Y, double RX, double RY, double AStartAngle, double AEndAngle,
          double AAngle, int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
          uint8_t AArcStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Operations of its own ----------------------------------------------

  /// As TArc::AngleInArc, for angles measured from the axis.
  bool AngleInArc(double A) const;
  /// Swaps the start and end angle.
  void InvertArc();
  /// Stores the style and drops the region.
  void SetArcStyle(uint8_t AStyle);

  // --- Overrides ------------------------------------------------------------

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return ArcStyle != asOpen; }
  /// Derives the axis angle from point 4, emits the arc and keeps its end points.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  bool HitTest(double X, double Y) override;
  /// Centre, start, end, both radius grips and the axis grip.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  void FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero) override;
  std::unique_ptr<TFigure> Clone() override;
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// An elliptic arc with both radii less the distance (VertZero set) or more (VertZero 0).
  std::unique_ptr<TFigure> CreateOffsetCopy(double Distance) override;
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;
  void GetStartPoint(TDoublePoint& P) override { P = GetPoint(2); }
  void GetEndPoint(TDoublePoint& P) override { P = GetPoint(3); }

  // --- Data -------------------------------------------------------------------

  TNoted<uint8_t> ArcStyle{asOpen};
  TNoted<double> StartAngle{0.0};
  TNoted<double> EndAngle{0.0};
  double RadiusX = 0;
  double RadiusY = 0;

protected:
  /// The arc angle of a world point: its direction from the centre, measured from the axis.
  double ArcAngleOf(const TDoublePoint& P) const;
  /// ShapeAngle from the axis point (point 4), as the ellipse derives it.
  void DeriveAxisAngle();
};

/// True when angle A lies on the arc from S counter-clockwise to E, the
/// angles compared as they are (the rule of AngleInArc of both arc classes).
bool AngleInArcRange(double A, double S, double E);
/// True when angle A meets S or E (within 0.001, whole turns apart counting
/// as the same): a split there would leave a piece of equal angles.
bool AngleAtArcEnd(double A, double S, double E);
/// Appends the four arc items ("Open Arc", "Pie Arc", "fmChordArc", "Invert
/// Arc") with the tags NextTag to NextTag + 3 (QAction data), the current
/// style checked; MenuTagBase takes NextTag, which then rises by 4.
void AddArcMenuItems(QMenu* Menu, int32_t& NextTag, int32_t& MenuTagBase, uint8_t Style);

/// The Bezier polyline of an arc about point 1 of Arc, closed by two straight
/// pieces through the centre (pie) or one back to the start (chord), in the
/// arc's pen and brush, row style 0, on its layer and drawing; nullptr when
/// the arc gives no pieces.
std::unique_ptr<TFigure> ArcToBezierPolyline(TFigure& Arc, double RX, double RY, double Rotation, double S,
                                             double E, uint8_t Style);

/// How the ends of two figures meet (start and end points within SamePoint):
/// bit 1 when A's start meets either end of B, bit 2 when A's end does.
int32_t EndPointLinks(TFigure* A, TFigure* B);
