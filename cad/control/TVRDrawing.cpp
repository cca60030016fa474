#include "cad/control/TVRDrawing.h"
#include "cad/control/PaintedOutlines.h"
#include "cad/control/SettledWalk.h"
#include "cad/control/TakeOutOfList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

#include "cad/control/FigureWalk.h"
#include "cad/control/TFigureIndex.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/VRFigureClasses.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/CanvasMark.h"
#include "platform/Clipboard.h"
#include "platform/LargeImage.h"
#include "platform/Ui.h"

namespace {
// The library-wide number that each newly selected figure takes.
int32_t gSelectionOrder = 0;
} // namespace

long double CalibrationUnitFactor(uint8_t Unit)
{
  switch (Unit) {
  case 0: return 0.000001L; // nanometres
  case 1: return 1.0L;
  case 2: return 10.0L;
  case 3: return 100.0L;
  case 4: return 1000.0L;
  case 5: return 1000000.0L;
  default: return 1000.0L;
  }
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TVRDrawing::TVRDrawing(QWidget* Owner) : TVRDrawBox(Owner), fIndex(std::make_unique<TFigureIndex>(fFigures))
{
  StripPrint = false;
  FigureGuides = true;
  gSelectionOrder = 0;
  AutoTilePrint = true;
  fMapScale = 50;
  AutoSelect = true;
  fAnySelected = false;
  RulerMode = rmPage;
  NativeFill = false;
  SetAutoRepaint(true);
  CmdRealScale = false;
  CmdLastPoint = TDoublePoint{};
  RescaleToMap = rsNever;
  SetDetailScale(100);
  RegisterLibraryFigureClasses();
  auto base = std::make_unique<TLayer>(QStringLiteral("Base Layer"));
  AppendLayer(std::move(base));
  fUndoPosition = 0;
  fRecordUndo = true;
  fClipboardFormat = Clipboard::RegisterFormat(QStringLiteral("Vectrune Figure"));
  KeyCommands = true;
  RegisterDrawingEvents();
  BuildLinePatterns();
  UndoCount = 24;
  DefaultPictureFolder.clear();
  SaveWithPreview = true;
  SetAutoRepaint(false);
  SetRulerScale(RulerMode == rmWorld, fMapScale);
  SetAutoRepaint(true);
  CmdCentimetres = true;
  CmdDegrees = true;
  RangeCheck = false;
  StripCount = 1;
}

void TVRDrawing::RegisterDrawingEvents()
{
  // The ids and initial values of the drawing's GUI events, in their order.
  const int32_t brushStyle = DefaultBrushStyle >= 21 && DefaultBrushStyle <= 23 ? 8 : DefaultBrushStyle;
  RegisterGUIEvent(95, brushStyle, QString(), 0);
  RegisterGUIEvent(94, DefaultPenStyle, QString(), 0);
  RegisterGUIEvent(97, DefaultPenWidth - 1, QString(), 0);
  RegisterGUIEvent(96, DefaultRowStyle, QString(), 0);
  RegisterGUIEvent(92, DefaultPenColor, QString(), 0);
  RegisterGUIEvent(93, DefaultBrushColor, QString(), 0);
  RegisterGUIEvent(200, DefaultPatternColor, QString(), 0);
  RegisterGUIEvent(91, Font.Color, QString(), 0);
  RegisterGUIEvent(98, 0, Font.Name, 0);
  RegisterGUIEvent(126, 8, QString(), DefaultTextHeight);
  RegisterGUIEvent(125, 0, QString(), 0);
  RegisterGUIEvent(28, (Font.Style & fsBold) ? 1 : 0, QString(), 0);
  RegisterGUIEvent(29, (Font.Style & fsItalic) ? 1 : 0, QString(), 0);
  RegisterGUIEvent(30, (Font.Style & fsUnderline) ? 1 : 0, QString(), 0);
  RegisterGUIEvent(31, (Font.Style & fsStrikeOut) ? 1 : 0, QString(), 0);
  RegisterGUIEvent(128, 0, QString(), 0);
  RegisterGUIEvent(56, 0, QString(), 0);
  RegisterGUIEvent(50, 0, QString(), 0)->SetEnabled(false);
  RegisterGUIEvent(51, 0, QString(), 0)->SetEnabled(false);
  RegisterGUIEvent(104, DefaultArcStyle, QString(), 0);
  RegisterGUIEvent(52, 0, QString(), 0)->SetEnabled(false);
  for (int32_t id : {174, 175, 176, 177, 178, 179, 199})
    RegisterGUIEvent(id, 0, QString(), 0);
  RegisterGUIEvent(185, RulerMode, QString(), 0);
}

TVRDrawing::~TVRDrawing()
{
  OnBeforeDelete = nullptr;
  fRecordUndo = false;
  SetAutoRepaint(false);
  fSelection.clear();
  // Figures that outlive the drawing (listed only, or kept by a host) must
  // not report to it later.
  for (TFigure* f : fMarked)
    f->ForgetMarkNote();
  fMarked.clear();
  painted_outlines::DropPaths(*this);
  painted_outlines::ForgetDrawing(*this);
  ClearUndo();
  fIndex->Reset();
  while (!fFigures.empty()) {
    std::unique_ptr<TFigure> f = std::move(fFigures.back());
    fFigures.pop_back();
    f->InDrawingList = 0;
    if (IsListedOnly(f.get())) {
      // Its owner frees it.
      fListedOnly.erase(f.get());
      f.release();
      continue;
    }
    f->Deselect();
    f->Deleted = 1;
    f.reset();
  }
  fHeld.clear();
  ClearGuides();
  ReleaseGrips();
  fLayers.clear();
  fCustomStream.reset();
}

// ---------------------------------------------------------------------------
// View operations
// ---------------------------------------------------------------------------

void TVRDrawing::SetActiveLayer(int32_t Index)
{
  TVRDrawBox::SetActiveLayer(Index);
  const TLayer* layer = GetLayer(ActiveLayer());
  if (!layer || ActiveLayer() != Index)
    return;
  if (layer->PageWidth != 0)
    SetWorkWidth(layer->PageWidth);
  if (layer->PageHeight != 0)
    SetWorkHeight(layer->PageHeight);
}

void TVRDrawing::ZeroChanged()
{
  for (auto& l : fLayers) {
    l->VertZero = VerticalZero();
    l->HorzZero = HorizontalZero();
  }
}

void TVRDrawing::DrawEngineChanged()
{
  for (auto& l : fLayers)
    l->Engine = GetDrawEngine();
}

void TVRDrawing::RepaintSurface()
{
  // Every command that edits the selection repaints afterwards: the
  // selected figures are measured again for the index.
  SelectionGeometryChanged();
  if (!AutoRepaint())
    return;
  PaintSurface(Surface());
  SelectionChanged();
}

void TVRDrawing::PaintSurface(TObject* Sender)
{
  ComposeBackground();
  if (TVRDrawEngine* engine = GetDrawEngine())
    PaintFigures(*engine);
  if (TCanvas* canvas = BackgroundCanvas()) {
    DrawRulers(*canvas);
    DrawScrollBars(*canvas, false, false, false);
  }
  // The page without grips and guides: selection changes and the grip blink
  // start again from it instead of drawing every figure. A grip copy that
  // shares it goes first, so the clean copy keeps its memory.
  if (fGuided.constBits() == fClean.constBits())
    fGuided = QImage();
  CopyIntoLargeImage(fClean, fBackground);
  UpdateGUIEventState();
  DrawFigureGuides();
  // Selection changes and the grip blink start from this picture; the areas
  // of its grips are redone by the next one. It is the background itself
  // until something draws there: the first of them copies it (TakeGuided),
  // and a pan or zoom paints again first, with no copy made. The
  // background's mark tells whether anything drew on it since.
  fGripRects.clear();
  fGuidedOwed = false;
  if (DetailWindow()) {
    fGuided = QImage();
  } else if (TCanvas* canvas = BackgroundCanvas()) {
    fGuidedOwed = true;
    canvas_mark::Set(*canvas);
  } else {
    CopyIntoLargeImage(fGuided, fBackground);
  }
  CollectGripRects(fGripRects);
  BlitBackground();
  (void)Sender;
  if (OnSurfacePaint)
    OnSurfacePaint(this);
}

void TVRDrawing::SetTool(uint8_t Mode, const QString& ClassName, void* Data)
{
  SetToolState(Mode, ClassName, Data);
  if (TEventEngine* e = FindGUIEvent(128))
    e->SetIntValue(0);
  ResetToolState();
}

void TVRDrawing::FreeFigureRegions()
{
  // The owed marks carry the view they were made in: a new view leaves them
  // stale, and only the regions made since the last view change are freed
  // (cad/control/PaintedOutlines.h). That needs every figure of the list to
  // be of the drawing and of a class whose regions are its own and its group
  // members' (those the index files); else each figure frees its own.
  const bool known = fListedOnly.empty() && fIndex && fIndex->NoLooseFigures();
  if (known && painted_outlines::FreeRegionsMade(*this)) {
    painted_outlines::DropPaths(*this);
    return;
  }
  // Dropping the regions of a view changes no figure's outline.
  fDroppingRegions = true;
  for (size_t i = 0; i < fFigures.size(); ++i) {
    // Every figure is asked, each far from the others in memory: its class,
    // region and mark (three cache lines) are fetched a few ahead.
    if (i + 12 < fFigures.size()) {
      const TFigure* f = fFigures[i + 12].get();
      __builtin_prefetch(f);
      __builtin_prefetch(&f->Region);
      __builtin_prefetch(&f->RegionOwed);
    }
    fFigures[i]->FreeRegion();
  }
  fDroppingRegions = false;
  painted_outlines::FreedEveryRegion(*this);
  painted_outlines::DropPaths(*this);
}

void TVRDrawing::OffsetFigureRegions(int32_t DX, int32_t DY)
{
  for (auto& f : fFigures) {
    // A region owed as a kept path is made from it before it moves with the rest.
    if (painted_outlines::Owed(*f))
      painted_outlines::SettleFromPath(*f);
    f->OffsetRegion(DX, DY);
  }
}

void TVRDrawing::SelectionChanged()
{
  if (fSelection.size() == 1) {
    const TFigure* f = fSelection.front();
    const QString className = f->ClassName();
    ShowStatus(className + QStringLiteral(">") + f->Name);
    // While a tool other than selection is chosen its class name is the
    // tool's: a figure it made (and selected) must not change the tool.
    if (ToolMode() == 0)
      SetToolClassName(className);
  } else {
    ShowStatus(QString());
  }
  // The blink timer repaints several times a second; the host hears only
  // real changes of the selection.
  if (OnSelectionChange && !fBlinkRepaint) {
    const bool autoRepaint = AutoRepaint();
    SetAutoRepaint(false);
    OnSelectionChange(this);
    SetAutoRepaint(autoRepaint);
  }
}

void TVRDrawing::RefreshSelection()
{
  if (RedrawFromGuided(true))
    return;
  const bool cached = RestoreCleanImage();
  // Rebuilds the grips, draws them on the background and rebuilds the
  // selection list from the figures' marks.
  UpdateGUIEventState();
  fAnySelected = !fSelection.empty();
  if (!cached)
    return;
  DrawFigureGuides();
  BlitBackground();
}

// ---------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------

int32_t TVRDrawing::AddLayer(const QString& AName)
{
  auto layer = std::make_unique<TLayer>(AName);
  TLayer* l = AppendLayer(std::move(layer));
  NotifyUpdate(1);
  if (OnLayerInitData)
    OnLayerInitData(this, l);
  SettingChanged();
  return LayerCount() - 1;
}

TLayer* TVRDrawing::AppendLayer(std::unique_ptr<TLayer> Layer)
{
  Layer->Engine = GetDrawEngine();
  Layer->VertZero = VerticalZero();
  Layer->HorzZero = HorizontalZero();
  fLayers.push_back(std::move(Layer));
  return fLayers.back().get();
}

TLayer* TVRDrawing::GetLayer(int32_t Index) const
{
  if (Index < 0 || Index >= LayerCount())
    return nullptr;
  return fLayers[static_cast<size_t>(Index)].get();
}

int32_t TVRDrawing::IndexOfLayer(const TLayer* Layer) const
{
  for (size_t i = 0; i < fLayers.size(); ++i)
    if (fLayers[i].get() == Layer)
      return static_cast<int32_t>(i);
  return -1;
}

bool TVRDrawing::DeleteLayer(int32_t Index)
{
  if (Index <= 0 || Index >= LayerCount())
    return false;
  TLayer* layer = fLayers[static_cast<size_t>(Index)].get();
  if (ActiveLayer() == Index)
    SetActiveLayer(0);
  // No undo is recorded; the figures are freed together once they are out of
  // the list, and every undo record forgets them first.
  std::vector<std::unique_ptr<TFigure>> freeing;
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    if (fFigures[static_cast<size_t>(i)]->Layer != layer)
      continue;
    if (TFigure* listed = fFigures[static_cast<size_t>(i)].get(); IsListedOnly(listed)) {
      // Not the drawing's to free: it leaves the list and forgets the layer.
      UnlistFigure(listed);
      listed->ForgetLayer(layer);
      continue;
    }
    std::unique_ptr<TFigure> f = std::move(fFigures[static_cast<size_t>(i)]);
    fFigures.erase(fFigures.begin() + i);
    f->InDrawingList = 0;
    fIndex->Removed(f.get());
    f->Deselect();
    freeing.push_back(std::move(f));
    if (OnAfterDelete)
      OnAfterDelete(this);
  }
  // Figures of the layer that only undo still holds go too: their layer is
  // about to be freed.
  auto keep = std::stable_partition(fHeld.begin(), fHeld.end(),
                                    [layer](const std::unique_ptr<TFigure>& h) { return h->Layer != layer; });
  for (auto it = keep; it != fHeld.end(); ++it)
    freeing.push_back(std::move(*it));
  fHeld.erase(keep, fHeld.end());
  std::unordered_set<const TFigure*> doomed;
  std::vector<const TFigure*> owned;
  for (const auto& f : freeing) {
    doomed.insert(f.get());
    f->CollectOwnedFigures(owned);
  }
  doomed.insert(owned.begin(), owned.end());
  ForgetAllInUndo(doomed);
  fSelection.erase(std::remove_if(fSelection.begin(), fSelection.end(),
                                  [&](const TFigure* f) { return doomed.count(f) > 0; }),
                   fSelection.end());
  for (auto& f : freeing) {
    f->Deselect();
    f.reset();
  }
  // Nothing else may keep pointing at the layer.
  for (auto& f : fFigures)
    f->ForgetLayer(layer);
  for (auto& f : fHeld)
    f->ForgetLayer(layer);
  fLayers.erase(fLayers.begin() + Index);
  // The active layer keeps pointing at the same layer.
  if (ActiveLayer() > Index)
    SetActiveLayer(ActiveLayer() - 1);
  RepaintSurface();
  SettingChanged();
  NotifyUpdate(1);
  return true;
}

void TVRDrawing::DeleteAllLayers()
{
  for (int32_t i = LayerCount() - 1; i >= 1; --i)
    DeleteLayer(i);
}

void TVRDrawing::ShowAllLayers()
{
  for (auto& l : fLayers)
    l->State = lsNormal;
  RepaintSurface();
  SettingChanged();
  NotifyUpdate(1);
}

void TVRDrawing::FocusLayer(int32_t Index)
{
  if (Index < 0 || Index >= LayerCount())
    return;
  for (auto& l : fLayers)
    if (l->State == lsNormal)
      l->State = lsGrayed;
  fLayers[static_cast<size_t>(Index)]->State = lsNormal;
  RepaintSurface();
  SettingChanged();
  NotifyUpdate(1);
}

void TVRDrawing::ClearLayer(int32_t Index, bool WithUndo)
{
  if (OnBeforeClear)
    OnBeforeClear(this);
  const bool recording = WithUndo && RecordUndo();
  std::unique_ptr<TUndoAction> action;
  if (recording)
    action = std::make_unique<TUndoAction>(ukDelete);
  if (Index < 0 || Index >= LayerCount())
    return;
  if (!recording)
    ClearUndo();
  const TLayer* layer = fLayers[static_cast<size_t>(Index)].get();
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    if ((Index != 0 && f->Layer != layer) || IsListedOnly(f))
      continue;
    f->Deselect();
    f->Deleted = 1;
    Unselect(f);
    std::unique_ptr<TFigure> owned = std::move(fFigures[static_cast<size_t>(i)]);
    fFigures.erase(fFigures.begin() + i);
    owned->InDrawingList = 0;
    fIndex->Removed(f);
    if (recording) {
      action->Figures.push_back(f);
      ++f->UndoRefCount;
      f->StoredListPosition = i;
      HoldFigure(std::move(owned));
    } else {
      DestroyFigure(std::move(owned));
    }
    if (OnAfterDelete)
      OnAfterDelete(this);
  }
  if (recording)
    PushUndo(std::move(action));
  ClearGuides();
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Figures
// ---------------------------------------------------------------------------

TFigure* TVRDrawing::GetFigure(int32_t Index) const
{
  if (Index < 0 || Index >= FigureCount())
    return nullptr;
  return fFigures[static_cast<size_t>(Index)].get();
}

bool TVRDrawing::IsInFigureList(const TFigure* Figure) const { return Figure && Figure->InDrawingList; }

void TVRDrawing::FigureGeometryChanged(TFigure* Figure)
{
  if (!fDroppingRegions && fIndex)
    fIndex->Changed(Figure);
}

void TVRDrawing::SelectionGeometryChanged()
{
  for (TFigure* f : fSelection)
    fIndex->Changed(f);
  std::vector<TFigure*> roots;
  MarkedListFigures(roots);
  for (TFigure* f : roots)
    if (f->Selected())
      fIndex->Changed(f);
}

void TVRDrawing::NoteMarked(TFigure* Figure, bool Marked)
{
  fPicked.clear();
  if (Marked)
    fMarked.insert(Figure);
  else
    fMarked.erase(Figure);
}

bool TVRDrawing::MarkedListOrder(std::vector<std::pair<int64_t, TFigure*>>& Out) const
{
  // Each marked figure leads to the figure of the list it hangs from (an
  // attached figure to its owner). When many figures are marked, or the
  // list order is not known until the index is filed anew, the caller walks
  // the list instead, as cheap then.
  if (fMarked.size() > fFigures.size() / 8)
    return false;
  Out.reserve(Out.size() + fMarked.size());
  for (TFigure* m : fMarked) {
    TFigure* r = m;
    for (int32_t depth = 0; r->Owner && depth < MaxFigureNesting; ++depth)
      r = r->Owner;
    if (!r->InDrawingList)
      continue;
    int64_t order = 0;
    if (!fIndex->OrderOf(r, order))
      return false;
    Out.emplace_back(order, r);
  }
  return true;
}

namespace {

/// The figures of Ordered in drawing order, each once.
void InOrder(std::vector<std::pair<int64_t, TFigure*>>& Ordered, std::vector<TFigure*>& Out)
{
  std::sort(Ordered.begin(), Ordered.end());
  Ordered.erase(std::unique(Ordered.begin(), Ordered.end()), Ordered.end());
  Out.reserve(Ordered.size());
  for (const auto& r : Ordered)
    Out.push_back(r.second);
}

} // namespace

void TVRDrawing::MarkedListFigures(std::vector<TFigure*>& Out) const
{
  Out.clear();
  if (fMarked.empty())
    return;
  if (!fPicked.empty() && fPickedAt == fIndex->ListChanges()) {
    Out = fPicked;
    return;
  }
  std::vector<std::pair<int64_t, TFigure*>> ordered;
  if (!MarkedListOrder(ordered)) {
    Out.reserve(fFigures.size());
    for (const auto& f : fFigures)
      Out.push_back(f.get());
    return;
  }
  InOrder(ordered, Out);
}

void TVRDrawing::GripFigures(std::vector<TFigure*>& Out) const
{
  Out.clear();
  // Besides the marked figures, every figure of a class the index does not
  // know is asked: its grips may be its own.
  if (!fPicked.empty() && fPickedAt == fIndex->ListChanges() && fIndex->NoLooseFigures()) {
    Out = fPicked;
    return;
  }
  std::vector<std::pair<int64_t, TFigure*>> ordered;
  if (!MarkedListOrder(ordered) || !fIndex->LooseFigures(ordered)) {
    Out.reserve(fFigures.size());
    for (const auto& f : fFigures)
      Out.push_back(f.get());
    return;
  }
  InOrder(ordered, Out);
}

void TVRDrawing::AllGeometryChanged() { fIndex->Reset(); }

void TVRDrawing::SettleRegion(TFigure* Figure)
{
  if (!Figure || !painted_outlines::Owed(*Figure))
    return;
  Figure->RegionOwed = 0;
  // A figure outlined on the view kept the path its region is made from.
  if (painted_outlines::SettleFromPath(*Figure))
    return;
  TVRDrawEngine* engine = GetDrawEngine();
  if (Figure->Region || !engine || !engine->GetCanvas())
    return;
  // The steps by which the skipped drawing would have made it, on the
  // engine's canvas under the same view: the path and its region only.
  engine->LockPenStyle(Figure->PenStyle);
  Figure->PreparePath(*engine);
  engine->SaveDC();
  TRegion r = engine->PathToRegion();
  engine->RestoreDC();
  engine->UnlockPenStyle();
  Figure->Region = std::move(r);
  painted_outlines::NoteRegionMade(*Figure);
}

void TVRDrawing::FiguresNear(const TDoubleRect& Rect, double Reach, std::vector<TFigure*>& Out)
{
  FiguresNear(std::vector<TDoubleRect>{Rect}, Reach, Out);
}

void TVRDrawing::FiguresNear(const std::vector<TDoubleRect>& Rects, double Reach, std::vector<TFigure*>& Out)
{
  // An isometric view shows projected figures, whose plane bounds say nothing about it.
  double pad = 0;
  if (Isometric() || !NearPad(*this, *fIndex, Reach, pad) || !fIndex->Query(Rects, pad, Out)) {
    Out.clear();
    Out.reserve(fFigures.size());
    for (const auto& f : fFigures)
      Out.push_back(f.get());
  }
}

int32_t TVRDrawing::IndexOfFigure(const TFigure* Figure) const
{
  if (!IsInFigureList(Figure))
    return -1;
  for (size_t i = 0; i < fFigures.size(); ++i)
    if (fFigures[i].get() == Figure)
      return static_cast<int32_t>(i);
  return -1;
}

TFigure* TVRDrawing::AddFigure(std::unique_ptr<TFigure> Figure) { return InsertFigure(FigureCount(), std::move(Figure)); }

void TVRDrawing::MoveFigureInList(int32_t From, int32_t To)
{
  const int32_t n = FigureCount();
  if (From < 0 || From >= n)
    return;
  To = std::clamp(To, 0, n - 1);
  const auto first = fFigures.begin();
  if (From < To)
    std::rotate(first + From, first + From + 1, first + To + 1);
  else if (To < From)
    std::rotate(first + To, first + From, first + From + 1);
  fIndex->Reordered();
}

TFigure* TVRDrawing::InsertFigure(int32_t Index, std::unique_ptr<TFigure> Figure)
{
  if (!Figure)
    return nullptr;
  TFigure* f = Figure.get();
  // A figure coming back from the held list is no longer held there.
  for (size_t i = 0; i < fHeld.size(); ++i)
    if (fHeld[i].get() == f) {
      fHeld[i].release();
      fHeld.erase(fHeld.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  const int32_t at = std::clamp(Index, 0, FigureCount());
  const bool atEnd = at == FigureCount();
  fFigures.insert(fFigures.begin() + at, std::move(Figure));
  f->InDrawingList = 1;
  fIndex->Added(f, atEnd);
  return f;
}

namespace {

// TKeepTakenInUndo objects alive (the drawing lives on the GUI thread).
int gKeepTakenInUndo = 0;

} // namespace

TKeepTakenInUndo::TKeepTakenInUndo() { ++gKeepTakenInUndo; }

TKeepTakenInUndo::~TKeepTakenInUndo() { --gKeepTakenInUndo; }

std::unique_ptr<TFigure> TVRDrawing::TakeFigure(TFigure* Figure)
{
  const int32_t i = IndexOfFigure(Figure);
  if (i < 0 || IsListedOnly(Figure))
    return nullptr;
  std::unique_ptr<TFigure> owned = std::move(fFigures[static_cast<size_t>(i)]);
  fFigures.erase(fFigures.begin() + i);
  owned->InDrawingList = 0;
  fIndex->Removed(Figure);
  Unselect(Figure);
  // Handed to a caller that may free it at once: no undo record may name it,
  // nor any figure it owns, any more. The drawing's own moves keep them.
  if (gKeepTakenInUndo == 0)
    FigureFreed(owned.get());
  return owned;
}

bool TVRDrawing::ListFigure(TFigure* Figure)
{
  if (!Figure || IndexOfFigure(Figure) >= 0)
    return false;
  fFigures.emplace_back(Figure);
  fListedOnly.insert(Figure);
  Figure->InDrawingList = 1;
  fIndex->Added(Figure, true);
  return true;
}

bool TVRDrawing::UnlistFigure(TFigure* Figure)
{
  if (!IsListedOnly(Figure))
    return false;
  const int32_t i = IndexOfFigure(Figure);
  if (i >= 0) {
    fFigures[static_cast<size_t>(i)].release();
    fFigures.erase(fFigures.begin() + i);
    Figure->InDrawingList = 0;
    fIndex->Removed(Figure);
  }
  fListedOnly.erase(Figure);
  Figure->Deselect();
  Unselect(Figure);
  FigureFreed(Figure);
  return true;
}

void TVRDrawing::HoldFigure(std::unique_ptr<TFigure> Figure)
{
  if (Figure)
    fHeld.push_back(std::move(Figure));
}

void TVRDrawing::DeleteFigure(TFigure* Figure)
{
  if (std::unique_ptr<TFigure> owned = TakeOutOfList(*this, Figure)) {
    DestroyFigure(std::move(owned));
    return;
  }
  for (size_t i = 0; i < fHeld.size(); ++i)
    if (fHeld[i].get() == Figure) {
      std::unique_ptr<TFigure> owned = std::move(fHeld[i]);
      fHeld.erase(fHeld.begin() + static_cast<std::ptrdiff_t>(i));
      DestroyFigure(std::move(owned));
      return;
    }
}

void TVRDrawing::DestroyFigure(std::unique_ptr<TFigure> Figure)
{
  if (!Figure)
    return;
  Figure->Deselect();
  FigureFreed(Figure.get());
  Figure.reset();
}

void TVRDrawing::FigureFreed(const TFigure* Figure)
{
  if (!Figure)
    return;
  std::vector<const TFigure*> tree{Figure};
  Figure->CollectOwnedFigures(tree);
  std::unordered_set<const TFigure*> all(tree.begin(), tree.end());
  ForgetAllInUndo(all);
  fSelection.erase(std::remove_if(fSelection.begin(), fSelection.end(),
                                  [&](const TFigure* f) { return all.count(f) > 0; }),
                   fSelection.end());
  fAnySelected = !fSelection.empty();
}

void TVRDrawing::Unselect(TFigure* Figure)
{
  fSelection.erase(std::remove(fSelection.begin(), fSelection.end(), Figure), fSelection.end());
  fAnySelected = !fSelection.empty();
}

void TVRDrawing::ForgetInUndo(const TFigure* Figure)
{
  for (auto& a : fUndoList)
    a->ForgetFigure(Figure);
}

void TVRDrawing::ScaleAllFigures(const TDoublePoint& Origin, double SX, double SY)
{
  AllGeometryChanged();
  // By index: a figure may put another one in its place while it scales.
  for (int32_t i = 0; i < FigureCount(); ++i)
    fFigures[static_cast<size_t>(i)]->Scale(Origin, SX, SY);
}

void TVRDrawing::PaintFigures(TVRDrawEngine&)
{
  // The figures only: their guide extras and the grips are drawn over the
  // cached page afterwards, so that they can be redrawn without the figures.
  DrawFigures(RangeCheck);
  DrawDetailWindow();
}

// ---------------------------------------------------------------------------
// Selection and grips
// ---------------------------------------------------------------------------

TFigure* TVRDrawing::GetSelected(int32_t Index) const
{
  if (Index < 0 || Index >= SelectedCount())
    return nullptr;
  return fSelection[static_cast<size_t>(Index)];
}

int32_t TVRDrawing::NextSelectionOrder() { return ++gSelectionOrder; }

TModPoint* TVRDrawing::NewGrip()
{
  // A place a removed grip left holds a grip made before: the caller sets
  // every field of it.
  if (!fFreeGrips.empty()) {
    TModPoint* g = fFreeGrips.back();
    fFreeGrips.pop_back();
    return g;
  }
  if (fGripFill == fGripFillEnd) {
    auto block = std::make_unique<TModPoint[]>(GripBlockSize);
    fGripFill = block.get();
    fGripFillEnd = fGripFill + GripBlockSize;
    const auto at = std::upper_bound(fGripBlocks.begin(), fGripBlocks.end(), fGripFill,
                                     [](const TModPoint* p, const std::unique_ptr<TModPoint[]>& b) {
                                       return std::less<const TModPoint*>()(p, b.get());
                                     });
    fGripBlocks.insert(at, std::move(block));
  }
  return fGripFill++;
}

bool TVRDrawing::HoldsGrip(const TModPoint* Grip) const
{
  if (!Grip)
    return false;
  // The block that starts last at or before the grip, if the grip lies in it.
  auto at = std::upper_bound(fGripBlocks.begin(), fGripBlocks.end(), Grip,
                             [](const TModPoint* p, const std::unique_ptr<TModPoint[]>& b) {
                               return std::less<const TModPoint*>()(p, b.get());
                             });
  if (at == fGripBlocks.begin())
    return false;
  --at;
  const auto start = reinterpret_cast<std::uintptr_t>(at->get());
  const auto p = reinterpret_cast<std::uintptr_t>(Grip);
  if (p - start >= GripBlockSize * sizeof(TModPoint) || (p - start) % sizeof(TModPoint) != 0)
    return false;
  return Grip->fSlot != TModPoint::NoSlot;
}

void TVRDrawing::ReleaseGrips() const
{
  fGrips.clear();
  fGripHoles = 0;
  fFreeGrips.clear();
  fGripFill = nullptr;
  fGripFillEnd = nullptr;
  // Up to this many blocks stay for the next grips (no grip is listed in
  // them now): a rectangle over a large drawing makes tens of thousands of
  // grips, and blocks made anew are memory the system hands out page by
  // page, each place written twice. The places are taken in address order.
  constexpr size_t KeptBlocks = 64;
  if (fGripBlocks.size() > KeptBlocks)
    fGripBlocks.resize(KeptBlocks);
  fFreeGrips.reserve(fGripBlocks.size() * GripBlockSize);
  for (auto b = fGripBlocks.rbegin(); b != fGripBlocks.rend(); ++b)
    for (size_t i = GripBlockSize; i-- > 0;)
      fFreeGrips.push_back(&(*b)[i]);
}

TModPoint* TVRDrawing::AddModPoint(TFigure* Figure, int32_t Kind, bool Blink, bool DetailOnly, int32_t Data1,
                                   int32_t Data2, int32_t Index, double X, double Y, int32_t Size, TColor Color,
                                   uint8_t Shape)
{
  TModPoint* g = NewGrip();
  // Every field is set here, those a new grip starts with too: the place
  // may hold a removed grip.
  g->Owner = Figure;
  g->Kind = Kind;
  g->Blink = Blink;
  g->DetailOnly = DetailOnly;
  g->Data1 = Data1;
  g->Data2 = Data2;
  g->Index = Index;
  g->X = X;
  g->Y = Y;
  g->Z = 0;
  g->Size = Size;
  g->Color = Color;
  g->Shape = Shape;
  g->Visible = true;
  g->fSlot = static_cast<uint32_t>(fGrips.size());
  fGrips.push_back(g);
  return g;
}

void TVRDrawing::RemoveModPoint(TModPoint* Grip)
{
  if (!HoldsGrip(Grip))
    return;
  fGrips[Grip->fSlot] = nullptr;
  Grip->fSlot = TModPoint::NoSlot;
  fFreeGrips.push_back(Grip);
  // With the last grip gone its storage goes too.
  if (++fGripHoles == fGrips.size())
    ReleaseGrips();
}

void TVRDrawing::CompactGrips() const
{
  if (fGripHoles == 0)
    return;
  fGrips.erase(std::remove(fGrips.begin(), fGrips.end(), nullptr), fGrips.end());
  for (size_t i = 0; i < fGrips.size(); ++i)
    fGrips[i]->fSlot = static_cast<uint32_t>(i);
  fGripHoles = 0;
}

int32_t TVRDrawing::ModPointCount() const
{
  CompactGrips();
  return static_cast<int32_t>(fGrips.size());
}

// ---------------------------------------------------------------------------
// Undo
// ---------------------------------------------------------------------------

TUndoAction* TVRDrawing::GetUndoAction(int32_t Index) const
{
  if (Index < 0 || Index >= UndoListCount())
    return nullptr;
  return fUndoList[static_cast<size_t>(Index)].get();
}

void TVRDrawing::PushUndo(std::unique_ptr<TUndoAction> Action)
{
  if (!Action)
    return;
  // Undone actions can no longer be redone once something new is recorded.
  while (fUndoPosition > 0 && !fUndoList.empty()) {
    std::unique_ptr<TUndoAction> a = std::move(fUndoList.front());
    fUndoList.erase(fUndoList.begin());
    --fUndoPosition;
    FreeUndoAction(std::move(a), false);
  }
  fUndoPosition = 0;
  fUndoList.insert(fUndoList.begin(), std::move(Action));
  while (UndoCount > 0 && UndoListCount() > UndoCount) {
    std::unique_ptr<TUndoAction> a = std::move(fUndoList.back());
    fUndoList.pop_back();
    FreeUndoAction(std::move(a), false);
  }
}

void TVRDrawing::PushInsertUndo(TFigure* Figure, int32_t Chain)
{
  if (!RecordUndo() || !Figure)
    return;
  auto action = std::make_unique<TUndoAction>(ukInsert);
  action->Figures.push_back(Figure);
  action->Chain = Chain;
  ++Figure->UndoRefCount;
  PushUndo(std::move(action));
}

void TVRDrawing::FreeUndoAction(std::unique_ptr<TUndoAction> Action, bool FreeFigures)
{
  if (!Action)
    return;
  // Each figure knows whether it is in the list: an action dropping off a
  // full list costs what the action holds, not what the drawing holds.
  auto isInList = [&](const TFigure* f) { return IsInFigureList(f); };
  std::unordered_set<const TFigure*> doomed;
  auto release = [&](TFigure* f, bool skipInList) {
    if (!f || doomed.count(f))
      return;
    if (skipInList && isInList(f))
      return;
    if (f->UndoRefCount > 0)
      --f->UndoRefCount;
    // A deleted figure that no record holds any more is unreachable: it is
    // freed now rather than kept until the drawing goes.
    if (!f->Deleted || (!FreeFigures && f->UndoRefCount != 0))
      return;
    if (isInList(f))
      return;
    doomed.insert(f);
  };
  switch (Action->Kind) {
  case ukInsert:
  case ukDelete:
    for (TFigure* f : Action->Figures)
      release(f, Action->Kind == ukInsert);
    break;
  case ukReplace:
    for (TFigure* f : Action->Figures)
      release(f, false);
    for (size_t i = 0; i < Action->Before.size(); ++i)
      release(TUndoAction::FigureOf(Action->Before, i), false);
    break;
  case ukGroup:
  case ukUngroup:
    // A dissolved group out of the figure list owns none of its former
    // members: once no record holds it, it goes alone.
    for (TFigure* f : Action->Figures) {
      auto* g = dynamic_cast<TFigureGrp*>(f);
      if (!g || doomed.count(g))
        continue;
      if (g->UndoRefCount > 0)
        --g->UndoRefCount;
      if (!g->Dissolved || (!FreeFigures && g->UndoRefCount != 0) || isInList(g))
        continue;
      doomed.insert(g);
    }
    break;
  default: break; // kind 0 records are owned by the action and go with it
  }
  Action.reset();
  if (doomed.empty())
    return;
  {
    std::vector<const TFigure*> owned;
    for (const TFigure* f : doomed)
      f->CollectOwnedFigures(owned);
    doomed.insert(owned.begin(), owned.end());
  }
  // Only figures the drawing keeps for undo are freed here.
  std::vector<std::unique_ptr<TFigure>> freeing;
  auto keep = std::stable_partition(fHeld.begin(), fHeld.end(),
                                    [&](const std::unique_ptr<TFigure>& h) { return doomed.count(h.get()) == 0; });
  for (auto it = keep; it != fHeld.end(); ++it)
    freeing.push_back(std::move(*it));
  fHeld.erase(keep, fHeld.end());
  ForgetAllInUndo(doomed);
  fSelection.erase(std::remove_if(fSelection.begin(), fSelection.end(),
                                  [&](const TFigure* f) { return doomed.count(f) > 0; }),
                   fSelection.end());
  // The records forgot the figures, so a figure held by several records is freed once.
  for (auto& f : freeing) {
    f->Deselect();
    f.reset();
  }
}

void TVRDrawing::ForgetAllInUndo(const std::unordered_set<const TFigure*>& Figures)
{
  auto forgetIn = [&](std::vector<TUndoEntry>& List) {
    for (TUndoEntry& e : List)
      if (auto* p = std::get_if<TFigure*>(&e); p && Figures.count(*p))
        *p = nullptr;
  };
  for (auto& a : fUndoList) {
    // A dissolved group of a group or ungroup step forgets the former members
    // that go, before the step itself forgets anything.
    if (a->Kind == ukGroup || a->Kind == ukUngroup)
      for (TFigure* f : a->Figures)
        if (auto* g = f && !Figures.count(f) ? dynamic_cast<TFigureGrp*>(f) : nullptr) {
          const TFigureList remembered = g->DissolvedMembers();
          for (TFigure* m : remembered)
            if (Figures.count(m))
              g->ForgetDissolvedMember(m);
        }
    for (TFigure*& f : a->Figures)
      if (f && Figures.count(f))
        f = nullptr;
    forgetIn(a->Before);
    forgetIn(a->After);
  }
}

void TVRDrawing::ClearUndo()
{
  while (!fUndoList.empty()) {
    std::unique_ptr<TUndoAction> a = std::move(fUndoList.front());
    fUndoList.erase(fUndoList.begin());
    FreeUndoAction(std::move(a), true);
  }
  fUndoPosition = 0;
}

// ---------------------------------------------------------------------------
// Map scale
// ---------------------------------------------------------------------------

void TVRDrawing::SetMapScale(long double Value)
{
  if (!std::isfinite(static_cast<double>(Value)) || Value < 0)
    return;
  if (Value == 0)
    Value = 1;
  const long double ratio = fMapScale / Value;
  fMapScale = Value;
  SetRulerScale(RulerMode == rmWorld, fMapScale);
  if (OnMapScaleChanged)
    OnMapScaleChanged(this);
  if (FigureCount() > 0 && RescaleToMap != rsNever) {
    bool scale = RescaleToMap == rsAlways;
    if (RescaleToMap == rsAskUser)
      scale = TUi::Current().MessageBox(
                  QStringLiteral("Vectrune will Rescale the drawing according to MapScale change."),
                  QStringLiteral("Vectrune"), ubYesNo, icQuestion) == uaYes;
    if (scale)
      ScaleAllFigures(static_cast<double>(ratio), static_cast<double>(ratio));
  }
  RepaintSurface();
  SettingChanged();
  NotifyUpdate(1);
}

bool TVRDrawing::CalibrateMapScale(const TDoublePoint& P1, const TDoublePoint& P2, double RealDistance)
{
  const double drawn = DistanceBetween(P1, P2, true);
  // A distance of 0 would make the scale infinite and a negative one would
  // mirror every figure: both are refused.
  if (!(drawn > 0) || !(RealDistance > 0) || !std::isfinite(drawn) || !std::isfinite(RealDistance))
    return false;
  const long double real = static_cast<long double>(RealDistance) * CalibrationUnitFactor(CalibrationUnit);
  SetMapScale(real / drawn);
  if (OnCalibrateLayer)
    OnCalibrateLayer(this, ActiveLayer(), static_cast<double>(real), drawn);
  return true;
}

// ---------------------------------------------------------------------------
// Host data and host-drawn figures
// ---------------------------------------------------------------------------

void TVRDrawing::ResetCustomStream()
{
  fCustomStream.reset();
  if (OnCustomStreamInit)
    OnCustomStreamInit(this);
}

bool TVRDrawing::DoUserDraw(const QString& CName, TCanvas* DC, int32_t Figure, bool isGrayed)
{
  bool drawed = false;
  if (OnUserDraw)
    OnUserDraw(this, CName, DC, Figure, isGrayed, drawed);
  return drawed;
}

bool TVRDrawing::DoUserHitTest(const QString& CName, int32_t Figure, double x, double y, bool& Test)
{
  bool tested = false;
  Test = false;
  if (OnUserHitTest)
    OnUserHitTest(this, CName, Figure, x, y, Test, tested);
  return tested;
}
