// Windows-metafile bytes as a metafile figure, a file or a paste takes them:
// converted, played plain and mirrored, turned into editable figures and
// saved again (the saved bytes must be the bytes read).
#include <QImage>

#include "cad/control/TVectrune.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  const QByteArray bytes = Fuzz::Bytes(Data, Size);
  TMetafile m;
  try {
    m.LoadFromBytes(bytes);
  } catch (const EMetafileError&) {
    return 0;
  }
  if (!m.FromWindowsMetafile())
    return 0;  // enhanced metafiles have their own targets
  TMemoryStream saved;
  m.SaveToStream(saved);
  if (saved.Bytes() != bytes)
    __builtin_trap();

  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    m.Play(canvas, TRect{0, 0, 64, 48});
    m.Play(canvas, TRect{60, 40, 4, 2});
  }
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  try {
    d->ImportMetafile(0, m, -1, -1, true);
  } catch (const EMetafileError&) {
    if (d->FigureCount() != 0)
      __builtin_trap();
    return 0;
  }
  Fuzz::Paint(*d);
  return 0;
}
