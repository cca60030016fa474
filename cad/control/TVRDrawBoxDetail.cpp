// The detail window of the view: an inset that shows part of the drawing
// enlarged (dsZoom) or as an isometric picture (dsIsometry). Its origin is
// the world point (in page terms, after the zero-corner mirroring) shown at
// the window's top left; the isometric offset centres the projected region.

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawBox.h"
#include "cad/foundation/VRFaces3D.h"

// Converts points and lengths between world coordinates and surface pixels for the inset, and
// changes which part of the drawing it shows. WorldToDetail and DetailToWorld read the origin,
// scale and isometric offset; the Bind methods route the engine's drawing through them, while the
// zoom, centre and pan methods change that state and then repaint. The scale is a percentage of
// the base scale: 4 pixels per unit at 250 gives 10. The isometric offset is derived from origin
// and scale, so both must be set before RebuildDetailWindow runs.
double TVRDrawBox::DetailPixelScale() const { return fBasePixelScale * fDetailScale / 100.0; }

// Mirroring comes first, then projection, then origin and scale; DetailToWorld undoes them in
// reverse order. The result is a whole pixel, so a round trip can be off by half a pixel: with
// origin 20, scale 10 and window left 100, X 23.04 lands at 130 and converts back to 23.
void TVRDrawBox::WorldToDetail(double& X, double& Y, double& Z) const
{
  double x = HorizontalZero() == vzRight ? fWorkWidth - X : X;
  double y = VerticalZero() == vzBottom ? fWorkHeight - Y : Y;
  if (fDetailStyle == dsIsometry) {
    const TDoublePoint p = ProjectPoint3D(TDoublePoint{x, y, Z}, IsoKind, fWorkHeight, IsoAngle);
    x = p.X - fDetailIsoOffset.X;
    y = p.Y - fDetailIsoOffset.Y;
  }
  const double s = DetailPixelScale();
  X = fDetailPos.X + static_cast<double>(Round((x - fDetailOrigin.X) * s));
  Y = fDetailPos.Y + static_cast<double>(Round((y - fDetailOrigin.Y) * s));
}

// Z is an input: under projection one pixel can stand for many points, so the caller names the
// height at which it is resolved. Z itself is left unchanged.
void TVRDrawBox::DetailToWorld(double& X, double& Y, double& Z) const
{
  const double s = DetailPixelScale();
  // Without a scale the window shows nothing; every pixel is its origin.
  double x = fDetailOrigin.X + (s > 0 ? (X - fDetailPos.X) / s : 0);
  double y = fDetailOrigin.Y + (s > 0 ? (Y - fDetailPos.Y) / s : 0);
  if (fDetailStyle == dsIsometry) {
    const TDoublePoint p = UnprojectPoint3D(
        TDoublePoint{x + fDetailIsoOffset.X, y + fDetailIsoOffset.Y, Z}, IsoKind, fWorkHeight, IsoAngle);
    x = p.X;
    y = p.Y;
  }
  X = HorizontalZero() == vzRight ? fWorkWidth - x : x;
  Y = VerticalZero() == vzBottom ? fWorkHeight - y : y;
}

void TVRDrawBox::DetailWorldToPixelLen(double& Len) const { Len *= DetailPixelScale(); }

void TVRDrawBox::DetailPixelToWorldLen(double& Len) const
{
  const double s = DetailPixelScale();
  Len = s > 0 ? Len / s : 0;
}

// The lambdas read scale, origin and offset when they are called, so panning or zooming needs no
// new binding. The isometric flag is worked out here, so a change of fDetailStyle does.
void TVRDrawBox::BindEngineToDetail()
{
  fEngine->Bind(
      GetSurfaceCanvas(), false, nullptr, [this](double& L) { DetailPixelToWorldLen(L); },
      [this](double& L) { DetailWorldToPixelLen(L); },
      [this](double& X, double& Y, double& Z) { DetailToWorld(X, Y, Z); },
      [this](double& X, double& Y, double& Z) { WorldToDetail(X, Y, Z); }, fDetailStyle == dsIsometry);
}

void TVRDrawBox::BindEngineToBackgroundDetail()
{
  // Must come before the canvas pointer is taken, because a changed surface size replaces
  // fBackgroundCanvas.
  EnsureBackground();
  fEngine->Bind(
      fBackgroundCanvas.get(), false, nullptr, [this](double& L) { DetailPixelToWorldLen(L); },
      [this](double& L) { DetailWorldToPixelLen(L); },
      [this](double& X, double& Y, double& Z) { DetailToWorld(X, Y, Z); },
      [this](double& X, double& Y, double& Z) { WorldToDetail(X, Y, Z); }, fDetailStyle == dsIsometry);
}

// Projects the region now shown and centres it in the window; with Fit it also picks a new scale.
// Nothing is repainted here, which is left to the caller.
void TVRDrawBox::RebuildDetailWindow(bool Fit)
{
  double s = DetailPixelScale();
  // Written as a negation so that a NaN scale also leaves the method.
  if (!(s > 0))
    return;
  double ww = fDetailWidth / s, wh = fDetailHeight / s;
  const TDoubleRect shown{fDetailOrigin.X, fDetailOrigin.Y, fDetailOrigin.X + ww, fDetailOrigin.Y + wh};
  const double z = GetZRangeInRect(shown);
  const TDoublePoint corners[4] = {{shown.Left, shown.Top, z},
                                   {shown.Right, shown.Top, z},
                                   {shown.Right, shown.Bottom, z},
                                   {shown.Left, shown.Bottom, z}};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int i = 0; i < 4; ++i) {
    const TDoublePoint p = ProjectPoint3D(corners[i], IsoKind, fWorkHeight, IsoAngle);
    if (i == 0) {
      x1 = x2 = p.X;
      y1 = y2 = p.Y;
    } else {
      x1 = std::min(x1, p.X), x2 = std::max(x2, p.X);
      y1 = std::min(y1, p.Y), y2 = std::max(y2, p.Y);
    }
  }
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double bw = x2 - x1, bh = y2 - y1;
  // A flat or degenerate projection has no size to fit: the scale stays.
  if (Fit && bw > 0 && bh > 0 && fBasePixelScale > 0) {
    // The smaller ratio lets both sides fit: a 200 x 150 window over a 50 x 30 projection gives
    // min(4, 5) = 4, and with a base scale of 2 that is 200 percent.
    const int64_t scale = Round(std::min(fDetailWidth / bw, fDetailHeight / bh) / fBasePixelScale * 100);
    fDetailScale = static_cast<int32_t>(std::clamp<int64_t>(scale, 1, 1000000));
    s = DetailPixelScale();
    ww = fDetailWidth / s;
    wh = fDetailHeight / s;
  }
  // WorldToDetail subtracts offset and origin together, so the projected centre lands ww / 2 from
  // the window's left. That is why ww and wh are recomputed after a change of scale.
  fDetailIsoOffset = TDoublePoint{cx - ww / 2 - fDetailOrigin.X, cy - wh / 2 - fDetailOrigin.Y, 0};
}

void TVRDrawBox::SetDetailCenter(double X, double Y, double Z)
{
  fDetailCentre = TDoublePoint{X, Y, Z};
  double x = HorizontalZero() == vzRight ? fWorkWidth - X : X;
  double y = VerticalZero() == vzBottom ? fWorkHeight - Y : Y;
  if (fDetailStyle == dsIsometry) {
    const TDoublePoint p = ProjectPoint3D(TDoublePoint{x, y, Z}, IsoKind, fWorkHeight, IsoAngle);
    x = p.X - fDetailIsoOffset.X;
    y = p.Y - fDetailIsoOffset.Y;
  }
  const double s = DetailPixelScale();
  // Half the window, in world units, is taken off the centre: 200 pixels at scale 10 with x = 50
  // puts the origin at 40. Without a scale the origin stays.
  if (s > 0)
    fDetailOrigin = TDoublePoint{x - fDetailWidth / s / 2, y - fDetailHeight / s / 2, 0};
  RepaintSurface();
}

void TVRDrawBox::ZoomDetailToRect(const TDoubleRect& Rect)
{
  // Absolute values, because a mirrored axis can put Left beyond Right.
  const double dx = std::fabs(Rect.Left - Rect.Right), dy = std::fabs(Rect.Top - Rect.Bottom);
  // A rectangle without width or height gives no scale: only its corner moves.
  if (dx > 0 && dy > 0 && fBasePixelScale > 0) {
    const int64_t scale = Round(std::min(fDetailWidth / dx, fDetailHeight / dy) / fBasePixelScale * 100);
    fDetailScale = static_cast<int32_t>(std::clamp<int64_t>(scale, 1, 1000000));
  }
  fDetailOrigin = TDoublePoint{HorizontalZero() == vzRight ? fWorkWidth - Rect.Left : Rect.Left,
                               VerticalZero() == vzBottom ? fWorkHeight - Rect.Top : Rect.Top, 0};
  // The scale set above only decides which region is projected; the rebuild then fits the scale
  // again to that projection.
  if (fDetailStyle == dsIsometry)
    RebuildDetailWindow(true);
  RepaintSurface();
}

// DX and DY are in page terms, after mirroring, and are added to the origin as they are.
void TVRDrawBox::PanDetailView(double DX, double DY)
{
  fDetailOrigin.X += DX;
  fDetailOrigin.Y += DY;
  RepaintSurface();
}

// With a tool active the isometric window does not count as hit, so the press goes to the main
// view beneath it.
bool TVRDrawBox::PointInDetailWindow(double X, double Y) const
{
  if (!fDetailWindow || (fDetailStyle == dsIsometry && fToolMode != 0))
    return false;
  // Both far edges count as inside, unlike in InRect: a window at 100 with width 200 accepts 100
  // to 300.
  return X >= fDetailPos.X && X <= fDetailPos.X + fDetailWidth && Y >= fDetailPos.Y &&
         Y <= fDetailPos.Y + fDetailHeight;
}
