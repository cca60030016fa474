/*
 * Converts a Windows metafile held in memory to an enhanced metafile. A first pass reads the
 * headers, checks the size of every record up to the end record and settles the picture's box; the
 * second writes a prologue for that box and translates the records one by one, and the end record
 * and the header totals come last. The second pass trusts the sizes the first has checked, so the
 * order is fixed. Broken structure raises an error, while a single record with too few parameters
 * is skipped. Mapping, saved states and object slots are followed along the way, since later
 * records depend on them.
 */
#include "platform/WmfPlayer.h"

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/Cp1254.h"
#include "platform/Metafile.h"

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

namespace {

/// Key of the placeable header that may stand before the metafile header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kPlaceableSize = 22;
constexpr uint32_t kHeaderSize = 18;
/// Object slots beyond this are not kept (a create that finds no free slot is ignored).
constexpr uint32_t kMaxSlots = 4096;
/// Saved states beyond this are not kept.
constexpr size_t kMaxSavedStates = 10000;
/// Logical units per inch of a plain metafile (no placeable header): screen pixels.
constexpr int32_t kPlainUnitsPerInch = 96;
/// The converted picture may not grow past this.
constexpr qsizetype kMaxEnhancedBytes = 256LL * 1024 * 1024;

// Being marked as not returning, it lets callers go on after a failed check without a return of
// their own.
[[noreturn]] void Refuse(const QString& Reason)
{
  throw EMetafileError(QStringLiteral("Geçersiz ya da bozuk Windows meta dosyası: %1").arg(Reason));
}

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment;
// after a 22-byte placeable header the records need not start on a multiple of four.
uint16_t U16At(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }
uint32_t U32At(const uint8_t* P) { return uint32_t(U16At(P)) | (uint32_t(U16At(P + 2)) << 16); }

/// One record: its parameter words after the six bytes of size and function.
/// Every read is checked against the record's size (itself checked against
/// the data before the record is looked at).
struct TWmfRecord {
  // Points into the metafile's own bytes. Bytes covers the whole record, the six leading ones
  // included, and must be at least 6 or Words would wrap around.
  const uint8_t* Data = nullptr;
  uint32_t Bytes = 0;
  uint16_t Function = 0;

  /// Number of parameter words.
  uint32_t Words() const { return (Bytes - 6) / 2; }
  bool Has(uint32_t N) const { return Words() >= N; }
  // A word past the end reads as 0 instead of failing, so cases that must tell a missing value
  // from a zero ask Has or At first.
  int16_t W(uint32_t I) const { return I < Words() ? int16_t(U16At(Data + 6 + 2 * I)) : 0; }
  uint16_t UW(uint32_t I) const { return uint16_t(W(I)); }
  uint32_t DW(uint32_t I) const { return uint32_t(UW(I)) | (uint32_t(UW(I + 1)) << 16); }
  /// Parameter bytes from word I on (Length of them), or nullptr when they are not all there.
  const uint8_t* At(uint32_t I, uint64_t Length) const
  {
    // Worked out in 64 bits so that a large count taken from the file cannot wrap and pass the
    // test. A Length of 0 just behind the last word still gives a pointer, to the record's end.
    const uint64_t from = 6 + uint64_t(I) * 2;
    return from + Length <= Bytes ? Data + from : nullptr;
  }
};

U_POINTL Pt(int32_t X, int32_t Y) { return U_POINTL{X, Y}; }

/// A rectangle stored as bottom, right, top, left from word I on.
U_RECTL RectReversed(const TWmfRecord& R, uint32_t I)
{
  // The words 40, 30, 20, 10 give left 10, top 20, right 30 and bottom 40.
  return U_RECTL{R.W(I + 3), R.W(I + 2), R.W(I + 1), R.W(I)};
}

// The box is widened to 32 bits as the enhanced records want it; an empty list gives an all-zero
// box.
U_RECTL BoundsOf(const std::vector<U_POINT16>& P)
{
  U_RECTL r{0, 0, 0, 0};
  if (P.empty())
    return r;
  r.left = r.right = P[0].x;
  r.top = r.bottom = P[0].y;
  for (const U_POINT16& q : P) {
    r.left = std::min<int32_t>(r.left, q.x);
    r.right = std::max<int32_t>(r.right, q.x);
    r.top = std::min<int32_t>(r.top, q.y);
    r.bottom = std::max<int32_t>(r.bottom, q.y);
  }
  return r;
}

/// Window and viewport of the mapping, followed through the offset and
/// scale records (the enhanced metafile gets their results).
struct TMapping {
  int32_t WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  int32_t VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
};

// skOther marks an object that holds a slot but has no counterpart in the enhanced metafile, so it
// can be deleted but not selected.
enum TSlotKind : uint8_t { skFree, skPen, skBrush, skFont, skOther };

// Made for one conversion: the output, the slots and the mapping are not reset. It keeps a pointer
// to the caller's bytes, which must stay alive and unchanged until Convert returns.
class TWmfConverter {
public:
  explicit TWmfConverter(const QByteArray& Wmf)
      : fData(reinterpret_cast<const uint8_t*>(Wmf.constData())), fSize(uint64_t(Wmf.size()))
  {
  }

  QByteArray Convert()
  {
    ReadHeaders();
    Start();
    // The records were checked by ReadHeaders: the walk stays inside the data.
    for (uint64_t pos = fFirstRecord; fSize - pos >= 6;) {
      // The size is stored in 16-bit words, hence the doubling; the function number follows it at
      // byte 4.
      const TWmfRecord r{fData + pos, U32At(fData + pos) * 2, U16At(fData + pos + 4)};
      if (r.Function == 0)
        break;
      Play(r);
      pos += r.Bytes;
    }
    return Finish();
  }

private:
  void ReadHeaders()
  {
    uint64_t pos = 0;
    int32_t unitsPerInch = kPlainUnitsPerInch;
    bool placeable = false;
    int32_t boxL = 0, boxT = 0, boxR = 0, boxB = 0;
    if (fSize >= 4 && U32At(fData) == kPlaceableKey) {
      if (fSize < kPlaceableSize + kHeaderSize)
        Refuse(QStringLiteral("başlık eksik"));
      placeable = true;
      // The box is stored as signed 16-bit left, top, right and bottom, and the units per inch
      // after it as unsigned.
      boxL = int16_t(U16At(fData + 6));
      boxT = int16_t(U16At(fData + 8));
      boxR = int16_t(U16At(fData + 10));
      boxB = int16_t(U16At(fData + 12));
      unitsPerInch = U16At(fData + 14);
      if (unitsPerInch == 0)
        Refuse(QStringLiteral("inç başına birim sıfır"));
      pos = kPlaceableSize;
    }
    if (fSize - pos < kHeaderSize)
      Refuse(QStringLiteral("başlık eksik"));
    const uint8_t* h = fData + pos;
    const uint16_t type = U16At(h), headerWords = U16At(h + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
      Refuse(QStringLiteral("WMF başlığı yok"));
    // The header's object count sets how many slots there are. It comes from the file, so it is
    // capped before the tables are sized by it.
    fSlots = std::min<uint32_t>(U16At(h + 10), kMaxSlots);
    pos += kHeaderSize;
    fFirstRecord = pos;

    // Every record's size is checked against the data before anything is
    // converted; the walk ends at the end-of-file record.
    bool sawWindowOrg = false, sawWindowExt = false;
    int32_t orgX = 0, orgY = 0, extX = 0, extY = 0;
    bool eof = false;
    uint64_t count = 0;
    while (!eof) {
      // The position never passes the end, because each size is tested before it is added; the
      // subtraction therefore cannot wrap. Data that runs out before an end record is refused.
      if (fSize - pos < 6)
        Refuse(QStringLiteral("dosya sonu kaydı yok"));
      const uint64_t bytes = uint64_t(U32At(fData + pos)) * 2;
      TWmfRecord r{fData + pos, 0, U16At(fData + pos + 4)};
      // Less than 6 bytes cannot hold the size and the function, and a size of zero would keep the
      // walk on the same record for ever.
      if (bytes < 6 || bytes > fSize - pos)
        Refuse(QStringLiteral("kayıt %1 boyu hatalı (%2 sözcük)").arg(count).arg(bytes / 2));
      r.Bytes = uint32_t(bytes);
      if (r.Function == 0) {
        eof = true;
      } else {
        // The low byte alone tells the record types apart here.
        const uint8_t kind = uint8_t(r.Function & U_WMR_MASK);
        if (kind == U_WMR_SETWINDOWORG && !sawWindowOrg && r.Has(2)) {
          sawWindowOrg = true;
          orgY = r.W(0);
          orgX = r.W(1);
        } else if (kind == U_WMR_SETWINDOWEXT && !sawWindowExt && r.Has(2)) {
          sawWindowExt = true;
          extY = r.W(0);
          extX = r.W(1);
        }
      }
      ++count;
      pos += bytes;
    }
    // Without a placeable header the box comes from the first window origin and extent found. A
    // missing origin counts as 0, 0, but a missing extent leaves no size to go by.
    if (!placeable) {
      if (!sawWindowExt)
        Refuse(QStringLiteral("resmin boyu bilinmiyor (yerleştirilebilir başlık ya da pencere boyu kaydı yok)"));
      boxL = orgX;
      boxT = orgY;
      boxR = orgX + extX;
      boxB = orgY + extY;
    }
    // Sorts the sides, so a box given upside down still has positive measures: an origin of 0 with
    // a height of -600 gives top -600 and height 600.
    fBoxX = std::min(boxL, boxR);
    fBoxY = std::min(boxT, boxB);
    fBoxW = std::abs(boxR - boxL);
    fBoxH = std::abs(boxB - boxT);
    if (fBoxW == 0 || fBoxH == 0)
      Refuse(QStringLiteral("resmin genişliği ya da yüksekliği sıfır"));
    fUnitsPerInch = unitsPerInch;
    // Slots are numbered from 0, and fFree and fKinds must agree: a slot is in the set exactly
    // while its kind is skFree.
    for (uint32_t i = 0; i < fSlots; ++i)
      fFree.insert(i);
    fKinds.assign(fSlots, skFree);
  }

  /// The header and the prologue: a reference device of UnitsPerInch pixels
  /// per inch, so that one logical unit of the box is one device pixel, and
  /// the box mapped onto it as a placeable metafile is played.
  void Start()
  {
    // The reference device is declared 254 mm wide and high, which is ten inches, so ten times the
    // units per inch are its pixels: 960 at 96 units.
    const int32_t devPerTenInches = fUnitsPerInch * 10;
    const U_RECTL bounds{0, 0, fBoxW, fBoxH};
    // The frame is in hundredths of a millimetre, 2540 to the inch: a box 960 wide at 96 units per
    // inch gives 25400.
    const U_RECTL frame{0, 0, int32_t(std::lround(fBoxW * 2540.0 / fUnitsPerInch)),
                        int32_t(std::lround(fBoxH * 2540.0 / fUnitsPerInch))};
    Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(devPerTenInches, devPerTenInches),
                           sizel_set(254, 254), 0));
    // The window is the box and the viewport has the same size at 0, 0, so the box's top-left
    // corner lands on the device's origin without scaling.
    fMap.WinOrgX = fBoxX;
    fMap.WinOrgY = fBoxY;
    fMap.WinExtX = fBoxW;
    fMap.WinExtY = fBoxH;
    fMap.VpExtX = fBoxW;
    fMap.VpExtY = fBoxH;
    // Set before the extents, since window and viewport extents are ignored in the fixed mapping
    // modes.
    Append(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    EmitMapping();
  }

  // Writes all four values whichever of them changed, so offsets and scalings reach the output as
  // absolute results.
  void EmitMapping()
  {
    Append(U_EMRSETWINDOWORGEX_set(Pt(fMap.WinOrgX, fMap.WinOrgY)));
    Append(U_EMRSETWINDOWEXTEX_set(sizel_set(fMap.WinExtX, fMap.WinExtY)));
    Append(U_EMRSETVIEWPORTORGEX_set(Pt(fMap.VpOrgX, fMap.VpOrgY)));
    Append(U_EMRSETVIEWPORTEXTEX_set(sizel_set(fMap.VpExtX, fMap.VpExtY)));
  }

  QByteArray Finish()
  {
    // Type, size, no palette entries, their offset, and the size repeated as the last value, as
    // the end record requires.
    const uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
    AppendRaw(reinterpret_cast<const char*>(eof), sizeof eof);
    char* head = fOut.data();
    // Total bytes, record count and handle count are not known until now, so they are filled into
    // the header that Start wrote first. The end record must already be appended to be counted.
    // One handle is added because number 0 stands for the metafile itself.
    qToLittleEndian<uint32_t>(uint32_t(fOut.size()), head + 48);
    qToLittleEndian<uint32_t>(fCount, head + 52);
    qToLittleEndian<uint16_t>(uint16_t(fSlots + 1), head + 56);
    return fOut;
  }

  void Append(char* Record)
  {
    // A builder that fails returns null, and its record is then left out. Otherwise the memory is
    // taken over and freed after copying.
    if (Record == nullptr)
      return;
    uint32_t size = 0;
    std::memcpy(&size, Record + 4, 4);
    AppendRaw(Record, qFromLittleEndian<uint32_t>(size));
    std::free(Record);
  }

  void AppendRaw(const char* Data, uint32_t Size)
  {
    // Tested before the append, so the output never grows past the limit. The conversion is given
    // up rather than cut short.
    if (fOut.size() + qsizetype(Size) > kMaxEnhancedBytes)
      Refuse(QStringLiteral("resim çok büyük"));
    fOut.append(Data, qsizetype(Size));
    ++fCount;
  }

  /// A record made of 32-bit values after its type and size.
  void AppendValues(uint32_t Type, const std::vector<uint32_t>& Values)
  {
    // The size covers the type and size fields as well: two values make 8 + 4 * 2 = 16 bytes.
    std::vector<uint32_t> r{Type, uint32_t(8 + 4 * Values.size())};
    r.insert(r.end(), Values.begin(), Values.end());
    AppendRaw(reinterpret_cast<const char*>(r.data()), uint32_t(r.size() * 4));
  }

  /// The points of a POLYGON or POLYLINE record (count, then x, y pairs).
  bool Points(const TWmfRecord& R, uint32_t CountWord, uint32_t Count, std::vector<U_POINT16>& Out) const
  {
    // The whole list must lie inside the record. Without this test the missing coordinates would
    // read as zeros and draw lines to the origin.
    if (!R.At(CountWord + 1, uint64_t(Count) * 4))
      return false;
    Out.clear();
    Out.reserve(Count);
    for (uint32_t i = 0; i < Count; ++i)
      Out.push_back(U_POINT16{R.W(CountWord + 1 + 2 * i), R.W(CountWord + 2 + 2 * i)});
    return true;
  }

  int32_t NewSlot(TSlotKind Kind)
  {
    if (fFree.empty())
      return -1;
    // The format does not store handle numbers: a new object takes the lowest free one, and later
    // records count on it. With slots 0 to 2 in use and 1 deleted, the next object gets 1, so the
    // set must stay ordered.
    const uint32_t slot = *fFree.begin();
    fFree.erase(fFree.begin());
    fKinds[slot] = Kind;
    return int32_t(slot);
  }

  void Text(int32_t X, int32_t Y, const uint8_t* Bytes, uint32_t Length, uint32_t Options, const U_RECTL& Box)
  {
    const QString text = Cp1254ToQString(reinterpret_cast<const char*>(Bytes), qsizetype(Length));
    std::vector<uint16_t> chars(text.utf16(), text.utf16() + text.size());
    std::vector<uint32_t> dx(chars.size() + 1, 0);
    // The closing zero is added after the advances are sized and is not counted in the length
    // passed below.
    chars.push_back(0);
    char* t = emrtext_set(Pt(X, Y), U_NUM_STR(text.size()), 2, chars.data(), Options & (U_ETO_OPAQUE | U_ETO_CLIPPED),
                          Box, dx.data());
    if (t == nullptr)
      return;
    Append(U_EMREXTTEXTOUTW_set(U_RECTL{0, 0, -1, -1}, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
    std::free(t);
  }

  /// A device-independent bitmap (header, colours, bits) stretched from the
  /// source rectangle onto the destination: one STRETCHDIBITS record.
  void Bitmap(const uint8_t* Dib, uint64_t DibBytes, uint32_t Usage, uint32_t Rop, int32_t XDest, int32_t YDest,
              int32_t CxDest, int32_t CyDest, int32_t XSrc, int32_t YSrc, int32_t CxSrc, int32_t CySrc)
  {
    if (DibBytes < 40 || Usage != U_DIB_RGB_COLORS)
      return;
    const uint32_t headerSize = U32At(Dib);
    // Headers shorter than 40 bytes have another layout, so the fields read below would not be
    // where they are expected.
    if (headerSize < 40 || headerSize > DibBytes)
      return;
    const uint32_t bpp = U16At(Dib + 14), compression = U32At(Dib + 16), used = U32At(Dib + 32);
    // A count of 0 means the full table for up to 8 bits per pixel, so 4 bits give 16 colours, and
    // no table for deeper images.
    uint64_t colours = used != 0 ? used : (bpp <= 8 ? (uint64_t(1) << bpp) : 0);
    if (colours > 256)
      return;
    // With bit fields, three 4-byte masks follow a plain 40-byte header; longer headers hold the
    // masks inside themselves.
    const uint64_t masks = headerSize == 40 && compression == U_BI_BITFIELDS ? 12 : 0;
    // Everything before the pixels: an 8-bit image with a full table has 40 + 256 * 4 = 1064 bytes
    // here, and what remains is taken as pixels.
    const uint64_t bmi = headerSize + masks + colours * 4;
    if (bmi > DibBytes)
      return;
    const uint64_t bits = DibBytes - bmi;
    // Both parts are rounded up to four bytes, so 30 bytes of pixels occupy 32. The filler comes
    // from the zero-filled record.
    const uint64_t bmiPadded = (bmi + 3) / 4 * 4, bitsPadded = (bits + 3) / 4 * 4;
    const uint64_t size = 80 + bmiPadded + bitsPadded;
    if (size > uint64_t(kMaxEnhancedBytes))
      return;
    QByteArray r(qsizetype(size), '\0');
    auto put = [&](uint32_t Offset, uint32_t V) { qToLittleEndian<uint32_t>(V, r.data() + Offset); };
    put(0, U_EMR_STRETCHDIBITS);
    put(4, uint32_t(size));
    put(8, uint32_t(XDest));  // bounds: the destination's corners
    put(12, uint32_t(YDest));
    put(16, uint32_t(XDest + CxDest));
    put(20, uint32_t(YDest + CyDest));
    put(24, uint32_t(XDest));
    put(28, uint32_t(YDest));
    put(32, uint32_t(XSrc));
    put(36, uint32_t(YSrc));
    put(40, uint32_t(CxSrc));
    put(44, uint32_t(CySrc));
    // The offsets count from the start of the record, whose fixed part is 80 bytes. The pixels
    // begin behind the padded header, but the two sizes are given without padding.
    put(48, 80);
    put(52, uint32_t(bmi));
    put(56, uint32_t(80 + bmiPadded));
    put(60, uint32_t(bits));
    put(64, Usage);
    put(68, Rop);
    put(72, uint32_t(CxDest));
    put(76, uint32_t(CyDest));
    std::memcpy(r.data() + 80, Dib, size_t(bmi));
    std::memcpy(r.data() + 80 + bmiPadded, Dib + bmi, size_t(bits));
    AppendRaw(r.constData(), uint32_t(size));
  }

  void Play(const TWmfRecord& R);

  const uint8_t* fData;
  uint64_t fSize;
  uint64_t fFirstRecord = 0;
  int32_t fBoxX = 0, fBoxY = 0, fBoxW = 0, fBoxH = 0, fUnitsPerInch = kPlainUnitsPerInch;
  uint32_t fSlots = 0;
  std::set<uint32_t> fFree;
  std::vector<uint8_t> fKinds;
  TMapping fMap;
  // Mapping at each save. A save past the limit is left out both here and in the output, so the
  // two stacks keep the same depth.
  std::vector<TMapping> fSaved;
  QByteArray fOut;
  uint32_t fCount = 0;
};

void TWmfConverter::Play(const TWmfRecord& R)
{
  std::vector<U_POINT16> pts;
  switch (uint8_t(R.Function & U_WMR_MASK)) {
  // --- attributes ----------------------------------------------------------
  case U_WMR_SETBKCOLOR:
    // The colour is one 32-bit value with red in the lowest byte, then green and blue.
    if (R.Has(2))
      Append(U_EMRSETBKCOLOR_set(colorref_set(uint8_t(R.DW(0)), uint8_t(R.DW(0) >> 8), uint8_t(R.DW(0) >> 16))));
    break;
  case U_WMR_SETTEXTCOLOR:
    if (R.Has(2))
      Append(U_EMRSETTEXTCOLOR_set(colorref_set(uint8_t(R.DW(0)), uint8_t(R.DW(0) >> 8), uint8_t(R.DW(0) >> 16))));
    break;
  case U_WMR_SETBKMODE:
    if (R.Has(1))
      Append(U_EMRSETBKMODE_set(R.UW(0)));
    break;
  case U_WMR_SETPOLYFILLMODE:
    if (R.Has(1))
      Append(U_EMRSETPOLYFILLMODE_set(R.UW(0)));
    break;
  case U_WMR_SETTEXTALIGN:
    if (R.Has(1))
      Append(U_EMRSETTEXTALIGN_set(R.UW(0)));
    break;
  case U_WMR_SETROP2:
    if (R.Has(1))
      Append(U_EMRSETROP2_set(R.UW(0)));
    break;

  // --- mapping -------------------------------------------------------------
  case U_WMR_SETMAPMODE:
    if (R.Has(1) && R.UW(0) >= U_MM_MIN && R.UW(0) <= U_MM_MAX)
      Append(U_EMRSETMAPMODE_set(R.UW(0)));
    break;
  case U_WMR_SETWINDOWORG:
  case U_WMR_SETWINDOWEXT:
  case U_WMR_SETVIEWPORTORG:
  case U_WMR_SETVIEWPORTEXT:
  case U_WMR_OFFSETWINDOWORG:
  case U_WMR_OFFSETVIEWPORTORG: {
    if (!R.Has(2))
      break;
    // Parameters are stored last argument first, so y comes before x here and in the move, line
    // and clip offset records.
    const int32_t y = R.W(0), x = R.W(1);
    switch (uint8_t(R.Function & U_WMR_MASK)) {
    case U_WMR_SETWINDOWORG: fMap.WinOrgX = x; fMap.WinOrgY = y; break;
    case U_WMR_SETWINDOWEXT: fMap.WinExtX = x; fMap.WinExtY = y; break;
    case U_WMR_SETVIEWPORTORG: fMap.VpOrgX = x; fMap.VpOrgY = y; break;
    case U_WMR_SETVIEWPORTEXT: fMap.VpExtX = x; fMap.VpExtY = y; break;
    case U_WMR_OFFSETWINDOWORG: fMap.WinOrgX += x; fMap.WinOrgY += y; break;
    default: fMap.VpOrgX += x; fMap.VpOrgY += y; break;
    }
    EmitMapping();
    break;
  }
  case U_WMR_SCALEWINDOWEXT:
  case U_WMR_SCALEVIEWPORTEXT: {
    // yDenom, yNum, xDenom, xNum; a zero denominator leaves the extent.
    if (!R.Has(4) || R.W(0) == 0 || R.W(2) == 0)
      break;
    const bool window = uint8_t(R.Function & U_WMR_MASK) == U_WMR_SCALEWINDOWEXT;
    int32_t& ex = window ? fMap.WinExtX : fMap.VpExtX;
    int32_t& ey = window ? fMap.WinExtY : fMap.VpExtY;
    // Multiplied in 64 bits before dividing, which keeps the fraction's precision: 1000 scaled by
    // 3/4 gives 750. The clamp holds repeated scaling within 32 bits.
    ex = int32_t(std::clamp<int64_t>(int64_t(ex) * R.W(3) / R.W(2), INT32_MIN, INT32_MAX));
    ey = int32_t(std::clamp<int64_t>(int64_t(ey) * R.W(1) / R.W(0), INT32_MIN, INT32_MAX));
    EmitMapping();
    break;
  }
  case U_WMR_SAVEDC:
    if (fSaved.size() < kMaxSavedStates) {
      fSaved.push_back(fMap);
      Append(U_EMRSAVEDC_set());
    }
    break;
  case U_WMR_RESTOREDC: {
    if (!R.Has(1))
      break;
    const int32_t n = R.W(0);
    // A negative number counts back from the newest state and a positive one names a state from 1
    // up. With three saved, -1 gives index 2 and 1 gives index 0; 0 gives -1 and is ignored.
    const int64_t target = n < 0 ? int64_t(fSaved.size()) + n : int64_t(n) - 1;
    if (target < 0 || target >= int64_t(fSaved.size()))
      break;
    fMap = fSaved[size_t(target)];
    // Drops the restored state together with those saved after it, so it cannot be restored twice.
    fSaved.resize(size_t(target));
    Append(U_EMRRESTOREDC_set(n));
    break;
  }

  // --- objects -------------------------------------------------------------
  case U_WMR_CREATEPENINDIRECT: {
    if (!R.Has(5))
      break;
    const int32_t slot = NewSlot(skPen);
    if (slot < 0)
      break;
    const uint32_t c = R.DW(3);
    // Enhanced handles start at 1, so a slot is shifted by one here and in the other object
    // records. Of the pen's width point, just x is used.
    Append(U_EMRCREATEPEN_set(uint32_t(slot + 1), logpen_set(R.UW(0), U_POINT{R.W(1), 0},
                                                             colorref_set(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)))));
    break;
  }
  case U_WMR_CREATEBRUSHINDIRECT: {
    if (!R.Has(4))
      break;
    const int32_t slot = NewSlot(skBrush);
    if (slot < 0)
      break;
    const uint32_t c = R.DW(1);
    uint32_t style = R.UW(0);
    // Brush styles other than solid, null and hatched are played as solid in the record's colour.
    if (style != U_BS_SOLID && style != U_BS_NULL && style != U_BS_HATCHED)
      style = U_BS_SOLID;
    Append(U_EMRCREATEBRUSHINDIRECT_set(uint32_t(slot + 1),
                                        logbrush_set(style, colorref_set(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)), R.UW(3))));
    break;
  }
  case U_WMR_CREATEFONTINDIRECT: {
    if (!R.Has(9))
      break;
    const int32_t slot = NewSlot(skFont);
    if (slot < 0)
      break;
    // Eight single-byte settings packed into words 5 to 8, from italic to pitch and family. The
    // test for nine words above guarantees they are there.
    const uint8_t* flags = R.At(5, 8);
    // The face name: up to 32 bytes, ended by a zero or by the record.
    const uint32_t faceRoom = std::min<uint32_t>(32, (R.Words() - 9) * 2);
    const uint8_t* faceBytes = R.At(9, faceRoom);
    uint32_t faceLength = 0;
    while (faceBytes && faceLength < faceRoom && faceBytes[faceLength] != 0)
      ++faceLength;
    std::u16string face = faceBytes ? Cp1254ToQString(reinterpret_cast<const char*>(faceBytes), faceLength).left(31).toStdU16String()
                                    : std::u16string();
    // The font structure takes exactly 32 characters, so a short name is filled up with zeros; the
    // cut to 31 keeps at least one at the end.
    face.resize(32, u'\0');
    const U_LOGFONT lf = logfont_set(R.W(0), R.W(1), R.W(2), R.W(3), R.W(4), flags[0], flags[1], flags[2], flags[3],
                                     flags[4], flags[5], flags[6], flags[7], reinterpret_cast<uint16_t*>(face.data()));
    Append(U_EMREXTCREATEFONTINDIRECTW_set(uint32_t(slot + 1), reinterpret_cast<const char*>(&lf), nullptr));
    break;
  }
  case U_WMR_CREATEPALETTE:
  case U_WMR_CREATEPATTERNBRUSH:
  case U_WMR_DIBCREATEPATTERNBRUSH:
  case U_WMR_CREATEREGION:
    // Objects not played still take their slot: later handles count on it.
    NewSlot(skOther);
    break;
  case U_WMR_SELECTOBJECT:
    // Selecting an object that is not played leaves the previous one in use, since the output has
    // no handle to select.
    if (R.Has(1) && R.UW(0) < fSlots && fKinds[R.UW(0)] != skFree && fKinds[R.UW(0)] != skOther)
      Append(U_EMRSELECTOBJECT_set(uint32_t(R.UW(0)) + 1));
    break;
  case U_WMR_DELETEOBJECT:
    // The slot is freed for skOther too, though no record is written: the next create must find
    // the same lowest free slot as the metafile's writer did.
    if (R.Has(1) && R.UW(0) < fSlots && fKinds[R.UW(0)] != skFree) {
      if (fKinds[R.UW(0)] != skOther)
        Append(U_EMRDELETEOBJECT_set(uint32_t(R.UW(0)) + 1));
      fKinds[R.UW(0)] = skFree;
      fFree.insert(R.UW(0));
    }
    break;

  // --- clipping ------------------------------------------------------------
  case U_WMR_INTERSECTCLIPRECT:
    if (R.Has(4))
      Append(U_EMRINTERSECTCLIPRECT_set(RectReversed(R, 0)));
    break;
  case U_WMR_EXCLUDECLIPRECT:
    if (R.Has(4))
      Append(U_EMREXCLUDECLIPRECT_set(RectReversed(R, 0)));
    break;
  case U_WMR_OFFSETCLIPRGN:
    if (R.Has(2))
      Append(U_EMROFFSETCLIPRGN_set(Pt(R.W(1), R.W(0))));
    break;
  case U_WMR_SELECTCLIPREGION:
    // Regions are not played: the clip goes back to the whole picture.
    AppendValues(U_EMR_EXTSELECTCLIPRGN, {0, U_RGN_COPY});
    break;

  // --- lines and shapes ----------------------------------------------------
  case U_WMR_MOVETO:
    if (R.Has(2))
      Append(U_EMRMOVETOEX_set(Pt(R.W(1), R.W(0))));
    break;
  case U_WMR_LINETO:
    if (R.Has(2))
      Append(U_EMRLINETO_set(Pt(R.W(1), R.W(0))));
    break;
  case U_WMR_POLYGON:
  case U_WMR_POLYLINE:
    if (R.Has(1) && Points(R, 0, R.UW(0), pts) && !pts.empty()) {
      const bool polygon = uint8_t(R.Function & U_WMR_MASK) == U_WMR_POLYGON;
      Append(polygon ? U_EMRPOLYGON16_set(BoundsOf(pts), uint32_t(pts.size()), pts.data())
                     : U_EMRPOLYLINE16_set(BoundsOf(pts), uint32_t(pts.size()), pts.data()));
    }
    break;
  case U_WMR_POLYPOLYGON: {
    if (!R.Has(1))
      break;
    // The number of polygons comes first, then one point count for each, then all the points in a
    // row.
    const uint32_t polys = R.UW(0);
    if (polys == 0 || !R.At(1, uint64_t(polys) * 2))
      break;
    std::vector<uint32_t> counts(polys);
    // Up to 65535 counts of up to 65535 points do not fit in 32 bits once multiplied by 4, so the
    // sum is kept in 64.
    uint64_t total = 0;
    for (uint32_t i = 0; i < polys; ++i) {
      counts[i] = R.UW(1 + i);
      total += counts[i];
    }
    // Proved before the reserve, so memory is asked for just when the record really holds the
    // points. With counts 3 and 4 the points take words 3 to 16.
    if (!R.At(1 + polys, total * 4))
      break;
    pts.reserve(size_t(total));
    for (uint64_t i = 0; i < total; ++i)
      pts.push_back(U_POINT16{R.W(uint32_t(1 + polys + 2 * i)), R.W(uint32_t(2 + polys + 2 * i))});
    Append(U_EMRPOLYPOLYGON16_set(BoundsOf(pts), polys, counts.data(), uint32_t(total), pts.data()));
    break;
  }
  case U_WMR_RECTANGLE:
    if (R.Has(4))
      Append(U_EMRRECTANGLE_set(RectReversed(R, 0)));
    break;
  case U_WMR_ELLIPSE:
    if (R.Has(4))
      Append(U_EMRELLIPSE_set(RectReversed(R, 0)));
    break;
  case U_WMR_ROUNDRECT:
    // height, width of the corner ellipse, then the box.
    if (R.Has(6))
      Append(U_EMRROUNDRECT_set(RectReversed(R, 2), sizel_set(R.W(1), R.W(0))));
    break;
  case U_WMR_ARC:
  case U_WMR_CHORD:
  case U_WMR_PIE: {
    // yEnd, xEnd, yStart, xStart, then the box.
    if (!R.Has(8))
      break;
    const U_RECTL box = RectReversed(R, 4);
    const U_POINTL start = Pt(R.W(3), R.W(2)), end = Pt(R.W(1), R.W(0));
    const uint8_t kind = uint8_t(R.Function & U_WMR_MASK);
    Append(kind == U_WMR_ARC     ? U_EMRARC_set(box, start, end)
           : kind == U_WMR_CHORD ? U_EMRCHORD_set(box, start, end)
                                 : U_EMRPIE_set(box, start, end));
    break;
  }

  // --- text ----------------------------------------------------------------
  case U_WMR_TEXTOUT: {
    // length, the string padded to whole words, y, x.
    if (!R.Has(1))
      break;
    const uint32_t length = R.UW(0);
    // An odd length is rounded up to whole words: 5 characters take 3 words, which puts y in word
    // 4 and x in word 5.
    const uint32_t words = (length + 1) / 2;
    const uint8_t* s = R.At(1, length);
    if (!s || !R.Has(3 + words))
      break;
    Text(R.W(2 + words), R.W(1 + words), s, length, 0, U_RECTL{0, 0, -1, -1});
    break;
  }
  case U_WMR_EXTTEXTOUT: {
    // y, x, length, options, [box when opaque or clipped], string, [advances].
    if (!R.Has(4))
      break;
    const uint32_t length = R.UW(2), options = R.UW(3);
    const bool boxed = (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) != 0;
    const uint32_t first = boxed ? 8 : 4;
    if (boxed && !R.Has(8))
      break;
    // This box is stored as left, top, right, bottom, unlike those of the shape records. Without
    // one the string starts at word 4 and an empty box is passed on.
    const U_RECTL box = boxed ? U_RECTL{R.W(4), R.W(5), R.W(6), R.W(7)} : U_RECTL{0, 0, -1, -1};
    const uint8_t* s = R.At(first, length);
    if (!s)
      break;
    Text(R.W(1), R.W(0), s, length, options, box);
    break;
  }

  // --- pictures ------------------------------------------------------------
  case U_WMR_STRETCHDIB: {
    // rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB.
    if (!R.Has(11))
      break;
    const uint8_t* dib = R.At(11, 0);
    // Six leading bytes and eleven parameter words come before the bitmap, so 28 is taken from the
    // record's size. The coordinates are picked from the last word backwards to get x before y.
    Bitmap(dib, R.Bytes - (6 + 22), R.UW(2), R.DW(0), R.W(10), R.W(9), R.W(8), R.W(7), R.W(6), R.W(5), R.W(4), R.W(3));
    break;
  }
  case U_WMR_DIBSTRETCHBLT: {
    // rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB (the
    // form without a bitmap paints a pattern and is not played).
    if (!R.Has(10) || R.Words() == 10 + 1)
      break;
    const uint8_t* dib = R.At(10, 0);
    Bitmap(dib, R.Bytes - (6 + 20), U_DIB_RGB_COLORS, R.DW(0), R.W(9), R.W(8), R.W(7), R.W(6), R.W(5), R.W(4), R.W(3),
           R.W(2));
    break;
  }
  case U_WMR_DIBBITBLT: {
    // rop, ySrc, xSrc, height, width, yDest, xDest, DIB.
    if (!R.Has(8) || R.Words() == 8 + 1)
      break;
    const uint8_t* dib = R.At(8, 0);
    // A plain copy has one size, so words 5 and 4 serve as width and height of both destination
    // and source.
    Bitmap(dib, R.Bytes - (6 + 16), U_DIB_RGB_COLORS, R.DW(0), R.W(7), R.W(6), R.W(5), R.W(4), R.W(3), R.W(2), R.W(5),
           R.W(4));
    break;
  }
  default: break; // records not played are skipped
  }
}

} // namespace

// Raises EMetafileError when the headers or record sizes are refused or the result grows too big,
// so a caller gets a whole picture or none.
QByteArray WindowsMetafileToEnhanced(const QByteArray& Wmf)
{
  TWmfConverter converter(Wmf);
  return converter.Convert();
}
