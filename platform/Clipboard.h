#pragma once
// The system clipboard over QClipboard / QMimeData. Formats are numbered as
// the program's callers expect (16-bit numbers from 0xC000 up, one per
// registered name); each number stands for a MIME type.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

/// Static access to the clipboard; keeps the table of registered formats.
class Clipboard {
public:
  /// The number of the format called Name (the same number for the same name,
  /// compared without regard to case); 0 for an empty name.
  static uint16_t RegisterFormat(const QString& Name);
  /// The MIME type that stands for Format; empty for an unknown number.
  static QString MimeType(uint16_t Format);
  /// The name Format was registered with; empty for an unknown number.
  static QString FormatName(uint16_t Format);

  /// Replaces the clipboard's content with Bytes under Format; false when the
  /// format is unknown or there is no clipboard.
  static bool SetData(uint16_t Format, const QByteArray& Bytes);
  /// Replaces the clipboard's content with several formats at once and an
  /// optional image beside them (a null image puts none).
  static bool SetData(const std::vector<std::pair<uint16_t, QByteArray>>& Items, const QImage& Image = QImage());
  /// Replaces the clipboard's content with Items under their format numbers
  /// and Raw under the MIME types named (image/x-emf, image/png).
  static bool SetData(const std::vector<std::pair<uint16_t, QByteArray>>& Items,
                      const std::vector<std::pair<QString, QByteArray>>& Raw);
  /// The clipboard's data of Format; false when there is none.
  static bool GetData(uint16_t Format, QByteArray& Bytes);
  /// The clipboard's data under a MIME type; false when there is none.
  static bool GetMimeData(const QString& MimeType, QByteArray& Bytes);
  /// True when the clipboard holds data of Format.
  static bool HasFormat(uint16_t Format);
  /// The clipboard's image; null when there is none.
  static QImage GetImage();
  /// Empties the clipboard.
  static void Clear();
};
