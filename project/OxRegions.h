#pragma once
// Lookups of regions and gas distribution companies in the constant tables.
// Region -1 stands for the program's region (OxSettings::ProgramRegion).

#include <QString>
#include <cstdint>

#include "project/OxConstants.h"

/// ProgramRegion for -1, else the code.
int32_t ResolveRegion(int32_t Code);
/// The region record with that code (-1: the program's region); OXException "Tanımsız bölge..." when none.
const TBolgeBilgiRec& FindRegion(int32_t Code);
/// The first company with that id; OXException "Tanımsız GDF." when none.
const TGDFBilgiRec& FindGdfById(int32_t Id);
/// The first company whose general region code is positive and equals Code;
/// a plain std::runtime_error "Tanımsız GDF." when none.
const TGDFBilgiRec& FindGdfByRegionCode(int32_t Code);
/// Province and district of a region; the district is the province for a whole province.
void GetRegionNames(int32_t Code, QString& Province, QString& District);
/// The district name of a region in Turkish title case.
QString RegionDistrictTitle(int32_t Code);
/// The general region code at the top of the region's company chain.
int32_t TopCompanyRegion(int32_t Code);
/// The two-digit province number of a region (3400 -> 34).
int32_t RegionPlate(int32_t Code);
/// RegionPlate as text with a leading "0" when it has one digit.
QString RegionPlateText(int32_t Code);
