#pragma once
// The start-up of the floor-plan unit: the room-kind name lists and the
// registration of the figure classes of the plan, the network and their tools.

#include <QString>
#include <QStringList>
#include <vector>

class TFigureClass;

/// The room-kind names of the residential kinds, sorted.
const QStringList& ResidentialRoomKinds();
/// The names of the other kinds except "ODA", sorted, then "ODA".
const QStringList& OtherRoomKinds();
/// ResidentialRoomKinds followed by OtherRoomKinds (the room-kind menu order).
const QStringList& AllRoomKinds();
/// AllRoomKinds sorted (the room editors' lists).
const QStringList& SortedRoomKinds();
/// True for the kinds of the other (non-residential) set.
bool IsOtherRoomKind(int Kind);

/// One figure class of the unit in registration order; Class is nullptr
/// while that class is not part of the program yet.
struct TPlanFigureClassEntry {
  const char* Name;
  const TFigureClass* Class;
};
/// The unit's figure classes in their registration order.
std::vector<TPlanFigureClassEntry> PlanFigureClasses();
/// Registers the unit's figure classes in their order, each once, skipping
/// those not built.
void RegisterPlanFigureClasses();
/// The unit's start-up: the room-kind lists and the class registration.
void InitPlanUnit();
