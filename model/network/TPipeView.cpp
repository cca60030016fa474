// What the project view sets on the network (the storey on the drawing, the
// selection, the tools' marks, a storey's plan going away) and how a copy of
// the network becomes the installation of one storey sheet.

#include <algorithm>

#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"

namespace {
TNet* PlanOf(IPlan* Plan) { return Plan ? dynamic_cast<TNet*>(Plan->PlanFigure()) : nullptr; }
}  // namespace

void TPipe::SetStoreyView(IPlan* Plan, double Bottom, double Top)
{
  Net = PlanOf(Plan);
  FloorBottom = Bottom;
  FloorTop = Top;
  SetPartsNet(Net);
}

void TPipe::SetPartsNet(TNet* Plan)
{
  if (!Plan)
    return;
  for (auto& p : Parts) {
    if (p->Net == Plan)
      continue;
    // A part on another storey's plan keeps it: its wall index means nothing here.
    if (p->Net && p->Net->PlanId() != Plan->PlanId())
      continue;
    if (IsPartOnFloor(p.get(), Plan))
      p->RebindNet(Plan);
  }
}

void TPipe::ClearSelection()
{
  SelectionIndex = -1;
  SelectionKind = pskNone;
}

void TPipe::SetToolMarks(bool PipeTool, bool KnotMove)
{
  PipeToolActive = PipeTool;
  MoveMode = KnotMove;
}

void TPipe::DropPartsOnPlan(IPlan* Plan)
{
  TNet* plan = PlanOf(Plan);
  if (!plan)
    return;
  DetachPartsFromNet(plan);
  if (Net == plan)
    Net = nullptr;
}

void TPipe::PrepareStoreySheet(IPlan* Plan, double Bottom, double Top, INetwork& Source)
{
  SetStoreyView(Plan, Bottom, Top);
  if (Net)
    Net->OwnPipe = this;
  Recalculate(false, true);
  SheetMode = true;
  Recalculate(false, true);
  // The sheet shows the project's numbering, not the copy's own.
  auto* source = dynamic_cast<TPipe*>(Source.NetworkFigure());
  if (!source || source == this)
    return;
  const size_t n = std::min(Paths.size(), source->Paths.size());
  for (size_t i = 0; i < n; ++i) {
    TPipePath& to = *Paths[i];
    const TPipePath& from = *source->Paths[i];
    to.LineNo = from.LineNo;
    to.DisplayNo = from.DisplayNo;
    to.LineCategory = from.LineCategory;
    to.LineFamily = from.LineFamily;
  }
  InvalidateLineIndex();
}
