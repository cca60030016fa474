// Surface events routed to the view's hooks and published events.

#include <QFocusEvent>
#include <QWheelEvent>

#include "cad/control/TVRDrawBox.h"

void TVRDrawBox::PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
  EnsureFocus();
  fDetailPressed = false;
  double x = X, y = Y;
  SurfaceToWorld(x, y);
  SnapCursorPoint(x, y);
  MouseDownPoint = TDoublePoint{x, y, 0};
  SurfaceMouseDown(Sender, Button, Shift, x, y);
  if (OnSurfaceMouseDown)
    OnSurfaceMouseDown(this, Button, Shift, x, y);
}

void TVRDrawBox::PaintBoxMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
  double x = X, y = Y;
  SurfaceToWorld(x, y);
  SnapCursorPoint(x, y);
  if (OnSurfaceMove)
    OnSurfaceMove(this, Shift, x, y);
  SurfaceMouseMove(Sender, Shift, x, y);
}

void TVRDrawBox::PaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
  double x = X, y = Y;
  SurfaceToWorld(x, y);
  SnapCursorPoint(x, y);
  if (OnSurfaceMouseUp)
    OnSurfaceMouseUp(this, Button, Shift, x, y);
  SurfaceMouseUp(Sender, Button, Shift, x, y);
}

void TVRDrawBox::PaintBoxClick(TObject*)
{
  if (OnSurfaceClick)
    OnSurfaceClick(this);
  SurfaceClick();
}

void TVRDrawBox::PaintBoxDblClick(TObject*)
{
  if (OnSurfaceDblClick)
    OnSurfaceDblClick(this);
  SurfaceDblClick();
}

void TVRDrawBox::PaintBoxMouseLeave(TObject*)
{
  if (OnSurfaceLeave)
    OnSurfaceLeave(this);
  SurfaceLeave();
}

void TVRDrawBox::PaintBoxMiddleDblClick(TObject*) { FitToWindow(); }

void TVRDrawBox::PaintBoxWheel(TObject*, TShiftState Shift, int32_t Delta, TPoint MousePos, bool& Handled)
{
  uint8_t keyState = 0;
  if (Shift & ssShift)
    keyState |= 1;
  if (Shift & ssCtrl)
    keyState |= 2;
  if (Shift & ssAlt)
    keyState |= 4;
  WheelZoom(keyState, Delta, MousePos);
  Handled = true;
}

void TVRDrawBox::wheelEvent(QWheelEvent* Event)
{
  const QPoint p = fSurface->mapFrom(this, Event->position().toPoint());
  bool handled = false;
  PaintBoxWheel(this, ShiftStateOf(Event->modifiers()), Event->angleDelta().y(), TPoint{p.x(), p.y()}, handled);
  Event->setAccepted(handled);
}

void TVRDrawBox::focusInEvent(QFocusEvent* Event)
{
  TVRPanel::focusInEvent(Event);
  EnsureFocus();
}
