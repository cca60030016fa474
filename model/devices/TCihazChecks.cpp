// The appliance rule checks: each class runs the shared procedures with its
// own names and inlet limits; every broken rule is posted to the check report
// under its code, and a finding of an error check fails the appliance.

#include <cmath>

#include "model/devices/ApplianceRoom.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "project/ICheckReport.h"

namespace {
const QString Nolu = QStringLiteral(" nolu hattaki ");
// Exactly 21 mbar still passes. The message prints this constant, so text and rule change
// together.
constexpr int32_t OperatingPressureLimit = 21;

TRoomKindSet Kinds(std::initializer_list<int> List)
{
  TRoomKindSet set;
  for (int k : List)
    set.set(static_cast<size_t>(k));
  return set;
}

const TRoomKindSet ForbiddenRooms = Kinds({3, 4, 6, 14, 40});
// Kind 40 is missing here: a hermetic condensing combi below 50 kW is not refused for it, while
// the flued and open rules refuse it.
const TRoomKindSet CondensingForbiddenRooms = Kinds({3, 4, 6, 14});
const TRoomKindSet SharedRooms = Kinds({11, 13, 17, 32, 53});
const TRoomKindSet ApplianceRoom = Kinds({52});

// The code is compared with the set's size before its bit is read, so a kind beyond the set counts
// as not contained.
bool IsIn(const TRoomKindSet& Set, uint8_t Kind) { return Kind < Set.size() && Set.test(Kind); }

/// One procedure's findings: the line name and the pass flag.
struct TFindings {
  // Held by reference, so the findings object must not outlive the appliance; the procedures use
  // it as a local.
  TCihaz& Appliance;
  // Taken once at construction and empty for an appliance without a path.
  QString L;
  // This is the result a procedure returns. It starts as passed, and a procedure may also clear it
  // directly where a rule must fail whatever its code's severity.
  bool Pass = true;

  explicit TFindings(TCihaz& A) : Appliance(A), L(A.Path ? A.Path->GetLineName() : QString()) {}

  /// Posts Text under Code; a finding of an error check fails the procedure.
  void Post(int32_t Code, const QString& Text) { ReportCheck(Code, Text, Pass, static_cast<TPipePart*>(&Appliance)); }
  /// L + " nolu hattaki " + Rest.
  void Line(int32_t Code, const QString& Rest) { Post(Code, L + Nolu + Rest); }
};

bool IsCombiFamily(const TCihaz& A) { return dynamic_cast<const TKombi*>(&A) != nullptr; }

/// The five commercial cookers.
bool IsCommercial(const TCihaz& A)
{
  return dynamic_cast<const TCookOcak*>(&A) || dynamic_cast<const THeatOcak*>(&A) ||
         dynamic_cast<const TKuzine*>(&A) || dynamic_cast<const TRadiantOcak*>(&A);
}

// Null covers both an appliance without a path and a path without such a valve, so the callers
// test only the valve.
TVane* ConsumptionValveOf(const TCihaz& A) { return A.Path ? dynamic_cast<TVane*>(A.Path->ConsumptionVane) : nullptr; }

// The valve's own line is named, which may differ from the appliance's line in F.L.
QString LineNameOf(const TVane& V) { return V.Path ? V.Path->GetLineName() : QString(); }

/// The pressure rule of the combi boilers, water heaters and room heaters.
void CheckPressure(TFindings& F, const QString& Name)
{
  if (F.Appliance.Path && F.Appliance.Path->Pressure > OperatingPressureLimit)
    F.Post(1555, F.L + QStringLiteral(" nolu hatta hattaki ") + Name + QStringLiteral(" işletme basıncı ") +
                     QString::number(OperatingPressureLimit) + QStringLiteral(" mbardan büyük olmamalıdır"));
}

void CheckMetered(TFindings& F, const QString& Name)
{
  if (F.Appliance.Path && !F.Appliance.Path->FedByCounter)
    F.Line(1700, Name + QStringLiteral(" sayaç kullanılmayan tüketim hattında"));
}

/// An undefined room, or one reached through open or vented walls: the check fails.
bool CheckUndefined(TFindings& F, TApplianceRoom& Room, const QString& Genitive)
{
  bool via = false;
  // via separates the two messages: false for the appliance's own room, true for an undefined
  // space shared through an opening.
  if (!Room.ReachesUndefined(via))
    return false;
  // Cleared by hand, so an undefined room fails the appliance even if code 1700 is not an error
  // check.
  F.Pass = false;
  F.Line(1700, Genitive + (via ? QStringLiteral(" menfez ile paylaştığı alanı tanımlayınız")
                               : QStringLiteral(" bulunduğu alanı tanımlayınız")));
  return true;
}

/// A room of Set, or one reached through a neighbour, is reported with Name.
bool CheckForbidden(TFindings& F, TApplianceRoom& Room, const TRoomKindSet& Set, const QString& Name)
{
  bool via = false;
  QString reached;
  // A finding is posted here but Pass is left to ReportCheck. The returned flag lets the caller
  // decide more: the flued rules fail outright, the hermetic ones skip their balcony message.
  if (!Room.ReachesKind(Set, via, reached))
    return false;
  if (via)
    F.Line(1700, Name + QLatin1Char(' ') + reached + QStringLiteral(" mahallini menfez yoluyla paylaşamaz"));
  else
    F.Line(1700, Name + QLatin1Char(' ') + Room.Caption() + QStringLiteral(" mahallinde bulunamaz"));
  return true;
}

bool IsSharedRoom(TApplianceRoom& Room)
{
  // Kind 49 is left out of the shared landings because the open air rules report it already.
  return IsIn(SharedRooms, Room.Kind()) || (Room.IsSharedLanding() && Room.Kind() != 49);
}

bool IsOpenAirPlace(TApplianceRoom& Room)
{
  const uint8_t k = Room.Kind();
  // This differs from the test in CheckFlueOutlet: a balcony wall counts for every class, and kind
  // 43 is not included.
  return Room.HasBalconyWall() || k == 35 || k == 49;
}

void CheckVentilation(TFindings& F, TApplianceRoom& Room, const QString& Genitive)
{
  int32_t stages = 0;
  const QString where = Genitive + QStringLiteral(" bulunduğu ") + Room.Caption();
  // Indirect vents are accepted here, and stages means something only when a way to the outside
  // exists. Two stages pass, three are reported.
  if (!Room.VentedToOutside(true, stages))
    F.Line(1700, where + QStringLiteral(" mahallinde açık alana hava menfezi bulunmuyor"));
  else if (stages > 2)
    F.Line(1700, where + QStringLiteral(" mahallinde dolaylı menfez kademe sayısı izin verilenin üstünde"));
}

void CheckDoor(TFindings& F, TApplianceRoom& Room, const QString& Name)
{
  if (!Room.ReachesDoor())
    F.Line(1700, Name + QStringLiteral(" ulaşılabilir (kapısı olan) bir mahalde olmalıdır"));
}

bool HasDirectVent(TApplianceRoom& Room)
{
  int32_t stages = 0;
  // With false, indirect vents do not count, so the number of stages is of no interest.
  return Room.VentedToOutside(false, stages);
}
} // namespace

// ---------------------------------------------------------------------------
// Room procedures
// ---------------------------------------------------------------------------

bool TCihaz::CheckFluedRules(const QString& N, const QString& G)
{
  TFindings f(*this);
  const QString fn = QStringLiteral("bacalı ") + N;
  const QString fg = QStringLiteral("bacalı ") + G;
  // The room needs 1 m³ for each kW, at least 8, rounded up: 23.3 kW asks for 24 m³ and 6 kW for 8
  // m³.
  const int32_t volume = static_cast<int32_t>(std::ceil(std::max(GetPowerKW() * 1.0, 8.0)));
  const bool combi = IsCombiFamily(*this);

  // Pressure and metering depend on the line alone, so they are checked before the room lookup can
  // end the procedure.
  CheckPressure(f, fn);
  CheckMetered(f, fn);
  std::unique_ptr<TApplianceRoom> room = GetApplianceRoom();
  if (!room) {
    f.Line(1700, fg + QStringLiteral(" konumu belirlenemiyor, muhtemelen bina dışında"));
    return f.Pass;
  }
  // The result is ignored on purpose of the flow: the remaining rules still run, so one pass
  // reports all findings for the room.
  CheckUndefined(f, *room, fg);
  if (combi && IsCondensing)
    f.Post(1800, QStringLiteral("Bacalı yoğuşmalı ") + fn + QStringLiteral(" kontrol edilmemektedir"));
  if (combi && IsCondensing && !MakersFlue)
    f.Line(1800, QStringLiteral("yoğuşmalı ") + fn + QStringLiteral(" için orjinal baca kullanılmalıdır"));

  // The outlet wall and the end segment exist only for a flue with geometry; without it, this
  // whole group is skipped.
  if (Flue && Flue->HasGeometry()) {
    if (!room->OwnsWall(Flue->GetOutletWall()))
      f.Line(1800, fn + QStringLiteral(" baca bağlantısı başka mahalde bulunamaz"));
    TDoublePoint a, b;
    Flue->GetEndSegment(a, b);
    // The room at the start of the last flue segment is examined, which may be another than the
    // appliance's own. Kinds 11 and 17 are refused below 1 m², kind 53 at any size.
    std::unique_ptr<TApplianceRoom> runRoom = RoomAt(Net, a);
    if (runRoom && (runRoom->Kind() == 11 || runRoom->Kind() == 17) && runRoom->Area() < 1.0)
      f.Line(1800, fg + QStringLiteral(" bacası 1 m²den küçük aydınlıkta bulunamaz"));
    // Outlets of flue type 1 or 2 need earthing and drainage; without an enabled outlet the rule
    // does not apply.
    if (const TFlueOutlet* slot = Flue->GetUsedOutlet();
        slot && (slot->FlueType == 1 || slot->FlueType == 2) && !slot->EarthingDrainage)
      f.Line(1800, fg + QStringLiteral(" bacası için topraklama ve drenaj yapılmamış"));
    // The limit is rounded to centimetres, so 7.996 counts as 8.00 and a flue of exactly 8 m is
    // not reported. GetFlueHeight may also refresh the automatic height in the outlet.
    if (!IsCondensing && GetFlueHeight() > std::nearbyint(GetMaxFlueHeight() * 100.0) / 100.0)
      f.Line(1800, fn + QStringLiteral(" baca yüksekliği yoğuşma sınırını aşmaktadır"));
    if (runRoom && runRoom->Kind() == 53)
      f.Line(1800, fg + QStringLiteral(" bacası havalandırma mahallinde bulunamaz"));
  }

  // Unlike in the open rules, a forbidden room fails the appliance here whatever the severity of
  // the code.
  if (CheckForbidden(f, *room, ForbiddenRooms, fn))
    f.Pass = false;
  if (IsSharedRoom(*room))
    f.Line(1700, fn + QLatin1Char(' ') + room->Caption() + QStringLiteral(" ortak mahallinde bulunamaz"));
  if (room->Kind() == 21)
    f.Line(1700, fg + QStringLiteral(" bulunduğu mahali daha belirgin olarak tanımlayınız"));
  if (IsOpenAirPlace(*room))
    f.Line(1565, N + QStringLiteral(" atmosfere açık alana konulamaz"));
  CheckDoor(f, *room, N);
  // The volume includes joined spaces, so a small room open to a larger one can pass.
  if (room->JoinedVolume() < volume)
    f.Line(1700, fn + QLatin1Char(' ') + QString::number(volume) + QStringLiteral(" m³ altındaki mahalde bulunamaz"));
  CheckVentilation(f, *room, fg);
  return f.Pass;
}

bool TCihaz::CheckHermeticRules(const QString& N, const QString& G)
{
  TFindings f(*this);
  const QString hn = QStringLiteral("hermetik ") + N;
  const QString hg = QStringLiteral("hermetik ") + G;
  const bool combi = IsCombiFamily(*this);

  CheckMetered(f, hn);
  CheckPressure(f, hn);
  // A missing room does not end this procedure, because the flue outlet below can be judged
  // without it.
  if (std::unique_ptr<TApplianceRoom> room = GetApplianceRoom(); !room) {
    f.Line(1700, hg + QStringLiteral(" konumu belirlenemiyor, muhtemelen bina dışında"));
  } else {
    CheckUndefined(f, *room, hg);
    const QString condensing = QStringLiteral("yoğuşmalı ") + hn;
    // From 50 kW up, a condensing combi must be in, or connected with, a room of kind 52, and that
    // room needs a direct vent. The vent is examined only once the kind is right, so at most one
    // of the two messages appears.
    if (combi && IsCondensing && GetPowerKW() >= 50) {
      bool via = false;
      QString reached;
      if (!room->ReachesKind(ApplianceRoom, via, reached))
        f.Line(1700, condensing + QStringLiteral(" CİHAZ ODASI dışında bir mahalde bulunamaz"));
      else if (!HasDirectVent(*room))
        f.Line(1700, condensing + QStringLiteral(" atmosfere açık menfezli bir CİHAZ ODASI içinde bulunmalıdır"));
    } else if (combi && IsCondensing) {
      // The balcony message is posted only if no forbidden room was found, so the same place is
      // not reported twice.
      if (!CheckForbidden(f, *room, CondensingForbiddenRooms, condensing) && room->HasBalconyWall())
        f.Line(1700, condensing + QLatin1Char(' ') + room->Caption() + QStringLiteral(" mahallinde bulunamaz"));
      if (!HasDirectVent(*room))
        f.Line(1700, condensing + QStringLiteral(" atmosfere açık menfezli bir mahal içinde bulunmalıdır"));
    }
    if (combi && IsCondensing && !MakersFlue)
      f.Line(1800, condensing + QStringLiteral(" için orjinal baca kullanılmalıdır"));
    if (IsSharedRoom(*room))
      f.Line(1700, hn + QLatin1Char(' ') + room->Caption() + QStringLiteral(" ortak mahallinde bulunamaz"));
    // A casing lifts this finding, but the rule for kinds 35 and 49 below applies with or without
    // one.
    if (IsOpenAirPlace(*room) && !Casing)
      f.Line(1565, QStringLiteral("açık alandaki ") + N + QStringLiteral(" muhafazalı olmalıdır"));
    if (room->Kind() == 35 || room->Kind() == 49)
      f.Line(1701, hn + QLatin1Char(' ') + room->Caption() + QStringLiteral(" ortak mahallinde bulunamaz"));
    CheckDoor(f, *room, N);
  }
  bool blocked = false;
  // Anything that cannot be judged counts as passed in CheckFlueOutlet. A failure clears Pass
  // directly, and blocked adds the reason when a wall stands nearer than 3 m.
  if (!CheckFlueOutlet(blocked)) {
    f.Pass = false;
    f.Line(1800, hg + QStringLiteral(" açık alana bağlantısı yok.") +
                     (blocked ? QStringLiteral("3 m den önce engel duvar var.") : QString()));
  }
  return f.Pass;
}

bool TCihaz::CheckOpenRules(const QString& N, const QString& G)
{
  TFindings f(*this);
  CheckMetered(f, N);
  // The pressure rule is limited to TOcak objects that are not TGnCihaz; metering is checked for
  // all.
  if (dynamic_cast<TOcak*>(this) && !dynamic_cast<TGnCihaz*>(this))
    CheckPressure(f, N);
  if (!Net) {
    f.Line(1700, G + QStringLiteral(" konumu belirlenemiyor, muhtemelen bina dışında"));
    return f.Pass;
  }
  std::unique_ptr<TApplianceRoom> room = GetApplianceRoom();
  if (!room) {
    f.Line(1700, G + QStringLiteral(" konumu belirlenemiyor,muhtemelen bina dışında"));
    return f.Pass;
  }
  const uint8_t kind = room->Kind();
  // One of: undefined, balcony, forbidden.
  if (!CheckUndefined(f, *room, G)) {
    if (room->HasBalconyWall())
      f.Line(1700, N + QStringLiteral(" atmosfere açık ") + room->Caption() + QStringLiteral(" mahallinde bulunamaz"));
    else
      CheckForbidden(f, *room, ForbiddenRooms, N);
  }
  if (kind == 21)
    f.Line(1700, G + QStringLiteral(" bulunduğu mahali daha belirgin olarak tanımlayınız"));
  if (IsSharedRoom(*room))
    f.Line(1700, N + QLatin1Char(' ') + room->Caption() + QStringLiteral(" ortak mahallinde bulunamaz"));
  if (IsOpenAirPlace(*room) && !Casing)
    f.Line(1565, QStringLiteral("açık alandaki ") + N + QStringLiteral(" muhafazalı olmalıdır"));
  if (kind == 35 || kind == 49)
    f.Line(1701, N + QLatin1Char(' ') + room->Caption() + QStringLiteral(" ortak mahallinde bulunamaz"));
  // A fixed 12 m³ applies here, independent of power, where the flued rules scale the volume.
  if (room->JoinedVolume() < 12)
    f.Line(1700, N + QLatin1Char(' ') + QStringLiteral("12") + QStringLiteral(" m³ altındaki mahalde bulunamaz"));
  // Commercial cookers need a lower and an upper vent, both calculated, in place of the general
  // vent rule. Each missing vent gets its own finding.
  if (IsCommercial(*this)) {
    const QString where = G + QStringLiteral(" bulunduğu ") + room->Caption();
    const QString calculated = QStringLiteral(" bu menfezin hesabı otomatik olarak işaretlenmelidir.");
    if (!room->HasCalculatedLowerVent())
      f.Line(1700, where + QStringLiteral(" mahallinde açık alana ALT havalandırma menfezi bulunmalı ve") + calculated);
    if (!room->HasCalculatedUpperVent())
      f.Line(1700, where + QStringLiteral(" mahallinde açık alana ÜST havalandırma menfezi bulunmalı ve") + calculated);
  } else {
    CheckVentilation(f, *room, G);
  }
  CheckDoor(f, *room, N);
  TVane* valve = ConsumptionValveOf(*this);
  // The value 2 marks commercial use. Without a valve, neither of the two rules below applies.
  const bool shop = valve && valve->UnitKindValue == 2;
  // Path can be read without a test because a valve is found only through it. An alarm is needed
  // if commercial use comes with a solenoid, in this valve or upstream.
  if (valve && (valve->WithSolenoid || Path->AfterSolenoid) && shop && !room->HasGasAlarm())
    f.Line(1700, G + QStringLiteral(" bulunduğu ") + room->Caption() + QStringLiteral(" mahallinde alarm cihazı bulunmuyor"));
  // These kinds demand a valve set to commercial use, so the finding names the valve's line, not
  // the appliance's.
  if (((kind >= 26 && kind <= 29) || kind == 33) && valve && !shop)
    f.Post(1536, LineNameOf(*valve) +
                     QStringLiteral(" nolu hatta tüketim vanası aşırı yükten ötürü ticari kullanım olarak seçilmelidir."));
  return f.Pass;
}

// ---------------------------------------------------------------------------
// Inlet and valve
// ---------------------------------------------------------------------------

bool TCihaz::CheckGasInlet(const QString& N, const QString& G, double Distance, double Limit)
{
  TFindings f(*this);
  TPipeKnot* knot = Path ? Path->GetEndKnot() : nullptr;
  // Without an end knot or a plan nothing can be measured, and the check passes.
  if (!knot || !Net)
    return true;
  // LengthScale is in millimetres for one plan unit, so 50 gives 5 cm.
  const double toCm = (Pipe ? Pipe->LengthScale() : 50.0) / 10.0;
  const TDoublePoint at = knot->Position();
  // Floor and ceiling are taken at the knot's own position. At 5 cm per unit, a knot 40 units
  // above the floor is at 200 cm, over a limit of 160.
  const double aboveFloor = (knot->Z - Net->GetKotAt(at)) * toCm;
  const double belowCeiling = (Net->GetTopAt(at) - knot->Z) * toCm;
  // The sign of Limit selects the rule: 160 means at most 160 cm above the floor, -120 means at
  // least 120 cm below the ceiling.
  if (Limit >= 0 && aboveFloor > Limit)
    f.Line(1701, G + QStringLiteral(" gaz giriş kotu zeminden çok yüksek"));
  if (Limit < 0 && belowCeiling < -Limit)
    f.Line(1701, G + QStringLiteral(" gaz giriş kotu tavana çok yakın"));
  // Only the distance in plan counts; a difference in height between body and knot is covered by
  // the limits above.
  if (std::hypot(BodyPoint.X - knot->X, BodyPoint.Y - knot->Y) * toCm > Distance)
    f.Line(1701, N + QStringLiteral(" gaz hattına çok uzak"));
  return f.Pass;
}

bool TCihaz::CheckApplianceValve(const QString& /*N*/, const QString& G)
{
  TFindings f(*this);
  if (!Path)
    return true;
  double distance = 0;
  bool otherRoom = false;
  // Distance arrives in metres along the pipe, not as a straight line. Both later findings need an
  // existing valve, so a missing one ends the check.
  if (!FindApplianceValve(distance, otherRoom)) {
    f.Line(1705, G + QStringLiteral(" cihaz vanası yok."));
    return f.Pass;
  }
  if (distance > 1.5)
    f.Line(1705, G + QStringLiteral(" cihaz vanası cihaza yeterince yakın değil."));
  if (otherRoom)
    f.Line(1705, G + QStringLiteral(" cihaz vanası ile cihaz farklı mahallerde bulunuyor."));
  return f.Pass;
}

bool TCihaz::CheckCommercialValve()
{
  TFindings f(*this);
  TVane* valve = ConsumptionValveOf(*this);
  // No consumption valve means no finding here; the rule only judges the use set on an existing
  // one.
  if (valve && valve->UnitKindValue != 2)
    f.Post(1536, LineNameOf(*valve) +
                     QStringLiteral(" nolu hatta tüketim vanası aşırı yükten ötürü ticari kullanım olarak seçilmelidir."));
  return f.Pass;
}

// ---------------------------------------------------------------------------
// The classes
// ---------------------------------------------------------------------------

namespace {
/// The room rules by the flue type, then the inlet and the valve.
bool CheckFluedAppliance(TCihaz& A, const QString& N, const QString& G, double Distance, double Limit)
{
  bool ok = A.IsHermetic() ? A.CheckHermeticRules(N, G) : A.CheckFluedRules(N, G);
  // The call stands left of && so that it runs even after a failure; the other way round, later
  // findings would be missing from the report.
  ok = A.CheckGasInlet(N, G, Distance, Limit) && ok;
  return A.CheckApplianceValve(N, G) && ok;
}
} // namespace

bool TKombi::CheckRules()
{
  // The inlet may be up to 100 cm from the body and has to be at least 120 cm below the ceiling.
  return CheckFluedAppliance(*this, QStringLiteral("kombi"), QStringLiteral("kombinin"), 100, -120);
}

bool TSofben::CheckRules()
{
  return CheckFluedAppliance(*this, QStringLiteral("şofben"), QStringLiteral("şofbenin"), 100, -120);
}

// The positive limit turns to the floor rule: an inlet at most 80 cm high and 70 cm away.
bool TSoba::CheckRules() { return CheckFluedAppliance(*this, QStringLiteral("soba"), QStringLiteral("sobanın"), 70, 80); }

void TOcak::GetCheckNames(QString& N, QString& G) const
{
  struct TName {
    bool Is;
    const char16_t* N;
    const char16_t* G;
  };
  // The first true row wins, so special classes must stand above the broader ones. The last row is
  // true for every object, which means both names are assigned on each call.
  const TName names[] = {
      {dynamic_cast<const TKuzine*>(this) != nullptr, u"", u""},
      {dynamic_cast<const TBenmari*>(this) != nullptr, u"benmari", u"benmarinin"},
      {dynamic_cast<const TFurnace*>(this) != nullptr, u"pasta fırını", u"pasta fırınının"},
      {dynamic_cast<const THeatOcak*>(this) != nullptr, u"ısıtma ocağı", u"ısıtma ocağının"},
      {dynamic_cast<const TCookOcak*>(this) != nullptr, u"pişirme ocağı", u"pişirme ocağının"},
      {dynamic_cast<const TRadiantOcak*>(this) != nullptr, u"döner ocağı", u"döner ocağının"},
      {dynamic_cast<const TEndustriyelCihaz*>(this) != nullptr, u"Endüstriyel Cihaz", u"Endüstriyel Cihazın"},
      {dynamic_cast<const TGnCihaz*>(this) != nullptr, u"Özel Cihaz", u"Özel Cihazın"},
      {true, u"ocak", u"ocağın"},
  };
  for (const TName& n : names)
    if (n.Is) {
      N = QString::fromUtf16(n.N);
      G = QString::fromUtf16(n.G);
      return;
    }
}

bool TOcak::CheckRules()
{
  QString n, g;
  GetCheckNames(n, g);
  // An empty name, as in the TKuzine row, switches off all checks and the appliance passes.
  if (n.isEmpty())
    return true;
  bool ok = CheckOpenRules(n, g);
  ok = CheckGasInlet(n, g, 70, 160) && ok;
  ok = CheckApplianceValve(n, g) && ok;
  // Only commercial cookers go through the valve check again; as above, the call comes before ok
  // so it runs after earlier failures.
  if (IsCommercial(*this))
    ok = CheckCommercialValve() && ok;
  return ok;
}
