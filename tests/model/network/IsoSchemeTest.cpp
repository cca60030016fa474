// The isometric scheme: entry marks, what the scheme holds and where it is
// placed, the segment marks, crossing breaks and the riser ventilation note.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "model/devices/TOrnaLine.h"
#include "model/devices/TPipeFittings.h"
#include "project/HesapTables.h"
#include "tests/model/network/NetworkFakes.h"

namespace {

/// A part that puts one short line at its segment's start into the scheme.
template <class Base>
struct Marking : Base {
  using Base::Base;
  // Replaces whatever figures Base would add with a line one unit long, so a test can tell from
  // the list whether this part was asked to draw and where its segment starts.
  void AddIsoFigures(TVRDrawing* Box, std::vector<std::unique_ptr<TFigure>>& Figures) override
  {
    // The point is taken before BuildIsoFigures moves the scheme to its place on the sheet, so
    // tests that compare the mark afterwards must add the placement themselves.
    const TDoublePoint p = TPipe::GetIsoPoint(Box, this->Path->GetStartKnot());
    Figures.push_back(std::make_unique<TLine>(1, p.X, p.Y, p.X + 1, p.Y, psSolid, clBlack, 0, nullptr, 1, Box));
  }
};

/// A landing whose gas alarm the test sets.
struct AlarmLanding : TNetRegion {
  // Kind is the same for every landing built here, so between two test cases only Alarm can change
  // the outcome.
  explicit AlarmLanding(TNet* Plan, bool AAlarm) : TNetRegion(Plan), Alarm(AAlarm) { Kind = 12; }
  bool Alarm;
  bool HasGasAlarm() override { return Alarm; }
};

// Puts two storeys, 100 to 200 and 200 to 300, on top of the fixture's own and gives the network a
// drawing to project with. Upper and Top own the plans; the storey list is handed plain pointers
// to them.
struct IsoScheme : NetworkFixture {
  TVRDrawing D;
  std::unique_ptr<FakeNetPlan> Upper = std::make_unique<FakeNetPlan>();
  std::unique_ptr<FakeNetPlan> Top = std::make_unique<FakeNetPlan>();
  IsoScheme()
  {
    Project.Storeys.push_back({Upper.get(), 100, 200});
    Project.Storeys.push_back({Top.get(), 200, 300});
    Net->Drawing = &D;
  }
  // The network holds a pointer to D. Members of this struct are destroyed before those of the
  // base, so without the reset Net would outlive the drawing it points to.
  ~IsoScheme() override { Net.reset(); }
  // Gives the expected sheet position of a world point. WorldToIsometric writes its result back
  // into its arguments, which are this function's own copies, so callers can pass constants.
  TDoublePoint Iso(double X, double Y, double Z)
  {
    D.WorldToIsometric(X, Y, Z);
    return DoublePoint(X, Y);
  }
  // Base points are numbered from 1: for a line, 1 is the start and 2 the end.
  static TDoublePoint Start(const TFigure* F) { return F->GetBasePoint(1); }
  static TDoublePoint End(const TFigure* F) { return F->GetBasePoint(2); }
};

// Compares only X and Y, with a tolerance that absorbs rounding in the projection and the later
// shifts.
void ExpectPoint(const TDoublePoint& P, const TDoublePoint& Want)
{
  EXPECT_NEAR(P.X, Want.X, 1e-6);
  EXPECT_NEAR(P.Y, Want.Y, 1e-6);
}

}  // namespace

TEST_F(IsoScheme, KnotPointTakesPlanAndElevationOffsetsBeforeAndTheSheetShiftAfterProjecting)
{
  // The plan shifts give 30 + 5 = 35 and 40 - 7 = 33, the height gives 120 + 15 = 135. Only after
  // that point is projected do the sheet shifts 2 and 3 come on top; adding them earlier would
  // send them through the projection and land elsewhere.
  TPipeKnot* k = Knot(30, 40, 120);
  k->IsoPlanShiftX = 5;
  k->IsoPlanShiftY = -7;
  k->IsoHeight = 15;
  k->IsoShiftX = 2;
  k->IsoShiftY = 3;
  const TDoublePoint p = Iso(35, 33, 135);
  ExpectPoint(TPipe::GetIsoPoint(&D, k), DoublePoint(p.X + 2, p.Y + 3));
}

TEST_F(IsoScheme, EntryMarkStopsAtTheLowestAndTopStorey)
{
  // Z is the height the mark belongs to, Top and Bottom the heights where it should start and end.
  // In the middle storey it reaches 10 both ways, 160 to 140 around 150. In the lowest storey the
  // lower half is dropped, 60 to 50, and in the top storey the upper half, 250 to 240.
  struct Case {
    const char* Name;
    double Z, Top, Bottom;
  };
  for (const Case& c : {Case{"lowest", 50, 60, 50}, Case{"middle", 150, 160, 140}, Case{"top", 250, 250, 240}}) {
    SCOPED_TRACE(c.Name);
    // The knot sits 4 too low and IsoHeight lifts it back to Z, so the expected ends are met only
    // if the mark takes the elevation offset into account.
    TPipeKnot* k = Knot(10, 20, c.Z - 4);
    k->IsoHeight = 4;
    std::vector<std::unique_ptr<TFigure>> figures;
    Net->AddIsoEntryMark(&D, k, figures);
    ASSERT_EQ(figures.size(), 1u);
    auto* mark = dynamic_cast<TOrnaLine*>(figures[0].get());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->PenWidth, 2);
    EXPECT_TRUE(mark->Locked);
    // The mark runs from its upper end to its lower one, so swapping the two ends fails here even
    // though the drawn line would look the same.
    ExpectPoint(Start(mark), Iso(10, 20, c.Top));
    ExpectPoint(End(mark), Iso(10, 20, c.Bottom));
  }
}

TEST_F(IsoScheme, ExcludedSegmentsAddNothingButMetersOnThemStillShowAndTheSchemeIsPlaced)
{
  TPipeKnot* root = Knot(0, 0, 50);
  Net->RootKnot = root;
  TPipeKnot* a = Knot(100, 0, 50);
  TPipeKnot* b = Knot(100, 300, 50);
  TPipePath* shown = Path(root, a);
  TPipePath* hidden = Path(a, b);
  // Only the segment from a to b is excluded. It stays in the network and keeps index 1, which is
  // why shown2 is expected with SegmentIndex 2 further down.
  hidden->Included = false;
  TPipePath* shown2 = Path(a, Knot(100, 0, 150));
  shown2->DisplayNo = 7;
  auto* meter = Net->AddPart(std::make_unique<Marking<TCounter>>(Net.get(), hidden, 0, false, false));
  // The meter and the next valve get the same treatment, a hidden flag on an excluded segment. The
  // meter's mark is expected in the list and the valve's is not, so the type of part alone
  // decides.
  meter->ShowInIso = false;
  auto* valve = Net->AddPart(std::make_unique<Marking<TVane>>(Net.get(), hidden, 0));
  valve->ShowInIso = false;
  Net->AddPart(std::make_unique<Marking<TVane>>(Net.get(), shown, 0));
  Net->RiserStarts.push_back(root);

  std::vector<std::unique_ptr<TFigure>> list;
  list.push_back(std::make_unique<TLine>(1, 0, 0, 1, 1, psSolid, clBlack, 0, nullptr, 1, &D));  // kept as it was
  // Both are filled in by BuildIsoFigures with the size of the placed scheme.
  double width = 0, height = 0;
  Net->BuildIsoFigures(D, list, DoublePoint(40, 0), false, width, height);

  // The entry mark, two segment lines, the meter's and the shown valve's marks, the note.
  ASSERT_EQ(list.size(), 7u);
  // The line that was in the list before the call must still start at the origin: placing moves
  // only the figures the call adds.
  ExpectPoint(Start(list[0].get()), DoublePoint(0, 0));
  std::vector<TOrnaLine*> lines;
  // Entries 1 to 3 are the entry mark and the two segments, so lines[0] is the mark, lines[1] is
  // shown and lines[2] is shown2.
  for (size_t i = 1; i < 4; ++i) {
    lines.push_back(dynamic_cast<TOrnaLine*>(list[i].get()));
    ASSERT_TRUE(lines.back());
  }
  EXPECT_EQ(lines[1]->Segment, shown);
  EXPECT_EQ(lines[1]->SegmentIndex, 0);
  EXPECT_EQ(lines[2]->Segment, shown2);
  EXPECT_EQ(lines[2]->SegmentIndex, 2);
  EXPECT_EQ(lines[2]->LineNumber, 7);

  // The unplaced points: the excluded segment's far end widens nothing.
  const TDoublePoint at = Iso(100, 0, 50), rootAt = Iso(0, 0, 50);
  // In order: the root, the upper end of its entry mark (50 + 10, with no lower half on the lowest
  // storey), the branching knot, the top of shown2, and the far ends of the meter's and the
  // valve's one unit marks. The far end of the excluded segment, at (100, 300, 50), is left out on
  // purpose.
  const std::vector<TDoublePoint> pts = {rootAt, Iso(0, 0, 60), at, Iso(100, 0, 150), DoublePoint(at.X + 1, at.Y),
                                         DoublePoint(rootAt.X + 1, rootAt.Y)};
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const TDoublePoint& p : pts) {
    minX = std::min(minX, p.X);
    minY = std::min(minY, p.Y);
    maxX = std::max(maxX, p.X);
    maxY = std::max(maxY, p.Y);
  }
  EXPECT_NEAR(width, maxX - minX, 1e-6);
  // The height is 12 more than the extent of the figures, while the width gets no addition.
  EXPECT_NEAR(height, maxY - minY + 12, 1e-6);
  // Placed with the left edge at x = 40 and the top at 22.
  ExpectPoint(Start(lines[1]), DoublePoint(pts[0].X - minX + 40, pts[0].Y - minY + 22));
  // The meter's mark although the meter and its segment are left out.
  ExpectPoint(Start(list[4].get()), DoublePoint(at.X - minX + 40, at.Y - minY + 22));
  // The valve's mark starts at the root because that is the start knot of the shown segment it
  // sits on.
  ExpectPoint(Start(list[5].get()), DoublePoint(rootAt.X - minX + 40, rootAt.Y - minY + 22));
  auto* note = dynamic_cast<TFigureGrp*>(list[6].get());
  ASSERT_TRUE(note);
  EXPECT_EQ(note->UserValue1(), TPipe::IsoVentilationNoteKind);
}

// One network is built four times with a fresh list each time, and only the project flag and the
// rooms of the top storey change in between. The scheme holds a single segment, so the list has
// one figure, or two with the note.
TEST_F(IsoScheme, RiserVentilationNoteOnlyWithoutAnAlarmedTopLandingAndNeverInAdditions)
{
  struct Case {
    const char* Name;
    bool Addition, Landing, Alarm, Note;
  };
  // The addition case has no landing at all, so the missing note there cannot be put down to an
  // alarm.
  const Case cases[] = {{"no landing", false, false, false, true},
                        {"landing without alarm", false, true, false, true},
                        {"alarmed landing", false, true, true, false},
                        {"addition project", true, false, false, false}};
  Path(Knot(0, 0, 50), Knot(100, 0, 50));
  Net->IsoOffsetX = 3;
  Net->IsoOffsetY = -2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Addition = c.Addition;
    // Top is shared by all cases; without clearing, a landing from an earlier case would still be
    // there in the next one.
    Top->Rooms.clear();
    if (c.Landing)
      Top->Rooms.push_back(std::make_unique<AlarmLanding>(Top.get(), c.Alarm));
    std::vector<std::unique_ptr<TFigure>> list;
    double width = 0, height = 0;
    Net->BuildIsoFigures(D, list, DoublePoint(10, 0), false, width, height);
    ASSERT_EQ(list.size(), c.Note ? 2u : 1u);
    if (!c.Note)
      continue;
    auto* note = dynamic_cast<TFigureGrp*>(list[1].get());
    ASSERT_TRUE(note);
    auto* text = dynamic_cast<TText*>(note->GetMember(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, "KOLON HAVALANDIRMASI MEVCUTTUR");
    const TDoublePoint centre = note->GetCenter();
    // The note is centred over the scheme: the left edge 10, half the width, and the network's own
    // offset of 3. Vertically it is centred at 16, moved by the offset of -2 to 14, above the
    // figures, whose top is at 22.
    EXPECT_NEAR(centre.X, 10 + width / 2 + 3, 1e-6);
    EXPECT_NEAR(centre.Y, 16 - 2, 1e-6);
  }
}

TEST_F(IsoScheme, SegmentMarksRunAlongTheSheetLine)
{
  // Both knots at one place: the sheet shift alone gives a line 10 long, to
  // the right or downwards.
  struct Mark {
    TDoublePoint From, To;
    int32_t Pen;
  };
  // Reductions, Widens, Box and Valve are copied onto the segment before drawing; Length becomes
  // the sheet shift of its end knot.
  struct Case {
    const char* Name;
    int32_t Reductions;
    bool Widens, Box;
    int32_t Valve;
    double Length;
    std::vector<Mark> Marks;  // local frame: x along the line from its start
  };
  const Case cases[] = {
      {"narrowing", 1, false, false, 0, 10, {{{1.8, 0}, {0.3, 0}, 2}}},
      {"widening", 1, true, false, 0, 10, {{{0.3, 0}, {1.8, 0}, 1}}},
      {"service box once", 1, false, true, 0, 10, {{{0.3, 0}, {1.8, 0}, 2}}},
      {"service box and one more", 2, false, true, 0, 10, {{{1.8, 0}, {0.3, 0}, 2}, {{0.3, 0}, {1.8, 0}, 2}}},
      {"too short", 1, false, false, 0, 2, {}},
      {"service box on a short line", 1, false, true, 0, 2, {{{0.3, 0}, {1.8, 0}, 2}}},
      {"smaller valve", 0, false, false, 1, 10, {{{6, 0}, {4, 0}, 2}}},
      {"larger valve", 0, false, false, 2, 10, {{{4, 0}, {6, 0}, 2}}},
  };
  for (const bool down : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (down ? " downwards" : " to the right"));
      TPipeKnot* a = Knot(0, 0, 0);
      TPipeKnot* b = Knot(0, 0, 0);
      (down ? b->IsoShiftY : b->IsoShiftX) = c.Length;
      // The segment starts at the root, so there is no feeding segment whose branching could hold
      // the mark back.
      Net->RootKnot = a;
      TPipePath* p = Path(a, b);
      p->FittingCounts[zReduk] = c.Reductions;
      p->ReductionWidens = c.Widens;
      p->BoxReduction = c.Box;
      p->ValveReduction = c.Valve;
      std::vector<std::unique_ptr<TFigure>> figures;
      p->AddIsoFigures(&D, figures);
      // The first figure is the segment's own line; the arrows follow it in the order of Marks.
      ASSERT_EQ(figures.size(), 1 + c.Marks.size());
      const TDoublePoint o = Iso(0, 0, 0);
      // Turns a point from the segment's frame onto the sheet. Downwards is a quarter turn, where
      // x along the line becomes sheet Y and y becomes minus sheet X: {1.8, 0} lands 1.8 below the
      // start.
      auto sheet = [&](const TDoublePoint& L) {
        return down ? DoublePoint(o.X - L.Y, o.Y + L.X) : DoublePoint(o.X + L.X, o.Y + L.Y);
      };
      for (size_t i = 0; i < c.Marks.size(); ++i) {
        auto* arrow = dynamic_cast<TLine*>(figures[i + 1].get());
        ASSERT_TRUE(arrow);
        ExpectPoint(Start(arrow), sheet(c.Marks[i].From));
        ExpectPoint(End(arrow), sheet(c.Marks[i].To));
        EXPECT_EQ(arrow->PenWidth, c.Marks[i].Pen);
        EXPECT_EQ(arrow->RowStyle, rsRightSolid);
        EXPECT_DOUBLE_EQ(arrow->RowHeadLength, 1.5);
        EXPECT_DOUBLE_EQ(arrow->RowHeadWidth, 0.5);
      }
      // Takes the segment out again, so the next case, drawn at the same place, starts without it.
      Net->DeletePath(p);
    }
}

TEST_F(IsoScheme, ReductionMarkOnlyWhereTheFeedingSegmentDoesNotBranch)
{
  TPipeKnot* root = Knot(0, 0, 0);
  TPipeKnot* a = Knot(10, 0, 0);
  Net->RootKnot = root;
  TPipePath* feed = Path(root, a);
  TPipePath* p = Path(a, Knot(40, 0, 0));
  p->FittingCounts[zReduk] = 1;
  // The branching is set by hand here because no recalculation is run. With p as the only
  // continuation, the expected two figures are the line and its mark.
  feed->Downstream = {p};
  std::vector<std::unique_ptr<TFigure>> figures;
  p->AddIsoFigures(&D, figures);
  EXPECT_EQ(figures.size(), 2u);
  TPipePath* side = Path(a, Knot(10, 30, 0));
  // A second continuation makes the feeding segment branch, and the same call now gives the line
  // alone.
  feed->Downstream = {p, side};
  // AddIsoFigures appends, so the figures of the first call have to go before counting again.
  figures.clear();
  p->AddIsoFigures(&D, figures);
  EXPECT_EQ(figures.size(), 1u);
}

TEST_F(IsoScheme, BuriedSegmentWithAnAnodeGetsTheAnodeSymbolTurnedWithIt)
{
  // The symbol's points in the segment's frame from its middle (hand-summed steps).
  const TDoublePoint open[] = {{0, 0, 0}, {-2, 1.5, 0}, {-1, 3.1, 0}, {-2, 4.9, 0}};
  // The closed part starts at (-2, 4.9), where the open part ends, so the two join into one
  // symbol. Its first point is not repeated at the end; IsClosed stands for the last edge.
  const TDoublePoint closed[] = {{-2, 4.9, 0}, {-3.5, 5.9, 0}, {-3.5, 7.9, 0},
                                 {-1.5, 10.1, 0}, {0.7, 7.6, 0}, {-0.3, 6.1, 0}};
  for (const bool down : {false, true}) {
    SCOPED_TRACE(down ? "downwards" : "to the right");
    TPipeKnot* a = Knot(0, 0, 0);
    TPipeKnot* b = Knot(0, 0, 0);
    (down ? b->IsoShiftY : b->IsoShiftX) = 10;
    TPipePath* p = Path(a, b);
    p->Buried = true;
    p->ShowsMgAnode = true;
    std::vector<std::unique_ptr<TFigure>> figures;
    p->AddIsoFigures(&D, figures);
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0]->PenStyle, psDash);
    const TDoublePoint o = Iso(0, 0, 0);
    // The symbol hangs on the middle of the line, 5 along a length of 10, not on its start.
    const TDoublePoint m = down ? DoublePoint(o.X, o.Y + 5) : DoublePoint(o.X + 5, o.Y);
    auto sheet = [&](const TDoublePoint& L) {
      return down ? DoublePoint(m.X - L.Y, m.Y + L.X) : DoublePoint(m.X + L.X, m.Y + L.Y);
    };
    auto* first = dynamic_cast<TPolyline*>(figures[1].get());
    auto* second = dynamic_cast<TPolyline*>(figures[2].get());
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->IsClosed());
    EXPECT_TRUE(second->IsClosed());
    EXPECT_EQ(second->BrushColor, clWhite);
    for (size_t i = 0; i < 4; ++i)
      ExpectPoint(first->GetBasePoint(static_cast<int32_t>(i) + 1), sheet(open[i]));
    for (size_t i = 0; i < 6; ++i)
      ExpectPoint(second->GetBasePoint(static_cast<int32_t>(i) + 1), sheet(closed[i]));
    Net->DeletePath(p);
  }
}

// Each expected break is a distance from the start of the line that breaks, not a sheet
// coordinate.
TEST(IsoCrossings, OnlyTheLaterLineBreaksAndSharedEndsBreakAtAnEnd)
{
  struct Seg {
    double X1, Y1, X2, Y2;
  };
  struct Case {
    const char* Name;
    std::vector<Seg> Lines;
    std::vector<std::vector<double>> Breaks;
  };
  // The diagonals meet at (5, 5). The second starts at (0, 10), so its break lies at the root of 5
  // * 5 + 5 * 5, about 7.07.
  const double diagonal = std::sqrt(50.0);
  const Case cases[] = {
      {"crossing", {{0, 0, 10, 10}, {0, 10, 10, 0}}, {{}, {diagonal}}},
      {"shared end at the later line's start", {{0, 0, 10, 0}, {10, 0, 10, 10}}, {{}, {0}}},
      {"shared end at the later line's end", {{0, 0, 10, 0}, {10, 10, 10, 0}}, {{}, {10}}},
      {"apart", {{0, 0, 10, 0}, {0, 5, 10, 5}}, {{}, {}}},
      {"would meet only if extended", {{0, 0, 10, 0}, {12, -5, 12, 5}}, {{}, {}}},
      {"collinear", {{0, 0, 10, 0}, {5, 0, 15, 0}}, {{}, {}}},
      {"breaks sorted", {{8, -1, 8, 1}, {2, -1, 2, 1}, {0, 0, 10, 0}}, {{}, {}, {2, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TFigure>> list;
    // This line passes through (10, 0), the end of several test lines. It stands before index 1,
    // where the search starts, so a break caused by it would show up as an unexpected entry.
    list.push_back(std::make_unique<TLine>(1, 0, -20, 20, 20, psSolid, clBlack, 0, nullptr, 1, nullptr));
    for (const Seg& s : c.Lines)
      list.push_back(std::make_unique<TOrnaLine>(2, s.X1, s.Y1, s.X2, s.Y2, psSolid, clBlack, nullptr, 1, nullptr));
    // Breaks are recorded on the lines themselves. In the last case the third line meets x = 8
    // first in list order and x = 2 second, yet must hold 2 before 8.
    TPipe::BreakIsoCrossings(list, 1);
    for (size_t i = 0; i < c.Lines.size(); ++i) {
      const auto& breaks = static_cast<TOrnaLine*>(list[i + 1].get())->Breaks;
      ASSERT_EQ(breaks.size(), c.Breaks[i].size()) << i;
      for (size_t k = 0; k < breaks.size(); ++k)
        EXPECT_NEAR(breaks[k], c.Breaks[i][k], 1e-9);
    }
  }
}

TEST(IsoCrossings, TheGridMissesNoCrossingOfLongLines)
{
  // Twelve long rows first, then twelve long columns: every column crosses
  // every row; the rows, earlier in the list, never break.
  std::vector<std::unique_ptr<TFigure>> list;
  // Rows lie at y = 0 to 110 in steps of 10 and reach from x = -1 to 111, just past the outermost
  // columns at 0 and 110, so no crossing falls on a row's end.
  for (int i = 0; i < 12; ++i)
    list.push_back(std::make_unique<TOrnaLine>(2, -1, 10.0 * i, 111, 10.0 * i, psSolid, clBlack, nullptr, 1, nullptr));
  for (int i = 0; i < 12; ++i)
    list.push_back(std::make_unique<TOrnaLine>(2, 10.0 * i, 115, 10.0 * i, -5, psSolid, clBlack, nullptr, 1, nullptr));
  TPipe::BreakIsoCrossings(list, 0);
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(static_cast<TOrnaLine*>(list[static_cast<size_t>(i)].get())->Breaks.empty());
  std::vector<double> want;
  // Columns run from y = 115 towards -5, so the row with the highest y is met first: k = 11 gives
  // 115 - 110 = 5, and k = 0 gives 115. Counting down puts the expected distances in rising order.
  for (int k = 11; k >= 0; --k)
    want.push_back(115 - 10.0 * k);
  for (int i = 12; i < 24; ++i) {
    const auto& breaks = static_cast<TOrnaLine*>(list[static_cast<size_t>(i)].get())->Breaks;
    ASSERT_EQ(breaks.size(), want.size()) << i;
    for (size_t k = 0; k < want.size(); ++k)
      EXPECT_NEAR(breaks[k], want[k], 1e-9);
  }
}
