// How a plan answers the drawing control: the hit test, grips, drag traces,
// node, wall-run and label drags, the moves and transforms, bounds and the
// double click.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRPrompts.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TDoorTrace.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"

namespace {
constexpr double kPi = 3.141592653589793;
/// Grip kinds of the plan.
constexpr int32_t kNodeGrip = 3;
// A wall-run grip carries the wall's 0-based position in Paths as its Index, and a node grip
// carries the node's position in Nodes.
constexpr int32_t kWallRunGrip = 6;
constexpr int32_t kLabelGrip = 12;
/// The index of a room-label grip (item grips of kind 12 use 0, -1 and above).
constexpr int32_t kLabelGripIndex = -2;
/// Nodes this far out are left out of the plan's bounds.
constexpr double kFarNode = 10000.0;
/// A node straightens against a neighbour closer than this in X or Y.
constexpr double kStraightenReach = 3.0;
/// The run of a wall-run drag bends by at most this at the wall's start node.
constexpr double kRunBendAtStart = 0.0349;
/// The wall-run grip stands this far along the wall from its start.
constexpr double kRunGripDistance = 6.0;

/// How far the direction of B departs from A's line (either way), in 0 to pi/2.
double LineAngleDifference(double A, double B)
{
  // The remainder by pi makes opposite directions count as one line, and the minimum folds the
  // rest: for A = 3.1 and B = 0, d is 3.1 and the result is about 0.04, so the two are nearly
  // parallel.
  double d = std::fmod(std::fabs(A - B), kPi);
  return std::min(d, kPi - d);
}

bool HasEnd(const TNetPath* W, const TNetPoint* Node) { return W->StartNode == Node || W->EndNode == Node; }

/// The trace's settings shared by every trace the plan makes but item traces.
void StyleTrace(TFigure& Trace)
{
  Trace.Mode = 0;
  Trace.PenColor = RGBToColor(0, 255, 0);
  Trace.PenWidth = 1;
  Trace.PenStyle = 1;
  Trace.BrushStyle = 1;
}
} // namespace

// ---------------------------------------------------------------------------
// Hit test and grips
// ---------------------------------------------------------------------------

bool TNet::HitTest(double X, double Y)
{
  // Both are cleared before the first early return, so a hit on a label, struct, wall or stairs
  // leaves no unit or outline from an earlier click behind. Mirror reads these two to decide what
  // it copies.
  HitUnit = nullptr;
  HitOutline = nullptr;
  for (size_t i = 0; i < InfoLabels.size(); ++i)
    if (InfoLabels[i] && InfoLabels[i]->HitTest(X, Y)) {
      // Info labels keep a 0-based SelIndex, while the other kinds set here are 1-based. Code that
      // reads SelIndex must look at SelKind first.
      SelKind = skInfoLabel;
      SelIndex = static_cast<int32_t>(i);
      return true;
    }
  for (size_t i = 0; i < Structs.size(); ++i)
    if (Structs[i]->ContainsPoint(X, Y)) {
      SelKind = skStruct;
      SelIndex = static_cast<int32_t>(i) + 1;
      return true;
    }
  for (size_t i = 0; i < Paths.size(); ++i)
    if (Paths[i]->HitTest(X, Y)) {
      SelKind = skWall;
      SelIndex = static_cast<int32_t>(i) + 1;
      return true;
    }
  for (size_t i = 0; i < Stairs.size(); ++i) {
    TFigure* s = Stairs[i].get();
    if (!s->HitTest(X, Y))
      continue;
    // This must be compared before SelKind and SelIndex are overwritten below, since it needs the
    // selection left by the previous click.
    if (SelKind == skStairs && SelIndex == static_cast<int32_t>(i) + 1) {
      // A second click on the selected stairs toggles its rotate grips.
      if (s->RotateMode) {
        s->RotateMode = 0;
      } else {
        s->RotateMode = 1;
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        s->GetBounds(maxX, maxY, minX, minY);
        // The stairs turn about the middle of their bounds: a box from (0, 0) to (200, 100) gives
        // the centre (100, 50).
        s->SetRotationCenter(DoublePoint((minX + maxX) / 2, (minY + maxY) / 2));
      }
    }
    SelKind = skStairs;
    SelIndex = static_cast<int32_t>(i) + 1;
    return true;
  }
  // The loop runs on after a match, so the last unit containing the point wins, and the outlines
  // below work the same way. Neither counts as a selection; they only fill HitUnit and HitOutline,
  // even when the method then returns false.
  for (const auto& u : Units)
    if (u->ContainsPoint(X, Y))
      HitUnit = u.get();
  for (const auto& o : Outlines)
    if (o->ContainsPoint(X, Y))
      HitOutline = o.get();
  if (!RoomsSelectable)
    return false;
  // Rooms are tried from the end of the list, so where two contain the point the later one is
  // selected.
  for (size_t i = Rooms.size(); i-- > 0;)
    if (Rooms[i]->ContainsPoint(X, Y)) {
      SelKind = skRoom;
      SelIndex = static_cast<int32_t>(i) + 1;
      return true;
    }
  // A miss leaves SelKind and SelIndex as they were; a caller that wants an empty click to
  // deselect must reset them itself.
  return false;
}

// Offers grips for the current selection, trying stairs, room, wall, struct and info label in that
// order; each match returns. Without a usable selection it falls through to a grip on each node of
// the plan.
void TNet::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  // The grip stores the node's index rather than its pointer; CreateNodeTrace and CommitHandleDrag
  // look the node up again through it. A node that is not in the plan gets no grip.
  auto nodeGrip = [&](const TNetPoint* n) {
    const int32_t index = IndexOfNode(n);
    if (index >= 0)
      List.push_back(Drawing->AddModPoint(this, kNodeGrip, false, false, 0, 0, index, n->X, n->Y, 2, clBlue, 1));
  };
  // This tests the lower bound only; each branch that uses it adds the upper bound of its own list
  // before indexing with SelIndex - 1.
  const bool inRange = SelIndex >= 1;
  if (SelKind == skStairs && inRange && SelIndex <= static_cast<int32_t>(Stairs.size())) {
    TFigure* s = Stairs[static_cast<size_t>(SelIndex - 1)].get();
    if (s->RotateMode)
      s->BuildRotateHandles(List);
    else
      s->BuildEditHandles(List);
    return;
  }
  if (TNetRegion* room = GetSelectedRegion()) {
    // The room's 0-based index travels in the grip, and CommitHandleDrag reads it back from Data1.
    // The grip's own index is the marker kLabelGripIndex, which sets it apart from item grips of
    // the same kind.
    List.push_back(Drawing->AddModPoint(this, kLabelGrip, false, false, SelIndex - 1, 0, kLabelGripIndex,
                                        room->LabelPoint.X + room->LabelOffsetX,
                                        room->LabelPoint.Y + room->LabelOffsetY, 2, clBlue, 0));
    // The room also offers the nodes that lie within it, picked by position and not by a link
    // between room and node.
    for (const auto& n : Nodes)
      if (room->ContainsPoint(n->X, n->Y))
        nodeGrip(n.get());
    return;
  }
  if (TNetPath* w = SelectedPath()) {
    nodeGrip(w->StartNode);
    nodeGrip(w->EndNode);
    // The run grip is for a selected plain wall only. The zero-length test protects the division
    // by the wall's length below.
    if (GetSelectedPlainPath() == w && !w->IsZeroLength()) {
      const TDoublePoint s = w->StartPoint();
      const TDoublePoint e = w->EndPoint();
      const double l = w->GetLength();
      // The start is moved along the wall by kRunGripDistance / l of its span: a wall from (0, 0)
      // to (30, 40) has length 50, so the grip stands at (3.6, 4.8). On a wall shorter than 6 it
      // lies beyond the end.
      const double x = s.X + (e.X - s.X) * kRunGripDistance / l;
      const double y = s.Y + (e.Y - s.Y) * kRunGripDistance / l;
      List.push_back(Drawing->AddModPoint(this, kWallRunGrip, false, false, 0, 0, SelIndex - 1, x, y, 3, clRed, 0));
    }
    return;
  }
  if (SelKind == skStruct && inRange && SelIndex <= static_cast<int32_t>(Structs.size())) {
    for (const TNetPoint* n : Structs[static_cast<size_t>(SelIndex - 1)]->Nodes)
      nodeGrip(n);
    return;
  }
  // A selected info label gets no grips; returning here keeps it from falling through to the grips
  // of all nodes.
  if (SelKind == skInfoLabel && SelIndex >= 0 && SelIndex < static_cast<int32_t>(InfoLabels.size()))
    return;
  for (const auto& n : Nodes)
    nodeGrip(n.get());
}

// ---------------------------------------------------------------------------
// Drag traces
// ---------------------------------------------------------------------------

namespace {
/// Copies walls and structural elements of a plan into a trace plan, each
/// node once.
class TTraceCopier {
public:
  explicit TTraceCopier(TNet& Trace) : fTrace(Trace) {}
  // Returns the trace's counterpart of a plan node, adding it on first request. Walls that share a
  // node in the plan thereby share one in the trace, so moving that node drags all of them.
  TNetPoint* NodeFor(const TNetPoint* Source)
  {
    if (!Source)
      return nullptr;
    auto it = fNodes.find(Source);
    if (it != fNodes.end())
      return it->second;
    TNetPoint* n = fTrace.AddNode(Source->Point());
    fNodes.emplace(Source, n);
    return n;
  }
  void CopyWall(TNetPath* Source)
  {
    // A repeated wall is ignored, which lets callers hand over overlapping sets without checking.
    if (!fWalls.insert(Source).second)
      return;
    TNetPath* w = fTrace.AddPath(NodeFor(Source->StartNode), NodeFor(Source->EndNode), Source->Exterior);
    w->Assign(*Source);
    // The pair is what ResetTraceWalls uses to put the trace wall back on its source. Both
    // pointers are borrowed, so the plan's wall must outlive the trace's use of it.
    fTrace.TraceSources.emplace_back(w, Source);
  }
  void CopyStruct(TNetStruct* Source)
  {
    std::unique_ptr<TNetStruct> copy = Source->CreateCopy();
    if (!copy)
      return;
    // The copy is rebound to the trace and its own nodes; otherwise dragging the trace would work
    // on nodes of the plan itself.
    copy->Net = &fTrace;
    copy->Nodes.clear();
    for (const TNetPoint* n : Source->Nodes)
      copy->Nodes.push_back(NodeFor(n));
    // Columns and rows hold node pointers besides the Nodes list, so these have to be redirected
    // as well.
    if (auto* col = dynamic_cast<TNetCol*>(copy.get()))
      col->Node = copy->Nodes.empty() ? nullptr : copy->Nodes.front();
    if (auto* row = dynamic_cast<TNetRow*>(copy.get())) {
      // A row without two nodes cannot be laid out and is dropped: the copy is destroyed on return
      // and never reaches the trace.
      if (copy->Nodes.size() < 2)
        return;
      row->StartNode = copy->Nodes[0];
      row->EndNode = copy->Nodes[1];
      // The outline is worked out only after both ends point at trace nodes.
      row->UpdateOutline();
    }
    fTrace.Structs.push_back(std::move(copy));
  }

private:
  TNet& fTrace;
  // Keyed by the plan's nodes; the values are owned by the trace plan.
  std::map<const TNetPoint*, TNetPoint*> fNodes;
  std::set<const TNetPath*> fWalls;
};
} // namespace

namespace {
/// An empty trace plan sharing the plan's project, engine and thicknesses.
std::unique_ptr<TNet> NewTracePlan(TNet& Plan)
{
  auto t = std::make_unique<TNet>(Plan.Layer, Plan.Drawing, 0);
  t->Proje = Plan.Proje;
  t->Engine = Plan.GetEngine();
  t->InteriorThickness = Plan.InteriorThickness;
  t->ExteriorThickness = Plan.ExteriorThickness;
  t->BoundaryThickness = Plan.BoundaryThickness;
  StyleTrace(*t);
  return t;
}
} // namespace

std::unique_ptr<TFigure> TNet::CreateItemTrace()
{
  // Called before the drag begins, ahead of whatever change the drag will commit.
  BeforeChangeHook::Call();
  std::unique_ptr<TFigure> trace;
  if (TNetPath* w = SelectedPath()) {
    // Vents, devices, flue outlets and the wall itself get their traces
    // with the wall items' own tools; openings are dragged here.
    const bool item = (w->VentPresent && w->VentSelected) || (w->DevicePresent && w->DeviceSelected) ||
                      (w->Outlet1.Enabled && w->Outlet1.Selected) || (w->Outlet2.Enabled && w->Outlet2.Selected);
    // An item selected on the wall takes precedence: if a vent, device or outlet is both present
    // and selected, the opening gets no trace here.
    if (!item)
      if (TNetDoor* d = w->GetSelectedOpening())
        trace = std::make_unique<TDoorTrace>(this, d, w);
  }
  // A selected wall or info label is dragged as an item (its trace may
  // still be missing: then nothing moves); with neither the plan moves.
  const bool infoLabel = SelKind == skInfoLabel && SelIndex >= 0 && SelIndex < static_cast<int32_t>(InfoLabels.size());
  // Move tests this flag: when it is set, Move commits a door trace instead of shifting the whole
  // plan. Move and CommitHandleDrag clear it again.
  if (Drawing && (SelectedPath() || infoLabel))
    Drawing->ItemDragging = true;
  return trace;
}

// Builds a trace of the walls and structs attached to one node. TraceNode receives that node's
// index within the trace, or -1 for a bad index or a node with nothing attached; DragHandle then
// does nothing.
std::unique_ptr<TNet> TNet::CreateNodeTrace(int32_t NodeIndex, int32_t& TraceNode)
{
  TraceNode = -1;
  auto t = NewTracePlan(*this);
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return t;
  const TNetPoint* node = Nodes[static_cast<size_t>(NodeIndex)].get();
  TTraceCopier copier(*t);
  for (const auto& w : Paths)
    if (HasEnd(w.get(), node))
      copier.CopyWall(w.get());
  for (const auto& s : Structs)
    if (std::find(s->Nodes.begin(), s->Nodes.end(), node) != s->Nodes.end())
      copier.CopyStruct(s.get());
  // Trace nodes are numbered in the order they were copied, so the plan's index does not carry
  // over and the node is found again by its position.
  for (size_t i = 0; i < t->Nodes.size(); ++i)
    if (SamePoint(t->Nodes[i]->Point(), node->Point())) {
      TraceNode = static_cast<int32_t>(i);
      break;
    }
  t->Refresh();
  return t;
}

// Collects the straight run through Wall together with the walls that touch it, so the drag can
// show neighbours stretching. TraceWall receives the index of Wall's copy, or -1 when Wall is null
// or not found.
std::unique_ptr<TNet> TNet::CreateWallRunTrace(TNetPath* Wall, int32_t& TraceWall)
{
  TraceWall = -1;
  auto t = NewTracePlan(*this);
  if (!Wall)
    return t;
  const double angle = DirectionAngle(Wall->StartPoint(), Wall->EndPoint());
  // The walls met along the straight run from both ends, each taken once.
  std::vector<TNetPath*> met;
  std::set<const TNetPath*> seen{Wall};
  std::set<const TNetPoint*> visited;
  std::vector<const TNetPoint*> todo{Wall->StartNode, Wall->EndNode};
  while (!todo.empty()) {
    const TNetPoint* n = todo.back();
    todo.pop_back();
    // A node reached twice is skipped, so the walk ends even when the walls form a loop.
    if (!visited.insert(n).second)
      continue;
    for (const auto& w : Paths) {
      // The order of the tests matters: insert runs only for walls that end at this node, so a
      // wall is marked as seen only when it is actually met.
      if (!HasEnd(w.get(), n) || !seen.insert(w.get()).second)
        continue;
      // Each touching wall is copied, but only one within 0.001 radians of the run's line carries
      // the walk on. A wall meeting the run at a right angle is shown, yet nothing beyond its far
      // end is.
      met.push_back(w.get());
      if (LineAngleDifference(DirectionAngle(w->StartPoint(), w->EndPoint()), angle) < 0.001)
        todo.push_back(w->GetOtherPoint(n));
    }
  }
  TTraceCopier copier(*t);
  for (TNetPath* w : met)
    copier.CopyWall(w);
  copier.CopyWall(Wall);
  for (const auto& w : Paths)
    if (w.get() != Wall && w->SharesNode(Wall))
      copier.CopyWall(w.get());
  // The dragged wall is not the first one copied, so its index in the trace is found by comparing
  // ends.
  for (size_t i = 0; i < t->Paths.size(); ++i)
    if (t->Paths[i]->HasSameEnds(Wall->StartPoint(), Wall->EndPoint())) {
      TraceWall = static_cast<int32_t>(i);
      break;
    }
  t->Refresh();
  return t;
}

// Copies just the exterior walls; CreateEditTrace falls back on this for grip kinds it has no
// special trace for.
std::unique_ptr<TNet> TNet::CreateOutlineTrace()
{
  auto t = NewTracePlan(*this);
  TTraceCopier copier(*t);
  for (const auto& w : Paths)
    if (w->Exterior)
      copier.CopyWall(w.get());
  t->Refresh();
  return t;
}

// Puts the trace walls back where their sources stand. The plan itself is untouched during a drag,
// so this is the drag's starting position.
void TNet::ResetTraceWalls()
{
  for (auto& [trace, source] : TraceSources) {
    trace->StartNode->X = source->StartNode->X;
    trace->StartNode->Y = source->StartNode->Y;
    trace->EndNode->X = source->EndNode->X;
    trace->EndNode->Y = source->EndNode->Y;
  }
}

std::unique_ptr<TFigure> TNet::CreateEditTrace()
{
  TModPoint* grip = DraggedHandle();
  // Without a dragged grip, or with a label-kind grip that belongs to an item, the drag concerns
  // an item and not the plan's geometry.
  if (!grip || (grip->Kind == kLabelGrip && grip->Index != kLabelGripIndex))
    return CreateItemTrace();
  std::unique_ptr<TFigure> trace;
  if (grip->Kind == kNodeGrip) {
    int32_t at = -1;
    trace = CreateNodeTrace(grip->Index, at);
    // Data2 links the grip to its counterpart in the trace, while Index still refers to the plan.
    // DragHandle uses Data2 and CommitHandleDrag uses Index; mixing them would move the wrong node
    // or wall.
    grip->Data2 = at;
  } else if (grip->Kind == kWallRunGrip) {
    int32_t at = -1;
    // An index out of range becomes a null wall, which yields an empty trace and a Data2 of -1.
    TNetPath* w = grip->Index >= 0 && grip->Index < static_cast<int32_t>(Paths.size())
                      ? Paths[static_cast<size_t>(grip->Index)].get()
                      : nullptr;
    trace = CreateWallRunTrace(w, at);
    grip->Data2 = at;
  } else if (grip->Kind == kLabelGrip) {
    // A room label is dragged as a square of side 6 centred on its grip.
    trace = std::make_unique<TRectangle>(1, grip->X - 3, grip->Y - 3, grip->X + 3, grip->Y + 3, 1,
                                         RGBToColor(0, 255, 0), 1, clNone, Layer, 0, Drawing);
  } else {
    trace = CreateOutlineTrace();
  }
  StyleTrace(*trace);
  return trace;
}

// ---------------------------------------------------------------------------
// Drags
// ---------------------------------------------------------------------------

double TNet::TenCentimetreStep() const { return static_cast<double>(100.0L / LengthScale()); }

// Limits a drag to one axis and, when the drawing's StepOption is on, rounds its length.
// Grip.Index refers to the plan's walls, so this must be called on the plan and not on the trace.
// DragHandle and CommitHandleDrag both use it, so the drop lands where the trace showed it.
TDoublePoint TNet::ConstrainDragPoint(const TModPoint& Grip, const TDoublePoint& Start, const TDoublePoint& Mouse)
{
  double ex = std::fabs(Start.X - Mouse.X);
  double ey = std::fabs(Start.Y - Mouse.Y);
  if (Grip.Kind == kNodeGrip) {
    // The axis with the larger movement wins; on a tie X is dropped and the node moves in Y.
    if (ex > ey)
      ey = 0;
    else
      ex = 0;
  } else {
    const TNetPath* w = Grip.Index >= 0 && Grip.Index < static_cast<int32_t>(Paths.size())
                            ? Paths[static_cast<size_t>(Grip.Index)].get()
                            : nullptr;
    // A wall moves at right angles to itself.
    if (w && w->GetOrientation() != 0)
      ex = 0;
    else
      ey = 0;
  }
  // The axis that was zeroed keeps exactly the starting coordinate.
  TDoublePoint p = Start;
  if (!Drawing || !Drawing->StepOption) {
    if (ex != 0)
      p.X = Mouse.X;
    if (ey != 0)
      p.Y = Mouse.Y;
    return p;
  }
  const double h = TenCentimetreStep();
  const bool fromFace = Proje && Proje->DragStepFromWallFace();
  // The thickness shifts the point from which steps are counted: it is added to the distance
  // before rounding and taken off afterwards, or the reverse when steps are not counted from the
  // face.
  const double c = fromFace ? InteriorThickness : -InteriorThickness;
  auto step = [&](double e, double from, double to) {
    // With h = 10, a thickness of 3 and a drag of 24: from the face, 27 rounds to 30 and the
    // offset is 27; otherwise 21 rounds to 20 and the offset is 23. A remainder of exactly half a
    // step rounds up.
    double l = e + c;
    const double q = std::trunc(l / h);
    l = l - q * h < h / 2 ? q * h : (q + 1) * h;
    const double offset = l - c;
    // The offset carries no sign, since e is an absolute distance; the direction comes from
    // comparing the pointer with the start.
    return to >= from ? from + offset : from - offset;
  };
  if (ex != 0)
    p.X = step(ex, Start.X, Mouse.X);
  if (ey != 0)
    p.Y = step(ey, Start.Y, Mouse.Y);
  return p;
}

// Lines the node up with its neighbours at the other end of its walls. X and Y are judged
// separately: a node at (102, 50) with a neighbour at (100, 300) becomes (100, 50). Only Node
// moves, and each further wall is compared with the position already adjusted.
void TNet::StraightenNode(TNetPoint* Node)
{
  if (!Node)
    return;
  for (const auto& w : Paths) {
    if (!HasEnd(w.get(), Node))
      continue;
    const TNetPoint* other = w->GetOtherPoint(Node);
    if (!other || other == Node)
      continue;
    if (std::fabs(Node->X - other->X) < kStraightenReach)
      Node->X = other->X;
    if (std::fabs(Node->Y - other->Y) < kStraightenReach)
      Node->Y = other->Y;
  }
}

// Judges the plan as it stands now, so callers move the nodes first, ask, and move them back on
// false. Each wall at the node is tested against all other walls of the plan.
bool TNet::NodeMoveAllowed(const TNetPoint* Node) const
{
  auto endOnAxis = [](const TNetPath* A, const TNetPath* B) {
    // An end of A that B does not share, lying on B's axis.
    for (const TDoublePoint& p : {A->StartPoint(), A->EndPoint()}) {
      // Ends that two walls have in common are legitimate corners and must not count as a
      // collision.
      if (SamePoint(p, B->StartPoint()) || SamePoint(p, B->EndPoint()))
        continue;
      if (PointOnSegment(B->StartPoint(), B->EndPoint(), p, 1, 2.0))
        return true;
    }
    return false;
  };
  for (const auto& w : Paths) {
    if (!HasEnd(w.get(), Node))
      continue;
    for (const auto& v : Paths) {
      if (v == w)
        continue;
      TDoublePoint ip{};
      if (SegmentIntersection(w->StartPoint(), w->EndPoint(), v->StartPoint(), v->EndPoint(), ip, false, false))
        return false;
      // Tested both ways round, because either wall may have its free end on the other one's axis.
      if (endOnAxis(w.get(), v.get()) || endOnAxis(v.get(), w.get()))
        return false;
    }
  }
  return true;
}

void TNet::MoveNodeTo(TNetPoint* Node, double X, double Y)
{
  if (!Node)
    return;
  const double oldX = Node->X, oldY = Node->Y;
  Node->X = X;
  Node->Y = Y;
  // A refused move is undone without notice to the caller, who must compare coordinates to learn
  // of it.
  if (!NodeMoveAllowed(Node)) {
    Node->X = oldX;
    Node->Y = oldY;
  }
  FreeRegion();
  MarkRegionsOutdated();
}

void TNet::MoveWallBy(TNetPath* Wall, double DX, double DY)
{
  if (!Wall)
    return;
  // A wall whose two ends are the same node lists it once, or it would move by twice the distance.
  std::vector<TNetPoint*> nodes{Wall->StartNode};
  if (Wall->EndNode != Wall->StartNode)
    nodes.push_back(Wall->EndNode);
  for (TNetPoint* n : nodes) {
    n->X += DX;
    n->Y += DY;
  }
  // Both ends are moved before either is tested, so the check sees the wall in its final place and
  // not half moved. One refusal takes both back.
  if (!std::all_of(nodes.begin(), nodes.end(), [this](const TNetPoint* n) { return NodeMoveAllowed(n); }))
    for (TNetPoint* n : nodes) {
      n->X -= DX;
      n->Y -= DY;
    }
  FreeRegion();
  MarkRegionsOutdated();
}

// Moves Wall, the walls that continue it and so their shared nodes by one offset. Walls joining at
// an angle are not part of the run but stretch, as the node they share with it moves. Returns
// false for a null wall or when the checks took the move back.
bool TNet::ShiftWallRun(TNetPath* Wall, bool WithChecks, double DX, double DY)
{
  if (!Wall)
    return false;
  const double angle = DirectionAngle(Wall->StartPoint(), Wall->EndPoint());
  std::vector<TNetPoint*> nodes;
  // Each node is listed once, so the offset is applied to it once even where several walls meet.
  auto addNode = [&nodes](TNetPoint* n) {
    if (n && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
      nodes.push_back(n);
  };
  addNode(Wall->StartNode);
  addNode(Wall->EndNode);
  // Each side's walk takes every wall once, whatever loops the run closes.
  std::set<const TNetPath*> taken{Wall};
  auto walk = [&](TNetPoint* From, double Reach) {
    std::vector<TNetPoint*> todo{From};
    std::set<const TNetPoint*> visited;
    while (!todo.empty()) {
      TNetPoint* n = todo.back();
      todo.pop_back();
      if (!visited.insert(n).second)
        continue;
      for (const auto& w : Paths) {
        if (!HasEnd(w.get(), n) || taken.count(w.get()))
          continue;
        // The angle is compared with Wall itself and not with the previous wall, so small bends
        // cannot add up along the run.
        if (LineAngleDifference(DirectionAngle(w->StartPoint(), w->EndPoint()), angle) > Reach)
          continue;
        taken.insert(w.get());
        TNetPoint* far = w->GetOtherPoint(n);
        addNode(far);
        todo.push_back(far);
      }
    }
  };
  // The start side accepts a bend of about two degrees, the end side practically none. Both walks
  // share the taken set, so walls claimed by the first are left out of the second.
  walk(Wall->StartNode, kRunBendAtStart);
  walk(Wall->EndNode, 0.001);
  for (TNetPoint* n : nodes) {
    n->X += DX;
    n->Y += DY;
  }
  bool moved = true;
  // Without checks the run moves regardless, which is how DragHandle lets the trace follow the
  // pointer; CommitHandleDrag asks for the checks on the real plan.
  if (WithChecks && !std::all_of(nodes.begin(), nodes.end(), [this](const TNetPoint* n) { return NodeMoveAllowed(n); })) {
    for (TNetPoint* n : nodes) {
      n->X -= DX;
      n->Y -= DY;
    }
    moved = false;
  }
  FreeRegion();
  MarkRegionsOutdated();
  return moved;
}

// Moves the free end of the selected wall by deleting the wall and drawing it anew from its fixed
// end to P. With no wall selected or a bad index nothing happens.
void TNet::RecreateFreeEndWall(int32_t NodeIndex, const TDoublePoint& P)
{
  TNetPath* w = SelectedPath();
  if (!w || NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return;
  TNetPoint* node = Nodes[static_cast<size_t>(NodeIndex)].get();
  TNetPoint* other = w->GetOtherPoint(node);
  // If the selected wall does not end at this node, redrawing it would be wrong, so the node is
  // simply moved.
  if (!HasEnd(w, node) || !other) {
    MoveNodeTo(node, P.X, P.Y);
    return;
  }
  // Kept by value, so it does not depend on the node still existing after DeletePath.
  const TDoublePoint from = other->Point();
  try {
    DeletePath(w);
  } catch (const OXException&) {
    // The service box's wall stays: its end simply moves.
    MoveNodeTo(node, P.X, P.Y);
    return;
  }
  // The old index no longer stands for the deleted wall; the selection is set again only if a new
  // wall was created.
  SelIndex = 0;
  if (TNetPath* added = AddPathPolyline({from, P})) {
    SelKind = skWall;
    SelIndex = IndexOfPath(added) + 1;
  }
}

// Updates the trace for the current pointer position and leaves the plan's geometry to
// CommitHandleDrag. Which branch runs depends on the grip's kind and on the type of trace that
// CreateEditTrace made.
void TNet::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y, TFigure* Trace)
{
  if (!Grip || !Trace)
    return;
  const TDoublePoint g = DoublePoint(Grip->X, Grip->Y);
  const TDoublePoint m = DoublePoint(X, Y);
  auto* plan = dynamic_cast<TNet*>(Trace);
  if (Grip->Kind == kNodeGrip && plan) {
    // Data2 is -1 when the trace holds no counterpart of the node.
    if (Grip->Data2 < 0 || Grip->Data2 >= static_cast<int32_t>(plan->Nodes.size()))
      return;
    TNetPoint* n = plan->Nodes[static_cast<size_t>(Grip->Data2)].get();
    const TDoublePoint p = ConstrainDragPoint(*Grip, g, m);
    n->X = p.X;
    n->Y = p.Y;
    // Run on the trace, so the node lines up only with the walls copied into it.
    plan->StraightenNode(n);
    plan->Refresh();
  } else if (Grip->Kind == kWallRunGrip && plan) {
    if (Grip->Data2 < 0 || Grip->Data2 >= static_cast<int32_t>(plan->Paths.size()))
      return;
    // The offset is measured from the drag's start, so each step begins from the original
    // position. Without this, offsets of 5 and then 8 would put the run at 13.
    plan->ResetTraceWalls();
    const TDoublePoint p = ConstrainDragPoint(*Grip, g, m);
    plan->ShiftWallRun(plan->Paths[static_cast<size_t>(Grip->Data2)].get(), false, p.X - g.X, p.Y - g.Y);
    plan->Refresh();
  } else if (Grip->Kind == kLabelGrip && Grip->Index == kLabelGripIndex) {
    // The rectangle follows the pointer from where the drag began.
    const double dx = X - g.X, dy = Y - g.Y;
    Trace->SetPoint(1, DoublePoint(g.X - 3 + dx, g.Y - 3 + dy));
    Trace->SetPoint(2, DoublePoint(g.X + 3 + dx, g.Y - 3 + dy));
    Trace->SetPoint(3, DoublePoint(g.X + 3 + dx, g.Y + 3 + dy));
    Trace->SetPoint(4, DoublePoint(g.X - 3 + dx, g.Y + 3 + dy));
  } else if (auto* door = dynamic_cast<TDoorTrace*>(Trace)) {
    door->UpdatePosition(X, Y);
  } else {
    TFigure::DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
  }
}

void TNet::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  // Cleared before the grip is looked at, so the flag does not stay set when there is nothing to
  // commit.
  if (Drawing)
    Drawing->ItemDragging = false;
  if (!Grip)
    return;
  const TDoublePoint g = DoublePoint(Grip->X, Grip->Y);
  const TDoublePoint m = DoublePoint(X, Y);
  if (Grip->Kind == kNodeGrip) {
    if (Grip->Index < 0 || Grip->Index >= static_cast<int32_t>(Nodes.size()))
      return;
    const TDoublePoint p = ConstrainDragPoint(*Grip, g, m);
    TNetPoint* node = Nodes[static_cast<size_t>(Grip->Index)].get();
    auto* plan = dynamic_cast<TNet*>(Trace);
    // A trace with a single wall means that the node is the free end of that wall; with more walls
    // the node is shared and has to be moved in place.
    if (plan && plan->Paths.size() == 1) {
      RecreateFreeEndWall(Grip->Index, p);
      // The wall was deleted and redrawn, so the old pointer may be stale and the node is looked
      // up by position. StraightenNode accepts null if none is found.
      node = FindNodeAt(p);
    } else {
      MoveNodeTo(node, p.X, p.Y);
    }
    StraightenNode(node);
    Refresh();
  } else if (Grip->Kind == kWallRunGrip) {
    if (Grip->Index < 0 || Grip->Index >= static_cast<int32_t>(Paths.size()))
      return;
    const TDoublePoint p = ConstrainDragPoint(*Grip, g, m);
    ShiftWallRun(Paths[static_cast<size_t>(Grip->Index)].get(), true, p.X - g.X, p.Y - g.Y);
    Refresh();
  } else if (Grip->Kind == kLabelGrip && Grip->Index == kLabelGripIndex) {
    if (Grip->Data1 < 0 || Grip->Data1 >= static_cast<int32_t>(Rooms.size()))
      return;
    TNetRegion* room = Rooms[static_cast<size_t>(Grip->Data1)].get();
    // The drag's distance is added to the offset the label already had; LabelPoint itself stays.
    // The label is neither held to one axis nor rounded to steps.
    room->LabelOffsetX += X - g.X;
    room->LabelOffsetY += Y - g.Y;
    room->ValidateLabelOffset();
  } else if (auto* door = dynamic_cast<TDoorTrace*>(Trace)) {
    door->Commit();
  }
}

// ---------------------------------------------------------------------------
// Moves and transforms
// ---------------------------------------------------------------------------

void TNet::Move(double DX, double DY)
{
  // An item drag ends here without shifting the plan: only a door trace held by the control is
  // committed.
  if (Drawing && Drawing->ItemDragging) {
    Drawing->ItemDragging = false;
    if (auto* control = dynamic_cast<TVectrune*>(Drawing))
      if (auto* door = dynamic_cast<TDoorTrace*>(control->ToolTrace()))
        door->Commit();
  } else {
    // Walls take their ends from the nodes and follow by themselves. Stairs and room label points
    // hold coordinates of their own and must be moved along; label offsets are relative and stay.
    for (const auto& n : Nodes) {
      n->X += DX;
      n->Y += DY;
    }
    for (const auto& s : Stairs)
      s->Move(DX, DY);
    for (const auto& r : Rooms) {
      r->LabelPoint.X += DX;
      r->LabelPoint.Y += DY;
    }
    FreeRegion();
  }
  RefreshShapes(GetEngine());
  NoteGeometryChange();
}

void TNet::Rotate(const TDoublePoint& Centre, double AAngle)
{
  BeforeChangeHook::Call();
  for (const auto& n : Nodes) {
    const TDoublePoint p = RotatePoint(Centre, n->Point(), AAngle);
    n->X = p.X;
    n->Y = p.Y;
  }
  for (const auto& s : Stairs)
    s->Rotate(Centre, AAngle);
  // A column stands on a single node, so its direction does not follow from the rotated nodes and
  // its angle is turned separately.
  for (const auto& s : Structs)
    if (auto* col = dynamic_cast<TNetCol*>(s.get()))
      col->Angle = NormalizeAngle(col->Angle + AAngle);
  FreeRegion();
  RefreshShapes(GetEngine());
  NoteGeometryChange();
}

void TNet::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  for (const auto& n : Nodes) {
    const TDoublePoint p = ScalePoint(Origin, n->Point(), SX, SY);
    n->X = p.X;
    n->Y = p.Y;
  }
  FreeRegion();
  RefreshShapes(GetEngine());
  NoteGeometryChange();
}

namespace {
/// A wall's ends and properties, kept apart from the plan while it changes.
struct TWallCopy {
  TDoublePoint A, B;
  // Owned by the temporary plan in Mirror, so a copy must not be used after that plan is gone.
  TNetPath* Props;
  bool Exterior;
};
// Column tells how to read the rest: a column uses A, Angle, Width, Depth and Align; a beam uses
// A, B and Width.
struct TStructCopy {
  bool Column;
  TDoublePoint A, B;
  double Angle, Width, Depth;
  uint8_t Align;
};
struct TRoomCopy {
  // Already in the target position, unlike the ends of walls and structs, which are converted when
  // they are added.
  TDoublePoint Anchor;
  uint8_t Kind;
  QString Name;
};
} // namespace

// Copies the unit or outline found by the last HitTest to the other side of the line A-B. It first
// gathers walls, structs and rooms by value, then adds them, rebuilds the regions and finally
// names the new rooms. A unit without walls gives way to the outline.
void TNet::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TNetRegion* source = nullptr;
  std::vector<TNetPath*> walls;
  if (HitUnit) {
    HitUnit->CollectPathsInside(walls);
    if (!walls.empty())
      source = HitUnit;
  }
  if (!source && HitOutline) {
    walls.clear();
    HitOutline->CollectPathsInside(walls);
    source = HitOutline;
  }
  if (!source)
    return;
  const bool moved = Drawing && (Drawing->DragOptions & 1);
  // Units keep no label point of their own: the region's is worked out.
  const TDoublePoint label = MirrorPoint(source->GetLabelPoint(), A, B);
  // Together with label this gives a line through the copy's label point, parallel to A-B.
  const TDoublePoint labelB = DoublePoint(label.X + B.X - A.X, label.Y + B.Y - A.Y);
  // Mirroring twice about parallel lines amounts to a shift, so in the moved case the copy keeps
  // its handedness. With the axis on X = 0 and the label at X = 40, the second line is X = -40: a
  // point at X = 50 goes to -50 and then to -30, a shift of -80.
  auto place = [&](const TDoublePoint& P) {
    const TDoublePoint q = MirrorPoint(P, A, B);
    return moved ? MirrorPoint(q, label, labelB) : q;
  };

  // What is copied, kept aside: the walls may be cut and merged on the way.
  TNet store(nullptr, nullptr, 1);
  std::vector<TWallCopy> wallCopies;
  for (TNetPath* w : walls) {
    // Each wall gets two nodes of its own in the store, so its stored properties do not depend on
    // what happens to the plan's walls later.
    TNetPath* props = store.AddPath(store.AddNode(w->StartPoint()), store.AddNode(w->EndPoint()), w->Exterior);
    props->Assign(*w);
    wallCopies.push_back({w->StartPoint(), w->EndPoint(), props, w->Exterior != 0});
  }
  std::set<const TNetPoint*> copiedNodes;
  for (TNetPath* w : walls) {
    copiedNodes.insert(w->StartNode);
    copiedNodes.insert(w->EndNode);
  }
  std::vector<TStructCopy> structCopies;
  for (const auto& s : Structs) {
    // A struct is copied only if all its nodes belong to copied walls; one that reaches outside
    // the source is left out.
    if (s->Nodes.empty() || !std::all_of(s->Nodes.begin(), s->Nodes.end(),
                                         [&](const TNetPoint* n) { return n && copiedNodes.count(n); }))
      continue;
    if (auto* col = dynamic_cast<TNetCol*>(s.get()))
      structCopies.push_back({true, col->Node->Point(), {}, col->Angle, col->Width, col->Depth, col->Align});
    else if (auto* row = dynamic_cast<TNetRow*>(s.get()); row && row->StartNode && row->EndNode)
      structCopies.push_back({false, row->StartNode->Point(), row->EndNode->Point(), 0, row->Width, 0, 0});
  }
  std::vector<TRoomCopy> roomCopies;
  const bool fromUnit = source == HitUnit;
  // Read now, because the regions are rebuilt further down before the value is used.
  const uint8_t unitKind = source->UnitKind;
  if (fromUnit) {
    std::vector<TNetRegion*> rooms;
    source->CollectRoomsInside(rooms);
    for (TNetRegion* r : rooms)
      roomCopies.push_back({place(r->LabelPoint), r->Kind, r->Name});
  }

  // Called once for the whole operation, before the first change; the suspension then covers the
  // block in which the pieces are added.
  BeforeChangeHook::Call();
  int32_t failed = 0;
  {
    BeforeChangeHook::Suspend quiet;
    for (const TWallCopy& c : wallCopies) {
      // Caught for each wall, so one that cannot be added does not stop the others.
      try {
        if (TNetPath* w = AddPathPolyline({place(c.A), place(c.B)}, false, true)) {
          w->Assign(*c.Props);
          // A true mirror image turns an arc's bulge to the other side; a shifted copy keeps it.
          if (!moved)
            w->ArcReversed = w->ArcReversed ? 0 : 1;
        }
      } catch (const OXException&) {
        ++failed;
      }
    }
    for (const TWallCopy& c : wallCopies) {
      if (!c.Exterior)
        continue;
      // Adding later walls may have altered earlier ones, so exterior walls get their properties
      // again once all are in place. A wall no longer found between its two ends is passed over.
      if (TNetPath* w = FindPathBySegment(place(c.A), place(c.B))) {
        w->Assign(*c.Props);
        // Taken from the stored value and not from the wall, so a second pass cannot flip the arc
        // back.
        if (!moved)
          w->ArcReversed = c.Props->ArcReversed ? 0 : 1;
      }
    }
    for (const TStructCopy& s : structCopies) {
      try {
        if (s.Column) {
          if (TNetCol* col = AddColumnAt(place(s.A))) {
            col->Angle = s.Angle;
            col->Width = s.Width;
            col->Depth = s.Depth;
            col->Align = s.Align;
          }
        } else if (TNetRow* row = AddBeam(place(s.A), place(s.B))) {
          row->Width = s.Width;
        }
      } catch (const OXException&) {
        ++failed;
      }
    }
    Refresh();
    // The copied rooms exist as regions only after this, so it has to come before GetRoomAt.
    RebuildRegions(GetEngine(), true);
    bool first = true;
    for (const TRoomCopy& c : roomCopies) {
      TNetRegion* r = GetRoomAt(c.Anchor);
      if (!r)
        continue;
      r->Kind = c.Kind;
      r->Name = c.Name;
      // The unit's kind is set once, through the first copied room that was found again.
      if (first) {
        first = false;
        for (const auto& u : Units)
          if (u->ContainsPoint(c.Anchor.X, c.Anchor.Y))
            u->UnitKind = unitKind;
      }
    }
    FitColumns();
    FreeRegion();
    RebuildRegions(GetEngine(), false);
  }
  // Thrown only after the rest is finished, so the pieces that could be added remain in the plan.
  if (failed > 0)
    throw OXException(QStringLiteral("Kopyalanamayan duvar sayısı: %1").arg(failed));
}

// ---------------------------------------------------------------------------
// Bounds, regions and the double click
// ---------------------------------------------------------------------------

namespace {
/// The extent of the nodes (without those 10000 or more out when SkipFar);
/// the outputs stay as they were when no node counts.
void NodeBounds(const std::vector<std::unique_ptr<TNetPoint>>& Nodes, bool SkipFar, double& MaxX, double& MaxY,
                double& MinX, double& MinY)
{
  bool any = false;
  for (const auto& n : Nodes) {
    // One coordinate far out is enough to leave the node out: (12000, 5) is skipped.
    if (SkipFar && (std::fabs(n->X) >= kFarNode || std::fabs(n->Y) >= kFarNode))
      continue;
    // The first node that counts sets all four limits, so whatever the caller had in them does not
    // widen the result.
    if (!any) {
      MaxX = MinX = n->X;
      MaxY = MinY = n->Y;
      any = true;
      continue;
    }
    MaxX = std::max(MaxX, n->X);
    MinX = std::min(MinX, n->X);
    MaxY = std::max(MaxY, n->Y);
    MinY = std::min(MinY, n->Y);
  }
}
} // namespace

void TNet::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  NodeBounds(Nodes, true, MaxX, MaxY, MinX, MinY);
}

void TNet::GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (TNetPath* w = SelectedPath()) {
    // The argument order differs here: MinY comes before MinX.
    w->GetFaceBounds(MaxX, MaxY, MinY, MinX);
    return;
  }
  if (SelKind == skStruct && SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Structs.size())) {
    Structs[static_cast<size_t>(SelIndex - 1)]->GetBounds(MaxX, MaxY, MinX, MinY);
    return;
  }
  if (SelKind == skStairs && SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Stairs.size())) {
    Stairs[static_cast<size_t>(SelIndex - 1)]->GetBounds(MaxX, MaxY, MinX, MinY);
    return;
  }
  if (TNetRegion* r = GetSelectedRegion()) {
    // Regions take the minimum pair first, unlike the other calls in this method.
    r->GetBounds(MinX, MinY, MaxX, MaxY);
    return;
  }
  if (SelKind == skInfoLabel && SelIndex >= 0 && SelIndex < static_cast<int32_t>(InfoLabels.size()) &&
      InfoLabels[static_cast<size_t>(SelIndex)]) {
    TDoublePoint tl, br;
    InfoLabels[static_cast<size_t>(SelIndex)]->GetBounds(tl, br);
    // The two corners are sorted, so the result does not depend on which of them is the smaller.
    MinX = std::min(tl.X, br.X);
    MaxX = std::max(tl.X, br.X);
    MinY = std::min(tl.Y, br.Y);
    MaxY = std::max(tl.Y, br.Y);
    return;
  }
  // With nothing selected the far nodes count too, unlike in GetBounds.
  NodeBounds(Nodes, false, MaxX, MaxY, MinX, MinY);
}

void TNet::OffsetRegion(int32_t DX, int32_t DY)
{
  TFigure::OffsetRegion(DX, DY);
  // A region that has not been built yet is empty and is skipped.
  auto shift = [DX, DY](std::optional<TRegion>& R) {
    if (R)
      R->Offset(DX, DY);
  };
  if (TNetRegion* r = GetSelectedRegion())
    shift(r->DisplayRegion);
  else if (TNetPath* w = SelectedPath())
    shift(w->Region);
  else if (SelKind == skStruct && SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Structs.size()))
    shift(Structs[static_cast<size_t>(SelIndex - 1)]->Region);
  // These lists are shifted whatever is selected, while the chain above shifts at most one
  // selected element.
  for (auto* list : {&Units, &Outlines, &Outlines2})
    for (const auto& r : *list)
      shift(r->DisplayRegion);
}

bool TNet::EditDialog()
{
  TNetPath* w = SelectedPath();
  // In site plan mode the double click edits the selected wall's street name and never splits it.
  // Cancelling the prompt leaves the name alone and returns false.
  if (SitePlanMode && w) {
    QString name = w->StreetName;
    if (!InputString(QStringLiteral("Cadde-Sokak İsmi"), QStringLiteral("Lütfen Cadde veya Sokak ismini Giriniz"),
                     name))
      return false;
    w->StreetName = name;
    MarkRegionsOutdated();
    return true;
  }
  if (!w || GetSelectedPlainPath() != w)
    return false;
  // The wall is split where the mouse went down; without a drawing there is no such point and the
  // wall's start is used.
  SplitSelectedPathAt(Drawing ? Drawing->MouseDownPoint : w->StartPoint());
  return true;
}

std::unique_ptr<TNet> TNet::CreateFromTrace(TVRDrawing* Box, TLayer* ALayer)
{
  auto plan = std::make_unique<TNet>(ALayer, Box, 1);
  plan->RebuildRegions(plan->GetEngine(), false);
  return plan;
}

// Only sets the flag and frees the plan's own region; no regions are rebuilt here, so it can
// follow each edit cheaply.
void TNet::MarkRegionsOutdated()
{
  RegionsOutdated = 1;
  FreeRegion();
}
