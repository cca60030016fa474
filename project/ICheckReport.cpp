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
