// Line numbering, line names, calculation ways and the straight-run test.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

#include "cad/foundation/VRIntersect.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/THatWay.h"
#include "model/network/TPipe.h"
#include "tests/model/network/NetworkFakes.h"

namespace {

using Lines = std::vector<int32_t>;

TDoublePoint P3(double X, double Y, double Z = 0) { return TDoublePoint{X, Y, Z}; }

std::vector<Lines> WayLines(const TPipe& Net)
{
  std::vector<Lines> out;
  for (const auto& w : Net.Ways)
    out.emplace_back(w->Lines.begin(), w->Lines.end());
  return out;
}

struct NumberingTest : NetworkFixture {
  TPipeKnot* Root = nullptr;
  NumberingTest() { Root = Net->RootKnot = Knot(0, 0); }
  /// A segment from A to a new knot at X.
  TPipePath* To(TPipeKnot* A, double X, double Y = 0) { return Path(A, Knot(X, Y)); }
};

TEST_F(NumberingTest, StraightRunIsOneLineAndOneWay)
{
  TPipePath* s1 = To(Root, 10);
  TPipePath* s2 = To(s1->Knot2, 20);
  TPipePath* s3 = To(s2->Knot2, 30);
  Net->NumberNetwork(false);
  for (TPipePath* s : {s1, s2, s3}) {
    EXPECT_EQ(s->LineNo, 1);
    EXPECT_EQ(s->Direction, 1);
  }
  EXPECT_TRUE(s1->StartsLine);
  EXPECT_FALSE(s2->StartsLine);
  EXPECT_EQ(s1->Downstream, std::vector<TPipePath*>{s2});
  EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1}}));
  EXPECT_EQ(Net->MaxLineNo, 1);
}

TEST_F(NumberingTest, SizeChangeStartsALine)
{
  TPipePath* s1 = To(Root, 10);
  TPipePath* s2 = To(s1->Knot2, 20);
  TPipePath* s3 = To(s2->Knot2, 30);
  s2->DiameterIndex = s3->DiameterIndex = 4;
  Net->NumberNetwork(false);
  EXPECT_EQ(s1->LineNo, 1);
  EXPECT_EQ(s2->LineNo, 2);
  EXPECT_EQ(s3->LineNo, 2);
  EXPECT_TRUE(s2->StartsLine);
  EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1, 2}}));
}

TEST_F(NumberingTest, ANumberingAfterARecalculationWalksEveryKnotAgain)
{
  // The calculation pass clears the knots' visits itself before it numbers;
  // a numbering asked afterwards clears them again.
  TPipePath* s1 = To(Root, 10);
  TPipePath* s2 = To(s1->Knot2, 20);
  TPipePath* s3 = To(s1->Knot2, 10, 10);
  Net->CalcEnabled = true;
  Net->Recalculate(true, false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Net->NumberNetwork(false);
    EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1, 2}, {1, 3}}));
    for (TPipePath* s : {s1, s2, s3})
      EXPECT_FALSE(s->Knot2->Looped);
  }
}

TEST_F(NumberingTest, TeeWalksTheFirstBranchToItsEndBeforeTheSecond)
{
  TPipePath* s1 = To(Root, 10);
  TPipeKnot* tee = s1->Knot2;
  TPipePath* s2 = To(tee, 20);
  TPipePath* s3 = To(tee, 10, 10);
  TPipePath* s4 = To(s2->Knot2, 30); // continues the first branch
  s4->DiameterIndex = 1;
  // A segment drawn against the flow gets direction -1.
  TPipePath* s5 = Path(Knot(10, 20), s3->Knot2);
  Net->NumberNetwork(false);
  EXPECT_EQ(s2->LineNo, 2);
  EXPECT_EQ(s4->LineNo, 3);
  EXPECT_EQ(s3->LineNo, 4);
  EXPECT_EQ(s5->LineNo, 4);
  EXPECT_EQ(s5->Direction, -1);
  EXPECT_EQ(s1->Downstream, (std::vector<TPipePath*>{s2, s3}));
  EXPECT_EQ(s2->Sequence, 3);
  EXPECT_EQ(s4->Sequence, 4);
  EXPECT_EQ(s3->Sequence, 5);
  // Completion order.
  EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1, 2, 3}, {1, 4}}));
  EXPECT_EQ(Net->MaxLineNo, 4);
}

TEST_F(NumberingTest, MeterCrossingStartsALineAndFeedsBelow)
{
  TPipePath* s1 = To(Root, 10);
  auto* meter = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), s1, 0, false)));
  TPipePath* s2 = To(meter->OutputKnot, -20);
  TPipePath* s3 = To(s2->Knot2, -30);
  Net->NumberNetwork(false);
  EXPECT_EQ(s1->EndDevice, meter);
  EXPECT_TRUE(s1->Knot2->HasDevice);
  EXPECT_EQ(s2->LineNo, 2);
  EXPECT_EQ(s3->LineNo, 2);
  EXPECT_TRUE(s2->StartsLine);
  EXPECT_TRUE(s2->FedByCounter);
  EXPECT_TRUE(s3->FedByCounter);
  EXPECT_EQ(Net->SequenceCounter, 5); // 1 + s1 + the crossing + s2 + s3
  EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1, 2}}));
}

TEST_F(NumberingTest, TheFirstValveListedAtAKnotTellsTheMeterFeedAndTheOwnLoad)
{
  // Valves at s1's end knot (kind -1: none), a meter below. The first valve
  // listed is the knot's valve and s1's end fitting: only a consumption
  // valve (kind 1) feeds the meter, only a main valve (kind 0) with units or
  // extra flow carries its own load, and the line after it starts anew.
  struct Case {
    const char* Name;
    int First, Second;
    int32_t Units;
    double Extra;
    bool Feeds, NewLine;
  };
  const Case cases[] = {
      {"consumption valve", 1, -1, 1, 0, true, false},
      {"consumption valve, then a main valve", 1, 0, 1, 0, true, false},
      {"main valve with a unit, then a consumption valve", 0, 1, 1, 0, false, true},
      {"main valve without units, then a consumption valve", 0, 1, 0, 0, false, false},
      {"main valve with extra flow only", 0, -1, 0, 2.5, false, true},
      {"service valve, then a consumption valve", 2, 1, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    for (const bool recalculated : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (recalculated ? ", recalculated" : ""));
      Net->Clear();
      Root = Net->RootKnot;
      TPipePath* s1 = To(Root, 10);
      std::vector<TVane*> valves;
      for (const int kind : {c.First, c.Second})
        if (kind >= 0)
          valves.push_back(static_cast<TVane*>(
              Net->AddPart(std::make_unique<TVane>(Net.get(), s1, static_cast<uint8_t>(kind)))));
      valves.front()->UnitCount = c.Units;
      valves.front()->ExtraFlow = c.Extra;
      TPipePath* s2 = To(s1->Knot2, 20);
      auto* meter = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), s2, 0, false)));
      To(meter->OutputKnot, 30, 10);
      if (recalculated) {
        Net->CalcEnabled = true;
        Net->Recalculate(true, false);
      } else {
        Net->NumberNetwork(false);
      }
      EXPECT_EQ(meter->FeedVanePath, c.Feeds ? s1 : nullptr);
      EXPECT_EQ(s1->EndFitting, valves.front());
      if (!recalculated)
        EXPECT_EQ(s2->LineNo, c.NewLine ? 2 : 1);
    }
  }
}

TEST_F(NumberingTest, ALineIsHeadedByTheSegmentThatStartsItInAnyListOrder)
{
  // One line of three segments in a run from the root, drawn in different
  // orders: the line's questions answer from its first segment, wherever
  // it lies in the list.
  const std::array<int, 3> orders[] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    Net->Clear();
    std::array<TPipeKnot*, 4> knots{Net->RootKnot, Knot(10, 0), Knot(20, 0), Knot(30, 0)};
    std::array<TPipePath*, 3> run{};
    for (const int i : order)
      run[static_cast<size_t>(i)] = Path(knots[static_cast<size_t>(i)], knots[static_cast<size_t>(i) + 1]);
    Net->NumberNetwork(false);
    for (size_t i = 0; i < run.size(); ++i) {
      ASSERT_EQ(run[i]->LineNo, 1);
      run[i]->LineCategory = static_cast<uint8_t>(i + 1);
    }
    EXPECT_EQ(Net->GetLineCategory(1), 1);
  }
}

TEST_F(NumberingTest, TheLineIndexListsTheSegmentsNoWalkReachesByTheLinesTheyKeep)
{
  // A run of two segments from the root and a loose segment no walk
  // reaches, which keeps the line and head mark it had, drawn before,
  // between and after the run: each line lists its segments in list order
  // and answers from its head.
  for (const int loosePlace : {0, 1, 2}) {
    for (const bool looseHead : {false, true}) {
      SCOPED_TRACE(testing::Message() << "place " << loosePlace << (looseHead ? ", head" : ""));
      Net->Clear();
      TPipeKnot* a = Knot(10, 0);
      TPipeKnot* b = Knot(20, 0);
      TPipePath* loose = nullptr;
      auto addLoose = [&] { loose = Path(Knot(50, 50), Knot(60, 50)); };
      if (loosePlace == 0)
        addLoose();
      TPipePath* first = Path(Net->RootKnot, a);
      if (loosePlace == 1)
        addLoose();
      TPipePath* second = Path(a, b);
      if (loosePlace == 2)
        addLoose();
      loose->LineNo = 40;
      loose->StartsLine = looseHead;
      loose->LineCategory = 3;
      first->LineCategory = 2;
      Net->NumberNetwork(false);
      ASSERT_EQ(first->LineNo, 1);
      ASSERT_EQ(second->LineNo, 1);
      EXPECT_EQ(loose->LineNo, 40);
      EXPECT_EQ(Net->GetLineCategory(1), 2);
      EXPECT_EQ(Net->GetLineCategory(40), looseHead ? 3 : 0);
      // Each line's segments take its display number, and only they.
      Net->SetDisplayNumber(1, 55);
      Net->SetDisplayNumber(40, 77);
      EXPECT_EQ(first->DisplayNo, 55);
      EXPECT_EQ(second->DisplayNo, 55);
      EXPECT_EQ(loose->DisplayNo, 77);
      EXPECT_EQ(Net->GetDisplayNumber(40), 77);
    }
  }
}

TEST_F(NumberingTest, ARecalculationLeavesNoLinksOnTheSegmentsNoWalkReaches)
{
  // A run from the root through a valve and a meter, numbered by a
  // recalculation (two passes with the valve a consumption valve, one
  // without), then cut off: the root moves to a segment of its own. The
  // next recalculation's walks do not reach the run, which keeps no end
  // part, continuation or way of the numbering before.
  for (const bool consumption : {false, true}) {
    SCOPED_TRACE(consumption ? "two passes" : "one pass");
    Net->Clear();
    Net->RootKnot = Knot(0, 0);
    const auto kind = static_cast<uint8_t>(consumption ? 1 : 0);
    TPipePath* s1 = To(Net->RootKnot, 10);
    TPipePart* vane = Net->AddPart(std::make_unique<TVane>(Net.get(), s1, kind));
    TPipePath* s2 = To(s1->Knot2, 20);
    auto* meter = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), s2, 0, false)));
    TPipePath* s3 = To(meter->OutputKnot, 30, 10);
    Net->CalcEnabled = true;
    Net->Recalculate(true, false);
    ASSERT_EQ(s1->EndFitting, vane);
    ASSERT_EQ(s1->Downstream, std::vector<TPipePath*>{s2});
    ASSERT_EQ(s2->EndDevice, meter);
    ASSERT_EQ(s2->Downstream, std::vector<TPipePath*>{s3});
    ASSERT_NE(s3->Way, nullptr);
    Net->RootKnot = Knot(-100, 0);
    TPipePath* alone = To(Net->RootKnot, -110);
    Net->AddPart(std::make_unique<TVane>(Net.get(), alone, kind));
    Net->Recalculate(true, false);
    EXPECT_NE(alone->Way, nullptr);
    for (TPipePath* s : {s1, s2, s3}) {
      EXPECT_TRUE(s->Downstream.empty());
      EXPECT_EQ(s->EndFitting, nullptr);
      EXPECT_EQ(s->EndDevice, nullptr);
      EXPECT_EQ(s->Way, nullptr);
    }
  }
}

TEST_F(NumberingTest, RegulatorsLowerThePressureOnlyAboveTwentyOneMbar)
{
  struct Case {
    const char* Name;
    bool LineRegulator;
    int32_t Incoming;
    int32_t Below;
    int32_t BelowLine;
  };
  const Case cases[] = {
      {"line regulator at 300 mbar", true, 300, 21, 2},
      {"older regulator at 100 mbar", false, 100, 21, 2},
      {"older regulator at 21 mbar is not consulted", false, 21, 21, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->Clear();
    Root = Net->RootKnot;
    TPipePath* s1 = To(Root, 10);
    s1->Pressure = c.Incoming;
    TPipePath* s2 = nullptr;
    if (c.LineRegulator) {
      auto* reg = Net->AddPart(std::make_unique<TRegulatorX>(Net.get(), s1));
      s2 = To(reg->OutKnot(), 50);
    } else {
      Net->AddPart(std::make_unique<TRegulator>(Net.get(), s1));
      s2 = To(s1->Knot2, 20);
    }
    s2->Pressure = 300;
    Net->NumberNetwork(false);
    EXPECT_EQ(s2->Pressure, c.Below);
    EXPECT_EQ(s2->LineNo, c.BelowLine);
  }
}

TEST_F(NumberingTest, HostileTopologiesEnd)
{
  // A closed loop: the knot reached twice is marked and adds nothing.
  TPipePath* s1 = To(Root, 10);
  TPipeKnot* a = s1->Knot2;
  TPipePath* s2 = To(a, 20);
  TPipePath* s3 = To(a, 10, 10);
  Path(s2->Knot2, s3->Knot2);
  // A segment joining a knot to itself.
  TPipePath* s5 = To(s2->Knot2, 40);
  Path(s5->Knot2, s5->Knot2);
  Net->NumberNetwork(false);
  EXPECT_TRUE(s3->Knot2->Looped || a->Looped);
  EXPECT_TRUE(s5->Knot2->Looped);
  for (const auto& p : Net->Paths)
    EXPECT_GT(p->LineNo, 0);
}

TEST_F(NumberingTest, TheWalkLeavesEachSegmentByItsOtherKnotWhicheverWayItWasDrawn)
{
  // Segments drawn from knot to knot (0 is the root, knots 1-3 apart), walked
  // from the root: each segment's line and direction, the knots reached twice
  // (Looped) and a meter's outlet without a segment.
  struct Case {
    const char* Name;
    std::vector<std::pair<int, int>> Drawn;
    std::vector<std::pair<int32_t, int32_t>> LineAndDirection;
    std::vector<int> Looped;
    int MeterOn; // the segment a meter ends (-1: none)
    int32_t MaxLine;
  };
  const Case cases[] = {
      {"drawn against the flow", {{1, 0}, {2, 1}, {2, 3}}, {{1, -1}, {1, -1}, {1, 1}}, {}, -1, 1},
      {"a loop", {{0, 1}, {1, 2}, {1, 3}, {2, 3}}, {{1, 1}, {2, 1}, {3, 1}, {2, 1}}, {1, 3}, -1, 3},
      {"a loop drawn against the flow", {{1, 0}, {2, 1}, {3, 1}, {3, 2}}, {{1, -1}, {2, -1}, {3, -1}, {2, -1}}, {1, 3}, -1, 3},
      {"a segment from a tee to itself", {{0, 1}, {1, 1}, {1, 2}}, {{1, 1}, {2, 1}, {3, 1}}, {1}, -1, 3},
      {"a meter with nothing at its outlet", {{0, 1}, {1, 2}}, {{1, 1}, {1, 1}}, {}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->Clear();
    std::array<TPipeKnot*, 4> knots{Net->RootKnot, Knot(10, 0), Knot(20, 0), Knot(30, 0)};
    std::vector<TPipePath*> drawn;
    for (const auto& [from, to] : c.Drawn)
      drawn.push_back(Path(knots[static_cast<size_t>(from)], knots[static_cast<size_t>(to)]));
    TCounter* meter = nullptr;
    if (c.MeterOn >= 0) {
      TPipePath* s = drawn[static_cast<size_t>(c.MeterOn)];
      meter = static_cast<TCounter*>(Net->AddPart(std::make_unique<TCounter>(Net.get(), s, 0, false)));
    }
    Net->NumberNetwork(false);
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i]->LineNo, c.LineAndDirection[i].first);
      EXPECT_EQ(drawn[i]->Direction, c.LineAndDirection[i].second);
    }
    for (size_t k = 0; k < knots.size(); ++k)
      EXPECT_EQ(knots[k]->Looped, std::find(c.Looped.begin(), c.Looped.end(), static_cast<int>(k)) != c.Looped.end())
          << "knot " << k;
    if (meter) {
      EXPECT_EQ(drawn[static_cast<size_t>(c.MeterOn)]->EndDevice, meter);
      EXPECT_TRUE(meter->OutputKnot->Visited);
      EXPECT_FALSE(meter->OutputKnot->Looped);
    }
    EXPECT_EQ(Net->MaxLineNo, c.MaxLine);
  }
}

TEST_F(NumberingTest, LongChainDoesNotOverflowTheStack)
{
  TPipeKnot* k = Root;
  for (int i = 1; i <= 5000; ++i) {
    TPipePath* s = To(k, i);
    s->DiameterIndex = static_cast<uint8_t>(i % 2);
    k = s->Knot2;
  }
  Net->NumberNetwork(false);
  EXPECT_EQ(Net->MaxLineNo, 5000);
  EXPECT_EQ(Net->Paths.back()->LineNo, 5000);
  ASSERT_EQ(Net->Ways.size(), 1u);
  EXPECT_EQ(Net->Ways[0]->GetLineCount(), 5000);
}

TEST_F(NumberingTest, LiveLineStartsStepTheCounterBetweenWalks)
{
  To(Root, 10);
  TPipeKnot* live1 = Knot(100, 0);
  TPipePath* l1 = To(live1, 110);
  TPipeKnot* live2 = Knot(200, 0);
  TPipePath* l2 = To(live2, 210);
  Net->LiveLineStarts = {live1, live2};
  Net->RiserStarts = {live1, live2};
  Net->NumberNetwork(true);
  EXPECT_EQ(l1->LineNo, 1);
  EXPECT_EQ(l2->LineNo, 2);
  EXPECT_EQ(Net->MaxLineNo, 3);
  Net->NumberNetwork(false);
  EXPECT_EQ(l1->LineNo, 1);
  EXPECT_EQ(l2->LineNo, 1);
  EXPECT_EQ(Net->MaxLineNo, 1);
}

TEST(LineNameTest, LettersRoundsAndSideBuilding)
{
  struct Case {
    int32_t Display;
    int32_t Line;
    QString Name;
  };
  const Case cases[] = {
      {-1, 1, "A"},  {-26, 1, "Z"}, {-27, 1, QStringLiteral("A\u00B2")}, {-52, 1, QStringLiteral("Z\u00B2")},
      {-53, 1, QStringLiteral("A\u00B3")}, {-79, 1, "A4"}, {9999, 1, "YB"}, {0, 7, "7"}, {12, 7, "12"},
  };
  TPipe net(nullptr, nullptr, 1);
  TPipeKnot* a = net.AddKnot(DoublePoint(0, 0), 0);
  TPipePath* s = net.AddPath(a, net.AddKnot(DoublePoint(1, 0), 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Display);
    s->DisplayNo = c.Display;
    s->LineNo = c.Line;
    net.InvalidateLineIndex();
    EXPECT_EQ(s->GetLineName(), c.Name);
    EXPECT_EQ(net.GetLineName(c.Line), c.Name);
  }
  EXPECT_EQ(net.GetLineName(99), "0");
  EXPECT_EQ(net.GetDisplayNumber(99), -999);
  net.SetDisplayNumber(7, 3);
  EXPECT_EQ(net.GetDisplayNumber(7), 3);
}

// The line index is rebuilt after each change of the line numbers: close
// numbers go to slots kept from one index to the next (more slots when the
// range grows), numbers far apart to a hash. Every question answers from the
// index of the current numbers, never from an earlier one's slots.
TEST(LineIndexTest, AnswersFollowEachRenumbering)
{
  TPipe net(nullptr, nullptr, 1);
  TPipeKnot* k = net.AddKnot(DoublePoint(0, 0), 0);
  std::vector<TPipePath*> segments;
  for (int i = 1; i <= 120; ++i) {
    TPipePath* s = net.AddPath(k, net.AddKnot(DoublePoint(i, 0), 0));
    segments.push_back(s);
    k = s->Knot2;
  }
  struct Case {
    const char* Name;
    std::function<int32_t(int)> LineOf; // by list position
  };
  const Case cases[] = {
      {"three close lines", [](int i) { return 1 + i % 3; }},
      {"far apart (hashed)", [](int i) { return i % 3 == 0 ? -5 : i % 3 == 1 ? 1 : 1000000; }},
      {"a wide close range (more slots)", [](int i) { return 5 + 2 * i; }},
      {"close again, fewer slots", [](int i) { return 2 + i % 4; }},
      {"negative and close", [](int i) { return -100 + i % 7; }},
      {"the extremes (hashed)", [](int i) { return i % 2 ? INT32_MAX : INT32_MIN + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<int32_t, int32_t> firstDisplay; // line -> its first segment's display number
    for (int i = 0; i < 120; ++i) {
      TPipePath* s = segments[static_cast<size_t>(i)];
      s->LineNo = c.LineOf(i);
      s->DisplayNo = 1000 + i;
      firstDisplay.emplace(s->LineNo, s->DisplayNo);
    }
    net.InvalidateLineIndex();
    std::vector<int32_t> asked{INT32_MIN, INT32_MAX, 0, -1, 3, 4, 6, 7, 241, 243, 244, 1000000, -5, -94, -93, -101};
    for (const auto& [line, display] : firstDisplay) {
      asked.push_back(line);
      if (line > INT32_MIN)
        asked.push_back(line - 1);
      if (line < INT32_MAX)
        asked.push_back(line + 1);
    }
    for (const int32_t line : asked) {
      SCOPED_TRACE(line);
      const auto it = firstDisplay.find(line);
      EXPECT_EQ(net.LineExists(line), it != firstDisplay.end());
      EXPECT_EQ(net.GetDisplayNumber(line), it != firstDisplay.end() ? it->second : -999);
    }
  }
}

// Ways over lines whose categories the fixture sets: line n is one segment
// with LineNo n, and lines listed as in-unit get category 1.
struct WaysTest : NumberingTest {
  void MakeLines(int32_t Count, std::initializer_list<int32_t> InUnit)
  {
    TPipeKnot* k = Root;
    for (int32_t n = 1; n <= Count; ++n) {
      TPipePath* s = To(k, n);
      s->LineNo = n;
      s->StartsLine = true;
      s->LineCategory = std::find(InUnit.begin(), InUnit.end(), n) != InUnit.end() ? 1 : 0;
      k = s->Knot2;
    }
    Net->InvalidateLineIndex();
  }
  /// The ways Way makes keep their lines in the network's list (as the
  /// numbering's ways do), else in lists of their own.
  bool SharedLines = false;
  THatWay* Way(Lines L)
  {
    Net->Ways.push_back(SharedLines ? std::make_unique<THatWay>(Net.get(), &Net->WayLines)
                                    : std::make_unique<THatWay>(Net.get()));
    Net->Ways.back()->Lines = std::move(L);
    return Net->Ways.back().get();
  }
  const THatWay* Find(int Kind, const Lines& L) const
  {
    for (const auto& w : Net->Ways)
      if (w->Kind == Kind && w->Lines == L)
        return w.get();
    return nullptr;
  }
  std::vector<std::pair<int, Lines>> KindsAndLines() const
  {
    std::vector<std::pair<int, Lines>> out;
    for (const auto& w : Net->Ways)
      out.emplace_back(w->Kind, Lines(w->Lines.begin(), w->Lines.end()));
    return out;
  }
};

TEST_F(WaysTest, WithoutConsumptionValvesEveryWayIsARiserWay)
{
  MakeLines(3, {});
  Way({1, 2});
  Way({1, 3});
  Net->SplitWays();
  EXPECT_EQ(KindsAndLines(), (std::vector<std::pair<int, Lines>>{{1, {1, 3}}, {1, {1, 2}}}));
}

TEST_F(WaysTest, TotalWayGetsARiserAndAnInUnitWay)
{
  MakeLines(6, {5, 6});
  Way({1, 2, 5, 6});
  Net->SplitWays();
  ASSERT_EQ(KindsAndLines(), (std::vector<std::pair<int, Lines>>{{2, {5, 6}}, {1, {1, 2}}, {0, {1, 2, 5, 6}}}));
  EXPECT_EQ(Net->Ways[0]->ParentWay, Net->Ways[1].get());
}

TEST_F(WaysTest, ConsumersBehindOneValveShareOneRiserWay)
{
  MakeLines(7, {5, 6, 7});
  Way({1, 2, 5, 6});
  Way({1, 2, 5, 7});
  Way({1, 2, 3});   // a riser-only way: [1, 2] is its beginning
  Net->SplitWays();
  // The riser way [1, 2] is covered by [1, 2, 3]; both in-unit ways stay and
  // follow the kept riser way that begins with their own.
  EXPECT_EQ(KindsAndLines(), (std::vector<std::pair<int, Lines>>{
                                 {2, {5, 6}}, {2, {5, 7}}, {1, {1, 2, 3}}, {0, {1, 2, 5, 6}}, {0, {1, 2, 5, 7}}}));
  EXPECT_EQ(Find(2, {5, 6})->ParentWay, Find(1, {1, 2, 3}));
  EXPECT_EQ(Find(2, {5, 7})->ParentWay, Find(1, {1, 2, 3}));
}

TEST_F(WaysTest, EqualRiserWaysKeepTheLaterCopy)
{
  MakeLines(7, {5, 6, 7});
  Way({1, 2, 5, 6});
  Way({1, 2, 5, 7});
  Net->SplitWays();
  EXPECT_EQ(KindsAndLines(), (std::vector<std::pair<int, Lines>>{
                                 {1, {1, 2}}, {2, {5, 7}}, {2, {5, 6}}, {0, {1, 2, 5, 6}}, {0, {1, 2, 5, 7}}}));
  EXPECT_EQ(Find(2, {5, 6})->ParentWay, Find(1, {1, 2}));
  EXPECT_EQ(Find(2, {5, 7})->ParentWay, Find(1, {1, 2}));
}

TEST_F(WaysTest, SplitHalvesAnswerTheSameWhetherTheLinesAreNumberedOrNot)
{
  // Lines 5-7 are in-unit and line 6 ends at a side-building valve. With
  // MaxLineNo the split asks each line once; lines above it (all of them
  // with 0) are asked per way.
  MakeLines(7, {5, 6, 7});
  Net->AddPart(std::make_unique<TVane>(Net.get(), Net->Paths[5].get(), uint8_t{4}));
  Net->InvalidateLineIndex();
  struct Case {
    const char* Name;
    std::vector<Lines> Ways;
    std::vector<std::pair<int, Lines>> Kept;
    std::vector<bool> SideBuilding;
  };
  const std::vector<Case> cases = {
      {"equal riser halves",
       {{1, 2, 5, 6}, {1, 2, 5, 7}},
       {{1, {1, 2}}, {2, {5, 7}}, {2, {5, 6}}, {0, {1, 2, 5, 6}}, {0, {1, 2, 5, 7}}},
       {false, false, true, false, false}},
      {"an outside line after the first in-unit one",
       {{1, 6, 3}},
       {{2, {6, 3}}, {1, {1}}, {0, {1, 6, 3}}},
       {true, false, false}},
      {"riser half covered by a listed way",
       {{1, 2, 5, 6}, {1, 2, 3}},
       {{2, {5, 6}}, {1, {1, 2, 3}}, {0, {1, 2, 5, 6}}},
       {true, false, false}},
      {"riser halves begun by a later and by an earlier longer one",
       {{1, 5}, {1, 2, 3, 6}, {1, 2, 7}},
       {{1, {1, 2, 3}}, {2, {6}}, {2, {7}}, {2, {5}}, {0, {1, 5}}, {0, {1, 2, 3, 6}}, {0, {1, 2, 7}}},
       {false, true, false, false, false, false, false}},
  };
  for (const Case& c : cases)
    for (const bool numbered : {false, true})
      for (const bool shared : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + (numbered ? ", numbered" : ", not numbered") +
                     (shared ? ", lines in the network's list" : ", lines of their own"));
        Net->Ways.clear();
        Net->MaxLineNo = numbered ? 7 : 0;
        SharedLines = shared;
        for (const Lines& l : c.Ways)
          Way(l);
        Net->SplitWays();
        EXPECT_EQ(KindsAndLines(), c.Kept);
        std::vector<bool> side;
        for (const auto& w : Net->Ways)
          side.push_back(w->SideBuilding);
        EXPECT_EQ(side, c.SideBuilding);
        for (const auto& w : Net->Ways)
          if (w->Kind == 2) {
            ASSERT_NE(w->ParentWay, nullptr);
            EXPECT_EQ(w->ParentWay->Kind, 1);
            EXPECT_NE(Find(1, Lines(w->ParentWay->Lines.begin(), w->ParentWay->Lines.end())), nullptr);
          }
      }
}

TEST_F(WaysTest, ASplitAgainFollowsEveryChangeOfWhatItReads)
{
  // Lines 5-7 are in-unit; line 6 ends at a side-building valve.
  MakeLines(7, {5, 6, 7});
  Net->AddPart(std::make_unique<TVane>(Net.get(), Net->Paths[5].get(), uint8_t{4}));
  Net->InvalidateLineIndex();
  // Each way's kind, lines, side-building mark and parent's kind and lines.
  using Outcome = std::vector<std::tuple<int, Lines, bool, int, Lines>>;
  auto split = [&](const std::vector<Lines>& Ways, uint8_t EmptyKind) {
    Net->Ways.clear();
    for (const Lines& l : Ways)
      Way(l)->Kind = l.empty() ? EmptyKind : 0;
    Net->SplitWays();
    Outcome out;
    for (const auto& w : Net->Ways) {
      const THatWay* p = w->ParentWay;
      out.emplace_back(w->Kind, Lines(w->Lines.begin(), w->Lines.end()), w->SideBuilding, p ? p->Kind : -1,
                       p ? Lines(p->Lines.begin(), p->Lines.end()) : Lines{});
    }
    return out;
  };
  auto setCategory = [&](int32_t Line, uint8_t Category) {
    Net->Paths[static_cast<size_t>(Line - 1)]->LineCategory = Category;
    Net->InvalidateLineIndex();
  };
  struct Case {
    const char* Name;
    std::vector<Lines> Before, After;
    std::function<void()> Change, Undo;
    uint8_t EmptyKindAfter = 0;
    int32_t MaxLine = 7;
  };
  const std::vector<Lines> three = {{1, 2, 5, 6}, {1, 2, 5, 7}, {1, 2, 3}};
  const std::vector<Case> cases = {
      {"the same ways again", three, three, nullptr, nullptr},
      {"a line becomes in-unit", three, three, [&] { setCategory(3, 1); }, [&] { setCategory(3, 0); }},
      {"a side-building valve at another line", three, three,
       [&] {
         Net->AddPart(std::make_unique<TVane>(Net.get(), Net->Paths[6].get(), uint8_t{4}));
         Net->InvalidateLineIndex();
       },
       [&] {
         Net->Parts.pop_back();
         Net->InvalidateLineIndex();
       }},
      {"one line of a way differs", {{1, 2, 5, 6}, {1, 2, 3}}, {{1, 3, 5, 6}, {1, 2, 3}}, nullptr, nullptr},
      {"one way more", {{1, 2, 5, 6}}, {{1, 2, 5, 6}, {1, 2, 5, 7}}, nullptr, nullptr},
      {"an empty way of another kind", {{1, 2, 5, 6}, {}}, {{1, 2, 5, 6}, {}}, nullptr, nullptr, 1},
      {"a line above the numbered ones changes", {{1, 2, 7}}, {{1, 2, 7}}, [&] { setCategory(7, 0); },
       [&] { setCategory(7, 1); }, 0, 6},
  };
  for (const Case& c : cases)
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (shared ? ", lines in the network's list" : ", lines of their own"));
      SharedLines = shared;
      Net->MaxLineNo = c.MaxLine;
      split(c.Before, 0);
      if (c.Change)
        c.Change();
      const Outcome again = split(c.After, c.EmptyKindAfter);
      // A split after one of no ways reads everything afresh.
      split({}, 0);
      const Outcome fresh = split(c.After, c.EmptyKindAfter);
      EXPECT_EQ(again, fresh);
      EXPECT_EQ(split(c.After, c.EmptyKindAfter), fresh);
      if (c.Undo)
        c.Undo();
    }
}

TEST_F(WaysTest, WaysComeInTheOrderOfTheSortForEveryCount)
{
  // Riser ways only: none is split or dropped, the sort with the key 0 for
  // every way alone orders them.
  MakeLines(700, {});
  Net->MaxLineNo = 700;
  for (const int32_t count :
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 31, 32, 33, 100, 255, 256, 257, 699}) {
    SCOPED_TRACE(count);
    Net->Ways.clear();
    for (int32_t line = 1; line <= count; ++line)
      Way({line});
    Net->SplitWays();
    std::vector<int32_t> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 1);
    SortListByKey(expected, [](int32_t, int32_t) { return 0.0; });
    Lines order;
    for (const auto& w : Net->Ways)
      order.push_back(w->Lines.front());
    EXPECT_EQ(order, expected);
  }
}

TEST_F(WaysTest, PruningDropsEmptyAndStaleWays)
{
  MakeLines(3, {});
  // Up to MaxLineNo the pruning asks each line once; a line at or below it
  // that no segment carries is as stale as one above it.
  for (const int32_t maxLine : {0, 9})
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(shared ? "lines in the network's list" : "lines of their own");
      SCOPED_TRACE(maxLine);
      Net->MaxLineNo = maxLine;
      Net->Ways.clear();
      SharedLines = shared;
      Way({0, 1, -2, 2});
      Way({0, -1});
      Way({1, 9});
      Net->PruneWays();
      EXPECT_EQ(WayLines(*Net), (std::vector<Lines>{{1, 2}}));
    }
}

// Ways whose lines are ranges of one list: a write to one way never shows
// in another, whether their ranges overlap, one ends the list or the list
// grows.
TEST(WayLinesTest, AWriteChangesNoOtherWaysLines)
{
  TWayLineList list;
  auto lines = [](const TWayLines& W) { return Lines(W.begin(), W.end()); };
  TWayLines whole(&list);
  whole = Lines{1, 2, 3, 4};
  // Halves in place, as the split makes them.
  TWayLines riser(&list);
  TWayLines unit(&list);
  riser.TakePart(whole, 0, 2);
  unit.TakePart(whole, 2, 2);
  EXPECT_EQ(riser.begin(), whole.begin());
  EXPECT_EQ(unit.begin(), whole.begin() + 2);
  // The unit half ends the list: it grows in place, the whole way stays.
  unit.push_back(5);
  EXPECT_EQ(unit.begin(), whole.begin() + 2);
  // The riser half does not end the list: its lines move first.
  riser.push_back(7);
  // A branch begins with the whole way's lines (no longer at the end).
  TWayLines branch(&list);
  branch.TakePart(whole, 0, whole.size());
  branch.push_back(8);
  // The way that ends the list goes on in place; the list grows past its room.
  const int32_t* unitBefore = unit.begin();
  const size_t used = list.Used;
  for (int32_t l = 10; l < 300; ++l)
    branch.push_back(l);
  EXPECT_EQ(list.Used, used + 290);
  EXPECT_EQ(lines(whole), (Lines{1, 2, 3, 4}));
  EXPECT_EQ(lines(riser), (Lines{1, 2, 7}));
  EXPECT_EQ(lines(unit), (Lines{3, 4, 5}));
  EXPECT_EQ(branch.size(), 295u);
  EXPECT_EQ(branch[4], 8);
  EXPECT_EQ(branch.back(), 299);
  EXPECT_NE(unit.begin(), unitBefore); // the room moved, the lines with it
  // Removing lines of a way sharing its places with others.
  THatWay total(nullptr, &list);
  total.Lines.TakePart(whole, 0, 4);
  total.Lines.push_back(0);
  total.RemoveNonPositive();
  EXPECT_EQ(lines(total.Lines), (Lines{1, 2, 3, 4}));
  EXPECT_EQ(lines(whole), (Lines{1, 2, 3, 4}));
  EXPECT_EQ(lines(unit), (Lines{3, 4, 5}));
  // The removal on places of the list that another way holds too.
  THatWay zeroed(nullptr, &list);
  zeroed.Lines = Lines{1, 0, 2};
  THatWay sharing(nullptr, &list);
  sharing.Lines.TakePart(zeroed.Lines, 0, 3);
  ASSERT_EQ(sharing.Lines.begin(), zeroed.Lines.begin());
  sharing.RemoveNonPositive();
  EXPECT_EQ(lines(sharing.Lines), (Lines{1, 2}));
  EXPECT_EQ(lines(zeroed.Lines), (Lines{1, 0, 2}));
  // A way with a list of its own and one that copies from it.
  THatWay own;
  own.Lines = Lines{6, 0, 9};
  own.RemoveNonPositive();
  TWayLines copy(&list);
  copy.TakePart(own.Lines, 1, 1);
  own.Lines.push_back(4);
  EXPECT_TRUE(own.Lines == (Lines{6, 9, 4}));
  EXPECT_EQ(lines(copy), (Lines{9}));
}

TEST(KnotsRunStraightTest, Cases)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Name;
    TDoublePoint A, B, C;
    bool Straight;
  };
  const Case cases[] = {
      {"level straight", P3(0, 0), P3(10, 0), P3(20, 0), true},
      {"level reversed direction folds", P3(20, 0), P3(10, 0), P3(0, 0), true},
      {"level bend", P3(0, 0), P3(10, 0), P3(10, 10), false},
      {"level within 5 degrees", P3(0, 0), P3(100, 0), P3(200, 8), true},
      {"two heights equal", P3(0, 0, 0), P3(0, 0, 0), P3(0, 0, 10), false},
      {"vertical run", P3(0, 0, 0), P3(0, 0, 10), P3(0, 0, 20), true},
      {"rise then across", P3(0, 0, 0), P3(0, 0, 10), P3(10, 0, 20), false},
      {"across then rise", P3(0, 0, 0), P3(10, 0, 10), P3(10, 0, 20), true},
      {"even slope", P3(0, 0, 0), P3(10, 0, 10), P3(20, 0, 20), true},
      {"slope changes", P3(0, 0, 0), P3(10, 0, 10), P3(20, 0, 30), false},
      {"infinite heights are not level", P3(0, 0, inf), P3(10, 0, inf), P3(20, 0, inf), false},
  };
  TPipe net(nullptr, nullptr, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipeKnot* a = net.AddKnot(c.A, c.A.Z);
    TPipeKnot* b = net.AddKnot(c.B, c.B.Z);
    TPipeKnot* k = net.AddKnot(c.C, c.C.Z);
    EXPECT_EQ(KnotsRunStraight(*a, *b, *k), c.Straight);
  }
}

TEST(KnotsRunStraightTest, EachThirdKnotOfSeveral)
{
  struct Case {
    const char* Name;
    TDoublePoint A, B;
    std::vector<TDoublePoint> Thirds;
    uint8_t Straight; // bit i: through B to Thirds[i]
  };
  const Case cases[] = {
      {"level legs", P3(0, 0), P3(10, 0), {P3(20, 0), P3(10, 10), P3(20, 0.5), P3(10, -10)}, 0b0101},
      {"a rise before the level legs", P3(0, 0), P3(10, 0), {P3(10, 0, 10), P3(20, 0), P3(0, 0), P3(10, -10)}, 0b0010},
      // The feeder's direction is found at the first level leg, not only
      // when the first third knot is level.
      {"a rise before diagonal level legs", P3(0, 0), P3(10, 10), {P3(10, 10, 10), P3(20, 20), P3(20, 10), P3(0, 20)},
       0b0010},
      {"mirrored directions fold together", P3(0, 0), P3(10, 10), {P3(20, 0), P3(20, 20), P3(0, 20)}, 0b011},
      {"sloped first leg", P3(0, 0, 0), P3(10, 0, 10), {P3(20, 0, 20), P3(10, 0, 20), P3(20, 0, 30), P3(20, 0, 10)}, 0b0011},
      {"vertical first leg", P3(0, 0, 0), P3(0, 0, 10), {P3(0, 0, 20), P3(10, 0, 10), P3(10, 0, 20)}, 0b001},
  };
  TPipe net(nullptr, nullptr, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipeKnot* a = net.AddKnot(c.A, c.A.Z);
    TPipeKnot* b = net.AddKnot(c.B, c.B.Z);
    std::vector<const TPipeKnot*> thirds;
    for (const TDoublePoint& p : c.Thirds)
      thirds.push_back(net.AddKnot(p, p.Z));
    EXPECT_EQ(KnotsRunStraightEach(*a, *b, thirds.data(), thirds.size()), c.Straight);
    // Each answer is the one the three knots give on their own.
    for (size_t i = 0; i < thirds.size(); ++i)
      EXPECT_EQ(KnotsRunStraight(*a, *b, *thirds[i]), (c.Straight >> i & 1u) != 0) << i;
  }
}

} // namespace
