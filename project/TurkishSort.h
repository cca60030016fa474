#pragma once
// The string order of sorted lists: Turkish case folding and the Turkish
// alphabet (C < Ç, G < Ğ, I < İ, O < Ö, S < Ş, U < Ü), blanks and
// punctuation before digits, digits before letters.

#include <QString>
#include <QStringList>

/// Negative, 0 or positive as A sorts before, with or after B, ignoring case
/// the Turkish way.
int TurkishCompareText(const QString& A, const QString& B);
/// Sorts the list in place by TurkishCompareText; texts equal but for case
/// keep a fixed order (by their characters).
void TurkishSort(QStringList& List);
