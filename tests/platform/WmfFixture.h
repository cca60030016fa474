#pragma once
// Small Windows metafiles made byte for byte for the tests: an optional
// placeable header, the metafile header, the records the test asks for (in
// the format's own parameter order) and the end-of-file record.

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/platform/EmfFixture.h"

class TWmfBuilder {
public:
  /// A placeable metafile: the box in logical units and the units per inch.
  static TWmfBuilder Placeable(int16_t L, int16_t T, int16_t R, int16_t B, uint16_t UnitsPerInch, uint16_t Objects = 8)
  {
    TWmfBuilder w;
    w.Put32(0x9AC6CDD7u);
    for (int16_t v : {int16_t(0), L, T, R, B})
      w.Put16(uint16_t(v));
    w.Put16(UnitsPerInch);
    w.Put32(0);
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
      sum ^= uint16_t(uint8_t(w.bytes_[2 * i]) | (uint8_t(w.bytes_[2 * i + 1]) << 8));
    w.Put16(sum);
    w.Header(Objects);
    return w;
  }
  /// A plain metafile (its size comes from its window records).
  static TWmfBuilder Plain(uint16_t Objects = 8)
  {
    TWmfBuilder w;
    w.Header(Objects);
    return w;
  }

  /// A record of the function with its parameter words.
  TWmfBuilder& Rec(uint16_t Function, std::initializer_list<int16_t> Words) { return Raw(Function, std::vector<int16_t>(Words)); }
  TWmfBuilder& Raw(uint16_t Function, const std::vector<int16_t>& Words)
  {
    Put32(uint32_t(3 + Words.size()));
    Put16(Function);
    for (int16_t v : Words)
      Put16(uint16_t(v));
    maxRecord_ = std::max<uint32_t>(maxRecord_, uint32_t(3 + Words.size()));
    return *this;
  }
  /// Colour references as two words.
  static int16_t Lo(uint32_t V) { return int16_t(V & 0xFFFF); }
  static int16_t Hi(uint32_t V) { return int16_t(V >> 16); }

  TWmfBuilder& Pen(uint16_t Style, int16_t Width, uint32_t Color) { return Rec(0x02FA, {int16_t(Style), Width, 0, Lo(Color), Hi(Color)}); }
  TWmfBuilder& Brush(uint16_t Style, uint32_t Color, uint16_t Hatch = 0)
  {
    return Rec(0x02FC, {int16_t(Style), Lo(Color), Hi(Color), int16_t(Hatch)});
  }
  TWmfBuilder& Select(uint16_t Slot) { return Rec(0x012D, {int16_t(Slot)}); }
  TWmfBuilder& Delete(uint16_t Slot) { return Rec(0x01F0, {int16_t(Slot)}); }
  TWmfBuilder& WindowOrg(int16_t X, int16_t Y) { return Rec(0x020B, {Y, X}); }
  TWmfBuilder& WindowExt(int16_t X, int16_t Y) { return Rec(0x020C, {Y, X}); }
  TWmfBuilder& MapMode(int16_t M) { return Rec(0x0103, {M}); }
  TWmfBuilder& Rectangle(int16_t L, int16_t T, int16_t R, int16_t B) { return Rec(0x041B, {B, R, T, L}); }
  TWmfBuilder& Ellipse(int16_t L, int16_t T, int16_t R, int16_t B) { return Rec(0x0418, {B, R, T, L}); }
  TWmfBuilder& RoundRect(int16_t L, int16_t T, int16_t R, int16_t B, int16_t W, int16_t H)
  {
    return Rec(0x061C, {H, W, B, R, T, L});
  }
  TWmfBuilder& MoveTo(int16_t X, int16_t Y) { return Rec(0x0214, {Y, X}); }
  TWmfBuilder& LineTo(int16_t X, int16_t Y) { return Rec(0x0213, {Y, X}); }
  /// POLYGON (0x0324) or POLYLINE (0x0325).
  TWmfBuilder& Poly(uint16_t Function, std::initializer_list<std::pair<int16_t, int16_t>> Points)
  {
    std::vector<int16_t> v{int16_t(Points.size())};
    for (const auto& p : Points) {
      v.push_back(p.first);
      v.push_back(p.second);
    }
    return Raw(Function, v);
  }
  /// A font of the logical height and face name (code page 1254 bytes).
  TWmfBuilder& Font(int16_t Height, const QByteArray& Face)
  {
    std::vector<int16_t> v{Height, 0, 0, 0, 400, 0, 0, 0, 0};
    QByteArray f = Face.left(31);
    f.append('\0');
    if (f.size() % 2)
      f.append('\0');
    for (qsizetype i = 0; i < f.size(); i += 2)
      v.push_back(int16_t(uint8_t(f[i]) | (uint8_t(f[i + 1]) << 8)));
    return Raw(0x02FB, v);
  }
  /// EXTTEXTOUT without a box: code page 1254 bytes at (X, Y).
  TWmfBuilder& Text(int16_t X, int16_t Y, const QByteArray& Bytes)
  {
    std::vector<int16_t> v{Y, X, int16_t(Bytes.size()), 0};
    QByteArray s = Bytes;
    if (s.size() % 2)
      s.append('\0');
    for (qsizetype i = 0; i < s.size(); i += 2)
      v.push_back(int16_t(uint8_t(s[i]) | (uint8_t(s[i + 1]) << 8)));
    return Raw(0x0A32, v);
  }

  /// The end-of-file record and the header's totals.
  QByteArray Finish()
  {
    Rec(0, {});
    QByteArray out = bytes_;
    const uint32_t words = uint32_t((out.size() - headerAt_) / 2);
    std::memcpy(out.data() + headerAt_ + 6, &words, 4);
    std::memcpy(out.data() + headerAt_ + 12, &maxRecord_, 4);
    return out;
  }

private:
  void Header(uint16_t Objects)
  {
    headerAt_ = bytes_.size();
    for (uint16_t v : {uint16_t(1), uint16_t(9), uint16_t(0x0300)})
      Put16(v);
    Put32(0);  // size in words, set by Finish
    Put16(Objects);
    Put32(0);  // largest record, set by Finish
    Put16(0);
  }
  void Put16(uint16_t V) { bytes_.append(reinterpret_cast<const char*>(&V), 2); }
  void Put32(uint32_t V) { bytes_.append(reinterpret_cast<const char*>(&V), 4); }

  QByteArray bytes_;
  qsizetype headerAt_ = 0;
  uint32_t maxRecord_ = 3;
};

/// A placeable metafile of 50 x 30 mm (2540 units per inch: hundredths of a
/// millimetre) with pens, brushes (a slot freed and taken again), a
/// rectangle, an ellipse, a line, a polygon and a text.
inline QByteArray SampleWmf()
{
  return TWmfBuilder::Placeable(0, 0, 5000, 3000, 2540)
      .Pen(0, 50, 0x0000FF)         // slot 0: red, 0.5 mm
      .Brush(0, 0x00FF00)           // slot 1: green
      .Select(0)
      .Select(1)
      .Rectangle(500, 500, 2000, 2500)
      .Delete(0)
      .Pen(0, 0, 0x000000)          // slot 0 again: black
      .Select(0)
      .Brush(1, 0)                  // slot 2: clear
      .Select(2)
      .Ellipse(2500, 500, 4500, 2500)
      .Poly(0x0325, {{500, 2800}, {4500, 2800}})
      .Brush(0, 0xFF0000)           // slot 3: blue
      .Select(3)
      .Poly(0x0324, {{3000, 1000}, {4000, 1000}, {3500, 2000}})
      .Font(-400, "Arial")          // slot 4
      .Select(4)
      .Text(600, 2550, "\xd0\xfc\xfe")  // cp1254 for the three letters below
      .Finish();
}

/// The enhanced metafile the sample stands for, written record for record.
inline QByteArray SampleWmfTwin()
{
  return TEmfBuilder(5000, 3000, 6)
      .ExactBounds()                            // bounds of 50 x 30 device units, as the frame
      .Record(17, {8})                          // SETMAPMODE anisotropic
      .Record(10, {0, 0})                       // SETWINDOWORGEX
      .Record(9, {5000, 3000})                  // SETWINDOWEXTEX
      .Record(12, {0, 0})                       // SETVIEWPORTORGEX
      .Record(11, {50, 30})                     // SETVIEWPORTEXTEX
      .Pen(1, 0, 50, 0x0000FF)
      .Brush(2, 0, 0x00FF00)
      .Select(1)
      .Select(2)
      .Rectangle(500, 500, 2000, 2500)
      .Delete(1)
      .Pen(1, 0, 0, 0)
      .Select(1)
      .Brush(3, 1, 0)
      .Select(3)
      .Record(42, {2500, 500, 4500, 2500})      // ELLIPSE
      .Poly16(87, {{500, 2800}, {4500, 2800}})
      .Brush(4, 0, 0xFF0000)
      .Select(4)
      .Poly16(86, {{3000, 1000}, {4000, 1000}, {3500, 2000}})
      .Font(5, -400, QStringLiteral("Arial"))
      .Select(5)
      .TextW(600, 2550, QString::fromUtf8("\xc4\x9e\xc3\xbc\xc5\x9f"), 0)  // "Ğüş"
      .Finish();
}
