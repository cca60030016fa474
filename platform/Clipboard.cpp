/*
 * Turns 16-bit format numbers into names and names into MIME types, and moves bytes and images
 * between callers and Qt's clipboard under those types. The numbers live in one table for the
 * whole process, filled by registration; reads and writes by number go through it, so a format has
 * to be registered first. All writes meet in one helper that replaces the whole content at once.
 * Without an application object there is no clipboard, and calls then fail quietly.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <map>
#include <memory>

namespace {

struct FormatTable {
  std::map<uint16_t, QString> names;
  uint16_t next = 0xC000;
};

FormatTable& Table()
{
  // Built on first use, so a format may be registered even while other static objects are being
  // initialised.
  static FormatTable table;
  return table;
}

QClipboard* SystemClipboard()
{
  if (!QGuiApplication::instance())
    return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

uint16_t Clipboard::RegisterFormat(const QString& Name)
{
  if (Name.isEmpty())
    return 0;
  FormatTable& t = Table();
  // The search runs before the check for a full table, so known names still get their number when
  // no new one can be given. The first spelling registered is the one kept.
  for (const auto& [number, name] : t.names)
    if (name.compare(Name, Qt::CaseInsensitive) == 0)
      return number;
  // The last number given out is 0xFFFE; stopping here keeps next from wrapping round to 0, which
  // means failure.
  if (t.next == 0xFFFF)
    return 0;
  const uint16_t number = t.next++;
  t.names[number] = Name;
  return number;
}

QString Clipboard::FormatName(uint16_t Format)
{
  const auto it = Table().names.find(Format);
  return it == Table().names.end() ? QString() : it->second;
}

QString Clipboard::MimeType(uint16_t Format)
{
  const QString name = FormatName(Format);
  if (name.isEmpty())
    return {};
  // The form Qt itself uses for a named Windows clipboard format, so that the
  // data keeps its name across the platforms Qt runs on.
  QString quoted = name;
  // The name stands between double quotes in the type, so one inside it would end the value early:
  // A"B becomes value="A'B".
  quoted.replace(QLatin1Char('"'), QStringLiteral("'"));
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(quoted);
}

bool Clipboard::SetData(uint16_t Format, const QByteArray& Bytes) { return SetData({{Format, Bytes}}); }

namespace {

/// Replaces the clipboard's content: the numbered formats, the MIME items
/// and an optional image; false (nothing changed) for an unknown format.
bool PutOnClipboard(const std::vector<std::pair<uint16_t, QByteArray>>& Items,
                    const std::vector<std::pair<QString, QByteArray>>& Raw, const QImage& Image)
{
  QClipboard* cb = SystemClipboard();
  if (!cb)
    return false;
  auto mime = std::make_unique<QMimeData>();
  for (const auto& [format, bytes] : Items) {
    const QString type = Clipboard::MimeType(format);
    // Leaving here frees the half-filled data, and the clipboard has not been touched yet.
    if (type.isEmpty())
      return false;
    mime->setData(type, bytes);
  }
  for (const auto& [type, bytes] : Raw)
    mime->setData(type, bytes);
  if (!Image.isNull())
    mime->setImageData(Image);
  // The clipboard takes ownership of the data, hence the release.
  cb->setMimeData(mime.release());
  return true;
}

}  // namespace

bool Clipboard::SetData(const std::vector<std::pair<uint16_t, QByteArray>>& Items, const QImage& Image)
{
  return PutOnClipboard(Items, {}, Image);
}

bool Clipboard::SetData(const std::vector<std::pair<uint16_t, QByteArray>>& Items,
                        const std::vector<std::pair<QString, QByteArray>>& Raw)
{
  return PutOnClipboard(Items, Raw, QImage());
}

bool Clipboard::GetMimeData(const QString& MimeType, QByteArray& Bytes)
{
  QClipboard* cb = SystemClipboard();
  const QMimeData* mime = cb ? cb->mimeData() : nullptr;
  // Bytes is written only on success; on false the caller's array keeps what it held.
  if (!mime || !mime->hasFormat(MimeType))
    return false;
  Bytes = mime->data(MimeType);
  return true;
}

bool Clipboard::GetData(uint16_t Format, QByteArray& Bytes)
{
  QClipboard* cb = SystemClipboard();
  const QString type = MimeType(Format);
  if (!cb || type.isEmpty())
    return false;
  const QMimeData* mime = cb->mimeData();
  if (!mime || !mime->hasFormat(type))
    return false;
  Bytes = mime->data(type);
  return true;
}

bool Clipboard::HasFormat(uint16_t Format)
{
  QClipboard* cb = SystemClipboard();
  const QString type = MimeType(Format);
  if (!cb || type.isEmpty())
    return false;
  const QMimeData* mime = cb->mimeData();
  return mime && mime->hasFormat(type);
}

QImage Clipboard::GetImage()
{
  QClipboard* cb = SystemClipboard();
  return cb ? cb->image() : QImage();
}

void Clipboard::Clear()
{
  // Only the content goes; registered numbers stay valid.
  if (QClipboard* cb = SystemClipboard())
    cb->clear();
}
