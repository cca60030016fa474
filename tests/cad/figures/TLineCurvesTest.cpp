// Lines and polylines on a real offscreen drawing: offset copies, conversion
// to curves, cutting, the closed polyline's line hatch and vertex thinning.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/control/TVectrune.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TPolylineVariants.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"

namespace {

// Runs lines and polylines through offsetting, conversion to curves, cutting, line hatching and
// vertex thinning, and compares the outcome with coordinates worked out by hand. The fixture
// supplies a drawing and helpers that add polylines to it and bend segments into arcs. Operations
// that make new figures hand them back as owned objects or append them to a list, and several
// tests check that the source stays as it was. Hatching is judged by the pixels it leaves on an
// image, thinning by the vertices left in the same figure.
constexpr double kPi = 3.141592653589793;
// Every ordered comparison with NaN is false, so a guard such as "spacing <= 0" lets it through;
// the tests pass it on purpose.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares X and Y only. The tight default suits results that follow directly from the input;
// callers pass a looser tolerance where crossings or curve samples come in.
void ExpectAt(const TDoublePoint& P, double X, double Y, double Tol = 1e-9)
{
  EXPECT_NEAR(P.X, X, Tol);
  EXPECT_NEAR(P.Y, Y, Tol);
}

/// The vertices of a polyline as (x, y) pairs.
std::vector<std::pair<double, double>> VerticesOf(const TFigure& F)
{
  std::vector<std::pair<double, double>> out;
  // Point numbers start at 1 and run up to and including PointCount.
  for (int32_t i = 1; i <= F.PointCount; ++i)
    out.emplace_back(F.GetPoint(i).X, F.GetPoint(i).Y);
  return out;
}

using TXY = std::vector<std::pair<double, double>>;

// Each test gets a fresh fixture and so its own drawing; figures added in one test cannot reach
// another.
class LineCurvesTest : public ::testing::Test {
protected:
  TLayer* Layer() { return Drawing.GetLayer(0); }

  // The pen and brush values are deliberately distinctive, so that copies and pieces can be
  // checked for having kept them. The drawing takes ownership; the returned pointer is only
  // borrowed and must not be deleted by the test.
  TPolyline* Poly(const TXY& Pts, bool Closed)
  {
    TDoublePointArr pts;
    for (auto [x, y] : Pts)
      pts.push_back(DoublePoint(x, y));
    auto owned = std::make_unique<TPolyline>(pts, 1, psDash, clBlue, bsSolid, clYellow, 0, Closed, Layer(), 1,
                                             &Drawing);
    return static_cast<TPolyline*>(Drawing.AddFigure(std::move(owned)));
  }

  /// Makes segment K an arc about C.
  static void MakeArc(TPolyline* P, int32_t K, const TDoublePoint& C, bool Reversed)
  {
    // Writes the segment's fields directly, with the centre in both control points. Callers pass a
    // centre equally far from both ends of the segment, as (15, 0) is 5 away from (10, 0) and from
    // (20, 0); nothing here checks that.
    TPlSegment* s = P->Segment(K);
    s->Kind = skArc;
    s->Control1 = C;
    s->Control2 = C;
    s->ArcReversed = Reversed ? 1 : 0;
  }

  TVectrune Drawing;
};

}  // namespace

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

TEST_F(LineCurvesTest, LineOffsetLiesLeftOfItsDirectionAndKeepsThePen)
{
  // The line refers to the drawing and its layer but is not added to it: it lives on the stack and
  // goes before the fixture's drawing does.
  TLine line(3, 0, 0, 10, 0, psDot, clRed, 2, Layer(), 1, &Drawing);
  struct Case {
    // For a line running towards +X the left side is +Y, so a distance of 2 gives y = 2 and -2
    // gives y = -2.
    double D, Y;
  } cases[] = {{2, 2}, {-2, -2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.D);
    auto copy = line.CreateOffsetCopy(k.D);
    auto* l = dynamic_cast<TLine*>(copy.get());
    ASSERT_NE(l, nullptr);
    // TPolyline derives from TLine, so the cast above would accept a polyline too; the class name
    // pins the exact type.
    EXPECT_EQ(l->ClassName(), QStringLiteral("TLine"));
    ExpectAt(l->GetPoint(1), 0, k.Y);
    ExpectAt(l->GetPoint(2), 10, k.Y);
    EXPECT_EQ(l->PenWidth, 3);
    EXPECT_EQ(l->PenStyle, psDot);
    EXPECT_EQ(l->PenColor, clRed);
    EXPECT_EQ(l->RowStyle, 2);
    EXPECT_EQ(l->Layer, Layer());
    EXPECT_EQ(l->Drawing, &Drawing);
    EXPECT_EQ(l->Mode, 1);
  }
}

TEST_F(LineCurvesTest, LineConvertsToOneStraightCurveSegment)
{
  TLine line(2, 0, 0, 8, 4, psDash, clGreen, 0, Layer(), 1, &Drawing);
  auto out = line.ConvertToPolyline();
  auto* pl = dynamic_cast<TPolyline*>(out.get());
  ASSERT_NE(pl, nullptr);
  EXPECT_FALSE(pl->Closed);
  ASSERT_EQ(pl->PointCount, 2);
  ExpectAt(pl->GetPoint(1), 0, 0);
  ExpectAt(pl->GetPoint(2), 8, 4);
  EXPECT_EQ(pl->Segment(1)->Kind, skCurve);
  // The control points stand at a quarter and three quarters of the line, not at thirds: (8, 4) /
  // 4 = (2, 1) and 3 * (8, 4) / 4 = (6, 3). They lie on the line, so the curve stays straight.
  ExpectAt(pl->Segment(1)->Control1, 2, 1);
  ExpectAt(pl->Segment(1)->Control2, 6, 3);
  EXPECT_EQ(pl->PenWidth, 2);
  EXPECT_EQ(pl->PenColor, clGreen);
  EXPECT_EQ(pl->Layer, Layer());
}

TEST_F(LineCurvesTest, LineCutCases)
{
  // The knife is the stretch from A to B, not the endless line through them: from (4, 3) to (4, 9)
  // it points at the line but never reaches it. Touching an end does count as a cut and gives a
  // piece of length 0.
  struct Case {
    const char* Name;
    TDoublePoint A, B;
    TXY Pieces;  // start and end of each piece
  } cases[] = {
      {"through its start: a line of length 0 and the whole line", DoublePoint(0, -5), DoublePoint(0, 5),
       {{0, 0}, {0, 0}, {0, 0}, {10, 0}}},
      {"through its middle", DoublePoint(4, -5), DoublePoint(4, 5), {{0, 0}, {4, 0}, {4, 0}, {10, 0}}},
      {"through its end", DoublePoint(10, 5), DoublePoint(10, -5), {{0, 0}, {10, 0}, {10, 0}, {10, 0}}},
      {"beside it", DoublePoint(20, -5), DoublePoint(20, 5), {}},
      {"short of it", DoublePoint(4, 3), DoublePoint(4, 9), {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TLine line(1, 0, 0, 10, 0, psSolid, clBlack, 0, Layer(), 1, &Drawing);
    TFigureOwnedList pieces;
    // The return value has to agree with the list: true exactly when pieces are expected.
    EXPECT_EQ(line.CutByLine(k.A, k.B, pieces), !k.Pieces.empty());
    ASSERT_EQ(pieces.size() * 2, k.Pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i]->ClassName(), QStringLiteral("TLine"));
      ExpectAt(pieces[i]->GetPoint(1), k.Pieces[2 * i].first, k.Pieces[2 * i].second);
      ExpectAt(pieces[i]->GetPoint(2), k.Pieces[2 * i + 1].first, k.Pieces[2 * i + 1].second);
    }
    // The line itself is untouched.
    ExpectAt(line.GetPoint(2), 10, 0);
  }
}

// ---------------------------------------------------------------------------
// Polyline offsets
// ---------------------------------------------------------------------------

TEST_F(LineCurvesTest, PolylineOffsetCornersMeetWhereThePiecesCross)
{
  // A circle of radius 4 about (15, 0) meets y = 1 where (x - 15)² = 16 - 1, which gives sqrt(15).
  // Circles of radius 6 about (5, 0) and (15, 0) meet at x = 10, where y² = 36 - 25 = 11.
  const double r15 = std::sqrt(15.0), r11 = std::sqrt(11.0);
  struct Case {
    const char* Name;
    TXY Vertices;
    bool Closed;
    // Arcs: segment number, centre, reversed.
    std::vector<std::tuple<int, TDoublePoint, bool>> Arcs;
    // Positive is to the left of the direction of travel. The square runs counterclockwise with Y
    // up, so 1 moves its sides inwards and -1 outwards. The half circles run below the axis with
    // their centre on the left, so 1 shrinks radius 5 to 4 and -1 grows it to 6.
    double D;
    // Where neighbouring pieces do not cross, both of their ends appear here with a joining line
    // between them. In the turn back the way out lies at y = 1 and the way home at y = -1, hence
    // (10, 1) followed by (10, -1).
    TXY Want;
  } cases[] = {
      {"open right angle: the two offset lines cross", {{0, 0}, {10, 0}, {10, 10}}, false, {}, 1,
       {{0, 1}, {9, 1}, {9, 10}}},
      {"closed square shrinks", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {}, 1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
      {"closed square grows", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {}, -1,
       {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
      // The half circle about (15, 0) runs below the axis; its offset has
      // radius 4 and meets y = 1 at 15 - sqrt(15), the crossing nearer the line's end.
      {"line then arc", {{0, 0}, {10, 0}, {20, 0}}, false, {{2, DoublePoint(15, 0), false}}, 1,
       {{0, 1}, {15 - r15, 1}, {19, 0}}},
      // Two half circles grown to radius 6 cross at x = 10, y = +-sqrt(11);
      // both crossings are as near the first's end: the later one is taken.
      {"arc then arc", {{0, 0}, {10, 0}, {20, 0}}, false,
       {{1, DoublePoint(5, 0), false}, {2, DoublePoint(15, 0), false}}, -1, {{-1, 0}, {10, -r11}, {21, 0}}},
      // Shrunk to radius 4 the circles lie apart: a joining line goes between.
      {"arcs apart get a joining piece", {{0, 0}, {10, 0}, {20, 0}}, false,
       {{1, DoublePoint(5, 0), false}, {2, DoublePoint(15, 0), false}}, 1, {{1, 0}, {9, 0}, {11, 0}, {19, 0}}},
      {"parallel lines of a turn back get a joining piece", {{0, 0}, {10, 0}, {0, 0}}, false, {}, 1,
       {{0, 1}, {10, 1}, {10, -1}, {0, -1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TPolyline* p = Poly(k.Vertices, k.Closed);
    for (auto& [seg, c, rev] : k.Arcs)
      MakeArc(p, seg, c, rev);
    auto copy = p->CreateOffsetCopy(k.D);
    auto* o = dynamic_cast<TPolyline*>(copy.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Closed, p->Closed);
    EXPECT_EQ(o->PenColor, clBlue);
    EXPECT_EQ(o->BrushColor, clYellow);
    EXPECT_EQ(o->Mode, 1);
    // Must stop the test on a mismatch, since the loop below reads as many points as are wanted.
    ASSERT_EQ(o->PointCount, static_cast<int32_t>(k.Want.size()));
    for (size_t i = 0; i < k.Want.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectAt(o->GetPoint(static_cast<int32_t>(i + 1)), k.Want[i].first, k.Want[i].second, 1e-3);
    }
    for (auto& [seg, c, rev] : k.Arcs) {
      // An arc piece keeps its centre and direction.
      bool found = false;
      // Searches by centre rather than by segment number, because a joining piece shifts the
      // numbers: with the arcs apart, the second arc moves from segment 2 to segment 3.
      for (int32_t i = 1; i <= o->SegmentCount(); ++i)
        if (o->Segment(i)->Kind == skArc && SamePoint(o->Segment(i)->Control1, c))
          found = o->Segment(i)->ArcReversed == (rev ? 1 : 0);
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(LineCurvesTest, CurveOffsetFollowsTheCurveAndNothingGivesNil)
{
  TPolyline* p = Poly({{0, 0}, {30, 0}}, false);
  p->SetSegmentKind(1, skCurve);
  // Gives a symmetric arch. At its middle the curve is at x = (3 * 10 + 3 * 20 + 30) / 8 = 15 and
  // y = (3 * 10 + 3 * 10) / 8 = 7.5, which the check of the middle point relies on.
  p->SetSegmentControls(1, DoublePoint(10, 10), DoublePoint(20, 10));
  auto copy = p->CreateOffsetCopy(1);
  ASSERT_NE(copy, nullptr);
  // 501 samples: 500 line pieces, open: 501 vertices, all one unit from the curve.
  EXPECT_EQ(copy->PointCount, 501);
  // Neighbouring chords meet at their crossing: the points lie within a few
  // thousandths of the true offset curve.
  ExpectAt(copy->GetPoint(1), 0 - 10 / std::hypot(10.0, 10.0), 10 / std::hypot(10.0, 10.0), 3e-3);
  // Point 251 is the middle one of 501. The tangent is level there, so the offset of 1 goes
  // straight up from 7.5 to 8.5. At the start the tangent is (10, 10), so the offset leans back to
  // about (-0.707, 0.707).
  const TDoublePoint mid = copy->GetPoint(251);
  EXPECT_NEAR(mid.X, 15, 3e-3);
  EXPECT_NEAR(mid.Y, 7.5 + 1, 3e-3);

  // Only segments of no length: nothing to offset.
  TPolyline* dot = Poly({{5, 5}, {5, 5}}, false);
  // The answer is a null pointer, not a figure without points, so callers have to test the result
  // before using it.
  EXPECT_EQ(dot->CreateOffsetCopy(1), nullptr);
}

// ---------------------------------------------------------------------------
// Polyline conversion to curves
// ---------------------------------------------------------------------------

TEST_F(LineCurvesTest, PolylineConversionFitsCurvesThroughTheVertices)
{
  TPolyline* square = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // Differs from the width 1 that Poly gives, so a converted figure that merely took a default
  // width would be noticed.
  square->PenWidth = 2;
  auto out = square->ConvertToPolyline();
  auto* c = dynamic_cast<TPolyline*>(out.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Closed);
  // Compared without a tolerance: the fitted curves have to start and end on the very vertices of
  // the source.
  EXPECT_EQ(VerticesOf(*c), (TXY{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  for (int32_t i = 1; i <= 4; ++i)
    EXPECT_EQ(c->Segment(i)->Kind, skCurve);
  EXPECT_EQ(c->PenWidth, 2);
  EXPECT_EQ(c->BrushStyle, bsSolid);
  EXPECT_EQ(c->BrushColor, clYellow);

  // Collinear, evenly spaced vertices become one curve piece.
  TPolyline* straight = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
  auto s = straight->ConvertToPolyline();
  ASSERT_NE(s, nullptr);
  // The inner vertices (1, 0) and (2, 0) disappear, so a conversion may return fewer points than
  // it was given.
  EXPECT_EQ(VerticesOf(*s), (TXY{{0, 0}, {3, 0}}));

  // A free-hand figure converts to nothing; a polyline of coinciding points too.
  TFreeHand free(TFreeHand::StaticClass(), Layer(), 1, &Drawing);
  free.SetDefaults();
  free.SetPoint(1, DoublePoint(0, 0));
  free.SetPoint(2, DoublePoint(5, 5));
  free.PointCount = 2;
  // A null result is the expected answer here and does not mean an error.
  EXPECT_EQ(free.ConvertToPolyline(), nullptr);
  EXPECT_EQ(Poly({{3, 3}, {3, 3}, {3, 3}}, false)->ConvertToPolyline(), nullptr);
}

// ---------------------------------------------------------------------------
// Polyline cutting
// ---------------------------------------------------------------------------

TEST_F(LineCurvesTest, ClosedSquareCutOnceOpensAtTheCut)
{
  TPolyline* p = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  TFigureOwnedList pieces;
  // The knife ends at y = 5, so it crosses the bottom side but not the top one at y = 10. One cut
  // through a closed outline leaves a single open piece.
  ASSERT_TRUE(p->CutByLine(DoublePoint(5, -5), DoublePoint(5, 5), pieces));
  ASSERT_EQ(pieces.size(), 1u);
  auto* o = dynamic_cast<TPolyline*>(pieces[0].get());
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->Closed);
  // The piece starts and ends at the cut (5, 0). The side from (0, 10) back to (0, 0), which was
  // implied by Closed, now needs (0, 0) as a vertex of its own, so 4 vertices become 6.
  EXPECT_EQ(VerticesOf(*o), (TXY{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
  EXPECT_EQ(o->PenStyle, psDash);
  EXPECT_EQ(o->BrushStyle, bsSolid);
  EXPECT_EQ(o->Layer, Layer());
  // The mark must be back at 0 in the source once the cut is done, and must not travel into the
  // piece.
  EXPECT_EQ(o->CuttingByLine, 0);
  EXPECT_EQ(p->CuttingByLine, 0);
  // The source is unchanged.
  EXPECT_TRUE(p->Closed);
  EXPECT_EQ(p->PointCount, 4);
}

TEST_F(LineCurvesTest, OpenPolylineCrossedTwiceGivesThreePieces)
{
  TPolyline* p = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  TFigureOwnedList pieces;
  // This knife reaches y = 15 and crosses both the bottom at (5, 0) and the top at (5, 10). In an
  // open polyline two crossings give three pieces.
  ASSERT_TRUE(p->CutByLine(DoublePoint(5, -5), DoublePoint(5, 15), pieces));
  ASSERT_EQ(pieces.size(), 3u);
  std::vector<TXY> got;
  for (auto& f : pieces)
    got.push_back(VerticesOf(*f));
  // Sorting both lists keeps the comparison independent of the order in which the pieces come out.
  std::sort(got.begin(), got.end());
  std::vector<TXY> want{{{0, 0}, {5, 0}}, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}, {{5, 10}, {0, 10}}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(LineCurvesTest, ReversedArcSplitAtItsMiddleGivesTwoArcsOfTheSameHalf)
{
  // From (10, 0) to (-10, 0) about the origin, reversed: the lower half.
  TPolyline* p = Poly({{10, 0}, {-10, 0}}, false);
  MakeArc(p, 1, DoublePoint(0, 0), true);
  TFigureOwnedList pieces;
  // (0, -10) is the lowest point of the half circle, so each piece is a quarter.
  ASSERT_TRUE(p->SplitAtPoint(DoublePoint(0, -10), pieces));
  ASSERT_EQ(pieces.size(), 2u);
  // The middle of each quarter lies at 45 degrees, 10 / sqrt(2) = 7.07 from both axes.
  const double s = 10 / std::sqrt(2.0);
  // The pieces come in reverse: first the part behind the split point, then the part before it.
  struct Want {
    TXY Vertices;
    TDoublePoint OnIt;
  } want[] = {{{{0, -10}, {-10, 0}}, DoublePoint(-s, -s)}, {{{10, 0}, {0, -10}}, DoublePoint(s, -s)}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* o = static_cast<TPolyline*>(pieces[i].get());
    EXPECT_EQ(VerticesOf(*o), want[i].Vertices);
    EXPECT_EQ(o->Segment(1)->Kind, skArc);
    EXPECT_EQ(o->Segment(1)->ArcReversed, 1);
    ExpectAt(o->Segment(1)->Control1, 0, 0);
    // This pair of tests proves the direction. With the flag wrong, each piece would run three
    // quarters of the circle the other way round, missing the point in its own quarter and passing
    // through (0, 10).
    EXPECT_TRUE(o->SegmentHitTest(1, want[i].OnIt.X, want[i].OnIt.Y));
    EXPECT_FALSE(o->SegmentHitTest(1, 0, 10));
  }
  // Not on the arc: no split.
  TFigureOwnedList none;
  // (0, 10) has the right distance from the centre but lies on the half that the arc does not
  // cover.
  EXPECT_FALSE(p->SplitAtPoint(DoublePoint(0, 10), none));
  EXPECT_TRUE(none.empty());
}

TEST_F(LineCurvesTest, CurveSegmentSplitsWhereTheCutLineCrossesIt)
{
  TPolyline* p = Poly({{0, 0}, {30, 0}}, false);
  p->SetSegmentKind(1, skCurve);
  p->SetSegmentControls(1, DoublePoint(10, 10), DoublePoint(20, 10));
  TFigureOwnedList pieces;
  ASSERT_TRUE(p->CutByLine(DoublePoint(15, -5), DoublePoint(15, 20), pieces));
  ASSERT_EQ(pieces.size(), 2u);
  // The symmetric arch is crossed at its top (15, 7.5); the halves keep
  // de Casteljau's control points at t = 0.5.
  auto* a = static_cast<TPolyline*>(pieces[0].get());
  auto* b = static_cast<TPolyline*>(pieces[1].get());
  // As with the arc, the part behind the cut comes first, so this piece starts at the crossing and
  // ends at the old end (30, 0).
  ExpectAt(a->GetPoint(1), 15, 7.5, 1e-3);
  ExpectAt(a->GetPoint(2), 30, 0);
  // Halving the sides of the control polygon gives (5, 5), (15, 10) and (25, 5); halving again
  // gives (10, 7.5) and (20, 7.5). The second half therefore takes (20, 7.5) and (25, 5), and the
  // first half (5, 5) and (10, 7.5).
  ExpectAt(a->Segment(1)->Control1, 20, 7.5, 1e-3);
  ExpectAt(a->Segment(1)->Control2, 25, 5, 1e-3);
  ExpectAt(b->GetPoint(1), 0, 0);
  ExpectAt(b->Segment(1)->Control1, 5, 5, 1e-3);
  ExpectAt(b->Segment(1)->Control2, 10, 7.5, 1e-3);
}

TEST_F(LineCurvesTest, IntersectLineMeetsSegmentsNotTheirExtensions)
{
  TPolyline* p = Poly({{0, 0}, {10, 0}, {10, 10}}, false);
  TDoublePointArr pts;
  // The knife crosses the first segment only; the line through the knife
  // also crosses the second segment's line, at (10, 20) - not a meeting.
  EXPECT_TRUE(p->IntersectLine(DoublePoint(0, -10), DoublePoint(5, 5), pts));
  ASSERT_EQ(pts.size(), 1u);
  // The knife rises 15 over a run of 5, so from y = -10 it reaches 0 after x = 10 / 3.
  ExpectAt(pts[0], 3.3333333333, 0, 1e-6);
  // A knife through a vertex reports it once.
  EXPECT_TRUE(p->IntersectLine(DoublePoint(5, 5), DoublePoint(15, -5), pts));
  // The array still holds the point from the call before, so a size of 1 also shows that
  // IntersectLine starts the list anew instead of appending.
  ASSERT_EQ(pts.size(), 1u);
  ExpectAt(pts[0], 10, 0, 1e-6);
  // A failed cut leaves the list as it was.
  TFigureOwnedList list;
  // An entry put in beforehand: unlike IntersectLine, CutByLine must leave earlier contents alone.
  // The knife lies along the first segment's line but starts 10 beyond its end.
  list.push_back(std::make_unique<TLine>(1, 0, 0, 1, 1, psSolid, clBlack, 0, nullptr, 1, nullptr));
  EXPECT_FALSE(p->CutByLine(DoublePoint(20, 0), DoublePoint(30, 0), list));
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(LineCurvesTest, HostileInputsFinishWithoutResult)
{
  // Most results are thrown away, since what counts is that each call returns for degenerate
  // shapes, NaN coordinates and a knife of no length.
  struct Case {
    const char* Name;
    TXY Vertices;
    bool Closed;
  } cases[] = {
      {"no vertex", {}, false},
      {"one vertex", {{1, 1}}, true},
      {"NaN vertices", {{kNaN, 0}, {5, kNaN}, {kNaN, kNaN}}, true},
      {"huge spacing ratio", {{0, 0}, {1e-12, 0}, {1e12, 1e12}}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TPolyline* p = Poly(k.Vertices, k.Closed);
    TFigureOwnedList pieces;
    TDoublePointArr pts;
    (void)p->CreateOffsetCopy(2);
    (void)p->CreateOffsetCopy(kNaN);
    (void)p->ConvertToPolyline();
    (void)p->CutByLine(DoublePoint(-1, -1), DoublePoint(kNaN, 5), pieces);
    (void)p->CutByLine(DoublePoint(2, 2), DoublePoint(2, 2), pieces);
    (void)p->SplitAtPoint(DoublePoint(kNaN, kNaN), pieces);
    (void)p->IntersectLine(DoublePoint(-1e300, 0), DoublePoint(1e300, 1), pts);
    p->HatchSegment = 1;
    // At this spacing the number of strokes would be practically endless, so the call has to
    // refuse rather than start counting. Thinning follows last because it changes the figure in
    // place.
    p->MakeHatchLines(1, 1e-300);
    EXPECT_TRUE(p->HatchLines.empty());
    ThinPolylineVertices(*p);
  }
}

// ---------------------------------------------------------------------------
// Line hatch and thinning
// ---------------------------------------------------------------------------

namespace {

/// An engine with identity conversions on a white image.
struct HatchBench {
  // The order of the members matters: they are destroyed from the bottom up, so the canvas lets go
  // of the image before the image itself goes.
  QImage Image{100, 100, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  HatchBench()
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  // Drops the canvas so that its painting is finished before the pixel is read, then opens a new
  // one. Drawing may continue after a call, but on a canvas with fresh state.
  QRgb At(int X, int Y)
  {
    Canvas.reset();
    // The mask removes the alpha byte, so results compare with plain 0xRRGGBB values.
    const QRgb c = Image.pixel(X, Y) & 0xFFFFFF;
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    // The engine still points at the canvas just destroyed and must be given the new one before it
    // draws again.
    Engine.SetCanvas(Canvas.get());
    return c;
  }
};

}  // namespace

TEST_F(LineCurvesTest, LineHatchIsDrawnInThePatternColourInsideTheOutline)
{
  struct Case {
    const char* Name;
    bool Grayed;
    // Written as 0xRRGGBB, while PatternColor has red in its low byte: 0x0000FF there shows up as
    // 0xFF0000 here.
    QRgb Want;
  } cases[] = {{"pattern colour", false, 0xFF0000}, {"silver when grayed", true, 0xC0C0C0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Pen and brush are both clear, so anything that is not white on the image comes from the
    // hatch.
    TPolyline p({DoublePoint(10, 10), DoublePoint(90, 10), DoublePoint(90, 90), DoublePoint(10, 90)}, 1, psClear,
                clBlack, bsClear, clWhite, 0, true, nullptr, 1, nullptr);
    p.HatchSegment = 1;
    p.HatchLineSpacing = 10;
    p.PatternColor = 0x0000FF;  // $BBGGRR red
    HatchBench bench;
    p.Draw(bench.Engine, k.Grayed);
    // Strokes parallel to segment 1 every 10 units, clipped to the square.
    EXPECT_EQ(bench.At(50, 50), k.Want);
    EXPECT_EQ(bench.At(50, 30), k.Want);
    // Halfway between the strokes at y = 30 and y = 40, so it shows that the hatch is lines and
    // not a fill.
    EXPECT_EQ(bench.At(50, 35), 0xFFFFFFu);
    EXPECT_EQ(bench.At(50, 95), 0xFFFFFFu);  // beyond the outline
    EXPECT_EQ(bench.At(5, 50), 0xFFFFFFu);
    EXPECT_EQ(p.HatchLines.size() % 2, 0u);
    // Together with the even count this means at least 18 entries, or nine strokes with two ends
    // each.
    EXPECT_GT(p.HatchLines.size(), 16u);
  }
}

TEST_F(LineCurvesTest, LineHatchIsRebuiltAfterAnEditAndRefusesImpossibleSpacings)
{
  TPolyline p({DoublePoint(10, 10), DoublePoint(90, 10), DoublePoint(90, 90), DoublePoint(10, 90)}, 1, psClear,
              clBlack, bsClear, clWhite, 0, true, nullptr, 1, nullptr);
  p.HatchSegment = 1;
  p.HatchLineSpacing = 10;
  p.PatternColor = 0x0000FF;
  {
    HatchBench bench;
    p.Draw(bench.Engine, false);
    EXPECT_EQ(bench.At(50, 30), 0xFF0000u);
  }
  // The first draw has already built the strokes for the old place. After the move the stroke at y
  // = 30 must turn up at y = 35, so the stored strokes cannot simply be reused.
  p.Move(0, 5);
  {
    HatchBench bench;
    p.Draw(bench.Engine, false);
    EXPECT_EQ(bench.At(50, 35), 0xFF0000u);
    EXPECT_EQ(bench.At(50, 30), 0xFFFFFFu);
  }
  // Across the square's height of 80, a spacing of 0.0005 would ask for 160000 strokes, which is
  // refused like the values that make no sense at all.
  struct Case {
    const char* Name;
    double Spacing;
  } cases[] = {{"zero", 0}, {"negative", -3}, {"NaN", kNaN}, {"too many strokes", 0.0005}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    p.HatchLineSpacing = k.Spacing;
    HatchBench bench;
    p.Draw(bench.Engine, false);
    // The earlier draws had filled the list, so a refused spacing must also clear the old strokes
    // and not just skip building new ones.
    EXPECT_TRUE(p.HatchLines.empty());
    EXPECT_EQ(bench.At(50, 50), 0xFFFFFFu);
  }
  // An open polyline has no line hatch.
  p.HatchLineSpacing = 10;
  // The spacing is valid again at this point, which leaves the open outline as the reason to
  // refuse.
  p.Closed = 0;
  p.MakeHatchLines(1, 10);
  EXPECT_TRUE(p.HatchLines.empty());
}

TEST_F(LineCurvesTest, ThinningRemovesNearStraightEvenVertices)
{
  // (5, 0.5) is only 0.5 off the line between its neighbours and goes. (15, 3) is 3 off and stays,
  // and so does (10, 0), about 1.7 off the line from (5, 0.5) to (15, 3).
  TPolyline* p = Poly({{0, 0}, {5, 0.5}, {10, 0}, {15, 3}, {20, 0}}, false);
  ThinPolylineVertices(*p);
  EXPECT_EQ(VerticesOf(*p), (TXY{{0, 0}, {10, 0}, {15, 3}, {20, 0}}));
  // All tests use the vertices as they were: vertices 2 and 4 both go.
  TPolyline* q = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, false);
  ThinPolylineVertices(*q);
  // Vertices 3 and 5 are just as straight and evenly spaced, yet stay because the vertex before
  // each was removed. One call thus thins a straight run by about half instead of reducing it to
  // its ends.
  EXPECT_EQ(VerticesOf(*q), (TXY{{0, 0}, {2, 0}, {4, 0}, {5, 0}}));
}
