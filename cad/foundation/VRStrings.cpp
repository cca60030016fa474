/*
 * Handles plain text: ASCII case and trimming, cutting text into parts, and lists of name and
 * value pairs. Pairs come from lines of text or from a tag block, a run of NUL-ended strings
 * between two markers, and both forms share the same lookup and replacement by name. The splitters
 * build their result locally and hand it over at the end; for an empty text, SplitByChar and
 * SplitCommandLine leave the caller's array alone.
 */
#include "cad/foundation/VRStrings.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "cad/foundation/VRRecords.h"

namespace {

const QString kTagStart = QStringLiteral("<TAG>");
const QString kTagEnd = QStringLiteral("<TAGEND>");

}  // namespace

QString LowerCase(const QString& S)
{
  // Only A to Z change, whatever the locale: "I" becomes "i", and letters outside ASCII stay as
  // they are.
  QString out = S;
  for (QChar& c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z')
      c = QChar(static_cast<char16_t>(c.unicode() + 32));
  return out;
}

QString UpperCase(const QString& S)
{
  QString out = S;
  for (QChar& c : out)
    if (c.unicode() >= 'a' && c.unicode() <= 'z')
      c = QChar(static_cast<char16_t>(c.unicode() - 32));
  return out;
}

bool SameText(const QString& A, const QString& B) { return A.size() == B.size() && LowerCase(A) == LowerCase(B); }

QString Trim(const QString& S)
{
  qsizetype first = 0;
  qsizetype last = S.size();
  while (first < last && S.at(first).unicode() <= 32)
    ++first;
  while (last > first && S.at(last - 1).unicode() <= 32)
    --last;
  return S.mid(first, last - first);
}

int32_t SplitByChar(const QString& Text, TStringArray& Parts, const QString& Sep)
{
  if (Text.isEmpty() || Sep.isEmpty())
    return 0;
  QString text = Text;
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  const QChar sep = Sep.at(0);
  TStringArray found;
  QString part;
  for (const QChar c : text) {
    if (c == sep) {
      found.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.isEmpty())
    found.push_back(part);
  // The loop's last part is added only when it is not empty, so a closing separator needs its own
  // empty part: with a comma, "a,b," gives three parts and "a,b" two.
  if (text.back() == sep)
    found.push_back(QString());
  Parts = std::move(found);
  return static_cast<int32_t>(Parts.size());
}

void SplitInTwo(const QString& Text, QString& First, QString& Second, const QString& Sep)
{
  TStringArray parts;
  const int32_t n = SplitByChar(Text, parts, Sep);
  // A missing part leaves First or Second as it came in, and parts past the second are dropped:
  // "a=b=c" cut at "=" gives "a" and "b".
  if (n >= 1)
    First = parts[0];
  if (n >= 2)
    Second = parts[1];
}

void TextToStringPairs(const QString& Text, T2DStringArr& Pairs, const QString& Sep)
{
  static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
  QString text = Text;
  text.replace(br, QStringLiteral("\n"));
  TStringArray lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // CR followed by LF is one break; counting both would add an empty line.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.isEmpty())
    lines.push_back(line);
  T2DStringArr pairs;
  pairs.reserve(lines.size());
  for (const QString& l : lines) {
    // A fresh array for each line, since SplitByChar does not touch it for an empty one; such a
    // line still gives a pair of two empty strings.
    TStringArray parts;
    const int32_t n = SplitByChar(l, parts, Sep);
    pairs.push_back({n >= 1 ? parts[0] : QString(), n >= 2 ? parts[1] : QString()});
  }
  Pairs = std::move(pairs);
}

QString GetPairValue(const QString& Name, const QString& Default, const T2DStringArr& Pairs)
{
  // The first match wins, as in SetPairValue, so a later duplicate stays hidden. The value is
  // trimmed but the stored name is not: "a " does not match "a".
  for (const auto& p : Pairs)
    if (SameText(p[0], Name))
      return Trim(p[1]);
  return Default;
}

void SetPairValue(const QString& Name, const QString& Value, T2DStringArr& Pairs)
{
  for (auto& p : Pairs)
    if (SameText(p[0], Name)) {
      p[1] = Value;
      return;
    }
  Pairs.push_back({Name, Value});
}

void ReadTagPairs(TStream& Stream, T2DStringArr& Pairs)
{
  Pairs.clear();
  const int64_t start = Stream.Position();
  // Only the first six bytes decide whether a block is there: "<TAG>" and its
  // NUL, or "<TAG>" cut off by the end of the data.
  char head[6] = {};
  const int64_t got = Stream.Read(head, 6);
  const bool block = (got == 6 && std::memcmp(head, "<TAG>\0", 6) == 0) ||
                     (got == 5 && std::memcmp(head, "<TAG>", 5) == 0);
  if (!block) {
    Stream.SetPosition(start);
    return;
  }
  Stream.SetPosition(start + std::min<int64_t>(got, 6));
  // "<TAG>" counts only as the first string; after it every string is a name
  // or a value until "<TAGEND>".
  bool haveName = false;
  QString s;
  while (Stream.Remaining() > 0) {
    ReadStringZ(Stream, s);
    if (s == kTagEnd)
      break;
    if (!haveName) {
      // The name is stored at once with an empty value, so it is kept even when the data ends
      // before its value.
      Pairs.push_back({s, QString()});
      haveName = true;
    } else {
      Pairs.back()[1] = s;
      haveName = false;
    }
  }
}

void WriteTagPairs(TMemoryStream& Stream, const T2DStringArr& Pairs)
{
  for (const auto& p : Pairs)
    for (const QString& s : p) {
      // An end marker stored as a name or value would close the block early on reading. All pairs
      // are tested before Stream is moved or changed.
      if (s == kTagStart || s == kTagEnd)
        throw EStreamError(QStringLiteral("\"%1\" etiket bloğunda ad ya da değer olarak saklanamaz.").arg(s));
      if (s.contains(QChar(0)))
        throw EStreamError(QStringLiteral("NUL karakteri içeren bir metin etiket bloğunda saklanamaz."));
    }
  Stream.SetPosition(0);
  T2DStringArr old;
  // The old pairs are not used: the call moves the stream behind the old block, or leaves it at 0
  // when there is none, so that what follows is kept.
  ReadTagPairs(Stream, old);
  // Build the whole new content first: a failure leaves the stream as it was.
  TMemoryStream out;
  WriteStringZ(out, kTagStart);
  for (const auto& p : Pairs) {
    WriteStringZ(out, p[0]);
    WriteStringZ(out, p[1]);
  }
  WriteStringZ(out, kTagEnd);
  const int64_t rest = Stream.Remaining();
  if (rest > 0)
    out.WriteBuffer(Stream.Memory() + Stream.Position(), rest);
  Stream.SetBytes(out.Bytes());
}

QString StreamToHex(TMemoryStream& Stream)
{
  static const char digits[] = "0123456789ABCDEF";
  const int64_t size = Stream.Size();
  QString out;
  out.reserve(static_cast<qsizetype>(size * 2));
  const uint8_t* p = Stream.Memory();
  for (int64_t i = 0; i < size; ++i) {
    out += QLatin1Char(digits[p[i] >> 4]);
    out += QLatin1Char(digits[p[i] & 0x0F]);
  }
  Stream.SetPosition(size);
  return out;
}

int32_t SplitCommandLine(const QString& Text, TStringArray& Parts)
{
  if (Text.isEmpty())
    return -1;
  TStringArray parts;
  const qsizetype blank = Text.indexOf(QLatin1Char(' '));
  if (blank < 0) {
    parts.push_back(Text);
  } else {
    parts.push_back(Text.left(blank));
    QString param;
    for (qsizetype i = blank + 1; i < Text.size(); ++i) {
      const QChar c = Text.at(i);
      if (c == QLatin1Char(',') || c == QLatin1Char(' ')) {
        parts.push_back(param);
        param.clear();
      } else {
        param += c;
      }
    }
    if (!param.isEmpty())
      parts.push_back(param);
  }
  Parts = std::move(parts);
  return static_cast<int32_t>(Parts.size()) - 1;
}
