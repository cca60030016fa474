#pragma once
// The program-wide values that the project, the plans and the network share
// during a run: the loading flag, the landing statistics, the building
// height, the plan override of NetById and the output-copy flag. One object,
// so tests can reset it.

#include <cstdint>

class IPlan;

/// Program-wide values of the project model.
struct OxContext {
  /// 1 while a project file is being read; plans and the network skip their
  /// change work while it is set.
  uint8_t Loading = 0;
  /// The largest number of shared landings on one storey.
  int32_t MaxSharedLandings = 0;
  /// Some storey has more than one shared landing.
  bool MultipleSharedLandings = false;
  /// Height of the building in cm: the depth of the basements plus the
  /// height of the storeys from the ground storey up.
  int32_t BuildingHeight = 0;
  /// While set, NetById answers this plan whatever id it is asked for (the
  /// sheet layout sets it while it copies a plan with its installation).
  IPlan* NetByIdOverride = nullptr;
  /// 1 while the sheets draw an output copy of a plan.
  uint8_t OutputCopy = 0;

  /// The one instance of the program.
  static OxContext& Global();
  /// Every value back to its start value.
  static void Reset();
};
