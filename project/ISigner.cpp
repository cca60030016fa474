/*
 * Keeps the one program-wide signer pointer that Install sets and Current reads.
 */
#include "project/ISigner.h"

namespace {
ISigner*& Installed()
{
  static ISigner* signer = nullptr;
  return signer;
}
}  // namespace

ISigner* ISigner::Current() { return Installed(); }

void ISigner::Install(ISigner* Signer) { Installed() = Signer; }
