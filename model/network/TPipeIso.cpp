// The isometric scheme: the network turned into ordinary figures of a sheet
// (segment lines, entry marks, the parts' own figures), placed at the sheet's
// left edge, with breaks where pipe lines cross and the riser ventilation note.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TOrnaLine.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "project/HesapTables.h"

namespace {

/// Every figure of the scheme stands on the sheet's drawing.
constexpr uint8_t kDrawMode = 1;

// Distance is in sheet units only if Unit has length 1. A negative value steps backwards, as the
// valve marks do from the segment's end.
TDoublePoint At(const TDoublePoint& A, const TDoublePoint& Unit, double Distance)
{
  return DoublePoint(A.X + Unit.X * Distance, A.Y + Unit.Y * Distance);
}

/// A line with a filled head (1.5 long, 0.5 wide) at To.
std::unique_ptr<TFigure> Arrow(TVRDrawing* Box, const TDoublePoint& From, const TDoublePoint& To, int32_t PenWidth)
{
  auto line = std::make_unique<TLine>(PenWidth, From.X, From.Y, To.X, To.Y, psSolid, clBlack, rsRightSolid, nullptr,
                                      kDrawMode, Box);
  line->RowHeadLength = 1.5;
  line->RowHeadWidth = 0.5;
  return line;
}

/// The point where segment CD meets segment AB (closed segments; parallel
/// pairs have no single point), as CD's parameter 0..1.
bool CrossingOn(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C, const TDoublePoint& D,
                double& OnCD)
{
  const double rx = B.X - A.X, ry = B.Y - A.Y;
  const double sx = D.X - C.X, sy = D.Y - C.Y;
  // The cross product of the two directions; it is zero for parallel segments.
  const double denom = rx * sy - ry * sx;
  // Dividing by both lengths would give the sine of the angle, so the tolerance does not depend on
  // how long the segments are. A segment without length gives 0 and is refused.
  const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
  if (scale == 0 || std::fabs(denom) <= 1e-12 * scale)
    return false;
  const double qx = C.X - A.X, qy = C.Y - A.Y;
  // t runs along AB and u along CD. For A(0,0), B(10,0), C(4,-2), D(4,6) denom is 80, t is 32/80 =
  // 0.4 and u is 20/80 = 0.25, which is the point (4,0).
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  constexpr double eps = 1e-9;
  if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)
    return false;
  // Removes the small overshoot the tolerance lets through, so that callers get a value within
  // 0..1.
  OnCD = std::clamp(u, 0.0, 1.0);
  return true;
}

// One line with its end points and bounding box, read once for the pair tests. Line is not owned;
// the figure belongs to the list.
struct TIsoLine {
  TOrnaLine* Line;
  TDoublePoint A, B;
  double MinX, MinY, MaxX, MaxY;
};

}  // namespace

// The plan shifts and IsoHeight move the knot in space and must be added before the projection;
// IsoShiftX and IsoShiftY move the finished point on the sheet. WorldToIsometric changes its
// arguments in place.
TDoublePoint TPipe::GetIsoPoint(TVRDrawing* Box, const TPipeKnot* Knot)
{
  double x = Knot->X + Knot->IsoPlanShiftX;
  double y = Knot->Y + Knot->IsoPlanShiftY;
  double z = Knot->Z + Knot->IsoHeight;
  Box->WorldToIsometric(x, y, z);
  return DoublePoint(x + Knot->IsoShiftX, y + Knot->IsoShiftY);
}

void TPipe::AddIsoEntryMark(TVRDrawing* Box, const TPipeKnot* Knot,
                            std::vector<std::unique_ptr<TFigure>>& Figures) const
{
  const double e = Knot->Z + Knot->IsoHeight;
  const IPlan* storey = Project ? Project->NetAtElevation(false, e) : nullptr;
  const std::vector<IPlan*> plans = Project ? Project->ProjectPlans() : std::vector<IPlan*>{};
  // Relies on the project's plans being ordered from the lowest storey to the highest. Without a
  // project both flags stay false and the mark runs both ways.
  const bool lowest = storey && !plans.empty() && storey == plans.front();
  const bool highest = storey && !plans.empty() && storey == plans.back();
  // The same steps as GetIsoPoint, but with a free height, so that both ends of the mark stand
  // over one plan point.
  auto project = [&](double Z) {
    double x = Knot->X + Knot->IsoPlanShiftX, y = Knot->Y + Knot->IsoPlanShiftY;
    Box->WorldToIsometric(x, y, Z);
    return DoublePoint(x + Knot->IsoShiftX, y + Knot->IsoShiftY);
  };
  // The mark reaches 10 up and 10 down but does not leave the building: at e = 300 it spans 290 to
  // 310 on a middle storey and 300 to 310 on the lowest.
  const TDoublePoint top = project(highest ? e : e + 10);
  const TDoublePoint bottom = project(lowest ? e : e - 10);
  // As a TOrnaLine the mark also takes part in BreakIsoCrossings.
  auto mark = std::make_unique<TOrnaLine>(2, top.X, top.Y, bottom.X, bottom.Y, psSolid, clBlack, nullptr, kDrawMode,
                                          Box);
  mark->Locked = 1;
  Figures.push_back(std::move(mark));
}

void TPipePath::AddIsoFigures(TVRDrawing* Box, std::vector<std::unique_ptr<TFigure>>& Figures)
{
  // Start and end follow the flow, not Knot1 and Knot2, so the arrows below can be read as along
  // or against it.
  const TDoublePoint a = TPipe::GetIsoPoint(Box, GetStartKnot());
  const TDoublePoint b = TPipe::GetIsoPoint(Box, GetEndKnot());
  const double length = std::hypot(b.X - a.X, b.Y - a.Y);

  auto line = std::make_unique<TOrnaLine>(2, a.X, a.Y, b.X, b.Y, Buried ? psDash : psSolid, clBlack, nullptr,
                                          kDrawMode, Box);
  // A DisplayNo of zero means that none is set, and LineNo is shown instead.
  line->LineNumber = DisplayNo != 0 ? DisplayNo : LineNo;
  line->SegmentIndex = Owner ? Owner->IndexOfPath(this) : -1;
  line->Segment = this;
  line->SheetLength = length;
  line->HandlesLocked = 1;
  line->Locked = 1;
  Figures.push_back(std::move(line));

  // The marks run along the line: none on a line without a direction.
  if (length <= 0)
    return;
  const TDoublePoint unit = DoublePoint((b.X - a.X) / length, (b.Y - a.Y) / length);

  const int32_t reductions = FittingCounts[zReduk];
  // The feeding segment is looked up only for a segment with reductions.
  auto feedsThisAlone = [this] {
    const TPipePath* feeding = GetFeedingPath();
    return feeding && feeding->Downstream.size() == 1;
  };
  // The mark belongs to a segment that begins at the root or is the only one its feeding segment
  // serves; after a branching none is drawn.
  if (reductions > 0 && (GetStartKnot() == (Owner ? Owner->RootKnot : nullptr) || feedsThisAlone())) {
    // From 0.3 to 1.8 is 1.5, the length of the arrow head, so the mark is all head.
    const TDoublePoint near = At(a, unit, 0.3), far = At(a, unit, 1.8);
    // BoxReduction accounts for one of the reductions, so the ordinary arrow appears only if
    // another remains, and only where the line has room beyond 1.8.
    if ((reductions > 1 || !BoxReduction) && length > 2)
      Figures.push_back(ReductionWidens ? Arrow(Box, near, far, 1) : Arrow(Box, far, near, 2));
    if (BoxReduction)
      Figures.push_back(Arrow(Box, near, far, 2));
  }

  if (ValveReduction == 1 || ValveReduction == 2) {
    // Measured back from the end. Kind 1 points from 4 to 6, against the flow; kind 2 points from
    // 6 to 4, along it.
    const TDoublePoint p4 = At(b, unit, -4), p6 = At(b, unit, -6);
    Figures.push_back(ValveReduction == 1 ? Arrow(Box, p4, p6, 2) : Arrow(Box, p6, p4, 2));
  }

  if (Buried && ShowsMgAnode) {
    // Drawn in the segment's own frame (x along it, y across), from its middle.
    const TDoublePoint m = DoublePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    TDoublePoint local{0, 0, 0};
    // Each call moves on from the last point, so the order of the calls shapes the figure. The
    // return value turns the local point into the segment's direction and sets it at the middle.
    auto step = [&](double DX, double DY) {
      local.X += DX;
      local.Y += DY;
      return DoublePoint(m.X + local.X * unit.X - local.Y * unit.Y, m.Y + local.X * unit.Y + local.Y * unit.X);
    };
    // The steps add up to the local points (-2, 1.5), (-1, 3.1) and (-2, 4.9).
    const TDoublePoint p1 = step(-2.0, 1.5), p2 = step(1.0, 1.6), p3 = step(-1.0, 1.8);
    const TDoublePoint q1 = step(-1.5, 1.0), q2 = step(0, 2.0), q3 = step(2.0, 2.2), q4 = step(2.2, -2.5),
                       q5 = step(-1.0, -1.5);
    Figures.push_back(std::make_unique<TPolyline>(TDoublePointArr{m, p1, p2, p3}, 1, psSolid, clBlack, bsSolid,
                                                  clWhite, 0, false, nullptr, kDrawMode, Box));
    Figures.push_back(std::make_unique<TPolyline>(TDoublePointArr{p3, q1, q2, q3, q4, q5}, 1, psSolid, clBlack,
                                                  bsSolid, clWhite, 0, true, nullptr, kDrawMode, Box));
  }
}

void TPipe::BuildIsoFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List, const TDoublePoint& Origin,
                            bool BreakCrossings, double& Width, double& Height)
{
  // Set first, so that an empty scheme reports no size.
  Width = 0;
  Height = 0;
  std::vector<std::unique_ptr<TFigure>> figures;
  // A knot found in both start lists gets only one mark.
  std::unordered_set<const TPipeKnot*> marked;
  for (const auto* starts : {&LiveLineStarts, &RiserStarts})
    for (const TPipeKnot* knot : *starts)
      if (marked.insert(knot).second)
        AddIsoEntryMark(&D, knot, figures);
  for (const auto& path : Paths)
    if (path->Included)
      path->AddIsoFigures(&D, figures);
  // Meters are drawn even when ShowInIso is off.
  for (const auto& part : Parts)
    if (part->ShowInIso || part->ClassName() == QLatin1String("TCounter"))
      part->AddIsoFigures(&D, figures);
  // Captions give no isometric figure until the labels draw themselves there.
  if (figures.empty())
    return;

  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  for (size_t i = 0; i < figures.size(); ++i) {
    figures[i]->Drawing = &D;
    // The first figure sets the box; uniting it with the zeros instead would pull the sheet's
    // origin into the bounds.
    if (i == 0)
      figures[i]->GetBounds(maxX, maxY, minX, minY);
    else
      figures[i]->UnionBounds(maxX, maxY, minX, minY);
  }
  Width = maxX - minX;
  Height = maxY - minY + 12;
  // The left edge goes to Origin.X and the smallest Y to 22: with minX -40 and Origin.X 10 all
  // figures move by 50.
  const double dx = Origin.X - minX, dy = 22 - minY;
  // The list may already hold other figures; crossings are looked for only from this index on.
  const size_t first = List.size();
  for (auto& figure : figures) {
    figure->Move(dx, dy);
    List.push_back(std::move(figure));
  }
  if (BreakCrossings)
    BreakIsoCrossings(List, first);

  if (!Project || Project->IsAdditionProject())
    return;
  const std::vector<IPlan*> plans = Project->ProjectPlans();
  if (plans.empty() || !plans.back())
    return;
  IPlanRegion* landing = plans.back()->FindLandingRoom();
  // Only a landing room with a gas alarm drops the note; without such a room it is still placed.
  if (landing && landing->HasGasAlarm())
    return;
  // Centred on the scheme, at Y 16 before its offset, while the scheme begins at 22. Added after
  // the measuring, it does not count in Width or Height.
  auto note = CreateIsoTextGroup(&D, DoublePoint(Origin.X + Width / 2 + IsoOffsetX, 16 + IsoOffsetY),
                                 QStringLiteral("Tahoma"), 4.0, 0, QStringLiteral("KOLON HAVALANDIRMASI MEVCUTTUR"),
                                 static_cast<int32_t>(clBlack));
  note->SetUserValue1(IsoVentilationNoteKind);
  List.push_back(std::move(note));
}

void TPipe::BreakIsoCrossings(std::vector<std::unique_ptr<TFigure>>& List, size_t First)
{
  std::vector<TIsoLine> lines;
  for (size_t i = First; i < List.size(); ++i)
    if (auto* line = dynamic_cast<TOrnaLine*>(List[i].get())) {
      const TDoublePoint a = line->GetBasePoint(1), b = line->GetBasePoint(2);
      lines.push_back({line, a, b, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)});
    }
  if (lines.size() < 2)
    return;

  // A grid over the lines' extent, about one cell per line: each line is
  // compared only with the earlier lines entered in the cells its box covers.
  double minX = lines[0].MinX, minY = lines[0].MinY, maxX = lines[0].MaxX, maxY = lines[0].MaxY;
  for (const TIsoLine& l : lines) {
    minX = std::min(minX, l.MinX);
    minY = std::min(minY, l.MinY);
    maxX = std::max(maxX, l.MaxX);
    maxY = std::max(maxY, l.MaxY);
  }
  // The square root of the line count per side, so 100 lines give 10 by 10 cells; the cap bounds
  // the memory of the grid.
  const int32_t side = std::clamp(static_cast<int32_t>(std::sqrt(static_cast<double>(lines.size()))), 1, 1024);
  // The lower limit prevents a division by zero when the lines have no extent in one direction.
  const double cellW = std::max((maxX - minX) / side, 1e-9), cellH = std::max((maxY - minY) / side, 1e-9);
  auto cellOf = [side](double V, double Min, double Cell) {
    const double r = (V - Min) / Cell;
    // Written as a negation so that a NaN also lands in cell 0.
    if (!(r > 0))
      return 0;
    // Compared before the cast, which keeps large values out of the integer conversion. The
    // greatest coordinate gives r = side and falls into the last cell.
    return r >= side - 1 ? side - 1 : static_cast<int32_t>(r);
  };
  std::vector<std::vector<int32_t>> cells(static_cast<size_t>(side) * static_cast<size_t>(side));
  // Holds the last line that collected each entry. Comparing with j avoids duplicates from shared
  // cells without clearing the array for each line.
  std::vector<int32_t> seenBy(lines.size(), -1);
  constexpr double touch = 1e-9;
  for (int32_t j = 0; j < static_cast<int32_t>(lines.size()); ++j) {
    const TIsoLine& lj = lines[static_cast<size_t>(j)];
    const int32_t x0 = cellOf(lj.MinX, minX, cellW), x1 = cellOf(lj.MaxX, minX, cellW);
    const int32_t y0 = cellOf(lj.MinY, minY, cellH), y1 = cellOf(lj.MaxY, minY, cellH);
    std::vector<int32_t> earlier;
    for (int32_t cy = y0; cy <= y1; ++cy)
      for (int32_t cx = x0; cx <= x1; ++cx) {
        auto& cell = cells[static_cast<size_t>(cy) * static_cast<size_t>(side) + static_cast<size_t>(cx)];
        for (int32_t i : cell)
          if (seenBy[static_cast<size_t>(i)] != j) {
            seenBy[static_cast<size_t>(i)] = j;
            earlier.push_back(i);
          }
        // Entered only after the cell was read, so a line never meets itself and each pair comes
        // up once, under its later line.
        cell.push_back(j);
      }
    // In list order, so that the breaks come as a plain walk over all pairs gives them.
    std::sort(earlier.begin(), earlier.end());
    const double length = std::hypot(lj.B.X - lj.A.X, lj.B.Y - lj.A.Y);
    for (int32_t i : earlier) {
      const TIsoLine& li = lines[static_cast<size_t>(i)];
      // Sharing a cell does not mean that the boxes overlap; this cheap test spares the crossing
      // calculation.
      if (li.MaxX < lj.MinX - touch || lj.MaxX < li.MinX - touch || li.MaxY < lj.MinY - touch ||
          lj.MaxY < li.MinY - touch)
        continue;
      double u = 0;
      if (CrossingOn(li.A, li.B, lj.A, lj.B, u))
        lj.Line->AddBreak(u * length);
    }
  }
}
