/*
 * Answers questions about regions and companies by scanning the constant tables for the first
 * match. Most lookups pass the code through ResolveRegion first and raise when no row fits.
 * TopCompanyRegion relies on the exception types: it catches OXException to try another route or
 * to stop climbing.
 */
#include "project/OxRegions.h"

#include <stdexcept>

#include "project/OXException.h"
#include "project/TurkishCase.h"

int32_t ResolveRegion(int32_t Code)
{
  return Code == -1 ? OxSettings::Global().ProgramRegion : Code;
}

const TBolgeBilgiRec& FindRegion(int32_t Code)
{
  const int32_t r = ResolveRegion(Code);
  for (const TBolgeBilgiRec& b : BolgeTable)
    if (b.Code == r)
      return b;
  throw OXException(QStringLiteral(
      "Tanımsız bölge.\r\r(Yardım menüsünün Hakkında penceresinden bölge seçiniz.)"));
}

const TGDFBilgiRec& FindGdfById(int32_t Id)
{
  for (const TGDFBilgiRec& g : GDFTable)
    if (g.Id == Id)
      return g;
  throw OXException(QStringLiteral("Tanımsız GDF."));
}

const TGDFBilgiRec& FindGdfByRegionCode(int32_t Code)
{
  for (const TGDFBilgiRec& g : GDFTable)
    if (g.GeneralRegion >= 1 && g.GeneralRegion == Code)
      return g;
  // Deliberately not the product's exception: callers that tell the two
  // apart (the company chain) let this one pass.
  throw std::runtime_error("Tanımsız GDF.");
}

void GetRegionNames(int32_t Code, QString& Province, QString& District)
{
  const TBolgeBilgiRec& b = FindRegion(Code);
  Province = b.Province.toString();
  District = b.District.isEmpty() ? Province : b.District.toString();
}

QString RegionDistrictTitle(int32_t Code)
{
  QString province, district;
  GetRegionNames(Code, province, district);
  return TurkishTitleCase(district);
}

int32_t TopCompanyRegion(int32_t Code)
{
  const int32_t r = ResolveRegion(Code);
  int32_t id = 0;
  try {
    id = FindRegion(r).CompanyId;
  } catch (const OXException&) {
    // A code that is no region may still be a company's general region code; if it is neither, the
    // runtime_error leaves this function.
    id = FindGdfByRegionCode(r).Id;
  }
  if (id == 0)
    return r;
  int32_t result = r;
  // The table is finite and acyclic, but a bound keeps a bad edit of it from looping.
  for (int guard = 0; id != 0 && guard < GDFTableCount; ++guard) {
    try {
      const TGDFBilgiRec& g = FindGdfById(id);
      // Each step overwrites the result, so the topmost company reached decides. If its general
      // region is 0, the region's own code is returned, even when a company lower in the chain had
      // one.
      result = g.GeneralRegion;
      id = g.ParentId;
    } catch (const OXException&) {
      // A parent id without a row ends the climb and keeps the last result.
      break;
    }
  }
  return result == 0 ? r : result;
}

int32_t RegionPlate(int32_t Code)
{
  int32_t r = ResolveRegion(Code);
  int32_t over = 0;
  // Scans the table itself instead of calling FindRegion, so an unknown code does not raise and is
  // simply divided. For code 8500, an override of 4100 gives 41; without one the result is 85.
  for (const TBolgeBilgiRec& b : BolgeTable)
    if (b.Code == r) {
      over = b.ProvinceOverride;
      break;
    }
  if (over > 0)
    r = over;
  return r / 100;
}

QString RegionPlateText(int32_t Code)
{
  QString s = QString::number(RegionPlate(Code));
  if (s.size() == 1)
    s.prepend(u'0');
  return s;
}
