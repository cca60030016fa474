#include "cad/foundation/VRUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <QRandomGenerator>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "platform/Cp1254.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/Stream.h"

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

namespace {

QString KeyOrDefault(const QString& Key) { return Key.isEmpty() ? VR_SETTINGS_KEY : Key; }

}  // namespace

bool WriteSettingString(const QString& Name, const QString& Value, const QString& Key)
{
  return Settings::WriteString(KeyOrDefault(Key), Name, Value);
}

bool WriteSettingInteger(const QString& Name, int32_t Value, const QString& Key)
{
  return Settings::WriteInteger(KeyOrDefault(Key), Name, Value);
}

bool ReadSettingString(const QString& Name, QString& Value, const QString& Key)
{
  const auto v = Settings::ReadString(KeyOrDefault(Key), Name);
  if (!v)
    return false;
  Value = *v;
  return true;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

namespace {

// Escapes a desktop entry string value: a backslash is written twice, line
// breaks and tabs as their escapes.
QString EscapeDesktopValue(const QString& s)
{
  QString out;
  for (const QChar c : s) {
    switch (c.unicode()) {
    case '\\': out += QStringLiteral("\\\\"); break;
    case '\n': out += QStringLiteral("\\n"); break;
    case '\r': out += QStringLiteral("\\r"); break;
    case '\t': out += QStringLiteral("\\t"); break;
    default: out += c;
    }
  }
  return out;
}

QString EscapeXml(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

QString DesktopExecLine(const QString& ExePath)
{
  // Inside double quotes of an Exec argument the characters " ` $ and \ are
  // escaped with a backslash, and a literal % is written %%; the whole value
  // is then escaped as a desktop string. %f is the file to open.
  QString arg;
  for (const QChar c : ExePath) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      arg += QLatin1Char('\\');
    if (c == QLatin1Char('%'))
      arg += QLatin1Char('%');
    arg += c;
  }
  return EscapeDesktopValue(QStringLiteral("\"%1\" %f").arg(arg));
}

bool RegisterFileType(const QString& ExePath, const QString& Ext, const QString& Description, const QString& IconPath)
{
  QString ext = Ext.trimmed();
  if (ext.isEmpty())
    return false;
  if (!ext.startsWith(QLatin1Char('.')))
    ext.prepend(QLatin1Char('.'));
  const QString bare = ext.mid(1);
  if (bare.isEmpty())
    return false;
  // The extension becomes part of file names and a MIME type: plain letters,
  // digits, "-" and "_" only.
  for (const QChar c : bare)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
      return false;
  const QString typeName = LowerCase(bare) + QStringLiteral("file");
  const QString mimeType = QStringLiteral("application/x-") + typeName;
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty())
    return false;

  // The icon path comes as "file,index"; a desktop entry takes the file.
  QString icon = IconPath;
  const qsizetype comma = icon.lastIndexOf(QLatin1Char(','));
  if (comma > 0)
    icon = icon.left(comma);

  const QString mimeDir = dataHome + QStringLiteral("/mime/packages");
  if (QDir().mkpath(mimeDir)) {
    QSaveFile mime(mimeDir + QStringLiteral("/ornavex-") + typeName + QStringLiteral(".xml"));
    if (mime.open(QIODevice::WriteOnly)) {
      const QString xml =
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         "  <mime-type type=\"%1\">\n"
                         "    <comment>%2</comment>\n"
                         "    <glob pattern=\"*%3\"/>\n"
                         "  </mime-type>\n"
                         "</mime-info>\n")
              .arg(mimeType, EscapeXml(Description), EscapeXml(LowerCase(ext)));
      mime.write(xml.toUtf8());
      mime.commit();
    }
  }

  const QString appDir = dataHome + QStringLiteral("/applications");
  if (!QDir().mkpath(appDir))
    return false;
  QSaveFile desktop(appDir + QStringLiteral("/ornavex-") + typeName + QStringLiteral(".desktop"));
  if (!desktop.open(QIODevice::WriteOnly))
    return false;
  QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3;\nNoDisplay=true\n")
                      .arg(EscapeDesktopValue(Description.isEmpty() ? typeName : Description), DesktopExecLine(ExePath),
                           mimeType);
  if (!icon.isEmpty())
    entry += QStringLiteral("Icon=%1\n").arg(EscapeDesktopValue(icon));
  if (desktop.write(entry.toUtf8()) < 0 || !desktop.commit())
    return false;

  // Let the desktop pick the new type up; the tools are optional and get
  // their arguments directly, never through a shell.
  const QString updateMime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (!updateMime.isEmpty()) {
    QProcess update;
    update.start(updateMime, {dataHome + QStringLiteral("/mime")});
    if (update.waitForStarted(2000) && !update.waitForFinished(10000))
      update.kill();  // never hang the program on a desktop tool
    update.waitForFinished(1000);
  }
  return true;
}

QString EnsureFileExt(const QString& FileName, const QString& Ext)
{
  // The extension as the platform extracts it: from the last dot behind the
  // last path separator, with the dot.
  const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  const QString current = dot > slash ? FileName.mid(dot) : QString();
  if (current.compare(Ext, Qt::CaseInsensitive) == 0)
    return FileName;
  return FileName + Ext;
}

QString AddFileNameSuffix(const QString& FileName, const QString& Suffix)
{
  const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  if (dot > slash)
    return FileName.left(dot) + Suffix + FileName.mid(dot);
  return FileName + Suffix;
}

int32_t BitmapFileDpi(const QString& FileName)
{
  // Only the header is needed; the rest of the file is not read.
  TFileStream f(FileName, fmOpenRead);
  uint8_t head[40];
  const int64_t n = f.Read(head, sizeof head);
  if (n < 40)
    return 0;
  const uint16_t perMetre = static_cast<uint16_t>(head[38] | (head[39] << 8));
  return RoundHalfAway(perMetre / 39.370079);
}

QImage ReadDrawingPreview(const QString& FileName)
{
  static const uint8_t signature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};
  TFileStream f(FileName, fmOpenRead);
  uint8_t sig[8];
  if (f.Read(sig, 8) != 8 || std::memcmp(sig, signature, 8) != 0)
    return {};
  // Version (16 bits), section count (8 bits), first section's length (32 bits).
  if (f.Remaining() < 2 + 1 + 4)
    return {};
  f.Seek(2 + 1 + 4, soCurrent);
  QString name;
  // The name is short; a file without a NUL near here is no drawing file.
  {
    char buf[16];
    const int64_t start = f.Position();
    const int64_t got = f.Read(buf, sizeof buf);
    const void* nul = std::memchr(buf, 0, static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (!nul)
      return {};
    const int64_t len = static_cast<const char*>(nul) - buf;
    name = Cp1254ToQString(buf, static_cast<qsizetype>(len));
    f.SetPosition(start + len + 1);
  }
  if (name != QStringLiteral("Preview"))
    return {};
  // A bitmap file: "BM", then its whole size as a 32-bit value. Read exactly
  // that many bytes, no more than the file holds.
  if (f.Remaining() < 14)
    return {};
  const int64_t bmpStart = f.Position();
  uint8_t bmpHead[6];
  f.ReadBuffer(bmpHead, 6);
  if (bmpHead[0] != 'B' || bmpHead[1] != 'M')
    return {};
  const uint32_t size = static_cast<uint32_t>(bmpHead[2]) | (static_cast<uint32_t>(bmpHead[3]) << 8) |
                        (static_cast<uint32_t>(bmpHead[4]) << 16) | (static_cast<uint32_t>(bmpHead[5]) << 24);
  f.SetPosition(bmpStart);
  if (size < 14 || static_cast<int64_t>(size) > f.Remaining())
    return {};
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  f.ReadBuffer(bytes.data(), size);
  QImage image;
  if (!image.loadFromData(bytes, "BMP"))
    return {};
  return image;
}

// ---------------------------------------------------------------------------
// Version, identifiers, shift state
// ---------------------------------------------------------------------------

void GetExeVersion(const QString& /*Ignored*/, uint16_t& Major, uint16_t& Minor, uint16_t& Release, uint16_t& Build)
{
  Major = Minor = Release = Build = 0;
  const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  uint16_t* fields[4] = {&Major, &Minor, &Release, &Build};
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    bool ok = false;
    const uint v = parts[i].trimmed().toUInt(&ok);
    if (ok && v <= 0xFFFF)
      *fields[i] = static_cast<uint16_t>(v);
  }
}

int32_t NewObjectId()
{
  // The first id comes from the time of day as before (so ids of a new run
  // rarely repeat those of the last one); every later id is one more than the
  // last, so no two ids of one run are equal.
  static int32_t last = -1;
  if (last < 0) {
    const QTime t = QTime::currentTime();
    last = static_cast<int32_t>(QRandomGenerator::global()->bounded(100)) + t.msec() * 234 + t.hour() * 100 +
           t.minute() + t.second() * 24;
    return last;
  }
  if (last == INT32_MAX)
    last = 0;
  return ++last;
}

uint8_t ShiftToKeyState(uint8_t S)
{
  return static_cast<uint8_t>((S & 0x79) | ((S & 0x02) << 1) | ((S & 0x04) >> 1));
}

uint8_t KeyStateToShift(uint8_t S) { return ShiftToKeyState(S); }

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

double TextToFloatDef(const QString& S, double Default) { return StrToFloatDef(S, Default); }

uint8_t BoolToByte(bool B) { return B ? 1 : 0; }

bool ByteToBool(uint8_t V) { return V == 1; }

double RoundToDecimals(int32_t Decimals, double X)
{
  if (!std::isfinite(X))
    return X;
  // 10^0 to 10^22 are exact doubles, the values pow gives for them.
  static constexpr double Exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double scale = Decimals >= 0 && Decimals <= 22 ? Exact[Decimals] : std::pow(10.0, Decimals);
  const double scaled = X * scale;
  // Beyond 2^52 a double has no fraction left to round; keeping the rounded
  // value as a double (not a 32-bit integer) avoids the overflow.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
    return X;
  const double rounded = scaled > 0 ? std::trunc(scaled + 0.5) : -std::trunc(0.5 - scaled);
  return rounded / scale;
}

int32_t RoundInUpMode(double X)
{
  std::fesetround(FE_UPWARD);
  volatile double x = X;  // keep the addition inside RoundHalfAway at run time
  const int32_t r = RoundHalfAway(x);
  std::fesetround(FE_TONEAREST);
  return r;
}

void MatrixMultiply(int32_t N, const TDoubleArray& A, const TDoubleArray& B, TDoubleArray& C)
{
  if (N <= 0)
    return;
  if (N > 4)
    N = 4;
  const size_t need = static_cast<size_t>((N - 1) * 4 + N);
  if (A.size() < need || B.size() < need || C.size() < need)
    return;
  const TDoubleArray a = A;
  const TDoubleArray b = B;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double sum = 0;
      for (int k = 0; k < N; ++k)
        sum += b[static_cast<size_t>(i * 4 + k)] * a[static_cast<size_t>(k * 4 + j)];
      C[static_cast<size_t>(i * 4 + j)] += sum;
    }
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

bool SameTextOrFirstWord(const QString& A, const QString& B)
{
  const QString a = UpperCase(A.trimmed());
  const QString b = UpperCase(B.trimmed());
  if (a == b)
    return true;
  TStringArray pa, pb;
  if (SplitByChar(a, pa, QStringLiteral(" ")) == 0 || SplitByChar(b, pb, QStringLiteral(" ")) == 0)
    return false;
  return pa[0] == pb[0];
}

QString ByteToHex(uint8_t B)
{
  static const char digits[] = "0123456789ABCDEF";
  QString s(2, QLatin1Char('0'));
  s[0] = QLatin1Char(digits[B >> 4]);
  s[1] = QLatin1Char(digits[B & 0x0F]);
  return s;
}

QString IntToZeroPadStr(int32_t N, int32_t Width) { return ZeroPadStr(QString::number(N), Width); }

QString ZeroPadStr(const QString& S, int32_t Width)
{
  if (S.size() >= Width)
    return S;
  return QString(Width - S.size(), QLatin1Char('0')) + S;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr int32_t kFirstOf2000 = 36526;

}  // namespace

int32_t DateToIntYMD(int32_t Day)
{
  const QDate d = kDayZero.addDays(Day);
  return d.year() * 10000 + d.month() * 100 + d.day();
}

int32_t IntYMDToDate(int32_t YMD, bool* Valid)
{
  const int year = YMD / 10000;
  const int month = (YMD % 10000) / 100;
  const int day = YMD % 100;
  const QDate d(year, month, day);
  const bool ok = YMD > 0 && year >= 1 && year <= 9999 && d.isValid();
  if (Valid)
    *Valid = ok;
  if (!ok)
    return kFirstOf2000;
  return static_cast<int32_t>(kDayZero.daysTo(d));
}

// ---------------------------------------------------------------------------
// Languages and code pages
// ---------------------------------------------------------------------------

namespace {

struct LanguageInfo {
  uint16_t lcid;
  const char* locale;
  int32_t codePage;
};

// The language ids the rich-text editor offers, with their ANSI code pages.
constexpr LanguageInfo kLanguages[] = {
    {0x041F, "tr_TR", 1254}, {0x0409, "en_US", 1252}, {0x0809, "en_GB", 1252}, {0x0407, "de_DE", 1252},
    {0x040C, "fr_FR", 1252}, {0x0410, "it_IT", 1252}, {0x0C0A, "es_ES", 1252}, {0x040A, "es_ES", 1252},
    {0x0413, "nl_NL", 1252}, {0x0406, "da_DK", 1252}, {0x040B, "fi_FI", 1252}, {0x0414, "nb_NO", 1252},
    {0x041D, "sv_SE", 1252}, {0x0416, "pt_BR", 1252}, {0x0816, "pt_PT", 1252}, {0x0405, "cs_CZ", 1250},
    {0x040E, "hu_HU", 1250}, {0x0415, "pl_PL", 1250}, {0x0402, "bg_BG", 1251}, {0x0419, "ru_RU", 1251},
    {0x0422, "uk_UA", 1251}, {0x0408, "el_GR", 1253}, {0x040D, "he_IL", 1255}, {0x0401, "ar_SA", 1256},
    {0x0425, "et_EE", 1257}, {0x0426, "lv_LV", 1257}, {0x0427, "lt_LT", 1257}, {0x042A, "vi_VN", 1258},
    {0x042C, "az_AZ", 1254}, {0x041E, "th_TH", 874},  {0x0411, "ja_JP", 932},  {0x0804, "zh_CN", 936},
    {0x0412, "ko_KR", 949},  {0x0404, "zh_TW", 950},
};

const LanguageInfo* FindLanguage(uint16_t lcid)
{
  for (const LanguageInfo& l : kLanguages)
    if (l.lcid == lcid)
      return &l;
  // Another sub-language of a known language: its primary language decides.
  for (const LanguageInfo& l : kLanguages)
    if ((l.lcid & 0x3FF) == (lcid & 0x3FF))
      return &l;
  return nullptr;
}

QByteArray CodecName(uint16_t codePage)
{
  switch (codePage) {
  case 874: return "windows-874";
  case 932: return "Shift_JIS";
  case 936: return "GBK";
  case 949: return "windows-949";
  case 950: return "Big5";
  default: return "windows-" + QByteArray::number(codePage);
  }
}

}  // namespace

QString GetLanguageName(uint16_t LCID)
{
  const LanguageInfo* l = FindLanguage(LCID);
  if (!l)
    return {};
  const QLocale locale(QString::fromLatin1(l->locale));
  return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                       QLocale::territoryToString(locale.territory()))
      .left(255);
}

int32_t GetLanguageCodePage(uint16_t LCID)
{
  const LanguageInfo* l = FindLanguage(LCID);
  return l ? l->codePage : 1254;
}

uint8_t GetLanguageCharset(uint16_t LCID)
{
  switch (GetLanguageCodePage(LCID)) {
  case 1252: return 0;    // ANSI
  case 1250: return 238;  // East European
  case 1251: return 204;  // Russian
  case 1253: return 161;  // Greek
  case 1254: return 162;  // Turkish
  case 1255: return 177;  // Hebrew
  case 1256: return 178;  // Arabic
  case 1257: return 186;  // Baltic
  case 1258: return 163;  // Vietnamese
  case 874: return 222;   // Thai
  case 932: return 128;   // Shift-JIS
  case 936: return 134;   // GB2312
  case 949: return 129;   // Hangul
  case 950: return 136;   // Big5
  default: return 1;      // default character set
  }
}

QString AnsiToWideCP(const QByteArray& S, uint16_t CodePage)
{
  if (S.isEmpty())
    return {};
  if (CodePage == 1254)
    return Cp1254ToQString(S);
  QStringDecoder decoder(CodecName(CodePage).constData());
  if (!decoder.isValid())
    return Cp1254ToQString(S);
  return decoder.decode(S);
}

QByteArray WideToAnsiCP(const QString& W, uint16_t CodePage)
{
  if (W.isEmpty())
    return {};
  if (CodePage == 1254)
    return Cp1254FromQString(W);
  QStringEncoder encoder(CodecName(CodePage).constData());
  if (!encoder.isValid())
    return Cp1254FromQString(W);
  return encoder.encode(W);
}
