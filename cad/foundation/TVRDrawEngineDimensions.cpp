// Dimension renderers: horizontal, vertical, aligned, diameter and arc
// dimensions with their extension lines, end marks, labels and hit regions.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRDeviceRegions.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"
#include "platform/Font.h"

namespace {

// Fixed sizes in drawing units.
constexpr double kOut = 8;  // outside arrow line, first part of a leader
constexpr double kGap = 1;  // extension-line gap and overshoot, dot radius, half tick
// The same 3.5 by 1.2 head goes to world-unit calls as it stands and to device calls through Px,
// so heads come out at one size either way.
constexpr double kHeadLength = 3.5;
constexpr double kHeadWidth = 1.2;
constexpr double kRightGap = 3.5;  // horizontal "Right" label from the right extension line
constexpr double kArcGuideGap = 1.5;
constexpr double kArcLabelGap = 3;
// Compared in device pixels after scaling, so zooming out drops the label while the lines stay.
constexpr double kMinTextPixels = 4;

// The order of the Labeling values below matters: the renderers test them by range, with lbRight
// or less meaning no leader, lbLeftTop or more a leader, and lbLeftBottom or less, among the
// leader kinds, the left or upper side. New values must keep these ranges.
enum : uint8_t { etClear, etRow, etDot, etNick };
enum : uint8_t { tpOnLine, tpAbove, tpBelow };
enum : uint8_t { lbInside, lbLeft, lbRight, lbLeftTop, lbLeftBottom, lbRightTop, lbRightBottom };
// Start and end follow the order of the points passed in, not left and right on the screen. That
// is why the outside lines below run toward the first extension line and away from the second.
enum : int32_t { rsNoHead = 0, rsHeadAtEnd = 1, rsHeadAtStart = 2, rsHeadsBoth = 3 };

struct DPoint {
  double X = 0, Y = 0;
};

// What one renderer call shares: the engine, the line colour, the region
// being built, and the canvas font to put back at the end.
class DimContext {
 public:
  DimContext(TVRDrawEngine& E, TColor LineColor, TRegionHandle& Region)
      : fE(E),
        fC(*E.GetCanvas()),
        fLineColor(LineColor),
        fRegion(Region),
        fWants(Region.WantsRegion()),
        fSavedFont(fC.GetFont())
  {
  }
  // Runs on every return of a renderer, so the early returns for coincident ends or a missing
  // label still restore the font and hand over whatever region was built up to then.
  ~DimContext()
  {
    fC.SetFont(fSavedFont);
    if (fWants) fRegion.Offer(std::move(fBuilt));
  }
  DimContext(const DimContext&) = delete;
  DimContext& operator=(const DimContext&) = delete;

  TVRDrawEngine& E() { return fE; }
  TCanvas& C() { return fC; }
  double Px(double Units) const { return fE.DeviceLength(Units); }

  // WorldToDevice changes its arguments in place, hence the copies. The result stays unrounded, so
  // callers can go on calculating and round once at the end.
  DPoint Device(const TDoublePoint& P) const
  {
    double x = P.X, y = P.Y, z = P.Z;
    fE.WorldToDevice(x, y, z);
    return {x, y};
  }
  // The inverse of Device for points on the plane z = 0.
  TDoublePoint World(double X, double Y) const
  {
    double z = 0;
    fE.DeviceToWorld(X, Y, z);
    return DoublePoint(X, Y);
  }

  // Takes device pixels. Nothing is built when the caller wants no region, which spares the region
  // work on a plain paint.
  void Band(double X1, double Y1, double X2, double Y2)
  {
    if (fWants) fBuilt.CombineWith(SegmentRegion(DoublePoint(X1, Y1), DoublePoint(X2, Y2)), rcOr);
  }
  void Area(const TRegion& R)
  {
    if (fWants) fBuilt.CombineWith(R, rcOr);
  }

  // A world line (extension lines of the horizontal and vertical renderers).
  void WorldLine(const TDoublePoint& A, const TDoublePoint& B)
  {
    fE.DrawLineXY(fLineColor, 1, A.X, A.Y, B.X, B.Y, psSolid);
    // The band is in device pixels while the line was given in world units, so the ends are
    // converted for it separately.
    const DPoint a = Device(A), b = Device(B);
    Band(a.X, a.Y, b.X, b.Y);
  }
  // A line given in device pixels, drawn as a world line with solid heads.
  void WorldArrow(double X1, double Y1, double X2, double Y2, int32_t RowStyle)
  {
    // DrawLineWithEnds takes world points and world head sizes, so the pixel ends go back to world
    // units here and the head sizes are passed unscaled.
    fE.DrawLineWithEnds(World(X1, Y1), World(X2, Y2), fLineColor, 1, psSolid, RowStyle, kHeadLength,
                        kHeadWidth, false);
    Band(X1, Y1, X2, Y2);
  }
  // A device line with solid heads of the dimension's head size.
  void DeviceArrow(const DPoint& A, const DPoint& B, int32_t RowStyle)
  {
    // The line and heads use whole pixels so that they meet exactly; the hit band keeps the
    // unrounded ends.
    const TPoint a = RoundPoint(A.X, A.Y), b = RoundPoint(B.X, B.Y);
    if (RowStyle != rsNoHead)
      fE.DrawDeviceRowEnds(a.X, a.Y, b.X, b.Y, fLineColor, RowStyle, 1, RoundHalfAway(Px(kHeadWidth)),
                           RoundHalfAway(Px(kHeadLength)), false);
    // Set after the heads are drawn, so the line gets this pen whatever the head call left
    // selected.
    fE.SetBrush(clNone, bsClear);
    fE.SetPen(1, psSolid, fLineColor);
    fC.MoveTo(a.X, a.Y);
    fC.LineTo(b.X, b.Y);
    Band(A.X, A.Y, B.X, B.Y);
  }
  // The empty handle keeps the dot out of the hit region; only bands and label areas make that up.
  void Dot(double X, double Y)
  {
    TRegionHandle none = TRegionHandle::None();
    const TPoint p = RoundPoint(X, Y);
    fE.DrawDeviceCircle(p.X, p.Y, RoundHalfAway(Px(kGap)), fLineColor, 1, psSolid, fLineColor, bsSolid, none);
  }
  // A 45 degree stroke in device pixels, rising to the right whatever the direction of the
  // dimension line. With g = 4 at (100, 50) it runs from (104, 46) to (96, 54).
  void Tick(double X, double Y)
  {
    const double g = Px(kGap);
    const TPoint a = RoundPoint(X + g, Y - g), b = RoundPoint(X - g, Y + g);
    fE.SetPen(1, psSolid, fLineColor);
    fC.MoveTo(a.X, a.Y);
    fC.LineTo(b.X, b.Y);
  }
  void EndMark(uint8_t EndType, double X, double Y)
  {
    if (EndType == etDot)
      Dot(X, Y);
    else if (EndType == etNick)
      Tick(X, Y);
  }

  // The label font: the face, style and colour at the text height, set 0.9
  // narrow, turned by Escapement. False (no label) for an empty text or one
  // under 4 pixels high.
  bool PrepareLabel(const QString& Text, const QString& FontName, TFontStyles Style, TColor TextColor,
                    double TextHeight, int32_t Escapement)
  {
    fShown = TextForFace(FontName, Text);
    // A false return leaves W and Q at 0, so lines that are lengthened by the label width shrink
    // to their bare length. The negated comparison also turns away a height that is not a number.
    const double px = Px(TextHeight);
    if (Text.isEmpty() || !(px >= kMinTextPixels)) return false;
    InstallFontSubstitutions();
    TFont font;
    font.Name = FontName;
    font.Style = Style;
    font.Color = TextColor;
    font.Height = RoundHalfAway(px);
    font.Escapement = Escapement;
    // The font is selected twice: the first time to learn its average character width at this
    // height, the second with 0.9 of it. An average of 10 pixels gives a width of 9; the lower
    // bound of 1 keeps tiny text from rounding to 0.
    fC.SetFont(font);
    font.Width = std::max(1, RoundHalfAway(0.9 * fC.GetTextMetrics().AveCharWidth));
    fC.SetFont(font);
    // Measured only now, with the narrowed font in place. Callers take W as the length along the
    // reading direction and Q as the height across it, also for turned text.
    const TSize e = fC.TextExtent(fShown);
    W = e.cx;
    Q = e.cy;
    return true;
  }
  // A label on the white box that hides the line under it, or over a clear background.
  void Background(bool Opaque)
  {
    // The mode argument is true for a clear background, hence the negation.
    fC.SetBkMode(!Opaque);
    if (Opaque) fC.SetBkColor(clWhite);
  }
  // Needs a PrepareLabel that returned true, since it draws the text and font set there. The point
  // is the corner where reading starts: the top left for level text, the lower left for text
  // turned upward.
  void Text(double X, double Y)
  {
    const TPoint p = RoundPoint(X, Y);
    fC.TextOut(p.X, p.Y, fShown);
  }

  int32_t W = 0;  // label width in pixels
  int32_t Q = 0;  // label height in pixels

 private:
  TVRDrawEngine& fE;
  TCanvas& fC;
  TColor fLineColor;
  // Held by reference and written in the destructor, so the handle must outlive the context.
  TRegionHandle& fRegion;
  bool fWants;
  TFont fSavedFont;
  TRegion fBuilt;
  QString fShown;
};

// Offset of a label's top (or left, for a label turned upward) from the
// line it belongs to, by TextPosition.
double LabelOffset(uint8_t TextPosition, int32_t Q)
{
  // With Q = 20 the offsets are -20 above, 0 below and -10 on the line. An unknown position is
  // centred like tpOnLine.
  switch (TextPosition) {
    case tpAbove:
      return -Q;
    case tpBelow:
      return 0;
    default:
      return -Q / 2.0;
  }
}

int32_t Heads(bool Row, int32_t Style)
{
  return Row ? Style : rsNoHead;
}

}  // namespace

// ---------------------------------------------------------------------------
// Horizontal
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawHDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                                 const QString& Text, const QString& FontName, TFontStyles Style,
                                 TColor LineColor, TColor TextColor, double TextHeight, uint8_t Labeling,
                                 uint8_t TextPosition, uint8_t EndType, TRegionHandle& Region)
{
  DimContext c(*this, LineColor, Region);
  // Extension lines: from 1 unit off the point to 1 unit beyond the dimension line.
  for (const TDoublePoint* p : {&P1, &P2}) {
    // The sign points from the measured point toward the dimension line. A point at Y 10 with P3
    // at 50 gives a line from 11 to 51; with P3 at -30, from 9 to -31. Equal heights give a line
    // of no length.
    const double s = P3.Y > p->Y ? 1 : -1;
    c.WorldLine(DoublePoint(p->X, p->Y + s * kGap), DoublePoint(p->X, P3.Y + s * kGap));
  }
  DPoint a = c.Device(P1), b = c.Device(P2);
  // From here on x1 is the left end whichever order the points came in; Left and Right in Labeling
  // mean sides of the screen.
  if (b.X < a.X) std::swap(a, b);
  // Rounding first makes the x1 != x2 tests below ask whether the ends fall on different pixels,
  // and lets the later casts to int32_t lose nothing.
  const double x1 = RoundHalfAway(a.X), x2 = RoundHalfAway(b.X);
  const double y = RoundHalfAway(c.Device(P3).Y);
  const double out = c.Px(kOut);
  // A Labeling outside the list gets no dimension line and no label, just extension lines and end
  // marks.
  const bool known = Labeling <= lbRightBottom;
  const bool turned = Labeling >= lbLeftTop;
  const bool label = known && c.PrepareLabel(Text, FontName, Style, TextColor, TextHeight, turned ? 900 : 0);
  // Read after PrepareLabel, which fills them in; both are 0 when there is no label.
  const double w = c.W, q = c.Q;
  c.Background(TextPosition == tpOnLine);
  const bool row = EndType == etRow;

  if (known && x1 != x2) {
    switch (Labeling) {
      case lbInside:
        c.WorldArrow(x1, y, x2, y, Heads(row, rsHeadsBoth));
        break;
      case lbLeft:
        // The outside line on the label's side is longer by the text width so that it runs under
        // the whole label. With x1 = 100, out = 32 and w = 40 it spans 28 to 100, and the label
        // starts at 32.
        c.WorldArrow(x1 - out - w, y, x1, y, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x2, y, x2 + out, y, Heads(row, rsHeadAtStart));
        break;
      case lbRight:
        c.WorldArrow(x1 - out, y, x1, y, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x2, y, x2 + out + w, y, Heads(row, rsHeadAtStart));
        break;
      default: {
        c.WorldArrow(x1 - out, y, x1, y, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x2, y, x2 + out, y, Heads(row, rsHeadAtStart));
        const double lx = Labeling <= lbLeftBottom ? x1 - out : x2 + out;
        // The leader covers the turned text plus half an outside line, leaving room at both ends
        // of the label.
        const double rise = w + out / 2;
        const bool up = Labeling == lbLeftTop || Labeling == lbRightTop;
        c.WorldArrow(lx, y, lx, up ? y - rise : y + rise, rsNoHead);
        break;
      }
    }
  }
  if (x1 != x2) {
    if (EndType == etDot) {
      const DPoint d1 = c.Device(DoublePoint(P1.X, P3.Y)), d2 = c.Device(DoublePoint(P2.X, P3.Y));
      c.Dot(d1.X, d1.Y);
      c.Dot(d2.X, d2.Y);
    } else if (EndType == etNick) {
      c.Tick(x1, y);
      c.Tick(x2, y);
    }
  }
  if (!label) return;
  if (!turned) {
    const double top = y + LabelOffset(TextPosition, c.Q);
    double x;
    if (Labeling == lbInside) {
      x = (x1 + x2) / 2 - c.W / 2;
      if (x1 != x2) {
        // Centred between the extension lines and cut off at them.
        c.C().SaveDC();
        // A label wider than the measured gap must not spill over the extension lines. The clip is
        // intersected with the current one and undone by RestoreDC, so the caller's clipping
        // survives.
        c.C().ExtSelectClipRegion(
            TRegion::Rect(int32_t(x1), RoundHalfAway(top), int32_t(x2), RoundHalfAway(top + q)), rcAnd);
        c.Text(x, top);
        c.C().RestoreDC();
        // The hit area is the whole strip between the extension lines, not just the text.
        // Returning here also keeps the label from being drawn again by the unclipped call below,
        // which serves ends on the same pixel.
        c.Area(TRegion::Rect(int32_t(x1), RoundHalfAway(top), int32_t(x2), RoundHalfAway(top + q)));
        return;
      }
    } else if (Labeling == lbLeft) {
      x = x1 - out - w + 4;
    } else {
      // Starts 3.5 units and 4 pixels past the right extension line, clear of the arrowhead, which
      // is itself 3.5 units long.
      x = x2 + c.Px(kRightGap) + 4;
    }
    c.Text(x, top);
    c.Area(TRegion::Rect(RoundHalfAway(x), RoundHalfAway(top), RoundHalfAway(x + w), RoundHalfAway(top + q)));
    return;
  }
  // Turned 90 degrees, reading upward, beside the leader.
  const double lx = Labeling <= lbLeftBottom ? x1 - out : x2 + out;
  const bool top = Labeling == lbLeftTop || Labeling == lbRightTop;
  // The lower end of the text, which runs upward by w from here. With y = 200, out = 32 and w =
  // 40, the top case covers 190 up to 150 on a leader ending at 144; the bottom case covers 250 up
  // to 210 on a leader ending at 256.
  const double startY = top ? y - out / 2 + 6 : y + w + out / 2 - 6;
  // For turned text the offset applies sideways, so tpAbove puts the label to the left of the
  // leader.
  const double x = lx + LabelOffset(TextPosition, c.Q);
  c.Text(x, startY);
  // Width and height change places because the text is turned.
  c.Area(TRegion::Rect(RoundHalfAway(x), RoundHalfAway(startY - w), RoundHalfAway(x + q),
                       RoundHalfAway(startY)));
}

// ---------------------------------------------------------------------------
// Vertical
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawVDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                                 const QString& Text, const QString& FontName, TFontStyles Style,
                                 TColor LineColor, TColor TextColor, double TextHeight, uint8_t Labeling,
                                 uint8_t TextPosition, uint8_t EndType, TRegionHandle& Region)
{
  DimContext c(*this, LineColor, Region);
  for (const TDoublePoint* p : {&P1, &P2}) {
    // The same rule as in the horizontal renderer, with X and Y exchanged.
    const double s = P3.X > p->X ? 1 : -1;
    c.WorldLine(DoublePoint(p->X + s * kGap, p->Y), DoublePoint(P3.X + s * kGap, p->Y));
  }
  DPoint a = c.Device(P1), b = c.Device(P2);
  // Device Y grows downward, so y1 is the upper end. Left in Labeling therefore means above the
  // upper end here, and Right below the lower one.
  if (b.Y < a.Y) std::swap(a, b);
  const double y1 = RoundHalfAway(a.Y), y2 = RoundHalfAway(b.Y);
  if (y1 == y2) return;  // coincident ends: the extension lines only
  const DPoint d3 = c.Device(P3);
  const double x = RoundHalfAway(d3.X);
  const double out = c.Px(kOut);
  const bool known = Labeling <= lbRightBottom;
  // The opposite of the horizontal renderer: leader labels are level, the others are turned to run
  // along the dimension line.
  const bool level = Labeling >= lbLeftTop;
  const bool label = known && c.PrepareLabel(Text, FontName, Style, TextColor, TextHeight, level ? 0 : 900);
  const double w = c.W, q = c.Q;
  c.Background(TextPosition == tpOnLine);
  const bool row = EndType == etRow;

  if (known) {
    switch (Labeling) {
      case lbInside:
        c.WorldArrow(x, y1, x, y2, Heads(row, rsHeadsBoth));
        break;
      case lbLeft:
        c.WorldArrow(x, y1 - out - w, x, y1, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x, y2, x, y2 + out, Heads(row, rsHeadAtStart));
        break;
      case lbRight:
        c.WorldArrow(x, y1 - out, x, y1, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x, y2, x, y2 + out + w, Heads(row, rsHeadAtStart));
        break;
      default: {
        c.WorldArrow(x, y1 - out, x, y1, Heads(row, rsHeadAtEnd));
        c.WorldArrow(x, y2, x, y2 + out, Heads(row, rsHeadAtStart));
        const double ly = Labeling <= lbLeftBottom ? y1 - out : y2 + out;
        const bool left = Labeling == lbLeftTop || Labeling == lbRightTop;
        // The leader runs sideways from the far end of an outside line, with the same length rule
        // as the upright leader of the horizontal renderer.
        c.WorldArrow(x, ly, left ? x - w - out / 2 : x + w + out / 2, ly, rsNoHead);
        break;
      }
    }
  }
  if (EndType == etDot) {
    const DPoint e1 = c.Device(DoublePoint(P3.X, P1.Y)), e2 = c.Device(DoublePoint(P3.X, P2.Y));
    c.Dot(e1.X, e1.Y);
    c.Dot(e2.X, e2.Y);
  } else if (EndType == etNick) {
    c.Tick(x, y1);
    c.Tick(x, y2);
  }
  if (!label) return;
  if (!level) {
    // Turned 90 degrees, reading upward; startY is its lower end.
    double startY;
    // An inside label is centred on P3's own height, not halfway between y1 and y2, so P3 places
    // it along the line as well as across.
    if (Labeling == lbInside)
      startY = RoundHalfAway(d3.Y) + c.W / 2;
    else if (Labeling == lbLeft)
      startY = y1 - out + 4;
    else
      startY = y2 + out + w - 4;
    const double lx = x + LabelOffset(TextPosition, c.Q);
    c.Text(lx, startY);
    c.Area(TRegion::Rect(RoundHalfAway(lx), RoundHalfAway(startY - w), RoundHalfAway(lx + q),
                         RoundHalfAway(startY)));
    return;
  }
  const double ly = Labeling <= lbLeftBottom ? y1 - out : y2 + out;
  const bool left = Labeling == lbLeftTop || Labeling == lbRightTop;
  // The 4 pixels inset the text from the leader's end on the left side, or from the dimension line
  // on the right. With x = 200, w = 40 and out = 32 the left label covers 148 to 188 on a leader
  // ending at 144.
  const double lx = left ? x - w - out / 2 + 4 : x + 4;
  const double top = ly + LabelOffset(TextPosition, c.Q);
  c.Text(lx, top);
  c.Area(TRegion::Rect(RoundHalfAway(lx), RoundHalfAway(top), RoundHalfAway(lx + w), RoundHalfAway(top + q)));
}

// ---------------------------------------------------------------------------
// Aligned and diameter: built in a frame turned so that P1 -> P2 is level
// ---------------------------------------------------------------------------

namespace {

struct TurnedFrame {
  DPoint Origin;  // P1 on the device (the frame's pivot)
  double A = 0;   // direction of P1 -> P2 on the device
  // In the turned frame the left end lies at (t, u) and the right end at (v, u2). Levelling makes
  // u2 equal to u apart from rounding, and v - t is the measured length in pixels.
  double t = 0, u = 0, v = 0, u2 = 0;
  // Turns a frame position back to the device: the rotation by A about Origin undoes the one by -A
  // in MakeFrame and TurnedY.
  DPoint Back(double X, double Y) const
  {
    const TDoublePoint p = RotatePoint(DoublePoint(Origin.X, Origin.Y), DoublePoint(X, Y), A);
    return {p.X, p.Y};
  }
};

TurnedFrame MakeFrame(DPoint D1, DPoint D2)
{
  // Running left to right keeps text along the line from reading upside down. Ends with the same X
  // are not exchanged, so there the order given decides the direction.
  if (D2.X < D1.X) std::swap(D1, D2);
  TurnedFrame f;
  f.Origin = D1;
  const TDoublePoint o = DoublePoint(D1.X, D1.Y);
  // Coincident points have no direction, so the frame stays unturned; callers then find t and v
  // equal and stop.
  f.A = SamePoint(o, DoublePoint(D2.X, D2.Y)) ? 0 : DirectionAngle(o, DoublePoint(D2.X, D2.Y));
  // Ends at (100, 100) and (130, 140) lie 50 pixels apart, so the second turns to (150, 100): v =
  // 150 and u2 = 100.
  const TDoublePoint r2 = RotatePoint(o, DoublePoint(D2.X, D2.Y), -f.A);
  f.t = D1.X;
  f.u = D1.Y;
  f.v = r2.X;
  f.u2 = r2.Y;
  return f;
}

// The height of a device point in the frame; its position along the line plays no part.
double TurnedY(const TurnedFrame& F, const DPoint& P)
{
  return RotatePoint(DoublePoint(F.Origin.X, F.Origin.Y), DoublePoint(P.X, P.Y), -F.A).Y;
}

// Text and FontName are references, so this is meant to live only for the call it is built for.
// OuterGuide and InnerGuide count only when Diameter is set.
struct AlignedArgs {
  const QString& Text;
  const QString& FontName;
  TFontStyles Style;
  TColor TextColor;
  double TextHeight;
  uint8_t Labeling;
  uint8_t TextPosition;
  uint8_t EndType;
  bool AlwaysHorizontal;
  bool Diameter;
  bool OuterGuide;
  bool InnerGuide;
};

// The dimension line, arrows, leaders, end marks and label of the aligned and
// diameter renderers, at the turned height d.
void DrawTurnedDimension(DimContext& c, const TurnedFrame& f, double d, const AlignedArgs& a)
{
  // These renderers know just the first three labelings; level text gets its leader through
  // AlwaysHorizontal instead.
  const bool known = a.Labeling <= lbRight;
  const bool follow = !a.AlwaysHorizontal;
  // Escapement is in tenths of a degree counterclockwise, while device Y points down, so the sign
  // flips: a line rising at 30 degrees has A = -pi/6 and gives 300.
  const int32_t esc = follow ? RoundHalfAway(-f.A * 1800.0 / std::numbers::pi) : 0;
  const bool label = known && c.PrepareLabel(a.Text, a.FontName, a.Style, a.TextColor, a.TextHeight, esc);
  const double w = c.W, q = c.Q, out = c.Px(kOut);
  // A level label inside the line is crossed by it at whatever angle, so it gets the white box for
  // every TextPosition.
  c.Background(a.TextPosition == tpOnLine || (a.Labeling == lbInside && a.AlwaysHorizontal));
  const bool row = a.EndType == etRow;
  const double t = f.t, v = f.v;

  // A whole diameter drawn first carries the heads; the outside arrow lines then carry none.
  const bool inner = a.Diameter && a.InnerGuide;
  if (inner) c.DeviceArrow(f.Back(t, d), f.Back(v, d), Heads(row, rsHeadsBoth));
  const bool outsideHeads = row && !inner;
  DPoint leaderEnd{}, leaderStart{};
  if (known) {
    switch (a.Labeling) {
      case lbInside:
        if (!inner) c.DeviceArrow(f.Back(t, d), f.Back(v, d), Heads(row, rsHeadsBoth));
        break;
      case lbLeft:
        // Text that follows the line needs this stretch lengthened by its width; level text sits
        // on a leader of its own, so the stretch stays at the bare outside length.
        c.DeviceArrow(f.Back(t - out - (follow ? w : 0), d), f.Back(t, d), Heads(outsideHeads, rsHeadAtEnd));
        if (!a.Diameter || a.OuterGuide)
          c.DeviceArrow(f.Back(v, d), f.Back(v + out, d), Heads(outsideHeads, rsHeadAtStart));
        if (!follow) {
          leaderStart = f.Back(t - out, d);
          // The leader is level on the device, so its far end is offset there directly and not
          // through the turned frame.
          leaderEnd = {leaderStart.X - w - out / 2, leaderStart.Y};
          c.DeviceArrow(leaderStart, leaderEnd, rsNoHead);
        }
        break;
      default:  // lbRight
        if (!a.Diameter || a.OuterGuide)
          c.DeviceArrow(f.Back(t - out, d), f.Back(t, d), Heads(outsideHeads, rsHeadAtEnd));
        c.DeviceArrow(f.Back(v, d), f.Back(v + out + (follow ? w : 0), d),
                      Heads(outsideHeads, rsHeadAtStart));
        if (!follow) {
          leaderStart = f.Back(v + out, d);
          leaderEnd = {leaderStart.X + w + out / 2, leaderStart.Y};
          c.DeviceArrow(leaderStart, leaderEnd, rsNoHead);
        }
        break;
    }
  }
  const DPoint e1 = f.Back(t, d), e2 = f.Back(v, d);
  c.EndMark(a.EndType, e1.X, e1.Y);
  c.EndMark(a.EndType, e2.X, e2.Y);
  if (!label) return;
  if (follow) {
    // With t = 100, v = 300, w = 40 and out = 32 the text starts at 180 inside, 32 on the left and
    // 328 on the right, where the line runs on to 372.
    const double along = a.Labeling == lbInside ? (t + v) / 2 - w / 2
                         : a.Labeling == lbLeft ? t - w - out + 4
                                                : v + out - 4;
    const double h = d + LabelOffset(a.TextPosition, c.Q);
    const DPoint tl = f.Back(along, h);
    c.Text(tl.X, tl.Y);
    // All four corners are laid out in the frame and turned back one by one, so the hit area tilts
    // with the text.
    const DPoint corners[4] = {tl, f.Back(along + w, h), f.Back(along + w, h + q), f.Back(along, h + q)};
    TPoint box[4];
    for (int i = 0; i < 4; ++i) box[i] = RoundPoint(corners[i].X, corners[i].Y);
    c.Area(TRegion::Polygon(box, 4));
    return;
  }
  double x, top;
  if (a.Labeling == lbInside) {
    const DPoint m = f.Back((t + v) / 2, d - q / 2);
    x = m.X - w / 2;
    top = m.Y;
  } else if (a.Labeling == lbLeft) {
    // The leader on this side runs leftward, so its end is the left edge from which the text is
    // laid out. Both leader points are set whenever level text is labelled on a side.
    x = leaderEnd.X + 4;
    top = leaderStart.Y + LabelOffset(a.TextPosition, c.Q);
  } else {
    const DPoint r = f.Back(v + out, d);
    x = r.X + 4;
    top = r.Y + LabelOffset(a.TextPosition, c.Q);
  }
  c.Text(x, top);
  c.Area(TRegion::Rect(RoundHalfAway(x), RoundHalfAway(top), RoundHalfAway(x + w), RoundHalfAway(top + q)));
}

}  // namespace

void TVRDrawEngine::DrawADimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                                 const QString& Text, const QString& FontName, TFontStyles Style,
                                 TColor LineColor, TColor TextColor, double TextHeight, uint8_t Labeling,
                                 uint8_t TextPosition, uint8_t EndType, bool AlwaysHorizontal,
                                 TRegionHandle& Region)
{
  DimContext c(*this, LineColor, Region);
  const TurnedFrame f = MakeFrame(c.Device(P1), c.Device(P2));
  const double d = TurnedY(f, c.Device(P3));
  const double g = c.Px(kGap);
  // Each extension line starts a gap away from its point on the dimension line's side and
  // overshoots by as much. With g = 4, a point at 100 and d = 60, it runs from 96 to 56.
  const double s1 = g * SignOf(d - f.u), s2 = g * SignOf(d - f.u2);
  c.DeviceArrow(f.Back(f.t, f.u + s1), f.Back(f.t, d + s1), rsNoHead);
  c.DeviceArrow(f.Back(f.v, f.u2 + s2), f.Back(f.v, d + s2), rsNoHead);
  // Coincident ends measure nothing: the extension lines only.
  if (RoundHalfAway(f.v) == RoundHalfAway(f.t)) return;
  DrawTurnedDimension(c, f, d,
                      AlignedArgs{Text, FontName, Style, TextColor, TextHeight, Labeling, TextPosition,
                                  EndType, AlwaysHorizontal, false, false, false});
}

void TVRDrawEngine::DrawCDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const QString& Text,
                                 const QString& FontName, TFontStyles Style, TColor LineColor,
                                 TColor TextColor, double TextHeight, uint8_t Labeling, uint8_t TextPosition,
                                 uint8_t EndType, bool AlwaysHorizontal, bool OuterGuide, bool InnerGuide,
                                 TRegionHandle& Region)
{
  DimContext c(*this, LineColor, Region);
  const TurnedFrame f = MakeFrame(c.Device(P1), c.Device(P2));
  if (RoundHalfAway(f.v) == RoundHalfAway(f.t)) return;
  c.Band(f.Origin.X, f.Origin.Y, f.Origin.X, f.Origin.Y);
  // The dimension line passes through the two points themselves, so the height is that of the
  // pivot and there are no extension lines.
  DrawTurnedDimension(c, f, f.u,
                      AlignedArgs{Text, FontName, Style, TextColor, TextHeight, Labeling, TextPosition,
                                  EndType, AlwaysHorizontal, true, OuterGuide, InnerGuide});
}

// ---------------------------------------------------------------------------
// Arc
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawArcDimLine(const TDoublePoint& Centre, const QString& Text, TDoublePoint& StartPoint,
                                   TDoublePoint& EndPoint, TRegionHandle& Region, uint8_t Position,
                                   double GuideLength, double TextHeight, TColor TextColor, TColor LineColor,
                                   TFontStyles Style, const QString& FontName, double EndAngle,
                                   double StartAngle, double Radius)
{
  DimContext c(*this, LineColor, Region);
  const bool equal = StartAngle == EndAngle;
  auto onCircle = [&](double R, double Angle) {
    return DoublePoint(Centre.X + R * std::cos(Angle), Centre.Y + R * std::sin(Angle));
  };
  // A zero radius draws no arc and leaves StartPoint and EndPoint as the caller passed them; it
  // also keeps the division for step from meeting 0.
  if (Radius != 0) {
    TRegionHandle none = TRegionHandle::None();
    // The arcs are drawn with an empty region handle, so the hit region of an arc dimension comes
    // from its guide lines and label.
    if (Position == 0 || equal) {
      DrawArc(LineColor, 1, Centre.X, Centre.Y, Radius, StartAngle, EndAngle, psSolid, clNone, bsClear, 0,
              none, StartPoint, EndPoint, true, rsHeadsBoth, kHeadLength, kHeadWidth);
    } else {
      // Two short arcs outside the sweep, each as long as an outside arrow line.
      const double step = kOut / Radius;
      TDoublePoint s, e;
      DrawArc(LineColor, 1, Centre.X, Centre.Y, Radius, StartAngle - step, StartAngle, psSolid, clNone,
              bsClear, 0, none, s, e, true, rsHeadAtEnd, kHeadLength, kHeadWidth);
      DrawArc(LineColor, 1, Centre.X, Centre.Y, Radius, EndAngle, EndAngle + step, psSolid, clNone, bsClear,
              0, none, s, e, true, rsHeadAtStart, kHeadLength, kHeadWidth);
      // The short arcs report their own ends into s and e, which are dropped; the caller gets the
      // ends of the measured sweep.
      StartPoint = onCircle(Radius, StartAngle);
      EndPoint = onCircle(Radius, EndAngle);
    }
  }
  if (!equal && GuideLength != 0) {
    // The guide starts 1.5 units on one side of the arc and crosses to the other. With radius 40,
    // a length of 10 runs inward from 41.5 to 30, and -10 runs outward from 38.5 to 50.
    const double from = GuideLength < 0 ? Radius - kArcGuideGap : Radius + kArcGuideGap;
    const double to = Radius - GuideLength;
    for (double angle : {StartAngle, EndAngle}) c.WorldLine(onCircle(from, angle), onCircle(to, angle));
  }
  if (!c.PrepareLabel(Text, FontName, Style, TextColor, TextHeight, 0)) return;
  double middle = 0;
  if (!equal)
    middle = EndAngle >= StartAngle ? (StartAngle + EndAngle) / 2
                                    : StartAngle + (EndAngle + 2 * std::numbers::pi - StartAngle) / 2;
  const DPoint anchor = c.Device(onCircle(Radius + kArcLabelGap, middle));
  const TPoint at = RoundPoint(anchor.X, anchor.Y);
  SetBrush(clNone, bsClear);
  c.Background(false);
  // Text and hit area share this whole-pixel corner, so they coincide exactly.
  const int32_t x = at.X - c.W / 2, y = at.Y - c.Q / 2;
  c.Text(x, y);
  c.Area(TRegion::Rect(x, y, x + c.W, y + c.Q));
}
