// The plan object: nodes and walls, thickness rules, clones, the number text
// helper, the room-kind lists and the unit's class registration.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetRegion.h"
#include "platform/FormatSettings.h"
#include "project/OxContext.h"
#include "project/TurkishSort.h"
#include "project/ProgramSettings.h"
#include "project/TKatInfo.h"
#include "project/TOxProjeData.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using PlanModelTest = PlanFixture;

// Walls are identified by their two node objects, while the query methods take raw positions. The
// second node at (100, 0) exists to tell the two apart.
TEST_F(PlanModelTest, NodesAndWalls)
{
  TNetPoint* a = Plan->AddNode(DoublePoint(0, 0));
  TNetPoint* b = Plan->AddNode(DoublePoint(100, 0));
  TNetPoint* twin = Plan->AddNode(DoublePoint(100, 0));
  EXPECT_NE(b, twin); // AddNode never reuses a node
  EXPECT_EQ(Plan->Nodes.size(), 3u);
  TNetPath* w = Plan->AddPath(a, b, 1);
  // The existing wall is found although the nodes come in reverse order. The Exterior argument 0
  // of this call does not clear the 1 the wall was made with.
  EXPECT_EQ(Plan->AddPath(b, a, 0), w);
  EXPECT_EQ(Plan->Paths.size(), 1u);
  EXPECT_EQ(w->Exterior, 1);
  EXPECT_EQ(w->SecondOutline, 1);
  // twin has b's coordinates but is another node, so this pair has no wall yet and a second one is
  // made.
  TNetPath* other = Plan->AddPath(a, twin, 0);
  EXPECT_NE(other, w);

  std::vector<TNetPath*> found;
  // The point is 0.01 off on both axes and still matches. The search goes by position, so it
  // returns both walls although they end on different nodes, in the order of Paths.
  Plan->FindPathsAt(DoublePoint(100.01, -0.01), found);
  EXPECT_EQ(found, (std::vector<TNetPath*>{w, other}));
  EXPECT_EQ(w->GetOtherPoint(a), b);
  // The two walls share node a, so the far node of w is its other end, b.
  EXPECT_EQ(w->GetFarNode(other), b);
  EXPECT_TRUE(w->SharesNode(other));
  // Ends are numbered 1 for the start node and 2 for the end node; the next check finds end 1 by
  // position within a tolerance.
  EXPECT_EQ(w->GetNodeEnd(b), 2);
  EXPECT_EQ(w->GetEndAtPoint(DoublePoint(0.01, 0)), 1);
  EXPECT_TRUE(w->HasSameEnds(DoublePoint(100, 0), DoublePoint(0, 0)));

  // Each wall enters its two labels in the plan's list and takes them out again.
  EXPECT_EQ(Plan->InfoLabels.size(), 4u);
  EXPECT_TRUE(w->VentLabel->IsOwnerAlive());
  // This raw pointer stays usable through the erase below, which destroys Paths[1], the wall held
  // in other. After that, other dangles while w and its labels live on.
  TInfoLabel* label = w->VentLabel.get();
  EXPECT_EQ(label->Kind, ilWallVent);
  Plan->Paths.erase(Plan->Paths.begin() + 1);
  EXPECT_EQ(Plan->InfoLabels.size(), 2u);
  EXPECT_TRUE(label->IsOwnerAlive());
  // Destroys w and the nodes as well, so a, b, w and label must not be dereferenced from here on.
  Plan->ClearAll();
  EXPECT_TRUE(Plan->InfoLabels.empty());
  EXPECT_TRUE(Plan->Nodes.empty());
}

// The thickness is looked up on each call: the wall's own value if it is not 0, otherwise the plan
// default for its role. Changing a flag or a default therefore shows at once.
TEST_F(PlanModelTest, ThicknessFollowsTheRoleAndItsDefault)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  Plan->InteriorThickness = 3;
  Plan->ExteriorThickness = 6;
  Plan->BoundaryThickness = 5;
  EXPECT_EQ(w->GetThickness(), 3);
  w->UnitBoundary = 1;
  EXPECT_EQ(w->GetThickness(), 5);
  w->Exterior = 1;
  EXPECT_EQ(w->GetThickness(), 6); // exterior wins over unit boundary
  w->Exterior = 0;
  w->GardenWall = 1;
  EXPECT_EQ(w->GetThickness(), 6);
  w->GardenWall = 0;

  // Only UnitBoundary is still set here, so the role default to compare with is 5. The stored 0
  // means "follow the default", which is why the wall goes to 7 with it below.
  w->SetThickness(5); // equal to the boundary default: stored as 0
  EXPECT_EQ(w->OwnThickness, 0);
  Plan->BoundaryThickness = 7;
  EXPECT_EQ(w->GetThickness(), 7);
  // 2.5 differs from the current default 7, so it is kept as the wall's own value.
  w->SetThickness(2.5);
  EXPECT_EQ(w->OwnThickness, 2.5);
  EXPECT_EQ(w->GetThickness(), 2.5);
  // The wall has no neighbours; its inner length is the axis length less one thickness, 100 - 2.5
  // = 97.5.
  EXPECT_NEAR(w->GetInnerLength(), 97.5, 1e-9);
}

// The fixture's interior walls are 4 thick, so the limit is 4 / 2 + 2 = 4 in both directions.
TEST_F(PlanModelTest, OffsetsAreLimitedToHalfTheThicknessPlusTwo)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->AddUserOffset(10);
  EXPECT_EQ(w->UserOffset, 4);
  // The step is added to the limited value 4, not to the 10 asked for: 4 - 3 = 1.
  w->AddUserOffset(-3);
  EXPECT_EQ(w->UserOffset, 1);
  w->AddUserOffset(-30);
  EXPECT_EQ(w->UserOffset, -4);
  // Zero is a reset, not a step of nothing: the offset goes from -4 to 0.
  w->AddUserOffset(0);
  EXPECT_EQ(w->UserOffset, 0);
  // Automatic offsets add up in their own field: 1.5 + 1 = 2.5, with UserOffset left out of it.
  w->AddAutoOffset(1.5);
  w->AddAutoOffset(1);
  EXPECT_EQ(w->AutoOffset, 2.5);
}

TEST_F(PlanModelTest, OrientationAndLengthInMetres)
{
  // The larger extent decides, whatever its sign: 1 when X is larger, 0 when Y is larger, 2 when
  // both are equal.
  EXPECT_EQ(Wall(0, 0, 10, 3)->GetOrientation(), 1);
  EXPECT_EQ(Wall(0, 0, 3, -10)->GetOrientation(), 0);
  EXPECT_EQ(Wall(0, 0, -10, 10)->GetOrientation(), 2);

  TNetPath* w = Wall(0, 0, 100, 0); // thickness 4
  struct Case {
    bool Inside, Real;
    long double Scale;
    double Metres;
  };
  // The thickness is added for outside dimensions and taken off for inside ones, giving 104 or 96
  // units. Dividing by 1000 gives metres, and real sizes multiply by the scale: 104 * 50 / 1000 =
  // 5.2 and 96 * 100 / 1000 = 9.6.
  const Case cases[] = {
      {false, false, 50, 0.104}, {true, false, 50, 0.096}, {false, true, 50, 5.2}, {true, true, 100, 9.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Inside << c.Real << double(c.Scale));
    // The fake project is shared by all passes, so options from the previous case have to go
    // first.
    Project.Options.clear();
    if (c.Inside)
      Project.Options.insert(poInsideDimensions);
    if (c.Real)
      Project.Options.insert(poRealSizes);
    Project.Scale = c.Scale;
    EXPECT_NEAR(w->GetLengthInMetres(), c.Metres, 1e-12);
  }
}

TEST_F(PlanModelTest, WallQueriesAgainstOtherWalls)
{
  TNetPath* a = Wall(0, 0, 100, 0);
  TNetPath* crossing = Wall(50, -10, 50, 10);
  TNetPath* tee = Wall(50, 1.5, 50, 40); // its end lies on a's axis within 3
  TNetPath* apart = Wall(0, 20, 100, 20);
  EXPECT_TRUE(a->TouchesPath(crossing));
  EXPECT_TRUE(a->TouchesPath(tee));
  EXPECT_FALSE(a->TouchesPath(apart));
  EXPECT_TRUE(a->IntersectsSegment(DoublePoint(10, -5), DoublePoint(10, 5)));
  TDoublePoint ip;
  EXPECT_TRUE(a->IntersectAxis(DoublePoint(10, -5), DoublePoint(10, 5), ip));
  ExpectPoint(ip, 10, 0);
  // p is both input and result. The two points lie on the same side of the wall, at Y 10 and 20,
  // so it is the line through them, extended, that meets the axis at (30, 0).
  TDoublePoint p = DoublePoint(30, 10);
  EXPECT_TRUE(a->ClipToAxis(p, DoublePoint(30, 20)));
  ExpectPoint(p, 30, 0);
  a->UpdateGeometry();
  double maxX, maxY, minY, minX;
  // Mind the order: maxX, maxY, minY, minX. All four are doubles, so a swapped pair would still
  // compile.
  a->GetFaceBounds(maxX, maxY, minY, minX);
  EXPECT_EQ(maxX, 100);
  EXPECT_EQ(minX, 0);
  EXPECT_NEAR(maxY, 2, 1e-9);
  EXPECT_NEAR(minY, -2, 1e-9);
}

TEST_F(PlanModelTest, AssignCopiesTheWallButNotItsItems)
{
  // The source gets a value in every field checked below, so a field that reads 0 on the target
  // was left out of the copy and not merely unset in the source.
  TNetPath* src = Wall(0, 0, 100, 0, 1);
  src->UnitBoundary = 1;
  src->OwnThickness = 5;
  src->IsArc = 1;
  src->ArcAngle = 1;
  src->ArcReversed = 1;
  src->StreetName = QStringLiteral("CADDE");
  src->AddOpening(true, 20)->Sill = 9;
  src->AddVent();
  src->UserOffset = 1;
  src->WallHeight = 30;
  TNetPath* dst = Wall(0, 10, 100, 10);
  // The target starts with an opening of its own. It ends up with one window, which shows that
  // Assign replaces the list and does not append to it.
  dst->AddOpening(false, 10);
  dst->Assign(*src);
  EXPECT_EQ(dst->Exterior, 1);
  EXPECT_EQ(dst->UnitBoundary, 1);
  EXPECT_EQ(dst->OwnThickness, 5);
  EXPECT_EQ(dst->IsArc, 1);
  EXPECT_EQ(dst->ArcReversed, 1);
  EXPECT_EQ(dst->StreetName, QStringLiteral("CADDE"));
  ASSERT_EQ(dst->Openings.size(), 1u);
  EXPECT_TRUE(dst->Openings[0]->Window);
  EXPECT_EQ(dst->Openings[0]->Sill, 9);
  // The openings are copied as new objects, so editing one wall's window leaves the other's alone.
  EXPECT_NE(dst->Openings[0].get(), src->Openings[0].get());
  EXPECT_EQ(dst->VentPresent, 0);
  EXPECT_EQ(dst->UserOffset, 0);
  EXPECT_EQ(dst->WallHeight, 0);
}

TEST_F(PlanModelTest, CloneCopiesGeometryOnly)
{
  TNetPath* w1 = Wall(0, 0, 100, 0, 1);
  TNetPoint* far = Plan->AddNode(DoublePoint(100, 80));
  // Starting at w1's end node makes three nodes for two walls, so the copy has to keep the walls
  // joined and not just repeat their coordinates.
  TNetPath* w2 = Plan->AddPath(w1->EndNode, far, 0);
  w1->StreetName = QStringLiteral("SOKAK");
  w2->OwnThickness = 3;
  w1->AddOpening(false, 15);
  w2->AddVent();
  auto room = std::make_unique<TNetRegion>(Plan.get());
  room->Kind = 5;
  // The walls are listed in reverse of their order in Paths, so the check on the copy also proves
  // that a region's own order is kept.
  room->Paths = {w2, w1};
  Plan->Rooms.push_back(std::move(room));
  Plan->Units.push_back(std::make_unique<TNetRegion>(Plan.get()));
  Plan->ExteriorThickness = 6;
  Plan->SitePlanMode = 1;
  Plan->Grayed = 0;
  Plan->StoredFlag93 = 1;
  Plan->FillWalls = 1;

  auto figure = Plan->Clone();
  auto* copy = dynamic_cast<TNet*>(figure.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Proje, &Project);
  ASSERT_EQ(copy->Nodes.size(), 3u);
  ExpectPoint(copy->Nodes[2]->Point(), 100, 80);
  ASSERT_EQ(copy->Paths.size(), 2u);
  // The ends must be the copy's own nodes, matched by index. Pointers into the source plan would
  // dangle once that plan is gone.
  EXPECT_EQ(copy->Paths[1]->StartNode, copy->Nodes[1].get());
  EXPECT_EQ(copy->Paths[1]->EndNode, copy->Nodes[2].get());
  EXPECT_EQ(copy->Paths[0]->Exterior, 1);
  EXPECT_EQ(copy->Paths[0]->StreetName, QStringLiteral("SOKAK"));
  EXPECT_EQ(copy->Paths[1]->OwnThickness, 3);
  EXPECT_TRUE(copy->Paths[0]->Openings.empty());
  EXPECT_EQ(copy->Paths[1]->VentPresent, 0);
  ASSERT_EQ(copy->Rooms.size(), 1u);
  EXPECT_EQ(copy->Rooms[0]->Paths, (std::vector<TNetPath*>{copy->Paths[1].get(), copy->Paths[0].get()}));
  // Only the room's walls come over: its kind falls back from 5 to 0, and the unit region is
  // dropped altogether.
  EXPECT_EQ(copy->Rooms[0]->Kind, 0);
  EXPECT_TRUE(copy->Units.empty());
  EXPECT_TRUE(copy->Outlines.empty());
  EXPECT_EQ(copy->ExteriorThickness, 6);
  EXPECT_EQ(copy->SitePlanMode, 1);
  EXPECT_EQ(copy->Grayed, 0);
  EXPECT_EQ(copy->StoredFlag93, 1);
  // FillWalls was set to 1 on the source but is not carried over, unlike the flags checked just
  // before it.
  EXPECT_EQ(copy->FillWalls, 0);
  EXPECT_EQ(copy->InfoLabels.size(), 4u);
}

TEST_F(PlanModelTest, DefaultsAndNetwork)
{
  EXPECT_EQ(Plan->SelKind, skWall);
  EXPECT_EQ(Plan->SelIndex, 0);
  // The defaults hold one zero point; the refresh that ends the construction
  // rebuilt the joints of a plan without walls.
  EXPECT_TRUE(Plan->SnapPoints.empty());
  // Calling it again after construction brings the single zero point back, because no refresh
  // follows to rebuild the list.
  Plan->SetDefaults();
  ASSERT_EQ(Plan->SnapPoints.size(), 1u);
  ExpectPoint(Plan->SnapPoints[0], 0, 0);
  EXPECT_EQ(Plan->InteriorThickness, 4.0);
  EXPECT_EQ(Plan->RoomsSelectable, 1);
  EXPECT_EQ(Plan->Grayed, 1);
  EXPECT_TRUE(TNet::StaticClass().IsMultiVertex());
  EXPECT_EQ(Plan->PlanPipe(), nullptr);
  FakePlanNetwork projectNet, ownNet;
  Project.Net = &projectNet;
  EXPECT_EQ(Plan->PlanPipe(), &projectNet);
  // The plan's own network takes precedence over the project's; with neither set, PlanPipe returns
  // null.
  Plan->OwnPipe = &ownNet;
  EXPECT_EQ(Plan->PlanPipe(), &ownNet);
}

TEST_F(PlanModelTest, RefreshBuildsTheWallsRegionOnlyWhenActive)
{
  Wall(0, 0, 100, 0);
  Wall(0, 50, 100, 50);
  Plan->Refresh();
  ASSERT_TRUE(Plan->WallsRegion);
  // The region is in pixels. At two pixels per unit, (100, 0) is the middle of the first wall,
  // (50, 0), and (100, 100) is the middle of the second, (50, 50).
  EXPECT_TRUE(Plan->WallsRegion->Contains(100, 0));
  EXPECT_TRUE(Plan->WallsRegion->Contains(100, 100));
  EXPECT_EQ(Plan->Paths[1]->Index, 1);
  Plan->Inactive = 1;
  // Refreshing an inactive plan also drops what the earlier refresh built, both the plan's region
  // and those of its walls.
  Plan->Refresh();
  EXPECT_FALSE(Plan->WallsRegion);
  EXPECT_FALSE(Plan->Paths[0]->Region);
}

TEST(FormatNumber4Test, TruncatesToFourDecimals)
{
  // The expected texts use a decimal comma, which comes from shared settings that another test may
  // have changed.
  FormatSettings::ResetToDefaults();
  struct Case {
    double Value;
    QString Text;
  };
  // Digits are cut toward zero, not rounded, and a value cut to nothing loses its sign. 1e305 is
  // there because scaling it by 10000 would exceed the range of a double; such values come out as
  // FloatToStr writes them.
  const Case cases[] = {
      {2.99999, "2,9999"}, {1.23456, "1,2345"}, {-1.23456, "-1,2345"}, {-0.00001, "0"},
      {3, "3"},            {0.5, "0,5"},        {1e300, FloatToStr(1e300)}, {1e305, FloatToStr(1e305)},
      {-1e305, FloatToStr(-1e305)},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::nan(""), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(FormatNumber4(c.Value), c.Text);
  }
}

TEST(RoomKindsTest, ListsHoldEveryKindInTurkishOrder)
{
  EXPECT_EQ(ResidentialRoomKinds(),
            (QStringList{"AÇIK AYDINLIK", "ANTRE", "ASANSÖR", "ATELYE", "AYDINLIK", "BAHCE", "BALKON", "BANYO",
                         "BODRUM", "ÇATI ARASI", "ÇOCUK ODASI", "DAİRE", "DEPO", "DÜKKAN", "GARAJ", "HAVALANDIRMA",
                         "HOL", "KORİDOR", "LAVABO", "MARKET", "MUTFAK", "OFİS", "OTURMA ODASI", "SAHANLIK", "SALON",
                         "TANIMSIZ", "TOPRAK DOLGU", "WC", "YATAK ODASI", "YEMEK ODASI"}));
  // ODA stands last, out of alphabetical order. The exact sequence is checked, so a new or moved
  // name has to be changed here too.
  EXPECT_EQ(OtherRoomKinds(),
            (QStringList{"AÇIK SAHANLIK", "BACA", "BAKKAL", "BİNA GİRİŞİ", "CAMİ", "CİHAZ ODASI", "ÇAY OCAĞI",
                         "DBLX.ANTRE", "KAHVEHANE", "KANTİN", "KAZAN D.", "KİLER", "LOKANTA", "MESCİD", "MUAYENEHANE",
                         "OKUL", "REVİR", "SAĞLIK OCAĞI", "SIĞINAK", "SINIF", "SPOR SALONU", "TERAS", "YAN BİNA",
                         "YEMEKHANE", "ODA"}));
  EXPECT_EQ(AllRoomKinds(), ResidentialRoomKinds() + OtherRoomKinds());
  const QStringList& sorted = SortedRoomKinds();
  ASSERT_EQ(sorted.size(), 55);
  // The strict comparison of neighbours rules out duplicates as well as wrong order among the 30 +
  // 25 = 55 names.
  for (int i = 1; i < sorted.size(); ++i)
    EXPECT_LT(TurkishCompareText(sorted[i - 1], sorted[i]), 0) << sorted[i - 1].toStdString();
  EXPECT_EQ(sorted.indexOf("ODA") + 1, sorted.indexOf("OFİS"));
}

TEST(RoomKindsTest, KindSets)
{
  EXPECT_EQ(RoomKindNames[rkDuplexHall], u"DBLX.ANTRE");
  EXPECT_TRUE(IsKindNotUsableArea(54));
  EXPECT_FALSE(IsKindNotUsableArea(21));
  EXPECT_TRUE(IsKindNotBuiltArea(rkGarden));
  EXPECT_TRUE(IsKindLanding(49));
  EXPECT_TRUE(IsKindOpenAir(35));
  EXPECT_TRUE(IsKindBalconyCaption(43));
  // Kinds run from 0 to 54, so 55 is the first value past the end. Values outside the range belong
  // to no set.
  for (int k : {55, 200, -1}) {
    EXPECT_FALSE(IsKindNotUsableArea(k));
    EXPECT_FALSE(IsKindLanding(k));
  }
  // A region can be made without a plan and still gets its default name and numbers.
  TNetRegion r(nullptr);
  EXPECT_EQ(r.Name, QStringLiteral("TANIMSIZ"));
  EXPECT_EQ(r.LabelTextHeight, 4.0);
  EXPECT_EQ(r.ReachMark, 1);
  EXPECT_EQ(r.Number, 1);
}

TEST(PlanUnitTest, RegistersItsClassesInOrder)
{
  InitPlanUnit();
  InitPlanUnit(); // each class once
  EXPECT_EQ(FindFigureClass("TNet"), &TNet::StaticClass());
  const auto& all = FigureClasses();
  int last = -1;
  int count = 0;
  // Checks relative order only: each listed class must stand later in the registry than the one
  // before, and other classes may lie in between. Entries without a class are skipped.
  for (const TPlanFigureClassEntry& e : PlanFigureClasses()) {
    if (!e.Class)
      continue;
    const auto it = std::find(all.begin(), all.end(), e.Class);
    ASSERT_NE(it, all.end()) << e.Name;
    EXPECT_EQ(std::count(all.begin(), all.end(), e.Class), 1) << e.Name;
    const int at = int(it - all.begin());
    EXPECT_GT(at, last) << e.Name;
    last = at;
    ++count;
  }
  // Without this the loop would pass even if every entry had been skipped.
  EXPECT_GE(count, 1);
  const auto names = PlanFigureClasses();
  ASSERT_EQ(names.size(), 11u);
  EXPECT_STREQ(names[5].Name, "TPipe");
  EXPECT_STREQ(names[10].Name, "TCanliHat");

  // The factory makes an empty plan by name.
  auto f = FindFigureClass("TNet")->NewInstance(nullptr, 1, nullptr);
  f->SetDefaults();
  auto* plan = dynamic_cast<TNet*>(f.get());
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(plan->Paths.empty());
}

} // namespace

namespace {

// Uses the real project and storey in place of the fakes, and drives one object both through the
// IPlan interface and as a TNet.
TEST(PlanProjectTest, ThePlanReadsItsStoreysProjectAndAnswersAsItsPlan)
{
  // Has to come first: it registers the class that is looked up by name below and the network the
  // project hands out.
  InitPlanUnit();
  TOxProjeData project;
  // The project and the storey are declared before the figure, so the plan, which points to both,
  // is destroyed first.
  TKatInfo kat(2, &project, 300);
  std::unique_ptr<TFigure> figure = FindFigureClass("TNet")->NewInstance(nullptr, 1, nullptr);
  IPlan* plan = dynamic_cast<IPlan*>(figure.get());
  ASSERT_NE(plan, nullptr);
  auto* net = static_cast<TNet*>(figure.get());
  EXPECT_EQ(net->SnapPoints.size(), 1u);
  // Setting the storey also gives the plan its project, taken from the storey.
  plan->SetKat(&kat);
  EXPECT_EQ(plan->Kat(), &kat);
  EXPECT_EQ(net->Proje, static_cast<IPlanProject*>(&project));
  plan->SetPlanName(QStringLiteral("1. KAT"));
  EXPECT_EQ(net->Name, QStringLiteral("1. KAT"));
  plan->SetElevations(60, 0);
  EXPECT_EQ(net->TopLevel, 60);
  // The order is boundary, exterior, interior.
  plan->SetDefaultWallThicknesses(5, 6, 3);
  EXPECT_EQ(net->BoundaryThickness, 5);
  EXPECT_EQ(net->ExteriorThickness, 6);
  EXPECT_EQ(net->InteriorThickness, 3);

  // The wall's length in metres follows the project's options and the length scale.
  TNetPoint* a = net->AddNode(DoublePoint(0, 0));
  TNetPoint* b = net->AddNode(DoublePoint(100, 0));
  TNetPath* w = net->AddPath(a, b, 0); // interior: thickness 3
  project.InnerDimensioning = 0;
  project.RealDimensions = 0;
  EXPECT_NEAR(w->GetLengthInMetres(), 0.103, 1e-12);
  project.InnerDimensioning = 1;
  project.RealDimensions = 1;
  // (100 - 3) / 1000 = 0.097, times the length scale, which the real project takes from the global
  // program settings.
  EXPECT_NEAR(w->GetLengthInMetres(), 0.097 * ProgramSettings::Global().LengthScale, 1e-9);
  // The project's network (registered by the plan unit) serves the plan.
  EXPECT_NE(net->PlanPipe(), nullptr);
  EXPECT_EQ(net->PlanPipe(), project.Network());

  auto room = std::make_unique<TNetRegion>(net);
  room->Kind = rkLanding;
  room->Number = 2;
  room->Paths = {w};
  net->Rooms.push_back(std::move(room));
  ASSERT_EQ(plan->PlanRooms().size(), 1u);
  IPlanRegion* r = plan->PlanRooms()[0];
  EXPECT_EQ(r->RoomKind(), rkLanding);
  EXPECT_EQ(r->LandingNumber(), 2);
  EXPECT_EQ(r->OwnerPlan(), plan);
  EXPECT_TRUE(r->IsSharedLanding());
  EXPECT_FALSE(r->HasBalconyWall());
  w->WallType = wtBalcony;
  // Both conditions are needed: the balcony wall type and the exterior flag, which is set next.
  EXPECT_FALSE(r->HasBalconyWall()); // an inner balcony wall does not count
  w->Exterior = 1;
  EXPECT_TRUE(r->HasBalconyWall());
  EXPECT_TRUE(plan->PlanUnits().empty());
}

TEST(PlanProjectTest, APlanMadeWhileTheProjectLoadsStartsInactive)
{
  // The flag is read when a plan is constructed. Resetting the context afterwards does not
  // activate the first plan, but it is needed so that the second one, and later tests, do not
  // start as if loading.
  OxContext::Global().Loading = 1;
  TNet loading(nullptr, nullptr, 1);
  OxContext::Reset();
  TNet live(nullptr, nullptr, 1);
  EXPECT_EQ(loading.Inactive, 1);
  EXPECT_EQ(live.Inactive, 0);
}

} // namespace

namespace {

TEST(PlanProjectTest, SiteOutlineWallsAreEightUnitsThick)
{
  TNet plan(nullptr, nullptr, 1);
  TNetPath* w = plan.AddPath(plan.AddNode(DoublePoint(0, 0)), plan.AddNode(DoublePoint(100, 0)), 1);
  // An own thickness would normally win, and the exterior default becomes 4, yet the wall must
  // report 8. Its face then lies 8 / 2 = 4 from the axis.
  w->OwnThickness = 3;
  plan.PrepareAsSiteOutline();
  EXPECT_EQ(plan.InteriorThickness, 8.0);
  EXPECT_EQ(plan.ExteriorThickness, 4.0);
  EXPECT_EQ(w->GetThickness(), 8.0);
  EXPECT_NEAR(w->FaceAStart.Y, -4, 1e-9);
}

} // namespace

namespace {

TEST(PlanProjectTest, UnitListTextNamesFlatsAndShopsInOrder)
{
  TNet plan(nullptr, nullptr, 1);
  struct Unit {
    uint8_t Kind;
    const char* Text;
  };
  // Flats without a number and units of the other kinds are left out. Flats sort as text, so 12
  // comes before 3. Shop texts are turned into numbers: 9002 is shown as 2, and A, which is no
  // number, as 0.
  const Unit units[] = {{ukFlat, "3"},    {ukShop, "9002"}, {ukCommon, "K"}, {ukFlat, ""},
                        {ukFlat, "12"},   {ukShop, "A"},    {ukUndefined, "7"}, {ukFlat, "BODRUM1"}};
  for (const Unit& u : units) {
    auto r = std::make_unique<TNetRegion>(&plan);
    r->RegionClass = rcUnit;
    r->UnitKind = u.Kind;
    r->UnitNumberText = QString::fromUtf8(u.Text);
    plan.Units.push_back(std::move(r));
  }
  EXPECT_EQ(plan.GetUnitListText(), QStringLiteral("D:12 D:3 D:BODRUM1 DÜK:0 DÜK:2"));
  plan.Units.clear();
  EXPECT_EQ(plan.GetUnitListText(), QString());
}

} // namespace
