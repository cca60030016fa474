#pragma once
// The column and beam tools of the plan view. Their figures only live as the
// tool's trace: committing one asks the plan shown in the drawing for a
// column at the click (TInsertCol) or a beam between two wall points
// (TInsertRow) and adds no figure to the drawing.

#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

class TNet;

/// The column tool: one point.
class TInsertCol : public TFigure {
public:
  class TClass : public TFigureClassOf<TInsertCol, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TInsertCol"), &TFigure::StaticClass()) {}
    /// The tool figure at the click for the plan shown in the drawing; none without a plan.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A column at the tool's point (TNet::AddColumnAt); no figure.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TInsertCol(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TInsertCol(TVRDrawing* ADrawing, TNet* APlan, double X, double Y);

  /// The click completes the tool.
  bool ToolMouseUp(int32_t, double, double) override { return true; }

  /// The plan the column goes into (not owned).
  TNet* Plan = nullptr;
};

/// The beam tool: two points on walls.
class TInsertRow : public TFigure {
public:
  class TClass : public TFigureClassOf<TInsertRow, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TInsertRow"), &TFigure::StaticClass()) {}
    /// The tool figure when the click lies on a wall of the plan shown in
    /// the drawing, both points at the snapped click; none otherwise.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A beam between the two points (TNet::AddBeam) once the second point
    /// was set on a wall; no figure.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TInsertRow(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TInsertRow(TVRDrawing* ADrawing, TNet* APlan, double X, double Y);

  /// With the drawing's snapping on: a wall's end or midpoint within 6.0
  /// (axis snap at scale 4), else a move from point 1 that is nearly
  /// horizontal (vertical difference under 20) or nearly vertical made exact.
  void SnapPoint(double& X, double& Y) const;
  /// The second point follows the pointer while it lies on a wall, which
  /// marks it set.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// The second point goes to the release point; the second click completes.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The line between the points in lime with row ends, XOR.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;

  TNet* Plan = nullptr;
  /// The second point was set on a wall.
  bool SecondSet = false;
};
