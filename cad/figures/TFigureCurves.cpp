// Figures turned into polylines through a device path: the base explode
// (the figure drawn into a path, widened by its pen and read back), a text's
// glyph outlines, and the outline traced round an area of a picture.
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "cad/figures/TBMPObject.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/figures/VRPathFigures.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRMagicWand.h"
#include "cad/foundation/VRPictureLimits.h"

// ---------------------------------------------------------------------------
// Base explode
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TFigure::ExplodeToPolylines()
{
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine)
    return nullptr;
  QPainterPath path = CapturePath(*engine, [&] { Draw(*engine, false); });
  if (path.isEmpty())
    return nullptr;
  QPainterPathStroker stroker;
  stroker.setWidth(std::max<int32_t>(1, PenWidth));
  stroker.setCapStyle(Qt::SquareCap);
  stroker.setJoinStyle(Qt::BevelJoin);
  const QPainterPath widened = stroker.createStroke(path).simplified();
  const TPathPolylineStyle style{ResolvedPenColor(), PenWidth, ResolvedPenColor()};
  return PolylinesFromDevicePath(widened, *engine, style, Layer, Drawing);
}

// ---------------------------------------------------------------------------
// Text into curves
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TText::ConvertToPolyline()
{
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine)
    return nullptr;
  engine->SetPenMode(pmCopy);
  // The text is laid out exactly as it is drawn (and keeps the extent it measures).
  const QPainterPath path = CapturePath(*engine, [&] { BuildOutlinePath(*engine); });
  const TPathPolylineStyle style{PenColor, PenWidth, PenColor};
  return PolylinesFromDevicePath(path, *engine, style, Layer, Drawing);
}

// ---------------------------------------------------------------------------
// Tracing an area of a picture
// ---------------------------------------------------------------------------

TDoublePointArr TBMPObject::TraceAreaOutline(const TDoublePoint& P, double Tolerance)
{
  TDoublePointArr result;
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine || !Picture || Picture->isNull())
    return result;
  TDoublePoint c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = GetPoint(i + 1);
    engine->WorldToDevice(c[i].X, c[i].Y, c[i].Z);
  }
  TDoublePoint p = P;
  engine->WorldToDevice(p.X, p.Y, p.Z);
  // Reading order: corner 1 top left, 2 top right, 3 bottom right, 4 bottom left.
  if (c[0].X > c[1].X) {
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
  }
  if (c[0].Y > c[3].Y) {
    std::swap(c[0], c[3]);
    std::swap(c[1], c[2]);
  }
  const double left = std::round(c[0].X), top = std::round(c[0].Y);
  const double width = std::round(c[1].X) - left;
  const double height = std::round(c[2].Y) - top;
  if (!(width >= 1) || !(height >= 1) || !std::isfinite(width * height))
    return result;
  // Capped as the picture's drawn copies are: a picture shown larger is
  // traced at a lower resolution.
  const double f = PictureCacheShrink(width, height);
  const int32_t w = std::max(1, static_cast<int32_t>(std::floor(width * f)));
  const int32_t h = std::max(1, static_cast<int32_t>(std::floor(height * f)));
  const double fx = w / width, fy = h / height;
  const int32_t seedX = static_cast<int32_t>(std::round((p.X - left) * fx));
  const int32_t seedY = static_cast<int32_t>(std::round((p.Y - top) * fy));
  if (seedX < 0 || seedY < 0 || seedX >= w || seedY >= h)
    return result;
  tbool2darray mask(w + 5, h + 5);
  {
    const QImage bitmap =
        Picture->scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB888);
    const uchar* px = bitmap.constScanLine(seedY) + 3 * static_cast<size_t>(seedX);
    const TColor colour = px[0] | (px[1] << 8) | (px[2] << 16);
    MagicWandFill(bitmap, seedX, seedY, colour, Tolerance, mask);
  }
  TPointArr outline;
  bool closed = false;
  TraceMaskOutline(mask, outline, closed);
  result.reserve(outline.size());
  for (const TPoint& q : outline) {
    double x = left + q.X / fx, y = top + q.Y / fy, z = 0;
    engine->DeviceToWorld(x, y, z);
    result.push_back(TDoublePoint{x, y, 0});
  }
  return result;
}

std::unique_ptr<TFigure> TBMPObject::TraceAreaAt(double X, double Y)
{
  if (!HitTest(X, Y))
    return nullptr;
  const TDoublePointArr outline = TraceAreaOutline(TDoublePoint{X, Y, 0}, 0.3);
  if (outline.empty())
    return nullptr;
  return std::make_unique<TPolyline>(outline, 2, psSolid, clBlack, bsClear, clWhite, 0, true, Layer, 1, Drawing);
}
