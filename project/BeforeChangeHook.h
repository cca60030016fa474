#pragma once
// The program-wide before-modify hook. The main window points it at the
// active project's snapshot push; the project's commands, the plans and the
// network call it before they change a plan, the network or the plan
// figures. While a Suspend scope is alive the hook is not run (a command
// that makes several changes pushes one snapshot and suspends the rest).

#include <functional>

/// The one before-modify hook of the program.
class BeforeChangeHook {
public:
  using TCallback = std::function<void()>;

  /// Points the hook at Callback (empty: no hook).
  static void Set(TCallback Callback);
  /// The hook's callback (empty when none is set).
  static const TCallback& Get();
  /// Runs the hook unless it is empty or suspended.
  static void Call();
  /// True while some Suspend scope is alive.
  static bool Suspended();
  /// Forgets the callback and every suspension (tests, shutdown).
  static void Reset();

  /// While alive, Call runs nothing. Scopes nest.
  class Suspend {
  public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;
  };
};
