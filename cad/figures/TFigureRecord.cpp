// The figure record: class name, figure name, the base items closed by the
// string item "BaseEnd", then the class items. The writer, the reader of the
// base part, the class-item loop and the figure factory.
//
// Records come from files, the clipboard and undo snapshots and are read as
// hostile: every count and size of a nested list (dimension lines, attached
// figures) is checked against the bytes left and capped, nesting is limited,
// and a damaged record raises EStreamError with nothing returned.

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/figures/TLayer.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Cp1254.h"

namespace {
/// Most figures a nested list (dimension lines, attached figures) may hold.
constexpr uint32_t kMaxNestedFigures = 65535;

const QString kBaseEnd = QStringLiteral("BaseEnd");

[[noreturn]] void Refuse(const QString& Why)
{
  throw EStreamError(QStringLiteral("Şekil kaydı bozuk: %1").arg(Why));
}

/// Every double of a figure record is a coordinate, size, angle or scale
/// that the program's writers only ever store finite: a NaN or infinity is
/// damage, and a figure holding one could neither be measured nor drawn.
double FiniteItem(double V, uint8_t Tag)
{
  if (!std::isfinite(V))
    Refuse(QStringLiteral("%1 etiketli değer sayı değil ya da sonsuz.").arg(Tag));
  return V;
}

QByteArray FigureRecord(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}

void WriteFigureList(uint8_t Tag, TRecordItems& Items, TStream& Stream, const TFigureOwnedList& List)
{
  if (List.empty()) {
    // Most figures have neither list: the item is its count 0.
    const uint8_t none[4] = {0, 0, 0, 0};
    Items.Blob(Tag, none, sizeof none);
    return;
  }
  Items.Flush();
  std::vector<QByteArray> records;
  records.reserve(List.size());
  for (const auto& f : List)
    records.push_back(FigureRecord(*f));
  TMemoryStream payload;
  WriteRecordList(payload, records);
  WriteTaggedBlob(Tag, Stream, payload.Bytes());
}
} // namespace

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void TFigure::SaveToStream(TStream& Stream)
{
  TRecordItems items(Stream);
  SaveFigureBaseItems(*this, items, Stream);
  items.Flush();
}

void SaveFigureBaseItems(TFigure& F, TRecordItems& Items, TStream& Stream)
{
  Items.StringZ(F.ClassName());
  Items.StringZ(F.Name);
  Items.Bool(90, F.KeepRatio != 0);
  Items.Byte(91, static_cast<uint8_t>(F.RowStyle & 0xFF));
  Items.Byte(92, static_cast<uint8_t>(F.SubFigures.size() & 0xFF));
  Items.Byte(93, F.HatchKind);
  Items.Byte(94, F.GradientKind);
  Items.Byte(95, F.TextureIndex);
  Items.Integer(21, F.Drawing ? F.Drawing->IndexOfLayer(F.Layer) : 0);
  Items.Double(220, F.Angle);
  Items.Double(221, F.ShapeAngle);
  Items.Double(222, F.Radius);
  Items.Double(223, F.HatchSpacing());
  Items.Integer(24, F.PointCount);
  Items.Integer(26, F.PenWidth);
  Items.Integer(27, F.PenColor);
  Items.Integer(28, F.PenStyle);
  Items.Integer(29, F.ObjectId);
  Items.Integer(30, F.UserValue1());
  Items.Integer(31, F.UserValue2());
  Items.Integer(33, F.TextureScale);

  // The points as little-endian X, Y doubles.
  const int32_t n = std::max(F.PointCount, 0);
  if (static_cast<uint64_t>(n) * 16 > 0xFFFFFFFFull)
    throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
  Items.BlobHead(152, static_cast<uint32_t>(n) * 16);
  const bool stored = static_cast<size_t>(n) <= F.Points.size();
  for (int32_t i = 1; i <= n; ++i) {
    const TDoublePoint p = stored ? F.Points[static_cast<size_t>(i) - 1] : F.GetPoint(i);
    Items.RawDouble(p.X);
    Items.RawDouble(p.Y);
  }

  if (TMemoryStream* custom = F.CustomData()) {
    // The host's stream keeps its position.
    const int64_t pos = custom->Position();
    const QByteArray& bytes = custom->Bytes();
    if (static_cast<uint64_t>(bytes.size()) > 0xFFFFFFFFull)
      throw EStreamError(QStringLiteral("Kayıt öğesi 4 GB sınırını aşıyor."));
    Items.Blob(153, bytes.constData(), static_cast<uint32_t>(bytes.size()));
    custom->SetPosition(pos);
  }
  if (const QImage* bitmap = F.AttachedBitmap(); bitmap && !bitmap->isNull()) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    bitmap->save(&buf, "BMP");
    Items.Flush();
    WriteTaggedBlob(154, Stream, bmp);
  }
  // Both lists are written for every figure, empty ones with count 0.
  WriteFigureList(155, Items, Stream, F.SubFigures);
  WriteFigureList(156, Items, Stream, F.AttachedFigures);
  Items.String(181, F.LabelText());
  Items.String(182, F.CName());
  Items.String(183, F.PictureFile());
  // The string item 180 "BaseEnd", as its bytes.
  static constexpr char baseEnd[] = "\xB4" "BaseEnd";
  Items.Raw(baseEnd, sizeof baseEnd);
}

// ---------------------------------------------------------------------------
// Factory and reader
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TFigure::CreateFromStream(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing,
                                                   uint8_t AMode)
{
  return CreateFromStreamAt(Stream, ALayer, ADrawing, AMode, 0);
}

std::unique_ptr<TFigure> TFigure::CreateFromStreamAt(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing,
                                                     uint8_t AMode, int32_t Depth)
{
  QString className;
  if (!ReadStringZ(Stream, className))
    return nullptr;
  const TFigureClass* cls = FindFigureClass(className);
  if (!cls)
    return nullptr;
  std::unique_ptr<TFigure> figure = cls->NewInstance(ALayer, AMode, ADrawing);
  figure->Loaded = 1;
  figure->SetDefaults();
  figure->LoadFromStreamAt(Stream, Depth);
  return figure;
}

namespace {
// Set while an accepted record is read in place: the in-place reads of its
// members need no trial of their own.
thread_local int gTrustedReads = 0;
}  // namespace

void TFigure::LoadFromStream(TStream& Stream)
{
  // All or nothing: a record refused with EStreamError leaves the figure
  // exactly as it was. Undo, redo and group refills read a record into a live figure. The
  // readers store what they read as they go, so a record refused half way
  // would leave a figure no paint can handle (a point count beyond its
  // points, say). The record is read into a fresh figure first; this figure
  // takes it only when it is accepted whole.
  if (gTrustedReads == 0) {
    const int64_t start = Stream.Position();
    {
      std::unique_ptr<TFigure> trial = fClass->NewInstance(Layer, Mode, Drawing);
      trial->Loaded = 1;
      trial->SetDefaults();
      trial->LoadFromStreamAt(Stream, fLoadDepth);
    }
    Stream.SetPosition(start);
  }
  struct Trusted {
    Trusted() { ++gTrustedReads; }
    ~Trusted() { --gTrustedReads; }
  } trusted;
  LoadFromStreamAt(Stream, fLoadDepth);
}

void TFigure::LoadFromStreamAt(TStream& Stream, int32_t Depth)
{
  fLoadDepth = Depth;
  Loading = 1;
  if (!ReadStringZ(Stream, Name))
    Refuse(QStringLiteral("şeklin adı verinin sonunda yarım kalmış."));
  NoteLoadedFigureName(ClassName().mid(1), Name);
  int32_t layerIndex = -1;
  int32_t intPointCount = 0;
  Region.reset();

  TTaggedItem item;
  bool ended = false;
  while (!ended) {
    // A base part without "BaseEnd" ends where the data ends: refused.
    if (!ReadTaggedItem(Stream, item))
      Refuse(QStringLiteral("\"BaseEnd\" bulunamadı."));
    switch (item.Kind) {
    case tkInteger:
      switch (item.Tag) {
      case 21: layerIndex = item.IntValue; break;
      case 22: Angle = item.IntValue / 10.0 / 180.0 * std::numbers::pi; break;
      case 23: ShapeAngle = item.IntValue / 10.0 / 180.0 * std::numbers::pi; break;
      case 24: PointCount = item.IntValue; break;
      case 25: intPointCount = item.IntValue; break;
      case 26: PenWidth = item.IntValue; break;
      case 27: PenColor = item.IntValue; break;
      case 28: PenStyle = item.IntValue; break;
      case 29: ObjectId = item.IntValue; break;
      case 30: SetUserValue1(item.IntValue); break;
      case 31: SetUserValue2(item.IntValue); break;
      case 33: TextureScale = item.IntValue; break;
      default: break;
      }
      break;
    case tkByte:
      switch (item.Tag) {
      case 90: KeepRatio = item.BoolValue() ? 1 : 0; break;
      case 91: RowStyle = item.ByteValue; break;
      case 92: HasDimensionLines = item.ByteValue > 0 ? 1 : 0; break;
      case 93: HatchKind = item.ByteValue; break;
      case 94: GradientKind = item.ByteValue; break;
      case 95: TextureIndex = item.ByteValue; break;
      default: break;
      }
      break;
    case tkBlob: {
      const QByteArray& blob = item.Blob;
      switch (item.Tag) {
      case 150: {
        // Pairs of tenths of a unit, as many as the point count says, but
        // never more than the blob holds.
        const int64_t pairs = std::min<int64_t>(std::max(PointCount, 0), blob.size() / 8);
        TMemoryStream s(blob);
        for (int64_t i = 1; i <= pairs; ++i) {
          const int32_t x = s.ReadInt32();
          const int32_t y = s.ReadInt32();
          SetPoint(static_cast<int32_t>(i), DoublePoint(x / 10.0, y / 10.0));
        }
        break;
      }
      case 151:
        if (ClassType().InheritsFrom(QStringLiteral("TPolyline"))) {
          const int64_t pairs = std::min<int64_t>(std::max(intPointCount, 0), blob.size() / 8);
          TMemoryStream s(blob);
          TPointArr& intPoints = EditIntPoints();
          intPoints.clear();
          intPoints.reserve(static_cast<size_t>(pairs));
          for (int64_t i = 0; i < pairs; ++i) {
            TPoint p;
            p.X = s.ReadInt32();
            p.Y = s.ReadInt32();
            intPoints.push_back(p);
          }
        }
        break;
      case 152: {
        PointCount = static_cast<int32_t>(blob.size() / 16);
        TMemoryStream s(blob);
        for (int32_t i = 1; i <= PointCount; ++i) {
          const double x = s.ReadDouble();
          const double y = s.ReadDouble();
          if (!std::isfinite(x) || !std::isfinite(y))
            Refuse(QStringLiteral("%1. nokta sayı değil ya da sonsuz.").arg(i));
          SetPoint(i, DoublePoint(x, y));
        }
        break;
      }
      case 153: SetCustomData(std::make_unique<TMemoryStream>(blob)); break;
      case 154: {
        QImage img;
        if (img.loadFromData(blob, "BMP"))
          SetAttachedBitmap(std::make_unique<QImage>(std::move(img)));
        else
          SetAttachedBitmap(nullptr);
        break;
      }
      case 155: {
        TMemoryStream s(blob);
        ClearDimensionLines();
        ReadFigureList(s, nullptr, Drawing, Depth, SubFigures);
        break;
      }
      case 156: {
        TMemoryStream s(blob);
        DetachAll();
        ReadFigureList(s, nullptr, Drawing, Depth, AttachedFigures);
        for (auto& f : AttachedFigures) {
          f->Owner = this;
          f->Attached = 1;
        }
        break;
      }
      default: break;
      }
      break;
    }
    case tkString:
      if (item.Text == kBaseEnd) {
        ended = true;
        break;
      }
      switch (item.Tag) {
      case 181: SetLabelText(item.Text); break;
      case 182: SetCName(item.Text); break;
      case 183: SetPictureFile(item.Text); break;
      default: break;
      }
      break;
    case tkDouble:
      switch (item.Tag) {
      case 220: Angle = FiniteItem(item.DoubleValue, item.Tag); break;
      case 221: ShapeAngle = FiniteItem(item.DoubleValue, item.Tag); break;
      case 222: Radius = FiniteItem(item.DoubleValue, item.Tag); break;
      case 223: SetHatchSpacing(FiniteItem(item.DoubleValue, item.Tag)); break;
      default: break;
      }
      break;
    default: break;
    }
  }
  if (PointCount < 0 || static_cast<size_t>(PointCount) > Points.size())
    Refuse(QStringLiteral("nokta sayısı (%1) kayıttaki noktalarla (%2) uyuşmuyor.").arg(PointCount).arg(Points.size()));
  if (Drawing && layerIndex >= 0 && layerIndex < Drawing->LayerCount())
    Layer = Drawing->GetLayer(layerIndex);
  LoadTags(Stream);
  if (PointCount < 0 || static_cast<size_t>(PointCount) > Points.size())
    Refuse(QStringLiteral("nokta sayısı (%1) kayıttaki noktalarla (%2) uyuşmuyor.").arg(PointCount).arg(Points.size()));
  Loading = 0;
}

void TFigure::ReadFigureList(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing, int32_t Depth,
                             TSparseList<std::unique_ptr<TFigure>>& Into)
{
  if (Depth + 1 > MaxFigureNesting)
    Refuse(QStringLiteral("iç içe şekil kayıtları %1 düzeyi aşıyor.").arg(MaxFigureNesting));
  if (Stream.Remaining() >= 4) {
    const int64_t pos = Stream.Position();
    const uint32_t count = Stream.ReadUInt32();
    Stream.SetPosition(pos);
    if (count > kMaxNestedFigures)
      Refuse(QStringLiteral("iç içe şekil listesi %1 şekil bildiriyor (en çok %2).").arg(count).arg(kMaxNestedFigures));
  }
  // ReadRecordList checks the count and every size against the bytes left.
  const std::vector<QByteArray> records = ReadRecordList(Stream);
  TFigureOwnedList read;
  read.reserve(records.size());
  for (const QByteArray& r : records) {
    TMemoryStream s(r);
    if (auto f = CreateFromStreamAt(s, ALayer, ADrawing, 1, Depth + 1))
      read.push_back(std::move(f));
  }
  for (auto& f : read)
    Into.push_back(std::move(f));
}

void TFigure::ReadSubFigures(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing)
{
  ClearDimensionLines();
  ReadFigureList(Stream, ALayer, ADrawing, fLoadDepth, SubFigures);
}

void TFigure::ReadAttachedFigures(TStream& Stream)
{
  DetachAll();
  ReadFigureList(Stream, nullptr, Drawing, fLoadDepth, AttachedFigures);
  for (auto& f : AttachedFigures) {
    f->Owner = this;
    f->Attached = 1;
  }
}

void TFigure::LoadTags(TStream& Stream)
{
  TTaggedItem item;
  while (ReadTaggedItem(Stream, item)) {
    switch (item.Kind) {
    case tkInteger: SetTag(item.Tag, &item.IntValue, 4); break;
    case tkByte: SetTag(item.Tag, &item.ByteValue, 1); break;
    case tkWord: SetTag(item.Tag, &item.WordValue, 2); break;
    case tkDouble:
      FiniteItem(item.DoubleValue, item.Tag);
      SetTag(item.Tag, &item.DoubleValue, 8);
      break;
    case tkBlob: SetTag(item.Tag, item.Blob.constData(), static_cast<int32_t>(item.Blob.size())); break;
    case tkString: {
      const QByteArray bytes = Cp1254FromQString(item.Text);
      SetTag(item.Tag, bytes.constData(), 0);
      break;
    }
    default: SetTag(item.Tag, nullptr, 0); break;
    }
  }
}

std::unique_ptr<TFigure> TFigure::Clone()
{
  TMemoryStream s;
  SaveToStream(s);
  s.SetPosition(0);
  std::unique_ptr<TFigure> copy = CreateFromStream(s, Layer, Drawing, 1);
  // A copy gets its own name: the drawing file finds joined figures by name.
  if (copy)
    copy->MakeUniqueName();
  return copy;
}

QString TagString(const void* Value)
{
  return Value ? Cp1254ToQString(QByteArray(static_cast<const char*>(Value))) : QString();
}
