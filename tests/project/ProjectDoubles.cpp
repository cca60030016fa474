#include "ProjectDoubles.h"

#include "cad/foundation/VRGeometry.h"

int FakePlan::Alive = 0;
int FakeNetwork::Alive = 0;

namespace {
class PlanClass : public TFigureClassOf<FakePlan, TFigureClass> {
public:
  PlanClass() : TFigureClassOf(QStringLiteral("TNet"), &TFigure::StaticClass()) {}
};
class NetworkClass : public TFigureClassOf<FakeNetwork, TFigureClass> {
public:
  NetworkClass() : TFigureClassOf(QStringLiteral("TPipe"), &TFigure::StaticClass()) {}
};

std::vector<IPlanRegion*> Pointers(const std::vector<std::unique_ptr<FakeRegion>>& List)
{
  std::vector<IPlanRegion*> out;
  for (const auto& r : List)
    out.push_back(r.get());
  return out;
}
}  // namespace

FakePlan::FakePlan(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  ++Alive;
}

FakePlan::~FakePlan() { --Alive; }

const TFigureClass& FakePlan::StaticClass()
{
  static const PlanClass cls;
  return cls;
}

FakeRegion* FakePlan::AddRegion(bool Unit, uint8_t Kind, const TDoubleRect& Bounds)
{
  auto r = std::make_unique<FakeRegion>();
  r->Kind = Kind;
  r->Bounds = Bounds;
  r->Owner = this;
  auto& list = Unit ? UnitRegions : RoomList;
  list.push_back(std::move(r));
  return list.back().get();
}

std::vector<IPlanRegion*> FakePlan::Rooms() { return Pointers(RoomList); }

std::vector<IPlanRegion*> FakePlan::Units() { return Pointers(UnitRegions); }

IPlanRegion* FakePlan::GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List)
{
  const std::vector<IPlanRegion*> rooms = List ? *List : Rooms();
  for (IPlanRegion* r : rooms)
    if (PtInDoubleRect(P, r->GetBoundsRect()))
      return r;
  return nullptr;
}

bool FakePlan::LandingHasStairs(IPlanRegion* Landing)
{
  return std::find(StairLandings.begin(), StairLandings.end(), Landing) != StairLandings.end();
}

FakeNetwork::FakeNetwork(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  ++Alive;
}

FakeNetwork::~FakeNetwork() { --Alive; }

const TFigureClass& FakeNetwork::StaticClass()
{
  static const NetworkClass cls;
  return cls;
}

FakeValve* FakeNetwork::AddValve(uint8_t Kind, uint8_t Unit)
{
  auto v = std::make_unique<FakeValve>();
  v->Kind = Kind;
  v->Unit = Unit;
  ValveList.push_back(std::move(v));
  return ValveList.back().get();
}

std::vector<IValve*> FakeNetwork::Valves()
{
  std::vector<IValve*> out;
  for (const auto& v : ValveList)
    out.push_back(v.get());
  return out;
}

IValve* FakeNetwork::FindValveOnPlan(const TDoublePoint& P, IPlan* Plan)
{
  for (const auto& v : ValveList)
    if (v->Plan == Plan && std::abs(v->Knot.X - P.X) <= 3 && std::abs(v->Knot.Y - P.Y) <= 3)
      return v.get();
  return nullptr;
}

void RegisterProjectDoubles()
{
  RegisterFigureClass(FakePlan::StaticClass());
  RegisterFigureClass(FakeNetwork::StaticClass());
}
