#pragma once
// Writing Windows metafiles (WMF) with libuemf: a canvas whose drawing is
// written as 16-bit metafile records, with a placeable header that gives
// the picture's size. Logical units are the canvas's device pixels; a
// picture wider or taller than 16-bit coordinates hold is written at a
// coarser unit (every coordinate divided by the same whole number).
// Paths arrive from the canvas as polygons and polylines (the format has
// none), text as 8-bit code page 1254 strings, pictures as 24-bit DIBs.

#include <QString>
#include <memory>

#include "platform/VectorCanvas.h"

class TWmfWriter;

namespace wmf_detail {
struct WriterHolder {
  WriterHolder(int32_t Width, int32_t Height, int32_t Dpi);
  ~WriterHolder();
  std::unique_ptr<TWmfWriter> HeldWriter;
};
}  // namespace wmf_detail

/// A canvas of Width x Height pixels at Dpi recording a Windows metafile.
class TWmfCanvas : private wmf_detail::WriterHolder, public TVectorCanvas {
public:
  TWmfCanvas(int32_t Width, int32_t Height, int32_t Dpi);
  ~TWmfCanvas() override;

  /// Writes the file (through a temporary file renamed over the target);
  /// raises EStreamError when it cannot.
  void SaveToFile(const QString& FileName);
};
