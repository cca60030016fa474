/*
 * Holds one callback and one suspension depth in function-local statics, so both exist before
 * first use. Call runs the callback only at depth zero.
 */
#include "project/BeforeChangeHook.h"

namespace {
BeforeChangeHook::TCallback& HookCallback()
{
  static BeforeChangeHook::TCallback callback;
  return callback;
}
int& SuspendDepth()
{
  static int depth = 0;
  return depth;
}
}  // namespace

void BeforeChangeHook::Set(TCallback Callback) { HookCallback() = std::move(Callback); }

const BeforeChangeHook::TCallback& BeforeChangeHook::Get() { return HookCallback(); }

void BeforeChangeHook::Call()
{
  if (SuspendDepth() > 0 || !HookCallback())
    return;
  // A copy: the callback may point the hook elsewhere while it runs.
  const TCallback callback = HookCallback();
  callback();
}

bool BeforeChangeHook::Suspended() { return SuspendDepth() > 0; }

void BeforeChangeHook::Reset()
{
  HookCallback() = nullptr;
  SuspendDepth() = 0;
}

BeforeChangeHook::Suspend::Suspend() { ++SuspendDepth(); }

BeforeChangeHook::Suspend::~Suspend()
{
  // Reset may zero the depth inside a live scope; going to -1 here would make the next Suspend
  // ineffective.
  if (SuspendDepth() > 0)
    --SuspendDepth();
}
