#pragma once
// A small stand-in for the component's tool loop and grip drag, so that
// figure classes can be drawn and edited from scripted pointer events in
// tests. It follows the component's order: the class's tool figure at the
// first click, the click step at every release (complete on true or on a
// right click), the move step at every pointer move, the XOR trace erased
// before and drawn again after each step, CreateFromTrace at the end and the
// insert with its event, undo record and selection.

#include <memory>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TTransformTools.h"
#include "cad/foundation/TVRDrawEngine.h"

/// Drives one figure tool and grip drags on a drawing.
class TToolDriver {
public:
  explicit TToolDriver(TVRDrawing& ADrawing) : Drawing(ADrawing) {}

  /// Chooses the tool by class name (case ignored, the last match wins);
  /// false when no registered class has that name.
  bool SetTool(const QString& Name)
  {
    Trace.reset();
    Clicks = 0;
    ToolClass = FindFigureClassNoCase(Name);
    return ToolClass != nullptr;
  }

  /// A button release at (X, Y). Answers the inserted figure when the click
  /// finished one, else nullptr.
  TFigure* Click(double X, double Y, TShiftState Shift = ssLeft)
  {
    if (!ToolClass)
      return nullptr;
    if ((Shift & ssCtrl) && Clicks > 0 && Trace)
      ConstrainToolPoint(*Trace, Clicks, X, Y);
    ++Clicks;
    if (Clicks == 1) {
      Trace = ToolClass->CreateToolFigure(&Drawing, X, Y);
      if (!Trace) {
        Clicks = 0;
        return nullptr;
      }
      if (auto* mirror = dynamic_cast<TMirror*>(Trace.get()))
        if (auto* component = dynamic_cast<TVectrune*>(&Drawing))
          mirror->Straight = component->MirrorStraight;
      Trace->VertZero = Drawing.VerticalZero();
      Trace->HorzZero = Drawing.HorizontalZero();
      if (ToolClass->IsMetafileKind())
        return Finish(Shift);
    }
    Trace->ToolShift = static_cast<uint8_t>(Shift);
    if (Clicks > 1)
      DrawTrace();
    const bool complete = Trace->ToolMouseUp(Clicks, X, Y);
    DrawTrace();
    if (complete || (Shift & ssRight))
      return Finish(Shift);
    return nullptr;
  }

  /// A pointer move while the tool has a trace.
  void MoveTo(double X, double Y, TShiftState Shift = 0)
  {
    if (!Trace || Clicks < 1)
      return;
    if (Shift & ssCtrl)
      ConstrainToolPoint(*Trace, Clicks, X, Y);
    DrawTrace();
    Trace->ToolShift = static_cast<uint8_t>(Shift);
    Trace->ToolMouseMove(Clicks, X, Y);
    DrawTrace();
  }

  /// Drags Grip of its figure from its place to (X, Y) and drops it there.
  void DragGrip(TModPoint* Grip, double X, double Y, TShiftState Shift = ssLeft)
  {
    TFigure* figure = Grip->Owner;
    figure->DraggedHandle = Grip;
    std::unique_ptr<TFigure> trace = figure->CreateEditTrace();
    const bool rotate = Grip->Kind == gkRotateCorner || Grip->Kind == gkRotateCentre;
    if (rotate) {
      TFigure* raw = trace.release();
      figure->DragRotateHandle(&Drawing, Grip, Shift, X, Y, raw);
      trace.reset(raw);
    } else {
      figure->DragHandle(&Drawing, Grip, Shift, X, Y, trace.get());
    }
    LastEditTrace = trace ? trace->Clone() : nullptr;
    if (Drawing.OnBeforeModify)
      Drawing.OnBeforeModify(&Drawing, figure);
    if (rotate) {
      figure->CommitRotateHandle(&Drawing, Grip, Shift, X, Y, trace.get());
    } else {
      figure->CommitHandleDrag(&Drawing, Grip, Shift, X, Y, trace.get());
      figure->RebuildFill();
    }
    figure->Changed();
  }

  /// The trace figure while a tool is running.
  TFigure* CurrentTrace() const { return Trace.get(); }

  TVRDrawing& Drawing;
  const TFigureClass* ToolClass = nullptr;
  std::unique_ptr<TFigure> Trace;
  int32_t Clicks = 0;
  /// Draws traces in XOR when set (the view's back buffer in the component).
  TVRDrawEngine* TraceEngine = nullptr;
  /// Number of times a trace was drawn (each erase is a drawing too).
  int32_t TraceDraws = 0;
  /// A copy of the last grip drag's trace before the drop.
  std::unique_ptr<TFigure> LastEditTrace;

private:
  void DrawTrace()
  {
    ++TraceDraws;
    if (TraceEngine && Trace)
      Trace->Draw(*TraceEngine, false);
  }

  TFigure* Finish(TShiftState Shift)
  {
    DrawTrace();
    TLayer* layer = Drawing.GetLayer(Drawing.ActiveLayer());
    std::unique_ptr<TFigure> figure = ToolClass->CreateFromTrace(&Drawing, layer, Trace.get());
    Trace.reset();
    Clicks = 0;
    if (!figure)
      return nullptr;
    TInsertState state = isInsert;
    if (Drawing.OnBeforeFigureInsert)
      Drawing.OnBeforeFigureInsert(&Drawing, figure.get(), state);
    if (state == isDontInsert) {
      // The handler keeps the figure.
      (void)figure.release();
      return nullptr;
    }
    if (state == isDelete)
      return nullptr;
    TFigure* added = Drawing.AddFigure(std::move(figure));
    Drawing.PushInsertUndo(added, 0);
    if (!(Shift & (ssShift | ssCtrl)))
      for (int32_t i = 0; i < Drawing.FigureCount(); ++i)
        if (Drawing.GetFigure(i) != added)
          Drawing.GetFigure(i)->Deselect();
    if (Drawing.AutoSelect)
      added->Select();
    Drawing.RefreshSelection();
    if (Drawing.OnObjectInserted)
      Drawing.OnObjectInserted(&Drawing, irCreate);
    return added;
  }
};
