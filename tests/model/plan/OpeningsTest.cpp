// Doors and windows on a wall: placement, fitting, the limit of ten, the
// defaults under a wall height, copying and the door labels.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetDoor.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using OpeningsTest = PlanFixture;

// The width is asked for first and then handed to AddOpening, which picks the position itself.
// Positions are measured from the axis start: (104 - 50) / 2 = 27 for the wide window and (14 - 9)
// / 2 = 2.5 for the narrow door.
TEST_F(OpeningsTest, NewOpeningsAreCentredOnTheClearLength)
{
  struct Case {
    const char* Name;
    double Length; // axis length; the thickness is 4
    bool Window;
    double Width, Position;
  };
  const Case cases[] = {
      {"window on 100 clear", 104, true, 50, 27},
      {"window on 40 clear", 44, true, 28, 8},
      {"door on 100 clear", 104, false, 15, 44.5},
      {"door on 10 clear", 14, false, 9, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(0, 0, c.Length, 0);
    const double width = w->DefaultOpeningWidth(c.Window);
    EXPECT_NEAR(width, c.Width, 1e-9);
    TNetDoor* o = w->AddOpening(c.Window, width);
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(o->Position, c.Position, 1e-9);
    EXPECT_EQ(o->CreationDepth, 4);
    // By default both kinds end at the same head line: 14 + 26 = 40 for a window, 0 + 40 for a
    // door.
    EXPECT_EQ(o->Height, c.Window ? 26 : 40);
    EXPECT_EQ(o->Sill, c.Window ? 14 : 0);
  }
}

TEST_F(OpeningsTest, OnlyNormalWallsTakeOpeningsAndNoMoreThanTen)
{
  for (uint8_t type : {wtOpen, wtGlass, wtBalcony}) {
    TNetPath* w = Wall(0, 0, 100, 0);
    w->WallType = type;
    EXPECT_EQ(w->AddOpening(false, 10), nullptr);
    EXPECT_TRUE(w->Openings.empty());
  }
  TNetPath* w = Wall(0, 0, 300, 0);
  // Windows and doors alternate, five of each, so the limit is shown to count both kinds together.
  for (int i = 0; i < 10; ++i)
    ASSERT_NE(w->AddOpening(i % 2 == 0, 10), nullptr);
  EXPECT_EQ(w->AddOpening(false, 10), nullptr);
  EXPECT_EQ(w->Openings.size(), 10u);

  // A copy of a wall with ten openings keeps ten; a copy as a glass wall has none.
  TNetPath* copy = Wall(0, 10, 300, 10);
  copy->Assign(*w);
  EXPECT_EQ(copy->Openings.size(), 10u);
  // Only the type changes, so the source still holds its ten openings. The target has ten from the
  // first Assign, so the second must drop them and not merely skip copying.
  w->WallType = wtGlass;
  copy->Assign(*w);
  EXPECT_TRUE(copy->Openings.empty());
}

TEST_F(OpeningsTest, FittingKeepsOpeningsApartAndInsideTheWall)
{
  struct Case {
    const char* Name;
    double Length;
    std::vector<std::pair<double, double>> In;  // position, width
    std::vector<std::pair<double, double>> Out; // after fitting, in list order
  };
  // A following opening moves to 2 past the end of the one before: 10 + 30 + 2 = 42. The last end
  // allowed is the wall length less 2, so a width of 20 on 100 starts at 98 - 20 = 78. The one 80
  // wide is cut to 50 and lands at 48 - 50 = -2.
  const Case cases[] = {
      {"overlap pushed 2 past the first", 200, {{20, 30}, {10, 30}}, {{10, 30}, {42, 30}}},
      {"apart stays", 200, {{10, 30}, {60, 30}}, {{10, 30}, {60, 30}}},
      {"pushed past the end comes back", 200, {{150, 30}, {160, 30}}, {{150, 30}, {168, 30}}},
      {"single beyond the end", 100, {{90, 20}}, {{78, 20}}},
      {"single wider than the wall", 50, {{0, 80}}, {{-2, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(0, 0, c.Length, 0);
    for (auto [p, wd] : c.In) {
      TNetDoor* o = w->AddOpening(false, wd);
      // AddOpening has already chosen a place, so it is overwritten to set up the case.
      o->Position = p;
    }
    w->FitOpenings();
    ASSERT_EQ(w->Openings.size(), c.Out.size());
    for (size_t i = 0; i < c.Out.size(); ++i) {
      EXPECT_NEAR(w->Openings[i]->Position, c.Out[i].first, 1e-9);
      EXPECT_NEAR(w->Openings[i]->Width, c.Out[i].second, 1e-9);
    }
  }
}

TEST_F(OpeningsTest, WallHeightFitsOpeningsUnderIt)
{
  TNetPath* w = Wall(0, 0, 200, 0);
  TNetDoor* door = w->AddOpening(false, 15);
  TNetDoor* window = w->AddOpening(true, 30);
  TNetDoor* low = w->AddOpening(true, 20);
  // Its top is at 5 + 10 = 15, under the coming wall height of 30, so it must come through
  // unchanged.
  low->Height = 10;
  low->Sill = 5;
  w->SetWallHeight(30);
  EXPECT_EQ(door->Height, 31);
  // The window's top goes from 14 + 26 = 40 to 4 + 22 = 26, which is 4 under the wall's 30.
  EXPECT_EQ(window->Sill, 4);
  EXPECT_EQ(window->Height, 22);
  EXPECT_EQ(low->Height, 10); // fits already
  EXPECT_EQ(low->Sill, 5);
  TNetDoor* later = w->AddOpening(true, 20);
  EXPECT_EQ(later->Sill, 4);
  EXPECT_EQ(later->Height, 22);
  EXPECT_EQ(w->GetWallHeight(), 30);
  // The height set before no longer counts: the getter answers 0 for a glass wall.
  w->WallType = wtGlass;
  EXPECT_EQ(w->GetWallHeight(), 0);
}

TEST_F(OpeningsTest, SelectionAndDoorLabels)
{
  TNetPath* w = Wall(0, 0, 200, 0);
  w->AddOpening(false, 15)->Position = 10;
  w->AddOpening(true, 15)->Position = 100;
  w->SelectedOpening = 1;
  EXPECT_EQ(w->GetSelectedOpening(), w->Openings[1].get());
  w->SelectedOpening = 2;
  EXPECT_EQ(w->GetSelectedOpening(), nullptr);
  w->DeleteSelectedOpening(); // out of range: nothing goes
  EXPECT_EQ(w->Openings.size(), 2u);
  w->SelectedOpening = 0;
  w->DeleteSelectedOpening();
  ASSERT_EQ(w->Openings.size(), 1u);
  // The reset to -1 keeps the selection from passing to the window, which now has index 0.
  EXPECT_EQ(w->SelectedOpening, -1);
  EXPECT_TRUE(w->Openings[0]->Window);

  w->SetUnitDoorLabel(3, QStringLiteral("ORTAK"), 10, 9, 8, 1); // common areas get none
  EXPECT_EQ(w->Openings[0]->LabelKind, dlNone);
  // The third argument comes back as UnitArea and the last as LabelSide. The opening left is a
  // window and takes the label all the same.
  w->SetUnitDoorLabel(1, QStringLiteral("DAİRE 3"), 95.5, 80, 250, 1);
  EXPECT_EQ(w->Openings[0]->LabelKind, dlUnitDoor);
  EXPECT_EQ(w->Openings[0]->LabelText, QStringLiteral("DAİRE 3"));
  EXPECT_EQ(w->Openings[0]->LabelSide, 1);
  EXPECT_EQ(w->Openings[0]->UnitArea, 95.5);
  w->MarkBuildingEntrance(); // labelled openings keep their label
  EXPECT_EQ(w->Openings[0]->LabelKind, dlUnitDoor);
  w->ClearDoorLabels();
  EXPECT_EQ(w->Openings[0]->LabelKind, dlNone);
  EXPECT_TRUE(w->Openings[0]->LabelText.isEmpty());
  w->MarkBuildingEntrance();
  EXPECT_EQ(w->Openings[0]->LabelKind, dlBuildingEntrance);
  w->ClearOpenings();
  EXPECT_TRUE(w->Openings.empty());
}

} // namespace
