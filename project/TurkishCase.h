#pragma once
// The product's only case conversions for Turkish text: the dotted capital
// İ pairs with i and the dotless ı with I, unlike the default Unicode pairs.

#include <QString>

/// Upper case with i -> İ and ı -> I; the other letters by their simple case pairs.
QString TurkishUpperCase(const QString& Text);
/// Lower case with İ -> i and I -> ı; the other letters by their simple case pairs.
QString TurkishLowerCase(const QString& Text);
/// Turkish lower case with the first letter and every character after a blank,
/// "-", "/" or "\" (from that letter on) in Turkish upper case: "ÇANKAYA-ANKARA" -> "Çankaya-Ankara".
QString TurkishTitleCase(const QString& Text);
/// Collapses runs of blanks and abbreviates the first of three or more names:
/// "Ali Veli Yılmaz" -> "A.Veli Yılmaz".
QString ShortenPersonName(const QString& Text);
