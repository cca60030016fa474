// Selection of the drawing: finding figures under a point, click and
// rectangle selection, the selection list with the counts of selected kinds
// and the GUI events that show the selection's common values, the grips'
// hit tests and the grip blink timer.

#include <QTimer>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "cad/control/FigureWalk.h"
#include "cad/control/TFigureIndex.h"
#include "cad/control/TVRDrawing.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TClassCast.h"

namespace {

// Tolerance of the grips' hit tests in pixels.
constexpr double GripTolerance = 3.0;

bool OnHiddenLayer(const TFigure* Figure) { return Figure->Layer && Figure->Layer->State == lsHidden; }

bool IsText(const TFigure* Figure)
{
  return Figure->ClassType().InheritsFrom(QStringLiteral("TText")) ||
         Figure->ClassType().InheritsFrom(QStringLiteral("TTextPanel"));
}

/// The bit after the counted kinds: a note panel (its text height is read
/// from its record).
constexpr uint32_t PanelKind = 1u << 10;

/// The kinds of the selection's counts (one bit each, in the order of the
/// counts) a figure class belongs to, and PanelKind, worked out once per class.
uint32_t SelectionKinds(const TFigureClass& Class)
{
  static const QString kindClasses[11] = {
      QStringLiteral("TBMPObject"), QStringLiteral("TLine"),      QStringLiteral("TPolyline"),
      QStringLiteral("TArc"),       QStringLiteral("TCircle"),    QStringLiteral("TEllipse"),
      QStringLiteral("TVertex"),    QStringLiteral("TFigureGrp"), QStringLiteral("TRectangle"),
      QStringLiteral("TDimLine"),   QStringLiteral("TTextPanel")};
  static std::unordered_map<const TFigureClass*, uint32_t> known;
  auto it = known.find(&Class);
  if (it != known.end())
    return it->second;
  uint32_t kinds = 0;
  for (uint32_t k = 0; k < std::size(kindClasses); ++k)
    if (Class.InheritsFrom(kindClasses[k]))
      kinds |= 1u << k;
  known.emplace(&Class, kinds);
  return kinds;
}

/// The value all the figures offered share, or that they differ.
template <class T>
struct TShared {
  T Value{};
  bool Any = false;
  bool Differ = false;
  void Offer(T V)
  {
    if (!Any) {
      Value = V;
      Any = true;
    } else if (V != Value) {
      Differ = true;
    }
  }
  /// The shared value; Fallback when the values differ or none was offered.
  T Or(T Fallback) const { return Any && !Differ ? Value : Fallback; }
};

/// The selection's common values that the GUI events show, taken in one
/// walk over the selection instead of one walk per value. Each follows the
/// drawing's getter of that value (GetCommonPenStyle and the others): a
/// pen, brush or pattern value of -1 is none, texts give their height, arcs
/// their style, polylines whether they are closed. Pen and row styles are
/// told as the getters' byte-wide kinds.
struct TCommonScan {
  TShared<int32_t> PenStyle, PenWidth, PenColor, RowStyle, BrushStyle, BrushColor, PatternColor;
  TShared<double> TextHeight;
  TShared<int32_t> ArcStyle;
  TShared<bool> PolylineClosed;

  void Take(TFigure* F)
  {
    auto offer = [](TShared<int32_t>& S, int32_t V) {
      if (V != -1)
        S.Offer(V);
    };
    offer(PenStyle, F->PenStyle);
    offer(PenWidth, F->PenWidth);
    offer(PenColor, F->PenColor);
    offer(RowStyle, F->RowStyle);
    offer(BrushStyle, F->BrushStyle);
    offer(BrushColor, F->BrushColor);
    offer(PatternColor, F->PatternColor);
    const TKinds& k = KindsOf(F);
    if (k.Text)
      TextHeight.Offer(static_cast<const TText*>(F)->TextHeight);
    if (k.Arc)
      ArcStyle.Offer(static_cast<const TArc*>(F)->ArcStyle);
    if (k.Polyline)
      PolylineClosed.Offer(static_cast<const TPolyline*>(F)->Closed != 0);
  }

private:
  /// Whether figures of one type are texts, arcs or polylines.
  struct TKinds {
    const std::type_info* Type = nullptr;
    bool Text = false, Arc = false, Polyline = false;
  };
  /// A selection holds figures of a few types: each type is cast once.
  const TKinds& KindsOf(TFigure* F)
  {
    const std::type_info* type = &typeid(*F);
    for (size_t i = 0; i < fKnown; ++i)
      if (fKinds[i].Type == type)
        return fKinds[i];
    TKinds& k = fKnown < fKinds.size() ? fKinds[fKnown++] : fSpare;
    k = TKinds{type, ClassCast<TText>(F) != nullptr, ClassCast<TArc>(F) != nullptr,
               ClassCast<TPolyline>(F) != nullptr};
    return k;
  }
  std::array<TKinds, 16> fKinds{};
  size_t fKnown = 0;
  TKinds fSpare;
};

} // namespace

// ---------------------------------------------------------------------------
// Finding figures
// ---------------------------------------------------------------------------

TFigure* TVRDrawing::FindFigureAt(int32_t LayerIndex, double X, double Y)
{
  const TLayer* layer = GetLayer(LayerIndex);
  // Only the figures the index finds near the point can be hit; the
  // topmost is asked first as in the list.
  std::vector<TFigure*> near;
  FiguresNear(TDoubleRect{X, Y, X, Y}, GripTolerance, near);
  for (auto it = near.rbegin(); it != near.rend(); ++it) {
    TFigure* f = *it;
    if (OnHiddenLayer(f) || (LayerIndex != 0 && f->Layer != layer))
      continue;
    if (TFigure* hit = f->FigureAt(X, Y))
      return hit;
  }
  return nullptr;
}

TFigure* TVRDrawing::TopFigureAt(int32_t LayerIndex, double PX, double PY)
{
  const TLayer* layer = GetLayer(LayerIndex);
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    if (OnHiddenLayer(f) || (LayerIndex != 0 && f->Layer != layer))
      continue;
    if (f->HitTestSubItem(PX, PY))
      return f;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Selecting
// ---------------------------------------------------------------------------

bool TVRDrawing::SelectAt(int32_t LayerIndex, bool Toggle, double X, double Y)
{
  if (LayerIndex < 0 || LayerIndex >= LayerCount())
    return false;
  TFigure* f = FindFigureAt(LayerIndex, X, Y);
  if (f && (f->Unselectable || (LockTextSelection() && IsText(f))))
    f = nullptr;
  if (f)
    return ClickSelectFigure(LayerIndex, f, Toggle);
  if (!Toggle && fAnySelected) {
    DeselectAll(0);
    SelectionChanged();
  }
  return false;
}

bool TVRDrawing::ClickSelectFigure(int32_t LayerIndex, TFigure* Figure, bool Toggle)
{
  if (!Figure || Figure->Unselectable)
    return false;
  if (Figure->Selected()) {
    if (Toggle) {
      Figure->Deselect();
      RefreshSelection();
      if (fSelection.empty())
        fAnySelected = false;
      SettingChanged();
      SelectionChanged();
      return false;
    }
    if (Figure->IsMultiVertex()) {
      Figure->Deselect();
      Figure->Select();
      RefreshSelection();
      SelectionChanged();
    }
    return true;
  }
  const bool wasEmpty = !fAnySelected;
  // The selection is refreshed and shown once, with the figure taken: a
  // refresh between dropping the old and taking the new would redraw the
  // grips of the whole drawing for nothing.
  if (!Toggle && fAnySelected) {
    DropSelection(LayerIndex);
  } else if (Toggle && !fSelection.empty() && fSelection.front()->Owner != Figure->Owner) {
    // A figure attached to an owner and a top-level figure (or figures of
    // different owners) are never selected together.
    DropSelection(LayerIndex);
  }
  Figure->RotateMode = 0;
  Figure->MarkSelected();
  Figure->SelectionOrder = NextSelectionOrder();
  if (wasEmpty)
    Figure->FirstSelected = 1;
  if (OnFigureSelect)
    OnFigureSelect(this, Figure);
  fAnySelected = true;
  RefreshSelection();
  SettingChanged();
  SelectionChanged();
  return true;
}

bool TVRDrawing::SelectInRect(int32_t LayerIndex, const TDoubleRect& Rect, bool Toggle)
{
  if (!Toggle && fAnySelected) {
    DeselectAll(LayerIndex);
    SettingChanged();
    SelectionChanged();
  }
  if (LayerIndex < 0 || LayerIndex >= LayerCount())
    return false;
  const TLayer* layer = GetLayer(LayerIndex);
  bool picked = false;
  // A figure inside the rectangle meets it: the index's figures near it are
  // asked, in drawing order (as FiguresNear asks). Those whose padded
  // bounds the index holds inside the rectangle are inside without their
  // points being read (thousands of them, scattered in memory).
  std::vector<TFigure*> near;
  std::vector<uint8_t> within;
  double pad = 0;
  if (Isometric() || !NearPad(*this, *fIndex, 0, pad) || !fIndex->Query(Rect, pad, Rect, near, within)) {
    // Every figure may meet the rectangle, as FiguresNear answers then.
    within.clear();
    near.clear();
    near.reserve(fFigures.size());
    for (const auto& f : fFigures)
      near.push_back(f.get());
  }
  // Taken into an empty selection, the figures marked here are the list
  // figures holding the selection, already in drawing order: kept aside,
  // they spare the selection's refresh (and a later deselection) finding
  // and ordering them again.
  const bool fresh = fMarked.empty();
  // The figures the index holds inside are taken but for a few (on hidden
  // or other layers, unselectable): the list is made that large at once
  // rather than grown from empty through every size.
  std::vector<TFigure*> taken;
  if (fresh) {
    const auto inside =
        static_cast<size_t>(std::count_if(within.begin(), within.end(), [](uint8_t W) { return W != 0; }));
    taken.reserve(inside);
    // So is the table of marked figures (each figure taken enters it).
    fMarked.reserve(inside);
  }
  for (size_t i = 0; i < near.size(); ++i) {
    // Thousands of figures lie scattered in memory, each with its points
    // apart: both are fetched ahead (the points only where they are read).
    PrefetchSelected(near, i, !(i + 8 < within.size() && within[i + 8]));
    TFigure* f = near[i];
    if (OnHiddenLayer(f) || f->Unselectable || (LayerIndex != 0 && f->Layer != layer))
      continue;
    if (!(i < within.size() && within[i]) && !f->BoundsInsideRect(Rect))
      continue;
    const bool first = !fAnySelected;
    f->RotateMode = 0;
    f->MarkSelected();
    f->SelectionOrder = NextSelectionOrder();
    if (OnFigureSelect)
      OnFigureSelect(this, f);
    // The first figure taken while nothing was selected anchors an alignment.
    if (first)
      f->FirstSelected = 1;
    fAnySelected = true;
    picked = true;
    if (fresh)
      taken.push_back(f);
  }
  if (!picked)
    return false;
  // Kept only while they are exactly what is marked (a figure class or the
  // host may mark or unmark others on the way).
  if (fresh && taken.size() == fMarked.size() &&
      std::all_of(taken.begin(), taken.end(), [this](const TFigure* f) { return f->Selected() && f->Drawing == this; })) {
    fPicked = std::move(taken);
    fPickedAt = fIndex->ListChanges();
  }
  SettingChanged();
  RefreshSelection();
  SelectionChanged();
  return true;
}

void TVRDrawing::SelectFigure(TFigure* Figure)
{
  if (!Figure || Figure->Unselectable || Figure->Drawing != this)
    return;
  Figure->MarkSelected();
  Figure->SelectionOrder = NextSelectionOrder();
  fAnySelected = true;
  SettingChanged();
  RefreshSelection();
  SelectionChanged();
}

void TVRDrawing::GetSelectionInOrder(std::vector<TFigure*>* List) const
{
  if (!List)
    return;
  *List = fSelection;
  std::stable_sort(List->begin(), List->end(),
                   [](const TFigure* a, const TFigure* b) { return a->SelectionOrder < b->SelectionOrder; });
}

// ---------------------------------------------------------------------------
// Selection list, kind counts and GUI events
// ---------------------------------------------------------------------------

void TVRDrawing::UpdateGUIEventState() { UpdateGUIEventState({}); }

void TVRDrawing::UpdateGUIEventState(const std::function<void()>& AfterGrips)
{
  fSelection.clear();
  // Measured while each figure is at hand, for AfterGrips only: a walk over
  // thousands of selected figures later would fetch each of them again.
  const bool measure = static_cast<bool>(AfterGrips);
  fSelectedBounds.clear();
  fSelectedPens.clear();
  TVRDrawEngine* engine = GetDrawEngine();
  const bool canDraw = engine && BackgroundCanvas();
  if (canDraw)
    BindEngineToBackground();

  fKindCounts.fill(0);
  // One pass over the figures that are or hold selected figures rebuilds
  // their grips and takes the selected figures, in list order, with their
  // common values while they are at hand (making and drawing grips changes
  // none of those values: they are what a walk after the grips reads).
  TCommonScan common;
  std::vector<TFigure*> roots;
  MarkedListFigures(roots);
  TFigureList scratch;
  bool panels = false;
  for (size_t i = 0; i < roots.size(); ++i) {
    // The grips are built from the figure's points: both fetched ahead.
    PrefetchSelected(roots, i, true);
    TFigure* f = roots[i];
    f->RebuildHandles();
    scratch.clear();
    f->CollectSelected(scratch);
    for (TFigure* s : scratch) {
      fSelection.push_back(s);
      common.Take(s);
      if (measure) {
        TDoubleRect b{};
        s->GetBoundsRect(b);
        fSelectedBounds.push_back(b);
        fSelectedPens.push_back(s->PenWidth);
      }
      const uint32_t classKinds = SelectionKinds(s->ClassType());
      panels = panels || (classKinds & PanelKind) != 0;
      // Only the class's kind bits are visited (a class is of a kind or two).
      for (uint32_t kinds = classKinds; kinds != 0; kinds &= kinds - 1)
        if (const auto kind = static_cast<size_t>(std::countr_zero(kinds)); kind < fKindCounts.size())
          ++fKindCounts[kind];
    }
  }
  if (measure)
    AfterGrips();
  if (canDraw && !fGripsDeferred)
    DrawHandles();
  fAnySelected = fAnySelected || !fSelection.empty();

  const int32_t brushStyle = common.BrushStyle.Or(DefaultBrushStyle);
  TellGUIEvent(95, brushStyle >= 21 && brushStyle <= 23 ? 8 : brushStyle, QString(), 0);
  TellGUIEvent(94, static_cast<TPenStyle>(common.PenStyle.Or(DefaultPenStyle)), QString(), 0);
  TellGUIEvent(97, common.PenWidth.Or(DefaultPenWidth) - 1, QString(), 0);
  TellGUIEvent(96, static_cast<TRowStyle>(common.RowStyle.Or(DefaultRowStyle)), QString(), 0);
  TellGUIEvent(92, common.PenColor.Or(DefaultPenColor), QString(), 0);
  TellGUIEvent(93, common.BrushColor.Or(DefaultBrushColor), QString(), 0);
  TellGUIEvent(200, common.PatternColor.Or(DefaultPatternColor), QString(), 0);
  const TFont font = GetCommonFont();
  TellGUIEvent(91, font.Color, QString(), 0);
  TellGUIEvent(98, 0, font.Name, 0);
  // A note panel's height is read from its record: the getter asks it.
  const double height = panels ? GetCommonTextHeight() : common.TextHeight.Or(DefaultTextHeight);
  TellGUIEvent(126, 8, QString(), height <= 0 ? 80 : height);
  int32_t charsetIndex = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(CharsetTable)); ++i)
    if (CharsetTable[i] == font.Charset)
      charsetIndex = i;
  TellGUIEvent(125, charsetIndex, QString(), 0);
  TellGUIEvent(28, (font.Style & fsBold) ? 1 : 0, QString(), 0);
  TellGUIEvent(29, (font.Style & fsItalic) ? 1 : 0, QString(), 0);
  TellGUIEvent(30, (font.Style & fsUnderline) ? 1 : 0, QString(), 0);
  TellGUIEvent(31, (font.Style & fsStrikeOut) ? 1 : 0, QString(), 0);
  TellGUIEvent(56, common.PolylineClosed.Or(DefaultPLineClosed) ? 1 : 0, QString(), 0);
  const bool pictures = fKindCounts[skPicture] > 0;
  if (pictures) {
    TellGUIEvent(50, GetCommonBitmapTransparent() ? 1 : 0, QString(), 0);
    TellGUIEvent(51, GetCommonBitmapClipped() ? 1 : 0, QString(), 0);
  }
  EnableGUIEvent(50, pictures);
  EnableGUIEvent(51, pictures);
  EnableGUIEvent(175, pictures);
  const bool lines = fKindCounts[skLine] > 0 || fKindCounts[skPolyline] > 0;
  if (lines)
    TellGUIEvent(52, GetCommonLineJoined() ? 1 : 0, QString(), 0);
  EnableGUIEvent(52, lines);
  TellGUIEvent(104, common.ArcStyle.Or(DefaultArcStyle), QString(), 0);
  EnableGUIEvent(174, fKindCounts[skArc] > 0);
  EnableGUIEvent(176, fKindCounts[skLine] > 0);
  EnableGUIEvent(177, fKindCounts[skPolyline] > 0);
  EnableGUIEvent(178, fKindCounts[skGroup] > 0);
  EnableGUIEvent(179, !fSelection.empty());
  EnableGUIEvent(199, fSelection.size() >= 2);
}

void TVRDrawing::TellGUIEvent(int32_t Id, int32_t Numval, const QString& StrVal, double DblVal)
{
  if (TEventEngine* e = FindGUIEvent(Id))
    e->SetValues(Numval, StrVal, DblVal);
}

void TVRDrawing::EnableGUIEvent(int32_t Id, bool Flag)
{
  if (TEventEngine* e = FindGUIEvent(Id))
    e->SetEnabled(Flag);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

TModPoint* TVRDrawing::GetModPoint(int32_t Index) const
{
  if (Index < 0 || Index >= ModPointCount())
    return nullptr;
  return fGrips[static_cast<size_t>(Index)];
}

TModPoint* TVRDrawing::HandleAt(double X, double Y)
{
  CompactGrips();
  double tolerance = GripTolerance;
  SurfaceToWorldLen(tolerance);
  tolerance = std::fabs(tolerance);
  for (auto& g : fGrips) {
    // Grips of the tool mode only are never found by a world point.
    if (g->DetailOnly)
      continue;
    if (std::fabs(X - g->X) <= tolerance && std::fabs(Y - g->Y) <= tolerance)
      return g;
  }
  return nullptr;
}

TModPoint* TVRDrawing::HandleAtPixel(int32_t PX, int32_t PY)
{
  CompactGrips();
  for (auto& g : fGrips) {
    double x = g->X, y = g->Y;
    WorldToSurface(x, y);
    if (std::fabs(std::round(x) - PX) <= GripTolerance && std::fabs(std::round(y) - PY) <= GripTolerance)
      return g;
  }
  return nullptr;
}

TModPoint* TVRDrawing::HandleAtDetailPixel(int32_t PX, int32_t PY)
{
  if (!DetailWindow())
    return nullptr;
  CompactGrips();
  for (auto& g : fGrips) {
    double x = g->X, y = g->Y, z = 0;
    WorldToDetail(x, y, z);
    if (std::fabs(x - PX) <= GripTolerance && std::fabs(y - PY) <= GripTolerance)
      return g;
  }
  return nullptr;
}

void TVRDrawing::StartHandleBlink()
{
  if (!fBlinkTimer) {
    fBlinkTimer = new QTimer(this);
    fBlinkTimer->setInterval(400);
    QObject::connect(fBlinkTimer, &QTimer::timeout, this, [this] { HandleBlinkTick(); });
  }
  fBlinkTimer->start();
}

void TVRDrawing::StopHandleBlink()
{
  if (fBlinkTimer)
    fBlinkTimer->stop();
  CompactGrips();
  for (auto& g : fGrips)
    if (g->Blink)
      g->Visible = true;
  RepaintHandles();
}

bool TVRDrawing::IsHandleBlinking() const { return fBlinkTimer && fBlinkTimer->isActive(); }

void TVRDrawing::HandleBlinkTick()
{
  CompactGrips();
  if (!hasFocus())
    return;
  for (auto& g : fGrips)
    if (g->Blink)
      g->Visible = !g->Visible;
  fBlinkRepaint = true;
  RepaintHandles();
  fBlinkRepaint = false;
}
