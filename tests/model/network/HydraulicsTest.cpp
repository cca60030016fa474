// Segment hydraulics and line results worked by hand: lengths and heights,
// the three loss branches, fittings, ζ sums, rows and critical lines. The
// map scale is 3456 mm per drawing unit; numbers print with a decimal comma.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cad/foundation/VRUtils.h"
#include "model/devices/TInfoLabel.h"
#include "model/network/THatWay.h"
#include "model/network/TPipeLookups.h"
#include "model/network/TPipeRounding.h"
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"
#include "project/TOxProjeData.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct HydraulicsTest : CalcTest {
  HydraulicsTest() { FormatSettings::ResetToDefaults(); }
};

TEST_F(HydraulicsTest, LengthsAndHeights)
{
  struct Case {
    const char* Name;
    TDoublePoint End; // from (0, 0, 50)
    double UserLength;
    double Metres;
    double Height;
  };
  const Case cases[] = {
      {"one drawing unit", {1, 0, 50}, 0, 3.46, 0},
      {"user length wins", {1, 0, 50}, 5000, 5.0, 0},
      {"knots 0.01 apart", {0.01, 0, 50}, 0, 0, 0},
      {"rising one unit", {0, 0, 51}, 0, 3.46, -3.46},
      {"falling one unit", {0, 0, 49}, 0, 3.46, 3.46},
      // Rounds to -0, which comes out 0 as an integer would.
      {"rising a hair", {0, 0, 50.001}, 0, 0, 0},
      // Beyond 2^63 hundredths the rounding saturates.
      {"out of range", {0, 0, -1e300}, 0, 9223372036854775808.0 / 100, 9223372036854775808.0 / 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipePath* s = To(Root, c.End.X, c.End.Y, c.End.Z);
    s->UserLength = c.UserLength;
    EXPECT_DOUBLE_EQ(s->GetLengthM(), c.Metres);
    EXPECT_EQ(std::bit_cast<uint64_t>(s->WorkLengthM()), std::bit_cast<uint64_t>(s->GetLengthM()));
    EXPECT_DOUBLE_EQ(s->GetHeightM(), c.Height);
    EXPECT_EQ(std::signbit(s->GetHeightM()), c.Height < 0);
    EXPECT_DOUBLE_EQ(s->GetHeightLoss(), c.Height * 0.049);
    Net->DeletePath(s);
  }
  // Each segment is rounded to centimetres before the line sums them:
  // 2125 mm and 1375 mm give 2.12 + 1.38.
  TPipePath* a = To(Root, 0.1, 0);
  TPipePath* b = To(a->Knot2, 0.2, 0);
  a->UserLength = 2125;
  b->UserLength = 1375;
  Net->Recalculate(false, false);
  EXPECT_DOUBLE_EQ(Net->GetLineLength(1), 3.5);
}

TEST_F(HydraulicsTest, LengthFollowsEveryChangeOfWhatItReads)
{
  // One drawing unit along X (3456 mm), its length asked, then one thing it
  // reads changed: the next answer is the changed segment's.
  struct Case {
    const char* Name;
    void (*Change)(TPipe& Net, TPipePath& S);
    double Millimetres;
  };
  const double diagonal = std::sqrt(2.0) * 3456;
  const Case cases[] = {
      {"start X", [](TPipe&, TPipePath& S) { S.Knot1->X = -1; }, 6912},
      {"start Y", [](TPipe&, TPipePath& S) { S.Knot1->Y = 1; }, diagonal},
      {"start Z", [](TPipe&, TPipePath& S) { S.Knot1->Z = 49; }, diagonal},
      {"end X", [](TPipe&, TPipePath& S) { S.Knot2->X = 2; }, 6912},
      {"end Y", [](TPipe&, TPipePath& S) { S.Knot2->Y = -1; }, diagonal},
      {"end Z", [](TPipe&, TPipePath& S) { S.Knot2->Z = 51; }, diagonal},
      {"user length", [](TPipe&, TPipePath& S) { S.UserLength = 8000; }, 8000},
      {"map scale", [](TPipe& Net, TPipePath&) { Net.MapScale = 1000; }, 1000},
      {"another end knot", [](TPipe& Net, TPipePath& S) { S.Knot2 = Net.AddKnot(DoublePoint(3, 0), 50); }, 10368},
      {"nothing", [](TPipe&, TPipePath&) {}, 3456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Net->MapScale = 3456;
    TPipePath* s = To(Root, 1, 0);
    EXPECT_DOUBLE_EQ(s->GetLength(), 3456);
    EXPECT_DOUBLE_EQ(s->GetLengthM(), 3.46);
    c.Change(*Net, *s);
    EXPECT_DOUBLE_EQ(s->GetLengthM(), RoundToDecimals(2, c.Millimetres / 1000));
    EXPECT_DOUBLE_EQ(s->GetLength(), c.Millimetres);
  }
}

TEST_F(HydraulicsTest, BothRatesAtOnceAreTheTableWalksInAnyOrder)
{
  // Every size of both tables at flows on rows, between rows, below the
  // first and above the last, asked in three orders: more questions than
  // the kept answers have room for, so answers share places.
  std::vector<double> flows{0, 0.01, 0.333, 30.999, 31};
  for (size_t i = 0; i < SteelPipeTable.size(); i += 7) {
    flows.push_back(SteelPipeTable[i].Flow);
    flows.push_back(SteelPipeTable[i].Flow * 1.01);
  }
  for (size_t i = 0; i < CopperPipeTable.size(); i += 5)
    flows.push_back(CopperPipeTable[i].Flow);
  // Above 31 m³/h the formulas answer, not the tables.
  std::erase_if(flows, [](double Q) { return Q > 31; });
  struct Question {
    bool Copper;
    uint8_t Size;
    double Flow;
  };
  std::vector<Question> questions;
  for (bool copper : {false, true})
    for (uint8_t size = 0; size <= 7; ++size)
      for (double q : flows)
        questions.push_back({copper, size, q});
  ASSERT_GT(questions.size(), 512u);
  TPipePath* s = To(Root, 1, 0);
  s->Pressure = 21;
  auto ask = [&](const Question& Q) {
    SCOPED_TRACE(testing::Message() << (Q.Copper ? "copper " : "steel ") << int(Q.Size) << " at " << Q.Flow);
    s->CounterFlag = Q.Copper;
    s->DiameterIndex = Q.Size;
    double velocity = 0, loss = 0, tableVelocity = 0, tableLoss = 0;
    LineRatesAt(*s, Q.Flow, 10, 0, velocity, loss);
    if (Q.Copper)
      CopperPipeVelocityAndLoss(Q.Size, Q.Flow, tableVelocity, tableLoss);
    else
      SteelPipeVelocityAndLoss(Q.Size, Q.Flow, tableVelocity, tableLoss);
    EXPECT_EQ(velocity, tableVelocity);
    EXPECT_EQ(loss, tableLoss);
  };
  for (const Question& q : questions)
    ask(q);
  for (auto q = questions.rbegin(); q != questions.rend(); ++q)
    ask(*q);
  for (size_t start = 0; start < 3; ++start)
    for (size_t i = start; i < questions.size(); i += 3)
      ask(questions[i]);
}

TEST(LineRoundingTest, InlineRoundingsGiveTheLibraryAnswersBitForBit)
{
  // Halves at each place rounded to and their neighbours, both signs and
  // zeros, values rounding to -0, the 2^52 and 2^63 edges after scaling,
  // subnormals, infinities and NaNs.
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values{0.0, -0.0, 0.000005, -0.000005, 0.000015, -0.000025, 1.234565, -1.234565, 0.005,
                             -0.005, 0.015, -0.015, 0.00005, -0.00005, 0.001, -0.001, 0.0004, -0.0004,
                             2.5e-6, -4.9e-6, 45035996273.70496, -45035996273.70496, 45035996273.70495,
                             92233720368547758.08, -92233720368547758.08, 922337203685477.5808, 1e300, -1e300,
                             std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min(), inf,
                             -inf, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  for (size_t i = 0, n = values.size(); i < n; ++i)
    if (std::isfinite(values[i]))
      for (double toward : {inf, -inf})
        values.push_back(std::nextafter(values[i], toward));
  auto bits = [](double X) { return std::bit_cast<uint64_t>(X); };
  for (double x : values) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << x);
    EXPECT_EQ(bits(RoundTo5(x)), bits(RoundToDecimals(5, x)));
    for (double scale : {100.0, 10000.0, 100000.0}) {
      EXPECT_EQ(bits(RoundEvenTo(x, scale)), bits(static_cast<double>(Round(x * scale)) / scale)) << scale;
      EXPECT_EQ(bits(RoundEvenValue(x * scale)), bits(static_cast<double>(Round(x * scale)))) << scale;
    }
  }
}

TEST_F(HydraulicsTest, LossPerMetreAndVelocityBranches)
{
  struct Case {
    const char* Name;
    uint8_t Size;
    int32_t Pressure;
    double Flow;
    bool Copper;
    double Loss;
    double Velocity;
  };
  // Lines of 10 m. The formulas: linear R = 13920 Q^1.82 / D^4.82,
  // quadratic p2 = √(1.1² − 29160 x 0.01 x Q^1.82 / D^4.82),
  // R = (1.1 − p2) x 100, v = 353.677 Q / (p2 D²) cut to 0.001.
  const Case cases[] = {
      {"steel table", 2, 21, 3.5, false, 0.0234, 1.7},
      {"copper table", 1, 21, 2.0, true, 0.2242, 4.2},
      {"above 31 m³/h: linear", 2, 21, 31.5, false, 1.3567, 17.693},
      {"22 mbar: linear", 2, 22, 3.5, false, 0.0249, 1.938},
      {"DN100 never reads the tables", 8, 21, 3.5, false, 0.0, 0.121},
      {"medium pressure: quadratic", 2, 100, 10, false, 0.1602, 5.151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 1, 0);
    s->UserLength = 10000;
    s->DiameterIndex = c.Size;
    s->Pressure = c.Pressure;
    Flow(s, c.Flow);
    Net->Recalculate(false, false);
    s->CounterFlag = c.Copper;
    EXPECT_DOUBLE_EQ(s->GetFlow(), c.Flow);
    EXPECT_NEAR(s->GetLossPerMetre(), c.Loss, 1e-12);
    EXPECT_NEAR(s->GetVelocity(), c.Velocity, 1e-12);
  }
}

TEST_F(HydraulicsTest, LineOfLengthZeroIsNotComputable)
{
  TPipePath* s = To(Root, 0.001, 0);
  Flow(s, 3.5);
  Net->Recalculate(false, false);
  EXPECT_EQ(s->GetLossPerMetre(), -1);
  EXPECT_EQ(s->GetVelocity(), -1);
  EXPECT_EQ(s->GetFittingLoss(), -1);
  EXPECT_EQ(s->GetFrictionLoss(), -1);
  QStringList row;
  Net->GetCalculationRow(1, row);
  EXPECT_EQ(row[4], QStringLiteral("HATA"));
}

TEST_F(HydraulicsTest, FittingsPerJunctionValveBoxAndMeter)
{
  using Counts = std::array<int32_t, 14>;
  auto counts = [](std::initializer_list<std::pair<TOrnaIdx, int32_t>> L) {
    Counts c{};
    for (auto [k, n] : L)
      c[k] = n;
    return c;
  };
  {
    SCOPED_TRACE("straight run, then a bend");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    TPipePath* s3 = To(s2->Knot2, 20, 10);
    Net->Recalculate(false, false);
    EXPECT_EQ(s1->FittingCounts, Counts{});
    EXPECT_EQ(s2->FittingCounts, counts({{zDirsek, 1}}));
    EXPECT_EQ(s3->FittingCounts, Counts{});
  }
  {
    SCOPED_TRACE("tee and cross: the branches that turn");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TPipePath* on = To(s1->Knot2, 20, 0);
    TPipePath* off = To(s1->Knot2, 10, 10);
    Net->Recalculate(false, false);
    EXPECT_EQ(on->FittingCounts, Counts{});
    EXPECT_EQ(off->FittingCounts, counts({{zTe, 1}}));
    TPipePath* off2 = To(s1->Knot2, 10, -10);
    Net->Recalculate(false, false);
    EXPECT_EQ(on->FittingCounts, Counts{});
    EXPECT_EQ(off->FittingCounts, counts({{zHac, 1}}));
    EXPECT_EQ(off2->FittingCounts, counts({{zHac, 1}}));
  }
  {
    SCOPED_TRACE("a smaller valve, then a reduction that widens again");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TVane* v = Vane(s1, 2);
    v->DN = 1;
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    Net->Recalculate(false, false);
    EXPECT_EQ(s1->FittingCounts, counts({{zVana, 1}}));
    EXPECT_EQ(s1->ValveReduction, 1);
    EXPECT_EQ(s2->FittingCounts, counts({{zReduk, 1}}));
    EXPECT_TRUE(s2->ReductionWidens);
    // ζ: valve 0.5, the valve reduction 0.5.
    EXPECT_DOUBLE_EQ(s1->GetLossCoefficientSum(), 1.0);
    EXPECT_EQ(Net->GetLineFittingCount(1, zReduk), 2);
  }
  {
    SCOPED_TRACE("plain regulator: a valve on both sides");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    Add<TRegulator>(s1);
    TPipePath* s2 = To(s1->Knot2, 20, 0);
    Net->Recalculate(false, false);
    EXPECT_EQ(s1->FittingCounts[zVana], 1);
    EXPECT_EQ(s2->FittingCounts[zVana], 1);
  }
  struct Box {
    uint8_t Outlet;
    bool Vertical;
    int32_t Elbows;
  };
  for (const Box& b : {Box{0, false, 2}, Box{1, false, 0}, Box{1, true, 1}, Box{2, true, 1}, Box{3, false, 1},
                       Box{3, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "box outlet " << int(b.Outlet) << (b.Vertical ? " vertical" : ""));
    Reset();
    auto* box = Add<TSBox>(uint8_t{1}, Root);
    box->Outlet = b.Outlet;
    box->PipeSize = 3;
    TPipePath* s1 = b.Vertical ? To(Root, 0, 0, 60) : To(Root, 10, 0);
    Net->Recalculate(false, false);
    EXPECT_TRUE(s1->BoxReduction);
    EXPECT_FALSE(s1->ReductionWidens);
    EXPECT_EQ(s1->FittingCounts, counts({{zReduk, 1}, {zDirsek, b.Elbows}}));
  }
  {
    SCOPED_TRACE("leaving a meter level");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TCounter* meter = Meter(s1);
    TPipePath* s2 = To(meter->OutputKnot, 7, 10);
    Net->Recalculate(false, false);
    EXPECT_EQ(s2->FittingCounts, counts({{zDirsek, 1}}));
  }
  {
    // The segment before the one leaving the meter ends at the meter's
    // output: the meter is found at the end of that segment.
    SCOPED_TRACE("leaving a meter level after a segment into its output");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TCounter* meter = Meter(s1);
    TPipePath* into = Path(s1->Knot2, meter->OutputKnot);
    TPipePath* s2 = To(meter->OutputKnot, 7, 10);
    Net->Recalculate(false, false);
    EXPECT_EQ(into->FittingCounts, counts({{zDirsek, 1}}));
    EXPECT_EQ(s2->FittingCounts, counts({{zDirsek, 1}}));
  }
  {
    // Only a meter's output counts the elbow, not another part's.
    SCOPED_TRACE("leaving a line regulator level");
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    auto* regulator = Add<TRegulatorX>(s1);
    TPipePath* s2 = To(regulator->OutputKnot, 7, 10);
    Net->Recalculate(false, false);
    EXPECT_EQ(s2->FittingCounts[zDirsek], 0);
  }
}

TEST_F(HydraulicsTest, FittingCountsAfterAnEditAreThoseOfTheNetworkBuiltAfresh)
{
  // A smaller valve on the first segment, a tee at its end: the valve takes
  // a valve count and a reduction, the straight continuation a reduction
  // that widens, the branch a tee. Each edit takes some of them away; the
  // counts recalculated after it are those of the network built without
  // what the edit took.
  struct Built {
    TPipePath* First = nullptr;
    TVane* Valve = nullptr;
    TPipePath* On = nullptr;
    TPipePath* Off = nullptr;
  };
  auto build = [this](bool Valve, bool On) {
    Reset();
    Built b;
    b.First = To(Root, 10, 0);
    if (Valve) {
      b.Valve = Vane(b.First, 2);
      b.Valve->DN = 1;
    }
    if (On)
      b.On = To(b.First->Knot2, 20, 0);
    b.Off = To(b.First->Knot2, 10, 10);
    Net->Recalculate(false, false);
    return b;
  };
  auto counts = [](const Built& B) {
    QStringList rows;
    for (const TPipePath* s : {B.First, B.On, B.Off}) {
      if (!s)
        continue;
      QString row;
      for (const int32_t c : s->FittingCounts)
        row += QString::number(c) + QLatin1Char(' ');
      rows << row + QString::number(s->ValveReduction) + QString::number(s->BoxReduction) +
                  QString::number(s->ReductionWidens);
    }
    return rows.join(QLatin1Char('|')).toStdString();
  };
  struct Edit {
    const char* Name;
    bool KeepsValve;
    bool KeepsOn;
  };
  for (const Edit& e : {Edit{"the valve deleted", false, true}, Edit{"the straight continuation deleted", true, false}}) {
    SCOPED_TRACE(e.Name);
    const std::string fresh = counts(build(e.KeepsValve, e.KeepsOn));
    Built b = build(true, true);
    EXPECT_NE(counts(b), fresh);
    if (!e.KeepsValve)
      Net->DeletePart(std::exchange(b.Valve, nullptr));
    if (!e.KeepsOn)
      Net->DeletePath(std::exchange(b.On, nullptr));
    Net->Recalculate(false, false);
    EXPECT_EQ(counts(b), fresh);
  }
}

TEST_F(HydraulicsTest, LossCoefficientsOfSteelAndCopper)
{
  TPipePath* s = To(Root, 10, 0);
  s->FittingCounts[zDirsek] = 2;
  EXPECT_DOUBLE_EQ(s->GetLossCoefficientSum(), 0.8);
  s->CounterFlag = true;
  EXPECT_DOUBLE_EQ(s->GetLossCoefficientSum(), 1.4);
  s->FittingCounts[zHac] = 1;
  s->ValveReduction = 2;
  EXPECT_DOUBLE_EQ(s->GetLossCoefficientSum(), 1.4 + 2.0 + 0.4);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

TEST_F(HydraulicsTest, CalculationRowWorkedByHand)
{
  // One flat (3.5 m³/h) at the end of 10 m of DN25 at 21 mbar: table values
  // 1.7 m/s and 0.0234 mbar/m; ζ = 0.5 (the valve); fitting loss
  // 1.7² x 0.5 x 0.00397 = 0.0057366 -> 0.00574; total 0.234 + 0.00574.
  TPipePath* s = To(Root, 1, 0);
  s->UserLength = 10000;
  Vane(s, 1);
  Net->Recalculate(false, false);
  QStringList row;
  Net->GetCalculationRow(1, row);
  EXPECT_EQ(row, (QStringList{"3,5", "10", "25", "1,7", "0,0234", "0,234", "0,5", "0,00574", "0", "0", "0,23974",
                              "21"}));
  EXPECT_DOUBLE_EQ(s->CumulativeLoss, 0.23974);
  // The sheets' form: the display number first, no pressure.
  EXPECT_EQ(Net->GetCalculationRow(1), (QStringList{"1", "3,5", "10", "25", "1,7", "0,0234", "0,234", "0,5", "0,00574",
                                                     "0", "0", "0,23974"}));
  EXPECT_TRUE(Net->HasLowPressurePath());
}

TEST_F(HydraulicsTest, RowsShowHataForTooFastOrNoFlow)
{
  struct Case {
    const char* Name;
    uint8_t Size;
    double Flow;
    bool Copper;
    bool Hata;
  };
  const Case cases[] = {
      {"no flow", 2, 0, false, true},
      {"copper 12x1 at 2.0: 7.1 m/s", 0, 2.0, true, true},
      {"copper 12x1 at 1.5: 5.3 m/s", 0, 1.5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 1, 0);
    s->UserLength = 10000;
    s->DiameterIndex = c.Size;
    if (c.Flow > 0)
      Flow(s, c.Flow);
    Net->Recalculate(false, false);
    s->CounterFlag = c.Copper;
    QStringList row;
    Net->GetCalculationRow(1, row);
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(row[4] == QStringLiteral("HATA"), c.Hata);
    EXPECT_EQ(row[5].isEmpty(), c.Hata);
    EXPECT_EQ(row[2], c.Copper ? QStringLiteral("12x1") : QStringLiteral("25"));
  }
}

TEST_F(HydraulicsTest, MediumPressureRowWorkedByHand)
{
  // 10 m³/h through 10 m of DN25 at 100 mbar: p2 = 1.0983982 bar,
  // R = 0.1602 mbar/m, loss 1.602 -> 1.6 mbar, outlet 1.1 − 0.0016 bar.
  TPipePath* s = To(Root, 1, 0);
  s->UserLength = 10000;
  s->Pressure = 100;
  Flow(s, 10);
  Net->Recalculate(false, false);
  QStringList row;
  Net->GetMediumPressureRow(1, row);
  EXPECT_EQ(row, (QStringList{"", "1", "25", "10", "10", "1,1", "1,0984", "1,6", "5,151"}));
  EXPECT_EQ(Net->GetMediumPressureRow(1, 6), QStringLiteral("1,0984"));
  EXPECT_EQ(Net->GetMediumPressureRow(1, 9), QString());
  EXPECT_FALSE(Net->HasLowPressurePath());
  EXPECT_EQ(Net->GetLineFamily(1), 6);
  EXPECT_DOUBLE_EQ(s->GetFittingLoss(), 0.0);
}

TEST_F(HydraulicsTest, UpstreamLossFollowsTheParentLineAtTheSamePressure)
{
  // Line 1: 10 m of DN25, line 2 (DN20 below it), one flat at its end.
  TPipePath* s1 = To(Root, 1, 0);
  s1->UserLength = 10000;
  TPipePath* s2 = To(s1->Knot2, 2, 0);
  s2->UserLength = 10000;
  s2->DiameterIndex = 1;
  Vane(s2, 1);
  Net->Recalculate(false, false);
  const double line1 = Net->GetLineCumulativeLoss(1);
  EXPECT_GT(line1, 0);
  EXPECT_DOUBLE_EQ(Net->GetUpstreamLoss(2), static_cast<double>(std::nearbyint(line1 * 100)) / 100);
  // Behind a pressure change the upstream loss is 0.
  s2->Pressure = 300;
  EXPECT_DOUBLE_EQ(Net->GetUpstreamLoss(2), 0.0);
}

TEST_F(HydraulicsTest, CumulativeLossesOfTheRecalculationAreEachLinesOwn)
{
  // A main line of two segments, a branch of two segments at its pressure
  // and one at another pressure, each with a flat. The main line's first
  // segment is at the other pressure: a line's pressure is its last
  // segment's. The fill of the cumulative losses works every line out in
  // one walk, taking a parent line's values from that walk; worked out
  // again line by line (parents first), each line gives the same bits.
  TPipePath* start = To(Root, 0.5, 0);
  TPipePath* main = To(start->Knot2, 1, 0);
  main->UserLength = 7300;
  TPipePath* a1 = To(main->Knot2, 1, 1.3);
  TPipePath* a2 = To(a1->Knot2, 1.7, 1.3);
  Vane(a2, 1);
  TPipePath* b = To(main->Knot2, 1, -2.9);
  Vane(b, 1);
  TPipePath* c = To(main->Knot2, 2.3, 0);
  c->DiameterIndex = 1;
  Vane(c, 1);
  Net->Recalculate(false, false);
  ASSERT_EQ(a1->LineNo, a2->LineNo);
  ASSERT_EQ(start->LineNo, main->LineNo);
  const std::vector<TPipePath*> all{start, main, a1, a2, b, c};
  start->Pressure = b->Pressure = 22;
  for (TPipePath* s : all)
    s->CumulativeLoss = 0;
  main->FillCumulativeLosses();
  std::vector<uint64_t> filled;
  for (const TPipePath* s : all) {
    if (s->LineNo != main->LineNo) {
      ASSERT_LT(main->LineNo, s->LineNo);
    }
    filled.push_back(std::bit_cast<uint64_t>(s->CumulativeLoss));
  }
  // The main line's loss has more than two decimals: its children take it rounded.
  EXPECT_NE(main->CumulativeLoss, std::nearbyint(main->CumulativeLoss * 100) / 100);
  EXPECT_EQ(Net->GetUpstreamLoss(b->LineNo), 0.0);
  for (const TPipePath* s : all)
    Net->GetLineTotalLoss(s->LineNo);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(all[i]->CumulativeLoss), filled[i]) << "segment " << i;
}

TEST_F(HydraulicsTest, CumulativeLossesOfTheRecalculationAreThoseOfAWalkFromTheRoot)
{
  // The recalculation fills the cumulative losses over the tree order its
  // pass left; a fill outside it walks the segments from the root. Root's
  // tree: a main line to a tee, three branches of two segments to flats
  // and, with a meter, a consumption valve, a meter and two appliances
  // behind it. Loose runs drawn before or after the tree put it elsewhere
  // in the list and the order. With the line analysis the main line and
  // the meter's outlet are given user lengths, one longer and one shorter
  // than drawn. Both fills give the same bits.
  struct Case {
    const char* Name;
    int LooseBefore;
    int LooseAfter;
    bool Meter;
    bool Analyse;
  };
  const Case cases[] = {
      {"the root's tree alone", 0, 0, false, false},
      {"a loose run drawn first", 2, 0, false, false},
      {"loose runs on either side and a meter", 1, 3, true, false},
      {"analysed, with user lengths", 1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    auto loose = [this](int Count, double Y) {
      TPipeKnot* k = Knot(50, Y, 50);
      for (int i = 1; i <= Count; ++i)
        k = To(k, 50 + i, Y)->Knot2;
    };
    loose(c.LooseBefore, 40);
    TPipePath* main = To(Root, 1, 0);
    for (int b = 0; b < 3; ++b)
      Vane(To(To(main->Knot2, 1 + b, 1)->Knot2, 1 + b, 2.5 + b), 1, 0, 2.0 + b);
    if (c.Meter) {
      TPipePath* feed = To(main->Knot2, 0, -2);
      Vane(feed, 1);
      TCounter* meter = Meter(To(feed->Knot2, 0, -3));
      TPipePath* s = To(meter->OutputKnot, -1, -4);
      Appliance<TKombi>(s, 20000);
      Appliance<TOcak>(To(s->Knot2, -2, -4), 7740);
      if (c.Analyse)
        s->UserLength = 1;
    }
    if (c.Analyse)
      main->UserLength = 40 * main->GetLength();
    loose(c.LooseAfter, -40);
    Net->Recalculate(c.Analyse, false);
    std::vector<uint64_t> recalculated;
    size_t losses = 0;
    for (const auto& p : Net->Paths) {
      recalculated.push_back(std::bit_cast<uint64_t>(p->CumulativeLoss));
      losses += p->CumulativeLoss != 0 ? 1 : 0;
      p->CumulativeLoss = 0;
    }
    EXPECT_GE(losses, 7u);
    main->FillCumulativeLosses();
    for (size_t i = 0; i < Net->Paths.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(Net->Paths[i]->CumulativeLoss), recalculated[i]) << "segment " << i;
  }
}

TEST_F(HydraulicsTest, LineTotalTakesEachSegmentsOwnVelocityForItsFittings)
{
  // A line of three bends, one flat at its end. The total loss takes the
  // first segment's velocity for a later one only where that one's size,
  // pressure, material and flow are the first's; the fitting loss alone
  // asks every segment's velocity, so the two always agree.
  struct Case {
    const char* Name;
    void (*Change)(TPipePath&);
  };
  const Case cases[] = {
      {"all alike", [](TPipePath&) {}},
      {"smaller size", [](TPipePath& S) { S.DiameterIndex = 1; }},
      {"22 mbar", [](TPipePath& S) { S.Pressure = 22; }},
      {"copper", [](TPipePath& S) { S.CounterFlag = true; }},
      {"more flow", [](TPipePath& S) { S.ExtraFlow = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 3, 0);
    TPipePath* s2 = To(s1->Knot2, 3, 3);
    TPipePath* s3 = To(s2->Knot2, 6, 3);
    Vane(s3, 1);
    Net->Recalculate(false, false);
    ASSERT_EQ(s2->LineNo, s1->LineNo);
    ASSERT_EQ(s2->FittingCounts[zDirsek], 1);
    const double before = s2->GetVelocity();
    c.Change(*s2);
    const int32_t line = s1->LineNo;
    const double total = Net->GetLineTotalLoss(line);
    EXPECT_EQ(total, RoundToDecimals(5, Net->GetLineHeightLoss(line) + Net->GetLineFrictionLoss(line) +
                                            Net->GetLineFittingLoss(line)));
    if (&c != &cases[0]) {
      EXPECT_NE(s2->GetVelocity(), before);
    }
  }
}

TEST_F(HydraulicsTest, LimitCheckPassesAtTheLimit)
{
  EXPECT_EQ(FormatLimitCheck(0.8, 0.8), QStringLiteral("<0,8 UYGUNDUR"));
  EXPECT_EQ(FormatLimitCheck(0.8, 0.81), QStringLiteral(">0,8 LİMİT AŞIMI"));
}

TEST_F(HydraulicsTest, CriticalLinesTakeTheFirstOfEqualWays)
{
  // Two equal risers from a tee: two ways of equal loss; the first wins.
  TPipePath* s1 = To(Root, 1, 0);
  s1->UserLength = 5000;
  for (double y : {10.0, -10.0}) {
    TPipePath* b = To(s1->Knot2, 1, y);
    b->UserLength = 5000;
    Vane(b, 1);
  }
  Net->Recalculate(false, false);
  QString first, second, lines;
  double loss = 0;
  Net->GetCriticalLineTexts(first, second, loss, lines);
  // No in-unit ways: only the riser critical line, the first of the two in
  // the ways' order (1+3 before 1+2, see docs/ways.md).
  ASSERT_EQ(Net->Ways.size(), 2u);
  EXPECT_EQ(Net->Ways[0]->GetCaption(), QStringLiteral("1+3"));
  EXPECT_EQ(lines, QStringLiteral("1+3"));
  EXPECT_EQ(first,
            QStringLiteral("Kolon Kritik Hat | 1+3 = ") + FloatToStr(loss) + QStringLiteral("  mbar >1 LİMİT AŞIMI"));
  EXPECT_TRUE(second.isEmpty());
  EXPECT_EQ(Net->GetCriticalLineTexts(), QStringList{first});
  EXPECT_DOUBLE_EQ(loss, Net->GetLineTotalLoss(1) + Net->GetLineTotalLoss(3));
}

TEST_F(HydraulicsTest, CaptionsOfABuriedRunWithAnAnodeAndANote)
{
  TPipePath* s = To(Root, 10, 0);
  s->Buried = true;
  s->Note = QStringLiteral("first\nsecond");
  Net->Recalculate(false, false);
  EXPECT_EQ(s->Captions[0]->Lines, (QStringList{"PE SARGI", "M.ANOD", "2 lb", "first", "second"}));
}

TEST_F(HydraulicsTest, CaptionsFollowEachChangeAfterShowingNothing)
{
  // One short rise, changed step by step; after each step the captions are
  // updated (by the recalculation or the network's pass) and hold what the
  // segment shows now, whether or not they were blank before.
  struct Step {
    const char* Name;
    void (*Change)(TPipePath& S, TOxProjeData& P);
    bool Recalculate;
    QStringList Lines;
  };
  const Step steps[] = {
      {"nothing to show", [](TPipePath&, TOxProjeData&) {}, true, {}},
      {"a note", [](TPipePath& S, TOxProjeData&) { S.Note = QStringLiteral("a\r\nb"); }, true, {"a", "b"}},
      {"the note gone", [](TPipePath& S, TOxProjeData&) { S.Note.clear(); }, true, {}},
      {"buried", [](TPipePath& S, TOxProjeData&) { S.Buried = true; }, true, {"PE SARGI", "M.ANOD", "2 lb"}},
      {"not buried", [](TPipePath& S, TOxProjeData&) { S.Buried = false; }, true, {}},
      {"a blank note", [](TPipePath& S, TOxProjeData&) { S.Note = QStringLiteral(" \n "); }, true, {}},
      {"iso heights", [](TPipePath&, TOxProjeData& P) { P.IsoHeights = 1; }, false, {"h:1,73 m"}},
      {"iso heights off", [](TPipePath&, TOxProjeData& P) { P.IsoHeights = 0; }, false, {}},
      {"a note again", [](TPipePath& S, TOxProjeData&) { S.Note = QStringLiteral("c"); }, false, {"c"}},
  };
  TOxProjeData project;
  TPipePath* s = To(Root, 0, 0, 50.5);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change(*s, project);
    if (step.Recalculate) {
      Net->Recalculate(false, false);
    } else {
      Net->Project = &project;
      Net->UpdatePathCaptions();
      Net->Project = &Project;
    }
    EXPECT_EQ(s->Captions[0]->Lines, step.Lines);
    EXPECT_TRUE(s->Captions[1]->Lines.isEmpty());
  }
}

TEST_F(HydraulicsTest, HeightCaptionsOnlyOnVerticalSegmentsNotJoinedAbove)
{
  // The project's height options come from the program's project data.
  struct Case {
    const char* Name;
    TDoublePoint End; // from (0, 0, 50)
    bool PlanHeights;
    bool IsoHeights;
    bool FedByMeter;
    bool Joined;
    QStringList Lines;
  };
  const Case cases[] = {
      {"plan heights below a meter", {0, 0, 51}, true, false, true, false, {"h:3,46 m"}},
      {"plan heights, no meter", {0, 0, 51}, true, false, false, false, {}},
      {"iso heights of a short rise", {0, 0, 50.5}, false, true, false, false, {"h:1,73 m"}},
      {"iso heights of a long rise", {0, 0, 51}, false, true, false, false, {}},
      {"joined to the run above", {0, 0, 51}, true, true, true, true, {}},
      {"falling", {0, 0, 49.5}, true, true, true, false, {"h:1,73 m"}},
      {"sloping", {1, 0, 50.5}, true, true, true, false, {}},
      {"level", {1, 0, 50}, true, true, true, false, {}},
      {"options off", {0, 0, 50.5}, false, false, true, false, {}},
  };
  TOxProjeData project;
  Net->Project = &project;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    project.ShowPlanHeights = c.PlanHeights ? 1 : 0;
    project.IsoHeights = c.IsoHeights ? 1 : 0;
    TPipePath* s = To(Root, c.End.X, c.End.Y, c.End.Z);
    s->FedByCounter = c.FedByMeter;
    s->VerticalJoined = c.Joined;
    s->UpdateCaptions();
    EXPECT_EQ(s->Captions[0]->Lines, c.Lines);
    // The network's pass over all captions asks the options once.
    s->Captions[0]->Lines.clear();
    Net->UpdatePathCaptions();
    EXPECT_EQ(s->Captions[0]->Lines, c.Lines);
    Net->DeletePath(s);
  }
  Net->Project = &Project;
}

} // namespace
