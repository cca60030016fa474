// The number edit and the glyph buttons driven with QTest.
#include <gtest/gtest.h>

#include <QTest>

#include "cad/foundation/TNumEdit.h"
#include "cad/foundation/TSuperButton.h"
#include "platform/Colors.h"
#include "platform/FormatSettings.h"

TEST(TNumEdit, TypingAndReading)
{
  struct Case {
    const char* Typed;
    const char* Shown;     // after typing
    long double Value;
    const char* After;     // the text once Value was read
    double AfterX;         // GetValueAfter("x")
  };
  const Case cases[] = {
      {"12-", "12-", -12, "-12", 0},            // the minus moved to the front
      {"20X30", "20x30", 20, "20x30", 30},      // the split letter lower-cased
      {"20x3x0", "20x30", 20, "20x30", 30},     // a second split letter refused
      {"2.5x3.5", "2.5x35", 2.5, "2.5x35", 35}, // a second separator refused, even after the letter
      {"2,5.", "2,5", 2.5, "2,5", 0},
      {"-", "-", 0, "-", 0},                    // a lone minus reads 0 and stays
      {"-x", "-x", 0, "0", 0},                  // not a number: 0 and the text "0"
      {"1a2-b-", "12-", -12, "-12", 0},         // other letters and a second minus refused
      {"x7", "x7", 0, "0", 0},                  // nothing before the letter: 0, and "0" holds no x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TNumEdit e;
    e.AddSplitLetter(QStringLiteral("X"));
    QTest::keyClicks(&e, QString::fromLatin1(c.Typed));
    EXPECT_EQ(e.text(), QString::fromLatin1(c.Shown));
    EXPECT_EQ(e.Value(), c.Value);
    EXPECT_EQ(e.text(), QString::fromLatin1(c.After));
    EXPECT_EQ(e.GetValueAfter(QStringLiteral("X")), c.AfterX);
    EXPECT_EQ(e.GetValueAfter(QStringLiteral("y")), 0);
  }
}

TEST(TNumEdit, PointReadsInACommaLocaleAndFlagLetters)
{
  ASSERT_EQ(FormatSettings::Global().DecimalSeparator, u',');
  TNumEdit e;
  e.AddFlagLetter(QStringLiteral("K"));
  QTest::keyClicks(&e, QStringLiteral("2.5k"));
  EXPECT_EQ(e.text(), QStringLiteral("2.5k"));
  EXPECT_EQ(e.Value(), 2.5L);
  ASSERT_EQ(e.FlagStates.size(), 1u);
  EXPECT_TRUE(e.FlagStates[0]);
}

TEST(TNumEdit, PastedTextPassesTheKeyRulesWhole)
{
  TNumEdit e;
  e.AddSplitLetter(QStringLiteral("x"));
  e.insert(QStringLiteral("20X30"));
  EXPECT_EQ(e.text(), QStringLiteral("20x30"));
  for (const char* refused : {"1.1", "a", "x2", ",5", "-"}) {
    SCOPED_TRACE(refused);
    e.setText(QStringLiteral("-2,0x3"));
    e.end(false);
    e.insert(QString::fromLatin1(refused));
    EXPECT_EQ(e.text(), QStringLiteral("-2,0x3"));
  }
}

TEST(TNumEdit, EnterReadsTheValueThenFiresOnValidate)
{
  TNumEdit e;
  int fired = 0;
  QString textSeen;
  e.OnValidate = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &e);
    ++fired;
    textSeen = e.text();
  };
  QTest::keyClicks(&e, QStringLiteral("5-"));
  QTest::keyClick(&e, Qt::Key_Escape);
  EXPECT_EQ(fired, 0);
  QTest::keyClick(&e, Qt::Key_Return);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(textSeen, QStringLiteral("-5"));  // normalised before the event
}

TEST(TStateButton, ClicksCycleTheStatesUnlessLocked)
{
  TStateButton b;
  b.resize(40, 20);
  b.show();
  b.SetStateCount(3);
  b.SetState(3);
  std::vector<std::string> log;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { log.push_back("click " + std::to_string(b.GetState())); });
  b.OnStateClick = [&](TObject*) { log.push_back("state " + std::to_string(b.GetState())); };
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(b.GetState(), 1);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(b.GetState(), 2);
  b.Locked = true;
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(b.GetState(), 2);
  // The click event first, then the state and its event; a locked click only clicks.
  EXPECT_EQ(log, (std::vector<std::string>{"click 3", "state 1", "click 1", "state 2", "click 2"}));
}

TEST(TStateButton, StateAndCountAreClamped)
{
  struct Case {
    int Count, State, SetCount, SetState;
    int WantCount, WantState;
  };
  const Case cases[] = {
      {2, 1, 2, 0, 2, 1},   // State 0 gives 1
      {3, 2, 1, 2, 1, 1},   // a count of 1 pulls State 2 down to 1
      {3, 2, 0, 2, 1, 1},   // a count of 0 is taken as 1
      {4, 1, 4, 9, 4, 4},   // above the count gives the count
      {4, 3, 5, 3, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SetCount << "/" << c.SetState);
    TStateButton b;
    EXPECT_EQ(b.GetStateCount(), 2);
    EXPECT_EQ(b.GetState(), 1);
    EXPECT_FALSE(b.HotRepaint);
    b.SetStateCount(c.Count);
    b.SetState(c.State);
    b.SetStateCount(c.SetCount);
    if (c.SetState != c.State)
      b.SetState(c.SetState);
    EXPECT_EQ(b.GetStateCount(), c.WantCount);
    EXPECT_EQ(b.GetState(), c.WantState);
  }
}

TEST(MakeDisabledGlyph, EmbossesTheDarkPixels)
{
  // A black 4 x 4 square on a white 12 x 12 glyph.
  QImage glyph(12, 12, QImage::Format_RGB32);
  glyph.fill(Qt::white);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x)
      glyph.setPixel(x, y, qRgb(0, 0, 0));
  const QImage d = MakeDisabledGlyph(glyph);
  ASSERT_EQ(d.size(), glyph.size());
  const QRgb face = ToQColor(clBtnFace).rgb(), light = ToQColor(clBtnHighlight).rgb(),
             shadow = ToQColor(clBtnShadow).rgb();
  EXPECT_EQ(d.pixel(0, 0), face);
  EXPECT_EQ(d.pixel(4, 4), shadow);
  EXPECT_EQ(d.pixel(7, 7), shadow);  // the shadow is laid over the highlight
  EXPECT_EQ(d.pixel(8, 8), light);
  EXPECT_EQ(d.pixel(8, 5), light);
  EXPECT_EQ(d.pixel(3, 3), face);
  EXPECT_TRUE(MakeDisabledGlyph(QImage()).isNull());
}

TEST(TSuperButton, DisabledButtonShowsTheEmbossedGlyph)
{
  QImage glyph(8, 8, QImage::Format_RGB32);
  glyph.fill(Qt::white);
  glyph.setPixel(2, 2, qRgb(0, 0, 0));
  TSuperButton b;
  b.resize(20, 12);
  b.SetGlyph(glyph);
  b.SecondaryCaption = QStringLiteral("F2");
  const QImage enabled = b.grab().toImage();
  // No caption: L = (20 - 8) / 2 = 6, the glyph at x = 7, y = 2.
  EXPECT_EQ(enabled.pixel(9, 4), qRgb(0, 0, 0));
  EXPECT_EQ(enabled.pixel(0, 0), ToQColor(clGray).rgb());   // the grey frame
  EXPECT_EQ(enabled.pixel(3, 3), ToQColor(clSilver).rgb()); // on silver
  b.setEnabled(false);
  const QImage disabled = b.grab().toImage();
  EXPECT_EQ(disabled.pixel(9, 4), ToQColor(clBtnShadow).rgb());
  EXPECT_EQ(disabled.pixel(10, 5), ToQColor(clBtnHighlight).rgb());
}
