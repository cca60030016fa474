// The network record (the generic figure record and the network's own
// items), the knot record (version 5, reads 0-5) and the segment record
// (version 11, reads 0-11).
//
// Network records come from project files other parties send and are read as
// hostile: every count is checked against the bytes left before a loop or an
// allocation, negative counts are refused, and a record that cannot be framed
// raises EStreamError, so the network being read is dropped whole.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRRecords.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"

namespace {
// Writes and reads a network as tagged values, four of which are blocks holding the knots,
// segments, parts and extra figures. The blocks are written in that order because a segment names
// its knots by index and can be built only once they are there. On reading, LoadTags clears the
// old content, and SetTag stores single values and hands each block to its own reader. Older
// record versions lack some fields, which keep defaults. Refuse ends a read by throwing, so its
// callers have no failure result to handle.
[[noreturn]] void Refuse(const QString& Why) { throw EStreamError(QStringLiteral("Tesisat kaydı bozuk: %1").arg(Why)); }

/// The fewest bytes a knot record of any version takes (version 3).
constexpr int64_t kMinKnotRecord = 46;
/// The fewest bytes a segment record takes (versions 0 and 1).
constexpr int64_t kMinSegmentRecord = 10;
/// The fewest bytes a part record takes (common record version 1 and a class name).
constexpr int64_t kMinPartRecord = 48;
/// Bytes of one caption entry of a segment record: four doubles.
constexpr int64_t kCaptionEntry = 32;

/// A count read from a block, refused when negative or when that many records
/// of at least MinSize bytes cannot fit in the bytes left.
int32_t ReadCount(TStream& S, int64_t MinSize, const QString& What)
{
  const int32_t n = S.ReadInt32();
  if (n < 0)
    Refuse(QStringLiteral("%1 sayısı negatif (%2).").arg(What).arg(n));
  // The quotient is rounded down: with 1000 bytes left and 46 per knot, 21 is accepted and 22
  // refused. MinSize must be the smallest size over all versions, or valid older records could be
  // refused.
  if (n > S.Remaining() / MinSize)
    Refuse(QStringLiteral("%1 %2 kayıt bildiriyor, kalan %3 bayta sığmaz.").arg(What).arg(n).arg(S.Remaining()));
  return n;
}

// Just 1 counts as true, so 2 or 255 reads as false, unlike the tagged flags in SetTag, where
// anything but 0 is true.
bool ByteToBool(uint8_t B) { return B == 1; }

/// A coordinate, shift, length or offset: the writers store them finite, so
/// a NaN or infinity is damage (a knot there could not be found or drawn).
double Finite(double V, const char* What)
{
  if (!std::isfinite(V))
    Refuse(QStringLiteral("%1 sayı değil ya da sonsuz.").arg(QLatin1String(What)));
  return V;
}
} // namespace

double TruncToThousandths(double Value)
{
  // "+ 0.0" writes a value between -0.001 and 0 as 0, not as -0.
  return std::trunc(Value * 1000.0) / 1000.0 + 0.0;
}

// ---------------------------------------------------------------------------
// Knot record
// ---------------------------------------------------------------------------

void TPipeKnot::SaveToStream(TStream& S, const TPipe& Net) const
{
  // The fields must follow the order in which CreateFromStream reads them for this version, as
  // nothing in the record names them.
  S.WriteByte(KnotRecordVersion);
  S.WriteDouble(TruncToThousandths(X));
  S.WriteDouble(TruncToThousandths(Y));
  S.WriteDouble(TruncToThousandths(Z));
  S.WriteDouble(PlanShiftX);
  S.WriteDouble(PlanShiftY);
  S.WriteInt32(-1);
  S.WriteByte(Fixed ? 1 : 0);
  S.WriteByte(StartMark);
  // The mark isn't a field of the knot but its membership in StoredMarks, which the reader
  // restores by adding the knot to that list.
  const bool marked = std::find(Net.StoredMarks.begin(), Net.StoredMarks.end(), this) != Net.StoredMarks.end();
  S.WriteByte(marked ? 1 : 0);
}

std::unique_ptr<TPipeKnot> TPipeKnot::CreateFromStream(TStream& S, TPipe& Net)
{
  const uint8_t version = S.ReadByte();
  if (version > KnotRecordVersion)
    Refuse(QStringLiteral("düğüm kaydının sürümü (%1) bilinmiyor.").arg(version));
  TDoublePoint p;
  p.X = Finite(S.ReadDouble(), "düğüm konumu");
  p.Y = Finite(S.ReadDouble(), "düğüm konumu");
  const double z = Finite(S.ReadDouble(), "düğüm kotu");
  auto knot = std::make_unique<TPipeKnot>(&Net, p, z);
  // The place of Fixed depends on the version: below 3 it stands before the shifts, above 1 after
  // them, so version 2 has it twice and the later value wins. The byte that follows it up to
  // version 2 is read and dropped to keep the stream in step.
  if (version < 3) {
    knot->Fixed = ByteToBool(S.ReadByte());
    S.ReadByte();
  }
  knot->PlanShiftX = Finite(S.ReadDouble(), "düğüm kaydırması");
  knot->PlanShiftY = Finite(S.ReadDouble(), "düğüm kaydırması");
  S.ReadInt32();
  if (version == 2) {
    knot->Fixed = ByteToBool(S.ReadByte());
    S.ReadByte();
  } else if (version > 2) {
    knot->Fixed = ByteToBool(S.ReadByte());
  }
  uint8_t start = 0;
  uint8_t mark = 0;
  if (version > 3)
    start = S.ReadByte();
  if (version > 4)
    mark = S.ReadByte();
  // The lists are joined only once the whole record is read.
  if (start != 0) {
    // The lists hold plain pointers. A throw after joining them would free the knot and leave them
    // dangling, while moving the unique_ptr into Knots later keeps the knot's address.
    knot->StartMark = start;
    // Needs Net.Project, which TPipe::CreateFromStream sets before loading; without a project the
    // knot joins RiserStarts.
    if (Net.Project && Net.Project->StartsFromLiveLine())
      Net.LiveLineStarts.push_back(knot.get());
    else
      Net.RiserStarts.push_back(knot.get());
  }
  if (mark != 0)
    Net.StoredMarks.push_back(knot.get());
  return knot;
}

// ---------------------------------------------------------------------------
// Segment record
// ---------------------------------------------------------------------------

void TPipePath::SaveToStream(TStream& S) const
{
  S.WriteByte(SegmentRecordVersion);
  // Knots are stored as places in the owner's list, since pointers mean nothing in a file. A
  // segment saved with -1 is dropped on reading.
  S.WriteInt32(Owner ? Owner->IndexOfKnot(Knot1) : -1);
  S.WriteInt32(Owner ? Owner->IndexOfKnot(Knot2) : -1);
  S.WriteByte(DiameterIndex);
  S.WriteByte(Protected ? 1 : 0);
  S.WriteByte(Buried ? 1 : 0);
  S.WriteByte(Included ? 1 : 0);
  for (double d : Kept)
    S.WriteDouble(d);
  S.WriteInt32(DrawRatio);
  S.WriteDouble(UserLength);
  S.WriteByte(RiserSymbolPos);
  WriteStringZ(S, Note);
  S.WriteByte(ShowOnServiceBoxFloor ? 1 : 0);
  S.WriteByte(ShowMgAnode ? 1 : 0);
  S.WriteInt32(static_cast<int32_t>(Captions.size()));
  for (const auto& c : Captions) {
    S.WriteDouble(c->OffsetX);
    S.WriteDouble(c->OffsetY);
    S.WriteDouble(c->IsoOffsetX);
    S.WriteDouble(c->IsoOffsetY);
  }
}

std::unique_ptr<TPipePath> TPipePath::CreateFromStream(TStream& S, TPipe& Net)
{
  const uint8_t v = S.ReadByte();
  if (v > SegmentRecordVersion)
    Refuse(QStringLiteral("boru kaydının sürümü (%1) bilinmiyor.").arg(v));
  const int32_t i1 = S.ReadInt32();
  const int32_t i2 = S.ReadInt32();
  const uint8_t diameter = S.ReadByte();
  // Values for fields an older record lacks: a version 1 record ends after the diameter, 10 bytes
  // in all, and so gets Included true, a DrawRatio of 100 and a RiserSymbolPos of 3.
  uint8_t prot = 0, buried = 0, included = 1, riserPos = 3, onBoxFloor = 0, mgAnode = 1;
  std::array<double, 10> kept{};
  int32_t drawRatio = 100;
  double userLength = 0;
  QString note;
  if (v > 1) {
    prot = S.ReadByte();
    buried = S.ReadByte();
  }
  if (v > 2)
    included = S.ReadByte();
  if (v > 3)
    for (double& d : kept)
      d = S.ReadDouble();
  if (v > 4)
    drawRatio = S.ReadInt32();
  if (v > 5)
    userLength = Finite(S.ReadDouble(), "boru uzunluğu");
  if (v > 6)
    riserPos = S.ReadByte();
  if (v > 8 && !ReadStringZ(S, note))
    Refuse(QStringLiteral("boru notu verinin sonunda yarım kalmış."));
  if (v > 9)
    onBoxFloor = S.ReadByte();
  if (v > 10)
    mgAnode = S.ReadByte();
  struct TOffsets {
    double X, Y, IsoX, IsoY;
  };
  std::vector<TOffsets> captions;
  // Captions need only version 8 yet stand last, so the fields of versions 9 to 11 are read before
  // them. The steps follow the order of the bytes, not of the version numbers.
  if (v > 7) {
    const int32_t n = S.ReadInt32();
    if (n < 0)
      Refuse(QStringLiteral("boru etiket sayısı negatif (%1).").arg(n));
    // Checked before the resize, so a false count can't ask for a huge allocation: 100 bytes left
    // allow 3 captions of 32.
    if (n > S.Remaining() / kCaptionEntry)
      Refuse(QStringLiteral("%1 boru etiketi kalan %2 bayta sığmıyor.").arg(n).arg(S.Remaining()));
    captions.resize(static_cast<size_t>(n));
    for (auto& c : captions) {
      c.X = Finite(S.ReadDouble(), "etiket konumu");
      c.Y = Finite(S.ReadDouble(), "etiket konumu");
      c.IsoX = Finite(S.ReadDouble(), "etiket konumu");
      c.IsoY = Finite(S.ReadDouble(), "etiket konumu");
    }
  }
  const int32_t count = static_cast<int32_t>(Net.Knots.size());
  // Asked only after the whole record is read, so the stream stands at the next one; a null result
  // loses this segment alone, not the network.
  if (i1 < 0 || i1 >= count || i2 < 0 || i2 >= count)
    return nullptr;
  auto path = std::make_unique<TPipePath>(Net.Knots[static_cast<size_t>(i1)].get(), &Net,
                                          Net.Knots[static_cast<size_t>(i2)].get());
  path->DiameterIndex = diameter;
  path->Protected = ByteToBool(prot);
  path->Buried = ByteToBool(buried);
  path->Included = ByteToBool(included);
  path->Kept = kept;
  path->DrawRatio = drawRatio;
  path->UserLength = userLength;
  path->RiserSymbolPos = riserPos;
  path->Note = note;
  path->ShowOnServiceBoxFloor = ByteToBool(onBoxFloor);
  path->ShowMgAnode = ByteToBool(mgAnode);
  // The constructor has made two captions. Entries beyond them are ignored, and a caption without
  // an entry keeps the offsets it was made with.
  for (size_t i = 0; i < captions.size() && i < path->Captions.size(); ++i) {
    path->Captions[i]->OffsetX = captions[i].X;
    path->Captions[i]->OffsetY = captions[i].Y;
    path->Captions[i]->IsoOffsetX = captions[i].IsoX;
    path->Captions[i]->IsoOffsetY = captions[i].IsoY;
  }
  return path;
}

// ---------------------------------------------------------------------------
// Network record
// ---------------------------------------------------------------------------

void TPipe::SaveToStream(TStream& S)
{
  TFigure::SaveToStream(S);
  WriteTaggedByte(90, S, NetworkRecordVersion);
  WriteTaggedByte(91, S, 0);
  WriteTaggedBool(92, S, ShowLineNumbers);
  WriteTaggedBool(93, S, StoreyFilter);
  WriteTaggedBool(94, S, CalcEnabled);
  WriteTaggedByte(95, S, SelectionKind);
  WriteTaggedBool(96, S, MoveMode);
  WriteTaggedBool(97, S, PipeToolActive);
  WriteTaggedInteger(21, S, 0);
  // The root and active indexes go ahead of the knot block, because SetTag holds them until
  // ReadKnotBlock has the knots to turn them into pointers.
  WriteTaggedInteger(22, S, IndexOfKnot(RootKnot));
  WriteTaggedInteger(23, S, IndexOfKnot(ActiveKnot));
  WriteTaggedInteger(24, S, SelectionIndex);
  WriteTaggedInteger(25, S, LiveLinePressure);
  WriteTaggedDouble(220, S, PageSize);
  WriteTaggedDouble(221, S, FloorBottom);
  WriteTaggedDouble(222, S, FloorTop);
  WriteTaggedDouble(223, S, IsoOffsetX);
  WriteTaggedDouble(224, S, IsoOffsetY);

  TMemoryStream knots;
  knots.WriteInt32(static_cast<int32_t>(Knots.size()));
  for (const auto& k : Knots)
    k->SaveToStream(knots, *this);
  WriteTaggedStream(151, S, knots);

  TMemoryStream paths;
  paths.WriteInt32(static_cast<int32_t>(Paths.size()));
  for (const auto& p : Paths)
    p->SaveToStream(paths);
  WriteTaggedStream(152, S, paths);

  TMemoryStream parts;
  parts.WriteInt32(static_cast<int32_t>(Parts.size()));
  for (const auto& p : Parts)
    p->SaveToStream(parts, true);
  WriteTaggedStream(153, S, parts);

  TMemoryStream extra;
  SaveExtraFigures(extra);
  WriteTaggedStream(154, S, extra);
  RecordVersion = NetworkRecordVersion;
}

void TPipe::SaveExtraFigures(TStream& S)
{
  std::vector<QByteArray> records;
  records.reserve(ExtraFigures.size());
  for (const auto& f : ExtraFigures) {
    TMemoryStream r;
    f->SaveToStream(r);
    records.push_back(r.Bytes());
  }
  WriteRecordList(S, records);
}

void TPipe::LoadExtraFigures(TStream& S)
{
  ClearExtraFigures();
  // The nested-list reader checks the count and every size against the bytes left.
  const std::vector<QByteArray> records = ReadRecordList(S);
  // Filled apart and moved in at the end: a throw on a later record leaves ExtraFigures empty, not
  // half filled.
  TFigureOwnedList read;
  for (const QByteArray& r : records) {
    TMemoryStream s(r);
    if (auto f = TFigure::CreateFromStream(s, Layer, Drawing, 1))
      read.push_back(std::move(f));
  }
  ExtraFigures = std::move(read);
}

void TPipe::ReadKnotBlock(TStream& S)
{
  const int32_t n = ReadCount(S, kMinKnotRecord, QStringLiteral("düğüm"));
  for (int32_t i = 0; i < n; ++i)
    Knots.push_back(TPipeKnot::CreateFromStream(S, *this));
  const int32_t count = static_cast<int32_t>(Knots.size());
  // An index outside the list, such as -1, leaves RootKnot as it was; the active knot is treated
  // the same way.
  if (fHeldRoot >= 0 && fHeldRoot < count)
    RootKnot = Knots[static_cast<size_t>(fHeldRoot)].get();
  if (fHeldActive >= 0 && fHeldActive < count)
    SetActiveKnot(Knots[static_cast<size_t>(fHeldActive)].get());
}

void TPipe::ReadPathBlock(TStream& S)
{
  const int32_t n = ReadCount(S, kMinSegmentRecord, QStringLiteral("boru"));
  // A segment with a bad knot index is left out, so later ones move up and their places in Paths
  // no longer match those in the block.
  for (int32_t i = 0; i < n; ++i)
    if (auto p = TPipePath::CreateFromStream(S, *this))
      Paths.push_back(std::move(p));
}

void TPipe::ReadPartBlock(TStream& S)
{
  const int32_t n = ReadCount(S, kMinPartRecord, QStringLiteral("parça"));
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<TPipePart> part = ReadPart(S, *this);
    // Apart from a TSBox, a part needs a Path; one read without it is dropped and the rest are
    // still read.
    if (part && (part->ClassName() == QLatin1String("TSBox") || part->Path))
      AddPart(std::move(part));
  }
  LinkCascades();
}

void TPipe::LoadTags(TStream& Stream)
{
  FreeAll();
  ExtraFigures.clear();
  // Set before the base class reads the tags: a record without tags 22 and 23 gets its first knot
  // as both root and active knot.
  fHeldRoot = 0;
  fHeldActive = 0;
  TFigure::LoadTags(Stream);
}

void TPipe::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  TFigure::SetTag(Tag, Value, Size);
  if (!Value)
    return;
  auto byteValue = [Value] { return *static_cast<const uint8_t*>(Value); };
  auto intValue = [Value] {
    int32_t v = 0;
    std::memcpy(&v, Value, 4);
    return v;
  };
  auto doubleValue = [Value] {
    double v = 0;
    std::memcpy(&v, Value, 8);
    return v;
  };
  switch (Tag) {
  case 90: RecordVersion = byteValue(); break;
  case 92: ShowLineNumbers = byteValue() != 0; break;
  case 93: StoreyFilter = byteValue() != 0; break;
  case 94: CalcEnabled = byteValue() != 0; break;
  case 95: SelectionKind = byteValue(); break;
  case 96: MoveMode = byteValue() != 0; break;
  case 97: PipeToolActive = byteValue() != 0; break;
  case 22: fHeldRoot = intValue(); break;
  case 23: fHeldActive = intValue(); break;
  case 24: SelectionIndex = intValue(); break;
  case 25: LiveLinePressure = intValue(); break;
  case 220: PageSize = doubleValue(); break;
  case 221: FloorBottom = doubleValue(); break;
  case 222: FloorTop = doubleValue(); break;
  case 223: IsoOffsetX = doubleValue(); break;
  case 224: IsoOffsetY = doubleValue(); break;
  case 151:
  case 152:
  case 153:
  case 154: {
    // The block gets a stream of its own, so Remaining in the count checks means the bytes of this
    // block and not of the whole file.
    TMemoryStream s(QByteArray(static_cast<const char*>(Value), Size));
    if (Tag == 151)
      ReadKnotBlock(s);
    else if (Tag == 152)
      ReadPathBlock(s);
    else if (Tag == 153)
      ReadPartBlock(s);
    else
      LoadExtraFigures(s);
    break;
  }
  default: break;
  }
}

std::unique_ptr<TPipe> TPipe::CreateFromStream(TStream& Stream, TLayer* ALayer, IPlanProject* AProject,
                                               TVRDrawing* ADrawing, uint8_t AMode)
{
  auto net = std::make_unique<TPipe>(StaticClass(), ALayer, AMode, ADrawing);
  net->Project = AProject;
  net->Loaded = 1;
  // Must come before LoadFromStream, or the defaults would overwrite what was read.
  net->SetDefaults();
  QString className;
  // The class name stands ahead of the network's data and has to be read past; its value isn't
  // compared here.
  if (!ReadStringZ(Stream, className))
    Refuse(QStringLiteral("sınıf adı verinin sonunda yarım kalmış."));
  net->LoadFromStream(Stream);
  return net;
}
