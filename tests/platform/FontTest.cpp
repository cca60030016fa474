// The font adapter: Windows face names to installed faces, the symbol face's
// Greek letters, point sizes, and the font model mapped onto QFont.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include "platform/Font.h"

TEST(Font, WindowsFacesResolveToInstalledMetricTwins)
{
  struct Case {
    const char* Name;
    const char* Face;
  } const cases[] = {
      {"Arial", "Liberation Sans"},       {"arial", "Liberation Sans"},
      {"Tahoma", "DejaVu Sans"},          {"Verdana", "DejaVu Sans"},
      {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
      {"Symbol", "DejaVu Sans"},          {"DejaVu Serif", "DejaVu Serif"},
  };
  InstallFontSubstitutions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ResolveFontFace(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Face));
    // Qt itself finds the face for the Windows name, so a canvas that makes
    // its QFont from the bare name draws in it too.
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.Name))).family(), QString::fromLatin1(c.Face));
  }
}

TEST(Font, SymbolLettersBecomeGreek)
{
  EXPECT_TRUE(IsSymbolFont(QStringLiteral("Symbol")));
  EXPECT_TRUE(IsSymbolFont(QStringLiteral("SYMBOL")));
  EXPECT_FALSE(IsSymbolFont(QStringLiteral("Arial")));
  // The reports write rho as "r" and a sum of loss coefficients as "Sx".
  EXPECT_EQ(SymbolToUnicode(QStringLiteral("r")), QString(QChar(0x03C1)));
  EXPECT_EQ(SymbolToUnicode(QStringLiteral("Sx")), QString(QChar(0x03A3)) + QChar(0x03BE));
  EXPECT_EQ(SymbolToUnicode(QStringLiteral("abgDlmp")),
            QString::fromUtf8("\u03B1\u03B2\u03B3\u0394\u03BB\u03BC\u03C0"));
  EXPECT_EQ(SymbolToUnicode(QStringLiteral("1,5 = ()")), QStringLiteral("1,5 = ()"));
  EXPECT_EQ(TextForFace(QStringLiteral("Symbol"), QStringLiteral("z")), QString(QChar(0x03B6)));
  EXPECT_EQ(TextForFace(QStringLiteral("Arial"), QStringLiteral("z")), QStringLiteral("z"));
}

TEST(Font, PointSizesBecomeCharacterHeights)
{
  // 10 pt at 96 dpi: 10 * 96 / 72 = 13.33 -> 13 pixels of character height.
  EXPECT_EQ(PointSizeToHeight(10, 96), -13);
  // 9 pt at 96 dpi: 12 pixels exactly.
  EXPECT_EQ(PointSizeToHeight(9, 96), -12);
  EXPECT_EQ(PointSizeToHeight(12, 72), -12);
  EXPECT_EQ(PointSizeToHeight(0, 96), 0);
  EXPECT_EQ(PointSizeToHeight(-5, 96), 0);
  EXPECT_EQ(PointSizeToHeight(10, 0), 0);
}

TEST(Font, HeightsAndWidthsMapOntoTheQFont)
{
  for (int cell : {10, 20, 37}) {
    SCOPED_TRACE(cell);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Height = cell;
    const QFontMetrics fm(FontToQFont(f));
    EXPECT_NEAR(fm.ascent() + fm.descent(), cell, 1);
    const TTextMetric m = FontTextMetric(f);
    EXPECT_NEAR(m.Height, cell, 1);
    EXPECT_GE(m.InternalLeading, 0);
    f.Height = -cell;  // a character height: the cell is taller
    EXPECT_EQ(FontToQFont(f).pixelSize(), cell);
  }
  TFont f;
  f.Height = 20;
  const int natural = QFontMetrics(FontToQFont(f)).averageCharWidth();
  for (int width : {natural / 2, natural * 2}) {
    SCOPED_TRACE(width);
    f.Width = width;
    EXPECT_NEAR(QFontMetrics(FontToQFont(f)).averageCharWidth(), width, 1.5);
  }
  // Style flags and spacing.
  f.Width = 0;
  f.Style = fsBold | fsItalic | fsUnderline;
  const QFont q = FontToQFont(f, 3);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.italic());
  EXPECT_TRUE(q.underline());
  EXPECT_FALSE(q.strikeOut());
  EXPECT_EQ(q.letterSpacing(), 3);
  const QString s = QStringLiteral("ABCDEF");
  EXPECT_EQ(QFontMetrics(q).horizontalAdvance(s) - QFontMetrics(FontToQFont(f)).horizontalAdvance(s), 18);
}

TEST(Font, TurkishAndGreekLettersHaveGlyphs)
{
  const QString turkish = QString::fromUtf8("ÇçĞğİıÖöŞşÜü");
  for (const char* face : {"Arial", "Tahoma", "Verdana", "Courier New"}) {
    SCOPED_TRACE(face);
    TFont f;
    f.Name = QString::fromLatin1(face);
    f.Height = 20;
    const QFontMetrics fm(FontToQFont(f));
    for (QChar c : turkish) EXPECT_TRUE(fm.inFont(c)) << QString(c).toStdString();
  }
  TFont symbol;
  symbol.Name = QStringLiteral("Symbol");
  symbol.Height = 20;
  const QFontMetrics fm(FontToQFont(symbol));
  for (QChar c : SymbolToUnicode(QStringLiteral("abcdefghiklmnopqrstuwxyzSDFGW")))
    EXPECT_TRUE(fm.inFont(c)) << QString(c).toStdString();
}

TEST(Font, EscapementTurnsCounterClockwiseOnTheScreen)
{
  TFont f;
  f.Escapement = 900;
  const QPointF along = FontEscapementTransform(f, 10, 20).map(QPointF(5, 0));
  EXPECT_NEAR(along.x(), 10, 1e-9);
  EXPECT_NEAR(along.y(), 15, 1e-9);  // the base line runs up the screen
  f.Escapement = 0;
  EXPECT_EQ(FontEscapementTransform(f, 10, 20).map(QPointF(5, 0)), QPointF(15, 20));
}
