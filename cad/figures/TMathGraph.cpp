/*
 * Keeps and draws a box that plots a formula in x: points 1 to 4 are the corners, and point 5 is
 * the origin where the axes cross. Draw paints the box and axes, then hands formula, scale and
 * label flags to the engine. A drag changes a trace first, and CommitHandleDrag then copies the
 * trace's origin into the figure. While AutoCenter is on, the origin follows the box centre during
 * a resize. BuildContextMenu must run before RunContextMenuItem, because it sets the base from
 * which menu tags are counted. SaveToStream and SetTag share their tag numbers and must change
 * together.
 */
#include "cad/figures/TMathGraph.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstring>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEngineGraphs.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Ui.h"

namespace {
// DragHandle knows the origin by this index alone, so it must differ from the index of each
// rectangle grip.
constexpr int32_t kOriginGrip = 9;
}  // namespace

// ---------------------------------------------------------------------------
// Class and construction
// ---------------------------------------------------------------------------

const TFigureClass& TMathGraph::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TMathGraph::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  return BoxFromTrace<TMathGraph>(Drawing, Layer, Trace);
}

TMathGraph::TMathGraph(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

TMathGraph::TMathGraph(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                       TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode,
                       TVRDrawing* ADrawing)
    : TRectangle(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                 ADrawMode, ADrawing)
{
  // A virtual call inside the base constructor would still reach the rectangle's version, so the
  // graph's defaults are applied here. This raises PointCount to 5 before point 5 is placed.
  TMathGraph::SetDefaults();
  const TDoublePoint o = MidPoint(GetPoint(1), GetPoint(3));
  SetBasePoint(5, o);
  SetPoint(5, o);
}

void TMathGraph::SetDefaults()
{
  // The base goes first, so that the box and axis pens below copy the pen it leaves. They are
  // one-time copies: a later change of PenColor does not reach BoxColor or AxisColor.
  TRectangle::SetDefaults();
  PointCount = 5;
  Formula = QStringLiteral("Sin(x)");
  GraphScale = 8.0;
  BoxColor = PenColor;
  BoxPenStyle = PenStyle;
  BoxPenWidth = PenWidth;
  AxisColor = PenColor;
  AxisPenStyle = PenStyle;
  AxisPenWidth = PenWidth;
  AutoCenter = 1;
  AxisLabels = 3;
  PiLabels = 0;
  LabelColor = PenColor;
  TickStep = 1;
}

void TMathGraph::GetTypeName(QString& Text) { Text = QStringLiteral("MathGraph"); }

void TMathGraph::CenterOrigin()
{
  // With corner 1 at (0, 0) and corner 3 at (10, 6) the origin becomes (5, 3). Base point and
  // current point are both written, so the two agree.
  const TDoublePoint o = MidPoint(GetPoint(1), GetPoint(3));
  SetBasePoint(5, o);
  SetPoint(5, o);
  AutoCenter = 1;
}

void TMathGraph::ZoomIn() { GraphScale += 30; }

void TMathGraph::ZoomOut()
{
  // A scale of 50 goes to 20; the next step would give -10 and is raised to 10.
  GraphScale -= 30;
  if (GraphScale < 10)
    GraphScale = 10.0;
}

bool TMathGraph::EditDialog()
{
  // The dialog edits a copy, so cancelling leaves Formula and Modified alone. An empty text is
  // accepted; Draw then shows only box and axes.
  QString text = Formula;
  if (!TUi::Current().InputQuery(QStringLiteral("Math Graph Source"),
                                 QStringLiteral("Enter the function to be drawn. Use x as variable"), text, false))
    return false;
  Formula = text;
  Modified = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Drawing and hit test
// ---------------------------------------------------------------------------

void TMathGraph::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  Engine.SetPenMode(Mode == 1 ? pmCopy : pmXor);
  // Grayed wins over the other colours. Without a layer, as in an edit trace, clLayerColor passes
  // through unchanged.
  auto layerColor = [&](TColor C, bool Brush) {
    if (Grayed)
      return TColor(clSilver);
    if (C == clLayerColor && Layer)
      return Brush ? Layer->BrushColor : Layer->PenColor;
    return C;
  };
  const TColor box = layerColor(BoxColor, false), brush = layerColor(BrushColor, true);
  TDoublePointArr corners;
  for (int32_t i = 1; i <= 4; ++i)
    corners.push_back(GetPoint(i));
  // A region that already exists is kept by passing None. Otherwise the one the engine makes is
  // stored for HitTest and reported to painted_outlines.
  TRegionHandle region;
  if (Region)
    region = TRegionHandle::None();
  Engine.DrawStyledPolygon(corners, box, std::max(BoxPenWidth, 0), BoxPenStyle, brush, BrushStyle, region, nullptr);
  if (const TRegion* made = region.Get()) {
    Region = *made;
    painted_outlines::NoteRegionMade(*this);
  }
  const TDoublePoint c1 = GetPoint(1), c2 = GetPoint(2), c3 = GetPoint(3), o = GetPoint(5);
  const TColor axis = Grayed ? clSilver : AxisColor;
  // With corners (0, 0), (10, 0), (10, 6) and origin (5, 3) the axes run from (0, 3) to (10, 3)
  // and from (5, 0) to (5, 6). Negative widths are raised to 0.
  Engine.DrawLineWithEndsXY(axis, std::max(AxisPenWidth, 0), c1.X, o.Y, c2.X, o.Y, AxisPenStyle, rsNone, 0, 0, false);
  Engine.DrawLineWithEndsXY(axis, std::max(AxisPenWidth, 0), o.X, c1.Y, o.X, c3.Y, AxisPenStyle, rsNone, 0, 0, false);
  // Edit traces have mode 0 and stop here, so a drag shows box and axes without plotting the
  // formula.
  if (Mode != 1 || Formula.isEmpty())
    return;
  // Bit 0 of AxisLabels asks for ticks, bit 1 for value labels.
  DrawMathGraph(Engine, DoubleRect(c1.X, c1.Y, c3.X, c3.Y), Grayed ? clSilver : ResolvedPenColor(), o.X, o.Y,
                std::max<int32_t>(PenWidth, 0), PenStyle, LabelColor, GraphScale, Formula, (AxisLabels & 1) != 0,
                (AxisLabels & 2) != 0, PiLabels != 0, double(TickStep));
}

bool TMathGraph::HitTest(double X, double Y)
{
  if (TRectangle::HitTest(X, Y))
    return true;
  return PointInOwnRegion(X, Y);
}

// Draw lays the axes and the plot rectangle along X and Y, which fits only an upright box, so
// Rotate and Mirror leave the points alone.
void TMathGraph::Rotate(const TDoublePoint&, double) {}

void TMathGraph::Mirror(const TDoublePoint&, const TDoublePoint&) {}

// The copy goes through the record, so a new field needs both an item in SaveToStream and a case
// in SetTag to reach it.
std::unique_ptr<TFigure> TMathGraph::Clone() { return TFigure::Clone(); }

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TMathGraph::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  TRectangle::BuildEditHandles(List);
  const TDoublePoint o = GetPoint(5);
  List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, kOriginGrip, o.X, o.Y, 2, clRed, 1));
}

std::unique_ptr<TFigure> TMathGraph::CreateEditTrace()
{
  // The constructor makes a box of zero size with a centred origin and AutoCenter on, so the five
  // points and the flag are copied over it afterwards.
  auto trace = std::make_unique<TMathGraph>(1, 0, 0, 0, 0, psDash, clLime, bsClear, clWhite, nullptr, 0, nullptr);
  for (int32_t i = 1; i <= 5; ++i)
    trace->SetPoint(i, GetPoint(i));
  trace->SetRotationCenter(RotationCenter());
  trace->AutoCenter = AutoCenter;
  return trace;
}

void TMathGraph::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                            TFigure* Trace)
{
  if (!Grip || !Trace)
    return;
  if (Grip->Index == kOriginGrip) {
    Trace->SetPoint(5, DoublePoint(X, Y));
    // Cleared on the figure itself, not on the trace, so the test below skips recentring and the
    // dragged origin stays where it was put.
    AutoCenter = 0;
  } else {
    TRectangle::DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
  }
  // For a box grip the trace's corners have been handled by now, so the centre comes from the new
  // box: stretching (0, 0)-(10, 6) to (0, 0)-(20, 6) moves the origin from (5, 3) to (10, 3).
  if (AutoCenter)
    if (auto* graph = dynamic_cast<TMathGraph*>(Trace))
      graph->CenterOrigin();
}

void TMathGraph::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                  TFigure* Trace)
{
  TRectangle::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
  if (Trace)
    SetPoint(5, Trace->GetPoint(5));
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TMathGraph::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  MenuTagBase = Tag;
  // Three tags are reserved even without a menu, so the numbering is the same either way. A Tag of
  // 100 gives items 100 to 102 and leaves 103 for the next user; 101 later comes back as 101 - 100
  // = 1, Zoom In.
  Tag += 3;
  if (!Menu)
    return;
  const char* items[3] = {"Set Origin To Center", "Zoom In", "Zoom Out"};
  for (int32_t i = 0; i < 3; ++i)
    Menu->addAction(QString::fromLatin1(items[i]))->setData(MenuTagBase + i);
}

void TMathGraph::RunContextMenuItem(int32_t Tag)
{
  switch (Tag - MenuTagBase) {
    case 0: CenterOrigin(); break;
    case 1: ZoomIn(); break;
    case 2: ZoomOut(); break;
    // A tag outside this figure's three returns before Modified is set.
    default: return;
  }
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TMathGraph::SaveToStream(TStream& Stream)
{
  // The rectangle's items must come first: both use tags 91 to 93, and on reading the later item
  // wins.
  TRectangle::SaveToStream(Stream);
  WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle & 0xFF));
  WriteTaggedByte(91, Stream, static_cast<uint8_t>(AxisPenStyle & 0xFF));
  WriteTaggedByte(92, Stream, static_cast<uint8_t>(BoxPenStyle & 0xFF));
  WriteTaggedByte(93, Stream, AxisLabels);
  WriteTaggedInteger(20, Stream, BrushColor);
  WriteTaggedInteger(21, Stream, AxisColor);
  WriteTaggedInteger(22, Stream, BoxColor);
  WriteTaggedInteger(23, Stream, AxisPenWidth);
  WriteTaggedInteger(24, Stream, BoxPenWidth);
  WriteTaggedDouble(220, Stream, GraphScale);
  WriteTaggedInteger(26, Stream, LabelColor);
  WriteTaggedInteger(27, Stream, TickStep);
  WriteTaggedString(180, Stream, Formula);
}

void TMathGraph::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // The graph reads its own items only; the rectangle's 91-93 come first in
  // the same record and are overwritten by the graph's.
  if (!Value)
    return;
  auto byteValue = [&] { return *static_cast<const uint8_t*>(Value); };
  // memcpy copes with a Value that is not aligned for an integer. The size tests in the byte and
  // integer cases skip an item of another length, and the field keeps its value.
  auto intValue = [&] {
    int32_t v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  const bool isInt = Size == 4, isByte = Size == 1;
  switch (Tag) {
    case 90: if (isByte) BrushStyle = StyleFromByte(byteValue()); break;
    case 91: if (isByte) AxisPenStyle = byteValue(); break;
    case 92: if (isByte) BoxPenStyle = byteValue(); break;
    case 93: if (isByte) AxisLabels = byteValue(); break;
    case 20: if (isInt) BrushColor = intValue(); break;
    case 21: if (isInt) AxisColor = intValue(); break;
    case 22: if (isInt) BoxColor = intValue(); break;
    case 23: if (isInt) AxisPenWidth = intValue(); break;
    case 24: if (isInt) BoxPenWidth = intValue(); break;
    // Dividing by 10.0 keeps the fraction: a stored 85 becomes 8.5.
    case 25: if (isInt) GraphScale = intValue() / 10.0; break;
    case 26: if (isInt) LabelColor = intValue(); break;
    case 27: if (isInt) TickStep = intValue(); break;
    case 220:
      if (Size == 8)
        std::memcpy(&GraphScale, Value, sizeof GraphScale);
      break;
    case 180: Formula = TagString(Value); break;
    default: break;
  }
}
