/*
 * Creates the shared state on first use; resetting overwrites it in place, so references stay
 * valid.
 */
#include "cad/control/TSurfaceDragState.h"

TSurfaceDragState& TSurfaceDragState::Current()
{
  static TSurfaceDragState state;
  return state;
}

void TSurfaceDragState::Reset() { Current() = TSurfaceDragState{}; }
