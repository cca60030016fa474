/*
 * Splits the room kinds into two sets by number, builds the sorted name lists from them, and hands
 * the figure classes of the plan and the network to the figure factory. Each list is a
 * function-local static filled on first use, and the combined lists call the ones they are made
 * of, so they may be asked for in any order. InitPlanUnit fills them all up front and then
 * registers the classes and the key edits.
 */
#include "model/plan/PlanUnit.h"

#include "cad/figures/TFigureFactory.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeKeyEdits.h"
#include "model/network/TPipeLine.h"
#include "model/plan/TInsertTools.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetKeyEdits.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TStairs.h"
#include "model/plan/TWallTools.h"
#include "project/TurkishSort.h"

bool IsOtherRoomKind(int Kind)
{
  // A number neither listed here nor within 40 to 52 counts as residential: 23 gives false, 45
  // gives true.
  switch (Kind) {
  case 21: case 22: case 24: case 26: case 27: case 28: case 29: case 30: case 32: case 33: case 37: case 38:
    return true;
  default:
    return Kind >= 40 && Kind <= 52;
  }
}

const QStringList& ResidentialRoomKinds()
{
  static const QStringList list = [] {
    QStringList l;
    for (int k = 0; k < RoomKindCount; ++k)
      if (!IsOtherRoomKind(k))
        l << RoomKindNames[k].toString();
    TurkishSort(l);
    return l;
  }();
  return list;
}

const QStringList& OtherRoomKinds()
{
  static const QStringList list = [] {
    QStringList l;
    for (int k = 0; k < RoomKindCount; ++k)
      if (IsOtherRoomKind(k) && k != rkRoom)
        l << RoomKindNames[k].toString();
    TurkishSort(l);
    // rkRoom is held back from the sort and appended afterwards, so its name closes the list
    // wherever the alphabet would have put it.
    l << RoomKindNames[rkRoom].toString();
    return l;
  }();
  return list;
}

const QStringList& AllRoomKinds()
{
  static const QStringList list = ResidentialRoomKinds() + OtherRoomKinds();
  return list;
}

const QStringList& SortedRoomKinds()
{
  static const QStringList list = [] {
    QStringList l = AllRoomKinds();
    TurkishSort(l);
    return l;
  }();
  return list;
}

std::vector<TPlanFigureClassEntry> PlanFigureClasses()
{
  return {
      {"TNet", &TNet::StaticClass()},
      {"TWallPath", &TWallPath::StaticClass()},
      {"TInsertCol", &TInsertCol::StaticClass()},
      {"TInsertRow", &TInsertRow::StaticClass()},
      {"TSimpleStairs", &TSimpleStairs::StaticClass()},
      {"TPipe", &TPipe::StaticClass()},
      {"TPipeLine", &TPipeLine::StaticClass()},
      {"TFloor", &TFloor::StaticClass()},
      {"TRoundStairs", &TRoundStairs::StaticClass()},
      {"TWallRect", &TWallRect::StaticClass()},
      {"TCanliHat", nullptr},
  };
}

void RegisterPlanFigureClasses()
{
  // An entry may carry no class, as TCanliHat does, so the pointer is tested before it is
  // dereferenced.
  for (const TPlanFigureClassEntry& e : PlanFigureClasses())
    if (e.Class)
      RegisterFigureClass(*e.Class);
  // The project view's keys reach the plans and the network through these.
  InstallPlanKeyEdits();
  InstallNetworkKeyEdits();
}

void InitPlanUnit()
{
  ResidentialRoomKinds();
  OtherRoomKinds();
  AllRoomKinds();
  SortedRoomKinds();
  RegisterPlanFigureClasses();
}
