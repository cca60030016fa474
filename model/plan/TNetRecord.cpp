// The plan record: the figure record, then the plan's own items. Walls refer
// to nodes and region records to walls by their positions in the lists
// written before them, so the order of the items is part of the format.
//
// Plans come in project files from other engineers and are read as hostile:
// every item is read inside its own bytes, every count is checked against
// them, and a damaged item raises EStreamError so that the figure factory
// hands no half-read plan to its caller.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "model/plan/PlanRecords.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"

namespace {
/// The version the region records are written in.
constexpr uint8_t kRegionRecordVersion = 8;
/// The shortest records the counts are checked with: a version 1 wall
/// (version, two flags, two node positions, type, arc flag, opening count)
/// and a version 1 region (version, first wall, kind, empty caption).
constexpr int64_t kShortestWall = 1 + 2 + 8 + 1 + 1 + 4;
constexpr int64_t kShortestRegion = 1 + 4 + 1 + 1;
/// A unit's elevation outside this range is no elevation.
constexpr double kLowestKot = 4.0;
constexpr double kHighestKot = 100.0;

[[noreturn]] void Refuse(const QString& Why)
{
  throw EStreamError(QStringLiteral("Kat planı kaydı bozuk: %1").arg(Why));
}

/// A count at the head of an item, refused when negative or when records of
/// Shortest bytes each could not fit in what is left of the item.
int32_t ReadItemCount(TStream& S, int64_t Shortest, const QString& What)
{
  if (S.Remaining() < 4)
    Refuse(QStringLiteral("%1 sayısı eksik.").arg(What));
  const int32_t n = S.ReadInt32();
  if (n < 0 || n > S.Remaining() / Shortest)
    Refuse(QStringLiteral("%1 sayısı (%2) kayda sığmıyor.").arg(What).arg(n));
  return n;
}

QString ReadText(TStream& S)
{
  QString text;
  if (!ReadStringZ(S, text))
    Refuse(QStringLiteral("bölge kaydındaki bir yazı yarım kalmış."));
  return text;
}

/// A region record as stored, every version brought to the newest form.
struct TRegionRecord {
  int32_t FirstWall = -1;
  uint8_t Kind = 0;
  uint8_t UnitKind = 0;
  double LabelOffsetX = 0;
  double LabelOffsetY = 0;
  int32_t Number = 0;
  double Kot = 0;
  QString UnitNumberText;
  uint8_t SinglePieceFoundation = 0;
};

/// The unit number text of a record older than version 7: the number, or
/// its letter (1 is A) when the letter flag is set and the number is below
/// 28, with "BODRUM" in front for a basement.
QString LegacyUnitNumberText(int32_t Number, bool Letter, bool Basement)
{
  // Numbers below 0 have no letter: they would give no printable character.
  QString text = Letter && Number >= 0 && Number < 28 ? QString(QChar(64 + Number)) : QString::number(Number);
  if (Basement)
    text.prepend(QStringLiteral("BODRUM"));
  return text;
}

/// Reads one region record; false (nothing read past the version) for a
/// version this reader does not know, after which nothing can be framed.
bool ReadRegionRecord(TStream& S, TRegionRecord& R)
{
  const uint8_t v = S.ReadByte();
  if (v < 1 || v > kRegionRecordVersion)
    return false;
  R.FirstWall = S.ReadInt32();
  R.Kind = S.ReadByte();
  ReadText(S); // the caption, made again from the kind
  int32_t legacyNumber = 0;
  if (v >= 2) {
    S.ReadByte(); // the region class, traced again
    R.UnitKind = S.ReadByte();
    legacyNumber = S.ReadInt32();
  }
  if (v >= 3) {
    R.LabelOffsetX = ReadPlanDouble(S, 0);
    R.LabelOffsetY = ReadPlanDouble(S, 0);
  }
  if (v >= 4)
    R.Number = S.ReadInt32();
  if (v >= 5) {
    const double kot = S.ReadDouble();
    R.Kot = std::isfinite(kot) && kot >= kLowestKot && kot <= kHighestKot ? kot : 0;
  }
  bool letter = false;
  bool basement = false;
  if (v >= 6) {
    letter = S.ReadByte() != 0;
    basement = S.ReadByte() != 0;
  }
  R.UnitNumberText = v >= 7 ? ReadText(S) : LegacyUnitNumberText(legacyNumber, letter, basement);
  if (v >= 8)
    R.SinglePieceFoundation = S.ReadByte() != 0 ? 1 : 0;
  // A kind beyond the room-kind table names no room.
  if (R.Kind >= RoomKindCount)
    R.Kind = rkUndefined;
  return true;
}

void WriteRegionRecord(TStream& S, TNetRegion& R, const TNet& Plan)
{
  S.WriteByte(kRegionRecordVersion);
  S.WriteInt32(R.Paths.empty() ? -1 : Plan.IndexOfPath(R.Paths.front()));
  S.WriteByte(R.Kind);
  SaveStringZ(S, R.GetCaption());
  S.WriteByte(R.RegionClass);
  S.WriteByte(R.UnitKind);
  S.WriteInt32(0); // legacy number
  S.WriteDouble(R.LabelOffsetX);
  S.WriteDouble(R.LabelOffsetY);
  S.WriteInt32(R.Number);
  S.WriteDouble(R.Kot);
  S.WriteByte(0); // legacy letter flag
  S.WriteByte(0); // legacy basement flag
  SaveStringZ(S, R.UnitNumberText);
  S.WriteByte(R.SinglePieceFoundation);
}

void WriteRegionList(uint8_t Tag, TStream& Stream, const std::vector<std::unique_ptr<TNetRegion>>& List,
                     const TNet& Plan)
{
  TMemoryStream item;
  item.WriteInt32(static_cast<int32_t>(List.size()));
  for (const auto& r : List)
    WriteRegionRecord(item, *r, Plan);
  WriteTaggedStream(Tag, Stream, item);
}

std::vector<TNetRegion*> Pointers(const std::vector<std::unique_ptr<TNetRegion>>& List)
{
  std::vector<TNetRegion*> out;
  out.reserve(List.size());
  for (const auto& r : List)
    out.push_back(r.get());
  return out;
}

/// The classes a plan's stairs list may create.
bool IsStairsClass(const QString& Name)
{
  return Name == QLatin1String("TSimpleStairs") || Name == QLatin1String("TRoundStairs") ||
         Name == QLatin1String("TFloor");
}

double ThicknessOf(const void* Value)
{
  double v = 0;
  std::memcpy(&v, Value, sizeof v);
  return std::isfinite(v) && v >= 1 ? v : 4.0;
}
} // namespace

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void TNet::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteTaggedDouble(220, Stream, InteriorThickness);
  WriteTaggedDouble(221, Stream, ExteriorThickness);
  WriteTaggedDouble(222, Stream, BoundaryThickness);
  WriteTaggedByte(90, Stream, 0);
  WriteTaggedByte(91, Stream, 0);
  WriteTaggedBool(92, Stream, FillWalls != 0);
  WriteTaggedBool(93, Stream, StoredFlag93 != 0);

  TMemoryStream nodes;
  for (const auto& n : Nodes) {
    nodes.WriteDouble(n->X);
    nodes.WriteDouble(n->Y);
  }
  WriteTaggedStream(150, Stream, nodes);

  TMemoryStream walls;
  walls.WriteInt32(static_cast<int32_t>(Paths.size()));
  for (const auto& w : Paths)
    w->SaveToStream(walls);
  WriteTaggedStream(151, Stream, walls);

  TMemoryStream structs;
  SaveStructs(structs);
  WriteTaggedStream(152, Stream, structs);

  WriteRegionList(153, Stream, Rooms, *this);
  WriteRegionList(154, Stream, Units, *this);

  TMemoryStream stairs;
  SaveStairsList(stairs);
  WriteTaggedStream(155, Stream, stairs);
}

void TNet::SaveStairsList(TStream& Stream) const
{
  std::vector<QByteArray> records;
  records.reserve(Stairs.size());
  for (const auto& f : Stairs) {
    TMemoryStream s;
    f->SaveToStream(s);
    records.push_back(s.Bytes());
  }
  WriteRecordList(Stream, records);
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

std::unique_ptr<TNet> TNet::CreateFromStream(TStream& Stream, TLayer* ALayer, IPlanProject* AProject,
                                             TVRDrawing* ADrawing, uint8_t AMode)
{
  auto plan = std::make_unique<TNet>(ALayer, ADrawing, AMode);
  plan->Proje = AProject;
  plan->Loaded = 1;
  QString className;
  if (!ReadStringZ(Stream, className))
    Refuse(QStringLiteral("sınıf adı yarım kalmış."));
  plan->LoadFromStream(Stream);
  return plan;
}

void TNet::LoadStairsList(TStream& Stream)
{
  const std::vector<QByteArray> records = ReadRecordList(Stream);
  std::vector<std::unique_ptr<TFigure>> read;
  for (const QByteArray& bytes : records) {
    TMemoryStream s(bytes);
    QString className;
    // Only the stairs classes: a foreign class would run another figure's reader.
    if (!ReadStringZ(s, className) || !IsStairsClass(className))
      continue;
    s.SetPosition(0);
    if (auto f = TFigure::CreateFromStream(s, nullptr, Drawing, 1))
      read.push_back(std::move(f));
  }
  Stairs = std::move(read);
}

void TNet::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  if (!Value)
    return;
  const auto byteValue = [Value] { return *static_cast<const uint8_t*>(Value); };
  const auto item = [Value, Size] {
    return TMemoryStream(QByteArray(static_cast<const char*>(Value), std::max(Size, 0)));
  };
  switch (Tag) {
  case 92: FillWalls = byteValue() != 0 ? 1 : 0; break;
  case 93: StoredFlag93 = byteValue() != 0 ? 1 : 0; break;
  case 220: InteriorThickness = ThicknessOf(Value); break;
  case 221: ExteriorThickness = ThicknessOf(Value); break;
  case 222: BoundaryThickness = ThicknessOf(Value); break;
  case 150: {
    TMemoryStream s = item();
    std::vector<std::unique_ptr<TNetPoint>> read;
    for (int32_t i = 0; i < Size / 16; ++i) {
      const double x = s.ReadDouble();
      const double y = s.ReadDouble();
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MaxStoredPlanValue ||
          std::fabs(y) > MaxStoredPlanValue)
        Refuse(QStringLiteral("%1. düğümün konumu geçersiz.").arg(i + 1));
      read.push_back(std::make_unique<TNetPoint>(DoublePoint(x, y)));
    }
    for (auto& n : read)
      Nodes.push_back(std::move(n));
    break;
  }
  case 151: {
    TMemoryStream s = item();
    const int32_t n = ReadItemCount(s, kShortestWall, QStringLiteral("Duvar"));
    std::vector<std::unique_ptr<TNetPath>> read;
    for (int32_t i = 0; i < n; ++i)
      if (auto w = TNetPath::LoadFromStream(s, this))
        read.push_back(std::move(w));
    for (auto& w : read)
      Paths.push_back(std::move(w));
    // The rooms and units must exist before their records are read.
    Engine = Drawing ? Drawing->GetDrawEngine() : nullptr;
    Refresh();
    RebuildRegions(Engine, true);
    break;
  }
  case 152: {
    TMemoryStream s = item();
    LoadStructs(s);
    break;
  }
  case 153:
  case 154: {
    TMemoryStream s = item();
    const bool rooms = Tag == 153;
    const int32_t n = ReadItemCount(s, kShortestRegion, rooms ? QStringLiteral("Mahal") : QStringLiteral("Bağımsız bölüm"));
    std::vector<TRegionRecord> records;
    for (int32_t i = 0; i < n; ++i) {
      TRegionRecord r;
      if (!ReadRegionRecord(s, r))
        break;
      records.push_back(std::move(r));
    }
    const std::vector<TNetRegion*> regions = Pointers(rooms ? Rooms : Units);
    for (const TRegionRecord& r : records) {
      if (r.FirstWall < 0 || r.FirstWall >= static_cast<int32_t>(Paths.size()))
        continue;
      TNetRegion* region = FindRegionByFirstPath(Paths[static_cast<size_t>(r.FirstWall)].get(), regions);
      if (!region)
        continue;
      region->UnitNumberText = r.UnitNumberText;
      region->Kot = r.Kot;
      if (rooms) {
        region->Kind = r.Kind;
        region->Name = RoomKindNames[r.Kind].toString();
        region->LabelOffsetX = r.LabelOffsetX;
        region->LabelOffsetY = r.LabelOffsetY;
        region->Number = r.Number;
        region->SinglePieceFoundation = r.SinglePieceFoundation;
      } else {
        region->UnitKind = r.UnitKind;
      }
    }
    if (rooms) {
      Engine = Drawing ? Drawing->GetDrawEngine() : nullptr;
      Refresh();
      RebuildRegions(Engine, true);
    }
    break;
  }
  case 155: {
    TMemoryStream s = item();
    LoadStairsList(s);
    break;
  }
  default: break; // 90, 91 and every unknown item
  }
}
