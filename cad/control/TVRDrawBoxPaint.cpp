// Background, page, grid and guide painting of the view.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cad/control/TVRDrawBox.h"
#include "cad/foundation/TPaintBoxExtStale.h"
#include "platform/LargeImage.h"

void TVRDrawBox::EnsureBackground()
{
  const QSize size(std::max(1, GetSurfaceWidth()), std::max(1, GetSurfaceHeight()));
  if (fBackgroundCanvas && fBackground.size() == size)
    return;
  // The engine may still point at the old canvas: it is rebound before every use.
  fBackgroundCanvas.reset();
  fBackground = NewLargeImage(size, QImage::Format_RGB32);
  fBackgroundCanvas = std::make_unique<TPainterCanvas>(&fBackground);
}

namespace {

/// Whether the page's box (DrawPage: a solid fill in the page's colour, a
/// one-pixel outline on its edge pixels) fills every pixel of a picture of
/// Width x Height with its inside alone. The box [Left, Right) x [Top,
/// Bottom) is filled on [Left, Right - 1) x [Top, Bottom - 1), the outline
/// taking the last column and row.
bool PageFillCovers(bool Drawn, int32_t Left, int32_t Top, int32_t PixelWidth, int32_t PixelHeight, int32_t Width,
                    int32_t Height)
{
  const int64_t right = static_cast<int64_t>(Left) + PixelWidth, bottom = static_cast<int64_t>(Top) + PixelHeight;
  return Drawn && Left <= 0 && Top <= 0 && right - 1 >= Width && bottom - 1 >= Height;
}

}  // namespace

void TVRDrawBox::ComposeBackground()
{
  fSurface->setProperty(SurfaceStaleProperty, false);
  PlacePage();
  EnsureBackground();
  TCanvas& c = *fBackgroundCanvas;
  ClearClip(c);
  c.ResetWorldTransform();
  c.SetRop2(R2_COPYPEN);
  TCanvasBrush brush;
  brush.Color = ColorToRGB(fBackGround);
  brush.Style = bsSolid;
  c.SetBrush(brush);
  // Zoomed in, the page covers the whole picture: the background's colour
  // would only be painted over by the page's.
  if (!PageFillCovers(fDrawPageBorder, fPageLeft, fPageTop, fPagePixelWidth, fPagePixelHeight, fBackground.width(),
                      fBackground.height()))
    c.FillRect(TRect{0, 0, fBackground.width(), fBackground.height()});
  // The screen copy is about to be replaced: the XOR feedback on it goes.
  fFeedbackPoint = TPoint{FeedbackRepainted, FeedbackRepainted};
  fSnapMark = fSnapMarkShown = TPoint{FeedbackNone, FeedbackNone};
  fGuideLine = FeedbackNone;
  BindEngineToBackgroundPlain();
  DrawPage(c);
  if (fIsometric)
    CenterIsometricView();
  BindEngineToBackground();
}

void TVRDrawBox::PaintSurface(TObject*)
{
  ComposeBackground();
  BlitBackground();
}

void TVRDrawBox::BlitBackground()
{
  if (TCanvas* target = AttachedCanvas()) {
    target->BitBlt(0, 0, fBackground, rop3SrcCopy);
    return;
  }
  TCanvas* screen = fSurface->Canvas();
  screen->SelectClipRegion(nullptr);
  screen->BitBlt(0, 0, fBackground, rop3SrcCopy);
  fSurface->Invalidate();
}

void TVRDrawBox::DrawPage(TCanvas& Canvas)
{
  const int32_t right = fPageLeft + fPagePixelWidth;
  const int32_t bottom = fPageTop + fPagePixelHeight;
  TCanvasBrush brush;
  brush.Color = ColorToRGB(fPageColor);
  brush.Style = bsSolid;
  Canvas.SetBrush(brush);
  Canvas.SetRop2(R2_COPYPEN);
  TCanvasPen pen;
  pen.Color = ColorToRGB(fBackGround) == clBlack ? clWhite : clBlack;
  pen.Width = 1;
  pen.Style = psSolid;
  Canvas.SetPen(pen);
  if (fDrawPageBorder)
    Canvas.Rectangle(fPageLeft, fPageTop, right, bottom);
  if (OnBeforePaint)
    OnBeforePaint(this);

  Canvas.SetBrushStyle(bsClear);
  if (fDrawShadow) {
    // Along the right and bottom edges, starting 2 mm from the corner.
    pen.Width = 2;
    Canvas.SetPen(pen);
    const int32_t inset = static_cast<int32_t>(Round(2 * PixelScale()));
    Canvas.MoveTo(right + 1, fPageTop + inset);
    Canvas.LineTo(right + 1, bottom);
    Canvas.MoveTo(fPageLeft + inset, bottom + 1);
    Canvas.LineTo(right, bottom + 1);
  }
  if (fGrids)
    DrawGrid(*fEngine);
  if (fGuidesVisible)
    DrawGuides(*fEngine);

  TCanvasPen guide;
  guide.Color = clGreen;
  guide.Width = 1;
  guide.Style = psDot;
  if (fCenterGuide) {
    Canvas.SetPen(guide);
    Canvas.SetRop2(R2_COPYPEN);
    const int32_t cx = fPageLeft + fPagePixelWidth / 2;
    const int32_t cy = fPageTop + fPagePixelHeight / 2;
    Canvas.MoveTo(cx, fPageTop + 1);
    Canvas.LineTo(cx, bottom - 1);
    Canvas.MoveTo(fPageLeft + 1, cy);
    Canvas.LineTo(right - 1, cy);
  }
  if (fPageGuide) {
    Canvas.SetPen(guide);
    Canvas.SetRop2(R2_COPYPEN);
    for (const double mm : {300.0, 450.0, 900.0}) {
      double len = mm;
      fEngine->WorldToDeviceLen(len);
      const int32_t y = static_cast<int32_t>(bottom - Round(len));
      Canvas.MoveTo(fPageLeft, y);
      Canvas.LineTo(right - 1, y);
    }
  }
}

void TVRDrawBox::DrawGrid(TVRDrawEngine& Engine)
{
  if (!(fGridStep > 0))
    return;  // no grid for a step of 0 (or not a number): it would never end
  const double s = PixelScale();
  // Page size in the grid's unit, and the step in millimetres.
  double pageW = fWorkWidth, pageH = fWorkHeight, stepMm = fGridStep;
  if (fRulerSystem == rsWhitworth) {
    pageW = fWorkWidth / 25.4 * 16;
    pageH = fWorkHeight / 25.4 * 16;
    stepMm = fGridStep / 16 * 25.4;
  }
  int64_t nx = Trunc(pageW / fGridStep);
  int64_t ny = Trunc(pageH / fGridStep);
  // A line within 2 pixels of the far edge is left to the page border.
  if (nx * stepMm * s + 2 >= fWorkWidth * s)
    --nx;
  if (ny * stepMm * s + 2 >= fWorkHeight * s)
    --ny;
  // A tiny step typed by hand would mean millions of lines: no grid then.
  if (nx > 100000 || ny > 100000)
    return;
  auto worldX = [&](double fromLeft) { return HorizontalZero() == vzLeft ? fromLeft : fWorkWidth - fromLeft; };
  auto worldY = [&](double fromTop) { return VerticalZero() == vzTop ? fromTop : fWorkHeight - fromTop; };

  Engine.SetPenMode(pmCopy);
  Engine.SetPen(1, psSolid, fGridColor);
  Engine.SetBrush(clWhite, bsClear);
  const double onePixel = 1 / s;
  switch (fGridType) {
  case grtLine:
    for (int64_t i = 1; i <= nx; ++i) {
      const double x = worldX(i * stepMm);
      Engine.DrawLineXY(fGridColor, 1, x, worldY(onePixel), x, worldY(fWorkHeight - onePixel), psSolid);
    }
    for (int64_t j = 1; j <= ny; ++j) {
      const double y = worldY(j * stepMm);
      Engine.DrawLineXY(fGridColor, 1, worldX(onePixel), y, worldX(fWorkWidth - onePixel), y, psSolid);
    }
    break;
  case grtPoint:
    for (int64_t i = 1; i <= nx; ++i)
      for (int64_t j = 1; j <= ny; ++j)
        Engine.DrawColoredDot(TDoublePoint{worldX(i * stepMm), worldY(j * stepMm), 0}, fGridColor);
    break;
  case grtCross:
    for (int64_t i = 1; i <= nx; ++i)
      for (int64_t j = 1; j <= ny; ++j)
        Engine.DrawCross(TDoublePoint{worldX(i * stepMm), worldY(j * stepMm), 0}, fGridColor, 1, psSolid, 2.0,
                         false);
    break;
  }
}

void TVRDrawBox::DrawGuides(TVRDrawEngine& Engine)
{
  if (fGuides.empty())
    return;
  // The visible world area from the surface corners.
  double x1 = 0, y1 = 0, z = 0;
  double x2 = GetSurfaceWidth(), y2 = GetSurfaceHeight();
  Engine.DeviceToWorld(x1, y1, z);
  Engine.DeviceToWorld(x2, y2, z);
  Engine.SetPenMode(pmXor);
  const TColor colour = ColorToRGB(fGuideColor) ^ ColorToRGB(fBackGround);
  for (const TGuideLine& g : fGuides) {
    if (g.Kind == 0)
      Engine.DrawLineXY(colour, 1, g.Position, y1, g.Position, y2, psSolid);
    else
      Engine.DrawLineXY(colour, 1, x1, g.Position, x2, g.Position, psSolid);
  }
  Engine.SetPenMode(pmCopy);
}

// ============================================================================
// Clip regions
// ============================================================================

TRect TVRDrawBox::DetailRect() const
{
  return TRect{fDetailPos.X, fDetailPos.Y, fDetailPos.X + fDetailWidth, fDetailPos.Y + fDetailHeight};
}

void TVRDrawBox::SelectClip(TCanvas& Canvas)
{
  Canvas.SelectClipRegion(&fClipRegion);
  fEngine->ClipRegion = &fClipRegion;
}

void TVRDrawBox::ClipToDrawingArea(TCanvas& Canvas)
{
  const int32_t origin = RulerVisible() ? 30 : 0;
  // Thin bars lie over the drawing; classic ones take their 15 pixels.
  const bool classic = !ThinScrollBars && fScrollBarsShown;
  const int32_t right = GetSurfaceWidth() - (classic && fVertBar ? 15 : 0);
  const int32_t bottom = GetSurfaceHeight() - (classic && fHorzBar ? 15 : 0);
  fClipRegion = TRegion::Rect(origin, origin, right, bottom);
  if (fDetailWindow) {
    const TRect d = DetailRect();
    fClipRegion.CombineWith(TRegion::Rect(d.Left, d.Top, d.Right, d.Bottom), rcDiff);
  }
  SelectClip(Canvas);
}

void TVRDrawBox::ClipForFeedback(TCanvas& Canvas)
{
  const int32_t right = GetSurfaceWidth() - (fScrollBarsShown && fVertBar ? 15 : 0);
  const int32_t bottom = GetSurfaceHeight() - (fScrollBarsShown && fHorzBar ? 15 : 0);
  fClipRegion = TRegion::Rect(0, 0, right, bottom);
  fClipRegion.CombineWith(TRegion::Rect(0, 0, 30, 30), rcDiff);
  SelectClip(Canvas);
}

void TVRDrawBox::ClipToDetail(TCanvas& Canvas)
{
  const TRect d = DetailRect();
  fClipRegion = TRegion::Rect(d.Left, d.Top, d.Right, d.Bottom);
  SelectClip(Canvas);
}

void TVRDrawBox::ClearClip(TCanvas& Canvas)
{
  Canvas.SelectClipRegion(nullptr);
  fEngine->ClipRegion = nullptr;
}
