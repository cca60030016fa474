// A line pattern record (version 100 or the older form, whose shape may be a
// figure record): read, then drawn along a straight line and a curve.
#include <QImage>

#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEnginePatterns.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  TPattern p;
  try {
    p.LoadFromStream(s);
  } catch (const EStreamError&) {
    return 0;
  }
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  DrawPatternLine(engine, TDoublePoint{2, 2, 0}, TDoublePoint{60, 40, 0}, clBlack, 1, psSolid, &p);
  const TDoublePointArr curve{{2, 40, 0}, {20, 0, 0}, {40, 48, 0}, {62, 4, 0}};
  DrawPatternAlongPath(engine, curve, 4, p, 1, clBlack);
  return 0;
}
