#pragma once
// The pipe-laying tool: a run of pipe drawn as a polyline from a knot of the
// network. Plan segments lie at the laying elevation; holding Shift or Alt
// turns the segment under construction into a vertical one that the mouse
// raises or lowers. On completion the points become knots and segments of
// the network in one undo step, and the network recalculates.
//
// The tool derives from the wall polyline tool for its place among the
// plan's tools; it uses neither the wall tool's plan nor its snapping.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/network/TPipe.h"
#include "model/plan/TWallTools.h"

/// The pipe-laying tool.
class TPipeLine : public TWallPath {
public:
  class TClass : public TFigureClassOf<TPipeLine, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TPipeLine"), &TWallPath::StaticClass()) {}
    /// A tool on the network shown in the drawing when a free knot lies at
    /// (X, Y) at the active knot's elevation; else none.
    std::unique_ptr<TFigure> CreateToolFigure(TVRDrawing* Drawing, double X, double Y) const override;
    /// Commits the run; no figure.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// Orthogonal runs lock onto the previous point's X or Y within this distance.
  static constexpr double LockDistance = 3.0;

  TPipeLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A tool at P on APipe laying at AElevation: two points at P.
  TPipeLine(TVRDrawing* ADrawing, const TDoublePoint& P, bool AFilterOn, double AElevation, TPipe* APipe);

  /// The run's points (owned, never in the network's lists); the last one
  /// follows the mouse.
  std::vector<std::unique_ptr<TPipeKnot>> Points;
  TPipe* Pipe = nullptr;
  /// The laying elevation in drawing units.
  double Elevation = 0;
  bool FilterOn = false;

  /// The knot of Net at (X, Y) at the active knot's elevation from which a
  /// run may start: fewer than four segments and no appliance, meter or
  /// regulator on it; nullptr otherwise.
  static TPipeKnot* StartKnotAt(const TPipe& Net, double X, double Y);

  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The points but the last become knots and segments of the network
  /// after the before-change hook; then the network recalculates.
  void Commit();
  /// Metres between A and B: in plan at equal elevations, else in space.
  double MeasureLength(const TDoublePoint& A, const TDoublePoint& B) const;
  /// The label of a length in metres: Prefix, the value and " m", or below
  /// 1 in magnitude the value x 100 and " cm"; empty for 0.
  static QString LengthLabel(const QString& Prefix, double Metres);

private:
  void AddPoint(const TDoublePoint& P, double Z);
  /// The last point takes the plan place of the one before at the
  /// elevation the mouse's Y gives (Elevation less the Y step).
  double VerticalElevation(double Y) const;
};
