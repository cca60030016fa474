// The plan's stairs and slabs: the questions asked about them and the room
// commands that fill a stairwell with flights, winders and landing slabs.

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TStairs.h"

namespace {

// SelIndex counts from 1, so 1 means Stairs[0]. The plan keeps ownership of the figure returned.
TFigure* SelectedStairsFigure(const TNet& Plan)
{
  if (Plan.SelKind != skStairs || Plan.SelIndex < 1 || Plan.SelIndex > static_cast<int32_t>(Plan.Stairs.size()))
    return nullptr;
  return Plan.Stairs[static_cast<size_t>(Plan.SelIndex - 1)].get();
}

/// Appends a stairs or slab figure of class T on the corners A and B in the
/// drawing's default pen and brush to the plan's stairs list.
template <class T>
T* AddStairsFigure(TNet& Plan, TVRDrawing* Drawing, const TDoublePoint& A, const TDoublePoint& B)
{
  const TRectangle::TBoxStyle st = TRectangle::DrawingBoxStyle(Drawing);
  auto f = std::make_unique<T>(st.PenWidth, A.X, A.Y, B.X, B.Y, st.PenStyle, st.PenColor, st.BrushStyle,
                               st.BrushColor, Plan.Layer, 1, Drawing, &Plan);
  // Taken before the move, which empties f. The list owns the figure, and callers use the pointer
  // to set the remaining fields.
  T* raw = f.get();
  Plan.Stairs.push_back(std::move(f));
  return raw;
}

/// The point Distance from P towards Q.
TDoublePoint Along(const TDoublePoint& P, const TDoublePoint& Q, double Distance)
{
  // Points that coincide give no direction, so P itself is returned instead of dividing by zero.
  // Distance is not clamped: a value above the length lands beyond Q.
  const double len = PointDistance(P, Q, true);
  if (!(len > 0))
    return DoublePoint(P.X, P.Y);
  return DoublePoint(P.X + (Q.X - P.X) / len * Distance, P.Y + (Q.Y - P.Y) / len * Distance);
}

} // namespace

// ---------------------------------------------------------------------------
// The plan
// ---------------------------------------------------------------------------

TFloor* TNet::GetSelectedFloor() const { return dynamic_cast<TFloor*>(SelectedStairsFigure(*this)); }

// Null both when nothing valid is selected and when the selected figure is of another class.
TSimpleStairs* TNet::GetSelectedSimpleStairs() const
{
  return dynamic_cast<TSimpleStairs*>(SelectedStairsFigure(*this));
}

TRoundStairs* TNet::GetSelectedRoundStairs() const
{
  return dynamic_cast<TRoundStairs*>(SelectedStairsFigure(*this));
}

// Only figures of the TRectStairs family count, since the list holds slabs as well.
bool TNet::HasStairs()
{
  for (const auto& s : Stairs)
    if (dynamic_cast<const TRectStairs*>(s.get()))
      return true;
  return false;
}

// A null landing, or one that is not a TNetRegion, gives false.
bool TNet::LandingHasStairs(IPlanRegion* Landing)
{
  auto* region = dynamic_cast<TNetRegion*>(Landing);
  return region && region->HasStairs();
}

void TNet::RaiseStairsAndSlabs(double DZ)
{
  for (const auto& s : Stairs) {
    if (auto* stairs = dynamic_cast<TRectStairs*>(s.get())) {
      // Both levels move by the same amount, so the rise of the stairs stays as it was.
      stairs->TopElevation += DZ;
      stairs->BottomElevation += DZ;
    } else if (auto* slab = dynamic_cast<TFloor*>(s.get())) {
      slab->Elevation += DZ;
    }
  }
}

// ---------------------------------------------------------------------------
// The room
// ---------------------------------------------------------------------------

bool TNetRegion::HasStairs()
{
  if (!Plan)
    return false;
  // Compares bounding rectangles, so stairs standing in the notch of an L-shaped room count as its
  // own.
  const TDoubleRect own = GetBoundsRect();
  for (const auto& s : Plan->Stairs) {
    if (!dynamic_cast<const TRectStairs*>(s.get()))
      continue;
    TDoubleRect r;
    s->GetBoundsRect(r);
    if (DoubleRectsIntersect(r, own))
      return true;
  }
  return false;
}

void TNetRegion::AddFloorSlab(TVRDrawing* Drawing)
{
  if (!Plan)
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  // A strip 20 deep along the minimum Y edge: a room from (0,0) to (100,200) gets a slab from
  // (0,0) to (100,20).
  AddStairsFigure<TFloor>(*Plan, Drawing, DoublePoint(minX, minY), DoublePoint(maxX, minY + 20));
}

void TNetRegion::AddRoundStairs(TVRDrawing* Drawing)
{
  if (!Plan)
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  // Stops 5 short of the middle of the room, the same half gap BuildStairSystem leaves: for X from
  // 0 to 100 the figure covers 0 to 45.
  AddStairsFigure<TRoundStairs>(*Plan, Drawing, DoublePoint(minX, minY),
                                DoublePoint((minX + maxX) / 2 - 5, minY + 30));
}

void TNetRegion::AddSimpleStairs(TVRDrawing* Drawing)
{
  if (!Plan)
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  TSimpleStairs* s =
      AddStairsFigure<TSimpleStairs>(*Plan, Drawing, DoublePoint(minX, minY), DoublePoint((minX + maxX) / 2 - 5, maxY));
  // Axis 1 is the Y direction, as in kAxis below.
  s->RunAxis = 1;
}

// Lays two parallel flights away from the base side, joined there by two winders when Turning,
// else by one landing slab. The down flight carries the lower part of the climb and the up flight
// the upper part.
void TNetRegion::BuildStairSystem(int32_t BaseSide, bool Turning, TVRDrawing* Drawing)
{
  // BaseSide indexes the tables below, so it must be 0 to 3.
  if (!Plan || BaseSide < 0 || BaseSide > 3)
    return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBounds(minX, minY, maxX, maxY);
  // In each row the first two corners are the base side: minimum Y, maximum Y, minimum X, maximum
  // X. The flights run from the first corner towards the fourth, and from the second towards the
  // third.
  const TDoublePoint corners[4][4] = {
      {DoublePoint(minX, minY), DoublePoint(maxX, minY), DoublePoint(maxX, maxY), DoublePoint(minX, maxY)},
      {DoublePoint(maxX, maxY), DoublePoint(minX, maxY), DoublePoint(minX, minY), DoublePoint(maxX, minY)},
      {DoublePoint(minX, maxY), DoublePoint(minX, minY), DoublePoint(maxX, minY), DoublePoint(maxX, maxY)},
      {DoublePoint(maxX, minY), DoublePoint(maxX, maxY), DoublePoint(minX, maxY), DoublePoint(minX, minY)},
  };
  const TDoublePoint& a = corners[BaseSide][0];
  const TDoublePoint& b = corners[BaseSide][1];
  const TDoublePoint& c = corners[BaseSide][2];
  const TDoublePoint& d = corners[BaseSide][3];
  const double bottom = Plan->BottomLevel, top = Plan->TopLevel;
  const double w0 = PointDistance(a, b, true), l = PointDistance(a, d, true);
  // With levels 0 and 300, Turning gives h 100, z1 100 and z2 200, the winders taking the middle
  // third. Without it h is 150 and both flights meet the slab at 150.
  const double h = std::fabs(top - bottom) / (Turning ? 3 : 2);
  const double z1 = bottom + h, z2 = Turning ? bottom + 2 * h : z1;
  // Depth kept free at the base side for the winders or the slab; the flights start there.
  const double s1 = Turning ? w0 / 2 : l / 6;
  // Space left at the far side, half the length unless the flights would then be 10 or shorter.
  // With s1 50, a length of 240 gives flights from 50 to 120; a length of 120 leaves just 10, so a
  // third is used and they run from 50 to 80.
  const double s2 = l / 2 - s1 > 10 ? l / 2 : l / 3;
  // Each flight stops 5 short of the middle, which leaves a gap of 10 between them.
  const double w = w0 / 2 - 5;
  const TDoublePoint p1 = Along(a, d, s1), p2 = Along(b, c, s1);
  const TDoublePoint q1 = Along(d, a, s2), q2 = Along(c, b, s2);

  if (Turning) {
    static constexpr int32_t kFirstCentre[4] = {2, 0, 1, 3};
    static constexpr int32_t kSecondCentre[4] = {3, 1, 2, 0};
    const TDoublePoint mid = MidPoint(a, b);
    // The first square runs from A to the point W / 2 along the midline.
    const TDoublePoint midEnd = Along(mid, DoublePoint(mid.X + d.X - a.X, mid.Y + d.Y - a.Y), w0 / 2);
    TRoundStairs* first = AddStairsFigure<TRoundStairs>(*Plan, Drawing, a, midEnd);
    first->InnerRadius = 5.0;
    first->Reversed = 1;
    first->CentrePosition = kFirstCentre[BaseSide];
    // The climb goes down flight, second winder, first winder, up flight. For levels 0 to 300 that
    // is 0 to 100, 100 to 150, 150 to 200 and 200 to 300, so each piece must start where the one
    // before it ends.
    first->BottomElevation = z1 + h / 2;
    first->TopElevation = z2;
    TRoundStairs* second = AddStairsFigure<TRoundStairs>(*Plan, Drawing, mid, Along(b, c, w0 / 2));
    second->InnerRadius = 5.0;
    second->Reversed = 1;
    second->CentrePosition = kSecondCentre[BaseSide];
    second->BottomElevation = z1;
    second->TopElevation = z1 + h / 2;
  } else {
    // The slab is l / 6 deep, equal to s1 here, so the flights begin at its edge.
    AddStairsFigure<TFloor>(*Plan, Drawing, a, Along(b, c, l / 6));
  }

  static constexpr int32_t kAxis[4] = {1, 1, 0, 0};
  TSimpleStairs* up = AddStairsFigure<TSimpleStairs>(*Plan, Drawing, p1, Along(q1, q2, w));
  up->RunAxis = kAxis[BaseSide];
  // The two flights run in opposite directions, so their Reversed flags must differ for every base
  // side.
  up->Reversed = BaseSide % 2 == 1 ? 1 : 0;
  up->BottomElevation = z2;
  up->TopElevation = top;
  TSimpleStairs* down = AddStairsFigure<TSimpleStairs>(*Plan, Drawing, Along(p2, p1, w), q2);
  down->RunAxis = kAxis[BaseSide];
  down->Reversed = BaseSide % 2 == 0 ? 1 : 0;
  down->BottomElevation = bottom;
  down->TopElevation = z1;
}
