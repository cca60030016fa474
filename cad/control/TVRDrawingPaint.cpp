// Painting of the drawing: the figure walk shared by the screen, printing
// and export, the grips and figure guides drawn over the cached page image,
// and the queries over all figures (faces, heights, isometric extents).

#include <algorithm>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TLayer.h"
#include "cad/foundation/VRGeometry.h"

bool TVRDrawing::IsFigureShown(const TFigure* Figure) const
{
  if (!Figure || !Figure->Visible || Figure->Attached)
    return false;
  return !(Figure->Layer && IndexOfLayer(Figure->Layer) >= 0 && Figure->Layer->State == lsHidden);
}

bool TVRDrawing::IsFigureGrayed(const TFigure* Figure) const
{
  return Figure && Figure->Layer && IndexOfLayer(Figure->Layer) >= 0 && Figure->Layer->State == lsGrayed;
}

void TVRDrawing::PaintNow() { PaintSurface(Surface()); }

void TVRDrawing::DrawFigures(bool ARangeCheck)
{
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine)
    return;
  TDoubleRect visible{};
  if (ARangeCheck)
    GetVisibleRect(visible);
  // By index: a figure's drawing must not invalidate the walk.
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    if (!IsFigureShown(f))
      continue;
    if (ARangeCheck) {
      TDoubleRect b{};
      f->GetBoundsRect(b);
      if (!DoubleRectsIntersect(b, visible))
        continue;
    }
    const bool grayed = IsFigureGrayed(f);
    f->Draw(*engine, grayed);
    f->DrawDimensionLines(*engine, grayed);
  }
}

void TVRDrawing::DrawSelectedFigures()
{
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine)
    return;
  for (TFigure* f : fSelection) {
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && f->Layer && f->Layer->State == lsHidden)
      continue;
    // The region is the screen's; a picture is drawn at another scale.
    f->FreeRegion();
    f->Draw(*engine, false);
    f->DrawDimensionLines(*engine, false);
    f->FreeRegion();
  }
}

void TVRDrawing::DrawHandles()
{
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!engine || !canvas)
    return;
  if (DetailWindow()) {
    // Grips of the selected figures in the window, with the figures told so
    // that grips meant only for the window are drawn too.
    BindEngineToBackgroundDetail();
    ClipToDetail(*canvas);
    for (auto& f : fFigures) {
      if (!f->Selected || (f->Layer && f->Layer->State == lsHidden))
        continue;
      f->InDetail = 1;
      f->DrawHandles(*engine, IsFigureGrayed(f.get()));
      f->InDetail = 0;
    }
    ClearClip(*canvas);
    BindEngineToBackground();
  }
  ClipToDrawingArea(*canvas);
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    f->DrawHandles(*engine, IsFigureGrayed(f.get()));
  }
  ClearClip(*canvas);
}

void TVRDrawing::DrawFigureGuides()
{
  if (!FigureGuides)
    return;
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!engine || !canvas)
    return;
  if (DetailWindow()) {
    BindEngineToBackgroundDetail();
    ClipToDetail(*canvas);
    for (auto& f : fFigures)
      if (!(f->Layer && f->Layer->State == lsHidden))
        f->DrawExtrasInDetail(*engine);
    ClearClip(*canvas);
    BindEngineToBackground();
  }
  ClipToDrawingArea(*canvas);
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    f->DrawExtras(*engine);
  }
  ClearClip(*canvas);
}

void TVRDrawing::DrawDetailWindow()
{
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!DetailWindow() || !engine || !canvas)
    return;
  BindEngineToBackgroundDetail();
  ClipToDetail(*canvas);
  const TRect r = DetailRect();
  const bool active = DetailPressed();
  auto frame = [&](bool Fill) {
    engine->SetPenMode(pmCopy);
    engine->SetPen(active ? 3 : 2, psSolid, active ? TColor(255) : clBlack);
    engine->SetBrush(PageColor(), Fill ? bsSolid : bsClear);
    canvas->Rectangle(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  };
  frame(true);
  DrawGrid(*engine);
  DrawGuides(*engine);
  // Only figures that reach into the window's own world area; an isometric
  // window shows projected figures, whose plane bounds say nothing about it.
  TDoubleRect shown{};
  const bool zoom = DetailStyle() == dsZoom;
  if (zoom) {
    double x1 = r.Left, y1 = r.Top, z1 = 0, x2 = r.Right, y2 = r.Bottom, z2 = 0;
    DetailToWorld(x1, y1, z1);
    DetailToWorld(x2, y2, z2);
    shown = TDoubleRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  const bool isometric = DetailStyle() == dsIsometry;
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && !IsFigureShown(f))
      continue;
    if (zoom) {
      TDoubleRect b{};
      f->GetBoundsRect(b);
      if (!DoubleRectsIntersect(b, shown))
        continue;
    }
    f->DrawInDetail(*engine, isometric);
  }
  frame(false);
  ClearClip(*canvas);
  BindEngineToBackground();
}

bool TVRDrawing::RestoreCleanImage()
{
  if (!BackgroundCanvas() || fClean.isNull() || fClean.size() != fBackground.size() ||
      fClean.format() != fBackground.format() || fClean.bytesPerLine() != fBackground.bytesPerLine())
    return false;
  // The pixels are copied in place: the background canvas keeps painting on
  // this image, so the image itself must not be replaced.
  std::memcpy(fBackground.bits(), fClean.constBits(), static_cast<size_t>(fClean.sizeInBytes()));
  return true;
}

void TVRDrawing::RedrawHandlesOverCache()
{
  // Only the grips and guides are drawn again: the figures come from the
  // page image kept by the last full paint.
  if (!RestoreCleanImage())
    return;
  BindEngineToBackground();
  DrawHandles();
  DrawFigureGuides();
  BlitBackground();
}

void TVRDrawing::CollectFaces(TFaceList& Faces)
{
  Faces.clear();
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && f->Layer && f->Layer->State == lsHidden)
      continue;
    f->CollectFaces(Faces);
    if (OnCollectFigureFaces)
      OnCollectFigureFaces(this, f, Faces);
  }
  if (OnCollectFaces)
    OnCollectFaces(this, Faces);
}

double TVRDrawing::GetZRangeInRect(const TDoubleRect& Rect)
{
  bool any = false;
  double low = 0, high = 0;
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    double lo = 0, hi = 0;
    if (!f->GetZRangeInRect(Rect, lo, hi))
      continue;
    if (!any) {
      low = lo, high = hi;
      any = true;
    } else {
      low = std::min(low, lo);
      high = std::max(high, hi);
    }
  }
  return any ? (low + high) / 2 : 0;
}

void TVRDrawing::GetIsoExtents(double& X1, double& Y1, double& X2, double& Y2)
{
  bool any = false;
  for (auto& f : fFigures) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    f->GetIsoBounds(x1, y1, x2, y2);
    if (!any) {
      X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
      any = true;
    } else {
      X1 = std::min(X1, x1);
      Y1 = std::min(Y1, y1);
      X2 = std::max(X2, x2);
      Y2 = std::max(Y2, y2);
    }
  }
}
