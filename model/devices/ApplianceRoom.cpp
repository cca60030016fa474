/*
 * Passes the appliance rules' questions about a room on to the plan's region and presets
 * ViaNeighbour and Stages before each query.
 */
#include "model/devices/ApplianceRoom.h"

bool TPlanApplianceRoom::ReachesKind(const TRoomKindSet& Kinds, bool& ViaNeighbour, QString& Reached)
{
  TNetRegion* other = nullptr;
  ViaNeighbour = false;
  if (!Room->ReachesRoomKind(Kinds, ViaNeighbour, nullptr, other))
    return false;
  // Without a neighbour the room itself matched.
  Reached = other ? other->GetCaption() : Room->GetCaption();
  return true;
}

bool TPlanApplianceRoom::VentedToOutside(bool AllowThrough, int32_t& Stages)
{
  Stages = 0;
  return Room->HasOutsideVent(AllowThrough, Stages, nullptr);
}

void TPlanApplianceRoom::AddVent()
{
  if (!Room->AddRoomVent(false))
    Room->AddRoomVent(true);
}
