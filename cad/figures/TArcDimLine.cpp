/*
 * Draws and edits a dimension arc that is labelled with its swept angle, by adding label settings
 * and guides to an arc figure. A trace in mode 0 is dragged out first, and CreateFromTrace turns
 * it into a placed figure in mode 1. Draw gets its text through Label and Sweep, then stores the
 * arc ends and the painted region the renderer hands back. A guide drop or a menu choice changes
 * fields, releases the region and sets Modified.
 */
#include "cad/figures/TArcDimLine.h"

#include <QAction>
#include <QMenu>
#include <cmath>
#include <cstring>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRUtils.h"
#include "platform/FormatSettings.h"

namespace {
constexpr double kFullPi = 3.141592653589793;
constexpr double kFullTwoPi = 6.283185307179586;
/// Kind and index of the guide grip.
constexpr int32_t kGuideGripKind = 8;
// BuildEditHandles gives this index to the guide grip, and CommitHandleDrag tests for it before
// the arc sees the drop.
constexpr int32_t kGuideGripIndex = 5;
constexpr int32_t kRadiusGripIndex = 4;

// Offsets of the popup items from the first free tag.
enum : int32_t { miDrawGuides = 0, miInsideArc = 1, miOutsideArc = 2, miInvertArc = 3, miAutoLabel = 4 };

uint8_t FlagOf(const void* Value) { return ByteToBool(*static_cast<const uint8_t*>(Value)) ? 1 : 0; }
} // namespace

const TFigureClass& TArcDimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TArcDimLine::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  auto trace = std::make_unique<TArcDimLine>(nullptr, X, Y, 0, 0, 0, 0, nullptr);
  trace->PenColor = clLime;
  return trace;
}

// Accepts whatever trace is a TArc and returns null for a null trace or another kind. The default
// guide length of 10 is replaced: with Radius 40 it becomes 40, so the guides end at 40 - 40 = 0
// from the centre.
std::unique_ptr<TFigure> TArcDimLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  auto* trace = dynamic_cast<TArc*>(Trace);
  if (!trace)
    return nullptr;
  const TDoublePoint c = trace->GetPoint(1);
  auto d = std::make_unique<TArcDimLine>(Layer, c.X, c.Y, trace->Radius, trace->StartAngle, trace->EndAngle, 1,
                                         Drawing);
  // The guides reach the centre.
  d->GuideLength = trace->Radius;
  return d;
}

TArcDimLine::TArcDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TArc(Class, ALayer, AMode, ADrawing)
{
}

TArcDimLine::TArcDimLine(TLayer* ALayer, double X, double Y, double ARadius, double AStartAngle, double AEndAngle,
                         uint8_t AMode, TVRDrawing* ADrawing)
    : TArc(StaticClass(), 1, X, Y, ARadius, AStartAngle, AEndAngle, psSolid, clBlack, bsClear, clWhite, asOpen, ALayer,
           AMode, ADrawing)
{
  ResetDimFields();
}

void TArcDimLine::ResetDimFields()
{
  ResetLabelFields();
  // The degree sign (byte 0xB0 of the code page).
  LabelSuffix = QString(QChar(0x00B0));
  DimPosition = 0;
  GuideLength = 10.0;
  DrawGuides = 1;
}

void TArcDimLine::SetDefaults()
{
  TArc::SetDefaults();
  ResetDimFields();
}

// Angles are in radians and the sweep runs from StartAngle up to EndAngle, past the zero direction
// if need be. Start 5.5 and End 0.5 give 0.5 + 6.283 - 5.5 = 1.283. Equal angles count as a full
// turn.
double TArcDimLine::Sweep() const
{
  if (EndAngle > StartAngle)
    return EndAngle - StartAngle;
  if (EndAngle < StartAngle)
    return EndAngle + kFullTwoPi - StartAngle;
  return kFullTwoPi;
}

// When the sweep passes the zero direction, the plain average would point to the wrong side, so
// half the sweep is added to StartAngle. 5.5 and 0.5 give 5.5 + 0.642 = 6.142, where the average
// is 3. The result may exceed 2 pi.
double TArcDimLine::MiddleAngle() const
{
  if (EndAngle >= StartAngle)
    return (StartAngle + EndAngle) / 2;
  return StartAngle + (EndAngle + kFullTwoPi - StartAngle) / 2;
}

QString TArcDimLine::Label() const
{
  if (Mode != 1)
    return QString();
  if (!AutoLabel)
    return UserLabel;
  return LabelPrefix + IntToStr(Round(Sweep() * 180 / kFullPi)) + LabelSuffix;
}

void TArcDimLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TDoublePoint c = GetPoint(1);
  if (StartAngle == 0 && EndAngle == 0 && Mode == 1) {
    // A figure just made from points takes its angles from them.
    StartAngle = DirectionAngle(c, GetPoint(2));
    EndAngle = DirectionAngle(c, GetPoint(3));
  }
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  const TColor line = Grayed ? clSilver : ResolvedPenColor();
  // Must follow the angle fill-in above: with both angles still 0, Sweep would give a full turn
  // and an automatic label would read 360.
  const QString text = Label();
  // A region is requested only for a placed figure that holds none, so repeated paints keep the
  // present one until something releases it.
  TRegionHandle region = (Mode == 0 || Region) ? TRegionHandle::None() : TRegionHandle();
  // The renderer writes the ends only when it draws an arc (Radius not 0).
  TDoublePoint s = GetPoint(2), e = GetPoint(3);
  // Guides that are switched off are passed as length 0, which keeps GuideLength for later. The
  // end angle goes before the start angle here.
  Engine.DrawArcDimLine(c, text, s, e, region, DimPosition, DrawGuides ? GuideLength : 0, TextHeight, TextColor, line,
                        LabelStyle(), FontName, EndAngle, StartAngle, Radius);
  // Both variables began as the present points, so if the renderer leaves them alone this writes
  // the same values back.
  SetPoint(2, s);
  SetPoint(3, e);
  if (region.HasRegion()) {
    Region = std::move(*region.Get());
    painted_outlines::NoteRegionMade(*this);
  }
}

bool TArcDimLine::EditDialog()
{
  if (!EditUserLabel())
    return false;
  Modified = 1;
  return true;
}

bool TArcDimLine::SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t, double Value)
{
  SetLabelProperty(*this, Id, Text, Flag, Value);
  return true;
}

void TArcDimLine::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (Drawing && DrawGuides) {
    const TDoublePoint c = GetPoint(1);
    // The grip starts on the x axis at Radius - GuideLength from the centre and is turned by the
    // middle angle. Radius 50 and GuideLength 10 put it 40 from the centre.
    const TDoublePoint g = RotatePoint(c, DoublePoint(c.X + Radius - GuideLength, c.Y), MiddleAngle());
    List.push_back(
        Drawing->AddModPoint(this, kGuideGripKind, false, false, 0, 0, kGuideGripIndex, g.X, g.Y, 2, clRed, 1));
  }
  TArc::BuildEditHandles(List);
}

bool TArcDimLine::HitTest(double X, double Y) { return TArc::HitTest(X, Y) || PointInOwnRegion(X, Y); }

std::unique_ptr<TFigure> TArcDimLine::CreateEditTrace()
{
  const TDoublePoint c = GetPoint(1);
  auto trace = std::make_unique<TArcDimLine>(nullptr, c.X, c.Y, Radius, StartAngle, EndAngle, 0, nullptr);
  trace->DimPosition = DimPosition;
  trace->GuideLength = GuideLength;
  trace->DrawGuides = DrawGuides;
  trace->SetRotationCenter(RotationCenter());
  trace->PenColor = clLime;
  return trace;
}

void TArcDimLine::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                   TFigure* Trace)
{
  if (!Grip)
    return;
  if (Grip->Index == kGuideGripIndex) {
    // This reverses the placing in BuildEditHandles: with Radius 50, a drop 35 from the centre
    // gives a length of 15. The direction of the drop does not matter.
    GuideLength = Radius - PointDistance(GetPoint(1), DoublePoint(X, Y), true);
    FreeRegion();
    Modified = 1;
    return;
  }
  const double oldRadius = Radius;
  TArc::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
  if (Grip->Index == kRadiusGripIndex) {
    // Exact comparison works because CreateFromTrace and this branch assign Radius itself. A
    // radius going from 50 to 80 turns a length of 50 into 80 and leaves 10 alone; going to 30
    // cuts 40 to 30.
    if (GuideLength == oldRadius)
      GuideLength = Radius;
    if (GuideLength > Radius)
      GuideLength = Radius;
  }
}

std::unique_ptr<TFigure> TArcDimLine::Clone()
{
  const TDoublePoint c = GetPoint(1);
  auto copy = std::make_unique<TArcDimLine>(Layer, c.X, c.Y, Radius, StartAngle, EndAngle, Mode, Drawing);
  copy->ShapeAngle = ShapeAngle;
  for (int32_t i = 1; i <= 3; ++i) {
    copy->SetPoint(i, GetPoint(i));
    copy->SetBasePoint(i, GetBasePoint(i));
  }
  copy->SetRotationCenter(RotationCenter());
  copy->Angle = Angle;
  return copy;
}

void TArcDimLine::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  // RunContextMenuItem subtracts this base. From NextTag 20 the items take 20 to 24 and the
  // counter ends at 25, also when Menu is null.
  MenuTagBase = NextTag;
  if (Menu) {
    const int32_t t = NextTag;
    AddDimMenuItem(Menu, QStringLiteral("Draw Guides"), t + miDrawGuides, true, DrawGuides != 0);
    QMenu* position = Menu->addMenu(QStringLiteral("Dim Position"));
    position->menuAction()->setData(0);
    AddDimMenuItem(position, QStringLiteral("Inside Arc"), t + miInsideArc);
    AddDimMenuItem(position, QStringLiteral("Outside Arc"), t + miOutsideArc);
    AddDimMenuItem(Menu, QStringLiteral("Invert Arc"), t + miInvertArc);
    AddDimMenuItem(Menu, QStringLiteral("AutoLabel"), t + miAutoLabel, true, AutoLabel != 0);
  }
  NextTag += 5;
}

void TArcDimLine::RunContextMenuItem(int32_t Tag)
{
  // A tag outside the five offsets leaves by the default branch, before the region is released and
  // Modified is set.
  switch (Tag - MenuTagBase) {
  case miDrawGuides: DrawGuides = DrawGuides ? 0 : 1; break;
  case miInsideArc: DimPosition = 0; break;
  case miOutsideArc: DimPosition = 1; break;
  case miInvertArc: InvertArc(); break;
  case miAutoLabel: AutoLabel = AutoLabel ? 0 : 1; break;
  default: return;
  }
  FreeRegion();
  Modified = 1;
}

void TArcDimLine::SaveToStream(TStream& Stream)
{
  TArc::SaveToStream(Stream);
  WriteTaggedString(180, Stream, UserLabel);
  WriteTaggedString(181, Stream, LabelPrefix);
  WriteTaggedString(182, Stream, LabelSuffix);
  WriteTaggedString(183, Stream, FontName);
  WriteTaggedDouble(230, Stream, TextHeight);
  WriteTaggedDouble(231, Stream, GuideLength);
  WriteTaggedBool(100, Stream, Bold != 0);
  WriteTaggedBool(101, Stream, Italic != 0);
  WriteTaggedBool(102, Stream, AutoLabel != 0);
  WriteTaggedBool(103, Stream, DrawGuides != 0);
  WriteTaggedByte(104, Stream, DimPosition);
}

void TArcDimLine::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // The arc takes its own tags first; the label tags are none of its.
  TArc::SetTag(Tag, Value, Size);
  // The cases below read through Value directly, so a null has to stop here.
  if (!Value)
    return;
  switch (Tag) {
  case 180: UserLabel = TagString(Value); break;
  case 181: LabelPrefix = TagString(Value); break;
  case 182: LabelSuffix = TagString(Value); break;
  case 183: FontName = TagString(Value); break;
  case 230: std::memcpy(&TextHeight, Value, sizeof(double)); break;
  case 231: std::memcpy(&GuideLength, Value, sizeof(double)); break;
  case 100: Bold = FlagOf(Value); break;
  case 101: Italic = FlagOf(Value); break;
  case 102: AutoLabel = FlagOf(Value); break;
  case 103: DrawGuides = FlagOf(Value); break;
  case 104: DimPosition = *static_cast<const uint8_t*>(Value); break;
  default: break;
  }
}
