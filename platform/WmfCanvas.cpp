/*
 * Records what a vector canvas draws as 16-bit metafile records in memory and writes them out when
 * a file is saved. A drawing call first brings the pen, brush, font or modes it needs up to date,
 * adding records where they differ from the last ones written, and then adds its own. Coordinates
 * go through one whole-number divisor fixed when the writer is made. The canvas class owns the
 * writer through a base that is built before the vector canvas takes its reference.
 */
#include "platform/WmfCanvas.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Cp1254.h"
#include "platform/MetafileRecords.h"
#include "platform/Stream.h"

extern "C" {
#include <uwmf.h>
}

// The remembered pen, brush, font, fill mode and text settings mirror what a player has in force
// after the records so far. A method that adds a record changing one of them must update the copy
// too, or a later call will skip a record it needs.
class TWmfWriter : public TVectorSink {
public:
  TWmfWriter(int32_t W, int32_t H, int32_t Dpi)
  {
    // Rounds up so that the longer side fits in 32000 units: 32000 gives 1, 32001 gives 2, and
    // 70000 gives (70000 + 31999) / 32000 = 3, which makes that side 23333 units long.
    const int32_t side = std::max({W, H, 1});
    fDiv = side > 32000 ? (side + 31999) / 32000 : 1;
    fW = std::max(W, 1);
    fH = std::max(H, 1);
    fDpi = std::max(Dpi, 1);
    wmf_htable_create(16, 16, &fHandles);
  }
  ~TWmfWriter() override { wmf_htable_free(&fHandles); }

  void Polyline(const TCanvasPen& Pen, const QPolygon& Points, bool Closed) override
  {
    if (Pen.Style == psClear || Points.size() < 2)
      return;
    SelectPen(Pen);
    std::vector<U_POINT16> p = Pts(Points);
    // Compared after the division, so a last point that falls on the first in logical units is not
    // repeated.
    if (Closed && !(p.front().x == p.back().x && p.front().y == p.back().y))
      p.push_back(p.front());
    // Neighbouring pieces share a point so that no segment is lost: 10000 points go out as 0 to
    // 8000 and 8000 to 9999. Exactly 8001 points make one piece, since a single leftover point
    // holds no segment.
    for (size_t at = 0; at + 1 < p.size(); at += 8000) {
      const size_t n = std::min<size_t>(8001, p.size() - at);
      Add(U_WMRPOLYLINE_set(static_cast<uint16_t>(n), p.data() + at));
    }
  }

  void Polygons(const TCanvasPen& Pen, const TCanvasBrush& Brush, TRegionFill Fill,
                const std::vector<QPolygon>& Polys) override
  {
    std::vector<U_POINT16> all;
    std::vector<uint16_t> counts;
    for (const QPolygon& q : Polys) {
      if (q.size() < 2 || q.size() > 8000)
        continue;
      const std::vector<U_POINT16> p = Pts(q);
      all.insert(all.end(), p.begin(), p.end());
      counts.push_back(static_cast<uint16_t>(p.size()));
    }
    // Tested before anything is selected, so a shape that is dropped leaves no pen or brush
    // records behind.
    if (counts.empty() || all.size() > 16000)
      return;
    SelectPen(Pen);
    SelectBrush(Brush);
    if (!fFillSet || fFill != Fill) {
      Add(U_WMRSETPOLYFILLMODE_set(Fill == rfWinding ? 2 : 1));
      fFill = Fill;
      fFillSet = true;
    }
    if (counts.size() == 1)
      Add(U_WMRPOLYGON_set(counts[0], all.data()));
    else
      Add(U_WMRPOLYPOLYGON_set(static_cast<uint16_t>(counts.size()), counts.data(), all.data()));
  }

  void Ellipse(const TCanvasPen& Pen, const TCanvasBrush& Brush, const QRect& Box) override
  {
    SelectPen(Pen);
    SelectBrush(Brush);
    // QRect's right and bottom name the last pixel inside, so one is added to get the excluded
    // edge: a box 10 wide at 5 has right 14 and is written with 15.
    Add(U_WMRELLIPSE_set(U_RECT16_set(Pt(Box.left(), Box.top()), Pt(Box.right() + 1, Box.bottom() + 1))));
  }

  void Text(const TFont& Font, int32_t Escapement, const QPoint& TopLeft, const QString& Text, bool Opaque,
            TColor Background, int32_t CharExtra) override
  {
    SelectFont(Font, Escapement);
    if (!fTextColorSet || fTextColor != Font.Color) {
      Add(U_WMRSETTEXTCOLOR_set(MetafileColor(Font.Color)));
      fTextColor = Font.Color;
      fTextColorSet = true;
    }
    if (fBkOpaque != static_cast<int>(Opaque)) {
      Add(U_WMRSETBKMODE_set(Opaque ? 2 : 1));
      fBkOpaque = Opaque;
    }
    if (Opaque)
      Add(U_WMRSETBKCOLOR_set(MetafileColor(Background)));
    const QByteArray bytes = Cp1254FromQString(Text).left(8000);
    const QFontMetrics fm(MetafileMeasureFont(Font));
    std::vector<int16_t> dx(static_cast<size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size() && i < Text.size(); ++i)
      dx[size_t(i)] = static_cast<int16_t>(std::clamp((fm.horizontalAdvance(Text.at(i)) + CharExtra) / fDiv, 0, 32767));
    // No alignment record is written: a player starts with left and top alignment, which matches
    // the reference point given here.
    Add(U_WMREXTTEXTOUT_set(Pt(TopLeft.x(), TopLeft.y()), static_cast<int16_t>(bytes.size()), 0, bytes.constData(),
                            dx.data(), U_RECT16{0, 0, 0, 0}));
  }

  void Image(const QRect& Box, const QImage& Image, bool Transparent) override
  {
    if (Image.isNull() || int64_t(Image.width()) * Image.height() > (int64_t(1) << 24))
      return;
    const QImage img = Transparent ? KeyedToWhite(Image) : Image;
    const uint32_t rop = Transparent ? U_SRCAND : U_SRCCOPY;
    const int w = img.width(), h = img.height();
    QByteArray px = DibRows24(img);
    const U_BITMAPINFOHEADER bmih =
        bitmapinfoheader_set(w, h, 1, 24, U_BI_RGB, static_cast<uint32_t>(px.size()), 0, 0, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bmih, nullptr);
    const U_POINT16 dst = Pt(Box.left(), Box.top());
    const U_POINT16 cdst{static_cast<int16_t>(std::clamp(Box.width() / fDiv, 1, 32767)),
                         static_cast<int16_t>(std::clamp(Box.height() / fDiv, 1, 32767))};
    Add(U_WMRSTRETCHDIB_set(dst, cdst, U_POINT16{0, 0},
                            U_POINT16{static_cast<int16_t>(std::min(w, 32767)), static_cast<int16_t>(std::min(h, 32767))},
                            U_DIB_RGB_COLORS, rop, bmi, static_cast<uint32_t>(px.size()), px.data()));
    std::free(bmi);
  }

  void Pixel(const QPoint& P, TColor Color) override { Add(U_WMRSETPIXEL_set(MetafileColor(Color), Pt(P.x(), P.y()))); }
  void Clip(const TRegion*) override {}

  void Save(const QString& FileName)
  {
    const QByteArray target = QFile::encodeName(FileName);
    const QByteArray temp = target + ".part";
    WMFTRACK* wt = nullptr;
    if (wmf_start(temp.constData(), 1 << 16, 1 << 16, &wt) != 0 || wt == nullptr)
      throw EStreamError(QStringLiteral("Cannot write the file %1.").arg(FileName));
    // The placeable header: the picture's size in inches at the logical units per inch.
    const int32_t upi = std::max(1, fDpi / fDiv);
    // Size and units per inch are both divided, so the inches hold: 70000 pixels at 96 dpi with
    // divisor 3 give 70000 / 3 / 32, about 729, the same as 70000 / 96.
    U_PAIRF* size = U_PAIRF_set(float(double(fW) / fDiv / upi), float(double(fH) / fDiv / upi));
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, static_cast<unsigned>(upi))), wt, 1);
    std::free(size);
    // The 0 leaves the memory with the byte arrays, while the header and end records pass 1 to be
    // freed. The list stays unchanged, so the picture can be drawn on further and saved again.
    for (const QByteArray& r : fRecords)
      wmf_append(reinterpret_cast<U_METARECORD*>(const_cast<char*>(r.constData())), wt, 0);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMREOF_set()), wt, 1);
    const int finished = wmf_finish(wt);
    wmf_free(&wt);
    // The size is corrected once the file is finished, because it is worked out from the file's
    // length. The rename comes last, so a failure before it leaves an existing target as it was.
    if (finished != 0 || !FixHeaderSize(temp) || std::rename(temp.constData(), target.constData()) != 0) {
      std::remove(temp.constData());
      throw EStreamError(QStringLiteral("Cannot write the file %1.").arg(FileName));
    }
  }

private:
  /// The metafile header's size counts the metafile's own words, not the
  /// placeable header before it (the writer counts both).
  static bool FixHeaderSize(const QByteArray& Path)
  {
    QFile f(QFile::decodeName(Path));
    if (!f.open(QIODevice::ReadWrite) || f.size() < 22 + 18 || (f.size() - 22) % 2 != 0)
      return false;
    char size[4];
    // A file of 122 bytes gives (122 - 22) / 2 = 50 words.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>((f.size() - 22) / 2), size);
    return f.seek(22 + 6) && f.write(size, 4) == 4 && f.flush();
  }

  U_POINT16 Pt(int X, int Y) const
  {
    return U_POINT16{static_cast<int16_t>(std::clamp(X / fDiv, -32768, 32767)),
                     static_cast<int16_t>(std::clamp(Y / fDiv, -32768, 32767))};
  }
  std::vector<U_POINT16> Pts(const QPolygon& P) const
  {
    std::vector<U_POINT16> out;
    out.reserve(size_t(P.size()));
    for (const QPoint& q : P)
      out.push_back(Pt(q.x(), q.y()));
    return out;
  }

  /// Keeps a record (its size is its first word count, in 16-bit words).
  void Add(char* Record)
  {
    if (Record == nullptr)
      return;
    const uint32_t words = qFromLittleEndian<uint32_t>(Record);
    fRecords.push_back(QByteArray(Record, static_cast<qsizetype>(words) * 2));
    // The bytes were copied above, so the record's memory ends here and callers must not use it
    // again.
    std::free(Record);
  }

  void Drop(uint32_t& Handle)
  {
    if (Handle == 0)
      return;
    Add(wdeleteobject_set(&Handle, fHandles));
    Handle = 0;
  }

  void SelectPen(const TCanvasPen& Pen)
  {
    if (fPenSet && fPen == Pen)
      return;
    fPen = Pen;
    fPenSet = true;
    uint32_t made = 0;
    const uint16_t width = static_cast<uint16_t>(std::clamp(Pen.Width / fDiv, 1, 32767));
    Add(wcreatepenindirect_set(&made, fHandles, U_PEN_set(MetafilePenStyle(Pen.Style), width, MetafileColor(Pen.Color))));
    Add(wselectobject_set(made, fHandles));
    // The old pen goes after the new one is selected, because an object must not be deleted while
    // it is in use. Brushes and fonts follow the same order.
    Drop(fPenHandle);
    fPenHandle = made;
  }

  void SelectBrush(const TCanvasBrush& Brush)
  {
    if (fBrushSet && fBrushColor == Brush.Color && fBrushStyle == Brush.Style)
      return;
    fBrushSet = true;
    fBrushColor = Brush.Color;
    fBrushStyle = Brush.Style;
    // A clear brush becomes a null brush. A brush with a pattern image is written as solid in its
    // colour, and the remaining styles become hatches numbered from bsHorizontal.
    U_WLOGBRUSH lb = Brush.Style == bsClear ? U_WLOGBRUSH_set(1, MetafileColor(Brush.Color), 0)
                     : Brush.Style == bsSolid || !Brush.Pattern.isNull()
                         ? U_WLOGBRUSH_set(0, MetafileColor(Brush.Color), 0)
                         : U_WLOGBRUSH_set(2, MetafileColor(Brush.Color), uint16_t(Brush.Style - bsHorizontal));
    uint32_t made = 0;
    Add(wcreatebrushindirect_set(&made, fHandles, lb));
    Add(wselectobject_set(made, fHandles));
    Drop(fBrushHandle);
    fBrushHandle = made;
  }

  void SelectFont(const TFont& Font, int32_t Escapement)
  {
    if (fFontSet && fFont == Font && fEscapement == Escapement)
      return;
    fFont = Font;
    fEscapement = Escapement;
    fFontSet = true;
    // 31 characters leave room for the closing zero in the 32-byte face name.
    QByteArray face = Cp1254FromQString(Font.Name.left(31));
    const auto h16 = [this](int32_t V) { return static_cast<int16_t>(std::clamp(V / fDiv, -32768, 32767)); };
    U_FONT* f = U_FONT_set(h16(Font.Height), h16(Font.Width), static_cast<int16_t>(Escapement),
                           static_cast<int16_t>(Escapement), (Font.Style & fsBold) != 0 ? 700 : 400,
                           (Font.Style & fsItalic) != 0, (Font.Style & fsUnderline) != 0,
                           (Font.Style & fsStrikeOut) != 0, Font.Charset, 0, 0, 0, 0, face.data());
    uint32_t made = 0;
    Add(wcreatefontindirect_set(&made, fHandles, f));
    std::free(f);
    Add(wselectobject_set(made, fHandles));
    Drop(fFontHandle);
    fFontHandle = made;
  }

  int32_t fW = 1, fH = 1, fDpi = 96, fDiv = 1;
  WMFHANDLES* fHandles = nullptr;
  std::vector<QByteArray> fRecords;
  TCanvasPen fPen;
  bool fPenSet = false;
  uint32_t fPenHandle = 0, fBrushHandle = 0, fFontHandle = 0;
  TColor fBrushColor = clWhite;
  TBrushStyle fBrushStyle = bsSolid;
  bool fBrushSet = false;
  TFont fFont;
  int32_t fEscapement = 0;
  bool fFontSet = false;
  TRegionFill fFill = rfAlternate;
  bool fFillSet = false;
  TColor fTextColor = clBlack;
  bool fTextColorSet = false;
  // Three states: -1 matches neither mode, so the first text always writes its background mode.
  int fBkOpaque = -1;
};

wmf_detail::WriterHolder::WriterHolder(int32_t Width, int32_t Height, int32_t Dpi)
    : HeldWriter(std::make_unique<TWmfWriter>(Width, Height, Dpi))
{
}

// Defined here because deleting the held writer needs its complete type, which the header only
// declares.
wmf_detail::WriterHolder::~WriterHolder() = default;

TWmfCanvas::TWmfCanvas(int32_t Width, int32_t Height, int32_t Dpi)
    : WriterHolder(Width, Height, Dpi), TVectorCanvas(*HeldWriter, Width, Height, Dpi)
{
}

TWmfCanvas::~TWmfCanvas() = default;

void TWmfCanvas::SaveToFile(const QString& FileName) { HeldWriter->Save(FileName); }
