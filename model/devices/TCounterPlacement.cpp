// Where a meter may stand: its own placement findings for the check report.

#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNetRegion.h"
#include "project/ICheckReport.h"

namespace {

uint8_t UnitKindOf(const IPlanRegion* Unit)
{
  const auto* u = dynamic_cast<const TNetRegion*>(Unit);
  // A missing unit, or a region of another class, counts as undefined.
  return u ? u->UnitKind : uint8_t{ukUndefined};
}

} // namespace

IPlanRegion* TCounter::GetServedUnit()
{
  // A unit assigned to the meter takes precedence over the one it stands in. Standing in a common
  // area serves no unit and gives null.
  if (IPlanRegion* entered = Pipe ? Pipe->MeterUnitRegion(this) : nullptr)
    return entered;
  IPlanRegion* standing = GetUnit();
  return standing && UnitKindOf(standing) != ukCommon ? standing : nullptr;
}

bool TCounter::CheckPlacement(QString& Message)
{
  const QString head = (Path ? Path->GetLineName() : QStringLiteral("0")) + " nolu hattaki " + GetUnitText();
  bool passed = true;
  if (!Net) {
    Message = QStringLiteral("Sayaç konumu belirlenemiyor. Muthemelen binaya bağlantısız durumda.");
    ReportCheck(1600, head + " sayacının konumu belirlenemiyor, muhtemelen binaya bağlantısız durumda", passed, this);
    // False means only that the position is unknown, the one case in which Message is filled.
    // Placement findings go to the report while the result stays true.
    return false;
  }
  if (!GetOutletPath())
    ReportCheck(1600, head + " sayaçtan sonra tesisat yerleştirilmemiş.", passed, this);
  IPlanRegion* unit = GetUnit();
  IPlanRegion* room = GetRoom();
  // A shared landing, a garden or a place outside any unit or room needs no further finding.
  if (!unit || !room || room->IsSharedLanding() || room->RoomKind() == rkGarden)
    return true;
  const bool own = unit == GetServedUnit();
  const uint8_t kind = UnitKindOf(unit);
  // In its own shop the meter gets code 1601, a condition on opening hours; another shop, its own
  // flat and every other place get 1600 with different texts.
  if (own && kind == ukShop)
    ReportCheck(1601, head + " sayacı bağımsız birim içersinde bulunuyor. Bu birim 24 saat açık bir yer olmalıdır.",
                passed, this);
  else if (kind == ukShop)
    ReportCheck(1600, head + " sayacı bağımsız birim içersinde ise sadece kendi hizmet verdiği birimde bulunabilir.",
                passed, this);
  else if (own && kind == ukFlat)
    ReportCheck(1600, head + " sayacı bağımsız birim içersinde ise sadece ticari birimde bulunabilir.", passed, this);
  else
    ReportCheck(1600, head + " sayacı ortak sahanlık, 24 saat açık ticari mahalde veya bina dışında bulunmalıdır",
                passed, this);
  return true;
}
