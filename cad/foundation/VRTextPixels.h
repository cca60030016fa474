#pragma once
// The whole-pixel font the render engine sets an anchored text in.
//
// TVRDrawEngine::DrawTextAt sets a text of a world height, character width
// and spacing, turned by an angle, in a font of whole pixels on its canvas.
// What the text measures there follows from that font, its string and its
// face alone: a text out of the view is measured (or laid out ahead of its
// drawing) by the same rules without being drawn, and a size kept for a
// text is kept under that font, so a zoom that rounds it as it was finds it.

#include <QString>
#include <cstdint>

#include "platform/Canvas.h"

class TVRDrawEngine;

namespace engine_text {

/// The font's height (0: the text is too small or too large to be drawn,
/// and every other field 0), width and escapement, the character extra the
/// canvas measures the text with and the spacing taken off its width.
struct TPixels {
  int32_t Height = 0, Width = 0, Escapement = 0, Extra = 0, Spacing = 0;
  bool operator==(const TPixels&) const = default;
};

/// The font rules of DrawTextAt on Engine's canvas now for a text of the
/// world height, character width and spacing turned by Angle.
TPixels Pixels(const TVRDrawEngine& Engine, double Angle, double Height, double CharWidth, double Spacing);

/// The extent DrawTextAt stores for Text in Font at Pixels (Pixels of its
/// inputs), measured without drawing, the canvas left as the drawing leaves
/// it. False, with nothing done, on a canvas that measures a text only by
/// drawing it (canvas_text::MeasuresAlone).
bool Measure(TVRDrawEngine& Engine, const QString& Text, const TFont& Font, const TPixels& At, int32_t& TextHeight,
             int32_t& TextWidth);

/// Has Engine's canvas lay Text out in Font at Pixels ahead of its
/// drawing, as DrawTextAt's drawing will (on a canvas Measure measures on).
void LayOut(TVRDrawEngine& Engine, const QString& Text, const TFont& Font, const TPixels& At);

}  // namespace engine_text
