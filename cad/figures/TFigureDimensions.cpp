// The automatic dimension lines of figures: each class builds its own list of
// dimension figures (SubFigures), which it owns, draws after itself and
// stores inside its record. Lines, rectangles and polylines dimension their
// sides with aligned dimensions, circles their diameter, arcs their angle.
// The figure base rebuilds the list after every edit when it holds any.

#include <numbers>

#include "cad/figures/TArc.h"
#include "cad/figures/TArcDimLine.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TDimLine.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/VRGeometry.h"

namespace {
/// The offset of the segment whose middle a side's dimension turns away from.
constexpr double kOtherSideOffset = 5;
/// How far outside the arc an arc's dimension arc runs.
constexpr double kArcDimensionGap = 6;
/// The guides of an arc's dimension stop 0.5 units outside the arc.
constexpr double kArcGuideLength = 5.5;

/// The aligned dimension of the side A -> B, on the right of its direction.
std::unique_ptr<TFigure> RightSideDimension(const TDoublePoint& A, const TDoublePoint& B, TVRDrawing* Drawing)
{
  TDoublePoint o1, o2;
  OffsetSegment(A, B, o1, o2, kOtherSideOffset);
  return MakeSideDimension(A, B, o1, Drawing, o2);
}
} // namespace

void TLine::CreateDimensionLines()
{
  ClearDimensionLines();
  SubFigures.push_back(RightSideDimension(GetPoint(1), GetPoint(2), Drawing));
}

void TRectangle::CreateDimensionLines()
{
  ClearDimensionLines();
  TDoublePoint c[5];
  GetCorner1(c[1]);
  GetCorner2(c[2]);
  GetCorner3(c[3]);
  GetCorner4(c[4]);
  struct TSide {
    uint8_t Flag;
    int P1, P2, O1, O2;
  };
  const TSide sides[4] = {
      {DimEdge12, 1, 2, 4, 3}, {DimEdge34, 3, 4, 1, 2}, {DimEdge14, 1, 4, 2, 3}, {DimEdge23, 3, 2, 1, 4}};
  for (const TSide& s : sides)
    if (s.Flag)
      SubFigures.push_back(MakeSideDimension(c[s.P1], c[s.P2], c[s.O1], Drawing, c[s.O2]));
}

void TPolyline::CreateDimensionLines()
{
  ClearDimensionLines();
  // Segment k runs from vertex k to the next one (vertex 1 after the last).
  const int32_t n = SegmentsInUse();
  for (int32_t k = 1; k <= n; ++k) {
    const TPlSegment* seg = Segment(k);
    if (!seg || !seg->DimensionLine)
      continue;
    const int32_t next = k + 1 > PointCount ? 1 : k + 1;
    SubFigures.push_back(RightSideDimension(GetPoint(k), GetPoint(next), Drawing));
  }
}

void TCircle::CreateDimensionLines()
{
  ClearDimensionLines();
  const TDoublePoint c = GetPoint(1);
  auto d = std::make_unique<TCDimLine>(Layer, 1, Drawing);
  d->SetPoint(1, ShiftX(c, -Radius));
  d->SetPoint(2, ShiftX(c, Radius));
  d->Rotate(c, -std::numbers::pi / 4);
  d->AlwaysHorizontal = 0;
  SubFigures.push_back(std::move(d));
}

void TArc::CreateDimensionLines()
{
  ClearDimensionLines();
  const TDoublePoint c = GetPoint(1);
  auto d = std::make_unique<TArcDimLine>(nullptr, c.X, c.Y, Radius + kArcDimensionGap, StartAngle, EndAngle, 1,
                                         Drawing);
  d->GuideLength = kArcGuideLength;
  SubFigures.push_back(std::move(d));
}
