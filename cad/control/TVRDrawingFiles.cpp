// The drawing file (".vrd"): the signature 7B 7D D4 EA 4C 41 A9 D6, the
// version (350), a section count and the sections, each its data length, its
// name and a NUL, and the data. Sections as written: "Preview" (with
// SaveWithPreview), "Document", "Layers", "Figures", "Joins" and "Custom
// Stream" (when the drawing has one). Readers skip any other name.
//
// Reading is all or nothing: the whole file is framed and every section,
// layer and figure record read into objects of their own before the drawing
// changes, so a damaged file leaves it as it was. Figure records are read
// while the layers read from the same file stand in the drawing's layer list
// (their layer index names those); an index outside the list means the base
// layer, which a read always leaves in place.

#include <QBuffer>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Ui.h"

namespace {

const char kSignatureBytes[8] = {'\x7B', '\x7D', '\xD4', '\xEA', '\x4C', '\x41', '\xA9', '\xD6'};

const QString kPreview = QStringLiteral("Preview");
const QString kDocument = QStringLiteral("Document");
const QString kLayers = QStringLiteral("Layers");
const QString kFigures = QStringLiteral("Figures");
const QString kJoins = QStringLiteral("Joins");
const QString kCustomStream = QStringLiteral("Custom Stream");

[[noreturn]] void Damaged(const QString& What)
{
  throw EStreamError(QStringLiteral("Çizim dosyası bozuk: %1").arg(What));
}

QByteArray ReadBytes(TStream& Stream, int64_t Count)
{
  QByteArray b(static_cast<qsizetype>(Count), '\0');
  Stream.ReadBuffer(b.data(), Count);
  return b;
}

/// The records of a "Layers" or "Figures" section: a signed 32-bit count (0
/// or less: none), then each record's 32-bit length and bytes. Every count
/// and length is checked against the bytes left.
std::vector<QByteArray> ReadCountedRecords(const QByteArray& Data, const QString& Section)
{
  TMemoryStream s(Data);
  if (s.Remaining() < 4)
    Damaged(QStringLiteral("\"%1\" bölümünde kayıt sayısı yok.").arg(Section));
  const int32_t count = s.ReadInt32();
  std::vector<QByteArray> records;
  if (count <= 0)
    return records;
  if (count > s.Remaining() / 4)
    Damaged(QStringLiteral("\"%1\" bölümü %2 kayıt bildiriyor, bu kadarına yer yok.").arg(Section).arg(count));
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (s.Remaining() < 4)
      Damaged(QStringLiteral("\"%1\" bölümünün %2. kaydı eksik.").arg(Section).arg(i + 1));
    const uint32_t size = s.ReadUInt32();
    if (size > static_cast<uint64_t>(s.Remaining()))
      Damaged(QStringLiteral("\"%1\" bölümünün %2. kaydı (%3 bayt) bölüme sığmıyor.").arg(Section).arg(i + 1).arg(size));
    records.push_back(ReadBytes(s, size));
  }
  return records;
}

/// One section of a drawing file as stored.
struct TRawSection {
  QString Name;
  QByteArray Data;
};

/// The version, the section count and every section after the signature,
/// each checked to fit in the bytes left.
std::vector<TRawSection> ReadSections(TStream& Stream)
{
  if (Stream.Remaining() < 3)
    Damaged(QStringLiteral("sürüm ve bölüm sayısı eksik."));
  Stream.ReadInt16(); // the version is not used
  const int sectionCount = Stream.ReadByte();
  std::vector<TRawSection> raw;
  for (int i = 0; i < sectionCount; ++i) {
    if (Stream.Remaining() < 4)
      Damaged(QStringLiteral("%1 bölüm bildiriyor, %2. bölüm eksik.").arg(sectionCount).arg(i + 1));
    const uint32_t length = Stream.ReadUInt32();
    TRawSection r;
    if (!ReadStringZ(Stream, r.Name))
      Damaged(QStringLiteral("%1. bölümün adı yarıda kesilmiş.").arg(i + 1));
    if (length > static_cast<uint64_t>(Stream.Remaining()))
      Damaged(QStringLiteral("\"%1\" bölümü (%2 bayt) dosyaya sığmıyor.").arg(r.Name).arg(length));
    r.Data = ReadBytes(Stream, length);
    raw.push_back(std::move(r));
  }
  return raw;
}

/// The figures of a "Figures" section read for Drawing (records of classes
/// that are not registered are skipped); Layer for records naming none.
std::vector<std::unique_ptr<TFigure>> ReadFigureRecords(const QByteArray& Data, TLayer* Layer, TVRDrawing* Drawing)
{
  std::vector<std::unique_ptr<TFigure>> figures;
  int n = 0;
  for (const QByteArray& rec : ReadCountedRecords(Data, kFigures)) {
    ++n;
    TMemoryStream s(rec);
    std::unique_ptr<TFigure> f;
    try {
      f = TFigure::CreateFromStream(s, Layer, Drawing, 1);
    } catch (const EStreamError& e) {
      Damaged(QStringLiteral("%1. şekil: %2").arg(n).arg(e.Message()));
    }
    if (f)
      figures.push_back(std::move(f));
  }
  return figures;
}

/// Guide lines of item 150 (5 bytes each: kind, position × 10 as an integer)
/// or 151 (9 bytes each: kind, position as a double).
std::vector<TGuideLine> ReadGuideItem(const TTaggedItem& Item)
{
  const int entry = Item.Tag == 150 ? 5 : 9;
  if (Item.Blob.size() % entry != 0)
    Damaged(QStringLiteral("kılavuz çizgileri (%1 bayt) %2 baytlık kayıtlara bölünmüyor.").arg(Item.Blob.size()).arg(entry));
  TMemoryStream s(Item.Blob);
  std::vector<TGuideLine> guides;
  while (s.Remaining() > 0) {
    TGuideLine g;
    g.Kind = s.ReadByte();
    g.Position = Item.Tag == 150 ? s.ReadInt32() / 10.0 : s.ReadDouble();
    if (!std::isfinite(g.Position))
      Damaged(QStringLiteral("bir kılavuz çizgisinin yeri bir sayı değil."));
    guides.push_back(g);
  }
  return guides;
}

/// The items of the "Document" section. Tags 120-149 carry no value here.
std::vector<TTaggedItem> ReadDocumentSection(const QByteArray& Data)
{
  TMemoryStream s(Data);
  std::vector<TTaggedItem> items;
  while (s.Remaining() > 0) {
    const uint8_t tag = static_cast<uint8_t>(Data[static_cast<qsizetype>(s.Position())]);
    TTaggedItem item;
    if (tag >= 120 && tag <= 149) {
      s.ReadByte();
      item.Tag = tag;
      items.push_back(item);
      continue;
    }
    ReadTaggedItem(s, item);
    if (item.Kind == tkDouble && !std::isfinite(item.DoubleValue))
      Damaged(QStringLiteral("\"Document\" bölümünün %1 numaralı değeri bir sayı değil.").arg(item.Tag));
    if (item.Tag == 150 || item.Tag == 151)
      ReadGuideItem(item);
    items.push_back(std::move(item));
  }
  return items;
}

/// The items of the "Joins" section: tag and text of the string items.
std::vector<std::pair<uint8_t, QString>> ReadJoinsSection(const QByteArray& Data)
{
  TMemoryStream s(Data);
  std::vector<std::pair<uint8_t, QString>> joins;
  TTaggedItem item;
  while (ReadTaggedItem(s, item))
    if (item.Kind == tkString)
      joins.emplace_back(item.Tag, item.Text);
  return joins;
}

/// Every figure of the tree under Root (Root too).
void CollectTree(TFigure* Root, std::vector<TFigure*>& Out)
{
  Out.push_back(Root);
  std::vector<const TFigure*> owned;
  Root->CollectOwnedFigures(owned);
  for (const TFigure* f : owned)
    Out.push_back(const_cast<TFigure*>(f));
}

QByteArray SectionBytes(const std::function<void(TStream&)>& Write)
{
  TMemoryStream s;
  Write(s);
  return s.Bytes();
}

/// True and the position behind the signature when Bytes begin with it;
/// otherwise the refusal's message box and false.
bool SkipSignature(TMemoryStream& Bytes)
{
  const QByteArray& sig = TVRDrawing::DrawingFileSignature();
  if (Bytes.Size() < sig.size() || std::memcmp(Bytes.Memory(), sig.constData(), static_cast<size_t>(sig.size())) != 0) {
    TUi::Current().MessageBox(QStringLiteral("Not a Valid Stream Format"), QStringLiteral("Vectrune"), ubOK, icError);
    return false;
  }
  Bytes.SetPosition(sig.size());
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// What a read found, before the drawing takes it
// ---------------------------------------------------------------------------

struct TVRDrawing::TDrawingFileRead {
  enum TKind : uint8_t { kDocument, kFigures, kJoins, kCustom };
  struct TSection {
    TKind Kind = kDocument;
    std::vector<TTaggedItem> Items;
    std::vector<std::unique_ptr<TFigure>> Figures;
    std::vector<std::pair<uint8_t, QString>> Joins;
    QByteArray Custom;
  };
  // Declared first, freed last: the figures below point at these layers.
  std::vector<std::unique_ptr<TLayer>> Layers;
  std::vector<TSection> Sections;
};

const QByteArray& TVRDrawing::DrawingFileSignature()
{
  static const QByteArray signature(kSignatureBytes, sizeof kSignatureBytes);
  return signature;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

void TVRDrawing::ReadDrawingFile(TStream& Stream, TDrawingFileRead& Read)
{
  const std::vector<TRawSection> raw = ReadSections(Stream);

  // The layers first: figure records name theirs by index.
  for (const TRawSection& r : raw) {
    if (r.Name != kLayers)
      continue;
    int n = 0;
    for (const QByteArray& rec : ReadCountedRecords(r.Data, kLayers)) {
      ++n;
      TMemoryStream s(rec);
      try {
        Read.Layers.push_back(TLayer::CreateFromStream(s, GetDrawEngine(), this));
      } catch (const EStreamError& e) {
        Damaged(QStringLiteral("%1. katman: %2").arg(n).arg(e.Message()));
      }
    }
  }
  if (Read.Layers.empty())
    Read.Layers.push_back(std::make_unique<TLayer>(QStringLiteral("Base Layer")));

  for (const TRawSection& r : raw) {
    TDrawingFileRead::TSection section;
    if (r.Name == kDocument) {
      section.Kind = TDrawingFileRead::kDocument;
      section.Items = ReadDocumentSection(r.Data);
    } else if (r.Name == kFigures) {
      section.Kind = TDrawingFileRead::kFigures;
      // The file's layers stand in the list while the records are read.
      std::swap(fLayers, Read.Layers);
      struct TSwapBack {
        std::vector<std::unique_ptr<TLayer>>& A;
        std::vector<std::unique_ptr<TLayer>>& B;
        ~TSwapBack() { std::swap(A, B); }
      } swapBack{fLayers, Read.Layers};
      section.Figures = ReadFigureRecords(r.Data, nullptr, this);
    } else if (r.Name == kJoins) {
      section.Kind = TDrawingFileRead::kJoins;
      section.Joins = ReadJoinsSection(r.Data);
    } else if (r.Name == kCustomStream) {
      section.Kind = TDrawingFileRead::kCustom;
      section.Custom = r.Data;
    } else {
      continue; // "Preview" and unknown sections
    }
    Read.Sections.push_back(std::move(section));
  }

  // A figure whose record names no layer of the file stands on the base layer.
  TLayer* base = Read.Layers.front().get();
  std::vector<TFigure*> tree;
  for (auto& section : Read.Sections)
    for (auto& f : section.Figures)
      CollectTree(f.get(), tree);
  for (TFigure* f : tree)
    if (!f->Layer)
      f->Layer = base;
}

void TVRDrawing::ApplyDrawingFile(TDrawingFileRead& Read)
{
  // The layer list is replaced; the figures that stay keep the index of
  // their layer, or go to the base layer when the new list is shorter.
  std::vector<std::unique_ptr<TLayer>> old;
  std::swap(old, fLayers);
  for (auto& l : Read.Layers)
    AppendLayer(std::move(l));
  Read.Layers.clear();
  std::unordered_map<const TLayer*, TLayer*> rebind;
  for (size_t i = 0; i < old.size(); ++i)
    rebind[old[i].get()] = i < fLayers.size() ? fLayers[i].get() : fLayers.front().get();
  std::vector<TFigure*> tree;
  for (auto& f : fFigures)
    CollectTree(f.get(), tree);
  for (auto& f : fHeld)
    CollectTree(f.get(), tree);
  for (TFigure* f : tree) {
    auto it = rebind.find(f->Layer);
    if (it != rebind.end())
      f->Layer = it->second;
  }
  old.clear();
  if (ActiveLayer() >= LayerCount())
    SetActiveLayer(0);

  for (auto& section : Read.Sections) {
    switch (section.Kind) {
    case TDrawingFileRead::kDocument: ApplyDocumentItems(section.Items); break;
    case TDrawingFileRead::kFigures:
      for (auto& f : section.Figures) {
        f->AfterLoad();
        AddFigure(std::move(f));
        if (OnObjectInserted)
          OnObjectInserted(this, irLoad);
      }
      break;
    case TDrawingFileRead::kJoins: ApplyJoins(section.Joins); break;
    case TDrawingFileRead::kCustom:
      fCustomStream = std::make_unique<TMemoryStream>(section.Custom);
      if (OnCustomStreamLoaded)
        OnCustomStreamLoaded(this);
      break;
    }
  }
  Read.Sections.clear();
  AllGeometryChanged();
}

void TVRDrawing::ApplyDocumentItems(const std::vector<TTaggedItem>& Items)
{
  for (const TTaggedItem& it : Items) {
    switch (it.Tag) {
    case 21: SetBackGround(it.IntValue); break;
    case 22: SetGridColor(it.IntValue); break;
    case 23:
      if (it.IntValue > 0)
        SetGridStep(it.IntValue / 10.0);
      break;
    case 24: SetGuideColor(it.IntValue); break;
    case 25: SetWorkWidth(it.IntValue / 10.0); break;
    case 26: SetWorkHeight(it.IntValue / 10.0); break;
    case 27: SetZoomScale(it.IntValue); break;
    case 28: SetMapScale(it.IntValue); break;
    case 29: SetPageColor(it.IntValue); break;
    case 90: SetPageLayout(static_cast<TPageLayout>(it.ByteValue)); break;
    case 91:
      if (it.ByteValue <= poPortrait)
        SetPageOrient(static_cast<TPageOrient>(it.ByteValue));
      break;
    case 92:
      if (it.ByteValue <= vzTop)
        SetVerticalZero(static_cast<TVertZero>(it.ByteValue));
      break;
    case 93:
      if (it.ByteValue <= vzRight)
        SetHorizontalZero(static_cast<THorzZero>(it.ByteValue));
      break;
    case 94:
      if (it.ByteValue <= rsWhitworth) {
        // The file's grid step is already in the file's ruler units: the
        // change of system must not convert it once more.
        const double step = GridStep();
        SetRulerSystem(static_cast<TRulerSystem>(it.ByteValue));
        SetGridStep(step);
      }
      break;
    case 150:
    case 151:
      for (const TGuideLine& g : ReadGuideItem(it))
        AddGuide(g.Kind, g.Position);
      break;
    case 220:
      if (it.DoubleValue > 0)
        SetGridStep(it.DoubleValue);
      break;
    case 221: SetWorkWidth(it.DoubleValue); break;
    case 222: SetWorkHeight(it.DoubleValue); break;
    case 223: SetMapScale(it.DoubleValue); break;
    default: break;
    }
  }
}

void TVRDrawing::ApplyJoins(const std::vector<std::pair<uint8_t, QString>>& Joins)
{
  if (Joins.empty())
    return;
  // The first figure in drawing order bearing each name.
  QHash<QString, TFigure*> byName;
  for (auto& f : fFigures)
    if (!byName.contains(f->Name))
      byName.insert(f->Name, f.get());
  for (const auto& [tag, text] : Joins) {
    if (tag < 180 || tag > 183)
      continue;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
      continue;
    auto* line = dynamic_cast<TLine*>(byName.value(parts[0]));
    TFigure* target = byName.value(parts[1]);
    if (!line || !target)
      continue;
    if (tag == 180 || tag == 182)
      line->SetStartJoin(target);
    else
      line->SetEndJoin(target);
  }
}

bool TVRDrawing::LoadFromStream(TStream& Stream)
{
  TMemoryStream bytes;
  CopyStreamBytes(Stream, bytes, Stream.Remaining());
  bytes.SetPosition(0);
  if (!SkipSignature(bytes))
    return false;
  TDrawingFileRead read;
  ReadDrawingFile(bytes, read);
  ApplyDrawingFile(read);
  NotifyUpdate(0);
  return true;
}

bool TVRDrawing::LoadFromFile(const QString& FileName)
{
  TMemoryStream bytes;
  bytes.LoadFromFile(FileName);
  if (!SkipSignature(bytes))
    return false;
  TDrawingFileRead read;
  ReadDrawingFile(bytes, read);
  // Only a file read whole replaces the drawing.
  ClearLayerNoUndo(0);
  ApplyDrawingFile(read);
  NotifyUpdate(0);
  RepaintSurface();
  return true;
}

int32_t TVRDrawing::InsertDrawingFile(int32_t LayerIndex, const QString& FileName)
{
  TMemoryStream bytes;
  try {
    bytes.LoadFromFile(FileName);
  } catch (const EStreamError&) {
    return 0;
  }
  if (!SkipSignature(bytes))
    return 0;
  TLayer* layer = InsertionLayer(LayerIndex);
  std::unique_ptr<TFigureGrp> group;
  for (const TRawSection& r : ReadSections(bytes)) {
    if (r.Name != kFigures)
      continue;
    std::vector<std::unique_ptr<TFigure>> figures = ReadFigureRecords(r.Data, layer, this);
    if (!group)
      group = std::make_unique<TFigureGrp>(layer, this);
    for (auto& f : figures) {
      f->AfterLoad();
      group->AddFigure(std::move(f));
    }
  }
  if (!group)
    return 0;
  TFigure* added = AddFigure(std::move(group));
  if (OnObjectInserted)
    OnObjectInserted(this, irLoad);
  PushInsertUndo(added, 0);
  RepaintSurface();
  NotifyUpdate(1);
  return added->Identity;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

QImage TVRDrawing::MakePreviewImage()
{
  const double w = WorkWidth();
  const double h = WorkHeight();
  const double s = std::min(85.0 / w, 100.0 / h);
  QImage image(std::max(1, static_cast<int>(std::lround(s * w))), std::max(1, static_cast<int>(std::lround(s * h))),
               QImage::Format_RGB32);
  image.fill(ToQColor(PageColor()));
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine || FigureCount() == 0)
    return image;
  {
    TPainterCanvas canvas(&image);
    const bool right = HorizontalZero() == vzRight;
    const bool bottom = VerticalZero() == vzBottom;
    engine->Bind(
        &canvas, false, nullptr, [s](double& L) { L /= s; }, [s](double& L) { L *= s; },
        [=](double& X, double& Y, double&) {
          X = right ? w - X / s : X / s;
          Y = bottom ? h - Y / s : Y / s;
        },
        [=](double& X, double& Y, double&) {
          X = (right ? w - X : X) * s;
          Y = (bottom ? h - Y : Y) * s;
        },
        false);
    DrawFigures(false);
  }
  // The figures' screen regions were built on the picture: the surface
  // builds them again.
  BindEngineToBackground();
  FreeFigureRegions();
  return image;
}

void TVRDrawing::SaveToStream(TStream& Stream)
{
  if (OnCustomStreamUpdate)
    OnCustomStreamUpdate(this);
  std::vector<std::pair<QString, QByteArray>> sections;
  if (SaveWithPreview) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    MakePreviewImage().save(&buffer, "BMP");
    sections.emplace_back(kPreview, bmp);
  }
  sections.emplace_back(kDocument, SectionBytes([this](TStream& s) {
                          WriteTaggedInteger(21, s, BackGround());
                          WriteTaggedInteger(22, s, GridColor());
                          WriteTaggedDouble(220, s, GridStep());
                          WriteTaggedInteger(24, s, GuideColor());
                          WriteTaggedDouble(221, s, WorkWidth());
                          WriteTaggedDouble(222, s, WorkHeight());
                          WriteTaggedDouble(223, s, static_cast<double>(MapScale()));
                          WriteTaggedInteger(27, s, ZoomScale());
                          WriteTaggedInteger(29, s, PageColor());
                          WriteTaggedByte(90, s, PageLayout());
                          WriteTaggedByte(91, s, PageOrient());
                          WriteTaggedByte(92, s, VerticalZero());
                          WriteTaggedByte(93, s, HorizontalZero());
                          WriteTaggedByte(94, s, RulerSystem());
                          if (GuideCount() > 0) {
                            TMemoryStream g;
                            for (int32_t i = 0; i < GuideCount(); ++i) {
                              g.WriteByte(GetGuide(i).Kind);
                              g.WriteDouble(GetGuide(i).Position);
                            }
                            WriteTaggedBlob(151, s, g.Bytes());
                          }
                        }));
  sections.emplace_back(kLayers, SectionBytes([this](TStream& s) {
                          s.WriteInt32(LayerCount());
                          for (auto& l : fLayers) {
                            TMemoryStream r;
                            l->SaveToStream(r, this);
                            s.WriteUInt32(static_cast<uint32_t>(r.Size()));
                            r.SaveToStream(s);
                          }
                        }));
  sections.emplace_back(kFigures, SectionBytes([this](TStream& s) {
                          s.WriteInt32(FigureCount());
                          for (int32_t i = 0; i < FigureCount(); ++i) {
                            TFigure* f = GetFigure(i);
                            TMemoryStream r;
                            f->SaveToStream(r);
                            s.WriteUInt32(static_cast<uint32_t>(r.Size()));
                            r.SaveToStream(s);
                            if (OnObjectSaved)
                              OnObjectSaved(this, f);
                          }
                        }));
  sections.emplace_back(kJoins, SectionBytes([this](TStream& s) {
                          for (auto& f : fFigures) {
                            auto* line = dynamic_cast<TLine*>(f.get());
                            if (!line)
                              continue;
                            const bool polyline = dynamic_cast<TPolyline*>(line) != nullptr;
                            for (int pass = 0; pass < (polyline ? 2 : 1); ++pass) {
                              const uint8_t base = pass == 0 ? 180 : 182;
                              if (line->StartJoin)
                                WriteTaggedString(base, s, line->Name + QLatin1Char(',') + line->StartJoin->Name);
                              if (line->EndJoin)
                                WriteTaggedString(base + 1, s, line->Name + QLatin1Char(',') + line->EndJoin->Name);
                            }
                          }
                        }));
  if (fCustomStream)
    sections.emplace_back(kCustomStream, fCustomStream->Bytes());

  TMemoryStream out;
  out.WriteBuffer(DrawingFileSignature().constData(), DrawingFileSignature().size());
  out.WriteInt16(static_cast<int16_t>(GetFileVersion()));
  out.WriteByte(static_cast<uint8_t>(sections.size()));
  for (const auto& [name, data] : sections) {
    out.WriteUInt32(static_cast<uint32_t>(data.size()));
    WriteStringZ(out, name);
    out.WriteBuffer(data.constData(), data.size());
  }
  out.SaveToStream(Stream);
  NotifyUpdate(0);
}

void TVRDrawing::SaveToFile(const QString& FileName)
{
  const uint8_t wasModified = UpdateFlag();
  TMemoryStream bytes;
  SaveToStream(bytes);
  try {
    bytes.SaveToFile(FileName);
  } catch (const EStreamError&) {
    NotifyUpdate(wasModified);
    throw;
  }
  ClearUndo();
  NotifyUpdate(0);
}
