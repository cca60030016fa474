/*
 * Supplies the program's fixed lookup tables and its shared service settings. Several tables skip
 * codes (GDFTable has no 25), so a row's position is not its code; the two AboneTip functions
 * translate subscriber-type codes both ways by scanning AboneTipGDFMap. The settings live in one
 * object behind OxSettings::Global: it starts from DefaultSettings, LoadInstallationSettings lays
 * stored values over it, and ParseCommandLine may then replace some of them. In the opposite order
 * a stored value would overwrite a switch, and ResetToDefaults drops both.
 */
#include "project/OxConstants.h"

#include "platform/Settings.h"

// Texts are UTF-16 literals so that the tables are constant data with no
// start-up cost; every character of them fits code page 1254.

const TGDFBilgiRec GDFTable[GDFTableCount] = {
    {1, 0, 0, u"VOVAD", u"VOVAD", u"darez"},
    {2, 9000, 0, u"AKSA", u"<AKSA>", u"aksa"},
    {3, 0, 0, u"ZADIROZO", u"ZADIROZO", u"zadirozo"},
    {4, 4000, 0, u"KIRGAZ", u"<KIRGAZ-GENEL>", u"kirgaz"},
    {5, 2500, 0, u"PALGAZ", u"<PALGAZ-GENEL>", u"palgaz"},
    {6, 10100, 0, u"ARSAN", u"<ARSAN-GENEL>", u"arsan"},
    {7, 5000, 0, u"KAPADOKYAGAZ", u"<KAPADOKYAGAZ-GENEL>", u"kapadokyagaz"},
    {8, 0, 0, u"KENTGAZ", u"KENTGAZ", u"denizli"},
    {9, 0, 0, u"ÇORUMGAZ", u"ÇORUMGAZ", u""},
    {10, 0, 0, u"GAZNET", u"GAZNET", u""},
    {11, 0, 2, u"BEYGAZ", u"BEYGAZ", u""},
    {12, 0, 0, u"KAYSERİGAZ", u"KAYSERİGAZ", u""},
    {13, 0, 0, u"İZGAZ", u"İZGAZ", u""},
    {14, 0, 0, u"İZMİRGAZ", u"İZMİRGAZ", u""},
    {15, 0, 0, u"SAMGAZ", u"SAMGAZ", u""},
    {16, 0, 0, u"SÜRMELİGAZ", u"SÜRMELİGAZ", u""},
    {17, 0, 0, u"ÇORDAŞ", u"ÇORDAŞ", u""},
    {18, 0, 0, u"UDAŞ", u"UDAŞ", u""},
    {19, 0, 0, u"AKSARAYGAZ", u"AKSARAYGAZ", u""},
    {20, 0, 0, u"DİYARGAZ", u"DİYARGAZ", u""},
    {21, 0, 0, u"POLGAZ", u"POLGAZ", u""},
    {22, 0, 0, u"ERZİNGAZ", u"ERZİNGAZ", u""},
    {23, 0, 0, u"KARAMANGAZ", u"KARAMANGAZ", u""},
    {24, 10800, 0, u"TOROSGAZ", u"<TOROSGAZ-GENEL>", u"torosgaz"},
    {26, 10400, 0, u"ÇEDAŞ", u"<ÇEDAŞ-GENEL>", u"cedas"},
    {27, 11200, 26, u"KARGAZ", u"KARGAZ", u""},
    {28, 11300, 0, u"SELÇUKGAZ", u"SELÇUKGAZ", u"selcukgaz"},
    {29, 0, 0, u"AGDAŞ", u"AGDAŞ", u"agdas"},
    {30, 0, 0, u"KARGAZ", u"KARGAZ", u""},
    {31, 11500, 0, u"GAZDAŞ", u"<GAZDAŞ-GENEL>", u""},
    {32, 0, 0, u"AKMERCAN GAZ", u"AKMERCAN GAZ", u""},
    {33, 0, 0, u"ARMAGAZ", u"ARMAGAZ", u""},
};

// The third number of a row is 0 or the first number of a GDFTable row: the 26 in ÇORUM's row
// matches the row there that begins with 26. Rows follow no sort order, so a search has to scan
// them. The first number and the last text are unique to a row, but the city is not: BURSA stands
// in rows 1600 and 9400. First numbers are unique within this table only, since 2500, 4000, 5000
// and 11300 also occur as second numbers in GDFTable.
const TBolgeBilgiRec BolgeTable[BolgeTableCount] = {
    {1600, 0, 0, 100, u"", u"BURSA", u"zadirozo"},
    {1900, 0, 26, 800, u"", u"ÇORUM", u"corum"},
    {6600, 0, 26, 1350, u"", u"YOZGAT", u"yozgat"},
    {1800, 0, 27, 723, u"", u"ÇANKIRI", u"cankiri"},
    {3700, 0, 27, 800, u"", u"KASTAMONU", u"kastamonu"},
    {7800, 0, 27, 280, u"", u"KARABÜK", u"karabuk"},
    {2000, 0, 8, 420, u"", u"DENİZLİ", u"denizli"},
    {3400, 0, 0, 0, u"", u"İSTANBUL", u"darez"},
    {3500, 0, 0, 0, u"", u"İZMİR", u"izmirgaz"},
    {3800, 0, 0, 1050, u"", u"KAYSERİ", u"kayserigaz"},
    {4100, 0, 0, 0, u"", u"KOCAELİ", u"izgaz"},
    {4200, 0, 0, 1000, u"", u"KONYA", u"gaznet"},
    {5500, 0, 0, 0, u"", u"SAMSUN", u"samgaz"},
    {2500, 0, 5, 1850, u"", u"ERZURUM", u"erzurum"},
    {12000, 0, 5, 0, u"GEBZE", u"İZMİT", u"gebze"},
    {4000, 0, 4, 985, u"", u"KIRŞEHİR", u"kirsehir"},
    {7100, 0, 4, 700, u"", u"KIRIKKALE", u"kirikkale"},
    {5000, 0, 7, 1150, u"", u"NEVŞEHİR", u"nevsehir"},
    {5100, 0, 7, 1300, u"", u"NİĞDE", u"nigde"},
    {8500, 0, 6, 125, u"ÇORLU", u"İSTANBUL", u"corlu"},
    {4600, 0, 33, 0, u"", u"KAHRAMANMARAŞ", u"kahramanmaras"},
    {7700, 0, 6, 0, u"", u"YALOVA", u"yalova"},
    {9100, 0, 2, 0, u"BANDIRMA", u"BALIKESİR", u"badas"},
    {9200, 0, 2, 139, u"", u"BALIKESİR", u"balgaz"},
    {9300, 0, 2, 1285, u"", u"SİVAS", u"sidas"},
    {9400, 0, 2, 0, u"GEMLİK", u"BURSA", u"gemdas"},
    {9500, 0, 2, 160, u"", u"DÜZCE", u"duzce"},
    {9600, 0, 2, 0, u"KDZ.EREĞLİ", u"ZONGULDAK", u"kdzeregli"},
    {9700, 0, 2, 100, u"", u"MANİSA", u"manisagaz"},
    {1100, 0, 2, 500, u"", u"BİLECİK", u"bilecik"},
    {1400, 0, 2, 950, u"", u"BOLU", u"bolu"},
    {4400, 0, 2, 910, u"", u"MALATYA", u"malatya"},
    {1700, 0, 2, 85, u"", u"ÇANAKKALE", u"canakkalegaz"},
    {300, 0, 2, 1150, u"", u"AFYON", u"afyon"},
    {5300, 0, 2, 6, u"", u"RİZE", u"rize"},
    {6100, 0, 2, 20, u"", u"TRABZON", u"trabzon"},
    {10600, 0, 2, 139, u"", u"OVAGAZ", u"ovagaz"},
    {6300, 0, 2, 518, u"", u"GÜRGAZ", u"gurgaz"},
    {500, 0, 2, 230, u"", u"AMASYA", u"amasya"},
    {6000, 0, 2, 700, u"", u"TOKAT", u"tokat"},
    {5200, 0, 2, 3, u"", u"ORDU", u"ordu"},
    {2800, 0, 2, 10, u"", u"GİRESUN", u"giresun"},
    {6900, 0, 2, 1550, u"", u"BAYBURT", u"bayburt"},
    {2900, 0, 2, 1153, u"", u"GÜMÜŞHANE", u"gumushane"},
    {2300, 0, 2, 1185, u"", u"ELAZIĞ", u"elazig"},
    {6500, 0, 2, 2000, u"", u"VAN", u"van"},
    {100, 0, 2, 23, u"", u"ADANA", u"adana"},
    {3300, 0, 2, 100, u"", u"MERSİN", u"mersin"},
    {3100, 0, 2, 67, u"", u"HATAY", u"hatay"},
    {8000, 0, 2, 121, u"", u"OSMANİYE", u"osmaniye"},
    {11300, 0, 0, 1100, u"", u"SELÇUKGAZ", u"selcukgaz"},
    {6400, 0, 18, 870, u"", u"UŞAK", u"usak"},
    {6800, 0, 19, 900, u"", u"AKSARAY", u"aksaraygaz"},
    {2100, 0, 20, 600, u"", u"DİYARBAKIR", u"diyargaz"},
    {11000, 0, 21, 850, u"POLATLI", u"ANKARA", u"polgaz"},
    {2400, 0, 22, 1100, u"", u"ERZİNCAN", u"erzingaz"},
    {7000, 0, 23, 1025, u"", u"KARAMAN", u"karamangaz"},
    {3200, 0, 24, 1035, u"", u"ISPARTA", u"isparta"},
    {1500, 0, 24, 952, u"", u"BURDUR", u"burdur"},
    {5400, 0, 29, 31, u"", u"SAKARYA", u"agdas"},
    {3600, 0, 30, 1750, u"", u"KARS", u"kars"},
    {11600, 0, 31, 240, u"LÜLEBURGAZ", u"KIRKLARELİ", u"luleburgaz"},
    {3900, 0, 31, 240, u"", u"KIRKLARELİ", u"kirklareli"},
    {11700, 0, 31, 17, u"ÇERKEZKÖY", u"TEKİRDAĞ", u"cerkezkoy"},
    {5900, 0, 31, 17, u"", u"TEKİRDAĞ", u"tekirdag"},
    {2200, 0, 31, 48, u"", u"EDİRNE", u"edirne"},
    {2700, 0, 31, 850, u"", u"GAZİANTEP", u"gazdas"},
    {200, 0, 32, 670, u"", u"ADIYAMAN", u"adiyaman"},
};

// Codes 15 and 16 are absent, so from code 17 on the index is the code minus 3 instead of minus 1:
// code 17 sits at index 14. The text does not identify a row either, as "Kat Kaloriferi" belongs
// to both 3 and 63.
const TCihazTipRec CihazTipTable[CihazTipTableCount] = {
    {1, u"Kombi"},
    {2, u"Soba"},
    {3, u"Kat Kaloriferi"},
    {4, u"Şofben"},
    {5, u"Şofben Amaçlı Kombi"},
    {6, u"Kazan"},
    {7, u"Kazan Amaçlı Kombi"},
    {8, u"Ocak"},
    {9, u"Fırın"},
    {10, u"Radyant Isıtıcı"},
    {11, u"Döner Ocağı"},
    {12, u"Tost Makinesi"},
    {13, u"Benmari"},
    {14, u"Yer Ocağı"},
    {17, u"Sıcak hava üreteci"},
    {18, u"Pasta fırını"},
    {19, u"Kuzine"},
    {20, u"Izgara"},
    {21, u"Piliç çevirme makinası"},
    {22, u"Kaynatma tenceresi"},
    {23, u"Kahve kavurma makinası"},
    {24, u"Çerez kavurma makinası"},
    {25, u"Konveksiyonlu fırın"},
    {26, u"Çay ocağı"},
    {27, u"Yufka ocağı"},
    {28, u"Kadayıf ocağı"},
    {29, u"Devrilir tava"},
    {30, u"Fritöz"},
    {31, u"Buhar kazanı"},
    {32, u"Kızgın yağ kazanı"},
    {33, u"Ram makinası"},
    {34, u"Baskı makinası"},
    {35, u"Kurutma makinası"},
    {36, u"Yedek branşman"},
    {37, u"Brülör"},
    {38, u"Gaze makinası"},
    {39, u"Kızgın su kazanı"},
    {40, u"Boya fırını"},
    {41, u"El şaloması"},
    {42, u"Biber közleme makinası"},
    {43, u"Ekmek fırını"},
    {44, u"Laboratuvar beki"},
    {45, u"Buhar jeneratörü"},
    {46, u"Jeneratör"},
    {47, u"Co-gen"},
    {48, u"Ergitme fırını"},
    {49, u"Ağaç kurutma ünitesi"},
    {50, u"Katoferez fırını"},
    {51, u"Lak fırını"},
    {52, u"Astar fırını"},
    {53, u"Rötuş fırını"},
    {54, u"Otomatik kesme  makinası"},
    {55, u"Gaz türbinleri"},
    {56, u"Fikse makinası"},
    {57, u"Yakma makinası"},
    {58, u"Baca yakma ünitesi"},
    {59, u"Klima"},
    {60, u"Silindir ütü"},
    {61, u"Taş fırın"},
    {62, u"Özel imalat cihazlar"},
    {63, u"Kat Kaloriferi"},
};

// Codes start at 0 and jump from 13 to 20: up to 13 the index equals the code, but code 20 is at
// index 14. A lookup therefore has to compare the code.
const TAboneTipRec AboneTipTable[AboneTipTableCount] = {
    {0, u"Kolon"},
    {1, u"Daire"},
    {2, u"Dükkan (Isınma Amaçlı)"},
    {3, u"Dükkan (Ticari Amaçlı)"},
    {4, u"Kazan Dairesi"},
    {5, u"Konut Kazan"},
    {6, u"Dükkan Kazan"},
    {7, u"Resmi Daire"},
    {8, u"Resmi Daire Kazan"},
    {9, u"Dernek"},
    {10, u"Dernek Kazan"},
    {11, u"Cami/Vakıf"},
    {12, u"Cami/Vakıf Kazan"},
    {13, u"Dükkan Kazan (Ticari Amaçlı)"},
    {20, u"Serbest Kesintili"},
    {21, u"Serbest Kesintisiz"},
    {22, u"Serbest Olm. Kesintili"},
    {23, u"Serbest Olm. Kesintisiz"},
    {24, u"OSB Müşterileri"},
    {25, u"Resmi Daire (Okul)"},
};

// Covers program codes 1 to 13, with the same number on both sides of a pair. Codes 0 and 20 to 25
// of AboneTipTable have no pair, so AboneTipToGDF answers -1 for them. A number occurs once per
// side, which makes the two functions exact inverses for the codes listed.
const TAboneTipGDFPair AboneTipGDFMap[AboneTipGDFMapCount] = {
    {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {13, 13},
    {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12},
};

// The codes are texts, not numbers. The catch-all DİĞER comes last under "9999", although its
// index is 19.
const TMarkaRec SelenoidMarkaTable[SelenoidMarkaTableCount] = {
    {u"1", u"AS-ER"},      {u"2", u"BURKERT"},  {u"3", u"CMS GAZ"},
    {u"4", u"ELEKTROGAS"}, {u"5", u"ESKA"},     {u"6", u"FAG"},
    {u"7", u"FANGAZ"},     {u"8", u"FRS"},      {u"9", u"GECA"},
    {u"10", u"GEVAX"},     {u"11", u"GIULIANI ANELLO"},
    {u"12", u"İKON"},      {u"13", u"İKİZLER"}, {u"14", u"İTEK"},
    {u"15", u"MADAS"},     {u"16", u"PVD"},     {u"17", u"TDS"},
    {u"18", u"TECNOGAS"},  {u"19", u"TORK"},    {u"9999", u"DİĞER"},
};

// A code has meaning only together with its table: "5" is one brand here and another in
// SelenoidMarkaTable, and a brand listed in both can have two different codes.
const TMarkaRec GazAlarmMarkaTable[GazAlarmMarkaTableCount] = {
    {u"1", u"2H GASWAY"},   {u"2", u"AS-ER"},       {u"3", u"ASENS"},
    {u"4", u"BİF"},         {u"5", u"ENTRONOM"},    {u"6", u"ESKA"},
    {u"7", u"FRS"},         {u"8", u"GASKO"},       {u"9", u"GASLIN"},
    {u"10", u"GAZ MARKET"}, {u"11", u"GAZBANK"},    {u"12", u"GOLDSEL"},
    {u"13", u"İKON"},       {u"14", u"İTEK"},       {u"15", u"MAVİGARD"},
    {u"16", u"REAL-SENS"},  {u"17", u"SEKMA"},      {u"18", u"SF DETECTION"},
    {u"19", u"TORK"},       {u"20", u"YILDIZER"},   {u"9999", u"DİĞER"},
};

// An entry is one text of three lines, split by a carriage return without a line feed; code that
// breaks it into lines must look for that character.
const QStringView TopraklamaTable[4] = {
    u"Bakır çubuk\rÇap = 16 mm\rL = 1.5 m",
    u"Bakır çubuk\rÇap = 20 mm\rL = 1.2 m",
    u"Bakır levha\rKalınlık = 2 mm\rAlan = 0,5 m²",
    u"Bakır çubuk\rÇap = 20 mm\rL = 1.25 m",
};

// The first index is the heading line, the second the column: column 6 reads "BASINÇ KAYBI", "DR",
// "(mbar)" from top to bottom. The pressures in columns 4 and 5 are in bar while the loss in
// column 6 is in mbar, a factor of 1000.
const QStringView OrtaBasincHeadings[3][8] = {
    {u"HAT NO", u"İÇ ÇAP", u"UZUNLUK", u"DEBİ", u"P GİRİŞ", u"P ÇIKIŞ", u"BASINÇ KAYBI", u"HIZ"},
    {u"HAT", u"D", u"L", u"Q", u"P1", u"P2", u"DR", u"V"},
    {u"NO", u"(mm)", u"(km)", u"(m³/h)", u"(bar)", u"(bar)", u"(mbar)", u"(m/s)"},
};

// Runs parallel to AlcakBasincUnits: index 4 pairs "v" with "m/s". A column inserted or moved here
// has to be changed there as well.
const QStringView AlcakBasincHeadings[12] = {
    u"HNo", u"Q", u"L", u"DN", u"v", u"PR/L", u"PR", u"Sz", u"Pz", u"H", u"dPH", u"dPT",
};

// Index 0 ("HNo") has no unit but keeps an empty text, so that the later columns stay aligned.
const QStringView AlcakBasincUnits[12] = {
    u"", u"m³/h", u"m", u"mm", u"m/s", u"mbar/m", u"mbar", u"//", u"mbar", u"m", u"mbar", u"mbar",
};

const QStringView IsinmaTipiNames[2] = {u"BİREYSEL", u"MERKEZİ"};

int32_t AboneTipToGDF(int32_t ProgramCode)
{
  for (const TAboneTipGDFPair& p : AboneTipGDFMap)
    if (p.ProgramCode == ProgramCode)
      return p.GdfCode;
  // This is no code of the map, so a caller has to test for it before using the result as a code.
  return -1;
}

// Scans the same pairs from the other side. Should two program codes ever share a GDF code, the
// earlier pair would win and the way back would no longer return the code one started from.
int32_t AboneTipFromGDF(int32_t GdfCode)
{
  for (const TAboneTipGDFPair& p : AboneTipGDFMap)
    if (p.GdfCode == GdfCode)
      return p.ProgramCode;
  return -1;
}

namespace {

// The maker's hosts. Each one is an installation setting as well; the
// command line may replace some of them for a run.
OxSettings DefaultSettings()
{
  // Fields not assigned here, such as WebApiAccessCode and InstallationNumber, keep what the
  // OxSettings declaration gives them.
  OxSettings s;
  s.WebBridgeUrl = QStringLiteral("https://www.brevanstoke.com/abysbridge.asp");
  s.WebPanelUrl = QStringLiteral("https://www.brevanstoke.com/darez/");
  s.SupportUrl = QStringLiteral("https://destek.brevanstoke.com/");
  s.OnayUrl = QStringLiteral("https://www.brevanstoke.com/darez/");
  s.OnayPageName = QStringLiteral("padmin.asp");
  s.UpdateUrl = QStringLiteral("https://update.brevanstoke.com");
  s.BackupUpdateUrl = QStringLiteral("https://update2.brevanstoke.com");
  return s;
}

}  // namespace

OxSettings& OxSettings::Global()
{
  // Built with the defaults on the first call, so code running during static initialisation also
  // gets a filled object. Callers share it by reference and see each other's changes.
  static OxSettings instance = DefaultSettings();
  return instance;
}

// Overwrites the shared object in place, so references taken from Global earlier stay valid and
// now show the defaults.
void OxSettings::ResetToDefaults()
{
  Global() = DefaultSettings();
}

// Lays stored values over the present ones, field by field. A value that is not found leaves its
// field alone, so a partly filled key still works together with the defaults.
void OxSettings::LoadInstallationSettings()
{
  static const QString key = QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\Servis\\");
  const struct {
    const char* Name;
    QString OxSettings::*Field;
  } texts[] = {
      {"WebBridgeUrl", &OxSettings::WebBridgeUrl}, {"WebPanelUrl", &OxSettings::WebPanelUrl},
      {"SupportUrl", &OxSettings::SupportUrl},     {"OnayUrl", &OxSettings::OnayUrl},
      {"OnayPageName", &OxSettings::OnayPageName}, {"UpdateUrl", &OxSettings::UpdateUrl},
      {"BackupUpdateUrl", &OxSettings::BackupUpdateUrl},
      {"WebApiAccessCode", &OxSettings::WebApiAccessCode},
  };
  // The row's member pointer picks the field of this object, so a further text setting needs just
  // another row in texts.
  for (const auto& t : texts)
    if (const std::optional<QString> v = Settings::ReadString(key, QLatin1String(t.Name)))
      this->*(t.Field) = *v;
  // Read apart from the table, whose member pointers fit only QString fields.
  if (const std::optional<int32_t> n = Settings::ReadInteger(key, QStringLiteral("InstallationNumber")))
    InstallationNumber = *n;
}
