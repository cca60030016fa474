/*
 * Builds, saves, loads and clones the parts that stand on a pipe network. A save writes the common
 * part record if asked and then the part's own block, while a load reads the own block alone, so
 * the common values must be set before it. Both sides must keep the same field order, because
 * nothing in the stream marks where a field starts. Which fields an older record holds is decided
 * by a version in the block or by LoadedVersion. Output knots are stored as list indexes, so the
 * network's knots must be present before a meter or line regulator is loaded.
 */
#include "model/devices/TPipeFittings.h"

#include <array>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "model/devices/TInfoLabel.h"
#include "model/network/TPipe.h"

namespace {
[[noreturn]] void Refuse(const QString& Why) { throw EStreamError(QStringLiteral("Parça kaydı bozuk: %1").arg(Why)); }

// Only 1 counts as true; any other byte, such as 2 or 255, reads as false.
bool ByteToBool(uint8_t B) { return B == 1; }

/// The knot of Net at Index, nullptr out of range.
TPipeKnot* KnotOf(TPipe* Net, int32_t Index)
{
  // Index -1, written when a part has no network, ends up here as no knot.
  if (!Net || Index < 0 || Index >= static_cast<int32_t>(Net->Knots.size()))
    return nullptr;
  return Net->Knots[static_cast<size_t>(Index)].get();
}

/// The stored output knot of a meter or line regulator. When no segment
/// starts at it but one starts at a knot at the same place, that segment's
/// start knot is taken (an older file's duplicate knot). The duplicate stays
/// in the list: freeing it would shift the knot indexes of the records after.
TPipeKnot* StoredOutputKnot(TPipe* Net, int32_t Index)
{
  TPipeKnot* k = KnotOf(Net, Index);
  // A null knot returns here as well, so the lines below can use the knot and Net without another
  // test.
  if (!k || Net->FindPathStartingAt(k))
    return k;
  if (TPipePath* p = Net->FindPathStartingAtPoint(k->Position()))
    return p->GetStartKnot();
  return k;
}

/// The segment of Target between knots at the places of A and B.
TPipePath* MatchingPath(TPipe& Target, const TPipeKnot* A, const TPipeKnot* B)
{
  return (A && B) ? Target.FindPathBetween(A, B) : nullptr;
}

// Only the class and the place carry over. The clone is built afresh on the matching segment, so
// its other fields start from the constructor's values. Without such a segment there is no clone.
template <class T>
std::unique_ptr<TPipePart> CloneFitting(TPipe& Target, const TPipePart& Part)
{
  TPipePath* p = MatchingPath(Target, Part.StartKnot, Part.EndKnot);
  return p ? std::make_unique<T>(&Target, p) : nullptr;
}

/// An own block's version beyond what this build reads cannot be framed.
void CheckBlockVersion(int32_t Version, int32_t Highest, const char* Class)
{
  if (Version > Highest)
    Refuse(QStringLiteral("%1 bloğunun sürümü (%2) bilinmiyor.").arg(QLatin1String(Class)).arg(Version));
}
} // namespace

QString ReadPartText(TStream& S)
{
  QString text;
  // The failed read becomes an exception, so a load stops at a cut-off text and does not take the
  // following bytes for fields.
  if (!ReadStringZ(S, text))
    Refuse(QStringLiteral("bir metin verinin sonunda yarım kalmış."));
  return text;
}

// ---------------------------------------------------------------------------
// Valve
// ---------------------------------------------------------------------------

TVane::TVane(TPipe* ANet, TPipePath* APath, uint8_t AKind) : TPipePart(ANet, APath), Kind(AKind)
{
  // The symbol size follows the plan's scale: a length scale of 50, also the fallback without a
  // network, gives 2, and a scale of 100 gives 1.
  Size = 100.0 / (ANet ? ANet->LengthScale() : 50.0);
  DN = APath ? APath->DiameterIndex : 0;
  if (Kind == 0)
    Height = 1.8;
  AddLabel();
}

TDoublePoint TVane::KnotPoint() const { return GetKnot() ? GetKnot()->Position() : TDoublePoint{}; }

void TVane::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  // LoadFromStream reads this version first and picks the fields by it. A new field needs a higher
  // BlockVersion and a matching condition at the same place in the load.
  S.WriteByte(BlockVersion);
  S.WriteByte(Kind);
  S.WriteDouble(Size);
  S.WriteByte(DN);
  S.WriteByte(Flanged ? 1 : 0);
  // The constant zeros here and further down fill places that LoadFromStream reads and drops.
  // Leaving one out would shift the fields behind it.
  S.WriteInt32(0);
  S.WriteByte(Union ? 1 : 0);
  S.WriteInt32(SideUnitCount);
  S.WriteByte(WithSolenoid ? 1 : 0);
  S.WriteDouble(Load);
  WriteStringZ(S, SideInstallationNo);
  S.WriteInt32(0);
  S.WriteInt32(UnitCount);
  S.WriteByte(DrawAsS ? 1 : 0);
  S.WriteDouble(ExtraFlow);
  S.WriteInt32(ExtraShops);
  S.WriteByte(0);
  // The text is asked for at saving time, and loading puts it into UnitTextCache.
  WriteStringZ(S, GetUnitText());
  S.WriteByte(Future ? 1 : 0);
  S.WriteByte(0);
  S.WriteByte(0);
  WriteStringZ(S, UnitNumber);
  S.WriteByte(UnitKindValue);
  S.WriteByte(SolenoidPurpose);
  S.WriteInt32(SolenoidBrand);
  S.WriteByte(ArithmeticLoad ? 1 : 0);
  S.WriteDouble(ExtraLoss);
  S.WriteInt32(DomesticFlats);
  S.WriteInt32(DomesticShops);
  S.WriteDouble(Height);
  WriteStringZ(S, SubscriberText);
}

void TVane::LoadFromStream(TStream& S)
{
  // Fields that an older block lacks mostly keep the value they had before the load. A version 13
  // block, for example, still gives SolenoidPurpose but leaves ArithmeticLoad and ExtraLoss
  // untouched.
  const uint8_t v = S.ReadByte();
  CheckBlockVersion(v, BlockVersion, "TVane");
  Kind = S.ReadByte();
  // The stored size is read only to move past it; the size is worked out again from the scale of
  // the network the valve now belongs to.
  S.ReadDouble();
  Size = 100.0 / (Pipe ? Pipe->LengthScale() : 50.0);
  DN = S.ReadByte();
  Flanged = ByteToBool(S.ReadByte());
  S.ReadInt32();
  // This byte is present in every version but has a meaning only from 16 on. It must be read in
  // any case to keep the stream in step.
  const uint8_t unionByte = S.ReadByte();
  if (v >= 16)
    Union = ByteToBool(unionByte);
  SideUnitCount = S.ReadInt32();
  WithSolenoid = ByteToBool(S.ReadByte());
  if (v > 1)
    Load = S.ReadDouble();
  if (v > 2)
    SideInstallationNo = ReadPartText(S);
  if (v > 3)
    S.ReadInt32();
  if (v > 4)
    UnitCount = S.ReadInt32();
  if (v > 5)
    DrawAsS = ByteToBool(S.ReadByte());
  if (v > 6) {
    ExtraFlow = S.ReadDouble();
    // The value is consumed for every kind but kept only for kinds 4 and 5.
    if (Kind != 4 && Kind != 5)
      ExtraFlow = 0;
    ExtraShops = S.ReadInt32();
    S.ReadByte();
  }
  if (v > 7)
    UnitTextCache = ReadPartText(S);
  if (v > 8)
    Future = ByteToBool(S.ReadByte());
  if (v > 9)
    S.ReadByte();
  if (v > 10)
    S.ReadByte();
  if (v > 11) {
    UnitNumber = ReadPartText(S);
    UnitKindValue = S.ReadByte();
  }
  if (v > 12)
    SolenoidPurpose = S.ReadByte();
  // The conditions follow the order in the stream, not the order of versions: this field belongs
  // to version 20 yet lies between fields of versions 13 and 14. Sorting the conditions by version
  // would misread the block.
  if (v >= 20)
    SolenoidBrand = S.ReadInt32();
  if (v > 13)
    ArithmeticLoad = ByteToBool(S.ReadByte());
  if (v > 14)
    ExtraLoss = S.ReadDouble();
  // Blocks before 17 kept a domestic valve's flats in the side-unit count.
  // Newer blocks store both counts, and the side-unit count is kept as it is
  // (clearing it would change a saved file on every reading).
  if (Kind == 5 && v <= 16) {
    // A version 16 block of kind 5 with a side-unit count of 12 thus becomes 12 flats, no shops
    // and a side-unit count of 0.
    DomesticFlats = SideUnitCount;
    DomesticShops = 0;
    SideUnitCount = 0;
  }
  if (v > 16) {
    DomesticFlats = S.ReadInt32();
    DomesticShops = S.ReadInt32();
  }
  // The fallback height is chosen again here because Kind has just been read and may differ from
  // the kind the constructor was given.
  if (v > 17)
    Height = S.ReadDouble();
  else
    Height = Kind == 0 ? 1.8 : 0.0;
  if (v > 18)
    SubscriberText = ReadPartText(S);
}

// Kind and size are carried over, while the diameter comes from the target's segment through the
// constructor. The remaining fields start afresh.
std::unique_ptr<TPipePart> TVane::CloneToPipe(TPipe& Target)
{
  TPipePath* p = MatchingPath(Target, StartKnot, EndKnot);
  if (!p)
    return nullptr;
  auto v = std::make_unique<TVane>(&Target, p, Kind);
  v->Size = Size;
  return v;
}

// ---------------------------------------------------------------------------
// Service box
// ---------------------------------------------------------------------------

TSBox::TSBox(TPipe* ANet, uint8_t AModel, TPipeKnot* AStartKnot) : TPipePart(ANet, nullptr), Model(AModel)
{
  // The box stands at a knot and not on a segment. The base is given no segment, so the start knot
  // is set by hand.
  StartKnot = AStartKnot;
  BindPlanAndWall(true);
  PipeSize = DefaultPipeSize();
  AddLabel();
  AddLabel()->LabelNumber = 10;
}

uint8_t TSBox::DefaultPipeSize() const
{
  // Model 1 gives 5, models 2 and 5 upwards give 3, and models 0, 3 and 4 give 2.
  if (Model == 1)
    return 5;
  if (Model == 2 || Model >= 5)
    return 3;
  return 2;
}

QString TSBox::GetModelName()
{
  static const std::array<const char*, 6> names = {"S200", "S300", "CES200", "S700", "S2200", "IYS08"};
  return Model < names.size() ? QLatin1String(names[Model]) : QString();
}

void TSBox::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteByte(Model);
  S.WriteByte(Outlet);
  // One byte tells 300 from everything else, and the load turns it back into 300 or 21.
  S.WriteByte(Pressure == 300 ? 1 : 0);
  S.WriteDouble(Distance);
  WriteStringZ(S, QString());
  WriteStringZ(S, QString());
  S.WriteByte(PipeSize);
}

void TSBox::LoadFromStream(TStream& S)
{
  Model = S.ReadByte();
  Outlet = S.ReadByte();
  Pressure = S.ReadByte() != 0 ? 300 : 21;
  Distance = S.ReadDouble();
  // These two texts are read only to step over them. Each has its own condition because a version
  // 12 record holds one and a version 13 record holds both.
  if (LoadedVersion >= 12)
    ReadPartText(S);
  if (LoadedVersion >= 13)
    ReadPartText(S);
  // Records before 35 have no pipe size, and the default depends on Model, which must already have
  // been read.
  PipeSize = LoadedVersion >= 35 ? S.ReadByte() : DefaultPipeSize();
}

std::unique_ptr<TPipePart> TSBox::CloneToPipe(TPipe& Target)
{
  // With no segment to match, the clone is placed by position: the target needs a knot where this
  // box's start knot lies.
  TPipeKnot* k = StartKnot ? Target.FindKnotAt(StartKnot->Position()) : nullptr;
  return k ? std::make_unique<TSBox>(&Target, Model, k) : nullptr;
}

// ---------------------------------------------------------------------------
// Meter
// ---------------------------------------------------------------------------

TCounter::TCounter(TPipe* ANet, TPipePath* APath, uint8_t ASizeIndex, bool ARotary, bool MakeOutput)
    : TPipePart(ANet, APath), SizeIndex(ASizeIndex), Rotary(ARotary)
{
  if (MakeOutput && ANet && EndKnot) {
    // The outlet is a knot of its own, 3 units to the side of the inlet knot at the same height.
    // Piping behind the meter starts there, which is how GetOutletPath finds it.
    OutputKnot = ANet->AddKnot(OffsetPoint(EndKnot->Position(), -3, 0), EndKnot->Z);
    OutputKnot->Fixed = true;
  }
  AddLabel();
}

void TCounter::ForgetKnot(const TPipeKnot* Knot)
{
  TPipePart::ForgetKnot(Knot);
  // The base class knows nothing of the output knot, so it is dropped here. Otherwise the meter
  // would go on pointing to a knot the network has let go.
  if (OutputKnot == Knot)
    OutputKnot = nullptr;
}

QString TCounter::GetSizeName()
{
  static const std::array<const char*, 10> names = {"G4",  "G6",  "G10",  "G16",  "G25",
                                                    "G40", "G65", "G100", "G160", "G250"};
  return SizeIndex < names.size() ? QLatin1String(names[SizeIndex]) : QString();
}

QString TCounter::GetUnitNumber()
{
  const auto* v = Path ? dynamic_cast<TVane*>(Path->ConsumptionVane) : nullptr;
  // A missing valve gives "0", whereas a valve whose number is empty gives an empty text.
  return v ? v->UnitNumber : QStringLiteral("0");
}

int32_t TCounter::PathPressure() const { return Path ? Path->Pressure : 21; }

void TCounter::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteByte(SizeIndex);
  S.WriteByte(NewOutput ? 1 : 0);
  S.WriteByte(0);
  // The index is valid only for the knot list as it stands now, so the knots must be saved in this
  // same order.
  S.WriteInt32(Pipe ? Pipe->IndexOfKnot(OutputKnot) : -1);
  // These two fields are in the record only when ShowInIso is false. The load tests the same flag,
  // which must therefore hold its saved value before this block is read.
  if (!ShowInIso) {
    S.WriteInt32(SameAsNumber);
    WriteStringZ(S, SameAsText);
  }
  WriteStringZ(S, QString());
  WriteStringZ(S, QString());
  S.WriteByte(Rotary ? 1 : 0);
  WriteStringZ(S, SubscriberNo);
  S.WriteByte(CopperInUnit ? 1 : 0);
  WriteStringZ(S, CustomerName);
  WriteStringZ(S, SubscriberId);
  S.WriteByte(WeldedInUnit ? 1 : 0);
  WriteStringZ(S, Installer);
  S.WriteByte(UnitArithmetic ? 1 : 0);
  S.WriteByte(Modification ? 1 : 0);
  S.WriteByte(Turbine ? 1 : 0);
  WriteStringZ(S, InstallerNo);
  S.WriteInt32(GdfSubscriberType);
}

void TCounter::LoadFromStream(TStream& S)
{
  // The meter's block has no version of its own and goes by LoadedVersion. A version 20 record,
  // for example, ends after SubscriberId, and the fields behind it keep their values.
  const int32_t v = LoadedVersion;
  SizeIndex = S.ReadByte();
  NewOutput = ByteToBool(S.ReadByte());
  S.ReadByte();
  OutputKnot = StoredOutputKnot(Pipe, S.ReadInt32());
  if (!ShowInIso) {
    SameAsNumber = S.ReadInt32();
    SameAsText = ReadPartText(S);
  }
  if (v >= 12)
    ReadPartText(S);
  if (v >= 13)
    ReadPartText(S);
  if (v >= 14)
    Rotary = ByteToBool(S.ReadByte());
  if (v >= 15)
    SubscriberNo = ReadPartText(S);
  if (v >= 16)
    CopperInUnit = ByteToBool(S.ReadByte());
  if (v >= 20) {
    CustomerName = ReadPartText(S);
    SubscriberId = ReadPartText(S);
  }
  if (v >= 22) {
    WeldedInUnit = ByteToBool(S.ReadByte());
    Installer = ReadPartText(S);
  }
  if (v >= 27)
    UnitArithmetic = ByteToBool(S.ReadByte());
  if (v >= 29)
    Modification = ByteToBool(S.ReadByte());
  if (v >= 32)
    Turbine = ByteToBool(S.ReadByte());
  if (v >= 34)
    InstallerNo = ReadPartText(S);
  if (v >= 36)
    GdfSubscriberType = S.ReadInt32();
}

std::unique_ptr<TPipePart> TCounter::CloneToPipe(TPipe& Target)
{
  TPipePath* p = MatchingPath(Target, StartKnot, EndKnot);
  return p ? std::make_unique<TCounter>(&Target, p, SizeIndex, false) : nullptr;
}

// ---------------------------------------------------------------------------
// Regulators
// ---------------------------------------------------------------------------

TRegulator::TRegulator(TPipe* ANet, TPipePath* APath) : TPipePart(ANet, APath)
{
  Casing = false;
  AddLabel();
}

void TRegulator::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  // This byte announces that brand and pressure follow. On a 0 the load stops at once and leaves
  // both as they were.
  S.WriteByte(1);
  WriteStringZ(S, Brand);
  S.WriteInt32(Pressure);
}

void TRegulator::LoadFromStream(TStream& S)
{
  if (S.ReadByte() == 0)
    return;
  Brand = ReadPartText(S);
  Pressure = S.ReadInt32();
}

TRegulatorX::TRegulatorX(TPipe* ANet, TPipePath* APath, bool MakeOutput) : TPipePart(ANet, APath)
{
  Casing = false;
  if (MakeOutput && ANet && APath && EndKnot) {
    const TPipeKnot* start = APath->GetStartKnot();
    TDoublePoint at = EndKnot->Position();
    // The output knot continues the segment 9 units beyond its end. On a vertical segment only the
    // height changes: coming down from Z 30 to Z 0, the knot is placed at -9.
    if (APath->IsVertical()) {
      at.Z += start->Z > EndKnot->Z ? -9.0 : 9.0;
    } else {
      // A negative distance moves away from the start: with the start at (0, 0) and the end at
      // (100, 0), the knot comes to (109, 0).
      const TDoublePoint beyond = MoveTowards(EndKnot->Position(), start->Position(), -9.0);
      at.X = beyond.X;
      at.Y = beyond.Y;
    }
    OutputKnot = ANet->AddKnot(at, at.Z);
    OutputKnot->Fixed = true;
  }
  AddLabel();
}

void TRegulatorX::ForgetKnot(const TPipeKnot* Knot)
{
  TPipePart::ForgetKnot(Knot);
  // The output knot is this class's own pointer, so it has to be cleared here in addition to what
  // the base does.
  if (OutputKnot == Knot)
    OutputKnot = nullptr;
}

void TRegulatorX::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteByte(BlockVersion);
  WriteStringZ(S, Brand);
  S.WriteInt32(Pressure);
  S.WriteInt32(Pipe ? Pipe->IndexOfKnot(OutputKnot) : -1);
  S.WriteByte(WithFilter ? 1 : 0);
  S.WriteByte(ShutOff ? 1 : 0);
  S.WriteDouble(MaxFlow);
  S.WriteByte(InletSize);
  S.WriteByte(OutletSize);
}

void TRegulatorX::LoadFromStream(TStream& S)
{
  const uint8_t v = S.ReadByte();
  CheckBlockVersion(v, BlockVersion, "TRegulatorX");
  // A version 0 block consists of the version byte alone. Version 1 adds brand and pressure, 2 the
  // output knot, 3 the filter flag and 4 the last four fields.
  if (v >= 1) {
    Brand = ReadPartText(S);
    Pressure = S.ReadInt32();
  }
  if (v >= 2)
    OutputKnot = StoredOutputKnot(Pipe, S.ReadInt32());
  WithFilter = v >= 3 ? ByteToBool(S.ReadByte()) : false;
  if (v >= 4) {
    ShutOff = ByteToBool(S.ReadByte());
    MaxFlow = S.ReadDouble();
    InletSize = S.ReadByte();
    OutletSize = S.ReadByte();
  }
}

// ---------------------------------------------------------------------------
// Small fittings
// ---------------------------------------------------------------------------

TSmallFitting::TSmallFitting(TPipe* ANet, TPipePath* APath) : TPipePart(ANet, APath)
{
  AddLabel()->LabelNumber = 1;
}

void TSmallFitting::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteByte(WithCommon ? 1 : 0);
}

// The byte is read only to keep the stream in step; its value is not used.
void TSmallFitting::LoadFromStream(TStream& S) { S.ReadByte(); }

std::unique_ptr<TPipePart> TIzoFlans::CloneToPipe(TPipe& Target) { return CloneFitting<TIzoFlans>(Target, *this); }
std::unique_ptr<TPipePart> TKompans::CloneToPipe(TPipe& Target) { return CloneFitting<TKompans>(Target, *this); }
std::unique_ptr<TPipePart> TFiltre::CloneToPipe(TPipe& Target) { return CloneFitting<TFiltre>(Target, *this); }
std::unique_ptr<TPipePart> TToprak::CloneToPipe(TPipe& Target) { return CloneFitting<TToprak>(Target, *this); }

TToprak::TToprak(TPipe* ANet, TPipePath* APath) : TSmallFitting(ANet, APath) {}

void TToprak::SaveToStream(TStream& S, bool WithCommon)
{
  // The base of all parts is called directly, not TSmallFitting, whose extra byte the load below
  // does not expect.
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  S.WriteByte(EarthingKind);
  S.WriteByte(Orientation);
}

void TToprak::LoadFromStream(TStream& S)
{
  EarthingKind = S.ReadByte();
  // The kind byte is present in older records too and must be read, but before version 26 its
  // value is replaced by 1.
  if (LoadedVersion < 26)
    EarthingKind = 1;
  if (LoadedVersion > 17)
    Orientation = S.ReadByte();
}

// ---------------------------------------------------------------------------
// Line label
// ---------------------------------------------------------------------------

THatLabel::THatLabel(TPipe* ANet, TPipePath* APath) : TPipePart(ANet, APath) {}

void THatLabel::SaveToStream(TStream& S, bool WithCommon)
{
  if (WithCommon)
    TPipePart::SaveToStream(S, true);
  // The version takes four bytes here, unlike the single byte of the valve and line regulator
  // blocks, and the load must read it at the same width.
  S.WriteInt32(BlockVersion);
  S.WriteDouble(OffsetX);
  S.WriteDouble(OffsetY);
  S.WriteDouble(Spare);
  S.WriteDouble(IsoOffsetX);
  S.WriteDouble(IsoOffsetY);
  S.WriteByte(Quadrant);
  S.WriteByte(ShowLeader ? 1 : 0);
  S.WriteByte(IsoQuadrant);
  S.WriteByte(LeaderStyle);
}

void THatLabel::LoadFromStream(TStream& S)
{
  const int32_t v = S.ReadInt32();
  CheckBlockVersion(v, BlockVersion, "THatLabel");
  OffsetX = S.ReadDouble();
  OffsetY = S.ReadDouble();
  Spare = S.ReadDouble();
  IsoOffsetX = S.ReadDouble();
  IsoOffsetY = S.ReadDouble();
  // Version 0 ends after the five doubles, and each later version adds one byte. A version 2 block
  // gives Quadrant and ShowLeader and leaves IsoQuadrant and LeaderStyle as they were.
  if (v > 0)
    Quadrant = S.ReadByte();
  if (v > 1)
    ShowLeader = ByteToBool(S.ReadByte());
  if (v > 2)
    IsoQuadrant = S.ReadByte();
  if (v > 3)
    LeaderStyle = S.ReadByte();
}
