// The automatic dimension lines of figures: where each class places them,
// their rebuilding after edits, their place in the figure record, the bounds
// that include them and their painting with the figure.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TArcDimLine.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TDimLine.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "TestFigureClasses.h"

namespace {

// Builds figures on a drawing owned by the fixture, asks them for dimension lines and checks the
// entries that appear in SubFigures. CreateDimensionLines fills that list from the figure's
// present shape. Edits, a trip through the record and painting are then judged by the points of
// those entries. On straight sides the third point lies 6 units off the middle of the measured
// side, and most expected numbers follow from that. The figures are handled through plain
// pointers, which last only as long as the drawing keeps them.
constexpr double kPi = 3.141592653589793;

class FigureDimensionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterTestFigureClasses();
    // The format settings are reached by a static call and so are shared between tests. They go
    // back to their defaults before each test because the label texts compared below depend on
    // them.
    FormatSettings::ResetToDefaults();
    Drawing.SetMapScale(1000);
  }

  template <class T>
  T* Keep(std::unique_ptr<T> F)
  {
    // Ownership moves to the drawing. The cast only restores the type that was passed in, so it
    // needs no run-time check.
    return static_cast<T*>(Drawing.AddFigure(std::move(F)));
  }
  TLine* AddLine(double X1, double Y1, double X2, double Y2)
  {
    return Keep(std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, 0, Drawing.GetLayer(0), 1, &Drawing));
  }
  TRectangle* AddRect(double X1, double Y1, double X2, double Y2)
  {
    return Keep(std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite,
                                             Drawing.GetLayer(0), 1, &Drawing));
  }
  static TADimLine* Aligned(TFigure* F, size_t I)
  {
    // An index past the end and an entry of another class both give nullptr, so one null check in
    // the caller covers both.
    return I < F->SubFigures.size() ? dynamic_cast<TADimLine*>(F->SubFigures[I].get()) : nullptr;
  }

  TVectrune Drawing;
};

TEST_F(FigureDimensionsTest, LineDimensionSixUnitsToTheRight)
{
  TLine* line = AddLine(0, 0, 100, 0);
  line->CreateDimensionLines();
  ASSERT_EQ(line->SubFigures.size(), 1u);
  TADimLine* d = Aligned(line, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Mode, 1);
  // The line is held by its figure's SubFigures and not by a layer, so Layer stays null while
  // Drawing is set.
  EXPECT_EQ(d->Layer, nullptr);
  EXPECT_EQ(d->Drawing, &Drawing);
  ExpectPoint(d->GetPoint(1), 0, 0);
  ExpectPoint(d->GetPoint(2), 100, 0);
  // Right is meant with Y upwards: going from (0, 0) to (100, 0), the middle (50, 0) shifts to
  // (50, -6).
  ExpectPoint(d->GetPoint(3), 50, -6);
  EXPECT_EQ(d->Label(), QStringLiteral("100 m"));

  // Asking again replaces the line; clearing leaves none.
  line->CreateDimensionLines();
  EXPECT_EQ(line->SubFigures.size(), 1u);
  line->ClearDimensionLines();
  EXPECT_TRUE(line->SubFigures.empty());
}

TEST_F(FigureDimensionsTest, RectangleSidesByTheirFlags)
{
  struct Case {
    const char* Name;
    // One flag a side, named by the corners it joins. For the rectangle below corner 1 is (0, 0),
    // 2 is (100, 0), 3 is (100, 50) and 4 is (0, 50).
    uint8_t E12, E34, E14, E23;
    // Both ends and then the offset point, in SubFigures order. The offset goes outwards: side 2-3
    // at x = 100 has its middle at (100, 25) and gives (106, 25).
    std::vector<std::array<TDoublePoint, 3>> Want;
  } cases[] = {
      {"default flags: 1-2 and 2-3",
       1, 0, 0, 1,
       {{DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, -6)},
        {DoublePoint(100, 50), DoublePoint(100, 0), DoublePoint(106, 25)}}},
      {"3-4 and 1-4",
       0, 1, 1, 0,
       {{DoublePoint(100, 50), DoublePoint(0, 50), DoublePoint(50, 56)},
        {DoublePoint(0, 0), DoublePoint(0, 50), DoublePoint(-6, 25)}}},
      {"none", 0, 0, 0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TRectangle* r = AddRect(0, 0, 100, 50);
    // All four flags are written, so the constructor's own values play no part, even in the case
    // named after the defaults.
    r->DimEdge12 = k.E12;
    r->DimEdge34 = k.E34;
    r->DimEdge14 = k.E14;
    r->DimEdge23 = k.E23;
    r->CreateDimensionLines();
    ASSERT_EQ(r->SubFigures.size(), k.Want.size());
    for (size_t i = 0; i < k.Want.size(); ++i) {
      TADimLine* d = Aligned(r, i);
      ASSERT_NE(d, nullptr);
      for (int p = 0; p < 3; ++p)
        ExpectPoint(d->GetPoint(p + 1), k.Want[i][p].X, k.Want[i][p].Y);
    }
  }
}

TEST_F(FigureDimensionsTest, PolylineClosingSegmentAndCircleAndArc)
{
  auto* pl = Keep(std::make_unique<TPolyline>(TDoublePointArr{DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(0, 100)},
                                              1, psSolid, clBlack, bsClear, clWhite, 0, true, Drawing.GetLayer(0), 1,
                                              &Drawing));
  // Segments count from 1, so with three points segment 3 runs from (0, 100) back to (0, 0). The
  // toggle builds the line itself; no CreateDimensionLines call is needed after it.
  pl->ToggleSegmentDimension(3);
  ASSERT_EQ(pl->SubFigures.size(), 1u);
  TADimLine* chord = Aligned(pl, 0);
  ASSERT_NE(chord, nullptr);
  ExpectPoint(chord->GetPoint(1), 0, 100);
  ExpectPoint(chord->GetPoint(2), 0, 0);
  ExpectPoint(chord->GetPoint(3), -6, 50, 1e-4);
  // Toggling it off again leaves none; an open polyline has no closing segment.
  pl->ToggleSegmentDimension(3);
  EXPECT_TRUE(pl->SubFigures.empty());
  // The flag is set by hand, so the segment asks for a line at the moment the polyline is opened.
  // The empty list then comes from the opening and not from a cleared toggle.
  pl->Segment(3)->DimensionLine = 1;
  pl->SetClosed(false);
  pl->CreateDimensionLines();
  EXPECT_TRUE(pl->SubFigures.empty());

  auto* circle = Keep(std::make_unique<TCircle>(1, 0, 0, 10, psSolid, clBlack, bsClear, clWhite, Drawing.GetLayer(0),
                                                1, &Drawing));
  circle->CreateDimensionLines();
  ASSERT_EQ(circle->SubFigures.size(), 1u);
  auto* dia = dynamic_cast<TCDimLine*>(circle->SubFigures[0].get());
  ASSERT_NE(dia, nullptr);
  EXPECT_EQ(dia->Layer, circle->Layer);
  // The diameter runs along a 45 degree diagonal: 10 * cos 45° = 7.0710678 for each coordinate.
  // The ends are 20 units apart, which is what the label shows.
  ExpectPoint(dia->GetPoint(1), -7.0710678, 7.0710678, 1e-6);
  ExpectPoint(dia->GetPoint(2), 7.0710678, -7.0710678, 1e-6);
  EXPECT_EQ(dia->AlwaysHorizontal, 0);
  EXPECT_EQ(dia->Label(), QString(QChar(0xD8)) + QStringLiteral("20 m"));

  auto* arc = Keep(std::make_unique<TArc>(1, 5, 5, 10, 0, kPi / 2, psSolid, clBlack, bsClear, clWhite, asOpen,
                                          Drawing.GetLayer(0), 1, &Drawing));
  arc->CreateDimensionLines();
  ASSERT_EQ(arc->SubFigures.size(), 1u);
  auto* ad = dynamic_cast<TArcDimLine*>(arc->SubFigures[0].get());
  ASSERT_NE(ad, nullptr);
  ExpectPoint(ad->GetPoint(1), 5, 5);
  // The dimension arc keeps the centre and lies 6 units outside the figure: 10 + 6 = 16. Its label
  // gives the angle, pi / 2 as 90 degrees, and no length.
  EXPECT_EQ(ad->Radius, 16);
  EXPECT_EQ(ad->GuideLength, 5.5);
  EXPECT_EQ(ad->StartAngle, 0);
  EXPECT_EQ(ad->EndAngle, kPi / 2);
  EXPECT_EQ(ad->Layer, nullptr);
  EXPECT_EQ(ad->Label(), "90" + QString(QChar(0xB0)));

  // Other figures carry none.
  TFigure* box = Keep(std::make_unique<TTestBox>(TTestBox::StaticClass(), Drawing.GetLayer(0), 1, &Drawing));
  box->CreateDimensionLines();
  EXPECT_TRUE(box->SubFigures.empty());
}

// An edit rebuilds dimension lines from the new shape only where some exist. The second line goes
// through edits too, to show that none appear by themselves.
TEST_F(FigureDimensionsTest, EditsRebuildExistingLinesOnly)
{
  TLine* with = AddLine(0, 0, 100, 0);
  TLine* without = AddLine(0, 10, 100, 10);
  with->CreateDimensionLines();

  // Grips of a dimension line go with it when it is rebuilt.
  const int32_t gripsBefore = Drawing.ModPointCount();
  with->SubFigures[0]->Select();
  // Selecting the sub-figure adds a grip for each of its three points. The rebuild after Move must
  // take them out again, or the drawing would count grips of a line that is gone.
  EXPECT_EQ(Drawing.ModPointCount(), gripsBefore + 3);

  with->Move(10, 5);
  without->Move(10, 5);
  EXPECT_EQ(Drawing.ModPointCount(), gripsBefore);
  ASSERT_EQ(with->SubFigures.size(), 1u);
  // The old offset point (50, -6) moved by (10, 5) gives (60, -1).
  ExpectPoint(Aligned(with, 0)->GetPoint(3), 60, -1);
  EXPECT_TRUE(without->SubFigures.empty());

  // The turn is about the line's own start, so the end (110, 5) goes to (10, 105). The middle is
  // then (10, 55), and right of an upward line is +X, hence (16, 55).
  with->Rotate(DoublePoint(10, 5), kPi / 2);
  ExpectPoint(Aligned(with, 0)->GetPoint(2), 10, 105, 1e-9);
  ExpectPoint(Aligned(with, 0)->GetPoint(3), 16, 55, 1e-9);
  // Doubling about the start stretches the length from 100 to 200, so the end moves from y = 105
  // to 205.
  with->Scale(DoublePoint(10, 5), 2, 2);
  ExpectPoint(Aligned(with, 0)->GetPoint(2), 10, 205, 1e-9);
  with->Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
  ExpectPoint(Aligned(with, 0)->GetPoint(1), -10, 5, 1e-9);
  // After a point is set directly and Changed is called, the dimension line must end at the new
  // point.
  with->SetPoint(2, DoublePoint(-10, 25));
  with->Changed();
  ExpectPoint(Aligned(with, 0)->GetPoint(2), -10, 25);
  without->Changed();
  without->Rotate(DoublePoint(0, 0), 1);
  EXPECT_TRUE(without->SubFigures.empty());

  // An arc's line follows its turned angles.
  auto* arc = Keep(std::make_unique<TArc>(1, 0, 0, 10, 0, kPi / 2, psSolid, clBlack, bsClear, clWhite, asOpen,
                                          Drawing.GetLayer(0), 1, &Drawing));
  QImage image(50, 50, QImage::Format_RGB32);
  {
    TPainterCanvas canvas(&image);
    Drawing.GetDrawEngine()->SetCanvas(&canvas);
    arc->Draw(*Drawing.GetDrawEngine(), false);
    // The engine holds a pointer to the canvas, so it is cleared before the canvas leaves its
    // scope.
    Drawing.GetDrawEngine()->SetCanvas(nullptr);
  }
  arc->CreateDimensionLines();
  arc->Rotate(DoublePoint(0, 0), kPi / 2);
  auto* ad = dynamic_cast<TArcDimLine*>(arc->SubFigures[0].get());
  ASSERT_NE(ad, nullptr);
  // The comparison is with the arc's own angles, so it holds in whatever range the turned angles
  // are kept.
  EXPECT_NEAR(ad->StartAngle, arc->StartAngle, 1e-9);
  EXPECT_NEAR(ad->EndAngle, arc->EndAngle, 1e-9);
}

TEST_F(FigureDimensionsTest, StoredLinesReadBackAndUnknownOnesAreSkipped)
{
  TRectangle* r = AddRect(0, 0, 100, 50);
  r->CreateDimensionLines();
  const QByteArray bytes = RecordOf(*r);

  auto back = ReadRecord(bytes, &Drawing);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->SubFigures.size(), 2u);
  EXPECT_EQ(back->HasDimensionLines, 1);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TADimLine* d = Aligned(back.get(), i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Layer, nullptr);
    EXPECT_EQ(d->Drawing, &Drawing);
    EXPECT_EQ(d->Mode, 1);
    for (int p = 1; p <= 3; ++p)
      ExpectPoint(d->GetPoint(p), Aligned(r, i)->GetPoint(p).X, Aligned(r, i)->GetPoint(p).Y);
  }
  // Writing the figure read back must give the same bytes. Hex text keeps a failure message
  // readable.
  EXPECT_EQ(RecordOf(*back).toHex(), bytes.toHex());

  // The first sub-figure's class renamed to one that is not registered.
  QByteArray damaged = bytes;
  const qsizetype at = damaged.indexOf("TADimLine");
  ASSERT_GT(at, 0);
  // The name has nine characters, so offset 8 is its last one. Replacing it keeps the length, and
  // the rest of the record still lines up.
  damaged[at + 8] = 'X';
  auto partial = ReadRecord(damaged, &Drawing);
  ASSERT_NE(partial, nullptr);
  ASSERT_EQ(partial->SubFigures.size(), 1u);
  // The survivor is the line of side 2-3, so reading went on past the unknown sub-figure to the
  // next one.
  ExpectPoint(partial->SubFigures[0]->GetPoint(3), 106, 25);
}

TEST_F(FigureDimensionsTest, PaintedWithTheFigureGrayedWithItAndInItsBounds)
{
  Drawing.resize(400, 300);
  TRectangle* r = AddRect(0, 0, 100, 50);
  // With side 2-3 off, the line at y = -6 below side 1-2 is the only one left to look for.
  r->DimEdge23 = 0;
  r->CreateDimensionLines();
  TVRDrawEngine* engine = Drawing.GetDrawEngine();
  ASSERT_NE(engine, nullptr);
  // The dimension line's row, between the two ends of the side.
  const TPoint a = engine->WorldToDevicePoint(DoublePoint(25, -6));
  const TPoint b = engine->WorldToDevicePoint(DoublePoint(75, -6));

  for (bool grayed : {false, true}) {
    SCOPED_TRACE(grayed);
    // The dimension line has no layer, so its gray can only come from the layer of the figure it
    // is painted with.
    Drawing.GetLayer(0)->State = grayed ? lsGrayed : lsNormal;
    r->FreeRegion();
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TPainterCanvas canvas(&image);
      engine->SetCanvas(&canvas);
      Drawing.DrawFigures(false);
      engine->SetCanvas(nullptr);
    }
    const QRgb want = grayed ? qRgb(0xC0, 0xC0, 0xC0) : qRgb(0, 0, 0);
    int hits = 0;
    // Two rows on either side of the computed one are searched, which allows for rounding. The
    // demand of one hit for every two columns leaves room for gaps in the line.
    for (int x = std::min(a.X, b.X); x <= std::max(a.X, b.X); ++x)
      for (int y = a.Y - 2; y <= a.Y + 2; ++y)
        if (image.valid(x, y) && image.pixel(x, y) == want)
          ++hits;
    EXPECT_GT(hits, std::abs(b.X - a.X) / 2);
  }
  Drawing.GetLayer(0)->State = lsNormal;

  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  r->GetBoundsWithDimensions(maxX, maxY, minX, minY);
  EXPECT_LE(minY, -6);
  EXPECT_GE(maxY, 50);
  double bMaxX = 0, bMaxY = 0, bMinX = 0, bMinY = 0;
  r->GetBounds(bMaxX, bMaxY, bMinX, bMinY);
  // The plain bounds stop at the rectangle, at 0; only GetBoundsWithDimensions reaches down to -6.
  EXPECT_EQ(bMinY, 0);
}

} // namespace
