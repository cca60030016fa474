// The drawing document: creation, layers, figures held for undo, map scale
// and calibration, figure records against the drawing's layers, painting.

#include <gtest/gtest.h>

#include <QImage>

#include "../figures/TestFigureClasses.h"
#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TLayer.h"
#include "platform/Clipboard.h"
#include "platform/Ui.h"

namespace {

// Each test drives a real TVectrune through its public calls and reads the resulting state back.
// The fixture registers the test figure classes and puts a scripted user interface in place, so a
// question the drawing asks is recorded and answered from a queue. Figures mostly come from
// AddLine, which hands the line to the drawing and returns a plain pointer for later checks. Such
// a pointer is good only while the drawing, an owner figure or the undo list keeps the figure
// alive, so several tests depend on the order in which they clear, delete and look.
class TVRDrawingTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestFigureClasses(); }

  /// A line on the given layer of the drawing.
  TTestLine* AddLine(TVRDrawing& D, int32_t LayerIndex, double x1, double y1, double x2, double y2)
  {
    // LayerIndex must name an existing layer, because GetLayer gives null for others. AddFigure
    // takes the line over, so the caller must not free the pointer returned.
    auto line = std::make_unique<TTestLine>(&D, D.GetLayer(LayerIndex), DoublePoint(x1, y1), DoublePoint(x2, y2));
    return static_cast<TTestLine*>(D.AddFigure(std::move(line)));
  }

  TScriptedUi ui;
  // Declared after ui because members are destroyed in reverse order: the scope ends while the
  // interface it refers to still exists.
  TScopedUi scoped{ui};
};

}  // namespace

TEST_F(TVRDrawingTest, NewDrawing)
{
  TVectrune d;
  EXPECT_EQ(d.LayerCount(), 1);
  EXPECT_EQ(d.GetLayer(0)->Name, QStringLiteral("Base Layer"));
  EXPECT_EQ(d.GetLayer(0)->Engine, d.GetDrawEngine());
  EXPECT_EQ(d.FigureCount(), 0);
  EXPECT_EQ(static_cast<double>(d.MapScale()), 50.0);
  EXPECT_EQ(d.UndoCount, 24);
  EXPECT_EQ(d.DefaultBrushColor, 65535);
  EXPECT_EQ(d.DefaultBrushStyle, bsClear);
  EXPECT_EQ(d.DefaultPenWidth, 1);
  EXPECT_TRUE(d.RecordUndo());
  EXPECT_TRUE(d.AutoSelect);
  EXPECT_EQ(d.RescaleToMap, rsNever);
  EXPECT_EQ(d.GetFileVersion(), 350);
  EXPECT_FALSE(d.MirrorStraight);
  ASSERT_NE(d.FindGUIEvent(97), nullptr);
  EXPECT_EQ(d.FindGUIEvent(97)->Numval(), 0) << "pen width minus 1";
  EXPECT_EQ(d.FindGUIEvent(93)->Numval(), 65535);
  EXPECT_FALSE(d.FindGUIEvent(50)->CEnable());
}

TEST_F(TVRDrawingTest, NewFiguresTakeTheDrawingsCornersAndPatternColour)
{
  TVectrune d;
  // Both defaults are set before AddLine, since a new line takes them over. The horizontal corner
  // is left alone and shows the initial vzLeft.
  d.DefaultPatternColor = 0x00FF00;
  d.SetVerticalZero(vzBottom);
  TTestLine* line = AddLine(d, 0, 0, 0, 1, 1);
  EXPECT_EQ(line->VertZero, vzBottom);
  EXPECT_EQ(line->HorzZero, vzLeft);
  EXPECT_EQ(line->PatternColor, 0x00FF00);
  EXPECT_EQ(d.GetLayer(0)->VertZero, vzBottom) << "the layers follow the zero corners";
}

TEST_F(TVRDrawingTest, Layers)
{
  TVectrune d;
  int inits = 0;
  // The base layer exists before the callback is set, so only the three AddLayer calls are
  // counted.
  d.OnLayerInitData = [&](TObject*, TLayer*) { ++inits; };
  EXPECT_EQ(d.AddLayer(QStringLiteral("A")), 1);
  EXPECT_EQ(d.AddLayer(QStringLiteral("B")), 2);
  EXPECT_EQ(d.AddLayer(QStringLiteral("C")), 3);
  EXPECT_EQ(inits, 3);
  EXPECT_EQ(d.GetLayer(4), nullptr);
  EXPECT_EQ(d.GetLayer(-1), nullptr);

  d.GetLayer(2)->State = lsHidden;
  d.FocusLayer(2);
  EXPECT_EQ(d.GetLayer(0)->State, lsGrayed);
  EXPECT_EQ(d.GetLayer(1)->State, lsGrayed);
  EXPECT_EQ(d.GetLayer(2)->State, lsNormal) << "the focused layer shows whatever it was";
  d.GetLayer(3)->State = lsHidden;
  d.FocusLayer(1);
  EXPECT_EQ(d.GetLayer(3)->State, lsHidden) << "hidden layers stay hidden";
  d.FocusLayer(9);
  // Layer 3 is still hidden at this point, so this call must bring back hidden layers as well as
  // grayed ones.
  d.ShowAllLayers();
  for (int i = 0; i < d.LayerCount(); ++i)
    EXPECT_EQ(d.GetLayer(i)->State, lsNormal);

  // Valid indexes are 0 to 3. The base layer is refused although it exists; -1 and 4 lie just
  // outside the range.
  EXPECT_FALSE(d.DeleteLayer(0));
  EXPECT_FALSE(d.DeleteLayer(-1));
  EXPECT_FALSE(d.DeleteLayer(4));
  EXPECT_EQ(d.LayerCount(), 4);
  EXPECT_EQ(d.GetLayer(0)->Name, QStringLiteral("Base Layer"));

  d.SetActiveLayer(2);
  EXPECT_EQ(d.ActiveLayer(), 2);
  EXPECT_TRUE(d.DeleteLayer(2));
  EXPECT_EQ(d.ActiveLayer(), 0) << "deleting the active layer activates the base layer";
  // B is gone, so index 2 is now C. Deleting A at index 1 moves C down to 1, and the active index
  // has to follow it.
  d.SetActiveLayer(2);
  EXPECT_TRUE(d.DeleteLayer(1));
  EXPECT_EQ(d.ActiveLayer(), 1) << "the active layer stays the same layer";
  EXPECT_EQ(d.GetLayer(1)->Name, QStringLiteral("C"));

  d.SetActiveLayer(-1);
  EXPECT_EQ(d.ActiveLayer(), 1) << "a negative index is refused";
  d.DeleteAllLayers();
  EXPECT_EQ(d.LayerCount(), 1);
}

TEST_F(TVRDrawingTest, ActiveLayerWithAPageSizeSetsTheWorkArea)
{
  TVectrune d;
  d.AddLayer(QStringLiteral("Sheet"));
  d.GetLayer(1)->PageWidth = 420;
  d.AddLayer(QStringLiteral("Plain"));
  // Remembered before activation, because the sheet sets only a page width and the height must
  // come through unchanged.
  const double height = d.WorkHeight();
  d.SetActiveLayer(1);
  EXPECT_EQ(d.WorkWidth(), 420);
  EXPECT_EQ(d.WorkHeight(), height) << "a page height of 0 keeps the work height";
  // Plain has no page size of its own, so the width of 420 set by the sheet stays; the earlier
  // work area is not restored.
  d.SetActiveLayer(2);
  EXPECT_EQ(d.WorkWidth(), 420);
}

TEST_F(TVRDrawingTest, ClearLayerWithAndWithoutUndo)
{
  TVectrune d;
  d.AddLayer(QStringLiteral("A"));
  AddLine(d, 0, 0, 0, 1, 1);
  // Added between two base layer lines so that its list position is 1, which the undo data must
  // remember.
  TTestLine* onA = AddLine(d, 1, 0, 0, 2, 2);
  AddLine(d, 0, 0, 0, 3, 3);
  int cleared = 0, deleted = 0;
  d.OnBeforeClear = [&](TObject*) { ++cleared; };
  d.OnAfterDelete = [&](TObject*) { ++deleted; };
  d.AddGuide(0, 10);

  d.ClearLayer(7, true);
  EXPECT_EQ(cleared, 1) << "fired also for an invalid index";
  EXPECT_EQ(d.FigureCount(), 3);

  d.ClearLayer(1, true);
  EXPECT_EQ(d.FigureCount(), 2);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(d.GuideCount(), 0) << "clearing any layer removes the guide lines";
  ASSERT_EQ(d.UndoListCount(), 1);
  TUndoAction* a = d.GetUndoAction(0);
  EXPECT_EQ(a->Kind, ukDelete);
  ASSERT_EQ(a->Figures.size(), 1u);
  EXPECT_EQ(a->Figures[0], onA);
  EXPECT_EQ(onA->Deleted, 1);
  // One undo action refers to the figure, and that reference is what keeps it alive once it has
  // left the list.
  EXPECT_EQ(onA->UndoRefCount, 1);
  EXPECT_EQ(onA->StoredListPosition, 1);
  EXPECT_EQ(d.HeldFigureCount(), 1) << "undo keeps the deleted figure alive";

  // The undo list is emptied too, although the held figure came from layer 1 and not from the
  // layer cleared here. From this call on, onA points at freed memory and must not be read.
  d.ClearLayerNoUndo(0);
  EXPECT_EQ(d.FigureCount(), 0);
  EXPECT_EQ(d.UndoListCount(), 0);
  EXPECT_EQ(d.HeldFigureCount(), 0) << "the figure only undo held is freed";
}

TEST_F(TVRDrawingTest, DeleteLayerLeavesNoUndoRecordPointingAtFreedFigures)
{
  TVectrune d;
  d.AddLayer(QStringLiteral("A"));
  TTestLine* keep = AddLine(d, 0, 0, 0, 1, 1);
  AddLine(d, 1, 5, 5, 6, 6);
  TTestLine* held = AddLine(d, 1, 7, 7, 8, 8);
  held->AttachOwned(std::make_unique<TTestLine>(&d, d.GetLayer(1), DoublePoint(0, 0), DoublePoint(1, 0)));
  // An insert record for a figure on the base layer, which has to come through the deletion of
  // layer 1 unharmed.
  d.PushInsertUndo(keep, 0);
  d.ClearLayer(1, true);
  // After the clear, layer 1 gets one live line, so deleting the layer meets both kinds: one
  // figure in the list and two held only by undo.
  AddLine(d, 1, 9, 9, 10, 10);
  // The two cleared lines are counted; the figure attached to one of them is not counted
  // separately.
  ASSERT_EQ(d.HeldFigureCount(), 2);
  int deleted = 0;
  d.OnAfterDelete = [&](TObject*) { ++deleted; };

  EXPECT_TRUE(d.DeleteLayer(1));
  // Only the live line is reported. The two held figures had left the drawing earlier and are
  // freed without a further event.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(d.FigureCount(), 1);
  EXPECT_EQ(d.HeldFigureCount(), 0);
  // An action may stay with its entry set to null or go altogether; what must not remain is a
  // pointer to a freed figure.
  for (int i = 0; i < d.UndoListCount(); ++i)
    for (TFigure* f : d.GetUndoAction(i)->Figures)
      EXPECT_TRUE(f == nullptr || f == keep);
  d.ClearUndo();
  EXPECT_EQ(d.FigureCount(), 1) << "a figure still in the drawing is never freed by undo";
  EXPECT_EQ(d.GetFigure(0), keep);
}

TEST_F(TVRDrawingTest, UndoListIsTrimmedToUndoCount)
{
  TVectrune d;
  d.UndoCount = 3;
  for (int i = 0; i < 5; ++i)
    d.PushInsertUndo(AddLine(d, 0, i, 0, i, 1), 0);
  EXPECT_EQ(d.UndoListCount(), 3);
  EXPECT_EQ(d.FigureCount(), 5) << "trimming frees no figure of the drawing";
  EXPECT_EQ(d.GetUndoAction(0)->Figures[0], d.GetFigure(4)) << "newest first";
  EXPECT_EQ(d.GetUndoAction(2)->Figures[0], d.GetFigure(2));
}

TEST_F(TVRDrawingTest, MapScaleRescalesFiguresByTheRule)
{
  TVectrune d;
  int changed = 0;
  d.OnMapScaleChanged = [&](TObject*) { ++changed; };
  d.SetMapScale(0);
  EXPECT_EQ(static_cast<double>(d.MapScale()), 1.0) << "0 is stored as 1";
  d.SetMapScale(-5);
  EXPECT_EQ(static_cast<double>(d.MapScale()), 1.0) << "a negative scale is refused";
  // The one event is for the step from 50 to 1; the refused -5 must not fire it.
  EXPECT_EQ(changed, 1);

  d.SetMapScale(50);
  TTestLine* line = AddLine(d, 0, 10, 20, 30, 60);
  d.SetMapScale(100);
  EXPECT_EQ(line->GetPoint(2), DoublePoint(30, 60)) << "rsNever";

  // rsAlways: ratio 100 / 200 = 0.5 about (smallest x, largest y) = (10, 60):
  // (10, 20) -> (10, 60 - 40 * 0.5) = (10, 40); (30, 60) -> (10 + 20 * 0.5, 60) = (20, 60).
  d.RescaleToMap = rsAlways;
  d.SetMapScale(200);
  EXPECT_EQ(line->GetPoint(1), DoublePoint(10, 40));
  EXPECT_EQ(line->GetPoint(2), DoublePoint(20, 60));

  d.RescaleToMap = rsAskUser;
  // The answer has to be queued first, because the question is asked and answered inside
  // SetMapScale.
  ui.QueueAnswer(uaNo);
  d.SetMapScale(400);
  EXPECT_EQ(static_cast<double>(d.MapScale()), 400.0) << "the new scale stays";
  EXPECT_EQ(line->GetPoint(1), DoublePoint(10, 40)) << "declined: sizes kept";
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Vectrune will Rescale the drawing according to MapScale change."));
  EXPECT_EQ(ui.Calls()[0].Buttons, ubYesNo);
  ui.QueueAnswer(uaYes);
  // The ratio is 400 / 800 = 0.5, about (10, 60): y goes from 40 to 60 - 20 * 0.5 = 50. The
  // declined scale therefore counts as the old one; starting from 200 would give a ratio of 0.25
  // and y = 55.
  d.SetMapScale(800);
  EXPECT_EQ(line->GetPoint(1), DoublePoint(10, 50));
}

TEST_F(TVRDrawingTest, MapScaleChangeWithoutFiguresAsksNothing)
{
  TVectrune d;
  d.RescaleToMap = rsAskUser;
  d.SetMapScale(100);
  // There is nothing to rescale, so no question may appear even under rsAskUser.
  EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(TVRDrawingTest, CalibrateMapScale)
{
  TVectrune d;
  int32_t layer = -1;
  double dist = 0, drawn = 0;
  // The real distance arrives first, already in millimetres, and the drawn length second. The
  // layer starts at -1 so that an event that never fires is noticed.
  d.OnCalibrateLayer = [&](TObject*, int32_t l, double a, double b) {
    layer = l;
    dist = a;
    drawn = b;
  };
  // 2 m (unit 4) drawn as 100 units: 2000 mm / 100 = 20 mm per unit.
  EXPECT_TRUE(d.CalibrateMapScale(DoublePoint(0, 0), DoublePoint(60, 80), 2.0));
  EXPECT_EQ(static_cast<double>(d.MapScale()), 20.0);
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(dist, 2000.0);
  EXPECT_EQ(drawn, 100.0);

  struct TCase {
    const char* name;
    TDoublePoint b;
    double real;
  } refused[] = {
      {"drawn distance 0", DoublePoint(0, 0), 2.0},
      {"real distance 0", DoublePoint(1, 0), 0.0},
      {"negative real distance", DoublePoint(1, 0), -3.0},
  };
  // The scale must still be the 20 set above, so a refusal leaves no half-made change behind.
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(d.CalibrateMapScale(DoublePoint(0, 0), c.b, c.real));
    EXPECT_EQ(static_cast<double>(d.MapScale()), 20.0);
  }
  // The factor is the number of millimetres in one unit; the metre of unit 4 above works out to
  // 1000 the same way.
  EXPECT_EQ(CalibrationUnitFactor(2), 10.0L);
  EXPECT_EQ(CalibrationUnitFactor(5), 1000000.0L);
}

TEST_F(TVRDrawingTest, FigureRecordsNameTheirLayerByIndex)
{
  TVectrune d;
  d.AddLayer(QStringLiteral("A"));
  d.AddLayer(QStringLiteral("B"));
  TTestLine* line = AddLine(d, 2, 0, 0, 1, 1);
  TMemoryStream s;
  line->SaveToStream(s);
  s.SetPosition(0);
  // The factory is offered layer 0, but the record names index 2 and the drawing has such a layer,
  // so the record wins.
  auto copy = TFigure::CreateFromStream(s, d.GetLayer(0), &d, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Layer, d.GetLayer(2));

  // A layer index the drawing does not have keeps the layer given to the factory.
  TVectrune other;
  // The first read left the stream at the end of the record, so it must be rewound for the second.
  // The other drawing has only its base layer, and index 2 finds no match there.
  s.SetPosition(0);
  auto elsewhere = TFigure::CreateFromStream(s, other.GetLayer(0), &other, 1);
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_EQ(elsewhere->Layer, other.GetLayer(0));
}

TEST_F(TVRDrawingTest, AttachAndDetachMoveFiguresBetweenListAndOwner)
{
  TVectrune d;
  TTestLine* owner = AddLine(d, 0, 0, 0, 10, 0);
  TTestLine* part = AddLine(d, 0, 1, 1, 2, 2);
  // Attaching moves the figure out of the drawing's list into its owner, so the count drops from 2
  // to 1; Detach puts it back at the end of the list.
  EXPECT_TRUE(owner->Attach(part));
  EXPECT_EQ(d.FigureCount(), 1);
  EXPECT_EQ(part->Owner, owner);
  EXPECT_TRUE(owner->Detach(part));
  EXPECT_EQ(d.FigureCount(), 2);
  EXPECT_EQ(d.GetFigure(1), part);
  EXPECT_EQ(part->Attached, 0);
  // A figure may not own itself, as that would close the ownership into a ring.
  EXPECT_FALSE(owner->Attach(owner));
}

TEST_F(TVRDrawingTest, PaintsPageAndFiguresIntoItsImage)
{
  TVectrune d;
  d.resize(400, 300);
  d.AddLayer(QStringLiteral("Hidden"));
  d.GetLayer(1)->State = lsHidden;
  TTestLine* line = AddLine(d, 0, 10, 50, 90, 50);
  line->PenColor = 0x0000FF;
  line->PenWidth = 3;
  TTestLine* hidden = AddLine(d, 1, 50, 10, 50, 90);
  hidden->PenColor = 0xFF0000;
  hidden->PenWidth = 3;
  int painted = 0;
  d.OnSurfacePaint = [&](TObject*) { ++painted; };
  d.PaintSurface(&d);
  EXPECT_EQ(painted, 1);
  const QImage& img = d.BackgroundImage();
  ASSERT_FALSE(img.isNull());
  auto pixelAt = [&](double x, double y) {
    d.WorldToSurface(x, y);
    // Figure colours keep red in the lowest byte, while QImage::pixel returns red in the third
    // byte with alpha above it. So $0000FF is read back as 0xFF0000, and the mask drops the alpha.
    return img.pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))) & 0xFFFFFF;
  };
  // The two lines would cross at (50, 50), so each is sampled away from that point: one at x = 30,
  // the other at y = 30.
  EXPECT_EQ(pixelAt(30, 50), 0xFF0000u) << "the red line (colour $0000FF) is on the image";
  EXPECT_NE(pixelAt(50, 30), 0x0000FFu) << "the figure of the hidden layer is not painted";
}

TEST_F(TVRDrawingTest, ComponentConvertsWorldToSurfaceAndBackUnderEveryCorner)
{
  TVectrune d;
  d.resize(500, 400);
  const TVertZero verts[] = {vzTop, vzBottom};
  const THorzZero horzs[] = {vzLeft, vzRight};
  for (TVertZero v : verts)
    for (THorzZero h : horzs)
      for (int zoom : {25, 100, 300}) {
        SCOPED_TRACE(QStringLiteral("v%1 h%2 zoom %3").arg(v).arg(h).arg(zoom).toStdString());
        d.SetVerticalZero(v);
        d.SetHorizontalZero(h);
        d.SetZoomScale(zoom);
        double x = 12.5, y = 80.25;
        // The conversion overwrites its arguments, so the way back runs on copies.
        d.WorldToSurface(x, y);
        double x2 = x, y2 = y;
        d.SurfaceToWorld(x2, y2);
        EXPECT_NEAR(x2, 12.5, 1e-9);
        EXPECT_NEAR(y2, 80.25, 1e-9);
        // One millimetre is ZoomScale / 100 x 4 pixels; its direction follows the corner.
        double ax = 0, ay = 0, bx = 1, by = 1;
        // Taking the difference of two converted points cancels the position of the origin and
        // leaves only scale and direction.
        d.WorldToSurface(ax, ay);
        d.WorldToSurface(bx, by);
        // At zoom 25 a millimetre is 1 pixel, at 100 it is 4 and at 300 it is 12; from the right
        // or bottom corner the sign turns negative.
        EXPECT_NEAR(bx - ax, (h == vzLeft ? 1 : -1) * zoom / 100.0 * 4, 1e-9);
        EXPECT_NEAR(by - ay, (v == vzTop ? 1 : -1) * zoom / 100.0 * 4, 1e-9);
        EXPECT_EQ(d.GetLayer(0)->VertZero, v);
        EXPECT_EQ(d.GetLayer(0)->HorzZero, h);
      }
}

TEST_F(TVRDrawingTest, ToolsAndClipboardFormat)
{
  TVectrune d;
  EXPECT_EQ(d.ClipboardFormat(), Clipboard::RegisterFormat(QStringLiteral("vectrune figure")));
  // Windows gives registered clipboard formats ids from 0xC000 up, which keeps them apart from the
  // predefined ones.
  EXPECT_GE(d.ClipboardFormat(), 0xC000);
  // The text is split at the > sign: the class name stands before it and the extra text after it.
  d.SetTool(4, QStringLiteral("TUserLine>Boru"), nullptr);
  EXPECT_EQ(d.ToolClassName(), QStringLiteral("TUserLine"));
  EXPECT_EQ(d.ToolExtraText(), QStringLiteral("Boru"));
  // The six built-in line patterns; none outside the list.
  EXPECT_EQ(d.GetLinePatternCount(), 6);
  EXPECT_NE(d.GetLinePattern(5), nullptr);
  EXPECT_EQ(d.GetLinePattern(6), nullptr);
  EXPECT_EQ(d.GetLinePattern(-1), nullptr);
}

TEST_F(TVRDrawingTest, ReloadingAFigureLeavesNoRecordPointingAtItsFormerAttachedFigures)
{
  TVectrune d;
  TTestLine* owner = AddLine(d, 0, 0, 0, 10, 0);
  owner->AttachOwned(std::make_unique<TTestLine>(&d, nullptr, DoublePoint(1, 1), DoublePoint(2, 2)));
  // Kept as a plain pointer only to place it in an undo action. The reload frees this figure, so
  // it must not be followed afterwards.
  TFigure* old = owner->AttachedFigures[0].get();
  TMemoryStream record;
  owner->SaveToStream(record);
  auto action = std::make_unique<TUndoAction>(ukModify);
  action->Figures.push_back(old);
  d.PushUndo(std::move(action));

  // Reloading in place (as undo does) replaces the attached figures by fresh copies.
  record.SetPosition(0);
  QString cls;
  // A record starts with the class name. CreateFromStream is given the record from its start, but
  // LoadFromStream expects the name to be read already, so it is consumed here.
  ReadStringZ(record, cls);
  owner->LoadFromStream(record);
  ASSERT_EQ(owner->AttachedFigures.size(), 1u);
  // The action keeps its slot and only the pointer is cleared, so code that walks undo figures has
  // to allow for null.
  EXPECT_EQ(d.GetUndoAction(0)->Figures[0], nullptr);
  EXPECT_EQ(owner->AttachedFigures[0]->Owner, owner);
}
