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
  if (!engine)
    return;
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    f->DrawHandles(*engine, IsFigureGrayed(f.get()));
  }
}

void TVRDrawing::DrawFigureGuides()
{
  if (!FigureGuides)
    return;
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine)
    return;
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    f->DrawExtras(*engine);
  }
}

void TVRDrawing::DrawDetailWindow()
{
  // The detail window's rectangle and conversions belong to the view's
  // detail window; nothing is drawn while the view offers none.
  if (!DetailWindow())
    return;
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
