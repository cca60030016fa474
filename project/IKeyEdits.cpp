/*
 * Key edits come from a cross-cast of the object itself, else from the installed provider, whose
 * result lives in Holder.
 */
#include "project/IKeyEdits.h"

#include "project/INetwork.h"
#include "project/IPlan.h"

IPlanKeyEdits* PlanKeyEdits(IPlan* Plan, std::unique_ptr<IPlanKeyEdits>& Holder)
{
  if (auto* own = dynamic_cast<IPlanKeyEdits*>(Plan))
    return own;
  // Assigning frees what Holder held, so a pointer from an earlier call dangles.
  Holder = Plan && TKeyEditProviders::Plan ? TKeyEditProviders::Plan(Plan) : nullptr;
  return Holder.get();
}

INetworkKeyEdits* NetworkKeyEdits(INetwork* Network, std::unique_ptr<INetworkKeyEdits>& Holder)
{
  if (auto* own = dynamic_cast<INetworkKeyEdits*>(Network))
    return own;
  Holder = Network && TKeyEditProviders::Network ? TKeyEditProviders::Network(Network) : nullptr;
  return Holder.get();
}
