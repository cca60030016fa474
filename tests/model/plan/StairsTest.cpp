// Stairs and landing slabs: step counts, the round stairs' square and winder,
// plan drawing, 3-D faces, records, grip normalising and the stairwell
// commands of a room.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRFaces3D.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TStairs.h"
#include "project/BeforeChangeHook.h"
#include "tests/cad/figures/RecordBytes.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// Checks stairs and landing slabs, from a single step count up to the whole set of flights a room
// builds. The earlier tests make figures directly, change their public fields and compare corners,
// faces, recorded canvas calls and record bytes with values worked out by hand. The room tests let
// a plan and its region create the figures, then fetch them from Plan->Stairs by position, so the
// order of adding is checked too. A step count of 0 recurs as the answer to unusable sizes, and
// drawing and face building must still finish with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// Compares X and Y and leaves Z out. Callers pass a wider Tol for some results of a rotation.
void ExpectXY(const TDoublePoint& P, double X, double Y, double Tol = 1e-9)
{
  EXPECT_NEAR(P.X, X, Tol);
  EXPECT_NEAR(P.Y, Y, Tol);
}

// Makes a straight flight over the box between two opposite corners. The tests rely on the
// constructor's tread depth of 6, so a run of 12 has two steps; other values are set on the fields
// afterwards.
TSimpleStairs Flight(double X1, double Y1, double X2, double Y2)
{
  return TSimpleStairs(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr, nullptr);
}

// Makes round stairs, which the constructor pulls in to a square. Left untouched they have a step
// angle of pi / 10, hence five steps in the quarter turn, and climb from 0 to 50.
TRoundStairs Winder(double X1, double Y1, double X2, double Y2)
{
  return TRoundStairs(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr, nullptr);
}

// Points are compared in order, so a face starting at another corner fails. The size assertion
// keeps the loop inside both lists, but it leaves this helper alone and the calling test goes on.
void ExpectFace(const TFaceRecord& F, std::vector<std::array<double, 3>> Points, TColor Colour, double Tol = 1e-9)
{
  EXPECT_EQ(F.Colour, Colour);
  ASSERT_EQ(F.Points.size(), Points.size());
  for (size_t i = 0; i < Points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(F.Points[i].X, Points[i][0], Tol);
    EXPECT_NEAR(F.Points[i].Y, Points[i][1], Tol);
    EXPECT_NEAR(F.Points[i].Z, Points[i][2], Tol);
  }
}

TEST(StairsTest, StepCountsRoundHalvesToEvenAndAreBounded)
{
  const struct {
    double Run, Tread;
    int32_t Steps;
  } cases[] = {
      {120, 6, 20}, {120, 7, 17}, {3, 6, 0},        {9, 6, 2},           {15, 6, 2},   {-120, 6, 20},
      {6000, 6, 1000}, {6006, 6, 0}, {120, 0, 0}, {120, -6, 0},      {kNaN, 6, 0}, {120, kNaN, 0},
      {kInf, 6, 0},  {120, kInf, 0}, {1e300, 1e-300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Run << " / " << c.Tread);
    EXPECT_EQ(StairStepCount(c.Run, c.Tread), c.Steps);
  }

  TSimpleStairs f = Flight(0, 0, 60, 120);
  EXPECT_EQ(f.RunAxis, 1);
  EXPECT_EQ(f.StepCount(), 20);
  f.TreadDepth = 7;
  EXPECT_EQ(f.StepCount(), 17);
  // A wide box runs along X.
  EXPECT_EQ(Flight(0, 0, 120, 60).RunAxis, 0);

  TRoundStairs w = Winder(0, 0, 30, 30);
  const struct {
    double Angle;
    int32_t Steps;
  } turns[] = {{kPi / 10, 5}, {0.3, 5}, {kPi, 0}, {0, 0}, {-0.3, 0}, {1e-6, 0}, {kNaN, 0}};
  // The quarter turn is divided by the step angle: 1.5708 / 0.3 = 5.24 gives 5, and an angle of pi
  // gives 0.5, rounded to 0. An angle of 1e-6 would need over 1.5 million steps, so it falls to
  // the upper limit.
  for (const auto& t : turns) {
    SCOPED_TRACE(t.Angle);
    w.StepAngle = t.Angle;
    EXPECT_EQ(w.StepCount(), t.Steps);
  }
}

// The side of the square is the shorter extent of the box, and each axis keeps its drawing
// direction. From (0, 0) to (50, -30) the side is 30, so corner 3 lands on (30, -30) while corner
// 1 stays put.
TEST(StairsTest, RoundStairsAreSquaredOnTheSideTheyWereDrawn)
{
  const struct {
    double X1, Y1, X2, Y2;
    double C3X, C3Y;
  } cases[] = {
      {0, 0, 30, 50, 30, 30},
      {30, 0, 0, 50, 0, 30},
      {0, 0, 50, -30, 30, -30},
      {0, 0, -50, 30, -30, 30},
      {0, 0, 20, 20, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X2 << ", " << c.Y2);
    TRoundStairs w = Winder(c.X1, c.Y1, c.X2, c.Y2);
    ExpectXY(w.GetPoint(1), c.X1, c.Y1);
    ExpectXY(w.GetPoint(3), c.C3X, c.C3Y);
    EXPECT_EQ(w.KeepRatio, 1);
  }
}

TEST(StairsTest, WinderStepsMeetTheSquareAndTurnTheCornerOnce)
{
  // O = (0, 0), S = (30, 0), K = (30, 30), E = (0, 30); steps of 18 degrees.
  TRoundStairs w = Winder(0, 0, 30, 30);
  w.InnerRadius = 0;
  // Rays at 18 and 36 degrees leave through x = 30, at Y = 9.75 and 21.80. Beyond 45 degrees they
  // leave through y = 30, and by symmetry about the diagonal the 54 and 72 degree rays reuse the
  // same lengths as X. K lies at 45 degrees, between the second and third ray, which makes the
  // third step the corner step.
  const double t18 = 30 * std::tan(kPi / 10), t36 = 30 * std::tan(kPi / 5);
  const struct {
    double X, Y;
    bool Corner;
  } outer[] = {{30, t18, false}, {30, t36, false}, {t36, 30, true}, {t18, 30, false}, {0, 30, false}};
  TRoundStairs::TWinder r = w.BuildWinder();
  ASSERT_EQ(r.Steps.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ExpectXY(r.Steps[i].X1, outer[i].X, outer[i].Y);
    // With an inner radius of 0 the inner ends of the steps shrink to the centre O.
    ExpectXY(r.Steps[i].I1, 0, 0);
    EXPECT_EQ(r.Steps[i].AtCorner, outer[i].Corner);
  }
  // Round edge: on the circle through S; no corner step. Reversed, centre
  // C3: starts at C2 and turns back towards C4.
  w.CircularEdge = 1;
  r = w.BuildWinder();
  // The third ray stands at 3 * 18 = 54 degrees, so its outer end is (17.63, 24.27), 30 from O.
  ExpectXY(r.Steps[2].X1, 30 * std::cos(3 * kPi / 10), 30 * std::sin(3 * kPi / 10));
  EXPECT_FALSE(r.Steps[2].AtCorner);
  w.CircularEdge = 0;
  // CentrePosition counts from 0, so 2 means corner 3.
  w.CentrePosition = 2;
  w.Reversed = 1;
  w.InnerRadius = 10;
  r = w.BuildWinder();
  ExpectXY(r.O, 30, 30);
  ExpectXY(r.S, 30, 0);
  ExpectXY(r.K, 0, 0);
  ExpectXY(r.Steps[0].X1, 30 - t18, 0);
  // The inner end lies 10 from O towards S, at Y = 30 - 10 = 20. The last step ends 10 from O
  // towards E, at (20, 30).
  ExpectXY(r.Steps[0].I0, 30, 20);
  ExpectXY(r.Steps[4].X1, 0, 30);
  ExpectXY(r.Steps[4].I1, 20, 30);
}

// Each step adds four faces in a fixed order: riser, tread and two side triangles. One underside
// sheet follows the last step, so two steps give 2 * 4 + 1 = 9 faces. Shades grow with the step
// number i of n: risers take 100 + 60 / n * i, here 130 and 160, and treads 150 + 40 / n * i, here
// 170 and 190.
TEST(StairsTest, StraightFlightFacesClimbFromTheStartLine)
{
  // 10 wide, 12 long, tread 6: two steps of rise 10.
  TSimpleStairs f = Flight(0, 0, 10, 12);
  f.BottomElevation = 0;
  f.TopElevation = 20;
  TFaceList faces;
  f.CollectFaces(faces);
  ASSERT_EQ(faces.size(), 9u);
  ExpectFace(*faces[0], {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, GrayColor(130));
  ExpectFace(*faces[1], {{0, 0, 10}, {10, 0, 10}, {10, 6, 10}, {0, 6, 10}}, GrayColor(170));
  ExpectFace(*faces[2], {{0, 0, 10}, {0, 6, 10}, {0, 0, 0}}, GrayColor(100));
  ExpectFace(*faces[3], {{10, 0, 10}, {10, 6, 10}, {10, 0, 0}}, GrayColor(100));
  ExpectFace(*faces[4], {{0, 6, 10}, {10, 6, 10}, {10, 6, 20}, {0, 6, 20}}, GrayColor(160));
  ExpectFace(*faces[5], {{0, 6, 20}, {10, 6, 20}, {10, 12, 20}, {0, 12, 20}}, GrayColor(190));
  ExpectFace(*faces[8], {{0, 0, 0}, {10, 0, 0}, {10, 12, 20}, {0, 12, 20}}, 0xFFC4C4);
  EXPECT_EQ(faces[0]->Kind, 0);
  EXPECT_DOUBLE_EQ(faces[0]->Size, 0.1);

  // Reversed: the first riser stands at the far edge.
  f.Reversed = 1;
  faces.clear();
  f.CollectFaces(faces);
  ExpectFace(*faces[0], {{0, 12, 0}, {10, 12, 0}, {10, 12, 10}, {0, 12, 10}}, GrayColor(130));
  // The low edge of the underside moves with the first riser to y = 12, and the sheet rises
  // towards y = 0.
  ExpectFace(*faces[8], {{0, 12, 0}, {10, 12, 0}, {10, 0, 20}, {0, 0, 20}}, 0xFFC4C4);

  // Eight steps: 60 / 8 = 7.5 rounds to 8, 3 * 7.5 = 22.5 to 22, 40 / 8 * 5 = 25.
  TSimpleStairs g = Flight(0, 0, 10, 48);
  faces.clear();
  g.CollectFaces(faces);
  // 8 * 4 + 1 = 33. Index 8 is the riser of step 3, and index 17 = 4 * 4 + 1 is the tread of step
  // 5.
  ASSERT_EQ(faces.size(), 33u);
  EXPECT_EQ(faces[0]->Colour, GrayColor(108));
  EXPECT_EQ(faces[8]->Colour, GrayColor(122));
  EXPECT_EQ(faces[17]->Colour, GrayColor(175)); // tread of step 5: 150 + 25 (not a half)
  EXPECT_EQ(faces[1]->Colour, GrayColor(155));  // 40 / 8 = 5

  // No steps: the underside alone.
  g.TreadDepth = kNaN;
  faces.clear();
  g.CollectFaces(faces);
  EXPECT_EQ(faces.size(), 1u);
}

TEST(StairsTest, WinderFacesWithTheCornerStep)
{
  TRoundStairs w = Winder(0, 0, 30, 30);
  w.InnerRadius = 0;
  w.BottomElevation = 0;
  w.TopElevation = 50;
  TFaceList faces;
  w.CollectFaces(faces);
  // Four faces per step, two more at the corner (outline and a second side piece).
  ASSERT_EQ(faces.size(), 22u);
  const double t36 = 30 * std::tan(kPi / 5);
  // Steps 1 and 2 make 8 faces; step 3 starts with its tread O, X0, K, X1 at 30.
  ExpectFace(*faces[8], {{0, 0, 30}, {30, t36, 30}, {30, 30, 30}, {t36, 30, 30}}, GrayColor(174), 1e-9);
  EXPECT_EQ(faces[9]->Kind, 3);
  EXPECT_EQ(faces[9]->Colour, 0xA00000);
  EXPECT_EQ(faces[9]->Points.size(), 5u);
  // K on the underside: the ray O-X1 meets the line X0-K at (30, 41.2915);
  // k = 10 * 11.2915 / 19.4952 = 5.7919.
  const TFaceRecord& under = *faces[13];
  ASSERT_EQ(under.Points.size(), 4u);
  EXPECT_EQ(under.Colour, GrayColor(132 + 36));
  // K hangs below the tread's height by k: 30 - 5.7919 = 24.2081. The tolerance is wide because
  // the expected value is rounded to four decimals.
  EXPECT_NEAR(under.Points[2].Z, 24.2081, 1e-3);
  EXPECT_NEAR(under.Points[0].Z, 30, 1e-9);

  // An angle of pi leaves no steps. A winder then gives no faces at all, whereas a straight flight
  // keeps its underside.
  w.StepAngle = kPi;
  faces.clear();
  w.CollectFaces(faces);
  EXPECT_TRUE(faces.empty());
}

TEST(StairsTest, SlabOccupiesItsThicknessBelowItsElevation)
{
  // Pen and brush arguments differ on purpose from the expected values, which shows that the slab
  // sets its own look whatever it is given.
  TFloor slab(3, 0, 0, 40, 20, psDash, clRed, bsSolid, clRed, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(slab.PenWidth, 1);
  EXPECT_EQ(slab.PenStyle, psSolid);
  EXPECT_EQ(slab.BrushStyle, 6);
  EXPECT_EQ(slab.BrushColor, clSilver);
  slab.Elevation = 150;
  TFaceList faces;
  slab.CollectFaces(faces);
  ASSERT_EQ(faces.size(), 6u);
  // Both start values lie outside the slab's heights, so the first point replaces them. With the
  // default thickness of 2 the slab reaches from 150 down to 148.
  double lo = 1e9, hi = -1e9;
  int silver = 0;
  for (const auto& f : faces) {
    for (const TDoublePoint& p : f->Points) {
      lo = std::min(lo, p.Z);
      hi = std::max(hi, p.Z);
    }
    silver += f->Colour == clSilver ? 1 : 0;
  }
  EXPECT_DOUBLE_EQ(lo, 148);
  EXPECT_DOUBLE_EQ(hi, 150);
  EXPECT_EQ(silver, 2);
}

TEST(StairsTest, PlanDrawingOfAFlightAndAWinder)
{
  EngineBench bench(1.0);
  TSimpleStairs f = Flight(0, 0, 60, 120);
  f.TreadDepth = 7; // 17 steps
  f.Draw(bench.Engine, false);
  ASSERT_TRUE(f.Region.has_value());
  // The near edge and every step line run across the full width.
  int across = 0;
  const auto& calls = bench.Canvas.Calls();
  // A line counts when a MoveTo at x = 0 is followed directly by a LineTo at x = 60 with the same
  // Y. The prefixes are 9 and 10 characters long, so mid() leaves just the Y text of each call.
  // Writing i + 1 < size() keeps an empty list from wrapping the unsigned bound.
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i].startsWith("MoveTo 0 ") && calls[i + 1].startsWith("LineTo 60 ") &&
        calls[i].mid(9) == calls[i + 1].mid(10))
      ++across;
  // 17 step lines and the near edge make 18.
  EXPECT_EQ(across, 18);
  EXPECT_EQ(bench.Canvas.Last("SetPen").contains(ColorText(clBlack)), true);

  // Dimmed: silver lines.
  bench.Canvas.ClearCalls();
  f.Draw(bench.Engine, true);
  EXPECT_TRUE(bench.Canvas.Last("SetPen").contains(ColorText(clSilver)));

  // No steps: the near edge and the walking line only, never a hang.
  f.TreadDepth = 1e-300;
  bench.Canvas.ClearCalls();
  f.Draw(bench.Engine, false);
  EXPECT_LT(bench.Canvas.Count("LineTo"), 6);

  TRoundStairs w = Winder(0, 0, 30, 50);
  bench.Canvas.ClearCalls();
  w.Draw(bench.Engine, false);
  // Start line, five step lines, six outer pieces (one extra at K), five inner pieces.
  EXPECT_EQ(bench.Canvas.Count("MoveTo") >= 17, true);
  // Curves may be recorded under either call, so the two counts are added.
  EXPECT_GT(bench.Canvas.Count("PolyBezier") + bench.Canvas.Count("PolyBezierTo"), 0);
}

TEST(StairsTest, GripDragNormalisesTheCornersAndCallsTheHookOnce)
{
  int calls = 0;
  // The hook captures a local variable by reference, so it must be reset before this test returns.
  // The checks here are EXPECT ones, which do not leave early and skip the Reset at the end.
  BeforeChangeHook::Set([&] { ++calls; });
  TSimpleStairs f = Flight(0, 0, 60, 120);
  f.Inset = 5;
  // The trace turned inside out: corner 1 now lies top right.
  TRectangle trace(1, 0, 0, 0, 0, psSolid, clBlack, bsClear, clWhite, nullptr, 0, nullptr);
  const TDoublePoint flipped[4] = {DoublePoint(60, 120), DoublePoint(0, 120), DoublePoint(0, 0), DoublePoint(60, 0)};
  for (int i = 0; i < 4; ++i)
    trace.SetPoint(i + 1, flipped[i]);
  // The trace has corner 1 at (60, 120) and corner 3 at (0, 0). Committing it renumbers the
  // corners so that corner 1 is the smallest X and Y again, which keeps the angle at 0 instead of
  // half a turn.
  f.CommitHandleDrag(nullptr, nullptr, 0, 0, 0, &trace);
  EXPECT_EQ(calls, 1);
  ExpectXY(f.GetPoint(1), 0, 0);
  ExpectXY(f.GetPoint(2), 60, 0);
  ExpectXY(f.GetPoint(3), 60, 120);
  ExpectXY(f.GetPoint(4), 0, 120);
  EXPECT_DOUBLE_EQ(f.ShapeAngle, 0);
  // The inset stays inside: a drag that moves nothing keeps the size.
  for (int i = 1; i <= 4; ++i)
    trace.SetPoint(i, f.GetPoint(i));
  f.CommitHandleDrag(nullptr, nullptr, 0, 0, 0, &trace);
  ExpectXY(f.GetPoint(3), 60, 120);
  ExpectXY(f.GetInnerCorner3(), 55, 115);

  // Turned a quarter about (0, 0): the rotation angle follows corner 1 to 2,
  // the inner corners are taken in the turned frame.
  f.Inset = 0;
  // Corner 2 goes from (60, 0) to (0, 60) and corner 3 to (-120, 60). GetInnerCorner3 still
  // answers (60, 120), in the frame before turning; Turned carries that point to its place on the
  // plan.
  f.Rotate(DoublePoint(0, 0), kPi / 2);
  EXPECT_NEAR(f.ShapeAngle, kPi / 2, 1e-6);
  ExpectXY(f.GetInnerCorner3(), 60, 120, 1e-3);
  ExpectXY(f.Turned(f.GetInnerCorner3()), -120, 60, 1e-3);
  // Mirroring leaves stairs as they are.
  f.Mirror(DoublePoint(0, -100), DoublePoint(0, 100));
  ExpectXY(f.GetPoint(2), 0, 60, 1e-9);
  BeforeChangeHook::Reset();
}

// --- Records ------------------------------------------------------------------

/// The record's class items after the rectangle's own (which end with tag 94).
QByteArray ClassItems(TFigure& F, const QByteArray& RectangleRecordEnd)
{
  const QByteArray r = RecordOf(F);
  // The stairs use tags 91 to 93 again for their own items, so the whole four-item end of the
  // rectangle is searched for, not a single tag. Without a match the result is empty and the
  // caller's comparison fails.
  const qsizetype at = r.lastIndexOf(RectangleRecordEnd);
  return at < 0 ? QByteArray() : r.mid(at + RectangleRecordEnd.size());
}

TEST(StairsTest, RecordsByteForByteAndReadBackAsWritten)
{
  InitPlanUnit();
  TSimpleStairs f = Flight(0, 0, 60, 120);
  f.RunAxis = 0;
  f.Reversed = 1;
  f.TreadDepth = 7.5;
  f.TopElevation = 90;
  f.BottomElevation = -3;
  f.Inset = 2;
  const QByteArray rectEnd = Bytes().U8(91, 0).U8(92, 1).U8(93, 1).U8(94, 0).B;
  // Tags 91 and 92 hold RunAxis and Reversed here. In the round stairs' record below, 91 is
  // Reversed, 92 CentrePosition and 93 CircularEdge, so a tag has a meaning only together with its
  // class.
  EXPECT_EQ(ClassItems(f, rectEnd),
            Bytes().U8(91, 0).U8(92, 1).D(221, 7.5).D(222, 90).D(223, -3).D(224, 2).B);

  TRoundStairs w = Winder(0, 0, 30, 30);
  w.Reversed = 1;
  w.CentrePosition = 3;
  w.CircularEdge = 1;
  w.StepAngle = 0.25;
  w.InnerRadius = 4;
  EXPECT_EQ(ClassItems(w, rectEnd),
            Bytes().U8(91, 1).U8(92, 3).U8(93, 1).D(221, 0.25).D(222, 50).D(223, 0).D(224, 0).D(225, 4).B);

  TFloor slab(1, 0, 0, 40, 20, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr, nullptr);
  slab.Thickness = 3;
  slab.Elevation = 150;
  EXPECT_EQ(ClassItems(slab, rectEnd), Bytes().D(221, 3).D(222, 150).B);

  // Read back: the stairs' own fields as written whatever the rectangle's
  // flags said, the rectangle's flags as they were, and written again byte for byte.
  for (TFigure* fig : std::initializer_list<TFigure*>{&f, &w, &slab}) {
    SCOPED_TRACE(fig->ClassName().toStdString());
    const QByteArray bytes = RecordOf(*fig);
    std::unique_ptr<TFigure> back = ReadRecord(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ClassName(), fig->ClassName());
    // Writing the figure again and comparing bytes also covers fields that are not checked one by
    // one below.
    EXPECT_EQ(RecordOf(*back), bytes);
  }
  auto back = ReadRecord(RecordOf(f));
  auto* s = dynamic_cast<TSimpleStairs*>(back.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->RunAxis, 0);
  EXPECT_EQ(s->Reversed, 1);
  EXPECT_EQ(s->TreadDepth, 7.5);
  EXPECT_EQ(s->Inset, 2);
  back = ReadRecord(RecordOf(w));
  auto* r = dynamic_cast<TRoundStairs*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CentrePosition, 3);
  EXPECT_EQ(r->CircularEdge, 1);
  EXPECT_EQ(r->InnerRadius, 4);
  // The rectangle's flags keep 0 and 1 although the stairs' items under the reused tags hold 1, 3
  // and 1.
  EXPECT_EQ(r->DimEdge14, 0);
  EXPECT_EQ(r->DimEdge23, 1);
}

TEST(StairsTest, DamagedStairsValuesDrawNothingAndNeverHang)
{
  InitPlanUnit();
  TRoundStairs w = Winder(0, 0, 30, 30);
  QByteArray bytes = RecordOf(w);
  // The centre byte 7 and a step angle of 1e-9 radians.
  bytes += Bytes().U8(92, 7).D(221, 1e-9).B;
  auto back = ReadRecord(bytes);
  auto* r = dynamic_cast<TRoundStairs*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CentrePosition, 0);
  EXPECT_EQ(r->StepCount(), 0);
  EngineBench bench(1.0);
  r->Draw(bench.Engine, false);
  TFaceList faces;
  r->CollectFaces(faces);
  EXPECT_TRUE(faces.empty());

  // A tread that is not a number never reaches the stairs: the record is refused.
  TSimpleStairs f = Flight(0, 0, 60, 120);
  EXPECT_THROW(ReadRecord(RecordOf(f) + Bytes().D(221, kNaN).B), EStreamError);
  // A tiny tread is a finite number and is accepted by the reader. The step count then turns it
  // into 0, which leaves the underside alone.
  back = ReadRecord(RecordOf(f) + Bytes().D(221, 1e-300).B);
  auto* s = dynamic_cast<TSimpleStairs*>(back.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->StepCount(), 0);
  faces.clear();
  s->CollectFaces(faces);
  EXPECT_EQ(faces.size(), 1u);
}

// --- The plan and its rooms -------------------------------------------------------

using StairwellRoomTest = PlanFixture;

// A slab by itself does not count as stairs, for the plan or for the landing; the first flight
// changes both answers. The slab is placed halfway between the levels, at (0 + 90) / 2 = 45, and
// raising the storey adds the same 300 to slab and flight heights.
TEST_F(StairwellRoomTest, PlanQuestionsAndStoreyShift)
{
  Plan->TopLevel = 90;
  Plan->BottomLevel = 0;
  TNetRegion* room = Region({{-2, -2}, {102, -2}, {102, 202}, {-2, 202}});
  Plan->Refresh();
  EXPECT_FALSE(Plan->HasStairs());
  room->AddFloorSlab(nullptr);
  EXPECT_FALSE(Plan->HasStairs());
  EXPECT_FALSE(Plan->LandingHasStairs(room));
  room->AddSimpleStairs(nullptr);
  EXPECT_TRUE(Plan->HasStairs());
  EXPECT_TRUE(Plan->LandingHasStairs(room));

  auto* slab = dynamic_cast<TFloor*>(Plan->Stairs[0].get());
  auto* flight = dynamic_cast<TSimpleStairs*>(Plan->Stairs[1].get());
  ASSERT_TRUE(slab && flight);
  EXPECT_DOUBLE_EQ(slab->Elevation, 45);
  EXPECT_DOUBLE_EQ(flight->TopElevation, 90);
  Plan->RaiseStairsAndSlabs(300);
  EXPECT_DOUBLE_EQ(slab->Elevation, 345);
  EXPECT_DOUBLE_EQ(flight->TopElevation, 390);
  EXPECT_DOUBLE_EQ(flight->BottomElevation, 300);

  Plan->SelKind = skStairs;
  // SelIndex counts from 1, so 1 selects Stairs[0]. An index past the end, another figure class or
  // another selection kind gives a null pointer.
  Plan->SelIndex = 1;
  EXPECT_EQ(Plan->GetSelectedFloor(), slab);
  EXPECT_EQ(Plan->GetSelectedSimpleStairs(), nullptr);
  Plan->SelIndex = 2;
  EXPECT_EQ(Plan->GetSelectedSimpleStairs(), flight);
  EXPECT_EQ(Plan->GetSelectedRoundStairs(), nullptr);
  Plan->SelIndex = 3;
  EXPECT_EQ(Plan->GetSelectedFloor(), nullptr);
  Plan->SelKind = skWall;
  Plan->SelIndex = 1;
  EXPECT_EQ(Plan->GetSelectedFloor(), nullptr);

  room->AddRoundStairs(nullptr);
  auto* round = dynamic_cast<TRoundStairs*>(Plan->Stairs[2].get());
  ASSERT_NE(round, nullptr);
  // (0, 0) to (45, 30), squared to 30.
  ExpectXY(round->GetPoint(3), 30, 30);
}

// The room is 100 by 200 inside. Sides 0 and 1 lie at its low and high Y ends and their flights
// run along Y; sides 2 and 3 lie at the low and high X ends with flights along X. The two flights
// lie side by side with a gap of 10: (100 - 10) / 2 = 45 wide, or (200 - 10) / 2 = 95 for sides 2
// and 3.
TEST_F(StairwellRoomTest, StairSystemForEachBaseSide)
{
  Plan->TopLevel = 90;
  Plan->BottomLevel = 0;
  TNetRegion* room = Region({{-2, -2}, {102, -2}, {102, 202}, {-2, 202}});
  Plan->Refresh();
  double minX, minY, maxX, maxY;
  room->GetBounds(minX, minY, maxX, maxY);
  ASSERT_NEAR(maxX - minX, 100, 1e-9);
  ASSERT_NEAR(maxY - minY, 200, 1e-9);
  ASSERT_NEAR(minX, 0, 1e-9);

  struct TBox {
    double X1, Y1, X2, Y2;
  };
  struct TFlight {
    TBox Box;
    int32_t Axis;
    uint8_t Reversed;
    double Bottom, Top;
  };
  // Without turning steps the landing takes a sixth of the room's extent away from the base side,
  // and the flights reach from there to the middle: 33.33 to 100 in Y, or 16.67 to 50 in X.
  const double l6 = 200.0 / 6, w6 = 100.0 / 6;
  const struct {
    int32_t Side;
    bool Turning;
    TFlight Up, Down;
  } cases[] = {
      {0, true, {{0, 50, 45, 100}, 1, 0, 60, 90}, {{55, 50, 100, 100}, 1, 1, 0, 30}},
      {1, true, {{55, 100, 100, 150}, 1, 1, 60, 90}, {{0, 100, 45, 150}, 1, 0, 0, 30}},
      {0, false, {{0, l6, 45, 100}, 1, 0, 45, 90}, {{55, l6, 100, 100}, 1, 1, 0, 45}},
      {2, false, {{w6, 105, 50, 200}, 0, 0, 45, 90}, {{w6, 0, 50, 95}, 0, 1, 0, 45}},
      {3, false, {{50, 0, 100 - w6, 95}, 0, 1, 45, 90}, {{50, 105, 100 - w6, 200}, 0, 0, 0, 45}},
  };
  auto expectBox = [](TFigure& F, const TBox& B) {
    double x2, y2, x1, y1;
    // Figures answer their bounds with the maxima first, unlike the room's GetBounds above, which
    // starts with the minima.
    F.GetBounds(x2, y2, x1, y1);
    EXPECT_NEAR(x1, B.X1, 1e-6);
    EXPECT_NEAR(y1, B.Y1, 1e-6);
    EXPECT_NEAR(x2, B.X2, 1e-6);
    EXPECT_NEAR(y2, B.Y2, 1e-6);
  };
  auto expectFlight = [&](TFigure* F, const TFlight& E) {
    auto* s = dynamic_cast<TSimpleStairs*>(F);
    ASSERT_NE(s, nullptr);
    expectBox(*s, E.Box);
    EXPECT_EQ(s->RunAxis, E.Axis);
    EXPECT_EQ(s->Reversed, E.Reversed);
    EXPECT_NEAR(s->BottomElevation, E.Bottom, 1e-9);
    EXPECT_NEAR(s->TopElevation, E.Top, 1e-9);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.Side << (c.Turning ? " turning" : ""));
    // Stairs must be emptied for each case, because the size and the positions checked below count
    // from an empty list.
    Plan->ClearStairs();
    room->BuildStairSystem(c.Side, c.Turning, nullptr);
    ASSERT_EQ(Plan->Stairs.size(), c.Turning ? 4u : 3u);
    // The flights come after the landing pieces: two round stairs when turning, one slab
    // otherwise. The upper flight is stored before the lower one.
    const size_t first = c.Turning ? 2 : 1;
    expectFlight(Plan->Stairs[first].get(), c.Up);
    expectFlight(Plan->Stairs[first + 1].get(), c.Down);
    if (!c.Turning) {
      auto* slab = dynamic_cast<TFloor*>(Plan->Stairs[0].get());
      ASSERT_NE(slab, nullptr);
      EXPECT_DOUBLE_EQ(slab->Elevation, 45);
    }
  }

  // Turning on base side 0: two squares of side 50 turning about (50, 50).
  Plan->ClearStairs();
  room->BuildStairSystem(0, true, nullptr);
  const struct {
    TBox Box;
    int32_t Centre;
    double Bottom, Top;
  } squares[] = {{{0, 0, 50, 50}, 2, 45, 60}, {{50, 0, 100, 50}, 3, 30, 45}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* r = dynamic_cast<TRoundStairs*>(Plan->Stairs[i].get());
    ASSERT_NE(r, nullptr);
    expectBox(*r, squares[i].Box);
    EXPECT_EQ(r->CentrePosition, squares[i].Centre);
    EXPECT_EQ(r->Reversed, 1);
    // Half the gap of 10: the flights' inner edges at X = 45 and 55 each lie 5 from the common
    // centre, so the inner arc meets them.
    EXPECT_DOUBLE_EQ(r->InnerRadius, 5.0);
    EXPECT_DOUBLE_EQ(r->BottomElevation, squares[i].Bottom);
    EXPECT_DOUBLE_EQ(r->TopElevation, squares[i].Top);
    ExpectXY(r->BuildWinder().O, 50, 50, 1e-6);
  }
  // A side outside 0 to 3 adds nothing.
  Plan->ClearStairs();
  room->BuildStairSystem(4, true, nullptr);
  EXPECT_TRUE(Plan->Stairs.empty());
}

} // namespace
