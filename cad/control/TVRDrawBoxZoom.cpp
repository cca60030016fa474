// Conversions, engine binding, layout, zoom and scrolling of the view.
// Rounding: Round halves to even; "div 2" on integers truncates toward zero.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/control/TVRDrawBox.h"
#include "cad/control/TVRViewMap.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRFaces3D.h"

namespace {

/// A zoom value computed as a wide integer, given to the zoom write: values
/// outside the 32-bit range become 0, which the write ignores like any
/// other value outside 1..3000.
int32_t ZoomArg(int64_t V)
{
  // A plain cast would wrap: 4294967396 would become 100, a zoom that looks valid.
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(V);
}

/// A zoom value computed in floating point (already rounded): one outside
/// 1..3000, infinite or not a number becomes 0, which the zoom write ignores.
int32_t ZoomArgD(double V)
{
  // Tested as "inside the range" and then negated, so NaN fails too. Dividing by an empty extent
  // gives infinity, which also ends here as 0.
  if (!(V >= 1 && V <= 3000))
    return 0;
  return static_cast<int32_t>(V);
}

/// A pixel position or size kept in the view's integer fields: far outside
/// any surface, but never overflowing the arithmetic done with it.
int32_t Pixels(int64_t V)
{
  // Two limited values add up to at most 2000000000, still below the 32-bit maximum of 2147483647.
  constexpr int64_t kLimit = 1000000000;
  return static_cast<int32_t>(std::clamp<int64_t>(V, -kLimit, kLimit));
}

}  // namespace

// ============================================================================
// Surface canvas and size
// ============================================================================

TCanvas* TVRDrawBox::GetSurfaceCanvas()
{
  // An attached canvas takes precedence over the surface's own, so drawing and engine binding
  // follow it without further tests.
  if (AttachedCanvas() != nullptr)
    return AttachedCanvas();
  return fSurface->Canvas();
}

int32_t TVRDrawBox::GetSurfaceWidth() const
{
  if (AttachedWindow() != nullptr) {
    // An attached window of width 0 counts as 300 pixels, which gives layout and zoom a size to
    // work with. Without a window the surface decides, and without either the width is 0.
    const int w = std::abs(AttachedWindow()->width());
    return w > 0 ? w : 300;
  }
  return fSurface != nullptr ? fSurface->width() : 0;
}

int32_t TVRDrawBox::GetSurfaceHeight() const
{
  if (AttachedWindow() != nullptr) {
    const int h = std::abs(AttachedWindow()->height());
    return h > 0 ? h : 300;
  }
  return fSurface != nullptr ? fSurface->height() : 0;
}

// ============================================================================
// Conversions
// ============================================================================

TSurfaceMap ViewSurfaceMap(const TVRDrawBox& View)
{
  // A snapshot of scale, page place and zero corner. It goes stale with the next zoom, scroll or
  // layout, so it is built anew for each conversion instead of being kept.
  TSurfaceMap m;
  m.Scale = View.PixelScale() * FigureDrawScale;
  m.FromLeft = View.HorizontalZero() == vzLeft;
  m.FromTop = View.VerticalZero() == vzTop;
  m.Left = View.PageLeft();
  m.Top = View.PageTop();
  m.Width = View.PagePixelWidth();
  m.Height = View.PagePixelHeight();
  m.Offset = FigureDrawOffset;
  return m;
}

void TVRDrawBox::WorldToSurface(double& X, double& Y) const { ViewSurfaceMap(*this).Apply(X, Y); }

void TVRDrawBox::SurfaceToWorld(double& X, double& Y) const
{
  // With a scale of 4, the page at pixel 10 and 840 pixels wide, pixel 50 is (50 - 10) / 4 = 10
  // from a left zero, or (10 + 840 - 50) / 4 = 200 from a right zero. The scale must not be 0.
  const double s = PixelScale() * FigureDrawScale;
  X = HorizontalZero() == vzLeft ? (X - fPageLeft) / s : (fPageLeft + fPagePixelWidth - X) / s;
  Y = VerticalZero() == vzTop ? (Y - fPageTop) / s : (fPageTop + fPagePixelHeight - Y) / s;
}

// The third coordinate passes through untouched; this form exists to fit the engine's point
// conversions.
void TVRDrawBox::WorldToSurface(double& X, double& Y, double&) const { WorldToSurface(X, Y); }

void TVRDrawBox::SurfaceToWorld(double& X, double& Y, double&) const { SurfaceToWorld(X, Y); }

// Lengths take the scale alone: page position and zero corner do not matter to them.
void TVRDrawBox::WorldToSurfaceLen(double& Len) const { Len = Len * (PixelScale() * FigureDrawScale); }

void TVRDrawBox::SurfaceToWorldLen(double& Len) const { Len = Len / (PixelScale() * FigureDrawScale); }

void TVRDrawBox::WorldToSurfaceLenRounded(double& Len) const
{
  Len = static_cast<double>(Round(Len * (PixelScale() * FigureDrawScale)));
}

void TVRDrawBox::WorldToIsometric(double& X, double& Y, double& Z) const
{
  // The projection gets coordinates counted from the left and top, so those of a right or bottom
  // zero are mirrored first. Z feeds the projection but is not changed.
  const double x = HorizontalZero() == vzRight ? fWorkWidth - X : X;
  const double y = VerticalZero() == vzBottom ? fWorkHeight - Y : Y;
  const TDoublePoint p = ProjectPoint3D(TDoublePoint{x, y, Z}, IsoKind, fWorkHeight, IsoAngle);
  X = p.X + IsoOffset.X;
  Y = p.Y + IsoOffset.Y;
}

void TVRDrawBox::WorldToIsoSurface(double& X, double& Y, double& Z) const
{
  WorldToIsometric(X, Y, Z);
  WorldToSurface(X, Y);
}

void TVRDrawBox::CenterIsometricView()
{
  // The old offset is cleared before the extents are measured, so that it does not add to the new
  // one. For a width of 200 and extents from -20 to 80 the offset is (200 - 100) / 2 + 20 = 70,
  // which puts the drawing at 50 to 150.
  IsoOffset = TDoublePoint{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetIsoExtents(x1, y1, x2, y2);
  IsoOffset.X = (fWorkWidth - (x2 - x1)) / 2 - x1;
  IsoOffset.Y = (fWorkHeight - (y2 - y1)) / 2 - y1;
}

void TVRDrawBox::GetVisibleRect(TDoubleRect& Rect)
{
  // The corners are converted as they stand on the surface. With the zero at the right or bottom,
  // Left comes out greater than Right or Top greater than Bottom, so a caller that needs them
  // ordered must sort them.
  double x1 = 0, y1 = 0;
  double x2 = GetSurfaceWidth(), y2 = GetSurfaceHeight();
  SurfaceToWorld(x1, y1);
  SurfaceToWorld(x2, y2);
  Rect = TDoubleRect{x1, y1, x2, y2};
}

// ============================================================================
// Engine binding
// ============================================================================

void TVRDrawBox::BindEngine(TCanvas* Canvas, bool PrintFlag, const QImage* Bitmap, TLengthConvertEvent LengthToWorld,
                            TLengthConvertEvent LengthToDevice, TPointConvertEvent PointToWorld,
                            TPointConvertEvent PointToDevice)
{
  fEngine->Bind(Canvas, PrintFlag, Bitmap, std::move(LengthToWorld), std::move(LengthToDevice),
                std::move(PointToWorld), std::move(PointToDevice), fIsometric);
}

namespace {

// The callbacks hold a plain pointer to the view, which must outlive the binding. They read scale
// and page position when called, so a bound engine follows later zooming and scrolling.
struct TConversions {
  TLengthConvertEvent LengthToWorld, LengthToDevice;
  TPointConvertEvent PointToWorld, PointToDevice;
};

TSurfaceMap SurfaceMapNow(const void* View) { return ViewSurfaceMap(*static_cast<const TVRDrawBox*>(View)); }

// The world-to-device direction as the type the engine's marker runs map
// with inline (cad/foundation/TVRSurfaceMap.h).
TConversions PlainConversions(const TVRDrawBox* V)
{
  return TConversions{[V](double& L) { V->SurfaceToWorldLen(L); }, [V](double& L) { V->WorldToSurfaceLen(L); },
                      [V](double& X, double& Y, double& Z) { V->SurfaceToWorld(X, Y, Z); },
                      TPlainWorldToDevice{V, &SurfaceMapNow}};
}

// Only the world-to-device direction projects: device points go back to
// plain world points.
TConversions IsoConversions(const TVRDrawBox* V)
{
  // Lengths are rounded to whole pixels here, unlike in the plain set.
  return TConversions{[V](double& L) { V->SurfaceToWorldLen(L); },
                      [V](double& L) { V->WorldToSurfaceLenRounded(L); },
                      [V](double& X, double& Y, double& Z) { V->SurfaceToWorld(X, Y, Z); },
                      [V](double& X, double& Y, double& Z) { V->WorldToIsoSurface(X, Y, Z); }};
}

}  // namespace

void TVRDrawBox::BindEngineToSurface()
{
  // Takes the plain conversions even in an isometric view; BindEngineToSurfaceAuto is the one that
  // follows fIsometric.
  TConversions c = PlainConversions(this);
  BindEngine(GetSurfaceCanvas(), false, nullptr, c.LengthToWorld, c.LengthToDevice, c.PointToWorld,
             c.PointToDevice);
}

void TVRDrawBox::BindEngineToSurfaceAuto()
{
  // The choice is made at binding time, so after fIsometric changes the engine has to be bound
  // again.
  TConversions c = fIsometric ? IsoConversions(this) : PlainConversions(this);
  BindEngine(GetSurfaceCanvas(), false, nullptr, c.LengthToWorld, c.LengthToDevice, c.PointToWorld,
             c.PointToDevice);
}

void TVRDrawBox::BindEngineToBackground()
{
  // Has to come first: the raw canvas pointer bound below is taken from fBackgroundCanvas after
  // this call.
  EnsureBackground();
  TConversions c = fIsometric ? IsoConversions(this) : PlainConversions(this);
  BindEngine(fBackgroundCanvas.get(), false, nullptr, c.LengthToWorld, c.LengthToDevice, c.PointToWorld,
             c.PointToDevice);
}

void TVRDrawBox::BindEngineToBackgroundPlain()
{
  EnsureBackground();
  TConversions c = PlainConversions(this);
  BindEngine(fBackgroundCanvas.get(), false, nullptr, c.LengthToWorld, c.LengthToDevice, c.PointToWorld,
             c.PointToDevice);
}

// ============================================================================
// Layout
// ============================================================================

int32_t TVRDrawBox::AvailableWidth() const { return RulerVisible() ? GetSurfaceWidth() - 30 : GetSurfaceWidth(); }

int32_t TVRDrawBox::AvailableHeight() const
{
  // The 30 pixels are the strip DrawRulers paints. Scroll bars are not subtracted, as they lie
  // over the view.
  return RulerVisible() ? GetSurfaceHeight() - 30 : GetSurfaceHeight();
}

uint8_t TVRDrawBox::RulerDetailFor(double S) const
{
  // S is in pixels per millimetre, and each limit fits the tick spacing of its level in
  // DrawRulers. Levels 1 to 4 need more than 12 pixels between ticks, level 0 more than 4: S > 2.4
  // makes the 5 mm ticks of level 3 over 12 pixels wide. Changing a spacing there means changing
  // the limit here.
  if (fRulerSystem == rsMetric) {
    if (S > 40)
      return 0;
    if (S > 24)
      return 1;
    if (S > 12)
      return 2;
    if (S > 2.4)
      return 3;
    if (S > 1.2)
      return 4;
    return 5;
  }
  // At S = 4 an inch has 101.6 pixels: a sixteenth is 6.35, too tight, and half an inch is 50.8,
  // so the level is 3.
  const double p = S * 25.4;  // pixels per inch
  if (p / 128 > 12)
    return 0;
  if (p / 32 > 12)
    return 1;
  if (p / 16 > 12)
    return 2;
  if (p / 2 > 12)
    return 3;
  if (p > 12)
    return 4;
  return 5;
}

void TVRDrawBox::UpdateLayout()
{
  try {
    FreeFigureRegions();
    // The page starts at the margin, and this stays in force on an axis where the content does not
    // fit; PlacePage then moves it by the scroll position.
    const int32_t m = PageMargin();
    fPageLeft = m;
    fPageTop = m;
    const int32_t aw = AvailableWidth();
    const int32_t ah = AvailableHeight();
    const double s = PixelScale();
    fPagePixelWidth = Pixels(Round(fWorkWidth * s));
    fPagePixelHeight = Pixels(Round(fWorkHeight * s));
    TDoubleRect e;
    GetViewExtents(e);
    const int64_t ew = Round((e.Right - e.Left) * s);
    const int64_t eh = Round((e.Bottom - e.Top) * s);

    // The whole extents must fit, not just the page, before the page is centred and the bar
    // dropped. With 770 pixels available beside a ruler and a page of 400, the left edge is (770 -
    // 400) / 2 + 30 = 215.
    if (aw > ew) {
      fPageLeft = Pixels((static_cast<int64_t>(aw) - fPagePixelWidth) / 2 + (RulerVisible() ? 30 : 0));
      fHorzBar = false;
      fHorzScrollRange = 0;
    } else if (fScrollBars) {
      fHorzBar = true;
      // The extra 25 pixels are the same as in the upper limit of SetHorzScrollPos; the two have
      // to change together. The size is limited before and after the addition to stay in range.
      fHorzScrollRange = Pixels(static_cast<int64_t>(Pixels(ew)) + 25);
      fHorzScrollPage = aw;
    } else {
      fHorzBar = false;
      fHorzScrollRange = 0;
    }
    // Each layout starts from scroll position 0, so a caller that wants to keep or choose a place
    // must set it afterwards, as Rescale does through CenterRectInView.
    fHorzScrollPos = 0;

    if (ah > eh) {
      fPageTop = Pixels((static_cast<int64_t>(ah) - fPagePixelHeight) / 2 + (RulerVisible() ? 30 : 0));
      fVertBar = false;
      fVertScrollRange = 0;
    } else if (fScrollBars) {
      fVertBar = true;
      fVertScrollRange = Pixels(static_cast<int64_t>(Pixels(eh)) + 25);
      fVertScrollPage = ah;
    } else {
      fVertBar = false;
      fVertScrollRange = 0;
    }
    fVertScrollPos = 0;

    // Each track gives up 14 pixels to the other bar, so this has to wait until both bar flags are
    // settled.
    fHorzTrackLength = GetSurfaceWidth() - (fVertBar ? 14 : 0);
    fVertTrackLength = GetSurfaceHeight() - (fHorzBar ? 14 : 0);
    SetRulerDetail(RulerDetailFor(s));
  } catch (...) {
    // A failing layout leaves the view as far as it got; the next one retries.
  }
}

void TVRDrawBox::PlacePage()
{
  const int32_t m = PageMargin();
  // Scrolling moves the page against the scroll position: margin 10 and position 120 put the left
  // edge at -110. Without a bar the centred place from UpdateLayout stays.
  if (fHorzBar)
    fPageLeft = Pixels(m - static_cast<int64_t>(Pixels(Round(fHorzScrollPos))));
  if (fVertBar)
    fPageTop = Pixels(m - static_cast<int64_t>(Pixels(Round(fVertScrollPos))));
  TPoint origin;
  // The rulers count from the page corner where the world zero lies, so the origin moves to the
  // right or bottom edge when the zero is there.
  origin.X = HorizontalZero() == vzRight ? Pixels(static_cast<int64_t>(fPageLeft) + fPagePixelWidth) : fPageLeft;
  origin.Y = VerticalZero() == vzTop ? fPageTop : Pixels(static_cast<int64_t>(fPageTop) + fPagePixelHeight);
  SetRulerOrigin(origin);
}

void TVRDrawBox::GetViewExtents(TDoubleRect& Rect)
{
  // The result is cached, so code that changes the figures or the page size must clear
  // fExtentsValid, or layout, zoom and scroll limits go on using the old extents.
  if (fExtentsValid) {
    Rect = fExtents;
    return;
  }
  TDoubleRect r;
  GetDrawingExtents(r);
  // Five percent of the width is added on all four sides, in height too: a drawing 300 wide and 50
  // high grows by 15 each way. The page is then merged in, so the result is at least as large as
  // the page.
  const double grow = (r.Right - r.Left) * 0.05;
  r.Left -= grow;
  r.Top -= grow;
  r.Right += grow;
  r.Bottom += grow;
  r.Left = std::min(r.Left, 0.0);
  r.Top = std::min(r.Top, 0.0);
  r.Right = std::max(r.Right, fWorkWidth);
  r.Bottom = std::max(r.Bottom, fWorkHeight);
  fExtents = r;
  fExtentsValid = true;
  Rect = r;
}

void TVRDrawBox::Rescale()
{
  TDoubleRect keep;
  // What to keep in the middle is chosen in this order: the wheel's anchor, as a square of 20
  // units around it, then the selection, then everything. Bounds of all zeros stand for no
  // selection.
  if (fWheelAnchored) {
    keep = TDoubleRect{fWheelAnchor.X - 10, fWheelAnchor.Y - 10, fWheelAnchor.X + 10, fWheelAnchor.Y + 10};
  } else {
    GetSelectionBounds(keep);
    if (keep.Left == 0 && keep.Top == 0 && keep.Right == 0 && keep.Bottom == 0)
      GetViewExtents(keep);
  }
  SetPixelScale(fZoomScale / 100.0 * fBasePixelScale);
  // Automatic repainting is off during the steps below, so the half-finished state is not shown;
  // the one repaint follows once scale, layout and position agree.
  const bool autoRepaint = AutoRepaint();
  SetAutoRepaint(false);
  // The handler is taken away so it does not hear of the scroll values UpdateLayout resets on the
  // way. UpdateLayout lets no exception out, so the handler is sure to be put back.
  TScrollValuesEvent scrollValues = std::move(OnScrollValues);
  OnScrollValues = nullptr;
  UpdateLayout();
  OnScrollValues = std::move(scrollValues);
  // Has to follow UpdateLayout, which sets the scroll positions to 0 and decides whether there are
  // bars to scroll.
  CenterRectInView(keep);
  SetAutoRepaint(autoRepaint);
  RepaintSurface();
  if (OnScaleChanged)
    OnScaleChanged(this);
  SettingChanged();
}

void TVRDrawBox::CenterRectInView(const TDoubleRect& Rect)
{
  const double s = PixelScale();
  if (fHorzBar) {
    // At scale 4 on a surface 800 wide, a rectangle from 100 to 120 is 80 pixels wide, leaving 360
    // on each side, so the position is 400 - 360 = 40. An axis without a bar is skipped because
    // its page is already centred.
    const double w = std::fabs(Rect.Right - Rect.Left) * s;
    const int64_t c = Round(GetSurfaceWidth() - w) / 2;
    // Scroll positions count from the page's left side. With the zero at the right, the
    // rectangle's Right is the edge nearest to that side.
    const double left = HorizontalZero() == vzLeft ? Rect.Left : fWorkWidth - Rect.Right;
    fHorzScrollPos = static_cast<double>(Round(s * left - static_cast<double>(c)));
  }
  if (fVertBar) {
    const double h = std::fabs(Rect.Bottom - Rect.Top) * s;
    const int64_t c = Round(GetSurfaceHeight() - h) / 2;
    const double top = VerticalZero() == vzTop ? Rect.Top : fWorkHeight - Rect.Bottom;
    fVertScrollPos = static_cast<double>(Round(s * top - static_cast<double>(c)));
  }
}

// ============================================================================
// Zoom operations
// ============================================================================

void TVRDrawBox::ZoomBy(int32_t Step) { SetZoomScale(ZoomArg(static_cast<int64_t>(fZoomScale) + Step)); }

void TVRDrawBox::ZoomIn()
{
  SetZoomScale(fZoomScale + 10);
  TVRPanel::ZoomIn();
}

void TVRDrawBox::ZoomOut()
{
  // A step that leaves 1..3000 is ignored rather than cut to the limit: at zoom 10 this asks for 0
  // and the zoom stays at 10.
  SetZoomScale(fZoomScale - 10);
  TVRPanel::ZoomOut();
}

void TVRDrawBox::ZoomArea() { TVRPanel::ZoomArea(); }

void TVRDrawBox::ZoomActualSize()
{
  SetZoomScale(100);
  TVRPanel::ZoomActualSize();
}

void TVRDrawBox::ZoomFitToWindow()
{
  TDoubleRect e;
  GetViewExtents(e);
  // Round halves to even, as the floating-point unit's default rounding does.
  const double zx = std::nearbyint(AvailableWidth() / ((e.Right - e.Left) * fBasePixelScale) * 100) - 1;
  // The one percent taken off keeps rounding from making the content too large. For 770 pixels and
  // 220 units at base scale 4 the quotient 87.5 rounds to 88, which would need 774.4 pixels and
  // bring up a scroll bar; 87 needs 765.6 and fits.
  const double zy = std::nearbyint(AvailableHeight() / ((e.Bottom - e.Top) * fBasePixelScale) * 100) - 1;
  // A zoom in range rescales (and repaints) once through SetZoomScale; only
  // a refused one leaves the rescale to be done here.
  const int32_t zoom = ZoomArgD(std::min(zx, zy));
  if (zoom >= 1 && zoom <= 3000)
    SetZoomScale(zoom);
  else
    Rescale();
  TVRPanel::ZoomFitToWindow();
}

void TVRDrawBox::ZoomPageWidth()
{
  // Measures the page itself, not the drawing's extents, and ignores the height, so the page may
  // need vertical scrolling.
  SetZoomScale(ZoomArgD(std::nearbyint(AvailableWidth() / (fWorkWidth * fBasePixelScale) * 100) - 1));
}

void TVRDrawBox::ActualSize() { ZoomActualSize(); }

void TVRDrawBox::FitToWindow() { ZoomFitToWindow(); }

void TVRDrawBox::ZoomToRect(const TDoubleRect& Rect)
{
  TDoubleRect r = Rect;
  // A rectangle dragged towards the left or top arrives with its sides swapped, and
  // CenterRectInView relies on Left and Top being the smaller ones.
  if (r.Left > r.Right)
    std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom)
    std::swap(r.Top, r.Bottom);
  const double w = std::fabs(r.Right - r.Left) * fBasePixelScale;
  const double h = std::fabs(r.Bottom - r.Top) * fBasePixelScale;
  // Sizes are taken at zoom 100, whatever the current zoom is: at base scale 4 a side must exceed
  // 7.5 units. The negated form also turns away NaN, and zero sizes do not reach the divisions
  // below.
  if (!(w > 30) || !(h > 30))
    return;
  SetAutoRepaint(false);
  // The 35 pixels held back are more than the 30 of a ruler strip. On a surface 835 wide, a
  // rectangle of 50 units at base scale 4 gives 800 / 200, so zoom 400.
  const double zx = (GetSurfaceWidth() - 35) / w;
  const double zy = (GetSurfaceHeight() - 35) / h;
  SetZoomScale(ZoomArgD(std::nearbyint(100 * std::min(zx, zy))));
  // Comes after the zoom, because Rescale centres the selection or the whole extents and would
  // undo an earlier position.
  CenterRectInView(r);
  SetAutoRepaint(true);
  RepaintSurface();
  ZoomArea();
}

void TVRDrawBox::WheelAt(uint8_t KeyState, int32_t Delta, int32_t X, int32_t Y)
{
  WheelZoom(KeyState, Delta, TPoint{X, Y});
}

void TVRDrawBox::WheelZoom(uint8_t, int32_t Delta, TPoint Point)
{
  // With figures selected the anchor is not used, and Rescale keeps the selection in the middle
  // instead.
  const bool anchored = GetSelectionCount() == 0;
  // Repeated notches without moving the mouse zoom about the same world point.
  if (std::abs(static_cast<int64_t>(Point.X) - fWheelPixel.X) >= 5 ||
      std::abs(static_cast<int64_t>(Point.Y) - fWheelPixel.Y) >= 5) {
    // Converted before the zoom changes, while the pixel still belongs to the world point seen
    // under the mouse.
    double x = Point.X, y = Point.Y;
    SurfaceToWorld(x, y);
    fWheelAnchor = TDoublePoint{x, y, 0};
    fWheelPixel = Point;
  }
  if (fDetailPressed) {
    const double d = fDetailScale;
    if (d > 0) {
      const bool keep = AutoRepaint();
      SetAutoRepaint(false);
      // The step grows with the scale: at 100 it is 2 * 100 / 10 = 20, giving 120 or 80. The test
      // above keeps the logarithm from a scale of 0 or less.
      const double change = std::log10(d) * d / 10;
      SetDetailScale(ZoomArg(Round(Delta > 0 ? d + change : d - change)));
      SetAutoRepaint(keep);
      SetDetailCenter(fDetailCentre.X, fDetailCentre.Y, fDetailCentre.Z);
    }
    return;
  }
  // One notch of 120 gives 0.2. Zooming in multiplies by 1.2 and zooming out divides by 1.2, so
  // the steps undo each other apart from rounding: 100 goes to 120, and 120 goes back to 100.
  const double g = Delta / 120.0 * 20 / 100;
  int64_t step = 0;
  if (Delta > 0)
    step = Round(fZoomScale * g);
  else
    step = Round(fZoomScale / (1 - g)) - fZoomScale;
  // At low zoom the step can round to nothing, as 2 * 0.2 = 0.4 does, and the wheel would be
  // stuck; one percent is the least it moves.
  if (step == 0)
    step = Delta > 0 ? 1 : -1;
  // The bars are switched on before the zoom so that its repaint can already show them; the timer
  // hides them again later.
  if (AutoHideScrollBars) {
    fScrollBarsShown = true;
    fTimer->start();
  }
  // Rescale reads this flag during the zoom below. It is cleared right after, or later zooms from
  // menus and keys would centre on the old wheel point.
  fWheelAnchored = anchored;
  ZoomBy(ZoomArg(step));
  fWheelAnchored = false;
}

// ============================================================================
// Scrolling
// ============================================================================

void TVRDrawBox::SetHorzScrollPos(double Pos, bool Repaint)
{
  TDoubleRect e;
  GetViewExtents(e);
  const double s = PixelScale();
  // For extents 0 to 210 at scale 4 and a page of 500 the highest position is 840 + 25 - 500 =
  // 365. The lower limit is applied last, so it wins when the content is smaller than the page.
  // Extents left of 0 allow negative positions.
  double p = std::min(Pos, static_cast<double>(Round(e.Right * s + 25 - fHorzScrollPage)));
  p = std::max(p, static_cast<double>(Round(e.Left * s)));
  fHorzScrollPos = p;
  if (Repaint) {
    // The regions are dropped along with the old position. A caller passing Repaint as false skips
    // both this and the painting and has to see to them itself.
    FreeFigureRegions();
    RepaintIfAuto();
  }
}

void TVRDrawBox::SetVertScrollPos(double Pos, bool Repaint)
{
  TDoubleRect e;
  GetViewExtents(e);
  const double s = PixelScale();
  // The same limits as for the horizontal position, taken from Top and Bottom.
  double p = std::min(Pos, static_cast<double>(Round(e.Bottom * s + 25 - fVertScrollPage)));
  p = std::max(p, static_cast<double>(Round(e.Top * s)));
  fVertScrollPos = p;
  if (Repaint) {
    FreeFigureRegions();
    RepaintIfAuto();
  }
}

int32_t TVRDrawBox::GetHorzScrollPos() const { return Pixels(Round(fHorzScrollPos)); }

int32_t TVRDrawBox::GetVertScrollPos() const { return Pixels(Round(fVertScrollPos)); }

void TVRDrawBox::KeepScrollStart()
{
  // Has to be called when a track drag starts: the track methods add the whole movement to this
  // start, not to the current position, so rounding errors do not pile up from move to move.
  TSurfaceDragState& d = TSurfaceDragState::Current();
  d.ScrollStartH = GetHorzScrollPos();
  d.ScrollStartV = GetVertScrollPos();
}

namespace {

/// The scroll of a track movement: Round(Delta x Range / Track), at least one
/// pixel in the direction of Delta; 0 when there is no track to move along.
double TrackStep(int32_t Delta, int32_t Range, int32_t Track)
{
  if (Track <= 0)
    return 0;
  // Multiplied as floating point, since Delta times Range can exceed 32 bits. A move of 3 on a
  // track of 500 with range 1000 scrolls 6 pixels; a move of 1 with range 200 gives 0.4, which is
  // raised to 1.
  int64_t step = Round(static_cast<double>(Delta) * Range / Track);
  if (step == 0)
    step = Delta > 0 ? 1 : -1;
  return static_cast<double>(step);
}

}  // namespace

void TVRDrawBox::ScrollHorzByTrack(bool Repaint, int32_t Delta)
{
  // Zero has to stop here, because TrackStep would turn it into a step of -1.
  if (Delta == 0 || fHorzTrackLength <= 0)
    return;
  const double step = TrackStep(Delta, fHorzScrollRange, fHorzTrackLength);
  SetHorzScrollPos(static_cast<double>(TSurfaceDragState::Current().ScrollStartH) + step, Repaint);
}

void TVRDrawBox::ScrollVertByTrack(bool Repaint, int32_t Delta)
{
  if (Delta == 0 || fVertTrackLength <= 0)
    return;
  const double step = TrackStep(Delta, fVertScrollRange, fVertTrackLength);
  SetVertScrollPos(static_cast<double>(TSurfaceDragState::Current().ScrollStartV) + step, Repaint);
}

void TVRDrawBox::SaveScrollPosition()
{
  // The unrounded positions are kept, so restoring brings back the exact place.
  fSavedHorzPos = fHorzScrollPos;
  fSavedVertPos = fVertScrollPos;
}

void TVRDrawBox::RestoreScrollPosition()
{
  // Written without the limits of SetHorzScrollPos, so the saved values suit the zoom and layout
  // they were saved under.
  fHorzScrollPos = fSavedHorzPos;
  fVertScrollPos = fSavedVertPos;
  RepaintSurface();
}

void TVRDrawBox::HideScrollBarsTimer()
{
  // While a pan runs the bars stay; the timer keeps ticking.
  if (fPanning)
    return;
  fScrollBarsShown = false;
  RepaintSurface();
  // Follows the repaint, which would otherwise paint over the trace.
  DrawToolTrace();
  fTimer->stop();
}
