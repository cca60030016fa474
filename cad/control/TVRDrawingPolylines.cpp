// Polyline commands of the drawing and the insertion of polylines and
// polygons.

#include "cad/foundation/TClassCast.h"
#include "cad/control/FigureWalk.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TPolyline.h"

namespace {
const QString kPolylineClass = QStringLiteral("TPolyline");
} // namespace

void TVRDrawing::CloseSelectedPolylines()
{
  // With no polyline selected the command sets the default for new ones.
  if (!ApplyToSelectedOfClass(kPolylineClass, [](TFigure* f) { static_cast<TPolyline*>(f)->SetClosed(true); }))
    DefaultPLineClosed = true;
}

void TVRDrawing::OpenSelectedPolylines()
{
  // As in CloseSelectedPolylines, the false result means no polyline was selected, and only then
  // does the default change. The static_cast relies on the class name having filtered the figures
  // first.
  if (!ApplyToSelectedOfClass(kPolylineClass, [](TFigure* f) { static_cast<TPolyline*>(f)->SetClosed(false); }))
    DefaultPLineClosed = false;
}

void TVRDrawing::CurveSelectedPolylines()
{
  // The result is ignored because curving has no default to fall back on; without a selected
  // polyline nothing is set.
  ApplyToSelectedOfClass(kPolylineClass, [](TFigure* f) { static_cast<TPolyline*>(f)->CurveAllSegments(); });
}

void TVRDrawing::StraightenSelectedPolylines()
{
  ApplyToSelectedOfClass(kPolylineClass, [](TFigure* f) { static_cast<TPolyline*>(f)->StraightenAllSegments(); });
}

// Goes through the selection commands, so selected polylines take the value and DefaultPLineClosed
// stays as it was. The default itself changes only when no polyline is selected.
void TVRDrawing::SetDefaultPLineClosed(bool Value)
{
  if (Value)
    CloseSelectedPolylines();
  else
    OpenSelectedPolylines();
}

bool TVRDrawing::GetCommonPolylineClosed() const
{
  bool any = false;
  bool common = false;
  for (size_t i = 0; i < fSelection.size(); ++i) {
    PrefetchSelected(fSelection, i, false);
    auto* pl = ClassCast<TPolyline>(fSelection[i]);
    if (!pl)
      continue;
    const bool closed = pl->Closed != 0;
    // The first polyline found sets the value to compare with; without this test, a closed first
    // one would be measured against the initial false and taken for a mismatch.
    if (!any) {
      common = closed;
      any = true;
    } else if (closed != common) {
      // One closed and one open polyline have no common value, so the default is reported, just as
      // for a selection without polylines.
      return DefaultPLineClosed;
    }
  }
  return any ? common : DefaultPLineClosed;
}

int32_t TVRDrawing::AddPolyline(int32_t LayerIndex, const TDoublePointArr& Points, int32_t PenWidth,
                                TPenStyle PenStyle, TColor PenColor, TRowStyle RowStyle, TBrushStyle BrushStyle,
                                TColor BrushColor, bool Closed, bool Select)
{
  // One point makes no segment, so nothing is created and the caller gets 0 instead of an
  // identity.
  if (Points.size() < 2)
    return 0;
  auto pl = std::make_unique<TPolyline>(Points, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, RowStyle,
                                        Closed, InsertionLayer(LayerIndex), 1, this);
  TFigure* f = AddFigure(std::move(pl));
  return FinishInsert(f, Select);
}

int32_t TVRDrawing::AddPolygon(int32_t LayerIndex, const TDoublePointArr& Points, int32_t PenWidth,
                               TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor,
                               bool Select)
{
  // A polygon is a polyline that is forced closed and has no row style. It shares the two-point
  // minimum and the 0 result.
  return AddPolyline(LayerIndex, Points, PenWidth, PenStyle, PenColor, rsNone, BrushStyle, BrushColor, true, Select);
}
