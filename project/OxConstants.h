#pragma once
// The product's shared constants: the fixed tables of the gas distribution
// domain (companies, regions, appliance and subscriber type codes, brands,
// earthing electrodes, headings of the calculation tables) and the
// process-wide service addresses and version numbers.
//
// The tables are compiled in and never written. Row order is significant:
// lookups scan from the first row and take the first match.

#include <QString>
#include <QStringView>
#include <cstdint>

/// One gas distribution company.
struct TGDFBilgiRec {
  int32_t Id;
  int32_t GeneralRegion;  ///< general region code; 0 = none
  int32_t ParentId;       ///< parent company id; 0 = none
  QStringView Name;
  QStringView Tag;        ///< the label that stands for the company as a whole in region lists
  QStringView Key;        ///< lower case; empty for some
};

/// One region (a province, or an area with a code of its own from 8500 up).
struct TBolgeBilgiRec {
  int32_t Code;              ///< a multiple of 100
  int32_t ProvinceOverride;  ///< replaces the code in the province number when positive
  int32_t CompanyId;         ///< an id of GDFTable; 0 = not set
  int32_t Altitude;          ///< metres, for the outside-air pressure of the flue calculation
  QStringView District;      ///< empty for a whole province
  QStringView Province;
  QStringView Key;
};

/// An appliance type code of the gas company's data.
struct TCihazTipRec {
  int32_t Code;
  QStringView Name;
};

/// A subscriber type.
struct TAboneTipRec {
  int32_t Code;
  QStringView Name;
};

/// The program's subscriber type code and the gas company's.
struct TAboneTipGDFPair {
  int32_t ProgramCode;
  int32_t GdfCode;
};

/// A brand of a list: its code (a decimal text) and its name.
struct TMarkaRec {
  QStringView Code;
  QStringView Name;
};

inline constexpr int GDFTableCount = 32;
inline constexpr int BolgeTableCount = 68;
inline constexpr int CihazTipTableCount = 61;
inline constexpr int AboneTipTableCount = 20;
inline constexpr int AboneTipGDFMapCount = 13;
inline constexpr int SelenoidMarkaTableCount = 20;
inline constexpr int GazAlarmMarkaTableCount = 21;

extern const TGDFBilgiRec GDFTable[GDFTableCount];
extern const TBolgeBilgiRec BolgeTable[BolgeTableCount];
/// The rows from code 9 on (index IndustrialCihazTipFirst) are the industrial appliance types.
extern const TCihazTipRec CihazTipTable[CihazTipTableCount];
inline constexpr int IndustrialCihazTipFirst = 8;
extern const TAboneTipRec AboneTipTable[AboneTipTableCount];
/// Also the order in which the subscriber types are offered.
extern const TAboneTipGDFPair AboneTipGDFMap[AboneTipGDFMapCount];
extern const TMarkaRec SelenoidMarkaTable[SelenoidMarkaTableCount];
extern const TMarkaRec GazAlarmMarkaTable[GazAlarmMarkaTableCount];
/// The four earthing electrodes: three lines each, separated by carriage returns.
extern const QStringView TopraklamaTable[4];

/// Headings of the medium-pressure calculation table: three rows of eight columns.
extern const QStringView OrtaBasincHeadings[3][8];
/// Headings of the low-pressure calculation table and their units.
extern const QStringView AlcakBasincHeadings[12];
extern const QStringView AlcakBasincUnits[12];
/// The heating-type texts of the company XML: individual, central.
extern const QStringView IsinmaTipiNames[2];

/// The 8-byte double that marks a project file.
inline constexpr double ProjectFileMark = 5298467.0876;

/// The gas company's subscriber type code of a program code; -1 when the code has none.
int32_t AboneTipToGDF(int32_t ProgramCode);
/// The program's subscriber type code of a company code; -1 when the code has none.
int32_t AboneTipFromGDF(int32_t GdfCode);

/// The process-wide service addresses, the web access code and the program's
/// version numbers and region. One object, so tests can reset it.
struct OxSettings {
  QString WebBridgeUrl;      ///< the maker's web bridge page (subscriber queries, project XML)
  QString WebPanelUrl;       ///< base address of the web panel pages; "-MURL"
  QString SupportUrl;        ///< the maker's support site (nothing reads it); "-FURL"
  QString OnayUrl;           ///< base address of the online approval system; "-OURL"
  QString OnayPageName;      ///< page appended to OnayUrl; "-APIN"
  QString UpdateUrl;         ///< base address of the update server; "-UURL"
  QString BackupUpdateUrl;   ///< the update server used when UpdateUrl cannot be reached
  /// Sent as "PF_ASifre=" by the approval and firm-search requests. A secret:
  /// an installation setting only, never logged.
  QString WebApiAccessCode;
  /// The installation's identifying number sent with the update request.
  int64_t InstallationNumber = 0;

  int32_t ProgramVersion = 0;  ///< major * 100 + minor * 10 + release
  int32_t ProgramBuild = 0;    ///< the fourth number of the file version
  QString VersionSuffix;       ///< appended to the version text; empty
  int32_t ProgramRegion = 3400;  ///< the region that -1 stands for

  /// The one instance the whole program uses.
  static OxSettings& Global();
  /// Back to the built-in defaults (versions 0, region 3400).
  static void ResetToDefaults();
  /// Replaces the service values with those the installation's settings hold
  /// (key "\Software\Brevanstoke\OrnaVex\Ayarlar\Servis\", values named as the
  /// fields); absent values keep their defaults.
  void LoadInstallationSettings();
};
