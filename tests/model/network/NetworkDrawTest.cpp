// The network drawn on a plan: pixels of a 200 x 200 image at four pixels
// per plan unit (plan Y runs down the image), and the regions the drawing keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QString>

#include "cad/control/TVRDrawing.h"
#include "model/devices/TInfoLabel.h"
#include "platform/FormatSettings.h"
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

TEST_F(NetworkDrawTest, IsoOffsetsGoDownFromTheEndKnotThroughALineRegulatorOncePerKnot)
{
  // root (5, 25) -> a (15, 25) with a line regulator (output o) -> b (25, 25);
  // b -> c (35, 25) and b -> d (25, 35); c -> d meets d again.
  TPipePath* ra = To(Root, 15, 25);
  TPipeKnot* o = Add<TRegulatorX>(ra)->OutKnot();
  ASSERT_NE(o, nullptr);
  TPipePath* ob = To(o, 25, 25);
  TPipePath* bc = To(ob->Knot2, 35, 25);
  TPipePath* bd = To(ob->Knot2, 25, 35);
  Path(bc->Knot2, bd->Knot2);
  ra->AddIsoOffsetDownstream(1, 2, 3);
  ob->AddIsoOffsetDownstream(10, 0, 0);
  EXPECT_EQ(ra->Knot2->Position(), (TDoublePoint{15, 25, 50})); // the knots stay where they are
  const struct {
    const char* Name;
    TPipeKnot* Knot;
    double X, Y, Z;
  } cases[] = {
      {"the root stays", Root, 0, 0, 0},         {"a", ra->Knot2, 1, 2, 3},
      {"the regulator's output", o, 1, 2, 3},    {"b", ob->Knot2, 11, 2, 3},
      {"c", bc->Knot2, 11, 2, 3},                {"d, reached twice", bd->Knot2, 11, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Knot->IsoPlanShiftX, c.X);
    EXPECT_EQ(c.Knot->IsoPlanShiftY, c.Y);
    EXPECT_EQ(c.Knot->IsoHeight, c.Z);
  }
}

TEST_F(NetworkDrawTest, OutletStubEndLiesAcrossTheLeadAwayFromTheNearestWall)
{
  // The lead runs from RunStart to the riser point End; the + side is
  // (-dy, dx) x 3.5. The wall nearest to the lead's middle, shortened by 4 at
  // both ends when longer than 8, turns the stub to the - side when the +
  // stub meets it.
  struct TWall {
    double X1, Y1, X2, Y2;
  };
  const struct {
    const char* Name;
    TDoublePoint RunStart, End;
    std::vector<TWall> Walls;
    bool OnValvePlan; // the walls on the valve's plan, none on the network's
    TDoublePoint Expected;
  } cases[] = {
      {"no wall: the + side", DoublePoint(5, 25), DoublePoint(25, 25), {}, false, DoublePoint(25, 28.5)},
      {"a wall across the + stub", DoublePoint(5, 25), DoublePoint(25, 25), {{0, 27, 50, 27}}, false,
       DoublePoint(25, 21.5)},
      {"the stub's end on the wall", DoublePoint(5, 25), DoublePoint(25, 25), {{0, 28.5, 50, 28.5}}, false,
       DoublePoint(25, 21.5)},
      {"a wall on the - side", DoublePoint(5, 25), DoublePoint(25, 25), {{0, 23, 50, 23}}, false,
       DoublePoint(25, 28.5)},
      {"the wall's shortened end passes the stub", DoublePoint(5, 25), DoublePoint(25, 25), {{22, 27, 40, 27}},
       false, DoublePoint(25, 28.5)},
      {"a short wall keeps its ends", DoublePoint(5, 25), DoublePoint(25, 25), {{23, 27, 29, 27}}, false,
       DoublePoint(25, 21.5)},
      {"only the nearest wall counts", DoublePoint(5, 25), DoublePoint(25, 25), {{0, 23, 50, 23}, {0, 27.5, 50, 27.5}},
       false, DoublePoint(25, 28.5)},
      {"a lead down the plan: + is -x", DoublePoint(25, 5), DoublePoint(25, 25), {}, false, DoublePoint(21.5, 25)},
      {"a lead down the plan, wall on the -x side", DoublePoint(25, 5), DoublePoint(25, 25), {{23, 0, 23, 50}},
       false, DoublePoint(28.5, 25)},
      {"no lead: along +x", DoublePoint(25, 25), DoublePoint(25, 25), {}, false, DoublePoint(25, 28.5)},
      {"the valve's own plan", DoublePoint(5, 25), DoublePoint(25, 25), {{0, 27, 50, 27}}, true,
       DoublePoint(25, 21.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    FakeNetPlan walls;
    for (const TWall& w : c.Walls)
      walls.Wall(w.X1, w.Y1, w.X2, w.Y2);
    TPipePath* s = To(Root, c.End.X, c.End.Y);
    Net->Net = c.OnValvePlan ? nullptr : &walls;
    if (c.OnValvePlan) {
      s->EndFitting = Vane(s, 0);
      s->EndFitting->Net = &walls;
    }
    const TDoublePoint got = Net->GetOutletStubEnd(s, c.RunStart, c.End);
    EXPECT_NEAR(got.X, c.Expected.X, 1e-9);
    EXPECT_NEAR(got.Y, c.Expected.Y, 1e-9);
    Net->Net = nullptr;
  }
  // Without any plan the + side.
  Restart();
  Net->Net = nullptr;
  TPipePath* s = To(Root, 25, 25);
  EXPECT_EQ(Net->GetOutletStubEnd(s, DoublePoint(5, 25), DoublePoint(25, 25)), DoublePoint(25, 28.5));
  Net->Net = Plan.get();
}

TEST_F(NetworkDrawTest, OpenOutletsDrawTheirStubSolidOnSheetsAndDottedOnThePlan)
{
  // A riser at (25, 25) fed from (5, 25) with a valve and nothing after it:
  // the stub runs 3.5 units to the + side of the lead, (25, 28.5).
  const struct {
    const char* Name;
    bool Sheet, Leaving, Device;
    bool Stub, Solid;
  } cases[] = {
      {"sheet: a solid stub", true, false, false, true, true},
      {"plan: a dotted stub after the riser symbol", false, false, false, true, false},
      {"a segment leaves the riser: no stub", true, true, false, false, false},
      {"a device at the end: no stub", true, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    TPipePath* r = Riser(30);
    if (c.Leaving)
      Flow(To(r->Knot2, 25, 5, 80), 2.0);
    if (c.Device)
      Meter(r);
    Net->Recalculate(true, false);
    Net->SheetMode = c.Sheet;
    Net->OutletSize = 1; // a circle of radius 1.2 on the plan
    Net->SheetRiserCircle = 2.4;
    Draw();
    EXPECT_EQ(r->StubDrawn, c.Stub);
    ASSERT_TRUE(r->Regions[0]);
    EXPECT_EQ(r->Regions[0]->Contains(Px(25), Px(28)), c.Stub);
    if (!c.Stub)
      continue;
    EXPECT_EQ(r->StubEnd.X, 25);
    EXPECT_EQ(r->StubEnd.Y, 28.5);
    // Beyond the circle (radius 1.2) the stub shows; on the plan its pen is
    // dotted (style 2, two pixels wide).
    int set = 0;
    for (int y = Px(25 + 1.2) + 2; y < Px(28.5); ++y)
      set += B().Set(Px(25), y) ? 1 : 0;
    EXPECT_GT(set, 0);
    EXPECT_EQ(At(25, 24.4), 0xF8F8F8); // the circle, beside the stub
    bool dotted = false;
    for (const QString& call : B().Canvas.Calls())
      dotted = dotted || call.startsWith(QStringLiteral("SetPen 2 2 "));
    EXPECT_EQ(dotted, !c.Solid);
  }
}

TEST_F(NetworkDrawTest, ReductionAndValveSizeHeads)
{
  // A level segment from the root (5, 25) to (45, 25), four pixels a unit:
  // the reduction head lies between 1 and 2.8 units from the start, the
  // valve-size head between 6.5 and 4.5 units back from the end (length 1.8
  // is 7 pixels, width 0.6 is 2 either side).
  const QString toEnd = QStringLiteral("Polygon 24 98 31 100 24 102");
  const QString toStart = QStringLiteral("Polygon 31 98 24 100 31 102");
  const QString valveSmaller = QStringLiteral("Polygon 155 98 162 100 155 102");
  const QString valveLarger = QStringLiteral("Polygon 161 98 154 100 161 102");
  const struct {
    const char* Name;
    int32_t Reductions;
    bool Widens, Box;
    int32_t Valve;
    std::vector<QString> Heads;
  } cases[] = {
      {"no marks", 0, false, false, 0, {}},
      {"a narrowing points to the end", 1, false, false, 0, {toEnd}},
      {"a widening points to the start", 1, true, false, 0, {toStart}},
      {"the service box's reduction alone: one head", 1, false, true, 0, {toEnd}},
      {"the service box's and another: two heads at one place", 2, false, true, 0, {toEnd, toEnd}},
      {"a smaller valve points to the end", 0, false, false, 1, {valveSmaller}},
      {"a larger valve points to the start", 0, false, false, 2, {valveLarger}},
      {"an unknown valve mark draws nothing", 0, false, false, 3, {}},
      {"both marks", 1, true, false, 1, {toStart, valveSmaller}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    TPipePath* s = Level(45, 25);
    Net->Recalculate(true, false);
    s->FittingCounts[0] = c.Reductions;
    s->ReductionWidens = c.Widens;
    s->BoxReduction = c.Box;
    s->ValveReduction = c.Valve;
    Draw();
    std::vector<QString> heads;
    for (const QString& call : B().Canvas.Calls())
      if (call.startsWith(QStringLiteral("Polygon ")))
        heads.push_back(call);
    EXPECT_EQ(heads, c.Heads);
  }
  // The reduction head only where the feeding segment does not branch.
  Restart();
  TPipePath* ra = Level(15, 25);
  TPipePath* ab = To(ra->Knot2, 45, 25);
  TPipePath* ac = To(ra->Knot2, 15, 45);
  Flow(ab, 1.0);
  Flow(ac, 1.0);
  Net->Recalculate(true, false);
  for (const auto& p : Net->Paths) {
    p->FittingCounts[0] = 0;
    p->ValveReduction = 0;
  }
  ab->FittingCounts[0] = 1;
  Draw();
  EXPECT_EQ(B().Canvas.Count(QStringLiteral("Polygon")), 0);
}

TEST_F(NetworkDrawTest, DrawInDetailFiltersBySheetFlagAndStoreyAndKeepsTheDetailRegion)
{
  // Storey band 0-100: "here" and "hidden" on the storey, "above" over it;
  // "hidden" is left out of the isometric scheme.
  Net->StoreyFilter = true;
  Plan->BottomLevel = 0;
  Plan->TopLevel = 100;
  TPipePath* here = To(Root, 45, 25);
  TPipePath* hidden = To(Root, 5, 45);
  TPipePath* above = To(Knot(10, 10, 150), 40, 10, 150);
  hidden->Included = false;
  const struct {
    const char* Name;
    bool Detail;
    int32_t ViewMode;
    bool Here, Hidden, Above;
  } cases[] = {
      {"plan drawing", false, 0, true, true, false},
      {"detail: every storey, only the scheme's segments", true, 0, true, false, true},
      {"detail in view mode 3: the storey's scheme segments", true, 3, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TPipePath* s : {here, hidden, above}) {
      s->Regions = {};
      s->DetailRegion.reset();
    }
    Net->ProjectViewMode = c.ViewMode;
    Clear();
    Net->DrawInDetail(B().Engine, c.Detail);
    EXPECT_EQ(Net->DetailMode, 0);
    const struct {
      TPipePath* Path;
      bool Drawn;
    } paths[] = {{here, c.Here}, {hidden, c.Hidden}, {above, c.Above}};
    for (const auto& p : paths) {
      EXPECT_EQ(p.Path->DetailRegion.has_value(), c.Detail && p.Drawn);
      EXPECT_EQ(p.Path->Regions[0].has_value(), !c.Detail && p.Drawn);
    }
  }
  // The detail drawing keeps the device pixels of the segment's ends.
  EXPECT_EQ(here->DetailStart, (TPoint{Px(5), Px(25)}));
  EXPECT_EQ(here->DetailEnd, (TPoint{Px(45), Px(25)}));
  ASSERT_TRUE(here->DetailRegion);
  EXPECT_TRUE(here->DetailRegion->Contains(Px(25), Px(25)));
}

TEST_F(NetworkDrawTest, DrawHandlesFillsTheSelectionAndLabelsASelectedSegment)
{
  Net->StoreyFilter = true;
  Plan->BottomLevel = 0;
  Plan->TopLevel = 100;
  Net->MapScale = 50; // 40 units are 2 m; the user length 2.5 m wins
  TPipePath* level = Level(45, 25);
  TPipePath* upstairs = To(Knot(10, 10, 150), 40, 10, 150);
  TCounter* meter = Meter(level);
  TVane* valve = Vane(level, 0);
  level->UserLength = 2500;
  const TRegion band = TRegion::Rect(20, 96, 180, 104);
  const TRegion symbol = TRegion::Rect(10, 10, 20, 20);
  const TRegion select = TRegion::Rect(30, 30, 40, 40);
  const TRegion note = TRegion::Rect(50, 50, 70, 60);
  level->Regions[0] = band;
  upstairs->Regions[0] = band;
  meter->SymbolRegion = symbol;
  meter->SelectRegion = select;
  valve->SymbolRegion = symbol;
  TInfoLabel* caption = level->Captions[0].get();
  caption->Region = note;
  auto indexOf = [&](const auto& List, const auto* Item) {
    for (size_t i = 0; i < List.size(); ++i)
      if (&*List[i] == Item)
        return static_cast<int32_t>(i);
    return -1;
  };
  const auto fill = [](const TRegion& R) {
    const TRect b = R.Bounds();
    return QStringLiteral("FillRegion %1 %2 %3 %4").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
  };
  const QString length = FloatToStr(2.5) + QStringLiteral(" m");
  const struct {
    const char* Name;
    uint8_t Kind;
    int32_t Index;
    QString Fill; // empty: nothing filled
    bool Label;
  } cases[] = {
      {"a part: its selection region", pskPart, indexOf(Net->Parts, meter), fill(select), false},
      {"a part without one: its symbol region", pskPart, indexOf(Net->Parts, valve), fill(symbol), false},
      {"a part past the list", pskPart, static_cast<int32_t>(Net->Parts.size()), QString(), false},
      {"a caption", pskCaption, indexOf(Net->Captions, caption), fill(note), false},
      {"a segment: its band and its length", pskPath, indexOf(Net->Paths, level), fill(band), true},
      {"a segment on another storey", pskPath, indexOf(Net->Paths, upstairs), QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->SelectionKind = c.Kind;
    Net->SelectionIndex = c.Index;
    Clear();
    Net->DrawHandles(B().Engine, false);
    EXPECT_EQ(B().Canvas.Last(QStringLiteral("FillRegion")), c.Fill);
    // The brush of the fill: red.
    QString brush;
    for (const QString& call : B().Canvas.Calls()) {
      if (call.startsWith(QStringLiteral("SetBrush ")))
        brush = call;
      if (call.startsWith(QStringLiteral("FillRegion "))) {
        EXPECT_TRUE(brush.startsWith(QStringLiteral("SetBrush ") + ColorText(clRed))) << brush.toStdString();
      }
    }
    bool labelled = false;
    for (const QString& call : B().Canvas.Calls())
      labelled = labelled || call.endsWith(QLatin1Char(' ') + length);
    EXPECT_EQ(labelled, c.Label);
  }
}

TEST_F(NetworkDrawTest, ExtensionTargetsDrawWhileTheHandlesBlink)
{
  // The active knot is the root (5, 25); the target lies 30 units right of it.
  TVRDrawing drawing;
  Net->Drawing = &drawing;
  Net->ActiveKnot = Root;
  Net->TargetPoints = {DoublePoint(35, 25)};
  const struct {
    const char* Name;
    bool Blink, Move;
    uint8_t Detail;
    TColor Head;
  } cases[] = {
      {"moving the knot: green", true, true, 0, clGreen},
      {"laying a segment: red", true, false, 0, clRed},
      {"no blink: nothing", false, false, 0, clWhite},
      {"the detail window: nothing", true, false, 1, clWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Blink)
      drawing.StartHandleBlink();
    Net->MoveMode = c.Move;
    Net->DetailMode = c.Detail;
    Net->TargetRegions.clear();
    Clear();
    Net->DrawHandles(B().Engine, false);
    drawing.StopHandleBlink();
    Net->DetailMode = 0;
    const bool drawn = c.Head != clWhite;
    // The head (4 long) ends at the target; the red cross (1.5 each way) on it.
    EXPECT_EQ(At(32.5, 25), c.Head);
    EXPECT_EQ(At(35, 26), drawn ? clRed : clWhite);
    ASSERT_EQ(Net->TargetRegions.size(), drawn ? 1U : 0U);
    if (drawn) {
      ASSERT_TRUE(Net->TargetRegions[0]);
      EXPECT_TRUE(Net->TargetRegions[0]->Contains(Px(32.5), Px(25)));
    }
  }
  Net->Drawing = nullptr;
}

TEST_F(NetworkDrawTest, ClearMarksLeavesOnlyTheConsumptionValveKnotsMarked)
{
  TPipePath* a = Level(15, 25);
  TPipePath* b = To(a->Knot2, 25, 25);
  TVane* consumption = Vane(b, 1);
  Meter(a); // its output knot is Fixed
  for (const auto& k : Net->Knots) {
    k->Fixed = k->Visited = k->Looped = k->HasDevice = k->MeterTurn = true;
    k->StartMark = 1;
  }
  for (const auto& s : Net->Paths)
    s->Protected = true;
  for (const auto& p : Net->Parts)
    p->Marked = true;
  Net->ClearMarks();
  for (const auto& k : Net->Knots) {
    SCOPED_TRACE(Net->IndexOfKnot(k.get()));
    EXPECT_FALSE(k->Fixed);
    EXPECT_FALSE(k->Visited);
    EXPECT_FALSE(k->Looped);
    EXPECT_FALSE(k->MeterTurn);
    EXPECT_EQ(k->HasDevice, k.get() == consumption->GetKnot());
    EXPECT_EQ(k->StartMark, 1); // a stored value, no mark
  }
  for (const auto& s : Net->Paths)
    EXPECT_FALSE(s->Protected);
  for (const auto& p : Net->Parts)
    EXPECT_FALSE(p->Marked);
}

TEST_F(NetworkDrawTest, FindVaneNearPointTakesTheFirstValveOfThePlanWithinThreeUnits)
{
  FakeNetPlan other;
  TPipePath* s1 = To(Root, 10, 10);
  TPipePath* s2 = To(s1->Knot2, 14, 10);
  TPipePath* s3 = To(Root, 25, 10, 150); // on another storey
  TPipePath* s4 = To(Root, 40, 40);
  TVane* first = Vane(s1, 1);
  TVane* second = Vane(s2, 0);
  TVane* high = Vane(s3, 1);
  TVane* elsewhere = Vane(s4, 1);
  Meter(s4)->Net = Plan.get(); // no valve: never found
  for (TVane* v : {first, second, high})
    v->Net = Plan.get();
  elsewhere->Net = &other;
  const struct {
    const char* Name;
    const TNet* On;
    TDoublePoint At;
    const TVane* Expected;
  } cases[] = {
      {"on the knot", Plan.get(), DoublePoint(10, 10), first},
      {"3 units away", Plan.get(), DoublePoint(7, 10), first},
      {"just over 3 units", Plan.get(), DoublePoint(6.99, 10), nullptr},
      {"both near: the first in the list", Plan.get(), DoublePoint(12, 10), first},
      {"nearer the second, the first within 3", Plan.get(), DoublePoint(13, 10), first},
      {"only the second", Plan.get(), DoublePoint(15, 11), second},
      {"plan distance only: a knot on another storey", Plan.get(), DoublePoint(25, 12), high},
      {"another plan's valve", &other, DoublePoint(40, 41), elsewhere},
      {"not on this plan", Plan.get(), DoublePoint(40, 40), nullptr},
      {"no plan", nullptr, DoublePoint(10, 10), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Net->FindVaneNearPoint(c.On, c.At), c.Expected);
  }
}

} // namespace

