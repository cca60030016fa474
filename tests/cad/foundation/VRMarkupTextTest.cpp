// Markup text: cutting lines into pieces, the attributes of each piece,
// stripping tags, first words, XOR text, and the renderer's extents and
// placement of subscripts, superscripts, tab stops and the root sign.
#include <gtest/gtest.h>

#include <QImage>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRMarkupText.h"
#include "platform/Font.h"

namespace {

struct PieceExpect {
  const char* Text;
  bool KeepLine;
  bool Sub;
  bool Super;
};

void ExpectPieces(const QStringList& Lines, const std::vector<PieceExpect>& Expected)
{
  const QStringList pieces = SplitMarkupPieces(Lines);
  ASSERT_EQ(pieces.size(), qsizetype(Expected.size())) << pieces.join(QStringLiteral(" ¦ ")).toStdString();
  for (size_t i = 0; i < Expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const TMarkupPiece p = AnalyzeMarkupPiece(pieces[qsizetype(i)], 0);
    EXPECT_EQ(p.Text, QString::fromUtf8(Expected[i].Text));
    EXPECT_EQ(p.KeepLine, Expected[i].KeepLine);
    EXPECT_EQ(p.Sub, Expected[i].Sub);
    EXPECT_EQ(p.Super, Expected[i].Super);
  }
}

/// A white image with an engine bound to it (no conversions: world = device).
struct Surface {
  QImage Image;
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  explicit Surface(int W = 400, int H = 120) : Image(W, H, QImage::Format_RGB32)
  {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  bool Dark(int X, int Y) const { return qGray(Image.pixel(X, Y)) < 128; }
  /// Rows of the dark pixels in columns [X1, X2): first and last, -1 when none.
  std::pair<int, int> RowsIn(int X1, int X2) const
  {
    int top = -1, bottom = -1;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = std::max(0, X1); x < std::min(X2, Image.width()); ++x)
        if (Dark(x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
    return {top, bottom};
  }
  int DarkCount(int X1, int X2) const
  {
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = std::max(0, X1); x < std::min(X2, Image.width()); ++x) n += Dark(x, y) ? 1 : 0;
    return n;
  }
  /// Width of Text in the face at a cell height, as the renderer measures it.
  int WidthOf(const QString& Text, int Height, const QString& Face = QStringLiteral("Arial"),
              TFontStyles Style = 0)
  {
    TFont f;
    f.Name = Face;
    f.Height = Height;
    f.Style = Style;
    Canvas->SetFont(f);
    return Canvas->TextExtent(TextForFace(Face, Text)).cx;
  }
  void Draw(const QStringList& Lines, int Height, int& W, int& H, TRegionHandle& R, TPoint At = {0, 0},
            int Size = 0)
  {
    Engine.DrawMarkupText(At, Lines, QStringLiteral("Arial"), 0, clBlack, Size, Height, 0, 0, R, W, H,
                          nullptr);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Cutting and attributes
// ---------------------------------------------------------------------------

TEST(MarkupText, ReportFormulaCutsIntoTenPiecesOnOneLine)
{
  ExpectPieces({QStringLiteral("W<BS>min</BS> = f<BS>g</BS>.(A<BS>bi</BS>/A<BS>o</BS>)<TS>0,25</TS>")},
               {{"W", true, false, false},
                {"min", true, true, false},
                {" = f", true, false, false},
                {"g", true, true, false},
                {".(A", true, false, false},
                {"bi", true, true, false},
                {"/A", true, false, false},
                {"o", true, true, false},
                {")", true, false, false},
                {"0,25", false, false, true}});
}

TEST(MarkupText, TabMarkersCutALineOnce)
{
  const struct {
    const char* Line;
    std::vector<const char*> Pieces;
  } cases[] = {
      {"Debi|TAB|12,5", {"Debi|KL|", "|TAB|12,5"}},
      {"   |TAB|12,5", {"|TAB|12,5"}},  // blanks before the marker are dropped
      {"a|TAB2|b", {"a|KL|", "|TAB2|b"}},
      {"a|TAB2|b|TAB|c", {"a|TAB2|b|KL|", "|TAB|c"}},  // "|TAB|" wins over an earlier "|TAB2|"
      {"a|TAB|b|TAB|c", {"a|KL|", "|TAB|b|TAB|c"}},
      {"plain", {"plain"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    QStringList expected;
    for (const char* p : c.Pieces) expected << QString::fromLatin1(p);
    EXPECT_EQ(SplitMarkupPieces({QString::fromLatin1(c.Line)}), expected);
  }
  const TMarkupPiece tab = AnalyzeMarkupPiece(QStringLiteral("|TAB|x"), 0);
  EXPECT_TRUE(tab.Tab);
  EXPECT_FALSE(tab.Tab2);
  EXPECT_EQ(tab.Text, QStringLiteral("x"));
  EXPECT_TRUE(AnalyzeMarkupPiece(QStringLiteral("|TAB2|x"), 0).Tab2);
}

TEST(MarkupText, OddTagsAndLoneBracketsFollowTheCuttingRules)
{
  const struct {
    const char* Line;
    const char* Shown;  // all pieces' texts joined with "¦"
    TFontStyles Style;  // of the last piece
  } cases[] = {
      {"x<B>bold", "xbold", fsBold},             // unclosed: one bold piece
      {"<B><I>t</I></B>", "t", fsItalic},        // no nesting: italic, not bold
      {"<B>a<U>b</U></B>", "ab", fsUnderline},   // one attribute: the last found
      {"a < b", "a < b", 0},                     // lone "<"
      {"a > b", "a > b", 0},                     // lone ">"
      {"<Q>t</Q>", "t<Q>", 0},                   // other names: cut, not removed
      {"a<Q>b", "a<Q>b", 0},                     // unclosed other name: as written
      {"p |sml| 21 mbar", "p < 21 mbar", 0},     // escapes
      {"<i>e</i>x<T>y</T>", "e¦x¦y", fsItalic},  // the other italic tags
      {"a<NP>", "a", 0},                         // new column: no effect here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    QStringList shown;
    TFontStyles last = 0;
    for (const QString& piece : SplitMarkupPieces({QString::fromUtf8(c.Line)})) {
      const TMarkupPiece p = AnalyzeMarkupPiece(piece, 0);
      shown << p.Text;
      last = p.Style;
    }
    EXPECT_EQ(shown.join(QString::fromUtf8("¦")), QString::fromUtf8(c.Shown));
    EXPECT_EQ(last, c.Style);
  }
}

TEST(MarkupText, PieceAttributes)
{
  const TMarkupPiece kl = AnalyzeMarkupPiece(QStringLiteral("a<KL>"), fsBold);
  EXPECT_TRUE(kl.KeepLine);
  EXPECT_EQ(kl.Style, fsBold);  // the base style stays
  EXPECT_EQ(kl.Text, QStringLiteral("a"));
  const TMarkupPiece root = AnalyzeMarkupPiece(QStringLiteral("x+1<sqrt>"), 0);
  EXPECT_TRUE(root.Root);
  EXPECT_EQ(root.Text, QStringLiteral("x+1"));
  const TMarkupPiece sym = AnalyzeMarkupPiece(QStringLiteral("Sx<S>"), fsItalic);
  EXPECT_TRUE(sym.Symbol);
  EXPECT_EQ(sym.Text, QStringLiteral("Sx"));
  EXPECT_EQ(sym.Style, fsItalic);
}

TEST(MarkupText, StripMarkupTagsLeavesPlainText)
{
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"P<BS>Z</BS> |grt|= P<BS>Zmin</BS>", "PZ >= PZmin"},
      {"<B>a</B><I>b</I><i>c</i><T>d</T><U>e</U>", "abcde"},
      {"<S>r</S><TS>2</TS><sqrt>x</sqrt><KL>|KL|</KL>", "r2x"},
      {"<NP>a</NP>|TAB|b|TAB2|c", "abc"},
      {"|sml|B|grt|", "<B>"},  // escapes last: an escaped tag shows as text
      {"Çatı İçi Şömine", "Çatı İçi Şömine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    QString s = QString::fromUtf8(c.In);
    const QString r = StripMarkupTags(s);
    EXPECT_EQ(r, QString::fromUtf8(c.Out));
    EXPECT_EQ(s, r);
  }
}

TEST(MarkupText, FirstWords)
{
  const QString text = QString::fromUtf8("Doğalgaz  iç   tesisat");
  EXPECT_EQ(FirstWords(text, 2), QString::fromUtf8(" Doğalgaz iç"));
  EXPECT_EQ(FirstWords(text, 5), QString::fromUtf8(" Doğalgaz iç tesisat"));
  EXPECT_EQ(FirstWords(text, 0), QString());
  EXPECT_EQ(FirstWords(QString(), 3), QString());
}

TEST(MarkupText, XorTextDrawnTwiceIsGone)
{
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(QColor(200, 180, 60));
  const QImage before = image.copy();
  TPainterCanvas canvas(&image);
  XorTextOut(5, 5, clWhite, QString::fromUtf8("İzmir"), QStringLiteral("Arial"), 14, canvas);
  EXPECT_NE(image, before);
  XorTextOut(5, 5, clWhite, QString::fromUtf8("İzmir"), QStringLiteral("Arial"), 14, canvas);
  EXPECT_EQ(image, before);
}

// ---------------------------------------------------------------------------
// Drawing and measuring
// ---------------------------------------------------------------------------

TEST(MarkupText, EmptyListsTinyTextAndEmptyLines)
{
  Surface s;
  int w = -1, h = -1;
  {
    TRegionHandle r;
    s.Engine.DrawMarkupText({10, 20}, {}, QStringLiteral("Arial"), 0, clBlack, 0, 20, 3, 4, r, w, h, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4);
    ASSERT_TRUE(r.HasRegion());
    EXPECT_EQ(r.Get()->Bounds(), (TRect{10, 20, 13, 24}));
  }
  {
    TRegionHandle r;
    s.Draw({QStringLiteral("abc")}, 3, w, h, r);  // below 4 pixels
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(r.Code(), 0);
    EXPECT_EQ(s.DarkCount(0, 400), 0);
  }
  {
    TRegionHandle r = TRegionHandle::None();
    s.Draw({QString(), QStringLiteral("H")}, 20, w, h, r);
    // The empty line advances by the height plus 2, the second line by its
    // cell height (20) plus 2.
    EXPECT_EQ(h, 22 + 22);
    EXPECT_EQ(w, s.WidthOf(QStringLiteral("H"), 20));
    EXPECT_EQ(r.Code(), 1);
    const auto rows = s.RowsIn(0, 400);
    EXPECT_GE(rows.first, 22);  // drawn on the second line
  }
  {
    TRegionHandle r;
    s.Draw({QString()}, 0, w, h, r, {0, 0}, 10);  // point size, no pixel height
    EXPECT_EQ(h, 2);
  }
}

TEST(MarkupText, TabStopsAndExtent)
{
  Surface s;
  int w = 0, h = 0;
  TRegionHandle r;
  s.Draw({QStringLiteral("ab|TAB|X"), QStringLiteral("|TAB2|Y")}, 20, w, h, r, {5, 3});
  const int fa = s.WidthOf(QStringLiteral("ab"), 20);
  const int fx = s.WidthOf(QStringLiteral("X"), 20);
  const int fy = s.WidthOf(QStringLiteral("Y"), 20);
  ASSERT_LT(fa + 4, 40);
  // "ab" at the origin, "X" from 40 pixels right of it, "Y" from 120 on the next line.
  EXPECT_GT(s.DarkCount(5, 5 + fa), 0);
  EXPECT_EQ(s.DarkCount(5 + fa + 2, 5 + 39), 0);
  EXPECT_GT(s.DarkCount(45, 45 + fx), 0);
  EXPECT_EQ(s.DarkCount(45 + fx + 2, 125), 0);
  EXPECT_GT(s.DarkCount(125, 125 + fy), 0);
  EXPECT_EQ(s.RowsIn(125, 125 + fy).first > 3 + 20, true);
  // The line widths do not count the jump to the stop.
  EXPECT_EQ(w, std::max(fa + 2 + fx, fy));
  EXPECT_EQ(h, 44);
  ASSERT_TRUE(r.HasRegion());
  EXPECT_EQ(r.Get()->Bounds(), (TRect{5, 3, 5 + w, 3 + h}));
}

TEST(MarkupText, SubscriptsDropAndSuperscriptsRise)
{
  Surface s;
  const int fh = s.WidthOf(QStringLiteral("H"), 30);
  const int gap = fh + 2;
  int w = 0, h = 0;
  TRegionHandle r = TRegionHandle::None();
  s.Draw({QStringLiteral("H<BS>H</BS>")}, 30, w, h, r);
  const auto base = s.RowsIn(0, fh);
  const auto sub = s.RowsIn(gap, gap + fh);
  ASSERT_GE(base.first, 0);
  ASSERT_GE(sub.first, 0);
  // Dropped by 0.4 of the base height (12 pixels) and drawn smaller: its top
  // lies well below the base letter's top and its foot below the base line.
  EXPECT_GE(sub.first, base.first + 8);
  EXPECT_GT(sub.second, base.second);
  EXPECT_LT(sub.second - sub.first, base.second - base.first);
  // The subscript is 0.6 as wide: the next piece starts after it.
  EXPECT_EQ(w, fh + 2 + s.WidthOf(QStringLiteral("H"), 18));

  Surface t;
  t.Draw({QStringLiteral("H<TS>H</TS>")}, 30, w, h, r);
  const auto base2 = t.RowsIn(0, fh);
  const auto sup = t.RowsIn(gap, gap + fh);
  EXPECT_LE(std::abs(sup.first - base2.first), 4);  // at the top of the line
  EXPECT_LE(sup.second, base2.second - 6);
  // A line of a subscript only keeps the height of the last ordinary piece.
  EXPECT_EQ(h, 32);
}

TEST(MarkupText, SquareRootSignStandsInFrontOfAndOverThePiece)
{
  Surface s;
  const int g = 20;
  const int fa = s.WidthOf(QStringLiteral("A"), g);
  const int fb = s.WidthOf(QStringLiteral("B"), g);
  int w = 0, h = 0;
  TRegionHandle r = TRegionHandle::None();
  s.Draw({QStringLiteral("A<sqrt>B</sqrt>")}, g, w, h, r, {0, 10});
  const int x = fa + 2;  // the sign starts 2 pixels after "A"
  const int y = 10;
  // The sign: its start, the foot of the tick, the bar over the text and the
  // bar's end hook.
  EXPECT_TRUE(s.Dark(x, y - 2 + g / 2));
  EXPECT_TRUE(s.Dark(x - 2 + g / 2, y + g - 3) || s.Dark(x - 2 + g / 2, y + g - 2));
  for (int bx = x + g; bx <= x + g + fb; ++bx) EXPECT_TRUE(s.Dark(bx, y)) << bx;
  EXPECT_TRUE(s.Dark(x + g + fb + 1, y + 3));
  // Nothing of the sign before its start, and "B" under the bar.
  for (int yy = y; yy < y + g; ++yy) EXPECT_FALSE(s.Dark(x - 1, yy)) << yy;
  const auto rows = s.RowsIn(x + g + 1, x + g + fb - 1);
  EXPECT_GT(rows.second, y + g / 2);
  EXPECT_EQ(w, fa + 2 + fb + g + 2);
}

TEST(MarkupText, SymbolPiecesDrawGreekAndTurkishLettersDraw)
{
  Surface a, b, c;
  int w = 0, h = 0;
  TRegionHandle r = TRegionHandle::None();
  a.Draw({QStringLiteral("<S>r</S>")}, 24, w, h, r);
  b.Engine.DrawMarkupText({0, 0}, {QString(QChar(0x03C1))}, QStringLiteral("DejaVu Sans"), 0, clBlack, 0, 24,
                          0, 0, r, w, h, nullptr);
  c.Draw({QStringLiteral("r")}, 24, w, h, r);
  EXPECT_GT(a.DarkCount(0, 400), 0);
  EXPECT_EQ(a.Image, b.Image);
  EXPECT_NE(a.Image, c.Image);

  Surface dotted, plain;
  dotted.Draw({QString::fromUtf8("İŞĞ")}, 30, w, h, r);
  plain.Draw({QStringLiteral("ISG")}, 30, w, h, r);
  // The dot, cedilla and breve add pixels above and below the plain letters.
  EXPECT_LT(dotted.RowsIn(0, 400).first, plain.RowsIn(0, 400).first);
  EXPECT_GT(dotted.RowsIn(0, 400).second, plain.RowsIn(0, 400).second);
}

TEST(MarkupText, DrawsOnAnotherCanvasThanTheEngines)
{
  Surface engineSide;
  QImage other(200, 60, QImage::Format_RGB32);
  other.fill(Qt::white);
  TPainterCanvas canvas(&other);
  int w = 0, h = 0;
  TRegionHandle r = TRegionHandle::None();
  engineSide.Engine.DrawMarkupText({0, 10}, {QStringLiteral("x<sqrt>2</sqrt>")}, QStringLiteral("Arial"), 0,
                                   clBlack, 0, 20, 0, 0, r, w, h, &canvas);
  EXPECT_EQ(engineSide.DarkCount(0, 400), 0);  // nothing on the engine's own canvas
  // The root sign's bar and the text are on the other canvas.
  const int fx = engineSide.WidthOf(QStringLiteral("x"), 20);
  EXPECT_LT(qGray(other.pixel(fx + 2 + 20 + 1, 10)), 128);
  EXPECT_EQ(h, 22);
  EXPECT_EQ(canvas.GetFont(), TFont{});  // its font is put back
}
