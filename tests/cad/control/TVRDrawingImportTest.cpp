// Enhanced metafiles turned into editable figures on a real offscreen drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/figures/TArc.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"
#include "cad/figures/TWMFObject.h"
#include "platform/Metafile.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"
#include "tests/platform/EmfFixture.h"
#include "tests/platform/WmfFixture.h"

namespace {

// Builds small metafiles in memory, imports them into the drawing and checks the editable figures
// that come out. Import() carries most tests: it loads the bytes, lets the drawing make one group
// at a given corner and returns that group once it is the only selection. The tests then cast
// members by position and compare geometry, pens, brushes and text with the recorded values.
// Placement shifts the whole group, so they either ask for a known corner or measure distances
// between points. Two tests go past the helper, one for imports that must change nothing and one
// for the context menu of a picture.
class DrawingImportTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TEditTestBox::StaticClass());
    RegisterFigureClass(TWMFObject::StaticClass());
    // The centring tests rest on this page size: the middle of 297 by 210 is (148.5, 105).
    D->SetWorkWidth(297);
    D->SetWorkHeight(210);
  }

  /// Imports the bytes; the group made (selected alone), or nullptr.
  TFigureGrp* Import(const QByteArray& Bytes, double X, double Y)
  {
    TMetafile m;
    m.LoadFromBytes(Bytes);
    // X and Y are where the group's minimum corner goes, while -1, -1 asks for the centre of the
    // page. An id of 0 means that no figure was made.
    const int32_t id = D->ImportMetafile(0, m, X, Y, true);
    if (id == 0)
      return nullptr;
    // Only EXPECT checks can stand here, since a gtest ASSERT returns without a value and this
    // method returns a pointer. A failed check therefore runs on, which is why g is tested again
    // before its Identity is read, and why callers assert on the result.
    EXPECT_EQ(D->SelectedCount(), 1);
    auto* g = dynamic_cast<TFigureGrp*>(D->GetSelected(0));
    EXPECT_NE(g, nullptr);
    if (g) {
      EXPECT_EQ(g->Identity, id);
    }
    return g;
  }

  static TDoubleRect Bounds(TFigure* F)
  {
    TDoubleRect r;
    F->GetBoundsRect(r);
    return r;
  }
};

void ExpectPoint(const TDoublePoint& P, double X, double Y)
{
  EXPECT_NEAR(P.X, X, 1e-9);
  EXPECT_NEAR(P.Y, Y, 1e-9);
}

/// One polyline through (10, 10), (40, 10), (40, 30) on a 100 mm frame, one unit per millimetre.
QByteArray Corner()
{
  TEmfBuilder b;
  b.ExactBounds();
  // Record 87 is the polyline with 16-bit points. The corner spans 30 by 20, the numbers from
  // which the placement test gets its expected vertices.
  b.Poly16(87, {{10, 10}, {40, 10}, {40, 30}});
  return b.Finish();
}

} // namespace

TEST_F(DrawingImportTest, ImportGroupsExactlyTheNewFiguresMirroredByTheZeroCornerAndPlaced)
{
  // The corner's box runs from (10, 10) to (40, 30). Moved to (100, 50) it ends at (130, 70), so
  // counting from the top the first vertex lands on (100, 50) and the third on (130, 70). Counting
  // from the bottom swaps the two heights within the same box, giving 70 for the first vertex and
  // 50 for the third.
  struct Case {
    const char* name;
    TVertZero zero;
    // First and third vertex after placing the group's minimum corner at (100, 50).
    double x1, y1, x3, y3;
  } cases[] = {
      {"counting from the top: as recorded", vzTop, 100, 50, 130, 70},
      {"counting from the bottom: mirrored upright", vzBottom, 100, 70, 130, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, first its selected group and then the remaining box, so
    // that the count of exactly two figures below holds in both rounds.
    D->DeleteSelection();
    D->SelectLayerFigures(0);
    D->DeleteSelection();
    D->SetVerticalZero(c.zero);
    TFigure* before = AddTestBox(0, 0, 5, 5);
    // Selected beforehand so that the later check shows the import replacing the selection rather
    // than adding to it.
    SelectOnly({before});
    int inserted = 0;
    // The handler counts events: one is expected for the whole import, with the group as a single
    // insertion.
    D->OnObjectInserted = [&](TObject*, TInsertReason Reason) {
      EXPECT_EQ(Reason, irCreate);
      ++inserted;
    };
    TFigureGrp* g = Import(Corner(), 100, 50);
    // The handler refers to a counter local to this round while the drawing lives on, so it is
    // removed before the first ASSERT that could leave the test.
    D->OnObjectInserted = nullptr;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(inserted, 1);
    EXPECT_FALSE(before->Selected());
    EXPECT_EQ(D->FigureCount(), 2);
    EXPECT_EQ(g->KeepRatio, 1);
    // A single figure is still wrapped in a group, so callers can rely on getting one.
    ASSERT_EQ(g->MemberCount(), 1);
    auto* pl = dynamic_cast<TPolyline*>(g->GetMember(0));
    ASSERT_NE(pl, nullptr);
    // Points are numbered from 1, so 1 and 3 are the two ends of the corner.
    ExpectPoint(pl->GetPoint(1), c.x1, c.y1);
    ExpectPoint(pl->GetPoint(3), c.x3, c.y3);
  }
}

TEST_F(DrawingImportTest, ImportAtMinusOneCentresTheGroupOnThePage)
{
  TFigureGrp* g = Import(Corner(), -1, -1);
  ASSERT_NE(g, nullptr);
  const TDoubleRect r = Bounds(g);
  EXPECT_NEAR((r.Left + r.Right) / 2, 297.0 / 2, 1e-9);
  EXPECT_NEAR((r.Top + r.Bottom) / 2, 210.0 / 2, 1e-9);
}

TEST_F(DrawingImportTest, EveryRecordKindBecomesItsFigure)
{
  TFigureGrp* g = Import(ImportSampleEmf(), 0, 0);
  ASSERT_NE(g, nullptr);
  // The blank text adds nothing; the move/line outline is flushed at the end.
  ASSERT_EQ(g->MemberCount(), 10);
  // Fetched ahead of the other members because its first point serves as the origin for all later
  // position checks.
  auto* world = dynamic_cast<TPolyline*>(g->GetMember(7));
  ASSERT_NE(world, nullptr);
  // The placement only shifts: everything is measured from where (5, 0) went.
  const TDoublePoint o = world->GetPoint(1);
  // Turns recorded coordinates into placed ones. For (80, 70) the expected point is o.X + 75, o.Y
  // + 70, because o is where (5, 0) ended up.
  auto at = [&](const TDoublePoint& P, double X, double Y) { ExpectPoint(P, o.X + X - 5, o.Y + Y); };
  at(world->GetPoint(2), 25, 0);  // scaled by 2, shifted by 5

  auto* rect = dynamic_cast<TRectangle*>(g->GetMember(0));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->PenStyle, psClear);  // a pen of width 0 draws nothing
  EXPECT_EQ(rect->BrushStyle, bsSolid);
  EXPECT_EQ(rect->BrushColor, TColor(0x00FF00));

  auto* closedCurve = dynamic_cast<TPolyline*>(g->GetMember(1));
  ASSERT_NE(closedCurve, nullptr);
  EXPECT_EQ(closedCurve->PointCount, 2);  // the repeated closing anchor is dropped
  EXPECT_EQ(closedCurve->Closed, 1);
  EXPECT_EQ(closedCurve->PenStyle, psSolid);  // the restored pen
  EXPECT_EQ(closedCurve->PenWidth, 2);
  EXPECT_EQ(closedCurve->PenColor, TColor(0x0000FF));
  // Must hold before the control points are read, as they are only meaningful on a curved segment.
  ASSERT_EQ(closedCurve->GetSegmentKind(1), skCurve);
  at(closedCurve->Segment(1)->Control1, 20, 40);
  at(closedCurve->Segment(1)->Control2, 30, 40);
  EXPECT_EQ(closedCurve->GetSegmentKind(2), skLine);  // its controls lie on its ends

  auto* curve = dynamic_cast<TPolyline*>(g->GetMember(2));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->PointCount, 2);
  EXPECT_EQ(curve->Closed, 1);  // closed by the close-figure record
  EXPECT_EQ(curve->GetSegmentKind(1), skCurve);
  at(curve->GetPoint(2), 130, 10);

  auto* poly1 = dynamic_cast<TPolyline*>(g->GetMember(3));
  auto* poly2 = dynamic_cast<TPolyline*>(g->GetMember(4));
  ASSERT_TRUE(poly1 && poly2);
  EXPECT_EQ(poly1->PointCount, 3);
  EXPECT_EQ(poly2->PointCount, 2);
  EXPECT_EQ(poly1->Closed, 1);
  at(poly2->GetPoint(2), 180, 20);

  auto* ellipse = dynamic_cast<TEllipse*>(g->GetMember(5));
  ASSERT_NE(ellipse, nullptr);
  at(ellipse->GetPoint(1), 80, 70);
  EXPECT_NEAR(ellipse->RadiusX, 20, 1e-9);
  EXPECT_NEAR(ellipse->RadiusY, 10, 1e-9);

  auto* arc = dynamic_cast<TArc*>(g->GetMember(6));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->ArcStyle, asOpen);
  EXPECT_NEAR(arc->Radius, 20, 1e-9);
  EXPECT_NEAR(arc->StartAngle, 0, 1e-9);

  auto* text = dynamic_cast<TText*>(g->GetMember(8));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, QStringLiteral("Ölçü"));
  EXPECT_NEAR(text->TextHeight, 8, 1e-9);
  EXPECT_EQ(text->Font.Name, QStringLiteral("Courier New"));
  EXPECT_EQ(text->Font.Charset, 162);
  EXPECT_EQ(text->Font.Color, clBlack);

  // Closed and unfilled at once: the outline returns to its start, yet it must not pick up the
  // current brush.
  auto* outline = dynamic_cast<TPolyline*>(g->GetMember(9));
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->Closed, 1);
  EXPECT_EQ(outline->BrushStyle, bsClear);
  EXPECT_EQ(outline->PointCount, 4);
  at(outline->GetPoint(3), 80, 40);
}

TEST_F(DrawingImportTest, MapModesExtentsAndWorldTransformsScaleTheRecordedUnits)
{
  // The vector from (0, 0) to (100, 50) as it lands on a page counted from the top.
  const uint32_t m1 = uint32_t(-100);
  // Metric and English modes have a y axis that runs upward, hence the negative dy; low metric
  // counts 0.1 mm, so 100 units give 10. Anisotropic cases scale by viewport over window extent:
  // 100 * 100 / 200 = 50 across and 50 * -100 / 100 = -50 down. World transforms multiply: a scale
  // of 2 followed by 3 makes 6, so (100, 50) becomes (600, 300).
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> records;
    double dx, dy;
  } cases[] = {
      {"text: device units", {}, 100, 50},
      {"low metric", {{17, {2}}}, 10, -5},
      {"high metric", {{17, {3}}}, 1, -0.5},
      {"low english", {{17, {4}}}, 25.4, -12.7},
      {"high english", {{17, {5}}}, 2.54, -1.27},
      {"twips", {{17, {6}}}, 100.0 / 12, -50.0 / 12},
      {"anisotropic, y axis turned up", {{17, {8}}, {9, {200, 100}}, {11, {100, m1}}}, 50, -50},
      {"anisotropic, x axis turned", {{17, {8}}, {9, {100, 100}}, {11, {m1, 100}}}, -100, 50},
      {"world transform multiplied on the left",
       {{36, {TEmfBuilder::FloatBits(3), 0, 0, TEmfBuilder::FloatBits(3), 0, 0, 2}}}, 300, 150},
      {"set, then multiplied on the right",
       {{35, {TEmfBuilder::FloatBits(2), 0, 0, TEmfBuilder::FloatBits(2), 0, 0}},
        {36, {TEmfBuilder::FloatBits(3), 0, 0, TEmfBuilder::FloatBits(3), 0, 0, 3}}},
       600, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEmfBuilder b;
    b.ExactBounds();
    // The mapping records go in ahead of the polyline, since they affect only what is drawn after
    // them.
    for (const auto& [type, values] : c.records)
      b.Raw(type, values);
    b.Poly16(87, {{0, 0}, {100, 50}});
    // Groups from earlier cases stay on the drawing; the helper only demands that the new one is
    // selected alone.
    TFigureGrp* g = Import(b.Finish(), -1, -1);
    ASSERT_NE(g, nullptr);
    auto* pl = dynamic_cast<TPolyline*>(g->GetMember(0));
    ASSERT_NE(pl, nullptr);
    // Subtracting the first point cancels the centring, leaving just scale and direction to
    // compare.
    EXPECT_NEAR(pl->GetPoint(2).X - pl->GetPoint(1).X, c.dx, 1e-9);
    EXPECT_NEAR(pl->GetPoint(2).Y - pl->GetPoint(1).Y, c.dy, 1e-9);
  }
}

TEST_F(DrawingImportTest, PensAndBrushesFollowSelectionAndTheSavedStates)
{
  TEmfBuilder b(10000, 10000, 8);
  b.ExactBounds();
  b.Rectangle(0, 0, 1, 1);  // before any pen: the import's starting pen and brush
  // Record 33 saves the current pen and brush. This first state is a solid pen of width 1 with
  // brush 0x00FF00.
  b.Pen(1, 0, 1, 0x0000FF).Select(1).Brush(2, 0, 0x00FF00).Select(2).Record(33, {});
  // The second saved state: a dotted pen of width 4 with brush 0x00FFFF.
  b.Pen(3, 2, 4, 0xFF0000).Select(3).Brush(4, 0, 0x00FFFF).Select(4).Record(33, {});
  b.Pen(5, 0, 0, 0x123456).Select(5).Select(0x80000000u);  // zero width; a stock brush changes nothing
  b.Rectangle(0, 0, 2, 2);
  // Record 34 with -1 goes back to the latest saved state and takes it off the stack, so repeating
  // it walks backwards through the saves.
  b.Record(34, {uint32_t(-1)}).Rectangle(0, 0, 3, 3);  // the second saved state
  b.Record(34, {uint32_t(-1)}).Rectangle(0, 0, 4, 4);  // then the first
  // Both saves are used up by now, so neither the relative nor the absolute restore finds a state,
  // and the fifth rectangle must look like the fourth.
  b.Record(34, {uint32_t(-1)}).Record(34, {3}).Rectangle(0, 0, 5, 5);  // outside the stack: ignored
  TFigureGrp* g = Import(b.Finish(), -1, -1);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->MemberCount(), 5);
  // One row for each rectangle in drawing order. In the second row the zero-width pen turns clear
  // but keeps its colour and width, and the brush is still the one selected before the stock
  // object.
  struct Want {
    int32_t penStyle, penWidth;
    TColor penColor;
    int32_t brushStyle;
    TColor brushColor;
  } want[] = {
      {psClear, 1, 0, bsClear, 0xFFFFFF},
      {psClear, 0, 0x123456, bsSolid, 0x00FFFF},
      {psDot, 4, 0xFF0000, bsSolid, 0x00FFFF},
      {psSolid, 1, 0x0000FF, bsSolid, 0x00FF00},
      {psSolid, 1, 0x0000FF, bsSolid, 0x00FF00},
  };
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    TFigure* f = g->GetMember(i);
    EXPECT_EQ(f->PenStyle, want[i].penStyle);
    EXPECT_EQ(f->PenWidth, want[i].penWidth);
    EXPECT_EQ(f->PenColor, want[i].penColor);
    EXPECT_EQ(f->BrushStyle, want[i].brushStyle);
    EXPECT_EQ(f->BrushColor, want[i].brushColor);
  }
}

TEST_F(DrawingImportTest, NothingToImportOrNoFrameWidthLeavesTheDrawingAlone)
{
  TFigure* box = AddTestBox(0, 0, 5, 5);
  SelectOnly({box});
  int inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason) { ++inserted; };

  TEmfBuilder blank;
  // Text of spaces alone yields no figure, so the import has nothing to group and returns 0.
  blank.TextW(10, 10, QStringLiteral("  "), 0);
  TMetafile m;
  m.LoadFromBytes(blank.Finish());
  EXPECT_EQ(D->ImportMetafile(0, m, -1, -1, true), 0);
  EXPECT_EQ(D->FigureCount(), 1);

  // A frame of no width gives no scale: refused before the selection changes.
  SelectOnly({box});
  TEmfBuilder flat(0, 10000);
  flat.Poly16(87, {{0, 0}, {10, 10}});
  QByteArray bytes = flat.Finish();
  TMetafile f;
  f.LoadFromBytes(bytes);
  EXPECT_THROW(D->ImportMetafile(0, f, -1, -1, true), EMetafileError);
  EXPECT_EQ(D->FigureCount(), 1);
  // Still selected after the exception, which shows that the frame is checked before the import
  // touches the selection.
  EXPECT_TRUE(box->Selected());
  EXPECT_EQ(inserted, 0);
}

TEST_F(DrawingImportTest, CloneAsEditObjectsKeepsThePictureAndGroupsTheCopyAtThePageCentre)
{
  TMetafile m;
  m.LoadFromBytes(Corner());
  D->AddMetafile(0, m, 3, 4, false);
  auto* picture = dynamic_cast<TWMFObject*>(D->GetFigure(0));
  ASSERT_NE(picture, nullptr);
  // Taken before the menu command runs, to prove afterwards that cloning left the picture's stored
  // form unchanged.
  const QByteArray record = RecordBytes(picture);
  // The menu numbers its items from this value and advances it past them. Going from 40 to 41
  // means one item was added, and 40 is the number that runs it.
  int32_t tag = 40;
  picture->BuildContextMenu(nullptr, tag);
  EXPECT_EQ(tag, 41);
  picture->RunContextMenuItem(40);

  ASSERT_EQ(D->FigureCount(), 2);
  EXPECT_EQ(D->GetFigure(0), picture);
  EXPECT_EQ(RecordBytes(picture), record);
  // The copy is added behind the picture in the list, and it is centred on the page although the
  // picture was placed at (3, 4).
  auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->MemberCount(), 1);
  const TDoubleRect r = Bounds(g);
  EXPECT_NEAR((r.Left + r.Right) / 2, 297.0 / 2, 1e-9);
  EXPECT_NEAR((r.Top + r.Bottom) / 2, 210.0 / 2, 1e-9);
}

TEST_F(DrawingImportTest, WindowsMetafileImportsIntoTheFiguresOfItsEnhancedTwin)
{
  TFigureGrp* twin = Import(SampleWmfTwin(), 10, 20);
  ASSERT_NE(twin, nullptr);
  // Both go to the same corner, so points can be compared without an offset. The first group is
  // only deselected by this import and stays on the drawing, which keeps the twin pointer usable.
  TFigureGrp* wmf = Import(SampleWmf(), 10, 20);
  ASSERT_NE(wmf, nullptr);
  ASSERT_EQ(wmf->MemberCount(), twin->MemberCount());
  ASSERT_EQ(wmf->MemberCount(), 5);  // rectangle, ellipse, line, triangle, text
  // The shapes point for point; the text's box hangs on its height, taken
  // from the logical height without the map mode, which the twin's
  // anisotropic mapping scales differently.
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TFigure* a = wmf->GetMember(i);
    TFigure* b = twin->GetMember(i);
    QString ta, tb;
    a->GetTypeName(ta);
    b->GetTypeName(tb);
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(a->PenColor, b->PenColor);
    EXPECT_EQ(a->BrushColor, b->BrushColor);
    EXPECT_EQ(a->BrushStyle, b->BrushStyle);
    // Guards the loop below, which reads points of both figures up to the count of the first.
    ASSERT_EQ(a->PointCount, b->PointCount);
    for (int32_t k = 1; k <= a->PointCount; ++k)
      ExpectPoint(a->GetPoint(k), b->GetPoint(k).X, b->GetPoint(k).Y);
  }
  auto* text = dynamic_cast<TText*>(wmf->GetMember(4));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, QString::fromUtf8("\xc4\x9e\xc3\xbc\xc5\x9f"));  // decoded from code page 1254
  EXPECT_NEAR(text->TextHeight, 4, 1e-9);  // 400 units of 0.01 mm
}
