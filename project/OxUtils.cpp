/*
 * Groups free helper functions that keep no changing state of their own; failure shows in the
 * result as false, an empty value or a fallback path, except that MyDocumentsFolder throws and
 * BackupFolder catches it. The folder routines build on one another: ProgramFolder is the root,
 * DataFolder searches from it, and DataFile and MoveRequiredFiles work in the folder that search
 * finds. CheckFileVersion reads the global OxSettings, so the program version has to be set before
 * a file is checked.
 */
#include "project/OxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVector>
#include <stdexcept>

#include "cad/foundation/VRUtils.h"
#include "platform/Http.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OxConstants.h"
#include "project/XmlUtils.h"

bool CheckFileVersion(int32_t FileVersion, QString& Message)
{
  // Both numbers are major * 100 + minor * 10 + release: under program 2.1.0 (210) a file of 210
  // passes and one of 211 is refused. While ProgramVersion is 0, every positive file version is
  // refused. Message is written only on refusal.
  if (FileVersion > OxSettings::Global().ProgramVersion) {
    Message = QStringLiteral("Bu dosya üst bir versiyona ait. Lütfen programı güncelleyiniz.");
    return false;
  }
  return true;
}

int32_t PlusField(const QString& Text, int32_t Index)
{
  TStringArray parts;
  const int32_t n = SplitOnChar(Text, parts, u'+');
  // The count from SplitOnChar bounds the index before parts is read. "3+x" at index 1 passes this
  // test but fails the conversion, so a caller cannot tell a bad field from a real 0.
  if (Index < 0 || Index >= n)
    return 0;
  bool ok = false;
  const int32_t v = parts[static_cast<size_t>(Index)].trimmed().toInt(&ok);
  return ok ? v : 0;
}

QString NumberPrefixText(const QString& Text)
{
  // Characters are accepted one by one and the result is not checked to be a number: "1,2,3" comes
  // back whole, and a text such as "m²" gives an empty string.
  static const QString numberChars = QStringLiteral("0123456789,.Ee");
  const QString t = Text.trimmed();
  qsizetype i = 0;
  if (!t.isEmpty() && (t.at(0) == u'+' || t.at(0) == u'-'))
    i = 1;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (numberChars.contains(c))
      continue;
    // A sign inside the number counts only straight after the exponent letter: "1e-5x" gives
    // "1e-5", while "3-4" stops at "3".
    if ((c == u'+' || c == u'-') && i > 0 && (t.at(i - 1) == u'E' || t.at(i - 1) == u'e'))
      continue;
    break;
  }
  QString out = t.left(i);
  const qsizetype dot = out.indexOf(u'.');
  if (dot >= 0)
    out[dot] = u',';
  return out;
}

bool FetchUrl(const QString& Url, TStream& Stream, const std::atomic<bool>* Stop)
{
  THttpRequest request;
  request.Url = Url;
  // The flag is handed on as a pointer, so it must stay alive until this call returns; null means
  // there is no flag to stop the fetch.
  request.Stop = Stop;
  return HttpFetch(request, Stream).Ok;
}

// ---------------------------------------------------------------------------
// Base64
// ---------------------------------------------------------------------------

namespace {

// A character's position is its 6-bit value. Base64Value is the inverse of this table, so the two
// must change together.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for "=" as well, so Base64Decode tests for padding before it looks up the third and
// fourth characters.
int Base64Value(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= 'A' && u <= 'Z') return u - 'A';
  if (u >= 'a' && u <= 'z') return u - 'a' + 26;
  if (u >= '0' && u <= '9') return u - '0' + 52;
  if (u == '+') return 62;
  if (u == '/') return 63;
  return -1;
}

}  // namespace

QString Base64Encode(const QByteArray& Bytes)
{
  QString out;
  // Each group of three bytes, even a partly filled one, takes four characters: 4 bytes give (4 +
  // 2) / 3 * 4 = 8.
  out.reserve((Bytes.size() + 2) / 3 * 4);
  // Read as unsigned, since a plain char may be signed and a byte from 0x80 up would then spread
  // its sign bit over the other bytes of v.
  const auto* p = reinterpret_cast<const uint8_t*>(Bytes.constData());
  const qsizetype n = Bytes.size();
  for (qsizetype i = 0; i < n; i += 3) {
    const uint32_t b0 = p[i];
    // Bytes past the end count as 0 and their places become "=". The single byte 65 gives v =
    // 0x410000, indexes 16 and 16, and so "QQ==".
    const uint32_t b1 = i + 1 < n ? p[i + 1] : 0;
    const uint32_t b2 = i + 2 < n ? p[i + 2] : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += QLatin1Char(kAlphabet[(v >> 18) & 63]);
    out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
    out += i + 1 < n ? QLatin1Char(kAlphabet[(v >> 6) & 63]) : QLatin1Char('=');
    out += i + 2 < n ? QLatin1Char(kAlphabet[v & 63]) : QLatin1Char('=');
  }
  return out;
}

QByteArray Base64Decode(const QString& Text, bool* Ok)
{
  // Leaves through an empty array, so bytes decoded before the bad character are never handed out.
  auto fail = [Ok]() {
    if (Ok)
      *Ok = false;
    return QByteArray();
  };
  QString t;
  t.reserve(Text.size());
  for (const QChar c : Text)
    if (c.unicode() > 32)
      t += c;
  // Counted after the blanks are dropped. An empty text passes and gives an empty result with *Ok
  // true, so only Ok tells it from a failure.
  if (t.size() % 4 != 0)
    return fail();
  QByteArray out;
  out.reserve(t.size() / 4 * 3);
  for (qsizetype i = 0; i < t.size(); i += 4) {
    const bool lastGroup = i + 4 == t.size();
    const int v0 = Base64Value(t.at(i));
    const int v1 = Base64Value(t.at(i + 1));
    if (v0 < 0 || v1 < 0)
      return fail();
    // "=" in the third place ends the group after one byte, in the fourth after two.
    if (t.at(i + 2) == u'=') {
      // Padding may stand only in the last group: "QQ==QQ==" fails, and so does "QQ=Q".
      if (!lastGroup || t.at(i + 3) != u'=')
        return fail();
      // The low four bits of v1 are dropped without a check, so "QR==" decodes to 65 just as
      // "QQ==" does.
      out += static_cast<char>((v0 << 2) | (v1 >> 4));
      break;
    }
    const int v2 = Base64Value(t.at(i + 2));
    if (v2 < 0)
      return fail();
    if (t.at(i + 3) == u'=') {
      if (!lastGroup)
        return fail();
      out += static_cast<char>((v0 << 2) | (v1 >> 4));
      out += static_cast<char>(((v1 & 15) << 4) | (v2 >> 2));
      break;
    }
    const int v3 = Base64Value(t.at(i + 3));
    if (v3 < 0)
      return fail();
    out += static_cast<char>((v0 << 2) | (v1 >> 4));
    out += static_cast<char>(((v1 & 15) << 4) | (v2 >> 2));
    out += static_cast<char>(((v2 & 3) << 6) | v3);
  }
  if (Ok)
    *Ok = true;
  return out;
}

bool AskPin(const QString& Caption, const QString& Prompt, QString& Text)
{
  return TUi::Current().InputQuery(Caption, Prompt, Text, true);
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

namespace {

QString WithSlash(const QString& Path)
{
  return Path.endsWith(u'/') ? Path : Path + u'/';
}

// Path + Name, made when asked; false when it is not a folder afterwards.
bool SubFolder(const QString& Path, const QString& Name, bool Create, QString& Out)
{
  Out = WithSlash(Path) + Name + u'/';
  // The outcome of mkpath is not looked at, because the folder test below decides. That also
  // accepts a folder which something else made in the meantime.
  if (Create && !QFileInfo(Out).isDir())
    QDir().mkpath(Out);
  // Without Create the disk is not consulted: the answer is true and Out is only a path that may
  // not exist. Out is set even when the answer is false.
  return !Create || QFileInfo(Out).isDir();
}

// A child folder of Parent whose name equals Name in any letter case.
QString FindFolderNoCase(const QString& Parent, const QString& Name)
{
  const QDir dir(Parent);
  if (!dir.exists())
    return QString();
  // The exact spelling goes first, so it wins where several folders differ only in letter case;
  // otherwise the first match of the listing is taken.
  if (QFileInfo(dir.filePath(Name)).isDir())
    return WithSlash(dir.filePath(Name));
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (entry.compare(Name, Qt::CaseInsensitive) == 0)
      return WithSlash(dir.filePath(entry));
  return QString();
}

}  // namespace

QString ProgramFolder()
{
  return WithSlash(QCoreApplication::applicationDirPath());
}

QString DataFolder()
{
  const QString program = ProgramFolder();
  const QString own = FindFolderNoCase(program, QStringLiteral("Gerekli"));
  if (!own.isEmpty())
    return own;
  QDir up(program);
  // For a program in /p/build/bin this looks for a data folder in /p/build, /p and /, and stops
  // early when there is no parent left.
  for (int level = 0; level < 3 && up.cdUp(); ++level) {
    const QString data = FindFolderNoCase(up.path(), QStringLiteral("data"));
    // A level whose data folder lacks "Gerekli" does not end the search either; the next level up
    // is still tried.
    if (data.isEmpty())
      continue;
    const QString shipped = FindFolderNoCase(data, QStringLiteral("Gerekli"));
    if (!shipped.isEmpty())
      return shipped;
  }
  // This path was not found on disk, so users of the result must test it, as DataFile and
  // MoveRequiredFiles do.
  return program + QStringLiteral("Gerekli/");
}

QString DataFile(const QString& Name)
{
  if (Name.isEmpty())
    return QString();
  const QDir dir(DataFolder());
  if (!dir.exists())
    return QString();
  if (QFileInfo(dir.filePath(Name)).isFile())
    return dir.filePath(Name);
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(Name, Qt::CaseInsensitive) == 0)
      return dir.filePath(entry);
  return QString();
}

QString MyDocumentsFolder()
{
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty())
    throw std::runtime_error("Could not determine My Documents path");
  return WithSlash(docs);
}

QString BackupFolder(bool Create)
{
  QString base;
  // The program's folder becomes the base in two cases: the documents folder is unknown, which
  // throws, or "Projelerim" could not be made. The second can only show when Create is true.
  try {
    if (!SubFolder(MyDocumentsFolder(), QStringLiteral("Projelerim"), Create, base))
      base = ProgramFolder();
  } catch (const std::exception&) {
    base = ProgramFolder();
  }
  QString out;
  // The result is not passed on, so a caller that asked for creation must still be ready for a
  // folder that is not there.
  SubFolder(base, QStringLiteral("Yedek"), Create, out);
  return out;
}

QString AppDataFolder(bool Create)
{
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (home.isEmpty())
    return ProgramFolder();
  QString out;
  SubFolder(home, QStringLiteral("Ornavex"), Create, out);
  return out;
}

// ---------------------------------------------------------------------------
// Start-up files
// ---------------------------------------------------------------------------

bool IsRequiredFileName(const QString& FileName)
{
  // Sheet templates (block files) and product catalogues. The project
  // defaults "secenek.dat" stay where their reader looks for them, and no
  // program or script is ever moved or run.
  static const QStringList names = {
      "oxduzelt.vrb",   "oxdetaymr.vrb",    "oxdetayit.vrb",     "oxdetaymerkezi.vrb",
      "oxdetaybireysel.vrb", "bacasema.vrb", "oxlinye.vrb",      "kombilist.dat",
      "regulist.dat",   "kazanlist.dat",    "brulist.dat",       "fanlist.dat",
  };
  // The anchors make the whole name count: "Kapak12.VRB" matches, while "kapak.vrb" and
  // "kapak1234.vrb" do not.
  static const QRegularExpression cover(QStringLiteral("^kapak[0-9]{1,3}\\.vrb$"),
                                        QRegularExpression::CaseInsensitiveOption);
  // QString::toLower ignores the system locale, so "OXLINYE.VRB" matches even under Turkish
  // settings. Entries in names must be written in lower case.
  const QString name = FileName.toLower();
  return names.contains(name) || cover.match(FileName).hasMatch();
}

QStringList MoveRequiredFiles(const QString& Folder)
{
  QStringList moved;
  const QString source = Folder.isEmpty() ? ProgramFolder() : WithSlash(Folder);
  // A given Folder must hold its own "Gerekli"; the search in the folders above applies only to
  // the default. A missing target is not created, and nothing is moved then.
  const QString target = Folder.isEmpty() ? DataFolder()
                                          : FindFolderNoCase(source, QStringLiteral("Gerekli"));
  if (target.isEmpty() || !QFileInfo(target).isDir())
    return moved;
  const QDir dir(source);
  for (const QString& pattern : {QStringLiteral("*.vrb"), QStringLiteral("*.dat")}) {
    // The listing is complete before the loop starts, so removing files inside it does not disturb
    // the iteration.
    for (const QString& name : dir.entryList({pattern}, QDir::Files)) {
      if (!IsRequiredFileName(name))
        continue;
      const QString from = dir.filePath(name);
      const QString to = target + name;
      // Copy beside the target first, so a failed copy leaves the old file whole.
      const QString temp = to + QStringLiteral(".part");
      // QFile::copy refuses to overwrite, so a ".part" left by an interrupted run would block
      // every later copy.
      QFile::remove(temp);
      if (!QFile::copy(from, temp))
        continue;
      // QFile::rename does not replace an existing file either, so the old one must go first.
      QFile::remove(to);
      if (!QFile::rename(temp, to)) {
        QFile::remove(temp);
        continue;
      }
      // The source goes last: when the copy or the rename fails it is still in place, and the next
      // call can try again.
      QFile::remove(from);
      moved << to;
    }
  }
  return moved;
}

void RegisterFileTypes()
{
  const QString exe = QCoreApplication::applicationFilePath();
  if (exe.isEmpty())
    return;
  RegisterFileType(exe, QStringLiteral(".opt"), QStringLiteral("OrnaVex Free Proje Dosyası"),
                   exe + QStringLiteral(",3"));
  const QString viewer = ProgramFolder() + CompanionFormViewerName;
  // The signed types point at the viewer's path, so they are registered only while that file
  // exists.
  if (QFileInfo(viewer).isFile()) {
    RegisterFileType(viewer, QStringLiteral(".htms"), QStringLiteral("İmzalı HTML Dosyası"),
                     viewer + QStringLiteral(",0"));
    RegisterFileType(viewer, QStringLiteral(".surl"), QStringLiteral("İmzalı HTML URL Linki"),
                     viewer + QStringLiteral(",0"));
  }
}

// ---------------------------------------------------------------------------
// Bitmap region
// ---------------------------------------------------------------------------

std::optional<TRegion> BitmapToRegion(const QImage& Bitmap, QRgb Transparent, QRgb Tolerance)
{
  if (Bitmap.isNull())
    return std::nullopt;
  // The 32-bit format makes every scan line an array of QRgb, which the cast in the loop below
  // relies on.
  const QImage img = Bitmap.convertToFormat(QImage::Format_RGB32);
  const int lr = qRed(Transparent), lg = qGreen(Transparent), lb = qBlue(Transparent);
  // Transparent is the lower bound, not the middle: red 250 with tolerance 10 matches 250 to 255,
  // and 249 stays opaque.
  const int hr = std::min(255, lr + qRed(Tolerance));
  const int hg = std::min(255, lg + qGreen(Tolerance));
  const int hb = std::min(255, lb + qBlue(Tolerance));
  auto transparent = [&](QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return r >= lr && r <= hr && g >= lg && g <= hg && b >= lb && b <= hb;
  };
  QRegion region;
  QVector<QRect> rects;
  // Rectangles are united in batches, as many small unions are slow.
  auto flush = [&]() {
    if (rects.isEmpty())
      return;
    QRegion part;
    // setRects expects rectangles sorted by row and then by column, of equal height within a row,
    // neither overlapping nor touching sideways. The scan yields just that: runs one pixel high
    // with at least one transparent pixel between them.
    part.setRects(rects.constData(), static_cast<int>(rects.size()));
    region = region.united(part);
    rects.clear();
  };
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < img.width()) {
      while (x < img.width() && transparent(line[x]))
        ++x;
      // Each run of opaque pixels becomes one rectangle: with pixels 1, 2 and 4 opaque, the row
      // gives a run at 1 of width 2 and a run at 4 of width 1.
      const int start = x;
      while (x < img.width() && !transparent(line[x]))
        ++x;
      if (x > start) {
        rects.append(QRect(start, y, x - start, 1));
        if (rects.size() >= 2000)
          flush();
      }
    }
  }
  // Adds the last batch of fewer than 2000. A fully transparent bitmap leaves an empty region,
  // which differs from the nullopt of a null bitmap.
  flush();
  return TRegion(region);
}
