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

/// Where a text's laid-out entry lies in this thread's table of laid-out
/// texts: its item (plus one; 0 when none is known) and the table's edition
/// then. A place kept from before the table was emptied, or from another
/// thread's table, is never read; an entry found there is used only when
/// its key (face, height, width, style, spacing and string) is the text's.
struct TPlace {
  uint32_t Item = 0;
  uint32_t Edition = 0;
};

/// While one lives on a thread, a text the painter canvas given (of class
/// TPainterCanvas exactly) paints outside a path is looked for at Place
/// before it is hashed, and Place is set to where it was found or laid
/// out. A caller painting the same text at every paint keeps its place and
/// has its entry loaded ahead (FetchAt). The innermost one on the thread is
/// the one asked.
class TPlaceScope {
public:
  TPlaceScope(TCanvas* Canvas, TPlace& Place);
  ~TPlaceScope();
  TPlaceScope(const TPlaceScope&) = delete;
  TPlaceScope& operator=(const TPlaceScope&) = delete;

  /// For the canvas: the place waiting for the texts Canvas paints, if any.
  static TPlace* Waiting(const TCanvas& Canvas);

private:
  const TCanvas* fCanvas;
  TPlace* fPlace;
  TPlaceScope* fOuter;
};

/// Starts loading the laid-out entry at Place, when it is still one of this
/// thread's table (nothing else is read or changed).
void FetchAt(const TPlace& Place);

/// Starts loading the entry the one at Place names as where its text was
/// found at another height (a zoom and back find the text there); the entry
/// at Place is read, so it is best loaded first (FetchAt).
void FetchOtherAt(const TPlace& Place);

}  // namespace canvas_text
