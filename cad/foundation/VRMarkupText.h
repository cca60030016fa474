#pragma once
// Markup text: the one convention for formatted text inside plain strings.
// Inline tags switch the style ("<B>", "<I>", "<i>", "<T>", "<U>"), choose the
// symbol face ("<S>"), make subscripts ("<BS>") and superscripts ("<TS>"),
// draw a square-root sign ("<sqrt>"), keep the next piece on the same line
// ("<KL>", "|KL|"), set the fixed tab stops ("|TAB|" 40 and "|TAB2|" 120
// pixels), start a rich-text column ("<NP>") and escape "<" and ">" ("|sml|",
// "|grt|"). Tag pairs do not nest; a piece carries one style attribute.
//
// This unit cuts markup lines into pieces and reads each piece's attributes;
// the render engine (TVRDrawEngine::DrawMarkupText) measures and draws them.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/Canvas.h"
#include "platform/Colors.h"

/// Markup lines cut into drawing pieces, in order: a line is first cut at its
/// first tab marker, then each part at its tag pairs. A piece that is followed
/// by the next one on the same visual line carries "|KL|"; a piece cut out of
/// a tag pair carries the opening tag at its end.
QStringList SplitMarkupPieces(const QStringList& Lines);

/// What one piece asks of the renderer.
struct TMarkupPiece {
  QString Text;           ///< the piece as drawn (tags stripped, escapes resolved)
  TFontStyles Style = 0;  ///< base style plus the piece's one style attribute
  bool KeepLine = false;  ///< the next piece follows on the same line
  bool Root = false;      ///< a square-root sign over the piece
  bool Tab = false;       ///< starts 40 pixels right of the text origin
  bool Tab2 = false;      ///< starts 120 pixels right of the text origin
  bool Sub = false;       ///< subscript: 0.6 size, lowered by 0.4 of the base height
  bool Super = false;     ///< superscript: 0.6 size, at the top of the line
  bool Symbol = false;    ///< drawn in the symbol face (Greek letters)
};

/// The attributes of a piece made by SplitMarkupPieces, over the base style.
TMarkupPiece AnalyzeMarkupPiece(const QString& Piece, TFontStyles BaseStyle);

/// Removes every tag and marker of the convention (closing tags included) and
/// turns "|grt|" into ">" and then "|sml|" into "<"; S becomes the plain text,
/// which is also returned.
QString StripMarkupTags(QString& S);

/// The first Count words of Text, each after one blank (so the result begins
/// with a blank); runs of two blanks count as one.
QString FirstWords(const QString& Text, int32_t Count);

/// Draws Text so that drawing it again at the same place removes it: the text
/// in Color on black, laid over the canvas by exclusive or with its top-left
/// corner at (X, Y). Size is in points.
void XorTextOut(int32_t X, int32_t Y, TColor Color, const QString& Text, const QString& FontName,
                int32_t Size, TCanvas& Canvas);
