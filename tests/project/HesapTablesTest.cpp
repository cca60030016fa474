/*
 * Checks the lookup tables of the gas pipe calculation and the functions that read them. Row
 * counts, row order and sample rows are pinned first, because the later cases rest on those rows:
 * their expected values are table entries or hand-worked steps between and beyond them. The
 * lookups share one convention, where -1 means the table has no value for that size, column or
 * flow. Steel and copper follow different rules for rounding and for flows past the last row, so
 * they have separate cases. The loss kind names are the one piece of changeable shared state, and
 * the test that renames an entry restores the defaults before it ends.
 */
#include "project/HesapTables.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

// Table values are compared exactly; interpolated ones to 1e-12, far below
// the 0.01 and 0.0001 steps they are rounded to.
constexpr double Tight = 1e-12;

// Counts a pipe table's rows by size index. A size without rows gets no key at all, so comparing
// the result with an expected map catches a missing size, an unexpected one and a wrong count in
// one step.
std::map<int32_t, int32_t> RowsPerSize(const auto& table)
{
  std::map<int32_t, int32_t> counts;
  for (const TPipeTableRow& row : table) ++counts[static_cast<int32_t>(row.SizeIndex)];
  return counts;
}

// Checks neighbouring rows in pairs: size indexes may repeat but not fall, and flow must rise
// strictly inside a size. Two rows of one size with equal flow would give interpolation a
// zero-width step to divide by. An empty table passes silently, so callers assert the row count
// first.
void ExpectRowsOrdered(const auto& table)
{
  for (size_t i = 1; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    const TPipeTableRow& a = table[i - 1];
    const TPipeTableRow& b = table[i];
    EXPECT_LE(a.SizeIndex, b.SizeIndex);
    // Flow may drop where a new size begins: steel size 0 ends at 4 while size 1 has a row at 1.5.
    if (a.SizeIndex == b.SizeIndex) {
      EXPECT_LT(a.Flow, b.Flow);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Completeness of the tables
// ---------------------------------------------------------------------------

TEST(HesapTables, SimultaneityTableIsComplete)
{
  // A fatal assertion, since the checks below index up to row 38 and must not run on a shorter
  // table.
  ASSERT_EQ(SimultaneityTable.size(), 39u);
  // Rows 1-20 are read by position, so they must hold N = 1 .. 20 in order.
  for (int32_t n = 1; n <= 20; ++n) EXPECT_EQ(SimultaneityTable[static_cast<size_t>(n - 1)][0], n);
  // Element 0 is the dwelling count N and elements 1 to 5 are the value columns, which is why
  // SimultaneousFlow has no value for column 0 or 6. After the 20 positional rows the count moves
  // in steps, so index 20 holds N = 22 and index 38 holds N = 100.
  const std::array<double, 6> first = {1, 0.9, 3.4, 3.5, 4.2, 1.6};
  const std::array<double, 6> row22 = {22, 5.3, 11.4, 47, 60.6, 12.6};
  const std::array<double, 6> last = {100, 13.9, 27.8, 162.8, 240, 35.9};
  EXPECT_EQ(SimultaneityTable[0], first);
  EXPECT_EQ(SimultaneityTable[20], row22);
  EXPECT_EQ(SimultaneityTable[38], last);
  // Column 4 dips at N = 13 (35.1 after 35.5): kept as issued.
  EXPECT_EQ(SimultaneityTable[11][4], 35.5);
  EXPECT_EQ(SimultaneityTable[12][4], 35.1);
}

TEST(HesapTables, SteelPipeTableIsComplete)
{
  ASSERT_EQ(SteelPipeTable.size(), 257u);
  // The counts add up to the 257 rows asserted above. Size 8 has no rows here, although the steel
  // size list names it as DN100, so the steel lookups answer -1 for it.
  const std::map<int32_t, int32_t> expected = {{0, 20}, {1, 24}, {2, 29}, {3, 38},
                                               {4, 49}, {5, 47}, {6, 25}, {7, 25}};
  EXPECT_EQ(RowsPerSize(SteelPipeTable), expected);
  ExpectRowsOrdered(SteelPipeTable);
  const TPipeTableRow& first = SteelPipeTable.front();
  const TPipeTableRow& last = SteelPipeTable.back();
  EXPECT_EQ(first.SizeIndex, 0);
  EXPECT_EQ(first.Flow, 0.7);
  EXPECT_EQ(first.Velocity, 1);
  EXPECT_EQ(first.Loss, 0.014);
  EXPECT_EQ(last.SizeIndex, 7);
  EXPECT_EQ(last.Flow, 31);
  EXPECT_EQ(last.Velocity, 1.7);
  EXPECT_EQ(last.Loss, 0.0054);
}

TEST(HesapTables, CopperPipeTableIsComplete)
{
  ASSERT_EQ(CopperPipeTable.size(), 64u);
  // Sizes 6 and 7 have names in the copper list but no rows, hence the -1 expected for them in the
  // copper lookups.
  const std::map<int32_t, int32_t> expected = {{0, 6}, {1, 6}, {2, 8}, {3, 15}, {4, 22}, {5, 7}};
  EXPECT_EQ(RowsPerSize(CopperPipeTable), expected);
  ExpectRowsOrdered(CopperPipeTable);
  EXPECT_EQ(CopperPipeTable.back().Flow, 6);
  EXPECT_EQ(CopperPipeTable.back().Velocity, 2.1);
  EXPECT_EQ(CopperPipeTable.back().Loss, 0.0207);
}

TEST(HesapTables, MeterTableIsComplete)
{
  ASSERT_EQ(MeterTable.size(), 10u);
  // A row holds two maximum flows, two minimum flows and the connection's pipe size index. The
  // flag of MeterMaxFlow and MeterMinFlow picks the second of a pair: meter 0 gives 6 with false
  // and 7.8 with true.
  const std::array<double, 5> g4 = {6, 7.8, 0.004, 0.05, 2};
  const std::array<double, 5> g65 = {100, 130, 1.3, 1.7, 5};
  const std::array<double, 5> g250 = {400, 520, 5, 6.5, 5};
  EXPECT_EQ(MeterTable[0], g4);  // G4's minimum 0.004, not 0.04, as issued
  EXPECT_EQ(MeterTable[6], g65);
  EXPECT_EQ(MeterTable[9], g250);
}

// ---------------------------------------------------------------------------
// Simultaneous flow
// ---------------------------------------------------------------------------

TEST(HesapTables, SimultaneousFlow)
{
  struct Case {
    const char* name;
    int32_t n;
    int32_t column;
    double expected;
  };
  // The cases sit on both sides of each change of rule: no dwellings, rows read by position up to
  // 20, interpolation between the wider-spaced rows, and past 100 the slope of the last two rows
  // carried on.
  const Case cases[] = {
      {"no dwelling", 0, 3, 0},
      {"negative count", -4, 1, 0},
      {"first row", 1, 3, 3.5},
      {"row read by position", 13, 4, 35.1},
      {"last positional row", 20, 3, 43},
      // 43 + (21 - 20) x (47 - 43) / (22 - 20) = 43 + 4 / 2 = 45
      {"halfway 20-22", 21, 3, 45},
      {"scanned exact row", 22, 2, 11.4},
      // 5.3 + (23 - 22) x (5.6 - 5.3) / 2 = 5.3 + 0.15 = 5.45
      {"interpolated column 1", 23, 1, 5.45},
      // 58.7 + (31 - 30) x (66.2 - 58.7) / (35 - 30) = 58.7 + 7.5 / 5 = 60.2
      {"interpolated step 5", 31, 3, 60.2},
      // 34.7 + (97 - 95) x (35.9 - 34.7) / 5 = 34.7 + 2.4 / 5 = 35.18
      {"interpolated column 5", 97, 5, 35.18},
      {"last row", 100, 1, 13.9},
      // 13.9 + (110 - 100) x (13.9 - 13.4) / 5 = 13.9 + 5 / 5 = 14.9
      {"extrapolated", 110, 1, 14.9},
      // 240 + (200 - 100) x (240 - 228.9) / 5 = 240 + 1110 / 5 = 462
      {"extrapolated column 4", 200, 4, 462},
      {"column 0 has no value", 5, 0, -1},
      {"column 6 has no value", 5, 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(SimultaneousFlow(c.n, c.column), c.expected, Tight);
  }
}

// ---------------------------------------------------------------------------
// Pipe tables
// ---------------------------------------------------------------------------

struct PipeCase {
  // Shared by the velocity and loss tests, so the unit of the expected value depends on the
  // function the case is fed to.
  const char* name;
  int32_t size;
  double flow;
  double expected;
};

TEST(HesapTables, SteelPipeVelocity)
{
  // The two half-way cases are true ties: 6.875 and 0.125 are exact in binary, so they tell
  // half-to-even from half-away rounding without floating-point noise deciding the result.
  const PipeCase cases[] = {
      {"table value, unrounded", 0, 1, 1.4},
      {"last row of size 0", 0, 4, 5.5},
      {"first row of size 1", 1, 1.5, 1.1},
      {"irregular row kept", 4, 26, 5.3},
      // below the first row: 0.35 x 1 / 0.7 = 0.5
      {"proportional below", 0, 0.35, 0.5},
      // 1.54 + (2.1 - 1.54) x (1.3 - 1.1) / (1.5 - 1.1) = 1.54 + 0.56 x 0.5 = 1.82
      {"interpolated", 0, 1.3, 1.82},
      // above size 0's last row, read when size 1 starts: 5 x 5.5 / 4 = 6.875 -> 6.88 (688 even)
      {"above the size, half to even up", 0, 5, 6.88},
      // below size 4's first row: 0.625 x 1 / 5 = 0.125 -> 0.12 (12 even; half away would give 0.13)
      {"below the size, half to even down", 4, 0.625, 0.12},
      // size 7 runs to the table's end: 40 x 1.7 / 31 = 2.1935... -> 2.19
      {"above the last size", 7, 40, 2.19},
      {"no flow", 3, 0, 0},
      {"size 8 has no rows", 8, 10, -1},
      {"negative size", -1, 10, -1},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(SteelPipeVelocity(c.size, c.flow), c.expected, Tight);
  }
}

TEST(HesapTables, SteelPipeLossPerMetre)
{
  // Loss rounds differently from velocity: four places between rows, but no rounding above a
  // size's last row, where velocity is still cut to two places. Where the table itself drops,
  // interpolation follows it down, so a larger flow can give a smaller loss.
  const PipeCase cases[] = {
      {"table value", 2, 5, 0.0454},
      {"irregular size 5 row", 5, 10.5, 0.0081},
      {"irregular size 6 row", 6, 30, 0.0155},
      // 0.35 x 0.014 / 0.7 = 0.007
      {"proportional below", 0, 0.35, 0.007},
      // 0.1181 + (0.1138 - 0.1181) x (26.1 - 26) / 0.5 = 0.1181 - 0.00086 = 0.11724 -> 0.1172
      {"interpolated across the irregular drop", 4, 26.1, 0.1172},
      // 0.0081 + (0.0066 - 0.0081) x 0.1 / 0.5 = 0.0081 - 0.0003 = 0.0078
      {"interpolated after the irregular row", 5, 10.6, 0.0078},
      // other sizes are skipped to the end: 5 x 0.4723 / 4 = 0.590375, unrounded
      {"above size 0, unrounded", 0, 5, 0.590375},
      // 40 x 0.0054 / 31 = 0.0069677419..., unrounded
      {"above size 7, unrounded", 7, 40, 40 * 0.0054 / 31},
      {"size 8", 8, 10, -1},
      {"unknown size", 12, 10, -1},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(SteelPipeLossPerMetre(c.size, c.flow), c.expected, Tight);
  }
}

TEST(HesapTables, CopperPipeLookups)
{
  // Unlike steel, copper does not scale past a size's last row but answers -1, so a caller must be
  // ready for a missing value at high flow as well as at an unknown size.
  const PipeCase velocity[] = {
      {"below the first row", 0, 0.5, 1},
      {"last row", 0, 3.5, 12.4},
      {"above the last row", 0, 4, -1},
      // 0.9 + (1.3 - 0.9) x (1.25 - 1) / (1.5 - 1) = 0.9 + 0.2 = 1.1, unrounded
      {"interpolated", 3, 1.25, 1.1},
      {"size 6 has no rows", 6, 1, -1},
      {"size 8", 8, 1, -1},
  };
  for (const PipeCase& c : velocity) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(CopperPipeVelocity(c.size, c.flow), c.expected, Tight);
  }
  const PipeCase loss[] = {
      {"below the first row", 0, 0.5, 0.0001},
      {"table value", 2, 1.5, 0.0514},
      // 0.0064 + (0.0149 - 0.0064) x 0.25 / 0.5 = 0.0064 + 0.00425 = 0.01065, unrounded
      {"interpolated, unrounded", 4, 2.25, 0.01065},
      {"above the last row", 5, 6.5, -1},
      {"size 7 has no rows", 7, 1, -1},
      {"size 8", 8, 1, -1},
  };
  for (const PipeCase& c : loss) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(CopperPipeLossPerMetre(c.size, c.flow), c.expected, Tight);
  }
}

// Guards the combined lookups against drifting from the single ones: a change to rounding or range
// handling in one has to be made in the other too.
TEST(HesapTables, VelocityAndLossFromOneWalkAreTheSingleLookups)
{
  // Every row's flow, the points between and around rows, zero, negative
  // and non-finite flows, for every size and some that have no rows.
  std::vector<double> flows{0.0, -1.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  // Plain row pointers let one loop body serve both tables. A pointer carries no length, so the
  // next line recovers it by comparing addresses.
  for (const auto* table : {static_cast<const TPipeTableRow*>(SteelPipeTable.data()), CopperPipeTable.data()}) {
    const size_t n = table == SteelPipeTable.data() ? SteelPipeTable.size() : CopperPipeTable.size();
    for (size_t i = 0; i < n; ++i) {
      const double q = table[i].Flow;
      // Five probes per row: on it, at half, at 1.37 times, just above, and midway to the next
      // row, or at triple the flow for the table's last row. With 321 rows and the 5 special flows
      // that makes 1610 flows, tried for 19 sizes.
      flows.insert(flows.end(), {q, q * 0.5, q * 1.37, q + 0.005, i + 1 < n ? (q + table[i + 1].Flow) / 2 : q * 3});
    }
  }
  // Compares bytes because == would reject two equal NaN results and would accept 0.0 against
  // -0.0.
  auto same = [](double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; };
  for (int32_t size = -1; size <= 17; ++size)
    for (const double q : flows) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", flow " << q);
      // Both outputs are reused for the copper call, so each function has to write both even when
      // a size has no rows; otherwise the steel result would still be there to be compared.
      double v = 0, r = 0;
      SteelPipeVelocityAndLoss(size, q, v, r);
      EXPECT_TRUE(same(v, SteelPipeVelocity(size, q)));
      EXPECT_TRUE(same(r, SteelPipeLossPerMetre(size, q)));
      CopperPipeVelocityAndLoss(size, q, v, r);
      EXPECT_TRUE(same(v, CopperPipeVelocity(size, q)));
      EXPECT_TRUE(same(r, CopperPipeLossPerMetre(size, q)));
    }
}

// ---------------------------------------------------------------------------
// Meters
// ---------------------------------------------------------------------------

TEST(HesapTables, MeterLookups)
{
  EXPECT_EQ(MeterMaxFlow(0, false), 6);
  EXPECT_EQ(MeterMaxFlow(0, true), 7.8);
  EXPECT_EQ(MeterMinFlow(0, false), 0.004);
  EXPECT_EQ(MeterMinFlow(9, true), 6.5);
  EXPECT_EQ(MeterMaxFlow(9, false), 400);
  EXPECT_EQ(MeterConnectionSizeIndex(0), 2);
  EXPECT_EQ(MeterConnectionSizeIndex(5), 6);
  // The DN is the nominal size behind the connection index: index 2 is DN25 and index 6 is DN65.
  // It does not grow steadily with the meter, as meter 9 connects with DN50 and meter 5 with DN65.
  EXPECT_EQ(MeterConnectionDN(0), 25);  // G4 connects with size 2
  EXPECT_EQ(MeterConnectionDN(5), 65);
  EXPECT_EQ(MeterConnectionDN(9), 50);
  // Outside the ten sizes the table has no value.
  for (int32_t bad : {-1, 10, 255}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(MeterMaxFlow(bad, false), -1);
    EXPECT_EQ(MeterMinFlow(bad, true), -1);
    EXPECT_EQ(MeterConnectionSizeIndex(bad), -1);
    EXPECT_EQ(MeterConnectionDN(bad), -1);
  }
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

TEST(HesapTables, SizeNamesAndLists)
{
  QStringList steel;
  for (int32_t dn : PipeDnTable) steel << QStringLiteral("DN%1").arg(dn);
  EXPECT_EQ(SteelSizeList(), steel.join(QLatin1Char('\r')));
  // The expected list above is built from PipeDnTable, so a wrong table entry would pass there;
  // this literal pins one entry independently. value() yields an empty string instead of failing
  // on a short list.
  EXPECT_EQ(SteelSizeList().split(QLatin1Char('\r')).value(8), QStringLiteral("DN100"));

  ASSERT_EQ(CopperSizeNames().size(), 8u);
  EXPECT_EQ(CopperSizeNames()[0], QStringLiteral("12x1"));
  EXPECT_EQ(CopperSizeNames()[7], QStringLiteral("54x2"));
  const QStringList copperItems = CopperSizeList().split(QLatin1Char('\r'));
  ASSERT_EQ(copperItems.size(), 8);
  // The fifth list item and the fifth name differ, as they always have.
  EXPECT_EQ(CopperSizeNames()[4], QStringLiteral("28x1.5"));
  EXPECT_EQ(copperItems[4], QStringLiteral("28x1"));
  // Index 4 is left out because the list and the names differ there.
  for (int i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(copperItems[i], CopperSizeNames()[static_cast<size_t>(i)]);

  EXPECT_EQ(BurnerSizeNames()[4], QStringLiteral("25+16 cm"));
  EXPECT_EQ(HeatingKindText(true), QStringLiteral("MERKEZİ"));
  EXPECT_EQ(HeatingKindText(false), QStringLiteral("BİREYSEL"));
}

TEST(HesapTables, LossKindNames)
{
  TLossKindNames& names = LossKindNames();
  // The names live in one shared object, so the test starts from the defaults whatever ran before
  // it.
  names.Reset();
  EXPECT_EQ(names.Count(), 14);
  EXPECT_EQ(names[zReduk], QStringLiteral("REDÜKSİYON"));
  EXPECT_EQ(names[zDirsek], QStringLiteral("DİRSEK 90°"));
  EXPECT_EQ(names[zSayac2], QStringLiteral("SAYAÇ >25"));
  EXPECT_EQ(names[zTeDuz], QStringLiteral("TE DÜZ GEÇİŞ"));
  EXPECT_EQ(names[zTe], QStringLiteral("TE"));

  // The local-losses sheet renames the tee for the rest of the run.
  names.Set(zTe, QStringLiteral("TE ZIT AKIŞ"));
  // Reads through a fresh call to show that the rename reaches every later user of the names, not
  // just this reference.
  EXPECT_EQ(LossKindNames()[zTe], QStringLiteral("TE ZIT AKIŞ"));
  // A value read from outside the enumeration neither crashes nor renames anything.
  const auto bad = static_cast<TOrnaIdx>(200);
  names.Set(bad, QStringLiteral("X"));
  EXPECT_TRUE(names[bad].isEmpty());
  // Puts the defaults back so that tests running later in the same process do not see the renamed
  // tee.
  names.Reset();
  EXPECT_EQ(names[zTe], QStringLiteral("TE"));
}
