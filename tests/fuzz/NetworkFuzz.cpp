// A network record as the project file's installation section holds it:
// read through the network's reader on the shared drawing. What is accepted
// is written again and read back: the second writing must give the same
// bytes. Then the copy, the reset and the destruction run.
#include "cad/control/TVectrune.h"
#include "model/network/TPipe.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::unique_ptr<TPipe> net;
  try {
    net = TPipe::CreateFromStream(s, nullptr, nullptr, scene.D, 1);
  } catch (const EStreamError&) {
    return 0;
  }
  TMemoryStream first;
  net->SaveToStream(first);
  first.SetPosition(0);
  std::unique_ptr<TPipe> back;
  try {
    back = TPipe::CreateFromStream(first, nullptr, nullptr, scene.D, 1);
  } catch (const EStreamError&) {
    __builtin_trap();
  }
  TMemoryStream second;
  back->SaveToStream(second);
  if (second.Bytes() != first.Bytes())
    __builtin_trap();
  net->GetActiveKnot();
  auto copy = net->Clone();
  net->Clear();
  return 0;
}
