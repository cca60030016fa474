// The project view's keyboard edits on the network: walking the segments,
// the selected segment's size, and the questions of the keyboard pipe step.

#include "model/network/TPipeKeyEdits.h"

#include <cmath>
#include <vector>

#include "model/devices/MeterSubscriber.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "project/BeforeChangeHook.h"
#include "project/IKeyEdits.h"
#include "project/ProgramSettings.h"

namespace {
// Adapts the key layer's network edits to one TPipe, which is held by reference and must outlive
// this object. The selection and settings stay in the network, so nothing is cached here between
// calls. The methods differ in who makes the undo step: the two valve edits call the before-change
// hook themselves, while deleting a zero-length segment, moving a knot and connecting knots
// suspend it and leave that step to the key layer.
class TPipeKeyEdits : public INetworkKeyEdits {
public:
  explicit TPipeKeyEdits(TPipe& ANet) : Net(ANet) {}

  void SelectNextPath() override { Net.SelectNextPath(); }
  void SelectPreviousPath() override { Net.SelectPreviousPath(); }
  // On false the three outputs are left untouched, so the caller must test the result before
  // reading them. For ends at (0, 0, 0) and (10, 4, 2), Mid becomes (5, 2, 1).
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
  bool GetSelectedDwellingValve(TDoublePoint& At, QString& UnitNo) override
  {
    TVane* vane = DwellingValve();
    if (!vane || !vane->GetKnot())
      return false;
    At = vane->GetKnot()->Position();
    UnitNo = vane->UnitNumber;
    return true;
  }
  bool IsDwellingValveSelected() override { return DwellingValve() != nullptr; }
  void RenumberDwellingValves() override
  {
    TVane* vane = DwellingValve();
    if (!vane)
      return;
    BeforeChangeHook::Call();
    Net.NumberFlatsFrom(vane);
  }
  void SetSelectedValveUnitNo(const QString& UnitNo) override
  {
    TVane* vane = DwellingValve();
    if (!vane)
      return;
    // The hook comes before both changes, so the state it sees still has the old number.
    // ResetMeterSubscriber runs only when the number differs; entering the same number again skips
    // it.
    BeforeChangeHook::Call();
    if (UnitNo != vane->UnitNumber)
      ResetMeterSubscriber(*vane);
    vane->UnitNumber = UnitNo;
  }
  void RemoveUnusedKnots() override { Net.RemoveUnusedKnots(); }
  void SetKeepFlag(bool On) override { Net.KeepFlag = On; }
  // A stored size outside 1 to 3 reads as 2, and the setter ignores such values, so the key layer
  // gets a valid size even from a network holding 0.
  int32_t OutletCircleSize() const override { return Net.OutletSize >= 1 && Net.OutletSize <= 3 ? Net.OutletSize : 2; }
  void SetOutletCircleSize(int32_t Size) override
  {
    if (Size >= 1 && Size <= 3)
      Net.OutletSize = Size;
  }
  void DeleteZeroLengthPathAt(IPipeKnot* Knot) override
  {
    auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    if (!knot)
      return;
    // Null counts as not zero length, so a failed search can be passed straight in. The separate
    // height test keeps a vertical segment, whose ends share a plan place, from being deleted.
    auto zeroLength = [](const TPipePath* S) {
      return S && S->Knot1 && S->Knot2 && SamePoint(S->Knot1->Position(), S->Knot2->Position()) &&
             std::fabs(S->Knot1->Z - S->Knot2->Z) < 0.001;
    };
    // The segment ending at the knot has priority; the one starting there is looked up only when
    // the first is missing or has length. At most one segment is deleted per call.
    TPipePath* path = Net.FindPathEndingAt(knot);
    if (!zeroLength(path))
      path = Net.FindPathStartingAt(knot);
    if (!zeroLength(path))
      return;
    // Part of the key's step, whose undo step the key layer made.
    BeforeChangeHook::Suspend quiet;
    Net.DeletePath(Net.IndexOfPath(path));
  }
  bool CanExtendTo(IPipeKnot* Knot, const TDoublePoint& P) override
  {
    const auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    return knot && Net.CanExtendTo(knot, P);
  }
  void ExtendTo(const TDoublePoint& P, bool InsertMode) override { Net.ExtendActiveKnot(P, InsertMode); }
  void RunToTarget() override { Net.ExtendToTargetAhead(); }
  void MoveKnot(IPipeKnot* Knot, const TDoublePoint& P, int32_t How) override
  {
    // The cast yields null both for a null Knot and for a knot of another class, so one test
    // covers both.
    auto* knot = dynamic_cast<TPipeKnot*>(Knot);
    if (!knot)
      return;
    // The key layer made the undo step of the whole run of steps.
    BeforeChangeHook::Suspend quiet;
    // How selects at most one of the two flags: 2 sets the first, 1 the second, and any other
    // value leaves both false.
    Net.MoveKnot(knot, P, How == 2, How == 1);
  }
  int32_t ConnectKnots(IPipeKnot* From, IPipeKnot* To) override
  {
    auto* from = dynamic_cast<TPipeKnot*>(From);
    auto* to = dynamic_cast<TPipeKnot*>(To);
    if (!from || !to)
      return 2;
    BeforeChangeHook::Suspend quiet;
    // The known results pass through unchanged. Anything else becomes 2, the same answer as for an
    // end that is not a TPipeKnot.
    switch (Net.MirrorBranch(from, to)) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 2;
    }
  }
  // Without the null test, a null Knot would match a network that has no root knot.
  bool IsRootKnot(IPipeKnot* Knot) override { return Knot && Knot == Net.RootKnot; }
  // Needs a segment arriving as well as one leaving: a knot where no segment ends gives false even
  // when segments start there.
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
  /// The selected consumption valve when it serves a dwelling.
  TVane* DwellingValve() const
  {
    TVane* vane = Net.GetSelectedConsumptionVane();
    return vane && vane->IsDwellingValve() ? vane : nullptr;
  }

  TPipe& Net;
};
}  // namespace

void InstallNetworkKeyEdits()
{
  // A network that is not a TPipe gets no provider, so callers must handle null. The caller owns
  // the returned object and must drop it before the network goes.
  TKeyEditProviders::Network = [](INetwork* N) -> std::unique_ptr<INetworkKeyEdits> {
    auto* net = dynamic_cast<TPipe*>(N);
    if (!net)
      return nullptr;
    return std::make_unique<TPipeKeyEdits>(*net);
  };
}
