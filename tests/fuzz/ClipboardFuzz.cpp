// The "Vectrune Figure" clipboard bytes (a record list: count, then size and
// bytes of each figure record) read as a paste reads them: every record
// through the factory into the drawing, then drawn.
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Stream.h"
#include "project/OXException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::vector<std::unique_ptr<TFigure>> pasted;
  try {
    for (const QByteArray& r : ReadRecordList(s)) {
      TMemoryStream one(r);
      if (auto f = TFigure::CreateFromStream(one, d->GetLayer(0), d, 1))
        pasted.push_back(std::move(f));
    }
  } catch (const EStreamError&) {
    return 0;
  } catch (const OXException&) {
    return 0;
  }
  for (auto& f : pasted)
    d->AddFigure(std::move(f));
  Fuzz::Paint(*d);
  return 0;
}
