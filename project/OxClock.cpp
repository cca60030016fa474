/*
 * Answers date and time from an injected function when one is set, otherwise from the system.
 */
#include "project/OxClock.h"

#include <QDate>

namespace {
std::function<int32_t()>& Source()
{
  // Built on first use, so it exists whenever a caller sets it.
  static std::function<int32_t()> source;
  return source;
}
std::function<QTime()>& TimeSource()
{
  static std::function<QTime()> source;
  return source;
}
}  // namespace

int32_t OxClock::Today()
{
  if (Source())
    return Source()();
  // Counts from 30 December 1899 as day 0, so 1 January 1900 gives 2.
  return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

void OxClock::Set(std::function<int32_t()> S) { Source() = std::move(S); }

void OxClock::SetFixed(int32_t Day)
{
  Source() = [Day] { return Day; };
}

void OxClock::Reset()
{
  Source() = nullptr;
  TimeSource() = nullptr;
}

QTime OxClock::Now() { return TimeSource() ? TimeSource()() : QTime::currentTime(); }

void OxClock::SetTime(std::function<QTime()> S) { TimeSource() = std::move(S); }
