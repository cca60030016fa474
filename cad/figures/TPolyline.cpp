#include "cad/figures/TPolyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/CanvasLine.h"

#if __has_include("cad/figures/TPattern.h")
#include "cad/figures/TPattern.h"
#include "cad/figures/TFigureRecordItems.h"
#define ORNAVEX_HAVE_PATTERN 1
#endif

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

TDoublePoint Offset(const TDoublePoint& P, double DX, double DY)
{
  TDoublePoint q = P;
  q.X += DX;
  q.Y += DY;
  return q;
}

// Appends the pieces of Piece (3n + 1 points) to the poly-Bezier list: every
// piece after the first shares its first point with the list's end.
void AppendPieces(TDoublePointArr& Out, const TDoublePointArr& Piece)
{
  if (Piece.empty())
    return;
  const size_t from = Out.empty() ? 0 : 1;
  for (size_t i = from; i < Piece.size(); ++i)
    Out.push_back(Piece[i]);
}

[[noreturn]] void RefuseSegments(const QString& Why)
{
  throw EStreamError(QStringLiteral("Çoklu çizgi kaydı bozuk: ") + Why);
}
} // namespace

// ---------------------------------------------------------------------------
// Segment
// ---------------------------------------------------------------------------

TPlSegment::TPlSegment(int32_t ANumber, uint8_t AKind, const TDoublePoint& AControl1, const TDoublePoint& AControl2,
                       TPolyline* Owner)
    : Polyline(Owner), Number(ANumber), Kind(AKind), Control1(AControl1), Control2(AControl2)
{
  if (Owner) {
    PenWidth = Owner->PenWidth;
    PenColor = Owner->PenColor;
    PenStyle = Owner->PenStyle;
  }
}

void TPlSegment::Assign(const TPlSegment& Source)
{
  Number = Source.Number;
  Kind = Source.Kind;
  Control1 = Source.Control1;
  Control2 = Source.Control2;
  Smooth = Source.Smooth;
  ArcReversed = Source.ArcReversed;
  StartPoint = Source.StartPoint;
  EndPoint = Source.EndPoint;
}

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TPolyline::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TPolyline::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                            TFigure* Trace) const
{
  auto* trace = dynamic_cast<TPolyline*>(Trace);
  if (!trace || trace->PointCount < 4)
    return nullptr;
  TDoublePointArr pts;
  for (int32_t i = 1; i <= trace->PointCount - 2; ++i)
    pts.push_back(trace->GetPoint(i));
  const TToolPen pen = DrawingToolPen(Drawing);
  const int32_t brushStyle = Drawing ? Drawing->DefaultBrushStyle : bsClear;
  const TColor brushColor = Drawing ? Drawing->DefaultBrushColor : clNone;
  const bool closed = trace->Closed || (Drawing && Drawing->DefaultPLineClosed);
  return std::make_unique<TPolyline>(pts, pen.Width, pen.Style, pen.Color, brushStyle, brushColor, pen.RowStyle,
                                     closed, Layer, 1, Drawing);
}

std::unique_ptr<TFigure> TPolyline::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  const TDoublePoint p = DoublePoint(X, Y);
  return std::make_unique<TPolyline>(TDoublePointArr{p, p}, 1, psDash, clLime, 0, 0, 0, false, nullptr, 0,
                                     nullptr);
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TPolyline::TPolyline(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TLine(Class, ALayer, AMode, ADrawing)
{
  // The point hook is always on for polylines: every point added brings its segment.
  Loaded = 1;
}

TPolyline::TPolyline(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
                     int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
                     uint8_t AMode, TVRDrawing* ADrawing)
    : TPolyline(StaticClass(), APoints, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor, ARowStyle, AClosed,
                ALayer, AMode, ADrawing)
{
}

TPolyline::TPolyline(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth,
                     int32_t APenStyle, TColor APenColor, int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle,
                     bool AClosed, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TLine(Class, ALayer, AMode, ADrawing)
{
  // Every point added from here on brings its line segment.
  Loaded = 1;
  TPolyline::SetDefaults();
  RowStyle = ARowStyle;
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
  for (const TDoublePoint& p : APoints) {
    ++PointCount;
    SetBasePoint(PointCount, p);
    SetPoint(PointCount, p);
  }
  BrushStyle = ABrushStyle;
  BrushColor = ABrushColor;
  Closed = AClosed ? 1 : 0;
  CopyPenToSegments();
}

TPolyline::~TPolyline() = default;

std::unique_ptr<TPolyline> TPolyline::CreateFromBezierPoints(const TDoublePointArr& Bezier, int32_t APenWidth,
                                                             int32_t APenStyle, TColor APenColor,
                                                             int32_t ABrushStyle, TColor ABrushColor,
                                                             uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
                                                             uint8_t AMode, TVRDrawing* ADrawing)
{
  TDoublePointArr vertices;
  for (size_t i = 0; i < Bezier.size(); i += 3)
    vertices.push_back(Bezier[i]);
  if (AClosed && vertices.size() > 1 && SamePoint(vertices.back(), vertices.front()))
    vertices.pop_back();
  auto pl = std::make_unique<TPolyline>(vertices, APenWidth, APenStyle, APenColor, ABrushStyle, ABrushColor,
                                        ARowStyle, AClosed, ALayer, AMode, ADrawing);
  pl->CurveAll();
  for (int32_t k = 1; k <= pl->SegmentCount(); ++k) {
    const size_t c1 = static_cast<size_t>(3 * k - 2);
    if (c1 + 1 < Bezier.size())
      pl->SetSegmentControls(k, Bezier[c1], Bezier[c1 + 1]);
  }
  return pl;
}

std::unique_ptr<TPolyline> TPolyline::CreateQuad(const TDoublePoint& P1, const TDoublePoint& P2,
                                                 const TDoublePoint& P3, const TDoublePoint& P4, int32_t APenWidth,
                                                 int32_t APenStyle, TColor APenColor, int32_t ABrushStyle,
                                                 TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
                                                 TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
{
  return std::make_unique<TPolyline>(TDoublePointArr{P1, P2, P3, P4}, APenWidth, APenStyle, APenColor, ABrushStyle,
                                     ABrushColor, ARowStyle, AClosed, ALayer, AMode, ADrawing);
}

TFigure* TPolyline::PointAdded()
{
  const int32_t number = SegmentCount() + 1;
  Segments.push_back(std::make_unique<TPlSegment>(number, skLine, TDoublePoint{}, TDoublePoint{}, this));
  return this;
}

void TPolyline::SetDefaults()
{
  TLine::SetDefaults();
  PointCount = 0;
  ActiveVertex = 1;
  Segments.clear();
  SetPattern(nullptr);
  BrushPattern = nullptr;
  HatchLines.clear();
  HatchSegment = -1;
  SegmentedDraw = 0;
}

void TPolyline::GetTypeName(QString& Text) { Text = QStringLiteral("Polyline"); }

// ---------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------

TPlSegment* TPolyline::Segment(int32_t i) const
{
  if (i < 1 || i > SegmentCount())
    return nullptr;
  return Segments[static_cast<size_t>(i) - 1].get();
}

int32_t TPolyline::SegmentsInUse() const
{
  const int32_t n = std::min(PointCount, SegmentCount());
  if (n <= 0)
    return 0;
  return Closed ? n : n - 1;
}

int32_t TPolyline::NextVertex(int32_t i) const { return i >= PointCount ? 1 : i + 1; }
int32_t TPolyline::PrevVertex(int32_t i) const { return i <= 1 ? PointCount : i - 1; }

void TPolyline::SetClosed(bool Flag)
{
  Closed = Flag ? 1 : 0;
  FreeRegion();
}

void TPolyline::SetPattern(const TPattern* APattern)
{
  // A selected polyline with a pattern draws its path among the guides: the
  // paint's note of the figures whose guides draw nothing hears of it.
  if (Pattern || APattern)
    figure_edition::Bump();
  Pattern.reset();
#ifdef ORNAVEX_HAVE_PATTERN
  if (APattern)
    Pattern = std::shared_ptr<TPattern>(APattern->Clone().release());
#else
  (void)APattern;
#endif
}

uint8_t TPolyline::GetSegmentKind(int32_t i) const
{
  const TPlSegment* s = Segment(i);
  return s ? s->Kind : skLine;
}

void TPolyline::SetSegmentKind(int32_t a, uint8_t AKind)
{
  TPlSegment* seg = Segment(a);
  if (!seg || PointCount < 1)
    return;
  const int32_t b = PrevVertex(a);
  const int32_t c = NextVertex(a);
  const TDoublePoint va = GetPoint(a);
  const TDoublePoint vb = GetPoint(b);
  const TDoublePoint vc = GetPoint(c);
  seg->Kind = AKind;
  if (AKind == skCurve) {
    const TPlSegment* before = Segment(b);
    if (before && before->Kind == skCurve) {
      seg->Control1 = RotatePoint(va, before->Control2, kPi);
    } else {
      TDoublePoint hPrev, hNext;
      SmoothVertexHandles(vb, va, vc, hPrev, hNext, false);
      seg->Control1 = hNext;
    }
    const TPlSegment* after = Segment(c);
    if (after && after != seg && after->Kind == skCurve) {
      seg->Control2 = RotatePoint(vc, after->Control1, kPi);
    } else {
      TDoublePoint hPrev, hNext;
      SmoothVertexHandles(va, vc, GetPoint(NextVertex(c)), hPrev, hNext, false);
      seg->Control2 = hPrev;
    }
  } else if (AKind == skArc) {
    const double d = DirectionAngle(vb, va);
    const double f = DirectionAngle(vc, GetPoint(NextVertex(c)));
    const TDoublePoint centre = ArcCenterFromChord(va, vc, d - f);
    seg->Control1 = centre;
    seg->Control2 = centre;
    if (VertZero == 0)
      seg->ArcReversed = 1;
  }
  FreeRegion();
}

void TPolyline::CurveAll()
{
  for (int32_t i = 1; i <= PointCount; ++i)
    SetSegmentKind(i, skCurve);
}

void TPolyline::LineAll()
{
  for (int32_t i = 1; i <= PointCount; ++i)
    SetSegmentKind(i, skLine);
}

void TPolyline::SetTangentKnot(int32_t k)
{
  TPlSegment* seg = Segment(k);
  if (!seg)
    return;
  seg->Smooth = 1;
  TDoublePoint in, out;
  GetKnotControls(k, in, out);
  in = RotatePoint(GetPoint(k), out, kPi);
  SetKnotControls(k, in, out);
}

void TPolyline::SetBrokenKnot(int32_t k)
{
  if (TPlSegment* seg = Segment(k))
    seg->Smooth = 0;
}

bool TPolyline::IsTangentKnot(int32_t k) const
{
  const TPlSegment* seg = Segment(k);
  return seg && seg->Smooth != 0;
}

void TPolyline::InvertArc(int32_t k)
{
  if (TPlSegment* seg = Segment(k)) {
    seg->ArcReversed = seg->ArcReversed ? 0 : 1;
    FreeRegion();
  }
}

void TPolyline::GetKnotControls(int32_t k, TDoublePoint& In, TDoublePoint& Out) const
{
  In = TDoublePoint{};
  Out = TDoublePoint{};
  if (const TPlSegment* before = Segment(PrevVertex(k)))
    In = before->Control2;
  if (const TPlSegment* seg = Segment(k))
    Out = seg->Control1;
}

void TPolyline::SetKnotControls(int32_t k, const TDoublePoint& In, const TDoublePoint& Out)
{
  if (TPlSegment* before = Segment(PrevVertex(k)))
    before->Control2 = In;
  if (TPlSegment* seg = Segment(k))
    seg->Control1 = Out;
  FreeRegion();
}

void TPolyline::SetSegmentControls(int32_t k, const TDoublePoint& C1, const TDoublePoint& C2)
{
  if (TPlSegment* seg = Segment(k)) {
    seg->Control1 = C1;
    seg->Control2 = C2;
    FreeRegion();
  }
}

void TPolyline::MoveKnotControls(int32_t k, double DX, double DY)
{
  const int32_t before = PrevVertex(k);
  TPlSegment* in = Segment(before);
  TPlSegment* out = Segment(k);
  if (in && in->Kind == skCurve)
    in->Control2 = Offset(in->Control2, DX, DY);
  if (out && out->Kind == skCurve)
    out->Control1 = Offset(out->Control1, DX, DY);
  if (in && in->Kind == skArc)
    SetSegmentKind(before, skArc);
  if (out && out->Kind == skArc)
    SetSegmentKind(k, skArc);
}

void TPolyline::ClearSegments() { Segments.clear(); }

void TPolyline::RemoveDuplicatePoints()
{
  bool removed = true;
  while (removed && PointCount > 2) {
    removed = false;
    for (int32_t i = 1; i < PointCount; ++i) {
      if (SamePoint(GetPoint(i), GetPoint(i + 1))) {
        DeleteKnot(i);
        removed = true;
        break;
      }
    }
  }
}

void TPolyline::ToggleSegmentDimension(int32_t k)
{
  if (TPlSegment* seg = Segment(k)) {
    seg->DimensionLine = seg->DimensionLine ? 0 : 1;
    CreateDimensionLines();
  }
}

void TPolyline::CopyPenToSegments()
{
  for (auto& s : Segments) {
    s->PenColor = PenColor;
    s->PenWidth = PenWidth;
    s->PenStyle = PenStyle;
  }
}

bool TPolyline::IsCurved() const
{
  if (Pattern)
    return true;
  // Every segment lies in a storage of its own, read cold at every paint:
  // the answer is kept while no segment was made, destroyed or given another
  // kind anywhere and the list is the one it was (the same storage and
  // length; a segment moved in from elsewhere changes one of them).
  TKindsSeen& k = fKindsSeen;
  const uint64_t now = segment_kinds::Now();
  if (k.Edition == now && k.List == Segments.data() && k.Count == Segments.size())
    return k.Curved;
  k.Curved = std::any_of(Segments.begin(), Segments.end(), [](const auto& s) { return s->Kind != skLine; });
  k.Edition = now;
  k.List = Segments.data();
  k.Count = Segments.size();
  return k.Curved;
}

void TPolyline::CopySegmentsFrom(const TPolyline& Source)
{
  Segments.clear();
  for (const auto& s : Source.Segments) {
    auto copy = std::make_unique<TPlSegment>(s->Number, s->Kind, s->Control1, s->Control2, this);
    copy->Smooth = s->Smooth;
    copy->ArcReversed = s->ArcReversed;
    Segments.push_back(std::move(copy));
  }
}

// ---------------------------------------------------------------------------
// Outline
// ---------------------------------------------------------------------------

void TPolyline::BuildBezierPath(TDoublePointArr& Out, bool* FirstLine, TDoublePoint* FirstA, TDoublePoint* FirstB,
                                bool* LastLine, TDoublePoint* LastA, TDoublePoint* LastB)
{
  Out.clear();
  if (FirstLine)
    *FirstLine = false;
  if (LastLine)
    *LastLine = false;
  bool first = true;
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    if (SamePoint(v, w))
      continue;
    TDoublePointArr piece;
    bool isLine = false;
    if (seg->Kind == skCurve) {
      piece = {v, seg->Control1, seg->Control2, w};
    } else if (seg->Kind == skArc) {
      const TDoublePoint c = seg->Control1;
      const double r = PointDistance(v, c, true);
      double a1 = DirectionAngle(c, v);
      double a2 = DirectionAngle(c, w);
      if (a2 == 0)
        a2 = kTwoPi;
      if (seg->ArcReversed)
        std::swap(a1, a2);
      T2DPointArray arc;
      CircleArcToBezier(arc, c.X, c.Y, r, a1, a2);
      for (const T2DPoint& p : arc)
        piece.push_back(DoublePoint(p.X, p.Y));
      if (seg->ArcReversed)
        std::reverse(piece.begin(), piece.end());
      // An arc too small to build, or one whose centre lies off its ends,
      // would tear the outline apart: it is joined by a straight piece.
      if (piece.empty()) {
        piece = {v, v, w, w};
        isLine = true;
      } else {
        piece.front() = v;
        piece.back() = w;
      }
    } else {
      piece = {v, v, w, w};
      isLine = true;
    }
    if (first && isLine) {
      if (FirstLine)
        *FirstLine = true;
      if (FirstA)
        *FirstA = v;
      if (FirstB)
        *FirstB = w;
    }
    first = false;
    if (i == PointCount - 1) {
      if (LastLine)
        *LastLine = isLine;
      if (isLine) {
        if (LastA)
          *LastA = v;
        if (LastB)
          *LastB = w;
      }
    }
    AppendPieces(Out, piece);
  }
}

void TPolyline::BuildOutlinePath(TVRDrawEngine& Engine)
{
  // The outline goes into the engine's open path as moves, lines and Bezier
  // pieces; the figure's drawing then makes its region, fills and strokes it.
  if (IsCurved()) {
    TDoublePointArr path;
    BuildBezierPath(path);
    if (path.size() <= 3)
      return;
    Engine.MoveTo(path[0]);
    for (size_t i = 1; i + 2 < path.size(); i += 3) {
      const TDoublePoint& c1 = path[i];
      const TDoublePoint& c2 = path[i + 1];
      const TDoublePoint& e = path[i + 2];
      const TDoublePoint& s = path[i - 1];
      if (c1.X == s.X && c1.Y == s.Y && c2.X == e.X && c2.Y == e.Y)
        Engine.LineTo(e);
      else
        Engine.BezierTo(c1.X, c1.Y, c2.X, c2.Y, e.X, e.Y);
    }
  } else {
    TDoublePointArr pts;
    GetPointArray(pts);
    if (pts.size() <= 1)
      return;
    Engine.MoveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
      Engine.LineTo(pts[i]);
    if (Closed)
      Engine.LineTo(pts[0]);
  }
  if (Closed)
    if (TCanvas* canvas = Engine.GetCanvas())
      canvas->CloseFigure();
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TPolyline::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const int32_t penStyle = PenStyle;
  // Segment pens and a line pattern replace the plain stroke of the outline;
  // the region and the fill still come from the figure's own drawing.
  const bool patterned = Pattern && !SegmentedDraw;
  if (SegmentedDraw || patterned)
    PenStyle = psClear;
  // An open run of straight segments on a painter canvas that takes its
  // points: what the figure's drawing does for an open outline (PreparePath,
  // then SelectPen), with the points handed over instead of the path.
  TCanvas* canvas = Engine.GetCanvas();
  if (PointCount >= 3 && !Closed && typeid(*this) == typeid(TPolyline) && canvas != nullptr &&
      canvas_line::Takes(*canvas) && !IsCurved()) {
    // The style is not locked first, as for a line (TLine::Draw).
    Engine.SetPenMode(Mode == 1 ? pmCopy : pmXor);
    thread_local TPointArr device;
    device.resize(static_cast<size_t>(PointCount));
    if (static_cast<size_t>(PointCount) <= Points.size()) {
      // The points GetPoint(1..PointCount) gives, as they lie.
      WorldToDevicePoints(Engine, Points.data(), device.size(), device.data());
    } else {
      for (int32_t i = 1; i <= PointCount; ++i)
        device[static_cast<size_t>(i - 1)] = Engine.WorldToDevicePoint(GetPoint(i));
    }
    Engine.SetPen(std::max<int32_t>(PenWidth, 0), PenStyle, Grayed ? clSilver : ResolvedPenColor());
    canvas_line::Stroke(*canvas, device.data(), device.size());
    Engine.UnlockPenStyle();
  } else if (PointCount >= 2) {
    TLine::Draw(Engine, Grayed);
  }
  PenStyle = penStyle;
  if (SegmentedDraw)
    DrawSegmentsStyled(Engine, Grayed);
  if (patterned) {
    TDoublePointArr path;
    BuildBezierPath(path);
    if (path.size() > 3) {
      TRegionHandle none = TRegionHandle::None();
      Engine.DrawBezierPath(path, static_cast<int32_t>(path.size()), Grayed ? clSilver : ResolvedPenColor(),
                            PenWidth, PenStyle, clNone, bsClear, false, true, Pattern.get(), none, rsNone,
                            RowHeadLength, RowHeadWidth, nullptr);
    }
  }
  // Two vertices: the line's drawing has put the heads on already.
  if (!Closed && PointCount >= 3 && RowStyle >= rsRightSolid && RowStyle <= rsBothLight)
    DrawRowStyle(Engine, Grayed);
  DrawEditMarks(Engine);
}

void TPolyline::DrawRowStyle(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor color = Grayed ? clSilver : ResolvedPenColor();
  if (IsCurved()) {
    TDoublePointArr path;
    BuildBezierPath(path);
    if (path.size() >= 4)
      Engine.DrawCurveRowEnds(path, static_cast<int32_t>(path.size()), color, 1, RowStyle, RowHeadLength,
                              RowHeadWidth);
  } else {
    TDoublePointArr pts;
    GetPointArray(pts);
    if (pts.size() >= 2)
      Engine.DrawPolylineRowEnds(pts, color, 1, RowStyle, RowHeadLength, RowHeadWidth);
  }
}

void TPolyline::DrawSegmentsStyled(TVRDrawEngine& Engine, bool Grayed)
{
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    if (SamePoint(v, w))
      continue;
    const TColor color = Grayed ? clSilver : seg->PenColor;
    if (seg->Kind == skLine) {
      Engine.DrawLineWithEndsXY(color, seg->PenWidth, v.X, v.Y, w.X, w.Y, seg->PenStyle, rsNone, RowHeadLength,
                                RowHeadWidth, false);
    } else if (seg->Kind == skArc) {
      const TDoublePoint c = seg->Control1;
      double a1 = DirectionAngle(c, v);
      double a2 = DirectionAngle(c, w);
      if (a2 == 0)
        a2 = kTwoPi;
      if (seg->ArcReversed)
        std::swap(a1, a2);
      TRegionHandle none = TRegionHandle::None();
      TDoublePoint s, e;
      Engine.DrawArc(color, seg->PenWidth, c.X, c.Y, PointDistance(v, c, true), a1, a2, seg->PenStyle, clNone,
                     bsClear, asOpen, none, s, e, true, rsNone, RowHeadLength, RowHeadWidth);
    } else {
      TRegionHandle none = TRegionHandle::None();
      const TDoublePointArr piece{v, seg->Control1, seg->Control2, w};
      Engine.DrawBezierPath(piece, 4, color, seg->PenWidth, seg->PenStyle, clNone, bsClear, false, true, nullptr,
                            none, rsNone, RowHeadLength, RowHeadWidth, nullptr);
    }
  }
}

void TPolyline::DrawEditMarks(TVRDrawEngine& Engine)
{
  if (Mode != 0)
    return;
  const TDoublePoint first = GetPoint(1);
  const TDoublePoint last = GetPoint(PointCount);
  if (PointCount > 2 && last.X == first.X && last.Y == first.Y)
    Engine.DrawMarker(6, clLime, first.X, first.Y, 0, 6, true);
  Engine.DrawMarker(6, clLime, first.X, first.Y, 0, 3, true);
  if (!HandleDragTrace || ActiveVertex <= 0 || ActiveVertex > PointCount)
    return;
  const TDoublePoint v = GetPoint(ActiveVertex);
  const TPlSegment* seg = Segment(ActiveVertex);
  const TRowStyle none = rsNone;
  if (seg && seg->Kind == skCurve)
    Engine.DrawLineWithEndsXY(clLime, 1, v.X, v.Y, seg->Control1.X, seg->Control1.Y, psDash, none, 0, 0, false);
  else if (seg && seg->Kind == skArc) {
    const TDoublePoint w = GetPoint(NextVertex(ActiveVertex));
    Engine.DrawLineWithEndsXY(clLime, 1, v.X, v.Y, seg->Control1.X, seg->Control1.Y, psDash, none, 0, 0, false);
    Engine.DrawLineWithEndsXY(clLime, 1, w.X, w.Y, seg->Control1.X, seg->Control1.Y, psDash, none, 0, 0, false);
  }
  const TPlSegment* before = Segment(PrevVertex(ActiveVertex));
  if (before && before->Kind == skCurve)
    Engine.DrawLineWithEndsXY(clLime, 1, v.X, v.Y, before->Control2.X, before->Control2.Y, psDash, none, 0, 0,
                              false);
}

void TPolyline::DrawExtras(TVRDrawEngine& Engine)
{
  TFigure::DrawExtras(Engine);
  if (StartJoin || EndJoin) {
    Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
    if (StartJoin) {
      const TDoublePoint p = GetPoint(1);
      Engine.DrawMarker(2, clRed, p.X, p.Y, 0, GripSize, false);
    }
    if (EndJoin) {
      const TDoublePoint p = GetPoint(PointCount);
      Engine.DrawMarker(2, clRed, p.X, p.Y, 0, GripSize, false);
    }
  }
  if (Pattern && Mode == 1 && Selected()) {
    Engine.SetPenMode(pmCopy);
    TDoublePointArr path;
    BuildBezierPath(path);
    TRegionHandle none = TRegionHandle::None();
    Engine.DrawBezierPath(path, static_cast<int32_t>(path.size()), clRed, PenWidth, PenStyle, clNone, bsClear,
                          false, true, nullptr, none, rsNone, RowHeadLength, RowHeadWidth, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Hit test and bounds
// ---------------------------------------------------------------------------

bool TPolyline::SegmentHitTest(int32_t i, double X, double Y)
{
  const TPlSegment* seg = Segment(i);
  if (!seg || PointCount < 2)
    return false;
  const TDoublePoint v = GetPoint(i);
  const TDoublePoint w = GetPoint(NextVertex(i));
  const TDoublePoint p = DoublePoint(X, Y);
  if (seg->Kind == skCurve)
    return PointNearBezier(v, seg->Control1, seg->Control2, w, p);
  if (seg->Kind == skArc) {
    const TDoublePoint c = seg->Control1;
    double a1 = DirectionAngle(c, v);
    double a2 = DirectionAngle(c, w);
    if (seg->ArcReversed)
      std::swap(a1, a2);
    return PointOnArc(p, c, asOpen, PointDistance(v, c, true), a1, a2);
  }
  TDoublePoint dp = p, dv = v, dw = w;
  if (TVRDrawEngine* engine = DrawingEngine()) {
    engine->WorldToDevice(dp.X, dp.Y, dp.Z);
    engine->WorldToDevice(dv.X, dv.Y, dv.Z);
    engine->WorldToDevice(dw.X, dw.Y, dw.Z);
  }
  return PointOnSegment(dv, dw, dp, PenWidth, 2.0);
}

bool TPolyline::HitTest(double X, double Y)
{
  const bool filled = BrushStyle != bsClear || BrushPattern != nullptr || HatchSegment >= 0;
  if (Drawing && painted_outlines::Owed(*this))
    Drawing->SettleRegion(this);
  if (Closed && filled && Region && PointInOwnRegion(X, Y))
    return true;
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    if (SegmentHitTest(i, X, Y)) {
      ActiveVertex = i;
      return true;
    }
  }
  return false;
}

void TPolyline::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (PointCount < 1)
    return;
  double minX = GetPoint(1).X, maxX = minX, minY = GetPoint(1).Y, maxY = minY;
  for (int32_t i = 1; i <= PointCount; ++i) {
    const TDoublePoint p = GetPoint(i);
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const int32_t used = SegmentsInUse();
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    double a = minX, b = minY, c = maxX, d = maxY;
    if (seg->Kind == skCurve) {
      BezierSegmentBounds(v, seg->Control1, seg->Control2, w, a, b, c, d);
    } else if (seg->Kind == skArc) {
      const TDoublePoint ctr = seg->Control1;
      const double r = PointDistance(v, ctr, true);
      double a1 = DirectionAngle(ctr, v);
      double a2 = DirectionAngle(ctr, w);
      if (seg->ArcReversed)
        std::swap(a1, a2);
      EllipseArcBounds(ctr, asOpen, r, r, a1, a2, 0, a, b, c, d);
    } else {
      continue;
    }
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) {
      minX = std::min(minX, a);
      minY = std::min(minY, b);
      maxX = std::max(maxX, c);
      maxY = std::max(maxY, d);
    }
  }
  MaxX = maxX;
  MaxY = maxY;
  MinX = minX;
  MinY = minY;
}

// ---------------------------------------------------------------------------
// Transforms and joins
// ---------------------------------------------------------------------------

void TPolyline::Move(double DX, double DY)
{
  MovingWithSelection = 0;
  if (!(StartJoin && EndJoin)) {
    TLine::Move(DX, DY);
  } else {
    // Held at both ends by the figures it is joined to: only the inner
    // vertices move.
    for (int32_t i = 2; i <= PointCount - 1; ++i) {
      SetPoint(i, Offset(GetPoint(i), DX, DY));
      SetBasePoint(i, Offset(GetBasePoint(i), DX, DY));
    }
    FreeRegion();
  }
  for (auto& s : Segments) {
    s->Control1 = Offset(s->Control1, DX, DY);
    s->Control2 = Offset(s->Control2, DX, DY);
  }
}

void TPolyline::Rotate(const TDoublePoint& Centre, double AAngle)
{
  TFigure::Rotate(Centre, AAngle);
  for (auto& s : Segments) {
    s->Control1 = RotatePoint(Centre, s->Control1, AAngle);
    s->Control2 = RotatePoint(Centre, s->Control2, AAngle);
  }
}

void TPolyline::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TFigure::Mirror(A, B);
  for (auto& s : Segments) {
    s->Control1 = MirrorPoint(s->Control1, A, B);
    s->Control2 = MirrorPoint(s->Control2, A, B);
    s->ArcReversed = s->ArcReversed ? 0 : 1;
  }
}

void TPolyline::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  TFigure::Scale(Origin, SX, SY);
  for (auto& s : Segments) {
    s->Control1 = ScalePoint(Origin, s->Control1, SX, SY);
    s->Control2 = ScalePoint(Origin, s->Control2, SX, SY);
  }
}

void TPolyline::FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero)
{
  TFigure::FlipAxes(StoredVertZero, StoredHorzZero);
  if (!Drawing)
    return;
  const bool flipY = StoredVertZero != VertZero;
  const bool flipX = StoredHorzZero != HorzZero;
  if (!flipX && !flipY)
    return;
  const double h = Drawing->WorkHeight();
  const double w = Drawing->WorkWidth();
  for (auto& s : Segments) {
    for (TDoublePoint* p : {&s->Control1, &s->Control2}) {
      if (flipY)
        p->Y = h - p->Y;
      if (flipX)
        p->X = w - p->X;
    }
    if (s->Kind == skArc) {
      if (flipY)
        s->ArcReversed = s->ArcReversed ? 0 : 1;
      if (flipX)
        s->ArcReversed = s->ArcReversed ? 0 : 1;
    }
  }
  FreeRegion();
}

void TPolyline::FollowJoin(TFigure* Figure, double DX, double DY)
{
  if (!Figure || MovingWithSelection || PointCount < 1)
    return;
  // A polyline joined at both ends to one figure stands twice in its Joins:
  // each call then moves one end, so both ends move once per move.
  int32_t end = 0;
  if (StartJoin == Figure && EndJoin == Figure) {
    end = fFollowEndNextPl ? PointCount : 1;
    fFollowEndNextPl = !fFollowEndNextPl;
  } else if (StartJoin == Figure) {
    end = 1;
  } else if (EndJoin == Figure) {
    end = PointCount;
  }
  if (end == 0)
    return;
  SetPoint(end, Offset(GetPoint(end), DX, DY));
  FreeRegion();
}

// ---------------------------------------------------------------------------
// Style values and measures
// ---------------------------------------------------------------------------

void TPolyline::SetStyleValue(int32_t Index, int32_t Value)
{
  if (SegmentedDraw) {
    TPlSegment* seg = Segment(ActiveVertex);
    switch (Index) {
    case 0:
      if (seg)
        seg->PenColor = Value;
      break;
    case 1:
      if (seg)
        seg->PenWidth = Value;
      break;
    case 3:
      if (seg)
        seg->PenStyle = Value;
      break;
    case 2:
    case 4:
    case 5: TFigure::SetStyleValue(Index, Value); break;
    default: break;
    }
    return;
  }
  TFigure::SetStyleValue(Index, Value);
  CopyPenToSegments();
}

bool TPolyline::BreakIntoSegments(TFigureOwnedList& List)
{
  const int32_t used = SegmentsInUse();
  // The heads of the outline go to its first and last pieces.
  const int32_t startHead = (RowStyle == rsLeftSolid || RowStyle == rsBothSolid)   ? rsLeftSolid
                            : (RowStyle == rsLeftLight || RowStyle == rsBothLight) ? rsLeftLight
                                                                                   : rsNone;
  const int32_t endHead = (RowStyle == rsRightSolid || RowStyle == rsBothSolid)   ? rsRightSolid
                          : (RowStyle == rsRightLight || RowStyle == rsBothLight) ? rsRightLight
                                                                                  : rsNone;
  for (int32_t i = 1; i <= used; ++i) {
    const TPlSegment* seg = Segment(i);
    const TDoublePoint v = GetPoint(i);
    const TDoublePoint w = GetPoint(NextVertex(i));
    const int32_t width = SegmentedDraw ? seg->PenWidth : PenWidth;
    const int32_t style = SegmentedDraw ? seg->PenStyle : PenStyle;
    const TColor color = SegmentedDraw ? seg->PenColor : PenColor;
    int32_t row = rsNone;
    if (seg->Kind != skArc) {
      if (used == 1 && RowStyle >= rsRightSolid && RowStyle <= rsBothLight)
        row = RowStyle;
      else if (i == 1)
        row = startHead;
      else if (i == used)
        row = endHead;
    }
    if (seg->Kind == skLine) {
      List.push_back(std::make_unique<TLine>(width, v.X, v.Y, w.X, w.Y, style, color, static_cast<uint8_t>(row),
                                             Layer, 1, Drawing));
    } else if (seg->Kind == skCurve) {
      List.push_back(CreateFromBezierPoints(TDoublePointArr{v, seg->Control1, seg->Control2, w}, width, style, color,
                                            bsClear, BrushColor, static_cast<uint8_t>(row), false, Layer, 1,
                                            Drawing));
    } else {
      const TDoublePoint c = seg->Control1;
      double a1 = DirectionAngle(c, v);
      double a2 = DirectionAngle(c, w);
      if (a2 == 0)
        a2 = kTwoPi;
      if (seg->ArcReversed)
        std::swap(a1, a2);
      List.push_back(std::make_unique<TArc>(width, c.X, c.Y, PointDistance(v, c, true), a1, a2, style, color,
                                            static_cast<uint8_t>(bsClear), BrushColor, asOpen, Layer, 1, Drawing));
    }
  }
  return true;
}

double TPolyline::GetLength()
{
  double length = 0;
  if (IsCurved()) {
    TDoublePointArr path, pts;
    BuildBezierPath(path);
    BezierPathToEvenPoints(path, pts, 0.5);
    for (size_t i = 1; i < pts.size(); ++i)
      length += DistanceBetween(pts[i - 1], pts[i], true);
    if (Closed && pts.size() > 1)
      length += DistanceBetween(pts.back(), pts.front(), true);
    return length;
  }
  for (int32_t i = 1; i < PointCount; ++i)
    length += DistanceBetween(GetPoint(i), GetPoint(i + 1), true);
  if (Closed && PointCount > 1)
    length += DistanceBetween(GetPoint(PointCount), GetPoint(1), true);
  return length;
}

double TPolyline::GetArea()
{
  if (!Closed)
    return 0;
  TDoublePointArr pts;
  if (IsCurved()) {
    TDoublePointArr path;
    BuildBezierPath(path);
    BezierPathToEvenPoints(path, pts, 0.5);
  } else {
    GetPointArray(pts);
  }
  return PolygonArea(pts);
}

// ---------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TPolyline::Clone()
{
  TDoublePointArr first;
  GetFirstPoints(first, 2);
  auto copy = std::make_unique<TPolyline>(first, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor,
                                          static_cast<uint8_t>(RowStyle), Closed != 0, Layer, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  copy->PointCount = PointCount;
  copy->Points = Points;
  copy->BasePoints = BasePoints;
  copy->CopySegmentsFrom(*this);
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
#ifdef ORNAVEX_HAVE_PATTERN
  copy->SetPattern(Pattern.get());
#endif
  return copy;
}

void TPolyline::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
#ifdef ORNAVEX_HAVE_PATTERN
  if (!Shape || PointCount < 1)
    return;
  TDoublePointArr pts;
  for (int32_t i = 1; i <= PointCount; ++i) {
    const TDoublePoint p = GetPoint(i);
    pts.push_back(DoublePoint(p.X - Origin.X, p.Y - Origin.Y));
  }
  Shape->AddObject(Closed ? TVectorObject::CreatePolygon(pts) : TVectorObject::CreatePolyline(pts));
#else
  (void)Origin;
  (void)Shape;
#endif
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TPolyline::SaveToStream(TStream& Stream)
{
  TLine::SaveToStream(Stream);
  TRecordItems items(Stream);
  items.Byte(90, static_cast<uint8_t>(RowStyle & 0xFF));
  items.Byte(91, static_cast<uint8_t>(BrushStyle & 0xFF));
  items.Bool(92, Closed != 0);
  items.Bool(93, SegmentedDraw != 0);
  items.Integer(20, BrushColor);
  items.Integer(21, HatchSegment);
  items.Double(220, HatchLineSpacing);
  // Points set before the hook was on have no segment yet: they are lines.
  while (SegmentCount() < PointCount)
    PointAdded();
  const int32_t n = std::min(PointCount, SegmentCount());
  if (n > 0) {
    // Each segment: its number, its kind, the control points its kind has,
    // its own pen when segments draw with their own.
    uint64_t size = 0;
    for (int32_t v = 1; v <= n; ++v) {
      const TPlSegment* s = Segment(v);
      size += 5;
      if (s->Kind == skCurve || s->Kind == skArc)
        size += 16;
      if (s->Kind == skCurve)
        size += 17;
      if (s->Kind == skArc)
        size += 1;
      if (SegmentedDraw)
        size += 12;
    }
    if (size > 0xFFFFFFFFull)
      throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
    items.BlobHead(151, static_cast<uint32_t>(size));
    for (int32_t v = 1; v <= n; ++v) {
      const TPlSegment* s = Segment(v);
      items.RawInt32(v);
      items.RawByte(s->Kind);
      if (s->Kind == skCurve || s->Kind == skArc) {
        items.RawDouble(s->Control1.X);
        items.RawDouble(s->Control1.Y);
      }
      if (s->Kind == skCurve) {
        items.RawDouble(s->Control2.X);
        items.RawDouble(s->Control2.Y);
        items.RawByte(s->Smooth ? 1 : 0);
      }
      if (s->Kind == skArc)
        items.RawByte(s->ArcReversed ? 1 : 0);
      if (SegmentedDraw) {
        items.RawInt32(s->PenColor);
        items.RawInt32(s->PenWidth);
        items.RawInt32(s->PenStyle);
      }
    }
  }
  items.Flush();
#ifdef ORNAVEX_HAVE_PATTERN
  if (Pattern) {
    TMemoryStream p;
    Pattern->SaveToStream(p);
    WriteTaggedBlob(152, Stream, p.Bytes());
  }
#endif
}

void TPolyline::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  const auto byte = [Value]() { return *static_cast<const uint8_t*>(Value); };
  const auto integer = [Value]() {
    int32_t v;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  switch (Tag) {
  case 90: RowStyle = byte(); break;
  case 91: BrushStyle = StyleFromByte(byte()); break;
  case 92: Closed = byte() == 1 ? 1 : 0; break;
  case 93: SegmentedDraw = byte() == 1 ? 1 : 0; break;
  case 20: BrushColor = integer(); break;
  case 21: HatchSegment = integer(); break;
  case 220: std::memcpy(&HatchLineSpacing, Value, sizeof(double)); break;
  case 151: ReadSegments(Value, Size); break;
  case 152: {
#ifdef ORNAVEX_HAVE_PATTERN
    TMemoryStream s(QByteArray(static_cast<const char*>(Value), Size));
    auto p = std::make_shared<TPattern>();
    p->LoadFromStream(s);
    Pattern = std::move(p);
    figure_edition::Bump();
#endif
    break;
  }
  case 150: ReadLegacySegments(Value, Size); break;
  default: break;
  }
}

void TPolyline::ReadSegments(const void* Data, int32_t Size)
{
  if (Size <= 0)
    return;
  TMemoryStream s(QByteArray(static_cast<const char*>(Data), Size));
  while (s.Remaining() > 0) {
    const int32_t number = s.ReadInt32();
    if (number < 1 || number > PointCount || number > SegmentCount())
      RefuseSegments(QStringLiteral("kesim numarası %1 köşe sayısının (%2) dışında.").arg(number).arg(PointCount));
    TPlSegment* seg = Segment(number);
    const uint8_t kind = s.ReadByte();
    if (kind > skArc)
      RefuseSegments(QStringLiteral("bilinmeyen kesim türü %1.").arg(kind));
    seg->Kind = kind;
    if (kind == skCurve || kind == skArc) {
      seg->Control1.X = s.ReadDouble();
      seg->Control1.Y = s.ReadDouble();
    }
    if (kind == skCurve) {
      seg->Control2.X = s.ReadDouble();
      seg->Control2.Y = s.ReadDouble();
      seg->Smooth = s.ReadByte() == 1 ? 1 : 0;
    }
    if (kind == skArc) {
      seg->Control2 = seg->Control1;
      seg->ArcReversed = s.ReadByte() == 1 ? 1 : 0;
    }
    if ((kind == skCurve || kind == skArc) &&
        !(std::isfinite(seg->Control1.X) && std::isfinite(seg->Control1.Y) && std::isfinite(seg->Control2.X) &&
          std::isfinite(seg->Control2.Y)))
      RefuseSegments(QStringLiteral("%1. kesimin denetim noktası sayı değil ya da sonsuz.").arg(number));
    if (SegmentedDraw) {
      seg->PenColor = s.ReadInt32();
      seg->PenWidth = s.ReadInt32();
      seg->PenStyle = s.ReadInt32();
    }
  }
}

void TPolyline::ReadLegacySegments(const void* Data, int32_t Size)
{
  const auto* bytes = static_cast<const uint8_t*>(Data);
  const int32_t n = std::min({Size, PointCount, SegmentCount()});
  if (n <= 0)
    return;
  // The handles of each vertex whose byte is not 0, in vertex order: first
  // the incoming, then the outgoing handle, in tenths of a unit.
  std::vector<TDoublePoint> in(static_cast<size_t>(n) + 1), out(static_cast<size_t>(n) + 1);
  size_t next = 0;
  const auto take = [&](TDoublePoint& P) {
    if (next < IntPoints().size()) {
      P = DoublePoint(IntPoints()[next].X / 10.0, IntPoints()[next].Y / 10.0);
      ++next;
    } else {
      P = TDoublePoint{};
    }
  };
  for (int32_t v = 1; v <= n; ++v) {
    if (bytes[v - 1] != 0) {
      take(in[static_cast<size_t>(v)]);
      take(out[static_cast<size_t>(v)]);
    }
  }
  for (int32_t v = 1; v <= n; ++v) {
    const int32_t w = v == n ? 1 : v + 1;
    const uint8_t a = bytes[v - 1];
    const uint8_t b = bytes[w - 1];
    TPlSegment* seg = Segment(v);
    if (a == 0 && b == 0) {
      seg->Kind = skLine;
      continue;
    }
    seg->Kind = skCurve;
    seg->Control1 = a == 0 ? GetPoint(v) : out[static_cast<size_t>(v)];
    seg->Control2 = b == 0 ? GetPoint(w) : in[static_cast<size_t>(w)];
    if (a != 0)
      seg->Smooth = a == 1 ? 1 : 0;
  }
}
