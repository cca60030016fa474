// The planning rules for gas installations that the project check runs on
// every storey plan, and the small predicates it asks beside them.

#include <algorithm>
#include <bitset>

#include "model/plan/IPlanNetwork.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "project/ICheckReport.h"
#include "project/TKatInfo.h"

namespace {

using TKindSet = std::bitset<RoomKindCount>;

// Compares each name with every entry of RoomKindNames and sets the bit of each match. A name with
// no match adds nothing and raises no error, so the spelling, Turkish letters included, must equal
// the table's.
TKindSet KindsNamed(std::initializer_list<const char16_t*> Names)
{
  TKindSet set;
  for (const char16_t* n : Names)
    for (size_t i = 0; i < RoomKindNames.size(); ++i)
      if (RoomKindNames[i] == QStringView(n))
        set.set(i);
  return set;
}

/// Rooms the installation must not pass through.
const TKindSet& NoPassageKinds()
{
  // Being a function static, the set is built once, on the first call, and shared by later checks.
  static const TKindSet set = KindsNamed({u"AYDINLIK", u"ASANSÖR", u"AÇIK AYDINLIK", u"ÇATI ARASI", u"BACA",
                                          u"HAVALANDIRMA", u"TOPRAK DOLGU"});
  return set;
}

/// Rooms allowed on a storey (in a unit) with a boiler room.
const TKindSet& BesideBoilerRoomKinds()
{
  static const TKindSet set =
      KindsNamed({u"KORİDOR", u"AYDINLIK", u"SAHANLIK", u"ASANSÖR", u"ATELYE", u"AÇIK AYDINLIK", u"BODRUM",
                  u"ÇATI ARASI", u"ODA", u"KAZAN D.", u"DEPO", u"BACA", u"GARAJ", u"LAVABO", u"MESCİD", u"SIĞINAK",
                  u"AÇIK SAHANLIK", u"BİNA GİRİŞİ", u"CİHAZ ODASI", u"HAVALANDIRMA", u"TOPRAK DOLGU"});
  return set;
}

// The range test comes first because bitset::test throws on an index past the end. A kind outside
// the range belongs to no set, so it passes the no-passage rule but counts as not allowed beside a
// boiler room.
bool InSet(const TKindSet& Set, uint8_t Kind) { return Kind < RoomKindCount && Set.test(Kind); }

bool IsFlatOrShop(const TNetRegion& U) { return U.UnitKind == ukFlat || U.UnitKind == ukShop; }

} // namespace

// Runs the rules one after another and never stops at the first finding, so one call can report
// several. The level handed to each report is the return value; it stays 0 when nothing is
// reported. Without a project the plan counts as neither an addition nor a detached house.
int32_t TNet::CheckPlanRules()
{
  RefreshShapes(GetEngine());
  int32_t level = 0;
  const bool addition = Proje && Proje->IsAdditionProject();
  const bool detached = Proje && Proje->IsDetachedHouse();
  TKatInfo* kat = Kat();
  const QString name = PlanName();
  // Puts the plan name before each text, which is why the texts begin with a space. Object is what
  // the finding points at: the plan, a storey, a room or a wall.
  auto report = [&](int32_t Code, const QString& Text, void* Object) {
    ReportCheckLevel(Code, name + Text, level, Object);
  };

  // Reports once per unnumbered unit with the plan as the object, so three such flats give three
  // equal findings.
  if (addition)
    for (const auto& u : Units)
      if (IsFlatOrShop(*u) && (u->UnitNumberText.isEmpty() || u->UnitNumberText == QLatin1String("0")))
        report(1231, QStringLiteral(" planında kapı numarası girilmemiş daire bulunmaktadır."), this);

  for (const auto& r : Rooms) {
    const QString caption = r->GetCaption();
    if (InSet(NoPassageKinds(), r->Kind) && r->IsCrossedByPipe())
      report(1400, QStringLiteral(" planında ") + caption + QStringLiteral(" mahallinden tesisat geçmemelidir"),
             r.get());
    // The valve counts below concern rkLanding rooms only, and not in addition projects; open
    // landings are skipped too.
    if (r->Kind != rkLanding || addition)
      continue;
    // Any difference counts, too many as well as too few: a counter of 3 with 2 valves is
    // reported, and so is 2 with 3. Flats and shops are compared apart, so one landing can give
    // both findings.
    if (r->CountFlatValves() != r->LandingCounters[2])
      report(1537,
             QStringLiteral(" planında ") + caption +
                 QStringLiteral(" mahallindeki daire ağız sayısı sahanlıktan gaz alabilecek daire sayısı ile uyumsuz."),
             r.get());
    if (r->CountShopValves() != r->LandingCounters[3])
      report(1537,
             QStringLiteral(" planında ") + caption +
                 QStringLiteral(
                     " mahallindeki dükkan ağız sayısı sahanlıktan gaz alabilecek dükkan sayısı ile uyumsuz."),
             r.get());
  }

  if (!detached && kat && kat->DublexMark == 0 && kat->Kind != kkAsma)
    for (const auto& u : Units)
      if (IsFlatOrShop(*u) && !u->HasDoor())
        report(1410, QStringLiteral(" planında dış kapısı olamayan birim var"), kat);

  // Remembers whether the unit rule found something, because the storey rule further down runs
  // only if it did not.
  bool boilerUnitFinding = false;
  for (const auto& u : Units) {
    if (!u->HasBoilerRoom())
      continue;
    for (TNetRegion* r : u->Rooms)
      if (!InSet(BesideBoilerRoomKinds(), r->Kind)) {
        report(1400,
               QStringLiteral(" planında kazan dairelerinde izin verilmeyen ") + r->GetCaption() +
                   QStringLiteral(" mahalli bulunuyor."),
               r);
        boilerUnitFinding = true;
      }
  }
  const bool hasBoilerRoom =
      std::any_of(Rooms.begin(), Rooms.end(), [](const auto& r) { return r->Kind == rkBoilerRoom; });
  // The wider rule looks at every room of the storey, including those outside the boiler room's
  // unit. Skipping it after a unit finding keeps the same room from being reported under both 1400
  // and 1405.
  if (!boilerUnitFinding && hasBoilerRoom)
    for (const auto& r : Rooms)
      if (!InSet(BesideBoilerRoomKinds(), r->Kind))
        report(1405,
               QStringLiteral(" planında kazan dairesi ile aynı katta bulunan ") + r->GetCaption() +
                   QStringLiteral(" mahalli var."),
               r.get());

  for (const auto& w : Paths)
    if (w->UnitBoundary && w->VentPresent && !w->GardenWall && !w->LightWellWall && !w->TerraceWall &&
        !w->OpenLandingWall)
      report(1410, QStringLiteral(" planında birim sınır duvarına menfez açılmış"), w.get());

  // A plan without any pipe network counts the same as one whose network holds no part on this
  // plan.
  if (addition && kat && kat->Kind != kkBodrum && kat->DublexMark == 0) {
    const IPlanNetwork* net = PlanPipe();
    if (!net || !net->HoldsPartOnPlan(this))
      report(1315,
             QStringLiteral(" planında tesisat elemanı bulunmadığından katlar menüsünden projede göster işaretini "
                            "kaldırmanız önerilir."),
             kat);
  }
  return level;
}

// Returns the first match in the order of Rooms, closed or open landing alike, or null when there
// is none. The room stays owned by the plan.
TNetRegion* TNet::FindLandingRoom() const
{
  for (const auto& r : Rooms)
    if (r->Kind == rkLanding || r->Kind == rkOpenLanding)
      return r.get();
  return nullptr;
}

bool TNet::HasSharedLanding() const
{
  return std::any_of(Rooms.begin(), Rooms.end(), [](const auto& r) { return r->IsSharedLanding(); });
}

// Relies on ProjectPlans listing the top storey last. An empty list gives false before back() is
// called, which would be undefined on it.
bool TNet::IsTopStorey() const
{
  if (!Proje)
    return false;
  const std::vector<IPlan*> plans = Proje->ProjectPlans();
  return !plans.empty() && plans.back() == static_cast<const IPlan*>(this);
}

bool TNet::OutlineHasDoor() const
{
  return std::any_of(Outlines.begin(), Outlines.end(), [](const auto& o) { return o->HasDoor(); });
}
