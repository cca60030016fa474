// The prompt wrappers answered by the scripted Ui service.
#include <gtest/gtest.h>

#include "cad/foundation/VRPrompts.h"
#include "platform/Ui.h"

// Each row goes through the float wrapper and then the integer wrapper, with the variable set back
// to its start value before each call. One answer is queued per prompt, so a row queues the same
// text twice, and return value and variable are checked as a pair.
TEST(VRPrompts, WrappersChangeTheValueOnlyWhenConfirmed)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  struct Case {
    const char* Name;
    bool Ok;
    QString Typed;
    bool FloatAnswer;
    double Float;  // from 2.5
    bool IntAnswer;
    int32_t Integer;  // from 7
  };
  // Both prompts get the same typed text. "3,75" and "3.75" both give 3.75 as a float but are
  // refused as an integer, so n stays 7, while "-4" passes both. The cancelled row types a valid
  // "9" to show that the text counts for nothing without Ok.
  const Case cases[] = {
      {"comma", true, QStringLiteral("3,75"), true, 3.75, false, 7},
      {"point", true, QStringLiteral("3.75"), true, 3.75, false, 7},
      {"cancelled", false, QStringLiteral("9"), false, 2.5, false, 7},
      {"blank", true, QStringLiteral("  "), false, 2.5, false, 7},
      {"not a number", true, QStringLiteral("12a"), false, 2.5, false, 7},
      {"lone minus", true, QStringLiteral("-"), false, 2.5, false, 7},
      {"negative", true, QStringLiteral("-4"), true, -4, true, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    double f = 2.5;
    ui.QueueInput(c.Ok, c.Typed);
    EXPECT_EQ(InputFloat(QStringLiteral("Boy"), QStringLiteral("Uzunluk"), f), c.FloatAnswer);
    EXPECT_EQ(f, c.Float);
    int32_t n = 7;
    ui.QueueInput(c.Ok, c.Typed);
    EXPECT_EQ(InputInteger(QStringLiteral("Daire"), QStringLiteral("Numara"), n), c.IntAnswer);
    EXPECT_EQ(n, c.Integer);
  }
  // The calls are recorded in the order the prompts ran, so entries 0 and 1 are the float and the
  // integer prompt of the "comma" row.
  const auto& calls = ui.Calls();
  EXPECT_EQ(calls[0].Kind, TScriptedUi::ckInputFloat);
  EXPECT_EQ(calls[0].Caption, QStringLiteral("Boy"));
  EXPECT_EQ(calls[0].Text, QStringLiteral("Uzunluk"));
  EXPECT_EQ(calls[0].InitialValue, QStringLiteral("2,500"));  // 3 decimals, the pinned comma
  EXPECT_EQ(calls[1].Kind, TScriptedUi::ckInputInteger);
  EXPECT_EQ(calls[1].InitialValue, QStringLiteral("7"));
  EXPECT_FALSE(calls[0].HasAt);
}

TEST(VRPrompts, TextMemoAndPlacedPrompts)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  QString s = QStringLiteral("eski");
  ui.QueueInput(true, QStringLiteral(" yeni "));
  EXPECT_TRUE(InputString(QStringLiteral("Etiket"), QStringLiteral("Ad"), s));
  EXPECT_EQ(s, QStringLiteral(" yeni "));  // as typed, not trimmed
  ui.QueueInput(true, QStringLiteral("a\r\nb"));
  EXPECT_TRUE(InputMemo(QStringLiteral("Not"), QStringLiteral("Metin"), s));
  EXPECT_EQ(s, QStringLiteral("a\r\nb"));

  double f = 1;
  int32_t n = 1;
  QString t = QStringLiteral("x");
  // Three answers are queued ahead and used up in order: "2,5" for the float, "12" for the
  // integer, "y" for the string.
  ui.QueueInput(true, QStringLiteral("2,5"));
  ui.QueueInput(true, QStringLiteral("12"));
  ui.QueueInput(true, QStringLiteral("y"));
  EXPECT_TRUE(InputFloatAt(QStringLiteral("Mesafe"), f, 300, 200));
  EXPECT_TRUE(InputIntegerAt(QStringLiteral("Adet"), n, 10, 20));
  EXPECT_TRUE(InputStringAt(QStringLiteral("Başlık"), QStringLiteral("Etiket"), t, 5, 6));
  EXPECT_EQ(f, 2.5);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(t, QStringLiteral("y"));
  const auto& calls = ui.Calls();
  // Two prompts without a position and three placed ones were shown. The assert stops the test
  // here if calls are missing, because the loop below indexes up to entry 4.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[1].Kind, TScriptedUi::ckInputMemo);
  struct Placed {
    TScriptedUi::TCallKind Kind;
    QPoint At;
  };
  const Placed placed[] = {{TScriptedUi::ckInputFloat, {300, 200}},
                           {TScriptedUi::ckInputInteger, {10, 20}},
                           {TScriptedUi::ckInputString, {5, 6}}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Skips the first two entries, which belong to InputString and InputMemo.
    const auto& call = calls[size_t(i) + 2];
    EXPECT_EQ(call.Kind, placed[i].Kind);
    EXPECT_TRUE(call.HasAt);
    EXPECT_EQ(call.At, placed[i].At);
    EXPECT_TRUE(call.Caption.isEmpty());  // the placed edit shows no caption
  }
}
