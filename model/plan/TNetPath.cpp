/*
 * Creates, copies, measures and adjusts one wall between two plan nodes. Positions are read from
 * the nodes at every call, so length and orientation follow a moved node at once, while the face
 * points are stored values that need UpdateGeometry after a move. The thickness is the wall's own
 * or a plan default chosen by its role flags, and it feeds the clear length, the length in metres
 * and the offset limits. Construction enters two labels in the plan's list and destruction takes
 * them out, so the plan must outlive its walls.
 */
#include "model/plan/TNetPath.h"

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPoint.h"

// ---------------------------------------------------------------------------
// Life and copying
// ---------------------------------------------------------------------------

TNetPath::TNetPath(TNetPoint* AStart, TNetPoint* AEnd, uint8_t Kind, TNet* APlan)
    : Exterior(Kind), SecondOutline(Kind), StartNode(AStart), EndNode(AEnd), Plan(APlan)
{
  VentLabel = std::make_unique<TInfoLabel>(true);
  DeviceLabel = std::make_unique<TInfoLabel>(true);
  VentLabel->Attach(Plan, nullptr, this, ilWallVent);
  DeviceLabel->Attach(Plan, nullptr, this, ilWallDevice);
  if (Plan) {
    // The list gets plain pointers while the wall keeps ownership, so the destructor has to take
    // them out again.
    Plan->InfoLabels.push_back(VentLabel.get());
    Plan->InfoLabels.push_back(DeviceLabel.get());
  }
  SetWallHeight(0);
}

TNetPath::~TNetPath()
{
  Openings.clear();
  FreeRegions();
  if (Plan) {
    // The labels are still alive here, because members are destroyed after the destructor's body;
    // the list therefore never holds a pointer to a freed label.
    auto& labels = Plan->InfoLabels;
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [this](TInfoLabel* l) { return l == VentLabel.get() || l == DeviceLabel.get(); }),
                 labels.end());
  }
}

void TNetPath::Assign(const TNetPath& Source)
{
  Exterior = Source.Exterior;
  UnitBoundary = Source.UnitBoundary;
  SecondOutline = Source.SecondOutline;
  WallType = Source.WallType;
  OwnThickness = Source.OwnThickness;
  IsArc = Source.IsArc;
  ArcAngle = Source.ArcAngle;
  Radius = Source.Radius;
  ArcReversed = Source.ArcReversed;
  StreetName = Source.StreetName;
  // Source has to be another wall: assigning a wall to itself would empty the list before it is
  // copied.
  Openings.clear();
  // The old index referred to the openings just cleared.
  SelectedOpening = -1;
  if (WallType == wtNormal)
    for (const auto& o : Source.Openings)
      if (static_cast<int32_t>(Openings.size()) < MaxWallOpenings)
        Openings.push_back(o->Copy(Plan));
}

// ---------------------------------------------------------------------------
// Identity and geometry queries
// ---------------------------------------------------------------------------

TNetPoint* TNetPath::GetOtherPoint(const TNetPoint* Node) const { return Node == StartNode ? EndNode : StartNode; }

// Compares the nodes themselves, so two different nodes at the same place do not count;
// HasSameEnds compares positions.
bool TNetPath::Connects(const TNetPoint* A, const TNetPoint* B) const
{
  return (StartNode == A && EndNode == B) || (StartNode == B && EndNode == A);
}

bool TNetPath::SharesNode(const TNetPath* Other) const
{
  return Other && (StartNode == Other->StartNode || StartNode == Other->EndNode || EndNode == Other->StartNode ||
                   EndNode == Other->EndNode);
}

TNetPoint* TNetPath::GetFarNode(const TNetPath* Other) const
{
  const bool startShared = Other && (StartNode == Other->StartNode || StartNode == Other->EndNode);
  const bool endShared = Other && (EndNode == Other->StartNode || EndNode == Other->EndNode);
  // The end node is the answer when the start alone is shared. With both ends shared, none shared
  // or no Other, the result is the start node.
  return (startShared && !endShared) ? EndNode : StartNode;
}

TDoublePoint TNetPath::StartPoint() const { return StartNode ? StartNode->Point() : TDoublePoint{}; }

TDoublePoint TNetPath::EndPoint() const { return EndNode ? EndNode->Point() : TDoublePoint{}; }

bool TNetPath::HasSameEnds(const TDoublePoint& P, const TDoublePoint& Q) const
{
  const TDoublePoint s = StartPoint();
  const TDoublePoint e = EndPoint();
  return (SamePoint(s, P) && SamePoint(e, Q)) || (SamePoint(s, Q) && SamePoint(e, P));
}

int32_t TNetPath::GetNodeEnd(const TNetPoint* Node) const
{
  // The null test keeps a missing node from matching an end that is not set.
  if (Node && Node == StartNode)
    return 1;
  if (Node && Node == EndNode)
    return 2;
  return 0;
}

int32_t TNetPath::GetEndAtPoint(const TDoublePoint& P) const
{
  // The start is tested first, so a zero-length wall answers 1 for its point.
  if (SamePoint(StartPoint(), P))
    return 1;
  if (SamePoint(EndPoint(), P))
    return 2;
  return 0;
}

bool TNetPath::IsZeroLength() const { return SamePoint(StartPoint(), EndPoint()); }

int32_t TNetPath::GetOrientation() const
{
  const double dx = std::fabs(EndPoint().X - StartPoint().X);
  const double dy = std::fabs(EndPoint().Y - StartPoint().Y);
  if (dx > dy)
    return 1;
  if (dx < dy)
    return 0;
  // Covers walls at exactly 45 degrees and walls of no length.
  return 2;
}

double TNetPath::GetLength() const { return PointDistance(StartPoint(), EndPoint(), true); }

// Takes half the thickness off at each end: an axis length of 100 with thickness 4 leaves 96. A
// wall shorter than its thickness gives a negative value.
double TNetPath::GetInnerLength() const { return GetLength() - GetThickness(); }

double TNetPath::GetLengthInMetres() const
{
  const IPlanProject* project = Plan ? Plan->Proje : nullptr;
  const bool inside = project && project->PlanOption(poInsideDimensions);
  // A length of 3000 with thickness 200 gives 2.8 inside and 3.2 outside. Without a project the
  // outside form applies, unscaled.
  double m = (inside ? GetLength() - GetThickness() : GetLength() + GetThickness()) / 1000.0;
  if (project && project->PlanOption(poRealSizes))
    m = static_cast<double>(m * project->LengthScale());
  return m;
}

bool TNetPath::TouchesPath(const TNetPath* Other) const
{
  if (!Other)
    return false;
  TDoublePoint ip;
  if (SegmentIntersection(StartPoint(), EndPoint(), Other->StartPoint(), Other->EndPoint(), ip, false, false))
    return true;
  // Finds T-joints, where an end of one wall lies on the other's axis. A node that both walls use
  // is skipped, so meeting at a common node does not count in these loops.
  for (TNetPoint* n : {StartNode, EndNode})
    if (n && Other->GetNodeEnd(n) == 0 && PointOnSegment(Other->StartPoint(), Other->EndPoint(), n->Point(), 1, 2.0))
      return true;
  for (TNetPoint* n : {Other->StartNode, Other->EndNode})
    if (n && GetNodeEnd(n) == 0 && PointOnSegment(StartPoint(), EndPoint(), n->Point(), 1, 2.0))
      return true;
  return false;
}

bool TNetPath::IntersectsSegment(const TDoublePoint& P, const TDoublePoint& Q) const
{
  return SegmentsIntersect(P, Q, StartPoint(), EndPoint());
}

bool TNetPath::IntersectAxis(const TDoublePoint& P, const TDoublePoint& Q, TDoublePoint& Out) const
{
  return SegmentIntersection(P, Q, StartPoint(), EndPoint(), Out, false, true);
}

bool TNetPath::ClipToAxis(TDoublePoint& P, const TDoublePoint& Q) const
{
  // Works on a copy so that P stays as it was when there is no crossing.
  TDoublePoint ip = P;
  if (!SegmentIntersection(P, Q, StartPoint(), EndPoint(), ip, true, true))
    return false;
  P = ip;
  return true;
}

void TNetPath::GetFaceBounds(double& MaxX, double& MaxY, double& MinY, double& MinX) const
{
  const TDoublePoint pts[4] = {FaceAStart, FaceAEnd, FaceBStart, FaceBEnd};
  // Starts from a real point, not zero, so that bounds lying wholly on one side of the origin come
  // out right.
  MaxX = MinX = pts[0].X;
  MaxY = MinY = pts[0].Y;
  for (const TDoublePoint& p : pts) {
    MaxX = std::max(MaxX, p.X);
    MinX = std::min(MinX, p.X);
    MaxY = std::max(MaxY, p.Y);
    MinY = std::min(MinY, p.Y);
  }
}

bool TNetPath::HasDoor() const
{
  return std::any_of(Openings.begin(), Openings.end(), [](const auto& o) { return !o->Window; });
}

bool TNetPath::IsOutsideWall() const
{
  return Exterior ||
         (OpenAir && (GardenWall || LightWellWall || TerraceWall || OpenLandingWall || !UnitBoundary));
}

// ---------------------------------------------------------------------------
// Thickness, offsets, height
// ---------------------------------------------------------------------------

double TNetPath::GetDefaultThickness() const
{
  if (!Plan)
    return 4.0;
  // The order matters: an exterior wall that is also a unit boundary takes the exterior thickness.
  if (Exterior || OpenAir || GardenWall)
    return Plan->ExteriorThickness;
  if (UnitBoundary)
    return Plan->BoundaryThickness;
  return Plan->InteriorThickness;
}

double TNetPath::GetThickness() const { return OwnThickness != 0 ? OwnThickness : GetDefaultThickness(); }

// A stored 0 ties the wall to the default, so it follows later changes of the plan's thickness or
// of its own role.
void TNetPath::SetThickness(double Value) { OwnThickness = Value == GetDefaultThickness() ? 0 : Value; }

namespace {
void AddLimitedOffset(double& Offset, double D, double Thickness)
{
  if (D == 0) {
    Offset = 0;
    return;
  }
  Offset += D;
  // With thickness 8 the limit is 6: an offset of 5 grown by 3 stops at 6, and one of -5 grown by
  // -3 stops at -6.
  const double limit = Thickness / 2 + 2;
  if (std::fabs(Offset) > limit)
    Offset = Offset < 0 ? -limit : limit;
}
} // namespace

void TNetPath::AddAutoOffset(double D) { AddLimitedOffset(AutoOffset, D, GetThickness()); }

void TNetPath::AddUserOffset(double D) { AddLimitedOffset(UserOffset, D, GetThickness()); }

void TNetPath::SetWallHeight(double H)
{
  WallHeight = H;
  if (H <= 0)
    return;
  for (const auto& o : Openings) {
    if (o->Window) {
      // A window that reaches above the wall is replaced by one from 4 up to 4 below the top: for
      // H = 60, sill 30 and height 40 become 4 and 52.
      if (o->Sill + o->Height > H) {
        o->Sill = 4.0;
        o->Height = H - 8.0;
      }
    } else if (o->Height > H) {
      o->Height = H + 1.0;
    }
  }
}

// The stored height survives a change of type and counts again once the wall is normal.
double TNetPath::GetWallHeight() const { return WallType != wtNormal ? 0 : WallHeight; }

void TNetPath::MoveBy(double DX, double DY)
{
  // A node serving as both ends is moved once, not twice. Other walls on these nodes move with
  // them.
  for (TNetPoint* n : {StartNode, EndNode == StartNode ? nullptr : EndNode})
    if (n) {
      n->X += DX;
      n->Y += DY;
    }
}
