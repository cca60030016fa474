/*
 * Resets the shared context by assignment, so references to it stay valid.
 */
#include "project/OxContext.h"

OxContext& OxContext::Global()
{
  static OxContext context;
  return context;
}

void OxContext::Reset() { Global() = OxContext{}; }
