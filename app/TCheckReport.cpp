/*
 * Collects the findings of the numbered checks and derives one result level from them. The
 * constructor turns the constant table into one entry per row, and the entries then live as long
 * as the report. Both reporting calls go through AddCheckFinding, which looks the code up, drops
 * repeated texts and returns the entry, whose Warning flag decides how the caller's result
 * changes. Clearing empties the entries but keeps them, so one report can serve many check runs.
 */
#include "app/TCheckReport.h"

#include <algorithm>

#include "platform/FormatSettings.h"
#include "project/OXException.h"
#include "project/TurkishCase.h"

namespace {

// The texts are UTF-8 bytes, decoded when the constructor builds the entries. A row has no field
// for its severity, because the start of Title carries it.
struct TCatalogueRow {
  int32_t Code;
  const char* Title;
  const char* Format;
};

// The catalogue in the order the report shows it (not sorted by code).
constexpr TCatalogueRow kCatalogue[] = {
    {1200, "Proje Henüz Tamamlanmamış", ""},
    {1205, "Baskı hatası", ""},
    {1210, "Vaziyet Planı Hatası", ""},
    {1211, "UYARI:Vaziyet Planı Uyarısı", ""},
    {1220, "Projede tanımsız mahaller var", "%s planında tanımsız mahal"},
    {1222, "Projede tanımsız merdiven var", "%s planında merdiven tanımlı değil"},
    {1230, "Projede tanımsız birimler var", "%s planında tanımsız birim"},
    {1231, "UYARI:Projede tanımsız birimler var", "%s planında tanımsız birim"},
    {1240, "UYARI:Yazı çakışma hatası", ""},
    {1310, "Firma bilgileri eksik", "%s eksik"},
    {1311, "Proje bilgileri eksik", "%s eksik"},
    {1312, "UYARI:Proje bilgileri eksik", "%s eksik"},
    {1315, "UYARI:Mimari plan uyarısı", "%s eksik"},
    {1400, "Yasak mahal hatası", ""},
    {1405, "UYARI:Yasak mahal uyarısı", ""},
    {1410, "Birim sınırı hatası", ""},
    {1500, "Kabul edilemeyen hız değeri", "%d nolu hatta %f m/sn hızı izin verilenin üstünde"},
    {1510, "Kayıp limiti aşılıyor", "%s devresinde toplam kayıp %f mbar limitinin üzerinde"},
    {1511, "UYARI:Kayıp limiti uyarısı", "%s devresinde toplam kayıp %f mbar limitinin üzerinde"},
    {1520, "Hat yükü belirsiz", "%d nolu hatta belirlenebilen bir yük yok"},
    {1521, "Sonlandırılmamış hat", ""},
    {1523, "Ayrım uygun değil", ""},
    {1524, "UYARI: Ayrım uygun değil", ""},
    {1536, "Tüketim Vanası Hatası", "%d nolu hatta ticari tüketim vanasından sonra selenoid vana kullanılmalıdır"},
    {1537, "UYARI:Tüketim Vanası Uyarısı", ""},
    {1540, "Vananın flanşlı olması gerekiyor", "%d nolu hattaki DN%d çaplı vananın flanşlı olması gerekiyor"},
    {1545, "Sayaçtan önce tüketim vanası gerekiyor", "%d nolu hattaki sayaçtan önce tüketim vanası gerekmektedir"},
    {1550, "Sayaç tipi mevcut debi için uygun değil", "%d nolu hattaki sayaç taşıdığı debi için %s"},
    {1555, "Basınç uygun değil", "%d nolu hattaki sayaca giren hat basıncı 21 veya 300 mbar değerinde olmalıdır"},
    {1560, "Kayıp limiti aşılıyor",
     "%d nolu hattaki sayaca giren 300 mbarlık devrede basınç kaybı 21 mbar limitinin üzerinde"},
    {1565, "Açık alanda muhafaza gerekmektedir", "Açık alandaki %d nolu hattaki %s muhafazalı olmalıdır"},
    {1570, "Ana Kesme Vanası Hatası", "%s"},
    {1470, "UYARI:Ana Kesme Vanası Uyarısı", "%s"},
    {1571, "Kolon hattı hatası", "Kolon hattında %s gerekmektedir"},
    {1572, "İç tesisat hattı hatası", "İç tesisat hattında %s gerekmektedir"},
    {1573, "UYARI:İç tesisat hattı uyarısı", ""},
    {1574, "UYARI:Kolon hattı uyarısı", "Kolon hattında %s gerekmektedir"},
    {1575, "Hat yanlış mahalden geçiyor", "%d nolu %s"},
    {1578, "Emniyet vanası gerekmektedir", "%d nolu hatta emniyet vanası gerekmektedir"},
    {1579, "UYARI:Emniyet vanası gerekmektedir", "%d nolu hatta emniyet vanası gerekmektedir"},
    {1600, "Sayaç Hatası", "%d nolu hattaki sayaç %s"},
    {1601, "UYARI:Sayaç Uyarısı", "%d nolu hattaki sayaç %s"},
    {1700, "Cihaz Konum Hatası", "%d nolu hattaki %s %s"},
    {1701, "UYARI:Cihaz Konum Uyarısı", "%d nolu hattaki %s %s"},
    {1705, "Cihaz Vana Hatası", "%d nolu hattaki %s %s"},
    {1706, "UYARI:Vana Uyarısı", ""},
    {1710, "Servis Kutusu Hatası", ""},
    {1711, "UYARI:Servis Kutusu Uyarısı", ""},
    {1750, "Cihaz Tanım Hatası", ""},
    {1751, "UYARI:Cihaz Tanım Uyarısı", ""},
    {1800, "Baca ve Havalandırma Hatası", ""},
    {1810, "UYARI:Baca ve Havalandırma Uyarısı", ""},
    {1900, "Ölü hacim hatası", ""},
    {1950, "Kazan kapasite hatası", ""},
    {2000, "Elektrik tesisat hatası", ""},
    {1576, "UYARI:Hat yanlış mahalden geçiyor", "%d nolu %s"},
    {1580, "UYARI:Vana çapı boru çapından farklı", "%d nolu %s"},
    {1581, "UYARI:Ana Kesme Vanası Uyarısı", "%d nolu %s"},
    {1582, "UYARI:Kolon Hattı Uyarısı", "%d nolu %s"},
    {1584, "Proje Tipi Hatası", "%d nolu %s"},
};

}  // namespace

TCheckReport::TCheckReport()
{
  FEntries.reserve(std::size(kCatalogue));
  for (const TCatalogueRow& row : kCatalogue) {
    const QString title = QString::fromUtf8(row.Title);
    // Code 1211 starts with "UYARI:" and becomes a warning, 1210 does not and becomes an error.
    // The test is case-sensitive and the prefix stays in the title, so editing a title can change
    // the severity.
    FEntries.push_back(std::make_unique<TOrnaError>(row.Code, title, title.startsWith(QStringLiteral("UYARI:")),
                                                    QString::fromUtf8(row.Format)));
  }
}

TCheckReport::~TCheckReport()
{
  // A report installed later in place of this one stays installed. Leaving this one registered
  // would leave a dangling pointer behind.
  if (ICheckReport::Current() == this)
    ICheckReport::Install(nullptr);
}

// A linear search, since the codes are out of order: 1470 follows 1570 and 1576 follows 2000. The
// pointer stays valid while the report lives, because each entry is a heap object of its own.
TOrnaError* TCheckReport::Find(int32_t Code) const
{
  for (const auto& e : FEntries)
    if (e->Code == Code)
      return e.get();
  return nullptr;
}

TOrnaError* TCheckReport::AddCheckFinding(int32_t Code, const QString& Text, void* Object)
{
  TOrnaError* entry = Find(Code);
  if (!entry)
    throw OXException(QStringLiteral("Unknown OrnaVex error code: ") + IntToStr(Code));
  // Texts are compared as the Turkish system compares them without case.
  const QString key = TurkishUpperCase(Text);
  // A repeat is dropped together with its Object, so the entry keeps the object of the first
  // report. Only this entry is searched; the same text under another code is recorded there.
  const bool known = std::any_of(entry->Findings.begin(), entry->Findings.end(),
                                 [&](const TCheckFinding& f) { return TurkishUpperCase(f.Text) == key; });
  if (!known) {
    // Count and Findings grow together here and are reset together in ClearCheckReport;
    // CheckResultLevel reads Count alone.
    entry->Findings.push_back({Text, Object});
    ++entry->Count;
  }
  return entry;
}

// Passed is not set to true here, so the caller starts it at true and can carry it through a
// series of checks. An error text that was already known still sets it to false.
void TCheckReport::ReportCheck(int32_t Code, const QString& Text, bool& Passed, void* Object)
{
  if (!AddCheckFinding(Code, Text, Object)->Warning)
    Passed = false;
}

void TCheckReport::ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object)
{
  // A warning after an error leaves 2 in place, and a warning on 0 gives 1.
  if (AddCheckFinding(Code, Text, Object)->Warning)
    Level = std::max(Level, 1);
  else
    Level = 2;
}

int32_t TCheckReport::CheckResultLevel() const
{
  int32_t level = 0;
  for (const auto& e : FEntries) {
    if (e->Count <= 0)
      continue;
    // The first error with findings settles the result: with one finding each under 1211 and 1220,
    // the loop sets 1 and then returns 2.
    if (!e->Warning)
      return 2;
    level = 1;
  }
  return level;
}

void TCheckReport::ClearCheckReport()
{
  for (const auto& e : FEntries) {
    e->Findings.clear();
    e->Count = 0;
  }
}
