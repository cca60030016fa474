// The rich-text editor under offscreen Qt: its tool buttons and font
// controls on the selection, the numbering and language items, the start
// number prompt, files through the scripted dialogs, and closing as OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include "cad/foundation/RichForm.h"
#include "platform/RichText.h"
#include "platform/Ui.h"
#include "tests/TestEnv.h"

namespace {

/// A form holding "alfa beta" with all of it selected.
struct FormBench {
  TfrmRichEdit Form;
  FormBench()
  {
    Form.LoadRichText("{\\rtf1 alfa beta\\par gamma}");
    // The selection covers both paragraphs, "alfa beta" and "gamma", which is why the paragraph
    // tests look at the first and the last block.
    Form.RichEdit->selectAll();
  }
  // Reads the live document, while Reread goes through saved text. The first paragraph must not be
  // empty, since its first fragment is taken.
  QTextCharFormat FirstFormat() const
  {
    return Form.RichEdit->document()->begin().begin().fragment().charFormat();
  }
  /// The styles the text keeps through the writer and the reader.
  QTextCharFormat Reread() const
  {
    QTextDocument doc;
    EXPECT_TRUE(ReadRtf(Form.SaveRichText(), doc));
    return doc.begin().begin().fragment().charFormat();
  }
};

} // namespace

TEST(TfrmRichEdit, CharacterButtonsActOnTheSelection)
{
  FormBench b;
  EXPECT_EQ(b.Form.windowTitle(), QStringLiteral("Rich Text Editor"));
  EXPECT_FALSE(b.Form.TextModified());
  struct Step {
    const char* Name;
    // A pointer to member lets the table name a button without a form; it is bound to the bench's
    // form when triggered.
    QAction* TfrmRichEdit::*Button;
    std::function<bool(const QTextCharFormat&)> Holds;
  };
  // The steps build on each other in one form. Superscript and subscript share a single alignment
  // value, so the later subscript has to replace the superscript.
  const Step steps[] = {
      {"bold", &TfrmRichEdit::ToolButton1, [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
      {"italic", &TfrmRichEdit::ToolButton2, [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {"underline", &TfrmRichEdit::ToolButton3, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
      {"superscript", &TfrmRichEdit::ToolButton16,
       [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
      {"subscript", &TfrmRichEdit::ToolButton15,
       [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    (b.Form.*s.Button)->trigger();
    EXPECT_TRUE(s.Holds(b.FirstFormat()));
    // The second check fails if the editor shows the style but the writer or the reader loses it.
    EXPECT_TRUE(s.Holds(b.Reread()));
  }
  b.Form.ToolButton14->trigger();
  EXPECT_EQ(b.Reread().verticalAlignment(), QTextCharFormat::AlignNormal);
  b.Form.ToolButton1->trigger();  // bold again: off
  EXPECT_EQ(b.Reread().fontWeight(), QFont::Normal);
  EXPECT_TRUE(b.Form.TextModified());

  // The colour dialog's answer colours the selection; cancelling changes nothing.
  b.Form.ColorDialog1 = [](QColor& C) {
    C = QColor(0, 128, 0);
    return true;
  };
  b.Form.ToolButton5->trigger();
  EXPECT_EQ(b.Reread().foreground().color(), QColor(0, 128, 0));
  b.Form.ColorDialog1 = [](QColor&) { return false; };
  b.Form.ToolButton5->trigger();
  EXPECT_EQ(b.Reread().foreground().color(), QColor(0, 128, 0));

  // Font name and size from the tool bar; the controls follow the selection.
  const int arial = b.Form.ComboBox1->findText(QStringLiteral("DejaVu Sans"));
  // findText answers -1 where the font is not installed, and the font check is then skipped.
  if (arial >= 0) {
    b.Form.ComboBox1->setCurrentIndex(arial);
    EXPECT_EQ(b.Reread().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
  }
  b.Form.SpinEdit1->setValue(14);
  EXPECT_EQ(b.Reread().fontPointSize(), 14.0);
  b.Form.SpinEdit1->setValue(0);  // 0 is not a size
  EXPECT_EQ(b.Reread().fontPointSize(), 14.0);
  // The size box follows the insertion point.
  b.Form.LoadRichText("{\\rtf1\\fs20 a\\par\\fs30 b}");
  QTextCursor c = b.Form.RichEdit->textCursor();
  // A cursor reports the format of the character before it, so it is placed after the "b" and not
  // at the start of the block.
  c.setPosition(b.Form.RichEdit->document()->lastBlock().position() + 1);
  b.Form.RichEdit->setTextCursor(c);
  EXPECT_EQ(b.Form.SpinEdit1->value(), 15);
  c.setPosition(1);
  b.Form.RichEdit->setTextCursor(c);
  EXPECT_EQ(b.Form.SpinEdit1->value(), 10);
  EXPECT_FALSE(b.Form.TextModified());  // following the selection changes nothing
}

TEST(TfrmRichEdit, ParagraphButtonsNumberingAndStart)
{
  FormBench b;
  QTextDocument* doc = b.Form.RichEdit->document();
  struct Align {
    QAction* TfrmRichEdit::*Button;
    Qt::Alignment Expected;
  };
  // Left comes last because a fresh paragraph already counts as left aligned; after justify the
  // button has to change something.
  for (const Align& a : {Align{&TfrmRichEdit::ToolButton8, Qt::AlignHCenter},
                         Align{&TfrmRichEdit::ToolButton9, Qt::AlignRight},
                         Align{&TfrmRichEdit::ToolButton6, Qt::AlignJustify},
                         Align{&TfrmRichEdit::ToolButton7, Qt::AlignLeft}}) {
    (b.Form.*a.Button)->trigger();
    // Alignment is a set of flags, so the expected one is tested as a bit and not by equality.
    EXPECT_TRUE(doc->begin().blockFormat().alignment() & a.Expected);
    EXPECT_TRUE(doc->lastBlock().blockFormat().alignment() & a.Expected);
  }
  b.Form.ToolButton12->trigger();
  // The lines below use the list without checking it, so the test stops here if there is none.
  ASSERT_TRUE(doc->begin().textList());
  EXPECT_EQ(doc->begin().textList()->format().style(), QTextListFormat::ListDisc);
  b.Form.ToolButton18->trigger();
  EXPECT_EQ(doc->begin().textList()->format().style(), QTextListFormat::ListDecimal);
  // "Set Start Number": the answer as an integer, 0 when it is not one.
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // The flag true stands for a confirmed prompt, and the text is what the user typed.
  ui.QueueInput(true, QStringLiteral("5"));
  b.Form.SetStartNumber();
  EXPECT_EQ(ListStart(doc->begin().textList()->format()), 5);
  EXPECT_EQ(ui.Calls().back().Caption, QStringLiteral("Numbering Start"));
  EXPECT_EQ(ui.Calls().back().Text, QStringLiteral("Enter a Number"));
  ui.QueueInput(true, QStringLiteral("x"));
  b.Form.SetStartNumber();
  EXPECT_EQ(ListStart(doc->begin().textList()->format()), 0);
  b.Form.SetNumbering(4);
  EXPECT_EQ(doc->begin().textList()->format().style(), QTextListFormat::ListUpperAlpha);
  b.Form.ToolButton19->trigger();
  EXPECT_EQ(doc->begin().textList(), nullptr);
  EXPECT_EQ(doc->lastBlock().textList(), nullptr);

  // The menu: files, numbering, 69 languages.
  QStringList items;
  for (QAction* a : b.Form.PopupMenu1->actions())
    items << a->text();
  // The empty strings are the separators, which have no text.
  EXPECT_EQ(items, (QStringList{QStringLiteral("Load From File"), QStringLiteral("Save To File"), QString(),
                                QStringLiteral("Numbering"), QString(), QStringLiteral("Set Language")}));
  // Index 63 is used next, so a shorter menu must end the test here.
  ASSERT_EQ(b.Form.LanguageMenu->actions().size(), 69);
  EXPECT_EQ(b.Form.LanguageMenu->actions()[63]->data().toInt(), 1055);
  b.Form.LanguageMenu->actions()[63]->trigger();
  QTextDocument reread;
  ASSERT_TRUE(ReadRtf(b.Form.SaveRichText(), reread));
  // The language is read from a second document, which shows that it was written into the saved
  // text.
  EXPECT_EQ(reread.property(RtfLanguageProperty).toInt(), 1055);
}

TEST(TfrmRichEdit, FilesAndClosing)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  FormBench b;
  // Both benches start with the same text, so bold sets this one apart. Without it the comparison
  // after loading would hold even if nothing were loaded.
  b.Form.ToolButton1->trigger();
  const QString path = TestEnv::Root() + QStringLiteral("/not.rtf");
  ui.QueueFileName(path);
  b.Form.SaveToFile();
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), b.Form.SaveRichText());

  FormBench other;
  ui.QueueFileName(path);
  other.Form.LoadFromFile();
  EXPECT_EQ(other.Form.SaveRichText(), b.Form.SaveRichText());
  // Loading through the file dialog counts as a change, unlike LoadRichText, which leaves a new
  // form unmodified.
  EXPECT_TRUE(other.Form.TextModified());

  // A file nested too deep: a message, the text unchanged.
  const QString deep = TestEnv::Root() + QStringLiteral("/deep.rtf");
  QFile f(deep);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The group that opens the file adds one more level, so the nesting reaches MaxRtfDepth + 6.
  f.write("{\\rtf1 " + QByteArray(MaxRtfDepth + 5, '{') + "}");
  // Closing flushes the data; f stays in scope, so the form might otherwise read an incomplete
  // file.
  f.close();
  const QByteArray before = other.Form.SaveRichText();
  ui.QueueFileName(deep);
  // The message box takes its answer from the queue, so one is supplied before the load.
  ui.QueueAnswer(uaOK);
  other.Form.LoadFromFile();
  EXPECT_EQ(ui.Calls().back().Kind, TScriptedUi::ckMessageBox);
  // Comparing the saved text shows that a refused file leaves no partly loaded content behind.
  EXPECT_EQ(other.Form.SaveRichText(), before);

  // Closing the window confirms.
  other.Form.show();
  other.Form.close();
  EXPECT_EQ(other.Form.result(), QDialog::Accepted);
  // Rejecting the dialog, as Escape does in Qt, also has to end as accepted, so the form offers no
  // cancelled result on either path.
  other.Form.reject();
  EXPECT_EQ(other.Form.result(), QDialog::Accepted);
}
