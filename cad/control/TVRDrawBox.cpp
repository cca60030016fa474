/*
 * Builds a drawing view from an engine and a paint surface that fills the scroll box, and passes
 * the surface's paint, mouse, wheel and drag events on to the view's own handlers. A setting is
 * stored first and then repainted; where it has a GUI event, that event is brought in step and
 * listeners are told last. Page changes recompute the layout before painting, and zoom and base
 * scale are multiplied into one pixel scale. A resize places the surface, moves the detail window,
 * lays out and rescales, with painting held back until the sizes agree.
 */
#include "cad/control/TVRDrawBox.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/foundation/TPaintBoxExtStale.h"
#include "platform/Ui.h"

// Answers the portrait size, short side first, for a layout below plCustom. For plCustom and above
// it answers false and leaves Width and Height as they were, so callers must set them beforehand
// or test the result.
bool PageLayoutSize(TPageLayout Layout, double& Width, double& Height)
{
  // Portrait sizes in millimetres; A2 and A3 are 421 long, as the program has
  // always laid them out.
  static constexpr double kSizes[][2] = {{841, 1189}, {594, 841}, {421, 594}, {297, 421},
                                         {210, 297},  {148, 210}, {105, 148}, {250, 353},
                                         {176, 250},  {279, 431}, {215, 279}};
  if (Layout >= plCustom)
    return false;
  // The ordinal is the row number, so the rows must stay in the order of the enum: ordinal 4 reads
  // 210 by 297. The test above keeps custom layouts from reading past the table.
  Width = kSizes[Layout][0];
  Height = kSizes[Layout][1];
  return true;
}

Qt::CursorShape CursorShapeOf(TCursor Cursor)
{
  switch (Cursor) {
  case crCross: return Qt::CrossCursor;
  case crUpArrow: return Qt::UpArrowCursor;
  case crHSplit: return Qt::SplitHCursor;
  case crVSplit: return Qt::SplitVCursor;
  case crZoom: return Qt::CrossCursor;
  case crLocate: return Qt::SizeAllCursor;
  case crPan: return Qt::OpenHandCursor;
  case crDelete: return Qt::ForbiddenCursor;
  // crDefault and any cursor without a case above show as the arrow.
  default: return Qt::ArrowCursor;
  }
}

// ============================================================================
// Creation and destruction
// ============================================================================

TVRDrawBox::TVRDrawBox(QWidget* Owner) : TVRPanel(Owner) { Init(nullptr); }

TVRDrawBox::TVRDrawBox(QWidget* Owner, TDEngineCreateEvent OnCreated) : TVRPanel(Owner)
{
  Init(std::move(OnCreated));
}

void TVRDrawBox::Init(TDEngineCreateEvent OnCreated)
{
  // Stored before CreateEngine, which hands the callback to the engine factory; stored later, it
  // would miss the engine made here.
  OnDrawEngineCreated = std::move(OnCreated);
  CreateEngine();

  // A child of the scroll box, which deletes it; the view keeps a plain pointer. The handlers
  // below capture this, so each one set here must also be cleared in the destructor.
  fSurface = new TPaintBoxExt(ScrollBox());
  fSurface->setGeometry(ScrollBox()->rect());
  fSurface->OnPaint = [this](TObject* Sender) { PaintSurface(Sender); };
  fSurface->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    PaintBoxMouseDown(S, B, Sh, X, Y);
  };
  fSurface->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { PaintBoxMouseMove(S, Sh, X, Y); };
  fSurface->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    PaintBoxMouseUp(S, B, Sh, X, Y);
  };
  fSurface->OnClick = [this](TObject* S) { PaintBoxClick(S); };
  fSurface->OnDblClick = [this](TObject* S) { PaintBoxDblClick(S); };
  fSurface->OnMouseLeave = [this](TObject* S) { PaintBoxMouseLeave(S); };
  fSurface->OnMiddleDblClick = [this](TObject* S) { PaintBoxMiddleDblClick(S); };
  fSurface->OnMouseWheel = [this](TObject* S, TShiftState Sh, int32_t D, TPoint P, bool& H) {
    PaintBoxWheel(S, Sh, D, P, H);
  };
  fSurface->OnDragOver = [this](TObject* S, const TDragSource& Src, int32_t X, int32_t Y, TDragState St, bool& A) {
    PaintBoxDragOver(S, Src, X, Y, St, A);
  };
  fSurface->OnDragDrop = [this](TObject* S, const TDragSource& Src, int32_t X, int32_t Y) {
    PaintBoxDragDrop(S, Src, X, Y);
  };
  fSurface->setVisible(true);

  // Puts the detail window in the upper right corner, 20 pixels from both edges: on a surface 1000
  // wide, a window 300 wide starts at 680.
  fDetailPos = TPoint{GetSurfaceWidth() - fDetailWidth - 20, 20};
  fZoomScale = 100;
  // At zoom 100 the factor is 1, so the view starts at exactly the base pixel scale. Dividing by
  // 100.0 keeps the fraction that an integer division would drop.
  SetPixelScale(fZoomScale / 100.0 * fBasePixelScale);
  RegisterViewEvents();

  // Only prepared here, not started. It is not single-shot, so once started it calls
  // HideScrollBarsTimer every two seconds until it is stopped.
  fTimer = new QTimer(this);
  fTimer->setInterval(2000);
  QObject::connect(fTimer, &QTimer::timeout, [this] { HideScrollBarsTimer(); });
}

TVRDrawBox::~TVRDrawBox()
{
  // A screen cursor set for a drag goes with the view.
  if (fScreenCursor)
    QGuiApplication::restoreOverrideCursor();
  // In this order: timer, background, clean copy, guides, engine; the
  // surface goes with the panel's children.
  delete fTimer;
  // Deleted by hand although the view is its parent, so that no tick can reach a half-destroyed
  // view. A deleted child leaves its parent's list, so it is not deleted twice.
  fTimer = nullptr;
  fBackgroundCanvas.reset();
  fBackground = QImage();
  fClean = QImage();
  fGuides.clear();
  fEngine.reset();
  if (fSurface != nullptr) {
    // The surface outlives this part of the object: it must not call back.
    fSurface->OnPaint = nullptr;
    fSurface->OnMouseDown = nullptr;
    fSurface->OnMouseMove = nullptr;
    fSurface->OnMouseUp = nullptr;
    fSurface->OnClick = nullptr;
    fSurface->OnDblClick = nullptr;
    fSurface->OnMouseLeave = nullptr;
    fSurface->OnMiddleDblClick = nullptr;
    fSurface->OnMouseWheel = nullptr;
    fSurface->OnDragOver = nullptr;
    fSurface->OnDragDrop = nullptr;
  }
}

// DrawEngineChanged runs after the assignment and so finds the new engine. Init calls this before
// the surface is made, so nothing reached from here may count on a surface at that time.
void TVRDrawBox::CreateEngine()
{
  fEngine = CreateDrawEngine(this, OnDrawEngineCreated);
  DrawEngineChanged();
}

// Registers the events that the setters later look up by id. Colours, page layout, orientation and
// ruler system take their values from the fields, while the switches and the grid type use
// literals; a changed default of such a field needs the same change here.
void TVRDrawBox::RegisterViewEvents()
{
  RegisterGUIEvent(geGrids, 1, QString(), 0.0);
  RegisterGUIEvent(geGridType, 0, QString(), 0.0);
  RegisterGUIEvent(geCenterGuide, 0, QString(), 0.0);
  RegisterGUIEvent(geGuidesVisible, 1, QString(), 0.0);
  RegisterGUIEvent(geSnapToGrids, 0, QString(), 0.0);
  RegisterGUIEvent(geSnapToGuides, 0, QString(), 0.0);
  RegisterGUIEvent(geSnapToNearPoint, 0, QString(), 0.0);
  RegisterGUIEvent(geGridColor, fGridColor, QString(), 0.0);
  RegisterGUIEvent(geGuideColor, fGuideColor, QString(), 0.0);
  RegisterGUIEvent(geBackGround, fBackGround, QString(), 0.0);
  RegisterGUIEvent(gePageColor, fPageColor, QString(), 0.0);
  RegisterGUIEvent(geGuideTrace, 0, QString(), 0.0);
  RegisterGUIEvent(gePageLayout, fPageLayout, QString(), 0.0);
  RegisterGUIEvent(gePageOrient, fPageOrient, QString(), 0.0);
  RegisterGUIEvent(geRulerSystem, fRulerSystem, QString(), 0.0);
}

// ============================================================================
// Write steps shared by the settings
// ============================================================================

void TVRDrawBox::RepaintIfAuto()
{
  // With AutoRepaint off a setter still stores and notifies but does not paint through here.
  // SurfaceResized relies on this to hold back pictures of a half-finished layout.
  if (AutoRepaint())
    PaintSurface(fSurface);
}

void TVRDrawBox::NotifyAndSettingChanged()
{
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawBox::SetEventChecked(int32_t Id, bool Value)
{
  // An id without a registered event is passed over; the setter's field still holds the value.
  if (TEventEngine* e = FindGUIEvent(Id))
    e->SetChecked(Value);
}

void TVRDrawBox::SetEventInt(int32_t Id, int32_t Value)
{
  if (TEventEngine* e = FindGUIEvent(Id))
    e->SetIntValue(Value);
}

// ============================================================================
// Published properties
// ============================================================================

void TVRDrawBox::SetGuidesVisible(bool Value)
{
  // The order the setters below follow: field first, so that the repaint works with the new value,
  // then the event, then the listeners. There is no test for an equal value, so writing the same
  // one repaints and notifies again.
  fGuidesVisible = Value;
  RepaintIfAuto();
  SetEventChecked(geGuidesVisible, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetBackGround(TColor Value)
{
  fBackGround = Value;
  RepaintIfAuto();
  SetEventInt(geBackGround, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetPageColor(TColor Value)
{
  fPageColor = Value;
  RepaintIfAuto();
  SetEventInt(gePageColor, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetGrids(bool Value)
{
  fGrids = Value;
  RepaintIfAuto();
  SetEventChecked(geGrids, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetGridType(TGridType Value)
{
  fGridType = Value;
  RepaintIfAuto();
  SetEventInt(geGridType, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetCenterGuide(bool Value)
{
  fCenterGuide = Value;
  RepaintIfAuto();
  SetEventChecked(geCenterGuide, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetPageGuide(bool Value)
{
  // The page guide has no event registered in RegisterViewEvents, so there is none to bring in
  // step.
  fPageGuide = Value;
  RepaintSurface();
}

void TVRDrawBox::SetDrawShadow(bool Value)
{
  fDrawShadow = Value;
  RepaintIfAuto();
}

void TVRDrawBox::SetDrawPageBorder(bool Value)
{
  fDrawPageBorder = Value;
  RepaintIfAuto();
}

void TVRDrawBox::SetGridColor(TColor Value)
{
  fGridColor = Value;
  RepaintIfAuto();
  SetEventInt(geGridColor, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetGuideColor(TColor Value)
{
  fGuideColor = Value;
  RepaintIfAuto();
  SetEventInt(geGuideColor, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetRulerColor(TColor Value)
{
  fRulerColor = Value;
  RepaintSurface();
}

void TVRDrawBox::SetGridStep(double Value)
{
  fGridStep = Value;
  RepaintIfAuto();
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetWorkHeight(double Value)
{
  // A page needs a real, positive size (a broken file or typed value changes nothing).
  if (!std::isfinite(Value) || Value <= 0)
    return;
  fWorkHeight = Value;
  fPageLayout = plCustom;
  // The orientation follows from the size: 297 high and 210 wide is portrait. A square page counts
  // as landscape here and in SetWorkWidth, since neither side is the greater.
  fPageOrient = fWorkHeight > fWorkWidth ? poPortrait : poLandscape;
  // The layout must be recomputed before the repaint, which would otherwise use the old page size.
  UpdateLayout();
  RepaintIfAuto();
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetWorkWidth(double Value)
{
  // NaN compares false with zero, so the second test alone would let it through.
  if (!std::isfinite(Value) || Value <= 0)
    return;
  fWorkWidth = Value;
  fPageLayout = plCustom;
  fPageOrient = fWorkWidth < fWorkHeight ? poPortrait : poLandscape;
  UpdateLayout();
  RepaintIfAuto();
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetPageLayout(TPageLayout Value)
{
  // An ordinal beyond the table (read from a file) counts as a custom page.
  fPageLayout = Value > plCustom ? plCustom : Value;
  // A custom layout fails the lookup and keeps the present width and height. Ordinal 4 in
  // landscape becomes 297 wide and 210 high.
  double w = 0, h = 0;
  if (PageLayoutSize(fPageLayout, w, h)) {
    // Set directly: going through the size writes would make the page custom.
    if (fPageOrient == poPortrait) {
      fWorkWidth = w;
      fWorkHeight = h;
    } else {
      fWorkWidth = h;
      fWorkHeight = w;
    }
  }
  UpdateLayout();
  RepaintIfAuto();
  SetEventInt(gePageLayout, fPageLayout);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetPageOrient(TPageOrient Value)
{
  // The sides are swapped only when they contradict the new orientation: 210 by 297 turned to
  // landscape becomes 297 by 210, and a second landscape write leaves it so. A square page keeps
  // its size, and the swap bypasses the size setters, so the page layout is kept.
  fPageOrient = Value;
  if ((Value == poPortrait && fWorkWidth > fWorkHeight) || (Value == poLandscape && fWorkWidth < fWorkHeight))
    std::swap(fWorkWidth, fWorkHeight);
  UpdateLayout();
  RepaintIfAuto();
  SetEventInt(gePageOrient, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetGuideTrace(TGuideTraces Value)
{
  fGuideTrace = Value;
  RepaintIfAuto();
  SetEventInt(geGuideTrace, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetSnapToGuides(bool Value)
{
  // Unlike the setters above, the three snap setters ask for no repaint; they update the event and
  // notify.
  fSnapToGuides = Value;
  SetEventChecked(geSnapToGuides, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetSnapToNearPoint(bool Value)
{
  fSnapToNearPoint = Value;
  SetEventChecked(geSnapToNearPoint, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetSnapToGrids(bool Value)
{
  fSnapToGrids = Value;
  SetEventChecked(geSnapToGrids, Value);
  NotifyAndSettingChanged();
}

void TVRDrawBox::SetScrollBars(bool Value)
{
  // An unchanged value skips the layout and the repaint as well as the notification.
  if (Value == fScrollBars)
    return;
  fScrollBars = Value;
  UpdateLayout();
  RepaintIfAuto();
  SettingChanged();
}

void TVRDrawBox::SetRulerSystem(TRulerSystem Value)
{
  // The step is converted only when the system really changes; otherwise a repeated write would
  // shrink 5 to 4 and then to 3.2. The field is assigned afterwards because this test needs the
  // old value.
  if (Value != fRulerSystem) {
    // 5 mm become 4 sixteenths of an inch and back.
    if (Value == rsWhitworth)
      SetGridStep(fGridStep / 10 * 8);
    else
      SetGridStep(fGridStep / 8 * 10);
  }
  fRulerSystem = Value;
  RepaintSurface();
  SetEventInt(geRulerSystem, Value);
}

void TVRDrawBox::SetDrawInCursor(bool Value)
{
  fDrawInCursor = Value;
  RepaintSurface();
}

void TVRDrawBox::SetDetailWindow(bool Value)
{
  fDetailWindow = Value;
  // The detail window is rebuilt before the surface is repainted, so that the repaint can show its
  // new state; the other detail setters keep this order.
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetDetailWidth(int32_t Value)
{
  fDetailWidth = Value;
  // The left edge depends on the width, so the window is anchored again: at 400 wide on a surface
  // of 1000 it starts at 580. Any earlier position is given up.
  fDetailPos = TPoint{GetSurfaceWidth() - fDetailWidth - 20, 20};
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetDetailHeight(int32_t Value)
{
  fDetailHeight = Value;
  fDetailPos = TPoint{GetSurfaceWidth() - fDetailWidth - 20, 20};
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetDetailScale(int32_t Value)
{
  // A scale out of range is pulled to the nearest limit, so 5 becomes 10, whereas SetZoomScale
  // ignores such a value.
  fDetailScale = std::clamp(Value, 10, 3000);
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetDetailStyle(TDetailStyle Value)
{
  fDetailStyle = Value;
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetDetailFull(bool Value)
{
  fDetailFull = Value;
  if (Value) {
    // Full size reaches 4 pixels past every edge, so the window's own edges lie outside the
    // surface: a surface 1000 wide gives a window from -4 to 1004.
    fDetailPos = TPoint{-4, -4};
    fDetailWidth = GetSurfaceWidth() + 8;
    fDetailHeight = GetSurfaceHeight() + 8;
  } else {
    // Leaving full size sets a fixed 300 by 300 window in the corner; the size from before is not
    // remembered.
    fDetailWidth = 300;
    fDetailHeight = 300;
    fDetailPos = TPoint{GetSurfaceWidth() - fDetailWidth - 20, 20};
  }
  RebuildDetailWindow(false);
  RepaintSurface();
}

void TVRDrawBox::SetIsometric(bool Value)
{
  fIsometric = Value;
  RepaintSurface();
}

void TVRDrawBox::SetLockTextSelection(bool Value)
{
  fLockTextSelection = Value;
  RepaintSurface();
}

void TVRDrawBox::SetBasePixelScale(double Value)
{
  fBasePixelScale = Value;
  RepaintSurface();
}

void TVRDrawBox::SetRulerScale(bool WorldMode, long double MapScale)
{
  // Both values are stored before the single repaint, so the ruler is not drawn with one old and
  // one new.
  fRulerWorldMode = WorldMode;
  fRulerMapScale = MapScale;
  RepaintSurface();
}

// ============================================================================
// Guides
// ============================================================================

void TVRDrawBox::AddGuide(uint8_t Kind, double Position) { fGuides.push_back(TGuideLine{Kind, Position}); }

// Clearing repaints at once, while AddGuide leaves that to its caller, so that many guides can be
// added for one repaint.
void TVRDrawBox::ClearGuides()
{
  fGuides.clear();
  RepaintSurface();
}

// ============================================================================
// Hooks with behaviour of their own
// ============================================================================

void TVRDrawBox::SetActiveLayer(int32_t Index)
{
  // A negative index is refused like one beyond the last layer: a view with
  // no layer in range to draw on would break every insertion.
  if (Index < 0 || Index > GetLayerCount() - 1) {
    TUi::Current().MessageBox(QStringLiteral("Invalid Layer Number"), QStringLiteral("Error"), ubOK, icError);
    return;
  }
  // Reached only with a layer in range; a refused index keeps the active layer and notifies
  // nobody.
  fActiveLayer = Index;
  NotifyUpdate(1);
}

void TVRDrawBox::SetZoomScale(int32_t Value)
{
  if (Value < 1 || Value > 3000)
    return;
  fZoomScale = Value;
  // The pixel scale must be set before Rescale works with it. Zoom 250 with a base scale of 2
  // gives 5.
  SetPixelScale(fZoomScale / 100.0 * fBasePixelScale);
  Rescale();
}

// The six surface hooks from here to SurfaceEndDrag do nothing; SurfaceDragOver leaves its bool
// reference as the caller set it.
void TVRDrawBox::SurfaceMouseDown(TObject*, TMouseButton, TShiftState, double, double) {}

void TVRDrawBox::SurfaceMouseMove(TObject*, TShiftState, double, double) {}

void TVRDrawBox::SurfaceMouseUp(TObject*, TMouseButton, TShiftState, double, double) {}

void TVRDrawBox::SurfaceDragDrop(TObject*, int32_t, double, double) {}

void TVRDrawBox::SurfaceDragOver(TObject*, int32_t, TDragState, bool&, double, double) {}

void TVRDrawBox::SurfaceEndDrag(TObject*, TObject*, double, double) {}

void TVRDrawBox::EnsureFocus()
{
  if (!hasFocus())
    setFocus();
}

void TVRDrawBox::BeginSurfaceDrag() { fDragging = true; }

// Answers the whole page from its origin, not the bounds of the figures on it.
void TVRDrawBox::GetDrawingExtents(TDoubleRect& Rect) { Rect = TDoubleRect{0, 0, fWorkWidth, fWorkHeight}; }

void TVRDrawBox::SetToolState(uint8_t Mode, const QString& ClassName, void* Data)
{
  QString name = ClassName;
  if (Mode == 4) {
    // Mode 4 may carry extra text after the class name: "A>B>C" gives the name "A" and the text
    // "B>C", because only the first sign splits.
    const qsizetype at = name.indexOf(QLatin1Char('>'));
    if (at >= 0) {
      fToolExtraText = name.mid(at + 1);
      name = name.left(at);
    }
  }
  // The tool fields are complete before the cursor is set, since OnCursorChange may run code that
  // reads them. Data is kept as a plain pointer that the destructor does not free, so its owner
  // must keep it alive while the tool uses it.
  fToolClassName = name;
  fToolMode = Mode;
  fToolData = Data;
  TCursor cursor = crCross;
  // Zoom modes and the default modes look alike on the surface, because CursorShapeOf maps both
  // crZoom and crCross to a cross; OnCursorChange still gets the two apart.
  switch (Mode) {
  case 0: cursor = crDefault; break;
  case 1:
  case 7: cursor = crZoom; break;
  case 8: cursor = crLocate; break;
  case 9: cursor = crDelete; break;
  case 10: cursor = crUpArrow; break;
  case 11: cursor = crPan; break;
  default: cursor = crCross; break;
  }
  SetSurfaceCursor(cursor);
  SettingChanged();
}

void TVRDrawBox::SetSurfaceCursor(TCursor Cursor)
{
  // Needs the surface, so it may be called only once Init has made it. The callback comes last and
  // finds both the field and the surface already changed.
  fSurfaceCursor = Cursor;
  fSurface->setCursor(QCursor(CursorShapeOf(Cursor)));
  if (OnCursorChange)
    OnCursorChange(this, Cursor);
}

bool TVRDrawBox::HandleKeyMessage(TWMKey& Message)
{
  // Key state: bit 0 Shift, bit 1 Ctrl, bit 2 Alt (from bit 29 of the key data).
  uint8_t keyState = 0;
  if (Message.Shift & ssShift)
    keyState |= 1;
  if (Message.Shift & ssCtrl)
    keyState |= 2;
  if (Message.KeyData & (1u << 29))
    keyState |= 4;
  // The bits add up, so Shift with Ctrl gives 3 and Alt alone gives 4. KeyCommand's answer is
  // passed back unchanged.
  return KeyCommand(Message.CharCode, keyState);
}

void TVRDrawBox::AttachToWindow(QWidget* Wnd, TCanvas* DC)
{
  TVRPanel::AttachToWindow(Wnd, DC);
  // Laid out only after the base class has taken over the new window and canvas.
  UpdateLayout();
}

void TVRDrawBox::PanelResize()
{
  TVRPanel::PanelResize();
  // The base class goes first, as it may change the scroll box. A resize may come before the
  // surface exists, and one that leaves its rectangle as it was needs no new layout.
  if (fSurface != nullptr && fSurface->geometry() != ScrollBox()->rect()) {
    fSurface->setGeometry(ScrollBox()->rect());
    SurfaceResized();
  }
}

void TVRDrawBox::SurfaceResized()
{
  // The detail window is placed from the new surface size: back to its corner, or stretched again
  // when full.
  if (!fDetailFull) {
    fDetailPos = TPoint{GetSurfaceWidth() - fDetailWidth - 20, 20};
  } else {
    fDetailPos = TPoint{-4, -4};
    fDetailWidth = GetSurfaceWidth() + 8;
    fDetailHeight = GetSurfaceHeight() + 8;
  }
  // The caller's setting is kept, and painting is off while the layout is recomputed, so no
  // picture with the old scale appears.
  const bool keep = AutoRepaint();
  SetAutoRepaint(false);
  UpdateLayout();
  // While the surface is not shown (the window coming up lays it out
  // several times) a resize only lays out and marks the screen copy stale:
  // the platform's first paint composes the picture once, at the final size.
  const bool paintNow = fSurface->isVisible() || AttachedCanvas() != nullptr;
  if (!paintNow)
    fSurface->setProperty(SurfaceStaleProperty, true);
  // Rescale may paint only if the caller had painting on and there is something to paint on. With
  // painting on but the surface hidden, the flag is off here and comes back on after Rescale; a
  // caller who had it off never sees it turned on.
  SetAutoRepaint(keep && paintNow);
  Rescale();
  SetAutoRepaint(keep);
  // The screen copy was remade: no cursor feedback is left on it.
  fFeedbackPoint = TPoint{FeedbackRepainted, FeedbackRepainted};
}
