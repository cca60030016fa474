#pragma once
// Text splitting, name/value pairs (the attribute bag) and the tag block that
// stores an attribute bag at the head of a stream:
//   "<TAG>" NUL, then each pair's name NUL and value NUL, then "<TAGEND>" NUL.

#include <QString>

#include "cad/foundation/VRTypes.h"
#include "platform/Stream.h"

/// Lower case of the ASCII letters A-Z only; Turkish letters stay as they are.
QString LowerCase(const QString& S);
/// Upper case of the ASCII letters a-z only.
QString UpperCase(const QString& S);
/// Equal after LowerCase.
bool SameText(const QString& A, const QString& B);
/// S without leading and trailing blanks and control characters (code <= 32).
QString Trim(const QString& S);

/// Splits Text at the first character of Sep (carriage returns become blanks
/// first); every separator ends a part, even an empty one, and a trailing
/// separator adds an empty part. Parts gets exactly the parts; returns their
/// count. An empty Text (or Sep) leaves Parts and returns 0.
int32_t SplitByChar(const QString& Text, TStringArray& Parts, const QString& Sep);
/// First gets part 0 and Second part 1 of SplitByChar where they exist;
/// otherwise they keep their values.
void SplitInTwo(const QString& Text, QString& First, QString& Second, const QString& Sep);
/// One pair per line (lines split at CR, LF or CR LF; "<br>" in any case is a
/// line break): part 0 and part 1 of the line split at Sep.
void TextToStringPairs(const QString& Text, T2DStringArr& Pairs, const QString& Sep);
/// Trimmed value of the first pair named Name (ASCII case ignored); Default as given otherwise.
QString GetPairValue(const QString& Name, const QString& Default, const T2DStringArr& Pairs);
/// Sets the first pair named Name (ASCII case ignored) to Value, or appends (Name, Value).
void SetPairValue(const QString& Name, const QString& Value, T2DStringArr& Pairs);

/// Reads a tag block at the stream's position into Pairs (emptied first).
/// Without a block Pairs stays empty and the position does not move; after a
/// block the position is behind "<TAGEND>" (at the end for a cut-off block).
void ReadTagPairs(TStream& Stream, T2DStringArr& Pairs);
/// Makes Stream begin with a tag block holding Pairs, replacing a block that
/// was there and keeping every byte behind it; the position ends at 0. A name
/// or value equal to "<TAG>" or "<TAGEND>" or holding a NUL raises
/// EStreamError and leaves the stream unchanged.
void WriteTagPairs(TMemoryStream& Stream, const T2DStringArr& Pairs);
/// The whole stream as two upper-case hexadecimal digits per byte; the stream is left at its end.
QString StreamToHex(TMemoryStream& Stream);
/// Parts[0] is the command word (up to the first blank), Parts[1..] the
/// parameters behind it split at every "," or blank; returns the parameter
/// count, -1 for an empty Text (Parts untouched).
int32_t SplitCommandLine(const QString& Text, TStringArray& Parts);
