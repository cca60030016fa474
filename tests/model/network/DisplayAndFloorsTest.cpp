// Display numbers of the lines and the storey band tests.

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cmath>

#include "project/TOxProjeData.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct DisplayTest : CalcTest {
  /// A knot 10 units on from the root with four flats around it, 10 units
  /// away each (equal lines: the four-way knot counts no fitting).
  std::vector<TPipePath*> FourFlats()
  {
    TPipePath* s1 = To(Root, 10, 0);
    std::vector<TPipePath*> flats;
    for (auto [x, y] : {std::pair{20.0, 0.0}, std::pair{10.0, 10.0}, std::pair{10.0, -10.0}, std::pair{0.0, 0.0}}) {
      TPipePath* b = To(s1->Knot2, x, y);
      Vane(b, 1);
      flats.push_back(b);
    }
    return flats;
  }
};

TEST_F(DisplayTest, EqualLinesShareANumberWhenAsked)
{
  std::vector<TPipePath*> flats = FourFlats();
  Net->Recalculate(true, false);
  for (bool equal : {false, true}) {
    SCOPED_TRACE(equal ? "equal lines share" : "every line its own");
    Net->NumberDisplayLines(equal, false);
    Net->NumberSequences(false);
    EXPECT_EQ(Net->GetLineName(1), QStringLiteral("1"));
    for (size_t i = 0; i < flats.size(); ++i)
      EXPECT_EQ(flats[i]->GetLineName(), QString::number(equal ? 2 : static_cast<int>(i) + 2));
  }
}

TEST_F(DisplayTest, MediumPressureLinesAreLettersAndSideBuildingLinesYB)
{
  TPipePath* s1 = To(Root, 10, 0);
  s1->Pressure = 300;
  Add<TRegulator>(s1); // 21 mbar below it
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipePath* flat = To(s2->Knot2, 30, 0);
  Vane(flat, 1);
  TPipePath* side = To(s2->Knot2, 20, 10);
  Vane(side, 4);
  Net->Recalculate(true, false);
  for (bool sideOption : {false, true}) {
    SCOPED_TRACE(sideOption ? "side-building lines numbered" : "side-building lines YB");
    Net->NumberDisplayLines(false, sideOption);
    Net->NumberSequences(sideOption);
    EXPECT_EQ(s1->GetLineName(), QStringLiteral("A"));
    EXPECT_EQ(s2->GetLineName(), QStringLiteral("1"));
    EXPECT_EQ(flat->GetLineName(), QStringLiteral("2"));
    EXPECT_EQ(side->GetLineName(), sideOption ? QStringLiteral("3") : QStringLiteral("YB"));
  }
}

// Without the tree-order numbers after them (as in an addition project) the
// display numbers stand as given: medium-pressure lines count letters and
// low-pressure ones numbers, each on its own, in line order, wherever lines
// of the other kind lie between.
TEST_F(DisplayTest, MediumAndLowPressureLinesCountEachOnTheirOwn)
{
  std::vector<TPipePath*> segments = FourFlats(); // lines 2 to 5
  segments.insert(segments.begin(), segments.front()->GetFeedingPath()); // line 1
  Net->Recalculate(true, false);
  struct Case {
    std::vector<int32_t> Pressures; // by line
    const char* Names;
  };
  const Case cases[] = {
      {{21, 300, 21, 300, 21}, "1 A 2 B 3"},
      {{300, 21, 21, 300, 300}, "A 1 2 B C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Names);
    QStringList names;
    for (size_t i = 0; i < segments.size(); ++i)
      segments[i]->Pressure = c.Pressures[i];
    Net->NumberDisplayLines(false, false);
    for (TPipePath* s : segments)
      names << s->GetLineName();
    EXPECT_EQ(names.join(QLatin1Char(' ')), QString::fromLatin1(c.Names));
  }
}

TEST_F(DisplayTest, LinesApartStayApartWhenTheirTextsRunTogether)
{
  // Eleven equal flats off one knot, 5 m each; the first (line 2) falls
  // 0,51 m and the last (line 12) 0,5 m, so key text and line number run
  // together into one text for both.
  TPipePath* s1 = To(Root, 10, 0);
  std::vector<TPipePath*> flats;
  for (int i = 0; i < 11; ++i) {
    const double drop = i == 0 ? 510.0 : (i == 10 ? 500.0 : 0.0);
    const double a = i * 0.5;
    TPipePath* b = To(s1->Knot2, 10 + std::cos(a), std::sin(a), 50 - drop / Net->MapScale);
    b->UserLength = 5000;
    Vane(b, 1);
    flats.push_back(b);
  }
  Net->Recalculate(true, false);
  ASSERT_EQ(flats.front()->LineNo, 2);
  ASSERT_EQ(flats.back()->LineNo, 12);
  ASSERT_EQ(Net->GetLineKeyText(2) + QStringLiteral("2"), Net->GetLineKeyText(12) + QStringLiteral("12"));
  Net->NumberDisplayLines(false, false);
  Net->NumberSequences(false);
  QStringList names;
  for (TPipePath* b : flats)
    names << b->GetLineName();
  EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("2 3 4 5 6 7 8 9 10 11 12"));
}

TEST_F(DisplayTest, TheRecalculationNumbersInTreeOrderAsAWalkOverTheSegments)
{
  // Two branches whose first lines are equal (2 m³/h, 10 units, a tee) but
  // fed below in other shares, a side-building branch, and a first segment
  // at medium pressure (its line is a letter, not walked). With equal lines
  // the first branch numbers the second's equal line before the walk comes
  // to it, so that its other line is numbered first. Inside the
  // recalculation the numbers are made over the load passes' tree order,
  // except with the side-building line as YB: its 9999 puts the keys too
  // far apart, and the walk over the segments makes them, as it does when
  // asked again outside the recalculation.
  TOxProjeData project;
  // The fixture's project comes back however the test ends: a failed
  // assertion must not leave the network with this local one.
  const auto restore = qScopeGuard([this, before = Net->Project] { Net->Project = before; });
  Net->Project = &project;
  TPipePath* s1 = To(Root, 10, 0);
  s1->Pressure = 300;
  Add<TRegulator>(s1);
  TPipePath* a = To(s1->Knot2, 20, 0);
  TPipePath* b = To(s1->Knot2, 10, 10);
  TPipePath* side = To(s1->Knot2, 10, -10);
  Vane(side, 4);
  TPipePath* a1 = To(a->Knot2, 30, 0);
  Flow(To(a->Knot2, 20, -10), 3.0);
  TPipePath* b1 = To(b->Knot2, 10, 20);
  Flow(To(b->Knot2, 0, 10), 0.7);
  Flow(To(a1->Knot2, 40, 0), 1.0);
  Flow(To(a1->Knot2, 30, -10), 1.0);
  Flow(To(b1->Knot2, 10, 30), 0.5);
  Flow(To(b1->Knot2, 20, 20), 1.5);
  for (const uint8_t equal : {0, 1})
    for (const uint8_t sideLines : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "equal lines " << int{equal} << ", side-building lines " << int{sideLines});
      project.SameNumberForEqualLines = equal;
      project.ShowSideBuildingLine = sideLines;
      Net->Recalculate(true, false);
      ASSERT_EQ(Net->PassCount, 1);
      if (equal)
        ASSERT_EQ(a1->DisplayNo, b1->DisplayNo);
      std::vector<int32_t> inPass;
      for (auto& p : Net->Paths)
        inPass.push_back(p->DisplayNo);
      Net->NumberDisplayLines(equal != 0, sideLines != 0);
      Net->NumberSequences(sideLines != 0);
      for (size_t i = 0; i < inPass.size(); ++i)
        EXPECT_EQ(inPass[i], Net->Paths[i]->DisplayNo) << "segment " << i;
      EXPECT_EQ(side->GetLineName() == QStringLiteral("YB"), sideLines == 0);
    }
  // Without the analysis the keys are the line numbers, so the tree order
  // numbers the side-building line too; the walk over the segments must
  // give the same numbers from the same start.
  project.AutoLineAnalysis = 0;
  auto clearNumbers = [this] {
    for (auto& p : Net->Paths)
      p->DisplayNo = p->SequenceNo = 0;
  };
  for (const uint8_t sideLines : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "line numbers as keys, side-building lines " << int{sideLines});
    project.ShowSideBuildingLine = sideLines;
    clearNumbers();
    Net->Recalculate(false, false);
    ASSERT_EQ(Net->PassCount, 1);
    std::vector<int32_t> inPass;
    for (auto& p : Net->Paths)
      inPass.push_back(p->DisplayNo);
    clearNumbers();
    Net->NumberSequences(sideLines != 0);
    for (size_t i = 0; i < inPass.size(); ++i)
      EXPECT_EQ(inPass[i], Net->Paths[i]->DisplayNo) << "segment " << i;
    EXPECT_EQ(side->DisplayNo == 9999, sideLines == 0);
  }
}

// ---------------------------------------------------------------------------
// Storey bands
// ---------------------------------------------------------------------------

TEST(StoreyBand, BandTestsWithTheGroundCase)
{
  struct Case {
    double Z;
    bool Ground, In, Below, Above;
  };
  // Band 0 to 100 (the ground case) or 100 to 200.
  const Case cases[] = {
      {-20, true, true, false, false}, {50, true, true, false, false},   {120, true, false, false, true},
      {50, false, false, true, false}, {100, false, true, false, false}, {200, false, true, false, false},
      {201, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Z << (c.Ground ? " ground" : ""));
    const double bottom = c.Ground ? 0 : 100, top = c.Ground ? 100 : 200;
    EXPECT_EQ(TPipe::IsZInBand(c.Z, bottom, top, c.Ground), c.In);
    EXPECT_EQ(TPipe::IsZBelowBand(c.Z, bottom, c.Ground), c.Below);
    EXPECT_EQ(TPipe::IsZAboveBand(c.Z, top), c.Above);
  }
  // A span crossing the band meets it; one beside it does not.
  EXPECT_TRUE(TPipe::SpanMeetsBand(50, 250, 100, 200, false));
  EXPECT_TRUE(TPipe::SpanMeetsBand(250, 150, 100, 200, false));
  EXPECT_FALSE(TPipe::SpanMeetsBand(210, 250, 100, 200, false));
}

TEST_F(CalcTest, SegmentsAndPartsOnAStorey)
{
  // The fixture's plan has no storey: its own levels (100 to 200) count.
  Plan->BottomLevel = 100;
  Plan->TopLevel = 200;
  TPipePath* low = To(Root, 10, 0);           // at 50
  TPipePath* riser = To(low->Knot2, 10, 0, 250); // crosses the band
  TPipePath* high = To(riser->Knot2, 20, 0, 250);
  TVane* v = Vane(low, 2);
  EXPECT_FALSE(Net->IsPathOnFloor(low, Plan.get()));
  EXPECT_TRUE(Net->IsPathOnFloor(riser, Plan.get()));
  EXPECT_FALSE(Net->IsPathOnFloor(high, Plan.get()));
  // Parts and knots use the network's band for a plan without a storey.
  Net->FloorBottom = 0;
  Net->FloorTop = 100;
  EXPECT_TRUE(Net->IsPartOnFloor(v, Plan.get()));
  EXPECT_FALSE(Net->IsPartOnFloor(v, nullptr));
  EXPECT_TRUE(Net->IsKnotOnFloor(low->Knot2, Plan.get()));
  EXPECT_FALSE(Net->IsKnotOnFloor(high->Knot2, Plan.get()));
  // Without the storey filter everything shows.
  Net->StoreyFilter = false;
  EXPECT_TRUE(Net->IsPathOnFloor(high, Plan.get()));
  EXPECT_TRUE(Net->IsKnotOnFloor(high->Knot2, nullptr));
}

} // namespace
