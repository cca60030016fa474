// The service box laid out against its wall or around the start knot: its
// corners, the knot moved to its outlet, and the riser stub.

#include <gtest/gtest.h>

#include "model/devices/TPipeFittings.h"
#include "tests/model/network/NetworkFakes.h"

namespace {

struct ServiceBoxPlaceTest : NetworkFixture {
  TPipeKnot* Start = nullptr;
  ServiceBoxPlaceTest()
  {
    Start = Net->RootKnot = Knot(100, 50, 40);
  }
  TSBox* Box(uint8_t Model, uint8_t Outlet)
  {
    auto* b = static_cast<TSBox*>(Net->AddPart(std::make_unique<TSBox>(Net.get(), Model, Start)));
    b->Outlet = Outlet;
    b->UpdatePosition();
    return b;
  }
};

void ExpectPoints(const TDoublePointArr& Got, const TDoublePointArr& Want)
{
  ASSERT_EQ(Got.size(), Want.size());
  for (size_t i = 0; i < Got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Got[i].X, Want[i].X, 1e-9);
    EXPECT_NEAR(Got[i].Y, Want[i].Y, 1e-9);
    EXPECT_NEAR(Got[i].Z, Want[i].Z, 1e-9);
  }
}

TDoublePoint P(double X, double Y, double Z = 40) { return DoublePoint3D(X, Y, Z); }

TEST_F(ServiceBoxPlaceTest, WithoutAWallTheBoxStandsSquareAroundTheKnot)
{
  // The start knot at (100, 50), elevation 40; the plan has no wall.
  struct TCase {
    const char* Name;
    uint8_t Model, Outlet;
    TDoublePointArr Corners, Stub;
    const char* Text;
  };
  const TCase cases[] = {
      {"side outlet", 0, 2, {P(88, 50), P(98, 50), P(98, 56), P(88, 56)}, {P(98, 53), P(100, 50)}, "Yandan Ç."},
      {"side outlet 0", 0, 0, {P(88, 50), P(98, 50), P(98, 56), P(88, 56)}, {P(98, 53), P(98, 53), P(100, 50)},
       "Yandan Ç."},
      {"bottom outlet", 3, 1, {P(95, 42), P(105, 42), P(105, 48), P(95, 48)}, {P(100, 48), P(100, 50)}, "Alttan Ç."},
      {"bottom outlet 3", 0, 3, {P(95, 50), P(105, 50), P(105, 56), P(95, 56)}, {P(100, 50, 46), P(100, 50)},
       "Alttan Ç."},
      {"cabinet", 5, 2, {P(97, 52), P(103, 52), P(110, 58), P(90, 58)}, {P(100, 52), P(100, 50)}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->Clear();
    Start = Net->RootKnot = Knot(100, 50, 40);
    TSBox* b = Box(c.Model, c.Outlet);
    ASSERT_EQ(b->Wall, nullptr);
    ExpectPoints(b->GetCorners(), c.Corners);
    ExpectPoints(b->GetConnectionPoints(), c.Stub);
    EXPECT_EQ(b->GetOutletText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Start->X, 100);
    EXPECT_EQ(Start->Y, 50);
  }
  // The long form of a bottom outlet's stub steps down 5 beyond the front.
  Net->Clear();
  Start = Net->RootKnot = Knot(100, 50, 40);
  ExpectPoints(Box(0, 1)->GetConnectionPoints(false), {P(100, 43, 44), P(100, 43), P(100, 50)});
}

TEST_F(ServiceBoxPlaceTest, AgainstItsWallTheKnotMovesToTheOutlet)
{
  // A wall along y = 0, 4 thick: its room-side face at y = 2 starts at x = -2.
  // The box takes the face point 5 before the knot's foot (95, 2): WallOffset 97,
  // 10 along the face from x = 90 to 100 and 6 deep.
  struct TCase {
    const char* Name;
    uint8_t Model, Outlet;
    TDoublePointArr Corners, Stub;
    TDoublePoint Knot;
    double Top, Bottom;
  };
  const TCase cases[] = {
      {"side outlet 0", 0, 0, {P(90, 2), P(100, 2), P(100, 8), P(90, 8)}, {P(100, 5), P(102, 5), P(102, 3)},
       P(102, 3), 48, 36},
      {"bottom outlet", 0, 1, {P(90, 2), P(100, 2), P(100, 8), P(90, 8)}, {P(95, 8), P(95, 10)}, P(95, 10), 54, 42},
      {"bottom outlet 3", 0, 3, {P(90, 2), P(100, 2), P(100, 8), P(90, 8)}, {P(95, 3, 46), P(95, 3)}, P(95, 3), 54,
       42},
      // 20 off the wall, its front narrowed by 2 at each side; the knot 2 into the wall side.
      {"cabinet", 2, 2, {P(92, 22), P(98, 22), P(100, 28), P(90, 28)}, {P(95, 22), P(95, 20)}, P(95, 20), 43, 39},
  };
  Plan->Wall(0, 0, 200, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->Clear();
    Start = Net->RootKnot = Knot(100, 50, 40);
    // A riser straight up from the start knot follows it.
    TPipeKnot* top = Knot(100, 50, 90);
    Path(Start, top);
    TSBox* b = Box(c.Model, c.Outlet);
    ASSERT_NE(b->Wall, nullptr);
    EXPECT_DOUBLE_EQ(b->WallOffset, 97);
    ExpectPoints(b->GetCorners(), c.Corners);
    ExpectPoints(b->GetConnectionPoints(), c.Stub);
    ExpectPoints({Start->Position()}, {c.Knot});
    ExpectPoints({top->Position()}, {P(c.Knot.X, c.Knot.Y, 90)});
    EXPECT_DOUBLE_EQ(b->Top, c.Top);
    EXPECT_DOUBLE_EQ(b->Bottom, c.Bottom);
    // Placed again, the box stays where it is.
    b->UpdatePosition();
    ExpectPoints(b->GetCorners(), c.Corners);
    ExpectPoints({Start->Position()}, {c.Knot});
  }
}

}  // namespace
