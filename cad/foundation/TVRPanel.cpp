/*
 * Turns Qt key events into virtual key codes and supplies the base behaviour of a drawing panel
 * with a white scroll box, rulers, GUI events and zoom callbacks. A key press goes to
 * HandleKeyMessage by way of CNKeyDown; if refused there, it goes to OnKeyDown and then to
 * QWidget, unless the handler set the key to 0. The ruler setters store their value before they
 * repaint, and RepaintSurface, SettingChanged and ZeroChanged have empty bodies here. GUI events
 * belong to the panel's list, and callers receive plain pointers into it. Drawing for an attached
 * window goes to the caller's canvas or to an image the panel owns.
 */
#include "cad/foundation/TVRPanel.h"

#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>

uint16_t VirtualKeyOf(const QKeyEvent& Event)
{
  const int k = Event.key();
  // Letters and digits share their codes with the platform's virtual keys.
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
    // The keypad has digit codes of its own: a 5 there gives 0x65, while the 5 above the letters
    // gives 0x35.
    if (Event.modifiers() & Qt::KeypadModifier)
      return static_cast<uint16_t>(k >= Qt::Key_0 && k <= Qt::Key_9 ? 0x60 + (k - Qt::Key_0) : k);
    return static_cast<uint16_t>(k);
  }
  // The codes run on without a gap, so F5 gives 0x70 + 4 = 0x74.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
    return static_cast<uint16_t>(0x70 + (k - Qt::Key_F1));
  switch (k) {
  case Qt::Key_Backspace: return 0x08;
  case Qt::Key_Tab:
  case Qt::Key_Backtab: return 0x09;
  // Both Enter keys share one code, so handlers cannot tell them apart.
  case Qt::Key_Return:
  case Qt::Key_Enter: return 0x0D;
  case Qt::Key_Shift: return 0x10;
  case Qt::Key_Control: return 0x11;
  case Qt::Key_Alt: return 0x12;
  case Qt::Key_Pause: return 0x13;
  case Qt::Key_Escape: return 0x1B;
  case Qt::Key_Space: return 0x20;
  case Qt::Key_PageUp: return 0x21;
  case Qt::Key_PageDown: return 0x22;
  case Qt::Key_End: return 0x23;
  case Qt::Key_Home: return 0x24;
  case Qt::Key_Left: return 0x25;
  case Qt::Key_Up: return 0x26;
  case Qt::Key_Right: return 0x27;
  case Qt::Key_Down: return 0x28;
  case Qt::Key_Insert: return 0x2D;
  case Qt::Key_Delete: return 0x2E;
  case Qt::Key_Menu: return 0x5D;
  case Qt::Key_Asterisk: return 0x6A;
  // Qt reports the same key for both places, and only the keypad modifier separates them.
  case Qt::Key_Plus: return (Event.modifiers() & Qt::KeypadModifier) ? 0x6B : 0xBB;
  case Qt::Key_Minus: return (Event.modifiers() & Qt::KeypadModifier) ? 0x6D : 0xBD;
  case Qt::Key_Period: return (Event.modifiers() & Qt::KeypadModifier) ? 0x6E : 0xBE;
  case Qt::Key_Slash: return 0x6F;
  case Qt::Key_Comma: return 0xBC;
  default: return 0;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers)
{
  TShiftState s = 0;
  if (Modifiers & Qt::ShiftModifier)
    s |= ssShift;
  if (Modifiers & Qt::AltModifier)
    s |= ssAlt;
  if (Modifiers & Qt::ControlModifier)
    s |= ssCtrl;
  return s;
}

TVRPanel::TVRPanel(QWidget* Owner) : QWidget(Owner)
{
  fScrollBox = new QWidget(this);
  // The scroll box is white and fills the client area; Qt widgets paint
  // through their own back buffer, so it is double-buffered by nature.
  fScrollBox->setAutoFillBackground(true);
  QPalette pal = fScrollBox->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 255));
  fScrollBox->setPalette(pal);
  fScrollBox->setGeometry(rect());
  fScrollBox->setVisible(true);
  setWindowTitle(QString());
  setFocusPolicy(Qt::StrongFocus);
  // The pointer is kept so that SetRulerVisible can update the event's checked state without a
  // search.
  fRulerEvent = RegisterGUIEvent(RulerVisibleEventId, 1, QString(), 0.0);
}

TVRPanel::~TVRPanel()
{
  // The events own their subscribers; the list goes with them.
  fGUIEvents.clear();
}

void TVRPanel::SetRulerVisible(bool Value)
{
  // Stored first, so that whatever the calls below reach already sees the new value.
  fRulerVisible = Value;
  if (fRulerEvent != nullptr)
    fRulerEvent->SetChecked(Value);
  RepaintSurface();
  SettingChanged();
}

void TVRPanel::SetVerticalZero(TVertZero Value)
{
  fVerticalZero = Value;
  RepaintSurface();
  ZeroChanged();
}

void TVRPanel::SetHorizontalZero(THorzZero Value)
{
  fHorizontalZero = Value;
  RepaintSurface();
  ZeroChanged();
}

void TVRPanel::SetRulerDetail(uint8_t Level)
{
  fRulerDetail = Level;
  RepaintSurface();
}

TEventEngine* TVRPanel::RegisterGUIEvent(int32_t Id, int32_t Numval, const QString& StrVal, double DblVal)
{
  // The list holds owning pointers, so an event keeps its address when the list grows. An Id may
  // be registered twice, but FindGUIEvent then returns the first one only.
  fGUIEvents.push_back(std::make_unique<TEventEngine>(Id, Numval, StrVal, DblVal));
  return fGUIEvents.back().get();
}

TEventEngine* TVRPanel::FindGUIEvent(int32_t Id) const
{
  for (const auto& e : fGUIEvents)
    if (e->EventId() == Id)
      return e.get();
  return nullptr;
}

// The event has to be registered beforehand: an unknown Id returns null and the callback is
// dropped.
TEventItem* TVRPanel::SubscribeGUIEvent(int32_t Id, TObject* Subscriber, TEventCallback Callback)
{
  TEventEngine* e = FindGUIEvent(Id);
  if (e == nullptr)
    return nullptr;
  return e->Subscribe(Subscriber, std::move(Callback));
}

void TVRPanel::UnsubscribeGUIEvent(int32_t Id, TObject* Subscriber)
{
  if (TEventEngine* e = FindGUIEvent(Id))
    e->Unsubscribe(Subscriber);
}

TEventEngine* TVRPanel::GetGUIEvent(int32_t Index) const
{
  if (Index < 0 || Index >= GUIEventCount())
    return nullptr;
  return fGUIEvents[static_cast<size_t>(Index)].get();
}

void TVRPanel::ClientToScreenPt(const TPoint& P, TPoint& Q) const
{
  // Coordinates are relative to the attached window if there is one, otherwise to the panel
  // itself.
  const QWidget* through = fAttachedWindow ? fAttachedWindow.data() : static_cast<const QWidget*>(this);
  const QPoint s = through->mapToGlobal(QPoint(P.X, P.Y));
  Q = TPoint{s.x(), s.y()};
}

void TVRPanel::ZoomIn()
{
  if (OnZoomIn)
    OnZoomIn(this);
}

void TVRPanel::ZoomOut()
{
  if (OnZoomOut)
    OnZoomOut(this);
}

void TVRPanel::ZoomArea()
{
  if (OnZoomArea)
    OnZoomArea(this);
}

void TVRPanel::ZoomActualSize()
{
  if (OnZoomActualSize)
    OnZoomActualSize(this);
}

void TVRPanel::ZoomFitToWindow()
{
  if (OnZoomFitToWindow)
    OnZoomFitToWindow(this);
}

void TVRPanel::ZoomPageWidth() {}

void TVRPanel::NotifyUpdate(uint8_t Flag)
{
  // The flag is set before both notifications so that they can read it; the panel's own hook runs
  // ahead of the outside handler.
  fUpdateFlag = Flag;
  UpdateNotified();
  if (OnUpdate)
    OnUpdate(this);
}

void TVRPanel::SettingChanged() {}

void TVRPanel::ZeroChanged() {}

bool TVRPanel::HandleKeyMessage(TWMKey&) { return false; }

TColor TVRPanel::GetBackColor() const { return clSilver; }

void TVRPanel::ShowStatus(const QString&) {}

void TVRPanel::RepaintSurface() {}

void TVRPanel::AttachToWindow(QWidget* Wnd, TCanvas* DC)
{
  // Whatever the panel made for an earlier window goes first.
  fAttachedCanvas = nullptr;
  // The canvas goes before the image, because it was made on a pointer to that image.
  fOwnedAttachedCanvas.reset();
  fAttachedImage.reset();
  fAttachedWindow = Wnd;
  if (Wnd == nullptr)
    return;
  // A canvas passed in is only borrowed: the caller keeps it alive as long as the panel is
  // attached.
  if (DC != nullptr) {
    fAttachedCanvas = DC;
    return;
  }
  // A widget has no device context outside its own paint: the panel draws
  // into an image of the window's size, which the window's owner shows.
  const QSize size = Wnd->size().expandedTo(QSize(1, 1));
  // The size is at least 1 by 1, since a QImage without area is null and cannot be painted on. It
  // is fixed at this moment; a resized window has to be attached again to get a matching image.
  fAttachedImage = std::make_unique<QImage>(size, QImage::Format_RGB32);
  fAttachedImage->fill(Qt::white);
  fOwnedAttachedCanvas = std::make_unique<TPainterCanvas>(fAttachedImage.get());
  fAttachedCanvas = fOwnedAttachedCanvas.get();
}

void TVRPanel::PanelResize()
{
  // Only the first resize sets the origin; later ones find X already set and keep it.
  if (fRulerOrigin.X == RulerOriginUnset) {
    TPoint q;
    ClientToScreenPt(TPoint{0, 0}, q);
    fRulerOrigin = q;
  }
}

bool TVRPanel::IsShortCutKey(const TWMKey&) const
{
  // Qt offers every shortcut (menus, actions, the parent window's) before
  // the key reaches the focused control, so a key that arrives here is
  // none of them.
  return false;
}

void TVRPanel::CNKeyDown(TWMKey& Message)
{
  // Result 1 means the key was used. It falls back to 0 only when both the message handler and the
  // shortcut check decline.
  Message.Result = 1;
  if (!HandleKeyMessage(Message) && !IsShortCutKey(Message))
    Message.Result = 0;
}

void TVRPanel::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  // Comes before PanelResize, so that the scroll box already has its new size there.
  fScrollBox->setGeometry(rect());
  PanelResize();
}

void TVRPanel::keyPressEvent(QKeyEvent* Event)
{
  TWMKey msg;
  msg.CharCode = VirtualKeyOf(*Event);
  msg.Shift = ShiftStateOf(Event->modifiers());
  // Bit 29 marks a held Alt key in the key data of Windows key messages.
  if (Event->modifiers() & Qt::AltModifier)
    msg.KeyData |= 1u << 29;
  CNKeyDown(msg);
  if (msg.Result != 0) {
    Event->accept();
    return;
  }
  // Normal key processing: the key-down event, then the parent's handling.
  uint16_t key = msg.CharCode;
  // The handler gets a copy of the code by reference and may set it to 0 to swallow the key.
  if (OnKeyDown)
    OnKeyDown(this, key, msg.Shift);
  // A key without a virtual code starts out as 0, so the second test keeps it from being taken for
  // a swallowed one.
  if (key == 0 && msg.CharCode != 0)
    Event->accept();  // the handler swallowed the key
  else
    QWidget::keyPressEvent(Event);
}

void TVRPanel::keyReleaseEvent(QKeyEvent* Event)
{
  // Changes a handler makes to this copy have no effect: the release goes on to QWidget in each
  // case.
  uint16_t key = VirtualKeyOf(*Event);
  if (OnKeyUp)
    OnKeyUp(this, key, ShiftStateOf(Event->modifiers()));
  QWidget::keyReleaseEvent(Event);
}
