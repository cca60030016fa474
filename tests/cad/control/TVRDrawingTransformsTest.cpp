// The drawing's constructions on the selection and its moves on a real
// offscreen drawing: one undo and one redo give back every record and the
// drawing order; welding, breaking, offsets, duplicates as curves, arrays,
// cutting, conversion and replacing; moves of the selection and of the whole
// drawing; dimension-line commands; extents, bounds and snapping; renaming;
// the keyboard polyline's Enter and prompts; degenerate input.
#include <QFile>
#include <QPoint>
#include <cmath>
#include <functional>
#include <numbers>

#include "TVRDrawingTestSupport.h"
#include "TestEnv.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TPolylineVariants.h"
#include "cad/figures/TText.h"
#include "platform/Ui.h"

namespace {

constexpr double kPi = std::numbers::pi;

// AddTestLine is made public because the welding cases call it through a reference to this class
// from inside the generated test classes, where C++ does not allow access to a protected member of
// the base.
class TVRDrawingTransformsTest : public TDrawingTest {
public:
  using TDrawingTest::AddTestLine;

protected:
  // Tests also call this in their middle to start over. They rely on it giving an empty drawing
  // with an empty undo list, and figure pointers taken before such a call must not be used after
  // it.
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TEditTestBox::StaticClass());
  }
  // The drawing owns the new polyline; the pointer returned is borrowed. Vertices keep the order
  // of the list and are numbered from 1 when read with GetPoint.
  TPolyline* AddPolyline(std::initializer_list<std::pair<double, double>> Points)
  {
    TDoublePointArr p;
    for (auto [x, y] : Points)
      p.push_back(DoublePoint(x, y));
    auto pl = std::make_unique<TPolyline>(p, 1, psSolid, clBlack, bsClear, clWhite, rsNone, false, D->GetLayer(0), 1,
                                          D.get());
    return static_cast<TPolyline*>(D->AddFigure(std::move(pl)));
  }
  /// An arc about (CX, CY) from angle A to angle B (radians) with its end points set.
  TArc* AddArc(double CX, double CY, double R, double A, double B)
  {
    auto a = std::make_unique<TArc>(1, CX, CY, R, A, B, psSolid, clBlack, bsClear, clWhite, asOpen, D->GetLayer(0), 1,
                                    D.get());
    // The end points are worked out from the centre and the angles. Centre (10,15), radius 5 and
    // angles -pi/2 and pi/2 give (10,10) for point 2 and (10,20) for point 3, which are the ends
    // that welding has to match.
    a->SetPoint(2, DoublePoint(CX + R * std::cos(A), CY + R * std::sin(A)));
    a->SetPoint(3, DoublePoint(CX + R * std::cos(B), CY + R * std::sin(B)));
    return static_cast<TArc*>(D->AddFigure(std::move(a)));
  }
  // The default tolerance takes up rounding from sines, cosines and divisions; cases with larger
  // errors pass their own.
  static void ExpectPoint(const TDoublePoint& P, double X, double Y, double Tol = 1e-9)
  {
    EXPECT_NEAR(P.X, X, Tol);
    EXPECT_NEAR(P.Y, Y, Tol);
  }
};

// ---------------------------------------------------------------------------
// One undo step each
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, EveryConstructionIsOneStepThatUndoesAndRedoesExactly)
{
  struct Case {
    const char* Name;
    std::function<void(TVRDrawing&)> Run;
  };
  // Each command has something to work on in the scene below. The knife at x = 5 meets the line at
  // (5,0) and the polyline's last segment at (5,2.5); that segment also crosses the line near
  // (3.33,0) for the break; the shared end (10,0) lets the weld succeed.
  const Case cases[] = {
      {"mirror", [](TVRDrawing& d) { d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 10), false); }},
      {"mirror copies", [](TVRDrawing& d) { d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 10), true); }},
      {"rotate", [](TVRDrawing& d) { d.RotateSelection(DoublePoint(5, 5), kPi / 3); }},
      {"move", [](TVRDrawing& d) { d.MoveSelection(3, -4); }},
      {"cut", [](TVRDrawing& d) { d.CutSelectionByLine(DoublePoint(5, -20), DoublePoint(5, 20)); }},
      {"break", [](TVRDrawing& d) { d.BreakAtIntersections(); }},
      {"weld", [](TVRDrawing& d) { EXPECT_NE(d.WeldSelection(), 0); }},
      {"offset", [](TVRDrawing& d) { d.OffsetSelection(2); }},
      {"duplicate", [](TVRDrawing& d) { d.DuplicateSelection(7, 7); }},
      {"duplicate as curves", [](TVRDrawing& d) { d.DuplicateAsCurves(7, 7); }},
      {"convert to curves", [](TVRDrawing& d) { d.ConvertSelectionToCurves(); }},
      {"rectangular array", [](TVRDrawing& d) { d.RectangularArray(2, 2, 30, 30); }},
      {"polar array", [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), kPi / 2); }},
      {"dimension lines", [](TVRDrawing& d) { d.CreateDimensionLines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from a new drawing, because the commands replace or move the figures the
    // next case would need.
    SetUp();
    // Below: a box; selected: a line and a polyline meeting at (10,0), the
    // polyline's last segment crossing the line; above: a line left alone.
    AddTestBox(-5, -5, 2, 5);
    TLine* a = AddTestLine(-10, 0, 10, 0);
    TPolyline* p = AddPolyline({{10, 0}, {10, 10}, {0, -5}});
    AddTestLine(50, 50, 60, 60);
    SelectOnly({a, p});
    const TDrawingSnapshot before = Snapshot(*D);
    c.Run(*D);
    const TDrawingSnapshot after = Snapshot(*D);
    // A command that did nothing would pass the undo and redo comparisons without proving
    // anything, so a change is demanded first.
    EXPECT_NE(after, before);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), after);
    // The second undo checks that the redo left the step in a state from which it can be taken
    // back again.
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
  }
}

// ---------------------------------------------------------------------------
// Welding
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, WeldTurnsChainsIntoOnePolyline)
{
  // Make returns the figures in the order they are to be picked, which may differ from the order
  // in which they were added. Points lists the expected vertices from the start of the chain.
  struct Case {
    const char* Name;
    std::function<std::vector<TFigure*>(TVRDrawingTransformsTest&)> Make;
    bool Closed;
    std::vector<std::pair<double, double>> Points;
  };
  // Shared ends become one vertex. Three lines have six ends: the open chain keeps four points,
  // while the ring also drops its last point, equal to the first, and keeps three with Closed set.
  // The middle line of the second case, (20,0) to (10,0), is walked from its end to its start.
  const Case cases[] = {
      {"ring of three lines",
       [](TVRDrawingTransformsTest& t) {
         return std::vector<TFigure*>{t.AddTestLine(0, 0, 10, 0), t.AddTestLine(10, 0, 10, 10),
                                      t.AddTestLine(10, 10, 0, 0)};
       },
       true,
       {{0, 0}, {10, 0}, {10, 10}}},
      {"chain with a reversed line",
       [](TVRDrawingTransformsTest& t) {
         return std::vector<TFigure*>{t.AddTestLine(0, 0, 10, 0), t.AddTestLine(20, 0, 10, 0),
                                      t.AddTestLine(20, 0, 20, 10)};
       },
       false,
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}}},
      {"chain picked from its middle, first line reversed",
       [](TVRDrawingTransformsTest& t) {
         TLine* mid = t.AddTestLine(10, 0, 20, 0);
         TLine* first = t.AddTestLine(10, 0, 0, 0);
         return std::vector<TFigure*>{first, mid};
       },
       false,
       {{0, 0}, {10, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    const std::vector<TFigure*> figures = c.Make(*this);
    D->DeselectAll(0);
    // Figures are picked one at a time in the order Make gave, since the chain starts from the
    // picks and not from the drawing order.
    for (TFigure* f : figures)
      D->SelectFigure(f);
    const int32_t id = D->WeldSelection();
    ASSERT_NE(id, 0);
    ASSERT_EQ(D->FigureCount(), 1);
    auto* pl = dynamic_cast<TPolyline*>(D->GetFigure(0));
    ASSERT_NE(pl, nullptr);
    // Comparing class addresses demands a plain TPolyline; the cast above would also accept a
    // class derived from it.
    EXPECT_EQ(&pl->ClassType(), &TPolyline::StaticClass());
    EXPECT_EQ(pl->Identity, id);
    EXPECT_EQ(pl->Selected(), 1);
    EXPECT_EQ(pl->Closed, c.Closed ? 1 : 0);
    // Stops here on a wrong count, so that the loop below never asks for a vertex that does not
    // exist.
    ASSERT_EQ(pl->PointCount, static_cast<int32_t>(c.Points.size()));
    for (size_t i = 0; i < c.Points.size(); ++i)
      ExpectPoint(pl->GetPoint(static_cast<int32_t>(i + 1)), c.Points[i].first, c.Points[i].second);
    // One undo takes the polyline away and brings the lines back.
    D->Undo();
    // The two-figure case adds mid before first but returns first before mid, so the picks are
    // swapped to get the drawing order. A new two-figure case that picks in the order of adding
    // would need a different rule.
    const std::vector<TFigure*> back =
        figures.size() == 2 ? std::vector<TFigure*>{figures[1], figures[0]} : figures;
    // Order is compared by pointer, so the undo must bring back the original line objects and not
    // equal copies.
    EXPECT_EQ(Order(*D), back);
  }
}

TEST_F(TVRDrawingTransformsTest, WeldKeepsArcsAndReversesPolylineSegments)
{
  // Polyline (0,0)-(10,0)-(10,10); arc about (10,15) from (10,10) round
  // (15,15) to (10,20). Picked arc first: the chain runs backwards.
  TPolyline* p = AddPolyline({{0, 0}, {10, 0}, {10, 10}});
  TArc* a = AddArc(10, 15, 5, -kPi / 2, kPi / 2);
  // The order in this list decides which figure starts the chain and thereby the direction of the
  // result.
  SelectOnly({a, p});
  ASSERT_NE(D->WeldSelection(), 0);
  auto* pl = dynamic_cast<TPolyline*>(D->GetFigure(0));
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->PointCount, 4);
  const std::pair<double, double> at[] = {{10, 20}, {10, 10}, {10, 0}, {0, 0}};
  for (int32_t i = 0; i < 4; ++i)
    ExpectPoint(pl->GetPoint(i + 1), at[i].first, at[i].second);
  // Segment n runs from point n to point n + 1, so segment 1 is the arc from (10,20) to (10,10).
  // The arc was built from (10,10) to (10,20), so walking it this way sets ArcReversed.
  EXPECT_EQ(pl->GetSegmentKind(1), skArc);
  EXPECT_EQ(pl->Segment(1)->ArcReversed, 1);
  // For an arc segment both control points hold the centre, here (10,15), which does not change
  // when the direction is reversed.
  ExpectPoint(pl->Segment(1)->Control1, 10, 15);
  ExpectPoint(pl->Segment(1)->Control2, 10, 15);
  EXPECT_EQ(pl->GetSegmentKind(2), skLine);
  EXPECT_EQ(pl->GetSegmentKind(3), skLine);

  // Picked polyline first: forward, the arc not reversed.
  SetUp();
  p = AddPolyline({{0, 0}, {10, 0}, {10, 10}});
  a = AddArc(10, 15, 5, -kPi / 2, kPi / 2);
  SelectOnly({p, a});
  ASSERT_NE(D->WeldSelection(), 0);
  pl = dynamic_cast<TPolyline*>(D->GetFigure(0));
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->PointCount, 4);
  ExpectPoint(pl->GetPoint(4), 10, 20);
  // The polyline's own two segments come first, so the arc is the third, from point 3 at (10,10)
  // to point 4 at (10,20).
  EXPECT_EQ(pl->GetSegmentKind(3), skArc);
  EXPECT_EQ(pl->Segment(3)->ArcReversed, 0);
}

TEST_F(TVRDrawingTransformsTest, WeldGivesNothingWhenTheEndsMiss)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  // The gap of 0.5 between x = 10 and x = 10.5 is too wide to count as a shared end.
  TLine* b = AddTestLine(10.5, 0, 20, 0);
  SelectOnly({a, b});
  const TDrawingSnapshot before = Snapshot(*D);
  EXPECT_EQ(D->WeldSelection(), 0);
  EXPECT_EQ(Snapshot(*D), before);
  // A weld that finds no chain must not leave an empty undo step behind.
  EXPECT_EQ(D->UndoListCount(), 0);
  // Nothing welds alone either.
  SelectOnly({a});
  EXPECT_EQ(D->WeldSelection(), 0);
  EXPECT_EQ(D->FigureCount(), 2);
}

// ---------------------------------------------------------------------------
// Breaking at crossings
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, BreakingCutsAtCrossingsButNeverAtTouchingEnds)
{
  struct Case {
    const char* Name;
    std::vector<std::array<double, 4>> Lines;
    int32_t Pieces; // figures afterwards; the input count: nothing changed
  };
  // A line is cut where another meets it strictly between its ends. In the T junction the
  // horizontal gives two pieces and the upright stays whole, making 3. In the star all three lines
  // pass through (10,10), and each is cut there once although two others cross it, making 6. The
  // zero-length line at (5,5) lies on its neighbour but does not cut it.
  const Case cases[] = {
      {"crossing", {{0, 0, 20, 0}, {10, -10, 10, 10}}, 4},
      {"T junction", {{0, 0, 20, 0}, {10, 0, 10, 10}}, 3},
      {"shared end", {{0, 0, 10, 0}, {10, 0, 10, 10}}, 2},
      {"ring of shared ends", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}, 3},
      {"zero-length cutter", {{5, 5, 5, 5}, {0, 5, 10, 5}}, 2},
      {"star of three", {{0, 0, 20, 20}, {0, 20, 20, 0}, {10, -5, 10, 25}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::vector<TFigure*> lines;
    for (const auto& l : c.Lines)
      lines.push_back(AddTestLine(l[0], l[1], l[2], l[3]));
    D->DeselectAll(0);
    for (TFigure* f : lines)
      D->SelectFigure(f);
    D->BreakAtIntersections();
    ASSERT_EQ(D->FigureCount(), c.Pieces);
    // Pieces could in principle equal the number of lines while the figures were replaced, so the
    // order of pointers is compared too. With both unchanged no undo step may exist.
    const bool changed = c.Pieces != static_cast<int32_t>(lines.size()) || Order(*D) != lines;
    EXPECT_EQ(D->UndoListCount(), changed ? 1 : 0);
    for (int32_t i = 0; i < D->FigureCount(); ++i) {
      TFigure* f = D->GetFigure(i);
      EXPECT_EQ(f->Selected(), 1);
      // No piece of no length.
      if (std::string(c.Name) != "zero-length cutter") {
        // The zero-length cutter is left out because its own degenerate line stays in the drawing
        // as it was.
        EXPECT_FALSE(SamePoint(f->GetPoint(1), f->GetPoint(2)));
      }
    }
  }
  // The crossing: four lines meeting at (10,0).
  SetUp();
  TLine* a = AddTestLine(0, 0, 20, 0);
  TLine* b = AddTestLine(10, -10, 10, 10);
  SelectOnly({a, b});
  D->BreakAtIntersections();
  ASSERT_EQ(D->FigureCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    TFigure* f = D->GetFigure(i);
    // Either end may be the one at the crossing, since a piece keeps the direction of the line it
    // came from.
    EXPECT_TRUE(SamePoint(f->GetPoint(1), DoublePoint(10, 0)) || SamePoint(f->GetPoint(2), DoublePoint(10, 0)));
  }
}

// ---------------------------------------------------------------------------
// Offsets, duplicates, conversion, cutting
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, OffsetSignFollowsTheZeroCorner)
{
  // The two runs differ in the vertical zero alone. Each must shift the line by 3, and the results
  // must have opposite signs; which setting gives the positive one is not fixed here.
  double y[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    SetUp();
    D->SetVerticalZero(k == 0 ? vzTop : vzBottom);
    TLine* a = AddTestLine(0, 0, 10, 0);
    SelectOnly({a});
    D->OffsetSelection(3);
    ASSERT_EQ(D->FigureCount(), 2);
    // The copy lies on top of the original at index 0, and the selection passes from the original
    // to it.
    TFigure* copy = D->GetFigure(1);
    EXPECT_EQ(copy->Selected(), 1);
    EXPECT_EQ(a->Selected(), 0);
    y[k] = copy->GetPoint(1).Y;
    EXPECT_NEAR(std::fabs(y[k]), 3, 1e-9);
  }
  EXPECT_NEAR(y[0], -y[1], 1e-9);
}

TEST_F(TVRDrawingTransformsTest, DuplicateAsCurvesOfATextAddsItsGlyphPolylines)
{
  const int32_t id = D->AddText(0, QStringLiteral("HI"), 20, 20, 0, 10, 0, QStringLiteral("Arial"), 0, clBlack, true);
  ASSERT_NE(id, 0);
  TFigure* text = D->GetFigure(0);
  SelectOnly({text});
  D->DuplicateAsCurves(0, 30);
  // The number of polylines depends on the outlines of the font found on the machine, so the test
  // asks for at least one and gives no exact count.
  ASSERT_GT(D->FigureCount(), 1);
  for (int32_t i = 1; i < D->FigureCount(); ++i) {
    TFigure* f = D->GetFigure(i);
    EXPECT_NE(dynamic_cast<TPolyline*>(f), nullptr);
    // The glyph outlines have to arrive as loose figures, not wrapped in a group.
    EXPECT_EQ(dynamic_cast<TFigureGrp*>(f), nullptr);
    EXPECT_EQ(f->Selected(), 1);
  }
  EXPECT_EQ(text->Selected(), 0);
  D->Undo();
  // One undo removes all the outlines, however many the text produced.
  EXPECT_EQ(D->FigureCount(), 1);
}

TEST_F(TVRDrawingTransformsTest, KnifeCutAndConversionReplaceTheSelection)
{
  // An unselected box at the bottom shows that the pieces take nothing else with them and that the
  // drawing order beneath them holds.
  TFigure* below = AddTestBox(50, 50, 60, 60);
  TLine* a = AddTestLine(0, 0, 20, 0);
  SelectOnly({a});
  // The knife at x = 5 splits the line from (0,0) to (20,0) into (0,0)-(5,0) and (5,0)-(20,0), and
  // both pieces keep its direction.
  D->CutSelectionByLine(DoublePoint(5, -5), DoublePoint(5, 5));
  ASSERT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->GetFigure(0), below);
  ExpectPoint(D->GetFigure(1)->GetPoint(1), 0, 0);
  ExpectPoint(D->GetFigure(1)->GetPoint(2), 5, 0);
  ExpectPoint(D->GetFigure(2)->GetPoint(1), 5, 0);
  ExpectPoint(D->GetFigure(2)->GetPoint(2), 20, 0);
  EXPECT_EQ(D->GetFigure(1)->Selected(), 1);
  EXPECT_EQ(D->GetFigure(2)->Selected(), 1);
  // A knife through a line's end cuts nothing off it.
  D->Undo();
  const TDrawingSnapshot before = Snapshot(*D);
  // The undo above brings back the same line object, so the old pointer can be selected again.
  SelectOnly({a});
  D->CutSelectionByLine(DoublePoint(20, -5), DoublePoint(20, 5));
  EXPECT_EQ(Snapshot(*D), before);

  SelectOnly({a});
  D->ConvertSelectionToCurves();
  ASSERT_EQ(D->FigureCount(), 2);
  // The converted figure takes index 1 and the box keeps index 0, so the count stays at two.
  EXPECT_NE(dynamic_cast<TPolyline*>(D->GetFigure(1)), nullptr);
  EXPECT_EQ(D->GetFigure(1)->Selected(), 1);
}

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, ArraysPlaceCopiesAndLeaveTheSelectionAlone)
{
  TLine* a = AddTestLine(0, 0, 1, 0);
  SelectOnly({a});
  D->RectangularArray(3, 2, 10, 5);
  // Three columns and two rows make six cells, of which the original fills the first, leaving five
  // copies. They are added row by row with x running fastest, so index 3 is the start of the
  // second row at (0,5).
  const std::pair<double, double> at[] = {{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
  ASSERT_EQ(D->FigureCount(), 6);
  for (int32_t i = 1; i < 6; ++i) {
    ExpectPoint(D->GetFigure(i)->GetPoint(1), at[i - 1].first, at[i - 1].second);
    EXPECT_EQ(D->GetFigure(i)->Selected(), 0);
  }
  EXPECT_EQ(a->Selected(), 1);
  EXPECT_EQ(D->SelectedCount(), 1);

  // The counts fit a full turn divided by the size of the step, rounded, less the original. A
  // quarter turn gives 4 and so 3 copies; 2.5 goes to 2 and gives 1; 4 radians give 1.57, rounded
  // to 2, so 1 copy; 7 radians give 0.90, rounded to 1, so none. A negative step turns the other
  // way.
  struct Case {
    double Step;
    int32_t Copies;
    double FirstX, FirstY; // the first copy's first point
  } cases[] = {{kPi / 2, 3, 0, 10}, {2 * kPi / 2.5, 1, 10 * std::cos(2 * kPi / 2.5), 10 * std::sin(2 * kPi / 2.5)},
               {-kPi / 2, 3, 0, -10}, {4, 1, 10 * std::cos(4), 10 * std::sin(4)}, {7, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    SetUp();
    TLine* l = AddTestLine(10, 0, 12, 0);
    SelectOnly({l});
    D->PolarArray(DoublePoint(0, 0), c.Step);
    ASSERT_EQ(D->FigureCount(), 1 + c.Copies);
    // With no copies there is no figure at index 1, and the coordinates in that row have no
    // meaning.
    if (c.Copies > 0)
      ExpectPoint(D->GetFigure(1)->GetPoint(1), c.FirstX, c.FirstY, 1e-6);
    EXPECT_EQ(l->Selected(), 1);
  }
}

TEST_F(TVRDrawingTransformsTest, ArraysRefuseTinyStepsAndHugeCountsWithAMessage)
{
  TScriptedUi ui;
  // While this object lives, messages go to the scripted interface, where they can be counted and
  // do not wait for a user.
  TScopedUi scoped(ui);
  TLine* a = AddTestLine(0, 0, 1, 0);
  SelectOnly({a});
  struct Case {
    const char* Name;
    std::function<void(TVRDrawing&)> Run;
    bool Message;
  };
  // A full turn in 10,002 steps means 10,001 copies, and 1001 by 10 cells mean 10,009, both over
  // the limit. The 100,000 by 100,000 grid has ten thousand million cells, more than a 32-bit
  // count holds. Comparisons with a NaN are false, so it needs a case of its own. Requests that
  // leave nothing to add end quietly.
  const Case cases[] = {
      {"zero step", [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), 0); }, true},
      {"tiny step", [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), 1e-7); }, true},
      {"not a number", [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), std::nan("")); }, true},
      {"10,001 copies round the circle", [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), 2 * kPi / 10002); }, true},
      {"over 10,000 copies in a grid", [](TVRDrawing& d) { d.RectangularArray(1001, 10, 1, 1); }, true},
      {"millions of copies", [](TVRDrawing& d) { d.RectangularArray(100000, 100000, 1, 1); }, true},
      {"no columns", [](TVRDrawing& d) { d.RectangularArray(0, 5, 1, 1); }, false},
      {"a single cell", [](TVRDrawing& d) { d.RectangularArray(1, 1, 1, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one drawing, as none may change it, but the recorded messages have to be
    // cleared or each case would count those before it.
    ui.ClearCalls();
    c.Run(*D);
    EXPECT_EQ(D->FigureCount(), 1);
    EXPECT_EQ(D->UndoListCount(), 0);
    EXPECT_EQ(ui.Calls().size(), c.Message ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------
// Replacing a figure
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, ReplaceKeepsThePlaceAndAGroupGivesItsMembersOnTop)
{
  TLine* a = AddTestLine(0, 0, 1, 0);
  TLine* b = AddTestLine(0, 2, 1, 2);
  TLine* c = AddTestLine(0, 4, 1, 4);
  const TDrawingSnapshot before = Snapshot(*D);
  auto n = std::make_unique<TLine>(1, 5, 5, 6, 6, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get());
  // The drawing takes over the new line and gives back its pointer; b leaves the list but has to
  // outlive the replacement, since the undo returns it and it is replaced again below.
  TFigure* placed = D->ReplaceFigure(b, std::move(n));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, placed, c}));
  EXPECT_EQ(placed->Selected(), 1);
  // Kept to show that an undo and a redo bring the new figure back with its record unchanged, even
  // though its place in the order differs.
  const QByteArray placedRecord = RecordBytes(placed);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
  // Redo brings the new figure back on top, as every replace step does.
  D->Redo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, c, placed}));
  EXPECT_EQ(RecordBytes(placed), placedRecord);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);

  auto g = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  g->AddFigure(std::make_unique<TLine>(1, 7, 7, 8, 8, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get()));
  g->AddFigure(std::make_unique<TLine>(1, 9, 9, 8, 8, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get()));
  // The members are fetched before the group is handed over, because g is empty after the move.
  // The pointers stay good since the same member objects end up in the drawing.
  TFigure* m0 = g->GetMember(0);
  TFigure* m1 = g->GetMember(1);
  D->ReplaceFigure(b, std::move(g));
  // The group itself does not appear in the list. Its members go on top in their own order, not
  // into the gap that b left between a and c.
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{a, c, m0, m1}));
  EXPECT_EQ(m0->Selected(), 1);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);

  // Not in the list: nothing happens.
  auto stray = std::make_unique<TLine>(1, 0, 0, 1, 1, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get());
  // This line belongs to no drawing and no layer, so the search for it in the list has to fail.
  TLine outside(1, 0, 0, 1, 1, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
  EXPECT_EQ(D->ReplaceFigure(&outside, std::move(stray)), nullptr);
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingTransformsTest, EnterOnTheKeyboardPolylineLeavesAnOrdinaryPolylineInItsPlace)
{
  // One neighbour below and one above make it visible whether the result really takes the middle
  // place.
  TLine* below = AddTestLine(50, 50, 60, 60);
  auto kb = std::make_unique<TKBPolyline>(TDoublePointArr{DoublePoint(0, 0), DoublePoint(10, 0)}, 1, psSolid, clBlack,
                                          bsClear, clWhite, rsNone, false, D->GetLayer(0), 1, D.get());
  TKBPolyline* k = static_cast<TKBPolyline*>(D->AddFigure(std::move(kb)));
  TLine* above = AddTestLine(70, 70, 80, 80);
  // Enter makes the figure replace itself while its own key handler is still running. The object
  // must therefore stay alive, and the undo at the end does find the same pointer back in the
  // order.
  EXPECT_TRUE(k->ToolKeyPress(13, 0));
  ASSERT_EQ(D->FigureCount(), 3);
  TFigure* result = D->GetFigure(1);
  // The class has to be exactly TPolyline, so that the result no longer behaves as a keyboard
  // polyline.
  EXPECT_EQ(&result->ClassType(), &TPolyline::StaticClass());
  EXPECT_EQ(result->PointCount, 2);
  EXPECT_EQ(D->GetFigure(0), below);
  EXPECT_EQ(D->GetFigure(2), above);
  D->Undo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{below, k, above}));
}

TEST_F(TVRDrawingTransformsTest, KeyboardPolylinePromptsAtTheLastVertexOnScreen)
{
  D->SetMapScale(100);
  auto kb = std::make_unique<TKBPolyline>(TDoublePointArr{DoublePoint(0, 0), DoublePoint(10, 5)}, 1, psSolid, clBlack,
                                          bsClear, clWhite, rsNone, false, D->GetLayer(0), 1, D.get());
  TKBPolyline* k = static_cast<TKBPolyline*>(D->AddFigure(std::move(kb)));
  // The expected position is worked out the way the prompt should do it: the last vertex (10,5) is
  // taken from world to surface coordinates, rounded to whole pixels and then moved to screen
  // coordinates.
  double x = 10, y = 5;
  D->WorldToSurface(x, y);
  TPoint screen;
  D->ClientToScreenPt(TPoint{static_cast<int32_t>(Round(x)), static_cast<int32_t>(Round(y))}, screen);
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // One cancelled answer for each of the two prompts that follow.
  ui.QueueInput(false);
  ui.QueueInput(false);
  // The key counts as handled although the prompt is cancelled. The first key asks for the length
  // and the second for the angle.
  EXPECT_TRUE(k->ToolKeyPress(76, ssCtrl));
  EXPECT_TRUE(k->ToolKeyPress(82, ssCtrl));
  ASSERT_EQ(ui.Calls().size(), 2u);
  for (const auto& call : ui.Calls()) {
    EXPECT_EQ(call.Kind, TScriptedUi::ckInputFloat);
    EXPECT_TRUE(call.HasAt);
    EXPECT_EQ(call.At, QPoint(screen.X, screen.Y));
  }
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Enter Length of the Segment in meters"));
  EXPECT_EQ(ui.Calls()[1].Text, QStringLiteral("Enter Angle of the Segment in degrees"));
  ExpectPoint(k->GetPoint(2), 10, 5); // cancelled: nothing changed
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, LockedFiguresStayAndGetNoMovedEvent)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* locked = AddTestLine(0, 5, 10, 5);
  locked->Locked = 1;
  SelectOnly({a, locked});
  std::vector<TFigure*> moved;
  // The event carries the offsets of the move, and the list records which figures it was raised
  // for.
  D->OnFigureMoved = [&](TObject*, TFigure* f, double dx, double dy) {
    moved.push_back(f);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 3);
  };
  D->MoveSelection(2, 3);
  EXPECT_EQ(moved, (std::vector<TFigure*>{a}));
  ExpectPoint(a->GetPoint(1), 2, 3);
  ExpectPoint(locked->GetPoint(1), 0, 5);
  // The locked line does not hinder the move of the other, and the command still makes a single
  // step.
  EXPECT_EQ(D->UndoListCount(), 1);
}

TEST_F(TVRDrawingTransformsTest, WholeDrawingMovesSetTheirOffsetsAndEvents)
{
  TLine* a = AddTestLine(10, 20, 30, 40);
  // A handler that clears both offsets stops the move before anything happens.
  bool after = false;
  // The offsets come by reference, so the handler can change them; setting both to zero calls the
  // move off, and the event after the move is then not raised.
  D->OnBeforeMoveAll = [](TObject*, double& dx, double& dy) { dx = dy = 0; };
  D->OnAfterMoveAll = [&](TObject*, double, double) { after = true; };
  D->MoveAll(5, 5);
  ExpectPoint(a->GetPoint(1), 10, 20);
  EXPECT_FALSE(after);
  EXPECT_EQ(D->UndoListCount(), 0);
  // Left in place, the handler would be able to clear the offsets of the moves that follow as
  // well.
  D->OnBeforeMoveAll = nullptr;

  // Page 100 x 100: centre (50,50) from the extents' centre (20,30).
  D->CenterOnPage();
  // LastPageMove belongs to the class and not to one drawing, so it holds the latest page move of
  // any of them and must be read right after the call.
  ExpectPoint(TVRDrawing::LastPageMove, 30, 20);
  ExpectPoint(a->GetPoint(1), 40, 40);
  EXPECT_TRUE(after);

  // The line spans y from 40 to 60 and the margin is 10. With zero at the top its smaller y goes
  // to 10, a shift of -30; with zero at the bottom its larger y goes to 100 - 10 = 90, a shift of
  // 30.
  struct Case {
    TVertZero Zero;
    double Dy;
  } cases[] = {{vzTop, -30}, {vzBottom, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Zero);
    SetUp();
    D->SetVerticalZero(c.Zero);
    TLine* l = AddTestLine(10, 20, 30, 40);
    l->Move(0, 20); // y from 40 to 60
    int32_t events = 0;
    D->OnFigureMoved = [&](TObject*, TFigure*, double, double) { ++events; };
    D->AlignToPageTop(10);
    ExpectPoint(TVRDrawing::LastPageMove, 0, c.Dy);
    EXPECT_NEAR(l->GetPoint(1).Y, 40 + c.Dy, 1e-9);
    // Aligning on the page makes no undo step and raises no event for single figures, unlike
    // MoveSelection.
    EXPECT_EQ(D->UndoListCount(), 0);
    EXPECT_EQ(events, 0);
  }
  SetUp();
  TLine* l = AddTestLine(0, 0, 1, 1);
  D->OffsetAll(4, 5);
  // The line's second point (1,1) moves by (4,5) to (5,6).
  ExpectPoint(l->GetPoint(2), 5, 6);
  EXPECT_EQ(D->UndoListCount(), 0);
}

// ---------------------------------------------------------------------------
// Extents, bounds, snapping
// ---------------------------------------------------------------------------

class TAnchoredBox : public TEditTestBox {
public:
  using TEditTestBox::TEditTestBox;
  // The one difference from the plain test box. It lets a box far larger than the page be present
  // without counting towards the extents.
  bool IsAnchored() override { return true; }
};

TEST_F(TVRDrawingTransformsTest, ExtentsSkipAnchoredFiguresAndBoundsFollowTheSelection)
{
  D->AddFigure(std::make_unique<TAnchoredBox>(D.get(), D->GetLayer(0), -50, -50, 500, 500));
  // Filled with ones so that the zeros expected next prove the call wrote its result and did not
  // just leave the rectangle alone.
  TDoubleRect r{1, 1, 1, 1};
  D->GetDrawingExtents(r);
  EXPECT_EQ(r, (TDoubleRect{0, 0, 0, 0}));
  TLine* a = AddTestLine(10, 20, 30, 5);
  TLine* b = AddTestLine(-4, 8, 2, 9);
  D->GetDrawingExtents(r);
  // The rectangle holds the smaller x and y first, then the larger ones, whichever way a line
  // runs: the first line goes from y = 20 down to y = 5 and still gives 5 before 20.
  EXPECT_EQ(r, (TDoubleRect{-4, 5, 30, 20}));
  D->GetSelectionBounds(r);
  EXPECT_EQ(r, (TDoubleRect{0, 0, 0, 0}));
  SelectOnly({b});
  // The selection is refreshed before its bounds are read, whereas the collected bounds further
  // down are read straight after selecting.
  D->RefreshSelection();
  D->GetSelectionBounds(r);
  EXPECT_EQ(r, (TDoubleRect{-4, 8, 2, 9}));
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  SelectOnly({a, b});
  // The maxima come before the minima in this parameter list, which is easy to swap because all
  // four are doubles.
  D->GetCollectedBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 30);
  EXPECT_EQ(maxY, 20);
  EXPECT_EQ(minX, -4);
  EXPECT_EQ(minY, 5);
}

TEST_F(TVRDrawingTransformsTest, SnapToFiguresHonoursTheGrownBoundsAndTheHostsEvent)
{
  D->SetZoomScale(10); // 0.4 pixels per unit: 12 pixels are 30 units
  // A box snaps to its corners only.
  AddTestBox(0, 0, 100, 10);
  // The point is about 6.4 units from the corner (100,0) and 7.8 from (100,10), both within 30
  // units, and the nearer one wins.
  double x = 105, y = 4;
  EXPECT_TRUE(D->SnapToFigures(x, y));
  ExpectPoint(DoublePoint(x, y), 100, 0);
  // Within 12 pixels of the vertex, but outside the bounds grown by 10.
  x = 112, y = 0;
  EXPECT_FALSE(D->SnapToFigures(x, y));
  EXPECT_EQ(x, 112);
  // The host snaps where the figure does not; it is asked only in range.
  std::vector<std::pair<double, double>> asked;
  D->OnSnapToFigure = [&](TObject*, TFigure*, double& X, double& Y) {
    asked.emplace_back(X, Y);
    X = 50;
    Y = 0;
    return true;
  };
  // At y = 19 the point is inside the bounds grown to y = 20, but the nearest corner is about 51
  // units off, so the box does not snap and the host is asked. At y = 21 the bounds rule the box
  // out and the host is not asked at all.
  x = 50, y = 19;
  EXPECT_TRUE(D->SnapToFigures(x, y));
  ExpectPoint(DoublePoint(x, y), 50, 0);
  x = 50, y = 21;
  EXPECT_FALSE(D->SnapToFigures(x, y));
  EXPECT_EQ(asked.size(), 1u);
}

// ---------------------------------------------------------------------------
// Commands on the selection
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTransformsTest, RenameRefusesANameAnotherFigureBears)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TLine* a = AddTestLine(0, 0, 1, 0);
  TLine* b = AddTestLine(0, 1, 1, 1);
  a->Name = QStringLiteral("pipe");
  b->Name = QStringLiteral("wall");
  SelectOnly({b});
  ui.QueueInput(true, QStringLiteral("pipe"));
  D->RenameSelectedFigure();
  EXPECT_EQ(b->Name, QStringLiteral("wall"));
  // The first call is the prompt and the second the message that turns the name down.
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Edit Name"));
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Enter the new name for the selected figure"));
  EXPECT_EQ(ui.Calls()[0].InitialValue, QStringLiteral("wall"));
  EXPECT_EQ(ui.Calls()[1].Kind, TScriptedUi::ckMessageBox);
  // A cancelled prompt keeps the name and needs no message.
  ui.QueueInput(false);
  D->RenameSelectedFigure();
  EXPECT_EQ(b->Name, QStringLiteral("wall"));
  ui.QueueInput(true, QStringLiteral("duct"));
  D->RenameSelectedFigure();
  EXPECT_EQ(b->Name, QStringLiteral("duct"));
  // Renaming leaves the undo list empty, even after the accepted change to the new name.
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingTransformsTest, ThinningIsOneStepOverTheSelectedPolylines)
{
  // Vertex 2 lies 0.5 from the segment between its neighbours: it goes;
  // vertex 3 is odd and stays.
  TPolyline* p = AddPolyline({{0, 0}, {5, 0.5}, {10, 0}, {15, 5}});
  // A selected line beside the polyline shows that thinning passes over other kinds of figure.
  TLine* l = AddTestLine(0, 9, 5, 9);
  SelectOnly({p, l});
  const TDrawingSnapshot before = Snapshot(*D);
  D->ThinSelectedPolylines();
  ASSERT_EQ(p->PointCount, 3);
  // With the vertex at (5,0.5) gone, the former third vertex (10,0) becomes number 2.
  ExpectPoint(p->GetPoint(2), 10, 0);
  EXPECT_EQ(D->UndoListCount(), 1);
  D->Undo();
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingTransformsTest, PictureFileGoesToThePageCentreWithoutAnUndoStep)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // The test makes its own small picture, so it depends on no file that has to be present
  // beforehand.
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::blue);
  const QString file = TestEnv::Root() + QStringLiteral("/insert.png");
  ASSERT_TRUE(img.save(file, "PNG"));
  D->DefaultPictureFolder = TestEnv::Root();
  int32_t inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { inserted += r == irCreate; };
  // The answer for the file dialog has to be queued before the command opens it.
  ui.QueueFileName(file);
  // Layer 9 does not exist, so the picture lands on layer 0. The two flags show up afterwards as
  // KeepRatio and Transparent.
  const int32_t id = D->InsertPictureFile(9, true, true);
  ASSERT_NE(id, 0);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* pic = dynamic_cast<TBMPObject*>(D->GetFigure(0));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Identity, id);
  EXPECT_EQ(pic->Layer, D->GetLayer(0));
  EXPECT_EQ(pic->KeepRatio, 1);
  EXPECT_EQ(pic->Transparent, 1);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  pic->GetBounds(maxX, maxY, minX, minY);
  // The centre of the bounds is compared with half the work size, so the check does not depend on
  // how large the picture turns out.
  EXPECT_NEAR((minX + maxX) / 2, D->WorkWidth() / 2, 1e-9);
  EXPECT_NEAR((minY + maxY) / 2, D->WorkHeight() / 2, 1e-9);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(D->UndoListCount(), 0);
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);
  EXPECT_EQ(ui.Calls()[0].InitialValue, TestEnv::Root());
  EXPECT_TRUE(ui.Calls()[0].Text.contains(QStringLiteral("*.png")));
  EXPECT_TRUE(ui.Calls()[0].Text.contains(QStringLiteral("*.emf")));

  // Cancelled, or a file that is no picture: nothing.
  const TDrawingSnapshot before = Snapshot(*D);
  // No file name is queued any more, so the dialog ends as cancelled and the result is 0.
  EXPECT_EQ(D->InsertPictureFile(0, false, true), 0);
  QFile junk(TestEnv::Root() + QStringLiteral("/junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no picture here");
  junk.close();
  ui.QueueFileName(junk.fileName());
  // This clears the recorded calls but not the queued file name, which the next command still
  // uses.
  ui.ClearCalls();
  EXPECT_EQ(D->InsertPictureFile(0, false, true), 0);
  // A file that cannot be read as a picture is reported to the user, unlike a cancelled dialog.
  EXPECT_EQ(ui.Calls().back().Kind, TScriptedUi::ckMessageBox);
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVRDrawingTransformsTest, EmptySelectionsAndDegenerateInputChangeNothing)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TPolyline* p = AddPolyline({{0, 5}, {5, 5}, {10, 5}});
  const double nan = std::nan("");
  struct Case {
    const char* Name;
    bool Select;
    std::function<void(TVRDrawing&)> Run;
  };
  // Select tells whether the line is picked before the call. Cases without it check the empty
  // selection; cases with it give the command a figure but unusable input: a mirror axis or knife
  // whose two points coincide, or a NaN, which has to be caught explicitly because comparing it
  // with a limit is false.
  const Case cases[] = {
      {"mirror", false, [](TVRDrawing& d) { d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 1), true); }},
      {"mirror on a point", true, [](TVRDrawing& d) { d.MirrorSelection(DoublePoint(1, 1), DoublePoint(1, 1), false); }},
      {"rotate", false, [](TVRDrawing& d) { d.RotateSelection(DoublePoint(0, 0), 1); }},
      {"rotate by nan", true, [nan](TVRDrawing& d) { d.RotateSelection(DoublePoint(0, 0), nan); }},
      {"move", false, [](TVRDrawing& d) { d.MoveSelection(1, 1); }},
      {"move by nan", true, [nan](TVRDrawing& d) { d.MoveSelection(nan, 1); }},
      {"knife of no length", true, [](TVRDrawing& d) { d.CutSelectionByLine(DoublePoint(5, -1), DoublePoint(5, -1)); }},
      {"break", false, [](TVRDrawing& d) { d.BreakAtIntersections(); }},
      {"weld", false, [](TVRDrawing& d) { EXPECT_EQ(d.WeldSelection(), 0); }},
      {"offset", false, [](TVRDrawing& d) { d.OffsetSelection(3); }},
      {"duplicate", false, [](TVRDrawing& d) { d.DuplicateSelection(1, 1); }},
      {"duplicate as curves", false, [](TVRDrawing& d) { d.DuplicateAsCurves(1, 1); }},
      {"convert", false, [](TVRDrawing& d) { d.ConvertSelectionToCurves(); }},
      {"rectangular array", false, [](TVRDrawing& d) { d.RectangularArray(3, 3, 1, 1); }},
      {"polar array", false, [](TVRDrawing& d) { d.PolarArray(DoublePoint(0, 0), 1); }},
      {"dimension lines", false, [](TVRDrawing& d) { d.CreateDimensionLines(); }},
      {"thin without a polyline", false, [](TVRDrawing& d) { d.ThinSelectedPolylines(); }},
      {"offset all by nothing", false, [](TVRDrawing& d) { d.OffsetAll(0, 0); }},
      {"trace beside every picture", false, [](TVRDrawing& d) { EXPECT_EQ(d.TraceBitmapOutline(0, 5, 5), 0); }},
      {"trace on no layer", false, [](TVRDrawing& d) { EXPECT_EQ(d.TraceBitmapOutline(7, 5, 5), 0); }},
  };
  (void)p;
  // One snapshot serves the cases with and without a selection, so it works only as long as a
  // snapshot does not depend on what is selected.
  const TDrawingSnapshot before = Snapshot(*D);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Select)
      SelectOnly({a});
    else
      D->DeselectAll(0);
    c.Run(*D);
    EXPECT_EQ(Snapshot(*D), before);
    // The count is checked in each case because a step that changed nothing would leave the
    // snapshot equal and still cost the user an undo.
    EXPECT_EQ(D->UndoListCount(), 0);
  }
}

} // namespace
