/*
 * Check findings are forwarded to one program-wide report pointer, which starts null and is not
 * owned here, so an installed report must be uninstalled before it is destroyed.
 */
#include "project/ICheckReport.h"

namespace {
ICheckReport*& Installed()
{
  static ICheckReport* report = nullptr;
  return report;
}
}  // namespace

ICheckReport* ICheckReport::Current() { return Installed(); }

void ICheckReport::Install(ICheckReport* Report) { Installed() = Report; }

void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object)
{
  if (ICheckReport* r = Installed())
    r->ReportCheckLevel(Code, Text, Level, Object);
}

void ClearCheckReport()
{
  if (ICheckReport* r = Installed())
    r->ClearCheckReport();
}

void ReportCheck(int32_t Code, const QString& Text, bool& Passed, void* Object)
{
  ICheckReport* r = Installed();
  if (!r)
    return;
  // The level tells the entry's kind: 2 only for an error check.
  int32_t level = 0;
  r->ReportCheckLevel(Code, Text, level, Object);
  // Passed is never set to true here, so one flag that starts true can gather several checks.
  if (level == 2)
    Passed = false;
}

int32_t CheckResultLevel()
{
  ICheckReport* r = Installed();
  return r ? r->CheckResultLevel() : 0;
}
