/*
 * Translates fill style codes into a kind and a style number, and produces the bitmaps for
 * gradients and patterns. A gradient is a 256-step colour table plus a formula that gives each
 * pixel its place in the table. Patterns are painted once, on first demand, into a shared strip
 * from which callers get copies. The number 0 from a code map means no such style, and both bitmap
 * functions answer it without drawing anything.
 */
#include "cad/foundation/VRFillStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "cad/foundation/VRTypes.h"

// ---------------------------------------------------------------------------
// Code maps
// ---------------------------------------------------------------------------

uint8_t FillStyleToKind(uint8_t Code)
{
  // The ranges leave gaps: 1, 8 and everything from 24 up give fkNone. Codes 21, 22 and 23 have a
  // kind, yet the three maps below return 0 for them, so a caller can't take a style number from
  // there.
  if (Code == 0)
    return fkSolid;
  if ((Code >= 2 && Code <= 7) || Code == 21)
    return fkHatch;
  if ((Code >= 9 && Code <= 14) || Code == 22)
    return fkGradient;
  if ((Code >= 15 && Code <= 20) || Code == 23)
    return fkPattern;
  return fkNone;
}

uint8_t FillStyleToHatch(uint8_t Code)
{
  // Codes 4 and 6 trade places: 4 gives 5 and 6 gives 3. The top bit of the code is ignored here,
  // so 0x82 gives 1 just as 2 does, whereas FillStyleToKind compares the whole code.
  static constexpr std::array<uint8_t, 6> kHatch{1, 2, 5, 4, 3, 6};
  const uint8_t c = Code & 0x7F;
  return c >= 2 && c <= 7 ? kHatch[c - 2] : 0;
}

uint8_t FillStyleToGradient(uint8_t Code)
{
  // The entries are style numbers for GradientShape, so they must stay within its cases 1..23;
  // code 11, for example, gives style 1.
  static constexpr std::array<uint8_t, 6> kGradient{10, 11, 1, 14, 15, 23};
  return Code >= 9 && Code <= 14 ? kGradient[Code - 9] : 0;
}

uint8_t FillStyleToPattern(uint8_t Code)
{
  // The entries are pattern numbers in 1..24, as PatternBitmap takes them; code 17 gives 6, the
  // parquet.
  static constexpr std::array<uint8_t, 6> kPattern{1, 4, 6, 16, 18, 24};
  return Code >= 15 && Code <= 20 ? kPattern[Code - 15] : 0;
}

// ---------------------------------------------------------------------------
// Gradients
// ---------------------------------------------------------------------------

namespace {

struct TRgb {
  int32_t R = 0, G = 0, B = 0;
};

TRgb RgbOf(TColor C)
{
  // Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red.
  const TColor c = ColorToRGB(C);
  return TRgb{int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF)};
}

// (180 - v)^2 up to 180, (v - 181)^2 from 181: the radial styles' distance table.
int32_t CentreDistance2(int32_t V)
{
  // Positions 180 and 181 both give 0, so a side of 362 pixels has two middle pixels and mirrors
  // exactly: V and 361 - V give the same value.
  return V <= 180 ? (180 - V) * (180 - V) : (V - 181) * (V - 181);
}

int32_t RadialIndex(int32_t D2)
{
  // The sides of 181 and 362 fit the table: the far corner is sqrt(180 * 180 + 180 * 180) = 254.6
  // away, which rounds to the last entry, 255.
  return RoundHalfAway(std::sqrt(double(D2)));
}

struct TGradientShape {
  int32_t W, H;
  // Maps pixel (x, y) to a table position, 0 being the begin colour and 255 the end colour. It is
  // empty for an unknown style.
  std::function<int32_t(int32_t, int32_t)> Index;
};

TGradientShape GradientShape(uint8_t Style)
{
  auto sq = [](int32_t v) { return v * v; };
  // Styles 1 to 9 are radial: a full circle, then halves, then quarters. Styles 10 to 13 run along
  // one axis, and the rest are built from diagonals. Width, height and formula belong together:
  // changing a size alone moves the index out of 0..255 or leaves part of the table unused.
  switch (Style) {
    case 1: return {362, 362, [=](int x, int y) { return RadialIndex(CentreDistance2(x) + sq(180 - y)); }};
    case 2: return {362, 181, [=](int x, int y) { return RadialIndex(CentreDistance2(x) + sq(y)); }};
    case 3: return {362, 181, [=](int x, int y) { return RadialIndex(CentreDistance2(x) + sq(180 - y)); }};
    case 4: return {181, 362, [=](int x, int y) { return RadialIndex(sq(x) + CentreDistance2(y)); }};
    case 5: return {181, 362, [=](int x, int y) { return RadialIndex(sq(180 - x) + CentreDistance2(y)); }};
    case 6: return {181, 181, [=](int x, int y) { return RadialIndex(sq(x) + sq(y)); }};
    case 7: return {181, 181, [=](int x, int y) { return RadialIndex(sq(180 - x) + sq(y)); }};
    case 8: return {181, 181, [=](int x, int y) { return RadialIndex(sq(x) + sq(180 - y)); }};
    case 9: return {181, 181, [=](int x, int y) { return RadialIndex(sq(180 - x) + sq(180 - y)); }};
    case 10: return {1, 256, [](int, int y) { return y; }};
    case 11: return {256, 1, [](int x, int) { return x; }};
    // Runs there and back: rows 0 and 511 give 255, the two middle rows 255 and 256 give 0.
    case 12: return {1, 512, [](int, int y) { return 255 - std::min(y, 511 - y); }};
    case 13: return {512, 1, [](int x, int) { return 255 - std::min(x, 511 - x); }};
    // The odd 129 makes the range come out whole: the top right pixel gives 0 - 127 + 127 = 0, the
    // bottom left 128 + 127 = 255.
    case 14: return {128, 129, [](int x, int y) { return y - x + 127; }};
    case 15: return {128, 129, [](int x, int y) { return x + y; }};
    case 16: return {256, 256, [](int x, int y) { return std::abs(y - x); }};
    case 17: return {256, 256, [](int x, int y) { return std::abs(x + y - 255); }};
    // Both halves meet without a step: rows 127 and 128 each give 128 - x. Styles 19 to 21 join
    // their halves the same way.
    case 18: return {129, 256, [](int x, int y) { return y < 128 ? 255 - (x + y) : y - x; }};
    case 19: return {129, 256, [](int x, int y) { return y < 128 ? x - y + 127 : x + y - 128; }};
    case 20: return {256, 129, [](int x, int y) { return x < 128 ? 255 - (x + y) : x - y; }};
    case 21: return {256, 129, [](int x, int y) { return x < 128 ? y - x + 127 : x + y - 128; }};
    case 22:
      return {256, 256, [](int x, int y) {
                // The four quadrants form diamonds around the middle: the corners give 255, the
                // four centre pixels 1.
                if (y < 128)
                  return x < 128 ? 255 - (x + y) : x - y;
                return x < 128 ? y - x : x + y - 255;
              }};
    case 23:
      return {256, 256, [](int x, int y) {
                // A saddle: the end colour lies at the middle of the top and bottom edges, the
                // begin colour at the middle of the left and right edges.
                if (y < 128)
                  return x < 128 ? x - y + 128 : 383 - (x + y);
                return x < 128 ? x + y - 128 : y - x + 128;
              }};
    default: return {0, 0, nullptr};
  }
}

}  // namespace

void MakeGradientBitmap(TColor BeginColor, TColor EndColor, uint8_t Style, QImage& Bitmap)
{
  const TGradientShape shape = GradientShape(Style);
  // An unknown style leaves Bitmap as it was, so the caller's earlier picture survives.
  if (!shape.Index)
    return;
  const TRgb b = RgbOf(BeginColor), e = RgbOf(EndColor);
  std::array<TRgb, 256> table;
  // Multiplying before dividing keeps the integer steps fine and hits both end colours exactly.
  // From 200 down to 100, entry 128 is 200 - 12800 / 255 = 150.
  for (int32_t i = 0; i < 256; ++i)
    table[i] = TRgb{b.R + i * (e.R - b.R) / 255, b.G + i * (e.G - b.G) / 255, b.B + i * (e.B - b.B) / 255};
  // Blue, green, red per pixel, as the 24-bit bitmaps of the platform hold them.
  Bitmap = QImage(shape.W, shape.H, QImage::Format_BGR888);
  for (int32_t y = 0; y < shape.H; ++y) {
    // Rows are fetched one by one because QImage pads each to a multiple of 4 bytes; a one-pixel
    // row of style 10 takes 4 bytes, not 3.
    uchar* row = Bitmap.scanLine(y);
    for (int32_t x = 0; x < shape.W; ++x) {
      // The clamp protects the table from a formula that strays outside it.
      const TRgb& c = table[std::clamp(shape.Index(x, y), 0, 255)];
      row[3 * x] = uchar(c.B);
      row[3 * x + 1] = uchar(c.G);
      row[3 * x + 2] = uchar(c.R);
    }
  }
}

// ---------------------------------------------------------------------------
// Built-in patterns
// ---------------------------------------------------------------------------
// The 24 tile pictures are drawn here, once, into one strip 128 pixels wide
// (pattern n in rows (n - 1) * 128 to n * 128 - 1). They are our own simple,
// seamless designs: bricks, tiles, parquet, stone, grass and the like.

namespace {

// The drawing code counts on 128: eight brick rows of 16 or four tiles of 32 must fill one side
// exactly.
constexpr int kS = kPatternSize;

// A small fixed pseudo-random sequence, so the strip is the same every run.
struct TLcg {
  // Each pattern that uses the sequence seeds it with its own number, so changing one leaves the
  // others alone.
  uint32_t State;
  int Next(int Range) {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
    State = State * 1103515245u + 12345u;
    // Takes the upper bits, since the low bits of such a generator repeat after short periods.
    // Range must be positive; the result is 0..Range - 1.
    return int((State >> 16) % uint32_t(Range));
  }
};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

void DrawPattern(QPainter& p, int n)
{
  // Expects a painter on a tile of its own. Several patterns draw past the edges and rely on being
  // clipped there, so that cut shapes continue in the next tile.
  p.setRenderHint(QPainter::Antialiasing, false);
  auto pen = [&](const QColor& c, int w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)); };
  switch (n) {
    case 1: {  // bricks
      p.fillRect(0, 0, kS, kS, Rgb(200, 200, 200));
      for (int row = 0; row < 8; ++row)
        for (int col = -1; col < 3; ++col) {
          // Odd rows shift by half a brick. Column -1 then supplies the left part: row 1 shows
          // pixels 0..29 of one brick and 98..127 of another, together the full 60.
          const int x = col * 64 + (row % 2) * 32;
          p.fillRect(x + 2, row * 16 + 2, 60, 12, Rgb(178, 72, 48));
        }
      break;
    }
    case 2: {  // small grid
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(90, 90, 90), 1);
      for (int i = 0; i < kS; i += 16) {
        p.drawLine(i, 0, i, kS - 1);
        p.drawLine(0, i, kS - 1, i);
      }
      break;
    }
    case 3: {  // diagonal lines
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(40, 40, 120), 2);
      // Starting at -kS covers the upper left half as well; the step of 16 divides 128, so lines
      // meet across tile edges.
      for (int i = -kS; i < kS; i += 16)
        p.drawLine(i, kS, i + kS, 0);
      break;
    }
    case 4: {  // ceramic tiles
      p.fillRect(0, 0, kS, kS, Qt::white);
      // Four tiles a side, an even number, keep the two colours alternating across the seam.
      for (int y = 0; y < kS; y += 32)
        for (int x = 0; x < kS; x += 32)
          p.fillRect(x + 2, y + 2, 28, 28, ((x + y) / 32) % 2 ? Rgb(150, 190, 220) : Rgb(190, 220, 240));
      break;
    }
    case 5: {  // dots
      p.fillRect(0, 0, kS, kS, Qt::white);
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(60, 60, 60));
      for (int y = 8; y < kS; y += 16)
        for (int x = 8; x < kS; x += 16)
          p.drawEllipse(QPoint(x, y), 3, 3);
      break;
    }
    case 6: {  // parquet
      p.fillRect(0, 0, kS, kS, Rgb(150, 100, 50));
      for (int y = 0; y < kS; y += 32)
        for (int x = 0; x < kS; x += 32) {
          // Neighbouring blocks change direction like a chessboard; four strips at a pitch of 8
          // fill each block of 32.
          const bool across = ((x + y) / 32) % 2 == 0;
          for (int k = 0; k < 4; ++k) {
            const QColor c = (k % 2) ? Rgb(196, 140, 80) : Rgb(176, 120, 64);
            if (across)
              p.fillRect(x + 1, y + k * 8 + 1, 30, 6, c);
            else
              p.fillRect(x + k * 8 + 1, y + 1, 6, 30, c);
          }
        }
      break;
    }
    case 7: {  // cross-hatch
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(0, 0, 0), 1);
      for (int i = -kS; i < kS; i += 16) {
        p.drawLine(i, kS, i + kS, 0);
        p.drawLine(i, 0, i + kS, kS);
      }
      break;
    }
    case 8: {  // waves
      p.fillRect(0, 0, kS, kS, Rgb(220, 235, 250));
      pen(Rgb(30, 80, 160), 2);
      for (int y = 8; y < kS; y += 16) {
        QPainterPath path;
        path.moveTo(0, y);
        // Each 32 pixels hold one full wave whose two arcs meet at equal slope, and four waves end
        // at the height where they began.
        for (int x = 0; x < kS; x += 32) {
          path.quadTo(x + 8, y - 6, x + 16, y);
          path.quadTo(x + 24, y + 6, x + 32, y);
        }
        p.drawPath(path);
      }
      break;
    }
    case 9: {  // rings
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(100, 0, 0), 1);
      for (int y = 16; y < kS; y += 32)
        for (int x = 16; x < kS; x += 32)
          p.drawEllipse(QPoint(x, y), 12, 12);
      break;
    }
    case 10: {  // diamonds
      p.fillRect(0, 0, kS, kS, Rgb(240, 230, 200));
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(160, 120, 60));
      // Includes kS itself, so the diamonds cut by the right and bottom edges match those at 0.
      for (int y = 0; y <= kS; y += 32)
        for (int x = 0; x <= kS; x += 32) {
          const QPoint d[4] = {{x, y - 12}, {x + 12, y}, {x, y + 12}, {x - 12, y}};
          p.drawPolygon(d, 4);
        }
      break;
    }
    case 11: {  // stone
      p.fillRect(0, 0, kS, kS, Rgb(110, 110, 100));
      TLcg r{11};
      for (int row = 0; row < 4; ++row) {
        int x = 0;
        while (x < kS) {
          // The last stone is cut to what is left of the row, so x ends exactly at kS and the loop
          // stops.
          const int w = std::min(24 + r.Next(24), kS - x);
          const int g = 150 + r.Next(60);
          p.fillRect(x + 2, row * 32 + 2, w - 4, 28, Rgb(g, g, g - 20));
          x += w;
        }
      }
      break;
    }
    case 12: {  // zigzag
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(0, 100, 0), 2);
      for (int y = 8; y < kS; y += 16)
        for (int x = 0; x < kS; x += 16) {
          p.drawLine(x, y + 4, x + 8, y - 4);
          p.drawLine(x + 8, y - 4, x + 16, y + 4);
        }
      break;
    }
    case 13: {  // triangles
      p.fillRect(0, 0, kS, kS, Qt::white);
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(200, 120, 0));
      for (int y = 0; y < kS; y += 32)
        for (int x = 0; x < kS; x += 32) {
          const QPoint t[3] = {{x + 4, y + 28}, {x + 16, y + 4}, {x + 28, y + 28}};
          p.drawPolygon(t, 3);
        }
      break;
    }
    case 14: {  // honeycomb of offset circles
      p.fillRect(0, 0, kS, kS, Rgb(250, 220, 120));
      pen(Rgb(150, 100, 0), 2);
      // Row 4 lies at y = 128 with the same shift as row 0, which closes the seam.
      for (int row = 0; row < 5; ++row)
        for (int col = -1; col < 5; ++col)
          p.drawEllipse(QPoint(col * 32 + (row % 2) * 16, row * 32), 15, 15);
      break;
    }
    case 15: {  // broad stripes
      for (int x = 0; x < kS; x += 32) {
        p.fillRect(x, 0, 16, kS, Rgb(230, 230, 230));
        p.fillRect(x + 16, 0, 16, kS, Rgb(120, 120, 120));
      }
      break;
    }
    case 16: {  // gravel
      p.fillRect(0, 0, kS, kS, Rgb(210, 200, 170));
      TLcg r{16};
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 400; ++i) {
        // g is 80..179, so the smallest blue value, g - 30, is still 50.
        const int g = 80 + r.Next(100);
        p.setBrush(Rgb(g, g - 10, g - 30));
        p.drawEllipse(QPoint(r.Next(kS), r.Next(kS)), 1 + r.Next(2), 1 + r.Next(2));
      }
      break;
    }
    case 17: {  // scales
      p.fillRect(0, 0, kS, kS, Rgb(200, 230, 210));
      pen(Rgb(20, 90, 60), 1);
      // Qt counts arc angles in sixteenths of a degree: from 180 degrees on through another 180
      // draws the lower half of each circle.
      for (int row = 0; row < 9; ++row)
        for (int col = -1; col < 5; ++col)
          p.drawArc(QRect(col * 32 + (row % 2) * 16, row * 16 - 16, 32, 32), 180 * 16, 180 * 16);
      break;
    }
    case 18: {  // checkerboard
      for (int y = 0; y < kS; y += 16)
        for (int x = 0; x < kS; x += 16)
          p.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? Rgb(40, 40, 40) : Rgb(235, 235, 235));
      break;
    }
    case 19: {  // plus signs
      p.fillRect(0, 0, kS, kS, Qt::white);
      pen(Rgb(160, 0, 0), 2);
      for (int y = 16; y < kS; y += 32)
        for (int x = 16; x < kS; x += 32) {
          p.drawLine(x - 6, y, x + 6, y);
          p.drawLine(x, y - 6, x, y + 6);
        }
      break;
    }
    case 20: {  // nested squares
      p.fillRect(0, 0, kS, kS, Qt::white);
      p.setBrush(Qt::NoBrush);
      pen(Rgb(0, 0, 128), 1);
      // The squares have sides 27, 19, 11 and 3, each 4 pixels inside the one before.
      for (int y = 0; y < kS; y += 32)
        for (int x = 0; x < kS; x += 32)
          for (int k = 2; k < 16; k += 4)
            p.drawRect(x + k, y + k, 31 - 2 * k, 31 - 2 * k);
      break;
    }
    case 21:  // planks across
    case 22: {  // planks down
      TLcg r{uint32_t(n)};
      for (int i = 0; i < kS; i += 16) {
        const int g = 150 + r.Next(40);
        const QColor c = Rgb(g + 40, g, g - 60);
        if (n == 21)
          p.fillRect(0, i, kS, 15, c);
        else
          p.fillRect(i, 0, 15, kS, c);
      }
      pen(Rgb(90, 60, 30), 1);
      // Draws the joints in the 16th pixel that each 15-pixel plank left free.
      for (int i = 15; i < kS; i += 16) {
        if (n == 21)
          p.drawLine(0, i, kS - 1, i);
        else
          p.drawLine(i, 0, i, kS - 1);
      }
      break;
    }
    case 23: {  // basket weave
      p.fillRect(0, 0, kS, kS, Rgb(120, 90, 50));
      for (int y = 0; y < kS; y += 32)
        for (int x = 0; x < kS; x += 32) {
          const bool across = ((x + y) / 32) % 2 == 0;
          for (int k = 0; k < 3; ++k) {
            if (across)
              p.fillRect(x + 1, y + 1 + k * 10, 30, 9, Rgb(220, 190, 130));
            else
              p.fillRect(x + 1 + k * 10, y + 1, 9, 30, Rgb(200, 170, 110));
          }
        }
      break;
    }
    case 24: {  // grass
      p.fillRect(0, 0, kS, kS, Rgb(120, 180, 80));
      TLcg r{24};
      for (int i = 0; i < 300; ++i) {
        // Each blade leans at most 2 pixels sideways and rises 3 to 6.
        const int x = r.Next(kS), y = r.Next(kS);
        pen(r.Next(2) ? Rgb(60, 130, 40) : Rgb(160, 210, 110), 1);
        p.drawLine(x, y, x + r.Next(5) - 2, y - 3 - r.Next(4));
      }
      break;
    }
    default: break;
  }
}

const QImage& PatternStrip()
{
  // Built on the first call only; C++ makes other threads wait until a static local is ready.
  static const QImage strip = [] {
    QImage s(kS, kS * 24, QImage::Format_RGB32);
    s.fill(Qt::white);
    for (int n = 1; n <= 24; ++n) {
      // A separate image per pattern cuts off whatever is drawn past the edge, which would
      // otherwise spill into the neighbouring pattern's rows.
      QImage one(kS, kS, QImage::Format_RGB32);
      one.fill(Qt::white);
      {
        // The inner block ends this painter before the tile is read below.
        QPainter p(&one);
        DrawPattern(p, n);
      }
      QPainter p(&s);
      p.drawImage(0, (n - 1) * kS, one);
    }
    return s;
  }();
  return strip;
}

}  // namespace

QImage PatternBitmap(int32_t N)
{
  // Only the 24 patterns of the strip: any other number (25, the picture
  // marker, included) answers no image rather than a copy from outside it.
  if (N < 1 || N > 24)
    return QImage();
  // Pattern 3 is rows 256 to 383. The result is a copy, so a caller may change it without touching
  // the strip.
  return PatternStrip().copy(0, (N - 1) * kS, kS, kS);
}
