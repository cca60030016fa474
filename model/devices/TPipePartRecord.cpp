// The common part record, its writer and the part factory.
//
// Records come from project files other parties send and are read as
// hostile: every count is checked against the bytes left before anything is
// allocated, and a record that cannot be framed raises EStreamError.

#include <QHash>
#include <cmath>

#include "cad/foundation/VRRecords.h"
#include "model/devices/PartClasses.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"

namespace {
[[noreturn]] void Refuse(const QString& Why) { throw EStreamError(QStringLiteral("Parça kaydı bozuk: %1").arg(Why)); }

/// A position, offset or shift: the writers store them finite, so a NaN or
/// infinity is damage.
double Finite(double V, const char* What)
{
  if (!std::isfinite(V))
    Refuse(QStringLiteral("%1 sayı değil ya da sonsuz.").arg(QLatin1String(What)));
  return V;
}

/// Bytes of one label entry: four doubles.
constexpr int64_t kLabelEntrySize = 32;

// An index outside the list gives null instead of a refusal, because the writer stores -1 for a
// part that has no network. StartKnot and EndKnot can therefore be null after a successful read.
TPipeKnot* KnotAt(TPipe& Net, int32_t Index)
{
  return Index >= 0 && Index < static_cast<int32_t>(Net.Knots.size()) ? Net.Knots[static_cast<size_t>(Index)].get()
                                                                       : nullptr;
}

// Holds the offsets while the part does not exist yet: in the record they come ahead of the class
// name, and only that name tells which object to create.
struct TLabelOffsets {
  double X = 0, Y = 0, IsoX = 0, IsoY = 0;
};
} // namespace

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void TPipePart::SaveToStream(TStream& S, bool)
{
  // The order of the writes is the order in which ReadPart reads, so both must change together.
  // ReadPart skips the later fields when the version byte is too low for them; a new field needs a
  // higher version and its own test there.
  S.WriteByte(PartRecordVersion);
  S.WriteInt32(Pipe ? Pipe->IndexOfKnot(StartKnot) : -1);
  S.WriteInt32(Pipe ? Pipe->IndexOfKnot(EndKnot) : -1);
  S.WriteInt32(Pipe ? Pipe->IndexOfPath(Path) : -1);
  S.WriteDouble(BodyPoint.X);
  S.WriteDouble(BodyPoint.Y);
  S.WriteDouble(WallOffset);
  S.WriteByte(WallSide);

  // The plan is looked up again from the knot's elevation.
  TPipeKnot* k = GetKnot();
  // Net is replaced even when the lookup finds no plan; the null then selects one of the two
  // branches below that write no live plan.
  if (Pipe && k)
    Net = Pipe->PlanAtElevation(k->Z, ClassName() == QLatin1String("TSBox"));
  if (!Net && Pipe && !Pipe->Project) {
    // A network without its project (an output copy being built) writes
    // back the storey and wall it read.
    S.WriteInt32(StoredPlanId);
    S.WriteInt32(StoredWallIndex);
  } else if (!Net) {
    S.WriteInt32(-1);
    S.WriteInt32(-1);
  } else {
    S.WriteInt32(Net->PlanId());
    int32_t index = Net->IndexOfPath(Wall);
    // A negative index means that Wall is not one of this plan's paths, as can happen once the
    // lookup above has changed the plan. The wall nearest to the start knot takes its place, so
    // saving can change the part itself and not just the stream.
    if (index < 0) {
      Wall = StartKnot ? Net->GetNearestPath(StartKnot->Position()) : nullptr;
      index = Net->IndexOfPath(Wall);
    }
    S.WriteInt32(index);
  }
  S.WriteByte(Marked ? 1 : 0);
  S.WriteByte(Casing ? 1 : 0);
  S.WriteByte(ShowInIso ? 1 : 0);
  S.WriteDouble(IsoShiftX);
  S.WriteDouble(IsoShiftY);
  S.WriteInt32(static_cast<int32_t>(Labels.size()));
  for (const auto& l : Labels) {
    S.WriteDouble(l->OffsetX);
    S.WriteDouble(l->OffsetY);
    S.WriteDouble(l->IsoOffsetX);
    S.WriteDouble(l->IsoOffsetY);
  }
  WriteStringZ(S, Note);
  // The name closes the common record. ReadPart creates the object from it and lets that object's
  // LoadFromStream go on from the next byte, so a class's own data has to follow directly.
  WriteStringZ(S, ClassName());
}

// Turns the stored storey id and wall index into pointers. An unknown storey leaves Net and Wall
// as they were, which is why ReadPart clears both first. The stored numbers, EndKnot and
// WallOffset must be set before the call, WallOffset because it may be replaced here.
void TPipePart::BindStoredPlan()
{
  TNet* plan = Pipe ? Pipe->PlanById(StoredPlanId) : nullptr;
  if (!plan)
    return;
  Net = plan;
  Wall = StoredWallIndex >= 0 && StoredWallIndex < static_cast<int32_t>(plan->Paths.size())
             ? plan->Paths[static_cast<size_t>(StoredWallIndex)].get()
             : nullptr;
  if (EndKnot && !Wall) {
    Wall = plan->GetNearestPath(EndKnot->Position());
    // An offset measured along the lost wall means nothing on the new one. TSBox::UpdatePosition
    // takes exactly -100 as "not placed yet" and measures a fresh offset from the knot.
    WallOffset = -100.0;
  }
}

// ---------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------

std::unique_ptr<TPipePart> ReadPart(TStream& S, TPipe& Net)
{
  const uint8_t version = S.ReadByte();
  const int32_t startIndex = S.ReadInt32();
  const int32_t endIndex = S.ReadInt32();
  const int32_t pathIndex = S.ReadInt32();
  TPipeKnot* start = KnotAt(Net, startIndex);
  TPipeKnot* end = KnotAt(Net, endIndex);
  TPipePath* path = pathIndex >= 0 && pathIndex < static_cast<int32_t>(Net.Paths.size())
                        ? Net.Paths[static_cast<size_t>(pathIndex)].get()
                        : nullptr;
  if (path) {
    // The segment decides the knots, whatever the stored indexes say.
    start = path->GetStartKnot();
    end = path->GetEndKnot();
  }
  TDoublePoint body;
  body.X = Finite(S.ReadDouble(), "gövde konumu");
  body.Y = Finite(S.ReadDouble(), "gövde konumu");
  const double wallOffset = Finite(S.ReadDouble(), "duvar mesafesi");
  const uint8_t wallSide = S.ReadByte();
  const int32_t storeyId = S.ReadInt32();
  const int32_t wallIndex = S.ReadInt32();

  // These values stand for fields that an older record lacks. A version 5 record, for example, has
  // the three flags and the isometric shift but neither labels nor note, so its class name follows
  // the shift directly.
  bool marked = false, casing = false, showInIso = true;
  double isoX = 0, isoY = 0;
  std::vector<TLabelOffsets> labels;
  QString note;
  if (version > 1)
    marked = S.ReadByte() == 1;
  if (version > 2) {
    casing = S.ReadByte() == 1;
    showInIso = S.ReadByte() == 1;
  }
  if (version > 3) {
    isoX = Finite(S.ReadDouble(), "izometri kaydırması");
    isoY = Finite(S.ReadDouble(), "izometri kaydırması");
  }
  if (version >= 6) {
    const int32_t n = S.ReadInt32();
    // Must come before the size test: a negative count would pass that one, and the cast to size_t
    // would then make it enormous.
    if (n < 0)
      Refuse(QStringLiteral("etiket sayısı negatif (%1).").arg(n));
    // Dividing the bytes left avoids a product that could overflow. With 100 bytes left, 100 / 32
    // gives 3, so three labels are accepted and a fourth is refused before the vector grows.
    if (n > S.Remaining() / kLabelEntrySize)
      Refuse(QStringLiteral("%1 etiket kalan %2 bayta sığmıyor.").arg(n).arg(S.Remaining()));
    labels.resize(static_cast<size_t>(n));
    for (auto& l : labels) {
      l.X = Finite(S.ReadDouble(), "etiket konumu");
      l.Y = Finite(S.ReadDouble(), "etiket konumu");
      l.IsoX = Finite(S.ReadDouble(), "etiket konumu");
      l.IsoY = Finite(S.ReadDouble(), "etiket konumu");
    }
  }
  if (version >= 11 && !ReadStringZ(S, note))
    Refuse(QStringLiteral("parça notu verinin sonunda yarım kalmış."));
  QString className;
  if (!ReadStringZ(S, className))
    Refuse(QStringLiteral("sınıf adı verinin sonunda yarım kalmış."));

  const TPartCreator* creator = FindPartCreator(className);
  if (!creator)
    // The class's own block has no length: nothing after it can be framed.
    Refuse(QStringLiteral("\"%1\" bilinen bir parça sınıfı değil.").arg(className));

  std::unique_ptr<TPipePart> part = (*creator)(Net, path, start);
  part->LoadedVersion = version;
  part->StartKnot = start;
  part->EndKnot = end;
  part->Path = path;
  part->BodyPoint = body;
  part->WallOffset = wallOffset;
  part->StoredPlanId = storeyId;
  part->StoredWallIndex = wallIndex;
  // Clears whatever the creator may have set, since BindStoredPlan returns early for an unknown
  // storey and would leave a plan and wall that the record never named.
  part->Net = nullptr;
  part->Wall = nullptr;
  part->BindStoredPlan();
  part->WallSide = wallSide;
  part->Marked = marked;
  part->Casing = casing;
  part->ShowInIso = showInIso;
  part->IsoShiftX = isoX;
  part->IsoShiftY = isoY;
  part->Note = note;
  // The common fields are all in place when the class reads its own block; just the label offsets
  // wait until it is done.
  part->LoadFromStream(S);
  // The shorter list sets the limit. With three stored entries and two labels the third entry is
  // dropped; with one entry the second label keeps the offsets it already has.
  for (size_t i = 0; i < part->Labels.size() && i < labels.size(); ++i) {
    part->Labels[i]->OffsetX = labels[i].X;
    part->Labels[i]->OffsetY = labels[i].Y;
    part->Labels[i]->IsoOffsetX = labels[i].IsoX;
    part->Labels[i]->IsoOffsetY = labels[i].IsoY;
  }
  // The box can still lack a wall here, for instance when its storey was not found, as
  // BindStoredPlan looks for a nearest wall just within a plan it has found.
  if (className == QLatin1String("TSBox") && !part->Wall)
    part->BindNearestWall();
  return part;
}
