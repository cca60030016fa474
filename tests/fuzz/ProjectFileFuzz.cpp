// Fuzz target of the project file reader: any bytes are read as a project
// file image; the reader must refuse what it cannot read without crashing,
// hanging or reading past its data.

#include <cstddef>
#include <cstdint>

#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "project/TOxProje.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();  // private folders (the project looks for its defaults file there) and a Qt application
  // Error boxes go to a silent dialog service.
  static TScriptedUi ui;
  static TScopedUi scoped{ui};
  ui.ClearCalls();
  TOxProje project;
  TMemoryStream image(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
  try {
    project.LoadFromStream(image);
  } catch (const OXException&) {
  } catch (const EStreamError&) {
  }
  return 0;
}
