/*
 * Turns a stored exception into text and shows it in a dialog, at once or from a zero timer after
 * the current event. Two plain flags shared by these functions keep one dialog open and one post
 * waiting, so calls belong on the GUI thread. GuardedNotify feeds what event delivery throws into
 * these two routes.
 */
#include "app/AppGuard.h"

#include <QEvent>
#include <QTimer>

#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OXException.h"

namespace {
bool gShowing = false;
bool gPosted = false;
}  // namespace

QString FailureMessage(const std::exception_ptr& Failure)
{
  try {
    std::rethrow_exception(Failure);
  } catch (const OXException& e) {
    return e.message();
  } catch (const EStreamError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Beklenmeyen bir hata oluştu.");
  }
}

void AppException(const std::exception_ptr& Failure)
{
  if (!Failure || gShowing)
    return;
  const QString text = FailureMessage(Failure);
  gShowing = true;
  try {
    TUi::Current().ShowMessageDialog(text, QStringLiteral("Hata Mesajı"));
  } catch (...) {
    // The dialog itself failed: nothing more can be told.
  }
  gShowing = false;
}

void PostAppException(const std::exception_ptr& Failure)
{
  if (!Failure || gPosted || gShowing)
    return;
  gPosted = true;
  QTimer::singleShot(0, [Failure] {
    // Cleared before the dialog opens, since from here on gShowing does the blocking.
    gPosted = false;
    AppException(Failure);
  });
}

bool AppExceptionShowing()
{
  return gShowing;
}

bool TOrnavexApp::notify(QObject* Receiver, QEvent* Event)
{
  return GuardedNotify(Receiver, Event);
}

bool GuardedNotify(QObject* Receiver, QEvent* Event)
{
  try {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The qualified call skips virtual dispatch; a plain notify would land in TOrnavexApp::notify
    // again and recurse without end.
    return app ? app->QApplication::notify(Receiver, Event) : QCoreApplication::instance()->QCoreApplication::notify(Receiver, Event);
  } catch (...) {
    if (Event && Event->type() == QEvent::Paint)
      PostAppException(std::current_exception());
    else
      AppException(std::current_exception());
    return true;
  }
}
