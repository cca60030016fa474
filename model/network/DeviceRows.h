#pragma once
// Device rows of the project data export: one text per device, code, "|",
// name, "|" and a detail text. The network's own rows come from
// TPipe::AddDeviceRows; these add the plan's wall devices and a meter's.

#include <QStringList>

class IPlanRegion;
class TCounter;
class TNet;
class TPipe;

/// The rows of the plan's wall devices (gas alarm, CO alarm, earthquake
/// sensor) whose room lies in Unit; with no Unit, those in common-area units.
void AddWallDeviceRows(TNet& Plan, QStringList& List, const IPlanRegion* Unit);
/// The rows below the meter's output, then the wall devices of its unit, or
/// of every unit of the duplex pairing that holds it.
void AddCounterDeviceRows(TPipe& Net, TCounter& Meter, QStringList& List);
