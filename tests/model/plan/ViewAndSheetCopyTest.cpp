// What the project view does to a plan (selection cleared, plan emptied,
// stairs taken over) and a sheet copy taking over the user's edits.
#include <gtest/gtest.h>

#include "cad/figures/TLine.h"
#include "cad/foundation/VRGeometry.h"
#include "project/TKatInfo.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// Exercises whole-plan operations on a real TNet: TwoRooms lays seven walls and has the regions
// rebuilt, then a test edits the result or calls one operation and reads the plan's lists back.
// The constructor hangs the fake network on the fixture's project before the test body runs, so
// wall removals can be read from Net.Removed. Room and unit data are compared by index, which
// works because TwoRooms lays the same walls in the same order on each plan.
struct ViewAndSheetCopyTest : PlanFixture {
  FakePlanNetwork Net;
  ViewAndSheetCopyTest() { Project.Net = &Net; }
  /// A 100 x 50 rectangle split by a wall at x = 40: two rooms, two units.
  void TwoRooms(TNet& P)
  {
    // Walls join only through a shared node, so an existing node at exactly these coordinates is
    // reused. Seven walls thus use six nodes; with a new node per wall end the rectangle would not
    // be closed.
    auto node = [&P](double X, double Y) {
      for (const auto& n : P.Nodes)
        if (n->X == X && n->Y == Y)
          return n.get();
      return P.AddNode(DoublePoint(X, Y));
    };
    auto wall = [&](double X1, double Y1, double X2, double Y2) { P.AddPath(node(X1, Y1), node(X2, Y2), 0); };
    // The bottom and top sides are split at x = 40 so that the dividing wall ends on nodes of
    // both.
    wall(0, 0, 40, 0);
    wall(40, 0, 100, 0);
    wall(100, 0, 100, 50);
    wall(100, 50, 40, 50);
    wall(40, 50, 0, 50);
    wall(0, 50, 0, 0);
    wall(40, 0, 40, 50);
    P.Refresh();
    P.RebuildRegions(P.Engine, true);
  }
};

/// A figure of a given class name (the stairs classes are made elsewhere).
class NamedFigure : public TFigure {
public:
  NamedFigure(const TFigureClass& Class, TLayer* L, uint8_t Mode, TVRDrawing* D) : TFigure(Class, L, Mode, D) {}
};

TEST_F(ViewAndSheetCopyTest, ASheetCopyTakesOverLabelPointsAndUnitDataByPosition)
{
  TwoRooms(*Plan);
  TKatInfo kat(kkNormal, nullptr, 280);
  Plan->SetKat(&kat);
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  ASSERT_EQ(Plan->Units.size(), 2u);
  Plan->Rooms[0]->LabelPoint = DoublePoint(5, 6);
  Plan->Rooms[1]->LabelPoint = DoublePoint(70, 7);
  // Each unit gets different values (kind flat, text "3" and number 20 against shop, "4" and 21),
  // so a copy that mixed up the indices would show.
  for (int i = 0; i < 2; ++i) {
    TNetRegion& u = *Plan->Units[static_cast<size_t>(i)];
    u.Name = QStringLiteral("DAİRE %1").arg(i + 1);
    u.UnitKind = i == 0 ? ukFlat : ukShop;
    u.UnitNumberText = QString::number(i + 3);
    u.Number = 20 + i;
  }

  auto copy = std::make_unique<TNet>(nullptr, nullptr, 1);
  copy->Proje = &Project;
  copy->Engine = &Bench.Engine;
  TwoRooms(*copy);
  copy->TakeOverSheetEdits(Plan.get());
  EXPECT_EQ(copy->OwnKat, &kat);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy->Rooms[i]->LabelPoint.X, Plan->Rooms[i]->LabelPoint.X);
    EXPECT_EQ(copy->Rooms[i]->LabelPoint.Y, Plan->Rooms[i]->LabelPoint.Y);
    EXPECT_EQ(copy->Units[i]->Name, Plan->Units[i]->Name);
    EXPECT_EQ(copy->Units[i]->UnitKind, Plan->Units[i]->UnitKind);
    EXPECT_EQ(copy->Units[i]->UnitNumberText, Plan->Units[i]->UnitNumberText);
    EXPECT_EQ(copy->Units[i]->Number, Plan->Units[i]->Number);
  }

  // A copy with fewer regions takes what it has; the plan itself changes nothing.
  auto small = std::make_unique<TNet>(nullptr, nullptr, 1);
  small->Proje = &Project;
  small->TakeOverSheetEdits(Plan.get());
  EXPECT_TRUE(small->Rooms.empty());
  // With itself as source the plan must not set OwnKat, though SetKat has given it a floor.
  Plan->TakeOverSheetEdits(Plan.get());
  EXPECT_EQ(Plan->OwnKat, nullptr);
  Plan->TakeOverSheetEdits(nullptr);
  // The plan belongs to the fixture and outlives kat, a local, so the pointer is dropped before
  // kat goes.
  Plan->SetKat(nullptr);
}

TEST_F(ViewAndSheetCopyTest, AClearedSelectionAnswersNothingForEveryKind)
{
  TwoRooms(*Plan);
  for (uint8_t kind : {skStruct, skWall, skRoom, skStairs, skInfoLabel}) {
    SCOPED_TRACE(kind);
    Plan->SelKind = kind;
    Plan->SelIndex = 1;
    Plan->ClearSelection();
    EXPECT_EQ(Plan->GetSelectedPath(), nullptr);
    EXPECT_EQ(Plan->GetSelectedRegion(), nullptr);
    EXPECT_EQ(Plan->GetSelectedCol(), nullptr);
    Plan->DeleteSelection();  // deletes nothing
    EXPECT_EQ(Plan->Paths.size(), 7u);
  }
}

TEST_F(ViewAndSheetCopyTest, AnEmptiedPlanTellsTheNetworkOfEveryWallFirst)
{
  TwoRooms(*Plan);
  // The addresses are noted before ClearPlan and only compared afterwards, never followed. The
  // vector comparison also checks order and count.
  std::vector<const TNetPath*> walls;
  for (const auto& w : Plan->Paths)
    walls.push_back(w.get());
  Plan->ClearPlan();
  EXPECT_EQ(Net.Removed, walls);
  EXPECT_TRUE(Plan->Paths.empty());
  EXPECT_TRUE(Plan->Nodes.empty());
  EXPECT_TRUE(Plan->Rooms.empty());
  EXPECT_TRUE(Plan->Units.empty());
  EXPECT_TRUE(Plan->Outlines.empty());
  EXPECT_TRUE(Plan->InfoLabels.empty());
  EXPECT_FALSE(Plan->HasWalls());
}

TEST_F(ViewAndSheetCopyTest, OnlyStairsAndSlabsJoinTheStairsList)
{
  // Static because the accepted figure stays in Plan->Stairs after the test body ends.
  static const TFigureClassOf<NamedFigure, TFigureClass> floorClass(QStringLiteral("TFloor"),
                                                                    &TFigure::StaticClass());
  std::unique_ptr<TFigure> line = std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr);
  EXPECT_FALSE(Plan->TakeStairsFigure(line));
  EXPECT_NE(line, nullptr);
  std::unique_ptr<TFigure> slab = floorClass.NewInstance(nullptr, 1, nullptr);
  // TakeStairsFigure empties the caller's pointer when it accepts and leaves it alone when it
  // refuses, so the address is kept here for the comparison.
  TFigure* raw = slab.get();
  EXPECT_TRUE(Plan->TakeStairsFigure(slab));
  EXPECT_EQ(slab, nullptr);
  ASSERT_EQ(Plan->Stairs.size(), 1u);
  EXPECT_EQ(Plan->Stairs[0].get(), raw);
}

}  // namespace
