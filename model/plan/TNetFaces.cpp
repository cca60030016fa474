// The plan's 3-D faces: walls with their openings, columns and beams, the
// caps over wall junctions, a slab under every unit, the room labels and the
// stairs and slabs. Heights are drawing units between the storey's bottom
// and top elevations, raised by the elevation of the unit where it counts.

#include <algorithm>
#include <cmath>

#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRFaces3D.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/PlanFaces.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"

namespace {
/// The most pieces (railing posts, outline points) one face builder makes:
/// beyond it the values are damage and the pieces are left out.
constexpr int64_t kMaxPieces = 1000;
/// Outline points of an arched wall are about 3 apart.
constexpr double kArcPointSpacing = 3.0;
// An arched wall whose estimated outline needs more points than this is left out as a whole.
constexpr int64_t kMaxArcPoints = 20000;

const TColor kBlack = 0;
const TColor kSilver = GrayColor(192);
const TColor kWhite = GrayColor(255);
/// The beam's sides, as its plan outline.
const TColor kBeamColour = 0x0000FF;

TDoublePoint At(const TDoublePoint& P, double Z) { return PointWithZ(P, Z); }

void AddFace(TFaceList& List, T3DPointArray Points, TColor Colour, uint8_t Kind, double Size)
{
  List.push_back(std::make_unique<TFaceRecord>(Points, Colour, Kind, Size, false));
}

/// Vertical line P-Q as a degenerate quad, or as a two-point face of Kind 3.
void AddLine(TFaceList& List, const TDoublePoint& P, const TDoublePoint& Q, TColor Colour, bool Tube)
{
  if (Tube)
    AddFace(List, {P, Q}, Colour, 3, 0.1);
  else
    AddFace(List, {P, Q, Q, P}, Colour, 0, 0.1);
}

/// A frame of an opening: the origin at its start on face A, along the wall
/// and across it towards face B.
struct TOpeningFrame {
  TDoublePoint Origin;
  TDoublePoint Along;  // unit vector
  TDoublePoint Across; // unit vector
  double Length = 0;
  double Thickness = 0;

  // A runs along the wall and B across it. From origin (10,0) with the wall along X and face B
  // towards positive Y, Point(5, 2) is (15,2).
  TDoublePoint Point(double A, double B) const
  {
    return DoublePoint(Origin.X + Along.X * A + Across.X * B, Origin.Y + Along.Y * A + Across.Y * B);
  }
  /// The box from A0 to A1 along and B0 to B1 across: two sides parallel to
  /// the wall and two across it.
  void Box(TFaceList& List, double A0, double A1, double B0, double B1, double Bottom, double Top, TColor TopBottom,
           TColor Parallel, TColor AcrossColour) const
  {
    // The corners go round the box in order, along face A and back. Changing that order would swap
    // the colours of the parallel and the crossing sides.
    AddBoxFaces(Point(A0, B0), Point(A1, B0), Point(A1, B1), Point(A0, B1), TopBottom, TopBottom, Parallel, Parallel,
                AcrossColour, AcrossColour, List, Bottom, Top);
  }
  /// Same as Box with separate top and bottom colours.
  void Box2(TFaceList& List, double A0, double A1, double B0, double B1, double Bottom, double Top, TColor TopColour,
            TColor BottomColour, TColor Parallel, TColor AcrossColour) const
  {
    AddBoxFaces(Point(A0, B0), Point(A1, B0), Point(A1, B1), Point(A0, B1), TopColour, BottomColour, Parallel,
                Parallel, AcrossColour, AcrossColour, List, Bottom, Top);
  }
};

// A zero, NaN or infinite length gives a zero vector instead of a division by it; the negated
// comparison is what catches NaN. Points built on a zero vector collapse onto the origin, and
// Length still receives the raw distance.
TDoublePoint UnitVector(const TDoublePoint& From, const TDoublePoint& To, double& Length)
{
  Length = PointDistance(From, To, true);
  if (!(Length > 0) || !std::isfinite(Length))
    return DoublePoint(0, 0);
  return DoublePoint((To.X - From.X) / Length, (To.Y - From.Y) / Length);
}
} // namespace

// ---------------------------------------------------------------------------
// Prisms and boxes
// ---------------------------------------------------------------------------

void AddBoxFaces(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                 TColor Top1, TColor Bottom2, TColor Side3, TColor Side4, TColor Side5, TColor Side6,
                 TFaceList& List, double Bottom, double Top)
{
  // The corners are lifted to Bottom and the other overload is given the height as a difference,
  // not the upper level.
  AddBoxFaces(At(C1, Bottom), At(C2, Bottom), At(C3, Bottom), At(C4, Bottom), Top - Bottom, List, Top1, Bottom2,
              Side3, Side4, Side5, Side6);
}

void AddPrismFaces(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                   TColor Side, TFaceList& List, double Bottom, double Top)
{
  // The list may already hold faces of other bodies, so the start is noted and only the faces
  // added here get size 0.
  const size_t first = List.size();
  AddBoxFaces(C1, C2, C3, C4, GrayColor(220), GrayColor(220), Side, Side, GrayColor(70), GrayColor(70), List, Bottom,
              Top);
  for (size_t i = first; i < List.size(); ++i)
    List[i]->Size = 0;
}

// ---------------------------------------------------------------------------
// Openings
// ---------------------------------------------------------------------------

void TNetDoor::CollectFaces(TFaceList& List, double Bottom, double Top) const
{
  // Bottom and Top are the levels of the opening itself, with the sill already added by the wall.
  // All parts are placed in a frame that starts at the opening's first corner on face A.
  TOpeningFrame f;
  f.Origin = FaceAStart;
  f.Along = UnitVector(FaceAStart, FaceAEnd, f.Length);
  f.Across = UnitVector(FaceAStart, FaceBStart, f.Thickness);
  const double L = f.Length;
  const double T = f.Thickness;
  const double z0 = Bottom;
  const double z1 = Top;
  const TColor g40 = GrayColor(40);
  const TColor g70 = GrayColor(70);
  if (Window) {
    const double H = z1 - z0;
    // Glass in the middle plane.
    const TDoublePoint m1 = f.Point(0, T / 2);
    const TDoublePoint m2 = f.Point(L, T / 2);
    List.push_back(std::make_unique<TFaceRecord>(T3DPointArray{At(m1, z0), At(m2, z0), At(m2, z1), At(m1, z1)},
                                                 kSilver, 0, 0.1, false));
    List.back()->Transparent = true;
    // Sill.
    f.Box2(List, -2.0, L + 2.0, -1.8, T + 1.8, z0, z0 + 1.4, GrayColor(180), GrayColor(10), g70, g40);
    // Frame in the middle third of the depth the opening was made for.
    const double b0 = CreationDepth / 3;
    // The margins come from CreationDepth, not from the present thickness. Created at 21 in a wall
    // of 21, the frame runs from 7 to 14; if the wall grows to 30 it runs from 7 to 23 and keeps
    // its distance to both faces.
    const double b1 = T - CreationDepth / 3;
    f.Box(List, 0, 2.0, b0, b1, z0 + 1.4, z1, kBlack, kSilver, g40);
    f.Box(List, L - 2.0, L, b0, b1, z0 + 1.4, z1, kBlack, kSilver, g40);
    f.Box(List, 2.0, L - 2.0, b0, b1, z1 - 2, z1, g70, kSilver, g40);
    // The crossbar sits a quarter of the height below the top: a window from 90 to 210 has H =
    // 120, and the bar goes from 176 to 178.
    f.Box(List, 2.0, L - 2.0, b0, b1, z1 - H / 4 - 4, z1 - H / 4 - 2, g70, kSilver, g40);
    f.Box(List, 2.0, L - 2.0, b0, b1, z0 + 1.4, z0 + 3.4, g70, kSilver, g40);
    // Mullions at the first and the last inner division of 50 cm panes.
    const double scale = Plan ? static_cast<double>(Plan->LengthScale()) : 50.0;
    // At a scale of 50 a pane is 10 units wide. A width of 40 gives 4 parts with mullions at 10
    // and 30 when L is also 40. With 2 parts both positions are the same, so the loop stops after
    // one; below 2 there is none.
    const double s = 500 / scale;
    const double parts = s > 0 && std::isfinite(s) ? std::nearbyint(Width / s) : 0;
    if (parts >= 2 && parts <= kMaxPieces) {
      const double part = L / parts;
      for (const double a : {part, (parts - 1) * part}) {
        // Each mullion fills the gap between the bottom rail and the crossbar.
        f.Box(List, a - 1.5, a + 1.5, b0, b1, z0 + 3.4, z1 - H / 4 - 4, g70, kSilver, g40);
        if (parts == 2)
          break;
      }
    }
    return;
  }
  // Door: casings on both faces, threshold, leaf and two knobs.
  for (const auto& [c0, c1] : {std::pair{-0.5, 0.0}, std::pair{T, T + 0.5}}) {
    f.Box(List, -1.0, 0, c0, c1, z0, z1, g70, kSilver, g40);
    f.Box(List, L, L + 1.0, c0, c1, z0, z1, g70, kSilver, g40);
    f.Box(List, -1.0, L + 1.0, c0, c1, z1 - 2, z1, g70, kSilver, g40);
  }
  f.Box(List, 0, L, 0, T, z0, z0 + 1.2, GrayColor(120), GrayColor(100), g40);
  // The leaf stands on the threshold, hence the start at 1.2, and is 1.0 thick from face A.
  f.Box(List, 0, L, 0, 1.0, z0 + 1.2, z1, g70, GrayColor(140), g40);
  const double mid = (z0 + z1) / 2;
  // The knobs are single-point faces, one on each side of the leaf, halfway up the opening.
  AddFace(List, {At(f.Point(2.5, 0), mid)}, kBlack, 6, 1.0);
  AddFace(List, {At(f.Point(2.5, 1.0), mid)}, kBlack, 6, 1.0);
}

// ---------------------------------------------------------------------------
// Walls
// ---------------------------------------------------------------------------

void TNetPath::GetVerticalRange(double& Bottom, double& Top, double& OpeningBase) const
{
  // Bottom and Top come in as plain levels and go out raised by the units beside the wall. Landing
  // units do not count; with no other unit the levels stay as they are and openings start at
  // Bottom.
  TNetRegion* a = nullptr;
  TNetRegion* b = nullptr;
  GetAdjacentUnits(a, b);
  if (a && a->LandingUnit)
    a = nullptr;
  if (b && b->LandingUnit)
    b = nullptr;
  // After the swap a single remaining unit is always in a, so the cases below need to test only b.
  if (!a)
    std::swap(a, b);
  OpeningBase = Bottom;
  if (!a)
    return;
  if (!b || b == a) {
    Bottom += a->Kot;
    Top += a->Kot;
    OpeningBase = Bottom;
    return;
  }
  // The wall spans both units while its openings stand on the higher floor. With levels 0 and 280
  // and units at 0 and 15, the wall goes from 0 to 295 and its openings start from 15.
  const double bottomA = Bottom + a->Kot;
  const double bottomB = Bottom + b->Kot;
  OpeningBase = std::max(bottomA, bottomB);
  Bottom = std::min(bottomA, bottomB);
  Top = std::max(Top + a->Kot, Top + b->Kot);
}

void TNetPath::CollectFaces(TFaceList& List, double Bottom, double Top)
{
  double base = Bottom;
  GetVerticalRange(Bottom, Top, base);
  const TColor side = ShadeByDirection(StartPoint(), EndPoint());
  if (IsArc) {
    double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    // Each face has its own angles and radius, because the joints may cut the two faces at
    // different places.
    ArcFaceAngles(JoinedAStart, JoinedAEnd, a1, a2);
    ArcFaceAngles(JoinedBStart, JoinedBEnd, b1, b2);
    const double ra = PointDistance(ArcCentre, JoinedAStart, true);
    const double rb = PointDistance(ArcCentre, JoinedBStart, true);
    // Damaged values could ask for any number of outline points.
    const double reach = (std::max(ra, rb) + 1) * (std::fabs(a2 - a1) + std::fabs(b2 - b1) + 1) / kArcPointSpacing;
    if (!std::isfinite(reach) || reach > kMaxArcPoints)
      return;
    TDoublePointArr outline;
    RingSectorOutline(outline, ArcCentre.X, ArcCentre.Y, ra, rb, a1, a2, b1, b2);
    if (outline.size() < 2)
      return;
    T3DPointArray top, bottom;
    for (const TDoublePoint& p : outline) {
      top.push_back(At(p, Top));
      bottom.push_back(At(p, Bottom));
    }
    AddFace(List, top, GrayColor(220), 0, 0.1);
    AddFace(List, bottom, GrayColor(100), 0, 0.1);
    // There is one side per pair of neighbouring points and none from the last back to the first,
    // so the body closes only if the outline ends where it began.
    const size_t quads = outline.size() - 1;
    for (size_t i = 0; i < quads; ++i) {
      const TDoublePoint& p = outline[i];
      const TDoublePoint& q = outline[i + 1];
      // The grey rises along the outline so that the curve reads as round: with 40 sides the first
      // is 110, the one at index 20 is 130 and the last is 149.
      const auto grey = static_cast<int32_t>(110 + std::lround(40.0 * static_cast<double>(i) / static_cast<double>(quads)));
      AddFace(List, {At(p, Bottom), At(q, Bottom), At(q, Top), At(p, Top)}, GrayColor(grey), 0, 0.1);
    }
    return;
  }
  if (WallType == wtNormal) {
    // These two points mark how far the wall is built on each face. Every opening adds the solid
    // piece before it, the piece above, the piece below if needed and its own faces, then moves
    // the marks past itself. Openings must therefore be in order along the wall.
    TDoublePoint curA = JoinedAStart;
    TDoublePoint curB = JoinedBStart;
    for (const auto& o : Openings) {
      const double z0 = base + o->Sill;
      const double z1 = z0 + o->Height;
      AddPrismFaces(curA, o->FaceAStart, o->FaceBStart, curB, side, List, Bottom, Top);
      AddPrismFaces(o->FaceAStart, o->FaceAEnd, o->FaceBEnd, o->FaceBStart, side, List, z1, Top);
      // Even with no sill there is a gap to fill when the opening stands on the higher of two
      // floors: with Bottom 0 and base 15 the wall under the door goes from 0 to 15.
      if (o->Sill > 0 || Bottom != z0)
        AddPrismFaces(o->FaceAStart, o->FaceAEnd, o->FaceBEnd, o->FaceBStart, side, List, Bottom, z0);
      o->CollectFaces(List, z0, z1);
      curA = o->FaceAEnd;
      curB = o->FaceBEnd;
    }
    // Closes the wall after the last opening; without openings this is the whole wall.
    AddPrismFaces(curA, JoinedAEnd, JoinedBEnd, curB, side, List, Bottom, Top);
    return;
  }
  if (WallType != wtGlass && WallType != wtBalcony)
    return; // an open wall has no body
  // Glass and balcony walls are solid only up to 40 below the top. Above that, glass gets a thin
  // outline up to 5 below the top, and a balcony wall gets its railing.
  const double low = Top - 40.0;
  AddPrismFaces(JoinedAStart, JoinedAEnd, JoinedBEnd, JoinedBStart, side, List, Bottom, low);
  const TDoublePoint m1 = MidPoint(JoinedAStart, JoinedBStart);
  const TDoublePoint m2 = MidPoint(JoinedAEnd, JoinedBEnd);
  if (WallType == wtGlass) {
    AddLine(List, At(m1, low), At(m1, Top - 5), kWhite, false);
    AddLine(List, At(m2, low), At(m2, Top - 5), kWhite, false);
    AddLine(List, At(m1, Top - 5), At(m2, Top - 5), kWhite, false);
    return;
  }
  // A railing 8 high on the balcony wall.
  const double rail = low + 8.0;
  AddLine(List, At(m1, low), At(m1, rail), kBlack, true);
  AddLine(List, At(m2, low), At(m2, rail), kBlack, true);
  AddLine(List, At(m1, rail), At(m2, rail), kBlack, true);
  const double length = PointDistance(m1, m2, true);
  // Posts stand about 5 apart: a length of 52 gives n = 10 and a spacing of 5.2, with posts at k =
  // 1 to 9. The end posts are drawn already, so a wall with n below 2 needs no more.
  const double n = std::isfinite(length) ? std::floor(length / 5.0) : 0;
  if (n < 2 || n > kMaxPieces)
    return;
  const double spacing = length / n;
  for (int32_t k = 1; k < static_cast<int32_t>(n); ++k) {
    const TDoublePoint p = PointAlong(m1, m2, true, spacing * k);
    AddLine(List, At(p, low), At(p, rail), kBlack, true);
  }
}

// ---------------------------------------------------------------------------
// Columns and beams
// ---------------------------------------------------------------------------

void TNetCol::Add3DFaces(TFaceList& List, double Bottom, double Top)
{
  TStructCorners c;
  if (GetCorners(c))
    AddPrismFaces(c[0], c[1], c[2], c[3], kSilver, List, Bottom, Top);
}

// A beam hangs from the top of the storey by its own depth, so the bottom level is not used.
void TNetRow::Add3DFaces(TFaceList& List, double, double Top)
{
  TStructCorners s;
  if (GetSides(s))
    AddPrismFaces(s[0], s[1], s[2], s[3], kBeamColour, List, Top - Depth, Top);
}

// ---------------------------------------------------------------------------
// The plan
// ---------------------------------------------------------------------------

void TNet::BuildNodeJointPolygon(int32_t NodeIndex, TDoublePointArr& Points)
{
  // An empty result tells the caller that there is no cap. That is the case for a bad index, for a
  // node with a column, and for fewer than three walls.
  Points.clear();
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return;
  const TNetPoint* node = Nodes[static_cast<size_t>(NodeIndex)].get();
  if (FindColumnAtNode(node))
    return;
  std::vector<TNetPath*> walls = CollectWallsAt(node->Point());
  if (walls.size() < 3)
    return;
  // Sorting by angle makes each wall and the next one neighbours around the node, so the points
  // come out in order around the cap. The index wraps to pair the last wall with the first.
  SortListByKey(walls, [](const TNetPath* w, int32_t) { return w->JointAngle; });
  const size_t n = walls.size();
  for (size_t i = 0; i < n; ++i) {
    const TNetPath* W = walls[i];
    const TNetPath* P = walls[(i + 1) % n];
    // W leaving the node uses face B, arriving face A; P the other way round.
    const bool wB = W->JointEnd == 1;
    const bool pB = P->JointEnd == 2;
    const TDoublePoint& ws = wB ? W->JoinedBStart : W->JoinedAStart;
    const TDoublePoint& we = wB ? W->JoinedBEnd : W->JoinedAEnd;
    const TDoublePoint& ps = pB ? P->JoinedBStart : P->JoinedAStart;
    const TDoublePoint& pe = pB ? P->JoinedBEnd : P->JoinedAEnd;
    // The end of the chosen face that lies at the node; it is the fallback when no intersection is
    // found.
    const TDoublePoint& wNode = W->JointEnd == 1 ? ws : we;
    const TDoublePoint& pNode = P->JointEnd == 1 ? ps : pe;
    TDoublePoint ip = wNode;
    if (!W->IsArc && !P->IsArc) {
      if (SegmentIntersection(ws, we, ps, pe, ip, true, false) && std::isfinite(ip.X) && std::isfinite(ip.Y)) {
        Points.push_back(ip);
      } else {
        // If the facing edges yield no usable intersection, the gap is bridged with two points,
        // W's face end and the nearer end of P's face.
        Points.push_back(wNode);
        Points.push_back(NearerPoint(wNode, ps, pe));
      }
      continue;
    }
    TDoublePoint c1, c2;
    int32_t count = 0;
    bool ok = false;
    TDoublePoint reference = wNode;
    // With an arc involved, the face becomes a circle round the arc's centre through its end at
    // the node: line against circle if one wall is straight, circle against circle if both are
    // arcs.
    if (!W->IsArc) {
      ok = LineCircleIntersections(ws, we, P->ArcCentre, PointDistance(P->ArcCentre, pNode, true), c1, c2, count, true);
    } else if (!P->IsArc) {
      ok = LineCircleIntersections(ps, pe, W->ArcCentre, PointDistance(W->ArcCentre, wNode, true), c1, c2, count, true);
      reference = pNode;
    } else {
      ok = CircleCircleIntersections(W->ArcCentre, P->ArcCentre, c1, PointDistance(W->ArcCentre, wNode, true),
                                     PointDistance(P->ArcCentre, pNode, true), c2, count);
    }
    if (ok && count > 0) {
      // A circle can be met twice, and the hit nearer the node's face end is the corner wanted. A
      // failed or unusable hit falls back to W's face end, so each pair of walls with an arc adds
      // exactly one point.
      ip = count >= 2 ? NearerPoint(reference, c1, c2) : c1;
      Points.push_back(std::isfinite(ip.X) && std::isfinite(ip.Y) ? ip : wNode);
    } else {
      Points.push_back(wNode);
    }
  }
}

void TNet::CollectFaces(TFaceList& List)
{
  // Walls, columns and caps use the joints as they stand. The slabs need them recomputed without
  // the columns' cuts, which alters the walls, so the slab step must come after those faces and
  // before the Refresh that restores the plan.
  const double bottom = BottomLevel;
  const double top = TopLevel;
  // 1. Walls, up to their own height where they have one.
  for (const auto& w : Paths) {
    // A wall's own height counts from the storey's bottom; zero or less means it reaches the top
    // level.
    const double own = w->GetWallHeight();
    w->CollectFaces(List, bottom, own > 0 ? bottom + own : top);
  }
  // 2. Columns and beams.
  for (const auto& s : Structs)
    s->Add3DFaces(List, bottom, top);
  // 3. Caps over the junctions of three or more walls.
  std::vector<TNetRegion*> units;
  for (const auto& u : Units)
    units.push_back(u.get());
  TDoublePointArr cap;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    BuildNodeJointPolygon(static_cast<int32_t>(i), cap);
    if (cap.empty())
      continue;
    // The cap follows the floor of the unit found at the node and is made twice, at the top and at
    // the bottom of the walls.
    const TNetRegion* unit = GetRoomAt(Nodes[i]->Point(), &units);
    const double k = unit ? unit->Kot : 0;
    for (const double z : {top + k, bottom + k}) {
      T3DPointArray points;
      for (const TDoublePoint& p : cap)
        points.push_back(At(p, z));
      AddFace(List, points, kWhite, 0, 0.1);
    }
  }
  // 4. The joints again without the columns' cuts, for the slabs.
  std::vector<TNetPath*> all;
  for (const auto& w : Paths)
    all.push_back(w.get());
  MarkFreeWalls(all);
  for (TNetPath* w : all)
    w->UpdateGeometry();
  UpdateJoints(false);
  // 5. A slab under every unit but a common landing unit.
  const double inset = -(ExteriorThickness - 1) / 2;
  for (const auto& u : Units) {
    if (u->UnitKind == ukCommon && u->LandingUnit)
      continue;
    const double z0 = bottom + u->Kot;
    u->BuildAxisPolygon();
    TDoublePointArr flat;
    BezierPathToPolyline(u->OutlinePoints, flat, 100);
    // The sides below wrap from the last point to the first, so a repeated closing point would add
    // a side of no width.
    while (flat.size() > 1 && SamePoint(flat.front(), flat.back()))
      flat.pop_back();
    if (flat.size() < 3)
      continue;
    TPolyline outline(flat, 1, 0, 0, 0, 0, 0, true, nullptr, 1, nullptr);
    // The axis outline is offset by half the exterior thickness less 1: a thickness of 21 gives
    // -10. A unit for which no offset can be made gets no slab.
    std::unique_ptr<TFigure> offset = outline.CreateOffsetCopy(inset);
    if (!offset)
      continue;
    TDoublePointArr slab;
    // The figure counts its points from 1.
    for (int32_t i = 1; i <= offset->PointCount; ++i)
      slab.push_back(offset->GetPoint(i));
    while (slab.size() > 1 && SamePoint(slab.front(), slab.back()))
      slab.pop_back();
    if (slab.size() < 3)
      continue;
    T3DPointArray topFace, bottomFace;
    // The top face takes the points in reverse and the bottom face in forward order, so the two
    // wind in opposite directions. The slab reaches from 0.05 above the floor level to 2 below it.
    for (auto it = slab.rbegin(); it != slab.rend(); ++it)
      topFace.push_back(At(*it, z0 + 0.05));
    AddFace(List, topFace, GrayColor(163), 0, 0.1);
    for (size_t i = 0; i < slab.size(); ++i) {
      const TDoublePoint& p = slab[i];
      const TDoublePoint& q = slab[(i + 1) % slab.size()];
      AddFace(List, {At(p, z0 + 0.05), At(q, z0 + 0.05), At(q, z0 - 2), At(p, z0 - 2)}, GrayColor(128), 0, 0.1);
    }
    for (const TDoublePoint& p : slab)
      bottomFace.push_back(At(p, z0 - 2));
    AddFace(List, bottomFace, GrayColor(163), 0, 0.1);
  }
  // 6. Room labels at half the storey's height.
  for (const auto& r : Rooms) {
    List.push_back(std::make_unique<TFaceRecord>(T3DPointArray{At(r->GetLabelPoint(), (bottom + top) / 2)},
                                                 GrayColor(163), 7, 0.1, false));
    List.back()->Name = r->GetCaption();
  }
  // 7. The joints as the plan shows them.
  Refresh();
  // 8. Stairs and slabs.
  for (const auto& f : Stairs)
    f->CollectFaces(List);
}
