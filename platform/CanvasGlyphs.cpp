#include "platform/CanvasGlyphs.h"
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace canvas_glyphs {

namespace {

// x x a / 255 in each byte, rounded as the painter rounds it.
inline uint32_t ByteMul(uint32_t X, uint32_t A)
{
  uint64_t t = ((uint64_t(X) | (uint64_t(X) << 24)) & 0x00ff00ff00ff00ffull) * A;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  return uint32_t(t) | uint32_t(t >> 24);
}

// The pixel Dst under the opaque Colour at Coverage, as the painter blends a glyph.
inline uint32_t Blended(uint32_t Dst, uint32_t Colour, uint32_t Coverage)
{
  if (Coverage == 255)
    return Colour;
  const uint32_t s = ByteMul(Colour, Coverage);
  return s + ByteMul(Dst, 255 - (s >> 24));
}

// The painter draws a glyph of a larger font as a path, not from its cache.
constexpr qreal kMaxCachedPixels = 64;
// Fonts held at most: each holds its engine (and the engine's own caches).
constexpr size_t kMaxFonts = 64;

// An opaque pixel of the pattern a font's blend is checked over.
inline uint32_t PatternAt(int X, int Y)
{
  uint32_t h = uint32_t(X) * 0x9E3779B1u ^ uint32_t(Y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h | 0xFF000000u;
}

}  // namespace

size_t TStore::FontOf(const QRawFont& Font)
{
  for (size_t i = 0; i < fFonts.size(); ++i)
    if (fFonts[i] == Font)
      return i;
  fFonts.push_back(Font);
  fFontUsable.push_back(Font.pixelSize() > 0 && Font.pixelSize() < kMaxCachedPixels ? 0 : -1);
  return fFonts.size() - 1;
}

bool TStore::Place(const QList<QGlyphRun>& Runs, qreal Shift, std::vector<TPlaced>& Out)
{
  if (fCoverage.size() > kMaxCoverage || fFonts.size() > kMaxFonts) {
    fFonts.clear();
    fFontUsable.clear();
    fIndex.clear();
    fGlyphs.clear();
    fCoverage.clear();
    ++fGeneration;
  }
  Out.clear();
  std::vector<TMissing> missing;
  // The glyphs in order, as their key and whole pixel; the index is looked up once all are made.
  struct TAt {
    uint64_t Key;
    int64_t X, Y;
  };
  std::vector<TAt> at;
  for (const QGlyphRun& run : Runs) {
    const size_t font = FontOf(run.rawFont());
    if (fFontUsable[font] < 0)
      return false;
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> places = run.positions();
    if (glyphs.size() != places.size())
      return false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const double x = places[i].x() * 64, y = (places[i].y() + Shift) * 64;
      if (!(std::abs(x) < 1e9 && std::abs(y) < 1e9) || x != std::floor(x) || y != std::floor(y))
        return false;
      const int64_t fx = static_cast<int64_t>(x), fy = static_cast<int64_t>(y);
      const int64_t px = fx >> 6, py = fy >> 6;  // floor: the whole pixel the place falls on
      const int sx = static_cast<int>(fx & 63), sy = static_cast<int>(fy & 63);
      const uint64_t key = KeyOf(font, glyphs[i], sx, sy);
      at.push_back(TAt{key, px, py});
      if (fIndex.find(key) == fIndex.end() &&
          std::none_of(missing.begin(), missing.end(), [&](const TMissing& m) { return m.Key == key; }))
        missing.push_back(TMissing{font, glyphs[i], sx, sy, key, QPointF(), QRect()});
    }
  }
  if (!missing.empty() && !Render(missing))
    return false;
  for (const TAt& a : at) {
    const auto it = fIndex.find(a.Key);
    if (it == fIndex.end())
      return false;
    const TGlyph& g = fGlyphs[it->second];
    if (g.W == 0)
      continue;
    Out.push_back(TPlaced{it->second, static_cast<int32_t>(a.X + g.Dx), static_cast<int32_t>(a.Y + g.Dy)});
  }
  return true;
}

bool TStore::Render(std::vector<TMissing>& Missing)
{
  // Each glyph in a cell of its own, side by side, with a margin the
  // coverage must not reach: the cell then holds all of it.
  int width = 0, height = 0;
  for (TMissing& m : Missing) {
    const QRawFont& font = fFonts[m.Font];
    const QRectF box = font.boundingRect(m.Glyph);
    const int margin = 2;
    const int left = static_cast<int>(std::floor(box.left())), top = static_cast<int>(std::floor(box.top()));
    const int w = static_cast<int>(std::ceil(box.right())) - left + 2 * margin + 2;
    const int h = static_cast<int>(std::ceil(box.bottom())) - top + 2 * margin + 2;
    if (!(box.width() < 1024 && box.height() < 1024) || w > 2048 || h > 2048)
      return false;
    m.Cell = QRect(width, 0, w, h);
    m.At = QPointF(width + margin - left + m.Fx / 64.0, margin - top + m.Fy / 64.0);
    width += w;
    height = std::max(height, h);
  }
  if (width > 16384)
    return false;
  // Draws the missing glyphs, font by font, in Colour on Image.
  auto draw = [&](QImage& Image, QRgb Colour) {
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor::fromRgb(Colour));
    for (size_t f = 0; f < fFonts.size(); ++f) {
      QList<quint32> glyphs;
      QList<QPointF> places;
      for (const TMissing& m : Missing)
        if (m.Font == f) {
          glyphs.push_back(m.Glyph);
          places.push_back(m.At);
        }
      if (glyphs.isEmpty())
        continue;
      QGlyphRun run;
      run.setRawFont(fFonts[f]);
      run.setGlyphIndexes(glyphs);
      run.setPositions(places);
      p.drawGlyphRun(QPointF(0, 0), run);
    }
  };
  QImage coverage(width, height, QImage::Format_RGB32);
  coverage.fill(QColor(Qt::black));
  draw(coverage, 0xFFFFFFFFu);
  // The same glyphs in a colour over a pattern must come out as the store blends them.
  QImage check(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(check.scanLine(y));
    for (int x = 0; x < width; ++x)
      line[x] = PatternAt(x, y);
  }
  constexpr QRgb probe = 0xFF2A9C57u;
  draw(check, probe);
  bool same = true;
  for (int y = 0; y < height && same; ++y) {
    const QRgb* c = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    const QRgb* k = reinterpret_cast<const QRgb*>(check.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint32_t v = c[x] & 0xFF;
      // Grey coverage only: one byte for the three colours.
      if ((c[x] & 0xFFFFFFu) != v * 0x010101u || k[x] != (v == 0 ? PatternAt(x, y) : Blended(PatternAt(x, y), probe, v))) {
        same = false;
        break;
      }
    }
  }
  if (!same) {
    for (const TMissing& m : Missing)
      fFontUsable[m.Font] = -1;
    return false;
  }
  for (const TMissing& m : Missing)
    fFontUsable[m.Font] = 1;
  for (const TMissing& m : Missing) {
    int x0 = m.Cell.right() + 1, x1 = -1, y0 = m.Cell.bottom() + 1, y1 = -1;
    for (int y = m.Cell.top(); y <= m.Cell.bottom(); ++y) {
      const QRgb* c = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
      for (int x = m.Cell.left(); x <= m.Cell.right(); ++x)
        if ((c[x] & 0xFF) != 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    }
    TGlyph g;
    if (x1 >= 0) {
      // Coverage on the cell's edge may run on past it.
      if (x0 == m.Cell.left() || x1 == m.Cell.right() || y0 == m.Cell.top() || y1 == m.Cell.bottom())
        return false;
      g.Offset = fCoverage.size();
      // Rows padded with no coverage to whole fours of pixels, blended four at a time.
      g.W = (x1 - x0 + 4) / 4 * 4;
      g.H = y1 - y0 + 1;
      g.Dx = x0 - static_cast<int>(std::floor(m.At.x()));
      g.Dy = y0 - static_cast<int>(std::floor(m.At.y()));
      for (int y = y0; y <= y1; ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        for (int x = x0; x <= x1; ++x)
          fCoverage.push_back(static_cast<uint8_t>(c[x] & 0xFF));
        fCoverage.insert(fCoverage.end(), static_cast<size_t>(g.W - (x1 - x0 + 1)), uint8_t(0));
      }
    }
    fIndex.emplace(m.Key, static_cast<uint32_t>(fGlyphs.size()));
    fGlyphs.push_back(g);
  }
  return true;
}

const uint32_t* TStore::Shades(uint32_t Colour)
{
  for (const TShades& s : fShades)
    if (s.Colour == Colour)
      return s.Of.data();
  TShades& s = fShades[fShadesNext];
  fShadesNext = (fShadesNext + 1) % fShades.size();
  s.Colour = Colour;
  for (uint32_t c = 0; c < 256; ++c)
    s.Of[c] = ByteMul(Colour, c);
  return s.Of.data();
}

void FetchRows(const TImagePixels& Pixels, const QRect& Area, int64_t X0, int64_t Y0, int64_t X1, int64_t Y1)
{
  // The rows under a text lie a whole image row apart, each on a memory
  // page of its own, where no fetching ahead by the processor follows them:
  // asked for at once, their loads overlap instead of following one
  // another. More than kFetchedRows rows or kFetchedWidth pixels are left
  // to the loads.
  constexpr int64_t kFetchedRows = 64, kFetchedWidth = 256;
  X0 = std::max<int64_t>(X0, Area.left());
  X1 = std::min<int64_t>(X1, Area.right());
  Y0 = std::max<int64_t>(Y0, Area.top());
  Y1 = std::min<int64_t>(Y1, Area.bottom());
  if (X0 > X1 || Y0 > Y1 || Y1 - Y0 >= kFetchedRows || X1 - X0 >= kFetchedWidth)
    return;
  for (int64_t y = Y0; y <= Y1; ++y) {
    const char* from = reinterpret_cast<const char*>(&Pixels(X0, y));
    const char* to = reinterpret_cast<const char*>(&Pixels(X1, y));
    for (const char* at = from; at <= to; at += 64)
      __builtin_prefetch(at, 1);
    __builtin_prefetch(to, 1);
  }
}

void TStore::Blend(const TImagePixels& Pixels, const QRect& Area, int64_t X, int64_t Y,
                   const std::vector<TPlaced>& Glyphs, uint32_t Colour)
{
  const int64_t l = Area.left(), t = Area.top(), r = Area.right(), b = Area.bottom();
  // Colour x coverage for each coverage; the pixel keeps 255 less its alpha (the coverage).
  const uint32_t* shade = Shades(Colour);
  // The lines under the whole text are asked for before its first glyph is blended.
  int64_t bx0 = r + 1, bx1 = l - 1, by0 = b + 1, by1 = t - 1;
  for (const TPlaced& p : Glyphs) {
    const TGlyph& g = fGlyphs[p.Glyph];
    bx0 = std::min(bx0, X + p.X);
    bx1 = std::max(bx1, X + p.X + g.W - 1);
    by0 = std::min(by0, Y + p.Y);
    by1 = std::max(by1, Y + p.Y + g.H - 1);
  }
  FetchRows(Pixels, Area, bx0, by0, bx1, by1);
  for (const TPlaced& p : Glyphs) {
    const TGlyph& g = fGlyphs[p.Glyph];
    const int64_t gx = X + p.X, gy = Y + p.Y;
    const int64_t x0 = std::max(gx, l), x1 = std::min(gx + g.W - 1, r);
    const int64_t y0 = std::max(gy, t), y1 = std::min(gy + g.H - 1, b);
    if (x0 > x1 || y0 > y1)
      continue;
    const uint8_t* row = fCoverage.data() + g.Offset + (y0 - gy) * g.W + (x0 - gx);
    const int64_t n = x1 - x0 + 1;
    for (int64_t y = y0; y <= y1; ++y, row += g.W) {
      uint32_t* line = &Pixels(x0, y);
      int64_t i = 0;
#if defined(__SSE2__)
      // Four pixels at a time, each byte as the scalar rule below computes
      // it: colour x c + pixel x (255 - c), each product rounded alone
      // (their sum stays within a byte, so no byte carries into the next).
      const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
      const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(Colour)), zero);
      auto mul = [&](__m128i A, __m128i B) {
        const __m128i t = _mm_mullo_epi16(A, B);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
      };
      for (; i + 4 <= n; i += 4) {
        uint32_t four;
        std::memcpy(&four, row + i, 4);
        if (four == 0)
          continue;
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c);  // each pixel's coverage in its four bytes
        const __m128i keep = _mm_sub_epi8(_mm_set1_epi8(-1), c);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const __m128i lo = _mm_add_epi16(mul(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(keep, zero)),
                                         mul(colour, _mm_unpacklo_epi8(c, zero)));
        const __m128i hi = _mm_add_epi16(mul(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(keep, zero)),
                                         mul(colour, _mm_unpackhi_epi8(c, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_packus_epi16(lo, hi));
      }
#endif
      for (; i < n; ++i) {
        const uint32_t c = row[i];
        if (c == 255)
          line[i] = Colour;
        else if (c != 0)
          line[i] = shade[c] + ByteMul(line[i], 255 - c);
      }
    }
  }
}

TStore& Store()
{
  thread_local TStore store;
  return store;
}

}  // namespace canvas_glyphs
