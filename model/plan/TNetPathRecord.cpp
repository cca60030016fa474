// The wall record: written as version 17, read from every version 1 to 17.

#include <cmath>

#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRUtils.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/PlanRecords.h"
#include "model/plan/TNetPoint.h"

namespace {
double ReadFinite(TStream& S, double Fallback) { return ReadPlanDouble(S, Fallback); }

bool ReadFlag(TStream& S) { return S.ReadByte() != 0; }

// Leaves the judgement of the byte to ByteToBool, whereas ReadFlag takes any nonzero byte as set.
bool ReadStrictFlag(TStream& S) { return ByteToBool(S.ReadByte()); }

QString ReadText(TStream& S)
{
  QString text;
  ReadStringZ(S, text);
  return text;
}

void WriteFlag(TStream& S, bool B) { S.WriteByte(BoolToByte(B)); }

// Holds just the four fields outlets have had since version 4. Flue type, height and drainage
// follow near the end of the record and are read there.
void ReadOutlet(TStream& S, TFlueOutlet& O)
{
  O.Enabled = ReadFlag(S) ? 1 : 0;
  O.Position = ReadFinite(S, 0);
  O.Width = ReadFinite(S, 0);
  O.Depth = ReadFinite(S, 0);
}

void WriteOutlet(TStream& S, const TFlueOutlet& O)
{
  WriteFlag(S, O.Enabled);
  S.WriteDouble(O.Position);
  S.WriteDouble(O.Width);
  S.WriteDouble(O.Depth);
}
} // namespace

// The order of the writes is the format: LoadFromStream reads the fields in the same order, so a
// field moved here must move there too.
void TNetPath::SaveToStream(TStream& Stream) const
{
  Stream.WriteByte(WallRecordVersion);
  WriteFlag(Stream, Exterior);
  WriteFlag(Stream, UnitBoundary);
  // Nodes are stored by their index in the plan. Without a plan -1 is written, which the loader
  // rejects.
  Stream.WriteInt32(Plan ? Plan->IndexOfNode(StartNode) : -1);
  Stream.WriteInt32(Plan ? Plan->IndexOfNode(EndNode) : -1);
  Stream.WriteByte(WallType);
  WriteFlag(Stream, IsArc);
  // The arc fields exist only when the flag before them is set, and the loader makes the same
  // test.
  if (IsArc) {
    Stream.WriteDouble(ArcAngle);
    WriteFlag(Stream, ArcReversed);
  }
  Stream.WriteInt32(static_cast<int32_t>(Openings.size()));
  for (const auto& o : Openings)
    o->SaveToStream(Stream);
  SaveStringZ(Stream, StreetName);
  WriteFlag(Stream, VentPresent);
  Stream.WriteDouble(VentPosition);
  WriteFlag(Stream, DevicePresent);
  Stream.WriteDouble(DevicePosition);
  Stream.WriteByte(DeviceSide);
  WriteFlag(Stream, VentLowerUpper);
  SaveStringZ(Stream, DeviceNote);
  WriteOutlet(Stream, Outlet1);
  WriteOutlet(Stream, Outlet2);
  Stream.WriteByte(DeviceKind);
  Stream.WriteDouble(VentLabel->OffsetX);
  Stream.WriteDouble(VentLabel->OffsetY);
  Stream.WriteDouble(VentLabel->IsoOffsetX);
  Stream.WriteDouble(VentLabel->IsoOffsetY);
  WriteFlag(Stream, VentAdvanced);
  Stream.WriteInt32(VentArea);
  WriteFlag(Stream, VentAutomatic);
  WriteFlag(Stream, VentLower);
  SaveStringZ(Stream, VentNote);
  Stream.WriteDouble(OwnThickness);
  Stream.WriteDouble(UserOffset);
  WriteFlag(Stream, DeviceSolenoid);
  WriteFlag(Stream, DeviceExProof);
  Stream.WriteInt32(DeviceBrand);
  Stream.WriteByte(Outlet1.FlueType);
  Stream.WriteByte(Outlet2.FlueType);
  Stream.WriteDouble(Outlet1.FlueHeight);
  Stream.WriteDouble(Outlet2.FlueHeight);
  Stream.WriteByte(Outlet1.EarthingDrainage);
  Stream.WriteByte(Outlet2.EarthingDrainage);
}

// Fails in two ways: it throws when the rest of the record cannot be followed, and returns null
// when the record was read to its end but the wall has no valid nodes or an impossible number of
// openings.
std::unique_ptr<TNetPath> TNetPath::LoadFromStream(TStream& Stream, TNet* Plan)
{
  const uint8_t v = Stream.ReadByte();
  if (v < 1 || v > WallRecordVersion)
    throw EStreamError(QStringLiteral("Duvar kaydının sürümü okunamıyor: %1").arg(v));
  auto w = std::make_unique<TNetPath>(nullptr, nullptr, 0, Plan);
  bool rejected = false;

  w->Exterior = ReadFlag(Stream);
  w->UnitBoundary = ReadFlag(Stream);
  const int32_t nodeCount = Plan ? static_cast<int32_t>(Plan->Nodes.size()) : 0;
  const int32_t si = Stream.ReadInt32();
  const int32_t ei = Stream.ReadInt32();
  // An index outside the node list leaves the node null, which marks the wall as rejected below.
  if (si >= 0 && si < nodeCount)
    w->StartNode = Plan->Nodes[si].get();
  if (ei >= 0 && ei < nodeCount)
    w->EndNode = Plan->Nodes[ei].get();
  rejected = !w->StartNode || !w->EndNode;

  const uint8_t type = Stream.ReadByte();
  // A type above the known range becomes a normal wall and does not reject the record.
  w->WallType = type <= wtBalcony ? type : static_cast<uint8_t>(wtNormal);
  w->IsArc = ReadStrictFlag(Stream);
  if (w->IsArc) {
    w->ArcAngle = ReadFinite(Stream, VR_HALF_PI);
    w->ArcReversed = ReadStrictFlag(Stream);
  }

  // The openings are read even for a rejected wall, so that the record is
  // left at its end; a count that cannot fit in the bytes left is refused
  // before anything is read for it.
  const int32_t count = Stream.ReadInt32();
  if (count < 0 || count > MaxWallOpenings)
    rejected = true;
  // The product is formed in 64 bits, since a large count would overflow 32 bits and could slip
  // past the comparison.
  if (count > 0 && static_cast<int64_t>(count) * MinOpeningRecordSize > Stream.Remaining())
    throw EStreamError(QStringLiteral("Duvar kaydındaki açıklık sayısı (%1) kalan veriye sığmıyor.").arg(count));
  for (int32_t i = 0; i < count; ++i) {
    auto o = TNetDoor::LoadFromStream(Stream, w.get());
    if (!rejected)
      w->Openings.push_back(std::move(o));
  }

  if (v >= 2)
    w->StreetName = ReadText(Stream);
  if (v >= 3) {
    w->VentPresent = ReadStrictFlag(Stream);
    w->VentPosition = ReadFinite(Stream, 0);
    w->DevicePresent = ReadStrictFlag(Stream);
    w->DevicePosition = ReadFinite(Stream, 0);
    w->DeviceSide = Stream.ReadByte();
    w->VentLowerUpper = ReadStrictFlag(Stream);
  }
  // The tests follow the order of fields in the record, not the version numbers. A version 8
  // record has no device note, so its outlets come directly after the vent flag.
  if (v >= 9)
    w->DeviceNote = ReadText(Stream);
  if (v >= 4) {
    ReadOutlet(Stream, w->Outlet1);
    ReadOutlet(Stream, w->Outlet2);
  }
  if (v >= 16) {
    w->DeviceKind = Stream.ReadByte();
  } else {
    // Older records keep one flag per kind; a later flag that is set wins.
    w->DeviceKind = wdGasAlarm;
    // The version must be tested before the read: a flag the record does not have would otherwise
    // consume a byte of the next field. Version 13 with the flags 1, 0, 1 ends as a CO alarm.
    if (v >= 5 && ReadFlag(Stream))
      w->DeviceKind = wdRiserVent;
    if (v >= 8 && ReadFlag(Stream))
      w->DeviceKind = wdEarthquakeSensor;
    if (v >= 13 && ReadFlag(Stream))
      w->DeviceKind = wdCoAlarm;
  }
  if (v >= 6) {
    w->VentLabel->OffsetX = ReadFinite(Stream, 0);
    w->VentLabel->OffsetY = ReadFinite(Stream, 0);
    w->VentLabel->IsoOffsetX = ReadFinite(Stream, 0);
    w->VentLabel->IsoOffsetY = ReadFinite(Stream, 0);
  }
  if (v >= 7) {
    w->VentAdvanced = ReadFlag(Stream);
    // For a plain or automatic vent this value lasts only until VentLines next sets the area.
    w->VentArea = Stream.ReadInt32();
    w->VentAutomatic = ReadFlag(Stream);
    w->VentLower = ReadFlag(Stream);
    w->VentNote = ReadText(Stream);
  }
  if (v >= 10)
    w->OwnThickness = ReadFinite(Stream, 0);
  if (v >= 11)
    w->UserOffset = ReadFinite(Stream, 0);
  if (v >= 12)
    w->DeviceSolenoid = ReadFlag(Stream);
  if (v >= 14)
    w->DeviceExProof = ReadFlag(Stream);
  // The brand stands before the version 15 outlet fields, so it has to be read here although it
  // was added later.
  if (v >= 17)
    w->DeviceBrand = Stream.ReadInt32();
  if (v >= 15) {
    w->Outlet1.FlueType = Stream.ReadByte();
    w->Outlet2.FlueType = Stream.ReadByte();
    w->Outlet1.FlueHeight = ReadFinite(Stream, 0);
    w->Outlet2.FlueHeight = ReadFinite(Stream, 0);
    w->Outlet1.EarthingDrainage = Stream.ReadByte();
    w->Outlet2.EarthingDrainage = Stream.ReadByte();
  }
  // Tested only now, when every field has been consumed, so the stream stands behind this record
  // and the caller can go on reading after a null result.
  if (rejected)
    return nullptr;
  return w;
}
