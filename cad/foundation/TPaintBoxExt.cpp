/*
 * Turns Qt's widget events into the box's callbacks and shows an off-screen image that the owner
 * draws on. Canvas and paintEvent both go through EnsureScreen, which keeps image and canvas at
 * the widget's size; a drawing reaches the window when a platform paint copies the image there.
 * The mouse handlers share fPressed to tell a click from a stray release, and the drag handlers
 * share fDragPoint because a leave event brings no position. Callbacks that are not set are
 * skipped.
 */
#include "cad/foundation/TPaintBoxExt.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "cad/foundation/TPaintBoxExtStale.h"
#include "cad/foundation/TVRPanel.h"
#include "platform/LargeImage.h"

namespace {

// Buttons other than right and middle, a Back button for instance, also come out as mbLeft; the
// click tests below compare the Qt button itself.
TMouseButton ButtonOf(Qt::MouseButton B)
{
  switch (B) {
  case Qt::RightButton: return mbRight;
  case Qt::MiddleButton: return mbMiddle;
  default: return mbLeft;
  }
}

TShiftState MouseShift(const QMouseEvent& E)
{
  TShiftState s = ShiftStateOf(E.modifiers());
  // Qt gives the buttons held after the event, so a press includes its own button while the
  // release of a lone left button arrives without ssLeft.
  const Qt::MouseButtons b = E.buttons();
  if (b & Qt::LeftButton)
    s |= ssLeft;
  if (b & Qt::RightButton)
    s |= ssRight;
  if (b & Qt::MiddleButton)
    s |= ssMiddle;
  return s;
}

TDragSource DragSourceOf(const QDropEvent& E)
{
  TDragSource s;
  s.Widget = E.source();
  const QMimeData* m = E.mimeData();
  if (m != nullptr && m->hasFormat(QLatin1String(BlockFileMimeType))) {
    s.BlockBox = true;
    s.BlockFile = QString::fromUtf8(m->data(QLatin1String(BlockFileMimeType)));
  }
  return s;
}

}  // namespace

TPaintBoxExt::TPaintBoxExt(QWidget* Owner) : QWidget(Owner)
{
  // Without tracking Qt sends moves only while a button is held, and OnMouseMove would miss plain
  // hovering.
  setMouseTracking(true);
  // The box shows its own screen copy over its whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
}

TPaintBoxExt::~TPaintBoxExt()
{
  // The canvas paints on the screen copy: it goes first.
  fCanvas.reset();
}

bool TPaintBoxExt::EnsureScreen()
{
  // At least 1 x 1, since a null image cannot be painted on.
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (fCanvas && fScreen.size() == size)
    return false;
  // The canvas points at fScreen, so it has to go before the image under it is replaced.
  fCanvas.reset();
  fScreen = NewLargeImage(size, QImage::Format_RGB32);
  fScreen.fill(Qt::white);
  fCanvas = std::make_unique<TPainterCanvas>(&fScreen);
  return true;
}

// The pointer holds only until a call finds the box resized and remakes the canvas, so fetch it
// anew instead of storing it.
TCanvas* TPaintBoxExt::Canvas()
{
  EnsureScreen();
  return fCanvas.get();
}

void TPaintBoxExt::Invalidate()
{
  fShown = QRegion(rect());
  update();
}

void TPaintBoxExt::InvalidateRect(const TRect& R)
{
  // Right and Bottom are excluded: Left 10 and Right 30 give a width of 20, pixels 10 to 29. Parts
  // outside the box are cut off.
  const QRect r = QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top).intersected(rect());
  if (r.isEmpty())
    return;
  fShown += r;
  update(r);
}

void TPaintBoxExt::paintEvent(QPaintEvent*)
{
  // A screen copy of another size, or one its owner marked stale, is
  // composed again by the owner.
  const bool resized = EnsureScreen();
  // The owner composes before the painter on the widget opens, so the image copied below is
  // already complete.
  if ((resized || property(SurfaceStaleProperty).toBool()) && OnPaint)
    OnPaint(this);
  QPainter p(this);
  p.drawImage(0, 0, fScreen);
}

void TPaintBoxExt::mousePressEvent(QMouseEvent* Event)
{
  fPressed = true;
  if (OnMouseDown)
    OnMouseDown(this, ButtonOf(Event->button()), MouseShift(*Event), Event->position().toPoint().x(),
                Event->position().toPoint().y());
}

void TPaintBoxExt::mouseReleaseEvent(QMouseEvent* Event)
{
  const bool wasPressed = fPressed;
  fPressed = false;
  const QPoint p = Event->position().toPoint();
  if (OnMouseUp)
    OnMouseUp(this, ButtonOf(Event->button()), MouseShift(*Event), p.x(), p.y());
  // A click is a press and release of the left button on the box.
  if (wasPressed && Event->button() == Qt::LeftButton && rect().contains(p) && OnClick)
    OnClick(this);
}

void TPaintBoxExt::mouseMoveEvent(QMouseEvent* Event)
{
  if (OnMouseMove) {
    const QPoint p = Event->position().toPoint();
    OnMouseMove(this, MouseShift(*Event), p.x(), p.y());
  }
}

void TPaintBoxExt::mouseDoubleClickEvent(QMouseEvent* Event)
{
  // The second middle press is reported only here, not through OnMouseDown, yet its release still
  // arrives as OnMouseUp.
  if (Event->button() == Qt::MiddleButton) {
    if (OnMiddleDblClick)
      OnMiddleDblClick(this);
    return;
  }
  // Qt sends this event in place of the second press, so fPressed is set here too. A left double
  // click thus gives down, up, click, down with ssDouble, double click, up, click.
  fPressed = true;
  if (OnMouseDown) {
    const QPoint p = Event->position().toPoint();
    OnMouseDown(this, ButtonOf(Event->button()), MouseShift(*Event) | ssDouble, p.x(), p.y());
  }
  if (Event->button() == Qt::LeftButton && OnDblClick)
    OnDblClick(this);
}

void TPaintBoxExt::leaveEvent(QEvent*)
{
  if (OnMouseLeave)
    OnMouseLeave(this);
}

void TPaintBoxExt::wheelEvent(QWheelEvent* Event)
{
  bool handled = false;
  if (OnMouseWheel) {
    const QPoint p = Event->position().toPoint();
    OnMouseWheel(this, ShiftStateOf(Event->modifiers()), Event->angleDelta().y(), TPoint{p.x(), p.y()}, handled);
  }
  // The box takes its own wheel; an unhandled turn goes on to the parent.
  if (handled)
    Event->accept();
  else
    Event->ignore();
}

void TPaintBoxExt::dragEnterEvent(QDragEnterEvent* Event)
{
  bool accept = false;
  const QPoint p = Event->position().toPoint();
  fDragPoint = p;
  if (OnDragOver)
    OnDragOver(this, DragSourceOf(*Event), p.x(), p.y(), dsDragEnter, accept);
  // Entering is always taken so that the moves arrive; a refusal shows in them.
  Event->acceptProposedAction();
}

void TPaintBoxExt::dragMoveEvent(QDragMoveEvent* Event)
{
  bool accept = false;
  const QPoint p = Event->position().toPoint();
  fDragPoint = p;
  if (OnDragOver)
    OnDragOver(this, DragSourceOf(*Event), p.x(), p.y(), dsDragMove, accept);
  if (accept)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TPaintBoxExt::dragLeaveEvent(QDragLeaveEvent*)
{
  // The handler gets an empty source and the last point seen by enter or move; its answer is not
  // used.
  bool accept = false;
  if (OnDragOver)
    OnDragOver(this, TDragSource{}, fDragPoint.x(), fDragPoint.y(), dsDragLeave, accept);
}

void TPaintBoxExt::dropEvent(QDropEvent* Event)
{
  const QPoint p = Event->position().toPoint();
  if (OnDragDrop)
    OnDragDrop(this, DragSourceOf(*Event), p.x(), p.y());
  Event->acceptProposedAction();
}
