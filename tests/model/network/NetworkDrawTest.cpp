// The network drawn on a plan: pixels of a 200 x 200 image at four pixels
// per plan unit (plan Y runs down the image), and the regions the drawing keeps.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/cad/foundation/EngineBench.h"
#include "tests/model/network/CalcFixture.h"

namespace {

constexpr double kScale = 4.0;

/// A line label that counts its draws.
class TCountingLabel : public THatLabel {
public:
  using THatLabel::THatLabel;
  int Drawn = 0;
  void Draw(TVRDrawEngine&, bool, bool, uint8_t) override { ++Drawn; }
};

struct NetworkDrawTest : CalcTest {
  std::unique_ptr<EngineBench> Fresh = std::make_unique<EngineBench>(kScale);
  EngineBench& B() const { return *Fresh; }
  NetworkDrawTest()
  {
    Net->Net = Plan.get();
    Net->StoreyFilter = false; // every segment on the storey drawn
    Root->X = 5;
    Root->Y = 25;
  }
  /// An emptied network with its root at (5, 25).
  void Restart()
  {
    Reset();
    Net->Net = Plan.get();
    Root->X = 5;
    Root->Y = 25;
  }
  /// Device pixel of a plan point.
  static int Px(double V) { return static_cast<int>(std::lround(V * kScale)); }
  TColor At(double X, double Y) const { return B().At(Px(X), Px(Y)); }
  bool Set(double X, double Y) const { return B().Set(Px(X), Px(Y)); }
  /// Some pixel within one pixel of the plan point is set.
  bool SetNear(double X, double Y) const
  {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (B().Set(Px(X) + dx, Px(Y) + dy))
          return true;
    return false;
  }
  /// A new white image.
  void Clear() { Fresh = std::make_unique<EngineBench>(kScale); }
  void Draw(bool Greyed = false)
  {
    Clear();
    Net->Draw(B().Engine, Greyed);
  }
  /// A level segment from the root to (X, Y) with a flow, numbered.
  TPipePath* Level(double X, double Y)
  {
    TPipePath* s = To(Root, X, Y);
    Flow(s, 2.0);
    return s;
  }
  /// A riser from a level segment's end (25, 25) up or down by DZ, fed with a flow.
  TPipePath* Riser(double DZ)
  {
    TPipePath* lead = To(Root, 25, 25);
    TPipePath* r = To(lead->Knot2, 25, 25, 50 + DZ);
    Flow(r, 2.0);
    return r;
  }
};

TEST_F(NetworkDrawTest, FlowArrowsSitAtTheEndTheGasFlowsTo)
{
  // The root at either end: the head at the far end, none at the root.
  const struct {
    const char* Name;
    double RootX, EndX;
    bool Arrows;
  } cases[] = {{"to the right", 5, 45, true}, {"to the left", 45, 5, true}, {"arrows off", 5, 45, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Net->Net = Plan.get();
    Root->X = c.RootX;
    Root->Y = 25;
    TPipePath* s = Level(c.EndX, 25);
    Net->ShowFlowArrows = c.Arrows;
    Net->Recalculate(true, false);
    Draw();
    const double back = c.EndX > c.RootX ? -2.5 : 2.5; // 2.5 units back from a point, across 0.7
    EXPECT_EQ(Set(c.EndX + back, 25.7), c.Arrows);
    EXPECT_FALSE(Set(c.RootX - back, 25.7));
    EXPECT_EQ(At(25, 25), clBlack);
    // The plan region is the band around the line.
    ASSERT_TRUE(s->Regions[0]);
    EXPECT_TRUE(s->Regions[0]->Contains(Px(25), Px(25) + 2));
    EXPECT_FALSE(s->Regions[0]->Contains(Px(25), Px(25) + 6));
  }
}

TEST_F(NetworkDrawTest, LineStylesBuriedUserLengthSlopedProtectedAndZeroFlow)
{
  // One segment from (5, 25) to (X, 25) at elevation Z per case; Row: every
  // pixel of the line from x = 6 to x = X - 4 is set (else some are clear).
  const struct {
    const char* Name;
    double X, Z;
    bool Buried, Protected, WithFlow;
    double UserLength;
    TColor Colour;
    bool Row;
  } cases[] = {
      {"plain", 45, 50, false, false, true, 0, clBlack, true},
      {"buried: dashes", 45, 50, true, false, true, 0, clBlack, false},
      {"sloped: green", 45, 60, false, false, true, 0, 0x008000, true},
      {"protected: red", 45, 50, false, true, true, 0, clRed, true},
      {"no flow: red", 45, 50, false, false, false, 0, clRed, true},
      {"sloped without flow: red", 45, 60, false, false, false, 0, clRed, true},
      {"user length: a break", 15, 50, false, false, true, 5000, clBlack, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    TPipePath* s = To(Root, c.X, 25, c.Z);
    if (c.WithFlow)
      Flow(s, 2.0);
    Net->Recalculate(true, false);
    s->Buried = c.Buried;
    s->Protected = c.Protected;
    s->UserLength = c.UserLength;
    Draw();
    EXPECT_EQ(At(7, 25), c.Colour);
    int clear = 0;
    for (int x = Px(6); x <= Px(c.X - 4); ++x)
      clear += B().Set(x, Px(25)) ? 0 : 1;
    EXPECT_EQ(clear == 0, c.Row);
  }
}

TEST_F(NetworkDrawTest, AUserLengthBreaksTheLineAtItsMiddle)
{
  // 10 units: two pieces of 3.5, a gap of 3 closed by two strokes across.
  TPipePath* s = Level(15, 25);
  Net->Recalculate(true, false);
  s->UserLength = 5000;
  Draw();
  for (double x : {6.0, 8.0, 12.0, 14.0})
    EXPECT_TRUE(Set(x, 25)) << x;
  for (double x : {9.25, 10.0, 10.75})
    EXPECT_FALSE(Set(x, 25)) << x;
  for (double x : {8.5, 11.5}) {
    EXPECT_TRUE(SetNear(x, 24)) << x;
    EXPECT_TRUE(SetNear(x, 26)) << x;
  }
}

TEST_F(NetworkDrawTest, GreyedDrawingIsSilverAndATraceDrawnTwiceLeavesNoMark)
{
  TPipePath* dry = To(Root, 45, 25); // no flow: red when not greyed
  TPipePath* r = Riser(30);
  Flow(To(Root, 5, 45, 60), 2.0); // sloped: silver too
  Net->Recalculate(true, false);
  Root->Looped = true;
  Net->ShowFlowArrows = true;
  Draw(true);
  EXPECT_EQ(At(30, 25), clSilver);
  EXPECT_EQ(At(5, 35), clSilver);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const TColor c = B().At(x, y);
      ASSERT_TRUE(c == clWhite || c == clSilver || c == 0xF8F8F8 || c == clRed) << x << "," << y;
    }
  // Trace: green XOR; a second draw takes every pixel back.
  Net->Mode = 0;
  Clear();
  Net->Draw(B().Engine, false);
  EXPECT_GT(B().CountSet(), 0);
  Net->Draw(B().Engine, false);
  EXPECT_EQ(B().CountSet(), 0);
  (void)dry;
  (void)r;
}

TEST_F(NetworkDrawTest, RiserSymbolsAtEachSymbolSizeAndOnSheets)
{
  // A riser at (25, 25) fed from the left, continuing up the image; its tick
  // (direction 3) runs down to the left, the circle fills with 0xF8F8F8.
  const struct {
    const char* Name;
    int32_t Size;
    bool Sheet;
    double T1, R;
  } cases[] = {{"small", 1, false, 3.0, 1.2},
               {"medium", 2, false, 4.5, 2.2},
               {"large", 3, false, 6.0, 3.2},
               {"sheet", 2, true, 3.0, 2.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    TPipePath* r = Riser(30);
    Flow(To(r->Knot2, 25, 5, 80), 2.0);
    Net->Recalculate(true, false);
    Net->OutletSize = c.Size;
    Net->SheetMode = c.Sheet;
    Net->SheetRiserCircle = 4.4;
    Draw();
    EXPECT_EQ(At(25, 25 + c.R - 0.5), 0xF8F8F8);
    EXPECT_FALSE(Set(25, 25 + c.R + 0.6));
    const double d = (c.R + c.T1 * std::sqrt(2.0)) / 2 / std::sqrt(2.0);
    EXPECT_TRUE(SetNear(25 - d, 25 + d));
    EXPECT_FALSE(SetNear(25 + d, 25 + d));
    ASSERT_TRUE(r->Regions[0]);
    EXPECT_TRUE(r->Regions[0]->Contains(Px(25), Px(25)));
  }
}

TEST_F(NetworkDrawTest, RiserTicksPointUpForRisingAndDownForFallingSegments)
{
  for (double dz : {30.0, -30.0}) {
    SCOPED_TRACE(dz);
    Restart();
    TPipePath* r = Riser(dz);
    Flow(To(r->Knot2, 25, 5, 50 + dz), 2.0);
    Net->Recalculate(true, false);
    Net->RiserTicksUpDown = true;
    Draw();
    EXPECT_EQ(r->RiserSymbolPos, 1); // stored back from 3
    const double d = (2.2 + 4.5 * std::sqrt(2.0)) / 2 / std::sqrt(2.0);
    // Up the image (plan -Y) and to the right when rising, down and left when falling.
    EXPECT_EQ(SetNear(25 + d, 25 - d), dz > 0);
    EXPECT_EQ(SetNear(25 - d, 25 + d), dz < 0);
  }
}

TEST_F(NetworkDrawTest, StartKnotCirclesAndLoopMarks)
{
  Project.Addition = true;
  Project.LiveLine = true;
  Level(45, 25);
  Net->Recalculate(true, false);
  TPipeKnot* live = Knot(10, 10, 50);
  TPipeKnot* riser = Knot(35, 10, 50);
  TPipeKnot* loop = Knot(25, 40, 50);
  Net->LiveLineStarts.push_back(live);
  Net->RiserStarts.push_back(riser);
  loop->Looped = true;
  const struct {
    const char* Name;
    bool Sheet, Greyed;
    TColor LiveOutline;
  } cases[] = {{"plan", false, false, clRed}, {"greyed", false, true, clSilver}, {"sheet", true, false, clWhite}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->SheetMode = c.Sheet;
    live->Region.reset();
    Draw(c.Greyed);
    // Radius 2 (8 pixels), pen 2; radius 4 with a silver fill.
    const int x = Px(10) + 8;
    EXPECT_TRUE(B().At(x - 1, Px(10)) == c.LiveOutline || B().At(x, Px(10)) == c.LiveOutline ||
                B().At(x + 1, Px(10)) == c.LiveOutline);
    EXPECT_EQ(At(35, 10), c.Sheet ? clWhite : clSilver);
    EXPECT_EQ(live->Region.has_value(), !c.Sheet);
    EXPECT_EQ(At(25, 40), clRed);
  }
}

TEST_F(NetworkDrawTest, LabelsOfRiserOnlyLinesFollowTheOption)
{
  TPipePath* r = Riser(30);
  Flow(To(r->Knot2, 25, 5, 80), 2.0);
  Net->Recalculate(true, false);
  TPipePath* lead = r->GetFeedingPath();
  ASSERT_NE(lead, nullptr);
  lead->LineNo = 78;
  r->LineNo = 77;
  ASSERT_TRUE(Net->IsRiserOnlyLine(77));
  ASSERT_FALSE(Net->IsRiserOnlyLine(78));
  auto* onRiser = Add<TCountingLabel>(r);
  auto* onLead = Add<TCountingLabel>(lead);
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    Net->ShowRiserOnlyLabels = shown;
    onRiser->Drawn = onLead->Drawn = 0;
    Draw();
    EXPECT_EQ(onRiser->Drawn, shown ? 1 : 0);
    EXPECT_EQ(onLead->Drawn, 1);
  }
}

TEST_F(NetworkDrawTest, MeterShiftsGoUpTheStraightRunAndSpreadDown)
{
  // root (5, 25) -> a (15, 25) -> b (25, 25); a -> c (15, 35) turns off.
  TPipePath* ra = Level(15, 25);
  TPipePath* ab = To(ra->Knot2, 25, 25);
  TPipePath* ac = To(ra->Knot2, 15, 35);
  Net->Recalculate(true, false);
  TCounter* meter = Meter(ab);
  ab->SetMeterShiftUp(meter, 1, 2);
  // Up: a and, through the feeding segment in line, the root; c untouched.
  for (TPipeKnot* k : {ab->Knot1, Root}) {
    EXPECT_EQ(k->MeterShiftX, 1);
    EXPECT_EQ(k->MeterShiftY, 2);
    EXPECT_EQ(k->MeterRef, meter);
  }
  EXPECT_EQ(ac->Knot2->MeterRef, nullptr);
  // Down in any direction: both continuations; a loop back to b ends.
  Path(ac->Knot2, ab->Knot2);
  ra->SpreadMeterShiftDown(meter, 1234.0, 1, 1);
  EXPECT_EQ(ab->Knot1->MeterShiftX, 2); // 1 + 1
  EXPECT_EQ(ac->Knot2->MeterShiftY, 1);
  EXPECT_EQ(ab->Knot2->MeterRef, meter);
}

} // namespace
