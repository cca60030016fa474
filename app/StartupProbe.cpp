/*
 * Measures how long a window takes to reach its first paint and prints what is on the screen at
 * that moment. InstallStartupProbe hangs an event filter on the window, which waits for one Paint
 * event and then queues Report, so the figures are taken after that paint rather than during it.
 * The filter is a child of the window and goes with it; the Qt event loop must run for the report
 * to appear.
 */
#include "app/StartupProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <link.h>

#include "cad/control/TVectrune.h"
#include "platform/Colors.h"

namespace {

/// The shared objects loaded into the process (the program and the vDSO included).
int LoadedObjects()
{
  int count = 0;
  // The callback returns 0 because dl_iterate_phdr stops at the first nonzero result; the comma
  // operator discards the count.
  dl_iterate_phdr([](dl_phdr_info*, size_t, void* Count) { return ++*static_cast<int*>(Count), 0; }, &count);
  return count;
}

QString RectText(const QWidget* W)
{
  const QPoint origin = W->mapToGlobal(QPoint(0, 0));
  return QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(W->width()).arg(W->height());
}

class TPaintProbe : public QObject {
public:
  TPaintProbe(QWidget* Window, qint64 StartMs, bool Quit)
      : QObject(Window), fWindow(Window), fStartMs(StartMs), fQuit(Quit)
  {
    fClock.start();
    Window->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Watched == fWindow && Event->type() == QEvent::Paint && !fSeen) {
      fSeen = true;
      // The paint and its flush to the screen finish before queued calls run.
      QTimer::singleShot(0, this, [this] { Report(); });
    }
    // Returning false lets the window handle the event itself; true would swallow the paint.
    return false;
  }

private:
  void Report()
  {
    // fStartMs is the caller's clock at arming and fClock runs from there: armed at 120 ms and
    // reported 80 ms later gives 200.
    const qint64 ms = fStartMs + fClock.elapsed();
    QStringList lines;
    lines << QStringLiteral("painted %1").arg(ms);
    lines << QStringLiteral("libraries %1").arg(LoadedObjects());
    const QRect frame = fWindow->frameGeometry();
    lines << QStringLiteral("window %1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    if (auto* main = qobject_cast<QMainWindow*>(fWindow.data())) {
      if (QWidget* bar = main->menuWidget(); bar && bar->isVisible())
        lines << QStringLiteral("menubar ") + RectText(bar);
    }
    for (QToolBar* bar : fWindow->findChildren<QToolBar*>())
      if (bar->isVisible())
        lines << QStringLiteral("toolbar ") + RectText(bar);
    // The drawing component is no QObject class of its own: found by its C++ type.
    for (QWidget* child : fWindow->findChildren<QWidget*>()) {
      auto* drawing = dynamic_cast<TVectrune*>(child);
      if (!drawing)
        continue;
      QWidget* surface = drawing->Surface();
      if (surface && surface->isVisible())
        lines << QStringLiteral("page %1 %2").arg(RectText(surface), ToQColor(drawing->PageColor()).name());
    }
    lines << QStringLiteral("end");
    for (const QString& line : lines)
      std::printf("ornavex-probe %s\n", line.toUtf8().constData());
    // Standard output into a pipe is block buffered, so the flush hands a reader the lines at
    // once.
    std::fflush(stdout);
    if (fQuit)
      QCoreApplication::exit(0);
  }

  QPointer<QWidget> fWindow;
  qint64 fStartMs = 0;
  bool fQuit = false;
  bool fSeen = false;
  QElapsedTimer fClock;
};

}  // namespace

void InstallStartupProbe(QWidget* Window, const QElapsedTimer& Clock)
{
  const QByteArray mode = qgetenv("ORNAVEX_STARTUP_PROBE");
  if (mode.isEmpty() || !Window)
    return;
  new TPaintProbe(Window, Clock.isValid() ? Clock.elapsed() : 0, mode == "quit");
}
