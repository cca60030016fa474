#pragma once
// The four-corner rectangle and the base of the library's box-shaped figures
// (text panels, rich texts, math graphs, host-drawn rectangles) and of the
// product's rectangular plan figures.
//
// The corners are kept as four separate points, in the rectangle's own frame
// corner 1 (X1, Y1), corner 2 (X2, Y1), corner 3 (X2, Y2), corner 4 (X1, Y2).
// Every operation here keeps that order, so the box can be turned by any
// angle and still be resized through its eight grips in its own turned frame.
//
// Record: the base record, then 90 brush style (byte), 20 brush colour,
// 91 DimEdge14, 92 DimEdge23, 93 DimEdge12, 94 DimEdge34 (bytes). A derived
// class writes its own items after these.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A box of four corners that can be turned by any angle.
class TRectangle : public TFigure {
public:
  /// The class object of TRectangle: shape kind 2, the two-click box tool.
  /// Box classes derive their class objects from this one and inherit the tool.
  class TClass : public TFigureClassOf<TRectangle, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TRectangle"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
    /// The tool's trace at the first click: a green dashed XOR box with all corners at the click.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A rectangle from the trace's corners 1 and 3 in the drawing's default pen and brush.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The pen and brush a box made with a tool takes.
  struct TBoxStyle {
    int32_t PenWidth;
    int32_t PenStyle;
    TColor PenColor;
    uint8_t BrushStyle;
    TColor BrushColor;
  };
  /// The drawing's default pen and brush; a fresh drawing's (clear yellow
  /// brush) without a drawing.
  static TBoxStyle DrawingBoxStyle(const TVRDrawing* Drawing);
  /// A box figure of class T (constructed with the rectangle's arguments)
  /// between the trace's corners 1 and 3 in the drawing's default pen and
  /// brush, a figure of the drawing on Layer; nullptr without a trace.
  template <class T>
  static std::unique_ptr<TFigure> BoxFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace)
  {
    if (!Trace)
      return nullptr;
    const TDoublePoint c1 = Trace->GetPoint(1), c3 = Trace->GetPoint(3);
    const TBoxStyle st = DrawingBoxStyle(Drawing);
    return std::make_unique<T>(st.PenWidth, c1.X, c1.Y, c3.X, c3.Y, st.PenStyle, st.PenColor, st.BrushStyle,
                               st.BrushColor, Layer, 1, Drawing);
  }

  /// The base construction only (the factory reads the rest from a record).
  TRectangle(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A rectangle with corners (X1, Y1), (X2, Y1), (X2, Y2), (X1, Y2); draw mode 1
  /// makes a figure of the drawing, 0 a trace.
  TRectangle(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
             uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing);

  // --- Overrides of the figure's operations ----------------------------

  /// One aligned dimension per flagged side (DimEdge12, 34, 14, 23), 6 units outside.
  void CreateDimensionLines() override;
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return true; }
  /// The closed polygon of the four corners.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// Four lines, one per edge, in the order 1-2, 2-3, 3-4, 4-1.
  bool BreakIntoSegments(TFigureOwnedList& List) override;
  /// Eight grips: the corners at odd indices, the edge midpoints at even ones.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// On an edge within the pen width plus 2 pixels, or inside when the brush is not clear.
  bool HitTest(double X, double Y) override;
  /// A new rectangle with the pen, brush, corners and rotation; the dimension
  /// flags, KeepRatio and fill settings are the defaults.
  std::unique_ptr<TFigure> Clone() override;
  /// A free green dashed XOR rectangle on the current corners.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// Moves the trace's corners for the dragged grip in the rectangle's own frame.
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// The current corners take the trace's corners.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// Click 2 completes the box.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// After the first click the box runs from corner 1 to the pointer.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// A closed polyline of four straight Bezier edges.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// Opens the rectangle at a point of an edge into an open polyline.
  bool SplitAtPoint(const TDoublePoint& S, TFigureOwnedList& List) override;
  /// One polygon object of the four corners taken relative to Origin.
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;
  /// The crossings of the line AB with the four edges, appended in edge order.
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Result) override;
  /// The same rectangle grown (or shrunk) by Distance on each side, in its own frame.
  std::unique_ptr<TFigure> CreateOffsetCopy(double Distance) override;
  /// Six faces of a box 20 units high on the corners.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List) override;
  /// The perimeter.
  double GetLength() override;
  /// Width times height.
  double GetArea() override;

  // --- Data (bytes used as Booleans) -------------------------------------

  /// Automatic dimension line along the edge from corner 1 to corner 4.
  uint8_t DimEdge14 = 0;
  /// Along the edge from corner 2 to corner 3.
  uint8_t DimEdge23 = 1;
  /// Along the edge from corner 1 to corner 2.
  uint8_t DimEdge12 = 1;
  /// Along the edge from corner 3 to corner 4.
  uint8_t DimEdge34 = 0;

protected:
  /// The rectangle construction for a derived class object.
  TRectangle(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2,
             int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
             uint8_t ADrawMode, TVRDrawing* ADrawing);
  /// Copies what Clone copies (pen and brush come from the construction):
  /// ShapeAngle, current and base corners, RotationCenter and Angle.
  void CopyGeometryTo(TRectangle& Target) const;
};

/// The corners of a grip drag of a rectangle-shaped figure: C holds corners 1
/// to 4 and receives the corners after the grip of index Index (1 to 8) was
/// dragged to M in the box's own frame; KeepRatio keeps the width-to-height
/// ratio on corner grips. Answers the moved corners as bits (bit 0 corner 1);
/// indices outside 1 to 8 change nothing and answer 0.
uint8_t DragBoxCorners(TDoublePoint (&C)[4], int32_t Index, const TDoublePoint& M, bool KeepRatio);
