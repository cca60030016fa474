#pragma once
#include <QChar>

/// The program-wide number format. Every number-to-text and text-to-number
/// conversion of the program reads it; the defaults are those of a Turkish
/// system (decimal comma, thousands dot). Tests pin it with ResetToDefaults.
struct FormatSettings {
  QChar DecimalSeparator = QLatin1Char(',');
  QChar ThousandSeparator = QLatin1Char('.');

  /// The one instance the whole program uses.
  static FormatSettings& Global();
  /// Back to the Turkish defaults.
  static void ResetToDefaults();
};
