// The installation rule checker on small networks with the real check
// report installed: each rule's code, text, object and level.

#include <gtest/gtest.h>

#include "app/TCheckReport.h"
#include "model/plan/TNetStruct.h"
#include "model/network/TPipeRules.h"
#include "platform/FormatSettings.h"
#include "tests/model/network/CalcFixture.h"

namespace {

// Code is copied in from the report entry, since the finding itself holds just Text and Object.
// Object lets a test check which segment, valve, meter or regulator a rule blamed; it is null
// where a rule blames no single element.
struct TFound {
  int32_t Code;
  QString Text;
  void* Object;
};

// The usual course of a test is to draw a network from Root, run Check with the codes of interest,
// then compare texts and objects. Findings can be called again afterwards to look at other codes
// of the same run.
struct InstallationRulesTest : CalcTest {
  TCheckReport Report;
  InstallationRulesTest()
  {
    // The expected texts hold formatted numbers such as "9,6", so they depend on the format
    // settings. Resetting them keeps a test independent of what ran before it.
    FormatSettings::ResetToDefaults();
    ICheckReport::Install(&Report);
  }
  // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
  // Report is destroyed.
  ~InstallationRulesTest() override { ICheckReport::Install(nullptr); }

  /// Runs the checker on a cleared report; the findings of the codes asked
  /// for (every code when none), in catalogue order.
  std::vector<TFound> Check(std::initializer_list<int32_t> Codes = {})
  {
    // Without this the findings of the previous run would still be in the report. They would be
    // counted again, and they would also raise the returned level, as
    // TheReturnedLevelCountsEarlierFindings shows.
    Report.ClearCheckReport();
    LastLevel = Net->CheckInstallationRules();
    return Findings(Codes);
  }
  // Only reads the report and runs nothing. The order follows the report's entries, not the order
  // of Codes, so a test that asks for {1524, 1521} can't expect 1524 first.
  std::vector<TFound> Findings(std::initializer_list<int32_t> Codes) const
  {
    std::vector<TFound> found;
    for (const auto& e : Report.Entries())
      if (Codes.size() == 0 || std::find(Codes.begin(), Codes.end(), e->Code) != Codes.end())
        for (const TCheckFinding& f : e->Findings)
          found.push_back({e->Code, f.Text, f.Object});
    return found;
  }
  /// A loaded line from the root ending at a flat's consumption valve.
  TPipePath* Consumer(TPipeKnot* From, double X, double Y, double Z = 50)
  {
    TPipePath* s = To(From, X, Y, Z);
    Vane(s, 1, 0, 3.5);
    return s;
  }
  // The level returned by the last Check; -1 means that none has run yet.
  int32_t LastLevel = -1;
};

// Drops code and object so that a whole result compares with a QStringList in one step, which
// checks number, order and wording together.
QStringList Texts(const std::vector<TFound>& Found)
{
  QStringList l;
  for (const TFound& f : Found)
    l << f.Text;
  return l;
}

TEST_F(InstallationRulesTest, LineVelocitiesAgainstTheLimitOfTheirPressure)
{
  struct TCase {
    const char* Name;
    int32_t Pressure;
    double Flow;
    double Velocity;
    const char* Text;  // nullptr: no finding
  };
  // The limit itself is allowed: 6.0 m/s at 21 mbar gives nothing. A flow of 20 breaks the limit
  // of 6 at 21 and at 50 mbar, but at 300 mbar its 8.738 stays below 15. Zero flow fails the other
  // way, under the minimum of 0.01.
  const TCase cases[] = {
      {"21 mbar at the limit", 21, 12.5, 6.0, nullptr},
      {"21 mbar above", 21, 20, 9.6, "1 nolu hatta 9,6 m/sn hızı izin verilenin (6 m/sn) üstünde"},
      {"50 mbar keeps the low limit", 50, 20, 10.84, "1 nolu hatta 10,84 m/sn hızı izin verilenin (6 m/sn) üstünde"},
      {"300 mbar below its limit", 300, 20, 8.738, nullptr},
      {"300 mbar above", 300, 40, 17.642, "1 nolu hatta 17,642 m/sn hızı izin verilenin (15 m/sn) üstünde"},
      {"no flow", 21, 0, 0, "1 nolu hatta 0 m/sn hızı izin verilenin (0.01 m/sn) altında"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a new network, so its one line is numbered 1 again, as the expected
    // texts need.
    Reset();
    TPipePath* s = To(Root, 1, 0);
    s->UserLength = 10000;
    s->Pressure = c.Pressure;
    Flow(s, c.Flow);
    const auto found = Check({1500});
    // EXPECT_DOUBLE_EQ tolerates only a few units in the last place, so GetLineVelocity has to
    // return the short value itself, for example 17.642, and not a longer fraction that prints
    // alike.
    EXPECT_DOUBLE_EQ(Net->GetLineVelocity(1), c.Velocity);
    // A case without text ends here, because the checks below index found[0].
    if (!c.Text) {
      EXPECT_TRUE(found.empty()) << Texts(found).join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Text, QString::fromUtf8(c.Text));
    EXPECT_EQ(found[0].Object, s);
    // Both directions, too fast and too slow, give level 2.
    EXPECT_EQ(LastLevel, 2);
  }
  // A line without load is also told so.
  EXPECT_EQ(Texts(Findings({1520})), QStringList{"1 nolu hatta belirlenebilen bir yük yok"});
}

TEST_F(InstallationRulesTest, BranchPointsAndUnterminatedLines)
{
  // A riser comes up to a knot where two horizontal branches leave at a right angle.
  TPipePath* riser = To(Root, 0, 0, 60);
  // Both branches end at a valve, so rule 1521 has nothing to say and the single finding must come
  // from the branch point.
  TPipePath* east = Consumer(riser->Knot2, 10, 0, 60);
  Consumer(riser->Knot2, 0, 10, 60);
  auto found = Check({1524, 1521});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Code, 1524);
  EXPECT_EQ(found[0].Text, riser->GetLineName() + " nolu hatta aynı noktada hem yatay hem dikey ayrım olamaz.");
  // The blame falls on the line arriving at the knot, not on either branch leaving it.
  EXPECT_EQ(found[0].Object, riser);

  // Straight through within 5 degrees: no finding; a bare end is unterminated.
  Reset();
  riser = To(Root, 0, 0, 60);
  // 0.5 across on a length of 10 is about 2.9 degrees off the straight line through the knot to
  // the west branch, which is inside the tolerance of 5.
  Consumer(riser->Knot2, 10, 0.5, 60);
  // Left without a valve on purpose: this is the bare end that 1521 has to report, while the other
  // branch ends properly.
  TPipePath* west = To(riser->Knot2, -10, 0, 60);
  found = Check({1524, 1521});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Code, 1521);
  EXPECT_EQ(found[0].Text, west->GetLineName() + " nolu hat herhangi bir tüketim elemanı ile sonlandırılmalıdır");
  EXPECT_EQ(found[0].Object, west);
  (void)east;
}

TEST_F(InstallationRulesTest, RiserSizeOneOccurrencePerTextOnTheFirstSegment)
{
  TPipePath* a = To(Root, 10, 0);
  TPipePath* b = Consumer(a->Knot2, 20, 0);
  // Index 1 is DN20 and index 2 is DN25, as the cases of ApplianceLineSizes show. The rule wants
  // more than DN20, so 1 fails on both segments and 2 passes.
  a->DiameterIndex = b->DiameterIndex = 1;
  auto found = Check({1574});
  // The test rests on both segments sharing one line number. The text names the line, so two
  // numbers would give two different texts and the merging would not be tested.
  ASSERT_EQ(a->LineNo, b->LineNo);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Text, "1 nolu kolon hattı DN20 den büyük tercih edilmelidir");
  EXPECT_EQ(found[0].Object, a);
  a->DiameterIndex = b->DiameterIndex = 2;
  EXPECT_TRUE(Check({1574}).empty());
}

TEST_F(InstallationRulesTest, ApplianceLineSizes)
{
  struct TCase {
    const char* Name;
    // A function rather than a ready appliance, because the segment it goes on is built only after
    // Reset, inside the loop.
    std::function<void(TPipePath*)> Put;
    uint8_t Size;
    bool Copper;
    int32_t Code;  // 0: no finding
    // The rest of the text after the line name, which is known only once the segment exists.
    const char* Tail;
  };
  const TCase cases[] = {
      {"combi on DN15", [&](TPipePath* p) { Appliance<TKombi>(p, 20000); }, 0, false, 1572,
       " nolu iç tesisat kombi hattı için DN15 çapı uygun değil"},
      {"water heater on DN15", [&](TPipePath* p) { Appliance<TSofben>(p, 20000); }, 0, false, 1572,
       " nolu iç tesisat şofben hattı için DN15 çapı uygun değil"},
      {"combi on DN20", [&](TPipePath* p) { Appliance<TKombi>(p, 20000); }, 1, false, 0, ""},
      {"combi on DN25", [&](TPipePath* p) { Appliance<TKombi>(p, 20000); }, 2, false, 1573,
       " nolu kombi/şofben/soba hattının DN20 olması bekleniyor."},
      {"stove on DN25", [&](TPipePath* p) { Appliance<TSoba>(p, 5000); }, 2, false, 1573,
       " nolu kombi/şofben/soba hattının DN20 olması bekleniyor."},
      {"cooker on DN25", [&](TPipePath* p) { Appliance<TOcak>(p, 5000); }, 2, false, 1573,
       " nolu ocak hattının DN20 veya DN15 olması bekleniyor."},
      {"general appliance on DN25", [&](TPipePath* p) { Appliance<TGnCihaz>(p, 5000); }, 2, false, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 10, 0);
    c.Put(s);
    s->DiameterIndex = c.Size;
    // Both codes are asked for together, so a case also proves that the other rule stays silent: a
    // combi on DN15 gives 1572 and no 1573 besides.
    const auto found = Check({1572, 1573});
    if (c.Code == 0) {
      EXPECT_TRUE(found.empty()) << Texts(found).join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Code, c.Code);
    EXPECT_EQ(found[0].Text, s->GetLineName() + QString::fromUtf8(c.Tail));
    EXPECT_EQ(found[0].Object, s);
  }
}

TEST_F(InstallationRulesTest, MgAnodeOnSomeBuriedRun)
{
  TPipePath* a = To(Root, 10, 0);
  TPipePath* b = Consumer(a->Knot2, 20, 0);
  // Two buried segments in a row form one run. The first part of the test leaves both without an
  // anode, the second gives one to the far segment only.
  a->Buried = b->Buried = true;
  a->ShowMgAnode = b->ShowMgAnode = false;
  EXPECT_EQ(Texts(Check({1574})), QStringList{"Hiçbir gömülü hatta Mg Anot bulunamadı."});
  // The finding concerns the installation as a whole, so no segment is attached.
  EXPECT_EQ(Findings({1574})[0].Object, nullptr);
  // The anode of the next buried segment of the run counts.
  b->ShowMgAnode = true;
  EXPECT_TRUE(Check({1574}).empty());
}

TEST_F(InstallationRulesTest, TheReturnedLevelCountsEarlierFindings)
{
  // Earthing outside, an earthquake valve, a cased consumption valve.
  TPipePath* s1 = To(Root, 10, 0);
  Add<TToprak>(s1);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TVane* solenoid = Vane(s2, 6);
  // Purpose 2 is the value that satisfies the earthquake rule; SolenoidRulesTest shows 0 and 1
  // failing it.
  solenoid->SolenoidPurpose = 2;
  solenoid->Casing = true;
  Vane(To(s2->Knot2, 30, 0), 1, 0, 3.5)->Casing = true;
  // Check can't be used from here on, since it would clear the warning posted below before the
  // checker runs.
  Report.ClearCheckReport();
  int32_t level = 0;
  ReportCheckLevel(1211, "earlier", level, nullptr);
  // The checker itself finds nothing here: the warning posted before decides.
  EXPECT_EQ(Net->CheckInstallationRules(), 1);
  // An empty list asks for every code, so this proves that the checker added nothing and that
  // level 1 came from the posted warning alone.
  EXPECT_EQ(Texts(Findings({})), QStringList{"earlier"});
}

/// The project with the earthquake exemptions the tests set.
struct ExemptProject : FakeNetProject {
  // Kind 0 is a new project, which needs the earthquake valve; the tests use 1 for a project that
  // does not.
  int32_t Kind = 0;
  bool ByPermit = false;
  int32_t PermitDay = 0;
  bool ByTechnique = false;
  int32_t ProjectKind() const override { return Kind; }
  // Day is filled in whatever the result, so a test can set the date and the exemption separately.
  bool QuakeExemptByPermit(int32_t& Day) const override
  {
    Day = PermitDay;
    return ByPermit;
  }
  bool QuakeExemptByTechnique() const override { return ByTechnique; }
};

struct SolenoidRulesTest : InstallationRulesTest {
  ExemptProject Exempt;
  SolenoidRulesTest()
  {
    // Takes over the storeys of the fixture's own project, as Exempt replaces it and would
    // otherwise differ in more than the exemptions.
    Exempt.Storeys = Project.Storeys;
    Net->Project = &Exempt;
  }
  TVane* Solenoid(TPipePath* P, uint8_t Purpose)
  {
    TVane* v = Vane(P, 6);
    v->SolenoidPurpose = Purpose;
    return v;
  }
};

TEST_F(SolenoidRulesTest, TheCandidateFailsFewestConditionsTiesGoToTheLaterValve)
{
  // C before a side-building branch, not marked for earthquakes: two failures.
  TPipePath* s1 = To(Root, 10, 0);
  TVane* c = Solenoid(s1, 0);
  // The branch leaves at the knot behind the first solenoid, which is what gives that valve its
  // second failure.
  Vane(To(s1->Knot2, 10, 10), 4, 0, 3.5);
  TPipePath* s3 = To(s1->Knot2, 20, 0);
  Solenoid(s3, 1);  // earthquake with a sensor, and no sensor: one failure
  TPipePath* s4 = To(s3->Knot2, 30, 0);
  TVane* b = Solenoid(s4, 0);  // not marked: one failure, later
  Consumer(s4->Knot2, 40, 0);
  auto found = Check({1571});
  std::vector<TFound> solenoid;
  // Code 1571 is shared with other rules, such as the one for the earthing rod. The prefix picks
  // the findings about one valve; the text for a missing valve has the word further inside.
  for (const TFound& f : found)
    if (f.Text.startsWith("Selenoid"))
      solenoid.push_back(f);
  ASSERT_EQ(solenoid.size(), 1u);
  EXPECT_EQ(solenoid[0].Text, "Selenoid Vana deprem amaçlı olarak işaretlenmemiş");
  EXPECT_EQ(solenoid[0].Object, b);
  (void)c;

  // One valve that fails nothing closes the requirement.
  b->SolenoidPurpose = 2;
  // Contains instead of a prefix, so that the general demand for a solenoid valve is ruled out
  // too. The two other valves keep their failures, yet nothing is reported once one valve passes.
  for (const TFound& f : Check({1571}))
    EXPECT_FALSE(f.Text.contains("Selenoid")) << f.Text.toStdString();
}

TEST_F(SolenoidRulesTest, WithoutASolenoidExemptionsAndTheirPermitDate)
{
  // One network serves all cases, because only the project's answers change between them.
  Consumer(Root, 10, 0);
  const QString need = "Kolon hattında Deprem Amaçlı Selenoid Vana gerekmektedir";
  struct TCase {
    const char* Name;
    int32_t Kind;
    bool ByPermit;
    int32_t Day;
    bool ByTechnique;
    bool Posted;
  };
  // The permit days count so that 37462 is 25 July 2002. That is the last exempt day; one day
  // later, 37463, the valve is demanded although ByPermit is still true.
  const TCase cases[] = {
      {"new project", 0, false, 0, false, true},
      {"permit of 25 July 2002", 0, true, 37462, false, false},
      {"permit of 26 July 2002", 0, true, 37463, false, true},
      {"technical state", 0, false, 0, true, false},
      {"not a new project", 1, false, 0, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Exempt.Kind = c.Kind;
    Exempt.ByPermit = c.ByPermit;
    Exempt.PermitDay = c.Day;
    Exempt.ByTechnique = c.ByTechnique;
    const QStringList texts = Texts(Check({1571}));
    EXPECT_EQ(texts.contains(need), c.Posted) << texts.join('\n').toStdString();
    if (c.Posted) {
      // Findings returns the same run in the same order as texts, so the index found in one fits
      // the other. Object is null because there is no valve to point at.
      EXPECT_EQ(Findings({1571})[texts.indexOf(need)].Object, nullptr);
    }
  }
}

TEST_F(InstallationRulesTest, EarthingAndIsolationSequences)
{
  struct TCase {
    const char* Name;
    std::vector<const char*> Run;  // per segment: "G" buried, "T" earthing, "F" insulating joint
    const char* Text;              // nullptr: no sequence finding
  };
  // Along the flow, the rod belongs after the joint when leaving the ground and before it when
  // entering. G, GT, F, G has the rod first on the way out, and F, T, G has it last on the way in.
  // T, F, G enters in the right order and gives nothing.
  const TCase cases[] = {
      {"out of the ground: buried, earthing, joint, buried", {"G", "GT", "F", "G"},
       "Topraktan çıkış izolasyonunda, topraklama çubuğu izole geçişten sonra olmalıdır"},
      {"into the ground: joint, earthing, buried", {"F", "T", "G"},
       "Toprağa giriş izolasyonunda, topraklama çubuğu izole geçişten önce olmalıdır"},
      {"joint then earthing above ground, then buried", {"T", "F", "G"}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipeKnot* k = Root;
    for (size_t i = 0; i < c.Run.size(); ++i) {
      // Segment ends lie at 10, 20, 30 and so on, each starting at the knot where the last one
      // ended. The closing consumer at 100 lies beyond the longest run.
      TPipePath* s = To(k, 10.0 * (i + 1), 0);
      const QString marks = c.Run[i];
      s->Buried = marks.contains('G');
      if (marks.contains('T'))
        Add<TToprak>(s);
      if (marks.contains('F'))
        Add<TIzoFlans>(s);
      k = s->Knot2;
    }
    Consumer(k, 100, 0);
    QStringList texts;
    // Other 1571 findings, such as a missing solenoid valve, may turn up in these networks; the
    // word kept here occurs in both sequence texts.
    for (const TFound& f : Check({1571}))
      if (f.Text.contains("izolasyonunda"))
        texts << f.Text;
    if (c.Text)
      EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.Text)});
    else
      EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
  }
  // No earthing rod at all; an addition project is not asked for one.
  Reset();
  Consumer(Root, 10, 0);
  EXPECT_TRUE(Texts(Check({1571})).contains("Kolon hattında topraklama çubuğu gerekmektedir"));
  // The network stays as it is, so the finding disappears through the project setting alone.
  Project.Addition = true;
  EXPECT_FALSE(Texts(Check({1571})).contains("Kolon hattında topraklama çubuğu gerekmektedir"));
}

TEST_F(InstallationRulesTest, CombiCapacityAndRegulatorPressures)
{
  TPipePath* a = To(Root, 10, 0);
  TPipePath* b = To(a->Knot2, 20, 0);
  // One kW is 860 kcal/h, so 60200 is exactly 70 kW and still allowed, while 60630 is 70.5 kW and
  // is told.
  TKombi* at = Appliance<TKombi>(a, 60200);    // 70 kW
  TKombi* over = Appliance<TKombi>(b, 60630);  // 70.5 kW
  const auto found = Check({1573});
  QStringList big;
  for (const TFound& f : found)
    if (f.Text.contains("BÜYÜK KOMBİ")) {
      big << f.Text;
      EXPECT_EQ(f.Object, over);
    }
  EXPECT_EQ(big, QStringList{b->GetLineName() +
                             " nolu hatta Kombi kapasitesi 70kw den büyük olduğu için BÜYÜK KOMBİ cihazı kullanılmalıdır."});
  (void)at;

  struct TCase {
    const char* Name;
    int32_t Input, Output;
    QStringList Tails;
  };
  // Equal pressures fail: 21 to 21 breaks the first rule although 21 is an allowed output. 300 to
  // 30 does reduce the pressure, but 30 is neither 21 nor 50. Each case breaks one rule, so it
  // gives one text.
  const TCase cases[] = {
      {"300 to 21", 300, 21, {}},
      {"21 to 21", 21, 21, {" nolu hatta regülatör çıkış basıncı, giriş basıncından küçük olmalıdır."}},
      {"300 to 30", 300, 30, {" nolu hatta regülatör çıkış basıncı 21 veya 50 olmalıdır."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 10, 0);
    // The segment's pressure is what the regulator receives; the regulator's own Pressure is what
    // it gives out.
    s->Pressure = c.Input;
    auto* r = Add<TRegulator>(s);
    r->Pressure = c.Output;
    Consumer(s->Knot2, 20, 0);
    const auto regs = Check({1555});
    QStringList expected;
    for (const QString& t : c.Tails)
      expected << s->GetLineName() + t;
    EXPECT_EQ(Texts(regs), expected);
    for (const TFound& f : regs)
      EXPECT_EQ(f.Object, r);
  }
}

TEST_F(InstallationRulesTest, AUnitNumberUsedTwiceIsToldOnTheSecondValve)
{
  TPipePath* a = To(Root, 10, 0);
  TVane* first = Vane(To(a->Knot2, 20, 0), 1, 0, 3.5);
  TVane* second = Vane(To(a->Knot2, 10, 10), 1, 0, 3.5);
  // Same number but another unit kind, 1 instead of 0. It must not count as a repeat, otherwise
  // there would be two findings.
  TVane* shop = Vane(To(a->Knot2, 0, 10), 1, 1, 3.5);
  first->UnitNumber = second->UnitNumber = shop->UnitNumber = "3";
  const auto found = Check({1536});
  std::vector<TFound> twice;
  for (const TFound& f : found)
    if (f.Text.endsWith("vanasının birim numarası birden fazla kullanılmış"))
      twice.push_back(f);
  ASSERT_EQ(twice.size(), 1u);
  // The first valve to use the number stays unblamed; the repeat carries the finding.
  EXPECT_EQ(twice[0].Object, second);
  EXPECT_EQ(twice[0].Text, second->GetUnitText() + " vanasının birim numarası birden fazla kullanılmış");
}

TEST_F(InstallationRulesTest, BuriedRunsNeedInsulatingJointsOnBothSides)
{
  struct TCase {
    const char* Name;
    bool JointBefore, JointAfter;
    QStringList Texts;
  };
  const TCase cases[] = {
      {"joints on both sides", true, true, {}},
      {"no joint after", true, false, {"Kolon hattında Gömülü hattan sonra izole geçiş gerekmektedir"}},
      {"no joint before", false, true, {"Kolon hattında Gömülü hattan önce izole geçiş gerekebilir"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* above = To(Root, 10, 0);
    if (c.JointBefore)
      Add<TIzoFlans>(above);
    TPipePath* buried = To(above->Knot2, 20, 0);
    buried->Buried = true;
    if (c.JointAfter)
      Add<TIzoFlans>(buried);
    Consumer(buried->Knot2, 30, 0);
    QStringList texts;
    for (const TFound& f : Check({1571, 1582}))
      if (f.Text.startsWith("Kolon hattında Gömülü")) {
        texts << f.Text;
        // Whichever side lacks its joint, the finding points at the buried segment, not at its
        // neighbour.
        EXPECT_EQ(f.Object, buried);
      }
    EXPECT_EQ(texts, c.Texts);
  }
}


TEST_F(InstallationRulesTest, MeterWithoutConsumptionValveAndLargeMeterTypes)
{
  // A meter straight on the riser, no consumption valve before it; the plan
  // has no wall, so the meter hangs on no plan.
  TPipePath* s = To(Root, 10, 0);
  TCounter* c = Meter(s);
  c->SizeIndex = 5;
  const auto found = Check({1545, 1600});
  // The unit text is empty here, which leaves the two blanks in a row in the expected texts.
  const QString name = s->GetLineName();
  const QString nowhere = name + " nolu hattaki  sayacının konumu belirlenemiyor, muhtemelen binaya bağlantısız durumda";
  // The order is that of the codes: the missing valve comes from 1545, the unknown position and
  // the meter type from 1600.
  EXPECT_EQ(Texts(found), (QStringList{name + " nolu hattaki  sayacından önce tüketim vanası gerekmektedir", nowhere,
                                       name + " nolu hatta  " + c->GetSizeName() + " Sayacı rotary tip olmalıdır"}));
  for (const TFound& f : found)
    EXPECT_EQ(f.Object, c);
  // A rotary meter needs a filter before it.
  c->Rotary = true;
  EXPECT_EQ(Texts(Check({1600})),
            (QStringList{nowhere, name + " nolu hattaki  Rotary/Türbin sayaçtan önce filtre gerekmektedir"}));
}
/// A meter whose unit measures Area m².
struct MeasuredMeter : TCounter {
  using TCounter::TCounter;
  // Set directly by the test, so no rooms have to be drawn to reach a given area.
  double Area = 100;
  double GetUnitArea() override { return Area; }
};

TEST_F(InstallationRulesTest, AUnitOf200SquareMetresOrMoreIsTold)
{
  // 200 itself is already told, although the text says larger than 200; 199 is not.
  for (const double area : {199.0, 200.0, 1250.0}) {
    SCOPED_TRACE(area);
    Reset();
    TPipePath* v = Consumer(Root, 10, 0);
    auto* m = Add<MeasuredMeter>(To(v->Knot2, 20, 0), uint8_t{0}, false);
    m->Area = area;
    const auto found = Check({1315});
    if (area < 200) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Text, "DİKKAT! " + m->GetUnitText() + " birim alanı(" + QString::number(area) +
                                 "m²) 200 m² den büyük. Yüksek abonelik bedeli gerekebilir.");
    EXPECT_EQ(found[0].Object, m);
    EXPECT_EQ(LastLevel, 2);  // the meter hangs on no plan: an error besides the warning
  }
}

TEST_F(InstallationRulesTest, BoilerAndShopMetersTakeTheServicePressure)
{
  // Service box -> trunk (optionally ending at a regulator to 21 mbar) -> the
  // valve -> the meter -> one appliance; a second shop may branch off the trunk.
  enum TBehind { Boiler, Cooker, Combi };
  struct TCase {
    const char* Name;
    bool Regulated;
    uint8_t UnitKind;
    TBehind Behind;
    bool SecondShop, Addition;
    const char* Told;  // the text after the meter's head, nullptr for none
  };
  const char* boiler = " kazan sayacına giren hat basıncı servis basıncı ile aynı olmalıdır. Regülatörü sayaçtan "
                       "sonra yerleştiriniz.";
  const char* shop = " ticari kullanım sayacına giren hat basıncı servis basıncı ile aynı olmalıdır. Regülatörü "
                     "sayaçtan sonra yerleştiriniz.";
  // A boiler room meter must get the service pressure even in an addition project. For a
  // commercial shop the rule holds only while it is the single one and the project is no addition.
  // A flat is not asked.
  const TCase cases[] = {
      {"boiler room at the service pressure", false, 3, Boiler, false, false, nullptr},
      {"boiler room behind a regulator", true, 3, Boiler, false, false, boiler},
      {"boiler room of an addition project", true, 3, Boiler, false, true, boiler},
      {"the only commercial shop behind a regulator", true, 2, Cooker, false, false, shop},
      {"one of two commercial shops", true, 2, Cooker, true, false, nullptr},
      {"commercial shop of an addition project", true, 2, Cooker, false, true, nullptr},
      {"a flat with a combi", true, 0, Combi, false, false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Project.Addition = c.Addition;
    // The service pressure is 300, so a regulator to 21 on the trunk makes the pressure at the
    // meter differ from it.
    Add<TSBox>(uint8_t{0}, Root)->Pressure = 300;
    TPipePath* trunk = To(Root, 5, 0);
    if (c.Regulated)
      Add<TRegulator>(trunk)->Pressure = 21;
    TPipePath* valve = To(trunk->Knot2, 10, 0);
    Vane(valve, 1, c.UnitKind, 3.5);
    if (c.SecondShop)
      Vane(To(trunk->Knot2, 5, 10), 1, 2, 3.5);
    TPipePath* ms = To(valve->Knot2, 20, 0);
    TCounter* m = Meter(ms);
    // The appliance has to hang on the meter's own output knot to lie behind the meter.
    TPipePath* out = To(m->OutputKnot, 17, 10);
    if (c.Behind == Boiler)
      Appliance<TKazan>(out, 20000);
    else if (c.Behind == Cooker)
      Appliance<TOcak>(out, 5000);
    else
      Appliance<TKombi>(out, 20000);
    QStringList told;
    // 1555 also carries the rules for regulator pressures, so the findings are narrowed to those
    // that speak of the service pressure.
    for (const TFound& f : Check({1555}))
      if (f.Text.contains(QStringLiteral("servis basıncı"))) {
        told << f.Text;
        EXPECT_EQ(f.Object, m);
      }
    const QStringList expected =
        c.Told ? QStringList{ms->GetLineName() + " nolu hattaki " + m->GetUnitText() + c.Told} : QStringList{};
    EXPECT_EQ(told, expected) << told.join('\n').toStdString();
  }
}

TEST_F(InstallationRulesTest, TwoSegmentsOfALineThroughAColumnGiveOneFindingOnTheFirst)
{
  Plan->SetElevations(100, 0);
  // The columns stand at x 10 and 30. The first segment runs to 20 and the second on to 40, so
  // each passes through one column and would give the same text.
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Plan->AddNode(DoublePoint(10, 0))));
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Plan->AddNode(DoublePoint(30, 0))));
  TPipePath* a = To(Root, 20, 0);
  TPipePath* b = To(a->Knot2, 40, 0);
  Vane(To(b->Knot2, 50, 0), 1, 0, 3.5);
  // As the text holds only the line name, a shared line number is what lets the two crossings
  // merge into one finding.
  ASSERT_EQ(a->LineNo, b->LineNo);
  auto found = Check({1575});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Text, a->GetLineName() + " nolu hat kolon içerisinden geçiyor");
  EXPECT_EQ(found[0].Object, a);
  // A segment beside the columns crosses none.
  Reset();
  // At x 10 this segment has already reached y 25, and it ends at x 20, short of the second
  // column.
  Vane(To(Root, 20, 50), 1, 0, 3.5);
  EXPECT_TRUE(Check({1575}).empty());
}

}  // namespace
