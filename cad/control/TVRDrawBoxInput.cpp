// Surface events routed to the view's hooks and published events, and the
// drags the view runs itself: scroll thumbs, guides pulled from the rulers,
// panning the view and the detail window.

#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cad/control/TVRDrawBox.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/VRUtils.h"

namespace {

// Turns mouse, wheel, focus and drag-and-drop events on the surface into world points, and hands
// these to the published events and the view's own hooks. A press either arms one of the view's
// drags or goes on to the hooks; moves pass a small threshold before the drag begins, DragMove
// then applies it, and EndDrag clears it on release. The shared TSurfaceDragState carries mode,
// start point and pending flag between these steps, while fDragging tells that a drag is running.
// Rectangles are half-open when tested, so an empty one is never hit.
bool InRect(const TRect& R, int32_t X, int32_t Y)
{
  return R.Right > R.Left && R.Bottom > R.Top && X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

/// A pixel difference or product held within the 32-bit range.
int32_t PixelsOf(double V)
{
  // The limit lies below the 32-bit maximum of about 2.147e9, so the cast cannot overflow.
  constexpr double kLimit = 1e9;
  // Only NaN differs from itself; it becomes 0, since clamp would not catch it and the cast would
  // be undefined.
  if (!(V == V))
    return 0;
  return static_cast<int32_t>(std::clamp(V, -kLimit, kLimit));
}

// The modes whose release PaintBoxMouseUp gives to EndDrag instead of the hooks. sdmMoveSelection
// and sdmGrip are left out, so their release still reaches SurfaceMouseUp. A new drag run by the
// view itself must be added here.
bool IsViewDrag(int32_t Mode)
{
  return Mode == sdmHorzThumb || Mode == sdmVertThumb || Mode == sdmHorzGuide || Mode == sdmVertGuide ||
         Mode == sdmPan || Mode == sdmDetailPan;
}

}  // namespace

// ============================================================================
// Conversion of a surface point
// ============================================================================

void TVRDrawBox::ConvertPoint(int32_t X, int32_t Y, double& WX, double& WY, bool AnyDetailStyle)
{
  WX = X;
  WY = Y;
  // Unless AnyDetailStyle is set, a point over an isometric detail window is converted as a point
  // of the main view.
  if ((AnyDetailStyle || fDetailStyle == dsZoom) && PointInDetailWindow(X, Y)) {
    double z = fPressGripHeight;
    DetailToWorld(WX, WY, z);
  } else {
    SurfaceToWorld(WX, WY);
  }
  // Snapping works on world coordinates, so it has to follow the conversion.
  SnapCursorPoint(WX, WY);
}

bool TVRDrawBox::OnScrollTrack(int32_t X, int32_t Y) const
{
  // A thumb lies on its track; a press on it is not one on the track.
  return (InRect(fHorzTrackRect, X, Y) && !InRect(fHorzThumbRect, X, Y)) ||
         (InRect(fVertTrackRect, X, Y) && !InRect(fVertThumbRect, X, Y));
}

// ============================================================================
// Press
// ============================================================================

void TVRDrawBox::PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  EnsureFocus();
  // Kept so that finish repaints only when the active part has changed.
  const bool wasDetail = fDetailPressed;
  fDetailPressed = false;
  fPressGrip = nullptr;
  // Cleared here and not at the end of the press: later moves and the release still resolve detail
  // pixels at the height of the grip that was taken.
  fPressGripHeight = 0;
  fPressFigure = nullptr;

  auto finish = [&] {
    // The detail window's frame shows which part is active.
    if (fDetailPressed != wasDetail)
      RepaintSurface();
  };

  // Thin bars have no draggable thumb. OnScrollTrack leaves the thumb area out as well, so a press
  // there goes on to the tests below.
  if (!ThinScrollBars) {
    if (InRect(fHorzThumbRect, X, Y)) {
      d.DragStartX = X;
      d.ScrollStartH = GetHorzScrollPos();
      d.SurfaceDragMode = sdmHorzThumb;
      // Only arms the drag; PaintBoxMouseMove starts it once the mouse has travelled far enough.
      d.DragPending = true;
      DrawPressedBars(false, true);
      return finish();
    }
    if (InRect(fVertThumbRect, X, Y)) {
      d.DragStartY = Y;
      d.ScrollStartV = GetVertScrollPos();
      d.SurfaceDragMode = sdmVertThumb;
      d.DragPending = true;
      DrawPressedBars(true, false);
      return finish();
    }
  }
  if (OnScrollTrack(X, Y))
    return finish();
  if (RulerVisible() && (InRect(fTopRulerRect, X, Y) || InRect(fLeftRulerRect, X, Y))) {
    d.DragStartX = X;
    d.DragStartY = Y;
    // A point in both rulers counts as the top one. The top ruler yields horizontal guides, the
    // left one vertical guides.
    d.SurfaceDragMode = InRect(fTopRulerRect, X, Y) ? sdmHorzGuide : sdmVertGuide;
    d.DragPending = true;
    return finish();
  }
  // Tool mode 11 pans with any button, the middle button pans in any tool mode.
  if (Button == mbMiddle || fToolMode == 11) {
    // The platform keeps sending the moves to the surface while the button
    // is held, which is the capture the pan needs.
    if (PointInDetailWindow(X, Y))
      BeginDetailPan(X, Y);
    else
      BeginPan(X, Y);
    return finish();
  }

  double x = X, y = Y;
  if (PointInDetailWindow(X, Y)) {
    fDetailPressed = true;
    fDetailClicked = true;
    fDetailClickPoint = TPoint{X, Y};
    // Here and in the isometric branch the event runs before the conversion and gets surface
    // pixels; in the plain branch it runs after SurfaceMouseDown and gets the snapped world point.
    if (OnSurfaceMouseDown)
      OnSurfaceMouseDown(this, Button, Shift, x, y);
    if (fToolMode == 0) {
      // The grip is looked up before the conversion, because its Z decides on which plane
      // DetailToWorld resolves the pixel. A figure is only looked up when no grip was hit.
      fPressGrip = HandleAtDetailPixel(X, Y);
      if (fPressGrip != nullptr)
        fPressGripHeight = fPressGrip->Z;
      else if (fDetailStyle == dsIsometry)
        fPressFigure = TopFigureAt(ActiveLayer(), X, Y);
    }
    double z = fPressGripHeight;
    DetailToWorld(x, y, z);
    SnapCursorPoint(x, y);
    // z still holds the grip's height, or 0 without a grip, as DetailToWorld does not alter it.
    MouseDownPoint = TDoublePoint{x, y, z};
    SurfaceMouseDown(Sender, Button, Shift, x, y);
  } else if (fIsometric) {
    fDetailClicked = false;
    if (OnSurfaceMouseDown)
      OnSurfaceMouseDown(this, Button, Shift, x, y);
    if (fToolMode == 0)
      fPressGrip = HandleAtPixel(X, Y);
    if (fPressGrip != nullptr)
      fPressGripHeight = fPressGrip->Z;
    else
      fPressFigure = TopFigureAt(ActiveLayer(), X, Y);
    SurfaceToWorld(x, y);
    SnapCursorPoint(x, y);
    MouseDownPoint = TDoublePoint{x, y, 0};
    SurfaceMouseDown(Sender, Button, Shift, x, y);
  } else {
    fDetailClicked = false;
    SurfaceToWorld(x, y);
    SnapCursorPoint(x, y);
    MouseDownPoint = TDoublePoint{x, y, 0};
    SurfaceMouseDown(Sender, Button, Shift, x, y);
    if (OnSurfaceMouseDown)
      OnSurfaceMouseDown(this, Button, Shift, x, y);
  }
  // Grip and figure are meant for the hooks of this one press; dropping the pointers keeps them
  // from outliving the objects.
  fPressGrip = nullptr;
  fPressFigure = nullptr;
  finish();
}

// Sends a press given by coordinates and a key-state byte through the same path as a mouse press,
// with the surface as sender.
void TVRDrawBox::SurfaceMouseDownAt(TMouseButton Button, uint8_t KeyState, int32_t X, int32_t Y)
{
  PaintBoxMouseDown(fSurface, Button, KeyStateToShift(KeyState), X, Y);
}

// ============================================================================
// Move
// ============================================================================

void TVRDrawBox::PaintBoxMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  // The point is snapped before the feedback moves, so that the snap mark
  // circles the point the hooks get.
  double x = 0, y = 0;
  ConvertPoint(X, Y, x, y, false);
  DrawCursorFeedback(X, Y);

  // More than 3 pixels on either axis starts the drag: after a press at X 100, 103 still waits and
  // 104 starts it. This keeps a slightly shaky click from moving anything.
  if (d.DragPending && (std::fabs(X - d.DragStartX) > 3 || std::fabs(Y - d.DragStartY) > 3)) {
    d.DragPending = false;
    // Taken before SetDragCursor, so that RestoreDragCursor has the cursor from before the drag.
    fKeptCursor = fSurfaceCursor;
    switch (d.SurfaceDragMode) {
    case sdmHorzThumb:
    case sdmVertThumb: SetDragCursor(crDefault, false); break;
    case sdmPan:
    case sdmDetailPan: SetDragCursor(crPan, true); break;
    case sdmHorzGuide: SetDragCursor(crVSplit, true); break;
    case sdmVertGuide: SetDragCursor(crHSplit, true); break;
    case sdmMoveSelection:
    case sdmGrip: FreeToolTrace(); break;
    default: break;
    }
    BeginSurfaceDrag();
    // The move that starts a drag is not passed on to DragMove or the move hooks below.
    return;
  }
  if (fDragging) {
    DragMove(X, Y);
    // While the view pans, the move hooks are not called.
    if (d.SurfaceDragMode == sdmPan)
      return;
    // A pan of the detail window or a thumb drag moved what the point means.
    ConvertPoint(X, Y, x, y, false);
  }
  if (OnSurfaceMove)
    OnSurfaceMove(this, Shift, x, y);
  SurfaceMouseMove(Sender, Shift, x, y);
}

// ============================================================================
// Release
// ============================================================================

void TVRDrawBox::PaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  // A pending drag counts too, so that a press on a thumb released without moving still clears the
  // mode. The test comes first because a drag may end over any area, including the detail window
  // or a track.
  if ((fDragging || d.DragPending) && IsViewDrag(d.SurfaceDragMode)) {
    EndDrag(X, Y);
    return;
  }
  double x = X, y = Y;
  // Only the zoom style is handled here; a release over an isometric window is converted by the
  // main view below.
  if (fDetailStyle == dsZoom && PointInDetailWindow(X, Y)) {
    fDetailClicked = true;
    fDetailClickPoint = TPoint{X, Y};
    // The height left by the press, so that press and release are resolved on the same plane.
    double z = fPressGripHeight;
    DetailToWorld(x, y, z);
    SnapCursorPoint(x, y);
    if (OnSurfaceMouseUp)
      OnSurfaceMouseUp(this, Button, Shift, x, y);
    SurfaceMouseUp(Sender, Button, Shift, x, y);
    return;
  }
  // The press on a track never reached the hooks, so a release there is kept from them as well.
  if (OnScrollTrack(X, Y))
    return;
  fDetailClicked = false;
  SurfaceToWorld(x, y);
  SnapCursorPoint(x, y);
  if (OnSurfaceMouseUp)
    OnSurfaceMouseUp(this, Button, Shift, x, y);
  SurfaceMouseUp(Sender, Button, Shift, x, y);
}

// ============================================================================
// View drags
// ============================================================================

void TVRDrawBox::BeginPan(double X, double Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  d.DragStartX = X;
  d.DragStartY = Y;
  d.SurfaceDragMode = sdmPan;
  d.DragPending = true;
  KeepScrollStart();
  fPanning = true;
  if (AutoHideScrollBars) {
    // Hidden bars show at once while the view pans.
    fScrollBarsShown = true;
    DrawPressedBars(false, false);
    fTimer->start();
  }
}

void TVRDrawBox::BeginDetailPan(double X, double Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  d.DragStartX = X;
  d.DragStartY = Y;
  d.SurfaceDragMode = sdmDetailPan;
  d.DragPending = true;
  // Set before the press handler calls finish, so the window's frame is redrawn as active.
  fDetailPressed = true;
}

void TVRDrawBox::DragMove(int32_t X, int32_t Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  switch (d.SurfaceDragMode) {
  case sdmHorzThumb:
    // The distance is measured from the press, not from the previous move, since DragStartX is
    // left alone here. Subtracting as doubles avoids integer overflow before PixelsOf clamps.
    ScrollHorzByTrack(false, PixelsOf(static_cast<double>(X) - static_cast<double>(Round(d.DragStartX))));
    DrawPressedBars(false, true);
    break;
  case sdmVertThumb:
    ScrollVertByTrack(false, PixelsOf(static_cast<double>(Y) - static_cast<double>(Round(d.DragStartY))));
    DrawPressedBars(true, false);
    break;
  case sdmHorzGuide:
  case sdmVertGuide: DrawGuideFeedback(X, Y); break;
  // Mouse distance is scaled down to thumb travel, with the sign reversed so that the drawing
  // follows the mouse. With a page of 500 in a range of 2000, moving 40 pixels right gives -40 *
  // 500 / 2000 = -10.
  case sdmPan: {
    const int32_t oldH = GetHorzScrollPos(), oldV = GetVertScrollPos();
    // An axis without a scroll range does not scroll (nothing to move along).
    if (fVertScrollRange > 0)
      ScrollVertByTrack(false, PixelsOf(static_cast<double>(Round(-(Y - d.DragStartY) * fVertScrollPage /
                                                                     fVertScrollRange))));
    if (fHorzScrollRange > 0)
      ScrollHorzByTrack(false, PixelsOf(static_cast<double>(Round(-(X - d.DragStartX) * fHorzScrollPage /
                                                                     fHorzScrollRange))));
    // The regions move by what was really scrolled, not by the mouse distance, so they stay on
    // their figures when scrolling stops at a limit. From 120 to 110 they shift 10 to the right.
    const int32_t dx = PixelsOf(static_cast<double>(oldH) - GetHorzScrollPos());
    const int32_t dy = PixelsOf(static_cast<double>(oldV) - GetVertScrollPos());
    if (dx != 0 || dy != 0)
      OffsetFigureRegions(dx, dy);
    RepaintSurface();
    break;
  }
  case sdmDetailPan: {
    // The picture follows the mouse: the origin moves against it.
    double dx = X - d.DragStartX, dy = Y - d.DragStartY;
    DetailPixelToWorldLen(dx);
    DetailPixelToWorldLen(dy);
    // Unlike the main pan this one works in steps: the start moves along with the mouse, because
    // PanDetailView adds to the current origin. At scale 10, a step of 20 pixels right lowers the
    // origin by 2.
    d.DragStartX = X;
    d.DragStartY = Y;
    // The regions were built for the old origin, so they are dropped before the pan repaints.
    FreeFigureRegions();
    PanDetailView(-dx, -dy);
    break;
  }
  default: break;
  }
}

void TVRDrawBox::EndDrag(int32_t X, int32_t Y)
{
  TSurfaceDragState& d = TSurfaceDragState::Current();
  // Copied first, because the shared mode is reset in both branches.
  const int32_t mode = d.SurfaceDragMode;
  if (mode == sdmHorzGuide || mode == sdmVertGuide) {
    // The XOR line goes; the guide lies where the button was released.
    if (fGuideLine != FeedbackNone)
      DrawGuideFeedback(FeedbackNone, FeedbackNone);
    // Converted by the main view even over the detail window, and without snapping, unlike
    // ConvertPoint.
    double x = X, y = Y;
    SurfaceToWorld(x, y);
    // Kind 1 holds a Y position and kind 0 an X position, as DrawGuides reads them.
    if (mode == sdmHorzGuide)
      AddGuide(1, y);
    else
      AddGuide(0, x);
    // The drag state is cleared before the repaint, so that painting no longer finds a drag in
    // progress.
    fDragging = false;
    d.SurfaceDragMode = sdmNone;
    d.DragPending = false;
    RepaintSurface();
  } else {
    FreeFigureRegions();
    d.SurfaceDragMode = sdmNone;
    fDragging = false;
    d.DragPending = false;
    fPanning = false;
    if (AutoRepaint())
      PaintSurface(fSurface);
    // Comes after the repaint, which would otherwise paint over the trace.
    DrawToolTrace();
    // Only a timer already running is started again; ending a drag does not set an idle one going.
    if (fTimer->isActive())
      fTimer->start();
  }
  RestoreDragCursor();
}

// Selects the guide mode without a pending phase, so the movement threshold does not apply.
// fDragging is not set here; until it is, as PaintBoxStartDrag does, moves do not reach DragMove.
void TVRDrawBox::StartHorzGuideDrag()
{
  TSurfaceDragState::Current().SurfaceDragMode = sdmHorzGuide;
  TSurfaceDragState::Current().DragPending = false;
  fKeptCursor = fSurfaceCursor;
  SetDragCursor(crVSplit, true);
}

void TVRDrawBox::StartVertGuideDrag()
{
  TSurfaceDragState::Current().SurfaceDragMode = sdmVertGuide;
  TSurfaceDragState::Current().DragPending = false;
  fKeptCursor = fSurfaceCursor;
  SetDragCursor(crHSplit, true);
}

// With Screen the cursor also applies outside the surface. Qt keeps override cursors on a stack,
// so fScreenCursor lets one drag push a single entry and later calls only change it; otherwise one
// restore would not be enough.
void TVRDrawBox::SetDragCursor(TCursor Cursor, bool Screen)
{
  fSurface->setCursor(QCursor(CursorShapeOf(Cursor)));
  if (Screen && !fScreenCursor) {
    QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(Cursor)));
    fScreenCursor = true;
  } else if (Screen) {
    QGuiApplication::changeOverrideCursor(QCursor(CursorShapeOf(Cursor)));
  }
}

// Puts back the cursor kept at the start of the drag and pops the override only if SetDragCursor
// pushed one, leaving entries set by others alone.
void TVRDrawBox::RestoreDragCursor()
{
  const TCursor kept = fKeptCursor;
  fSurfaceCursor = kept;
  fSurface->setCursor(QCursor(CursorShapeOf(kept)));
  if (fScreenCursor) {
    QGuiApplication::restoreOverrideCursor();
    fScreenCursor = false;
  }
}

// Vertical and Horizontal tell which bar is shown pressed; two false values draw both at rest. An
// attached canvas is drawn on directly, while the surface must also be told which track areas to
// show again.
void TVRDrawBox::DrawPressedBars(bool Vertical, bool Horizontal)
{
  if (AttachedCanvas() != nullptr) {
    DrawScrollBars(*AttachedCanvas(), true, Vertical, Horizontal);
    return;
  }
  DrawScrollBars(*fSurface->Canvas(), true, Vertical, Horizontal);
  std::vector<TRect> shown;
  // A bar that is not laid out has an empty track, which is skipped.
  if (fHorzTrackRect.Right > fHorzTrackRect.Left)
    shown.push_back(fHorzTrackRect);
  if (fVertTrackRect.Right > fVertTrackRect.Left)
    shown.push_back(fVertTrackRect);
  ShowScreenRects(shown);
}

void TVRDrawBox::ShowScreenRects(const std::vector<TRect>& Rects)
{
  if (AttachedCanvas() != nullptr)
    return;
  for (const TRect& r : Rects)
    fSurface->InvalidateRect(r);
}

// ============================================================================
// Other surface events
// ============================================================================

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
  // Called with no position before the hooks run, so the cursor marks do not stay behind once the
  // mouse is gone.
  DrawCursorFeedback(FeedbackNone, FeedbackNone);
  if (OnSurfaceLeave)
    OnSurfaceLeave(this);
  SurfaceLeave();
}

namespace {

// Yields 3 for a drag that began on the surface itself, 4 for one from a block box and 0 for other
// sources. The surface test comes first and wins if both apply.
int32_t SourceKind(const TDragSource& Source, const QObject* Surface)
{
  if (Source.Widget != nullptr && Source.Widget == Surface)
    return 3;
  return Source.BlockBox ? 4 : 0;
}

}  // namespace

void TVRDrawBox::PaintBoxDragDrop(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y)
{
  const int32_t kind = SourceKind(Source, fSurface);
  // Stored before the event and the hook run, so both can already read the file name.
  if (kind == 4)
    fDraggedBlockFile = Source.BlockFile;
  double x = 0, y = 0;
  ConvertPoint(X, Y, x, y, false);
  if (OnSurfaceDragDrop)
    OnSurfaceDragDrop(this, Source.Widget, x, y);
  SurfaceDragDrop(Sender, kind, x, y);
  // Reset only after the hooks, which can therefore still see the mode of the drag.
  TSurfaceDragState::Current().SurfaceDragMode = sdmNone;
}

void TVRDrawBox::PaintBoxDragOver(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y,
                                  TDragState State, bool& Accept)
{
  const int32_t kind = SourceKind(Source, fSurface);
  if (kind == 4)
    fDraggedBlockFile = Source.BlockFile;
  // A drag over the surface also counts as a move without modifier keys, so cursor feedback and
  // move hooks keep working. It runs before the conversion because it may scroll the view and
  // change what the pixel means.
  PaintBoxMouseMove(Sender, 0, X, Y);
  double x = 0, y = 0;
  ConvertPoint(X, Y, x, y, false);
  if (OnSurfaceDragOver)
    OnSurfaceDragOver(this, Source.Widget, x, y, State, Accept);
  // The hook gets Accept after the event has had its chance to set it, so the hook has the last
  // word.
  SurfaceDragOver(Sender, kind, State, Accept, x, y);
}

void TVRDrawBox::PaintBoxEndDrag(TObject* Sender, TObject* Target, int32_t X, int32_t Y)
{
  double x = 0, y = 0;
  ConvertPoint(X, Y, x, y, false);
  if (OnSurfaceEndDrag)
    OnSurfaceEndDrag(this, Target, x, y);
  SurfaceEndDrag(Sender, Target, x, y);
  TSurfaceDragState::Current().SurfaceDragMode = sdmNone;
}

void TVRDrawBox::PaintBoxStartDrag(TObject*, TObject*& DragObject)
{
  if (OnSurfaceStartDrag)
    OnSurfaceStartDrag(this, DragObject);
  // Set directly, without the movement threshold, after the event and before the hook.
  fDragging = true;
  SurfaceStartDrag();
}

void TVRDrawBox::PaintBoxMiddleDblClick(TObject*) { FitToWindow(); }

void TVRDrawBox::PaintBoxWheel(TObject*, TShiftState Shift, int32_t Delta, TPoint MousePos, bool& Handled)
{
  // The modifiers are packed as bits: Shift 1, Ctrl 2, Alt 4, so Ctrl with Alt gives 6.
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
  // Qt reports the position relative to this widget, while the zoom point is needed in surface
  // pixels.
  const QPoint p = fSurface->mapFrom(this, Event->position().toPoint());
  bool handled = false;
  PaintBoxWheel(this, ShiftStateOf(Event->modifiers()), Event->angleDelta().y(), TPoint{p.x(), p.y()}, handled);
  // PaintBoxWheel reports the event as handled, so it is accepted and not passed on to the parent
  // widget.
  Event->setAccepted(handled);
}

void TVRDrawBox::focusInEvent(QFocusEvent* Event)
{
  // The base class handles the event before the focus is moved on.
  TVRPanel::focusInEvent(Event);
  EnsureFocus();
}
