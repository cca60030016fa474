#pragma once
// Small enhanced metafiles made byte for byte for the tests: a header, the
// records the test asks for and the end-of-file record.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

/// Builds enhanced-metafile bytes record by record (little-endian values).
class TEmfBuilder {
public:
  /// Frame in hundredths of a millimetre; the reference device has one pixel per millimetre.
  TEmfBuilder(int32_t FrameW = 10000, int32_t FrameH = 10000, uint16_t Handles = 4)
  {
    const int32_t devW = FrameW / 100, devH = FrameH / 100;
    Record(1, {0, 0, uint32_t(devW - 1), uint32_t(devH - 1),  // bounds
               0, 0, uint32_t(FrameW), uint32_t(FrameH),       // frame
               0x464D4520u, 0x10000u, 0, 0, Handles,           // signature, version, bytes, records, handles
               0, 0, 0,                                        // description, palette
               uint32_t(devW), uint32_t(devH), uint32_t(devW), uint32_t(devH)});
  }

  /// A record of the type with 32-bit values after its type and size.
  TEmfBuilder& Record(uint32_t Type, std::initializer_list<uint32_t> Values)
  {
    return Raw(Type, std::vector<uint32_t>(Values));
  }
  TEmfBuilder& Raw(uint32_t Type, const std::vector<uint32_t>& Values)
  {
    Put(Type);
    Put(uint32_t(8 + 4 * Values.size()));
    for (uint32_t v : Values)
      Put(v);
    ++records_;
    return *this;
  }
  TEmfBuilder& Pen(uint32_t Handle, uint32_t Style, uint32_t Width, uint32_t Color)
  {
    return Record(38, {Handle, Style, Width, 0, Color});
  }
  TEmfBuilder& Brush(uint32_t Handle, uint32_t Style, uint32_t Color, uint32_t Hatch = 0)
  {
    return Record(39, {Handle, Style, Color, Hatch});
  }
  TEmfBuilder& Select(uint32_t Handle) { return Record(37, {Handle}); }
  TEmfBuilder& Delete(uint32_t Handle) { return Record(40, {Handle}); }
  TEmfBuilder& Rectangle(int32_t L, int32_t T, int32_t R, int32_t B)
  {
    return Record(43, {uint32_t(L), uint32_t(T), uint32_t(R), uint32_t(B)});
  }
  /// POLYLINE16 (Type 87) or POLYGON16 (86) through the points.
  TEmfBuilder& Poly16(uint32_t Type, std::initializer_list<std::pair<int16_t, int16_t>> Points)
  {
    std::vector<uint32_t> v{0, 0, 0, 0, uint32_t(Points.size())};
    for (const auto& p : Points)
      v.push_back(uint32_t(uint16_t(p.first)) | (uint32_t(uint16_t(p.second)) << 16));
    return Raw(Type, v);
  }
  /// EXTTEXTOUTW at (X, Y) with the options and the opaque box L, T, R, B.
  TEmfBuilder& TextW(int32_t X, int32_t Y, const QString& Text, uint32_t Options, int32_t L = 0, int32_t T = 0,
                     int32_t R = 0, int32_t B = 0)
  {
    const uint32_t n = uint32_t(Text.size());
    const uint32_t strWords = (n * 2 + 3) / 4;
    std::vector<uint32_t> v{0, 0, 0, 0, 1, FloatBits(1), FloatBits(1), uint32_t(X), uint32_t(Y), n, 76, Options,
                            uint32_t(L), uint32_t(T), uint32_t(R), uint32_t(B), 76 + strWords * 4};
    std::vector<uint16_t> units(strWords * 2, 0);
    for (uint32_t i = 0; i < n; ++i)
      units[i] = Text.at(i).unicode();
    for (uint32_t i = 0; i < strWords; ++i)
      v.push_back(uint32_t(units[2 * i]) | (uint32_t(units[2 * i + 1]) << 16));
    for (uint32_t i = 0; i < n; ++i)
      v.push_back(8);
    return Raw(84, v);
  }
  /// POLYBEZIER (2), POLYGON (3) or POLYLINE (4) through 32-bit points.
  TEmfBuilder& Poly32(uint32_t Type, std::initializer_list<std::pair<int32_t, int32_t>> Points)
  {
    std::vector<uint32_t> v{0, 0, 0, 0, uint32_t(Points.size())};
    for (const auto& p : Points) {
      v.push_back(uint32_t(p.first));
      v.push_back(uint32_t(p.second));
    }
    return Raw(Type, v);
  }
  /// POLYPOLYLINE16 (90) or POLYPOLYGON16 (91) of the point lists.
  TEmfBuilder& PolyPoly16(uint32_t Type, std::initializer_list<std::vector<std::pair<int16_t, int16_t>>> Polys)
  {
    std::vector<uint32_t> v{0, 0, 0, 0, uint32_t(Polys.size()), 0};
    uint32_t total = 0;
    for (const auto& poly : Polys) {
      v.push_back(uint32_t(poly.size()));
      total += uint32_t(poly.size());
    }
    v[5] = total;
    for (const auto& poly : Polys)
      for (const auto& p : poly)
        v.push_back(uint32_t(uint16_t(p.first)) | (uint32_t(uint16_t(p.second)) << 16));
    return Raw(Type, v);
  }
  /// EXTCREATEFONTINDIRECTW: a font of the logical height and face name.
  TEmfBuilder& Font(uint32_t Handle, int32_t Height, const QString& Face)
  {
    std::vector<uint32_t> v{Handle, uint32_t(Height), 0, 0, 0, 400, 0, 0};
    std::vector<uint16_t> units(32, 0);
    for (qsizetype i = 0; i < Face.size() && i < 32; ++i)
      units[size_t(i)] = Face.at(i).unicode();
    for (size_t i = 0; i < 16; ++i)
      v.push_back(uint32_t(units[2 * i]) | (uint32_t(units[2 * i + 1]) << 16));
    return Raw(82, v);
  }
  /// The header's bounds become exactly the frame in millimetres (one device
  /// unit per millimetre, no inclusive pixel), so logical units are millimetres.
  TEmfBuilder& ExactBounds()
  {
    int32_t frame[2];
    std::memcpy(frame, bytes_.constData() + 32, 8);
    const int32_t w = frame[0] / 100, h = frame[1] / 100;
    std::memcpy(bytes_.data() + 16, &w, 4);
    std::memcpy(bytes_.data() + 20, &h, 4);
    return *this;
  }
  /// The end-of-file record and the header's byte and record counts.
  QByteArray Finish()
  {
    Record(14, {0, 16, 20});
    QByteArray out = bytes_;
    const uint32_t size = uint32_t(out.size());
    std::memcpy(out.data() + 48, &size, 4);
    std::memcpy(out.data() + 52, &records_, 4);
    return out;
  }

  static uint32_t FloatBits(float F)
  {
    uint32_t u;
    std::memcpy(&u, &F, 4);
    return u;
  }

private:
  void Put(uint32_t V) { bytes_.append(reinterpret_cast<const char*>(&V), 4); }
  QByteArray bytes_;
  uint32_t records_ = 0;
};

/// The test picture: a red-outlined green square (10,10)-(40,40), a red
/// line along y = 80 from x = 50 to 90 and a black text at (10, 50), on a
/// 100 x 100 mm frame (one logical unit per millimetre).
inline QByteArray SampleEmf(uint32_t TextOptions = 0)
{
  TEmfBuilder b;
  b.Pen(1, 0, 1, 0x0000FF).Select(1).Brush(2, 0, 0x00FF00).Select(2).Rectangle(10, 10, 40, 40);
  b.Poly16(87, {{50, 80}, {90, 80}});
  b.Record(25, {0xFF0000});  // background colour blue
  b.Record(18, {1});         // transparent background mode: only the opaque option paints a box
  b.TextW(10, 50, QStringLiteral("WWWW"), TextOptions, 10, 50, 45, 62);
  b.Delete(1).Delete(2);
  return b.Finish();
}

/// A picture of every kind of record the metafile import turns into figures:
/// mapping, world transform, pens and brushes saved and restored, a move/line
/// outline, Bezier curves, a poly-polygon, an ellipse, an arc and a text.
inline QByteArray ImportSampleEmf()
{
  TEmfBuilder b(20000, 10000, 8);
  b.ExactBounds();
  b.Record(17, {1});
  b.Pen(1, 0, 2, 0x0000FF).Select(1).Brush(2, 0, 0x00FF00).Select(2);
  b.Record(33, {});  // save
  b.Pen(3, 1, 0, 0).Select(3);
  b.Rectangle(10, 10, 40, 30);
  b.Record(34, {uint32_t(-1)});  // restore
  b.Record(27, {50, 10}).Record(54, {80, 10}).Record(54, {80, 40}).Record(54, {50, 10});
  b.Poly16(85, {{10, 50}, {20, 40}, {30, 40}, {40, 50}, {40, 50}, {10, 50}, {10, 50}});
  b.Poly32(2, {{100, 10}, {110, 0}, {120, 0}, {130, 10}});
  b.Record(61, {});  // close figure
  b.PolyPoly16(91, {{{150, 10}, {160, 10}, {160, 20}}, {{170, 10}, {180, 20}}});
  b.Record(42, {60, 60, 100, 80});
  b.Record(45, {120, 60, 160, 100, 160, 80, 140, 60});
  b.Record(35, {TEmfBuilder::FloatBits(2), 0, 0, TEmfBuilder::FloatBits(2), TEmfBuilder::FloatBits(5), 0});
  b.Poly16(87, {{0, 0}, {10, 0}});
  b.Record(36, {0, 0, 0, 0, 0, 0, 1});
  b.Font(4, -8, QStringLiteral("Courier New"));
  b.TextW(20, 90, QStringLiteral("  Ölçü "), 0);
  b.TextW(20, 95, QStringLiteral("   "), 0);
  return b.Finish();
}
