// Groups and blocks of the drawing: grouping and dissolving the selection,
// their undo steps, and the selection saved as a block file.
//
// A group step (kind 4) and an ungroup step (kind 5) hold their groups with
// the figures' undo reference count. A group out of the figure list is kept
// in the held list; while it is dissolved it owns none of its former members
// (they are the drawing's), so freeing it never touches them.

#include <QFileInfo>
#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"

int32_t TVRDrawing::GroupSelection()
{
  AllGeometryChanged();
  std::vector<TFigure*> selection;
  CollectSelection(selection);
  if (selection.empty())
    return 0;
  // Only figures of the figure list become members; a selection of attached
  // figures alone makes no (empty) group.
  const bool anyListed = std::any_of(selection.begin(), selection.end(), [this](TFigure* f) {
    return IndexOfFigure(f) >= 0 && !IsListedOnly(f);
  });
  if (!anyListed)
    return 0;
  const bool recording = RecordUndo();
  std::unique_ptr<TUndoAction> action;
  if (recording)
    action = std::make_unique<TUndoAction>(ukGroup);
  auto group = std::make_unique<TFigureGrp>(GetLayer(0), this);

  // From the top down: the first selected figure met is the topmost member;
  // the group takes its place, just below the figure above it.
  TFigure* above = nullptr;
  bool topIsLast = false;
  bool foundTop = false;
  TLayer* bottomLayer = nullptr;
  TFigureOwnedList topDown;
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    // A figure the drawing does not own stays out of the group.
    if (!f->Selected() || IsListedOnly(f))
      continue;
    if (!foundTop) {
      foundTop = true;
      if (i == FigureCount() - 1)
        topIsLast = true;
      else
        above = fFigures[static_cast<size_t>(i) + 1].get();
    }
    f->Deselect();
    // Where undo puts it back.
    f->StoredListPosition = i;
    bottomLayer = f->Layer;
    topDown.push_back(TakeOutOfList(*this, f));
  }
  for (auto it = topDown.rbegin(); it != topDown.rend(); ++it)
    group->AddFigure(std::move(*it));
  group->Layer = bottomLayer;
  TFigureGrp* g = group.get();
  const int32_t at = topIsLast ? -1 : IndexOfFigure(above);
  if (at < 0)
    AddFigure(std::move(group));
  else
    InsertFigure(at, std::move(group));
  g->Select();
  if (recording) {
    action->Figures.push_back(g);
    ++g->UndoRefCount;
    PushUndo(std::move(action));
  }
  g->UpdateOutline();
  RepaintSurface();
  NotifyUpdate(1);
  return g->Identity;
}

void TVRDrawing::UngroupSelection()
{
  AllGeometryChanged();
  const bool recording = RecordUndo();
  std::unique_ptr<TUndoAction> action;
  if (recording)
    action = std::make_unique<TUndoAction>(ukUngroup);
  // From the top down. The members of a dissolved group are appended above
  // the index walked, so a group among them is not dissolved in this pass.
  for (int32_t i = FigureCount() - 1; i >= 0; --i) {
    if (i >= FigureCount())
      continue;
    auto* g = dynamic_cast<TFigureGrp*>(fFigures[static_cast<size_t>(i)].get());
    if (!g || !g->Selected() || g->NoUngroup || g->Dissolved)
      continue;
    g->Drawing = this;
    g->StoredListPosition = i;
    g->Ungroup();
    std::unique_ptr<TFigure> owned = TakeOutOfList(*this, g);
    // Taking the group off the selection list must not hide that its members
    // are selected now.
    fAnySelected = true;
    if (recording) {
      action->Figures.push_back(g);
      ++g->UndoRefCount;
      HoldFigure(std::move(owned));
    } else {
      DestroyFigure(std::move(owned));
    }
  }
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::GroupUndoStep(TUndoAction& Action, bool Redo)
{
  AllGeometryChanged();
  // Dissolves a group of the figure list: its members go back to the places
  // they had before they were grouped (Putback) or to the top (ungroup).
  auto dissolve = [this](TFigureGrp* g, bool Putback) {
    if (IndexOfFigure(g) < 0 || g->Dissolved)
      return;
    g->StoredListPosition = IndexOfFigure(g);
    g->Deselect();
    HoldOutOfList(g);
    TFigureOwnedList members = g->Dissolve();
    if (Putback)
      std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a->StoredListPosition < b->StoredListPosition;
      });
    for (auto& m : members) {
      TFigure* f = m.get();
      f->Drawing = this;
      const int32_t at = Putback ? f->StoredListPosition : FigureCount();
      InsertFigure(at < 0 ? FigureCount() : at, std::move(m));
      f->MarkSelected();
      fAnySelected = true;
    }
  };
  // Groups a dissolved group again at its stored place; members that are no
  // longer in the figure list are left out.
  auto regroup = [this](TFigureGrp* g) {
    if (!g->Dissolved)
      return;
    const TFigureList remembered = g->DissolvedMembers();
    for (TFigure* m : remembered)
      if (m)
        m->StoredListPosition = IndexOfFigure(m);
    TFigureOwnedList owned;
    for (TFigure* m : remembered) {
      if (!m)
        continue;
      m->Deselect();
      if (std::unique_ptr<TFigure> f = TakeOutOfList(*this, m))
        owned.push_back(std::move(f));
    }
    g->Regroup(std::move(owned));
    g->Deleted = 0;
    PutBackFigure(g, g->StoredListPosition);
    g->UpdateOutline();
    g->MarkSelected();
    fAnySelected = true;
  };
  const size_t n = Action.Figures.size();
  if (Action.Kind == ukGroup) {
    for (size_t k = 0; k < n; ++k) {
      auto* g = dynamic_cast<TFigureGrp*>(Action.Figures[Redo ? k : n - 1 - k]);
      if (!g)
        continue;
      if (Redo)
        regroup(g);
      else
        dissolve(g, true);
    }
    return;
  }
  if (Action.Kind != ukUngroup)
    return;
  for (size_t k = 0; k < n; ++k) {
    auto* g = dynamic_cast<TFigureGrp*>(Action.Figures[Redo ? k : n - 1 - k]);
    if (!g)
      continue;
    if (Redo)
      dissolve(g, false);
    else
      regroup(g);
  }
}

void TVRDrawing::SaveSelectionAsBlock(const QString& FileName)
{
  if (SelectedCount() > 1 || [this] {
        std::vector<TFigure*> marked;
        CollectSelection(marked);
        return marked.size() > 1;
      }())
    GroupSelection();
  // The marks are the truth: grouping changed them without rebuilding the list.
  std::vector<TFigure*> selection;
  CollectSelection(selection);
  if (selection.empty())
    return;
  TFigure* first = selection.front();
  TBlock block(nullptr, this);
  std::vector<TFigure*> members;
  if (auto* g = dynamic_cast<TFigureGrp*>(first)) {
    for (int32_t i = 0; i < g->MemberCount(); ++i)
      members.push_back(g->GetMember(i));
    block.GroupCombined = g->GroupCombined;
  } else {
    members.push_back(first);
  }
  const QString file = QFileInfo(FileName).fileName();
  block.BlockName = file.left(std::max<qsizetype>(0, file.size() - 4));
  // The members stay the drawing's: the block only writes them.
  WriteBlockFile(FileName, block, members);
}
