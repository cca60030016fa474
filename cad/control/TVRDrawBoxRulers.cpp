// The rulers along the top and left edges and the view's own scroll bars,
// with the areas of both kept for the presses of the next paint.

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawBox.h"
#include "platform/Font.h"
#include "platform/FormatSettings.h"

namespace {

/// One tick level of a ruler system.
struct TTickLevel {
  double Spacing;       ///< paper millimetres between ticks
  int32_t Middle;       ///< ticks per middle tick
  int32_t Major;        ///< ticks per major tick
  bool MiddleLabels;    ///< middle ticks carry labels too
  const char* Text;     ///< unit text in paper mode
  double Factor;        ///< label factor in paper mode
};

constexpr double kInch = 25.4;

constexpr TTickLevel kMetric[6] = {
    {0.1, 10, 100, true, "mm", 1}, {0.5, 2, 20, false, "cm", 1}, {1, 5, 10, false, "cm", 1},
    {5, 2, 20, true, "cm", 1},     {10, 10, 100, true, "cm", 10}, {100, 1, 10, true, "cm", 10}};

constexpr TTickLevel kInches[6] = {{kInch / 128, 8, 128, true, "Inch/16", 1}, {kInch / 32, 2, 32, false, "Inch", 1},
                                   {kInch / 16, 8, 16, false, "Inch", 1},     {kInch / 2, 2, 20, true, "inch", 1},
                                   {kInch, 10, 100, true, "inch", 10},        {kInch * 10, 1, 10, true, "inch", 10}};

/// The unit text and label factor of a level in world mode with the map scale S.
void WorldUnit(bool Metric, int Level, long double S, QString& Text, long double& Factor)
{
  if (Metric) {
    if (Level == 0) {
      Text = S >= 500 ? QStringLiteral("M") : QStringLiteral("cm");
      Factor = S >= 500 ? S / 1000 : S / 10;
    } else {
      Text = QStringLiteral("M");
      Factor = Level >= 4 ? S / 100 * 10 : S / 100;
    }
    return;
  }
  if (Level == 0) {
    Text = S >= 500 ? QStringLiteral("Feet") : QStringLiteral("Inch");
    Factor = S >= 500 ? S / 192 : S / 16;
  } else {
    Text = Level <= 2 ? QStringLiteral("Feet") : QStringLiteral("feet");
    Factor = Level >= 4 ? S / 12 * 10 : S / 12;
  }
}

/// Height of the tick L: 20 on major ticks, 10 on middle ones, else 5.
int32_t TickHeight(const TTickLevel& Level, int64_t L)
{
  if (L % Level.Major == 0)
    return 20;
  return L % Level.Middle == 0 ? 10 : 5;
}

/// The label count of tick L (counted from the origin), or 0 when it has none.
int64_t LabelNumber(const TTickLevel& Level, int64_t L)
{
  if (Level.MiddleLabels)
    return L % Level.Middle == 0 ? L / Level.Middle : 0;
  return L % Level.Major == 0 ? L / Level.Major : 0;
}

int32_t Clamp32(double V)
{
  if (!(V == V))
    return 0;
  return static_cast<int32_t>(std::clamp(V, -1e9, 1e9));
}

void RulerStyle(TCanvas& C, TColor RulerColor)
{
  C.SetBkMode(true);
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Height = PointSizeToHeight(7, C.DpiY());
  font.Color = clBlack;
  C.SetFont(font);
  TCanvasBrush brush;
  brush.Color = ColorToRGB(RulerColor);
  brush.Style = bsSolid;
  C.SetBrush(brush);
  TCanvasPen pen;
  pen.Color = clBlack;
  pen.Width = 1;
  pen.Style = psSolid;
  C.SetPen(pen);
  C.SetRop2(R2_COPYPEN);
}

}  // namespace

// ============================================================================
// Rulers
// ============================================================================

void TVRDrawBox::DrawRulers(TCanvas& Canvas)
{
  fTopRulerRect = TRect{};
  fLeftRulerRect = TRect{};
  if (!RulerVisible())
    return;
  const int32_t w = GetSurfaceWidth(), h = GetSurfaceHeight();
  const bool metric = fRulerSystem == rsMetric;
  const int level = std::min<int>(RulerDetail(), 5);
  const TTickLevel& lv = metric ? kMetric[level] : kInches[level];
  const double d = lv.Spacing * PixelScale();
  QString unit = QString::fromLatin1(lv.Text);
  long double g = lv.Factor;
  if (fRulerWorldMode)
    WorldUnit(metric, level, fRulerMapScale, unit, g);
  auto label = [&](int64_t N) { return FloatToStrFixed(static_cast<double>(N * g), 1); };
  const double ox = RulerOrigin().X, oy = RulerOrigin().Y;

  // The top strip (it covers the corner box, which shows the unit).
  ClearClip(Canvas);
  RulerStyle(Canvas, fRulerColor);
  Canvas.FillRect(TRect{0, 0, w, 30});
  Canvas.SetBrushStyle(bsClear);
  Canvas.MoveTo(30, 30);
  Canvas.LineTo(w, 30);
  Canvas.TextOut(10, 2, unit);
  fTopRulerRect = TRect{30, 0, std::max(w, 30), 30};
  fClipRegion = TRegion::Rect(30, 0, w, 30);
  Canvas.SelectClipRegion(&fClipRegion);

  // Ticks are walked only where they can show: a far origin costs nothing.
  auto tick = [&](bool Top, int32_t At, int64_t L) {
    const int32_t th = TickHeight(lv, L);
    if (Top) {
      Canvas.MoveTo(At, 30);
      Canvas.LineTo(At, 30 - th);
    } else {
      Canvas.MoveTo(30, At);
      Canvas.LineTo(30 - th, At);
    }
    const int64_t n = LabelNumber(lv, L);
    if (n == 0)
      return;
    if (Top)
      Canvas.TextOut(At + 2, th == 20 ? 10 : 15, label(n));
    else
      Canvas.TextOut(30 - 20 - 2, At + 2, label(n));
  };
  // Ticks L = First..Last at Origin + Sign x L x d whose position lies in [Low, High].
  auto walk = [&](bool Top, double Origin, int Sign, int64_t Last, double Low, double High) {
    if (Last < 1)
      return;
    const double a = (Low - Origin) / (Sign * d), b = (High - Origin) / (Sign * d);
    const int64_t first = std::max<int64_t>(1, static_cast<int64_t>(std::floor(std::min(a, b))) - 1);
    const int64_t last = std::min<int64_t>(Last, static_cast<int64_t>(std::ceil(std::max(a, b))) + 1);
    for (int64_t L = first; L <= last; ++L) {
      const int64_t at = Round(Origin + Sign * static_cast<double>(L) * d);
      if (at < Low || at > High)
        continue;
      tick(Top, static_cast<int32_t>(at), L);
    }
  };

  if (d >= 4) {
    const int32_t x0 = Clamp32(ox);
    Canvas.MoveTo(x0, 30);
    Canvas.LineTo(x0, 10);
    Canvas.TextOut(x0 + 2, 10, QStringLiteral("0"));
    walk(true, ox, 1, Round((w - ox) / d), 31, w);
    if (ox > 30)
      walk(true, ox, -1, Round(ox / d), 31, w);
  }

  // The left strip.
  ClearClip(Canvas);
  fLeftRulerRect = TRect{0, 30, 31, std::max(h, 30)};
  fClipRegion = TRegion::Rect(0, 30, 31, h);
  Canvas.SelectClipRegion(&fClipRegion);
  RulerStyle(Canvas, fRulerColor);
  Canvas.FillRect(TRect{0, 30, 30, h});
  Canvas.SetBrushStyle(bsClear);
  Canvas.MoveTo(30, 30);
  Canvas.LineTo(30, h);
  Canvas.TextOut(10, 2, unit);
  if (d >= 4) {
    const int32_t y0 = Clamp32(oy);
    Canvas.MoveTo(30, y0);
    Canvas.LineTo(10, y0);
    Canvas.TextOut(10, y0 + 2, QStringLiteral("0"));
    walk(false, oy, -1, Round(oy / d), 30, h);
    if (oy < h)
      walk(false, oy, 1, Round((h - oy) / d), 30, h);
  }
  ClearClip(Canvas);
}

// ============================================================================
// Scroll bars
// ============================================================================

namespace {

/// A raised (or, pressed, sunken) edge inside the rectangle.
void Edge(TCanvas& C, const TRect& R, bool Sunken)
{
  TCanvasPen pen;
  pen.Color = Sunken ? clGray : clWhite;
  C.SetPen(pen);
  C.MoveTo(R.Left, R.Bottom - 1);
  C.LineTo(R.Left, R.Top);
  C.LineTo(R.Right - 1, R.Top);
  pen.Color = Sunken ? clWhite : clGray;
  C.SetPen(pen);
  C.LineTo(R.Right - 1, R.Bottom - 1);
  C.LineTo(R.Left, R.Bottom - 1);
}

/// One bar drawn on C with its track and thumb moved by (-DX, -DY).
void DrawBar(TCanvas& C, TRect Track, TRect Thumb, bool Thin, bool Pressed, int32_t DX, int32_t DY)
{
  auto shift = [&](TRect& R) {
    R.Left -= DX, R.Right -= DX, R.Top -= DY, R.Bottom -= DY;
  };
  shift(Track);
  shift(Thumb);
  TCanvasBrush brush;
  brush.Color = Thin ? clGray : ColorToRGB(clBtnFace);
  brush.Style = bsSolid;
  C.SetBrush(brush);
  TCanvasPen pen;
  pen.Color = clGray;
  C.SetPen(pen);
  C.SetRop2(R2_COPYPEN);
  if (Thin) {
    // A rounded thumb (corners of 4 x 4) and no track.
    const int32_t l = Thumb.Left, t = Thumb.Top, r = Thumb.Right - 1, b = Thumb.Bottom - 1;
    const TPoint p[8] = {{l + 2, t}, {r - 2, t}, {r, t + 2}, {r, b - 2}, {r - 2, b}, {l + 2, b}, {l, b - 2}, {l, t + 2}};
    C.Polygon(p, 8);
    return;
  }
  C.Rectangle(Track.Left, Track.Top, Track.Right, Track.Bottom);
  C.Rectangle(Thumb.Left, Thumb.Top, Thumb.Right, Thumb.Bottom);
  Edge(C, TRect{Thumb.Left + 1, Thumb.Top + 1, Thumb.Right - 1, Thumb.Bottom - 1}, Pressed);
}

}  // namespace

void TVRDrawBox::DrawScrollBars(TCanvas& Canvas, bool ThroughBitmap, bool VerticalPressed, bool HorizontalPressed)
{
  fHorzTrackRect = fHorzThumbRect = fVertTrackRect = fVertThumbRect = TRect{};
  if (!fScrollBarsShown)
    return;
  const int32_t w = GetSurfaceWidth(), h = GetSurfaceHeight();
  const int32_t t = ThinScrollBars ? 7 : 15;
  const int32_t q = ThinScrollBars ? 8 : 0;
  TDoubleRect e;
  GetViewExtents(e);
  const double s = PixelScale();
  ClearClip(Canvas);

  auto draw = [&](const TRect& Track, const TRect& Thumb, bool Pressed) {
    if (!ThroughBitmap) {
      DrawBar(Canvas, Track, Thumb, ThinScrollBars, Pressed, 0, 0);
      return;
    }
    const int32_t bw = Track.Right - Track.Left, bh = Track.Bottom - Track.Top;
    if (bw <= 0 || bh <= 0)
      return;
    // The bar's own picture: for thin bars what lies under the bar shows around the thumb.
    QImage bar(bw, bh, QImage::Format_RGB32);
    bar.fill(Qt::white);
    if (ThinScrollBars && !fBackground.isNull())
      bar = fBackground.copy(Track.Left, Track.Top, bw, bh).convertToFormat(QImage::Format_RGB32);
    {
      TPainterCanvas bc(&bar);
      DrawBar(bc, Track, Thumb, ThinScrollBars, Pressed, Track.Left, Track.Top);
    }
    Canvas.BitBlt(Track.Left, Track.Top, bar, rop3SrcCopy);
  };

  if (fHorzBar && fHorzScrollRange > 0) {
    const TRect track{0, h - t - q, fHorzTrackLength, h - q};
    const double len = static_cast<double>(Round(static_cast<double>(fHorzScrollPage) / fHorzScrollRange *
                                                 fHorzTrackLength)) - 1;
    const double start = static_cast<double>(Round((fHorzScrollPos - e.Left * s) / fHorzScrollRange *
                                                   fHorzTrackLength));
    const TRect thumb{Clamp32(start), track.Top, Clamp32(start + len), track.Bottom};
    fHorzTrackRect = track;
    fHorzThumbRect = thumb;
    draw(track, thumb, HorizontalPressed);
  }
  if (fVertBar && fVertScrollRange > 0) {
    const TRect track{w - t - q, 0, w - q, fVertTrackLength};
    const double len = static_cast<double>(Round(static_cast<double>(fVertScrollPage) / fVertScrollRange *
                                                 fVertTrackLength)) - 1;
    const double start = static_cast<double>(Round((fVertScrollPos - e.Top * s) / fVertScrollRange *
                                                   fVertTrackLength));
    const TRect thumb{track.Left, Clamp32(start), track.Right, Clamp32(start + len)};
    fVertTrackRect = track;
    fVertThumbRect = thumb;
    draw(track, thumb, VerticalPressed);
  }
  if (!ThinScrollBars && fHorzTrackRect.Right > fHorzTrackRect.Left && fVertTrackRect.Right > fVertTrackRect.Left) {
    TCanvasBrush brush;
    brush.Color = ColorToRGB(clBtnFace);
    brush.Style = bsSolid;
    Canvas.SetBrush(brush);
    TCanvasPen pen;
    pen.Color = clGray;
    Canvas.SetPen(pen);
    Canvas.Rectangle(w - 15, h - 15, w, h);
  }
}
