/*
 * Stores and restores gas appliances with their flue, cascade, ventilation and power line as one
 * run of bytes. Nothing in it marks where a field begins, so each reader must take the same fields
 * in the same order as its writer. The writers have no version tests; the appliance readers
 * consult LoadedVersion, which must be set before they run, and pass over what older records lack.
 * Flue and ventilation records carry a version byte of their own. A derived class puts its fields
 * behind the blocks of its base, and an unknown version or a count that cannot fit ends in an
 * EStreamError.
 */
#include "model/devices/TCihaz.h"

#include <cmath>

#include "cad/foundation/VRRecords.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"

namespace {
// Never returns, so the code after a failed check can rely on the value it tested.
[[noreturn]] void Refuse(const QString& Why) { throw EStreamError(QStringLiteral("Cihaz kaydı bozuk: %1").arg(Why)); }

// Bytes from 2 to 255 read as false. The flue's Routed and IsShaft are read with != 0 instead, so
// there such a byte means true.
bool ByteToBool(uint8_t B) { return B == 1; }

/// A count of records of at least MinSize bytes each, refused when negative
/// or beyond the bytes left.
int32_t ReadCount(TStream& S, int64_t MinSize, const char* What)
{
  const int32_t n = S.ReadInt32();
  if (n < 0)
    Refuse(QStringLiteral("%1 sayısı negatif (%2).").arg(QLatin1String(What)).arg(n));
  // Tested before any list is sized, so a damaged count cannot ask for a huge allocation. With 100
  // bytes left and 35 a record, 2 pass and 3 are refused.
  if (n > S.Remaining() / MinSize)
    Refuse(QStringLiteral("%1 %2 kayıt bildiriyor, kalan baytlara sığmaz.").arg(QLatin1String(What)).arg(n));
  return n;
}

// A point takes 24 bytes, a size that the flue loader's limit of 48 bytes a segment builds on.
void WritePoint(TStream& S, const TDoublePoint& P)
{
  S.WriteDouble(P.X);
  S.WriteDouble(P.Y);
  S.WriteDouble(P.Z);
}

TDoublePoint ReadPoint(TStream& S)
{
  TDoublePoint p;
  p.X = S.ReadDouble();
  p.Y = S.ReadDouble();
  p.Z = S.ReadDouble();
  return p;
}

// The count goes first because ReadInts sizes its list from it; an empty list is just a 0.
void WriteInts(TStream& S, const std::vector<int32_t>& List)
{
  S.WriteInt32(static_cast<int32_t>(List.size()));
  for (int32_t v : List)
    S.WriteInt32(v);
}

std::vector<int32_t> ReadInts(TStream& S, const char* What)
{
  std::vector<int32_t> list(static_cast<size_t>(ReadCount(S, 4, What)));
  for (int32_t& v : list)
    v = S.ReadInt32();
  return list;
}

// Fills places that the loaders pass over with Skip. The number of bytes must be the same on both
// sides, or every later field shifts.
void WriteZeros(TStream& S, int N)
{
  for (int i = 0; i < N; ++i)
    S.WriteByte(0);
}

void Skip(TStream& S, int N)
{
  for (int i = 0; i < N; ++i)
    S.ReadByte();
}
} // namespace

// ---------------------------------------------------------------------------
// Flue
// ---------------------------------------------------------------------------

TBaca::TBaca(TCihaz* AOwner, double ADiameter, double AElevation)
    : Owner(AOwner), Diameter(ADiameter), Elevation(AElevation)
{
}

// The version byte comes first because the loader chooses the layout by it. Any change to the
// fields here needs a higher RecordVersionWritten and a matching test in LoadFromStream.
void TBaca::SaveToStream(TStream& S) const
{
  S.WriteByte(RecordVersionWritten);
  S.WriteDouble(Diameter);
  S.WriteDouble(Elevation);
  WritePoint(S, RouteStart);
  WritePoint(S, DirectionPoint);
  S.WriteByte(Hermetic ? 1 : 0);
  S.WriteByte(Routed ? 1 : 0);
  S.WriteByte(FlueType);
  // An unrouted flue is described by its outlet wall and slot alone; its record ends here, and the
  // loader returns at the same place.
  if (!Routed) {
    S.WriteInt32(OutletWallIndex);
    S.WriteByte(OutletSlot);
    return;
  }
  S.WriteDouble(ConnectorWallThickness);
  S.WriteDouble(ConnectorInsulationThickness);
  S.WriteBuffer(MaterialSlot.data(), 8);
  S.WriteBuffer(InsulationSlot.data(), 8);
  S.WriteInt32(static_cast<int32_t>(Segments.size()));
  for (size_t i = 0; i < Segments.size(); ++i) {
    const TBacaSegment& g = Segments[i];
    // The shaft flag is stored for the last segment only and the loader looks for it only there,
    // so a shaft has to be the end of the route.
    if (i + 1 == Segments.size())
      S.WriteByte(g.IsShaft ? 1 : 0);
    S.WriteDouble(g.Diameter);
    S.WriteDouble(g.SideA);
    S.WriteDouble(g.SideB);
    WritePoint(S, g.EndPoint);
    S.WriteByte(g.Earthed ? 1 : 0);
    if (g.IsShaft) {
      S.WriteDouble(g.WallThickness);
      S.WriteDouble(g.InsulationThickness);
      S.WriteByte(g.Material);
      S.WriteByte(g.Insulation);
      S.WriteDouble(g.ExtraHeight);
    }
  }
}

void TBaca::LoadFromStream(TStream& S)
{
  const uint8_t v = S.ReadByte();
  // A higher version may have a layout this loader cannot follow, so it is refused before any
  // field is read.
  if (v > RecordVersionWritten)
    Refuse(QStringLiteral("baca kaydının sürümü (%1) bilinmiyor.").arg(v));
  // Set for exactly those records that lack the direction point read further down.
  FromAppliance = v < 5;
  RecordVersion = v;
  Diameter = S.ReadDouble();
  Elevation = S.ReadDouble();
  RouteStart = ReadPoint(S);
  if (v >= 5)
    DirectionPoint = ReadPoint(S);
  Hermetic = ByteToBool(S.ReadByte());
  Routed = S.ReadByte() != 0;
  FlueType = S.ReadByte();
  // Derived rather than stored: cleared before the early return for unrouted flues and set again
  // when a shaft segment is read.
  HasShaft = false;
  if (!Routed) {
    OutletWallIndex = S.ReadInt32();
    OutletSlot = S.ReadByte();
    return;
  }
  ConnectorWallThickness = S.ReadDouble();
  ConnectorInsulationThickness = S.ReadDouble();
  S.ReadBuffer(MaterialSlot.data(), 8);
  S.ReadBuffer(InsulationSlot.data(), 8);
  // The smallest segment is three doubles and a point of three more, 6 * 8 = 48 bytes; the flags
  // and shaft fields only add to that.
  const int32_t n = S.ReadInt32();
  // A count of 0 or less leaves the flue without segments; a count that
  // cannot fit (48 bytes a segment at least) cannot be framed.
  if (n > S.Remaining() / 48)
    Refuse(QStringLiteral("baca %1 parça bildiriyor, kalan baytlara sığmaz.").arg(n));
  Segments.clear();
  for (int32_t i = 1; i <= n; ++i) {
    TBacaSegment g;
    // Counting from 1 makes i == n the last segment. Versions 0 and 1 have no flag, so their
    // segments all keep the default and no shaft fields are read.
    if (v >= 2 && i == n)
      g.IsShaft = S.ReadByte() != 0;
    g.Diameter = S.ReadDouble();
    g.SideA = S.ReadDouble();
    g.SideB = S.ReadDouble();
    g.EndPoint = ReadPoint(S);
    if (v >= 3)
      g.Earthed = ByteToBool(S.ReadByte());
    if (g.IsShaft) {
      g.WallThickness = S.ReadDouble();
      g.InsulationThickness = S.ReadDouble();
      g.Material = S.ReadByte();
      g.Insulation = S.ReadByte();
      if (v >= 4)
        g.ExtraHeight = S.ReadDouble();
      HasShaft = true;
    }
    Segments.push_back(g);
  }
}

// ---------------------------------------------------------------------------
// Cascade, ventilation, power line
// ---------------------------------------------------------------------------

void TKaskat::WriteRecord(TStream& S) const
{
  S.WriteByte(2);
  S.WriteDouble(CollectorLength);
  S.WriteByte(OutletSide);
  S.WriteDouble(CentreX);
  S.WriteDouble(CentreY);
  S.WriteDouble(Elevation);
  WriteStringZ(S, Note);
}

void TKaskat::ReadRecord(TStream& S)
{
  // The version byte is passed over: the same layout is read whatever it says.
  S.ReadByte();
  CollectorLength = S.ReadDouble();
  OutletSide = S.ReadByte();
  CentreX = S.ReadDouble();
  CentreY = S.ReadDouble();
  Elevation = S.ReadDouble();
  Note = ReadPartText(S);
}

void THava::SaveToStream(TStream& S) const
{
  S.WriteByte(2);
  S.WriteDouble(Diameter);
  S.WriteDouble(SideA);
  S.WriteDouble(SideB);
  WritePoint(S, Start);
  S.WriteByte(Forced ? 1 : 0);
  S.WriteByte(IsLower ? 1 : 0);
  S.WriteByte(Grille ? 1 : 0);
  // The vertex count stands before the fan name and the vertices behind it; the loader depends on
  // this split.
  S.WriteInt32(static_cast<int32_t>(Vertices.size()));
  WriteStringZ(S, FanName);
  for (const THavaVertex& v : Vertices) {
    S.WriteDouble(v.X);
    S.WriteDouble(v.Y);
    S.WriteDouble(v.Z);
  }
}

void THava::LoadFromStream(TStream& S)
{
  const uint8_t v = S.ReadByte();
  if (v > 2)
    Refuse(QStringLiteral("havalandırma kaydının sürümü (%1) bilinmiyor.").arg(v));
  Diameter = S.ReadDouble();
  SideA = S.ReadDouble();
  SideB = S.ReadDouble();
  Start = ReadPoint(S);
  Forced = ByteToBool(S.ReadByte());
  IsLower = ByteToBool(S.ReadByte());
  // Versions 0 and 1 have no grille byte, so Grille keeps its former value.
  if (v == 2)
    Grille = ByteToBool(S.ReadByte());
  const int32_t n = S.ReadInt32();
  if (n < 0)
    Refuse(QStringLiteral("havalandırma köşe sayısı negatif (%1).").arg(n));
  FanName = ReadPartText(S);
  // Tested only after the fan name is read, when Remaining no longer includes the name's bytes. A
  // vertex is three doubles, so 50 bytes left admit 2 vertices.
  if (n > S.Remaining() / 24)
    Refuse(QStringLiteral("havalandırma %1 köşe bildiriyor, kalan baytlara sığmaz.").arg(n));
  Vertices.assign(static_cast<size_t>(n), THavaVertex{});
  for (THavaVertex& p : Vertices) {
    p.X = S.ReadDouble();
    p.Y = S.ReadDouble();
    p.Z = S.ReadDouble();
  }
}

void TEnergy::SaveToStream(TStream& S) const
{
  S.WriteByte(1);
  S.WriteInt32(WallIndex);
  S.WriteDouble(Position);
  S.WriteByte(Side);
  // The two routes follow each other, each with its own count, so an empty route still writes a 0.
  for (const auto& route : Routes) {
    S.WriteInt32(static_cast<int32_t>(route.size()));
    for (const TEnergyVertex& v : route) {
      S.WriteByte(1);
      S.WriteDouble(v.X);
      S.WriteDouble(v.Y);
      S.WriteByte(v.Route);
      S.WriteByte(v.Kind);
      S.WriteDouble(v.EndX);
      S.WriteDouble(v.EndY);
    }
  }
}

void TEnergy::LoadFromStream(TStream& S)
{
  // Both routes are emptied before anything is read, so a refusal halfway leaves no vertices from
  // an earlier state.
  Routes[0].clear();
  Routes[1].clear();
  S.ReadByte();
  const int32_t wall = S.ReadInt32();
  // Without a plan the index is kept as read; with one, only a wall of it.
  const TNet* plan = Owner ? Owner->Net : nullptr;
  // An index outside the plan's walls is dropped and WallIndex keeps its former value; reading
  // goes on, since the stream position is not affected.
  if (!plan || (wall >= 0 && wall < static_cast<int32_t>(plan->Paths.size())))
    WallIndex = wall;
  Position = S.ReadDouble();
  Side = S.ReadByte();
  for (auto& route : Routes) {
    // A vertex takes 35 bytes: four doubles make 32, and the leading byte, Route and Kind add 3.
    route.resize(static_cast<size_t>(ReadCount(S, 35, "hat köşesi")));
    for (TEnergyVertex& v : route) {
      S.ReadByte();
      v.X = S.ReadDouble();
      v.Y = S.ReadDouble();
      v.Route = S.ReadByte();
      v.Kind = S.ReadByte();
      v.EndX = S.ReadDouble();
      v.EndY = S.ReadDouble();
    }
  }
}

// ---------------------------------------------------------------------------
// Appliance base
// ---------------------------------------------------------------------------

TCihaz::TCihaz(TPipe* ANet, TPipePath* APath) : TPipePart(ANet, APath) {}

TCihaz::~TCihaz()
{
  // The flue goes first, then the cascade (its followers lose it).
  Flue.reset();
  ReleaseCascade();
}

double TCihaz::GetGasFlow()
{
  const double e = GetEfficiency();
  if (e <= 0)
    return 0;
  return std::nearbyint(Power / (e * 8250.0) * 10.0) / 10.0;
}

// Shared by the combi, room heater and boiler records. Without a flue the block ends after the
// flag byte.
void TCihaz::WriteApplianceBlock(TStream& S) const
{
  S.WriteDouble(FlueElevation);
  S.WriteByte(Flue ? 1 : 0);
  if (!Flue)
    return;
  S.WriteDouble(LastFlueHeight);
  Flue->SaveToStream(S);
}

void TCihaz::ReadApplianceBlock(TStream& S)
{
  FlueElevation = S.ReadDouble();
  if (S.ReadByte() != 1)
    return;
  // Records up to version 22 have no height here; the flue record follows the flag directly.
  if (LoadedVersion > 22)
    LastFlueHeight = S.ReadDouble();
  // A flue made by the constructor is reused. The diameter and elevation given here do not last,
  // as the flue record brings both.
  if (!Flue)
    Flue = std::make_unique<TBaca>(this, 3.0, 6.0);
  Flue->LoadFromStream(S);
}

// Writes 2 and the whole record for an appliance with its own cascade, 1 and the leader's index
// for a follower, 0 for neither. The own cascade must be tested first, because a leader loaded
// from a record also has FollowedCascade set.
void TCihaz::WriteCascadeBlock(TStream& S) const
{
  if (Cascade) {
    S.WriteByte(2);
    Cascade->WriteRecord(S);
  } else if (FollowedCascade && FollowedCascade->Head && Pipe) {
    S.WriteByte(1);
    S.WriteInt32(Pipe->IndexOfPart(FollowedCascade->Head));
  } else if (CascadeLeaderIndex >= 0) {
    // A leader known only by its stored index is written back by that index, so the link survives
    // loading and saving.
    S.WriteByte(1);
    S.WriteInt32(CascadeLeaderIndex);
  } else {
    S.WriteByte(0);
  }
}

void TCihaz::ReadCascadeBlock(TStream& S)
{
  const uint8_t kind = S.ReadByte();
  if (kind == 2) {
    Cascade = std::make_unique<TKaskat>(this);
    Cascade->ReadRecord(S);
    // The leader refers to its own cascade through the same pointer as its followers; Cascade
    // stays the owner.
    FollowedCascade = Cascade.get();
  } else if (kind == 1) {
    // Only the leader's position in the part list is kept here; FollowedCascade is not set from
    // it.
    CascadeLeaderIndex = S.ReadInt32();
  } else if (kind != 0) {
    Refuse(QStringLiteral("kaskat türü (%1) bilinmiyor.").arg(kind));
  }
}

// ---------------------------------------------------------------------------
// Combi boiler, water heater, room heater, cooker
// ---------------------------------------------------------------------------

IAppliance::TKind TCihaz::ApplianceKind()
{
  // The casts run from derived to base. TKazan builds on TGnCihaz and so on TOcak, and would be
  // taken for a cooker if that test came first.
  if (dynamic_cast<TKazan*>(this))
    return akBoiler;
  // TSofben is a TKombi, so it has to be tested before it.
  if (dynamic_cast<TSofben*>(this))
    return akWaterHeater;
  if (dynamic_cast<TKombi*>(this))
    return akCombi;
  if (dynamic_cast<TSoba*>(this))
    return akStove;
  // General appliances built on TOcak that are not boilers end up here too.
  if (dynamic_cast<TOcak*>(this))
    return akCooker;
  return akOther;
}

TKombi::TKombi(TPipe* ANet, TPipePath* APath) : TCihaz(ANet, APath)
{
  FlueType = 1;
  Power = 20000;
  FanBurner = true;
  // Records of version 6 or below hold no appliance block, so an appliance loaded from one keeps
  // this flue.
  Flue = std::make_unique<TBaca>(this, 3.0, 6.0);
  AddLabel();
  AddLabel();
}

// WithCommon puts the common TPipePart data in front. LoadFromStream does not read that part, so
// it must already be consumed when loading starts here.
void TKombi::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteDouble(BodyHeight);
  S.WriteByte(Active ? 1 : 0);
  S.WriteByte(FlueType);
  S.WriteBuffer(&BrandIndex, 2);
  S.WriteInt32(Power);
  S.WriteByte(OutletSide);
  S.WriteByte(OutletExposure);
  WriteApplianceBlock(S);
  WriteStringZ(S, BrandName);
  S.WriteByte(IsCondensing ? 1 : 0);
  S.WriteByte(MakersFlue ? 1 : 0);
}

void TKombi::LoadFromStream(TStream& S)
{
  const int32_t v = LoadedVersion;
  BodyHeight = S.ReadDouble();
  Active = ByteToBool(S.ReadByte());
  FlueType = S.ReadByte();
  // A stored flue type 2 becomes type 1 with the condensing flag. From version 24 on, the flag
  // stored further down overrides this one.
  if (FlueType == 2) {
    FlueType = 1;
    IsCondensing = true;
  }
  S.ReadBuffer(&BrandIndex, 2);
  Power = S.ReadInt32();
  OutletSide = S.ReadByte();
  // Records up to version 4 have no exposure byte and count as 1.
  OutletExposure = v > 4 ? S.ReadByte() : 1;
  if (v > 6)
    ReadApplianceBlock(S);
  if (v > 20)
    BrandName = ReadPartText(S);
  if (v > 23)
    IsCondensing = ByteToBool(S.ReadByte());
  if (v > 24)
    MakersFlue = ByteToBool(S.ReadByte());
}

// The TKombi constructor has already set the fan burner, flue and labels; only its power of 20000
// is replaced.
TSofben::TSofben(TPipe* ANet, TPipePath* APath) : TKombi(ANet, APath) { Power = 16335; }

void TSofben::SaveToStream(TStream& S, bool WithCommon)
{
  TKombi::SaveToStream(S, WithCommon);
  S.WriteDouble(BodyHeight);
  // Only the low half of the power fits: 70000 leaves 4464.
  const uint16_t low = static_cast<uint16_t>(Power & 0xFFFF);
  S.WriteBuffer(&low, 2);
  S.WriteByte(OutletExposure);
  S.WriteByte(WaterHeaterOnly ? 1 : 0);
}

void TSofben::LoadFromStream(TStream& S)
{
  TKombi::LoadFromStream(S);
  // Height and exposure already stood in the combi block. These second copies win; the writer
  // takes both from the same members.
  BodyHeight = S.ReadDouble();
  Skip(S, 2);  // the power's low 16 bits; the combi block holds it whole
  OutletExposure = LoadedVersion > 4 ? S.ReadByte() : 1;
  WaterHeaterOnly = LoadedVersion > 9 ? ByteToBool(S.ReadByte()) : false;
}

TSoba::TSoba(TPipe* ANet, TPipePath* APath) : TCihaz(ANet, APath)
{
  FlueType = 1;
  Flue = std::make_unique<TBaca>(this, 3.0, 6.0);
  AddLabel();
  AddLabel();
}

void TSoba::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteDouble(BodyHeight);
  S.WriteInt32(Power);
  S.WriteByte(FlueType);
  // Holds a place that the loader reads and drops.
  S.WriteByte(0);
  S.WriteByte(OutletExposure);
  WriteApplianceBlock(S);
  S.WriteByte(Active ? 1 : 0);
}

void TSoba::LoadFromStream(TStream& S)
{
  const int32_t v = LoadedVersion;
  BodyHeight = S.ReadDouble();
  Power = S.ReadInt32();
  FlueType = S.ReadByte();
  S.ReadByte();
  OutletExposure = v > 4 ? S.ReadByte() : 1;
  if (v > 6)
    ReadApplianceBlock(S);
  // The byte exists from version 19 on; older room heaters load as active.
  Active = v > 18 ? ByteToBool(S.ReadByte()) : true;
}

TOcak::TOcak(TPipe* ANet, TPipePath* APath) : TCihaz(ANet, APath)
{
  Power = 7740;
  AddLabel();
}

// The first block of every TOcak-based record, so a change here moves the fields of the general
// appliances and boilers as well.
void TOcak::WriteOcakBlock(TStream& S) const
{
  S.WriteDouble(BodyHeight);
  WriteZeros(S, 2);
  S.WriteByte(Active ? 1 : 0);
}

void TOcak::ReadOcakBlock(TStream& S)
{
  BodyHeight = S.ReadDouble();
  Skip(S, 2);
  Active = LoadedVersion > 18 ? ByteToBool(S.ReadByte()) : true;
}

void TOcak::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  WriteOcakBlock(S);
}

void TOcak::LoadFromStream(TStream& S) { ReadOcakBlock(S); }

// ---------------------------------------------------------------------------
// General, industrial and commercial appliances
// ---------------------------------------------------------------------------

TGnCihaz::TGnCihaz(TPipe* ANet, TPipePath* APath) : TOcak(ANet, APath) {}

// A stored number below 300 is taken as a gas flow and turned into power, the reverse of
// GetGasFlow: 3 at efficiency 0.9 becomes 0.9 * 8250 * 3 = 22275. From 300 on the number is the
// power itself.
void TGnCihaz::TakeStoredPower(int32_t Stored)
{
  Power = Stored < 300 ? static_cast<int32_t>(std::nearbyint(GetEfficiency() * 8250.0 * Stored)) : Stored;
}

void TGnCihaz::WriteGnBlock(TStream& S) const
{
  S.WriteInt32(Power);
  S.WriteByte(FlueType);
  WriteZeros(S, 3);
  S.WriteByte(OutletExposure);
  S.WriteDouble(Efficiency);
}

void TGnCihaz::ReadGnBlock(TStream& S)
{
  const int32_t stored = S.ReadInt32();
  FlueType = S.ReadByte();
  Skip(S, 3);
  TakeStoredPower(stored);
  OutletExposure = LoadedVersion > 4 ? S.ReadByte() : 1;
  Efficiency = LoadedVersion > 35 ? S.ReadDouble() : 1.0;
}

// Common part, cooker block and general block in that order; ReadInherited takes the last two.
// Derived classes call this first and append their own fields.
void TGnCihaz::WriteInherited(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  WriteOcakBlock(S);
  WriteGnBlock(S);
}

void TGnCihaz::ReadInherited(TStream& S)
{
  ReadOcakBlock(S);
  ReadGnBlock(S);
}

void TGnCihaz::SaveToStream(TStream& S, bool WithCommon) { WriteInherited(S, WithCommon); }
void TGnCihaz::LoadFromStream(TStream& S) { ReadInherited(S); }

void TEndustriyelCihaz::SaveToStream(TStream& S, bool WithCommon)
{
  WriteInherited(S, WithCommon);
  S.WriteInt32(IndustrialType);
}

void TEndustriyelCihaz::LoadFromStream(TStream& S)
{
  ReadInherited(S);
  IndustrialType = S.ReadInt32();
}

void TCookOcak::SaveToStream(TStream& S, bool WithCommon)
{
  WriteInherited(S, WithCommon);
  WriteInts(S, Burners);
}

// The list has no version test, so it is expected in every record of this class.
void TCookOcak::LoadFromStream(TStream& S)
{
  ReadInherited(S);
  Burners = ReadInts(S, "ocak gözü");
}

void THeatOcak::SaveToStream(TStream& S, bool WithCommon)
{
  WriteInherited(S, WithCommon);
  S.WriteByte(DoubleHoled ? 1 : 0);
  WriteInts(S, Lengths);
}

void THeatOcak::LoadFromStream(TStream& S)
{
  ReadInherited(S);
  DoubleHoled = ByteToBool(S.ReadByte());
  Lengths = ReadInts(S, "boy");
}

void TKuzine::SaveToStream(TStream& S, bool WithCommon)
{
  WriteInherited(S, WithCommon);
  S.WriteByte(DoubleHoled ? 1 : 0);
  // The two lists differ only by their order, round burners before pipe burners; each carries its
  // own count.
  WriteInts(S, RoundBurners);
  WriteInts(S, PipeBurners);
}

void TKuzine::LoadFromStream(TStream& S)
{
  ReadInherited(S);
  DoubleHoled = ByteToBool(S.ReadByte());
  RoundBurners = ReadInts(S, "yuvarlak brülör");
  PipeBurners = ReadInts(S, "boru brülör");
}

void TRadiantOcak::SaveToStream(TStream& S, bool WithCommon)
{
  WriteInherited(S, WithCommon);
  S.WriteInt32(PanelCount);
}

void TRadiantOcak::LoadFromStream(TStream& S)
{
  ReadInherited(S);
  PanelCount = S.ReadInt32();
}

// ---------------------------------------------------------------------------
// Boilers
// ---------------------------------------------------------------------------

TKazan::TKazan(TPipe* ANet, TPipePath* APath) : TGnCihaz(ANet, APath)
{
  FlueGasTemperature = 175.0;
  Flue = std::make_unique<TBaca>(this, 6.0, 0.0);
  Efficiency = 0.9;
  // The TOcak constructor has already called AddLabel once, so this is the boiler's second call.
  AddLabel();
}

void TKazan::SaveToStream(TStream& S, bool WithCommon)
{
  // The cooker and general blocks are always written (the loader reads them).
  WriteInherited(S, WithCommon);
  // Power and flue type already stand in the general block. The loader reads both copies, and
  // these later ones win.
  S.WriteInt32(Power);
  S.WriteByte(FlueType);
  WriteZeros(S, 3);
  S.WriteDouble(Rotation);
  S.WriteByte(FanBurner ? 1 : 0);
  WriteZeros(S, 4);
  // Written again near the end beside BurnerMin. This copy is the only burner figure that records
  // up to version 29 provide.
  S.WriteInt32(BurnerMax);
  WriteZeros(S, 4);
  S.WriteDouble(OperatingPressure);
  for (const QString* t : {&Model, &BurnerModel, &Brand, &BurnerBrand, &BurnerNote})
    WriteStringZ(S, *t);
  WriteApplianceBlock(S);
  // Lower vent before upper, each behind its own flag byte, so a missing vent costs one byte and
  // the loader still knows which one follows.
  for (const THava* h : {LowerVent.get(), UpperVent.get()}) {
    S.WriteByte(h ? 1 : 0);
    if (h)
      h->SaveToStream(S);
  }
  S.WriteByte(Energy ? 1 : 0);
  if (Energy)
    Energy->SaveToStream(S);
  S.WriteByte(IsCondensing ? 1 : 0);
  S.WriteByte(MakersFlue ? 1 : 0);
  WriteCascadeBlock(S);
  S.WriteDouble(Efficiency);
  S.WriteInt32(BurnerMin);
  S.WriteInt32(BurnerMax);
  S.WriteByte(CastIron ? 1 : 0);
  S.WriteInt32(Flats);
  S.WriteInt32(Shops);
  S.WriteInt32(HeatedArea);
  S.WriteByte(OldBoiler ? 1 : 0);
}

void TKazan::LoadFromStream(TStream& S)
{
  const int32_t v = LoadedVersion;
  ReadInherited(S);
  const int32_t stored = S.ReadInt32();
  FlueType = S.ReadByte();
  Skip(S, 3);
  TakeStoredPower(stored);
  Rotation = S.ReadDouble();
  FanBurner = ByteToBool(S.ReadByte());
  Skip(S, 4);
  BurnerMax = S.ReadInt32();
  Skip(S, 4);
  // One stored figure serves as both ends of the burner range; from version 30 on, the separate
  // values below replace it.
  BurnerMin = BurnerMax;
  OperatingPressure = S.ReadDouble();
  Model = ReadPartText(S);
  BurnerModel = ReadPartText(S);
  Brand = ReadPartText(S);
  BurnerBrand = ReadPartText(S);
  if (v > 16)
    BurnerNote = ReadPartText(S);
  if (v > 6)
    ReadApplianceBlock(S);
  if (v > 7) {
    // The rounds follow the writer's order, lower then upper. Only a flag of 1 is followed by a
    // ventilation record.
    for (auto* vent : {&LowerVent, &UpperVent}) {
      if (S.ReadByte() == 1) {
        *vent = std::make_unique<THava>(vent == &LowerVent);
        (*vent)->LoadFromStream(S);
      }
    }
  }
  // The version test has to stand first: && then leaves the flag byte unread in older records,
  // where that byte belongs to something else.
  if (v > 8 && S.ReadByte() == 1) {
    Energy = std::make_unique<TEnergy>(this);
    Energy->LoadFromStream(S);
  }
  if (v > 24) {
    IsCondensing = ByteToBool(S.ReadByte());
    MakersFlue = ByteToBool(S.ReadByte());
  }
  if (v > 27)
    ReadCascadeBlock(S);
  // This efficiency replaces the one from the general block.
  if (v > 29) {
    Efficiency = S.ReadDouble();
    BurnerMin = S.ReadInt32();
    BurnerMax = S.ReadInt32();
    CastIron = ByteToBool(S.ReadByte());
  }
  // Later additions are appended at the end, each behind its own version test, so records that
  // stop earlier still load.
  if (v > 30) {
    Flats = S.ReadInt32();
    Shops = S.ReadInt32();
    HeatedArea = S.ReadInt32();
  }
  if (v > 32)
    OldBoiler = ByteToBool(S.ReadByte());
}

TKombiKazan::TKombiKazan(TPipe* ANet, TPipePath* APath) : TKazan(ANet, APath)
{
  FanBurner = true;
  // Runs after the TKazan constructor, which created the flue at elevation 0; its diameter of 6
  // stays.
  if (Flue)
    Flue->Elevation = 3.0;
}

// The sizing builds these figures; until then there are none.
std::unique_ptr<TFigure> TBaca::CreateReportFigure(TVRDrawing*) { return nullptr; }
std::unique_ptr<TFigure> THava::CreateSectionFigure(TVRDrawing*) { return nullptr; }
