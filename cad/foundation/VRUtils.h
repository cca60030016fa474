#pragma once
// Small utilities of the CAD library: settings, file names and file-type
// registration, the program's version, identifiers for new objects, number,
// date and text conversions. They keep no state of their own (NewObjectId
// keeps the last id it gave).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// The library's settings key; an empty Key argument means this one.
inline const QString VR_SETTINGS_KEY = QStringLiteral("\\Software\\Brevanstoke\\Vectrune\\Settings\\");

// ---------------------------------------------------------------------------
// Settings (the per-user store of platform/Settings; reads never create keys)
// ---------------------------------------------------------------------------

/// Writes the text value Name under Key; false when the store could not be written.
bool WriteSettingString(const QString& Name, const QString& Value, const QString& Key = QString());
/// Writes the integer value Name under Key; false when the store could not be written.
bool WriteSettingInteger(const QString& Name, int32_t Value, const QString& Key = QString());
/// When value Name exists under Key, Value becomes its text and the result is
/// true; otherwise Value keeps the caller's default.
bool ReadSettingString(const QString& Name, QString& Value, const QString& Key = QString());

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

/// Associates the extension Ext with the program for the user: writes a
/// desktop entry that opens files of the type with ExePath and a MIME type
/// for the extension, under the user's data folder. Call it only when the
/// user asks for it. False for an empty or unusable Ext or when the desktop
/// entry could not be written.
bool RegisterFileType(const QString& ExePath, const QString& Ext, const QString& Description, const QString& IconPath);
/// The text of a desktop entry's Exec key that runs ExePath on one file,
/// quoted as desktop entries require.
QString DesktopExecLine(const QString& ExePath);
/// FileName when its extension equals Ext (with the dot, case ignored); otherwise FileName + Ext.
QString EnsureFileExt(const QString& FileName, const QString& Ext);
/// FileName with Suffix before its extension (plan.vrd, _1 -> plan_1.vrd).
QString AddFileNameSuffix(const QString& FileName, const QString& Suffix);
/// Dots per inch from a BMP file's horizontal resolution; 0 when the header
/// is too short. EStreamError when the file cannot be opened.
int32_t BitmapFileDpi(const QString& FileName);
/// The "Preview" bitmap at the head of a drawing file; a null image when the
/// file is no drawing file, its first section is not "Preview" or the bitmap
/// is damaged. EStreamError when the file cannot be opened.
QImage ReadDrawingPreview(const QString& FileName);

// ---------------------------------------------------------------------------
// Version, identifiers, shift state
// ---------------------------------------------------------------------------

/// The program's version from the application's version text
/// ("major.minor.release.build"); all four 0 when it has none. Ignored is not read.
void GetExeVersion(const QString& Ignored, uint16_t& Major, uint16_t& Minor, uint16_t& Release, uint16_t& Build);
/// A fresh identifier for a new object, unique within the program run.
int32_t NewObjectId();
/// Swaps bits 1 (Alt) and 2 (Ctrl), keeps bit 0 and bits 3-6, drops bit 7.
uint8_t ShiftToKeyState(uint8_t S);
/// The same mapping back.
uint8_t KeyStateToShift(uint8_t S);

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

/// S as a number ("," or "." as the decimal separator); Default when it is not one.
double TextToFloatDef(const QString& S, double Default);
/// 1 for true, 0 for false.
uint8_t BoolToByte(bool B);
/// True only for exactly 1 (flag bytes of stored records).
bool ByteToBool(uint8_t V);
/// X rounded to Decimals decimals, halves away from zero; values too large to
/// have that many decimals come back unchanged.
double RoundToDecimals(int32_t Decimals, double X);
/// RoundHalfAway(X) computed with the rounding direction upward; the direction
/// is round-to-nearest afterwards.
int32_t RoundInUpMode(double X);
/// C[i*4+j] += sum over k < N of B[i*4+k] * A[k*4+j], for i, j < N (4 x 4
/// matrices by rows; C may be A or B). Nothing happens when an array is too short.
void MatrixMultiply(int32_t N, const TDoubleArray& A, const TDoubleArray& B, TDoubleArray& C);

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

/// Trimmed and upper-cased (ASCII) equal, or equal first words.
bool SameTextOrFirstWord(const QString& A, const QString& B);
/// Two upper-case hexadecimal digits.
QString ByteToHex(uint8_t B);
/// Decimal text of N with "0" in front up to Width characters.
QString IntToZeroPadStr(int32_t N, int32_t Width);
/// S with "0" in front up to Width characters.
QString ZeroPadStr(const QString& S, int32_t Width);

// ---------------------------------------------------------------------------
// Dates (whole-day numbers, 30 December 1899 = 0, 1 January 2000 = 36526)
// ---------------------------------------------------------------------------

/// The date as the number yyyymmdd.
int32_t DateToIntYMD(int32_t Day);
/// The day number of the date yyyymmdd. For a number that is no valid date
/// the day number of 1 January 2000, and *Valid (when given) turns false.
int32_t IntYMDToDate(int32_t YMD, bool* Valid = nullptr);

// ---------------------------------------------------------------------------
// Languages and code pages (Windows language ids)
// ---------------------------------------------------------------------------

/// The language's name, e.g. "Turkish (Türkiye)"; empty for an unknown id.
QString GetLanguageName(uint16_t LCID);
/// The language's ANSI code page; the program's own code page 1254 for an unknown id.
int32_t GetLanguageCodePage(uint16_t LCID);
/// The font character set of the language's code page (162 for Turkish).
uint8_t GetLanguageCharset(uint16_t LCID);
/// Text from bytes in CodePage (1254 by the program's own table).
QString AnsiToWideCP(const QByteArray& S, uint16_t CodePage);
/// Bytes in CodePage from text; characters the code page cannot hold become "?".
QByteArray WideToAnsiCP(const QString& W, uint16_t CodePage);
