#pragma once
// The paint box that the view places in its panel's scroll box as the
// drawing surface. Like a platform paint box it has a canvas and a paint
// event; the canvas is an image of the box's size (the screen copy) that the
// box shows in its own paint, so everything drawn on it, XOR feedback
// included, works on raster pixels. It adds a mouse-leave event, a
// middle-button double-click event and a wheel event delivered to itself.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"

/// An event that carries only its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// Mouse press or release on the box, in box pixels.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
/// Mouse move over the box, in box pixels.
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
/// Wheel turn: delta in units of 120 per notch, the mouse position in box pixels.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;

/// The view's drawing surface.
class TPaintBoxExt : public QWidget {
public:
  explicit TPaintBoxExt(QWidget* Owner = nullptr);
  ~TPaintBoxExt() override;
  TPaintBoxExt(const TPaintBoxExt&) = delete;
  TPaintBoxExt& operator=(const TPaintBoxExt&) = delete;

  /// The canvas on the screen copy; the copy follows the box's size (its
  /// content is cleared to white when the size changes).
  TCanvas* Canvas();
  /// The screen copy as last drawn.
  const QImage& Screen() const { return fScreen; }
  /// Shows the screen copy again (schedules the platform paint).
  void Invalidate();

  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnMiddleDblClick;
  TMouseWheelEvent OnMouseWheel;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  /// Makes the screen copy and its canvas match the box's size; true when they were remade.
  bool EnsureScreen();

  QImage fScreen;
  std::unique_ptr<TPainterCanvas> fCanvas;
  bool fPressed = false;
};
