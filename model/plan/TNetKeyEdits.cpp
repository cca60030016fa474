// The project view's keyboard edits on a storey plan: the selected wall's
// copy, shift and split, the selected room's kind and its neighbours, the
// rectangle tool's lock and the pending room rectangle.

#include "model/plan/TNetKeyEdits.h"

#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TWallTools.h"
#include "project/IKeyEdits.h"

namespace {
class TNetKeyEdits : public IPlanKeyEdits {
public:
  explicit TNetKeyEdits(TNet& APlan) : Plan(APlan) {}

  bool GetSelectedWall(TDoublePoint& Mid, double& InnerLength) override
  {
    const TNetPath* wall = Plan.GetSelectedPath();
    if (!wall)
      return false;
    const TDoublePoint a = wall->StartPoint(), b = wall->EndPoint();
    Mid = TDoublePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2};
    InnerLength = wall->GetInnerLength();
    return true;
  }
  void CopySelectedPathParallel(double Distance) override { Plan.CopySelectedPathParallel(Distance); }
  void ShiftSelectedPath(double Distance) override { Plan.ShiftSelectedPath(false, false, Distance); }
  void SplitSelectedPath() override { Plan.SplitSelectedPath(); }
  bool HasSelectedRoom() override { return Plan.GetSelectedRegion() != nullptr; }
  bool HasRooms() override { return !Plan.PlanRooms().empty(); }
  void SelectAdjacentRoom(int32_t Direction) override
  {
    // Up, right, down, left on the screen: -Y, +X, +Y, -X.
    static const int32_t neighbour[] = {3, 2, 0, 1};
    if (Direction >= 1 && Direction <= 4)
      Plan.SelectNeighbourRoom(neighbour[Direction - 1]);
  }
  void StepRoomKind(int32_t Delta) override { Plan.CycleSelectedRoomKind(Delta < 0); }
  void SetRoomKindByLetter(QChar Letter) override { Plan.SetSelectedRoomKindByLetter(QString(Letter)); }
  bool ToggleWallRectOrientation(TFigure* Figure) override
  {
    auto* rect = dynamic_cast<TWallRect*>(Figure);
    if (!rect)
      return false;
    rect->ToggleLock();
    return true;
  }
  void AskRoomRectangle() override { Plan.RoomSizeCommand(); }
  bool HasRoomRectangle() override { return Plan.RoomRect != nullptr; }
  bool RoomRectangleInRoom() override { return Plan.RoomRect && Plan.RoomRect->Room; }
  void CycleRoomRectangleSide() override { Plan.RoomRectKeyDown(kToolKeyTab, false); }
  void StepRoomRectangle(bool Forward) override { Plan.RoomRectKeyDown(Forward ? kToolKeyRight : kToolKeyLeft, false); }
  void CommitRoomRectangle() override { Plan.CommitRoomRect(); }
  void CancelRoomRectangle() override { Plan.DropRoomRect(); }

private:
  TNet& Plan;
};
}  // namespace

void InstallPlanKeyEdits()
{
  TKeyEditProviders::Plan = [](IPlan* P) -> std::unique_ptr<IPlanKeyEdits> {
    auto* net = dynamic_cast<TNet*>(P);
    if (!net)
      return nullptr;
    return std::make_unique<TNetKeyEdits>(*net);
  };
}
