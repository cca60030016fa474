// Lines and polylines turned into other figures: parallel copies, curves
// fitted to the vertices, pieces cut where a point or a line meets them, and
// the closed polyline's line hatch and vertex thinning.
#include <algorithm>
#include <cmath>

#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRFitCurve.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "platform/Canvas.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

using TSegmentList = std::vector<std::unique_ptr<TPlSegment>>;

// Held to the range of a byte before the cast: 300 becomes 255 and -1 becomes 0, where a bare cast
// would wrap them to 44 and 255.
uint8_t RowStyleByte(int32_t Style) { return static_cast<uint8_t>(std::clamp(Style, 0, 255)); }

/// A new polyline in Source's pen, brush, row style, layer and drawing
/// (mode 1) whose first segments take the given ones.
std::unique_ptr<TPolyline> PolylineLike(const TPolyline& Source, const TDoublePointArr& Vertices,
                                        const std::vector<const TPlSegment*>& Segs, bool Closed)
{
  auto pl = std::make_unique<TPolyline>(Vertices, Source.PenWidth, Source.PenStyle, Source.PenColor,
                                        Source.BrushStyle, Source.BrushColor, RowStyleByte(Source.RowStyle), Closed,
                                        Source.Layer, 1, Source.Drawing);
  // Segs only borrows its entries. Callers point it at their own pieces, at local objects or at
  // the source's segments, which must live until this loop is done. When the counts differ, the
  // shorter one ends the copying.
  for (size_t k = 0; k < Segs.size() && k < pl->Segments.size(); ++k)
    pl->Segments[k]->Assign(*Segs[k]);
  return pl;
}

std::unique_ptr<TPlSegment> LinePiece(const TDoublePoint& A, const TDoublePoint& B)
{
  auto s = std::make_unique<TPlSegment>(0, skLine, TDoublePoint{}, TDoublePoint{}, nullptr);
  s->StartPoint = A;
  s->EndPoint = B;
  return s;
}

// Collects meeting points without repeats: a line through a shared vertex meets both segments
// there, and the second find is dropped. Points that are not finite are dropped too.
void AddUnlessPresent(TDoublePointArr& Out, const TDoublePoint& P)
{
  if (!std::isfinite(P.X) || !std::isfinite(P.Y))
    return;
  for (const TDoublePoint& q : Out)
    if (SamePoint(q, P))
      return;
  Out.push_back(P);
}

/// Where two offset pieces meet; false when they do not.
bool MeetingPoint(const TPlSegment& First, const TPlSegment& Second, TDoublePoint& At)
{
  // Lines count here as running on beyond their ends and arcs as whole circles about Control1,
  // because neighbouring offset pieces often stop short of each other or overrun.
  const bool firstArc = First.Kind == skArc;
  const bool secondArc = Second.Kind == skArc;
  TDoublePoint ip1, ip2;
  int32_t count = 0;
  if (!firstArc && !secondArc) {
    // An outer corner shows why the lines are extended: the path (0,0), (10,0), (10,10) offset by
    // -1 gives pieces ending at (10,-1) and starting at (11,0), which do not touch, but their
    // lines meet at (11,-1).
    At = First.EndPoint;
    return SegmentIntersection(First.StartPoint, First.EndPoint, Second.StartPoint, Second.EndPoint, At, true, true);
  }
  if (firstArc && secondArc) {
    const double r1 = PointDistance(First.StartPoint, First.Control1, true);
    const double r2 = PointDistance(Second.StartPoint, Second.Control1, true);
    if (!CircleCircleIntersections(First.Control1, Second.Control1, ip1, r1, r2, ip2, count) || count < 1)
      return false;
    // Two circles can cross twice; the crossing nearer to the end of the first piece is the one at
    // this corner.
    At = count > 1 ? NearerPoint(First.EndPoint, ip1, ip2) : ip1;
    return true;
  }
  const TPlSegment& line = firstArc ? Second : First;
  const TPlSegment& arc = firstArc ? First : Second;
  // A line piece without length has no direction to extend. The caller then either finds the ends
  // touching or bridges them.
  if (SamePoint(line.StartPoint, line.EndPoint))
    return false;
  const double r = PointDistance(arc.StartPoint, arc.Control1, true);
  if (!LineCircleIntersections(line.StartPoint, line.EndPoint, arc.Control1, r, ip1, ip2, count, true) || count < 1)
    return false;
  // The reference is the line's own end at the joint: its start when the arc comes first, its end
  // when the line comes first.
  const TDoublePoint& ref = firstArc ? Second.StartPoint : First.EndPoint;
  At = count > 1 ? NearerPoint(ref, ip1, ip2) : ip1;
  return true;
}

}  // namespace

// ===========================================================================
// Line
// ===========================================================================

std::unique_ptr<TFigure> TLine::CreateOffsetCopy(double D)
{
  TDoublePoint a, b;
  OffsetSegment(GetPoint(1), GetPoint(2), a, b, D);
  // Only pen, row style, layer and drawing are handed over. The new line has no joins, and its
  // head sizes are those of SetDefaults.
  return std::make_unique<TLine>(PenWidth, a.X, a.Y, b.X, b.Y, PenStyle, PenColor, RowStyleByte(RowStyle), Layer, 1,
                                 Drawing);
}

std::unique_ptr<TFigure> TLine::ConvertToPolyline()
{
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint b = GetPoint(2);
  // Both control points lie on the straight between a and b, so the cubic through these four
  // points stays straight.
  const TDoublePointArr bezier{a, QuarterPoint(a, b), QuarterPoint(b, a), b};
  return TPolyline::CreateFromBezierPoints(bezier, PenWidth, PenStyle, PenColor, 0, BrushColor,
                                           RowStyleByte(RowStyle), false, Layer, 1, Drawing);
}

bool TLine::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  // The hit test allows some distance, and the two lines meet at P itself, not at its foot on the
  // line. A P slightly off the line therefore gives a slight bend. This line is left unchanged;
  // List owns the two new ones.
  if (!HitTest(P.X, P.Y))
    return false;
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint b = GetPoint(2);
  const uint8_t row = RowStyleByte(RowStyle);
  List.push_back(std::make_unique<TLine>(PenWidth, a.X, a.Y, P.X, P.Y, PenStyle, PenColor, row, Layer, 1, Drawing));
  List.push_back(std::make_unique<TLine>(PenWidth, P.X, P.Y, b.X, b.Y, PenStyle, PenColor, row, Layer, 1, Drawing));
  return true;
}

bool TLine::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  Out.clear();
  const TDoublePoint p1 = GetPoint(1);
  const TDoublePoint p2 = GetPoint(2);
  // The ends are tried before the crossing and with a tolerance, so a line that stops just short
  // of AB still meets it. If both ends lie on AB, only point 1 is reported.
  if (PointOnSegment(A, B, p1, 1, 2.0)) {
    Out.push_back(p1);
    return true;
  }
  if (PointOnSegment(A, B, p2, 1, 2.0)) {
    Out.push_back(p2);
    return true;
  }
  TDoublePoint ip;
  if (SegmentIntersection(p1, p2, A, B, ip, false, false)) {
    Out.push_back(ip);
    return true;
  }
  return false;
}

// ===========================================================================
// Polyline: offset copy
// ===========================================================================

void TPolyline::BuildOffsetSegments(double D, TSegmentList& Pieces)
{
  // Makes one piece per line or arc and several per curve, each shifted on its own. The corners
  // are left open or overlapping until JoinOffsetPieces has run. Segments without length are
  // skipped, as they have no direction to shift across.
  Pieces.clear();
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    if (!seg || SamePoint(v, w))
      continue;
    if (seg->Kind == skCurve) {
      // The parallel of a cubic is in general not a cubic, so the curve becomes a chain of
      // straight pieces: n points give n - 1 of them.
      TDoublePointArr pts;
      OffsetBezier(v, seg->Control1, seg->Control2, w, D, pts);
      for (size_t k = 0; k + 1 < pts.size(); ++k)
        Pieces.push_back(LinePiece(pts[k], pts[k + 1]));
    } else if (seg->Kind == skArc) {
      // Positive D moves an ordinary arc towards its centre and a reversed one away from it. With
      // radius 10 and D = 2 the new radius is 8, or 12 when reversed. Both ends move by the same
      // amount, so the arc stays circular.
      const double e = seg->ArcReversed ? -D : D;
      auto arc = std::make_unique<TPlSegment>(0, skArc, seg->Control1, seg->Control1, nullptr);
      arc->ArcReversed = seg->ArcReversed;
      arc->StartPoint = MoveTowards(v, seg->Control1, e);
      arc->EndPoint = MoveTowards(w, seg->Control1, e);
      Pieces.push_back(std::move(arc));
    } else {
      TDoublePoint a, b;
      OffsetSegment(v, w, a, b, D);
      Pieces.push_back(LinePiece(a, b));
    }
  }
}

void TPolyline::JoinOffsetPieces(TSegmentList& Pieces)
{
  if (Pieces.size() < 2)
    return;
  // Pairs in order; a joining piece goes in after the first of a pair and
  // is itself not joined again.
  const size_t pairs = Closed ? Pieces.size() : Pieces.size() - 1;
  // i is the place of the pair's first piece in the growing list. The number of pairs was fixed
  // before any insertion, so i steps by 2 over an inserted piece to stay on the original ones.
  size_t i = 0;
  for (size_t done = 0; done < pairs; ++done) {
    // The remainder matters only for a closed polyline, whose last piece is paired with the first.
    const size_t j = (i + 1) % Pieces.size();
    TPlSegment& first = *Pieces[i];
    TPlSegment& second = *Pieces[j];
    TDoublePoint at;
    if (MeetingPoint(first, second, at) && std::isfinite(at.X) && std::isfinite(at.Y)) {
      // The new ends lie on both pieces' own lines or circles, so a trimmed arc keeps the radius
      // that MeetingPoint measures from its start at the next joint.
      first.EndPoint = PointWithZ(at, 0);
      second.StartPoint = PointWithZ(at, 0);
      i += 1;
    } else if (SamePoint(first.EndPoint, second.StartPoint)) {
      // Touching pieces (a line running into a tangent arc) need no joint.
      i += 1;
    } else {
      // Pieces that never meet, such as an arc and a line passing outside its circle, are bridged
      // by a straight piece.
      Pieces.insert(Pieces.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    LinePiece(first.EndPoint, second.StartPoint));
      i += 2;
    }
  }
}

std::unique_ptr<TFigure> TPolyline::CreateOffsetCopy(double D)
{
  TSegmentList pieces;
  BuildOffsetSegments(D, pieces);
  JoinOffsetPieces(pieces);
  if (pieces.empty())
    return nullptr;
  // Each piece gives its start as a vertex. An open polyline also needs the last end, so 3 pieces
  // make 4 vertices; a closed one has 3, since its last piece ends at the first vertex.
  TDoublePointArr vertices;
  std::vector<const TPlSegment*> segs;
  for (const auto& p : pieces) {
    vertices.push_back(p->StartPoint);
    segs.push_back(p.get());
  }
  if (!Closed)
    vertices.push_back(pieces.back()->EndPoint);
  return PolylineLike(*this, vertices, segs, Closed != 0);
}

// ===========================================================================
// Polyline: conversion to curves
// ===========================================================================

std::unique_ptr<TFigure> TPolyline::ConvertToPolyline()
{
  TDoublePointArr pts;
  GetPointArray(pts);
  // Repeating the first point makes the fit run back to the start, so that the closing side is
  // covered too.
  if (Closed && !pts.empty())
    pts.push_back(pts.front());
  TDoublePointArr bezier;
  // One cubic needs 4 points: start, two controls and end. Fewer give no figure.
  if (!FitBezierToPoints(pts, bezier, 1.0) || bezier.size() < 4)
    return nullptr;
  return CreateFromBezierPoints(bezier, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, RowStyleByte(RowStyle),
                                Closed != 0, Layer, 1, Drawing);
}

// ===========================================================================
// Polyline: cutting
// ===========================================================================

bool TPolyline::SplitSegment(const TPlSegment& Seg, const TDoublePoint& V, const TDoublePoint& W,
                             const TDoublePoint& P, TPlSegment& First, TPlSegment& Second) const
{
  // Both pieces start as copies of Seg, so its kind and direction carry over and only the geometry
  // is replaced below. They are overwritten even when the answer is false, so use them only after
  // true.
  First.Assign(Seg);
  Second.Assign(Seg);
  if (Seg.Kind == skCurve) {
    if (!PointNearBezier(V, Seg.Control1, Seg.Control2, W, P))
      return false;
    TDoublePoint q0, r0, s, r1, q2;
    // During CutByLine the curve is divided where the cutting line crosses it, otherwise at P.
    // Either way P must first have passed the nearness test above.
    const bool split = CuttingByLine
                           ? SplitBezierAtLine(V, Seg.Control1, Seg.Control2, W, -1, CutLineStart, CutLineEnd, q0,
                                               r0, s, r1, q2)
                           : SplitBezierAtPoint(V, Seg.Control1, Seg.Control2, W, -1, P, q0, r0, s, r1, q2);
    if (!split)
      return false;
    // The computed split point s is not used: both pieces take P as their common end, so they join
    // exactly.
    First.Control1 = q0;
    First.Control2 = r0;
    Second.Control1 = r1;
    Second.Control2 = q2;
  } else if (Seg.Kind == skArc) {
    const TDoublePoint c = Seg.Control1;
    double a1 = DirectionAngle(c, V);
    double a2 = DirectionAngle(c, W);
    // An arc ending at direction 0 has come round the full turn: one starting at 270 degrees must
    // run from 4.71 to 6.28, not from 4.71 to 0.
    if (a2 == 0)
      a2 = kTwoPi;
    // A reversed arc is the same stretch walked the other way, so its limits are exchanged for the
    // test.
    if (Seg.ArcReversed)
      std::swap(a1, a2);
    if (!PointOnArc(P, c, asOpen, PointDistance(V, c, true), a1, a2))
      return false;
    First.Control2 = c;
    Second.Control2 = c;
  } else if (!PointOnSegment(V, W, P, 2, 2.0)) {
    return false;
  }
  First.StartPoint = V;
  First.EndPoint = P;
  Second.StartPoint = P;
  Second.EndPoint = W;
  return true;
}

bool TPolyline::SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List)
{
  if (!std::isfinite(P.X) || !std::isfinite(P.Y))
    return false;
  const int32_t n = PointCount;
  const int32_t used = SegmentsInUse();
  TPlSegment first(0, skLine, {}, {}, nullptr), second(0, skLine, {}, {}, nullptr);
  int32_t at = 0;
  // The first segment that accepts P is cut. A P on a shared vertex thus belongs to the earlier
  // segment, whose second piece then has no length.
  for (int32_t i = 1; i <= used && at == 0; ++i) {
    const TPlSegment* seg = Segment(i);
    if (seg && SplitSegment(*seg, GetPoint(i), GetPoint(NextVertex(i)), P, first, second))
      at = i;
  }
  if (at == 0)
    return false;
  const TDoublePoint p = PointWithZ(P, 0);
  std::vector<std::unique_ptr<TPolyline>> made;
  if (Closed) {
    // P, vertex at + 1 ... n, 1 ... at, P: the second piece, the segments
    // after the cut round to the one before it, the first piece.
    TDoublePointArr vertices{p};
    // With 4 vertices and a cut in segment 2 the vertices are P, 3, 4, 1, 2, P and the segments
    // second, 3, 4, 1, first. The ring becomes one open polyline with one segment fewer than
    // vertices.
    std::vector<const TPlSegment*> segs{&second};
    for (int32_t k = at + 1; k <= n; ++k) {
      vertices.push_back(GetPoint(k));
      segs.push_back(Segment(k));
    }
    for (int32_t k = 1; k <= at; ++k) {
      vertices.push_back(GetPoint(k));
      if (k < at)
        segs.push_back(Segment(k));
    }
    vertices.push_back(p);
    segs.push_back(&first);
    made.push_back(PolylineLike(*this, vertices, segs, false));
  } else {
    // With 4 vertices and a cut in segment 2, this part is P, 3, 4 with segments second and 3; the
    // other is 1, 2, P with segments 1 and first. Vertex n starts no segment in an open polyline,
    // hence the test k < n.
    TDoublePointArr after{p};
    std::vector<const TPlSegment*> afterSegs{&second};
    for (int32_t k = at + 1; k <= n; ++k) {
      after.push_back(GetPoint(k));
      if (k < n)
        afterSegs.push_back(Segment(k));
    }
    TDoublePointArr before;
    std::vector<const TPlSegment*> beforeSegs;
    for (int32_t k = 1; k <= at; ++k) {
      before.push_back(GetPoint(k));
      if (k < at)
        beforeSegs.push_back(Segment(k));
    }
    before.push_back(p);
    beforeSegs.push_back(&first);
    made.push_back(PolylineLike(*this, after, afterSegs, false));
    made.push_back(PolylineLike(*this, before, beforeSegs, false));
  }
  for (auto& pl : made) {
    // A cut at a vertex leaves P and that vertex at the same place; the repeat is taken out here.
    pl->RemoveDuplicatePoints();
    List.push_back(std::move(pl));
  }
  return true;
}

bool TPolyline::IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out)
{
  Out.clear();
  if (SamePoint(A, B) || !std::isfinite(A.X) || !std::isfinite(A.Y) || !std::isfinite(B.X) || !std::isfinite(B.Y))
    return false;
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    if (!seg)
      continue;
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    if (seg->Kind == skCurve) {
      TDoublePointArr pts;
      int32_t count = 0;
      if (LineBezierIntersections(A, B, v, seg->Control1, seg->Control2, w, pts, count, false))
        for (int32_t k = 0; k < count && k < static_cast<int32_t>(pts.size()); ++k)
          AddUnlessPresent(Out, PointWithZ(pts[k], 0));
    } else if (seg->Kind == skArc) {
      TDoublePoint ip1, ip2;
      int32_t count = 0;
      const double r = PointDistance(v, seg->Control1, true);
      if (LineCircleIntersections(A, B, seg->Control1, r, ip1, ip2, count, false)) {
        // The crossing was sought on the whole circle, so each point counts only if it also lies
        // on this segment's arc.
        if (count >= 1 && SegmentHitTest(i, ip1.X, ip1.Y))
          AddUnlessPresent(Out, PointWithZ(ip1, 0));
        if (count >= 2 && SegmentHitTest(i, ip2.X, ip2.Y))
          AddUnlessPresent(Out, PointWithZ(ip2, 0));
      }
    } else {
      // The two segments, not their lines: a crossing of the lines beyond
      // either segment is no meeting point.
      TDoublePoint ip;
      if (SegmentIntersection(A, B, v, w, ip, false, false))
        AddUnlessPresent(Out, PointWithZ(ip, 0));
    }
  }
  return !Out.empty();
}

bool TPolyline::CutByLine(const TDoublePoint& A, const TDoublePoint& B, TFigureOwnedList& List)
{
  // SplitSegment has no parameter for the cutting line and reads it from these members. The flag
  // goes back to 0 afterwards, so that a later SplitAtPoint divides curves at its point again.
  CutLineStart = A;
  CutLineEnd = B;
  CuttingByLine = 1;
  const bool cut = TFigure::CutByLine(A, B, List);
  CuttingByLine = 0;
  return cut;
}

// ===========================================================================
// Polyline: line hatch and thinning
// ===========================================================================

void TPolyline::MakeHatchLines(int32_t SegmentIndex, double Step)
{
  // Strokes and key are emptied first, so an early return leaves no old hatch, and a key without
  // its 3 entries makes DrawFill try again.
  HatchLines.clear();
  fHatchKey.clear();
  const int32_t k = std::max(1, SegmentIndex);
  if (!Closed || PointCount < 2 || k > SegmentsInUse())
    return;
  const TDoublePoint v = GetPoint(k);
  const TDoublePoint w = GetPoint(NextVertex(k));
  fHatchKey = {v, w, TDoublePoint{Step, double(k), 0}};
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  GetBounds(maxX, maxY, minX, minY);
  // No two points of the bounding box are farther apart than its diagonal, so it serves both as
  // the extra length of the strokes and as the reach to either side.
  const double diag = std::hypot(maxX - minX, maxY - minY);
  // A spacing of 0 or less, or one that would need more strokes than any
  // drawing shows, gives no hatch instead of an endless loop.
  if (!(Step > 0) || !std::isfinite(diag) || SamePoint(v, w) || diag / Step > (MaxHatchStrokes - 1) / 2.0)
    return;
  TDoublePoint a = v, b = w;
  ExtendSegment(a, b, diag);
  HatchLines.push_back(PointWithZ(a, 0));
  HatchLines.push_back(PointWithZ(b, 0));
  // With diag 100 and Step 30 there are 3 steps: the middle stroke and 3 on each side, 7 strokes
  // in 14 points. The limit above keeps 2 * steps + 1 within MaxHatchStrokes.
  const int32_t steps = static_cast<int32_t>(std::floor(diag / Step));
  for (int32_t side : {1, -1})
    for (int32_t i = 1; i <= steps; ++i) {
      TDoublePoint p, q;
      // Each stroke is measured from the middle one, not from its neighbour, so rounding errors do
      // not add up.
      OffsetSegment(a, b, p, q, side * i * Step);
      HatchLines.push_back(p);
      HatchLines.push_back(q);
    }
}

void TPolyline::DrawFill(TVRDrawEngine& Engine, bool Grayed)
{
  TFigure::DrawFill(Engine, Grayed);
  if (!Closed || HatchSegment < 0 || Mode != 1)
    return;
  // Rebuilt after an edit: Modified, or the hatch segment has moved.
  const int32_t k = std::max(1, HatchSegment);
  // The key covers only the hatch segment and the spacing. A change at other vertices, which can
  // alter the diagonal, is noticed through Modified.
  const bool moved = fHatchKey.size() != 3 || fHatchKey[0] != GetPoint(k) || fHatchKey[1] != GetPoint(NextVertex(k)) ||
                     fHatchKey[2].X != HatchLineSpacing;
  if (Modified || HatchLines.empty() || moved)
    MakeHatchLines(HatchSegment, HatchLineSpacing);
  if (HatchLines.empty())
    return;
  TCanvas* canvas = Engine.GetCanvas();
  // Saved so that the clip set below ends with this hatch; the return for an empty hatch comes
  // earlier, which keeps save and restore paired.
  Engine.SaveDC();
  // The strokes reach beyond the outline: they are kept inside the region
  // also when the fill is drawn without the outline's clip.
  if (Region && canvas)
    canvas->ExtSelectClipRegion(*Region, rcAnd);
  const TColor color = Grayed ? clSilver : PatternColor;
  // The strokes are solid whatever style the outline has locked.
  Engine.SuspendPenStyleLock();
  // HatchLines is a flat list of point pairs, start then end, hence the step of 2.
  for (size_t i = 0; i + 1 < HatchLines.size(); i += 2)
    Engine.DrawLineWithEnds(HatchLines[i], HatchLines[i + 1], color, 1, psSolid, rsNone, RowHeadLength, RowHeadWidth,
                            false);
  Engine.ResumePenStyleLock();
  Engine.RestoreDC();
}

// Removes even-numbered vertices lying within 1.0 of the straight between their neighbours: (5,
// 0.5) between (0,0) and (10,0) goes, (5, 2) stays. As only every second vertex is tried, the
// neighbours it was measured against remain. The first and last vertices are kept.
void ThinPolylineVertices(TPolyline& Polyline)
{
  std::vector<int32_t> marked;
  for (int32_t j = 2; j <= Polyline.PointCount - 1; j += 2)
    if (DistanceToSegment(Polyline.GetPoint(j - 1), Polyline.GetPoint(j + 1), Polyline.GetPoint(j)) <= 1.0)
      marked.push_back(j);
  // Deleted from the back so that the remaining numbers stay right: with 2 and 4 marked, deleting
  // 2 first would turn vertex 4 into 3.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it)
    Polyline.DeleteKnot(*it);
}
