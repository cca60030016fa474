#pragma once
// Drives the component's own tool loop and grip drags from scripted pointer
// events, so that figure classes can be drawn and edited in tests: a click
// is a press and a release at one point, a grip drag is the press on the
// grip, two moves (the drag begins at the first) and the release.

#include <memory>

#include "cad/control/TSurfaceDragState.h"
#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TTransformTools.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"

/// Drives one figure tool and grip drags on a component.
class TToolDriver {
public:
  explicit TToolDriver(TVRDrawing& ADrawing) : Drawing(ADrawing), Component(dynamic_cast<TVectrune&>(ADrawing))
  {
    fKeptTraceDraw = Component.OnTraceDraw;
    Component.OnTraceDraw = [this](TObject*, TFigure* Trace) {
      ++TraceDraws;
      if (TraceEngine && Trace)
        Trace->Draw(*TraceEngine, false);
    };
  }
  ~TToolDriver() { Component.OnTraceDraw = fKeptTraceDraw; }
  TToolDriver(const TToolDriver&) = delete;
  TToolDriver& operator=(const TToolDriver&) = delete;

  /// Chooses the figure tool by class name (case ignored); false when no
  /// registered class has that name.
  bool SetTool(const QString& Name)
  {
    Component.SelectTool(4, Name);
    return FindFigureClassNoCase(Name) != nullptr;
  }

  /// A press and a release at (X, Y) (the right button when Shift holds
  /// ssRight). Answers the figure the click inserted, else nullptr.
  TFigure* Click(double X, double Y, TShiftState Shift = ssLeft)
  {
    const TMouseButton button = (Shift & ssRight) ? mbRight : mbLeft;
    const TShiftState keys = Shift & ~(ssLeft | ssRight);
    Component.SurfaceMouseDown(nullptr, button, keys, X, Y);
    Component.SurfaceMouseUp(nullptr, button, keys, X, Y);
    return Component.LastToolFigure();
  }

  /// A pointer move while the tool runs.
  void MoveTo(double X, double Y, TShiftState Shift = 0) { Component.SurfaceMouseMove(nullptr, Shift, X, Y); }

  /// Drags Grip of its (selected) figure to (X, Y) and drops it there.
  /// The drop's repaint is left out, so that the test sees the figure as
  /// the commit left it.
  void DragGrip(TModPoint* Grip, double X, double Y, TShiftState Shift = ssLeft)
  {
    TSurfaceDragState& d = TSurfaceDragState::Current();
    const bool autoRepaint = Component.AutoRepaint();
    Component.SetAutoRepaint(false);
    Component.ClickGrip(Grip);
    d.ToolDragStartX = Grip->X;
    d.ToolDragStartY = Grip->Y;
    d.SurfaceDragMode = sdmGrip;
    d.ToolDragPending = true;
    Component.SurfaceMouseMove(nullptr, Shift, X, Y);
    if (d.ToolDragPending) {
      // A drop where the grip stands: the drag begins all the same.
      d.ToolDragPending = false;
      Component.BeginSurfaceDrag();
    }
    Component.SurfaceMouseMove(nullptr, Shift, X, Y);
    LastEditTrace = Component.ToolTrace() ? Component.ToolTrace()->Clone() : nullptr;
    Component.SurfaceMouseUp(nullptr, mbLeft, Shift & ~(ssLeft | ssRight), X, Y);
    Component.SetAutoRepaint(autoRepaint);
  }

  /// The trace figure while a tool is running.
  TFigure* CurrentTrace() const { return Component.ToolTrace(); }

  TVRDrawing& Drawing;
  TVectrune& Component;
  /// Draws traces in XOR when set, whenever the component draws them.
  TVRDrawEngine* TraceEngine = nullptr;
  /// Number of times a trace was drawn (each erase is a drawing too).
  int32_t TraceDraws = 0;
  /// A copy of the last grip drag's trace before the drop.
  std::unique_ptr<TFigure> LastEditTrace;

private:
  TFigureEvent fKeptTraceDraw;
};
