// What the project view sets on a plan (current, shown in the project, plan
// view, selection, emptied, stairs taken over) and how a sheet copy of a plan
// takes over what the user edited on the storey's own plan.

#include <algorithm>

#include "model/plan/IPlanNetwork.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"

void TNet::TakeOverSheetEdits(IPlan* Source)
{
  auto* source = Source ? dynamic_cast<TNet*>(Source->PlanFigure()) : nullptr;
  if (!source || source == this)
    return;
  const size_t rooms = std::min(Rooms.size(), source->Rooms.size());
  for (size_t i = 0; i < rooms; ++i)
    Rooms[i]->LabelPoint = source->Rooms[i]->LabelPoint;
  const size_t units = std::min(Units.size(), source->Units.size());
  for (size_t i = 0; i < units; ++i) {
    TNetRegion& to = *Units[i];
    const TNetRegion& from = *source->Units[i];
    to.Name = from.Name;
    to.UnitKind = from.UnitKind;
    to.UnitNumberText = from.UnitNumberText;
    to.Number = from.Number;
  }
  OwnKat = source->Kat();
  Refresh();
  UpdateDoorLabels();
}

void TNet::SetCurrent(bool Current)
{
  Inactive = Current ? 0 : 1;
  if (!Current)
    WallsRegion.reset();
}

void TNet::ClearPlan()
{
  // The network's parts let go of the walls before they are freed.
  if (IPlanNetwork* net = PlanPipe())
    for (const auto& w : Paths)
      net->WallRemoved(w.get());
  ClearAll();
  InfoLabels.clear();
  Refresh();
}

bool TNet::TakeStairsFigure(std::unique_ptr<TFigure>& Figure)
{
  if (!Figure)
    return false;
  const QString name = Figure->ClassName();
  if (name != QLatin1String("TRectStairs") && name != QLatin1String("TSimpleStairs") &&
      name != QLatin1String("TRoundStairs") && name != QLatin1String("TFloor"))
    return false;
  Figure->Drawing = Drawing;
  Figure->Layer = Layer;
  Stairs.push_back(std::move(Figure));
  return true;
}
