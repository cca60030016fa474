// The automatic diameter design worked by hand from the steel pipe table
// (velocity m/s and loss mbar/m per size and flow) and the Renouard formulas.
// Sizes are DN indices: 0 DN15, 1 DN20, 2 DN25, 3 DN32, 4 DN40, 5 DN50.

#include <gtest/gtest.h>

#include <QString>

#include "model/network/THatWay.h"
#include "platform/FormatSettings.h"
#include "project/OXException.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct DesignTest : CalcTest {
  DesignTest() { FormatSettings::ResetToDefaults(); }
  /// A segment of Metres from A to a new knot (X, Y) at elevation 50.
  TPipePath* Run(TPipeKnot* A, double X, double Y, double Metres)
  {
    TPipePath* s = To(A, X, Y);
    s->UserLength = Metres * 1000;
    return s;
  }
  /// The way whose lines are exactly Lines, or nullptr.
  THatWay* WayOf(std::vector<int32_t> Lines)
  {
    for (auto& w : Net->Ways)
      if (w->Lines == Lines)
        return w.get();
    return nullptr;
  }
  /// The message of the OXException F raises; empty when it raises none.
  template <class F>
  static QString Refusal(F&& Run)
  {
    try {
      Run();
    } catch (const OXException& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }
};

TEST(SelectRiserSize, SizesByVelocityBand)
{
  struct Case {
    const char* Name;
    int32_t Largest, Pressure;
    bool Riser;
    double Flow, Length;
    int32_t Smallest, Expected;
  };
  const Case cases[] = {
      // DN25 at 3.5 m³/h runs 1.7 m/s: within 1-4 m/s.
      {"first size in the 1-4 band", 7, 21, false, 3.5, 10, 2, 2},
      {"DN20 allowed: 2.7 m/s", 7, 21, false, 3.5, 10, 1, 1},
      {"rising line from 3.5 m³/h starts at DN25", 7, 21, true, 3.5, 10, 1, 2},
      // Rising from 7 m³/h: DN32 (2.2 m/s at 8) although DN25 runs 3.8.
      {"rising line from 7 m³/h starts at DN32", 7, 21, true, 8, 10, 2, 3},
      {"flat line at 8 m³/h stays DN25", 7, 21, false, 8, 10, 2, 2},
      // 4-6 m/s: the next size when it still runs 2.4 m/s or more.
      {"4.3 m/s, next size 2.5 m/s: next size", 7, 21, false, 9, 10, 2, 3},
      {"4.1 m/s, next size 2.3 m/s: kept", 7, 21, false, 8.5, 10, 2, 2},
      {"4.8 m/s at the largest size: kept", 2, 21, false, 10, 10, 2, 2},
      // 6.0 m/s at DN25 is too fast; DN32 runs 3.4.
      {"6 m/s tries the next size", 7, 21, false, 12.5, 10, 2, 3},
      {"6 m/s at the largest size: none", 2, 21, false, 12.5, 10, 2, -1},
      {"no flow: DN25", 7, 21, false, 0, 10, 1, 2},
      {"no flow, first size the largest", 1, 21, false, 0, 10, 1, 1},
      // 0.24 m/s at DN25: the first size, not the largest.
      {"slow small flow takes the first size", 7, 21, false, 0.5, 10, 2, 2},
      // Linear formula above 31 m³/h: DN25 19.715, DN32 11.898, DN40 7.59,
      // DN50 4.852 with DN65 at 2.87 -> DN65.
      {"linear formula above 31 m³/h", 7, 21, false, 35, 10, 2, 6},
      // 40 m³/h over 100 km: no outlet pressure up to DN65, DN80 8.806,
      // DN100 1.865.
      {"sizes without a velocity are passed over", 8, 21, false, 40, 100000, 2, 8},
      {"no size with a velocity", 2, 21, false, 40, 100000, 2, -1},
      // Quadratic formula at 100 mbar: DN25 5.151 m/s at 10 m³/h; 40 m³/h
      // runs 20.961 in DN25 and 12.629 in DN32.
      {"medium pressure within 1-15 m/s", 7, 100, false, 10, 10, 2, 2},
      {"medium pressure above 15 m/s", 7, 100, false, 40, 10, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SelectRiserSize(c.Largest, c.Pressure, c.Riser, c.Flow, c.Length, c.Smallest), c.Expected);
  }
}

// A 20 m line carrying 8 m³/h to a tee, and two 2 m branches of 4 m³/h.
// Table values: DN25 at 8: 3.8 m/s, 0.1108 mbar/m; DN32 at 8: 2.2 m/s,
// 0.0265 mbar/m; DN20 at 4: 3.0 m/s, 0.098 mbar/m; DN25 at 4: 0.0299 mbar/m.
struct TeeNetwork : DesignTest {
  TPipePath *Main, *Left, *Right;
  TeeNetwork()
  {
    Main = Run(Root, 1, 0, 20);
    Left = Run(Main->Knot2, 1, 1, 2);
    Right = Run(Main->Knot2, 1, -1, 2);
    Flow(Left, 4);
    Flow(Right, 4);
    Net->Recalculate(false, false);
  }
};

TEST_F(TeeNetwork, RaisesUntilTheLimitHoldsAndLowersTheLastLine)
{
  ASSERT_DOUBLE_EQ(Net->GetLineFlow(1), 8);
  // With the calculation off nothing is sized (nor reset to DN15).
  Net->CalcEnabled = false;
  Net->AutoDesign();
  EXPECT_EQ(Main->DiameterIndex, 2);
  Net->CalcEnabled = true;
  struct Case {
    const char* Name;
    int32_t Smallest;
    uint8_t MainSize, BranchSize;
  };
  // Smallest DN20: the first branch starts at DN20 (3.0 m/s), the way
  // loses 2.216 + 0.196 at DN25 on the main line; the step raises the
  // branch to DN25 first, then the main line to DN32 (0.53 + 0.06 and
  // small fitting losses). The lowering pass takes the branch back to
  // DN20: 0.53 + 0.196 stays below 0.98 at 3.0 m/s. The second way's
  // branch keeps DN20. With DN25 the smallest, nothing goes below it.
  const Case cases[] = {{"smallest DN20", 1, 3, 1}, {"smallest DN25", 2, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.SmallestSize = c.Smallest;
    Net->AutoDesign();
    EXPECT_EQ(Main->DiameterIndex, c.MainSize);
    EXPECT_EQ(Left->DiameterIndex, c.BranchSize);
    EXPECT_EQ(Right->DiameterIndex, c.BranchSize);
    EXPECT_TRUE(Main->Designed);
    // The valve at a segment's end takes the segment's size.
    EXPECT_EQ(static_cast<TVane*>(Left->EndFitting)->DN, c.BranchSize);
    for (auto& w : Net->Ways) {
      bool tooFast = false;
      EXPECT_LE(w->GetTotalLoss(tooFast), 0.98);
      EXPECT_FALSE(tooFast);
      EXPECT_GE(Net->GetLineDiameterIndex(w->GetLastLine()), c.Smallest);
      EXPECT_LT(Net->GetLineVelocity(w->GetLastLine()), 6.0);
    }
  }
}

TEST_F(TeeNetwork, RefusesAndRestoresTheSizes)
{
  struct Case {
    const char* Name;
    double Flow;
    double Metres;
    int32_t Largest;
    const char* Message;
  };
  const Case cases[] = {
      // 30 m³/h: DN40 runs 30 x 5.9 / 29 = 6.1 m/s, DN50 would run 3.8.
      {"largest DN40 for a way that needs DN50", 15, 20, 4,
       "Verilen kriterlerle tasarlama yapılamadı. En yüksek hat seçeneğini yükseltin."},
      // 8 m³/h over 200 m: even DN40 loses 0.0122 x 200 = 2.44 mbar.
      {"the way stays above its limit", 4, 200, 4,
       "Devre kayıp limiti (0,98) zorunlu olarak aşılıyor.Tasarlamaya devam edilmeyecek."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    static_cast<TVane*>(Left->EndFitting)->ExtraFlow = c.Flow;
    static_cast<TVane*>(Right->EndFitting)->ExtraFlow = c.Flow;
    Main->UserLength = c.Metres * 1000;
    Project.LargestSize = c.Largest;
    Main->DiameterIndex = 6;
    Left->DiameterIndex = 1;
    static_cast<TVane*>(Left->EndFitting)->DN = 5;
    EXPECT_EQ(Refusal([&] { Net->AutoDesign(); }), QString::fromUtf8(c.Message));
    EXPECT_EQ(Main->DiameterIndex, 6);
    EXPECT_EQ(Left->DiameterIndex, 1);
    EXPECT_EQ(Right->DiameterIndex, 2);
    EXPECT_EQ(static_cast<TVane*>(Left->EndFitting)->DN, 5);
    EXPECT_FALSE(Main->Designed);
  }
}

TEST_F(TeeNetwork, DesignFromASelectedSegmentKeepsItAndWhatIsAboveIt)
{
  // The main line stays DN15 although the way then stays above its limit:
  // the design ends with the refusal and everything is as it was.
  Main->DiameterIndex = 0;
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = Net->IndexOfPath(Main);
  EXPECT_FALSE(Refusal([&] { Net->DesignFromSelection(); }).isEmpty());
  EXPECT_EQ(Main->DiameterIndex, 0);
  EXPECT_EQ(Left->DiameterIndex, 2);
  // Selecting a branch locks the main line and the other branch; the
  // selected branch keeps its size too, and the locks are gone afterwards.
  Main->DiameterIndex = 5;
  Right->DiameterIndex = 6;
  Left->DiameterIndex = 4;
  Net->SelectionIndex = Net->IndexOfPath(Left);
  Net->DesignFromSelection();
  EXPECT_EQ(Main->DiameterIndex, 5);
  EXPECT_EQ(Right->DiameterIndex, 6);
  EXPECT_EQ(Left->DiameterIndex, 4);
  for (auto& p : Net->Paths)
    EXPECT_FALSE(p->DesignLock);
}

TEST_F(DesignTest, SideBuildingWayComesLastAgainstItsFixedLimit)
{
  // A 2 m line to a tee, two 20 m branches of 3.5 m³/h, the right one a
  // side building's; riser limit 0.5 (0.48 with the margin). The ordinary
  // way: DN25/DN25 loses 0.1714 + 0.468, DN32/DN25 0.0412 + 0.468, both
  // above 0.48; DN32/DN32 0.0412 + 0.13 holds. The side-building way is
  // held to 0.98: 0.0412 + 0.468 keeps its branch at DN25.
  Project.RiserLimit = 0.5;
  TPipePath* main = Run(Root, 1, 0, 2);
  TPipePath* left = Run(main->Knot2, 1, 1, 20);
  TPipePath* right = Run(main->Knot2, 1, -1, 20);
  Flow(left, 3.5);
  TVane* side = Vane(right, 4);
  side->SideUnitCount = 0;
  side->ExtraFlow = 3.5;
  Net->Recalculate(false, false);
  ASSERT_DOUBLE_EQ(Net->GetLineFlow(main->LineNo), 7);
  ASSERT_DOUBLE_EQ(Net->GetLineFlow(right->LineNo), 3.5);
  Net->AutoDesign();
  EXPECT_EQ(main->DiameterIndex, 3);
  EXPECT_EQ(left->DiameterIndex, 3);
  EXPECT_EQ(right->DiameterIndex, 2);
}

TEST_F(DesignTest, LocksReachEverythingButTheSubtreeBelowTheSelection)
{
  TPipePath* a = Run(Root, 1, 0, 5);
  TPipePath* b = Run(a->Knot2, 2, 0, 5);
  TPipePath* c = Run(b->Knot2, 3, 0, 5);
  TPipePath* side = Run(a->Knot2, 1, 1, 5);
  Net->Recalculate(false, false);
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = Net->IndexOfPath(b);
  Net->LockUpToSelection();
  EXPECT_TRUE(a->DesignLock);
  EXPECT_TRUE(b->DesignLock);
  EXPECT_TRUE(side->DesignLock);
  EXPECT_FALSE(c->DesignLock);
  Net->ClearDesignLocks();
  EXPECT_FALSE(a->DesignLock);
}

TEST_F(DesignTest, RaisingStepEndsOnLockedOrLargestLines)
{
  // Two lines in a row; a way of both.
  TPipePath* a = Run(Root, 1, 0, 5);
  TPipePath* b = Run(a->Knot2, 1, 1, 5);
  Run(a->Knot2, 1, -1, 5);
  Flow(b, 3);
  Net->Recalculate(false, false);
  THatWay way(Net.get());
  way.Lines = {a->LineNo, b->LineNo};
  struct Case {
    const char* Name;
    uint8_t SizeA, SizeB;
    bool LockA, LockB;
    bool Made;
    uint8_t AfterA, AfterB;
  };
  const Case cases[] = {
      {"the smaller later line goes up", 4, 2, false, false, true, 4, 3},
      {"the first line goes up when none is smaller", 3, 3, false, false, true, 4, 3},
      {"the last raise to the largest size ends the raising", 6, 7, false, false, false, 7, 7},
      {"everything locked: no step", 3, 2, true, true, false, 3, 2},
      {"first line locked and no smaller line", 3, 3, true, false, false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    a->DiameterIndex = c.SizeA;
    b->DiameterIndex = c.SizeB;
    a->DesignLock = c.LockA;
    b->DesignLock = c.LockB;
    int32_t position = 0;
    EXPECT_EQ(Net->RaiseWayStep(way, position), c.Made);
    EXPECT_EQ(a->DiameterIndex, c.AfterA);
    EXPECT_EQ(b->DiameterIndex, c.AfterB);
  }
}

// ---------------------------------------------------------------------------
// In-unit design
// ---------------------------------------------------------------------------

// A flat's consumption valve at the end of a 5 m line; behind it a meter
// (when asked) and a 3 m in-unit line to an appliance or a declared flow.
struct InUnitNetwork : DesignTest {
  TPipePath *Riser = nullptr, *Inner = nullptr;
  TCounter* Meter_ = nullptr;
  void Build(bool Metered)
  {
    Reset();
    Meter_ = nullptr;
    Riser = Run(Root, 1, 0, 5);
    Vane(Riser, 1);
    TPipeKnot* from = Riser->Knot2;
    if (Metered) {
      TPipePath* toMeter = Run(from, 2, 0, 1);
      Meter_ = Meter(toMeter);
      from = Meter_->OutputKnot;
    } else {
      Run(from, 2, -1, 1); // a branch, so that the in-unit line starts at the valve
    }
    Inner = Run(from, 3, 1, 3);
  }
  int32_t InnerLine() const { return Inner->LineNo; }
  THatWay* InnerWay()
  {
    for (auto& w : Net->Ways)
      if (w->Kind == 2 && w->GetLastLine() == InnerLine())
        return w.get();
    return nullptr;
  }
};

TEST_F(InUnitNetwork, SizesFromTheFlowAtTheThresholds)
{
  struct Case {
    const char* Name;
    bool Metered, Copper;
    double Flow;
    uint8_t Expected;
  };
  const Case cases[] = {
      {"steel behind a meter at 1.7", true, false, 1.7, 0},
      {"steel behind a meter at 1.71", true, false, 1.71, 1},
      {"steel behind a meter at 5", true, false, 5, 2},
      {"steel behind a meter at 10", true, false, 10, 3},
      {"steel without a meter takes the smallest riser size", false, false, 1.7, 2},
      {"copper at 3.5", true, true, 3.5, 2},
      {"copper at 4.5", true, true, 4.5, 4},
      {"copper at 10", true, true, 10, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(c.Metered);
    if (Meter_)
      Meter_->CopperInUnit = c.Copper;
    Flow(Inner, c.Flow);
    Net->Recalculate(false, false);
    THatWay* way = InnerWay();
    ASSERT_NE(way, nullptr);
    ASSERT_DOUBLE_EQ(Net->GetLineFlow(InnerLine()), c.Flow);
    ASSERT_EQ(Net->IsLineCopper(InnerLine()), c.Copper);
    Inner->DiameterIndex = 0;
    Net->SizeInUnitWay(*way);
    EXPECT_EQ(Inner->DiameterIndex, c.Expected);
  }
}

TEST_F(InUnitNetwork, LastLineLowersByApplianceClass)
{
  struct Case {
    const char* Name;
    int32_t Class;
    uint8_t Size;
    bool Lowered;
  };
  const Case cases[] = {
      {"stove down to DN15", 4, 1, true},
      {"combi not below DN20", 2, 1, false},
      {"combi from DN25", 2, 2, true},
      {"water heater not below DN20", 3, 1, false},
      {"cooker down to DN15", 5, 1, true},
      {"no appliance", 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(true);
    if (c.Class == 4)
      Appliance<TSoba>(Inner, 5000);
    else if (c.Class == 2)
      Appliance<TKombi>(Inner, 20000);
    else if (c.Class == 3)
      Appliance<TSofben>(Inner, 20000);
    else if (c.Class == 5)
      Appliance<TOcak>(Inner, 7740);
    else
      Flow(Inner, 1);
    Net->Recalculate(false, false);
    ASSERT_EQ(Net->GetLineApplianceClass(InnerLine()), c.Class);
    THatWay* way = InnerWay();
    ASSERT_NE(way, nullptr);
    Inner->DiameterIndex = c.Size;
    EXPECT_EQ(Net->TryLowerLastLine(*way), c.Lowered);
    EXPECT_EQ(Inner->DiameterIndex, c.Lowered ? c.Size - 1 : c.Size);
  }
}

TEST_F(InUnitNetwork, LoweredLastLineGoesBackAboveTheLimit)
{
  // A combi (2.7 m³/h) at the end of the in-unit line: DN25 loses 0.0146
  // mbar/m, DN20 0.0471. Over 20 m DN20 would lose 0.942 (above 0.8): the
  // line goes back to DN25; over 5 m (0.2355) it stays DN20.
  struct Case {
    const char* Name;
    double Metres;
    uint8_t Expected;
  };
  const Case cases[] = {{"20 m", 20, 2}, {"5 m", 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(true);
    Inner->UserLength = c.Metres * 1000;
    Appliance<TKombi>(Inner, 20000);
    Net->Recalculate(false, false);
    ASSERT_DOUBLE_EQ(Net->GetLineFlow(InnerLine()), 2.7);
    Inner->DiameterIndex = 2;
    Net->LowerInUnitWays();
    EXPECT_EQ(Inner->DiameterIndex, c.Expected);
  }
}

TEST_F(InUnitNetwork, DesignFromTheSegmentBeforeAMeterSizesOnlyBehindIt)
{
  // The segment ending at the meter is selected: the in-unit design runs
  // with it and everything above locked. The combi's line (2.7 m³/h behind
  // a meter) grows from DN15 to DN20 and cannot go lower.
  Build(true);
  Appliance<TKombi>(Inner, 20000);
  Net->Recalculate(false, false);
  TPipePath* toMeter = Net->FindPathEndingAt(Meter_->GetKnot());
  Riser->DiameterIndex = 6;
  toMeter->DiameterIndex = 5;
  Inner->DiameterIndex = 0;
  Net->SelectionKind = pskPath;
  Net->SelectionIndex = Net->IndexOfPath(toMeter);
  Net->DesignFromSelection();
  EXPECT_EQ(Riser->DiameterIndex, 6);
  EXPECT_EQ(toMeter->DiameterIndex, 5);
  EXPECT_EQ(Inner->DiameterIndex, 1);
}

} // namespace
