// DXF text read and turned into figures as the Import command does (one
// group on a new layer; then, with points, one layer per DXF layer), drawn,
// undone and drawn. A refused file must leave the drawing as it was.
#include "cad/control/DxfReader.h"
#include "cad/control/TVectrune.h"
#include "platform/Ui.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  // Every warning answers Cancel (an empty queue): the read stops at the first bad entity.
  static TScriptedUi ui;
  static TScopedUi scoped{ui};
  ui.ClearCalls();
  DXF_Services::PauseMilliseconds = 0;
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  const QByteArray bytes = Fuzz::Bytes(Data, Size);
  const int32_t layers = d->LayerCount();
  for (bool perLayer : {false, true}) {
    const int32_t figures = d->FigureCount(), layersBefore = d->LayerCount();
    if (!ImportDxfBytes(*d, bytes, QStringLiteral("fuzz.dxf"), perLayer, perLayer)) {
      if (d->FigureCount() != figures || d->LayerCount() != layersBefore)
        __builtin_trap();  // a refused file changes nothing
      break;
    }
    Fuzz::Paint(*d);
  }
  d->Undo();
  Fuzz::Paint(*d);
  // The shared drawing goes back to its own layers for the next input.
  d->ClearLayer(0, false);
  while (d->LayerCount() > layers)
    if (!d->DeleteLayer(d->LayerCount() - 1))
      __builtin_trap();
  return 0;
}
