/*
 * Checks the conversion between cp1254 bytes and Unicode in both directions. One test sends all
 * 256 byte values through and back, one pins single characters against a table, and one feeds in
 * text the code page cannot hold and expects a question mark, a false flag and a message that
 * names the character.
 */
#include <gtest/gtest.h>

#include "platform/Cp1254.h"

TEST(Cp1254Test, EveryByteRoundTrips)
{
  QByteArray all;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  const QString text = Cp1254ToQString(all);
  ASSERT_EQ(text.size(), 256);
  bool ok = false;
  EXPECT_EQ(Cp1254FromQString(text, &ok), all);
  EXPECT_TRUE(ok);
}

TEST(Cp1254Test, TurkishLettersAndTheHighRow)
{
  struct Case {
    uint8_t byte;
    char16_t unicode;
  } cases[] = {
      {0xD0, u'Ğ'}, {0xDD, u'İ'}, {0xDE, u'Ş'}, {0xF0, u'ğ'}, {0xFD, u'ı'}, {0xFE, u'ş'},
      {0xC7, u'Ç'}, {0xE7, u'ç'}, {0xD6, u'Ö'}, {0xF6, u'ö'}, {0xDC, u'Ü'}, {0xFC, u'ü'},
      {0x80, u'€'}, {0x8A, u'Š'}, {0x9F, u'Ÿ'}, {0x96, u'–'}, {0x41, u'A'}, {0xA0, 0x00A0},
      // Undefined in cp1254: the C1 control of the same number.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8E, 0x008E}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, {0x9E, 0x009E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Cp1254ToUnicode(c.byte).unicode(), c.unicode);
    uint8_t b = 0;
    ASSERT_TRUE(Cp1254FromUnicode(QChar(c.unicode), b));
    EXPECT_EQ(b, c.byte);
  }
  EXPECT_EQ(Cp1254FromQString(QStringLiteral("ğüşıöçĞÜŞİÖÇ")), QByteArray("\xF0\xFC\xFE\xFD\xF6\xE7\xD0\xDC\xDE\xDD\xD6\xC7"));
}

TEST(Cp1254Test, CharactersOutsideTheCodePageAreRefused)
{
  // Latin-1 letters whose places cp1254 gives to Turkish letters, a Cyrillic
  // letter and a character outside the BMP.
  for (const QString& s : {QStringLiteral("Ð"), QStringLiteral("ý"), QStringLiteral("Ж"), QString::fromUtf8("😀")}) {
    SCOPED_TRACE(s.toStdString());
    // Starts true, so the check below passes only if the call itself writes false.
    bool ok = true;
    EXPECT_EQ(Cp1254FromQString(QStringLiteral("a") + s + QStringLiteral("b"), &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Cp1254CanEncode(s));
    EXPECT_EQ(Cp1254FirstUnencodable(QStringLiteral("xy") + s), 2);
    EXPECT_TRUE(Cp1254RefusalMessage(s).contains(s));
  }
  // QString holds this character as two surrogate units, D83D and DE00, yet the message must name
  // the one code point they form, just as the conversion above gives one question mark for the
  // pair.
  EXPECT_TRUE(Cp1254RefusalMessage(QString::fromUtf8("😀")).contains(QStringLiteral("U+1F600")));
  EXPECT_TRUE(Cp1254CanEncode(QStringLiteral("Şişli İğdır")));
  EXPECT_TRUE(Cp1254RefusalMessage(QStringLiteral("Şişli")).isEmpty());
}
