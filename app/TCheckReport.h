#pragma once
// The check report: the catalogue of numbered checks, each collecting the
// finding texts the rule checks post under its code, and the result level
// over the whole catalogue.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/ICheckReport.h"

/// One finding: its text and the model object it was reported for (not owned).
struct TCheckFinding {
  QString Text;
  void* Object = nullptr;
};

/// One catalogue entry: a numbered check and the findings posted under it.
class TOrnaError {
public:
  TOrnaError(int32_t Code, const QString& Title, bool Warning, const QString& Format)
      : Code(Code), Title(Title), Format(Format), Warning(Warning)
  {
  }
  /// Number of findings since the last clearing.
  int32_t Count = 0;
  int32_t Code;
  /// The row text of the entry.
  QString Title;
  /// The form the reporting checks build their texts in (may be empty); the
  /// report never formats texts itself.
  QString Format;
  std::vector<TCheckFinding> Findings;
  /// True for a warning check, false for an error check.
  bool Warning;
};

/// The catalogue in its fixed order, built when the report is created.
class TCheckReport : public ICheckReport {
public:
  TCheckReport();
  ~TCheckReport() override;

  /// Adds the finding to the entry of Code unless the entry already holds the
  /// same text in any letter case; returns the entry. Raises OXException
  /// "Unknown OrnaVex error code: <Code>" (nothing recorded) for a code no
  /// entry has.
  TOrnaError* AddCheckFinding(int32_t Code, const QString& Text, void* Object);
  /// Adds the finding; an error entry sets Passed to false.
  void ReportCheck(int32_t Code, const QString& Text, bool& Passed, void* Object);
  /// Adds the finding; an error entry sets Level to 2, a warning raises it to at least 1.
  void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object) override;
  /// 0 no findings, 1 only warnings have findings, 2 an error has findings.
  int32_t CheckResultLevel() const override;
  /// Empties every entry's findings.
  void ClearCheckReport() override;

  /// The entries in catalogue order.
  const std::vector<std::unique_ptr<TOrnaError>>& Entries() const { return FEntries; }
  /// The entry of Code, or nullptr.
  TOrnaError* Find(int32_t Code) const;

private:
  std::vector<std::unique_ptr<TOrnaError>> FEntries;
};
