#pragma once
// The font adapter: turns the drawing layer's font model (TFont of
// platform/Canvas.h: cell height, average character width, escapement,
// weight, italic, underline, plus the canvas's inter-character spacing) into
// QFont and QFontMetrics, and resolves the Windows face names that drawings
// and reports name ("Arial", "Tahoma", "Verdana", "Courier New", "Symbol")
// to the metric-compatible faces installed here (Liberation, DejaVu).
//
// "Symbol" is not a real face on this platform: text in it is written with
// Latin keys standing for Greek letters, so such text is turned into Unicode
// Greek (SymbolToUnicode) and drawn in a face that holds Greek.

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTransform>
#include <cstdint>

#include "platform/Canvas.h"

/// The installed face that stands for a face name (case ignored); names
/// without a substitute come back unchanged.
QString ResolveFontFace(const QString& FaceName);
/// Registers every face substitute with Qt once, so that any QFont made from
/// a Windows face name (the canvas's own included) finds the installed face.
/// Safe to call often.
void InstallFontSubstitutions();
/// True for the face "Symbol" (case ignored), whose letters stand for Greek.
bool IsSymbolFont(const QString& FaceName);
/// Text typed in the "Symbol" face as Unicode: Latin letters become the Greek
/// letters on the same keys (a alpha, b beta, c chi, ..., r rho, S Sigma);
/// everything else stays.
QString SymbolToUnicode(const QString& Text);
/// The text as it must be handed to the canvas for a face: Greek for "Symbol",
/// unchanged for every other face.
QString TextForFace(const QString& FaceName, const QString& Text);

/// Pixel height of a size in points at the given pixels per inch, negative
/// as a character height (the cell less its internal leading), rounded half
/// away from zero; 0 for sizes of 0 or less.
int32_t PointSizeToHeight(double Points, int32_t PixelsPerInch);

/// The QFont of a canvas font: face resolved; a positive Height is the cell
/// height (ascent plus descent), a negative one the character height, 0
/// means 13-pixel cells; Width > 0 sets the average character width by
/// stretching; CharExtra pixels are added after each character.
/// Largest character size and character extra, in pixels, a font is made
/// with: no surface shows more of a glyph, and larger ones only cost time.
constexpr int32_t kMaxFontPixels = 10000;
QFont FontToQFont(const TFont& Font, int32_t CharExtra = 0);
/// Metrics of the canvas font as the canvas reports them (TTextMetric).
TTextMetric FontTextMetric(const TFont& Font, int32_t CharExtra = 0);
/// Metrics of a QFont made by FontToQFont.
TTextMetric QFontTextMetric(const QFont& Font);
/// Turn of text drawn with the font's escapement, about its top-left corner at
/// (X, Y): counter-clockwise on the screen by Escapement / 10 degrees.
QTransform FontEscapementTransform(const TFont& Font, double X, double Y);
