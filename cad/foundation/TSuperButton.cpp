/*
 * Paints the flat buttons entirely by itself, without the tool button's own painting, and steps
 * the multi-state button. Both paint handlers place the parts and leave the drawing to DrawCaption
 * and DrawGlyphImage, which switch to the embossed look when the button is disabled. The hover
 * state kept by the enter and leave handlers chooses the frame of the plain button. A state button
 * notes the clicked signal in a flag and acts on it only after the base class has finished the
 * event.
 */
#include "cad/foundation/TSuperButton.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/Colors.h"

QImage MakeDisabledGlyph(const QImage& Glyph)
{
  if (Glyph.isNull())
    return QImage();
  QImage out(Glyph.size(), QImage::Format_RGB32);
  out.fill(ToQColor(clBtnFace));
  const QRgb highlight = ToQColor(clBtnHighlight).rgb(), shadow = ToQColor(clBtnShadow).rgb();
  const QImage src = Glyph.convertToFormat(QImage::Format_RGB32);
  // Dark is judged by weighted grey, not by colour: pure red has grey 87 and counts as dark, pure
  // yellow has 215 and drops out.
  auto dark = [&](int x, int y) { return qGray(src.pixel(x, y)) < 128; };
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (dark(x, y) && x + 1 < out.width() && y + 1 < out.height())
        out.setPixel(x + 1, y + 1, highlight);
  // This pass must come second. With dark pixels at (3,3) and (4,4) the first pass lights (4,4)
  // and (5,5); this one turns (4,4) to shadow and leaves the light edge at (5,5).
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (dark(x, y))
        out.setPixel(x, y, shadow);
  return out;
}

namespace {

// The image with its bottom-left colour left out, as glyphs are drawn.
QPixmap TransparentGlyph(const QImage& Image)
{
  QPixmap pm = QPixmap::fromImage(Image);
  // Every pixel of this colour vanishes, inside the drawing as well as around it. The image must
  // not be null; DrawGlyphImage checks that first.
  const QRgb key = Image.pixel(0, Image.height() - 1);
  pm.setMask(QBitmap::fromImage(Image.createMaskFromColor(key, Qt::MaskInColor)));
  return pm;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSuperButton
// ---------------------------------------------------------------------------

TSuperButton::TSuperButton(QWidget* Parent) : QToolButton(Parent) { setAutoRaise(true); }

void TSuperButton::SetGlyph(const QImage& Glyph)
{
  fGlyph = Glyph;
  update();
}

void TSuperButton::enterEvent(QEnterEvent* Event)
{
  QToolButton::enterEvent(Event);
  // A disabled button never turns hot, but leaveEvent clears the flag in either state.
  if (!isEnabled())
    return;
  MouseInside = true;
  if (HotRepaint)
    update();
}

void TSuperButton::leaveEvent(QEvent* Event)
{
  QToolButton::leaveEvent(Event);
  MouseInside = false;
  if (HotRepaint)
    update();
}

void TSuperButton::changeEvent(QEvent* Event)
{
  QToolButton::changeEvent(Event);
  if (Event->type() == QEvent::EnabledChange)
    update();
}

void TSuperButton::DrawCaption(QPainter& P, int X)
{
  if (text().isEmpty())
    return;
  P.setFont(font());
  const QFontMetrics fm(font());
  // drawText wants the baseline, hence the ascent: height 24 with a font 14 high and ascent 11
  // gives (24 - 14) / 2 + 11 = 16.
  const int y = (height() - fm.height()) / 2 + fm.ascent();
  if (!isEnabled()) {
    P.setPen(ToQColor(clWhite));
    P.drawText(X + 1, y + 1, text());
    P.setPen(ToQColor(clGray));
  } else {
    P.setPen(palette().color(QPalette::ButtonText));
  }
  P.drawText(X, y, text());
}

void TSuperButton::DrawGlyphImage(QPainter& P, const QImage& Image, int X)
{
  if (Image.isNull())
    return;
  const QImage shown = isEnabled() ? Image : MakeDisabledGlyph(Image);
  P.drawPixmap(X, (height() - shown.height()) / 2, TransparentGlyph(shown));
}

void TSuperButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width(), h = height();
  if (!MouseInside) {
    p.setPen(ToQColor(clGray));
    p.setBrush(ToQColor(clSilver));
    // The one-pixel outline adds a pixel to each dimension, so w - 1 and h - 1 keep it inside the
    // widget.
    p.drawRect(0, 0, w - 1, h - 1);
  } else {
    // The inner edge of a raised button, or of a sunken one while pressed; the face is not filled.
    const QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
    const QColor topLeft = isDown() ? dark : light, bottomRight = isDown() ? light : dark;
    p.setPen(topLeft);
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(bottomRight);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
  }
  const int g = fGlyph.isNull() ? 0 : fGlyph.width();
  const int textWidth = text().isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(text());
  // Glyph, gap and caption are centred as one block. Width 100, glyph 16 and text 40 give l = (100
  // - 16 - 44) / 2 = 20, so the glyph starts at 21 and the caption at 40.
  const int l = (w - g - (textWidth > 0 ? textWidth + 4 : textWidth)) / 2;
  DrawCaption(p, g + l + 4);
  DrawGlyphImage(p, fGlyph, l + 1);
}

// ---------------------------------------------------------------------------
// TStateButton
// ---------------------------------------------------------------------------

TStateButton::TStateButton(QWidget* Parent) : TSuperButton(Parent)
{
  // This class paints the same with or without the mouse over it, so hover repaints would be
  // wasted.
  HotRepaint = false;
  // Only notes the click: the state steps after every click handler has run.
  connect(this, &QAbstractButton::clicked, this, [this] { fClicked = true; });
}

void TStateButton::SetState(int32_t A)
{
  fState = std::clamp(A, 1, std::max(fStateCount, 1));
  update();
}

void TStateButton::SetStateCount(int32_t V)
{
  fStateCount = V <= 0 ? 1 : V;
  // Runs after the new count is stored, because SetState clamps against it.
  if (fState > fStateCount)
    SetState(fStateCount);
  update();
}

bool TStateButton::event(QEvent* Event)
{
  // Drops a note left by a click raised outside event handling, such as click() called from code,
  // so that an unrelated later event does not step the state.
  fClicked = false;
  const bool handled = TSuperButton::event(Event);
  if (fClicked) {
    fClicked = false;
    if (!Locked) {
      // With three states the order is 1, 2, 3, 1. OnStateClick already sees the new state; when
      // Locked, neither happens, though the clicked handlers have run.
      SetState(fState == fStateCount ? 1 : fState + 1);
      if (OnStateClick)
        OnStateClick(this);
    }
  }
  return handled;
}

void TStateButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  QImage image;
  if (!fGlyph.isNull() && fStateCount > 0) {
    // A strip 66 wide with 3 states gives images 22 wide, state 2 starting at x = 22. Leftover
    // columns are ignored, and a strip narrower than the count shows no glyph.
    const int iw = fGlyph.width() / fStateCount;
    if (iw > 0)
      image = fGlyph.copy((fState - 1) * iw, 0, iw, fGlyph.height());
  }
  DrawCaption(p, (image.isNull() ? 0 : image.width()) + 6);
  DrawGlyphImage(p, image, 2);
}
