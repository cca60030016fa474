// The installation rule checker on small networks with the real check
// report installed: each rule's code, text, object and level.

#include <gtest/gtest.h>

#include "app/TCheckReport.h"
#include "model/network/TPipeRules.h"
#include "platform/FormatSettings.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct TFound {
  int32_t Code;
  QString Text;
  void* Object;
};

struct InstallationRulesTest : CalcTest {
  TCheckReport Report;
  InstallationRulesTest()
  {
    FormatSettings::ResetToDefaults();
    ICheckReport::Install(&Report);
  }
  ~InstallationRulesTest() override { ICheckReport::Install(nullptr); }

  /// Runs the checker on a cleared report; the findings of the codes asked
  /// for (every code when none), in catalogue order.
  std::vector<TFound> Check(std::initializer_list<int32_t> Codes = {})
  {
    Report.ClearCheckReport();
    LastLevel = Net->CheckInstallationRules();
    return Findings(Codes);
  }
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
  int32_t LastLevel = -1;
};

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
    Reset();
    TPipePath* s = To(Root, 1, 0);
    s->UserLength = 10000;
    s->Pressure = c.Pressure;
    Flow(s, c.Flow);
    const auto found = Check({1500});
    EXPECT_DOUBLE_EQ(Net->GetLineVelocity(1), c.Velocity);
    if (!c.Text) {
      EXPECT_TRUE(found.empty()) << Texts(found).join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Text, QString::fromUtf8(c.Text));
    EXPECT_EQ(found[0].Object, s);
    EXPECT_EQ(LastLevel, 2);
  }
  // A line without load is also told so.
  EXPECT_EQ(Texts(Findings({1520})), QStringList{"1 nolu hatta belirlenebilen bir yük yok"});
}

TEST_F(InstallationRulesTest, BranchPointsAndUnterminatedLines)
{
  // A riser comes up to a knot where two horizontal branches leave at a right angle.
  TPipePath* riser = To(Root, 0, 0, 60);
  TPipePath* east = Consumer(riser->Knot2, 10, 0, 60);
  Consumer(riser->Knot2, 0, 10, 60);
  auto found = Check({1524, 1521});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Code, 1524);
  EXPECT_EQ(found[0].Text, riser->GetLineName() + " nolu hatta aynı noktada hem yatay hem dikey ayrım olamaz.");
  EXPECT_EQ(found[0].Object, riser);

  // Straight through within 5 degrees: no finding; a bare end is unterminated.
  Reset();
  riser = To(Root, 0, 0, 60);
  Consumer(riser->Knot2, 10, 0.5, 60);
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
  a->DiameterIndex = b->DiameterIndex = 1;
  auto found = Check({1574});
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
    std::function<void(TPipePath*)> Put;
    uint8_t Size;
    bool Copper;
    int32_t Code;  // 0: no finding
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
  a->Buried = b->Buried = true;
  a->ShowMgAnode = b->ShowMgAnode = false;
  EXPECT_EQ(Texts(Check({1574})), QStringList{"Hiçbir gömülü hatta Mg Anot bulunamadı."});
  EXPECT_EQ(Findings({1574})[0].Object, nullptr);
  // The anode of the next buried segment of the run counts.
  b->ShowMgAnode = true;
  EXPECT_TRUE(Check({1574}).empty());
}

TEST_F(InstallationRulesTest, TheReturnedLevelCountsEarlierFindings)
{
  Consumer(Root, 10, 0);
  Report.ClearCheckReport();
  int32_t level = 0;
  ReportCheckLevel(1211, "earlier", level, nullptr);
  // The checker itself finds nothing here: the warning posted before decides.
  EXPECT_EQ(Net->CheckInstallationRules(), 1);
  EXPECT_EQ(Texts(Findings({})), QStringList{"earlier"});
}

}  // namespace
