// Wall outline geometry on values worked by hand: faces, outer lines,
// offsets, thin walls, arcs, opening and item markers, outlines and snaps.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNetDoor.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using WallGeometryTest = PlanFixture;

TEST_F(WallGeometryTest, StraightWallFacesOuterLinesAndOffsets)
{
  struct Case {
    const char* Name;
    double X1, Y1, X2, Y2, Offset;
    // Face A start, face B start, outer A start, outer B end.
    double AX, AY, BX, BY, OAX, OAY, OBX, OBY;
  };
  const double r = std::sqrt(2.0);
  const Case cases[] = {
      {"horizontal", 0, 0, 100, 0, 0, 0, -2, 0, 2, 0, -3, 100, 3},
      {"horizontal, offset 1", 0, 0, 100, 0, 1, 0, -1, 0, 3, 0, -2, 100, 4},
      {"vertical, offset 1", 0, 0, 0, 100, 1, 3, 0, -1, 0, 4, 0, -2, 100},
      {"vertical drawn downwards", 0, 100, 0, 0, 0, -2, 100, 2, 100, -3, 100, 3, 0},
      {"45 degrees, offset 1 ignored", 0, 0, 10, 10, 1, r, -r, -r, r, 1.5 * r, -1.5 * r, 10 - 1.5 * r, 10 + 1.5 * r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(c.X1, c.Y1, c.X2, c.Y2);
    w->AddUserOffset(c.Offset);
    w->UpdateGeometry();
    ExpectPoint(w->FaceAStart, c.AX, c.AY);
    ExpectPoint(w->FaceBStart, c.BX, c.BY);
    ExpectPoint(w->JoinedAStart, c.AX, c.AY);
    ExpectPoint(w->OuterAStart, c.OAX, c.OAY);
    ExpectPoint(w->OuterBEnd, c.OBX, c.OBY);
  }
}

TEST_F(WallGeometryTest, ThinWallsStopInsideTheNormalWallTheyMeet)
{
  // A normal wall ends at (0, 0); a glass partition and a balcony wall start there.
  TNetPoint* n0 = Plan->AddNode(DoublePoint(-50, 0));
  TNetPoint* n1 = Plan->AddNode(DoublePoint(0, 0));
  TNetPoint* n2 = Plan->AddNode(DoublePoint(100, 0));
  TNetPoint* n3 = Plan->AddNode(DoublePoint(0, 80));
  Plan->AddPath(n0, n1, 0);
  TNetPath* glass = Plan->AddPath(n1, n2, 0);
  glass->WallType = wtGlass;
  TNetPath* balcony = Plan->AddPath(n3, n1, 0);
  balcony->WallType = wtBalcony;
  Plan->Refresh();
  ExpectPoint(glass->FaceAStart, 2, -2);
  // Its far end is free: the joints let it pass its node by 2.
  ExpectPoint(glass->FaceAEnd, 102, -2);
  // The balcony wall runs down to (0, 0): its end is pulled back up by 2.
  ExpectPoint(balcony->FaceBEnd, 2, 2);
  ExpectPoint(balcony->FaceBStart, 2, 82);

  // Two thin walls meeting each other are not pulled back.
  Plan->Paths[0]->WallType = wtGlass;
  Plan->Refresh();
  ExpectPoint(Plan->Paths[0]->FaceAEnd, 0, -2);
}

TEST_F(WallGeometryTest, ArchedWalls)
{
  // A half circle over the chord (0, 0)-(100, 0): centre at the chord's midpoint.
  TNetPath* w = Wall(0, 0, 100, 0);
  w->IsArc = 1;
  w->ArcAngle = VR_PI;
  w->UpdateGeometry();
  ExpectPoint(w->ArcCentre, 50, 0);
  EXPECT_NEAR(w->Radius, 50, 1e-9);
  EXPECT_NEAR(w->ArcStartAngle, 0, 1e-9); // only an end angle of 0 becomes a full turn
  EXPECT_NEAR(w->ArcEndAngle, VR_PI, 1e-9);
  ExpectPoint(w->FaceAStart, 2, 0);
  ExpectPoint(w->FaceAEnd, 98, 0);
  ExpectPoint(w->FaceBStart, -2, 0);
  ExpectPoint(w->OuterAEnd, 97, 0);
  ExpectPoint(w->OuterBEnd, 103, 0);

  w->ArcReversed = 1;
  w->UpdateGeometry();
  ExpectPoint(w->ArcCentre, 50, 0);
  EXPECT_NEAR(w->ArcStartAngle, VR_PI, 1e-9);
  EXPECT_NEAR(w->ArcEndAngle, VR_TWO_PI, 1e-9);
  ExpectPoint(w->FaceAStart, -2, 0);
  ExpectPoint(w->OuterBStart, 3, 0);

  // A quarter circle: the centre lies right of start->end, the radius from the start node.
  TNetPath* q = Wall(0, 0, 100, 0);
  q->IsArc = 1;
  q->UpdateGeometry();
  ExpectPoint(q->ArcCentre, 50, -50);
  EXPECT_NEAR(q->Radius, 50 * std::sqrt(2.0), 1e-4);
}

TEST_F(WallGeometryTest, EndAngleZeroIsAFullTurn)
{
  // Chord (100, 0)-(0, 0) on the half circle below: the start node lies at angle 0.
  TNetPath* w = Wall(100, 0, 0, 0);
  w->IsArc = 1;
  w->ArcAngle = VR_PI;
  w->UpdateGeometry();
  EXPECT_NEAR(w->ArcStartAngle, VR_PI, 1e-9);
  EXPECT_NEAR(w->ArcEndAngle, VR_TWO_PI, 1e-9);
}

TEST_F(WallGeometryTest, OpeningsAndItemMarkersFollowTheWallAndItsOffset)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  TNetDoor* door = w->AddOpening(false, 20);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->Position, 40);
  w->VentPosition = 30;
  w->DevicePosition = 25;
  w->Outlet2.Position = 70;
  w->UpdateGeometry();
  ExpectPoint(door->AxisStart, 40, 0);
  ExpectPoint(door->AxisEnd, 60, 0);
  ExpectPoint(door->FaceAStart, 40, -2);
  ExpectPoint(door->FaceBEnd, 60, 2);
  ExpectPoint(door->CentreAStart, 40, -0.5);
  ExpectPoint(door->CentreBEnd, 60, 0.5);
  ExpectPoint(w->VentMarker.A, 30, -2);
  ExpectPoint(w->VentMarker.B, 30, 2);
  ExpectPoint(w->DeviceMarker.A, 25, -2);
  ExpectPoint(w->Flue2Marker.B, 70, 2);

  w->AddUserOffset(1);
  w->UpdateGeometry();
  ExpectPoint(door->FaceAStart, 40, -1);
  ExpectPoint(door->CentreBEnd, 60, 1.5);
  ExpectPoint(door->AxisStart, 40, 0); // the axis stays on the nodes
  ExpectPoint(w->VentMarker.A, 30, -1);
  ExpectPoint(w->VentMarker.B, 30, 3);
}

TEST_F(WallGeometryTest, GeometryClearsTheNodesWorkingFields)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->StartNode->Work1 = 7;
  w->EndNode->Work2 = 9;
  w->UpdateGeometry();
  EXPECT_EQ(w->StartNode->Work1, 0);
  EXPECT_EQ(w->EndNode->Work2, 0);
}

TEST_F(WallGeometryTest, FaceOutlineRuns)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->UpdateGeometry();
  TDoublePointArr pts;
  w->AppendFaceOutline(pts, 0, true);
  ASSERT_EQ(pts.size(), 4u);
  ExpectPoint(pts[0], 0, -2);
  ExpectPoint(pts[1], 0, -2);
  ExpectPoint(pts[3], 100, -2);
  w->AppendFaceOutline(pts, 3, false);
  ASSERT_EQ(pts.size(), 7u);
  ExpectPoint(pts[4], 100, 2);
  ExpectPoint(pts[6], 0, 2);

  // An arched wall's axis runs from the start node to the end node either way round.
  for (uint8_t reversed : {0, 1}) {
    SCOPED_TRACE(int(reversed));
    TNetPath* a = Wall(0, 0, 100, 0);
    a->IsArc = 1;
    a->ArcAngle = VR_PI;
    a->ArcReversed = reversed;
    a->UpdateGeometry();
    TDoublePointArr axis;
    a->AppendFaceOutline(axis, 4, true);
    ASSERT_EQ(axis.size(), 7u); // two Bezier pieces of 90 degrees
    EXPECT_NEAR(axis.front().X, 0, 1e-4);
    EXPECT_NEAR(axis.back().X, 100, 1e-4);
    EXPECT_NEAR(axis[3].Y, reversed ? -50 : 50, 1e-4);
    TDoublePointArr back;
    a->AppendFaceOutline(back, 5, true);
    EXPECT_NEAR(back.front().X, 100, 1e-4);
    TDoublePointArr faceA;
    a->AppendFaceOutline(faceA, 0, true);
    EXPECT_NEAR(faceA.front().X, reversed ? -2 : 2, 1e-4);
  }
}

TEST_F(WallGeometryTest, SnappingToFacesAxisAndOuterLines)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->UpdateGeometry();
  struct Face {
    double X, Y, Scale;
    bool Hit;
    double RX, RY;
  };
  const Face faces[] = {
      {50, 5, 1, true, 50, 2},    // foot on face B
      {1, -3, 1, true, 1, -2},    // the foot is strictly nearer than the corner
      {-5, -3, 1, true, 0, -2},   // beyond the end: the corner
      {50, 40, 1, false, 50, 40}, // 38 units, 24 pixels at scale 1
      {50, 40, 0.5, true, 50, 2}, // 48 pixels reach
  };
  for (const Face& c : faces) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    double x = c.X, y = c.Y;
    EXPECT_EQ(w->SnapToFaces(x, y, c.Scale), c.Hit);
    EXPECT_NEAR(x, c.RX, 1e-9);
    EXPECT_NEAR(y, c.RY, 1e-9);
  }

  double x = 3, y = 1;
  EXPECT_TRUE(w->SnapToAxis(x, y, false, 1));
  ExpectPoint(DoublePoint(x, y), 0, 0);
  x = 30, y = 5;
  EXPECT_TRUE(w->SnapToAxis(x, y, false, 1));
  ExpectPoint(DoublePoint(x, y), 50, 0);
  x = 30, y = 5;
  EXPECT_FALSE(w->SnapToAxis(x, y, false, 2));
  EXPECT_TRUE(w->SnapToAxis(x, y, true, 2));
  ExpectPoint(DoublePoint(x, y), 30, 0);

  double best = -1234567;
  x = 50, y = 10;
  EXPECT_TRUE(w->SnapToOuterLine(x, y, best));
  ExpectPoint(DoublePoint(x, y), 50, 3);
  EXPECT_NEAR(best, 7, 1e-9);
  x = 50, y = -5;
  EXPECT_TRUE(w->SnapToOuterLine(x, y, best));
  ExpectPoint(DoublePoint(x, y), 50, -3);
  x = 50, y = 20;
  EXPECT_FALSE(w->SnapToOuterLine(x, y, best)); // 17 does not beat 2
  x = 150, y = 3.5;
  best = -1234567;
  EXPECT_FALSE(w->SnapToOuterLine(x, y, best)); // the foot lies beyond the line
}

TEST_F(WallGeometryTest, RegionsInDevicePixels)
{
  // The bench engine makes one unit two pixels.
  TNetPath* w = Wall(0, 0, 100, 0);
  w->UpdateGeometry();
  const TRegion r = w->CreateRegion(Bench.Engine);
  EXPECT_TRUE(r.Contains(100, 0));
  EXPECT_TRUE(r.Contains(10, -3));
  EXPECT_FALSE(r.Contains(100, 6));
  EXPECT_FALSE(r.Contains(210, 0));

  TNetPath* a = Wall(0, 0, 100, 0);
  a->IsArc = 1;
  a->ArcAngle = VR_PI;
  a->UpdateGeometry();
  const TRegion ra = a->CreateRegion(Bench.Engine);
  EXPECT_TRUE(ra.Contains(100, 100)); // on the arc's top (50, 50)
  EXPECT_FALSE(ra.Contains(100, 0));   // the centre
}

} // namespace
