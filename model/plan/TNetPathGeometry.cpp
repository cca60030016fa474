// Wall outline geometry: faces, outer lines, arc data, item markers, the
// wall's device region, face outlines for region tracing and snapping.

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"

namespace {
/// The end angle of an arc: 0 counts as a full turn.
double EndAngle(double A) { return A == 0 ? VR_TWO_PI : A; }

/// True when a straight normal or open wall other than Self ends at Node.
bool NormalWallEndsAt(const TNet* Plan, const TNetPath* Self, const TNetPoint* Node)
{
  // Without a plan no neighbour can be found, so a thin wall keeps its full length.
  if (!Plan)
    return false;
  // Glass, balcony and arc walls are passed over, so two thin walls meeting at a node do not
  // shorten each other.
  for (const auto& w : Plan->Paths)
    if (w.get() != Self && !w->IsArc && (w->WallType == wtNormal || w->WallType == wtOpen) &&
        w->GetNodeEnd(Node) != 0)
      return true;
  return false;
}

TDoublePoint Shifted(const TDoublePoint& P, double DX, double DY) { return OffsetPoint(P, DX, DY); }
} // namespace

void TNetPath::UpdateGeometry()
{
  const double h = GetThickness() / 2;
  TDoublePoint s = StartPoint();
  TDoublePoint e = EndPoint();
  if (IsArc) {
    // Reversing moves the centre to the other side of the chord, and the sign flips with it so
    // that face A keeps its side as seen from start to end. With radius 100 and h 10, face A has
    // radius 90 and face B 110; on a reversed arc it is the other way round.
    const double sign = ArcReversed ? -1.0 : 1.0;
    ArcCentre = ArcReversed ? ArcCenterFromChord(e, s, ArcAngle) : ArcCenterFromChord(s, e, ArcAngle);
    if (ArcReversed) {
      ArcStartAngle = DirectionAngle(ArcCentre, s);
      ArcEndAngle = EndAngle(DirectionAngle(ArcCentre, e));
    } else {
      ArcStartAngle = DirectionAngle(ArcCentre, e);
      ArcEndAngle = EndAngle(DirectionAngle(ArcCentre, s));
    }
    Radius = PointDistance(ArcCentre, s, true);
    FaceAStart = MoveTowards(s, ArcCentre, sign * h);
    FaceAEnd = MoveTowards(e, ArcCentre, sign * h);
    FaceBStart = MoveTowards(s, ArcCentre, -sign * h);
    FaceBEnd = MoveTowards(e, ArcCentre, -sign * h);
    OuterAStart = MoveTowards(s, ArcCentre, sign * (h + 1.0));
    OuterAEnd = MoveTowards(e, ArcCentre, sign * (h + 1.0));
    OuterBStart = MoveTowards(s, ArcCentre, -sign * (h + 1.0));
    OuterBEnd = MoveTowards(e, ArcCentre, -sign * (h + 1.0));
  } else {
    if (WallType == wtGlass || WallType == wtBalcony) {
      // A thin wall stops inside the normal wall it meets.
      const TDoublePoint s0 = s;
      // Both original ends are kept so that each cut is measured along the full axis, even after
      // the other end has moved. Only the local s and e are shortened; the nodes stay where they
      // are.
      const TDoublePoint e0 = e;
      if (NormalWallEndsAt(Plan, this, StartNode))
        s = PointAlong(s0, e0, true, h);
      if (NormalWallEndsAt(Plan, this, EndNode))
        e = PointAlong(e0, s0, true, h);
    }
    OffsetSegment(s, e, FaceAStart, FaceAEnd, -h);
    OffsetSegment(s, e, FaceBStart, FaceBEnd, h);
    OffsetSegment(s, e, OuterAStart, OuterAEnd, -(h + 1.0));
    OffsetSegment(s, e, OuterBStart, OuterBEnd, h + 1.0);
  }
  // Every call resets the joined corners and arc joints to the bare faces, so any joining done
  // earlier is lost and has to be applied again afterwards.
  JoinedAStart = FaceAStart;
  JoinedAEnd = FaceAEnd;
  JoinedBStart = FaceBStart;
  JoinedBEnd = FaceBEnd;
  ArcJoints[0] = {FaceAStart, FaceAStart, FaceBStart, FaceBStart};
  ArcJoints[1] = {FaceAEnd, FaceAEnd, FaceBEnd, FaceBEnd};

  if (!IsArc) {
    FitOpenings();
    // Openings are computed from the unshifted node positions, which is why the offset below has
    // to move them together with the faces.
    for (const auto& o : Openings)
      o->UpdateGeometry(StartPoint(), EndPoint(), this);
  }

  // Only the sum counts, so an automatic 5 and a user -5 cancel out. Orientation 0 shifts along X,
  // 1 along Y, and 2 takes no offset.
  const double offset = AutoOffset + UserOffset;
  const int32_t orientation = GetOrientation();
  if (offset != 0 && orientation != 2) {
    const double dx = orientation == 0 ? offset : 0;
    const double dy = orientation == 1 ? offset : 0;
    for (TDoublePoint* p : {&FaceAStart, &FaceAEnd, &FaceBStart, &FaceBEnd, &JoinedAStart, &JoinedAEnd, &JoinedBStart,
                            &JoinedBEnd, &OuterAStart, &OuterAEnd, &OuterBStart, &OuterBEnd})
      *p = Shifted(*p, dx, dy);
    for (const auto& o : Openings)
      o->MoveBy(dx, dy);
  }

  // Markers are measured from the start end of each face, and only after the shift, so that they
  // sit on the faces as moved.
  auto mark = [this](TItemMarker& m, double d) {
    m.A = PointAlong(FaceAStart, FaceAEnd, true, d);
    m.B = PointAlong(FaceBStart, FaceBEnd, true, d);
  };
  mark(VentMarker, VentPosition);
  mark(DeviceMarker, DevicePosition);
  mark(Flue1Marker, Outlet1.Position);
  mark(Flue2Marker, Outlet2.Position);

  // Several walls can share a node, so updating one wall clears these values for all of them.
  for (TNetPoint* n : {StartNode, EndNode})
    if (n) {
      n->Work1 = 0;
      n->Work2 = 0;
    }
}

// Makes the same choice as ArcStartAngle and ArcEndAngle, but for the given corners, which may
// have been trimmed. The result runs counter-clockwise: an end at angle 0 after a start at 1.5 pi
// becomes 2 pi, not a sweep back to 0.
void TNetPath::ArcFaceAngles(const TDoublePoint& P1, const TDoublePoint& P2, double& Start, double& End) const
{
  // P1 lies at the start node's end of the face, P2 at the end node's.
  if (ArcReversed) {
    Start = DirectionAngle(ArcCentre, P1);
    End = EndAngle(DirectionAngle(ArcCentre, P2));
  } else {
    Start = DirectionAngle(ArcCentre, P2);
    End = EndAngle(DirectionAngle(ArcCentre, P1));
  }
}

TRegion TNetPath::CreateRegion(TVRDrawEngine& Engine) const
{
  if (!IsArc) {
    // The corners go round the outline; listing both A corners and then B start before B end would
    // make the polygon cross itself. The union with the plain faces keeps the whole body in the
    // region where joining has cut a corner back.
    TRegion r = Engine.CreatePolygonRegion({JoinedAStart, JoinedAEnd, JoinedBEnd, JoinedBStart});
    r.CombineWith(Engine.CreatePolygonRegion({FaceAStart, FaceAEnd, FaceBEnd, FaceBStart}), rcOr);
    return r;
  }
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  ArcFaceAngles(JoinedAStart, JoinedAEnd, a1, a2);
  ArcFaceAngles(JoinedBStart, JoinedBEnd, b1, b2);
  TRegion r = Engine.CreateRingSectorRegion(ArcCentre.X, ArcCentre.Y, PointDistance(ArcCentre, JoinedAStart, true),
                                            PointDistance(ArcCentre, JoinedBStart, true), a1, a2, b1, b2);
  // The ring sector ends at the joined corners, so the joint quads add the pieces between them and
  // the face corners.
  for (const auto& q : ArcJoints)
    r.CombineWith(Engine.CreatePolygonRegion({q[0], q[1], q[2], q[3]}), rcOr);
  return r;
}

void TNetPath::AppendFaceOutline(TDoublePointArr& Points, int32_t FaceCode, bool IncludeFirst) const
{
  TDoublePoint p1, p2;
  // The half of the code picks the line and its parity the direction: 0 is face A forwards, 1 face
  // A backwards, 2 and 3 the same for face B, and 4 and 5 the axis. Code 3 gives 3 / 2 = 1 and
  // remainder 1, so face B backwards.
  switch (FaceCode / 2) {
  case 0: p1 = JoinedAStart; p2 = JoinedAEnd; break;
  case 1: p1 = JoinedBStart; p2 = JoinedBEnd; break;
  default: p1 = StartPoint(); p2 = EndPoint(); break;
  }
  const bool backwards = FaceCode % 2 == 1;
  TDoublePointArr run;
  if (!IsArc) {
    // Doubled ends make a straight line a cubic Bezier piece whose control points sit on its ends,
    // so straight and curved runs can follow each other in one point list.
    run = {p1, p1, p2, p2};
  } else {
    double a = 0, b = 0;
    ArcFaceAngles(p1, p2, a, b);
    T2DPointArray arc;
    CircleArcToBezier(arc, ArcCentre.X, ArcCentre.Y, PointDistance(ArcCentre, p1, true), a, b);
    for (const T2DPoint& q : arc)
      run.push_back(DoublePoint(q.X, q.Y));
    // The arc runs counter-clockwise: from the end node's side unless reversed.
    if (!ArcReversed)
      std::reverse(run.begin(), run.end());
  }
  if (backwards)
    std::reverse(run.begin(), run.end());
  // A run that continues an outline leaves out its first point, which repeats the last one already
  // there. Two straight walls thus give 4 + 3 = 7 points.
  for (size_t i = IncludeFirst ? 0 : 1; i < run.size(); ++i)
    Points.push_back(run[i]);
}

void TNetPath::AddOutlineCornerPoints() const
{
  if (!Plan)
    return;
  // A corner counts only if it is already a snap point of the plan; its projection onto the
  // opposite outer line is then added as another. The method is const for the wall but does change
  // the plan.
  auto offer = [this](const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B) {
    if (!Plan->HasSnapPoint(P))
      return;
    double x = P.X, y = P.Y;
    ProjectOntoLine(A, B, x, y);
    Plan->AddSnapPoint(DoublePoint(x, y));
  };
  // The longer outer line offers its corners first, and B goes first when they are equal. The
  // order matters because points added in the first pass can satisfy the HasSnapPoint test in the
  // second.
  const bool aFirst = PointDistance(OuterAStart, OuterAEnd, true) > PointDistance(OuterBStart, OuterBEnd, true);
  for (int pass = 0; pass < 2; ++pass) {
    if ((pass == 0) == aFirst) {
      offer(OuterAStart, OuterBStart, OuterBEnd);
      offer(OuterAEnd, OuterBStart, OuterBEnd);
    } else {
      offer(OuterBStart, OuterAStart, OuterAEnd);
      offer(OuterBEnd, OuterAStart, OuterAEnd);
    }
  }
}

void TNetPath::GetFaceTowardRoom(TNetRegion* Region, TDoublePoint& Start, TDoublePoint& End) const
{
  const TDoublePoint label = Region ? Region->GetLabelPoint() : TDoublePoint{};
  // Only the start corners are compared with the label point; on a tie face A is taken.
  const bool b = PointDistance(JoinedBStart, label, true) < PointDistance(JoinedAStart, label, true);
  Start = b ? JoinedBStart : JoinedAStart;
  End = b ? JoinedBEnd : JoinedAEnd;
}

namespace {
// P and Q are copies because ExtendSegment changes them. The extra 1.0 carries the segment past
// the wall faces and into the regions beside them. List order decides which region becomes A, and
// with a single hit B stays null.
void FirstTwoTouched(const std::vector<std::unique_ptr<TNetRegion>>& List, TDoublePoint P, TDoublePoint Q,
                     TNetRegion*& A, TNetRegion*& B)
{
  A = B = nullptr;
  ExtendSegment(P, Q, 1.0);
  for (const auto& r : List)
    if (r->TouchesSegment(P, Q)) {
      (A ? B : A) = r.get();
      if (B)
        return;
    }
}
} // namespace

void TNetPath::GetRoomsAcross(TNetRegion*& A, TNetRegion*& B) const
{
  A = B = nullptr;
  if (Plan)
    FirstTwoTouched(Plan->Rooms, MidPoint(FaceAStart, FaceAEnd), MidPoint(FaceBStart, FaceBEnd), A, B);
}

// A unit lying on both sides of the wall is found only once, so A holds it and B is null.
void TNetPath::GetAdjacentUnits(TNetRegion*& A, TNetRegion*& B) const
{
  A = B = nullptr;
  if (Plan)
    FirstTwoTouched(Plan->Units, MidPoint(FaceAStart, FaceAEnd), MidPoint(FaceBStart, FaceBEnd), A, B);
}

bool TNetPath::GetRegionSide(TNetRegion* Region) const
{
  if (!Region)
    return false;
  // The two branches answer in opposite senses. With orientation 1, true means the region lies
  // just beyond the face with the greater Y. Otherwise true means it does not lie beyond the face
  // with the greater X: for faces at X 90 and 110 the probe is at 111, and a region covering it
  // gives false.
  if (GetOrientation() == 1) {
    const bool aHigher = MidPoint(FaceAStart, FaceAEnd).Y > MidPoint(FaceBStart, FaceBEnd).Y;
    const TDoublePoint m = aHigher ? MidPoint(FaceAStart, FaceAEnd) : MidPoint(FaceBStart, FaceBEnd);
    return Region->ContainsPoint(m.X, m.Y + 1.0);
  }
  const bool aRight = MidPoint(FaceAStart, FaceAEnd).X > MidPoint(FaceBStart, FaceBEnd).X;
  const TDoublePoint m = aRight ? MidPoint(FaceAStart, FaceAEnd) : MidPoint(FaceBStart, FaceBEnd);
  return !Region->ContainsPoint(m.X + 1.0, m.Y);
}

bool TNetPath::SnapToFaces(double& X, double& Y, double PixelScale) const
{
  const TDoublePoint p = DoublePoint(X, Y);
  // The reach shrinks as the scale grows: 24 plan units at a scale of 1, 12 at a scale of 2.
  const double threshold = 24.0 / PixelScale;
  TDoublePoint best;
  double bestDist = -1;
  auto offer = [&](const TDoublePoint& c, double d) {
    if (bestDist < 0 || d < bestDist) {
      best = c;
      bestDist = d;
    }
  };
  for (const TDoublePoint& c : {JoinedAStart, JoinedAEnd, JoinedBStart, JoinedBEnd})
    offer(c, PointDistance(p, c, true));
  for (const auto& face : {std::pair{JoinedAStart, JoinedAEnd}, std::pair{JoinedBStart, JoinedBEnd}}) {
    double fx = X, fy = Y;
    ProjectOntoLine(face.first, face.second, fx, fy);
    // The distance is taken to the segment, not to the foot. Past an end it equals the distance to
    // the corner offered earlier, and the strict comparison keeps that corner instead of a foot
    // beyond the wall.
    offer(DoublePoint(fx, fy), DistanceToSegment(face.first, face.second, p));
  }
  if (bestDist < 0 || !(bestDist < threshold))
    return false;
  X = best.X;
  Y = best.Y;
  return true;
}

bool TNetPath::SnapToAxis(double& X, double& Y, bool Project, double PixelScale) const
{
  const TDoublePoint p = DoublePoint(X, Y);
  const double threshold = 24.0 / PixelScale;
  const TDoublePoint s = StartPoint();
  const TDoublePoint e = EndPoint();
  TDoublePoint best = s;
  double bestDist = PointDistance(p, s, true);
  for (const TDoublePoint& c : {e, MidPoint(s, e)}) {
    const double d = PointDistance(p, c, true);
    if (d < bestDist) {
      best = c;
      bestDist = d;
    }
  }
  // Ends and midpoint take priority over the axis. At a scale of 1, a point 20 from the midpoint
  // and 2 from the axis still goes to the midpoint; projection is tried only when none of the
  // three is nearer than the threshold.
  if (Project && !(bestDist < threshold)) {
    double fx = X, fy = Y;
    ProjectOntoLine(s, e, fx, fy);
    best = DoublePoint(fx, fy);
    bestDist = PointDistance(p, best, true);
  }
  if (!(bestDist <= threshold))
    return false;
  X = best.X;
  Y = best.Y;
  return true;
}

bool TNetPath::SnapToOuterLine(double& X, double& Y, double& Best) const
{
  const TDoublePoint p = DoublePoint(X, Y);
  const double da = DistanceToSegment(OuterAStart, OuterAEnd, p);
  const double db = DistanceToSegment(OuterBStart, OuterBEnd, p);
  // Only the nearer outer line is considered, A on a tie. If the foot falls outside that line the
  // snap fails without trying the other.
  const TDoublePoint a = db < da ? OuterBStart : OuterAStart;
  const TDoublePoint b = db < da ? OuterBEnd : OuterAEnd;
  double fx = X, fy = Y;
  ProjectOntoLine(a, b, fx, fy);
  const TDoublePoint foot = DoublePoint(fx, fy);
  if (!PointOnSegment(a, b, foot, 1, 0.1))
    return false;
  const double d = PointDistance(p, foot, true);
  // Best carries the smallest distance from call to call, and -1234567 marks that there is none
  // yet. A later wall must be strictly nearer to win, and on failure X, Y and Best stay untouched.
  if (!(Best == -1234567 || d < Best))
    return false;
  X = fx;
  Y = fy;
  Best = d;
  return true;
}
