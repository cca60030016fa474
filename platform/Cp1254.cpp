#include "platform/Cp1254.h"

#include <array>

namespace {

// 0x80-0x9F differ from Latin-1; 0x00-0x7F and 0xA0-0xFF equal it except
// for the six Turkish letters below.
constexpr std::array<char16_t, 32> kHigh80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178   // 98-9F
};

char16_t ToUnicode(uint8_t b)
{
  if (b >= 0x80 && b <= 0x9F)
    return kHigh80[b - 0x80];
  switch (b) {
  case 0xD0: return 0x011E;  // Ğ
  case 0xDD: return 0x0130;  // İ
  case 0xDE: return 0x015E;  // Ş
  case 0xF0: return 0x011F;  // ğ
  case 0xFD: return 0x0131;  // ı
  case 0xFE: return 0x015F;  // ş
  default: return b;
  }
}

// Reverse table over the whole BMP would be 64 KiB; the characters above
// 0xFF are few, so they are searched in the 0x80-0x9F row and the six letters.
bool FromUnicode(char16_t c, uint8_t& b)
{
  if (c < 0x80) {
    b = static_cast<uint8_t>(c);
    return true;
  }
  if (c >= 0xA0 && c <= 0xFF) {
    // Latin-1 positions taken by Turkish letters are not in cp1254.
    switch (c) {
    case 0xD0: case 0xDD: case 0xDE: case 0xF0: case 0xFD: case 0xFE: return false;
    default: b = static_cast<uint8_t>(c); return true;
    }
  }
  for (int i = 0; i < 32; ++i)
    if (kHigh80[i] == c) {
      b = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  switch (c) {
  case 0x011E: b = 0xD0; return true;
  case 0x0130: b = 0xDD; return true;
  case 0x015E: b = 0xDE; return true;
  case 0x011F: b = 0xF0; return true;
  case 0x0131: b = 0xFD; return true;
  case 0x015F: b = 0xFE; return true;
  default: return false;
  }
}

}  // namespace

QChar Cp1254ToUnicode(uint8_t B) { return QChar(ToUnicode(B)); }

bool Cp1254FromUnicode(QChar C, uint8_t& B) { return FromUnicode(C.unicode(), B); }

QString Cp1254ToQString(const char* Bytes, qsizetype Length)
{
  QString s;
  if (Length <= 0)
    return s;
  s.resize(Length);
  QChar* out = s.data();
  for (qsizetype i = 0; i < Length; ++i)
    out[i] = QChar(ToUnicode(static_cast<uint8_t>(Bytes[i])));
  return s;
}

QString Cp1254ToQString(const QByteArray& Bytes) { return Cp1254ToQString(Bytes.constData(), Bytes.size()); }

QByteArray Cp1254FromQString(const QString& Text, bool* Ok)
{
  QByteArray out(Text.size(), Qt::Uninitialized);
  bool all = true;
  qsizetype n = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text.at(i);
    uint8_t b = 0;
    // A surrogate pair is one character outside the BMP: one "?" for both halves.
    if (c.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate())
      ++i;
    if (!FromUnicode(c.unicode(), b)) {
      b = '?';
      all = false;
    }
    out[n++] = static_cast<char>(b);
  }
  out.truncate(n);
  if (Ok)
    *Ok = all;
  return out;
}

qsizetype Cp1254FirstUnencodable(const QString& Text)
{
  for (qsizetype i = 0; i < Text.size(); ++i) {
    uint8_t b = 0;
    if (!FromUnicode(Text.at(i).unicode(), b))
      return i;
  }
  return -1;
}

bool Cp1254CanEncode(const QString& Text) { return Cp1254FirstUnencodable(Text) < 0; }

QString Cp1254RefusalMessage(const QString& Text)
{
  const qsizetype i = Cp1254FirstUnencodable(Text);
  if (i < 0)
    return {};
  char32_t code = Text.at(i).unicode();
  qsizetype len = 1;
  if (Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
    code = QChar::surrogateToUcs4(Text.at(i), Text.at(i + 1));
    len = 2;
  }
  return QStringLiteral("\"%1\" karakteri (U+%2) Türkçe kod sayfasında (1254) bulunmadığı için kullanılamaz.")
      .arg(Text.mid(i, len), QString::number(static_cast<uint32_t>(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}
