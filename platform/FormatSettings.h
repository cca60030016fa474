#pragma once
#include <QChar>
#include <QString>
#include <cstdint>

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

// Conversions through FormatSettings::Global().

/// The general form with 15 significant digits: trailing zeros dropped, the
/// decimal separator of the format, no thousands separators; scientific
/// ("1,5E20", "1E-6") for values of more than 15 integer digits or below 0.00001.
/// NaN and infinities give "NAN", "INF" and "-INF".
QString FloatToStr(double Value);
/// Fixed form with exactly Decimals decimals (halves away from zero on the
/// decimal digits), with thousands separators when Thousands is set.
QString FloatToStrFixed(double Value, int Decimals, bool Thousands = false);
/// Parses a typed number: blanks around it are ignored, "," and "." are both
/// taken as the decimal separator (at most one of them), an exponent "E" is
/// allowed; no thousands separators. False (Value unchanged) when S is not a number.
bool TryStrToFloat(const QString& S, double& Value);
/// TryStrToFloat, or Default.
double StrToFloatDef(const QString& S, double Default);
/// Decimal text of an integer.
QString IntToStr(int64_t Value);
/// Parses an optionally signed decimal integer with blanks around it; false
/// (Value unchanged) when S is not one or does not fit 32 bits.
bool TryStrToInt(const QString& S, int32_t& Value);
/// TryStrToInt, or Default.
int32_t StrToIntDef(const QString& S, int32_t Default);
