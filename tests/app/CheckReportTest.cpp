// The check-code catalogue and the operations the rule checks post through:
// order and kinds of the entries, duplicates in any letter case, unknown
// codes, the pass flag and level, the result level and clearing.

#include <gtest/gtest.h>

#include "app/TCheckReport.h"
#include "project/OXException.h"

namespace {

// Makes the fixture's own report the global one, so the free functions and the calls on Report act
// on the same catalogue. TearDown takes it out again before the member is destroyed, which keeps
// the global from pointing at a dead object.
class CheckReportTest : public ::testing::Test {
protected:
  void SetUp() override { ICheckReport::Install(&Report); }
  void TearDown() override { ICheckReport::Install(nullptr); }
  TCheckReport Report;
};

TEST_F(CheckReportTest, CatalogueOrderKindsAndFormats)
{
  // The order is not numeric: 1470 stands after 1570, and 1576 to 1584 follow 2000. Entries are
  // compared index by index, so a new code must be put here at its catalogue position.
  const std::vector<int32_t> order = {
      1200, 1205, 1210, 1211, 1220, 1222, 1230, 1231, 1240, 1310, 1311, 1312, 1315, 1400, 1405,
      1410, 1500, 1510, 1511, 1520, 1521, 1523, 1524, 1536, 1537, 1540, 1545, 1550, 1555, 1560,
      1565, 1570, 1470, 1571, 1572, 1573, 1574, 1575, 1578, 1579, 1600, 1601, 1700, 1701, 1705,
      1706, 1710, 1711, 1750, 1751, 1800, 1810, 1900, 1950, 2000, 1576, 1580, 1581, 1582, 1584};
  // The order of this list does not matter, because it is searched with std::find; a code missing
  // from it is expected to be an error.
  const std::vector<int32_t> warnings = {1211, 1231, 1240, 1312, 1315, 1405, 1511, 1524, 1537, 1470, 1573,
                                         1574, 1579, 1601, 1701, 1706, 1711, 1751, 1810, 1576, 1580, 1581, 1582};
  const auto& entries = Report.Entries();
  // The loop indexes both lists with the same i, so a length mismatch has to end the test here.
  ASSERT_EQ(entries.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(entries[i]->Code, order[i]);
    EXPECT_EQ(entries[i]->Count, 0);
    const bool warning = std::find(warnings.begin(), warnings.end(), order[i]) != warnings.end();
    EXPECT_EQ(entries[i]->Warning, warning);
    // Ties the title to the kind in both directions: a warning's title starts with "UYARI:", and
    // an error's title does not.
    EXPECT_EQ(entries[i]->Title.startsWith("UYARI:"), warning);
  }
  struct TCase {
    int32_t Code;
    const char* Title;
    const char* Format;
  };
  const TCase texts[] = {
      {1200, "Proje Henüz Tamamlanmamış", ""},
      {1500, "Kabul edilemeyen hız değeri", "%d nolu hatta %f m/sn hızı izin verilenin üstünde"},
      {1511, "UYARI:Kayıp limiti uyarısı", "%s devresinde toplam kayıp %f mbar limitinin üzerinde"},
      {1524, "UYARI: Ayrım uygun değil", ""},
      {1560, "Kayıp limiti aşılıyor",
       "%d nolu hattaki sayaca giren 300 mbarlık devrede basınç kaybı 21 mbar limitinin üzerinde"},
      {1470, "UYARI:Ana Kesme Vanası Uyarısı", "%s"},
      {1572, "İç tesisat hattı hatası", "İç tesisat hattında %s gerekmektedir"},
      {1705, "Cihaz Vana Hatası", "%d nolu hattaki %s %s"},
      {1900, "Ölü hacim hatası", ""},
      {1584, "Proje Tipi Hatası", "%d nolu %s"},
  };
  for (const TCase& c : texts) {
    SCOPED_TRACE(c.Code);
    const TOrnaError* e = Report.Find(c.Code);
    // Stops the test before the entry is dereferenced, should the code be absent.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Title, QString::fromUtf8(c.Title));
    EXPECT_EQ(e->Format, QString::fromUtf8(c.Format));
  }
}

// Three reports under 1600 must leave one finding that keeps the text and the object of the first
// call; the later object, &second, is dropped.
TEST_F(CheckReportTest, SameTextInAnyLetterCaseIsOneFindingWithTheFirstObject)
{
  int first = 0, second = 0;
  bool passed = true;
  ReportCheck(1600, "12 nolu hattaki sayaç İçeride", passed, &first);
  ReportCheck(1600, "12 nolu hattaki sayaç İçeride", passed, &second);
  // This spelling pairs İ with i both ways, "hattaki" with "HATTAKİ" and "İçeride" with "içeride".
  // Simple Unicode case folding does not join the two letters, so the comparison has to treat the
  // Turkish dotted İ specially.
  ReportCheck(1600, "12 NOLU HATTAKİ SAYAÇ içeride", passed, &second);
  const TOrnaError* e = Report.Find(1600);
  ASSERT_EQ(e->Findings.size(), 1u);
  EXPECT_EQ(e->Count, 1);
  EXPECT_EQ(e->Findings[0].Text, "12 nolu hattaki sayaç İçeride");
  EXPECT_EQ(e->Findings[0].Object, &first);
  EXPECT_FALSE(passed);
  // Another text is another finding; the same text under another code counts there.
  ReportCheck(1600, "13 nolu hattaki sayaç", passed, nullptr);
  // Duplicates are looked for within one code, so the text already held by 1600 is new to 1601 and
  // leaves the count of 1600 at 2.
  ReportCheck(1601, "12 nolu hattaki sayaç İçeride", passed, nullptr);
  EXPECT_EQ(e->Count, 2);
  EXPECT_EQ(Report.Find(1601)->Count, 1);
}

TEST_F(CheckReportTest, PassFlagAndLevelFollowTheEntryKind)
{
  // A level is 0 for clean, 1 for warning and 2 for error. Reporting may raise it but does not
  // lower it, as the row with 1601 on level 2 shows.
  struct TCase {
    int32_t Code;
    int32_t LevelBefore;
    int32_t LevelAfter;
    bool PassedAfter;
  };
  const TCase cases[] = {
      {1601, 0, 1, true},  // warning: level raised to 1, flag kept
      {1601, 2, 2, true},  // warning on an error level keeps 2
      {1600, 0, 2, false}, // error
      {1600, 1, 2, false},
      {1524, 0, 1, true},  // "UYARI: " with a blank is a warning too
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Code << " from " << c.LevelBefore);
    // Codes 1601 and 1600 occur in two rows each, so without clearing their texts would be
    // duplicates from the second row on. The texts "a" to "d" keep the four calls within a row
    // apart as well.
    Report.ClearCheckReport();
    int32_t level = c.LevelBefore;
    ReportCheckLevel(c.Code, "a", level, nullptr);
    EXPECT_EQ(level, c.LevelAfter);
    bool passed = true;
    ReportCheck(c.Code, "b", passed, nullptr);
    EXPECT_EQ(passed, c.PassedAfter);
    // The report object's own operations agree with the global ones.
    passed = true;
    level = c.LevelBefore;
    Report.ReportCheck(c.Code, "c", passed, nullptr);
    Report.ReportCheckLevel(c.Code, "d", level, nullptr);
    EXPECT_EQ(passed, c.PassedAfter);
    EXPECT_EQ(level, c.LevelAfter);
  }
}

TEST_F(CheckReportTest, UnknownCodeRaisesAndChangesNothing)
{
  bool passed = true;
  int32_t level = 1;
  // Covers a positive number missing from the catalogue, zero and a negative number.
  for (int32_t code : {1234, 0, -5}) {
    SCOPED_TRACE(code);
    // A try block instead of EXPECT_THROW, because the message must be compared too; it has to
    // contain the rejected code.
    try {
      ReportCheck(code, "x", passed, nullptr);
      FAIL() << "no exception";
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), "Unknown OrnaVex error code: " + QString::number(code));
    }
    EXPECT_THROW(ReportCheckLevel(code, "x", level, nullptr), OXException);
  }
  // Both variables started at values an error report would have changed (true to false, 1 to 2),
  // so they show that the exception came before any update.
  EXPECT_TRUE(passed);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(CheckResultLevel(), 0);
  for (const auto& e : Report.Entries())
    EXPECT_TRUE(e->Findings.empty());
}

// The result is the highest kind found in the whole catalogue. 1810 alone gives 1; adding the
// error 1584, the last entry, gives 2; the warning 1211 near the front must not hide it, so a scan
// may not stop at the first entry with findings.
TEST_F(CheckReportTest, ResultLevelOverTheCatalogueAndClearing)
{
  EXPECT_EQ(CheckResultLevel(), 0);
  Report.AddCheckFinding(1810, "w", nullptr);
  EXPECT_EQ(CheckResultLevel(), 1);
  // An error late in the catalogue after warnings before it.
  Report.AddCheckFinding(1584, "e", nullptr);
  Report.AddCheckFinding(1211, "w", nullptr);
  EXPECT_EQ(CheckResultLevel(), 2);
  ClearCheckReport();
  EXPECT_EQ(CheckResultLevel(), 0);
  for (const auto& e : Report.Entries()) {
    EXPECT_EQ(e->Count, 0);
    EXPECT_TRUE(e->Findings.empty());
  }
  // After clearing, a text seen before is new again.
  Report.AddCheckFinding(1584, "e", nullptr);
  EXPECT_EQ(Report.Find(1584)->Count, 1);
}

// Runs outside the fixture and removes the report explicitly, so it does not depend on what ran
// before. 1600 is an error code and would clear the flag if a report were installed; here the flag
// stays true and the level 0.
TEST(CheckReportSeamTest, WithoutAReportFindingsAreDropped)
{
  ICheckReport::Install(nullptr);
  bool passed = true;
  ReportCheck(1600, "x", passed, nullptr);
  EXPECT_TRUE(passed);
  EXPECT_EQ(CheckResultLevel(), 0);
}

}  // namespace
