// The Turkish string order of sorted lists.

#include <gtest/gtest.h>

#include "project/TurkishSort.h"

namespace {

TEST(TurkishSortTest, TurkishLettersFollowTheirBaseLetter)
{
  struct Case {
    const char* A;
    const char* B;
  };
  // The base letter decides before what follows it, so "CZ" comes before "ÇA".
  const Case before[] = {{"C", "Ç"}, {"CZ", "ÇA"}, {"G", "Ğ"}, {"I", "İ"}, {"ı", "i"}, {"O", "Ö"}, {"S", "Ş"},
                         {"U", "Ü"}, {"ÜZ", "V"},  {"A B", "AB"}, {"A.", "A1"}, {"9", "A"}, {"AB", "ABC"}};
  for (const Case& c : before) {
    SCOPED_TRACE(testing::Message() << c.A << " < " << c.B);
    EXPECT_LT(TurkishCompareText(c.A, c.B), 0);
    EXPECT_GT(TurkishCompareText(c.B, c.A), 0);
  }
  EXPECT_EQ(TurkishCompareText("ıi", "Iİ"), 0);
  EXPECT_NE(TurkishCompareText("i", "I"), 0);
}

TEST(TurkishSortTest, SortKeepsCaseTwinsInAFixedOrder)
{
  // The twins compare as equal and stand here with the small one first, so a merely stable sort
  // would fail.
  QStringList l{"şirin", "Şirin", "sabah", "çay", "Cam"};
  TurkishSort(l);
  EXPECT_EQ(l, (QStringList{"Cam", "çay", "sabah", "Şirin", "şirin"}));
}

} // namespace
