// The input and memo forms driven with QTest: key filters, confirming an
// entry, the placed borderless edit and the memo's lines.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/FormatSettings.h"
#include "platform/TfrmInput.h"
#include "platform/TfrmMemo.h"
#include "platform/Ui.h"

namespace {

/// Runs Steps once the modal form is up.
void WhenShown(const std::function<void()>& Steps) { QTimer::singleShot(0, Steps); }

}  // namespace

TEST(TfrmInput, KeyFilterOfEachMode)
{
  struct Case {
    TfrmInput::TMode Mode;
    const char* Typed;
    const char* Shown;
  };
  // The filter looks at single keys, not at whether the result is a number: "12-34" and ".51-" may
  // stand in the edit and are caught only on confirming. In "3,7.5" the comma is already there, so
  // the point is dropped and the 5 still goes in, giving "3,75".
  const Case cases[] = {
      {TfrmInput::imInteger, "12a-3.4", "12-34"},    // letters and separators dropped, "-" anywhere
      {TfrmInput::imFloat, "3,7.5", "3,75"},         // one separator, of either kind
      {TfrmInput::imFloat, ".5,1-", ".51-"},
      {TfrmInput::imString, "a,b.c -x", "a,b.c -x"},  // text takes everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TfrmInput form;
    form.Prepare(c.Mode, QString(), QString(), QString());
    // Keys are sent one by one to the edit itself, so the form does not have to be shown.
    QTest::keyClicks(form.Edit1, QString::fromLatin1(c.Typed));
    EXPECT_EQ(form.Edit1->text(), QString::fromLatin1(c.Shown));
  }
}

TEST(TfrmInput, PastedTextPassesTheSameFilterWhole)
{
  TfrmInput form;
  form.Prepare(TfrmInput::imFloat, QString(), QString(), QStringLiteral("12"));
  // Moves the cursor behind "12" without selecting, so the inserts below append to the text and do
  // not replace it.
  form.Edit1->end(false);
  // Unlike typed keys, an insert is taken or refused as a whole: "3a" does not leave its 3 behind.
  form.Edit1->insert(QStringLiteral("3a"));  // a paste or drop inserts like this
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("12"));
  form.Edit1->insert(QStringLiteral(",5"));
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("12,5"));
  // Refused because "12,5" already has a separator, although this one is of the other kind.
  form.Edit1->insert(QStringLiteral(".7"));
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("12,5"));
}

TEST(TfrmInput, ConfirmingAnEntry)
{
  struct Case {
    TfrmInput::TMode Mode;
    const char* Text;
    int Result;  // 0: refused, the form stays open
  };
  // Blank text counts as cancelling in the modes tried here. "1-2" and "12-" get past the key
  // filter but are no numbers, and 99999999999 is beyond the 32-bit maximum of 2147483647. These
  // are refused with a message.
  const Case cases[] = {
      {TfrmInput::imString, "", TfrmInput::mrCancel},       {TfrmInput::imString, "   ", TfrmInput::mrCancel},
      {TfrmInput::imFloat, "  ", TfrmInput::mrCancel},      {TfrmInput::imString, " a ", TfrmInput::mrOK},
      {TfrmInput::imFloat, "3,75", TfrmInput::mrOK},        {TfrmInput::imFloat, "-0.5", TfrmInput::mrOK},
      {TfrmInput::imFloat, "1-2", 0},                       {TfrmInput::imFloat, "-", 0},
      {TfrmInput::imFloat, "12-", 0},                       {TfrmInput::imInteger, "-42", TfrmInput::mrOK},
      {TfrmInput::imInteger, "99999999999", 0},             {TfrmInput::imInteger, "4-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // A fresh script for each row, so that its log holds just the calls of this row. It also
    // stands in for a real message box, which would wait for a click.
    TScriptedUi ui;
    TScopedUi scoped(ui);
    TfrmInput form;
    form.Prepare(c.Mode, QStringLiteral("Kat"), QString(), QString::fromLatin1(c.Text));
    // The result is set to 0 first because a refused entry leaves it alone; 0 afterwards means the
    // form was not closed.
    form.setResult(0);
    form.BitBtn1Click();
    EXPECT_EQ(form.result(), c.Result);
    if (c.Result == 0) {
      // Fatal, since the next line reads the first call.
      ASSERT_EQ(ui.Calls().size(), 1u);
      EXPECT_EQ(ui.Calls()[0].Text, TfrmInput::NotANumberText());
    } else {
      EXPECT_TRUE(ui.Calls().empty());
    }
  }
}

TEST(TfrmInput, ExecuteRunsTheFormModally)
{
  // Fixes the separator so that "2.500" below does not depend on the machine's locale.
  FormatSettings::Global().DecimalSeparator = u'.';
  {
    // Shown with 3 decimals; typed with a comma, read in a point locale.
    TfrmInput form;
    double v = 2.5;
    QString shown;
    // Must be set up before ExecuteFloat, which returns only once the form is closed. The steps
    // run inside its event loop, so the locals they capture by reference are still alive.
    WhenShown([&] {
      shown = form.Edit1->text();
      // Clears the initial "2.500" so that the typed text stands alone and its comma is not
      // dropped as a second separator.
      form.Edit1->clear();
      QTest::keyClicks(form.Edit1, QStringLiteral("3,75"));
      QTest::keyClick(form.Edit1, Qt::Key_Return);
    });
    EXPECT_TRUE(form.ExecuteFloat(QStringLiteral("Kat yüksekliği"), QStringLiteral("Yükseklik"), v));
    EXPECT_EQ(shown, QStringLiteral("2.500"));
    EXPECT_EQ(v, 3.75);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kat yüksekliği"));
    EXPECT_EQ(form.lbPrompt->text(), QStringLiteral("Yükseklik"));
  }
  {
    // A refused entry keeps the form open; Escape then cancels.
    TScriptedUi ui;
    TScopedUi scoped(ui);
    TfrmInput form;
    int32_t n = 7;
    bool stillOpen = false;
    WhenShown([&] {
      form.Edit1->clear();
      QTest::keyClicks(form.Edit1, QStringLiteral("1-2"));
      QTest::keyClick(form.Edit1, Qt::Key_Return);
      // Noted while the loop is running, because after Escape the form is closed in either case.
      stillOpen = form.isVisible();
      QTest::keyClick(form.Edit1, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.ExecuteInteger(QString(), QString(), n));
    EXPECT_TRUE(stillOpen);
    // The caller's value is written only on a confirmed entry, so cancelling keeps the 7.
    EXPECT_EQ(n, 7);
  }
  {
    // Blanks confirmed with OK end as Cancel: the value stays.
    TfrmInput form;
    QString s = QStringLiteral("Daire 3");
    WhenShown([&] {
      form.Edit1->setText(QStringLiteral("   "));
      QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    });
    EXPECT_FALSE(form.ExecuteString(QString(), QString(), s));
    EXPECT_EQ(s, QStringLiteral("Daire 3"));
  }
}

TEST(TfrmInput, PlaceAtUsesThePointOnlyInsideTheScreenMargins)
{
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Case {
    int X, Y;
    bool TakesX, TakesY;
  };
  // Each axis is judged on its own. A coordinate is used when it is above 0 and below the screen's
  // size less 100: x = 0 and x = width - 100 are ignored, while y = 1 and x = width - 101 are
  // still taken. An ignored coordinate keeps the form's own position on that axis.
  const Case cases[] = {{50, 60, true, true},
                        {0, 60, false, true},
                        {screen.width() - 100, 1, false, true},
                        {screen.width() - 101, screen.height() - 100, true, false},
                        {-5, -5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    TfrmInput form;
    // Read before PlaceAt, as it is the position expected for an axis that is not taken.
    const QPoint designed = form.pos();
    form.PlaceAt(c.X, c.Y);
    EXPECT_EQ(form.x(), c.TakesX ? c.X : designed.x());
    EXPECT_EQ(form.y(), c.TakesY ? c.Y : designed.y());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.size(), QSize(100, 26));
    // isHidden tells whether the widget itself was hidden. isVisible would be false for every
    // child here simply because the form has not been shown.
    EXPECT_TRUE(form.lbPrompt->isHidden());
    EXPECT_TRUE(form.BitBtn1->isHidden());
    EXPECT_TRUE(form.BitBtn2->isHidden());
    // The edit covers the whole 100 x 26 form, which has neither a frame nor other visible
    // controls.
    EXPECT_EQ(form.Edit1->geometry(), QRect(0, 0, 100, 26));
    EXPECT_TRUE(form.Edit1->font().bold());
    EXPECT_EQ(form.Edit1->font().pointSize(), 12);
    EXPECT_EQ(form.Edit1->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(form.Edit1->hasFrame());
  }
  TfrmInput form;
  form.PlaceAt(50, 60);
  // Prepare comes after PlaceAt: with the label hidden, the prompt has to go into the edit's
  // tooltip.
  form.Prepare(TfrmInput::imFloat, QString(), QStringLiteral("Uzunluk"), QString());
  EXPECT_EQ(form.Edit1->toolTip(), QStringLiteral("Uzunluk"));
}

TEST(TfrmMemo, JoinsItsLinesWithLineBreaks)
{
  TfrmMemo form;
  // The caller's text uses "\r\n", the editor shows "\n", and the result is joined with "\r\n"
  // again. The line added with Return gets the same break.
  QString value = QStringLiteral("Birinci\r\nİkinci");
  QString shown;
  WhenShown([&] {
    shown = form.Memo1->toPlainText();
    // Without this the cursor would stand at the start, and the new line would land before
    // "Birinci".
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    form.Memo1->insertPlainText(QStringLiteral("Üç"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(form.Execute(QStringLiteral("Not"), QStringLiteral("Açıklama"), value));
  EXPECT_EQ(shown, QStringLiteral("Birinci\nİkinci"));
  EXPECT_EQ(value, QStringLiteral("Birinci\r\nİkinci\r\nÜç"));
  EXPECT_EQ(form.lbPrompt->text(), QStringLiteral("Açıklama"));

  // The second form is edited and then closed with Button2, so the changed text must not reach the
  // caller.
  TfrmMemo cancelled;
  QString kept = QStringLiteral("x");
  WhenShown([&] {
    cancelled.Memo1->setPlainText(QStringLiteral("y"));
    QTest::mouseClick(cancelled.Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(cancelled.Execute(QString(), QString(), kept));
  EXPECT_EQ(kept, QStringLiteral("x"));
}
