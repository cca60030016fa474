/*
 * Turns numbers into text and back. The float writers take their separators from the one shared
 * settings object at each call, while the float parser takes comma or point whatever the settings
 * say. FloatToStr works on significant digits from DecimalDigits, FloatToStrFixed on the shortest
 * decimal text of the value. The Try functions set their result only on success, and the Def
 * functions build on that.
 */
#include "platform/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Built on first use and handed out by reference, so a changed separator shows in the next
// conversion.
FormatSettings& FormatSettings::Global()
{
  static FormatSettings settings;
  return settings;
}

// Assigns into the same object, so references from Global() stay valid.
void FormatSettings::ResetToDefaults() { Global() = FormatSettings{}; }

namespace {

// Decimal digits and exponent of |v| rounded to `precision` significant
// digits: v = 0.d1d2d3... x 10^exponent, trailing zeros of digits removed.
void DecimalDigits(double v, int precision, std::string& digits, int& exponent)
{
  char buf[64];
  // 1234.5 at 15 digits prints as 1.23450000000000e+03 and ends as digits "12345", exponent 4.
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
  // buf is "d.ddddde+XX"
  digits.clear();
  const char* p = buf;
  // Keeping digits only drops the decimal sign, whichever one the C locale prints.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      digits.push_back(*p);
  exponent = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  if (digits == "0")
    exponent = 0;
}

}  // namespace

QString FloatToStr(double Value)
{
  if (std::isnan(Value))
    return QStringLiteral("NAN");
  if (std::isinf(Value))
    return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  const QChar dec = FormatSettings::Global().DecimalSeparator;
  std::string digits;
  int exponent = 0;
  DecimalDigits(Value, 15, digits, exponent);
  // Tested before the sign is written, so minus zero gives "0".
  if (digits == "0")
    return QStringLiteral("0");
  QString out;
  if (Value < 0)
    out += QLatin1Char('-');
  const int n = static_cast<int>(digits.size());
  // Plain notation covers exponents -4 to 15: 0.00001 stays plain and 0.000001 gives "1E-6"; 1e14
  // stays plain and 1e15 gives "1E15".
  if (exponent > 15 || exponent < -4) {
    out += QLatin1Char(digits[0]);
    if (n > 1) {
      out += dec;
      out += QString::fromLatin1(digits.data() + 1, n - 1);
    }
    out += QLatin1Char('E');
    out += QString::number(exponent - 1);
    return out;
  }
  // 0.05 has digits "5" and exponent -1, hence one zero after the separator.
  if (exponent <= 0) {
    out += QLatin1Char('0');
    out += dec;
    out += QString(-exponent, QLatin1Char('0'));
    out += QString::fromLatin1(digits.data(), n);
    return out;
  }
  // Digits that run out are filled with zeros: "12" with exponent 4 gives 1200.
  for (int i = 0; i < exponent; ++i)
    out += QLatin1Char(i < n ? digits[i] : '0');
  if (n > exponent) {
    out += dec;
    out += QString::fromLatin1(digits.data() + exponent, n - exponent);
  }
  return out;
}

QString FloatToStrFixed(double Value, int Decimals, bool Thousands)
{
  if (std::isnan(Value))
    return QStringLiteral("NAN");
  if (std::isinf(Value))
    return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (Decimals < 0)
    Decimals = 0;
  if (Decimals > 18)
    Decimals = 18;
  const FormatSettings& fs = FormatSettings::Global();
  // Round the shortest decimal text of the double, not its exact binary
  // value, so that 2.125 gives "2,13" and 1.005 gives "1,01" as typed.
  char buf[400];
  // The longest fixed text of a double is under 330 characters, so buf holds it and r.ec needs no
  // check.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::fixed);
  std::string s(buf, r.ptr);
  std::string intPart = s, frac;
  const auto dot = s.find('.');
  if (dot != std::string::npos) {
    intPart = s.substr(0, dot);
    frac = s.substr(dot + 1);
  }
  bool up = false;
  // The first dropped digit alone decides, so halves round away from zero.
  if (static_cast<int>(frac.size()) > Decimals) {
    up = frac[static_cast<size_t>(Decimals)] >= '5';
    frac.resize(static_cast<size_t>(Decimals));
  }
  frac.resize(static_cast<size_t>(Decimals), '0');
  if (up) {
    // Carries over both parts as one string: 9.995 at two decimals turns "999" into "000", gets a
    // leading 1 and splits into 10 and 00.
    std::string all = intPart + frac;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[static_cast<size_t>(i)] == '9') {
        all[static_cast<size_t>(i)] = '0';
      } else {
        ++all[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0)
      all.insert(all.begin(), '1');
    intPart = all.substr(0, all.size() - frac.size());
    frac = all.substr(all.size() - frac.size());
  }
  QString out;
  // -0.004 at two decimals is all zeros and loses its minus.
  const bool nonZero = intPart.find_first_not_of('0') != std::string::npos ||
                       frac.find_first_not_of('0') != std::string::npos;
  if (Value < 0 && nonZero)
    out += QLatin1Char('-');
  const int len = static_cast<int>(intPart.size());
  for (int i = 0; i < len; ++i) {
    // Counted from the right: 1234567 gets separators before its second and fifth digits.
    if (Thousands && i > 0 && (len - i) % 3 == 0)
      out += fs.ThousandSeparator;
    out += QLatin1Char(intPart[static_cast<size_t>(i)]);
  }
  if (Decimals > 0) {
    out += fs.DecimalSeparator;
    out += QString::fromLatin1(frac.data(), static_cast<qsizetype>(frac.size()));
  }
  return out;
}

bool TryStrToFloat(const QString& S, double& Value)
{
  const QString t = S.trimmed();
  if (t.isEmpty() || t.size() > 300)
    return false;
  std::string a;
  a.reserve(static_cast<size_t>(t.size()));
  int separators = 0;
  bool digit = false;
  for (const QChar c : t) {
    const char16_t u = c.unicode();
    // Both signs become a point, so thousands grouping is not understood: "1.234,5" has two
    // separators and is refused below.
    if (u == ',' || u == '.') {
      ++separators;
      a.push_back('.');
    } else if (u >= '0' && u <= '9') {
      digit = true;
      a.push_back(static_cast<char>(u));
    } else if (u == '+' || u == '-' || u == 'e' || u == 'E') {
      a.push_back(static_cast<char>(u));
    } else {
      // Other letters stop here, so from_chars never sees "inf" or "nan".
      return false;
    }
  }
  if (!digit || separators > 1)
    return false;
  // from_chars takes no leading '+'; a sign must come first, once.
  const char* first = a.data();
  const char* last = a.data() + a.size();
  bool minus = false;
  if (*first == '+' || *first == '-') {
    minus = *first == '-';
    ++first;
  }
  // from_chars would take a minus itself, so "--5" must be stopped here.
  if (first == last || *first == '+' || *first == '-')
    return false;
  double v = 0;
  const auto r = std::from_chars(first, last, v, std::chars_format::general);
  // The whole text must be the number, whatever its range.
  if (r.ptr != last)
    return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is not a number the user can mean; underflow (a negative
    // exponent, however large) is zero. The exponent's digits are never
    // converted to an integer: they may not fit one.
    const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    // 1e-400 becomes 0, 1e400 is refused.
    if (e == last || e + 1 == last || e[1] != '-')
      return false;
    v = 0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  Value = minus ? -v : v;
  return true;
}

double StrToFloatDef(const QString& S, double Default)
{
  double v = Default;
  return TryStrToFloat(S, v) ? v : Default;
}

QString IntToStr(int64_t Value) { return QString::number(Value); }

bool TryStrToInt(const QString& S, int32_t& Value)
{
  const QString t = S.trimmed();
  if (t.isEmpty() || t.size() > 20)
    return false;
  const std::string a = t.toStdString();
  const char* first = a.data();
  const char* last = a.data() + a.size();
  // from_chars reads a minus but no plus.
  if (*first == '+')
    ++first;
  if (first == last || *first == '+')
    return false;
  int32_t v = 0;
  const auto r = std::from_chars(first, last, v);
  // Refuses trailing text ("12a") and values outside 32 bits (2147483648).
  if (r.ec != std::errc() || r.ptr != last)
    return false;
  Value = v;
  return true;
}

int32_t StrToIntDef(const QString& S, int32_t Default)
{
  int32_t v = Default;
  return TryStrToInt(S, v) ? v : Default;
}
