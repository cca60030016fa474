#include "project/TurkishSort.h"

#include <algorithm>

#include "project/TurkishCase.h"

namespace {
const QString kAlphabet = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPQRSŞTUÜVWXYZ");

/// The sort weight of one upper-case character: blanks and punctuation
/// first (by code), then digits, then the Turkish alphabet, then every other
/// letter by code.
int Weight(QChar C)
{
  const int code = C.unicode();
  if (C.isDigit())
    return 0x10000 + code;
  if (C.isLetter()) {
    const int i = kAlphabet.indexOf(C);
    return i >= 0 ? 0x20000 + i : 0x30000 + code;
  }
  return code;
}
} // namespace

int TurkishCompareText(const QString& A, const QString& B)
{
  const QString a = TurkishUpperCase(A);
  const QString b = TurkishUpperCase(B);
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int wa = Weight(a[i]);
    const int wb = Weight(b[i]);
    if (wa != wb)
      return wa < wb ? -1 : 1;
  }
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return 0;
}

void TurkishSort(QStringList& List)
{
  std::stable_sort(List.begin(), List.end(), [](const QString& a, const QString& b) {
    const int c = TurkishCompareText(a, b);
    return c != 0 ? c < 0 : a < b;
  });
}
