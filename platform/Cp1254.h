#pragma once
// Code page 1254 (Turkish Windows) to and from QString with the program's own
// table. Records, files and the clipboard hold cp1254 bytes; memory holds
// QString. The seven bytes that cp1254 leaves undefined (0x81, 0x8D, 0x8E,
// 0x8F, 0x90, 0x9D, 0x9E) map to the C1 control characters of the same
// number, so every byte sequence survives a round trip unchanged.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

/// The character that byte B stands for.
QChar Cp1254ToUnicode(uint8_t B);
/// The byte of character C; false when cp1254 cannot hold C.
bool Cp1254FromUnicode(QChar C, uint8_t& B);

/// Bytes to text (never fails).
QString Cp1254ToQString(const QByteArray& Bytes);
QString Cp1254ToQString(const char* Bytes, qsizetype Length);
/// Text to bytes. A character cp1254 cannot hold becomes "?" and *Ok turns
/// false; check Cp1254CanEncode where such a loss must be refused instead.
QByteArray Cp1254FromQString(const QString& Text, bool* Ok = nullptr);

/// Index of the first character of Text that cp1254 cannot hold; -1 when all fit.
qsizetype Cp1254FirstUnencodable(const QString& Text);
/// True when every character of Text fits cp1254.
bool Cp1254CanEncode(const QString& Text);
/// The user message that refuses Text, naming its first character cp1254
/// cannot hold; empty when all fit.
QString Cp1254RefusalMessage(const QString& Text);
