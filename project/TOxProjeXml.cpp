// The company XML of the project: the document the gas distribution
// company's system receives, element for element in the order it expects.

#include "cad/foundation/VRTypes.h"
#include "cad/foundation/VRUtils.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/OxConstants.h"
#include "project/OxRegions.h"
#include "project/TOxProje.h"
#include "project/XmlUtils.h"

namespace {
QString U8(const char* S) { return QString::fromUtf8(S); }

// Sanitising is switched on for each text written through here, so a quote, "&", "<" or ">" typed
// by the user is dropped instead of breaking the markup.
void Text(const char* Name, const QString& Value) { XmlTextElement(QString::fromLatin1(Name), Value, true); }
void Int(const char* Name, int64_t Value) { XmlIntElement(QString::fromLatin1(Name), Value); }
/// The value * 100 truncated, as a decimal element.
void Hundredths(const char* Name, double Value)
{
  // A value of 2.567 becomes 256.7 and is written as 256; the fraction is cut, not rounded.
  XmlFloatElement(QString::fromLatin1(Name), static_cast<double>(Trunc(Value * 100)));
}
// Puts the name on the writer's stack of open elements, so each call needs its own XmlCloseTag,
// which takes the name from that stack.
void Open(const char* Name, const QString& Attributes = QString())
{
  XmlOpenTag(QString::fromLatin1(Name), Attributes);
}
QString IdAttribute(int64_t Id) { return QStringLiteral("ID=\"%1\"").arg(Id); }

/// The appliance type text of a code; empty for an unknown code.
QString ApplianceTypeText(int32_t Code)
{
  for (const TCihazTipRec& r : CihazTipTable)
    if (r.Code == Code)
      return r.Name.toString();
  return QString();
}

QString FlueTypeText(int32_t Code)
{
  // Codes outside 0 to 2 give an empty text; the caller still writes the number in BacaTipKodu, so
  // both elements are present.
  switch (Code) {
  case 0: return U8("AÇIK");
  case 1: return U8("HERMETİK");
  case 2: return QStringLiteral("BACALI");
  default: return QString();
  }
}

/// KCihazlar with one KCihaz per "code|type|brand" text.
void ExtraDevices(const QStringList& Devices)
{
  // The count comes before the entries, and the IDs start at 0; an empty list still writes the
  // element with a count of 0.
  Open("KCihazlar");
  Int("KCihazSayi", Devices.size());
  for (qsizetype i = 0; i < Devices.size(); ++i) {
    Open("KCihaz", IdAttribute(i));
    // Declared inside the loop because SplitInThree assigns just the parts it finds. An entry with
    // two parts then gets an empty brand instead of the brand of the device before it.
    QString code, type, brand;
    SplitInThree(Devices[i], code, type, brand, QLatin1Char('|'));
    Text("KCihazTipKodu", code);
    Text("KCihazTipi", type);
    Text("KCihazMarka", brand);
    XmlCloseTag();
  }
  XmlCloseTag();
}

void Appliance(IAppliance* A, int64_t Index)
{
  Open("Cihaz", IdAttribute(Index));
  int32_t code = A->GetTypeCode();
  // Type 7 is reported as type 6 in the ordinary type elements, and its real code and text go
  // ahead of them in the two "Mutlak" elements. Other codes are written unchanged and without
  // those two.
  if (code == 7) {
    Int("MutlakCihazTipKodu", 7);
    Text("MutlakCihazTipi", ApplianceTypeText(7));
    code = 6;
  }
  Int("CihazTipKodu", code);
  Text("CihazTipi", ApplianceTypeText(code));
  Text("CihazMarka", A->GetBrandName());
  Int("GDFCihazTipKodu", A->GetGdfTypeCode());
  if (A->IsIndustrial())
    Text("EndustriyelCihaz", QStringLiteral("1"));
  Int("BacaTipKodu", A->FlueTypeCode());
  Text("BacaTipi", FlueTypeText(A->FlueTypeCode()));
  Int("Yogusma", A->Condensing() ? 1 : 0);
  Int("CihazKapasite", A->Capacity());
  Int("KaskatGrubu", A->CascadeGroup());
  XmlCloseTag();
}
}  // namespace

// Writes the whole document through the shared writer in XmlUtils, top-level fields first, then
// author, firm, building, the gas units and the plan links. The order of the calls is the order of
// the elements. Without a pipe network the result is an empty string and the writer is not
// touched.
QString TOxProje::BuildProjectXml()
{
  if (!Pipe)
    return QString();
  // The writer keeps its text between calls, so anything left from an earlier document must go
  // before the first tag.
  XmlReset();
  Open("Proje");
  Text("FirmaKodu", FirmaKodu);
  Text("MuhendisKodu", MuhendisKodu);
  Text("MuhendisSicilNo", MuhendisSicilNo);
  Text("TesisatNo", TesisatNo);
  Text("BinaNo", BinaNo);
  Text("IgabisNo", IgabisNo);
  Text("IsBaslamaTarihi", QString::number(IsBaslamaTarihi));
  Text("IsBitisTarihi", QString::number(IsBitisTarihi));
  Int("ProjeTarihi", DateToIntYMD(ProjeTarihi));
  // A project without a number is sent as "0", not as an empty element.
  Text("ProjeNo", ABYSNo().isEmpty() ? QStringLiteral("0") : ABYSNo());
  Text("TadilatNo", QString::number(TadilatNo()));
  Text("ProjeAdi", ProjeAdi);
  Int("ProjeVersiyon", ProjeVersiyon);
  Int("ProjeLokalID", LokalId());
  Text("ProjeTakipNo", ProjeTakipNo);
  Int("FirmaSeriNo", FirmaSeriNo);
  Int("ProjeTipKodu", TypeCode());
  Text("ProjeTipi", TypeText());
  Int("ProjeMutlakTipKodu", AbsoluteTypeCode());
  Text("ProjeMutlakTipi", AbsoluteTypeText());
  Text("KatSayisi", KatSayisiText());
  Int("KatAdedi", static_cast<int64_t>(Kats.size()));
  Int("DaireSayisi", DaireCount());
  Int("DukkanSayisi", DukkanCount());
  // The stored type counts from 0 and the document from 1, so HeatingType 1 is sent as code 2. In
  // the name below, every value other than 1 takes the first entry.
  Int("IsinmaTipiKodu", HeatingType + 1);
  Text("IsinmaTipi", IsinmaTipiNames[HeatingType == 1 ? 1 : 0].toString());
  if (HeatingType == 1) {
    Int("Boiler", HasBoiler ? 1 : 0);
    if (Pipe->HasKazan())
      Text("KazanBBS", KazanBBS);
  }
  Int("Mustakil", Mustakil ? 1 : 0);
  Hundredths("Kapasite", ProjectCapacity());
  Hundredths("KutuKapasite", BoxCapacity());
  Hundredths("Alan", ProjectArea());
  Int("ServisBasinci", ServicePressure());
  Text("AnaProjeKodu", AnaProjeKodu);
  Int("KullanimBasinci", UsagePressure());
  Text("KutuTip", KutuTip);
  Text("KolonUsta", KolonUsta);
  Text("KolonUstaNo", KolonUstaNo);
  Text("SozlesmeTarihi", QString::number(SozlesmeTarihi));
  Text("Yapan", Yapan);
  Text("Cizen", Cizen);
  Text("YapanMobilTel", MobilTel);
  // The cut to 130 characters happens before sanitising, so the written text can be shorter than
  // 130.
  Text("ProjeAciklama", ProjeAciklama.left(130));
  Text("TadilatAciklama", TadilatAciklama.left(130));
  Int("BaskiBoyu", PrintLength);
  Int("BaskiEni", PrintWidth);
  Int("KolonPoliceID", 0);
  Int("KolonVekaletID", 0);
  XmlFloatElement(QStringLiteral("GeoEnlem"), RoundToDecimals(6, Latitude));
  XmlFloatElement(QStringLiteral("GeoBoylam"), RoundToDecimals(6, Longitude));
  if (NoQuakeSystemByPermit) {
    Text("RuhsatNo", RuhsatNo);
    Int("RuhsatTarihi", DateToIntYMD(RuhsatTarihi));
  }
  Open("MuellifImza");
  // Index 6 is the highest one read, hence the size check. The entries are not written in index
  // order and a[2] is not sent; with a shorter array the signature element stays empty.
  if (AuthorSignerInfo.size() > 6) {
    const TStringArray& a = AuthorSignerInfo;
    Text("ImzaIsim", a[0]);
    Text("ESHS", a[1]);
    Text("Aciklama", a[3]);
    Text("SonTarih", a[6]);
    Text("ImzaSeriNo", a[4]);
    Text("Kurum", a[5]);
  }
  XmlCloseTag();

  Open("Firma");
  Text("FirmaKodu", FirmaKodu);
  Text("Unvan", Unvan);
  Text("VDairesi", VDairesi);
  Text("VNo", VNo);
  Text("Adres", Adres);
  Text("Telefon", Telefon);
  Text("MobilTel", MobilTel);
  Text("Smm", Smm);
  XmlCloseTag();

  Open("Bina");
  Text("TesisatNo", TesisatNo);
  Text("IgabisNo", IgabisNo);
  Text("BinaNo", BinaNo);
  QString province, district;
  // A failed region lookup must not stop the export: the province is then sent empty, including
  // when it was already filled before the exception. The district found here is not used; Ilce
  // comes from the project's own field.
  try {
    GetRegionNames(RegionCode, province, district);
  } catch (const std::exception&) {
    province.clear();
  }
  Text("Il", province);
  Text("Ilce", Ilce);
  Int("BolgeNo", BolgeNo);
  Int("SeflikNo", SeflikNo);
  Text("Mahalle", Mahalle);
  Text("Sokak", Sokak);
  Int("SeflikGrpNo", SeflikGrpNo);
  Text("SeflikGrpKod", SeflikGrpKod);
  Text("SeflikGrpAd", SeflikGrpAd);
  Text("Apartman", QString());
  Text("KapiNo", KapiNo);
  Text("AdaPaftaParsel", AdaPaftaParsel);
  XmlCloseTag();

  // The mask keeps the low byte, so a value of -1 would be written as 255.
  Int("TeknikKontrol", ReportRes() & 0xFF);
  Int("ProjeDurum", Status() & 0xFF);
  Open("Evraklar");
  Int("EvrakSayi", 0);
  XmlCloseTag();

  Open("GazAlanlar");
  // This order decides the ID and the BirimSira of each unit below.
  const std::vector<IMeter*> meters = Pipe->GetCountersSorted();
  // A meter whose category is outside 0 to 2 is left out of these three counts but still counts in
  // BirimSayi, so their sum can be lower than BirimSayi.
  int64_t category[3] = {0, 0, 0};
  for (IMeter* m : meters)
    if (const int32_t c = m->GetUnitCategory(); c >= 0 && c <= 2)
      ++category[c];
  // Project types 0 and 2 include the riser, which gets a unit of its own ahead of the meters.
  // BirimSayi counts the meters alone; the riser is reported in KolonSayisi.
  const bool riser = ProjectType == 0 || ProjectType == 2;
  Text("Aciklama", TypeSummaryText);
  Int("BirimSayi", static_cast<int64_t>(meters.size()));
  Int("DaireSayisi", category[0]);
  Int("DukkanSayisi", category[1]);
  Int("KazanSayisi", category[2]);
  Int("KolonSayisi", riser ? 1 : 0);
  Text("SayacTipiAdedi", MeterListText1);
  Text("SayacTipiAdedi", MeterListText2);
  Text("BirimEncode", BirimEncode);
  if (riser) {
    // The riser takes ID 0 and has no meter or appliance elements, just its fitter, fixed values
    // and extra devices.
    Open("Birim", IdAttribute(0));
    Text("AboneNo", TesisatNo);
    Text("AboneAdi", QString());
    Int("AboneTipKodu", 0);
    Text("AboneTip", QStringLiteral("Kolon"));
    Text("BirimKimlik", QStringLiteral("Kolon"));
    Text("BirimNo", QStringLiteral("0"));
    Text("BirimSira", QStringLiteral("0"));
    Text("Usta", KolonUsta);
    Text("UstaNo", KolonUstaNo);
    Int("PoliceID", 0);
    Int("VekaletID", 0);
    Int("TaahhutID", 0);
    Int("Tadilat", ProjectType == 2 ? 1 : 0);
    QStringList devices;
    Pipe->GetRiserExtraDevices(devices);
    ExtraDevices(devices);
    XmlCloseTag();
  }
  for (size_t i = 0; i < meters.size(); ++i) {
    IMeter* m = meters[i];
    // The riser's ID 0 shifts the meters by one: the second meter has ID 2 with a riser and ID 1
    // without. BirimSira below is 2 in both cases.
    Open("Birim", IdAttribute(static_cast<int64_t>(i) + (riser ? 1 : 0)));
    const int32_t type = m->SubscriberTypeCode();
    Text("AboneNo", TesisatNo);
    Text("AboneAdi", m->SubscriberName());
    Int("AboneTipKodu", type);
    Text("AboneTip", m->SubscriberTypeText());
    // A negative code means there is nothing to send, and the element is left out altogether.
    if (const int32_t gdf = m->GdfSubscriberTypeCode(); gdf >= 0)
      Int("AboneTipKoduGDF", gdf);
    Text("BirimKimlik", m->GetUnitIdentity());
    Text("DaireProjeTipi", UnitProjectTypeText(type, m->Modified()));
    Int("DaireProjeTipKodu", UnitProjectTypeCode(type, m->Modified()));
    // Subscriber types 2 and 3 are identified by their shop number, the others by the flat number.
    Text("BirimNo", type == 2 || type == 3 ? m->GetShopUnitNumber() : m->GetUnitNumber());
    Text("BirimSira", QString::number(i + 1));
    Text("SayacMarka", QString());
    Text("SayacNo", QString());
    Text("SayacTipi", m->GetSizeName());
    Hundredths("SayacDebi", m->PathFlow());
    Hundredths("SayacGercekDebi", m->GetFlow());
    Int("SayacBasinc", m->PathPressure());
    Hundredths("BirimAlan", m->GetUnitArea());
    Hundredths("BrutAlan", m->GetGrossArea());
    Int("KullanimTipKodu", m->UsageTypeCode());
    Text("KullanimTipi", m->UsageTypeText());
    Text("Usta", m->FitterName());
    Text("UstaNo", m->FitterNumber());
    Int("ImalatTipKodu", m->Welded() ? 2 : 1);
    Text("ImalatTipi", m->Welded() ? U8("Kaynaklı") : U8("Dişli"));
    Int("Tadilat", m->Modified() ? 1 : 0);
    Int("PoliceID", 0);
    Int("VekaletID", 0);
    Int("TaahhutID", 0);
    // Appliance IDs start again at 0 for each meter, so they are unique just within their unit.
    const std::vector<IAppliance*> appliances = m->Appliances();
    Open("Cihazlar");
    Int("CihazSayi", static_cast<int64_t>(appliances.size()));
    for (size_t j = 0; j < appliances.size(); ++j)
      Appliance(appliances[j], static_cast<int64_t>(j));
    XmlCloseTag();
    QStringList devices;
    m->GetExtraDevices(devices);
    ExtraDevices(devices);
    XmlCloseTag();
  }
  XmlCloseTag();

  // The plan links were built apart; the writer's document is still open.
  const QString links = BuildPlanLinksXml();
  // Appended raw because sanitising would strip the angle brackets of the finished markup; the
  // plan names were sanitised when the links were built. The close that follows ends Proje, the
  // last open element.
  XmlAppendRaw(links);
  XmlCloseTag();
  return XmlBuffer();
}

// Builds the list in a separate element tree instead of the shared writer, so it can run while
// BuildProjectXml still has its document open.
QString TOxProje::BuildPlanLinksXml() const
{
  TXmlInfo root(QStringLiteral("Planlar"), QString());
  const auto add = [&root](const QString& Name, int32_t Type, const QString& Link) {
    TXmlInfo* plan = root.AddChild(QStringLiteral("Plan"), QString());
    // Names typed by the user must not change the document's structure.
    QString name = Name;
    XmlSanitize(name);
    plan->AddChild(QStringLiteral("PlanAdi"), name);
    plan->AddChild(QStringLiteral("PlanTipi"), QString::number(Type));
    // The link is stored as given: the calls below pass fixed texts or a floor index, nothing
    // typed by the user.
    plan->AddChild(QStringLiteral("Link"), Link);
  };
  add(U8("Proje Kapağı"), 1, QStringLiteral("KatImage.aspx?Type=KPK"));
  add(U8("Vaziyet Planı"), 2, QStringLiteral("KatImage.aspx?Type=VAZ"));
  for (size_t i = 0; i < Kats.size(); ++i) {
    const TKatInfo* k = Kats[i];
    // Hidden floors are skipped but keep their index. With floor 1 of three hidden, the links
    // carry FloorNo=0 and FloorNo=2, which are positions in Kats.
    if (!k->ShownInProject)
      continue;
    QString name = k->KatName();
    // Units are added in brackets, as in "Zemin [1-2]"; a blank text adds no empty brackets.
    if (!k->UnitsText.trimmed().isEmpty())
      name += QStringLiteral(" [") + k->UnitsText + QLatin1Char(']');
    add(name, 10, QStringLiteral("KatImage.aspx?FloorNo=%1").arg(i));
  }
  add(U8("İzometrik Şema"), 11, QStringLiteral("KatImage.aspx?Type=ISO"));
  add(U8("Boru Çapı Hesapları"), 20, QStringLiteral("KatImage.aspx?Type=HES"));
  add(U8("Lokal Kayıplar"), 21, QStringLiteral("KatImage.aspx?Type=KYP"));
  // Pipe is tested again here because this method does not depend on the check in BuildProjectXml.
  if (Pipe && Pipe->HasKazan()) {
    add(U8("Baca Hesabı"), 30, QStringLiteral("KatImage.aspx?Type=BAC"));
    add(U8("Havalandırma Hesabı"), 31, QStringLiteral("KatImage.aspx?Type=HAV"));
  }
  // Plan type 30 is shared by several calculation sheets; the Type value in the link tells them
  // apart.
  if (Pipe && Pipe->HasMediumPressurePath())
    add(U8("300 mbar Hesapları"), 30, QStringLiteral("KatImage.aspx?Type=HS3"));
  if (Pipe && Pipe->HasKazanEnergy())
    add(U8("Linye Hattı Hesapları"), 30, QStringLiteral("KatImage.aspx?Type=LIN"));
  return root.Serialize();
}
