// Enhanced-metafile import: the records of a metafile become editable
// figures (polylines, curved polylines, ellipses, rectangles, arcs, texts),
// grouped and placed on the page. A small interpreter keeps the pens,
// brushes, saved states, mapping and open path between records.

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Metafile.h"

namespace {

/// Most pens and brushes, and most saved states, one import keeps; further ones are ignored.
constexpr size_t kMaxImportObjects = 500;

/// Values of a record, read little-endian; 0 past the record's end.
struct TRecordView {
  // Held by reference, so a view must not outlive the record it was made from; Record builds one
  // for each call.
  const TMetafileRecord& R;
  int32_t I32(uint32_t Offset) const
  {
    // The sum is made in 64 bits so that an offset near the 32-bit limit, which a record can
    // supply itself, cannot wrap round and pass the check.
    if (uint64_t(Offset) + 4 > R.Size)
      return 0;
    int32_t v;
    // The bytes are copied because a record's offset need not be aligned for a 32-bit read.
    std::memcpy(&v, R.Data + Offset, 4);
    return v;
  }
  uint32_t U32(uint32_t Offset) const { return static_cast<uint32_t>(I32(Offset)); }
  int16_t I16(uint32_t Offset) const
  {
    if (uint64_t(Offset) + 2 > R.Size)
      return 0;
    int16_t v;
    std::memcpy(&v, R.Data + Offset, 2);
    return v;
  }
  /// A single-precision value; a value that is not finite reads 0.
  double F32(uint32_t Offset) const
  {
    const uint32_t bits = U32(Offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return std::isfinite(f) ? double(f) : 0.0;
  }
  /// Count points from Offset (32-bit or 16-bit pairs), false when they do not fit the record.
  bool Points(uint32_t Offset, uint64_t Count, bool Short, std::vector<TPoint>& Out) const
  {
    const uint64_t width = Short ? 4 : 8;
    // With Offset 28 and three 16-bit points the record must hold 28 + 3 * 4 = 40 bytes. The check
    // comes before the reserve, so a count too big for the record allocates nothing, and on false
    // Out keeps its old contents.
    if (uint64_t(Offset) + Count * width > R.Size)
      return false;
    Out.clear();
    Out.reserve(size_t(Count));
    for (uint64_t i = 0; i < Count; ++i) {
      const uint32_t o = uint32_t(Offset + i * width);
      if (Short)
        Out.push_back(TPoint{I16(o), I16(o + 2)});
      else
        Out.push_back(TPoint{I32(o), I32(o + 4)});
    }
    return true;
  }
};

// One table entry for pens and brushes alike: IsPen tells which half of the fields counts. Entries
// are referred to by their position plus one, so that 0 can mean "none selected".
struct TImportObject {
  bool IsPen = true;
  uint32_t Handle = 0;
  TPenStyle PenStyle = psSolid;
  int32_t PenWidth = 1;
  TColor PenColor = 0;
  TBrushStyle BrushStyle = bsClear;
  TColor BrushColor = 0;
  uint32_t BrushHatch = 0;
};

/// Row-vector transform (eM11, eM12, eM21, eM22, eDx, eDy).
using TXForm = std::array<double, 6>;

// With row vectors the result applies A first and B second. If A doubles and B shifts by 10, x = 3
// becomes 3 * 2 + 10 = 16; with the arguments swapped it would be (3 + 10) * 2 = 26.
TXForm Multiply(const TXForm& A, const TXForm& B)
{
  return {A[0] * B[0] + A[1] * B[2],        A[0] * B[1] + A[1] * B[3],
          A[2] * B[0] + A[3] * B[2],        A[2] * B[1] + A[3] * B[3],
          A[4] * B[0] + A[5] * B[2] + B[4], A[4] * B[1] + A[5] * B[3] + B[5]};
}

TPenStyle PenStyleOf(uint32_t Style)
{
  // The low four bits hold the line style; the higher ones carry other pen flags and would spoil
  // the comparison. A style above psInsideFrame is drawn solid.
  const uint32_t s = Style & 0xF;
  return s <= psInsideFrame ? TPenStyle(s) : psSolid;
}

TBrushStyle BrushStyleOf(uint32_t Style) { return Style <= bsDiagCross ? TBrushStyle(Style) : bsClear; }

/// Pen widths beyond this are taken as this (a hostile width must not stall the painter).
constexpr int32_t kMaxImportPenWidth = 255;

/// The state of one import run.
class TMetafileImport {
public:
  TMetafileImport(TVRDrawing& Drawing, int32_t LayerIndex, double Scale)
      : D(Drawing), Layer(LayerIndex), S(Scale), PageW(Drawing.WorkWidth()), PageH(Drawing.WorkHeight()),
        VertZero(Drawing.VerticalZero()), HorzZero(Drawing.HorizontalZero())
  {
  }

  // Applies one record to the state or to the drawing. False ends the run and is returned for the
  // end record alone.
  bool Record(const TMetafileRecord& Record);

private:
  double MapX(double X) const
  {
    const double x = X * World[0] + World[4];
    // ByMode takes the extents' ratio without its sign, so a viewport and window of opposite signs
    // are handled here as a mirrored axis. Two mirrorings cancel out: v is turned round only when
    // exactly one of the metafile and the page runs the other way. On a page 200 wide, 30 then
    // becomes 170.
    double v = ByMode(x, VX, WX);
    const bool m = (MapMode == 7 || MapMode == 8) && VX * WX < 0;
    if (int(m) != int(HorzZero))
      v = PageW - v;
    return v;
  }
  double MapY(double Y) const
  {
    const double y = Y * World[3] + World[5];
    double v = ByMode(y, VY, WY);
    // The metafile's y axis runs down in mode 1, and in modes 7 and 8 when both extents have the
    // same sign; in the other fixed modes it runs up. As in MapX, the value is mirrored on the
    // page height only when this differs from the page's own zero side.
    const bool m = MapMode == 1 || ((MapMode == 7 || MapMode == 8) && VY * WY >= 0);
    if (int(m) != int(VertZero))
      v = PageH - v;
    return v;
  }
  // Turns a logical length into page units. S is device units per millimetre, so in mode 1 with S
  // = 4 a value of 100 gives 25; mode 4 counts hundredths of an inch, so 200 gives 50.8. Window is
  // never zero, because Record ignores a zero window extent.
  double ByMode(double V, double Viewport, double Window) const
  {
    switch (MapMode) {
    case 2: return V / 10;
    case 3: return V / 100;
    case 4: return V / 100 * 25.4;
    case 5: return V / 1000 * 25.4;
    case 6: return V / 12 / S;
    case 7:
    case 8: return V * std::fabs(Viewport / Window) / S;
    default: return V / S;
    }
  }
  TDoublePoint Map(const TPoint& P) const { return DoublePoint(MapX(P.X), MapY(P.Y)); }

  TPolyline* AddPoly(const std::vector<TPoint>& Points, bool Closed, TBrushStyle Brush)
  {
    if (Points.size() < 2)
      return nullptr;
    TDoublePointArr pts;
    pts.reserve(Points.size());
    for (const TPoint& p : Points)
      pts.push_back(Map(p));
    // The count before and after tells whether a figure was really added; without that test the
    // last figure of the drawing, perhaps an older one, would be returned as the new one.
    const int32_t before = D.FigureCount();
    D.AddPolyline(Layer, pts, PenWidth, PenStyle, PenColor, rsNone, Brush, BrushColor, Closed, true);
    if (D.FigureCount() == before)
      return nullptr;
    return dynamic_cast<TPolyline*>(D.GetFigure(D.FigureCount() - 1));
  }

  // Draws the collected MOVETOEX/LINETO path, unfilled, and closed when it ends where it began. It
  // does not empty Path: the caller either starts a new one or ends the import. A lone starting
  // point draws nothing.
  void FlushPath()
  {
    if (Path.size() < 2)
      return;
    const bool closed = SamePoint(Path.front(), Path.back());
    D.AddPolyline(Layer, Path, PenWidth, PenStyle, PenColor, rsNone, bsClear, BrushColor, closed, true);
  }

  /// Anchors and control points of a Bezier record; From is the current
  /// position for the "to" records (whose anchors are points 2, 5, 8, ...).
  void Bezier(const std::vector<TPoint>& Points, bool To, bool Short)
  {
    std::vector<TPoint> anchors, controls;
    if (To)
      anchors.push_back(Current);
    for (size_t i = 0; i < Points.size(); ++i) {
      // Of seven points in a plain record, 0, 3 and 6 are anchors and 1, 2, 4 and 5 controls, so
      // segment s has controls 2s and 2s + 1.
      const bool anchor = To ? i % 3 == 2 : i % 3 == 0;
      (anchor ? anchors : controls).push_back(Points[i]);
    }
    bool closed = false;
    // The repeated end anchor is dropped because the closed polyline supplies the last side
    // itself; kept, it would add a side of no length. Four anchors thus become three with three
    // segments, the last ending at anchors.front().
    if (Short && anchors.size() >= 2 && anchors.front() == anchors.back()) {
      anchors.pop_back();
      closed = true;
    }
    // Kept beyond this record so that a following CLOSEFIGURE can close the curve; null when no
    // figure came of it.
    CurvePolyline = AddPoly(anchors, closed, BrushStyle);
    if (!CurvePolyline)
      return;
    const size_t segments = Short ? anchors.size() : anchors.size() - 1;
    for (size_t s = 0; s < segments; ++s) {
      const TPoint c1 = 2 * s < controls.size() ? controls[2 * s] : TPoint{0, 0};
      const TPoint c2 = 2 * s + 1 < controls.size() ? controls[2 * s + 1] : TPoint{0, 0};
      // The polyline numbers its segments from 1, the loop from 0.
      TPlSegment* seg = CurvePolyline->Segment(int32_t(s) + 1);
      if (!seg)
        break;
      const TPoint& end = s + 1 < anchors.size() ? anchors[s + 1] : anchors.front();
      if (Short && c1 == anchors[s] && c2 == end)
        continue;  // straight: its control points lie on its ends
      seg->Kind = skCurve;
      seg->Smooth = 1;
      CurvePolyline->SetSegmentControls(int32_t(s) + 1, Map(c1), Map(c2));
    }
  }

  // The pointer holds only until the next AddObject, which may move the table.
  const TImportObject* Entry(int32_t Number) const
  {
    return Number >= 1 && size_t(Number) <= Objects.size() ? &Objects[size_t(Number) - 1] : nullptr;
  }
  // Copies the pen into the current state and notes its number for SAVEDC. A number outside the
  // table leaves the current pen as it is.
  void UsePen(int32_t Number)
  {
    if (const TImportObject* o = Entry(Number)) {
      PenWidth = o->PenWidth;
      PenStyle = o->PenStyle;
      PenColor = o->PenColor;
      PenEntry = Number;
    }
  }
  void UseBrush(int32_t Number)
  {
    if (const TImportObject* o = Entry(Number)) {
      BrushStyle = o->BrushStyle;
      BrushColor = o->BrushColor;
      BrushEntry = Number;
    }
  }
  void AddObject(const TImportObject& O)
  {
    // Entries are only appended, never removed or reordered, so the numbers held in PenEntry,
    // BrushEntry and Saved stay valid for the whole run.
    if (Objects.size() < kMaxImportObjects)
      Objects.push_back(O);
  }

  TVRDrawing& D;
  const int32_t Layer;
  const double S;
  const double PageW, PageH;
  const TVertZero VertZero;
  const THorzZero HorzZero;

  int32_t PenWidth = 1;
  TColor PenColor = 0;
  TPenStyle PenStyle = psClear;
  TBrushStyle BrushStyle = bsClear;
  TColor BrushColor = 0xFFFFFF;
  int32_t MapMode = 1;
  // Extents of 1 make the ratio in ByMode 1 until the metafile sets its own.
  double WX = 1, WY = 1, VX = 1, VY = 1;
  TXForm World{1, 0, 0, 1, 0, 0};
  std::vector<TImportObject> Objects;
  int32_t PenEntry = 0, BrushEntry = 0;
  // Pen and brush entry numbers, in that order, one pair for each SAVEDC not yet restored.
  std::vector<std::pair<int32_t, int32_t>> Saved;
  // In the metafile's logical units, whereas Path holds points already mapped to the page.
  TPoint Current{0, 0};
  TDoublePointArr Path;
  TPolyline* CurvePolyline = nullptr;
  QString FontName;
  int32_t FontHeight = 0;
};

// Offsets count from the start of the record, whose first eight bytes are its type and size, so
// parameters begin at 8. Types without a case are passed over and the import goes on.
bool TMetafileImport::Record(const TMetafileRecord& R)
{
  const TRecordView v{R};
  std::vector<TPoint> pts;
  switch (R.Type) {
  case 2:    // POLYBEZIER
  case 85:   // POLYBEZIER16
  case 88: { // POLYBEZIERTO16
    const bool shortPts = R.Type != 2;
    // Bytes 8 to 23 hold the record's bounds, then come the count and the points. If the points do
    // not fit, CurvePolyline is cleared so that a later CLOSEFIGURE does not close an earlier
    // curve.
    if (v.Points(28, v.U32(24), shortPts, pts))
      Bezier(pts, R.Type == 88, shortPts);
    else
      CurvePolyline = nullptr;
    break;
  }
  case 3:  // POLYGON
  case 4:  // POLYLINE
  case 86: // POLYGON16
  case 87: // POLYLINE16
    if (v.Points(28, v.U32(24), R.Type >= 86, pts))
      AddPoly(pts, R.Type == 3 || R.Type == 86, BrushStyle);
    break;
  case 9: // SETWINDOWEXTEX
    // A zero extent would divide by zero in the mapping; it is ignored.
    if (v.I32(8) != 0 && v.I32(12) != 0) {
      WX = v.I32(8);
      WY = v.I32(12);
    }
    break;
  case 11: // SETVIEWPORTEXTEX
    VX = v.I32(8);
    VY = v.I32(12);
    break;
  case 17: { // SETMAPMODE
    const int32_t mode = v.I32(8);
    // ByMode and the mirroring tests know modes 1 to 8; any other value keeps the mode in force.
    if (mode >= 1 && mode <= 8)
      MapMode = mode;
    break;
  }
  case 27: // MOVETOEX
    // The old path must be drawn before Path.assign replaces it.
    FlushPath();
    Current = TPoint{v.I32(8), v.I32(12)};
    // Points are mapped as they arrive, so a later change of mapping or transform does not move
    // those already collected.
    Path.assign(1, Map(Current));
    break;
  case 54: // LINETO
    Current = TPoint{v.I32(8), v.I32(12)};
    Path.push_back(Map(Current));
    break;
  case 33: // SAVEDC
    if (Saved.size() < kMaxImportObjects)
      Saved.emplace_back(PenEntry, BrushEntry);
    break;
  case 34: { // RESTOREDC: a state outside the saved stack is ignored
    // The record gives a negative number counted from the newest state. With three saved, -1 gives
    // k = 3, the newest, and -3 gives k = 1, the oldest; 0 gives 4 and is refused.
    const int64_t k = int64_t(Saved.size()) + v.I32(8) + 1;
    if (k < 1 || k > int64_t(Saved.size()))
      break;
    const auto [pen, brush] = Saved[size_t(k - 1)];
    if (pen > 0)
      UsePen(pen);
    if (brush > 0)
      UseBrush(brush);
    // The restored state and all saved after it are gone, as GDI does it: restoring k = 1 of three
    // leaves none.
    Saved.resize(size_t(k - 1));
    break;
  }
  case 35: // SETWORLDTRANSFORM
    World = {v.F32(8), v.F32(12), v.F32(16), v.F32(20), v.F32(24), v.F32(28)};
    break;
  case 36: { // MODIFYWORLDTRANSFORM
    const TXForm x{v.F32(8), v.F32(12), v.F32(16), v.F32(20), v.F32(24), v.F32(28)};
    // Mode 2 applies the new transform before the current one, mode 3 after it. With World
    // doubling and x shifting by 5, a coordinate of 1 becomes (1 + 5) * 2 = 12 in mode 2 and 1 * 2
    // + 5 = 7 in mode 3.
    switch (v.U32(32)) {
    case 1: World = {1, 0, 0, 1, 0, 0}; break;
    case 2: World = Multiply(x, World); break;
    case 3: World = Multiply(World, x); break;
    default: break;
    }
    break;
  }
  case 37: { // SELECTOBJECT: newest entry first; stock objects are not in the table
    const uint32_t h = v.U32(8);
    // A metafile may delete an object and give its handle to a new one. The old entry stays in the
    // table, so searching from the end finds the object the handle now means.
    for (size_t i = Objects.size(); i-- > 0;) {
      if (Objects[i].Handle != h)
        continue;
      if (Objects[i].IsPen)
        UsePen(int32_t(i) + 1);
      else
        UseBrush(int32_t(i) + 1);
      break;
    }
    break;
  }
  case 38: { // CREATEPEN
    TImportObject o;
    o.Handle = v.U32(8);
    o.PenStyle = PenStyleOf(v.U32(12));
    o.PenWidth = std::clamp(v.I32(16), 0, kMaxImportPenWidth);
    o.PenColor = TColor(v.U32(24) & 0xFFFFFF);
    if (o.PenWidth == 0)
      o.PenStyle = psClear;
    AddObject(o);
    break;
  }
  case 95: { // EXTCREATEPEN
    TImportObject o;
    o.Handle = v.U32(8);
    o.PenStyle = psSolid;
    o.PenWidth = 0;
    o.PenColor = TColor(v.U32(40) & 0xFFFFFF);
    AddObject(o);
    break;
  }
  case 39: { // CREATEBRUSHINDIRECT
    TImportObject o;
    o.IsPen = false;
    o.Handle = v.U32(8);
    o.BrushStyle = BrushStyleOf(v.U32(12));
    o.BrushColor = TColor(v.U32(16) & 0xFFFFFF);
    o.BrushHatch = v.U32(20);
    AddObject(o);
    break;
  }
  case 42: { // ELLIPSE
    // Held as doubles so that l + r cannot overflow and the centre keeps its half: 1 and 4 give
    // 2.5.
    const double l = v.I32(8), t = v.I32(12), r = v.I32(16), b = v.I32(20);
    // A mirrored axis swaps the mapped sides, hence the absolute values for the radii.
    D.AddEllipse(Layer, PenWidth, MapX((l + r) / 2), MapY((t + b) / 2), std::fabs(MapX(r) - MapX(l)) / 2,
                 std::fabs(MapY(b) - MapY(t)) / 2, 0, PenStyle, PenColor, BrushStyle, BrushColor, true);
    break;
  }
  case 43: // RECTANGLE
    D.AddRectangle(Layer, PenWidth, MapX(v.I32(16)), MapY(v.I32(12)), MapX(v.I32(8)), MapY(v.I32(20)), PenStyle,
                   PenColor, BrushStyle, BrushColor, true);
    break;
  case 45:   // ARC
  case 46:   // CHORD
  case 47: { // PIE
    const double l = v.I32(8), t = v.I32(12), r = v.I32(16), b = v.I32(20);
    const TDoublePoint c = DoublePoint(MapX((l + r) / 2), MapY((t + b) / 2));
    // The angles are taken between mapped points, so a mirrored axis is already accounted for.
    const double a1 = DirectionAngle(c, Map(TPoint{v.I32(24), v.I32(28)}));
    const double a2 = DirectionAngle(c, Map(TPoint{v.I32(32), v.I32(36)}));
    const TArcStyle style = R.Type == 45 ? asOpen : R.Type == 46 ? asChord : asPie;
    D.AddArc(Layer, PenWidth, c.X, c.Y, std::fabs(MapX(r) - MapX(l)) / 2, a1, a2, PenStyle, PenColor, BrushStyle,
             BrushColor, style, true);
    break;
  }
  case 61: // CLOSEFIGURE
    // Acts only on the curve of the latest Bezier record; polygons and the MOVETOEX path are
    // closed elsewhere.
    if (CurvePolyline)
      CurvePolyline->SetClosed(true);
    break;
  case 82: { // EXTCREATEFONTINDIRECTW
    QString face;
    // The face name has at most 32 UTF-16 units from offset 40 and ends early at a NUL or at the
    // record's end.
    for (uint32_t i = 0; i < 32 && 40 + 2 * i + 2 <= R.Size; ++i) {
      const uint16_t ch = uint16_t(v.I16(40 + 2 * i));
      if (ch == 0)
        break;
      face.append(QChar(ch));
    }
    FontName = face;
    FontHeight = v.I32(12);
    break;
  }
  case 84: { // EXTTEXTOUTW
    const uint32_t chars = v.U32(44);
    const uint32_t offString = v.U32(48);
    // Checked before the reserve below, so a character count the record cannot hold allocates
    // nothing.
    if (uint64_t(offString) + uint64_t(chars) * 2 > R.Size)
      break;
    QString text;
    text.reserve(qsizetype(chars));
    for (uint32_t i = 0; i < chars; ++i)
      text.append(QChar(uint16_t(v.I16(offString + 2 * i))));
    text = text.trimmed();
    if (text.isEmpty())
      break;
    const TDoublePoint p = Map(TPoint{v.I32(36), v.I32(40)});
    // GDI gives character heights as negative numbers: the size is what counts.
    D.AddText(Layer, text, p.X, p.Y, 0, std::fabs(double(FontHeight)) / S, 1.0, FontName, 162, 0, true);
    break;
  }
  case 90:   // POLYPOLYLINE16
  case 91: { // POLYPOLYGON16
    const uint64_t polys = v.U32(24);
    const uint64_t total = v.U32(28);
    // The point counts of the polygons come first, then all points in one run. Two polygons with 3
    // and 2 points start at 32 + 2 * 4 = 40 and need a record of 60 bytes.
    const uint64_t first = 32 + polys * 4;
    if (first + total * 4 > R.Size)
      break;
    uint64_t at = 0;
    for (uint64_t i = 0; i < polys; ++i) {
      const uint64_t n = v.U32(uint32_t(32 + i * 4));
      // Since at never passes total, the subtraction cannot wrap, and a polygon that passes lies
      // within the run checked above, which is why the result of Points is not tested.
      if (n > total - at)
        break;
      v.Points(uint32_t(first + at * 4), n, true, pts);
      at += n;
      AddPoly(pts, R.Type == 91, BrushStyle);
    }
    break;
  }
  case emrEof:
    // No MOVETOEX follows to draw the last path, so it is drawn here.
    FlushPath();
    return false;
  default: break;
  }
  return true;
}

} // namespace

// Turns the records into selected figures, groups them with GroupSelection and moves the group
// into place. Returns the group's Identity, or 0 when the metafile is empty or gave no figures.
int32_t TVRDrawing::ImportMetafile(int32_t LayerIndex, const TMetafile& Metafile, double X, double Y, bool /*Flag*/)
{
  if (Metafile.Empty())
    return 0;
  const TRect frame = Metafile.Frame();
  const TRect bounds = Metafile.Bounds();
  // The frame is in hundredths of a millimetre, the bounds in device units. A frame 10000 wide is
  // 100 mm; with bounds 400 wide the scale is 4 units per millimetre.
  const double frameWidth = std::fabs(double(frame.Right) - frame.Left) / 100;
  const double scale = frameWidth > 0 ? std::fabs(double(bounds.Right) - bounds.Left) / frameWidth : 0;
  // Written as a negation so that NaN is refused too. ByMode divides by the scale, and throwing
  // here leaves the selection and the drawing untouched.
  if (!(scale > 0) || !std::isfinite(scale))
    throw EMetafileError(QStringLiteral(
        "Meta dosyasının çerçevesinin ya da sınırlarının genişliği sıfır; içe aktarılamaz."));

  // GroupSelection takes whatever is selected, so figures selected earlier would otherwise end up
  // in the imported group.
  DeselectAll(0);
  TMetafileImport import(*this, LayerIndex, scale);
  {
    // One inserted event for the whole import, fired at its end.
    const auto inserted = std::exchange(OnObjectInserted, nullptr);
    Metafile.EnumerateRecords([&](const TMetafileRecord& R) { return import.Record(R); });
    OnObjectInserted = inserted;
  }
  RefreshSelection();
  if (SelectedCount() == 0)
    return 0;
  const int32_t identity = GroupSelection();
  // Grouping changes the selection marks without rebuilding the selected list, which SelectedCount
  // and GetSelected read next.
  RefreshSelection();
  TFigure* group = SelectedCount() == 1 ? GetSelected(0) : nullptr;
  if (identity == 0 || !group)
    return identity;
  group->KeepRatio = 1;

  TDoubleRect r;
  group->GetBoundsRect(r);
  double dx, dy;
  // Only both values at -1 ask for centring. On a page 200 wide, a group from 20 to 60 moves by
  // 100 - 40 = 60.
  if (X == -1 && Y == -1) {
    dx = WorkWidth() / 2 - (r.Left + r.Right) / 2;
    dy = WorkHeight() / 2 - (r.Top + r.Bottom) / 2;
  } else {
    // The smaller side goes to X whichever way round the rectangle is given: sides at 20 and 60
    // with X = 5 give a move of -15.
    dx = X - std::min(r.Left, r.Right);
    dy = Y - std::min(r.Top, r.Bottom);
  }
  MoveSelection(dx, dy);
  NoteSelection();
  RefreshSelection();
  RepaintSurface();
  NotifyUpdate(1);
  // Fired after the move, so the handler finds the group in its final place.
  if (OnObjectInserted)
    OnObjectInserted(this, irCreate);
  return identity;
}
