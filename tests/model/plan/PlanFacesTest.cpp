// The plan's 3-D faces on small plans worked by hand: prisms, wall bodies
// around openings, window and door boxes, railings, junction caps, unit slabs
// and room labels.

#include <gtest/gtest.h>

#include <algorithm>

#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRFaces3D.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/PlanFaces.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetStruct.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

struct PlanFacesTest : PlanFixture {
  TNetPath* W(double X1, double Y1, double X2, double Y2) { return Plan->AddPath(Node(X1, Y1), Node(X2, Y2), 0); }
  void Rebuild()
  {
    Plan->Refresh();
    Plan->RebuildRegions(Plan->Engine, true);
  }
  void Rectangle(double X, double Y, double Width, double Height)
  {
    W(X, Y, X + Width, Y);
    W(X + Width, Y, X + Width, Y + Height);
    W(X + Width, Y + Height, X, Y + Height);
    W(X, Y + Height, X, Y);
  }
  TFaceList Faces()
  {
    TFaceList list;
    Plan->CollectFaces(list);
    return list;
  }
};

double MinZ(const TFaceRecord& F)
{
  double z = F.Points.front().Z;
  for (const auto& p : F.Points)
    z = std::min(z, p.Z);
  return z;
}
double MaxZ(const TFaceRecord& F)
{
  double z = F.Points.front().Z;
  for (const auto& p : F.Points)
    z = std::max(z, p.Z);
  return z;
}

/// The Z ranges of the prisms of a list of faces: each prism's second face is its bottom.
std::vector<std::pair<double, double>> PrismRanges(const TFaceList& L, size_t From, size_t Count)
{
  std::vector<std::pair<double, double>> out;
  for (size_t i = From; i + 6 <= From + Count * 6; i += 6)
    out.emplace_back(L[i + 1]->Points.front().Z, L[i]->Points.front().Z);
  return out;
}

TEST_F(PlanFacesTest, PrismColoursHeightsAndParameter)
{
  TFaceList list;
  AddPrismFaces(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 4), DoublePoint(0, 4), GrayColor(130), list, 5,
                25);
  ASSERT_EQ(list.size(), 6u);
  const TColor expected[] = {GrayColor(220), GrayColor(220), GrayColor(130),
                             GrayColor(130), GrayColor(70),  GrayColor(70)};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i]->Colour, expected[i]);
    EXPECT_EQ(list[i]->Size, 0);
    EXPECT_EQ(list[i]->Kind, 0);
  }
  EXPECT_EQ(MinZ(*list[0]), 25);
  EXPECT_EQ(MaxZ(*list[1]), 5);
  EXPECT_EQ(MinZ(*list[2]), 5);
  EXPECT_EQ(MaxZ(*list[2]), 25);
  // The side from corner 1 to corner 2 lies on y = 0.
  for (const auto& p : list[3]->Points)
    EXPECT_EQ(p.Y, 4);
}

TEST_F(PlanFacesTest, WallBodyAroundAWindowAndOwnHeights)
{
  Plan->TopLevel = 80;
  TNetPath* wall = W(0, 0, 100, 0);
  TNetDoor* window = wall->AddOpening(true, 20);
  window->Position = 40;
  Plan->Refresh();
  ASSERT_EQ(window->Sill, 14);
  ASSERT_EQ(window->Height, 26);
  TFaceList list;
  wall->CollectFaces(list, 0, 80);
  // Before the window, above it, below it, the window itself, after it.
  ASSERT_GE(list.size(), 18u);
  EXPECT_EQ(PrismRanges(list, 0, 3), (std::vector<std::pair<double, double>>{{0, 80}, {40, 80}, {0, 14}}));
  EXPECT_EQ(PrismRanges(list, list.size() - 6, 1), (std::vector<std::pair<double, double>>{{0, 80}}));
  EXPECT_EQ(list[2]->Colour, ShadeByDirection(DoublePoint(0, 0), DoublePoint(100, 0)));

  // A normal wall of its own height 25 stops there; a glass wall keeps the storey's top.
  NewPlan();
  Plan->TopLevel = 80;
  Plan->BottomLevel = 10;
  W(0, 0, 100, 0)->SetWallHeight(25);
  TNetPath* glass = W(0, 50, 100, 50);
  glass->WallType = wtGlass;
  glass->WallHeight = 25;
  Plan->Refresh();
  TFaceList faces = Faces();
  EXPECT_EQ(faces[0]->Points.front().Z, 35);
  EXPECT_EQ(faces[1]->Points.front().Z, 10);
  EXPECT_EQ(faces[6]->Points.front().Z, 40); // the glass wall's base up to top - 40
}

TEST_F(PlanFacesTest, WindowBoxesWithTransomAndMullionsAndDoorBoxes)
{
  TNetPath* wall = W(0, 0, 100, 0);
  TNetDoor* window = wall->AddOpening(true, 40);
  window->Position = 20;
  Plan->Refresh();
  TFaceList list;
  window->CollectFaces(list, 14, 54);
  // Glass, sill, two posts, head, transom, bottom rail and two mullions (width
  // 40 at 50 cm panes of 10 units: four parts).
  ASSERT_EQ(list.size(), 1u + 8 * 6);
  EXPECT_TRUE(list[0]->Transparent);
  EXPECT_EQ(list[0]->Colour, GrayColor(192));
  const auto range = [&list](size_t Box) { return std::pair{MinZ(*list[2 + Box * 6]), MaxZ(*list[1 + Box * 6])}; };
  EXPECT_EQ(range(0), (std::pair{14.0, 15.4}));     // sill
  EXPECT_EQ(range(1), (std::pair{15.4, 54.0}));     // post
  EXPECT_EQ(range(3), (std::pair{52.0, 54.0}));     // head
  EXPECT_EQ(range(4), (std::pair{40.0, 42.0}));     // transom: 54 - 10 - 4
  EXPECT_EQ(range(5), (std::pair{15.4, 17.4}));     // bottom rail
  EXPECT_EQ(range(6), (std::pair{17.4, 40.0}));     // mullion
  // The mullions stand 10 and 30 along the opening, 3 wide.
  for (size_t box : {6u, 7u}) {
    double lo = 1e9, hi = -1e9;
    for (const auto& p : list[1 + box * 6]->Points) {
      lo = std::min(lo, p.X);
      hi = std::max(hi, p.X);
    }
    const double at = window->FaceAStart.X + (box == 6 ? 10 : 30);
    EXPECT_NEAR(lo, at - 1.5, 1e-9);
    EXPECT_NEAR(hi, at + 1.5, 1e-9);
  }

  TNetDoor* door = wall->AddOpening(false, 20);
  door->Position = 70;
  Plan->Refresh();
  list.clear();
  door->CollectFaces(list, 0, 40);
  // Six casing boxes, threshold, leaf, two knobs.
  ASSERT_EQ(list.size(), 8u * 6 + 2);
  for (size_t k : {list.size() - 2, list.size() - 1}) {
    EXPECT_EQ(list[k]->Kind, 6);
    EXPECT_EQ(list[k]->Size, 1.0);
    EXPECT_EQ(list[k]->Points.front().Z, 20);
    EXPECT_NEAR(list[k]->Points.front().X, door->FaceAStart.X + 2.5, 1e-9);
  }
  EXPECT_NEAR(std::fabs(list.back()->Points.front().Y - list[list.size() - 2]->Points.front().Y), 1.0, 1e-9);
  EXPECT_EQ(MaxZ(*list[6 * 6]), 1.2); // threshold
}

TEST_F(PlanFacesTest, BalconyRailingAndGlassPartition)
{
  // A free wall 26 long: its free ends pass the nodes by 2, so the railing is 30 long.
  TNetPath* balcony = W(0, 0, 26, 0);
  balcony->WallType = wtBalcony;
  Plan->Refresh();
  TFaceList list;
  balcony->CollectFaces(list, 0, 80);
  ASSERT_EQ(list.size(), 6u + 3 + 5);
  std::vector<double> posts;
  for (size_t i = 6; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->Kind, 3);
    EXPECT_EQ(list[i]->Colour, 0);
    if (i >= 9)
      posts.push_back(list[i]->Points.front().X);
  }
  EXPECT_EQ(MaxZ(*list[1]), 0);
  EXPECT_EQ(MinZ(*list[0]), 40);
  EXPECT_EQ(list[8]->Points.front().Z, 48); // the hand-rail
  ASSERT_EQ(posts.size(), 5u);
  for (size_t k = 0; k < 5; ++k)
    EXPECT_NEAR(posts[k], 3.0 + 5.0 * static_cast<double>(k), 1e-9);

  balcony->WallType = wtGlass;
  Plan->Refresh();
  list.clear();
  balcony->CollectFaces(list, 0, 80);
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[8]->Colour, GrayColor(255));
  EXPECT_EQ(list[8]->Points.front().Z, 75);
  balcony->WallType = wtOpen;
  list.clear();
  balcony->CollectFaces(list, 0, 80);
  EXPECT_TRUE(list.empty());
}

TEST_F(PlanFacesTest, CapsAtATJunctionOnlyAndNotAtAColumn)
{
  Plan->TopLevel = 80;
  W(0, 0, 100, 0);
  W(0, 0, -100, 0);
  W(0, 0, 0, 100);
  W(200, 0, 300, 0); // a plain corner
  W(200, 0, 200, 100);
  Plan->Refresh();
  TDoublePointArr cap;
  const int32_t t = Plan->IndexOfNode(Node(0, 0));
  Plan->BuildNodeJointPolygon(t, cap);
  // The joints already meet the faces at the mitre points, which as shared
  // ends do not count as crossings: each sector gives its wall's node-side
  // point and the nearer end of the next wall's face. East and north meet at
  // (2, 2), north and west at (-2, 2); west and east run on along y = -2.
  ASSERT_EQ(cap.size(), 6u);
  const double expected[6][2] = {{2, 2}, {2, 2}, {-2, 2}, {-2, 2}, {0, -2}, {0, -2}};
  for (size_t i = 0; i < 6; ++i)
    ExpectPoint(cap[i], expected[i][0], expected[i][1]);
  Plan->BuildNodeJointPolygon(Plan->IndexOfNode(Node(200, 0)), cap);
  EXPECT_TRUE(cap.empty());

  TFaceList faces = Faces();
  std::vector<const TFaceRecord*> caps;
  for (const auto& f : faces)
    if (f->Colour == GrayColor(255) && f->Kind == 0)
      caps.push_back(f.get());
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[0]->Points.front().Z, 80);
  EXPECT_EQ(caps[1]->Points.front().Z, 0);

  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Node(0, 0)));
  Plan->Refresh();
  Plan->BuildNodeJointPolygon(t, cap);
  EXPECT_TRUE(cap.empty());
  // The collection re-joins without the column for the slabs and leaves
  // the joints as they were.
  std::vector<TDoublePoint> before;
  for (const auto& w : Plan->Paths)
    before.insert(before.end(), {w->JoinedAStart, w->JoinedAEnd, w->JoinedBStart, w->JoinedBEnd});
  Faces();
  size_t i = 0;
  for (const auto& w : Plan->Paths)
    for (const TDoublePoint& p : {w->JoinedAStart, w->JoinedAEnd, w->JoinedBStart, w->JoinedBEnd}) {
      EXPECT_EQ(p.X, before[i].X);
      EXPECT_EQ(p.Y, before[i].Y);
      ++i;
    }
}

TEST_F(PlanFacesTest, UnitSlabsRoomLabelsAndLevelsBetweenUnits)
{
  Plan->TopLevel = 80;
  Rectangle(0, 0, 100, 50);
  W(100, 0, 200, 0);
  W(200, 0, 200, 50);
  W(200, 50, 100, 50);
  Rebuild();
  ASSERT_EQ(Plan->Units.size(), 2u);
  TNetRegion* left = Plan->Units[0].get();
  TNetRegion* right = Plan->Units[1].get();
  if (left->GetNodeMean().X > right->GetNodeMean().X)
    std::swap(left, right);
  left->Kot = 10;

  // The wall between the two units spans the lower floor to the higher
  // ceiling; its openings start on the higher floor.
  TNetPath* middle = Plan->FindPathBySegment(DoublePoint(100, 0), DoublePoint(100, 50));
  ASSERT_NE(middle, nullptr);
  double b = 0, t = 80, base = -1;
  middle->GetVerticalRange(b, t, base);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(t, 90);
  EXPECT_EQ(base, 10);
  TNetPath* outer = Plan->FindPathBySegment(DoublePoint(0, 0), DoublePoint(100, 0));
  b = 0, t = 80;
  outer->GetVerticalRange(b, t, base);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(t, 90);
  EXPECT_EQ(base, 10);

  TFaceList faces = Faces();
  // Slab faces: top and bottom grey 163, sides grey 128; four sides each.
  std::vector<const TFaceRecord*> slabs, labels;
  for (const auto& f : faces) {
    if (f->Kind == 7)
      labels.push_back(f.get());
    else if (f->Colour == GrayColor(163) || f->Colour == GrayColor(128))
      slabs.push_back(f.get());
  }
  ASSERT_EQ(slabs.size(), 2u * 6);
  // Per unit in list order: top, four sides, bottom.
  for (size_t u = 0; u < 2; ++u) {
    const double k = Plan->Units[u]->Kot;
    SCOPED_TRACE(k);
    const TFaceRecord* const* f = &slabs[u * 6];
    EXPECT_NEAR(MinZ(*f[0]), k + 0.05, 1e-12);
    EXPECT_NEAR(MaxZ(*f[0]), k + 0.05, 1e-12);
    EXPECT_EQ(f[0]->Colour, GrayColor(163));
    for (size_t side = 1; side <= 4; ++side) {
      EXPECT_EQ(f[side]->Colour, GrayColor(128));
      EXPECT_NEAR(MinZ(*f[side]), k - 2, 1e-12);
      EXPECT_NEAR(MaxZ(*f[side]), k + 0.05, 1e-12);
    }
    EXPECT_NEAR(MaxZ(*f[5]), k - 2, 1e-12);
    // The top runs the outline backwards, the bottom forwards.
    ASSERT_EQ(f[0]->Points.size(), f[5]->Points.size());
    EXPECT_NEAR(f[0]->Points.front().X, f[5]->Points.back().X, 1e-9);
  }
  // The slab outline lies 1.5 from the axes: the exterior default 4 less 1, halved.
  double lo = 1e9, hi = -1e9;
  for (const auto& p : slabs[0]->Points) {
    lo = std::min(lo, p.Y);
    hi = std::max(hi, p.Y);
  }
  EXPECT_NEAR(std::fabs(lo), 1.5, 1e-6);
  EXPECT_NEAR(std::fabs(hi - 50), 1.5, 1e-6);

  ASSERT_EQ(labels.size(), Plan->Rooms.size());
  for (const TFaceRecord* l : labels) {
    EXPECT_EQ(l->Points.size(), 1u);
    EXPECT_EQ(l->Points.front().Z, 40);
    EXPECT_EQ(l->Colour, GrayColor(163));
    EXPECT_EQ(l->Name, QStringLiteral("TANIMSIZ"));
  }

  // A common unit holding a landing gets no slab; a flat does.
  left->UnitKind = ukCommon;
  left->LandingUnit = 1;
  right->UnitKind = ukFlat;
  faces = Faces();
  size_t count = 0;
  for (const auto& f : faces)
    count += f->Kind == 0 && (f->Colour == GrayColor(163) || f->Colour == GrayColor(128)) ? 1 : 0;
  EXPECT_EQ(count, 6u);
}

TEST_F(PlanFacesTest, ColumnAndBeamPrisms)
{
  TNetCol col(Plan.get(), Node(0, 0));
  TNetRow beam(Plan.get(), Node(0, 0), Node(100, 0));
  TFaceList list;
  col.Add3DFaces(list, 0, 80);
  beam.Add3DFaces(list, 0, 80);
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[2]->Colour, GrayColor(192));
  EXPECT_EQ(MaxZ(*list[1]), 0);
  // The beam hangs its depth 6 below the top.
  EXPECT_EQ(MaxZ(*list[7]), 74);
  EXPECT_EQ(MinZ(*list[6]), 80);
}

} // namespace
