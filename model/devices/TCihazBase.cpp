// The values every appliance shares: power and draught, captions and type
// codes, the flue height and outlet, the room vent, the appliance valve, the
// cascade's start and release, and the copy onto another storey.

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "model/devices/ApplianceRoom.h"
#include "model/devices/PartClasses.h"
#include "model/devices/SegmentWalk.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "project/OXException.h"
#include "project/OxConstants.h"
#include "project/TKatInfo.h"


// ---------------------------------------------------------------------------
// Flue geometry
// ---------------------------------------------------------------------------

TNetPath* TBaca::GetOutletWall() const
{
  // The index is resolved against the plan the owner stands on now, so a change of storey changes
  // which wall it means. Without an owner or plan, or with an index outside Paths, the result is
  // null. The plan keeps ownership of the wall.
  const TNet* plan = Owner ? Owner->Net : nullptr;
  if (!plan || OutletWallIndex < 0 || OutletWallIndex >= static_cast<int32_t>(plan->Paths.size()))
    return nullptr;
  return plan->Paths[static_cast<size_t>(OutletWallIndex)].get();
}

TFlueOutlet* TBaca::GetUsedOutlet() const
{
  // Slot 1 means Outlet2 and any other value Outlet1. A slot that is not enabled gives null, just
  // like a missing wall, so callers need one test for both.
  TNetPath* w = GetOutletWall();
  if (!w)
    return nullptr;
  TFlueOutlet& slot = OutletSlot == 1 ? w->Outlet2 : w->Outlet1;
  return slot.Enabled ? &slot : nullptr;
}

// ---------------------------------------------------------------------------
// Power
// ---------------------------------------------------------------------------

void TCihaz::SetPowerKW(double KW) { Power = static_cast<int32_t>(std::nearbyint(KW * 860.0)); }

double TCihaz::GetRequiredDraught(bool& FromCatalogue)
{
  // This formula has no catalogue source, so the flag is cleared before the early return as well.
  FromCatalogue = false;
  const double p = GetPowerKW();
  // No power, no draught: the logarithm is not taken of 0 or less.
  if (!(p > 0))
    return 0;
  // Two logarithmic curves meet at 100 kW, where both give 30, so the draught does not jump there.
  // 24 kW gives about 20.7 and 200 kW about 41.6. Changing one curve's constants alone opens a
  // step at the limit.
  return p > 100 ? 38.5 * std::log10(p) - 47.0 : 15.0 * std::log10(p);
}

double TKazan::GetRequiredDraught(bool& FromCatalogue)
{
  // A boiler with a fan burner asks for no chimney draught; the flag is still written, because
  // callers read it in either case.
  if (FanBurner) {
    FromCatalogue = false;
    return 0;
  }
  return TCihaz::GetRequiredDraught(FromCatalogue);
}

// The stored integer is shown as it is, in kcal/h. SetPowerKW converts at 860 per kW, so 24 kW
// reads as 20640.
QString TCihaz::GetPowerText() { return QString::number(Power); }
QString TCihaz::GetPowerUnit() { return QStringLiteral("kcal/h"); }

// ---------------------------------------------------------------------------
// Captions and codes
// ---------------------------------------------------------------------------

QString TCihaz::GetShortTypeName() { return QStringLiteral("CİHAZ"); }

QString TCihaz::GetTypeCaption() const
{
  // The first matching cast wins, and a cast also matches derived classes. An object that is both
  // TKombiKazan and TKazan therefore needs the narrower test first.
  if (dynamic_cast<const TSofben*>(this))
    return QStringLiteral("ŞOFBEN");
  if (dynamic_cast<const TKombi*>(this))
    return QStringLiteral("KOMBİ");
  if (dynamic_cast<const TKombiKazan*>(this))
    return QStringLiteral("BÜYÜK KOMBİ");
  if (dynamic_cast<const TKazan*>(this))
    return QStringLiteral("KAZAN");
  if (dynamic_cast<const TSoba*>(this))
    return QStringLiteral("SOBA");
  if (dynamic_cast<const TOcak*>(this))
    return QStringLiteral("OCAK");
  return QStringLiteral("CİHAZ");
}

QString TCihaz::GetNumberedCaption()
{
  const QString caption = GetTypeCaption();
  if (!Pipe)
    return caption;
  int32_t n = 0;
  for (const auto& part : Pipe->Parts) {
    const auto* c = dynamic_cast<const TCihaz*>(part.get());
    // Captions are compared, not classes, so different classes that share the caption OCAK are
    // numbered in one series.
    if (!c || c->GetTypeCaption() != caption)
      continue;
    ++n;
    // The number is the position among equal captions in Parts order: the third KOMBİ becomes
    // "KOMBİ 3". Removing an earlier one renumbers those after it. An appliance not in the list
    // gets the bare caption.
    if (c == this)
      return caption + QLatin1Char(' ') + QString::number(n);
  }
  return caption;
}

int32_t TCihaz::GetGdfTypeCode()
{
  if (const auto* s = dynamic_cast<const TSofben*>(this))
    return s->WaterHeaterOnly ? 5 : 4;
  if (dynamic_cast<const TKombi*>(this))
    return 1;
  if (dynamic_cast<const TSoba*>(this))
    return 2;
  // From here on only TOcak objects remain; anything else not matched above has code 0. The tests
  // below run from special to general, so their order decides the code.
  if (!dynamic_cast<const TOcak*>(this))
    return 0;
  if (dynamic_cast<const TFurnace*>(this) || dynamic_cast<const TKuzine*>(this))
    return 9;
  if (dynamic_cast<const TCookOcak*>(this))
    return 14;
  if (dynamic_cast<const THeatOcak*>(this))
    return 13;
  // The code comes from the object's own field, not from its class.
  if (const auto* e = dynamic_cast<const TEndustriyelCihaz*>(this))
    return e->IndustrialType;
  if (dynamic_cast<const TRadiantOcak*>(this))
    return 10;
  if (!dynamic_cast<const TKazan*>(this))
    return 8;
  return dynamic_cast<const TKombiKazan*>(this) ? 7 : 6;
}

QString TCihaz::GetGdfTypeName()
{
  const int32_t code = GetGdfTypeCode();
  for (const TCihazTipRec& r : CihazTipTable)
    if (r.Code == code)
      return r.Name.toString();
  // A code without a table row gives an empty name instead of a default.
  return QString();
}

int32_t TCihaz::GetFlueKindCode() const
{
  if (dynamic_cast<const TKombi*>(this) || dynamic_cast<const TSoba*>(this) ||
      dynamic_cast<const TKombiKazan*>(this))
    return IsHermetic() ? 1 : 2;
  // Here the flue type is not asked: a boiler that is no TKombiKazan counts as flued whatever
  // IsHermetic says. The combined test above has to stay first.
  if (dynamic_cast<const TKazan*>(this))
    return 2;
  return 0;
}

QString TCihaz::GetFlueKindText() const
{
  switch (GetFlueKindCode()) {
  case 1:
    return QStringLiteral("HERMETİK");
  case 2:
    return QStringLiteral("BACALI");
  default:
    return QStringLiteral("AÇIK");
  }
}

void TCihaz::SetHermetic(uint8_t Type)
{
  FlueType = Type;
  // Only type 0 calls for a room vent. Changing to another type leaves a vent that is already
  // there in place.
  if (Type == 0)
    EnsureRoomVent();
}

// ---------------------------------------------------------------------------
// Room, flue and valve
// ---------------------------------------------------------------------------

std::unique_ptr<TApplianceRoom> TCihaz::RoomAt(TNet* Plan, const TDoublePoint& P)
{
  if (!Plan)
    return nullptr;
  auto* room = dynamic_cast<TNetRegion*>(Plan->GetRegionAt(P, nullptr));
  if (!room)
    return nullptr;
  // Each call builds a new wrapper around the region, so two results for the same room are
  // different pointers. Compare rooms through Identity(), as FindApplianceValve does.
  return std::make_unique<TPlanApplianceRoom>(room);
}

std::unique_ptr<TApplianceRoom> TCihaz::GetApplianceRoom()
{
  // The position is updated before Net and the body point are read; swapping the steps would look
  // up the room from the earlier position.
  UpdatePosition();
  // An appliance on a storey that is not shown has no room here, so the rule checks report it like
  // one outside the building.
  if (!Net || (Pipe && Pipe->Project && !Pipe->Project->IsPlanShown(Net)))
    return nullptr;
  return RoomAt(Net, GetBodyPoint());
}

double TCihaz::GetFlueHeight()
{
  // This getter also writes: the last derived height is kept and returned again when the storey
  // cannot be found in the project.
  double derived = LastFlueHeight;
  if (Net && Pipe && Pipe->Project) {
    const std::vector<IPlan*> storeys = Pipe->Project->ProjectPlans();
    const auto at = std::find(storeys.begin(), storeys.end(), static_cast<IPlan*>(Net));
    if (at != storeys.end()) {
      if (at + 1 == storeys.end()) {
        // The top storey gets a fixed 4 m. Lower ones get 2 m plus the height of each storey
        // above, stored in centimetres: two storeys of 300 above give 2 + 3 + 3 = 8 m. This relies
        // on the plans being listed from bottom to top.
        derived = 4.0;
      } else {
        derived = 2.0;
        for (auto above = at + 1; above != storeys.end(); ++above)
          if (const TKatInfo* kat = (*above)->Kat())
            derived += kat->Height / 100.0;
      }
    }
  }
  LastFlueHeight = derived;
  TFlueOutlet* slot = Flue ? Flue->GetUsedOutlet() : nullptr;
  const double entered = slot ? slot->FlueHeight : 0.0;
  // With 8 m derived, an entered 10 wins, while an entered 5 is replaced by -8 in the slot and 8
  // is returned. An earlier automatic -8 is below any derived height, so it is refreshed on the
  // next call.
  if (entered > derived)
    return entered;
  if (entered < derived && slot)
    slot->FlueHeight = -derived;  // negative: an automatic height
  return derived;
}

bool TCihaz::CheckFlueOutlet(bool& Blocked)
{
  // The result is true for an acceptable outlet and also where nothing can be judged. Blocked is
  // set only together with a false result, when a wall stands too near.
  Blocked = false;
  if (!Flue)
    return false;
  // A flue that knows no geometry yet has no outlet to judge.
  if (!Flue->HasGeometry())
    return true;
  const TDoublePoint end = Flue->GetEndPoint();
  // The storey is found from the height of the flue's end, which need not be the storey of the
  // appliance.
  IPlan* found = Pipe && Pipe->Project ? Pipe->Project->NetAtElevation(false, end.Z) : nullptr;
  auto* plan = dynamic_cast<TNet*>(found);
  if (!plan)
    return true;
  std::unique_ptr<TApplianceRoom> room = RoomAt(plan, end);
  if (!room)
    return true;
  const uint8_t kind = room->Kind();
  // A balcony wall makes the place open air for TSoba only; for the rest the room kind decides.
  const bool openAir = (room->HasBalconyWall() && dynamic_cast<TSoba*>(this)) || kind == 35 || kind == 43 ||
                       kind == 49;
  if (!openAir)
    return false;
  TDoublePoint a, b;
  Flue->GetEndSegment(a, b);
  // A last segment that is vertical has no direction in plan, so no wall can be searched along it.
  if (a.X == b.X && a.Y == b.Y)
    return true;
  TDoublePoint hit;
  if (!plan->FindWallBehind(a, b, hit))
    return true;
  // LengthScale turns plan units into millimetres. At 50, a wall 40 units away is 2 m and blocks;
  // 60 units is exactly 3 m and passes.
  const double metres = std::hypot(hit.X - b.X, hit.Y - b.Y) * (Pipe ? Pipe->LengthScale() : 50.0) / 1000.0;
  if (metres < 3.0) {
    Blocked = true;
    return false;
  }
  return true;
}

void TCihaz::EnsureRoomVent()
{
  std::unique_ptr<TApplianceRoom> room = GetApplianceRoom();
  if (!room)
    return;
  int32_t stages = 0;
  // A vent is added only if the room has no way to the outside or needs more than two stages, the
  // limit CheckVentilation applies too. Repeated calls add nothing once that holds.
  if (!room->VentedToOutside(true, stages) || stages > 2)
    room->AddVent();
}

bool TCihaz::RoomHasGasAlarm()
{
  std::unique_ptr<TApplianceRoom> room = GetApplianceRoom();
  return room && room->HasGasAlarm();
}

TVane* TCihaz::FindApplianceValve(double& Distance, bool& OtherRoom)
{
  Distance = 0;
  OtherRoom = false;
  if (!Pipe || !Path)
    return nullptr;
  // The walk goes upstream from the appliance's own path and adds the length of each path without
  // a valve. A valve on the first path gives 0; one on the next, after 800 mm, gives 0.8 m. If
  // none is found, Distance is the length walked.
  double mm = 0;
  TVane* found = nullptr;
  std::vector<const TPipePath*> walked;
  for (TPipePath* s = Path; s;) {
    found = ValveOn(*Pipe, s, 2);
    if (found)
      break;
    mm += s->GetLength();
    walked.push_back(s);
    TPipePath* feeding = s->GetFeedingPath();
    // The walk ends at the source, at a path already visited, which would loop forever, and at a
    // branch, since a valve beyond it would serve other lines too.
    if (!feeding || std::find(walked.begin(), walked.end(), feeding) != walked.end() ||
        PathsLeaving(*Pipe, feeding->GetEndKnot()).size() > 1)
      break;
    s = feeding;
  }
  Distance = mm / 1000.0;
  if (found && Net) {
    std::unique_ptr<TApplianceRoom> own = GetApplianceRoom();
    std::unique_ptr<TApplianceRoom> there = RoomAt(Net, found->KnotPoint());
    // Two unknown rooms count as the same room, one unknown and one known as different.
    OtherRoom = (own ? own->Identity() : nullptr) != (there ? there->Identity() : nullptr);
  }
  return found;
}

bool TCihaz::HasApplianceValve()
{
  double distance = 0;
  bool other = false;
  return FindApplianceValve(distance, other) != nullptr;
}

// ---------------------------------------------------------------------------
// Cascade
// ---------------------------------------------------------------------------

void TCihaz::StartCascade()
{
  // The test comes first, so a refused start leaves the flue and the cascade as they were.
  if (IsCascadeMember())
    throw OXException(QStringLiteral("Bu cihaz serisi için bir kaskat toplayıcı zaten var"));
  Cascade = std::make_unique<TKaskat>(this);
  // Cascade owns the collector; FollowedCascade only points to it, here and in the other members.
  FollowedCascade = Cascade.get();
  if (Flue)
    Flue->ClearParts();
  UpdateLabels();
}

void TCihaz::ReleaseCascade()
{
  if (Flue)
    Flue->ClearParts();
  // The other members' pointers are cleared while the cascade still exists, because the comparison
  // needs its address and they would dangle after the reset.
  if (Cascade && Pipe)
    for (auto& p : Pipe->Parts)
      if (auto* c = dynamic_cast<TCihaz*>(p.get()); c && c != this && c->FollowedCascade == Cascade.get())
        c->FollowedCascade = nullptr;
  Cascade.reset();
  FollowedCascade = nullptr;
}

// ---------------------------------------------------------------------------
// Copy onto another storey
// ---------------------------------------------------------------------------

std::unique_ptr<TPipePart> TCihaz::CopyToPath(TPipePath* APath, TNet* Plan)
{
  TPipeKnot* knot = GetKnot();
  if (!Plan || !Pipe || !knot)
    return nullptr;
  // The wall is the target storey's nearest to this appliance's knot, so the copy does not refer
  // to a wall of the old plan.
  TNetPath* wall = Plan->GetNearestPath(knot->Position());
  const TPartCreator* create = FindPartCreator(ClassName());
  if (!wall || !create)
    return nullptr;
  std::unique_ptr<TPipePart> part = (*create)(*Pipe, APath, nullptr);
  auto* copy = dynamic_cast<TCihaz*>(part.get());
  if (!copy)
    return nullptr;
  copy->Net = Plan;
  copy->Wall = wall;
  copy->WallOffset = WallOffset;
  copy->WallSide = WallSide;
  copy->BodyPoint = BodyPoint;
  // The remaining data travels through a memory stream in the part's own save format. It has to be
  // rewound before reading, and LoadedVersion set first, so that the loader expects the record
  // layout just written.
  TMemoryStream s;
  SaveToStream(s, false);
  s.SetPosition(0);
  copy->LoadedVersion = PartRecordVersion;
  copy->LoadFromStream(s);
  return part;
}
