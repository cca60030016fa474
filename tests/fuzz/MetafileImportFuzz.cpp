// Enhanced-metafile bytes turned into editable figures as "Clone As
// Edit-Objects" turns a metafile figure's picture: imported at the page
// centre, drawn, both undo steps (move, group) undone and drawn again.
#include "cad/control/TVectrune.h"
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
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  try {
    d->ImportMetafile(0, m, -1, -1, true);
  } catch (const EMetafileError&) {
    if (d->FigureCount() != 0)
      __builtin_trap();  // a refused metafile changes nothing
    return 0;
  }
  Fuzz::Paint(*d);
  d->Undo();
  d->Undo();
  Fuzz::Paint(*d);
  return 0;
}
