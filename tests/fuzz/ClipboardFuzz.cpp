// The "Vectrune Figure" clipboard bytes (a record list: count, then size and
// bytes of each figure record) pasted as the paste command pastes them:
// put on the clipboard, pasted into the drawing, drawn, undone and drawn.
#include "cad/control/TVectrune.h"
#include "platform/Clipboard.h"
#include "platform/Ui.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  // Refusals of damaged data go to a silent dialog service.
  static TScriptedUi ui;
  static TScopedUi scoped{ui};
  ui.ClearCalls();
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  if (!Clipboard::SetData(d->ClipboardFormat(), Fuzz::Bytes(Data, Size)))
    return 0;
  d->PasteFromClipboard(-1);
  Fuzz::Paint(*d);
  d->Undo();
  Fuzz::Paint(*d);
  return 0;
}
