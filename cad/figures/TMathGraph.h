#pragma once
// The math-graph figure: the plot of a formula in x inside a turnable box
// with axes through a movable origin (point 5). The plotting itself is the
// engine's DrawMathGraph.
//
// Record: the rectangle's record, then 90 brush style, 91 AxisPenStyle,
// 92 BoxPenStyle, 93 AxisLabels (bytes), 20 brush colour, 21 AxisColor,
// 22 BoxColor, 23 AxisPenWidth, 24 BoxPenWidth, 220 GraphScale, 26
// LabelColor, 27 TickStep, 180 Formula. The graph's own items come after the
// rectangle's and take their tags; a legacy tag 25 holds GraphScale times 10.
// AutoCenter and PiLabels are not stored.

#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TRectangle.h"

/// A box that plots a function of x.
class TMathGraph : public TRectangle {
public:
  class TClass : public TFigureClassOf<TMathGraph, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TMathGraph"), &TRectangle::StaticClass()) {}
    /// A graph between the trace's corners 1 and 3 in the drawing's default pen and brush.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TMathGraph(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The rectangle's construction; the origin at the box centre.
  TMathGraph(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
             uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing);

  /// The origin (point 5) to the centre of corners 1 and 3; AutoCenter on.
  void CenterOrigin();
  /// GraphScale + 30.
  void ZoomIn();
  /// GraphScale - 30, at least 10.
  void ZoomOut();

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// "Math Graph Source": the formula through the platform's input box.
  bool EditDialog() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The rectangle's eight grips and a red round grip (index 9) on the origin.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// Grip 9 moves the origin and turns AutoCenter off; the box grips resize,
  /// and while AutoCenter is on the origin follows the box centre.
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// A green dashed XOR graph of the five points, without drawing or layer.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  bool HitTest(double X, double Y) override;
  /// A graph stays upright: nothing.
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  /// An independent copy through the record.
  std::unique_ptr<TFigure> Clone() override;
  /// "Set Origin To Center", "Zoom In", "Zoom Out".
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  QString Formula = QStringLiteral("Sin(x)");
  double GraphScale = 8.0;
  TColor BoxColor = clBlack;
  int32_t BoxPenStyle = 0;
  int32_t BoxPenWidth = 1;
  TColor AxisColor = clBlack;
  int32_t AxisPenStyle = 0;
  int32_t AxisPenWidth = 1;
  uint8_t AutoCenter = 1;
  /// 0 no value labels; 1 and 2 one label flag each (ticks, labels); 3 both.
  uint8_t AxisLabels = 3;
  uint8_t PiLabels = 0;
  TColor LabelColor = clBlack;
  int32_t TickStep = 1;
};
