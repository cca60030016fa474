// Enhanced-metafile bytes: taken as a metafile figure or a pasted picture
// takes them, then played onto a small image.
#include <QImage>

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  TMetafile m;
  try {
    m.LoadFromBytes(Fuzz::Bytes(Data, Size));
  } catch (const EMetafileError&) {
    return 0;
  }
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  m.Play(canvas, TRect{0, 0, 64, 48});
  m.Play(canvas, TRect{60, 40, 4, 2});  // mirrored both ways
  return 0;
}
