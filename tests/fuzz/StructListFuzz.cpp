// The column and beam list of a plan record: the first byte gives the number
// of plan nodes (0 to 15, on a small grid, the first four joined by walls),
// the rest is read as the element list (count and records). The plan then
// refreshes (the wall cuts at the elements' nodes), draws and hit-tests its
// elements and writes the list again; the written list must read back with
// the same number of elements.
#include "cad/control/TVectrune.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetStruct.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  if (Size == 0)
    return 0;
  Fuzz::TScene scene;
  TNet plan(nullptr, scene.D, 1);
  const int nodes = Data[0] & 0x0F;
  for (int i = 0; i < nodes; ++i)
    plan.AddNode(DoublePoint(40.0 * (i % 4), 40.0 * (i / 4)));
  for (int i = 1; i < nodes && i < 4; ++i)
    plan.AddPath(plan.Nodes[0].get(), plan.Nodes[static_cast<size_t>(i)].get(), 0);
  TMemoryStream s(Fuzz::Bytes(Data + 1, Size - 1));
  try {
    plan.LoadStructs(s);
  } catch (const EStreamError&) {
  }
  plan.FitColumns();
  plan.Refresh();
  TVRDrawEngine* engine = plan.GetEngine();
  for (const auto& e : plan.Structs) {
    if (engine) {
      e->Draw(*engine, false);
      e->DrawHighlighted(*engine);
      e->DrawCornerMarks(*engine);
      e->FillRegion(*engine, true);
    }
    e->ContainsPoint(5, 5);
    e->DistanceTo(DoublePoint(7, 3));
    e->CrossesSegment(DoublePoint(-50, 10), DoublePoint(200, 10));
    double x = 1, y = 1;
    e->SnapForPipeTool(x, y, 2.0);
    double a = 0, b = 0, c = 0, d = 0;
    e->GetBounds(a, b, c, d);
    auto copy = e->CreateCopy();
  }

  TMemoryStream out;
  plan.SaveStructs(out);
  out.SetPosition(0);
  const size_t count = plan.Structs.size();
  plan.Structs.clear();
  plan.LoadStructs(out);
  if (plan.Structs.size() != count)
    __builtin_trap();
  return 0;
}
