#pragma once
// Flat glyph buttons of the application's forms: TSuperButton draws its own
// frame, glyph and caption and greys itself out when disabled; TStateButton
// steps through the images of its glyph strip as states on each click.

#include <QImage>
#include <QString>
#include <QToolButton>
#include <cstdint>

#include "cad/foundation/TPaintBoxExt.h"

/// The glyph embossed, as disabled buttons show it: the button face, the
/// glyph's dark pixels in the highlight colour one pixel right and down,
/// then in the shadow colour in place. Same size as the glyph.
QImage MakeDisabledGlyph(const QImage& Glyph);

/// Flat button with a glyph (its bottom-left colour transparent) and a caption.
class TSuperButton : public QToolButton {
public:
  explicit TSuperButton(QWidget* Parent = nullptr);

  void SetGlyph(const QImage& Glyph);
  const QImage& GetGlyph() const { return fGlyph; }

  /// Repaint when the mouse enters or leaves.
  bool HotRepaint = true;
  /// The mouse is over the (enabled) button.
  bool MouseInside = false;
  /// A short second caption, drawn by the shell's icon button.
  QString SecondaryCaption;

protected:
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  /// The caption at X, vertically centred; disabled: white one pixel right
  /// and down, then grey.
  void DrawCaption(QPainter& P, int X);
  /// Image at X, vertically centred, transparent; its disabled form when disabled.
  void DrawGlyphImage(QPainter& P, const QImage& Image, int X);

  QImage fGlyph;
};

/// A TSuperButton whose glyph holds StateCount images side by side, the
/// image of State shown; a click steps to the next state (after the last,
/// the first) unless Locked.
class TStateButton : public TSuperButton {
public:
  explicit TStateButton(QWidget* Parent = nullptr);

  int32_t GetState() const { return fState; }
  /// Clamped to 1..StateCount.
  void SetState(int32_t A);
  int32_t GetStateCount() const { return fStateCount; }
  /// 0 and less are taken as 1; State is clamped to the new count.
  void SetStateCount(int32_t V);

  /// Fired after a click changed the state.
  TNotifyEvent OnStateClick;
  bool Locked = false;
  /// At design time a grey frame with silver fill marks the button.
  bool DesignFrame = true;

protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  int32_t fStateCount = 2;
  int32_t fState = 1;
  bool fClicked = false;
};
