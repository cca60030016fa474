#pragma once
// A text drawn into a canvas path, set aside as its laid-out glyphs.
//
// A painter canvas adds a text to an open path by mapping the glyph outline
// it keeps per font and text (laid out once, shared) by the text's transform
// (platform/Canvas.cpp). A caller that only keeps the path for later (a
// region made when something asks for it) may have the canvas set the text
// aside as that shared outline and transform instead: no copy of the glyphs
// is made until the path is asked for, and then it is the path the canvas
// would have held.

#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/Canvas.h"

/// Two strings alike: the same characters, which a string sharing the
/// other's storage (a figure's own text, a font's name kept from it) has
/// without reading them. Texts are compared at every paint.
inline bool SameText(const QString& A, const QString& B)
{
  return A.size() == B.size() && (A.constData() == B.constData() || A == B);
}

/// The glyphs of one text drawn alone into a path that held nothing: what
/// the canvas lays their outline out from, and the transform it maps it by.
/// The outline is laid out (or found among the canvas's laid-out texts) only
/// when asked for: a text whose region nothing asks for never needs it. The
/// QFont is not held: it follows from the font and spacing (FontToQFont) and
/// is made again only when the outline is laid out anew, so that a view's
/// texts kept from paint to paint move their glyphs about without a font's
/// shared count each.
struct TTextGlyphs {
  TFont From;     // the canvas's font, as its laid-out texts are keyed
  int32_t Extra;  // its character spacing
  int Ascent;     // the ascent of the QFont made from both
  QString Text;
  QTransform Map;  // the text's place, turn and the canvas's transform
  /// The outline at (0, Ascent), as the canvas lays it out.
  QPainterPath Outline() const;
  /// The path the canvas would have held (the mapped outline added to an
  /// empty path), under Rule.
  QPainterPath Path(Qt::FillRule Rule) const;
};
// Moved, never copied, on its way from the canvas to where it is kept.
static_assert(std::is_nothrow_move_constructible_v<TTextGlyphs>);

/// While one lives on a thread, the first text a painter canvas (the one
/// given; none when null) draws into an open path that holds nothing yet is
/// set aside instead of added to the path. A second text drawn into the path
/// puts the first into it before itself. Set no two on one canvas at once.
class TTextPathCapture {
public:
  explicit TTextPathCapture(TCanvas* Canvas);
  ~TTextPathCapture();
  TTextPathCapture(const TTextPathCapture&) = delete;
  TTextPathCapture& operator=(const TTextPathCapture&) = delete;

  /// The text set aside, when the canvas's path is closed and holds nothing
  /// else: the path would have been exactly its glyphs. None when nothing
  /// was set aside (the path holds the whole drawing) or when more was drawn
  /// into the path after it (Lost).
  std::optional<TTextGlyphs> Take();
  /// A text was set aside and lines or shapes went into the path after it:
  /// the path lacks the text; draw it again without a capture.
  bool Lost() const;

  /// For the canvas: sets a text's glyphs aside (moved from) when a capture on
  /// this thread waits for one on Canvas and the path holds nothing; false when
  /// the text goes into the path (after any text set aside, which Path
  /// receives first), Glyphs left as they were.
  static bool SetAside(const TCanvas& Canvas, QPainterPath& Path, TTextGlyphs&& Glyphs);

private:
  TCanvas* fCanvas;
  TTextPathCapture* fOuter;
  std::optional<TTextGlyphs> fGlyphs;
};

