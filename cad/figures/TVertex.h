#pragma once
// Figures of a single point: the vertex, a marked position drawn as a blue
// dot, and the circle vertex, the same point drawn as a small circle with a
// cross through it. Both are placed with one click and moved by their one
// grip. The position is point 1; the circle vertex's radius is the figure's
// Radius. Neither adds record items: the base record carries everything.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A single marked point of the drawing.
class TVertex : public TFigure {
public:
  /// The class object of TVertex: the one-click vertex tool.
  class TClass : public TFigureClassOf<TVertex, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TVertex"), &TFigure::StaticClass()) {}
    /// A free trace vertex at the click.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A vertex of the drawing at the trace's point.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TVertex(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A vertex at (X, Y).
  TVertex(TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing);

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// A blue dot at the point.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// One grip at the point.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// The base test, else strictly within 1 drawing unit of the point on both axes.
  bool HitTest(double X, double Y) override;
  /// The square of half-side 1 around the point.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  std::unique_ptr<TFigure> Clone() override;
  /// Complete at the first click.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// A free trace vertex at the point.
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// The trace's point follows the pointer.
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// The point takes the pointer.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// One dot object at the point taken relative to Origin.
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;

protected:
  /// The vertex construction for a derived class object.
  TVertex(const TFigureClass& Class, TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing);
  /// Point 1 of both point sets becomes (X, Y).
  void PlaceAt(double X, double Y);
  /// The grip at the point with the given marker shape.
  void BuildPointHandle(std::vector<TModPoint*>& List, uint8_t Shape);
};

/// A vertex drawn as a circle of Radius with a cross through it; hit anywhere inside.
class TCircleVertex : public TVertex {
public:
  /// The class object of TCircleVertex: the vertex tool making circle vertices.
  class TClass : public TFigureClassOf<TCircleVertex, TVertex::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TCircleVertex"), &TVertex::StaticClass()) {}
    /// A circle vertex of the drawing at the trace's point.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TCircleVertex(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A circle vertex at (X, Y).
  TCircleVertex(TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing);

  /// Radius 4, hit inside, red pen.
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// The circle (its region becomes the figure's) and the cross.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// The square of half-side Radius + 1 around the centre.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  std::unique_ptr<TFigure> Clone() override;
  /// A green trace circle vertex at the drawing's mouse-down point; the view's
  /// grab offset becomes that point minus the vertex.
  std::unique_ptr<TFigure> CreateEditTrace() override;
};
