// A figure record as a drawing file or a nested list holds it: read through
// the factory, then measured, cloned and drawn (the copy beside it).
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "platform/Stream.h"
#include "project/OXException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::unique_ptr<TFigure> f;
  try {
    f = TFigure::CreateFromStream(s, d->GetLayer(0), d, 1);
  } catch (const EStreamError&) {
    return 0;
  } catch (const OXException&) {
    return 0;
  }
  if (!f)
    return 0;
  TDoubleRect r;
  f->GetBoundsRect(r);
  std::unique_ptr<TFigure> copy = f->Clone();
  d->AddFigure(std::move(f));
  if (copy)
    d->AddFigure(std::move(copy));
  Fuzz::Paint(*d);
  return 0;
}
