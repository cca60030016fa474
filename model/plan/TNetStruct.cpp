/*
 * Gives a plan its columns and beams: computes their corners, cuts the walls that meet them, and
 * draws, hit-tests, snaps to, copies and stores them. A column sits on one node and a beam spans
 * two, and both work out their rectangle from the nodes' current positions on each request. The
 * slightly larger outline is also computed on request for a column, but a beam keeps it in
 * Outline, which UpdateOutline must refresh after a change. Drawing builds the Region that
 * ContainsPoint and FillRegion depend on, so an element has to be drawn before it can be hit or
 * filled.
 */
#include "model/plan/TNetStruct.h"

#include <cmath>

#include "cad/control/TVRDrawBox.h"
#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/plan/PlanRecords.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

/// The crossing of the segment E1-E2 with the infinite line L1-L2; none for
/// parallel lines or a line without length.
bool EdgeCrossesLine(const TDoublePoint& E1, const TDoublePoint& E2, const TDoublePoint& L1, const TDoublePoint& L2,
                     TDoublePoint& IP)
{
  const double ex = E2.X - E1.X, ey = E2.Y - E1.Y;
  const double lx = L2.X - L1.X, ly = L2.Y - L1.Y;
  // Cross product of the two directions, which is zero when they are parallel or when either has
  // no length.
  const double den = ex * ly - ey * lx;
  if (std::fabs(den) < 1e-12)
    return false;
  // Position along the edge, 0 at E1 and 1 at E2. For the edge (0,0)-(10,0) and the line through
  // (4,-1) and (4,1), den is 20 and t is 8 / 20 = 0.4, so the crossing is (4,0).
  const double t = ((L1.X - E1.X) * ly - (L1.Y - E1.Y) * lx) / den;
  // The small tolerance keeps a line that passes exactly through a corner from slipping between
  // two edges. The negated form also refuses NaN.
  if (!(t >= -1e-9 && t <= 1 + 1e-9))
    return false;
  IP = DoublePoint(E1.X + t * ex, E1.Y + t * ey);
  return std::isfinite(IP.X) && std::isfinite(IP.Y);
}

/// P lies within the angular span of the arc wall (start to end angle, counter-clockwise).
bool WithinArcSpan(const TNetPath& Wall, const TDoublePoint& P)
{
  // An arc that passes through angle zero has an end below its start: from 270 to 90 degrees the
  // difference is -180, and one full turn makes it 180. Equal angles give a full circle.
  double span = Wall.ArcEndAngle - Wall.ArcStartAngle;
  while (span <= 0)
    span += VR_TWO_PI;
  // fmod keeps the sign of its first argument, so a negative result needs one turn added. With the
  // start at 270 degrees, a point at 10 degrees gives -260, then 100, which lies inside a span of
  // 180.
  double d = std::fmod(DirectionAngle(Wall.ArcCentre, P) - Wall.ArcStartAngle, VR_TWO_PI);
  if (d < 0)
    d += VR_TWO_PI;
  return d <= span + 1e-9;
}

/// Cuts the node-side ends of the wall's two faces (Outer false: the joined
/// faces) or outer lines (Outer true) at the edges 1-2, 2-3, 3-4, 4-1 of the
/// quadrilateral; a later crossing replaces an earlier one. With SnapPlan
/// every accepted crossing becomes a snap point of it.
void CutWallLines(TNetPath& Wall, int32_t End, const TStructCorners& C, bool Outer, TNet* SnapPlan)
{
  // 1 is the wall's start and 2 its end; with another value there is no end to cut, and the wall
  // stays as it is.
  if (End != 1 && End != 2)
    return;
  TDoublePoint* lines[2][2] = {
      {Outer ? &Wall.OuterAStart : &Wall.JoinedAStart, Outer ? &Wall.OuterAEnd : &Wall.JoinedAEnd},
      {Outer ? &Wall.OuterBStart : &Wall.JoinedBStart, Outer ? &Wall.OuterBEnd : &Wall.JoinedBEnd}};
  for (int face = 0; face < 2; ++face) {
    TDoublePoint* nodeSide = lines[face][End - 1];
    // Copies, because nodeSide points at one of these two ends and is overwritten below. All four
    // edges must be tested against the line as it was on entry.
    const TDoublePoint l1 = *lines[face][0];
    const TDoublePoint l2 = *lines[face][1];
    // Each face of an arc wall has its own radius, taken from its node-side end before the cutting
    // moves that end.
    const double radius = Wall.IsArc ? PointDistance(Wall.ArcCentre, *nodeSide, true) : 0;
    for (int k = 0; k < 4; ++k) {
      const TDoublePoint& e1 = C[k];
      const TDoublePoint& e2 = C[(k + 1) % 4];
      TDoublePoint hits[2];
      int32_t count = 0;
      if (!Wall.IsArc) {
        if (EdgeCrossesLine(e1, e2, l1, l2, hits[0]))
          count = 1;
      } else {
        TDoublePoint ip1, ip2;
        int32_t n = 0;
        if (LineCircleIntersections(e1, e2, Wall.ArcCentre, radius, ip1, ip2, n, false)) {
          // Only the crossings within the face's span count, in order.
          const TDoublePoint all[2] = {ip1, ip2};
          for (int32_t i = 0; i < n && i < 2; ++i)
            if (WithinArcSpan(Wall, all[i]))
              hits[count++] = all[i];
        }
      }
      for (int32_t i = 0; i < count; ++i) {
        *nodeSide = hits[i];
        // An arc wall also stores its joints per end: the first two belong to face A and the last
        // two to face B. They have to follow the cut of the joined faces; the outer lines leave
        // them alone.
        if (Wall.IsArc && !Outer) {
          auto& joint = Wall.ArcJoints[static_cast<size_t>(End - 1)];
          if (face == 0)
            joint[0] = joint[1] = hits[i];
          else
            joint[2] = joint[3] = hits[i];
        }
        if (SnapPlan)
          SnapPlan->AddSnapPoint(hits[i]);
      }
    }
  }
}

/// The smallest perpendicular distance from P to the lines of the given edges.
double DistanceToEdgeLines(const TDoublePoint& P, std::initializer_list<std::pair<TDoublePoint, TDoublePoint>> Edges)
{
  // A negative value means no edge has been measured yet; with an empty list the result is 0.
  double best = -1;
  for (const auto& [a, b] : Edges) {
    const double d = PointDistance(P, PerpendicularFoot(a, b, P), true);
    if (best < 0 || d < best)
      best = d;
  }
  return best < 0 ? 0 : best;
}

/// The extremes of the four points.
void CornerBounds(const TStructCorners& C, double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Starts from a real corner rather than from zero, so figures that lie wholly at negative
  // coordinates get correct extremes.
  MaxX = MinX = C[0].X;
  MaxY = MinY = C[0].Y;
  for (const TDoublePoint& p : C) {
    MaxX = std::max(MaxX, p.X);
    MinX = std::min(MinX, p.X);
    MaxY = std::max(MaxY, p.Y);
    MinY = std::min(MinY, p.Y);
  }
}

/// The nearest of the corners within Reach of (X, Y), not at distance 0
/// when ZeroRefused, replaces the point.
bool SnapToNearestCorner(const TStructCorners& C, double& X, double& Y, double Reach, bool ZeroRefused)
{
  const TDoublePoint p = DoublePoint(X, Y);
  double best = -1;
  TDoublePoint found;
  for (const TDoublePoint& c : C) {
    const double d = PointDistance(p, c, true);
    // Reach is inclusive. With ZeroRefused a corner right under the cursor is passed over, but
    // another corner within reach can still be taken.
    if (d > Reach || (ZeroRefused && d == 0))
      continue;
    if (best < 0 || d < best) {
      best = d;
      found = c;
    }
  }
  if (best < 0)
    return false;
  X = found.X;
  Y = found.Y;
  return true;
}

/// The class name of the figure the plan's drawing makes with its current tool.
QString ToolClassOf(const TNet* Plan)
{
  return Plan && Plan->Drawing ? Plan->Drawing->ToolClassName() : QString();
}

bool IsPipeTool(const QString& Name) { return Name == QLatin1String("TPipeLine") || Name == QLatin1String("TPipe"); }

/// Keeps the element's region while the plan draws in its detail window;
/// else the region of the polygon.
void RebuildRegion(TNetStruct& S, TVRDrawEngine& Engine, const TDoublePointArr& Poly)
{
  // Without a region yet, one is built even while the detail window is being drawn.
  if (S.Net && S.Net->DetailDrawn && S.Region)
    return;
  S.Region = Engine.CreatePolygonRegion(Poly);
}

TDoublePointArr ToArr(const TStructCorners& C) { return TDoublePointArr(C.begin(), C.end()); }

} // namespace

// --- TNetStruct ------------------------------------------------------------------

bool TNetStruct::ContainsPoint(double X, double Y)
{
  // The region is in device coordinates, so the plan point has to be converted before the test.
  TVRDrawEngine* engine = Net ? Net->GetEngine() : nullptr;
  if (!Region || !engine)
    return false;
  const TPoint p = engine->WorldToDevicePointXY(X, Y);
  return Region->Contains(p.X, p.Y);
}

void TNetStruct::FillRegion(TVRDrawEngine& Engine, bool Grayed)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (!Region || !canvas)
    return;
  // Hatch style 4 is the cross hatch.
  Engine.SetBrush(Grayed ? clSilver : clGreen, bsCross);
  canvas->FillRegion(*Region);
}

// Returns null in two different cases. A node index out of range drops the element after its whole
// record has been read, so the stream stands at the next record. An unknown type has consumed only
// its type byte and sets UnknownType, since the length of the rest cannot be told. UnknownType is
// not cleared here, so the caller sets it to false first. The plan's nodes must already be loaded.
std::unique_ptr<TNetStruct> TNetStruct::LoadFromStream(TStream& Stream, TNet* Plan, bool* UnknownType)
{
  const int32_t nodeCount = Plan ? static_cast<int32_t>(Plan->Nodes.size()) : 0;
  auto nodeAt = [&](int32_t Index) -> TNetPoint* {
    return Index >= 0 && Index < nodeCount ? Plan->Nodes[static_cast<size_t>(Index)].get() : nullptr;
  };
  const uint8_t type = Stream.ReadByte();
  if (type == stColumn) {
    Stream.ReadByte(); // version
    const int32_t index = Stream.ReadInt32();
    const double width = ReadPlanDouble(Stream, 12.0);
    const double depth = ReadPlanDouble(Stream, 12.0);
    const double angle = ReadPlanDouble(Stream, 0.0);
    const uint8_t align = Stream.ReadByte();
    TNetPoint* node = nodeAt(index);
    // Tested after the last field has been read, to keep the stream in step.
    if (!node)
      return nullptr;
    auto col = std::make_unique<TNetCol>(Plan, node);
    col->Width = width;
    col->Depth = depth;
    col->Angle = angle;
    // Values above 8 have no meaning in ColumnRect and become 0, the centred position.
    col->Align = align <= 8 ? align : 0;
    return col;
  }
  if (type == stBeam) {
    const uint8_t version = Stream.ReadByte();
    const int32_t start = Stream.ReadInt32();
    const int32_t end = Stream.ReadInt32();
    const double width = ReadPlanDouble(Stream, 6.0);
    // Records of version 1 hold no depth; reading one would take bytes from the next record.
    const double depth = version >= 2 ? ReadPlanDouble(Stream, 6.0) : 6.0;
    TNetPoint* s = nodeAt(start);
    TNetPoint* e = nodeAt(end);
    if (!s || !e)
      return nullptr;
    auto row = std::make_unique<TNetRow>(Plan, s, e);
    row->Width = width;
    row->Depth = depth;
    // The outline is not stored in the stream, and cutting walls and snapping read it without
    // computing it.
    row->UpdateOutline();
    return row;
  }
  if (UnknownType)
    *UnknownType = true;
  return nullptr;
}

// --- TNetCol ---------------------------------------------------------------------

TNetCol::TNetCol(TNet* ANet, TNetPoint* ANode) : TNetStruct(ANet), Node(ANode)
{
  // A copy starts without a node, and the list must not hold a null.
  if (Node)
    Nodes.push_back(Node);
}

namespace {

/// The column's rectangle with each half extent grown by Grow.
bool ColumnRect(const TNetCol& C, double Grow, TStructCorners& Out)
{
  if (!C.Node)
    return false;
  const double hw = C.Width / 2, hd = C.Depth / 2;
  double dx = 0, dy = 0;
  // Align 0 centres the column on the node; 1 to 8 go round it in steps: 1 moves it to +X +Y, 2 to
  // +Y, 3 to -X +Y, 4 to -X, 5 to -X -Y, 6 to -Y, 7 to +X -Y and 8 to +X.
  switch (C.Align) {
  case 1: case 7: case 8: dx = hw; break;
  case 3: case 4: case 5: dx = -hw; break;
  default: break;
  }
  switch (C.Align) {
  case 1: case 2: case 3: dy = hd; break;
  case 5: case 6: case 7: dy = -hd; break;
  default: break;
  }
  // The outer sides line up with the outer faces of the walls at the node.
  const double half = (C.Net ? C.Net->InteriorThickness : 4.0) / 2;
  // With width 12 and walls 4 thick, dx goes from 6 to 4, so the column spans -2 to 10 from the
  // node and its side lies on the wall face at -2.
  if (dx > 0)
    dx -= half;
  else if (dx < 0)
    dx += half;
  if (dy > 0)
    dy -= half;
  else if (dy < 0)
    dy += half;
  const TDoublePoint n = C.Node->Point();
  const double cx = n.X + dx, cy = n.Y + dy;
  // Grow is added after the shift, so the centre stays put and the margin is equal on all four
  // sides.
  const double gw = hw + Grow, gd = hd + Grow;
  const TStructCorners raw = {DoublePoint(cx - gw, cy - gd), DoublePoint(cx + gw, cy - gd),
                              DoublePoint(cx + gw, cy + gd), DoublePoint(cx - gw, cy + gd)};
  const TDoublePoint centre = DoublePoint(n.X, n.Y);
  // Turns about the node, not about the column's own centre, so a shifted column swings round the
  // node. An angle of 0 keeps the coordinates free of rounding.
  for (size_t i = 0; i < 4; ++i)
    Out[i] = C.Angle == 0 ? raw[i] : RotatePoint(centre, raw[i], C.Angle);
  return true;
}

} // namespace

bool TNetCol::GetCorners(TStructCorners& Corners) const { return ColumnRect(*this, 0, Corners); }

// The outline lies 1.0 outside the column; the walls' outer lines, the snapping and the corner
// marks use it.
bool TNetCol::GetOutlineCorners(TStructCorners& Corners) const { return ColumnRect(*this, 1.0, Corners); }

// Chooses Align from the directions of the walls at the node. Two walls forming a corner or three
// forming a T move the column; another number of walls centres it. Two walls in one straight line,
// an oblique wall or two walls in the same direction leave Align as it was.
void TNetCol::FitToWalls()
{
  if (!Node || !Net)
    return;
  std::vector<TNetPath*> walls;
  Net->FindPathsAt(Node->Point(), walls);
  if (walls.size() != 2 && walls.size() != 3) {
    Align = 0;
    return;
  }
  // Axis directions as bits: 1 +X, 2 +Y, 4 -X, 8 -Y.
  int mask = 0;
  for (const TNetPath* w : walls) {
    // The end of the wall away from the node, whichever way the wall was drawn.
    const TDoublePoint far = SamePoint(w->StartPoint(), Node->Point()) ? w->EndPoint() : w->StartPoint();
    const double a = DirectionAngle(Node->Point(), far);
    // Compared exactly, so a wall even slightly off an axis gives 0 and ends the fitting.
    const int bit = a == 0 ? 1 : a == VR_HALF_PI ? 2 : a == VR_PI ? 4 : a == VR_THREE_HALF_PI ? 8 : 0;
    if (bit == 0 || (mask & bit))
      return;
    mask |= bit;
  }
  if (walls.size() == 2) {
    switch (mask) {
    // Walls leaving towards +X and +Y give Align 1, which moves the column into the angle between
    // them.
    case 1 | 2: Align = 1; break;
    case 4 | 2: Align = 3; break;
    case 4 | 8: Align = 5; break;
    case 1 | 8: Align = 7; break;
    default: break;
    }
    return;
  }
  // A T: the column moves towards the stem, the direction without its opposite.
  switch (mask) {
  // Walls both ways along X with a stem towards +Y give Align 2, a shift towards +Y alone.
  case 1 | 4 | 2: Align = 2; break;
  case 1 | 4 | 8: Align = 6; break;
  case 2 | 8 | 1: Align = 8; break;
  case 2 | 8 | 4: Align = 4; break;
  default: break;
  }
}

void TNetCol::CutWallFaces(TNetPath& Wall) const
{
  TStructCorners c;
  // GetCorners fails without a node, so Node is set by the time it is read here.
  if (GetCorners(c))
    CutWallLines(Wall, Wall.GetEndAtPoint(Node->Point()), c, false, nullptr);
}

void TNetCol::CutWallOutlines(TNetPath& Wall) const
{
  TStructCorners c;
  // Cuts at the larger outline and, unlike CutWallFaces, hands the crossings to the plan as snap
  // points.
  if (GetOutlineCorners(c))
    CutWallLines(Wall, Wall.GetEndAtPoint(Node->Point()), c, true, Net);
}

// Tests the four edges without a height limit, unlike the beam's version.
bool TNetCol::CrossesSegment(const TDoublePoint& P1, const TDoublePoint& P2)
{
  TStructCorners c;
  if (!GetCorners(c))
    return false;
  TDoublePoint ip;
  for (int k = 0; k < 4; ++k)
    if (SegmentIntersection(P1, P2, c[k], c[(k + 1) % 4], ip, false, false))
      return true;
  return false;
}

double TNetCol::DistanceTo(const TDoublePoint& P)
{
  TStructCorners c;
  // Without a node the answer is 0, the same as for a point on an edge line.
  if (!GetCorners(c))
    return 0;
  return DistanceToEdgeLines(P, {{c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}});
}

void TNetCol::DrawCornerMarks(TVRDrawEngine& Engine)
{
  TStructCorners c;
  if (GetOutlineCorners(c))
    for (const TDoublePoint& p : c)
      Engine.DrawColoredDot(p, clSilver);
}

void TNetCol::DrawIn(TVRDrawEngine& Engine, TColor Pen)
{
  TStructCorners c;
  if (!GetCorners(c))
    return;
  const TDoublePointArr poly = ToArr(c);
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawStyledPolygon(poly, Pen, 1, psSolid, clWhite, bsSolid, none, nullptr);
  // Uses the polygon just drawn, so hit tests match what is on the screen.
  RebuildRegion(*this, Engine, poly);
}

void TNetCol::Draw(TVRDrawEngine& Engine, bool Grayed) { DrawIn(Engine, Grayed ? clSilver : clBlack); }

void TNetCol::DrawHighlighted(TVRDrawEngine& Engine) { DrawIn(Engine, clLime); }

// The copy has no node, and so no corners, until the caller attaches one.
std::unique_ptr<TNetStruct> TNetCol::CreateCopy()
{
  auto copy = std::make_unique<TNetCol>(Net, nullptr);
  copy->Width = Width;
  copy->Depth = Depth;
  copy->Align = Align;
  copy->Angle = Angle;
  return copy;
}

// The order and widths of the fields must match LoadFromStream. The node is written as its index
// in the plan; without a plan -1 is written, and loading drops such a record.
void TNetCol::SaveToStream(TStream& Stream)
{
  Stream.WriteByte(stColumn);
  Stream.WriteByte(1);
  Stream.WriteInt32(Net ? Net->IndexOfNode(Node) : -1);
  Stream.WriteDouble(Width);
  Stream.WriteDouble(Depth);
  Stream.WriteDouble(Angle);
  Stream.WriteByte(Align);
}

bool TNetCol::SnapForPipeTool(double& X, double& Y, double Scale)
{
  TStructCorners c;
  // Scale is checked before it is used as a divisor below.
  if (!IsPipeTool(ToolClassOf(Net)) || Scale <= 0 || !GetOutlineCorners(c))
    return false;
  // 24 pixels turned into plan units, so the reach is 12 units at scale 2.
  return SnapToNearestCorner(c, X, Y, 24 / Scale, false);
}

void TNetCol::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  TStructCorners c;
  // Without a node the four outputs keep the caller's values.
  if (GetCorners(c))
    CornerBounds(c, MaxX, MaxY, MinX, MinY);
}

// --- TNetRow ---------------------------------------------------------------------

TNetRow::TNetRow(TNet* ANet, TNetPoint* AStart, TNetPoint* AEnd) : TNetStruct(ANet), StartNode(AStart), EndNode(AEnd)
{
  if (StartNode)
    Nodes.push_back(StartNode);
  if (EndNode)
    Nodes.push_back(EndNode);
}

// Sides 0 to 1 and 3 to 2 both run from the start node to the end node, one on each side of the
// axis. That order makes 0, 1, 2, 3 go round the beam, as the polygon and the edge loops need.
bool TNetRow::GetSides(TStructCorners& Sides) const
{
  if (!StartNode || !EndNode)
    return false;
  const TDoublePoint s = StartNode->Point(), e = EndNode->Point();
  OffsetSegment(s, e, Sides[0], Sides[1], -Width / 2);
  OffsetSegment(s, e, Sides[3], Sides[2], Width / 2);
  return true;
}

// Has to run again after a node moves or Width changes. If a node is missing, the old outline
// stays.
void TNetRow::UpdateOutline()
{
  TStructCorners s;
  if (!GetSides(s))
    return;
  // The long sides stop inside the walls at the nodes.
  const double shorten = (Net ? Net->InteriorThickness : 4.0) / 2 + 1.0;
  // With walls 4 thick, shorten is 2 + 1 = 3.
  ShortenSegment(s[0], s[1], shorten);
  ShortenSegment(s[3], s[2], shorten);
  // The end lines reach 1.0 beyond the sides.
  ExtendSegment(s[0], s[3], 1.0);
  ExtendSegment(s[1], s[2], 1.0);
  Outline = s;
}

// Reads the stored Outline, so UpdateOutline must have run since the last change. Node selects
// which end of the wall is cut.
void TNetRow::CutWallOutlines(TNetPath& Wall, const TNetPoint* Node) const
{
  if (Node)
    CutWallLines(Wall, Wall.GetEndAtPoint(Node->Point()), Outline, true, Net);
}

bool TNetRow::CrossesSegment(const TDoublePoint& P1, const TDoublePoint& P2)
{
  TStructCorners s;
  if (!GetSides(s))
    return false;
  // The beam hangs Depth below the plan's top level: with a top of 100 and a depth of 6 its
  // underside is at 94. A segment with either end lower than that is taken to pass beneath.
  const double underside = (Net ? Net->TopLevel : 0) - Depth;
  if (P1.Z < underside || P2.Z < underside)
    return false;
  TDoublePoint ip;
  // Only the two long sides are tested; the short ends lie at the nodes.
  return SegmentIntersection(P1, P2, s[0], s[1], ip, false, false) ||
         SegmentIntersection(P1, P2, s[3], s[2], ip, false, false);
}

double TNetRow::DistanceTo(const TDoublePoint& P)
{
  TStructCorners s;
  if (!GetSides(s))
    return 0;
  return DistanceToEdgeLines(P, {{s[0], s[1]}, {s[3], s[2]}});
}

void TNetRow::DrawCornerMarks(TVRDrawEngine& Engine)
{
  if (!StartNode || !EndNode)
    return;
  // Drawing the marks also refreshes the stored outline that cutting and snapping read.
  UpdateOutline();
  for (const TDoublePoint& p : Outline)
    Engine.DrawColoredDot(p, clSilver);
}

void TNetRow::DrawIn(TVRDrawEngine& Engine, TColor Pen, bool)
{
  TStructCorners s;
  if (!GetSides(s))
    return;
  const TDoublePointArr poly = ToArr(s);
  TRegionHandle none = TRegionHandle::None();
  // Hatch style 3 is the backward diagonal.
  Engine.DrawStyledPolygon(poly, Pen, 1, psSolid, clBlack, bsBDiagonal, none, nullptr);
  // The region covers the beam's true sides, not the longer end lines of Outline.
  RebuildRegion(*this, Engine, poly);
  // The caption is placed at the middle of the axis and turned along it from the start node to the
  // end node.
  const TDoublePoint a = StartNode->Point(), b = EndNode->Point();
  Engine.DrawRotatedText(MidPoint(a, b), Pen, QStringLiteral("KİRİŞ"), QStringLiteral("Tahoma"), 2.5,
                         DirectionAngle(a, b));
}

void TNetRow::Draw(TVRDrawEngine& Engine, bool Grayed) { DrawIn(Engine, Grayed ? clSilver : clRed, Grayed); }

void TNetRow::DrawHighlighted(TVRDrawEngine& Engine) { DrawIn(Engine, clLime, false); }

// Neither the nodes nor the outline are copied, so the caller must set both nodes and then call
// UpdateOutline.
std::unique_ptr<TNetStruct> TNetRow::CreateCopy()
{
  auto copy = std::make_unique<TNetRow>(Net, nullptr, nullptr);
  copy->Width = Width;
  copy->Depth = Depth;
  return copy;
}

void TNetRow::SaveToStream(TStream& Stream)
{
  Stream.WriteByte(stBeam);
  // Version 2 tells the loader that a depth follows the width. A new field needs a higher number
  // and a matching test there.
  Stream.WriteByte(2);
  Stream.WriteInt32(Net ? Net->IndexOfNode(StartNode) : -1);
  Stream.WriteInt32(Net ? Net->IndexOfNode(EndNode) : -1);
  Stream.WriteDouble(Width);
  Stream.WriteDouble(Depth);
}

bool TNetRow::SnapForPipeTool(double& X, double& Y, double Scale)
{
  if (!IsPipeTool(ToolClassOf(Net)) || Scale <= 0)
    return false;
  // Unlike a column, a beam refuses a corner at distance 0. The corners come from the stored
  // outline.
  return SnapToNearestCorner(Outline, X, Y, 24 / Scale, true);
}

void TNetRow::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  TStructCorners s;
  // As with the column, the outputs are left alone when a node is missing.
  if (GetSides(s))
    CornerBounds(s, MaxX, MaxY, MinX, MinY);
}
