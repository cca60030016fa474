/*
 * Keeps named text and integer values in one INI file, addressed by registry-style key paths. A
 * call that reads or changes a value opens its own QSettings on the current file, enters the group
 * GroupPath makes of the key, escapes the value name and looks for a stored spelling that differs
 * only in ASCII case. A write or deletion that goes ahead ends in a flush whose status is the
 * result. The override path is the one state shared between calls.
 */
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// An empty path means that the default location applies.
QString& OverridePath()
{
  static QString path;
  return path;
}

QString LowerAscii(const QString& s)
{
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z')
      c = QChar(c.unicode() + 32);
  return out;
}

// Value names are stored as written; a lookup finds them without regard to
// ASCII case, as the registry does. Returns the stored spelling or Name.
QString StoredName(QSettings& s, const QString& Name)
{
  if (s.contains(Name))
    return Name;
  // An exact match has already won; the scan covers the values directly in the entered group, so
  // "Width" finds a stored "width".
  const QString lower = LowerAscii(Name);
  const QStringList keys = s.childKeys();
  for (const QString& k : keys)
    if (LowerAscii(k) == lower)
      return k;
  return Name;
}

// QSettings treats "/" and "\" in a value name as group separators; a
// registry value name may hold them, so they are escaped.
QString EscapeName(const QString& Name)
{
  QString out;
  for (const QChar c : Name) {
    if (c == QLatin1Char('%'))
      out += QStringLiteral("%25");
    else if (c == QLatin1Char('/'))
      out += QStringLiteral("%2F");
    else if (c == QLatin1Char('\\'))
      out += QStringLiteral("%5C");
    else
      out += c;
  }
  return out;
}

QString UnescapeName(const QString& Name)
{
  QString out = Name;
  out.replace(QStringLiteral("%2F"), QStringLiteral("/"));
  out.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
  // %25 must go last: the name "%2F" is stored as "%252F", and undoing %25 first would turn that
  // into "%2F" and then into "/".
  out.replace(QStringLiteral("%25"), QStringLiteral("%"));
  return out;
}

struct Store {
  QSettings settings;
  explicit Store(const QString& key) : settings(Settings::FilePath(), QSettings::IniFormat)
  {
    const QString group = Settings::GroupPath(key);
    if (!group.isEmpty())
      settings.beginGroup(group);
  }
};

bool Flush(QSettings& s)
{
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

QString Settings::FilePath()
{
  if (!OverridePath().isEmpty())
    return OverridePath();
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return dir + QStringLiteral("/Brevanstoke/Ornavex.ini");
}

void Settings::SetFilePath(const QString& Path) { OverridePath() = Path; }

QString Settings::GroupPath(const QString& Key)
{
  QString k = Key;
  k.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return LowerAscii(parts.join(QLatin1Char('/')));
}

std::optional<QString> Settings::ReadString(const QString& Key, const QString& Name)
{
  Store st(Key);
  const QString n = StoredName(st.settings, EscapeName(Name));
  // StoredName hands the name back when nothing matches, so this check separates a missing value
  // from one stored as empty text.
  if (!st.settings.contains(n))
    return std::nullopt;
  return st.settings.value(n).toString();
}

std::optional<int32_t> Settings::ReadInteger(const QString& Key, const QString& Name)
{
  const auto text = ReadString(Key, Name);
  if (!text)
    return std::nullopt;
  // Surrounding blanks are accepted, so " 42 " gives 42; "12px" and 3000000000, which does not fit
  // an int, give nothing.
  bool ok = false;
  const int v = text->trimmed().toInt(&ok);
  if (!ok)
    return std::nullopt;
  return v;
}

bool Settings::WriteString(const QString& Key, const QString& Name, const QString& Value)
{
  Store st(Key);
  if (!st.settings.isWritable())
    return false;
  // Going through the stored spelling makes a write to "Width" replace an existing "width" instead
  // of adding a second entry.
  st.settings.setValue(StoredName(st.settings, EscapeName(Name)), Value);
  return Flush(st.settings);
}

bool Settings::WriteInteger(const QString& Key, const QString& Name, int32_t Value)
{
  return WriteString(Key, Name, QString::number(Value));
}

bool Settings::ValueExists(const QString& Key, const QString& Name)
{
  Store st(Key);
  return st.settings.contains(StoredName(st.settings, EscapeName(Name)));
}

bool Settings::DeleteValue(const QString& Key, const QString& Name)
{
  Store st(Key);
  if (!st.settings.isWritable())
    return false;
  st.settings.remove(StoredName(st.settings, EscapeName(Name)));
  return Flush(st.settings);
}

bool Settings::DeleteKey(const QString& Key)
{
  const QString group = GroupPath(Key);
  // An empty group is the root, where removing an empty name would clear the whole file.
  if (group.isEmpty())
    return false;
  QSettings s(FilePath(), QSettings::IniFormat);
  if (!s.isWritable())
    return false;
  s.remove(group);
  return Flush(s);
}

QStringList Settings::ValueNames(const QString& Key)
{
  Store st(Key);
  QStringList out;
  // Undoing the escapes lets a caller pass the names back to the other methods.
  for (const QString& k : st.settings.childKeys())
    out << UnescapeName(k);
  return out;
}

QStringList Settings::KeyNames(const QString& Key)
{
  Store st(Key);
  return st.settings.childGroups();
}
