// Arc commands of the drawing and the insertion of arcs.

#include <memory>

#include "cad/foundation/TClassCast.h"
#include "cad/control/FigureWalk.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TArc.h"
#include "cad/foundation/TUndoAction.h"

// Inverts selected arcs, sets or reads their style, and builds new arcs from explicit values.
// Setting and reading meet in DefaultArcStyle, the fallback when the selection gives no single
// style. AddArc uses the style its caller passes and does not consult that default.
void TVRDrawing::InvertSelectedArcs()
{
  if (!fAnySelected)
    return;
  // The unchecked cast relies on the class name filter passing nothing but TArc figures.
  ApplyToSelectedOfClass(QStringLiteral("TArc"), [](TFigure* f) { static_cast<TArc*>(f)->InvertArc(); });
}

void TVRDrawing::SetArcStyle(TArcStyle Style)
{
  // One modify step over both arc classes, in selection order.
  auto action = std::make_unique<TUndoAction>(ukModify);
  const bool recording = RecordUndo();
  bool any = false;
  // Walking a copy keeps the loop's iterators valid even if a call inside it alters fSelection.
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    auto* arc = dynamic_cast<TArc*>(f);
    auto* elp = dynamic_cast<TElpArc*>(f);
    if (!arc && !elp)
      continue;
    // Recorded before the style is set; a later record would capture the new style.
    if (recording)
      AddModifyRecord(*action, f);
    if (arc)
      arc->SetArcStyle(Style);
    else
      elp->SetArcStyle(Style);
    any = true;
    NotifyUpdate(1);
  }
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  // With no arc selected the style is the one new arcs take.
  if (!any)
    DefaultArcStyle = Style;
  RepaintSurface();
}

// Mixed styles and no arcs both give DefaultArcStyle, so callers cannot tell them apart.
TArcStyle TVRDrawing::GetCommonArcStyle() const
{
  bool found = false;
  uint8_t common = asOpen;
  for (size_t i = 0; i < fSelection.size(); ++i) {
    PrefetchSelected(fSelection, i, false);
    auto* arc = ClassCast<TArc>(fSelection[i]);
    if (!arc)
      continue;
    if (!found) {
      common = arc->ArcStyle;
      found = true;
    } else if (arc->ArcStyle != common) {
      return DefaultArcStyle;
    }
  }
  return found ? static_cast<TArcStyle>(common) : DefaultArcStyle;
}

int32_t TVRDrawing::AddArc(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double Radius, double StartAngle,
                           double EndAngle, TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle,
                           TColor BrushColor, TArcStyle ArcStyle, bool Select)
{
  auto arc = std::make_unique<TArc>(PenWidth, X, Y, Radius, StartAngle, EndAngle, PenStyle, PenColor, BrushStyle,
                                    BrushColor, ArcStyle, InsertionLayer(LayerIndex), 1, this);
  // Ownership passes to AddFigure here, leaving arc null, so the returned pointer is used from now
  // on.
  TFigure* f = AddFigure(std::move(arc));
  return FinishInsert(f, Select);
}
