// A block file's bytes: read as inserting a block reads them, filled as the
// sheet templates are (a placeholder replaced, a named member removed), then drawn.
#include "cad/control/TVectrune.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "platform/Stream.h"
#include "project/OXException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::unique_ptr<TBlock> block;
  try {
    block = ReadBlockStream(s, d->GetLayer(0), d);
  } catch (const EStreamError&) {
    return 0;
  } catch (const OXException&) {
    return 0;
  }
  if (!block)
    return 0;
  block->ReplaceText(QStringLiteral("<prj>"), QStringLiteral("KOLON"));
  block->RemoveMemberByName(QStringLiteral("kaşe"));
  block->UpdateOutline();
  d->AddFigure(std::move(block));
  Fuzz::Paint(*d);
  return 0;
}
