/*
 * Implements two point figures: a vertex painted as a blue dot, and a circled cross derived from
 * it. A tool's trace is a figure of Mode 0, and CreateFromTrace reads its point 1 to make the
 * lasting figure with Mode 1. Handle editing runs from CreateEditTrace through DragHandle, which
 * moves just the trace, to CommitHandleDrag, which moves the figure itself. Base point 1 and point
 * 1 start equal but can part later, so cloning carries them over separately.
 */
#include "cad/figures/TVertex.h"

#include <cmath>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"

namespace {
constexpr TColor kVertexBlue = clBlue;  // $FF0000
constexpr TColor kTraceColor = clLime;  // $00FF00
constexpr double kCircleVertexRadius = 4.0;
// A vertex is hit within this many drawing units of its point (exclusive).
constexpr double kVertexHitReach = 1.0;
} // namespace

// ---------------------------------------------------------------------------
// TVertex class
// ---------------------------------------------------------------------------

const TFigureClass& TVertex::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TVertex::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // With Mode 0 the figure draws in XOR, and it belongs to no layer or drawing while the tool
  // runs.
  return std::make_unique<TVertex>(nullptr, X, Y, 0, nullptr);
}

std::unique_ptr<TFigure> TVertex::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  const TDoublePoint p = Trace->GetPoint(1);
  return std::make_unique<TVertex>(Layer, p.X, p.Y, 1, Drawing);
}

// ---------------------------------------------------------------------------
// TVertex
// ---------------------------------------------------------------------------

TVertex::TVertex(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TVertex::TVertex(TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing)
    : TVertex(StaticClass(), ALayer, X, Y, AMode, ADrawing)
{
}

TVertex::TVertex(const TFigureClass& Class, TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  // Qualified because an override in a derived class cannot run during base construction; a
  // derived class has to apply its own defaults.
  TVertex::SetDefaults();
  PlaceAt(X, Y);
}

void TVertex::PlaceAt(double X, double Y)
{
  // Sets both the base point and the current point, so a new vertex starts with no displacement
  // between them.
  SetBasePoint(1, DoublePoint(X, Y));
  SetPoint(1, DoublePoint(X, Y));
}

void TVertex::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 1;
}

void TVertex::GetTypeName(QString& Text) { Text = QStringLiteral("Vertex"); }

void TVertex::Draw(TVRDrawEngine& Engine, bool)
{
  // XOR lets a trace be erased by drawing it again at the same place; a lasting figure is painted
  // over the background.
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  Engine.DrawColoredDot(GetPoint(1), kVertexBlue);
}

void TVertex::BuildPointHandle(std::vector<TModPoint*>& List, uint8_t Shape)
{
  // Handles are made through the drawing, so a figure without one leaves List unchanged.
  if (!Drawing)
    return;
  const TDoublePoint p = GetPoint(1);
  List.push_back(Drawing->AddModPoint(this, 0, false, false, 0, 0, 0, p.X, p.Y, 3, kVertexBlue, Shape));
}

void TVertex::BuildEditHandles(std::vector<TModPoint*>& List) { BuildPointHandle(List, 2); }

bool TVertex::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  const TDoublePoint p = GetPoint(1);
  // The reach is a square, not a disc: for a vertex at (10, 10), the point (10.9, 10.9) hits,
  // while (11, 10) misses because the difference must stay below 1.
  return std::fabs(X - p.X) < kVertexHitReach && std::fabs(Y - p.Y) < kVertexHitReach;
}

void TVertex::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  const TDoublePoint p = GetPoint(1);
  // A point has no extent, so the box is widened by 1 on each side: a vertex at (5, 7) gives 4 to
  // 6 in x and 6 to 8 in y.
  MaxX = p.X + 1;
  MaxY = p.Y + 1;
  MinX = p.X - 1;
  MinY = p.Y - 1;
}

std::unique_ptr<TFigure> TVertex::Clone()
{
  const TDoublePoint b = GetBasePoint(1);
  auto copy = std::make_unique<TVertex>(Layer, b.X, b.Y, Mode, Drawing);
  // The constructor put both points at the base point. This moves the current one back to where
  // the source stands, for example base (0, 0) with point (5, 2).
  copy->SetPoint(1, GetPoint(1));
  copy->Angle = Angle;
  return copy;
}

// A single click completes the tool; the release position is not used, since StartTool has already
// placed the point.
bool TVertex::ToolMouseUp(int32_t ClickCount, double, double) { return ClickCount == 1; }

std::unique_ptr<TFigure> TVertex::CreateEditTrace()
{
  const TDoublePoint p = GetPoint(1);
  auto trace = std::make_unique<TVertex>(nullptr, p.X, p.Y, 0, nullptr);
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

void TVertex::DragHandle(TVRDrawing*, TModPoint*, TShiftState, double X, double Y, TFigure* Trace)
{
  // The figure itself stays untouched during the drag, so dropping the trace leaves it as it was.
  if (Trace)
    Trace->SetPoint(1, DoublePoint(X, Y));
}

void TVertex::CommitHandleDrag(TVRDrawing*, TModPoint*, TShiftState, double X, double Y, TFigure*)
{
  // The final place comes from X and Y, not from the trace, which is ignored here.
  SetPoint(1, DoublePoint(X, Y));
  // The circle's region stood at the old place; a later turn starts from here.
  FreeRegion();
  Modified = 1;
}

void TVertex::AddToVectorShape(const TDoublePoint& Origin, TVector* Shape)
{
  if (!Shape)
    return;
  const TDoublePoint p = GetPoint(1);
  // The dot is stored relative to Origin: a vertex at (12, 9) with origin (10, 5) becomes a dot at
  // (2, 4).
  Shape->AddObject(TVectorObject::CreateDot(DoublePoint(p.X - Origin.X, p.Y - Origin.Y)));
}

// ---------------------------------------------------------------------------
// TCircleVertex
// ---------------------------------------------------------------------------

const TFigureClass& TCircleVertex::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TCircleVertex::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                                TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  // Only the position is taken from the trace. Its colour and radius are not, so the new figure
  // starts with the defaults set in the constructor.
  const TDoublePoint p = Trace->GetPoint(1);
  return std::make_unique<TCircleVertex>(Layer, p.X, p.Y, 1, Drawing);
}

TCircleVertex::TCircleVertex(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TVertex(Class, ALayer, AMode, ADrawing)
{
}

TCircleVertex::TCircleVertex(TLayer* ALayer, double X, double Y, uint8_t AMode, TVRDrawing* ADrawing)
    : TVertex(StaticClass(), ALayer, AMode, ADrawing)
{
  // The TVertex constructor used here sets no defaults, so they are applied now, before the point
  // is placed.
  TCircleVertex::SetDefaults();
  PlaceAt(X, Y);
}

void TCircleVertex::SetDefaults()
{
  TVertex::SetDefaults();
  Radius = kCircleVertexRadius;
  HitInside = 1;
  PenColor = clRed;
}

void TCircleVertex::GetTypeName(QString& Text) { Text = QStringLiteral("CircleVertex"); }

void TCircleVertex::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TDoublePoint c = GetPoint(1);
  const double r = Radius;
  TColor color = PenColor;
  // The value -255 selects the layer's pen colour. Only the local copy changes, so the figure
  // keeps following its layer; Grayed then overrides either colour.
  if (color == -255 && Layer)
    color = Layer->PenColor;
  if (Grayed)
    color = clSilver;
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  // The circle's region becomes the figure's, so the inside hits once drawn.
  TRegionHandle region;
  Engine.DrawCircleXY(color, PenWidth, c.X, c.Y, r, PenStyle, clWhite, bsClear, region, false);
  // The previous region stays in place when the draw call hands none back.
  if (region.HasRegion()) {
    Region = std::move(*region.Get());
    painted_outlines::NoteRegionMade(*this);
  }
  // A cross whose arms leave a gap of 1 at the centre and reach 1 beyond the circle.
  Engine.DrawLineWithEndsXY(color, 1, c.X - 1, c.Y, c.X - r - 1, c.Y, psSolid, rsNone, 0, 0, false);
  // With the centre at x = 10 and a radius of 4, this arm runs from 11 to 15, while the circle
  // ends at 14.
  Engine.DrawLineWithEndsXY(color, 1, c.X + 1, c.Y, c.X + r + 1, c.Y, psSolid, rsNone, 0, 0, false);
  Engine.DrawLineWithEndsXY(color, 1, c.X, c.Y - 1, c.X, c.Y - r - 1, psSolid, rsNone, 0, 0, false);
  Engine.DrawLineWithEndsXY(color, 1, c.X, c.Y + 1, c.X, c.Y + r + 1, psSolid, rsNone, 0, 0, false);
}

void TCircleVertex::BuildEditHandles(std::vector<TModPoint*>& List) { BuildPointHandle(List, 0); }

void TCircleVertex::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  const TDoublePoint p = GetPoint(1);
  // The extra 1 takes in the cross arms, which reach beyond the circle. A radius of 4 at (10, 10)
  // gives a box from 5 to 15 both ways.
  const double h = Radius + 1;
  MaxX = p.X + h;
  MaxY = p.Y + h;
  MinX = p.X - h;
  MinY = p.Y - h;
}

std::unique_ptr<TFigure> TCircleVertex::Clone()
{
  const TDoublePoint b = GetBasePoint(1);
  auto copy = std::make_unique<TCircleVertex>(Layer, b.X, b.Y, Mode, Drawing);
  copy->SetPoint(1, GetPoint(1));
  copy->Angle = Angle;
  // Needed because the constructor has just reset the radius to its default of 4.
  copy->Radius = Radius;
  return copy;
}

std::unique_ptr<TFigure> TCircleVertex::CreateEditTrace()
{
  const TDoublePoint v = GetPoint(1);
  TDoublePoint at = v;
  if (Drawing) {
    // The trace starts under the pointer that grabbed it and keeps that distance.
    at = Drawing->MouseDownPoint;
    // Pressing at (103, 50) on a vertex at (100, 48) stores the offset (3, 2). Without a drawing,
    // the trace starts on the vertex itself and no offset is recorded.
    Drawing->DragGrabOffset.X = at.X - v.X;
    Drawing->DragGrabOffset.Y = at.Y - v.Y;
  }
  auto trace = std::make_unique<TCircleVertex>(nullptr, at.X, at.Y, 0, nullptr);
  trace->PenColor = kTraceColor;
  // Gives the rubber band the figure's real size instead of the default one.
  trace->Radius = Radius;
  trace->SetRotationCenter(RotationCenter());
  return trace;
}
