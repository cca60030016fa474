/*
 * Pins the constant tables for companies, regions, appliances, subscriber types, brands and
 * drawing texts, and the defaults of the settings. Mostly it checks row counts, the first and last
 * rows and the rows that break a pattern. Rows are reached by index, so an inserted or reordered
 * row fails here even if its content is right. The tables are only read; the last test alone
 * touches shared state, as it resets the global settings.
 */
#include <gtest/gtest.h>

#include <set>

#include "project/OxConstants.h"

// Index and Id drift apart at the missing 25: Id 24 is at index 23, but Id 26 is at index 24 and
// Id 33 at index 31. A company therefore has to be searched by Id, not indexed by it.
TEST(OxConstants, CompanyTableRowsAndIrregularities)
{
  EXPECT_EQ(std::size(GDFTable), 32u);
  EXPECT_EQ(GDFTable[0].Id, 1);
  EXPECT_EQ(GDFTable[0].Key, u"darez");
  const TGDFBilgiRec& last = GDFTable[31];
  EXPECT_EQ(last.Id, 33);
  EXPECT_EQ(last.Name, u"ARMAGAZ");
  // No company 25; 27 and 30 share their name; 27 hangs under 26.
  std::set<int> ids;
  for (const TGDFBilgiRec& g : GDFTable)
    ids.insert(g.Id);
  // A set drops repeats, so 32 entries from 32 rows show that each Id occurs once.
  EXPECT_EQ(ids.size(), 32u);
  EXPECT_EQ(ids.count(25), 0u);
  EXPECT_EQ(GDFTable[23].Id, 24);
  EXPECT_EQ(GDFTable[24].Id, 26);
  EXPECT_EQ(GDFTable[24].Tag, u"<ÇEDAŞ-GENEL>");
  EXPECT_EQ(GDFTable[25].Id, 27);
  EXPECT_EQ(GDFTable[25].ParentId, 26);
  EXPECT_EQ(GDFTable[25].GeneralRegion, 11200);
  EXPECT_EQ(GDFTable[28].Name, GDFTable[25].Name);
  EXPECT_EQ(GDFTable[10].ParentId, 2);   // BEYGAZ under AKSA
  EXPECT_EQ(GDFTable[29].Tag, u"<GAZDAŞ-GENEL>");
  // A row may have a tag and still no key, so code that searches by key has to expect empty ones.
  EXPECT_TRUE(GDFTable[29].Key.isEmpty());
}

TEST(OxConstants, RegionTableRowsAndIrregularities)
{
  EXPECT_EQ(std::size(BolgeTable), 68u);
  const TBolgeBilgiRec& first = BolgeTable[0];
  EXPECT_EQ(first.Code, 1600);
  EXPECT_EQ(first.Altitude, 100);
  EXPECT_EQ(first.Province, u"BURSA");
  EXPECT_EQ(first.Key, u"zadirozo");
  const TBolgeBilgiRec& last = BolgeTable[67];
  EXPECT_EQ(last.Code, 200);
  EXPECT_EQ(last.CompanyId, 32);
  EXPECT_EQ(last.Altitude, 670);
  EXPECT_EQ(last.Province, u"ADIYAMAN");
  for (const TBolgeBilgiRec& b : BolgeTable) {
    SCOPED_TRACE(b.Code);
    // A region code is the plate number times 100, as in 3400 for plate 34, so a remainder would
    // spoil the plate taken from it.
    EXPECT_EQ(b.Code % 100, 0);
    EXPECT_EQ(b.ProvinceOverride, 0);
  }
  // Areas with a district of their own, and the region numbered above the plates.
  EXPECT_EQ(BolgeTable[14].Code, 12000);
  EXPECT_EQ(BolgeTable[14].District, u"GEBZE");
  EXPECT_EQ(BolgeTable[14].Province, u"İZMİT");
  EXPECT_EQ(BolgeTable[19].District, u"ÇORLU");
  EXPECT_EQ(BolgeTable[27].District, u"KDZ.EREĞLİ");
  // CompanyId holds a company's Id, not its index: 33 is the row at index 31 of the company table.
  EXPECT_EQ(BolgeTable[20].CompanyId, 33);
  EXPECT_EQ(BolgeTable[7].Code, 3400);
  EXPECT_EQ(BolgeTable[7].Province, u"İSTANBUL");
  EXPECT_EQ(BolgeTable[50].Province, u"SELÇUKGAZ");
}

// Codes are not indexes here either. With 15 and 16 left out, the 61 rows end at code 63.
TEST(OxConstants, ApplianceAndSubscriberTypes)
{
  EXPECT_EQ(std::size(CihazTipTable), 61u);
  EXPECT_EQ(CihazTipTable[0].Code, 1);
  EXPECT_EQ(CihazTipTable[0].Name, u"Kombi");
  EXPECT_EQ(CihazTipTable[60].Code, 63);
  EXPECT_EQ(CihazTipTable[60].Name, CihazTipTable[2].Name);  // 63 repeats 3
  EXPECT_EQ(CihazTipTable[13].Code, 14);
  EXPECT_EQ(CihazTipTable[14].Code, 17);  // no 15, no 16
  // The constant is an index, not a code: 61 rows less 53 industrial ones gives 8, and the row at
  // index 8 has code 9. The industrial part runs to the end of the table.
  EXPECT_EQ(CihazTipTable[IndustrialCihazTipFirst].Code, 9);
  EXPECT_EQ(CihazTipTableCount - IndustrialCihazTipFirst, 53);
  // The two blanks are part of the stored name; a tidied text would no longer be equal.
  EXPECT_EQ(CihazTipTable[51].Name, u"Otomatik kesme  makinası");

  EXPECT_EQ(std::size(AboneTipTable), 20u);
  EXPECT_EQ(AboneTipTable[0].Name, u"Kolon");
  EXPECT_EQ(AboneTipTable[13].Code, 13);
  // The codes jump from 13 to 20 between two neighbouring rows.
  EXPECT_EQ(AboneTipTable[14].Code, 20);
  EXPECT_EQ(AboneTipTable[19].Code, 25);
  EXPECT_EQ(AboneTipTable[19].Name, u"Resmi Daire (Okul)");

  EXPECT_EQ(std::size(AboneTipGDFMap), 13u);
  // The map is not sorted by program code: 13 stands in the middle and 12 comes last.
  EXPECT_EQ(AboneTipGDFMap[6].ProgramCode, 13);  // after "Dükkan Kazan"
  EXPECT_EQ(AboneTipGDFMap[12].ProgramCode, 12);
}

TEST(OxConstants, SubscriberTypeMappingBothWays)
{
  // Mapped codes come back unchanged in both directions, and -1 means that there is no
  // counterpart. Code 20 is a real subscriber type but has no mapping, so callers must be ready
  // for -1 even with a code from the table.
  struct Case { int32_t code, expected; } cases[] = {
      {1, 1}, {13, 13}, {12, 12}, {0, -1}, {20, -1}, {14, -1}, {-1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(AboneTipToGDF(c.code), c.expected);
    EXPECT_EQ(AboneTipFromGDF(c.code), c.expected);
  }
}

TEST(OxConstants, BrandsElectrodesAndHeadings)
{
  EXPECT_EQ(std::size(SelenoidMarkaTable), 20u);
  EXPECT_EQ(SelenoidMarkaTable[0].Name, u"AS-ER");
  // Brand codes are text, and 9999 closes both brand tables.
  EXPECT_EQ(SelenoidMarkaTable[19].Code, u"9999");
  EXPECT_EQ(SelenoidMarkaTable[19].Name, u"DİĞER");
  EXPECT_EQ(std::size(GazAlarmMarkaTable), 21u);
  EXPECT_EQ(GazAlarmMarkaTable[0].Name, u"2H GASWAY");
  EXPECT_EQ(GazAlarmMarkaTable[19].Name, u"YILDIZER");
  EXPECT_EQ(GazAlarmMarkaTable[20].Code, u"9999");

  // Lines are separated by a lone carriage return, so splitting at a line feed would find one line
  // only. The decimal mark differs between rows and is kept as it is.
  EXPECT_EQ(TopraklamaTable[0], u"Bakır çubuk\rÇap = 16 mm\rL = 1.5 m");
  EXPECT_EQ(TopraklamaTable[2], u"Bakır levha\rKalınlık = 2 mm\rAlan = 0,5 m²");
  EXPECT_EQ(TopraklamaTable[3], u"Bakır çubuk\rÇap = 20 mm\rL = 1.25 m");

  EXPECT_EQ(OrtaBasincHeadings[0][0], u"HAT NO");
  EXPECT_EQ(OrtaBasincHeadings[0][6], u"BASINÇ KAYBI");
  EXPECT_EQ(OrtaBasincHeadings[2][7], u"(m/s)");
  EXPECT_EQ(AlcakBasincHeadings[0], u"HNo");
  EXPECT_EQ(AlcakBasincHeadings[11], u"dPT");
  // Headings and units are parallel arrays: column 0 has a heading but an empty unit, column 11
  // pairs dPT with mbar.
  EXPECT_TRUE(AlcakBasincUnits[0].isEmpty());
  EXPECT_EQ(AlcakBasincUnits[7], u"//");
  EXPECT_EQ(AlcakBasincUnits[11], u"mbar");
  EXPECT_EQ(IsinmaTipiNames[0], u"BİREYSEL");
  EXPECT_EQ(IsinmaTipiNames[1], u"MERKEZİ");
}

TEST(OxConstants, SettingsDefaults)
{
  // Tests of other suites in the same program may have changed the global settings, so the
  // defaults are restored before they are read.
  OxSettings::ResetToDefaults();
  const OxSettings& s = OxSettings::Global();
  EXPECT_EQ(s.ProgramRegion, 3400);
  EXPECT_EQ(s.OnayPageName, "padmin.asp");
  EXPECT_TRUE(s.WebBridgeUrl.endsWith("abysbridge.asp"));
  EXPECT_TRUE(s.WebPanelUrl.endsWith("darez/"));
  EXPECT_TRUE(s.WebApiAccessCode.isEmpty());  // none built in
  EXPECT_TRUE(s.VersionSuffix.isEmpty());
}
