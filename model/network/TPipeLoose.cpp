// Loose segments: pieces of pipe that end nowhere and feed nothing, which the
// project offers to delete before it is checked or printed.

#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"

bool TPipe::IsLooseSegment(const TPipePath* Path) const
{
  if (!Path || Path->LoadUnits != 0 || Path->ExtraFlow != 0)
    return false;
  for (const auto& part : Parts)
    if (part->Path == Path && part->IsDevice())
      return false;
  const TPipeKnot* end = Path->GetEndKnot();
  return end && end->GetPathCount() <= 1;
}

bool TPipe::HasLooseSegments()
{
  for (const auto& path : Paths)
    if (IsLooseSegment(path.get()))
      return true;
  return false;
}

void TPipe::DeleteLooseSegments()
{
  for (size_t i = Paths.size(); i-- > 0;) {
    if (i >= Paths.size() || !IsLooseSegment(Paths[i].get()))
      continue;
    TPipePath* path = Paths[i].get();
    TPipeKnot* end = path->GetEndKnot();
    DeletePath(path);
    if (end && end != RootKnot && end->GetPathCount() == 0)
      DeleteKnot(end);
    Recalculate(true, false);
    // A run the deletion left dangling is loose now: look again from the end.
    if (HasLooseSegments())
      i = Paths.size();
  }
}
