// Undo and redo of the drawing: walking the undo list, modify records and
// the figures that leave and re-enter the figure list.
//
// A figure taken out of the figure list by an undo or redo step stays owned
// by the drawing's held list (see TVRDrawing.h) until it comes back or the
// undo records that keep it are freed.

#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/control/TFigureIndex.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/foundation/VRRecords.h"

// ---------------------------------------------------------------------------
// Figures leaving and re-entering the list
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TVRDrawing::TakeHeldFigure(TFigure* Figure)
{
  for (size_t i = 0; i < fHeld.size(); ++i)
    if (fHeld[i].get() == Figure) {
      std::unique_ptr<TFigure> owned = std::move(fHeld[i]);
      fHeld.erase(fHeld.begin() + static_cast<std::ptrdiff_t>(i));
      return owned;
    }
  return nullptr;
}

void TVRDrawing::HoldOutOfList(TFigure* Figure)
{
  if (std::unique_ptr<TFigure> owned = TakeOutOfList(*this, Figure))
    HoldFigure(std::move(owned));
}

void TVRDrawing::PutBackFigure(TFigure* Figure, int32_t Position)
{
  if (!Figure || IndexOfFigure(Figure) >= 0)
    return;
  std::unique_ptr<TFigure> owned = TakeHeldFigure(Figure);
  if (!owned)
    return; // not ours any more: nothing to put back
  // A position beyond the end appends.
  const int32_t at = Position < 0 || Position > FigureCount() ? FigureCount() : Position;
  InsertFigure(at, std::move(owned));
}

void TVRDrawing::ReloadFigure(TFigure* Figure, TMemoryStream* Record)
{
  if (!Figure || !Record)
    return;
  Record->SetPosition(0);
  QString className;
  ReadStringZ(*Record, className);
  // A group refills its own members, so that they stay the same objects.
  auto* group = dynamic_cast<TFigureGrp*>(Figure);
  if (group)
    group->SetReloadMembers(true);
  try {
    Figure->LoadFromStream(*Record);
  } catch (...) {
    if (group)
      group->SetReloadMembers(false);
    throw;
  }
  if (group)
    group->SetReloadMembers(false);
  Figure->FreeRegion();
  Figure->SetModified();
  Figure->RebuildFill();
  // The grips stood where the figure was before.
  if (Figure->Selected())
    Figure->RebuildHandles();
}

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------

void TVRDrawing::AddModifyRecord(TUndoAction& Action, TFigure* Figure)
{
  if (!Figure)
    return;
  auto record = std::make_unique<TMemoryStream>();
  Figure->SaveToStream(*record);
  Action.Figures.push_back(Figure);
  Action.Before.emplace_back(std::move(record));
}

void TVRDrawing::PushModifyUndo(TFigure* Figure)
{
  if (!RecordUndo())
    return;
  auto action = std::make_unique<TUndoAction>(ukModify);
  if (Figure) {
    AddModifyRecord(*action, Figure);
  } else {
    // Lines joined to a selected figure follow it, so their ends are recorded too.
    auto add = [&](TFigure* f) {
      if (f && std::find(action->Figures.begin(), action->Figures.end(), f) == action->Figures.end())
        AddModifyRecord(*action, f);
    };
    // The selected marks are the truth; the selection list may not have
    // been rebuilt since they changed.
    std::vector<TFigure*> selection;
    CollectSelection(selection);
    for (TFigure* f : selection) {
      add(f);
      for (TFigure* j : f->Joins)
        add(j);
    }
  }
  PushUndo(std::move(action));
}

// ---------------------------------------------------------------------------
// Undo and redo
// ---------------------------------------------------------------------------

void TVRDrawing::Undo()
{
  CancelTool();
  if (OnCustomUndo) {
    OnCustomUndo(this, false);
    return;
  }
  if (fUndoList.empty() || fUndoPosition >= UndoListCount())
    return;
  if (OnBeforeUndo)
    OnBeforeUndo(this);
  TUndoAction& action = *fUndoList[static_cast<size_t>(fUndoPosition)];
  UndoAction(action);
  ++fUndoPosition;
  if (action.Chain == 1)
    Undo();
  if (OnAfterUndo)
    OnAfterUndo(this);
  RepaintSurface();
}

void TVRDrawing::Redo()
{
  CancelTool();
  if (OnCustomUndo) {
    OnCustomUndo(this, true);
    return;
  }
  if (fUndoList.empty() || fUndoPosition <= 0)
    return;
  --fUndoPosition;
  TUndoAction& action = *fUndoList[static_cast<size_t>(fUndoPosition)];
  RedoAction(action);
  if (action.Chain == 2)
    Redo();
  RepaintSurface();
}

void TVRDrawing::UndoAction(TUndoAction& Action)
{
  // Reloaded figures and members may take any outline: the index files
  // every figure anew at its next query.
  fIndex->Reset();
  const size_t n = Action.Figures.size();
  switch (Action.Kind) {
  case ukModify:
    // The first undo keeps the state it undoes, so that redo can restore it.
    if (Action.After.empty())
      for (TFigure* f : Action.Figures) {
        std::unique_ptr<TMemoryStream> record;
        if (f) {
          record = std::make_unique<TMemoryStream>();
          f->SaveToStream(*record);
        }
        Action.After.emplace_back(std::move(record));
      }
    for (size_t i = 0; i < n; ++i)
      ReloadFigure(Action.Figures[i], TUndoAction::RecordOf(Action.Before, i));
    break;
  case ukInsert:
    for (TFigure* f : Action.Figures) {
      if (!f)
        continue;
      f->Deselect();
      f->Deleted = 1;
      HoldOutOfList(f);
    }
    break;
  case ukDelete:
    // Last first: each figure returns to the position it had when it was
    // removed, after the ones removed later are back.
    for (size_t i = n; i-- > 0;) {
      TFigure* f = Action.Figures[i];
      if (!f)
        continue;
      f->Deleted = 0;
      PutBackFigure(f, f->StoredListPosition);
      f->MarkSelected();
      fAnySelected = true;
    }
    break;
  case ukOrder:
    // The moves are undone in the reverse of the order they were made in;
    // only that restores the drawing order exactly for every kind of move.
    for (size_t i = n; i-- > 0;) {
      TFigure* f = Action.Figures[i];
      const int32_t old = TUndoAction::PositionOf(Action.Before, i);
      const int32_t at = IndexOfFigure(f);
      if (!f || at < 0 || old < 0)
        continue;
      MoveFigureInList(at, old);
    }
    break;
  case ukReplace:
    // Figures: the old figures; Before: the new ones.
    for (size_t i = 0; i < Action.Before.size(); ++i)
      if (TFigure* f = TUndoAction::FigureOf(Action.Before, i)) {
        f->Deselect();
        f->Deleted = 1;
        HoldOutOfList(f);
      }
    for (size_t i = n; i-- > 0;) {
      TFigure* f = Action.Figures[i];
      if (!f)
        continue;
      f->Deleted = 0;
      PutBackFigure(f, f->StoredListPosition);
      f->MarkSelected();
      fAnySelected = true;
    }
    break;
  case ukGroup:
  case ukUngroup: GroupUndoStep(Action, false); break;
  case ukClip:
  case ukUnclip: ClipUndoStep(Action, false); break;
  default: break; // kinds this drawing cannot undo are passed over
  }
}

void TVRDrawing::RedoAction(TUndoAction& Action)
{
  fIndex->Reset();
  const size_t n = Action.Figures.size();
  switch (Action.Kind) {
  case ukModify:
    for (size_t i = 0; i < n; ++i)
      ReloadFigure(Action.Figures[i], TUndoAction::RecordOf(Action.After, i));
    break;
  case ukInsert:
    for (TFigure* f : Action.Figures) {
      if (!f)
        continue;
      f->Deleted = 0;
      PutBackFigure(f, FigureCount());
      f->MarkSelected();
      fAnySelected = true;
    }
    break;
  case ukDelete:
    for (TFigure* f : Action.Figures) {
      if (!f || IndexOfFigure(f) < 0)
        continue;
      f->Deleted = 1;
      f->StoredListPosition = IndexOfFigure(f);
      f->Deselect();
      HoldOutOfList(f);
    }
    break;
  case ukOrder:
    for (size_t i = 0; i < n; ++i) {
      TFigure* f = Action.Figures[i];
      const int32_t to = TUndoAction::PositionOf(Action.After, i);
      const int32_t at = IndexOfFigure(f);
      if (!f || at < 0 || to < 0)
        continue;
      MoveFigureInList(at, to);
    }
    break;
  case ukReplace:
    for (size_t i = 0; i < Action.Before.size(); ++i)
      if (TFigure* f = TUndoAction::FigureOf(Action.Before, i)) {
        f->Deleted = 0;
        PutBackFigure(f, FigureCount());
        f->MarkSelected();
        fAnySelected = true;
      }
    for (TFigure* f : Action.Figures) {
      if (!f || IndexOfFigure(f) < 0)
        continue;
      f->Deleted = 1;
      f->StoredListPosition = IndexOfFigure(f);
      f->Deselect();
      HoldOutOfList(f);
    }
    break;
  case ukGroup:
  case ukUngroup: GroupUndoStep(Action, true); break;
  case ukClip:
  case ukUnclip: ClipUndoStep(Action, true); break;
  default: break;
  }
}
