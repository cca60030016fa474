#pragma once
// The walk down the network that the downstream shifts share.

#include <unordered_set>
#include <vector>

#include "model/network/TPipe.h"

/// Visits Start and the segments below it, each once, depth first with a
/// stack (the segment pushed last is visited first). Visit(S, Next) does its
/// work on S and pushes onto Next the segments to go on with; a segment
/// pushed again after its visit is passed over, so links that meet again
/// cannot make the walk run for ever.
template <class TVisit>
void WalkDownstream(TPipePath* Start, TVisit&& Visit)
{
  std::vector<TPipePath*> next{Start};
  std::unordered_set<const TPipePath*> seen;
  while (!next.empty()) {
    TPipePath* s = next.back();
    next.pop_back();
    if (seen.insert(s).second)
      Visit(s, next);
  }
}
