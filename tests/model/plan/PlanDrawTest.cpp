// The plan on a recording canvas: the order and colours of its lists, room
// labels, wall bodies, openings and their labels, item symbols, the
// selection's highlight, unit frames, the extras over a grayed plan and the
// XOR traces; a failing list is told once after the paint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <QImage>

#include "cad/foundation/TVRDrawEngine.h"
#include "model/devices/TInfoLabel.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetStruct.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

struct PlanDrawTest : PlanFixture {
  TRecordingCanvas& Canvas = Bench.Canvas;

  /// A room of 100 x 60 (axes) traced from four walls.
  void AddRoom()
  {
    Plan->AddPathPolyline(
        {DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(100, 60), DoublePoint(0, 60), DoublePoint(0, 0)});
    ASSERT_EQ(Plan->Rooms.size(), 1u);
  }
  /// The position of the first logged call that starts with Prefix; -1 when none.
  int Find(const QString& Prefix) const
  {
    const auto& calls = Canvas.Calls();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].startsWith(Prefix))
        return static_cast<int>(i);
    return -1;
  }
  /// The texts written, in order.
  QStringList Texts() const
  {
    QStringList out;
    for (const QString& c : Canvas.Calls())
      if (c.startsWith(QStringLiteral("TextOut ")))
        out << c.section(QLatin1Char(' '), 3);
    return out;
  }
  int Count(const QString& Name) const { return Canvas.Count(Name); }
};

/// A stairs figure whose drawing fails.
class TFailingFigure : public TFigure {
public:
  TFailingFigure() : TFigure(TFigure::StaticClass(), nullptr, 1, nullptr) {}
  void Draw(TVRDrawEngine&, bool) override { throw OXException(QStringLiteral("bozuk")); }
};

TEST_F(PlanDrawTest, ListsDrawInOrderInThePlanColourOrSilverWhenGrayed)
{
  AddRoom();
  Project.Options = {poShowAreaVolume};
  Plan->PenColor = clBlue;
  for (bool grayed : {false, true}) {
    SCOPED_TRACE(grayed);
    Canvas.ClearCalls();
    Plan->Draw(Bench.Engine, grayed);
    const QString colour = grayed ? QStringLiteral("$C0C0C0") : QStringLiteral("$FF0000");
    // Walls before the room label; the label in the same colour and font.
    const int wallPen = Find(QStringLiteral("SetPen 1 0 ") + colour);
    const int caption = Find(QStringLiteral("SetFont Tahoma"));
    ASSERT_GE(wallPen, 0);
    ASSERT_GT(caption, wallPen);
    EXPECT_TRUE(Canvas.Calls()[caption].endsWith(colour));
    // Area and volume lines right after the caption, units glued to the number.
    const QStringList texts = Texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], Plan->Rooms[0]->GetCaption());
    // The clear room is 96 x 56 units at length scale 50: 13.44 m2.
    EXPECT_EQ(texts[1], QStringLiteral("13,44m²"));
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral("m³")));
    EXPECT_FALSE(texts[2].endsWith(QStringLiteral(" m³")));
    EXPECT_EQ(Plan->Grayed, grayed ? 1 : 0);
  }
  // The label box is kept for the hit test, centred on the label point.
  const TNetRegion& room = *Plan->Rooms[0];
  EXPECT_NEAR((room.LabelBox.Left + room.LabelBox.Right) / 2, room.LabelPoint.X, 1e-9);
  EXPECT_GT(room.LabelBox.Right, room.LabelBox.Left);
}

TEST_F(PlanDrawTest, RoomLabelsFollowTheDisplaySwitches)
{
  AddRoom();
  const struct {
    const char* Name;
    uint8_t ShowLabels, HideUndefined;
    int Texts;
  } cases[] = {{"shown", 1, 0, 1}, {"labels off", 0, 0, 0}, {"undefined rooms hidden", 1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Plan->ShowRoomLabels = c.ShowLabels;
    Plan->HideUndefinedLabels = c.HideUndefined;
    Canvas.ClearCalls();
    Plan->Draw(Bench.Engine, false);
    EXPECT_EQ(Texts().size(), c.Texts);
  }
}

TEST_F(PlanDrawTest, AFailingListIsToldOnceAfterThePaintAndTheOthersStillDraw)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  AddRoom();
  Plan->Stairs.push_back(std::make_unique<TFailingFigure>());
  Canvas.ClearCalls();
  EXPECT_NO_THROW(Plan->Draw(Bench.Engine, false));
  // Nothing shown inside the paint; the walls and the label were drawn.
  EXPECT_TRUE(ui.Calls().empty());
  EXPECT_EQ(Texts().size(), 1);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Stairs Draw Hatası:(0):6"));
  // Repaints with the same fault open no second box.
  Plan->Draw(Bench.Engine, false);
  Plan->Draw(Bench.Engine, false);
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.Calls().size(), 1u);
  // Once the fault is gone and comes back, it is told again.
  EXPECT_EQ(Plan->DrawFailure, QStringLiteral("Stairs Draw Hatası:(0):6"));
  auto failing = std::move(Plan->Stairs.back());
  Plan->Stairs.pop_back();
  Plan->Draw(Bench.Engine, false);
  EXPECT_TRUE(Plan->DrawFailure.isEmpty());
  Plan->Stairs.push_back(std::move(failing));
  Plan->Draw(Bench.Engine, false);
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.Calls().size(), 2u);
}

TEST_F(PlanDrawTest, EachWallTypeDrawsItsBody)
{
  // A free wall of thickness 4 along X: face lines at y -2 and +2.
  const struct {
    const char* Name;
    uint8_t Type;
    int Lines;
    QString Pen;
  } cases[] = {
      {"normal: two faces and two free-end caps", wtNormal, 4, QStringLiteral("SetPen 1 0 ")},
      {"open: four dotted lines", wtOpen, 4, QStringLiteral("SetPen 1 2 ")},
      {"glass: one line two wide", wtGlass, 1, QStringLiteral("SetPen 2 0 ")},
      {"balcony: one thin line", wtBalcony, 1, QStringLiteral("SetPen 1 0 ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan();
    TNetPath* w = Wall(0, 0, 80, 0);
    w->WallType = c.Type;
    Plan->Refresh();
    Canvas.ClearCalls();
    w->Draw(Bench.Engine, clBlack);
    EXPECT_EQ(Count(QStringLiteral("LineTo")), c.Lines);
    EXPECT_GE(Find(c.Pen), 0);
  }
  // Without the wall-end switch a free wall has no caps.
  NewPlan();
  TNetPath* w = Wall(0, 0, 80, 0);
  Plan->ShowWallEnds = 0;
  Plan->Refresh();
  Canvas.ClearCalls();
  w->Draw(Bench.Engine, clBlack);
  EXPECT_EQ(Count(QStringLiteral("LineTo")), 2);
}

TEST_F(PlanDrawTest, AnArchedWallDrawsBothFaceArcsAndItsJointLines)
{
  TNetPath* w = Wall(0, 0, 80, 0);
  w->IsArc = 1;
  Plan->Refresh();
  Canvas.ClearCalls();
  w->Draw(Bench.Engine, clBlack);
  EXPECT_EQ(Count(QStringLiteral("PolyBezier")), 2);
  // Four joint lines and the two caps of its free ends.
  EXPECT_EQ(Count(QStringLiteral("LineTo")), 6);
}

TEST_F(PlanDrawTest, WallFillComesFirstOnAPlainPlanOnly)
{
  AddRoom();
  Plan->FillWalls = 1;
  for (bool grayed : {false, true}) {
    SCOPED_TRACE(grayed);
    Canvas.ClearCalls();
    Plan->Draw(Bench.Engine, grayed);
    const int fill = Find(QStringLiteral("SetBrush $F0F0F0 0"));
    if (grayed) {
      EXPECT_LT(fill, 0);
      continue;
    }
    ASSERT_GE(fill, 0);
    EXPECT_LT(fill, Find(QStringLiteral("LineTo")));
    EXPECT_EQ(Canvas.Calls()[fill + 1].left(10), QStringLiteral("FillRegion"));
  }
}

TEST_F(PlanDrawTest, LengthLabelStreetNameAndMidpointMark)
{
  // Thickness 4, 300 long, inside dimensions, no real sizes: (300 - 4) / 10 = 29.6 -> "30 cm".
  Project.Options = {poInsideDimensions, poShowArchitecturalSizes};
  TNetPath* w = Wall(0, 0, 300, 0);
  w->StreetName = QStringLiteral("ATATÜRK CAD.");
  Plan->ArchitecturalView = 1;
  Plan->Refresh();
  Canvas.ClearCalls();
  w->Draw(Bench.Engine, clBlack);
  EXPECT_EQ(Texts(), QStringList({QStringLiteral("30 cm"), QStringLiteral("ATATÜRK CAD.")}));
  EXPECT_EQ(w->LengthLabelAngle, 0);
  EXPECT_GE(Find(QStringLiteral("SetFont Verdana")), 0);
  // The grey midpoint ring.
  EXPECT_GE(Find(QStringLiteral("SetPen 1 0 $808080")), 0);
  EXPECT_EQ(Count(QStringLiteral("Ellipse")), 1);

  // A vertical wall turns its label to 3/2 pi; without the option only a
  // selected wall shows its length.
  TNetPath* v = Wall(400, 0, 400, 200);
  Plan->Refresh();
  Project.Options = {poInsideDimensions};
  Canvas.ClearCalls();
  v->Draw(Bench.Engine, clBlack);
  EXPECT_TRUE(Texts().isEmpty());
  v->UpdateRegions(Bench.Engine);
  v->DrawHighlight(Bench.Engine, false);
  EXPECT_EQ(Texts(), QStringList({QStringLiteral("20 cm")}));
  EXPECT_NEAR(v->LengthLabelAngle, 1.5 * VR_PI, 1e-6);
  EXPECT_GE(Find(QStringLiteral("SetBrush $FF0000 4")), 0);
}

TEST_F(PlanDrawTest, OpeningsCutTheFacesAndDoorsCarryTheirLabels)
{
  Project.Options = {poShowArchitecturalSizes};
  const struct {
    const char* Name;
    bool Window;
    uint8_t LabelKind;
    QString Number;
    QStringList Texts;
  } cases[] = {
      {"window", true, dlNone, {}, {}},
      {"flat door", false, dlUnitDoor, QStringLiteral("DAİRE 3"), {QStringLiteral("BA: 85,46 m²"), QStringLiteral("DAİRE 3")}},
      {"door numbered 0", false, dlUnitDoor, QStringLiteral("0"), {}},
      {"building entrance", false, dlBuildingEntrance, {}, {QStringLiteral("BİNA GİRİŞİ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan();
    TNetPath* w = Wall(0, 0, 104, 0);
    Plan->ShowWallEnds = 0;
    TNetDoor* o = w->AddOpening(c.Window, 20);
    ASSERT_NE(o, nullptr);
    Plan->Refresh();
    o->LabelKind = c.LabelKind;
    o->LabelText = c.Number;
    o->UnitArea = 85.456;
    Canvas.ClearCalls();
    w->Draw(Bench.Engine, clBlack);
    // Faces in two pieces with a jamb pair, then the opening's own lines:
    // its jambs and centre lines, and a window's faces.
    EXPECT_EQ(Count(QStringLiteral("LineTo")), 6 + (c.Window ? 6 : 4));
    // The length label first: (104 + 4) / 1000 = 0.108 m, 10.8 -> "11 cm".
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("11 cm")}) + c.Texts);
  }
}

TEST_F(PlanDrawTest, ItemSymbols)
{
  const struct {
    const char* Name;
    int Item; // 0 vent, 1 device, 2 flue outlet
    uint8_t Kind;
    int Polygons, Ellipses;
    QString Brush;
  } cases[] = {
      {"vent", 0, 0, 1, 0, QStringLiteral("SetBrush $FFFFFF 0")},
      {"gas alarm", 1, wdGasAlarm, 1, 0, QStringLiteral("SetBrush $F8F8F8 0")},
      {"riser vent", 1, wdRiserVent, 0, 1, {}},
      {"extinguishers", 1, wdExtinguishers, 0, 4, {}},
      {"brick flue", 2, ftBrick, 1, 0, QStringLiteral("SetBrush $FFFFFF 0")},
      {"single-walled flue", 2, ftSingleWalled, 1, 1, QStringLiteral("SetBrush $FFFFFF 0")},
      {"double-walled flue", 2, ftDoubleWalled, 0, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewPlan();
    TNetPath* w = Wall(0, 0, 100, 0, 1);
    w->Exterior = 1;
    if (c.Item == 0)
      w->AddVent();
    else if (c.Item == 1)
      w->AddDevice(nullptr, c.Kind);
    else {
      w->AddFlueOutlet();
      w->Outlet1.FlueType = c.Kind;
    }
    Plan->Refresh();
    Canvas.ClearCalls();
    w->Draw(Bench.Engine, clBlack);
    EXPECT_EQ(Count(QStringLiteral("Polygon")), c.Polygons);
    EXPECT_EQ(Count(QStringLiteral("Ellipse")), c.Ellipses);
    if (!c.Brush.isEmpty()) {
      EXPECT_GE(Find(c.Brush), 0);
    }
  }
}

TEST_F(PlanDrawTest, TheSelectionIsHighlightedByKind)
{
  AddRoom();
  Plan->AddColumnAt(DoublePoint(100, 60));
  Plan->Draw(Bench.Engine, false);
  Plan->MarkSelected();
  const struct {
    const char* Name;
    uint8_t Kind;
    int32_t Index, IndexAfter;
    QString Brush;
  } cases[] = {
      {"wall in blue", skWall, 1, 1, QStringLiteral("SetBrush $FF0000 4")},
      {"room in red", skRoom, 1, 1, QStringLiteral("SetBrush $0000FF 4")},
      {"room beyond the list", skRoom, 5, 0, {}},
      {"column", skStruct, 1, 1, QStringLiteral("SetBrush $008000 6")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Plan->SelKind = c.Kind;
    Plan->SelIndex = c.Index;
    Canvas.ClearCalls();
    Plan->DrawHandles(Bench.Engine, false);
    EXPECT_EQ(Plan->SelIndex, c.IndexAfter);
    if (c.Brush.isEmpty()) {
      EXPECT_EQ(Count(QStringLiteral("FillRegion")), 0);
    } else {
      EXPECT_EQ(Count(QStringLiteral("FillRegion")), 1);
      EXPECT_GE(Find(c.Brush), 0);
    }
  }
  // A grayed plan hatches the wall in silver.
  Plan->SelKind = skWall;
  Plan->SelIndex = 1;
  Canvas.ClearCalls();
  Plan->DrawHandles(Bench.Engine, true);
  EXPECT_GE(Find(QStringLiteral("SetBrush $C0C0C0 4")), 0);
}

TEST_F(PlanDrawTest, ASelectedNoteLabelIsHatchedInRed)
{
  TNetPath* w = Wall(0, 0, 100, 0, 1);
  w->Exterior = 1;
  w->AddVent();
  Plan->Refresh();
  Plan->Draw(Bench.Engine, false);
  ASSERT_TRUE(w->VentLabel && w->VentLabel->Region);
  const auto it = std::find(Plan->InfoLabels.begin(), Plan->InfoLabels.end(), w->VentLabel.get());
  ASSERT_NE(it, Plan->InfoLabels.end());
  Plan->MarkSelected();
  Plan->SelKind = skInfoLabel;
  Plan->SelIndex = static_cast<int32_t>(it - Plan->InfoLabels.begin());
  Canvas.ClearCalls();
  Plan->DrawHandles(Bench.Engine, false);
  EXPECT_GE(Find(QStringLiteral("SetBrush $0000FF 4")), 0);
  EXPECT_EQ(Count(QStringLiteral("FillRegion")), 1);
  // An index past the list highlights nothing.
  Plan->SelIndex = static_cast<int32_t>(Plan->InfoLabels.size());
  Canvas.ClearCalls();
  Plan->DrawHandles(Bench.Engine, false);
  EXPECT_EQ(Count(QStringLiteral("FillRegion")), 0);
}

TEST_F(PlanDrawTest, UnitAndOutlineFrames)
{
  AddRoom();
  ASSERT_FALSE(Plan->Units.empty());
  ASSERT_FALSE(Plan->Outlines.empty());
  Canvas.ClearCalls();
  Plan->DrawHandles(Bench.Engine, false);
  EXPECT_EQ(Count(QStringLiteral("FillRegion")), 0);

  Project.Options = {poFrameUnits, poFrameOutlines};
  const struct {
    const char* Name;
    bool Current;
    QString UnitBrush;
  } cases[] = {{"current unit in pure red", true, QStringLiteral("SetBrush $0000FF 0")},
               {"other units in dark blue", false, QStringLiteral("SetBrush $C80000 0")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Plan->HitUnit = c.Current ? Plan->Units[0].get() : nullptr;
    Canvas.ClearCalls();
    Plan->DrawHandles(Bench.Engine, false);
    EXPECT_EQ(Count(QStringLiteral("FillRegion")),
              static_cast<int>(Plan->Units.size() + Plan->Outlines.size() + Plan->Outlines2.size()));
    EXPECT_GE(Find(c.UnitBrush), 0);
    EXPECT_GE(Find(QStringLiteral("SetBrush $008000 0")), 0);
  }
}

TEST_F(PlanDrawTest, SnapPointsShowOnlyOverAGrayedPlan)
{
  AddRoom();
  ASSERT_GT(Plan->SnapPoints.size(), 1u);
  Project.Options = {poShowUnitBoundary};
  for (bool grayed : {false, true}) {
    SCOPED_TRACE(grayed);
    Plan->Draw(Bench.Engine, grayed);
    Canvas.ClearCalls();
    Plan->DrawExtras(Bench.Engine);
    if (!grayed) {
      EXPECT_TRUE(Canvas.Calls().empty());
      continue;
    }
    EXPECT_GE(Find(QStringLiteral("SetPen 1 0 $808080")), 0);
    EXPECT_GE(Count(QStringLiteral("Ellipse")), static_cast<int>(Plan->SnapPoints.size()));
  }
}

TEST_F(PlanDrawTest, TracesDrawnTwiceLeaveTheImage)
{
  AddRoom();
  QImage image(240, 160, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage before = image.copy();
  auto drawOnce = [&](auto&& Body) {
    TPainterCanvas canvas(&image);
    TVRDrawEngine engine;
    engine.SetCanvas(&canvas);
    Body(engine);
  };
  // One wall's trace, and the whole plan as the trace of a dragged grip.
  TNetPath* w = Plan->Paths[0].get();
  drawOnce([&](TVRDrawEngine& e) { w->DrawTrace(e); });
  EXPECT_NE(image, before);
  drawOnce([&](TVRDrawEngine& e) { w->DrawTrace(e); });
  EXPECT_EQ(image, before);

  Plan->Mode = 0;
  drawOnce([&](TVRDrawEngine& e) { Plan->Draw(e, false); });
  EXPECT_NE(image, before);
  drawOnce([&](TVRDrawEngine& e) { Plan->Draw(e, false); });
  EXPECT_EQ(image, before);
}

} // namespace
