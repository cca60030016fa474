// The project view's keyboard edits on the network: walking the segments,
// the selected segment's size, and the questions of the keyboard pipe step.

#include "model/network/TPipeKeyEdits.h"

#include <vector>

#include "model/network/TPipe.h"
#include "project/BeforeChangeHook.h"
#include "project/IKeyEdits.h"
#include "project/ProgramSettings.h"

namespace {
class TPipeKeyEdits : public INetworkKeyEdits {
public:
  explicit TPipeKeyEdits(TPipe& ANet) : Net(ANet) {}

  void SelectNextPath() override { Net.SelectNextPath(); }
  void SelectPreviousPath() override { Net.SelectPreviousPath(); }
  bool GetSelectedPath(TDoublePoint& Mid, double& Length, int32_t& SizeIndex) override
  {
    const TPipePath* path = Net.GetSelectedPath();
    if (!path || !path->Knot1 || !path->Knot2)
      return false;
    const TDoublePoint a = path->Knot1->Position(), b = path->Knot2->Position();
    Mid = TDoublePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2};
    // The segment's length in millimetres as drawing units at the program's length scale.
    Length = path->GetLength() / ProgramSettings::Global().LengthScale;
    SizeIndex = path->DiameterIndex;
    return true;
  }
  void SetPathDiameter(int32_t SizeIndex) override { Net.SetPathDiameter(Net.GetSelectedPath(), SizeIndex); }
  void SplitSelectedPath() override { Net.SplitSelectedPath(); }
  void SetPathLength(double Length) override
  {
    if (TPipePath* path = Net.GetSelectedPath())
      path->SetLength(Length);
  }
  void RemoveUnusedKnots() override { Net.RemoveUnusedKnots(); }
  bool CanExtendTo(IPipeKnot* Knot, const TDoublePoint& P) override
  {
    const auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    return knot && Net.CanExtendTo(knot, P);
  }
  void ExtendTo(const TDoublePoint& P, bool InsertMode) override { Net.ExtendActiveKnot(P, InsertMode); }
  void RunToTarget() override { Net.ExtendToTargetAhead(); }
  void MoveKnot(IPipeKnot* Knot, const TDoublePoint& P, int32_t How) override
  {
    auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    if (!knot)
      return;
    // The key layer made the undo step of the whole run of steps.
    BeforeChangeHook::Suspend quiet;
    Net.MoveKnot(knot, P, How == 2, How == 1);
  }
  int32_t ConnectKnots(IPipeKnot* From, IPipeKnot* To) override
  {
    auto* from = dynamic_cast<TPipeKnot*>(From);
    auto* to = dynamic_cast<TPipeKnot*>(To);
    if (!from || !to)
      return 2;
    BeforeChangeHook::Suspend quiet;
    switch (Net.MirrorBranch(from, to)) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 2;
    }
  }
  bool IsRootKnot(IPipeKnot* Knot) override { return Knot && Knot == Net.RootKnot; }
  bool HasFollowingPaths(IPipeKnot* Knot) override
  {
    auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    if (!knot || !Net.FindPathEndingAt(knot))
      return false;
    std::vector<TPipePath*> leaving;
    Net.CollectPathsStartingAt(knot, leaving);
    return !leaving.empty();
  }

private:
  TPipe& Net;
};
}  // namespace

void InstallNetworkKeyEdits()
{
  TKeyEditProviders::Network = [](INetwork* N) -> std::unique_ptr<INetworkKeyEdits> {
    auto* net = dynamic_cast<TPipe*>(N);
    if (!net)
      return nullptr;
    return std::make_unique<TPipeKeyEdits>(*net);
  };
}
