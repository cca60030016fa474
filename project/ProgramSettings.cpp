/*
 * Holds the single settings object, created on first use, whose current length scale both unit
 * conversions read at each call.
 */
#include "project/ProgramSettings.h"

ProgramSettings& ProgramSettings::Global()
{
  static ProgramSettings settings;
  return settings;
}

void ProgramSettings::Reset() { Global() = ProgramSettings{}; }

double ProgramSettings::CmToUnits(double Cm) { return Cm * 10.0 / Global().LengthScale; }

double ProgramSettings::UnitsToCm(double Units) { return Units * Global().LengthScale / 10.0; }
