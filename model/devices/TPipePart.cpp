/*
 * Carries the behaviour shared by parts on the network: binding to a plan and wall, owning note
 * labels, allocating from pools, answering room questions and working out places along a wall.
 * Construction copies the segment's knots and then looks up the plan by elevation and the wall by
 * nearness; later rebinding replaces Net and Wall. Room queries call UpdatePosition first, because
 * they test Position, which derived classes keep current. Knots, segment, plan and wall are plain
 * pointers that the part does not own, while labels are owned here and also listed in the
 * network's captions, so both lists must change together.
 */
#include "model/devices/TPipePart.h"

#include <algorithm>
#include <cmath>

#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TText.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/network/TBlockPool.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"

namespace {
/// Room kind of gardens.
constexpr uint8_t kGardenKind = 35;
/// Distance from a door (metres) within which a part counts as near the room.
constexpr double kNearDoorMetres = 5.0;

// Gives nullptr for a null region as well as for one that is not a TNetRegion, so callers need
// only one test.
TNetRegion* AsRegion(IPlanRegion* R) { return dynamic_cast<TNetRegion*>(R); }

/// The plan's rooms as the plan's query takes them.
std::vector<IPlanRegion*> OneRegion(IPlanRegion* R) { return std::vector<IPlanRegion*>{R}; }

/// R's region of the plan contains P.
bool RegionContains(TNet* Plan, IPlanRegion* R, const TDoublePoint& P)
{
  if (!Plan || !R)
    return false;
  const std::vector<IPlanRegion*> list = OneRegion(R);
  return Plan->GetRegionAt(P, &list) == R;
}

/// Adds the region's walls and the walls of the regions it contains.
void CollectRoomWalls(TNetRegion* Room, std::vector<TNetPath*>& Walls)
{
  // Skips null walls and walls already collected, since a room and its inner regions can share
  // one. Only one level of Holes is followed.
  auto add = [&Walls](TNetPath* w) {
    if (w && std::find(Walls.begin(), Walls.end(), w) == Walls.end())
      Walls.push_back(w);
  };
  for (TNetPath* w : Room->Paths)
    add(w);
  for (TNetRegion* inner : Room->Holes)
    if (inner)
      for (TNetPath* w : inner->Paths)
        add(w);
}
} // namespace

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

TPipePart::TPipePart(TPipe* ANet, TPipePath* APath) : Pipe(ANet), Path(APath)
{
  if (APath) {
    Knots = {APath->Knot1, APath->Knot2};
    StartKnot = APath->Knot1;
    EndKnot = APath->Knot2;
  }
  // Virtual calls made during construction reach the base GetKnot and SetWall, so this binds by
  // EndKnot even for a class that overrides GetKnot. Without a segment EndKnot is still null and
  // nothing is bound.
  BindPlanAndWall();
}

TPipePart::~TPipePart() { FreeLabels(); }

// ---------------------------------------------------------------------------
// Where parts live
// ---------------------------------------------------------------------------

namespace {

// One pool for each size in whole cache lines up to kLargestPooled; a part
// class larger than that takes its objects from the heap. Like the knots'
// and segments' pools, they are never destroyed.
constexpr size_t kLargestPooled = 2048;
constexpr size_t kPartPools = kLargestPooled / TBlockPool::LineBytes;

TBlockPool* PartPool(std::size_t Size)
{
  if (!TBlockPool::Pooling || Size == 0 || Size > kLargestPooled)
    return nullptr;
  // Built once on first use and never freed, so a part deleted late in the program's shutdown
  // still finds its pool.
  static TBlockPool* const* const pools = [] {
    auto** made = new TBlockPool*[kPartPools];
    for (size_t i = 0; i < kPartPools; ++i)
      made[i] = new TBlockPool((i + 1) * TBlockPool::LineBytes);
    return made;
  }();
  // Sizes round up to whole lines: 1 to LineBytes bytes give index 0, LineBytes + 1 gives index 1.
  // Size 0 was turned away above, where the subtraction would wrap.
  return pools[(Size - 1) / TBlockPool::LineBytes];
}

} // namespace

void* TPipePart::operator new(std::size_t Size)
{
  TBlockPool* pool = PartPool(Size);
  return pool ? pool->Allocate() : ::operator new(Size);
}

// The virtual destructor makes Size that of the object's real class, so PartPool picks the same
// pool, or the heap, that operator new used.
void TPipePart::operator delete(void* P, std::size_t Size) noexcept
{
  if (TBlockPool* pool = PartPool(Size))
    pool->Free(P);
  else
    ::operator delete(P);
}

void TPipePart::FreeLabels()
{
  // The captions hold raw pointers to these labels, so each is taken out before clear destroys it.
  for (auto& l : Labels)
    if (Pipe)
      Pipe->RemoveCaption(l.get());
  Labels.clear();
}

TInfoLabel* TPipePart::AddLabel()
{
  auto label = std::make_unique<TInfoLabel>(true);
  label->Attach(nullptr, Pipe, this, ilPart);
  // Taken before the label joins Labels, so numbering starts at 0 and matches the index in the
  // list.
  label->LabelNumber = NextLabelNumber();
  TInfoLabel* raw = label.get();
  Labels.push_back(std::move(label));
  if (Pipe)
    Pipe->AddCaption(raw);
  return raw;
}

void TPipePart::BindPlanAndWall(bool BelowLowestToo)
{
  TPipeKnot* k = GetKnot();
  if (!Pipe || !k)
    return;
  TNet* plan = Pipe->PlanAtElevation(k->Z, BelowLowestToo);
  if (!plan)
    return;
  // When no plan or wall is found, the earlier binding stays as it was.
  if (TNetPath* w = plan->GetNearestPath(k->Position()))
    SetWall(plan, w);
}

// ---------------------------------------------------------------------------
// Virtual operations
// ---------------------------------------------------------------------------

void TPipePart::ForgetKnot(const TPipeKnot* Knot)
{
  // The slots are nulled, not erased, so Knots keeps its size and order and its readers must
  // expect null entries.
  for (auto& k : Knots)
    if (k == Knot)
      k = nullptr;
  if (StartKnot == Knot)
    StartKnot = nullptr;
  if (EndKnot == Knot)
    EndKnot = nullptr;
}

void TPipePart::GetSelectionPoint(TDoublePoint& P)
{
  if (TPipeKnot* k = GetKnot())
    P = k->Position();
}

void TPipePart::Draw(TVRDrawEngine& Engine, bool Greyed, bool Pass, uint8_t Mode)
{
  if (Mode != 0 || !Pass)
    return;
  for (auto& l : Labels)
    l->Draw(Engine, Greyed);
}

bool TPipePart::HitTest(double X, double Y)
{
  return SymbolRegion && Pipe && Pipe->PointInRegion(*SymbolRegion, X, Y);
}

bool TPipePart::HitTestPixel(int32_t X, int32_t Y) { return SelectRegion && SelectRegion->Contains(X, Y); }

void TPipePart::SetWall(TNet* Plan, TNetPath* AWall)
{
  Net = Plan;
  Wall = AWall;
}

void TPipePart::GetLabelPoint(int32_t Number, int32_t, TDoublePoint& P)
{
  // For other numbers X and Y stay as the caller passed them; only Z is replaced.
  if (Number == 0)
    P = Position;
  if (StartKnot)
    P.Z = StartKnot->Z;
}

void TPipePart::GetIsoLabelPoint(TVRDrawing*, TDoublePoint& P)
{
  if (TPipeKnot* k = GetKnot())
    P = k->Position();
}

void TPipePart::RebindNet(TNet* APlan)
{
  // The index must be read before Net changes, and the old plan must still be alive for it. If the
  // wall had index 7 and the new plan has 5 paths, the part ends without a wall.
  const int32_t index = (Net && Wall) ? Net->IndexOfPath(Wall) : -1;
  Net = APlan;
  // A wall of the freed plan must not stay: without the same index in the
  // new plan the part has no wall.
  if (APlan && index >= 0 && index < static_cast<int32_t>(APlan->Paths.size()))
    Wall = APlan->Paths[static_cast<size_t>(index)].get();
  else
    Wall = nullptr;
}

bool TPipePart::ProjectHasQuakeSensor()
{
  if (!Pipe || !Pipe->Project)
    return false;
  for (IPlan* p : Pipe->Project->ProjectPlans())
    if (auto* plan = dynamic_cast<TNet*>(p))
      for (const auto& w : plan->Paths)
        if (w->HasEarthquakeSensor())
          return true;
  return false;
}

// ---------------------------------------------------------------------------
// Rooms and walls
// ---------------------------------------------------------------------------

IPlanRegion* TPipePart::GetRoom()
{
  UpdatePosition();
  // A plan that is not shown gives no room, so IsInOpenArea then answers true for the part.
  if (!Net || (Pipe && Pipe->Project && !Pipe->Project->IsPlanShown(Net)))
    return nullptr;
  return Net->GetRegionAt(Position, nullptr);
}

IPlanRegion* TPipePart::GetUnit()
{
  UpdatePosition();
  if (!Net || (Pipe && Pipe->Project && !Pipe->Project->IsPlanShown(Net)))
    return nullptr;
  const std::vector<IPlanRegion*> units = Net->PlanUnits();
  return Net->GetRegionAt(Position, &units);
}

QString TPipePart::GetRoomName()
{
  TNetRegion* r = AsRegion(GetRoom());
  return r ? r->GetCaption() : QString();
}

bool TPipePart::IsInOpenArea()
{
  if (!Net)
    return true;
  IPlanRegion* r = GetRoom();
  return !r || r->RoomKind() == kGardenKind || r->HasBalconyWall();
}

bool TPipePart::IsInOrNearRoom(IPlanRegion* Room)
{
  TNetRegion* given = AsRegion(Room);
  if (!given)
    return false;
  // GetRoom also refreshes Position, so it has to run before the containment test below.
  IPlanRegion* own = GetRoom();
  std::vector<TNetPath*> walls;
  CollectRoomWalls(given, walls);
  if (RegionContains(Net, Room, Position))
    return true;
  auto hasDoor = [](const TNetPath* w) { return w->HasDoor(); };

  bool gardenAround = false;
  if (own && own->RoomKind() == kGardenKind && Net) {
    // The garden contains the given room: both ends of the room's diagonal,
    // pulled in by 0.5, lie in the garden.
    const TDoubleRect b = Room->GetBoundsRect();
    TDoublePoint a = DoublePoint(b.Left, b.Top);
    TDoublePoint c = DoublePoint(b.Right, b.Bottom);
    ShortenSegment(a, c, 0.5);
    gardenAround = RegionContains(Net, own, a) && RegionContains(Net, own, c);
  }
  // Outside any room, or in a garden around the given one, nearness is measured to the room's
  // doors. A part in another room instead needs a door in a wall common to both rooms.
  if (!own || gardenAround) {
    if (!Wall || !Net || given->Plan != Net)
      return false;
    // Walking starts at the part's foot on its own wall. A door in that same wall is measured
    // straight; other doors go through WalkDistance.
    TDoublePoint foot = PerpendicularFoot(Wall->StartPoint(), Wall->EndPoint(), Position);
    const double scale = Pipe ? Pipe->LengthScale() : 50.0;
    for (TNetPath* w : walls) {
      if (!hasDoor(w))
        continue;
      for (const auto& d : w->Openings) {
        if (d->Window)
          continue;
        const TDoublePoint mid = MidPoint(d->AxisStart, d->AxisEnd);
        const double dist =
            (w == Wall) ? PointDistance(foot, mid, true) : given->WalkDistance(foot, Wall, w, mid);
        // Drawing units become metres through the scale: at 50, 99 units are 4.95 m and count as
        // near, while 100 units are exactly 5 m and do not.
        if (dist * scale / 1000.0 < kNearDoorMetres)
          return true;
      }
    }
    return false;
  }
  TNetRegion* ownRegion = AsRegion(own);
  if (!ownRegion)
    return false;
  for (TNetPath* w : walls)
    if (hasDoor(w) && ownRegion->OwnsPath(w))
      return true;
  return false;
}

void TPipePart::PlaceAgainstWall(double Distance)
{
  if (!Wall || !EndKnot)
    return;
  const TDoublePoint knot = EndKnot->Position();
  TDoublePoint f1a = Wall->FaceAStart, f1b = Wall->FaceAEnd;
  TDoublePoint f2a = Wall->FaceBStart, f2b = Wall->FaceBEnd;
  const TDoublePoint p1 = PerpendicularFoot(f1a, f1b, knot);
  const TDoublePoint p2 = PerpendicularFoot(f2a, f2b, knot);
  const double d1 = PointDistance(knot, p1, true);
  const double d2 = PointDistance(knot, p2, true);
  // A tie goes to face B. WallSide is 1 for face B and 0 for face A, and WallOffset below is
  // measured from the start of the chosen face.
  WallSide = d2 <= d1 ? 1 : 0;
  TDoublePoint fa = WallSide ? f2a : f1a;
  TDoublePoint fb = WallSide ? f2b : f1b;
  const TDoublePoint foot = WallSide ? p2 : p1;

  // The run direction: a vertical segment takes the segment that feeds it.
  const TPipePath* run = Path;
  if (Path && Pipe && SamePoint(Path->Knot1->Position(), Path->Knot2->Position())) {
    for (const auto& p : Pipe->Paths)
      if (std::find(p->Downstream.begin(), p->Downstream.end(), Path) != p->Downstream.end()) {
        run = p.get();
        break;
      }
  }
  bool towardSecond = true;
  if (run) {
    const double ds = PointDistance(run->GetStartKnot()->Position(), fa, true);
    const double de = PointDistance(run->GetEndKnot()->Position(), fa, true);
    // The body moves the way the run goes along the face: with the run's start 10 from fa and its
    // end 30, it heads for fb. Equal distances also head for fb.
    towardSecond = !(de < ds);
  }
  TDoublePoint sa = fa, sb = fb;
  ShortenSegment(sa, sb, 4.0);
  // A target beyond the shortened face is set back from that end instead. On a face 100 long with
  // the foot at 95 and Distance 10, the target passes the limit at 96, so the body goes to 86 and
  // WallOffset becomes 86.
  TDoublePoint target = MoveTowards(foot, towardSecond ? fb : fa, Distance);
  if (!PointOnSegment(sa, sb, target, 0, 1.0))
    target = towardSecond ? MoveTowards(sb, sa, Distance) : MoveTowards(sa, sb, Distance);
  WallOffset = PointDistance(target, fa, true);
}

void TPipePart::GetSideLabelPoint(TDoublePoint& P) const
{
  if (!StartKnot || !EndKnot)
    return;
  const TDoublePoint s = StartKnot->Position();
  const TDoublePoint e = EndKnot->Position();
  // Reversing a horizontal or vertical line flips the sign: (0,0) to (10,0) gives 2 and the way
  // back gives -2. The anchor then lies 4 units back from the end of the offset line.
  const double side = (s.X > e.X || e.Y > s.Y) ? -2.0 : 2.0;
  TDoublePoint os, oe;
  OffsetSegment(s, e, os, oe, side);
  P = MoveTowards(oe, os, 4.0);
  P.Z = e.Z;
}

void TPipePart::BindNearestWall()
{
  TPipeKnot* k = GetKnot();
  if (!Net || !k)
    return;
  // Unlike BindPlanAndWall, this keeps Net and overwrites Wall even when no wall is found.
  Wall = Net->GetNearestPath(k->Position());
}

// ---------------------------------------------------------------------------
// Isometric text
// ---------------------------------------------------------------------------

double ReadableTextAngle(double Angle)
{
  constexpr double pi = 3.14159265358979323846;
  // Half a turn either way is caught with a tolerance, as a computed angle rarely equals pi
  // exactly, and the text is left unturned.
  if (std::fabs(Angle - pi) < 0.001 || std::fabs(Angle + pi) < 0.001)
    return 0;
  // Upside-down angles get half a turn: 200 degrees becomes 20, and 120 becomes 300. The bounds
  // are exclusive, so 90 and 270 degrees stay, as do other negative angles.
  if (Angle > pi && Angle < 1.5 * pi)
    return Angle - pi;
  if (Angle > pi / 2 && Angle < pi)
    return Angle + pi;
  return Angle;
}

std::unique_ptr<TFigure> CreateIsoTextGroup(TVRDrawing* Box, const TDoublePoint& P, const QString& FontName,
                                            double TextHeight, double Angle, const QString& Text, int32_t Colour)
{
  auto group = std::make_unique<TFigureGrp>(nullptr, Box);
  group->AddFigure(TText::CreateCentered(Text, FontName, P.X, P.Y, TextHeight, 0, 162, Colour, nullptr, 1, Box));
  const double a = ReadableTextAngle(Angle);
  // The group is turned about its own centre, which keeps the text centred on P.
  if (a != 0)
    group->RotateAboutCenter(a);
  return group;
}
