// The items on a wall: vent areas and label lines, device lines, label
// anchors, flue outlets, the hit test's order and the runs along the wall.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/TNetDoor.h"
#include "platform/FormatSettings.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

using WallItemsTest = PlanFixture;

// Checks what a wall works out for the vent, device and flue outlets attached to it. Most tests
// add an item, overwrite its fields directly and then call the update that derives the result:
// UpdateLabels or UpdateLabelsForPower for text, UpdateGeometry for markers and anchors,
// Plan->Refresh before hit tests and region checks. Without that call the labels and geometry
// would still reflect the earlier field values. Expected numbers come from the straight wall's
// faces, 2 units either side of its axis.
TEST_F(WallItemsTest, CalculatedVentAreasFromTheAppliancePower)
{
  struct Case {
    double Power;
    int32_t Lower, Upper;
  };
  // S_A = round((Q + 70) * 2.7), S_U = round(S_A * 0.6), Q rounded half away.
  const Case cases[] = {{24, 254, 152}, {0, 189, 113}, {23.5, 254, 152}, {-5, 189, 113}, {100, 459, 275}};
  // 24 gives 94 * 2.7 = 253.8, so 254, and 254 * 0.6 = 152.4, so 152. 23.5 gives the same because
  // it becomes 24 first. A negative power counts as 0: -5 yields 189, where 65 * 2.7 would give
  // 176.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Power);
    int32_t lower = 0, upper = 0;
    TNetPath::CalculatedVentAreas(c.Power, lower, upper);
    EXPECT_EQ(lower, c.Lower);
    EXPECT_EQ(upper, c.Upper);
  }
}

TEST_F(WallItemsTest, VentLabelLines)
{
  const QStringList lowerFormula24 = {QStringLiteral("S<BS>A</BS> = F x a x 2,25 x (<S>S</S>Q<BS>br</BS> +70)"),
                                      QStringLiteral("S<BS>A</BS> = 1 x 1,2 x 2,25 x (24 +70)"),
                                      QStringLiteral("S<BS>A</BS> = 254 cm²")};
  // The upper area starts from the rounded lower area, which is why 254 appears in the second
  // line.
  const QStringList upperFormula24 = {QStringLiteral("S<BS>U</BS> = S<BS>A</BS>x 0,6"),
                                      QStringLiteral("S<BS>U</BS> = 254x 0,6"),
                                      QStringLiteral("S<BS>U</BS> = 152 cm²")};
  struct Case {
    const char* Name;
    uint8_t LowerUpper, Advanced, Automatic, Lower;
    int32_t Area;
    QStringList Lines;
    int32_t AreaAfter;
  };
  // A typed area survives only when the vent is advanced and not automatic: the plain row starts
  // at 300 and falls back to 150. Automatic rows replace the 0 with the calculated area, and a
  // pair stores the lower one, 254, while its label shows both calculations.
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, 300, {"150 cm²", "HAVL. MENF."}, 150},
      {"pair", 1, 0, 0, 0, 150, {"2 X 150 cm²", "ALT-UST HAVL."}, 150},
      {"advanced lower, typed area", 0, 1, 0, 1, 200, {"200 cm²", "ALT HAVALANDIRMA"}, 200},
      {"advanced upper, typed area", 0, 1, 0, 0, 120, {"120 cm²", "ÜST HAVALANDIRMA"}, 120},
      {"automatic lower", 0, 1, 1, 1, 0, QStringList{"254 cm²", "ALT HAVALANDIRMA"} + lowerFormula24, 254},
      {"automatic upper", 0, 1, 1, 0, 0, QStringList{"152 cm²", "ÜST HAVALANDIRMA"} + upperFormula24, 152},
      {"advanced pair", 1, 1, 0, 1, 180, {"2 X 180 cm²", "ALT-UST HAVL."}, 180},
      {"automatic pair",
       1, 1, 1, 1, 0,
       QStringList{"ALT-UST HAVL.", "ALT HAVALANDIRMA"} + lowerFormula24 + QStringList{"ÜST HAVALANDIRMA"} +
           upperFormula24,
       254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(0, 0, 100, 0, 1);
    w->AddVent();
    w->VentLowerUpper = c.LowerUpper;
    w->VentAdvanced = c.Advanced;
    w->VentAutomatic = c.Automatic;
    w->VentLower = c.Lower;
    w->VentArea = c.Area;
    w->UpdateLabelsForPower(24);
    EXPECT_EQ(w->VentLabel->Lines, c.Lines);
    EXPECT_EQ(w->VentArea, c.AreaAfter);
  }
}

TEST_F(WallItemsTest, VentNoteLinesFollowAndNumbersUseTheFormat)
{
  TNetPath* w = Wall(0, 0, 100, 0, 1);
  w->AddCalculatedVent();
  w->VentLowerUpper = 0;
  // The note is split at its line breaks, and the trailing one must not add an empty label line.
  w->VentNote = QStringLiteral("Izgara\r\nKapaklı\r\n");
  // The separator changes only the inserted 1.2; the 2,25 is fixed text in the formula and keeps
  // its comma. The setting is global, so it is reset as soon as the label is built, before other
  // tests can see it.
  FormatSettings::Global().DecimalSeparator = QLatin1Char('.');
  w->UpdateLabelsForPower(0);
  FormatSettings::ResetToDefaults();
  EXPECT_EQ(w->VentLabel->Lines,
            (QStringList{"189 cm²", "ALT HAVALANDIRMA",
                         "S<BS>A</BS> = F x a x 2,25 x (<S>S</S>Q<BS>br</BS> +70)",
                         "S<BS>A</BS> = 1 x 1.2 x 2,25 x (0 +70)", "S<BS>A</BS> = 189 cm²", "Izgara", "Kapaklı"}));
  // Removal alone is not what is checked here: the label is read after UpdateLabels, which empties
  // it, and the area is back at 150 instead of the calculated 189.
  w->RemoveVent();
  w->UpdateLabels();
  EXPECT_TRUE(w->VentLabel->Lines.isEmpty());
  EXPECT_EQ(w->VentArea, 150);
}

TEST_F(WallItemsTest, AddingVents)
{
  TNetPath* outer = Wall(0, 0, 90, 0, 1);
  outer->AddVent();
  EXPECT_EQ(outer->VentLowerUpper, 0);
  EXPECT_NEAR(outer->VentPosition, 30, 1e-9); // a third of the axis without openings
  outer->AddVent();
  EXPECT_EQ(outer->VentLowerUpper, 1); // a second vent makes a pair

  TNetPath* inner = Wall(0, 0, 100, 0, 0);
  TNetDoor* d = inner->AddOpening(false, 15);
  // Moved off the centre before the vent is added, because AddVent works out the position when
  // called. The vent goes over the middle of the door, 20 + 15 / 2 = 27.5, not to a third of the
  // wall.
  d->Position = 20;
  inner->AddVent();
  EXPECT_EQ(inner->VentLowerUpper, 1); // interior walls always get a pair
  EXPECT_NEAR(inner->VentPosition, 27.5, 1e-9);

  inner->AddCalculatedVent();
  EXPECT_EQ(inner->VentAdvanced, 1);
  EXPECT_EQ(inner->VentAutomatic, 1);
  EXPECT_EQ(inner->VentLower, 1);
  EXPECT_EQ(inner->VentLowerUpper, 1);
}

TEST_F(WallItemsTest, DeviceLabelLines)
{
  struct Case {
    const char* Name;
    uint8_t Kind;
    uint8_t ExProof, Solenoid;
    int32_t Brand;
    QStringList Lines;
  };
  // Flags and brand count only for some kinds. The earthquake sensor prints the solenoid lines
  // even with its flag at 0 and ignores Ex-proof, the CO alarm ignores both flags, and an unknown
  // brand simply adds no line.
  const Case cases[] = {
      {"alarm, brand 9, Ex-proof, solenoid", wdGasAlarm, 1, 1, 9,
       {"Ex-Proof", "ALARM", "CİHAZI", "GASLIN", "Selenoid vana", "ile irtibatlıdır."}},
      {"alarm, unknown brand", wdGasAlarm, 0, 0, 55, {"ALARM", "CİHAZI"}},
      {"earthquake sensor", wdEarthquakeSensor, 1, 0, 3,
       {"DEPREM ALG.", "CİHAZI", "Selenoid vana", "ile irtibatlıdır."}},
      {"CO alarm, brand 1", wdCoAlarm, 1, 1, 1, {"CO ALARM", "CİHAZI", "2H GASWAY"}},
      {"riser vent", wdRiserVent, 0, 0, 0, {"150 cm²", "KOLON", "HAVALANDIRMA", "MENFEZİ."}},
      {"main switch", wdMainSwitch, 0, 0, 0, {"ANA KESME", "ŞALTERİ"}},
      {"extinguishers", wdExtinguishers, 0, 0, 0, {"YANGIN", "TÜPLERİ"}},
      {"unknown kind", 9, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(0, 0, 100, 0);
    w->AddDevice(nullptr, c.Kind);
    w->DeviceExProof = c.ExProof;
    w->DeviceSolenoid = c.Solenoid;
    w->DeviceBrand = c.Brand;
    w->UpdateLabels();
    EXPECT_EQ(w->DeviceLabel->Lines, c.Lines);
  }
  TNetPath* w = Wall(0, 0, 100, 0);
  w->AddDevice(nullptr, wdMainSwitch);
  EXPECT_NEAR(w->DevicePosition, 25, 1e-9);
  EXPECT_TRUE(w->HasMainSwitch());
  EXPECT_FALSE(w->HasGasAlarm());
  w->DeviceNote = QStringLiteral("Giriş holü");
  w->UpdateLabels();
  EXPECT_EQ(w->DeviceLabel->Lines, (QStringList{"ANA KESME", "ŞALTERİ", "Giriş holü"}));
  w->RemoveDevice();
  w->UpdateLabels();
  EXPECT_TRUE(w->DeviceLabel->Lines.isEmpty());
  EXPECT_FALSE(w->HasMainSwitch());
}

TEST_F(WallItemsTest, LabelAnchorsLieBeyondTheFaceWithTheLargerCoordinate)
{
  TNetPath* h = Wall(0, 0, 100, 0);
  h->VentPosition = 30;
  h->DevicePosition = 25;
  h->UpdateGeometry();
  TDoublePoint p;
  // Face B lies at y = 2, so the vent's anchor is at 2 + 3 = 5 and the device's, 6 beyond the
  // face, at 8.
  h->GetLabelAnchor(ilWallVent, p);
  ExpectPoint(p, 30, 5); // equal X: the face with the larger Y, 3 beyond
  h->GetLabelAnchor(ilWallDevice, p);
  ExpectPoint(p, 25, 8);
  // A label kind the wall does not place must leave the caller's point untouched; -7 makes any
  // write visible.
  p = DoublePoint(-7, -7);
  h->GetLabelAnchor(ilLine, p);
  ExpectPoint(p, -7, -7);
  ExpectPoint(h->VentLabel->GetAnchor(), 30, 5);

  // On a vertical wall the faces differ in X, so the one at x = 2 is taken and the anchor lies at
  // x = 5.
  TNetPath* v = Wall(0, 0, 0, 100);
  v->VentPosition = 40;
  v->UpdateGeometry();
  v->GetLabelAnchor(ilWallVent, p);
  ExpectPoint(p, 5, 40);
}

TEST_F(WallItemsTest, FlueOutlets)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->AddFlueOutlet();
  w->AddFlueOutlet();
  // Marks the second slot, so a third call that reset it would be noticed.
  w->Outlet2.Width = 9;
  w->AddFlueOutlet(); // both slots taken: nothing
  EXPECT_EQ(w->Outlet2.Width, 9);
  EXPECT_EQ(w->Outlet1.Enabled, 1);
  EXPECT_EQ(w->Outlet1.Position, 2);
  EXPECT_EQ(w->Outlet1.Depth, 4);
  EXPECT_EQ(w->Outlet1.EarthingDrainage, 1);
  w->UpdateGeometry();
  TDoublePoint c[4];
  // The corners start on face A at y = -2 and run away from the wall: position 2 plus width 4
  // gives x = 6, and depth 4 gives y = -6.
  w->GetFlueOutlet1Corners(c[0], c[1], c[2], c[3]);
  ExpectPoint(c[0], 2, -2);
  ExpectPoint(c[1], 6, -2);
  ExpectPoint(c[2], 6, -6);
  ExpectPoint(c[3], 2, -6);
  TDoublePoint centre;
  w->GetFlueOutlet1Centre(centre);
  ExpectPoint(centre, 4, -4);

  // Any non-null address will do to show that removal clears the link. This is not a real flue, so
  // RemoveFlueOutlet1 must not read through it.
  w->Outlet1.ConnectedFlue = reinterpret_cast<TBaca*>(w);
  w->RemoveFlueOutlet1();
  EXPECT_EQ(w->Outlet1.Enabled, 0);
  EXPECT_EQ(w->Outlet1.ConnectedFlue, nullptr);
  // The freed first slot is filled again although the second is still taken.
  w->AddFlueOutlet();
  EXPECT_EQ(w->Outlet1.Enabled, 1);
}

TEST_F(WallItemsTest, HitTestTakesItemsBeforeOpeningsBeforeTheWall)
{
  // One unit is two pixels on the bench engine.
  TNetPath* w = Wall(0, 0, 100, 0);
  TNetDoor* door = w->AddOpening(false, 20); // 40 to 60
  ASSERT_NE(door, nullptr);
  w->AddVent();
  w->VentPosition = 45;                // its box spans 42 to 48 over the door
  w->AddDevice(nullptr, wdGasAlarm);
  w->DevicePosition = 3;               // box 0 to 6 along, 2 to 6 below face A
  w->AddFlueOutlet1();                 // 2 to 6 along, 0 to 4 below face A
  Plan->Refresh();
  // Both ends are free: face A starts 2 before the node, so the outlet
  // spans x 0 to 4.

  struct Case {
    const char* Name;
    double X, Y;
    bool Hit;
    const char* Selected;
  };
  // The first and third points lie in two items at once, so they prove the order: x = 45 is inside
  // both vent and door, and y = -5 is inside both the outlet (-2 to -6) and the device (-4 to -8).
  // At y = -7 only the device is left.
  const Case cases[] = {
      {"vent over the door", 45, 0, true, "vent"},
      {"door", 55, 0, true, "opening"},
      {"outlet over the device", 2, -5, true, "outlet"},
      {"device", 1, -7, true, "device"},
      {"wall alone", 80, 1, true, "none"},
      {"nothing", 80, 10, false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // One wall serves all rows, so each call must also drop the selection of the row before;
    // otherwise "wall alone" would still report the device.
    EXPECT_EQ(w->HitTest(c.X, c.Y), c.Hit);
    const QString sel = w->VentSelected            ? "vent"
                        : w->Outlet1.Selected      ? "outlet"
                        : w->DeviceSelected        ? "device"
                        : w->SelectedOpening >= 0  ? "opening"
                                                   : "none";
    EXPECT_EQ(sel, QString(c.Selected));
  }
  EXPECT_EQ(Plan->GetPathAt(55, 0), w);
  // Depends on the GetPathAt call just before, which selects the door again after the last row
  // left nothing selected.
  EXPECT_EQ(w->GetSelectedRegion(), &*door->Region);
  EXPECT_EQ(Plan->GetPathAt(80, 10), nullptr);

  // A balcony wall answers on its axis only and selects nothing.
  w->WallType = wtBalcony;
  EXPECT_TRUE(w->HitTest(45, 1.5));
  EXPECT_FALSE(w->HitTest(45, 4));
}

TEST_F(WallItemsTest, DeviceRegionsByKind)
{
  struct Case {
    const char* Name;
    uint8_t Kind, Side;
    double InX, InY, OutX, OutY;
  };
  // Side 0 puts the device below the axis, side 1 above. For the extinguishers the outside point
  // is the device's own position, 50, which falls in the gap between the circles.
  const Case cases[] = {
      {"box on face A", wdGasAlarm, 0, 50, -5, 50, 5},
      {"box on face B", wdCoAlarm, 1, 50, 5, 50, -5},
      {"riser vent circle", wdRiserVent, 0, 50, -10.5, 53.5, -4.5},
      {"extinguishers' circles", wdExtinguishers, 0, 47.9, -4.5, 50, -4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNetPath* w = Wall(0, 0, 100, 0);
    w->AddDevice(nullptr, c.Kind);
    w->DevicePosition = 50;
    w->DeviceSide = c.Side;
    Plan->Refresh();
    ASSERT_TRUE(w->DeviceRegion);
    // The region is held in device pixels, so the world points are converted before the test.
    const TPoint in = Bench.Engine.WorldToDevicePointXY(c.InX, c.InY);
    const TPoint out = Bench.Engine.WorldToDevicePointXY(c.OutX, c.OutY);
    EXPECT_TRUE(w->DeviceRegion->Contains(in.X, in.Y));
    EXPECT_FALSE(w->DeviceRegion->Contains(out.X, out.Y));
  }
}

TEST_F(WallItemsTest, OuterRunEndsAlongTheNearerOuterLine)
{
  TNetPath* w = Wall(0, 0, 100, 0);
  w->UpdateGeometry();
  struct Case {
    double X, Y;
    double PX, PY, E1X, E1Y, E2X, E2Y;
  };
  // The outer lines lie at y = 3 and y = -3, and the run goes 20 beyond each wall end. End 1 and
  // end 2 swap with the side: end 1 is at x = -20 on face B's line but at x = 120 on face A's.
  const Case cases[] = {
      {50, 10, 50, 3, -20, 3, 120, 3},    // face B's side: the other line lies below
      {50, -10, 50, -3, 120, -3, -20, -3}, // face A's side: the other line lies above
      {50, 0, 50, 3, -20, 3, 120, 3},     // a tie goes to face B's line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    TDoublePoint p = DoublePoint(c.X, c.Y), e1, e2;
    w->GetOuterRunEnd1(p, e1);
    ExpectPoint(p, c.PX, c.PY);
    // The first call moved p onto the outer line, so the start point is restored; otherwise the
    // tie at y = 0 would reach the second call as y = 3.
    p = DoublePoint(c.X, c.Y);
    w->GetOuterRunEnd2(p, e2);
    ExpectPoint(e1, c.E1X, c.E1Y);
    ExpectPoint(e2, c.E2X, c.E2Y);
  }
}

} // namespace

namespace {

TEST_F(WallItemsTest, ARoofVentBelongsToTheRoomOnItsSide)
{
  // Two rooms on either side of the wall from (0, 0) to (100, 0).
  TNetRegion* below = Region({{0, 0}, {100, 0}, {100, -50}, {0, -50}});
  TNetRegion* above = Region({{0, 0}, {0, 50}, {100, 50}, {100, 0}});
  TNetPath* shared = below->Paths.front();
  // Both rooms must hold the very same wall object, or a device on it could not pass from one to
  // the other.
  ASSERT_NE(std::find(above->Paths.begin(), above->Paths.end(), shared), above->Paths.end());
  shared->AddDevice(nullptr, wdRiserVent);
  shared->DevicePosition = 50;
  Plan->Refresh();
  IPlanRegion* a = above;
  IPlanRegion* b = below;
  for (const uint8_t side : {0, 1}) {
    SCOPED_TRACE(side);
    shared->DeviceSide = side;
    // Unequal answers mean exactly one room has the vent; which side number means which room is
    // left open. There is no Refresh after the change, so the answer has to follow DeviceSide
    // directly.
    EXPECT_NE(a->HasRoofVent(), b->HasRoofVent()) << "one side only";
  }
  const bool aboveBefore = a->HasRoofVent();
  shared->DeviceSide = shared->DeviceSide == 0 ? 1 : 0;
  EXPECT_NE(a->HasRoofVent(), aboveBefore) << "the other side takes it";
  // A gas alarm is not a roof vent.
  shared->DeviceKind = wdGasAlarm;
  EXPECT_FALSE(a->HasRoofVent());
  EXPECT_FALSE(b->HasRoofVent());
  EXPECT_TRUE(a->HasGasAlarm() || b->HasGasAlarm());
}

} // namespace
