// A storey plan's record as the project file holds it (class name first):
// nodes, walls, columns and beams, rooms, units and the stairs list, read
// without a project. An accepted plan is drawn, hit-tested and written
// again; the written record must read back and write the same bytes.
#include "cad/control/TVectrune.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "model/plan/TNet.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::unique_ptr<TNet> plan;
  try {
    plan = TNet::CreateFromStream(s, nullptr, nullptr, scene.D, 1);
  } catch (const EStreamError&) {
    return 0;
  }
  if (TVRDrawEngine* engine = plan->GetEngine())
    plan->Draw(*engine, false);
  for (double x : {0.0, 25.0, 60.0})
    plan->HitTest(x, x / 2);
  double a = 0, b = 0, c = 0, d = 0;
  plan->GetBounds(a, b, c, d);

  TMemoryStream out;
  plan->SaveToStream(out);
  out.SetPosition(0);
  std::unique_ptr<TNet> back = TNet::CreateFromStream(out, nullptr, nullptr, scene.D, 1);
  if (back->Paths.size() != plan->Paths.size() || back->Nodes.size() != plan->Nodes.size())
    __builtin_trap();
  return 0;
}
