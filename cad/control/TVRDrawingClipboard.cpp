// Copy, cut and paste of figures. The selection goes on the clipboard as
// "Vectrune Figure" data (a signed 32-bit count, then each figure record
// with its 32-bit length in front, exactly as the figure writes it to a
// drawing file), beside it as an enhanced metafile (image/x-emf) and a
// bitmap (image/png) for other programs. Paste prefers the figure records;
// an enhanced metafile (or a Windows one, image/x-wmf) alone becomes one
// metafile figure.
//
// Clipboard data may come from any program: the record list is framed and
// every record read before the drawing changes; damaged data is refused
// with a message and changes nothing.

#include <QSet>

#include <QBuffer>
#include <QImage>
#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TLayer.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Clipboard.h"
#include "platform/Metafile.h"
#include "platform/Ui.h"

namespace {

const QString kEmfMime = QStringLiteral("image/x-emf");
const QString kPngMime = QStringLiteral("image/png");
/// A Windows metafile another program put on the clipboard (pasted like an enhanced one).
const QString kWmfMime = QStringLiteral("image/x-wmf");

/// The records of "Vectrune Figure" data: a count of 0 or less holds none;
/// every size is checked against the bytes left (EStreamError when the
/// framing does not fit). Bytes after the last record are ignored.
std::vector<QByteArray> ReadClipboardRecords(const QByteArray& Data)
{
  TMemoryStream s(Data);
  if (s.Remaining() < 4)
    throw EStreamError(QStringLiteral("Panodaki şekil verisi kısa (%1 bayt).").arg(Data.size()));
  if (s.ReadInt32() <= 0)
    return {};
  s.SetPosition(0);
  return ReadRecordList(s);
}

} // namespace

QByteArray TVRDrawing::ClipboardRecords(const std::vector<TFigure*>& Figures)
{
  TMemoryStream s;
  s.WriteInt32(static_cast<int32_t>(Figures.size()));
  for (TFigure* f : Figures) {
    TMemoryStream r;
    f->SaveToStream(r);
    s.WriteInt32(static_cast<int32_t>(r.Size()));
    r.SaveToStream(s);
  }
  return s.Bytes();
}

void TVRDrawing::CopyToClipboard()
{
  std::vector<TFigure*> selection;
  CollectSelection(selection);
  if (selection.empty())
    return;
  std::vector<std::pair<QString, QByteArray>> pictures;
  const QByteArray emf = SelectionMetafileForClipboard();
  if (!emf.isEmpty())
    pictures.emplace_back(kEmfMime, emf);
  const QByteArray png = SelectionBitmapForClipboard();
  if (!png.isEmpty())
    pictures.emplace_back(kPngMime, png);
  Clipboard::SetData({{ClipboardFormat(), ClipboardRecords(selection)}}, pictures);
  if (!pictures.empty())
    // Drawing the pictures built the figures' regions on them.
    PaintSurface(this);
}

void TVRDrawing::CutToClipboard()
{
  std::vector<TFigure*> selection;
  CollectSelection(selection);
  if (selection.empty())
    return;
  CopyToClipboard();
  DeleteSelection();
  NotifyUpdate(1);
}

void TVRDrawing::PasteFromClipboard(int32_t LayerIndex)
{
  // Everything the clipboard offers is read before the drawing changes.
  std::vector<std::unique_ptr<TFigure>> pasted;
  bool privateData = false;
  std::unique_ptr<TMetafile> metafile;
  try {
    QByteArray data;
    if (Clipboard::HasFormat(ClipboardFormat()) && Clipboard::GetData(ClipboardFormat(), data)) {
      privateData = true;
      if (data.isEmpty())
        return; // nothing on it: the paste ends without a step
      int n = 0;
      for (const QByteArray& r : ReadClipboardRecords(data)) {
        ++n;
        TMemoryStream s(r);
        try {
          if (auto f = TFigure::CreateFromStream(s, nullptr, this, 1))
            pasted.push_back(std::move(f));
        } catch (const EStreamError& e) {
          throw EStreamError(QStringLiteral("Panodaki %1. şekil okunamadı: %2").arg(n).arg(e.Message()));
        }
      }
    } else if (QByteArray picture; Clipboard::GetMimeData(kEmfMime, picture) || Clipboard::GetMimeData(kWmfMime, picture)) {
      metafile = std::make_unique<TMetafile>();
      metafile->LoadFromBytes(picture);
    }
  } catch (const EStreamError& e) {
    TUi::Current().MessageBox(e.Message(), QStringLiteral("Vectrune"), ubOK, icError);
    return;
  }

  // The owner: one selected closed figure that has been painted.
  TFigure* owner = nullptr;
  {
    std::vector<TFigure*> selection;
    CollectSelection(selection);
    if (selection.size() == 1) {
      TFigure* only = selection.front();
      if (painted_outlines::Owed(*only))
        SettleRegion(only);
      if (only->Region)
        owner = only;
    }
  }
  std::unique_ptr<TUndoAction> action;
  if (owner)
    PushModifyUndo(owner);
  else if (RecordUndo())
    action = std::make_unique<TUndoAction>(ukInsert);

  if (privateData) {
    TLayer* target = GetLayer(LayerIndex);
    QSet<QString> names;
    for (auto& f : fFigures)
      names.insert(f->Name);
    for (auto& f : pasted) {
      f->AfterLoad();
      if (target)
        f->Layer = target;
      else if (!f->Layer)
        f->Layer = GetLayer(0);
      if (names.contains(f->Name))
        f->MakeUniqueName();
      if (owner) {
        f->Deselect();
        owner->AttachOwned(std::move(f));
        continue;
      }
      f->MarkSelected();
      TFigure* added = AddFigure(std::move(f));
      names.insert(added->Name);
      if (action) {
        action->Figures.push_back(added);
        ++added->UndoRefCount;
      }
      if (OnObjectInserted)
        OnObjectInserted(this, irPaste);
    }
    if (owner) {
      owner->Changed();
      FigureGeometryChanged(owner);
    }
  } else if (metafile) {
    AddMetafile(0, *metafile, 0, 0, true);
  }
  NoteSelection();
  if (action && !action->Figures.empty())
    PushUndo(std::move(action));
  RepaintSurface();
  NotifyUpdate(1);
}

// The selection metafile and bitmap come from printing and export; until the
// drawing makes them, the clipboard carries the figure records alone.
QByteArray TVRDrawing::SelectionMetafileForClipboard()
{
  try {
    return MakeSelectionMetafile().Bytes();
  } catch (const std::exception&) {
    return {};
  }
}

QByteArray TVRDrawing::SelectionBitmapForClipboard()
{
  QImage image;
  try {
    // A selection too large for a bitmap leaves the clipboard without one.
    image = MakeSelectionBitmap(80);
  } catch (const std::exception&) {
    return {};
  }
  if (image.isNull())
    return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}
