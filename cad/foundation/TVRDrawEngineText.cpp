// Text of the render engine: anchored, turned, centred, fitted and
// word-wrapped text, measuring, XOR text and markup text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"
#include "cad/foundation/VRMarkupText.h"
#include "cad/foundation/VRTextPixels.h"
#include "platform/CanvasText.h"
#include "platform/Font.h"

namespace {

// The limit applies to the unrounded size, so a text of 3.9 pixels is left out although it would
// round to 4.
constexpr double kMinTextPixels = 4.0;

// Tenths of a degree of a world angle as the canvas's escapement, within one
// turn (0 for an angle that is not finite).
int32_t EscapementOf(double Angle)
{
  // The sign flips because the canvas turns the other way: a quarter turn of pi/2 gives -900, and
  // 2.5 pi gives -4500, which fmod brings back to -900. An infinite angle makes fmod return NaN,
  // caught on the next line before it is rounded.
  const double tenths = std::fmod(-Angle * 1800.0 / std::numbers::pi, 3600.0);
  return std::isfinite(tenths) ? RoundHalfAway(tenths) : 0;
}

// A text is drawn and measured only at a size a font is made in: smaller is
// unreadable, larger (up to a whole drawing made one glyph by a damaged
// record) cannot be shown by any surface.
bool TextShown(double Px)
{
  // NaN fails both comparisons, so callers that pass this test can round the size without a check
  // of their own.
  return Px >= kMinTextPixels && Px <= kMaxFontPixels;
}

// A device length of a font (width, spacing) within what a font is made with.
int32_t FontPixels(double Px)
{
  // NaN must be sorted out first, because std::clamp would hand it on to the rounding. Negative
  // lengths are kept, as a spacing may pull characters together; callers that want a width cut it
  // off at 0 themselves.
  return std::isnan(Px) ? 0 : RoundHalfAway(std::clamp(Px, double(-kMaxFontPixels), double(kMaxFontPixels)));
}

// Puts the canvas font (and the spacing) back when a text operation ends.
class FontScope {
 public:
  explicit FontScope(TCanvas* C) : fCanvas(C), fFont(C->GetFont()), fExtra(C->GetTextCharacterExtra()) {}
  // Runs on each way out of the enclosing block, early returns included. It covers font and
  // spacing only: the brush style and background mode set by ClearTextBackground stay as they were
  // left.
  ~FontScope()
  {
    fCanvas->SetFont(fFont);
    if (fCanvas->GetTextCharacterExtra() != fExtra) fCanvas->SetTextCharacterExtra(fExtra);
  }
  // A copy would put the old font back a second time when it is destroyed, over whatever had been
  // selected since.
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  TCanvas* fCanvas;
  TFont fFont;
  int32_t fExtra;
};

// Transparent text: a clear brush and a transparent background.
void ClearTextBackground(TCanvas* C)
{
  C->SetBrushStyle(bsClear);
  C->SetBkMode(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Anchored text
// ---------------------------------------------------------------------------

engine_text::TPixels engine_text::Pixels(const TVRDrawEngine& Engine, double Angle, double Height, double CharWidth,
                                        double Spacing)
{
  // A Height of 0 in the result is the sign that the text is not shown; Measure, LayOut and
  // DrawTextAt test for it. Extra is the spacing the text is laid out with, while Spacing is set
  // only when the caller asked for one, so that just this one is taken off the measured width.
  TPixels p;
  const double px = Engine.DeviceLength(Height);
  if (!TextShown(px)) return p;
  p.Height = RoundHalfAway(px);
  // A negative width is raised to 0, the same value the font gets when no width was asked for.
  if (CharWidth != 0) p.Width = std::max(0, FontPixels(Engine.DeviceLength(CharWidth)));
  p.Escapement = Angle != 0 ? EscapementOf(Angle) : 0;
  // Without a spacing of its own the text takes the canvas's.
  if (Spacing != 0)
    p.Extra = p.Spacing = FontPixels(Engine.DeviceLength(Spacing));
  else if (const TCanvas* canvas = Engine.GetCanvas())
    p.Extra = canvas->GetTextCharacterExtra();
  return p;
}

namespace {
// The font a text is set in at At.
TFont FontAt(const TFont& Font, const engine_text::TPixels& At)
{
  // Name, style, charset and colour stay those of the caller's font; only the size and turn are
  // replaced.
  TFont font = Font;
  font.Height = At.Height;
  font.Width = At.Width;
  font.Escapement = At.Escapement;
  return font;
}
}  // namespace

// Works out the size DrawTextAt would report, without drawing. False means the canvas cannot
// measure alone, and the caller has to find the size another way; true with both sizes 0 means the
// text is too small or too large to be shown.
bool engine_text::Measure(TVRDrawEngine& Engine, const QString& Text, const TFont& Font, const TPixels& At,
                          int32_t& TextHeight, int32_t& TextWidth)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (!canvas_text::MeasuresAlone(canvas)) return false;
  // Cleared only after the canvas check, so a false result leaves the caller's values untouched.
  TextHeight = 0;
  TextWidth = 0;
  if (At.Height == 0) return true;
  InstallFontSubstitutions();
  ClearTextBackground(canvas);
  const TFont font = FontAt(Font, At);
  const TSize extent = canvas_text::ExtentIn(*canvas, font, At.Extra, TextForFace(font.Name, Text));
  TextHeight = extent.cy;
  // One requested spacing comes off the end, as in DrawTextAt, and the two must stay alike: an
  // extent of 105 with a spacing of 5 gives 100. A spacing that merely came from the canvas is
  // left in.
  TextWidth = extent.cx - At.Spacing;
  return true;
}

// Passes on the same font, spacing and substituted text as Measure does, under the same
// conditions. A change to how one of the two prepares its text belongs in the other as well.
void engine_text::LayOut(TVRDrawEngine& Engine, const QString& Text, const TFont& Font, const TPixels& At)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (At.Height == 0 || !canvas_text::MeasuresAlone(canvas)) return;
  InstallFontSubstitutions();
  const TFont font = FontAt(Font, At);
  canvas_text::LayOutIn(*canvas, font, At.Extra, TextForFace(font.Name, Text));
}

// Only P places the text; the other two corners are ignored. The order matters: the font has to be
// selected before its metrics are read, and the spacing set before the text is drawn and measured.
// The sizes returned are device pixels, both 0 for a text that is not shown.
void TVRDrawEngine::DrawTextAt(const TDoublePoint& P, const TDoublePoint& /*C2*/, const TDoublePoint& /*C3*/,
                               double Angle, const QString& Text, const TFont& Font, double Height,
                               double CharWidth, double Spacing, int32_t& TextHeight, int32_t& TextWidth)
{
  TextHeight = 0;
  TextWidth = 0;
  const engine_text::TPixels pixels = engine_text::Pixels(*this, Angle, Height, CharWidth, Spacing);
  if (pixels.Height == 0) return;
  InstallFontSubstitutions();
  FontScope scope(Canvas);
  const TFont font = FontAt(Font, pixels);
  ClearTextBackground(Canvas);
  Canvas->SetFont(font);
  TPoint anchor = WorldToDevicePoint(P);
  if (Angle != 0) {
    // Turned text hangs a third of its leading lower on the device than
    // plain text; move the anchor toward the text's top along the turn.
    const int32_t leading = Canvas->GetTextMetrics().InternalLeading;
    // Takes the point a third of the leading above the anchor and turns it about the anchor. The
    // division is whole, so a leading of 10 moves the text by 3 pixels and one below 3 does not
    // move it.
    anchor = RotateIntPointTenths(font.Escapement, anchor, TPoint{anchor.X, anchor.Y - leading / 3});
  }
  // Without a spacing of its own the text keeps the one already on the canvas; FontScope puts the
  // old value back afterwards.
  if (Spacing != 0) Canvas->SetTextCharacterExtra(pixels.Spacing);
  const QString shown = TextForFace(font.Name, Text);
  Canvas->TextOut(anchor.X, anchor.Y, shown);
  // Measured while the font and spacing of the drawing are still selected, so the size belongs to
  // exactly what was drawn.
  const TSize extent = Canvas->TextExtent(shown);
  TextHeight = extent.cy;
  TextWidth = extent.cx - pixels.Spacing;
}

// The quad does not shape the text: it starts at C1 and is turned by Angle alone, which the caller
// has to keep in step with the corners. No stretching to the other corners takes place.
void TVRDrawEngine::DrawTextInQuad(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                   const TDoublePoint& /*C4*/, double Angle, const QString& Text,
                                   const QString& FontName, TColor Color, double Height, double CharWidth,
                                   double Spacing, int32_t& TextHeight, int32_t& TextWidth)
{
  TFont font;
  font.Name = FontName;
  font.Color = Color;
  DrawTextAt(C1, C2, C3, Angle, Text, font, Height, CharWidth, Spacing, TextHeight, TextWidth);
}

// P is already a device point, but Height is still a world length and is converted here. The
// turned anchor gets the same leading correction as in DrawTextAt, so a change to one must be made
// in both.
void TVRDrawEngine::DrawDeviceTextRotated(const TPoint& P, const TPoint& /*C3*/, const TPoint& /*C4*/,
                                          double Angle, const QString& Text, const QString& FontName,
                                          TColor Color, double Height)
{
  const double px = DeviceLength(Height);
  if (!TextShown(px)) return;
  InstallFontSubstitutions();
  FontScope scope(Canvas);
  TFont font;
  font.Name = FontName;
  font.Color = Color;
  font.Height = RoundHalfAway(px);
  font.Escapement = Angle != 0 ? EscapementOf(Angle) : 0;
  ClearTextBackground(Canvas);
  Canvas->SetFont(font);
  TPoint anchor = P;
  if (Angle != 0) {
    const int32_t leading = Canvas->GetTextMetrics().InternalLeading;
    anchor = RotateIntPointTenths(font.Escapement, anchor, TPoint{anchor.X, anchor.Y - leading / 3});
  }
  Canvas->TextOut(anchor.X, anchor.Y, TextForFace(FontName, Text));
}

// ---------------------------------------------------------------------------
// Centred and turned text
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawRotatedText(const TDoublePoint& Centre, TColor Color, const QString& Text,
                                    const QString& FontName, double Height, double Angle)
{
  // Measures the text unturned, builds its box around Centre in world units, turns the box and
  // then draws from its first corner.
  const double px = DeviceLength(Height);
  if (!TextShown(px)) return;
  InstallFontSubstitutions();
  // In degrees, 135 becomes 315 and 200 becomes 20, while 90 and 270 stay because the comparisons
  // are strict. Angles within 0.001 of a half turn count as exactly that and are drawn plain.
  constexpr double pi = std::numbers::pi;
  // Never upside down: a turn past the vertical reads the other way round.
  if (std::fabs(std::fabs(Angle) - pi) < 0.001)
    Angle = 0;
  else if (Angle > pi && Angle < 1.5 * pi)
    Angle -= pi;
  else if (Angle > 0.5 * pi && Angle < pi)
    Angle += pi;
  double w = 0, h = 0;
  {
    // The block ends before the drawing starts, so the measuring font is gone by the time
    // DrawTextInQuad sets up its own.
    FontScope scope(Canvas);
    ClearTextBackground(Canvas);
    TFont font = Canvas->GetFont();
    font.Name = FontName;
    font.Height = RoundHalfAway(px);
    font.Width = 0;
    // The extent has to be that of the plain line, since the turn is applied to the box corners
    // later.
    font.Escapement = 0;
    Canvas->SetFont(font);
    const TSize extent = Canvas->TextExtent(TextForFace(FontName, Text));
    w = WorldLength(extent.cx);
    h = WorldLength(extent.cy);
  }
  // With Centre (100, 50), w 40 and h 10, the corners run from (80, 45) to (120, 55).
  TDoublePoint b1 = DoublePoint(Centre.X - w / 2, Centre.Y - h / 2);
  TDoublePoint b2 = DoublePoint(b1.X + w, b1.Y);
  TDoublePoint b3 = DoublePoint(b2.X, b2.Y + h);
  TDoublePoint b4 = DoublePoint(b1.X, b1.Y + h);
  if (Angle != 0) {
    b1 = RotatePoint(Centre, b1, Angle);
    b2 = RotatePoint(Centre, b2, Angle);
    b3 = RotatePoint(Centre, b3, Angle);
    b4 = RotatePoint(Centre, b4, Angle);
  }
  // Width and spacing of 0 match the measurement above, which used font width 0 and the canvas's
  // own spacing. The returned sizes are not needed.
  int32_t th = 0, tw = 0;
  DrawTextInQuad(b1, b2, b3, b4, Angle, Text, FontName, Color, Height, 0, 0, th, tw);
}

// Centres the text on the device point P; Height is a world length. Unlike DrawRotatedText it
// takes the angle as given and does not turn it to keep the text upright.
void TVRDrawEngine::DrawRotatedTextDevice(const TPoint& P, TColor Color, const QString& Text,
                                          const QString& FontName, double Height, double Angle)
{
  const double px = DeviceLength(Height);
  if (!TextShown(px)) return;
  InstallFontSubstitutions();
  const QString shown = TextForFace(FontName, Text);
  TSize extent;
  {
    FontScope scope(Canvas);
    TFont font;
    font.Name = FontName;
    font.Color = Color;
    font.Height = RoundHalfAway(px);
    Canvas->SetFont(font);
    extent = Canvas->TextExtent(shown);
    // A plain text needs no corner turning and no leading correction, so it is drawn at once with
    // the font already selected.
    if (Angle == 0) {
      ClearTextBackground(Canvas);
      Canvas->TextOut(P.X - extent.cx / 2, P.Y - extent.cy / 2, shown);
      return;
    }
  }
  // The box's first corner, turned about P with the text.
  const TPoint corner = RotateIntPoint(P, TPoint{P.X - extent.cx / 2, P.Y - extent.cy / 2}, Angle);
  // Text goes on as it came in, not as shown, because DrawDeviceTextRotated does the substitution
  // for the face itself.
  DrawDeviceTextRotated(corner, corner, corner, Angle, Text, FontName, Color, Height);
}

void TVRDrawEngine::DrawCenteredText(const TDoublePoint& P, TColor Color, const QString& Text,
                                     const QString& FontName, double Height)
{
  DrawRotatedTextDevice(WorldToDevicePoint(P), Color, Text, FontName, Height, 0);
}

void TVRDrawEngine::DrawSegmentLabel(const TDoublePoint& P1, const TDoublePoint& P2, const QString& Text,
                                     const QString& FontName, TColor Color, double Height)
{
  // WorldToDevice overwrites its arguments, so it works on copies of the end points.
  double x1 = P1.X, y1 = P1.Y, z1 = P1.Z, x2 = P2.X, y2 = P2.Y, z2 = P2.Z;
  WorldToDevice(x1, y1, z1);
  WorldToDevice(x2, y2, z2);
  TDoublePoint a, b;
  // The label sits on a parallel of the segment, three world units away in device pixels, so that
  // the text does not lie on the line itself.
  OffsetSegment(DoublePoint(x1, y1), DoublePoint(x2, y2), a, b, DeviceLength(3));
  const TDoublePoint mid = MidPoint(a, b);
  double angle;
  // A segment that is vertical to within 0.001 pixel gets the same angle whether it runs up or
  // down, and a level one gets 0 in both directions; only slanted segments use their own
  // direction.
  if (std::fabs(a.X - b.X) < 0.001)
    angle = 1.5 * std::numbers::pi;
  else if (std::fabs(a.Y - b.Y) < 0.001)
    angle = 0;
  else
    angle = DirectionAngle(a, b);
  DrawRotatedTextDevice(RoundPoint(mid.X, mid.Y), Color, Text, FontName, Height, angle);
}

// ---------------------------------------------------------------------------
// Fitting, measuring and font selection
// ---------------------------------------------------------------------------

void TVRDrawEngine::FitTextToBox(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& /*P3*/,
                                 const TDoublePoint& P4, const QString& Text, const TFont& Font,
                                 double Spacing, double& CharWidth, double& Height)
{
  // Height comes straight from the distance P1 to P4, and CharWidth is found by trying widths
  // until the text fits between P1 and P2. Both are returned in world units. The last font and
  // spacing tried remain selected on the canvas.
  InstallFontSubstitutions();
  TFont font = Font;
  ClearTextBackground(Canvas);
  const double angle = DirectionAngle(P1, P2);
  font.Escapement = angle != 0 ? EscapementOf(angle) : 0;
  Height = PointDistance(P1, P4, true);
  font.Height = FontPixels(DeviceLength(Height));
  const double boxWidth = DeviceLength(PointDistance(P1, P2, true));
  const int32_t s = FontPixels(DeviceLength(Spacing));
  const QString shown = TextForFace(font.Name, Text);
  // A start width from the box, then narrower until the text fits. An empty
  // text or an absurd box starts at what the face can show at all.
  double start = shown.isEmpty() ? 0 : boxWidth / shown.size() - s;
  if (!std::isfinite(start)) start = 0;
  // For a box of 200 pixels, 10 characters and a spacing of 2, the start is 200 / 10 - 2 = 18, and
  // one more gives 19. The clamp keeps n between 0 and 2001, which also bounds the number of
  // trials below.
  int32_t n = RoundHalfAway(std::clamp(start, -1.0, 2000.0)) + 1;
  font.Width = std::max(n, 0);
  Canvas->SetFont(font);
  Canvas->SetTextCharacterExtra(s);
  // The font is selected again after each step, since the extent is that of the selected font. The
  // loop only narrows, and it ends at 0 even if the text is still too wide.
  while (Canvas->TextExtent(shown).cx > boxWidth && n > 0) {
    --n;
    font.Width = n;
    Canvas->SetFont(font);
  }
  CharWidth = WorldLength(std::max(n, 0));
}

// The two results keep the caller's values when the text is too small or too large to be shown, so
// callers set them beforehand.
void TVRDrawEngine::MeasureText(double& TextWidth, double& TextHeight, const QString& Text, const TFont& Font,
                                double Height, double CharWidth, double Spacing)
{
  const double px = DeviceLength(Height);
  if (!TextShown(px)) return;
  InstallFontSubstitutions();
  FontScope scope(Canvas);
  TFont font = Font;
  font.Height = RoundHalfAway(px);
  font.Escapement = 0;
  font.Width = CharWidth != 0 ? std::max(0, FontPixels(DeviceLength(CharWidth))) : 0;
  Canvas->SetFont(font);
  int32_t spacing = 0;
  if (Spacing != 0) {
    spacing = FontPixels(DeviceLength(Spacing));
    Canvas->SetTextCharacterExtra(spacing);
  }
  const TSize extent = Canvas->TextExtent(TextForFace(font.Name, Text));
  // The spacing is taken off in device pixels, before the conversion, because the extent is in
  // pixels too.
  TextWidth = WorldLength(extent.cx - spacing);
  TextHeight = WorldLength(extent.cy);
}

// Selects a font for several drawing calls and returns the state to hand to RestoreTextFont
// afterwards. The height is only limited, not refused, so a font is selected for small sizes as
// well.
TVRDrawEngine::TSavedTextFont TVRDrawEngine::SelectTextFont(const QString& FontName, TFontStyles Style,
                                                            double Height, double CharWidth, double Spacing,
                                                            double Angle, uint8_t Charset, TColor Color)
{
  InstallFontSubstitutions();
  // Has to be read before the first change below, or the restore would bring back the new state.
  TSavedTextFont saved{Canvas->GetFont(), Canvas->GetTextCharacterExtra(), Canvas->GetBkTransparent()};
  TFont font;
  font.Name = FontName;
  font.Style = Style;
  font.Charset = Charset;
  font.Color = Color;
  font.Height = FontPixels(DeviceLength(Height));
  // The angle counts the opposite way to DrawTextAt: pi/2 gives 900 here and -900 there.
  if (Angle != 0) font.Escapement = EscapementOf(-Angle);
  if (CharWidth != 0) font.Width = std::max(0, FontPixels(DeviceLength(CharWidth)));
  Canvas->SetBkMode(true);
  Canvas->SetFont(font);
  if (Spacing != 0) Canvas->SetTextCharacterExtra(FontPixels(DeviceLength(Spacing)));
  return saved;
}

void TVRDrawEngine::RestoreTextFont(const TSavedTextFont& Saved)
{
  // The brush needs no restoring, as SelectTextFont leaves it alone.
  Canvas->SetFont(Saved.Font);
  Canvas->SetTextCharacterExtra(Saved.CharExtra);
  Canvas->SetBkMode(Saved.BkTransparent);
}

// ---------------------------------------------------------------------------
// Word-wrapped text in a box
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawTextInBox(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                  const TDoublePoint& C4, const QString& Text, uint8_t VAlign, uint8_t HAlign)
{
  // Draws with the font the canvas already holds, so the caller selects one first. VAlign 0
  // centres and 2 puts the text at the bottom, any other value at the top; HAlign 0 centres and 2
  // aligns right, any other value left.
  InstallFontSubstitutions();
  TDoublePoint d[4] = {C1, C2, C3, C4};
  for (TDoublePoint& p : d) {
    double z = p.Z;
    WorldToDevice(p.X, p.Y, z);
    p.Z = 0;
  }
  const double angle = DirectionAngle(d[0], d[1]);
  // Leaves before the canvas is given a transform, so there is nothing to undo on this way out.
  if (!std::isfinite(angle)) return;  // a box beyond the device's numbers
  if (angle != 0) {
    // Draw in a frame turned by the angle; the box, turned back about the
    // device origin, is axis-parallel in it.
    const TXForm x = RotationTransform(angle);
    Canvas->SetWorldTransform(TCanvasTransform{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy});
    const double c = std::cos(-angle), s = std::sin(-angle);
    // With an angle of pi/2, c is 0 and s is -1, so the corner (0, 10) becomes (10, 0) and the
    // first edge lies level.
    for (TDoublePoint& p : d) p = DoublePoint(p.X * c - p.Y * s, p.X * s + p.Y * c);
  }
  // Two opposite corners are enough, because the box is axis-parallel by now.
  const TRect r0 = RoundDoubleRect(d[0].X, d[0].Y, d[2].X, d[2].Y);
  // Corners in any order make the same box.
  TRect box{std::min(r0.Left, r0.Right), std::min(r0.Top, r0.Bottom), std::max(r0.Left, r0.Right),
            std::max(r0.Top, r0.Bottom)};
  uint32_t flags = DT_WORDBREAK | DT_NOPREFIX;
  flags |= HAlign == 0 ? DT_CENTER : HAlign == 2 ? DT_RIGHT : DT_LEFT;
  const QString shown = TextForFace(Canvas->GetFont().Name, Text);
  if (VAlign == 0 || VAlign == 2) {
    // DT_CALCRECT changes the rectangle it is given, so the measuring works on a copy and the box
    // keeps its width.
    TRect measure = box;
    // Uses the same flags as the drawing so that lines break at the same places. A text 40 high in
    // a box 100 high then starts 30 below the top; one 140 high starts 20 above it.
    const int32_t textHeight = Canvas->DrawText(shown, measure, flags | DT_CALCRECT);
    if (VAlign == 0)
      box.Top += RoundHalfAway((box.Bottom - box.Top - textHeight) / 2.0);
    else
      box.Top = box.Bottom - textHeight;
  }
  Canvas->DrawText(shown, box, flags);
  // Otherwise the turn would apply to whatever is drawn on this canvas next.
  if (angle != 0) Canvas->ResetWorldTransform();
}

// ---------------------------------------------------------------------------
// XOR text and markup text
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawXorText(const TDoublePoint& P, TColor Color, const QString& Text,
                                const QString& FontName, int32_t Size)
{
  // Only the point is mapped; Size is passed on as given, without a world to device conversion.
  const TPoint d = WorldToDevicePoint(P);
  XorTextOut(d.X, d.Y, Color, Text, FontName, Size, *Canvas);
}

void TVRDrawEngine::DrawMarkupLines(const TDoublePoint& P, const QStringList& Lines, const QString& FontName,
                                    TFontStyles Style, TColor Color, double Height, TRegionHandle& Region,
                                    double& TextWidth, double& TextHeight, double OffsetX, double OffsetY)
{
  // The offsets are world lengths here, so they are added before the mapping and DrawMarkupText
  // gets 0 for its own device offsets.
  const TPoint d = WorldToDevicePoint(DoublePoint3D(P.X + OffsetX, P.Y + OffsetY, P.Z));
  int32_t w = 0, h = 0;
  DrawMarkupText(d, Lines, FontName, Style, Color, 0, FontPixels(DeviceLength(Height)), 0, 0, Region, w, h,
                 nullptr);
  TextWidth = WorldLength(w);
  TextHeight = WorldLength(h);
}

// Walks the pieces with a pen position x, y, setting a font for each and moving right or down
// after it. A positive Size, in points, takes precedence over Height, in pixels. All positions and
// results are device pixels.
void TVRDrawEngine::DrawMarkupText(const TPoint& Point, const QStringList& Lines, const QString& FontName,
                                   TFontStyles Style, TColor Color, int32_t Size, int32_t Height,
                                   int32_t OffsetX, int32_t OffsetY, TRegionHandle& Region,
                                   int32_t& TextWidth, int32_t& TextHeight, TCanvas* OnCanvas)
{
  TextWidth = 0;
  TextHeight = 0;
  // On this way out both sizes are 0 and nothing is offered to Region.
  if (Height < 4 && Size < 4) return;
  InstallFontSubstitutions();
  TCanvas* canvas = OnCanvas ? OnCanvas : Canvas;
  FontScope scope(canvas);
  const bool bySize = Size > 0;
  TFont base;
  base.Name = FontName;
  base.Style = Style;
  base.Color = Color;
  base.Height = bySize ? PointSizeToHeight(Size, canvas->DpiY()) : Height;
  canvas->SetFont(base);
  canvas->SetBkMode(true);
  // Taken once from the full-size font, so subscripts drop by the same amount whatever piece they
  // follow.
  const int32_t h0 = canvas->TextExtent(QStringLiteral("ABC")).cy;

  int32_t x = Point.X + OffsetX;
  int32_t y = Point.Y + OffsetY;
  int32_t widest = 0, total = 0, lineWidth = 0, lineHeight = 0;
  for (const QString& raw : SplitMarkupPieces(Lines)) {
    const TMarkupPiece piece = AnalyzeMarkupPiece(raw, Style);
    TFont font = base;
    font.Style = piece.Style;
    if (piece.Symbol) {
      font.Name = QStringLiteral("Symbol");
      font.Charset = 161;
    }
    if (piece.Sub || piece.Super) {
      if (bySize)
        font.Height = PointSizeToHeight(RoundHalfAway(0.6 * Size), canvas->DpiY());
      else
        font.Height = RoundHalfAway(0.6 * Height);
    }
    canvas->SetFont(font);
    const QString shown = TextForFace(font.Name, piece.Text);
    int32_t f = canvas->TextExtent(shown).cx;
    // A raised or lowered piece keeps the height of the full-size piece before it, so its smaller
    // font does not pull the next line up.
    if (!piece.Sub && !piece.Super) lineHeight = shown.isEmpty() ? Height : canvas->TextExtent(shown).cy;
    // Tabs jump to fixed columns counted from Point.X, not from the current position; the second
    // overrides the first.
    if (piece.Tab) x = Point.X + 40;
    if (piece.Tab2) x = Point.X + 120;
    const int32_t g = lineHeight;
    if (piece.Root) {
      // The engine's own SetPen serves only its own canvas; another canvas gets its pen directly.
      if (canvas == Canvas) {
        SetPen(1, psSolid, Color);
      } else {
        canvas->SetPen(TCanvasPen{ColorToRGB(Color), 1, psSolid, false});
      }
      // With x and y 0, g 20 and f 50, the sign runs (0, 8), (8, 18), (18, 0), (71, 0), (71, 7):
      // the hook, the bar over the text and a short stroke down at its end.
      const TPoint sign[5] = {RoundPoint(x, y - 2 + g / 2.0), RoundPoint(x - 2 + g / 2.0, y + g - 2),
                              RoundPoint(x + g - 2, y), RoundPoint(x + g + f + 1, y),
                              RoundPoint(x + g + f + 1, y + g / 3.0)};
      canvas->Polyline(sign, 5);
      canvas->TextOut(x + g, y, shown);
      // The piece now takes up the sign as well, so the next one starts clear of the bar.
      f += g + 2;
    } else {
      // A base height of 20 lowers a subscript by 8 pixels. A superscript stays at the top of the
      // line, where its smaller font already makes it look raised.
      const int32_t drop = piece.Sub ? RoundHalfAway(h0 * 0.4) : 0;
      canvas->TextOut(x, y + drop, shown);
    }
    // The next piece follows 2 pixels on. Pieces 30 and 20 wide on one line give 32 + 20 = 52,
    // since the piece that ends the line adds no gap.
    if (piece.KeepLine) {
      x += f + 2;
      lineWidth += f + 2;
      widest = std::max(widest, lineWidth);
    } else {
      y += lineHeight + 2;
      x = Point.X + OffsetX;
      lineWidth += f;
      widest = std::max(widest, lineWidth);
      total += lineHeight + 2;
      lineWidth = 0;
    }
  }
  TextWidth = widest + OffsetX;
  TextHeight = total + OffsetY;
  // The rectangle starts at Point and not at the shifted text, which is why the offsets were added
  // to both sizes.
  Region.Offer(TRegion::Rect(Point.X, Point.Y, Point.X + TextWidth, Point.Y + TextHeight));
}
