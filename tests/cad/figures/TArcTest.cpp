// The arc and elliptic arc figures: records byte for byte, the outline on a
// real image, hit tests, bounds, grips and their drags, the tools, the
// transforms, the context menu, splitting, crossings and end-point links.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <array>
#include <cmath>
#include <cstring>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

// Checks TArc and TElpArc against angles, points, bytes and pixels worked out by hand. A figure
// either stands alone with a null drawing or lives in the fixture's TVectrune, which the tools,
// grip drags and surface painting work on. Points 2 and 3, the arc's ends, tie the steps together:
// they start on the centre, and drawing sets them from the angles, or the angles from them when
// both angles are 0. A test that needs real ends therefore paints first, then selects, rotates or
// mirrors. Arc angles derived from points are expected with six decimals, such as 1.570796, while
// angles passed in stay exact.
constexpr double kPi = 3.141592653589793;

/// The base part of a record of a figure without a drawing (row style -1,
/// base angle 0, hatch spacing 2, texture scale 2).
Bytes BaseRecord(const char* ClassName, const char* Name, double ShapeAngle, double Radius,
                 const std::vector<TDoublePoint>& Points, int32_t PenWidth, TColor PenColor, int32_t PenStyle,
                 int32_t ObjectId)
{
  // The result is compared byte for byte, so the order of these calls is part of the expected
  // value: moving an item breaks the record tests even if its tag and value stay right.
  Bytes r;
  r.Z(ClassName).Z(Name);
  // The row style of -1 is stored in a single byte, hence 0xFF under tag 91.
  r.U8(90, 0).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, ShapeAngle).D(222, Radius).D(223, 2.0);
  // The point count stands here, well ahead of the coordinates; it must agree with the length of
  // block 152 below, as both come from Points.size().
  r.I32(24, static_cast<int32_t>(Points.size())).I32(26, PenWidth).I32(27, PenColor).I32(28, PenStyle);
  r.I32(29, ObjectId).I32(30, 0).I32(31, 0).I32(33, 2);
  r.B.append(char(152));
  // Two doubles of 8 bytes make 16 bytes a point, so an arc's three points give a length of 48 and
  // an elliptic arc's four give 64.
  r.Raw32(static_cast<uint32_t>(16 * Points.size()));
  for (const TDoublePoint& p : Points)
    r.RawD(p.X).RawD(p.Y);
  // An empty list is still a full block: the tag, a length of 4, then the 32-bit count of 0.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  // The text "BaseEnd" closes the base part. What a test appends after it belongs to the class,
  // which uses some tags again with its own meaning, for example 90, 91 and 220 to 222.
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

/// An engine on a white image with identity conversions.
struct ImageBench {
  // Declared before Canvas, which paints on it through a pointer. Members are destroyed in reverse
  // order, so the canvas goes before its image.
  QImage Image{120, 100, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    // A new QImage of a given size has undefined pixels. Without the fill, the checks for blank
    // places would compare against chance values.
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    // The engine borrows the canvas; the unique_ptr keeps the ownership.
    Engine.SetCanvas(Canvas.get());
  }
  /// Ends the painting so that the image can be read.
  const QImage& Done()
  {
    // Destroying the canvas ends the work on the image. The engine was only lent that canvas, so
    // nothing more may be drawn through this bench afterwards.
    Canvas.reset();
    return Image;
  }
};

// Gives each test an empty drawing, the figure classes known to the factory, and short ways to add
// arcs, find grips and set end points. GoogleTest builds a new fixture object for every test, so
// no figure or default setting carries over to the next one.
class ArcTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Records and tools name their class by text, so the classes must be registered before a test
    // calls ReadRecord() or SetTool(). This runs before each test in the same process, so
    // registering a class again has to be harmless.
    RegisterTestFigureClasses();
    RegisterFigureClass(TLine::StaticClass());
    RegisterFigureClass(TArc::StaticClass());
    RegisterFigureClass(TElpArc::StaticClass());
  }

  // Adds a circular arc with a solid black pen of width 1 on the first layer. S and E are the
  // start and end angles in radians, counter-clockwise; equal values mean the whole circle.
  TArc* AddArc(double X, double Y, double R, double S, double E, uint8_t Style = asOpen, uint8_t Brush = bsClear)
  {
    auto a = std::make_unique<TArc>(1, X, Y, R, S, E, psSolid, clBlack, Brush, clRed, Style, Drawing.GetLayer(0), 1,
                                    &Drawing);
    // The move hands the arc to the drawing. The returned pointer is borrowed and must not be
    // deleted or used after the fixture is gone.
    return static_cast<TArc*>(Drawing.AddFigure(std::move(a)));
  }
  // Adds an open, unfilled elliptic arc. S and E are measured from the figure's own X axis, which
  // itself is turned by Axis, so with S = 0 and Axis = pi/2 the arc starts straight up.
  TElpArc* AddElpArc(double X, double Y, double RX, double RY, double S, double E, double Axis)
  {
    auto a = std::make_unique<TElpArc>(1, X, Y, RX, RY, S, E, Axis, psSolid, clBlack, bsClear, clRed, asOpen,
                                       Drawing.GetLayer(0), 1, &Drawing);
    return static_cast<TElpArc*>(Drawing.AddFigure(std::move(a)));
  }
  /// The grip of the figure with the given index.
  static TModPoint* Grip(TFigure* F, int32_t Index)
  {
    // Searches by Index because the place in the list is no guide: an arc of radius 0 has a single
    // grip, at place 0, whose Index is 4.
    for (TModPoint* g : F->Handles)
      if (g->Index == Index)
        return g;
    // Several tests use the result without a check, so they must ask for an index that the
    // selected figure really has.
    return nullptr;
  }
  /// Lets the figure's outline set its end points (as a paint would).
  static void Outline(TFigure& F)
  {
    // The picture is thrown away; what counts is that Draw() moves points 2 and 3 from the centre
    // to the ends of the arc.
    ImageBench bench;
    F.Draw(bench.Engine, false);
  }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST_F(ArcTest, ArcRecordIsTheBaseRecordThenItsSixItems)
{
  // The numbers differ from one another so that two swapped items show up, and 1.5, 7.25, 0.5 and
  // 2.5 are exact in binary, which lets the fields be compared with EXPECT_EQ after reading.
  TArc arc(2, 1.5, -2, 7.25, 0.5, 2.5, psDot, 0x123456, bsSolid, 0x00AA00, asPie, nullptr, 1, nullptr);
  arc.Name = QStringLiteral("Arc4");
  arc.ObjectId = 77;
  // The arc has not been drawn, so its two ends still lie on the centre and the record holds the
  // same point three times.
  const TDoublePoint c = DoublePoint(1.5, -2);

  Bytes want = BaseRecord("TArc", "Arc4", 0, 7.25, {c, c, c}, 2, 0x123456, psDot, 77);
  // The radius is stored twice under tag 222, once in the base part and once here among the class
  // items.
  want.U8(90, bsSolid).U8(91, asPie).I32(20, 0x00AA00).D(222, 7.25).D(220, 0.5).D(221, 2.5);
  // Hex text makes a mismatch readable in the test's output, where the raw bytes would not be.
  EXPECT_EQ(RecordOf(arc).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TArc*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PointCount, 3);
  EXPECT_EQ(read->Radius, 7.25);
  EXPECT_EQ(read->StartAngle, 0.5);
  EXPECT_EQ(read->EndAngle, 2.5);
  EXPECT_EQ(read->ArcStyle, asPie);
  EXPECT_EQ(read->BrushStyle, bsSolid);
  EXPECT_EQ(read->BrushColor, 0x00AA00);
  // The class's 220 and 221 are the angles, not the base angle and axis.
  EXPECT_EQ(read->Angle, 0);
  EXPECT_EQ(read->ShapeAngle, 0);
  // Saving the figure that was read must give the same bytes again, which also covers fields not
  // compared one by one above.
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(ArcTest, ArcRecordRadiusSources)
{
  // Which radius wins depends on what the record holds. The base part gives 9, a class item 222
  // replaces it with 3.5, and a later item 21 replaces that with its integer in tenths: 123
  // becomes 12.3.
  struct Case {
    const char* Name;
    bool Legacy;
    bool ClassRadius;
    double Want;
  } cases[] = {
      {"class radius", false, true, 3.5},
      {"base radius when the class has none", false, false, 9},
      {"legacy tenths after the class radius", true, true, 12.3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    const TDoublePoint c = DoublePoint(0, 0);
    Bytes rec = BaseRecord("TArc", "Arc1", 0, 9, {c, c, c}, 1, 0, 0, 1);
    if (k.ClassRadius)
      rec.D(222, 3.5);
    if (k.Legacy)
      rec.I32(21, 123);
    auto back = ReadRecord(rec.B);
    auto* read = dynamic_cast<TArc*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->Radius, k.Want);
    // None of these records has a class item 91, so the style stays at open.
    EXPECT_EQ(read->ArcStyle, asOpen);
  }
}

TEST_F(ArcTest, ElpArcRecordCarriesBothRadiiAndTheAxisPoint)
{
  TElpArc arc(1, 10, 20, 8, 3, 0.25, 1.75, kPi / 2, psSolid, 0x0000FF, bsClear, 0x111111, asChord, nullptr, 1,
              nullptr);
  arc.Name = QStringLiteral("ElpArc2");
  arc.ObjectId = 5;
  const TDoublePoint c = DoublePoint(10, 20);
  // (18, 20) is the centre moved by RadiusX = 8; turned by pi/2 it lands at (10, 28). It is
  // computed rather than written down because the record is compared bit for bit, including the
  // rounding left by the turn.
  const TDoublePoint axis = RotatePoint(c, DoublePoint(18, 20), kPi / 2);
  ExpectPoint(arc.GetPoint(4), 10, 28, 1e-9);

  Bytes want = BaseRecord("TElpArc", "ElpArc2", kPi / 2, 0, {c, c, c, axis}, 1, 0x0000FF, psSolid, 5);
  // Here the radii come before the angles, unlike in the TArc record, and tag 223 carries RadiusY
  // although the base part has used it for 2.0.
  want.U8(90, bsClear).U8(91, asChord).I32(20, 0x111111).D(222, 8).D(223, 3).D(220, 0.25).D(221, 1.75);
  EXPECT_EQ(RecordOf(arc).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TElpArc*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PointCount, 4);
  EXPECT_EQ(read->RadiusX, 8);
  EXPECT_EQ(read->RadiusY, 3);
  EXPECT_EQ(read->StartAngle, 0.25);
  EXPECT_EQ(read->EndAngle, 1.75);
  EXPECT_EQ(read->ShapeAngle, kPi / 2);
  EXPECT_EQ(read->ArcStyle, asChord);
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());

  // Without class items the radii are 0; a legacy radius goes to the unused base radius.
  Bytes bare = BaseRecord("TElpArc", "ElpArc3", 0, 0, {c, c, c, axis}, 1, 0, 0, 6);
  // The legacy item is in tenths, so 55 reads as 5.5. Unlike in a TArc, it does not reach the
  // radii that shape this figure.
  bare.I32(21, 55);
  auto b = ReadRecord(bare.B);
  auto* r2 = dynamic_cast<TElpArc*>(b.get());
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->RadiusX, 0);
  EXPECT_EQ(r2->RadiusY, 0);
  EXPECT_DOUBLE_EQ(r2->Radius, 5.5);
}

TEST_F(ArcTest, CutRecordsReadWithoutHarm)
{
  TArc arc(1, 0, 0, 5, 0, 1, psSolid, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  const QByteArray full = RecordOf(arc);
  // Tries each proper prefix, from no bytes at all to one byte short of the full record, so the
  // cut falls inside every item once.
  for (int cut = 0; cut < full.size(); ++cut) {
    TMemoryStream s(full.left(cut));
    // Both a returned figure and an EStreamError are accepted. An exception of another type leaves
    // the test body, and GoogleTest counts that as a failure.
    try {
      auto f = TFigure::CreateFromStream(s, nullptr, nullptr, 1);
      (void)f;
    } catch (const EStreamError&) {
      // A damaged record may fail; it must not crash or read past its end.
    }
  }
}

// ---------------------------------------------------------------------------
// Angles and the worked example
// ---------------------------------------------------------------------------

TEST_F(ArcTest, AngleInArcComparesAnglesAsTheyAre)
{
  // With start below end, the angle must lie between them, bounds included. With start above end
  // the arc runs through 0, and an angle is inside when it is above the start or below the end:
  // for 4.712388 to 1.570796, 6.0 and 0 are in while pi is out. Equal angles take in everything.
  // No angle is shifted by 2 pi, so 6.0 is outside -1 to 1 although it points the same way as
  // -0.28.
  struct Case {
    double S, E, A;
    bool In;
  } cases[] = {
      {0, kPi / 2, kPi / 4, true},
      {0, kPi / 2, kPi / 2, true}, // bounds included
      {0, kPi / 2, kPi, false},
      {4.712388, 1.570796, 0, true}, // through angle 0
      {4.712388, 1.570796, kPi, false},
      {4.712388, 1.570796, 4.712388, false}, // exactly the start: strictly outside only
      {4.712388, 1.570796, 6.0, true},
      {2, 2, 5, true},              // full circle
      {-1, 1, 6.0, false},          // not brought into a range
      {0, 7, 6.5, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.S << " " << k.E << " " << k.A);
    TArc arc(1, 0, 0, 10, k.S, k.E, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
    EXPECT_EQ(arc.AngleInArc(k.A), k.In);
    // The elliptic arc goes through the same table, since the rule looks at the angles alone and
    // not at the radii.
    TElpArc elp(1, 0, 0, 10, 5, k.S, k.E, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
    EXPECT_EQ(elp.AngleInArc(k.A), k.In);
  }
}

TEST_F(ArcTest, QuarterArcAfterDrawingHitsAndGrips)
{
  TArc* arc = AddArc(0, 0, 10, 0, 1.570796, asOpen);
  // Without this the ends would still be on the centre and the checks of points 2 and 3 would
  // fail.
  Outline(*arc);
  // The end angle 1.570796 falls about 3.3e-7 short of pi/2, which moves the end by some 3e-6 at
  // radius 10. The tolerances leave room for that.
  ExpectPoint(arc->GetPoint(2), 10, 0, 1e-4);
  ExpectPoint(arc->GetPoint(3), 0, 10, 2e-4);
  // (7.07, 7.07) is 9.9985 from the centre, so it is a hit only because the test allows a small
  // distance from the line. Its mirror image is equally near the circle but lies at 3 pi/4, past
  // the end of the arc.
  EXPECT_TRUE(arc->HitTest(7.07, 7.07));
  EXPECT_FALSE(arc->HitTest(-7.07, 7.07));
  EXPECT_FALSE(arc->HitTest(3, 3)); // inside an open arc
  TDoublePoint s, e;
  arc->GetStartPoint(s);
  arc->GetEndPoint(e);
  ExpectPoint(s, 10, 0, 1e-4);
  ExpectPoint(e, 0, 10, 2e-4);

  arc->Select();
  // The four grips are the centre, the start, the end and the radius grip in the middle of the
  // arc.
  ASSERT_EQ(arc->Handles.size(), 4u);
  const struct {
    int32_t Kind, Shape, Size;
    TColor Color;
    double X, Y;
  } want[] = {
      {0, 2, 3, clBlue, 0, 0},
      {8, 0, 3, clBlue, 10, 0},
      {8, 0, 3, clBlue, 0, 10},
      // Mid angle 0.785398: (10 cos m, 10 sin m).
      {8, 1, 2, clRed, 7.0710681, 7.0710675},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    const TModPoint* g = arc->Handles[i];
    // Indexes count from 1 while the list counts from 0.
    EXPECT_EQ(g->Index, i + 1);
    EXPECT_EQ(g->Kind, want[i].Kind);
    EXPECT_EQ(g->Shape, want[i].Shape);
    EXPECT_EQ(g->Size, want[i].Size);
    EXPECT_EQ(g->Color, want[i].Color);
    EXPECT_NEAR(g->X, want[i].X, 2e-4);
    EXPECT_NEAR(g->Y, want[i].Y, 2e-4);
  }
}

TEST_F(ArcTest, RadiusGripOfAnArcThroughZeroAndOfAZeroArc)
{
  // From 3 pi/2 to pi/2: m = s + (e + 2 pi - s) / 2 = 4.712388 + 1.570797 = 6.283185, straight right.
  TArc* arc = AddArc(0, 0, 10, 4.712388, 1.570796);
  // No paint is needed here: the radius grip is placed from the centre, radius and angles, not
  // from the end points.
  arc->Select();
  TModPoint* g = Grip(arc, 4);
  ASSERT_NE(g, nullptr);
  EXPECT_NEAR(g->X, 10, 1e-4);
  EXPECT_NEAR(g->Y, 0, 1e-4);

  TArc* dot = AddArc(5, 6, 0, 0, 1);
  dot->Select();
  // With radius 0 all grips would fall on one spot, so the radius grip alone remains, on the
  // centre, and the arc can still be pulled open.
  ASSERT_EQ(dot->Handles.size(), 1u);
  EXPECT_EQ(dot->Handles[0]->Index, 4);
  EXPECT_EQ(dot->Handles[0]->Shape, 1);
  EXPECT_EQ(dot->Handles[0]->Color, clRed);
  EXPECT_EQ(dot->Handles[0]->X, 5);
  EXPECT_EQ(dot->Handles[0]->Y, 6);
}

TEST_F(ArcTest, ElpArcGripsStandOnTheTurnedAxes)
{
  // Axis straight up: the own X axis is world +Y.
  TElpArc* arc = AddElpArc(0, 0, 10, 5, 0, kPi / 2, kPi / 2);
  arc->Select();
  // Two more than for the circular arc: each radius has a grip of its own, and grip 6 turns the
  // axis.
  ASSERT_EQ(arc->Handles.size(), 6u);
  // A turn by pi/2 takes (x, y) to (-y, x). The own positions (-10, 0), (0, 5) and (10, 0) thus
  // become (0, -10), (-5, 0) and (0, 10).
  ExpectPoint(DoublePoint(Grip(arc, 4)->X, Grip(arc, 4)->Y), 0, -10, 1e-6);  // -RadiusX on the axis
  ExpectPoint(DoublePoint(Grip(arc, 5)->X, Grip(arc, 5)->Y), -5, 0, 1e-6);   // +RadiusY, turned
  ExpectPoint(DoublePoint(Grip(arc, 6)->X, Grip(arc, 6)->Y), 0, 10, 1e-6);   // the axis point
  EXPECT_EQ(Grip(arc, 6)->Color, clGreen);
  EXPECT_EQ(Grip(arc, 6)->Size, 4);
  EXPECT_EQ(Grip(arc, 6)->Shape, 1);
  EXPECT_EQ(Grip(arc, 1)->Kind, 0);
}

// ---------------------------------------------------------------------------
// Drawing on an image
// ---------------------------------------------------------------------------

TEST_F(ArcTest, OpenPieAndChordOnAnImage)
{
  // Centre (60, 50), radius 30, from 0 to pi/2 (quarter towards +Y of the world).
  struct Case {
    uint8_t Style;
    // The pixels to sample follow from the shape. (75, 50) lies half way out on the start radius,
    // which a pie has. The chord from (90, 50) to (60, 80) has its middle at (75, 65), or at (75,
    // 35) if Y runs the other way.
    bool RadiusDrawn, ChordDrawn;
  } cases[] = {{asOpen, false, false}, {asPie, true, false}, {asChord, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.Style));
    ImageBench bench;
    TArc arc(1, 60, 50, 30, 0, kPi / 2, psSolid, clBlack, bsClear, 0, k.Style, nullptr, 1, nullptr);
    arc.Draw(bench.Engine, false);
    const QImage& img = bench.Done();
    const TDoublePoint s = arc.GetPoint(2), e = arc.GetPoint(3);
    ExpectPoint(s, 90, 50, 1e-4);
    EXPECT_NEAR(e.X, 60, 1e-4);
    // Where the other end landed tells which way the engine's Y runs.
    const int ey = static_cast<int>(std::lround(e.Y));
    const int dy = ey > 50 ? 1 : -1;
    // On the arc at 45 degrees.
    const int ax = 60 + 21, ay = 50 + dy * 21;
    // At 45 degrees the arc is 30 x 0.7071 = 21.2 pixels out on both axes. One pixel of slack on
    // each side allows for the way the curve is rounded to the grid.
    bool arcInk = false;
    for (int ox = -1; ox <= 1; ++ox)
      for (int oy = -1; oy <= 1; ++oy)
        arcInk |= img.pixel(ax + ox, ay + oy) == qRgb(0, 0, 0);
    EXPECT_TRUE(arcInk);
    // The other part of the circle stays blank.
    EXPECT_EQ(img.pixel(60 - 21, 50 - dy * 21), qRgb(255, 255, 255));
    // A radius along the start direction, half way out.
    EXPECT_EQ(img.pixel(75, 50) == qRgb(0, 0, 0), k.RadiusDrawn);
    // The chord's middle.
    EXPECT_EQ(img.pixel(75, 50 + dy * 15) == qRgb(0, 0, 0), k.ChordDrawn);
  }
}

TEST_F(ArcTest, ArcWithHeadsIsStillStrokedInItsOwnPen)
{
  ImageBench bench;
  TArc arc(1, 60, 50, 30, 0, kPi, psSolid, clRed, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // Asks for heads at both ends, so the arc is drawn by way of the code that also handles heads.
  // Red is chosen for the pen so that any black pixel stands out.
  arc.RowStyle = rsBothSolid;
  arc.Draw(bench.Engine, false);
  const QImage& img = bench.Done();
  // The top (or bottom) of the half circle, whichever way the engine's Y runs.
  const bool top = img.pixel(60, 20) == qRgb(255, 0, 0) || img.pixel(60, 21) == qRgb(255, 0, 0);
  // The half circle's far point is 30 pixels from the centre, at y = 80 or y = 20; the
  // neighbouring row is accepted as well.
  const bool bottom = img.pixel(60, 80) == qRgb(255, 0, 0) || img.pixel(60, 79) == qRgb(255, 0, 0);
  EXPECT_TRUE(top || bottom);
  // No black from the outline's own construction pen.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      ASSERT_NE(img.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

TEST_F(ArcTest, FilledPieIsFilledAndHitInsideOnceDrawn)
{
  // Both arcs share a centre and radius but cover opposite quarters, and the sample points lie
  // about 28 from the centre, well inside 60. A hit there can only come from the filled area, not
  // from the outline.
  TArc* pie = AddArc(300, 200, 60, 0, kPi / 2, asPie, bsSolid);
  TArc* open = AddArc(300, 200, 60, kPi, 3 * kPi / 2, asOpen, bsSolid);
  EXPECT_FALSE(pie->HitTest(320, 220)); // no region before the first paint
  // Painting builds the region that the inside hit test looks at.
  Drawing.PaintSurface(Drawing.Surface());
  EXPECT_TRUE(pie->HitTest(320, 220));
  EXPECT_FALSE(pie->HitTest(280, 220));
  EXPECT_FALSE(open->HitTest(280, 180)); // an open arc is hit on its line only
  // Invert: the other three quarters; the region is rebuilt at the next paint.
  pie->InvertArc();
  // The old region belongs to the quarter that was just given up, so it must be dropped at once
  // and not wait for the next paint.
  EXPECT_FALSE(pie->Region.has_value());
  Drawing.PaintSurface(Drawing.Surface());
  EXPECT_FALSE(pie->HitTest(320, 220));
  EXPECT_TRUE(pie->HitTest(280, 220));
  // A clear brush is hit on its outline only.
  pie->BrushStyle = bsClear;
  // The region from the last paint still contains this point, so the brush has to be asked before
  // the region.
  EXPECT_FALSE(pie->HitTest(280, 220));
}

TEST_F(ArcTest, ElpArcOutlineDerivesTheAxisAndTheEnds)
{
  TElpArc arc(1, 60, 50, 20, 10, 0, kPi / 2, 0, psSolid, clBlack, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // The point is 30 from the centre although RadiusX is 20: only its direction matters for the
  // axis.
  arc.SetPoint(4, DoublePoint(60, 80)); // axis point straight above
  ImageBench bench;
  arc.Draw(bench.Engine, false);
  // Drawing replaced the axis angle of 0 given to the constructor with the direction from the
  // centre to point 4.
  EXPECT_DOUBLE_EQ(arc.ShapeAngle, 1.5707963267948966);
  // Start on the own X axis (world +Y) at 20, end on the own Y axis (world -X) at 10.
  ExpectPoint(arc.GetPoint(2), 60, 70, 1e-4);
  ExpectPoint(arc.GetPoint(3), 50, 50, 1e-4);
  // Own angle pi/4, (14.14, 7.07) on the own axes, turned by pi/2; own angle pi is off the arc.
  EXPECT_TRUE(arc.HitTest(60 - 7.071, 50 + 14.142));
  EXPECT_FALSE(arc.HitTest(60, 30));

  // Straight below and straight left as for the ellipse.
  arc.SetPoint(4, DoublePoint(60, 10));
  // The bench has not been closed with Done(), so the same engine can draw again after the axis
  // point moves.
  arc.Draw(bench.Engine, false);
  EXPECT_DOUBLE_EQ(arc.ShapeAngle, -1.5707963267948966);
  arc.SetPoint(4, DoublePoint(10, 50));
  arc.Draw(bench.Engine, false);
  EXPECT_DOUBLE_EQ(arc.ShapeAngle, kPi);
}

TEST_F(ArcTest, ZeroAnglesAreDerivedFromTheEnds)
{
  TArc arc(1, 0, 0, 10, 0, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // With both angles 0, drawing takes the angles from the end points instead of placing the ends.
  // (0, 10) lies at pi/2 and (-10, 0) at pi. The transforms of the elliptic arc rely on this too:
  // they set both angles to 0 and leave the rest to the next paint.
  arc.SetPoint(2, DoublePoint(0, 10));
  arc.SetPoint(3, DoublePoint(-10, 0));
  Outline(arc);
  EXPECT_DOUBLE_EQ(arc.StartAngle, 1.570796);
  EXPECT_DOUBLE_EQ(arc.EndAngle, 3.141592);
}

TEST_F(ArcTest, Bounds)
{
  double maxX, maxY, minX, minY;
  TArc quarter(1, 0, 0, 10, 0, kPi / 2, 0, 0, bsClear, 0, asPie, nullptr, 1, nullptr);
  // The maxima come before the minima in the argument list; swapping them would compile without a
  // word.
  quarter.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minX, 0, 1e-6);
  EXPECT_NEAR(minY, 0, 1e-6);
  EXPECT_NEAR(maxX, 10, 1e-2);
  EXPECT_NEAR(maxY, 10, 1e-2);
  // Equal angles make a whole ellipse, so the bounds are the centre 5 plus and minus the radii: 1
  // to 9 across and 3 to 7 up.
  TElpArc full(1, 5, 5, 4, 2, 1, 1, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  full.GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minX, 1, 1e-2);
  EXPECT_NEAR(maxX, 9, 1e-2);
  EXPECT_NEAR(minY, 3, 1e-2);
  EXPECT_NEAR(maxY, 7, 1e-2);
}

TEST_F(ArcTest, BoundsFollowEveryChangeOfTheArc)
{
  // Bounds asked once, then one input changed behind the arc's back: the
  // answer is that of a fresh arc with the changed input.
  struct TCase {
    const char* Name;
    void (*Change)(TArc&);
  };
  // Each change moves at least one bound. Turning the open arc into a pie, for instance, adds the
  // centre, so the least X drops from 10 cos 1.2 = 3.6 to 0.
  const TCase cases[] = {
      {"centre", [](TArc& A) { A.SetPoint(1, DoublePoint(3, -2)); }},
      {"radius", [](TArc& A) { A.Radius = 25; }},
      {"start angle", [](TArc& A) { A.StartAngle = -kPi / 2; }},
      {"end angle", [](TArc& A) { A.EndAngle = kPi * 1.5; }},
      {"style", [](TArc& A) { A.ArcStyle = asPie; }},
      {"equal angles", [](TArc& A) { A.EndAngle = A.StartAngle; }},
  };
  auto bounds = [](TArc& A) {
    std::array<double, 4> b{};
    A.GetBounds(b[0], b[1], b[2], b[3]);
    return b;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TArc asked(1, 0, 0, 10, 0.3, 1.2, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
    // Asking before the change matters: an answer kept from this call would be out of date
    // afterwards, and that is what the test looks for.
    const auto before = bounds(asked);
    c.Change(asked);
    TArc fresh(1, 0, 0, 10, 0.3, 1.2, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
    c.Change(fresh);
    const auto after = bounds(asked);
    // Exact equality is meant, since the same inputs must go through the same calculation whether
    // or not the arc was asked before.
    EXPECT_EQ(after, bounds(fresh));
    // Guards the test itself: if a change left the bounds alone, a stale answer would pass
    // unnoticed.
    EXPECT_NE(after, before);
    EXPECT_EQ(bounds(asked), after); // asked again unchanged
  }
}

// ---------------------------------------------------------------------------
// Tools
// ---------------------------------------------------------------------------

TEST_F(ArcTest, ThreeClicksMakeAnArcInTheDrawingsDefaults)
{
  // The defaults are set before the tool starts, and the finished arc must carry them.
  Drawing.DefaultPenWidth = 2;
  Drawing.DefaultPenColor = clBlue;
  Drawing.DefaultArcStyle = asChord;
  Drawing.DefaultBrushStyle = bsSolid;
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TArc")));
  // The first click only fixes the centre. A click returns a figure when it completes one,
  // otherwise nullptr.
  EXPECT_EQ(tool.Click(0, 0), nullptr);
  tool.MoveTo(0, 4);
  auto* trace = dynamic_cast<TArc*>(tool.CurrentTrace());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_DOUBLE_EQ(trace->Radius, 4);
  // Until the second click both angles follow the pointer together, so the trace shows a full
  // circle.
  EXPECT_DOUBLE_EQ(trace->StartAngle, 1.570796);
  EXPECT_DOUBLE_EQ(trace->EndAngle, 1.570796);
  // The second click settles two things at once: the radius, 10 from the centre, and the start
  // angle, 0.
  EXPECT_EQ(tool.Click(10, 0), nullptr);
  tool.MoveTo(-3, 0);
  EXPECT_DOUBLE_EQ(trace->StartAngle, 0);
  EXPECT_DOUBLE_EQ(trace->EndAngle, 3.141592);
  // Only the direction of the third click counts. It is 5 from the centre, yet the radius remains
  // 10 and the end angle becomes pi/2.
  TFigure* made = tool.Click(0, 5);
  auto* arc = dynamic_cast<TArc*>(made);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Mode, 1);
  EXPECT_DOUBLE_EQ(arc->Radius, 10);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 0);
  EXPECT_DOUBLE_EQ(arc->EndAngle, 1.570796);
  EXPECT_EQ(arc->ArcStyle, asChord);
  EXPECT_EQ(arc->PenWidth, 2);
  EXPECT_EQ(arc->PenColor, clBlue);
  EXPECT_EQ(arc->BrushStyle, bsSolid);
  EXPECT_EQ(Drawing.FigureCount(), 1);
}

TEST_F(ArcTest, FourClicksMakeAnElpArc)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TElpArc")));
  tool.Click(0, 0);
  auto* trace = dynamic_cast<TElpArc*>(tool.CurrentTrace());
  ASSERT_NE(trace, nullptr);
  // The trace starts with a small radius rather than 0, before the pointer has moved.
  EXPECT_DOUBLE_EQ(trace->RadiusX, 0.1);
  tool.MoveTo(6, 8);
  // (6, 8) is 10 from the centre, and until the second click both radii follow that distance.
  EXPECT_DOUBLE_EQ(trace->RadiusX, 10);
  EXPECT_DOUBLE_EQ(trace->RadiusY, 10);
  EXPECT_EQ(tool.Click(10, 0), nullptr);
  tool.MoveTo(0, 7);
  EXPECT_DOUBLE_EQ(trace->RadiusX, 10);
  EXPECT_DOUBLE_EQ(trace->RadiusY, 7);
  // The third click gives both RadiusY = 5 and the start angle pi/2. The second one at (10, 0) has
  // fixed RadiusX and the axis, and the fourth below sets the end angle alone.
  EXPECT_EQ(tool.Click(0, 5), nullptr);
  tool.MoveTo(0, -2);
  EXPECT_DOUBLE_EQ(trace->RadiusY, 5);
  EXPECT_DOUBLE_EQ(trace->EndAngle, 4.712388);
  auto* arc = dynamic_cast<TElpArc*>(tool.Click(-3, 0));
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->RadiusX, 10);
  EXPECT_DOUBLE_EQ(arc->RadiusY, 5);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 1.570796);
  EXPECT_DOUBLE_EQ(arc->EndAngle, 3.141592);
  EXPECT_EQ(arc->ShapeAngle, 0);
  ExpectPoint(arc->GetPoint(4), 10, 0);
}

TEST_F(ArcTest, ToolTraceStepsEraseWhatTheyDraw)
{
  for (const char* name : {"TArc", "TElpArc"}) {
    SCOPED_TRACE(name);
    ImageBench bench;
    const QImage before = bench.Image.copy();
    TToolDriver tool(Drawing);
    // Connects the trace to the bench before the first click, so that every step of it is drawn on
    // the image.
    tool.TraceEngine = &bench.Engine;
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(name)));
    const bool elliptic = QString::fromLatin1(name) == QStringLiteral("TElpArc");
    tool.Click(60, 50);
    tool.MoveTo(80, 50);
    tool.Click(85, 50);
    tool.MoveTo(60, 70);
    TFigure* made = tool.Click(60, 65);
    // The elliptic arc needs a fourth click, so the third must not yield a figure yet.
    if (elliptic) {
      EXPECT_EQ(made, nullptr);
      tool.MoveTo(40, 50);
      made = tool.Click(30, 50);
    }
    EXPECT_NE(made, nullptr);
    // The whole image must be back to its first state: each trace step that was drawn has to be
    // taken away again, including the last one before the figure is made.
    EXPECT_EQ(bench.Done(), before);
  }
}

// ---------------------------------------------------------------------------
// Grip drags
// ---------------------------------------------------------------------------

TEST_F(ArcTest, DraggingTheRadiusGripShowsTheWholeCircleAndKeepsTheAngles)
{
  TArc* arc = AddArc(0, 0, 10, 0, kPi / 2);
  Outline(*arc);
  arc->Select();
  TToolDriver tool(Drawing);
  // The pointer ends 20 below the centre. The distance becomes the radius, and the direction is
  // ignored.
  tool.DragGrip(Grip(arc, 4), 0, -20);
  auto* trace = dynamic_cast<TArc*>(tool.LastEditTrace.get());
  ASSERT_NE(trace, nullptr);
  EXPECT_DOUBLE_EQ(trace->Radius, 20);
  // Equal angles are how the trace shows a full circle; the arc itself keeps 0 and pi/2, checked
  // below.
  EXPECT_EQ(trace->StartAngle, trace->EndAngle);
  EXPECT_DOUBLE_EQ(arc->Radius, 20);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 0);
  EXPECT_DOUBLE_EQ(arc->EndAngle, kPi / 2);
  EXPECT_EQ(arc->Modified, 1);
}

TEST_F(ArcTest, DraggingTheEndGripsSetsTheAngles)
{
  TArc* arc = AddArc(0, 0, 10, 0, kPi / 2);
  Outline(*arc);
  arc->Select();
  TToolDriver tool(Drawing);
  // (-5, 0) is only 5 from the centre, but an end grip sets just the angle, here pi, and the
  // radius stays at 10.
  tool.DragGrip(Grip(arc, 2), -5, 0);
  EXPECT_DOUBLE_EQ(arc->StartAngle, 3.141592);
  // Selecting again gives grips that belong to the changed arc before the next one is looked up.
  arc->Select();
  tool.DragGrip(Grip(arc, 3), 0, -5);
  EXPECT_DOUBLE_EQ(arc->EndAngle, 4.712388);
  EXPECT_DOUBLE_EQ(arc->Radius, 10);
  ExpectPoint(arc->GetPoint(1), 0, 0);
}

TEST_F(ArcTest, ElpArcGripDrags)
{
  // Axis straight up; the arc angles are measured from it.
  TElpArc* arc = AddElpArc(0, 0, 10, 5, 0, kPi / 2, kPi / 2);
  TToolDriver tool(Drawing);
  struct Case {
    // The drags build on one another, all on the same arc. Grips 2 and 3 set the start and end
    // angles, 4 and 5 the radii, and 6 the axis, which comes last because the angles are measured
    // from it.
    int32_t Index;
    double X, Y;
  } cases[] = {{2, -3, 0}, {3, 0, -4}, {4, 12, 0}, {5, 0, 7}, {6, 5, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Index);
    arc->Select();
    tool.DragGrip(Grip(arc, k.Index), k.X, k.Y);
  }
  // (-3, 0) turned back by pi/2 is (0, 3): pi/2 from the axis; (0, -4) gives (-4, 0): pi.
  EXPECT_NEAR(arc->StartAngle, 1.570796, 1e-6);
  EXPECT_NEAR(arc->EndAngle, 3.141592, 1e-6);
  // The plain distance from the centre is taken, not the part along the own axis: the pointer at
  // (12, 0) is at right angles to the upright X axis and still gives 12.
  EXPECT_DOUBLE_EQ(arc->RadiusX, 12);
  EXPECT_DOUBLE_EQ(arc->RadiusY, 7);
  // The axis point at RadiusX towards the pointer.
  const double toPointer = DirectionAngle(DoublePoint(0, 0), DoublePoint(5, 5));
  ExpectPoint(arc->GetPoint(4), 12 * std::cos(toPointer), 12 * std::sin(toPointer), 1e-9);
  auto* trace = dynamic_cast<TElpArc*>(tool.LastEditTrace.get());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->ArcStyle, asOpen);
  ExpectPoint(trace->GetPoint(4), arc->GetPoint(4).X, arc->GetPoint(4).Y, 1e-9);
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

TEST_F(ArcTest, RotateAndMirrorReadTheAnglesFromTheEnds)
{
  TArc arc(1, 0, 0, 10, 0, kPi / 2, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // Rotating turns the end points and reads the angles back from them, so the ends must have been
  // placed first.
  Outline(arc);
  arc.Rotate(DoublePoint(0, 0), kPi / 2);
  EXPECT_NEAR(arc.StartAngle, kPi / 2, 1e-5);
  EXPECT_NEAR(arc.EndAngle, kPi, 1e-5);

  // Mirrored across the X axis: the quarter from pi/2 to pi becomes the one
  // from pi to 3 pi/2, still counter-clockwise.
  arc.Mirror(DoublePoint(0, 0), DoublePoint(1, 0));
  EXPECT_NEAR(arc.StartAngle, kPi, 1e-5);
  EXPECT_NEAR(arc.EndAngle, 3 * kPi / 2, 1e-5);
  // The transforms mark the figure as changed.
  EXPECT_EQ(arc.Modified, 1);

  // Never drawn: the ends lie on the centre, so both angles come out 0.
  TArc fresh(1, 3, 3, 10, 0.5, 1, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  fresh.Rotate(DoublePoint(0, 0), 1);
  EXPECT_EQ(fresh.StartAngle, fresh.EndAngle);
}

TEST_F(ArcTest, ElpArcRotateKeepsItsAnglesAndMirrorDerivesThemAgain)
{
  TElpArc arc(1, 0, 0, 10, 5, 0, kPi / 2, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  Outline(arc);
  arc.Rotate(DoublePoint(0, 0), kPi / 2);
  // The angles are measured from the own axis, which turns along with the figure, so a rotation
  // leaves them exactly as they were.
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_EQ(arc.EndAngle, kPi / 2);
  // The rotation has moved the axis point only; the axis angle catches up when the outline is next
  // drawn.
  Outline(arc);
  EXPECT_NEAR(arc.ShapeAngle, kPi / 2, 1e-6);
  ExpectPoint(arc.GetPoint(2), 0, 10, 1e-4);

  // Mirror across the Y axis: the start (0, 10) stays, the end (-5, 0) goes to (5, 0).
  arc.Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
  // Two zeros tell the next paint to derive the angles from the mirrored end points. Between the
  // mirror and that paint they do not describe the arc.
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_EQ(arc.EndAngle, 0);
  Outline(arc);
  // Axis still straight up; from (5, 0) (angle 3 pi/2 from the axis) to (0, 10) (0).
  EXPECT_NEAR(arc.StartAngle, 4.712388, 1e-5);
  EXPECT_NEAR(std::sin(arc.EndAngle), 0, 1e-5); // 0 or a hair below 2 pi: the same direction
  EXPECT_GT(std::cos(arc.EndAngle), 0);
  // The two ends have changed places, which keeps the arc counter-clockwise after the reflection.
  ExpectPoint(arc.GetPoint(2), 5, 0, 1e-4);
  ExpectPoint(arc.GetPoint(3), 0, 10, 1e-4);
}

TEST_F(ArcTest, ScaleOfBothArcs)
{
  TArc arc(1, 2, 2, 10, 0, 1, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // A circle has one radius, so unequal factors cannot both apply: the centre goes to (2 x 3, 2 x
  // 2) and the radius to 10 x 2.
  arc.Scale(DoublePoint(0, 0), 3, 2);
  EXPECT_DOUBLE_EQ(arc.Radius, 20); // times the Y factor
  ExpectPoint(arc.GetPoint(1), 6, 4);
  EXPECT_EQ(arc.EndAngle, 1);

  TElpArc elp(1, 0, 0, 10, 5, 0.5, 1, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  elp.Scale(DoublePoint(0, 0), 2, 3);
  EXPECT_DOUBLE_EQ(elp.RadiusX, 20);
  EXPECT_DOUBLE_EQ(elp.RadiusY, 15);
  // The elliptic arc takes both factors, which shifts the angles along the curve; they are
  // therefore cleared for the next paint to derive.
  EXPECT_EQ(elp.StartAngle, 0);
  EXPECT_EQ(elp.EndAngle, 0);
}

TEST_F(ArcTest, FlipAxesTurnsTheAnglesWithThePoints)
{
  TArc* arc = AddArc(50, 40, 10, 0, kPi / 2);
  Outline(*arc);
  const double h = Drawing.WorkHeight();
  // The arguments are the new axis settings. A value that differs from the arc's own, here by 1,
  // asks for a flip in that direction; an equal one leaves it alone.
  arc->FlipAxes(arc->VertZero + 1, arc->HorzZero);
  ExpectPoint(arc->GetPoint(1), 50, h - 40);
  // 2 pi - angle, then swapped: from 3 pi/2 to 2 pi.
  EXPECT_DOUBLE_EQ(arc->StartAngle, 6.283185307179586 - kPi / 2);
  // Mirroring reverses the direction of travel, so the angles are swapped to keep the arc
  // counter-clockwise. The old start 0 becomes the end at 2 pi.
  EXPECT_DOUBLE_EQ(arc->EndAngle, 6.283185307179586);

  TArc* h2 = AddArc(50, 40, 10, 0, kPi / 2);
  h2->FlipAxes(h2->VertZero, h2->HorzZero + 1);
  // pi - angle, then swapped: from pi/2 to pi.
  EXPECT_DOUBLE_EQ(h2->StartAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(h2->EndAngle, kPi);
}

TEST_F(ArcTest, CloneCopiesGeometryStyleAndRotation)
{
  TArc* arc = AddArc(0, 0, 10, 0, kPi / 2, asPie, bsSolid);
  Outline(*arc);
  // Turning about a point other than the centre gives the arc a rotation angle, a rotation centre
  // and base points that differ from its current points, all of which the copy must carry.
  arc->Rotate(DoublePoint(1, 1), 0.5);
  auto copy = arc->Clone();
  auto* c = dynamic_cast<TArc*>(copy.get());
  ASSERT_NE(c, nullptr);
  // The copy gets a name of its own.
  EXPECT_NE(c->Name, arc->Name);
  EXPECT_EQ(c->Radius, arc->Radius);
  EXPECT_EQ(c->StartAngle, arc->StartAngle);
  EXPECT_EQ(c->EndAngle, arc->EndAngle);
  EXPECT_EQ(c->ArcStyle, asPie);
  EXPECT_EQ(c->BrushStyle, bsSolid);
  EXPECT_EQ(c->BrushColor, clRed);
  EXPECT_EQ(c->Angle, 0.5);
  for (int i = 1; i <= 3; ++i) {
    ExpectPoint(c->GetPoint(i), arc->GetPoint(i).X, arc->GetPoint(i).Y);
    ExpectPoint(c->GetBasePoint(i), arc->GetBasePoint(i).X, arc->GetBasePoint(i).Y);
  }
  EXPECT_EQ(c->RotationCenter().X, 1);

  TElpArc* elp = AddElpArc(0, 0, 10, 5, 0.2, 0.4, 0.3);
  auto e = elp->Clone();
  auto* ec = dynamic_cast<TElpArc*>(e.get());
  ASSERT_NE(ec, nullptr);
  EXPECT_EQ(ec->RadiusY, 5);
  EXPECT_EQ(ec->ShapeAngle, 0.3);
  ExpectPoint(ec->GetPoint(4), elp->GetPoint(4).X, elp->GetPoint(4).Y);
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

TEST_F(ArcTest, ContextMenuOfAPieArc)
{
  for (bool elliptic : {false, true}) {
    SCOPED_TRACE(elliptic);
    std::unique_ptr<TFigure> f;
    if (elliptic)
      f = std::make_unique<TElpArc>(1, 0, 0, 10, 5, 0, 1, 0, 0, 0, bsClear, 0, asPie, nullptr, 1, nullptr);
    else
      f = std::make_unique<TArc>(1, 0, 0, 10, 0, 1, 0, 0, bsClear, 0, asPie, nullptr, 1, nullptr);
    QMenu menu;
    // An entry already in the menu must stay in front, which is why the arc's items are looked up
    // from place 1 on.
    menu.addAction(QStringLiteral("before"));
    // Goes in as the first free tag and comes back as the next one: four items take 40 to 43 and
    // leave 44. The figure remembers 40 to recognise its own items later.
    int32_t next = 40;
    f->BuildContextMenu(&menu, next);
    EXPECT_EQ(next, 44);
    EXPECT_EQ(f->MenuTagBase, 40);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 5);
    const char* captions[] = {"Open Arc", "Pie Arc", "fmChordArc", "Invert Arc"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(actions[i + 1]->text(), QString::fromLatin1(captions[i]));
      EXPECT_EQ(actions[i + 1]->data().toInt(), 40 + i);
      // Only the entry of the present style, the pie, carries a check mark.
      EXPECT_EQ(actions[i + 1]->isChecked(), i == 1);
    }
    // Tag 42 is the third item and makes the arc a chord; 43 is the fourth and swaps the angles 0
    // and 1. Tags 44 and 39, just outside the range on either side, must change nothing.
    f->RunContextMenuItem(42);
    f->RunContextMenuItem(43);
    f->RunContextMenuItem(44); // not one of the arc's
    f->RunContextMenuItem(39);
    if (elliptic) {
      auto* a = static_cast<TElpArc*>(f.get());
      EXPECT_EQ(a->ArcStyle, asChord);
      EXPECT_EQ(a->StartAngle, 1);
      EXPECT_EQ(a->EndAngle, 0);
    } else {
      auto* a = static_cast<TArc*>(f.get());
      EXPECT_EQ(a->ArcStyle, asChord);
      EXPECT_EQ(a->StartAngle, 1);
      EXPECT_EQ(a->EndAngle, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Splitting, crossings, offset and end links
// ---------------------------------------------------------------------------

TEST_F(ArcTest, SplitAtAPointOnTheArc)
{
  TArc arc(1, 0, 0, 10, 0, kPi, 0, 0, bsClear, 0, asPie, nullptr, 1, nullptr);
  TFigureOwnedList pieces;
  EXPECT_FALSE(arc.SplitAtPoint(DoublePoint(0, -10), pieces)); // off the arc
  EXPECT_FALSE(arc.SplitAtPoint(DoublePoint(0, 5), pieces));   // off the circle
  EXPECT_FALSE(arc.SplitAtPoint(DoublePoint(10, 0), pieces));  // at its start
  // A refused split leaves the list as it was.
  EXPECT_TRUE(pieces.empty());
  ASSERT_TRUE(arc.SplitAtPoint(DoublePoint(0, 10), pieces));
  ASSERT_EQ(pieces.size(), 2u);
  auto* a = dynamic_cast<TArc*>(pieces[0].get());
  auto* b = dynamic_cast<TArc*>(pieces[1].get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->StartAngle, 0);
  // The cut angle is derived from the point and so has six decimals, while the outer ends 0 and pi
  // are taken over from the arc unchanged.
  EXPECT_DOUBLE_EQ(a->EndAngle, 1.570796);
  EXPECT_DOUBLE_EQ(b->StartAngle, 1.570796);
  EXPECT_EQ(b->EndAngle, kPi);
  EXPECT_EQ(a->ArcStyle, asPie);
  EXPECT_EQ(b->Radius, 10);
  EXPECT_EQ(b->Mode, 1);
}

TEST_F(ArcTest, SplitOfAFullCircleGivesTwoArcsThatMakeTheCircle)
{
  TArc arc(1, 0, 0, 10, 1, 1, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  TFigureOwnedList pieces;
  // For a full circle the first piece runs from the common angle 1 to the cut at pi and the second
  // from there back to 1, through angle 0.
  ASSERT_TRUE(arc.SplitAtPoint(DoublePoint(-10, 0), pieces));
  ASSERT_EQ(pieces.size(), 2u);
  auto* a = static_cast<TArc*>(pieces[0].get());
  auto* b = static_cast<TArc*>(pieces[1].get());
  EXPECT_EQ(a->StartAngle, 1);
  EXPECT_EQ(a->EndAngle, b->StartAngle);
  EXPECT_EQ(b->EndAngle, 1);

  TElpArc elp(1, 0, 0, 10, 5, 2, 2, kPi / 2, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  TFigureOwnedList ep;
  // Turned back by the axis angle pi/2, (5, 0) becomes (0, -5) on the own axes, which is the angle
  // 3 pi/2.
  ASSERT_TRUE(elp.SplitAtPoint(DoublePoint(5, 0), ep)); // own Y axis, turned: angle 3 pi/2
  ASSERT_EQ(ep.size(), 2u);
  EXPECT_NEAR(static_cast<TElpArc*>(ep[0].get())->EndAngle, 4.712388, 1e-5);
  EXPECT_EQ(static_cast<TElpArc*>(ep[1].get())->ShapeAngle, kPi / 2);
}

TEST_F(ArcTest, CrossingsWithALineCountOnlyOnTheArc)
{
  TArc arc(1, 0, 0, 10, 0, kPi, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  TDoublePointArr out;
  // The vertical through x = 6 meets the circle at (6, 8) and (6, -8); only the upper is on the arc.
  ASSERT_TRUE(arc.IntersectLine(DoublePoint(6, -20), DoublePoint(6, 20), out));
  ASSERT_EQ(out.size(), 1u);
  ExpectPoint(out[0], 6, 8, 1e-9);
  out.clear();
  // This segment stops at y = -1, so the one place where it meets the circle is (6, -8), on the
  // half the arc leaves out.
  EXPECT_FALSE(arc.IntersectLine(DoublePoint(6, -20), DoublePoint(6, -1), out));
  EXPECT_TRUE(out.empty());

  // A knife across the half circle cuts it in three.
  TFigureOwnedList pieces;
  // At y = 5 the half circle is crossed where sin a = 0.5, at pi/6 and 5 pi/6. Two cuts leave
  // three pieces.
  EXPECT_TRUE(arc.CutByLine(DoublePoint(-20, 5), DoublePoint(20, 5), pieces));
  EXPECT_EQ(pieces.size(), 3u);

  TElpArc elp(1, 0, 0, 10, 5, 0, kPi, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  out.clear();
  ASSERT_TRUE(elp.IntersectLine(DoublePoint(0, -20), DoublePoint(0, 20), out));
  ASSERT_EQ(out.size(), 1u);
  ExpectPoint(out[0], 0, 5, 1e-9);
}

TEST_F(ArcTest, ConvertToPolylineClosesByStyle)
{
  struct Case {
    uint8_t Style;
    bool Closed;
    int32_t Vertices; // a quarter arc is one curve piece
  } cases[] = {{asOpen, false, 2}, {asChord, true, 2}, {asPie, true, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.Style));
    TArc arc(3, 0, 0, 10, 0, kPi / 2, psDot, clBlue, bsSolid, clRed, k.Style, nullptr, 1, nullptr);
    auto out = arc.ConvertToPolyline();
    auto* pl = dynamic_cast<TPolyline*>(out.get());
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->Closed != 0, k.Closed);
    // The pie has one vertex more than the others, because its outline goes through the centre;
    // the chord closes straight between the two ends.
    EXPECT_EQ(pl->PointCount, k.Vertices);
    EXPECT_EQ(pl->PenWidth, 3);
    EXPECT_EQ(pl->PenStyle, psDot);
    EXPECT_EQ(pl->BrushColor, clRed);
    EXPECT_EQ(pl->RowStyle, 0);
    ExpectPoint(pl->GetPoint(1), 10, 0, 1e-9);
    ExpectPoint(pl->GetPoint(2), 0, 10, 1e-9);
    if (k.Style == asChord) {
      // The closing piece runs straight from the end (0, 10) back to the start (10, 0):
      // its handles lie a quarter of the way in from each end.
      ASSERT_EQ(pl->SegmentCount(), 2);
      // Segments count from 1, so with two vertices the second segment is the closing one.
      const TPlSegment* last = pl->Segment(2);
      ExpectPoint(last->Control1, 2.5, 7.5, 1e-9);
      ExpectPoint(last->Control2, 7.5, 2.5, 1e-9);
    }
    if (k.Style == asPie)
      ExpectPoint(pl->GetPoint(3), 0, 0, 1e-9);
  }
  TElpArc elp(1, 0, 0, 10, 5, 0, kPi, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  auto e = elp.ConvertToPolyline();
  auto* epl = dynamic_cast<TPolyline*>(e.get());
  ASSERT_NE(epl, nullptr);
  ExpectPoint(epl->GetPoint(1), 10, 0, 1e-9);
  // The last vertex is found through PointCount, as the test does not fix how many curve pieces a
  // half ellipse takes.
  ExpectPoint(epl->GetPoint(epl->PointCount), -10, 0, 1e-9);
}

TEST_F(ArcTest, OffsetCopies)
{
  TArc arc(1, 1, 2, 10, 0.5, 1.5, psDot, clBlue, bsSolid, clRed, asChord, nullptr, 1, nullptr);
  // VertZero decides which way a positive distance goes: with 0 the radius grows from 10 to 12,
  // with 1 it shrinks to 8. The centre and the angles are kept.
  arc.VertZero = 0;
  auto out = arc.CreateOffsetCopy(2);
  auto* a = dynamic_cast<TArc*>(out.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Radius, 12);
  EXPECT_EQ(a->StartAngle, 0.5);
  EXPECT_EQ(a->ArcStyle, asChord);
  EXPECT_EQ(a->PenStyle, psDot);
  EXPECT_EQ(a->BrushColor, clRed);
  ExpectPoint(a->GetPoint(1), 1, 2);
  arc.VertZero = 1;
  // The copy is a temporary that lives to the end of the statement, so its radius must be read
  // within it.
  EXPECT_EQ(static_cast<TArc*>(arc.CreateOffsetCopy(2).get())->Radius, 8);

  TElpArc elp(1, 0, 0, 10, 5, 0, 1, 0.25, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  elp.VertZero = 1;
  auto e = elp.CreateOffsetCopy(1);
  auto* ea = dynamic_cast<TElpArc*>(e.get());
  ASSERT_NE(ea, nullptr);
  EXPECT_EQ(ea->RadiusX, 9);
  EXPECT_EQ(ea->RadiusY, 4);
  EXPECT_EQ(ea->ShapeAngle, 0.25);
  elp.VertZero = 0;
  EXPECT_EQ(static_cast<TElpArc*>(elp.CreateOffsetCopy(1).get())->RadiusY, 6);
}

TEST_F(ArcTest, EndPointLinks)
{
  TLine line(1, 0, 0, 5, 0, psSolid, 0, rsNone, nullptr, 1, nullptr);
  TArc arc(1, 5, 5, 5, 0, 1, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  // The ends are placed by hand, without drawing, since a paint would move them back to where the
  // angles put them.
  arc.SetPoint(2, DoublePoint(5.01, 0.01));
  arc.SetPoint(3, DoublePoint(10, 5));
  // The result describes the first figure's ends: 1 for its start, 2 for its end, 3 for both. The
  // line's end (5, 0) is 0.014 from the arc's start, hence 2, and with the arguments exchanged it
  // is the arc's start, hence 1.
  EXPECT_EQ(EndPointLinks(&line, &arc), 2);
  EXPECT_EQ(EndPointLinks(&arc, &line), 1);
  arc.SetPoint(3, DoublePoint(0, 0.019));
  EXPECT_EQ(EndPointLinks(&line, &arc), 3);
  // 0.03 away is too far to count as linked, while 0.019 above was near enough.
  arc.SetPoint(2, DoublePoint(5.03, 0));
  arc.SetPoint(3, DoublePoint(50, 50));
  EXPECT_EQ(EndPointLinks(&line, &arc), 0);
  EXPECT_EQ(EndPointLinks(nullptr, &arc), 0);
}

TEST_F(ArcTest, TypeNamesAndClosedness)
{
  TArc arc(1, 0, 0, 1, 0, 1, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  TElpArc elp(1, 0, 0, 1, 1, 0, 1, 0, 0, 0, bsClear, 0, asOpen, nullptr, 1, nullptr);
  QString name;
  arc.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("Arc"));
  elp.GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("ElpArc"));
  for (uint8_t s : {asOpen, asPie, asChord}) {
    arc.SetArcStyle(s);
    elp.SetArcStyle(s);
    // Closedness follows from the style alone; the angles 0 and 1 are the same in every pass.
    EXPECT_EQ(arc.IsClosed(), s != asOpen);
    EXPECT_EQ(elp.IsClosed(), s != asOpen);
  }
}

} // namespace
