/*
 * Runs tables of UTF-8 strings through the Turkish case functions and the name shortener, with
 * each row's input added to the failure message so that a broken row can be told from the others.
 */
#include <gtest/gtest.h>

#include "project/TurkishCase.h"

TEST(TurkishCase, UpperAndLowerPairTheTurkishIs)
{
  // Dotted i pairs with İ and dotless ı with I, whereas the usual Unicode mapping turns both small
  // letters into I.
  struct Case { const char* in; const char* upper; const char* lower; } cases[] = {
      {"istanbul ılıca", "İSTANBUL ILICA", "istanbul ılıca"},
      {"IŞIK", "IŞIK", "ışık"},
      {"şişli ılıca", "ŞİŞLİ ILICA", "şişli ılıca"},
      {"İzmir Iğdır", "İZMİR IĞDIR", "izmir ığdır"},
      {"çğöşü ÇĞÖŞÜ", "ÇĞÖŞÜ ÇĞÖŞÜ", "çğöşü çğöşü"},
      {"abc-xyz 123", "ABC-XYZ 123", "abc-xyz 123"},
      // One character stays one character, inside the code page.
      {"ß µ", "ß µ", "ß µ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const QString in = QString::fromUtf8(c.in);
    EXPECT_EQ(TurkishUpperCase(in), QString::fromUtf8(c.upper));
    EXPECT_EQ(TurkishLowerCase(in), QString::fromUtf8(c.lower));
  }
}

TEST(TurkishCase, TitleCase)
{
  // A blank, hyphen, slash or backslash starts a new word, and the other letters of a word are
  // lowered.
  struct Case { const char* in; const char* out; } cases[] = {
      {"ÇANKAYA-ANKARA", "Çankaya-Ankara"},
      {"3. kat/arka", "3. Kat/Arka"},
      {"ISPARTA", "Isparta"},
      {"İZMİR merkez\\batı", "İzmir Merkez\\Batı"},
      {"ılgaz", "Ilgaz"},
      // Before the first letter nothing changes, even after a blank.
      {"12 -  5", "12 -  5"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TurkishTitleCase(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}

TEST(TurkishCase, ShortenPersonName)
{
  // Only names of three or more words lose their first word to an initial; runs of blanks shrink
  // to one in either case.
  struct Case { const char* in; const char* out; } cases[] = {
      {"Ali Veli Yılmaz", "A.Veli Yılmaz"},
      {"ali  Veli    Yılmaz Kaya", "A.Veli Yılmaz Kaya"},
      {"ismail Hakkı Tonguç", "İ.Hakkı Tonguç"},
      {"Ali  Veli", "Ali Veli"},
      {"Ali", "Ali"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ShortenPersonName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}
