#pragma once
// A small project and plan for the network's tests: the project answers the
// plan by elevation band and storey id; the plan is a real plan whose rooms
// answer for points inside their rectangles.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstring>
#include <memory>
#include <vector>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRTypes.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "platform/Stream.h"

/// A plan whose rooms and units contain the points of their rectangles.
class FakeNetPlan : public TNet {
public:
  FakeNetPlan() : TNet(nullptr, nullptr, 1) {}
  /// Rectangle of each region of Rooms and Units, by region.
  std::vector<std::pair<IPlanRegion*, TDoubleRect>> Areas;

  TNetPath* Wall(double X1, double Y1, double X2, double Y2)
  {
    TNetPoint* a = AddNode(DoublePoint(X1, Y1));
    TNetPoint* b = AddNode(DoublePoint(X2, Y2));
    TNetPath* w = AddPath(a, b, 0);
    Refresh();
    return w;
  }
  /// A room of Kind over the rectangle bounded by the given walls.
  TNetRegion* Room(uint8_t Kind, const TDoubleRect& R, const std::vector<TNetPath*>& Walls)
  {
    auto room = std::make_unique<TNetRegion>(this);
    room->Kind = Kind;
    for (TNetPath* w : Walls)
      room->Paths.push_back(w);
    Areas.push_back({room.get(), R});
    Rooms.push_back(std::move(room));
    return Rooms.back().get();
  }
  IPlanRegion* GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List) override
  {
    std::vector<IPlanRegion*> rooms = PlanRooms();
    const std::vector<IPlanRegion*>& list = List ? *List : rooms;
    for (IPlanRegion* r : list)
      for (const auto& [region, rect] : Areas)
        if (region == r && P.X >= rect.Left && P.X <= rect.Right && P.Y >= rect.Top && P.Y <= rect.Bottom)
          return r;
    return nullptr;
  }
};

/// A project of storey plans, each with an elevation band and an id.
struct FakeNetProject : IPlanProject {
  long double Scale = 50.0L;
  bool LiveLine = false;
  struct TStorey {
    FakeNetPlan* Plan;
    double Bottom, Top;
  };
  std::vector<TStorey> Storeys;

  long double LengthScale() const override { return Scale; }
  bool PlanOption(TPlanOption) const override { return false; }
  IPlanNetwork* Network() const override { return nullptr; }
  IPlan* NetAtElevation(bool LowestForBelow, double Z) const override
  {
    for (const TStorey& s : Storeys)
      if (s.Bottom <= Z && Z < s.Top)
        return s.Plan;
    if (LowestForBelow && !Storeys.empty() && Z < Storeys.front().Bottom)
      return Storeys.front().Plan;
    return nullptr;
  }
  IPlan* NetById(int32_t Id) const override
  {
    for (const TStorey& s : Storeys)
      if (s.Plan->PlanId() == Id)
        return s.Plan;
    return nullptr;
  }
  std::vector<IPlan*> ProjectPlans() const override
  {
    std::vector<IPlan*> l;
    for (const TStorey& s : Storeys)
      l.push_back(s.Plan);
    return l;
  }
  bool StartsFromLiveLine() const override { return LiveLine; }
  // Calculation values: individual heating, 3.5 m³/h per unit.
  int32_t Column = 3;
  double UnitFlow = 3.5;
  bool Addition = false;
  bool Detached = false;
  bool DifferenceOnly = false;
  int32_t ConsumptionColumn() const override { return Column; }
  double UnitDesignFlow() const override { return UnitFlow; }
  bool IsAdditionProject() const override { return Addition; }
  bool IsDetachedHouse() const override { return Detached; }
  bool InnerLimitDifferenceOnly() const override { return DifferenceOnly; }
  // Design settings.
  double RiserLimit = 1.0;
  int32_t SmallestSize = 2;
  int32_t LargestSize = 7;
  double DesignRiserLossLimit() const override { return RiserLimit; }
  int32_t DesignSmallestRiserSize() const override { return SmallestSize; }
  int32_t DesignLargestSize() const override { return LargestSize; }
};

/// Little-endian bytes written by hand, the way a record lays them out.
struct Bytes {
  QByteArray Data;
  Bytes& B(uint8_t V)
  {
    Data.append(static_cast<char>(V));
    return *this;
  }
  Bytes& I(int32_t V)
  {
    char b[4];
    std::memcpy(b, &V, 4);
    Data.append(b, 4);
    return *this;
  }
  Bytes& D(double V)
  {
    char b[8];
    std::memcpy(b, &V, 8);
    Data.append(b, 8);
    return *this;
  }
  /// cp1254 text (ASCII here) and its NUL.
  Bytes& S(const char* Text)
  {
    Data.append(Text);
    Data.append('\0');
    return *this;
  }
  Bytes& Raw(const QByteArray& More)
  {
    Data.append(More);
    return *this;
  }
};

/// The bytes a writer puts into a fresh stream.
template <class F>
QByteArray Written(F&& Write)
{
  TMemoryStream s;
  Write(s);
  return s.Bytes();
}

/// A network without a drawing, on a one-storey fake project (storey id 7,
/// band 0 to 100) with one plan of four walls round a 40 x 30 room.
struct NetworkFixture : ::testing::Test {
  FakeNetProject Project;
  std::unique_ptr<FakeNetPlan> Plan = std::make_unique<FakeNetPlan>();
  std::unique_ptr<TPipe> Net = std::make_unique<TPipe>(nullptr, nullptr, 1);

  NetworkFixture()
  {
    Plan->SetPlanId(7);
    Project.Storeys.push_back({Plan.get(), 0, 100});
    Net->Project = &Project;
  }
  ~NetworkFixture() override { Net.reset(); }
  TPipeKnot* Knot(double X, double Y, double Z = 0) { return Net->AddKnot(DoublePoint(X, Y), Z); }
  TPipePath* Path(TPipeKnot* A, TPipeKnot* B) { return Net->AddPath(A, B); }
  /// A segment on two new knots, made in this order.
  TPipePath* Segment(TDoublePoint A, TDoublePoint B)
  {
    TPipeKnot* a = Knot(A.X, A.Y, A.Z);
    TPipeKnot* b = Knot(B.X, B.Y, B.Z);
    return Path(a, b);
  }
};

/// A point's X and Y.
inline void ExpectAnchor(const TDoublePoint& P, double X, double Y)
{
  EXPECT_NEAR(P.X, X, 1e-9);
  EXPECT_NEAR(P.Y, Y, 1e-9);
}

/// A point's X and Y within 1e-4 (the library's offsets turn by its truncated pi).
inline void ExpectNear(const TDoublePoint& P, double X, double Y)
{
  EXPECT_NEAR(P.X, X, 1e-4);
  EXPECT_NEAR(P.Y, Y, 1e-4);
}
