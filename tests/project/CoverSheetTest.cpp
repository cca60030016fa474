// The cover sheet filled from the shipped province template over a small
// project built for it: every placeholder, the meter slots, the members
// removed by name, the approval states, the note lines and the project-kind
// titles. The expected texts are the template's own texts with each
// placeholder replaced by the value worked out here by hand.

#include <gtest/gtest.h>

#include <map>

#include "SheetFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TText.h"
#include "cad/figures/TTextPanel.h"
#include "project/OxRegions.h"
#include "project/OxUtils.h"
#include "project/TKatInfo.h"

namespace {

// Meter slot codes in slot order: the character at index n belongs to slot n + 1. The digits run
// out at 9 and the letters skip I, so there are 24 codes, with index 3 giving "4" and index 23
// giving "P".
const QString SlotCodes = QStringLiteral("123456789ABCDEFGHJKLMNOP");

/// Texts (TText and note figures) of a group, depth first.
void CollectTexts(TFigureGrp& G, QStringList& Out)
{
  // Member order is kept because the approved-project test compares whole lists, so a text in the
  // wrong place fails as well as a wrong text.
  for (int32_t i = 0; i < G.MemberCount(); ++i) {
    TFigure* m = G.GetMember(i);
    if (auto* g = dynamic_cast<TFigureGrp*>(m))
      CollectTexts(*g, Out);
    else if (auto* t = dynamic_cast<TText*>(m))
      Out << t->Text;
    else if (auto* p = dynamic_cast<TTextPanel*>(m))
      Out << p->Text;
  }
}
// Names of the members below G, depth first: a group's own name comes before those of its members.
// The name of G itself is not added.
void CollectNames(TFigureGrp& G, QStringList& Out)
{
  for (int32_t i = 0; i < G.MemberCount(); ++i) {
    Out << G.GetMember(i)->Name;
    if (auto* g = dynamic_cast<TFigureGrp*>(G.GetMember(i)))
      CollectNames(*g, Out);
  }
}

// Tests fill Doc and Net, call Build, then compare Texts or Names of the block with values worked
// out by hand or with Expected, which reads the template separately. Build empties layer 0 first,
// so a test should read one cover before it builds the next.
class CoverSheetTest : public SheetFixture {
protected:
  void SetUp() override
  {
    // The base SetUp runs first, then the region is set. Region 3400 leads to kapak34.vrb, the
    // same template that Expected reads, so the two must change together.
    SheetFixture::SetUp();
    OxSettings::Global().ProgramRegion = 3400;
  }

  // Adds a meter on a new valve of the given unit kind. Net->MeterList owns the meter; the
  // returned pointer is for further set-up and must not be deleted. The order of calls matters,
  // since the slots are filled in that order.
  FakeMeter* AddMeter(uint8_t UnitKind, const QString& Unit, const QString& Number, const QString& Name)
  {
    FakeValve* v = Net->AddValve(1, UnitKind);
    Net->MeterList.push_back(std::make_unique<FakeMeter>());
    FakeMeter* m = Net->MeterList.back().get();
    m->Valve = v;
    m->Designation = Unit;
    m->SubscriberNo = Number;
    m->Subscriber = Name;
    return m;
  }

  /// Builds the cover and answers its block (nullptr when none was drawn).
  TBlock* Build(double X0 = 0, double H = 300)
  {
    // Without this a second Build in the same test would find two figures and answer nullptr.
    D->ClearLayerNoUndo(0);
    // The sheet takes 210 units of width whether or not a cover is drawn, so this holds for a
    // missing template too. It is an EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_NEAR(Doc->BuildCoverSheet(*D, X0, H), X0 + 210, 1e-9);
    if (D->FigureCount() != 1)
      return nullptr;
    return dynamic_cast<TBlock*>(D->GetFigure(0));
  }
  QStringList Texts(TBlock* B)
  {
    QStringList out;
    CollectTexts(*B, out);
    return out;
  }
  QStringList Names(TBlock* B)
  {
    QStringList out;
    CollectNames(*B, out);
    return out;
  }
  /// The template's texts without the members named Removed, every
  /// placeholder of Values replaced (its first occurrence in a text, any case).
  QStringList Expected(const std::map<QString, QString>& Values, const QStringList& Removed)
  {
    // A fresh copy of the template is read for each call, so removing members here does not touch
    // the cover under test.
    std::unique_ptr<TBlock> t = ReadBlockFile(DataFile(QStringLiteral("kapak34.vrb")), D->GetLayer(0), D.get());
    EXPECT_TRUE(t);
    // Removal comes before the texts are collected, so a removed member leaves no entry at all,
    // while a placeholder with an empty value leaves an empty entry. A name the template lacks
    // fails the test.
    for (const QString& name : Removed)
      EXPECT_TRUE(t->RemoveMemberByName(name)) << name.toStdString();
    QStringList texts;
    CollectTexts(*t, texts);
    QStringList out;
    for (QString s : texts) {
      // The angle brackets are part of the token, so "<il>" cannot match inside "<ilce>", nor
      // "<d1>" inside "<TAd1>". This makes the map's sort order harmless as long as no value
      // contains a token itself.
      for (const auto& [token, value] : Values)
        if (s.contains(token, Qt::CaseInsensitive))
          s.replace(s.indexOf(token, 0, Qt::CaseInsensitive), token.size(), value);
      out << s;
    }
    return out;
  }

};

TEST_F(CoverSheetTest, EveryPlaceholderOfAnApprovedProject)
{
  // Project type 0 and heating type 0 together with the single unit meter give the title "KOLON VE
  // İÇ TESİSAT" expected for "<prj>".
  Doc->ProjectType = 0;
  Doc->HeatingType = 0;
  Net->SingleUnitMeter = true;
  Doc->ProjeTakipNo = "PT-41";
  Doc->SetABYSNo("AB7");
  Doc->TesisatNo = "1234567890";
  Doc->IgabisNo = "IG5";
  Doc->BinaNo = "B12";
  Doc->Ilce = "kadıköy";
  Doc->Mahalle = "moda";
  Doc->Sokak = "şair sk.";
  Doc->KapiNo = "5";
  Doc->Cadde = "bahariye cd.";
  Doc->Belediye = "kadıköy bld.";
  Doc->SeflikGrpKod = "k3";
  Doc->SiteAdi = "gül sitesi";
  Doc->AdaPaftaParsel = "12/3/4";
  // The blanks around the company name are expected to survive in "<funvan>" and "<logo>", unlike
  // those around FirmaKodu and Smm below, which are expected trimmed.
  Doc->Unvan = "  ışık mühendislik ";
  Doc->Adres = "iç kapı sk. 1";
  Doc->Telefon = "216 000 00 00";
  Doc->MobilTel = "532 000 00 00";
  Doc->MuhendisKodu = "MK1";
  Doc->MuhendisSicilNo = "S99";
  Doc->FirmaKodu = " F-12\t";
  Doc->Smm = " SMM ";
  Doc->SmmOnayKodu = "SO-3";
  Doc->VDairesi = "göztepe";
  Doc->VNo = "123";
  Doc->ProjeAdi = "ilk proje";
  // The first name is expected cut to its initial and the double blank closed up: "M.ALİ CAN". The
  // two-word name of Cizen is expected in full, in capitals.
  Doc->Yapan = "mehmet  ali can";
  Doc->Cizen = "Ayşe Kaya";
  Doc->ProjeTarihi = FixtureToday;  // 15 March 2023
  // The 365 days back contain no 29 February, so the permit date is 15.03.22, the same day one
  // year earlier.
  Doc->RuhsatTarihi = FixtureToday - 365;
  Doc->RuhsatNo = "R-9";
  Doc->PlanSheetScale = 0.5;
  Doc->SetOnayKod("OK1");
  // The revision number is appended to the approval code and to "<ABYSNo>", giving "OK1-2" and
  // "AB7-2", while "<prjABYSNo>" stays "AB7".
  Doc->SetTadilatNo(2);
  Doc->SetStatus(2);
  Doc->SetAttr("prjOnayFirma1", "GAZ A.Ş.");
  Doc->SetAttr("prjOnayFirma2", "BÖLGE 3");
  // The blanks and the closing dot are expected to go, leaving "Ali Veli".
  Doc->SetOnayMuh("  Ali Veli. ");
  Doc->SetOnayMuhNo("OM5");
  Doc->SetOnayDate(FixtureToday + 1);
  Doc->SetOnayNot("Uygundur");
  // Tests the line clean-up: both lines are expected trimmed and the empty last one dropped,
  // before the approval note and, after a blank line, the reason for the revision.
  Doc->ProjeAciklama = " Birinci satır\r\nİkinci satır \r\n";
  Doc->TadilatAciklama = "Kolon değişti";
  Net->KazanBBSNeeded = true;
  Net->KazanBBSCount = 4;
  AddMeter(0, "D1", "S-1", "ALİ");
  AddMeter(5, "ORTAK", "S-0", "YÖNETİM");  // a common-area valve gets no slot
  AddMeter(2, "DÜK3", "S-3", "VELİ");
  AddMeter(3, "KAZAN", "S-K", "SİTE");

  TBlock* cover = Build();
  ASSERT_TRUE(cover);

  QString province, district;
  GetRegionNames(Doc->RegionCode, province, district);
  // Values written as Doc fields are read after Build and show that the cover prints what the
  // project holds; they do not check how those fields were worked out. The literal ones check the
  // formatting as well.
  std::map<QString, QString> v = {
      {"<smmOnay>", "SO-3"},
      {"<bnrhstrhno>", "15.03.22 / R-9"},
      {"<prj>", "KOLON VE İÇ TESİSAT"},
      {"<prjno>", "PT-41"},
      {"<prjABYSNo>", "AB7"},
      {"<tesNo>", "1234567890"},
      {"<igabis>", "IG5"},
      {"<servis>", "1234567890"},
      {"<binano>", "B12"},
      {"<regno>", ""},
      {"<sbar>", Doc->ServicePressureText},
      {"<ubar>", Doc->UsagePressureText},
      {"<stip>", Doc->KutuTip},
      {"<say1>", Doc->MeterListText1},
      {"<say2>", Doc->MeterListText2},
      {"<ilce>", "KADIKÖY"},
      {"<il>", province},
      {"<mah>", "MODA"},
      {"<sok>", "ŞAİR SK. No:5"},
      {"<bno>", ""},
      {"<funvan>", "  IŞIK MÜHENDİSLİK "},
      {"<logo>", "  IŞIK MÜHENDİSLİK "},
      {"<scale>", "1/100"},
      {"<site>", "GÜL SİTESİ"},
      {"<ada>", "12/3/4"},
      {"<kat>", Doc->FloorCode},
      {"<daire>", Doc->UnitCountsText},
      {"<kazanBBS>", " (KazanBBS:4)"},
      {"<mSay>", Doc->DaireCountText},
      {"<tSay>", Doc->DukkanCountText},
      {"<alan>", QString::number(std::lround(Doc->ProjectArea()))},
      {"<kapasite>", Doc->SummaryCapacityText},
      {"<yapan>", "M.ALİ CAN"},
      {"<cizen>", "AYŞE KAYA"},
      {"<fadres>", "İÇ KAPI SK. 1"},
      {"<tel>", "216 000 00 00"},
      {"<fkno>", "MK1"},
      {"<foda>", "S99"},
      {"<fyeter>", "F-12"},
      {"<smm>", "SMM"},
      {"<vd>", "GÖZTEPE"},
      {"<vno>", "123"},
      {"<prjad>", "İLK PROJE"},
      {"<gazalan>", Doc->TypeSummaryText},
      {"<tarih>", "15.03.2023"},
      {"<onaykod>", "OK1-2"},
      {"<ABYSNo>", "AB7-2"},
      {"<onayfirma1>", "GAZ A.Ş."},
      {"<onayfirma2>", "BÖLGE 3"},
      {"<onaymuh>", "Ali Veli"},
      {"<onaymuhno>", "OM5"},
      {"<onaytarih>", "16.03.23"},
      {"<not>", "Birinci satır\r\nİkinci satır\r\nOnay Açıklaması:Uygundur\r\n\r\nTadilat Sebebi:Kolon değişti\r\n"},
      {"<drno>", "12345"},
      {"<cepno>", "532 000 00 00"},
      {"<cad>", "BAHARİYE CD."},
      {"<belediye>", "KADIKÖY BLD."},
      {"<seflikkod>", "K3"},
      // Slots in part-list order: the shop prefix gets its blank.
      {"<d1>", "D1"},
      {"<tes1>", "S-1"},
      {"<TAd1>", "ALİ"},
      {"<d2>", "DÜK 3"},
      {"<tes2>", "S-3"},
      {"<TAd2>", "VELİ"},
      {"<d3>", "KAZAN"},
      {"<tes3>", "S-K"},
      {"<TAd3>", "SİTE"},
  };
  EXPECT_EQ(Doc->UnitCountsText, Doc->DaireCountText + "+" + Doc->DukkanCountText);
  // Slots 4 to P emptied (their named members are gone, "<TAdc>" stays as an empty text).
  for (qsizetype n = 3; n < 24; ++n) {
    // Starts at index 3 because three of the four meters take a slot, which leaves 21 codes from
    // "4" to "P".
    const QString c = SlotCodes.mid(n, 1);
    v["<d" + c + ">"] = v["<tes" + c + ">"] = v["<TAd" + c + ">"] = "";
  }
  // Members expected to be gone from this cover. The "d" and "tes" members of the unused slots are
  // added below; the "TAd" ones are not, as they stay with an empty text.
  QStringList removed = {"kaşe", "tsign", "tsign2", "eimzaack", "osign", "sigorta", "dsigorta"};
  for (qsizetype n = 3; n < 24; ++n)
    removed << "d" + SlotCodes.mid(n, 1) << "tes" + SlotCodes.mid(n, 1);
  const QStringList expected = Expected(v, removed);
  EXPECT_EQ(Texts(cover), expected);
  const QStringList names = Names(cover);
  for (const char* kept : {"onaybox", "lbRuhsatTarihNo", "d1", "tes3"})
    EXPECT_TRUE(names.contains(kept)) << kept;
  // "d4" and "dP" are the first and the last unused slot, so both ends of the removed range are
  // checked.
  for (const char* gone : {"kaşe", "tsign", "tsign2", "eimzaack", "osign", "sigorta", "dsigorta", "d4", "tes4", "dP",
                           "tesP"})
    EXPECT_FALSE(names.contains(QString::fromUtf8(gone))) << gone;

  // Top left at (X0, H - 290), deselected.
  EXPECT_EQ(cover->Selected(), 0);
  TDoubleRect r{};
  // With H = 300 the top is at 300 - 290 = 10, and with H = 297 below at 7. Taking the smaller of
  // each pair of edges keeps the check independent of which way round the rectangle is stored.
  cover->GetBoundsRect(r);
  EXPECT_NEAR(std::min(r.Left, r.Right), 0, 1e-6);
  EXPECT_NEAR(std::min(r.Top, r.Bottom), 10, 1e-6);
  cover = Build(30, 297);
  ASSERT_TRUE(cover);
  cover->GetBoundsRect(r);
  EXPECT_NEAR(std::min(r.Left, r.Right), 30, 1e-6);
  EXPECT_NEAR(std::min(r.Top, r.Bottom), 7, 1e-6);
}

TEST_F(CoverSheetTest, ThirtyMetersFillTheTwentyFourSlotsInOrder)
{
  for (int i = 1; i <= 30; ++i)
    AddMeter(0, QString("D%1").arg(i), QString("S%1").arg(i), QString());
  TBlock* cover = Build();
  ASSERT_TRUE(cover);
  const QStringList texts = Texts(cover);
  // Lists are searched for whole entries, so "D1" is not satisfied by "D10".
  for (int i = 1; i <= 24; ++i)
    EXPECT_TRUE(texts.contains(QString("D%1").arg(i))) << i;
  for (int i = 25; i <= 30; ++i)
    EXPECT_FALSE(texts.contains(QString("S%1").arg(i))) << i;
  // With every slot in use, the members of the last slot must stay, the opposite of the
  // three-meter cover above.
  const QStringList names = Names(cover);
  EXPECT_TRUE(names.contains("dP"));
  EXPECT_TRUE(names.contains("tesP"));
}

TEST_F(CoverSheetTest, ApprovalStatesNotesAndPermitLine)
{
  Doc->SetOnayNot("Not");
  Doc->SetOnayDate(FixtureToday);
  Doc->SetAttr("prjOnayFirma1", "F1");
  Doc->SetOnayMuh("M. ");
  Doc->RuhsatTarihi = FixtureToday;
  Doc->RuhsatNo = "7";
  // One row of approval state. Firm, Engineer and Date serve as flags: an empty string means that
  // the fixed text set above must be absent from the cover.
  struct TCase {
    int32_t Status;
    uint8_t Addition;
    bool Yekpare;
    const char* OnayNot;
    bool Box;
    const char* Firm;
    const char* Engineer;
    const char* Date;
    const char* Notes;
    bool Permit;
  };
  // Status 2 shows the box, the firm, the engineer and the date, while status 3 keeps the date and
  // changes the note's prefix. The note "<CLR>" prints nothing, and an addition project loses the
  // permit line.
  const TCase cases[] = {
      {0, 0, false, "Not", false, "", "", "", "", true},
      {2, 0, false, "Not", true, "F1", "M", "15.03.23", "Onay Açıklaması:Not\r\n", true},
      {3, 0, true, "Not", false, "", "", "15.03.23",
       "Yan bina yekpare temel üzerindedir.\r\nRed Açıklaması:Not\r\n", true},
      {2, 0, false, "<CLR>", true, "F1", "M", "15.03.23", "", true},
      {2, 1, false, "", true, "F1", "M", "15.03.23", "", false},
  };
  // The Yekpare flag lives on a storey's plan, so the cases need a storey to set it on.
  Doc->AddKat(kkNormal, 300);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.Status << " addition " << int(c.Addition));
    Doc->SetStatus(c.Status);
    Doc->AdditionProject = c.Addition;
    Doc->SetOnayNot(c.OnayNot);
    PlanOf(Doc->Kats.back())->Yekpare = c.Yekpare;
    TBlock* cover = Build();
    ASSERT_TRUE(cover);
    const QStringList names = Names(cover);
    EXPECT_EQ(names.contains("onaybox"), c.Box);
    EXPECT_EQ(names.contains("lbRuhsatTarihNo"), c.Permit);
    const QStringList texts = Texts(cover);
    EXPECT_EQ(texts.contains("F1"), c.Firm[0] != 0);
    EXPECT_EQ(texts.contains("M"), c.Engineer[0] != 0);
    // The whole-entry search tells the approval date apart from the permit line "15.03.23 / 7",
    // which starts with the same day.
    EXPECT_EQ(texts.contains("15.03.23"), c.Date[0] != 0);
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.Notes)));
    EXPECT_EQ(texts.contains("15.03.23 / 7"), c.Permit);
    // The lines come without a final line break but the cover text ends with one, so it is added
    // here unless the note is empty.
    EXPECT_EQ(Doc->CoverNoteLines().join("\r\n") + (c.Notes[0] ? "\r\n" : ""), QString::fromUtf8(c.Notes));
  }
}

TEST_F(CoverSheetTest, ScaleAndUnitCounts)
{
  struct TCase {
    double SheetScale;
    uint8_t Index;
    const char* Scale;
  };
  // A sheet scale above zero decides alone, as 50 divided by it: 0.5 gives 1/100 and 0.25 gives
  // 1/200. At zero the index chooses, 0 for 1/50 and 1 for 1/100.
  const TCase cases[] = {{0.5, 1, "1/100"}, {0, 1, "1/100"}, {0, 0, "1/50"}, {1.0, 1, "1/50"}, {0.25, 0, "1/200"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scale);
    Doc->PlanSheetScale = c.SheetScale;
    Doc->PlanScaleIndex = c.Index;
    TBlock* cover = Build();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(Texts(cover).contains(c.Scale));
  }
  // An addition project keeps its typed counts.
  Doc->AdditionProject = 1;
  struct TCount {
    const char* Flats;
    const char* Shops;
    const char* M;
    const char* T;
  };
  const TCount counts[] = {{"12", "3", "12", "3"}, {"", "", "", ""}, {"7", "", "7", ""}};
  for (const TCount& c : counts) {
    SCOPED_TRACE(c.Flats);
    Doc->DaireCountText = c.Flats;
    Doc->DukkanCountText = c.Shops;
    TBlock* cover = Build();
    ASSERT_TRUE(cover);
    const QStringList texts = Texts(cover);
    // The counts carry no name to search for, so they are found by position: the flats follow
    // "Mesken", then comes "Ticari" and then the shops.
    const qsizetype m = texts.indexOf("Mesken");
    ASSERT_GE(m, 0);
    EXPECT_EQ(texts.value(m + 1), c.M);
    EXPECT_EQ(texts.value(m + 3), c.T);  // after "Ticari"
  }
}

TEST_F(CoverSheetTest, ProjectKindTitles)
{
  struct TCase {
    uint8_t Type;
    uint8_t Heating;
    bool Kazan;
    bool BoilerRoomMeter;
    bool UnitMeter;
    const char* Title;
  };
  // For type 0, heating type 1 needs a boiler or a boiler room meter to give the boiler room
  // title; otherwise it falls back to "KOLON". Type 1 ignores the other inputs set here, and type
  // 4 has no title.
  const TCase cases[] = {
      {0, 1, true, false, true, "KAZAN DAİRESİ"},
      {0, 1, false, true, false, "KAZAN DAİRESİ"},
      {0, 0, true, false, true, "KOLON VE İÇ TESİSAT"},
      {0, 1, false, false, false, "KOLON"},
      {1, 1, true, true, true, "İÇ TESİSAT"},
      {2, 0, true, false, true, "KOLON TEKNİK TADİLAT VE İÇ TESİSAT"},
      {2, 1, false, false, false, "KOLON TEKNİK TADİLAT"},
      {2, 1, true, false, true, "KAZAN DAİRESİ TEKNİK TADİLAT"},
      {2, 2, false, false, true, "KAZAN DAİRESİ TEKNİK TADİLAT"},
      {3, 0, false, false, false, "İÇ TESİSAT TEKNİK TADİLAT"},
      {4, 0, false, false, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    Doc->ProjectType = c.Type;
    Doc->HeatingType = c.Heating;
    Net->Kazan = c.Kazan;
    Net->BoilerRoomMeter = c.BoilerRoomMeter;
    Net->SingleUnitMeter = c.UnitMeter;
    EXPECT_EQ(Doc->ProjectKindTitle(), QString::fromUtf8(c.Title));
  }
}

TEST_F(CoverSheetTest, ProvinceThroughTheCompanyChainAndMissingTemplate)
{
  // Region 1800's company chain ends in region 10400: "kapak104.vrb".
  OxSettings::Global().ProgramRegion = 1800;
  TBlock* cover = Build();
  ASSERT_TRUE(cover);
  // The block carries the template's file name without its extension, which shows which file was
  // chosen.
  EXPECT_EQ(cover->BlockName, "kapak104");
  // No cover template for province 16: nothing drawn, the 210 place kept.
  OxSettings::Global().ProgramRegion = 1600;
  EXPECT_EQ(Build(15, 300), nullptr);
  // Build also answers nullptr for a wrong figure type or count, so the empty layer is checked
  // separately.
  EXPECT_EQ(D->FigureCount(), 0);
}

}  // namespace
