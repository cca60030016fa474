/*
 * Holds the parts of the plan and network doubles that take more than reading a field: creating
 * and finding their regions, valves and knots, storing the plan record, and building figures for
 * the isometric scheme and the flue sheet. RegisterProjectDoubles must run before the figure
 * factory can make either double by its registered name. Two pairs have to be kept in step:
 * SaveToStream writes the items that SetTag reads, and BuildIsoFigures numbers the groups that
 * IsoLabelOf looks up.
 */
#include "ProjectDoubles.h"

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRectangle.h"
#include "platform/Canvas.h"
#include "project/OxContext.h"

#include <cstring>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Stream.h"

int FakePlan::Alive = 0;
int FakeNetwork::Alive = 0;

namespace {
// Ties the name "TNet" to FakePlan, so the factory makes the double wherever that name is asked
// for.
class PlanClass : public TFigureClassOf<FakePlan, TFigureClass> {
public:
  PlanClass() : TFigureClassOf(QStringLiteral("TNet"), &TFigure::StaticClass()) {}
};
class NetworkClass : public TFigureClassOf<FakeNetwork, TFigureClass> {
public:
  NetworkClass() : TFigureClassOf(QStringLiteral("TPipe"), &TFigure::StaticClass()) {}
};

// Copies the addresses into a new list; the regions stay owned by List. The pointers outlast
// changes to the returned vector, but not the removal of a region.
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

// Built on first use, so registration does not depend on the order in which static objects are
// initialised.
const TFigureClass& FakePlan::StaticClass()
{
  static const PlanClass cls;
  return cls;
}

// The returned pointer stays valid when more regions are added, because the vector moves only the
// unique_ptr and not the region itself.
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

std::vector<IPlanRegion*> FakePlan::PlanRooms() { return Pointers(RoomList); }

std::vector<IPlanRegion*> FakePlan::PlanUnits() { return Pointers(UnitRegions); }

// A null List means the plan's own rooms, while an empty list finds nothing. Where regions
// overlap, the first in the list wins.
IPlanRegion* FakePlan::GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List)
{
  const std::vector<IPlanRegion*> rooms = List ? *List : PlanRooms();
  for (IPlanRegion* r : rooms)
    if (PtInDoubleRect(P, r->GetBoundsRect()))
      return r;
  return nullptr;
}

// Compares addresses, so a landing has stairs only if the test put that very region into
// StairLandings.
bool FakePlan::LandingHasStairs(IPlanRegion* Landing)
{
  return std::find(StairLandings.begin(), StairLandings.end(), Landing) != StairLandings.end();
}

// Replaces any earlier box and logs the elevation. It returns false whether or not a box was
// placed, so the result tells the caller nothing.
bool FakePlan::PlaceServiceBox(INetwork* Network, int32_t ElevationCm)
{
  auto* net = dynamic_cast<FakeNetwork*>(Network);
  if (net) {
    net->Box = std::make_unique<FakeBox>();
    net->Log.push_back(QStringLiteral("box at %1 cm").arg(ElevationCm));
  }
  return false;
}

void FakePlan::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  MaxX = MaxY = MinX = MinY = 0;
  for (int32_t i = 1; i <= PointCount; ++i) {
    const TDoublePoint p = GetPoint(i);
    // The first point replaces the zeros, so a plan away from the origin is not stretched to it:
    // (5,5) and (9,7) give minima of 5, not 0. Without points all four stay 0. Points count from
    // 1.
    MaxX = i == 1 ? p.X : std::max(MaxX, p.X);
    MaxY = i == 1 ? p.Y : std::max(MaxY, p.Y);
    MinX = i == 1 ? p.X : std::min(MinX, p.X);
    MinY = i == 1 ? p.Y : std::min(MinY, p.Y);
  }
}

void FakePlan::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  // Each item number written from here on needs its case in SetTag, with the same type. Fields not
  // written, such as PageHeight, are lost on saving.
  WriteTaggedInteger(20, Stream, Id);
  WriteTaggedString(180, Stream, PlanNameText);
  WriteTaggedDouble(220, Stream, Top);
  WriteTaggedDouble(221, Stream, Bottom);
  WriteTaggedDouble(224, Stream, StairLow);
  WriteTaggedDouble(225, Stream, StairHigh);
  WriteTaggedDouble(226, Stream, Slab);
  WriteTaggedString(181, Stream, UnitList);
  WriteTaggedByte(99, Stream, Damaged);
}

void FakePlan::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Copies the bytes instead of casting the pointer, since the value in a stream buffer need not
  // be aligned for a double.
  auto d = [Value] {
    double v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  switch (Tag) {
  case 20: std::memcpy(&Id, Value, sizeof Id); break;
  // Reads up to the first zero byte and ignores Size, so the text must be zero-terminated. It is
  // decoded with code page 1254.
  case 180: PlanNameText = AnsiToWideCP(QByteArray(static_cast<const char*>(Value)), 1254); break;
  case 181: UnitList = AnsiToWideCP(QByteArray(static_cast<const char*>(Value)), 1254); break;
  case 220: Top = d(); break;
  case 221: Bottom = d(); break;
  case 224: StairLow = d(); break;
  case 225: StairHigh = d(); break;
  case 226: Slab = d(); break;
  case 99:
    // An undamaged plan saves 0 here and loads normally; only 1 raises the error.
    if (*static_cast<const uint8_t*>(Value) == 1)
      throw EStreamError(QStringLiteral("damaged plan record"));
    break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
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

// Takes the first valve on the same plan within 3 in X and in Y, limits included; height is
// ignored. A knot at X 10 is found from 13 but not from 13.1.
IValve* FakeNetwork::FindValveOnPlan(const TDoublePoint& P, IPlan* Plan)
{
  for (const auto& v : ValveList)
    if (v->Plan == Plan && std::abs(v->Knot.X - P.X) <= 3 && std::abs(v->Knot.Y - P.Y) <= 3)
      return v.get();
  return nullptr;
}

// Despite the name nothing is sorted: meters come in the order they were added, so a test adds
// them in the order it wants.
std::vector<IMeter*> FakeNetwork::GetCountersSorted()
{
  std::vector<IMeter*> out;
  for (const auto& m : MeterList)
    out.push_back(m.get());
  return out;
}

FakeKnot* FakeNetwork::AddKnot(const TDoublePoint& P)
{
  Knots.push_back(std::make_unique<FakeKnot>(P));
  return Knots.back().get();
}

// Only logs the copy, for example "(1,2,0)>(3,4,0) on -" when no plan is given. Both knots must be
// non-null.
void FakeNetwork::CopyBranchTo(IPipeKnot* From, IPipeKnot* To, IPlan* Plan)
{
  const auto name = [](IPipeKnot* k) {
    const TDoublePoint p = k->Position();
    return QStringLiteral("(%1,%2,%3)").arg(p.X).arg(p.Y).arg(p.Z);
  };
  Copies.push_back(name(From) + QStringLiteral(">") + name(To) + QStringLiteral(" on ") +
                   (Plan ? Plan->PlanName() : QStringLiteral("-")));
}

IPipeKnot* FakeNetwork::FindKnotAt(const TDoublePoint& P)
{
  for (const auto& k : Knots)
    if (std::abs(k->At.X - P.X) < 0.001 && std::abs(k->At.Y - P.Y) < 0.001 && std::abs(k->At.Z - P.Z) < 0.001)
      return k.get();
  return nullptr;
}

// The knot is owned by Knots; Entries only refers to it.
IPipeKnot* FakeNetwork::AddEntryKnot(const TDoublePoint& P, bool)
{
  FakeKnot* k = AddKnot(P);
  Entries.push_back(k);
  return k;
}

void RegisterProjectDoubles()
{
  RegisterFigureClass(FakePlan::StaticClass());
  RegisterFigureClass(FakeNetwork::StaticClass());
}

void FakeNetwork::BuildIsoFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List,
                                  const TDoublePoint& Origin, bool, double& Width, double& Height)
{
  Width = IsoWidth;
  Height = IsoHeight;
  for (size_t i = 0; i < IsoLabels.size(); ++i) {
    const TDoubleRect& r = IsoLabels[i].Box;
    auto group = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
    group->AddFigure(std::make_unique<TRectangle>(1, r.Left, r.Top, r.Right, r.Bottom, psSolid, clBlack, bsClear,
                                                  clWhite, D.GetLayer(0), 1, &D));
    group->UpdateOutline();
    // Numbers the groups from 1, so that 0 can mean a figure that is not a label. The outline
    // rectangle added below gets no number.
    group->SetUserValue1(static_cast<int32_t>(i) + 1);
    List.push_back(std::move(group));
  }
  // A scheme without size has no outline, but its label groups have already been added. Origin
  // shifts only the outline; the labels stay at their own boxes.
  if (IsoWidth <= 0 || IsoHeight <= 0)
    return;
  List.push_back(std::make_unique<TRectangle>(1, Origin.X, Origin.Y, Origin.X + IsoWidth, Origin.Y + IsoHeight,
                                              psSolid, clBlack, bsClear, clWhite, D.GetLayer(0), 1, &D));
}

bool FakeNetwork::IsoLabelOf(const TFigure& Group, TLabelBox& Label)
{
  // Undoes the numbering of BuildIsoFigures: group 1 is entry 0. A figure without a valid number
  // is refused and Label is left as it was.
  const int32_t index = Group.UserValue1() - 1;
  if (index < 0 || index >= static_cast<int32_t>(IsoLabels.size()))
    return false;
  Label = IsoLabels[static_cast<size_t>(index)];
  return true;
}

void FakePlan::AddWallPolyline(const TDoublePointArr& Points)
{
  WallRuns.push_back(Points);
  // Each run overwrites the points from number 1 on, so GetBounds follows the latest run alone,
  // while WallRuns keeps all of them.
  for (size_t i = 0; i < Points.size(); ++i)
    SetPoint(static_cast<int32_t>(i) + 1, Points[i]);
  PointCount = static_cast<int32_t>(Points.size());
}

void FakeNetwork::PrepareStoreySheet(IPlan* Plan, double, double, INetwork&)
{
  // Reads the global context at the moment of the call, which proves that the caller set both
  // values before preparing the sheet.
  SheetCopies << QStringLiteral("output %1 lookup %2")
                     .arg(OxContext::Global().OutputCopy)
                     .arg(OxContext::Global().NetByIdOverride == Plan ? QStringLiteral("plan")
                                                                        : QStringLiteral("other"));
}

void FakeNetwork::GetFlueReport(TVRDrawing& D, QStringList& Lines, std::vector<std::unique_ptr<TFigure>>& Figures)
{
  // Replaces the lines but appends to the figures already in the list.
  Lines = FlueLines;
  for (const auto& [w, h] : FlueFigureSizes)
    Figures.push_back(std::make_unique<TRectangle>(1, 0, 0, w, h, psSolid, clBlack, bsClear, clWhite, D.GetLayer(0), 1,
                                                   &D));
}
