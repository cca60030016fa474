/*
 * Pins how numbers become text and how typed text becomes numbers. Output follows the shared
 * format settings, expected here to use a decimal comma and a point between thousands, while input
 * takes either mark as the decimal one. The parsing tests also check that a refused text leaves
 * the caller's variable as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/FormatSettings.h"

TEST(FormatSettingsTest, FloatToStrGeneralForm)
{
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1.5, "1,5"},
      {-2.25, "-2,25"},
      {100, "100"},
      {1.0 / 3.0, "0,333333333333333"},  // 15 significant digits
      {2.0 / 3.0, "0,666666666666667"},
      {0.1 + 0.2, "0,3"},  // 0.30000000000000004 at 15 digits
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},  // exponent above 15 digits
      {1.5e20, "1,5E20"},
      {0.0001, "0,0001"},
      {0.00001, "0,00001"},  // the smallest value in fixed form
      {0.0000099, "9,9E-6"},
      {0.000001, "1E-6"},
      {-1.5e-7, "-1,5E-7"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::nan(""), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.text));
  }
  // The separator comes from the shared settings object, so changing it there alters the next
  // conversion without any argument being passed.
  FormatSettings::Global().DecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
}

TEST(FormatSettingsTest, FloatToStrFixedRoundsHalvesAwayFromZero)
{
  // 2.125 is exact in binary, so it is a true half and goes up to 2,13, where rounding to even
  // would give 2,12. 1.005 is stored slightly below its written value and must still give 1,01, so
  // the rounding has to follow the decimal digits and not the stored binary value. A result that
  // rounds to zero loses its minus sign, as -0.004 shows.
  struct Case {
    double value;
    int decimals;
    bool thousands;
    const char* text;
  } cases[] = {
      {2.125, 2, false, "2,13"},   {-2.125, 2, false, "-2,13"}, {1.005, 2, false, "1,01"},
      {9.995, 2, false, "10,00"},  {-0.004, 2, false, "0,00"},  {0.5, 0, false, "1"},
      {1234567.891, 2, true, "1.234.567,89"}, {123, 1, true, "123,0"}, {-1234, 0, true, "-1.234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStrFixed(c.value, c.decimals, c.thousands), QString::fromUtf8(c.text));
  }
}

TEST(FormatSettingsTest, TypedNumbersTakeCommaOrPoint)
{
  // Input has no thousands mark: in "1.234,5" both marks would count as decimal ones, so the text
  // is refused. Spaces are accepted around the number but not inside it.
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1,5", true, 1.5},    {"1.5", true, 1.5},      {" -2,25 ", true, -2.25}, {"+3", true, 3},
      {"1e3", true, 1000},   {"1,5E-2", true, 0.015}, {",5", true, 0.5},       {"7.", true, 7},
      {"", false, 0},        {"  ", false, 0},        {"1,2,3", false, 0},     {"1.234,5", false, 0},
      {"abc", false, 0},     {"+", false, 0},         {"--1", false, 0},       {"1-", false, 0},
      {"1e999", false, 0},   {"1 000", false, 0},     {"inf", false, 0},       {"nan", false, 0},
      // Exponents beyond any integer: overflow refused, underflow zero, nothing may follow.
      {"7e4141185718", false, 0}, {"1e4294967295", false, 0}, {"1e-4294967295", true, 0},
      {"1e999-5", false, 0},      {"1e-999e", false, 0},      {"1e", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 42 appears in no row, so finding it afterwards proves that a refused text did not write to
    // the output.
    double v = 42;
    EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 42.0);
  }
  EXPECT_EQ(StrToFloatDef(QStringLiteral("x"), 7.5), 7.5);
}

TEST(FormatSettingsTest, IntegerText)
{
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"42", true, 42},          {" -7 ", true, -7},       {"+3", true, 3},      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},  {"1.0", false, 0},        {"", false, 0},       {"12a", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 99 plays the same part here. The row 2147483648 is one above the largest int32_t and must be
    // refused, not wrapped to a negative number.
    int32_t v = 99;
    EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 99);
  }
  EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -1), -1);
  EXPECT_EQ(IntToStr(-123), QStringLiteral("-123"));
}
