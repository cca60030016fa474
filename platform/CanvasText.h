#pragma once
// A text measured or laid out on a painter canvas without being drawn.
//
// What drawing a text on the view's own canvas stores (its extent) follows
// from its font, character extra and string alone; a caller that needs only
// that (a text out of the view) measures it here, and a caller that knows
// which texts the canvas will soon draw may have them laid out first, so
// that measuring the same strings before they are drawn takes the laid-out
// line's advance instead of shaping them again (platform/Canvas.cpp,
// TLaidOutTexts). A derived canvas (a recording, a vector or metafile
// canvas) sees every text drawn as before.

#include <QString>
#include <cstdint>

#include "platform/Canvas.h"

namespace canvas_text {

/// Whether Canvas measures a text without drawing it: a painter canvas of
/// its own class (not a derived one) with no path open (where a text drawn
/// would go into the path).
bool MeasuresAlone(const TCanvas* Canvas);

/// On a canvas MeasuresAlone: the extent TextExtent answers for Text with
/// the font set to Font and the character extra to Extra, the font and
/// extra left as they were, and the canvas as setting them, TextOut,
/// TextExtent and setting them back would leave it.
TSize ExtentIn(TCanvas& Canvas, const TFont& Font, int32_t Extra, const QString& Text);

/// On a canvas MeasuresAlone: lays Text out in Font with the character
/// extra Extra as TextOut lays out a text it paints on an image (nothing on
/// another device), and keeps it so. Nothing else of the canvas changes.
void LayOutIn(TCanvas& Canvas, const TFont& Font, int32_t Extra, const QString& Text);

}  // namespace canvas_text
