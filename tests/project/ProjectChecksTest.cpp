// The checks before submission on plan and network doubles, with a report
// that records every finding: the project data table, the printed size, the
// site plan, the stairwell, doors, rooms, units, stairs, the detached-house
// marking, label clashes on the plans and the isometric scheme, and the loose
// segments question.

#include <gtest/gtest.h>

#include <functional>

#include "ProjectFixture.h"
#include "TestEnv.h"
#include "cad/control/TVectrune.h"
#include "platform/Ui.h"
#include "project/ICheckReport.h"

namespace {

/// A report that keeps the findings and knows which codes are warnings.
class RecordingReport : public ICheckReport {
public:
  // One reported finding. Object is the untyped pointer the check passed along, kept without
  // ownership; tests only compare it by address.
  struct TFinding {
    int32_t Code;
    QString Text;
    void* Object;
  };
  // Stores the finding first, then raises Level, which is both input and output. Level never
  // falls: 1210 followed by 1211 stays at 2, and 1211 followed by 1210 goes from 1 to 2.
  void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void* Object) override
  {
    Findings.push_back({Code, Text, Object});
    // The codes listed here raise the level to 1, and any other code raises it to 2. A check that
    // starts to report a new warning code needs that code added here, or the tests see level 2 for
    // it.
    const bool warning = Code == 1211 || Code == 1240 || Code == 1312 || Code == 1315 || Code == 1810;
    Level = std::max(Level, warning ? 1 : 2);
  }
  void ClearCheckReport() override { Findings.clear(); }
  std::vector<TFinding> Findings;
};

// Corners of a W by H rectangle, starting at the origin and going round by way of (W, 0). The
// first corner is not repeated at the end.
TDoublePointArr Rect(double W, double H)
{
  return {DoublePoint(0, 0), DoublePoint(W, 0), DoublePoint(W, H), DoublePoint(0, H)};
}

// Gives each test a document whose project data pass, with Report installed as the global report.
// A test then breaks one thing, runs a check and reads the findings back through Texts.
class ProjectChecksTest : public DocumentFileTest {
protected:
  // The base set-up goes first because CompleteInfo writes to the base fixture's Doc, and its
  // values must be the last ones written before the test body.
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    ICheckReport::Install(&Report);
    CompleteInfo();
  }
  void TearDown() override
  {
    // Report is a member of this fixture and ends with it, so the global pointer to it has to be
    // dropped here, before the next test runs.
    ICheckReport::Install(nullptr);
    // The isometric test stores a lambda here that refers to a local component, which is gone by
    // the time TearDown runs. Clearing it keeps later tests from calling it.
    TOxProje::IsoCheckDrawing = nullptr;
    DocumentFileTest::TearDown();
  }
  /// Firm and project data that pass every rule.
  void CompleteInfo()
  {
    // This is also called between table cases, so every field that a case changes must be set
    // here. A field left out would carry one case's value into the next.
    Doc->Unvan = "Firma";
    Doc->Adres = "Adres";
    Doc->Telefon = "212";
    Doc->MobilTel = "532";
    Doc->FirmaKodu = "F1";
    Doc->VDairesi = "VD";
    Doc->VNo = "123";
    Doc->RegionCode = 3400;
    Doc->ProjeAdi = "Proje";
    Doc->TesisatNo = "1234567";
    // Prefix, dash and number. The cases below show that a prefix with nothing after the dash
    // counts as not entered.
    Doc->IgabisNo = "34-5";
    Doc->Ilce = "Kadıköy";
    Doc->Mahalle = "Moda";
    Doc->Sokak = QString::fromUtf8("Gül Sokak");
    Doc->KapiNo = "12";
    Doc->Yapan = "Mühendis";
    Doc->MuhendisKodu = "M1";
    Doc->MuhendisSicilNo = "S1";
    // Area and capacity are kept as text, the capacity with a decimal comma. The text "0" counts
    // as not entered for both.
    Doc->SummaryAreaText = "120";
    Doc->SummaryCapacityText = "4,2";
    Doc->BolgeNo = 1;
    Doc->SeflikNo = 2;
    Doc->ProjectType = 0;
    Doc->AdditionProject = 0;
    Doc->MainProjectBoxPressure = 0;
    Doc->NoQuakeSystemByPermit = 0;
    // An empty reason passes only because ProjectType is 0 here; with type 2 the same empty text
    // is a finding.
    Doc->TadilatAciklama.clear();
    // Switches the heating comparison off, so HeatingType can hold any value without a 1312
    // warning until a case sets AbysHeatingType.
    Doc->AbysHeatingType = TOxProjeData::AbysNotQueried;
    Doc->HeatingType = 0;
  }
  /// A started network with a segment.
  void Started()
  {
    // Both halves are needed. With the box alone, RunChecks reports only code 1200 and none of the
    // later rules can be observed.
    Network()->Box = std::make_unique<FakeBox>();
    Network()->Segments = true;
  }
  // Texts of the findings with this code, in the order reported. Repeats are kept, so comparing
  // with a one-entry list also proves that the finding came only once.
  QStringList Texts(int32_t Code) const
  {
    QStringList out;
    for (const auto& f : Report.Findings)
      if (f.Code == Code)
        out << f.Text;
    return out;
  }
  std::vector<int32_t> Codes() const
  {
    std::vector<int32_t> out;
    for (const auto& f : Report.Findings)
      out.push_back(f.Code);
    return out;
  }
  // gtest builds a new fixture for each test, so findings do not pass from test to test. Within a
  // test the cases clear the list themselves.
  RecordingReport Report;
};

// Starts each row from complete data, makes one change and expects exactly the one finding named
// in the row, or none. A row whose change trips two rules fails on the size of the list.
TEST_F(ProjectChecksTest, ProjectInfoRulesOneFindingEach)
{
  // Change receives the completed document. Code is not looked at when Text is null.
  struct Case {
    const char* Name;
    std::function<void(TOxProje&)> Change;
    int32_t Code;
    const char* Text;  // nullptr: no finding
  };
  // The IgabisNo rows mark the edges of that rule: " 34- " has nothing after the dash and is
  // reported, "-5" is accepted, and an empty number is accepted when ProjectType is 1. RegionCode
  // is reported for both 0 and 9000.
  const Case cases[] = {
      {"firm name", [](TOxProje& p) { p.Unvan = "  "; }, 1310, "Firma İsmi girilmemiş"},
      {"firm address", [](TOxProje& p) { p.Adres = ""; }, 1310, "Firma Adresi girilmemiş"},
      {"phone", [](TOxProje& p) { p.Telefon = ""; }, 1310, "Firma Telefonu girilmemiş"},
      {"mobile", [](TOxProje& p) { p.MobilTel = ""; }, 1310, "Firma Cep Telefonu girilmemiş"},
      {"firm code", [](TOxProje& p) { p.FirmaKodu = ""; }, 1310, "Firma Yeterlilik No girilmemiş"},
      {"tax office", [](TOxProje& p) { p.VDairesi = ""; }, 1310, "Firma Vergi D. girilmemiş"},
      {"tax number", [](TOxProje& p) { p.VNo = ""; }, 1310, "Firma Vergi No girilmemiş"},
      {"region 0", [](TOxProje& p) { p.RegionCode = 0; }, 1310,
       "Şartname bölgesi seçilmemiş. Lütfen Yardım/Hakkında formundan bu seçimi yapınız."},
      {"region 9000", [](TOxProje& p) { p.RegionCode = 9000; }, 1310,
       "Şartname bölgesi seçilmemiş. Lütfen Yardım/Hakkında formundan bu seçimi yapınız."},
      {"project name", [](TOxProje& p) { p.ProjeAdi = ""; }, 1311, "Bina Proje Adı girilmemiş"},
      {"installation no", [](TOxProje& p) { p.TesisatNo = ""; }, 1311, "Servis Hattı Kayıt No girilmemiş"},
      {"igabis empty", [](TOxProje& p) { p.IgabisNo = " "; }, 1311, "Proje bilgilerinde İGABİS no girilmemiş."},
      {"igabis 0", [](TOxProje& p) { p.IgabisNo = "0"; }, 1311, "Proje bilgilerinde İGABİS no girilmemiş."},
      {"igabis prefix only", [](TOxProje& p) { p.IgabisNo = " 34- "; }, 1311,
       "Proje bilgilerinde İGABİS no girilmemiş."},
      {"igabis leading dash", [](TOxProje& p) { p.IgabisNo = "-5"; }, 0, nullptr},
      {"igabis other type", [](TOxProje& p) { p.IgabisNo = "", p.ProjectType = 1; }, 0, nullptr},
      {"box pressure", [](TOxProje& p) { p.AdditionProject = 1, p.MainProjectBoxPressure = 255; }, 1311,
       "Proje bilgilerinde Sıfır Proje Kutu Basıncı seçilmemiş."},
      {"permit", [](TOxProje& p) { p.NoQuakeSystemByPermit = 1; }, 1311,
       "Proje bilgilerinde bina ruhsat no girilmemiş."},
      {"permit in addition", [](TOxProje& p) { p.NoQuakeSystemByPermit = 1, p.AdditionProject = 1; }, 0, nullptr},
      {"district", [](TOxProje& p) { p.Ilce = ""; }, 1311, "Bina İlçe girilmemiş"},
      {"quarter", [](TOxProje& p) { p.Mahalle = ""; }, 1311, "Bina Mahalle girilmemiş"},
      {"street", [](TOxProje& p) { p.Sokak = ""; }, 1311, "Bina Sokak girilmemiş"},
      {"door", [](TOxProje& p) { p.KapiNo = ""; }, 1311, "Bina Kapı No girilmemiş"},
      {"engineer", [](TOxProje& p) { p.Yapan = ""; }, 1311, "Yapan Mühendis girilmemiş"},
      {"engineer code", [](TOxProje& p) { p.MuhendisKodu = ""; }, 1311, "Müh. Kayıt No girilmemiş"},
      {"engineer reg", [](TOxProje& p) { p.MuhendisSicilNo = ""; }, 1311, "Müh. Sicil No girilmemiş"},
      {"modification reason", [](TOxProje& p) { p.ProjectType = 2; }, 1311, "Teknik tadilat sebebi girilmemiş"},
      {"modification reason blank", [](TOxProje& p) { p.ProjectType = 3, p.TadilatAciklama = " "; }, 0, nullptr},
      {"area 0", [](TOxProje& p) { p.SummaryAreaText = "0"; }, 1311, "Toplam alan girilmemiş"},
      {"area empty", [](TOxProje& p) { p.SummaryAreaText = ""; }, 1311, "Toplam alan girilmemiş"},
      {"heating central", [](TOxProje& p) { p.AbysHeatingType = 1; }, 1312,
       "ABYSden alınan ısınma tipi(MERKEZİ) ile projenizde yer alan ısınma tipi farklı"},
      {"heating individual", [](TOxProje& p) { p.AbysHeatingType = 0, p.HeatingType = 1; }, 1312,
       "ABYSden alınan ısınma tipi(BİREYSEL) ile projenizde yer alan ısınma tipi farklı"},
      {"heating not queried", [](TOxProje& p) { p.AbysHeatingType = TOxProjeData::AbysNotQueried, p.HeatingType = 1; },
       0, nullptr},
      {"capacity", [](TOxProje& p) { p.SummaryCapacityText = "0"; }, 1311,
       "Toplam kapasite girilmemiş.  Proje bilgileri bina kısmına giriniz"},
      {"region no", [](TOxProje& p) { p.BolgeNo = 0; }, 1311,
       "Bolge no tanımlı değil. Bina bilgilerini tekrar sorgulayınız"},
      {"chief no", [](TOxProje& p) { p.SeflikNo = 0; }, 1311,
       "Şeflik no tanımlı değil. Bina bilgilerini tekrar sorgulayınız"},
  };
  // The unchanged data must pass first; only then can a finding in the loop be put down to the
  // row's change.
  EXPECT_EQ(Doc->CheckProjectInfo(), 0);
  EXPECT_TRUE(Report.Findings.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Report.Findings.clear();
    // Undoes the previous row's change before this row's is made. In the other order the change
    // would be overwritten and the rule would stay silent.
    CompleteInfo();
    c.Change(*Doc);
    const int32_t level = Doc->CheckProjectInfo();
    if (!c.Text) {
      EXPECT_TRUE(Report.Findings.empty());
      EXPECT_EQ(level, 0);
    } else {
      // An assertion that ends the test, because the lines below read element 0 and must not run
      // on an empty list.
      ASSERT_EQ(Report.Findings.size(), 1u);
      EXPECT_EQ(Report.Findings[0].Code, c.Code);
      EXPECT_EQ(Report.Findings[0].Text, QString::fromUtf8(c.Text));
      // 1312 is the only code in this table that RecordingReport grades as a warning, so its rows
      // give 1 and the other findings give 2.
      EXPECT_EQ(level, c.Code == 1312 ? 1 : 2);
    }
  }
}

// An empty network ends the run at once: the cleared firm name must not add its own 1310 finding.
// This is tried without a service box and with one that has no segments behind it.
TEST_F(ProjectChecksTest, WithoutStartOrSegmentsOnlyTheEmptyNetworkFinding)
{
  Doc->Unvan.clear();  // would be a finding of its own
  // The order matters, since the box made in the second round is not taken away again.
  for (bool box : {false, true}) {
    SCOPED_TRACE(box);
    Report.Findings.clear();
    if (box)
      Network()->Box = std::make_unique<FakeBox>();  // started, no segment
    EXPECT_EQ(Doc->RunChecks(), 2);
    ASSERT_EQ(Report.Findings.size(), 1u);
    EXPECT_EQ(Report.Findings[0].Code, 1200);
    EXPECT_TRUE(Report.Findings[0].Text.isEmpty());
  }
  // With no report, nothing calls ReportCheckLevel to raise the level, so RunChecks has to come to
  // 2 by itself.
  ICheckReport::Install(nullptr);
  EXPECT_EQ(Doc->RunChecks(), 2) << "no report installed still fails the run";
}

// Only code 1205 is looked at, since the full run may report other things about this bare network.
TEST_F(ProjectChecksTest, PrintedLengthAboveNinetyCentimetres)
{
  Started();
  // The length is ten times the centimetres in the message, and a half goes to the even number:
  // 905 is 90.5 and prints 90, while 915 is 91.5 and prints 92. The rule starts above 890, so 890
  // is silent and 891 is reported as 89.
  const std::pair<int32_t, const char*> cases[] = {{890, nullptr}, {891, "89"}, {905, "90"}, {915, "92"}};
  for (const auto& [length, cm] : cases) {
    SCOPED_TRACE(length);
    Report.Findings.clear();
    Doc->PrintLength = length;
    Doc->RunChecks();
    const QStringList texts = Texts(1205);
    if (!cm) {
      EXPECT_TRUE(texts.isEmpty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QString::fromUtf8("Projenizin baskı genişliği(") + cm +
                            QString::fromUtf8(" cm) en büyük kağıt genişliğini (90 cm) aşmaktadır. Lütfen baskı "
                                              "ölçeğini küçültünüz veya projenizi tadil ediniz"));
  }
}

// The steps build on each other: no plan, a plan with one street, two streets, a street that does
// not match, and last a plan that is out of date. Moving a step changes what the later ones start
// from.
TEST_F(ProjectChecksTest, SitePlanFindings)
{
  // No outline: nothing to build.
  EXPECT_EQ(Doc->CheckVaziyet(), 2);
  EXPECT_EQ(Texts(1210), QStringList{QString::fromUtf8("Vaziyet planı düzenlenmemiş")});
  EXPECT_EQ(Report.Findings.size(), 1u);

  // Built: one street (the project's, on the bottom wall), units agree.
  PlanOf(Doc->ZeminKat)->Outlines = {Rect(400, 200)};
  Report.Findings.clear();
  // The plan now exists, so the 1210 error is gone, and the single street leaves just a 1211
  // warning, which is level 1.
  EXPECT_EQ(Doc->CheckVaziyet(), 1);
  EXPECT_EQ(Texts(1211), QStringList{QString::fromUtf8("UYARI:Vaziyet planında en az 2 sokak belirtilmelidir")});
  EXPECT_TRUE(Texts(1210).isEmpty());

  // The site plan is found among the figures by its type. The pointer is borrowed from
  // VaziyetFigures and must not be used once those figures are replaced.
  FakePlan* site = nullptr;
  for (const auto& f : Doc->VaziyetFigures)
    if (auto* p = dynamic_cast<FakePlan*>(f.get()))
      site = p;
  ASSERT_NE(site, nullptr);
  // WallCaptions adds the bottom wall's caption to these, so the plan now names two streets
  // besides the blank entry and the two-street warning goes away.
  site->Captions = {"  ", QString::fromUtf8(" Lale Sokak ")};
  Report.Findings.clear();
  EXPECT_EQ(Doc->CheckVaziyet(), 0);

  // The project's street matched by its first word; another street is missing.
  Doc->Sokak = QString::fromUtf8("gül sk.");
  Report.Findings.clear();
  EXPECT_EQ(Doc->CheckVaziyet(), 0);
  // Two streets are still on the plan, so the finding can only come from the project's own street
  // not being among them.
  Doc->Sokak = QString::fromUtf8("Papatya Sokak");
  Report.Findings.clear();
  EXPECT_EQ(Doc->CheckVaziyet(), 2);
  EXPECT_EQ(Texts(1210),
            QStringList{QString::fromUtf8("Proje bilgilerinde yer alan sokak vaziyet planında bulunmuyor")});
  // Put back so that the missing-street finding, which shares code 1210, does not mix with the
  // out-of-date finding tested next.
  Doc->Sokak = QString::fromUtf8("Gül Sokak");

  // Out of date; the colons of an older build's summary are forgiven.
  const QString stale = QString::fromUtf8("Vaziyet planını tekrar güncellemeniz gerekmektedir");
  Doc->ZeminKat->UnitsText = "D:1";
  // Takes the current summary and strips its colons, so that the stored title differs from a fresh
  // summary in nothing but colons.
  Doc->TitleText = Doc->FloorSummaryText();
  Doc->TitleText.remove(':');
  for (bool older : {true, false}) {
    SCOPED_TRACE(older);
    // The same title is judged twice. Version 1000 counts as older and the missing colons are
    // accepted; version 1863 does not, and the plan is reported as out of date.
    Doc->ProjeVersiyon = older ? 1000 : 1863;
    Report.Findings.clear();
    Doc->CheckVaziyet();
    EXPECT_EQ(Texts(1210), older ? QStringList() : QStringList{stale});
  }
}

// The plan lists two flats while the network has one. The difference is reported for an open
// project with HeatingType 0, but not with status 2 or HeatingType 1.
TEST_F(ProjectChecksTest, SitePlanUnitCountsOnlyForOpenIndividualProjects)
{
  PlanOf(Doc->ZeminKat)->Outlines = {Rect(400, 200)};
  Doc->ZeminKat->UnitsText = "D:1 D:2";
  Network()->AddValve(1, 0);  // one flat in the network
  // Built after the unit text is set, so that the site plan itself is up to date and carries the
  // two flats.
  Doc->BuildVaziyetFigures();
  // The first pair comes from "D:1 D:2", two flats and no shop; the second is the single flat of
  // the network.
  const QString mismatch = QString::fromUtf8("Vaziyet planı (2+0) ile proje içersindeki (1+0) BBS değerleri uyumsuz.");
  struct Case {
    const char* Name;
    int32_t Status;
    uint8_t Heating;
    bool Found;
  };
  const Case cases[] = {{"open", 0, 0, true}, {"approved", 2, 0, false}, {"central", 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc->SetStatus(c.Status);
    Doc->HeatingType = c.Heating;
    Doc->DaireCountText = "1";
    Doc->DukkanCountText = "0";
    Report.Findings.clear();
    Doc->CheckVaziyet();
    // Asks whether the text is among the findings rather than the only one, because the two-street
    // warning also uses code 1211.
    EXPECT_EQ(Texts(1211).contains(mismatch), c.Found);
  }
}

/// Ground and two normal storeys, each with a landing whose name is its storey's.
class StairwellTest : public ProjectChecksTest {
protected:
  // Starts the network as well, since RunChecks would otherwise stop at the empty-network finding
  // before reaching any storey.
  void SetUp() override
  {
    ProjectChecksTest::SetUp();
    Started();
    Doc->AddKat(kkNormal, 300);
    Doc->AddKat(kkNormal, 300);
    for (TKatInfo* k : Doc->Kats) {
      // Some findings are prefixed with the plan's name and others with the storey's, so the two
      // are made equal.
      PlanOf(k)->SetPlanName(k->KatName());
      FakeRegion* landing = PlanOf(k)->AddRegion(false, 12, {0, 0, 10, 10});
      landing->Caption = "SAHANLIK";
      Landings.push_back(landing);
    }
  }
  // Borrowed pointers in the order of Doc->Kats: 0 is the ground floor and 2 the top. The plans
  // own the regions.
  std::vector<FakeRegion*> Landings;
};

// A pipe runs through the ground floor landing in each case unless the case takes it away. The
// warning is about the whole stairwell and names the top storey, not the one with the pipe.
TEST_F(StairwellTest, VentilationOfAStairwellThatAPipePasses)
{
  struct Case {
    const char* Name;
    std::function<void(std::vector<FakeRegion*>&, TOxProje&)> Setup;
    bool Warned;
  };
  // A gas alarm on any one landing is enough, as the middle one shows. A roof vent counts on the
  // top landing but not on the one below.
  const Case cases[] = {
      {"pipe, no vent", [](std::vector<FakeRegion*>&, TOxProje&) {}, true},
      {"no pipe", [](std::vector<FakeRegion*>& l, TOxProje&) { l[0]->PipeThrough = false; }, false},
      {"gas alarm", [](std::vector<FakeRegion*>& l, TOxProje&) { l[1]->GasAlarm = true; }, false},
      {"roof vent on top", [](std::vector<FakeRegion*>& l, TOxProje&) { l[2]->RoofVent = true; }, false},
      {"roof vent below top", [](std::vector<FakeRegion*>& l, TOxProje&) { l[1]->RoofVent = true; }, true},
      {"top without landing, vented below",
       [](std::vector<FakeRegion*>& l, TOxProje&) {
         // Giving the top region another kind leaves the top storey without a landing, so the vent
         // of the storey below is the one that decides.
         l[1]->OutsideVent = true;
         l[2]->Kind = 1;
       },
       false},
      {"top not shown", [](std::vector<FakeRegion*>&, TOxProje& d) { d.Kats[2]->ShownInProject = 0; }, false},
      {"addition project",
       [](std::vector<FakeRegion*>&, TOxProje& d) {
         // An addition project also asks for each storey's unit list, so the lists are filled in
         // along with the flag.
         d.AdditionProject = 1;
         for (TKatInfo* k : d.Kats)
           k->UnitsText = "D:1";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (FakeRegion* l : Landings) {
      // Puts back the kinds and flags that the cases change. The unit lists are not reset, which
      // is why the case that fills them stands last.
      l->Kind = 12;
      l->PipeThrough = l->GasAlarm = l->RoofVent = l->OutsideVent = false;
    }
    Landings[0]->PipeThrough = true;
    for (TKatInfo* k : Doc->Kats)
      k->ShownInProject = 1;
    Doc->AdditionProject = 0;
    // Runs after the reset and after the pipe is placed, so that a case can take the pipe away
    // again.
    c.Setup(Landings, *Doc);
    Report.Findings.clear();
    const int32_t level = Doc->RunChecks();
    const QStringList texts = Texts(1810);
    if (c.Warned) {
      ASSERT_EQ(texts.size(), 1);
      EXPECT_EQ(texts[0], Doc->Kats[2]->KatName() +
                              QString::fromUtf8(" planında SAHANLIK mahallinde kolon havalandırması bulunmalıdır."));
      // Only a lower bound, because other findings of the same full run may raise the level
      // further.
      EXPECT_GE(level, 1);
    } else {
      EXPECT_TRUE(texts.isEmpty());
    }
  }
}

// Spreads one defect of each kind over the three storeys, so that the plan name in a finding shows
// which storey it was found on.
TEST_F(StairwellTest, DoorsRoomsUnitsStairsAndRules)
{
  FakePlan* ground = PlanOf(Doc->Kats[0]);
  FakePlan* first = PlanOf(Doc->Kats[1]);
  FakePlan* top = PlanOf(Doc->Kats[2]);
  FakeRegion* room = first->AddRegion(false, 0, {20, 20, 30, 30});
  first->UndefinedRoom = room;
  top->UndefinedUnit = true;
  // Ground and first have stairs and the top has none, so exactly one 1222 finding is expected,
  // for the top.
  ground->StairsPresent = true;
  first->StairsPresent = true;
  top->RulesLevel = 1;
  Network()->RulesLevel = 2;
  Doc->RunChecks();

  EXPECT_EQ(Texts(1315), QStringList{QString::fromUtf8("Projede hiç bir katta bina dış kapısı bulunamadı.")});
  ASSERT_EQ(Texts(1220), QStringList{first->PlanName() + QString::fromUtf8(" planında tanımsız mahal")});
  for (const auto& f : Report.Findings) {
    if (f.Code == 1220) {
      // The check knows the room only through its interface, so the address is compared as an
      // IPlanRegion pointer.
      EXPECT_EQ(f.Object, static_cast<IPlanRegion*>(room));
    }
  }
  EXPECT_EQ(Texts(1230), QStringList{top->PlanName() + QString::fromUtf8(" planında tanımsız birim")});
  EXPECT_EQ(Texts(1222), QStringList{top->PlanName() + QString::fromUtf8(" planında merdiven tanımlı değil")});
  // The network's rules run once for the whole project, not once for each of the three storeys.
  EXPECT_EQ(Network()->RulesCalls, 1);

  // A door on one storey, a hidden storey's plan not checked, a detached house needs no stairs.
  ground->Door = true;
  // The first storey holds the undefined room, so hiding it must make the 1220 finding disappear.
  Doc->Kats[1]->ShownInProject = 0;
  // The top storey still has no stairs; the detached mark alone has to silence 1222.
  Doc->Mustakil = 1;
  Report.Findings.clear();
  Doc->RunChecks();
  EXPECT_TRUE(Texts(1315).isEmpty());
  EXPECT_TRUE(Texts(1220).isEmpty());
  EXPECT_TRUE(Texts(1222).isEmpty());
}

// Code 1536 compares the detached mark with the number of consumption points: more than one is too
// many for a detached house, and exactly one calls for the mark, except in an addition project.
TEST_F(ProjectChecksTest, DetachedHouseMarkingAndAdditionProjects)
{
  Started();
  struct Case {
    const char* Name;
    uint8_t Detached, Addition;
    int Flats;
    const char* Text;
  };
  const Case cases[] = {
      {"detached, two units", 1, 0, 2, "Müstakil binalarda en fazla bir birim için tüketim ağzı olabilir"},
      {"detached, one unit", 1, 0, 1, nullptr},
      {"one unit, not detached", 0, 0, 1, "Bir tüketim ağzı olduğundan proje Müstakil olarak işaretlenmelidir"},
      {"one unit, addition", 0, 1, 1, nullptr},
      {"two units", 0, 0, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Valves of the previous case would add to the count, so the list is emptied before the new
    // ones are made.
    Network()->ValveList.clear();
    for (int i = 0; i < c.Flats; ++i)
      Network()->AddValve(1, 0);
    Doc->Mustakil = c.Detached;
    Doc->AdditionProject = c.Addition;
    Report.Findings.clear();
    Doc->RunChecks();
    EXPECT_EQ(Texts(1536), c.Text ? QStringList{QString::fromUtf8(c.Text)} : QStringList());
  }

  // An addition project asks for the unit list of every storey but the
  // basement and skips the door rule.
  TKatInfo* basement = Doc->AddKat(kkBodrum, 300);
  Doc->AdditionProject = 1;
  Report.Findings.clear();
  Doc->RunChecks();
  // Filtered by wording because other 1211 warnings may appear in the same run. Only the ground
  // floor is named, which shows that the basement is left out.
  EXPECT_EQ(Texts(1211).filter(QString::fromUtf8("katlar sayfasından")),
            QStringList{Doc->ZeminKat->KatName() +
                        QString::fromUtf8(" için vaziyet planı daire bilgisi katlar sayfasından girilmelidir.")});
  EXPECT_TRUE(Texts(1315).isEmpty());
  (void)basement;
}

// Puts one label on the network side and one on the plan side in each case, so both sources have
// to be gathered before they are compared.
TEST_F(ProjectChecksTest, PlanLabelClashes)
{
  // A line label is identified by its number. Skip is set by the caller, as for line number 0.
  auto line = [](const char* Name, TDoubleRect Box, bool Skip = false) {
    TLabelBox l;
    l.Kind = TLabelBox::LineLabel;
    l.Name = QString::fromUtf8(Name);
    l.Box = Box;
    l.Skip = Skip;
    return l;
  };
  // An information label keeps the default Kind and is identified by its text; an empty text sets
  // Skip.
  auto info = [](const char* Text, TDoubleRect Box) {
    TLabelBox l;
    l.Description = QString::fromUtf8(Text);
    l.Box = Box;
    l.Skip = l.Description.isEmpty();
    return l;
  };
  struct Case {
    const char* Name;
    TLabelBox A, B;
    bool Clash;
  };
  // Boxes are shrunk before the comparison. The line cases fit a margin of 0.5 a side: 10 becomes
  // 9.5, a left edge of 9 becomes 9.5 and still touches, while 9.2 becomes 9.7 and is clear.
  // Information labels shrink by more, since an overlap of 2 is forgiven and one of 4 is not.
  const Case cases[] = {
      {"two lines overlap", line("12", {0, 0, 10, 3}), line("13", {5, 0, 15, 3}), true},
      {"one line twice", line("12", {0, 0, 10, 3}), line("12", {5, 0, 15, 3}), false},
      {"within the line margins", line("12", {0, 0, 10, 3}), line("13", {9.2, 0, 19, 3}), false},
      {"touching after shrinking", line("12", {0, 0, 10, 3}), line("13", {9, 0, 19, 3}), true},
      {"line number 0", line("0", {0, 0, 10, 3}, true), line("13", {5, 0, 15, 3}), false},
      {"no extent", line("12", {0, 0, 1, 1}), line("13", {0, 0, 10, 3}), false},
      {"infos within margins", info("Vana", {0, 0, 10, 5}), info("Menfez", {8, 0, 18, 5}), false},
      {"infos overlap", info("Vana", {0, 0, 10, 5}), info("Menfez", {6, 0, 16, 5}), true},
      {"empty info", info("", {0, 0, 10, 5}), info("Menfez", {6, 0, 16, 5}), false},
  };
  FakePlan* plan = PlanOf(Doc->ZeminKat);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Network()->PlanLabels[plan] = {c.A};
    plan->Labels = {c.B};
    Report.Findings.clear();
    // Called without a storey, the check still covers the ground floor plan; the call further down
    // names the storey.
    const int32_t level = Doc->CheckPlanLabelClashes(nullptr);
    EXPECT_EQ(level, c.Clash ? 1 : 0);
    EXPECT_EQ(Texts(1240).size(), c.Clash ? 1 : 0);
  }
  Network()->PlanLabels[plan] = {line("12", {0, 0, 10, 3})};
  plan->Labels = {info("Duvar menfezi", {2, 0, 12, 5})};
  Report.Findings.clear();
  Doc->CheckPlanLabelClashes(Doc->ZeminKat);
  // A mixed pair: the message gives the line by number and the information label by its text,
  // after the storey's name.
  EXPECT_EQ(Texts(1240), QStringList{Doc->ZeminKat->KatName() +
                                     QString::fromUtf8(": 12 nolu hat etiketi ile Duvar menfezi çakışıyor. Lütfen "
                                                       "düzeltiniz.")});
}

TEST_F(ProjectChecksTest, IsometricLabelClashesOnAnOffscreenComponent)
{
  TVectrune C;
  C.SetAutoRepaint(false);
  // Layer numbers start at 0, so three layers are needed for the active layer 2 expected at the
  // end.
  while (C.LayerCount() < 3)
    C.AddLayer(QStringLiteral("L"));
  TLabelBox a;
  a.Kind = TLabelBox::LineLabel;
  a.Name = "A";
  a.Box = {0, 0, 10, 3};
  TLabelBox b;
  b.Description = "Vana notu";
  b.Box = {4, 0, 14, 6};
  // A copy of the second label, moved far away from both others, so that it must not add a
  // finding.
  TLabelBox c = b;
  c.Box = {100, 100, 110, 105};
  Network()->IsoLabels = {a, b, c};
  Network()->IsoWidth = 50;
  Network()->IsoHeight = 50;
  Started();
  // Hands the check this component to draw on. The lambda holds a reference to the local C, so it
  // is usable only within this test; TearDown removes it.
  TOxProje::IsoCheckDrawing = [&C] { return static_cast<TVRDrawing*>(&C); };
  Doc->RunChecks();
  // Line A spans 0 to 10 and the note 4 to 14, which overlap by far more than the margins. The
  // distant copy has the same text and would show up as a second entry.
  EXPECT_EQ(Texts(1240), QStringList{QString::fromUtf8(
                             "İzometrik şemada A nolu hat etiketi ile Vana notu çakışıyor. Lütfen düzeltiniz.")});
  EXPECT_EQ(C.ActiveLayer(), 2);
}

TEST_F(ProjectChecksTest, LooseSegmentsDeletedOnlyOnOk)
{
  TScriptedUi ui;
  // Install returns the previous user interface, which is put back at the end because ui is a
  // local object.
  TUi* old = TUi::Install(&ui);
  struct Case {
    bool Loose;
    TUiAnswer Answer;
    bool Deleted;
  };
  const Case cases[] = {{true, uaOK, true}, {true, uaCancel, false}, {false, uaOK, false}};
  for (const Case& c : cases) {
    // Traces a case as one number: the tens digit tells whether loose segments exist, and the
    // answer's value is added.
    SCOPED_TRACE(c.Loose * 10 + c.Answer);
    ui.ClearCalls();
    // Deleting clears this flag in the double, so it is set anew for each case.
    Network()->Loose = c.Loose;
    Network()->LooseDeletions = 0;
    // An answer is queued only when a question is expected; otherwise it would wait there for the
    // next case.
    if (c.Loose)
      ui.QueueAnswer(c.Answer);
    EXPECT_EQ(Doc->RemoveLooseSegments(), c.Deleted);
    EXPECT_EQ(Network()->LooseDeletions, c.Deleted ? 1 : 0);
    // Without loose segments no question may appear at all. It also guards the reads of the first
    // call below.
    ASSERT_EQ(ui.Calls().size(), c.Loose ? 1u : 0u);
    if (c.Loose) {
      EXPECT_EQ(ui.Calls()[0].Buttons, ubOKCancel);
      EXPECT_EQ(ui.Calls()[0].Text,
                QString::fromUtf8("Tesisatınızda yükle sonlandırılmamış tek parça hat(lar) var.Bunları sileyim mi?"));
    }
  }
  TUi::Install(old);
}

}  // namespace
