// The main window's shell: the guard every entry from Qt runs through.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include "app/AppGuard.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OXException.h"

namespace {

/// Throws from its event handler.
class TThrowingObject : public QObject {
public:
  // Just the User event throws; other events take the normal path, so Qt's own traffic to the
  // object is undisturbed.
  bool event(QEvent* Event) override
  {
    if (Event->type() == QEvent::User)
      throw OXException(QStringLiteral("olay hatası"));
    return QObject::event(Event);
  }
};

}  // namespace

TEST(AppGuardTest, EveryKindOfFailureShowsOneErrorDialogAndTheNextCommandRuns)
{
  struct TCase {
    const char* Name;
    std::function<void()> Throw;
    QString Message;
  };
  // The first three kinds carry their own text into the dialog. A thrown int has none, so it gets
  // the general message.
  const TCase cases[] = {
      {"product", [] { throw OXException(QStringLiteral("Dosyaya Ulaşılamadı.")); },
       QStringLiteral("Dosyaya Ulaşılamadı.")},
      {"stream", [] { throw EStreamError(QStringLiteral("Okuma hatası")); }, QStringLiteral("Okuma hatası")},
      {"standard", [] { throw std::out_of_range("index 7"); }, QStringLiteral("index 7")},
      {"other", [] { throw 42; }, QStringLiteral("Beklenmeyen bir hata oluştu.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new recorder for each case keeps the call counts from adding up across the loop.
    TScriptedUi ui;
    TScopedUi useUi(ui);
    // Starts at -1 so that a body that never ran cannot be mistaken for one that ran at depth 0.
    int depthInside = -1;
    EXPECT_FALSE(Guarded([&] {
      depthInside = TCommandScope::Depth();
      c.Throw();
    }));
    EXPECT_EQ(depthInside, 1);
    // The depth must drop back even though the command left by an exception; otherwise later
    // commands would look nested.
    EXPECT_EQ(TCommandScope::Depth(), 0);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckMessageDialog);
    EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Hata Mesajı"));
    EXPECT_EQ(ui.Calls()[0].Text, c.Message);
    bool ran = false;
    // The same recorder is still installed, so the count staying at 1 shows that a successful
    // command adds no dialog.
    EXPECT_TRUE(Guarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(ui.Calls().size(), 1u);
  }
}

TEST(AppGuardTest, OneErrorDialogAtATime)
{
  // A failure while the dialog is up (a repaint behind it) is not stacked
  // on top of it; paint failures wait for the event to end and show once.
  class TReentrantUi : public TScriptedUi {
  public:
    // Runs while the first error is on display. The base call records it, then a second failure is
    // raised from inside. If that one were shown too, it would enter this override again and
    // recurse without end.
    void ShowMessageDialog(const QString& Text, const QString& Caption) override
    {
      TScriptedUi::ShowMessageDialog(Text, Caption);
      EXPECT_TRUE(AppExceptionShowing());
      Guarded([] { throw OXException(QStringLiteral("ikinci")); });
    }
  } ui;
  TScopedUi useUi(ui);
  Guarded([] { throw OXException(QStringLiteral("birinci")); });
  // The nested failure is dropped, not queued: one call remains, and it holds the first text.
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("birinci"));
  EXPECT_FALSE(AppExceptionShowing());

  ui.ClearCalls();
  // Three failures before control returns to the event loop merge into a single dialog, so a
  // window that fails on each repaint does not flood the user.
  for (int i = 0; i < 3; ++i)
    GuardedPosted([] { throw OXException(QStringLiteral("boyama")); });
  // Nothing may show yet: a dialog opened from within a paint event would itself cause more
  // painting.
  EXPECT_TRUE(ui.Calls().empty());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("boyama"));
}

TEST(AppGuardTest, AnEventHandlerThatThrowsIsCaughtByTheApplication)
{
  TScriptedUi ui;
  TScopedUi useUi(ui);
  TThrowingObject target;
  QEvent event(QEvent::User);
  // The event counts as handled although its handler threw; the exception ends here and does not
  // travel through Qt's event dispatch.
  EXPECT_TRUE(GuardedNotify(&target, &event));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("olay hatası"));
}
