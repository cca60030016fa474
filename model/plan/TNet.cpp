/*
 * Holds one floor plan: it owns the nodes, walls, rooms, units, structural elements and stairs,
 * answers lookups by place or by wall, and keeps the derived wall geometry current. Walls refer to
 * nodes and rooms to walls by bare pointers, which fixes the order of teardown. After walls
 * change, Refresh renumbers them, updates offsets, geometry and joints, and then, unless BulkEdit
 * is set, unites the wall regions and updates the labels. The plan also works without a project or
 * a draw engine, with a default scale in the first case and no regions in the second.
 */
#include "model/plan/TNet.h"

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TWallTools.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "platform/FormatSettings.h"
#include "project/OxContext.h"
#include "project/TurkishSort.h"
#include "project/TKatInfo.h"
#include "project/TOxProjeData.h"

namespace {
/// The length scale when no project answers for it.
constexpr long double kDefaultLengthScale = 50.0L;
} // namespace

const TFigureClass& TNet::StaticClass()
{
  static const TClass cls;
  return cls;
}

TNet::TNet(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
  // A plan made while the project reads its file starts inactive.
  Inactive = OxContext::Global().Loading ? 1 : 0;
}

TNet::TNet(TLayer* ALayer, TVRDrawing* ADrawing, uint8_t AMode) : TNet(StaticClass(), ALayer, AMode, ADrawing)
{
  // Virtual calls do not reach a derived override during construction; the qualified name says
  // plainly which version runs.
  TNet::SetDefaults();
  if (Drawing) {
    Engine = Drawing->GetDrawEngine();
    WorkHeight = Drawing->WorkHeight();
    WorkWidth = Drawing->WorkWidth();
  }
  Refresh();
}

TNet::~TNet()
{
  // The walls take their labels out of InfoLabels on their way.
  ClearAll();
  InfoLabels.clear();
}

void TNet::SetDefaults()
{
  TFigure::SetDefaults();
  OnPlanChange = nullptr;
  ClearAll();
  SelKind = skWall;
  FillWalls = 0;
  InteriorThickness = 4.0;
  ExteriorThickness = 4.0;
  BoundaryThickness = 4.0;
  HitUnit = nullptr;
  HitOutline = nullptr;
  TopLevel = 0;
  BottomLevel = 0;
  RoomsSelectable = 1;
  ShowWallEnds = 1;
  MenuEnabled = 1;
  Grayed = 1;
  SitePlanMode = 0;
  ShowRoomLabels = 1;
  StairsStyle = 0;
  DetailDrawn = 0;
  HideUndefinedLabels = 0;
  StoredFlag93 = 0;
  DropRoomRect();
  Inactive = OxContext::Global().Loading ? 1 : 0;
  ArchitecturalView = 0;
  // One default point is left in SnapPoints rather than an empty list. The grid is emptied in the
  // same step so that the two do not disagree.
  SnapPoints.assign(1, TDoublePoint{});
  fSnapGrid.Clear();
  OwnKat = nullptr;
  BulkEdit = 0;
  OwnPipe = nullptr;
}

// ---------------------------------------------------------------------------
// Nodes and walls
// ---------------------------------------------------------------------------

TNetPoint* TNet::AddNode(const TDoublePoint& P)
{
  // Each node is allocated on its own, so its address survives growth of the list and walls can
  // keep pointing at it. A node already lying at P is not looked for.
  Nodes.push_back(std::make_unique<TNetPoint>(P));
  return Nodes.back().get();
}

TNetPath* TNet::AddPath(TNetPoint* Start, TNetPoint* End, uint8_t ExteriorMark)
{
  // Two nodes that are already joined get their existing wall back, and ExteriorMark is then
  // ignored.
  for (const auto& w : Paths)
    if (w->Connects(Start, End))
      return w.get();
  Paths.push_back(std::make_unique<TNetPath>(Start, End, ExteriorMark, this));
  Paths.back()->Index = static_cast<int32_t>(Paths.size()) - 1;
  FitColumns();
  return Paths.back().get();
}

void TNet::FindPathsAt(const TDoublePoint& P, std::vector<TNetPath*>& List) const
{
  // Ends are compared by place, not by node, so walls ending on separate nodes at the same point
  // are found as well. Hits are appended; List is not cleared first.
  for (const auto& w : Paths)
    if (SamePoint(w->StartPoint(), P) || SamePoint(w->EndPoint(), P))
      List.push_back(w.get());
}

void TNet::FindPathsAt(const TDoublePoint& P, const std::vector<TNetPath*>& Walls, std::vector<TNetPath*>& List)
{
  for (TNetPath* w : Walls)
    if (SamePoint(w->StartPoint(), P) || SamePoint(w->EndPoint(), P))
      List.push_back(w);
}

// Regions first, then walls, nodes, structural elements and stairs.
void TNet::ClearAll()
{
  SelIndex = 0;
  // Rooms point into Paths and walls into Nodes, so each list is emptied before the one it points
  // into.
  FreeRegions();
  Paths.clear();
  Nodes.clear();
  Structs.clear();
  Stairs.clear();
  WallsRegion.reset();
}

void TNet::FreeRegions()
{
  // A pending room rectangle points at a room.
  DropRoomRect();
  HitUnit = nullptr;
  HitOutline = nullptr;
  Rooms.clear();
  Units.clear();
  Outlines.clear();
  Outlines2.clear();
}

TNetPath* TNet::GetPathAt(double X, double Y)
{
  // Where walls overlap, the one that comes first in Paths is returned.
  for (const auto& w : Paths)
    if (w->HitTest(X, Y))
      return w.get();
  return nullptr;
}

TNetRegion* TNet::GetOtherRoomOfPath(const TNetRegion* Asking, const TNetPath* Wall) const
{
  // Asking is only compared, so null is allowed and gives the first room that has the wall.
  for (const auto& r : Rooms)
    if (r.get() != Asking && std::find(r->Paths.begin(), r->Paths.end(), Wall) != r->Paths.end())
      return r.get();
  return nullptr;
}

IPlanNetwork* TNet::PlanPipe() const
{
  // A network set on the plan itself goes before the project's; with neither, the result is null.
  if (OwnPipe)
    return OwnPipe;
  return Proje ? Proje->Network() : nullptr;
}

TVRDrawEngine* TNet::GetEngine() const
{
  // The drawing's present engine is preferred. The stored one serves a plan without a drawing, or
  // a drawing that has no engine at the moment.
  if (Drawing)
    if (TVRDrawEngine* e = Drawing->GetDrawEngine())
      return e;
  return Engine;
}

int32_t TNet::IndexOfNode(const TNetPoint* Node) const
{
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].get() == Node)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t TNet::IndexOfPath(const TNetPath* Wall) const
{
  for (size_t i = 0; i < Paths.size(); ++i)
    if (Paths[i].get() == Wall)
      return static_cast<int32_t>(i);
  // Code that stores SelIndex adds 1 to this result, so a wall that is not found turns into 0, the
  // value ClearAll sets.
  return -1;
}

TNetPath* TNet::GetNearestPath(const TDoublePoint& P) const
{
  TNetPath* best = nullptr;
  double bestDistance = 0;
  for (const auto& w : Paths) {
    if (w->WallType != wtNormal || w->IsArc)
      continue;
    const double d = DistanceToSegment(w->StartPoint(), w->EndPoint(), P);
    // A NaN taken as the first best would stay there, because no later distance compares as less
    // than NaN.
    if (!std::isfinite(d))
      continue;
    // The strict comparison keeps the earlier wall when two are equally near.
    if (!best || d < bestDistance) {
      best = w.get();
      bestDistance = d;
    }
  }
  return best;
}

long double TNet::LengthScale() const
{
  return Proje ? Proje->LengthScale() : kDefaultLengthScale;
}

void TNet::Refresh()
{
  // Adding or removing walls shifts their places in Paths, so the stored indexes are renewed
  // before the steps below run.
  for (size_t i = 0; i < Paths.size(); ++i)
    Paths[i]->Index = static_cast<int32_t>(i);
  UpdateWallOffsets();
  std::vector<TNetPath*> all;
  all.reserve(Paths.size());
  for (const auto& w : Paths)
    all.push_back(w.get());
  MarkFreeWalls(all);
  for (const auto& w : Paths)
    w->UpdateGeometry();
  UpdateJoints(true);
  // During a bulk edit the costly part is left out: offsets, geometry and joints are current, but
  // this call leaves the region and the labels as they were. A Refresh with BulkEdit off is needed
  // afterwards to bring them up to date.
  if (BulkEdit)
    return;
  BuildWallsRegion(GetEngine());
  for (const auto& w : Paths)
    w->UpdateLabels();
}

void TNet::BuildWallsRegion(TVRDrawEngine* AEngine)
{
  // Dropped before the test, so an inactive plan or one without an engine ends up with no region
  // instead of an old one.
  WallsRegion.reset();
  if (!Inactive && AEngine) {
    TRegion all;
    for (const auto& w : Paths) {
      w->UpdateRegions(*AEngine);
      // A wall can come out of UpdateRegions without a region and then adds nothing to the union.
      if (w->Region)
        all.CombineWith(*w->Region, rcOr);
    }
    WallsRegion = all;
  } else {
    // Regions of an earlier pass would answer hit tests with stale pixels.
    for (const auto& w : Paths)
      w->FreeRegions();
  }
}

// ---------------------------------------------------------------------------
// Figure operations
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TNet::Clone()
{
  // Nodes, walls, rooms and a set of thicknesses and display flags are carried over. Units,
  // outlines, structural elements and stairs are not.
  auto copy = std::make_unique<TNet>(Layer, Drawing, Mode);
  copy->Proje = Proje;
  copy->Engine = Engine;
  copy->ClearAll();
  for (const auto& n : Nodes)
    copy->AddNode(n->Point());
  for (const auto& w : Paths) {
    // Pointers are translated through indexes: the copy received its nodes in the same order, so a
    // wall between nodes 3 and 5 here joins nodes 3 and 5 there.
    const int32_t si = IndexOfNode(w->StartNode);
    const int32_t ei = IndexOfNode(w->EndNode);
    if (si < 0 || ei < 0)
      continue;
    TNetPath* c = copy->AddPath(copy->Nodes[si].get(), copy->Nodes[ei].get(), w->Exterior);
    c->StreetName = w->StreetName;
    c->OwnThickness = w->OwnThickness;
  }
  for (const auto& room : Rooms) {
    auto r = std::make_unique<TNetRegion>(copy.get());
    for (TNetPath* w : room->Paths) {
      // The same translation for walls; it relies on the copy holding its walls in this plan's
      // order.
      const int32_t wi = IndexOfPath(w);
      if (wi >= 0 && wi < static_cast<int32_t>(copy->Paths.size()))
        r->Paths.push_back(copy->Paths[wi].get());
    }
    copy->Rooms.push_back(std::move(r));
  }
  copy->InteriorThickness = InteriorThickness;
  copy->ExteriorThickness = ExteriorThickness;
  copy->BoundaryThickness = BoundaryThickness;
  copy->RoomsSelectable = RoomsSelectable;
  copy->ShowWallEnds = ShowWallEnds;
  copy->MenuEnabled = MenuEnabled;
  copy->Grayed = Grayed;
  copy->SitePlanMode = SitePlanMode;
  copy->ShowRoomLabels = ShowRoomLabels;
  copy->StoredFlag93 = StoredFlag93;
  return copy;
}

void TNet::FreeRegion() { Region.reset(); }

// ---------------------------------------------------------------------------
// The plan as the project reads and drives it
// ---------------------------------------------------------------------------

void TNet::SetElevations(double Top, double Bottom)
{
  TopLevel = Top;
  BottomLevel = Bottom;
}

void TNet::SetKat(TKatInfo* AKat)
{
  fKat = AKat;
  // Taking the plan off its storey with null also cuts the project, so LengthScale falls back to
  // 50 and PlanPipe to the plan's own network.
  Proje = AKat ? AKat->Project : nullptr;
}

namespace {
std::vector<IPlanRegion*> RegionPointers(const std::vector<std::unique_ptr<TNetRegion>>& List)
{
  // The pointers are borrowed from the plan and end with its regions: after FreeRegions a list
  // fetched earlier must not be used.
  std::vector<IPlanRegion*> out;
  out.reserve(List.size());
  for (const auto& r : List)
    out.push_back(r.get());
  return out;
}
} // namespace

std::vector<IPlanRegion*> TNet::PlanRooms() { return RegionPointers(Rooms); }

std::vector<IPlanRegion*> TNet::PlanUnits() { return RegionPointers(Units); }

IPlanRegion* TNet::GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List)
{
  // Null means the plan's own rooms, while an empty list finds nothing.
  if (!List)
    return GetRoomAt(P);
  // Null entries and regions of another type fail the cast and are passed over.
  for (IPlanRegion* r : *List)
    if (auto* region = dynamic_cast<TNetRegion*>(r); region && region->ContainsPoint(P.X, P.Y))
      return r;
  return nullptr;
}

TNetRegion* TNet::GetRoomAt(const TDoublePoint& P, const std::vector<TNetRegion*>* List)
{
  if (List) {
    for (TNetRegion* r : *List)
      if (r && r->ContainsPoint(P.X, P.Y))
        return r;
    return nullptr;
  }
  for (const auto& r : Rooms)
    if (r->ContainsPoint(P.X, P.Y))
      return r.get();
  return nullptr;
}

void TNet::GetRoomsOfWall(const TNetPath* Wall, TNetRegion*& A, TNetRegion*& B) const
{
  // The first room found goes to A and the second to B, where the search stops. A wall with a room
  // on one side only leaves B null, and one without rooms leaves both null.
  A = B = nullptr;
  for (const auto& r : Rooms)
    if (r->IndexOfPath(Wall) >= 0) {
      (A ? B : A) = r.get();
      if (B)
        return;
    }
}

void TNet::GetUnitsOfWall(const TNetPath* Wall, TNetRegion*& A, TNetRegion*& B) const
{
  A = B = nullptr;
  // Units are matched through OwnsPath, not through the wall list as rooms are; A and B are filled
  // in the same way.
  for (const auto& r : Units)
    if (r->OwnsPath(Wall)) {
      (A ? B : A) = r.get();
      if (B)
        return;
    }
}

void TNet::SetDefaultWallThicknesses(double UnitWall, double OuterWall, double InnerWall)
{
  // Only stores the values; no Refresh is made here.
  BoundaryThickness = UnitWall;
  ExteriorThickness = OuterWall;
  InteriorThickness = InnerWall;
}


QString TNet::GetUnitListText()
{
  QStringList entries;
  for (const auto& u : Units) {
    // Units without a number text add no entry, nor do those that are neither flat nor shop.
    if (u->UnitNumberText.isEmpty())
      continue;
    if (u->UnitKind == ukFlat) {
      entries << QStringLiteral("D:") + u->UnitNumberText;
    } else if (u->UnitKind == ukShop) {
      // Shop numbers above 9000 are shown without that offset: 9003 gives 3, while 9000 itself
      // stays. Text that is no number counts as 0.
      int32_t n = StrToIntDef(u->UnitNumberText, 0);
      if (n > 9000)
        n -= 9000;
      entries << QStringLiteral("DÜK:") + IntToStr(n);
    }
  }
  TurkishSort(entries);
  return entries.join(QLatin1Char(' ')).trimmed();
}

void TNet::PrepareAsSiteOutline()
{
  InteriorThickness = 8.0;
  // Each wall gets its own thickness besides the interior default. Refresh has to follow, because
  // the geometry and regions still come from the old values.
  for (const auto& w : Paths)
    w->OwnThickness = 8.0;
  Refresh();
}

// ---------------------------------------------------------------------------
// Number text
// ---------------------------------------------------------------------------

QString FormatNumber4(double Value)
{
  if (!std::isfinite(Value))
    return FloatToStr(Value);
  // Truncated in double precision: no integer conversion can overflow, and
  // adding 0.0 turns a negative zero into zero.
  const double t = std::trunc(Value * 10000.0) / 10000.0 + 0.0;
  // Cuts to four decimals, so 1.23456 gives 1.2345 and -0.00001 gives 0. The product can overflow
  // to infinity for an enormous Value, which is then written uncut.
  return FloatToStr(std::isfinite(t) ? t : Value);
}
