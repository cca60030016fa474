#pragma once
// A canvas that turns drawing calls into vector output instead of pixels:
// the metafile writers and the DXF writer sit behind it as sinks. It keeps
// the whole device-context state of a painter canvas (pen, brush, font,
// paths, clipping, world transform, text measures) on a paint device that
// paints nothing, and hands every drawn primitive to its sink in device
// pixels, the world transform already applied:
// - lines, polylines, Bézier curves and stroked paths as open or closed
//   polylines (curves flattened);
// - polygons, rectangles, filled paths and regions as polygon lists with the
//   pen (clear for fills without outline) and the brush;
// - ellipses as boxes while the transform keeps them upright, else as polygons;
// - text lines with their font, escapement and reference point (the text's
//   top-left corner);
// - images with their device rectangle.
// Raster operations are not carried (everything is drawn as copy; R2_NOP
// draws nothing). While a path is open, drawing calls only build the path.

#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Canvas.h"

/// Receives what a TVectorCanvas draws, in device pixels.
class TVectorSink {
public:
  virtual ~TVectorSink() = default;
  /// One open (or, with Closed, closed) line through the points.
  virtual void Polyline(const TCanvasPen& Pen, const QPolygon& Points, bool Closed) = 0;
  /// Closed polygons filled together with the brush under the fill mode and
  /// outlined with the pen (a clear pen: no outline).
  virtual void Polygons(const TCanvasPen& Pen, const TCanvasBrush& Brush, TRegionFill Fill,
                        const std::vector<QPolygon>& Polys) = 0;
  /// An upright ellipse in the box (right and bottom excluded).
  virtual void Ellipse(const TCanvasPen& Pen, const TCanvasBrush& Brush, const QRect& Box) = 0;
  /// One line of text; Escapement in tenths of a degree counter-clockwise.
  virtual void Text(const TFont& Font, int32_t Escapement, const QPoint& TopLeft, const QString& Text,
                    bool Opaque, TColor Background, int32_t CharExtra) = 0;
  /// An image stretched into the box (already mirrored where the box was reversed).
  virtual void Image(const QRect& Box, const QImage& Image, bool Transparent) = 0;
  virtual void Pixel(const QPoint& P, TColor Color) = 0;
  /// The clip region changed (nullptr: no clipping).
  virtual void Clip(const TRegion* Region) = 0;
};

/// 24-bit bottom-up rows of the image, each padded to four bytes, as a
/// device-independent bitmap in a metafile holds them.
QByteArray DibRows24(const QImage& Image);
/// The image with its key colour (its bottom-left pixel's) made white: drawn
/// combined by AND, the key shows what lies below on a white page.
QImage KeyedToWhite(const QImage& Image);

namespace vector_detail {
/// Holds the paint device so that it exists before the painter canvas opens on it.
struct DeviceHolder {
  DeviceHolder(int32_t Width, int32_t Height, int32_t Dpi);
  ~DeviceHolder();
  std::unique_ptr<QPaintDevice> HeldDevice;
};
}  // namespace vector_detail

/// The canvas over a sink (not owned; it must outlive the canvas).
class TVectorCanvas : private vector_detail::DeviceHolder, public TPainterCanvas {
public:
  TVectorCanvas(TVectorSink& Sink, int32_t Width, int32_t Height, int32_t Dpi);
  ~TVectorCanvas() override;

  void MoveTo(int32_t X, int32_t Y) override;
  void LineTo(int32_t X, int32_t Y) override;
  void Polyline(const TPoint* Points, size_t Count) override;
  void Polygon(const TPoint* Points, size_t Count) override;
  void PolyBezier(const TPoint* Points, size_t Count) override;
  void PolyBezierTo(const TPoint* Points, size_t Count) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void FillRect(const TRect& R) override;
  void FillRegion(const TRegion& Region) override;
  void SetPixel(int32_t X, int32_t Y, TColor Color) override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void SelectClipPath(TRegionCombine Mode) override;
  void SelectClipRegion(const TRegion* Region) override;
  void ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode) override;
  bool RestoreDC() override;
  void TextOut(int32_t X, int32_t Y, const QString& Text) override;
  int32_t DrawText(const QString& Text, TRect& R, uint32_t Flags) override;
  void StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent) override;
  void StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source) override;
  void BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop) override;

private:
  /// False while nothing may be drawn (R2_NOP).
  bool Drawing() const { return !PathOpen() && GetRop2() != R2_NOP; }
  /// The pen with its width scaled by the world transform.
  TCanvasPen DevicePen() const;
  QPoint Map(int32_t X, int32_t Y) const;
  QPolygon MapAll(const TPoint* Points, size_t Count) const;
  /// The flattened subpaths of the open path, in device pixels.
  std::vector<QPolygon> PathPolygons() const;
  void EmitImage(const TRect& Dest, const QImage& Image, bool Transparent);
  void EmitClip();

  TVectorSink& fSink;
};
