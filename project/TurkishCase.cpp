#include "project/TurkishCase.h"

#include <QStringList>

#include "platform/Cp1254.h"

// QString::toUpper and toLower use the full Unicode mappings (ß -> SS, the
// Turkish i pairs of the default locale), so each character is converted by
// its simple one-to-one pair instead, after the Turkish i letters.

namespace {

// A character of the code page keeps a partner inside the code page (the
// micro sign has its capital only in Greek, so it stays as it is).
QChar KeepInCodePage(QChar original, QChar mapped)
{
  uint8_t b = 0;
  if (mapped != original && Cp1254FromUnicode(original, b) && !Cp1254FromUnicode(mapped, b))
    return original;
  return mapped;
}

}  // namespace

QString TurkishUpperCase(const QString& Text)
{
  QString out = Text;
  for (QChar& c : out) {
    if (c == u'i')
      c = u'İ';
    else if (c == u'ı')
      c = u'I';
    else
      c = KeepInCodePage(c, c.toUpper());
  }
  return out;
}

QString TurkishLowerCase(const QString& Text)
{
  QString out = Text;
  for (QChar& c : out) {
    if (c == u'İ')
      c = u'i';
    else if (c == u'I')
      c = u'ı';
    else
      c = KeepInCodePage(c, c.toLower());
  }
  return out;
}

namespace {

QChar TurkishUpperChar(QChar c)
{
  return TurkishUpperCase(QString(c)).at(0);
}

}  // namespace

QString TurkishTitleCase(const QString& Text)
{
  static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzğüşöçı");
  QString out = TurkishLowerCase(Text);
  qsizetype first = 0;
  while (first < out.size() && !letters.contains(out.at(first)))
    ++first;
  if (first >= out.size())
    return out;
  out[first] = TurkishUpperChar(out.at(first));
  for (qsizetype i = first + 1; i < out.size(); ++i) {
    const QChar prev = out.at(i - 1);
    if (prev == u' ' || prev == u'-' || prev == u'/' || prev == u'\\')
      out[i] = TurkishUpperChar(out.at(i));
  }
  return out;
}

QString ShortenPersonName(const QString& Text)
{
  QString s = Text;
  s.replace(QStringLiteral("  "), QStringLiteral(" "));
  s.replace(QStringLiteral("  "), QStringLiteral(" "));
  // Leading or trailing blanks would make empty words; they are not names.
  const QStringList words = s.split(u' ', Qt::SkipEmptyParts);
  if (words.size() <= 2)
    return s;
  QString out = TurkishUpperCase(words.at(0).left(1)) + u'.' + words.at(1);
  for (qsizetype i = 2; i < words.size(); ++i)
    out += u' ' + words.at(i);
  return out;
}
