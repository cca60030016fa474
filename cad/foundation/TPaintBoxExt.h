#pragma once
// The paint box that the view places in its panel's scroll box as the
// drawing surface. Like a platform paint box it has a canvas and a paint
// event; the canvas is an image of the box's size (the screen copy) that the
// box shows in its own paint, so everything drawn on it, XOR feedback
// included, works on raster pixels. It adds a mouse-leave event, a
// middle-button double-click event and a wheel event delivered to itself.

#include <QImage>
#include <QRegion>
#include <QString>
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

/// The MIME type of a block file dragged from a host's block box: its
/// payload is the block file's name in UTF-8.
inline constexpr char BlockFileMimeType[] = "application/x-vectrune-block-file";

/// What a platform drag over the box brings: the widget it started from (null
/// when it comes from another program) and, for a dragged block box, the
/// block file's name.
struct TDragSource {
  QObject* Widget = nullptr;
  bool BlockBox = false;
  QString BlockFile;
};

/// A platform drag over the box or dropped on it, in box pixels.
using TDragOverEvent = std::function<void(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y)>;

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
  /// Shows one rectangle of the screen copy again (right and bottom excluded).
  void InvalidateRect(const TRect& R);
  /// The area handed to the platform to show since the last ClearShown
  /// (the whole box after Invalidate).
  const QRegion& Shown() const { return fShown; }
  void ClearShown() { fShown = QRegion(); }

  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnMiddleDblClick;
  TMouseWheelEvent OnMouseWheel;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  /// Makes the screen copy and its canvas match the box's size; true when they were remade.
  bool EnsureScreen();

  QImage fScreen;
  std::unique_ptr<TPainterCanvas> fCanvas;
  bool fPressed = false;
  QRegion fShown;
  QPoint fDragPoint;
};
