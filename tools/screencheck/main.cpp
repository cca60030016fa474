// The real-display check: writes a small project with our project writer,
// starts the program on it with the start-up probe, grabs the X screen from
// outside the program once the main window has painted, and checks the
// picture: the window fills the screen, the menu bar and the tool bars are
// drawn, and the drawing shows its page in the page colour with the
// project's figures on it. Run under xvfb-run on the xcb platform:
//   ornavex_screencheck <ornavex program> <work folder>
// The picture stays in the work folder as screen.png. Exit code 0 when every
// check holds; each failed check is printed.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <cstdio>
#include <memory>

#include "StartupFixture.h"
#include "model/plan/PlanUnit.h"

namespace {

int gFailures = 0;

void Check(bool Ok, const QString& What)
{
  if (!Ok) {
    ++gFailures;
    std::fprintf(stderr, "FAILED: %s\n", What.toUtf8().constData());
  }
}

QRect ReadRect(const QStringList& Parts, int32_t From)
{
  if (Parts.size() < From + 4)
    return {};
  return QRect(Parts[From].toInt(), Parts[From + 1].toInt(), Parts[From + 2].toInt(), Parts[From + 3].toInt());
}

/// Distinct colours inside R (capped at Cap).
int32_t DistinctColours(const QImage& Image, const QRect& R, int32_t Cap = 16)
{
  QSet<QRgb> seen;
  const QRect r = R.intersected(Image.rect());
  for (int32_t y = r.top(); y <= r.bottom(); ++y)
    for (int32_t x = r.left(); x <= r.right(); ++x) {
      seen.insert(Image.pixel(x, y) & 0xFFFFFF);
      if (seen.size() >= Cap)
        return Cap;
    }
  return static_cast<int32_t>(seen.size());
}

int32_t CountPixels(const QImage& Image, const QRect& R, const std::function<bool(QRgb)>& Match)
{
  int32_t n = 0;
  const QRect r = R.intersected(Image.rect());
  for (int32_t y = r.top(); y <= r.bottom(); ++y)
    for (int32_t x = r.left(); x <= r.right(); ++x)
      n += Match(Image.pixel(x, y)) ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: ornavex_screencheck <ornavex> <work folder>\n");
    return 2;
  }
  const QString program = args[1];
  const QDir work(args[2]);
  QDir().mkpath(work.path());
  for (const char* sub : {"config", "data", "home", "runtime"})
    QDir().mkpath(work.filePath(QLatin1String(sub)));
  QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  InitPlanUnit();
  const QString fixture = work.filePath(QStringLiteral("ekran.opt"));
  if (!WriteStartupFixture(fixture))
    return 1;

  QProcess ornavex;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ORNAVEX_STARTUP_PROBE"), QStringLiteral("report"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
  ornavex.setProcessEnvironment(env);
  ornavex.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  ornavex.start(program, {fixture});
  if (!ornavex.waitForStarted(30000)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }

  // The probe's report, up to its "end" line.
  QRect window, menuBar, page;
  QList<QRect> toolBars;
  QColor pageColour;
  bool ended = false;
  const QDeadlineTimer deadline(120000);
  while (!ended && !deadline.hasExpired() && ornavex.state() == QProcess::Running) {
    if (!ornavex.canReadLine() && !ornavex.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
      continue;
    while (ornavex.canReadLine()) {
      const QString line = QString::fromUtf8(ornavex.readLine()).trimmed();
      const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
      if (parts.size() < 2 || parts[0] != QLatin1String("ornavex-probe"))
        continue;
      if (parts[1] == QLatin1String("window"))
        window = ReadRect(parts, 2);
      else if (parts[1] == QLatin1String("menubar"))
        menuBar = ReadRect(parts, 2);
      else if (parts[1] == QLatin1String("toolbar"))
        toolBars << ReadRect(parts, 2);
      else if (parts[1] == QLatin1String("page") && parts.size() >= 7) {
        page = ReadRect(parts, 2);
        pageColour = QColor(parts[6]);
      } else if (parts[1] == QLatin1String("end"))
        ended = true;
    }
  }
  if (!ended) {
    std::fprintf(stderr, "the program reported no paint\n");
    ornavex.kill();
    ornavex.waitForFinished(10000);
    return 1;
  }

  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  const QString png = work.filePath(QStringLiteral("screen.png"));
  shot.save(png);
  ornavex.terminate();
  if (!ornavex.waitForFinished(10000)) {
    ornavex.kill();
    ornavex.waitForFinished(10000);
  }
  std::printf("picture: %s\n", png.toUtf8().constData());

  // The window fills the screen.
  const QRect full = screen->geometry();
  Check(window.isValid() && window.contains(full), QStringLiteral("window %1,%2 %3x%4 does not fill the screen %5x%6")
                                                       .arg(window.x()).arg(window.y()).arg(window.width())
                                                       .arg(window.height()).arg(full.width()).arg(full.height()));
  // Xvfb's root is black (-br): no corner of the screen may show it.
  for (const QPoint corner : {QPoint(2, 2), QPoint(full.width() - 3, 2), QPoint(2, full.height() - 3),
                              QPoint(full.width() - 3, full.height() - 3)})
    Check((shot.pixel(corner) & 0xFFFFFF) != 0,
          QStringLiteral("the bare screen shows at %1,%2").arg(corner.x()).arg(corner.y()));

  // The menu bar and the tool bars carry drawn items, not a flat area.
  Check(menuBar.isValid() && DistinctColours(shot, menuBar) >= 3, QStringLiteral("no menu bar drawn"));
  Check(!toolBars.isEmpty(), QStringLiteral("no tool bar shown"));
  for (const QRect& bar : toolBars)
    Check(DistinctColours(shot, bar) >= 3, QStringLiteral("tool bar at %1,%2 not drawn").arg(bar.x()).arg(bar.y()));

  // The page in its colour, with the fixture's red lines on it.
  Check(page.isValid() && pageColour.isValid(), QStringLiteral("no drawing reported"));
  if (page.isValid() && pageColour.isValid()) {
    const QRgb want = pageColour.rgb() & 0xFFFFFF;
    const int32_t pagePixels = CountPixels(shot, page, [want](QRgb P) { return (P & 0xFFFFFF) == want; });
    Check(pagePixels >= page.width() * page.height() / 10,
          QStringLiteral("the page colour %1 covers only %2 pixels").arg(pageColour.name()).arg(pagePixels));
    const int32_t red = CountPixels(shot, page, [](QRgb P) { return qRed(P) > 160 && qGreen(P) < 90 && qBlue(P) < 90; });
    Check(red >= 50, QStringLiteral("the project's figures are not on the page (%1 red pixels)").arg(red));
  }
  return gFailures == 0 ? 0 : 1;
}
