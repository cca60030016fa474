// Loose segments: pieces of pipe that end nowhere and feed nothing, which the
// project offers to delete before it is checked or printed.

#include <algorithm>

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
    TPipeKnot* start = path->GetStartKnot();
    TPipeKnot* end = path->GetEndKnot();
    DeletePath(path);
    // Nothing else meets a loose segment's end, so no continuation takes its
    // place; its knots go when no segment and no meter or regulator output uses them.
    for (TPipeKnot* k : {end, start})
      if (k && k != RootKnot && k->GetPathCount() == 0 &&
          std::none_of(Parts.begin(), Parts.end(), [k](const auto& p) { return p->OutKnot() == k; }))
        DeleteKnot(k);
    Recalculate(true, false);
    // A run the deletion left dangling is loose now: look again from the end.
    if (HasLooseSegments())
      i = Paths.size();
  }
}
