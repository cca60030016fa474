#pragma once
// Writing ASCII DXF (release 12) from drawing calls: a canvas whose drawing
// becomes entities in millimetres with Y upwards, the page's bottom-left
// corner at the origin.
// - lines of two points: LINE; longer lines and outlines: POLYLINE (closed
//   where the figure is); curves arrive flattened;
// - a finely flattened line or outline on one circle: ARC, or CIRCLE when
//   it goes once round;
//   upright circles: CIRCLE, other ellipses: closed POLYLINE;
// - text: TEXT at its baseline with height and turn, in code page 1254
//   (the header names the code page);
// - colours: the nearest of the standard colour numbers (black as 7).
// Fills without an outline, pictures and single pixels have no entity of
// this release and are left out.

#include <QByteArray>
#include <memory>

#include "platform/VectorCanvas.h"

class TDxfWriter;

namespace dxf_detail {
struct WriterHolder {
  WriterHolder(int32_t Height, double PixelsPerMm);
  ~WriterHolder();
  std::unique_ptr<TDxfWriter> HeldWriter;
};
}  // namespace dxf_detail

/// A canvas of Width x Height device pixels at PixelsPerMm writing DXF.
class TDxfCanvas : private dxf_detail::WriterHolder, public TVectorCanvas {
public:
  TDxfCanvas(int32_t Width, int32_t Height, double PixelsPerMm);
  ~TDxfCanvas() override;

  /// The whole file: header, tables, the entities drawn, end of file.
  QByteArray Close();
};
