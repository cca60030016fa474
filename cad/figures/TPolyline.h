#pragma once
// The general outline figure: an open or closed chain of vertices whose
// segments are each a straight line, a cubic Bezier curve or a circular arc.
// Segment i runs from vertex i to vertex i + 1; the last segment runs from
// the last vertex back to vertex 1 and counts only while the polyline is
// closed. The segment list always holds one segment per vertex.
//
// Sources:
//   TPolyline.cpp       data, segments, record, outline, drawing, hit test,
//                       bounds, transforms, joins, clone
//   TPolylineEdit.cpp   grips and grip drags, the tool, vertex and segment
//                       editing and the context menu
//
// Record: TLine's record (base record, "BaseEnd", 220, 221), then 90 row
// style, 91 brush style, 92 Closed, 93 SegmentedDraw (bytes), 20 brush
// colour, 21 HatchSegment (integers), 220 HatchLineSpacing, 151 the segment
// blob (when there are segments), 152 the line pattern (when set). A record
// therefore carries 220 twice and the later value (the hatch spacing) wins.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TNoted.h"

class TPattern;
class TPolyline;
class QImage;

/// Removes the even-numbered vertices that lie within 1 drawing unit of the
/// chord between their neighbours (all tested on the vertices as they were).
void ThinPolylineVertices(TPolyline& Polyline);

/// Segment kinds of a polyline.
inline constexpr uint8_t skLine = 0;
inline constexpr uint8_t skCurve = 1;
inline constexpr uint8_t skArc = 2;

/// Grip kinds of a polyline beyond the vertex grip (gkVertex).
inline constexpr int32_t gkCurveHandle = 12;
inline constexpr int32_t gkArcCentre = 14;

namespace segment_kinds {

inline std::atomic<uint64_t> Count{0};

/// The kinds' edition now: it moves on with every segment made or destroyed
/// and every write that changes a segment's kind.
inline uint64_t Now() { return Count.load(std::memory_order_relaxed); }
inline void Bump() { Count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace segment_kinds

/// A segment's kind: a write that changes it moves the kinds' edition on
/// (an edition of its own, not the figures': segments are made for traces
/// and copies, which must not make the paint settle the figures out of view
/// again).
using TSegmentKind = TNoted<uint8_t, segment_kinds::Bump>;

/// Moves the kinds' edition on when the object holding it is made, copied
/// or destroyed (an empty base: it takes no room).
struct TSegmentLife {
  TSegmentLife() { segment_kinds::Bump(); }
  TSegmentLife(const TSegmentLife&) { segment_kinds::Bump(); }
  TSegmentLife& operator=(const TSegmentLife&) = default;
  ~TSegmentLife() { segment_kinds::Bump(); }
};

/// One segment of a polyline: its kind, control points and own pen. Making
/// or destroying one moves the kinds' edition on.
class TPlSegment : private TSegmentLife {
public:
  /// Smooth 1, ArcReversed 0; the pen copied from Owner when given.
  TPlSegment(int32_t ANumber, uint8_t AKind, const TDoublePoint& AControl1, const TDoublePoint& AControl2,
             TPolyline* Owner);
  /// Number, kind, control points, Smooth, ArcReversed, StartPoint and EndPoint (not the pen).
  void Assign(const TPlSegment& Source);

  /// The polyline the segment belongs to (not owned).
  TPolyline* Polyline = nullptr;
  /// Number given at creation; carried by copies, used by no operation.
  int32_t Number = 0;
  /// skLine, skCurve or skArc.
  TSegmentKind Kind{skLine};
  /// Curve: handle next to the start vertex; arc: the centre.
  TDoublePoint Control1;
  /// Curve: handle next to the end vertex; arc: the centre again.
  TDoublePoint Control2;
  /// The vertex at the segment's start keeps its two curve handles on one tangent.
  uint8_t Smooth = 1;
  /// The arc runs from the end vertex's angle to the start vertex's angle.
  uint8_t ArcReversed = 0;
  /// End points cached by offsetting and splitting.
  TDoublePoint StartPoint;
  TDoublePoint EndPoint;
  /// The segment carries its own dimension line.
  uint8_t DimensionLine = 0;
  /// The segment's own pen, used while its polyline draws segment by segment.
  int32_t PenWidth = 1;
  int32_t PenStyle = 0;
  TColor PenColor = 0;
};

/// An open or closed chain of line, curve and arc segments.
class TPolyline : public TLine {
public:
  /// The class object of TPolyline: a multi-vertex figure with its own tool.
  class TClass : public TFigureClassOf<TPolyline, TLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TPolyline"), &TLine::StaticClass()) {}
    bool IsMultiVertex() const override { return true; }
    /// The polyline of the trace's clicks (the rubber-band vertex and the
    /// last click dropped) in the drawing's defaults; nullptr for fewer than 4 trace vertices.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
    /// An open green dashed trace with two vertices at the click.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TPolyline(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A polyline through the points (each a vertex with a line segment).
  TPolyline(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
            int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer, uint8_t AMode,
            TVRDrawing* ADrawing);
  ~TPolyline() override;

  /// A polyline of curves from a poly-Bezier list of 3n + 1 points: vertices
  /// at points 0, 3, 6, ...; closed and ending on its start, the last vertex is dropped.
  static std::unique_ptr<TPolyline> CreateFromBezierPoints(const TDoublePointArr& Bezier, int32_t APenWidth,
                                                           int32_t APenStyle, TColor APenColor, int32_t ABrushStyle,
                                                           TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
                                                           TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The polyline through four corners in the given order.
  static std::unique_ptr<TPolyline> CreateQuad(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                                               const TDoublePoint& P4, int32_t APenWidth, int32_t APenStyle,
                                               TColor APenColor, int32_t ABrushStyle, TColor ABrushColor,
                                               uint8_t ARowStyle, bool AClosed, TLayer* ALayer, uint8_t AMode,
                                               TVRDrawing* ADrawing);

  // --- Segments (indexes from 1) -------------------------------------------

  /// Segment i; nullptr beyond the list.
  TPlSegment* Segment(int32_t i) const;
  int32_t SegmentCount() const { return static_cast<int32_t>(Segments.size()); }
  /// Number of segments in use: PointCount when closed, one fewer when open.
  int32_t SegmentsInUse() const;
  /// The vertex after i (vertex 1 after the last) and before i (the last before 1).
  int32_t NextVertex(int32_t i) const;
  int32_t PrevVertex(int32_t i) const;

  void SetClosed(bool Flag);
  /// Keeps a copy of the pattern (nullptr: no pattern).
  void SetPattern(const TPattern* APattern);
  uint8_t GetSegmentKind(int32_t i) const;
  /// Sets the kind of segment i and computes its control points.
  void SetSegmentKind(int32_t i, uint8_t AKind);
  void CurveAll();
  void LineAll();
  /// The names the drawing's commands use for CurveAll and LineAll.
  void CurveAllSegments() { CurveAll(); }
  void StraightenAllSegments() { LineAll(); }
  /// A new vertex in the middle of segment k.
  void InsertKnot(int32_t k);
  /// A new vertex P after vertex k.
  void InsertVertex(int32_t k, const TDoublePoint& P);
  /// Removes vertex k and segment k while more than 2 vertices remain.
  void DeleteKnot(int32_t k);
  /// N - 1 vertices spaced evenly along segment k.
  void DivideSegment(int32_t k, int32_t N);
  /// An arc at vertex k cut back by D along both legs.
  void RoundCorner(int32_t k, double D);
  /// Segment k smooth; the incoming handle at k mirrors the outgoing one.
  void SetTangentKnot(int32_t k);
  void SetBrokenKnot(int32_t k);
  bool IsTangentKnot(int32_t k) const;
  void InvertArc(int32_t k);
  /// The incoming (Control2 of the segment before) and outgoing (Control1 of segment k) handles of vertex k.
  void GetKnotControls(int32_t k, TDoublePoint& In, TDoublePoint& Out) const;
  void SetKnotControls(int32_t k, const TDoublePoint& In, const TDoublePoint& Out);
  void SetSegmentControls(int32_t k, const TDoublePoint& C1, const TDoublePoint& C2);
  /// After vertex k moved by (DX, DY): its curve handles follow, arcs beside it get a new centre.
  void MoveKnotControls(int32_t k, double DX, double DY);
  /// The outline as a poly-Bezier list. FirstLine/LastLine tell whether the
  /// first piece and the piece ending at the last vertex are lines, with their ends.
  void BuildBezierPath(TDoublePointArr& Out, bool* FirstLine = nullptr, TDoublePoint* FirstA = nullptr,
                       TDoublePoint* FirstB = nullptr, bool* LastLine = nullptr, TDoublePoint* LastA = nullptr,
                       TDoublePoint* LastB = nullptr);
  /// Whether a world point hits segment i.
  bool SegmentHitTest(int32_t i, double X, double Y);
  void ClearSegments();
  /// Deletes every vertex that lies on the following one, until none is left.
  void RemoveDuplicatePoints();
  void ToggleSegmentDimension(int32_t k);
  /// Every segment takes the polyline's pen.
  void CopyPenToSegments();
  /// Every segment in use drawn alone in its own pen.
  void DrawSegmentsStyled(TVRDrawEngine& Engine, bool Grayed);
  /// Trace marks: the closing ring of a tool trace, the control lines of a grip drag.
  void DrawEditMarks(TVRDrawEngine& Engine);
  /// A pattern or a segment that is not a line.
  bool IsCurved() const;
  /// Replaces the segments by copies of Source's (number, kind, controls, flags); they take this polyline's pen.
  void CopySegmentsFrom(const TPolyline& Source);

  // --- Overrides -----------------------------------------------------------

  /// One aligned dimension per segment in use whose DimensionLine is set (the
  /// straight distance of its two vertices), 6 units to the right.
  void CreateDimensionLines() override;
  TFigure* PointAdded() override;
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return Closed != 0; }
  void HandleClicked(TModPoint* Grip) override;
  void ResetHandle(TModPoint* Grip) override;
  void Move(double DX, double DY) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  void FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  bool HitTest(double X, double Y) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawExtras(TVRDrawEngine& Engine) override;
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawRowStyle(TVRDrawEngine& Engine, bool Grayed) override;
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  void SetStyleValue(int32_t Index, int32_t Value) override;
  /// One line, Bezier polyline or arc per segment in use, with the outline's row ends on the end pieces.
  bool BreakIntoSegments(TFigureOwnedList& List) override;
  double GetLength() override;
  double GetArea() override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// Arrow keys draw axis-parallel steps of one unit; Enter fixes the end
  /// (with Ctrl, closing at right angles) and completes the polyline.
  bool ToolKeyDown(int32_t& ClickCount, uint16_t& Key, bool& Complete, uint8_t Shift) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  std::unique_ptr<TFigure> Clone() override;
  /// One polygon (closed) or polyline (open) object of the vertices relative
  /// to Origin; curves and arcs are not followed.
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;
  /// Vertex 1 follows the start join, the last vertex the end join.
  void FollowJoin(TFigure* Figure, double DX, double DY) override;

  // --- Conversion, cutting, offsets and the line hatch (TLineCurves.cpp) ---

  /// The parallel outline at distance D (positive: left of the direction of
  /// travel); nullptr when no segment has length.
  std::unique_ptr<TFigure> CreateOffsetCopy(double D) override;
  /// The offset pieces of the segments in use, each with its StartPoint and
  /// EndPoint: lines, arcs about the old centres, and 500 lines per curve.
  void BuildOffsetSegments(double D, std::vector<std::unique_ptr<TPlSegment>>& Pieces);
  /// Makes consecutive pieces (and, when Closed, the last and the first) meet
  /// at their crossing; where two do not meet a joining line piece goes between.
  void JoinOffsetPieces(std::vector<std::unique_ptr<TPlSegment>>& Pieces);
  /// The vertices fitted by curves (tolerance 1); nullptr when no fit results.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// Splits at P on the first segment in use that P lies on: a closed
  /// polyline opens into one polyline from P round to P, an open one into two.
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  /// The meeting points of every segment in use with the segment AB, each once.
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;
  /// The base cut, with the cutting line remembered so that curves split where it crosses them.
  bool CutByLine(const TDoublePoint& A, const TDoublePoint& B, TFigureOwnedList& List) override;
  /// Splits the segment from V to W at P into First (V -> P) and Second
  /// (P -> W); false when P does not lie on it.
  bool SplitSegment(const TPlSegment& Seg, const TDoublePoint& V, const TDoublePoint& W, const TDoublePoint& P,
                    TPlSegment& First, TPlSegment& Second) const;
  /// The base fill, then the line hatch of a closed polyline with HatchSegment >= 0.
  void DrawFill(TVRDrawEngine& Engine, bool Grayed) override;
  /// Rebuilds HatchLines for the segment with the given number (0 counts as
  /// 1): the segment extended by the bounds' diagonal and its parallels every
  /// Step on both sides out to the diagonal. Empty when the polyline is open,
  /// Step is not above 0 or more than MaxHatchStrokes strokes would be needed.
  void MakeHatchLines(int32_t SegmentIndex, double Step);
  static constexpr int32_t MaxHatchStrokes = 100000;

  /// Reads a segment blob (tag 151); a number outside 1 ... PointCount is a damaged record.
  void ReadSegments(const void* Data, int32_t Size);

  // --- Data ----------------------------------------------------------------

  TNoted<uint8_t> Closed{0};
  TDoublePoint CutLineStart;
  TDoublePoint CutLineEnd;
  uint8_t CuttingByLine = 0;
  /// Own copy of the line pattern drawn along the outline (shared_ptr: the
  /// pattern class is only declared here; no one else holds this copy).
  std::shared_ptr<TPattern> Pattern;
  /// One segment per vertex (owned).
  std::vector<std::unique_ptr<TPlSegment>> Segments;
  /// Fill pattern chosen in the context menu: one of the drawing's (not owned, not stored).
  const QImage* BrushPattern = nullptr;
  TDoublePointArr HatchLines;
  int32_t HatchSegment = -1;
  double HatchLineSpacing = 0;
  /// Every segment is drawn with its own pen.
  uint8_t SegmentedDraw = 0;
  /// Set on the trace of a grip drag: the trace draws the active vertex's control lines.
  uint8_t HandleDragTrace = 0;

private:
  /// What IsCurved found of the segments' kinds, kept while the kinds'
  /// edition, the list's storage and its length stay as they were then.
  /// Reordering a list keeps the answer; exchanging segment pointers between
  /// two lists of one length in place would go unseen, so code that does so
  /// must make or destroy a segment or resize a list (none does today).
  struct TKindsSeen {
    uint64_t Edition = UINT64_MAX;
    const void* List = nullptr;
    size_t Count = 0;
    bool Curved = false;
  };
  mutable TKindsSeen fKindsSeen;

public:

protected:
  /// The construction of a polyline for a derived class object.
  TPolyline(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle,
            TColor APenColor, int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
            TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

private:
  /// Reads the legacy one-byte-per-vertex segment data (tag 150).
  void ReadLegacySegments(const void* Data, int32_t Size);
  void DragCurveHandle(TModPoint& Grip, double X, double Y);
  void DragArcCentre(int32_t i, double X, double Y);

  /// A polyline joined at both ends to one figure: the next FollowJoin from
  /// that figure moves the last vertex (the previous one moved vertex 1).
  bool fFollowEndNextPl = false;
  /// What HatchLines were built from: the hatch segment's ends and the step.
  TDoublePointArr fHatchKey;
};
