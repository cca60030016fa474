/*
 * Draws straight stairs, quarter-turn winders and flat floor slabs on the plan, turns them into 3D
 * faces, and stores them as tagged records. A traced rectangle becomes a figure whose levels come
 * from the plan in the drawing. The stairs compute their steps in a straight, unturned box and
 * turn the points by ShapeAngle only when they are drawn or built into faces. The drawn steps and
 * the faces rest on the same step count, where 0 means that no steps can be formed. Defaults must
 * be set before the plan's levels are taken, and the rectangle's own record is written before the
 * tags added here.
 */
#include "model/plan/TStairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRFaces3D.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "model/plan/PlanFaces.h"
#include "model/plan/TNet.h"
#include "project/BeforeChangeHook.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A quarter turn, the whole sweep of a winder however many steps share it.
constexpr double kQuarter = std::numbers::pi / 2;
constexpr TColor kUndersideColour = 0xFFC4C4;
constexpr TColor kOutlineFaceColour = 0xA00000;
constexpr double kFaceSize = 0.1;
// Length and width of the end marks on a line or arc drawn with row style 1 or 2; DrawTurnedLine
// draws style 0 without them.
constexpr double kRowEndLength = 1.2;
constexpr double kRowEndWidth = 3.5;

/// x rounded to the nearest integer, halves to even.
int32_t RoundEven(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

TDoublePoint At(const TDoublePoint& P, double Z)
{
  TDoublePoint r = P;
  r.Z = Z;
  return r;
}

/// The point Distance from P towards Q (P when they coincide).
TDoublePoint Toward(const TDoublePoint& P, const TDoublePoint& Q, double Distance)
{
  // Distance is not limited to the length of PQ: from (0, 0) towards (3, 4) a distance of 10 gives
  // (6, 8), beyond Q. The negated test below also catches a NaN length, so no division by zero or
  // NaN takes place.
  const double dx = Q.X - P.X, dy = Q.Y - P.Y;
  const double len = std::hypot(dx, dy);
  if (!(len > 0))
    return DoublePoint(P.X, P.Y);
  return DoublePoint(P.X + dx / len * Distance, P.Y + dy / len * Distance);
}

/// The parameter t > 0 at which the ray O + t (D - O) meets the line AB; -1 when it does not.
double RayMeetsLine(const TDoublePoint& O, const TDoublePoint& D, const TDoublePoint& A, const TDoublePoint& B)
{
  // Solves the crossing with cross products. AB counts as an endless line, so a hit may lie
  // outside the segment. With O (0, 0), D (1, 1), A (10, 0) and B (10, 10), den is 10 and t is 100
  // / 10 = 10, the point (10, 10). A den of 0 means that the two are parallel or that one has no
  // length.
  const double rx = D.X - O.X, ry = D.Y - O.Y;
  const double sx = B.X - A.X, sy = B.Y - A.Y;
  const double den = rx * sy - ry * sx;
  if (den == 0)
    return -1;
  const double t = ((A.X - O.X) * sy - (A.Y - O.Y) * sx) / den;
  return t > 0 ? t : -1;
}

void AddFace(TFaceList& List, T3DPointArray Points, TColor Colour, uint8_t Kind = 0)
{
  List.push_back(std::make_unique<TFaceRecord>(Points, Colour, Kind, kFaceSize, false));
}

} // namespace

// Number of whole steps that fit the run best; callers then divide the run by it, so the real
// tread differs a little from Tread. A run of 100 with treads of 6 gives 16.67, so 17 steps of
// about 5.88. Halves go to the even number: 15 / 6 = 2.5 gives 2. Returns 0 for a tread that is
// not positive, for input that is not finite, and above MaxStairSteps.
int32_t StairStepCount(double Run, double Tread)
{
  if (!std::isfinite(Run) || !std::isfinite(Tread) || !(Tread > 0))
    return 0;
  const double q = std::fabs(Run) / Tread;
  // This check comes before the rounding because converting a quotient too large for int32_t would
  // be undefined. The half step of room lets a value that still rounds down to MaxStairSteps
  // through; the last line turns away one that rounds up past it.
  if (!std::isfinite(q) || q > MaxStairSteps + 0.5)
    return 0;
  const int32_t n = RoundEven(q);
  return n > MaxStairSteps ? 0 : n;
}

// The first plan in figure order wins. With nullptr the new figure keeps its default levels.
TNet* PlanShownIn(const TVRDrawing* Drawing)
{
  if (!Drawing)
    return nullptr;
  for (int32_t i = 0; i < Drawing->FigureCount(); ++i)
    if (auto* plan = dynamic_cast<TNet*>(Drawing->GetFigure(i)))
      return plan;
  return nullptr;
}

// ===========================================================================
// TRectStairs
// ===========================================================================

const TFigureClass& TRectStairs::StaticClass()
{
  static const TClass cls;
  return cls;
}

namespace {
// Shared by the figure classes here, so T needs a constructor with exactly this argument list.
// Points 1 and 3 of the trace are opposite corners and are enough to span the rectangle; pen and
// brush come from the drawing's current box style.
template <class T>
std::unique_ptr<TFigure> StairsFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace)
{
  if (!Trace)
    return nullptr;
  const TDoublePoint c1 = Trace->GetPoint(1), c3 = Trace->GetPoint(3);
  const TRectangle::TBoxStyle st = TRectangle::DrawingBoxStyle(Drawing);
  return std::make_unique<T>(st.PenWidth, c1.X, c1.Y, c3.X, c3.Y, st.PenStyle, st.PenColor, st.BrushStyle,
                             st.BrushColor, Layer, 1, Drawing, PlanShownIn(Drawing));
}
} // namespace

std::unique_ptr<TFigure> TRectStairs::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                              TFigure* Trace) const
{
  return StairsFromTrace<TRectStairs>(Drawing, Layer, Trace);
}

TRectStairs::TRectStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

TRectStairs::TRectStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                         TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
                         uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan)
    : TRectStairs(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                  ADrawMode, ADrawing, APlan)
{
}

TRectStairs::TRectStairs(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2,
                         int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor,
                         TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan)
    : TRectangle(Class, APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer, ADrawMode,
                 ADrawing)
{
  // The defaults write 50 and 0 into the two levels, so they must run before the plan's levels are
  // copied. The qualified name shows that only this class's version runs here; a derived
  // constructor calls its own afterwards.
  TRectStairs::SetDefaults();
  Plan = APlan;
  if (Plan) {
    TopElevation = Plan->TopLevel;
    BottomElevation = Plan->BottomLevel;
  }
}

void TRectStairs::SetDefaults()
{
  TRectangle::SetDefaults();
  Inset = 0;
  TopElevation = 50.0;
  BottomElevation = 0;
}

// The working box of the stairs: corner 3 is turned back about corner 1, which leaves sides
// parallel to the axes, and each side then moves in by Inset. The order is fixed whichever way the
// rectangle was drawn: lower X and Y first, then along X, then along Y. Corners (20, 10) and (0,
// 0) with an inset of 1 and no angle give (1, 1), (19, 1), (19, 9), (1, 9). Results need Turned
// before they are shown.
std::array<TDoublePoint, 4> TRectStairs::InnerCorners() const
{
  const TDoublePoint c1 = GetPoint(1);
  const TDoublePoint t3 = RotatePoint(c1, GetPoint(3), -ShapeAngle);
  const double minX = std::min(c1.X, t3.X) + Inset, maxX = std::max(c1.X, t3.X) - Inset;
  const double minY = std::min(c1.Y, t3.Y) + Inset, maxY = std::max(c1.Y, t3.Y) - Inset;
  return {DoublePoint(minX, minY), DoublePoint(maxX, minY), DoublePoint(maxX, maxY), DoublePoint(minX, maxY)};
}

// Brings a point of the straight box into its place on the plan. Pass a point through it once
// only; a second call would add ShapeAngle again.
TDoublePoint TRectStairs::Turned(const TDoublePoint& P) const
{
  if (ShapeAngle == 0)
    return P;
  return RotatePoint(GetInnerCorner1(), P, ShapeAngle);
}

TColor TRectStairs::LineColour(bool Grayed) { return Grayed ? clSilver : clBlack; }

void TRectStairs::DrawTurnedLine(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B,
                                 int32_t RowStyle, TColor Colour)
{
  const TDoublePoint a = Turned(A), b = Turned(B);
  if (RowStyle == 0)
    Engine.DrawLineXY(Colour, 1, a.X, a.Y, b.X, b.Y, PenStyle);
  else
    Engine.DrawLineWithEnds(a, b, Colour, 1, PenStyle, RowStyle, kRowEndLength, kRowEndWidth, false);
}

void TRectStairs::DrawTurnedArc(TVRDrawEngine& Engine, const TDoublePoint& Centre, double R, double StartAngle,
                                double EndAngle, int32_t RowStyle, TColor Colour)
{
  // The arc has no end points to turn, so its centre is turned as a point and ShapeAngle is added
  // to both angles. That keeps it in line with the steps drawn by DrawTurnedLine.
  const TDoublePoint c = Turned(Centre);
  TRegionHandle none = TRegionHandle::None();
  TDoublePoint sp, ep;
  Engine.DrawArc(Colour, 1, c.X, c.Y, R, StartAngle + ShapeAngle, EndAngle + ShapeAngle, PenStyle, clWhite, bsClear,
                 asOpen, none, sp, ep, true, RowStyle, kRowEndLength, kRowEndWidth);
}

void TRectStairs::Normalize()
{
  // The box of the corners themselves: the inset is the stairs' margin inside
  // the rectangle and must not take the rectangle in on every drag.
  const TDoublePoint c1 = GetPoint(1);
  // A dragged grip can carry one corner past another. The corners are turned back about corner 1,
  // boxed, and written back in the order the rest of the code expects. For example, unturned
  // corners (20, 10), (5, 10), (5, 4), (20, 4) become (5, 4), (20, 4), (20, 10), (5, 10).
  double minX = c1.X, maxX = c1.X, minY = c1.Y, maxY = c1.Y;
  for (int32_t i = 2; i <= 4; ++i) {
    const TDoublePoint p = RotatePoint(c1, GetPoint(i), -ShapeAngle);
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const TDoublePoint box[4] = {DoublePoint(minX, minY), DoublePoint(maxX, minY), DoublePoint(maxX, maxY),
                               DoublePoint(minX, maxY)};
  // The pivot c1 is a copy taken before the loop. Reading GetPoint(1) here instead would shift the
  // pivot as soon as the first corner is written.
  for (int32_t i = 0; i < 4; ++i)
    SetPoint(i + 1, RotatePoint(c1, box[i], ShapeAngle));
  // The angle is read again from the side between corners 1 and 2, so it agrees with the corners
  // just stored. The region belongs to the old shape, and the next Draw makes a new one.
  ShapeAngle = DirectionAngle(GetPoint(1), GetPoint(2));
  FreeRegion();
}

void TRectStairs::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  const auto c = InnerCorners();
  // Corners get the odd grip numbers 1, 3, 5, 7 and the side middles the even ones 2, 4, 6, 8. The
  // remainder closes the walk: for i = 3 the middle lies between the last corner and the first and
  // gets number 8.
  for (int32_t i = 0; i < 4; ++i) {
    const TDoublePoint p = Turned(c[static_cast<size_t>(i)]);
    const TDoublePoint m = Turned(MidPoint(c[static_cast<size_t>(i)], c[static_cast<size_t>((i + 1) % 4)]));
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 1, p.X, p.Y, GripSize, clBlue, 0));
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 2, m.X, m.Y, GripSize, clBlue, 0));
  }
}

void TRectStairs::Rotate(const TDoublePoint& Centre, double AAngle)
{
  TRectangle::Rotate(Centre, AAngle);
  // InnerCorners and Turned work from ShapeAngle, so it has to follow the corners after they have
  // been rotated.
  ShapeAngle = DirectionAngle(GetPoint(1), GetPoint(2));
}

bool TRectStairs::HitTest(double X, double Y)
{
  // The region exists only after a Draw; before that, or when the point misses it, the rectangle's
  // own test decides.
  if (Region && PointInOwnRegion(X, Y))
    return true;
  return TRectangle::HitTest(X, Y);
}

// Makes only the region that HitTest uses and draws no line itself. The derived classes call it
// first and then draw their steps.
void TRectStairs::Draw(TVRDrawEngine& Engine, bool)
{
  TDoublePointArr outline;
  for (const TDoublePoint& c : InnerCorners())
    outline.push_back(Turned(c));
  Region = Engine.CreatePolygonRegion(outline);
  painted_outlines::NoteRegionMade(*this);
}

void TRectStairs::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                   TFigure* Trace)
{
  // The hook runs first, while the figure still has its old shape. Normalize comes last because it
  // sorts the corners that the drag has moved.
  BeforeChangeHook::Call();
  TRectangle::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
  Normalize();
}

void TRectStairs::SaveToStream(TStream& Stream) { TRectangle::SaveToStream(Stream); }

void TRectStairs::LoadTags(TStream& Stream)
{
  // The marks count repeats within one record, so they are cleared before each load; left over
  // from an earlier load they would hold back the first flags of the next.
  fFlagsSeen = 0;
  TRectangle::LoadTags(Stream);
}

void TRectStairs::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Tags 91 to 94 map to bits 1, 2, 4 and 8. The first occurrence in a record goes on to the
  // rectangle, a repeat does not, because the derived stairs write tags from this range after the
  // rectangle's record. The derived SetTag still reads each occurrence after this call, so for its
  // own fields the last value stands.
  if (Tag >= 91 && Tag <= 94) {
    const uint8_t bit = static_cast<uint8_t>(1u << (Tag - 91));
    if (fFlagsSeen & bit)
      return;
    fFlagsSeen |= bit;
  }
  TRectangle::SetTag(Tag, Value, Size);
}

// Shared by the derived stairs when they save. Tags 222 to 224 must match SetStairField; a tag
// number has meaning only within its class, since TFloor uses 222 for its Elevation.
void TRectStairs::SaveStairFields(TStream& Stream) const
{
  WriteTaggedDouble(222, Stream, TopElevation);
  WriteTaggedDouble(223, Stream, BottomElevation);
  WriteTaggedDouble(224, Stream, Inset);
}

bool TRectStairs::SetStairField(uint8_t Tag, const void* Value)
{
  // The bytes are copied because Value need not be aligned for a double. Value must not be null,
  // which the callers check before they get here. False means that the tag is none of the shared
  // ones.
  double v = 0;
  switch (Tag) {
  case 222: std::memcpy(&v, Value, sizeof v); TopElevation = v; return true;
  case 223: std::memcpy(&v, Value, sizeof v); BottomElevation = v; return true;
  case 224: std::memcpy(&v, Value, sizeof v); Inset = v; return true;
  default: return false;
  }
}

// ===========================================================================
// TSimpleStairs
// ===========================================================================

const TFigureClass& TSimpleStairs::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TSimpleStairs::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                                TFigure* Trace) const
{
  return StairsFromTrace<TSimpleStairs>(Drawing, Layer, Trace);
}

TSimpleStairs::TSimpleStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectStairs(Class, ALayer, AMode, ADrawing)
{
}

TSimpleStairs::TSimpleStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                             TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
                             uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan)
    : TRectStairs(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                  ADrawMode, ADrawing, APlan)
{
  // SetDefaults resets the levels to 50 and 0, so those the base constructor took from the plan
  // are kept aside and put back. It runs here because a virtual call from the base constructor
  // would not reach this class.
  const double top = TopElevation, bottom = BottomElevation;
  TSimpleStairs::SetDefaults();
  TopElevation = top;
  BottomElevation = bottom;
}

void TSimpleStairs::SetDefaults()
{
  TRectStairs::SetDefaults();
  const auto c = InnerCorners();
  // The run follows the longer side: 1 is along Y, 0 along X, and a square runs along Y. This
  // reads the corners, so they must be set before the defaults.
  RunAxis = PointDistance(c[0], c[1], true) <= PointDistance(c[0], c[3], true) ? 1 : 0;
  TreadDepth = 6.0;
  Reversed = 0;
}

double TSimpleStairs::RunLength() const
{
  const auto c = InnerCorners();
  return RunAxis == 1 ? std::fabs(c[3].Y - c[0].Y) : std::fabs(c[1].X - c[0].X);
}

int32_t TSimpleStairs::StepCount() const { return StairStepCount(RunLength(), TreadDepth); }

void TSimpleStairs::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  TRectStairs::Draw(Engine, Grayed);
  const TColor colour = LineColour(Grayed);
  const auto c = InnerCorners();
  const int32_t n = StepCount();
  // The run is divided by the rounded count, so the last step ends exactly on the far side. With
  // no steps only the start line and the direction line are drawn.
  const double step = n > 0 ? RunLength() / n : 0;
  if (RunAxis == 1) {
    DrawTurnedLine(Engine, c[0], c[1], 0, colour);
    double prev = c[0].Y;
    for (int32_t i = 1; i <= n; ++i) {
      // Each position is computed from the start rather than added to the previous one, so
      // rounding errors do not build up along the run.
      const double y = c[0].Y + i * step;
      DrawTurnedLine(Engine, DoublePoint(c[0].X, y), DoublePoint(c[1].X, y), 0, colour);
      DrawTurnedLine(Engine, DoublePoint(c[0].X, prev), DoublePoint(c[0].X, y), 0, colour);
      DrawTurnedLine(Engine, DoublePoint(c[1].X, prev), DoublePoint(c[1].X, y), 0, colour);
      prev = y;
    }
    DrawTurnedLine(Engine, MidPoint(c[0], c[1]), MidPoint(c[3], c[2]), Reversed ? 2 : 1, colour);
  } else {
    DrawTurnedLine(Engine, c[0], c[3], 0, colour);
    double prev = c[0].X;
    for (int32_t i = 1; i <= n; ++i) {
      const double x = c[0].X + i * step;
      DrawTurnedLine(Engine, DoublePoint(x, c[0].Y), DoublePoint(x, c[3].Y), 0, colour);
      DrawTurnedLine(Engine, DoublePoint(prev, c[0].Y), DoublePoint(x, c[0].Y), 0, colour);
      DrawTurnedLine(Engine, DoublePoint(prev, c[3].Y), DoublePoint(x, c[3].Y), 0, colour);
      prev = x;
    }
    DrawTurnedLine(Engine, MidPoint(c[0], c[3]), MidPoint(c[1], c[2]), Reversed ? 2 : 1, colour);
  }
}

void TSimpleStairs::CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List)
{
  const auto c = InnerCorners();
  // The start line and the far edge, and the unit step from one to the other.
  TDoublePoint s1, s2, f1, f2;
  // The start line is the foot of the stairs and the f points are its top edge. Reversed swaps the
  // two edges, so the loop below can climb from s to f in each of the four cases.
  if (RunAxis == 1) {
    s1 = Reversed ? c[3] : c[0];
    s2 = Reversed ? c[2] : c[1];
    f1 = Reversed ? c[0] : c[3];
    f2 = Reversed ? c[1] : c[2];
  } else {
    s1 = Reversed ? c[1] : c[0];
    s2 = Reversed ? c[2] : c[3];
    f1 = Reversed ? c[0] : c[1];
    f2 = Reversed ? c[3] : c[2];
  }
  const int32_t n = StepCount();
  if (n > 0) {
    // With levels 0 and 50 and 10 steps the rise is 5, and step 3 stands between heights 10 and
    // 15.
    const double rise = (TopElevation - BottomElevation) / n;
    const double dx = (f1.X - s1.X) / n, dy = (f1.Y - s1.Y) / n;
    double z = BottomElevation;
    TDoublePoint p1 = Turned(s1), p2 = Turned(s2);
    for (int32_t i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      const TDoublePoint n1 = Turned(DoublePoint(s1.X + i * dx, s1.Y + i * dy));
      const TDoublePoint n2 = Turned(DoublePoint(s2.X + i * dx, s2.Y + i * dy));
      const double up = z + rise;
      // The grey values grow with t, so higher steps get higher values: of 10 steps the first has
      // 106 for the riser, 154 for the tread and 76 for the sides, the last 160, 190 and 130.
      AddFace(List, {At(p1, z), At(p2, z), At(p2, up), At(p1, up)}, GrayColor(100 + RoundEven(60 * t)));
      AddFace(List, {At(p1, up), At(p2, up), At(n2, up), At(n1, up)}, GrayColor(150 + RoundEven(40 * t)));
      const TColor side = GrayColor(70 + RoundEven(60 * t));
      // A triangle is enough for the side: its long edge runs from the foot of this riser to the
      // back of this tread, which lies on the sloping underside added after the loop.
      AddFace(List, {At(p1, up), At(n1, up), At(p1, z)}, side);
      AddFace(List, {At(p2, up), At(n2, up), At(p2, z)}, side);
      z = up;
      p1 = n1;
      p2 = n2;
    }
  }
  // One slope from the bottom of the start line to the top of the far edge closes the flight from
  // below. It is added even when there are no steps.
  AddFace(List,
          {At(Turned(s1), BottomElevation), At(Turned(s2), BottomElevation), At(Turned(f2), TopElevation),
           At(Turned(f1), TopElevation)},
          kUndersideColour);
}

void TSimpleStairs::SaveToStream(TStream& Stream)
{
  TRectStairs::SaveToStream(Stream);
  // Tags 91, 92 and 221 carry other fields in TRoundStairs, so SetTag has to change together with
  // this method in each class.
  WriteTaggedByte(91, Stream, static_cast<uint8_t>(RunAxis));
  WriteTaggedByte(92, Stream, Reversed);
  WriteTaggedDouble(221, Stream, TreadDepth);
  SaveStairFields(Stream);
}

void TSimpleStairs::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  TRectStairs::SetTag(Tag, Value, Size);
  if (!Value)
    return;
  switch (Tag) {
  case 91: RunAxis = *static_cast<const uint8_t*>(Value) == 0 ? 0 : 1; break;
  case 92: Reversed = *static_cast<const uint8_t*>(Value) == 0 ? 0 : 1; break;
  case 221: std::memcpy(&TreadDepth, Value, sizeof TreadDepth); break;
  default: SetStairField(Tag, Value); break;
  }
}

// ===========================================================================
// TRoundStairs
// ===========================================================================

const TFigureClass& TRoundStairs::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TRoundStairs::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                               TFigure* Trace) const
{
  return StairsFromTrace<TRoundStairs>(Drawing, Layer, Trace);
}

TRoundStairs::TRoundStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectStairs(Class, ALayer, AMode, ADrawing)
{
}

namespace {
/// The far corner of the square on the shorter side, kept on the side where it was drawn.
TDoublePoint SquareCorner(double X1, double Y1, double X2, double Y2)
{
  // Shortens the longer side to the shorter one and keeps its direction: (0, 0) to (10, -4) gives
  // (4, -4). The first corner stays where it is.
  const double w = std::fabs(X2 - X1), h = std::fabs(Y2 - Y1);
  if (w > h)
    X2 = X1 + (X2 >= X1 ? h : -h);
  else if (w < h)
    Y2 = Y1 + (Y2 >= Y1 ? w : -w);
  return DoublePoint(X2, Y2);
}
} // namespace

TRoundStairs::TRoundStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                           TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
                           uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan)
    : TRectStairs(StaticClass(), APenWidth, X1, Y1, SquareCorner(X1, Y1, X2, Y2).X, SquareCorner(X1, Y1, X2, Y2).Y,
                  APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer, ADrawMode, ADrawing, APlan)
{
  const double top = TopElevation, bottom = BottomElevation;
  TRoundStairs::SetDefaults();
  TopElevation = top;
  BottomElevation = bottom;
}

void TRoundStairs::SetDefaults()
{
  TRectStairs::SetDefaults();
  CentrePosition = 0;
  // Eighteen degrees, which makes 5 steps in the quarter turn.
  StepAngle = kPi / 10;
  Reversed = 0;
  InnerRadius = 10.0;
  KeepRatio = 1;
  CircularEdge = 0;
}

int32_t TRoundStairs::StepCount() const
{
  // The count depends on the angle alone and not on the size of the square. Zero leaves
  // BuildWinder without steps, and CollectFaces then adds nothing.
  if (!std::isfinite(StepAngle) || !(StepAngle > 0))
    return 0;
  return StairStepCount(kQuarter, StepAngle);
}

void TRoundStairs::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  for (int32_t i = 0; i < 4; ++i) {
    const TDoublePoint p = GetPoint(i + 1);
    // Only the corners get grips, with the same odd numbers as in TRectStairs. They sit on the
    // rectangle's own points, which are already turned, and not on the inset box.
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 1, p.X, p.Y, GripSize, clBlue, 0));
  }
}

// Works out the steps once, in the unturned box, for both Draw and CollectFaces. S is where the
// turn starts, K the corner opposite the centre, E where it ends. Each step runs from the line
// I0-X0 to the line I1-X1, and its end is the start of the next, so neighbouring steps share their
// points exactly.
TRoundStairs::TWinder TRoundStairs::BuildWinder() const
{
  const auto c = InnerCorners();
  // Per centre corner: start, side corner and end corner (as inner corner
  // indices) and the start angle, first turning forwards, then reversed.
  struct TWalk {
    int S, K, E;
    double A0;
  };
  // A0 is the direction from the centre to S. For centre 0, the corner with the lowest X and Y,
  // the forward walk starts along +X at angle 0 and ends along +Y; the reversed walk starts along
  // +Y at a quarter turn and goes back.
  static constexpr TWalk kWalks[4][2] = {
      {{1, 2, 3, 0.0}, {3, 2, 1, kQuarter}},
      {{2, 3, 0, kQuarter}, {0, 3, 2, kPi}},
      {{3, 0, 1, kPi}, {1, 0, 3, 3 * kQuarter}},
      {{0, 1, 2, 3 * kQuarter}, {2, 1, 0, 2 * kPi}},
  };
  const int32_t centre = CentrePosition >= 0 && CentrePosition <= 3 ? CentrePosition : 0;
  const TWalk& w = kWalks[centre][Reversed ? 1 : 0];
  TWinder r;
  r.O = c[static_cast<size_t>(centre)];
  r.S = c[static_cast<size_t>(w.S)];
  r.K = c[static_cast<size_t>(w.K)];
  r.E = c[static_cast<size_t>(w.E)];
  r.A0 = w.A0;
  const int32_t n = StepCount();
  if (n == 0)
    return r;
  // Dividing the full quarter by the rounded count closes the turn exactly: a StepAngle of 0.4
  // gives 3.93, so 4 steps of about 0.393.
  const double delta = kQuarter / n;
  const bool square = CircularEdge == 0;
  auto inner = [&](const TDoublePoint& X) {
    return InnerRadius != 0 ? Toward(r.O, X, InnerRadius) : DoublePoint(r.O.X, r.O.Y);
  };
  TDoublePoint i0 = inner(r.S), x0 = DoublePoint(r.S.X, r.S.Y);
  bool cornerPassed = false;
  for (int32_t i = 1; i <= n; ++i) {
    const double theta = Reversed ? -i * delta : i * delta;
    TDoublePoint x = RotatePoint(r.O, r.S, theta);
    x.Z = 0;
    if (square) {
      // The point on the circle is pushed out to the side of the square that its ray meets first.
      // With the centre at (0, 0), a side of 10 and 54 degrees, t1 is 1.70 and t2 is 1.24, so the
      // step ends at about (7.27, 10) on K-E. The last ray runs nearly parallel to S-K, where t1
      // is negative or very large, and t2 wins again.
      const double t1 = RayMeetsLine(r.O, x, r.S, r.K);
      const double t2 = RayMeetsLine(r.O, x, r.K, r.E);
      double t = -1;
      if (t1 > 0 && (t2 <= 0 || t1 <= t2))
        t = t1;
      else if (t2 > 0)
        t = t2;
      if (t > 0)
        x = DoublePoint(r.O.X + t * (x.X - r.O.X), r.O.Y + t * (x.Y - r.O.Y));
    }
    TStep s;
    s.I0 = i0;
    s.X0 = x0;
    s.X1 = x;
    s.I1 = inner(x);
    // Marks the one step whose outer edge has to bend round K, the first to end past half the
    // quarter. Five steps end at 18, 36, 54, 72 and 90 degrees, so the third is marked. Of four
    // steps the second ends exactly at 45 degrees and the third is marked. With a circular edge
    // none is.
    if (square && !cornerPassed && std::fabs(theta) > kQuarter / 2) {
      s.AtCorner = true;
      cornerPassed = true;
    }
    r.Steps.push_back(s);
    i0 = s.I1;
    x0 = s.X1;
  }
  return r;
}

void TRoundStairs::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  TRectStairs::Draw(Engine, Grayed);
  const TColor colour = LineColour(Grayed);
  const TWinder w = BuildWinder();
  const TDoublePoint start = InnerRadius != 0 ? Toward(w.O, w.S, InnerRadius) : w.O;
  DrawTurnedLine(Engine, start, w.S, 0, colour);
  for (const TStep& s : w.Steps) {
    DrawTurnedLine(Engine, s.I1, s.X1, 0, colour);
    // A straight line from X0 to X1 would cut the corner off the square, so the edge goes through
    // K.
    if (s.AtCorner) {
      DrawTurnedLine(Engine, s.X0, w.K, 0, colour);
      DrawTurnedLine(Engine, w.K, s.X1, 0, colour);
    } else {
      DrawTurnedLine(Engine, s.X0, s.X1, 0, colour);
    }
    if (InnerRadius != 0)
      DrawTurnedLine(Engine, s.I0, s.I1, 0, colour);
  }
  const auto c = InnerCorners();
  // The direction arc runs midway between the inner radius and the side of the square: a side of
  // 40 and a radius of 10 give 25.
  const double radius = PointDistance(c[0], c[1], true) * 0.5 + InnerRadius * 0.5;
  const double end = Reversed ? w.A0 - kQuarter : w.A0 + kQuarter;
  // Both calls pass the larger angle first, so the arc covers the same quarter either way; the row
  // style, 2 or 1, carries the direction.
  if (Reversed)
    DrawTurnedArc(Engine, w.O, radius, w.A0, end, 2, colour);
  else
    DrawTurnedArc(Engine, w.O, radius, end, w.A0, 1, colour);
}

void TRoundStairs::CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List)
{
  const TWinder w = BuildWinder();
  const int32_t n = static_cast<int32_t>(w.Steps.size());
  if (n == 0)
    return;
  const double rise = (TopElevation - BottomElevation) / n;
  const bool radius = InnerRadius != 0;
  // The step points are turned before any height is worked out. Turning keeps distances and
  // crossings, so the corner calculation below gives the same result as in the straight box.
  const TDoublePoint o = Turned(w.O), k = Turned(w.K);
  double z = BottomElevation;
  for (int32_t i = 1; i <= n; ++i) {
    const TStep& s = w.Steps[static_cast<size_t>(i - 1)];
    const double t = static_cast<double>(i) / n;
    const double up = z + rise;
    const TDoublePoint i0 = Turned(s.I0), x0 = Turned(s.X0), i1 = Turned(s.I1), x1 = Turned(s.X1);
    // The height of K on the underside of the corner step.
    double zk = up;
    if (s.AtCorner) {
      // The underside climbs evenly along the first side, from z at x0 to up where the step's end
      // ray would meet that side if it went on past K. K takes its share of this climb. With a
      // side of 10, five steps and a rise of 10, x0 to the crossing measures 6.50 and K to the
      // crossing 3.76, so zk lies 5.79 below up.
      const double tc = RayMeetsLine(o, x1, x0, k);
      if (tc > 0) {
        const TDoublePoint cross = DoublePoint(o.X + tc * (x1.X - o.X), o.Y + tc * (x1.Y - o.Y));
        const double d0 = PointDistance(x0, cross, true);
        if (d0 > 0)
          zk = up - rise * PointDistance(k, cross, true) / d0;
      }
    }
    // Tread.
    T3DPointArray tread;
    // Without an inner radius the inner edge shrinks to the centre, so one point replaces two and
    // no repeated point enters the face. The underside does the same, with the centre at the upper
    // height.
    if (radius)
      tread.push_back(At(i0, up));
    else
      tread.push_back(At(o, up));
    tread.push_back(At(x0, up));
    if (s.AtCorner)
      tread.push_back(At(k, up));
    tread.push_back(At(x1, up));
    if (radius)
      tread.push_back(At(i1, up));
    const TColor treadColour = GrayColor(150 + RoundEven(40 * t));
    AddFace(List, tread, treadColour);
    if (s.AtCorner && !radius) {
      T3DPointArray outline = tread;
      Close3DPointArray(outline);
      AddFace(List, outline, kOutlineFaceColour, 3);
    }
    // Riser on the previous step line.
    AddFace(List, {At(i0, z), At(x0, z), At(x0, up), At(i0, up)}, GrayColor(100 + RoundEven(60 * t)));
    const TColor side = GrayColor(70 + RoundEven(60 * t));
    if (radius)
      AddFace(List, {At(i0, up), At(i1, up), At(i0, z)}, side);
    if (s.AtCorner) {
      // At the corner the outer side is split in two at K, and both parts use zk there so that
      // they meet each other and the underside along the same edge.
      AddFace(List, {At(x0, up), At(k, up), At(k, zk), At(x0, z)}, side);
      AddFace(List, {At(k, up), At(x1, up), At(k, zk)}, side);
    } else {
      AddFace(List, {At(x0, up), At(x1, up), At(x0, z)}, side);
    }
    // Underside.
    T3DPointArray under;
    if (radius)
      under.push_back(At(i0, z));
    else
      under.push_back(At(o, up));
    under.push_back(At(x0, z));
    if (s.AtCorner)
      under.push_back(At(k, zk));
    under.push_back(At(x1, up));
    if (radius)
      under.push_back(At(i1, up));
    const int32_t base = s.AtCorner && !radius ? 132 : 90;
    AddFace(List, under, GrayColor(base + RoundEven(60 * t)));
    z = up;
  }
}

void TRoundStairs::SaveToStream(TStream& Stream)
{
  TRectStairs::SaveToStream(Stream);
  // Here 91 is the direction and 92 the centre corner, unlike in TSimpleStairs.
  WriteTaggedByte(91, Stream, Reversed);
  WriteTaggedByte(92, Stream, static_cast<uint8_t>(CentrePosition));
  WriteTaggedByte(93, Stream, CircularEdge);
  WriteTaggedDouble(221, Stream, StepAngle);
  SaveStairFields(Stream);
  WriteTaggedDouble(225, Stream, InnerRadius);
}

void TRoundStairs::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  TRectStairs::SetTag(Tag, Value, Size);
  if (!Value)
    return;
  // The first byte is read before the tag is known, so Value has to be checked for null above; for
  // tags with a double it is simply not used.
  const uint8_t b = *static_cast<const uint8_t*>(Value);
  switch (Tag) {
  case 91: Reversed = b == 0 ? 0 : 1; break;
  // A centre outside the four corners turns about C1.
  case 92: CentrePosition = b <= 3 ? b : 0; break;
  // Only the value 1 means a circular edge; any other byte gives the square one, while tag 91
  // takes any value but 0 as set.
  case 93: CircularEdge = b == 1 ? 1 : 0; break;
  case 221: std::memcpy(&StepAngle, Value, sizeof StepAngle); break;
  case 225: std::memcpy(&InnerRadius, Value, sizeof InnerRadius); break;
  default: SetStairField(Tag, Value); break;
  }
}

// ===========================================================================
// TFloor
// ===========================================================================

const TFigureClass& TFloor::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TFloor::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  return StairsFromTrace<TFloor>(Drawing, Layer, Trace);
}

TFloor::TFloor(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

// The unnamed pen and brush arguments are ignored and replaced by fixed values; they are there so
// that StairsFromTrace can build this class like the others.
TFloor::TFloor(int32_t, double X1, double Y1, double X2, double Y2, int32_t, TColor APenColor, uint8_t, TColor,
               TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan)
    : TRectangle(StaticClass(), 1, X1, Y1, X2, Y2, psSolid, APenColor, 6, clSilver, ALayer, ADrawMode, ADrawing)
{
  // Must come before the plan is used, because it sets Elevation to 0. A new floor lies halfway up
  // the storey: levels 0 and 50 give 25.
  TFloor::SetDefaults();
  Plan = APlan;
  if (Plan)
    Elevation = (Plan->BottomLevel + Plan->TopLevel) / 2;
}

void TFloor::SetDefaults()
{
  TRectangle::SetDefaults();
  Thickness = 2.0;
  Elevation = 0;
}

bool TFloor::HitTest(double X, double Y)
{
  if (Region && PointInOwnRegion(X, Y))
    return true;
  return TRectangle::HitTest(X, Y);
}

void TFloor::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  // Outline only; the stored brush stays as it was.
  const int32_t brush = BrushStyle;
  BrushStyle = bsClear;
  TRectangle::Draw(Engine, Grayed);
  BrushStyle = brush;
  TDoublePointArr corners;
  // The region follows the rectangle's own four points, which already lie in place on the plan, so
  // there is no inset and nothing to turn.
  GetFirstPoints(corners, 4);
  Region = Engine.CreatePolygonRegion(corners);
  painted_outlines::NoteRegionMade(*this);
}

void TFloor::CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List)
{
  // Elevation is the top of the slab and Thickness goes down from it: 25 and 2 give a prism from
  // 23 to 25.
  AddPrismFaces(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), clSilver, List, Elevation - Thickness, Elevation);
}

void TFloor::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                              TFigure* Trace)
{
  BeforeChangeHook::Call();
  TRectangle::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
}

void TFloor::SaveToStream(TStream& Stream)
{
  TRectangle::SaveToStream(Stream);
  WriteTaggedDouble(221, Stream, Thickness);
  WriteTaggedDouble(222, Stream, Elevation);
}

void TFloor::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // The rectangle sees each tag first, even one without a value; the check for null protects only
  // the copies below.
  TRectangle::SetTag(Tag, Value, Size);
  if (!Value)
    return;
  switch (Tag) {
  case 221: std::memcpy(&Thickness, Value, sizeof Thickness); break;
  case 222: std::memcpy(&Elevation, Value, sizeof Elevation); break;
  default: break;
  }
}
