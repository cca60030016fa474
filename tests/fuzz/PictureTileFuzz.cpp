// Fuzz target: the picture of a picture fill read from a file of arbitrary
// bytes. Whatever the bytes, the reader answers an image within the pixel
// limit or a null image; it never crashes or hangs.
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "cad/figures/TFigureFill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/picture-tile-XXXXXX"));
  if (!file.open())
    return 0;
  file.write(reinterpret_cast<const char*>(Data), qint64(Size));
  file.flush();
  const QImage tile = TFigureFill::LoadPictureTile(file.fileName());
  if (!tile.isNull() && int64_t(tile.width()) * tile.height() > kMaxTileBitmapPixels)
    __builtin_trap();
  return 0;
}
