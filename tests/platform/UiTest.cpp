/*
 * Tests the layer through which the program asks its user: message boxes, inputs, file names and
 * option lists. TUi::Current gives the installed service, and TScopedUi swaps in another one for
 * the length of a scope. The scripted service answers from queues filled beforehand and logs each
 * call, while the Qt service opens real dialogs that the tests operate from a timer. The sizing
 * and keys of the message form and the translation of file filters are tested directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/Ui.h"

TEST(Ui, ScriptedAnswersInOrderAndLogsEveryCall)
{
  TScriptedUi ui;
  TScopedUi scope(ui);
  ASSERT_EQ(&TUi::Current(), &ui);
  // Answers are taken in the order they were queued, so the first box gets Yes and the second
  // Cancel.
  ui.QueueAnswer(uaYes);
  ui.QueueAnswer(uaCancel);
  ui.QueueInput(true, "1234");
  ui.QueueFileName("/tmp/a.opt");

  EXPECT_EQ(TUi::Current().MessageBox("Kaydedeyim mi?", "Soru", ubYesNoCancel, icQuestion), uaYes);
  EXPECT_EQ(TUi::Current().MessageBox("Tekrar?", "Soru", ubYesNoCancel, icQuestion), uaCancel);
  // The old text shows two things: a confirmed input replaces it, and the log must not keep it
  // when the input is masked.
  QString pin = "old";
  EXPECT_TRUE(TUi::Current().InputQuery("PIN", "PIN giriniz", pin, true));
  EXPECT_EQ(pin, "1234");
  EXPECT_EQ(TUi::Current().OpenFileName("Aç", "Proje|*.opt", "/tmp"), "/tmp/a.opt");
  TUi::Current().ShowMessageDialog("Hata", "Hata Mesajı");
  // Two answers, one input and one file name were queued and all are used up. The message dialog
  // draws nothing from a queue, so there are five calls for four entries.
  EXPECT_EQ(ui.Pending(), 0u);

  const auto& calls = ui.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].Kind, TScriptedUi::ckMessageBox);
  EXPECT_EQ(calls[0].Text, "Kaydedeyim mi?");
  EXPECT_EQ(calls[0].Buttons, ubYesNoCancel);
  EXPECT_EQ(calls[0].Icon, icQuestion);
  // False because the answer came from the queue and was not made up for an empty one.
  EXPECT_FALSE(calls[0].Defaulted);
  EXPECT_EQ(calls[2].Kind, TScriptedUi::ckInputQuery);
  EXPECT_TRUE(calls[2].Masked);
  EXPECT_TRUE(calls[2].InitialValue.isEmpty());  // a PIN's text is never logged
  EXPECT_EQ(calls[3].Kind, TScriptedUi::ckOpenFile);
  EXPECT_EQ(calls[3].InitialValue, "/tmp");
  EXPECT_EQ(calls[4].Kind, TScriptedUi::ckMessageDialog);
  EXPECT_EQ(calls[4].Caption, QString::fromUtf8("Hata Mesajı"));
}

TEST(Ui, EmptyQueuesAnswerLikeClosingTheDialog)
{
  TScriptedUi ui;
  // With nothing queued, the answer is the one that closing such a box gives: Cancel where there
  // is one, No for Yes/No, Abort for Abort/Retry/Ignore, and OK when it is the sole button.
  struct Case { TUiButtons buttons; TUiAnswer answer; } cases[] = {
      {ubOK, uaOK}, {ubOKCancel, uaCancel}, {ubYesNo, uaNo}, {ubYesNoCancel, uaCancel},
      {ubRetryCancel, uaCancel}, {ubAbortRetryIgnore, uaAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.buttons));
    EXPECT_EQ(ui.MessageBox("t", "c", c.buttons, icNone), c.answer);
    EXPECT_TRUE(ui.Calls().back().Defaulted);
  }
  QString value = "keep";
  EXPECT_FALSE(ui.InputQuery("c", "p", value, false));
  EXPECT_EQ(value, "keep");
  // Not masked this time, so the initial value does appear in the log.
  EXPECT_EQ(ui.Calls().back().InitialValue, "keep");
  // A queued refusal wins over the text queued with it: the caller's value stays "keep".
  ui.QueueInput(false, "ignored");
  EXPECT_FALSE(ui.InputQuery("c", "p", value, false));
  EXPECT_EQ(value, "keep");
  EXPECT_TRUE(ui.SaveFileName("c", "", "").isEmpty());
}

TEST(Ui, InstallingRestoresThePreviousService)
{
  // Remembers the service in place at the start, to compare with once both scopes are gone.
  TUi* qt = &TUi::Current();
  {
    TScriptedUi outer;
    TScopedUi a(outer);
    {
      TScriptedUi inner;
      TScopedUi b(inner);
      EXPECT_EQ(&TUi::Current(), &inner);
    }
    EXPECT_EQ(&TUi::Current(), &outer);
  }
  // Each scope puts back what it found, so the nested ones unwind in reverse order.
  EXPECT_EQ(&TUi::Current(), qt);
}

TEST(Ui, FileFiltersInQtForm)
{
  // The source form alternates description and patterns with "|". Patterns are separated by ";"
  // there and by spaces in Qt, and the filters are joined with ";;". A pattern already in the
  // description's parentheses is replaced by the full list and not repeated.
  EXPECT_EQ(QtFileFilter("Ornavex Proje (*.opt)|*.opt;*.opd|Hepsi|*.*"),
            "Ornavex Proje (*.opt *.opd);;Hepsi (*.*)");
  // Without a "|" the text is taken as it is.
  EXPECT_EQ(QtFileFilter("Images (*.png)"), "Images (*.png)");
}

// The width is the longest line plus 86, kept between 428 and 800. The height is 15 per line plus
// the margin, with at least three lines counted: 3 * 15 + 61 = 106. The font height is passed as
// 13 and as -13 to show that the sign does not matter.
TEST(Ui, MessageDialogSizesItselfToTheText)
{
  // Every character 6 pixels wide, font 13 pixels high: a line takes 15.
  const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
  const int margin = TfrmMes::DesignHeight - TfrmMes::LabelDesignHeight;  // 61
  // Empty: design width, three lines.
  EXPECT_EQ(MessageDialogSize("", width, 13), QSize(428, 3 * 15 + margin));
  // Five short lines (carriage returns break lines too): five lines.
  EXPECT_EQ(MessageDialogSize("a\rb\nc\r\nd\re", width, -13), QSize(428, 5 * 15 + margin));
  // A 60-character line (360 px) widens the form: 360 + 86.
  EXPECT_EQ(MessageDialogSize(QString(60, u'x'), width, 13), QSize(446, 3 * 15 + margin));
  // 300 characters = 1800 px: capped at 800, label 714 wide, ceil(1800 / 714) = 3 lines,
  // plus 4 more lines of 600 px each one line: 7.
  QString text = QString(300, u'x');
  // Each "\r" starts a line of 100 * 6 = 600 pixels, which fits the 714 of the label and therefore
  // does not wrap.
  for (int i = 0; i < 4; ++i)
    text += "\r" + QString(100, u'y');
  EXPECT_EQ(MessageDialogSize(text, width, 13), QSize(800, 7 * 15 + margin));
  // Paragraph breaks count as lines.
  EXPECT_EQ(MessageDialogSize("a\r\rb\r\rc", width, 13), QSize(428, 5 * 15 + margin));
}

TEST(Ui, MessageFormClosesOnEnterAndEscAndCopiesItsText)
{
  // Escape must end with Accepted just like Return, although a plain QDialog rejects on Escape.
  for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    TfrmMes form;
    form.Prepare(QString::fromUtf8("Tanımsız bölge.\r\r(Bölge seçiniz.)"), "Hata Mesajı");
    EXPECT_EQ(form.windowTitle(), "Hata Mesajı");
    EXPECT_EQ(form.MessageText(), QString::fromUtf8("Tanımsız bölge.\n\n(Bölge seçiniz.)"));
    EXPECT_GE(form.width(), TfrmMes::DesignWidth);
    EXPECT_LE(form.width(), TfrmMes::MaxWidth);
    // The timer fires inside exec, once the form is up. The copy key has to be sent first because
    // the second key closes the form.
    QTimer::singleShot(0, &form, [&form, key] {
      QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
      QApplication::sendEvent(&form, &copy);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&form, &press);
    });
    // If the keys did not close the form, this ends it with -1, and the check for Accepted fails
    // instead of the test waiting forever.
    QTimer::singleShot(3000, &form, [&form] { form.done(-1); });  // never hang
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form.MessageText());
  }
}

TEST(Ui, QtMessageBoxAnswersTheButtonClicked)
{
  TQtUi ui;
  QTimer::singleShot(0, [] {
    // The box is created inside MessageBox and never handed out, so the callback finds it as the
    // active modal widget.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QString::fromUtf8("Hayır"));
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ui.MessageBox("Soru?", "Soru", ubYesNo, icQuestion), uaNo);
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Rejecting stands for closing the box without choosing a button, and this has to come back as
    // Cancel.
    box->reject();
  });
  EXPECT_EQ(ui.MessageBox("Soru?", "Soru", ubYesNoCancel, icQuestion), uaCancel);
}

TEST(Ui, ScriptedOptionAnswersTheEntryOrLeavesTheIndex)
{
  const QStringList items{QStringLiteral("Daire 1"), QStringLiteral("Daire 2"), QStringLiteral("Dükkan")};
  struct Case {
    bool Queue, Ok;
    int32_t Answer;
    bool Result;
    int32_t IndexAfter;
  };
  // The list has entries 0 to 2. An answer of 3 is still a confirmation, but the index becomes -1
  // so that the caller never gets one outside the list.
  const Case cases[] = {
      {true, true, 2, true, 2},     // confirmed entry
      {true, true, 3, true, -1},    // beyond the list: confirmed with none
      {true, true, -1, true, -1},   // nothing selected
      {true, false, 0, false, 1},   // cancelled: index unchanged
      {false, false, 0, false, 1},  // nothing queued: closed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Answer << " ok " << c.Ok << " queued " << c.Queue);
    TScriptedUi ui;
    if (c.Queue)
      ui.QueueOption(c.Ok, c.Answer);
    // Starts at 1, a value that differs from each queued answer, so an unchanged index can be told
    // from a written one.
    int32_t index = 1;
    EXPECT_EQ(ui.SelectOption(QStringLiteral("İç Tesisat Gizle"), QStringLiteral("Tesisat hangi diğer birim ile eş?"),
                              items, index),
              c.Result);
    EXPECT_EQ(index, c.IndexAfter);
    ASSERT_EQ(ui.Calls().size(), 1u);
    const TScriptedUi::TCall& call = ui.Calls()[0];
    EXPECT_EQ(call.Kind, TScriptedUi::ckSelectOption);
    EXPECT_EQ(call.Caption, QStringLiteral("İç Tesisat Gizle"));
    EXPECT_EQ(call.Text, QStringLiteral("Tesisat hangi diğer birim ile eş?"));
    EXPECT_EQ(call.Items, items);
    // The log keeps the index as it was on entry, 1 in every row, even where the call changed it
    // afterwards.
    EXPECT_EQ(call.Index, 1);
    EXPECT_EQ(call.Defaulted, !c.Queue);
  }
}

TEST(Ui, QtOptionGoesToTheInstalledFormAndIsRefusedWithoutOne)
{
  TQtUi ui;
  int32_t index = 0;
  // No form is installed yet, so the question is answered with false, as if cancelled.
  EXPECT_FALSE(ui.SelectOption(QStringLiteral("c"), QStringLiteral("p"), {QStringLiteral("a")}, index));
  QStringList seen;
  // The form belongs to the class and not to ui. It receives the items and writes the chosen index
  // through its reference.
  TQtUi::SetSelectOptionForm([&seen](const QString&, const QString&, const QStringList& Items, int32_t& Index) {
    seen = Items;
    Index = 1;
    return true;
  });
  EXPECT_TRUE(ui.SelectOption(QStringLiteral("c"), QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b")},
                              index));
  // The installed function refers to the local "seen", so it is taken out before this test ends
  // and no later call can reach it.
  TQtUi::SetSelectOptionForm(nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
