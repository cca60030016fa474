#include "platform/FormatSettings.h"

FormatSettings& FormatSettings::Global()
{
  static FormatSettings settings;
  return settings;
}

void FormatSettings::ResetToDefaults() { Global() = FormatSettings{}; }
