// Grips, grip drags, the polyline tool, vertex and segment editing and the
// polyline's context menu.

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRMarkerRun.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRPrompts.h"

#if __has_include("cad/figures/TPattern.h")
#include "cad/figures/TPattern.h"
// Reading a pattern's Name needs the complete TPattern class, which TPolyline.h only declares.
// Without its header the Pen Pattern menu offers just "No Pattern" and choosing a pattern by tag
// is compiled out.
#define ORNAVEX_HAVE_PATTERN 1
#endif

namespace {
constexpr int32_t kPolylineGripSize = 2;
// How near (in drawing units, in X and in Y) a click must come to vertex 1
// to close the outline being drawn.
constexpr double kCloseSnap = 3.0;

// Menu item offsets from MenuTagBase.
enum : int32_t {
  miCurveAll = 0,
  miLineAll = 1,
  miOpen = 2,
  miClose = 3,
  miControlLine = 4,
  miTangent = 5,
  miBroken = 6,
  miInsertKnot = 7,
  miDeleteKnot = 8,
  miLinear = 9,
  miCurve = 10,
  miArc = 11,
  miInvertArc = 12,
  miNoPattern = 13,
  miDivide = 14,
  miDimension = 15,
  miRoundCorner = 16,
  miSegmentedDraw = 17,
  // Line patterns take offsets 25 to 99, so at most 75 are listed; brush patterns take 101 to 199,
  // at most 99. BuildContextMenu cuts its loops to these limits and RunContextMenuItem decodes
  // with the same ones, so a new fixed item must stay out of both blocks.
  miPatternBase = 25,
  miNoBrushPattern = 100,
  miBrushPatternBase = 101,
  kMenuTagRange = 200,
};

// The tag travels in the action's data. An item passed as Checked becomes checkable even when
// Checkable is false, and it is made checkable first because a check mark needs a checkable
// action.
QAction* AddItem(QMenu* Menu, const QString& Caption, int32_t Tag, bool Checked = false, bool Checkable = false)
{
  // Parented to the menu, which owns and frees it.
  auto* action = new QAction(Caption, Menu);
  action->setData(Tag);
  if (Checkable || Checked) {
    action->setCheckable(true);
    action->setChecked(Checked);
  }
  Menu->addAction(action);
  return action;
}

} // namespace

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TPolyline::BuildEditHandles(std::vector<TModPoint*>& List)
{
  // Grips are made by the drawing, so a polyline without one, such as the trace from
  // CreateEditTrace, gets none.
  if (!Drawing)
    return;
  for (int32_t i = 1; i <= PointCount; ++i) {
    const TPlSegment* seg = Segment(i);
    // The last vertex's segment is the closing one, so its curve handles appear only while the
    // polyline is closed.
    const bool inUse = i < PointCount || Closed;
    if (seg && seg->Kind == skCurve && inUse) {
      // A curve handle's index packs its vertex and side: 10 * vertex + 2 for the outgoing handle,
      // + 1 for the incoming one. Segment 3 thus gives 32 at its start and 41 at its end, and
      // DragCurveHandle, DragHandle and DrawHandles unpack it with / 10 and % 10.
      List.push_back(Drawing->AddModPoint(this, gkCurveHandle, false, false, 0, 0, 10 * i + 2, seg->Control1.X,
                                          seg->Control1.Y, kPolylineGripSize, clRed, 0));
      // The closing segment ends at vertex 1, hence 11; the general formula would name a vertex
      // past the last one.
      const int32_t far = i == PointCount ? 11 : 10 * (i + 1) + 1;
      List.push_back(Drawing->AddModPoint(this, gkCurveHandle, false, false, 0, 0, far, seg->Control2.X,
                                          seg->Control2.Y, kPolylineGripSize, clRed, 0));
    } else if (seg && seg->Kind == skArc) {
      List.push_back(Drawing->AddModPoint(this, gkArcCentre, false, false, 0, 0, i, seg->Control1.X,
                                          seg->Control1.Y, kPolylineGripSize, clGreen, 0));
    }
    const TDoublePoint p = GetPoint(i);
    List.push_back(
        Drawing->AddModPoint(this, gkVertex, false, false, 0, 0, i, p.X, p.Y, kPolylineGripSize, clBlue, 1));
  }
}

// Clicking a vertex grip makes its vertex the active one. The context menu then edits that vertex
// or the segment starting there, and DrawHandles shows the control lines belonging to it. Clicks
// on curve handles and arc centres leave the active vertex as it was.
void TPolyline::HandleClicked(TModPoint* Grip)
{
  if (!Grip || Grip->Kind != gkVertex)
    return;
  Grip->Color = clRed;
  ActiveVertex = Grip->Index;
}

void TPolyline::ResetHandle(TModPoint* Grip)
{
  // Only the colour goes back. ActiveVertex stays, so menu commands still act on the vertex
  // clicked last.
  if (Grip && Grip->Kind == gkVertex)
    Grip->Color = clBlue;
}

void TPolyline::DrawHandles(TVRDrawEngine& Engine, bool Grayed)
{
  // While rotating, the base class draws all the grips, and the attached figures below are not
  // reached from here.
  if (RotateMode) {
    TFigure::DrawHandles(Engine, Grayed);
    return;
  }
  // The grip walk's run when it vouched for this polyline, else one of its
  // own; either is paused before a line or marker is drawn through the
  // engine (which sets only its pen, mode and brush).
  TMarkerRun* walk = TGripRun::For(static_cast<const TFigure*>(this), Engine);
  if (Selected()) {
    const TColor color = Grayed ? clSilver : clRed;
    auto draw = [&](TMarkerRun& run) {
      for (const TModPoint* g : Handles) {
        if (!g || !g->Visible || (g->DetailOnly && !InDetail))
          continue;
        if (g->Kind == gkVertex || g->Kind == gkBox) {
          // The dotted line marks the segment that the menu's segment commands would change.
          // NextVertex wraps, so from the last vertex it leads to vertex 1.
          if (g->Index == ActiveVertex && PointCount >= 2) {
            const TDoublePoint n = GetPoint(NextVertex(g->Index));
            run.Pause();
            Engine.DrawLineWithEndsXY(color, 1, g->X, g->Y, n.X, n.Y, psDot, rsNone, 0, 0, false);
          }
          run.Draw(g->Shape, Grayed ? clSilver : g->Color, g->X, g->Y, 0, g->Size, false);
        } else if (g->Kind == gkCurveHandle) {
          // Dividing by 10 drops the side digit, so both the incoming and the outgoing handle of
          // the active vertex are drawn, each tied to the vertex by a line. Handles of other
          // vertices stay hidden.
          const int32_t v = g->Index / 10;
          if (v == ActiveVertex) {
            const TDoublePoint p = GetPoint(v);
            run.Pause();
            Engine.DrawMarker(g->Shape, color, g->X, g->Y, 0, g->Size, false);
            Engine.DrawLineWithEndsXY(color, 1, g->X, g->Y, p.X, p.Y, PenStyle, rsNone, 0, 0, false);
          }
        } else if (g->Kind == gkArcCentre) {
          // An arc's centre grip carries the number of its start vertex, so it shows only while
          // that vertex is active, with a radius line to each end of the arc.
          if (g->Index == ActiveVertex) {
            const TDoublePoint v = GetPoint(g->Index);
            const TDoublePoint w = GetPoint(NextVertex(g->Index));
            run.Pause();
            Engine.DrawMarker(g->Shape, color, g->X, g->Y, 0, g->Size, false);
            Engine.DrawLineWithEndsXY(color, 1, g->X, g->Y, v.X, v.Y, psSolid, rsNone, 0, 0, false);
            Engine.DrawLineWithEndsXY(color, 1, g->X, g->Y, w.X, w.Y, psSolid, rsNone, 0, 0, false);
          }
        } else {
          run.Draw(g->Shape, Grayed ? clSilver : g->Color, g->X, g->Y, 0, g->Size, false);
        }
      }
    };
    TMarkerRun::With(walk, Engine, draw);
  }
  if (AttachedFigures.empty())
    return;
  // Attached figures of any class draw as they will.
  if (walk)
    walk->Interrupt();
  for (auto& f : AttachedFigures)
    f->DrawHandles(Engine, Grayed);
}

// ---------------------------------------------------------------------------
// Grip drags
// ---------------------------------------------------------------------------

void TPolyline::DragCurveHandle(TModPoint& Grip, double X, double Y)
{
  int32_t v = Grip.Index / 10;
  const int32_t side = Grip.Index % 10;
  // Index 11 is the far handle of the closing segment: vertex 1's incoming one.
  if (v < 1 || v > PointCount)
    return;
  const TDoublePoint vertex = GetPoint(v);
  TDoublePoint in, out;
  GetKnotControls(v, in, out);
  // The incoming handle belongs to the segment before the vertex and the outgoing one to the
  // segment starting at it, while the Smooth flag for both is kept on the latter.
  const TPlSegment* seg = Segment(v);
  const TPlSegment* before = Segment(PrevVertex(v));
  const bool smooth = seg && seg->Smooth;
  if (side == 1) {
    // The old direction has to be taken before the handle is overwritten. The opposite handle then
    // turns by the same angle and keeps its own length: around (0, 0), dragging in from (-10, 0)
    // to (0, -10) is a quarter turn, which takes out from (20, 0) to (0, 20).
    const double a0 = DirectionAngle(vertex, in);
    in = DoublePoint(X, Y);
    if (smooth && seg->Kind == skCurve)
      out = RotatePoint(vertex, out, DirectionAngle(vertex, in) - a0);
  } else {
    const double a0 = DirectionAngle(vertex, out);
    out = DoublePoint(X, Y);
    // The incoming point is a curve handle only if the segment before is a curve. For an arc the
    // same field holds the centre, which must not turn with the handle.
    if (smooth && before && before->Kind == skCurve)
      in = RotatePoint(vertex, in, DirectionAngle(vertex, out) - a0);
  }
  SetKnotControls(v, in, out);
}

void TPolyline::DragArcCentre(int32_t i, double X, double Y)
{
  TPlSegment* seg = Segment(i);
  if (!seg)
    return;
  const TDoublePoint v = GetPoint(i);
  const TDoublePoint w = GetPoint(NextVertex(i));
  const TDoublePoint m = MidPoint(v, w);
  // A centre must stay equally far from both ends, so the mouse point is moved onto the chord's
  // perpendicular bisector. The old centre and the chord's midpoint define that line: for ends (0,
  // 0) and (10, 0) and centre (5, 3), a mouse at (9, 7) gives (5, 7). In a half circle the two
  // points coincide and define no line, so the bisector is found from the ends instead.
  if (!SamePoint(seg->Control1, m))
    ProjectOntoLine(m, seg->Control1, X, Y);
  else
    SnapOntoBisector(v, w, X, Y);
  seg->Control1 = DoublePoint(X, Y);
  // Both control points of an arc hold its centre and have to be written together.
  seg->Control2 = seg->Control1;
  FreeRegion();
}

namespace {
// The change a grip drag makes, on the trace while dragging and on the
// polyline at the drop.
void ApplyPolylineGrip(TPolyline& Target, TModPoint& Grip, double X, double Y,
                       void (TPolyline::*Curve)(TModPoint&, double, double),
                       void (TPolyline::*Arc)(int32_t, double, double))
{
  // DragCurveHandle and DragArcCentre are private, so this free function cannot name them; the
  // callers, being members, pass them in as member pointers.
  switch (Grip.Kind) {
  case gkVertex:
  case gkBox: {
    const int32_t i = Grip.Index;
    if (i < 1 || i > Target.PointCount)
      return;
    // The old position is read before SetPoint replaces it, because MoveKnotControls needs the
    // shift to carry the curve handles along and give neighbouring arcs a new centre.
    const TDoublePoint old = Target.GetPoint(i);
    Target.SetPoint(i, DoublePoint(X, Y));
    Target.MoveKnotControls(i, X - old.X, Y - old.Y);
    Target.FreeRegion();
    break;
  }
  case gkCurveHandle: (Target.*Curve)(Grip, X, Y); break;
  case gkArcCentre: (Target.*Arc)(Grip.Index, X, Y); break;
  default: break;
  }
}
} // namespace

void TPolyline::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  // During a drag the change goes to the trace and this polyline stays untouched; without a trace
  // the polyline itself is changed. A trace that is not a polyline gives a null target and nothing
  // happens.
  auto* target = dynamic_cast<TPolyline*>(Trace ? Trace : this);
  if (!Grip || !target)
    return;
  // These two settings let the trace draw the control lines of the vertex being dragged; for a
  // curve handle that vertex is the index without its side digit, 3 for 32.
  target->HandleDragTrace = 1;
  if (Grip->Kind == gkVertex || Grip->Kind == gkArcCentre)
    target->ActiveVertex = Grip->Index;
  else if (Grip->Kind == gkCurveHandle)
    target->ActiveVertex = Grip->Index / 10;
  ApplyPolylineGrip(*target, *Grip, X, Y, &TPolyline::DragCurveHandle, &TPolyline::DragArcCentre);
}

void TPolyline::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                 TFigure*)
{
  if (!Grip)
    return;
  // The drop is applied afresh to this polyline as one move from its old state to the drop point;
  // nothing is copied back from the trace.
  ApplyPolylineGrip(*this, *Grip, X, Y, &TPolyline::DragCurveHandle, &TPolyline::DragArcCentre);
  // Dropping the first or last vertex with both Shift and Ctrl held also asks the drawing to join
  // that end, after the vertex has reached its new place.
  const bool endGrip = Grip->Kind == gkVertex && (Grip->Index == 1 || Grip->Index == PointCount);
  TVRDrawing* drawing = ADrawing ? ADrawing : Drawing;
  if (endGrip && (Shift & ssShift) && (Shift & ssCtrl) && drawing)
    drawing->JoinLineEnd(this, Grip->Index, DoublePoint(X, Y));
  FreeRegion();
  Modified = 1;
}

std::unique_ptr<TFigure> TPolyline::CreateEditTrace()
{
  TDoublePointArr pts;
  GetPointArray(pts);
  auto trace = std::make_unique<TPolyline>(pts, 1, psDash, clLime, bsClear, clWhite, rsNone, Closed != 0, nullptr, 0,
                                           nullptr);
  // The constructor makes line segments only. Copying the real ones keeps curves and arcs visible,
  // and the unchanged numbering lets the polyline's grip indexes address the trace directly.
  trace->CopySegmentsFrom(*this);
  trace->ActiveVertex = ActiveVertex;
  trace->SetRotationCenter(RotationCenter());
  trace->VertZero = VertZero;
  trace->HorzZero = HorzZero;
  return trace;
}

// ---------------------------------------------------------------------------
// Tool
// ---------------------------------------------------------------------------

bool TPolyline::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  TDoublePoint p = DoublePoint(X, Y);
  const TDoublePoint first = GetPoint(1);
  if (PointCount > 2 && std::fabs(p.X - first.X) <= kCloseSnap && std::fabs(p.Y - first.Y) <= kCloseSnap)
    p = first;
  // StartTool has already put two vertices at the first click, so that click adds nothing.
  if (ClickCount <= 1)
    return false;
  // Click n fixes vertex n and starts the next rubber-band vertex n + 1 on the same spot. A second
  // click at (100, 0) sets vertices 2 and 3 there and raises the count from 2 to 3.
  ++PointCount;
  SetPoint(ClickCount, p);
  SetBasePoint(ClickCount, p);
  SetPoint(ClickCount + 1, p);
  SetBasePoint(ClickCount + 1, p);
  PointCount = std::max(PointCount, ClickCount + 1);
  // Exact comparison is enough, since a click within the snap distance was replaced by vertex 1
  // itself. Returning true after closing leaves two copies of vertex 1 at the end of the trace,
  // the two vertices CreateFromTrace drops.
  if (p.X == first.X && p.Y == first.Y && ClickCount > 2) {
    Closed = 1;
    return true;
  }
  return false;
}

void TPolyline::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  if (ClickCount < 1)
    return;
  TDoublePoint p = DoublePoint(X, Y);
  const TDoublePoint first = GetPoint(1);
  if (PointCount > 2 && std::fabs(p.X - first.X) <= kCloseSnap && std::fabs(p.Y - first.Y) <= kCloseSnap)
    p = first;
  // Only the rubber-band vertex after the last click moves. It snaps to vertex 1 by the same test
  // as ToolMouseUp, so the trace shows beforehand that a click would close it.
  SetPoint(ClickCount + 1, p);
  SetBasePoint(ClickCount + 1, p);
  PointCount = std::max(PointCount, ClickCount + 1);
}

bool TPolyline::ToolKeyDown(int32_t& ClickCount, uint16_t& Key, bool& Complete, uint8_t Shift)
{
  Complete = false;
  if (PointCount < 2)
    return false;
  const TDoublePoint e = GetPoint(PointCount);
  const TDoublePoint p = GetPoint(PointCount - 1);
  const double dx = e.X - p.X;
  const double dy = e.Y - p.Y;
  // Writes whichever vertex is last at the time of the call, so raising PointCount first makes it
  // fill the new vertex.
  const auto setEnd = [this](const TDoublePoint& P) {
    SetPoint(PointCount, P);
    SetBasePoint(PointCount, P);
  };
  // Fixing a vertex: the end stays where it is and a new end starts on it.
  const auto fixVertex = [&]() {
    if (NearlyEqual(dx, dy))
      return;
    const TDoublePoint end = GetPoint(PointCount);
    ++PointCount;
    ++ClickCount;
    setEnd(end);
  };
  // An arrow along the current segment's axis just moves its end; one across it fixes the end and
  // starts a new segment. With the last fixed point at (0, 0) and the end at (5, 0), Up fixes (5,
  // 0) and moves the new end to (5, 1).
  const bool horizontal = std::fabs(dx) > std::fabs(dy);
  double sx = 0, sy = 0;
  switch (Key) {
  case 37:
  case 39:
    if (!horizontal)
      fixVertex();
    sx = Key == 37 ? -1 : 1;
    break;
  case 38:
  case 40:
    if (horizontal)
      fixVertex();
    sy = Key == 38 ? -1 : 1;
    break;
  case 13: {
    fixVertex();
    if ((Shift & ssCtrl) && PointCount > 3) {
      // Closed at right angles: the last fixed point goes onto vertex 1 and
      // the one before it is squared so that the closing side is axis-parallel.
      const TDoublePoint first = GetPoint(1);
      // The last vertex is still the moving end, so the last fixed point is the one before it.
      const int32_t before = PointCount - 1;
      SetPoint(before, first);
      SetBasePoint(before, first);
      TDoublePoint q = GetPoint(before - 1);
      // The smaller offset from vertex 1 is removed, which changes the point least. With vertex 1
      // at (0, 0), a point at (2, 8) becomes (0, 8), and the closing side runs straight down.
      if (std::fabs(q.X - first.X) > std::fabs(q.Y - first.Y))
        q.Y = first.Y;
      else
        q.X = first.X;
      SetPoint(before - 1, q);
      SetBasePoint(before - 1, q);
    }
    const TDoublePoint first = GetPoint(1);
    const TDoublePoint beforeEnd = GetPoint(PointCount - 1);
    if (PointCount > 2 && beforeEnd.X == first.X && beforeEnd.Y == first.Y)
      Closed = 1;
    const TDoublePoint end = GetPoint(PointCount);
    ++PointCount;
    setEnd(end);
    Complete = true;
    return true;
  }
  default: return false;
  }
  // The end is read again because fixVertex may have added a vertex, which is now the one to move.
  TDoublePoint end = GetPoint(PointCount);
  end.X += sx;
  end.Y += sy;
  setEnd(end);
  return true;
}

// ---------------------------------------------------------------------------
// Vertex and segment editing
// ---------------------------------------------------------------------------

void TPolyline::InsertVertex(int32_t k, const TDoublePoint& P)
{
  if (k < 1 || k > PointCount)
    return;
  // Read before the lists change, because both parts of the split segment take this kind below.
  const uint8_t kind = GetSegmentKind(k);
  TrimPoints();
  // Drops segments beyond the vertex count. The minimum keeps resize from growing the list, which
  // would fill it with null pointers.
  Segments.resize(static_cast<size_t>(std::min(PointCount, SegmentCount())));
  ++PointCount;
  // The growth appends a segment at the end of the list.
  SetPoint(PointCount, P);
  SetBasePoint(PointCount, P);
  while (SegmentCount() < PointCount)
    PointAdded();
  // Runs from the end downwards so that each vertex is copied before it is overwritten.
  for (int32_t i = PointCount; i > k + 1; --i) {
    SetPoint(i, GetPoint(i - 1));
    SetBasePoint(i, GetBasePoint(i - 1));
  }
  SetPoint(k + 1, P);
  SetBasePoint(k + 1, P);
  // The appended segment moves to position k + 1, so that later segments stay with their vertices.
  // Inserting after vertex 2 turns the old segment 3 into segment 4, with its kind and control
  // points intact.
  std::unique_ptr<TPlSegment> added = std::move(Segments.back());
  Segments.pop_back();
  Segments.insert(Segments.begin() + k, std::move(added));
  // Setting the kind also computes new control points for both parts from their own ends, so a
  // divided curve does not keep its former shape.
  SetSegmentKind(k, kind);
  SetSegmentKind(k + 1, kind);
  FreeRegion();
}

void TPolyline::InsertKnot(int32_t k)
{
  if (k < 1 || k > PointCount)
    return;
  const int32_t n = NextVertex(k);
  // This is the middle of the straight chord, also when the segment is a curve or an arc.
  const TDoublePoint p = MidPoint(GetPoint(k), GetPoint(n));
  const TDoublePoint b = MidPoint(GetBasePoint(k), GetBasePoint(n));
  InsertVertex(k, p);
  // InsertVertex uses the drawn point as base point too; this replaces it with the middle of the
  // neighbouring base points, worked out before the indexes shifted.
  SetBasePoint(k + 1, b);
}

void TPolyline::DeleteKnot(int32_t k)
{
  if (k < 1 || k > PointCount || PointCount <= 2)
    return;
  TrimPoints();
  // Later vertices move down one place, in ascending order so that none is overwritten before it
  // is copied.
  for (int32_t i = k; i < PointCount; ++i) {
    SetPoint(i, GetPoint(i + 1));
    SetBasePoint(i, GetBasePoint(i + 1));
  }
  --PointCount;
  TrimPoints();
  // Segment k goes with its start vertex. The segment before it stays in the list and now ends at
  // the vertex that followed k.
  if (k <= SegmentCount())
    Segments.erase(Segments.begin() + (k - 1));
  FreeRegion();
}

void TPolyline::DivideSegment(int32_t k, int32_t N)
{
  if (k < 1 || k > PointCount || N < 2)
    return;
  const TDoublePoint v = GetPoint(k);
  const TDoublePoint w = GetPoint(NextVertex(k));
  // Spacing is measured along the chord. From (0, 0) to (9, 0) with N = 3, the first pass inserts
  // (6, 0) and the second (3, 0), which lands in front of it. Both ends are read beforehand
  // because each insertion changes the vertex after k.
  const double l = PointDistance(v, w, true);
  // Inserted after vertex k one by one, nearest to W first, so that they end
  // up in order from V to W.
  for (int32_t j = 1; j < N; ++j)
    InsertVertex(k, PointAlong(w, v, true, j * l / N));
}

void TPolyline::RoundCorner(int32_t k, double D)
{
  // Written as a negation so that a NaN distance is refused together with zero and negative ones.
  if (!(D > 0) || PointCount <= 2 || k < 1 || k > PointCount)
    return;
  const TDoublePoint v = GetPoint(k);
  // Both cut points are found while vertex k is still the corner. For a corner at (0, 0) with
  // neighbours (20, 0) after and (0, 20) before, D = 5 gives a = (5, 0) and b = (0, 5).
  const TDoublePoint a = PointAlong(v, GetPoint(NextVertex(k)), true, D);
  const TDoublePoint b = PointAlong(v, GetPoint(PrevVertex(k)), true, D);
  InsertVertex(k, a);
  SetPoint(k, b);
  SetBasePoint(k, b);
  // This comes last because the arc's centre is computed from the segment's ends, which are in
  // place only now. Segment k + 1, the rest of the outgoing leg, keeps the original kind.
  SetSegmentKind(k, skArc);
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TPolyline::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  // The figure claims 200 tags from the caller's counter, even without a menu, and remembers the
  // first. With a base of 1000, "Insert Knot" gets 1007, which RunContextMenuItem turns back into
  // 7.
  MenuTagBase = Tag;
  const int32_t base = Tag;
  Tag += kMenuTagRange;
  if (!Menu)
    return;
  // Can be null when the active vertex has no segment, so each check mark below tests it first.
  const TPlSegment* s = Segment(ActiveVertex);
  AddItem(Menu, QStringLiteral("Curve All"), base + miCurveAll);
  AddItem(Menu, QStringLiteral("Line All"), base + miLineAll);
  if (Closed)
    AddItem(Menu, QStringLiteral("Open Figure"), base + miOpen);
  else
    AddItem(Menu, QStringLiteral("Close Figure"), base + miClose);
  AddItem(Menu, QStringLiteral("Segmented Draw"), base + miSegmentedDraw, SegmentedDraw != 0, true);

  QMenu* control = Menu->addMenu(QStringLiteral("Control Line"));
  control->menuAction()->setData(base + miControlLine);
  AddItem(control, QStringLiteral("Tangent Line"), base + miTangent, s && s->Smooth, true);
  AddItem(control, QStringLiteral("Broken Legs"), base + miBroken, s && !s->Smooth, true);

  AddItem(Menu, QStringLiteral("Insert Knot"), base + miInsertKnot);
  AddItem(Menu, QStringLiteral("Delete Knot"), base + miDeleteKnot);

  QMenu* segment = Menu->addMenu(QStringLiteral("Segment"));
  segment->menuAction()->setData(0);
  AddItem(segment, QStringLiteral("Linear"), base + miLinear, s && s->Kind == skLine, true);
  AddItem(segment, QStringLiteral("Curve"), base + miCurve, s && s->Kind == skCurve, true);
  AddItem(segment, QStringLiteral("Arc"), base + miArc, s && s->Kind == skArc, true);
  if (s && s->Kind == skArc) {
    segment->addSeparator();
    AddItem(segment, QStringLiteral("Invert Arc Segment"), base + miInvertArc);
  }
  segment->addSeparator();
  AddItem(segment, QStringLiteral("Dimension Line"), base + miDimension, s && s->DimensionLine, true);

  AddItem(Menu, QStringLiteral("Divide Segment To 3"), base + miDivide);
  AddItem(Menu, QStringLiteral("Round Corner By Arc"), base + miRoundCorner);

  QMenu* pen = Menu->addMenu(QStringLiteral("Pen Pattern"));
  pen->menuAction()->setData(0);
  AddItem(pen, QStringLiteral("No Pattern"), base + miNoPattern, !Pattern, true);
#ifdef ORNAVEX_HAVE_PATTERN
  if (Drawing) {
    const int32_t n = std::min(Drawing->GetLinePatternCount(), miNoBrushPattern - miPatternBase);
    for (int32_t i = 0; i < n; ++i) {
      const TPattern* p = Drawing->GetLinePattern(i);
      if (!p)
        continue;
      // Patterns are matched by name because the polyline holds its own copy, whose address
      // differs from the drawing's. The tag uses the list position i, so a skipped null entry does
      // not shift the later ones.
      AddItem(pen, p->Name, base + miPatternBase + i, Pattern && Pattern->Name == p->Name, true);
    }
  }
#endif
  QMenu* brush = Menu->addMenu(QStringLiteral("Brush Pattern"));
  brush->menuAction()->setData(0);
  AddItem(brush, QStringLiteral("No Brush Pattern"), base + miNoBrushPattern, BrushPattern == nullptr, true);
  const int32_t brushes = Drawing ? std::min(Drawing->GetBrushPatternCount(), kMenuTagRange - miBrushPatternBase) : 0;
  for (int32_t i = 0; i < brushes; ++i)
    AddItem(brush, QStringLiteral("Brush") + QString::number(i + 1), base + miBrushPatternBase + i);
}

void TPolyline::RunContextMenuItem(int32_t Tag)
{
  const int32_t item = Tag - MenuTagBase;
  // The active vertex advances past what was inserted after it; from the
  // last vertex (counted before the insertion) it goes round to vertex 1.
  const bool wasLast = ActiveVertex >= PointCount;
  const auto advance = [this, wasLast]() { ActiveVertex = wasLast ? 1 : ActiveVertex + 1; };
  switch (item) {
  case miCurveAll: CurveAll(); break;
  case miLineAll: LineAll(); break;
  case miOpen: SetClosed(false); break;
  case miClose: SetClosed(true); break;
  case miTangent: SetTangentKnot(ActiveVertex); break;
  case miBroken: SetBrokenKnot(ActiveVertex); break;
  case miInsertKnot:
    InsertKnot(ActiveVertex);
    advance();
    break;
  case miDeleteKnot:
    // DeleteKnot refuses to go below 2 vertices, so the active vertex must not move in that case
    // either. Otherwise it steps back to the vertex before: of five vertices, deleting 5 leaves 4
    // active, deleting 3 leaves 2, and deleting 1 leaves 1.
    if (PointCount >= 3) {
      DeleteKnot(ActiveVertex);
      if (ActiveVertex > PointCount)
        ActiveVertex = PointCount;
      else if (ActiveVertex > 1)
        --ActiveVertex;
    }
    break;
  case miLinear: SetSegmentKind(ActiveVertex, skLine); break;
  case miCurve: SetSegmentKind(ActiveVertex, skCurve); break;
  case miArc: SetSegmentKind(ActiveVertex, skArc); break;
  case miInvertArc: InvertArc(ActiveVertex); break;
  case miNoPattern: SetPattern(nullptr); break;
  case miDivide:
    DivideSegment(ActiveVertex, 3);
    advance();
    break;
  case miDimension: ToggleSegmentDimension(ActiveVertex); break;
  case miRoundCorner: {
    // The distance offered at first. If the prompt is declined the outline stays as it is, and
    // RoundCorner itself turns down values that are not above 0.
    double d = 5.0;
    if (InputFloat(QStringLiteral("Round Corner By Arc"), QStringLiteral("Ener Arc Corner"), d))
      RoundCorner(ActiveVertex, d);
    break;
  }
  case miSegmentedDraw: SegmentedDraw = SegmentedDraw ? 0 : 1; break;
  case miNoBrushPattern: BrushPattern = nullptr; break;
  default:
    if (item >= miPatternBase && item < miNoBrushPattern) {
#ifdef ORNAVEX_HAVE_PATTERN
      SetPattern(Drawing ? Drawing->GetLinePattern(item - miPatternBase) : nullptr);
#endif
    } else if (item >= miBrushPatternBase && item < kMenuTagRange) {
      // The drawing's brush-pattern list is empty in this program; an item
      // beyond it chooses nothing.
      BrushPattern = nullptr;
    }
    break;
  }
  FreeRegion();
  Modified = 1;
}
