#pragma once
// The visual base of the drawing view: a panel that owns the scroll box in
// which the view places its drawing surface, keeps the ruler and zero-corner
// settings, holds the registry of GUI events through which the view
// broadcasts its settings, and declares the view's operations as virtual
// hooks (zoom, update, key handling, repaint, status, drawing into a
// foreign window). The view TVRDrawBox derives from it, the document
// TVRDrawing from the view and the component TVectrune from the document.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/foundation/TEventEngine.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

class QKeyEvent;

/// An event that carries only its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;
/// A key event of the panel: the platform's virtual-key code and the shift state.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

/// A key-down message as the panel hands it to its key handler.
struct TWMKey {
  /// The platform's virtual-key code (VK_...).
  uint16_t CharCode = 0;
  /// Key data; bit 29 is set while Alt is held.
  uint32_t KeyData = 0;
  /// Shift, Ctrl and Alt as they were when the key went down.
  TShiftState Shift = 0;
  /// 1 when handled, 0 when normal key processing goes on.
  int32_t Result = 0;
};

/// The platform's virtual-key code of a Qt key event (0 for keys it has none for).
uint16_t VirtualKeyOf(const QKeyEvent& Event);
/// The shift state of a Qt key or mouse modifier set.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);

/// GUI event of the ruler switch.
inline constexpr int32_t RulerVisibleEventId = 135;
/// The ruler origin's X before the view has set it.
inline constexpr int32_t RulerOriginUnset = -5000;

/// The ruler panel: base of the drawing view.
class TVRPanel : public QWidget {
public:
  /// Builds the scroll box, the defaults and the ruler's GUI event.
  explicit TVRPanel(QWidget* Owner = nullptr);
  /// Frees every registered GUI event (and with them their subscribers).
  ~TVRPanel() override;
  TVRPanel(const TVRPanel&) = delete;
  TVRPanel& operator=(const TVRPanel&) = delete;

  // ==========================================================================
  // Settings
  // ==========================================================================

  bool RulerVisible() const { return fRulerVisible; }
  /// Stores the flag, tells the ruler event's subscribers, repaints, then SettingChanged.
  void SetRulerVisible(bool Value);
  TVertZero VerticalZero() const { return fVerticalZero; }
  THorzZero HorizontalZero() const { return fHorizontalZero; }
  /// Store the corner, repaint, then ZeroChanged.
  void SetVerticalZero(TVertZero Value);
  void SetHorizontalZero(THorzZero Value);
  /// Device pixels per drawing unit (as the view last computed it).
  double PixelScale() const { return fPixelScale; }
  void SetPixelScale(long double Value) { fPixelScale = static_cast<double>(Value); }
  /// Device point from which the rulers count; X is RulerOriginUnset until set.
  TPoint RulerOrigin() const { return fRulerOrigin; }
  void SetRulerOrigin(const TPoint& P) { fRulerOrigin = P; }
  /// Tick level of the rulers, 0 finest to 5 coarsest.
  uint8_t RulerDetail() const { return fRulerDetail; }
  /// Stores the level, then repaints.
  void SetRulerDetail(uint8_t Level);
  /// Last value given to NotifyUpdate (the drawing's modified mark).
  uint8_t UpdateFlag() const { return fUpdateFlag; }
  /// When true, property changes of the view repaint the surface at once.
  bool AutoRepaint() const { return fAutoRepaint; }
  void SetAutoRepaint(bool Flag) { fAutoRepaint = Flag; }

  // ==========================================================================
  // GUI-event registry
  // ==========================================================================

  /// Creates an event with these values (enabled), appends it and returns it.
  TEventEngine* RegisterGUIEvent(int32_t Id, int32_t Numval, const QString& StrVal, double DblVal);
  /// The first registered event with the id; nullptr when none.
  TEventEngine* FindGUIEvent(int32_t Id) const;
  /// Subscribes to the event with the id (the callback runs once at once);
  /// nullptr, and nothing registered, when no event has the id.
  TEventItem* SubscribeGUIEvent(int32_t Id, TObject* Subscriber, TEventCallback Callback);
  /// Removes the subscriber from the event with the id; nothing when there is none.
  void UnsubscribeGUIEvent(int32_t Id, TObject* Subscriber);
  int32_t GUIEventCount() const { return static_cast<int32_t>(fGUIEvents.size()); }
  /// The registered event at Index (registration order); nullptr out of range.
  TEventEngine* GetGUIEvent(int32_t Index) const;
  /// The GUI event that broadcasts RulerVisible.
  TEventEngine* RulerEvent() const { return fRulerEvent; }

  // ==========================================================================
  // Children and the foreign window
  // ==========================================================================

  /// The child that hosts the drawing surface (white, fills the client area).
  QWidget* ScrollBox() const { return fScrollBox; }
  /// Canvas drawn into instead of the surface while a foreign window is attached.
  TCanvas* AttachedCanvas() const { return fAttachedCanvas; }
  /// The attached foreign window; nullptr when none.
  QWidget* AttachedWindow() const { return fAttachedWindow; }
  /// The image behind AttachedCanvas when the panel made it itself (no DC given).
  const QImage* AttachedImage() const { return fAttachedImage.get(); }
  /// Screen point of a client point: through the attached window when there
  /// is one, else through the panel.
  void ClientToScreenPt(const TPoint& P, TPoint& Q) const;

  // ==========================================================================
  // Virtual operations, in this order
  // ==========================================================================

  /// Each fires the event of the same name when assigned.
  virtual void ZoomIn();
  virtual void ZoomOut();
  virtual void ZoomArea();
  virtual void ZoomActualSize();
  virtual void ZoomFitToWindow();
  /// Nothing in the panel.
  virtual void ZoomPageWidth();
  /// Stores Flag in UpdateFlag, then fires OnUpdate.
  virtual void NotifyUpdate(uint8_t Flag);
  /// Run after a view setting changed; nothing in the panel.
  virtual void SettingChanged();
  /// Run after VerticalZero or HorizontalZero changed; nothing in the panel.
  virtual void ZeroChanged();
  /// Turns a key into a view command; true when handled. False in the panel.
  virtual bool HandleKeyMessage(TWMKey& Message);
  /// The surface's background colour; silver in the panel.
  virtual TColor GetBackColor() const;
  virtual void ShowStatus(const QString& Text);
  virtual void RepaintSurface();
  /// With a window: keeps it and a canvas on DC (not owned), or, when DC is
  /// null, on an image of the window's size that the panel owns. With no
  /// window: forgets both (and frees what the panel made).
  virtual void AttachToWindow(QWidget* Wnd, TCanvas* DC);

  // ==========================================================================
  // Events
  // ==========================================================================

  TNotifyEvent OnZoomIn;
  TNotifyEvent OnZoomOut;
  TNotifyEvent OnZoomArea;
  TNotifyEvent OnZoomActualSize;
  TNotifyEvent OnZoomFitToWindow;
  /// Fired by NotifyUpdate; UpdateFlag holds the value given.
  TNotifyEvent OnUpdate;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

protected:
  /// The resize handler: sets the ruler origin once, lays out the scroll box.
  virtual void PanelResize();
  /// Runs inside NotifyUpdate before OnUpdate (the view drops its kept extents here).
  virtual void UpdateNotified() {}
  /// True when a shortcut (of the popup menu or the parent window) takes the key.
  virtual bool IsShortCutKey(const TWMKey& Message) const;
  /// The key-down path: the key handler first, then shortcuts, else normal processing.
  void CNKeyDown(TWMKey& Message);

  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;

private:
  bool fRulerVisible = true;
  TPoint fRulerOrigin{RulerOriginUnset, RulerOriginUnset};
  double fPixelScale = 4.0;
  uint8_t fRulerDetail = 2;
  TVertZero fVerticalZero = vzTop;
  THorzZero fHorizontalZero = vzLeft;
  uint8_t fUpdateFlag = 0;
  bool fAutoRepaint = false;
  std::vector<std::unique_ptr<TEventEngine>> fGUIEvents;
  TEventEngine* fRulerEvent = nullptr;
  QWidget* fScrollBox = nullptr;  // child, freed by Qt with the panel
  TCanvas* fAttachedCanvas = nullptr;
  QPointer<QWidget> fAttachedWindow;  // forgotten when the window goes away
  std::unique_ptr<QImage> fAttachedImage;
  std::unique_ptr<TCanvas> fOwnedAttachedCanvas;
};
