// Fuzz target: a figure record of arbitrary bytes read through the figure
// factory with every library class registered, which reaches the dimension
// figures, the host-drawn figures and the dimension-line lists inside the
// records of lines, rectangles, polylines, circles and arcs. Whatever the
// bytes, the reader answers a figure, nothing, or EStreamError; a figure it
// answers can be written again. It never crashes or hangs.
#include <cstddef>
#include <cstdint>

#include "cad/figures/TFigure.h"
#include "cad/figures/VRFigureClasses.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  static const bool registered = [] {
    RegisterLibraryFigureClasses();
    return true;
  }();
  (void)registered;
  TMemoryStream in(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
  try {
    std::unique_ptr<TFigure> figure = TFigure::CreateFromStream(in, nullptr, nullptr, 1);
    if (figure) {
      TMemoryStream out;
      figure->SaveToStream(out);
      figure->CreateDimensionLines();
      figure->ClearDimensionLines();
    }
  } catch (const EStreamError&) {
    // A damaged record is refused: that is the answer wanted.
  }
  return 0;
}
