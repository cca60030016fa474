// The component's mouse tools: the state machine of presses, moves and
// releases on the drawing surface (selection, rubber bands, move and grip
// drags, moving everything, deleting, figure tools), the XOR trace, double
// clicks, drops from a host's block box and cancelling a tool.

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TTransformTools.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"
#include "platform/FormatSettings.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

namespace {

// Two pieces of state carry a mouse action from event to event: the drag state, which stays
// pending after a press until the pointer moves, and the click count with its trace, which serve
// rubber bands and figure tools. During a drag the trace follows the pointer, and EndSurfaceDrag
// applies the result to the figures. The trace is drawn in XOR, so DrawToolTrace has to run once
// to wipe it before it changes and once more to show it again. Figure tools go through ToolRelease
// into CommitToolFigure, where the new figure joins the drawing and gets its undo step. CancelTool
// drops the trace and the drag state together.
bool IsRotateGrip(const TModPoint& Grip) { return Grip.Kind == gkRotateCorner || Grip.Kind == gkRotateCentre; }

// Press and release name the button apart from the shift state, so it is merged in here for the
// code that reads the state alone.
TShiftState WithButton(TShiftState Shift, TMouseButton Button)
{
  if (Button == mbLeft)
    Shift |= ssLeft;
  else if (Button == mbRight)
    Shift |= ssRight;
  return Shift;
}

/// A green dashed XOR rectangle from (X1, Y1) to (X2, Y2).
std::unique_ptr<TFigure> BandRectangle(double X1, double Y1, double X2, double Y2)
{
  return std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psDash, clLime, bsClear, clWhite, nullptr, 0, nullptr);
}

/// The world rectangle of two corners in any order.
TDoubleRect RectOf(double X1, double Y1, double X2, double Y2)
{
  return TDoubleRect{std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

}  // namespace

// ============================================================================
// Press
// ============================================================================

void TVectrune::PanFromPress(double X, double Y)
{
  // A press in the detail window pans that window from its own pixel position. Otherwise the world
  // point is converted to surface units first, as BeginPan is given those.
  if (DetailClicked()) {
    BeginDetailPan(DetailClickPoint().X, DetailClickPoint().Y);
    return;
  }
  WorldToSurface(X, Y);
  BeginPan(X, Y);
}

// Sets the click count to 1, which SurfaceMouseUp later takes as the sign that a band was started.
// The rectangle begins with no size and is drawn at once, so the first move has something to wipe.
void TVectrune::StartRubberBand(double X, double Y)
{
  fClickCount = 1;
  fBandStart = DoublePoint(X, Y);
  FreeToolTrace();
  fToolTrace = BandRectangle(X, Y, X, Y);
  fToolTrace->ToolShift = static_cast<uint8_t>(fToolShift);
  DrawToolTrace();
}

// Decides what a press starts: a grip drag, a move of the selection, a pan, a rubber band or the
// popup menu. Drags are merely prepared here, and SurfaceMouseMove begins them.
void TVectrune::SurfaceMouseDown(TObject*, TMouseButton Button, TShiftState Shift, double X, double Y)
{
  if (QWidget* window = AttachedWindow())
    window->setFocus();
  else if (isVisible() && parentWidget() != nullptr)
    setFocus();
  Shift = WithButton(Shift, Button);
  if (!MouseCommands)
    return;
  TSurfaceDragState& d = TSurfaceDragState::Current();
  fToolShift = Shift;
  fPressPoint = DoublePoint(X, Y);
  // SurfaceDblClick sets this flag, and the next press to arrive clears it and does nothing else.
  // The press point above has already been updated by then.
  if (fDoubleClicked) {
    fDoubleClicked = false;
    return;
  }
  BindEngineToSurfaceAuto();
  const uint8_t mode = ToolMode();
  const bool toggle = AddsToSelection(Shift);

  // A click count above 0 means a band is still open, so no new pick is made.
  if ((mode == 0 || mode == 9) && fClickCount <= 0) {
    // The lambda is called on the spot, so a return inside it ends just the pick and the popup
    // test below still runs. It captures by reference, so changes to Button, X and Y reach that
    // test.
    [&] {
      // A grip under the pointer (the detail window's own pick first).
      fActiveGrip = nullptr;
      if (!LockEditing) {
        // The grip found by the press is used only if it is still listed. Otherwise the grip is
        // looked up by position.
        if (PressGrip() != nullptr && IsGripListed(PressGrip()))
          fActiveGrip = PressGrip();
        else
          fActiveGrip = HandleAt(X, Y);
      }
      if (TModPoint* grip = fActiveGrip) {
        if (DragToPan) {
          PanFromPress(X, Y);
          Button = mbMiddle;  // nothing more: no popup
          return;
        }
        // The drag is measured from the grip's own point, not from where the pointer happened to
        // hit it. Otherwise the small miss would be added to the movement.
        X = grip->X;
        Y = grip->Y;
        TFigure* owner = grip->Owner;
        SetToolClassName(owner != nullptr ? owner->ClassName() : QString());
        try {
          ClickGrip(grip);
          RepaintHandles();
        } catch (...) {
          // The figure may have rebuilt its grips.
          fActiveGrip = HandleAt(X, Y);
          return;
        }
        // The click has selected the grip, but a right button or a grip of kind 0 starts no drag.
        // Button is left as it is, so a right click can still open the popup, now at the grip's
        // point.
        if (grip->Kind == 0 || Button != mbLeft || owner == nullptr)
          return;
        if (owner->HandlesLocked) {
          Button = mbMiddle;
          return;
        }
        d.ToolDragStartX = X;
        d.ToolDragStartY = Y;
        // Nothing moves yet. A release without movement clears this flag again, so a plain click
        // leaves the figure unchanged.
        d.ToolDragPending = true;
        d.SurfaceDragMode = sdmGrip;
        Button = mbMiddle;
        return;
      }
      if (TFigure* picked = PressFigure()) {
        // A figure named by the press itself is selected here without preparing a move.
        ClickSelectFigure(ActiveLayer(), picked, toggle);
        if (SelectedCount() == 1)
          SetToolClassName(GetSelected(0)->ClassName());
        if (DragToPan) {
          PanFromPress(X, Y);
          Button = mbMiddle;
        }
        return;
      }
      if (SelectAt(ActiveLayer(), toggle, X, Y)) {
        // In mode 9 a left press deletes the selection as soon as it hits something, so no drag
        // follows.
        if (mode == 9 && Button == mbLeft) {
          DeleteSelection();
          RepaintSurface();
          return;
        }
        if (Button != mbLeft)
          return;
        if (DragToPan) {
          PanFromPress(X, Y);
          Button = mbMiddle;
          return;
        }
        if (LockEditing || SelectedCount() == 0) {
          Button = mbMiddle;
          return;
        }
        std::vector<TFigure*> ordered;
        GetSelectionInOrder(&ordered);
        // The first figure of the ordered selection decides: if it is locked, the whole selection
        // stays in place.
        if (!ordered.empty() && ordered.front()->Locked) {
          Button = mbMiddle;
          return;
        }
        d.ToolDragStartX = X;
        d.ToolDragStartY = Y;
        d.ToolDragPending = true;
        d.SurfaceDragMode = sdmMoveSelection;
        if (SelectedCount() == 1)
          SetToolClassName(GetSelected(0)->ClassName());
        return;
      }
      if (DragToPan) {
        PanFromPress(X, Y);
        Button = mbMiddle;
        return;
      }
      // PickGuide comes first in the test, so guides are tried for every button, and a left press
      // that hits none starts the band.
      if (PickGuide(X, Y) || Button != mbLeft)
        return;
      StartRubberBand(X, Y);
    }();
    // A branch that stops early leaves the button as "middle": no popup.
  } else if (mode == 8) {
    // In mode 8 the whole drawing is dragged, so no figure is picked and any button will do.
    d.ToolDragStartX = X;
    d.ToolDragStartY = Y;
    d.ToolDragPending = true;
    d.SurfaceDragMode = sdmMoveAll;
  }
  if (Button == mbRight && mode == 0) {
    ShowPopupMenu(X, Y);
    return;
  }
  // Modes 1 and 7 use the same band as the selection. SurfaceMouseUp decides what its rectangle is
  // for.
  if (Button != mbMiddle && (mode == 1 || mode == 7))
    StartRubberBand(X, Y);
}

void TVectrune::ClickGrip(TModPoint* Grip)
{
  fActiveGrip = Grip;
  TFigure* owner = Grip != nullptr ? Grip->Owner : nullptr;
  if (owner == nullptr)
    return;
  // The loop runs over a copy of the list, because resetting a grip may change the owner's own
  // list while it is being walked.
  for (TModPoint* other : std::vector<TModPoint*>(owner->Handles))
    if (other != Grip)
      owner->ResetHandle(other);
  owner->HandleClicked(Grip);
}

// Kept grip pointers are tested with this before they are read, since a figure may have rebuilt
// its grips in the meantime.
bool TVectrune::IsGripListed(const TModPoint* Grip) const
{
  return HoldsGrip(Grip);
}

// ============================================================================
// Move
// ============================================================================

void TVectrune::SurfaceMouseMove(TObject*, TShiftState Shift, double X, double Y)
{
  if (!MouseCommands)
    return;
  TSurfaceDragState& d = TSurfaceDragState::Current();
  fToolShift = Shift;
  BindEngineToSurfaceAuto();
  if (d.ToolDragPending) {
    // The distance is turned into surface units before the test, so the zoom does not affect when
    // a drag begins. A move event at the same spot keeps the drag pending.
    double dx = std::fabs(X - d.ToolDragStartX), dy = std::fabs(Y - d.ToolDragStartY);
    WorldToSurfaceLen(dx);
    WorldToSurfaceLen(dy);
    if (dx > 0 || dy > 0) {
      d.ToolDragPending = false;
      // This move just builds the trace. The next one is the first to shift it.
      BeginSurfaceDrag();
      return;
    }
  } else if (Dragging()) {
    DragMove(X, Y);
    return;
  }
  TFigure* trace = fToolTrace.get();
  // The constraint with Ctrl is applied before the trace and the texts are updated, so both use
  // the same point.
  if (trace != nullptr && (Shift & ssCtrl) && fClickCount > 0)
    ConstrainToolPoint(*trace, fClickCount, X, Y);
  if (trace != nullptr && fClickCount != 0) {
    // The old shape must be wiped while the trace still has it. After ToolMouseMove a second XOR
    // would no longer match what is on the surface.
    DrawToolTrace();
    trace->ToolShift = static_cast<uint8_t>(Shift);
    trace->ToolMouseMove(fClickCount, X, Y);
    DrawToolTrace();
  }
  double cx = X, cy = Y;
  // The Whitworth ruler counts in inches of 25.4 units, so 50.8 is shown as 2. The texts change,
  // while X and Y keep their units.
  if (RulerSystem() == rsWhitworth) {
    cx /= 25.4;
    cy /= 25.4;
  }
  SetCoordText(QStringLiteral(" x: ") + FloatToStrFixed(cx, 2) + QStringLiteral("  ") + QStringLiteral(" y: ") +
               FloatToStrFixed(cy, 2));
  if (fToolTrace != nullptr && fClickCount > 0)
    ShowToolStatus(X, Y);
  DoStatusMessages();
}

// ============================================================================
// Drags
// ============================================================================

void TVectrune::BeginSurfaceDrag()
{
  TVRDrawing::BeginSurfaceDrag();
  TSurfaceDragState& d = TSurfaceDragState::Current();
  // Tells DragMove that nothing is on the surface yet. Wiping a trace that was never drawn would
  // make it appear instead.
  fFirstDragMove = true;
  d.DragCorrectionX = 0;
  d.DragCorrectionY = 0;
  fTraceOffset = TDoublePoint{};
  switch (d.SurfaceDragMode) {
  case sdmMoveSelection: {
    SetSurfaceCursor(crDrag);
    FreeToolTrace();
    // A single figure that is not a group is traced in its own shape. Groups, several figures, and
    // figures that give no edit trace are shown by a rectangle around the selection.
    TFigure* single = SelectedCount() == 1 ? GetSelected(0) : nullptr;
    if (single != nullptr && dynamic_cast<TFigureGrp*>(single) == nullptr) {
      single->SetDraggedHandle(nullptr);
      fToolTrace = single->CreateEditTrace();
    }
    if (fToolTrace != nullptr) {
      fToolTrace->VertZero = VerticalZero();
      fToolTrace->HorzZero = HorizontalZero();
      CurrentToolText = fToolTrace->Name;
    } else {
      TDoubleRect r;
      GetSelectionBounds(r);
      fToolTrace = BandRectangle(r.Left, r.Top, r.Right, r.Bottom);
    }
    break;
  }
  case sdmGrip:
    SetSurfaceCursor(crDrag);
    BeginGripDrag();
    break;
  case sdmMoveAll: {
    FreeToolTrace();
    TDoubleRect r;
    GetDrawingExtents(r);
    fToolTrace = BandRectangle(r.Left, r.Top, r.Right, r.Bottom);
    break;
  }
  default: break;
  }
}

void TVectrune::BeginGripDrag()
{
  // The grip was chosen at the press, so it is checked again before its owner is read.
  if (!IsGripListed(fActiveGrip)) {
    fActiveGrip = nullptr;
    return;
  }
  TFigure* owner = fActiveGrip->Owner;
  if (owner == nullptr)
    return;
  FreeToolTrace();
  owner->SetDraggedHandle(fActiveGrip);
  fToolTrace = owner->CreateEditTrace();
  // A figure may give no edit trace. The drag then goes on without one, as DrawToolTrace does
  // nothing for null.
  if (fToolTrace != nullptr) {
    fToolTrace->VertZero = VerticalZero();
    fToolTrace->HorzZero = HorizontalZero();
    CurrentToolText = fToolTrace->Name;
  }
}

// Wipes the trace, changes it and draws it again. The figures are not moved here, so an aborted
// drag needs no undo.
void TVectrune::DragMove(double X, double Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  BindEngineToSurfaceAuto();
  if (fFirstDragMove)
    fFirstDragMove = false;
  else
    DrawToolTrace();
  MouseDelta = DoublePoint(X - d.ToolDragStartX, Y - d.ToolDragStartY);
  switch (d.SurfaceDragMode) {
  case sdmMoveSelection:
  case sdmMoveAll:
    if (fToolTrace != nullptr) {
      // MouseDelta counts from the start of the drag, but Move adds to the present position, so
      // just the difference is passed. With 6 already applied and a new delta of 10, the trace
      // moves by 4.
      fToolTrace->Move(MouseDelta.X - fTraceOffset.X, MouseDelta.Y - fTraceOffset.Y);
      fTraceOffset = MouseDelta;
    }
    DrawToolTrace();
    break;
  case sdmGrip:
    DragGrip(X, Y);
    DrawToolTrace();
    break;
  default: break;
  }
  CurrentPoint = DoublePoint(X, Y);
}

void TVectrune::DragGrip(double X, double Y)
{
  if (!IsGripListed(fActiveGrip)) {
    fActiveGrip = nullptr;
    return;
  }
  TModPoint* grip = fActiveGrip;
  TFigure* owner = grip->Owner;
  if (owner == nullptr)
    return;
  // Ordinary grips reshape the trace through DragHandle, while the two rotate kinds take the other
  // branch. The measurements below belong to the ordinary ones.
  if (!IsRotateGrip(*grip)) {
    owner->DragHandle(this, grip, fToolShift, X, Y, fToolTrace.get());
    TFigure* trace = fToolTrace.get();
    // A dynamic_cast of null gives null, so without a trace this is false and the block below may
    // use the pointer freely.
    const bool measured = dynamic_cast<TCircle*>(trace) != nullptr || dynamic_cast<TLine*>(trace) != nullptr ||
                          dynamic_cast<TPolyline*>(trace) != nullptr;
    if (measured) {
      // Finds the neighbouring point to measure from: grip 3 uses point 2, and grip 1 uses point 2
      // if there is one. With ref left at 0 no length is shown.
      const int32_t v = grip->Index;
      int32_t ref = 0;
      if (v >= 2)
        ref = v - 1;
      else if (v == 1 && trace->PointCount > 1)
        ref = v + 1;
      if (ref >= 1 && ref <= trace->PointCount) {
        const TDoublePoint p = trace->GetPoint(ref);
        const TDoublePoint cursor = DoublePoint(X, Y);
        SetLengthText(LengthTextOf(DistanceBetween(p, cursor, true)));
        SetAngleText(DirectionTextOf(p, cursor));
      }
      const int32_t n = trace->PointCount;
      if (dynamic_cast<TPolyline*>(trace) != nullptr && n >= 3 && v >= 1 && v <= n) {
        // The angle at the dragged vertex, or at its neighbour for an end.
        const int32_t at = v == 1 ? 2 : (v == n ? n - 1 : v);
        const TDoublePoint c = trace->GetPoint(at);
        const double a = DirectionAngle(c, trace->GetPoint(at - 1)) - DirectionAngle(c, trace->GetPoint(at + 1));
        SetAngleText(QStringLiteral(" <<: ") + IntToStr(Round(std::fabs(a) * 180.0 / std::numbers::pi)) +
                     QChar(0x00B0));
      }
    }
  } else {
    // During the call fToolTrace is empty and raw alone holds the trace. Afterwards fToolTrace
    // owns whatever raw points to.
    TFigure* raw = fToolTrace.release();
    owner->DragRotateHandle(this, grip, fToolShift, X, Y, raw);
    fToolTrace.reset(raw);
  }
  DoStatusMessages();
}

// Applies the finished drag to the real figure. If the grip is no longer listed, the figure is
// left alone, but the drag state and the trace are still cleared.
void TVectrune::CommitGripDrag(double X, double Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  if (!IsGripListed(fActiveGrip)) {
    fActiveGrip = nullptr;
  } else if (TFigure* owner = fActiveGrip->Owner) {
    // The host's handler and the undo step come before the commit, so both see the figure
    // unchanged. The trace is freed after it, because the commit reads it.
    if (OnBeforeModify)
      OnBeforeModify(this, owner);
    PushModifyUndo(owner);
    if (!IsRotateGrip(*fActiveGrip)) {
      owner->CommitHandleDrag(this, fActiveGrip, fToolShift, X, Y, fToolTrace.get());
      // The fill is rebuilt after an ordinary grip has changed the outline. A rotate grip does not
      // go through this step.
      owner->RebuildFill();
    } else {
      owner->CommitRotateHandle(this, fActiveGrip, fToolShift, X, Y, fToolTrace.get());
    }
    FigureGeometryChanged(owner);
    owner->Changed();
  }
  fToolShift = 0;
  d.SurfaceDragMode = sdmNone;
  FreeToolTrace();
  NotifyUpdate(1);
}

// The release is the moment when the drawing really changes. The end point is snapped first, so
// the final position can differ slightly from the last trace.
void TVectrune::EndSurfaceDrag(double X, double Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  ClearDragging();
  SetSurfaceCursor(ToolMode() == 8 ? crLocate : (ToolMode() == 0 ? crDefault : SurfaceCursor()));
  SnapPoint(X, Y);
  // This wipes the trace and has to come while the trace and the drag mode are still set.
  DrawToolTrace();
  // The total movement is taken from the start point, not summed up from single moves: from 10 to
  // 30 with a correction of 2 gives 22.
  const double dx = X - d.ToolDragStartX + d.DragCorrectionX;
  const double dy = Y - d.ToolDragStartY + d.DragCorrectionY;
  switch (d.SurfaceDragMode) {
  case sdmMoveSelection:
    // The handler gets the figure if just one is selected, and null otherwise.
    if (OnBeforeMove)
      OnBeforeMove(this, SelectedCount() == 1 ? GetSelected(0) : nullptr);
    MoveSelection(dx, dy);
    NotifyUpdate(1);
    FreeToolTrace();
    SetToolClassName(QString());
    break;
  case sdmGrip:
    CommitGripDrag(X, Y);
    SetToolClassName(QString());
    NotifyUpdate(1);
    break;
  case sdmMoveAll:
    MoveAll(dx, dy);
    FreeToolTrace();
    NotifyUpdate(1);
    SetToolClassName(QString());
    break;
  default: break;
  }
  RepaintSurface();
  d.SurfaceDragMode = sdmNone;
}

// ============================================================================
// Release
// ============================================================================

void TVectrune::SurfaceMouseUp(TObject*, TMouseButton Button, TShiftState Shift, double X, double Y)
{
  if (!MouseCommands)
    return;
  fLastToolFigure = nullptr;
  Shift = WithButton(Shift, Button);
  SetLengthText(QString());
  SetAngleText(QString());
  DoStatusMessages();
  TSurfaceDragState& d = TSurfaceDragState::Current();
  if (Dragging()) {
    EndSurfaceDrag(X, Y);
    return;
  }
  // The button came up before the pointer moved, so the prepared drag is dropped.
  d.ToolDragPending = false;
  d.SurfaceDragMode = sdmNone;
  if ((Shift & ssCtrl) && fClickCount > 0 && fToolTrace != nullptr)
    ConstrainToolPoint(*fToolTrace, fClickCount, X, Y);
  const uint8_t mode = ToolMode();
  if (mode == 8 || mode == 9)
    return;
  // From here fClickCount includes this release, and before holds the old count. A band started by
  // the press has set it to 1, so 2 now means that a band is open.
  const int32_t before = fClickCount++;
  switch (mode) {
  case 0:
    if (fToolTrace != nullptr && fClickCount == 2) {
      DrawToolTrace();
      // A band without width or without height selects nothing, which also covers a plain click on
      // an empty spot.
      if (X != fBandStart.X && Y != fBandStart.Y) {
        const TDoubleRect band = RectOf(fBandStart.X, fBandStart.Y, X, Y);
        if (ZoomRect)
          ZoomToRect(band);
        else
          SelectInRect(ActiveLayer(), band, AddsToSelection(fToolTrace->ToolShift));
      }
    }
    // A click that started no band ends here too, so that the next press
    // is a new one.
    fClickCount = 0;
    FreeToolTrace();
    break;
  case 10:
    TraceBitmapOutline(ActiveLayer(), X, Y);
    fClickCount = 0;
    break;
  case 1:
  case 7:
    // The count must have been exactly 1, the value StartRubberBand leaves, so a release without a
    // band does nothing.
    if (fToolTrace != nullptr && before == 1) {
      DrawToolTrace();
      if (X != fBandStart.X && Y != fBandStart.Y) {
        const TDoubleRect band = RectOf(fBandStart.X, fBandStart.Y, X, Y);
        if (mode == 1) {
          ZoomToRect(band);
        } else {
          // The detail window is switched on before its zoom is set to the band.
          SetDetailWindow(true);
          ZoomDetailToRect(band);
        }
        RepaintSurface();
      }
    }
    fClickCount = 0;
    FreeToolTrace();
    break;
  case 2:
    if (Button == mbLeft) {
      QString folder;
      ReadSettingString(QStringLiteral("BlockDir"), folder);
      const QString file =
          TUi::Current().OpenFileName(QString(), QStringLiteral("Vectrune Blocks (*.vrb)|*.VRB"), folder);
      if (!AddsToSelection(Shift))
        DeselectAll(0);
      if (!file.isEmpty())
        InsertBlockAt(file, X, Y);
      fClickCount = 0;
    } else if (Button == mbRight) {
      ResetToolState();
    }
    break;
  case 3:
    if (Button == mbLeft) {
      if (!AddsToSelection(Shift))
        DeselectAll(0);
      // In this mode the tool's class name carries the name of the block file.
      InsertBlockAt(ToolClassName(), X, Y);
      fClickCount = 0;
    } else if (Button == mbRight) {
      ResetToolState();
    }
    break;
  case 6:
    if (Button == mbLeft) {
      if (!AddsToSelection(Shift))
        DeselectAll(0);
      // An id that stays 0 means no bitmap was added, and no undo step is made for it. A file name
      // in ToolClassName goes before the tool data.
      int32_t id = 0;
      if (!ToolClassName().isEmpty())
        id = AddBitmapFile(ActiveLayer(), ToolClassName(), X, Y, false, false);
      else if (GetToolData() != nullptr)
        id = AddBitmap(ActiveLayer(), *static_cast<const QImage*>(GetToolData()), X, Y, false, false);
      if (id != 0) {
        // The new figure is taken as the last one in the drawing, so nothing may be added between
        // the insertion and this line.
        PushInsertUndo(GetFigure(FigureCount() - 1), 0);
        NotifyUpdate(1);
      }
      fClickCount = 0;
    } else if (Button == mbRight) {
      ResetToolState();
    }
    break;
  default: ToolRelease(Button, Shift, X, Y); break;
  }
}

// Runs once for every click of a figure tool: the first creates the trace, and each click is
// passed to it until it reports that it is complete. A right click finishes the figure early.
void TVectrune::ToolRelease(TMouseButton Button, TShiftState Shift, double X, double Y)
{
  fToolClass = FindFigureClassNoCase(ToolClassName());
  bool complete = false;
  if (fClickCount == 1) {
    FreeToolTrace();
    if (fToolClass != nullptr)
      fToolTrace = fToolClass->CreateToolFigure(this, X, Y);
    if (fToolTrace == nullptr) {
      // An unknown class or one without a tool figure makes nothing. The count goes back to 0 so
      // that the next click starts afresh.
      fClickCount = 0;
      return;
    }
    if (auto* mirror = dynamic_cast<TMirror*>(fToolTrace.get())) {
      mirror->Straight = MirrorStraight;
      CurrentToolText = QStringLiteral("TMirror");
    }
    fToolTrace->VertZero = VerticalZero();
    fToolTrace->HorzZero = HorizontalZero();
    // Metafile kinds are complete with the first click, so the click is not passed on to the
    // trace.
    complete = fToolClass->IsMetafileKind();
  }
  if (!complete && fToolTrace != nullptr) {
    fToolTrace->ToolShift = static_cast<uint8_t>(Shift);
    // On the first click the trace has not been drawn yet, so there is nothing to wipe.
    if (fClickCount > 1)
      DrawToolTrace();
    complete = fToolTrace->ToolMouseUp(fClickCount, X, Y);
    DrawToolTrace();
  }
  if ((Button == mbRight || complete) && fToolTrace != nullptr)
    CommitToolFigure(Shift);
}

// Turns the trace into a real figure and ends the tool's click sequence. ToolRelease calls it for
// the mouse and KeyCommand for keys.
void TVectrune::CommitToolFigure(TShiftState Shift)
{
  DrawToolTrace();
  std::unique_ptr<TFigure> figure;
  if (fToolClass != nullptr && fToolTrace != nullptr) {
    try {
      figure = fToolClass->CreateFromTrace(this, GetLayer(ActiveLayer()), fToolTrace.get());
    } catch (const EStreamError& e) {
      // A file the tool read is broken: told, and nothing is made.
      TUi::Current().MessageBox(e.Message(), QStringLiteral("Error"), ubOK, icError);
      figure.reset();
    }
  }
  // The trace is freed after CreateFromTrace has read it and before the host's handler runs.
  FreeToolTrace();
  if (figure != nullptr) {
    // Inserting is the default, so without a handler the figure goes into the drawing. A handler
    // can keep the figure for itself or have it deleted, and no undo step is made then.
    TInsertState state = isInsert;
    if (OnBeforeFigureInsert)
      OnBeforeFigureInsert(this, figure.get(), state);
    if (state == isDontInsert) {
      (void)figure.release();  // the handler keeps it
    } else if (state == isDelete) {
      figure.reset();
    } else {
      if (!AddsToSelection(Shift))
        DeselectAll(0);
      // Ownership passes to the drawing, and the code below goes on with the plain pointer that
      // AddFigure returns.
      TFigure* added = AddFigure(std::move(figure));
      fLastToolFigure = added;
      PushInsertUndo(added, 0);
      if (AutoSelect)
        SelectFigure(added);
      else
        RefreshSelection();
      if (OnObjectInserted)
        OnObjectInserted(this, irCreate);
      NotifyUpdate(1);
    }
  }
  fClickCount = 0;
  // A tool chosen in mode 5 serves for one figure and then gives way to tool 0. In the other modes
  // it stays ready for the next figure.
  if (ToolMode() == 5)
    SelectTool(0);
  RepaintSurface();
}

// ============================================================================
// The trace
// ============================================================================

TRect TVectrune::TracePixelRect(TFigure& Trace) const
{
  // The limits start the wrong way round, so the first point replaces them. If the trace has no
  // points they stay that way, and the whole surface is returned.
  double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300;
  Trace.GetBounds(maxX, maxY, minX, minY);
  // Written with negations so that NaN fails the test too.
  if (!(minX <= maxX) || !(minY <= maxY))
    return TRect{0, 0, GetSurfaceWidth(), GetSurfaceHeight()};
  double x1 = minX, y1 = minY, x2 = maxX, y2 = maxY;
  WorldToSurface(x1, y1);
  WorldToSurface(x2, y2);
  constexpr double kPad = 4;
  static constexpr double kFar = 1e6;
  // Converting a double that does not fit into int32_t is undefined, so far-off values are cut to
  // a million pixels first.
  auto clampPx = [](double V) { return static_cast<int32_t>(std::clamp(V, -kFar, kFar)); };
  // The corners are sorted again, because the conversion can swap top and bottom. With the margin
  // of 4, an extent from 10 to 20 becomes 6 to 25, as the far side gets one pixel more.
  return TRect{clampPx(std::min(x1, x2) - kPad), clampPx(std::min(y1, y2) - kPad),
               clampPx(std::max(x1, x2) + kPad + 1), clampPx(std::max(y1, y2) + kPad + 1)};
}

// Calls come in pairs: the first shows the trace, the second at the same position wipes it. The
// trace must therefore not change between being shown and being wiped.
void TVectrune::DrawToolTrace()
{
  const int32_t mode = TSurfaceDragState::Current().SurfaceDragMode;
  if (fToolTrace == nullptr)
    return;
  if (mode != sdmNone && mode != sdmMoveSelection && mode != sdmGrip && mode != sdmHorzGuide &&
      mode != sdmVertGuide && mode != sdmMoveAll)
    return;
  TCanvas* canvas = GetSurfaceCanvas();
  if (canvas == nullptr) {
    // Nothing to draw on yet; the host still hears of the trace.
    if (OnTraceDraw)
      OnTraceDraw(this, fToolTrace.get());
    return;
  }
  BindEngineToSurface();
  ClipToDrawingArea(*canvas);
  TVRDrawEngine* engine = GetDrawEngine();
  // The drag of a rotation centre also shows that centre, so it uses a different drawing call. The
  // test is the same for showing and wiping.
  if (fActiveGrip != nullptr && fActiveGrip->Kind == gkRotateCentre && mode == sdmGrip)
    DrawWithRotationCenter(*fToolTrace, *engine, false);
  else
    fToolTrace->Draw(*engine, false);
  if (OnTraceDraw)
    OnTraceDraw(this, fToolTrace.get());
  ClearClip(*canvas);
  // The detail window gets its own copy of the trace, which needs the engine bound to that window
  // and a separate clip.
  if (DetailWindow()) {
    BindEngineToDetail();
    ClipToDetail(*canvas);
    fToolTrace->DrawInDetail(*engine, false);
    ClearClip(*canvas);
  }
  BindEngineToSurfaceAuto();
  // An attached canvas belongs to the host, so no repaint is requested for it. Otherwise the
  // trace's own area is enough, unless the detail window has been drawn on as well.
  if (AttachedCanvas() == nullptr) {
    if (DetailWindow())
      Surface()->Invalidate();
    else
      Surface()->InvalidateRect(TracePixelRect(*fToolTrace));
  }
}

void TVectrune::FreeToolTrace() { fToolTrace.reset(); }

// ============================================================================
// Double click, drops, cancel
// ============================================================================

void TVectrune::SurfaceDblClick()
{
  if (!MouseCommands || LockEditing)
    return;
  // Set before the search, so the next press is swallowed even if no figure is hit.
  fDoubleClicked = true;
  TFigure* hit = nullptr;
  // The search goes through the selected figures and takes the first one under the press point. An
  // unselected figure is not edited.
  for (int32_t i = 0; i < SelectedCount() && hit == nullptr; ++i) {
    TFigure* f = GetSelected(i);
    const bool inside = DetailClicked() ? f->HitTestSubItem(DetailClickPoint().X, DetailClickPoint().Y) ||
                                              f->HitTest(fPressPoint.X, fPressPoint.Y)
                                        : f->HitTest(fPressPoint.X, fPressPoint.Y);
    if (inside)
      hit = f;
  }
  if (hit == nullptr)
    return;
  MouseDownPoint = fPressPoint;
  if (OnBeforeModify)
    OnBeforeModify(this, hit);
  // The fill is rebuilt when the dialog reports a change, and again after the host's own edit
  // handler, which may have changed the figure too.
  if (hit->EditDialog())
    hit->RebuildFill();
  if (OnFigureEdit) {
    OnFigureEdit(this, hit);
    hit->RebuildFill();
  }
}

void TVectrune::SurfaceDragOver(TObject*, int32_t SourceKind, TDragState, bool& Accept, double, double)
{
  // Other kinds of source leave Accept as the caller set it.
  if (SourceKind == 4 && MouseCommands)
    Accept = true;
}

void TVectrune::SurfaceDragDrop(TObject*, int32_t SourceKind, double X, double Y)
{
  if (SourceKind == 4 && MouseCommands) {
    const QString file = DraggedBlockFile();
    // The file is tested first, so a block entry without an existing file is ignored without a
    // message.
    if (!file.isEmpty() && QFileInfo(file).isFile())
      InsertBlockAt(file, X, Y);
  }
  TSurfaceDragState::Current().SurfaceDragMode = sdmNone;
}

void TVectrune::SurfaceEndDrag(TObject*, TObject*, double, double) { CancelTool(); }

void TVectrune::CancelTool()
{
  // Wiping comes before the trace is freed and before the drag mode is reset, since it needs them
  // both.
  DrawToolTrace();
  FreeToolTrace();
  fToolShift = 0;
  TSurfaceDragState& d = TSurfaceDragState::Current();
  d.SurfaceDragMode = sdmNone;
  d.ToolDragPending = false;
  ClearDragging();
  // Cancelling goes in two steps: with clicks already made, just the unfinished figure is dropped
  // and the tool stays. With no clicks, the tool itself gives way to tool 0.
  if (fClickCount <= 0)
    SelectTool(0);
  fClickCount = 0;
  RepaintSurface();
}

// ============================================================================
// Blocks placed by the tools and dropped from a host's block box
// ============================================================================

void TVectrune::InsertBlockAt(const QString& FileName, double X, double Y)
{
  try {
    InsertBlockFile(ActiveLayer(), FileName, X, Y);
  } catch (const EStreamError& e) {
    // A block file that cannot be read is told, and nothing is inserted.
    TUi::Current().MessageBox(e.Message(), QStringLiteral("Error"), ubOK, icError);
  }
}
