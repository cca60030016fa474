// The base behaviour of the figure's virtual operations: geometry, bounds,
// transforms, hit tests, drawing, selection and attached figures.

#include <algorithm>
#include <cmath>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFill.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRFillStyles.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"

namespace {
constexpr double kSnapPixels = 12.0;

// Points 1..PointCount of an array, bounded by the array's length.
size_t UsedCount(const TDoublePointArr& A, int32_t PointCount)
{
  return std::min(A.size(), static_cast<size_t>(std::max(PointCount, 0)));
}
} // namespace

// ---------------------------------------------------------------------------
// Simple slots
// ---------------------------------------------------------------------------

void TFigure::SetCombined(bool Flag) { Combined = Flag ? 1 : 0; }
void TFigure::GetCorner1(TDoublePoint& P) { P = GetPointItem(1); }
void TFigure::GetCorner2(TDoublePoint& P) { P = GetPointItem(2); }
void TFigure::GetCorner3(TDoublePoint& P) { P = GetPointItem(3); }
void TFigure::GetCorner4(TDoublePoint& P) { P = GetPointItem(4); }

// The grip layouts come with the edit-handle operations; the base builds none.
void TFigure::BuildRotateHandles(std::vector<TModPoint*>& List) { BuildBoundsRotateHandles(*this, List); }
void TFigure::BuildEditHandles(std::vector<TModPoint*>& List) { BuildShapeEditHandles(*this, List); }

void TFigure::PreparePath(TVRDrawEngine& Engine)
{
  Engine.BeginPath();
  BuildOutlinePath(Engine);
  Engine.EndPath();
}

bool TFigure::BreakIntoSegments(TFigureOwnedList& List)
{
  if (auto copy = Clone())
    List.push_back(std::move(copy));
  return false;
}

void TFigure::DetachAll()
{
  // Attached figures are owned by this figure: nothing else holds them once
  // the list lets them go, so they are freed here.
  TFigureOwnedList old;
  AttachedFigures.swap(old);
  for (auto& f : old) {
    f->Attached = 0;
    f->Owner = nullptr;
    // Undo records and the selection may still name them.
    if (Drawing)
      Drawing->FigureFreed(f.get());
  }
}

void TFigure::SetBrushClear() { BrushStyle = bsClear; }

void TFigure::Changed()
{
  if (!SubFigures.empty())
    CreateDimensionLines();
  if (Drawing && Drawing->OnFigureModify)
    Drawing->OnFigureModify(Drawing, this);
}

void TFigure::ClearDimensionLines()
{
  // Taken out of the list first: whatever the drawing still holds of them
  // (grips, the selection, undo steps) is dropped before they are freed once.
  TFigureOwnedList old;
  SubFigures.swap(old);
  for (auto& f : old) {
    f->Deselect();
    if (Drawing)
      Drawing->FigureFreed(f.get());
  }
}
void TFigure::CreateDimensionLines() { ClearDimensionLines(); }
std::unique_ptr<TFigure> TFigure::CreateOffsetCopy(double) { return nullptr; }
void TFigure::GetTypeName(QString& Text) { Text = QStringLiteral("Figure"); }

void TFigure::FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero)
{
  if (!Drawing)
    return;
  const bool flipY = StoredVertZero != VertZero;
  const bool flipX = StoredHorzZero != HorzZero;
  if (!flipX && !flipY)
    return;
  const size_t n = UsedCount(Points, PointCount);
  for (size_t i = 0; i < n; ++i) {
    TDoublePoint& p = Points[i];
    if (flipY)
      p.Y = Drawing->WorkHeight() - p.Y;
    if (flipX)
      p.X = Drawing->WorkWidth() - p.X;
    SetBasePoint(static_cast<int32_t>(i) + 1, p);
  }
}

void TFigure::SetDefaults()
{
  Loading = 0;
  ObjectId = NewObjectId();
  SetAttachedBitmap(nullptr);
  UndoRefCount = 0;
  SetUserValue2(0);
  Visible = 1;
  NativeFill = 0;
}

bool TFigure::SnapToVertex(double& X, double& Y, double Zoom)
{
  const size_t n = Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TDoublePoint& p = Points[i];
    if (std::fabs(Zoom * (p.X - X)) <= kSnapPixels && std::fabs(Zoom * (p.Y - Y)) <= kSnapPixels) {
      X = p.X;
      Y = p.Y;
      return true;
    }
  }
  if (Selected())
    for (size_t i = 1; i < Handles.size(); ++i) {
      const TModPoint* g = Handles[i];
      if (g && std::fabs(Zoom * (g->X - X)) <= kSnapPixels && std::fabs(Zoom * (g->Y - Y)) <= kSnapPixels) {
        X = g->X;
        Y = g->Y;
        return true;
      }
    }
  return false;
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

void TFigure::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  auto range = [&](int32_t n) {
    TDoublePoint p = GetPoint(1);
    MaxX = MinX = p.X;
    MaxY = MinY = p.Y;
    for (int32_t i = 2; i <= n; ++i) {
      p = GetPoint(i);
      MaxX = std::max(MaxX, p.X);
      MinX = std::min(MinX, p.X);
      MaxY = std::max(MaxY, p.Y);
      MinY = std::min(MinY, p.Y);
    }
  };
  switch (GetShapeKind()) {
  case 1: range(2); break;
  case 2: range(4); break;
  case 3: {
    const TDoublePoint c = GetPoint(1);
    MaxX = c.X + Radius;
    MinX = c.X - Radius;
    MaxY = c.Y + Radius;
    MinY = c.Y - Radius;
    break;
  }
  default: break;
  }
}

void TFigure::GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  GetBounds(MaxX, MaxY, MinX, MinY);
  for (auto& d : SubFigures)
    d->UnionBounds(MaxX, MaxY, MinX, MinY);
}

void TFigure::UnionBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Starting from the values given, a figure that leaves them unchanged widens nothing.
  double maxX = MaxX, maxY = MaxY, minX = MinX, minY = MinY;
  GetBounds(maxX, maxY, minX, minY);
  MaxX = std::max(MaxX, maxX);
  MaxY = std::max(MaxY, maxY);
  MinX = std::min(MinX, minX);
  MinY = std::min(MinY, minY);
}

void TFigure::GetRegionBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (Drawing && painted_outlines::Owed(*this))
    Drawing->SettleRegion(this);
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine || !Region)
    return;
  const TRect b = Region->Bounds();
  double x1 = b.Left, y1 = b.Top, z1 = 0, x2 = b.Right, y2 = b.Bottom, z2 = 0;
  engine->DeviceToWorld(x1, y1, z1);
  engine->DeviceToWorld(x2, y2, z2);
  MaxX = std::max(x1, x2);
  MinX = std::min(x1, x2);
  MaxY = std::max(y1, y2);
  MinY = std::min(y1, y2);
}

void TFigure::GetBoundsRect(TDoubleRect& R)
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  GetBounds(maxX, maxY, minX, minY);
  R = DoubleRect(minX, minY, maxX, maxY);
}

bool TFigure::GetZRangeInRect(const TDoubleRect& R, double& LowZ, double& HighZ)
{
  TDoubleRect b;
  GetBoundsRect(b);
  TDoubleRect n = DoubleRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                             std::max(R.Top, R.Bottom));
  if (b.Right < n.Left || b.Left > n.Right || b.Bottom < n.Top || b.Top > n.Bottom)
    return false;
  LowZ = 0;
  HighZ = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TFigure::Move(double DX, double DY)
{
  if (IsAnchored())
    return;
  const size_t nb = UsedCount(BasePoints, PointCount);
  for (size_t i = 0; i < nb; ++i) {
    BasePoints[i].X += DX;
    BasePoints[i].Y += DY;
  }
  const size_t n = UsedCount(Points, PointCount);
  for (size_t i = 0; i < n; ++i) {
    Points[i].X += DX;
    Points[i].Y += DY;
  }
  SetRotationCenter(RotationCenter().X + DX, RotationCenter().Y + DY);
  FreeRegion();
  const TFigureList joins = Joins;
  for (TFigure* line : joins)
    if (line)
      line->FollowJoin(this, DX, DY);
  if (!SubFigures.empty())
    CreateDimensionLines();
  if (Fill)
    Fill->Move(DX, DY);
  for (auto& f : AttachedFigures)
    f->Move(DX, DY);
}

void TFigure::Rotate(const TDoublePoint& Centre, double AAngle)
{
  const size_t n = UsedCount(Points, PointCount);
  if (Modified || Centre.X != RotationCenter().X || Centre.Y != RotationCenter().Y) {
    Angle = 0;
    for (size_t i = 0; i < n; ++i)
      SetBasePoint(static_cast<int32_t>(i) + 1, Points[i]);
    SetRotationCenter(Centre);
    Modified = 0;
  }
  Angle += AAngle;
  // Turning the base points by the summed angle keeps repeated small turns
  // free of accumulated rounding.
  for (size_t i = 0; i < n; ++i)
    Points[i] = RotatePoint(RotationCenter(), GetBasePoint(static_cast<int32_t>(i) + 1), Angle);
  if (!SubFigures.empty())
    CreateDimensionLines();
  if (Fill)
    Fill->Rotate();
  FreeRegion();
}

void TFigure::RotateAboutCenter(double AAngle) { Rotate(GetCenter(), AAngle); }

void TFigure::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  const size_t n = UsedCount(Points, PointCount);
  for (size_t i = 0; i < n; ++i)
    Points[i] = MirrorPoint(Points[i], A, B);
  const size_t nb = UsedCount(BasePoints, PointCount);
  for (size_t i = 0; i < nb; ++i)
    BasePoints[i] = MirrorPoint(BasePoints[i], A, B);
  if (!SubFigures.empty())
    CreateDimensionLines();
  FreeRegion();
}

void TFigure::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  const size_t n = UsedCount(Points, PointCount);
  for (size_t i = 0; i < n; ++i)
    Points[i] = ScalePoint(Origin, Points[i], SX, SY);
  const size_t nb = UsedCount(BasePoints, PointCount);
  for (size_t i = 0; i < nb; ++i)
    BasePoints[i] = ScalePoint(Origin, BasePoints[i], SX, SY);
  Radius *= SY;
  if (!SubFigures.empty())
    CreateDimensionLines();
  if (Fill)
    Fill->Scale();
  FreeRegion();
}

void TFigure::SetStyleValue(int32_t Index, int32_t Value)
{
  switch (Index) {
  case 0: PenColor = Value; break;
  case 1: PenWidth = Value; break;
  case 2: BrushColor = Value; break;
  case 3: PenStyle = Value; break;
  case 4: BrushStyle = Value; break;
  case 5: RowStyle = Value; break;
  case 16:
  case 17: PatternColor = Value; break;
  default: break;
  }
}

// Texts, dimension lines, text panels and groups take their ids.
bool TFigure::SetPropertyValue(int32_t, const QString&, bool, int32_t, double) { return false; }

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

bool TFigure::HitTest(double X, double Y)
{
  TDoublePoint c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = GetPoint(i + 1);
  TDoublePoint p = DoublePoint(X, Y);
  if (TVRDrawEngine* engine = DrawingEngine()) {
    for (auto& q : c)
      engine->WorldToDevice(q.X, q.Y, q.Z);
    double z = 0;
    engine->WorldToDevice(p.X, p.Y, z);
  }
  if (HitInside && PointInOwnRegion(X, Y))
    return true;
  switch (GetShapeKind()) {
  case 1: return PointOnSegment(c[0], c[1], p, PenWidth, 2.0);
  case 2:
    for (int i = 0; i < 4; ++i)
      if (PointOnSegment(c[i], c[(i + 1) % 4], p, PenWidth, 2.0))
        return true;
    return BrushStyle != bsClear && PointInOwnRegion(X, Y);
  case 3: {
    if (Radius == 0)
      return false;
    const TDoublePoint o = GetPoint(1);
    const double dx = X - o.X, dy = Y - o.Y;
    const double q = (dx * dx + dy * dy) / (Radius * Radius);
    if (q > 0.9 && q < 1.1)
      return true;
    return BrushStyle != bsClear && PointInOwnRegion(X, Y);
  }
  default: return false;
  }
}

TFigure* TFigure::FigureAt(double X, double Y)
{
  for (auto& f : AttachedFigures)
    if (TFigure* hit = f->FigureAt(X, Y))
      return hit;
  return HitTest(X, Y) ? this : nullptr;
}

// ---------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------

void TFigure::AssignTo(TFigure& Target)
{
  Target.Layer = Layer;
  Target.Angle = Angle;
  Target.ShapeAngle = ShapeAngle;
  Target.PointCount = PointCount;
  Target.PenWidth = PenWidth;
  Target.PenColor = PenColor;
  Target.PenStyle = PenStyle;
  Target.Points = Points;
  Target.BasePoints = BasePoints;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TFigure::SelectPen(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor color = Grayed ? clSilver : ResolvedPenColor();
  Engine.SetPen(std::max<int32_t>(PenWidth, 0), PenStyle, color);
  if (TCanvas* canvas = Engine.GetCanvas())
    canvas->StrokePath();
}

void TFigure::SelectBrush(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor color = Grayed ? clSilver : ResolvedBrushColor();
  Engine.SetBrush(color, BrushStyle);
  if (TCanvas* canvas = Engine.GetCanvas())
    canvas->FillPath();
}

void TFigure::DrawFill(TVRDrawEngine& Engine, bool Grayed)
{
  if (Mode != 1 || !Region)
    return;
  // Native fill: the plain brush fills the path, and nothing is built.
  if (NativeFill || (Drawing && Drawing->NativeFill)) {
    if (BrushStyle == bsClear || BrushStyle < 0)
      return;
    PreparePath(Engine);
    SelectBrush(Engine, Grayed);
    return;
  }
  // Bitmaps and hatches are rebuilt at the printer's scale.
  if (Engine.Printing && Fill)
    Fill->Invalidate();
  // Every kind, solid included, is drawn by the fill object inside the clip
  // the outline set. An unset style (-1) reads as code 255: no fill.
  const uint8_t code = static_cast<uint8_t>(BrushStyle);
  const uint8_t kind = FillStyleToKind(code);
  uint8_t sub = 0;
  switch (kind) {
    case fkHatch: sub = code == 21 ? HatchKind : FillStyleToHatch(code); break;
    case fkGradient: sub = code == 22 ? GradientKind : FillStyleToGradient(code); break;
    case fkPattern: sub = code == 23 ? TextureIndex : FillStyleToPattern(code); break;
    default: break;
  }
  if (!Fill) {
    Fill = std::make_unique<TFigureFill>(this, sub, kind, HatchSpacing());
    // Whether the paint may leave the figure out of the view depends on it.
    figure_edition::Bump();
  }
  Fill->SetKind(kind, sub);
  if (kind == fkPattern && sub == kPicturePattern)
    Fill->SetPictureFile(PictureFile());
  Fill->SetForeColor(PatternColor);
  Fill->SetHatchSpacing(HatchSpacing());
  Fill->SetTextureScale(TextureScale);
  Fill->SetBackColor(ResolvedBrushColor());
  Fill->SetLineStyle(psSolid, 1);
  Fill->Draw(Engine, Grayed);
}

void TFigure::DrawAttached(TVRDrawEngine& Engine, bool Grayed)
{
  if (!Region)
    return;
  for (auto& f : AttachedFigures)
    f->Draw(Engine, Grayed);
}

void TFigure::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  Engine.SetPenMode(Mode == 1 ? pmCopy : pmXor);
  const bool native = NativeFill || (Drawing && Drawing->NativeFill);
  Engine.LockPenStyle(PenStyle);
  PreparePath(Engine);
  const bool closed = Mode == 1 && IsClosed();
  // On the view's picture a fill that draws nothing needs no clip: the fill
  // is still set up as always (its object follows the figure) and the path
  // is stroked as it is. A region not made yet is owed as this path.
  const bool bare = closed && painted_outlines::BareOutline(*this, native);
  if (bare && painted_outlines::MayOweRegion(*this)) {
    painted_outlines::KeepPath(*this, Engine);
    // The fill is set up for a figure with a region: as one for this call.
    Region.emplace();
    DrawFill(Engine, Grayed);
    Region.reset();
    SelectPen(Engine, Grayed);
    Engine.UnlockPenStyle();
    return;
  }
  // A region owed as the path of an earlier drawing is made from that path.
  if (closed && !Region && painted_outlines::Owed(*this))
    painted_outlines::SettleFromPath(*this);
  if (closed && !Region) {
    Engine.SaveDC();
    TRegion r = Engine.PathToRegion();
    Engine.RestoreDC();
    Region = std::move(r);
    painted_outlines::NoteRegionMade(*this);
    // Making the region used the path up.
    PreparePath(Engine);
  }
  if (bare) {
    DrawFill(Engine, Grayed);
  } else if (closed) {
    Engine.SaveDC();
    if (native) {
      DrawFill(Engine, Grayed);
      if (!AttachedFigures.empty()) {
        PreparePath(Engine);
        Engine.ClipToPath();
        DrawAttached(Engine, Grayed);
        Engine.ResetClip();
      }
    } else {
      Engine.ClipToPath();
      DrawFill(Engine, Grayed);
      DrawAttached(Engine, Grayed);
    }
    Engine.RestoreDC();
    // Clipping and filling used the path up: the outline is stroked from a fresh one.
    PreparePath(Engine);
  }
  SelectPen(Engine, Grayed);
  Engine.UnlockPenStyle();
}

void TFigure::DrawDimensionLines(TVRDrawEngine& Engine, bool Grayed)
{
  for (auto& d : SubFigures)
    d->Draw(Engine, Grayed);
}

void TFigure::DrawInDetail(TVRDrawEngine& Engine, bool) { Draw(Engine, false); }

void TFigure::DrawExtras(TVRDrawEngine& Engine)
{
  for (auto& f : AttachedFigures)
    f->DrawExtras(Engine);
  if (const QImage* bitmap = AttachedBitmap(); bitmap && !bitmap->isNull()) {
    TDoubleRect r;
    GetBoundsRect(r);
    const TPoint a = Engine.WorldToDevicePointXY(r.Left, r.Top);
    const TPoint b = Engine.WorldToDevicePointXY(r.Right, r.Bottom);
    if (TCanvas* canvas = Engine.GetCanvas())
      canvas->BitBlt(std::min(a.X, b.X), std::min(a.Y, b.Y), *bitmap, rop3SrcCopy);
  }
  QString text = LabelText();
  if (Drawing && Drawing->OnLabelText)
    Drawing->OnLabelText(Drawing, this, text);
  if (!text.isEmpty() && ShowLabel) {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetBounds(maxX, maxY, minX, minY);
    Engine.DrawCenteredText(DoublePoint((minX + maxX) / 2, maxY + 3), clBlack, text, QStringLiteral("Tahoma"), 4);
  }
}

void TFigure::FreeRegion()
{
  Region.reset();
  // Written only when set: many figures at a time are freed, and most have
  // no mark (a stale one, of an earlier view, goes too).
  if (RegionOwed)
    RegionOwed = 0;
  NoteGeometryChange();
  for (auto& f : SubFigures)
    f->FreeRegion();
  for (auto& f : AttachedFigures)
    f->FreeRegion();
}

void TFigure::OffsetRegion(int32_t DX, int32_t DY)
{
  if (Region)
    Region->Offset(DX, DY);
  for (auto& f : SubFigures)
    f->OffsetRegion(DX, DY);
  for (auto& f : AttachedFigures)
    f->OffsetRegion(DX, DY);
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void TFigure::SetSelected(uint8_t Value)
{
  fSelected = Value ? 1 : 0;
  // The drawing that heard of the mark hears of its end, even when the
  // figure has moved to another drawing meanwhile.
  TVRDrawing* to = fSelected ? Drawing : nullptr;
  if (to == fMarkedIn)
    return;
  if (fMarkedIn)
    fMarkedIn->NoteMarked(this, false);
  fMarkedIn = to;
  if (to)
    to->NoteMarked(this, true);
}

void TFigure::Select()
{
  // A second Select keeps the grips and the place in the selection order.
  if (Selected())
    return;
  SetSelected(1);
  SelectionOrder = Drawing ? Drawing->NextSelectionOrder() : 0;
  RebuildHandles();
}

void TFigure::Deselect()
{
  if (Selected()) {
    SetSelected(0);
    SelectionOrder = 0;
    FirstSelected = 0;
    for (TModPoint* g : Handles)
      if (Drawing)
        Drawing->RemoveModPoint(g);
    Handles.clear();
    SetDraggedHandle(nullptr);
  }
  for (auto& f : AttachedFigures)
    f->Deselect();
}

void TFigure::RebuildHandles()
{
  if (Selected()) {
    for (TModPoint* g : Handles)
      if (Drawing)
        Drawing->RemoveModPoint(g);
    Handles.clear();
    SetDraggedHandle(nullptr);
    if (Drawing) {
      // Built in a list kept for the purpose and copied once, so that a
      // figure's list is allocated once at its size rather than grown grip
      // by grip (a handle builder that builds another figure's grips gets a
      // list of its own).
      static thread_local std::vector<TModPoint*> spare;
      std::vector<TModPoint*> built;
      built.swap(spare);
      built.clear();
      if (RotateMode)
        BuildRotateHandles(built);
      else
        BuildEditHandles(built);
      Handles.assign(built.begin(), built.end());
      built.clear();
      spare.swap(built);
      Drawing->NoteSelection();
    }
  }
  for (auto& f : AttachedFigures)
    f->RebuildHandles();
}

void TFigure::EnterRotateMode()
{
  // Deselecting first drops the edit grips; Select then builds the rotate
  // grips about the new centre.
  if (Selected())
    Deselect();
  RotateMode = 1;
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  GetBounds(maxX, maxY, minX, minY);
  SetRotationCenter((minX + maxX) / 2, (minY + maxY) / 2);
  Select();
}

// ---------------------------------------------------------------------------
// Grips and their drag
// ---------------------------------------------------------------------------

void TFigure::DrawHandles(TVRDrawEngine& Engine, bool Grayed) { DrawFigureHandles(*this, Engine, Grayed); }

std::unique_ptr<TFigure> TFigure::CreateEditTrace() { return CreateShapeEditTrace(*this); }

void TFigure::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y, TFigure* Trace)
{
  // The trace's class knows how its grip's point follows; a trace that keeps
  // this base operation has nothing to follow.
  if (Trace && Trace != this)
    Trace->DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
}

void TFigure::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  if (!Grip)
    return;
  switch (GetShapeKind()) {
  case 1:
    if (Grip->Index < 1 || Grip->Index > PointCount)
      return;
    SetPoint(Grip->Index, DoublePoint(X, Y));
    break;
  case 2:
    if (!Trace)
      return;
    for (int32_t i = 1; i <= PointCount; ++i)
      SetPoint(i, Trace->GetPoint(i));
    break;
  case 3:
    if (!Trace)
      return;
    Radius = Trace->Radius;
    break;
  default: return;
  }
  FreeRegion();
  Modified = 1;
}

void TFigure::DragRotateHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*& Trace)
{
  if (!Grip)
    return;
  std::unique_ptr<TFigure> trace(Trace);
  DragRotateTrace(*this, *Grip, X, Y, trace);
  Trace = trace.release();
}

void TFigure::CommitRotateHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  if (Grip)
    CommitRotateByGrip(*this, *Grip, X, Y, Trace);
}

// ---------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------

void TFigure::SetHatchFill(uint8_t AHatchKind, TColor HatchColor, TColor BackColor, double Spacing)
{
  BrushStyle = 21;
  HatchKind = AHatchKind;
  PatternColor = HatchColor;
  BrushColor = BackColor;
  SetHatchSpacing(Spacing);
}

void TFigure::SetGradientFill(uint8_t AGradientKind, TColor SecondColor, TColor FirstColor)
{
  BrushStyle = 22;
  GradientKind = AGradientKind;
  PatternColor = SecondColor;
  BrushColor = FirstColor;
}

void TFigure::SetTextureFill(uint8_t ATextureIndex, int32_t AScale)
{
  BrushStyle = 23;
  TextureIndex = ATextureIndex;
  TextureScale = AScale;
}

void TFigure::SetPictureFill(const QString& FileName, int32_t AScale)
{
  BrushStyle = 23;
  TextureIndex = 25;
  TextureScale = AScale;
  SetPictureFile(FileName);
}

// ---------------------------------------------------------------------------
// Conversion and cutting
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TFigure::ConvertToPolyline() { return ExplodeToPolylines(); }

// ExplodeToPolylines: TFigureCurves.cpp (it needs the polyline and group classes).

bool TFigure::CutByLine(const TDoublePoint& A, const TDoublePoint& B, TFigureOwnedList& List)
{
  TDoublePointArr crossings;
  if (!IntersectLine(A, B, crossings) || crossings.empty())
    return false;
  return SplitAtPoints(crossings, List);
}

bool TFigure::SplitAtPoints(const TDoublePointArr& APoints, TFigureOwnedList& List)
{
  // The figure itself takes part as the first piece but is never handed to
  // the list: the list receives only the pieces made.
  std::vector<TFigure*> work{this};
  TFigureOwnedList pieces;
  bool any = false;
  for (const TDoublePoint& p : APoints) {
    std::vector<TFigure*> next;
    for (TFigure* f : work) {
      TFigureOwnedList made;
      if (f->SplitAtPoint(p, made)) {
        any = true;
        if (f != this)
          pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [f](auto& q) { return q.get() == f; }),
                       pieces.end());
        for (auto& m : made) {
          next.push_back(m.get());
          pieces.push_back(std::move(m));
        }
      } else {
        next.push_back(f);
      }
    }
    work.swap(next);
  }
  for (auto& q : pieces)
    List.push_back(std::move(q));
  return any;
}

// ---------------------------------------------------------------------------
// Attached figures
// ---------------------------------------------------------------------------

void TFigure::CollectSelected(TFigureList& List)
{
  if (Selected())
    List.push_back(this);
  for (auto& f : AttachedFigures)
    f->CollectSelected(List);
}

bool TFigure::Attach(TFigure* Figure)
{
  if (!Figure || Figure == this || !Drawing)
    return false;
  Figure->Deselect();
  std::unique_ptr<TFigure> owned = Drawing->TakeFigure(Figure);
  if (!owned)
    return false;
  AttachOwned(std::move(owned));
  return true;
}

void TFigure::AttachOwned(std::unique_ptr<TFigure> Figure)
{
  if (!Figure)
    return;
  Figure->Deselect();
  Figure->Attached = 1;
  Figure->Owner = this;
  AttachedFigures.push_back(std::move(Figure));
}

bool TFigure::Detach(TFigure* Figure)
{
  auto it = std::find_if(AttachedFigures.begin(), AttachedFigures.end(),
                         [Figure](const auto& f) { return f.get() == Figure; });
  if (it == AttachedFigures.end())
    return false;
  std::unique_ptr<TFigure> owned = std::move(*it);
  AttachedFigures.erase(it);
  owned->Attached = 0;
  owned->Owner = nullptr;
  owned->Modified = 1;
  if (Drawing)
    Drawing->AddFigure(std::move(owned));
  return true;
}
