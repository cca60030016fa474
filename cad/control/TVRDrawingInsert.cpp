// Figure insertion of the drawing and its default attributes: figures made by
// host code go on top of the drawing order on a valid layer; the default
// attributes act on the selection when there is one, and the common-value
// queries tell the user interface what the selected figures share.

#include "cad/control/FigureWalk.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"

// ---------------------------------------------------------------------------
// Insertion
// ---------------------------------------------------------------------------

TLayer* TVRDrawing::InsertionLayer(int32_t LayerIndex) const
{
  // An index GetLayer has no layer for falls back to layer 0, so the answer is null only when
  // layer 0 is missing too.
  TLayer* layer = GetLayer(LayerIndex);
  return layer ? layer : GetLayer(0);
}

// The shared tail of an insertion, called once the figure is in the list. The identity is read
// before OnObjectInserted runs, so the answer does not depend on what the handler does with the
// figure.
int32_t TVRDrawing::FinishInsert(TFigure* Figure, bool Select)
{
  if (Select)
    Figure->Select();
  const int32_t identity = Figure->Identity;
  if (Select)
    fAnySelected = true;
  if (OnObjectInserted)
    OnObjectInserted(this, irCreate);
  NotifyUpdate(1);
  return identity;
}

int32_t TVRDrawing::AddFigure(int32_t LayerIndex, std::unique_ptr<TFigure> Figure, bool Select)
{
  // 0 is the answer for nothing inserted; TraceBitmapOutline tests for it.
  if (!Figure)
    return 0;
  Figure->Layer = InsertionLayer(LayerIndex);
  Figure->Drawing = this;
  // Members carry layer and drawing pointers of their own, so they are set along with the group's,
  // before the list takes the figure.
  if (auto* group = dynamic_cast<TFigureGrp*>(Figure.get()))
    for (int32_t i = 0; i < group->MemberCount(); ++i) {
      group->GetMember(i)->Layer = Figure->Layer;
      group->GetMember(i)->Drawing = this;
    }
  TFigure* f = AddFigure(std::move(Figure));
  return FinishInsert(f, Select);
}

int32_t TVRDrawing::AddLine(int32_t LayerIndex, int32_t PenWidth, double X1, double Y1, double X2, double Y2,
                            TPenStyle PenStyle, TColor PenColor, TRowStyle RowStyle, bool Select)
{
  auto line = std::make_unique<TLine>(PenWidth, X1, Y1, X2, Y2, PenStyle, PenColor, RowStyle,
                                      InsertionLayer(LayerIndex), 1, this);
  TFigure* f = AddFigure(std::move(line));
  // The undo step is recorded before FinishInsert, so it is already in place when the host's
  // handler runs.
  PushInsertUndo(f, 0);
  return FinishInsert(f, Select);
}

// ---------------------------------------------------------------------------
// Default attributes
// ---------------------------------------------------------------------------

void TVRDrawing::SetDefaultPenColor(TColor Value)
{
  // The pen and brush setters share this pattern: a selection takes the value under a style code
  // and the default member is not written here; with nothing selected the default changes and the
  // user interface is told by an event.
  if (!fSelection.empty()) {
    SetSelectionStyle(0, Value);
  } else {
    DefaultPenColor = Value;
    TellGUIEvent(92, Value, QString(), 0);
  }
  NotifyUpdate(1);
  SettingChanged();
}

// Keeps the brush style in step with a new colour: clNone turns bsSolid into bsClear, a real
// colour turns bsClear into bsSolid, and other styles stay. The style is written directly, not
// through SetDefaultBrushStyle, so this rule and ApplyBrushStyleRule do not set each other off.
void TVRDrawing::ApplyBrushColorRule(TColor Value)
{
  const int32_t style = GetCommonBrushStyle();
  int32_t newStyle = -1;
  if (Value == clNone && style == bsSolid)
    newStyle = bsClear;
  else if (Value != clNone && style == bsClear)
    newStyle = bsSolid;
  if (newStyle < 0)
    return;
  if (!fSelection.empty()) {
    SetSelectionStyle(4, newStyle);
  } else {
    DefaultBrushStyle = static_cast<TBrushStyle>(newStyle);
    TellGUIEvent(95, newStyle, QString(), 0);
  }
}

// The counterpart for a new style: bsClear takes the colour to clNone, and any other style over
// clNone gets the grey 0xC0C0C0, so that there is a colour to fill with.
void TVRDrawing::ApplyBrushStyleRule(int32_t Value)
{
  const TColor colour = GetCommonBrushColor();
  // -1 marks no change, which works only while clNone is some other value.
  TColor newColour = -1;
  if (Value == bsClear && colour != clNone)
    newColour = clNone;
  else if (Value != bsClear && colour == clNone)
    newColour = 0xC0C0C0;
  if (newColour == -1)
    return;
  if (!fSelection.empty()) {
    SetSelectionStyle(2, newColour);
  } else {
    DefaultBrushColor = newColour;
    TellGUIEvent(93, newColour, QString(), 0);
  }
}

void TVRDrawing::SetDefaultBrushColor(TColor Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(2, Value);
  } else {
    DefaultBrushColor = Value;
    TellGUIEvent(93, Value, QString(), 0);
  }
  ApplyBrushColorRule(Value);
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultPatternColor(TColor Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(16, Value);
  } else {
    DefaultPatternColor = Value;
    TellGUIEvent(200, Value, QString(), 0);
  }
  // Styles 21 and 22 do not stay once the pattern colour is clNone: the brush becomes bsSolid, or
  // bsClear when its own colour is clNone too. Either choice already agrees with the brush colour,
  // so ApplyBrushStyleRule has nothing to correct.
  const int32_t style = GetCommonBrushStyle();
  if (Value == clNone && (style == 21 || style == 22))
    SetDefaultBrushStyle(GetCommonBrushColor() == clNone ? bsClear : bsSolid);
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultPenWidth(int32_t Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(1, Value);
  } else {
    DefaultPenWidth = Value;
    // The event carries the width less one as a byte: width 1 is sent as 0 and width 5 as 4.
    // Widths outside 1 to 256 wrap.
    TellGUIEvent(97, static_cast<uint8_t>(Value - 1), QString(), 0);
  }
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultPenStyle(TPenStyle Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(3, Value);
  } else {
    DefaultPenStyle = Value;
    TellGUIEvent(94, Value, QString(), 0);
  }
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultBrushStyle(int32_t Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(4, Value);
  } else {
    DefaultBrushStyle = static_cast<TBrushStyle>(Value);
    // Styles 21 to 23 are all reported as 8, while DefaultBrushStyle keeps the exact one; 20 is
    // sent as 20.
    TellGUIEvent(95, Value >= 21 && Value <= 23 ? 8 : Value, QString(), 0);
  }
  ApplyBrushStyleRule(Value);
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultRowStyle(TRowStyle Value)
{
  if (!fSelection.empty()) {
    SetSelectionStyle(5, Value);
  } else {
    DefaultRowStyle = Value;
    TellGUIEvent(96, Value, QString(), 0);
  }
  NotifyUpdate(1);
  SettingChanged();
}

void TVRDrawing::SetDefaultTextHeight(double Value)
{
  if (!fSelection.empty())
    SetSelectionProperty(8, QString(), Value, 0, false);
  // Unlike the pen and brush defaults, the height is stored even when a selection took it as well.
  DefaultTextHeight = Value;
  NotifyUpdate(1);
}

void TVRDrawing::SetDefaultTextRatio(double Value)
{
  DefaultTextRatio = Value;
  NotifyUpdate(1);
}

void TVRDrawing::SetRulerMode(TRulerMode Value)
{
  RulerMode = Value;
  // The mode is passed on as a flag, true for rmWorld alone; the map scale goes back in unchanged.
  SetRulerScale(RulerMode == rmWorld, fMapScale);
  TellGUIEvent(185, Value, QString(), 0);
}

// ---------------------------------------------------------------------------
// Common values of the selection
// ---------------------------------------------------------------------------

namespace {

// The value every considered figure shares; Fallback when they differ or
// none is considered. A figure value of -1 means the figure has none.
template <class Get>
int32_t CommonValue(const std::vector<TFigure*>& Selection, Get Value, int32_t Fallback)
{
  // Without this flag the first figure would be compared with Fallback. Values 2, -1, 2 give 2;
  // values 2, 3 give Fallback at the second figure; an empty selection or one of only -1 gives
  // Fallback.
  bool any = false;
  int32_t common = Fallback;
  for (size_t i = 0; i < Selection.size(); ++i) {
    // A large selection lies scattered in memory: fetched ahead.
    PrefetchSelected(Selection, i, false);
    const int32_t v = Value(Selection[i]);
    if (v == -1)
      continue;
    if (!any) {
      common = v;
      any = true;
    } else if (v != common) {
      return Fallback;
    }
  }
  return common;
}

} // namespace

// The getters built on CommonValue fall back to the matching default, so a mixed selection answers
// the same as no selection, and a caller cannot tell the two apart by the value.
TPenStyle TVRDrawing::GetCommonPenStyle() const
{
  return static_cast<TPenStyle>(CommonValue(fSelection, [](TFigure* f) { return f->PenStyle; }, DefaultPenStyle));
}

int32_t TVRDrawing::GetCommonPenWidth() const
{
  return CommonValue(fSelection, [](TFigure* f) { return f->PenWidth; }, DefaultPenWidth);
}

TColor TVRDrawing::GetCommonPenColor() const
{
  return CommonValue(fSelection, [](TFigure* f) { return f->PenColor; }, DefaultPenColor);
}

TRowStyle TVRDrawing::GetCommonRowStyle() const
{
  return static_cast<TRowStyle>(CommonValue(fSelection, [](TFigure* f) { return f->RowStyle; }, DefaultRowStyle));
}

int32_t TVRDrawing::GetCommonBrushStyle() const
{
  return CommonValue(fSelection, [](TFigure* f) { return f->BrushStyle; }, DefaultBrushStyle);
}

TColor TVRDrawing::GetCommonBrushColor() const
{
  return CommonValue(fSelection, [](TFigure* f) { return f->BrushColor; }, DefaultBrushColor);
}

TColor TVRDrawing::GetCommonPatternColor() const
{
  return CommonValue(fSelection, [](TFigure* f) { return f->PatternColor; }, DefaultPatternColor);
}

// True when at least one line is selected and each selected line has a joined end; one end is
// enough. Other figures are passed over, so a selection without lines answers false.
bool TVRDrawing::GetCommonLineJoined() const
{
  bool any = false;
  for (TFigure* f : fSelection) {
    const auto* line = dynamic_cast<const TLine*>(f);
    if (!line)
      continue;
    if (!line->StartJoin && !line->EndJoin)
      return false;
    any = true;
  }
  return any;
}
