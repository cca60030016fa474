#pragma once
// "Today" for the project model: one injectable clock. The program reads the
// system date and time; tests set a fixed day and time.

#include <QTime>
#include <cstdint>
#include <functional>

/// The project model's clock.
class OxClock {
public:
  /// Today as a day number (whole days since 30 December 1899).
  static int32_t Today();
  /// Makes Today answer Source (empty: the system date again).
  static void Set(std::function<int32_t()> Source);
  /// Makes Today answer the fixed day Day.
  static void SetFixed(int32_t Day);
  /// The system date and time again.
  static void Reset();
  /// The time of day (hours and minutes are what the callers read).
  static QTime Now();
  /// Makes Now answer Source (empty: the system time again).
  static void SetTime(std::function<QTime()> Source);
};
