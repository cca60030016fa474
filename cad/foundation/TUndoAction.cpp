/*
 * Gives checked access to the mixed entries of an undo record and finds or clears references to a
 * figure in its three lists. The accessors answer a neutral value instead of failing on a wrong
 * index or entry type, so callers must test the result.
 */
#include "cad/foundation/TUndoAction.h"

TUndoAction::TUndoAction(uint8_t AKind) : Kind(AKind) {}

TUndoAction::~TUndoAction() = default;

TFigure* TUndoAction::FigureOf(const std::vector<TUndoEntry>& List, size_t Index)
{
  if (Index >= List.size())
    return nullptr;
  const auto* f = std::get_if<TFigure*>(&List[Index]);
  // Also nullptr for an entry that ForgetFigure has cleared.
  return f ? *f : nullptr;
}

int32_t TUndoAction::PositionOf(const std::vector<TUndoEntry>& List, size_t Index)
{
  if (Index >= List.size())
    return -1;
  const auto* p = std::get_if<int32_t>(&List[Index]);
  return p ? *p : -1;
}

TMemoryStream* TUndoAction::RecordOf(const std::vector<TUndoEntry>& List, size_t Index)
{
  if (Index >= List.size())
    return nullptr;
  const auto* r = std::get_if<std::unique_ptr<TMemoryStream>>(&List[Index]);
  return r ? r->get() : nullptr;
}

bool TUndoAction::Holds(const TFigure* Figure) const
{
  // Cleared entries stay in the lists as nullptr, so without this test a null Figure would be
  // found among them.
  if (!Figure)
    return false;
  for (const TFigure* f : Figures)
    if (f == Figure)
      return true;
  for (const auto* list : {&Before, &After})
    for (const TUndoEntry& e : *list)
      if (const auto* f = std::get_if<TFigure*>(&e); f && *f == Figure)
        return true;
  return false;
}

void TUndoAction::ForgetFigure(const TFigure* Figure)
{
  if (!Figure)
    return;
  for (TFigure*& f : Figures)
    if (f == Figure)
      f = nullptr;
  for (auto* list : {&Before, &After})
    for (TUndoEntry& e : *list)
      if (auto* f = std::get_if<TFigure*>(&e); f && *f == Figure)
        *f = nullptr;
}
