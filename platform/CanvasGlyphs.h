#pragma once
// Texts' glyphs set straight into a 32-bit image, pixel for pixel as the
// painter's raster engine sets them.
//
// The engine draws a glyph of a small font from its glyph cache: the glyph's
// coverage, rasterised once per font, glyph and fraction of a pixel it is
// placed at, is blended into the image at the whole pixel the glyph's place
// falls on, glyph after glyph in the run's order, each pixel as
// colour x coverage + pixel x (1 - coverage) in bytes (the pen's source-over
// with the coverage as its opacity). The store keeps each glyph's coverage
// as the painter itself sets it: drawn alone in white on black on a scratch
// image, at the same fraction. A font is used only when the same glyphs
// drawn by the painter in a colour over a pattern come out as the store
// blends them (a platform that blends text with gamma correction, in
// subpixel colours or from coloured glyphs does not), and only at sizes the
// engine draws from its cache. Every place is a whole multiple of 1/64 pixel
// from a whole-pixel origin, as the engine takes it.

#include "platform/ImagePixels.h"
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace canvas_glyphs {

/// One glyph of a text as it is set: its coverage in the store, and the
/// pixel its coverage's first row and column fall on, from the text's
/// whole-pixel origin.
struct TPlaced {
  uint32_t Glyph = 0;
  int32_t X = 0, Y = 0;
};

class TStore {
 public:
  /// The glyphs of Runs drawn at (0, Shift) from a whole-pixel origin,
  /// those that set any pixel, in drawing order. False when the glyphs may
  /// not be set by the store (a place off the 1/64 grid, a font too large
  /// for the engine's cache, a font whose blend differs); Out is then
  /// undefined.
  bool Place(const QList<QGlyphRun>& Runs, qreal Shift, std::vector<TPlaced>& Out);
  /// Blends Glyphs placed from (X, Y) in the opaque Colour into the pixels
  /// inside Area, as the painter would.
  void Blend(const TImagePixels& Pixels, const QRect& Area, int64_t X, int64_t Y,
             const std::vector<TPlaced>& Glyphs, uint32_t Colour);
  /// Changes when the store forgets its glyphs: what was placed before is
  /// placed again.
  uint64_t Generation() const { return fGeneration; }

 private:
  struct TGlyph {
    size_t Offset = 0;  // into fCoverage, W x H bytes row by row
    int32_t Dx = 0, Dy = 0;  // the first column and row from the glyph's whole pixel
    int32_t W = 0, H = 0;
  };
  struct TMissing {
    size_t Font;
    quint32 Glyph;
    int Fx, Fy;  // 64ths of a pixel
    uint64_t Key;
    QPointF At;  // the glyph's place on the scratch image
    QRect Cell;
  };
  static uint64_t KeyOf(size_t Font, quint32 Glyph, int Fx, int Fy)
  {
    return (uint64_t(Font) << 44) ^ (uint64_t(Glyph) << 12) ^ (uint64_t(Fx) << 6) ^ uint64_t(Fy);
  }
  size_t FontOf(const QRawFont& Font);
  // Colour x coverage for every coverage, for the last few colours.
  const uint32_t* Shades(uint32_t Colour);
  struct TShades {
    uint32_t Colour = 0;
    std::array<uint32_t, 256> Of{};  // Of[0] = 0 also for the colour 0
  };
  std::array<TShades, 8> fShades;
  size_t fShadesNext = 0;
  bool Render(std::vector<TMissing>& Missing);

  static constexpr size_t kMaxCoverage = size_t(8) << 20;  // bytes kept before the store forgets
  std::vector<QRawFont> fFonts;  // held, so that their engines stay what they were
  std::vector<int8_t> fFontUsable;  // 1 checked, 0 not yet, -1 drawn by the painter only
  std::unordered_map<uint64_t, uint32_t> fIndex;
  std::vector<TGlyph> fGlyphs;
  std::vector<uint8_t> fCoverage;
  uint64_t fGeneration = 1;
};

/// Asks for the image lines under [X0, X1] x [Y0, Y1] cut by Area, to be
/// written soon (nothing when the box is empty or too large to be worth it).
void FetchRows(const TImagePixels& Pixels, const QRect& Area, int64_t X0, int64_t Y0, int64_t X1, int64_t Y1);

/// The store of this thread (texts are drawn on the thread that paints).
TStore& Store();

}  // namespace canvas_glyphs
