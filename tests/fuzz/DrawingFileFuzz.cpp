// A drawing file's bytes read into a drawing as opening a file reads them
// (layer records, figure records, joins, view settings and the host's
// stream), then drawn, written and read once more: what the writer wrote
// from an accepted file must read again.
#include <memory>

#include "cad/control/TVectrune.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  // The refusal of a file without the signature goes to a silent dialog service.
  static TScriptedUi ui;
  static TScopedUi scoped{ui};
  ui.ClearCalls();
  // A drawing of its own: a read replaces the layers and the view's settings.
  std::unique_ptr<TVectrune> d = Fuzz::NewDrawing();
  d->SaveWithPreview = false;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  try {
    if (!d->LoadFromStream(s))
      return 0;
  } catch (const EStreamError&) {
    return 0;
  } catch (const OXException&) {
    return 0;
  }
  Fuzz::Paint(*d);
  TMemoryStream written;
  d->SaveToStream(written);
  written.SetPosition(0);
  std::unique_ptr<TVectrune> again = Fuzz::NewDrawing();
  try {
    if (!again->LoadFromStream(written))
      __builtin_trap();
  } catch (const EStreamError&) {
    __builtin_trap();
  }
  return 0;
}
