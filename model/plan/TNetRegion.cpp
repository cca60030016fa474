/*
 * Supplies the room-kind names, the kind sets and the small members of a region. One number ties
 * them together: the kind stored in a plan record indexes the name table, and the set tests
 * compare that same number. The region only points at its plan and walls, while its three display
 * regions are its own.
 */
#include "model/plan/TNetRegion.h"

#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"

// The position is the kind saved in plan records, so new names go at the end; reordering would
// rename rooms in existing plans. Kind 10, the fifth entry of the second row, is BALKON.
const std::array<QStringView, RoomKindCount> RoomKindNames = {
    u"TANIMSIZ",      u"KORİDOR",      u"ANTRE",       u"WC",           u"BANYO",        u"MUTFAK",
    u"YATAK ODASI",   u"OTURMA ODASI", u"YEMEK ODASI", u"SALON",        u"BALKON",       u"AYDINLIK",
    u"SAHANLIK",      u"ASANSÖR",      u"ÇOCUK ODASI", u"OFİS",         u"ATELYE",       u"AÇIK AYDINLIK",
    u"BODRUM",        u"ÇATI ARASI",   u"DAİRE",       u"ODA",          u"KAZAN D.",     u"DÜKKAN",
    u"KİLER",         u"DEPO",         u"LOKANTA",     u"KANTİN",       u"YEMEKHANE",    u"KAHVEHANE",
    u"BAKKAL",        u"MARKET",       u"BACA",        u"ÇAY OCAĞI",    u"GARAJ",        u"BAHCE",
    u"LAVABO",        u"SINIF",        u"MESCİD",      u"HOL",          u"REVİR",        u"SPOR SALONU",
    u"CAMİ",          u"TERAS",        u"OKUL",        u"DBLX.ANTRE",   u"SAĞLIK OCAĞI", u"SIĞINAK",
    u"MUAYENEHANE",   u"AÇIK SAHANLIK", u"YAN BİNA",   u"BİNA GİRİŞİ",  u"CİHAZ ODASI",  u"HAVALANDIRMA",
    u"TOPRAK DOLGU",
};

namespace {
template <size_t N>
bool InSet(int32_t Kind, const int32_t (&Set)[N])
{
  for (int32_t k : Set)
    if (k == Kind)
      return true;
  return false;
}
} // namespace

bool IsKindNotUsableArea(int32_t Kind)
{
  // Positions in RoomKindNames: 22 is KAZAN D., for example. Landings (12 and 49) are not listed,
  // so this test alone does not exclude them.
  static const int32_t set[] = {0, 11, 13, 17, 18, 19, 22, 24, 25, 32, 34, 35, 50, 51, 53, 54};
  return InSet(Kind, set);
}

bool IsKindNotBuiltArea(int32_t Kind)
{
  static const int32_t set[] = {rkGarden, rkSideBuilding, rkEarthFill};
  return InSet(Kind, set);
}

bool IsKindLanding(int32_t Kind)
{
  static const int32_t set[] = {rkLanding, rkOpenLanding};
  return InSet(Kind, set);
}

bool IsKindOpenAir(int32_t Kind)
{
  static const int32_t set[] = {rkGarden, rkOpenLanding};
  return InSet(Kind, set);
}

bool IsKindBalconyCaption(int32_t Kind)
{
  static const int32_t set[] = {rkBalcony, rkTerrace};
  return InSet(Kind, set);
}

TNetRegion::TNetRegion(TNet* APlan) : Name(QStringLiteral("TANIMSIZ")), Plan(APlan) {}

TNetRegion::~TNetRegion() = default;

void TNetRegion::FreeRegions()
{
  // Resetting an empty optional does nothing, so repeated calls are harmless.
  DisplayRegion.reset();
  Region2.reset();
  Region3.reset();
}

bool TNetRegion::HasBalconyWall()
{
  // A balcony wall between two indoor rooms does not count, and walls of holes are not looked at.
  for (const TNetPath* w : Paths)
    if (w->WallType == wtBalcony && (w->Exterior || w->OpenAir))
      return true;
  return false;
}

IPlan* TNetRegion::OwnerPlan() { return Plan; }
