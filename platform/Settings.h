#pragma once
// The per-user settings store that stands in for the registry: one INI file
// (QSettings) whose groups keep the registry key paths, e.g. the key
// "\Software\Brevanstoke\Vectrune\Settings\" is the group
// "software/brevanstoke/vectrune/settings". Key paths are compared without
// regard to ASCII case, as the registry does; value names too.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

/// Static access to the settings store; keeps no state beyond the file path.
class Settings {
public:
  /// The INI file in use: by default Brevanstoke/Ornavex.ini in the user's
  /// configuration folder.
  static QString FilePath();
  /// Uses another file (tests, portable set-ups); an empty path restores the default.
  static void SetFilePath(const QString& Path);

  /// The group path for a registry key path: backslashes become "/", leading
  /// and trailing separators and empty segments go, ASCII letters are lowered.
  static QString GroupPath(const QString& Key);

  /// The text of value Name under Key; nothing when it does not exist. Never creates a key.
  static std::optional<QString> ReadString(const QString& Key, const QString& Name);
  /// The integer of value Name under Key; nothing when it does not exist or is not an integer.
  static std::optional<int32_t> ReadInteger(const QString& Key, const QString& Name);
  /// Writes and flushes; false when the store could not be written.
  static bool WriteString(const QString& Key, const QString& Name, const QString& Value);
  static bool WriteInteger(const QString& Key, const QString& Name, int32_t Value);
  /// True when value Name exists under Key.
  static bool ValueExists(const QString& Key, const QString& Name);
  /// Removes value Name; false when the store could not be written.
  static bool DeleteValue(const QString& Key, const QString& Name);
  /// Removes Key with its values and sub-keys; false when the store could not be written.
  static bool DeleteKey(const QString& Key);
  /// Names of the values directly under Key.
  static QStringList ValueNames(const QString& Key);
  /// Names of the sub-keys directly under Key.
  static QStringList KeyNames(const QString& Key);
};
