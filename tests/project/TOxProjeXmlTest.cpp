/*
 * Builds small projects in memory on fake network, meter, appliance and box objects and compares
 * the XML they write, character by character, with stored golden files. The fixture fills one
 * common base project before each test. A test then adds its units, meters and appliances, sets
 * the summary texts and asks the project for the whole document. The last test needs no golden
 * file: it looks at the plan links alone and at what is left once the network is freed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TestEnv.h"
#include "ProjectFixture.h"
#include "project/TOxProje.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// Only blanks and line ends around the text are trimmed, so a final newline in the golden file
// does not count, while any difference inside it does. A file that cannot be opened fails the
// expectation and gives an empty text.
QString Golden(const char* Name)
{
  QFile f(TestEnv::FixtureDir() + QStringLiteral("/project/") + Name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
  return QString::fromUtf8(f.readAll()).trimmed();
}

/// Compares two documents and shows where they part.
void ExpectSameXml(const QString& Expected, const QString& Actual)
{
  if (Expected == Actual)
    return;
  // Stops at the first differing character. When one document is the beginning of the other, it
  // stops at the shorter one's length, so the position reported is where the longer one goes on.
  qsizetype i = 0;
  while (i < Expected.size() && i < Actual.size() && Expected[i] == Actual[i])
    ++i;
  // Shows up to 60 characters before the difference. A difference at 200 prints characters 140 to
  // 279; one at 20 would start at -40 and is held at 0.
  const qsizetype from = std::max<qsizetype>(0, i - 60);
  ADD_FAILURE() << "documents differ at " << i << "\n expected: ..." << Expected.mid(from, 140).toStdString()
                << "\n   actual: ..." << Actual.mid(from, 140).toStdString();
}

// The project belongs to Project of the base fixture; Doc is the same object under its concrete
// type and owns nothing. A test that replaced Project would have to set Doc again.
class XmlTest : public ProjectTest {
protected:
  void SetUp() override
  {
    ProjectTest::SetUp();
    Project = std::make_unique<TOxProje>();
    Doc = static_cast<TOxProje*>(Project.get());
    TOxProje& d = *Doc;
    d.SetLokalId(1234);
    d.ProjeVersiyon = 1863;
    d.FirmaSeriNo = 77;
    d.FirmaKodu = "F1";
    d.MuhendisKodu = "M7";
    d.MuhendisSicilNo = "S9";
    d.TesisatNo = "T100";
    d.BinaNo = "B5";
    d.IgabisNo = U("İ-5");
    d.ProjeAdi = "Deneme";
    d.ProjeTakipNo = "P1";
    d.KolonUsta = "Ali Usta";
    d.KolonUstaNo = "U3";
    d.Yapan = U("Ayşe");
    d.Cizen = U("Ayşe");
    d.MobilTel = "555";
    // Carries an ampersand, which XML text cannot hold as it stands.
    d.Unvan = "Firma & Ortak";
    d.VDairesi = "Moda";
    d.VNo = "123";
    d.Adres = "Adres 1";
    d.Telefon = "216";
    d.RegionCode = 3400;
    d.Ilce = U("Kadıköy");
    d.BolgeNo = 2;
    d.SeflikNo = 3;
    d.Mahalle = "Moda";
    d.Sokak = "Bahar";
    d.SeflikGrpNo = 4;
    d.SeflikGrpKod = "K1";
    d.SeflikGrpAd = "Grup";
    d.KapiNo = "12";
    d.AdaPaftaParsel = "1/2/3";
    d.KutuTip = "S200";
    Network()->Box = std::make_unique<FakeBox>();
  }
  // The network's list owns the meter. The pointer returned stays good when more meters are added,
  // because the list moves its owning pointers and not the meters.
  FakeMeter* AddMeter()
  {
    Network()->MeterList.push_back(std::make_unique<FakeMeter>());
    return Network()->MeterList.back().get();
  }
  /// The single-meter projects: one unit served by one meter on the ground storey.
  FakeMeter* SingleMeterProject(const char* Size)
  {
    // Sets up what the boiler tests share. Identity, subscriber type name, BirimEncode and
    // TypeSummaryText differ between them and are left to the caller.
    PlanOf(Doc->ZeminKat)->UnitList = "D:1";
    Doc->UpdateKatElevations();
    Doc->HeatingType = 1;
    Doc->DaireCountText = "1";
    Doc->DukkanCountText = "0";
    // The size followed by the number of meters: "G10" gives "G10 1". The QString around Size is
    // needed, since two plain char pointers cannot be added.
    Doc->MeterListText1 = QString(Size) + " 1";
    FakeMeter* m = AddMeter();
    m->Subscriber = U("Yönetim");
    m->UnitNumber = "1";
    m->Size = Size;
    m->SegmentFlow = 12.5;
    m->Flow = 12.5;
    m->IsWelded = true;
    return m;
  }
  TOxProje* Doc = nullptr;
};
}  // namespace

TEST_F(XmlTest, RiserProjectWithMetersAppliancesDevicesAndAHiddenStorey)
{
  TOxProje& d = *Doc;
  d.AddKat(kkBodrum, 280)->ShownInProject = 0;
  FakePlan* ground = PlanOf(d.ZeminKat);
  ground->UnitList = "D:1 D:2";
  ground->AddRegion(false, 3, {0, 0, 10, 10});
  ground->AddRegion(true, 0, {0, 0, 10, 10})->Built = 85.25;
  d.UpdateKatElevations();
  d.DaireCountText = "2";
  d.DukkanCountText = "0";
  // 13 times 10 digits and three letters make 133 characters, so the end of the text shows in the
  // comparison whether a long description is kept whole.
  d.ProjeAciklama = QString("0123456789").repeated(13) + "KES";
  d.MeterListText1 = "G4 2";
  d.BirimEncode = "1,2";
  d.TypeSummaryText = "KOLON + D1 D2";
  FakeNetwork* net = Network();
  net->FlowWithoutSide = 4.567;
  net->TotalFlow = 5;
  net->RiserDevices = {"1|Deprem|Firma"};
  FakeMeter* m1 = AddMeter();
  m1->Subscriber = "Veli";
  m1->SubscriberTypeName = "Konut";
  m1->Identity = "D:1";
  m1->UnitNumber = "1";
  m1->SegmentFlow = 2.345;
  m1->Flow = 2.5;
  m1->UnitArea = 100.5;
  m1->GrossArea = 120;
  m1->Fitter = "Ali Usta";
  m1->FitterNo = "U3";
  m1->Devices = {"5|Gaz Alarm|Alarmco"};
  FakeAppliance* combi = m1->AddAppliance(1);
  combi->Brand = "Marka";
  combi->GdfCode = 11;
  combi->IsCondensing = true;
  combi->CapacityValue = 24;
  // The second meter gets no appliance and no devices, so one document covers a meter with them
  // and one without.
  FakeMeter* m2 = AddMeter();
  m2->Subscriber = "Can";
  m2->SubscriberTypeName = "Konut";
  m2->GdfType = 3;
  m2->Identity = "D:2";
  m2->UnitNumber = "2";
  m2->IsWelded = true;
  m2->IsModified = true;
  ExpectSameXml(Golden("xml_riser.xml"), d.BuildProjectXml());
}

// The opposite case to the riser project: no flat, one shop, and neither a box nor a box type.
TEST_F(XmlTest, AdditionProjectHasNoRiserUnit)
{
  TOxProje& d = *Doc;
  d.ProjectType = 1;
  d.AdditionProject = 1;
  d.AnaProjeKodu = "ANA1";
  d.SummaryCapacityText = "7,5";
  d.SummaryAreaText = "85";
  d.MainProjectBoxPressure = 0;
  d.DaireCountText = "0";
  d.DukkanCountText = "1";
  d.MeterListText1 = "G6 1";
  d.BirimEncode = "9001";
  d.TypeSummaryText = U("İLAVE DÜK1");
  // The fixture gave the project a box and its type; both have to go, or the document would
  // describe a project with half a box.
  d.KutuTip.clear();
  Network()->Box.reset();
  PlanOf(d.ZeminKat)->UnitList = U("DÜK:1");
  d.UpdateKatElevations();
  FakeMeter* shop = AddMeter();
  shop->Category = 1;
  shop->SubscriberType = 2;
  shop->SubscriberTypeName = "Ticari";
  shop->Subscriber = U("Dükkan Sahibi");
  shop->Identity = U("DÜK:1");
  shop->UnitNumber = "1";
  // The same number as in BirimEncode above; the two are set separately here and must agree.
  shop->ShopNumber = "9001";
  shop->Size = "G6";
  ExpectSameXml(Golden("xml_addition.xml"), d.BuildProjectXml());
}

TEST_F(XmlTest, LargeCombiBoilerIsWrittenAsABoiler)
{
  FakeMeter* m = SingleMeterProject("G10");
  Doc->HasBoiler = 1;
  Doc->BirimEncode = "1";
  Doc->TypeSummaryText = U("KOLON + D1 [MERKEZİ]");
  m->SubscriberTypeName = "Konut";
  m->Identity = "D:1";
  FakeAppliance* a = m->AddAppliance(7);
  a->Brand = U("Büyük");
  a->GdfCode = 61;
  a->Industrial = true;
  a->Flue = 2;
  a->CapacityValue = 120;
  a->Cascade = 42;
  // Six signer lines are not enough for the author's signature block.
  Doc->AuthorSignerInfo = {"a", "b", "c", "d", "e", "f"};
  ExpectSameXml(Golden("xml_combi.xml"), Doc->BuildProjectXml());
}

TEST_F(XmlTest, BoilerRoomWithEveryPlanLink)
{
  FakeMeter* m = SingleMeterProject("G25");
  FakeNetwork* net = Network();
  net->Kazan = true;
  net->MediumPressure = true;
  net->KazanEnergy = true;
  net->Box->Pressure = 300;
  net->Meter = std::make_unique<FakeMeter>();
  net->Meter->Pressure = 300;
  // Replaces the "1" that SingleMeterProject has set, so it must come after that call.
  Doc->DaireCountText = "0";
  Doc->KazanBBS = "2";
  Doc->BirimEncode = "9999";
  Doc->TypeSummaryText = U("KOLON + K.D [MERKEZİ]");
  Doc->Latitude = 41.0123456;
  Doc->Longitude = 29.5;
  Doc->NoQuakeSystemByPermit = 1;
  Doc->RuhsatNo = "R-9";
  Doc->RuhsatTarihi = FixtureToday;
  // Seven lines, one more than the six that the combi test gives as too few.
  Doc->AuthorSignerInfo = {"Ad Soyad", "ESHS1", "x", U("Açıklama"), "SERI9", "Kurum", "20250101"};
  m->Category = 2;
  m->SubscriberType = 4;
  m->SubscriberTypeName = "Kazan";
  m->Identity = "K.D";
  FakeAppliance* a = m->AddAppliance(6);
  a->Brand = U("Isı");
  a->GdfCode = 6;
  a->Flue = 0;
  a->CapacityValue = 300;
  ExpectSameXml(Golden("xml_boiler.xml"), Doc->BuildProjectXml());
}

TEST_F(XmlTest, NoNetworkNoDocumentAndTypedNamesCannotBreakTheLinks)
{
  // The characters that have a meaning in markup are dropped from the plan name, not escaped:
  // D:1<b>&x" comes out as D:1bx.
  Doc->ZeminKat->UnitsText = "D:1<b>&x\"";
  Doc->ZeminKat->ShownInProject = 0;  // keeps the typed text
  EXPECT_FALSE(Doc->BuildPlanLinksXml().contains("FloorNo"));
  Doc->ZeminKat->ShownInProject = 1;
  const QString links = Doc->BuildPlanLinksXml();
  EXPECT_TRUE(links.contains(U("<PlanAdi>ZEMİN KAT [D:1bx]</PlanAdi>"))) << links.toStdString();
  EXPECT_EQ(links.count("<Plan>"), 6);

  // Fills ProjeXml first, so that the last check proves the refresh replaces an older document
  // with the empty one instead of leaving it.
  Doc->RefreshProjeXml();
  EXPECT_TRUE(Doc->ProjeXml.startsWith("<Proje><FirmaKodu>F1</FirmaKodu>"));
  Doc->FreePipe();
  EXPECT_EQ(Doc->BuildProjectXml(), "");
  Doc->RefreshProjeXml();
  EXPECT_EQ(Doc->ProjeXml, "");
}
