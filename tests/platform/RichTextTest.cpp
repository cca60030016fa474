// Rich text read from RTF into a document and written back: the styles the
// figure and its editor use, the writer's bytes, code pages, and hostile
// input (deep nesting, skipped destinations, huge numbers, plain text).
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "platform/RichText.h"

namespace {

/// The character format at the first occurrence of Text in the document.
QTextCharFormat FormatOf(const QTextDocument& Doc, const QString& Text)
{
  // The search goes fragment by fragment, and a fragment is a run of one format, so Text must lie
  // inside a single run to be found. The first hit wins: "2" finds the superscript because no
  // earlier run holds that digit, and "kal" skips "Doğal " because that run does not contain it.
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(Text))
        return it.fragment().charFormat();
  // A non-fatal failure is used because fatal assertions cannot return from a function that has a
  // value to give back. The caller then goes on with an empty format.
  ADD_FAILURE() << "no fragment holds " << Text.toStdString();
  return {};
}

const QByteArray kStyled =
    "{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055{\\fonttbl{\\f0\\fnil\\fcharset162 Arial;}"
    "{\\f1\\fnil\\fcharset0 Times New Roman;}}\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\n"
    "\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Do\\'f0al {\\b kal} {\\i egik} {\\ul alti} {\\strike cizik} "
    "{\\cf1 kirmizi} x{\\super 2} H{\\sub 3}O\\line\\tab\\u8364?{\\f1\\'fe}\\b\\b0\\par\n"
    "\\pard\\qr{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}bir\\par\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}iki\\par\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}uc\\par\n"
    "\\pard\\qj son}";

/// Checks every style of kStyled on a document read from it (or from what
/// the writer made of it).
void ExpectStyled(const QTextDocument& Doc)
{
  // Fatal, because the steps below walk from block to block and would compare the wrong paragraphs
  // if the count were off.
  ASSERT_EQ(Doc.blockCount(), 5);
  const QTextBlock first = Doc.begin();
  // \line stays inside the paragraph as U+2028 and does not start a new block, which is also why
  // the count above is five.
  EXPECT_EQ(first.text(), QStringLiteral("Doğal kal egik alti cizik kirmizi x2 H3O\u2028\t€þ"));
  EXPECT_EQ(int(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("Doğal")).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("Doğal")).fontPointSize(), 10.0);
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("kal")).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("Doğal")).fontWeight(), QFont::Normal);
  EXPECT_TRUE(FormatOf(Doc, QStringLiteral("egik")).fontItalic());
  EXPECT_TRUE(FormatOf(Doc, QStringLiteral("alti")).fontUnderline());
  EXPECT_TRUE(FormatOf(Doc, QStringLiteral("cizik")).fontStrikeOut());
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("kirmizi")).foreground().color(), QColor(255, 0, 0));
  // The space belongs to the search text because the run after the coloured group begins with it.
  // The property must be absent altogether, which shows that closing the group brings back "no
  // colour" and not an explicit black.
  EXPECT_FALSE(FormatOf(Doc, QStringLiteral(" x")).hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("2")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("3")).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(FormatOf(Doc, QStringLiteral("þ")).fontFamilies().toStringList().value(0),
            QStringLiteral("Times New Roman"));
  QTextBlock b = first.next();
  EXPECT_EQ(b.text(), QStringLiteral("bir"));  // the bullet's own text is not part of it
  EXPECT_EQ(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
  ASSERT_TRUE(b.textList());
  EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
  b = b.next();
  ASSERT_TRUE(b.textList());
  EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDecimal);
  EXPECT_EQ(ListStart(b.textList()->format()), 3);
  // Pointers are compared, so both blocks must belong to one QTextList. "uc" repeats \pnstart3 in
  // the RTF, and that must not open a second list starting at 3 again.
  EXPECT_EQ(b.next().textList(), b.textList());  // "uc" continues the numbering
  b = b.next().next();
  EXPECT_EQ(b.text(), QStringLiteral("son"));
  EXPECT_EQ(b.textList(), nullptr);
  EXPECT_EQ(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignJustify));
  // The language from \deflang has no place in the text or its formats, so it travels as a
  // property of the document and has to survive the writer too.
  EXPECT_EQ(Doc.property(RtfLanguageProperty).toInt(), 1055);
}

} // namespace

TEST(RichText, ReadsTheStylesAndWritesThemBack)
{
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(kStyled, doc));
  {
    SCOPED_TRACE("read");
    ExpectStyled(doc);
  }
  const QByteArray written = WriteRtf(doc);
  QTextDocument again;
  ASSERT_TRUE(ReadRtf(written, again));
  {
    SCOPED_TRACE("written and read again");
    ExpectStyled(again);
  }
  // The writer need not reproduce the bytes of kStyled, only be stable: writing what was read from
  // its own output gives the same bytes again. A style lost or added on each pass would show up
  // here.
  EXPECT_EQ(WriteRtf(again), written);
}

TEST(RichText, WriterBytes)
{
  QTextDocument doc;
  QFont font(QStringLiteral("Arial"));
  // Font sizes are written in half points, so these 8 points appear as \fs16 below.
  font.setPointSizeF(8);
  doc.setDefaultFont(font);
  QTextCursor c(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(0, 0, 255));
  // "Ş" exists in code page 1254 and is written as \'de. The brace and backslash characters are
  // RTF syntax and each gets a backslash in front, or a reader would take them for groups and
  // control words.
  c.insertText(QStringLiteral("Ş{\\}"), QTextCharFormat());
  c.insertText(QStringLiteral("€"), bold);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred, QTextCharFormat());
  c.insertText(QStringLiteral("a\tb"), QTextCharFormat());
  EXPECT_EQ(WriteRtf(doc), QByteArray("{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fnil\\fcharset162 Arial;}}\n"
                                      "{\\colortbl ;\\red0\\green0\\blue255;}\n"
                                      "\\viewkind4\\uc1\\pard {\\f0\\fs16 \\'de\\{\\\\\\}}{\\f0\\fs16\\b\\cf1 \\'80}\\par\n"
                                      "\\pard\\qc {\\f0\\fs16 a\\tab b}\n}\n"));
}

TEST(RichText, CodePagesPlainTextAndSkippedContent)
{
  struct Case {
    const char* Name;
    QByteArray Rtf;
    QString Text;
  };
  const Case cases[] = {
      {"code page 1254 by default", "{\\rtf1 \\'fe\\'fd\\'f0}", QStringLiteral("şığ")},
      {"code page 1252 of the document", "{\\rtf1\\ansi\\ansicpg1252 \\'fe\\'fd\\'f0}", QStringLiteral("þýð")},
      {"a font of charset 0", "{\\rtf1{\\fonttbl{\\f1\\fcharset0 X;}}\\f1\\'fe}", QStringLiteral("þ")},
      {"\\u with its fallback skipped", "{\\rtf1\\uc2\\u351 ab c}", QStringLiteral("ş c")},
      {"pictures, objects, unknown ignorable groups",
       "{\\rtf1 a{\\pict\\wmetafile8 0a0b}{\\object{\\*\\objdata 01}{\\result r}}{\\*\\unknown x}b}",
       QStringLiteral("ab")},
      {"binary data is stepped over", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", QStringLiteral("ab")},
      {"a length beyond the data", "{\\rtf1 a\\bin99999999 bc}", QStringLiteral("a")},
      {"text after the document's group", "{\\rtf1 a}b", QStringLiteral("a")},
      {"a document cut off", "{\\rtf1 a{\\b b", QStringLiteral("ab")},
      {"huge numbers", "{\\rtf1\\fs99999999999999\\cf4294967297 a\\u-70000?}", QStringLiteral("a") + QChar(0xEE90)},
      {"control characters are not text", "{\\rtf1 a\x01\\'02\\u0?b}", QStringLiteral("ab")},
      {"plain text", "Do\xf0" "al\r\nsat", QStringLiteral("Doğal\r\nsat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(c.Rtf, doc));
    // QTextDocument holds paragraphs and gives them back joined by "\n", so the row with "\r\n" is
    // compared with a text of its own.
    EXPECT_EQ(doc.toPlainText(), c.Text.contains(QLatin1String("\r\n")) ? QStringLiteral("Doğal\nsat") : c.Text);
  }
}

TEST(RichText, NestingBeyondTheLimitIsRefusedAndChangesNothing)
{
  // The document's own group adds one level to Depth. MaxRtfDepth - 1 inner groups therefore reach
  // exactly the limit and are read, and one more is refused.
  auto nested = [](int Depth) {
    return QByteArray("{\\rtf1 ") + QByteArray(Depth, '{') + "x" + QByteArray(Depth, '}') + "}";
  };
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("önce"));
  QString error;
  EXPECT_TRUE(ReadRtf(nested(MaxRtfDepth - 1), doc, &error));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
  // The text is put back because the successful read replaced it with "x"; only then can the
  // refused read be seen to leave the document as it was.
  doc.setPlainText(QStringLiteral("önce"));
  EXPECT_FALSE(ReadRtf(nested(MaxRtfDepth), doc, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("önce"));
}
