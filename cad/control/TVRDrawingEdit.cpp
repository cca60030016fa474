// Editing commands on the selection: selecting and deselecting layers,
// deleting, drawing order, alignment and distribution, styles and
// properties, locks, line-end joins, moving the whole drawing, and the name
// of a block file made from the selection.

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Ui.h"

namespace {

// A figure without a layer counts as visible, so callers can pass figures whose Layer is null.
bool OnHiddenLayer(const TFigure* Figure) { return Figure->Layer && Figure->Layer->State == lsHidden; }

} // namespace

// Rebuilds List from scratch: MarkedListFigures supplies the root figures and each root adds its
// own selected figures through CollectSelected. Commands that need this collected result call it,
// while others walk a copy of fSelection.
void TVRDrawing::CollectSelection(std::vector<TFigure*>& List) const
{
  List.clear();
  std::vector<TFigure*> roots;
  MarkedListFigures(roots);
  for (TFigure* f : roots)
    f->CollectSelected(List);
}

// ---------------------------------------------------------------------------
// Selecting layers
// ---------------------------------------------------------------------------

void TVRDrawing::SelectLayerFigures(int32_t LayerIndex)
{
  // The range test also covers index 0, which is accepted only if the drawing has at least one
  // layer.
  if (LayerIndex < 0 || LayerIndex >= LayerCount())
    return;
  const TLayer* layer = GetLayer(LayerIndex);
  for (auto& f : fFigures) {
    if (OnHiddenLayer(f.get()) || f->Attached)
      continue;
    // Index 0 stands for all layers, so the layer comparison is skipped for it; any other index
    // takes just the figures whose Layer is that very object.
    if (LayerIndex != 0 && f->Layer != layer)
      continue;
    // Figures already selected are passed over so that they keep their earlier SelectionOrder; new
    // ones are ranked after them.
    if (f->Selected() || f->Unselectable)
      continue;
    f->MarkSelected();
    f->SelectionOrder = NextSelectionOrder();
    fAnySelected = true;
  }
  RefreshSelection();
  SettingChanged();
}

void TVRDrawing::DeselectAll(int32_t LayerIndex)
{
  if (!DropSelection(LayerIndex))
    return;
  RefreshSelection();
  SettingChanged();
}

// Shared by DeselectAll, which adds the refresh and the notification. True means the request was
// valid and there was a selection to work on, not that a figure was actually deselected.
bool TVRDrawing::DropSelection(int32_t LayerIndex)
{
  // The selection order numbers only rank figures among one selection; the
  // counter is the figure base's and keeps counting.
  if (!fAnySelected || LayerIndex < 0 || LayerIndex >= LayerCount())
    return false;
  // The flag is cleared first and raised again in the loop if a root on another layer is still
  // selected. With figures selected on layers 1 and 2, dropping layer 1 leaves it true; dropping
  // layer 0 leaves it false.
  fAnySelected = false;
  const TLayer* layer = GetLayer(LayerIndex);
  std::vector<TFigure*> roots;
  MarkedListFigures(roots);
  for (TFigure* f : roots) {
    if (LayerIndex == 0 || f->Layer == layer)
      f->Deselect();
    else if (f->Selected())
      fAnySelected = true;
  }
  // The list drops what left the selection, so that what runs before the
  // next refresh does not see those figures.
  fSelection.erase(std::remove_if(fSelection.begin(), fSelection.end(), [](const TFigure* f) { return !f->Selected(); }),
                   fSelection.end());
  return true;
}

void TVRDrawing::InvertSelection()
{
  // With nothing selected the command does nothing, so it does not act as "select all".
  if (!fAnySelected)
    return;
  // Figures the user cannot see or select are left alone, so that a
  // following Delete never removes what the user did not pick.
  for (auto& f : fFigures) {
    if (OnHiddenLayer(f.get()) || f->Unselectable)
      continue;
    if (f->Selected()) {
      f->Deselect();
    } else {
      // Newly selected figures receive fresh order numbers in list order, as in
      // SelectLayerFigures.
      f->MarkSelected();
      f->SelectionOrder = NextSelectionOrder();
    }
  }
  RefreshSelection();
  fAnySelected = true;
  RepaintSurface();
  SettingChanged();
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

void TVRDrawing::DeleteSelection()
{
  if (fSelection.empty())
    return;
  // The first selected figure decides the path: if it has an owner, the deletion is handled as a
  // change to that owner instead of a removal from the figure list.
  if (fSelection.front()->Owner) {
    DeleteAttachedSelection();
    return;
  }
  const bool recording = RecordUndo();
  std::unique_ptr<TUndoAction> action;
  if (recording)
    action = std::make_unique<TUndoAction>(ukDelete);
  // The walk uses a copy because deselecting, removing and the event handlers may change
  // fSelection while the loop is running.
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    // A figure deleted (and freed) earlier in this walk is no longer listed.
    const int32_t position = IndexOfFigure(f);
    if (position < 0 || !f->Selected() || IsListedOnly(f))
      continue;
    // Deletion is allowed unless the handler clears the flag; a refusal keeps that one figure and
    // the loop goes on with the next.
    bool canDelete = true;
    if (OnBeforeDelete)
      OnBeforeDelete(this, f, canDelete);
    if (!canDelete)
      continue;
    f->Deselect();
    f->Deleted = 1;
    // Ownership leaves the figure list here and must end up in one of two places: HoldFigure when
    // undo is recorded, or DestroyFigure when it is not.
    std::unique_ptr<TFigure> owned = TakeOutOfList(*this, f);
    if (recording) {
      // The action stores a plain pointer, so the figure has to outlive this call. UndoRefCount
      // notes that an undo step refers to it, and HoldFigure takes over the ownership.
      action->Figures.push_back(f);
      ++f->UndoRefCount;
      // The position is the one at the moment of removal, after earlier deletions closed their
      // gaps. Deleting neighbours at 2 and then 3 stores 2 and 2, so the positions fit only if the
      // figures are put back in reverse order.
      f->StoredListPosition = position;
      HoldFigure(std::move(owned));
    } else {
      DestroyFigure(std::move(owned));
    }
    if (OnAfterDelete)
      OnAfterDelete(this);
  }
  // A step in which every figure was refused would undo nothing.
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  RefreshSelection();
  RepaintSurface();
  NotifyUpdate(1);
}

// Deletes selected figures that are attached to one owner. The owner of the first selected figure
// is used; selected figures with another owner, or none, are skipped.
void TVRDrawing::DeleteAttachedSelection()
{
  if (fSelection.empty())
    return;
  TFigure* owner = fSelection.front()->Owner;
  if (!owner)
    return;
  // The owner is recorded before the first Detach, so that the undo step holds it with its
  // attached figures still in place.
  if (RecordUndo())
    PushModifyUndo(owner);
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    if (f->Owner != owner)
      continue;
    // Detach hands the figure back to the figure list, from which it is freed.
    if (owner->Detach(f))
      DeleteFigure(f);
  }
  // The owner is reported once after the loop, however many figures were detached from it.
  if (OnFigureModify)
    OnFigureModify(this, owner);
  RefreshSelection();
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Drawing order
// ---------------------------------------------------------------------------

void TVRDrawing::ChangeOrder(uint8_t Kind)
{
  if (!fAnySelected)
    return;
  const bool recording = RecordUndo();
  // The action is created even when undo is off, because the move helper below writes to it; it is
  // then simply dropped.
  auto action = std::make_unique<TUndoAction>(ukOrder);
  // The pointer is fetched before the list changes, since From names a different figure
  // afterwards. Each move is logged as its own From and To pair, valid for the list as it stood at
  // that step.
  auto move = [&](int32_t From, int32_t To) {
    TFigure* f = fFigures[static_cast<size_t>(From)].get();
    MoveFigureInList(From, To);
    action->Figures.push_back(f);
    action->Before.emplace_back(From);
    action->After.emplace_back(To);
  };
  const int32_t n = FigureCount();
  // Kind 1 sends the selected figures to the end of the list and kind 2 moves them one place
  // towards the start. Both walk upwards from index 0.
  if (Kind == 1 || Kind == 2) {
    int32_t s = 0;
    // Selected figures stuck at the bottom block the ones above them, so that
    // selected figures keep their order among themselves.
    int32_t floor = 0;
    for (int32_t i = 0; i < n; ++i) {
      // Each figure sent to the end shifts the rest down by one, and s makes up for that. In A B C
      // D with A and C selected, A moves from 0 to 3, then C is found at 2 - 1 = 1 and moves to 3,
      // giving B D A C.
      const int32_t p = i - s;
      if (!fFigures[static_cast<size_t>(p)]->Selected())
        continue;
      if (Kind == 1) {
        move(p, FigureCount() - 1);
        ++s;
      } else if (p > floor) {
        move(p, p - 1);
      } else {
        // The figure cannot move, so the lowest free place is now just above it. In A B C D with
        // A, B and D selected, floor becomes 1, then 2, and D moves from 3 to 2.
        floor = p + 1;
      }
    }
  } else if (Kind == 0 || Kind == 3) {
    // The mirror image, walking down from the end: kind 0 sends figures to the start and kind 3
    // moves them one place towards the end, with ceiling in the role of floor.
    int32_t s = 0;
    int32_t ceiling = FigureCount() - 1;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t p = FigureCount() - 1 - j;
      // Figures already sent to the start push the rest up by s. In A B C D with B and D selected,
      // D goes to 0, then B is found at 1 + 1 = 2 and goes to 0, giving B D A C. For kind 3, s
      // stays 0.
      const int32_t at = p + s;
      if (at < 0 || at >= FigureCount() || !fFigures[static_cast<size_t>(at)]->Selected())
        continue;
      if (Kind == 0) {
        move(at, 0);
        ++s;
      } else if (p < ceiling) {
        move(p, p + 1);
      } else {
        ceiling = p - 1;
      }
    }
  }
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Alignment and distribution
// ---------------------------------------------------------------------------

void TVRDrawing::AlignSelection(uint8_t VertKind, uint8_t HorzKind)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  const size_t n = figures.size();
  if (n < 2)
    return;
  // The reference is the first collected figure marked FirstSelected, or the first collected
  // figure if none is marked. The alignment loop further down leaves it in place.
  TFigure* reference = figures.front();
  for (TFigure* f : figures)
    if (f->FirstSelected) {
      reference = f;
      break;
    }
  TDoubleRect r{};
  reference->GetBoundsRect(r);
  if (RecordUndo())
    PushModifyUndo(nullptr);

  auto bounds = [](TFigure* f) {
    TDoubleRect b{};
    f->GetBoundsRect(b);
    return b;
  };
  // Spreads the centres of the other figures evenly between those of A and B.
  auto distribute = [&](bool alongY) {
    if (n < 3)
      return;
    // The key picks the two outer figures, while the spacing itself is computed from centres. The
    // outer figures are not moved.
    auto key = [&](TFigure* f) { return alongY ? bounds(f).Top : bounds(f).Right; };
    auto centre = [&](TFigure* f) {
      const TDoubleRect b = bounds(f);
      return alongY ? (b.Top + b.Bottom) / 2 : (b.Left + b.Right) / 2;
    };
    TFigure* a = figures.front();
    TFigure* b = figures.front();
    for (TFigure* f : figures) {
      if (key(f) > key(a))
        a = f;
      if (key(f) < key(b))
        b = f;
    }
    const double cA = centre(a), cB = centre(b);
    // There are n slots with n - 1 gaps. Four figures with outer centres at 10 and 70 give a step
    // of 20 and slots at 10, 30, 50 and 70.
    const double step = (cA - cB) / static_cast<double>(n - 1);
    std::vector<double> pos(n);
    std::vector<bool> taken(n, false);
    for (size_t i = 0; i < n; ++i) {
      const double offset = static_cast<double>(i) * step;
      // Along Y the offset from the first slot is rounded to a whole number; along X it is kept
      // exact. With a step of 3.33 the Y offsets are 3 and 7, the X offsets 3.33 and 6.67.
      pos[i] = cB + (alongY ? static_cast<double>(Round(offset)) : offset);
    }
    for (TFigure* f : figures) {
      if (f == a || f == b)
        continue;
      const double c = centre(f);
      size_t best = 0;
      // Slots 0 and n - 1 belong to the outer figures, so only the inner ones are searched for the
      // nearest free slot. Index 0 can therefore serve as "none found".
      for (size_t k = 1; k + 1 < n; ++k)
        if (!taken[k] && (best == 0 || std::fabs(pos[k] - c) < std::fabs(pos[best] - c)))
          best = k;
      // Slots run out only when all keys are equal, because a and b are then the same figure and n
      // - 1 figures share n - 2 inner slots. The step is 0 in that case, so slot 1 is at the same
      // place as the others.
      if (best == 0)
        best = 1;
      else
        taken[best] = true;
      if (alongY)
        f->Move(0, pos[best] - c);
      else
        f->Move(pos[best] - c, 0);
    }
  };
  // Value 4 means distribution: HorzKind 4 spreads along Y and VertKind 4 along X. The switches
  // below give no shift for it.
  if (HorzKind == 4)
    distribute(true);
  if (VertKind == 4)
    distribute(false);

  // Kinds 1 and 2 swap sides when the zero corner changes. For a reference from 10 to 30 and a
  // figure from 40 to 50, VertKind 1 moves by 10 - 40 = -30 with zero at the top, and by 30 - 50 =
  // -20 otherwise.
  const bool yDown = VerticalZero() == vzTop;
  const bool xRight = HorizontalZero() == vzLeft;
  for (TFigure* f : figures) {
    if (f == reference)
      continue;
    const TDoubleRect b = bounds(f);
    double dy = 0, dx = 0;
    switch (VertKind) {
    case 1: dy = yDown ? r.Top - b.Top : r.Bottom - b.Bottom; break;
    case 2: dy = yDown ? r.Bottom - b.Bottom : r.Top - b.Top; break;
    case 3: dy = (r.Top + r.Bottom) / 2 - (b.Top + b.Bottom) / 2; break;
    default: break;
    }
    switch (HorzKind) {
    case 1: dx = xRight ? r.Left - b.Left : r.Right - b.Right; break;
    case 2: dx = xRight ? r.Right - b.Right : r.Left - b.Left; break;
    case 3: dx = (r.Left + r.Right) / 2 - (b.Left + b.Right) / 2; break;
    default: break;
    }
    if (VertKind >= 1 && VertKind <= 3)
      f->Move(0, dy);
    if (HorzKind >= 1 && HorzKind <= 3)
      f->Move(dx, 0);
  }
  NotifyUpdate(1);
  RepaintSurface();
}

// ---------------------------------------------------------------------------
// Styles, properties and locks
// ---------------------------------------------------------------------------

void TVRDrawing::SetSelectionStyle(uint8_t Index, int32_t Value)
{
  if (!fAnySelected)
    return;
  PushModifyUndo(nullptr);
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    f->SetStyleValue(Index, Value);
    if (OnFigureModify)
      OnFigureModify(this, f);
  }
  RepaintSurface();
  NotifyUpdate(1);
}

// Offers the value to the selected figures first; if none takes it, or nothing is selected, it
// changes the drawing's Font instead.
void TVRDrawing::SetSelectionProperty(uint8_t Id, const QString& Text, double Value, uint8_t ByteValue, bool Flag)
{
  if (!fSelection.empty())
    PushModifyUndo(nullptr);
  bool taken = false;
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    // SetPropertyValue takes the flag and the byte before the number, unlike this method's own
    // parameter order.
    if (f->SetPropertyValue(Id, Text, Flag, ByteValue, Value))
      taken = true;
    if (OnFigureModify)
      OnFigureModify(this, f);
  }
  if (taken) {
    RepaintSurface();
    SettingChanged();
    return;
  }
  // No selected figure knows the property: it is meant for new texts.
  auto setStyle = [this](uint8_t Bit, bool On) {
    Font.Style = static_cast<TFontStyles>(On ? (Font.Style | Bit) : (Font.Style & ~Bit));
  };
  switch (Id) {
  case 7: Font.Name = Text; break;
  case 9: Font.Charset = static_cast<uint8_t>(Round(Value)); break;
  case 10: Font.Color = static_cast<TColor>(Round(Value)); break;
  // Id 11 replaces the whole style with the low four bits of ByteValue, whereas ids 12 to 15 set
  // or clear a single style bit and keep the others.
  case 11: Font.Style = static_cast<TFontStyles>(ByteValue & 0x0F); break;
  case 12: setStyle(fsBold, Flag); break;
  case 13: setStyle(fsItalic, Flag); break;
  case 14: setStyle(fsUnderline, Flag); break;
  case 15: setStyle(fsStrikeOut, Flag); break;
  default: break;
  }
  RepaintSurface();
  SettingChanged();
  NotifyUpdate(1);
}

// Works on the collected selection and sets the flag directly, without an undo step, repaint or
// notification.
void TVRDrawing::SetSelectionMoveLock(bool Flag)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  for (TFigure* f : figures)
    f->Locked = Flag ? 1 : 0;
}

void TVRDrawing::SetSelectionHandleLock(bool Flag)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  for (TFigure* f : figures)
    f->HandlesLocked = Flag ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Line-end joins
// ---------------------------------------------------------------------------

void TVRDrawing::JoinLineEnd(TFigure* Figure, int32_t PointNo, const TDoublePoint& Point)
{
  auto* line = dynamic_cast<TLine*>(Figure);
  if (line) {
    // Point 1 is the start of the line. The end is the last point for a polyline and point 2 for
    // any other line; other point numbers join nothing.
    const bool polyline = Figure->ClassType().InheritsFrom(QStringLiteral("TPolyline"));
    for (int32_t i = FigureCount() - 1; i >= 0; --i) {
      TFigure* f = fFigures[static_cast<size_t>(i)].get();
      // The line itself is left out, as its own end point could otherwise count as a hit on it.
      if (f == Figure || !f->HitTest(Point.X, Point.Y))
        continue;
      if (PointNo == 1)
        line->SetStartJoin(f);
      else if ((polyline && PointNo == Figure->PointCount) || (!polyline && PointNo == 2))
        line->SetEndJoin(f);
    }
  }
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::JoinSelectedLineEnds()
{
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    if (!dynamic_cast<TLine*>(f))
      continue;
    // JoinLineEnd already repaints and notifies on each call, so two selected lines produce four
    // notifications here plus the one at the end.
    JoinLineEnd(f, 1, f->GetPoint(1));
    JoinLineEnd(f, f->PointCount, f->GetPoint(f->PointCount));
  }
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::ClearSelectedJoins()
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  for (TFigure* f : figures)
    if (auto* line = dynamic_cast<TLine*>(f))
      line->ClearJoins();
  RepaintSurface();
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Moving the whole drawing
// ---------------------------------------------------------------------------

void TVRDrawing::MoveAll(double DX, double DY)
{
  AllGeometryChanged();
  if (OnBeforeMoveAll)
    OnBeforeMoveAll(this, DX, DY);
  // The test comes after OnBeforeMoveAll, so that handler also runs for a zero move, while
  // OnAfterMoveAll does not.
  if (DX == 0 && DY == 0)
    return;
  // Every figure moves, so every figure is recorded: undo puts them all back.
  if (RecordUndo()) {
    auto action = std::make_unique<TUndoAction>(ukModify);
    for (auto& f : fFigures)
      AddModifyRecord(*action, f.get());
    if (!action->Figures.empty())
      PushUndo(std::move(action));
  }
  // The loop goes by index and reads the count anew each time, so a handler that changes the
  // figure list does not leave it with a dangling iterator.
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    f->Move(DX, DY);
    if (OnFigureMoved)
      OnFigureMoved(this, f, DX, DY);
  }
  if (OnAfterMoveAll)
    OnAfterMoveAll(this, DX, DY);
  NotifyUpdate(1);
}

void TVRDrawing::CenterOnPage()
{
  AllGeometryChanged();
  TDoubleRect r;
  GetDrawingExtents(r);
  // The shift is the page centre minus the centre of the drawing's extents: on a page 200 wide, a
  // drawing from 20 to 80 moves by 100 - 50 = 50.
  const double dx = WorkWidth() / 2 - (r.Left + r.Right) / 2;
  const double dy = WorkHeight() / 2 - (r.Bottom + r.Top) / 2;
  // Stored before MoveAll, so the handlers that MoveAll calls already see the new value.
  LastPageMove = DoublePoint(dx, dy);
  MoveAll(dx, dy);
}

// ---------------------------------------------------------------------------
// Block file name
// ---------------------------------------------------------------------------

QString TVRDrawing::AskBlockFileName(const QString& Folder)
{
  // Returns an empty string when the user cancels, enters an unusable name or declines to replace
  // a file. No file is written here; the result is just a path.
  TUi& ui = TUi::Current();
  QString name;
  if (!ui.InputQuery(QStringLiteral("Make Block"), QStringLiteral("Block Name"), name))
    return QString();
  // Trimming comes before the checks, so a name made of blanks is refused as empty.
  name = name.trimmed();
  // The name names a file in the block folder, nothing outside it.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QStringLiteral("..")) || name.contains(QChar(0))) {
    ui.MessageBox(QStringLiteral("Invalid block name: \"%1\"").arg(name), QStringLiteral("Make Block"), ubOK,
                  icError);
    return QString();
  }
  // The extension is added to whatever was typed: "door" becomes door.vrb in Folder, and
  // "door.vrb" becomes door.vrb.vrb.
  const QString path = QDir(Folder).filePath(name + QStringLiteral(".vrb"));
  if (QFileInfo::exists(path) &&
      ui.MessageBox(QStringLiteral("The block file \"%1\" already exists. Replace it?").arg(path),
                    QStringLiteral("Make Block"), ubYesNo, icQuestion) != uaYes)
    return QString();
  return path;
}

// ---------------------------------------------------------------------------
// Class commands
// ---------------------------------------------------------------------------

bool TVRDrawing::ApplyToSelectedOfClass(const QString& ClassName, const std::function<void(TFigure*)>& Change)
{
  // All matching figures share one action, so a single undo step reverts the whole command.
  auto action = std::make_unique<TUndoAction>(ukModify);
  const bool recording = RecordUndo();
  bool any = false;
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    // InheritsFrom also accepts classes derived from ClassName.
    if (!f->ClassType().InheritsFrom(ClassName))
      continue;
    // The record must be made before Change runs, since it has to hold the figure's old state.
    if (recording)
      AddModifyRecord(*action, f);
    Change(f);
    any = true;
    NotifyUpdate(1);
  }
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  RepaintSurface();
  // Tells whether a figure of the class was found, not whether Change altered anything.
  return any;
}
