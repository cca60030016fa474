/*
 * Checks how a region code leads to names, a plate and the top company, how version and update
 * address texts are formed, and how the standards list and the project record read. Where a region
 * is expected, -1 stands for ProgramRegion in the global settings. The version functions write
 * ProgramVersion and ProgramBuild into the same object, and the update address shows the values
 * set there. The fixture therefore resets the settings around each test that uses it; the
 * standards test changes nothing global and goes without.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <stdexcept>

#include "project/OXException.h"
#include "project/OxRegions.h"
#include "project/OxStandards.h"
#include "project/OxVersion.h"

namespace {

class OxRegions : public ::testing::Test {
protected:
  void SetUp() override { OxSettings::ResetToDefaults(); }
  void TearDown() override { OxSettings::ResetToDefaults(); }
};

}  // namespace

TEST_F(OxRegions, RegionLookups)
{
  // With default settings -1 becomes 3400, while a given code passes through unchanged.
  EXPECT_EQ(ResolveRegion(-1), 3400);
  EXPECT_EQ(ResolveRegion(1600), 1600);
  EXPECT_EQ(FindRegion(-1).Province, u"İSTANBUL");
  EXPECT_EQ(FindRegion(9600).District, u"KDZ.EREĞLİ");
  // A try block is used because the message matters as well as the class, including its carriage
  // returns.
  try {
    FindRegion(4500);
    FAIL() << "no exception";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(),
              QString::fromUtf8("Tanımsız bölge.\r\r(Yardım menüsünün Hakkında penceresinden "
                                "bölge seçiniz.)"));
  }
  // A changed program region has to apply to the very next lookup with -1, so its result may not
  // be remembered.
  OxSettings::Global().ProgramRegion = 1900;
  EXPECT_EQ(FindRegion(-1).Province, u"ÇORUM");
}

TEST_F(OxRegions, CompanyLookups)
{
  EXPECT_EQ(FindGdfById(27).Name, u"KARGAZ");
  EXPECT_EQ(FindGdfById(27).GeneralRegion, 11200);  // the first of the two KARGAZ rows
  // Id 25 is the gap in the company table.
  EXPECT_THROW(FindGdfById(25), OXException);
  EXPECT_EQ(FindGdfByRegionCode(10400).Id, 26);
  // Not the product's exception, and region code 0 never matches the rows without one.
  try {
    FindGdfByRegionCode(0);
    FAIL() << "no exception";
  } catch (const OXException&) {
    // This handler stands before the one for std::runtime_error, so an OXException fails the test
    // here whether or not it derives from that class.
    FAIL() << "wrong class";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Tanımsız GDF."));
  }
}

TEST_F(OxRegions, NamesAndPlates)
{
  QString province, district;
  GetRegionNames(12000, province, district);
  EXPECT_EQ(province, QString::fromUtf8("İZMİT"));
  EXPECT_EQ(district, "GEBZE");
  GetRegionNames(-1, province, district);
  EXPECT_EQ(district, QString::fromUtf8("İSTANBUL"));
  // In title form the letter after the dot stays small, and the dotted capital İ becomes a plain
  // i.
  EXPECT_EQ(RegionDistrictTitle(9600), QString::fromUtf8("Kdz.ereğli"));
  EXPECT_EQ(RegionDistrictTitle(11700), QString::fromUtf8("Çerkezköy"));

  // The plate is the code divided by 100, and its text has at least two digits: 300 gives 3 and
  // "03", 12000 gives "120". Code 4500 is no known region and makes FindRegion throw, yet it still
  // has a plate.
  struct Case { int32_t code; int32_t plate; const char* text; } cases[] = {
      {-1, 34, "34"}, {300, 3, "03"}, {12000, 120, "120"}, {100, 1, "01"}, {4500, 45, "45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RegionPlate(c.code), c.plate);
    EXPECT_EQ(RegionPlateText(c.code), QString::fromLatin1(c.text));
  }
}

TEST_F(OxRegions, TopCompanyRegionWalksTheChain)
{
  // The parent goes before the company's own value: company 27 has general region 11200, but 1800
  // ends at 10400 from its parent 26. Where the walk finds no general region, the code itself is
  // the answer.
  struct Case { int32_t code; int32_t top; } cases[] = {
      {1800, 10400},   // company 27 -> parent 26 -> 10400
      {1900, 10400},   // company 26 itself
      {1100, 9000},    // AKSA
      {2000, 2000},    // company 8 has no general region: the region itself
      {3400, 3400},    // no company
      {10400, 10400},  // not a region: company by general region code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TopCompanyRegion(c.code), c.top);
  }
  // Neither a region nor a company's general region: the plain failure passes.
  EXPECT_THROW(TopCompanyRegion(4500), std::runtime_error);
}

TEST_F(OxRegions, VersionTexts)
{
  // The first two digits are parts of their own and the rest forms the third, so 1234 reads 1.2.34
  // and not 12.3.4.
  struct Case { int32_t n; const char* text; } cases[] = {
      {7, "7"}, {21, "2.1"}, {201, "2.0.1"}, {1234, "1.2.34"}, {0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(VersionToDottedText(c.n), QString::fromLatin1(c.text));
  }
  // The first three parts make up the version, 2.1.0 giving 210, and the fourth is the build.
  SetProgramVersionFromText("2.1.0.1863");
  EXPECT_EQ(OxSettings::Global().ProgramVersion, 210);
  EXPECT_EQ(OxSettings::Global().ProgramBuild, 1863);
  EXPECT_EQ(ProgramVersionText(), "2.1.0.1863");
  // Empty text is no error; both numbers become 0.
  SetProgramVersionFromText("");
  EXPECT_EQ(OxSettings::Global().ProgramVersion, 0);
  EXPECT_EQ(OxSettings::Global().ProgramBuild, 0);
  ReadProgramVersion();  // the application has no version here: the built-in one
  EXPECT_EQ(OxSettings::Global().ProgramVersion, 210);
  QCoreApplication::setApplicationVersion("3.2.1.7");
  ReadProgramVersion();
  // The application version belongs to the whole process and the fixture does not restore it. It
  // is cleared before the checks so that later tests get the built-in version again.
  QCoreApplication::setApplicationVersion(QString());
  EXPECT_EQ(OxSettings::Global().ProgramVersion, 321);
  EXPECT_EQ(OxSettings::Global().ProgramBuild, 7);
}

TEST_F(OxRegions, UpdateUrl)
{
  OxSettings& s = OxSettings::Global();
  s.UpdateUrl = "https://update.example";
  s.InstallationNumber = 4711;
  // Region 600 shows up in the address as its two-digit plate, 06.
  s.ProgramRegion = 600;
  SetProgramVersionFromText("2.1.0.1863");
  EXPECT_EQ(BuildUpdateUrl(), "https://update.example/oxupdate.asp?SeriNo=4711&AppName=free"
                              "&GDFNo=06&CurrentVersion=2.1.0.1863");
}

TEST(OxStandards, ListsAndProjectRows)
{
  const auto& list = StandardsList();
  ASSERT_EQ(list.size(), 34u);
  EXPECT_EQ(list.front().MaterialName, QString::fromUtf8("SERVİS KUTU/SAYAÇ FLEX B.PARÇASI"));
  EXPECT_EQ(list.back().StandardText, "TS EN1443, TS EN1457 TS1856-1-2 , TS11384, TS11286");
  // Two neighbouring rows share a material name but not the standard text, so the name alone does
  // not identify a row.
  EXPECT_EQ(list[24].MaterialName, "KAZAN");
  EXPECT_EQ(list[25].MaterialName, "KAZAN");
  EXPECT_NE(list[24].StandardText, list[25].StandardText);
  ASSERT_EQ(ServiceBoxModels().size(), 6u);
  EXPECT_EQ(ServiceBoxModels()[2].first, "CES200");
  EXPECT_EQ(ServiceBoxModels()[5].second, 5);

  QStringList values;
  // Each value tells its own position: integer fields hold ten times their number, text fields "t"
  // and the number. Fields count from 1 but the list from 0, so value 5 is values[4].
  for (int i = 1; i <= 24; ++i)
    values << (TProjeRec::IsIntValue(i) ? QString::number(i * 10) : QStringLiteral("t%1").arg(i));
  values[4] = "x";  // value 5 is an integer: not a number reads 0
  const TProjeRec rec24(values.join('|'));
  EXPECT_TRUE(rec24.Valid());
  EXPECT_EQ(rec24.IntValue(1), 10);
  EXPECT_EQ(rec24.IntValue(5), 0);
  EXPECT_EQ(rec24.TextValue(3), "t3");
  EXPECT_EQ(rec24.IntValue(24), 240);
  // Value 25 is optional; a record of 24 values is valid and reads 0 for it.
  EXPECT_EQ(rec24.IntValue(25), 0);
  const TProjeRec rec25((values + QStringList{"77"}).join('|'));
  EXPECT_EQ(rec25.IntValue(25), 77);
  values.removeLast();
  // One value short makes the whole record invalid, and then even the fields that were present
  // read as 0 or empty.
  const TProjeRec rec23(values.join('|'));
  EXPECT_FALSE(rec23.Valid());
  EXPECT_EQ(rec23.IntValue(1), 0);
  EXPECT_TRUE(rec23.TextValue(3).isEmpty());
}
