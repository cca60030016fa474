// Fuzz target: the picture of a picture fill, read from a file of arbitrary
// bytes. The reader answers an image within the pixel limit or none; a
// rectangle filled with that file is then drawn, which builds its tiles
// (the black cross for what cannot be read).
#include <QDir>
#include <QImage>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "cad/figures/TFigureFill.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/picture-tile-XXXXXX"));
  if (!file.open())
    return 0;
  file.write(Fuzz::Bytes(Data, Size));
  file.flush();
  const QImage tile = TFigureFill::LoadPictureTile(file.fileName());
  if (!tile.isNull() && int64_t(tile.width()) * tile.height() > kMaxTileBitmapPixels)
    __builtin_trap();

  QImage surface(64, 48, QImage::Format_RGB32);
  surface.fill(Qt::white);
  {
    TPainterCanvas canvas(&surface);
    TVRDrawEngine engine;
    engine.SetCanvas(&canvas);
    TRectangle r(1, 2, 2, 60, 40, psSolid, clBlack, 23, clWhite, nullptr, 1, nullptr);
    r.SetPictureFill(file.fileName(), 1);
    r.Draw(engine, false);
    if (!r.Fill || (r.Fill->TileBitmap.isNull() && r.Fill->BrushTile.isNull()))
      __builtin_trap();  // a picture fill always has a tile, the cross at worst
  }
  return 0;
}
