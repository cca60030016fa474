// Where the service box stands: its outline against the wall, its outlet
// and the riser stub to the network's start knot.

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNetPath.h"

namespace {

TDoublePoint Mid(const TDoublePoint& A, const TDoublePoint& B) { return TDoublePoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2, A.Z}; }

// D is a true distance only while (NX, NY) has length 1; a zero direction returns P unchanged.
TDoublePoint Plus(const TDoublePoint& P, double NX, double NY, double D)
{
  return TDoublePoint{P.X + NX * D, P.Y + NY * D, P.Z};
}

TDoublePoint At(const TDoublePoint& P, double Z) { return TDoublePoint{P.X, P.Y, Z}; }

double PlanDistance(const TDoublePoint& A, const TDoublePoint& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

/// A beyond B away from C by D.
TDoublePoint Beyond(const TDoublePoint& B, const TDoublePoint& C, double D) { return MoveTowards(B, C, -D); }

} // namespace

// Derives the box outline from the wall and WallOffset, or from the knot alone when there is no
// wall, then moves the start knot to where the outlet needs it. GetCorners and GetConnectionPoints
// return the points left here, so they need a call to this first. Without a start knot nothing
// changes.
void TSBox::UpdatePosition()
{
  if (!StartKnot)
    return;
  TPipeKnot& knot = *StartKnot;
  const double z = knot.Z;
  TPipePath* first = Pipe ? Pipe->FindPathStartingAt(&knot) : nullptr;
  // Has to be decided before the knot moves, since afterwards the two ends would no longer
  // coincide and the far one would be left behind.
  const bool vertical = first && first->GetEndKnot() && SamePoint(first->GetEndKnot()->Position(), knot.Position());
  // With the knot at 100, a cabinet spans 99 to 103, a box with outlet 1 or 3 spans 102 to 114,
  // and the others 96 to 108.
  if (IsCabinet()) {
    Top = z + 3;
    Bottom = z - 1;
  } else if (Outlet == 1 || Outlet == 3) {
    Top = z + 14;
    Bottom = z + 2;
  } else {
    Top = z + 8;
    Bottom = z - 4;
  }
  const TDoublePoint k{knot.X, knot.Y, 0};
  TDoublePoint target = k;
  if (Wall) {
    Position = k;
    const TDoublePoint f1a = Wall->FaceAStart, f1b = Wall->FaceAEnd, f2a = Wall->FaceBStart, f2b = Wall->FaceBEnd;
    TDoublePoint p1, p2;
    if (WallOffset != -100.0) {
      p1 = MoveTowards(f1a, f1b, WallOffset);
      p2 = MoveTowards(f2a, f2b, WallOffset);
    } else {
      // First placement: the face whose start is nearer to the knot wins, a tie going to side 1.
      // If the knot's foot lies 50 along that face, the offset becomes 45 and the corners lie at
      // 40 and 50. The offset is kept, so later calls no longer depend on the knot.
      WallSide = PlanDistance(k, f1a) < PlanDistance(k, f2a) ? 0 : 1;
      p1 = MoveTowards(PerpendicularFoot(f1a, f1b, k), f1a, 5);
      p2 = MoveTowards(PerpendicularFoot(f2a, f2b, k), f2a, 5);
      WallOffset = WallSide ? PlanDistance(p2, f2a) : PlanDistance(p1, f1a);
    }
    const TDoublePoint fa = WallSide ? f2a : f1a, fb = WallSide ? f2b : f1b;
    const TDoublePoint chosen = WallSide ? p2 : p1;
    const TDoublePoint other = Beyond(WallSide ? p1 : p2, chosen, 1);
    KnotCopy = k;
    BodyPoint = chosen;
    // The unit normal from the wall into the room (away from the other face).
    double nx = -(fb.Y - fa.Y), ny = fb.X - fa.X;
    // A face without length leaves the normal at zero instead of dividing by zero.
    const double len = std::hypot(nx, ny);
    if (len > 0) {
      nx /= len;
      ny /= len;
    }
    // For a face along y = 0 and the other at y = 3, the first normal is (0, 1) and other lies at
    // y = 4. The product is -4, so the normal turns to (0, -1), away from the wall.
    if (nx * (chosen.X - other.X) + ny * (chosen.Y - other.Y) < 0) {
      nx = -nx;
      ny = -ny;
    }
    const double off = IsCabinet() ? Distance : 0.0;
    CornerA = Plus(MoveTowards(fa, fb, WallOffset - 5), nx, ny, off);
    CornerB = Plus(MoveTowards(fa, fb, WallOffset + 5), nx, ny, off);
    CornerC = Plus(CornerB, nx, ny, 6);
    CornerD = Plus(CornerA, nx, ny, 6);
    SideMiddle = Mid(CornerB, CornerC);
    if (Outlet == 2)
      SideMiddle = MoveTowards(SideMiddle, CornerB, 1);
    FrontMiddle = Mid(CornerD, CornerC);
    WallMiddle = Mid(CornerA, CornerB);
    if (IsCabinet()) {
      target = Plus(WallMiddle, nx, ny, -2);
    } else if (Outlet == 1) {
      target = Plus(FrontMiddle, nx, ny, 2);
    } else if (Outlet == 3) {
      target = Plus(WallMiddle, nx, ny, 1);
    } else if (Outlet == 0 || Outlet == 2) {
      // In box coordinates, with the wall edge from (0, 0) to (10, 0), outlet 0 has SideMiddle
      // (10, 3) and centre (5, 3), which puts OutletPoint at (12, 3).
      OutletPoint = Beyond(SideMiddle, Mid(CornerA, CornerC), 2);
      target = MoveTowards(PerpendicularFoot(CornerA, CornerB, OutletPoint), OutletPoint, 1);
    }
    if (IsCabinet()) {
      const TDoublePoint a = CornerA;
      // Shortens the wall edge from 10 to 6. CornerC and CornerD were derived earlier from the
      // untrimmed corners, so the front stays 10 wide.
      CornerA = MoveTowards(CornerA, CornerB, 2);
      CornerB = MoveTowards(CornerB, a, 2);
    }
  } else {
    // With no wall the box is laid out along the axes around the knot; target is still k, so the
    // knot stays put.
    const double x = k.X, y = k.Y;
    if (IsCabinet()) {
      CornerA = {x - 3, y + 2, 0};
      CornerB = {x + 3, y + 2, 0};
      CornerC = {x + 10, y + 8, 0};
      CornerD = {x - 10, y + 8, 0};
      WallMiddle = Mid(CornerA, CornerB);
    } else if (Outlet == 1 || Outlet == 3) {
      const double y0 = Outlet == 1 ? y - 8 : y;
      CornerA = {x - 5, y0, 0};
      CornerB = {x + 5, y0, 0};
      CornerC = {x + 5, y0 + 6, 0};
      CornerD = {x - 5, y0 + 6, 0};
      FrontMiddle = Mid(CornerD, CornerC);
    } else {
      CornerA = {x - 12, y, 0};
      CornerB = {x - 2, y, 0};
      CornerC = {x - 2, y + 6, 0};
      CornerD = {x - 12, y + 6, 0};
      SideMiddle = Mid(CornerB, CornerC);
      OutletPoint = SideMiddle;
    }
  }
  // Differences up to 0.02 are ignored, so repeated updates do not shift the knot by rounding.
  if (PlanDistance(target, k) > 0.02) {
    knot.X = target.X;
    knot.Y = target.Y;
  }
  for (TDoublePoint* p : {&CornerA, &CornerB, &CornerC, &CornerD, &SideMiddle, &FrontMiddle, &WallMiddle, &OutletPoint})
    p->Z = z;
  // Must follow the loop, which would flatten this point to z, and the knot's move, whose new
  // position it uses.
  if (Outlet == 3 && !IsCabinet())
    FrontMiddle = TDoublePoint{knot.X, knot.Y, z + 6};
  if (vertical) {
    TPipeKnot* far = first->GetEndKnot();
    far->X = knot.X;
    far->Y = knot.Y;
  }
}

TDoublePointArr TSBox::GetCorners() { return {CornerA, CornerB, CornerC, CornerD}; }

QString TSBox::GetOutletText()
{
  if (IsCabinet())
    return QString();
  if (Outlet == 0 || Outlet == 2)
    return QStringLiteral("Yandan Ç.");
  if (Outlet == 1 || Outlet == 3)
    return QStringLiteral("Alttan Ç.");
  return QString();
}

// The path runs from the box to the knot, which comes last. ShortForm matters for outlets 1 and 2
// alone: the long form adds a vertical drop, so outlet 1 with its knot at 100 starts at 104, falls
// to 100 and then runs level.
TDoublePointArr TSBox::GetConnectionPoints(bool ShortForm) const
{
  if (!StartKnot)
    return {};
  const TDoublePoint k = StartKnot->Position();
  if (IsCabinet())
    return {WallMiddle, k};
  switch (Outlet) {
  case 0:
    return {SideMiddle, OutletPoint, k};
  case 2:
    if (ShortForm)
      return {SideMiddle, k};
    return {At(Beyond(SideMiddle, k, 4), k.Z + 2), At(Beyond(SideMiddle, k, 4), k.Z), k};
  case 1:
    if (ShortForm)
      return {FrontMiddle, k};
    return {At(Beyond(FrontMiddle, k, 5), k.Z + 4), At(Beyond(FrontMiddle, k, 5), k.Z), k};
  case 3:
    return {At(k, k.Z + 6), k};
  default:
    return {};
  }
}

TDoublePointArr TSBox::GetConnectionPoints() { return GetConnectionPoints(Outlet == 1 || Outlet == 2); }
