// The project view's keyboard edits on a storey plan: the selected wall's
// copy, shift, split, length and offset, the thick walls' alignment, the
// selected room's kind and its neighbours, the rectangle tool's lock and the
// pending room rectangle.

#include "model/plan/TNetKeyEdits.h"

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TWallTools.h"
#include "project/BeforeChangeHook.h"
#include "project/IKeyEdits.h"

namespace {
/// Every straight wall thicker than the plan's interior thickness with a room
/// on one side only is drawn shifted across its axis so that its face on the
/// room side lies where an interior wall's face would lie; the user offset
/// takes what the automatic offset does not already give.
void AlignThickWallsToRooms(TNet& Plan)
{
  Plan.Refresh();
  for (const auto& wp : Plan.Paths) {
    TNetPath* w = wp.get();
    const double t = w->GetThickness();
    const int32_t orientation = w->GetOrientation();
    if (w->IsArc || orientation == 2 || t <= Plan.InteriorThickness)
      continue;
    TNetRegion* a = nullptr;
    TNetRegion* b = nullptr;
    Plan.GetRoomsOfWall(w, a, b);
    if (!a || b)
      continue;
    const double target = Plan.RoomSideOffset(*w, *a);
    w->AddUserOffset(0);
    if (target != w->AutoOffset)
      w->AddUserOffset(target - w->AutoOffset);
  }
  Plan.Refresh();
  Plan.UpdateRegionShapes(Plan.GetEngine(), false);
}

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
  void ShiftWallLabel(int32_t Delta) override { Plan.OffsetSelectedPath(Delta); }
  void SetSelectedWallLength(double Length, bool AtOtherEnd) override
  {
    if (TNetPath* wall = Plan.GetSelectedPath(); wall && Length > 0)
      wall->SetInnerLength(AtOtherEnd, Length);
  }
  void AlignThickWalls() override
  {
    BeforeChangeHook::Call();
    AlignThickWallsToRooms(Plan);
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
