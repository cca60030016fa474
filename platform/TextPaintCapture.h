#pragma once
// The glyphs of a text a painter canvas paints, noted as the path capture
// sets them aside (platform/TextGlyphs.h). Kept apart from that header, which
// most of the drawing includes: only the text figure and the canvas use it.

#include <optional>

#include "platform/Canvas.h"
#include "platform/TextGlyphs.h"

/// While one lives on a thread, the text a plain painter canvas (the one
/// given, of class TPainterCanvas exactly) paints outside a path is noted as
/// the glyphs it would set aside (TTextPathCapture) were the same text drawn
/// alone into an empty path: a caller that paints a text and would draw it
/// again into a path only to keep its region need not draw it twice. Set no
/// two on one canvas at once.
class TTextPaintCapture {
public:
  explicit TTextPaintCapture(TCanvas* Canvas);
  ~TTextPaintCapture();
  TTextPaintCapture(const TTextPaintCapture&) = delete;
  TTextPaintCapture& operator=(const TTextPaintCapture&) = delete;

  /// The glyphs of the text painted, when exactly one text was painted.
  std::optional<TTextGlyphs> Take();

  /// For the canvas: the capture on this thread that waits for the texts
  /// Canvas paints, if any.
  static TTextPaintCapture* Waiting(const TCanvas& Canvas);
  /// For the canvas: notes the glyphs of a text it paints (moved from).
  void Note(TTextGlyphs&& Glyphs);

private:
  const TCanvas* fCanvas;
  TTextPaintCapture* fOuter;
  std::optional<TTextGlyphs> fGlyphs;
  int fTexts = 0;
};
