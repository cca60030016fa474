#pragma once
// Making enhanced metafiles: a canvas whose drawing is written as EMF
// records (with libuemf) in device pixels of the metafile, one pixel one
// logical unit. Close ends the picture and hands it out as a TMetafile.
//
// The records kept are those the program's own player plays: pens, brushes
// (solid, clear, hatched), fonts, polylines, polygons, poly-polygons,
// ellipses, Unicode text, 24-bit pictures (STRETCHDIBITS) and clip regions.
// Curves arrive flattened from the canvas. The reference device is a
// screen of the given resolution: the header's frame is the picture's size
// in hundredths of a millimetre at that resolution.

#include <QByteArray>
#include <memory>

#include "platform/Metafile.h"
#include "platform/VectorCanvas.h"

class TEmfWriter;

namespace metafile_detail {
struct WriterHolder {
  WriterHolder(int32_t Width, int32_t Height, int32_t Dpi);
  ~WriterHolder();
  std::unique_ptr<TEmfWriter> HeldWriter;
};
}  // namespace metafile_detail

/// A canvas recording an enhanced metafile of Width x Height pixels.
class TMetafileCanvas : private metafile_detail::WriterHolder, public TVectorCanvas {
public:
  /// Dpi: pixels per inch of the reference device (the frame's scale).
  TMetafileCanvas(int32_t Width, int32_t Height, int32_t Dpi = 96);
  ~TMetafileCanvas() override;

  /// Ends the picture: the metafile of everything drawn so far. Drawing
  /// after Close starts no new picture (nothing more is recorded).
  TMetafile Close();
  /// The bytes recorded so far (no header totals, no end record yet).
  qsizetype RecordedBytes() const;
};
