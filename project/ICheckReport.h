#pragma once
// The check report as the model sees it: findings are posted by numeric code
// and raise the caller's level. The application's report implements it and
// installs itself; without one, findings are dropped.

#include <QString>
#include <cstdint>

/// The check report's catalogue of numbered checks.
class ICheckReport {
public:
  virtual ~ICheckReport() = default;
  /// Adds the occurrence to check Code and raises Level: 2 for an error
  /// check, at least 1 for a warning check. Object may be null.
  virtual void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object) = 0;
  /// Empties every check's occurrences before a check run.
  virtual void ClearCheckReport() = 0;
  /// 0 no findings, 1 only warning checks have findings, 2 an error check has.
  virtual int32_t CheckResultLevel() const { return 0; }

  /// The installed report; nullptr when none.
  static ICheckReport* Current();
  /// Installs Report (nullptr: none).
  static void Install(ICheckReport* Report);
};

/// Forwards to the installed report; nothing without one.
void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object);
/// Forwards to the installed report; nothing without one.
void ClearCheckReport();
/// Adds the finding through the installed report; an error check sets Passed
/// to false, a warning check leaves it. Nothing without a report.
void ReportCheck(int32_t Code, const QString& Text, bool& Passed, void* Object);
/// The installed report's result level; 0 without one.
int32_t CheckResultLevel();
