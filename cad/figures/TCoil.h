#pragma once
// The coil figure: a flat spiral of half circles entered like a line. Point 1
// is where the spiral starts and the distance to point 2 is its pitch; the
// spiral is always laid out along the X axis. A drawing symbol only: its
// record is the base record and it has none of the line's editing.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A spiral of half circles growing by the pitch every half turn.
class THellical : public TFigure {
public:
  /// The class object of THellical: shape kind 1, drawn with the line tool's steps.
  class TClass : public TFigureClassOf<THellical, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("THellical"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 1; }
    /// A coil between the trace's two points in the drawing's default pen and row style.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  THellical(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A coil from (X1, Y1) with the pitch point (X2, Y2), in the given pen.
  THellical(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
            uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// The half circles of the spiral.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Hit on the drawn half circles, within the pen width plus 2 pixels.
  bool HitTest(double X, double Y) override;
  /// A new coil with the same points, pen and row style.
  std::unique_ptr<TFigure> Clone() override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;

  /// Half circles on the first side of the spiral (the other side gets one fewer); always 4.
  int32_t LoopCount = 4;

private:
  /// Calls Arc(centre x, centre y, radius, start angle, end angle) for every half circle in drawing order.
  template <class F>
  void ForEachHalfCircle(F&& Arc);
};
