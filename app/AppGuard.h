#pragma once
// The one way failures leave our code: every entry from Qt into the program
// (slots, timers, event overrides, forwarded events) runs through Guarded,
// which hands whatever it throws to AppException. No exception unwinds
// through Qt; TOrnavexApp::notify catches what slips past a guard.

#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

/// The message a failure shows: the product's or a stream's own text, the
/// standard library's what(), or a fixed text for anything else.
QString FailureMessage(const std::exception_ptr& Failure);

/// Shows the failure's message in the product's message dialog, captioned
/// "Hata Mesajı". One dialog at a time: a failure raised while one is shown
/// (a repaint behind it, a nested command) is dropped.
void AppException(const std::exception_ptr& Failure);

/// AppException after the current event has finished (a failure while
/// painting shows once, after the paint). Several failures before it runs
/// show one dialog, the first one's.
void PostAppException(const std::exception_ptr& Failure);

/// True while an error dialog is shown.
bool AppExceptionShowing();

/// Counts the commands running: one scope per entry into the program.
/// Timers that must not run inside a command (autosave) ask Depth().
class TCommandScope {
public:
  TCommandScope() { ++fDepth; }
  ~TCommandScope() { --fDepth; }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;
  /// Commands running now (0: the message loop is idle).
  static int Depth() { return fDepth; }

private:
  static inline int fDepth = 0;
};

/// Runs Fn as one command; a failure goes to AppException. True when Fn
/// returned normally.
template <class F>
bool Guarded(F&& Fn)
{
  TCommandScope scope;
  try {
    std::forward<F>(Fn)();
    return true;
  } catch (...) {
    AppException(std::current_exception());
    return false;
  }
}

/// Guarded for an entry whose failure must wait until the event is over
/// (paint): the dialog is posted.
template <class F>
bool GuardedPosted(F&& Fn)
{
  TCommandScope scope;
  try {
    std::forward<F>(Fn)();
    return true;
  } catch (...) {
    PostAppException(std::current_exception());
    return false;
  }
}

/// Delivers Event as the application's notify does and catches what the
/// receiver throws (AppException; a paint's failure posted). The notify
/// override of TOrnavexApp.
bool GuardedNotify(QObject* Receiver, QEvent* Event);

/// The program's application object: an event handler that throws shows
/// the error instead of ending the program.
class TOrnavexApp : public QApplication {
public:
  TOrnavexApp(int& Argc, char** Argv) : QApplication(Argc, Argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;
};
