#include "cad/figures/TLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/CanvasLine.h"

namespace {
constexpr double kPerpendicularSnapPixels = 18.0;

// Takes Line off Target's Joins once: a line joined at both ends to the same
// figure stands there twice and leaves one entry per end.
void RemoveJoinEntry(TFigure* Target, TFigure* Line)
{
  auto& joins = Target->Joins;
  auto it = std::find(joins.begin(), joins.end(), Line);
  if (it != joins.end())
    joins.erase(it);
}
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                        TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  const TDoublePoint a = Trace->GetPoint(1);
  const TDoublePoint b = Trace->GetPoint(2);
  const TToolPen pen = DrawingToolPen(Drawing);
  return std::make_unique<TLine>(pen.Width, a.X, a.Y, b.X, b.Y, pen.Style, pen.Color, pen.RowStyle, Layer, 1,
                                 Drawing);
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TLine::TLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TLine::TLine(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
             uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TLine(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ARowStyle, ALayer, AMode, ADrawing)
{
}

TLine::TLine(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2,
             int32_t APenStyle, TColor APenColor, uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode,
             TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  TLine::SetDefaults();
  RowStyle = ARowStyle;
  SetBasePoint(1, DoublePoint(X1, Y1));
  SetBasePoint(2, DoublePoint(X2, Y2));
  SetPoint(1, DoublePoint(X1, Y1));
  SetPoint(2, DoublePoint(X2, Y2));
  PenWidth = APenWidth;
  PenColor = APenColor;
  PenStyle = APenStyle;
}

TLine::~TLine() { TLine::ClearJoins(); }

void TLine::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 2;
  // A figure read from a record may carry joins from before; a new default
  // state has none.
  ClearJoins();
  RowHeadWidth = 1.2;
  RowHeadLength = 3.5;
  RowHeadWhiteFill = 0;
  KeepDirection = 0;
  NoStartHandle = 0;
}

// ---------------------------------------------------------------------------
// Joins
// ---------------------------------------------------------------------------

void TLine::SetStartJoin(TFigure* Figure)
{
  if (Figure == StartJoin)
    return;
  if (StartJoin)
    RemoveJoinEntry(StartJoin, this);
  StartJoin = Figure;
  // A joined end shows a marker among the guides: the paint's note of the
  // figures whose guides draw nothing hears of the change.
  figure_edition::Bump();
  fFollowEndNext = false;
  if (Figure)
    Figure->Joins.push_back(this);
}

void TLine::SetEndJoin(TFigure* Figure)
{
  if (Figure == EndJoin)
    return;
  if (EndJoin)
    RemoveJoinEntry(EndJoin, this);
  EndJoin = Figure;
  // A joined end shows a marker among the guides: the paint's note of the
  // figures whose guides draw nothing hears of the change.
  figure_edition::Bump();
  fFollowEndNext = false;
  if (Figure)
    Figure->Joins.push_back(this);
}

void TLine::ClearJoins()
{
  SetStartJoin(nullptr);
  SetEndJoin(nullptr);
}

void TLine::ClearJoinTo(TFigure* Figure)
{
  if (!Figure)
    return;
  if (StartJoin == Figure)
    SetStartJoin(nullptr);
  if (EndJoin == Figure)
    SetEndJoin(nullptr);
}

void TLine::FollowJoin(TFigure* Figure, double DX, double DY)
{
  if (!Figure)
    return;
  const bool bothJoined = StartJoin && EndJoin;
  if (MovingWithSelection && !bothJoined)
    return;
  int32_t end = 0;
  if (StartJoin == Figure && EndJoin == Figure) {
    // The figure's Move calls once per entry of its Joins, and this line has
    // one entry per end there: alternate, so each end moves once.
    end = fFollowEndNext ? 2 : 1;
    fFollowEndNext = !fFollowEndNext;
  } else if (StartJoin == Figure) {
    end = 1;
  } else if (EndJoin == Figure) {
    end = 2;
  }
  if (end == 0)
    return;
  // Only the current points follow; the base points keep the last rotation's start.
  TDoublePoint p = GetPoint(end);
  p.X += DX;
  p.Y += DY;
  SetPoint(end, p);
  FreeRegion();
}

// ---------------------------------------------------------------------------
// Simple overrides
// ---------------------------------------------------------------------------

void TLine::GetTypeName(QString& Text) { Text = QStringLiteral("Line"); }

bool TLine::IsClosed() { return RowStyle >= rsRightSolid && RowStyle <= rsBothSolid; }

void TLine::BuildOutlinePath(TVRDrawEngine& Engine)
{
  Engine.MoveTo(GetPoint(1));
  Engine.LineTo(GetPoint(2));
}

void TLine::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint b = GetPoint(2);
  MaxX = std::max(a.X, b.X);
  MaxY = std::max(a.Y, b.Y);
  MinX = std::min(a.X, b.X);
  MinY = std::min(a.Y, b.Y);
}

double TLine::GetLength() { return PointDistance(GetPoint(1), GetPoint(2), true); }

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  // A derived line that keeps more points and does not draw itself.
  if (PointCount >= 3) {
    TFigure::Draw(Engine, Grayed);
    return;
  }
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  TCanvas* canvas = Engine.GetCanvas();
  if (canvas != nullptr && typeid(*this) == typeid(TLine) && canvas_line::Takes(*canvas)) {
    // The painter canvas takes the two points its path would hold: what
    // PreparePath and SelectPen do, without building the path. The style is
    // not locked first: nothing between the lock and the pen would change
    // it, and the lock's own setting of the pen would reach the canvas
    // twice for every line; the pen set and the lock let go (below) leave
    // the engine and the canvas as the lock, the pen and the release do.
    // The two points as GetPoint(1) and GetPoint(2) answer them: the list's
    // first two, read in place when it holds them (not copied out by a call
    // for each).
    TPoint ends[2];
    if (Points.size() >= 2) {
      WorldToDevicePoints(Engine, Points.data(), 2, ends);
    } else {
      const TDoublePoint world[2] = {GetPoint(1), GetPoint(2)};
      WorldToDevicePoints(Engine, world, 2, ends);
    }
    Engine.SetPen(std::max<int32_t>(PenWidth, 0), PenStyle, Grayed ? clSilver : ResolvedPenColor());
    canvas_line::Stroke(*canvas, ends, 2);
  } else {
    Engine.LockPenStyle(PenStyle);
    PreparePath(Engine);
    SelectPen(Engine, Grayed);
  }
  Engine.UnlockPenStyle();
  if (RowStyle > rsNone) {
    const TDoublePoint a = GetPoint(1);
    const TDoublePoint b = GetPoint(2);
    const TColor color = Grayed ? clSilver : ResolvedPenColor();
    Engine.DrawRowEnds(color, RowStyle, a.X, a.Y, b.X, b.Y, 1, RowHeadLength, RowHeadWidth, RowHeadWhiteFill != 0);
  }
}

void TLine::DrawExtras(TVRDrawEngine& Engine)
{
  TFigure::DrawExtras(Engine);
  if (!StartJoin && !EndJoin)
    return;
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  if (StartJoin) {
    const TDoublePoint p = GetPoint(1);
    Engine.DrawMarker(2, clRed, p.X, p.Y, 0, GripSize, false);
  }
  if (EndJoin) {
    const TDoublePoint p = GetPoint(2);
    Engine.DrawMarker(2, clRed, p.X, p.Y, 0, GripSize, false);
  }
}

// ---------------------------------------------------------------------------
// Hit test and snapping
// ---------------------------------------------------------------------------

bool TLine::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  TDoublePoint p = DoublePoint(X, Y);
  TDoublePoint a = GetPoint(1);
  TDoublePoint b = GetPoint(2);
  if (TVRDrawEngine* engine = DrawingEngine()) {
    engine->WorldToDevice(p.X, p.Y, p.Z);
    engine->WorldToDevice(a.X, a.Y, a.Z);
    engine->WorldToDevice(b.X, b.Y, b.Z);
  }
  return PointOnSegment(a, b, p, PenWidth, 2.0);
}

bool TLine::SnapToVertex(double& X, double& Y, double Zoom)
{
  if (TFigure::SnapToVertex(X, Y, Zoom))
    return true;
  const TDoublePoint a = GetPoint(1);
  const TDoublePoint b = GetPoint(2);
  const TDoublePoint p = DoublePoint(X, Y);
  const TDoublePoint foot = PerpendicularFoot(a, b, p);
  if (!std::isfinite(foot.X) || !std::isfinite(foot.Y))
    return false;
  if (!PointOnSegment(a, b, foot, 0, 0.1))
    return false;
  if (PointDistance(foot, p, true) * Zoom >= kPerpendicularSnapPixels)
    return false;
  X = foot.X;
  Y = foot.Y;
  return true;
}

// ---------------------------------------------------------------------------
// Move and copy
// ---------------------------------------------------------------------------

void TLine::Move(double DX, double DY)
{
  MovingWithSelection = 0;
  // Held by the figures at both ends: it follows them instead.
  if (StartJoin && EndJoin)
    return;
  TFigure::Move(DX, DY);
}

std::unique_ptr<TFigure> TLine::Clone()
{
  const TDoublePoint b1 = GetBasePoint(1);
  const TDoublePoint b2 = GetBasePoint(2);
  auto copy = std::make_unique<TLine>(PenWidth, b1.X, b1.Y, b2.X, b2.Y, PenStyle, PenColor,
                                      static_cast<uint8_t>(RowStyle), Layer, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  copy->SetPoint(1, GetPoint(1));
  copy->SetPoint(2, GetPoint(2));
  copy->SetRotationCenter(RotationCenter().X, RotationCenter().Y);
  copy->Angle = Angle;
  copy->RowHeadWidth = RowHeadWidth;
  copy->RowHeadLength = RowHeadLength;
  return copy;
}

// ---------------------------------------------------------------------------
// Tool steps
// ---------------------------------------------------------------------------

bool TLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  return TwoPointToolMouseUp(*this, ClickCount, X, Y);
}

void TLine::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  TwoPointToolMouseMove(*this, ClickCount, X, Y);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TLine::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  for (int32_t i = NoStartHandle ? 2 : 1; i <= 2; ++i) {
    const TDoublePoint p = GetPoint(i);
    List.push_back(Drawing->AddModPoint(this, gkLineEnd, false, false, 0, 0, i, p.X, p.Y, GripSize, clBlue, 0));
  }
}

TDoublePoint TLine::DraggedEndPoint(int32_t Index, double X, double Y)
{
  TDoublePoint t = DoublePoint(X, Y);
  if (KeepDirection) {
    const TDoublePoint other = GetPoint(Index == 1 ? 2 : 1);
    const double a1 = DirectionAngle(other, GetPoint(Index));
    const double a2 = DirectionAngle(other, t);
    t = RotatePoint(other, t, a1 - a2);
  }
  return t;
}

void TLine::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  if (!Grip || !Trace || (Grip->Index != 1 && Grip->Index != 2))
    return;
  Trace->SetPoint(Grip->Index, DraggedEndPoint(Grip->Index, X, Y));
}

void TLine::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                             TFigure*)
{
  if (!Grip || (Grip->Index != 1 && Grip->Index != 2))
    return;
  const int32_t index = Grip->Index;
  const TDoublePoint t = DraggedEndPoint(index, X, Y);
  SetPoint(index, t);
  TVRDrawing* drawing = ADrawing ? ADrawing : Drawing;
  if ((Shift & ssShift) && (Shift & ssCtrl) && drawing)
    drawing->JoinLineEnd(this, index, t);
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TLine::SaveToStream(TStream& Stream)
{
  TRecordItems items(Stream);
  SaveFigureBaseItems(*this, items, Stream);
  items.Double(220, RowHeadWidth);
  items.Double(221, RowHeadLength);
  items.Flush();
}

void TLine::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 220: std::memcpy(&RowHeadWidth, Value, sizeof(double)); break;
  case 221: std::memcpy(&RowHeadLength, Value, sizeof(double)); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

void TLine::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
  if (!Shape)
    return;
  TDoublePoint a, b;
  GetStartPoint(a);
  GetEndPoint(b);
  Shape->AddObject(TVectorObject::CreateLine(DoublePoint(a.X - Origin.X, a.Y - Origin.Y),
                                             DoublePoint(b.X - Origin.X, b.Y - Origin.Y)));
}
