#pragma once
// Small product routines that several parts share: the project file's
// version check, number fields of typed texts, fetching a web address,
// Base64, the PIN prompt, the product's folders and the start-up copy of
// data files, and turning a bitmap into a window region.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/Region.h"

class TStream;

/// True when a file of that version can be read; false and the message otherwise.
bool CheckFileVersion(int32_t FileVersion, QString& Message);
/// The integer at Index of a "+"-separated list ("5+ 7+": 1 -> 7); 0 when absent or not a number.
int32_t PlusField(const QString& Text, int32_t Index);
/// The leading number of a typed text with a decimal comma ("12.5 m²" -> "12,5").
QString NumberPrefixText(const QString& Text);

/// Fetches Url into Stream (at its position). True only for a complete 2xx
/// reply over https (or http to this machine); the stream is unchanged otherwise.
bool FetchUrl(const QString& Url, TStream& Stream, const std::atomic<bool>* Stop = nullptr);

/// Standard Base64 (RFC 4648) with "=" padding and no line breaks.
QString Base64Encode(const QByteArray& Bytes);
/// Decodes Base64; blanks and line breaks are skipped. A character outside
/// the alphabet, a length that is not a multiple of four or a misplaced "="
/// gives an empty result and *Ok false.
QByteArray Base64Decode(const QString& Text, bool* Ok = nullptr);

/// Asks for a PIN with a masked prompt; true and Text replaced on OK.
bool AskPin(const QString& Caption, const QString& Prompt, QString& Text);

/// The program's own folder, with a trailing "/".
QString ProgramFolder();
/// The data folder "Gerekli" of the program's folder, its name matched in any
/// letter case; when the program folder has none (a build tree), the first
/// "data/Gerekli" of up to three folders above it. Trailing "/".
QString DataFolder();
/// The file Name in the data folder, its name matched in any letter case;
/// empty when the data folder holds no such file.
QString DataFile(const QString& Name);
/// The user's documents folder; std::runtime_error "Could not determine My Documents path" when there is none.
QString MyDocumentsFolder();
/// The autosave folder: documents + "Projelerim/Yedek/" (the program's folder
/// + "Yedek/" without a documents folder), created when asked. Trailing "/".
QString BackupFolder(bool Create);
/// The product's per-user data folder under the XDG data home + "Ornavex/",
/// created when asked; the program's folder without a data home. Trailing "/".
QString AppDataFolder(bool Create);

/// The template and data files that the program may find beside itself and
/// copies into the data folder at start-up (names compared without case).
bool IsRequiredFileName(const QString& FileName);
/// Moves the known template and data files from Folder (the program's folder
/// by default) into the data folder, overwriting; runs nothing. Returns the
/// files moved (their new paths).
QStringList MoveRequiredFiles(const QString& Folder = QString());
/// Registers the project extension ".opt" for this program; the signed
/// document types too when the companion form viewer stands beside it.
/// Failures are ignored.
void RegisterFileTypes();
/// The companion form viewer's file name in the program's folder.
inline const QString CompanionFormViewerName = QStringLiteral("ornavex-eform");

/// The pixels of Bitmap outside the transparent range (per channel from
/// Transparent to Transparent + Tolerance, capped at 255) as a region;
/// nothing for a null bitmap.
std::optional<TRegion> BitmapToRegion(const QImage& Bitmap, QRgb Transparent, QRgb Tolerance);
