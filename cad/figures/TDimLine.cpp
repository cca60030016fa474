/*
 * Draws, edits and stores dimension lines: horizontal, vertical, aligned with the measured points,
 * and across a diameter. Points 1 and 2 are measured and point 3 places the dimension line; a mode
 * 0 trace gathers them and becomes a mode 1 figure. Label measures anew at each drawing. The
 * region made by a drawing is kept until FreeRegion, so edits that change the picture must free
 * it. Menu commands are offsets from MenuTagBase, which building the menu sets, so a menu has to
 * be built before its items are run.
 */
#include "cad/figures/TDimLine.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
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
#include "platform/Ui.h"

namespace {

/// Points closer than this (drawing units) put the label beside the dimension.
constexpr double kLabelInsideDistance = 10;
/// Length of the short extension stubs of a horizontal dimension.
constexpr double kShortExtension = 2.5;

// Offsets of the popup items from the first free tag.
enum : int32_t {
  // Gaps in the numbering are filled by adding a loop index to the first item of a group. The
  // value 14 occurs twice: horizontal and vertical dimensions use it for their first corner
  // labeling, aligned ones for "Always Horizontal", and no single menu holds both.
  miEndType = 0,
  miClearEnd = 1,
  miNickEnd = 4,
  miAutoLabel = 5,
  miTextPosition = 6,
  miOnLine = 7,
  miBelowLine = 9,
  miLabeling = 10,
  miInside = 11,
  miRight = 13,
  miLeftTop = 14,
  miRightBottom = 17,
  miAlwaysHorizontal = 14,
  miInnerGuide = 15,
  miOuterGuide = 16,
};

QMenu* AddSubmenu(QMenu* Menu, const QString& Caption, int32_t Tag)
{
  QMenu* sub = Menu->addMenu(Caption);
  // The tag sits on the submenu's own action, which is how BuildHVContextMenu finds the "Labeling"
  // submenu again.
  sub->menuAction()->setData(Tag);
  return sub;
}

// Value must not be null; the callers test it first.
uint8_t ByteOf(const void* Value) { return *static_cast<const uint8_t*>(Value); }

} // namespace

QAction* AddDimMenuItem(QMenu* Menu, const QString& Caption, int32_t Tag, bool Checkable, bool Checked)
{
  // Parented to the menu, which owns and frees it.
  auto* action = new QAction(Caption, Menu);
  action->setData(Tag);
  action->setCheckable(Checkable);
  // An item that is not checkable stays unchecked even if Checked is passed as true.
  action->setChecked(Checkable && Checked);
  Menu->addAction(action);
  return action;
}

// ---------------------------------------------------------------------------
// Label settings and the measured value
// ---------------------------------------------------------------------------

void TDimLabelFields::ResetLabelFields() { *this = TDimLabelFields(); }

TFontStyles TDimLabelFields::LabelStyle() const
{
  TFontStyles style = 0;
  if (Bold)
    style |= fsBold;
  if (Italic)
    style |= fsItalic;
  return style;
}

bool TDimLabelFields::EditUserLabel()
{
  QString text = UserLabel;
  // Cancelling leaves both the text and AutoLabel as they were.
  if (!TUi::Current().InputQuery(QStringLiteral("Dimension Label"), QStringLiteral("Enter New Label Text"), text))
    return false;
  UserLabel = text;
  // Label shows UserLabel only while AutoLabel is 0, so typing a text also switches the measured
  // value off.
  AutoLabel = 0;
  return true;
}

void TDimLabelFields::SetLabelProperty(TFigure& Figure, int32_t Id, const QString& Text, bool Flag, double Value)
{
  // Each id reads just one of the arguments: 7 the text, 12 and 13 the flag, 8 and 10 the number.
  switch (Id) {
  case 7: FontName = Text; break;
  case 8: TextHeight = Value; break;
  case 10: TextColor = RoundHalfAway(Value); return;
  case 12: Bold = Flag ? 1 : 0; break;
  case 13: Italic = Flag ? 1 : 0; break;
  default: break;
  }
  Figure.Modified = 1;
}

QString DimensionValueText(double Length, double MapScale, bool Imperial)
{
  // Length times scale is taken as millimetres and turned into metres, or through centimetres and
  // inches into feet, then rounded to two decimals. A length of 123.456 at scale 100 is 12345.6
  // mm, which gives 12.35 m or 40.5 ft.
  const double value = Imperial ? Length * MapScale / 10 / 2.54 / 12 : Length * MapScale / 1000;
  const double rounded = static_cast<double>(Round(value * 100)) / 100;
  return FloatToStr(rounded) + (Imperial ? QStringLiteral(" ft") : QStringLiteral(" m"));
}

// ---------------------------------------------------------------------------
// TDimLine
// ---------------------------------------------------------------------------

const TFigureClass& TDimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TDimLine::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // NewInstance belongs to the class object the tool runs on, so derived classes get a trace of
  // their own type from this one method. It has no layer and no drawing, and mode 0.
  std::unique_ptr<TFigure> trace = NewInstance(nullptr, 0, nullptr);
  trace->SetDefaults();
  // All three points start at the click, so the trace has no extent until the pointer moves.
  for (int32_t i = 1; i <= 3; ++i)
    trace->SetPoint(i, DoublePoint(X, Y));
  trace->PenColor = clLime;
  if (auto* d = dynamic_cast<TDimLine*>(trace.get()))
    d->Labeling = 0;
  // Of the classes here only TCDimLine is affected, since its defaults set AlwaysHorizontal to 1.
  if (auto* a = dynamic_cast<TADimLine*>(trace.get()))
    a->AlwaysHorizontal = 0;
  return trace;
}

TDimLine::TDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

void TDimLine::SetDefaults()
{
  TFigure::SetDefaults();
  // Three points exist from the start; a record's points replace them.
  if (Points.size() < 3)
    SetPoint(3, GetPoint(3));
  PointCount = 3;
  ResetLabelFields();
  // The menu lists give these numbers their meaning: text position 1 is "Above Line", end type 1
  // "RowEnd" and labeling 0 "Inside".
  TextPosition = 1;
  EndType = 1;
  // A dimension without a drawing measures at scale 1; with one, Label refreshes the scale each
  // time it measures.
  MapScale = Drawing ? static_cast<double>(Drawing->MapScale()) : 1.0;
  ShortExtensions = 0;
  Labeling = 0;
}

bool TDimLine::EditDialog()
{
  if (!EditUserLabel())
    return false;
  Modified = 1;
  return true;
}

void TDimLine::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  // A diameter dimension has PointCount 2 and so gets no grip for point 3.
  const int32_t n = PointCount >= 3 ? 3 : 2;
  for (int32_t i = 1; i <= n; ++i) {
    const TDoublePoint p = GetPoint(i);
    // The grip's index is the number of its point; DragHandle and CommitDrag rely on that.
    List.push_back(Drawing->AddModPoint(this, gkLineEnd, false, false, 0, 0, i, p.X, p.Y, GripSize, clBlue, 0));
  }
}

bool TDimLine::SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t, double Value)
{
  SetLabelProperty(*this, Id, Text, Flag, Value);
  return true;
}

std::unique_ptr<TFigure> TDimLine::Clone()
{
  // The class object creates the copy, so a derived class without its own Clone still gets a copy
  // of its own type, though only with the fields copied here.
  std::unique_ptr<TFigure> f = ClassType().NewInstance(Layer, Mode, Drawing);
  auto* copy = dynamic_cast<TDimLine*>(f.get());
  if (!copy)
    return nullptr;
  copy->SetDefaults();
  CopyDimFieldsTo(*copy);
  AssignTo(*copy);
  return f;
}

bool TDimLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  // Click n fixes point n, and the third click completes the dimension.
  SetPoint(ClickCount, DoublePoint(X, Y));
  return ClickCount == 3;
}

void TDimLine::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  const TDoublePoint p = DoublePoint(X, Y);
  // Until the second click point 3 moves along with point 2, so the dimension line is shown at the
  // pointer; afterwards point 3 moves alone.
  if (ClickCount == 1) {
    SetPoint(2, p);
    SetPoint(3, p);
  } else if (ClickCount == 2) {
    SetPoint(3, p);
  }
}

QString TDimLine::Label()
{
  // Only mode 1 figures show a text; a trace is drawn without one.
  if (Mode != 1)
    return QString();
  if (!AutoLabel)
    return UserLabel;
  bool imperial = false;
  if (Drawing) {
    // The drawing's current scale replaces the stored one at every call. Without a drawing the
    // stored scale is kept and the value is metric.
    MapScale = static_cast<double>(Drawing->MapScale());
    imperial = Drawing->RulerSystem() == rsWhitworth;
  }
  // Prefix and suffix go with the measured value only; a typed label is returned above without
  // them.
  return LabelPrefix + DimensionValueText(MeasuredLength(), MapScale, imperial) + LabelSuffix;
}

TColor TDimLine::LineColor(bool Grayed) const { return Grayed ? clSilver : ResolvedPenColor(); }

TRegionHandle TDimLine::BeginDraw(TVRDrawEngine& Engine)
{
  // Xor lets a trace be erased by drawing it again at the same place.
  Engine.SetPenMode(Mode != 0 ? pmCopy : pmXor);
  // A trace builds no region; a figure keeps the one it has.
  if (Mode == 0 || Region)
    return TRegionHandle::None();
  // An empty handle asks the engine to build a region, while None above asks for none. The handle
  // must be passed on to EndDraw after drawing.
  return TRegionHandle();
}

void TDimLine::EndDraw(TRegionHandle& Handle)
{
  // Holds only if the engine built a region during this drawing, so a None handle leaves the
  // figure's existing region in place.
  if (Handle.HasRegion()) {
    // The region moves out of the handle into the figure, which owns it from here on.
    Region = std::move(*Handle.Get());
    painted_outlines::NoteRegionMade(*this);
  }
}

void TDimLine::CopyDimFieldsTo(TDimLine& Target) const
{
  // The slice assignment copies all label settings at once, so a field added to TDimLabelFields is
  // covered without a change here. ShortExtensions is left out, as THDimLine::Draw sets it anew.
  static_cast<TDimLabelFields&>(Target) = static_cast<const TDimLabelFields&>(*this);
  Target.TextPosition = TextPosition;
  Target.EndType = EndType;
  Target.MapScale = MapScale;
  Target.Labeling = Labeling;
}

void TDimLine::PointBounds(bool Vertical, double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  const TDoublePoint p1 = GetPoint(1), p2 = GetPoint(2);
  const int32_t n = PointCount >= 3 ? 3 : 2;
  // Along the measured axis only points 1 and 2 count; across it point 3 widens the range as well.
  // A horizontal dimension with points (0, 0), (100, 20) and (50, -30) gets X 0 to 100 and Y -30
  // to 20.
  double lo = Vertical ? std::min(p1.Y, p2.Y) : std::min(p1.X, p2.X);
  double hi = Vertical ? std::max(p1.Y, p2.Y) : std::max(p1.X, p2.X);
  double olo = Vertical ? p1.X : p1.Y, ohi = olo;
  for (int32_t i = 2; i <= n; ++i) {
    const TDoublePoint p = GetPoint(i);
    const double v = Vertical ? p.X : p.Y;
    olo = std::min(olo, v);
    ohi = std::max(ohi, v);
  }
  if (Vertical) {
    MinY = lo, MaxY = hi, MinX = olo, MaxX = ohi;
  } else {
    MinX = lo, MaxX = hi, MinY = olo, MaxY = ohi;
  }
}

std::unique_ptr<TDimLine> TDimLine::MakeEditTrace(const TFigureClass& Class) const
{
  // A trace has no layer, no drawing and mode 0. The class is a parameter so that the caller
  // decides which type the trace has.
  std::unique_ptr<TFigure> f = Class.NewInstance(nullptr, 0, nullptr);
  auto* raw = dynamic_cast<TDimLine*>(f.get());
  if (!raw)
    return nullptr;
  // Ownership is released only after the cast has succeeded; on the null return above, f still
  // frees the object.
  std::unique_ptr<TDimLine> trace(static_cast<TDimLine*>(f.release()));
  trace->SetDefaults();
  for (int32_t i = 1; i <= 3; ++i)
    trace->SetPoint(i, GetPoint(i));
  trace->SetRotationCenter(RotationCenter());
  trace->EndType = EndType;
  trace->Labeling = Labeling;
  trace->PenColor = clLime;
  return trace;
}

// Applies a finished grip drag to the figure itself. Place is the class's rule for point 3, for
// example the middle X with the pointer's Y for a horizontal dimension.
template <class F>
void TDimLine::CommitDrag(TModPoint* Grip, double X, double Y, TFigure* Trace, F Place)
{
  if (!Grip)
    return;
  const TDoublePoint m = DoublePoint(X, Y);
  switch (Grip->Index) {
  case 3: SetPoint(3, Place(m)); break;
  case 1:
  case 2:
    // The moved end must be stored before Place runs, because Place reads points 1 and 2. With
    // ends at X 0 and 100, dragging the second to 60 recentres point 3 at X 30 and keeps its Y.
    SetPoint(Grip->Index, m);
    SetPoint(3, Place(GetPoint(3)));
    // Takes over the labeling that the drag chose on the trace, so the text stays where the user
    // last saw it.
    if (auto* t = dynamic_cast<TDimLine*>(Trace))
      Labeling = t->Labeling;
    break;
  default: return;
  }
  // The kept region still has the old shape, and BeginDraw asks for a new one only when there is
  // none.
  FreeRegion();
  Modified = 1;
}

void TDimLine::WriteHVTags(TStream& Stream)
{
  WriteTaggedString(180, Stream, UserLabel);
  WriteTaggedString(181, Stream, LabelPrefix);
  WriteTaggedString(182, Stream, LabelSuffix);
  WriteTaggedString(183, Stream, FontName);
  WriteTaggedDouble(220, Stream, TextHeight);
  WriteTaggedBool(90, Stream, Bold != 0);
  WriteTaggedBool(91, Stream, Italic != 0);
  WriteTaggedBool(92, Stream, AutoLabel != 0);
  // Tags 93 to 95 hold text position, end type and labeling here, but aligned dimensions shift
  // these to 94 to 96. The two layouts must not be mixed.
  WriteTaggedByte(93, Stream, TextPosition);
  WriteTaggedByte(94, Stream, EndType);
  WriteTaggedByte(95, Stream, Labeling);
}

namespace {
/// The label items all line dimensions share (180-183, 220, 90-92).
bool ReadSharedLabelTag(TDimLabelFields& F, uint8_t Tag, const void* Value)
{
  // Answers whether the tag was one of the shared ones, so that the caller goes on to its own tags
  // only when it was not.
  switch (Tag) {
  case 180: F.UserLabel = TagString(Value); return true;
  case 181: F.LabelPrefix = TagString(Value); return true;
  case 182: F.LabelSuffix = TagString(Value); return true;
  case 183: F.FontName = TagString(Value); return true;
  case 220: std::memcpy(&F.TextHeight, Value, sizeof(double)); return true;
  case 90: F.Bold = ByteToBool(ByteOf(Value)) ? 1 : 0; return true;
  case 91: F.Italic = ByteToBool(ByteOf(Value)) ? 1 : 0; return true;
  case 92: F.AutoLabel = ByteToBool(ByteOf(Value)) ? 1 : 0; return true;
  default: return false;
  }
}
} // namespace

bool TDimLine::ReadHVTag(uint8_t Tag, const void* Value)
{
  // Every item needs its value, so a null one is turned down before any byte is read.
  if (!Value)
    return false;
  if (ReadSharedLabelTag(*this, Tag, Value))
    return true;
  switch (Tag) {
  case 93: TextPosition = ByteOf(Value); return true;
  case 94: EndType = ByteOf(Value); return true;
  case 95: Labeling = ByteOf(Value); return true;
  default: return false;
  }
}

void TDimLine::WriteAlignedTags(TStream& Stream, bool AlwaysHorizontal)
{
  WriteTaggedString(180, Stream, UserLabel);
  WriteTaggedString(181, Stream, LabelPrefix);
  WriteTaggedString(182, Stream, LabelSuffix);
  WriteTaggedString(183, Stream, FontName);
  WriteTaggedDouble(220, Stream, TextHeight);
  WriteTaggedBool(90, Stream, Bold != 0);
  WriteTaggedBool(91, Stream, Italic != 0);
  WriteTaggedBool(92, Stream, AutoLabel != 0);
  // This flag takes tag 93, which pushes text position, end type and labeling one tag up from
  // their places in WriteHVTags. ReadAlignedTag must keep the same order.
  WriteTaggedBool(93, Stream, AlwaysHorizontal);
  WriteTaggedByte(94, Stream, TextPosition);
  WriteTaggedByte(95, Stream, EndType);
  WriteTaggedByte(96, Stream, Labeling);
}

// The flag comes in by reference because it is a field of TADimLine, which this base class method
// cannot reach.
bool TDimLine::ReadAlignedTag(uint8_t Tag, const void* Value, uint8_t& AlwaysHorizontal)
{
  if (!Value)
    return false;
  if (ReadSharedLabelTag(*this, Tag, Value))
    return true;
  switch (Tag) {
  case 93: AlwaysHorizontal = ByteToBool(ByteOf(Value)) ? 1 : 0; return true;
  case 94: TextPosition = ByteOf(Value); return true;
  case 95: EndType = ByteOf(Value); return true;
  case 96: Labeling = ByteOf(Value); return true;
  default: return false;
  }
}

void TDimLine::AddCommonMenuItems(QMenu* Menu, int32_t NextTag)
{
  // Stored even without a menu, since the run methods subtract it from the tag they are given.
  MenuTagBase = NextTag;
  if (!Menu)
    return;
  const int32_t t = NextTag;
  QMenu* ends = AddSubmenu(Menu, QStringLiteral("EndType"), t + miEndType);
  const char* endNames[4] = {"ClearEnd", "RowEnd", "DotEnd", "NickEnd"};
  // The position in the list is the EndType value. With a base of 100, "NickEnd" is entry 3 and
  // gets tag 104.
  for (int32_t i = 0; i < 4; ++i)
    AddDimMenuItem(ends, QString::fromLatin1(endNames[i]), t + miClearEnd + i, true, EndType == i);
  AddDimMenuItem(Menu, QStringLiteral("AutoLabel"), t + miAutoLabel, true, AutoLabel != 0);
  QMenu* position = AddSubmenu(Menu, QStringLiteral("Text Position"), t + miTextPosition);
  const char* positionNames[3] = {"On Line", "Above Line", "Below Line"};
  for (int32_t i = 0; i < 3; ++i)
    AddDimMenuItem(position, QString::fromLatin1(positionNames[i]), t + miOnLine + i);
  QMenu* labeling = AddSubmenu(Menu, QStringLiteral("Labeling"), t + miLabeling);
  const char* labelingNames[3] = {"Inside", "Left", "Right"};
  for (int32_t i = 0; i < 3; ++i)
    AddDimMenuItem(labeling, QString::fromLatin1(labelingNames[i]), t + miInside + i);
}

// Turns an offset back into the stored value: 4 is "NickEnd" and gives EndType 4 - 1 = 3. False
// means the offset is none of the shared items and nothing was changed, so the caller can try its
// own.
bool TDimLine::RunCommonMenuItem(int32_t Offset)
{
  if (Offset >= miClearEnd && Offset <= miNickEnd)
    EndType = static_cast<uint8_t>(Offset - miClearEnd);
  else if (Offset == miAutoLabel)
    AutoLabel = AutoLabel ? 0 : 1;
  else if (Offset >= miOnLine && Offset <= miBelowLine)
    TextPosition = static_cast<uint8_t>(Offset - miOnLine);
  else if (Offset >= miInside && Offset <= miRight)
    Labeling = static_cast<uint8_t>(Offset - miInside);
  else
    return false;
  // End type, text and labeling all alter the picture, so the region must be built again.
  FreeRegion();
  Modified = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Tool traces shared by the horizontal, vertical and aligned classes
// ---------------------------------------------------------------------------

namespace {

/// "Inside" when the distance reaches 10 units, else the given side.
uint8_t LabelingFor(double Distance, uint8_t Beside) { return Distance >= kLabelInsideDistance ? 0 : Beside; }

/// A new dimension of Class from a trace: points 1 and 2, point 3 by Place,
/// Labeling and EndType of the trace; mode 1 on the layer and drawing.
template <class F>
std::unique_ptr<TFigure> DimensionFromTrace(const TFigureClass& Class, TVRDrawing* Drawing, TLayer* Layer,
                                            TFigure* Trace, F Place)
{
  // A null trace or one that is not a dimension line yields no figure.
  auto* trace = dynamic_cast<TDimLine*>(Trace);
  if (!trace)
    return nullptr;
  std::unique_ptr<TFigure> f = Class.NewInstance(Layer, 1, Drawing);
  auto* d = dynamic_cast<TDimLine*>(f.get());
  if (!d)
    return nullptr;
  // Must come before the points and trace values, which replace some of the defaults. It also
  // takes the map scale from the drawing.
  d->SetDefaults();
  const TDoublePoint p1 = trace->GetPoint(1), p2 = trace->GetPoint(2);
  d->SetPoint(1, p1);
  d->SetPoint(2, p2);
  // The raw pointer position in the trace's point 3 is brought into place here, so the stored
  // point already follows the class's rule.
  d->SetPoint(3, Place(p1, p2, trace->GetPoint(3)));
  d->Labeling = trace->Labeling;
  d->EndType = trace->EndType;
  return f;
}

/// P moved parallel to AB onto the perpendicular bisector of AB; P itself
/// when A and B coincide. (The slope-intercept helper takes a horizontal
/// line at Y = 0 for a vertical one, which would fold the dimension line onto
/// the measured side, so the move is computed along AB's own direction.)
TDoublePoint OnBisector(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P)
{
  const double dx = B.X - A.X, dy = B.Y - A.Y;
  const double l2 = dx * dx + dy * dy;
  // Coinciding ends have no direction, and the division below would be by zero.
  if (l2 == 0)
    return P;
  const TDoublePoint m = MidPoint(A, B);
  // The share of AB by which P must move. For A (0, 0), B (10, 0) and P (2, 7) the middle is (5,
  // 0), t is 3 * 10 / 100 = 0.3, and the result (5, 7) keeps P's distance from AB.
  const double t = ((m.X - P.X) * dx + (m.Y - P.Y) * dy) / l2;
  return DoublePoint(P.X + t * dx, P.Y + t * dy);
}

} // namespace

// ---------------------------------------------------------------------------
// THDimLine
// ---------------------------------------------------------------------------

const TFigureClass& THDimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> THDimLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                           TFigure* Trace) const
{
  return DimensionFromTrace(*this, Drawing, Layer, Trace,
                            [](const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P) {
                              return DoublePoint((A.X + B.X) / 2, P.Y);
                            });
}

void THDimLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor line = LineColor(Grayed);
  TRegionHandle region = BeginDraw(Engine);
  // These are local copies: shortening them below leaves the figure's points, and so the measured
  // length, alone.
  TDoublePoint a = GetPoint(1), b = GetPoint(2);
  const QString text = Label();
  // Only point 3's Y is used and the middle X is computed here, so a trace whose point 3 is off
  // centre during a drag still draws centred.
  const TDoublePoint label = DoublePoint((a.X + b.X) / 2, GetPoint(3).Y);
  ShortExtensions = 1;
  if (Mode == 1) {
    // Each extension line runs from 1.5 units on the object's side of the
    // dimension line to 1 unit beyond it.
    a = PointAlong(DoublePoint(a.X, label.Y), a, true, kShortExtension);
    b = PointAlong(DoublePoint(b.X, label.Y), b, true, kShortExtension);
  }
  Engine.DrawHDimLine(a, b, label, text, FontName, LabelStyle(), line, TextColor, TextHeight, Labeling, TextPosition,
                      EndType, region);
  EndDraw(region);
}

double THDimLine::MeasuredLength() { return std::fabs(GetPoint(1).X - GetPoint(2).X); }

void THDimLine::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Region bounds need a region as well as an engine; otherwise the points stand in, with X as the
  // measured axis.
  if (Region && DrawingEngine())
    GetRegionBounds(MaxX, MaxY, MinX, MinY);
  else
    PointBounds(false, MaxX, MaxY, MinX, MinY);
}

std::unique_ptr<TFigure> THDimLine::Clone()
{
  auto copy = std::make_unique<THDimLine>(Layer, Mode, Drawing);
  CopyDimFieldsTo(*copy);
  AssignTo(*copy);
  return copy;
}

void THDimLine::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  TDimLine::ToolMouseMove(ClickCount, X, Y);
  // Decided only while point 2 is still moving; placing the dimension line afterwards does not
  // change the width.
  if (ClickCount == 1)
    Labeling = LabelingFor(std::fabs(GetPoint(1).X - GetPoint(2).X), 2);
}

std::unique_ptr<TFigure> THDimLine::CreateEditTrace() { return MakeEditTrace(StaticClass()); }

void THDimLine::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  auto* trace = dynamic_cast<TDimLine*>(Trace);
  if (!Grip || !trace || Grip->Index < 1 || Grip->Index > 3)
    return;
  trace->SetPoint(Grip->Index, DoublePoint(X, Y));
  // Point 3 has no part in the width, so dragging it leaves the labeling alone.
  if (Grip->Index != 3)
    trace->Labeling = LabelingFor(std::fabs(trace->GetPoint(1).X - trace->GetPoint(2).X), 2);
}

void THDimLine::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  // The lambda reads points 1 and 2 when it is called, which CommitDrag does after storing the
  // moved end.
  CommitDrag(Grip, X, Y, Trace,
             [this](const TDoublePoint& P) { return DoublePoint((GetPoint(1).X + GetPoint(2).X) / 2, P.Y); });
}

void TDimLine::BuildHVContextMenu(QMenu* Menu, int32_t& NextTag)
{
  AddCommonMenuItems(Menu, NextTag);
  // The corner labelings join the "Labeling" submenu.
  if (Menu)
    for (QAction* a : Menu->actions()) {
      // The submenu is recognised by the tag AddSubmenu gave it, so its caption may change freely.
      if (!a->menu() || a->data().toInt() != NextTag + miLabeling)
        continue;
      const char* names[4] = {"LeftTop", "LeftBottom", "RightTop", "RightBottom"};
      for (int32_t i = 0; i < 4; ++i)
        AddDimMenuItem(a->menu(), QString::fromLatin1(names[i]), NextTag + miLeftTop + i);
    }
  // Offsets 0 to 17 are taken, and they are reserved even without a menu. The next figure's items
  // start after them.
  NextTag += 18;
}

void TDimLine::RunHVContextMenuItem(int32_t Tag)
{
  const int32_t offset = Tag - MenuTagBase;
  // A shared item has already freed the region and set Modified inside RunCommonMenuItem, so the
  // method can leave at once.
  if (RunCommonMenuItem(offset) || offset < miLeftTop || offset > miRightBottom)
    return;
  // The corners follow the three shared labelings 0 to 2: offset 14, "LeftTop", gives 3 and offset
  // 17, "RightBottom", gives 6.
  Labeling = static_cast<uint8_t>(3 + offset - miLeftTop);
  FreeRegion();
  Modified = 1;
}

void THDimLine::BuildContextMenu(QMenu* Menu, int32_t& NextTag) { BuildHVContextMenu(Menu, NextTag); }

void THDimLine::RunContextMenuItem(int32_t Tag) { RunHVContextMenuItem(Tag); }

void THDimLine::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteHVTags(Stream);
}

void THDimLine::SetTag(uint8_t Tag, const void* Value, int32_t) { ReadHVTag(Tag, Value); }

// ---------------------------------------------------------------------------
// TVDimLine
// ---------------------------------------------------------------------------

const TFigureClass& TVDimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TVDimLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                           TFigure* Trace) const
{
  return DimensionFromTrace(*this, Drawing, Layer, Trace,
                            [](const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& P) {
                              return DoublePoint(P.X, (A.Y + B.Y) / 2);
                            });
}

void TVDimLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor line = LineColor(Grayed);
  TRegionHandle region = BeginDraw(Engine);
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  const QString text = Label();
  // The mirror of the horizontal case: point 3 gives only X, and the middle height is computed
  // here.
  const TDoublePoint label = DoublePoint(GetPoint(3).X, (a.Y + b.Y) / 2);
  Engine.DrawVDimLine(a, b, label, text, FontName, LabelStyle(), line, TextColor, TextHeight, Labeling, TextPosition,
                      EndType, region);
  EndDraw(region);
}

double TVDimLine::MeasuredLength() { return std::fabs(GetPoint(1).Y - GetPoint(2).Y); }

void TVDimLine::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (Region && DrawingEngine())
    GetRegionBounds(MaxX, MaxY, MinX, MinY);
  else
    PointBounds(true, MaxX, MaxY, MinX, MinY);
}

std::unique_ptr<TFigure> TVDimLine::Clone()
{
  auto copy = std::make_unique<TVDimLine>(Layer, Mode, Drawing);
  CopyDimFieldsTo(*copy);
  AssignTo(*copy);
  return copy;
}

void TVDimLine::ToolMouseMove(int32_t ClickCount, double X, double Y)
{
  TDimLine::ToolMouseMove(ClickCount, X, Y);
  // Runs at every step and not just the first; once points 1 and 2 are fixed the answer stays the
  // same.
  Labeling = LabelingFor(std::fabs(GetPoint(1).Y - GetPoint(2).Y), 1);
}

bool TVDimLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  const bool complete = TDimLine::ToolMouseUp(ClickCount, X, Y);
  // The click itself can move point 2 away from the last pointer position, so the labeling is
  // decided again after it.
  Labeling = LabelingFor(std::fabs(GetPoint(1).Y - GetPoint(2).Y), 1);
  return complete;
}

std::unique_ptr<TFigure> TVDimLine::CreateEditTrace() { return MakeEditTrace(StaticClass()); }

void TVDimLine::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  // The trace's labeling is not recomputed here, so it keeps the value copied from this dimension
  // and CommitDrag hands the same one back.
  if (Grip && Trace && Grip->Index >= 1 && Grip->Index <= 3)
    Trace->SetPoint(Grip->Index, DoublePoint(X, Y));
}

void TVDimLine::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  CommitDrag(Grip, X, Y, Trace,
             [this](const TDoublePoint& P) { return DoublePoint(P.X, (GetPoint(1).Y + GetPoint(2).Y) / 2); });
}

void TVDimLine::BuildContextMenu(QMenu* Menu, int32_t& NextTag) { BuildHVContextMenu(Menu, NextTag); }

void TVDimLine::RunContextMenuItem(int32_t Tag) { RunHVContextMenuItem(Tag); }

void TVDimLine::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteHVTags(Stream);
}

void TVDimLine::SetTag(uint8_t Tag, const void* Value, int32_t) { ReadHVTag(Tag, Value); }

// ---------------------------------------------------------------------------
// TADimLine
// ---------------------------------------------------------------------------

const TFigureClass& TADimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TADimLine::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                           TFigure* Trace) const
{
  // Creation and grip drags share OnBisector, so point 3 is placed by one rule in both.
  return DimensionFromTrace(*this, Drawing, Layer, Trace, OnBisector);
}

void TADimLine::SetDefaults()
{
  TDimLine::SetDefaults();
  AlwaysHorizontal = 0;
}

void TADimLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor line = LineColor(Grayed);
  TRegionHandle region = BeginDraw(Engine);
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  const QString text = Label();
  Engine.DrawADimLine(a, b, GetPoint(3), text, FontName, LabelStyle(), line, TextColor, TextHeight, Labeling,
                      TextPosition, EndType, AlwaysHorizontal != 0, region);
  EndDraw(region);
}

double TADimLine::MeasuredLength() { return PointDistance(GetPoint(1), GetPoint(2), true); }

void TADimLine::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // Before its first drawing a dimension has no region: its points stand in,
  // so that bounds never come back unset.
  if (Region && DrawingEngine())
    GetRegionBounds(MaxX, MaxY, MinX, MinY);
  else
    PointBounds(false, MaxX, MaxY, MinX, MinY);
}

void TADimLine::CopyAlignedTo(TADimLine& Target)
{
  // Shared with TCDimLine::Clone, which adds its two guide flags afterwards.
  CopyDimFieldsTo(Target);
  Target.AlwaysHorizontal = AlwaysHorizontal;
  AssignTo(Target);
}

std::unique_ptr<TFigure> TADimLine::Clone()
{
  auto copy = std::make_unique<TADimLine>(Layer, Mode, Drawing);
  CopyAlignedTo(*copy);
  return copy;
}

// ClassType rather than StaticClass, so a diameter dimension, which inherits this method, is
// traced as its own type.
std::unique_ptr<TFigure> TADimLine::CreateEditTrace() { return MakeEditTrace(ClassType()); }

void TADimLine::DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  if (Grip && Trace && Grip->Index >= 1 && Grip->Index <= 3)
    Trace->SetPoint(Grip->Index, DoublePoint(X, Y));
}

void TADimLine::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace)
{
  CommitDrag(Grip, X, Y, Trace, [this](const TDoublePoint& P) { return OnBisector(GetPoint(1), GetPoint(2), P); });
}

void TADimLine::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  AddCommonMenuItems(Menu, NextTag);
  if (Menu)
    AddDimMenuItem(Menu, QStringLiteral("Always Horizontal"), NextTag + miAlwaysHorizontal);
  // Fifteen tags cover offsets 0 to 14. A derived class that adds items must start at offset 15,
  // as TCDimLine does.
  NextTag += 15;
}

void TADimLine::RunContextMenuItem(int32_t Tag)
{
  const int32_t offset = Tag - MenuTagBase;
  // Past this line only "Always Horizontal" is left; the shared items have done their own freeing
  // and marking.
  if (RunCommonMenuItem(offset) || offset != miAlwaysHorizontal)
    return;
  AlwaysHorizontal = AlwaysHorizontal ? 0 : 1;
  FreeRegion();
  Modified = 1;
}

void TADimLine::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteAlignedTags(Stream, AlwaysHorizontal != 0);
}

void TADimLine::SetTag(uint8_t Tag, const void* Value, int32_t) { ReadAlignedTag(Tag, Value, AlwaysHorizontal); }

// ---------------------------------------------------------------------------
// TCDimLine
// ---------------------------------------------------------------------------

const TFigureClass& TCDimLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

void TCDimLine::SetDefaults()
{
  // Has to run first: it sets three points, an empty-handed label reset and AlwaysHorizontal 0,
  // all of which are replaced below.
  TADimLine::SetDefaults();
  PointCount = 2;
  // The diameter sign (byte 0xD8 of the code page).
  LabelPrefix = QString(QChar(0x00D8));
  Labeling = 0;
  AlwaysHorizontal = 1;
  InnerGuide = 0;
  OuterGuide = 1;
}

void TCDimLine::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor line = LineColor(Grayed);
  TRegionHandle region = BeginDraw(Engine);
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  const QString text = Label();
  Engine.DrawCDimLine(a, b, text, FontName, LabelStyle(), line, TextColor, TextHeight, Labeling, TextPosition,
                      EndType, AlwaysHorizontal != 0, OuterGuide != 0, InnerGuide != 0, region);
  EndDraw(region);
}

void TCDimLine::BuildRotateHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  // The dimension turns about the middle of its two points, so the centre is set before the
  // handles are built.
  SetRotationCenter(MidPoint(GetPoint(1), GetPoint(2)));
  BuildBoundsRotateHandles(*this, List);
}

std::unique_ptr<TFigure> TCDimLine::Clone()
{
  auto copy = std::make_unique<TCDimLine>(Layer, Mode, Drawing);
  CopyAlignedTo(*copy);
  copy->InnerGuide = InnerGuide;
  copy->OuterGuide = OuterGuide;
  return copy;
}

bool TCDimLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  SetPoint(ClickCount, DoublePoint(X, Y));
  if (ClickCount != 2)
    return false;
  // The second click also fills point 3, though this kind does not draw with it, because shared
  // code such as MakeEditTrace copies three points.
  SetPoint(3, DoublePoint(X, Y));
  return true;
}

void TCDimLine::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  // The base tag is kept because the aligned menu advances NextTag by 15, while the offsets below
  // count from the start.
  const int32_t t = NextTag;
  TADimLine::BuildContextMenu(Menu, NextTag);
  if (Menu) {
    AddDimMenuItem(Menu, QStringLiteral("Inner Guide"), t + miInnerGuide, true, InnerGuide != 0);
    AddDimMenuItem(Menu, QStringLiteral("Outer Guide"), t + miOuterGuide);
  }
  // Two more items after the aligned ones: offsets 0 to 16, seventeen tags in all.
  NextTag = t + 17;
}

void TCDimLine::RunContextMenuItem(int32_t Tag)
{
  // The two guide items are tested first and all other offsets go to the aligned class, which
  // frees the region and sets Modified itself.
  const int32_t offset = Tag - MenuTagBase;
  if (offset == miInnerGuide)
    InnerGuide = InnerGuide ? 0 : 1;
  else if (offset == miOuterGuide)
    OuterGuide = OuterGuide ? 0 : 1;
  else
    return TADimLine::RunContextMenuItem(Tag);
  FreeRegion();
  Modified = 1;
}

void TCDimLine::SaveToStream(TStream& Stream)
{
  TADimLine::SaveToStream(Stream);
  // The aligned record ends at tag 96, so the guide flags continue with 97 and 98.
  WriteTaggedBool(97, Stream, InnerGuide != 0);
  WriteTaggedBool(98, Stream, OuterGuide != 0);
}

void TCDimLine::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // A null value for 97 or 98 falls through to the aligned reader, which turns null down.
  if (Value && Tag == 97)
    InnerGuide = ByteToBool(ByteOf(Value)) ? 1 : 0;
  else if (Value && Tag == 98)
    OuterGuide = ByteToBool(ByteOf(Value)) ? 1 : 0;
  else
    TADimLine::SetTag(Tag, Value, Size);
}

// ---------------------------------------------------------------------------
// Side dimensions of figures
// ---------------------------------------------------------------------------

namespace {
// P1 and P2 are the ends of the measured side, O1 and O2 those of the side opposite, which only
// tells which way is outwards.
template <class T>
std::unique_ptr<TFigure> SideDimension(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& O1,
                                       TVRDrawing* Drawing, const TDoublePoint& O2)
{
  // Made as a drawn figure of mode 1 but without a layer.
  auto d = std::make_unique<T>(nullptr, 1, Drawing);
  d->SetPoint(1, P1);
  d->SetPoint(2, P2);
  // 6 units from the side's middle, directly away from the other side.
  d->SetPoint(3, PointAlong(MidPoint(P1, P2), MidPoint(O1, O2), true, -6));
  return d;
}
} // namespace

std::unique_ptr<TFigure> MakeSideDimension(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& O1,
                                           TVRDrawing* Drawing, const TDoublePoint& O2)
{
  return SideDimension<TADimLine>(P1, P2, O1, Drawing, O2);
}

std::unique_ptr<TFigure> MakeSideVDimension(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& O1,
                                            TVRDrawing* Drawing, const TDoublePoint& O2)
{
  // Always measures the height difference, whatever the side's slope, whereas the aligned version
  // above measures the side's full length.
  return SideDimension<TVDimLine>(P1, P2, O1, Drawing, O2);
}
