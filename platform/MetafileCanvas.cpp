/*
 * Turns the calls of a TVectorCanvas into EMF records collected in one byte buffer.
 * TMetafileCanvas owns a TEmfWriter through its WriterHolder base and passes it to TVectorCanvas
 * as the sink, so drawing arrives at the writer's overrides. Overrides that depend on a pen,
 * brush, font or mode first write the state records that differ from the remembered state, then
 * the drawing record. Start has to run before any drawing, because Finish patches the totals into
 * the header at the front of the buffer. Once Finish has run, further records are dropped.
 */
#include "platform/MetafileCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MetafileRecords.h"

namespace {

// Object slots of the metafile's handle table: the current pen, brush and font.
constexpr uint32_t kPenSlot = 1;
constexpr uint32_t kBrushSlot = 2;
constexpr uint32_t kFontSlot = 3;
// Entry 0 of an EMF handle table is reserved, so three slots need four handles. Finish writes this
// number into the header, so a new slot needs a larger value here.
constexpr uint16_t kHandles = 4;

// Right and bottom are inclusive: the points (5,9) and (2,3) give 2,3,5,9. Without points the
// result stays 0,0,-1,-1, an empty rectangle because its right lies before its left.
U_RECTL BoundsOf(const std::vector<U_POINTL>& P)
{
  U_RECTL r{0, 0, -1, -1};
  if (P.empty())
    return r;
  r.left = r.right = P[0].x;
  r.top = r.bottom = P[0].y;
  for (const U_POINTL& q : P) {
    r.left = std::min(r.left, q.x);
    r.right = std::max(r.right, q.x);
    r.top = std::min(r.top, q.y);
    r.bottom = std::max(r.bottom, q.y);
  }
  return r;
}

}  // namespace

/// The sink that writes the records.
class TEmfWriter : public TVectorSink {
public:
  // Values below 1 become 1, which keeps the divisors in Start above zero: even at 1 dpi the
  // reference device measures 13 x 9 pixels.
  TEmfWriter(int32_t W, int32_t H, int32_t Dpi) : fW(std::max(W, 1)), fH(std::max(H, 1)), fDpi(std::max(Dpi, 1)) {}

  void Polyline(const TCanvasPen& Pen, const QPolygon& Points, bool Closed) override
  {
    if (Pen.Style == psClear || Points.size() < 2)
      return;
    SelectPen(Pen);
    std::vector<U_POINTL> p = PointsOf(Points);
    // A polyline record does not close itself, so a closed triangle of three points is written
    // with four. If the last point already equals the first, nothing is added.
    if (Closed && !(p.front().x == p.back().x && p.front().y == p.back().y))
      p.push_back(p.front());
    Append(U_EMRPOLYLINE_set(BoundsOf(p), static_cast<uint32_t>(p.size()), p.data()));
  }

  // Joins all rings into one point array plus a length per ring: rings of 4, 1 and 3 points give
  // counts 4 and 3 with 7 points, the single point being skipped. When no ring remains, the method
  // returns before it writes any state record.
  void Polygons(const TCanvasPen& Pen, const TCanvasBrush& Brush, TRegionFill Fill,
                const std::vector<QPolygon>& Polys) override
  {
    std::vector<U_POINTL> all;
    std::vector<uint32_t> counts;
    for (const QPolygon& q : Polys) {
      if (q.size() < 2)
        continue;
      const std::vector<U_POINTL> p = PointsOf(q);
      all.insert(all.end(), p.begin(), p.end());
      counts.push_back(static_cast<uint32_t>(p.size()));
    }
    if (counts.empty())
      return;
    SelectPen(Pen);
    SelectBrush(Brush);
    SetFill(Fill);
    if (counts.size() == 1)
      Append(U_EMRPOLYGON_set(BoundsOf(all), counts[0], all.data()));
    else
      Append(U_EMRPOLYPOLYGON_set(BoundsOf(all), static_cast<uint32_t>(counts.size()), counts.data(),
                                  static_cast<uint32_t>(all.size()), all.data()));
  }

  void Ellipse(const TCanvasPen& Pen, const TCanvasBrush& Brush, const QRect& Box) override
  {
    SelectPen(Pen);
    SelectBrush(Brush);
    // QRect::right() is left + width - 1, while the record takes the edge after the last pixel. A
    // box at 10 with width 30 has right() 39 and is written as 40.
    Append(U_EMRELLIPSE_set(U_RECTL{Box.left(), Box.top(), Box.right() + 1, Box.bottom() + 1}));
  }

  void Text(const TFont& Font, int32_t Escapement, const QPoint& TopLeft, const QString& Text, bool Opaque,
            TColor Background, int32_t CharExtra) override
  {
    SelectFont(Font, Escapement);
    if (!fTextColorSet || fTextColor != Font.Color) {
      Append(U_EMRSETTEXTCOLOR_set(MetafileColor(Font.Color)));
      fTextColor = Font.Color;
      fTextColorSet = true;
    }
    // Start has already written the transparent mode, which is why fBkOpaque begins at 0 and a
    // first transparent text needs no mode record.
    if (fBkOpaque != static_cast<int>(Opaque)) {
      Append(U_EMRSETBKMODE_set(Opaque ? U_OPAQUE : U_TRANSPARENT));
      fBkOpaque = Opaque;
    }
    // The background colour matters only behind opaque text, so a change is held back until such
    // text comes.
    if (Opaque && (!fBkColorSet || fBkColor != Background)) {
      Append(U_EMRSETBKCOLOR_set(MetafileColor(Background)));
      fBkColor = Background;
      fBkColorSet = true;
    }
    std::vector<uint16_t> chars(Text.utf16(), Text.utf16() + Text.size());
    // Advances as the font measures them: other programs then lay the text
    // out as it was drawn here.
    std::vector<uint32_t> dx(chars.size());
    const QFont qf = MetafileMeasureFont(Font);
    const QFontMetrics fm(qf);
    // One advance per UTF-16 unit, never below zero: a measured 7 with an extra of 2 gives 9, a
    // measured 3 with an extra of -5 gives 0.
    for (qsizetype i = 0; i < Text.size(); ++i)
      dx[size_t(i)] = static_cast<uint32_t>(std::max(0, fm.horizontalAdvance(Text.at(i)) + CharExtra));
    // The terminator is added after dx was sized, so it has no advance, and the count passed below
    // leaves it out too.
    chars.push_back(0);
    char* text = emrtext_set(point32_set(TopLeft.x(), TopLeft.y()), static_cast<U_NUM_STR>(Text.size()), 2,
                             chars.data(), 0, U_RECTL{0, 0, -1, -1}, dx.data());
    if (text == nullptr)
      return;
    const int32_t width = fm.horizontalAdvance(Text);
    const U_RECTL bounds{TopLeft.x(), TopLeft.y(), TopLeft.x() + width, TopLeft.y() + fm.height()};
    Append(U_EMREXTTEXTOUTW_set(bounds, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(text)));
    std::free(text);
  }

  void Image(const QRect& Box, const QImage& Image, bool Transparent) override
  {
    // A transparent picture is keyed to white and combined by AND.
    const QImage img = Transparent ? KeyedToWhite(Image) : Image.convertToFormat(QImage::Format_RGB32);
    // White has all bits set, so AND leaves the destination unchanged under the keyed pixels.
    const uint32_t rop = Transparent ? U_SRCAND : U_SRCCOPY;
    QByteArray px = DibRows24(img);
    const U_BITMAPINFOHEADER bmih = bitmapinfoheader_set(img.width(), img.height(), 1, 24, U_BI_RGB,
                                                         static_cast<uint32_t>(px.size()), 0, 0, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bmih, nullptr);
    const U_RECTL bounds{Box.left(), Box.top(), Box.right(), Box.bottom()};
    Append(U_EMRSTRETCHDIBITS_set(bounds, point32_set(Box.left(), Box.top()), point32_set(Box.width(), Box.height()),
                                  point32_set(0, 0), point32_set(img.width(), img.height()), U_DIB_RGB_COLORS, rop,
                                  bmi, static_cast<uint32_t>(px.size()), px.data()));
    std::free(bmi);
  }

  void Pixel(const QPoint& P, TColor Color) override
  {
    Append(U_EMRSETPIXELV_set(point32_set(P.x(), P.y()), MetafileColor(Color)));
  }

  void Clip(const TRegion* Region) override
  {
    std::vector<U_RECTL> rects;
    // No region means no clipping, written as a copy of the whole picture area so that it replaces
    // an earlier clip.
    if (Region == nullptr) {
      rects.push_back(U_RECTL{0, 0, fW, fH});
    } else {
      for (const QRect& r : Region->ToQRegion())
        rects.push_back(U_RECTL{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      // An empty region must hide everything. A rectangle without area says so and still gives the
      // record one rectangle to carry.
      if (rects.empty())
        rects.push_back(U_RECTL{0, 0, 0, 0});
    }
    std::vector<U_POINTL> corners;
    for (const U_RECTL& r : rects) {
      corners.push_back(U_POINTL{r.left, r.top});
      corners.push_back(U_POINTL{r.right, r.bottom});
    }
    const U_RECTL bound = BoundsOf(corners);
    PU_RGNDATA rgn = rgndata_set(rgndataheader_set(static_cast<U_NUM_RECTL>(rects.size()), bound), rects.data());
    if (rgn == nullptr)
      return;
    Append(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rgn));
    std::free(rgn);
  }

  // Writes the header and the fixed modes. The reference device is 320 x 240 mm: at 96 dpi it has
  // 1209 x 907 pixels, and a picture 100 pixels wide gets a frame width of 100 * 100 * 320 / 1209,
  // rounded to 2647 hundredths of a millimetre.
  void Start()
  {
    const double mmX = 320, mmY = 240;
    const int32_t devX = static_cast<int32_t>(std::lround(mmX * fDpi / 25.4));
    const int32_t devY = static_cast<int32_t>(std::lround(mmY * fDpi / 25.4));
    const U_RECTL bounds{0, 0, fW - 1, fH - 1};
    const U_RECTL frame{0, 0, static_cast<int32_t>(std::lround(fW * 100.0 * mmX / devX)),
                        static_cast<int32_t>(std::lround(fH * 100.0 * mmY / devY))};
    Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(devX, devY),
                           sizel_set(static_cast<int32_t>(mmX), static_cast<int32_t>(mmY)), 0));
    Append(U_EMRSETBKMODE_set(U_TRANSPARENT));
    Append(U_EMRSETTEXTALIGN_set(U_TA_TOP));
    Append(U_EMRSETSTRETCHBLTMODE_set(U_COLORONCOLOR));
  }

  TMetafile Finish()
  {
    // A second call returns an empty metafile, since the bytes were handed over and cleared by the
    // first.
    if (fClosed)
      return TMetafile();
    DeleteSlot(fPenMade, kPenSlot, U_BLACK_PEN);
    DeleteSlot(fBrushMade, kBrushSlot, 0x80000000 | 0);  // white brush
    DeleteSlot(fFontMade, kFontSlot, 0x80000000 | 13);   // system font
    // End of file: no palette entries; the last word repeats the record size.
    const uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
    AppendRaw(reinterpret_cast<const char*>(eof), sizeof eof);
    char* head = fBytes.data();
    // The header was written before the totals were known. Its fields at offsets 48, 52 and 56
    // hold the byte count, the record count and the handle count; the first two include the end
    // record, so this has to follow it.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(fBytes.size()), head + 48);
    qToLittleEndian<uint32_t>(fRecords, head + 52);
    qToLittleEndian<uint16_t>(kHandles, head + 56);
    // Set only after the last record, because Append discards whatever comes once this is true.
    fClosed = true;
    TMetafile m;
    m.LoadFromBytes(fBytes);
    fBytes.clear();
    return m;
  }

  qsizetype Size() const { return fBytes.size(); }

private:
  // Takes ownership of a record allocated by libuemf and frees it even when the writer is closed.
  // The length is read from the record's second 32-bit word, at offset 4; a null record is skipped
  // and not counted.
  void Append(char* Record)
  {
    if (Record == nullptr)
      return;
    if (!fClosed) {
      uint32_t size = 0;
      std::memcpy(&size, Record + 4, 4);
      AppendRaw(Record, qFromLittleEndian<uint32_t>(size));
    }
    std::free(Record);
  }

  void AppendRaw(const char* Data, uint32_t Size)
  {
    fBytes.append(Data, static_cast<qsizetype>(Size));
    ++fRecords;
  }

  static std::vector<U_POINTL> PointsOf(const QPolygon& P)
  {
    std::vector<U_POINTL> out;
    out.reserve(size_t(P.size()));
    for (const QPoint& q : P)
      out.push_back(U_POINTL{q.x(), q.y()});
    return out;
  }

  void Select(uint32_t Object) { Append(U_EMRSELECTOBJECT_set(Object)); }

  /// Selects the stock object, then frees the slot's object if one was made.
  void DeleteSlot(bool& Made, uint32_t Slot, uint32_t Stock)
  {
    if (!Made)
      return;
    // An object must not be deleted while it is selected, so the stock object takes its place
    // first. Afterwards the slot number is free for the next create record.
    Select(Stock);
    Append(U_EMRDELETEOBJECT_set(Slot));
    Made = false;
  }

  // Writes records only when the pen changes. A clear pen selects the stock null pen and leaves
  // the object in the slot, with fPenMade still true, so that the next visible pen or Finish
  // deletes it.
  void SelectPen(const TCanvasPen& Pen)
  {
    if (fPenSet && fPen == Pen)
      return;
    fPen = Pen;
    fPenSet = true;
    if (Pen.Style == psClear) {
      Select(U_NULL_PEN);
      return;
    }
    DeleteSlot(fPenMade, kPenSlot, U_NULL_PEN);
    const uint32_t style = uint32_t(MetafilePenStyle(Pen.Style)) |
                           (Pen.Geometric ? U_PS_GEOMETRIC | U_PS_ENDCAP_SQUARE | U_PS_JOIN_BEVEL : 0u);
    Append(U_EMRCREATEPEN_set(kPenSlot, logpen_set(style, U_POINT{std::max(Pen.Width, 1), 0}, MetafileColor(Pen.Color))));
    fPenMade = true;
    Select(kPenSlot);
  }

  // Follows the same scheme as SelectPen. The hatch number is the style's distance from
  // bsHorizontal, so bsHorizontal itself gives 0.
  void SelectBrush(const TCanvasBrush& Brush)
  {
    const bool clear = Brush.Style == bsClear;
    if (fBrushSet && fBrushColor == Brush.Color && fBrushStyle == Brush.Style)
      return;
    fBrushSet = true;
    fBrushColor = Brush.Color;
    fBrushStyle = Brush.Style;
    if (clear) {
      Select(U_NULL_BRUSH);
      return;
    }
    DeleteSlot(fBrushMade, kBrushSlot, U_NULL_BRUSH);
    // A pattern image brush is written as a solid brush of its colour.
    U_LOGBRUSH lb = Brush.Style == bsSolid || !Brush.Pattern.isNull()
                        ? logbrush_set(U_BS_SOLID, MetafileColor(Brush.Color), 0)
                        : logbrush_set(U_BS_HATCHED, MetafileColor(Brush.Color), int32_t(Brush.Style) - int32_t(bsHorizontal));
    Append(U_EMRCREATEBRUSHINDIRECT_set(kBrushSlot, lb));
    fBrushMade = true;
    Select(kBrushSlot);
  }

  void SetFill(TRegionFill Fill)
  {
    if (fFillSet && fFill == Fill)
      return;
    fFill = Fill;
    fFillSet = true;
    Append(U_EMRSETPOLYFILLMODE_set(Fill == rfWinding ? U_WINDING : U_ALTERNATE));
  }

  void SelectFont(const TFont& Font, int32_t Escapement)
  {
    if (fFontSet && fFont == Font && fEscapement == Escapement)
      return;
    fFont = Font;
    fEscapement = Escapement;
    fFontSet = true;
    DeleteSlot(fFontMade, kFontSlot, 0x80000000 | 13);
    // The face name field holds 32 UTF-16 units including its terminator, hence at most 31
    // characters, padded with zeros: "Arial" is followed by 27 of them.
    std::u16string face = Font.Name.left(31).toStdU16String();
    face.resize(32, u'\0');
    const U_LOGFONT lf = logfont_set(Font.Height, Font.Width, Escapement, Escapement,
                                     (Font.Style & fsBold) != 0 ? U_FW_BOLD : U_FW_NORMAL,
                                     (Font.Style & fsItalic) != 0, (Font.Style & fsUnderline) != 0,
                                     (Font.Style & fsStrikeOut) != 0, Font.Charset, U_OUT_DEFAULT_PRECIS,
                                     U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH,
                                     reinterpret_cast<uint16_t*>(face.data()));
    Append(U_EMREXTCREATEFONTINDIRECTW_set(kFontSlot, reinterpret_cast<const char*>(&lf), nullptr));
    fFontMade = true;
    Select(kFontSlot);
  }

  int32_t fW, fH, fDpi;
  QByteArray fBytes;
  uint32_t fRecords = 0;
  bool fClosed = false;
  TCanvasPen fPen;
  // "Set" means that the remembered value has been written at least once, so a first value equal
  // to the default is not mistaken for a repeat. "Made" means that the slot holds an object still
  // to be deleted. Brush and font use the same pair.
  bool fPenSet = false, fPenMade = false;
  TColor fBrushColor = clWhite;
  TBrushStyle fBrushStyle = bsSolid;
  bool fBrushSet = false, fBrushMade = false;
  TFont fFont;
  int32_t fEscapement = 0;
  bool fFontSet = false, fFontMade = false;
  TRegionFill fFill = rfAlternate;
  bool fFillSet = false;
  TColor fTextColor = clBlack;
  bool fTextColorSet = false;
  int fBkOpaque = 0;
  TColor fBkColor = clWhite;
  bool fBkColorSet = false;
};

metafile_detail::WriterHolder::WriterHolder(int32_t Width, int32_t Height, int32_t Dpi)
    : HeldWriter(std::make_unique<TEmfWriter>(Width, Height, Dpi))
{
  // Writes the header before the canvas base is built, so no drawing can come ahead of it.
  HeldWriter->Start();
}

// Defined here because the unique_ptr needs the complete TEmfWriter to delete it, and the header
// only declares that class.
metafile_detail::WriterHolder::~WriterHolder() = default;

// WriterHolder is the first base, so the writer exists before TVectorCanvas receives it and is
// destroyed after it.
TMetafileCanvas::TMetafileCanvas(int32_t Width, int32_t Height, int32_t Dpi)
    : WriterHolder(Width, Height, Dpi), TVectorCanvas(*HeldWriter, Width, Height, Dpi)
{
}

TMetafileCanvas::~TMetafileCanvas() = default;

TMetafile TMetafileCanvas::Close() { return HeldWriter->Finish(); }

// Drops to 0 after Close, which empties the buffer.
qsizetype TMetafileCanvas::RecordedBytes() const { return HeldWriter->Size(); }
