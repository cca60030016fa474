// Wall records as a plan record holds them: the first byte gives the number
// of plan nodes (0 to 15, on a small grid), the rest is read as wall records
// one after another until the data ends or a record is refused. Every wall
// read joins the plan, which then refreshes (geometry, regions, labels), is
// hit-tested and written again; the written walls must read back.
#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  if (Size == 0)
    return 0;
  Fuzz::TScene scene;
  TNet plan(nullptr, scene.D, 1);
  for (int i = 0; i < (Data[0] & 0x0F); ++i)
    plan.AddNode(DoublePoint(10.0 * (i % 4), 10.0 * (i / 4)));
  TMemoryStream s(Fuzz::Bytes(Data + 1, Size - 1));
  try {
    while (s.Remaining() > 0 && plan.Paths.size() < 64) {
      auto w = TNetPath::LoadFromStream(s, &plan);
      if (w)
        plan.Paths.push_back(std::move(w));
    }
  } catch (const EStreamError&) {
  }
  plan.Refresh();
  for (double x : {0.0, 5.0, 12.5})
    plan.GetPathAt(x, x / 2);

  TMemoryStream out;
  for (const auto& w : plan.Paths)
    w->SaveToStream(out);
  out.SetPosition(0);
  for (size_t i = 0; i < plan.Paths.size(); ++i)
    if (!TNetPath::LoadFromStream(out, &plan))
      __builtin_trap();
  return 0;
}
