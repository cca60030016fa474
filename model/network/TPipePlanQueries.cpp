// The network as a storey plan reads it: the parts standing on its walls,
// and the segments, valves and appliances shown on its storey.

#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"

void TPipe::MovePartsToWall(const TNetPath* From, TNetPath* To, double Base, bool Reversed)
{
  for (auto& p : Parts)
    if (p->Wall == From) {
      p->Wall = To;
      p->WallOffset = Reversed ? Base - p->WallOffset : Base + p->WallOffset;
    }
}
